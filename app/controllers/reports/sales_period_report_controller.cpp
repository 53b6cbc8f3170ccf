/*
 * Keeps the preset and days of a period report and starts its loads. Each change stores the days
 * first and then calls _fetch(), which a subclass implements; _loadWith() reads the days from the
 * observables, so that order matters.
 */
#include "controllers/reports/sales_period_report_controller.h"

#include "controllers/reports/sales_report_controller_base.h"
#include "core/utils/clock.h"

SalesPeriodReportController::SalesPeriodReportController(QObject *parent)
    : ReportDataController(&SalesReportControllerBase::hasSalesReportPermission, parent)
{
}

SalesPeriodReportController::Range SalesPeriodReportController::presetRange(const QString &key, const QDateTime &now)
{
    const QDate today = now.date();
    if (key == QLatin1String("today"))
        return {today, today};
    if (key == QLatin1String("thisWeek")) {
        // Monday is 1 … Sunday 7: days back to the last Saturday.
        const int back = (today.dayOfWeek() + 1) % 7;
        // Saturday (6) gives 0 days back, Sunday (7) gives 1 and Friday (5) gives 6.
        return {today.addDays(-back), today};
    }
    if (key == QLatin1String("thisMonth"))
        return {QDate(today.year(), today.month(), 1), today};
    return {std::nullopt, std::nullopt};
}

void SalesPeriodReportController::onInit()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> SalesPeriodReportController::load()
{
    co_await _fetch();
}

QCoro::Task<void> SalesPeriodReportController::applyPreset(QString key)
{
    // The clock is read once, so both ends come from the same calendar day.
    const Range range = presetRange(key, Clock::now());
    fromDate.set(range.first);
    toDate.set(range.second);
    presetKey.set(key);
    co_await _fetch();
}

QCoro::Task<void> SalesPeriodReportController::applyCustomRange(Dates from, Dates to)
{
    fromDate.set(from);
    toDate.set(to);
    presetKey.set(QStringLiteral("custom"));
    co_await _fetch();
}

QCoro::Task<void> SalesPeriodReportController::resetPeriod()
{
    // This key has no days in presetRange(), so both bounds are emptied before the load.
    co_await applyPreset(QStringLiteral("allTime"));
}
