/*
 * Drives the loading and filling flags of a report load. _beginLoad hands out a generation,
 * _showFirstRows and _endFill ignore a generation that is no longer the newest, and _endLoad
 * checks none, so its caller must do that first.
 */
#include "controllers/reports/report_data_controller.h"

#include "bindings/registry.h"
#include "core/localization/access_texts.h"
#include "services/auth/auth_service.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

ReportDataController::ReportDataController(std::function<bool()> allowed, QObject *parent)
    : QObject(parent), canView(std::move(allowed))
{
}

bool ReportDataController::hasReportRight(const QString &key, bool withCostPrices)
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    const AuthService &auth = Registry::instance().get<AuthService>();
    return auth.hasReportPermission(key) && (!withCostPrices || auth.canViewCostPrices());
}

QCoro::Task<void> ReportDataController::untilFilled()
{
    // The flag is read every 50 ms, so that the wait also ends when the controller is deleted
    // meanwhile (a signal awaited with a time-out can fire into a wait already ended).
    for (QPointer<ReportDataController> self(this); self && self->isFilling.get();)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}

std::optional<int> ReportDataController::_beginLoad()
{
    // Counted up before the right is checked, so a denied load also outdates one still running,
    // which can't bring its data back after _clearData.
    const int generation = ++generation_;
    if (!canView || !canView()) {
        _clearData();
        errorMessage.set(AccessTexts::accessDeniedMessage());
        isFilling.set(false);
        isLoading.set(false);
        emit changed();
        return std::nullopt;
    }
    // A fill cut short by this load can't switch its flag off itself, because _endFill returns
    // early for an old generation.
    isFilling.set(false);
    isLoading.set(true);
    errorMessage.set(QString());
    emit changed();
    return generation;
}

void ReportDataController::_endLoad(const QString &error)
{
    // Null means success; an exception with an empty text gives a non-null string and still counts
    // as a failure.
    if (!error.isNull())
        errorMessage.set(error);
    isFilling.set(false);
    isLoading.set(false);
    emit changed();
}

void ReportDataController::_showFirstRows(int generation)
{
    if (!_isCurrent(generation))
        return;
    // Filling goes on before loading goes off, so no reader finds both flags off in between.
    isFilling.set(true);
    isLoading.set(false);
    emit changed();
}

void ReportDataController::_endFill(int generation, const QString &error)
{
    if (!_isCurrent(generation))
        return;
    if (!error.isNull()) {
        _endLoad(error);
        return;
    }
    isFilling.set(false);
    emit filled();
}
