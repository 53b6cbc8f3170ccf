// Transfers between the storages of one pharmacy: the write and the history's reads.
#include "services/storages/storages_service.h"

#include "core/error/state_errors.h"
#include "core/utils/decimal_text.h"
#include "core/utils/local_timestamp.h"
#include "services/money/money_db.h"
#include "services/sync/power_sync_manager.h"

#include <QTimer>
#include <QUuid>

#include <syncdb/database.h>

namespace {

// Ids are made on the device before the write, so the item and movement rows can name their
// transfer without reading anything back.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// An absent value is bound as an empty QVariant, not as an empty text or 0, so "no cost price"
// stays distinct from a cost of 0.
QVariant orNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }
QVariant orNull(const std::optional<double> &value) { return value ? QVariant(*value) : QVariant(); }

// Ten values are bound for twelve columns: reverses_transfer_id and deleted_at are fixed to NULL
// in the text. A list bound to this statement must leave both out, or each later value lands one
// column too far.
const QString kTransferInsert = QStringLiteral(
    "INSERT INTO storage_transfers (id, organization_id, from_storage_id, to_storage_id, employee_id, "
    "reverses_transfer_id, total_cost, notes, executed_at, created_at, updated_at, deleted_at) "
    "VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, NULL)");
const QString kItemInsert = QStringLiteral(
    "INSERT INTO storage_transfer_items (id, organization_id, storage_transfer_id, organization_product_id, quantity, "
    "cost_price, expire_date, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
// Takes thirteen values: bonus_quantity is fixed to 0 and deleted_at to NULL. The type column
// alone tells the direction, so the quantity is bound as a positive number for both "out" and
// "in".
const QString kMovementInsert = QStringLiteral(
    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
    "transfer_id, employee_id, type, quantity, bonus_quantity, cost_price, expire_date, description, created_at, "
    "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, NULL)");
// Live means not soft-deleted and belonging to this organization. is_active is not looked at, so a
// deactivated storage still matches.
const QString kLiveStorage = QStringLiteral(
    "SELECT id FROM organization_storages WHERE id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");

// One row per transfer, with its first line standing for the rest and item_count telling how many
// there are. The reversal subselect leaves out NULLs because, in SQL, IN over a list holding a
// NULL gives NULL instead of 0 when nothing matches. The storages are joined with LEFT JOIN, so a
// transfer whose storage row is absent still appears, without that name. The order is repeated
// outside because a join does not promise to keep the order of its subselect.
const QString kTransfersQuery = QStringLiteral(
    "SELECT t.id, t.organization_id, t.from_storage_id, t.to_storage_id, fs.name AS from_storage_name, "
    "ts.name AS to_storage_name, t.total_cost, t.notes, t.executed_at, t.created_at, t.reverses_transfer_id, "
    "t.id IN (SELECT r.reverses_transfer_id FROM storage_transfers r WHERE r.reverses_transfer_id IS NOT NULL "
    "AND r.deleted_at IS NULL) AS has_been_reversed, "
    "(SELECT i.organization_product_id FROM storage_transfer_items i WHERE i.storage_transfer_id = t.id "
    "AND i.deleted_at IS NULL ORDER BY i.created_at ASC LIMIT 1) AS op_id, "
    "(SELECT i.quantity FROM storage_transfer_items i WHERE i.storage_transfer_id = t.id "
    "AND i.deleted_at IS NULL ORDER BY i.created_at ASC LIMIT 1) AS line_quantity, "
    "(SELECT p.name FROM storage_transfer_items i JOIN organization_products op ON op.id = i.organization_product_id "
    "JOIN products p ON p.id = op.product_id WHERE i.storage_transfer_id = t.id AND i.deleted_at IS NULL "
    "ORDER BY i.created_at ASC LIMIT 1) AS product_name, "
    "(SELECT COUNT(*) FROM storage_transfer_items i WHERE i.storage_transfer_id = t.id AND i.deleted_at IS NULL) "
    "AS item_count "
    // The newest transfers are chosen first; only theirs are looked into.
    "FROM (SELECT * FROM storage_transfers WHERE organization_id = ?1 AND deleted_at IS NULL "
    " ORDER BY COALESCE(executed_at, created_at) DESC LIMIT ?2) t "
    "LEFT JOIN organization_storages fs ON fs.id = t.from_storage_id "
    "LEFT JOIN organization_storages ts ON ts.id = t.to_storage_id "
    "ORDER BY COALESCE(t.executed_at, t.created_at) DESC");

} // namespace

StorageTransfersWatch::StorageTransfersWatch(syncdb::Watch *watch, QObject *parent)
    : QObject(parent), watch_(watch)
{
    // The empty list waits for the event loop because nobody can be connected to this object while
    // its constructor still runs. With this as the timer's context, the call is dropped if the
    // object is destroyed first.
    if (!watch_) {
        QTimer::singleShot(0, this, [this] { emit results({}); });
        return;
    }
    // From here on the watch is destroyed together with this object.
    watch_->setParent(this);
    connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        QList<StorageTransferRow> list;
        list.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            list.append(StorageTransferRow::fromMap(row));
        emit results(list);
    });
    connect(watch_, &syncdb::Watch::error, this, &StorageTransfersWatch::error);
}

// Deliveries stop at once, since both the results and the error connection are cut. The watch
// itself is deleted later, so cancel may be called from a slot that is handling one of its
// signals. The null pointer makes a second call do nothing.
void StorageTransfersWatch::cancel()
{
    if (watch_) {
        watch_->disconnect(this);
        watch_->deleteLater();
        watch_ = nullptr;
    }
}

// Writes one transfer row and, per line, one item row and two movements: two lines make 1 + 2 * 3
// = 7 rows. The arguments are taken by value because the coroutine still needs them after it has
// suspended and the caller has moved on. All argument checks that need no database come first, so
// a bad line is refused before any write begins.
QCoro::Task<QString> StoragesService::executeMultiItemTransfer(QString organizationId, QString fromStorageId,
                                                              QString toStorageId, QList<TransferLineInput> items,
                                                              std::optional<QString> notes)
{
    if (organizationId.isEmpty())
        throw ArgumentError(QStringLiteral("organizationId cannot be empty"));
    if (fromStorageId.isEmpty() || toStorageId.isEmpty())
        throw ArgumentError(QStringLiteral("source and destination storage IDs are required"));
    if (fromStorageId == toStorageId)
        throw ArgumentError(QStringLiteral("source and destination must differ"));
    if (items.isEmpty())
        throw ArgumentError(QStringLiteral("items list cannot be empty"));
    for (const TransferLineInput &item : items) {
        if (item.organizationProductId.isEmpty())
            throw ArgumentError(QStringLiteral("organizationProductId cannot be empty"));
        // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, and so is
        // NaN <= 0.
        if (!(item.quantity > 0))
            throw ArgumentError(QStringLiteral("quantity must be > 0"));
    }
    const QString transferId = newId();
    // One timestamp serves all rows, so the transfer, its items and its movements carry the same
    // time.
    const QString now = LocalTimestamp::now();
    const double totalCost = 0.0;
    const std::optional<QString> note = _nullIfBlank(notes);
    syncdb::Database &db = MoneyDb::open();
    // The work holds its own copies of the arguments and writes through w alone, which keeps its
    // statements in one transaction.
    const auto work = [=](syncdb::WriteScope &w) {
        // Both ends must be live storages of this pharmacy: a wrong id would move stock into nowhere.
        for (const QString &storageId : {fromStorageId, toStorageId}) {
            // Checked inside the transaction and before the first insert, so the answer still
            // holds when the rows are written and a refusal leaves nothing behind.
            if (!w.getOptional(kLiveStorage, QVariantList{storageId, organizationId}))
                throw ArgumentError(QStringLiteral("storage ") + storageId +
                                    QStringLiteral(" is not a storage of this organization"));
        }
        w.execute(kTransferInsert, QVariantList{transferId, organizationId, fromStorageId, toStorageId, QVariant(),
                                                totalCost, orNull(note), now, now, now});
        const QString outText = QStringLiteral("Storage transfer ") + transferId + QStringLiteral(" (out)");
        const QString inText = QStringLiteral("Storage transfer ") + transferId + QStringLiteral(" (in)");
        // Each line takes from one storage exactly what it gives the other. Moving 2.5 writes
        // "out" 2.5 at the source and "in" 2.5 at the destination; getProductStockBreakdown counts
        // them as -2.5 and +2.5, so the product's total over both storages is unchanged.
        for (const TransferLineInput &item : items) {
            const QString itemId = newId();
            const QString outId = newId();
            const QString inId = newId();
            // Stored as text; the stock query casts it back to a number before summing.
            const QString quantity = DecimalText::withPoint(item.quantity);
            w.execute(kItemInsert, QVariantList{itemId, organizationId, transferId, item.organizationProductId, quantity,
                                                orNull(item.costPrice), orNull(item.expireDate), now, now});
            w.execute(kMovementInsert,
                      QVariantList{outId, organizationId, item.organizationProductId, fromStorageId, transferId,
                                   QVariant(), QStringLiteral("out"), quantity, orNull(item.costPrice),
                                   orNull(item.expireDate), outText, now, now});
            // The expiry date has to travel with the incoming movement as well, because the
            // destination's nearest expiry is read from its "in" rows only.
            w.execute(kMovementInsert,
                      QVariantList{inId, organizationId, item.organizationProductId, toStorageId, transferId,
                                   QVariant(), QStringLiteral("in"), quantity, orNull(item.costPrice),
                                   orNull(item.expireDate), inText, now, now});
        }
    };
    // The id is given back only once the batch has finished; a failed write throws here instead,
    // so no caller receives the id of a transfer that was not stored.
    co_await db.writeBatch(work);
    co_return transferId;
}

// Without an organization the database is not even opened, so this case works before the database
// is ready.
StorageTransfersWatch *StoragesService::watchTransfers(const QString &organizationId, QObject *parent)
{
    if (organizationId.isEmpty())
        return new StorageTransfersWatch(nullptr, parent);
    syncdb::Database &db = MoneyDb::open();
    syncdb::WatchOptions options;
    // organization_storages is listed because the rows carry both storage names, so a renamed
    // storage has to refresh the history too.
    options.tables = QStringList{QStringLiteral("storage_transfers"), QStringLiteral("storage_transfer_items"),
                                 QStringLiteral("organization_storages")};
    // The order is fixed by the numbered placeholders: ?1 is the organization, ?2 the row limit.
    syncdb::Watch *watch = db.watch(kTransfersQuery, QVariantList{organizationId, kTransferHistoryLimit}, options);
    return new StorageTransfersWatch(watch, parent);
}

// Gives the live lines of one transfer, oldest first. An empty id gives an empty list without
// touching the database, and the LEFT JOINs keep a line whose product row is absent, with a NULL
// name.
QCoro::Task<QList<TransferItemRow>> StoragesService::loadTransferItems(QString transferId)
{
    if (transferId.isEmpty())
        co_return QList<TransferItemRow>{};
    syncdb::Database &db = MoneyDb::open();
    const QString sql = QStringLiteral(
        "SELECT i.id, i.organization_product_id, p.name AS product_name, i.quantity, i.cost_price, i.expire_date "
        "FROM storage_transfer_items i LEFT JOIN organization_products op ON op.id = i.organization_product_id "
        "LEFT JOIN products p ON p.id = op.product_id "
        "WHERE i.storage_transfer_id = ? AND i.deleted_at IS NULL ORDER BY i.created_at ASC");
    const QVariantList params{transferId};
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    QList<TransferItemRow> result;
    result.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        result.append(TransferItemRow::fromMap(row));
    co_return result;
}
