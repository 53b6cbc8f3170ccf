/*
 * Loads one supplier's sell-through data for a period and publishes it through observables.
 * Presets, custom ranges and resets end in _apply, which stores the period and then calls load. A
 * load can write twice, first with early rows and then with the full answer, and loadSeq keeps an
 * older load from overwriting a newer one.
 */
#include "controllers/reports/supplier_sell_through_controller.h"

#include "controllers/reports/report_data_controller.h"
#include "controllers/reports/sales_period_report_controller.h"
#include "core/utils/clock.h"
#include "services/reports_service.h"

#include <QPointer>

SupplierSellThroughController::SupplierSellThroughController(QString id, QObject *parent)
    : QObject(parent), supplierId(std::move(id)),
      fetchSellThrough([](QString supplier, Dates start, Dates end, SupplierSellThroughFirstRows firstRows) {
          return ReportsService::getSupplierSellThrough(start, std::move(supplier), end, std::move(firstRows));
      })
{
    // Forwards a change of any listed field to the controller's own signal. A new observable must
    // be added here, or its changes will not redraw the tab.
    for (ObservableBase *field : std::initializer_list<ObservableBase *>{&isLoading, &isFilling, &error, &presetKey, &from, &to, &summary, &rows,
                                                                         &settlement, &purchaseGap})
        connect(field, &ObservableBase::changed, this, &SupplierSellThroughController::changed);
}

void SupplierSellThroughController::store(const SupplierSellThroughData &data)
{
    summary.set(data.summary);
    rows.set(data.rows);
    settlement.set(data.settlement);
    purchaseGap.set(data.purchaseGap);
}

QCoro::Task<void> SupplierSellThroughController::load()
{
    const int seq = ++loadSeq;
    isFilling.set(false);
    isLoading.set(true);
    error.set(QString());
    QPointer<SupplierSellThroughController> self(this);
    // The first rows show at once, the loading flag off; the answer then replaces them.
    auto first = [self, seq](const SupplierSellThroughData &data) {
        if (!self || seq != self->loadSeq)
            return;
        self->store(data);
        // Filling goes on before loading goes off, so observers never see both flags off while the
        // rest is still being read.
        self->isFilling.set(true);
        self->isLoading.set(false);
    };
    auto running = fetchSellThrough(supplierId, from.get(), to.get(), first);
    const ReportDataController::Outcome<SupplierSellThroughData> outcome = co_await ReportDataController::attempt(std::move(running));
    // The tab may have closed, or a newer load started, while this one ran.
    if (!self || seq != loadSeq)
        co_return;
    if (outcome.value) {
        store(*outcome.value);
    } else {
        // A failure also removes any first rows already shown, so partial figures do not remain
        // beside the error.
        store(SupplierSellThroughData::empty);
        error.set(outcome.error);
    }
    isFilling.set(false);
    isLoading.set(false);
}

QCoro::Task<void> SupplierSellThroughController::applyPreset(QString key)
{
    // The range is worked out before the key is moved into _apply.
    const SalesPeriodReportController::Range range = SalesPeriodReportController::presetRange(key, Clock::now());
    co_await _apply(range.first, range.second, std::move(key));
}

QCoro::Task<void> SupplierSellThroughController::applyCustomRange(Dates start, Dates end)
{
    co_await _apply(start, end, QStringLiteral("custom"));
}

QCoro::Task<void> SupplierSellThroughController::resetPeriod()
{
    co_await applyPreset(QStringLiteral("allTime"));
}

QCoro::Task<void> SupplierSellThroughController::_apply(Dates start, Dates end, QString key)
{
    from.set(start);
    to.set(end);
    presetKey.set(std::move(key));
    co_await load();
}
