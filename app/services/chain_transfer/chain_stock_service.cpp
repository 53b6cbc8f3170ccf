#include "services/chain_transfer/chain_stock_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/row_values.h"
#include "services/auth/auth_service.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include <syncdb/database.h>

namespace chain_sql {

const char *const kSiblingsJoin =
    "FROM organizations sibling JOIN organizations me ON me.id = ? "
    "WHERE sibling.manager_id = me.manager_id AND sibling.id <> me.id AND sibling.deleted_at IS NULL "
    "AND me.deleted_at IS NULL AND me.manager_id IS NOT NULL";

bool databaseOpen()
{
    try {
        return PowerSyncManager::db().isOpen();
    } catch (const std::exception &) {
        return false;
    }
}

QCoro::Task<syncdb::Rows> readSiblingRows(QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral("SELECT sibling.id AS id, sibling.name AS name ") +
                        QString::fromUtf8(kSiblingsJoin) + QStringLiteral(" ORDER BY sibling.name ASC");
    const QVariantList params{organizationId};
    syncdb::Rows rows = co_await db.getAll(sql, params);
    co_return rows;
}

double quantityOf(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

bool isOne(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    if (RowValues::isNumber(value))
        return static_cast<qint64>(std::trunc(value.toDouble())) == 1;
    return value.toString() == QStringLiteral("1");
}

} // namespace chain_sql

QHash<QString, bool> &ChainStockService::_stickyHasSiblings()
{
    static QHash<QString, bool> cache;
    return cache;
}

void ChainStockService::resetCachesForTests() { _stickyHasSiblings().clear(); }

bool ChainStockService::cachedHasSiblings(const QString &organizationId)
{
    return _stickyHasSiblings().value(organizationId, false);
}

QCoro::Task<bool> ChainStockService::hasSiblingBranches(QString organizationId)
{
    if (cachedHasSiblings(organizationId))
        co_return true;
    const bool found = co_await _readHasSiblings(organizationId);
    if (found)
        _stickyHasSiblings().insert(organizationId, true);
    co_return found;
}

QCoro::Task<bool> ChainStockService::_readHasSiblings(QString organizationId)
{
    if (!chain_sql::databaseOpen())
        co_return false;
    const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 ") + QString::fromUtf8(chain_sql::kSiblingsJoin) +
                        QStringLiteral(") AS has_siblings");
    const QVariantList params{organizationId};
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
    if (!row)
        co_return false;
    co_return chain_sql::isOne(row->value(QStringLiteral("has_siblings")));
}

std::optional<Roles> ChainStockService::_resolveSelectedRole() const
{
    if (selectionSelectedRole) {
        if (std::optional<Roles> role = selectionSelectedRole())
            return role;
    }
    return auth_.getCurrentRole();
}

QList<Roles> ChainStockService::_resolveAvailableRoles() const
{
    if (selectionRoles) {
        QList<Roles> roles = selectionRoles();
        if (!roles.isEmpty())
            return roles;
    }
    if (controllerRoles) {
        QList<Roles> roles = controllerRoles();
        if (!roles.isEmpty())
            return roles;
    }
    const std::optional<User> user = auth_.getCurrentUser();
    if (user && user->roles)
        return *user->roles;
    return {};
}

double ChainStockService::_asDouble(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    if (RowValues::isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

std::optional<QDateTime> ChainStockService::_asNullableDate(const QVariant &value)
{
    const QString text = RowValues::toText(value);
    if (text.isEmpty())
        return std::nullopt;
    return RowValues::parseIsoLocal(QStringView(text));
}

std::optional<QDateTime> ChainStockService::_oldestUpdatedAt(const QList<ChainStockBranch> &branches)
{
    std::optional<QDateTime> oldest;
    for (const ChainStockBranch &b : branches)
        if (b.updatedAt && (!oldest || *b.updatedAt < *oldest))
            oldest = b.updatedAt;
    return oldest;
}

QCoro::Task<int> ChainStockService::_countAnyChainSnapshotRows(QStringList organizationIds)
{
    syncdb::Database &db = PowerSyncManager::db();
    if (organizationIds.isEmpty())
        co_return 0;
    QStringList marks;
    QVariantList params;
    for (const QString &id : organizationIds) {
        marks << QStringLiteral("?");
        params << id;
    }
    const QString sql = QStringLiteral("SELECT COUNT(*) AS c FROM chain_stock_snapshot WHERE organization_id IN (") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
    if (!row)
        co_return 0;
    const QVariant c = row->value(QStringLiteral("c"));
    if (RowValues::isNumber(c))
        co_return static_cast<int>(c.toDouble());
    bool ok = false;
    const int parsed = (RowValues::isNull(c) ? QStringLiteral("0") : c.toString()).toInt(&ok);
    co_return ok ? parsed : 0;
}

QCoro::Task<ChainStockSnapshotView> ChainStockService::siblingStockForProduct(QString organizationId, QString productId)
{
    std::optional<QString> managerId;
    if (const std::optional<Roles> role = _resolveSelectedRole())
        if (role->organization && role->organization->manager)
            managerId = role->organization->manager->id;

    QStringList ids;
    QHash<QString, QString> names;
    if (managerId && !managerId->isEmpty()) {
        for (const Roles &role : _resolveAvailableRoles()) {
            if (!role.organization)
                continue;
            const QString id = role.organization->id.value_or(QString());
            if (id.isEmpty() || id == organizationId || names.contains(id))
                continue;
            const bool sameManager = role.organization->manager && role.organization->manager->id == managerId;
            if (!sameManager)
                continue;
            const QString name = role.organization->name.value_or(QString());
            ids << id;
            names.insert(id, name.isEmpty() ? id : name);
        }
    }
    const syncdb::Rows siblingRows = co_await chain_sql::readSiblingRows(organizationId);
    for (const syncdb::Row &row : siblingRows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("id")));
        if (id.isEmpty() || id == organizationId || names.contains(id))
            continue;
        const QString name = RowValues::toText(row.value(QStringLiteral("name")));
        ids << id;
        names.insert(id, name.isEmpty() ? id : name);
    }
    if (ids.isEmpty())
        co_return ChainStockSnapshotView::empty();

    syncdb::Database &db = PowerSyncManager::db();
    QStringList marks;
    QVariantList params{productId};
    for (const QString &id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    const QString sql = QStringLiteral("SELECT organization_id, CAST(available_qty AS REAL) AS available_qty, "
                                       "nearest_expiry, updated_at FROM chain_stock_snapshot WHERE product_id = ? AND "
                                       "organization_id IN (") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    QHash<QString, syncdb::Row> byOrg;
    for (const syncdb::Row &row : rows)
        byOrg.insert(RowValues::toText(row.value(QStringLiteral("organization_id"))), row);

    QList<ChainStockBranch> branches;
    for (const QString &id : ids) {
        ChainStockBranch b;
        b.organizationId = id;
        b.name = names.value(id);
        const auto it = byOrg.constFind(id);
        if (it != byOrg.constEnd()) {
            b.availableQty = _asDouble(it->value(QStringLiteral("available_qty")));
            b.nearestExpiry = _asNullableDate(it->value(QStringLiteral("nearest_expiry")));
            b.updatedAt = _asNullableDate(it->value(QStringLiteral("updated_at")));
            b.hasSnapshot = true;
        }
        branches << b;
    }
    std::stable_sort(branches.begin(), branches.end(), [](const ChainStockBranch &a, const ChainStockBranch &b) {
        if (a.hasSnapshot != b.hasSnapshot)
            return a.hasSnapshot;
        if (a.hasSnapshot && a.availableQty != b.availableQty)
            return a.availableQty > b.availableQty;
        return a.name < b.name;
    });
    const int count = co_await _countAnyChainSnapshotRows(ids);
    ChainStockSnapshotView view;
    view.branches = branches;
    view.oldestUpdatedAt = _oldestUpdatedAt(branches);
    view.noSnapshotsYet = count == 0;
    co_return view;
}
