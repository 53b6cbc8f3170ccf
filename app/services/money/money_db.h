#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// Shared access of the money services to the local database: statements run in the caller's write
// transaction when one is given, else on the open database (the reader connection for reads).
class MoneyDb {
public:
    MoneyDb() = delete;

    // The open database; throws "PowerSync not initialized. Call PowerSyncManager.initialize() first."
    static syncdb::Database &open();
    static QCoro::Task<syncdb::Rows> getAll(syncdb::WriteContext *tx, QString sql, QVariantList params = {});
    static QCoro::Task<syncdb::Rows> execute(syncdb::WriteContext *tx, QString sql, QVariantList params = {});

    // The selected pharmacy as the sign-in controller knows it (none when it is not registered).
    static std::optional<QString> currentOrganizationId();
    // Replaces the sign-in controller's answer in tests (null: the controller's).
    static std::function<std::optional<QString>()> organizationForTests;
    // The given pharmacy when not blank, else the selected one.
    static std::optional<QString> organizationOr(const std::optional<QString> &organizationId);
};
