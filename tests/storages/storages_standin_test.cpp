// Against the stand-in: the chain manager at the north branch opens "Storages" and the transfer
// history on the seeded storage transfers; a storage transfer and a send through the chain send
// screen reach the server whole (their single upload transaction is checked on the local queue by the
// service and screen tests).
#include "start_flow/start_fixture.h"

#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "crypto.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/storages/storages_service.h"
#include "support/await_task.h"
#include "views/storages/chain_goods_transfer_send_screen.h"
#include "views/storages/storages_screen.h"
#include "views/storages/transfer_history_screen.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

class StoragesStandinTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        // The session is reached through static calls, so the sign-in of this test would otherwise
        // carry over to the next one.
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    // Every local row of the write has reached the server.
    bool onServer(const char *table, const QString &column, const QString &value)
    {
        // Table and column names go into the SQL text because a bound parameter can only stand for
        // a value. The value itself is bound.
        const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll(
            QString("SELECT id FROM %1 WHERE %2 = ?").arg(QLatin1String(table), column), {value}));
        // With no local rows the loop below would find nothing absent and report success for a
        // write that was never made.
        if (rows.isEmpty())
            return false;
        // One local id unknown to the server makes the answer false, so callers repeat the check
        // until the whole write has arrived.
        for (const syncdb::Row &row : rows)
            if (server->row(table, row.value("id").toString().toStdString()).is_null())
                return false;
        return true;
    }
};

// The id is worked out from a fixed name, which lets the test name the seeded branch without
// asking the server. The storage ids below are made the same way.
const QString kNorth = QString::fromStdString(standin::stableUuid("organization:chain:north"));

} // namespace

TEST_F(StoragesStandinTest, TheChainManagerSeesStoragesAndHistoryAndMovesGoods)
{
    const QString org = signInPublishAndSync("chain.manager@demo.kavelo.test");
    ASSERT_EQ(org, kNorth);

    std::unique_ptr<QWidget> page(getScreenForRoute("/storages_screen"));
    auto *storages = page->findChild<StoragesScreen *>();
    // findChild looks at descendants only, so when the route returns the screen itself, the page
    // is tried by cast.
    if (!storages)
        storages = qobject_cast<StoragesScreen *>(page.get());
    ASSERT_NE(storages, nullptr);
    page->show();
    // The tiles come after the page is shown. Inactive storages have tiles too: one of the four is
    // counted as inactive below.
    ASSERT_EVENTUALLY(storages->findChildren<_StorageTile *>().size() == 4);
    EXPECT_FALSE(storages->findChild<QToolButton *>("storages-stock-transfer")->isHidden());
    int inactive = 0;
    for (const _StorageTile *tile : storages->findChildren<_StorageTile *>())
        inactive += tile->storage().isActive ? 0 : 1;
    EXPECT_EQ(inactive, 1);

    TransferHistoryScreen history;
    ASSERT_EVENTUALLY(!history.loading() && history.rows().size() == 4);
    // Each flag adds 0 or 1 per row. The counts are independent of each other, so one transfer may
    // add to more than one of them.
    int reversals = 0, reversed = 0, multi = 0;
    for (const StorageTransferRow &row : history.rows()) {
        reversals += row.isReversal;
        reversed += row.hasBeenReversed;
        multi += row.itemCount == 3;
    }
    EXPECT_EQ(reversals, 1);
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(multi, 1);

    // A storage transfer: one upload transaction, then the server holds it.
    const QString main = QString::fromStdString(standin::stableUuid("storage:chain:north:main"));
    const QString fridge = QString::fromStdString(standin::stableUuid("storage:chain:north:FR"));
    // Any product of the organization will do. On an empty result value(0) gives an empty row
    // instead of failing, and the ASSERT below then stops on the empty id.
    const QString product =
        awaitTask(PowerSyncManager::db().getAll("SELECT id FROM organization_products WHERE organization_id = ? LIMIT 1",
                                                {org}))
            .value(0)
            .value("id")
            .toString();
    ASSERT_FALSE(product.isEmpty());
    // The same product is sent in two lines, of 1 and 2, so the transfer has to cope with a
    // product that appears twice.
    const QString transfer = awaitTask(registry->get<StoragesService>().executeMultiItemTransfer(
        org, main, fridge, {{product, 1.0, std::nullopt, std::nullopt}, {product, 2.0, std::nullopt, std::nullopt}},
        QString("stand-in check")));
    // The transfer, its items and its stock movements are separate tables. All three are checked,
    // since the header alone could arrive before the rest; the wait ends after 30000 ms.
    ASSERT_EVENTUALLY_WITHIN(!server->row("storage_transfers", transfer.toStdString()).is_null() &&
                                 onServer("storage_transfer_items", "storage_transfer_id", transfer) &&
                                 onServer("organization_product_transactions", "transfer_id", transfer),
                             30000);

    // The send screen offers the south branch; a send through it reaches the server.
    auto *send = new ChainGoodsTransferSendScreen(false);
    AppNavigator::push("ChainGoodsTransferSendScreen", send);
    ASSERT_EVENTUALLY(!send->loading());
    // Stops the test unless there is exactly one sibling, as first() on the next line needs a list
    // that is not empty.
    ASSERT_EQ(send->siblings().size(), 1);
    EXPECT_EQ(send->siblings().first().name, "Kavelo Chain South");
    // The screen picks a product by name, while the test holds only the organization's product id.
    // The name is stored in products and is reached through product_id.
    const QString name =
        awaitTask(PowerSyncManager::db().getAll("SELECT p.name FROM organization_products op JOIN products p ON p.id = "
                                                "op.product_id WHERE op.id = ?",
                                                {product}))
            .value(0)
            .value("name")
            .toString();
    send->chooseProduct(name);
    send->findChild<QLineEdit *>("chain-send-qty")->setText("1");
    send->_addToCart();
    ASSERT_EQ(send->_cart().size(), 1);
    // The submit waits for the confirmation dialog. Awaiting it here would block the lines that
    // answer that dialog, so it runs detached.
    startDetached(send->_submit(), send);
    ConfirmDialogBody *dialog = nullptr;
    // The assignment sits inside the condition, so each poll searches again until the dialog has
    // been built.
    ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
    dialog->finish(true);
    std::string sentId;
    // The id of the transfer is unknown until the detached submit has written it, so each poll
    // looks it up anew before asking the server.
    ASSERT_EVENTUALLY_WITHIN(
        ([&] {
            // The test enters no notes, which narrows the search together with the sending branch
            // and the status; the newest match is taken.
            const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll(
                "SELECT id FROM chain_transfers WHERE notes IS NULL AND from_organization_id = ? AND status = 'sent' "
                "ORDER BY created_at DESC LIMIT 1", {org}));
            sentId = rows.isEmpty() ? std::string() : rows.first().value("id").toString().toStdString();
            return !sentId.empty() && !server->row("chain_transfers", sentId).is_null() &&
                   onServer("chain_transfer_items", "chain_transfer_id", QString::fromStdString(sentId));
        }()),
        30000);
}
