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
    PowerSyncManager::_connectBounded = [&client](QString organizationId, QString) -> QCoro::Task<void> {
        client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
        QVariantMap parameters{{"organization_id", organizationId}};
        co_await client->connect(PowerSyncManager::connector, parameters);
    };
    ASSERT_TRUE(QCoro::waitFor(registry->get<AuthController>().login(kDemoManager, kDemoPassword)));
    const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
    ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
    QCoro::waitFor(registry->get<AuthService>().saveSelectedRole(user->roles->first()));
    AppNavigator::clearAndShow("HomeEntry", ScreenFactories::homeEntry()());
    ASSERT_EVENTUALLY_WITHIN(registry->isControllerRegistered<DbInitializationController>(), 30'000);
    DbInitializationController &db = registry->get<DbInitializationController>();
    ASSERT_EVENTUALLY_WITHIN(db.stage == InitializationStage::completed, 30'000);
    const auto counts = [] {
        std::optional<int> n;
        QCoro::waitFor([](std::optional<int> *n) -> QCoro::Task<void> {
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT COUNT(*) AS n FROM cashbox_counts");
            *n = r.first().value("n").toInt();
        }(&n));
        return *n;
    };
    ASSERT_EVENTUALLY_WITHIN(counts() == 3, 30'000);
    EXPECT_TRUE(SessionContext::organizationId().has_value());

    startDetached(openRoute("/cashbox_jard_screen", {}));
    ASSERT_EVENTUALLY(find<CashboxJardScreen>("CashboxJardScreen") != nullptr);
    auto *screen = find<CashboxJardScreen>("CashboxJardScreen");
    ASSERT_EVENTUALLY(screen->findChildren<_HistoryRow *>().size() == 2);
    QStringList totals;
    for (QLabel *l : screen->findChildren<QLabel *>("jard_history_total"))
        totals << l->text();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_TRUE(totals.at(0).startsWith("+12.00")) << totals.at(0).toStdString();
    EXPECT_TRUE(totals.at(1).startsWith(QStringLiteral("\u221235.50"))) << totals.at(1).toStdString();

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
