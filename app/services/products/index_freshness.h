#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace syncdb {
class WriteScope;
}

// One refresh run, shared by everyone who waits for it: a coroutine task can be awaited once, this
// completion any number of times.
class IndexRefreshRun : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;
    void finish(std::exception_ptr e)
    {
        done = true;
        error = e;
        emit finished();
    }
signals:
    void finished();
};

// The freshness machinery of a local index derived from the catalogue: at most one refresh in
// flight, which every non-forced caller waits on; a forced refresh asked for while one runs is run
// once more after it (every forced call meanwhile shares that one further run), so that it reads the
// data as they are then; non-forced refreshes skipped for a while after the last one finished; a
// usable check once per opening of the database; a warm-up at every opening (a refresh of the database
// opened before counts for nothing) and a forced refresh when the opened database ends its first
// complete download, which lookups wait for. Errors of refreshes
// nobody waits for are reported under "<name>.warmUp" and "<name>.ensureUsable".
class IndexFreshness {
public:
    // The write counts (catalogue_write_counts) of the tables an index is made from, and of the
    // tables only its refresh writes; empty when the counts are not there.
    struct WriteCounts {
        QString sources;
        QString own;
        bool known() const { return !sources.isEmpty(); }
        bool operator==(const WriteCounts &) const = default;
    };
    struct Hooks {
        std::function<QCoro::Task<void>()> refresh;
        std::function<QCoro::Task<bool>()> hasRows; // "SELECT 1 AS x FROM <table> LIMIT 1"
        // Where given, a refresh first reads the counts and ends at once when they are what they were
        // after the last refresh of this opening of the database: nothing was written since.
        std::function<QCoro::Task<WriteCounts>()> writeCounts = {};
    };
    IndexFreshness(QString name, Hooks hooks);

    QCoro::Task<void> ensureFresh(bool force = false);
    QCoro::Task<void> ensureUsable();
    void warmUp();
    // Once per process: warms up at every opening of the local database, and at once when it is open.
    void attachWarmup();
    void _onPowerSyncInit();

    bool isRefreshing() const { return static_cast<bool>(inFlight_); }
    // The opened database's sync status changed: the end of its first complete download forces a
    // refresh, which the next lookups wait for.
    void _onSyncStatus(bool hasSynced);
    // Called by a refresh that ends early on purpose: its end is not recorded as the last refresh, so
    // the next non-forced call refreshes again.
    void dontRecordThisRefresh() { recordThisRefresh_ = false; }
    // Non-forced refreshes are skipped this long after the last one finished.
    qint64 skipMs = 30000;
    void resetForTests();

private:
    using Run = IndexRefreshRun;
    static QCoro::Task<void> awaitRun(std::shared_ptr<Run> run);
    // The run a call waits for: the one in flight, the one queued after it (forced), a new one, or
    // none when a non-forced call comes within the skip time.
    std::shared_ptr<Run> request(bool force);
    void start(std::shared_ptr<Run> run);
    QCoro::Task<void> drive(std::shared_ptr<Run> run);
    void background(const QString &context, std::shared_ptr<Run> run);
    void watchFirstDownload();

    QString name_;
    Hooks hooks_;
    std::shared_ptr<Run> inFlight_;
    std::shared_ptr<Run> queued_;
    // The forced refresh after the first complete download, until it has finished.
    std::shared_ptr<Run> afterFirstDownload_;
    bool hasSynced_ = false;
    QMetaObject::Connection statusConnection_;
    std::optional<qint64> lastRefreshMs_;
    bool usableChecked_ = false;
    bool warmupAttached_ = false;
    bool recordThisRefresh_ = true;
    // The counts the last refresh left the index at: its tables' counts as it began, its own as it ended.
    std::optional<WriteCounts> seenCounts_;
};

// The SQL both local indexes share.
namespace IndexSql {
// SQLite binds at most 999 parameters per statement.
constexpr int kMaxParams = 999;
// An update-time expression compared with "T" read as a space, so that rows stamped in either form
// compare as text.
QString normalizedTime(const QString &expression);
// "(?, ?), (?, ?)" for n rows of perRow values.
QString rowPlaceholders(int n, int perRow);
// "?, ?, ?" for n values.
QString placeholders(int n);
// Runs "<head>?, …)" once for each chunk of values under the parameter limit, the leading parameters
// first in each; gives the rows the statements changed.
qsizetype executeInChunks(syncdb::WriteScope &w, const QString &head, const QVariantList &leading, const QStringList &values);
// On the writer: the rows whose keyColumn is one of keys are replaced by the rows (one value per
// column each, the first column "id"), in statements under the parameter limit. The rows the keys
// hold are read first and only what differs is written: rows already as given are left as they are
// (none of the table's index pages touched), rows of the same id are written in place.
void writeChanges(syncdb::WriteScope &w, const QString &table, const QString &keyColumn, const QStringList &keys,
                  const QStringList &columns, const QList<QVariantList> &rows);
// The one writer of index pages: writeChanges in one write transaction.
QCoro::Task<void> writePage(QString table, QString keyColumn, QStringList deleteKeys, QStringList columns, QList<QVariantList> rows);
// Runs fill (which writes the emptied table whole and gives its number of rows) with the table's
// secondary indexes dropped, and makes them again afterwards: each is then built in one sorted pass
// instead of taking every row at a random place.
QCoro::Task<int> rebuildWithoutIndexes(QString table, std::function<QCoro::Task<int>()> fill);
// The write counts of the tables named, as "<table>=<count>" texts in the order given; empty when a
// count is missing.
QCoro::Task<QString> writeCountsOf(QStringList tables);
// A keyset page of live products in the order of their key, with the columns given and, where given,
// only those that also satisfy condition: "SELECT … FROM products WHERE … AND id > ? ORDER BY id
// LIMIT ?", for forEachPage.
QString liveProductPage(const QString &columns, const QString &condition = QString());
// Reads pages of product rows and hands each to write, until a page comes back empty; gives the
// number of rows read. With keyset, sql ends in "id > ? ORDER BY id LIMIT ?" and pages continue
// after the last id of the previous one; without, sql ends in "LIMIT ?" and must select rows the
// write makes it skip next time. The leading arguments come first.
QCoro::Task<int> forEachPage(QString sql, QVariantList leading, bool keyset, int pageSize,
                             std::function<QCoro::Task<void>(QList<QVariantMap>)> write);
} // namespace IndexSql
