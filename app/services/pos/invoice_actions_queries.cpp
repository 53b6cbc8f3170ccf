/*
 * Runs the reads that showing, reselling or returning one invoice needs and turns their rows into
 * plain maps. Lists go through getAll and plainRows, single rows through firstRow, and each
 * statement binds the pharmacy beside the order id. A return's starting values are put together in
 * memory: returnSourceMap takes rows of the shape that returnOrder and firstPayment give, and
 * receivingBankOf picks the bank out of the payment's JSON. No failure is caught here, so a
 * failing query reaches the caller.
 */
#include "services/pos/invoice_actions_queries.h"

#include "core/utils/invoice_item_search.h"
#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QList<QVariantMap> plainRows(const syncdb::Rows &rows)
{
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const syncdb::Row &r : rows)
        out << QVariantMap(r);
    return out;
}

QCoro::Task<std::optional<QVariantMap>> firstRow(QString sql, QVariantList params)
{
    // The statements passed in end in LIMIT 1, so at most one row is asked for; no row stays an
    // empty optional and is not an error.
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return QVariantMap(*row);
}

} // namespace

// COALESCE takes the first expiry that is not null, and NULLIF turns an empty text into null so
// that it does not end the search. A line with an empty expiry whose stock issues expire in May
// and in February gets February, even when the product itself carries January. INDEXED BY makes
// SQLite refuse the statement when no index opt_op_created exists, so that name must stay in step
// with the schema.
const QString &InvoiceActionQueries::detailLinesSql()
{
    // A line's movements are walked in opt_op_created, where a product's movements lie side by
    // side and their descriptions are held; in the table each is on a page of its own. The
    // description is matched first, so SQLite reads a movement's row (its deferred seek) only for
    // the few that name the order.
    static const QString sql = QStringLiteral(
        "SELECT oi.*, p.name AS product_name, df.name AS dosage_form_name, "
        "COALESCE(NULLIF(oi.expire_date, ''), "
        " (SELECT MIN(t.expire_date) FROM organization_product_transactions t INDEXED BY opt_op_created "
        "  WHERE t.organization_product_id = oi.organization_product_id AND t.description LIKE ? ESCAPE '\\' "
        "  AND t.organization_id = ? AND t.deleted_at IS NULL AND COALESCE(t.expire_date, '') <> ''), "
        " NULLIF(op.expire_date, ''), "
        " (SELECT MIN(b.expire_date) FROM product_batches b WHERE b.organization_product_id = oi.organization_product_id "
        "  AND b.organization_id = ? AND b.deleted_at IS NULL AND COALESCE(b.expire_date, '') <> '')) AS item_expire_date "
        "FROM order_items oi "
        "LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
        "LEFT JOIN products p ON p.id = op.product_id "
        "LEFT JOIN dosage_forms df ON df.id = p.dosage_form_id "
        "WHERE oi.order_id = ? AND oi.organization_id = ? "
        "ORDER BY datetime(oi.created_at) ASC, oi.id ASC");
    return sql;
}

QVariantList InvoiceActionQueries::detailLinesParams(const QString &orderId, const QString &organizationId)
{
    // The description of a sale's stock issue names the order id; the id is matched literally.
    const QString pattern = InvoiceItemSearch::likePattern(orderId);
    // The values follow the question marks from top to bottom: pattern and pharmacy for the
    // movements, pharmacy for the batches, then order and pharmacy for the lines. A placeholder
    // added to the statement needs its value at the same place here.
    return {pattern, organizationId, organizationId, orderId, organizationId};
}

QCoro::Task<QList<QVariantMap>> InvoiceActionQueries::detailLines(QString orderId, QString organizationId)
{
    const QVariantList params = detailLinesParams(orderId, organizationId);
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(detailLinesSql(), params);
    co_return plainRows(rows);
}

// Both joins are LEFT joins, so a line whose product is gone stays in, with a null name and null
// costs. datetime() brings timestamps to whole seconds in one form before they are compared, and
// the id settles lines of the same second.
QCoro::Task<QList<QVariantMap>> InvoiceActionQueries::reorderLines(QString orderId, QString organizationId)
{
    const QString sql = QStringLiteral(
        "SELECT oi.*, p.name AS product_name, op.cost_price AS org_cost_price, op.avg_cost_price AS org_avg_cost_price "
        "FROM order_items oi "
        "LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
        "LEFT JOIN products p ON p.id = op.product_id "
        "WHERE oi.order_id = ? AND oi.organization_id = ? "
        "ORDER BY datetime(oi.created_at) ASC, oi.id ASC");
    const QVariantList params{orderId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    co_return plainRows(rows);
}

QCoro::Task<std::optional<QVariantMap>> InvoiceActionQueries::resellSource(QString orderId, QString organizationId)
{
    const QString sql = QStringLiteral("SELECT discount, tax_percentage FROM orders WHERE id = ? AND organization_id = ? "
                                       "AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{orderId, organizationId};
    co_return co_await firstRow(sql, params);
}

// paid_cash adds up the payments whose type is exactly 'cash': live legs of 30 and 20 beside a
// bank leg of 40 give 50. Without a cash leg the sum would be null, which COALESCE makes 0.
QCoro::Task<std::optional<QVariantMap>> InvoiceActionQueries::returnOrder(QString orderId, QString organizationId)
{
    const QString sql = QStringLiteral(
        "SELECT o.payment_method, o.customer_id, o.discount, o.tax_percentage, o.bank_name, o.bank_number, "
        "o.bank_transfer_date, o.notes, o.organization_id, o.created_at, o.total, "
        "COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.order_id = o.id AND p.organization_id = o.organization_id "
        " AND p.deleted_at IS NULL AND p.payment_type = 'cash'), 0) AS paid_cash "
        "FROM orders o WHERE o.id = ? AND o.organization_id = ? AND o.deleted_at IS NULL LIMIT 1");
    const QVariantList params{orderId, organizationId};
    co_return co_await firstRow(sql, params);
}

// The CASE puts bank legs in front and created_at decides within each group: a cash leg of 9:00
// and a bank leg of 10:00 give the bank leg. A payment without a type sorts with the other
// methods.
QCoro::Task<std::optional<QVariantMap>> InvoiceActionQueries::firstPayment(QString orderId, QString organizationId)
{
    const QString sql = QStringLiteral(
        "SELECT bank_transfer_data, payment_type FROM payments WHERE order_id = ? AND organization_id = ? "
        "AND deleted_at IS NULL ORDER BY CASE WHEN LOWER(COALESCE(payment_type, '')) IN ('bank', 'bank_transfer') "
        "THEN 0 ELSE 1 END, created_at ASC LIMIT 1");
    const QVariantList params{orderId, organizationId};
    co_return co_await firstRow(sql, params);
}

// These are the same keys returnSourceMap inserts, so a key added or renamed there has to change
// here too. A QVariantMap runs through its keys in sorted order, so the reading order needs this
// list of its own.
const QStringList &InvoiceActionQueries::returnSourceKeys()
{
    static const QStringList keys{
        QStringLiteral("payment_method"),   QStringLiteral("customer_id"),        QStringLiteral("discount"),
        QStringLiteral("tax_percentage"),   QStringLiteral("bank_name"),          QStringLiteral("bank_number"),
        QStringLiteral("receiving_bank"),   QStringLiteral("bank_transfer_date"), QStringLiteral("notes"),
        QStringLiteral("is_guest_customer"), QStringLiteral("source_order_date"), QStringLiteral("source_total"),
        QStringLiteral("source_paid_cash"), QStringLiteral("source_order_id"),    QStringLiteral("source_has_return")};
    return keys;
}

std::optional<QString> InvoiceActionQueries::receivingBankOf(const QVariant &bankTransferData)
{
    if (RowValues::isNull(bankTransferData))
        return std::nullopt;
    const QString text = RowValues::toText(bankTransferData);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // fromJson does not throw on broken text but gives a null document, so the test for an object
    // catches that case together with arrays.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("receiving_bank"));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return RowValues::toText(v.toVariant());
}

QVariantMap InvoiceActionQueries::returnSourceMap(const std::optional<QVariantMap> &order,
                                                  const std::optional<QVariantMap> &payment,
                                                  const std::optional<QString> &guestCustomerId, const QString &orderId,
                                                  bool hasReturn)
{
    QVariantMap map;
    // Without an order the map holds source_order_id and source_has_return alone, so a reader has
    // to cope with absent keys. With an order all the keys are present, some of them possibly
    // null.
    if (order) {
        const QVariantMap &o = *order;
        const std::optional<QString> customer = RowValues::toOptionalText(o.value(QStringLiteral("customer_id")));
        map.insert(QStringLiteral("payment_method"), o.value(QStringLiteral("payment_method")));
        map.insert(QStringLiteral("customer_id"), customer ? QVariant(*customer) : QVariant());
        map.insert(QStringLiteral("discount"), o.value(QStringLiteral("discount")));
        map.insert(QStringLiteral("tax_percentage"), o.value(QStringLiteral("tax_percentage")));
        map.insert(QStringLiteral("bank_name"), o.value(QStringLiteral("bank_name")));
        map.insert(QStringLiteral("bank_number"), o.value(QStringLiteral("bank_number")));
        // The order can be there without a payment; the receiving bank is then inserted as null.
        const std::optional<QString> receiving =
            payment ? receivingBankOf(payment->value(QStringLiteral("bank_transfer_data"))) : std::nullopt;
        map.insert(QStringLiteral("receiving_bank"), receiving ? QVariant(*receiving) : QVariant());
        map.insert(QStringLiteral("bank_transfer_date"), o.value(QStringLiteral("bank_transfer_date")));
        map.insert(QStringLiteral("notes"), o.value(QStringLiteral("notes")));
        // Both ids have to be known before they are compared: two empty optionals would count as
        // equal, and an order without a customer would pass for a guest's.
        map.insert(QStringLiteral("is_guest_customer"), bool(guestCustomerId && customer && *guestCustomerId == *customer));
        map.insert(QStringLiteral("source_order_date"), o.value(QStringLiteral("created_at")));
        map.insert(QStringLiteral("source_total"), o.value(QStringLiteral("total")));
        // This one is turned into a double, while source_total keeps the type the row holds.
        map.insert(QStringLiteral("source_paid_cash"), RowValues::toDouble(o.value(QStringLiteral("paid_cash"))));
    }
    map.insert(QStringLiteral("source_order_id"), orderId);
    map.insert(QStringLiteral("source_has_return"), hasReturn);
    return map;
}
