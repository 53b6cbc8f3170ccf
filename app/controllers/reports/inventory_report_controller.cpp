/*
 * Loads the inventory report's summary and cards side by side and publishes them together. Each
 * load carries a generation number from _beginLoad, and its answer is dropped when the controller
 * is gone or that generation is no longer current.
 */
#include "controllers/reports/inventory_report_controller.h"

#include "services/reports/report_tasks.h"
#include "services/reports_service.h"

#include <QPointer>

InventoryReportController::InventoryReportController(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_inventory"), parent)
{
}

void InventoryReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

void InventoryReportController::_clearData()
{
    summary.set({});
    cards.set({});
}

QCoro::Task<void> InventoryReportController::loadAll()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<InventoryReportController> self(this);
    // Both reads are started before either is awaited, so the cards do not wait for the summary to
    // arrive.
    auto summaryLoad = ReportTasks::settle(ReportsService::getInventoryReportSummary());
    auto cardsLoad = ReportTasks::settle(ReportsService::getInventoryReportCards());
    ReportTasks::Settled<InventoryReportSummaryModel> totals = co_await std::move(summaryLoad);
    ReportTasks::Settled<QList<InventoryReportCardModel>> rows = co_await std::move(cardsLoad);
    if (!self || !_isCurrent(*generation))
        co_return;
    ReportTasks::FirstError failure;
    const InventoryReportSummaryModel summaryValue = failure.take(totals);
    QList<InventoryReportCardModel> cardList = failure.take(rows);
    QString error;
    try {
        // Raising comes before both sets: if either read failed, neither value is published and
        // the error text goes to _finish.
        failure.raise();
        summary.set(summaryValue);
        cards.set(std::move(cardList));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    _finish(*generation, error, true);
}
