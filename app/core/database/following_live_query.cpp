/*
 * Keeps a list in memory in step with the database, reading again only the touched rows where it
 * can. onTablesChanged gathers changed rowids in pending_, or sets whole_ when they cannot be
 * followed, and tells the gate. run then turns rowids into keys (touchedKeys), reads those rows
 * and fits them in (merge); if either step gives up, it reads the whole list. Because the object
 * may be deleted while a read is awaited, a QPointer to it is checked after the awaits before
 * members are used.
 */
#include "core/database/following_live_query.h"

#include <syncdb/database.h>
#include <syncdb/live_query_steps.h>

#include <QMetaObject>

#include <algorithm>

FollowingLiveQuery::FollowingLiveQuery(syncdb::Database *db, Definition definition, QObject *parent)
    : QObject(parent), db_(db), definition_(std::move(definition)), gate_(this, definition_.throttleMs, [this] { run(); })
{
    connect(db, &syncdb::Database::tablesChanged, this, &FollowingLiveQuery::onTablesChanged);
    // Started from the event loop, so that callers can connect to the signals first.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

QCoro::Task<void> FollowingLiveQuery::start()
{
    // The coroutine can outlive this object, so it watches itself through a guarded pointer.
    QPointer<FollowingLiveQuery> self(this);
    const std::optional<QSet<QString>> found = co_await syncdb::liveQueryTables(self, db_, definition_.sql);
    if (!found)
        co_return;
    tables_ = *found;
    ready_ = true;
    whole_ = true;
    gate_.want();
    co_await run();
}

void FollowingLiveQuery::onTablesChanged(const QSet<QString> &changed)
{
    // Changes before ready_ can be dropped: start asks for a whole read once the tables are known.
    if (!ready_ || !db_ || !tables_.intersects(changed))
        return;
    const std::optional<syncdb::ChangedRows> &rows = db_->committedRows();
    for (const QString &table : changed) {
        if (!tables_.contains(table))
            continue;
        if (!rows || !rows->followed(table) || !definition_.sources.contains(table)) {
            whole_ = true;
            continue;
        }
        // A set, so a row changed by several commits before the next run is looked up once.
        pending_[table].unite(rows->rowids.value(table));
    }
    gate_.changed();
}

QCoro::Task<std::optional<QStringList>> FollowingLiveQuery::touchedKeys(QHash<QString, QSet<qint64>> pending)
{
    QPointer<FollowingLiveQuery> self(this);
    QSet<QString> keys;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const KeySource source = definition_.sources.value(it.key());
        QList<qint64> rowids(it.value().cbegin(), it.value().cend());
        std::sort(rowids.begin(), rowids.end());
        // Within SQLite's 999 parameters a statement.
        const qsizetype chunk = std::max<qsizetype>(1, 900 - source.leading.size());
        // With 2 leading parameters a chunk holds 898 rowids, so 2000 rowids go in three
        // statements of 898, 898 and 204.
        for (qsizetype from = 0; from < rowids.size(); from += chunk) {
            const QList<qint64> part = rowids.mid(from, chunk);
            QVariantList params = source.leading;
            for (qint64 rowid : part)
                params << rowid;
            // Three rowids give "?, ?, ?" in place of %1, one mark for each value appended to
            // params.
            const QString sql = source.sql.arg(QStringLiteral("?, ").repeated(part.size() - 1) + QStringLiteral("?"));
            const syncdb::Rows found = co_await db_->getAll(sql, params);
            if (!self || !db_)
                co_return std::nullopt;
            for (const syncdb::Row &row : found)
                keys.insert(row.value(QStringLiteral("k")).toString());
            // Checked after each chunk to stop early; exactly maxKeys keys still pass.
            if (keys.size() > definition_.maxKeys)
                co_return std::nullopt;
        }
    }
    QStringList out(keys.cbegin(), keys.cend());
    out.sort();
    co_return out;
}

// Works on copies until every check has passed, so a false return leaves rows_, index_ and
// lastDelivery_ as they were.
bool FollowingLiveQuery::merge(const syncdb::Rows &fresh, const QStringList &keys)
{
    QSet<QString> seen;
    syncdb::Rows joining;
    for (const syncdb::Row &row : fresh) {
        const QString key = row.value(definition_.keyColumn).toString();
        // Two fresh rows with one key cannot both stand at the single position index_ holds for
        // it.
        if (seen.contains(key))
            return false;
        seen.insert(key);
        const auto at = index_.constFind(key);
        if (at == index_.cend()) {
            if (!definition_.before)
                return false;
            joining << row;
            continue;
        }
        const syncdb::Row &old = rows_.at(*at);
        // A changed order column could move the row, which replacing it in place would miss.
        for (const QString &column : definition_.orderColumns)
            if (old.value(column) != row.value(column))
                return false;
    }
    // The list after the change, made aside: only a change that passes every check is kept.
    syncdb::Rows next = rows_;
    // Replacing comes before removing and inserting, while the positions in index_ still fit next.
    for (const syncdb::Row &row : fresh)
        if (const auto at = index_.constFind(row.value(definition_.keyColumn).toString()); at != index_.cend())
            next[*at] = row;
    QList<qsizetype> gone;
    for (const QString &key : keys)
        if (!seen.contains(key))
            if (const auto at = index_.constFind(key); at != index_.cend())
                gone << *at;
    // Highest index first, so a removal does not shift those still to come: with 5 and 2, row 5
    // goes and 2 still names the same row.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (qsizetype i : gone)
        next.removeAt(i);
    QList<qsizetype> placed;
    if (!joining.isEmpty()) {
        const auto &before = definition_.before;
        std::sort(joining.begin(), joining.end(), before);
        for (const syncdb::Row &row : joining) {
            const qsizetype at = std::lower_bound(next.cbegin(), next.cend(), row, before) - next.cbegin();
            // Level with a neighbour (or with another joining row): the whole read decides the place.
            if ((at > 0 && !before(next.at(at - 1), row)) || (at < next.size() && !before(row, next.at(at))))
                return false;
            next.insert(at, row);
            // joining is sorted and ties are refused, so each row lands after the one before it
            // and the earlier indices stay right.
            placed << at;
        }
    }
    rows_ = std::move(next);
    // Rows only replaced keep their places and keys, so the index still holds.
    if (!gone.isEmpty() || !placed.isEmpty())
        reindex();
    lastDelivery_ = {false, gone, {}, placed};
    for (const syncdb::Row &row : fresh) {
        const QString key = row.value(definition_.keyColumn).toString();
        const qsizetype at = index_.value(key);
        // Rows that joined are already listed as inserted.
        if (!placed.contains(at))
            lastDelivery_.replaced << at;
    }
    return true;
}

void FollowingLiveQuery::reindex()
{
    index_.clear();
    index_.reserve(rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i)
        index_.insert(rows_[i].value(definition_.keyColumn).toString(), i);
}

QCoro::Task<void> FollowingLiveQuery::run()
{
    if (!db_ || !gate_.begin())
        co_return;
    QPointer<FollowingLiveQuery> self(this);
    // Both are taken before the first await, so changes that arrive during the read gather for the
    // next run. The rowids taken here are lost if a read fails, which is why the error path asks
    // for a whole read.
    bool whole = std::exchange(whole_, false);
    const QHash<QString, QSet<qint64>> pending = std::exchange(pending_, {});
    bool changed = true;
    try {
        if (!whole) {
            const std::optional<QStringList> keys = co_await touchedKeys(pending);
            if (!self)
                co_return;
            if (!keys) {
                whole = true;
            } else if (keys->isEmpty()) {
                // The changed rows touch no list row, so nothing is emitted, but the gate is still
                // ended below.
                changed = false;
            } else {
                const auto [sql, params] = definition_.keyedRead(*keys);
                const syncdb::Rows fresh = co_await db_->getAll(sql, params);
                if (!self)
                    co_return;
                if (merge(fresh, *keys))
                    ++keyedReads_;
                else
                    whole = true;
            }
        }
        if (whole) {
            syncdb::Rows all = co_await db_->getAll(definition_.sql, definition_.params);
            if (!self)
                co_return;
            rows_ = std::move(all);
            reindex();
            // The default Delivery has whole set and no indices.
            lastDelivery_ = {};
            ++wholeReads_;
        }
        if (changed) {
            // A copy (shared, not deep): a slot may delete this list while others still read it.
            const syncdb::Rows delivered = rows_;
            emit results(delivered);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The next run reads the whole list.
        whole_ = true;
        emit error(QString::fromUtf8(e.what()));
    }
    // A slot may have deleted this list.
    if (!self)
        co_return;
    gate_.end();
}
