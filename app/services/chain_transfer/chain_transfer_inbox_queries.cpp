// The reads of the chain transfer inbox and its sheets.
#include "services/chain_transfer/chain_transfer_service.h"

#include "core/utils/row_values.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/money/money_db.h"

#include <cmath>

#include <syncdb/database.h>

namespace {

// Keeps null apart from zero: a line's qty_received is null until receipt, and '0' once the
// receiver has booked that nothing came.
std::optional<double> optionalQuantityOf(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    return chain_sql::quantityOf(value);
}

std::optional<QString> textOrNone(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    return value.toString();
}

} // namespace

// Maps one row of the watchAll query; the keys are the column aliases of that SQL, so a renamed
// alias must be changed here too.
ChainTransferRow ChainTransfersWatch::rowFrom(const QVariantMap &row)
{
    ChainTransferRow r;
    r.id = RowValues::toText(row.value(QStringLiteral("id")));
    r.from_org = RowValues::toText(row.value(QStringLiteral("from_org")));
    r.to_org = RowValues::toText(row.value(QStringLiteral("to_org")));
    r.is_pull_request = RowValues::toInt(row.value(QStringLiteral("is_pull_request"))) == 1;
    r.status = RowValues::toText(row.value(QStringLiteral("status")));
    const QVariant name = row.value(QStringLiteral("counterparty_name"));
    // The name is null when the LEFT JOIN finds no organization record for the other branch; the
    // row is still shown, with a dash.
    r.counterparty_name = RowValues::isNull(name) ? QStringLiteral("—") : name.toString();
    r.first_product = textOrNone(row.value(QStringLiteral("first_product")));
    r.item_count = int(RowValues::toInt(row.value(QStringLiteral("item_count"))));
    r.notes = textOrNone(row.value(QStringLiteral("notes")));
    r.created_at = RowValues::toText(row.value(QStringLiteral("created_at")));
    return r;
}

// Makes this object the owner of the database watch, so both end together, and passes its rows on
// as typed rows and its errors unchanged.
void ChainTransfersWatch::attach(syncdb::Watch *watch)
{
    watch->setParent(this);
    connect(watch, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        QList<ChainTransferRow> result;
        result.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            result << rowFrom(row);
        emit results(result);
    });
    connect(watch, &syncdb::Watch::error, this, &ChainTransfersWatch::error);
}

// Returns a watch owned by the given parent. Without an organization it has no query behind it and
// reports a single empty list.
ChainTransfersWatch *ChainTransferService::watchAll(const QString &organizationId, QObject *parent)
{
    if (organizationId.isEmpty()) {
        auto *result = new ChainTransfersWatch(parent);
        // Queued, because the caller can connect to the signal only after this function has
        // returned; a direct emit would reach nobody. With result as the context object, the call
        // is dropped if the watch is deleted first.
        QMetaObject::invokeMethod(result, [result] { emit result->results({}); }, Qt::QueuedConnection);
        return result;
    }
    syncdb::Database &db = MoneyDb::open();
    auto *result = new ChainTransfersWatch(parent);
    // Transfers still waiting for an answer ('sent' or 'requested') come first, then the newest.
    // The inner ordering decides which 200 are kept, and the outer one repeats it because a join
    // does not promise to keep the order of its subquery. The counterparty is the destination for
    // the sender and the source for the receiver. first_product skips lines without a product
    // record, while item_count still counts them.
    static const QString sql = QStringLiteral(
        "SELECT t.id AS id, t.from_organization_id AS from_org, t.to_organization_id AS to_org, t.status AS status, "
        "t.is_pull_request AS is_pull_request, t.notes AS notes, t.created_at AS created_at, "
        "CASE WHEN t.from_organization_id = ?1 THEN dest.name ELSE src.name END AS counterparty_name, "
        "(SELECT COUNT(*) FROM chain_transfer_items i WHERE i.chain_transfer_id = t.id AND i.deleted_at IS NULL) "
        " AS item_count, "
        "(SELECT p.name FROM chain_transfer_items i JOIN products p ON p.id = i.product_id "
        " WHERE i.chain_transfer_id = t.id AND i.deleted_at IS NULL ORDER BY i.created_at ASC LIMIT 1) AS first_product "
        // The 200 transfers are chosen first; only theirs are counted and named.
        "FROM (SELECT * FROM chain_transfers WHERE (from_organization_id = ?2 OR to_organization_id = ?3) "
        " AND deleted_at IS NULL "
        " ORDER BY CASE WHEN status IN ('sent', 'requested') THEN 0 ELSE 1 END, COALESCE(created_at, '') DESC "
        " LIMIT 200) t "
        "LEFT JOIN organizations src ON src.id = t.from_organization_id "
        "LEFT JOIN organizations dest ON dest.id = t.to_organization_id "
        "ORDER BY CASE WHEN t.status IN ('sent', 'requested') THEN 0 ELSE 1 END, COALESCE(t.created_at, '') DESC");
    syncdb::WatchOptions options;
    // The tables the query reads, joins and subqueries included; a table added to the SQL belongs
    // in this list too.
    options.tables = QStringList{QStringLiteral("chain_transfers"), QStringLiteral("chain_transfer_items"),
                                 QStringLiteral("organizations"), QStringLiteral("products")};
    // The same organization id fills ?1, ?2 and ?3.
    result->attach(db.watch(sql, QVariantList{organizationId, organizationId, organizationId}, options));
    return result;
}

// Reads the live lines of one transfer, oldest first. An empty id gives an empty list without
// touching the database.
QCoro::Task<QList<ChainTransferItemRow>> ChainTransferService::loadTransferItems(QString transferId)
{
    QList<ChainTransferItemRow> result;
    if (transferId.isEmpty())
        co_return result;
    syncdb::Database &db = MoneyDb::open();
    // The LEFT JOIN keeps a line whose product record is not found; it then appears with the name
    // "-" and without pack counts from the product.
    const QString sql = QStringLiteral(
        "SELECT i.id AS id, i.product_id AS product_id, p.name AS product_name, i.qty_sent AS qty_sent, "
        "i.qty_received AS qty_received, i.cost_price AS cost_price, i.sell_price AS sell_price, "
        "p.product_strips_count AS strips_per_box, p.product_pills_count AS pills_per_box "
        "FROM chain_transfer_items i LEFT JOIN products p ON p.id = i.product_id "
        "WHERE i.chain_transfer_id = ? AND i.deleted_at IS NULL ORDER BY i.created_at ASC");
    const QVariantList params{transferId};
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    for (const syncdb::Row &row : rows) {
        ChainTransferItemRow r;
        r.id = RowValues::toText(row.value(QStringLiteral("id")));
        r.product_id = RowValues::toText(row.value(QStringLiteral("product_id")));
        const QVariant name = row.value(QStringLiteral("product_name"));
        r.product_name = RowValues::isNull(name) ? QStringLiteral("-") : name.toString();
        r.qty_sent = chain_sql::quantityOf(row.value(QStringLiteral("qty_sent")));
        // Stays unset until the receiver has booked the line, so that a line not yet counted
        // differs from one received as 0.
        r.qty_received = optionalQuantityOf(row.value(QStringLiteral("qty_received")));
        r.cost_price = chain_sql::quantityOf(row.value(QStringLiteral("cost_price")));
        r.sell_price = optionalQuantityOf(row.value(QStringLiteral("sell_price")));
        r.strips_per_box = int(RowValues::toInt(row.value(QStringLiteral("strips_per_box"))));
        r.pills_per_box = int(RowValues::toInt(row.value(QStringLiteral("pills_per_box"))));
        result << r;
    }
    co_return result;
}

namespace {

// Turns the lines of an earlier transfer into lines for a new one. With an organization, each line
// also needs that organization's own product record; without one, the shared product id is enough.
// Lines that cannot be used are counted in leftOut instead of being dropped silently.
QCoro::Task<ChainReorderResult> reorderLines(QString transferId, std::optional<QString> organizationId)
{
    ChainReorderResult result;
    syncdb::Database &db = MoneyDb::open();
    QString sql = QStringLiteral("SELECT i.product_id AS product_id, p.name AS product_name, i.qty_sent AS qty_sent");
    QVariantList params;
    if (organizationId) {
        // A subquery rather than a join, so that a product with several records does not repeat
        // the line; it is null when the organization has no live record.
        sql += QStringLiteral(", (SELECT op.id FROM organization_products op WHERE op.organization_id = ? "
                              "AND op.product_id = i.product_id AND op.deleted_at IS NULL LIMIT 1) AS org_product_id");
        // This placeholder stands in the SELECT part, ahead of the transfer id in the WHERE part,
        // so it must be added to the list first.
        params << *organizationId;
    }
    sql += QStringLiteral(" FROM chain_transfer_items i LEFT JOIN products p ON p.id = i.product_id "
                          "WHERE i.chain_transfer_id = ? AND i.deleted_at IS NULL ORDER BY i.created_at ASC");
    params << transferId;
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    for (const syncdb::Row &row : rows) {
        ChainReorderLine line;
        line.productId = RowValues::toText(row.value(QStringLiteral("product_id")));
        line.quantity = chain_sql::quantityOf(row.value(QStringLiteral("qty_sent")));
        const QVariant name = row.value(QStringLiteral("product_name"));
        line.productName = RowValues::isNull(name) ? QStringLiteral("-") : name.toString();
        // The id the new line depends on: the organization's record for a send, the product for a
        // request.
        const QString key = organizationId ? RowValues::toText(row.value(QStringLiteral("org_product_id"))) : line.productId;
        if (organizationId)
            line.organizationProductId = key;
        // Of three lines where one has no record and one has quantity 0, one is returned and
        // leftOut is 2. The negated test also catches a quantity that is not a number.
        if (key.isEmpty() || !(line.quantity > 0)) {
            ++result.leftOut;
            continue;
        }
        result.lines << line;
    }
    co_return result;
}

} // namespace

// Lines for sending again: they need the current organization's product records, so without an
// organization the result is empty.
QCoro::Task<ChainReorderResult> ChainTransferService::loadReorderLines(QString transferId)
{
    const std::optional<QString> org = currentOrganizationId();
    if (transferId.isEmpty() || !org)
        co_return ChainReorderResult{};
    co_return co_await reorderLines(transferId, org);
}

// Lines for requesting again: the source's records are not needed, so products the current
// organization does not carry are kept.
QCoro::Task<ChainReorderResult> ChainTransferService::loadReorderRequestLines(QString transferId)
{
    if (transferId.isEmpty())
        co_return ChainReorderResult{};
    co_return co_await reorderLines(transferId, std::nullopt);
}
