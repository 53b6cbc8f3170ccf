// The write operations of chain transfers: sending, requests and their approval, receipt, refusal,
// cancellation, and the sender's reconciliation passes.
#include "services/chain_transfer/chain_transfer_service.h"

#include "core/error/state_errors.h"
#include "core/utils/decimal_text.h"
#include "core/utils/row_values.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/money/money_db.h"
#include "services/organization_products/organization_products_service.h"
#include "services/pos/pos_order_service.h"
#include "services/shortages/reorder_limit_shortage.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>

#include <syncdb/database.h>

namespace {

// Quantities are doubles, so a difference up to this size counts as none. The SQL in
// reconcileShortfallReturns spells out the same number and must change with it.
constexpr double kTolerance = 0.000001;

// Rounds to three decimals: 1.23456 becomes 1.235. It also removes the residue of subtraction, so
// 0.3 - 0.1 gives 0.2 and not 0.19999999999999998.
double round3(double value) { return std::round(value * 1000.0) / 1000.0; }
QString nowText() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// An absent value becomes an invalid QVariant, which stands for NULL in the parameter list.
QVariant orNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }
QVariant orNull(const std::optional<double> &value) { return value ? QVariant(*value) : QVariant(); }
// Statement parameters as a list (a braced list cannot stand inside a co_await expression with GCC 12).
template <typename... Args>
QVariantList vl(const Args &...args)
{
    return QVariantList{QVariant::fromValue(args)...};
}

// Missing notes and notes of blanks alone both come out unset, so the column gets NULL and not an
// empty text.
std::optional<QString> trimmedNotes(const std::optional<QString> &notes)
{
    if (!notes)
        return std::nullopt;
    const QString text = notes->trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Runs a body written against a write context as one batched write transaction.
QCoro::Task<void> writeInOneHop(std::function<QCoro::Task<void>(syncdb::WriteContext &)> body)
{
    // The lambda holds its own copy of the body, and the bodies in this code capture their values
    // by copy, so nothing in the write refers to locals of the calling coroutine.
    const auto work = [body](syncdb::WriteScope &w) { syncdb::WriteContext::runInline(w, body); };
    co_await MoneyDb::open().writeBatch(work);
}

// Takes fourteen values by position, shared by sending, approval, receipt and shortfall return.
// The link to the transfer goes into chain_transfer_id, transfer_id stays NULL, and the bonus
// quantity is 0. A column added here means a change in those four calls.
const QString kMovementInsert = QStringLiteral(
    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
    "transfer_id, chain_transfer_id, employee_id, type, quantity, bonus_quantity, cost_price, expire_date, batch_id, "
    "description, created_at, updated_at, deleted_at) "
    "VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, NULL)");

// A new transfer: its kind, status and times; nothing accepted, received or reversed yet.
const QString kTransferInsert = QStringLiteral(
    "INSERT INTO chain_transfers (id, chain_key, from_organization_id, to_organization_id, status, is_pull_request, "
    "cost_value, initiated_by_employee_id, accepted_by_employee_id, notes, reverses_transfer_id, requested_at, sent_at, "
    "received_at, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, NULL, ?, ?, NULL, ?, ?, NULL)");

// The checks a push and a pull request share, in their order: the other branch, then each line.
template <typename Item>
void checkLines(const QString &me, const QString &other, const QList<Item> &items, QString Item::*id,
                const char *otherRole, const char *verb)
{
    if (other.isEmpty() || other == me)
        throw ArgumentError(QLatin1String(otherRole) + QStringLiteral(" must be a different branch."));
    if (items.isEmpty())
        throw ArgumentError(QStringLiteral("No items to ") + QLatin1String(verb) + QStringLiteral("."));
    for (const Item &item : items) {
        if ((item.*id).isEmpty())
            throw ArgumentError(QLatin1String(std::is_same_v<Item, ChainSendItem> ? "organizationProductId" : "productId") +
                                QStringLiteral(" cannot be empty"));
        // Written as a negation so that a quantity that is not a number is refused along with zero
        // and negative ones.
        if (!(item.quantity > 0))
            throw ArgumentError(QStringLiteral("quantity must be > 0"));
    }
}

// The condition on movement rows `alias` that picks the pharmacy's movements of one transfer. The
// movement table is indexed by product, not by transfer, so they are reached through the products of
// the transfer's lines: every chain movement is written for the product of one of its lines.
QString movementsOfTransfer(const QString &alias, const QString &transfer, const QString &organization)
{
    // The plus sign before organization_id changes no value, but it keeps SQLite from using an
    // index on that column, so the product list drives the search. The transfer and organization
    // are numbered placeholders, because each appears more than once in the condition while being
    // bound once.
    return QStringLiteral("%1.organization_product_id IN (SELECT lop.id FROM organization_products lop "
                          "JOIN chain_transfer_items li ON li.product_id = lop.product_id "
                          "WHERE li.chain_transfer_id = %2 AND lop.organization_id = %3) "
                          "AND %1.chain_transfer_id = %2 AND +%1.organization_id = %3")
        .arg(alias, transfer, organization);
}

// Takes its values in the order deleted_at, updated_at, transfer, organization. An UPDATE has no
// alias here, so the table's own name is passed as the alias. Rows already deleted are left out
// and keep their first deletion time.
const QString kSoftDeleteOutRows =
    QStringLiteral("UPDATE organization_product_transactions SET deleted_at = ?1, updated_at = ?2 WHERE ") +
    movementsOfTransfer(QStringLiteral("organization_product_transactions"), QStringLiteral("?3"), QStringLiteral("?4")) +
    QStringLiteral(" AND type = 'out' AND deleted_at IS NULL");

// Whether the pharmacy holds live movements of the type ("in" or "out") for the transfer.
QCoro::Task<bool> hasMovements(QString transferId, QString organizationId, QString type)
{
    const QString sql = QStringLiteral("SELECT 1 AS x FROM organization_product_transactions m WHERE ") +
                        movementsOfTransfer(QStringLiteral("m"), QStringLiteral("?1"), QStringLiteral("?2")) +
                        QStringLiteral(" AND m.type = ?3 AND m.deleted_at IS NULL LIMIT 1");
    const QVariantList params{transferId, organizationId, type};
    const std::optional<syncdb::Row> row = co_await MoneyDb::open().getOptional(sql, params);
    co_return row.has_value();
}

// Of the transfers `sql` finds (a column "id", the sender bound as ?1), those whose outgoing
// movements stand in the sender's database, in the order found.
QCoro::Task<QStringList> transfersWithOwnOutRows(QString sql, QString senderId)
{
    const QVariantList params{senderId};
    const syncdb::Rows found = co_await MoneyDb::open().getAll(sql, params);
    const QString out = QStringLiteral("out");
    QStringList ids;
    for (const syncdb::Row &row : found) {
        const QString id = RowValues::toText(row.value(QStringLiteral("id")));
        if (id.isEmpty())
            continue;
        const bool sent = co_await hasMovements(id, senderId, out);
        if (sent)
            ids << id;
    }
    co_return ids;
}

QString movementDescription(const QString &transferId, const char *kind)
{
    return QStringLiteral("Chain transfer ") + transferId + QStringLiteral(" (") + QLatin1String(kind) +
           QStringLiteral(")");
}

// Reads through the write context, so a caller sees the status as it stands inside its own
// transaction. A missing or deleted transfer gives nullopt.
QCoro::Task<std::optional<QString>> readStatus(syncdb::WriteContext &tx, const QString &transferId)
{
    const std::optional<syncdb::Row> row = co_await tx.getOptional(
        QStringLiteral("SELECT status FROM chain_transfers WHERE id = ? AND deleted_at IS NULL LIMIT 1"), vl(transferId));
    if (!row)
        co_return std::nullopt;
    co_return RowValues::toText(row->value(QStringLiteral("status")));
}

// The branch product record's last cost and own sell price, with the unit cost rule: the average
// cost of the stock on hand, else the last cost; the sell price carried only when above 0.
struct PricedRecord {
    double unitCost = 0;
    std::optional<double> sellPrice;
};

QCoro::Task<PricedRecord> priceRecord(QString organizationId, QString organizationProductId, QString productId,
                                      syncdb::Row record)
{
    // The record must come from a query that names its columns last_cost and own_sell, as those in
    // executeSend and approveRequest do.
    const double lastCost = RowValues::toDouble(record.value(QStringLiteral("last_cost")));
    const std::optional<double> ownSell = RowValues::toOptionalDouble(record.value(QStringLiteral("own_sell")));
    // The stock on hand is fetched first because the average is worked out for exactly that
    // quantity.
    const double onHand = co_await ChainTransferService::onHandForOrgProduct(organizationProductId);
    OrganizationProductsService products;
    const std::optional<double> average = co_await products.getCurrentStockAvgCost(organizationId, productId, onHand);
    PricedRecord priced;
    // With an average of 2.4 and a last cost of 3 the unit cost is 2.4; without an average it is
    // 3.
    priced.unitCost = average.value_or(lastCost);
    if (ownSell && *ownSell > 0)
        priced.sellPrice = ownSell;
    co_return priced;
}

} // namespace

// Finds who acts and which storage the goods move through, for sending, approval and receipt. It
// throws without a signed-in user, while the employee id may stay unset and is then written as
// NULL.
QCoro::Task<ChainTransferService::_ActingBranch> ChainTransferService::_actingBranch(QString organizationId)
{
    const std::optional<QString> userId = currentUserId();
    if (!userId)
        throw StateError(QStringLiteral("Cannot resolve the current user."));
    _ActingBranch branch;
    branch.employeeId = co_await _resolveEmployeeId(organizationId, userId);
    branch.storageId = co_await StoragesService::getMainStorageId(organizationId);
    co_return branch;
}

// A user without an id, or with an empty one, counts as no user at all.
std::optional<QString> ChainTransferService::currentUserId() const
{
    const std::optional<User> user = auth_.getCurrentUser();
    if (!user || !user->id || user->id->isEmpty())
        return std::nullopt;
    return user->id;
}

// Turns a missing chain into an error, so that no transfer is written without its chain key.
QCoro::Task<QString> ChainTransferService::requireChainKey()
{
    const std::optional<QString> key = co_await _resolveChainKey();
    if (!key)
        throw StateError(QStringLiteral("This organization is not part of a chain."));
    co_return *key;
}

// The id is derived from the outgoing movement, so working out the return of one movement again,
// here or on another device, gives the same row id and not a second return. A changed namespace or
// prefix would break that link to rows already written.
QString ChainTransferService::_shortfallReturnRowId(const QString &outgoingMovementId)
{
    static const QUuid ns(QStringLiteral("2f6a1d18-6f0f-4a8a-9a55-1d5b1e5d0c11"));
    return QUuid::createUuidV5(ns, QStringLiteral("chain-shortfall-return:") + outgoingMovementId)
        .toString(QUuid::WithoutBraces);
}

// One line of a request has one possible movement id. approveRequest looks the row up by it and
// updates what it finds, so approving a line again does not take the goods out twice.
QString ChainTransferService::_approvalMovementId(const QString &itemId)
{
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(urlNamespace, QStringLiteral("chain-out:") + itemId).toString(QUuid::WithoutBraces);
}

// Stock is not stored but summed from the live movements: 10 in and 3 out give 7, and a movement
// of another type adds nothing. An empty id and a product without movements both give 0.
QCoro::Task<double> ChainTransferService::onHandForOrgProduct(QString organizationProductId)
{
    if (organizationProductId.isEmpty())
        co_return 0.0;
    syncdb::Database &db = MoneyDb::open();
    const QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) "
        "WHEN type = 'out' THEN -CAST(quantity AS REAL) ELSE 0 END), 0) AS on_hand "
        "FROM organization_product_transactions WHERE organization_product_id = ? AND deleted_at IS NULL");
    const QVariantList params{organizationProductId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params, syncdb::ReadLane::lookup);
    co_return row ? RowValues::toDouble(row->value(QStringLiteral("on_hand"))) : 0.0;
}

// Sends goods in two phases. First the permission, the lines, the prices and the batches are
// settled by reads; then one transaction writes the transfer, its lines and the sender's outgoing
// movements. An error in the first phase therefore leaves nothing written. Returns the id of the
// new transfer.
QCoro::Task<QString> ChainTransferService::executeSend(QString destination, QList<ChainSendItem> items,
                                                       std::optional<QString> notes)
{
    _requirePermission(kPermissionSend);
    const std::optional<QString> sender = currentOrganizationId();
    if (!sender)
        throw StateError(QStringLiteral("No current organization."));
    checkLines(*sender, destination, items, &ChainSendItem::organizationProductId, "Destination", "send");
    const QString key = co_await requireChainKey();
    const _ActingBranch branch = co_await _actingBranch(*sender);
    const std::optional<QString> employeeId = branch.employeeId;
    const QString storageId = branch.storageId;

    QList<_ResolvedSendItem> resolved;
    double costValue = 0;
    // Works out product, prices, batch shares and earliest expiry for each line before the write
    // starts, so that the write body only inserts.
    for (const ChainSendItem &item : items) {
        syncdb::Database &db = MoneyDb::open();
        const QString productSql = QStringLiteral(
            "SELECT product_id, CAST(COALESCE(cost_price, 0) AS REAL) AS last_cost, CAST(sell_price AS REAL) AS own_sell "
            "FROM organization_products WHERE id = ? LIMIT 1");
        const QVariantList productParams{item.organizationProductId};
        const std::optional<syncdb::Row> record = co_await db.getOptional(productSql, productParams);
        // Stops the whole send, not just this line; nothing has been written at this point.
        if (!record)
            throw StateError(QStringLiteral("Organization product not found: ") + item.organizationProductId);
        _ResolvedSendItem r;
        r.organizationProductId = item.organizationProductId;
        r.productId = RowValues::toText(record->value(QStringLiteral("product_id")));
        r.quantity = item.quantity;
        const PricedRecord priced = co_await priceRecord(*sender, r.organizationProductId, r.productId, *record);
        r.unitCost = priced.unitCost;
        r.sellPrice = priced.sellPrice;
        // Sums the value of the goods at unit cost: 4 pieces at 2.5 and 2 pieces at 3 make 16,
        // which is stored on the transfer.
        costValue += r.unitCost * r.quantity;

        // Lists the product's live batches with the stock left in each, soonest expiry first, as
        // the split below needs them.
        const QString batchSql = QStringLiteral(
            "SELECT pb.id AS batch_id, pb.expire_date AS expire_date, "
            "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
            "WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) "
            "FROM organization_product_transactions t WHERE t.batch_id = pb.id AND t.deleted_at IS NULL), 0) AS on_hand "
            "FROM product_batches pb WHERE pb.organization_product_id = ? AND pb.deleted_at IS NULL "
            "ORDER BY pb.expire_date ASC");
        const QVariantList batchParams{item.organizationProductId};
        const syncdb::Rows batches = co_await MoneyDb::open().getAll(batchSql, batchParams);
        // Splits the quantity over the batches, first expired first out.
        r.shares = PosOrderService::planFefoAllocations(batches, item.quantity);
        // Finds the earliest expiry among the shares, for the transfer line. Dates are compared as
        // text, which orders them correctly when the year comes first: "2025-03-01" is less than
        // "2025-11-30". Shares without a date are passed over.
        for (const FefoAllocation &share : r.shares) {
            const QString expiry = share.expiryDate.value_or(QString()).trimmed();
            if (!expiry.isEmpty() && (!r.expiry || expiry < *r.expiry))
                r.expiry = expiry;
        }
        resolved << r;
    }

    const QString transferId = newId();
    // Taken once, so the transfer, its lines and its movements carry the same time.
    const QString now = nowText();
    MoneyDb::open();
    const QString senderId = *sender;
    const std::optional<QString> note = trimmedNotes(notes);
    // Captures by value, so the body works on its own copies of the resolved lines and ids.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // A push starts as 'sent' with the pull flag 0. It was not requested, so requested_at gets
        // the empty QVariant and sent_at gets the current time.
        co_await tx.execute(kTransferInsert, vl(transferId, key, senderId, destination, QStringLiteral("sent"), 0,
                                                costValue, orNull(employeeId), orNull(note), QVariant(), now, now, now));
        ReorderLimitShortage::QuantitiesTaken taken;
        const QString description = movementDescription(transferId, "send/out");
        for (const _ResolvedSendItem &r : resolved) {
            // The line carries the sender's unit cost, sell price and earliest expiry to the other
            // branch. acceptTransfer reads the expiry from here to choose the receiver's batch.
            co_await tx.execute(
                QStringLiteral("INSERT INTO chain_transfer_items (id, chain_key, chain_transfer_id, product_id, qty_sent, "
                               "qty_received, cost_price, sell_price, expire_date, created_at, updated_at, deleted_at) "
                               "VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, NULL)"),
                vl(newId(), key, transferId, r.productId, DecimalText::withPoint(r.quantity), r.unitCost,
                 orNull(r.sellPrice), orNull(r.expiry), now, now));
            QList<FefoAllocation> shares = r.shares;
            // Without batch shares the full quantity still leaves the stock, as one movement with
            // neither batch nor expiry.
            if (shares.isEmpty())
                shares << FefoAllocation{r.quantity, std::nullopt, std::nullopt};
            for (const FefoAllocation &share : shares) {
                // One outgoing movement per batch share, so that the stock of each batch falls by
                // its own part; the unit cost is the same for the shares of a line.
                co_await tx.execute(kMovementInsert,
                                    vl(newId(), senderId, r.organizationProductId, storageId, transferId,
                                     orNull(employeeId), QStringLiteral("out"), DecimalText::withPoint(share.quantity),
                                     r.unitCost, orNull(share.expiryDate), orNull(share.batchId), description, now, now));
            }
            // Lines of the same product are added up: 3 and 4 become one entry of 7, so the
            // shortage step sees the total taken and not two smaller amounts.
            bool merged = false;
            for (auto &entry : taken) {
                if (entry.first == r.organizationProductId) {
                    entry.second += r.quantity;
                    merged = true;
                }
            }
            if (!merged)
                taken << qMakePair(r.organizationProductId, r.quantity);
        }
        // Runs on the same write context and after the movements, so the shortage entries belong
        // to the same transaction as the stock they result from.
        co_await ReorderLimitShortage::addCrossed(tx, senderId, taken);
    };
    co_await writeInOneHop(body);
    co_return transferId;
}

// Asks another branch for goods. The goods will travel from the source to the requester, so the
// source is stored as the sending side although the requester creates the row. No stock moves and
// no cost is known yet; both come with approveRequest.
QCoro::Task<QString> ChainTransferService::createPullRequest(QString source, QList<ChainRequestItem> items,
                                                             std::optional<QString> notes)
{
    const std::optional<QString> requester = currentOrganizationId();
    if (!requester)
        throw StateError(QStringLiteral("No current organization."));
    checkLines(*requester, source, items, &ChainRequestItem::productId, "Source", "request");
    const QString key = co_await requireChainKey();
    // Only the employee is looked up: a request moves no goods, so it needs no storage and does
    // not go through _actingBranch.
    const std::optional<QString> employeeId = co_await _resolveEmployeeId(*requester, currentUserId());
    const QString transferId = newId();
    const QString now = nowText();
    MoneyDb::open();
    const QString requesterId = *requester;
    const std::optional<QString> note = trimmedNotes(notes);
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // The pull flag is 1, the cost 0 and sent_at empty; approveRequest later fills in the cost
        // and the sending time.
        co_await tx.execute(kTransferInsert, vl(transferId, key, source, requesterId, QStringLiteral("requested"), 1, 0.0,
                                                orNull(employeeId), orNull(note), now, QVariant(), now, now));
        for (const ChainRequestItem &item : items) {
            // qty_sent holds the quantity asked for, which approval then sends unchanged. The cost
            // stays NULL until the source prices the line.
            co_await tx.execute(
                QStringLiteral("INSERT INTO chain_transfer_items (id, chain_key, chain_transfer_id, product_id, qty_sent, "
                               "qty_received, cost_price, expire_date, created_at, updated_at, deleted_at) "
                               "VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?, NULL)"),
                vl(newId(), key, transferId, item.productId, DecimalText::withPoint(item.quantity), now, now));
        }
    };
    co_await writeInOneHop(body);
    co_return transferId;
}

// Run by the branch that was asked for goods. It prices the requested lines with that branch's own
// records, then in one transaction checks the request, books the goods out and turns the request
// into a sent transfer. Approval covers the whole request: one product missing from the catalog
// stops it.
QCoro::Task<void> ChainTransferService::approveRequest(QString transferId)
{
    _requirePermission(kPermissionSend);
    const std::optional<QString> source = currentOrganizationId();
    if (!source)
        throw StateError(QStringLiteral("No current organization."));
    const _ActingBranch branch = co_await _actingBranch(*source);
    const std::optional<QString> employeeId = branch.employeeId;
    const QString storageId = branch.storageId;

    // The lines of a request share one creation time, so the id settles their order.
    const QString itemSql = QStringLiteral(
        "SELECT id, product_id, qty_sent FROM chain_transfer_items WHERE chain_transfer_id = ? AND deleted_at IS NULL "
        "ORDER BY created_at ASC, id ASC");
    const QVariantList itemParams{transferId};
    const syncdb::Rows itemRows = co_await MoneyDb::open().getAll(itemSql, itemParams);
    if (itemRows.isEmpty())
        throw StateError(QStringLiteral("Request has no items."));
    QList<_ResolvedApproveItem> resolved;
    double costValue = 0;
    for (const syncdb::Row &row : itemRows) {
        const QString productId = RowValues::toText(row.value(QStringLiteral("product_id")));
        // A request names the shared product, so the source's own record has to be found by
        // organization and product; the row's id is the one the movement needs.
        const QString recordSql = QStringLiteral(
            "SELECT id, CAST(COALESCE(cost_price, 0) AS REAL) AS last_cost, CAST(sell_price AS REAL) AS own_sell "
            "FROM organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1");
        const QVariantList recordParams{*source, productId};
        const std::optional<syncdb::Row> record = co_await MoneyDb::open().getOptional(recordSql, recordParams);
        if (!record)
            throw StateError(QStringLiteral("A requested product is not in your catalog."));
        _ResolvedApproveItem r;
        r.itemId = RowValues::toText(row.value(QStringLiteral("id")));
        r.organizationProductId = RowValues::toText(record->value(QStringLiteral("id")));
        r.quantity = chain_sql::quantityOf(row.value(QStringLiteral("qty_sent")));
        const PricedRecord priced = co_await priceRecord(*source, r.organizationProductId, productId, *record);
        r.unitCost = priced.unitCost;
        r.sellPrice = priced.sellPrice;
        costValue += r.unitCost * r.quantity;
        resolved << r;
    }

    const QString now = nowText();
    const QString sourceId = *source;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // Only the source of a pull request approves it.
        const std::optional<syncdb::Row> transfer = co_await tx.getOptional(
            QStringLiteral("SELECT status, is_pull_request, from_organization_id FROM chain_transfers "
                           "WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            vl(transferId));
        // A missing or deleted request gives an empty status and ends in the error below, so the
        // row is known to exist when it is read further on.
        const QString status = transfer ? RowValues::toText(transfer->value(QStringLiteral("status"))) : QString();
        // Checked inside the transaction, because the request may have been cancelled or answered
        // since its lines were read.
        if (status != QLatin1String("requested"))
            throw StateError(QStringLiteral("This request is no longer approvable (") + status + QStringLiteral(")."));
        if (!chain_sql::isOne(transfer->value(QStringLiteral("is_pull_request"))) ||
            RowValues::toText(transfer->value(QStringLiteral("from_organization_id"))) != sourceId)
            throw StateError(QStringLiteral("Only the branch asked for the goods can approve this request."));
        ReorderLimitShortage::QuantitiesTaken taken;
        const QString description = movementDescription(transferId, "approve/out");
        for (const _ResolvedApproveItem &r : resolved) {
            const QString movementId = _approvalMovementId(r.itemId);
            const QString quantity = DecimalText::withPoint(r.quantity);
            // The search does not filter on deleted_at: a movement withdrawn earlier still
            // occupies this id, and an insert would collide with it.
            const std::optional<syncdb::Row> existing = co_await tx.getOptional(
                QStringLiteral("SELECT id FROM organization_product_transactions WHERE id = ? LIMIT 1"), vl(movementId));
            if (existing) {
                // Brings the existing row up to date and clears deleted_at, so a withdrawn
                // movement counts again. Its quantity is not added to taken.
                co_await tx.execute(QStringLiteral("UPDATE organization_product_transactions SET quantity = ?, "
                                                   "cost_price = ?, deleted_at = NULL, updated_at = ? WHERE id = ?"),
                                    vl(quantity, r.unitCost, now, movementId));
            } else {
                // The movement is written without expiry and batch, which are the two empty
                // values; approval does not split the quantity over batches as executeSend does.
                co_await tx.execute(kMovementInsert,
                                    vl(movementId, sourceId, r.organizationProductId, storageId, transferId,
                                     orNull(employeeId), QStringLiteral("out"), quantity, r.unitCost, QVariant(),
                                     QVariant(), description, now, now));
                // Only newly booked goods above 0 are passed to the shortage step.
                if (r.quantity > 0)
                    taken << qMakePair(r.organizationProductId, r.quantity);
            }
            // Fills in the prices that createPullRequest left open, so the receiver sees the
            // source's cost and sell price.
            co_await tx.execute(QStringLiteral("UPDATE chain_transfer_items SET cost_price = ?, sell_price = ?, "
                                               "updated_at = ? WHERE id = ?"),
                                vl(r.unitCost, orNull(r.sellPrice), now, r.itemId));
        }
        // The status condition makes the change apply only to a request that is still open, and
        // the cost value is the sum worked out before the write.
        co_await tx.execute(QStringLiteral("UPDATE chain_transfers SET status = 'sent', sent_at = ?, cost_value = ?, "
                                           "updated_at = ? WHERE id = ? AND status = 'requested'"),
                            vl(now, costValue, now, transferId));
        co_await ReorderLimitShortage::addCrossed(tx, sourceId, taken);
    };
    co_await writeInOneHop(body);
}

// Gives the batch that matches a product record and an expiry date, creating it when there is
// none. It runs in the caller's transaction, so a second line with the same record and date finds
// the batch the first one made. Without a record or a date there is nothing to match and the
// result is nullopt.
QCoro::Task<std::optional<QString>> ChainTransferService::_findOrCreateBatchId(syncdb::WriteContext &tx,
                                                                              QString organizationProductId,
                                                                              QString organizationId,
                                                                              std::optional<QString> expiry,
                                                                              QString now)
{
    const QString record = organizationProductId.trimmed();
    const QString date = expiry.value_or(QString()).trimmed();
    if (record.isEmpty() || date.isEmpty())
        co_return std::nullopt;
    // The date is compared as text, so the same day written in another form would count as a
    // different batch.
    const std::optional<syncdb::Row> found = co_await tx.getOptional(
        QStringLiteral("SELECT id FROM product_batches WHERE organization_product_id = ? AND expire_date = ? "
                       "AND deleted_at IS NULL LIMIT 1"),
        vl(record, date));
    if (found)
        co_return RowValues::toText(found->value(QStringLiteral("id")));
    const QString id = newId();
    co_await tx.execute(QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, "
                                       "expire_date, lot_number, gtin, created_at, updated_at) "
                                       "VALUES (?, ?, ?, ?, NULL, NULL, ?, ?)"),
                        vl(id, record, organizationId, date, now, now));
    co_return id;
}

// Books a sent transfer into the receiver's stock. The quantities are rounded and the new status
// is decided first; one transaction then checks the transfer, updates or creates the receiver's
// product records, finds the batches, writes the incoming movements and closes the transfer.
// Missing goods are not handled here: the sender's reconcileShortfallReturns takes them back.
QCoro::Task<void> ChainTransferService::acceptTransfer(QString transferId, QList<ChainReceiptLine> lines)
{
    _requirePermission(kPermissionAccept);
    const std::optional<QString> receiver = currentOrganizationId();
    if (!receiver)
        throw StateError(QStringLiteral("No current organization."));
    const _ActingBranch branch = co_await _actingBranch(*receiver);
    const std::optional<QString> employeeId = branch.employeeId;
    const QString storageId = branch.storageId;

    // Done before any comparison, so the status, the movement and the line are based on the same
    // number.
    for (ChainReceiptLine &line : lines)
        line.quantityReceived = round3(line.quantityReceived);
    const QString itemSql = QStringLiteral(
        "SELECT id, qty_sent FROM chain_transfer_items WHERE chain_transfer_id = ? AND deleted_at IS NULL");
    const QVariantList itemParams{transferId};
    const syncdb::Rows itemRows = co_await MoneyDb::open().getAll(itemSql, itemParams);
    // Sent quantities by line id. It serves twice: for the comparison below, and in the write to
    // recognise lines that belong to this transfer.
    QHash<QString, double> sentById;
    for (const syncdb::Row &row : itemRows)
        sentById.insert(RowValues::toText(row.value(QStringLiteral("id"))), chain_sql::quantityOf(row.value(QStringLiteral("qty_sent"))));
    bool partial = false;
    bool nonEmpty = false;
    for (const ChainReceiptLine &line : lines) {
        // With 10 sent, 9.5 received makes the receipt partial. A 9.9999 was rounded to 10 above
        // and counts as complete.
        if (line.quantityReceived < sentById.value(line.itemId, 0) - kTolerance)
            partial = true;
        if (line.quantityReceived > 0)
            nonEmpty = true;
    }
    // A receipt needs at least one quantity above 0; goods refused as a whole go through
    // _setStatusRejected instead.
    if (!nonEmpty)
        throw ArgumentError(QStringLiteral("Nothing to receive."));
    const QString newStatus = partial ? QStringLiteral("partially_received") : QStringLiteral("received");
    const QString now = nowText();
    MoneyDb::open();
    const QString receiverId = *receiver;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const std::optional<syncdb::Row> transfer = co_await tx.getOptional(
            QStringLiteral("SELECT status, to_organization_id FROM chain_transfers WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            vl(transferId));
        // A transfer that is not found gives an empty status and is refused by the next test,
        // before the row is read again.
        const QString status = transfer ? RowValues::toText(transfer->value(QStringLiteral("status"))) : QString();
        // Stops a second receipt: the first one has moved the status away from 'sent', so the
        // goods cannot be booked in twice.
        if (status != QLatin1String("sent"))
            throw StateError(QStringLiteral("This transfer is no longer receivable (") + status + QStringLiteral(")."));
        // Only the receiving branch books a transfer into its stock.
        if (RowValues::toText(transfer->value(QStringLiteral("to_organization_id"))) != receiverId)
            throw StateError(QStringLiteral("Only the receiving branch can receive this transfer."));
        const QString description = movementDescription(transferId, "receive/in");
        for (const ChainReceiptLine &line : lines) {
            // A line of another transfer is not booked.
            if (!sentById.contains(line.itemId))
                continue;
            // Nothing came for this line, so the '0' is recorded and neither a product record nor
            // a movement is made. The sender later finds the full quantity missing.
            if (!(line.quantityReceived > 0)) {
                co_await tx.execute(QStringLiteral("UPDATE chain_transfer_items SET qty_received = '0', updated_at = ? "
                                                   "WHERE id = ? AND chain_transfer_id = ?"),
                                    vl(now, line.itemId, transferId));
                continue;
            }
            // The line names the shared product; the receiver has its own record for it, or gets
            // one below.
            const std::optional<syncdb::Row> own = co_await tx.getOptional(
                QStringLiteral("SELECT id, CAST(sell_price AS REAL) AS own_sell FROM organization_products "
                               "WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1"),
                vl(receiverId, line.productId));
            QString recordId;
            if (own) {
                recordId = RowValues::toText(own->value(QStringLiteral("id")));
                const std::optional<double> ownSell = RowValues::toOptionalDouble(own->value(QStringLiteral("own_sell")));
                QStringList assignments;
                QVariantList params;
                // A cost above 0 replaces the receiver's cost price; a zero cost leaves the known
                // one in place.
                if (line.costPrice > 0) {
                    assignments << QStringLiteral("cost_price = ?");
                    params << line.costPrice;
                }
                // The sender's sell price only fills a gap. If the receiver already sells at 12
                // and the line says 10, the 12 stays.
                if (line.sellPrice && *line.sellPrice > 0 && !(ownSell && *ownSell > 0)) {
                    assignments << QStringLiteral("sell_price = ?");
                    params << *line.sellPrice;
                }
                // Without a price to change, the record is not written and its updated_at stays as
                // it was.
                if (!assignments.isEmpty()) {
                    assignments << QStringLiteral("updated_at = ?");
                    // The values must follow the order of the assignments, with the time next and
                    // the record id last for the WHERE part.
                    params << now << recordId;
                    co_await tx.execute(QStringLiteral("UPDATE organization_products SET ") + assignments.join(", ") +
                                            QStringLiteral(" WHERE id = ? AND deleted_at IS NULL"),
                                        params);
                }
            } else {
                // The id is made here and not by the database because the batch and the movement
                // below refer to it.
                recordId = newId();
                co_await tx.execute(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, "
                                                   "cost_price, sell_price, reorder_limit, expire_date, created_at, "
                                                   "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, 0, NULL, ?, ?, NULL)"),
                                    vl(recordId, receiverId, line.productId, line.costPrice, orNull(line.sellPrice), now, now));
            }
            // The expiry is read from the stored line, as the sender wrote it, and not from the
            // receipt passed in.
            const std::optional<syncdb::Row> item = co_await tx.getOptional(
                QStringLiteral("SELECT expire_date FROM chain_transfer_items WHERE id = ? LIMIT 1"), vl(line.itemId));
            std::optional<QString> expiry;
            if (item) {
                const QString text = RowValues::toText(item->value(QStringLiteral("expire_date"))).trimmed();
                if (!text.isEmpty())
                    expiry = text;
            }
            // Needs the record id settled above, since batches belong to the receiver's own
            // product record and not to the sender's.
            const std::optional<QString> batchId = co_await _findOrCreateBatchId(tx, recordId, receiverId, expiry, now);
            const QString quantity = DecimalText::shortest(line.quantityReceived);
            // The incoming movement uses the receiver's record, storage and batch, with the
            // transfer id as the link to the sender's outgoing rows.
            co_await tx.execute(kMovementInsert, vl(newId(), receiverId, recordId, storageId, transferId, orNull(employeeId),
                                                  QStringLiteral("in"), quantity, line.costPrice, orNull(expiry),
                                                  orNull(batchId), description, now, now));
            // Records the same text as the movement, so that line and stock agree;
            // reconcileShortfallReturns compares this value with qty_sent.
            co_await tx.execute(QStringLiteral("UPDATE chain_transfer_items SET qty_received = ?, updated_at = ? "
                                               "WHERE id = ? AND chain_transfer_id = ?"),
                                vl(quantity, now, line.itemId, transferId));
        }
        // Comes after the lines and still requires 'sent', the status checked at the start of the
        // transaction.
        co_await tx.execute(QStringLiteral("UPDATE chain_transfers SET status = ?, accepted_by_employee_id = ?, "
                                           "received_at = ?, updated_at = ? WHERE id = ? AND status = 'sent'"),
                            vl(newStatus, orNull(employeeId), now, now, transferId));
    };
    co_await writeInOneHop(body);
}

// Marks a transfer as refused without touching stock. The outgoing rows belong to the sender,
// whose reconcilePendingReversals withdraws them. An empty id or an unknown transfer is passed
// over without an error, while a wrong status or branch throws.
QCoro::Task<void> ChainTransferService::_setStatusRejected(QString transferId)
{
    if (transferId.isEmpty())
        co_return;
    const QString now = nowText();
    MoneyDb::open();
    const std::optional<QString> me = currentOrganizationId();
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const std::optional<syncdb::Row> transfer = co_await tx.getOptional(
            QStringLiteral("SELECT status, from_organization_id, to_organization_id FROM chain_transfers "
                           "WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            vl(transferId));
        if (!transfer)
            co_return;
        const QString status = RowValues::toText(transfer->value(QStringLiteral("status")));
        if (status != QLatin1String("sent") && status != QLatin1String("requested"))
            throw StateError(QStringLiteral("This transfer can no longer be refused (") + status + QStringLiteral(")."));
        // A transfer on its way is refused by its receiver, a request declined by its source.
        const QString side = RowValues::toText(transfer->value(
            status == QLatin1String("sent") ? QStringLiteral("to_organization_id") : QStringLiteral("from_organization_id")));
        // Without a current organization nobody matches, so the refusal is turned down.
        if (!me || side != *me)
            throw StateError(QStringLiteral("Only the branch the transfer waits for can refuse it."));
        // Bound to the status read above, so the update covers both the 'sent' and the 'requested'
        // case with one statement.
        co_await tx.execute(
            QStringLiteral("UPDATE chain_transfers SET status = 'rejected', updated_at = ? WHERE id = ? AND status = ?"),
            vl(now, transferId, status));
    };
    co_await writeInOneHop(body);
}

// Withdraws a transfer by the branch that started it, as long as the other side has not acted: a
// push while it is 'sent', a request while it is 'requested'. Stock rows and status change in one
// transaction. An unknown transfer is passed over without an error.
QCoro::Task<void> ChainTransferService::cancelTransfer(QString transferId)
{
    if (transferId.isEmpty())
        co_return;
    const std::optional<QString> me = currentOrganizationId();
    if (!me)
        throw StateError(QStringLiteral("No current organization."));
    const QString now = nowText();
    MoneyDb::open();
    const QString org = *me;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const std::optional<syncdb::Row> transfer = co_await tx.getOptional(
            QStringLiteral("SELECT status, is_pull_request, from_organization_id, to_organization_id FROM chain_transfers "
                           "WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            vl(transferId));
        if (!transfer)
            co_return;
        const bool pull = RowValues::toInt(transfer->value(QStringLiteral("is_pull_request"))) == 1;
        // In a pull request the goods flow towards the branch that asked, so its initiator is the
        // destination; in a push it is the sender.
        const QString initiator = RowValues::toText(
            transfer->value(pull ? QStringLiteral("to_organization_id") : QStringLiteral("from_organization_id")));
        if (initiator != org)
            throw StateError(QStringLiteral("Only the branch that initiated the transfer can cancel it."));
        const QString status = RowValues::toText(transfer->value(QStringLiteral("status")));
        // Once approved, a request has the status 'sent' and its requester can no longer cancel it
        // here.
        if (status != (pull ? QLatin1String("requested") : QLatin1String("sent")))
            throw StateError(QStringLiteral("This transfer can no longer be cancelled."));
        // Gives a push its stock back by deleting the sender's outgoing rows. For a request org is
        // the requester, so outgoing rows of the source are not matched; reconcilePendingReversals
        // handles those on the source's side.
        co_await tx.execute(kSoftDeleteOutRows, vl(now, now, transferId, org));
        co_await tx.execute(
            QStringLiteral("UPDATE chain_transfers SET status = 'cancelled', updated_at = ? WHERE id = ? AND status = ?"),
            vl(now, transferId, status));
    };
    co_await writeInOneHop(body);
}

// Run by the sender after a receipt: finds transfers where less arrived than was sent and books
// the difference back into the sender's stock. The search is done by reads, then each transfer
// gets its own transaction. Repeating the pass is harmless to the stock, since a transfer with a
// live return is skipped.
QCoro::Task<void> ChainTransferService::reconcileShortfallReturns()
{
    const std::optional<QString> sender = currentOrganizationId();
    if (!sender)
        co_return;
    // Picks closed transfers with at least one line short by more than the tolerance. A
    // qty_received of NULL counts as 0, so such a line is short by all that was sent.
    const QString sql = QStringLiteral(
        "SELECT t.id AS id FROM chain_transfers t WHERE t.from_organization_id = ?1 "
        "AND t.status IN ('received', 'partially_received') AND t.deleted_at IS NULL "
        "AND EXISTS (SELECT 1 FROM chain_transfer_items i WHERE i.chain_transfer_id = t.id AND i.deleted_at IS NULL "
        " AND CAST(i.qty_sent AS REAL) - CAST(COALESCE(i.qty_received, '0') AS REAL) > 0.000001)");
    const QStringList sent = co_await transfersWithOwnOutRows(sql, *sender);
    // Of those, the ones not yet answered by a return.
    const QString in = QStringLiteral("in");
    // A live incoming row of the sender for its own transfer is the return, which marks the
    // transfer as done.
    QStringList candidates;
    for (const QString &id : sent) {
        const bool returned = co_await hasMovements(id, *sender, in);
        if (!returned)
            candidates << id;
    }
    if (candidates.isEmpty())
        co_return;
    // Looked up once, after the early exit, so a pass without work does not need it.
    const std::optional<QString> employeeId = co_await _resolveEmployeeId(*sender, currentUserId());
    for (const QString &id : candidates)
        co_await _returnShortfallForTransfer(employeeId, *sender, id);
}

// Books the missing goods of one transfer back as incoming movements, spread over the outgoing
// movements they left by, so that each part returns to its own storage and batch. Lines and
// movements are read first; the transaction then checks status and earlier returns again before
// writing.
QCoro::Task<void> ChainTransferService::_returnShortfallForTransfer(std::optional<QString> employeeId,
                                                                    QString organizationId, QString transferId)
{
    struct Item {
        QString productId;
        double sent = 0;
        double received = 0;
        double cost = 0;
    };
    struct Outgoing {
        QString id;
        // Kept as raw variants and bound again unchanged, so a NULL batch or expiry is written
        // back as NULL.
        QVariant opId, storageId, batchId, expiry;
        double quantity = 0;
        double cost = 0;
    };
    syncdb::Database &db = MoneyDb::open();
    const QString itemSql = QStringLiteral(
        "SELECT id AS item_id, product_id, CAST(qty_sent AS REAL) AS qty_sent, "
        "CAST(COALESCE(qty_received, '0') AS REAL) AS qty_received, CAST(COALESCE(cost_price, '0') AS REAL) AS cost_price "
        "FROM chain_transfer_items WHERE chain_transfer_id = ? AND deleted_at IS NULL ORDER BY created_at ASC");
    const QVariantList itemParams{transferId};
    const syncdb::Rows itemRows = co_await db.getAll(itemSql, itemParams);
    if (itemRows.isEmpty())
        co_return;
    // Dated movements come first, the latest expiry ahead, and those without a date last. The
    // return thus fills the longest-lasting batch first, the reverse of the order goods are sent
    // in; the id makes the order stable for equal dates.
    const QString outSql = QStringLiteral(
        "SELECT m.id AS id, m.organization_product_id AS op_id, op.product_id AS product_id, m.storage_id AS storage_id, "
        "m.batch_id AS batch_id, m.expire_date AS expire_date, CAST(m.quantity AS REAL) AS quantity, "
        "CAST(COALESCE(m.cost_price, '0') AS REAL) AS cost_price "
        "FROM organization_product_transactions m LEFT JOIN organization_products op ON op.id = m.organization_product_id "
        "WHERE ") + movementsOfTransfer(QStringLiteral("m"), QStringLiteral("?1"), QStringLiteral("?2")) +
        QStringLiteral(" AND m.type = 'out' AND m.deleted_at IS NULL "
                       "ORDER BY (m.expire_date IS NULL) ASC, m.expire_date DESC, m.id ASC");
    const QVariantList outParams{transferId, organizationId};
    const syncdb::Rows outRows = co_await db.getAll(outSql, outParams);
    // Without outgoing rows there is nothing to attach a return to, so the transfer is left for
    // later.
    if (outRows.isEmpty())
        co_return;

    QList<Item> items;
    for (const syncdb::Row &row : itemRows)
        items << Item{RowValues::toText(row.value(QStringLiteral("product_id"))),
                      RowValues::toDouble(row.value(QStringLiteral("qty_sent"))),
                      RowValues::toDouble(row.value(QStringLiteral("qty_received"))),
                      RowValues::toDouble(row.value(QStringLiteral("cost_price")))};
    // Groups the movements by shared product, because the transfer lines know the product and not
    // the sender's record. The query's order is kept within each group.
    QHash<QString, QList<Outgoing>> byProduct;
    for (const syncdb::Row &row : outRows) {
        const QString productId = RowValues::toText(row.value(QStringLiteral("product_id")));
        // The product is empty when the movement's record was not found by the LEFT JOIN; such a
        // movement cannot be matched to a line.
        if (productId.isEmpty())
            continue;
        byProduct[productId] << Outgoing{RowValues::toText(row.value(QStringLiteral("id"))),
                                         row.value(QStringLiteral("op_id")),
                                         row.value(QStringLiteral("storage_id")),
                                         row.value(QStringLiteral("batch_id")),
                                         row.value(QStringLiteral("expire_date")),
                                         RowValues::toDouble(row.value(QStringLiteral("quantity"))),
                                         RowValues::toDouble(row.value(QStringLiteral("cost_price")))};
    }
    const QString now = nowText();
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // The status may have changed since the search, so it is read again within the
        // transaction.
        const std::optional<QString> status = co_await readStatus(tx, transferId);
        if (!status || (*status != QLatin1String("received") && *status != QLatin1String("partially_received")))
            co_return;
        // The same test as in reconcileShortfallReturns, repeated here because a return may have
        // been written between the search and this transaction.
        const std::optional<syncdb::Row> handled = co_await tx.getOptional(
            QStringLiteral("SELECT 1 AS x FROM organization_product_transactions m WHERE ") +
                movementsOfTransfer(QStringLiteral("m"), QStringLiteral("?1"), QStringLiteral("?2")) +
                QStringLiteral(" AND m.type = 'in' AND m.deleted_at IS NULL LIMIT 1"),
            vl(transferId, organizationId));
        if (handled)
            co_return;
        // What each outgoing movement can still take back, and what it takes back in this pass:
        // two items of one product share the movements, so each movement gets one return row
        // with the sum of its shares.
        QHash<QString, double> remaining;
        // Sum taken back per movement id, which becomes the quantity of its return row.
        QHash<QString, double> returned;
        QHash<QString, double> itemCost;
        // Movement ids in the order they were first used; a QHash has no dependable order of its
        // own for writing the rows.
        QStringList order;
        QHash<QString, Outgoing> movementById;
        for (const auto &list : byProduct)
            for (const Outgoing &m : list) {
                remaining.insert(m.id, m.quantity);
                movementById.insert(m.id, m);
            }
        for (const Item &item : items) {
            // With 10 sent and 2 received the shortfall is 8. Against movements of 6 and 4 the
            // first takes back 6 and the second 2. A line received in full, or with more than was
            // sent, gives no shortfall and is skipped.
            double shortfall = round3(item.sent - item.received);
            if (!(shortfall > kTolerance))
                continue;
            for (const Outgoing &m : byProduct.value(item.productId)) {
                if (!(shortfall > kTolerance))
                    break;
                const double left = remaining.value(m.id);
                if (!(left > kTolerance))
                    continue;
                // Not more than the line still misses and not more than the movement still holds,
                // so a return cannot exceed what went out.
                const double share = round3(std::min(shortfall, left));
                if (!(share > kTolerance))
                    continue;
                // Lowered at once, so a second line of the same product finds only what the first
                // left over. Rounding keeps repeated subtraction from leaving a tiny remainder
                // that would pass as stock.
                remaining[m.id] = round3(left - share);
                shortfall = round3(shortfall - share);
                // The first line to use a movement sets its place in the order and its fallback
                // cost. If two lines miss 1 and 2 from the same movement, it is listed once and
                // returns 3.
                if (!returned.contains(m.id)) {
                    order << m.id;
                    itemCost.insert(m.id, item.cost);
                }
                returned[m.id] = round3(returned.value(m.id) + share);
            }
        }
        const QString description = movementDescription(transferId, "shortfall return/in");
        for (const QString &movementId : order) {
            const Outgoing &m = movementById[movementId];
            // The goods come back at the cost they left with; the line's cost serves when the
            // movement has none above 0.
            const double cost = m.cost > 0 ? m.cost : itemCost.value(movementId);
            // Storage, expiry and batch are those of the outgoing row, and the id is derived from
            // it, so one movement has one return row.
            co_await tx.execute(kMovementInsert,
                                vl(_shortfallReturnRowId(movementId), organizationId, m.opId, m.storageId, transferId,
                                 orNull(employeeId), QStringLiteral("in"), DecimalText::shortest(returned[movementId]),
                                 cost, m.expiry, m.batchId, description, now, now));
        }
    };
    co_await writeInOneHop(body);
}

// Run by the sender to restore stock for transfers that the other side ended. It finds those whose
// outgoing rows are still live and deletes these rows softly, one transaction per transfer. A
// transfer handled before has no live outgoing rows and does not turn up again.
QCoro::Task<void> ChainTransferService::reconcilePendingReversals()
{
    const std::optional<QString> sender = currentOrganizationId();
    if (!sender)
        co_return;
    // A refused transfer qualifies in either direction. A cancelled one does so only as a pull
    // request, where the requester cancels and cannot reach the source's rows; a cancelled push
    // has had its rows withdrawn by cancelTransfer.
    const QString sql = QStringLiteral(
        "SELECT t.id AS id FROM chain_transfers t WHERE t.from_organization_id = ?1 "
        "AND (t.status = 'rejected' OR (t.status = 'cancelled' AND t.is_pull_request = 1)) AND t.deleted_at IS NULL");
    const QStringList sent = co_await transfersWithOwnOutRows(sql, *sender);
    if (sent.isEmpty())
        co_return;
    const QString now = nowText();
    const QString senderId = *sender;
    // With separate transactions, an error at one transfer leaves those before it completed, and
    // the rest can be taken up by the next pass.
    for (const QString &id : sent) {
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const std::optional<syncdb::Row> transfer = co_await tx.getOptional(
                QStringLiteral("SELECT status, is_pull_request FROM chain_transfers WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
                vl(id));
            if (!transfer)
                co_return;
            const QString status = RowValues::toText(transfer->value(QStringLiteral("status")));
            const bool pull = RowValues::toInt(transfer->value(QStringLiteral("is_pull_request"))) == 1;
            // The condition of the search, checked again on the current row: if the transfer has
            // meanwhile moved to another status, its outgoing rows must stay, or the sender's
            // stock would show goods that have left.
            if (status == QLatin1String("rejected") || (status == QLatin1String("cancelled") && pull))
                co_await tx.execute(kSoftDeleteOutRows, vl(now, now, id, senderId));
        };
        co_await writeInOneHop(body);
    }
}
