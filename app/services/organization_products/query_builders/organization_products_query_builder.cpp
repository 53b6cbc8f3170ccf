/*
 * Builds the SQL text and ordered arguments that read a pharmacy's products, stock and figures;
 * nothing is run here. The optional public fields act as filters, which _conditions turns into one
 * WHERE text while appending its arguments to the caller's list. build() sums the movements
 * themselves, buildFirstShown() takes the stock from kept totals and cuts to a limit first, and
 * buildStatsQuery() aggregates counts and value into one row. The placeholders are unnumbered, so
 * arguments have to be appended in the order their placeholders appear in the finished text.
 */
#include "services/organization_products/query_builders/organization_products_query_builder.h"

#include "core/database/kept_balance.h"
#include "services/products/product_search_index_service.h"

#include <QDate>

#include "core/utils/clock.h"

namespace {

// The greatest non-empty expiry of movements.
const QString kLatestExpiry = QStringLiteral("MAX(CASE WHEN expire_date IS NULL OR expire_date = '' THEN NULL ELSE expire_date END)");

// Per organization product: the stock on hand over its live movements of every storage, and the
// greatest non-empty movement expiry.
// Limited to some organization products by a condition on organization_product_id when one is given.
QString movementSum(const QString &only = {})
{
    // A movement typed neither 'in' nor 'out' counts as 0: in 10, out 3.5 and another type of 2
    // give 6.5 before rounding. The condition goes inside the grouped select, so a few requested
    // rows do not cost a sum over the whole table.
    return QStringLiteral(
               "(SELECT organization_product_id AS opid, ") +
           KeptBalance::rounded(QStringLiteral(
               "SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) WHEN type = 'out' THEN -CAST(quantity AS REAL) ELSE 0 END)")) +
           QStringLiteral(" AS qty, ") +
           kLatestExpiry + QStringLiteral(" AS exp FROM organization_product_transactions WHERE deleted_at IS NULL") +
           (only.isEmpty() ? QString() : QStringLiteral(" AND organization_product_id ") + only) +
           QStringLiteral(" GROUP BY organization_product_id) txn");
}

QString fromClause(const QString &only = {})
{
    return QStringLiteral("FROM organization_products op LEFT JOIN products p ON op.product_id = p.id "
                          "LEFT JOIN ") + movementSum(only) + QStringLiteral(" ON txn.opid = op.id");
}

// Has to stay below kLatestExpiry: constants at namespace scope are initialized in order of
// definition, and movementSum reads that one while this text is built.
const QString kFrom = fromClause();

// n = 3 gives IN (?,?,?). n has to be at least 1, since 0 would still leave one placeholder with
// no argument for it; the callers test for an empty list first.
QString inList(qsizetype n) { return QStringLiteral("IN (") + QStringLiteral("?,").repeated(n - 1) + QStringLiteral("?)"); }

} // namespace

const QString OrganizationProductsQueryBuilder::kStockOnHand = QStringLiteral("COALESCE(txn.qty, 0)");
// The latest expiry among the movements wins; the row's own expire_date serves only when no
// movement carries one.
const QString OrganizationProductsQueryBuilder::kExpiry = QStringLiteral("COALESCE(txn.exp, op.expire_date)");

// An unknown key sorts by name. The key is kept beside the column text because buildFirstShown has
// to write the same order over two selects. Only fixed texts reach the SQL, never the key itself.
OrganizationProductsQueryBuilder &OrganizationProductsQueryBuilder::sortBy(const QString &key, bool ascending)
{
    if (key == QLatin1String("price"))
        sortColumn_ = QStringLiteral("op.sell_price");
    else if (key == QLatin1String("quantity"))
        // The catalogue row has no quantity column: the stock on hand orders the list.
        sortColumn_ = kStockOnHand;
    else if (key == QLatin1String("expiry"))
        sortColumn_ = kExpiry;
    else if (key == QLatin1String("created"))
        sortColumn_ = QStringLiteral("p.created_at");
    else
        sortColumn_ = QStringLiteral("p.name");
    sortKey_ = key;
    ascending_ = ascending;
    return *this;
}

OrganizationProductsQueryBuilder &OrganizationProductsQueryBuilder::paginate(int limit)
{
    limit_ = limit;
    offset_ = 0;
    return *this;
}

namespace {

// The columns of a list row, with the stock on hand and the expiry given as expressions (the expiry
// under another name when asked).
QString selectColumns(const QString &stock, const QString &expiry, const QString &expiryName = QStringLiteral("op_expire_date"))
{
    return QStringLiteral(
        "SELECT op.id AS op_id, op.organization_id AS organization_id, op.product_id AS product_id, "
        "op.cost_price AS cost_price, op.last_purchase_cost AS last_purchase_cost, op.avg_cost_price AS avg_cost_price, "
        "op.sell_price AS sell_price, op.reorder_limit AS reorder_limit, ") + expiry + QStringLiteral(" AS ") + expiryName + QStringLiteral(", "
        "op.created_at AS op_created_at, op.updated_at AS op_updated_at, p.id AS id, p.name AS product_name, "
        "p.description AS product_description, p.image AS product_image, p.category_id AS group_id, "
        "p.dosage_form_id AS dosage_form_id, ") + stock + QStringLiteral(" AS product_quantity, "
        "p.product_strips_count AS product_strips_count, p.product_pills_count AS product_pills_count, "
        "p.bar_code AS bar_code, p.qr_code AS qr_code, p.alternative_barcodes AS alternative_barcodes, p.created_at AS created_at, p.updated_at AS updated_at, "
        "p.deleted_at AS deleted_at ");
}

// The stock on hand of each record with live movements as product_movement_totals keeps it (one row
// per record and pharmacy, summed over the pharmacies as the movements are), for the first rows.
const QString kKeptStockJoin = QStringLiteral("LEFT JOIN (SELECT organization_product_id AS opid, %1 AS qty FROM product_movement_totals "
                                              "WHERE movements > 0 GROUP BY organization_product_id) kept ON kept.opid = op.id")
                                     .arg(KeptBalance::rounded(QStringLiteral("SUM(balance)")));
const QString kKeptStock = QStringLiteral("COALESCE(kept.qty, 0)");

// The expiry of row f of the first rows, from its movements as movementSum reads it.
const QString kFirstRowExpiry = QStringLiteral("COALESCE((SELECT ") + kLatestExpiry +
                                QStringLiteral(" FROM organization_product_transactions WHERE organization_product_id = f.op_id "
                                               "AND deleted_at IS NULL), f.own_expire_date)");

// A term of the first rows' order: over the inner select's tables, and over its rows (f).
struct OrderTerm {
    // One sort rule written twice: inner decides which rows survive the LIMIT, outer sorts the
    // survivors again, as a subquery's order is not guaranteed to carry over. Both must describe
    // the same value, such as op.sell_price and f.sell_price.
    QString inner, outer;
    bool descending = false;
};

} // namespace

QString OrganizationProductsQueryBuilder::_conditions(QVariantList &args) const
{
    QStringList conditions;
    // An empty organizationProductIds matches nothing, through the constant 0, whereas an empty
    // productIds further down sets no condition at all.
    if (organizationProductIds) {
        if (organizationProductIds->isEmpty()) {
            conditions << QStringLiteral("0");
        } else {
            conditions << QStringLiteral("op.id ") + inList(organizationProductIds->size());
            for (const QString &id : *organizationProductIds)
                args << id;
        }
    }
    if (organizationId) {
        conditions << QStringLiteral("op.organization_id = ?");
        args << *organizationId;
    }
    if (productId) {
        conditions << QStringLiteral("op.product_id = ?");
        args << *productId;
    }
    if (productIds && !productIds->isEmpty()) {
        conditions << QStringLiteral("op.product_id IN (") + QStringLiteral("?,").repeated(productIds->size() - 1) +
                          QStringLiteral("?)");
        for (const QString &id : *productIds)
            args << id;
    }
    // These two are added in every case, so the joined text is never empty. A row whose product is
    // missing from products passes the first test, as the LEFT JOIN gives it NULL.
    conditions << QStringLiteral("p.deleted_at IS NULL") << QStringLiteral("op.deleted_at IS NULL");
    if (searchText && !searchText->isEmpty()) {
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(*searchText);
        if (!pattern) {
            conditions << QStringLiteral("0");
        } else {
            conditions << QStringLiteral("p.id IN (SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\')");
            args << *pattern;
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

QueryResult OrganizationProductsQueryBuilder::build() const
{
    // The parameters of the FROM clause come before those of the conditions.
    QVariantList args;
    QString from = kFrom;
    // The ids are bound twice, first for the movement sum and then for op.id: with ids a and b and
    // organization o the arguments start a, b, a, b, o.
    if (organizationProductIds && !organizationProductIds->isEmpty()) {
        from = fromClause(inList(organizationProductIds->size()));
        for (const QString &id : *organizationProductIds)
            args << id;
    }
    const QString where = _conditions(args);
    QString paging;
    if (limit_) {
        paging = offset_ ? QStringLiteral("LIMIT ? OFFSET ?") : QStringLiteral("LIMIT ?");
        args << *limit_;
        if (offset_)
            args << *offset_;
    }
    // Rows level in the sort stand in the order of their ids, so that the list's order is one order.
    QStringList lines{selectColumns(kStockOnHand, kExpiry) + from, QStringLiteral("WHERE ") + where,
                      QStringLiteral("ORDER BY ") + sortColumn_ + (ascending_ ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
                          QStringLiteral(", op.id ASC")};
    if (!paging.isEmpty())
        lines << paging;
    return {lines.join(QLatin1Char('\n')), args};
}

QueryResult OrganizationProductsQueryBuilder::buildFirstShown(const QString &shownKey, bool shownAscending, bool lowStock,
                                                              bool outOfStock, int limit) const
{
    QVariantList args;
    QString where = _conditions(args);
    // Low means strictly below the limit, so 5 on hand with a limit of 5 is not low; out of stock
    // takes in negative stock. With both flags a row has to meet both.
    if (lowStock)
        where += QStringLiteral(" AND op.reorder_limit IS NOT NULL AND ") + kKeptStock + QStringLiteral(" < op.reorder_limit");
    if (outOfStock)
        where += QStringLiteral(" AND ") + kKeptStock + QStringLiteral(" <= 0");
    args << limit;
    // The catalogue's comparison first (a level pair keeps the list's order), then the list's order.
    const OrderTerm stock{kKeptStock, QStringLiteral("f.product_quantity")};
    // For shownKey "name" ascending over a list sorted by price ascending, the order becomes stock
    // DESC, name ASC, sell_price ASC, id ASC. The flag stored is descending, so the stock takes
    // shownAscending as it is there, while the other shown terms negate it.
    QList<OrderTerm> terms;
    if (shownKey == QLatin1String("name"))
        terms << OrderTerm{stock.inner, stock.outer, shownAscending}
              << OrderTerm{QStringLiteral("COALESCE(p.name, '')"), QStringLiteral("COALESCE(f.product_name, '')"), !shownAscending};
    else if (shownKey == QLatin1String("price"))
        terms << OrderTerm{QStringLiteral("COALESCE(op.sell_price, 0)"), QStringLiteral("COALESCE(f.sell_price, 0)"), !shownAscending};
    else if (shownKey == QLatin1String("quantity"))
        terms << OrderTerm{stock.inner, stock.outer, !shownAscending};
    if (sortKey_ == QLatin1String("price"))
        terms << OrderTerm{QStringLiteral("op.sell_price"), QStringLiteral("f.sell_price"), !ascending_};
    else if (sortKey_ == QLatin1String("quantity"))
        terms << OrderTerm{stock.inner, stock.outer, !ascending_};
    else if (sortKey_ == QLatin1String("created"))
        terms << OrderTerm{QStringLiteral("p.created_at"), QStringLiteral("f.created_at"), !ascending_};
    else
        terms << OrderTerm{QStringLiteral("p.name"), QStringLiteral("f.product_name"), !ascending_};
    // The row id settles what is still level, so equal rows cannot change places between the LIMIT
    // cut and the outer sort.
    terms << OrderTerm{QStringLiteral("op.id"), QStringLiteral("f.op_id"), false};
    QStringList inner, outer;
    for (const OrderTerm &t : terms) {
        const QString direction = t.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        inner << t.inner + direction;
        outer << t.outer + direction;
    }
    // The row's own expiry goes out as own_expire_date so that op_expire_date stays free for the
    // value the outer select works out; f.* would otherwise bring a second column of that name.
    const QString rows = selectColumns(kKeptStock, QStringLiteral("op.expire_date"), QStringLiteral("own_expire_date")) +
                         QStringLiteral("FROM organization_products op LEFT JOIN products p ON op.product_id = p.id ") + kKeptStockJoin +
                         QStringLiteral("\nWHERE ") + where + QStringLiteral("\nORDER BY ") + inner.join(QStringLiteral(", ")) +
                         QStringLiteral("\nLIMIT ?");
    // The expiry subquery sits outside the LIMIT, so it runs for at most limit rows, 50 with a
    // limit of 50, however many the WHERE matched.
    return {QStringLiteral("SELECT f.*, ") + kFirstRowExpiry + QStringLiteral(" AS op_expire_date FROM (\n") + rows +
                QStringLiteral("\n) f\nORDER BY ") + outer.join(QStringLiteral(", ")),
            args};
}

QueryResult OrganizationProductsQueryBuilder::buildStatsQuery() const
{
    const QDate today = Clock::now().date();
    // The SELECT's placeholders come before the WHERE's, and the upper bound is tested first: on
    // 10 March the arguments start with 9 April and then 10 March, both days included.
    QVariantList args{today.addDays(30).toString(Qt::ISODate), today.toString(Qt::ISODate)};
    QStringList conditions;
    // Of the filters only organizationId is applied here, so the figures cover the whole pharmacy
    // even when a search is set.
    if (organizationId) {
        conditions << QStringLiteral("op.organization_id = ?");
        args << *organizationId;
    }
    conditions << QStringLiteral("p.deleted_at IS NULL") << QStringLiteral("op.deleted_at IS NULL");
    const QString q = kStockOnHand;
    // Expiries are compared as text on their first 10 characters, which drops a time part and
    // orders ISO dates correctly; a NULL or empty expiry counts 0. The value takes average cost,
    // else cost, else 0: 12 at 2.5 adds 30, and stock below zero lowers the total. With no rows
    // COUNT gives 0 but the sums give NULL.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS total_count, "
        "SUM(CASE WHEN op.reorder_limit IS NOT NULL AND ") + q + QStringLiteral(" < op.reorder_limit THEN 1 ELSE 0 END) AS low_stock_count, "
        "SUM(CASE WHEN ") + q + QStringLiteral(" <= 0 THEN 1 ELSE 0 END) AS out_of_stock_count, "
        "SUM(CASE WHEN ") + q + QStringLiteral(" > 0 AND SUBSTR(") + kExpiry + QStringLiteral(", 1, 10) <= ? AND SUBSTR(") + kExpiry +
        QStringLiteral(", 1, 10) >= ? THEN 1 ELSE 0 END) AS expiring_count, "
        "SUM(") + q + QStringLiteral(" * COALESCE(op.avg_cost_price, op.cost_price, 0)) AS total_value\n") + kFrom +
        QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral(" AND "));
    return {sql, args};
}
