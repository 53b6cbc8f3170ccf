// The demo pharmacy's employee report after the first download: the staff with their sales, the
// suspended staff without any, the cashier's salary and last payment, and the cashier's recent
// statement.
#include "services/reports_service.h"
#include "start_fixture.h"
#include "support/await_task.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <algorithm>

namespace {
class EmployeeReportsDemo : public StartFlowTest {};
} // namespace

TEST_F(EmployeeReportsDemo, TheStaffTheCashiersPayAndTheCashiersRecentStatement)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const QList<GeneralEmployeeReportModel> rows = awaitTask(ReportsService::getGeneralEmployeeReports());
    ASSERT_GE(rows.size(), 40);
    const QString cashierId = QString::fromStdString(standin::stableUuid("employee:" + standin::stableUuid("user:employee")));
    const auto cashier = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.employeeId == cashierId; });
    ASSERT_NE(cashier, rows.end());
    EXPECT_DOUBLE_EQ(cashier->salaryAmount, 3500);
    ASSERT_TRUE(cashier->lastPaymentAt.has_value());
    EXPECT_DOUBLE_EQ(cashier->lastPaymentAmount, 3500);
    EXPECT_GT(cashier->totalInvoices, 0);
    EXPECT_GT(cashier->totalSales, 0);
    int suspended = 0;
    for (const GeneralEmployeeReportModel &r : rows)
        if (!r.isActive) {
            ++suspended;
            EXPECT_EQ(r.totalInvoices, 0) << r.displayName().toStdString();
        }
    EXPECT_GE(suspended, 3);

    // Two months of rows the cashier recorded end at the seeding day.
    const QDate today = QDate::currentDate();
    const AccountStatementData recent =
        awaitTask(ReportsService::getAccountStatement(cashierId, cashier->userId, today.addDays(-62), today));
    EXPECT_GE(recent.rows.size(), 18);
}
