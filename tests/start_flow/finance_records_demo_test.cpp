// The demo pharmacy's money records: the cashier's advances against its limit, the terminal's opening
// credit, the four fixed assets, and the over and short log with the cash box and a bank.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/financial_department/screens/employee_advances/employee_advances_screen.h"
#include "views/financial_department/screens/fixed_assets/fixed_assets_screen.h"
#include "views/financial_department/screens/profit_loss/profit_loss_screen.h"

#include <syncdb/sync_client.h>

#include <cmath>

namespace {
// Visits three finance screens by route in one session and checks that the lists they load hold
// the seeded records. The test enters no records of its own, so the checks read only what was
// synced. The first visit has the long timeout, because the rows may still be arriving then.
class FinanceRecordsDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(FinanceRecordsDemo, AdvancesAssetsAndTheOverAndShortLog)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    startDetached(openRoute("/employee_advances_screen"));
    ASSERT_EVENTUALLY(find<EmployeeAdvancesScreen>("EmployeeAdvancesScreen") != nullptr);
    auto *advances = find<EmployeeAdvancesScreen>("EmployeeAdvancesScreen");
    ASSERT_EVENTUALLY_WITHIN(!advances->loading() && !advances->lines().isEmpty(), 30'000);
    bool cashier = false, terminal = false;
    // Lines are recognised by their amounts, not by name, so their order and further lines do not
    // matter.
    for (const EmployeeAdvanceBalance &line : advances->lines()) {
        if (std::abs(line.balance - 650) < 0.005 && std::abs(line.maxBalanceLimit - 1000) < 0.005)
            cashier = true;
        // A credit is a negative balance: -50 + 50 is 0 and matches, while a debt of 50 would give
        // 100.
        if (std::abs(line.balance + 50) < 0.005)
            terminal = true;
    }
    EXPECT_TRUE(cashier);
    EXPECT_TRUE(terminal);

    startDetached(openRoute("/fixed_assets_screen"));
    ASSERT_EVENTUALLY(find<FixedAssetsScreen>("FixedAssetsScreen") != nullptr);
    auto *assets = find<FixedAssetsScreen>("FixedAssetsScreen");
    // The optional is tested first, because the list must not be dereferenced before it holds a
    // value.
    ASSERT_EVENTUALLY(assets->assets().has_value() && assets->assets()->size() == 4);

    startDetached(openRoute("/profit_loss_screen"));
    ASSERT_EVENTUALLY(find<ProfitLossScreen>("ProfitLossScreen") != nullptr);
    auto *log = find<ProfitLossScreen>("ProfitLossScreen");
    ASSERT_EVENTUALLY(!log->loading() && !log->rows().isEmpty());
    EXPECT_GE(log->wallets().size(), 2);
    // All three conditions must meet for a row to fail the test: a cash over of 40 or a bank short
    // of 40 may stand.
    for (const _PnlRow &row : log->rows())
        EXPECT_FALSE(row.isBank && row.isOver && std::abs(row.amount - 40) < 0.005); // the reversed bank over
}
