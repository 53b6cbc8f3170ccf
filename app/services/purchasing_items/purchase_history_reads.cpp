// The purchase history's reads: the live list of a pharmacy's invoices and returns, one invoice and
// its lines, and what the documents derived from an invoice start from (a sale, a re-order, a
// return).
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/error/app_errors.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "core/session/session_context.h"
#include "services/purchasing_items/purchase_order_requests_watch.h"
#include "services/sync/power_sync_manager.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

// Ends in a space because each use appends its own WHERE clause. The names of suppliers and
// employees come from users through user_id. The deleted_at tests sit in the ON of the joins: in
// the WHERE they would drop an order whose supplier or employee is deleted, where now it stays
// with a null name.
const QString kOrderRequestColumns = QStringLiteral(
    "SELECT or_req.id, or_req.employee_id, or_req.organization_id, or_req.supplier_id, or_req.invoice_number, "
    "or_req.invoice_date, or_req.sub_total, or_req.discount, or_req.tax, or_req.tax_percentage, or_req.total, "
    "or_req.notes, or_req.status, or_req.type, or_req.parent_id, or_req.created_at, or_req.updated_at, "
    "or_req.deleted_at, u_supp.name AS supplier_name, u_emp.name AS employee_name FROM order_requests or_req "
    "LEFT JOIN suppliers s ON s.id = or_req.supplier_id AND s.deleted_at IS NULL "
    "LEFT JOIN users u_supp ON u_supp.id = s.user_id "
    "LEFT JOIN employees e ON e.id = or_req.employee_id AND e.deleted_at IS NULL "
    "LEFT JOIN users u_emp ON u_emp.id = e.user_id ");

// The lines of one order request of one pharmacy, in entry order; extra columns go before FROM.
QString orderLinesSql(const QString &extraColumns)
{
    // A line's own product_id wins; when it is null or empty the product of the pharmacy's row is
    // used, and the join of products must repeat that expression so that the id and the name
    // agree. Neither join tests deleted_at, so a line keeps its name after its product is deleted.
    // A null packs_quantity reads as the whole quantity. Bind the order id first, then the
    // pharmacy id; extraColumns must begin with a comma. The id settles lines entered at the same
    // second.
    return QStringLiteral(
               "SELECT ori.id, ori.organization_id, ori.order_request_id, ori.organization_product_id, "
               "COALESCE(NULLIF(ori.product_id, ''), op.product_id) AS product_id, ori.quantity, "
               "COALESCE(ori.packs_quantity, ori.quantity) AS packs_quantity, "
               "COALESCE(ori.strips_quantity, 0) AS strips_quantity, COALESCE(ori.pills_quantity, 0) AS pills_quantity, "
               "ori.cost_price, ori.unit_price, ori.bonus, ori.discount, ori.expire_date, ori.created_at, "
               "p.product_strips_count, p.product_pills_count, p.name AS product_name%1 "
               "FROM order_request_items ori "
               "LEFT JOIN organization_products op ON op.id = ori.organization_product_id "
               "LEFT JOIN products p ON p.id = COALESCE(NULLIF(ori.product_id, ''), op.product_id) "
               "WHERE ori.order_request_id = ? AND ori.organization_id = ? AND ori.deleted_at IS NULL "
               "ORDER BY datetime(ori.created_at) ASC, ori.id ASC")
        .arg(extraColumns);
}

// Empty when no pharmacy is selected; the reads below take that as nothing to read and do not
// query.
QString selectedOrganization()
{
    return currentOrganizationIdFromCache().value_or(QString());
}

// Also runs in a worker thread, so it uses nothing but its argument. A row that cannot become a
// record is logged and left out, so one bad row does not cost the whole list, and the result can
// be shorter than the rows.
QList<PurchasingOrderRequestModel> ordersOf(const syncdb::Rows &rows)
{
    QList<PurchasingOrderRequestModel> orders;
    orders.reserve(rows.size());
    for (const syncdb::Row &row : rows) {
        try {
            orders << PurchasingOrderRequestModel::fromMap(row);
        } catch (const std::exception &e) {
            qWarning().noquote() << "PurchasingItemsService.watchOrganizationOrderRequests: row skipped:" << e.what();
        }
    }
    return orders;
}

double number(const QVariantMap &row, const char *key)
{
    return RowValues::toDouble(row.value(QLatin1String(key)));
}

} // namespace

// Takes one parameter, the pharmacy id. The live list and newestOrderRequests share it so that
// both show the same orders in the same sequence; ORDER BY has to stay last, since
// newestOrderRequests appends LIMIT to the text.
QString PurchasingItemsService::orderRequestsFeedSql()
{
    return kOrderRequestColumns +
           QStringLiteral("WHERE or_req.organization_id = ? AND or_req.deleted_at IS NULL ORDER BY or_req.created_at DESC");
}

// Takes the pharmacy from the caller, not from the session, and catches nothing: a closed database
// or a failed query throws to whoever awaits it, unlike the reads further down, which report the
// error and return an empty result.
QCoro::Task<QList<PurchasingOrderRequestModel>> PurchasingItemsService::newestOrderRequests(QString organizationId, int limit)
{
    const QVariantList params{organizationId, limit};
    const syncdb::Rows rows =
        co_await PowerSyncManager::db().getAll(orderRequestsFeedSql() + QStringLiteral(" LIMIT ?"), params, syncdb::ReadLane::lookup);
    co_return ordersOf(rows);
}

PurchaseOrderRequestsWatch *PurchasingItemsService::watchOrganizationOrderRequests(const QString &organizationId,
                                                                           QObject *parent)
{
    // The object returned is also the context of each connection below, so once it is destroyed no
    // further list or error is handled for it.
    auto *live = new PurchaseOrderRequestsWatch(parent);
    const QString context = QStringLiteral("PurchasingItemsService.watchOrganizationOrderRequests");
    syncdb::Database *db = nullptr;
    try {
        db = &PowerSyncManager::db();
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        // One empty list, after the caller has connected.
        QTimer::singleShot(0, live, [live] { emit live->results({}); });
        return live;
    }
    syncdb::WatchOptions options;
    // Names the joined tables as well as order_requests, because a supplier or employee renamed in
    // users changes what the list shows without touching an order.
    options.tables = {QStringLiteral("order_requests"), QStringLiteral("suppliers"), QStringLiteral("users"),
                      QStringLiteral("employees")};
    live->source = db->watch(orderRequestsFeedSql(), QVariantList{organizationId}, options, live);
    // The rows become records in a worker (date parsing in local time is costly over thousands of
    // rows); only the newest list started is delivered.
    auto started = std::make_shared<quint64>(0);
    QObject::connect(live->source, &syncdb::Watch::results, live, [live, started](const syncdb::Rows &rows) {
        // Conversions can end out of turn. If list 1 is still converting when list 2 starts, the
        // counter stands at 2; list 1 then ends with generation 1 and is dropped, and list 2 is
        // delivered. Both handlers run in the thread of live, so the counter needs no lock; the
        // worker never touches it.
        const quint64 generation = ++*started;
        QFuture<QList<PurchasingOrderRequestModel>> converting = QtConcurrent::run([rows] { return ordersOf(rows); });
        // A child of live, so it goes with it if the list is closed during a conversion; otherwise
        // it deletes itself once finished, one watcher per list received.
        auto *watcher = new QFutureWatcher<QList<PurchasingOrderRequestModel>>(live);
        QObject::connect(watcher, &QFutureWatcherBase::finished, live, [live, watcher, started, generation] {
            watcher->deleteLater();
            if (generation == *started)
                emit live->results(watcher->result());
        });
        // Set after finished is connected, so that a conversion that is already done is still
        // noticed.
        watcher->setFuture(converting);
    });
    // An error is only reported. No list is emitted for it, so the receiver keeps the last one it
    // was given.
    QObject::connect(live->source, &syncdb::Watch::error, live,
                     [context](const QString &message) { AppErrors::report(message, context); });
    return live;
}

// An empty list can mean no id, no selected pharmacy, an order without lines or a failed read;
// only the last is reported. The keys of each map are the column names of orderLinesSql, which
// _orderRequestItemToDraftItem reads by name.
QCoro::Task<QList<QVariantMap>> PurchasingItemsService::getOrderRequestItems(QString orderRequestId)
{
    const QString organizationId = selectedOrganization();
    if (orderRequestId.isEmpty() || organizationId.isEmpty())
        co_return QList<QVariantMap>{};
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{orderRequestId, organizationId};
        const syncdb::Rows rows = co_await db.getAll(orderLinesSql(QString()), parameters);
        co_return QList<QVariantMap>(rows.begin(), rows.end());
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getOrderRequestItems"));
    }
    co_return QList<QVariantMap>{};
}

// The pharmacy is part of the condition, so the id of another pharmacy's order gives none, as a
// deleted order does. A row that fromMap rejects is reported and gives none too.
QCoro::Task<std::optional<PurchasingOrderRequestModel>> PurchasingItemsService::getOrderRequestById(QString id)
{
    const QString organizationId = selectedOrganization();
    if (id.isEmpty() || organizationId.isEmpty())
        co_return std::nullopt;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{id, organizationId};
        const syncdb::Rows rows = co_await db.getAll(
            kOrderRequestColumns + QStringLiteral("WHERE or_req.id = ? AND or_req.organization_id = ? AND "
                                                  "or_req.deleted_at IS NULL LIMIT 1"),
            parameters);
        if (!rows.isEmpty())
            co_return PurchasingOrderRequestModel::fromMap(rows.first());
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getOrderRequestById"));
    }
    co_return std::nullopt;
}

// Turns the invoice's lines into lines for a sale, priced at the pharmacy's current sell price and
// not at what the invoice charged. Bonus units are sold like the rest: quantity 10, bonus 2 and
// sell price 5 give a total quantity of 12 and a total of 60. Strips and pills are passed on but
// do not enter the total.
QCoro::Task<QList<QVariantMap>> PurchasingItemsService::getPosItemsForOrder(QString orderRequestId)
{
    const QString organizationId = selectedOrganization();
    if (orderRequestId.isEmpty() || organizationId.isEmpty())
        co_return QList<QVariantMap>{};
    QList<QVariantMap> out;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{orderRequestId, organizationId};
        const syncdb::Rows rows = co_await db.getAll(
            orderLinesSql(QStringLiteral(", op.sell_price AS org_sell_price, op.avg_cost_price AS org_avg_cost_price")),
            parameters);
        for (const syncdb::Row &row : rows) {
            const double bonus = number(row, "bonus");
            const double sell = number(row, "org_sell_price");
            // A sell price that is zero or negative becomes 0, so the line's total is never below
            // zero on account of its price.
            const double unitPrice = sell > 0 ? sell : 0;
            const double totalQuantity = number(row, "quantity") + bonus;
            QVariantMap source;
            source.insert(QStringLiteral("product_name"), row.value(QStringLiteral("product_name")));
            source.insert(QStringLiteral("packs_quantity"), number(row, "packs_quantity") + bonus);
            source.insert(QStringLiteral("strips_quantity"), number(row, "strips_quantity"));
            source.insert(QStringLiteral("pills_quantity"), number(row, "pills_quantity"));
            source.insert(QStringLiteral("total_quantity"), totalQuantity);
            source.insert(QStringLiteral("unit_price"), unitPrice);
            source.insert(QStringLiteral("total"), totalQuantity * unitPrice);
            source.insert(QStringLiteral("org_cost_price"), number(row, "cost_price"));
            // Passed on as read, so a missing average cost stays null, while the cost price beside
            // it is turned into a number.
            source.insert(QStringLiteral("org_avg_cost_price"), row.value(QStringLiteral("org_avg_cost_price")));
            source.insert(QStringLiteral("organization_product_id"), row.value(QStringLiteral("organization_product_id")));
            out << source;
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getPosItemsForOrder"));
        // Returns a new empty list and not out, so that a failure halfway through the rows does
        // not yield part of an order.
        co_return QList<QVariantMap>{};
    }
    co_return out;
}

int PurchasingItemsService::_toIntValue(const QVariant &value)
{
    return static_cast<int>(RowValues::toInt(value));
}

// None when the line names no product. Otherwise unit price and cost price stand in for each other
// when one is null; the test is for null and not for zero, so a unit price of 0 remains 0 and does
// not take the cost.
std::optional<PurchaseDraftItem> PurchasingItemsService::_orderRequestItemToDraftItem(const QVariantMap &line)
{
    const QString productId = RowValues::toText(line.value(QStringLiteral("product_id"))).trimmed();
    if (productId.isEmpty())
        return std::nullopt;
    const double q = number(line, "quantity");
    const double b = number(line, "bonus");
    const bool hasUnit = !RowValues::isNull(line.value(QStringLiteral("unit_price")));
    const bool hasCost = !RowValues::isNull(line.value(QStringLiteral("cost_price")));
    const double u = hasUnit ? number(line, "unit_price") : number(line, "cost_price");
    const double c = hasCost ? number(line, "cost_price") : number(line, "unit_price");
    const double d = number(line, "discount");
    PurchaseDraftItem item;
    // A new id on each call, so two drafts made from the same invoice share no line ids.
    item.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.productId = productId;
    item.organizationProductId = RowValues::toOptionalText(line.value(QStringLiteral("organization_product_id")));
    const QString name = RowValues::toText(line.value(QStringLiteral("product_name"))).trimmed();
    item.productName = name.isEmpty() ? productId : name;
    // Tests whether the key is there, not its value: a map without packs_quantity counts the whole
    // quantity as packs. Lines from orderLinesSql have the key, with the fallback already applied
    // in SQL.
    item.packsQuantity = line.contains(QStringLiteral("packs_quantity")) ? number(line, "packs_quantity") : q;
    item.stripsQuantity = number(line, "strips_quantity");
    item.pillsQuantity = number(line, "pills_quantity");
    item.bonus = b;
    item.quantity = q;
    item.totalQuantity = q + b;
    item.costPrice = c;
    item.unitPrice = u;
    item.sellPrice = 0;
    item.discountPercent = d;
    item.baseDiscountPercent = d;
    item.expireDate = RowValues::toText(line.value(QStringLiteral("expire_date")));
    // The bonus is free and stays out of the amount, though it counts in totalQuantity. Quantity
    // 10, bonus 2, unit price 5 and discount 10 give 50 - 5 = 45.
    item.lineTotal = q * u - q * u * d / 100;
    item.stripsPerBox = _toIntValue(line.value(QStringLiteral("product_strips_count")));
    item.pillsPerStrip = _toIntValue(line.value(QStringLiteral("product_pills_count")));
    return item;
}

namespace {

// Shared by the re-order and the return. The order is taken by value so that it lives through the
// wait for the lines; the service is a bare pointer and must outlive that wait.
QCoro::Task<std::optional<PurchaseDraftSlot>> derivedSlot(PurchasingItemsService *service,
                                                          PurchasingOrderRequestModel order, bool isReturn)
{
    const QString id = order.id.value_or(QString());
    if (id.isEmpty())
        co_return std::nullopt;
    QList<QVariantMap> lines = co_await service->getOrderRequestItems(id);
    // The workspace lists the last line entered first.
    std::reverse(lines.begin(), lines.end());
    PurchaseDraftSlot slot;
    for (const QVariantMap &line : lines)
        if (std::optional<PurchaseDraftItem> item = PurchasingItemsService::_orderRequestItemToDraftItem(line))
            slot.items << *item;
    // A failed read arrives here as an empty list, so it ends like an order without usable lines:
    // no draft at all, not an empty one.
    if (slot.items.isEmpty())
        co_return std::nullopt;
    // Only the discount and the tax percentage are taken from the order's figures; its subtotal,
    // tax amount and total are not copied into the draft.
    PurchaseDraftHeader &h = slot.header;
    h.supplierId = order.supplierId;
    h.supplierName = order.supplierName;
    h.invoiceNumber = order.invoiceNumber.value_or(QString());
    h.orderDiscount = order.discount;
    h.taxPercentage = order.taxPercentage;
    // The link to the invoice is what sets a return apart here; a re-order leaves both fields at
    // their defaults. The date is the creation time in local time, or empty when the order has
    // none.
    if (isReturn) {
        h.parentOrderRequestId = id;
        h.parentInvoiceDate = order.createdAt ? LocalIso::format(order.createdAt->toLocalTime()) : QString();
    }
    co_return slot;
}

} // namespace

QCoro::Task<std::optional<PurchaseDraftSlot>> PurchasingItemsService::getReorderDraftForOrder(PurchasingOrderRequestModel order)
{
    co_return co_await derivedSlot(this, std::move(order), false);
}

// The draft starts from the quantities as invoiced, and differs from a re-order only in its link
// to the parent invoice.
QCoro::Task<std::optional<PurchaseDraftSlot>> PurchasingItemsService::getReturnDraftForOrder(PurchasingOrderRequestModel order)
{
    co_return co_await derivedSlot(this, std::move(order), true);
}
