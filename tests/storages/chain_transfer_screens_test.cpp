/*
 * Drives the transfer hub, the receive sheet and the details sheet over transfers that are mostly
 * made through the real service. A test usually sends as org-1, signs in as org-2, opens the
 * screen for that side and then checks the snack bar together with the rows written. Widgets are
 * found by object name, so those names are part of the contract between screens and tests. The
 * fixture's registry must outlive sheets and hub, which is why TearDown closes them before
 * removing it.
 */
#include "bindings/registry.h"
#include "chain_transfer_fixture.h"
#include "core/error/state_errors.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/chain_transfer_hub_screen.h"
#include "views/storages/chain_transfer_sheets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace storages_test;

namespace {

class ChainTransferScreensTest : public ChainTransferTest {
protected:
    void SetUp() override
    {
        ChainTransferTest::SetUp();
        // Without this check the setup would continue after a fatal failure in the base fixture,
        // which merely returns early.
        if (HasFatalFailure())
            return;
        activeLanguageObs().set(AppLanguage::English);
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // The registry hands out references to the fixture's own services, so what a screen does
        // is visible to the test through the same objects.
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        registry->lazyRef<ChainTransferService>([this](Registry &) -> ChainTransferService & { return *chain; });
        AppSnackBar::setTiming({2000, 0, 2100});
        ModalLayer::slideDurationMs() = 0;
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        showPageStackWindow(window);
    }
    void TearDown() override
    {
        // Sheets and dialogs can be stacked, so they are closed from the top; the limit of five
        // ends the loop if one stays open.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        delete hub;
        QCoreApplication::processEvents();
        // Child widgets queued for deletion must be gone while their services are still
        // registered; processEvents() alone leaves DeferredDelete events waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        Registry::install(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
        DesktopPageScaffold::desktopForTests().reset();
        ChainTransferTest::TearDown();
    }
    ChainTransferHubScreen *openHub()
    {
        // The old hub is deleted at once, so pointers taken earlier from list() or activeCard()
        // are invalid after this call.
        delete hub;
        hub = new ChainTransferHubScreen(&window);
        window.layout()->addWidget(hub);
        hub->show();
        return hub;
    }
    _TransferList *list(bool log)
    {
        // Searches inside the hub, so openHub() must have run before this or activeCard() is used.
        return hub->findChild<_TransferList *>(log ? "chain-log-list" : "chain-active-list");
    }
    _ActiveCard *activeCard() { return hub->findChild<_ActiveCard *>("chain-active-card"); }
    static bool snack(AppSnackBarType type, const QString &text)
    {
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, text, std::nullopt);
    }
    // Opens a sheet for the transfer and waits until it has finished loading. On a timeout the
    // expectation fails but the function still returns its last lookup, which may be null, so
    // callers check the pointer before using it.
    template <typename Sheet>
    Sheet *openSheet(const QString &id)
    {
        AppSheet::Options options;
        // The id is captured by value, so the builder does not depend on how long the caller's
        // string lives.
        AppSheet::open(&window, [id](bool inSheet) -> QWidget * { return new Sheet(id, inSheet); }, options);
        Sheet *sheet = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(eventually([&] {
            sheet = window.findChild<Sheet *>();
            return sheet && !sheet->loading();
        }));
        return sheet;
    }
    // Inserts a bare transfer from org-1 to org-2 without items or movements, which is enough for
    // counting cards and allows a chosen creation time.
    void transferRow(const QString &id, const QString &status, const QString &createdAt)
    {
        sql("INSERT INTO chain_transfers (id, chain_key, from_organization_id, to_organization_id, status, "
            "is_pull_request, created_at) VALUES (?, 'mgr', 'org-1', 'org-2', ?, 0, ?)",
            {id, status, createdAt});
    }

    QWidget window;
    QPointer<ChainTransferHubScreen> hub;
    std::unique_ptr<Registry> registry;
};

} // namespace

TEST_F(ChainTransferScreensTest, ActiveKeepsEveryPendingTransferPastTwoHundredFinished)
{
    // The three unfinished transfers date from 2024 and the 210 finished ones from 2025, so a
    // plain list of the newest 200 would lose them.
    for (int i = 0; i < 3; ++i)
        transferRow(QString("t-p%1").arg(i), i == 0 ? "requested" : "sent", QString("2024-01-0%1T10:00:00").arg(i + 1));
    // The minute is padded to two digits to keep the timestamp valid: 7 gives "07", and 75 wraps
    // round to "15".
    for (int i = 0; i < 210; ++i)
        transferRow(QString("t-f%1").arg(i), "received", QString("2025-06-01T10:%1:00").arg(i % 60, 2, 10, QChar('0')));
    openHub();
    ASSERT_EVENTUALLY(list(false)->cardCount() == 3);
    // Of 213 transfers 3 are active and 197 are in the log, 200 together: the unfinished ones take
    // their places first and finished ones fill the rest.
    ASSERT_EVENTUALLY(list(true)->cardCount() == 197);
    EXPECT_EQ(hub->findChild<QTabBar *>("chain-hub-tabs")->tabText(1), "Log");
}

TEST_F(ChainTransferScreensTest, CardsPerSideAndReceiveWithoutTheAcceptRight)
{
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 2}}, QString("fragile")));
    openHub();
    ASSERT_EVENTUALLY(activeCard() != nullptr);
    // The sender sees the pill "In transit" and Cancel.
    EXPECT_EQ(activeCard()->findChild<_StatusPill *>()->text(), "In transit");
    ASSERT_NE(activeCard()->findChild<_ActionBtn *>("chain-cancel"), nullptr);
    EXPECT_EQ(activeCard()->findChild<QLabel *>("chain-card-title")->text(), "Goods Transfer — South");
    // The transfer carries 2 of Alpha on one line, so the 1 here matches the line count and not
    // the quantity.
    EXPECT_EQ(activeCard()->findChild<QLabel *>("chain-card-product")->text(), "Alpha · 1");
    EXPECT_EQ(activeCard()->findChild<QLabel *>("chain-card-notes")->text(), "fragile");

    // The receiver without "chain_transfer_accept": Reject and an outlined Receive that only says no.
    as("org-2", "South", Json::array());
    // A new hub is built after the change of role, so the card is drawn from the receiver's side.
    openHub();
    ASSERT_EVENTUALLY(activeCard() != nullptr);
    EXPECT_EQ(activeCard()->findChild<QLabel *>("chain-card-title")->text(), "Incoming goods transfer — North");
    auto *receive = activeCard()->findChild<_ActionBtn *>("chain-receive");
    ASSERT_NE(receive, nullptr);
    // Receive stays on the card without the right but is not filled; the refusal comes on the
    // click.
    EXPECT_FALSE(receive->filled);
    receive->click();
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger,
                            "You do not have permission for this action. Ask the pharmacy manager to grant it."));
    // Checked after the snack bar has appeared, since by then the click has been handled and a
    // missing sheet means something.
    EXPECT_EQ(window.findChild<_AcceptSheet *>(), nullptr);

    // Reject asks first; confirmed, the transfer leaves the active tab.
    activeCard()->findChild<_ActionBtn *>("chain-reject")->click();
    ConfirmDialogBody *dialog = nullptr;
    // The wait repeats the lookup and keeps its result, so dialog is set as soon as the condition
    // holds.
    ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
    // Answers the dialog directly with yes, without looking for its button.
    dialog->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Transfer rejected"));
    EXPECT_EQ(status(id), "rejected");
    // The rejected transfer moves to the log instead of vanishing, so both counts are awaited
    // together.
    ASSERT_EVENTUALLY(list(false)->cardCount() == 0 && list(true)->cardCount() == 1);
    EXPECT_EQ(list(true)->findChild<_StatusPill *>()->text(), "Transfer rejected");
}

TEST_F(ChainTransferScreensTest, HubReconcilesAfterItsFirstShowPillsAndFailureTexts)
{
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 2}}, std::nullopt));
    asSouth();
    // South accepts 0.5 of the 2 sent, leaving 2 - 0.5 = 1.5 to return to the sender.
    awaitTask(chain->acceptTransfer(id, linesOf(id, {0.5})));
    asNorth();
    openHub();
    // The return is awaited after the hub opens, because reconciling runs in the background once
    // it is shown. Waiting for one row also makes the index below valid.
    ASSERT_EVENTUALLY(movements(id, "org-1", "in").size() == 1);
    EXPECT_EQ(movements(id, "org-1", "in")[0].value("quantity").toString(), "1.5");

    // A pill per status, grey by theme for the rest.
    EXPECT_EQ(chain_transfer_inbox::statusColor("partially_received"), QColor("#F97316"));
    EXPECT_EQ(chain_transfer_inbox::statusColor("sent"), QColor("#0277BF"));
    // An unknown status is not an error: it gets the theme's grey, and its raw text serves as the
    // label.
    EXPECT_EQ(chain_transfer_inbox::statusColor("odd"), ColorsManager::grayLight400());
    EXPECT_EQ(chain_transfer_inbox::statusLabel("odd"), "odd");

    // Failure texts by kind.
    EXPECT_EQ(chain_transfer_inbox::_failureText(std::make_exception_ptr(StateError("x"))),
              "This transfer changed status — refresh the list");
    EXPECT_EQ(chain_transfer_inbox::_failureText(std::make_exception_ptr(ArgumentError("Nothing to receive."))),
              "Transfer failed. (Invalid argument(s): Nothing to receive.)");
    EXPECT_EQ(chain_transfer_inbox::_failureText(std::make_exception_ptr(std::runtime_error("boom"))),
              "Transfer failed. (Exception: boom)");
    activeLanguageObs().set(AppLanguage::Turkish);
    // The general failure text is expected unchanged under Turkish, whereas the permission text is
    // translated and leaves out its detail "k".
    EXPECT_EQ(chain_transfer_inbox::_failureText(std::make_exception_ptr(std::runtime_error("boom"))),
              "Transfer failed. (Exception: boom)");
    EXPECT_EQ(chain_transfer_inbox::_failureText(std::make_exception_ptr(ChainTransferPermissionError("k"))),
              "Bu işlem için yetkiniz yok. Eczane müdüründen yetki isteyin.");
}

TEST_F(ChainTransferScreensTest, ReceiveSheetOverReceiptToleranceAndPartialReceipt)
{
    // Must be set before the sheet is opened, as the split into boxes and strips depends on it:
    // the half box becomes 0.5 * 10 = 5 strips.
    sql("UPDATE products SET product_strips_count = 10 WHERE id = 'p-a'");
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 2.5}, {"op-b", 5}}, std::nullopt));
    asSouth();
    _AcceptSheet *sheet = openSheet<_AcceptSheet>(id);
    ASSERT_NE(sheet, nullptr);
    const QList<QLineEdit *> boxes = sheet->findChildren<QLineEdit *>("chain-receive-boxes");
    // Later lines address the fields by position: index 0 is Alpha with 2.5 sent, index 1 is Beta
    // with 5 sent.
    ASSERT_EQ(boxes.size(), 2);
    // 2.5 boxes of 10 strips open as 2 boxes and 5 strips, no pills field.
    EXPECT_EQ(boxes[0]->text(), "2");
    // Beta has no strip count, so it is edited in boxes alone and just one strips field exists for
    // two lines.
    ASSERT_EQ(sheet->findChildren<QLineEdit *>("chain-receive-strips").size(), 1);
    EXPECT_EQ(sheet->findChild<QLineEdit *>("chain-receive-strips")->text(), "5");
    EXPECT_TRUE(sheet->findChildren<QLineEdit *>("chain-receive-pills").isEmpty());
    EXPECT_EQ(boxes[1]->text(), "5");
    // The row exists from the start but stays hidden while nothing is being returned.
    EXPECT_FALSE(sheet->findChild<QWidget *>("chain-receipt-total")->isVisible());

    boxes[1]->setText("6");
    sheet->findChild<QPushButton *>("chain-sheet-confirm")->click();
    // The key is built by hand because this message carries the product name as its detail, which
    // snack() leaves empty.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, "Received quantity is greater than the sent quantity",
                                          QString("Beta")));
    // More than was sent is refused before the confirmation question, so no dialog may be open.
    EXPECT_EQ(window.findChild<ConfirmDialogBody *>(), nullptr);

    boxes[1]->setText("5.0000005"); // within tolerance
    // The excess of 0.0000005 counts as equal, and the total is exactly 0, not slightly negative.
    EXPECT_DOUBLE_EQ(sheet->_totalReturning(), 0);
    boxes[1]->setText("3");
    // Beta returns 5 - 3 = 2, and Alpha, still at 2 boxes and 5 strips, adds nothing.
    EXPECT_DOUBLE_EQ(sheet->_totalReturning(), 2);
    EXPECT_TRUE(sheet->findChild<QWidget *>("chain-receipt-total")->isVisible());
    sheet->findChild<QPushButton *>("chain-sheet-confirm")->click();
    ConfirmDialogBody *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
    dialog->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Goods received"));
    EXPECT_EQ(status(id), "partially_received");
    // Boxes and strips are joined again on saving: 2 + 5 / 10 gives the stored "2.5", with no
    // rounding residue.
    EXPECT_EQ(items(id)[0].value("qty_received").toString(), "2.5");
}

TEST_F(ChainTransferScreensTest, ReceiveSheetAllZeroStaysOpenWithTheFailure)
{
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 1}}, std::nullopt));
    asSouth();
    _AcceptSheet *sheet = openSheet<_AcceptSheet>(id);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit *>("chain-receive-boxes")->setText("");
    sheet->findChild<QPushButton *>("chain-sheet-confirm")->click();
    ConfirmDialogBody *dialog = nullptr;
    // The sheet still asks for confirmation here; the refusal comes after the answer, as an error
    // that ends up in the snack bar.
    ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
    dialog->finish(true);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger, "Transfer failed. (Invalid argument(s): Nothing to receive.)"));
    EXPECT_NE(window.findChild<_AcceptSheet *>(), nullptr);
    // Once the failure is reported the sheet must leave its submitting state, so the user can
    // correct the quantity and confirm again.
    EXPECT_FALSE(sheet->submitting());
    // A failed receipt leaves the transfer as it was, still waiting to be received.
    EXPECT_EQ(status(id), "sent");
}

TEST_F(ChainTransferScreensTest, DetailsShowReturnsAndHideCosts)
{
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 4}}, std::nullopt));
    asSouth();
    awaitTask(chain->acceptTransfer(id, linesOf(id, {3})));
    // The details view takes a filled row, so one is built by hand. Its id is that of the real
    // transfer, and the other fields repeat what the send and the partial receipt produced.
    ChainTransferRow row;
    row.id = id;
    row.from_org = "org-1";
    row.to_org = "org-2";
    row.status = "partially_received";
    row.counterparty_name = "North";
    row.created_at = "2026-03-05T10:00:00";
    row.item_count = 1;
    // An employee without the cost right sees no cost; the returned quantity and its note are shown.
    as("org-2", "South", Json::array({"hide_cost_prices"}));
    chain_transfer_inbox::_showTransferDetails(&window, row, "org-2");
    _TransferDetailsSheet *sheet = nullptr;
    // The null check comes first, so loading() is not called before the sheet exists.
    ASSERT_EVENTUALLY((sheet = window.findChild<_TransferDetailsSheet *>()) != nullptr && !sheet->loading());
    // 4 were sent and 3 received, so 1 is returned; the total row below holds the 3 received and
    // not the 4 sent.
    EXPECT_EQ(sheet->findChild<QLabel *>("chain-returned-row")->property("value").toString(), "1");
    EXPECT_EQ(sheet->findChild<QLabel *>("chain-total-row")->property("value").toString(), "3");
    // The date is shown day first and without its time: 2026-03-05 becomes 05/03/2026.
    EXPECT_EQ(sheet->findChild<QLabel *>("chain-date-row")->property("value").toString(), "05/03/2026");
    // Seen from org-2, the receiver, the other branch is where the goods came from.
    EXPECT_TRUE(sheet->findChild<QLabel *>("chain-branch-row")->text().contains("From branch"));
    // The value row is not created at all, so the lookup gives null and not a label with blank
    // text.
    EXPECT_EQ(sheet->findChild<QLabel *>("chain-value-row"), nullptr);
    EXPECT_FALSE(sheet->findChild<QLabel *>("chain-detail-facts")->text().contains("Cost Price"));
    EXPECT_TRUE(sheet->findChild<QLabel *>("chain-detail-facts")->text().contains("Returned to the sending branch"));
}
