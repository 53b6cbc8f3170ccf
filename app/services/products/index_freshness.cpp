#include "services/products/index_freshness.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QCoroSignal>

#include <syncdb/database.h>

#include <QHash>

#include <map>
#include <stdexcept>

#include <utility>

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
    recordThisRefresh_ = true;
    try {
        std::optional<WriteCounts> before;
        if (hooks_.writeCounts)
            before = co_await hooks_.writeCounts();
        if (!before || !before->known() || before != seenCounts_) {
            seenCounts_.reset();
            co_await hooks_.refresh();
            // Written meanwhile by others: the counts as the refresh began make the next one look.
            if (before && before->known() && recordThisRefresh_) {
                const WriteCounts after = co_await hooks_.writeCounts();
                seenCounts_ = WriteCounts{before->sources, after.own};
            }
        }
    } catch (...) {
        seenCounts_.reset();
        error = std::current_exception();
    }
    if (!error && recordThisRefresh_)
        lastRefreshMs_ = Clock::nowMs();
    if (inFlight_ == run)
        inFlight_.reset();
    // A forced refresh asked for meanwhile starts before the waiters of this one resume, so that a
    // waiter asking again joins it.
    if (queued_ && !inFlight_)
        start(std::exchange(queued_, nullptr));
    run->finish(error);
}

void IndexFreshness::start(std::shared_ptr<Run> run)
{
    inFlight_ = run;
    startDetached(drive(std::move(run)));
}

std::shared_ptr<IndexRefreshRun> IndexFreshness::request(bool force)
{
    if (inFlight_) {
        if (!force)
            return inFlight_;
        // The running refresh may have read the data before what the caller wants it to see.
        if (!queued_)
            queued_ = std::make_shared<Run>();
        return queued_;
    }
    if (!force && lastRefreshMs_ && Clock::nowMs() - *lastRefreshMs_ < skipMs)
        return nullptr;
    auto run = std::make_shared<Run>();
    start(run);
    return run;
}

QCoro::Task<void> IndexFreshness::ensureFresh(bool force)
{
    const std::shared_ptr<Run> run = request(force);
    if (run)
        co_await awaitRun(run);
}

void IndexFreshness::background(const QString &context, std::shared_ptr<Run> run)
{
    if (!run)
        return;
    auto body = [](std::shared_ptr<Run> run, QString context) -> QCoro::Task<void> {
        try {
            co_await awaitRun(run);
        } catch (const std::exception &e) {
            AppErrors::report(e, context);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), context);
        }
    };
    startDetached(body(std::move(run), context));
}

QCoro::Task<void> IndexFreshness::ensureUsable()
{
    // The first download has just ended: its refresh holds every downloaded row once it is done.
    if (afterFirstDownload_ && !afterFirstDownload_->done) {
        co_await awaitRun(afterFirstDownload_);
        co_return;
    }
    if (!usableChecked_) {
        const bool hasRows = co_await hooks_.hasRows();
        usableChecked_ = true;
        if (!hasRows) {
            // An empty index is built now even if a refresh ran moments ago: the warm-up at opening
            // may have seen no products, just before the first download brought them.
            co_await ensureFresh(true);
            co_return;
        }
    }
    background(name_ + QStringLiteral(".ensureUsable"), request(false));
}

void IndexFreshness::warmUp() { background(name_ + QStringLiteral(".warmUp"), request(false)); }

void IndexFreshness::attachWarmup()
{
    if (warmupAttached_)
        return;
    warmupAttached_ = true;
    Observable<bool> &notifier = PowerSyncManager::isInitializedNotifier();
    QObject::connect(&notifier, &ObservableBase::changed, &notifier, [this] { _onPowerSyncInit(); });
    _onPowerSyncInit();
}

void IndexFreshness::_onPowerSyncInit()
{
    if (!PowerSyncManager::isInitializedNotifier().get())
        return;
    usableChecked_ = false;
    seenCounts_.reset();
    watchFirstDownload();
    // The last refresh was of the database opened before; one still running reads that one, so the
    // warm-up of this one runs after it.
    lastRefreshMs_.reset();
    background(name_ + QStringLiteral(".warmUp"), request(true));
}

void IndexFreshness::watchFirstDownload()
{
    QObject::disconnect(statusConnection_);
    afterFirstDownload_.reset();
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    hasSynced_ = db && db->status().hasSynced.value_or(false);
    if (!db)
        return;
    statusConnection_ = QObject::connect(db, &syncdb::Database::statusChanged, db, [this](const syncdb::SyncStatus &status) {
        _onSyncStatus(status.hasSynced.value_or(false));
    });
}

void IndexFreshness::_onSyncStatus(bool hasSynced)
{
    const bool firstEnd = hasSynced && !hasSynced_;
    hasSynced_ = hasSynced;
    if (!firstEnd)
        return;
    afterFirstDownload_ = request(true);
    background(name_ + QStringLiteral(".warmUp"), afterFirstDownload_);
}

void IndexFreshness::resetForTests()
{
    // A forced refresh queued behind the one in flight still runs when that one ends, so that its
    // waiters resume.
    inFlight_.reset();
    afterFirstDownload_.reset();
    lastRefreshMs_.reset();
    usableChecked_ = false;
    seenCounts_.reset();
}

QString IndexSql::normalizedTime(const QString &expression)
{
    return QStringLiteral("REPLACE(") + expression + QStringLiteral(", 'T', ' ')");
}

QString IndexSql::placeholders(int n)
{
    return n <= 0 ? QString() : QStringLiteral("?, ").repeated(n - 1) + QStringLiteral("?");
}

QString IndexSql::rowPlaceholders(int n, int perRow)
{
    const QString one = QStringLiteral("(") + placeholders(perRow) + QStringLiteral(")");
    QStringList all;
    all.reserve(n);
    for (int i = 0; i < n; ++i)
        all << one;
    return all.join(QStringLiteral(", "));
}

namespace {

// The database a rebuild or a walk began on, while it is still the open one. A sign-out's teardown
// closes and frees the database while such a walk waits for a page: the steps after that end with
// the database's error instead of touching the one that went (a later opening makes the indexes a
// rebuild had dropped).
syncdb::Database &stillOpen(const syncdb::Database *began)
{
    syncdb::Database *now = nullptr;
    try {
        now = &PowerSyncManager::db();
    } catch (const std::exception &) {
    }
    if (now != began)
        throw std::runtime_error("The database is not open");
    return *now;
}

bool integral(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
}

// Equal as texts (a null only equals a null): texts and whole numbers compared as they are, without
// the conversion to text that every other pair of kinds takes.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    if (integral(ta) && integral(tb) && (ta != QMetaType::ULongLong) == (tb != QMetaType::ULongLong))
        return a.toLongLong() == b.toLongLong();
    return a.toString() == b.toString();
}

// The values an update sets, as one text: rows that set the same values are updated by one statement.
QString valuesKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &v : values) {
        if (v.isNull())
            key += QStringLiteral("\x01");
        else {
            key += QChar(0x02);
            key += QChar(char16_t(v.typeId()));
            key += QChar(0x1F);
            key += v.toString();
        }
        key += QChar(0x1E);
    }
    return key;
}

} // namespace

void IndexSql::writeChanges(syncdb::WriteScope &w, const QString &table, const QString &keyColumn, const QStringList &keys,
                            const QStringList &columns, const QList<QVariantList> &rows)
{
    // The rows present, read as grids of cells in the page's column order, by key.
    std::vector<syncdb::RowGrid> grids;
    QHash<QString, std::pair<const syncdb::RowGrid *, qsizetype>> present;
    const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" IN (");
    grids.reserve(size_t((keys.size() + IndexSql::kMaxParams - 1) / IndexSql::kMaxParams));
    present.reserve(rows.size());
    for (qsizetype from = 0; from < keys.size(); from += IndexSql::kMaxParams) {
        const QStringList chunk = keys.mid(from, IndexSql::kMaxParams);
        const QVariantList params(chunk.cbegin(), chunk.cend());
        grids.push_back(w.getGrid(select + IndexSql::placeholders(int(chunk.size())) + QLatin1Char(')'), params));
        const syncdb::RowGrid &grid = grids.back();
        for (qsizetype r = 0; r < grid.rowCount(); ++r)
            present.insert(grid.at(r, 0).toString(), {&grid, r});
    }
    QList<QVariantList> inserts, deletes;
    // Updates grouped by the columns they change, and by the values they set: only those are set,
    // so that an index of a column left as it was is not touched, and rows that take the same values
    // (the rows of one product take its one update time) are written by one statement.
    struct Update {
        QVariantList values;
        QStringList ids;
    };
    std::map<QList<qsizetype>, QHash<QString, Update>> updates;
    for (const QVariantList &row : rows) {
        const auto it = present.find(row.value(0).toString());
        if (it == present.end()) {
            inserts << row;
            continue;
        }
        const auto [grid, at] = *it;
        QList<qsizetype> changed;
        QVariantList values;
        for (qsizetype i = 1; i < columns.size(); ++i) {
            if (!sameValue(grid->at(at, int(i)), row.value(i))) {
                changed << i;
                values << row.value(i);
            }
        }
        if (!changed.isEmpty()) {
            Update &update = updates[changed][valuesKey(values)];
            if (update.ids.isEmpty())
                update.values = values;
            update.ids << row.value(0).toString();
        }
        present.erase(it);
    }
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        deletes << QVariantList{it.key()};
    w.executeMany(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = ?"), deletes);
    for (const auto &[changed, byValues] : updates) {
        QStringList sets;
        for (qsizetype i : changed)
            sets << columns[i] + QStringLiteral(" = ?");
        const QString update = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        QList<QVariantList> single;
        for (const Update &u : byValues) {
            if (u.ids.size() == 1)
                single << u.values + QVariantList{u.ids.first()};
            else
                IndexSql::executeInChunks(w, update + QStringLiteral(" WHERE id IN ("), u.values, u.ids);
        }
        w.executeMany(update + QStringLiteral(" WHERE id = ?"), single);
    }
    w.executeMany(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                      QStringLiteral(") VALUES (") + IndexSql::placeholders(int(columns.size())) + QLatin1Char(')'),
                  inserts);
}

qsizetype IndexSql::executeInChunks(syncdb::WriteScope &w, const QString &head, const QVariantList &leading, const QStringList &values)
{
    qsizetype changed = 0;
    const qsizetype perStatement = kMaxParams - leading.size();
    for (qsizetype from = 0; from < values.size(); from += perStatement) {
        const QStringList chunk = values.mid(from, perStatement);
        QVariantList params = leading;
        params.reserve(params.size() + chunk.size());
        for (const QString &v : chunk)
            params << v;
        w.execute(head + placeholders(int(chunk.size())) + QLatin1Char(')'), params);
        changed += w.changes();
    }
    return changed;
}

QCoro::Task<void> IndexSql::writePage(QString table, QString keyColumn, QStringList deleteKeys, QStringList columns,
                                      QList<QVariantList> rows)
{
    // One hop to the writer for the whole page (multi-row inserts under the parameter limit): the
    // writer is held only while the statements run.
    const auto work = [table, keyColumn, deleteKeys, columns, rows](syncdb::WriteScope &w) {
        writeChanges(w, table, keyColumn, deleteKeys, columns, rows);
    };
    co_await PowerSyncManager::db().writeBatch(work);
}

QCoro::Task<int> IndexSql::rebuildWithoutIndexes(QString table, std::function<QCoro::Task<int>()> fill)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList params{table};
    const syncdb::Rows indexes = co_await db.getAll(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"), params);
    const auto drop = [indexes](syncdb::WriteScope &w) {
        for (const syncdb::Row &index : indexes)
            w.execute(QStringLiteral("DROP INDEX IF EXISTS \"") + index.value(QStringLiteral("name")).toString() +
                      QLatin1Char('"'));
    };
    co_await stillOpen(&db).writeBatch(drop);
    std::exception_ptr error;
    int written = 0;
    try {
        written = co_await fill();
    } catch (...) {
        error = std::current_exception();
    }
    // Made again in one sorted pass each, even when the fill failed (an opening of the database makes
    // any that are missing).
    const auto create = [indexes](syncdb::WriteScope &w) {
        for (const syncdb::Row &index : indexes)
            w.execute(index.value(QStringLiteral("sql")).toString());
    };
    try {
        co_await stillOpen(&db).writeBatch(create);
    } catch (...) {
        if (!error)
            throw;
    }
    if (error)
        std::rethrow_exception(error);
    co_return written;
}

QCoro::Task<QString> IndexSql::writeCountsOf(QStringList tables)
{
    const QString sql = QStringLiteral("SELECT id, writes FROM catalogue_write_counts WHERE id IN (") +
                        placeholders(int(tables.size())) + QLatin1Char(')');
    const QVariantList params(tables.cbegin(), tables.cend());
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, syncdb::ReadLane::lookup);
    QHash<QString, QString> counts;
    for (const syncdb::Row &row : rows)
        counts.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("writes")).toString());
    QStringList parts;
    for (const QString &table : tables) {
        if (!counts.contains(table))
            co_return QString();
        parts << table + QLatin1Char('=') + counts.value(table);
    }
    co_return parts.join(QLatin1Char(' '));
}

QString IndexSql::liveProductPage(const QString &columns, const QString &condition)
{
    // The products are walked along their key from the page's cursor ("+" keeps the planner off the
    // index of deleted_at, through which every page would read all live products and sort them).
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM products WHERE +deleted_at IS NULL AND ") +
           (condition.isEmpty() ? QString() : QLatin1Char('(') + condition + QStringLiteral(") AND ")) +
           QStringLiteral("id > ? ORDER BY id LIMIT ?");
}

QCoro::Task<int> IndexSql::forEachPage(QString sql, QVariantList leading, bool keyset, int pageSize,
                                       std::function<QCoro::Task<void>(QList<QVariantMap>)> write)
{
    syncdb::Database &db = PowerSyncManager::db();
    const auto paramsAfter = [&leading, keyset, pageSize](const QString &cursor) {
        QVariantList params = leading;
        if (keyset)
            params << cursor;
        params << pageSize;
        return params;
    };
    int read = 0;
    syncdb::Rows page = co_await db.getAll(sql, paramsAfter(QLatin1String("")));
    while (!page.isEmpty()) {
        read += int(page.size());
        // By keyset, the next page is read on a reader while this one is written.
        std::optional<QCoro::Task<syncdb::Rows>> next;
        if (keyset)
            next.emplace(stillOpen(&db).getAll(sql, paramsAfter(page.last().value(QStringLiteral("id")).toString())));
        co_await write(std::move(page));
        if (next)
            page = co_await std::move(*next);
        else
            page = co_await stillOpen(&db).getAll(sql, paramsAfter(QString()));
    }
    co_return read;
}
