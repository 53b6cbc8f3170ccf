#include "services/reports/sales_reports_service.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "models/reports/sales_journal_entry.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/banks_service.h"
#include "services/record_numbers/record_numbers.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/reports/sales_report_queries.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QCoroFuture>
#include <QFuture>
#include <QSet>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

// The rows with the pharmacy's running number of their orders (by the order id they carry); with
// the bounds of their orders' times where the caller has them.
template <typename Row>
QCoro::Task<QList<Row>> numbered(QList<Row> rows, std::optional<RecordNumbers::Bounds> bounds = std::nullopt,
                                 syncdb::ReadLane lane = syncdb::ReadLane::general)
{
    const auto idOf = [](const Row &row) { return row.invoiceNumber; };
    const auto put = [](Row &row, const QString &number) { row.invoiceNo = number; };
    co_return co_await RecordNumbers::numberedInSelectedPharmacy(RecordNumbers::Kind::Invoice, std::move(rows), idOf, put,
                                                                 std::move(bounds), lane);
}

// The bounds of the invoice rows' order times (their "order_date", the order's creation time as stored).
std::optional<RecordNumbers::Bounds> orderTimesOf(const syncdb::RowGrid &rows)
{
    const int at = rows.column(QStringLiteral("order_date"));
    if (at < 0)
        return std::nullopt;
    QList<QVariant> times;
    times.reserve(rows.rowCount());
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        times.append(rows.at(row, at));
    return RecordNumbers::boundsOf(times);
}

// The invoice rows' records, made on a worker with the bounds of their times, then numbered.
QCoro::Task<QList<SalesMovementRowModel>> numberedRecordsOf(syncdb::RowGrid rows)
{
    using Made = std::pair<QList<SalesMovementRowModel>, std::optional<RecordNumbers::Bounds>>;
    auto making = [rows = std::move(rows)]() mutable {
        auto made = std::make_shared<Made>(mappedDatedGrid<SalesMovementRowModel>(rows), orderTimesOf(rows));
        ReportTasks::freeOffThread(std::move(rows));
        return made;
    };
    const std::shared_ptr<Made> made = co_await ReportTasks::offThread(std::move(making));
    co_return co_await numbered(std::move(made->first), std::move(made->second));
}

using ReportTasks::FirstError;
using ReportTasks::inWorker;
using ReportTasks::settle;
using ReportTasks::Settled;

constexpr double kTolerance = 0.005;
// The report's figures give way on the readers to its invoices' reads: they are read while the
// invoices are being made records, rather than before.
constexpr syncdb::ReadLane kFigures = syncdb::ReadLane::later;
const QString kSale = QStringLiteral("purchase");
const QString kReturn = QStringLiteral("return");

QList<QVariantMap> asMaps(const syncdb::Rows &rows)
{
    return QList<QVariantMap>(rows.begin(), rows.end());
}

void sortByValueThenLabel(QList<SalesChartPointModel> &points)
{
    std::stable_sort(points.begin(), points.end(), [](const SalesChartPointModel &a, const SalesChartPointModel &b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.label < b.label;
    });
}

BanksService &banks()
{
    static BanksService fallback;
    if (Registry::hasInstance() && Registry::instance().isRegistered<BanksService>())
        return Registry::instance().get<BanksService>();
    return fallback;
}

// The grid of the rows of b after those of a (the same statement's columns).
void appendGrid(syncdb::RowGrid &a, syncdb::RowGrid b)
{
    if (a.columns.isEmpty())
        a = std::move(b);
    else if (!b.cells.isEmpty())
        a.cells += std::move(b.cells);
}

QCoro::Task<syncdb::RowGrid> gridOf(QString sql, QVariantList params, syncdb::ReadLane lane = syncdb::ReadLane::general)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getGrid(sql, params, lane);
}

// The records of a statement's rows, made on a worker (thousands of them would stall the UI thread),
// the rows freed off it.
template <typename M>
QCoro::Task<QList<M>> recordsOf(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    syncdb::Rows rows = co_await db.getAll(sql, params);
    co_return co_await inWorker<QList<M>, syncdb::Rows>(std::move(rows), &mapped<M>);
}

// The same from a grid read (no row map made per row), local times read through the days' offsets.
template <typename M>
QCoro::Task<QList<M>> datedGridRecordsOf(QString sql, QVariantList params)
{
    syncdb::RowGrid grid = co_await gridOf(std::move(sql), std::move(params));
    co_return co_await ReportTasks::datedRecordsInWorker<M>(std::move(grid));
}

// The grids of one statement's parts joined in order into one.
syncdb::RowGrid joined(std::vector<syncdb::RowGrid> parts)
{
    syncdb::RowGrid all;
    for (syncdb::RowGrid &part : parts)
        appendGrid(all, std::move(part));
    return all;
}

// The grids of statements started at once, so that the readers share them, in order.
QCoro::Task<std::vector<syncdb::RowGrid>> gridsOf(QList<std::pair<QString, QVariantList>> statements, syncdb::ReadLane lane)
{
    std::vector<QCoro::Task<syncdb::RowGrid>> reads;
    for (const auto &[sql, params] : statements)
        reads.push_back(gridOf(sql, params, lane));
    std::vector<syncdb::RowGrid> parts;
    parts.reserve(reads.size());
    for (QCoro::Task<syncdb::RowGrid> &read : reads)
        parts.push_back(co_await std::move(read));
    co_return parts;
}

// The product records the line rows name, each once (a null names none).
QStringList productIdsOf(const std::vector<syncdb::RowGrid> &lines)
{
    QSet<QString> ids;
    for (const syncdb::RowGrid &part : lines) {
        const int at = part.column(QStringLiteral("organization_product_id"));
        for (qsizetype row = 0; row < part.rowCount(); ++row)
            if (const QVariant &id = part.at(row, at); !id.isNull())
                ids.insert(RowValues::toText(id));
    }
    return QStringList(ids.begin(), ids.end());
}

// The line rows of the orders (a grid per statement of a batch of ids, every batch started at once)
// and then the rows of the products they name, each product read once rather than with each of its
// lines. The grids are joined by the caller (off the UI thread when they are many: millions of cells).
QCoro::Task<SalesLineGrids> lineRowsOf(QStringList orderIds, syncdb::ReadLane lane = syncdb::ReadLane::general)
{
    SalesLineGrids grids;
    grids.lines = co_await gridsOf(SalesReportQueries::salesMovementLines(orderIds), lane);
    // Tens of thousands of lines have their products gathered on a worker; a few hundred (the newest
    // invoices') here, without waiting for a worker of a busy pool.
    constexpr qsizetype kFewLines = 2000;
    qsizetype count = 0;
    for (const syncdb::RowGrid &part : grids.lines)
        count += part.rowCount();
    QStringList productIds;
    if (count <= kFewLines) {
        productIds = productIdsOf(grids.lines);
    } else {
        const std::vector<syncdb::RowGrid> *lines = &grids.lines;
        const auto named = [lines] { return productIdsOf(*lines); };
        productIds = co_await ReportTasks::offThread(named);
    }
    grids.products = co_await gridsOf(SalesReportQueries::salesMovementLineProducts(productIds), lane);
    co_return grids;
}

// The days of a range with both ends in at most kSpans spans of whole days, newest first; one span
// of the range as given otherwise.
constexpr qint64 kSpans = 6;
using Span = std::pair<std::optional<QDate>, std::optional<QDate>>;

QList<Span> spansOf(std::optional<QDate> from, std::optional<QDate> to)
{
    if (!from || !to || *to < *from)
        return {Span{from, to}};
    const qint64 days = from->daysTo(*to) + 1;
    const qint64 n = std::min(kSpans, days);
    QList<Span> spans;
    for (qint64 i = n - 1; i >= 0; --i)
        spans.append(Span{from->addDays(i * days / n), from->addDays((i + 1) * days / n - 1)});
    return spans;
}

// The invoice rows of one span of days and, when asked, their lines, asked as soon as the span's
// invoice rows are in, while those are numbered. The span's lines become records on a worker while
// the other spans still read, and give the span's invoices their item names and cost there: an
// invoice's lines are all read with its span, so that each span's lines are those the whole range's
// would be, in their order.
struct SpanRows {
    QList<SalesMovementRowModel> rows;
    QList<SalesMovementLineModel> lines;
    // With lines, the span's part of the journal, built beside the other spans' reads: each row's
    // lines are all in its span, so the range's journal is the spans' parts in order.
    std::optional<QList<SalesJournalEntry>> journal;
};

QCoro::Task<SpanRows> spanRows(Span span, std::optional<QStringList> paymentMethods, bool withLines)
{
    SpanRows out;
    // With lines, the invoices' item names and cost are taken from them.
    syncdb::RowGrid grid = co_await _SalesReportsService::_getSalesMovementRowGrid(span.first, span.second, paymentMethods, !withLines);
    if (!withLines || grid.rowCount() == 0) {
        out.rows = co_await numberedRecordsOf(std::move(grid));
        co_return out;
    }
    // The lines are read while the invoices are made records and numbered.
    QStringList ids;
    ids.reserve(grid.rowCount());
    const int idAt = grid.column(QStringLiteral("invoice_number"));
    for (qsizetype row = 0; row < grid.rowCount(); ++row)
        ids.append(RowValues::toText(grid.at(row, idAt)));
    QCoro::Task<Settled<QList<SalesMovementRowModel>>> rowsLoad = settle(numberedRecordsOf(std::move(grid)));
    QCoro::Task<Settled<SalesLineGrids>> linesLoad = settle(lineRowsOf(ids));
    Settled<QList<SalesMovementRowModel>> rows = co_await std::move(rowsLoad);
    Settled<SalesLineGrids> lines = co_await std::move(linesLoad);
    FirstError failure;
    out.rows = failure.take(rows);
    SalesLineGrids grids = failure.take(lines);
    failure.raise();
    auto records = [grids = std::move(grids), rows = std::move(out.rows)]() mutable {
        SpanRows built;
        built.rows = std::move(rows);
        built.lines = _SalesReportsService::_linesWithItems(std::move(grids), built.rows);
        built.journal = SalesJournalEntry::build(built.rows, built.lines);
        return std::make_shared<SpanRows>(std::move(built));
    };
    // Handed over through a pointer, so that the future keeps no copy of the lists.
    const std::shared_ptr<SpanRows> built = co_await ReportTasks::offThread(std::move(records));
    co_return std::move(*built);
}

// The spans of a range with an open end: those of the days from the pharmacy's first order to its
// last (`ends`, the row of SalesReportQueries::buildOrdersTimeEnds), the newest without an upper
// bound and the oldest without a lower one, so that together they hold every order the open range
// holds, in its order (the bounds compare the time text as the rows' order does: a time naming no
// day falls in the newest or the oldest span, as it sorts). One open span without such days.
QList<Span> openSpansOf(std::optional<QDate> from, std::optional<QDate> to, const syncdb::Rows &ends)
{
    const auto day = [&ends](const QString &column) {
        return ends.isEmpty() ? QDate() : QDate::fromString(ends.first().value(column).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate first = from.value_or(day(QStringLiteral("first"))), last = to.value_or(day(QStringLiteral("last")));
    if (!first.isValid() || !last.isValid() || last < first)
        return spansOf(from, to);
    QList<Span> spans = spansOf(first, last);
    if (!to)
        spans.front().second.reset();
    if (!from)
        spans.back().first.reset();
    return spans;
}

// The spans of the range (spansOf; openSpansOf when an end is open, after reading the pharmacy's
// first and last order times).
QCoro::Task<QList<Span>> spansRead(std::optional<QDate> from, std::optional<QDate> to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || (from && to))
        co_return spansOf(from, to);
    const QVariantList params{*organizationId, *organizationId};
    const syncdb::Rows ends = co_await _SalesReportsService::_getAll(SalesReportQueries::buildOrdersTimeEnds(), params);
    co_return openSpansOf(from, to, ends);
}

// The invoices of a range, their lines and their journal.
struct Invoices {
    QList<SalesMovementRowModel> rows;
    QList<SalesMovementLineModel> lines;
    std::shared_ptr<QList<SalesJournalEntry>> journal;
};

// The invoice rows of the range, newest first, and their lines: a long range (all time too) is read
// a span of days per statement, so that the readers share it and the lines of the newest days are
// read while older days' invoices still are. Rows in the report's order (the spans do not overlap
// and come newest first); the lines are ordered as one. A failure is raised once every span has
// settled.
QCoro::Task<Invoices> rowsAndLines(std::optional<QDate> from, std::optional<QDate> to, std::optional<QStringList> paymentMethods,
                                   bool withLines)
{
    std::vector<QCoro::Task<Settled<SpanRows>>> loads;
    for (const Span &span : co_await spansRead(from, to))
        loads.push_back(settle(spanRows(span, paymentMethods, withLines)));
    FirstError failure;
    std::vector<QList<SalesMovementRowModel>> rowParts;
    std::vector<QList<SalesMovementLineModel>> lineParts;
    std::vector<std::optional<QList<SalesJournalEntry>>> journalParts;
    for (QCoro::Task<Settled<SpanRows>> &load : loads) {
        Settled<SpanRows> settled = co_await std::move(load);
        SpanRows part = failure.take(settled);
        rowParts.push_back(std::move(part.rows));
        lineParts.push_back(std::move(part.lines));
        journalParts.push_back(std::move(part.journal));
    }
    failure.raise();
    // The spans' invoices and journals are joined, and their lines merged into the one order of the
    // range's, on a worker (hundreds of thousands of records). A span read without lines has its part
    // of the journal made here.
    auto joining = [rowParts = std::move(rowParts), lineParts = std::move(lineParts),
                    journalParts = std::move(journalParts)]() mutable {
        auto built = std::make_shared<Invoices>();
        qsizetype count = 0, entries = 0;
        std::vector<qsizetype> at;
        for (size_t k = 0; k < rowParts.size(); ++k) {
            if (!journalParts[k])
                journalParts[k] = SalesJournalEntry::build(rowParts[k], {});
            at.push_back(entries);
            count += rowParts[k].size();
            entries += journalParts[k]->size();
        }
        // The journal's parts are moved into their places side by side (each entry holds its
        // invoice: hundreds of megabytes), while the invoices are joined and the lines merged.
        built->journal = std::make_shared<QList<SalesJournalEntry>>(entries);
        SalesJournalEntry *journal = built->journal->data();
        std::vector<size_t> parts(journalParts.size());
        std::iota(parts.begin(), parts.end(), size_t(0));
        QFuture<void> placing = QtConcurrent::map(parts, [&journalParts, &at, journal](size_t k) {
            QList<SalesJournalEntry> part = std::move(*journalParts[k]);
            std::move(part.begin(), part.end(), journal + at[k]);
        });
        built->rows.reserve(count);
        for (QList<SalesMovementRowModel> &part : rowParts)
            built->rows += std::move(part);
        built->lines = _SalesReportsService::_mergedLines(std::move(lineParts));
        placing.waitForFinished();
        return built;
    };
    const std::shared_ptr<Invoices> built = co_await ReportTasks::offThread(std::move(joining));
    co_return std::move(*built);
}

// The method totals and the bank breakdown of their bank total, the breakdown's sums read beside
// the totals (the bank total only decides which slices show).
QCoro::Task<std::pair<SalesPaymentMethodsModel, QList<SalesBankSliceModel>>>
totalsAndBanks(std::optional<QDate> from, std::optional<QDate> to, std::optional<QStringList> paymentMethods)
{
    QCoro::Task<Settled<SalesPaymentMethodsModel>> totalsLoad =
        settle(_SalesReportsService::_getSalesMovementPaymentMethods(from, to, paymentMethods));
    QCoro::Task<std::optional<QList<std::pair<QString, double>>>> banksLoad =
        _SalesReportsService::_getSalesMovementBankTotals(from, to, paymentMethods);
    Settled<SalesPaymentMethodsModel> totals = co_await std::move(totalsLoad);
    std::optional<QList<std::pair<QString, double>>> rawTotals = co_await std::move(banksLoad);
    FirstError failure;
    std::pair<SalesPaymentMethodsModel, QList<SalesBankSliceModel>> out;
    out.first = failure.take(totals);
    failure.raise();
    out.second = co_await _SalesReportsService::_bankSlicesOf(std::move(rawTotals), out.first.bankTotal);
    co_return out;
}

// Every figure of the report, its reads started at once: the summary, the employee chart, the
// method totals with the bank breakdown and the daily series (no invoices). A failure is raised once
// every read has settled.
QCoro::Task<SalesMovementReportDataModel> figuresOf(std::optional<QDate> from, std::optional<QDate> to,
                                                    std::optional<QStringList> paymentMethods)
{
    auto summaryLoad = settle(_SalesReportsService::_getSalesMovementSummary(from, to, paymentMethods));
    auto employeesLoad = settle(_SalesReportsService::_getSalesMovementEmployeeChart(from, to, paymentMethods));
    auto totalsLoad = settle(totalsAndBanks(from, to, paymentMethods));
    auto dailyLoad = settle(_SalesReportsService::_getSalesMovementDailySeries(from, to, paymentMethods));
    Settled<SalesMovementSummaryModel> summary = co_await std::move(summaryLoad);
    Settled<QList<SalesChartPointModel>> employees = co_await std::move(employeesLoad);
    Settled<std::pair<SalesPaymentMethodsModel, QList<SalesBankSliceModel>>> totals = co_await std::move(totalsLoad);
    Settled<QList<SalesChartPointModel>> daily = co_await std::move(dailyLoad);
    FirstError failure;
    SalesMovementReportDataModel report;
    report.summary = failure.take(summary);
    report.employeeChart = failure.take(employees);
    std::tie(report.paymentTotals, report.bankSlices) = failure.take(totals);
    report.dailySeries = failure.take(daily);
    failure.raise();
    co_return report;
}

} // namespace

std::optional<QString> _SalesReportsService::_buildOrdersTypeDateWhereClause(QVariantList &params, Dates from, Dates to,
                                                                             const QString &type, const QString &tableAlias,
                                                                             const Tokens &paymentMethods)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        return std::nullopt;
    const QString prefix = tableAlias.isEmpty() ? QString() : tableAlias + QLatin1Char('.');
    const QString table = tableAlias.isEmpty() ? QStringLiteral("orders") : tableAlias;
    QStringList conditions{prefix + QStringLiteral("deleted_at IS NULL"), prefix + QStringLiteral("organization_id = ?"),
                           realOrdersAnd(table).mid(4), prefix + QStringLiteral("type = ?")};
    params.append(*organizationId);
    params.append(type);
    if (from) {
        conditions.append(prefix + QStringLiteral("created_at >= ?"));
        params.append(from->toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (to) {
        conditions.append(prefix + QStringLiteral("created_at < ?"));
        params.append(to->addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (const std::optional<QString> paid = PaymentMethodMatch::filterSql(table, paymentMethods))
        conditions.append(*paid);
    return QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QCoro::Task<syncdb::Rows> _SalesReportsService::_getAll(QString sql, QVariantList params, syncdb::ReadLane lane)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params, lane);
}

QCoro::Task<std::optional<std::pair<syncdb::Rows, syncdb::Rows>>>
_SalesReportsService::_salesAndReturns(Builder builder, Dates from, Tokens paymentMethods, Dates to, QString tableAlias,
                                       syncdb::ReadLane lane)
{
    QVariantList salesParams;
    QVariantList returnParams;
    const std::optional<QString> sales =
        _buildOrdersTypeDateWhereClause(salesParams, from, to, kSale, tableAlias, paymentMethods);
    const std::optional<QString> returns =
        _buildOrdersTypeDateWhereClause(returnParams, from, to, kReturn, tableAlias, paymentMethods);
    if (!sales || !returns)
        co_return std::nullopt;
    auto salesLoad = settle(_getAll(builder(*sales), salesParams, lane));
    auto returnsLoad = settle(_getAll(builder(*returns), returnParams, lane));
    Settled<syncdb::Rows> salesRows = co_await std::move(salesLoad);
    Settled<syncdb::Rows> returnRows = co_await std::move(returnsLoad);
    FirstError failure;
    std::pair<syncdb::Rows, syncdb::Rows> both{failure.take(salesRows), failure.take(returnRows)};
    failure.raise();
    co_return both;
}

QCoro::Task<SalesMovementSummaryModel> _SalesReportsService::_getSalesMovementSummary(Dates from, Dates to, Tokens paymentMethods)
{
    QVariantList salesParams;
    QVariantList returnParams;
    const std::optional<QString> sales = _buildOrdersTypeDateWhereClause(salesParams, from, to, kSale, QString(), paymentMethods);
    const std::optional<QString> returns =
        _buildOrdersTypeDateWhereClause(returnParams, from, to, kReturn, QString(), paymentMethods);
    if (!sales || !returns)
        co_return SalesMovementSummaryModel{};
    auto summaryLoad = settle(_getAll(SalesReportQueries::buildSalesMovementSummary(*sales), salesParams, kFigures));
    auto returnedLoad = settle(_getAll(SalesReportQueries::buildReturnsTotal(*returns), returnParams, kFigures));
    Settled<syncdb::Rows> summaryRows = co_await std::move(summaryLoad);
    Settled<syncdb::Rows> returnedRows = co_await std::move(returnedLoad);
    FirstError failure;
    const syncdb::Rows summary = failure.take(summaryRows);
    const syncdb::Rows returned = failure.take(returnedRows);
    failure.raise();
    const double returnsValue = returned.isEmpty() ? 0 : RowValues::toDouble(returned.first().value(QStringLiteral("r")));
    co_return SalesMovementSummaryModel::fromMap(summary.isEmpty() ? QVariantMap() : summary.first(), returnsValue);
}

QCoro::Task<syncdb::RowGrid> _SalesReportsService::_getSalesMovementRowGrid(Dates from, Dates to, Tokens paymentMethods,
                                                                            bool withItems)
{
    QVariantList params;
    const std::optional<QString> sales = _buildOrdersTypeDateWhereClause(params, from, to, kSale, QStringLiteral("o"), paymentMethods);
    const std::optional<QString> returns =
        _buildOrdersTypeDateWhereClause(params, from, to, kReturn, QStringLiteral("o"), paymentMethods);
    if (!sales || !returns)
        co_return syncdb::RowGrid{};
    co_return co_await gridOf(SalesReportQueries::buildSalesMovementRows(*sales, *returns, withItems), params);
}

QCoro::Task<QList<SalesMovementRowModel>> _SalesReportsService::_getSalesMovementRows(Dates from, Dates to, Tokens paymentMethods,
                                                                                     bool withItems)
{
    syncdb::RowGrid rows = co_await _getSalesMovementRowGrid(from, to, paymentMethods, withItems);
    co_return co_await numberedRecordsOf(std::move(rows));
}

QCoro::Task<SalesPaymentMethodsModel> _SalesReportsService::_getSalesMovementPaymentMethods(Dates from, Dates to,
                                                                                           Tokens paymentMethods)
{
    const auto both = co_await _salesAndReturns(&SalesReportQueries::buildSalesMovementPaymentMethods, from, paymentMethods, to,
                                                QStringLiteral("o"), kFigures);
    if (!both)
        co_return SalesPaymentMethodsModel{};
    const auto first = [](const syncdb::Rows &rows) {
        return rows.isEmpty() ? SalesPaymentMethodsModel{} : SalesPaymentMethodsModel::fromMap(rows.first());
    };
    co_return first(both->first).minus(first(both->second));
}

QCoro::Task<QList<SalesChartPointModel>> _SalesReportsService::_getSalesMovementEmployeeChart(Dates from, Dates to,
                                                                                             Tokens paymentMethods)
{
    const auto both = co_await _salesAndReturns(&SalesReportQueries::buildSalesMovementEmployeeChart, from, paymentMethods, to,
                                                QStringLiteral("o"), kFigures);
    if (!both)
        co_return QList<SalesChartPointModel>{};
    QList<SalesChartPointModel> points =
        SalesChartPointModel::netByLabel(mapped<SalesChartPointModel>(both->first), mapped<SalesChartPointModel>(both->second));
    sortByValueThenLabel(points);
    co_return points;
}

QCoro::Task<QList<SalesChartPointModel>> _SalesReportsService::_getSalesMovementDailySeries(Dates from, Dates to,
                                                                                           Tokens paymentMethods)
{
    const auto both =
        co_await _salesAndReturns(&SalesReportQueries::buildDailySalesSeries, from, paymentMethods, to, QString(), kFigures);
    if (!both)
        co_return QList<SalesChartPointModel>{};
    QList<SalesChartPointModel> points =
        SalesChartPointModel::netByLabel(mapped<SalesChartPointModel>(both->first), mapped<SalesChartPointModel>(both->second));
    std::stable_sort(points.begin(), points.end(),
                     [](const SalesChartPointModel &a, const SalesChartPointModel &b) { return a.label < b.label; });
    co_return points;
}

QList<SalesBankSliceModel> _SalesReportsService::_bankSlices(const QList<std::pair<QString, double>> &rawTotals,
                                                             const QMap<QString, QStringList> &accountsByBank,
                                                             const QHash<QString, QString> &walletLabels, double netBankTotal)
{
    QSet<QString> accountIds;
    for (const QStringList &ids : accountsByBank)
        for (const QString &id : ids)
            accountIds.insert(id);
    QList<std::pair<QString, double>> merged;
    QHash<QString, qsizetype> at;
    for (const auto &[rawKey, amount] : rawTotals) {
        if (std::fabs(amount) <= kTolerance)
            continue;
        QString key = rawKey;
        if (key.isEmpty()) {
            key = SalesBankSliceModel::kUnattributedKey;
        } else if (!accountIds.contains(key)) {
            const QStringList accounts = accountsByBank.value(key);
            if (accounts.size() == 1)
                key = accounts.first();
        }
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, merged.size());
            merged.append({key, amount});
        } else {
            merged[*it].second += amount;
        }
    }
    QList<SalesBankSliceModel> slices;
    for (const auto &[key, amount] : merged)
        if (key != SalesBankSliceModel::kUnattributedKey && std::fabs(amount) > kTolerance)
            slices.append({key, walletLabels.value(key), amount});
    std::stable_sort(slices.begin(), slices.end(), [](const SalesBankSliceModel &a, const SalesBankSliceModel &b) {
        return std::fabs(a.amount) > std::fabs(b.amount);
    });
    double attributed = 0;
    for (const SalesBankSliceModel &s : slices)
        attributed += s.amount;
    const double remainder = netBankTotal - attributed;
    if (std::fabs(remainder) > kTolerance)
        slices.append({SalesBankSliceModel::kUnattributedKey, QString(), remainder});
    if (slices.size() == 1 && slices.first().isUnattributed())
        return {};
    return slices;
}

QCoro::Task<std::optional<QList<std::pair<QString, double>>>>
_SalesReportsService::_getSalesMovementBankTotals(Dates from, Dates to, Tokens paymentMethods)
{
    try {
        const auto both = co_await _salesAndReturns(&SalesReportQueries::buildSalesMovementBankBreakdown, from, paymentMethods,
                                                    to, QStringLiteral("orders"), kFigures);
        if (!both)
            co_return std::nullopt;
        co_return SalesBankSliceModel::netRawKeyTotals(asMaps(both->first), asMaps(both->second));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[SalesReports] bank breakdown failed: ") + QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<QList<SalesBankSliceModel>> _SalesReportsService::_bankSlicesOf(std::optional<QList<std::pair<QString, double>>> rawTotals,
                                                                            double netBankTotal)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (std::fabs(netBankTotal) <= kTolerance || !organizationId || !rawTotals)
        co_return QList<SalesBankSliceModel>{};
    try {
        BanksService &service = banks();
        const QMap<QString, QStringList> accounts = co_await service.accountsByBank(*organizationId);
        const QHash<QString, QString> labels = co_await service.walletLabels(*organizationId);
        co_return _bankSlices(*rawTotals, accounts, labels, netBankTotal);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[SalesReports] bank breakdown failed: ") + QString::fromUtf8(e.what());
    }
    co_return QList<SalesBankSliceModel>{};
}

QCoro::Task<QList<SalesBankSliceModel>> _SalesReportsService::_getSalesMovementBankBreakdown(Dates from, Dates to,
                                                                                            Tokens paymentMethods,
                                                                                            double netBankTotal)
{
    if (std::fabs(netBankTotal) <= kTolerance || !currentOrganizationIdFromCache())
        co_return QList<SalesBankSliceModel>{};
    std::optional<QList<std::pair<QString, double>>> rawTotals = co_await _getSalesMovementBankTotals(from, to, paymentMethods);
    co_return co_await _bankSlicesOf(std::move(rawTotals), netBankTotal);
}

QList<SalesMovementLineModel> _SalesReportsService::_linesOf(SalesLineGrids grids)
{
    return linesOf(std::move(grids), nullptr);
}

QList<SalesMovementLineModel> _SalesReportsService::_linesWithItems(SalesLineGrids grids, QList<SalesMovementRowModel> &invoices)
{
    return linesOf(std::move(grids), &invoices);
}

QList<SalesMovementLineModel> _SalesReportsService::_mergedLines(std::vector<QList<SalesMovementLineModel>> parts)
{
    // Each part is in line order and no order has lines in two parts: merged by order id alone, each
    // line moved once, from the part whose next line has the least order id (the earlier part on a tie).
    qsizetype count = 0;
    for (const QList<SalesMovementLineModel> &part : parts)
        count += part.size();
    QList<SalesMovementLineModel> merged;
    merged.reserve(count);
    std::vector<qsizetype> next(parts.size(), 0);
    for (qsizetype n = 0; n < count; ++n) {
        size_t least = parts.size();
        for (size_t k = 0; k < parts.size(); ++k) {
            if (next[k] >= parts[k].size())
                continue;
            if (least == parts.size() || parts[k].at(next[k]).orderId < parts[least].at(next[least]).orderId)
                least = k;
        }
        merged.append(std::move(parts[least][next[least]++]));
    }
    return merged;
}

QList<SalesMovementLineModel> _SalesReportsService::linesOf(SalesLineGrids grids, QList<SalesMovementRowModel> *invoices)
{
    // What a line shows of its product, by product record.
    struct Product {
        QString name;
        QString barCode;
        double unitCost = 0;
        bool named = false;
    };
    QHash<QString, Product> products;
    for (const syncdb::RowGrid &part : grids.products) {
        const GridColumns columns(part);
        for (qsizetype i = 0; i < part.rowCount(); ++i) {
            const GridRow row{&columns, i};
            products.insert(RowValues::toText(row.value(QStringLiteral("organization_product_id"))),
                            Product{RowValues::toText(row.value(QStringLiteral("product_name"))),
                                    RowValues::toText(row.value(QStringLiteral("bar_code"))),
                                    RowValues::toDouble(row.value(QStringLiteral("unit_cost"))),
                                    RowValues::toDouble(row.value(QStringLiteral("product_named"))) == 1});
        }
    }
    // A line whose record has no live row shows what a removed product shows.
    const Product none{QStringLiteral("-"), QString(), 0, false};
    const syncdb::RowGrid rows = joined(std::move(grids.lines));
    const GridColumns columns(rows);
    struct Keyed {
        QString orderId;
        std::optional<qint64> at;
        QString lineId;
        QString product;
        double productReturned = 0;
        bool named = false;
        SalesMovementLineModel line;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.rowCount());
    for (qsizetype i = 0; i < rows.rowCount(); ++i) {
        const GridRow row{&columns, i};
        Keyed k;
        k.line = SalesMovementLineModel::fromGridRow(row);
        const QVariant productId = row.value(QStringLiteral("organization_product_id"));
        const auto found = productId.isNull() ? products.constEnd() : products.constFind(RowValues::toText(productId));
        const Product &product = found == products.constEnd() ? none : *found;
        k.line.productName = product.name;
        k.line.barCode = product.barCode;
        k.line.costPrice = product.unitCost * k.line.totalQuantity;
        k.orderId = k.line.orderId;
        // The creation time as a date-time: zoned texts on one clock, plain ones as written.
        const QString at = RowValues::toText(row.value(QStringLiteral("line_created_at")));
        if (const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(at))
            k.at = RowValues::epochSecondsOf(*parts) * 1000 + parts->msec;
        k.lineId = RowValues::toText(row.value(QStringLiteral("line_id")));
        k.product = RowValues::toText(row.value(QStringLiteral("organization_product_id")));
        k.productReturned = RowValues::toDouble(row.value(QStringLiteral("product_returned_value")));
        k.named = invoices && product.named;
        keyed.append(std::move(k));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.orderId != b.orderId)
            return a.orderId < b.orderId;
        if (a.at != b.at)
            return a.at < b.at; // a line without a readable time first
        return a.lineId < b.lineId;
    });
    QList<SalesMovementLineModel> lines;
    lines.reserve(keyed.size());
    // The products of the order's lines already numbered (an order's lines are next to each other):
    // looked through in turn, or kept in a set once the order has many.
    constexpr qsizetype kFewProducts = 32;
    QVarLengthArray<const QString *, kFewProducts> seen;
    QSet<QString> seenMany;
    const QString *seenOrder = nullptr;
    // The item names and cost of each order, its lines being next to each other.
    struct Items {
        QStringList names;
        double cost = 0;
    };
    QHash<QString, Items> items;
    Items *current = nullptr;
    const QString *currentOrder = nullptr;
    for (Keyed &k : keyed) {
        if (!seenOrder || *seenOrder != k.orderId) {
            seen.clear();
            seenMany.clear();
        }
        seenOrder = &k.orderId;
        bool numbered = false;
        if (seen.size() < kFewProducts) {
            numbered = std::any_of(seen.cbegin(), seen.cend(), [&k](const QString *product) { return *product == k.product; });
            if (!numbered)
                seen.append(&k.product);
            if (seen.size() == kFewProducts)
                for (const QString *product : seen)
                    seenMany.insert(*product);
        } else {
            numbered = seenMany.contains(k.product);
            seenMany.insert(k.product);
        }
        k.line.returnedValue = numbered ? 0 : k.productReturned;
        if (invoices) {
            if (!currentOrder || *currentOrder != k.orderId)
                current = &items[k.orderId];
            currentOrder = &k.orderId;
            current->names.append(k.named ? k.line.productName : QString());
            current->cost += k.line.costPrice;
        }
        lines.append(std::move(k.line));
    }
    if (invoices) {
        for (SalesMovementRowModel &invoice : *invoices) {
            const auto it = items.constFind(invoice.invoiceNumber);
            if (it == items.constEnd())
                continue;
            invoice.itemName = it->names.join(QStringLiteral(", "));
            invoice.costPrice = it->cost;
        }
    }
    return lines;
}

QCoro::Task<SalesLineGrids> _SalesReportsService::_getSalesMovementLineGrids(QStringList orderIds)
{
    return lineRowsOf(std::move(orderIds));
}

QCoro::Task<QList<SalesMovementLineModel>> _SalesReportsService::_getSalesMovementLines(QStringList orderIds)
{
    if (orderIds.isEmpty())
        co_return QList<SalesMovementLineModel>{};
    SalesLineGrids grids = co_await lineRowsOf(orderIds);
    // Joined and made records on a worker, where the grids are freed too.
    auto records = [grids = std::move(grids)]() mutable { return _SalesReportsService::_linesOf(std::move(grids)); };
    co_return co_await ReportTasks::offThread(std::move(records));
}

QCoro::Task<SalesMovementReportDataModel> _SalesReportsService::getSalesMovementReport(Dates from, Dates to,
                                                                                      Tokens paymentMethods, bool withLines)
{
    // The invoices (the longest read) are started first and the lines follow each span's invoices;
    // the figures' reads give way to theirs on the readers (kFigures).
    auto rowsLoad = rowsAndLines(from, to, paymentMethods, withLines);
    auto figuresLoad = figuresOf(from, to, paymentMethods);
    auto [report, invoices] = co_await ReportTasks::both(std::move(figuresLoad), std::move(rowsLoad));
    report.rows = std::move(invoices.rows);
    report.lines = std::move(invoices.lines);
    report.journal = std::move(invoices.journal);
    co_return report;
}

QCoro::Task<SalesMovementReportDataModel> _SalesReportsService::getSalesMovementFirstRows(Dates from, Dates to,
                                                                                         Tokens paymentMethods, bool withLines)
{
    SalesMovementReportDataModel report;
    std::tie(report.rows, report.lines) = co_await _getNewestSalesMovementRows(from, to, paymentMethods, withLines, kFirstInvoices);
    co_return report;
}

QCoro::Task<SalesMovementReportDataModel> _SalesReportsService::getSalesMovementFigures(Dates from, Dates to, Tokens paymentMethods)
{
    return figuresOf(from, to, paymentMethods);
}

QCoro::Task<SalesMovementReportDataModel> _SalesReportsService::getSalesMovementInvoices(Dates from, Dates to,
                                                                                        Tokens paymentMethods, bool withLines)
{
    Invoices invoices = co_await rowsAndLines(from, to, paymentMethods, withLines);
    SalesMovementReportDataModel report;
    report.rows = std::move(invoices.rows);
    report.lines = std::move(invoices.lines);
    report.journal = std::move(invoices.journal);
    co_return report;
}

QCoro::Task<std::pair<QList<SalesMovementRowModel>, QList<SalesMovementLineModel>>>
_SalesReportsService::_getNewestSalesMovementRows(Dates from, Dates to, Tokens paymentMethods, bool withLines, int count)
{
    std::pair<QList<SalesMovementRowModel>, QList<SalesMovementLineModel>> out;
    QVariantList salesParams;
    QVariantList returnParams;
    const std::optional<QString> sales = _buildOrdersTypeDateWhereClause(salesParams, from, to, kSale, QStringLiteral("o"), paymentMethods);
    const std::optional<QString> returns =
        _buildOrdersTypeDateWhereClause(returnParams, from, to, kReturn, QStringLiteral("o"), paymentMethods);
    if (!sales || !returns || count <= 0)
        co_return out;
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList idParams = salesParams + QVariantList{count} + returnParams + QVariantList{count, count};
    const syncdb::Rows idRows =
        co_await db.getAll(SalesReportQueries::buildNewestInvoiceIds(*sales, *returns), idParams, syncdb::ReadLane::lookup);
    QStringList ids;
    QVariantList idValues;
    for (const syncdb::Row &row : idRows) {
        ids.append(row.value(QStringLiteral("id")).toString());
        idValues.append(ids.constLast());
    }
    if (ids.isEmpty())
        co_return out;
    // The same invoice statement as the whole report's, narrowed to those ids: the same rows.
    const QString in = QStringLiteral(" AND o.id IN (") + QStringList(ids.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                       QStringLiteral(")");
    const QVariantList rowParams = salesParams + idValues + returnParams + idValues;
    auto rowsLoad = settle(gridOf(SalesReportQueries::buildSalesMovementRows(*sales + in, *returns + in, !withLines), rowParams,
                                  syncdb::ReadLane::lookup));
    std::optional<QCoro::Task<Settled<SalesLineGrids>>> linesLoad;
    if (withLines)
        linesLoad.emplace(settle(lineRowsOf(ids, syncdb::ReadLane::lookup)));
    Settled<syncdb::RowGrid> rows = co_await std::move(rowsLoad);
    std::optional<Settled<SalesLineGrids>> lines;
    if (linesLoad)
        lines.emplace(co_await std::move(*linesLoad));
    FirstError failure;
    const syncdb::RowGrid rowGrid = failure.take(rows);
    SalesLineGrids lineGrids = lines ? failure.take(*lines) : SalesLineGrids{};
    failure.raise();
    // Numbered on the lookup reader too, not behind the whole report's reads.
    out.first = co_await numbered(mappedDatedGrid<SalesMovementRowModel>(rowGrid), orderTimesOf(rowGrid), syncdb::ReadLane::lookup);
    if (withLines)
        out.second = _linesWithItems(std::move(lineGrids), out.first);
    co_return out;
}

QCoro::Task<QList<SalesChartPointModel>> _SalesReportsService::_chart(QString sql, QVariantList params)
{
    const syncdb::Rows rows = co_await _getAll(sql, params);
    co_return mapped<SalesChartPointModel>(rows);
}

QCoro::Task<SalesReturnReportDataModel> _SalesReportsService::getSalesReturnReport(Dates from, Dates to, Tokens paymentMethods)
{
    QVariantList params;
    const std::optional<QString> clause =
        _buildOrdersTypeDateWhereClause(params, from, to, kReturn, QStringLiteral("o"), paymentMethods);
    if (!clause)
        co_return SalesReturnReportDataModel{};
    auto summaryLoad = settle(_getAll(SalesReportQueries::buildSalesReturnSummary(*clause), params));
    auto rowsLoad = settle(recordsOf<SalesReturnRowModel>(SalesReportQueries::buildSalesReturnRows(*clause), params));
    auto mostLoad = settle(_chart(SalesReportQueries::buildMostReturnedItemsChart(*clause), params));
    auto employeesLoad = settle(_chart(SalesReportQueries::buildReturnRateByEmployeeChart(*clause), params));
    Settled<syncdb::Rows> summary = co_await std::move(summaryLoad);
    Settled<QList<SalesReturnRowModel>> rows = co_await std::move(rowsLoad);
    Settled<QList<SalesChartPointModel>> most = co_await std::move(mostLoad);
    Settled<QList<SalesChartPointModel>> employees = co_await std::move(employeesLoad);
    FirstError failure;
    SalesReturnReportDataModel report;
    const syncdb::Rows summaryRows = failure.take(summary);
    report.summary = summaryRows.isEmpty() ? SalesReturnSummaryModel{} : SalesReturnSummaryModel::fromMap(summaryRows.first());
    report.rows = failure.take(rows);
    report.mostReturnedItems = failure.take(most);
    report.employeeReturns = failure.take(employees);
    failure.raise();
    report.rows = co_await numbered(std::move(report.rows));
    co_return report;
}

QCoro::Task<SalesDiscountReportDataModel> _SalesReportsService::getSalesDiscountReport(Dates from, Dates to,
                                                                                      Tokens paymentMethods)
{
    QVariantList params;
    const std::optional<QString> clause =
        _buildOrdersTypeDateWhereClause(params, from, to, kSale, QStringLiteral("o"), paymentMethods);
    if (!clause)
        co_return SalesDiscountReportDataModel{};
    auto summaryLoad = settle(_getAll(SalesReportQueries::buildSalesDiscountSummary(*clause), params));
    auto rowsLoad = settle(datedGridRecordsOf<SalesDiscountRowModel>(SalesReportQueries::buildSalesDiscountRows(*clause), params));
    auto employeesLoad = settle(_chart(SalesReportQueries::buildSalesDiscountByEmployeeChart(*clause), params));
    Settled<syncdb::Rows> summary = co_await std::move(summaryLoad);
    Settled<QList<SalesDiscountRowModel>> rows = co_await std::move(rowsLoad);
    Settled<QList<SalesChartPointModel>> employees = co_await std::move(employeesLoad);
    FirstError failure;
    SalesDiscountReportDataModel report;
    const syncdb::Rows summaryRows = failure.take(summary);
    report.summary = summaryRows.isEmpty() ? SalesDiscountSummaryModel{} : SalesDiscountSummaryModel::fromMap(summaryRows.first());
    report.rows = failure.take(rows);
    report.employeeDiscounts = failure.take(employees);
    failure.raise();
    report.rows = co_await numbered(std::move(report.rows));
    // The seller who gave the most discount (by discount, then name) heads the chart, which names every
    // seller of the sales, also one who gave none.
    if (!report.employeeDiscounts.isEmpty() && !report.employeeDiscounts.constFirst().label.isEmpty())
        report.summary.topDiscountEmployeeName = report.employeeDiscounts.constFirst().label;
    co_return report;
}
