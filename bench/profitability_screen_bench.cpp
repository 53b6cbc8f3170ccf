// The profitability report screen on a large file (bench_profit.h, one pharmacy: 110,000 orders over
// 2024 and 2025, 100,000 of them sales, with 300,000 lines, and 200,000 ledger rows), on a desktop
// window of the offscreen platform. Figures: the two profit bundles of a year with its monthly series
// (2025 and 2024) timed alone, and the pair beside the same figures read by SQL written by hand on the
// same file (each year's statements started at once), in turn; a yearly range
// with last year as period 2 and the Yearly chip, each from the action to the painted body, with the
// longest UI stall meanwhile; a 92-day range from its data to the painted body (92 trend points and
// the day section) and the day section's "See More" to all 92 day rows painted; a month's sheet of
// 5,000 invoices from the tap on its row to the painted sheet, and the longest UI stall while it
// scrolls to its end; the items-without-cost sheet of 100 items from its data to the painted list.
#include "bench_database.h"
#include "bench_profit.h"
#include "bench_raw_pair.h"
#include "bench_report.h"
#include "bench_stock.h"
#include "ui_stall.h"

#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/local_iso.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"
#include "services/reports/profitability_report_queries.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/profitability/profit_charts.h"
#include "views/reports/screens/profitability/profitability_reports_screen.h"
#include "views/reports/widgets/items_without_cost_sheet.h"
#include "views/reports/widgets/profit_breakdown_sections.h"
#include "views/reports/widgets/profit_sheets.h"

#include <syncdb/connection.h>

#include <QApplication>
#include <QCoroTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

const QString kOrg = QStringLiteral("bench-org");
using Dates = std::optional<QDate>;

// The clock every figure reads: the time since the program started.
QElapsedTimer &benchClock()
{
    static QElapsedTimer clock;
    return clock;
}

double sinceMs(qint64 startNs) { return double(benchClock().nsecsElapsed() - startNs) / 1e6; }

void seed(const BenchProfitSizes &s, int ledgerRows)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&s, ledgerRows](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        benchSeedProfitCatalogue(c, s, kOrg);
        benchSeedProfitPharmacy(c, s, kOrg, QString());
        benchSeedProfitLedger(c, std::max(ledgerRows - s.cashCounts, 0), kOrg, QString());
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

// The shown widget of that name in the window, or null.
QWidget *shown(const QWidget &window, const QString &name)
{
    for (QWidget *w : window.findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A press and release in the middle of the widget.
void tap(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// The year's bundle with the monthly series, as the screen asks for it.
ProfitBreakdownData yearBundle(int year)
{
    return wait(ReportsService::getProfitBundle(QDate(year, 1, 1), QDate(year, 12, 31), ProfitGrain::yearly));
}

// The statements one year's bundle runs, named, with their parameters.
QList<std::tuple<QString, QString, QVariantList>> yearStatements(int year)
{
    const QDate from(year, 1, 1), to(year, 12, 31);
    const auto on = [&](const QString &alias) { return *_ProfitabilityReportService::_scoped(alias, from, to); };
    const auto o = on("o"), orq = on("orq"), p = on("p"), st = on("s"), le = on("le");
    const auto e = *_ProfitabilityReportService::_scoped("e", std::nullopt, std::nullopt);
    const QString month = QStringLiteral("%Y-%m");
    return {
        {"sale lines", ProfitabilityReportQueries::buildSaleLines(o.first), o.second},
        {"summary totals", ProfitabilityReportQueries::buildSummary(orq.first, p.first, p.first, o.first, st.first),
         orq.second + p.second + p.second + o.second + st.second},
        {"expenses", ProfitabilityReportQueries::buildExpenses(e.first), e.second},
        {"cash over and short", ProfitabilityReportQueries::buildCashOverShort(le.first), le.second},
        {"order headers", ProfitabilityReportQueries::buildOrderHeaders(o.first), o.second},
        {"components by month", ProfitabilityReportQueries::buildProfitComponentsByBucket(month, orq.first, p.first, p.first, st.first, le.first),
         orq.second + p.second + p.second + st.second + le.second},
        {"series by month", ProfitabilityReportQueries::buildNetProfitSeries(month, orq.first, p.first, p.first, st.first),
         orq.second + p.second + p.second + st.second},
        {"cash counts by month", ProfitabilityReportQueries::buildCashCountSeries(month, le.first), le.second},
    };
}

// A year's bundle by hand. Parameters of each: the pharmacy, the year's first moment, the next year's.
// The real orders of the year (not cancelled, not a reversal's child) of alias o.
const QString kRawYearOrders = QStringLiteral(
    "o.organization_id = ?1 AND o.deleted_at IS NULL AND o.created_at >= ?2 AND o.created_at < ?3 "
    "AND lower(COALESCE(o.status, '')) <> 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)");
// A live row of the year of alias a.
QString ofYear(const QString &a)
{
    return QStringLiteral("%1.organization_id = ?1 AND %1.deleted_at IS NULL AND %1.created_at >= ?2 AND %1.created_at < ?3").arg(a);
}
// The supplier invoices that count: not cancelled or rejected, not the child of a cancelled one.
const QString kRawCountedRequests = QStringLiteral(
    "lower(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') AND NOT EXISTS (SELECT 1 FROM order_requests x "
    "WHERE x.id = r.parent_id AND lower(COALESCE(x.status, '')) = 'cancelled')");
const QString kRawReturnSign = QStringLiteral("CASE WHEN lower(COALESCE(%1.type, '')) = 'return' THEN -1 ELSE 1 END");
const QString kRawAdjusting = QStringLiteral("lower(COALESCE(s.type, '')) <> 'primary' AND lower(COALESCE(s.status, '')) = 'approved'");

// What one year's bundle reads, by hand: each order's lines summed per product (revenue, quantity and
// the cost stamped on them); each order with its seller and customer; the discounts of supplier
// invoices, supplier and customer payments and sales, and the stocktakings' gains and losses; every
// expense (spread over the days it covers); the cash counts' over and short; and the same
// discounts, adjustments and counts per month.
std::vector<std::pair<QString, QVariantList>> rawYearStatements(int year)
{
    const QVariantList yearParams{kOrg, LocalIso::format(QDateTime(QDate(year, 1, 1), QTime(0, 0))),
                                  LocalIso::format(QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)))};
    const QString real = QStringLiteral("CAST(COALESCE(%1, 0) AS REAL)");
    return {
        {QStringLiteral("SELECT o.id, oi.organization_product_id, MAX(p.name), COUNT(*), SUM(%1), SUM(%2), "
                        "SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %3 * %2 END), SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %2 END) "
                        "FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
                        "LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
                        "LEFT JOIN products p ON p.id = op.product_id WHERE ")
                 .arg(real.arg("oi.total"), real.arg("oi.total_quantity"), real.arg("oi.unit_cost")) +
             kRawYearOrders + QStringLiteral(" GROUP BY o.id, oi.organization_product_id"),
         yearParams},
        {QStringLiteral("SELECT o.id, lower(o.type), o.created_at, %1, %2, COALESCE(NULLIF(trim(eu.name), ''), NULLIF(trim(du.name), ''), ''), "
                        "COALESCE(NULLIF(trim(cu.name), ''), NULLIF(trim(c.nickname), ''), '') FROM orders o "
                        "LEFT JOIN employees e ON e.id = o.employee_id AND e.deleted_at IS NULL "
                        "LEFT JOIN users eu ON eu.id = e.user_id AND eu.deleted_at IS NULL "
                        "LEFT JOIN users du ON du.id = o.employee_id AND du.deleted_at IS NULL "
                        "LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
                        "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL WHERE ")
                 .arg(real.arg("o.discount"), real.arg("o.total")) +
             kRawYearOrders + QStringLiteral(" AND EXISTS (SELECT 1 FROM order_items oi WHERE oi.order_id = o.id AND oi.deleted_at IS NULL)"),
         yearParams},
        {QStringLiteral("SELECT (SELECT SUM(%1 * %2) FROM order_requests r WHERE %3 AND %4), "
                        "(SELECT SUM(%5) FROM payments pa WHERE %6 AND trim(COALESCE(pa.supplier_id, '')) <> ''), "
                        "(SELECT SUM(%5) FROM payments pa WHERE %6 AND trim(COALESCE(pa.customer_id, '')) <> ''), "
                        "(SELECT SUM(%7 * %8) FROM orders o WHERE %9), "
                        "(SELECT SUM(MAX(%10, 0)) FROM stocktakings s WHERE %11 AND %12), "
                        "(SELECT SUM(MIN(%10, 0)) FROM stocktakings s WHERE %11 AND %12)")
             .arg(kRawReturnSign.arg("r"), real.arg("r.discount"), ofYear("r"), kRawCountedRequests, real.arg("pa.discount"), ofYear("pa"),
                  kRawReturnSign.arg("o"), real.arg("o.discount"), kRawYearOrders)
             .arg(real.arg("s.difference_cost"), ofYear("s"), kRawAdjusting),
         yearParams},
        {QStringLiteral("SELECT total, type, from_date, to_date, created_at FROM expenses WHERE organization_id = ? AND deleted_at IS NULL"),
         {kOrg}},
        {QStringLiteral("SELECT SUM(CASE WHEN direction = 'in' THEN %1 END), SUM(CASE WHEN direction = 'out' THEN %1 END) "
                        "FROM ledger_entries le WHERE %2 AND le.kind = 'count_adjustment'")
             .arg(real.arg("le.amount"), ofYear("le")),
         yearParams},
        {QStringLiteral("SELECT month, kind, SUM(amount) FROM ("
                        "SELECT substr(r.created_at, 1, 7) AS month, 'invoice discount' AS kind, %1 * %2 AS amount FROM order_requests r WHERE %3 AND %4 "
                        "UNION ALL SELECT substr(pa.created_at, 1, 7), CASE WHEN trim(COALESCE(pa.supplier_id, '')) <> '' THEN 'supplier payment discount' "
                        "ELSE 'customer payment discount' END, %5 FROM payments pa WHERE %6 AND (trim(COALESCE(pa.supplier_id, '')) <> '' "
                        "OR trim(COALESCE(pa.customer_id, '')) <> '') "
                        "UNION ALL SELECT substr(s.created_at, 1, 7), 'adjustment', %7 FROM stocktakings s WHERE %8 AND %9 "
                        "UNION ALL SELECT substr(le.created_at, 1, 7), 'cash count', CASE WHEN le.direction = 'in' THEN %10 ELSE -%10 END "
                        "FROM ledger_entries le WHERE %11 AND le.kind = 'count_adjustment') GROUP BY month, kind ORDER BY month")
             .arg(kRawReturnSign.arg("r"), real.arg("r.discount"), ofYear("r"), kRawCountedRequests, real.arg("pa.discount"), ofYear("pa"),
                  real.arg("s.difference_cost"), ofYear("s"), kRawAdjusting)
             .arg(real.arg("le.amount"), ofYear("le")),
         yearParams},
    };
}

// The year's statements by hand, started at once on the readers; the number of orders read.
int rawYear(int year) { return rowCountsSideBySide(rawYearStatements(year)).at(1); }

// The query plan of each statement of the 2025 bundle.
void printPlans()
{
    const auto statements = yearStatements(2025);
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        for (const auto &[name, sql, params] : statements)
            for (const syncdb::Row &r : c.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
                std::fprintf(stderr, "plan of %s: %s\n", qPrintable(name), qPrintable(r.value(QStringLiteral("detail")).toString()));
    }));
}

// The two bundles of a year compared with the year before, alone and as raw statements; gives the
// medians of the 2025 bundle and of the pair through the service.
std::pair<double, double> bundleFigures(const QString &size)
{
    printPlans();
    const int runs = benchRuns(7);
    const BenchFigure a = timeFigure("Profit bundle, 2025 with its monthly series", size, runs, [](int) {
        benchmark::DoNotOptimize(yearBundle(2025).invoices.size());
    });
    timeFigure("Profit bundle, 2024 with its monthly series", size, runs, [](int) {
        benchmark::DoNotOptimize(yearBundle(2024).invoices.size());
    });
    // Each statement by hand alone, to see which one a slow bundle waits for.
    const QStringList names{QStringLiteral("sale lines"), QStringLiteral("orders"), QStringLiteral("discounts and adjustments"),
                            QStringLiteral("expenses"), QStringLiteral("cash over and short"), QStringLiteral("by month")};
    const auto statements = rawYearStatements(2025);
    for (int i = 0; i < names.size(); ++i)
        timeFigure(QStringLiteral("Profit bundle 2025, raw SQL statement: %1").arg(names.at(i)), size, runs,
                   [&](int) { rowCountsSideBySide({statements.at(size_t(i))}); });
    // The two loads started at once, as the comparison starts them (2025 whole, of 2024 only the
    // figures it shows), beside both years' statements by hand started at once (2024's without the
    // orders, which only the invoices need).
    qsizetype invoices2025 = 0;
    int orders2025 = 0;
    double sales2024 = -1;
    const BenchFigure pair = pairWithRaw("Profit bundles 2025 + 2024 (the comparison's two loads)", size, runs, std::nullopt,
        [&] {
            auto a = ReportsService::getProfitBundle(QDate(2025, 1, 1), QDate(2025, 12, 31), ProfitGrain::yearly);
            auto b = ReportsService::getProfitBundle(QDate(2024, 1, 1), QDate(2024, 12, 31), ProfitGrain::yearly, ProfitBundleParts::figures);
            invoices2025 = wait(std::move(a)).invoices.size();
            sales2024 = wait(std::move(b)).summary.salesValue;
        },
        [&] {
            std::vector<std::pair<QString, QVariantList>> both = rawYearStatements(2025);
            std::vector<std::pair<QString, QVariantList>> figures2024 = rawYearStatements(2024);
            figures2024.erase(figures2024.begin() + 1);
            const size_t lines2024 = both.size();
            for (auto &statement : figures2024)
                both.push_back(std::move(statement));
            const std::vector<int> counts = rowCountsSideBySide(both);
            orders2025 = counts.at(1);
            benchmark::DoNotOptimize(counts.at(lines2024));
        });
    benchCheckCount(QStringLiteral("invoices of the 2025 bundle, the bundle's against the orders by hand"), invoices2025, orders2025);
    // The 2024 figures are those of its whole bundle.
    const double wholeSales2024 = yearBundle(2024).summary.salesValue;
    benchCheck(std::abs(sales2024 - wholeSales2024) <= 1e-6 * std::max(1.0, std::abs(wholeSales2024)),
               QStringLiteral("the 2024 figures' sales value %1 differs from its whole bundle's %2").arg(sales2024).arg(wholeSales2024));
    return {a.medianMs, pair.medianMs};
}

// When the screen's loader last handed over its data.
qint64 dataAtNs = 0;

QCoro::Task<ProfitBreakdownData> timedBundle(Dates from, Dates to, std::optional<ProfitGrain> grain, ProfitBundleParts parts)
{
    ProfitBreakdownData data = co_await ReportsService::getProfitBundle(from, to, grain, parts);
    dataAtNs = benchClock().nsecsElapsed();
    co_return data;
}

PeriodFilterResult rangeOf(QDate from, QDate to, Dates secondFrom = std::nullopt, Dates secondTo = std::nullopt)
{
    PeriodFilterResult r;
    r.from = QDateTime(from, QTime(0, 0));
    r.to = QDateTime(to, QTime(0, 0));
    if (secondFrom)
        r.secondFrom = QDateTime(*secondFrom, QTime(0, 0));
    if (secondTo)
        r.secondTo = QDateTime(*secondTo, QTime(0, 0));
    return r;
}

// Runs the action and turns the event loop until the screen's load has painted its body; the time
// from the action (or from the data, with fromData) to the painted window, and the longest stall.
std::pair<double, double> untilPainted(QWidget &window, ProfitabilityReportsScreen *screen, const std::function<void()> &action,
                                       bool fromData)
{
    UiStallProbe probe;
    probe.start();
    const qint64 start = benchClock().nsecsElapsed();
    action();
    // The body counts once it is shown: a layout shows what is placed into a shown window on a later
    // turn, and the paint below only draws shown widgets.
    benchCheck(turnUntil([screen] {
                   const QWidget *body = screen->findChild<QWidget *>(QStringLiteral("profitabilityBody"));
                   return !screen->isLoading() && body && body->isVisible();
               }),
               QStringLiteral("the screen did not finish its load"));
    window.repaint();
    const double ms = sinceMs(fromData ? dataAtNs : start);
    probe.stop();
    return {ms, double(probe.longestStallMs())};
}

void screenFigures(QWidget &window, const QString &size, double pairMs, double yearMs)
{
    ProfitabilityReportsScreen::bundleLoader() = timedBundle;
    auto *screen = new ProfitabilityReportsScreen;
    window.layout()->addWidget(screen);
    turnUntil([screen] { return !screen->isLoading(); });

    const int runs = benchRuns(7);
    std::vector<double> compared, comparedStalls, chip, chipStalls;
    for (int k = 0; k < runs; ++k) {
        const auto [ms, stall] = untilPainted(window, screen, [screen] {
            screen->applyFilterResult(rangeOf(QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2024, 1, 1), QDate(2024, 12, 31)));
        }, false);
        compared.push_back(ms);
        comparedStalls.push_back(stall);
        auto *yearly = screen->findChild<QWidget *>(QStringLiteral("profitabilityChip_yearly"));
        const auto [chipMs, chipStall] = untilPainted(window, screen, [yearly] { tap(yearly); }, false);
        chip.push_back(chipMs);
        chipStalls.push_back(chipStall);
    }
    reportFigure(figureOf("Yearly range with last year as period 2: applied → body painted", size, compared, 1.2 * pairMs + 100,
                          "Profit bundles 2025 + 2024 (the comparison's two loads)"));
    reportFigure(figureOf("Yearly range with last year as period 2: longest UI stall", size, comparedStalls, 50));
    reportFigure(figureOf("Yearly chip: tap → body painted", size, chip, 1.2 * yearMs + 100,
                          "Profit bundle, 2025 with its monthly series"));
    reportFigure(figureOf("Yearly chip: longest UI stall", size, chipStalls, 50));

    // A custom range of 92 days: a point and a day row for each of its days.
    std::vector<double> shown, expanded;
    int points = 0, rows = 0;
    for (int k = 0; k < runs; ++k) {
        const QDate from = QDate(2025, 1, 1).addDays(k * 7);
        shown.push_back(untilPainted(window, screen, [screen, from] { screen->applyFilterResult(rangeOf(from, from.addDays(91))); },
                                     true)
                            .first);
        if (auto *trend = screen->findChild<_ProfitTrendChart *>())
            points = int(trend->args().seriesA.size());
        auto *more = screen->findChild<QPushButton *>(QStringLiteral("dailySectionToggle"));
        if (!more)
            continue;
        const qint64 start = benchClock().nsecsElapsed();
        more->click();
        QCoreApplication::processEvents();
        window.repaint();
        expanded.push_back(sinceMs(start));
        rows = int(screen->findChildren<QWidget *>(QStringLiteral("dayRow")).size());
    }
    const QString days = QStringLiteral("%1 trend points, %2 day rows").arg(points).arg(rows);
    reportFigure(figureOf("92-day range: data → trend and day section painted", days, shown, 100));
    reportFigure(figureOf("92-day range: See More → every day row painted", days, expanded, 100));
    delete screen;
    ProfitabilityReportsScreen::bundleLoader() = [](Dates from, Dates to, std::optional<ProfitGrain> grain, ProfitBundleParts parts) {
        return ReportsService::getProfitBundle(from, to, grain, parts);
    };
}

// A year of long-range months with `perMonth` invoices of three lines each, newest first.
ProfitBreakdownData monthsOf(int perMonth)
{
    ProfitBreakdownData data;
    data.isLongRange = true;
    for (int m = 12; m >= 1; --m) {
        for (int i = 0; i < perMonth; ++i) {
            InvoiceProfitRow r;
            r.id = QStringLiteral("o%1-%2").arg(m, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
            r.at = QDateTime(QDate(2025, m, 1).addDays(27 - i * 28 / perMonth), QTime(20, 0).addSecs(-(i % 600) * 60));
            r.isReturn = i % 11 == 10;
            r.customerName = i % 4 == 0 ? QString() : QStringLiteral("Customer %1").arg(i % 50);
            r.employeeKey = QStringLiteral("e%1").arg(i % 3);
            r.employeeName = QStringLiteral("Employee %1").arg(i % 3);
            const double sign = r.isReturn ? -1 : 1;
            for (int l = 0; l < 3; ++l) {
                const double price = sign * (10 + (i + l) % 20), cost = sign * (4 + l);
                r.lines << InvoiceProfitLine{QStringLiteral("Product %1").arg((i * 7 + l) % 10000), sign * (1 + l % 2), price,
                                             (i + l) % 10 == 0 ? 0 : cost, (i + l) % 10 == 0 ? 0.0 : 1.0};
                r.salePrice += price;
                r.knownCostSales += (i + l) % 10 == 0 ? 0 : price;
                r.purchaseCost += (i + l) % 10 == 0 ? 0 : cost;
            }
            r.invoiceDiscount = i % 10 == 4 ? sign * 2 : 0;
            data.invoices << r;
        }
        DailyProfitRow row;
        row.key = QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'));
        row.invoiceCount = perMonth;
        for (const InvoiceProfitRow &r : std::as_const(data.invoices).last(perMonth)) {
            row.salesValue += r.salePrice;
            row.knownCostSales += r.knownCostSales;
            row.costOfGoods += r.purchaseCost;
            row.salesDiscount += r.invoiceDiscount;
        }
        row.expensesShare = 3000;
        data.days.prepend(row);
    }
    return data;
}

void monthSheetFigures(QWidget &window)
{
    const int perMonth = benchSize(5000, 200);
    const QString size = QStringLiteral("%L1 invoices of 3 lines in the month, %L2 in the year").arg(perMonth).arg(12 * perMonth);
    auto *section = new DailyProfitSection(monthsOf(perMonth), 12);
    window.layout()->addWidget(section);
    turnUntil([section] { return section->findChild<QWidget *>(QStringLiteral("dayRow"))->height() > 0; });
    const QList<QWidget *> rows = section->findChildren<QWidget *>(QStringLiteral("dayRow"));
    std::vector<double> opened;
    for (int k = 0; k < benchRuns(10); ++k) {
        const qint64 start = benchClock().nsecsElapsed();
        tap(rows.at(k % rows.size()));
        turnUntil([&window] { return shown(window, QStringLiteral("dayProfitSheet")) != nullptr; });
        QCoreApplication::processEvents();
        window.repaint();
        opened.push_back(sinceMs(start));
        ModalLayer::close(shown(window, QStringLiteral("dayProfitSheet")));
        turnUntil([&window] { return shown(window, QStringLiteral("dayProfitSheet")) == nullptr; });
    }
    reportFigure(figureOf("Month sheet: tap → sheet painted", size, opened, 300));

    // Scrolling to the end a page a turn, the tiles built as they come near.
    tap(rows.first());
    turnUntil([&window] { return shown(window, QStringLiteral("dayProfitSheet")) != nullptr; });
    QCoreApplication::processEvents();
    auto *sheet = shown(window, QStringLiteral("dayProfitSheet"));
    auto *list = sheet->findChild<InvoiceProfitList *>();
    QScrollBar *bar = sheet->findChild<QScrollArea *>(QStringLiteral("profitSheetScroll"))->verticalScrollBar();
    UiStallProbe probe;
    probe.start();
    const qint64 start = benchClock().nsecsElapsed();
    int steps = 0;
    turnUntil([&] {
        if (list->builtCount() >= list->invoiceCount() && bar->value() >= bar->maximum())
            return true;
        bar->setValue(bar->value() + bar->pageStep());
        ++steps;
        QCoreApplication::processEvents();
        return false;
    });
    probe.stop();
    std::fprintf(stderr, "scrolled %d pages to the end of %d tiles in %.0f ms\n", steps, list->builtCount(), sinceMs(start));
    reportFigure(figureOf("Month sheet: scrolled to the end, longest UI stall", size, {double(probe.longestStallMs())}, 50));
    ModalLayer::close(sheet);
    turnUntil([&window] { return shown(window, QStringLiteral("dayProfitSheet")) == nullptr; });
    delete section;
}

QList<ItemWithoutCostRowModel> itemRows;
qint64 itemsAtNs = 0;
bool itemsReleased = false;

// The sheet's read: its rows come once the bench releases them, after the sheet has opened and
// painted its spinner, as a read of the file answers an open sheet.
QCoro::Task<QList<ItemWithoutCostRowModel>> readyItems(Dates, Dates)
{
    while (!itemsReleased)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    itemsAtNs = benchClock().nsecsElapsed();
    co_return QList<ItemWithoutCostRowModel>(itemRows); // a copy: the rows are shown again at every open
}

void itemsSheetFigures(QWidget &window, const BenchProfitSizes &s)
{
    const QString size = QStringLiteral("%L1 items").arg(s.unpricedProducts);
    timeFigure("Items without cost, all time (the sheet's read)", size, benchRuns(3), [](int) {
        itemRows = wait(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt));
    });
    ItemsWithoutCostSheet::loader() = readyItems;
    std::vector<double> painted;
    int lines = 0;
    for (const ItemWithoutCostRowModel &r : std::as_const(itemRows))
        lines += r.lineCount;
    for (int k = 0; k < benchRuns(10); ++k) {
        itemsReleased = false;
        QCoro::connect(ItemsWithoutCostSheet::show(&window, std::nullopt, std::nullopt, int(itemRows.size()), lines, 0, {}), &window, [] {});
        ItemsWithoutCostSheet *sheet = nullptr;
        turnUntil([&] {
            sheet = window.findChild<ItemsWithoutCostSheet *>();
            return sheet && sheet->isVisible();
        });
        QCoreApplication::processEvents();
        window.repaint();
        itemsReleased = true;
        turnUntil([&] { return !sheet->loading(); });
        QCoreApplication::processEvents();
        window.repaint();
        painted.push_back(sinceMs(itemsAtNs));
        ModalLayer::close(sheet);
        turnUntil([&window] { return window.findChild<ItemsWithoutCostSheet *>() == nullptr; });
    }
    reportFigure(figureOf("Items-without-cost sheet: data → list painted", QStringLiteral("%L1 items").arg(itemRows.size()), painted, 50));
}

} // namespace

int main(int argc, char **argv)
{
    benchClock().start();
    HeapTuning::mergeFreedBlocksAtOnce(); // as the application does at start
    QTemporaryDir home;
    useBenchHome(home);
    const BenchKeptHome kept;
    QApplication app(argc, argv);
    activeLanguageObs().set(AppLanguage::English);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    ModalLayer::slideDurationMs() = 0;
    ProfitabilityReportsScreen::accessCheck() = [] { return true; };
    // Mid-2025, so that the Yearly chip asks for 2025.
    Clock::setNowForTesting([] { return QDateTime(QDate(2025, 7, 15), QTime(10, 0)); });

    const BenchProfitSizes s = benchProfitSizes();
    const int ledgerRows = benchSize(200000, 2000);
    const QString size = QStringLiteral("%L1 orders, %L2 lines, %L3 ledger rows").arg(s.orders).arg(s.lines).arg(ledgerRows);
    // KAVELO_BENCH_SECTIONS: any of bundles, screen, sheet, items (comma separated; default all). The
    // month sheet's figures read no file; the screen's targets without the bundles' figures come
    // from one timing of each.
    const QStringList sections =
        qEnvironmentVariable("KAVELO_BENCH_SECTIONS", QStringLiteral("bundles,screen,sheet,items")).split(QLatin1Char(','));
    const bool readsFile = sections.contains(QLatin1String("bundles")) || sections.contains(QLatin1String("screen")) ||
                           sections.contains(QLatin1String("items"));
    if (readsFile)
        kept.seed([&] { seed(s, ledgerRows); });

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    ScreenUtil::measure(QSizeF(1440, 900));
    SizeConfig::init(QSizeF(1440, 900));
    window.show();
    QCoreApplication::processEvents();

    if (readsFile)
        benchmark::DoNotOptimize(yearBundle(2025).invoices.size()); // the file's pages read once
    if (sections.contains(QLatin1String("bundles"))) {
        const auto [yearMs, pairMs] = bundleFigures(size);
        if (sections.contains(QLatin1String("screen")))
            screenFigures(window, size, pairMs, yearMs);
    } else if (sections.contains(QLatin1String("screen"))) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(yearBundle(2025).invoices.size());
        const double yearMs = double(t.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(yearBundle(2024).invoices.size());
        screenFigures(window, size, double(t.nsecsElapsed()) / 1e6, yearMs);
    }
    if (sections.contains(QLatin1String("sheet")))
        monthSheetFigures(window);
    if (sections.contains(QLatin1String("items")))
        itemsSheetFigures(window, s);

    Clock::setNowForTesting(nullptr);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
