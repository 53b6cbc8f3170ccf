/*
 * Reads and writes an organization's storages in the local database, and computes a product's
 * stock in each of them from its movements. The main storage's id is remembered in one
 * process-wide cache shared by all instances; the other reads go to the database every time.
 * Writes return nothing: a list opened with watchStorages follows the table and delivers the new
 * state itself. Storages are switched off rather than removed here, and the lists leave out only
 * soft-deleted rows, so a switched-off storage remains visible in them.
 */
#include "services/storages/storages_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/state_errors.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"

#include <QDebug>
#include <QUuid>

#include <syncdb/database.h>

// The watch must not be null: unlike StorageTransfersWatch, this class has no empty mode and uses
// the pointer at once. It takes the watch over as its child.
OrganizationStoragesWatch::OrganizationStoragesWatch(syncdb::Watch *watch, QObject *parent)
    : QObject(parent), watch_(watch)
{
    watch_->setParent(this);
    connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        QList<OrganizationStorageModel> list;
        list.reserve(rows.size());
        for (const syncdb::Row &row : rows) {
            // Each row is read on its own, so one unreadable row costs only itself: of five rows
            // with one bad, four are delivered and the fifth is logged.
            try {
                list.append(OrganizationStorageModel::fromMap(row));
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("⚠️ Failed to parse organization_storage row: ") +
                                            QString::fromUtf8(e.what());
            }
        }
        emit results(list);
    });
    connect(watch_, &syncdb::Watch::error, this, &OrganizationStoragesWatch::error);
}

// Cuts the connections first, so nothing more is delivered even though the watch lives on until
// the event loop deletes it. Calling it again does nothing.
void OrganizationStoragesWatch::cancel()
{
    if (watch_) {
        watch_->disconnect(this);
        watch_->deleteLater();
        watch_ = nullptr;
    }
}

// Maps an organization's id to its main storage's id. It is created on first use and lives as long
// as the process. No lock guards it, so the methods that use it must stay on one thread.
QHash<QString, QString> &StoragesService::_mainCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

// Answers from the cache when it can and otherwise reads the row flagged is_main. Only a found id
// is cached; a failure is not, so a main storage that arrives later is found by the next call.
QCoro::Task<QString> StoragesService::getMainStorageId(QString organizationId)
{
    if (organizationId.isEmpty())
        throw ArgumentError(QStringLiteral("organizationId cannot be empty"));
    // The iterator is used up before the first co_await. It must not be kept across one, because
    // another call could insert into the hash meanwhile and make it invalid.
    const auto cached = _mainCache().constFind(organizationId);
    if (cached != _mainCache().constEnd())
        co_return QString(*cached);
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "SELECT id FROM organization_storages WHERE organization_id = ? AND is_main = 1 AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{organizationId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params, syncdb::ReadLane::lookup);
    // A missing main storage is an error, not an empty answer, because callers use the id as the
    // storage of a movement.
    if (!row)
        throw StateError(QStringLiteral("No Main Storage found for organization ") + organizationId);
    const QString id = RowValues::toText(row->value(QStringLiteral("id")));
    // Keeps an empty id out of the cache, where it would be handed out until invalidate is called.
    if (id.isEmpty())
        throw StateError(QStringLiteral("Main Storage row has empty id for organization ") + organizationId);
    _mainCache().insert(organizationId, id);
    co_return QString(id);
}

// Needed whenever another row becomes the organization's main storage, since a cached id is never
// compared with the database again. An organization that is not cached is ignored.
void StoragesService::invalidate(const QString &organizationId) { _mainCache().remove(organizationId); }

void StoragesService::resetForTests() { _mainCache().clear(); }

// Off is the default: an empty id, an absent or deleted organization and any value other than 1
// all give false.
QCoro::Task<bool> StoragesService::isMultiStorageEnabled(QString organizationId)
{
    if (organizationId.isEmpty())
        co_return false;
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql =
        QStringLiteral("SELECT multi_storage_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{organizationId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
    if (!row)
        co_return false;
    co_return RowValues::toInt(row->value(QStringLiteral("multi_storage_enabled"))) == 1;
}

// The main storage comes first, the others by name. Deactivated storages are part of the list.
OrganizationStoragesWatch *StoragesService::watchStorages(const QString &organizationId, QObject *parent)
{
    syncdb::Database &db = PowerSyncManager::db();
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("organization_storages")};
    syncdb::Watch *watch = db.watch(QStringLiteral("SELECT * FROM organization_storages WHERE organization_id = ? AND "
                                                   "deleted_at IS NULL ORDER BY is_main DESC, name ASC"),
                                    QVariantList{organizationId}, options);
    return new OrganizationStoragesWatch(watch, parent);
}

QCoro::Task<QSet<QString>> StoragesService::getStorageIds(QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql =
        QStringLiteral("SELECT id FROM organization_storages WHERE organization_id = ? AND deleted_at IS NULL");
    const QVariantList params{organizationId};
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    QSet<QString> ids;
    for (const syncdb::Row &row : rows) {
        const QVariant id = row.value(QStringLiteral("id"));
        // A null id would turn into an empty text and enter the set as if it were a storage.
        if (!RowValues::isNull(id))
            ids.insert(id.toString());
    }
    co_return ids;
}

// Does not filter on deleted_at, unlike the lists, so a soft-deleted storage is found as well. The
// organization is part of the condition, so an id of another organization gives none.
QCoro::Task<std::optional<OrganizationStorageModel>> StoragesService::getById(QString id, QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql =
        QStringLiteral("SELECT * FROM organization_storages WHERE id = ? AND organization_id = ? LIMIT 1");
    const QVariantList params{id, organizationId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return OrganizationStorageModel::fromMap(*row);
}

// Gives the trimmed text, not the original: " A1 " becomes "A1", and a text of spaces becomes
// none.
std::optional<QString> StoragesService::_nullIfBlank(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace {
QVariant bindOptional(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }
} // namespace

// The new id is made here and input.id is ignored. is_main is fixed to 0 in the statement, so this
// cannot produce a second main storage.
QCoro::Task<void> StoragesService::create(StorageInput input)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalTimestamp::now();
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "INSERT INTO organization_storages (id, organization_id, name, code, type, address, notes, is_main, "
        "is_active, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, NULL)");
    const QVariantList params{id,
                              input.organizationId,
                              input.name.trimmed(),
                              bindOptional(_nullIfBlank(input.code)),
                              bindOptional(_nullIfBlank(input.type)),
                              bindOptional(_nullIfBlank(input.address)),
                              bindOptional(_nullIfBlank(input.notes)),
                              input.isActive ? 1 : 0,
                              now,
                              now};
    co_await db.execute(sql, params);
}

// Replaces every editable column, so the input must hold the whole record: a code left at none
// clears the stored one. is_main is not changed, and when no row has this id and organization
// nothing is written and nothing is thrown.
QCoro::Task<void> StoragesService::update(StorageInput input)
{
    const QString now = LocalTimestamp::now();
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral("UPDATE organization_storages SET name = ?, code = ?, type = ?, address = ?, "
                                       "notes = ?, is_active = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
    // Bound by position: the seven new values first, then the id and organization of the
    // condition.
    const QVariantList params{input.name.trimmed(),
                              bindOptional(_nullIfBlank(input.code)),
                              bindOptional(_nullIfBlank(input.type)),
                              bindOptional(_nullIfBlank(input.address)),
                              bindOptional(_nullIfBlank(input.notes)),
                              input.isActive ? 1 : 0,
                              now,
                              input.id,
                              input.organizationId};
    co_await db.execute(sql, params);
}

// Only is_active changes; the row stays, so movements and transfers that name the storage can
// still find it. An unknown storage is passed over silently.
QCoro::Task<void> StoragesService::deactivate(QString id, QString organizationId)
{
    const std::optional<OrganizationStorageModel> storage = co_await getById(id, organizationId);
    if (!storage)
        co_return;
    // The main storage has to stay in use because movements without a chosen storage are written
    // to it.
    if (storage->isMain)
        throw StateError(QStringLiteral("Main Storage cannot be deactivated."));
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "UPDATE organization_storages SET is_active = 0, updated_at = ? WHERE id = ? AND organization_id = ?");
    const QVariantList params{LocalTimestamp::now(), id, organizationId};
    co_await db.execute(sql, params);
}

// Stock is computed, not stored: "in" rows add, "out" rows subtract and other types count as 0, so
// in 10, in 5 and out 3 give 12. A sum over no rows is NULL in SQL, and COALESCE turns it into 0,
// so a storage without movements is still listed. The nearest expiry is the smallest non-empty
// date of the "in" rows, or NULL when there is none.
QCoro::Task<QList<StorageStockRow>> StoragesService::getProductStockBreakdown(QString organizationId,
                                                                              QString organizationProductId)
{
    if (organizationId.isEmpty() || organizationProductId.isEmpty())
        co_return QList<StorageStockRow>{};
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "SELECT s.id, s.name, s.code, s.type, s.is_main, s.is_active, "
        "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
        "WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) "
        "FROM organization_product_transactions t WHERE t.organization_product_id = ? AND t.storage_id = s.id "
        "AND t.deleted_at IS NULL), 0) AS qty, "
        "(SELECT MIN(t.expire_date) FROM organization_product_transactions t WHERE t.organization_product_id = ? "
        "AND t.storage_id = s.id AND t.type = 'in' AND t.expire_date IS NOT NULL AND t.expire_date <> '' "
        "AND t.deleted_at IS NULL) AS nearest_expiry "
        "FROM organization_storages s WHERE s.organization_id = ? AND s.deleted_at IS NULL "
        "ORDER BY s.is_main DESC, s.name ASC");
    // The product's id is bound twice because each subselect has its own placeholder; the
    // organization comes last, as in the text.
    const QVariantList params{organizationProductId, organizationProductId, organizationId};
    const syncdb::Rows rows = co_await db.getAll(sql, params, syncdb::ReadLane::lookup);
    QList<StorageStockRow> result;
    result.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        result.append(StorageStockRow::fromMap(row));
    co_return result;
}
