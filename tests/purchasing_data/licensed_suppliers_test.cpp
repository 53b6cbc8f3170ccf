/*
 * Checks how licensed suppliers are listed, searched and attached to the selected pharmacy, from
 * the model and service up through the controller to the screen and its sheet. Users and links are
 * inserted with plain SQL, the action runs, and its effect is read back from the suppliers and
 * supplier_transactions tables. Screen tests load the directory before they look for its add
 * buttons, and give the event loop time to build the widgets. The right to attach comes either
 * from a canAttach callback or from a published session, and tests that publish a session clear it
 * at their end.
 */
#include "purchasing_fixture.h"

#include "controllers/suppliers/licensed_suppliers_controller.h"
#include "core/session/session_context.h"
#include "models/suppliers/licensed_supplier.h"
#include "services/licensed_suppliers_service/licensed_suppliers_service.h"
#include "support/page_stack_window.h"
#include "support/language_scope.h"
#include "support/typed_values.h"
#include "core/widgets/modal_layer.h"
#include "core/localization/app_language.h"
#include "views/suppliers/screens/licensed_suppliers_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LicensedSuppliersTest : public PurchasingDbTest {
protected:
    LicensedSuppliersService service;

    // The active and licensed flags are separate, so a test can break one condition at a time. The
    // email holds "@wh", which none of the names do; the search test relies on that.
    static void licensed(const QString &id, const QString &name, int active = 1, int flag = 1)
    {
        exec("INSERT INTO users (id, name, email, is_active, is_licensed_supplier) VALUES (?, ?, ?, ?, ?)",
             {id, name, id + "@wh.test", active, flag});
    }
    // A null deletedAt makes a live link, a timestamp a soft-deleted one.
    static void link(const QString &userId, const QString &org, const QVariant &deletedAt = QVariant())
    {
        exec("INSERT INTO suppliers (id, user_id, organization_id, created_at, updated_at, deleted_at) "
             "VALUES (uuid(), ?, ?, '2026-01-01T09:00:00.000', '2026-01-01T09:00:00.000', ?)",
             {userId, org, deletedAt});
    }
    // The directory loaded, then shown on its screen in the window.
    static void openLoaded(LicensedSuppliersController &controller, QWidget &window)
    {
        // Loading first means the screen is built with its rows already there. The window owns the
        // screen, and the screen uses the controller, so callers declare the controller before the
        // window and the window is destroyed first.
        awaitTask(controller.load());
        showPageStackWindow(window);
        window.layout()->addWidget(new LicensedSuppliersScreen(&controller, &window));
        QCoreApplication::processEvents();
    }
    // Keeps the order the service returned, so comparing the list checks the sorting as well. A
    // failure is recorded and gives an empty list.
    QStringList directory()
    {
        Result<QList<LicensedSupplier>> r = awaitTask(service.getLicensedSuppliers());
        EXPECT_TRUE(r.isRight());
        QStringList ids;
        for (const LicensedSupplier &s : r.isRight() ? r.value() : QList<LicensedSupplier>{})
            ids << s.id;
        return ids;
    }
};

TEST(LicensedSupplierModelTest, ToBoolReadsEveryCommonForm)
{
    // Null and unknown text count as true; numbers are false only at zero, and text is false for
    // "0" or "false" in either case.
    const QList<QPair<QVariant, bool>> cases{
        {QVariant(), true},          {QVariant(QMetaType(QMetaType::QString)), true},
        {true, true},                {false, false},
        {0, false},                  {2, true},
        {0.0, false},                {QStringLiteral("TRUE"), true},
        {QStringLiteral("1"), true}, {QStringLiteral("False"), false},
        {QStringLiteral("0"), false}, {QStringLiteral("maybe"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LicensedSupplier::_toBool(c.first), c.second) << c.first.toString().toStdString();
    // A null id becomes an empty string, a numeric id_number becomes text, and a missing phone
    // stays unset. The absent licence flag reads as true, in line with null above.
    const LicensedSupplier s = LicensedSupplier::fromJson({{"id", QVariant()}, {"name", "W"}, {"id_number", 42}});
    EXPECT_EQ(s.id, QString());
    EXPECT_EQ(s.idNumber, QStringLiteral("42"));
    EXPECT_EQ(s.phone, std::nullopt);
    EXPECT_TRUE(s.isLicensedSupplier);
}

TEST_F(LicensedSuppliersTest, DirectoryListsActiveLicensedUsersNotLinkedHere)
{
    // Beta goes in before Alpha, so insertion order would fail the comparison.
    licensed("u-b", "Beta");
    licensed("u-a", "Alpha");
    licensed("u-inactive", "Inactive", 0);
    licensed("u-plain", "Plain", 1, 0);
    licensed("u-linked", "Linked");
    licensed("u-unlinked", "Unlinked");
    licensed("u-other", "Other");
    // Only a live link to the selected pharmacy hides a user. A soft-deleted link here or a live
    // one to another organization leaves the user on offer.
    link("u-linked", kOrg);
    link("u-unlinked", kOrg, QStringLiteral("2026-01-02T09:00:00.000"));
    link("u-other", kOtherOrg);
    EXPECT_EQ(directory(), (QStringList{"u-a", "u-b", "u-other", "u-unlinked"}));

    // With no pharmacy selected the service reports a failure, not an empty directory.
    selectPharmacy(std::nullopt);
    Result<QList<LicensedSupplier>> none = awaitTask(service.getLicensedSuppliers());
    ASSERT_TRUE(none.isLeft());
    EXPECT_EQ(none.failure().message(), "No organization selected");
}

TEST_F(LicensedSuppliersTest, AttachWritesTheSupplierAndAPositiveOpeningCredit)
{
    struct Case {
        QString user;
        double opening, max;
        int ledgerRows;
    };
    // 0.004 is above zero yet is expected to leave no ledger row, just like 0; the supplier itself
    // is written in all three cases.
    const QList<Case> cases{{"u-zero", 0, 0, 0}, {"u-tiny", 0.004, 0, 0}, {"u-500", 500, 2000, 1}};
    for (const Case &c : cases) {
        licensed(c.user, c.user);
        Result<bool> r = awaitTask(service.attachSupplier(c.user, c.opening, c.max));
        ASSERT_TRUE(r.isRight()) << c.user.toStdString();
        const syncdb::Rows rows = LocalDbQueries::rows(
            "SELECT id, max_balance_limit, commercial_type, supply_field, is_active FROM suppliers WHERE user_id = ?", {c.user});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["max_balance_limit"].toDouble(), c.max);
        // Type and field are not passed in the call; attaching fills them in by itself.
        EXPECT_EQ(rows[0]["commercial_type"].toString(), "drug_warehouse");
        EXPECT_EQ(rows[0]["supply_field"].toString(), "pharmaceuticals");
        const QString id = rows[0]["id"].toString();
        EXPECT_EQ(count("supplier_transactions", "supplier_id = ?", {id}), c.ledgerRows);
        // SQLite writes a REAL as "500.0" when it is joined to text, hence the decimal in the
        // expected string.
        if (c.ledgerRows)
            EXPECT_EQ(value("SELECT description || '|' || transaction_type || '|' || amount FROM supplier_transactions "
                            "WHERE supplier_id = ?",
                            {id})
                          .toString(),
                      QStringLiteral("رصيد افتتاحي|credit|500.0"));
    }
    // Already linked: a success that writes nothing twice.
    ASSERT_TRUE(awaitTask(service.attachSupplier("u-500", 500, 0)).isRight());
    EXPECT_EQ(count("suppliers", "user_id = 'u-500'"), 1);
    // Counts the whole table: neither the zero cases nor the repeated attach added a ledger row.
    EXPECT_EQ(count("supplier_transactions"), 1);
}

TEST_F(LicensedSuppliersTest, AFailedCreditLeavesNeitherRow)
{
    licensed("u-1", "One");
    // Makes each ledger insert abort, so the attach fails on one of its two writes. A temporary
    // trigger belongs to the connection that created it.
    exec("CREATE TEMP TRIGGER ledger_down BEFORE INSERT ON supplier_transactions BEGIN "
         "SELECT RAISE(ABORT, 'ledger down'); END");
    Result<bool> r = awaitTask(service.attachSupplier("u-1", 100, 0));
    // Dropped before the assertions, because ASSERT leaves the test at once and would otherwise
    // leave the trigger in place. The retry needs it gone too.
    exec("DROP TRIGGER ledger_down");
    ASSERT_TRUE(r.isLeft());
    // An empty suppliers table shows that both writes stand or fall together.
    EXPECT_EQ(count("suppliers"), 0);
    EXPECT_EQ(count("supplier_transactions"), 0);
    // A retry then writes both.
    ASSERT_TRUE(awaitTask(service.attachSupplier("u-1", 100, 0)).isRight());
    EXPECT_EQ(count("supplier_transactions"), 1);
}

TEST_F(LicensedSuppliersTest, ControllerAttachesOneAtATimeAndOnlyWithThePermission)
{
    licensed("u-a", "Alpha Pharma");
    licensed("u-b", "beta drugs");
    LicensedSuppliersController controller(service);
    bool allowed = true;
    // Captures by reference, so changing the local variable later takes the permission away from
    // the same controller.
    controller.canAttach = [&] { return allowed; };
    int reloads = 0;
    // A coroutine lambda's captures live in the lambda object and not in the coroutine frame, so
    // the controller has to keep the callback for as long as the task runs.
    controller.reloadSuppliers = [&]() -> QCoro::Task<void> {
        ++reloads;
        co_return;
    };
    awaitTask(controller.load());
    ASSERT_EQ(controller.allSuppliers.size(), 2);
    // Spaces around the query and letter case are ignored: "  BETA " finds "beta drugs".
    controller.search("  BETA ");
    ASSERT_EQ(controller.suppliers().size(), 1);
    EXPECT_EQ(controller.suppliers()[0].id, "u-b");
    controller.search(QStringLiteral("@wh"));
    EXPECT_TRUE(controller.suppliers().isEmpty()); // the name only
    // An empty query lifts the filter.
    controller.search(QString());

    // A copy, because a successful attach takes the entry out of allSuppliers.
    const LicensedSupplier a = controller.allSuppliers[0];
    // A QCoro task starts running when it is called, so this attach is already under way, though
    // not finished, when the next one is tried.
    QCoro::Task<bool> first = controller.attach(a, 10, 0);
    // Refused because the first is still pending. Awaiting the first before this line would remove
    // the overlap, and the test would no longer check it.
    const bool second = awaitTask(controller.attach(controller.allSuppliers[1], 0, 0));
    EXPECT_FALSE(second);
    EXPECT_TRUE(awaitTask(std::move(first)));
    // The attached supplier has left the directory, and the refused call caused neither a reload
    // nor a row.
    EXPECT_EQ(controller.allSuppliers.size(), 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(count("suppliers"), 1);

    allowed = false;
    EXPECT_FALSE(awaitTask(controller.attach(controller.allSuppliers[0], 0, 0)));
    // A refusal for lack of permission leaves a message in error, besides returning false.
    EXPECT_FALSE(controller.error.isEmpty());
    EXPECT_EQ(count("suppliers"), 1);
}

TEST_F(LicensedSuppliersTest, ScreenHidesTheAddButtonsWithoutThePermission)
{
    licensed("u-a", "Alpha");
    for (const bool allowed : {true, false}) {
        LicensedSuppliersController controller(service);
        controller.canAttach = [allowed] { return allowed; };
        QWidget window;
        openLoaded(controller, window);
        EXPECT_EQ(window.findChild<QPushButton *>("licensed_add") != nullptr, allowed);
        // No name matches, so the list gives way to the empty state, which has an add button of
        // its own that must follow the same permission.
        controller.search("zzz");
        QCoreApplication::processEvents();
        EXPECT_EQ(window.findChild<QPushButton *>("licensed_add_new") != nullptr, allowed);
    }
}

TEST_F(LicensedSuppliersTest, AManagerAttachesFromTheDirectoryWithoutTheRightListed)
{
    // The demo manager's role lists no rights: a manager holds every one all the same.
    struct Case {
        const char *role;
        QStringList permissions;
        bool attaches;
    };
    // The attaching cases come first for a reason: a refused user stays in the directory. With
    // such leftovers, findChild could return another user's add button and the user_id check at
    // the end of the round would fail.
    const QList<Case> cases{
        {"manager", {}, true},
        {"employee", {QStringLiteral("attach_licensed_supplier")}, true},
        {"employee", {QStringLiteral("pos")}, false},
        {"student", {QStringLiteral("attach_licensed_supplier")}, false},
    };
    // The suppliers table keeps its rows from round to round, so the expected count grows with
    // each attach. The index gives each round a new user id.
    int written = 0, index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.permissions.join(',').toStdString());
        const QString id = QStringLiteral("u-%1").arg(++index);
        licensed(id, QStringLiteral("Alpha"));
        SessionState session;
        session.userId = QStringLiteral("me");
        session.roleType = QString::fromLatin1(c.role);
        session.organizationId = kOrg;
        session.permissions = c.permissions;
        // Published before the screen is built, since the add button's presence depends on it.
        // canAttach is left untouched here, so the role and permissions above decide.
        SessionContext::publish(session);
        LicensedSuppliersController controller(service);
        QWidget window;
        openLoaded(controller, window);
        auto *plus = window.findChild<QPushButton *>("licensed_add");
        ASSERT_EQ(plus != nullptr, c.attaches);
        // No button was the expected result for this case, as the assertion above has settled, so
        // there is nothing to click.
        if (!plus)
            continue;
        plus->click();
        QPushButton *add = nullptr;
        // The sheet may open some time after the click, so the button is polled for; the lambda
        // stores the pointer once it is found.
        ASSERT_TRUE(eventually([&] { return (add = window.findChild<QPushButton *>("licensed_attach")) != nullptr; }));
        add->click();
        ++written;
        ASSERT_TRUE(eventually([&] { return count("suppliers") == written; }));
        EXPECT_EQ(value("SELECT user_id FROM suppliers WHERE user_id = ?", {id}).toString(), id);
    }
    // The session outlives the test's own objects and would otherwise reach the next test.
    SessionContext::clear();
}

TEST_F(LicensedSuppliersTest, ContactSupportWithoutAReachableChatSaysSo)
{
    LicensedSuppliersController controller(service);
    controller.canAttach = [] { return true; };
    QWidget window;
    showPageStackWindow(window);
    auto *screen = new LicensedSuppliersScreen(&controller, &window);
    window.layout()->addWidget(screen);
    // The task is held without being awaited: it finishes only once the notice is answered, and
    // awaiting it here would block before the click.
    QCoro::Task<void> notice = screen->_showAddSupplierBlockedNotice();
    QPushButton *support = nullptr;
    ASSERT_TRUE(eventually([&] { return (support = window.findChild<QPushButton *>("licensed_notice_support")) != nullptr; }));
    support->click();
    // Lets the handler run to its end before the error bar is looked for.
    awaitTask(std::move(notice));
    ASSERT_TRUE(eventually([] { return AppSnackBar::currentBar() != nullptr; }));
    EXPECT_EQ(AppSnackBar::currentBar()->type(), AppSnackBarType::danger);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), QString::fromUtf8("تعذّر فتح واتساب"));
}

} // namespace

// The table of untidy values over the sheet's opening credit (kept with its sign) and maximum balance:
// each is stored exactly as typed or the attach is refused with the field's message, nothing written.
TEST_F(LicensedSuppliersTest, TheSheetStoresWhatWasTypedOrRefusesWithTheFieldsMessage)
{
    // Held until the test ends, so that the field messages are compared in English.
    LanguageScope english(AppLanguage::English);
    SessionState session;
    session.userId = QStringLiteral("me");
    session.roleType = QStringLiteral("manager");
    session.organizationId = kOrg;
    SessionContext::publish(session);
    LicensedSuppliersController controller(service);
    QWidget window;
    openLoaded(controller, window);
    int index = 0;
    // Prepares a fresh sheet for each value: closes what the last one left open, adds a new
    // warehouse, since an attached one leaves the directory, and reloads. Returns null if the add
    // button or the sheet does not appear.
    const auto openSheet = [&]() -> QWidget * {
        // Modals can be stacked, so they are closed from the top until none is left; the events in
        // between let each one go.
        while (ModalLayer *layer = ModalLayer::topmost(&window)) {
            layer->finish();
            QCoreApplication::processEvents();
        }
        // A refused value leaves its warehouse listed, so the add button found may belong to an
        // older one. That does no harm: the names are equal, and the checks look at the row count
        // and the newest supplier, not at the user.
        licensed(QStringLiteral("w-%1").arg(++index), QStringLiteral("Warehouse"));
        awaitTask(controller.load());
        QPushButton *plus = nullptr;
        if (!eventually([&] { return (plus = window.findChild<QPushButton *>("licensed_add")) != nullptr; }))
            return nullptr;
        plus->click();
        QWidget *sheet = nullptr;
        eventually([&] { return (sheet = window.findChild<QWidget *>("licensed_details")) != nullptr; });
        return sheet;
    };
    const auto attach = [](QWidget *sheet) { sheet->findChild<QPushButton *>("licensed_attach")->click(); };
    const auto suppliers = [] { return count("suppliers"); };
    // The sign is rebuilt from the transaction type, so a debit of 50 reads as -50. Supplier ids
    // are random, so rowid is what tells the newest.
    const auto newestOpening = []() -> std::optional<QString> {
        const syncdb::Rows r = LocalDbQueries::rows(
            "SELECT CASE t.transaction_type WHEN 'debit' THEN -CAST(t.amount AS REAL) ELSE CAST(t.amount AS REAL) END AS signed "
            "FROM supplier_transactions t JOIN suppliers s ON s.id = t.supplier_id ORDER BY s.rowid DESC LIMIT 1");
        return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value("signed").toString());
    };
    const auto newestMax = []() -> std::optional<QString> {
        const syncdb::Rows r = LocalDbQueries::rows("SELECT max_balance_limit FROM suppliers ORDER BY rowid DESC LIMIT 1");
        return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value("max_balance_limit").toString());
    };
    // Both rows share the sheet, the click and the count; they differ in the field, the way the
    // stored value is read and the kind, where only the opening credit may be negative.
    runTypedValueTable({
        {"Licensed supplier × Opening credit", TypedKind::signedMoney, openSheet,
         [](QWidget *sheet) { return sheet->findChild<QLineEdit *>("licensed_opening"); }, attach, suppliers, newestOpening,
         nullptr,
         [](QWidget *sheet) {
             // A hidden error line counts as no message, even if it still holds text from before.
             auto *line = sheet->findChild<QLabel *>("licensed_opening_error");
             return line && !line->isHidden() ? line->text() : QString();
         }},
        {"Licensed supplier × Maximum Balance", TypedKind::money, openSheet,
         [](QWidget *sheet) { return sheet->findChild<QLineEdit *>("licensed_max"); }, attach, suppliers, newestMax},
    });
    SessionContext::clear();
}
