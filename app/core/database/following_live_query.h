#pragma once

#include "core/database/rerun_gate.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

namespace syncdb {
class Database;
}

// A live list over large tables that follows the committed changes row by row. It reads the whole
// list at first; after a local write that changed rows of its tables, it reads again only the list
// rows those changes touch and puts them in their places. It reads the whole list again when a
// change cannot be followed: a download or a raw write, a table changed whole or in too many rows,
// a table it has no way to follow, or a row read again that would move in the list, join it or
// leave it in another place than its own.
class FollowingLiveQuery : public QObject {
    Q_OBJECT
public:
    // How the rows of one table lead to the keys of the list rows they touch: sql selects the keys
    // (column "k") of the rows whose rowid is in "(%1)"; the leading parameters come first.
    struct KeySource {
        QString sql;
        QVariantList leading;
    };
    struct Definition {
        QString sql;                       // the whole list, in its order
        QVariantList params;
        QString keyColumn;                 // the column that names a list row
        QStringList orderColumns;          // the columns that place a row in the list
        QHash<QString, KeySource> sources; // by table
        // The whole list's read limited to the rows of these keys (in any order).
        std::function<std::pair<QString, QVariantList>(const QStringList &keys)> keyedRead;
        // Whether row a stands before row b in the list's order (a strict order agreeing with the
        // whole list's ORDER BY): a row that joins the list is put in its place. A joining row that
        // stands level with a neighbour, or any joining row without this order, reads the list whole.
        std::function<bool(const syncdb::Row &a, const syncdb::Row &b)> before;
        int throttleMs = 30;
        // More touched rows than this are read whole.
        int maxKeys = 400;
    };

    FollowingLiveQuery(syncdb::Database *db, Definition definition, QObject *parent = nullptr);

    // What the last delivery changed, for a slot that keeps something made from each row: the whole
    // list, or the rows removed (indices in the list before, descending), then the rows that joined
    // (indices in the list delivered, ascending: put in that order) and then the rows read again
    // (indices in the list delivered).
    struct Delivery {
        bool whole = true;
        QList<qsizetype> removed;
        QList<qsizetype> replaced;
        QList<qsizetype> inserted;
    };
    const Delivery &lastDelivery() const { return lastDelivery_; }

    const syncdb::Rows &rows() const { return rows_; }
    // Runs so far that read the whole list, and those that read only touched rows.
    int wholeReads() const { return wholeReads_; }
    int keyedReads() const { return keyedReads_; }

signals:
    void results(const syncdb::Rows &rows);
    void error(const QString &message);

private:
    void onTablesChanged(const QSet<QString> &changed);
    QCoro::Task<void> start();
    QCoro::Task<void> run();
    // The keys the pending rows touch; none when there are too many.
    QCoro::Task<std::optional<QStringList>> touchedKeys(QHash<QString, QSet<qint64>> pending);
    // Puts the rows read again for keys into the list; false when the list must be read whole.
    bool merge(const syncdb::Rows &fresh, const QStringList &keys);
    void reindex();

    QPointer<syncdb::Database> db_;
    Definition definition_;
    QSet<QString> tables_;
    syncdb::Rows rows_;
    QHash<QString, qsizetype> index_;
    QHash<QString, QSet<qint64>> pending_;
    bool whole_ = true;
    bool ready_ = false;
    Delivery lastDelivery_;
    int wholeReads_ = 0;
    int keyedReads_ = 0;
    RerunGate gate_; // after definition_, whose throttle it takes
};
