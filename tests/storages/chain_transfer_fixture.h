/*
 * Seeds a chain of two branches and gives tests short helpers to switch sides, add stock and read
 * back what a transfer wrote. SetUp leaves the user signed in at org-1; as() signs the same user
 * in again with another active role, so one test can send as one branch and receive as the other.
 * The status, movement and item helpers query the tables directly, so they show what was written
 * and not what the service reports.
 */
#pragma once

#include "storages_fixture.h"

namespace storages_test {

// North (org-1) and South (org-2) share manager mgr; the user holds both roles.
class ChainTransferTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Seeding needs the database that the base SetUp prepares, so a fatal failure there ends
        // the setup here.
        if (HasFatalFailure())
            return;
        org("org-1", "mgr", "North");
        org("org-2", "mgr", "South");
        storage("st-1", "org-1", "Main N", 1);
        storage("st-2", "org-2", "Main S", 1);
        sql("INSERT INTO products (id, name) VALUES ('p-a', 'Alpha'), ('p-b', 'Beta'), ('p-c', 'Gamma')");
        // Only org-1 gets product rows; org-2 starts without rows for these products, and p-c
        // belongs to neither branch.
        product("op-a", "org-1", "p-a", 2, 9);
        product("op-b", "org-1", "p-b", 3, 0);
        asNorth();
    }
    // The sell price is a QVariant so that a test can pass null, which linesOf() keeps apart from
    // 0.
    void product(const QString &id, const QString &orgId, const QString &productId, double cost, QVariant sell)
    {
        sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit) "
            "VALUES (?, ?, ?, ?, ?, 0)",
            {id, orgId, productId, cost, sell});
    }
    void batch(const QString &id, const QString &op, const QString &orgId, const QString &expiry, const QString &qty)
    {
        sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES (?, ?, ?, ?)",
            {id, op, orgId, expiry});
        // The batch row carries no quantity; this 'in' movement brings it in. It is booked in
        // st-1, the storage of org-1, and binds the organization before the product, the reverse
        // of the insert above.
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
            "type, quantity, cost_price, expire_date, batch_id) VALUES (uuid(), ?, ?, 'st-1', 'in', ?, 0, ?, ?)",
            {orgId, op, qty, expiry, id});
    }
    void as(const QString &orgId, const QString &name, Json permissions = Json::array({"chain_transfer_send",
                                                                                        "chain_transfer_accept"}))
    {
        const Json roles = Json::array({roleJson("org-1", "North", "mgr", "employee", permissions),
                                        roleJson("org-2", "South", "mgr", "employee", permissions)});
        // Both roles carry the same permissions; what changes is which of them is active.
        signIn("user-1", roleJson(orgId, name, "mgr", "employee", permissions), roles);
    }
    void asNorth(Json permissions = Json::array({"chain_transfer_send", "chain_transfer_accept"}))
    {
        as("org-1", "North", permissions);
    }
    void asSouth() { as("org-2", "South"); }
    QString status(const QString &id)
    {
        return query("SELECT status FROM chain_transfers WHERE id = ?", {id}).value(0).value("status").toString();
    }
    syncdb::Rows movements(const QString &transferId, const QString &orgId, const QString &type)
    {
        // Soft-deleted movements are left out, and sorting by quantity from high to low lets tests
        // pick rows by index.
        return query("SELECT * FROM organization_product_transactions WHERE chain_transfer_id = ? AND organization_id = ? "
                     "AND type = ? AND deleted_at IS NULL ORDER BY quantity DESC",
                     {transferId, orgId, type});
    }
    syncdb::Rows items(const QString &transferId)
    {
        // product_id settles the order of lines created at the same moment, which linesOf() needs
        // to pair quantities by position.
        return query("SELECT * FROM chain_transfer_items WHERE chain_transfer_id = ? ORDER BY created_at, product_id",
                     {transferId});
    }
    // Builds receipt lines by pairing the n-th item with the n-th received quantity. It stops at
    // the shorter list, so items without a quantity get no line, and a null sell price stays unset
    // instead of becoming 0.
    QList<ChainReceiptLine> linesOf(const QString &transferId, const QList<double> &received)
    {
        QList<ChainReceiptLine> lines;
        const syncdb::Rows rows = items(transferId);
        for (int i = 0; i < rows.size() && i < received.size(); ++i)
            lines << ChainReceiptLine{rows[i].value("id").toString(), rows[i].value("product_id").toString(), received[i],
                                      rows[i].value("cost_price").toDouble(),
                                      rows[i].value("sell_price").isNull()
                                          ? std::nullopt
                                          : std::optional<double>(rows[i].value("sell_price").toDouble())};
        return lines;
    }
    double onHand(const QString &op) { return awaitTask(ChainTransferService::onHandForOrgProduct(op)); }
    // Runs the task and returns the text of an E it throws, or "no failure" if it completes. An
    // exception of another type passes through and fails the test, so the expected kind is checked
    // as well as the text.
    template <typename E>
    QString failureOf(QCoro::Task<void> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const E &e) {
            return e.toString();
        }
        return QStringLiteral("no failure");
    }
};

} // namespace storages_test
