// The statement half of the report controllers and the statement screen bound to it: periods and
// their labels, the detailed toggle's loads, the newest load winning, the export gate and the frames.

#include "../app_shell/shell_fixtures.h"
#include "support/eventually.h"
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/header/header_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/language_scope.h"
#include "views/reports/screens/statement/party_statement_binding.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/statement/widgets/statement_table_frame.h"
#include "views/shell/header.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the statement screen against a scripted data source and checks what it asks for and
// shows. The fixture installs a Registry whose customer controller fetches through FakeStatements;
// creating a PartyStatementScreen starts the first load, and taps or binding calls start further
// ones. The results reach the widgets through the event loop, so most steps are followed by turns
// before anything is checked. Clock, session, operator and registry are global state, set up for
// each test and reset after it.
struct Call {
    QString id;
    std::optional<QDate> start, end;
    bool detailed = false;
};

// A statement query that answers after the given delay, recording each call.
class FakeStatements {
public:
    QList<Call> calls;
    QList<int> delays; // per call, in milliseconds; 0 when not given
    CustomerStatementData answer;

    GeneralCustomerReportController::Fetch fetch()
    {
        // The function refers to this object and doesn't copy the answer, so a test can change the
        // answer or the delays after the controller has received it.
        return [this](QString id, QString, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
            // Read before the call is recorded, while the size of the list is still the index of
            // this call. An index past the end of the delays gives 0.
            const int delay = delays.value(calls.size(), 0);
            calls << Call{id, start, end, detailed};
            return reply(delay, answer, start);
        };
    }

private:
    // The parameters are taken by value because the coroutine may be suspended after its caller
    // has returned. A later change to the answer doesn't reach a reply already on its way.
    static QCoro::Task<CustomerStatementData> reply(int delay, CustomerStatementData data, std::optional<QDate> start)
    {
        if (delay > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            // The timer has to be running before it is awaited: awaiting an inactive one wouldn't
            // wait at all.
            timer.start(delay);
            co_await timer;
        }
        // The start date is echoed as the account name, so a test can tell which request produced
        // the data on screen.
        data.accountName = start ? start->toString(Qt::ISODate) : QStringLiteral("all");
        co_return data;
    }
};

void turns()
{
    // Handling one event may post another, so a single pass might not be enough. These passes
    // don't wait for timers, so delayed replies need a real wait.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

CustomerStatementData oneRow()
{
    CustomerStatementData d;
    d.openingBalance = 5;
    CustomerStatementRowModel r;
    r.description = QStringLiteral("Sale A");
    r.debit = 10;
    // The figures agree with each other: opening 5 plus debit 10 gives a running and closing
    // balance of 15.
    r.running = 15;
    d.rows = {r};
    d.totalDebit = 10;
    d.closingBalance = 15;
    return d;
}

class StatementScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Registry::install(&registry);
        const SettingsAccess access = settings.access();
        registry.lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        // The factory runs when the controller is first requested, so the fake is in place before
        // any screen can load through it.
        registry.lazy<GeneralCustomerReportController>([this](Registry &) {
            auto c = std::make_unique<GeneralCustomerReportController>();
            c->fetchStatement = fake.fetch();
            return c;
        });
        registry.lazy<GeneralSupplierReportController>([](Registry &) {
            auto c = std::make_unique<GeneralSupplierReportController>();
            c->fetchStatement = [](QString, QString, std::optional<QDate>, std::optional<QDate>, bool) {
                return ready();
            };
            return c;
        });
        // Noon on 5 March 2024 is the current time in each test, so "today" is 05/03/2024 and
        // "this month" starts on 01/03/2024.
        Clock::setNowForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); });
        fake.answer = oneRow();
    }
    // The screens are gone by now, as they are locals of the test bodies or deleted there, so
    // nothing on screen still uses the registry when it is uninstalled.
    void TearDown() override
    {
        Clock::setNowForTesting(nullptr);
        SessionContext::clear();
        TerminalOperatorState::clear();
        Registry::install(nullptr);
    }
    static QCoro::Task<SupplierStatementData> ready() { co_return SupplierStatementData{}; }

    GeneralCustomerReportController &customers() { return registry.get<GeneralCustomerReportController>(); }
    // User and organization stay the same between calls, so only the role and the permissions
    // change from one session to the next.
    void publish(const QString &role, const QStringList &permissions)
    {
        SessionState s;
        s.userId = QStringLiteral("u1");
        s.organizationId = QStringLiteral("org-1");
        s.roleType = role;
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    QString periodLine(PartyStatementScreen &screen)
    {
        return screen.findChild<QLabel *>(QStringLiteral("party_statement_period_line"))->text();
    }

    // Members are destroyed in reverse order, so the registry and its controllers go before the
    // settings whose access the drawer controller was given.
    MapSettings settings;
    Registry registry;
    FakeStatements fake;
};

} // namespace

TEST_F(StatementScreenTest, PeriodsAndTheirLabels)
{
    LanguageScope english(AppLanguage::English);
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    turns();
    // The constructor alone triggers this load, before any tap.
    ASSERT_EQ(fake.calls.size(), 1);
    EXPECT_FALSE(fake.calls[0].start); // all time asks for no dates
    EXPECT_EQ(periodLine(screen), QStringLiteral("Time Period: All time"));
    EXPECT_EQ(screen.binding().openingLabel(AppLocalizationsEn()), QStringLiteral("Opening Balance"));

    screen.tapPreset(QStringLiteral("today"));
    turns();
    EXPECT_EQ(periodLine(screen), QStringLiteral("Time Period: Today (05/03/2024 - 05/03/2024)"));
    screen.tapPreset(QStringLiteral("today"));
    turns();
    EXPECT_EQ(fake.calls.size(), 3); // "Today" again reloads
    EXPECT_EQ(fake.calls[2].start, QDate(2024, 3, 5));

    screen.tapPreset(QStringLiteral("thisMonth"));
    turns();
    // With a start date the label names the first day of the period, whereas all time shows it
    // bare.
    EXPECT_EQ(screen.binding().openingLabel(AppLocalizationsEn()), QStringLiteral("Opening Balance (01/03/2024)"));

    // A custom period given by its end only starts on 1 January 2000; swapped dates are ordered.
    QCoro::waitFor(screen.binding().applyRange(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                               QDateTime(QDate(2024, 2, 10), QTime(0, 0))));
    turns();
    EXPECT_EQ(periodLine(screen), QStringLiteral("Time Period: 01/01/2000 - 10/02/2024"));
    // The range goes in with its end before its start. The recorded call must carry 1 March as the
    // start and 10 March as the end, so the dates are ordered before the query is made.
    QCoro::waitFor(customers().applyStatementRange(QDateTime(QDate(2024, 3, 10), QTime(0, 0)),
                                                   QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(fake.calls.last().start, QDate(2024, 3, 1));
    EXPECT_EQ(fake.calls.last().end, QDate(2024, 3, 10));
    turns();
    EXPECT_TRUE(screen.findChild<QPushButton *>(QStringLiteral("party_statement_chip_custom"))->isChecked());
}

TEST_F(StatementScreenTest, DetailedSimpleDetailedLoadsOnce)
{
    LanguageScope english(AppLanguage::English);
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    turns();
    ASSERT_EQ(fake.calls.size(), 1);
    screen.tapToggle(true);
    turns();
    screen.tapToggle(false);
    turns();
    screen.tapToggle(true);
    turns();
    // Two loads for three switches: the simple one at the start and the detailed one at the first
    // tap. Going back to simple and then to detailed again adds no query.
    ASSERT_EQ(fake.calls.size(), 2);
    EXPECT_TRUE(fake.calls[1].detailed);
    ASSERT_TRUE(screen.table());
    EXPECT_EQ(screen.table()->objectName(), QStringLiteral("statement_detailed_table"));
    // Tapping the filled segment does nothing.
    screen.tapToggle(true);
    turns();
    EXPECT_EQ(fake.calls.size(), 2);
}

TEST_F(StatementScreenTest, OnlyTheNewestLoadShows)
{
    // The delays follow the order of the calls: the load at creation, "today" after 80 ms, "this
    // month" at once.
    fake.delays = {0, 80, 0};
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    turns();
    screen.tapPreset(QStringLiteral("today"));     // slow
    screen.tapPreset(QStringLiteral("thisMonth")); // fast
    ASSERT_EVENTUALLY_WITHIN(!customers().statementLoading.get(), 2000);
    // 150 ms is longer than the 80 ms delay, so the outdated answer has come in by the time of the
    // checks. Shortening this wait below the delay would let the test pass without trying the
    // case.
    QTest::qWait(150); // the slow answer arrives after the fast one
    // The name shows the start of the period that won: 1 March for the month, where "today" would
    // give 2024-03-05.
    EXPECT_EQ(customers().statementData.get()->accountName, QStringLiteral("2024-03-01"));
    EXPECT_FALSE(customers().statementLoading.get());
}

TEST_F(StatementScreenTest, ContentStates)
{
    LanguageScope english(AppLanguage::English);
    // Set before the screen is created, because creating it already requests the first statement.
    fake.answer = CustomerStatementData{};
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    auto *content = screen.findChild<QStackedWidget *>(QStringLiteral("party_statement_content"));
    turns();
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("party_statement_empty"));
    // The header band names the party until the statement has a name.
    customers().fetchStatement = [](QString, QString, std::optional<QDate>, std::optional<QDate>, bool) -> QCoro::Task<CustomerStatementData> {
        throw std::runtime_error("PowerSync not initialized. Call PowerSyncManager.initialize() first.");
        // Never reached, but a co_return is what makes the lambda a coroutine. The exception is
        // then kept in the task and surfaces when it is awaited, not when the function is called.
        co_return CustomerStatementData{};
    };
    QCoro::waitFor(screen.binding().retry());
    turns();
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("party_statement_error"));
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("party_statement_error_text"))->text(),
              QStringLiteral("PowerSync not initialized. Call PowerSyncManager.initialize() first."));
    // The working query is put back before the click, so the retry button has to lead from the
    // error page to the table.
    customers().fetchStatement = fake.fetch();
    fake.answer = oneRow();
    screen.findChild<QPushButton *>(QStringLiteral("party_statement_retry"))->click();
    turns();
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("party_statement_table_page"));
}

TEST_F(StatementScreenTest, ExportGateFollowsTheOperator)
{
    publish(QStringLiteral("employee"), {});
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    screen.show();
    turns();
    auto *slot = screen.findChild<QWidget *>(QStringLiteral("party_statement_export"));
    // isHidden reports the slot's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(slot->isHidden());
    publish(QStringLiteral("manager"), {});
    // The operator belongs to the same user and organization as the published session; only the
    // employee is identified here in addition.
    TerminalOperator op;
    op.terminalUserId = QStringLiteral("terminal");
    op.organizationId = QStringLiteral("org-1");
    op.employeeId = QStringLiteral("e1");
    op.userId = QStringLiteral("u1");
    TerminalOperatorState::active().set(op);
    turns();
    // The manager session was published with an empty permission list, so the right to export
    // comes from the role itself.
    EXPECT_TRUE(SessionContext::roleGrants(QStringLiteral("item_reports_export")));
    EXPECT_TRUE(screen.canExport());
    EXPECT_FALSE(slot->isHidden());
    publish(QStringLiteral("employee"), {QStringLiteral("other")});
    // A different employee takes over together with a session that lacks the export permission,
    // and the slot must disappear on the screen that is already open.
    op.employeeId = QStringLiteral("e2");
    TerminalOperatorState::active().set(op);
    turns();
    EXPECT_TRUE(slot->isHidden());
}

TEST_F(StatementScreenTest, EmbeddedIsTheBodyAlone)
{
    PartyStatementScreen page(PartyStatementKind::supplier, QStringLiteral("s1"), QStringLiteral("Acme"), false);
    EXPECT_TRUE(page.findChild<Header *>());
    auto *embedded = PartyStatementScreen::supplier(QStringLiteral("s1"), QStringLiteral("Acme"), true);
    EXPECT_FALSE(embedded->findChild<Header *>());
    EXPECT_FALSE(embedded->findChild<QWidget *>(QStringLiteral("party_statement_app_bar")));
    EXPECT_TRUE(embedded->findChild<QWidget *>(QStringLiteral("party_statement_body")));
    EXPECT_TRUE(embedded->findChild<QWidget *>(QStringLiteral("party_statement_export_overlay")));
    // The screen was created without a parent, so the test owns it and has to delete it before the
    // registry is uninstalled in TearDown.
    delete embedded;
}

TEST_F(StatementScreenTest, AnExportCoversThePage)
{
    PartyStatementScreen screen(PartyStatementKind::customer, QStringLiteral("c1"), QStringLiteral("Huda"), false);
    turns();
    auto *overlay = screen.findChild<QWidget *>(QStringLiteral("party_statement_export_overlay"));
    auto *body = screen.findChild<QWidget *>(QStringLiteral("party_statement_body"));
    EXPECT_TRUE(overlay->isHidden());
    // The flag belongs to the controller and its observers react at once, so no event loop turns
    // are needed before the checks.
    customers().statementExporting.set(true);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(body->isEnabled());
    // A second screen of the same kind shares the flag.
    PartyStatementScreen other(PartyStatementKind::customer, QStringLiteral("c2"), QStringLiteral("Omar"), false);
    // This screen was created while the flag was already set, so it must take over the current
    // value and not just wait for the next change.
    EXPECT_FALSE(other.findChild<QWidget *>(QStringLiteral("party_statement_export_overlay"))->isHidden());
    customers().statementExporting.set(false);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(body->isEnabled());
}
