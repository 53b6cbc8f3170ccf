/*
 * Drives the storage screens as a user would, clicking and typing in real widgets inside one
 * window while the service and controller work on the local database. SetUp installs a registry
 * that hands the fixture's own objects to the screens, and open() puts a screen on the navigator's
 * stack. Much of the work finishes later, so tests poll with ASSERT_EVENTUALLY until a tile,
 * dialog or message appears and then read the widgets or the tables. TearDown has to remove
 * dialogs and pages before the registry and the services go.
 */
#include "bindings/registry.h"
#include "chain_transfer_fixture.h"
#include "controllers/storages/storages_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/modal_layer.h"
#include "services/organization_products/organization_products_service.h"
#include "support/eventually.h"
#include "support/language_switch.h"
#include "support/page_stack_window.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/stock_transfer_screen.h"
#include "views/storages/storage_type_labels.h"
#include "views/storages/storages_screen.h"
#include "views/storages/transfer_history_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace storages_test;

namespace {

class StoragesScreensTest : public ChainTransferTest {
protected:
    void SetUp() override
    {
        ChainTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        storage("st-wh", "org-1", "Warehouse");
        activeLanguageObs().set(AppLanguage::English);
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // The factories return references to members of this fixture, so the registry owns none of
        // them and must be gone before they are.
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        registry->lazyRef<StoragesService>([this](Registry &) -> StoragesService & { return service; });
        registry->lazyRef<StoragesController>([this](Registry &) -> StoragesController & { return controller; });
        registry->lazyRef<OrganizationProductsService>(
            [this](Registry &) -> OrganizationProductsService & { return catalogue; });
        AppSnackBar::setTiming({2000, 0, 2100});
        ModalLayer::slideDurationMs() = 0;
        DesktopPageScaffold::desktopForTests() = false;
        StockTransferScreen::storageWaitMs() = 2000;
        stack = showPageStackWindow(window);
    }
    void TearDown() override
    {
        // Ends open dialogs from the top down. The limit of five keeps a dialog that will not
        // close, or that opens another, from hanging the run.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
        }
        while (AppNavigator::pop()) {
        }
        QCoreApplication::processEvents();
        // processEvents does not by itself deliver deferred deletions, so they are sent here.
        // Popped pages waiting for deletion are then destroyed while the controller and services
        // they use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.onClose();
        registry.reset();
        Registry::install(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
        DesktopPageScaffold::desktopForTests().reset();
        ChainTransferTest::TearDown();
    }
    // The first call puts an empty page underneath, so that leaving the screen has somewhere to
    // go. A second call in one test stacks its screen on the first.
    template <typename Screen>
    Screen *open(Screen *screen)
    {
        if (stack->count() == 0)
            AppNavigator::push("base", new QWidget);
        AppNavigator::push(screen->objectName(), screen);
        return screen;
    }
    // Compares the key built from both type and text, so the right words in the wrong kind of
    // message do not pass.
    static bool snack(AppSnackBarType type, const QString &text)
    {
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, text, std::nullopt);
    }
    ConfirmDialogBody *dialog() { return window.findChild<ConfirmDialogBody *>(); }
    // Searches all descendants and gives null when nothing has that name. Calls that use the
    // result at once rely on the widget being there; those that compare with nullptr test whether
    // it was created.
    template <typename T = QWidget>
    T *find(QWidget *in, const char *name)
    {
        return in->findChild<T *>(QString::fromLatin1(name));
    }

    StoragesService service;
    // Constructed from service, which therefore has to be declared first.
    StoragesController controller{service};
    OrganizationProductsService catalogue;
    QWidget window;
    QStackedWidget *stack = nullptr;
    std::unique_ptr<Registry> registry;
};

} // namespace

// Label and icon read the type differently. " Fridge " gets the label Fridge, since spaces and
// case are ignored, but the plain box icon, since the icon lookup ignores case alone: WAREHOUSE
// still finds its icon. An unknown type such as Cold room is shown as typed in the three
// languages, and Turkish uses the English labels.
TEST_F(StoragesScreensTest, TypeLabelsIconsAndSubtitles)
{
    struct Case {
        QString type;
        QString label, arabic, icon;
    } cases[] = {
        {"main", "Main", "رئيسي", "box"},          {" Fridge ", "Fridge", "ثلاجة", "box"},
        {"fridge", "Fridge", "ثلاجة", "fridge"},   {"WAREHOUSE", "Warehouse", "مستودع", "warehouse"},
        {"shelf", "Shelf", "رف", "modules"},       {"branch", "Branch", "فرع", "shop"},
        {"other", "Other", "أخرى", "box"},         {"Cold room", "Cold room", "Cold room", "box"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(storageTypeLabel(c.type, AppLanguage::English), c.label) << c.type.toStdString();
        EXPECT_EQ(storageTypeLabel(c.type, AppLanguage::Turkish), c.label);
        EXPECT_EQ(storageTypeLabel(c.type, AppLanguage::Arabic), c.arabic);
        OrganizationStorageModel s;
        s.type = c.type;
        EXPECT_EQ(_StorageTile::_iconFor(s), c.icon) << c.type.toStdString();
    }
    OrganizationStorageModel main;
    main.isMain = true;
    main.type = "fridge";
    EXPECT_EQ(_StorageTile::_iconFor(main), "star");
    OrganizationStorageModel coded;
    coded.type = " fridge";
    coded.code = "C1";
    // The subtitle joins the trimmed type's label and the code; with neither it is empty, with no
    // lone bullet.
    EXPECT_EQ(_StorageTile::_subtitleFor(coded), "Fridge • C1");
    EXPECT_EQ(_StorageTile::_subtitleFor(OrganizationStorageModel{}), "");
}

TEST_F(StoragesScreensTest, ListShowsTilesAndOffersTransfersWithTwoActiveStorages)
{
    // With st-wh deleted and st-old inactive, st-1 is the one active storage left, too few for a
    // transfer, so that action is hidden while the history stays.
    sql("UPDATE organization_storages SET deleted_at = '2026-01-01' WHERE id = 'st-wh'");
    storage("st-old", "org-1", "Old shelf", 0, 0);
    auto *screen = open(new StoragesScreen);
    ASSERT_EVENTUALLY(screen->findChild<_StorageTile *>("storage-tile-st-old") != nullptr);
    auto *transfer = find<QToolButton>(screen, "storages-stock-transfer");
    EXPECT_TRUE(transfer->isHidden());
    EXPECT_FALSE(find<QToolButton>(screen, "storages-transfer-history")->isHidden());
    auto *mainTile = screen->findChild<_StorageTile *>("storage-tile-st-1");
    ASSERT_NE(mainTile, nullptr);
    EXPECT_NE(find(mainTile, "storage-badge-main"), nullptr);
    auto *oldTile = screen->findChild<_StorageTile *>("storage-tile-st-old");
    EXPECT_NE(find(oldTile, "storage-badge-inactive"), nullptr);
    EXPECT_EQ(find(oldTile, "storage-badge-main"), nullptr);

    // Reactivated elsewhere: the live list brings the action.
    sql("UPDATE organization_storages SET is_active = 1 WHERE id = 'st-old'");
    ASSERT_EVENTUALLY(!find<QToolButton>(screen, "storages-stock-transfer")->isHidden());
}

TEST_F(StoragesScreensTest, TheListFollowsALanguageSwitch)
{
    auto *screen = open(new StoragesScreen);
    ASSERT_EVENTUALLY(screen->findChild<_StorageTile *>("storage-tile-st-1") != nullptr);
    // The title and tile are looked up again in each pass because a switch may rebuild the screen
    // and leave earlier pointers dangling. English comes last, which ends on the language SetUp
    // chose.
    const QList<std::pair<const char *, QString>> languages{
        {"ar", QString::fromUtf8("المخازن")}, {"tr", "Depolar"}, {"en", "Storages"}};
    for (const auto &[code, title] : languages) {
        SCOPED_TRACE(code);
        switchLanguage(code);
        QCoreApplication::processEvents();
        auto *label = screen->findChild<QLabel *>("scaffold_title");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), title);
        EXPECT_NE(screen->findChild<_StorageTile *>("storage-tile-st-1"), nullptr);
    }
}

TEST_F(StoragesScreensTest, NoPharmacyShowsTheNoticeWithoutActions)
{
    awaitTask(cache->setter(CacheKeys::selectedRole, Json(), true));
    auto *screen = open(new StoragesScreen);
    EXPECT_FALSE(screen->organizationId().has_value());
    // The actions are not created at all here, unlike the list with one active storage, where the
    // transfer button exists but is hidden.
    EXPECT_EQ(find(screen, "storages-fab"), nullptr);
    EXPECT_EQ(find(screen, "storages-stock-transfer"), nullptr);
    EXPECT_TRUE(find(screen, "storages-no-pharmacy")->isVisible());
}

TEST_F(StoragesScreensTest, EditorMainStorageIsLockedAndSavesActive)
{
    sql("UPDATE organization_storages SET is_active = 1 WHERE id = 'st-1'");
    OrganizationStorageModel main = *awaitTask(service.getById("st-1", "org-1"));
    auto *editor = open(new StorageEditScreen("org-1", main));
    EXPECT_TRUE(find(editor, "storage-main-notice")->isVisible());
    EXPECT_FALSE(find(editor, "storage-deactivate")->isVisible());
    auto *active = find<QCheckBox>(editor, "storage-active");
    EXPECT_TRUE(active->isChecked());
    // The main storage's active box is ticked and disabled, so saving a new name cannot switch it
    // off; the row read below confirms that is_active is still 1.
    EXPECT_FALSE(active->isEnabled());
    find<QLineEdit>(editor, "storage-name")->setText("Main hall");
    find<QPushButton>(editor, "storage-save")->click();
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Storage saved."));
    const syncdb::Row row = query("SELECT name, is_active FROM organization_storages WHERE id = 'st-1'").value(0);
    EXPECT_EQ(row.value("name").toString(), "Main hall");
    EXPECT_EQ(row.value("is_active").toInt(), 1);
}

TEST_F(StoragesScreensTest, EditorDirtyCheckHoldsBackAndEscapeBehindTheDiscardDialog)
{
    OrganizationStorageModel wh = *awaitTask(service.getById("st-wh", "org-1"));
    auto *editor = open(new StorageEditScreen("org-1", wh));
    auto *name = find<QLineEdit>(editor, "storage-name");
    EXPECT_FALSE(editor->_isDirty());
    // Dirty means different from the loaded values, not touched: adding an x and taking it away
    // again counts as no change.
    name->setText(name->text() + "x");
    EXPECT_TRUE(editor->_isDirty());
    name->setText(name->text().chopped(1));
    EXPECT_FALSE(editor->_isDirty());

    // A chip writes its word; the type field's own text decides the selected chip.
    find<QPushButton>(editor, "storage-type-chip-fridge")->click();
    EXPECT_EQ(find<QLineEdit>(editor, "storage-type")->text(), "fridge");
    EXPECT_TRUE(find<QPushButton>(editor, "storage-type-chip-fridge")->isChecked());
    EXPECT_TRUE(editor->_isDirty());

    // Escape asks; Cancel keeps the editor.
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    EXPECT_EQ(AppNavigator::top(), editor);
    // The back control asks too; Discard closes.
    QPointer<StorageEditScreen> guard(editor);
    find<QToolButton>(editor, "scaffold_app_bar_back")->click();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    // Closing may delete the editor at once or just take it off the stack. The QPointer turns null
    // on deletion, so either outcome can be checked without touching a freed object.
    ASSERT_EVENTUALLY(guard.isNull() || AppNavigator::top() != guard.data());
    // The storage was inserted without a type, and the discarded chip must leave it so.
    EXPECT_EQ(query("SELECT type FROM organization_storages WHERE id = 'st-wh'").value(0).value("type").toString(), "");
}

TEST_F(StoragesScreensTest, EditorAddsWithRequiredNameAndSwitchesActiveOff)
{
    auto *editor = open(new StorageEditScreen("org-1"));
    EXPECT_FALSE(find(editor, "storage-deactivate")->isVisible());
    find<QPushButton>(editor, "storage-save")->click();
    EXPECT_TRUE(find(editor, "storage-name-error")->isVisible());
    EXPECT_EQ(query("SELECT id FROM organization_storages WHERE organization_id = 'org-1'").size(), 2);
    find<QLineEdit>(editor, "storage-name")->setText("  Cold room ");
    find<QCheckBox>(editor, "storage-active")->setChecked(false);
    find<QPushButton>(editor, "storage-save")->click();
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Storage created."));
    // Found by the trimmed name, so the spaces typed around it were removed before saving.
    const syncdb::Row row = query("SELECT is_active FROM organization_storages WHERE name = 'Cold room'").value(0);
    EXPECT_EQ(row.value("is_active").toInt(), 0);

    // Switching an active storage off shows the inactive notice and hides Deactivate.
    OrganizationStorageModel wh = *awaitTask(service.getById("st-wh", "org-1"));
    auto *other = open(new StorageEditScreen("org-1", wh));
    EXPECT_TRUE(find(other, "storage-deactivate")->isVisible());
    // Unticking changes the notices before any save, and Activate takes that back. Deactivate is
    // another path: it asks first, and after the confirmation it updates the row itself, with no
    // press of Save.
    find<QCheckBox>(other, "storage-active")->setChecked(false);
    EXPECT_TRUE(find(other, "storage-inactive-notice")->isVisible());
    EXPECT_FALSE(find(other, "storage-deactivate")->isVisible());
    find<QPushButton>(other, "storage-activate")->click();
    EXPECT_FALSE(find(other, "storage-inactive-notice")->isVisible());
    find<QPushButton>(other, "storage-deactivate")->click();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Storage deactivated."));
    EXPECT_EQ(query("SELECT is_active FROM organization_storages WHERE id = 'st-wh'").value(0).value("is_active").toInt(), 0);
}

TEST_F(StoragesScreensTest, StockTransferDefaultsPickersMergeAndExecute)
{
    storage("st-fr", "org-1", "Fridge");
    auto *screen = open(new StockTransferScreen);
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_EQ(screen->sourceId().value_or(""), "st-1");
    EXPECT_EQ(screen->destinationId().value_or(""), "st-fr"); // by name: Fridge before Warehouse
    // Each list leaves out the storage picked on the other side, so the pickers do not offer equal
    // ends: with st-1 to st-fr, the source list lacks Fridge and the destination list lacks Main
    // N.
    EXPECT_EQ(screen->storageOptions(true), QStringList({"Main N", "Warehouse"}));
    EXPECT_EQ(screen->storageOptions(false), QStringList({"Fridge", "Warehouse"}));
    screen->chooseStorage(false, "Warehouse");
    EXPECT_EQ(screen->destinationId().value_or(""), "st-wh");

    auto *qty = find<QLineEdit>(screen, "stock-transfer-qty");
    auto *add = find<QPushButton>(screen, "stock-transfer-add");
    // Neither product nor quantity is set yet, and the message names the product, so that check
    // comes first.
    add->click();
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Select product"));
    screen->chooseProduct("Alpha");
    for (const char *bad : {"", "0", "."}) {
        qty->setText(bad);
        add->click();
        EXPECT_TRUE(snack(AppSnackBarType::danger, "Quantity must be greater than 0.")) << bad;
        AppSnackBar::setTiming({2000, 0, 2100});
    }
    qty->clear();
    // Typed key by key, since setText would bypass an input validator, and the test has to show
    // that letters are let into the field and refused on Add.
    QTest::keyClicks(qty, "a2.5");
    EXPECT_EQ(qty->text(), "a2.5"); // kept as typed, with its reason: no line is added
    add->click();
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Only a number can be entered here"));
    AppSnackBar::setTiming({2000, 0, 2100});
    qty->selectAll();
    QTest::keyClicks(qty, "2.5");
    add->click();
    screen->chooseProduct("Beta");
    qty->setText("1");
    add->click();
    screen->chooseProduct("Alpha");
    qty->setText("0.5");
    add->click();
    // Adding Alpha again merges with its line: 2.5 + 0.5 = 3, still in first place, with Beta
    // second. The refused attempts above added nothing.
    ASSERT_EQ(screen->lines().size(), 2);
    EXPECT_EQ(screen->lines()[0].productName, "Alpha");
    EXPECT_EQ(screen->lines()[0].quantity, 3.0);
    // Whole quantities lose their decimals; others get two, so a third shows as 0.33.
    EXPECT_EQ(StockTransferScreen::_fmtCartQty(3.0), "3");
    EXPECT_EQ(StockTransferScreen::_fmtCartQty(2.5), "2.50");
    EXPECT_EQ(StockTransferScreen::_fmtCartQty(1.0 / 3), "0.33");
    // The button, the heading and later the dialog count lines, 2, not the 4 units they add up to.
    EXPECT_EQ(find<QPushButton>(screen, "stock-transfer-execute")->text(), "Execute (2)");
    EXPECT_EQ(find<QLabel>(screen, "stock-transfer-lines-heading")->text(), "Invoice Items (2)");

    // A failing write keeps the lines and names the failure.
    sql("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.storage_transfers BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    find<QPlainTextEdit>(screen, "stock-transfer-notes")->setPlainText("  shelf  ");
    find<QPushButton>(screen, "stock-transfer-execute")->click();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel *>("confirm_detail_value_2")->text(), "2");
    dialog()->finish(true);
    // The text after the bracket depends on the error itself, so the fixed part alone is matched.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey().value_or(QString()).contains("Transfer failed. ("));
    EXPECT_EQ(screen->lines().size(), 2);
    EXPECT_FALSE(screen->submitting());

    // The lines stayed, so the retry needs no new input: with the trigger gone the same list and
    // notes go through.
    sql("DROP TRIGGER refuse");
    AppSnackBar::setTiming({2000, 0, 2100});
    const int txBefore = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    QPointer<StockTransferScreen> guard(screen);
    find<QPushButton>(screen, "stock-transfer-execute")->click();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Transfer executed."));
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), txBefore + 1);
    const syncdb::Row head = query("SELECT * FROM storage_transfers").value(0);
    EXPECT_EQ(head.value("from_storage_id").toString(), "st-1");
    EXPECT_EQ(head.value("to_storage_id").toString(), "st-wh");
    EXPECT_EQ(head.value("notes").toString(), "shelf");
    // Two items after two attempts: the failed one left none behind.
    EXPECT_EQ(query("SELECT id FROM storage_transfer_items").size(), 2);
}

TEST_F(StoragesScreensTest, StockTransferWithOneActiveStorageShowsTheNotice)
{
    sql("UPDATE organization_storages SET is_active = 0 WHERE id = 'st-wh'");
    auto *screen = open(new StockTransferScreen);
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_TRUE(find(screen, "stock-transfer-only-main")->isVisible());
    EXPECT_FALSE(find(screen, "stock-transfer-source")->isVisible());
}

TEST_F(StoragesScreensTest, HistoryCardsExpandOnceAndKeepTheirLinesAcrossDeliveries)
{
    product("op-c", "org-1", "p-c", 1, 1);
    const QString single = awaitTask(service.executeMultiItemTransfer("org-1", "st-1", "st-wh",
                                                                      {{"op-a", 5, std::nullopt, std::nullopt}},
                                                                      QString("restock")));
    sql("UPDATE storage_transfers SET executed_at = '2026-01-10T09:05:00.000' WHERE id = ?", {single});
    const QString three = awaitTask(service.executeMultiItemTransfer(
        "org-1", "st-wh", "st-1",
        {{"op-a", 1, std::nullopt, std::nullopt}, {"op-b", 2.5, std::nullopt, std::nullopt},
         {"op-c", 3, std::nullopt, std::nullopt}},
        std::nullopt));
    auto *screen = open(new TransferHistoryScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 2);
    // Looks the card up by name on each use and keeps no pointer, because a delivery may rebuild
    // the cards. The null checks further down cover a moment when the card is not there.
    auto card = [&](const QString &id) { return screen->findChild<_TransferCard *>("transfer-card-" + id); };
    ASSERT_EVENTUALLY(card(single) != nullptr && card(three) != nullptr);
    EXPECT_EQ(find<QLabel>(card(single), "transfer-title")->text(), "Alpha");
    EXPECT_EQ(find<QLabel>(card(single), "transfer-quantity")->text(), "Quantity: 5");
    EXPECT_EQ(find<QLabel>(card(single), "transfer-date")->text(), QString::fromUtf8("10/01/2026 · 09:05"));
    EXPECT_EQ(find<QLabel>(card(single), "transfer-notes")->text(), "restock");
    // One quantity would mean little for several products, so a transfer with three lines has a
    // title with the count in its place.
    EXPECT_EQ(find(card(three), "transfer-quantity"), nullptr);
    EXPECT_TRUE(find<QLabel>(card(three), "transfer-title")->text().startsWith("Invoice Items (3)"));

    // The card of a single line already shows its product and quantity, and a click does not
    // expand it.
    QTest::mouseClick(card(single), Qt::LeftButton);
    EXPECT_FALSE(screen->cardStates().value(single).expanded);
    QTest::mouseClick(card(three), Qt::LeftButton);
    ASSERT_EVENTUALLY(card(three) && card(three)->findChildren<QWidget *>("transfer-line").size() == 3);

    // Collapsed and expanded again: the lines come back without a query, even after the query
    // could no longer answer.
    QTest::mouseClick(card(three), Qt::LeftButton);
    ASSERT_EVENTUALLY(card(three) && card(three)->findChildren<QWidget *>("transfer-line").isEmpty());
    // With op-c's line deleted, a new query would return two lines. Three after the next expansion
    // therefore proves that they were kept from the first one.
    sql("UPDATE storage_transfer_items SET deleted_at = '2026-01-11' WHERE storage_transfer_id = ? "
        "AND organization_product_id = 'op-c'", {three});
    // A new delivery (a renamed storage) keeps the card's state.
    sql("UPDATE organization_storages SET name = 'Back room' WHERE id = 'st-wh'");
    // Waiting for the new name makes sure the delivery has reached the cards before the click;
    // otherwise the last check could pass on cards from before it.
    ASSERT_EVENTUALLY(card(single) && find<QLabel>(card(single), "transfer-to")->text() == "Back room");
    QTest::mouseClick(card(three), Qt::LeftButton);
    ASSERT_EVENTUALLY(card(three) && card(three)->findChildren<QWidget *>("transfer-line").size() == 3);
}
