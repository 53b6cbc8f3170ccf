#pragma once

#include "core/database/rerun_gate.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

namespace syncdb {
class Database;
}

// A live list read as one grid of cells (see syncdb::RowGrid) rather than a map per row: it reads
// its rows at first and again after each committed change of the given tables, at most once per
// throttle time and never two reads at once. For lists of thousands of rows read again after every
// write, whose records a slot makes on a worker thread.
class GridLiveQuery : public QObject {
    Q_OBJECT
public:
    GridLiveQuery(syncdb::Database *db, QString sql, QVariantList params, QStringList tables, QObject *parent = nullptr,
                  int throttleMs = 30);

signals:
    void results(const syncdb::RowGrid &grid);
    void error(const QString &message);

private:
    void onTablesChanged(const QSet<QString> &changed);
    QCoro::Task<void> run();

    QPointer<syncdb::Database> db_;
    QString sql_;
    QVariantList params_;
    QSet<QString> tables_;
    RerunGate gate_;
};
