/*
 * Checks the stocktaking count screens from the pure rules up to the database. The first tests
 * need no database: they feed tables of values to the scan decision, the card description and the
 * range guards. The rest share the CountingTest fixture, which seeds one pending count, shows a
 * window and replaces the screen's form opener so that a test can hold the count form itself. Data
 * then runs from typed or scanned input through the form and service into the tables, and back to
 * the screen through live queries, which is why many checks wait with ASSERT_EVENTUALLY instead of
 * reading at once. Global state such as the language, the session and the static hooks is set in
 * SetUp and put back in TearDown, so a new hook needs both halves.
 */
#include "bindings/registry.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "controllers/stocktaking/stocktaking_scan_reveal.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "storages_fixture.h"
#include "support/typed_values.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/screens/transition_inventory_screen.h"
#include "views/inventory/widgets/custom_multi_fields.h"
#include "views/inventory/widgets/inventory_card_details_widget.h"
#include "views/inventory/widgets/ledger_range_error.h"


#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace storages_test;

namespace {

// A minimal line for the scan decision, which is a template over the line type. It reads lines
// only through the predicates it is given, so an id, a storage and an employee are enough to tell
// the cases apart.
struct L {
    QString id;
    QString storage;
    QString employee;
};

// Builds an unsaved line for the tests that run without a database.
StocktakingProductModel line(const QString &id, const QString &product, const QVariant &storage = {},
                             const QString &countedBy = {}, double difference = 0)
{
    StocktakingProductModel l;
    l.id = id;
    l.stocktakingId = "st-1";
    l.organizationId = "org-1";
    l.productId = product;
    // An invalid QVariant, the default, leaves storageId unset, which is different from setting it
    // to an empty text. The counter's name follows the same rule.
    if (storage.isValid())
        l.storageId = storage.toString();
    if (!countedBy.isEmpty())
        l.countedByName = countedBy;
    l.difference = difference;
    l.productName = "Name " + product;
    return l;
}

} // namespace

// Each case states which storage and employee are on show, which storages have a tab, and what a
// scan matching these lines must change. No target together with no flag means that a matched line
// can be seen already.
TEST(ScanRevealTest, DecidesWhatToChangeForTheMatchedLines)
{
    struct Case {
        const char *name;
        QList<L> lines;
        QString shownStorage;  // the storage filter keeps this one
        QString shownEmployee; // the employee filter keeps this one
        QStringList tabStorages;
        std::optional<QString> target;
        bool switchStorage, clearEmployee, unreachable;
    };
    // In the "prefers" case, b is in the shown storage s1 but was counted by B, while a is in s2
    // and was counted by A. Line a wins, so the storage switches and the employee filter survives.
    // In the last case s9 has no tab, so no switch could show the line and only unreachable is
    // set.
    const QList<Case> cases{
        {"visible already", {{"a", "s2", "A"}, {"b", "s1", "A"}}, "s1", "A", {"s1", "s2"}, std::nullopt, false, false, false},
        {"tab switch", {{"a", "s2", "A"}}, "s1", "A", {"s1", "s2"}, "a", true, false, false},
        {"employee cleared", {{"a", "s1", "B"}}, "s1", "A", {"s1", "s2"}, "a", false, true, false},
        {"both", {{"a", "s2", "B"}}, "s1", "A", {"s1", "s2"}, "a", true, true, false},
        {"prefers the employee's line", {{"b", "s1", "B"}, {"a", "s2", "A"}}, "s1", "A", {"s1", "s2"}, "a", true, false, false},
        {"unreachable", {{"a", "s9", "A"}}, "s1", "A", {"s1", "s2"}, std::nullopt, false, false, true},
    };
    for (const Case &c : cases) {
        // The three predicates capture the case by reference and are used only within this turn of
        // the loop.
        const std::function<bool(const L &)> storage = [&c](const L &l) { return l.storage == c.shownStorage; };
        const std::function<bool(const L &)> employee = [&c](const L &l) { return l.employee == c.shownEmployee; };
        const std::function<bool(const L &)> tab = [&c](const L &l) { return c.tabStorages.contains(l.storage); };
        const ScanRevealDecision<L> d = decideScanReveal(c.lines, storage, employee, tab);
        // The target is reduced to its id, so that "no target" and "which line" can be checked in
        // one comparison.
        EXPECT_EQ(d.target ? std::optional<QString>(d.target->id) : std::nullopt, c.target) << c.name;
        EXPECT_EQ(d.switchStorage, c.switchStorage) << c.name;
        EXPECT_EQ(d.clearEmployeeFilter, c.clearEmployee) << c.name;
        EXPECT_EQ(d.unreachable, c.unreachable) << c.name;
    }
}

TEST(CountLineCardTest, TonesChipsBannerAndButtons)
{
    // The labels compared below are the English ones, so the language is set first and put back to
    // Arabic at the end.
    activeLanguageObs().set(AppLanguage::English);
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
    struct Case {
        double difference;
        _StatTone tone;
    };
    // The first two values sit on either side of the tolerance around zero: 0.0000005 still counts
    // as no difference, while -0.000002 is already a shortage. Beyond the tolerance the sign picks
    // the tone.
    for (const Case &c : QList<Case>{{0.0000005, _StatTone::muted}, {-0.000002, _StatTone::danger}, {0.5, _StatTone::success}})
        EXPECT_EQ(InventoryCardDetailsWidget::differenceTone(c.difference), c.tone) << c.difference;

    struct Expiry {
        QDate date;
        _MetaTone tone;
    };
    // The clock stands at noon, so a date 92 days ahead is 91 and a half days away. That is 91
    // whole days, just past the warning limit. A date already gone by keeps the warning tone too.
    for (const Expiry &e : QList<Expiry>{{now.date().addDays(91), _MetaTone::danger}, // 90 whole days and a half
                                         {now.date().addDays(92), _MetaTone::muted},
                                         {QDate(2025, 6, 1), _MetaTone::danger}}) {
        StocktakingProductModel l = line("l", "p");
        l.expireDate = e.date;
        const InventoryCardView v = InventoryCardDetailsWidget::describe(l, 0, {}, false, false, {}, now);
        const auto chip = std::find_if(v.chips.begin(), v.chips.end(), [](const auto &c) { return c.column == "Expiry Date"; });
        // Stops here if the chip is missing, because the next lines dereference the iterator.
        ASSERT_NE(chip, v.chips.end());
        EXPECT_EQ(chip->tone, e.tone) << e.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(chip->text, InventoryCardDetailsWidget::dateText(e.date));
    }

    // One line is reused and altered step by step from here on, so each later check depends on the
    // values left by the earlier ones.
    StocktakingProductModel l = line("l", "p", {}, "Mona", -2);
    l.productName.reset();
    l.organizationProductId = "op1";
    l.costPrice = 0;
    l.productsCountInStock = 3;
    l.differenceCost = -10;
    l.productPacksCount = 2;
    // The index is zero based and the serial is not, so 4 gives 5. Naming only the Employee column
    // leaves one chip and drops the banner, although the line has a difference cost of -10. The
    // missing product name becomes "-".
    InventoryCardView v = InventoryCardDetailsWidget::describe(l, 4, {"Employee"}, true, false, {true, true, false}, now);
    EXPECT_EQ(v.name, "-");
    EXPECT_EQ(v.serial, 5);
    ASSERT_EQ(v.chips.size(), 1);
    EXPECT_EQ(v.chips.first().text, "Mona");
    EXPECT_FALSE(v.banner.has_value());
    EXPECT_EQ(v.buttons, (QList<InventoryCardView::Button>{InventoryCardView::storage, InventoryCardView::edit, InventoryCardView::remove}));
    EXPECT_EQ(v.stats.size(), 3);

    // All columns: the banner in the difference's tone; an opening count with no cost shows none.
    v = InventoryCardDetailsWidget::describe(l, 0, {}, false, false, {}, now);
    ASSERT_TRUE(v.banner.has_value());
    EXPECT_EQ(v.banner->label, "Total Missing Cost");
    EXPECT_EQ(v.banner->tone, _StatTone::danger);
    // With the flags left at their defaults the card offers no buttons, so a caller has to grant
    // each action.
    EXPECT_TRUE(v.buttons.isEmpty());
    // The fifth argument turns the line into an opening count. Its banner depends on the cost
    // price, which is still 0 here, so there is none.
    EXPECT_FALSE(InventoryCardDetailsWidget::describe(l, 0, {}, false, true, {}, now).banner.has_value());
    // With a cost of 4 the opening banner appears. It stays muted even though the difference is
    // -2, which would give the danger tone in an ordinary count.
    l.costPrice = 4;
    v = InventoryCardDetailsWidget::describe(l, 0, {}, false, true, {}, now);
    ASSERT_TRUE(v.banner.has_value());
    EXPECT_EQ(v.banner->label, "Total Opening Goods Balance");
    EXPECT_EQ(v.banner->tone, _StatTone::muted);
    // Zero counts give no chips on the card, rows with 0 in the details.
    l.productPacksCount = 0;
    v = InventoryCardDetailsWidget::describe(l, 0, {}, false, false, {}, now);
    EXPECT_TRUE(std::none_of(v.chips.begin(), v.chips.end(), [](const auto &c) { return c.column == "Number of Boxes"; }));
    // The details view is built straight from the same line. Unlike the card it keeps a row for a
    // zero count, and it writes the difference without decimals it doesn't need.
    _InventoryDetailsBody body(l, 0, false, "Total Missing Cost", -10, true);
    EXPECT_EQ(body.valueOf("Number of Boxes"), "0");
    EXPECT_EQ(body.valueOf("Difference"), "-2");
    EXPECT_EQ(body.colorOf("Difference"), QColor::fromRgba(0xFFF75555));
    // Quantities are grouped by thousands and rounded to two decimals, so .678 becomes .68.
    EXPECT_EQ(InventoryCardDetailsWidget::quantityText(12345.678), "12,345.68");
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(LedgerRangeErrorTest, GuardsAtTheirBoundaries)
{
    // The fields are declared before the guards that are given their addresses. Locals are
    // destroyed in reverse order, so the guards go first. The enabled flag precedes the cost guard
    // for the same reason, since the guard's callback reads it by reference.
    QLineEdit actual, system, cost;
    std::unique_ptr<LedgerRangeError> diff(LedgerRangeError::difference(&actual, "Q", &system));
    bool enabled = true;
    std::unique_ptr<LedgerRangeError> costGuard(LedgerRangeError::cost(&cost, [&enabled] { return enabled; }, "C"));
    // A system quantity of 0 makes the difference equal to the actual quantity, so the typed
    // numbers below test the limit directly.
    system.setText("0");
    // The limit itself is refused: 10000000 - 0 shows the message and 9999999.5 doesn't. Text that
    // is no number shows nothing here, because this guard judges only the size.
    for (const auto &[text, shown] : QList<QPair<QString, bool>>{{"10000000", true}, {"9999999.5", false}, {"abc", false}}) {
        actual.setText(text);
        EXPECT_EQ(diff->shownMessage().has_value(), shown) << text.toStdString();
    }
    // The cost limit works the same way with one more digit: 100000000 is refused and 99999999.99
    // passes.
    for (const auto &[text, shown] : QList<QPair<QString, bool>>{{"100000000", true}, {"99999999.99", false}}) {
        cost.setText(text);
        EXPECT_EQ(costGuard->shownMessage().has_value(), shown) << text.toStdString();
    }
    // The flag is switched off before the text changes, so the guard has to ask the callback again
    // and not keep its first answer. The new cost is over the limit and still shows no message.
    enabled = false;
    cost.setText("100000001");
    EXPECT_FALSE(costGuard->shownMessage().has_value());
    // With no message to show, the widget starts hidden.
    std::unique_ptr<LedgerRangeError> judged(LedgerRangeError::judged(std::nullopt));
    EXPECT_TRUE(judged->isHidden());
}

namespace {

// The shared set-up for tests that need the database. It owns the window, the service, the screen
// and the form the screen opened. The window and service are declared first, so they outlive the
// screen and form that point to them.
class CountingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // Modal layers appear at once, so a test doesn't have to wait for a slide before it
        // clicks.
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({5000, 1, 5100});
        showPageStackWindow(window);
        // Tests start as a plain employee. The one that needs manager rights on the screen
        // publishes that role itself.
        publish("employee");
        sql("INSERT INTO users (id, name) VALUES ('u1', 'Mona'), ('u2', 'Karim')");
        // The session's user u1 is employee e1, which makes Mona the current employee. Karim, as
        // e2, is the other person whose lines and status are tested against her rights.
        sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', 'org-1', 'u1'), ('e2', 'org-1', 'u2')");
        // Panadol has packaging numbers and Brufen has none. The form tests rely on this: strips
        // and pills can be counted for p1, but only boxes for p2.
        sql("INSERT INTO products (id, name, bar_code, product_strips_count, product_pills_count) VALUES "
            "('p1', 'Panadol', '111', 3, 30), ('p2', 'Brufen', '222', NULL, NULL)");
        sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price) VALUES "
            "('op1', 'org-1', 'p1', 2), ('op2', 'org-1', 'p2', 5)");
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES "
            "('st-1', 'org-1', 'Year end', 'seasonal', 'pending', '2026-01-01T08:00:00')");
        // Takes the place of the real opener: the form is kept in opened and the task ends at
        // once, so awaiting the open action returns with the form ready. The lambda captures the
        // fixture, so it must not stay installed after the test.
        TransitionInventoryScreen::formOpener() = [this](TransitionInventoryScreen *, QWidget *form) -> QCoro::Task<void> {
            opened.reset(form);
            co_return;
        };
    }
    void TearDown() override
    {
        // The order matters. The static hooks go first because they refer to this fixture or to a
        // test's locals. Then the form goes before the screen that made it, and both go before the
        // session is cleared and the database is taken down.
        TransitionInventoryScreen::formOpener() = {};
        TransitionInventoryScreen::exporter() = {};
        opened.reset();
        screen.reset();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }
    // Replaces the whole session state, so a test can change role halfway through while the user
    // and organization stay the same.
    void publish(const QString &role)
    {
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        state.roleType = role;
        SessionContext::publish(state);
    }
    // Inserts a line with fixed counts: 1 expected, 2 in stock, a difference of 1 and a cost price
    // of 3. The difference cost is whatever the caller passes and isn't worked out from these, so
    // tests can choose totals freely. An invalid QVariant as storage stores NULL.
    void addLine(const QString &id, const QString &product, const QVariant &storage, const QString &employee, double diffCost = 0)
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, storage_id, employee_id, "
            "products_count, products_count_in_stock, difference, cost_price, difference_cost, created_at, updated_at) "
            "VALUES (?, 'st-1', 'org-1', ?, ?, ?, 1, 2, 1, 3, ?, '2026-01-02T00:00:00', '2026-01-02T00:00:00')",
            {id, product, storage, employee, diffCost});
    }
    // The status is stored exactly as given, including its letter case, which one test depends on.
    void assign(const QString &id, const QString &employee, const QString &status)
    {
        sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status, created_at, updated_at) "
            "VALUES (?, 'st-1', ?, 'org-1', ?, '2026-01-01T00:00:00', '2026-01-01T00:00:00')",
            {id, employee, status});
    }
    // Carries no status of its own. Tests approve the count by updating the table and then wait
    // for the screen to notice.
    StocktakingModel record(bool partial = false)
    {
        StocktakingModel s;
        s.id = "st-1";
        s.title = "Year end";
        s.type = "seasonal";
        s.isPartial = partial;
        return s;
    }
    // Shows the detail screen for the seeded count and returns once it can be used. Without a
    // record it takes the ordinary, not partial one.
    TransitionInventoryScreen &open(std::optional<StocktakingModel> rec = std::nullopt)
    {
        TransitionInventoryScreen::Services services;
        services.stocktakings = &service;
        screen = std::make_unique<TransitionInventoryScreen>(InventoryViewType::all, QString("st-1"), rec ? rec : record(),
                                                             services, &window);
        window.layout()->addWidget(screen.get());
        screen->show();
        // ASSERT macros return without a value, which a function returning a reference can't do,
        // so the wait sits in a lambda. A timeout is recorded as a failure and leaves only the
        // lambda; the screen is still returned.
        [&] { ASSERT_EVENTUALLY(!screen->detailsController()->isLoading && screen->detailsController()->currentEmployeeId()); }();
        return *screen;
    }
    OrganizationStorageModel storageRecord(const QString &id, const QString &name, bool main = false)
    {
        OrganizationStorageModel s;
        s.id = id;
        s.name = name;
        s.isMain = main;
        s.isActive = true;
        return s;
    }
    // The count form opened from the detail screen, shown in the window.
    AddCategoryToInventory *openCountForm(TransitionInventoryScreen &s)
    {
        // The count needs a storage row before the form is opened. Call this after open, because
        // it works on the screen that open returns.
        storage("s1", "org-1", "Main", 1);
        awaitTask(s._openInventoryItemForm());
        auto *form = qobject_cast<AddCategoryToInventory *>(opened.get());
        // A function that returns a pointer can't use ASSERT, so the failure is recorded here and
        // null is returned. Callers check for null with their own ASSERT.
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        // Removes the wait between typing and searching, so that suggestions come as soon as
        // events are processed.
        form->searchDebounceMs = 0;
        // The layout makes the window the form's parent, yet opened still owns it. TearDown
        // deletes the form while the window is alive, and the form then takes itself out of its
        // parent's children, so it isn't deleted twice.
        window.layout()->addWidget(form);
        form->show();
        return form;
    }
    // Gives an empty text when no bar is up, so a wait can poll it before the message appears.
    QString lastSnack() const { return AppSnackBar::currentBar() ? AppSnackBar::currentBar()->title() : QString(); }
    // Finds a widget by object name anywhere below the screen. It is null when there is none, and
    // callers dereference it directly, so a renamed widget breaks the tests at that point.
    QWidget *child(const char *name) const { return screen->findChild<QWidget *>(name); }

    QWidget window;
    StocktakingService service;
    std::unique_ptr<TransitionInventoryScreen> screen;
    std::unique_ptr<QWidget> opened;
};

} // namespace

TEST_F(CountingTest, GateAndDeletionAreGuardedAndOneTransaction)
{
    // The difference costs 4 and 6 are chosen so that the total left after the deletion shows
    // which line went.
    addLine("l1", "p1", QVariant(), "e1", 4);
    addLine("l2", "p2", QVariant(), "e2", 6);
    assign("a1", "e1", "ready");
    assign("a2", "e2", "Ready");
    // The controller runs here without a screen, so the test has to call onInit and, at the end,
    // onClose itself.
    StocktakingDetailsController details(nullptr, "st-1", service);
    details.onInit();
    // The current employee and both employee rows must have arrived, because the gate and the
    // status rules below decide from them.
    ASSERT_EVENTUALLY(!details.isLoading && details.currentEmployeeId() && details.employees.size() == 2);
    EXPECT_EQ(details.readyCount(), 1); // "Ready" is not ready
    // A ready employee is put back to pending by opening the form.
    EXPECT_EQ(awaitTask(details.gateLineForm(true)), LineFormGate::open);
    // Row a1 belongs to e1, the session's own employee, so the gate changed the caller's own row.
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees WHERE id = 'a1'").first().value("status").toString(), "pending");
    // Readiness rules: no manager, another row or another status is refused.
    EXPECT_FALSE(awaitTask(details.setEmployeeStatus("a2", "ready")));
    EXPECT_FALSE(awaitTask(details.setEmployeeStatus("a1", "approved")));
    // Turns the same controller into a manager's. Changing Karim's row, refused a moment ago, is
    // now allowed.
    details.isManager = [] { return true; };
    EXPECT_TRUE(awaitTask(details.setEmployeeStatus("a2", "pending")));

    // Queued changes written in one transaction share a tx_id. Counting the distinct ids before
    // and after shows that the deletion and the new total were written together, as exactly one
    // more.
    const int before = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    ASSERT_TRUE(awaitTask(service.deleteStocktakingProduct("l1", "st-1")).isRight());
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), before + 1);
    // The total is worked out again from what is left: 4 + 6 without l1 gives 6.
    EXPECT_DOUBLE_EQ(query("SELECT difference_cost FROM stocktakings WHERE id = 'st-1'").first().value("difference_cost").toDouble(), 6);

    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-1'");
    // The update went straight to the table, so the test waits until the controller's own query
    // has seen it.
    ASSERT_EVENTUALLY(details.isApproved());
    // Approval outranks the role: the manager from above is refused as well.
    EXPECT_FALSE(awaitTask(details.setEmployeeStatus("a2", "ready")));
    EXPECT_EQ(awaitTask(details.gateLineForm(true)), LineFormGate::refusedApproved);
    // Only the call with true is stopped by approval; with false the form still opens.
    EXPECT_EQ(awaitTask(details.gateLineForm(false)), LineFormGate::open);
    // The service checks approval on its own, without the controller's gate, so a direct call
    // can't delete from an approved count either.
    const Result<Unit> refused = awaitTask(service.deleteStocktakingProduct("l2", "st-1"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure(), StocktakingApprovedFailure());
    // Deleting marks the row with deleted_at and doesn't remove it, so a null here shows that the
    // refusal wrote nothing.
    EXPECT_TRUE(query("SELECT deleted_at FROM stocktaking_products WHERE id = 'l2'").first().value("deleted_at").isNull());
    details.onClose();
}

TEST_F(CountingTest, ScreenTabsBannerActionsAndBottomBar)
{
    // The three lines cover the cases the tabs must tell apart: one in each storage and one with
    // none.
    addLine("l1", "p1", "s1", "e1", 4);
    addLine("l2", "p2", "s2", "e2", -1);
    addLine("l3", "p2", QVariant(), "e2", 2);
    TransitionInventoryScreen &s = open(record(true));
    // Partial: banner, add but no uncounted action.
    EXPECT_FALSE(child("partial_banner")->isHidden());
    EXPECT_FALSE(child("transition_add")->isHidden());
    EXPECT_TRUE(child("transition_uncounted")->isHidden());

    // Multi-storage with one covered storage: no tabs, still limited to it.
    s.setStoragesForTests(false, {storageRecord("s1", "Main", true), storageRecord("s2", "Fridge")});
    EXPECT_TRUE(child("storage_tabs")->isHidden());
    EXPECT_EQ(s.shownLines().size(), 3);
    s.setStoragesForTests(true, {storageRecord("s1", "Main", true), storageRecord("s2", "Fridge")});
    ASSERT_FALSE(child("storage_tabs")->isHidden());
    // The tabs open on the main storage.
    EXPECT_EQ(s.selectedStorageId(), std::optional<QString>("s1"));
    EXPECT_EQ(s.shownLines().size(), 2); // l1 and l3 (no storage: the main one)
    EXPECT_EQ(s.findChild<QLabel *>("bottom_title")->text(), "Total Missing Cost — Main");
    EXPECT_FALSE(s.findChild<QLabel *>("bottom_total")->isHidden());
    QTest::mouseClick(s.findChild<QPushButton *>("storage_tab_s2"), Qt::LeftButton);
    // The s2 tab holds only l2. The line without a storage doesn't follow along, because it
    // belongs to the main one.
    ASSERT_EVENTUALLY(s.linesModel()->rowCount() == 1);

    // The employee filter alone hiding everything shows the unfiltered texts.
    s.setEmployeeFilter("  nobody ");
    ASSERT_EVENTUALLY(s.findChild<QLabel *>("transition_empty_title")->text() == "No products yet");
    EXPECT_EQ(s.findChild<QLabel *>("transition_empty_body")->text(), "Start by adding your first product");
    // The filter ignores outer spaces and letter case, so this finds Karim, who counted l2, the
    // one line in the open tab.
    s.setEmployeeFilter(" KARIM ");
    ASSERT_EVENTUALLY(s.linesModel()->rowCount() == 1);

    // Approved: no add, edit or delete; amend only for a manager.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-1'");
    ASSERT_EVENTUALLY(child("transition_add")->isHidden());
    EXPECT_TRUE(s.linesModel()->card(0).buttons.isEmpty() ||
                s.linesModel()->card(0).buttons == QList<InventoryCardView::Button>{InventoryCardView::storage});
    // The role changes while the screen is open. The s2 tab is still selected, so clearing the
    // filter leaves l2 as the only row, now with the amend button.
    publish("manager");
    s.setEmployeeFilter(QString());
    ASSERT_EVENTUALLY(s.linesModel()->rowCount() == 1 && s.linesModel()->card(0).buttons.contains(InventoryCardView::amend));
    EXPECT_FALSE(s.linesModel()->card(0).buttons.contains(InventoryCardView::edit));
}

TEST_F(CountingTest, ScansFilterRevealAndTellWhatChanged)
{
    // Each product has one line, and Panadol's lies outside the tab the screen starts on. Scanning
    // it therefore has to switch the storage.
    addLine("l1", "p1", "s2", "e1");
    addLine("l2", "p2", "s1", "e2");
    TransitionInventoryScreen &s = open();
    s.setStoragesForTests(true, {storageRecord("s1", "Main", true), storageRecord("s2", "Fridge")});
    // Replaces the product lookup, so that only 111 is known. The code is taken by value, since a
    // coroutine may outlive the caller's argument.
    s.productIdsForCode = [](QString code) -> QCoro::Task<QStringList> {
        co_return code == "111" ? QStringList{"p1"} : QStringList{};
    };
    // The spaces around the code are dropped before the lookup.
    awaitTask(s._handleScannedCode("  111 "));
    EXPECT_EQ(s.scanProductIds(), QSet<QString>{"p1"});
    EXPECT_EQ(s.selectedStorageId(), std::optional<QString>("s2"));
    ASSERT_EVENTUALLY(lastSnack() == "Counted in storage: Fridge");
    ASSERT_EVENTUALLY(!child("scan_filter_chip")->isHidden() && s.linesModel()->rowCount() == 1);
    EXPECT_EQ(s.findChild<QLabel *>("scan_chip_title")->text(), "Panadol");
    EXPECT_EQ(s.findChild<QLabel *>("scan_chip_subtitle")->text(), "Scan result · 111");

    // Typing ends the scan filter; a code without lines becomes a search with a warning.
    awaitTask(s._handleScannedCode("999"));
    EXPECT_TRUE(s.scanProductIds().isEmpty());
    EXPECT_EQ(s.searchField()->text(), "999");
    // An unknown code isn't lost: it goes to the search field and is named in the message.
    ASSERT_EVENTUALLY(lastSnack() == "Barcode: 999");

    // Employee filter on Karim and a tab switch: both messages, storage first.
    s.searchField()->clear();
    // Panadol's line is now hidden twice, by the tab s1 and by the filter on Karim, because Mona
    // counted it in s2.
    s.selectStorage("s1");
    s.setEmployeeFilter("Karim");
    awaitTask(s._handleScannedCode("111"));
    EXPECT_TRUE(s.employeeFilter().isEmpty());
    ASSERT_EVENTUALLY(lastSnack() == "Counted in storage: Fridge · Counted by another employee — the employee filter was cleared");
    awaitTask(s._handleScannedCode(" "));
    // A blank scan is ignored and leaves the earlier scan filter standing.
    EXPECT_EQ(s.scanProductIds(), QSet<QString>{"p1"});
}

TEST_F(CountingTest, ExportsTheShownLinesInTheExportOrder)
{
    // One line with no storage and no expiry date, so the export also has an empty value to write.
    addLine("l1", "p1", QVariant(), "e1", 4);
    TransitionInventoryScreen &s = open();
    QStringList headers;
    QList<QStringList> rows;
    QString base, title;
    // Records what would have been written and reports success, so no file is made. The arguments
    // are copied into locals that the checks below read, and a second export overwrites them.
    TransitionInventoryScreen::exporter() = [&](QString, QString b, QStringList h, QList<QStringList> r, QString t) -> QCoro::Task<ExportResult> {
        base = b;
        headers = h;
        rows = r;
        title = t;
        co_return ExportResult{true, false, std::nullopt};
    };
    awaitTask(s._handleExport("excel"));
    EXPECT_EQ(base, "inventory_items_report");
    EXPECT_EQ(title, "Year end");
    ASSERT_EQ(headers.size(), 14);
    EXPECT_EQ(headers.at(10), "Expiry Date");
    EXPECT_EQ(headers.at(11), "Employee");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().at(0), "1");
    EXPECT_EQ(rows.first().at(1), "Panadol");
    // A missing expiry date is written as "-", so the row keeps as many cells as there are
    // headers.
    EXPECT_EQ(rows.first().at(10), "-");
    s.setSelectedColumns({"Employee", "Serial Number"});
    awaitTask(s._handleExport("pdf"));
    // The columns were chosen with Employee first, yet the export puts them in its own fixed
    // order.
    EXPECT_EQ(headers, (QStringList{"Serial Number", "Employee"}));
}

TEST_F(CountingTest, CountFormSearchesSelectsComputesAndSaves)
{
    TransitionInventoryScreen &s = open();
    AddCategoryToInventory *form = openCountForm(s);
    ASSERT_NE(form, nullptr);
    // No product: the strips and pills fields are read-only without subtitles.
    EXPECT_TRUE(form->numberTapesController->isReadOnly());
    EXPECT_FALSE(form->countFields()->subtitleText(1).has_value());

    form->productSearchController->setFocus();
    // Real key presses are used, so the field's typing path runs. The lower-case "pan" finds
    // Panadol.
    QTest::keyClicks(form->productSearchController, "pan");
    ASSERT_EVENTUALLY(form->suggestionsShown() && form->suggestionsList() && form->suggestionsList()->count() == 1);
    // Three letters were typed but only one search ran, so the letters are still gathered into
    // one.
    EXPECT_EQ(form->searchRuns(), 1);
    // List views take mouse events on their viewport, so the click is sent there, at the middle of
    // the first suggestion.
    QTest::mouseClick(form->suggestionsList()->viewport(), Qt::LeftButton, {},
                      form->suggestionsList()->visualItemRect(form->suggestionsList()->item(0)).center());
    ASSERT_EVENTUALLY(form->selectedProduct() && !form->isLoadingContext());
    EXPECT_EQ(form->productSearchController->text(), "Panadol");
    EXPECT_FALSE(form->suggestionsShown());
    EXPECT_EQ(form->countFields()->subtitleText(1), std::optional<QString>("(3 / Box)"));
    EXPECT_EQ(form->countFields()->subtitleText(2), std::optional<QString>("(30 / Strip)"));
    // The cost is taken from the organization's own product row, op1, where it is 2.
    EXPECT_EQ(form->costPriceController->text(), "2");

    form->currentQuantityController->setText("4");
    form->numberBoxesController->setText("2");
    form->numberTapesController->setText("1");
    form->numberGrainsController->setText("15");
    // 2 boxes + 1 of 3 strips + 15 of 30 pills is 2 + 0.333 + 0.5 = 2.833. Against a current
    // quantity of 4 that is a difference of -1.167.
    EXPECT_EQ(form->totalAmountController->text(), "2.833");
    EXPECT_EQ(form->differenceQuantityController->text().toStdString(), "-1.167");
    EXPECT_EQ(form->countFields()->labelText(0), "Number of Boxes 2");
    form->currentQuantityController->setText("2");
    // The box count goes to 3 and back to 2, so the difference must be worked out again after an
    // edit and not keep an old value. It ends at 2.833 - 2, written with its plus sign.
    form->numberBoxesController->setText("3");
    form->numberBoxesController->setText("2");
    EXPECT_EQ(form->differenceQuantityController->text(), "+0.833");

    const int before = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    awaitTask(form->_onSave());
    const auto rows = query("SELECT products_count_in_stock, product_packs_count FROM stocktaking_products WHERE product_id = 'p1'");
    ASSERT_EQ(rows.size(), 1);
    // The tolerance accepts the stored value whether or not it was rounded to three decimals.
    EXPECT_NEAR(rows.first().value("products_count_in_stock").toDouble(), 2.833, 0.0005);
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), before + 1);
    // After a save the form empties itself for the next product, so the tests have to choose one
    // again before another save.
    EXPECT_FALSE(form->selectedProduct().has_value());
    EXPECT_TRUE(form->productSearchController->text().isEmpty());
    // The line reaches the detail screen through its live query.
    ASSERT_EVENTUALLY(s.linesModel()->rowCount() == 1);

    // Typing abandons a selection; a scan of an implausible all-digit code warns.
    awaitTask(form->_handleScannedCode("12345678901234"));
    ASSERT_EVENTUALLY(lastSnack() == "Couldn't read the barcode, please re-scan");
    awaitTask(form->_handleScannedCode("ABC-1"));
    // A code with letters isn't held to the all-digit check. With no product found it is kept as
    // pending, and the search field stays empty.
    EXPECT_EQ(form->pendingScanCode(), std::optional<QString>("ABC-1"));
    EXPECT_TRUE(form->productSearchController->text().isEmpty());
}

TEST_F(CountingTest, CountFormGuardsRefusalsAndGs1Capture)
{
    open();
    // This form is built directly and not through the screen, because it needs another type of
    // count than the seeded record. The "primary" type is the opening count, whose cost can be
    // typed.
    AddCategoryToInventory::Args args;
    args.stocktakingId = "st-1";
    args.organizationId = "org-1";
    args.userId = "u1";
    args.stocktakingType = "primary";
    args.service = &service;
    auto form = std::make_unique<AddCategoryToInventory>(args, &window);
    form->show();
    QList<QVariantMap> scans;
    // Hands out the queued scans one by one. An empty queue answers with no value, like a scan
    // that gave nothing.
    form->cameraScanner = [&scans]() -> QCoro::Task<std::optional<QVariantMap>> {
        if (scans.isEmpty())
            co_return std::nullopt;
        co_return scans.takeFirst();
    };
    // GTIN, expiry and batch with nothing selected: the product is looked up and selected.
    sql("UPDATE products SET bar_code = '05012345678900' WHERE id = 'p2'");
    // The numbers in brackets are GS1 identifiers: 01 is the GTIN, 17 the expiry as year, month
    // and day, and 10 the batch. So 270305 becomes 2027-03-05.
    scans << QVariantMap{{"value", "(01)05012345678900(17)270305(10)L1"}};
    awaitTask(form->_runGs1Capture());
    ASSERT_TRUE(form->selectedProduct().has_value());
    EXPECT_EQ(form->selectedProduct()->productId, "p2");
    EXPECT_TRUE(form->lineGtin().has_value());
    EXPECT_EQ(form->fromDateController->text(), "2027-03-05");
    EXPECT_EQ(form->lotController->text(), "L1");
    // No packaging data: boxes only.
    EXPECT_TRUE(form->numberTapesController->isReadOnly());
    EXPECT_EQ(form->countFields()->subtitleText(1), std::optional<QString>("Strips per box is not defined for this item"));

    // The same GTIN with a selected product asks to link it; declining leaves everything.
    form->fromDateController->clear();
    // The expiry field was emptied and this scan brings another date, so any part of it applied
    // despite the refusal would show.
    scans << QVariantMap{{"value", "(01)05012345678900(17)280101"}};
    // Started without waiting, because the capture stops at the question until someone answers it.
    // Awaiting it here would never reach the click below.
    startDetached(form->_runGs1Capture(), form.get());
    QWidget *cancel = nullptr;
    ASSERT_EVENTUALLY((cancel = window.findChild<QWidget *>("cancel_button")) && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Gives the detached capture time to carry on after the answer, so that a wrong change would
    // have happened before the check.
    QTest::qWait(20);
    EXPECT_TRUE(form->fromDateController->text().isEmpty());
    // Batch only: the batch changes, the expiry stays.
    scans << QVariantMap{{"value", "(10)B2"}};
    awaitTask(form->_runGs1Capture());
    EXPECT_EQ(form->lotController->text(), "B2");
    EXPECT_TRUE(form->fromDateController->text().isEmpty());

    // An opening count lets the cost be typed, guarded at the ledger's range.
    EXPECT_TRUE(form->costPriceController->isReadOnly() == false);
    form->costPriceController->setText("100000000");
    EXPECT_TRUE(form->costGuard()->shownMessage().has_value());
    // A save with a guard showing is refused and repeats the reason in the snack bar.
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Cost price is too large to record — check it isn't a barcode");
    form->costPriceController->setText("99999999.99");
    EXPECT_FALSE(form->costGuard()->shownMessage().has_value());
    // The cost is made valid first, so the next refusal can come only from the quantity: 10000000
    // - 0 reaches the limit.
    form->costPriceController->setText("5");
    form->currentQuantityController->setText("0");
    form->numberBoxesController->setText("10000000");
    EXPECT_TRUE(form->differenceGuard()->shownMessage().has_value());
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Quantity is too large to record — check it isn't a barcode");
    // Removes the oversized quantity, so the next save gets as far as the approval check.
    form->numberBoxesController->clear();
    form->fromDateController->setText("2026-01-01");

    // Approved meanwhile: the approved text, nothing written.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-1'");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "This count is approved — unapprove it first to add an item or change its quantity.");
    // Covers the two earlier refusals as well: no save in this test left a line behind.
    EXPECT_TRUE(query("SELECT id FROM stocktaking_products").isEmpty());
    // A refusal must end the saving state, or the form would stay locked.
    EXPECT_FALSE(form->isSaving());
}

// The table of untidy values over the count's boxes and strips: each is taken exactly as typed or the
// line is refused with the field's message, nothing written.
TEST_F(CountingTest, TheCountLineStoresWhatWasTypedOrRefusesWithTheFieldsMessage)
{
    TransitionInventoryScreen &s = open();
    AddCategoryToInventory *form = openCountForm(s);
    ASSERT_NE(form, nullptr);
    // Brings the form to the same starting point for each value. A save clears the product, so it
    // is chosen again; a refusal keeps it, so the search is skipped. A null result tells the
    // caller that the form didn't get ready in time.
    const auto openLine = [form]() -> QWidget * {
        if (!form->selectedProduct()) {
            form->productSearchController->setFocus();
            form->productSearchController->clear();
            QTest::keyClicks(form->productSearchController, "pan");
            if (!eventually([&] { return form->suggestionsShown() && form->suggestionsList() && form->suggestionsList()->count() == 1; }))
                return nullptr;
            QTest::mouseClick(form->suggestionsList()->viewport(), Qt::LeftButton, {},
                              form->suggestionsList()->visualItemRect(form->suggestionsList()->item(0)).center());
            if (!eventually([&] { return form->selectedProduct() && !form->isLoadingContext(); }))
                return nullptr;
        }
        // One box and nothing else is the base, so a result differs only by the field under test.
        form->numberBoxesController->setText("1");
        form->numberTapesController->clear();
        form->numberGrainsController->clear();
        return form;
    };
    // Clicks the real button, so whatever the button does before saving is tested too.
    const auto save = [](QWidget *f) { QTest::mouseClick(f->findChild<QPushButton *>("count_save"), Qt::LeftButton); };
    // The number of write transactions so far. If it hasn't grown after a save, nothing was
    // written.
    const auto saves = [this] { return int(query("SELECT DISTINCT tx_id FROM ps_crud").size()); };
    // Reads the stored quantity as text. No value means that no line exists yet, which is not the
    // same as a stored zero.
    const auto inStock = [this]() -> std::optional<QString> {
        const auto rows = query("SELECT products_count_in_stock FROM stocktaking_products WHERE product_id = 'p1'");
        return rows.isEmpty() ? std::nullopt : std::optional<QString>(rows.first().value("products_count_in_stock").toString());
    };
    // The shared table runs its untidy values through both fields. Each entry supplies how to get
    // ready, which field to type into, how to save, and how to tell what was written.
    runTypedValueTable({
        {"Stocktaking line × Boxes", TypedKind::count, openLine, [form](QWidget *) -> QLineEdit * { return form->numberBoxesController; },
         save, saves, inStock},
        {"Stocktaking line × Strips", TypedKind::count, openLine, [form](QWidget *) -> QLineEdit * { return form->numberTapesController; },
         save, saves, inStock},
    });
}

// A count the field cannot take says why under that field while it stands, and the message takes
// room kept for it: the fields below stay where they were drawn.
TEST_F(CountingTest, ACountTheFieldCannotTakeSaysWhyUnderItAndMovesNothing)
{
    TransitionInventoryScreen &s = open();
    AddCategoryToInventory *form = openCountForm(s);
    ASSERT_NE(form, nullptr);
    form->productSearchController->setFocus();
    QTest::keyClicks(form->productSearchController, "pan");
    ASSERT_EVENTUALLY(form->suggestionsShown() && form->suggestionsList() && form->suggestionsList()->count() == 1);
    QTest::mouseClick(form->suggestionsList()->viewport(), Qt::LeftButton, {},
                      form->suggestionsList()->visualItemRect(form->suggestionsList()->item(0)).center());
    ASSERT_EVENTUALLY(form->selectedProduct() && !form->isLoadingContext());
    // Positions are taken relative to the form, so a move of the form inside the window can't look
    // like a shift of its fields.
    const auto placeOf = [form](QWidget *w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
    // The field number is the index in the count row: 0 is boxes, 1 strips and 2 pills. Both
    // mistakes are typed into fields other than 2, which serves as the neighbour that must not
    // move.
    const struct {
        int field;
        const char *typed;
        QString message;
    } rows[] = {{0, "abc4", QStringLiteral("Only a whole number can be entered here")},
                {1, "-1", QStringLiteral("A negative value is not allowed here")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        MyTextField *field = form->countFields()->field(row.field);
        field->clear();
        // Lets pending layout work finish before measuring, so that "before" is a settled
        // position.
        QCoreApplication::processEvents();
        const QRect below = placeOf(form->totalAmountController);
        const QRect beside = placeOf(form->countFields()->field(2));
        field->setFocus();
        QTest::keyClicks(field, row.typed);
        // The wrong text stays as typed; the field explains the mistake and doesn't drop
        // characters.
        EXPECT_EQ(field->text(), QString::fromLatin1(row.typed));
        EXPECT_EQ(form->countFields()->messageText(row.field), row.message);
        auto *line = form->findChild<QWidget *>(QStringLiteral("count_field_message_%1").arg(row.field));
        ASSERT_NE(line, nullptr);
        // QRect::bottom is the last row inside the field, so a message that starts there or lower
        // doesn't cover its text.
        EXPECT_GE(placeOf(line).top(), placeOf(field).bottom());
        // A layout change is applied only when events run, so without this the positions would
        // match even if the message had pushed the fields.
        QCoreApplication::processEvents();
        EXPECT_EQ(placeOf(form->totalAmountController), below);
        EXPECT_EQ(placeOf(form->countFields()->field(2)), beside);
        field->clear();
        EXPECT_TRUE(form->countFields()->messageText(row.field).isEmpty());
    }
}

// The packaging notes under the strips and pills counts name the pack unit by its own name in the
// active language ("(3 / Kutu)"), never by a word that only reads like one in English.
// The count form of a new screen with Panadol chosen from its suggestions.
#define OPEN_COUNT_FORM_WITH_PANADOL(form)                                                                              \
    TransitionInventoryScreen &s = open();                                                                             \
    AddCategoryToInventory *form = openCountForm(s);                                                                   \
    ASSERT_NE(form, nullptr);                                                                                          \
    form->productSearchController->setFocus();                                                                         \
    QTest::keyClicks(form->productSearchController, "pan");                                                            \
    ASSERT_EVENTUALLY(form->suggestionsShown() && form->suggestionsList() && form->suggestionsList()->count() == 1);   \
    QTest::mouseClick(form->suggestionsList()->viewport(), Qt::LeftButton, {},                                         \
                      form->suggestionsList()->visualItemRect(form->suggestionsList()->item(0)).center());             \
    ASSERT_EVENTUALLY(form->selectedProduct() && !form->isLoadingContext())

TEST_F(CountingTest, TheCountFormsPackagingNotesNameTheBoxAndTheStripInEachLanguage)
{
    // The macro expands in place: it declares s and form here, and its ASSERTs end this test if
    // the form or the product doesn't come up.
    OPEN_COUNT_FORM_WITH_PANADOL(form);
    const struct {
        AppLanguage language;
        const char16_t *strips, *pills;
    } rows[] = {{AppLanguage::English, u"(3 / Box)", u"(30 / Strip)"},
                {AppLanguage::Turkish, u"(3 / Kutu)", u"(30 / Serit)"},
                {AppLanguage::Arabic, u"(3 / علبة)", u"(30 / شريط)"}};
    // Only the unit's name may change between the rows; 3 and 30 come from Panadol's packaging and
    // stay. The language is remembered, so it can be put back afterwards.
    const AppLanguage before = activeLanguage();
    for (const auto &row : rows) {
        activeLanguageObs().set(row.language);
        QEvent change(QEvent::LanguageChange);
        // The language is set first, then the event is sent directly. sendEvent returns only after
        // the form has handled it, so the subtitles can be read without waiting.
        QCoreApplication::sendEvent(form, &change);
        EXPECT_EQ(form->countFields()->subtitleText(1), std::optional<QString>(QString::fromUtf16(row.strips)));
        EXPECT_EQ(form->countFields()->subtitleText(2), std::optional<QString>(QString::fromUtf16(row.pills)));
    }
    activeLanguageObs().set(before);
}

// A saved count line's message says what happened, not the caption of the button that did it.
TEST_F(CountingTest, ASavedCountLineSaysTheLineWasSavedNotTheButtonsCaption)
{
    OPEN_COUNT_FORM_WITH_PANADOL(form);
    // A current quantity of 4 and 2 boxes is an ordinary line with a difference of -2, well inside
    // the limits, so the save goes through.
    form->currentQuantityController->setText("4");
    form->numberBoxesController->setText("2");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "The count line was saved");
}
