// The customer movement report's data: the customer search and its ranks, the account summary, the
// order lines with the all-time account figures, and the chart of real orders.

#include "reports_fixture.h"

#include "services/reports/customer_movement_report_service.h"
#include "services/reports_service.h"

namespace {

class CustomerMovementTest : public ReportsTest {
protected:
    // Name and identity number live on the users row, nickname and pharmacy on the customers row,
    // and the "u-" + id key ties the two. Only the customers row takes org. Nickname and idNumber
    // are variants so that a test can store a null.
    static void customer(const QString &id, const QString &name, const QVariant &nickname, const QVariant &idNumber,
                         const QString &org = kOrg)
    {
        insert("users", {{"id", "u-" + id}, {"name", name}, {"id_number", idNumber}});
        insert("customers", {{"id", id}, {"organization_id", org}, {"user_id", "u-" + id}, {"nickname", nickname}});
    }
    // Amounts are stored as text, and the row is dated 1 March 2024. A test uses extra to mark a
    // row deleted or to place it in another pharmacy.
    static void ledger(const QString &id, const QString &customerId, const QVariant &type, const QString &amount,
                       const QString &discount, const QVariantMap &extra = {})
    {
        insertRow("customer_transactions", {{"id", id}, {"customer_id", customerId}, {"transaction_type", type}, {"amount", amount},
                                            {"discount", discount}, {"created_at", "2024-03-01T10:00:00.000"}},
                  extra);
    }
    static QStringList ids(const QList<CustomerMovementSearchModel> &found)
    {
        // The order of the answer is kept, so comparing the list checks the ranking as well as the
        // members.
        QStringList out;
        for (const CustomerMovementSearchModel &c : found)
            out << c.customerId;
        return out;
    }
};

} // namespace

TEST_F(CustomerMovementTest, RecordsReadTextsNumbersAndTheEpochForAMissingDay)
{
    // The blank name is passed over, the nickname is trimmed, and the avatar takes its first
    // letter in upper case. The numeric identity number is read as text.
    const CustomerMovementSearchModel nick = CustomerMovementSearchModel::fromMap(
        {{"customer_id", "c-1"}, {"customer_name", " "}, {"nickname", " abu ali "}, {"id_number", 1234}, {"image_path", "x"}});
    EXPECT_EQ(nick.idNumber, "1234");
    EXPECT_EQ(nick.displayName(), "abu ali");
    EXPECT_EQ(nick.avatarLetter(), "A");
    EXPECT_EQ((CustomerMovementSearchModel{"c-2", "", "", ""}).displayName(), "c-2");
    EXPECT_EQ((CustomerMovementSearchModel{"", "", " ", ""}).avatarLetter(), "C");

    const CustomerMovementChartPointModel undated = CustomerMovementChartPointModel::fromMap({{"discount_total", "2.5"}});
    EXPECT_EQ(undated.bucketDate, QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
    EXPECT_EQ(undated.discountTotal, 2.5);
    // An unreadable day lands on the epoch just as a missing one does, so bucketDate holds a real
    // date-time in both cases.
    EXPECT_EQ(CustomerMovementChartPointModel::fromMap({{"bucket_date", "junk"}}).bucketDate.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(CustomerMovementChartPointModel::fromMap({{"bucket_date", "2024-03-02"}}).bucketDate.date(), QDate(2024, 3, 2));

    // Unlike a chart point, an order leaves a missing date unset, so a reader has to test
    // orderDate before using it.
    const CustomerMovementOrderModel empty = CustomerMovementOrderModel::fromMap({});
    EXPECT_EQ(empty.invoiceNumber, "");
    EXPECT_FALSE(empty.orderDate);
    EXPECT_EQ(empty.totalAccountStatement, 0.0);
    EXPECT_EQ(CustomerMovementSummaryModel::fromMap({{"operations_count", "4"}}).operationsCount, 4);
}

TEST_F(CustomerMovementTest, SearchRanksExactMatchesFirstAndKeepsToThePharmacy)
{
    customer("c-name", "Sami", "", 1000);
    // This row is inserted before c-id-number and also sorts first by name and by id, so only the
    // rank can put c-id-number ahead in the "4455" search.
    customer("c-contains", "Ahmad 4455", QVariant(), 2000);
    customer("c-id-number", "Zaid", "", 4455);
    customer("c-nick", "Omar", "sami", 3000);
    customer("c-later", "Sami Kamal", "", 5000);
    customer("c-elsewhere", "Sami", "", 6000, "org-2");
    // Linked to Sami's user, so the name would match; deleted_at is what keeps the row out of the
    // first search.
    insert("customers", {{"id", "c-deleted"}, {"organization_id", kOrg}, {"user_id", "u-c-name"}, {"deleted_at", "2024-01-01"}});

    // The term is trimmed and compared without regard to case. An equal name comes first, then an
    // equal nickname, then a longer name that holds the term. c-elsewhere is left out because it
    // belongs to org-2.
    EXPECT_EQ(ids(awaitTask(ReportsService::searchCustomersForMovementReport("  SAMI "))),
              (QStringList{"c-name", "c-nick", "c-later"}));
    // An identity number equal to the term ranks before a name that merely contains it.
    EXPECT_EQ(ids(awaitTask(ReportsService::searchCustomersForMovementReport("4455"))), (QStringList{"c-id-number", "c-contains"}));
    // Neither the name, the nickname nor the identity number holds this term, so the match comes
    // from the customer id.
    EXPECT_EQ(ids(awaitTask(ReportsService::searchCustomersForMovementReport("c-nick"))), (QStringList{"c-nick"}));
    const QList<CustomerMovementSearchModel> found = awaitTask(ReportsService::searchCustomersForMovementReport("zaid"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first(), (CustomerMovementSearchModel{"c-id-number", "Zaid", "", "4455"}));

    // Sixty customers match the term, and the answer stops at 50.
    for (int i = 0; i < 60; ++i)
        customer(QStringLiteral("c-many-%1").arg(i, 2, 10, QLatin1Char('0')), "Many", "", 9000 + i);
    EXPECT_EQ(awaitTask(ReportsService::searchCustomersForMovementReport("many")).size(), 50);

    // A blank term runs no query.
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_TRUE(awaitTask(ReportsService::searchCustomersForMovementReport("   ")).isEmpty());
}

TEST_F(CustomerMovementTest, ReportListsEveryOrderWithAllTimeFiguresAndChartsRealOnes)
{
    customer("c1", "Huda", "", 1);
    employee("e1", "Salma");
    insert("users", {{"id", "u-terminal"}, {"name", "Terminal Omar"}});
    product("op1", "Amoxil");
    product("op2", "Panadol");
    // The discount lowers a purchase but adds to a payment: 100 − 10 = 90 against 30 + 5 = 35, a
    // balance of 55. "Credit" counts although its letter case differs.
    ledger("t1", "c1", "debit", "100", "10");      // purchases 90
    ledger("t2", "c1", "Credit", "30", "5");       // payments 35
    ledger("t3", "c1", QVariant(), "999", "0");    // no type: neither
    // With 999 on the rows that must not count, one slipping into the totals shows at once.
    ledger("t4", "c1", "debit", "999", "0", {{"deleted_at", "2024-03-02"}});
    ledger("t5", "c1", "debit", "999", "0", {{"organization_id", "org-2"}});

    order("o-mar", "purchase", 45, "2024-03-05T10:00:00.000",
          {{"customer_id", "c1"}, {"employee_id", "e1"}, {"sub_total", 50}, {"discount", 5}});
    line("l1", "o-mar", "op1", 30, 2, "2024-03-05T10:00:00.000");
    line("l2", "o-mar", "op2", 20, 1.5, "2024-03-05T10:00:00.000");
    order("o-user", "purchase", 20, "2024-03-31T23:00:00.000", {{"customer_id", "c1"}, {"employee_id", "u-e1"}});
    order("o-terminal", "purchase", 8, "2024-03-31T23:30:00.000", {{"customer_id", "c1"}, {"employee_id", "u-terminal"}});
    order("o-cancel", "purchase", 70, "2024-03-10T10:00:00.000", {{"customer_id", "c1"}, {"status", "cancelled"}});
    // Midnight on 1 April is the first moment outside March, the counterpart of the two orders
    // late on 31 March.
    order("o-april", "purchase", 15, "2024-04-01T00:00:00.000", {{"customer_id", "c1"}});
    order("o-other", "purchase", 15, "2024-03-06T00:00:00.000", {{"customer_id", "c2"}});

    const CustomerMovementReportData all = awaitTask(ReportsService::getCustomerMovementReport("c1"));
    // The figures are operations, payments, purchases and balance. Only t1 and t2 count, so the
    // first is 2 although five orders are listed.
    EXPECT_EQ(all.summary, (CustomerMovementSummaryModel{2, 35, 90, 55}));
    QStringList invoices;
    for (const CustomerMovementOrderModel &o : all.orders) {
        invoices << o.invoiceNumber;
        // The order lines repeat the customer's all-time figures; these are not running values as
        // of the order's date.
        EXPECT_MONEY(o.payments, 35);
        EXPECT_MONEY(o.balance, 55);
        EXPECT_MONEY(o.totalAccountStatement, 90);
        EXPECT_EQ(o.customerName, "Huda");
    }
    EXPECT_EQ(invoices, (QStringList{"o-april", "o-terminal", "o-user", "o-cancel", "o-mar"}));
    const CustomerMovementOrderModel &mar = all.orders.last();
    EXPECT_EQ(mar.itemName, "Amoxil, Panadol");
    // The quantities of both lines are added: 2 + 1.5.
    EXPECT_EQ(mar.quantity, 3.5);
    EXPECT_EQ(mar.employeeName, "Salma");
    EXPECT_EQ(mar.invoiceValue, 50.0);
    EXPECT_EQ(mar.discount, 5.0);
    EXPECT_EQ(mar.totalInvoice, 45.0);
    EXPECT_EQ(mar.orderDate->date(), QDate(2024, 3, 5));
    // The same moment and local wall clock as a row map's reader gives.
    EXPECT_EQ(mar.orderDate, CustomerMovementOrderModel::fromMap({{"order_date", "2024-03-05T10:00:00.000"}}).orderDate);
    EXPECT_EQ(mar.orderDate->time(), QTime(10, 0));
    EXPECT_EQ(all.orders.at(1).orderDate->toString("dd/MM/yyyy HH:mm"), "31/03/2024 23:30");
    // An employee field holding a user id resolves through the employee's user, or the user alone.
    EXPECT_EQ(all.orders.at(2).employeeName, "Salma");
    EXPECT_EQ(all.orders.at(1).employeeName, "Terminal Omar");
    EXPECT_EQ(all.orders.at(1).itemName, "-");
    EXPECT_EQ(all.orders.at(1).quantity, 0.0);
    // The cancelled order is listed, not charted.
    QStringList days;
    for (const CustomerMovementChartPointModel &p : all.chartPoints)
        days << p.bucketDate.date().toString(Qt::ISODate);
    // Points run oldest first, opposite to the orders. 10 March has no point because its only
    // order is cancelled.
    EXPECT_EQ(days, (QStringList{"2024-03-05", "2024-03-31", "2024-04-01"}));
    // o-user and o-terminal share 31 March: 20 + 8 = 28.
    EXPECT_EQ(all.chartPoints.at(1).expenseTotal, 28.0);
    EXPECT_EQ(all.chartPoints.first().discountTotal, 5.0);

    // The start from the date-time as given, the end day whole.
    const CustomerMovementReportData march = awaitTask(ReportsService::getCustomerMovementReport(
        "c1", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), QDateTime(QDate(2024, 3, 31), QTime(8, 0))));
    // o-mar sits exactly on the start and is kept, and so are the orders at 23:00 and 23:30
    // although the end says 08:00. Only o-april falls out.
    EXPECT_EQ(march.orders.size(), 4);
    EXPECT_EQ(march.chartPoints.size(), 2);
    // The dates narrow the orders and the chart but not the summary: the ledger rows of 1 March
    // lie before the start and still count.
    EXPECT_EQ(march.summary, all.summary);
    const CustomerMovementReportData later = awaitTask(
        ReportsService::getCustomerMovementReport("c1", QDateTime(QDate(2024, 3, 5), QTime(10, 0, 1)), std::nullopt));
    // A start one second past o-mar's time drops it, while the open end brings o-april back, so
    // the count is 4 again.
    EXPECT_EQ(later.orders.size(), 4);
    EXPECT_EQ(later.orders.last().invoiceNumber, "o-cancel");
}

TEST_F(CustomerMovementTest, AnyFailingStepFailsTheReportAndNoPharmacyRunsNothing)
{
    awaitTask(PowerSyncManager::resetForTests());
    // The session still names a pharmacy here, so the load goes on to the reset database and its
    // error reaches the caller.
    EXPECT_ANY_THROW(awaitTask(ReportsService::getCustomerMovementReport("c1")));
    SessionContext::clear();
    // The database is still reset, so an empty answer instead of an error shows that a missing
    // pharmacy ends the load before it gets there.
    const CustomerMovementReportData none = awaitTask(ReportsService::getCustomerMovementReport("c1"));
    EXPECT_EQ(none.summary, CustomerMovementSummaryModel::empty);
    EXPECT_TRUE(none.orders.isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::searchCustomersForMovementReport("sami")).isEmpty());
}
