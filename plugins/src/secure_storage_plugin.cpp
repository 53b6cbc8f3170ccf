/*
 * Answers read, write and delete calls on a method channel from the system's credential store. The
 * handler checks the key, builds the matching QtKeychain job and hands it to runJob, which returns
 * at once. The reply follows later from the event loop, through whichever comes first: the job's
 * finished signal or the timer.
 */
#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

namespace plugins {
namespace {
const QString kService = QStringLiteral("Kavelo");

// Runs one credential-store job under a time limit. Any error or time-out answers "unavailable"
// (or, for a read of a missing key, null), so the caller falls back to its file.
void runJob(QKeychain::Job *job, int timeoutMs, engine::MethodResult result, bool isRead)
{
    // As a child of the job, the timer is destroyed with it, so it cannot fire after the job is
    // gone.
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    // Both callbacks share this flag so that one call gets one reply: the first exchange returns
    // false and answers, the second returns true and leaves.
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, job, [result, done]() {
        if (std::exchange(*done, true))
            return;
        result.error(QStringLiteral("unavailable"), QStringLiteral("The credential store did not answer in time."));
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [job, result, done, isRead]() {
        if (std::exchange(*done, true))
            return;
        // The cast below is unchecked, so isRead may be true only for a ReadPasswordJob.
        if (job->error() == QKeychain::NoError) {
            if (isRead)
                result.success(static_cast<QKeychain::ReadPasswordJob *>(job)->textData());
            else
                result.success(true);
        } else if (job->error() == QKeychain::EntryNotFound) {
            // A delete of a missing key also ends here, with null rather than true.
            result.success(QVariant());
        } else {
            result.error(QStringLiteral("unavailable"), job->errorString());
        }
    });
    job->setAutoDelete(true);
    // The limit ends only the wait, not the job: a write reported as unavailable may still reach
    // the store.
    timer->start(timeoutMs);
    job->start();
}
} // namespace

// read {"key"} → text or null; write {"key","value"}; delete {"key"}.
void registerSecureStoragePlugin(engine::PluginRegistrar *registrar, int timeoutMs)
{
    engine::MethodChannel channel(registrar->messenger(), kSecureStorageChannel);
    channel.setMethodCallHandler([timeoutMs](const engine::MethodCall &call, engine::MethodResult result) {
        const QVariantMap a = call.arguments.toMap();
        const QString key = a.value(QStringLiteral("key")).toString();
        // Arguments that are not a map give an empty key too. This check precedes the method's, so
        // an unknown method without a key answers bad_args.
        if (key.isEmpty() && call.method != QLatin1String("isAvailable"))
            return result.error(QStringLiteral("bad_args"), QStringLiteral("key is required"));
        if (call.method == QLatin1String("read")) {
            auto *job = new QKeychain::ReadPasswordJob(kService);
            job->setKey(key);
            runJob(job, timeoutMs, result, true);
        } else if (call.method == QLatin1String("write")) {
            auto *job = new QKeychain::WritePasswordJob(kService);
            job->setKey(key);
            job->setTextData(a.value(QStringLiteral("value")).toString());
            runJob(job, timeoutMs, result, false);
        } else if (call.method == QLatin1String("delete")) {
            auto *job = new QKeychain::DeletePasswordJob(kService);
            job->setKey(key);
            runJob(job, timeoutMs, result, false);
        } else {
            result.notImplemented();
        }
    });
}

} // namespace plugins
