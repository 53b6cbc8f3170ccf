// Purchase order requests against the stand-in with the demo pharmacy: the seeded pending requests
// are listed; a request with two lines reaches the server as one upload transaction for the request
// with its ledger credit and one per line with its product row and movement, and a second device
// then shows the request, the raised stock and the supplier's new balance.
#include "controllers/order_requests/invoice_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/localization/app_language.h"
#include "services/order_requests_service/order_requests_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/storages/storages_service.h"
#include "purchasing_standin_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class OrderRequestsStandinTest : public PurchasingStandinTest {
protected:
    // The queued upload transactions, each as its "PUT:table" entries in order.
    QList<QStringList> queuedTransactions()
    {
        QList<QStringList> out;
        // Starts at a value that no queued transaction is expected to have, so the first row opens
        // a list before out.last() is used. Grouping relies on entries of one transaction being
        // adjacent: tx_id values 7, 7, 8 give two lists, of two entries and one.
        qint64 current = -1;
        for (const syncdb::Row &row : rowsOf("SELECT tx_id, data FROM ps_crud ORDER BY id")) {
            const QJsonObject entry = QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
            if (row.value("tx_id").toLongLong() != current) {
                current = row.value("tx_id").toLongLong();
                out << QStringList();
            }
            out.last() << entry.value("op").toString() + ":" + entry.value("type").toString();
        }
        return out;
    }
};

// Sums the movements that are not deleted: 'in' adds and any other type subtracts, so 10 in and 3
// out give 7. The casts allow for quantities stored as text, and the outer COALESCE turns "no
// movements" into 0. The database is a parameter so that both devices can be measured the same
// way.
double onHand(syncdb::Database &db, const QString &orgProductId)
{
    return awaitTask(db.get("SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) ELSE -CAST(quantity AS REAL) "
                            "END), 0) AS n FROM organization_product_transactions WHERE organization_product_id = ? "
                            "AND deleted_at IS NULL",
                            {orgProductId}))
        .value("n")
        .toDouble();
}

// A credit adds its amount plus discount and any other type subtracts both. A credit of 40 without
// discount and a payment of 10 with discount 2 give 40 - 12 = 28. A NULL discount counts as 0,
// since otherwise the whole row would drop out of the sum.
double supplierBalance(syncdb::Database &db, const QString &supplierId)
{
    return awaitTask(db.get("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'credit' THEN 1 ELSE -1 END * "
                            "(CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0))), 0) AS n "
                            "FROM supplier_transactions WHERE supplier_id = ? AND deleted_at IS NULL",
                            {supplierId}))
        .value("n")
        .toDouble();
}

} // namespace

TEST_F(OrderRequestsStandinTest, ARequestWithTwoLinesUploadsAsThreeTransactionsAndReachesASecondDevice)
{
    signInDemoManagerAndSync();
    // A fatal assertion inside the sign-in helper returns from that helper alone, so the test has
    // to check for it and stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    activeLanguageObs().set(AppLanguage::English);
    StoragesService::invalidate(demoOrganizationId);
    const QString org = demoOrganizationId;
    OrderRequestsService service;
    OrganizationProductsService products;
    OrderRequestsController controller(
        OrderRequestsController::Session{[org] { return std::optional<QString>(org); },
                                         [] { return std::optional<QString>("demo-manager-user"); }},
        service, products);
    controller.startWatchingOrderRequests();
    ASSERT_EVENTUALLY_WITHIN(!controller.isLoading.get(), 10000);
    int pending = 0;
    for (const OrderRequestModel &r : controller.orderRequests.get())
        pending += r.status == QStringLiteral("pending") ? 1 : 0;
    EXPECT_GT(pending, 0); // the seeded pending requests are listed

    const QString supplierId = rowsOf("SELECT id FROM suppliers WHERE organization_id = ? LIMIT 1", {org}).first().value("id").toString();
    const syncdb::Rows catalogue = rowsOf("SELECT id FROM products ORDER BY name LIMIT 2");
    ASSERT_EQ(catalogue.size(), 2);
    // Taken before the first write, because the supplier may already have ledger entries; the end
    // of the test checks the difference.
    const double balanceBefore = supplierBalance(PowerSyncManager::db(), supplierId);
    // Disconnecting keeps the coming writes in the local queue, where their grouping can be
    // inspected before they are uploaded.
    awaitTask(PowerSyncManager::disconnect());
    // The queue has to be empty at this point, or older entries would be counted among the three
    // transactions expected later.
    ASSERT_EQ(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt(), 0);

    ASSERT_TRUE(awaitTask(controller.addOrderRequest(std::nullopt, "E2E-1", supplierId, 40, 0, 40)))
        << controller.errorMessage.get().toStdString();
    // The add call is used here just as a success flag, so the new id is found through the invoice
    // number.
    const QString requestId = rowsOf("SELECT id FROM order_requests WHERE invoice_number = 'E2E-1'").first().value("id").toString();
    OrderRequestModel request;
    request.id = requestId;
    request.invoiceNumber = QStringLiteral("E2E-1");
    InvoiceController invoice(request, service);
    // The callback refers to the local controller, which is declared before the invoice controller
    // and so is destroyed after it.
    invoice.requestsController = [&controller] { return &controller; };
    QStringList orgProducts;
    for (const syncdb::Row &p : catalogue) {
        ASSERT_TRUE(awaitTask(invoice.addProductToInvoice(p.value("id").toString(), 3, 5, 5, 0)))
            << controller.errorMessage.get().toStdString();
        // The newest line is the one just added. Its product row id is read back because the call
        // was given a catalogue product id, not the id of the pharmacy's own row.
        orgProducts << rowsOf("SELECT organization_product_id FROM order_request_items WHERE order_request_id = ? "
                              "ORDER BY created_at DESC LIMIT 1",
                              {requestId})
                           .first()
                           .value("organization_product_id")
                           .toString();
    }
    const QList<QStringList> queued = queuedTransactions();
    // One transaction for the request plus one for each of the two lines.
    ASSERT_EQ(queued.size(), 3);
    // The ledger credit also stamps the supplier's last activity, in the same transaction.
    EXPECT_EQ(queued[0].mid(0, 2), (QStringList{"PUT:order_requests", "PUT:supplier_transactions"}));
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(queued[i].contains("PUT:order_request_items")) << queued[i].join(",").toStdString();
        EXPECT_TRUE(queued[i].contains("PUT:organization_product_transactions")) << queued[i].join(",").toStdString();
        // Just the table name is compared, so the product row may be either inserted or updated.
        // It must come first, ahead of the line and the movement.
        EXPECT_TRUE(queued[i].first().endsWith(":organization_products")) << queued[i].join(",").toStdString();
    }
    // Measured while offline, so it already includes the queued movement and is the figure that
    // the second device has to reach.
    const double stockHere = onHand(PowerSyncManager::db(), orgProducts.first());

    awaitTask(PowerSyncManager::resumeConnection());
    // An empty queue shows that the uploads have left this device; the server is then asked for
    // the row itself, where both null and an empty object mean that it is absent.
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(!server->row("order_requests", requestId.toStdString()).is_null() &&
                                 !server->row("order_requests", requestId.toStdString()).empty(),
                             10000);

    QTemporaryDir deviceDir;
    syncdb::Database device;
    // The client holds a pointer to the database, so it is declared after it and destroyed before
    // it.
    syncdb::SyncClient client(&device);
    syncSecondDevice(device, client, deviceDir.filePath("device.db"));
    ASSERT_FALSE(HasFatalFailure());
    // The lines were uploaded in transactions of their own and may arrive after the request, so
    // the test waits for both before comparing totals.
    ASSERT_EVENTUALLY_WITHIN(awaitTask(device.getAll("SELECT id FROM order_request_items WHERE order_request_id = ?", {requestId}))
                                     .size() == 2,
                             15000);
    EXPECT_EQ(awaitTask(device.get("SELECT status FROM order_requests WHERE id = ?", {requestId})).value("status").toString(),
              "pending");
    EXPECT_DOUBLE_EQ(onHand(device, orgProducts.first()), stockHere);
    // The rise is the request's total of 40 alone; adding the two lines must not change the
    // supplier's balance again.
    EXPECT_DOUBLE_EQ(supplierBalance(device, supplierId), balanceBefore + 40);
    // Syncing is stopped before the database it writes to is closed.
    client.disconnect();
    awaitTask(device.close());
    // The language is application-wide state and was switched to English above, so it is set again
    // for whatever runs next.
    activeLanguageObs().set(AppLanguage::Arabic);
}
