// The demo manager opens the profitability report from the reports hub on today's figures, picks the
// month, compares it with last month, drills into a day and one of its invoices, and opens the items
// without a counted cost from the banner: the awaiting-cost and the no-cost-source products.
#include "core/routers/navigation_routes.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/modal_layer.h"
#include "start_fixture.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/profitability/profitability_reports_screen.h"
#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/items_without_cost_sheet.h"
#include "views/reports/widgets/profit_sheets.h"
#include "views/reports/widgets/profit_texts.h"


#include <syncdb/sync_client.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
class ProfitabilityDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}
} // namespace

TEST_F(ProfitabilityDemo, MonthComparedWithLastMonthDrillDownAndItemsWithoutCost)
{
    ModalLayer::slideDurationMs() = 0;
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;

    bool tiled = false;
    for (const Report &tile : ReportDashboardScreen::tiles())
        tiled = tiled || tile.route == QStringLiteral("/profitability_reports_screen_screen");
    ASSERT_TRUE(tiled) << "the hub leads the manager to the report";

    startDetached(openRoute(QStringLiteral("/profitability_reports_screen_screen")));
    ASSERT_EVENTUALLY(find<ProfitabilityReportsScreen>("ProfitabilityReportsScreen") != nullptr);
    auto *screen = find<ProfitabilityReportsScreen>("ProfitabilityReportsScreen");
    ASSERT_EVENTUALLY(screen->hasFuture() && !screen->isLoading());
    EXPECT_EQ(screen->preset(), _PeriodPreset::daily);
    EXPECT_EQ(screen->from(), Clock::now().date());

    click(screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_monthly")));
    ASSERT_EVENTUALLY(!screen->isLoading() && screen->preset() == _PeriodPreset::monthly);
    // The last thirty days against the thirty before them: early in a month, the month so far holds
    // only a day or two of the demo's sales, which need not include the unpriced products.
    const QDate last = Clock::now().date();
    const QDate first = last.addDays(-29);
    PeriodFilterResult compare;
    compare.from = QDateTime(first, QTime(0, 0));
    compare.to = QDateTime(last, QTime(0, 0));
    compare.secondFrom = QDateTime(first.addDays(-30), QTime(0, 0));
    compare.secondTo = QDateTime(first.addDays(-1), QTime(0, 0));
    screen->applyFilterResult(compare);
    ASSERT_EVENTUALLY(!screen->isLoading() && screen->viewData().has_value());
    ASSERT_FALSE(screen->errorText()) << screen->errorText()->toStdString();
    const _ProfitabilityViewData &data = *screen->viewData();
    ASSERT_TRUE(data.compareSummary.has_value());
    EXPECT_GT(data.summary.salesValue, 0);
    EXPECT_GE(data.summary.productsWithoutCost, 2) << "the two unpriced demo products";

    QStringList labels;
    for (const ProfitStep &s : ProfitabilityReportsScreen::_summarySteps(data.summary))
        labels << s.label;
    EXPECT_TRUE(labels.contains(ProfitTexts::salesWithoutCost())) << labels.join(", ").toStdString();

    // A day with sales and one of its invoices: the shown day rows of the month are tried in turn
    // until one's sheet lists invoices (a day with only returns or expenses lists none).
    ASSERT_EVENTUALLY(!screen->findChildren<QWidget *>(QStringLiteral("dayRow")).isEmpty());
    // The rows are looked up afresh before each tap: the screen may lay its body out again once a
    // figure computed off the UI thread arrives, and a tap on a row it has replaced opens nothing.
    const auto shownDayRows = [screen] {
        QList<QWidget *> shown;
        for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("dayRow")))
            if (row->isVisible())
                shown << row;
        return shown;
    };
    const auto sheetOpens = [this] {
        QDeadlineTimer deadline(5000 * kaveloTimeScale());
        while (!ModalLayer::topmost(&window) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return ModalLayer::topmost(&window) != nullptr;
    };
    ModalLayer *daySheet = nullptr;
    for (int i = 0; !daySheet && i < shownDayRows().size(); ++i) {
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened && i < shownDayRows().size(); ++attempt) {
            click(shownDayRows().at(i));
            opened = sheetOpens();
        }
        ASSERT_TRUE(opened) << "a tap on a day row opens its sheet";
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        ModalLayer *sheet = ModalLayer::topmost(&window);
        // The list builds its tiles once it is laid out, a turn or more after the sheet shows.
        const auto *list = sheet->findChild<InvoiceProfitList *>();
        if (list && list->invoiceCount() > 0) {
            ASSERT_EVENTUALLY(sheet->findChild<InvoiceProfitTile *>() != nullptr);
            daySheet = sheet;
            break;
        }
        sheet->finish();
        ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);
    }
    ASSERT_NE(daySheet, nullptr) << "a day of the month lists its invoices";
    click(daySheet->findChild<InvoiceProfitTile *>());
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) != daySheet &&
                      ModalLayer::topmost(&window)->findChild<QWidget *>(QStringLiteral("invoiceProfitSheet")));
    ModalLayer::topmost(&window)->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == daySheet);
    daySheet->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);

    // "View items" on the banner: both groups. The banner shows once the count of items without a
    // cost is in, which may come after the figures.
    ASSERT_EVENTUALLY(screen->findChild<_MissingCostBanner *>() != nullptr);
    auto *banner = screen->findChild<_MissingCostBanner *>();
    click(banner);
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) && ModalLayer::topmost(&window)->findChild<ItemsWithoutCostSheet *>());
    auto *sheet = ModalLayer::topmost(&window)->findChild<ItemsWithoutCostSheet *>();
    ASSERT_EVENTUALLY_WITHIN(!sheet->loading(), 30'000);
    EXPECT_FALSE(sheet->failed());
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("groupNoCostSource")), nullptr);
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("groupAwaitingCost")), nullptr);
    ModalLayer::topmost(&window)->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);

    // Over the year the demo's discounts, stock and cash counts and expenses give the derivation's
    // optional lines too.
    // optional lines too: the last year of days, since early in a year the year so far holds little of them.
    click(screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_yearly")));
    ASSERT_EVENTUALLY(!screen->isLoading() && screen->preset() == _PeriodPreset::yearly);
    PeriodFilterResult lastYear;
    lastYear.from = QDateTime(last.addDays(-364), QTime(0, 0));
    lastYear.to = QDateTime(last, QTime(0, 0));
    screen->applyFilterResult(lastYear);
    ASSERT_EVENTUALLY(!screen->isLoading() && screen->preset() == _PeriodPreset::custom && screen->viewData().has_value());
    QStringList year;
    for (const ProfitStep &s : ProfitabilityReportsScreen::_summarySteps(screen->viewData()->summary))
        year << s.label;
    for (const QString &line : {ProfitTexts::salesWithoutCost(), ProfitTexts::salesWithKnownCost(), ProfitTexts::salesDiscount(),
                                ProfitTexts::invoiceSupplierDiscount(), ProfitTexts::paymentCustomerDiscount(),
                                ProfitTexts::inventoryAdjustment(), ProfitTexts::cashOverShort(), ProfitTexts::totalExpenses()})
        EXPECT_TRUE(year.contains(line)) << line.toStdString() << " in " << year.join(", ").toStdString();
}
