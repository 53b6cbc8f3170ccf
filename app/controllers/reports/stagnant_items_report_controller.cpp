#include "controllers/reports/stagnant_items_report_controller.h"

#include "services/reports_service.h"

#include <QPointer>

StagnantItemsReportController::StagnantItemsReportController(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_items"), parent), loader(&ReportsService::getStagnantItemsReport),
      firstRowsLoader(&ReportsService::getStagnantItemsFirstRows)
{
}

void StagnantItemsReportController::onInit()
{
    QCoro::connect(load(), this, [] {});
}

void StagnantItemsReportController::_clearData()
{
    summary.set({});
    _replace(rows, {});
}

QCoro::Task<void> StagnantItemsReportController::load()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation) {
        chartPage.set(0);
        co_return;
    }
    QPointer<StagnantItemsReportController> self(this);
    When from;
    When to;
    std::optional<int> days = presetDays.get();
    if (!days && isCustom()) {
        from = customFrom.get();
        to = customTo.get();
    }
    // Over all time the first screen of rows is read apart and shown while the whole is read beside
    // it: the first rows' few short reads take the reader the whole's two long ones leave free, so
    // neither waits for the other.
    std::optional<QCoro::Task<Outcome<QList<StagnantItemRowModel>>>> first;
    if (!days && !isCustom() && firstRowsLoader)
        first.emplace(attempt(firstRowsLoader(kFirstRows)));
    QCoro::Task<Outcome<StagnantItemsReportData>> whole = attempt(loader(from, to, days));
    if (first) {
        const Outcome<QList<StagnantItemRowModel>> shown = co_await std::move(*first);
        // No first rows (none in stock, or their read failed) shows nothing before the whole.
        if (self && _isCurrent(*generation) && shown.value && !shown.value->isEmpty()) {
            summary.set({});
            _replace(rows, *shown.value);
            chartPage.set(0);
            _showFirstRows(*generation);
        }
    }
    // The whole is awaited whatever came of the first rows: a running read is not left behind.
    Outcome<StagnantItemsReportData> outcome = co_await std::move(whole);
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        summary.set(outcome.value->summary);
        _replace(rows, std::move(outcome.value->rows));
    }
    if (isFilling.get()) {
        // The chart page chosen meanwhile stays: the rows shown first are the whole's first rows.
        if (!outcome.error.isNull())
            _finish(*generation, outcome.error, true);
        else
            _endFill(*generation, QString());
        co_return;
    }
    chartPage.set(0);
    _finish(*generation, outcome.error, true);
}

QCoro::Task<void> StagnantItemsReportController::applyPreset(int days)
{
    presetDays.set(days);
    customFrom.set(std::nullopt);
    customTo.set(std::nullopt);
    co_await load();
}

QCoro::Task<void> StagnantItemsReportController::applyCustomRange(When from, When to)
{
    if (!from && !to) {
        co_await reset();
        co_return;
    }
    if (from && to && *from > *to)
        std::swap(from, to);
    presetDays.set(std::nullopt);
    customFrom.set(from);
    customTo.set(to);
    co_await load();
}

QCoro::Task<void> StagnantItemsReportController::reset()
{
    presetDays.set(std::nullopt);
    customFrom.set(std::nullopt);
    customTo.set(std::nullopt);
    co_await load();
}

void StagnantItemsReportController::nextChartPage()
{
    if (hasNextChartPage())
        chartPage.set(chartPage.get() + 1);
}

void StagnantItemsReportController::previousChartPage()
{
    if (chartPage.get() > 0)
        chartPage.set(chartPage.get() - 1);
}
