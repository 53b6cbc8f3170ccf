// Saving a tab of the purchase workspace: the order request, its lines, the pharmacy's product
// records, batches, stock movements, shortage entries of a return and the supplier ledger row, in
// one write transaction on the batched write path.
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/utils/date_input_formatter.h"
#include "core/utils/decimal_text.h"
#include "core/utils/line_order_ids.h"
#include "core/utils/local_instant.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/pos/pos_order_service.h"
#include "services/shortages/reorder_limit_shortage.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QHash>
#include <QUuid>

#include <memory>

namespace {

// Caps how many ids one IN list takes, so a long invoice never binds an unbounded number of
// parameters: 900 ids are read as 400, 400 and 100.
constexpr int kIdChunk = 400;

// The order is stored as 'approved' at once. Its values are bound by position, so a column added
// here needs its value at the same place in writeSave's list.
const QString kOrderInsert = QStringLiteral(
    "INSERT INTO order_requests (id, employee_id, organization_id, supplier_id, default_storage_id, invoice_number, "
    "invoice_date, sub_total, discount, tax, tax_percentage, total, notes, parent_id, status, type, created_at, "
    "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'approved', ?, ?, ?, NULL)");
// The lines' statements run with OR IGNORE. A statement that can abort half-way (a plain insert
// or update, whose capture triggers write more rows) makes SQLite keep a statement journal, a
// copy of every page the statement changes, each of them encrypted: for a large invoice that is
// about as much work as the commit itself. With OR IGNORE no constraint can abort, so no journal
// is kept. Nothing relies on a statement's own undo: any failure fails the whole save. The tables
// have no constraint but the id's, the inserts' ids are new and the updates keep them, so no row
// is left out; an insert that leaves one out anyway fails the save (see insertAll), as the plain
// insert would have.
const QString kRecordInsert = QStringLiteral(
    "INSERT OR IGNORE INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit, "
    "expire_date, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
// The cost price is overwritten each time, while a NULL sell price or expiry keeps the stored one.
// Callers must therefore bind NULL, not 0 or an empty text, for "not given".
const QString kRecordUpdate = QStringLiteral(
    "UPDATE OR IGNORE organization_products SET cost_price = ?, sell_price = COALESCE(?, sell_price), "
    "expire_date = COALESCE(?, expire_date), updated_at = ? WHERE id = ? AND organization_id = ? "
    "AND deleted_at IS NULL");
// Kept apart from kRecordUpdate because only lines that carry a reorder limit queue a row for it.
const QString kReorderUpdate = QStringLiteral(
    "UPDATE OR IGNORE organization_products SET reorder_limit = COALESCE(?, reorder_limit), updated_at = ? WHERE id = ? "
    "AND organization_id = ? AND deleted_at IS NULL");
const QString kItemInsert = QStringLiteral(
    "INSERT OR IGNORE INTO order_request_items (id, order_request_id, organization_id, organization_product_id, storage_id, "
    "product_id, quantity, packs_quantity, strips_quantity, pills_quantity, cost_price, unit_price, bonus, discount, "
    "expire_date, note, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, NULL)");
// The order of the columns matters beyond the binding: writeLines patches the gtin of a queued row
// by its index, 5.
const QString kBatchInsert = QStringLiteral(
    "INSERT OR IGNORE INTO product_batches (id, organization_product_id, organization_id, expire_date, lot_number, gtin, "
    "created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)");
// For a batch already in the table only the gtin changes; its lot number and expiry stay as first
// written.
const QString kBatchGtinUpdate =
    QStringLiteral("UPDATE OR IGNORE product_batches SET gtin = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL");
const QString kMovementInsert = QStringLiteral(
    "INSERT OR IGNORE INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
    "quantity, bonus_quantity, type, cost_price, expire_date, batch_id, description, employee_id, created_at, "
    "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
// The discount is a fixed '0': the amount bound here is the final total, with the order discount
// already taken into account.
const QString kLedgerInsert = QStringLiteral(
    "INSERT INTO supplier_transactions (id, organization_id, supplier_id, amount, discount, transaction_type, "
    "description, employee_id, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, '0', ?, ?, ?, ?, ?, NULL)");

// A supplier and at least one line: what a save or a share needs.
bool hasRequiredData(const PurchaseDraftSlot &slot)
{
    // A missing supplier id and an empty one count the same.
    return !slot.header.supplierId.value_or(QString()).isEmpty() && !slot.items.isEmpty();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An empty QVariant is bound as SQL NULL, which is what the COALESCE updates rely on to keep a
// stored value.
QVariant textOrNull(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QVariant();
    return *value;
}

QVariant textOrNull(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Gives "?, ?, ?" for 3. Zero would give an empty text, but rowsForIds never asks for it, since
// its loop does not run without ids.
QString placeholders(qsizetype n)
{
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Inserts every row, or throws: the statements are "INSERT OR IGNORE" (see above).
void insertAll(syncdb::WriteScope &w, const QString &sql, const QList<QVariantList> &rows)
{
    // Compares the rows written with the rows given, because OR IGNORE drops a row without an
    // error: 19 written out of 20 throws, and the exception ends the save. An empty list is
    // skipped and is no failure.
    if (!rows.isEmpty() && w.executeMany(sql, rows) != rows.size())
        throw syncdb::SqliteException(QStringLiteral("A row of the invoice could not be written"), 19); // SQLite's constraint code
}

// Rows of `sql` (one "%1" for the placeholder list) over the ids in chunks, after the leading
// parameters, in the order SQLite gives them per chunk.
syncdb::Rows rowsForIds(syncdb::WriteScope &w, const QString &sql, const QVariantList &leading, const QStringList &ids)
{
    // The SQL's ORDER BY holds within a chunk only. Callers pass each id once, so all rows of one
    // id fall in the same chunk and keep their rowid order, which the "first row wins" lookups in
    // writeLines need.
    syncdb::Rows out;
    for (qsizetype start = 0; start < ids.size(); start += kIdChunk) {
        const QStringList chunk = ids.mid(start, kIdChunk);
        // The leading parameters are repeated for each chunk, since each chunk is a statement of
        // its own. They must stand before the "%1" list in the SQL.
        QVariantList params = leading;
        for (const QString &id : chunk)
            params << id;
        out += w.getAll(sql.arg(placeholders(chunk.size())), params);
    }
    return out;
}

// What the save writes, worked out before the transaction.
struct PurchaseSavePlan {
    // Moved in last by saveDraftOrderRequest, once the storage and the totals have been worked out
    // from it.
    PurchaseDraftSlot slot;
    QString employeeId;
    QString organizationId;
    bool isReturn = false;
    // The header's storage if it is one of the organization's, else the main storage; also the
    // fallback for each line.
    QString invoiceStorageId;
    QSet<QString> storageIds;
    QString orderId;
    // This and invoiceTimeText stay empty until the transaction body fills them. Rows take nowText
    // as updated_at, while the order, its lines, the movements and the ledger row take the invoice
    // time as created_at.
    QString nowText;
    QString invoiceTimeText;
    double subTotal = 0;
    double tax = 0;
    double total = 0;
    // The day picked for the invoice; without one, resolveInvoiceTimestamp is given no day along
    // with the current instant.
    std::optional<QDate> chosenDay;
};

// What writeLines remembers of a batch, whether read from the table or queued by an earlier line,
// so that lines with the same record and expiry share one batch.
struct BatchRef {
    QString id;
    QString gtin;
    qsizetype pendingInsert = -1; // a batch of this invoice not written yet: its row in the inserts
};

// The lines, product records, batches and movements, in one hop on the writer. Fills the
// quantities a return takes out, per product record in the order first met.
void writeLines(syncdb::WriteScope &w, const PurchaseSavePlan &p, ReorderLimitShortage::QuantitiesTaken &takenOut)
{
    const QList<PurchaseDraftItem> &items = p.slot.items;
    const qsizetype n = items.size();

    // One read of the records of the lines' products that have none given.
    QStringList lookupProducts;
    // Lines that already name their record need no lookup, and a product on several lines is asked
    // for once.
    for (const PurchaseDraftItem &item : items) {
        if (item.organizationProductId.value_or(QString()).isEmpty() && !lookupProducts.contains(item.productId))
            lookupProducts << item.productId;
    }
    QHash<QString, QString> recordOfProduct;
    const syncdb::Rows records = rowsForIds(
        w,
        QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? "
                       "AND deleted_at IS NULL AND product_id IN (%1) ORDER BY rowid"),
        {p.organizationId}, lookupProducts);
    for (const syncdb::Row &row : records) {
        const QString productId = RowValues::toText(row.value(QStringLiteral("product_id")));
        // Rows come in rowid order, so when a product has several live records the one with the
        // lowest rowid is used, the same one on every save.
        if (!recordOfProduct.contains(productId))
            recordOfProduct.insert(productId, RowValues::toText(row.value(QStringLiteral("id"))));
    }

    // Each line's record; a product without one gets a new record from its first line, and every
    // later line of it updates that record as any existing one.
    QStringList recordIds;
    // Runs parallel to recordIds, one entry for each line; an empty text means the line has no
    // expiry.
    QStringList expiries;
    // Records made by this save. They cannot have stored batches yet, so the batch read below
    // leaves them out.
    QSet<QString> created;
    QList<QVariantList> recordInserts;
    QList<QVariantList> recordUpdates;
    QList<QVariantList> reorderUpdates;
    recordIds.reserve(n);
    expiries.reserve(n);
    for (const PurchaseDraftItem &item : items) {
        const std::optional<QString> expiry = toIsoDateOrNull(item.expireDate.trimmed());
        expiries << expiry.value_or(QString());
        // A sell price of 0 or less counts as not given: an existing record keeps its price and a
        // new one gets NULL.
        const QVariant sell = item.sellPrice > 0 ? QVariant(item.sellPrice) : QVariant();
        const QVariant expiryValue = textOrNull(expiry);
        QString recordId = item.organizationProductId.value_or(QString());
        // The record named on the line wins over the one found by product.
        if (recordId.isEmpty())
            recordId = recordOfProduct.value(item.productId);
        recordIds << recordId;
        if (recordId.isEmpty()) {
            recordId = newId();
            recordIds.last() = recordId;
            // Registering the new record at once is what stops a second one. Take two lines of an
            // unknown product at cost 10 and 12: the first queues an insert with 10, the second
            // finds the id here and queues an update, so the record ends with 12.
            recordOfProduct.insert(item.productId, recordId);
            created.insert(recordId);
            recordInserts << QVariantList{recordId,
                                          p.organizationId,
                                          item.productId,
                                          item.costPrice,
                                          sell,
                                          item.reorderLimit ? QVariant(*item.reorderLimit) : QVariant(),
                                          expiryValue,
                                          p.nowText,
                                          p.nowText};
            continue;
        }
        // Queued in line order, so when several lines share a record the last line's cost stands,
        // and so does the last sell price and expiry that were given.
        recordUpdates << QVariantList{item.costPrice, sell, expiryValue, p.nowText, recordId, p.organizationId};
        if (item.reorderLimit)
            reorderUpdates << QVariantList{*item.reorderLimit, p.nowText, recordId, p.organizationId};
    }
    // The two updates touch different columns (and the same updated_at), so running all of one
    // after all of the other leaves the rows each line's pair in turn would.
    insertAll(w, kRecordInsert, recordInserts);
    // Must follow the inserts above, because an update may be aimed at a record that this same
    // save has just created.
    if (!recordUpdates.isEmpty())
        w.executeMany(kRecordUpdate, recordUpdates);
    if (!reorderUpdates.isEmpty())
        w.executeMany(kReorderUpdate, reorderUpdates);

    // One read of the live batches of the purchased records.
    QHash<QString, BatchRef> batchOf; // record id + '\n' + expiry
    // A return does not look up or create batches; its movements are written with a NULL batch id.
    if (!p.isReturn) {
        QStringList batchRecords;
        for (qsizetype k = 0; k < n; ++k) {
            // Only records that existed before and have a line with an expiry are worth reading,
            // each once.
            if (!expiries.at(k).isEmpty() && !created.contains(recordIds.at(k)) && !batchRecords.contains(recordIds.at(k)))
                batchRecords << recordIds.at(k);
        }
        const syncdb::Rows batches = rowsForIds(
            w,
            QStringLiteral("SELECT id, organization_product_id, expire_date, gtin FROM product_batches "
                           "WHERE deleted_at IS NULL AND organization_product_id IN (%1) ORDER BY rowid"),
            {}, batchRecords);
        for (const syncdb::Row &row : batches) {
            // The expiry is compared as text, so a stored batch is matched only if its expire_date
            // is written exactly as toIsoDateOrNull writes the line's date.
            const QString key = RowValues::toText(row.value(QStringLiteral("organization_product_id"))) +
                                QLatin1Char('\n') + RowValues::toText(row.value(QStringLiteral("expire_date")));
            // Among stored batches with the same record and expiry, the one with the lowest rowid
            // is used.
            if (!batchOf.contains(key))
                batchOf.insert(key, BatchRef{RowValues::toText(row.value(QStringLiteral("id"))),
                                             RowValues::toText(row.value(QStringLiteral("gtin")))});
        }
    }

    const QStringList lineIds = LineOrderIds::ascending(int(n));
    QList<QVariantList> lineRows;
    // Rows are gathered here and written together after the loop, which allows a later line to
    // change a batch that is still queued.
    QList<QVariantList> batchInserts;
    QList<QVariantList> movements;
    lineRows.reserve(n);
    movements.reserve(n);
    const QString type = p.isReturn ? QStringLiteral("out") : QStringLiteral("in");
    const QVariant description = p.slot.header.invoiceNumber;
    const QVariant employee = textOrNull(p.employeeId);
    for (qsizetype k = 0; k < n; ++k) {
        const PurchaseDraftItem &item = items.at(k);
        const QString &recordId = recordIds.at(k);
        const QVariant expiry = textOrNull(expiries.at(k));
        // A line's own storage counts only if it belongs to the organization; otherwise the line
        // and its movement go to the invoice's storage.
        const QString lineStorage = item.storageId && p.storageIds.contains(*item.storageId) ? *item.storageId
                                                                                             : p.invoiceStorageId;
        // The ids are handed out backwards: with three lines, the first takes lineIds 2, the
        // second 1 and the third 0. The first line so holds the last id of the list.
        lineRows << QVariantList{lineIds.at(n - 1 - k), p.orderId,          p.organizationId,     recordId,
                                 lineStorage,           item.productId,     item.quantity,        item.packsQuantity,
                                 item.stripsQuantity,   item.pillsQuantity, item.costPrice,       item.unitPrice,
                                 item.bonus,            item.discountPercent, expiry,             item.note,
                                 p.invoiceTimeText,     p.nowText};
        // A line with neither quantity nor bonus stays on the invoice but moves no stock, so it
        // gets no movement and no batch. A line with a bonus alone goes on.
        if (item.totalQuantity == 0 && item.bonus == 0)
            continue;
        QVariant batchId;
        if (!p.isReturn && !expiries.at(k).isEmpty()) {
            const QString key = recordId + QLatin1Char('\n') + expiries.at(k);
            const QString gtin = item.gtin.trimmed();
            auto found = batchOf.find(key);
            if (found != batchOf.end()) {
                // An empty gtin on the line never clears the one known, and an equal one causes no
                // write.
                if (!gtin.isEmpty() && found->gtin != gtin) {
                    if (found->pendingInsert >= 0) {
                        // The batch is not in the table yet, so an UPDATE would find no row; the
                        // queued insert is changed instead. Index 5 is the gtin in kBatchInsert.
                        batchInserts[found->pendingInsert][5] = gtin;
                    } else {
                        const QVariantList update{gtin, p.nowText, found->id};
                        w.execute(kBatchGtinUpdate, update);
                    }
                    // Keeps the remembered gtin in step with the write, so that a further line
                    // with the same gtin does not write it again.
                    found->gtin = gtin;
                }
                batchId = found->id;
            } else {
                const QString id = newId();
                // The lot number comes from the first line that needs this batch; later lines with
                // the same record and expiry join it without changing the lot.
                batchInserts << QVariantList{id,     recordId, p.organizationId, expiry, textOrNull(item.lotNumber.trimmed()),
                                             textOrNull(gtin), p.nowText, p.nowText};
                // The row was appended just above, so its index is size() - 1: the first queued
                // batch has pendingInsert 0, which is why "none" is -1.
                batchOf.insert(key, BatchRef{id, gtin, batchInserts.size() - 1});
                batchId = id;
            }
        }
        // The quantity is bound without a sign for purchases and returns alike; type says "in" or
        // "out". Quantities and cost price go in as decimal text, unlike the plain numbers of the
        // invoice line.
        movements << QVariantList{newId(),
                                  p.organizationId,
                                  recordId,
                                  lineStorage,
                                  DecimalText::withPoint(item.totalQuantity),
                                  DecimalText::withPoint(item.bonus),
                                  type,
                                  DecimalText::withPoint(item.costPrice),
                                  expiry,
                                  batchId,
                                  description,
                                  employee,
                                  p.invoiceTimeText,
                                  p.nowText};
        // Only the total quantity is counted here, not the bonus. Two returned lines of one record
        // with 3 and 2 make a single entry of 5.
        if (p.isReturn && item.totalQuantity > 0) {
            // The list is searched rather than hashed so that records stay in the order first met.
            auto it = std::find_if(takenOut.begin(), takenOut.end(),
                                   [&recordId](const auto &entry) { return entry.first == recordId; });
            if (it == takenOut.end())
                takenOut << qMakePair(recordId, item.totalQuantity);
            else
                it->second += item.totalQuantity;
        }
    }
    // Written only now that no line can change a queued batch row any more.
    insertAll(w, kBatchInsert, batchInserts);
    insertAll(w, kItemInsert, lineRows);
    insertAll(w, kMovementInsert, movements);
}

// Runs inside the write transaction, so an exception from any step leaves through the save. The
// plan is taken by value: the coroutine holds its own share, and the references p and h stay valid
// across each co_await.
QCoro::Task<void> writeSave(syncdb::WriteContext &tx, std::shared_ptr<const PurchaseSavePlan> plan)
{
    const PurchaseSavePlan &p = *plan;
    const PurchaseDraftHeader &h = p.slot.header;
    const QVariantList order{p.orderId,
                             textOrNull(p.employeeId),
                             p.organizationId,
                             h.supplierId.value_or(QString()),
                             p.invoiceStorageId,
                             h.invoiceNumber,
                             p.invoiceTimeText,
                             p.subTotal,
                             h.orderDiscount,
                             p.tax,
                             h.taxPercentage,
                             p.total,
                             textOrNull(h.note),
                             textOrNull(h.parentOrderRequestId),
                             p.isReturn ? QStringLiteral("return") : QStringLiteral("purchase"),
                             p.invoiceTimeText,
                             p.nowText};
    co_await tx.execute(kOrderInsert, order);

    ReorderLimitShortage::QuantitiesTaken takenOut;
    // Captures by reference, which holds because the batch is awaited before takenOut is read or
    // leaves scope.
    const auto lines = [&p, &takenOut](syncdb::WriteScope &w) { writeLines(w, p, takenOut); };
    co_await tx.batch(lines);

    // Has to follow the lines, which fill takenOut. For a purchase the list is empty.
    co_await ReorderLimitShortage::addCrossed(tx, p.organizationId, takenOut);

    // The amount is the final total in both directions; a return is told apart by "debit" against
    // the "credit" of a purchase.
    const QVariantList ledger{newId(),
                              p.organizationId,
                              h.supplierId.value_or(QString()),
                              DecimalText::withPoint(p.total),
                              p.isReturn ? QStringLiteral("debit") : QStringLiteral("credit"),
                              h.invoiceNumber,
                              textOrNull(p.employeeId),
                              p.invoiceTimeText,
                              p.nowText};
    co_await tx.execute(kLedgerInsert, ledger);
}

} // namespace

// Checks the slot, reads the storages, computes the totals and then writes everything in one write
// batch. Failures come back as an UnexpectedFailure, either the missing-data key or the text of
// the exception, so callers need to look at the result.
QCoro::Task<Result<Unit>> PurchasingItemsService::saveDraftOrderRequest(PurchaseDraftSlot slot, QString employeeId,
                                                                        std::optional<QDate> invoiceDay,
                                                                        bool isReturn, QString organizationId)
{
    if (!hasRequiredData(slot))
        co_return UnexpectedFailure(QStringLiteral("purchase_draft_missing_required_data"));
    try {
        auto plan = std::make_shared<PurchaseSavePlan>();
        // Both storage reads happen before the write batch starts and before organizationId is
        // moved into the plan.
        const QString mainStorage = co_await StoragesService::getMainStorageId(organizationId);
        plan->storageIds = co_await StoragesService::getStorageIds(organizationId);
        // A reference into slot, so it must be read before the slot is moved into the plan further
        // down.
        const std::optional<QString> &headerStorage = slot.header.defaultStorageId;
        plan->invoiceStorageId =
            headerStorage && plan->storageIds.contains(*headerStorage) ? *headerStorage : mainStorage;
        syncdb::Database &db = PowerSyncManager::db();

        plan->employeeId = std::move(employeeId);
        plan->organizationId = std::move(organizationId);
        plan->isReturn = isReturn;
        plan->chosenDay = invoiceDay;
        plan->orderId = newId();
        // The totals are computed from the lines and the header here, while slot still holds them.
        plan->subTotal = PurchaseMath::subTotal(slot.items);
        plan->tax = PurchaseMath::taxOf(plan->subTotal, slot.header.orderDiscount, slot.header.taxPercentage);
        plan->total = PurchaseMath::finalTotal(plan->subTotal, slot.header.orderDiscount, slot.header.taxPercentage);
        plan->slot = std::move(slot);

        // The lambda is no coroutine itself: it fills in the times and returns writeSave's task.
        // Being a plain function, it leaves no coroutine frame that would depend on its captures;
        // the task gets its own share of the plan.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [plan](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            // Now and the invoice time are taken as the transaction starts.
            PurchaseSavePlan *p = plan.get();
            // Both texts come from this one instant, so updated_at and the invoice time cannot
            // disagree because the clock moved between two readings.
            const LocalInstant now = LocalInstant::now();
            p->nowText = now.text();
            p->invoiceTimeText = PosOrderService::resolveInvoiceTimestamp(now, p->chosenDay).text();
            return writeSave(tx, plan);
        };
        // Runs the coroutine body inside the writer's scope, with body captured by value so that
        // it outlives this statement.
        const auto work = [body](syncdb::WriteScope &w) { syncdb::WriteContext::runInline(w, body); };
        co_await db.writeBatch(work);
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    co_return Unit{};
}

// Passes the app's database to the variant below, which takes the database as a parameter and does
// the work.
QCoro::Task<Result<Unit>> PurchasingItemsService::submitDraftForApproval(QString employeeId, bool isReturn,
                                                                         std::optional<QString> note,
                                                                         QString organizationId, PurchaseDraftSlot slot)
{
    co_return co_await _submitDraftForApproval(PowerSyncManager::db(), std::move(employeeId), isReturn, std::move(note),
                                               std::move(organizationId), std::move(slot));
}

// Stores the whole slot as one row of purchase_drafts with status 'submitted'. No order, stock
// movement or ledger row is written here.
QCoro::Task<Result<Unit>> PurchasingItemsService::_submitDraftForApproval(syncdb::Database &db, QString employeeId,
                                                                          bool isReturn, std::optional<QString> note,
                                                                          QString organizationId, PurchaseDraftSlot slot)
{
    if (!hasRequiredData(slot))
        co_return UnexpectedFailure(QStringLiteral("purchase_draft_missing_required_data"));
    try {
        // Uses the same functions as saveDraftOrderRequest, so the summary total equals the total
        // that saving the same slot would give.
        const double subTotal = PurchaseMath::subTotal(slot.items);
        const double total = PurchaseMath::finalTotal(subTotal, slot.header.orderDiscount, slot.header.taxPercentage);
        // The submitter's half-typed line stays behind: the payload carries the empty line form.
        slot.editor = PurchaseDraftEditor();
        const QString payload = QString::fromStdString(slot.toMap().dump());
        // A note of blanks alone becomes empty after trimming and is stored as NULL.
        const QString trimmedNote = note.value_or(QString()).trimmed();
        const QString now = LocalIso::now();
        // Bound by position: the status between is_return_mode and payload is a literal in the SQL
        // and has no entry here. Supplier name, line count and total are copied beside the
        // payload, so they can be read without parsing it.
        const QVariantList parameters{newId(),
                                      organizationId,
                                      textOrNull(employeeId),
                                      isReturn ? 1 : 0,
                                      payload,
                                      textOrNull(slot.header.supplierName),
                                      int(slot.items.size()),
                                      total,
                                      textOrNull(trimmedNote),
                                      now,
                                      now};
        co_await db.execute(
            QStringLiteral("INSERT INTO purchase_drafts (id, organization_id, created_by_employee_id, is_return_mode, "
                           "status, payload, summary_supplier_name, summary_item_count, summary_total, "
                           "note_to_manager, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, 'submitted', ?, "
                           "?, ?, ?, ?, ?, ?, NULL)"),
            parameters);
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    co_return Unit{};
}

// Marks the draft 'finalized' and soft-deletes it in one statement; the row itself stays. Nothing
// is caught here, so a database error reaches the awaiting caller as an exception, unlike in the
// methods that return a Result.
QCoro::Task<void> PurchasingItemsService::finalizeSharedDraft(QString draftId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString now = LocalIso::now();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    // The same text serves as deleted_at and updated_at. As the statement asks for deleted_at IS
    // NULL, a second call for the same draft changes nothing and the first times stand.
    const QVariantList parameters{now, now, draftId, organizationId.value_or(QString())};
    co_await db.execute(QStringLiteral("UPDATE purchase_drafts SET status = 'finalized', deleted_at = ?, updated_at = ? "
                                       "WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                        parameters);
}
