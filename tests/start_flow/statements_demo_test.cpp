// The demo manager's statements: the balance sheet with the seeded partners, loan and assets, and the
// income statement of this month, opened by route as the finance hub opens them.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"

#include <syncdb/sync_client.h>

namespace {
class StatementsDemo : public StartFlowTest {};

QCoro::Task<void> openStatement(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(StatementsDemo, BalanceSheetAndIncomeStatementShowTheSeededPharmacy)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    startDetached(openStatement(QStringLiteral("/balance_sheet_v2_screen")));
    ASSERT_EVENTUALLY(find<BalanceSheetV2Screen>("BalanceSheetV2Screen") != nullptr);
    auto *sheet = find<BalanceSheetV2Screen>("BalanceSheetV2Screen");
    ASSERT_EVENTUALLY_WITHIN(!sheet->loading() && sheet->model().has_value() && sheet->model()->partnerEquity.lines.size() == 3, 30'000);
    EXPECT_GT(sheet->model()->loans, 0);
    EXPECT_GT(sheet->model()->fixedAssets, 0);

    startDetached(openStatement(QStringLiteral("/income_statement_screen")));
    ASSERT_EVENTUALLY(find<IncomeStatementScreen>("IncomeStatementScreen") != nullptr);
    auto *income = find<IncomeStatementScreen>("IncomeStatementScreen");
    ASSERT_EVENTUALLY_WITHIN(!income->loading() && income->model().has_value(), 30'000);
}
