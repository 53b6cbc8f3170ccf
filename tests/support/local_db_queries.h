#pragma once

// Statements on the open local database for fixtures: run one, read rows, one value, a count.

#include "services/sync/power_sync_manager.h"
#include "support/await_task.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct LocalDbQueries {
    static void exec(const QString &sql, const QVariantList &params = {})
    {
        awaitTask(PowerSyncManager::db().execute(sql, params));
    }
    static syncdb::Rows rows(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
    static QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const syncdb::Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    // The steps of the plan SQLite chooses for a statement, one per line.
    static QString queryPlan(const QString &sql, const QVariantList &params = {})
    {
        QStringList steps;
        for (const syncdb::Row &row : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
            steps << row.value(QStringLiteral("detail")).toString();
        return steps.join(QLatin1Char('\n'));
    }
    static int count(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &params = {})
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toInt();
    }
};
