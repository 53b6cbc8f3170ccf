#pragma once

// Stock report loads through their controllers beside the same rows read by hand, on the data of
// bench_stock.h: what item_movement_bench and stock_reports_bench both time.

#include "bench_database.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "controllers/reports/item_movement_report_controller.h"
#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/utils/clock.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>

#include <QString>
#include <QVariantList>

#include <utility>
#include <vector>

// The slow-moving report's rows written by hand: each record of the pharmacy with stock on hand (its
// kept balance) with its product, unit cost and last real sale; and each record's last receipt (a
// positive "in" movement that is no transfer, no count and no return's restock) for each record with
// stock, its movements walked from the newest back to the first receipt. Parameters: the pharmacy.
inline const QString kBenchRawSlowRecords = QStringLiteral(
    "SELECT op.id, p.name, p.bar_code, ROUND(k.balance, 9) AS quantity, COALESCE(op.avg_cost_price, op.cost_price, 0), ls.at, op.created_at "
    "FROM product_movement_totals k JOIN organization_products op ON op.id = k.organization_product_id "
    "AND op.deleted_at IS NULL AND op.organization_id = ?1 LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN (SELECT i.organization_product_id AS id, MAX(o.created_at) AS at FROM orders o JOIN order_items i "
    "ON i.order_id = o.id AND i.deleted_at IS NULL WHERE o.type = 'purchase' AND o.deleted_at IS NULL "
    "AND COALESCE(o.status, '') != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) "
    "GROUP BY i.organization_product_id) ls ON ls.id = op.id "
    "WHERE k.organization_id = ?1 AND k.movements > 0 AND ROUND(k.balance, 9) > 0 ORDER BY p.name");
inline const QString kBenchRawSlowReceipts = QStringLiteral(
    "SELECT k.organization_product_id, (SELECT t.created_at FROM organization_product_transactions t INDEXED BY opt_op_created "
    "WHERE t.organization_product_id = k.organization_product_id AND t.deleted_at IS NULL AND t.type = 'in' "
    "AND COALESCE(t.transfer_id, '') = '' AND COALESCE(t.stocktaking_id, '') = '' AND CAST(t.quantity AS REAL) > 0 "
    "AND substr(COALESCE(t.description, ''), -36) NOT IN "
    "(SELECT r.id FROM orders r WHERE r.type = 'return' AND r.deleted_at IS NULL AND COALESCE(r.status, '') != 'cancelled') "
    "ORDER BY t.created_at DESC LIMIT 1) FROM product_movement_totals k "
    "WHERE k.organization_id = ?1 AND k.movements > 0 AND ROUND(k.balance, 9) > 0");

// The slow-moving report's first rows written by hand: the records with stock never sold and those
// sold last no later than the day of the 200th least lately sold (by their kept last sale day),
// each with its product, stock, unit cost, last real sale and last receipt, the 100 most idle (the
// oldest day of the last sale, else of the last receipt, else of the record's creation; then by
// name). Parameter: the pharmacy.
inline const QString kBenchRawSlowFirstRows = QStringLiteral(
    "WITH c AS (SELECT d.organization_product_id AS id FROM product_last_sale_days d JOIN product_movement_totals k ON k.id = d.id "
    "AND k.movements > 0 AND ROUND(k.balance, 9) > 0 WHERE d.organization_id = ?1 AND d.day IS NULL "
    "UNION SELECT d.organization_product_id FROM product_last_sale_days d JOIN product_movement_totals k "
    "ON k.id = d.id AND k.movements > 0 AND ROUND(k.balance, 9) > 0 WHERE d.organization_id = ?1 AND d.day <= "
    "COALESCE((SELECT d.day FROM product_last_sale_days d JOIN product_movement_totals k ON k.id = d.id AND k.movements > 0 "
    "AND ROUND(k.balance, 9) > 0 WHERE d.organization_id = ?1 AND d.day IS NOT NULL ORDER BY d.day LIMIT 1 OFFSET 199), '~')), "
    "r AS (SELECT op.id AS id, p.name AS name, ROUND(k.balance, 9) AS quantity, COALESCE(op.avg_cost_price, op.cost_price, 0) AS cost, "
    "op.created_at AS created, (SELECT MAX(o.created_at) FROM order_items i JOIN orders o ON o.id = i.order_id "
    "WHERE i.organization_product_id = op.id AND i.deleted_at IS NULL AND o.type = 'purchase' AND o.deleted_at IS NULL "
    "AND COALESCE(o.status, '') != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)) AS sale, "
    "(SELECT t.created_at FROM organization_product_transactions t INDEXED BY opt_op_created WHERE t.organization_product_id = op.id "
    "AND t.deleted_at IS NULL AND t.type = 'in' AND COALESCE(t.transfer_id, '') = '' AND COALESCE(t.stocktaking_id, '') = '' "
    "AND CAST(t.quantity AS REAL) > 0 AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = substr(COALESCE(t.description, ''), -36) "
    "AND x.type = 'return' AND x.deleted_at IS NULL AND COALESCE(x.status, '') != 'cancelled') ORDER BY t.created_at DESC LIMIT 1) AS receipt "
    "FROM c JOIN organization_products op ON op.id = c.id AND op.deleted_at IS NULL AND op.organization_id = ?1 "
    "JOIN product_movement_totals k ON k.organization_id = ?1 AND k.organization_product_id = op.id "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL) "
    "SELECT id, name, quantity, cost, sale, receipt FROM r "
    "ORDER BY substr(COALESCE(sale, receipt, created), 1, 10), lower(COALESCE(name, '')), COALESCE(name, '') LIMIT 100");

// The slow-moving report's all-time load through its controller, as its screen waits for it: its
// first 100 rows (read from the records least lately sold, by their kept last sale day) beside the
// same rows by hand (checked: as many rows, the same summed stock); its end every row with the
// totals, beside the whole report's two statements by hand started at once on the readers, as the
// load starts its own (checked: the same records and their summed stock); with the longest stall of
// the UI thread meanwhile.
inline void benchSlowMovingFirstRows(const QString &org, const QString &size)
{
    const std::vector<std::pair<QString, QVariantList>> statements{{kBenchRawSlowRecords, {org}}, {kBenchRawSlowReceipts, {org}}};
    const std::vector<std::pair<QString, QVariantList>> first{{kBenchRawSlowFirstRows, {org}}};
    StagnantItemsReportController controller;
    controller.canViewReport = [] { return true; };
    const auto stock = [&controller] {
        double sum = 0;
        for (const StagnantItemRowModel &row : controller.rows.get())
            sum += row.quantity;
        return std::pair<long long, double>(controller.rows.get().size(), sum);
    };
    // The rows as the first rows show them, taken as they are shown (the whole, read beside them,
    // may follow within the same turn of the event loop on a small file).
    std::pair<long long, double> atFirstRows{-1, 0};
    QObject::connect(&controller.isFilling, &ObservableBase::changed, &controller, [&] {
        if (controller.isFilling.get())
            atFirstRows = stock();
    });
    firstRowsAgainstRaw({QStringLiteral("Slow-moving items (all time)"), size, benchFirstLookRuns(), [&] { controller.rows.mutableValue().clear(); },
                         [&] { return controller.load(); },
                         [&] { return !controller.rows.get().isEmpty() || !controller.errorMessage.get().isEmpty(); }, stock,
                         [&] { return gridRowsAndSum(gridsSideBySide(first).front(), QStringLiteral("quantity")); },
                         [&] { return atFirstRows; },
                         [&] { return gridRowsAndSum(gridsSideBySide(statements).front(), QStringLiteral("quantity")); }});
    benchCheck(controller.errorMessage.get().isEmpty(), QStringLiteral("the slow-moving report failed: ") + controller.errorMessage.get());
}

// The movements report of all time written by hand: the signed quantity of a movement; the
// movements on their days (the chart's); and the counts of real sales, sale returns, purchases and
// purchase returns. Parameter: the pharmacy.
inline const QString kBenchRawSigned =
    QStringLiteral("CASE t.type WHEN 'in' THEN CAST(COALESCE(t.quantity, '0') AS REAL) WHEN 'out' THEN -CAST(COALESCE(t.quantity, '0') AS REAL) "
                   "ELSE 0 END");
// The day the movements report's load is timed on, for the seed's movements (bench_stock.h, one
// every 63 seconds from 2024): the last of the year of the last movement, the chart's widest read
// (its days from that year's first day; at full size the second year of two, half the movements).
struct BenchChartYear {
    QDateTime today;
    QDate from;
};
inline BenchChartYear benchChartYear(int movements)
{
    const int year = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(movements - 1) * 63).date().year();
    return {QDateTime(QDate(year, 12, 31), QTime(18, 0)), QDate(year, 1, 1)};
}

// The movements of the pharmacy placed on their days by hand, as the chart places them, from the
// chart's first day on: each day's incoming and outgoing quantities, signed sum and number of
// movements. The bench's times are local times as written, whose day is their first ten characters;
// a time of that form, or the same in UTC, that sorts before the day two before the first (a zone
// moves it by less than a day) is passed over in the walk, any other time is read. Parameters: the
// pharmacy, the day two before the first, the first day.
inline const QString kBenchRawMovementDays =
    QStringLiteral("SELECT substr(t.created_at, 1, 10) AS day, SUM(CASE WHEN t.type = 'in' THEN CAST(COALESCE(t.quantity, '0') AS REAL) ELSE 0 END), "
                   "SUM(CASE WHEN t.type = 'out' THEN CAST(COALESCE(t.quantity, '0') AS REAL) ELSE 0 END), SUM(") + kBenchRawSigned +
    QStringLiteral(") AS signed, COUNT(*) AS movements FROM organization_product_transactions t "
                   "WHERE t.organization_id = ?1 AND t.deleted_at IS NULL AND (t.created_at >= ?2 OR typeof(t.created_at) <> 'text' "
                   "OR NOT (t.created_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]' "
                   "OR t.created_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z') "
                   "OR t.created_at < '0001' OR substr(t.created_at, 12, 2) >= '24' OR NOT (substr(t.created_at, 6, 2) BETWEEN '01' AND '12' "
                   "AND substr(t.created_at, 9, 2) BETWEEN '01' AND '28' OR date(substr(t.created_at, 1, 10), '+0 days') IS substr(t.created_at, 1, 10))) "
                   "GROUP BY day HAVING day >= ?3");
inline const QString kBenchRawDocumentCounts = QStringLiteral(
    "SELECT SUM(COALESCE(o.type, 'purchase') <> 'return'), SUM(o.type = 'return'), "
    "(SELECT SUM(COALESCE(r.type, '') <> 'return') FROM order_requests r WHERE r.organization_id = ?1 AND r.deleted_at IS NULL "
    "AND lower(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') AND NOT EXISTS (SELECT 1 FROM order_requests x "
    "WHERE x.id = r.parent_id AND lower(COALESCE(x.status, '')) = 'cancelled')), "
    "(SELECT SUM(r.type = 'return') FROM order_requests r WHERE r.organization_id = ?1 AND r.deleted_at IS NULL "
    "AND lower(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') AND NOT EXISTS (SELECT 1 FROM order_requests x "
    "WHERE x.id = r.parent_id AND lower(COALESCE(x.status, '')) = 'cancelled')) "
    "FROM orders o WHERE o.organization_id = ?1 AND o.deleted_at IS NULL AND lower(COALESCE(o.status, '')) <> 'cancelled' "
    "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)");

// The movements report's first rows by hand: each product's kept incoming, outgoing and balance by
// name, and the pharmacy's kept totals (with the document counts above). Parameter: the pharmacy.
inline const QString kBenchKeptProductTotals = QStringLiteral(
    "SELECT p.id, p.name, SUM(m.incoming), SUM(m.outgoing), SUM(m.balance) AS balance FROM product_movement_totals m "
    "JOIN organization_products op ON op.id = m.organization_product_id AND op.deleted_at IS NULL "
    "JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "WHERE m.organization_id = ?1 AND m.movements > 0 GROUP BY p.id ORDER BY p.name");
inline const QString kBenchKeptTotals =
    QStringLiteral("SELECT TOTAL(incoming), TOTAL(outgoing), TOTAL(movements) FROM product_movement_totals WHERE organization_id = ?1");

// The movements report's first screen of cards by hand: the first 100 products by name (then id)
// with the kept incoming, outgoing and balance of their live records, walking the products' name
// index; and the kept rows whose record or product is not on file (the card without a product, which
// comes first). Parameter: the pharmacy.
inline const QString kBenchKeptFirstProducts = QStringLiteral(
    "SELECT p.id, p.name, SUM(m.incoming), SUM(m.outgoing), SUM(m.balance) AS balance FROM products p INDEXED BY products_live_name "
    "JOIN organization_products op ON op.product_id = p.id AND op.deleted_at IS NULL "
    "JOIN product_movement_totals m ON m.organization_id = ?1 AND m.organization_product_id = op.id AND m.movements > 0 "
    "WHERE p.deleted_at IS NULL GROUP BY p.name, p.id ORDER BY p.name, p.id LIMIT 100");
inline const QString kBenchKeptUnnamed = QStringLiteral(
    "SELECT TOTAL(m.balance), COUNT(*) FROM product_movement_totals m LEFT JOIN organization_products op ON op.id = m.organization_product_id "
    "LEFT JOIN products p ON p.id = op.product_id WHERE m.organization_id = ?1 AND m.movements > 0 AND op.deleted_at IS NULL AND p.id IS NULL");

// The movements report's first rows by hand, to be started at once: the first screen of cards (the
// first products first), the pharmacy's kept totals and the document counts.
inline std::vector<std::pair<QString, QVariantList>> benchMovementsFirstScreenByHand(const QVariantList &org)
{
    return {{kBenchKeptFirstProducts, org}, {kBenchKeptUnnamed, org}, {kBenchKeptTotals, org}, {kBenchRawDocumentCounts, org}};
}

// The statements of the whole movements report by hand, to be started at once: the movements on
// their days from the chart's first day (the chart's), every product's kept totals (the cards'), the
// kept headline totals and the document counts.
inline std::vector<std::pair<QString, QVariantList>> benchMovementsByHand(const QVariantList &org, const QDate &chartFrom)
{
    const QVariantList days{org.front(), chartFrom.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")), chartFrom.toString(QStringLiteral("yyyy-MM-dd"))};
    return {{kBenchRawMovementDays, days}, {kBenchKeptProductTotals, org}, {kBenchKeptTotals, org}, {kBenchRawDocumentCounts, org}};
}

// How many movements the chart's days from a first day hold, by hand.
inline qint64 benchChartMovementsByHand(const QVariantList &org, const QDate &chartFrom)
{
    const syncdb::RowGrid days = gridsSideBySide({benchMovementsByHand(org, chartFrom).front()}).front();
    return qint64(std::llround(gridRowsAndSum(days, QStringLiteral("movements")).second));
}

// The application's clock set to a day for as long as it lives, then the system's again.
class BenchClockAt {
public:
    explicit BenchClockAt(const QDateTime &now) { Clock::setNowForTesting([now] { return now; }); }
    ~BenchClockAt() { Clock::setNowForTesting(nullptr); }
    BenchClockAt(const BenchClockAt &) = delete;
    BenchClockAt &operator=(const BenchClockAt &) = delete;
};

// The chart days of a movements report: how many days and the signed sum of their quantities.
inline std::pair<long long, double> benchChartDays(const ItemMovementReportController &controller)
{
    double signedQuantity = 0;
    for (const ItemMovementReportController::DayQuantity &day : controller.chartDays.get())
        signedQuantity += day.incoming - day.outgoing;
    return {qsizetype(controller.chartDays.get().size()), signedQuantity};
}

// How many movements the chart days of a movements report hold.
inline qint64 benchChartMovements(const ItemMovementReportController &controller)
{
    qint64 movements = 0;
    for (const ItemMovementReportController::DayQuantity &day : controller.chartDays.get())
        movements += day.movements;
    return movements;
}

// The movements report's all-time load through its controller, as its screen waits for it on the
// last day of the year of the last of `movements` (benchChartYear): its first rows are the first
// screen of cards, the four totals and the document counts, read from the totals each product record keeps (the filling flag
// on), beside the same read by hand, started at once (checked: the same products and summed
// balance); its end is every card and the chart's days of the year's movements filled in behind
// them, beside the whole report's statements by hand, started at once (checked: as many days, the
// same summed signed quantity, as many movements as by hand; every product's card against the kept
// totals by hand); with the longest UI stall meanwhile.
inline void benchMovementsReportFirstRows(const QString &org, const QString &size, int movements)
{
    const BenchChartYear year = benchChartYear(movements);
    const BenchClockAt today(year.today);
    const QVariantList params{org};
    const std::vector<std::pair<QString, QVariantList>> whole = benchMovementsByHand(params, year.from);
    const std::vector<std::pair<QString, QVariantList>> first = benchMovementsFirstScreenByHand(params);
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    const auto cards = [&controller] {
        double balance = 0;
        for (const ItemMovementSummaryModel &row : controller.summaries.get())
            balance += row.balance;
        return std::pair<long long, double>(controller.summaries.get().size(), balance);
    };
    // The cards as the first rows show them, taken as they are shown (every product's may follow
    // within the same turn of the event loop on a small file).
    std::pair<long long, double> atFirstRows{-1, 0};
    QObject::connect(&controller.isFilling, &ObservableBase::changed, &controller, [&] {
        if (controller.isFilling.get())
            atFirstRows = cards();
    });
    firstRowsAgainstRaw(
        {QStringLiteral("Item movements (all time)"), size, benchFirstLookRuns(),
         [&] {
             controller.summaries.mutableValue().clear();
             controller.chartDays.mutableValue().clear();
             // What the last load let go on the pool is freed before the next one is timed.
             QThreadPool::globalInstance()->waitForDone();
         },
         [&] { return controller.loadAll(); }, [&] { return controller.isFilling.get() || !controller.isLoading.get(); },
         [&] { return benchChartDays(controller); },
         [&] { return gridRowsAndSum(gridsSideBySide(first).front(), QStringLiteral("balance")); }, [&] { return atFirstRows; },
         [&] { return gridRowsAndSum(gridsSideBySide(whole).front(), QStringLiteral("signed")); }});
    benchCheckCount(QStringLiteral("Item movements (all time): movements on the chart's days against the hand read's"),
                    benchChartMovements(controller), benchChartMovementsByHand(params, year.from));
    benchCheck(benchChartMovements(controller) > 0, QStringLiteral("Item movements (all time): no movement on the chart's days"));
    const std::pair<long long, double> every = gridRowsAndSum(gridsSideBySide({{kBenchKeptProductTotals, params}}).front(), QStringLiteral("balance"));
    const std::pair<long long, double> shown = cards();
    benchCheckCount(QStringLiteral("Item movements (all time): cards at the end against the kept totals by hand"), shown.first, every.first);
    benchCheck(std::abs(shown.second - every.second) <= 1e-6 * std::max(1.0, std::abs(every.second)),
               QStringLiteral("Item movements (all time): the cards' balance %1 differs from the kept totals' %2").arg(shown.second).arg(every.second));
    QThreadPool::globalInstance()->waitForDone();
}
