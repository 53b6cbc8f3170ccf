/*
 * Drives the purchase workspace screen in a real active window with simulated keys, scans and
 * clicks, then checks both the widgets and the controller behind them. The fixture prepares two
 * products, a manager session and an empty draft cache, and opens the screen with product search
 * and latest expiry answered by the test. A typical test chooses a product, fills the line editor,
 * commits the line and waits for the redraw. Language, session, cache, snack bar timing and modal
 * speed are shared by the whole process, so the fixture sets them before the screen opens and
 * restores or clears several of them afterwards.
 */
#include "purchasing_fixture.h"

#include "core/cache/storage_box.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/completion.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/serial_badge.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/storages/storages_service.h"
#include "support/typed_values.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "support/language_switch.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/widgets/purchase_draft_item_card.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Switches the interface to English for the lifetime of the object. The earlier language is stored
// by the initializer, before the body changes it, and put back on destruction.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// Keys as a USB scanner sends them to the window, ended by Enter.
void sendBurst(QWindow *window, const QString &code)
{
    // The keys go to the window and not to a chosen field, so they take the route of real keyboard
    // input, whatever has the focus. toLatin1() gives 0 for a character outside Latin-1, so codes
    // must stay within that range.
    for (QChar ch : code)
        QTest::keyClick(window, ch.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
}

// Tests set the answer members first, then call openScreen(), and reach the widgets by object
// name. SetUp runs the base fixture first because the inserts need its database; TearDown runs the
// base last, after the screen is gone.
class WorkspaceScreenTest : public PurchasingDbTest {
protected:
    // As the first member it is built before the window and destroyed after it, so texts are
    // created in English.
    English english;
    QWidget window;
    CacheController cache;
    PurchasingItemsScreen *screen = nullptr;
    // The fake search gives this list for whatever text is typed, so a test decides the results
    // and not the query.
    QList<PurchaseSearchProductModel> searchAnswer;
    // The latest known expiry of each product; that of a held product is answered once the gate
    // of the moment completes.
    QHash<QString, QString> expiryAnswer;
    // Products listed here wait for a gate; for the others the answer comes at once.
    QSet<QString> heldExpiry;
    // Two gates let one test hold two requests in turn, since a completed gate holds nothing any
    // more. expiryGate points to the one that the next request will take.
    Completion gates[2];
    Completion *expiryGate = &gates[0];

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        StoragesService::invalidate(kOrg);
        // Without the slide, and with snack bar times of a few milliseconds, tests do not wait on
        // animations. A test that has to read a message sets longer times itself.
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        showPageStackWindow(window);
        window.activateWindow();
        // Focus and key delivery depend on an active window, so nothing else is worth running
        // without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        product("P1", "Panadol");
        product("P2", "Brufen");
        // The two cost prices differ, 5 and 7, so a test can tell from the cost field which
        // product filled it.
        exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price) VALUES "
             "('op-1', ?, 'P1', '5'), ('op-2', ?, 'P2', '7')",
             {kOrg, kOrg});
        SessionState s;
        s.userId = "user-1";
        s.organizationId = kOrg;
        s.roleType = "manager";
        SessionContext::publish(s);
        // Entries left under keys starting with "purchase" would bring an earlier test's drafts
        // into the new screen, so they are removed before it opens.
        StorageBox box = cache.box();
        for (const QString &k : box.keys())
            if (k.startsWith("purchase"))
                box.remove(k);
    }
    void TearDown() override
    {
        // The screen is popped and pending events are run while the session and the database still
        // exist, as closing it may still use them.
        AppNavigator::pop();
        QCoreApplication::processEvents();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        StoragesService::invalidate(kOrg);
        PurchasingDbTest::TearDown();
    }
    PurchaseWorkspaceController &c() { return screen->controller(); }
    void openScreen(bool isReturn = false)
    {
        PurchasingItemsScreen::Args args;
        args.type = isReturn ? PurchasingItemsScreenType::refund : PurchasingItemsScreenType::payment;
        args.cache = &cache;
        // Both fakes capture the fixture and read its members when called, so a test can change
        // the answers while the screen is open.
        args.searchProducts = [this](QString, QString) -> QCoro::Task<QList<PurchaseSearchProductModel>> {
            co_return searchAnswer;
        };
        args.latestKnownExpiry = [this](QString, QString productId) -> QCoro::Task<std::optional<QString>> {
            // The pointer is taken when the request starts. Moving expiryGate to the second gate
            // later does not affect a request already waiting on the first.
            Completion *gate = expiryGate;
            // A gate that has completed is not awaited, because its signal has already been sent
            // and the coroutine would wait for one that does not come.
            if (heldExpiry.contains(productId) && !gate->isDone())
                co_await qCoro(gate, &Completion::completed);
            if (!expiryAnswer.contains(productId))
                co_return std::nullopt;
            co_return expiryAnswer.value(productId);
        };
        screen = new PurchasingItemsScreen(args);
        AppNavigator::push(isReturn ? "/purchasing_items_refund" : "/purchasing_items_payment", screen);
        // Drafts load asynchronously, and typing before they are in could be overwritten by the
        // load.
        ASSERT_TRUE(eventually([&] { return c().isLoaded(); }));
        QCoreApplication::processEvents();
    }
    // Gives null for an unknown name, and the callers use the result directly, so the names must
    // match the object names set by the screen.
    QLineEdit *field(const QString &name) { return screen->findChild<QLineEdit *>(name); }
    // Chooses Panadol with one box at 5 in the editor.
    void readyLine()
    {
        // The product is read through the real service, so the editor gets the same model as in
        // use. The cost field is cleared because the choice fills it and keyClicks adds to the
        // text already there; the boxes field is expected to be blank.
        std::optional<PurchaseSearchProductModel> p = awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P1"));
        ASSERT_TRUE(p);
        awaitTask(c().selectProduct(*p));
        QCoreApplication::processEvents();
        QTest::keyClicks(field("purchase_packs"), "1");
        field("purchase_cost_price")->clear();
        QTest::keyClicks(field("purchase_cost_price"), "5");
    }
    void enterIn(const QString &name)
    {
        // Focus is settled first, then Enter is sent to the window, so that the screen's own key
        // handling takes part as well as the field.
        field(name)->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // An empty string stands for no message, so contains() on it simply fails until one appears.
    static QString snack() { return AppSnackBar::currentKey().value_or(QString()); }
};

TEST_F(WorkspaceScreenTest, EnterAddsTheLineOnlyFromTheLineEditorOnADesktopWindow)
{
    // The line is complete from the start, so an Enter that adds nothing was refused because of
    // where it was pressed and not for a missing value.
    openScreen();
    readyLine();
    enterIn("purchase_search_field");
    enterIn("purchase_invoice_number");
    EXPECT_TRUE(c().activeSlot().items.isEmpty());

    // One pixel on either side of the desktop limit: at 1199 wide Enter adds nothing, at 1200 the
    // same key in the same field does.
    window.resize(1199, 720);
    enterIn("purchase_cost_price");
    EXPECT_TRUE(c().activeSlot().items.isEmpty());

    window.resize(1200, 720);
    // At desktop width an open dialog must still block Enter, even with the focus put back into
    // the cost field beneath it.
    ConfirmDialogArgs args;
    AppConfirmDialog::show(screen, ConfirmKind::danger, "Over the workspace", args);
    QCoreApplication::processEvents();
    field("purchase_cost_price")->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
    // The dialog has to be gone before the last part, otherwise the Enter that should add the line
    // would still be blocked.
    for (ConfirmDialogBody *d : window.findChildren<ConfirmDialogBody *>())
        ModalLayer::close(d);
    ASSERT_EVENTUALLY(window.findChildren<ModalLayer *>().isEmpty());

    AppSnackBar::setTiming({5000, 1, 5100}); // long enough to be read back
    enterIn("purchase_cost_price");
    ASSERT_EQ(c().activeSlot().items.size(), 1);
    EXPECT_EQ(c().activeSlot().items.first().productId, "P1");
    ASSERT_EVENTUALLY(snack().contains("The item has been added to the invoice"));
    EXPECT_EQ(screen->findChild<QPushButton *>("purchase_add_item")->text(), "Add Item");
}

TEST_F(WorkspaceScreenTest, AScanSelectsItsProductAndItsEnterAddsNoLine)
{
    openScreen();
    readyLine();
    // Focus is put where Enter would add the ready Panadol line. If the scan were taken for
    // ordinary typing, its closing Enter would commit that line.
    field("purchase_cost_price")->setFocus();
    QCoreApplication::processEvents();
    sendBurst(window.windowHandle(), "P2-code");
    ASSERT_EVENTUALLY(c().selectedProduct && c().selectedProduct->productId == "P2");
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
    // The scan replaces the whole editor: Brufen's own cost of 7 is shown, and the single box
    // typed for Panadol is not carried over.
    EXPECT_EQ(field("purchase_search_field")->text(), "Brufen");
    EXPECT_EQ(field("purchase_cost_price")->text(), "7.00");
    EXPECT_TRUE(field("purchase_packs")->text().isEmpty());
}

TEST_F(WorkspaceScreenTest, UnmatchedScansTellWhatToDo)
{
    openScreen();
    struct Case {
        QString code;
        bool closest;
        QString message;
        QString left; // the search text afterwards
    };
    PurchaseSearchProductModel near;
    near.productId = "P1";
    near.productName = "Panadol";
    // The first and third codes differ in the last digit alone. By the EAN-13 rule the first
    // twelve digits weigh 20 + 3 × 23 = 89, so the check digit must be 1: the code ending in 2 is
    // reported as misread, the one ending in 1 as unknown. "ABC-123" is no such number and counts
    // as unknown too.
    const QList<Case> cases = {
        {"4006381333932", false, "Couldn't read the barcode, please re-scan", ""},
        {"ABC-123", false, "Barcode not found — search by name to confirm", ""},
        {"4006381333931", false, "Barcode not found — search by name to confirm", ""},
        {"PAN", true, "No exact barcode match — showing the closest items", "PAN"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code.toStdString());
        // With a close match the scanned text stays in the search field beside its results; with
        // none the field is emptied.
        searchAnswer = k.closest ? QList<PurchaseSearchProductModel>{near} : QList<PurchaseSearchProductModel>{};
        AppSnackBar::setTiming({5000, 1, 5100});
        // The handler is called directly, so the cases test the choice of message without
        // depending on the timing of a key burst.
        awaitTask(screen->_handleScannedCode(k.code));
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(snack().contains(k.message));
        EXPECT_EQ(field("purchase_search_field")->text(), k.left);
        EXPECT_FALSE(c().selectedProduct);
        // The message must disappear before the next case. The second and third cases expect the
        // same text, so one left over would pass for the new one.
        AppSnackBar::setTiming({1, 1, 2});
        ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    }
}

TEST_F(WorkspaceScreenTest, ResultsMarkLinesOfTheTabAndOnlyPurchasesOfferANewProduct)
{
    // Both kinds of screen run the same empty search. The page is popped at the end of each turn,
    // so the second screen starts on its own.
    for (const bool isReturn : {false, true}) {
        SCOPED_TRACE(isReturn ? "return" : "purchase");
        openScreen(isReturn);
        searchAnswer.clear();
        QTest::keyClicks(field("purchase_search_field"), "zzz");
        ASSERT_EVENTUALLY(!c().isSearching && screen->findChild<QLabel *>("purchase_no_results"));
        EXPECT_EQ(screen->findChild<QLabel *>("purchase_no_results")->text(), "No products found");
        // The button must exist on a purchase and be absent on a return.
        EXPECT_EQ(screen->findChild<QPushButton *>("purchase_add_new_item") != nullptr, !isReturn);
        AppNavigator::pop();
        QCoreApplication::processEvents();
    }
    openScreen();
    readyLine();
    enterIn("purchase_cost_price");
    ASSERT_EQ(c().activeSlot().items.size(), 1);
    // Panadol, which is already a line of the tab, comes first and Brufen second, so row 0 must be
    // marked and row 1 must not.
    searchAnswer = {*awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P1")),
                    *awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P2"))};
    QTest::keyClicks(field("purchase_search_field"), "a");
    // Waiting for the second row makes sure that both are drawn before either is looked at.
    ASSERT_EVENTUALLY(!c().isSearching && screen->findChild<QWidget *>("purchase_result_1"));
    QWidget *marked = screen->findChild<QWidget *>("purchase_result_0");
    EXPECT_TRUE(marked->property("existing").toBool());
    EXPECT_NE(marked->findChild<QLabel *>("purchase_result_check"), nullptr);
    EXPECT_FALSE(screen->findChild<QWidget *>("purchase_result_1")->property("existing").toBool());
    // Choosing the marked row edits its line.
    QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EVENTUALLY(c().isEditingExistingItem());
    // The single box comes from the line. A fresh choice would leave the field blank, as after a
    // scan.
    EXPECT_EQ(field("purchase_packs")->text(), "1");
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChild<QPushButton *>("purchase_add_item")->text(), "Edit Item");
}

TEST_F(WorkspaceScreenTest, CardsCountFromTheOldestAndTheTaxRowShowsItsPercent)
{
    openScreen();
    // The same product is added three times and makes three lines: choosing it through
    // selectProduct() starts a new line, while clicking its marked search result edits the
    // existing one.
    for (int i = 0; i < 3; ++i) {
        readyLine();
        ASSERT_TRUE(c().addOrUpdateCurrentItem());
    }
    QTest::keyClicks(field("purchase_tax_percent"), "7.5");
    // Re-read at each try, in the list's order from the top: a redraw may replace the cards.
    const auto numbers = [&] {
        QList<int> out;
        // The layout gives the order on screen, which findChildren() does not promise. Layout
        // items that hold no card, such as spacers, give a null cast and are skipped.
        QLayout *list = screen->findChild<QWidget *>("purchase_items_section")->layout();
        for (int i = 0; i < list->count(); ++i)
            if (auto *card = qobject_cast<PurchaseDraftItemCard *>(list->itemAt(i)->widget()))
                out << card->findChild<SerialBadge *>()->number();
        return out;
    };
    // The newest card is on top with the highest number, so the oldest line keeps number 1 however
    // many follow.
    ASSERT_EVENTUALLY(numbers() == (QList<int>{3, 2, 1}));
    const auto captions = [&] {
        QStringList out;
        for (QLabel *l : screen->findChildren<QLabel *>())
            out << l->text();
        return out;
    };
    ASSERT_EVENTUALLY(captions().contains("Tax (7.5%)"));

    // Typing in the line editor redraws the editor, not the invoice column.
    QSignalSpy spy(&c(), &PurchaseWorkspaceController::refresh);
    QTest::keyClicks(field("purchase_packs"), "4");
    QTest::keyClicks(field("purchase_cost_price"), "9");
    for (const QList<QVariant> &args : spy)
        EXPECT_EQ(args.at(0).toUInt() & (PurchaseSection::invoice | PurchaseSection::items), 0u);
    ASSERT_EVENTUALLY(screen->findChild<QLineEdit *>("purchase_total_quantity")->text() == "4");
    // 4 boxes at 9 make 36.00. The fields were blank again after the third line was added, so the
    // keys typed are the whole values.
    EXPECT_EQ(screen->findChild<QLineEdit *>("purchase_item_total")->text(), "36.00");

    // Cancel empties the tab at once.
    screen->findChild<QPushButton *>("purchase_cancel")->click();
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
}

TEST_F(WorkspaceScreenTest, ACommittedLineAddsOneCardAndTheOthersStayInPlace)
{
    openScreen();
    // Returns the card widgets themselves, from the top down, so that tests can compare identity
    // and not just content.
    const auto cards = [&] {
        QList<PurchaseDraftItemCard *> out;
        QLayout *list = screen->findChild<QWidget *>("purchase_items_section")->layout();
        for (int i = 0; i < list->count(); ++i)
            if (auto *card = qobject_cast<PurchaseDraftItemCard *>(list->itemAt(i)->widget()))
                out << card;
        return out;
    };
    for (int i = 0; i < 2; ++i) {
        readyLine();
        ASSERT_TRUE(c().addOrUpdateCurrentItem());
    }
    ASSERT_EVENTUALLY(cards().size() == 2);
    const QList<PurchaseDraftItemCard *> before = cards();
    readyLine();
    ASSERT_TRUE(c().addOrUpdateCurrentItem());
    ASSERT_EVENTUALLY(cards().size() == 3);
    // The pointers are compared: the two old cards must be the same widgets, moved down by one.
    // Cards rebuilt with equal content would fail here.
    EXPECT_EQ(cards().mid(1), before);
    // Laid out one under the other, each as tall as its texts.
    ASSERT_EVENTUALLY(cards().at(0)->height() > 40 && cards().at(0)->geometry().bottom() < cards().at(1)->y() &&
                      cards().at(1)->geometry().bottom() < cards().at(2)->y());
    // The card must be at least as tall as its product name needs, so that the name is not cut
    // off.
    EXPECT_GE(cards().at(0)->height(), cards().at(0)->findChild<QLabel *>("line_product_name")->sizeHint().height());

    // Removing the middle line renumbers the newest and keeps the oldest card.
    c().removeItem(c().activeSlot().items.at(1).localItemId);
    ASSERT_EVENTUALLY(cards().size() == 2);
    // The oldest card is still the same widget, and the newest changes its number from 3 to 2.
    EXPECT_EQ(cards().last(), before.last());
    EXPECT_EQ(cards().first()->findChild<SerialBadge *>()->number(), 2);
}

// The suggested expiry of a chosen product comes after a wait: what the user typed meanwhile stays,
// and the answer for a product no longer chosen is dropped.
TEST_F(WorkspaceScreenTest, TheLateExpiryOfAChoiceNeverOverwritesWhatWasTypedMeanwhile)
{
    openScreen();
    expiryAnswer = {{"P1", "2028-03-01"}, {"P2", "2029-04-01"}};
    // Panadol's answer waits for the gate, while Brufen's comes at once and can overtake it.
    heldExpiry = {"P1"};
    std::optional<PurchaseSearchProductModel> p1 = awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P1"));
    std::optional<PurchaseSearchProductModel> p2 = awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P2"));
    ASSERT_TRUE(p1 && p2);
    // The optional tells three states apart: still waiting, finished with true, finished with
    // false. It is shared with the callback, so it stays valid for as long as either side needs
    // it.
    auto chosen = std::make_shared<std::optional<bool>>();
    // The choice is started without waiting for its end. awaitTask would block here, as the gate
    // opens only further down.
    QCoro::connect(c().selectProduct(*p1), screen, [chosen](bool ok) { *chosen = ok; });
    // The product is set before its expiry is known, and this gap is where the user can type.
    ASSERT_EVENTUALLY(c().selectedProduct && c().selectedProduct->productId == "P1");
    QCoreApplication::processEvents();
    QTest::keyClicks(field("purchase_packs"), "3");
    QTest::keyClicks(field("purchase_expire_date"), "15062031");
    QTest::keyClicks(field("purchase_sell_price"), "12a");
    // The field may format the typed digits, so its own text is kept for the comparison and no
    // format is assumed.
    const QString typedExpiry = field("purchase_expire_date")->text();
    ASSERT_FALSE(typedExpiry.isEmpty());

    expiryGate->complete();
    // Only a finished choice has had its chance to overwrite the fields. Checked any earlier, the
    // comparisons would prove nothing.
    ASSERT_EVENTUALLY(chosen->has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(field("purchase_packs")->text(), "3");
    // Widget and controller are both checked, since a late answer could change one and leave the
    // other as typed.
    EXPECT_EQ(c().packsField.get(), "3");
    EXPECT_EQ(field("purchase_expire_date")->text(), typedExpiry);
    EXPECT_EQ(c().expireDateField.get(), typedExpiry);
    EXPECT_EQ(field("purchase_sell_price")->text(), "12a");
    // The refused text still stops the line.
    screen->findChild<QPushButton *>("purchase_add_item")->click();
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
    // Focus moves to the refused field, so the user sees which value to correct.
    EXPECT_TRUE(field("purchase_sell_price")->hasFocus());

    // A choice overtaken by another: its late answer never lands in the other's editor.
    c().clearSelectedProduct();
    // The first gate is already complete and would let the request through, so the second is set
    // before the choice starts.
    expiryGate = &gates[1];
    auto overtaken = std::make_shared<std::optional<bool>>();
    QCoro::connect(c().selectProduct(*p1), screen, [overtaken](bool ok) { *overtaken = ok; });
    ASSERT_EVENTUALLY(c().selectedProduct && c().selectedProduct->productId == "P1");
    // Panadol's choice is still waiting when Brufen is chosen and completes. Brufen's 2029-04-01
    // is shown as 01/04/2029.
    EXPECT_TRUE(awaitTask(c().selectProduct(*p2)));
    EXPECT_EQ(c().expireDateField.get(), "01/04/2029");
    QTest::keyClicks(field("purchase_packs"), "4");
    expiryGate->complete();
    ASSERT_EVENTUALLY(overtaken->has_value());
    QCoreApplication::processEvents();
    // The first star goes through the shared pointer, the second through the optional. An
    // overtaken choice ends with false and leaves Brufen's product, expiry and typed boxes alone.
    EXPECT_FALSE(**overtaken);
    EXPECT_EQ(c().selectedProduct->productId, "P2");
    EXPECT_EQ(c().expireDateField.get(), "01/04/2029");
    EXPECT_EQ(field("purchase_packs")->text(), "4");
}

} // namespace

// The table of untidy values over the purchase line's figures: each is taken exactly as typed or the
// line is refused with the field's message, no line added.
TEST_F(WorkspaceScreenTest, ThePurchaseLineTakesWhatWasTypedOrRefusesWithTheFieldsMessage)
{
    openScreen();
    // Each value on a tab of no lines, so that the line added is the only one.
    const auto openLine = [this]() -> QWidget * {
        // The slot is a copy, so clearing its items takes effect only when it is handed back to
        // the controller.
        PurchaseDraftSlot slot = c().activeSlot();
        slot.items.clear();
        c()._updateCurrentSlot(slot);
        // A value left by the row before must go first: readyLine() types "1" into the boxes field
        // without clearing it, so an old "20" would become "201".
        for (const char *name : {"purchase_packs", "purchase_cost_price", "purchase_sell_price"})
            field(QString::fromLatin1(name))->clear();
        readyLine();
        return screen;
    };
    const auto add = [this](QWidget *) { screen->findChild<QPushButton *>("purchase_add_item")->click(); };
    const auto lines = [this] { return int(c().activeSlot().items.size()); };
    // Takes a pointer to the figure's member, so one helper serves the three rows. The returned
    // lambda holds it by value because it is called after this one has returned.
    const auto last = [this](double PurchaseDraftItem::*figure) {
        return [this, figure]() -> std::optional<QString> {
            // No figure is given unless there is exactly one line, so a refused line cannot be
            // mistaken for one with the value 0.
            if (c().activeSlot().items.size() != 1)
                return std::nullopt;
            // 17 significant digits tell any two different doubles apart, so a value changed on
            // the way is seen. 0.1, for example, comes out as 0.10000000000000001.
            return QString::number(c().activeSlot().items.first().*figure, 'g', 17);
        };
    };
    const auto named = [](const char *name) {
        return [name](QWidget *s) { return s->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    };
    // Boxes and cost are checked as amounts, the sell price as money, which lets the table apply
    // different rules to them.
    runTypedValueTable({
        {"Purchase line × Number of Boxes", TypedKind::amount, openLine, named("purchase_packs"), add, lines,
         last(&PurchaseDraftItem::packsQuantity)},
        {"Purchase line × Cost Price", TypedKind::amount, openLine, named("purchase_cost_price"), add, lines,
         last(&PurchaseDraftItem::unitPrice)},
        {"Purchase line × Sell Price", TypedKind::money, openLine, named("purchase_sell_price"), add, lines,
         last(&PurchaseDraftItem::sellPrice)},
    });
}

// The usual quantity is the middle one of the product's newest purchase lines; a line ten times off it
// is added only once the user says so; declining adds nothing.
TEST_F(WorkspaceScreenTest, AQuantityTenTimesTheProductsUsualOneAsksBeforeTheLineIsAdded)
{
    // Three purchases of 4, 5 and 6 boxes have 5 in the middle. The newest request is a return of
    // 900, which must not count: with it the middle would move up from 5.
    exec("INSERT INTO order_requests (id, organization_id, type, status, created_at) VALUES "
         "('r1', ?, 'purchase', 'approved', '2026-01-01T10:00:00'), ('r2', ?, 'purchase', 'approved', '2026-02-01T10:00:00'), "
         "('r3', ?, 'purchase', 'approved', '2026-03-01T10:00:00'), ('r4', ?, 'return', 'approved', '2026-03-02T10:00:00')",
         {kOrg, kOrg, kOrg, kOrg});
    exec("INSERT INTO order_request_items (id, organization_id, order_request_id, product_id, organization_product_id, "
         "cost_price, unit_price, quantity) VALUES ('i1', ?, 'r1', 'P1', 'op-1', '5', '5', 4), "
         "('i2', ?, 'r2', 'P1', 'op-1', '5', '5', 5), ('i3', ?, 'r3', 'P1', 'op-1', '5', '5', 6), "
         "('i4', ?, 'r4', 'P1', 'op-1', '5', '5', 900)",
         {kOrg, kOrg, kOrg, kOrg});
    EXPECT_EQ(awaitTask(PurchasingItemsService().usualPurchaseQuantity(kOrg, "P1")), 5.0);
    // A product with no purchase lines has no usual quantity, which is kept apart from a usual
    // quantity of 0.
    EXPECT_EQ(awaitTask(PurchasingItemsService().usualPurchaseQuantity(kOrg, "P2")), std::nullopt);

    openScreen();
    const auto dialog = [this] { return window.findChild<ConfirmDialogBody *>(); };
    const auto lineOf = [&](const QString &boxes) {
        readyLine();
        // The usual quantity arrives after the choice. Adding before it is known would leave
        // nothing to compare with, and the question would not appear.
        ASSERT_TRUE(eventually([&] { return screen->usualQuantity() == 5.0; }));
        // Selecting the text first makes the new number replace the "1" from readyLine();
        // otherwise 50 would become 150.
        field("purchase_packs")->selectAll();
        QTest::keyClicks(field("purchase_packs"), boxes);
        screen->findChild<QPushButton *>("purchase_add_item")->click();
    };
    // 50 is exactly ten times the usual 5, so the limit itself already asks.
    lineOf("50");
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    EXPECT_TRUE(dialog()->findChild<QLabel *>() != nullptr);
    QString shown;
    for (QLabel *l : dialog()->findChildren<QLabel *>())
        shown += l->text() + "\n";
    EXPECT_TRUE(shown.contains("You entered 50, ten times or more away from the usual 5")) << shown.toStdString();
    dialog()->finish(false);
    ASSERT_TRUE(eventually([&] { return dialog() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(c().activeSlot().items.isEmpty()) << "declined: no line";
    EXPECT_EQ(field("purchase_packs")->text(), "50") << "the typed quantity stays to be corrected";

    // The same line is sent again without retyping, which works because declining left the editor
    // as it was.
    screen->findChild<QPushButton *>("purchase_add_item")->click();
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    dialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return c().activeSlot().items.size() == 1; }));
    EXPECT_DOUBLE_EQ(c().activeSlot().items.first().quantity, 50);

    // A usual quantity asks nothing, nor one far below the usual one.
    lineOf("6");
    EXPECT_EQ(c().activeSlot().items.size(), 2);
    // 0.5 is a tenth of the usual 5, as far off as 50 is in the other direction, and is still
    // added without a question.
    lineOf("0.5");
    EXPECT_EQ(c().activeSlot().items.size(), 3);
    EXPECT_EQ(dialog(), nullptr);
}

// 309.00 typed for three boxes with one box of bonus comes to 231.75 a box: the card says which cost it
// shows, in the active language.
TEST_F(WorkspaceScreenTest, TheLineCardNamesItsCostAsTheCostAfterDiscountAndBonus)
{
    openScreen();
    readyLine();
    field("purchase_packs")->selectAll();
    QTest::keyClicks(field("purchase_packs"), "3");
    field("purchase_cost_price")->selectAll();
    QTest::keyClicks(field("purchase_cost_price"), "309.00");
    // The bonus is set on the controller's field, not typed. The total of 3 × 309 = 927 is then
    // spread over 3 + 1 = 4 boxes, which gives 231.75.
    c().bonusField.set("1");
    screen->findChild<QPushButton *>("purchase_add_item")->click();
    ASSERT_TRUE(eventually([&] { return screen->findChild<PurchaseDraftItemCard *>() != nullptr; }));
    auto *card = screen->findChild<PurchaseDraftItemCard *>();
    QLabel *cost = card->findChild<QLabel *>("line_cost");
    ASSERT_NE(cost, nullptr);
    EXPECT_TRUE(cost->text().contains("231.75")) << cost->text().toStdString();
    QStringList captions;
    // The caption is looked for among the labels beside the cost, so the same words elsewhere on
    // the screen would not pass.
    for (QLabel *l : cost->parentWidget()->findChildren<QLabel *>())
        captions << l->text();
    EXPECT_TRUE(captions.contains("Cost after discount and bonus")) << captions.join(" | ").toStdString();
}

// English → Turkish → Arabic → English with the screen open: its labels read as when opened fresh
// (a Turkish text standing for two English ones turns back into the one the screen was built with).
TEST_F(WorkspaceScreenTest, AfterARoundOfLanguagesTheScreenReadsAsWhenOpenedFresh)
{
    const auto labelsOf = [](QWidget *root) {
        QStringList texts;
        // Visibility is taken relative to the root, so labels hidden within the screen are left
        // out. Sorting makes the lists easier to compare in a failure message.
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->isVisibleTo(root) && !l->text().isEmpty())
                texts << l->text();
        texts.sort();
        return texts;
    };
    openScreen();
    const QStringList fresh = labelsOf(screen);
    // These two captions must be there at the start, or the comparison after the round could pass
    // without covering them.
    ASSERT_TRUE(fresh.contains("Expiration Date")) << fresh.join(" | ").toStdString();
    ASSERT_TRUE(fresh.contains("Discount Amount")) << fresh.join(" | ").toStdString();
    {
        LanguageSwitches switches;
        // The round ends in English, the language of the first reading, so the texts can be
        // compared directly.
        for (const char *code : {"tr", "ar", "en"})
            switchLanguage(code);
        QCoreApplication::processEvents();
        const QStringList round = labelsOf(screen);
        // Each text from the start must still be present. Additional labels after the round do not
        // fail the test.
        for (const QString &text : fresh)
            EXPECT_TRUE(round.contains(text)) << text.toStdString() << " after the round; shown: " << round.join(" | ").toStdString();
    }
}

// The expiry a chosen product suggests is its latest known one, unless that day is already past: goods
// bought now do not expire before today, so nothing is suggested then.
TEST_F(WorkspaceScreenTest, AnExpiryAlreadyPastIsNotSuggestedForAProductBoughtNow)
{
    openScreen();
    // Stores the expiry, reads the product again so that its model carries the new date, and
    // chooses it. The fake for the latest expiry has no answer for this product, so the suggestion
    // comes from the product's own row.
    const auto suggestedFor = [&](const QString &expiry) {
        exec("UPDATE organization_products SET expire_date = ? WHERE id = 'op-1'", {expiry});
        std::optional<PurchaseSearchProductModel> p = awaitTask(PurchasingItemsService().getPurchaseProductById(kOrg, "P1"));
        EXPECT_TRUE(p.has_value());
        // A lambda that returns a value cannot use ASSERT, so a missing product is recorded as a
        // failure and left before it is dereferenced.
        if (!p)
            return QString();
        awaitTask(c().selectProduct(*p));
        QCoreApplication::processEvents();
        return c().expireDateField.get();
    };
    // Both dates are counted from today, so the test keeps its meaning whenever it runs. A date 17
    // days past leaves the field empty.
    EXPECT_EQ(suggestedFor(QDate::currentDate().addDays(-17).toString("yyyy-MM-dd")), "");
    const QDate later = QDate::currentDate().addYears(2);
    // A future date is suggested, stored as yyyy-MM-dd and shown as dd/MM/yyyy. It also shows that
    // the empty result before was due to the date and not to a product that never suggests one.
    EXPECT_EQ(suggestedFor(later.toString("yyyy-MM-dd")), later.toString("dd/MM/yyyy"));
}
