#include "services/purchasing_items/purchase_queries.h"

#include <algorithm>

namespace {

const QChar kSeparator(0x1F);

// The products are read by their key: the deleted test is kept off the index of live names, which
// would otherwise be walked in name order with every product tested against the id list.
QString lookupColumns(bool withAlternativeBarcodes)
{
    return QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, p.bar_code, p.qr_code, ") +
           (withAlternativeBarcodes ? QStringLiteral("p.alternative_barcodes, ") : QString()) +
           QStringLiteral(
               "p.product_strips_count, p.product_pills_count, op.id AS organization_product_id, "
               "CAST(op.cost_price AS REAL) AS organization_cost_price, "
               "CAST(op.sell_price AS REAL) AS organization_sell_price, "
               "op.reorder_limit AS organization_reorder_limit, op.expire_date AS organization_expire_date, "
               "COALESCE((SELECT SUM(CASE WHEN opt.type = 'in' THEN CAST(opt.quantity AS REAL) "
               "WHEN opt.type = 'out' THEN -CAST(opt.quantity AS REAL) ELSE 0 END) "
               "FROM organization_product_transactions opt "
               "WHERE opt.organization_product_id = op.id AND opt.deleted_at IS NULL), 0) AS current_quantity, "
               "(SELECT CAST(TRIM(ori.cost_price) AS REAL) FROM order_request_items ori "
               "INNER JOIN organization_products op2 ON op2.id = ori.organization_product_id "
               "WHERE ori.organization_id = ? AND op2.product_id = p.id AND ori.deleted_at IS NULL "
               "AND ori.cost_price IS NOT NULL AND TRIM(ori.cost_price) <> '' "
               "ORDER BY COALESCE(ori.created_at, '') DESC, COALESCE(ori.id, '') DESC LIMIT 1) "
               "AS latest_order_request_cost_price "
               "FROM products p LEFT JOIN organization_products op ON op.product_id = p.id "
               "AND op.organization_id = ? AND op.deleted_at IS NULL WHERE +p.deleted_at IS NULL ");
}

// The ids whose index text begins with the folded term bound at `at`: a range over the index on the
// folded text (every text that begins with the term sorts from the term up to the term followed by the
// byte 0xF5, which no UTF-8 text holds), then the exact test.
QString beginsWith(int at)
{
    return QStringLiteral("SELECT id FROM product_search_index WHERE folded >= ?%1 AND folded < (?%1 || x'F5') "
                          "AND ks_starts_with(folded, ?%1)")
        .arg(at);
}

// The entries of an id list bound at `at` as rows of one column `id`, so that the products are read by
// their key rather than every product tested against the list.
QString listEntries(int at)
{
    return QStringLiteral("SELECT id FROM (WITH RECURSIVE entry(id, rest) AS (SELECT '', substr(?%1, 2) UNION ALL "
                          "SELECT substr(rest, 1, instr(rest, char(31)) - 1), substr(rest, instr(rest, char(31)) + 1) "
                          "FROM entry WHERE instr(rest, char(31)) > 0) SELECT id FROM entry WHERE id <> '')")
        .arg(at);
}

// The entries of a list of ids bound at `at` as one blob of entries `width` bytes wide (bound at
// widthAt), each padded with unit separators: entry i is read at its place, so reading all of them
// takes time in proportion to their number, whatever their count.
QString fixedWidthEntries(int at, int widthAt)
{
    return QStringLiteral("SELECT rtrim(CAST(substr(?%1, i * ?%2 + 1, ?%2) AS TEXT), char(31)) FROM (WITH RECURSIVE "
                          "k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < length(?%1) / ?%2) SELECT i FROM k)")
        .arg(at)
        .arg(widthAt);
}

const QString kStockSum = QStringLiteral(
    "COALESCE((SELECT SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) "
    "WHEN type = 'out' THEN -CAST(quantity AS REAL) ELSE 0 END) FROM organization_product_transactions "
    "WHERE organization_product_id = %1 AND deleted_at IS NULL), 0)");

// The catalogue considers the product live.
const QString kLive = QStringLiteral("(COALESCE(p.status, '') = 'accepted' OR COALESCE(p.is_active, 0) = 1)");

// The order of the pharmacy's rows among those that rank alike on the first keys; the ids settle
// rows of one name.
const QString kPharmacyOrder = QStringLiteral("%1 DESC, p.name ASC, p.id ASC, op.id ASC").arg(kLive);

// The columns of a row of the pharmacy's products (op) joined to its catalogue product (p), whose
// name begins with the term.
QString stockedColumns()
{
    return QStringLiteral(
               "p.id AS product_id, p.name AS product_name, p.bar_code, p.qr_code, p.alternative_barcodes, "
               "p.product_strips_count, p.product_pills_count, op.id AS organization_product_id, "
               "CAST(op.cost_price AS REAL) AS organization_cost_price, "
               "CAST(op.sell_price AS REAL) AS organization_sell_price, "
               "op.reorder_limit AS organization_reorder_limit, op.expire_date AS organization_expire_date, 1 AS k1, "
               "%1 AS live")
        .arg(kLive);
}

} // namespace

QString PurchaseQueries::idList(const QStringList &ids)
{
    return kSeparator + ids.join(kSeparator) + kSeparator;
}

std::optional<std::pair<QByteArray, int>> PurchaseQueries::fixedWidthIdList(const QStringList &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    QList<QByteArray> bytes;
    bytes.reserve(ids.size());
    qsizetype width = 0;
    for (const QString &id : ids) {
        QByteArray b = id.toUtf8();
        // Padding is trimmed off the end of each entry: an id ending in the pad, or empty, would not
        // read back as it is.
        if (b.isEmpty() || b.endsWith(char(0x1F)))
            return std::nullopt;
        width = std::max(width, b.size());
        bytes << std::move(b);
    }
    QByteArray out;
    out.reserve(width * bytes.size());
    for (const QByteArray &b : bytes) {
        out += b;
        out.append(width - b.size(), char(0x1F));
    }
    return std::make_pair(out, int(width));
}

// The ranking keys are, in order: the name begins with the term (k1: 1, 0, or -1 for a product the
// search index has not reached yet), the pharmacy stocks the product, it is on hand, the catalogue
// considers it live, then the name. With `prefixOnly` (30 or more candidates begin with the term, as
// `countPrefixCandidates` tells), the first 30 are all among those, so only they are read. Stock on
// hand, the costly key (a sum over the product's movements), is summed only for stocked candidates
// that can still reach the first 30: every one when the prefix group is short, and of the products
// the index has not reached only while fewer than 30 indexed candidates rank above them. Parameters
// are numbered because the match is written out more than once.
QString PurchaseQueries::buildSearchPurchaseProducts(int excludedCount, int ingredientMatchedCount, bool prefixOnly)
{
    return buildSearch(excludedCount, ingredientMatchedCount, prefixOnly ? Candidates::BeginWithTheTerm : Candidates::Match);
}

QString PurchaseQueries::buildSearchListedCandidates(int excludedCount)
{
    return buildSearch(excludedCount, 1, Candidates::Listed);
}

QString PurchaseQueries::buildSearch(int excludedCount, int ingredientMatchedCount, Candidates candidates)
{
    const bool prefixOnly = candidates == Candidates::BeginWithTheTerm;
    int next = 5;
    const int ingredientsAt = ingredientMatchedCount > 0 ? next++ : 0;
    const int excludedAt = excludedCount > 0 ? next++ : 0;
    const int prefixAt = next;
    const auto inList = [](const QString &column, int at) {
        return QStringLiteral("ks_in_list(?%1, %2)").arg(at).arg(column);
    };
    // One id list (index matches, code matches, ingredient matches), so that the products are read
    // by their key for each listed id instead of the whole table being walked.
    const auto match = [&](const QString &p) {
        if (prefixOnly)
            return QStringLiteral("%1.id IN (%2)").arg(p, beginsWith(prefixAt));
        if (candidates == Candidates::Listed)
            return QStringLiteral("%1.id IN (%2)").arg(p, fixedWidthEntries(ingredientsAt, prefixAt + 1));
        QString ids = QStringLiteral("SELECT id FROM product_search_index WHERE ks_contains(folded, ?2) "
                                     "UNION SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL "
                                     "AND (ks_contains_lower(value, ?3) OR value = ?4)");
        if (ingredientsAt > 0)
            ids += QStringLiteral(" UNION ") + listEntries(ingredientsAt);
        return QStringLiteral("%1.id IN (%2)").arg(p, ids);
    };
    const QString notExcluded = excludedAt > 0 ? QStringLiteral(" AND NOT ") + inList(QStringLiteral("p.id"), excludedAt)
                                               : QString();
    const QString indexedCount = QStringLiteral("(SELECT COUNT(*) FROM products p JOIN product_search_index s3 ON s3.id = p.id "
                                                "WHERE +p.deleted_at IS NULL AND %1%2)")
                                     .arg(match(QStringLiteral("p")), notExcluded);
    return QStringLiteral(
               "SELECT * FROM (SELECT product_id, product_name, bar_code, qr_code, alternative_barcodes, "
               "product_strips_count, product_pills_count, organization_product_id, organization_cost_price, "
               "organization_sell_price, organization_reorder_limit, organization_expire_date, "
               "CASE WHEN organization_product_id IS NULL OR (k1 = -1 AND %1 >= 30) THEN 0 ELSE "
               "%5 END AS current_quantity, NULL AS latest_order_request_cost_price, k1, live "
               "FROM (SELECT p.id AS product_id, p.name AS product_name, p.bar_code, p.qr_code, p.alternative_barcodes, "
               "p.product_strips_count, p.product_pills_count, op.id AS organization_product_id, "
               "CAST(op.cost_price AS REAL) AS organization_cost_price, "
               "CAST(op.sell_price AS REAL) AS organization_sell_price, "
               "op.reorder_limit AS organization_reorder_limit, op.expire_date AS organization_expire_date, "
               "COALESCE(ks_starts_with(psi.folded, ?%2), -1) AS k1, "
               "%6 AS live "
               "FROM products p "
               "LEFT JOIN organization_products op ON op.product_id = p.id AND op.organization_id = ?1 "
               "AND op.deleted_at IS NULL "
               "LEFT JOIN product_search_index psi ON psi.id = p.id "
               "WHERE +p.deleted_at IS NULL AND %3%4) c LIMIT -1) "
               "ORDER BY k1 DESC, (organization_product_id IS NOT NULL) DESC, (current_quantity > 0) DESC, live DESC, "
               "product_name ASC, product_id ASC, organization_product_id ASC LIMIT 30")
        .arg(indexedCount, QString::number(prefixAt), match(QStringLiteral("p")), notExcluded,
             kStockSum.arg(QStringLiteral("c.organization_product_id")), kLive);
}

// Read from the pharmacy's products whose name begins with the term, in (live, name, ids) order,
// summing the stock of each in turn only until 30 with stock on hand are found: the sorted candidates
// and the sums are each a subquery with a LIMIT, so that they are streamed in order and not merged
// into the outer filter.
QString PurchaseQueries::buildSearchStockedByPrefix(int excludedCount)
{
    const QString notExcluded = excludedCount > 0 ? QStringLiteral(" AND NOT ks_in_list(?3, p.id)") : QString();
    return QStringLiteral(
               "SELECT * FROM (SELECT s.*, %1 AS current_quantity, NULL AS latest_order_request_cost_price FROM ("
               "SELECT %2 FROM organization_products op CROSS JOIN products p ON p.id = op.product_id "
               "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL AND op.product_id IN (%3) "
               "AND +p.deleted_at IS NULL%4 ORDER BY %5 LIMIT -1) s LIMIT -1) "
               "WHERE current_quantity > 0 LIMIT 30")
        .arg(kStockSum.arg(QStringLiteral("s.organization_product_id")), stockedColumns(), beginsWith(2), notExcluded,
             kPharmacyOrder);
}

namespace {

// "<bytes> <text>" of an id, and the sort data of product p: "<bytes of the name, or n for none, or x
// for a name that is no text> <live 0 or 1><name><folded index text>".
QString sizedId(const QString &column)
{
    return QStringLiteral("length(CAST(%1 AS BLOB)) || ' ' || %1").arg(column);
}

QString productSortEntry()
{
    return QStringLiteral("CASE typeof(p.name) WHEN 'text' THEN length(CAST(p.name AS BLOB)) WHEN 'null' THEN 'n' ELSE 'x' END "
                          "|| ' ' || %1 || CASE typeof(p.name) WHEN 'text' THEN p.name ELSE '' END || COALESCE(psi.folded, '')")
        .arg(kLive);
}

} // namespace

QString PurchaseQueries::organizationRowsInRankOrder()
{
    return QStringLiteral(
               "SELECT CAST(%1 || %2 || %3 AS BLOB) AS e "
               "FROM organization_products op CROSS JOIN products p ON p.id = op.product_id "
               "LEFT JOIN product_search_index psi ON psi.id = p.id "
               "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL AND +p.deleted_at IS NULL ORDER BY %4")
        .arg(sizedId(QStringLiteral("op.id")), sizedId(QStringLiteral("p.id")), productSortEntry(), kPharmacyOrder);
}

QString PurchaseQueries::organizationRowIds()
{
    return QStringLiteral("SELECT COUNT(*) AS n, CAST(group_concat(e, '') AS BLOB) AS e FROM (SELECT CASE WHEN "
                          "typeof(id) = 'text' AND typeof(product_id) = 'text' THEN %1 || %2 END AS e "
                          "FROM organization_products WHERE organization_id = ?1 AND deleted_at IS NULL)")
        .arg(sizedId(QStringLiteral("id")), sizedId(QStringLiteral("product_id")));
}

QString PurchaseQueries::productSortEntries()
{
    return QStringLiteral("SELECT CAST(%1 || %2 AS BLOB) AS e, p.deleted_at IS NULL AS kept FROM products p "
                          "LEFT JOIN product_search_index psi ON psi.id = p.id WHERE p.id IN (%3)")
        .arg(sizedId(QStringLiteral("p.id")), productSortEntry(), fixedWidthEntries(1, 2));
}

// The rows are read by their key: the pharmacy test is kept off the index of the pharmacy's rows,
// which would otherwise be walked with every row tested against the list.
QString PurchaseQueries::stockedRowsOnHand()
{
    return QStringLiteral(
               "SELECT * FROM (SELECT %1, %2 AS current_quantity, NULL AS latest_order_request_cost_price "
               "FROM organization_products op CROSS JOIN products p ON p.id = op.product_id "
               "WHERE op.id IN (%3) AND +op.organization_id = ?1 AND op.deleted_at IS NULL AND +p.deleted_at IS NULL "
               "LIMIT -1) WHERE current_quantity > 0")
        .arg(stockedColumns(), kStockSum.arg(QStringLiteral("op.id")), fixedWidthEntries(2, 3));
}

QString PurchaseQueries::countPrefixCandidates(int excludedCount)
{
    return QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM product_search_index s CROSS JOIN products p ON p.id = s.id "
                          "WHERE s.folded >= ?1 AND s.folded < (?1 || x'F5') AND ks_starts_with(s.folded, ?1) "
                          "AND +p.deleted_at IS NULL%1 LIMIT 30)")
        .arg(excludedCount > 0 ? QStringLiteral(" AND NOT ks_in_list(?2, p.id)") : QString());
}

QString PurchaseQueries::buildGetPurchaseProductByCodeByIds(int idCount)
{
    if (idCount <= 0)
        return lookupColumns(true) + QStringLiteral("AND 0 ORDER BY p.name ASC");
    return lookupColumns(true) + QStringLiteral("AND p.id IN (") + listEntries(3) + QStringLiteral(") ORDER BY p.name ASC");
}

QString PurchaseQueries::getPurchaseProductById()
{
    return lookupColumns(false) + QStringLiteral("AND p.id = ? LIMIT 1");
}
