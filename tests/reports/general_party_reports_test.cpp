// The general supplier and customer reports' data: purchases, returns, payments and balances per
// supplier; balances, last dates, sales per customer and the walk-in customer.

#include "reports_fixture.h"

#include "core/config/guest_account.h"
#include "services/reports/general_supplier_report_service.h"
#include "services/reports_service.h"

#include <QUuid>

namespace {
// Both days belong to the range. Rows at 23:59:59.999 on 31 March and at midnight on 1 April pin
// down where it ends.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);
} // namespace

// The helpers write rows straight into the tables the reports read, so each test sets up its own
// data and then asks ReportsService for the figures.
class GeneralPartyReportsTest : public ReportsTest {
protected:
    // Writes two rows for one party: a users row with the name and e-mail, and a suppliers or
    // customers row that points to it through user_id. The name exists only on the users row, so a
    // report has to follow that link to show it.
    static void party(const QString &table, const QString &id, const QString &name, const QString &org = kOrg,
                      const QString &email = QString())
    {
        // An omitted e-mail is stored as null, not as an empty text.
        insert("users", {{"id", "u-" + id}, {"name", name}, {"email", email.isEmpty() ? QVariant() : QVariant(email)}});
        insert(table, {{"id", id}, {"organization_id", org}, {"user_id", "u-" + id}, {"created_at", "2024-01-01T08:00:00.000"}});
    }
    static void request(const QString &id, const QString &supplierId, const QString &type, const QString &total,
                        const QString &discount, const QString &createdAt, QVariantMap extra = {})
    {
        // The fixed columns go in after the caller's extras and replace them. The exception is
        // organization_id, which keeps the caller's value and falls back to kOrg.
        extra.insert("id", id);
        extra.insert("organization_id", extra.value("organization_id", kOrg));
        extra.insert("supplier_id", supplierId);
        extra.insert("type", type);
        extra.insert("total", total);
        extra.insert("discount", discount);
        extra.insert("created_at", createdAt);
        insert("order_requests", extra);
    }
    static void ledger(const QString &table, const QString &column, const QString &party, const QString &type,
                       const QString &amount, const QString &discount, const QString &at, const QString &org = kOrg)
    {
        // The id is random because no test looks a ledger row up by it. The column argument lets
        // one helper serve both the supplier and the customer ledger.
        insert(table, {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"organization_id", org}, {column, party},
                       {"transaction_type", type}, {"amount", amount}, {"discount", discount}, {"created_at", at}});
    }
    // Supplier S1's March: purchase 90 + discount 10, return 20, purchase 40 created in April with a
    // March invoice date, and what never counts: cancelled, child of a cancelled request, rejected,
    // deleted, another pharmacy's.
    static void supplierMarch()
    {
        // S4 comes before S2 by name but after it by id, so two suppliers with equal totals show
        // which of the two breaks the tie.
        party("suppliers", "S1", "Nour Pharma");
        party("suppliers", "S2", "Beta Med");
        party("suppliers", "S3", "Returns Co");
        party("suppliers", "S4", "Aziz Trading");
        party("suppliers", "S5", "Elsewhere", kOtherOrg);
        request("r1", "S1", "purchase", "90", "10", "2024-03-05T10:00:00.000");
        request("r2", "S1", "Return", "20", "0", "2024-03-06T10:00:00.000");
        // The invoice date decides the period ahead of created_at: this 40 counts in March
        // although the row was created in April.
        request("r3", "S1", "purchase", "40", "0", "2024-04-02T10:00:00.000", {{"invoice_date", "2024-03-02"}});
        request("r4", "S1", "purchase", "500", "50", "2024-03-07T10:00:00.000", {{"status", "Cancelled"}});
        // The parent holds no money and lies in February. It is here only so that r5, which has no
        // cancelled status of its own, drops out through it.
        request("r5p", "S1", "purchase", "0", "0", "2024-02-07T10:00:00.000", {{"status", "cancelled"}});
        request("r5", "S1", "purchase", "300", "30", "2024-03-08T10:00:00.000", {{"parent_id", "r5p"}});
        request("r6", "S1", "purchase", "70", "7", "2024-03-09T10:00:00.000", {{"status", "REJECTED"}});
        request("r7", "S1", "purchase", "60", "0", "2024-03-10T10:00:00.000", {{"deleted_at", "2024-03-11T00:00:00.000"}});
        request("r8", "S1", "purchase", "1000", "0", "2024-03-10T10:00:00.000", {{"organization_id", kOtherOrg}});
        // Midnight is the first instant after the March range, so these 80 belong to 1 April
        // alone.
        request("r9", "S1", "purchase", "80", "0", "2024-04-01T00:00:00.000");
        // S3 has a return and no purchase, which takes its net below zero.
        request("r10", "S3", "return", "15", "0", "2024-03-12T10:00:00.000");
        // Payments share one March time, so only the supplier, the direction and the pharmacy
        // decide whether one counts.
        const auto pay = [](const QString &id, const QString &supplierId, const QString &direction, double amount, double discount,
                            const QString &org = kOrg) {
            insert("payments", {{"id", id}, {"organization_id", org}, {"supplier_id", supplierId}, {"direction", direction},
                                {"amount", amount}, {"discount", discount}, {"created_at", "2024-03-15T10:00:00.000"}});
        };
        pay("p1", "S1", "payment", 40, 2);
        pay("p2", "S1", "Return", 5, 0);
        // Without a supplier this is not a supplier payment: neither the 999 nor the discount of 9
        // may reach the totals.
        pay("p3", "", "payment", 999, 9);
        pay("p4", "S1", "payment", 300, 0, kOtherOrg);
        ledger("supplier_transactions", "supplier_id", "S1", "credit", "90", "10", "2024-03-05T10:00:00.000");
        // Dated well after March and typed in capitals: the balance must still take it, as it
        // ignores the range and the letter case.
        ledger("supplier_transactions", "supplier_id", "S1", "DEBIT", "40", "2", "2025-01-05T10:00:00.000");
        ledger("supplier_transactions", "supplier_id", "S1", "credit", "1000", "0", "2024-03-05T10:00:00.000", kOtherOrg);
        // Neither a credit nor a debit, so it must leave the balance as it is.
        ledger("supplier_transactions", "supplier_id", "S1", "adjustment", "77", "0", "2024-03-05T10:00:00.000");
    }
};

TEST_F(GeneralPartyReportsTest, SupplierRangeSummaryCountsLiveRequestsAndSupplierPaymentsOfThePharmacy)
{
    supplierMarch();
    const GeneralSupplierSummaryModel march = awaitTask(ReportsService::getSupplierRangeSummary(kMarch1, kMarch31));
    // Net purchases are 105: r1 counts with its discount added back (90 + 10), the returns of S1
    // and S3 come off, and r3 adds 40.
    EXPECT_MONEY(march.totalPurchaseValue, 100 - 20 - 15 + 40);
    EXPECT_MONEY(march.totalReturnsValue, 35);
    // The payment of 40 less the 5 that came back as a return.
    EXPECT_MONEY(march.totalPayments, 35);
    // The 10 on request r1 plus the 2 on payment p1.
    EXPECT_MONEY(march.totalDiscounts, 12);
    // A range without rows gives the zero model, not an error.
    EXPECT_EQ(awaitTask(ReportsService::getSupplierRangeSummary(QDate(2020, 1, 1), QDate(2020, 1, 31))),
              GeneralSupplierSummaryModel::zero);
}

TEST_F(GeneralPartyReportsTest, SuppliersAreListedByNetPurchasesThenNameWithTheirAllTimeBalance)
{
    supplierMarch();
    const QList<SupplierListItemModel> march = awaitTask(ReportsService::getAllSuppliersWithTotals(kMarch1, kMarch31));
    // S1 nets 100 - 20 + 40 = 120. Its balance is (90 + 10) - (40 + 2) = 58, as a discount counts
    // along with its amount on both sides. S4 and S2 tie at 0 and fall back to name order. S3
    // keeps a zero balance because requests do not move it, only ledger rows do. S5 belongs to
    // another pharmacy and is absent.
    EXPECT_EQ(march, (QList<SupplierListItemModel>{{"S1", "Nour Pharma", 120, 58},
                                                   {"S4", "Aziz Trading", 0, 0},
                                                   {"S2", "Beta Med", 0, 0},
                                                   {"S3", "Returns Co", -15, 0}}));
    // The end day runs to its last millisecond, and no further.
    const QList<SupplierPurchasePointModel> april = awaitTask(ReportsService::getSupplierPurchasePoints(QDate(2024, 4, 1), QDate(2024, 4, 1)));
    // Suppliers without purchases on that day are still listed, at 0.
    ASSERT_EQ(april.size(), 4);
    EXPECT_EQ(april.first(), (SupplierPurchasePointModel{"S1", "Nour Pharma", 80}));
    EXPECT_EQ(april.last().netPurchases, 0);
    // The year is padded to four digits, so bounds compared as text stay in date order.
    EXPECT_EQ(_GeneralSupplierReportService::_toBound(QDate(987, 6, 5)), "0987-06-05T23:59:59.999");
}

TEST_F(GeneralPartyReportsTest, TheListAndTheChartOfOneRangeAskedAtOnceAgreeAndALaterAskReadsAgain)
{
    supplierMarch();
    auto list = ReportsService::getAllSuppliersWithTotals(kMarch1, kMarch31);
    // Both reads are started before either is awaited, so they can overlap.
    auto points = ReportsService::getSupplierPurchasePoints(kMarch1, kMarch31);
    const QList<SupplierListItemModel> listed = awaitTask(std::move(list));
    const QList<SupplierPurchasePointModel> charted = awaitTask(std::move(points));
    ASSERT_EQ(listed.size(), charted.size());
    // Compared index by index, so the order must agree as well as the figures.
    for (qsizetype i = 0; i < listed.size(); ++i)
        EXPECT_EQ(charted.at(i), (SupplierPurchasePointModel{listed.at(i).supplierId, listed.at(i).supplierName, listed.at(i).netPurchases}));
    // Once read, nothing is kept: a new purchase shows at the next ask.
    request("r-new", "S2", "purchase", "40", "0", "2024-03-20T10:00:00.000");
    // S2 rises from 0 to 40 and so moves to second place, behind S1 with 120.
    EXPECT_EQ(awaitTask(ReportsService::getSupplierPurchasePoints(kMarch1, kMarch31)).at(1), (SupplierPurchasePointModel{"S2", "Beta Med", 40}));
    // A failed read fails both askers.
    awaitTask(PowerSyncManager::resetForTests());
    // The manager has just been reset, so a read has no database to answer it. Again both start
    // before the first is awaited, and each must throw on its own.
    auto failingList = ReportsService::getAllSuppliersWithTotals(kMarch1, kMarch31);
    auto failingPoints = ReportsService::getSupplierPurchasePoints(kMarch1, kMarch31);
    EXPECT_ANY_THROW(awaitTask(std::move(failingList)));
    EXPECT_ANY_THROW(awaitTask(std::move(failingPoints)));
}

TEST_F(GeneralPartyReportsTest, CustomerListCarriesBalancesAndTheLastRealMovement)
{
    party("customers", "C1", "Huda");
    party("customers", "C2", "Ali");
    ledger("customer_transactions", "customer_id", "C1", "debit", "100", "10", "2024-03-05T10:00:00.000");
    ledger("customer_transactions", "customer_id", "C1", "Credit", "50", "5", "2024-03-07T10:00:00.000");
    ledger("customer_transactions", "customer_id", "C1", "credit", "500", "0", "2024-03-08T10:00:00.000", kOtherOrg);
    order("o1", "purchase", 100, "2024-03-05T10:00:00.000", {{"customer_id", "C1"}});
    order("o2", "purchase", 500, "2024-03-20T10:00:00.000", {{"customer_id", "C1"}, {"status", "cancelled"}});
    // Ali was added second but comes first, since the list is ordered by name.
    const QList<GeneralCustomerReportModel> customers = awaitTask(ReportsService::getGeneralCustomerReports());
    ASSERT_EQ(customers.size(), 2);
    EXPECT_EQ(customers.at(0).customerName, "Ali");
    EXPECT_EQ(customers.at(0).balance, 0);
    // Without orders or ledger rows both times stay empty, while the creation date still comes
    // from the customer's own row.
    EXPECT_FALSE(customers.at(0).lastMovementTime);
    EXPECT_FALSE(customers.at(0).lastPaymentTime);
    ASSERT_TRUE(customers.at(0).creationDate);
    const GeneralCustomerReportModel &huda = customers.at(1);
    // Here a discount lowers the balance on both sides: (100 - 10) - (50 + 5) = 35. The other
    // pharmacy's 500 stays out.
    EXPECT_MONEY(huda.balance, 35);
    // The movement comes from order o1. The later order is cancelled, and the credit of 7 March
    // counts as a payment instead.
    EXPECT_EQ(huda.lastMovementTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_EQ(huda.lastPaymentTime, QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
}

TEST_F(GeneralPartyReportsTest, SalesPointsNetReturnsWithinWholeDays)
{
    party("customers", "C1", "Huda");
    party("customers", "C2", "Ali");
    party("customers", "C3", "Sami");
    order("o1", "purchase", 100, "2024-03-05T10:00:00.000", {{"customer_id", "C1"}});
    order("o2", "return", 30, "2024-03-06T10:00:00.000", {{"customer_id", "C1"}});
    order("o3", "purchase", 500, "2024-03-07T10:00:00.000", {{"customer_id", "C1"}, {"status", "Cancelled"}});
    order("o4", "purchase", 15, "2024-03-31T23:59:59.999", {{"customer_id", "C2"}});
    order("o5", "purchase", 15, "2024-04-01T00:00:00.000", {{"customer_id", "C2"}});
    order("o6", "return", 20, "2024-03-10T10:00:00.000", {{"customer_id", "C3"}});
    order("o7", "purchase", 900, "2024-03-10T10:00:00.000", {{"customer_id", "C3"}, {"organization_id", kOtherOrg}});
    // Huda has 100 - 30 = 70 without the cancelled 500. Ali gets only the 15 from the last
    // millisecond of March. Sami's return leaves -20, which is kept, and the other pharmacy's 900
    // is not added.
    EXPECT_EQ(awaitTask(ReportsService::getCustomerSalesPoints(kMarch1, kMarch31)),
              (QList<CustomerSalesPointModel>{{"C1", "Huda", 70}, {"C2", "Ali", 15}, {"C3", "Sami", -20}}));
}

TEST_F(GeneralPartyReportsTest, TheGuestIsTheWalkInCustomerOfThisPharmacyOnly)
{
    const QString guest = QString::fromLatin1(kGuestAccountEmail);
    insert("users", {{"id", "u-guest"}, {"name", "Guest"}, {"email", guest}});
    insert("customers", {{"id", "G-other"}, {"organization_id", kOtherOrg}, {"user_id", "u-guest"}});
    // The guest user exists, but its only customer row belongs to another pharmacy, so there is no
    // match yet.
    EXPECT_EQ(awaitTask(ReportsService::getGuestCustomerId()), std::nullopt);
    insert("customers", {{"id", "G"}, {"organization_id", kOrg}, {"user_id", "u-guest"}});
    EXPECT_EQ(awaitTask(ReportsService::getGuestCustomerId()), std::optional<QString>("G"));

    // With no session there is no pharmacy to read for. The calls below must then answer empty or
    // zero instead of throwing or showing rows of some pharmacy.
    SessionContext::clear();
    EXPECT_EQ(awaitTask(ReportsService::getGuestCustomerId()), std::nullopt);
    EXPECT_TRUE(awaitTask(ReportsService::getGeneralCustomerReports()).isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getCustomerSalesPoints(kMarch1, kMarch31)).isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getAllSuppliersWithTotals(kMarch1, kMarch31)).isEmpty());
    EXPECT_EQ(awaitTask(ReportsService::getSupplierRangeSummary(kMarch1, kMarch31)), GeneralSupplierSummaryModel::zero);
}
