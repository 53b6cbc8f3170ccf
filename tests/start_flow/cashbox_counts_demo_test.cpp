// The demo manager's first download brings the demo pharmacy's counts; the count and detail routes
// show them.
#include "controllers/auth/auth_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/routers/navigation_routes.h"
#include "views/shell/screen_factories.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "services/auth/auth_service.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "start_fixture.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QLabel>

namespace {
class CashboxDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route, QVariantMap arguments)
{
    co_await NavigationRoutes::jumpByRouteName(route, arguments);
}
} // namespace

TEST_F(CashboxDemo, SeededCountsOnTheCountAndDetailRoutes)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const auto counts = [] {
        std::optional<int> n;
        QCoro::waitFor([](std::optional<int> *n) -> QCoro::Task<void> {
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT COUNT(*) AS n FROM cashbox_counts");
            *n = r.first().value("n").toInt();
        }(&n));
        return *n;
    };
    ASSERT_EVENTUALLY_WITHIN(counts() == 5, 30'000); // the opening count, two of the cash box, two of a bank
    EXPECT_TRUE(SessionContext::organizationId().has_value());

    startDetached(openRoute("/cashbox_jard_screen", {}));
    ASSERT_EVENTUALLY(find<CashboxJardScreen>("CashboxJardScreen") != nullptr);
    auto *screen = find<CashboxJardScreen>("CashboxJardScreen");
    // The history reads the counts as the over and short log does: the bank over that a later reversal
    // undid is left out, and each row's total is what the ledger still holds of it.
    ASSERT_EVENTUALLY(screen->findChildren<_HistoryRow *>().size() == 3);
    QStringList totals;
    for (QLabel *l : screen->findChildren<QLabel *>("jard_history_total"))
        totals << l->text();
    ASSERT_EQ(totals.size(), 3);
    EXPECT_TRUE(totals.at(0).startsWith(QStringLiteral("\u221225.00"))) << totals.at(0).toStdString();
    EXPECT_TRUE(totals.at(1).startsWith("+12.00")) << totals.at(1).toStdString();
    EXPECT_TRUE(totals.at(2).startsWith(QStringLiteral("\u221235.50"))) << totals.at(2).toStdString();
    // Both kinds carry their word.
    EXPECT_EQ(screen->findChildren<QLabel *>("jard_history_over").size(), 1);
    EXPECT_EQ(screen->findChildren<QLabel *>("jard_history_short").size(), 2);

    const QString shortId = QString::fromStdString(standin::stableUuid("cashbox_count:demo:short"));
    startDetached(openRoute("/cashbox_jard_detail_screen", {{"id", shortId}}));
    ASSERT_EVENTUALLY(find<CashboxJardDetailScreen>("CashboxJardDetailScreen") != nullptr);
    auto *detail = find<CashboxJardDetailScreen>("CashboxJardDetailScreen");
    ASSERT_EVENTUALLY(!detail->loading());
    EXPECT_EQ(detail->findChildren<QWidget *>("jard_detail_line").size(), 4);
    EXPECT_NE(detail->findChild<QWidget *>("jard_detail_reason"), nullptr);
    if (client)
        client->disconnect();
}
