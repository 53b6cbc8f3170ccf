/*
 * Drives the shortages page, its add sheet and its edit dialog as a user would, in a real window
 * over a local database. Rows go in by SQL, the controller picks them up and the screen redraws,
 * so the tests poll with eventually() instead of asking for a reload. Exports, links and the jump
 * to the purchase workspace go through static platform hooks that the tests replace with recording
 * lambdas. Those hooks, the timings and the language are shared by the whole process, so the
 * fixture sets them before each test and restores them after it. Widgets are looked up by object
 * name from the window, which also covers sheets and dialogs opened over the page.
 */
#include "shortages_fixture.h"

#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/modal_layer.h"
#include "scanning/scanning_support.h"
#include "support/page_stack_window.h"
#include "support/snack_record.h"
#include "views/shortages/shortages_screen.h"
#include "views/shortages/widgets/shortage_forms.h"
#include "views/shortages/widgets/shortage_item_card.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrlQuery>

namespace {

// Uses the same "op-<id>" rule as the fixture's rows, so a model built here matches a row written
// by stocked() with that id.
PurchaseSearchProductModel searchModel(const QString &id, const QString &name)
{
    PurchaseSearchProductModel m;
    m.productId = id;
    m.productName = name;
    m.organizationProductId = "op-" + id;
    return m;
}

class ShortagesScreenTest : public ShortagesTest {
protected:
    QWidget window;
    std::unique_ptr<ShortagesController> c;
    ShortagesScreen *screen = nullptr;

    // The base goes first because it prepares the database. The animation, snack bar and debounce
    // times are cut down so that each wait is short, and English is set because the tests compare
    // visible texts.
    void SetUp() override
    {
        ShortagesTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 0, 60});
        AddShortageSheet::debounceMs() = 10;
        ShortagesScreen::resetPlatform();
        showPageStackWindow(window);
        QApplication::setActiveWindow(&window);
    }
    // The screen holds a raw pointer to the controller, so it is deleted before c is reset. The
    // window is a fixture member and is destroyed later, which is why the screen is not left to
    // its parent. The statics go back to their usual values for the tests that follow in the same
    // process.
    void TearDown() override
    {
        delete screen;
        c.reset();
        ShortagesScreen::resetPlatform();
        AddShortageSheet::debounceMs() = 300;
        AppSnackBar::setTiming({});
        activeLanguageObs().set(AppLanguage::Arabic);
        ShortagesTest::TearDown();
    }
    // Rows inserted before this call are part of the first load; rows inserted after it arrive as
    // updates. The wait ends when loading is over, so bodyKind() no longer answers "loading".
    void open()
    {
        c = controller();
        screen = new ShortagesScreen(c.get(), &window);
        window.layout()->addWidget(screen);
        ASSERT_TRUE(eventually([&] { return !c->loading; }));
    }
    template <typename T>
    T *find(const QString &name) { return window.findChild<T *>(name); }
    static std::optional<QString> snackKey() { return AppSnackBar::isShowing() ? AppSnackBar::currentKey() : std::nullopt; }
    // The bar shown, or shown and gone already (its display time is short).
    bool snackIs(AppSnackBarType type, const QString &title, const QString &message = QString())
    {
        const QString key = AppSnackBar::keyFor(type, title, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        return eventually([&] { return snacks.take(key) || snackKey() == key; }, 3000);
    }
    SnackRecord snacks;
    int cards() { return int(window.findChildren<ShortageItemCard *>().size()); }
};

} // namespace

// Walks one screen through its body kinds in turn, each step starting from the state the last one
// left.
TEST_F(ShortagesScreenTest, TheBodyGoesByLoadingErrorEmptyAndListAndTheAddControlByWidth)
{
    open();
    EXPECT_EQ(screen->bodyKind(), "empty");
    EXPECT_TRUE(find<QLabel>("shortages_empty_hint")->isVisibleTo(screen));
    EXPECT_FALSE(find<QWidget>("shortages_convert_bar")->isVisibleTo(screen));

    // Nothing is called on the screen here: the two inserts alone must turn the body from "empty"
    // to "list".
    stocked("p1", "Panadol", 1.0, 2.0, 5, "3");
    entry("s1", "p1", 2.0, QStringLiteral("urgent"));
    ASSERT_TRUE(eventually([&] { return screen->bodyKind() == "list" && cards() == 1; }));
    auto *card = window.findChild<ShortageItemCard *>();
    // Stock 3 against a reorder limit of 5 puts the badge on the card.
    EXPECT_TRUE(card->findChild<ReorderLimitBadge *>());
    EXPECT_EQ(card->findChild<QLabel *>("shortage_card_stock")->text(), "In stock: 3");
    // A whole quantity is shown without decimals: 2.0 becomes "2".
    EXPECT_EQ(card->findChild<QLabel *>("shortage_card_quantity")->text(), "2");
    EXPECT_EQ(card->findChild<QLabel *>("shortage_card_orders")->text(), "Not in any purchase order");
    EXPECT_FALSE(card->findChild<ChainStockBtn *>());

    // A search that hides every row: the title without the hint, the bar with the count 0.
    find<QLineEdit>("shortages_search")->setText("zzz");
    // Read without waiting, since the filter works on rows already loaded. The kind is "empty" for
    // a list without rows and for one whose rows are all filtered out; the hint tells the two
    // apart.
    EXPECT_EQ(screen->bodyKind(), "empty");
    EXPECT_FALSE(find<QLabel>("shortages_empty_hint")->isVisibleTo(screen));
    EXPECT_TRUE(find<QWidget>("shortages_convert_bar")->isVisibleTo(screen));
    EXPECT_TRUE(find<QPushButton>("shortages_convert")->text().endsWith("Convert the whole list (0)"));
    find<QPushButton>("shortages_convert")->click();
    EXPECT_TRUE(snackIs(AppSnackBarType::info, "alert", "Nothing to convert"));

    // The fields are set by hand and changed() is emitted, so the screen redraws from them with no
    // failing database needed.
    c->error = QStringLiteral("disk I/O error");
    emit c->changed();
    EXPECT_EQ(screen->bodyKind(), "error");
    EXPECT_EQ(find<QLabel>("shortages_error_text")->text(), "disk I/O error");
    // The error is still set at this point, so this also fixes the order: loading wins over error.
    c->loading = true;
    emit c->changed();
    EXPECT_EQ(screen->bodyKind(), "loading");
    find<QPushButton>("shortages_refresh")->click(); // listen again
    // The search still holds "zzz" and would keep the row hidden, so it is cleared before the list
    // can come back.
    find<QLineEdit>("shortages_search")->clear();
    ASSERT_TRUE(eventually([&] { return screen->bodyKind() == "list"; }));

    EXPECT_TRUE(find<QPushButton>("shortages_add")->isVisibleTo(screen));
    // At 419 pixels the page is narrow enough to swap the labelled button for the icon, whose text
    // moves to the tooltip.
    window.resize(419, 600);
    // Lets the events posted by the resize run before visibility is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(find<QPushButton>("shortages_add")->isVisibleTo(screen));
    EXPECT_TRUE(find<QToolButton>("shortages_add_icon")->isVisibleTo(screen));
    EXPECT_EQ(find<QToolButton>("shortages_add_icon")->toolTip(), "Add item");
}

// Follows one sheet from typing to saving with a fake search and a fake scanner lookup. The
// lambdas capture locals by reference, so those locals have to live as long as the sheet is open.
TEST_F(ShortagesScreenTest, TheSheetSearchesFromTwoCharactersAndReadsItsFields)
{
    QStringList queries;
    // Records each query, so the test can tell a search that was never sent from one that found
    // nothing.
    const ProductSearch search = [&](QString q) -> QCoro::Task<QList<PurchaseSearchProductModel>> {
        queries << q;
        if (q == "pa")
            co_return QList<PurchaseSearchProductModel>{searchModel("p1", "Panadol"), searchModel("p2", "Pantoprazole")};
        co_return QList<PurchaseSearchProductModel>{};
    };
    std::optional<PurchaseSearchProductModel> scanned = searchModel("p9", "Scanned");
    const CodeResolver resolver = [&](QString) -> QCoro::Task<std::optional<PurchaseSearchProductModel>> { co_return scanned; };
    std::optional<ShortageDraftInput> result;
    bool closed = false;
    // No product is chosen at the start, and "p2" is passed as already listed. The callback sets
    // closed as well as result, because a sheet closed without saving also hands back an optional,
    // an empty one.
    QCoro::connect(AddShortageSheet::show(&window, std::nullopt, resolver, {}, search, {"p2"}), &window,
                   [&](std::optional<ShortageDraftInput> r) { result = r; closed = true; });
    ASSERT_TRUE(eventually([&] { return find<AddShortageSheet>("add_shortage_sheet") != nullptr; }));
    auto *field = find<QLineEdit>("add_shortage_search");
    QTest::keyClicks(field, "p");
    // Four times the 10 ms debounce, so a query for the single letter would have been sent by now.
    QTest::qWait(40);
    EXPECT_TRUE(queries.isEmpty());
    EXPECT_FALSE(find<QLabel>("add_shortage_no_results")->isVisible());
    QTest::keyClicks(field, "x");
    // The whole list is compared: "px" must be the only query, with none for "p" before it.
    ASSERT_TRUE(eventually([&] { return queries == QStringList{"px"}; }));
    ASSERT_TRUE(eventually([&] { return find<QLabel>("add_shortage_no_results")->isVisible(); }));
    EXPECT_EQ(find<QLabel>("add_shortage_no_results")->text(), "No products found");
    field->setText("pa");
    auto *results = find<QListWidget>("add_shortage_results");
    ASSERT_TRUE(eventually([&] { return results->count() == 2; }));
    // Only p2 was passed as listed, so the second row carries the mark and the first does not.
    EXPECT_TRUE(results->item(1)->text().contains("Already on the shortages list"));
    EXPECT_FALSE(results->item(0)->text().contains("Already on the shortages list"));

    // A listed product can be chosen; dropping it clears quantity and note but keeps the search.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(1)).center());
    auto *sheet = find<AddShortageSheet>("add_shortage_sheet");
    ASSERT_TRUE(sheet->chosen());
    EXPECT_EQ(find<QLabel>("add_shortage_chosen_name")->text(), "Pantoprazole");
    find<QLineEdit>("add_shortage_quantity")->setText("3");
    find<QLineEdit>("add_shortage_note")->setText("n");
    // Dropping returns to the search with its text and both results in place, so another product
    // can be picked without a new query.
    find<QToolButton>("add_shortage_drop")->click();
    EXPECT_FALSE(sheet->chosen());
    EXPECT_EQ(field->text(), "pa");
    EXPECT_EQ(results->count(), 2);
    EXPECT_TRUE(find<QLineEdit>("add_shortage_quantity")->text().isEmpty());

    // A wedge scan inside the sheet chooses (and later replaces) the product, keeping the fields.
    sheet->choose(searchModel("p1", "Panadol"));
    // Both values are unusable on purpose: they must survive the scan as typed and turn into
    // nothing on save.
    find<QLineEdit>("add_shortage_quantity")->setText("abc");
    find<QLineEdit>("add_shortage_note")->setText("   ");
    find<QLineEdit>("add_shortage_quantity")->setFocus();
    // The quantity field has the focus, so the burst of digits would end up in it if the sheet did
    // not take it as a scan. The check for "abc" below shows that no digit got through.
    sendBurst(window.windowHandle(), "6291041500213");
    ASSERT_TRUE(eventually([&] { return sheet->chosen() && sheet->chosen()->productId == "p9"; }));
    EXPECT_EQ(find<QLineEdit>("add_shortage_quantity")->text(), "abc");
    find<QPushButton>("add_shortage_save")->click();
    ASSERT_TRUE(eventually([&] { return closed; }));
    ASSERT_TRUE(result);
    // The saved product is the scanned p9, not p1, which was chosen before the scan.
    EXPECT_EQ(result->productId, "p9");
    EXPECT_EQ(result->organizationProductId, QStringLiteral("op-p9"));
    EXPECT_FALSE(result->quantity); // letters
    EXPECT_FALSE(result->note);     // spaces
}

// Checks how the add sheet reads its fields: "0" and "-2" give no quantity, " 2.5 " is trimmed to
// 2.5, and the note " call " becomes "call". A quantity that cannot be used does not block saving.
TEST_F(ShortagesScreenTest, QuantitiesThatAreNotPositiveAreNotSent)
{
    for (const QString &typed : {QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral(" 2.5 ")}) {
        std::optional<ShortageDraftInput> result;
        // Here the product is passed in, so the sheet opens with it chosen and save works without
        // a search.
        QCoro::connect(AddShortageSheet::show(&window, searchModel("p1", "Panadol"), {}, {}, {}, {}), &window,
                       [&](std::optional<ShortageDraftInput> r) { result = r; });
        ASSERT_TRUE(eventually([&] { return find<QLineEdit>("add_shortage_quantity") != nullptr; }));
        find<QLineEdit>("add_shortage_quantity")->setText(typed);
        find<QLineEdit>("add_shortage_note")->setText(" call ");
        find<QPushButton>("add_shortage_save")->click();
        ASSERT_TRUE(eventually([&] { return result.has_value(); }));
        EXPECT_EQ(result->quantity, typed == " 2.5 " ? std::optional<double>(2.5) : std::nullopt) << typed.toStdString();
        EXPECT_EQ(result->note, QStringLiteral("call"));
        // The old sheet must be gone before the next round, or find() could return its fields
        // instead of the new ones.
        ASSERT_TRUE(eventually([&] { return find<AddShortageSheet>("add_shortage_sheet") == nullptr; }));
    }
}

// Whole quantities are prefilled without decimals, others with two, and a missing one as an empty
// field: 2.0 gives "2" and 2.5 gives "2.50".
TEST_F(ShortagesScreenTest, TheEditDialogIsPrefilledAndReadsBackItsFields)
{
    struct Case {
        std::optional<double> quantity;
        QString shown;
    };
    for (const Case &k : QList<Case>{{2.0, "2"}, {2.5, "2.50"}, {std::nullopt, ""}}) {
        ShortageItemModel row = model("s1", "p1", k.quantity, "Panadol");
        row.note = QStringLiteral("old");
        std::optional<ShortageEditResult> result;
        bool closed = false;
        QCoro::connect(EditShortageDialog::show(&window, row), &window, [&](std::optional<ShortageEditResult> r) {
            result = r;
            closed = true;
        });
        ASSERT_TRUE(eventually([&] { return find<QLineEdit>("edit_shortage_quantity") != nullptr; }));
        EXPECT_EQ(find<QLineEdit>("edit_shortage_quantity")->text(), k.shown);
        EXPECT_EQ(find<QLineEdit>("edit_shortage_note")->text(), "old");
        // Unlike the add sheet, the dialog hands back a negative number as typed: " -1 " comes out
        // as -1. Letters still give no quantity.
        find<QLineEdit>("edit_shortage_quantity")->setText(k.quantity ? " -1 " : "x");
        find<QLineEdit>("edit_shortage_note")->setText("  ");
        find<QPushButton>("edit_shortage_save")->click();
        ASSERT_TRUE(eventually([&] { return closed; }));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->quantity, k.quantity ? std::optional<double>(-1) : std::nullopt);
        // A note of spaces comes back as an empty string, where the add sheet gives no note at
        // all.
        EXPECT_EQ(result->note, "");
        ASSERT_TRUE(eventually([&] { return find<QWidget>("edit_shortage_dialog") == nullptr; }));
    }
}

TEST_F(ShortagesScreenTest, AScanWithNoMatchWarnsWithTheCodeAndOpensNoSheet)
{
    open();
    // Replaces the lookup by code with one that finds nothing, so the outcome does not depend on
    // the catalogue.
    c->productIdsForCode = [](QString) -> QCoro::Task<QStringList> { co_return QStringList{}; };
    screen->_onGunCode("999000");
    EXPECT_TRUE(snackIs(AppSnackBarType::warning, "No item matches this barcode", "999000"));
    // The scan must be over once the warning is out, or the next code in this test would not be
    // taken.
    EXPECT_FALSE(screen->scanning());
    EXPECT_FALSE(find<AddShortageSheet>("add_shortage_sheet"));

    // A found product opens the sheet with it chosen; while it is open the page takes no scans.
    product("p1", "Panadol");
    // The lookup returns only an id; the name and the rest come from the product row just written.
    // That product has no pharmacy row here, and the sheet opens all the same.
    c->productIdsForCode = [](QString) -> QCoro::Task<QStringList> { co_return QStringList{"p1"}; };
    screen->_onGunCode("628");
    ASSERT_TRUE(eventually([&] { return find<AddShortageSheet>("add_shortage_sheet") != nullptr; }));
    auto *sheet = find<AddShortageSheet>("add_shortage_sheet");
    EXPECT_EQ(sheet->chosen()->productId, "p1");
    EXPECT_TRUE(screen->addSheetOpen());
    EXPECT_FALSE(screen->wedgeScope()->scanEnabled());
    // A second code while the sheet is open must not stack another sheet. Events are processed
    // first, so one opened late would be counted.
    screen->_onGunCode("628");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChildren<AddShortageSheet *>().size(), 1);
    find<QLineEdit>("add_shortage_quantity")->setText("4");
    find<QPushButton>("add_shortage_save")->click();
    EXPECT_TRUE(snackIs(AppSnackBarType::success, "Done", "Added to the shortages list"));
    EXPECT_FALSE(screen->addSheetOpen());
    // The saved row comes back through the database into the controller's list, so this checks the
    // whole round and not just the message.
    ASSERT_TRUE(eventually([&] { return c->items.size() == 1; }));
    EXPECT_EQ(c->items.first().quantity, 4.0);
}

// Runs each share action twice over, in effect: first with nothing to share, then with hooks that
// fail or record. The hooks are static and refer to this test's locals, so TearDown() has to reset
// them.
TEST_F(ShortagesScreenTest, EachShareActionReportsItsOutcome)
{
    open();
    // Nothing to export.
    startDetached(screen->_runExport(_ShortagesShareAction::pdf), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::info, "alert", "No items to export"));
    // The list is empty in both cases, but in selection mode the missing ticks are what the user
    // is told about.
    c->startSelection();
    startDetached(screen->_runExport(_ShortagesShareAction::copy), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::info, "alert", "Tick the items you want first"));
    c->exitSelection();

    product("p1", "Panadol");
    entry("s1", "p1", 2.0);
    ASSERT_TRUE(eventually([&] { return c->items.size() == 1; }));
    QStringList calls;
    ShortagesScreen::Platform &p = ShortagesScreen::platform();
    p.exportPdf = [&](QString base, QStringList headers, QList<QStringList> rows, QString title) -> QCoro::Task<ExportResult> {
        // Joins base name, title, header count and first row into one string, so a single
        // comparison checks them together.
        calls << base + "|" + title + "|" + QString::number(headers.size()) + "|" + rows.first().join(",");
        co_return ExportResult::failed(QStringLiteral("disk full"));
    };
    p.exportExcel = [&](QString base, QStringList, QList<QStringList>) -> QCoro::Task<ExportResult> {
        calls << base;
        // A failure without a reason; the screen has to supply the text "no viewer available"
        // itself.
        co_return ExportResult::failed(std::nullopt);
    };
    p.printTable = [&](QStringList, QList<QStringList>, QString title) -> QCoro::Task<ExportResult> {
        calls << title;
        co_return ExportResult{true, false, std::nullopt};
    };
    QList<QUrl> links;
    QStringList shared;
    // Both ways out report false. The screen tries the link first, then plain sharing, and shows
    // the error only after the second has failed too.
    p.openLink = [&](QUrl url) -> QCoro::Task<bool> {
        links << url;
        co_return false;
    };
    p.shareText = [&](QString text) -> QCoro::Task<bool> {
        shared << text;
        co_return false;
    };

    startDetached(screen->_runExport(_ShortagesShareAction::pdf), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::danger, "Export failed: disk full"));
    // Nine headers and nine values: number, name, quantity, code and so on, with "-" where there
    // is no value. The date comes from the entry's default creation time, 2026-03-01.
    EXPECT_EQ(calls.last(), "shortages_list|Shortages list|9|1,Panadol,2,p1-code,-,-,01/03/2026,-,0");
    startDetached(screen->_runExport(_ShortagesShareAction::excel), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::danger, "Export failed: no viewer available"));
    EXPECT_EQ(calls.last(), "shortages_list");
    startDetached(screen->_runExport(_ShortagesShareAction::print), screen);
    ASSERT_TRUE(eventually([&] { return calls.last() == "Shortages list"; }));

    startDetached(screen->_runExport(_ShortagesShareAction::whatsapp), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::danger, "Couldn't open WhatsApp"));
    ASSERT_EQ(links.size(), 1);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(links.first().scheme(), "https");
    // The link and the shared text must be the same message, so the link is decoded before the two
    // are compared.
    EXPECT_EQ(QUrlQuery(links.first()).queryItemValue("text", QUrl::FullyDecoded), shared.first());
    EXPECT_TRUE(shared.first().startsWith("*Shortages list*\n"));
    EXPECT_TRUE(shared.first().contains("1. Panadol × 2\n"));
    EXPECT_TRUE(shared.first().endsWith("Items: 1"));
    // The encoded link keeps & and # inside the text.
    const std::optional<QUrl> odd = ShortagesScreen::whatsAppLink("a&b#c");
    ASSERT_TRUE(odd);
    EXPECT_EQ(QUrlQuery(*odd).queryItemValue("text", QUrl::FullyDecoded), "a&b#c");

    startDetached(screen->_runExport(_ShortagesShareAction::copy), screen);
    EXPECT_TRUE(snackIs(AppSnackBarType::success, "Copied", "copied to clipboard"));
    // Copying uses the same text as sharing.
    EXPECT_EQ(QApplication::clipboard()->text(), shared.first());
}

// Three entries cover the three outcomes of a conversion into tab 2: p1 is moved, p2 is already
// there and p3 is deleted from the catalogue. The second half converts what is left and then
// undoes the first conversion.
TEST_F(ShortagesScreenTest, ConvertingPlacesTheLinesInTheChosenTabAndUndoBringsTheRowsBack)
{
    stocked("p1", "Panadol", 4.0, 6.0, 3);
    stocked("p2", "Brufen", 2.0, 3.0, QVariant());
    product("p3", "Gone");
    entry("s1", "p1", QVariant(), QVariant(), "2026-03-01T09:00:00.000");
    entry("s2", "p2", 3.0, QVariant(), "2026-03-01T10:00:00.000");
    entry("s3", "p3", QVariant(), QVariant(), "2026-03-01T11:00:00.000");
    exec("UPDATE products SET deleted_at = '2026-03-02T00:00:00.000' WHERE id = 'p3'");
    // Tab 2 already holds p2 and a header.
    PurchaseDraftState state;
    state.activeSlot = 1;
    state.draftSlots[2].header.invoiceNumber = QStringLiteral("INV-7");
    PurchaseDraftItem existing;
    existing.localItemId = QStringLiteral("l-1");
    existing.productId = QStringLiteral("p2");
    existing.productName = QStringLiteral("Brufen");
    state.draftSlots[2].items << existing;
    // The tabs are written to the cache under the workspace's own key before the conversion, which
    // has to read them, add to them and write them back.
    awaitTask(CacheController().setterRaw(PurchaseWorkspaceController::draftsCacheKeyFor(false, kOrg), state.toMap(), true));
    std::optional<int> opened;
    ShortagesScreen::platform().openPurchaseWorkspace = [&](int index) -> QCoro::Task<bool> {
        opened = index;
        co_return true;
    };
    open();
    ASSERT_TRUE(eventually([&] { return c->items.size() == 3; }));

    // Selection mode with nothing ticked.
    c->startSelection();
    find<QPushButton>("shortages_convert")->click();
    EXPECT_TRUE(snackIs(AppSnackBarType::info, "alert", "Tick the items you want first"));
    c->exitSelection();

    find<QPushButton>("shortages_convert")->click();
    ASSERT_TRUE(eventually([&] { return find<QPushButton>("purchase_tab_chip_2") != nullptr; }));
    // Only lines are counted: tab 2 has one line and an invoice number and says "1 items".
    EXPECT_EQ(find<QPushButton>("purchase_tab_chip_2")->property("lineCount").toString(), "1 items");
    EXPECT_EQ(find<QPushButton>("purchase_tab_chip_0")->property("lineCount").toString(), "Empty");
    EXPECT_TRUE(find<QPushButton>("purchase_tab_chip_1")->property("active").toBool());
    find<QPushButton>("purchase_tab_chip_2")->click();
    EXPECT_TRUE(snackIs(AppSnackBarType::success, "Done",
                        "1 items moved into the invoice · 1 items are already in that tab · 1 items were skipped — no "
                        "longer in the catalog"));
    ASSERT_TRUE(eventually([&] { return opened.has_value(); }));
    // The workspace is opened on the tab that was chosen, not on tab 1, which was active before.
    EXPECT_EQ(*opened, 2);
    // Only the moved entry leaves the list; s2 and s3 stay.
    ASSERT_TRUE(eventually([&] { return c->items.size() == 2; }));
    EXPECT_EQ(c->lastConvertedIds, QStringList{"s1"});
    EXPECT_TRUE(find<QWidget>("shortages_undo_bar")->isVisibleTo(screen));
    EXPECT_EQ(find<QLabel>("shortages_undo_text")->text(), "1 items moved into the invoice");

    // Read back through a new CacheController, so the lines are checked as stored.
    const PurchaseDraftState after = PurchaseWorkspaceController::peekDraftState(CacheController(), kOrg);
    EXPECT_EQ(after.activeSlot, 2);
    ASSERT_EQ(after.draftSlots[2].items.size(), 2);
    EXPECT_EQ(after.draftSlots[2].items[0].productId, "p1"); // ahead of the tab's own line
    EXPECT_EQ(after.draftSlots[2].items[1].localItemId, "l-1");
    EXPECT_EQ(after.draftSlots[2].header.invoiceNumber, "INV-7");

    // Everything left is already in the tab or gone: nothing is removed, nothing opens.
    opened.reset();
    // Now p1's line is in the tab too, but its entry is gone, so only s2 and s3 take part.
    find<QPushButton>("shortages_convert")->click();
    ASSERT_TRUE(eventually([&] { return find<QPushButton>("purchase_tab_chip_2") != nullptr; }));
    find<QPushButton>("purchase_tab_chip_2")->click();
    // The chooser has to be gone before the result is read, as the same chip name was on screen in
    // the first round.
    ASSERT_TRUE(eventually([&] { return find<QPushButton>("purchase_tab_chip_2") == nullptr; }));
    // s2 is in the tab and s3 is missing: the count of the former is shown.
    EXPECT_TRUE(snackIs(AppSnackBarType::info, "alert", "1 items are already in that tab"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(c->items.size(), 2);

    // A conversion that moved nothing leaves the earlier undo in place, so this still brings back
    // s1.
    find<QPushButton>("shortages_undo")->click();
    ASSERT_TRUE(eventually([&] { return c->items.size() == 3; }));
    EXPECT_TRUE(c->lastConvertedIds.isEmpty());
    EXPECT_FALSE(find<QWidget>("shortages_undo_bar")->isVisibleTo(screen));
    // Undo restores the list entry only; the line stays in the tab, which still holds p1 and p2.
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(CacheController(), kOrg).draftSlots[2].items.size(), 2);
}

// Needs no database or window: it registers the routes and asks whether the path is known.
TEST(ShortagesRouteTest, TheDrawersRouteOpensTheShortagesScreen)
{
    registerShortagesRoutes();
    EXPECT_TRUE(RouteTable::hasScreen(QStringLiteral("/shortages_screen")));
}
