/*
 * Loads the sales movement report and publishes it through observables on the UI thread. Presets,
 * periods and filters first store their choice, then reach _loadA, which either fetches the whole
 * report or, without a comparison period, hands over to _loadInParts for a quick first view that
 * is filled in later. Both routes have _journalOf build and compare the journal on a worker
 * thread, then assign the results. After each wait the controller must be found alive and the
 * load's generation current before members are used, because a newer load may have taken over.
 */
#include "controllers/reports/sales_movement_report_controller.h"

#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/free_on_pool.h"
#include "services/reports_service.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent>

#include <exception>
#include <memory>

SalesMovementReportController::SalesMovementReportController(QObject *parent)
    : SalesReportControllerBase(parent), fetchReport(&ReportsService::getSalesMovementReport),
      fetchFirstRows(&ReportsService::getSalesMovementFirstRows), fetchFigures(&ReportsService::getSalesMovementFigures),
      fetchInvoices(&ReportsService::getSalesMovementInvoices)
{
}

void SalesMovementReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

void SalesMovementReportController::_clearData()
{
    summary.set({});
    paymentTotals.set({});
    bankSlices.set({});
    lines.clear();
    rows.set({});
    journalEntries.set({});
    employeeSeries.set({});
    seriesA.set({});
    // Only the results of period B go; the chosen range in periodB stays, so compareMode() does
    // not change.
    summaryB.set(std::nullopt);
    seriesB.set({});
    figuresPending.set(false);
}

// Static and fed by value, so the worker reads no member and the work can outlive the controller.
// The lists are implicitly shared, which makes passing them cheap.
QCoro::Task<SalesMovementReportController::_Built> SalesMovementReportController::_journalOf(
    QList<SalesMovementRowModel> rows, QList<SalesMovementLineModel> lines, QList<SalesJournalEntry> shownJournal,
    QList<SalesMovementRowModel> shownRows, std::shared_ptr<QList<SalesJournalEntry>> made)
{
    // Thousands of invoices with their lines: the journal is built, and compared with the one shown,
    // on a worker thread so that the UI thread does not stall.
    // The result is handed over through a pointer, so that the future keeps no copy of it to be let go
    // on the UI thread.
    QFuture<std::shared_ptr<_Built>> building = QtConcurrent::run(
        [rows = std::move(rows), lines = std::move(lines), shownJournal = std::move(shownJournal), shownRows = std::move(shownRows),
         made = std::move(made)] {
            auto built = std::make_shared<_Built>();
            // A journal that came with the load is moved out of the shared pointer, leaving that
            // list not to be read again.
            built->journal = made ? std::move(*made) : SalesJournalEntry::build(rows, lines);
            built->sameJournal = built->journal == shownJournal;
            built->sameRows = rows == shownRows;
            // The compared lists are handed back so that their data stays referenced. Their
            // addresses then cannot be reused by another list, which is what lets stillShown()
            // trust a pointer comparison.
            built->shownJournal = shownJournal;
            built->shownRows = shownRows;
            return built;
        });
    const std::shared_ptr<_Built> built = co_await building;
    co_return std::move(*built);
}

namespace {
// Whether the list still holds the very data it was compared with.
template <typename T>
bool stillShown(const QList<T> &now, const QList<T> &compared)
{
    // Compares the shared data block, not the elements, so it costs the same for any length. An
    // equal list held in another block counts as changed, which only leads to one more assignment.
    return now.size() == compared.size() && now.constData() == compared.constData();
}
} // namespace

void SalesMovementReportController::_assign(SalesMovementReportDataModel report, _Built built)
{
    // The figures are copied first, while the report is whole; its rows and lines are moved out
    // next.
    _assignFigures(report);
    _assignInvoices(std::move(report.rows), std::move(report.lines), std::move(built));
}

void SalesMovementReportController::_assignFigures(const SalesMovementReportDataModel &report)
{
    summary.set(report.summary);
    paymentTotals.set(report.paymentTotals);
    bankSlices.set(report.bankSlices);
    employeeSeries.set(report.employeeChart);
    seriesA.set(report.dailySeries);
    // Every assignment of figures ends the pending state, so a caller that assigns empty ones as a
    // placeholder must turn the flag on afterwards.
    figuresPending.set(false);
}

void SalesMovementReportController::_assignInvoices(QList<SalesMovementRowModel> newRows, QList<SalesMovementLineModel> newLines,
                                                    _Built built)
{
    // The lists they replace are freed on a pool thread (thousands of invoices with their lines); a
    // list equal to the one shown stays, and the equal one that came is freed there too.
    QList<SalesMovementLineModel> oldLines = std::exchange(lines, std::move(newLines));
    // These copies share the observables' data and hold a reference to it. Without them set()
    // could drop the last reference and free the whole list on the UI thread.
    QList<SalesJournalEntry> oldJournal = journalEntries.get();
    QList<SalesMovementRowModel> oldRows = rows.get();
    // Both tests are needed: the worker compared with the journal taken before the wait, and
    // another may have been shown since.
    if (built.sameJournal && stillShown(oldJournal, built.shownJournal))
        freeOnPool(std::move(built.journal));
    else
        journalEntries.set(std::move(built.journal));
    if (built.sameRows && stillShown(oldRows, built.shownRows))
        freeOnPool(std::move(newRows));
    else
        rows.set(std::move(newRows));
    // The references left over are released on the pool as well; one kept here would be dropped on
    // the UI thread when the method returns.
    freeOnPool(std::move(built.shownJournal));
    freeOnPool(std::move(built.shownRows));
    freeOnPool(std::move(oldLines));
    freeOnPool(std::move(oldJournal));
    freeOnPool(std::move(oldRows));
}

QCoro::Task<bool> SalesMovementReportController::_loadInParts(int generation, std::optional<QDate> from, std::optional<QDate> to,
                                                           bool clearOnFailure)
{
    QPointer<SalesMovementReportController> self(this);
    // The three are asked at once: the newest invoices are read on the lookup reader, which the long
    // reads never hold, and the figures' reads give way on the other readers to those of every
    // invoice, so that they are read while the invoices are made records. Each is awaited whatever
    // came before: a running read is not left behind.
    QCoro::Task<Outcome<SalesMovementReportDataModel>> firstLoad = _attempt(fetchFirstRows(from, to, _tokens(), true));
    QCoro::Task<Outcome<SalesMovementReportDataModel>> figuresLoad = _attempt(fetchFigures(from, to, _tokens()));
    QCoro::Task<Outcome<SalesMovementReportDataModel>> invoicesLoad = _attempt(fetchInvoices(from, to, _tokens(), true));
    // self is tested first, so _isCurrent() is not called on a destroyed controller. The captured
    // locals live in the coroutine frame and stay valid across the waits.
    const auto current = [&] { return self && _isCurrent(generation); };
    // QCoro tasks start running when they are called, so the awaits from here on only collect
    // reads already under way.
    Outcome<SalesMovementReportDataModel> first = co_await std::move(firstLoad);
    _Built built;
    if (first.value && current())
        built = co_await _journalOf(first.value->rows, first.value->lines, journalEntries.get(), rows.get());
    // Asked again because building the journal was a wait too. The results of the two remaining
    // reads are dropped here.
    if (!first.value || !current()) {
        co_await std::move(figuresLoad);
        co_await std::move(invoicesLoad);
        // A failure before the first rows showed ends the load as a failure of the whole does.
        if (!first.value && current())
            _finish(generation, first.error, clearOnFailure);
        co_return false;
    }
    // The newest invoices, the figures of another range gone.
    _assignInvoices(std::move(first.value->rows), std::move(first.value->lines), std::move(built));
    // An empty report stands in until the figures arrive. It has to come before the flag is set,
    // since _assignFigures() turns the flag off.
    _assignFigures(SalesMovementReportDataModel{});
    figuresPending.set(true);
    summaryB.set(std::nullopt);
    seriesB.set({});
    _showFirstRows(generation);
    Outcome<SalesMovementReportDataModel> figures = co_await std::move(figuresLoad);
    if (!current()) {
        co_await std::move(invoicesLoad);
        co_return false;
    }
    // A failed read of the figures does not stop the invoices from being filled in; its error is
    // kept for the end.
    if (figures.value) {
        _assignFigures(*figures.value);
        emit filled();
    }
    Outcome<SalesMovementReportDataModel> all = co_await std::move(invoicesLoad);
    if (!current())
        co_return false;
    if (all.value) {
        // Compared with what is shown now, the newest invoices. If those were already the whole
        // range and the journal is equal too, both lists stay in place.
        built = co_await _journalOf(all.value->rows, all.value->lines, journalEntries.get(), rows.get(), std::move(all.value->journal));
        if (!current())
            co_return false;
        _assignInvoices(std::move(all.value->rows), std::move(all.value->lines), std::move(built));
    }
    // A null string means success, so an empty but non-null text still counts as a failure. When
    // both reads fail, the figures' error is the one reported.
    const QString error = !figures.error.isNull() ? figures.error : all.error;
    figuresPending.set(false);
    _endFill(generation, error);
    co_return error.isNull();
}

// True only when nothing failed and no newer load took over; loadAll() and resetFilters() set the
// preset key on that answer alone.
QCoro::Task<bool> SalesMovementReportController::_loadA(std::optional<QDate> from, std::optional<QDate> to, _OnFailure onFailure)
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return false;
    QPointer<SalesMovementReportController> self(this);
    // Loading in parts needs all three fetches and no period B. Otherwise period A arrives as one
    // report, and period B after it.
    if (fetchFirstRows && fetchFigures && fetchInvoices && !periodB.get())
        co_return co_await _loadInParts(*generation, from, to, onFailure == _OnFailure::clearAll);
    Outcome<SalesMovementReportDataModel> a = co_await _attempt(fetchReport(from, to, _tokens(), true));
    if (!self || !_isCurrent(*generation))
        co_return false;
    QString error = a.error;
    if (a.value) {
        _Built built = co_await _journalOf(a.value->rows, a.value->lines, journalEntries.get(), rows.get(), std::move(a.value->journal));
        if (!self || !_isCurrent(*generation))
            co_return false;
        // The report is moved from here, so a.value must not be read for its contents afterwards.
        _assign(std::move(*a.value), std::move(built));
        // Period B, when chosen: its summary and daily series, without lines.
        summaryB.set(std::nullopt);
        // The previous comparison is removed before the next is fetched, so the new period A is
        // not shown beside old figures while waiting.
        seriesB.set({});
        if (const std::optional<Range> b = periodB.get()) {
            const Outcome<SalesMovementReportDataModel> second = co_await _attempt(fetchReport(b->first, b->second, _tokens(), false));
            if (!self || !_isCurrent(*generation))
                co_return false;
            if (second.value) {
                summaryB.set(second.value->summary);
                seriesB.set(second.value->dailySeries);
            }
            // Period A is already stored by now, yet this error still makes the load a failed one,
            // and with clearAll _finish() empties period A too.
            error = second.error;
        }
    }
    _finish(*generation, error, onFailure == _OnFailure::clearAll);
    co_return error.isNull();
}

QCoro::Task<void> SalesMovementReportController::loadAll()
{
    QPointer<SalesMovementReportController> self(this);
    const bool ok = co_await _loadA(std::nullopt, std::nullopt, _OnFailure::clearAll);
    // Set only after success, so a failed or overtaken load leaves the key as it was.
    if (self && ok)
        presetKey.set(QStringLiteral("allTime"));
}

QCoro::Task<void> SalesMovementReportController::applyDateFilter(std::optional<QDate> from, std::optional<QDate> to,
                                                                 QString labelKey, std::optional<QStringList> methods)
{
    // The choice is stored before the load and stays even if the load fails.
    fromDate.set(from);
    toDate.set(to);
    presetKey.set(labelKey);
    // No list keeps the methods already chosen, while an empty list removes them, after which
    // _tokens() sends none.
    if (methods)
        selectedPaymentMethods.set(*methods);
    co_await _loadA(from, to, _OnFailure::keep);
}

QCoro::Task<void> SalesMovementReportController::applyPreset(QString key)
{
    // A preset describes a single period. The comparison must go before the load, because _loadA()
    // reads periodB to pick its route.
    periodB.set(std::nullopt);
    const QDate today = Clock::now().date();
    std::optional<QDate> from;
    std::optional<QDate> to;
    if (key == QLatin1String("today")) {
        from = today;
        to = today;
    } else if (key == QLatin1String("thisWeek")) {
        // The remainder turns Sunday's 7 into 0: a Wednesday (3) goes back three days, a Sunday
        // none.
        from = today.addDays(-(today.dayOfWeek() % 7)); // Qt counts Monday 1 … Sunday 7
        to = today;
    } else if (key == QLatin1String("thisMonth")) {
        from = QDate(today.year(), today.month(), 1);
        to = today;
    }
    // No methods are passed, so the payment-method filter survives a change of preset.
    co_await applyDateFilter(from, to, key);
}

QCoro::Task<void> SalesMovementReportController::applyPeriods(std::optional<QDate> from, std::optional<QDate> to,
                                                              std::optional<QDate> secondFrom, std::optional<QDate> secondTo)
{
    // One date is enough to start a comparison; the other bound is then passed on as empty.
    if (secondFrom || secondTo)
        periodB.set(Range{secondFrom, secondTo});
    else
        periodB.set(std::nullopt);
    co_await applyDateFilter(from, to);
}

QCoro::Task<void> SalesMovementReportController::resetPeriods()
{
    // This key matches no branch of applyPreset(), so both dates stay empty. The payment methods
    // stay chosen, unlike in resetFilters().
    co_await applyPreset(QStringLiteral("allTime"));
}

QCoro::Task<void> SalesMovementReportController::resetFilters()
{
    _setFilter(std::nullopt, std::nullopt, {});
    periodB.set(std::nullopt);
    QPointer<SalesMovementReportController> self(this);
    // With keep, a failure leaves the report on screen although the filter is already reset.
    const bool ok = co_await _loadA(std::nullopt, std::nullopt, _OnFailure::keep);
    if (!self || !ok)
        co_return;
    presetKey.set(QStringLiteral("allTime"));
    summaryB.set(std::nullopt);
    seriesB.set({});
}

double SalesMovementReportController::totalA() const
{
    double total = 0;
    for (const SalesChartPointModel &p : seriesA.get())
        total += p.value;
    return total;
}

double SalesMovementReportController::totalB() const
{
    double total = 0;
    for (const SalesChartPointModel &p : seriesB.get())
        total += p.value;
    return total;
}

std::optional<SalesChartPointModel> SalesMovementReportController::peakDayA() const
{
    // The strict comparison keeps the earliest of equal days: for 50, 80, 80 the first 80 is the
    // peak. An empty series has none.
    std::optional<SalesChartPointModel> peak;
    for (const SalesChartPointModel &p : seriesA.get())
        if (!peak || p.value > peak->value)
            peak = p;
    return peak;
}

QList<SalesChartPointModel> SalesMovementReportController::_fill(const QList<SalesChartPointModel> &series,
                                                                 std::optional<QDate> from, std::optional<QDate> to)
{
    if (series.isEmpty())
        return series;
    const auto day = [](const QString &label) { return QDate::fromString(label, QStringLiteral("yyyy-MM-dd")); };
    QDate start;
    QDate end;
    if (!from || !to) {
        // The first and last labels are the ends only when the series runs in date order.
        start = day(series.first().label);
        if (!start.isValid())
            start = QDate(2000, 1, 1);
        end = day(series.last().label);
        if (!end.isValid())
            end = start;
    } else {
        start = *from;
        end = *to;
    }
    const qint64 span = start.daysTo(end);
    // The span counts steps between days, so 180 still allows 181 points. From the 1st to the 3rd
    // it is 2 and gives three points.
    if (span < 0 || span > 180)
        return series;
    QHash<QString, double> byLabel;
    // insert() replaces, so of points with the same label the last one counts.
    for (const SalesChartPointModel &p : series)
        byLabel.insert(p.label, p.value);
    QList<SalesChartPointModel> filled;
    filled.reserve(span + 1);
    for (qint64 i = 0; i <= span; ++i) {
        const QString label = start.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
        // With points on the 1st and 3rd, the 2nd gets 0. Points outside the range are left out,
        // as only generated labels are looked up.
        filled.append({label, byLabel.value(label, 0)});
    }
    return filled;
}

QList<SalesChartPointModel> SalesMovementReportController::filledSeriesA() const
{
    return _fill(seriesA.get(), fromDate.get(), toDate.get());
}

QList<SalesChartPointModel> SalesMovementReportController::filledSeriesB() const
{
    const std::optional<Range> b = periodB.get();
    if (!b)
        return {};
    return _fill(seriesB.get(), b->first, b->second);
}

QList<BarChartGroupData> SalesMovementReportController::salesEmployeeBarGroups() const
{
    return _barGroups(employeeSeries.get(), kSalesColor);
}

LegendItemData SalesMovementReportController::salesEmployeeLegend() const
{
    return {kSalesColor, tx(u"المبيعات", u"Sales", u"Satışlar")};
}
