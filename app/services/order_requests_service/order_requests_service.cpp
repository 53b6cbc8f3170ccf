/*
 * Serves live lists of order requests and their lines from the local database and carries out
 * edits on them. A live list runs from a SQL source through connectModels, which maps rows to
 * models on a worker thread and emits them from the returned watch object. Edits and deletions go
 * through _pharmacyStatement into pharmacyWrite, which opens the write transaction and turns a
 * refusal or an exception into a failure result. Their parameters are bound by position, with the
 * pharmacy id appended last. Reads fall back to an empty list after an error, while writes hand
 * the error text back.
 */
#include "services/order_requests_service/order_requests_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/database/grid_live_query.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/grid_row.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/employees/acting_employee_lookup.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace {

void logLine(const QString &line) { qInfo().noquote() << line; }

// The outer joins keep a request in the list when its supplier or employee row is missing or
// deleted; only the name is then NULL. The deleted_at tests on suppliers and employees must stay
// in the ON clauses, since in the WHERE clause they would act on the whole request.
const QString kRequestsSql = QStringLiteral(
    "SELECT orq.id, orq.employee_id, orq.organization_id, orq.supplier_id, orq.invoice_number, orq.invoice_date, "
    "orq.sub_total, orq.discount, orq.total, orq.notes, orq.parent_id, orq.type, orq.status, orq.created_at, "
    "orq.updated_at, orq.deleted_at, su.name AS supplier_name, eu.name AS employee_name "
    "FROM order_requests orq "
    "LEFT JOIN suppliers s ON s.id = orq.supplier_id AND s.deleted_at IS NULL "
    "LEFT JOIN users su ON su.id = s.user_id "
    "LEFT JOIN employees e ON e.id = orq.employee_id AND e.deleted_at IS NULL "
    "LEFT JOIN users eu ON eu.id = e.user_id "
    "WHERE orq.organization_id = ? AND COALESCE(orq.deleted_at, '') = '' "
    "ORDER BY orq.created_at DESC");

// The tables kRequestsSql reads, given to the live query along with it. Keep the two in step when
// a join is added or removed.
const QStringList kRequestsTables{QStringLiteral("order_requests"), QStringLiteral("suppliers"), QStringLiteral("users"),
                                  QStringLiteral("employees")};

// packs_quantity falls back to quantity only when it is NULL, while strips and pills turn both
// NULL and an empty text into 0. A line with quantity 5 and no other amounts therefore reads as 5
// packs, 0 strips and 0 pills. Product columns are NULL when the product row is gone, and the line
// is still listed.
const QString kItemsSql = QStringLiteral(
    "SELECT ori.id, ori.order_request_id, ori.organization_id, ori.organization_product_id, ori.quantity, "
    "op.product_id AS product_id, COALESCE(ori.packs_quantity, ori.quantity) AS packs_quantity, "
    "COALESCE(NULLIF(ori.strips_quantity, ''), 0) AS strips_quantity, "
    "COALESCE(NULLIF(ori.pills_quantity, ''), 0) AS pills_quantity, "
    "ori.cost_price, ori.unit_price, ori.bonus, ori.discount, ori.expire_date, ori.created_at, ori.updated_at, "
    "ori.deleted_at, p.name AS product_name, orq.invoice_number, op.sell_price, op.reorder_limit "
    "FROM order_request_items ori "
    "LEFT JOIN organization_products op ON op.id = ori.organization_product_id AND op.deleted_at IS NULL "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN order_requests orq ON orq.id = ori.order_request_id AND COALESCE(orq.deleted_at, '') = '' "
    "WHERE ori.order_request_id = ? AND ori.organization_id = ? AND COALESCE(ori.deleted_at, '') = '' "
    "ORDER BY ori.created_at DESC");

// Has no deleted_at test, so the status of a softly deleted request is found as well.
const QString kStatusSql =
    QStringLiteral("SELECT status FROM order_requests WHERE id = ? AND organization_id = ? LIMIT 1");
// The closing organization_id placeholder is not filled by updateOrderRequest but by
// _pharmacyStatement, which appends the pharmacy id. This holds for each of the update statements
// below, so that condition must stay the last placeholder.
const QString kUpdateRequest = QStringLiteral(
    "UPDATE order_requests SET supplier_id = ?, invoice_number = ?, invoice_date = ?, sub_total = ?, discount = ?, "
    "total = ?, notes = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
const QString kDeleteRequest =
    QStringLiteral("UPDATE order_requests SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
// Touches live lines only: an edit arriving after the line was deleted matches no row and leaves
// the deleted line as it was.
const QString kUpdateLine = QStringLiteral(
    "UPDATE order_request_items SET quantity = ?, cost_price = ?, unit_price = ?, bonus = ?, discount = ?, "
    "expire_date = ?, updated_at = ? WHERE id = ? AND organization_id = ? AND COALESCE(deleted_at, '') = ''");
const QString kDeleteLine = QStringLiteral(
    "UPDATE order_request_items SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
// The inner join drops lines whose organization product row is absent. There is no DISTINCT, so a
// product on two lines is returned twice.
const QString kProductIdsSql = QStringLiteral(
    "SELECT op.product_id FROM order_request_items ori "
    "JOIN organization_products op ON op.id = ori.organization_product_id "
    "WHERE ori.order_request_id = ? AND ori.organization_id = ? AND COALESCE(ori.deleted_at, '') = ''");

QString noPharmacySelectedText()
{
    return tx(u"لم يتم اختيار صيدلية", u"No pharmacy selected", u"Eczane seçilmedi");
}

// Exactly "cancelled": a status written in another case is not refused.
bool isCancelled(const std::optional<QString> &status) { return status && *status == QLatin1String("cancelled"); }

// A decimal as the text columns keep it ("12.5").
QString decimalText(double value) { return QString::number(value, 'g', 15); }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

using WriteBody = std::function<QCoro::Task<std::optional<QString>>(syncdb::WriteContext &, QString)>;

// Runs a by-id write of the selected pharmacy; any error is logged and becomes a failure.
QCoro::Task<Result<Unit>> pharmacyWrite(QString what, WriteBody body)
{
    // Read once before the transaction opens, so the whole write keeps to one pharmacy even if the
    // selection changes while it waits.
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return Result<Unit>(UnexpectedFailure(noPharmacySelectedText()));
    try {
        // Filled from inside the transaction through the reference capture below. That is sound
        // because this coroutine stays suspended, with its locals alive, until the transaction has
        // finished.
        std::optional<QString> refusal;
        const QString org = *organizationId;
        // Kept in a named variable because the lambda is itself a coroutine: its captures live in
        // the closure object, which has to outlast each suspension of the body.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> transaction =
            [&](syncdb::WriteContext &tx) -> QCoro::Task<void> { refusal = co_await body(tx, org); };
        co_await PowerSyncManager::db().writeTransaction(transaction);
        // A refusal is an ordinary return value and not an exception, so the transaction ends
        // normally with nothing written by the body. It becomes a failure only here, after the
        // transaction is over.
        if (refusal) {
            logLine(QStringLiteral("⚠️ ") + what + QStringLiteral(": ") + *refusal);
            co_return Result<Unit>(UnexpectedFailure(*refusal));
        }
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        logLine(QStringLiteral("❌ ") + what + QStringLiteral(" failed: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

// What a live source delivers (row maps or one grid) becomes models off the UI thread (a list of
// 20,000 requests takes a few hundred ms to map); only the latest delivery is handed on, in order.
template <typename Model, typename Live, typename Source, typename Delivered>
void connectModels(Live *live, Source *source, const QString &context,
                   std::function<QList<Model>(const Delivered &)> make)
{
    // Number of the newest delivery, shared by the result and error handlers. Example: delivery 1
    // is still being mapped when delivery 2 arrives and sets it to 2. When 1 finishes, its own
    // number 1 no longer equals 2 and its models are dropped, so an old list cannot replace a
    // newer one.
    auto latest = std::make_shared<quint64>(0);
    // The watch object is the context of the connection, so deleting it ends the delivery and the
    // captured pointer is not used afterwards.
    QObject::connect(source, &Source::results, live, [live, make, latest](const Delivered &delivered) {
        const quint64 mine = ++*latest;
        // Parented to the watch object, so a conversion still running when that object goes does
        // not leave its watcher behind; otherwise the watcher deletes itself once finished.
        auto *watcher = new QFutureWatcher<QList<Model>>(live);
        QObject::connect(watcher, &QFutureWatcher<QList<Model>>::finished, live, [live, watcher, latest, mine] {
            if (mine == *latest)
                emit live->results(watcher->result());
            watcher->deleteLater();
        });
        // Set only after the finished signal is connected, so a very quick conversion is not
        // missed. The worker gets its own copies of the delivery and the converter and does not
        // touch the watch object, which belongs to another thread.
        watcher->setFuture(QtConcurrent::run([delivered, make] { return make(delivered); }));
    });
    QObject::connect(source, &Source::error, live, [live, context, latest](const QString &message) {
        // Makes a conversion still under way outdated. Without this step its models could arrive
        // after the empty list emitted below and hide the error state.
        ++*latest;
        AppErrors::report(message, context);
        emit live->results({});
    });
}

template <typename Model, typename Live>
void connectRows(Live *live, const QString &context, std::optional<Model> (*convert)(const QVariantMap &))
{
    // A row the converter rejects is left out, so the list can be shorter than the delivery: 10
    // rows with one malformed give 9 models.
    const std::function<QList<Model>(const syncdb::Rows &)> make = [convert](const syncdb::Rows &rows) {
        QList<Model> models;
        models.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            if (std::optional<Model> model = convert(row))
                models << std::move(*model);
        return models;
    };
    // Reads the source at once, so the caller must have assigned it before calling; the same goes
    // for connectGrid.
    connectModels<Model>(live, live->source.data(), context, make);
}

// The same for a list read as one grid (thousands of rows: no map made per row).
template <typename Model, typename Live>
void connectGrid(Live *live, const QString &context, std::optional<Model> (*convert)(const GridRow &))
{
    const std::function<QList<Model>(const syncdb::RowGrid &)> make = [convert](const syncdb::RowGrid &grid) {
        // Built once for the whole grid and shared by its rows. Each GridRow only points to it, so
        // a converter must not keep the row beyond its call.
        const GridColumns columns(grid);
        QList<Model> models;
        models.reserve(grid.rowCount());
        for (qsizetype i = 0; i < grid.rowCount(); ++i)
            if (std::optional<Model> model = convert(GridRow{&columns, i}))
                models << std::move(*model);
        return models;
    };
    connectModels<Model>(live, live->source.data(), context, make);
}

// Delays the empty list to the next turn of the event loop. Emitted directly, it would go out
// before the caller has received the watch object and connected to it. If the object is deleted
// first, the timer does nothing.
template <typename Live>
void emitEmptySoon(Live *live)
{
    QTimer::singleShot(0, live, [live] { emit live->results({}); });
}

} // namespace

// Catches per row, so one malformed request is logged and skipped and the rest of the list
// survives. It runs on a worker thread through connectGrid and must not touch UI state.
std::optional<OrderRequestModel> OrderRequestsService::_rowToOrderRequest(const GridRow &row)
{
    try {
        return OrderRequestModel::fromGridRow(row);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("⚠️ Skipping malformed order request row (id=") + RowValues::toText(row.value("id")) +
                QStringLiteral("): ") + errorText(e));
        return std::nullopt;
    }
}

// The counterpart for lines, called through connectRows on a worker thread under the same
// restriction.
std::optional<InvoiceItemViewModel> OrderRequestsService::_rowToInvoiceItem(const QVariantMap &row)
{
    try {
        return InvoiceItemViewModel::fromMap(row);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("⚠️ Skipping malformed order request line (id=") + RowValues::toText(row.value("id")) +
                QStringLiteral("): ") + errorText(e));
        return std::nullopt;
    }
}

// Gives back a watch object even when the database cannot be opened or watched; the failure then
// shows as a single empty result. The caller only has to connect to results.
OrderRequestsWatch *OrderRequestsService::watchOrganizationOrderRequests(const QString &organizationId, QObject *parent)
{
    auto *live = new OrderRequestsWatch(parent);
    const QString context = QStringLiteral("OrderRequestsService.watchOrganizationOrderRequests");
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // Parented to the watch object, so the query ends together with it.
        live->source = new GridLiveQuery(&db, kRequestsSql, QVariantList{organizationId}, kRequestsTables, live);
        connectGrid<OrderRequestModel>(live, context, &OrderRequestsService::_rowToOrderRequest);
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        emitEmptySoon(live);
    }
    return live;
}

InvoiceItemsWatch *OrderRequestsService::watchOrderRequestItems(const QString &orderRequestId, QObject *parent)
{
    auto *live = new InvoiceItemsWatch(parent);
    const QString context = QStringLiteral("OrderRequestsService.watchOrderRequestItems");
    // The pharmacy is fixed at the time of the call. After a switch to another pharmacy this watch
    // still shows the old one's lines, and a new watch is needed.
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId) {
        emitEmptySoon(live);
        return live;
    }
    try {
        syncdb::Database &db = PowerSyncManager::db();
        live->source = db.watch(kItemsSql, QVariantList{orderRequestId, *organizationId}, {}, live);
        connectRows<InvoiceItemViewModel>(live, context, &OrderRequestsService::_rowToInvoiceItem);
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        emitEmptySoon(live);
    }
    return live;
}

// Reads through the caller's write context, so the status belongs to the same transaction as the
// statement that follows. None stands alike for an absent row, a NULL status and a failed read.
QCoro::Task<std::optional<QString>> OrderRequestsService::_readLocalStatus(syncdb::WriteContext &tx,
                                                                           QString orderRequestId,
                                                                           QString organizationId)
{
    try {
        const QVariantList params{orderRequestId, organizationId};
        const std::optional<syncdb::Row> row = co_await tx.getOptional(kStatusSql, params);
        if (!row)
            co_return std::nullopt;
        co_return RowValues::toOptionalText(row->value(QStringLiteral("status")));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrderRequestsService._readLocalStatus"));
    }
    co_return std::nullopt;
}

// One statement within the selected pharmacy (its id appended to the parameters); refused with the
// given text when guardedRequestId names a request whose status is exactly "cancelled". The check
// and the statement run in one write transaction.
QCoro::Task<Result<Unit>> OrderRequestsService::_pharmacyStatement(QString what, QString statement, QVariantList params,
                                                                   std::optional<QString> guardedRequestId,
                                                                   QString refusal)
{
    const WriteBody body = [statement, params, guardedRequestId, refusal](
                               syncdb::WriteContext &tx, QString org) -> QCoro::Task<std::optional<QString>> {
        // The outer lambda is not a coroutine; it calls this one, which captures nothing and takes
        // its data as parameters. Parameters are copied into the coroutine frame and survive
        // suspension, whereas captures would depend on the closure still existing. Only the write
        // context remains a reference, and it has to live until the statement is done.
        return [](syncdb::WriteContext &tx, QString org, QString statement, QVariantList params,
                  std::optional<QString> guardedRequestId, QString refusal) -> QCoro::Task<std::optional<QString>> {
            if (guardedRequestId) {
                const std::optional<QString> status = co_await _readLocalStatus(tx, *guardedRequestId, org);
                if (isCancelled(status))
                    co_return refusal;
            }
            // The id goes last to match the closing placeholder. For kDeleteRequest the list grows
            // from time, time, request id to four values, one for each question mark.
            params << org;
            co_await tx.execute(statement, params);
            co_return std::nullopt;
        }(tx, org, statement, params, guardedRequestId, refusal);
    };
    co_return co_await pharmacyWrite(what, body);
}

// Uses up to 15 significant digits, which hides binary rounding: 0.1 + 0.2 is written as "0.3".
// Trailing zeros are not written, and from 1e15 upward the text takes exponent form.
QString OrderRequestsService::_decimalText(double value) { return decimalText(value); }

// Overwrites all the listed columns, not just the changed ones, so the caller must pass a complete
// model: an absent supplier, invoice number or note is stored as NULL over the old value.
QCoro::Task<Result<Unit>> OrderRequestsService::updateOrderRequest(OrderRequestModel model)
{
    if (!model.id || model.id->isEmpty())
        co_return Result<Unit>(UnexpectedFailure(QStringLiteral("Missing order request id")));
    // The sequence must follow the placeholders of kUpdateRequest exactly, as a swapped pair such
    // as discount and total would be stored without an error.
    const QVariantList params{model.supplierId ? QVariant(*model.supplierId) : QVariant(),
                              model.invoiceNumber ? QVariant(*model.invoiceNumber) : QVariant(),
                              model.invoiceDate ? LocalTimestamp::of(*model.invoiceDate) : QString(),
                              model.subTotal,
                              model.discount,
                              model.total,
                              model.notes ? QVariant(*model.notes) : QVariant(),
                              LocalTimestamp::now(),
                              *model.id};
    const QString what = QStringLiteral("updateOrderRequest");
    const std::optional<QString> guarded = std::optional<QString>(model.id);
    const QString refusal = kCancelledNotModifiable;
    co_return co_await _pharmacyStatement(what, kUpdateRequest, params, guarded, refusal);
}

// Marks only the request row itself; its lines keep their own deleted_at.
QCoro::Task<Result<Unit>> OrderRequestsService::deleteOrderRequest(QString orderRequestId)
{
    // Taken once, so deleted_at and updated_at hold the identical time.
    const QString now = LocalTimestamp::now();
    const QVariantList params{now, now, orderRequestId};
    const QString what = QStringLiteral("deleteOrderRequest");
    const std::optional<QString> guarded = std::optional<QString>(orderRequestId);
    const QString refusal = kCancelledNotDeletable;
    co_return co_await _pharmacyStatement(what, kDeleteRequest, params, guarded, refusal);
}

// Writes the complete set of line values. Leaving out bonus or expireDate does not keep the stored
// one but replaces it with an empty value, so pass the current ones along when only the quantity
// changes.
QCoro::Task<Result<Unit>> OrderRequestsService::updateOrderRequestItem(QString lineId, int quantity, double costPrice,
                                                                       double unitPrice, double discount,
                                                                       std::optional<int> bonus,
                                                                       std::optional<QDateTime> expireDate)
{
    const QVariantList params{quantity,
                              decimalText(costPrice),
                              decimalText(unitPrice),
                              bonus ? QString::number(*bonus) : QString(),
                              decimalText(discount),
                              expireDate ? LocalTimestamp::of(*expireDate) : QString(),
                              LocalTimestamp::now(),
                              lineId};
    const QString what = QStringLiteral("updateOrderRequestItem");
    // Without a request id _pharmacyStatement skips the status read, so the refusal text below is
    // not used.
    const std::optional<QString> guarded = std::optional<QString>();
    const QString refusal = QString();
    co_return co_await _pharmacyStatement(what, kUpdateLine, params, guarded, refusal);
}

// Marks a single line by its id, like updateOrderRequestItem without a guarding request; the
// totals stored on the request are not recalculated here.
QCoro::Task<Result<Unit>> OrderRequestsService::deleteOrderRequestItem(QString lineId)
{
    const QString now = LocalTimestamp::now();
    const QVariantList params{now, now, lineId};
    const QString what = QStringLiteral("deleteOrderRequestItem");
    const std::optional<QString> guarded = std::optional<QString>();
    const QString refusal = QString();
    co_return co_await _pharmacyStatement(what, kDeleteLine, params, guarded, refusal);
}

QCoro::Task<QStringList> OrderRequestsService::getProductIdsInOrderRequest(QString orderRequestId)
{
    QStringList ids;
    try {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        if (!organizationId)
            co_return ids;
        const QVariantList params{orderRequestId, *organizationId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kProductIdsSql, params);
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("product_id")));
            // Skips lines whose product id is NULL or empty, so the list may be shorter than the
            // number of lines.
            if (!id.isEmpty())
                ids << id;
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrderRequestsService.getProductIdsInOrderRequest"));
        // Drops what was gathered before the error, so the caller gets either the full list or an
        // empty one.
        ids.clear();
    }
    co_return ids;
}

// Leaves the lookup to the shared function and adds only the name under which a failure is
// reported.
QCoro::Task<std::optional<QString>> OrderRequestsService::getEmployeeIdByUserAndOrganization(QString userId,
                                                                                            QString organizationId)
{
    co_return co_await actingEmployeeIdFor(userId, organizationId,
                                           QStringLiteral("OrderRequestsService.getEmployeeIdByUserAndOrganization"));
}
