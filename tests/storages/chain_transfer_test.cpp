#include "chain_transfer_fixture.h"
#include "core/error/state_errors.h"
#include "support/eventually.h"

#include <QTest>
#include <QUuid>

using namespace storages_test;


TEST_F(ChainTransferTest, SendSplitsOverBatchesAndWritesOneTransaction)
{
    batch("b-jan", "op-a", "org-1", "2026-01-31", "4");
    batch("b-may", "op-a", "org-1", "2026-05-31", "3");
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 10}, {"op-b", 2}}, QString("  rush  ")));

    const syncdb::Row t = query("SELECT * FROM chain_transfers WHERE id = ?", {id}).value(0);
    EXPECT_EQ(t.value("status").toString(), "sent");
    EXPECT_EQ(t.value("chain_key").toString(), "mgr");
    EXPECT_EQ(t.value("notes").toString(), "rush");
    EXPECT_EQ(t.value("is_pull_request").toInt(), 0);
    EXPECT_TRUE(t.value("requested_at").isNull());
    // Stock on hand: the average cost of the batches' stock is 0, so op-a's last cost stays.
    const syncdb::Rows its = items(id);
    ASSERT_EQ(its.size(), 2);
    EXPECT_EQ(its[0].value("qty_sent").toString(), "10.0");
    EXPECT_EQ(its[0].value("expire_date").toString(), "2026-01-31");
    EXPECT_DOUBLE_EQ(its[0].value("sell_price").toDouble(), 9);
    EXPECT_TRUE(its[1].value("sell_price").isNull()); // sell price 0 carries none
    EXPECT_TRUE(its[1].value("expire_date").isNull());
    EXPECT_EQ(its[1].value("qty_sent").toString(), "2.0");

    const syncdb::Rows out = query("SELECT batch_id, quantity, storage_id, description FROM organization_product_transactions "
                                   "WHERE chain_transfer_id = ? AND type = 'out' ORDER BY batch_id, quantity",
                                   {id});
    ASSERT_EQ(out.size(), 4);
    EXPECT_TRUE(out[0].value("batch_id").isNull()); // op-b without batches: one row
    EXPECT_EQ(out[0].value("quantity").toString(), "2.0");
    EXPECT_EQ(out[1].value("batch_id").toString(), "b-jan");
    EXPECT_EQ(out[2].value("batch_id").toString(), "b-jan");
    EXPECT_EQ(QStringList({out[1].value("quantity").toString(), out[2].value("quantity").toString()}),
              QStringList({"3.0", "4.0"}));
    EXPECT_EQ(out[3].value("batch_id").toString(), "b-may");
    EXPECT_EQ(out[3].value("storage_id").toString(), "st-1");
    EXPECT_EQ(out[3].value("description").toString(), "Chain transfer " + id + " (send/out)");
    EXPECT_DOUBLE_EQ(onHand("op-a"), -3);
    EXPECT_DOUBLE_EQ(query("SELECT cost_value FROM chain_transfers WHERE id = ?", {id}).value(0).value("cost_value").toDouble(),
                     10 * 2 + 2 * 3);
}

TEST_F(ChainTransferTest, SendAndRequestFailuresInOrderWriteNothing)
{
    struct Case {
        QString destination;
        QList<ChainSendItem> items;
        QString text;
    };
    const QList<Case> cases{
        {"org-1", {{"op-a", 1}}, "Invalid argument(s): Destination must be a different branch."},
        {"", {{"op-a", 1}}, "Invalid argument(s): Destination must be a different branch."},
        {"org-2", {}, "Invalid argument(s): No items to send."},
        {"org-2", {{"", 1}}, "Invalid argument(s): organizationProductId cannot be empty"},
        {"org-2", {{"op-a", 1}, {"op-b", 0}}, "Invalid argument(s): quantity must be > 0"},
        {"org-2", {{"op-a", -1}}, "Invalid argument(s): quantity must be > 0"},
    };
    for (const Case &c : cases) {
        QString text;
        try {
            awaitTask(chain->executeSend(c.destination, c.items, std::nullopt));
        } catch (const ArgumentError &e) {
            text = e.toString();
        }
        EXPECT_EQ(text, c.text);
    }
    QString missing;
    try {
        awaitTask(chain->executeSend("org-2", {{"op-zz", 1}}, std::nullopt));
    } catch (const StateError &e) {
        missing = e.toString();
    }
    EXPECT_EQ(missing, "Bad state: Organization product not found: op-zz");
    QString pull;
    try {
        awaitTask(chain->createPullRequest("org-1", {{"p-a", 1}}));
    } catch (const ArgumentError &e) {
        pull = e.toString();
    }
    EXPECT_EQ(pull, "Invalid argument(s): Source must be a different branch.");
    asNorth(Json::array());
    QString permission;
    try {
        awaitTask(chain->executeSend("org-2", {{"op-a", 1}}, std::nullopt));
    } catch (const ChainTransferPermissionError &e) {
        permission = e.toString();
    }
    EXPECT_EQ(permission, "ChainTransferPermissionError(chain_transfer_send)");
    EXPECT_TRUE(query("SELECT id FROM chain_transfers").isEmpty());
    EXPECT_TRUE(query("SELECT id FROM organization_product_transactions WHERE chain_transfer_id IS NOT NULL").isEmpty());
}

TEST_F(ChainTransferTest, ReceiptPartialFractionalDustAndRecords)
{
    batch("b-jan", "op-a", "org-1", "2026-01-31", "10");
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 5}, {"op-b", 4}}, std::nullopt));
    // South already keeps Beta with its own sell price and a batch of the same expiry as nothing.
    product("op-s-b", "org-2", "p-b", 1, 12);
    asSouth();
    QList<ChainReceiptLine> lines = linesOf(id, {2.5, 0.0004});
    lines[1].sellPrice = 15;
    awaitTask(chain->acceptTransfer(id, lines));
    EXPECT_EQ(status(id), "partially_received");
    const syncdb::Rows its = items(id);
    EXPECT_EQ(its[0].value("qty_received").toString(), "2.5");
    EXPECT_EQ(its[1].value("qty_received").toString(), "0");
    const syncdb::Rows in = movements(id, "org-2", "in");
    ASSERT_EQ(in.size(), 1); // the dust line writes no movement
    EXPECT_EQ(in[0].value("quantity").toString(), "2.5");
    EXPECT_EQ(in[0].value("storage_id").toString(), "st-2");
    EXPECT_EQ(in[0].value("expire_date").toString(), "2026-01-31");
    // A new record for Alpha with the transfer's prices, a new batch for its expiry.
    const syncdb::Row rec = query("SELECT * FROM organization_products WHERE organization_id = 'org-2' AND product_id = 'p-a'").value(0);
    EXPECT_DOUBLE_EQ(rec.value("cost_price").toDouble(), 2);
    EXPECT_DOUBLE_EQ(rec.value("sell_price").toDouble(), 9);
    EXPECT_EQ(rec.value("reorder_limit").toInt(), 0);
    EXPECT_EQ(query("SELECT organization_id FROM product_batches WHERE id = ?", {in[0].value("batch_id")}).value(0)
                  .value("organization_id").toString(), "org-2");
    // A second receipt is refused by status, nothing written.
    QString again;
    try {
        awaitTask(chain->acceptTransfer(id, linesOf(id, {5, 4})));
    } catch (const StateError &e) {
        again = e.toString();
    }
    EXPECT_EQ(again, "Bad state: This transfer is no longer receivable (partially_received).");
    EXPECT_EQ(movements(id, "org-2", "in").size(), 1);
}

TEST_F(ChainTransferTest, ReceiptInFullKeepsOwnSellPriceAndReusesBatch)
{
    batch("b-jan", "op-a", "org-1", "2026-01-31", "10");
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 5}}, std::nullopt));
    product("op-s-a", "org-2", "p-a", 1, 12);
    sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
        "VALUES ('b-s', 'op-s-a', 'org-2', '2026-01-31')");
    // The receiving pharmacy only may receive.
    QString wrongSide;
    try {
        awaitTask(chain->acceptTransfer(id, linesOf(id, {5})));
    } catch (const StateError &e) {
        wrongSide = e.toString();
    }
    EXPECT_EQ(wrongSide, "Bad state: Only the receiving branch can receive this transfer.");
    asSouth();
    QString nothing;
    try {
        awaitTask(chain->acceptTransfer(id, linesOf(id, {0.0004})));
    } catch (const ArgumentError &e) {
        nothing = e.toString();
    }
    EXPECT_EQ(nothing, "Invalid argument(s): Nothing to receive.");
    // A line of another transfer is not booked.
    QList<ChainReceiptLine> lines = linesOf(id, {5});
    lines << ChainReceiptLine{"foreign-item", "p-c", 3, 1, std::nullopt};
    awaitTask(chain->acceptTransfer(id, lines));
    EXPECT_EQ(status(id), "received");
    const syncdb::Rows in = movements(id, "org-2", "in");
    ASSERT_EQ(in.size(), 1);
    EXPECT_EQ(in[0].value("quantity").toString(), "5");
    EXPECT_EQ(in[0].value("batch_id").toString(), "b-s");
    const syncdb::Row rec = query("SELECT cost_price, sell_price FROM organization_products WHERE id = 'op-s-a'").value(0);
    EXPECT_DOUBLE_EQ(rec.value("cost_price").toDouble(), 2);
    EXPECT_DOUBLE_EQ(rec.value("sell_price").toDouble(), 12);
}

TEST_F(ChainTransferTest, RefusalsByStatusAndSide)
{
    const QString push = awaitTask(chain->executeSend("org-2", {{"op-a", 1}}, std::nullopt));
    const QString push2 = awaitTask(chain->executeSend("org-2", {{"op-b", 1}}, std::nullopt));
    // The sender may neither reject its own push nor cancel one received.
    EXPECT_EQ(failureOf<StateError>(chain->_setStatusRejected(push)),
              "Bad state: Only the branch the transfer waits for can refuse it.");
    awaitTask(chain->_setStatusRejected("no-such-transfer"));
    asSouth();
    EXPECT_EQ(failureOf<StateError>(chain->cancelTransfer(push)),
              "Bad state: Only the branch that initiated the transfer can cancel it.");
    const QString request = awaitTask(chain->createPullRequest("org-1", {{"p-a", 2}}));
    EXPECT_EQ(failureOf<StateError>(chain->_setStatusRejected(request)),
              "Bad state: Only the branch the transfer waits for can refuse it.");
    awaitTask(chain->_setStatusRejected(push));
    EXPECT_EQ(status(push), "rejected");
    EXPECT_EQ(failureOf<StateError>(chain->_setStatusRejected(push)),
              "Bad state: This transfer can no longer be refused (rejected).");
    awaitTask(chain->acceptTransfer(push2, linesOf(push2, {1})));
    asNorth();
    EXPECT_EQ(failureOf<StateError>(chain->cancelTransfer(push2)), "Bad state: This transfer can no longer be cancelled.");
    awaitTask(chain->_setStatusRejected(request)); // the source declines
    EXPECT_EQ(status(request), "rejected");
}

TEST_F(ChainTransferTest, CancelOfEachKind)
{
    const QString keep = awaitTask(chain->executeSend("org-2", {{"op-a", 1}}, std::nullopt));
    const QString push = awaitTask(chain->executeSend("org-2", {{"op-a", 2}}, std::nullopt));
    awaitTask(chain->cancelTransfer(push));
    EXPECT_EQ(status(push), "cancelled");
    EXPECT_TRUE(movements(push, "org-1", "out").isEmpty());
    EXPECT_EQ(movements(keep, "org-1", "out").size(), 1);
    EXPECT_DOUBLE_EQ(onHand("op-a"), -1);

    asSouth();
    const QString request = awaitTask(chain->createPullRequest("org-1", {{"p-a", 2}}, QString("  ")));
    EXPECT_TRUE(query("SELECT notes FROM chain_transfers WHERE id = ?", {request}).value(0).value("notes").isNull());
    awaitTask(chain->cancelTransfer(request));
    EXPECT_EQ(status(request), "cancelled");

    const QString approved = awaitTask(chain->createPullRequest("org-1", {{"p-a", 2}}));
    asNorth();
    awaitTask(chain->approveRequest(approved));
    asSouth();
    EXPECT_EQ(failureOf<StateError>(chain->cancelTransfer(approved)), "Bad state: This transfer can no longer be cancelled.");
}

TEST_F(ChainTransferTest, ApprovalUsesTheNameBasedMovementId)
{
    asSouth();
    const QString request = awaitTask(chain->createPullRequest("org-1", {{"p-a", 5}, {"p-b", 0.5}}));
    const syncdb::Rows its = items(request);
    ASSERT_EQ(its.size(), 2);
    EXPECT_TRUE(its[0].value("cost_price").isNull());
    EXPECT_EQ(query("SELECT qty_sent FROM chain_transfer_items WHERE product_id = 'p-b'").value(0).value("qty_sent").toString(),
              "0.5");
    product("op-s-a", "org-2", "p-a", 1, 0);
    product("op-s-b", "org-2", "p-b", 1, 0);
    EXPECT_EQ(failureOf<StateError>(chain->approveRequest(request)),
              "Bad state: Only the branch asked for the goods can approve this request.");
    asNorth(Json::array());
    EXPECT_EQ(failureOf<ChainTransferPermissionError>(chain->approveRequest(request)),
              "ChainTransferPermissionError(chain_transfer_send)");
    asNorth();
    // A movement with the item's name-based id that was soft-deleted comes back.
    const QString itemA = query("SELECT id FROM chain_transfer_items WHERE product_id = 'p-a'").value(0).value("id").toString();
    const QString idA = ChainTransferService::_approvalMovementId(itemA);
    EXPECT_EQ(idA, QUuid::createUuidV5(QUuid("6ba7b811-9dad-11d1-80b4-00c04fd430c8"), "chain-out:" + itemA)
                       .toString(QUuid::WithoutBraces));
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
        "deleted_at) VALUES (?, 'org-1', 'op-a', 'out', '1', 'x')",
        {idA});
    awaitTask(chain->approveRequest(request));
    EXPECT_EQ(status(request), "sent");
    const syncdb::Row back = query("SELECT * FROM organization_product_transactions WHERE id = ?", {idA}).value(0);
    EXPECT_TRUE(back.value("deleted_at").isNull());
    EXPECT_EQ(back.value("quantity").toString(), "5.0");
    EXPECT_EQ(movements(request, "org-1", "out").size(), 1); // the revived row keeps its own columns
    EXPECT_EQ(query("SELECT COUNT(*) AS n FROM organization_product_transactions WHERE organization_id = 'org-1' AND "
                    "type = 'out' AND deleted_at IS NULL")
                  .value(0).value("n").toInt(),
              2);
    EXPECT_EQ(failureOf<StateError>(chain->approveRequest(request)),
              "Bad state: This request is no longer approvable (sent).");
    // A product the source does not carry.
    asSouth();
    const QString unknown = awaitTask(chain->createPullRequest("org-1", {{"p-c", 1}}));
    asNorth();
    EXPECT_EQ(failureOf<StateError>(chain->approveRequest(unknown)), "Bad state: A requested product is not in your catalog.");
}

TEST_F(ChainTransferTest, ShortfallReturnsLatestExpiryFirstOnce)
{
    struct Case {
        double received;
        QStringList returns; // batch:quantity, latest expiry first
    };
    const QList<Case> cases{{7, {"b-sep:3"}}, {3, {"b-sep:4", "b-mar:3"}}, {10, {}}, {0, {"b-sep:4", "b-mar:6"}}};
    batch("b-mar", "op-a", "org-1", "2026-03-31", "6");
    batch("b-sep", "op-a", "org-1", "2026-09-30", "4");
    for (const Case &c : cases) {
        asNorth();
        const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 10}}, std::nullopt));
        asSouth();
        if (c.received > 0)
            awaitTask(chain->acceptTransfer(id, linesOf(id, {c.received})));
        else { // the line never came: qty_received stays NULL
            sql("UPDATE chain_transfers SET status = 'partially_received' WHERE id = ?", {id});
        }
        asNorth();
        for (int run = 0; run < 2; ++run)
            awaitTask(chain->reconcileShortfallReturns());
        QStringList got;
        for (const syncdb::Row &r : query("SELECT batch_id, quantity FROM organization_product_transactions WHERE "
                                          "chain_transfer_id = ? AND organization_id = 'org-1' AND type = 'in' "
                                          "ORDER BY expire_date DESC",
                                          {id}))
            got << r.value("batch_id").toString() + ":" + r.value("quantity").toString();
        EXPECT_EQ(got, c.returns) << c.received;
        sql("UPDATE organization_product_transactions SET deleted_at = 'x' WHERE chain_transfer_id = ?", {id});
    }
}

TEST_F(ChainTransferTest, ShortfallOfTwoItemsOfOneProductAndApprovedRequests)
{
    // Two lines of one product draw on the same outgoing movement: one return row with the sum.
    const QString id = awaitTask(chain->executeSend("org-2", {{"op-a", 3}, {"op-a", 2}}, std::nullopt));
    sql("UPDATE organization_product_transactions SET cost_price = 0 WHERE chain_transfer_id = ?", {id});
    asSouth();
    awaitTask(chain->acceptTransfer(id, linesOf(id, {1, 1})));
    asNorth();
    awaitTask(chain->reconcileShortfallReturns());
    const syncdb::Rows back = movements(id, "org-1", "in");
    ASSERT_FALSE(back.isEmpty()); // at most one row per outgoing movement, with the sum of its shares
    double sum = 0;
    for (const syncdb::Row &r : back) {
        sum += r.value("quantity").toDouble();
        EXPECT_DOUBLE_EQ(r.value("cost_price").toDouble(), 2); // the item's cost for an outgoing cost of 0
        EXPECT_EQ(r.value("description").toString(), "Chain transfer " + id + " (shortfall return/in)");
    }
    EXPECT_DOUBLE_EQ(sum, 3);
    QStringList outgoing;
    for (const syncdb::Row &out : movements(id, "org-1", "out"))
        outgoing << ChainTransferService::_shortfallReturnRowId(out.value("id").toString());
    for (const syncdb::Row &r : back)
        EXPECT_TRUE(outgoing.contains(r.value("id").toString()));
    EXPECT_EQ(ChainTransferService::_shortfallReturnRowId("m-1"),
              QUuid::createUuidV5(QUuid("2f6a1d18-6f0f-4a8a-9a55-1d5b1e5d0c11"), QString("chain-shortfall-return:m-1"))
                  .toString(QUuid::WithoutBraces));

    // An approved request returns without batch and expiry.
    asSouth();
    const QString request = awaitTask(chain->createPullRequest("org-1", {{"p-b", 4}}));
    asNorth();
    awaitTask(chain->approveRequest(request));
    asSouth();
    awaitTask(chain->acceptTransfer(request, linesOf(request, {1})));
    asNorth();
    awaitTask(chain->reconcileShortfallReturns());
    const syncdb::Rows returned = movements(request, "org-1", "in");
    ASSERT_EQ(returned.size(), 1);
    EXPECT_EQ(returned[0].value("quantity").toString(), "3");
    EXPECT_TRUE(returned[0].value("batch_id").isNull());
    EXPECT_TRUE(returned[0].value("expire_date").isNull());
}

TEST_F(ChainTransferTest, ReversalsOfRejectedAndCancelledRequestsOnly)
{
    const QString rejected = awaitTask(chain->executeSend("org-2", {{"op-a", 2}}, std::nullopt));
    const QString cancelledPush = awaitTask(chain->executeSend("org-2", {{"op-a", 1}}, std::nullopt));
    asSouth();
    awaitTask(chain->_setStatusRejected(rejected));
    const QString request = awaitTask(chain->createPullRequest("org-1", {{"p-a", 2}}));
    asNorth();
    awaitTask(chain->approveRequest(request));
    // Another device cancelled the request while the source approved it; a push cancelled with
    // its rows still there is left alone (its own cancel removes them).
    sql("UPDATE chain_transfers SET status = 'cancelled' WHERE id IN (?, ?)", {request, cancelledPush});
    // Another sender's transfer is never touched.
    sql("INSERT INTO chain_transfers (id, chain_key, from_organization_id, to_organization_id, status, is_pull_request) "
        "VALUES ('t-other', 'mgr', 'org-2', 'org-1', 'rejected', 0)");
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, chain_transfer_id, "
        "type, quantity) VALUES ('m-other', 'org-2', 'op-x', 't-other', 'out', '1')");
    for (int run = 0; run < 2; ++run)
        awaitTask(chain->reconcilePendingReversals());
    EXPECT_TRUE(movements(rejected, "org-1", "out").isEmpty());
    EXPECT_TRUE(movements(request, "org-1", "out").isEmpty());
    EXPECT_EQ(movements(cancelledPush, "org-1", "out").size(), 1);
    EXPECT_EQ(movements("t-other", "org-2", "out").size(), 1);
}

TEST_F(ChainTransferTest, InboxAndReorderReads)
{
    const QString push = awaitTask(chain->executeSend("org-2", {{"op-a", 2}, {"op-b", 1}}, std::nullopt));
    sql("INSERT INTO chain_transfers (id, chain_key, from_organization_id, to_organization_id, status, is_pull_request, "
        "created_at) VALUES ('t-lost', 'mgr', 'org-x', 'org-1', 'sent', 0, '2020-01-01')");
    QList<ChainTransferRow> rows;
    ChainTransfersWatch *watch = chain->watchAll("org-1");
    QObject::connect(watch, &ChainTransfersWatch::results, [&](const QList<ChainTransferRow> &r) { rows = r; });
    ASSERT_TRUE(eventually([&] { return rows.size() == 2; }));
    EXPECT_EQ(rows[0].id, push);
    EXPECT_EQ(rows[0].counterparty_name, "South");
    EXPECT_EQ(rows[0].item_count, 2);
    EXPECT_EQ(rows[0].first_product.value_or(""), "Alpha");
    EXPECT_TRUE(rows[0].cancellableByMe("org-1"));
    EXPECT_TRUE(rows[0].incomingToReceive("org-2"));
    EXPECT_EQ(rows[1].counterparty_name, "—");
    EXPECT_FALSE(rows[1].first_product.has_value());
    delete watch;

    const QList<ChainTransferItemRow> its = awaitTask(ChainTransferService::loadTransferItems(push));
    ASSERT_EQ(its.size(), 2);
    EXPECT_DOUBLE_EQ(its[0].qty_sent, 2);
    EXPECT_FALSE(its[0].qty_received.has_value());

    const ChainReorderResult again = awaitTask(chain->loadReorderLines(push));
    EXPECT_EQ(again.lines.size(), 2);
    EXPECT_EQ(again.lines[0].organizationProductId, "op-a");
    asSouth(); // the south keeps neither product
    const ChainReorderResult none = awaitTask(chain->loadReorderLines(push));
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(none.leftOut, 2);
    const ChainReorderResult request = awaitTask(ChainTransferService::loadReorderRequestLines(push));
    EXPECT_EQ(request.lines.size(), 2);
    EXPECT_TRUE(request.lines[0].organizationProductId.isEmpty());
}
