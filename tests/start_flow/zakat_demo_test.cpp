// The demo chain's zakat: the chain manager's stream carries the north branch's calculation of about
// a year ago whichever branch is selected; on the north branch the screen takes its due date from it
// and the verdict waits for the south branch. The demo pharmacy has none.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/financial_department/screens/zakat/zakat_parts.h"
#include "views/financial_department/screens/zakat/zakat_screen.h"

#include <QDate>

namespace {
class ZakatDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}

QString northId()
{
    const syncdb::Rows rows =
        QCoro::waitFor(PowerSyncManager::db().getAll(QStringLiteral("SELECT id FROM organizations WHERE name = 'Kavelo Chain North'")));
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("id")).toString();
}
} // namespace

TEST_F(ZakatDemo, TheChainManagerSeesNorthsLastYearCalculation)
{
    const QString selected = signInPublishAndSync("chain.manager@demo.kavelo.test");
    ASSERT_FALSE(selected.isEmpty());
    const QString north = northId();
    ASSERT_FALSE(north.isEmpty());
    const syncdb::Rows saved = QCoro::waitFor(PowerSyncManager::db().getAll(
        QStringLiteral("SELECT organization_id, calendar, next_hawl_date FROM zakat_calculations WHERE deleted_at IS NULL")));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().value("organization_id").toString(), north);
    EXPECT_EQ(saved.first().value("calendar").toString(), "hijri");
    const QDate next = QDate::fromString(saved.first().value("next_hawl_date").toString(), Qt::ISODate);
    ASSERT_TRUE(next.isValid());
    EXPECT_LT(next, QDate::currentDate());

    startDetached(openRoute("/zakat_screen"));
    ASSERT_EVENTUALLY(find<ZakatScreen>(QString()) != nullptr);
    auto *screen = find<ZakatScreen>(QString());
    ASSERT_EVENTUALLY_WITHIN(screen->controller() && !screen->controller()->isLoading(), 30'000);
    if (selected == north)
        EXPECT_EQ(screen->controller()->hawlDate(), next);
    else
        EXPECT_EQ(screen->controller()->hawlDate(), QDate::currentDate()); // South has no calculation of its own
    // The screen builds its sections over several turns and fills them as the branches' figures come.
    ASSERT_EVENTUALLY(find<ZakatNotice>("zakat_missing_branches") != nullptr &&
                      find<ZakatNotice>("zakat_missing_branches")->text().contains("Kavelo Chain South"));
    EXPECT_FALSE(find<ZakatNotice>("zakat_missing_branches")->text().contains("Kavelo Chain North"));
    ASSERT_EVENTUALLY(find<ZakatLine>("zakat_branch_row_" + north) != nullptr &&
                      find<ZakatLine>("zakat_branch_row_" + north)->value() != "—");
}

TEST_F(ZakatDemo, TheDemoPharmacyHasNoCalculation)
{
    signInDemoManagerAndSync();
    if (HasFatalFailure())
        return;
    const syncdb::Rows saved = QCoro::waitFor(
        PowerSyncManager::db().getAll(QStringLiteral("SELECT id FROM zakat_calculations WHERE organization_id = ?"), {demoOrganizationId}));
    EXPECT_TRUE(saved.isEmpty());
}
