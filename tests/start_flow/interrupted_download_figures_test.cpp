// A first download that breaks off mid-stream and resumes: once the pharmacy is synced, the report
// hub shown all along gives the figures of the synced file, as a download that never broke off does,
// without a restart.
#include "controllers/reports/reports_controller.h"
#include "core/routers/app_navigator.h"
#include "services/money/cashbox_service.h"
#include "services/reports_service.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "views/sync/first_sync_gate.h"
#include "core/session/session_context.h"
#include "start_fixture.h"
#include "support/await_task.h"

#include <syncdb/sync_client.h>

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

// The hub's figures, as read from the controller and as the counters show them.
struct HubFigures {
    int employees = 0;
    int customers = 0;
    int products = 0;
    int suppliers = 0;
    double cashBox = 0;
    bool operator==(const HubFigures &o) const
    {
        return employees == o.employees && customers == o.customers && products == o.products && suppliers == o.suppliers &&
               std::fabs(cashBox - o.cashBox) < 0.005;
    }
};

std::ostream &operator<<(std::ostream &out, const HubFigures &f)
{
    return out << "{employees " << f.employees << ", customers " << f.customers << ", items " << f.products << ", suppliers "
               << f.suppliers << ", cash box " << f.cashBox << "}";
}

// The demo manager signed in with its first pharmacy, in English; the sync client (kept in client)
// tries again 300 ms after a stream broke off. The database is not opened yet.
class FirstDownloadTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        client.reset(); // before the database closes, as when the test's own client went
        StartFlowTest::TearDown();
    }
    void signIn()
    {
        activeLanguageObs().set(AppLanguage::English);
        PowerSyncManager::_connectBounded = [this](QString organizationId, QString) -> QCoro::Task<void> {
            client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
            client->retryDelayMs = 300;
            QVariantMap parameters{{"organization_id", organizationId}};
            co_await client->connect(PowerSyncManager::connector, parameters);
        };
        ASSERT_TRUE(QCoro::waitFor(registry->get<AuthController>().login(kDemoManager, kDemoPassword)));
        user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
        QCoro::waitFor(registry->get<AuthService>().saveSelectedRole(user->roles->first()));
    }
    std::unique_ptr<syncdb::SyncClient> client;
    std::optional<User> user;
};

// Lines of the first stream after which it breaks off (0: it never does).
class InterruptedFirstDownload : public FirstDownloadTest, public ::testing::WithParamInterface<int> {
protected:
    HubFigures shown(const ReportsController &hub) const
    {
        return {hub.employeesCount.get(), hub.customersCount.get(), hub.productsCount.get(), hub.suppliersCount.get(),
                hub.cashBox.get()};
    }
    // What the synced file holds, read now by the services the hub uses.
    HubFigures ofTheFile(const QString &org) const
    {
        CashboxService cashbox;
        return {awaitTask(ReportsService::getEmployeesCount()), awaitTask(ReportsService::getCustomersCount()),
                awaitTask(ReportsService::getProductsCount()), awaitTask(ReportsService::getSuppliersCount()),
                awaitTask(cashbox.expectedCash(org)) + awaitTask(cashbox.expectedBank(org))};
    }
    QString counter(int n) const
    {
        auto *screen = window.findChild<ReportDashboardScreen *>();
        QWidget *card = screen ? screen->findChild<QWidget *>(QStringLiteral("reportCounter_%1").arg(n)) : nullptr;
        auto *value = card ? card->findChild<QLabel *>("kpiValue") : nullptr;
        return value ? value->text() : QString();
    }
};

} // namespace

TEST_P(InterruptedFirstDownload, TheHubShowsTheSyncedFiguresOnceSynced)
{
    const int cutAfter = GetParam();
    if (cutAfter > 0)
        server->dropStreamAfterLines(cutAfter);
    signIn();
    if (HasFatalFailure())
        return;
    const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());

    // The hub stands from before the first stream to the end.
    AppNavigator::clearAndShow("ReportDashboardScreen", new ReportDashboardScreen);
    ASSERT_TRUE(registry->isControllerRegistered<ReportsController>());
    ReportsController &hub = registry->controller<ReportsController>();
    // Before the first checkpoint the hub says that the data is still coming.
    const auto noticeShown = [this] {
        auto *notice = window.findChild<QLabel *>("firstDownloadNotice");
        return notice && !notice->isHidden();
    };
    try {
        QCoro::waitFor(PowerSyncManager::initialize());
    } catch (const std::exception &) {
        // The first stream may break off before its answer is seen: the retries go on.
    }
    if (!PowerSyncManager::syncStatus()->hasSynced.value_or(false))
        EXPECT_TRUE(noticeShown());
    // Streams opened from now on run to their end.
    server->dropStreamAfterLines(-1);
    if (cutAfter > 0)
        ASSERT_EVENTUALLY_WITHIN(server->requestCount("POST", "sync/stream") >= 2, 30'000);
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false) &&
                                 !PowerSyncManager::syncStatus()->downloading,
                             60'000);

    const HubFigures file = ofTheFile(org);
    ASSERT_GT(file.employees, 0);
    ASSERT_GT(file.products, 0);
    ASSERT_GT(file.cashBox, 0.0);
    const QDeadlineTimer deadline(5'000 * kaveloTimeScale());
    while (!(shown(hub) == file) && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(shown(hub), file);
    ASSERT_EVENTUALLY_WITHIN(counter(1) == QString::number(file.employees) && counter(3) == QString::number(file.products), 5'000);
    EXPECT_FALSE(noticeShown());
}

using FirstDownloadNotices = FirstDownloadTest;

// Every screen of figures read from the local data says that the first download is under way while
// it is (a report on the report kit, the hub, the cash box and its count), and none once it ended.
TEST_F(FirstDownloadNotices, TheFigureScreensSayTheFirstDownloadIsUnderWayUntilItEnds)
{
    // Every stream breaks off before its first checkpoint until the network is whole again.
    server->dropStreamAfterLines(2);
    signIn();
    if (HasFatalFailure())
        return;
    SessionState session;
    session.userId = user->id.value_or(QString());
    session.organizationId = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    SessionContext::publish(session);

    // The screens stand before the first stream, and each follows the download from then on.
    AppNavigator::clearAndShow("ReportDashboardScreen", new ReportDashboardScreen);
    QWidget others;
    auto *row = new QHBoxLayout(&others);
    const std::vector<QWidget *> screens{window.findChild<ReportDashboardScreen *>(), new ExpensesReportsDashboardScreen,
                                         new CashboxScreen, new CashboxJardScreen};
    for (size_t i = 1; i < screens.size(); ++i)
        row->addWidget(screens[i]);
    others.resize(1600, 900);
    others.show();
    const auto notices = [&screens] {
        std::vector<bool> shown;
        for (QWidget *screen : screens) {
            const QList<QLabel *> found = screen->findChildren<QLabel *>("firstDownloadNotice");
            shown.push_back(found.size() == 1 && found.front()->isVisible() && found.front()->text() == FirstDownloadNotice::text());
        }
        return shown;
    };

    try {
        QCoro::waitFor(PowerSyncManager::initialize());
    } catch (const std::exception &) {
        // The first stream breaks off: the retries go on.
    }
    ASSERT_EVENTUALLY_WITHIN(server->requestCount("POST", "sync/stream") >= 2, 30'000);
    ASSERT_FALSE(PowerSyncManager::syncStatus()->hasSynced.value_or(false));
    ASSERT_EVENTUALLY(notices() == std::vector<bool>(4, true));
    EXPECT_EQ(FirstDownloadNotice::text(),
              "The first download of the pharmacy's data has not finished: these figures are not complete until it does.");

    server->dropStreamAfterLines(-1);
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false), 60'000);
    ASSERT_EVENTUALLY(notices() == std::vector<bool>(4, false));
}

INSTANTIATE_TEST_SUITE_P(CutPoints, InterruptedFirstDownload, ::testing::Values(0, 2, 3, 4, 6),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("NeverCut") : "CutAfter" + std::to_string(info.param) + "Lines";
                         });
