// Against the stand-in with the demo pharmacy, as its manager sees it: the expenses report draws its
// trend and largest names and both receipts (the Base64 one and the file on the server), and the
// per-item profitability report lists the demo's items and warns about the two without cost.
#include "start_flow/start_fixture.h"

#include "core/session/session_context.h"
#include "core/widgets/pos_compact_table.h"
#include "views/reports/screens/expense_reports/expense_attachment.h"
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "views/reports/screens/profitability/per_item_profitability_report_screen.h"
#include "views/reports/widgets/report_layout.h"

#include <QLabel>

namespace {

class ExpenseProfitDemoTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        ExpenseAttachmentLoader::instance().clearForTests();
    }
    void TearDown() override
    {
        qDeleteAll(shown);
        QCoreApplication::processEvents();
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    QList<QWidget *> shown;
};

} // namespace

TEST_F(ExpenseProfitDemoTest, TheManagerSeesExpensesWithReceiptsAndItemProfits)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    activeLanguageObs().set(AppLanguage::English);
    SessionState s = SessionContext::current();
    s.roleType = "manager";
    s.organizationId = demoOrganizationId;
    SessionContext::publish(s);

    auto *expenses = new ExpensesReportsDashboardScreen;
    shown.append(expenses);
    expenses->resize(1280, 900);
    expenses->show();
    ExpenseReportController *c = expenses->controller();
    ASSERT_EVENTUALLY_WITHIN(!c->isLoading.get() && !c->allRows.get().isEmpty(), 30000);
    EXPECT_TRUE(c->errorMessage.get().isEmpty()) << c->errorMessage.get().toStdString();
    // This month's bills make the six-month trend, the names their chart.
    ASSERT_EVENTUALLY(expenses->findChild<QWidget *>("expenseTrendCard") && expenses->findChild<QWidget *>("topExpensesCard"));
    QList<ExpenseReportRowModel> withReceipt;
    for (const ExpenseReportRowModel &r : c->allRows.get())
        if (!r.attachment.isEmpty())
            withReceipt.append(r);
    ASSERT_EQ(withReceipt.size(), 2);
    QWidget holder;
    QList<ExpenseAttachmentThumbnail *> thumbs;
    for (const QPointer<QWidget> &w : expenses->_buildValueWidgets(&holder))
        if (auto *t = qobject_cast<ExpenseAttachmentThumbnail *>(w.data()))
            thumbs.append(t);
    ASSERT_EQ(thumbs.size(), 2);
    for (ExpenseAttachmentThumbnail *t : thumbs)
        ASSERT_EVENTUALLY_WITHIN(t->state() == ExpenseAttachmentThumbnail::State::shown, 20000);

    // The monthly filter narrows the list to the monthly expenses, the server receipt among them.
    QCoro::waitFor(c->applyFilters("monthly", std::nullopt, std::nullopt));
    ASSERT_FALSE(c->filteredRows.get().isEmpty());
    for (const ExpenseReportRowModel &r : c->filteredRows.get())
        EXPECT_EQ(r.expenseType, "monthly");

    auto *items = new PerItemProfitabilityReportScreen;
    shown.append(items);
    items->resize(1280, 900);
    items->show();
    PerItemProfitabilityReportController *p = items->controller();
    ASSERT_EVENTUALLY_WITHIN(!p->isLoading.get() && !p->rows.get().isEmpty(), 30000);
    QStringList uncosted;
    for (const PerItemProfitRowModel &r : p->rows.get())
        if (r.linesWithoutCost > 0)
            uncosted << r.productName + ":" + QString::number(r.linesWithoutCost);
    // The profit demo's two products are among those sold without a worked-out cost.
    EXPECT_TRUE(uncosted.contains("Demo Awaiting Cost:2") && uncosted.contains("Demo No Cost Source:3")) << uncosted.join(", ").toStdString();
    EXPECT_EQ(p->summary.get().itemsWithoutCost, uncosted.size());
    ASSERT_EVENTUALLY(items->findChild<QLabel *>("missingCostText"));
    EXPECT_TRUE(items->findChild<QLabel *>("missingCostText")
                    ->text()
                    .startsWith(QString::number(uncosted.size()) + " items have no cost worked out yet"));
    QStringList margins;
    for (const PerItemProfitRowModel &r : p->rows.get())
        margins << PerItemProfitabilityReportScreen::_margin(r.profitMargin());
    EXPECT_TRUE(margins.contains("—"));
    EXPECT_TRUE(std::any_of(margins.begin(), margins.end(), [](const QString &m) { return m.endsWith('%'); }));
}
