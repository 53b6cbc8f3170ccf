/*
 * Reads a pharmacy's sale lines, order headers, discounts, stock and cash differences and expenses
 * for a span of days, and folds them into a summary, invoices, employee rows, day or month rows
 * and a profit series. getProfitBundle starts the reads, awaits them, then hands the folds to
 * worker threads and gathers the results. Query conditions come from _scoped, so without a
 * selected organization the reads give empty results. The folds share one list of costed lines
 * without changing it, and meet the SQL sums again by bucket key, a text of the month or the day.
 */
#include "services/reports/profitability_report_service.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/grid_row.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/record_numbers/record_numbers.h"
#include "services/reports/profitability_report_queries.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>

namespace {

// Handed to the SQL as bucket formats. The keys they make must equal those of monthKey and dayKey
// letter for letter, since the folds look buckets up by that text.
const QString kMonthFormat = QStringLiteral("%Y-%m");
const QString kDayFormat = QStringLiteral("%Y-%m-%d");

// Gives for instance "2024-03-05", which is also what the first ten characters of an ISO order
// time hold. A different shape here would make the lookups by day miss, and the day would show
// zeros.
QString dayKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
// The month's counterpart of dayKey, "2024-03", matching the first seven characters of an ISO
// order time.
QString monthKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}
// The month loops step from here with addMonths(1). Starting on the day itself could skip a month:
// from 31 January to 1 February, the step from 31 January lands at the end of February, past the
// last day.
QDate monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}
// Whether a line is of the same order, at the same time, as the line before it: its bucket, and that
// its order was counted and discounted there, are then the line before's. A line without an order
// is never the same.
class SameOrderAsBefore {
public:
    bool operator()(const _CostedSaleLine &line)
    {
        // Both the order and its time must match, since the time decides the bucket: lines of one
        // order with differing times are looked up anew.
        const bool again = previous_ && !line.orderId.isEmpty() && line.orderId == previous_->orderId &&
                           line.orderAt == previous_->orderAt;
        // A line without an order clears the memory, so the line after it is looked up afresh
        // whatever came before.
        previous_ = line.orderId.isEmpty() ? nullptr : &line;
        return again;
    }
    // For a line that got no bucket. Without it the next line of that order would pass for a
    // repeat and be added to whatever bucket the fold last pointed to, or to none at all.
    void forget() { previous_ = nullptr; }

private:
    // Points into the list being walked, so that list must stay alive and unchanged while this
    // object is in use.
    const _CostedSaleLine *previous_ = nullptr;
};

// The invoices of the large bundles handed out. A bundle of all time holds a hundred thousand invoices,
// too many allocations to free between two frames, and its holder most often drops it on the UI thread:
// each large list is held here too, so that the holder's drop only lowers a count, and is freed on a
// thread of its own once nobody else holds it (looked at every second while any is held); not on the
// global pool, whose threads the painting of a large chart shares out its fills to and waits for.
class KeptInvoices {
public:
    // In invoices: a list of 9,999 is left to its holder, one of 10,000 is kept.
    static constexpr qsizetype kKeptFrom = 10000;

    // The append copies no rows: QList is implicitly shared, so it raises the count on the same
    // data.
    static void keep(const QList<InvoiceProfitRow> &invoices)
    {
        if (invoices.size() < kKeptFrom)
            return;
        {
            // The inner block ends the lock before sweepLater, which takes the same mutex. A
            // std::mutex is not recursive, so holding it across that call would deadlock.
            const std::lock_guard<std::mutex> hold(lock());
            kept().append(invoices);
        }
        sweepLater();
    }

private:
    static std::mutex &lock()
    {
        static std::mutex m;
        return m;
    }
    static QList<QList<InvoiceProfitRow>> &kept()
    {
        static QList<QList<InvoiceProfitRow>> lists;
        return lists;
    }
    static QThreadPool &freeing()
    {
        // Never destroyed: a list may still be freed there as the program ends.
        static QThreadPool *pool = [] {
            auto *one = new QThreadPool;
            // One thread is enough, and frees the released lists one after another.
            one->setMaxThreadCount(1);
            return one;
        }();
        return *pool;
    }
    // True from the moment a sweep is scheduled until it begins. Read and written under lock(),
    // like kept().
    static bool &sweepDue()
    {
        static bool due = false;
        return due;
    }
    static void sweepLater()
    {
        QCoreApplication *app = QCoreApplication::instance();
        {
            const std::lock_guard<std::mutex> hold(lock());
            // At most one timer is pending however many lists are kept meanwhile. Without an
            // application object there is no timer, and the lists stay held until a later call
            // finds one.
            if (!app || sweepDue())
                return;
            sweepDue() = true;
        }
        // With the application as its context, the sweep runs on the application's thread,
        // whichever thread called keep.
        QTimer::singleShot(1000, app, &KeptInvoices::sweep);
    }
    static void sweep()
    {
        QList<QList<InvoiceProfitRow>> released;
        bool left = false;
        {
            const std::lock_guard<std::mutex> hold(lock());
            // Cleared before the lists are looked at, so that the call at the end, or a keep on
            // another thread, can schedule the next sweep.
            sweepDue() = false;
            QList<QList<InvoiceProfitRow>> &lists = kept();
            // Runs from the end because takeAt shifts the later entries down; the indexes still to
            // visit stay right. A list is detached when its count is one, which means that this
            // store is its last holder.
            for (qsizetype i = lists.size() - 1; i >= 0; --i)
                if (lists[i].isDetached())
                    released.append(lists.takeAt(i));
            left = !lists.isEmpty();
        }
        // The released lists are moved into the task and emptied there, so the last reference ends
        // on the freeing thread. Copying them instead would leave a reference here, and the rows
        // might be freed on this thread.
        if (!released.isEmpty())
            freeing().start([lists = std::move(released)]() mutable { lists = QList<QList<InvoiceProfitRow>>(); });
        // Schedules again while something is held, so the timer stops by itself once the store is
        // empty. A list kept at 0 s and dropped by its holder at 2.5 s goes at about the third
        // sweep.
        if (left)
            sweepLater();
    }
};

// One bucket's sums of the costed lines.
struct BucketSums {
    double salesValue = 0;
    // Revenue less the part whose cost is unknown: the base that costOfGoods can fairly be set
    // against.
    double knownCostSales = 0;
    double costOfGoods = 0;
    // Takes an order's discount once, not once per line.
    double salesDiscount = 0;
    // A set of ids, because an order has one line for each of its products and must still count as
    // one invoice.
    QSet<QString> orders;
};

} // namespace

namespace {

// One copy of each text given: the few employee and customer names and the product names repeat over
// tens of thousands of rows, and a report that holds one copy frees one.
class SharedTexts {
public:
    // The insert returns the copy already held when an equal text is known. Assigning it back
    // drops the row's own buffer in favour of the shared one. The texts outlive this object
    // through their own reference counts.
    void share(QString &text)
    {
        if (!text.isEmpty())
            text = *kept_.insert(text);
    }

private:
    QSet<QString> kept_;
};

// The columns of an order headers read, in the order headerOf reads them.
const QStringList kHeaderColumns = {QStringLiteral("order_type"),      QStringLiteral("order_at"),
                                    QStringLiteral("order_discount"),  QStringLiteral("employee_row_id"),
                                    QStringLiteral("employee_id"),     QStringLiteral("employee_name"),
                                    QStringLiteral("customer_name")};

// An order's header from its cells, cell(i) giving the value of kHeaderColumns[i].
template <typename Cell>
_OrderHeader headerOf(const Cell &cell)
{
    _OrderHeader h;
    // The match is exact; any other type, or an empty one, counts as a sale.
    h.isReturn = RowValues::toText(cell(0)) == QLatin1String("return");
    h.orderAt = RowValues::toText(cell(1));
    h.at = _ProfitabilityReportService::_parseAt(h.orderAt);
    // The instant is kept as a number so that sorting compares integers instead of date objects.
    // The 0 for a missing time is no instant: whether the order is dated must be read from at.
    h.atMs = h.at ? h.at->toMSecsSinceEpoch() : 0;
    h.discount = RowValues::toDouble(cell(2));
    const QString rowId = RowValues::toText(cell(3));
    // The row id identifies the employee where there is one, else the employee id. With both empty
    // the key is empty, and _buildEmployees gathers such invoices in one row.
    h.employeeKey = rowId.isEmpty() ? RowValues::toText(cell(4)) : rowId;
    h.employeeName = RowValues::toText(cell(5));
    h.customerName = RowValues::toText(cell(6));
    return h;
}

// The columns of a costed sale lines read, in the order costedLineOf reads them.
const QStringList kLineColumns = {
    QStringLiteral("order_id"),     QStringLiteral("order_type"),   QStringLiteral("order_at"),
    QStringLiteral("order_discount"), QStringLiteral("op_id"),      QStringLiteral("product_id"),
    QStringLiteral("organization_id"), QStringLiteral("product_name"), QStringLiteral("bar_code"),
    QStringLiteral("line_count"),   QStringLiteral("revenue"),      QStringLiteral("qty"),
    QStringLiteral("cost"),         QStringLiteral("unpriced_revenue"), QStringLiteral("priced_qty")};

// A costed sale line from its cells, cell(i) giving the value of kLineColumns[i].
template <typename Cell>
_CostedSaleLine costedLineOf(const Cell &cell)
{
    _CostedSaleLine line;
    line.orderId = RowValues::toText(cell(0));
    line.isReturn = RowValues::toText(cell(1)) == QLatin1String("return");
    line.orderAt = RowValues::toText(cell(2));
    // The discount of the whole order, not of this line. The folds that use it must take it once
    // an order.
    line.orderDiscount = RowValues::toDouble(cell(3));
    line.opId = RowValues::toText(cell(4));
    line.productId = RowValues::toText(cell(5));
    line.organizationId = RowValues::toText(cell(6));
    line.productName = RowValues::toText(cell(7));
    line.barCode = RowValues::toText(cell(8));
    line.lineCount = int(RowValues::toInt(cell(9)));
    line.revenue = RowValues::toDouble(cell(10));
    line.qty = RowValues::toDouble(cell(11));
    line.cost = RowValues::toDouble(cell(12));
    line.unpricedRevenue = RowValues::toDouble(cell(13));
    const double pricedQty = RowValues::toDouble(cell(14));
    // The share of the quantity that has a cost: 7 of 10 priced gives 0.7, and 12 of 10 is held at
    // 1. With no positive quantity there is nothing to divide by, so the unpriced revenue decides:
    // none means fully priced (1), some means unpriced (0).
    if (line.qty > 0)
        line.pricedShare = std::clamp(pricedQty / line.qty, 0.0, 1.0);
    else
        line.pricedShare = line.unpricedRevenue == 0 ? 1 : 0;
    return line;
}

} // namespace

// Looks the cells up by name in a single row but fills the header through headerOf, so it agrees
// with the headers made from a grid.
_OrderHeader _OrderHeader::fromRow(const syncdb::Row &row)
{
    return headerOf([&row](int i) { return row.value(kHeaderColumns.at(i)); });
}

// Takes the first of the month and adds the day's number: 31 January is 1 January plus 31 days, so
// 1 February at local midnight. It serves as the excluded upper end of a span.
QDateTime _ProfitabilityReportService::_nextDay(const QDate &day)
{
    return QDateTime(QDate(day.year(), day.month(), 1).addDays(day.day()), QTime(0, 0), Qt::LocalTime);
}

// Makes a half-open span out of whole days: 1 March to 3 March becomes created_at >= 1 March 00:00
// and < 4 March 00:00, so the last day counts in full. A missing end leaves its side open; with
// both missing the fragment and its values are empty.
_ProfitabilityReportService::Condition _ProfitabilityReportService::_dateFilter(const QString &alias, Dates from, Dates to)
{
    QStringList parts;
    QVariantList args;
    if (from) {
        parts.append(alias + QStringLiteral(".created_at >= ?"));
        // The bound is passed as text in the LocalIso form. Each value is appended together with
        // its placeholder, which keeps the two in the same order.
        args.append(LocalIso::format(QDateTime(*from, QTime(0, 0), Qt::LocalTime)));
    }
    if (to) {
        parts.append(alias + QStringLiteral(".created_at < ?"));
        args.append(LocalIso::format(_nextDay(*to)));
    }
    if (parts.isEmpty())
        return {};
    return {QStringLiteral(" AND ") + parts.join(QStringLiteral(" AND ")), args};
}

// An absent result means that no organization is selected, and callers must not run their
// statement. It differs from a condition without days, which covers the organization's whole
// history.
std::optional<_ProfitabilityReportService::Condition> _ProfitabilityReportService::_scoped(const QString &alias, Dates from,
                                                                                         Dates to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        return std::nullopt;
    const Condition days = _dateFilter(alias, from, to);
    // The organization's placeholder comes first in the fragment, so its value goes before the
    // days': for "o" with both ends, the organization, the start, the end.
    QVariantList args{*organizationId};
    args.append(days.second);
    return Condition{QStringLiteral(" AND ") + alias + QStringLiteral(".organization_id = ?") + days.first, args};
}

// Takes the statement and its values by value: they live in the coroutine's frame, and a reference
// could outlast the caller's temporaries while the read is suspended.
QCoro::Task<syncdb::Rows> _ProfitabilityReportService::_getAll(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params);
}

// The one-row route to costedLineOf, by column name; joinCostedLines takes the same cells by
// position.
_CostedSaleLine _ProfitabilityReportService::_join(const syncdb::Row &row)
{
    return costedLineOf([&row](int i) { return row.value(kLineColumns.at(i)); });
}

QList<_CostedSaleLine> _ProfitabilityReportService::joinCostedLines(const syncdb::RowGrid &grid)
{
    // The column positions are found once for the whole grid, not by name for each of many
    // thousand cells.
    const QList<int> at = GridColumns(grid).of(kLineColumns);
    const qsizetype count = grid.rowCount();
    // Sized in full beforehand, so each part writes to its own slots without a lock and the rows
    // keep the grid's order.
    QList<_CostedSaleLine> lines(count);
    // Taken before the parts start, so that workers write through a plain pointer and do not touch
    // the list object itself.
    _CostedSaleLine *out = lines.data();
    // A year's rows are made in parts side by side, each part sharing its own names.
    constexpr qsizetype kPart = 32768;
    QList<std::pair<qsizetype, qsizetype>> parts;
    // The end of a part is excluded: 70,000 rows give 0 to 32768, 32768 to 65536 and 65536 to
    // 70000. An empty grid gives no part.
    for (qsizetype first = 0; first < count; first += kPart)
        parts.append({first, std::min(count, first + kPart)});
    const auto make = [&grid, &at, out](const std::pair<qsizetype, qsizetype> &part) {
        // One for each part, since SharedTexts has no lock. A name found in two parts is therefore
        // held twice, which costs little.
        SharedTexts names;
        for (qsizetype r = part.first; r < part.second; ++r) {
            out[r] = costedLineOf([&grid, &at, r](int i) -> const QVariant & { return grid.at(r, at.at(i)); });
            names.share(out[r].productName);
        }
    };
    // A single part is made in place. blockingMap returns when the parts are done, which is why
    // make may refer to the local grid, positions and list.
    if (parts.size() > 1)
        QtConcurrent::blockingMap(parts, make);
    else
        for (const auto &part : std::as_const(parts))
            make(part);
    return lines;
}

namespace {
// Tens of thousands of rows over a long period: read as one grid (no map a row), made lines of on a
// worker thread.
QCoro::Task<QList<_CostedSaleLine>> saleLinesOf(QString (*build)(const QString &), std::optional<QDate> from,
                                                std::optional<QDate> to)
{
    // Both sale line reads pass through here and differ only in the statement built. The condition
    // is on "o", the alias those statements expect.
    const std::optional<_ProfitabilityReportService::Condition> orders =
        _ProfitabilityReportService::_scoped(QStringLiteral("o"), from, to);
    if (!orders)
        co_return QList<_CostedSaleLine>{};
    syncdb::RowGrid grid = co_await ReportTasks::getGrid(build(orders->first), orders->second);
    // The grid is moved on, so this coroutine keeps no second hold on the raw cells.
    co_return co_await ReportTasks::inWorker(std::move(grid), &_ProfitabilityReportService::joinCostedLines);
}
} // namespace

QCoro::Task<QList<_CostedSaleLine>> _ProfitabilityReportService::_costedSaleLines(Dates from, Dates to)
{
    return saleLinesOf(&ProfitabilityReportQueries::buildSaleLines, from, to);
}

// A row read here may still turn out fully priced once costedLineOf has worked out its share;
// tallyWithoutCost passes over such a row.
QCoro::Task<QList<_CostedSaleLine>> _ProfitabilityReportService::_unpricedSaleLines(Dates from, Dates to)
{
    return saleLinesOf(&ProfitabilityReportQueries::buildUnpricedSaleLines, from, to);
}

QCoro::Task<QHash<QString, _OrderHeader>> _ProfitabilityReportService::_orderHeaders(Dates from, Dates to)
{
    const std::optional<Condition> orders = _scoped(QStringLiteral("o"), from, to);
    if (!orders)
        co_return QHash<QString, _OrderHeader>{};
    syncdb::RowGrid grid =
        co_await ReportTasks::getGrid(ProfitabilityReportQueries::buildOrderHeaders(orders->first), orders->second);
    const auto keyed = [](const syncdb::RowGrid &all) {
        const GridColumns columns(all);
        // The order id is the table's key and no part of the header, hence its lookup apart from
        // kHeaderColumns.
        const int id = columns.of(QStringLiteral("order_id"));
        const QList<int> at = columns.of(kHeaderColumns);
        QHash<QString, _OrderHeader> out;
        const qsizetype count = all.rowCount();
        // Room for the full count up front spares the table from rehashing as it grows.
        out.reserve(count);
        SharedTexts names;
        for (qsizetype r = 0; r < count; ++r) {
            _OrderHeader h = headerOf([&all, &at, r](int i) -> const QVariant & { return all.at(r, at.at(i)); });
            names.share(h.employeeKey);
            names.share(h.employeeName);
            names.share(h.customerName);
            // Should an id come twice, the later row replaces the earlier one.
            out.insert(RowValues::toText(all.at(r, id)), std::move(h));
        }
        return out;
    };
    // The plus turns the lambda into a plain function pointer, which works because it captures
    // nothing.
    co_return co_await ReportTasks::inWorker<QHash<QString, _OrderHeader>>(std::move(grid), +keyed);
}

std::optional<std::pair<_ProfitabilityReportService::Days, _ProfitabilityReportService::Days>>
_ProfitabilityReportService::_halvesOf(Dates from, Dates to)
{
    // A span with an open end has no middle, and a single or reversed day cannot be split; callers
    // then read it in one piece.
    if (!from || !to || *to <= *from)
        return std::nullopt;
    // The second half begins the day after the first ends, so no day is read twice or left out. 1
    // to 31 March has 30 steps, half is 15: 1 to 16 and 17 to 31 March. Two days split into one
    // and one.
    const QDate lastOfFirst = from->addDays(from->daysTo(*to) / 2);
    return std::pair<Days, Days>({*from, lastOfFirst}, {lastOfFirst.addDays(1), *to});
}

// Both lists must already be sorted by orderId, by QString's own comparison, as std::merge
// requires. On equal ids the first list's lines come first, and lines of the same id keep their
// order.
QList<_CostedSaleLine> _ProfitabilityReportService::mergedByOrder(const QList<_CostedSaleLine> &first,
                                                                  const QList<_CostedSaleLine> &second)
{
    QList<_CostedSaleLine> lines;
    lines.reserve(first.size() + second.size());
    std::merge(first.cbegin(), first.cend(), second.cbegin(), second.cend(), std::back_inserter(lines),
               [](const _CostedSaleLine &a, const _CostedSaleLine &b) { return a.orderId < b.orderId; });
    return lines;
}

QCoro::Task<_ProfitabilityReportService::LinesAndHeaders> _ProfitabilityReportService::_linesAndHeaders(Dates from, Dates to)
{
    // When the span cannot be split, the invoices are left unset and getProfitBundle builds them
    // itself from the one table of headers.
    const std::optional<std::pair<Days, Days>> halves = _halvesOf(from, to);
    if (!halves) {
        // Both tasks are started before either is awaited, so the two reads overlap; awaiting the
        // first on the spot would put them in line.
        QCoro::Task<QList<_CostedSaleLine>> readingLines = _costedSaleLines(from, to);
        QCoro::Task<QHash<QString, _OrderHeader>> readingHeaders = _orderHeaders(from, to);
        LinesAndHeaders read;
        read.lines = co_await std::move(readingLines);
        QHash<QString, _OrderHeader> headers = co_await std::move(readingHeaders);
        // Appended even when empty, because getProfitBundle takes headers.first() when no invoices
        // come along.
        read.headers.append(headers);
        co_return read;
    }
    // Each half's headers are read before its lines, so that the headers, whose times are read as
    // local time one after another (the C library's zone lock), are made while the lines are read.
    // A read goes to the reader with the fewest reads in hand, the first of them on a tie: started in
    // this order the halves take one reader each.
    const auto &[earlyDays, lateDays] = *halves;
    QCoro::Task<QHash<QString, _OrderHeader>> readingEarlyHeaders = _orderHeaders(earlyDays.first, earlyDays.second);
    QCoro::Task<QHash<QString, _OrderHeader>> readingLateHeaders = _orderHeaders(lateDays.first, lateDays.second);
    QCoro::Task<QList<_CostedSaleLine>> readingEarlyLines = _costedSaleLines(earlyDays.first, earlyDays.second);
    QCoro::Task<QList<_CostedSaleLine>> readingLateLines = _costedSaleLines(lateDays.first, lateDays.second);
    // Each half's invoices are built off the UI thread as soon as its reads are in, the first half's
    // while the second's lines are still read, and the lines merged beside the second half's invoices.
    // The halves are held by that work, and freed off the UI thread.
    struct Half {
        QHash<QString, _OrderHeader> headers;
        QList<_CostedSaleLine> lines;
        QList<InvoiceProfitRow> invoices;
    };
    // Shared pointers, since the coroutine and the workers hold a half at the same time and either
    // may let go last.
    auto early = std::make_shared<Half>();
    auto late = std::make_shared<Half>();
    early->headers = co_await std::move(readingEarlyHeaders);
    late->headers = co_await std::move(readingLateHeaders);
    // The first half's lines are awaited before the second's so that its invoices can begin at
    // once.
    early->lines = co_await std::move(readingEarlyLines);
    // The half comes in by value, so the worker has its own hold on it. The work reads the lines
    // and headers and writes the invoices, a field nothing else touches until it is awaited.
    const auto invoicesOf = [](std::shared_ptr<Half> half) {
        return ReportTasks::offThread([half] { half->invoices = _buildInvoices(half->lines, half->headers); });
    };
    QCoro::Task<void> buildingEarly = invoicesOf(early);
    late->lines = co_await std::move(readingLateLines);
    QCoro::Task<void> buildingLate = invoicesOf(late);
    // May run beside both invoice builds: all three only read the lines.
    QCoro::Task<QList<_CostedSaleLine>> mergingLines =
        ReportTasks::offThread([early, late] { return mergedByOrder(early->lines, late->lines); });
    // Both builds must have ended before mergedInvoices below moves the invoices out of the
    // halves.
    co_await std::move(buildingEarly);
    co_await std::move(buildingLate);
    LinesAndHeaders read;
    read.lines = co_await std::move(mergingLines);
    // Copying the tables shares their data, and the halves still have them for the merge of the
    // invoices.
    read.headers = QList<QHash<QString, _OrderHeader>>{early->headers, late->headers};
    // Moves the invoices out, so after this the halves have no usable invoices; their headers are
    // still needed to place them.
    QCoro::Task<QList<InvoiceProfitRow>> mergingInvoices = ReportTasks::offThread([early, late] {
        return mergedInvoices(std::move(early->invoices), early->headers, std::move(late->invoices), late->headers);
    });
    read.invoices = co_await std::move(mergingInvoices);
    ReportTasks::freeOffThread(std::move(early));
    ReportTasks::freeOffThread(std::move(late));
    co_return read;
}

// For the figures alone: the headers stay empty and the invoices unset, as neither the summary nor
// the series reads them.
QCoro::Task<_ProfitabilityReportService::LinesAndHeaders> _ProfitabilityReportService::_linesOnly(Dates from, Dates to)
{
    LinesAndHeaders read;
    const std::optional<std::pair<Days, Days>> halves = _halvesOf(from, to);
    if (!halves) {
        read.lines = co_await _costedSaleLines(from, to);
        co_return read;
    }
    const auto &[earlyDays, lateDays] = *halves;
    QCoro::Task<QList<_CostedSaleLine>> readingEarly = _costedSaleLines(earlyDays.first, earlyDays.second);
    QCoro::Task<QList<_CostedSaleLine>> readingLate = _costedSaleLines(lateDays.first, lateDays.second);
    // Held by a shared pointer so that the merge reads both lists in place on its thread, and the
    // coroutine can hand them off to be freed afterwards.
    auto halvesRead = std::make_shared<std::pair<QList<_CostedSaleLine>, QList<_CostedSaleLine>>>();
    halvesRead->first = co_await std::move(readingEarly);
    halvesRead->second = co_await std::move(readingLate);
    QCoro::Task<QList<_CostedSaleLine>> merging =
        ReportTasks::offThread([halvesRead] { return mergedByOrder(halvesRead->first, halvesRead->second); });
    read.lines = co_await std::move(merging);
    ReportTasks::freeOffThread(std::move(halvesRead));
    co_return read;
}

QCoro::Task<std::optional<syncdb::Row>> _ProfitabilityReportService::_summaryTotals(Dates from, Dates to)
{
    const std::optional<Condition> invoices = _scoped(QStringLiteral("orq"), from, to);
    const std::optional<Condition> payments = _scoped(QStringLiteral("p"), from, to);
    const std::optional<Condition> sales = _scoped(QStringLiteral("o"), from, to);
    const std::optional<Condition> counts = _scoped(QStringLiteral("s"), from, to);
    if (!invoices || !payments || !sales || !counts)
        co_return std::nullopt;
    QVariantList params = invoices->second;
    // The values must follow the order of the fragments in the statement. Payments appear twice,
    // for suppliers and for customers, so their values are bound twice. With both ends given each
    // condition has three values, fifteen in all.
    params << payments->second << payments->second << sales->second << counts->second;
    const QString sql = ProfitabilityReportQueries::buildSummary(invoices->first, payments->first, payments->first,
                                                                 sales->first, counts->first);
    const syncdb::Rows rows = co_await _getAll(sql, params);
    // Without a row the summary leaves its discount and stock figures at their defaults.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<std::pair<double, double>> _ProfitabilityReportService::_calculateCashOverShort(Dates from, Dates to)
{
    const std::optional<Condition> counts = _scoped(QStringLiteral("le"), from, to);
    if (!counts)
        co_return std::pair<double, double>(0, 0);
    const syncdb::Rows rows = co_await _getAll(ProfitabilityReportQueries::buildCashOverShort(counts->first), counts->second);
    if (rows.isEmpty())
        co_return std::pair<double, double>(0, 0);
    // The amount over comes first, the amount short second. They stay apart so the summary can
    // show both; the net is taken in _buildSummary.
    co_return std::pair<double, double>(RowValues::toDouble(rows.first().value(QStringLiteral("over_amt"))),
                                        RowValues::toDouble(rows.first().value(QStringLiteral("short_amt"))));
}

QCoro::Task<double> _ProfitabilityReportService::_calculateProRatedExpenses(Dates from, Dates to)
{
    // Asks for the pharmacy's expenses without days on purpose: one recorded before the period may
    // still spread into it. The period is applied by the pro-rating below.
    const std::optional<Condition> pharmacy = _scoped(QStringLiteral("e"), std::nullopt, std::nullopt);
    if (!pharmacy)
        co_return 0.0;
    syncdb::Rows rows = co_await _getAll(ProfitabilityReportQueries::buildExpenses(pharmacy->first), pharmacy->second);
    // Thousands of expenses, each read as local days: summed, and freed, off the UI thread.
    QCoro::Task<double> proRating = ReportTasks::offThread([rows, from, to] {
        // An end that is not given stays absent rather than becoming an invalid date, so the
        // pro-rating can tell an open side.
        const std::optional<QDateTime> start = from ? std::optional<QDateTime>(QDateTime(*from, QTime(0, 0))) : std::nullopt;
        const std::optional<QDateTime> end = to ? std::optional<QDateTime>(QDateTime(*to, QTime(0, 0))) : std::nullopt;
        return proRatedExpenseTotal(QList<QVariantMap>(rows.begin(), rows.end()), start, end);
    });
    // Lets go of this coroutine's hold once the worker has its own, which leaves the worker to
    // free the rows. It must come after the lambda has captured them.
    rows = syncdb::Rows();
    co_return co_await std::move(proRating);
}

// Adds the days from a to b, both included, clipped to the days held. With 31 values from 1 March,
// 30 March to 2 April gives indexes 29 to 30, the last two days of March. A span wholly outside
// leaves from above to, and the sum is 0.
double _ProfitabilityReportService::DayExpenses::over(const QDate &a, const QDate &b) const
{
    if (!first.isValid() || byDay.isEmpty())
        return 0;
    const qint64 from = std::max<qint64>(0, first.daysTo(a));
    const qint64 to = std::min<qint64>(byDay.size() - 1, first.daysTo(b));
    double sum = 0;
    for (qint64 d = from; d <= to; ++d)
        sum += byDay.at(d);
    return sum;
}

QCoro::Task<_ProfitabilityReportService::DayExpenses> _ProfitabilityReportService::_proRatedExpensesByDay(QDate first, QDate last)
{
    const std::optional<Condition> pharmacy = _scoped(QStringLiteral("e"), std::nullopt, std::nullopt);
    // Without a valid span there are no days to spread over; the empty result makes over() return
    // 0.
    if (!pharmacy || !first.isValid() || !last.isValid() || first > last)
        co_return DayExpenses{};
    syncdb::Rows rows = co_await _getAll(ProfitabilityReportQueries::buildExpenses(pharmacy->first), pharmacy->second);
    QCoro::Task<DayExpenses> spreading = ReportTasks::offThread([rows, first, last] {
        // Keeps the first day beside the values, since index 0 stands for that day and over()
        // counts from it.
        return DayExpenses{first, proRatedExpenseByDay(QList<QVariantMap>(rows.begin(), rows.end()), first, last)};
    });
    rows = syncdb::Rows();
    co_return co_await std::move(spreading);
}

QCoro::Task<_ProfitabilityReportService::Components> _ProfitabilityReportService::_profitComponents(QString bucketFormat,
                                                                                                   Dates from, Dates to)
{
    const std::optional<Condition> invoices = _scoped(QStringLiteral("orq"), from, to);
    const std::optional<Condition> payments = _scoped(QStringLiteral("p"), from, to);
    const std::optional<Condition> counts = _scoped(QStringLiteral("s"), from, to);
    const std::optional<Condition> cash = _scoped(QStringLiteral("le"), from, to);
    if (!invoices || !payments || !counts || !cash)
        co_return Components{};
    QVariantList params = invoices->second;
    // Same rule as in _summaryTotals: suppliers' invoices, payments twice, stocktakings, cash
    // counts, in the order the builder takes its conditions.
    params << payments->second << payments->second << counts->second << cash->second;
    const QString sql = ProfitabilityReportQueries::buildProfitComponentsByBucket(
        bucketFormat, invoices->first, payments->first, payments->first, counts->first, cash->first);
    const syncdb::Rows rows = co_await _getAll(sql, params);
    Components out;
    // Adds rather than assigns, so several rows of the same bucket and component sum up instead of
    // the last one winning.
    for (const syncdb::Row &row : rows)
        out[RowValues::toText(row.value(QStringLiteral("bucket")))][RowValues::toText(row.value(QStringLiteral("component")))] +=
            RowValues::toDouble(row.value(QStringLiteral("amount")));
    co_return out;
}

// Gives two tables by bucket: the profit before expenses without the invoices' part, and the net
// of the cash counts. _buildSeries adds the sale lines to the first and then the second.
QCoro::Task<std::pair<QHash<QString, double>, QHash<QString, double>>>
_ProfitabilityReportService::_seriesBuckets(QString bucketFormat, QDate first, QDate last)
{
    const std::optional<Condition> invoices = _scoped(QStringLiteral("orq"), first, last);
    const std::optional<Condition> payments = _scoped(QStringLiteral("p"), first, last);
    const std::optional<Condition> counts = _scoped(QStringLiteral("s"), first, last);
    const std::optional<Condition> cash = _scoped(QStringLiteral("le"), first, last);
    std::pair<QHash<QString, double>, QHash<QString, double>> out;
    if (!invoices || !payments || !counts || !cash)
        co_return out;
    QVariantList params = invoices->second;
    // The cash counts have a statement of their own below, so their values are not bound here.
    params << payments->second << payments->second << counts->second;
    const QString sql = ProfitabilityReportQueries::buildNetProfitSeries(bucketFormat, invoices->first, payments->first,
                                                                         payments->first, counts->first);
    const syncdb::Rows before = co_await _getAll(sql, params);
    for (const syncdb::Row &row : before)
        out.first[RowValues::toText(row.value(QStringLiteral("bucket")))] +=
            RowValues::toDouble(row.value(QStringLiteral("profit_before_expenses")));
    const syncdb::Rows net =
        co_await _getAll(ProfitabilityReportQueries::buildCashCountSeries(bucketFormat, cash->first), cash->second);
    for (const syncdb::Row &row : net)
        out.second[RowValues::toText(row.value(QStringLiteral("bucket")))] += RowValues::toDouble(row.value(QStringLiteral("net")));
    co_return out;
}

// The profit leaves out revenue whose cost is unknown, while the sales value keeps it. A line with
// a sign of 1, revenue 100, of it 30 unpriced, and cost 50 gives sales 100, cost 50 and profit 20,
// not 50.
_ProfitabilityReportService::Tally _ProfitabilityReportService::tallyInvoiceLeg(const QList<_CostedSaleLine> &lines)
{
    Tally t;
    for (const _CostedSaleLine &line : lines) {
        const double sign = line.sign();
        t.costOfGoods += sign * line.cost;
        t.salesValue += sign * line.revenue;
        t.profitFromInvoices += sign * (line.revenue - line.unpricedRevenue - line.cost);
    }
    return t;
}

// Measures what tallyInvoiceLeg leaves out of the profit, so a reader can judge how complete it
// is.
_ProfitabilityReportService::Tally _ProfitabilityReportService::tallyWithoutCost(const QList<_CostedSaleLine> &lines)
{
    Tally t;
    QSet<QString> products;
    for (const _CostedSaleLine &line : lines) {
        if (!(line.pricedShare < 1))
            continue;
        // Takes the row's whole line count even where just a part lacks a cost. Products are
        // counted once by opId: rows of 3 and 2 lines of one product give 5 lines and 1 product.
        t.linesWithoutCost += line.lineCount;
        products.insert(line.opId);
        t.salesExcludedForMissingCost += line.sign() * line.unpricedRevenue;
    }
    t.productsWithoutCost = int(products.size());
    return t;
}

ProfitabilityReportSummaryModel _ProfitabilityReportService::_buildSummary(const QList<_CostedSaleLine> &lines,
                                                                           const std::optional<syncdb::Row> &totals,
                                                                           double expenses, std::pair<double, double> cash)
{
    // The two tallies are separate walks over the same lines, so each can also be used by itself.
    const Tally leg = tallyInvoiceLeg(lines);
    const Tally gap = tallyWithoutCost(lines);
    ProfitabilityReportSummaryModel s;
    s.costOfGoods = leg.costOfGoods;
    s.salesValue = leg.salesValue;
    s.profitFromInvoices = leg.profitFromInvoices;
    s.linesWithoutCost = gap.linesWithoutCost;
    s.productsWithoutCost = gap.productsWithoutCost;
    s.salesExcludedForMissingCost = gap.salesExcludedForMissingCost;
    s.expenses = expenses;
    s.cashOver = cash.first;
    s.cashShort = cash.second;
    // When totals are absent these six figures keep their defaults, and the net profit rests on
    // the invoices, expenses and cash alone.
    if (totals) {
        const auto value = [&totals](const char *key) { return RowValues::toDouble(totals->value(QLatin1String(key))); };
        s.invoiceSupplierDiscount = value("invoice_supplier_discount");
        s.paymentSupplierDiscount = value("payment_supplier_discount");
        s.paymentCustomerDiscount = value("payment_customer_discount");
        s.salesDiscount = value("sales_discount");
        s.inventoryIncrease = value("inventory_increase");
        s.inventoryDecrease = value("inventory_decrease");
    }
    // The stock decrease is added, so it lowers the profit only when it arrives as a negative
    // amount. Profit 1000, supplier discounts 20 and 10, customer discount 5, sales discount 40,
    // expenses 300, stock +15 and -25, cash over 8 and short 3 give 680.
    s.finalNetProfit = s.profitFromInvoices + s.invoiceSupplierDiscount + s.paymentSupplierDiscount -
                       s.paymentCustomerDiscount - s.salesDiscount - s.expenses + s.inventoryIncrease + s.inventoryDecrease +
                       (s.cashOver - s.cashShort);
    return s;
}

std::optional<QDateTime> _ProfitabilityReportService::_parseAt(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<QDateTime> at = RowValues::parseIsoLocal(QStringView(text)))
        return at;
    // When the whole text does not parse, its first ten characters may still be a date, which then
    // counts from local midnight. A shorter text, or one whose start is no date, leaves the order
    // undated.
    if (text.size() > 9) {
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), Qt::LocalTime);
    }
    return std::nullopt;
}

namespace {
// An invoice's place among the invoices: newest first by the instant, the undated last, then by id.
struct InvoicePlace {
    bool dated = false;
    // Has a meaning only when dated is true; placedBefore does not read it otherwise.
    qint64 ms = 0;
};
// The id settles equal instants and orders the undated, so distinct invoices never tie. The sort
// in _buildInvoices and the merge in mergedInvoices must both use it, or the merged list would be
// out of order.
bool placedBefore(const InvoicePlace &a, const QString &aId, const InvoicePlace &b, const QString &bId)
{
    if (a.dated != b.dated)
        return a.dated;
    if (a.dated && a.ms != b.ms)
        return a.ms > b.ms;
    return aId < bId;
}

// Largest |sale price| first, equal ones in their order; an invoice has a few lines, most often
// fewer than the cost of a merge sort's buffer is worth.
void sortLargestFirst(QList<InvoiceProfitLine> &lines)
{
    // Compares sizes without the sign, because a return's amounts are negative: -80 comes before
    // 50. The strict comparison is what leaves equal lines in their order in both branches.
    const auto larger = [](const InvoiceProfitLine &a, const InvoiceProfitLine &b) {
        return std::abs(a.salePrice) > std::abs(b.salePrice);
    };
    if (lines.size() > 16) {
        std::stable_sort(lines.begin(), lines.end(), larger);
        return;
    }
    // An insertion sort in place: a line moves up while it is strictly larger than the one before
    // it, so it is as stable as the branch above.
    for (qsizetype i = 1; i < lines.size(); ++i)
        for (qsizetype j = i; j > 0 && larger(lines[j], lines[j - 1]); --j)
            std::swap(lines[j], lines[j - 1]);
}
} // namespace

QList<InvoiceProfitRow> _ProfitabilityReportService::_buildInvoices(const QList<_CostedSaleLine> &lines,
                                                                    const QHash<QString, _OrderHeader> &headers)
{
    // The lines of each order, the orders in the order they first appear: an order's lines most often
    // follow each other, so the order of a line is looked up only where it changes.
    QHash<QString, qsizetype> indexOf;
    // The -1 marks a line without an order; it joins no invoice.
    QList<qsizetype> groupOfLine(lines.size(), -1);
    QList<qsizetype> groupSize;
    qsizetype current = -1;
    // Points at an id inside lines, which is not changed here, so comparing neighbours copies no
    // text.
    const QString *previous = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &orderId = lines.at(i).orderId;
        if (orderId.isEmpty())
            continue;
        if (!previous || orderId != *previous) {
            previous = &orderId;
            // The table also catches an order whose lines are scattered: a later run of them finds
            // the group made by the first one.
            auto it = indexOf.find(orderId);
            if (it == indexOf.end()) {
                it = indexOf.insert(orderId, groupSize.size());
                groupSize.append(0);
            }
            current = *it;
        }
        groupOfLine[i] = current;
        ++groupSize[current];
    }
    // The lines in group order, each group's in line order.
    QList<qsizetype> groupStart(groupSize.size() + 1, 0);
    // Running totals of the sizes: groups of 2, 3 and 1 lines start at 0, 2 and 5, and the last
    // entry, 6, is the number of lines with an order.
    for (qsizetype g = 0; g < groupSize.size(); ++g)
        groupStart[g + 1] = groupStart.at(g) + groupSize.at(g);
    QList<const _CostedSaleLine *> grouped(groupStart.last(), nullptr);
    {
        // A write position for each group, starting at its first slot; the grand total at the end
        // is left off. Walking the lines in order and advancing the position keeps each group in
        // line order.
        QList<qsizetype> next(groupStart.begin(), groupStart.end() - 1);
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (groupOfLine.at(i) >= 0)
                grouped[next[groupOfLine.at(i)]++] = &lines.at(i);
    }
    // Newest first by the instant, the undated last, then by id.
    struct Key {
        InvoicePlace place;
        qsizetype group = 0;
    };
    QList<InvoiceProfitRow> built;
    built.reserve(groupSize.size());
    QList<Key> keys;
    keys.reserve(groupSize.size());
    for (qsizetype g = 0; g < groupSize.size(); ++g) {
        // Always present, since a group is made only when a line of it is met.
        const _CostedSaleLine &first = *grouped.at(groupStart.at(g));
        const auto header = headers.constFind(first.orderId);
        const bool hasHeader = header != headers.cend();
        InvoiceProfitRow row;
        row.id = first.orderId;
        // The header decides when there is one, and the line's own copy stands in otherwise. The
        // sign below follows this choice for all amounts of the invoice.
        row.isReturn = hasHeader ? header->isReturn : first.isReturn;
        const double sign = row.isReturn ? -1 : 1;
        row.lines.reserve(groupSize.at(g));
        for (qsizetype k = groupStart.at(g); k < groupStart.at(g + 1); ++k) {
            const _CostedSaleLine *line = grouped.at(k);
            row.lines.append(InvoiceProfitLine{line->productName, sign * line->qty, sign * line->revenue, sign * line->cost,
                                               line->pricedShare});
            row.salePrice += sign * line->revenue;
            // Only the revenue that has a cost, so it can be compared with purchaseCost.
            row.knownCostSales += sign * (line->revenue - line->unpricedRevenue);
            row.purchaseCost += sign * line->cost;
        }
        sortLargestFirst(row.lines);
        // Taken once for the invoice, never once per line, and negative for a return like its
        // other amounts.
        row.invoiceDiscount = sign * (hasHeader ? header->discount : first.orderDiscount);
        Key key{{}, g};
        if (hasHeader) {
            row.at = header->at;
            // The instant was worked out when the header was made, so the time is not converted
            // again for each invoice.
            key.place.ms = header->atMs;
            row.customerName = header->customerName;
            row.employeeKey = header->employeeKey;
            row.employeeName = header->employeeName;
        } else {
            // Without a header the time comes from the first line, and the customer and employee
            // stay empty.
            row.at = _parseAt(first.orderAt);
            if (row.at)
                key.place.ms = row.at->toMSecsSinceEpoch();
        }
        key.place.dated = row.at.has_value();
        keys.append(key);
        built.append(std::move(row));
    }
    // Sorts small keys instead of whole rows. The rows must stay in built until this is done,
    // since the comparison reads their ids.
    std::sort(keys.begin(), keys.end(), [&built](const Key &a, const Key &b) {
        return placedBefore(a.place, built.at(a.group).id, b.place, built.at(b.group).id);
    });
    QList<InvoiceProfitRow> invoices;
    invoices.reserve(built.size());
    // Each group has exactly one key, so each row is moved out once.
    for (const Key &key : std::as_const(keys))
        invoices.append(std::move(built[key.group]));
    return invoices;
}

// Both lists must be in the order of placedBefore, as _buildInvoices leaves them. They are taken
// by value because their rows are moved into the result.
QList<InvoiceProfitRow> _ProfitabilityReportService::mergedInvoices(QList<InvoiceProfitRow> first,
                                                                    const QHash<QString, _OrderHeader> &firstHeaders,
                                                                    QList<InvoiceProfitRow> second,
                                                                    const QHash<QString, _OrderHeader> &secondHeaders)
{
    // Each invoice's place as _buildInvoices set it: its header's instant, else its own.
    const auto placesOf = [](const QList<InvoiceProfitRow> &invoices, const QHash<QString, _OrderHeader> &headers) {
        QList<InvoicePlace> places;
        places.reserve(invoices.size());
        for (const InvoiceProfitRow &invoice : invoices) {
            // Mirrors the key made in _buildInvoices. If the two differed, the lists would not be
            // sorted by the places compared here.
            InvoicePlace place{invoice.at.has_value(), 0};
            if (const auto header = headers.constFind(invoice.id); header != headers.cend())
                place.ms = header->atMs;
            else if (invoice.at)
                place.ms = invoice.at->toMSecsSinceEpoch();
            places.append(place);
        }
        return places;
    };
    // The places are made before the loop because it empties rows as it goes; after that, an
    // invoice's id and time could no longer be read.
    const QList<InvoicePlace> a = placesOf(first, firstHeaders);
    const QList<InvoicePlace> b = placesOf(second, secondHeaders);
    QList<InvoiceProfitRow> invoices;
    invoices.reserve(first.size() + second.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < first.size() || j < second.size()) {
        // Takes from the second list when the first is used up or the second's next invoice comes
        // strictly before; a tie goes to the first. Ids are read at i and j only, whose rows are
        // not moved yet.
        const bool fromSecond =
            i == first.size() || (j < second.size() && placedBefore(b.at(j), second.at(j).id, a.at(i), first.at(i).id));
        if (fromSecond)
            invoices.append(std::move(second[j++]));
        else
            invoices.append(std::move(first[i++]));
    }
    return invoices;
}

// A difference, not a count of days: the same day twice gives 0. It goes through expenseDateOnly,
// so the days are those the expense code works with.
qint64 _ProfitabilityReportService::_daysBetween(const QDate &first, const QDate &second)
{
    return expenseDateOnly(QDateTime(first, QTime(0, 0))).daysTo(expenseDateOnly(QDateTime(second, QTime(0, 0))));
}

std::pair<QDate, QDate> _ProfitabilityReportService::_effectiveBounds(const QList<InvoiceProfitRow> &invoices, Dates from,
                                                                      Dates to)
{
    std::optional<QDate> earliest;
    std::optional<QDate> latest;
    for (const InvoiceProfitRow &row : invoices) {
        // An undated invoice cannot widen the span.
        if (!row.at)
            continue;
        const QDate day = row.at->date();
        if (!earliest || day < *earliest)
            earliest = day;
        if (!latest || day > *latest)
            latest = day;
    }
    const QDate today = Clock::now().date();
    // A given end wins over the invoices. With an open end and no dated invoice, today stands in.
    const QDate first = from ? *from : earliest.value_or(today);
    QDate last = to ? *to : latest.value_or(today);
    // Keeps the span from running backwards, so the loops over it give at least one row. A start
    // later than today with an open end and no invoices becomes that one day.
    if (last < first)
        last = first;
    return {first, last};
}

// Cuts the text instead of parsing it: "2024-03-05T10:00" gives "2024-03" over a long range and
// "2024-03-05" otherwise. A text too short for a date has no bucket.
QString _ProfitabilityReportService::_bucketOf(const QString &orderAt, bool isLongRange)
{
    if (orderAt.size() < 10)
        return QString();
    return orderAt.left(isLongRange ? 7 : 10);
}

// The reverse of the keys: the first and last day a bucket covers. An unreadable key gives
// nothing, and _buildDays then does not stretch its range for it.
std::optional<std::pair<QDate, QDate>> _ProfitabilityReportService::_bucketSpan(const QString &key)
{
    bool yearOk = false;
    bool monthOk = false;
    const int year = key.mid(0, 4).toInt(&yearOk);
    const int month = key.mid(5, 2).toInt(&monthOk);
    if (!yearOk || !monthOk)
        return std::nullopt;
    // The length tells a month from a day. The last day of a month is the day before the next one
    // begins: "2024-02" gives 1 to 29 February.
    if (key.size() <= 7) {
        const QDate first(year, month, 1);
        if (!first.isValid())
            return std::nullopt;
        return std::pair<QDate, QDate>(first, first.addMonths(1).addDays(-1));
    }
    bool dayOk = false;
    const QDate day(year, month, key.mid(8, 2).toInt(&dayOk));
    if (!dayOk || !day.isValid())
        return std::nullopt;
    return std::pair<QDate, QDate>(day, day);
}

QList<DailyProfitRow> _ProfitabilityReportService::_buildDays(const QList<_CostedSaleLine> &lines, const Components &components,
                                                              std::pair<QDate, QDate> bounds, bool isLongRange,
                                                              const DayExpenses &expenses)
{
    QHash<QString, BucketSums> sums;
    // Spans all buckets, so an order whose lines have different times is discounted once, in the
    // bucket where it is first met.
    QSet<QString> discounted;
    SameOrderAsBefore same;
    BucketSums *b = nullptr;
    for (const _CostedSaleLine &line : lines) {
        const bool again = same(line);
        if (!again) {
            const QString key = _bucketOf(line.orderAt, isLongRange);
            // A line without a usable date enters no bucket, though the summary still counts it.
            if (key.isEmpty()) {
                same.forget();
                continue;
            }
            // The pointer stays good until the next insert into sums, which may move the entries.
            // It is set anew after each such insert, so it is not used stale.
            b = &sums[key];
        }
        const double sign = line.sign();
        b->salesValue += sign * line.revenue;
        b->knownCostSales += sign * (line.revenue - line.unpricedRevenue);
        b->costOfGoods += sign * line.cost;
        if (!again && !line.orderId.isEmpty()) {
            // A day's invoices are its sales, as the sales movement counts them; a return is not one.
            if (!line.isReturn)
                b->orders.insert(line.orderId);
            if (!discounted.contains(line.orderId)) {
                discounted.insert(line.orderId);
                b->salesDiscount += sign * line.orderDiscount;
            }
        }
    }
    auto [first, last] = bounds;
    // Components can fall on days without a sale, so the range is widened to take in their
    // buckets. With bounds of 10 to 20 March and a payment on 22 March, the rows run to the 22nd.
    for (auto it = components.cbegin(); it != components.cend(); ++it)
        if (const auto span = _bucketSpan(it.key())) {
            first = std::min(first, span->first);
            last = std::max(last, span->second);
        }
    // A bucket missing from either table leaves those fields at their defaults, and an absent
    // component reads as 0, so quiet days still give a full row.
    const auto rowOf = [&](const QString &key, double share) {
        DailyProfitRow row;
        row.key = key;
        row.expensesShare = share;
        if (const auto b = sums.constFind(key); b != sums.cend()) {
            row.invoiceCount = int(b->orders.size());
            row.salesValue = b->salesValue;
            row.knownCostSales = b->knownCostSales;
            row.costOfGoods = b->costOfGoods;
            row.salesDiscount = b->salesDiscount;
        }
        if (const auto c = components.constFind(key); c != components.cend()) {
            row.supplierInvoiceDiscount = c->value(QStringLiteral("supplier_invoice_discount"));
            row.supplierPaymentDiscount = c->value(QStringLiteral("supplier_payment_discount"));
            row.customerPaymentDiscount = c->value(QStringLiteral("customer_payment_discount"));
            row.inventoryAdjustment = c->value(QStringLiteral("inventory_adjustment"));
            row.cashOverShort = c->value(QStringLiteral("cash_over_short"));
        }
        return row;
    };
    QList<DailyProfitRow> rows;
    if (isLongRange) {
        // The expenses of the end months are clipped to the range: from 10 January to 5 March the
        // shares cover 10 to 31 January, the whole of February and 1 to 5 March.
        for (QDate month = monthStart(first); month <= last; month = month.addMonths(1))
            rows.append(rowOf(monthKey(month), expenses.over(std::max(month, first), std::min(month.addMonths(1).addDays(-1), last))));
    } else {
        // Both ends are included, hence the one more.
        rows.reserve(first.daysTo(last) + 1);
        for (QDate day = first; day <= last; day = day.addDays(1))
            rows.append(rowOf(dayKey(day), expenses.over(day, day)));
    }
    return rows;
}

QList<ProfitBucketPoint> _ProfitabilityReportService::_buildSeries(const QList<_CostedSaleLine> &lines, ProfitGrain grain,
                                                                   QDate first, QDate last,
                                                                   const QHash<QString, double> &beforeExpenses,
                                                                   const QHash<QString, double> &cashNet,
                                                                   const DayExpenses &expenses)
{
    // A yearly grain draws a point a month; the other grains draw a point a day.
    const bool monthly = grain == ProfitGrain::yearly;
    // Starts from the sums the database made and adds the sale lines on top. The copy leaves the
    // caller's table untouched.
    QHash<QString, double> buckets = beforeExpenses;
    QSet<QString> discounted;
    SameOrderAsBefore same;
    double *bucket = nullptr;
    for (const _CostedSaleLine &line : lines) {
        const bool again = same(line);
        if (!again) {
            // Same rule as in _buildDays: no date, no bucket, and the next line must be looked up
            // anew.
            if (line.orderAt.size() < 10) {
                same.forget();
                continue;
            }
            // Valid until the next insert into buckets; a new order or time sets it again.
            bucket = &buckets[line.orderAt.left(monthly ? 7 : 10)];
        }
        const double sign = line.sign();
        *bucket += sign * (line.revenue - line.unpricedRevenue - line.cost);
        if (!again && !line.orderId.isEmpty() && !discounted.contains(line.orderId)) {
            // Remembered over the whole series, so an order's discount is taken off once, at its
            // first dated line.
            discounted.insert(line.orderId);
            *bucket -= sign * line.orderDiscount;
        }
    }
    // Comes after the walk over the lines because it may insert buckets, which would invalidate
    // the pointer used there.
    for (auto it = cashNet.cbegin(); it != cashNet.cend(); ++it)
        buckets[it.key()] += it.value();
    QList<ProfitBucketPoint> points;
    if (monthly) {
        // Points come from the calendar, not from the table: a month without a bucket still gets
        // one, at minus its expenses, and a bucket outside first to last is not drawn.
        for (QDate month = monthStart(first); month <= last; month = month.addMonths(1)) {
            const QString key = monthKey(month);
            points.append(ProfitBucketPoint{key, buckets.value(key) - expenses.over(std::max(month, first),
                                                                                   std::min(month.addMonths(1).addDays(-1), last))});
        }
    } else {
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            const QString key = dayKey(day);
            // A day with 500 in its bucket and 120 of expenses gives 380.
            points.append(ProfitBucketPoint{key, buckets.value(key) - expenses.over(day, day)});
        }
    }
    return points;
}

QList<EmployeeProfitRow> _ProfitabilityReportService::_buildEmployees(const QList<InvoiceProfitRow> &invoices)
{
    QHash<QString, qsizetype> indexOf;
    QList<EmployeeProfitRow> rows;
    for (const InvoiceProfitRow &invoice : invoices) {
        auto it = indexOf.find(invoice.employeeKey);
        if (it == indexOf.end()) {
            it = indexOf.insert(invoice.employeeKey, rows.size());
            rows.append(EmployeeProfitRow());
            rows.last().employeeKey = invoice.employeeKey;
        }
        // Taken after the append above, which may move the rows and would leave an earlier
        // reference dangling.
        EmployeeProfitRow &row = rows[*it];
        // The first name that is not empty stays. In the order _buildInvoices gives, that is the
        // name on the employee's newest invoice that has one.
        if (row.employeeName.isEmpty())
            row.employeeName = invoice.employeeName;
        // A return lowers the amounts below, which already have their sign, but is not counted as
        // an invoice.
        if (!invoice.isReturn)
            ++row.invoiceCount;
        row.sales += invoice.salePrice;
        row.knownCostSales += invoice.knownCostSales;
        row.costOfGoods += invoice.purchaseCost;
        row.discount += invoice.invoiceDiscount;
    }
    // Highest profit first; employees with equal profit stay in the order they first appear.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EmployeeProfitRow &a, const EmployeeProfitRow &b) { return a.profitFromInvoices() > b.profitFromInvoices(); });
    return rows;
}

// The bundle leaves the invoices' numbers unset; this fills them in. The two lambdas tell the
// shared numbering how to read a row's id and where to write the number.
QCoro::Task<QList<InvoiceProfitRow>> _ProfitabilityReportService::numberedInvoices(QList<InvoiceProfitRow> invoices)
{
    const auto idOf = [](const InvoiceProfitRow &row) { return row.id; };
    const auto put = [](InvoiceProfitRow &row, const QString &number) { row.number = number; };
    co_return co_await RecordNumbers::numberedInSelectedPharmacy(RecordNumbers::Kind::Invoice, std::move(invoices), idOf, put);
}

QCoro::Task<ProfitBreakdownData> _ProfitabilityReportService::getProfitBundle(Dates from, std::optional<ProfitGrain> grain,
                                                                             Dates to, ProfitBundleParts parts)
{
    const bool whole = parts == ProfitBundleParts::whole;
    // Checked before any read starts, so without an organization the result is an empty bundle.
    if (!currentOrganizationIdFromCache())
        co_return ProfitBreakdownData{};
    // The reads depend on none of the others: they start together, the short ones one after another
    // (a read goes to the reader with the fewest reads in hand, the first of them on a tie). The short
    // reads start first; the sale lines of a single day take the other reader and the order headers
    // the first, a longer period's halves one reader each (_linesAndHeaders). With both ends given
    // the bounds, and so the rows' buckets, are known before any read: the components and the
    // series' sums are among the short reads.
    const auto longRange = [](std::pair<QDate, QDate> bounds) { return _daysBetween(bounds.first, bounds.second) > kLongRangeDays; };
    using Buckets = std::pair<QHash<QString, double>, QHash<QString, double>>;
    struct ShortReads {
        double expenses = 0;
        std::optional<syncdb::Row> totals;
        std::pair<double, double> cash;
        Components components;
        Buckets buckets;
        DayExpenses dayExpenses;
    };
    // Captures nothing and takes its input as parameters, which are copied into the coroutine's
    // frame and so last through the suspensions. An absent format skips the read it belongs to.
    const auto readShort = [](Dates first, Dates last, std::optional<QString> componentsFormat,
                              std::optional<QString> seriesFormat) -> QCoro::Task<ShortReads> {
        ShortReads r;
        r.expenses = co_await _calculateProRatedExpenses(first, last);
        r.totals = co_await _summaryTotals(first, last);
        r.cash = co_await _calculateCashOverShort(first, last);
        if (componentsFormat)
            r.components = co_await _profitComponents(*componentsFormat, first, last);
        if (seriesFormat)
            r.buckets = co_await _seriesBuckets(*seriesFormat, *first, *last);
        // The ends are dereferenced here and for the series above, which is sound because the
        // formats are set only when both are given.
        if (componentsFormat || seriesFormat)
            r.dayExpenses = co_await _proRatedExpensesByDay(*first, *last);
        co_return r;
    };
    std::optional<std::pair<QDate, QDate>> knownBounds;
    // No invoices are needed for this: with both ends given _effectiveBounds does not use theirs.
    if (from && to)
        knownBounds = _effectiveBounds({}, from, to);
    // The components are the days' (only the whole bundle has days).
    std::optional<QString> componentsFormat;
    // The range must exceed kLongRangeDays to go by month; one of exactly that length still goes
    // by day.
    if (knownBounds && whole)
        componentsFormat = longRange(*knownBounds) ? kMonthFormat : kDayFormat;
    std::optional<QString> seriesFormat;
    // The series needs a grain and both ends; otherwise data.series stays empty.
    if (grain && from && to)
        seriesFormat = *grain == ProfitGrain::yearly ? kMonthFormat : kDayFormat;
    QCoro::Task<ShortReads> readingShort = readShort(from, to, componentsFormat, seriesFormat);
    QCoro::Task<LinesAndHeaders> readingLines = whole ? _linesAndHeaders(from, to) : _linesOnly(from, to);
    LinesAndHeaders read = co_await std::move(readingLines);
    QList<_CostedSaleLine> lines = std::move(read.lines);
    QList<QHash<QString, _OrderHeader>> headers = std::move(read.headers);
    // Set when the period was read in halves, whose work has already built and merged them.
    const std::optional<QList<InvoiceProfitRow>> invoices = std::move(read.invoices);
    const ShortReads shortReads = co_await std::move(readingShort);
    const std::optional<syncdb::Row> &totals = shortReads.totals;
    const double expenses = shortReads.expenses;
    const std::pair<double, double> cash = shortReads.cash;

    // The summary, the invoices and the employees of the whole bundle, off the UI thread (which keeps
    // no copy of the lines: the last holder of a year's lines frees them).
    const auto assembling = [&lines, &totals, expenses, cash, &headers, &invoices] {
        // The worker gets its own copies, which share their data with the originals, so nothing in
        // it refers to this coroutine's frame.
        return ReportTasks::offThread([lines, totals, expenses, cash, headers, invoices] {
            ProfitBreakdownData part;
            part.summary = _buildSummary(lines, totals, expenses, cash);
            // In the whole bundle, unset invoices mean an undivided read, which always brings
            // exactly one table of headers.
            if (invoices)
                part.invoices = *invoices;
            else
                part.invoices = _buildInvoices(lines, headers.first());
            // Must follow the invoices, which the employees are folded from.
            part.employees = _buildEmployees(part.invoices);
            return part;
        });
    };
    // The days' expenses are those each day recognises: over the period they add up to the summary's.
    const auto daysOf = [&lines](Components components, std::pair<QDate, QDate> bounds, bool isLongRange, DayExpenses dayExpenses) {
        return ReportTasks::offThread([lines, components = std::move(components), bounds, isLongRange, dayExpenses = std::move(dayExpenses)] {
            return _buildDays(lines, components, bounds, isLongRange, dayExpenses);
        });
    };
    // A year's lines are a fold of some hundred thousand rows: the series is built off the UI thread
    // like the days (with both ends given).
    const auto seriesOf = [&lines, &grain, &from, &to, &shortReads] {
        // Dereferences the grain and both ends, so it may be called only when seriesFormat is set.
        return ReportTasks::offThread([lines, seriesGrain = *grain, first = *from, last = *to, buckets = shortReads.buckets,
                                       dayExpenses = shortReads.dayExpenses] {
            return _buildSeries(lines, seriesGrain, first, last, buckets.first, buckets.second, dayExpenses);
        });
    };
    ProfitBreakdownData data;
    // Optional because the work starts as soon as the task is made: it is made only when a series
    // is wanted.
    std::optional<QCoro::Task<QList<ProfitBucketPoint>>> buildingSeries;
    if (!whole) {
        // The figures alone: the summary and the series, both folds of the lines, side by side.
        QCoro::Task<ProfitabilityReportSummaryModel> summing =
            ReportTasks::offThread([lines, totals, expenses, cash] { return _buildSummary(lines, totals, expenses, cash); });
        if (seriesFormat)
            buildingSeries.emplace(seriesOf());
        data.summary = co_await std::move(summing);
        // With an open end the range is not known here, and the flag keeps its default.
        if (knownBounds)
            data.isLongRange = longRange(*knownBounds);
    } else if (knownBounds) {
        // The invoices, the rows and the series are folds of the same lines: side by side.
        QCoro::Task<ProfitBreakdownData> assembled = assembling();
        QCoro::Task<QList<DailyProfitRow>> buildingDays =
            daysOf(shortReads.components, *knownBounds, longRange(*knownBounds), shortReads.dayExpenses);
        if (seriesFormat)
            buildingSeries.emplace(seriesOf());
        // Replaces the whole of data, so the range flag and the days must be set after it, and the
        // series further down.
        data = co_await std::move(assembled);
        data.isLongRange = longRange(*knownBounds);
        data.days = co_await std::move(buildingDays);
    } else {
        QCoro::Task<ProfitBreakdownData> assembled = assembling();
        data = co_await std::move(assembled);
        // With an open end the range depends on the invoices' dates, so the format, the components
        // and the daily expenses have to wait for them.
        const std::pair<QDate, QDate> bounds = _effectiveBounds(data.invoices, from, to);
        data.isLongRange = longRange(bounds);
        const QString format = data.isLongRange ? kMonthFormat : kDayFormat;
        // Read with the given ends, not the bounds: a component may lie outside the invoices'
        // days, and _buildDays widens its rows to include it.
        const Components components = co_await _profitComponents(format, from, to);
        DayExpenses dayExpenses = co_await _proRatedExpensesByDay(bounds.first, bounds.second);
        data.days = co_await daysOf(components, bounds, data.isLongRange, std::move(dayExpenses));
    }
    // Awaited last, whichever branch started it, so that no later assignment to data can wipe the
    // series.
    if (buildingSeries)
        data.series = co_await std::move(*buildingSeries);
    // The folds have finished by now, so this hands on the coroutine's own hold on the lines.
    ReportTasks::freeOffThread(std::move(lines));
    ReportTasks::freeOffThread(std::move(headers));
    // Done before the bundle is returned, so the store already holds the list when the receiver
    // lets go of its own.
    KeptInvoices::keep(data.invoices);
    co_return data;
}
