/*
 * Drives the goods send screen, in send and request mode, inside a page stack window, with the
 * registry handing it the fixture's own services. Tests fill the cart through the input fields or
 * a prefill, submit, and then look at the snack bar, the cart, the stored drafts and the database
 * rows. Submitting and editing are started detached, because a dialog they wait for has to be
 * answered by the test itself. Drafts and tab counts outlive a screen, so several tests close it
 * and open another to see what was kept.
 */
#include "bindings/registry.h"
#include "chain_transfer_fixture.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/modal_layer.h"
#include "services/chain_transfer/chain_transfer_draft_service.h"
#include "services/organization_products/organization_products_service.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/chain_goods_transfer_send_screen.h"
#include "views/storages/chain_transfer_hub_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace storages_test;

namespace {

// Pages live in the navigator's stack and dialogs under the window, so the helpers look for
// dialogs there and not inside the screen.
class ChainSendScreenTest : public ChainTransferTest {
protected:
    void SetUp() override
    {
        ChainTransferTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it is checked here
        // before its services are used.
        if (HasFatalFailure())
            return;
        // Alpha gets 10 strips and 30 pills per box. Beta is left without them, which the tests
        // use for the refused strips and the boxes-only dialog.
        sql("UPDATE products SET product_strips_count = 10, product_pills_count = 30 WHERE id = 'p-a'");
        activeLanguageObs().set(AppLanguage::English);
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // The factories return references to the fixture's objects, so a sign-in or permission
        // changed by a test is seen by the screen at once.
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        registry->lazyRef<ChainTransferService>([this](Registry &) -> ChainTransferService & { return *chain; });
        registry->lazyRef<OrganizationProductsService>(
            [this](Registry &) -> OrganizationProductsService & { return catalogue; });
        AppSnackBar::setTiming({2000, 0, 2100});
        ModalLayer::slideDurationMs() = 0;
        DesktopPageScaffold::desktopForTests() = false;
        stack = showPageStackWindow(window);
        // A plain page at the bottom gives closeTop() something to return to.
        AppNavigator::push("base", new QWidget);
    }
    // Takes things down from the top: dialogs, pages, pending deletions, and then the registry and
    // the base services they may still use.
    void TearDown() override
    {
        // Finishing a dialog lets the task waiting on it run on, and that may open another. The
        // limit of five keeps a modal that will not go from hanging the run.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
        }
        while (AppNavigator::pop()) {
        }
        QCoreApplication::processEvents();
        // processEvents() does not reliably carry out deleteLater() requests outside an event
        // loop, so they are flushed by hand while the services still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        Registry::install(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
        DesktopPageScaffold::desktopForTests().reset();
        ChainTransferTest::TearDown();
    }
    // Returns once the screen has finished loading, since siblings, tabs and prefilled lines are
    // not ready before that. The pointer must not be used after closeTop().
    ChainGoodsTransferSendScreen *open(bool isRequest = false, QList<ChainReorderLine> prefill = {},
                                       std::optional<QString> branch = std::nullopt)
    {
        auto *screen = new ChainGoodsTransferSendScreen(isRequest, prefill, branch);
        AppNavigator::push("ChainGoodsTransferSendScreen", screen);
        EXPECT_TRUE(eventually([screen] { return !screen->loading(); }));
        return screen;
    }
    void closeTop()
    {
        AppNavigator::pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts the chips upwards from index 0 and stops at the first missing one, so it relies on
    // the names being numbered without gaps.
    int tabChips(QWidget *screen)
    {
        int n = 0;
        while (screen->findChild<QPushButton *>(QString("chain-send-tab-%1").arg(n)))
            ++n;
        return n;
    }
    // All three fields are written each time, so a quantity typed for an earlier product cannot
    // leak into this one.
    void add(ChainGoodsTransferSendScreen *s, const QString &name, const QString &boxes, const QString &strips = {},
             const QString &pills = {})
    {
        s->chooseProduct(name);
        s->findChild<QLineEdit *>("chain-send-qty")->setText(boxes);
        s->findChild<QLineEdit *>("chain-send-strips")->setText(strips);
        s->findChild<QLineEdit *>("chain-send-pills")->setText(pills);
        s->_addToCart();
    }
    // Compares the current snack's key with the one built from type, text and message, so all
    // three have to match.
    static bool snack(AppSnackBarType type, const QString &text, std::optional<QString> message = std::nullopt)
    {
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, text, message);
    }
    ConfirmDialogBody *dialog() { return window.findChild<ConfirmDialogBody *>(); }

    OrganizationProductsService catalogue;
    QWidget window;
    QStackedWidget *stack = nullptr;
    // Declared last and therefore destroyed first, before the catalogue that its factory refers
    // to.
    std::unique_ptr<Registry> registry;
};

} // namespace

// The window width sets the starting number of tabs: 9 at 1000 and 15 at 1280. A stored count or a
// later tab holding data can raise it.
TEST_F(ChainSendScreenTest, TabCountsByWidthDraftAndPlus)
{
    window.resize(1000, 720);
    auto *screen = open();
    EXPECT_EQ(screen->siblings().size(), 1);
    EXPECT_EQ(tabChips(screen), 9);
    closeTop();
    window.resize(1280, 720);
    screen = open();
    EXPECT_EQ(tabChips(screen), 15);
    // A late tab with data widens the row.
    screen->_onTabChanged(16);
    screen->findChild<QLineEdit *>("chain-send-qty")->setText("1");
    screen->_saveDraft();
    closeTop();
    screen = open();
    EXPECT_EQ(screen->selectedTab(), 16);
    EXPECT_EQ(tabChips(screen), 17);
    // "+" stores the count, which the next opening uses.
    screen->findChild<QPushButton *>("chain-send-tab-add")->click();
    // The new tab is selected at index 17, so the stored count is 18.
    ASSERT_EVENTUALLY(screen->selectedTab() == 17);
    EXPECT_EQ(ChainTransferDraftService::loadTabCount(false, "org-1").value_or(0), 18);
    closeTop();
    // Twenty is the ceiling: the add button is gone, and calling the handler directly leaves the
    // stored count as it was.
    ChainTransferDraftService::saveTabCount(20, false, "org-1");
    screen = open();
    EXPECT_EQ(tabChips(screen), 20);
    EXPECT_EQ(screen->findChild<QPushButton *>("chain-send-tab-add"), nullptr);
    screen->_onAddTab();
    EXPECT_EQ(ChainTransferDraftService::loadTabCount(false, "org-1").value_or(0), 20);
    // The request mode keeps its own count.
    closeTop();
    EXPECT_EQ(tabChips(open(true)), 15);
}

TEST_F(ChainSendScreenTest, AddingWithStripsAndPillsMergesAndRequestSumsPerCatalogueProduct)
{
    // A request re-order line carries no own product id: the picked product's id joins it on merging.
    auto *screen = open(true, {{"", "p-a", "Alpha", 1.5}, {"op-b", "p-b", "Beta", 0}}, QString("org-2"));
    // Beta was prefilled with quantity 0 and is dropped, which leaves Alpha alone in the cart.
    ASSERT_EQ(screen->_cart().size(), 1);
    EXPECT_EQ(screen->_cart()[0].organizationProductId, "");

    // Nothing has been picked yet, so the missing product is reported before any quantity is
    // looked at.
    screen->_addToCart();
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Select product"));
    AppSnackBar::setTiming({2000, 0, 2100});
    add(screen, "Beta", "", "3");
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Strips per box is not defined for this item"));
    AppSnackBar::setTiming({2000, 0, 2100});
    // Beta is now refused for its zero quantity, where the attempt before failed on strips it has
    // no box size for. Neither attempt may leave a line behind, as the cart sizes below confirm.
    add(screen, "Beta", "0");
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Quantity must be greater than 0."));

    add(screen, "Alpha", "2", "3", "5");
    ASSERT_EQ(screen->_cart().size(), 1);
    const ChainTransferCartLine line = screen->_cart()[0];
    EXPECT_EQ(line.organizationProductId, "op-a");
    // The sum is 3.9667 and is kept to three decimals. The prefilled 1.5 and the new amount share
    // one line because both stand for catalogue product p-a.
    EXPECT_DOUBLE_EQ(line.quantity, 3.967); // 1.5 + 2 + 3/10 + 5/30
    EXPECT_EQ(line.strips, 3);
    EXPECT_EQ(line.pills, 5);
    add(screen, "Beta", "1");
    // Adding the same product again raises its line, 1 + 0.5 = 1.5, and does not add a second one.
    add(screen, "Beta", "0.5");
    ASSERT_EQ(screen->_cart().size(), 2);
    EXPECT_DOUBLE_EQ(screen->_cart()[1].quantity, 1.5);
    // The number on the button counts cart lines, not boxes.
    EXPECT_EQ(screen->findChild<QPushButton *>("chain-send-submit")->text(), "Request from this branch (2)");

    // A request goes through without a confirmation, so there is no dialog to answer here.
    startDetached(screen->_submit(), screen);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Request sent"));
    const syncdb::Rows heads = query("SELECT id, is_pull_request, status FROM chain_transfers");
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(heads[0].value("is_pull_request").toInt(), 1);
    const syncdb::Rows items = query("SELECT product_id, qty_sent FROM chain_transfer_items ORDER BY product_id");
    ASSERT_EQ(items.size(), 2);
    EXPECT_DOUBLE_EQ(items[0].value("qty_sent").toDouble(), 3.967);
    EXPECT_DOUBLE_EQ(items[1].value("qty_sent").toDouble(), 1.5);
    // The submitted tab is cleared in the stored draft.
    const auto draft = ChainTransferDraftService::loadDraft(true, "org-1");
    ASSERT_TRUE(draft.has_value());
    EXPECT_TRUE(draft->tabs.value(draft->selectedTabIndex).cart.isEmpty());
}

TEST_F(ChainSendScreenTest, SendConfirmsWithTheShortageNoteAndKeepsTheCartWithoutPermission)
{
    // Signs in without any permission. The refusal comes after the dialog has been confirmed, so
    // the shortage note is still shown to this user.
    asNorth(Json::array());
    auto *screen = open();
    add(screen, "Alpha", "5");
    add(screen, "Beta", "2");
    startDetached(screen->_submit(), screen);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString note = dialog()->findChild<QLabel *>("confirm_warning_note")
                             ? dialog()->findChild<QLabel *>("confirm_warning_note")->text()
                             : QString();
    const QString warning = dialog()->findChild<QWidget *>("confirm_warning_note")
                                ? dialog()->findChild<QWidget *>("confirm_warning_note")->findChild<QLabel *>()->text()
                                : note;
    // Both short items are named in one note, joined by the Arabic comma even in English.
    EXPECT_TRUE(warning.contains(QString::fromUtf8("Insufficient stock for some items: Alpha، Beta"))) << warning.toStdString();
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger,
                            "You do not have permission for this action. Ask the pharmacy manager to grant it."));
    // A refused send must leave the user able to try again: both lines stay, the submitting state
    // ends and no transfer is written.
    EXPECT_EQ(screen->_cart().size(), 2);
    EXPECT_FALSE(screen->submitting());
    EXPECT_TRUE(query("SELECT id FROM chain_transfers").isEmpty());

    asNorth();
    AppSnackBar::setTiming({2000, 0, 2100});
    // ps_crud is PowerSync's upload queue, and its tx_id groups the writes of one transaction.
    // Exactly one new id after the send shows that the transfer and its items were committed
    // together.
    const int txBefore = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    startDetached(screen->_submit(), screen);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Goods sent"));
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), txBefore + 1);
    EXPECT_EQ(query("SELECT id FROM chain_transfers WHERE is_pull_request = 0").size(), 1);
}

// The prefilled branch is not among the siblings, so the screen falls back to org-2 and warns,
// because the goods would otherwise go to a branch the user did not choose.
TEST_F(ChainSendScreenTest, PrefillDropsEmptyLinesWarnsOfALostBranchAndPricesInChunks)
{
    auto *screen = open(false, {{"op-a", "p-a", "Alpha", 2}, {"op-b", "p-b", "Beta", 0}}, QString("org-gone"));
    ASSERT_EQ(screen->_cart().size(), 1);
    EXPECT_EQ(screen->_toBranchId().value_or(""), "org-2");
    ASSERT_EVENTUALLY(snack(AppSnackBarType::warning,
                            QString::fromUtf8("The original branch is unavailable — pick a branch before sending")));
    closeTop();

    QStringList ids;
    for (int i = 0; i < 1500; ++i)
        ids << QString("op-none-%1").arg(i);
    // The one real id is placed deep in a list of 1501, so a lookup that stopped after an early
    // chunk would lose it. Ids without a match get no entry, which is why the result has size 1.
    ids.insert(1200, "op-a");
    const QHash<QString, double> costs = awaitTask(ChainGoodsTransferSendScreen::_prefillCosts(ids));
    EXPECT_EQ(costs.size(), 1);
    EXPECT_DOUBLE_EQ(costs.value("op-a"), 2.0);
}

// "Beta" is a name and not a barcode, so the scan falls back to a search. Its single hit is put in
// the picker but not in the cart, leaving the quantity to the user.
TEST_F(ChainSendScreenTest, ScanRescueBySearchChoosesOnlyOnOneHitAndLeavesTheCart)
{
    auto *screen = open();
    awaitTask(screen->_onBarcodeScanned("Beta"));
    ASSERT_EVENTUALLY(snack(AppSnackBarType::info, QString::fromUtf8("No exact barcode match — showing the closest items")));
    EXPECT_EQ(screen->tabs()[screen->selectedTab()].pickerProductId, "op-b");
    EXPECT_TRUE(screen->_cart().isEmpty());
    AppSnackBar::setTiming({2000, 0, 2100});
    awaitTask(screen->_onBarcodeScanned("no such thing"));
    ASSERT_EVENTUALLY(snack(AppSnackBarType::warning, "Couldn't read the barcode, please re-scan"));
    // A scan that finds nothing leaves the earlier choice in place.
    EXPECT_EQ(screen->tabs()[screen->selectedTab()].pickerProductId, "op-b");
}

// A prefilled line has one decimal quantity, which the dialog breaks down by box size: 2.5 boxes
// at 10 strips each show as 2 boxes and 5 strips, and the zero pills as an empty field.
TEST_F(ChainSendScreenTest, QuantityDialogSplitsAnUnbrokenLineAndRefusesAnEmptySave)
{
    auto *screen = open(false, {{"op-a", "p-a", "Alpha", 2.5}, {"op-b", "p-b", "Beta", 1.25}}, QString("org-2"));
    ASSERT_EQ(screen->_cart().size(), 2);
    startDetached(screen->_editCartQty(0), screen);
    _QtyEditDialog *edit = nullptr;
    ASSERT_EVENTUALLY((edit = window.findChild<_QtyEditDialog *>()) != nullptr);
    EXPECT_EQ(edit->findChild<QLineEdit *>("chain-qty-edit-box")->text(), "2");
    EXPECT_EQ(edit->findChild<QLineEdit *>("chain-qty-edit-strips")->text(), "5");
    EXPECT_EQ(edit->findChild<QLineEdit *>("chain-qty-edit-pills")->text(), "");
    edit->findChild<QLineEdit *>("chain-qty-edit-box")->setText("3");
    edit->findChild<QPushButton *>("chain-qty-edit-save")->click();
    // Saved as 3 + 5/10 = 3.5, a value a double holds exactly, so == is enough. The line now also
    // stores its packs and strips.
    ASSERT_EVENTUALLY(screen->_cart()[0].quantity == 3.5);
    EXPECT_EQ(screen->_cart()[0].packs, 3);
    EXPECT_EQ(screen->_cart()[0].strips, 5);

    // Beta has no strips or pills per box: boxes only, labelled "Quantity"; an empty save is refused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first dialog's pending deletion was flushed just above, so the search by type cannot
    // find it again.
    startDetached(screen->_editCartQty(1), screen);
    // The dialog itself must be visible first: a child of a hidden widget reports isVisible() as
    // false, and the strips check below would then pass for the wrong reason.
    ASSERT_EVENTUALLY((edit = window.findChild<_QtyEditDialog *>()) != nullptr && edit->isVisible());
    EXPECT_FALSE(edit->findChild<QLineEdit *>("chain-qty-edit-strips")->isVisible());
    edit->findChild<QLineEdit *>("chain-qty-edit-box")->clear();
    edit->findChild<QPushButton *>("chain-qty-edit-save")->click();
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger, "Quantity must be greater than 0."));
    // The refused save leaves the line at its old quantity.
    EXPECT_EQ(screen->_cart()[1].quantity, 1.25);
}

TEST_F(ChainSendScreenTest, TheHubsSendGoodsOpensTheSendScreen)
{
    // Resolves availability before the hub is built, so that its synchronous answer is already
    // known by then.
    awaitTask(chain->isAvailableResolved());
    auto *hub = new ChainTransferHubScreen;
    AppNavigator::push("/chain_transfer_hub_screen", hub);
    auto *send = hub->findChild<QToolButton *>("chain-send-goods");
    ASSERT_NE(send, nullptr);
    send->click();
    // The click opens the page through the navigator some time later. Since open() is not used
    // here, both the page and the end of its loading have to be waited for.
    ASSERT_EVENTUALLY(qobject_cast<ChainGoodsTransferSendScreen *>(AppNavigator::top()) != nullptr);
    auto *screen = qobject_cast<ChainGoodsTransferSendScreen *>(AppNavigator::top());
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_EQ(screen->siblings().size(), 1);
    // With a single sibling, the destination is already filled in.
    EXPECT_EQ(screen->_toBranchId().value_or(""), "org-2");
}
