#pragma once

// Statements on the open local database for fixtures: run one, read rows, one value, a count.

#include "services/sync/power_sync_manager.h"
#include "support/await_task.h"

#include <QString>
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
    static int count(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &params = {})
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toInt();
    }
};
