/*
 * Checks that a report page loses and regains its export menu in place when the terminal's
 * operator changes. Session and operator are shared state outside the page: a test publishes the
 * new role and permissions first, then sets the operator, and the page answers by reading its gate
 * again. The header is looked up anew after each change, because the page replaces it.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/terminal/terminal_operator_chip.h"

#include "core/session/session_context.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "services/terminal/terminal_operator_state.h"

#include <QPointer>

namespace {

// A report page built from the kit: its export gate is read at construction and again, with a
// redraw of its header, whenever the terminal's operator changes.
class KitPage : public QWidget, public OperatorScopedGates {
public:
    // The layout has to exist before the gates start, since readRoleGates() adds the header to it.
    KitPage()
    {
        layout_ = new QVBoxLayout(this);
        startOperatorScopedGates(this);
    }
    // Stops the calls while the page's members still exist; a call after this point would reach a
    // half-destroyed page.
    ~KitPage() override { stopOperatorScopedGates(); }
    void readRoleGates() override
    {
        canExport_ = SessionContext::roleGrants(QStringLiteral("item_reports_export"));
        // Deleting the old header also takes it out of the layout, so the page holds at most one.
        // On the first call the pointer is null and the delete does nothing.
        delete header_.data();
        CustomReportHeader::Args a;
        a.title = QStringLiteral("Sales by hour");
        a.showExport = canExport_;
        header_ = new CustomReportHeader(a, this);
        layout_->addWidget(header_);
    }
    CustomReportHeader *header() const { return header_; }

private:
    QVBoxLayout *layout_ = nullptr;
    // Becomes null by itself when the header is deleted.
    QPointer<CustomReportHeader> header_;
    bool canExport_ = false;
};

void publish(const QString &role, const QStringList &permissions)
{
    SessionState s;
    s.userId = QStringLiteral("u1");
    s.organizationId = QStringLiteral("org-1");
    s.roleType = role;
    s.permissions = permissions;
    SessionContext::publish(s);
}

TerminalOperator operatorOf(const QString &employee, const QString &user)
{
    TerminalOperator o;
    o.terminalUserId = QStringLiteral("terminal");
    o.organizationId = QStringLiteral("org-1");
    o.employeeId = employee;
    o.userId = user;
    return o;
}

class OperatorGatesTest : public ReportKitTest {
protected:
    // Both states outlive a test, so they are cleared to keep an operator or a role from reaching
    // the next one.
    void TearDown() override
    {
        TerminalOperatorState::clear();
        SessionContext::clear();
    }
};

TEST_F(OperatorGatesTest, AnOperatorChangeHidesTheExportMenuInPlace)
{
    publish(QStringLiteral("employee"), {QStringLiteral("item_reports_export")});
    auto *page = place(new KitPage);
    ASSERT_TRUE(page->header()->exportMenu());

    // Published before the operator is set, so that the read caused by the operator change sees
    // the empty permissions.
    publish(QStringLiteral("employee"), {});
    TerminalOperatorState::active().set(operatorOf("emp-2", "u2"));
    turns();
    EXPECT_FALSE(page->header()->exportMenu());
    EXPECT_TRUE(page->isVisible()); // the page stays where it is

    // The permission list is still empty: here the manager role alone grants the export.
    publish(QStringLiteral("manager"), {});
    TerminalOperatorState::active().set(operatorOf("emp-1", "u1"));
    turns();
    EXPECT_TRUE(page->header()->exportMenu());
}

} // namespace
