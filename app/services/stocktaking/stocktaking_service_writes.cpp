// Creating and editing stocktakings, and the count line writes.
#include "services/stocktaking/stocktaking_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "services/storages/storages_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <syncdb/database.h>

namespace {

// noquote drops the quotation marks and escapes that QDebug puts around a QString, so ids and
// error texts reach the log as plain text.
void console(const QString &line) { qInfo().noquote() << line; }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Ids are made on the device, not by the database, so a new row's id is known before its insert
// runs. addStocktaking relies on this to point employee rows at a header that is written in the
// same batch.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A missing value becomes a null QVariant and is stored as NULL, while an empty string that is
// present stays an empty string. Use trimmedOrNull where blank text must also become NULL.
QVariant textOrNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }

QVariant trimmedOrNull(const QString &value)
{
    // Whitespace counts as nothing here: a text of two spaces gives NULL, and " 12 " gives "12".
    const QString t = value.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The covered storages as stored: a JSON array, or NULL for every storage.
QVariant storageIdsText(const std::optional<QStringList> &ids)
{
    // No list and an empty list are stored alike, as NULL, so an empty selection means every
    // storage and not none. Two ids a and b become ["a","b"].
    if (!ids || ids->isEmpty())
        return QVariant();
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*ids)).toJson(QJsonDocument::Compact));
}

// When this returns false the optional holds a value, so callers may dereference it without a
// further test.
bool isBlank(const std::optional<QString> &value) { return !value || value->trimmed().isEmpty(); }

} // namespace

// ---- creation and editing ----

QCoro::Task<Result<QString>> StocktakingService::addStocktaking(NewStocktaking input)
{
    try {
        const QString id = newId();
        const QString now = LocalTimestamp::now();
        // The chosen date goes into created_at and the current time into updated_at. A stocktaking
        // dated last week therefore sorts by that date while still showing when it was really
        // written.
        const QString date = LocalTimestamp::of(input.date);
        // The main storage is looked up before the batch starts, because the batch body is an
        // ordinary function and cannot co_await.
        const QString mainId = co_await StoragesService::getMainStorageId(input.organizationId);
        console(QStringLiteral("->>>> uuid addStocktaking: ") + id);
        // The values follow the column order of the INSERT below, so a column added there needs
        // its value at the same position here. The parent id is kept for a partial stocktaking and
        // stored as NULL otherwise, even if the caller passed one. The three zeros are cost_price,
        // difference and difference_cost, as no line has been counted yet.
        const QVariantList header{id,
                                  input.title,
                                  input.organizationId,
                                  mainId,
                                  storageIdsText(input.storageIds),
                                  QStringLiteral("pending"),
                                  input.type,
                                  input.isPartial ? 1 : 0,
                                  input.isPartial ? textOrNull(input.parentStocktakingId) : QVariant(),
                                  textOrNull(input.image),
                                  textOrNull(input.notes),
                                  0.0,
                                  0.0,
                                  0.0,
                                  date,
                                  now};
        QList<QVariantList> employees;
        for (const QString &employeeId : input.employeeIds)
            employees << QVariantList{newId(), id, employeeId, input.organizationId, QStringLiteral("pending"), now, now};
        // The stocktaking and its employees are written, and uploaded, together.
        const auto work = [header, employees](syncdb::WriteScope &w) {
            w.execute(QStringLiteral(
                          "INSERT INTO stocktakings (id, title, organization_id, storage_id, storage_ids, status, type, "
                          "is_partial, parent_stocktaking_id, image, notes, cost_price, difference, difference_cost, "
                          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      header);
            // A stocktaking may be created without employees; the second insert is then left out
            // and the header is written alone.
            if (!employees.isEmpty())
                w.executeMany(QStringLiteral("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, "
                                             "organization_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              employees);
        };
        co_await PowerSyncManager::db().writeBatch(work);
        console(QStringLiteral("✅ Stocktaking inserted with PowerSync, id: ") + id);
        co_return Result<QString>(id);
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error adding stocktaking: ") + errorText(e));
        co_return Result<QString>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<Unit>> StocktakingService::updateStocktaking(StocktakingEdit input)
{
    try {
        const QString now = LocalTimestamp::now();
        const QVariant storageIds = storageIdsText(input.storageIds);
        const QString mainId = input.mainStorageId.value_or(QString());
        // Ids are trimmed and blanks skipped because _reconcileStocktakingEmployees compares them
        // with trimmed ids from the table. The set also folds duplicates: "a", " a" and "" leave
        // the single entry "a", so one employee cannot get two rows from one edit.
        QSet<QString> wanted;
        for (const QString &id : input.employeeIds)
            if (!id.trimmed().isEmpty())
                wanted.insert(id.trimmed());
        // One statement is prepared for each storage taken out of the stocktaking. The main
        // storage gets a different SQL text, since lines that name no storage belong to it and
        // have to go with it. Both texts take the same four values in the same order, which is why
        // one argument list serves them.
        QList<syncdb::BatchStatement> drops;
        for (const QString &dropped : input.storageIdsToDrop)
            if (!dropped.trimmed().isEmpty())
                drops << syncdb::BatchStatement::one(StocktakingQueries::dropStorageLines(dropped == mainId),
                                                     {now, now, input.stocktakingId, dropped});
        const QVariantList header{input.title,
                                  input.type,
                                  input.isPartial ? 1 : 0,
                                  input.isPartial ? textOrNull(input.parentStocktakingId) : QVariant(),
                                  textOrNull(input.image),
                                  textOrNull(input.notes),
                                  storageIds,
                                  now,
                                  input.stocktakingId,
                                  input.organizationId};
        // The totals change only through dropped lines in this method, so an edit of the title,
        // notes or employees leaves them as they are.
        const bool recompute = !input.storageIdsToDrop.isEmpty();
        const QString stocktakingId = input.stocktakingId;
        PowerSyncManager::db(); // fails while the database is not open
        // Everything here is one write: the lines of dropped storages, the header, the employees
        // and the totals are stored together or not at all. The totals come last because they sum
        // the lines that are still live, and must see the drops above.
        const auto work = [drops, header, wanted, now, stocktakingId, recompute](syncdb::WriteScope &w) {
            for (const syncdb::BatchStatement &drop : drops)
                w.executeMany(drop.sql, drop.rows);
            w.execute(QStringLiteral("UPDATE stocktakings SET title = ?, type = ?, is_partial = ?, "
                                     "parent_stocktaking_id = ?, image = ?, notes = ?, storage_ids = ?, updated_at = ? "
                                     "WHERE id = ? AND organization_id = ?"),
                      header);
            _reconcileStocktakingEmployees(wanted, now, stocktakingId, w);
            if (recompute)
                _updateStocktakingTotals(stocktakingId, w);
        };
        co_await PowerSyncManager::db().writeBatch(work);
        console(QStringLiteral("✅ Stocktaking updated with PowerSync, id: ") + input.stocktakingId);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error updating stocktaking: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<Unit>> StocktakingService::updateStocktakingEmployees(QStringList employeeIds, QString stocktakingId,
                                                                         QString organizationId)
{
    try {
        const QString now = LocalTimestamp::now();
        QSet<QString> wanted;
        for (const QString &id : employeeIds)
            if (!id.trimmed().isEmpty())
                wanted.insert(id.trimmed());
        // The employee changes and the new updated_at of the stocktaking go into one write, so the
        // header also counts as changed when only its people did. An empty wanted set is valid and
        // marks all current employees as removed.
        const auto work = [wanted, now, stocktakingId, organizationId](syncdb::WriteScope &w) {
            _reconcileStocktakingEmployees(wanted, now, stocktakingId, w);
            w.execute(QStringLiteral("UPDATE stocktakings SET updated_at = ? WHERE id = ? AND organization_id = ?"),
                      {now, stocktakingId, organizationId});
        };
        co_await PowerSyncManager::db().writeBatch(work);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error updating stocktaking employees: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

void StocktakingService::_reconcileStocktakingEmployees(const QSet<QString> &wanted, const QString &now,
                                                        const QString &stocktakingId, syncdb::WriteScope &tx)
{
    // Brings the employee rows in line with the wanted set by changing status, without deleting
    // rows. The organization is read from the stocktaking itself inside the same write, so new
    // rows carry the owner's id whichever caller started the edit; it is empty if the stocktaking
    // row is not found.
    const std::optional<syncdb::Row> owner = tx.getOptional(
        QStringLiteral("SELECT organization_id FROM stocktakings WHERE id = ? LIMIT 1"), {stocktakingId});
    const QString organizationId = owner ? RowValues::toText(owner->value(QStringLiteral("organization_id"))) : QString();

    struct Assigned {
        QString rowId;
        QString status;
    };
    // Keyed by trimmed employee id. If an employee has several rows, the one read last replaces
    // the earlier ones, and only that row's status is looked at and changed below.
    QMap<QString, Assigned> byEmployee;
    const syncdb::Rows rows = tx.getAll(
        QStringLiteral("SELECT id, employee_id, status FROM stocktaking_employees WHERE stocktaking_id = ?"),
        {stocktakingId});
    for (const syncdb::Row &row : rows) {
        const QString employeeId = RowValues::toText(row.value(QStringLiteral("employee_id"))).trimmed();
        if (employeeId.isEmpty())
            continue;
        const QVariant status = row.value(QStringLiteral("status"));
        // A NULL status is read as pending, and the rest are trimmed and lowercased, so "Removed "
        // still matches the comparisons with "removed" below.
        byEmployee.insert(employeeId, {RowValues::toText(row.value(QStringLiteral("id"))),
                                       RowValues::isNull(status) ? QStringLiteral("pending")
                                                                 : RowValues::toText(status).trimmed().toLower()});
    }
    const QString setStatus =
        QStringLiteral("UPDATE stocktaking_employees SET status = ?, updated_at = ? WHERE id = ?");
    QList<QVariantList> inserts;
    // Three cases: an employee without a row is queued for insert, a removed one is set back to
    // pending on the old row, and one with another status is left alone so that progress is kept.
    // With wanted {A, B} and rows A removed and C pending, B is inserted, A returns to pending,
    // and the loop at the end marks C removed.
    for (const QString &employeeId : wanted) {
        const auto it = byEmployee.constFind(employeeId);
        if (it == byEmployee.constEnd())
            inserts << QVariantList{newId(), stocktakingId, employeeId, organizationId, QStringLiteral("pending"), now, now};
        else if (it->status == QStringLiteral("removed"))
            tx.execute(setStatus, {QStringLiteral("pending"), now, it->rowId});
    }
    if (!inserts.isEmpty())
        tx.executeMany(QStringLiteral("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, "
                                      "organization_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       inserts);
    // Rows already marked removed are skipped, so repeating the same edit writes nothing here and
    // leaves their updated_at unchanged.
    for (auto it = byEmployee.constBegin(); it != byEmployee.constEnd(); ++it)
        if (!wanted.contains(it.key()) && it->status != QStringLiteral("removed"))
            tx.execute(setStatus, {QStringLiteral("removed"), now, it->rowId});
}

void StocktakingService::_updateStocktakingTotals(const QString &stocktakingId, syncdb::WriteScope &tx)
{
    // The totals are summed afresh from the live lines, not adjusted by a delta, so this can run
    // after an insert, update or delete alike. Lines with differences -2 and 3 and costs -5 and 6
    // give totals 1 and 1. Call it after the line change and in the same write, or the sums will
    // be taken from the old lines.
    try {
        // SUM over no rows is NULL in SQL. COALESCE turns that into 0, so removing the last line
        // resets both totals.
        const std::optional<syncdb::Row> sums = tx.getOptional(
            QStringLiteral("SELECT COALESCE(SUM(difference), 0) AS sum_diff, COALESCE(SUM(difference_cost), 0) AS "
                           "sum_diff_cost FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL"),
            {stocktakingId});
        const double diff = sums ? RowValues::toDouble(sums->value(QStringLiteral("sum_diff"))) : 0.0;
        const double cost = sums ? RowValues::toDouble(sums->value(QStringLiteral("sum_diff_cost"))) : 0.0;
        tx.execute(QStringLiteral("UPDATE stocktakings SET difference = ?, difference_cost = ?, updated_at = ? WHERE id = ?"),
                   {diff, cost, LocalTimestamp::now(), stocktakingId});
    } catch (const std::exception &e) {
        // A failure here is reported and not thrown on, so it does not by itself undo the line
        // change that the caller made in the same write.
        AppErrors::report(e, QStringLiteral("StocktakingService._updateStocktakingTotals"));
    }
}

QString StocktakingQueries::linesPerStorage()
{
    // Counted from sp_stocktaking_storage alone, in its storage order.
    return QStringLiteral("SELECT storage_id, COUNT(*) AS c FROM stocktaking_products WHERE stocktaking_id = ? AND "
                          "+deleted_at IS NULL GROUP BY storage_id");
}

QString StocktakingQueries::dropStorageLines(bool mainStorage)
{
    // The storage's lines are found through sp_stocktaking_storage, not among every line of the
    // stocktaking; lines without a storage are the main storage's. One statement either way, so
    // that the lines are written, and queued, in their own order.
    if (mainStorage)
        return QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?1, updated_at = ?2 WHERE rowid IN (SELECT rowid FROM "
                              "stocktaking_products WHERE stocktaking_id = ?3 AND storage_id IN (?4, '') AND deleted_at IS NULL "
                              "UNION ALL SELECT rowid FROM stocktaking_products WHERE stocktaking_id = ?3 AND storage_id IS NULL "
                              "AND deleted_at IS NULL)");
    return QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?, updated_at = ? WHERE stocktaking_id = ? AND "
                          "storage_id = ? AND deleted_at IS NULL");
}

QString StocktakingQueries::lineOfOrganizationProduct()
{
    // Found through the organization product's few lines, not the stocktaking's thousands.
    return QStringLiteral("SELECT id FROM stocktaking_products WHERE +stocktaking_id = ? AND organization_product_id = ? AND "
                          "(storage_id = ? OR (storage_id IS NULL AND ? IS NULL)) AND deleted_at IS NULL LIMIT 1");
}

QCoro::Task<QMap<QString, int>> StocktakingService::getCountedStorageCounts(QString stocktakingId, QString mainStorageId)
{
    QMap<QString, int> counts;
    try {
        const QVariantList params{stocktakingId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(StocktakingQueries::linesPerStorage(), params);
        // Lines without a storage are the main storage's.
        for (const syncdb::Row &row : rows) {
            QString storage = RowValues::toText(row.value(QStringLiteral("storage_id")));
            if (storage.isEmpty())
                storage = mainStorageId;
            if (!storage.isEmpty())
                counts[storage] += static_cast<int>(RowValues::toInt(row.value(QStringLiteral("c"))));
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.getCountedStorageCounts"));
        // Partial counts are thrown away on an error, so the caller gets an empty map. That looks
        // the same as a stocktaking with no lines; the error itself goes to AppErrors.
        counts.clear();
    }
    co_return counts;
}

// ---- count line writes ----

namespace {

bool approvedStatus(const std::optional<syncdb::Row> &row)
{
    // A stocktaking that is not found counts as not approved. The comparison ignores case and
    // outer spaces.
    return row && RowValues::toText(row->value(QStringLiteral("status"))).trimmed().toLower() == QStringLiteral("approved");
}

// Shared by the check before a write and the check inside it, so both judge the same row in the
// same way.
const QString kStatusSql = QStringLiteral("SELECT status FROM stocktakings WHERE id = ? LIMIT 1");

// Thrown inside a write when sync approved the stocktaking meanwhile; rolls the write back.
struct ApprovedMeanwhile : std::exception {
    const char *what() const noexcept override { return "stocktaking approved"; }
};

} // namespace

QCoro::Task<bool> StocktakingService::_isApprovedLocally(QString stocktakingId)
{
    // An early test that saves the work of preparing a write. Its answer can be out of date by the
    // time a write starts, so it does not replace _isApprovedIn.
    const QVariantList params{stocktakingId};
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(kStatusSql, params);
    co_return approvedStatus(row);
}

bool StocktakingService::_isApprovedIn(const QString &stocktakingId, syncdb::WriteScope &tx)
{
    // Reads through the open write, so the status it sees and the changes that follow belong to
    // the same transaction. Call it before the first change.
    return approvedStatus(tx.getOptional(kStatusSql, {stocktakingId}));
}

std::optional<QString> StocktakingService::_resolveOrgProductIdForWrite(const QString &organizationId,
                                                                        const std::optional<QString> &organizationProductId,
                                                                        syncdb::WriteScope &tx, const QString &productId,
                                                                        const QString &stocktakingProductId)
{
    // Tries three sources, from cheapest to dearest: the id given by the caller, the
    // organization's live product with this product id, and last the product behind an existing
    // count line. Adding a line passes the product id and so can use the second; updating passes
    // an empty product id and the line id, and so goes on to the third.
    if (!isBlank(organizationProductId))
        return organizationProductId->trimmed();
    if (!organizationId.isEmpty() && !productId.isEmpty()) {
        const std::optional<syncdb::Row> row = tx.getOptional(
            QStringLiteral("SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? AND "
                           "deleted_at IS NULL LIMIT 1"),
            {organizationId, productId});
        const QString id = row ? RowValues::toText(row->value(QStringLiteral("id"))) : QString();
        if (!id.isEmpty())
            return id;
    }
    if (!stocktakingProductId.isEmpty()) {
        const std::optional<syncdb::Row> row = tx.getOptional(
            QStringLiteral("SELECT op.id AS org_product_id FROM stocktaking_products sp JOIN organization_products op "
                           "ON op.organization_id = sp.organization_id AND op.product_id = sp.product_id AND "
                           "op.deleted_at IS NULL WHERE sp.id = ? AND sp.deleted_at IS NULL LIMIT 1"),
            {stocktakingProductId});
        const QString id = row ? RowValues::toText(row->value(QStringLiteral("org_product_id"))) : QString();
        if (!id.isEmpty())
            return id;
    }
    // No match is a normal outcome and not an error. _findOrCreateBatchId then does nothing, and
    // the count line is kept without a batch.
    return std::nullopt;
}

std::optional<QString> StocktakingService::_findOrCreateBatchId(const QString &expiry, const QString &gtin,
                                                                const QString &lotNumber, const QString &now,
                                                                const QString &organizationId,
                                                                const std::optional<QString> &organizationProductId,
                                                                syncdb::WriteScope &tx)
{
    const QString opId = organizationProductId.value_or(QString()).trimmed();
    const QString expiryText = expiry.trimmed();
    // A batch is identified by its organization product and expiry date, so without either there
    // is nothing to look up or create. Counts of products that have no expiry date end here.
    if (opId.isEmpty() || expiryText.isEmpty())
        return std::nullopt;
    const QVariant code = trimmedOrNull(gtin);
    // The lot number is not part of the match. A count with a known expiry date but another lot
    // number finds the existing batch, whose lot number stays as it was.
    const std::optional<syncdb::Row> found = tx.getOptional(
        QStringLiteral("SELECT id FROM product_batches WHERE organization_product_id = ? AND expire_date = ? AND "
                       "deleted_at IS NULL LIMIT 1"),
        {opId, expiryText});
    if (found) {
        const QString id = RowValues::toText(found->value(QStringLiteral("id")));
        // A blank code leaves the stored one in place. The gtin condition keeps an equal code from
        // being rewritten, which would move updated_at for no change, and needs its IS NULL part
        // because NULL <> 'x' is not true in SQL.
        if (!code.isNull())
            tx.execute(QStringLiteral("UPDATE product_batches SET gtin = ?, updated_at = ? WHERE id = ? AND "
                                      "(gtin IS NULL OR gtin <> ?)"),
                       {code, now, id, code});
        return id;
    }
    const QString id = newId();
    tx.execute(QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date, "
                              "lot_number, gtin, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, opId, organizationId, expiryText, trimmedOrNull(lotNumber), code, now, now});
    return id;
}

QCoro::Task<Result<QString>> StocktakingService::addStocktakingProduct(StocktakingProductCount count)
{
    try {
        if (co_await _isApprovedLocally(count.stocktakingId))
            co_return Result<QString>(StocktakingApprovedFailure());
        // A blank organization product id becomes nullopt, which sends the search for an existing
        // line down the product id branch.
        const std::optional<QString> opId =
            isBlank(count.organizationProductId) ? std::nullopt : std::optional<QString>(count.organizationProductId->trimmed());
        const QString mainId = co_await StoragesService::getMainStorageId(count.organizationId);
        // A count without a storage is booked on the main storage, so new lines carry its id
        // instead of NULL.
        const QString storage = isBlank(count.storageId) ? mainId : count.storageId->trimmed();

        syncdb::Database &db = PowerSyncManager::db();
        std::optional<syncdb::Row> existing;
        if (opId) {
            const QVariantList params{count.stocktakingId, *opId, storage, storage};
            existing = co_await db.getOptional(StocktakingQueries::lineOfOrganizationProduct(), params);
        } else {
            // Both sides of the comparison fall back to the main storage. With main storage M, an
            // older line whose storage_id is NULL is compared as M = M and found when counting in
            // M, but not when counting in another storage.
            const QString sql = QStringLiteral(
                "SELECT * FROM stocktaking_products WHERE stocktaking_id = ? AND product_id = ? AND deleted_at IS NULL "
                "AND COALESCE(storage_id, ?) = COALESCE(?, ?) LIMIT 1");
            const QVariantList params{count.stocktakingId, count.productId, mainId, storage, mainId};
            existing = co_await db.getOptional(sql, params);
        }
        // An existing line is returned as a success with its id, and its quantities are not
        // touched. The caller cannot tell from the result whether the line is new; changing a
        // count goes through updateStocktakingProduct.
        if (existing) {
            const QString id = RowValues::toText(existing->value(QStringLiteral("id")));
            console(QStringLiteral("⚠️ addStocktakingProduct: stocktaking ") + count.stocktakingId +
                    (opId ? QStringLiteral(" organization product ") + *opId
                          : QStringLiteral(" product ") + count.productId) +
                    QStringLiteral(" storage ") + storage + QStringLiteral(" already has line ") + id);
            co_return Result<QString>(id);
        }

        const QString id = newId();
        console(QStringLiteral("->>>> uuid addStocktakingProduct: ") + id);
        const QString now = LocalTimestamp::now();
        // Negative means a shortage. With 8 counted, 10 in the system and a cost price of 2.5, the
        // difference is -2 and its cost -5.
        const double difference = count.countedQuantity - count.systemQuantity;
        const double differenceCost = difference * count.costPrice;
        // The two limits differ on zero: a sell price of 0 is treated as not given and stored as
        // NULL, while a reorder limit of 0 is a real value and is kept. Negative values become
        // NULL in both.
        const QVariant sell = count.sellPrice && *count.sellPrice > 0 ? QVariant(*count.sellPrice) : QVariant();
        const QVariant reorder = count.reorderLimit && *count.reorderLimit >= 0 ? QVariant(*count.reorderLimit) : QVariant();
        // The order must match the columns of the INSERT below. Note which quantity goes where:
        // products_count takes the system quantity and products_count_in_stock the counted one.
        const QVariantList line{id,
                                count.stocktakingId,
                                count.organizationId,
                                count.productId,
                                textOrNull(count.organizationProductId),
                                storage,
                                textOrNull(count.employeeId),
                                count.expireDate,
                                trimmedOrNull(count.gtin),
                                count.costPrice,
                                sell,
                                reorder,
                                count.systemQuantity,
                                count.countedQuantity,
                                difference,
                                differenceCost,
                                count.boxes,
                                count.strips,
                                count.pills,
                                now,
                                now};
        const auto work = [line, count, now](syncdb::WriteScope &w) {
            // Sync may have approved the stocktaking since the test above.
            if (_isApprovedIn(count.stocktakingId, w))
                throw ApprovedMeanwhile();
            w.execute(QStringLiteral(
                          "INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, "
                          "organization_product_id, storage_id, employee_id, expire_date, gtin, cost_price, sell_price, "
                          "reorder_limit, products_count, products_count_in_stock, difference, difference_cost, "
                          "product_packs_count, product_strips_count, product_pills_count, created_at, updated_at) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      line);
            // Runs after the insert but in the same write, so an error while finding or creating
            // the batch also takes back the line.
            const std::optional<QString> resolved = _resolveOrgProductIdForWrite(
                count.organizationId, count.organizationProductId, w, count.productId);
            _findOrCreateBatchId(count.expireDate, count.gtin, count.lotNumber, now, count.organizationId, resolved, w);
            _updateStocktakingTotals(count.stocktakingId, w);
        };
        co_await db.writeBatch(work);
        console(QStringLiteral("✅ Stocktaking product added: ") + id);
        co_return Result<QString>(id);
    } catch (const ApprovedMeanwhile &) {
        co_return Result<QString>(StocktakingApprovedFailure());
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error adding stocktaking product: ") + errorText(e));
        co_return Result<QString>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<Unit>> StocktakingService::updateStocktakingProduct(StocktakingProductCount count)
{
    try {
        if (co_await _isApprovedLocally(count.stocktakingId))
            co_return Result<Unit>(StocktakingApprovedFailure());
        const double difference = count.countedQuantity - count.systemQuantity;
        const double differenceCost = difference * count.costPrice;
        const QString now = LocalTimestamp::now();
        // A NULL here means keep the stored value, since the UPDATE wraps sell_price and
        // reorder_limit in COALESCE. A sell price of 0 therefore does not clear the old price,
        // whereas a reorder limit of 0 does replace the old limit.
        const QVariant sell = count.sellPrice && *count.sellPrice > 0 ? QVariant(*count.sellPrice) : QVariant();
        const QVariant reorder = count.reorderLimit && *count.reorderLimit >= 0 ? QVariant(*count.reorderLimit) : QVariant();
        const auto work = [count, now, difference, differenceCost, sell, reorder](syncdb::WriteScope &w) {
            if (_isApprovedIn(count.stocktakingId, w))
                throw ApprovedMeanwhile();
            QString gtin = count.gtin.trimmed();
            // With no code entered, the line's stored code is read so that it can also be passed
            // on to the batch below. If that is empty too, the value is NULL and COALESCE leaves
            // the column alone.
            if (gtin.isEmpty()) {
                const std::optional<syncdb::Row> current = w.getOptional(
                    QStringLiteral("SELECT gtin FROM stocktaking_products WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
                    {count.lineId});
                gtin = current ? RowValues::toText(current->value(QStringLiteral("gtin"))).trimmed() : QString();
            }
            const QVariant gtinValue = gtin.isEmpty() ? QVariant() : QVariant(gtin);
            // The cost price, quantities, differences and expiry date are overwritten with what
            // the caller sent, so it must send the full count and not just the changed fields. The
            // storage and product of a line are not changed here. A line that is deleted or
            // belongs to another stocktaking or organization matches no row.
            w.execute(QStringLiteral(
                          "UPDATE stocktaking_products SET cost_price = ?, sell_price = COALESCE(?, sell_price), "
                          "reorder_limit = COALESCE(?, reorder_limit), products_count = ?, products_count_in_stock = ?, "
                          "product_packs_count = ?, product_strips_count = ?, product_pills_count = ?, difference = ?, "
                          "difference_cost = ?, expire_date = ?, gtin = COALESCE(?, gtin), "
                          "employee_id = COALESCE(?, employee_id), updated_at = ? "
                          "WHERE id = ? AND deleted_at IS NULL AND stocktaking_id = ? AND organization_id = ?"),
                      {count.costPrice, sell, reorder, count.systemQuantity, count.countedQuantity, count.boxes,
                       count.strips, count.pills, difference, differenceCost, count.expireDate, gtinValue,
                       textOrNull(count.employeeId), now, count.lineId, count.stocktakingId, count.organizationId});
            // The product id is passed empty on purpose of the lookup order: the id then comes
            // from the caller or, through the join, from the line itself.
            const std::optional<QString> resolved = _resolveOrgProductIdForWrite(
                count.organizationId, count.organizationProductId, w, QString(), count.lineId);
            if (!count.organizationId.isEmpty())
                _findOrCreateBatchId(count.expireDate, gtin, count.lotNumber, now, count.organizationId, resolved, w);
            _updateStocktakingTotals(count.stocktakingId, w);
        };
        co_await PowerSyncManager::db().writeBatch(work);
        co_return Result<Unit>(Unit{});
    } catch (const ApprovedMeanwhile &) {
        co_return Result<Unit>(StocktakingApprovedFailure());
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error updating stocktaking product: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<std::optional<QVariantMap>> StocktakingService::findStocktakingProduct(QString organizationId,
                                                                                  QString productId,
                                                                                  QString stocktakingId,
                                                                                  std::optional<QString> storageId)
{
    try {
        const QString mainId = co_await StoragesService::getMainStorageId(organizationId);
        const QString sql = QStringLiteral(
            "SELECT * FROM stocktaking_products WHERE stocktaking_id = ? AND product_id = ? AND deleted_at IS NULL "
            "AND COALESCE(storage_id, ?) = COALESCE(?, ?) LIMIT 1");
        // A missing storageId is bound as NULL and falls back to the main storage, so leaving it
        // out asks for the main storage's line and not for a line in any storage.
        const QVariantList params{stocktakingId, productId, mainId, textOrNull(storageId), mainId};
        const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
        if (row)
            co_return QVariantMap(*row);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.findStocktakingProduct"));
    }
    // Reached both when no line matches and after an error, which has been reported by then.
    // Callers see nullopt in either case.
    co_return std::nullopt;
}

QCoro::Task<Result<Unit>> StocktakingService::deleteStocktakingProduct(QString lineId, QString stocktakingId)
{
    try {
        const QString now = LocalTimestamp::now();
        // The status is read again inside the write: sync may have approved the stocktaking since
        // the confirmation opened, and an approved stocktaking is changed only by the server.
        const auto work = [lineId, stocktakingId, now](syncdb::WriteScope &w) {
            if (_isApprovedIn(stocktakingId, w))
                throw ApprovedMeanwhile();
            // The row stays and is only marked with deleted_at, which the line queries and the
            // totals filter on. The totals are therefore recomputed after this statement; before
            // it they would still include the line.
            w.execute(QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?, updated_at = ? WHERE id = ?"),
                      {now, now, lineId});
            _updateStocktakingTotals(stocktakingId, w);
        };
        co_await PowerSyncManager::db().writeBatch(work);
        co_return Result<Unit>(Unit{});
    } catch (const ApprovedMeanwhile &) {
        co_return Result<Unit>(StocktakingApprovedFailure());
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error deleting stocktaking product: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}
