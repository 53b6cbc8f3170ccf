// The suppliers and the shortage list against the stand-in with the demo pharmacy: the seeded
// suppliers page in balance order, and a stock-out that crosses a reorder limit reaches the server
// as one upload transaction with its shortage row, which a second device then downloads.
#include "controllers/suppliers/licensed_suppliers_controller.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/licensed_suppliers_service/licensed_suppliers_service.h"
#include "purchasing_standin_fixture.h"
#include "services/shortages/reorder_limit_shortage.h"

#include <QTemporaryDir>

// The test runs in a fixed order: check the seeded page, write while offline, read the queue,
// upload, then download on a second device. A later step uses the ids found by an earlier one, so
// a fatal assertion stops the test before an empty id is used.
TEST_F(PurchasingStandinTest, SeededSuppliersPageInBalanceOrderAndAStockOutListsItsShortageOnEveryDevice)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    const QString organizationId = demoOrganizationId;
    SuppliersRepository repository;
    const Result<QList<SupplierWithUser>> page = awaitTask(repository.getPage(0));
    ASSERT_TRUE(page.isRight());
    ASSERT_EQ(page.value().size(), 13);
    // Neighbouring pairs are compared, so equal balances may follow each other in either order.
    for (int i = 1; i < page.value().size(); ++i)
        EXPECT_GE(page.value()[i - 1].calculatedBalance, page.value()[i].calculatedBalance);
    EXPECT_EQ(page.value().first().user.name, QStringLiteral("شركة دار الدواء للتوزيع"));
    EXPECT_EQ(page.value().last().user.name, QStringLiteral("مستودع الحياة الطبي"));
    // A negative last balance shows that the order is by signed value. Sorted by magnitude, this
    // supplier could stand higher.
    EXPECT_LT(page.value().last().calculatedBalance, 0);
    // A missing name becomes an empty string here, so null and empty names fail alike.
    for (const SupplierWithUser &s : page.value())
        EXPECT_FALSE(s.user.name.value_or(QString()).isEmpty());

    // A product of a pending order request, above its reorder limit; a sale takes it down to the limit.
    const syncdb::Rows stock = rowsOf(
        "SELECT op.id, op.product_id, CAST(op.reorder_limit AS REAL) AS reorder_limit, "
        "(SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) ELSE -CAST(t.quantity AS REAL) END) "
        " FROM organization_product_transactions t WHERE t.organization_product_id = op.id AND t.deleted_at IS NULL) AS on_hand "
        "FROM organization_products op JOIN order_request_items ori ON ori.organization_product_id = op.id "
        "WHERE op.organization_id = ? AND ori.quantity = 10 LIMIT 1",
        {organizationId});
    ASSERT_EQ(stock.size(), 1);
    const QString orgProductId = stock.first().value("id").toString();
    const QString productId = stock.first().value("product_id").toString();
    // The sale takes exactly what lies above the limit: with 30 on hand and a limit of 10 it would
    // be 20, leaving 10. Reaching the limit must therefore already count as crossing it. The check
    // below rejects a product already at or under its limit, which would give a sale of zero or
    // less.
    const double sold = stock.first().value("on_hand").toDouble() - stock.first().value("reorder_limit").toDouble();
    ASSERT_GT(sold, 0);
    // With no earlier entry for the product, the lookup by product_id further down can find only
    // the row this sale creates.
    ASSERT_EQ(rowsOf("SELECT id FROM shortage_items WHERE product_id = ?", {productId}).size(), 0);

    // The connection is cut before the write so that the transaction stays in the upload queue.
    // While connected, it could be uploaded before the test reads it.
    awaitTask(PowerSyncManager::disconnect());
    QStringList added;
    const QString org = organizationId;
    const QString sale = QStringLiteral(
        "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
        "created_at, updated_at) VALUES (uuid(), ?, ?, 'out', ?, '2026-12-01T10:00:00.000', '2026-12-01T10:00:00.000')");
    const QVariantList movement{org, orgProductId, QString::number(sold)};
    const ReorderLimitShortage::QuantitiesTaken taken{{orgProductId, sold}};
    // The sale and the shortage check share one write transaction, which is what makes them one
    // upload transaction. The lambda captures by reference, which holds because awaitTask returns
    // only after the coroutine has ended.
    awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute(sale, movement);
        // This runs after the sale on the same context, so the shortage row is queued second, as
        // the table list below expects.
        added = co_await ReorderLimitShortage::addCrossed(tx, org, taken);
    }));
    // The quantities go in under the organization product's id, but the answer holds product ids,
    // the key that shortage_items uses.
    ASSERT_EQ(added, QStringList{productId});
    const std::optional<syncdb::CrudTransaction> queued = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(queued.has_value());
    // The entries are written as "operation:table" in queue order, so a missing row, an extra row
    // or a swapped order fails the comparison.
    QStringList tables;
    for (const syncdb::CrudEntry &e : queued->crud)
        tables << e.op + ":" + e.table;
    EXPECT_EQ(tables, (QStringList{"PUT:organization_product_transactions", "PUT:shortage_items"}));
    // The shortage row's id is not known to the test beforehand. It is read back locally so that
    // the same row can be looked for on the server and on the second device.
    const QString shortageId = rowsOf("SELECT id FROM shortage_items WHERE product_id = ?", {productId}).first().value("id").toString();

    uploadUntilServerHas("shortage_items", shortageId);
    // A failed ASSERT inside a helper leaves only that helper, so the test has to check for it
    // before going on.
    ASSERT_FALSE(HasFatalFailure());

    // A second device of the pharmacy downloads the entry with the movement.
    QTemporaryDir deviceDir;
    // The client is given a pointer to the database, so the database is declared first and
    // destroyed after it. The temporary directory stands before both and is removed last.
    syncdb::Database device;
    syncdb::SyncClient client(&device);
    syncSecondDevice(device, client, deviceDir.filePath("device.db"));
    ASSERT_FALSE(HasFatalFailure());
    // Parameters bind in the order of the question marks in the text: the subquery's product id
    // comes before the shortage id of the outer WHERE.
    const syncdb::Row received = awaitTask(device.get("SELECT product_id, quantity, created_by_employee_id, "
                                                      "(SELECT COUNT(*) FROM organization_product_transactions "
                                                      " WHERE organization_product_id = ? AND type = 'out') AS outs "
                                                      "FROM shortage_items WHERE id = ?",
                                                      {orgProductId, shortageId}));
    EXPECT_EQ(received.value("product_id").toString(), productId);
    // An entry listed by the reorder limit carries neither a quantity nor an employee.
    EXPECT_TRUE(received.value("quantity").isNull());
    EXPECT_TRUE(received.value("created_by_employee_id").isNull());
    // Every issue of the product, the demo history's sales and this one, arrived with it.
    const int localOuts = rowsOf("SELECT COUNT(*) AS n FROM organization_product_transactions WHERE organization_product_id = ? "
                                 "AND type = 'out'",
                                 {orgProductId})
                              .first()
                              .value("n")
                              .toInt();
    // At least this test's own sale must be counted, otherwise two empty histories would pass as
    // equal.
    EXPECT_GE(localOuts, 1);
    EXPECT_EQ(received.value("outs").toInt(), localOuts);
    // Sync is stopped before its database is closed, so the client does not work on a closed one.
    client.disconnect();
    awaitTask(device.close());
}

TEST_F(PurchasingStandinTest, AnAttachedLicensedWarehouseUploadsAsOneTransactionAndReachesASecondDevice)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    const QString organizationId = demoOrganizationId;
    LicensedSuppliersService service;
    LicensedSuppliersController controller(service);
    // The permission hook is replaced with one that grants attaching, so the result does not
    // depend on the rights of the session.
    controller.canAttach = [] { return true; };
    awaitTask(controller.load());
    QStringList names;
    for (const LicensedSupplier &s : controller.allSuppliers)
        names << s.name.value_or(QString());
    // The inactive warehouse and the one already a supplier here are not offered.
    EXPECT_EQ(names.size(), 4) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains(QString::fromUtf8("مستودع الخليل القديم")));
    EXPECT_FALSE(names.contains(QStringLiteral("Bethlehem Medical Warehouse")));
    const int index = int(names.indexOf(QStringLiteral("Jerusalem Drug Store")));
    // indexOf gives -1 for a name that is not in the list, which must not reach the indexing
    // below.
    ASSERT_GE(index, 0);
    // This is a copy because attach() shortens allSuppliers, which could leave a reference into
    // the list dangling.
    const LicensedSupplier chosen = controller.allSuppliers[index];

    awaitTask(PowerSyncManager::disconnect());
    ASSERT_TRUE(awaitTask(controller.attach(chosen, 750, 5000)));
    const std::optional<syncdb::CrudTransaction> queued = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(queued.has_value());
    QStringList tables;
    // Changes to a suppliers row other than its insert are left out of the list. The comparison
    // below then looks at the first two remaining entries: the supplier, then its opening
    // transaction.
    for (const syncdb::CrudEntry &e : queued->crud)
        if (e.table != QLatin1String("suppliers") || e.op == QLatin1String("PUT"))
            tables << e.op + ":" + e.table;
    EXPECT_EQ(tables.mid(0, 2), (QStringList{"PUT:suppliers", "PUT:supplier_transactions"}));
    // attach() takes the warehouse off the list itself, from 4 to 3. The reload must give 3 as
    // well, which shows that the stored data excludes it too.
    EXPECT_EQ(controller.allSuppliers.size(), 3);
    awaitTask(controller.load());
    EXPECT_EQ(controller.allSuppliers.size(), 3);

    SuppliersRepository repository;
    const Result<QList<SupplierWithUser>> found = awaitTask(repository.search(0, QStringLiteral("Jerusalem Drug")));
    ASSERT_TRUE(found.isRight());
    ASSERT_EQ(found.value().size(), 1);
    // The 750 passed to attach() comes back as the balance, since the new supplier has no other
    // transactions.
    EXPECT_DOUBLE_EQ(found.value().first().calculatedBalance, 750);
    const QString supplierId = found.value().first().supplier.id.value_or(QString());

    uploadUntilServerHas("suppliers", supplierId);
    ASSERT_FALSE(HasFatalFailure());

    QTemporaryDir deviceDir;
    syncdb::Database device;
    syncdb::SyncClient client(&device);
    syncSecondDevice(device, client, deviceDir.filePath("device.db"));
    ASSERT_FALSE(HasFatalFailure());
    // The supplier's name is held in users, so the join also proves that the user row reached the
    // device.
    const syncdb::Row received = awaitTask(device.get(
        "SELECT u.name AS name, (SELECT SUM(CAST(amount AS REAL)) FROM supplier_transactions t WHERE t.supplier_id = s.id) AS credit, "
        "(SELECT COUNT(*) FROM users WHERE is_licensed_supplier = 1) AS licensed "
        "FROM suppliers s JOIN users u ON u.id = s.user_id WHERE s.id = ?",
        {supplierId}));
    EXPECT_EQ(received.value("name").toString(), QStringLiteral("Jerusalem Drug Store"));
    EXPECT_DOUBLE_EQ(received.value("credit").toDouble(), 750);
    // Six licensed warehouses arrive, while the controller offered four: 6 less the inactive one
    // and the one already attached.
    EXPECT_EQ(received.value("licensed").toInt(), 6);
    client.disconnect();
    awaitTask(device.close());
}
