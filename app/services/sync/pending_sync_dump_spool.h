#pragma once

#include "core/utils/observable.h"
#include "services/sync/pending_sync_dump.h"
#include "services/sync/pending_sync_dump_service.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

enum class _RehydrateState { ok, missing, corrupt };

struct _RehydrateResult {
    _RehydrateState state = _RehydrateState::missing;
    std::optional<PendingSyncDump> dump;
};

// Keeps rescue dumps on disk until the server has them, and delivers them every 180 s once a
// signed-in session exists again.
class PendingSyncDumpSpool : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit PendingSyncDumpSpool(QObject *parent = nullptr);

    QCoro::Task<void> init();
    QCoro::Task<void> flush();
    QCoro::Task<std::optional<QString>> captureBeforeForcedTeardown();

    Observable<int> undeliveredCount{0};
    int flushIntervalMs = 180000;
    int captureLimitMs = 20000;

    // The delivery (of a dump with the token given), the session token, the signed-in user's id and
    // the selected pharmacy's. By default the rescue upload and the signed-in session; tests replace
    // them.
    std::function<QCoro::Task<PendingSyncDumpUploadResult>(PendingSyncDump, QString token)> upload;
    std::function<std::optional<QString>()> sessionToken;
    std::function<std::optional<QString>()> currentUserId;
    std::function<std::optional<QString>()> currentOrganizationId;
    std::function<QCoro::Task<std::optional<PendingSyncDump>>()> buildDump; // default: the builder

    QCoro::Task<std::optional<QString>> _capture();
    QCoro::Task<void> _add(PendingSyncDump dump);
    std::vector<Json> _entries() const;
    QCoro::Task<void> _save(std::vector<Json> list);
    QCoro::Task<void> _remove(QString reference, bool deleteFiles = true);
    QCoro::Task<void> _recordFailure(QString reference, PendingSyncDumpUploadResult result);
    _RehydrateResult _rehydrate(const Json &entry) const;
    static QString _folder();
    QCoro::Task<void> _captureInto(std::shared_ptr<std::optional<QString>> into);

private:
    bool initialised_ = false;
    bool flushing_ = false;
    QTimer timer_;
};
