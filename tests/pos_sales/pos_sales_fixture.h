/*
 * Adds stock and a walk-in customer to the payments fixture and builds the invoices that the save
 * tests send to PosOrderService. cashSale fills a complete invoice; bankSale and customerSale
 * start from it and change the payment fields. The save helpers block until the service's task has
 * ended and return no id, so a test asks lastOrder() for it and passes it on to the row helpers.
 * Stock and party rows are found by the order id at the end of their description.
 */
#pragma once

// A pharmacy with a main storage, the walk-in customer, a named customer, two products with
// batches, and helpers that save sales and returns and read what they wrote.

#include "payments/payments_fixture.h"

#include "core/config/guest_account.h"
#include "core/helper/financial_summary_bus.h"
#include "services/pos/pos_order_service.h"
#include "services/storages/storages_service.h"

class PosSalesTest : public PaymentsTest {
protected:
    static inline const QString kGuest = QStringLiteral("cust-guest");
    static inline const QString kStorage = QStringLiteral("store-main");
    static inline const QString kOpA = QStringLiteral("op-a"); // batches A1 (earlier) and A2
    static inline const QString kOpB = QStringLiteral("op-b"); // no batch

    void SetUp() override
    {
        PaymentsTest::SetUp();
        // The service remembers storages per organization, so what an earlier test left is dropped
        // before the new row goes in.
        StoragesService::invalidate(kOrg);
        // A sale with lines needs a storage marked as main; without one the save throws a
        // StateError.
        exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES (?, ?, 'Main', 1, 1)",
             {kStorage, kOrg});
        // The walk-in customer is tied to the guest email through this user row.
        exec("INSERT INTO users (id, name, email) VALUES ('user-g', 'Walk-in', ?)", {QString::fromLatin1(kGuestAccountEmail)});
        exec("INSERT INTO customers (id, organization_id, user_id) VALUES (?, ?, 'user-g')", {kGuest, kOrg});
        exec("INSERT INTO products (id, name) VALUES ('prod-a', 'Amoxil 500'), ('prod-b', 'Panadol')");
        // With a limit of 0, ordinary test sales list no shortage. A test that wants one raises
        // the limit itself.
        exec("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit) VALUES (?, ?, 'prod-a', 0), "
             "(?, ?, 'prod-b', 0)",
             {kOpA, kOrg, kOpB, kOrg});
        // Product A has 2 + 10 = 12 on hand. A1 is small and expires first, so a sale of more than
        // 2 has to go on to A2.
        batchRow("A1", kOpA, "2026-05-01", 2);
        batchRow("A2", kOpA, "2026-09-01", 10);
    }
    void TearDown() override
    {
        StoragesService::invalidate(kOrg);
        PaymentsTest::TearDown();
    }

    // The quantity is not stored on the batch: it comes from an incoming movement. With 0 on hand
    // no movement is written, which leaves a batch that exists but is empty.
    static void batchRow(const QString &id, const QString &op, const QVariant &expiry, double onHand)
    {
        exec("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES (?, ?, ?, ?)",
             {id, op, kOrg, expiry});
        if (onHand != 0)
            exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
                 "quantity, type, batch_id, expire_date) VALUES (uuid(), ?, ?, ?, ?, 'in', ?, ?)",
                 {kOrg, op, kStorage, QString::number(onHand), id, expiry});
    }

    // The amount is the line total and the unit price follows from it: 5 for 80 gives 16. For
    // quantity 0 the amount itself is the price, which avoids a division by zero.
    static PosInvoiceItem item(const QString &op, double quantity, double amount, double cost = 4)
    {
        PosInvoiceItem i;
        i.organizationProductId = op;
        i.boxes = quantity;
        i.totalQuantity = quantity;
        i.unitPrice = quantity > 0 ? amount / quantity : amount;
        i.amount = amount;
        i.costPrice = cost;
        return i;
    }
    // Subtotal, total and paid amount are all the same, so the sale is fully paid, with no
    // discount or tax set.
    static PosInvoiceSave cashSale(double total, QList<PosInvoiceItem> items = {})
    {
        PosInvoiceSave s;
        s.customerId = kGuest;
        s.employeeId = kEmployee;
        s.organizationId = kOrg;
        s.paymentMethod = PosPaymentMethod::cash;
        s.paymentAmount = total;
        s.subTotal = total;
        s.total = total;
        s.items = std::move(items);
        return s;
    }
    // The total includes the cash part: bankSale(100, 30) means 70 by bank and 30 in cash.
    static PosInvoiceSave bankSale(double total, double cashPart)
    {
        PosInvoiceSave s = cashSale(total);
        s.paymentMethod = PosPaymentMethod::bank;
        s.cashPart = cashPart;
        s.bankName = QStringLiteral("Quds Bank");
        s.bankNumber = QStringLiteral("0599");
        s.bankTransferDate = QStringLiteral("2026-03-05");
        s.receivingBankName = QStringLiteral("Arab Bank");
        // The ledger row of the bank leg is expected on this account.
        s.receivingOrganizationBankId = QStringLiteral("acc-a1");
        return s;
    }
    // What is paid may be less than the total, and the rest stays on the customer's balance.
    // Passing nullopt gives a sale for which no payment type was chosen.
    static PosInvoiceSave customerSale(double total, double paid, std::optional<QString> type = QStringLiteral("cash"))
    {
        PosInvoiceSave s = cashSale(total);
        s.customerId = kCustomer;
        s.paymentMethod = PosPaymentMethod::customer;
        s.paymentAmount = paid;
        s.paymentType = std::move(type);
        return s;
    }

    static void save(PosInvoiceSave s) { awaitTask(PosOrderService::saveInvoice(std::move(s))); }
    static void saveReturn(PosInvoiceSave s, std::optional<QString> source)
    {
        awaitTask(PosOrderService::saveRefundInvoice(std::move(s), std::move(source)));
    }
    // The last order written, with its id.
    static syncdb::Row lastOrder() { return row("SELECT * FROM orders ORDER BY rowid DESC LIMIT 1"); }
    // Table and column names cannot be bound as parameters and are put into the text; the id is
    // bound.
    static syncdb::Rows of(const QString &table, const QString &orderId, const QString &orderColumn = "order_id")
    {
        return rows(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid").arg(table, orderColumn), {orderId});
    }
    // The descriptions have the form "text, blank, order id". Matching the end alone works in
    // every language.
    static syncdb::Rows stockOf(const QString &orderId)
    {
        return rows("SELECT * FROM organization_product_transactions WHERE description LIKE ? ORDER BY rowid",
                    {QStringLiteral("% ") + orderId});
    }
    static syncdb::Rows partyRowsOf(const QString &customerId, const QString &orderId)
    {
        return rows("SELECT * FROM customer_transactions WHERE customer_id = ? AND description LIKE ? ORDER BY rowid",
                    {customerId, QStringLiteral("% ") + orderId});
    }
    // A debit raises the balance by its amount less the discount, a credit lowers it by amount
    // plus discount. Above zero the customer owes money: 200 sold and 50 paid gives 150. Without
    // rows the result is 0.
    static double balanceOf(const QString &customerId)
    {
        return value("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'debit' THEN amount - discount ELSE -(amount + discount) "
                     "END), 0) FROM customer_transactions WHERE customer_id = ?",
                     {customerId})
            .toDouble();
    }
};
