/*
 * Probes a list of targets at the same time and reduces their answers to two remembered flags,
 * reachable and slow, which are signalled on change. The first listener starts a cycle in which
 * each finished probe restarts a single-shot timer that triggers the next one; link changes can
 * start a probe in between. Callers may also probe directly, and such a result updates the same
 * flags. The last unlisten stops the timer and the link watch.
 */
#include "core/api_helper/reachability_checker.h"

#include "core/config/env_config.h"
#include "core/platform/connectivity.h"
#include "core/utils/owned_wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

ReachabilityChecker::ReachabilityChecker(QList<Target> targets, int intervalMs, QObject *parent)
    : QObject(parent), targets_(std::move(targets)), nam_(new QNetworkAccessManager(this))
{
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Started again when a probe ends, so the interval counts from the last result and not from a
    // fixed beat.
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { probe(); });
}

ReachabilityChecker::~ReachabilityChecker() = default;

QList<ReachabilityChecker::Target> ReachabilityChecker::defaultTargets()
{
    return {{QUrl(QStringLiteral("https://one.one.one.one")), 5000},
            {QUrl(QStringLiteral("https://dns.google")), 5000}};
}

ReachabilityChecker &ReachabilityChecker::shared()
{
    static ReachabilityChecker *checker = nullptr;
    if (!checker) {
        QString api;
        QString sync;
        // The API address is read first, so it is kept if reading the sync address throws.
        try {
            api = EnvConfig::apiBaseUrl();
            sync = EnvConfig::powerSyncUrl();
        } catch (...) {
            // without an environment file the default targets serve
        }
        checker = buildReachabilityChecker(api, sync).release();
    }
    return *checker;
}

std::unique_ptr<ReachabilityChecker> buildReachabilityChecker(const QString &apiBaseUrl, const QString &syncUrl,
                                                              int timeoutMs, int intervalMs)
{
    QList<ReachabilityChecker::Target> targets;
    QStringList seen;
    for (const QString &address : {apiBaseUrl, syncUrl}) {
        if (seen.contains(address))
            continue;
        seen << address;
        const QUrl url(address, QUrl::StrictMode);
        // An empty address or one without a scheme, such as "host/path", is dropped here.
        if (url.isValid() && !url.isRelative() && !url.host().isEmpty())
            targets.append({url, timeoutMs});
    }
    if (targets.isEmpty())
        targets = ReachabilityChecker::defaultTargets();
    auto checker = std::make_unique<ReachabilityChecker>(targets, intervalMs);
    // The task runs on without being awaited. With no listener yet it sets lastStatus_ but emits
    // no statusChanged.
    checker->probe();
    return checker;
}

QCoro::Task<ReachabilityChecker::Answer> ReachabilityChecker::probeTarget(Target target)
{
    QNetworkRequest request(target.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam_->head(request);
    QPointer<QNetworkReply> guard(reply);
    // Sent means a connection is open to the target: a time-out after it is slowness, not absence.
    auto sent = std::make_shared<bool>(false);
    auto timedOut = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::requestSent, reply, [sent] { *sent = true; });
    // The reply is the timer's context, so the callback is dropped with it. The flag is set before
    // abort, which may resume the wait below.
    QTimer::singleShot(target.timeoutMs, reply, [guard, timedOut] {
        if (guard && !guard->isFinished()) {
            *timedOut = true;
            guard->abort();
        }
    });
    // A reply destroyed with its manager (the checker gone) never says it finished.
    if (!reply->isFinished())
        co_await signalWhileAlive(reply, &QNetworkReply::finished);
    if (!guard)
        co_return Answer::unreachable;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    // No status arrived. A time-out after the request was sent is slow; a time-out before that, or
    // any other failure, is unreachable.
    if (!status.isValid())
        co_return *timedOut && *sent ? Answer::slow : Answer::unreachable;
    const int code = status.toInt();
    co_return code >= 100 && code <= 599 ? Answer::answered : Answer::unreachable;
}

QCoro::Task<bool> ReachabilityChecker::probe()
{
    // The checker can be destroyed during the waits, so members are touched again only after this
    // pointer has been checked.
    QPointer<ReachabilityChecker> self(this);
    bool answered = false;
    bool slow = false;
    try {
        std::vector<QCoro::Task<Answer>> running;
        for (const Target &t : targets_)
            running.push_back(probeTarget(t)); // all started at once
        // The requests already run side by side, so two targets with 5 s limits take about 5 s
        // together, not 10.
        for (auto &task : running) {
            const Answer answer = co_await task;
            answered = answered || answer == Answer::answered;
            slow = slow || answer == Answer::slow;
        }
    } catch (...) {
        answered = false;
        slow = false;
    }
    const bool reachable = answered || slow;
    if (!self)
        co_return reachable;
    // One target in time outweighs a slow one: answered plus slow reports reachable and not slow.
    // Slow plus unreachable reports reachable and slow.
    reportSlow(!answered && slow);
    report(reachable);
    if (listeners_ > 0)
        timer_.start(); // every probe restarts the interval
    co_return reachable;
}

// Unlike statusChanged, this signal is emitted without listeners too.
void ReachabilityChecker::reportSlow(bool slow)
{
    if (lastSlow_ == slow)
        return;
    lastSlow_ = slow;
    emit slowChanged(slow);
}

// The status is remembered even when nobody listens; only the signal depends on listeners.
void ReachabilityChecker::report(bool connected)
{
    if (lastStatus_ && *lastStatus_ == connected)
        return;
    lastStatus_ = connected;
    if (listeners_ > 0)
        emit statusChanged(connected);
}

// Calls are counted, so each listen needs its own unlisten.
void ReachabilityChecker::listen()
{
    if (++listeners_ > 1)
        return;
    // The first probe after attaching always reports its result, also when it equals the result of
    // a probe nobody listened to.
    lastStatus_.reset();
    Connectivity::instance().watch();
    linkWatch_ = connect(&Connectivity::instance(), &Connectivity::linksChanged, this,
                         [this](const QStringList &kinds) { onLinksChanged(kinds); });
    probe();
}

void ReachabilityChecker::unlisten()
{
    // A surplus unlisten at zero is ignored, which keeps the count from going negative.
    if (listeners_ == 0 || --listeners_ > 0)
        return;
    timer_.stop();
    disconnect(linkWatch_);
    lastStatus_.reset();
}

void ReachabilityChecker::onLinksChanged(const QStringList &kinds)
{
    // "none" wins over other kinds in the same list and needs no probe. It also clears slow, since
    // no connection is left to be slow.
    if (kinds.contains(QLatin1String("none"))) {
        reportSlow(false);
        report(false);
        return;
    }
    static const QStringList real{QStringLiteral("wifi"), QStringLiteral("mobile"), QStringLiteral("ethernet"),
                                  QStringLiteral("vpn"), QStringLiteral("other")};
    // One known kind is enough, and returning after it keeps a list such as "wifi", "vpn" to a
    // single probe.
    for (const QString &k : kinds) {
        if (real.contains(k)) {
            probe();
            return;
        }
    }
}
