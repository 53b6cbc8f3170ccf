#include "controllers/reports/report_controller_base.h"

#include "bindings/registry.h"
#include "core/localization/access_texts.h"
#include "services/auth/auth_service.h"

#include <QCoroFuture>

ReportControllerBase::ReportControllerBase(QString permission, QObject *parent)
    : QObject(parent), permission_(std::move(permission))
{
    canViewReport = [permission = permission_] { return hasReportPermission(permission); };
}

bool ReportControllerBase::hasReportPermission(const QString &permission)
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return Registry::instance().get<AuthService>().hasReportPermission(permission);
}

std::optional<int> ReportControllerBase::_beginLoad()
{
    const int generation = ++generation_;
    if (!canViewReport || !canViewReport()) {
        _clearData();
        errorMessage.set(AccessTexts::accessDeniedMessage());
        isLoading.set(false);
        emit changed();
        return std::nullopt;
    }
    isLoading.set(true);
    errorMessage.set(QString());
    emit changed();
    return generation;
}

void ReportControllerBase::_finish(int generation, const QString &error, bool clearOnFailure)
{
    if (!_isCurrent(generation))
        return;
    if (!error.isNull()) {
        if (clearOnFailure)
            _clearData();
        errorMessage.set(error);
    }
    isLoading.set(false);
    emit changed();
}

std::optional<QFuture<void>> SharedReportLoad::join(const QString &key) const
{
    if (!load_ || key_ != key)
        return std::nullopt;
    return load_->future();
}

std::shared_ptr<QPromise<void>> SharedReportLoad::start(const QString &key)
{
    auto load = std::make_shared<QPromise<void>>();
    load->start();
    key_ = key;
    load_ = load;
    return load;
}

void SharedReportLoad::finish(const std::shared_ptr<QPromise<void>> &load)
{
    load->finish();
    if (load_ == load) {
        load_.reset();
        key_.clear();
    }
}

QCoro::Task<void> ReportControllerBase::_loadShared(SharedReportLoad &inFlight, QString key, bool forceRefresh,
                                                    SharedFetch fetch)
{
    if (!forceRefresh) {
        if (const std::optional<QFuture<void>> running = inFlight.join(key)) {
            QFuture<void> joined = *running;
            co_await joined;
            co_return;
        }
    }
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    std::shared_ptr<QPromise<void>> load = inFlight.start(key);
    QFuture<void> done = load->future();
    QCoro::connect(fetch(*generation, load), this, [] {});
    co_await done;
}
