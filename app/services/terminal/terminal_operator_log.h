#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The operator to whom queued writes are attributed; both fields empty means nobody. The grant id
// is never logged or shown.
struct OperatorActor {
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;
    bool isEmpty() const { return !actorUserId; }
    bool operator==(const OperatorActor &) const = default;
};

// From firstCrudId on (up to the next window), queued entries belong to actor.
struct OperatorWindow {
    qint64 firstCrudId = 0;
    OperatorActor actor;
    bool operator==(const OperatorWindow &) const = default;
};

// Called once per distinct pair of values when the queue ids went back below the log.
std::function<void(const QString &message)> &onOperatorIdReset();

QCoro::Task<QList<OperatorWindow>> loadOperatorWindows(syncdb::Database &db);
inline QCoro::Task<QList<OperatorWindow>> loadOperatorWindows(syncdb::Database *db) { return loadOperatorWindows(*db); }
QCoro::Task<OperatorActor> currentWindowActor(syncdb::Database &db);
QCoro::Task<OperatorActor> currentWindowActorInTx(syncdb::WriteContext &tx);

// The actor of queued entry crudId: the window with the greatest start not above it, else nobody.
OperatorActor operatorActorForCrudId(const QList<OperatorWindow> &windows, qint64 crudId);

// Opens a window for actor at the next queue id in one write transaction, ends the open session,
// then runs step inside the same transaction. Returns the window's first queue id.
QCoro::Task<qint64> switchOperator(syncdb::Database &db, OperatorActor actor,
                                   std::function<QCoro::Task<void>(syncdb::WriteContext &)> step, QDateTime time,
                                   std::optional<QString> sessionId);
QCoro::Task<bool> writeTerminatingWindowInTx(syncdb::WriteContext &tx, bool closeSession = true);
QCoro::Task<bool> closeOperatorSessionInTx(syncdb::WriteContext &tx, QDateTime time);
QCoro::Task<bool> healStaleOperatorWindow(syncdb::Database &db, std::optional<QString> userId,
                                          std::optional<QString> organizationId);
QCoro::Task<void> pruneOperatorWindowsInTx(syncdb::WriteContext &tx);

// Tests: forget the remembered reset key.
void resetOperatorIdResetKeyForTests();
