/*
 * Replaces what lies around the two screens, so that a test controls a load from data to outcome.
 * A test fills expenses or items, a controller's fetch counts the load, notes its range and
 * answers with a copy of that data, or fails once if failNext is set. Session, clock, registry,
 * export hook and attachment loader are shared by the whole process, so SetUp prepares them and
 * TearDown has to undo its settings before the fixture's members go.
 */
#pragma once

// The expenses and per-item profitability screens over controllers whose loads the test answers
// (counted, with the asked range), a manager's session, and the export engine recorded.

#include "report_kit/report_kit_fixture.h"

#include "bindings/registry.h"
#include "controllers/reports/expense_report_controller.h"
#include "controllers/reports/per_item_profitability_report_controller.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/reports/screens/date_filtered_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/expense_reports/expense_attachment.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class DateFilteredScreensTest : public ReportKitTest {
protected:
    using Dates = std::optional<QDate>;
    struct Export {
        QString kind, base, title;
        QStringList headers;
        QList<QStringList> rows;
    };

    Registry registry;
    ExpenseReportDataModel expenses;
    PerItemProfitReportData items;
    int expenseLoads = 0;
    int itemLoads = 0;
    // Both reports append here in the order of their loads, so a test that uses both screens must
    // keep track of which load is which.
    QList<std::pair<Dates, Dates>> ranges;
    bool failNext = false;
    QList<Export> exports;

    static void publishRole(const QString &role, const QStringList &permissions)
    {
        SessionState s;
        s.userId = QStringLiteral("u1");
        s.organizationId = QStringLiteral("org-1");
        s.roleType = role;
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    // A load's answer: the data, or the failure the test asked for.
    template <typename T>
    static QCoro::Task<T> answer(T data, bool fail)
    {
        // Thrown inside the coroutine, so the failure reaches the controller when it awaits the
        // task. The data is taken by value, and later changes to the fixture do not touch an
        // answer already given.
        if (fail)
            throw std::runtime_error("database is locked");
        co_return data;
    }

    void SetUp() override
    {
        ReportKitTest::SetUp();
        Clock::setNowForTesting([] { return QDateTime(QDate(2025, 6, 20), QTime(10, 0)); });
        publishRole(QStringLiteral("manager"), {});
        registry.lazy<ExpenseReportController>([this](Registry &) {
            auto c = std::make_unique<ExpenseReportController>();
            // Reads the session at each call instead of fixing the answer here, so a change made
            // by operatorWith takes effect on a controller that already exists.
            c->canView = [] { return SessionContext::roleGrants(QStringLiteral("reports_expenses")); };
            c->fetchReport = [this](Dates from, Dates to) {
                ++expenseLoads;
                ranges.append({from, to});
                // Reads the flag and clears it in one step: the next load of either report fails,
                // and the one after it succeeds.
                return answer(expenses, std::exchange(failNext, false));
            };
            return c;
        });
        registry.lazy<PerItemProfitabilityReportController>([this](Registry &) {
            auto c = std::make_unique<PerItemProfitabilityReportController>();
            c->canView = [] { return SessionContext::roleGrants(QStringLiteral("reports_profitability")); };
            c->fetchReport = [this](Dates from, Dates to) {
                ++itemLoads;
                ranges.append({from, to});
                return answer(items, std::exchange(failNext, false));
            };
            return c;
        });
        Registry::install(&registry);
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString base, QStringList headers,
                                                             QList<QStringList> rows, QString title) {
            exports.append({kind, base, title, headers, rows});
            return answer(ExportResult{true, false, std::nullopt}, false);
        };
        ExpenseAttachmentLoader::instance().clearForTests();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must not stay installed after the test.
        SalesPeriodReportParts::exporterForTests() = nullptr;
        window.hide();
        // Only direct children are listed because deleting one also deletes its descendants; a
        // full list would delete those twice. The widgets go while the registry is still
        // installed.
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        turns();
        Registry::install(nullptr);
        TerminalOperatorState::clear();
        SessionContext::clear();
        Clock::setNowForTesting(nullptr);
    }
    // Another operator takes the shared terminal with these rights.
    static void operatorWith(const QStringList &permissions, const QString &employeeId = QStringLiteral("emp-2"))
    {
        // The session keeps user u1 and only its role and rights change; the person at the
        // terminal, u2, is published separately as the active operator.
        publishRole(QStringLiteral("employee"), permissions);
        TerminalOperator other;
        other.terminalUserId = QStringLiteral("terminal");
        other.organizationId = QStringLiteral("org-1");
        other.employeeId = employeeId;
        other.userId = QStringLiteral("u2");
        TerminalOperatorState::active().set(other);
    }
    template <typename T = QWidget>
    QList<T *> all() const
    {
        return window.findChildren<T *>();
    }
};
