/*
 * Drives the suppliers screen from rows in a test database, through repository and controller, to
 * the painted card grid, and checks paging, search, card contents, live updates and the balance
 * editor. Rows are inserted by plain SQL, so changes reach the screen through its watches and not
 * through the controller. Loading is asynchronous: tests poll with eventually() before they
 * assert, and where the live count may reload the list they also wait for the controller's loading
 * flags to settle. Editor tests wait for openingLoaded() before they read or type amounts.
 */
#include "purchasing_fixture.h"

#include "controllers/suppliers/suppliers_controller.h"
#include "core/helper/currency_helper.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/person_card.h"
#include "core/widgets/person_card_grid.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/suppliers_service/suppliers_service.h"
#include "core/utils/party_amount_limit.h"
#include "support/language_scope.h"
#include "support/language_switch.h"
#include "support/log_capture.h"
#include "support/shown_texts.h"
#include "support/page_stack_window.h"
#include "core/routers/route_table.h"
#include "views/suppliers/screens/suppliers_screen.h"
#include "views/suppliers/suppliers_routes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// One fixed time for all inserted rows. A supplier whose updated_at still equals it has not been
// rewritten, which the balance editor test relies on.
const QString kStamp = QStringLiteral("2026-01-01T09:00:00.000");

class SuppliersScreenTest : public PurchasingDbTest {
protected:
    SuppliersRepository repository;
    SuppliersService service;

    // Stores a user, the supplier that points to it with a limit of 100, and at most one credit
    // row. The balance is not stored on the supplier; it comes from the transaction rows.
    static void supplier(const QString &id, const QString &name, double credit)
    {
        exec("INSERT INTO users (id, name, email) VALUES (?, ?, ?)", {"user-" + id, name, id + "@demo.test"});
        exec("INSERT INTO suppliers (id, user_id, organization_id, max_balance_limit, created_at, updated_at) "
             "VALUES (?, ?, ?, 100, ?, ?)",
             {id, "user-" + id, kOrg, kStamp, kStamp});
        // A credit of zero writes no transaction at all, so such a supplier also covers the
        // balance of an empty account.
        if (credit > 0)
            exec("INSERT INTO supplier_transactions (id, organization_id, supplier_id, transaction_type, amount, "
                 "discount, description, created_at) VALUES (uuid(), ?, ?, 'credit', ?, 0, 'Opening credit', ?)",
                 {kOrg, id, credit, kStamp});
    }
    // Suppliers s00, s01, … with falling credits.
    static void suppliers(int count)
    {
        // Ids are padded but names are not: i = 3 gives id "s03", name "Supplier 3" and credit
        // 997. As the list puts the largest balance first, the falling credits make card order
        // equal creation order.
        for (int i = 0; i < count; ++i)
            supplier(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Supplier %1").arg(i), 1000 - i);
    }
    // Reads the top supplier back through the repository, so the editor gets a model built from
    // the stored row. At least one supplier must be stored before the call, because first() needs
    // a non-empty list.
    SupplierWithUser first()
    {
        Result<QList<SupplierWithUser>> r = awaitTask(repository.getPage(0));
        EXPECT_TRUE(r.isRight() && !r.value().isEmpty());
        return r.value().first();
    }
    static PersonCardGrid *grid(QWidget &w) { return w.findChild<PersonCardGrid *>("suppliers_cards"); }
    // Gives 0 while the grid does not exist yet, so it can be polled from the moment the screen is
    // created.
    static int cards(QWidget &w) { return grid(w) ? grid(w)->count() : 0; }
};

TEST_F(SuppliersScreenTest, PagesNearTheEndAndSearchesOncePerPause)
{
    suppliers(35);
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    // The screen keeps working with the controller by pointer. The window is declared after the
    // controller, so it is destroyed first and takes the screen with it.
    auto *screen = new SuppliersScreen(&controller, &window);
    window.layout()->addWidget(screen);
    // 35 suppliers fill one page of 30 and leave 5 for the second.
    ASSERT_TRUE(eventually([&] { return cards(window) == 30; }));
    EXPECT_EQ(grid(window)->cardAt(0).name, "Supplier 0");
    auto *list = window.findChild<QScrollArea *>("suppliers_list");
    ASSERT_TRUE(list);
    // Until the cards are laid out the range is 0, and scrolling to the maximum would move
    // nothing.
    ASSERT_TRUE(eventually([&] { return list->verticalScrollBar()->maximum() > 0; }));
    // A further page asked for while the live count's first reload is still running is dropped, as
    // the controller does; scrolling again then loads it.
    ASSERT_TRUE(eventually([&] {
        // setValue() signals nothing when the bar already stands at its end. Later rounds of this
        // poll would then ask for no page, so the handler is also called directly.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        screen->_onScroll();
        return cards(window) == 35;
    }));
    EXPECT_FALSE(controller.hasMore);
    EXPECT_TRUE(eventually([&] { return !window.findChild<QWidget *>("suppliers_loading_more"); }));
    // Every page is painted by the one grid: no widget per card.
    EXPECT_TRUE(window.findChildren<PersonCard *>().isEmpty());
    EXPECT_EQ(window.findChildren<PersonCardGrid *>().size(), 1);

    auto *search = window.findChild<QLineEdit *>("suppliers_search");
    // Typed and cleared without a wait between, so the query is still empty below. Had this text
    // been searched, it would have matched six names: Supplier 3 and Supplier 30 to 34.
    QTest::keyClicks(search, "Supplier 3");
    search->clear();
    EXPECT_EQ(controller.searchQuery, QString());
    // Clearing the field starts again from the first page, so the count falls from 35 to 30.
    // Waiting for this keeps that reload apart from the next search.
    ASSERT_TRUE(eventually([&] { return cards(window) == 30 && !controller.isLoading; }));
    QTest::keyClicks(search, "Supplier 34");
    ASSERT_TRUE(eventually([&] { return cards(window) == 1; }));
    EXPECT_EQ(controller.searchQuery, "Supplier 34");
}

TEST_F(SuppliersScreenTest, APaintedCardShowsTheSupplierAsTheWidgetCardAndATapOpensTheirDetails)
{
    supplier("s1", "Nour Trading", 250);
    supplier("s2", "Atlas Medical", 0);
    // The helper leaves both phone columns unset. Filling only the second one makes the card fall
    // back to it.
    exec("UPDATE suppliers SET phone_num_2 = '0599000002' WHERE id = 's2'");
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    auto *screen = new SuppliersScreen(&controller, &window);
    window.layout()->addWidget(screen);
    // Visibility is awaited as well as the count, since the geometry checks and the click below
    // need a grid that is on screen.
    ASSERT_TRUE(eventually([&] { return cards(window) == 2 && grid(window)->isVisible(); }));
    // The cards are painted and have no widgets of their own, so texts, rectangles and the place
    // to click are all asked of the grid by card index.
    PersonCardGrid *shown = grid(window);
    // The largest balance owed first; no first phone shows the second.
    ASSERT_EQ(shown->cardAt(0).name, "Nour Trading");
    EXPECT_EQ(shown->cardAt(0).email, "s1@demo.test");
    EXPECT_EQ(PersonCard::shownPhone(shown->cardAt(1).phone, shown->cardAt(1).secondPhone), "0599000002");
    EXPECT_EQ(shown->balanceText(0), PersonBalancePill::amountText(250, CurrencyHelper::symbol().trimmed()));
    // Only the leading digit is compared, which leaves the number format and the currency symbol
    // out of this check.
    EXPECT_EQ(shown->balanceText(1).left(1), "0");

    // As the widget card with a balance: the pill closes the card, without a chevron, and the card
    // is as high.
    const int inset = PersonCardMetrics::kOuterH + PersonCardMetrics::kInnerH;
    // The pill sits at the trailing edge: the right side here, the left side once the direction is
    // reversed. Both are measured with the same inset.
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(shown->partsOf(0).chevron.isNull());
    EXPECT_EQ(shown->partsOf(0).pill.right(), shown->cardRect(0).right() - inset);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(shown->partsOf(0).chevron.isNull());
    EXPECT_EQ(shown->partsOf(0).pill.left(), shown->cardRect(0).left() + inset);
    // s1 has no phone stored, yet the widget is given one. The grid has a single card height, and
    // it must match a card that does show a phone.
    PersonCard::Args args;
    args.name = shown->cardAt(0).name;
    args.phone = QStringLiteral("0599000001");
    args.email = shown->cardAt(0).email;
    args.balance = PersonBalancePill::ready(250);
    args.currency = CurrencyHelper::symbol();
    auto *widget = new PersonCard(args, &window);
    EXPECT_EQ(widget->sizeHint().height(), shown->cardHeight());
    delete widget;

    // A tap on the second card opens that supplier's details.
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->cardRect(1).center());
    // The sheet must be visible, not merely created, before its title is read.
    ASSERT_TRUE(eventually([&] {
        auto *details = window.findChild<PersonDetailsBottomSheet *>();
        return details && details->isVisible();
    }));
    EXPECT_EQ(window.findChild<PersonDetailsBottomSheet *>()->findChild<ClampedLabel *>("person_details_title")->text(),
              "Atlas Medical");
    EXPECT_TRUE(window.findChild<QPushButton *>("supplier_statement"));
}

TEST(SuppliersRouteTest, TheDrawersRouteOpensTheSuppliersScreen)
{
    registerSuppliersRoutes();
    EXPECT_TRUE(RouteTable::hasScreen(QStringLiteral("/suppliers_screen")));
    // The page is created without a parent, so the test owns it and must free it.
    std::unique_ptr<QWidget> page(getScreenForRoute(QStringLiteral("/suppliers_screen")));
    ASSERT_TRUE(page);
    // findChild() searches descendants only. The cast covers the case where the page itself is the
    // screen.
    EXPECT_TRUE(page->findChild<SuppliersScreen *>() || qobject_cast<SuppliersScreen *>(page.get()));
    EXPECT_TRUE(SuppliersScreen::openLicensedDirectory() != nullptr);
}

TEST_F(SuppliersScreenTest, ACardBalanceFollowsAPaymentWithoutARefresh)
{
    supplier("s1", "Nour Trading", 150);
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    // Capturing starts before the screen exists, so the first count line cannot be missed.
    LogCapture log;
    auto *screen = new SuppliersScreen(&controller, &window);
    window.layout()->addWidget(screen);
    const QString symbol = CurrencyHelper::symbol().trimmed();
    // Shown, and the watch has given its first count (which reloads the list in any case).
    ASSERT_TRUE(eventually([&] {
        // The first count reloads the list by itself. If the payment were written before that
        // reload ended, the reload could pick it up and the test would pass without any reaction
        // to the account rows.
        return log.contains("Supplier count changed") && !controller.reloadingFirstPage() && cards(window) == 1 &&
            grid(window)->balanceText(0) == PersonBalancePill::amountText(150, symbol);
    }));
    // A payment of 60 with 10 off: only the account rows change, not the supplier.
    exec("INSERT INTO supplier_transactions (id, organization_id, supplier_id, transaction_type, amount, "
         "discount, description, created_at) VALUES (uuid(), ?, 's1', 'debit', 60, 10, 'Payment', ?)",
         {kOrg, kStamp});
    // Both the payment and its discount lower the balance: 150 - 60 - 10 = 80.
    EXPECT_TRUE(eventually([&] { return grid(window)->balanceText(0) == PersonBalancePill::amountText(80, symbol); }))
        << grid(window)->balanceText(0).toStdString();
}

TEST_F(SuppliersScreenTest, ANewSupplierSeenByTheCountKeepsEveryPageTheUserScrolledThrough)
{
    suppliers(40);
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    window.resize(1280, 800);
    LogCapture log;
    // Counts the log lines of the live count, used as the sign that the watch has delivered at
    // least once.
    const auto counts = [] { return LogCapture::lines().filter(QStringLiteral("Supplier count changed")).size(); };
    auto *screen = new SuppliersScreen(&controller, &window);
    window.layout()->addWidget(screen);
    // Scrolling must wait until the reload caused by the first count is over, because a page asked
    // for during it is dropped.
    ASSERT_TRUE(eventually([&] { return counts() > 0 && !controller.reloadingFirstPage() && cards(window) == 30; }));
    // Scrolled to the end: the second page joins the first.
    auto *list = window.findChild<QAbstractScrollArea *>(QStringLiteral("suppliers_list"));
    ASSERT_TRUE(list);
    // The scroll range follows the cards' layout, which a loaded machine may run a moment later.
    ASSERT_TRUE(eventually([&] { return list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(eventually([&] { return cards(window) == 40 && !controller.hasMore; }));
    // A supplier added elsewhere: the list reads again all it showed, and the new one with it. The
    // count's own line is awaited, not any line: a late notice of the first forty reads forty again.
    const auto sawNewCount = [] {
        return !LogCapture::lines().filter(QStringLiteral("Supplier count changed: 41")).isEmpty();
    };
    // A credit of 5 is below all the others, which run from 1000 down to 961, so the new supplier
    // sorts last. Reading only the first page again would miss it and shrink the list to 30.
    supplier(QStringLiteral("s-new"), QStringLiteral("Supplier new"), 5);
    // The log line alone is not enough, as the reload it starts may still be running; both loading
    // flags must be down too.
    ASSERT_TRUE(eventually([&] { return sawNewCount() && !controller.reloadingFirstPage() && !controller.isLoadingMore; }));
    // Lets work that is still queued run, so the grid has caught up with the controller before the
    // two are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.suppliers.size(), 41);
    EXPECT_EQ(cards(window), 41);
    EXPECT_FALSE(controller.hasMore);
}

TEST_F(SuppliersScreenTest, DetailRowsFollowTheirFallbacks)
{
    SupplierWithUser s;
    s.user.address = QStringLiteral("User street");
    struct Case {
        std::optional<QString> address, lat, lng;
        QString shownAddress, coordinates;
    };
    // An address of blanks counts as missing and gives way to the user's address. Coordinates need
    // both values: "31.9" without a longitude shows nothing.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt, "User street", ""},
        {QStringLiteral("  "), QStringLiteral("31.9"), std::nullopt, "User street", ""},
        {QStringLiteral("Own street"), QStringLiteral("31.9"), QStringLiteral("35.2"), "Own street", "31.9, 35.2"},
    };
    for (const Case &c : cases) {
        s.supplier.address = c.address;
        s.supplier.lat = c.lat;
        s.supplier.lng = c.lng;
        const QList<QVariantMap> rows = SuppliersScreen::detailRows(s);
        // The rows are read by position below, so a wrong size has to stop the test before any
        // index is used.
        ASSERT_EQ(rows.size(), 13);
        EXPECT_EQ(rows[5]["value"].toString(), c.shownAddress);
        EXPECT_EQ(rows[6]["label"].toString(), QStringLiteral("الإحداثيات"));
        EXPECT_EQ(rows[6]["value"].toString(), c.coordinates);
        // The model's numbers are left at their defaults, and a zero is shown with one decimal.
        EXPECT_EQ(rows[10]["value"].toString(), "0.0");
    }
}

TEST_F(SuppliersScreenTest, BalanceEditorSavesOnlyWhatChanged)
{
    supplier("s1", "Amal", 1500);
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    // The editor loads the opening credit asynchronously. Fields read or filled before
    // openingLoaded() could be overwritten or still be empty. Each call adds a new editor to the
    // window, which reads the stored state afresh.
    const auto open = [&] {
        auto *editor = new _SupplierBalanceEditor(first(), &controller, &window);
        EXPECT_TRUE(eventually([&] { return editor->openingLoaded(); }));
        return editor;
    };
    // Finds the single live transaction of s1; rows marked as deleted are left out.
    const auto opening = [] {
        return value("SELECT amount FROM supplier_transactions WHERE supplier_id = 's1' AND deleted_at IS NULL").toDouble();
    };

    _SupplierBalanceEditor *editor = open();
    auto *openingField = editor->findChild<QLineEdit *>("supplier_opening_field");
    auto *maxField = editor->findChild<QLineEdit *>("supplier_max_field");
    // The opening field drops the decimals of a whole number, while the balance field keeps one.
    EXPECT_EQ(openingField->text(), "1500");
    EXPECT_EQ(editor->findChild<QLineEdit *>("supplier_balance_field")->text(), "1500.0");
    EXPECT_TRUE(openingField->isReadOnly());

    // Cancel restores both fields.
    editor->setEditing(true);
    openingField->setText("20");
    maxField->setText("7");
    editor->_cancel();
    EXPECT_EQ(openingField->text(), "1500");
    EXPECT_EQ(maxField->text(), "100.0");
    EXPECT_FALSE(editor->editing());

    // Unchanged, and within the tolerance: nothing written.
    editor->setEditing(true);
    // 0.004 away from the stored 1500, which is too little to count as a change.
    openingField->setText("1500.004");
    awaitTask(editor->_save());
    EXPECT_EQ(opening(), 1500);
    // The stamp from the insert is still there, so the supplier row was not written either.
    EXPECT_EQ(value("SELECT updated_at FROM suppliers WHERE id = 's1'").toString(), kStamp);

    // A zero over the stored credit removes it; the new maximum is written.
    editor = open();
    editor->setEditing(true);
    editor->findChild<QLineEdit *>("supplier_opening_field")->setText("0");
    editor->findChild<QLineEdit *>("supplier_max_field")->setText("250");
    awaitTask(editor->_save());
    // Filtering on deleted_at accepts both ways of removal, a deleted row or one marked as
    // deleted.
    EXPECT_EQ(count("supplier_transactions", "supplier_id = 's1' AND deleted_at IS NULL"), 0);
    EXPECT_EQ(value("SELECT max_balance_limit FROM suppliers WHERE id = 's1'").toDouble(), 250);

    // An opening credit above the limit is refused before any write.
    editor = open();
    editor->setEditing(true);
    editor->findChild<QLineEdit *>("supplier_opening_field")->setText("100000000");
    // The editor itself is not shown in this test, so isVisible() would be false. isVisibleTo()
    // tells whether the label would appear along with its editor.
    EXPECT_TRUE(editor->findChild<QLabel *>("supplier_opening_error")->isVisibleTo(editor));
    awaitTask(editor->_save());
    // The count is still 0 from the removal above, so the refused amount has left no row.
    EXPECT_EQ(count("supplier_transactions", "supplier_id = 's1' AND deleted_at IS NULL"), 0);
}

} // namespace

// The supplier's balance editor follows a language switch while being edited: its captions, its button
// and the message under a refused amount read in the new language, and what was typed stays.
TEST_F(SuppliersScreenTest, TheBalanceEditorFollowsALanguageSwitchAndKeepsWhatWasTyped)
{
    LanguageSwitches switches;
    switchLanguage("ar");
    supplier("s1", "Amal", 1500);
    SuppliersController controller(repository, service);
    QWidget window;
    showPageStackWindow(window);
    auto *editor = new _SupplierBalanceEditor(first(), &controller, &window);
    ASSERT_TRUE(eventually([&] { return editor->openingLoaded(); }));
    editor->show();
    editor->setEditing(true);
    auto *openingField = editor->findChild<QLineEdit *>("supplier_opening_field");
    auto *maxField = editor->findChild<QLineEdit *>("supplier_max_field");
    auto *error = editor->findChild<QLabel *>("supplier_opening_error");
    openingField->clear();
    // Above the allowed amount, so the message under the field is on display when the language
    // changes.
    QTest::keyClicks(openingField, "100000000");
    maxField->clear();
    QTest::keyClicks(maxField, "250");
    // These two checks give the later ones their meaning: without a message and Arabic text on
    // show, finding no Arabic after the switch would prove nothing.
    ASSERT_TRUE(error->isVisibleTo(editor));
    ASSERT_FALSE(arabicTextsShown(editor).isEmpty());
    // Takes the expected message from the validator itself, in English, while the editor is still
    // in Arabic. The scope ends with the lambda, before the real switch.
    const QString englishError = [] {
        LanguageScope english(AppLanguage::English);
        return PartyAmountLimit::validate("100000000").value_or(QString());
    }();
    switchLanguage("en");
    // Lets queued events of the switch reach the widgets before their texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(arabicTextsShown(editor), QStringList());
    EXPECT_EQ(error->text(), englishError);
    EXPECT_TRUE(textsShown(editor).contains("Opening credit"));
    // English and Turkish share a script, so the search for Arabic text cannot tell them apart.
    // The new caption must appear and the English one must be gone.
    switchLanguage("tr");
    QCoreApplication::processEvents();
    EXPECT_TRUE(textsShown(editor).contains(QString::fromUtf8("Açılış kredisi")));
    EXPECT_FALSE(textsShown(editor).contains("Opening credit"));
    EXPECT_EQ(openingField->text(), "100000000");
    EXPECT_EQ(maxField->text(), "250");
    EXPECT_TRUE(editor->editing());
}
