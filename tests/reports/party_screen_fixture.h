/*
 * Lends a report screen test a signed-in employee and a second operator in the same organization,
 * both set through static calls that outlive the test object, so TearDown removes the widgets
 * first and clears the registry, operator and session after them.
 */
#pragma once

// A shown report screen's surroundings: the registry, a signed-in employee with the given
// permissions, and a terminal operator to switch to.

#include "report_kit/report_kit_fixture.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"

class PartyScreenTest : public ReportKitTest {
protected:
    Registry registry;

    void TearDown() override
    {
        SalesPeriodReportParts::exporterForTests() = nullptr;
        window.hide();
        // Only direct children are collected, since each of them deletes its own descendants; a
        // recursive list would hold pointers that are already gone.
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        turns();
        Registry::install(nullptr);
        TerminalOperatorState::clear();
        SessionContext::clear();
    }
    static void publish(const QStringList &permissions)
    {
        SessionState s;
        s.userId = QStringLiteral("u1");
        s.organizationId = QStringLiteral("org-1");
        s.roleType = QStringLiteral("employee");
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    static void switchOperator()
    {
        TerminalOperator other;
        other.terminalUserId = "terminal";
        other.organizationId = "org-1";
        other.employeeId = "emp-2";
        other.userId = "u2";
        TerminalOperatorState::active().set(other);
    }
};
