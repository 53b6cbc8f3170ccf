/*
 * Records which operator was active for which stretch of the upload queue. Each window starts at a
 * queue id and reaches to the next window's start, so an entry's actor is found by its id alone.
 * Switching or ending an operator detaches the open session from the newest window, writes a new
 * window at the next id and prunes windows that no queued entry needs. These steps share one
 * transaction, so that no entry can slip in between reading the next id and writing the window.
 */
#include "services/terminal/terminal_operator_log.h"

#include "core/error/app_errors.h"
#include "core/utils/clock.h"

namespace {

QString utcIso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

std::optional<QString> textOrNothing(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toString();
}

QString &resetKey()
{
    // Remembers the last reported mismatch for the life of the process, so that repeated loads do
    // not report it again.
    static QString key;
    return key;
}

QCoro::Task<qint64> nextCrudId(syncdb::WriteContext &tx)
{
    // Reads the sequence, not MAX(id), because SQLite keeps it when the rows are deleted: after
    // ids up to 41 were sent and removed, the next id is still 42. With no sequence row yet the
    // result is 1.
    const syncdb::Row row = co_await tx.get(QStringLiteral(
        "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'ps_crud'), 0) + 1 AS next_id"));
    co_return row.value(QStringLiteral("next_id")).toLongLong();
}

// Detaches the open session from the newest window and returns its id.
QCoro::Task<std::optional<QString>> takeOpenSession(syncdb::WriteContext &tx)
{
    const std::optional<syncdb::Row> row = co_await tx.getOptional(
        QStringLiteral("SELECT id, session_id FROM terminal_operator_log ORDER BY first_crud_id DESC LIMIT 1"));
    if (!row)
        co_return std::nullopt;
    const std::optional<QString> session = textOrNothing(row->value(QStringLiteral("session_id")));
    if (!session)
        co_return std::nullopt;
    const QVariantList params{row->value(QStringLiteral("id"))};
    // Clearing the id here means a second call finds nothing, so one session cannot have its end
    // queued twice.
    co_await tx.execute(QStringLiteral("UPDATE terminal_operator_log SET session_id = NULL WHERE id = ?"), params);
    co_return session;
}

QCoro::Task<void> queueSessionEnd(syncdb::WriteContext &tx, QString sessionId, QDateTime time)
{
    const QString at = utcIso(time);
    const QVariantList params{sessionId, at, at};
    co_await tx.execute(QStringLiteral("INSERT INTO powersync_crud (op, id, type, data) VALUES ('PATCH', ?, "
                                       "'terminal_operator_sessions', json_object('ended_at', ?, 'updated_at', ?))"),
                        params);
}

// A window without a user is written with no grant and no session either, even if the caller
// passed them.
QVariantList windowParams(qint64 firstCrudId, const OperatorActor &actor, const QDateTime &time,
                          const std::optional<QString> &sessionId)
{
    const bool hasUser = actor.actorUserId.has_value();
    return QVariantList{firstCrudId, hasUser ? QVariant(*actor.actorUserId) : QVariant(),
                        hasUser && actor.actorGrantId ? QVariant(*actor.actorGrantId) : QVariant(), utcIso(time),
                        hasUser && sessionId ? QVariant(*sessionId) : QVariant()};
}

QCoro::Task<void> openWindow(syncdb::WriteContext &tx, qint64 firstCrudId, OperatorActor actor, QDateTime time,
                             std::optional<QString> sessionId)
{
    const QVariantList del{firstCrudId};
    // Keeps start ids unique and ascending. Two switches with nothing queued between them both
    // start at 42, and the later one replaces the earlier. If the sequence was reset and the next
    // id is 6, old windows from 6 upwards go too, since they would claim new entries.
    co_await tx.execute(QStringLiteral("DELETE FROM terminal_operator_log WHERE first_crud_id >= ?"), del);
    const QVariantList params = windowParams(firstCrudId, actor, time, sessionId);
    co_await tx.execute(QStringLiteral("INSERT INTO terminal_operator_log (id, first_crud_id, actor_user_id, "
                                       "actor_grant_id, started_at, session_id) VALUES (uuid(), ?, ?, ?, ?, ?)"),
                        params);
    co_await pruneOperatorWindowsInTx(tx);
}

OperatorActor actorOfRow(const syncdb::Row &row)
{
    OperatorActor actor;
    actor.actorUserId = textOrNothing(row.value(QStringLiteral("actor_user_id")));
    if (actor.actorUserId)
        actor.actorGrantId = textOrNothing(row.value(QStringLiteral("actor_grant_id")));
    return actor;
}

const QString kNewestActor = QStringLiteral(
    "SELECT actor_user_id, actor_grant_id FROM terminal_operator_log ORDER BY first_crud_id DESC LIMIT 1");

} // namespace

std::function<void(const QString &)> &onOperatorIdReset()
{
    static std::function<void(const QString &)> hook = [](const QString &message) {
        AppErrors::report(QStringLiteral("StateError: ") + message, QStringLiteral("terminal_operator_log.id_reset"));
    };
    return hook;
}

void resetOperatorIdResetKeyForTests() { resetKey().clear(); }

QCoro::Task<QList<OperatorWindow>> loadOperatorWindows(syncdb::Database &db)
{
    // The queue's sequence comes with the windows, from the same read.
    const syncdb::Rows rows = co_await db.getAll(QStringLiteral(
        "SELECT first_crud_id, actor_user_id, actor_grant_id, "
        "COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'ps_crud'), 0) AS seq "
        "FROM terminal_operator_log ORDER BY first_crud_id ASC"));
    QList<OperatorWindow> windows;
    if (rows.isEmpty())
        co_return windows;
    for (const syncdb::Row &row : rows)
        windows.append(OperatorWindow{row.value(QStringLiteral("first_crud_id")).toLongLong(), actorOfRow(row)});
    const qint64 seq = rows.first().value(QStringLiteral("seq")).toLongLong();
    const qint64 newest = windows.last().firstCrudId;
    // A window opens at seq + 1, so a start of 42 is in order with a seq of 41 or more. A seq of 5
    // is below 41 and means that the ids began again, so the windows no longer match the entries.
    if (seq < newest - 1) {
        const QString key = QString::number(seq) + QLatin1Char('/') + QString::number(newest);
        if (key != resetKey()) {
            resetKey() = key;
            if (onOperatorIdReset())
                onOperatorIdReset()(QStringLiteral("❌ terminal_operator_log ahead of ps_crud: seq=") +
                                    QString::number(seq) + QStringLiteral(" < max(first_crud_id)-1=") +
                                    QString::number(newest - 1) +
                                    QStringLiteral(" — ps_crud ids were reset; actor attribution for new ops is "
                                                   "unreliable (not guessed)"));
        }
    }
    co_return windows;
}

// Needs the windows in ascending order, as loadOperatorWindows returns them. With starts 10 for A
// and 20 for B, id 15 gives A, id 20 gives B, and id 9 gives an empty actor because no window
// covers it.
OperatorActor operatorActorForCrudId(const QList<OperatorWindow> &windows, qint64 crudId)
{
    OperatorActor actor;
    for (const OperatorWindow &w : windows) {
        if (w.firstCrudId > crudId)
            break;
        actor = w.actor;
    }
    return actor;
}

QCoro::Task<OperatorActor> currentWindowActor(syncdb::Database &db)
{
    // An empty log and a newest window without a user both yield an empty actor.
    const std::optional<syncdb::Row> row = co_await db.getOptional(kNewestActor);
    OperatorActor actor = row ? actorOfRow(*row) : OperatorActor{};
    co_return actor;
}

QCoro::Task<OperatorActor> currentWindowActorInTx(syncdb::WriteContext &tx)
{
    const std::optional<syncdb::Row> row = co_await tx.getOptional(kNewestActor);
    OperatorActor actor = row ? actorOfRow(*row) : OperatorActor{};
    co_return actor;
}

QCoro::Task<qint64> switchOperator(syncdb::Database &db, OperatorActor actor,
                                   std::function<QCoro::Task<void>(syncdb::WriteContext &)> step, QDateTime time,
                                   std::optional<QString> sessionId)
{
    qint64 first = 0;
    // Kept in a named local because the coroutine reads its captures through this object, which
    // must live until the transaction has been awaited.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        first = co_await nextCrudId(tx);
        // Must run before openWindow, which makes another window the newest and may delete the row
        // that holds the session id.
        const std::optional<QString> previous = co_await takeOpenSession(tx);
        co_await openWindow(tx, first, actor, time, sessionId);
        // The id in first was taken before this entry is queued, so the old session's end and
        // whatever step writes fall into the new window.
        if (previous)
            co_await queueSessionEnd(tx, *previous, time);
        if (step)
            co_await step(tx);
    };
    co_await db.writeTransaction(body);
    co_return first;
}

QCoro::Task<bool> closeOperatorSessionInTx(syncdb::WriteContext &tx, QDateTime time)
{
    const std::optional<QString> session = co_await takeOpenSession(tx);
    if (!session)
        co_return false;
    co_await queueSessionEnd(tx, *session, time);
    co_return true;
}

// Ends the current operator's stretch with a window that has no actor, and returns whether one was
// written. With closeSession the session's end is queued; without it the session id is simply
// dropped.
QCoro::Task<bool> writeTerminatingWindowInTx(syncdb::WriteContext &tx, bool closeSession)
{
    const QDateTime now = Clock::now();
    // Done before the next id is read, so a queued session end still belongs to the leaving
    // operator: it takes id 42 and the empty window starts at 43.
    if (closeSession)
        co_await closeOperatorSessionInTx(tx, now);
    else
        co_await takeOpenSession(tx);
    const std::optional<syncdb::Row> row = co_await tx.getOptional(
        QStringLiteral("SELECT actor_user_id FROM terminal_operator_log ORDER BY first_crud_id DESC LIMIT 1"));
    // The newest window already has no actor, or there is none, so another empty window would add
    // nothing. The session has been detached all the same.
    if (!row || !textOrNothing(row->value(QStringLiteral("actor_user_id"))))
        co_return false;
    const qint64 next = co_await nextCrudId(tx);
    const OperatorActor nobody;
    co_await openWindow(tx, next, nobody, now, std::nullopt);
    co_return true;
}

// Closes a window whose operator should no longer be active. The window stays only if the employee
// row of this user and organisation exists, is not deleted, and is both marked as a terminal and
// activated. A missing user or organisation id counts as stale. Returns true only if a closing
// window was written.
QCoro::Task<bool> healStaleOperatorWindow(syncdb::Database &db, std::optional<QString> userId,
                                          std::optional<QString> organizationId)
{
    const OperatorActor actor = co_await currentWindowActor(db);
    if (actor.isEmpty())
        co_return false;
    if (userId && organizationId) {
        const QVariantList params{*userId, *organizationId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(
            QStringLiteral("SELECT is_terminal, terminal_activated_at FROM employees WHERE user_id = ? AND "
                           "organization_id = ? AND deleted_at IS NULL LIMIT 1"),
            params);
        if (row && row->value(QStringLiteral("is_terminal")).toLongLong() == 1 &&
            !row->value(QStringLiteral("terminal_activated_at")).isNull())
            co_return false;
    }
    bool written = false;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&written](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // Passes false, so the session is detached and no end is queued for it.
        written = co_await writeTerminatingWindowInTx(tx, false);
    };
    co_await db.writeTransaction(body);
    co_return written;
}

// Drops windows that lie wholly before the oldest queued entry. With starts 10, 20, 30 and oldest
// id 25, the window at 20 covers it, so only 10 is deleted.
QCoro::Task<void> pruneOperatorWindowsInTx(syncdb::WriteContext &tx)
{
    const syncdb::Row stats = co_await tx.get(QStringLiteral(
        "SELECT (SELECT MIN(id) FROM ps_crud) AS min_crud, (SELECT MAX(first_crud_id) FROM terminal_operator_log) "
        "AS max_first"));
    const QVariant maxFirst = stats.value(QStringLiteral("max_first"));
    if (maxFirst.isNull())
        co_return; // an empty log
    const QVariant minCrud = stats.value(QStringLiteral("min_crud"));
    qint64 keepFrom = 0;
    if (minCrud.isNull()) {
        // With an empty queue only the newest window matters, as it will cover the entries to
        // come.
        keepFrom = maxFirst.toLongLong();
    } else {
        const QVariantList params{minCrud};
        const syncdb::Row covering = co_await tx.get(
            QStringLiteral("SELECT MAX(first_crud_id) AS f FROM terminal_operator_log WHERE first_crud_id <= ?"), params);
        // If the oldest entry precedes all windows, its own id becomes the bound. Every start is
        // then above it and nothing is deleted.
        keepFrom = covering.value(QStringLiteral("f")).isNull() ? minCrud.toLongLong()
                                                                : covering.value(QStringLiteral("f")).toLongLong();
    }
    const QVariantList params{keepFrom};
    co_await tx.execute(QStringLiteral("DELETE FROM terminal_operator_log WHERE first_crud_id < ?"), params);
}
