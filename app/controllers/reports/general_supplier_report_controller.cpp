/*
 * Loads the supplier list with its range totals and, beside it, the purchase points of the chart,
 * for range A and an optional range B. loadAll runs the two halves at the same time, and each
 * drops its answer when a newer run of its own has started. The period setters change the ranges
 * first and then call loadAll, whose halves copy them before waiting. The search and the
 * comparison points are worked out on request from the lists stored by the last loads.
 */
#include "controllers/reports/general_supplier_report_controller.h"

#include "controllers/reports/report_controller_base.h"
#include "core/utils/clock.h"
#include "services/reports_service.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

QList<SupplierPurchasePointModel> nonZero(const QList<SupplierPurchasePointModel> &points)
{
    QList<SupplierPurchasePointModel> kept;
    for (const SupplierPurchasePointModel &p : points)
        if (p.netPurchases != 0)
            kept.append(p);
    return kept;
}

// Keeps the points whose net purchases are not 0 and their sum (negative values count).
void storePoints(Observable<QList<SupplierPurchasePointModel>> &points, Observable<double> &total,
                 const QList<SupplierPurchasePointModel> &answer)
{
    // Points of 120, 0 and -30 leave two points and a total of 90.
    const QList<SupplierPurchasePointModel> kept = nonZero(answer);
    double sum = 0;
    for (const SupplierPurchasePointModel &p : kept)
        sum += p.netPurchases;
    points.set(kept);
    total.set(sum);
}

} // namespace

GeneralSupplierReportController::GeneralSupplierReportController(QObject *parent)
    : ReportDataController([] { return ReportControllerBase::hasReportPermission(QStringLiteral("reports_suppliers")); },
                           parent),
      fetchSuppliers(&ReportsService::getAllSuppliersWithTotals),
      fetchSummary(&ReportsService::getSupplierRangeSummary),
      fetchPoints(&ReportsService::getSupplierPurchasePoints)
{
    // fetchStatement is inherited from the statement half, so it cannot stand in the initializer
    // list and is assigned here.
    fetchStatement = [](QString id, QString name, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
        return ReportsService::getSupplierStatement(std::move(id), std::move(name), start, end, detailed);
    };
}

QString GeneralSupplierReportController::statementContext() const
{
    return QStringLiteral("GeneralSupplierReportController._loadStatement");
}

// The ranges and the search text stay, so a later load uses the same choice of periods.
void GeneralSupplierReportController::_clearData()
{
    suppliers.set({});
    summaryA.set(GeneralSupplierSummaryModel::zero);
    summaryB.set(std::nullopt);
    pointsA.set({});
    pointsB.set({});
    totalA.set(0.0);
    totalB.set(0.0);
}

void GeneralSupplierReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

QCoro::Task<void> GeneralSupplierReportController::loadAll()
{
    // A QCoro task starts running when it is called, so both halves are under way before the first
    // is awaited. Awaiting each call directly would fetch them one after the other.
    auto list = _loadSuppliersAndSummary();
    auto charts = _loadCharts();
    co_await std::move(list);
    co_await std::move(charts);
}

QCoro::Task<void> GeneralSupplierReportController::_loadSuppliersAndSummary()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // Copied before the first wait, so that all the fetches below use the same ranges even if a
    // setter changes them meanwhile.
    const SupplierDateRange a = rangeA.get();
    const std::optional<SupplierDateRange> b = rangeB.get();
    QPointer<GeneralSupplierReportController> self(this);
    auto listRun = attempt(fetchSuppliers(a.start.date(), a.end.date()));
    auto summaryRun = attempt(fetchSummary(a.start.date(), a.end.date()));
    // Stays empty without a range B; then nothing is fetched or awaited for it.
    std::optional<QCoro::Task<Outcome<GeneralSupplierSummaryModel>>> summaryBRun;
    if (b)
        summaryBRun.emplace(attempt(fetchSummary(b->start.date(), b->end.date())));
    const Outcome<QList<SupplierListItemModel>> list = co_await std::move(listRun);
    const Outcome<GeneralSupplierSummaryModel> summary = co_await std::move(summaryRun);
    Outcome<GeneralSupplierSummaryModel> second;
    if (summaryBRun)
        second = co_await std::move(*summaryBRun);
    // Tested once after all the waits, because no member is touched between them. self comes
    // first, as the controller may be gone by now.
    if (!self || !_isCurrent(*generation))
        co_return;
    // When both the list and the summary of range A fail, the list's error is the one reported.
    QString failure = !list.value ? list.error : !summary.value ? summary.error : QString();
    if (failure.isNull() && b && !second.value)
        failure = second.error;
    // List and totals are set together or not at all, so they cannot come from different loads.
    if (failure.isNull()) {
        suppliers.set(*list.value);
        summaryA.set(*summary.value);
        summaryB.set(b ? second.value : std::nullopt);
    }
    _endLoad(failure);
}

QCoro::Task<void> GeneralSupplierReportController::_loadCharts()
{
    if (!canView || !canView())
        co_return;
    // The charts have their own counter because they finish independently of the list; a newer
    // chart run makes this one stop at its next check.
    const int generation = ++chartGeneration_;
    const SupplierDateRange a = rangeA.get();
    const std::optional<SupplierDateRange> b = rangeB.get();
    QPointer<GeneralSupplierReportController> self(this);
    const Outcome<QList<SupplierPurchasePointModel>> first = co_await attempt(fetchPoints(a.start.date(), a.end.date()));
    // A failed chart fetch ends quietly: it reports no error and leaves the stored points as they
    // were.
    if (!self || generation != chartGeneration_ || !first.value)
        co_return;
    // Range A is stored and announced before range B is fetched, so its chart need not wait for
    // the comparison.
    storePoints(pointsA, totalA, *first.value);
    emit changed();
    if (!b) {
        // Storing an empty answer removes the points and the total that an earlier comparison left
        // behind.
        storePoints(pointsB, totalB, {});
        emit changed();
        co_return;
    }
    const Outcome<QList<SupplierPurchasePointModel>> second = co_await attempt(fetchPoints(b->start.date(), b->end.date()));
    if (!self || generation != chartGeneration_ || !second.value)
        co_return;
    storePoints(pointsB, totalB, *second.value);
    emit changed();
}

QCoro::Task<void> GeneralSupplierReportController::applyPresetA(QString key)
{
    rangeA.set(presetRange(key));
    // A preset applies to range A alone and ends any comparison.
    rangeB.set(std::nullopt);
    co_await loadAll();
}

SupplierDateRange GeneralSupplierReportController::_customRange(Dates from, Dates to)
{
    const QDateTime start = from ? *from : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime end = to ? *to : QDateTime(Clock::now().date(), QTime(0, 0));
    return {start, end, QStringLiteral("custom")};
}

QCoro::Task<void> GeneralSupplierReportController::applyPeriods(Dates from, Dates to, Dates secondFrom, Dates secondTo)
{
    rangeA.set(_customRange(from, to));
    // One given day is enough for a range B; _customRange fills in the other.
    if (!secondFrom && !secondTo)
        rangeB.set(std::nullopt);
    else
        rangeB.set(_customRange(secondFrom, secondTo));
    co_await loadAll();
}

QCoro::Task<void> GeneralSupplierReportController::resetPeriods()
{
    rangeA.set(SupplierDateRange::allTime());
    rangeB.set(std::nullopt);
    co_await loadAll();
}

QString GeneralSupplierReportController::setListSearch(const QString &text)
{
    // The screen narrows its cards itself: a keystroke builds no page.
    listSearch.set(text);
    return text;
}

QList<SupplierListItemModel> GeneralSupplierReportController::filteredSuppliers() const
{
    // A search text of blanks only counts as no search and returns the whole list.
    const QString q = listSearch.get().trimmed().toLower();
    if (q.isEmpty())
        return suppliers.get();
    QList<SupplierListItemModel> found;
    for (const SupplierListItemModel &s : suppliers.get())
        if (s.displayName().toLower().contains(q))
            found.append(s);
    return found;
}

QList<SupplierComparePoint> GeneralSupplierReportController::comparePoints() const
{
    return comparePointsOf(pointsA.get(), pointsB.get());
}

// Joins both ranges by supplier id, so a supplier found in only one of them is kept with 0 for the
// other. If an id occurs twice in one range, its later point replaces the earlier one.
QList<SupplierComparePoint> GeneralSupplierReportController::comparePointsOf(const QList<SupplierPurchasePointModel> &a,
                                                                            const QList<SupplierPurchasePointModel> &b)
{
    QHash<QString, SupplierPurchasePointModel> mapA, mapB;
    QStringList ids;
    for (const SupplierPurchasePointModel &p : a) {
        // Checked before the insert, so each id enters ids once: first those of a in their order,
        // then those found only in b. The hashes have no fixed order, so ids is what keeps the
        // result of ties repeatable.
        if (!mapA.contains(p.supplierId))
            ids.append(p.supplierId);
        mapA.insert(p.supplierId, p);
    }
    for (const SupplierPurchasePointModel &p : b) {
        if (!mapA.contains(p.supplierId) && !mapB.contains(p.supplierId))
            ids.append(p.supplierId);
        mapB.insert(p.supplierId, p);
    }
    QList<SupplierComparePoint> records;
    records.reserve(ids.size());
    for (const QString &id : ids) {
        const auto inA = mapA.constFind(id);
        const auto inB = mapB.constFind(id);
        // Every id came from one of the two maps, so inB is valid whenever inA is not. The label
        // of range A wins when both have one.
        const SupplierPurchasePointModel &label = inA != mapA.cend() ? *inA : *inB;
        const QString name = label.supplierName.trimmed();
        SupplierComparePoint r;
        r.supplierId = id;
        r.supplierName = name.isEmpty() ? id : name;
        r.purchasesA = inA != mapA.cend() ? inA->netPurchases : 0;
        r.purchasesB = inB != mapB.cend() ? inB->netPurchases : 0;
        records.append(r);
    }
    // With x at 100 and y at -20 in range A and z at 50 only in range B, the order is x, z, y: z
    // counts as 0 in range A and so stands before the negative y.
    std::stable_sort(records.begin(), records.end(), [](const SupplierComparePoint &x, const SupplierComparePoint &y) {
        if (x.purchasesA != y.purchasesA)
            return x.purchasesA > y.purchasesA;
        return x.purchasesB > y.purchasesB;
    });
    // Cut only after sorting, since ids is in order of appearance and a large supplier may come
    // late in it.
    if (records.size() > 10)
        records.resize(10);
    return records;
}
