// Against the stand-in, as the demo chain manager after the first sync: a push from the north branch
// received in part at the south, a pull request approved, a refusal and a cancel. Every write is
// checked as the one upload transaction it queues, then followed to the server and to the other
// branch; the server takes chain rows only from a pharmacy on one of the transfer's two sides.
#include "start_flow/start_fixture.h"

#include "core/session/session_context.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "crypto.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "support/await_task.h"
#include "views/storages/chain_transfer_sheets.h"

#include <httplib.h>
#include <syncdb/database.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Json = nlohmann::ordered_json;

const QString kNorth = QString::fromStdString(standin::stableUuid("organization:chain:north"));
const QString kSouth = QString::fromStdString(standin::stableUuid("organization:chain:south"));
const char *kChainManager = "chain.manager@demo.kavelo.test";

class ChainTransferStandinTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    syncdb::Rows rows(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
    QVariant one(const QString &sql, const QVariantList &params = {})
    {
        const syncdb::Rows found = rows(sql, params);
        return found.isEmpty() ? QVariant() : found.first().values().value(0);
    }
    ChainTransferService &service() { return registry->get<ChainTransferService>(); }

    // Writes with the connection down, so the write's queue entries can be read before they leave.
    // Gives "OP:table" of each entry the write queued, in one transaction unless `transactions` says
    // otherwise (0: any number).
    template <typename Write>
    std::multiset<QString> queuedBy(Write write, int transactions = 1)
    {
        awaitTask(PowerSyncManager::disconnect());
        const int before = one("SELECT COUNT(DISTINCT tx_id) FROM ps_crud").toInt();
        const qint64 lastId = one("SELECT COALESCE(MAX(id), 0) FROM ps_crud").toLongLong();
        write();
        std::multiset<QString> entries;
        if (transactions > 0)
            EXPECT_EQ(one("SELECT COUNT(DISTINCT tx_id) FROM ps_crud").toInt(), before + transactions);
        for (const syncdb::Row &row : rows("SELECT data FROM ps_crud WHERE id > ? ORDER BY id", {lastId})) {
            const Json entry = Json::parse(row.value("data").toString().toStdString());
            entries.insert(QString::fromStdString(entry.value("op", std::string()) + ":" + entry.value("type", std::string())));
        }
        return entries;
    }
    // Reconnects and waits until the queue is empty.
    void upload()
    {
        awaitTask(PowerSyncManager::resumeConnection());
        ASSERT_EVENTUALLY_WITHIN(one("SELECT COUNT(*) FROM ps_crud").toInt() == 0, 30000);
    }
    std::string serverField(const char *table, const QString &id, const char *field)
    {
        const Json row = server->row(table, id.toStdString());
        return row.is_object() && row.contains(field) && row[field].is_string() ? row[field].get<std::string>() : std::string();
    }
    // The chain manager moves to the other branch; waits until the branch's own rows have replaced the
    // other's and the transfer reads the expected status.
    void switchTo(const QString &organizationId, const QString &other, const QString &transferId, const QString &status)
    {
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles);
        std::optional<Roles> chosen;
        for (const Roles &role : *user->roles)
            if (role.organization && role.organization->id == organizationId)
                chosen = role;
        ASSERT_TRUE(chosen.has_value());
        awaitTask(registry->get<AuthService>().saveSelectedRole(*chosen));
        SessionState session;
        session.userId = user->id.value_or(QString());
        session.organizationId = organizationId;
        SessionContext::publish(session);
        ChainTransferService::resetCachesForTests();
        awaitTask(PowerSyncManager::reconnectWithCurrentRole());
        ASSERT_EVENTUALLY_WITHIN(
            one("SELECT COUNT(*) FROM organization_products WHERE organization_id = ?", {organizationId}).toInt() > 0 &&
                one("SELECT COUNT(*) FROM organization_products WHERE organization_id = ?", {other}).toInt() == 0 &&
                one("SELECT COUNT(*) FROM employees WHERE organization_id = ?", {organizationId}).toInt() > 0 &&
                one("SELECT status FROM chain_transfers WHERE id = ?", {transferId}).toString() == status,
            30000);
    }
    double siblingStock(const QString &organizationId, const QString &productId)
    {
        return one("SELECT available_qty FROM chain_stock_snapshot WHERE organization_id = ? AND product_id = ?",
                   {organizationId, productId})
            .toDouble();
    }
    double onHand(const QString &organizationProductId)
    {
        return awaitTask(ChainTransferService::onHandForOrgProduct(organizationProductId));
    }
};

} // namespace

TEST_F(ChainTransferStandinTest, PushReceivedInPartRequestApprovedRefusalAndCancelBetweenTheDemoBranches)
{
    ASSERT_EQ(signInPublishAndSync(kChainManager), kNorth);

    // A north product the south also keeps, with two batches in stock, the earliest smaller than what
    // is sent; and one the south does not keep.
    const syncdb::Rows split = rows(
        "SELECT op.id AS op, op.product_id AS product, "
        " (SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) ELSE -CAST(t.quantity AS REAL) END) "
        "  FROM organization_product_transactions t WHERE t.batch_id = b.id AND t.deleted_at IS NULL) AS first_qty "
        "FROM organization_products op JOIN product_batches b ON b.organization_product_id = op.id "
        "WHERE op.organization_id = ? AND b.expire_date = (SELECT MIN(expire_date) FROM product_batches "
        " WHERE organization_product_id = op.id AND deleted_at IS NULL) "
        "AND (SELECT COUNT(*) FROM product_batches WHERE organization_product_id = op.id AND deleted_at IS NULL) = 2 "
        "AND EXISTS (SELECT 1 FROM chain_stock_snapshot s WHERE s.organization_id = ? AND s.product_id = op.product_id) "
        "AND NOT EXISTS (SELECT 1 FROM chain_transfer_items i WHERE i.product_id = op.product_id) "
        "ORDER BY op.id LIMIT 1",
        {kNorth, kSouth});
    ASSERT_EQ(split.size(), 1);
    const QString splitOp = split.first().value("op").toString();
    const QString splitProduct = split.first().value("product").toString();
    const double firstBatch = split.first().value("first_qty").toDouble();
    ASSERT_GT(firstBatch, 0);
    const double splitQty = firstBatch + 2;
    ASSERT_GE(onHand(splitOp), splitQty);
    const syncdb::Rows lacking = rows(
        "SELECT op.id AS op, op.product_id AS product FROM organization_products op WHERE op.organization_id = ? "
        "AND NOT EXISTS (SELECT 1 FROM chain_stock_snapshot s WHERE s.organization_id = ? AND s.product_id = op.product_id) "
        "AND (SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) ELSE -CAST(t.quantity AS REAL) END) "
        " FROM organization_product_transactions t WHERE t.organization_product_id = op.id AND t.deleted_at IS NULL) >= 1 "
        "ORDER BY op.id LIMIT 1",
        {kNorth, kSouth});
    ASSERT_EQ(lacking.size(), 1);
    const QString lackingOp = lacking.first().value("op").toString();
    const QString lackingProduct = lacking.first().value("product").toString();
    const double northSplitBefore = onHand(splitOp);
    const double southSplitBefore = siblingStock(kSouth, splitProduct);

    // The push: the transfer, its two lines and three "out" rows (one line over two batches).
    QString pushId;
    std::multiset<QString> queued = queuedBy([&] {
        pushId = awaitTask(service().executeSend(kSouth, {{splitOp, splitQty}, {lackingOp, 1}}, QString("Stand-in push")));
    });
    queued.erase("PUT:shortage_items"); // the reorder limit may be crossed
    EXPECT_EQ(queued, (std::multiset<QString>{"PUT:chain_transfers", "PUT:chain_transfer_items", "PUT:chain_transfer_items",
                                              "PUT:organization_product_transactions",
                                              "PUT:organization_product_transactions",
                                              "PUT:organization_product_transactions"}));
    const syncdb::Rows outs = rows("SELECT id, organization_product_id, quantity, batch_id FROM organization_product_transactions "
                                   "WHERE chain_transfer_id = ? AND type = 'out' ORDER BY quantity",
                                   {pushId});
    ASSERT_EQ(outs.size(), 3);
    std::map<QString, QStringList> outQuantities;
    for (const syncdb::Row &row : outs) {
        outQuantities[row.value("organization_product_id").toString()] << row.value("quantity").toString();
        EXPECT_FALSE(row.value("batch_id").toString().isEmpty());
    }
    QStringList splitShares = outQuantities[splitOp];
    QStringList expectedShares{QString::number(firstBatch, 'f', 1), "2.0"};
    std::sort(splitShares.begin(), splitShares.end());
    std::sort(expectedShares.begin(), expectedShares.end());
    EXPECT_EQ(splitShares, expectedShares);
    EXPECT_EQ(outQuantities[lackingOp], QStringList{"1.0"});
    EXPECT_EQ(one("SELECT qty_sent FROM chain_transfer_items WHERE chain_transfer_id = ? AND product_id = ?",
                  {pushId, splitProduct})
                  .toString(),
              QString::number(splitQty, 'f', 1));
    EXPECT_DOUBLE_EQ(onHand(splitOp), northSplitBefore - splitQty);
    upload();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(serverField("chain_transfers", pushId, "status"), "sent");
    EXPECT_EQ(serverField("organization_product_transactions", outs.first().value("id").toString(), "type"), "out");

    // A pharmacy outside the transfer's two sides cannot write it.
    {
        httplib::Client c("127.0.0.1", server->restPort());
        const Json login{{"email", kDemoManager}, {"password", kDemoPassword}, {"rememberMe", 1}};
        auto r = c.Post("/auth/login", login.dump(), "application/json");
        ASSERT_TRUE(r && r->status == 200);
        const std::string token = Json::parse(r->body)["data"]["token"].get<std::string>();
        const std::string demoPharmacy = standin::stableUuid("organization:demo");
        const Json body{{"organization_id", demoPharmacy},
                        {"operations", Json::array({Json{{"op", "PATCH"}, {"table", "chain_transfers"},
                                                         {"id", pushId.toStdString()}, {"data", {{"status", "rejected"}}}}})}};
        auto u = c.Post("/powersync/upload", httplib::Headers{{"Authorization", "Bearer " + token}}, body.dump(),
                        "application/json");
        ASSERT_TRUE(u);
        EXPECT_EQ(u->status, 403);
        EXPECT_EQ(serverField("chain_transfers", pushId, "status"), "sent");
    }

    // At the south: the north's stock has followed; the receive sheet takes all but two of the split line.
    switchTo(kSouth, kNorth, pushId, "sent");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_DOUBLE_EQ(siblingStock(kNorth, splitProduct), northSplitBefore - splitQty);
    const QList<ChainTransferItemRow> lines = awaitTask(ChainTransferService::loadTransferItems(pushId));
    ASSERT_EQ(lines.size(), 2);
    queued = queuedBy([&] {
        AppSheet::Options options;
        const QString id = pushId;
        AppSheet::open(&window, [id](bool inSheet) -> QWidget * { return new _AcceptSheet(id, inSheet); }, options);
        _AcceptSheet *sheet = nullptr;
        ASSERT_TRUE(eventually([&] { return (sheet = window.findChild<_AcceptSheet *>()) && !sheet->loading(); }));
        const QList<QLineEdit *> boxes = sheet->findChildren<QLineEdit *>("chain-receive-boxes");
        ASSERT_EQ(boxes.size(), 2);
        for (QLineEdit *field : sheet->findChildren<QLineEdit *>("chain-receive-strips"))
            field->setText("");
        for (QLineEdit *field : sheet->findChildren<QLineEdit *>("chain-receive-pills"))
            field->setText("");
        for (int i = 0; i < lines.size(); ++i)
            boxes[i]->setText(lines[i].product_id == splitProduct ? QString::number(splitQty - 2) : QString("1"));
        EXPECT_DOUBLE_EQ(sheet->_totalReturning(), 2);
        sheet->findChild<QPushButton *>("chain-sheet-confirm")->click();
        ConfirmDialogBody *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
        dialog->finish(true);
        ASSERT_EVENTUALLY(one("SELECT status FROM chain_transfers WHERE id = ?", {pushId}).toString() ==
                          "partially_received");
    });
    // The kept product's record takes the cost, the new one is made; each gets its batch and "in" row.
    std::multiset<QString> expected{"PATCH:organization_products", "PUT:organization_products",
                                    "PUT:organization_product_transactions", "PUT:organization_product_transactions",
                                    "PATCH:chain_transfer_items", "PATCH:chain_transfer_items", "PATCH:chain_transfers"};
    for (const QString &entry : queued)
        if (entry == "PUT:product_batches")
            expected.insert(entry);
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(one("SELECT qty_received FROM chain_transfer_items WHERE chain_transfer_id = ? AND product_id = ?",
                  {pushId, splitProduct})
                  .toString(),
              QString::number(splitQty - 2));
    const QString southLacking =
        one("SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ?", {kSouth, lackingProduct})
            .toString();
    ASSERT_FALSE(southLacking.isEmpty());
    EXPECT_DOUBLE_EQ(onHand(southLacking), 1);

    // The south asks the north twice; it cancels one request and refuses the seeded push waiting for it.
    QString requestId, cancelledRequest;
    queued = queuedBy([&] { requestId = awaitTask(service().createPullRequest(kNorth, {{splitProduct, 3}})); });
    EXPECT_EQ(queued, (std::multiset<QString>{"PUT:chain_transfers", "PUT:chain_transfer_items"}));
    queued = queuedBy([&] { cancelledRequest = awaitTask(service().createPullRequest(kNorth, {{lackingProduct, 1}})); });
    queued = queuedBy([&] { awaitTask(service().cancelTransfer(cancelledRequest)); });
    EXPECT_EQ(queued, (std::multiset<QString>{"PATCH:chain_transfers"}));
    const QString waiting =
        one("SELECT id FROM chain_transfers WHERE to_organization_id = ? AND status = 'sent' AND id <> ? ORDER BY created_at "
            "LIMIT 1",
            {kSouth, pushId})
            .toString();
    ASSERT_FALSE(waiting.isEmpty());
    queued = queuedBy([&] { awaitTask(service()._setStatusRejected(waiting)); });
    EXPECT_EQ(queued, (std::multiset<QString>{"PATCH:chain_transfers"}));
    upload();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(serverField("chain_transfers", pushId, "status"), "partially_received");
    EXPECT_EQ(serverField("chain_transfers", cancelledRequest, "status"), "cancelled");
    EXPECT_EQ(serverField("chain_transfers", waiting, "status"), "rejected");
    EXPECT_EQ(serverField("chain_transfers", requestId, "status"), "requested");
    const double southSplitAfter = southSplitBefore + (splitQty - 2);

    // Back at the north: the south's stock has followed; the shortfall of two comes back once.
    switchTo(kNorth, kSouth, pushId, "partially_received");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EVENTUALLY_WITHIN(std::abs(siblingStock(kSouth, splitProduct) - southSplitAfter) < 1e-9, 30000);
    // One write transaction per transfer: the seeded partial receipt and refusal are repaired too.
    queued = queuedBy(
        [&] {
            awaitTask(service().reconcileShortfallReturns());
            awaitTask(service().reconcilePendingReversals());
        },
        0);
    const syncdb::Rows returns = rows("SELECT id, quantity FROM organization_product_transactions WHERE chain_transfer_id = ? "
                                      "AND type = 'in' AND organization_id = ? AND deleted_at IS NULL",
                                      {pushId, kNorth});
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns.first().value("quantity").toString(), "2");
    QStringList returnIds;
    for (const syncdb::Row &row : outs)
        returnIds << ChainTransferService::_shortfallReturnRowId(row.value("id").toString());
    EXPECT_TRUE(returnIds.contains(returns.first().value("id").toString()));
    EXPECT_DOUBLE_EQ(onHand(splitOp), northSplitBefore - splitQty + 2);
    EXPECT_GE(queued.count("PUT:organization_product_transactions"), 1u);
    // The refused push's "out" rows are gone.
    EXPECT_EQ(one("SELECT COUNT(*) FROM organization_product_transactions WHERE chain_transfer_id = ? AND type = 'out' "
                  "AND deleted_at IS NULL",
                  {waiting})
                  .toInt(),
              0);
    // A second opening writes nothing.
    const int queueLength = one("SELECT COUNT(*) FROM ps_crud").toInt();
    awaitTask(service().reconcileShortfallReturns());
    awaitTask(service().reconcilePendingReversals());
    EXPECT_EQ(one("SELECT COUNT(*) FROM ps_crud").toInt(), queueLength);

    // The north approves the request: one "out" row under the line's name-based id.
    queued = queuedBy([&] { awaitTask(service().approveRequest(requestId)); });
    queued.erase("PUT:shortage_items");
    EXPECT_EQ(queued, (std::multiset<QString>{"PUT:organization_product_transactions", "PATCH:chain_transfer_items",
                                              "PATCH:chain_transfers"}));
    const QString requestItem =
        one("SELECT id FROM chain_transfer_items WHERE chain_transfer_id = ?", {requestId}).toString();
    EXPECT_EQ(one("SELECT quantity FROM organization_product_transactions WHERE id = ?",
                  {ChainTransferService::_approvalMovementId(requestItem)})
                  .toString(),
              "3.0");
    // And cancels a push of its own: its "out" rows go with it.
    QString cancelledPush;
    queuedBy([&] { cancelledPush = awaitTask(service().executeSend(kSouth, {{lackingOp, 1}}, std::nullopt)); });
    const double beforeCancel = onHand(lackingOp);
    queued = queuedBy([&] { awaitTask(service().cancelTransfer(cancelledPush)); });
    EXPECT_EQ(queued, (std::multiset<QString>{"PATCH:organization_product_transactions", "PATCH:chain_transfers"}));
    EXPECT_DOUBLE_EQ(onHand(lackingOp), beforeCancel + 1);
    upload();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(serverField("chain_transfers", requestId, "status"), "sent");
    EXPECT_EQ(serverField("chain_transfers", cancelledPush, "status"), "cancelled");
    EXPECT_EQ(serverField("organization_product_transactions", returns.first().value("id").toString(), "type"), "in");
    EXPECT_EQ(serverField("organization_product_transactions", ChainTransferService::_approvalMovementId(requestItem), "type"),
              "out");
}
