#include "services/products/index_freshness.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QCoroSignal>

IndexFreshness::IndexFreshness(QString name, Hooks hooks) : name_(std::move(name)), hooks_(std::move(hooks)) {}

QCoro::Task<void> IndexFreshness::awaitRun(std::shared_ptr<Run> run)
{
    if (!run->done)
        co_await qCoro(run.get(), &Run::finished);
    if (run->error)
        std::rethrow_exception(run->error);
}

QCoro::Task<void> IndexFreshness::drive(std::shared_ptr<Run> run)
{
    std::exception_ptr error;
    try {
        co_await hooks_.refresh();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        lastRefreshMs_ = Clock::nowMs();
    if (inFlight_ == run)
        inFlight_.reset();
    run->finish(error);
}

QCoro::Task<void> IndexFreshness::ensureFresh(bool force)
{
    std::shared_ptr<Run> run = inFlight_;
    if (!run) {
        if (!force && lastRefreshMs_ && Clock::nowMs() - *lastRefreshMs_ < skipMs)
            co_return;
        run = std::make_shared<Run>();
        inFlight_ = run;
        startDetached(drive(run));
    }
    co_await awaitRun(run);
}

void IndexFreshness::background(const QString &context)
{
    auto body = [](IndexFreshness *self, QString context) -> QCoro::Task<void> {
        try {
            co_await self->ensureFresh();
        } catch (const std::exception &e) {
            AppErrors::report(e, context);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), context);
        }
    };
    startDetached(body(this, context));
}

QCoro::Task<void> IndexFreshness::ensureUsable()
{
    if (!usableChecked_) {
        const bool hasRows = co_await hooks_.hasRows();
        usableChecked_ = true;
        if (!hasRows) {
            co_await ensureFresh();
            co_return;
        }
    }
    background(name_ + QStringLiteral(".ensureUsable"));
}

void IndexFreshness::warmUp() { background(name_ + QStringLiteral(".warmUp")); }

void IndexFreshness::attachWarmup()
{
    if (warmupAttached_)
        return;
    warmupAttached_ = true;
    Observable<bool> &notifier = PowerSyncManager::isInitializedNotifier();
    QObject::connect(&notifier, &ObservableBase::changed, &notifier, [this] { _onPowerSyncInit(); });
    if (notifier.get())
        warmUp();
}

void IndexFreshness::_onPowerSyncInit()
{
    if (!PowerSyncManager::isInitializedNotifier().get())
        return;
    usableChecked_ = false;
    warmUp();
}

void IndexFreshness::resetForTests()
{
    inFlight_.reset();
    lastRefreshMs_.reset();
    usableChecked_ = false;
}
