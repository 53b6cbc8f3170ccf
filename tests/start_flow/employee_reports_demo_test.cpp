// The demo pharmacy's employee report after the first download: the staff with their sales, the
// suspended staff without any, the cashier's salary and last payment, the cashier's recent
// statement, and the statements of the counter staff opened from their details sheet.
#include "controllers/reports/account_statement_controller.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/widgets/my_text_field.h"
#include "services/reports_service.h"
#include "start_fixture.h"
#include "support/await_task.h"
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/screens/employess_reports/employee_card_grid.h"
#include "views/reports/screens/employess_reports/employee_details_sheet.h"
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"

#include <syncdb/sync_client.h>

#include "crypto.h"
#include "server_state.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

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

// Adam Saleh's statement, reached as a user reaches it (the employee report, his card, "Account
// Statement"), lists the customer and supplier movements the seed has him record, with their totals,
// and closes on the balance the list shows him; Hadi Mansour's likewise.
TEST_F(EmployeeReportsDemo, ACounterEmployeesStatementListsTheMovementsTheyRecordedAndClosesOnTheListsBalance)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const std::string org = standin::stableUuid("organization:demo");
    const standin::Json seeded = standin::demoStaffLedger(org, standin::stableUuid("supplier:0"), QDate::currentDate());
    struct Expected {
        int rows = 0;
        double debit = 0, credit = 0;
    };
    // A customer debit and a supplier credit raise the balance; the rest lower it.
    const auto expectedFor = [&seeded](const QString &employeeId) {
        Expected e;
        for (const char *table : {"customer_transactions", "supplier_transactions"})
            for (const standin::Json &row : seeded[table]) {
                if (QString::fromStdString(row["employee_id"].get<std::string>()) != employeeId)
                    continue;
                const double amount = std::stod(row["amount"].get<std::string>());
                const bool customer = std::string(table) == "customer_transactions";
                const bool raises = row["transaction_type"] == (customer ? "debit" : "credit");
                ++e.rows;
                (raises ? e.debit : e.credit) += amount;
            }
        return e;
    };

    startDetached([]() -> QCoro::Task<void> { co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/employees_report_screen")); }(),
                  &window);
    ASSERT_EVENTUALLY(window.findChild<GeneralEmployeeReportScreen *>() != nullptr);
    auto *report = window.findChild<GeneralEmployeeReportScreen *>();
    ASSERT_EVENTUALLY_WITHIN(!report->controller()->isLoading.get() && report->controller()->allEmployees.get().size() >= 40, 30'000);

    for (const auto &[name, index] : {std::pair{QStringLiteral("Adam Saleh"), 10}, std::pair{QStringLiteral("Hadi Mansour"), 28}}) {
        SCOPED_TRACE(name.toStdString());
        const QString employeeId = QString::fromStdString(standin::stableUuid("employee:staff:" + std::to_string(index)));
        const Expected expected = expectedFor(employeeId);
        ASSERT_GT(expected.rows, 0);
        const QList<GeneralEmployeeReportModel> &all = report->controller()->allEmployees.get();
        const auto listed = std::find_if(all.begin(), all.end(), [&](const auto &r) { return r.employeeId == employeeId; });
        ASSERT_NE(listed, all.end());
        EXPECT_EQ(listed->displayName(), name);
        EXPECT_NEAR(listed->totalBalance, expected.debit - expected.credit, 0.005);

        QWidget *const reportPage = AppNavigator::topPage();
        // The search leaves the one card; a tap opens the sheet, whose button opens the statement.
        report->searchField()->setText(name);
        EmployeeCardGrid *grid = nullptr;
        ASSERT_EVENTUALLY((grid = report->findChild<EmployeeCardGrid *>("employeeCards")) != nullptr && grid->isVisibleTo(report)
                          && grid->count() == 1 && grid->shownCard(0).row.employeeId == employeeId);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cardRect(0).center());
        ASSERT_EVENTUALLY(window.findChild<EmployeeDetailsSheet *>("EmployeeDetailsSheet") != nullptr);
        click(window.findChild<EmployeeDetailsSheet *>("EmployeeDetailsSheet")->findChild<QPushButton *>("employeeStatementButton"));
        AccountStatementScreen *statement = nullptr;
        ASSERT_EVENTUALLY((statement = qobject_cast<AccountStatementScreen *>(AppNavigator::topPage())) != nullptr);
        AccountStatementController *c = statement->controller();
        ASSERT_TRUE(c);
        ASSERT_EVENTUALLY_WITHIN(!c->isLoading.get() && !c->data.get().rows.isEmpty(), 30'000);
        const AccountStatementData &data = c->data.get();
        EXPECT_TRUE(c->error.get().isEmpty());
        EXPECT_EQ(data.rows.size(), expected.rows);
        EXPECT_NEAR(data.openingBalance, 0, 0.005);
        EXPECT_NEAR(data.totalDebit, expected.debit, 0.005);
        EXPECT_NEAR(data.totalCredit, expected.credit, 0.005);
        EXPECT_NEAR(data.closingBalance, listed->totalBalance, 0.005);
        // The note above the figures says whose movements these are.
        const auto shownScope = [statement]() -> QLabel * {
            for (QLabel *label : statement->findChildren<QLabel *>("statementScope"))
                if (label->isVisibleTo(statement))
                    return label;
            return nullptr;
        };
        ASSERT_EVENTUALLY(shownScope() != nullptr);
        EXPECT_EQ(shownScope()->text(), AccountStatementScreen::_scopeText(AppLanguage::English));
        AppNavigator::pop();
        ASSERT_EVENTUALLY(AppNavigator::topPage() == reportPage);
        report->searchField()->setText(QString());
    }
}
