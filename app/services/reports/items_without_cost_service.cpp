// The products whose sale lines of a period lack a stamped cost, and why.

#include "services/reports/profitability_report_service.h"

#include "core/error/app_errors.h"
#include "core/utils/row_values.h"
#include "services/reports/profitability_report_queries.h"
#include "services/reports/report_tasks.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// One product while folding: the first line met names it.
struct _WithoutCostAccumulator {
    _CostedSaleLine first;
    // A set, so that an order with several lines of the product counts as one invoice.
    QSet<QString> orders;
    int lineCount = 0;
    double unitsWithoutCost = 0;
    double amountWithoutCost = 0;

    // Takes only the part of the line that has no cost: 10 units with a pricedShare of 0.7 and a
    // sign of 1 add 3 units. The sign applies to units and amount alone; the orders and the line
    // count are added without it.
    void add(const _CostedSaleLine &line)
    {
        orders.insert(line.orderId);
        lineCount += line.lineCount;
        unitsWithoutCost += line.sign() * line.qty * (1 - line.pricedShare);
        amountWithoutCost += line.sign() * line.unpricedRevenue;
    }
    ItemWithoutCostRowModel toModel(double onHand) const
    {
        ItemWithoutCostRowModel row;
        row.organizationProductId = first.opId;
        row.productId = first.productId;
        row.organizationId = first.organizationId;
        row.productName = first.productName;
        row.barCode = first.barCode;
        row.lineCount = lineCount;
        row.invoiceCount = int(orders.size());
        row.unitsWithoutCost = unitsWithoutCost;
        row.amountWithoutCost = amountWithoutCost;
        row.onHand = onHand;
        return row;
    }
};

} // namespace

// Reads the stock in batches of ids and merges the rows into one hash. A product for which no row
// comes back is absent from it, and foldItemsWithoutCost then takes 0.
QCoro::Task<QHash<QString, double>> _ProfitabilityReportService::_onHandByProduct(QStringList organizationProductIds)
{
    const std::optional<Condition> pharmacy = _scoped(QStringLiteral("opt"), std::nullopt, std::nullopt);
    QHash<QString, double> out;
    if (!pharmacy || organizationProductIds.isEmpty())
        co_return out;
    out.reserve(organizationProductIds.size());
    for (qsizetype start = 0; start < organizationProductIds.size(); start += kOnHandBatch) {
        const QStringList batch = organizationProductIds.mid(start, kOnHandBatch);
        // Only the scope's parameters are used, not its text. They have to stand before the ids,
        // because the condition below has the organization's placeholder first.
        QVariantList params = pharmacy->second;
        for (const QString &id : batch)
            params.append(id);
        // The products' own index: the pharmacy is compared without its index (unary +), which holds
        // every movement of the pharmacy and is what a file without statistics would walk.
        const QString condition = QStringLiteral(" AND +opt.organization_id = ? AND opt.organization_product_id IN (") +
                                  QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        const syncdb::Rows rows = co_await _getAll(ProfitabilityReportQueries::buildOnHand(condition), params);
        for (const syncdb::Row &row : rows)
            out.insert(RowValues::toText(row.value(QStringLiteral("op_id"))), RowValues::toDouble(row.value(QStringLiteral("on_hand"))));
    }
    co_return out;
}

// Groups the lines by opId in the order the products are first met, then sorts. It touches nothing
// but its arguments, which lets getItemsWithoutCost run it on another thread.
QList<ItemWithoutCostRowModel> _ProfitabilityReportService::foldItemsWithoutCost(const QList<_CostedSaleLine> &lines,
                                                                                 const QHash<QString, double> &onHand)
{
    QHash<QString, qsizetype> indexOf;
    QList<_WithoutCostAccumulator> products;
    for (const _CostedSaleLine &line : lines) {
        // Fully priced lines are no gap. getItemsWithoutCost and unpricedOrderIdsByProduct select
        // by the same test; if one of them changed alone, rows would lack their stock or their
        // orders.
        if (!(line.pricedShare < 1))
            continue;
        auto it = indexOf.find(line.opId);
        if (it == indexOf.end()) {
            // The size before the append is the index the new product is about to get.
            it = indexOf.insert(line.opId, products.size());
            // Starts with empty sums although it already holds the line, since the add below
            // counts that line too.
            products.append({line, {}, 0, 0, 0});
        }
        products[*it].add(line);
    }
    QList<ItemWithoutCostRowModel> rows;
    rows.reserve(products.size());
    for (const _WithoutCostAccumulator &product : std::as_const(products))
        rows.append(product.toModel(onHand.value(product.first.opId, 0)));
    // Largest amount first, then most lines: (50, 2 lines), (80, 1 line), (50, 5 lines) become 80,
    // 50 with 5 lines, 50 with 2. Rows equal in both stay in the order they were met.
    std::stable_sort(rows.begin(), rows.end(), [](const ItemWithoutCostRowModel &a, const ItemWithoutCostRowModel &b) {
        if (a.amountWithoutCost != b.amountWithoutCost)
            return a.amountWithoutCost > b.amountWithoutCost;
        return a.lineCount > b.lineCount;
    });
    return rows;
}

// The orders that applyGapKinds looks up in each product's replay: those with at least one line
// not fully priced.
QHash<QString, QSet<QString>> _ProfitabilityReportService::unpricedOrderIdsByProduct(const QList<_CostedSaleLine> &lines)
{
    QHash<QString, QSet<QString>> out;
    for (const _CostedSaleLine &line : lines)
        if (line.pricedShare < 1)
            out[line.opId].insert(line.orderId);
    return out;
}

// A product is awaitingCost only when its replay found a costed quantity for every one of its
// unpriced orders. With two orders of which one is costed, it is noCostSource, as is a product
// that has no replay at all.
QList<ItemWithoutCostRowModel> _ProfitabilityReportService::applyGapKinds(QList<ItemWithoutCostRowModel> rows,
                                                                          const QHash<QString, QSet<QString>> &orderIds,
                                                                          const FifoCogsService::Replays &replays)
{
    for (ItemWithoutCostRowModel &row : rows) {
        const QSet<QString> orders = orderIds.value(row.organizationProductId);
        // all_of is true for an empty set, so without this check a row without orders would be
        // marked awaitingCost.
        if (orders.isEmpty())
            continue;
        const QHash<QString, IssueCost> costs = replays.value(row.organizationProductId);
        const bool allPriced = std::all_of(orders.cbegin(), orders.cend(), [&costs](const QString &orderId) {
            const auto it = costs.constFind(orderId);
            return it != costs.cend() && it->costedQuantity > 0;
        });
        row = row.withGapKind(allPriced ? ItemCostGapKind::awaitingCost : ItemCostGapKind::noCostSource);
    }
    return rows;
}

namespace {
// The rows with the kinds of their gaps from the replays being read; as they are, the error reported,
// when the replays fail.
QCoro::Task<QList<ItemWithoutCostRowModel>> classifiedBy(QList<ItemWithoutCostRowModel> rows, QList<_CostedSaleLine> lines,
                                                         QCoro::Task<FifoCogsService::Replays> replaying)
{
    // A failed replay costs only the kinds, not the report. The rows are passed on as a copy, not
    // moved, so that the list is still whole for the return after the catch.
    try {
        const FifoCogsService::Replays replays = co_await std::move(replaying);
        co_return _ProfitabilityReportService::applyGapKinds(rows, _ProfitabilityReportService::unpricedOrderIdsByProduct(lines),
                                                             replays);
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ProfitabilityReport.classifyGaps"));
    }
    co_return rows;
}
} // namespace

QCoro::Task<QList<ItemWithoutCostRowModel>> _ProfitabilityReportService::_classifyGaps(QList<ItemWithoutCostRowModel> rows,
                                                                                       QList<_CostedSaleLine> lines)
{
    if (rows.isEmpty() || rows.size() > kMaxClassified)
        co_return rows;
    // The ids are collected before the rows are moved into the next call.
    QStringList ids;
    ids.reserve(rows.size());
    for (const ItemWithoutCostRowModel &row : std::as_const(rows))
        ids.append(row.organizationProductId);
    co_return co_await classifiedBy(std::move(rows), std::move(lines), FifoCogsService::replayProducts(ids));
}

// Lines are read first, since they decide which products need stock and replays. The fold then
// makes the rows, and the gap kinds are set last because they belong to finished rows.
QCoro::Task<QList<ItemWithoutCostRowModel>> _ProfitabilityReportService::getItemsWithoutCost(Dates from, Dates to)
{
    QList<_CostedSaleLine> lines = co_await _unpricedSaleLines(from, to);
    // The stock on hand of the products listed only.
    QStringList products;
    QSet<QString> listed;
    // Keeps each product once, in the order of its first unpriced line.
    for (const _CostedSaleLine &line : std::as_const(lines))
        if (line.pricedShare < 1 && !listed.contains(line.opId)) {
            listed.insert(line.opId);
            products.append(line.opId);
        }
    // The rows are these products, one each: when they are few enough to classify, their replays are
    // read beside the on-hand.
    const bool classifying = !products.isEmpty() && products.size() <= kMaxClassified;
    // A QCoro task starts running when it is created, so the replays are already under way while
    // the stock is read and the lines are folded. The result is awaited only once there are rows
    // to mark.
    std::optional<QCoro::Task<FifoCogsService::Replays>> replaying;
    if (classifying)
        replaying.emplace(FifoCogsService::replayProducts(products));
    const QHash<QString, double> onHand = co_await _onHandByProduct(products);
    // Tens of thousands of rows over all time: folded off the UI thread.
    auto fold = [lines, onHand] { return foldItemsWithoutCost(lines, onHand); };
    // The fold works on its own copies of the lines and the stock, which leaves the lines here
    // usable for the classification.
    QList<ItemWithoutCostRowModel> rows = co_await ReportTasks::offThread(std::move(fold));
    if (classifying)
        rows = co_await classifiedBy(std::move(rows), lines, std::move(*replaying));
    // Given up last, as the classification above still needs the lines.
    ReportTasks::freeOffThread(std::move(lines));
    co_return rows;
}
