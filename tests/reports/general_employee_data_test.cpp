// The general employee report's data: the record, the period filter, every employee's invoices,
// returns and recorded balance, and the monthly trend.

#include "reports_fixture.h"

#include "services/reports/general_employee_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <algorithm>

namespace {

using Service = _GeneralEmployeeReportService;

class GeneralEmployeeTest : public ReportsTest {
protected:
    // Each row is dated 2020, before the orders and periods used with it, so a balance that stays
    // the same under a period filter shows that ledger dates are not looked at.
    static void ledger(const QString &table, const QString &id, const QString &employeeId, const QString &type,
                       const QString &amount, const QString &discount, const QString &org = kOrg)
    {
        insert(table, {{"id", id}, {"organization_id", org}, {"employee_id", employeeId}, {"transaction_type", type},
                       {"amount", amount}, {"discount", discount}, {"created_at", "2020-01-01T10:00:00.000"}});
    }
    // The pointer leads into the list that was passed, so that list must be a variable that
    // outlives it; with a temporary it would dangle. It is null when the employee is absent.
    static const GeneralEmployeeReportModel *find(const QList<GeneralEmployeeReportModel> &rows, const QString &id)
    {
        for (const GeneralEmployeeReportModel &row : rows)
            if (row.employeeId == id)
                return &row;
        return nullptr;
    }
};

} // namespace

TEST_F(GeneralEmployeeTest, RecordReadsActiveOnlyForOneAndFallsBackToTheId)
{
    const struct {
        QVariant value;
        bool active;
    } cases[] = {{1, true}, {"1", true}, {1.0, true}, {2, false}, {"x", false}, {QVariant(), false}, {0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(GeneralEmployeeReportModel::fromMap({{"is_active", c.value}}).isActive, c.active) << c.value.toString().toStdString();

    // Numbers may arrive as text. A blank name gives way to the id, which also supplies the
    // upper-cased avatar letter, and an empty timestamp reads as no payment at all.
    const GeneralEmployeeReportModel row = GeneralEmployeeReportModel::fromMap(
        {{"employee_id", "e-7"}, {"employee_name", "  "}, {"birth_date", "1990-05-04"}, {"total_invoices", "12"},
         {"total_sales", "80.5"}, {"last_payment_at", ""}});
    EXPECT_EQ(row.displayName(), "e-7");
    EXPECT_EQ(row.avatarLetter(), "E");
    EXPECT_EQ(row.birthDate->date(), QDate(1990, 5, 4));
    EXPECT_FALSE(row.lastPaymentAt);
    EXPECT_EQ(row.totalInvoices, 12);
    EXPECT_EQ(row.totalSales, 80.5);
    EXPECT_EQ((GeneralEmployeeReportModel{.employeeName = " salma "}).avatarLetter(), "S");
}

TEST_F(GeneralEmployeeTest, DateFilterTakesTheStartDayAndTheDayAfterTheEnd)
{
    // The end day is included by stopping before the next midnight: 31 March becomes "<
    // 2024-04-01", so an order at 23:59 on the 31st passes. Without dates there is neither clause
    // nor value, which keeps placeholders and bound values equal in number.
    const EmployeeOrdersDateFilter both = Service::_buildOrdersDateFilter(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(both.sql, "AND o.created_at >= ?\nAND o.created_at < ?");
    EXPECT_EQ(both.values, (QVariantList{"2024-03-01", "2024-04-01"}));
    const EmployeeOrdersDateFilter none = Service::_buildOrdersDateFilter(std::nullopt, std::nullopt);
    EXPECT_TRUE(none.sql.isEmpty());
    EXPECT_TRUE(none.values.isEmpty());
}

TEST_F(GeneralEmployeeTest, EveryEmployeeWithInvoicesReturnsAndRecordedBalance)
{
    // Written against the expected order: Adel comes first by name, then the two named Salma by
    // id, e1 before e2 although e2 was inserted first.
    employee("e2", "Salma");
    employee("e1", "Salma"); // namesakes order by id
    employee("e3", "Adel");
    // This employee and the next share e1's user, one deleted and one of another pharmacy. Neither
    // may appear as a row, nor draw away or double what is recorded under u-e1.
    insert("employees", {{"id", "e-gone"}, {"organization_id", kOrg}, {"user_id", "u-e1"}, {"deleted_at", "2024-01-01"}});
    insert("employees", {{"id", "e-other"}, {"organization_id", "org-2"}, {"user_id", "u-e1"}});
    exec("UPDATE employees SET is_active = 1, type = 'cashier', phone_num_1 = '0599' WHERE id = 'e1'");

    order("s1", "purchase", 100, "2024-03-01T09:00:00.000", {{"employee_id", "e1"}});
    order("s2", "purchase", 50, "2024-03-31T23:59:00.000", {{"employee_id", "u-e1"}}); // by the user id
    order("s3", "purchase", 10, "2024-03-15T09:00:00.000", {{"employee_id", "e1"}});
    exec("UPDATE orders SET type = NULL WHERE id = 's3'"); // no type is a sale
    order("r1", "return", 30, "2024-03-10T09:00:00.000", {{"employee_id", "e1"}});
    // c1 is cancelled, k1 hangs under a parent order and x1 is another pharmacy's. None may count,
    // and their amounts are large enough to show in the totals if one did.
    order("c1", "purchase", 500, "2024-03-11T09:00:00.000", {{"employee_id", "e1"}, {"status", "Cancelled"}});
    order("k1", "purchase", 500, "2024-03-12T09:00:00.000", {{"employee_id", "e1"}, {"parent_id", "s1"}});
    order("n1", "purchase", 7, "2024-04-01T00:00:00.000", {{"employee_id", "e1"}});
    order("x1", "purchase", 900, "2024-03-12T09:00:00.000", {{"employee_id", "u-e1"}, {"organization_id", "org-2"}});

    // Customer rows: debit amount less discount, credit minus amount and discount; supplier rows the other way.
    ledger("customer_transactions", "ct1", "e1", "debit", "100", "10");
    ledger("customer_transactions", "ct2", "u-e1", "credit", "20", "5");
    ledger("customer_transactions", "ct3", "e1", "debit", "999", "0", "org-2");
    ledger("supplier_transactions", "st1", "e1", "credit", "40", "2");
    ledger("supplier_transactions", "st2", "e3", "DEBIT", "15", "1");
    // A type that is neither debit nor credit adds nothing, while DEBIT above counts whatever its
    // case, so e3 ends at -(15 + 1) = -16.
    ledger("supplier_transactions", "st3", "e3", "other", "15", "1");

    const QList<GeneralEmployeeReportModel> all = awaitTask(ReportsService::getGeneralEmployeeReports());
    QStringList order;
    for (const GeneralEmployeeReportModel &row : all)
        order << row.employeeId;
    EXPECT_EQ(order, (QStringList{"e3", "e1", "e2"}));
    const GeneralEmployeeReportModel *e1 = find(all, "e1");
    ASSERT_TRUE(e1);
    // The five are s1, s2, s3, n1 and the return r1, so a return counts as an invoice. Purchases
    // are 100 + 50 + 10 + 7 = 167; less the return of 30, sales are 137.
    EXPECT_EQ(e1->totalInvoices, 5);
    EXPECT_MONEY(e1->totalPurchases, 167);
    EXPECT_MONEY(e1->totalReturns, 30);
    EXPECT_MONEY(e1->totalSales, 137);
    // Customer debit 100 - 10, customer credit -(20 + 5), supplier credit 40 + 2. The discount
    // reduces a customer debit, but goes with the amount in the other cases.
    EXPECT_MONEY(e1->totalBalance, 90 - 25 + 42);
    EXPECT_EQ(e1->userId, "u-e1");
    EXPECT_EQ(e1->employeeType, "cashier");
    EXPECT_EQ(e1->phone1, "0599");
    EXPECT_TRUE(e1->isActive);
    const GeneralEmployeeReportModel *e3 = find(all, "e3");
    EXPECT_EQ(e3->totalInvoices, 0);
    EXPECT_MONEY(e3->totalBalance, -16);

    // The whole end day counts, the next day does not; the balance keeps every date.
    const QList<GeneralEmployeeReportModel> march =
        awaitTask(ReportsService::getGeneralEmployeeReports(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Looked up again because the earlier pointer leads into the unfiltered list. n1, at the first
    // moment of April, drops out: 4 invoices and 137 - 7 = 130. e2 keeps its row although it sold
    // nothing.
    e1 = find(march, "e1");
    EXPECT_EQ(e1->totalInvoices, 4);
    EXPECT_MONEY(e1->totalSales, 130);
    EXPECT_MONEY(e1->totalBalance, 107);
    EXPECT_EQ(find(march, "e2")->totalInvoices, 0);
}

TEST_F(GeneralEmployeeTest, BalanceCountsEachLedgerRowOnceWhateverKeysTheEmployeeHas)
{
    // Recorded under the employee id only (no user), under an id that is also the user id, and under
    // a user id that another pharmacy's employee shares.
    insert("employees", {{"id", "e-solo"}, {"organization_id", kOrg}});
    insert("users", {{"id", "same"}, {"name", "Same"}});
    // With equal id and user id, a ledger row matches this employee by both keys. Adding up both
    // matches would give 76; counted once it is 30 + (7 + 1) = 38.
    insert("employees", {{"id", "same"}, {"organization_id", kOrg}, {"user_id", "same"}});
    employee("e1", "Salma");
    insert("employees", {{"id", "e-other"}, {"organization_id", "org-2"}, {"user_id", "u-e1"}});
    ledger("customer_transactions", "ct1", "e-solo", "debit", "50", "5");
    ledger("customer_transactions", "ct2", "same", "debit", "30", "0");
    ledger("supplier_transactions", "st1", "same", "credit", "7", "1");
    ledger("customer_transactions", "ct3", "u-e1", "debit", "20", "0");
    ledger("supplier_transactions", "st2", "u-e1", "debit", "4", "0");
    // Carries u-e1 but belongs to the other pharmacy, so it stays out of e1's 20 - 4 = 16. The
    // employee there who shares that user gets no row, which leaves three in the list.
    ledger("supplier_transactions", "st3", "u-e1", "credit", "100", "0", "org-2");

    const QList<GeneralEmployeeReportModel> all = awaitTask(ReportsService::getGeneralEmployeeReports());
    ASSERT_EQ(all.size(), 3);
    EXPECT_MONEY(find(all, "e-solo")->totalBalance, 45);
    EXPECT_MONEY(find(all, "same")->totalBalance, 38);
    EXPECT_MONEY(find(all, "e1")->totalBalance, 16);
}

TEST_F(GeneralEmployeeTest, MonthlyTrendNetsReturnsPerMonthOfRealOrders)
{
    employee("e1", "Salma");
    order("s1", "purchase", 100, "2024-02-01T09:00:00.000", {{"employee_id", "e1"}});
    order("s2", "purchase", 50, "2024-03-31T23:59:00.000", {{"employee_id", "u-e1"}});
    order("r1", "return", 30, "2024-03-10T09:00:00.000", {{"employee_id", "e1"}});
    order("c1", "purchase", 500, "2024-03-11T09:00:00.000", {{"employee_id", "e1"}, {"status", "cancelled"}});
    order("x1", "purchase", 500, "2024-03-11T09:00:00.000", {{"employee_id", "e1"}, {"organization_id", "org-2"}});
    order("a1", "purchase", 9, "2024-04-02T09:00:00.000", {{"employee_id", "e1"}});

    // February 100, March 50 - 30 = 20, April 9, in ascending months; the cancelled order and the
    // other pharmacy's are left out.
    EXPECT_EQ(awaitTask(ReportsService::getEmployeeMonthlyTrend("e1", std::nullopt, std::nullopt, "u-e1")),
              (QList<EmployeeMonthlyPoint>{{"2024-02", 100}, {"2024-03", 20}, {"2024-04", 9}}));
    // Without a user id only the employee id matches.
    EXPECT_EQ(awaitTask(ReportsService::getEmployeeMonthlyTrend("e1", QDate(2024, 3, 1), QDate(2024, 3, 31), "")),
              (QList<EmployeeMonthlyPoint>{{"2024-03", -30}}));
}

TEST_F(GeneralEmployeeTest, WithoutAPharmacyNoRowsAndNoQuery)
{
    // With the database reset, a query throws, as the next line shows. Once the session is cleared
    // too, the same call answers with an empty list, so it returned before reaching the database.
    // Without the reset, an empty answer could just as well come from empty tables.
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_ANY_THROW(awaitTask(ReportsService::getGeneralEmployeeReports()));
    SessionContext::clear();
    EXPECT_TRUE(awaitTask(ReportsService::getGeneralEmployeeReports()).isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getEmployeeMonthlyTrend("e1", std::nullopt, std::nullopt, "")).isEmpty());
}

TEST_F(GeneralEmployeeTest, OrdersReadInTwoHalvesGiveTheFiguresOfOnePassOverEveryPeriod)
{
    // Employees under their id and user id, one whose id is its user id, one without a user, one
    // who sold nothing; orders of every kind spread over both halves (amounts in quarters, so that
    // any order of addition gives the same sums).
    employee("e1", "Salma");
    employee("e2", "Adel");
    employee("e3", "Nobody sold");
    insert("users", {{"id", "same"}, {"name", "Same"}});
    insert("employees", {{"id", "same"}, {"organization_id", kOrg}, {"user_id", "same"}});
    insert("employees", {{"id", "e-solo"}, {"organization_id", kOrg}});
    const QStringList keys{"e1", "u-e1", "e2", "u-e2", "same", "e-solo", "stranger"};
    const QStringList types{"purchase", "return", "Purchase", "RETURN", "other"};
    quint32 seed = 7;
    // A linear congruential generator on unsigned arithmetic, which wraps by definition. The
    // constant seed repeats the same data on each run of a build, and the high bits are used
    // because the low ones of such a generator cycle quickly. n must be above 0.
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 160; ++i) {
        QVariantMap extra{{"employee_id", keys.at(int(next(quint32(keys.size()))))}};
        // About one order in four is a special case: cancelled, with a parent, with a parent that
        // does not exist, deleted, or another pharmacy's. Values 5 to 19 leave it plain. For the
        // parent, std::max keeps the divisor above zero at i = 0, where o0 would name itself.
        const quint32 kind = next(20);
        if (kind == 0)
            extra.insert("status", "Cancelled");
        else if (kind == 1)
            extra.insert("parent_id", QStringLiteral("o%1").arg(next(quint32(std::max(i, 1)))));
        else if (kind == 2)
            extra.insert("parent_id", "no-such-order");
        else if (kind == 3)
            extra.insert("deleted_at", "2024-06-01T00:00:00.000");
        else if (kind == 4)
            extra.insert("organization_id", "org-2");
        // Days run from 1 January to 18 July 2024. The hour is padded to two digits, so the stamps
        // have one width and sort as text in time order.
        const QString at = QDate(2024, 1, 1).addDays(int(next(200))).toString("yyyy-MM-dd") + QStringLiteral("T%1:30:00.000").arg(next(24), 2, 10, QChar('0'));
        order(QStringLiteral("o%1").arg(i), types.at(int(next(quint32(types.size())))), 0.25 * double(1 + next(4000)), at, extra);
    }
    exec("UPDATE orders SET type = NULL WHERE id IN ('o3', 'o40', 'o77')");
    // In SQL a missing date fails any comparison, so these two can count only in the period
    // without bounds.
    exec("UPDATE orders SET created_at = NULL WHERE id IN ('o5', 'o90')");

    using Day = Service::Day;
    // Whether a period surely holds orders (a single day may hold none).
    const struct {
        Day from, to;
        bool sold;
    } periods[] = {{std::nullopt, std::nullopt, true},
                   {QDate(2024, 3, 1), std::nullopt, true},
                   {std::nullopt, QDate(2024, 3, 31), true},
                   {QDate(2024, 3, 1), QDate(2024, 3, 31), true},
                   {QDate(2024, 2, 10), QDate(2024, 2, 10), false},
                   {QDate(2030, 1, 1), QDate(2030, 12, 31), false}};
    for (const auto &period : periods) {
        const std::string label = (period.from ? period.from->toString(Qt::ISODate) : QStringLiteral("…")).toStdString() + " to " +
                                  (period.to ? period.to->toString(Qt::ISODate) : QStringLiteral("…")).toStdString();
        // The old read: every order of the period in one statement.
        const EmployeeOrdersDateFilter filter = Service::_buildOrdersDateFilter(period.from, period.to);
        // Values bind by position: the pharmacy twice, then as many dates as the filter has
        // placeholders, from none to two.
        QVariantList params{kOrg, kOrg};
        params << filter.values;
        QList<GeneralEmployeeReportModel> whole;
        for (const syncdb::Row &row : awaitTask(PowerSyncManager::db().getAll(GeneralEmployeeReportQueries::buildReports(filter.sql), params)))
            whole.append(GeneralEmployeeReportModel::fromMap(row));
        const QList<GeneralEmployeeReportModel> halves = awaitTask(ReportsService::getGeneralEmployeeReports(period.from, period.to));
        // Fatal, because the loop below reads both lists by the same index. Comparing by position
        // also checks that the two reads order the employees alike.
        ASSERT_EQ(halves.size(), whole.size()) << label;
        qint64 invoices = 0;
        for (qsizetype k = 0; k < whole.size(); ++k) {
            const GeneralEmployeeReportModel &a = halves.at(k), &b = whole.at(k);
            EXPECT_EQ(a.employeeId, b.employeeId) << label;
            EXPECT_EQ(a.employeeName, b.employeeName) << label;
            EXPECT_EQ(a.totalInvoices, b.totalInvoices) << label << " " << a.employeeId.toStdString();
            EXPECT_EQ(a.totalPurchases, b.totalPurchases) << label << " " << a.employeeId.toStdString();
            EXPECT_EQ(a.totalReturns, b.totalReturns) << label << " " << a.employeeId.toStdString();
            EXPECT_EQ(a.totalSales, b.totalSales) << label << " " << a.employeeId.toStdString();
            invoices += b.totalInvoices;
        }
        // Two reads that found nothing would agree as well; this makes sure the comparison had
        // orders behind it.
        if (period.sold)
            EXPECT_GT(invoices, 0) << label << ": the case reads no orders";
    }
}
