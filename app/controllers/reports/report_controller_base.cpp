/*
 * Ends loads by generation and lets callers with the same key wait on one running load.
 * _loadShared joins a registered load or begins and registers a new one, and the fetch must end
 * its token with finish or the waiters stay suspended.
 */
#include "controllers/reports/report_controller_base.h"

#include <QCoroFuture>

ReportControllerBase::ReportControllerBase(QString permission, QObject *parent)
    : ReportDataController([permission] { return hasReportPermission(permission); }, parent)
{
}

bool ReportControllerBase::hasReportPermission(const QString &permission)
{
    return hasReportRight(permission, false);
}

void ReportControllerBase::_finish(int generation, const QString &error, bool clearOnFailure)
{
    if (!_isCurrent(generation))
        return;
    // The data are emptied before _endLoad emits changed, so rebuilt screens don't show the old
    // rows.
    if (!error.isNull() && clearOnFailure)
        _clearData();
    _endLoad(error);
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
    // A forced load may have registered itself meanwhile; the older one then completes its own
    // waiters but leaves the newer registration joinable.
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
    // Registered after the right check, so a denied load leaves nothing to join.
    std::shared_ptr<QPromise<void>> load = inFlight.start(key);
    QFuture<void> done = load->future();
    QCoro::connect(fetch(*generation, load), this, [] {});
    co_await done;
}
