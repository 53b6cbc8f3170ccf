// The demo manager walks the sales movement report as a newcomer would: Reports, Sales, "Sales
// Movement Reports" shows the all-time figures of the demo sales; "This Month" and then two periods
// typed into the period dialog change the figures, the daily trend and the comparison grid; back at
// all time a return's row is tinted, a row's tap opens its invoice, and "Excel File" hands
// sales_movement_report.xlsx to the viewer.
#include "core/helper/currency_helper.h"
#include "core/forms/app_text_form_field.h"
#include "core/utils/clock.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/period_date_field.h"
#include "core/widgets/pos_compact_table.h"
#include "services/sync/power_sync_manager.h"
#include "start_fixture.h"
#include "support/chart_texts.h"
#include "views/invoices/invoice_detail_sheet.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"
#include "views/reports/screens/sales_reports/sales_trend_chart.h"
#include "views/reports/widgets/custom_report_card.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_layout.h"

#include <syncdb/sync_client.h>

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {
class SalesMovementDemo : public StartFlowTest {
protected:
    SalesMovementReportScreen *screen() const { return find<SalesMovementReportScreen>(QStringLiteral("SalesMovementReportScreen")); }
    // The screen's page has been built for what the controller holds now.
    bool settled() const
    {
        SalesMovementReportScreen *s = screen();
        return s && s->isVisible() && !s->controller()->isLoading.get() && !s->controller()->isFilling.get() &&
               !s->pageInTheMaking() &&
               s->findChild<QWidget *>(QStringLiteral("salesJournalTable")) &&
               !s->findChild<QWidget *>(QStringLiteral("salesReportProgress"));
    }
    // The first key figure shown: the total sales value.
    QString shownTotalSales() const
    {
        QWidget *grid = screen() ? screen()->findChild<QWidget *>(QStringLiteral("salesMovementKpis")) : nullptr;
        QLabel *value = grid ? grid->findChild<QLabel *>(QStringLiteral("kpiValue")) : nullptr;
        return value ? value->text() : QString();
    }
    SalesTrendChart *trend() const { return screen() ? screen()->findChild<SalesTrendChart *>() : nullptr; }
    // The money of the pharmacy's live, real sales from a day on (all of them without one).
    double salesSince(std::optional<QDate> from) const
    {
        QString sql = QStringLiteral("SELECT COALESCE(SUM(o.total), 0) FROM orders o WHERE o.organization_id = ? AND o.deleted_at IS NULL "
                                     "AND o.type = 'purchase' AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
                                     "AND (o.parent_id IS NULL OR o.parent_id NOT IN (SELECT id FROM orders))");
        QVariantList params{demoOrganizationId};
        if (from) {
            sql += QStringLiteral(" AND o.created_at >= ?");
            params << from->toString(QStringLiteral("yyyy-MM-dd"));
        }
        double total = 0;
        QCoro::waitFor([](double *out, QString sql, QVariantList params) -> QCoro::Task<void> {
            const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
            *out = rows.isEmpty() ? 0 : rows.first().first().toDouble();
        }(&total, sql, params));
        return total;
    }
    // Types a date's digits into a field of the period dialog; the field writes the slashes.
    static void typeDate(QWidget *dialog, const char *field, QDate day)
    {
        auto *input = dialog->findChild<PeriodDateField *>(QString::fromLatin1(field));
        ASSERT_NE(input, nullptr) << field;
        input->input()->clear();
        QTest::keyClicks(input->input(), day.toString(QStringLiteral("ddMMyyyy")));
        ASSERT_EQ(input->text(), day.toString(QStringLiteral("dd/MM/yyyy")));
    }
    void TearDown() override
    {
        launcher.reset();
        StartFlowTest::TearDown();
    }
    std::unique_ptr<engine::MethodChannel> launcher;
};
} // namespace

TEST_F(SalesMovementDemo, ThisMonthTwoPeriodsATintedReturnAnInvoiceAndTheSpreadsheet)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    demoOrganizationId = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    // The viewer the spreadsheet is handed to.
    QStringList opened;
    launcher = std::make_unique<engine::MethodChannel>(secrets.messenger(), QStringLiteral("kavelo/url_launcher"));
    launcher->setMethodCallHandler([&opened](const engine::MethodCall &call, engine::MethodResult r) {
        opened << call.arguments.toMap().value(QStringLiteral("url")).toString();
        r.success(true);
    });
    ASSERT_EVENTUALLY_WITHIN(salesSince(std::nullopt) > 0, 30'000);

    // Reports, Sales, "Sales Movement Reports".
    ASSERT_EVENTUALLY(find<QWidget>("drawer_item_/reports_dashboard_screen") != nullptr);
    click(find<QWidget>("drawer_item_/reports_dashboard_screen"));
    ASSERT_EVENTUALLY(window.findChild<ReportDashboardScreen *>() &&
                      window.findChild<ReportDashboardScreen *>()->findChild<CustomReportCard *>("reportTile_/sales_report_dashboard_screen"));
    click(window.findChild<ReportDashboardScreen *>()->findChild<CustomReportCard *>("reportTile_/sales_report_dashboard_screen"));
    SalesReportsDashboard *sales = nullptr;
    ASSERT_EVENTUALLY((sales = window.findChild<SalesReportsDashboard *>()) != nullptr && sales->isVisible());
    QWidget *tile = nullptr;
    for (QWidget *card : sales->findChildren<QWidget *>(QStringLiteral("department_card")))
        if (card->accessibleName() == QLatin1String("Sales Movement Reports"))
            tile = card;
    ASSERT_NE(tile, nullptr);
    click(tile);
    ASSERT_EVENTUALLY_WITHIN(settled(), 30'000);
    SalesMovementReportController *c = screen()->controller();
    EXPECT_EQ(c->presetKey.get(), QStringLiteral("allTime"));
    EXPECT_TRUE(c->errorMessage.get().isEmpty()) << c->errorMessage.get().toStdString();
    const QString allTime = CurrencyHelper::formatAmount(salesSince(std::nullopt));
    EXPECT_EQ(shownTotalSales(), allTime);
    ASSERT_NE(trend(), nullptr);
    const QStringList allTimeDays = trend()->bottomLabels();

    // "This Month": the month's figures and a trend of its days from the first.
    const QDate today = Clock::now().date();
    const QDate monthStart(today.year(), today.month(), 1);
    click(find<QWidget>("salesPresetChip_thisMonth"));
    ASSERT_EVENTUALLY_WITHIN(c->presetKey.get() == QLatin1String("thisMonth") && settled() &&
                                 shownTotalSales() == CurrencyHelper::formatAmount(salesSince(monthStart)),
                             30'000);
    ASSERT_NE(trend(), nullptr);
    EXPECT_EQ(trend()->bottomLabels().value(0), QStringLiteral("1/%1").arg(today.month()));
    EXPECT_NE(trend()->bottomLabels(), allTimeDays);

    // "Today": the day's one point is on the trend, under its day, and its amounts are written whole.
    click(find<QWidget>("salesPresetChip_today"));
    ASSERT_EVENTUALLY_WITHIN(c->presetKey.get() == QLatin1String("today") && settled() && trend() != nullptr, 30'000);
    EXPECT_EQ(trend()->bottomLabels(), QStringList{QStringLiteral("%1/%2").arg(today.day()).arg(today.month())});
    const auto [left, right] = SalesTrendChart::xRange(trend()->axes());
    EXPECT_TRUE(left < 0 && right > 0);
    for (const ChartText &t : chartTexts(trend()->view()))
        EXPECT_FALSE(t.text.contains(QStringLiteral("…")) || t.text.contains(QStringLiteral("..."))) << t.text.toStdString();

    // Two periods typed into the period dialog: this month against the month before.
    click(find<QWidget>("salesPresetChip_custom"));
    QWidget *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = window.findChild<QWidget *>(QStringLiteral("period_filter"))) != nullptr && dialog->isVisible());
    click(dialog->findChild<QWidget *>(QStringLiteral("period_tab_two")));
    const QDate lastMonth = monthStart.addMonths(-1);
    typeDate(dialog, "first_from", monthStart);
    typeDate(dialog, "first_to", today);
    typeDate(dialog, "second_from", lastMonth);
    typeDate(dialog, "second_to", monthStart.addDays(-1));
    if (HasFatalFailure())
        return;
    click(dialog->findChild<QWidget *>(QStringLiteral("period_filter_apply")));
    ASSERT_EVENTUALLY_WITHIN(c->hasPeriodB() && settled() && screen()->findChild<PeriodComparisonGrid *>("salesMovementCompareKpis"), 30'000);
    EXPECT_EQ(screen()->findChild<QWidget *>("salesMovementKpis"), nullptr);
    EXPECT_EQ(c->periodB.get(), (SalesMovementReportController::Range{lastMonth, monthStart.addDays(-1)}));
    EXPECT_EQ(c->fromDate.get(), monthStart);
    EXPECT_LT(std::abs(c->summary.get().totalSalesValue - salesSince(monthStart)), 0.005);
    ASSERT_NE(trend(), nullptr);
    // Period B's line in its own colour beside A's, no area under A.
    QStringList lines;
    for (QAbstractSeries *series : trend()->view()->chart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(series))
            lines << line->color().name();
    EXPECT_EQ(lines, (QStringList{SalesTrendChart::colorA(true).name(), SalesTrendChart::colorB().name()}));
    EXPECT_NE(screen()->findChild<PeriodCompareFooter *>(), nullptr);

    // Back at all time: a return's row is tinted on its first cell, a sale's is not.
    click(find<QWidget>("salesPresetChip_allTime"));
    ASSERT_EVENTUALLY_WITHIN(c->presetKey.get() == QLatin1String("allTime") && !c->compareMode() && settled() &&
                                 shownTotalSales() == allTime,
                             30'000);
    auto *section = screen()->findChild<CustomReportMovementLowerSection *>("salesJournalSection");
    ASSERT_NE(section, nullptr);
    POSCompactTable *table = section->table()->table();
    const QList<SalesJournalEntry> journal = c->journalEntries.get();
    ASSERT_EQ(table->model()->dataRowCount(), journal.size());
    int returned = -1;
    int sold = -1;
    for (int i = 0; i < journal.size(); ++i) {
        int &first = journal.at(i).row.isReturn ? returned : sold;
        if (first < 0)
            first = i;
    }
    ASSERT_GE(returned, 0) << "the demo sales hold returns";
    ASSERT_GE(sold, 0);
    const auto tint = [table](int row) { return table->model()->data(table->model()->index(row, 0), CompactTableModel::TintRole); };
    EXPECT_TRUE(tint(returned).value<QColor>().isValid());
    EXPECT_FALSE(tint(sold).isValid());

    // A tap on the return's row opens its invoice.
    QTableView *view = table->view();
    view->scrollTo(table->model()->index(returned, 1));
    QCoreApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table->model()->index(returned, 1)).center());
    InvoiceDetailSheet *sheet = nullptr;
    ASSERT_EVENTUALLY_WITHIN((sheet = window.findChild<InvoiceDetailSheet *>()) != nullptr && sheet->isVisible(), 10'000);
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(window.findChild<InvoiceDetailSheet *>() == nullptr || !window.findChild<InvoiceDetailSheet *>()->isVisible());

    // "Excel File", the columns confirmed: the spreadsheet is written and handed to the viewer.
    CustomBtnSingleSelectDropdown *menu = section->header()->exportMenu();
    ASSERT_NE(menu, nullptr);
    menu->toggleDropdown();
    ASSERT_TRUE(menu->menu());
    QWidget *excel = nullptr;
    for (QLabel *l : menu->menu()->findChildren<QLabel *>())
        if (l->text() == QLatin1String("Excel File"))
            excel = l->parentWidget();
    ASSERT_NE(excel, nullptr);
    QTest::mouseClick(excel, Qt::LeftButton);
    ReportColumnsPanel *chooser = nullptr;
    ASSERT_EVENTUALLY((chooser = window.findChild<ReportColumnsPanel *>()) != nullptr && chooser->isVisible());
    chooser->findChild<QAbstractButton *>("reportColumnsConfirm")->click();
    ASSERT_EVENTUALLY_WITHIN(opened.size() == 1, 30'000);
    const QString path = QUrl(opened.first()).toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("sales_movement_report.xlsx"));
    EXPECT_GT(QFileInfo(path).size(), 0);
}
