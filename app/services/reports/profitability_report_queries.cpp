/*
 * Composes the SQLite statements of the profitability reports as text; nothing is run here. Small
 * helpers supply the number casts, signs, time buckets and row guards, so that the statements
 * agree on what counts. The conditions given by the caller are inserted as they stand right after
 * a guard, so each must start with its own " AND " and use the table alias of its statement (o,
 * orq, p, s, le, e or opt). Markers are filled by position, so adding one means renumbering the
 * markers and the arguments together.
 */
#include "services/reports/profitability_report_queries.h"

#include "repositories/_shared/sql_fragments.h"

namespace {
// Null and text that is not a number both become 0, so one bad value cannot turn a product or a
// sum into null.
QString real(const QString &column)
{
    return QStringLiteral("COALESCE(CAST(%1 AS REAL), 0)").arg(column);
}
// False for null, for empty text and for spaces alone.
QString nonBlank(const QString &column)
{
    return QStringLiteral("TRIM(COALESCE(%1, '')) != ''").arg(column);
}
// The value is null when the creation time is missing or unreadable. Both arguments go in with one
// call, so the percent signs of the format are not taken for markers.
QString bucket(const QString &format, const QString &alias)
{
    return QStringLiteral("strftime('%1', %2.created_at)").arg(format, alias);
}
// Holds the deletion check itself and has no leading AND, so it goes directly after WHERE; the
// alias must be "le".
const QString kCashCount = QStringLiteral("le.deleted_at IS NULL AND le.kind = 'count_adjustment'");
// The sums of an (order, organization product) group of the order lines "oi": the lines, revenue,
// quantity, the stamped cost and the quantity it covers, the revenue without one.
QString lineSums()
{
    // A stamped cost of 0 counts as a cost; only null is uncosted. Two lines, 6 units at cost 5
    // for 60 and 4 units without cost for 40, give 2 lines, revenue 100, quantity 10, cost 30,
    // costed quantity 6 and uncosted revenue 40. The names and order of these columns are repeated
    // by hand in buildUnpricedSaleLines.
    return QStringLiteral("COUNT(*) AS line_count, COALESCE(SUM(%1), 0) AS revenue, COALESCE(SUM(%2), 0) AS qty, "
                          "COALESCE(SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %3 * %2 END), 0) AS cost, "
                          "COALESCE(SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %2 END), 0) AS priced_qty, "
                          "COALESCE(SUM(CASE WHEN oi.unit_cost IS NULL THEN %1 END), 0) AS unpriced_revenue")
        .arg(real(QStringLiteral("oi.total")), real(QStringLiteral("oi.total_quantity")), real(QStringLiteral("oi.unit_cost")));
}
// A line of the order "order" without a stamped cost, of the product of the line "oi" when given.
QString lineWithoutCost(const QString &order, const QString &sameProductAs = {})
{
    // The blank default on both sides lets lines without a product match each other, which a plain
    // comparison of nulls would not. The inner alias "u" must differ from the aliases of the
    // statement around it.
    return QStringLiteral("EXISTS (SELECT 1 FROM order_items u WHERE u.order_id = %1 AND u.deleted_at IS NULL "
                          "AND u.unit_cost IS NULL%2)")
        .arg(order, sameProductAs.isEmpty() ? QString()
                                            : QStringLiteral(" AND COALESCE(u.organization_product_id, '') = COALESCE(%1.organization_product_id, '')")
                                                  .arg(sameProductAs));
}
} // namespace

// The brackets let the result be multiplied in place; a missing type counts as positive.
QString ProfitabilityReportQueries::signOf(const QString &alias)
{
    return QStringLiteral("(CASE WHEN LOWER(COALESCE(%1.type, '')) = 'return' THEN -1 ELSE 1 END)").arg(alias);
}

// Drops a request that is cancelled or rejected, and one whose parent is cancelled; a rejected
// parent does not drop it. NOT EXISTS keeps requests without a parent. The deletion check is left
// to the caller, unlike in adjustingStocktakings.
QString ProfitabilityReportQueries::orderRequestGuard(const QString &alias)
{
    return QStringLiteral("LOWER(COALESCE(%1.status, '')) NOT IN ('cancelled', 'rejected') AND NOT EXISTS "
                          "(SELECT 1 FROM order_requests __pq WHERE __pq.id = %1.parent_id "
                          "AND LOWER(COALESCE(__pq.status, '')) = 'cancelled')")
        .arg(alias);
}

// A missing type passes as not primary, but a missing status fails, since only approved ones
// count. The deletion check is included, so the text can follow WHERE directly.
QString ProfitabilityReportQueries::adjustingStocktakings(const QString &alias)
{
    return QStringLiteral("%1.deleted_at IS NULL AND LOWER(COALESCE(%1.type, '')) != 'primary' "
                          "AND LOWER(COALESCE(%1.status, '')) = 'approved'")
        .arg(alias);
}

// Gives one row per order and product, with lines lacking a product gathered under a blank id. MAX
// only picks the single joined value of the group. The order's discount is repeated on each of its
// rows: an order with discount 10 and three products shows 10 three times, so it must be shared
// out or taken once, not summed over the rows.
QString ProfitabilityReportQueries::buildSaleLines(const QString &ordersCondition)
{
    return QStringLiteral(
               "SELECT o.id AS order_id, LOWER(COALESCE(o.type, '')) AS order_type, o.created_at AS order_at, "
               "%1 AS order_discount, COALESCE(oi.organization_product_id, '') AS op_id, "
               "COALESCE(MAX(op.product_id), '') AS product_id, COALESCE(MAX(op.organization_id), '') AS organization_id, "
               "COALESCE(MAX(p.name), '') AS product_name, COALESCE(MAX(p.bar_code), '') AS bar_code, %2 "
               "FROM order_items oi JOIN orders o ON o.id = oi.order_id "
               "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "WHERE o.deleted_at IS NULL AND oi.deleted_at IS NULL %3%4 "
               // The order's own columns are the same on every line of the order: grouping by its id
               // keeps the sort key short.
               "GROUP BY o.id, COALESCE(oi.organization_product_id, '')")
        .arg(real(QStringLiteral("o.discount")), lineSums(), realOrdersAnd(QStringLiteral("o")), ordersCondition);
}

// Returns the columns of buildSaleLines, in the same order, for the groups not wholly costed. The
// last WHERE is still needed after the search for uncosted lines: a product with 10 costed units
// and an uncosted line of quantity 0 reaches it with 10 of 10 costed and is dropped, while 6 of 10
// stays. Groups with a quantity of zero or less stay too, as no costed share can be worked out for
// them.
QString ProfitabilityReportQueries::buildUnpricedSaleLines(const QString &ordersCondition)
{
    // A row's priced share falls below one only through a line without a stamped cost: only the
    // (order, product) groups holding one are summed. The real orders holding such a line come first,
    // a subquery of their own ("LIMIT -1") read through the pharmacy's index, and CROSS JOIN keeps them
    // the outer loop: only their lines are read, through the order's index, and only the lines of a
    // product one of the order's lines lacks the cost of are grouped. The names are then read once per
    // row, not once per line.
    return QStringLiteral(
               "WITH unpriced_orders AS (SELECT o.id AS order_id, LOWER(COALESCE(o.type, '')) AS order_type, "
               "o.created_at AS order_at, %1 AS order_discount FROM orders o WHERE o.deleted_at IS NULL %2%3 AND %4 LIMIT -1), "
               "g AS (SELECT s.order_id, s.order_type, s.order_at, s.order_discount, "
               "COALESCE(oi.organization_product_id, '') AS op_id, %5 FROM unpriced_orders s "
               "CROSS JOIN order_items oi ON oi.order_id = s.order_id AND oi.deleted_at IS NULL WHERE %6 "
               "GROUP BY s.order_id, COALESCE(oi.organization_product_id, '')) "
               "SELECT g.order_id, g.order_type, g.order_at, g.order_discount, g.op_id, "
               "COALESCE(op.product_id, '') AS product_id, COALESCE(op.organization_id, '') AS organization_id, "
               "COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code, g.line_count, g.revenue, g.qty, "
               "g.cost, g.priced_qty, g.unpriced_revenue FROM g "
               "LEFT JOIN organization_products op ON op.id = g.op_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "WHERE g.qty <= 0 OR g.priced_qty < g.qty")
        .arg(real(QStringLiteral("o.discount")), realOrdersAnd(QStringLiteral("o")), ordersCondition,
             lineWithoutCost(QStringLiteral("o.id")), lineSums(), lineWithoutCost(QStringLiteral("s.order_id"), QStringLiteral("oi")));
}

QString ProfitabilityReportQueries::buildOrderHeaders(const QString &ordersCondition)
{
    // The seller id on an order may be an employee id or a user id, hence the two-way join and the
    // second lookup in users. Names fall back when blank after trimming: the employee's user, then
    // the user found directly by the seller id; for a customer the user's name, then the nickname.
    // Since the joins may match more than one row, grouping by order id keeps one row per order,
    // and its amounts are not summed.
    return QStringLiteral(
               "SELECT o.id AS order_id, LOWER(COALESCE(o.type, '')) AS order_type, o.created_at AS order_at, "
               "%1 AS order_discount, %2 AS order_total, %3 AS order_sub_total, %4 AS order_tax, "
               "COALESCE(o.employee_id, '') AS employee_id, COALESCE(MAX(e.id), '') AS employee_row_id, "
               "COALESCE(MAX(e.user_id), '') AS employee_user_id, "
               "COALESCE(NULLIF(TRIM(COALESCE(MAX(eu.name), '')), ''), NULLIF(TRIM(COALESCE(MAX(du.name), '')), ''), '') "
               "AS employee_name, COALESCE(o.customer_id, '') AS customer_id, "
               "COALESCE(NULLIF(TRIM(COALESCE(MAX(cu.name), '')), ''), NULLIF(TRIM(COALESCE(MAX(c.nickname), '')), ''), '') "
               "AS customer_name "
               "FROM orders o "
               "LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
               "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL "
               // The seller's employee row of this pharmacy: a user employed at another one too has a
               // row there, which would give the orders under the user id a key of their own.
               "LEFT JOIN employees e ON (e.id = o.employee_id OR e.user_id = o.employee_id) "
               "AND e.organization_id = o.organization_id AND e.deleted_at IS NULL "
               "LEFT JOIN users eu ON eu.id = e.user_id AND eu.deleted_at IS NULL "
               "LEFT JOIN users du ON du.id = o.employee_id AND du.deleted_at IS NULL "
               "WHERE o.deleted_at IS NULL %5%6 GROUP BY o.id")
        .arg(real(QStringLiteral("o.discount")), real(QStringLiteral("o.total")), real(QStringLiteral("o.sub_total")),
             real(QStringLiteral("o.tax")), realOrdersAnd(QStringLiteral("o")), ordersCondition);
}

// Each part is an aggregate without grouping and so gives exactly one row, even over no records;
// joining them without a condition therefore gives one row, with zeros where nothing matched.
// Invoice and sales discounts are signed, so a return takes its discount back. The inventory
// decrease comes out as zero or negative: differences of 50 and -20 give an increase of 50 and a
// decrease of -20.
QString ProfitabilityReportQueries::buildSummary(const QString &supplierInvoices, const QString &supplierPayments,
                                                 const QString &customerPayments, const QString &sales,
                                                 const QString &stocktakings)
{
    // Named once because it fills four places, the test and the value of both inventory sums.
    const QString difference = real(QStringLiteral("s.difference_cost"));
    // The arguments go in two calls, and the second scans the text put in by the first. A
    // condition from the first call must therefore hold no percent sign followed by a digit, or it
    // would be taken for a marker.
    return QStringLiteral(
               "WITH invoice_supplier_discount_totals AS (SELECT COALESCE(SUM(%1 * %2), 0) AS invoice_supplier_discount "
               "FROM order_requests orq WHERE orq.deleted_at IS NULL AND %3%4), "
               "payment_supplier_discount_totals AS (SELECT COALESCE(SUM(%5), 0) AS payment_supplier_discount "
               "FROM payments p WHERE p.deleted_at IS NULL AND %6%7), "
               "payment_customer_discount_totals AS (SELECT COALESCE(SUM(%5), 0) AS payment_customer_discount "
               "FROM payments p WHERE p.deleted_at IS NULL AND %8%9), "
               "sales_discount_totals AS (SELECT COALESCE(SUM(%10 * %11), 0) AS sales_discount "
               "FROM orders o WHERE o.deleted_at IS NULL %12%13), "
               "inventory_adjustment_totals AS (SELECT "
               "COALESCE(SUM(CASE WHEN %14 > 0 THEN %14 ELSE 0 END), 0) AS inventory_increase, "
               "COALESCE(SUM(CASE WHEN %14 < 0 THEN %14 ELSE 0 END), 0) AS inventory_decrease "
               "FROM stocktakings s WHERE %15%16) "
               "SELECT invoice_supplier_discount, payment_supplier_discount, payment_customer_discount, sales_discount, "
               "inventory_increase, inventory_decrease FROM invoice_supplier_discount_totals, "
               "payment_supplier_discount_totals, payment_customer_discount_totals, sales_discount_totals, "
               "inventory_adjustment_totals")
        .arg(signOf(QStringLiteral("orq")), real(QStringLiteral("orq.discount")), orderRequestGuard(QStringLiteral("orq")),
             supplierInvoices, real(QStringLiteral("p.discount")), nonBlank(QStringLiteral("p.supplier_id")), supplierPayments,
             nonBlank(QStringLiteral("p.customer_id")), customerPayments)
        .arg(signOf(QStringLiteral("o")), real(QStringLiteral("o.discount")), realOrdersAnd(QStringLiteral("o")), sales,
             difference, adjustingStocktakings(QStringLiteral("s")), stocktakings);
}

// Gives one row per bucket and component, and no row for a component without records in that
// bucket. Both payment discounts come out with the sign they are stored with; a reader that wants
// a profit must subtract the customer's, as buildNetProfitSeries does. Cash counts are already
// netted: 100 in and 30 out give 70.
QString ProfitabilityReportQueries::buildProfitComponentsByBucket(const QString &bucketFormat, const QString &supplierInvoices,
                                                                  const QString &supplierPayments,
                                                                  const QString &customerPayments,
                                                                  const QString &stocktakings, const QString &cashCounts)
{
    // The first SELECT names the columns for the whole union, so the later ones group by position,
    // and their columns must keep the same order. Rows without a usable time are dropped by the
    // outer filter. A format such as %Y-%m survives the later argument calls because a letter, not
    // a digit, follows each percent sign.
    return QStringLiteral(
               "SELECT bucket, component, COALESCE(SUM(amount), 0) AS amount FROM ("
               "SELECT %1 AS bucket, 'supplier_invoice_discount' AS component, SUM(%2 * %3) AS amount "
               "FROM order_requests orq WHERE orq.deleted_at IS NULL AND %4%5 GROUP BY bucket "
               "UNION ALL SELECT %6, 'supplier_payment_discount', SUM(%7) FROM payments p "
               "WHERE p.deleted_at IS NULL AND %8%9 GROUP BY 1 "
               "UNION ALL SELECT %6, 'customer_payment_discount', SUM(%7) FROM payments p "
               "WHERE p.deleted_at IS NULL AND %10%11 GROUP BY 1 "
               "UNION ALL SELECT %12, 'inventory_adjustment', SUM(%13) FROM stocktakings s WHERE %14%15 GROUP BY 1 "
               "UNION ALL SELECT %16, 'cash_over_short', SUM(CASE WHEN le.direction = 'in' THEN %17 ELSE -%17 END) "
               "FROM ledger_entries le WHERE %18%19 GROUP BY 1"
               ") WHERE bucket IS NOT NULL GROUP BY bucket, component")
        .arg(bucket(bucketFormat, QStringLiteral("orq")), signOf(QStringLiteral("orq")), real(QStringLiteral("orq.discount")),
             orderRequestGuard(QStringLiteral("orq")), supplierInvoices, bucket(bucketFormat, QStringLiteral("p")),
             real(QStringLiteral("p.discount")), nonBlank(QStringLiteral("p.supplier_id")), supplierPayments)
        .arg(nonBlank(QStringLiteral("p.customer_id")), customerPayments, bucket(bucketFormat, QStringLiteral("s")),
             real(QStringLiteral("s.difference_cost")), adjustingStocktakings(QStringLiteral("s")), stocktakings,
             bucket(bucketFormat, QStringLiteral("le")), real(QStringLiteral("le.amount")), kCashCount)
        .arg(cashCounts);
}

// Nets the discounts and stock differences of each bucket into one figure; sales, sales discounts
// and cash counts take no part. Supplier invoice discounts of 20, supplier payment discounts of 5,
// customer payment discounts of 8 and a stock difference of -3 give 20 + 5 - 8 - 3 = 14. The
// payments are read twice because the same amount adds for a supplier and subtracts for a
// customer.
QString ProfitabilityReportQueries::buildNetProfitSeries(const QString &bucketFormat, const QString &supplierInvoices,
                                                         const QString &supplierPayments, const QString &customerPayments,
                                                         const QString &stocktakings)
{
    return QStringLiteral(
               "SELECT bucket, COALESCE(SUM(contribution), 0) AS profit_before_expenses FROM ("
               "SELECT %1 AS bucket, SUM(%2 * %3) AS contribution FROM order_requests orq "
               "WHERE orq.deleted_at IS NULL AND %4%5 GROUP BY bucket "
               "UNION ALL SELECT %6, SUM(%7) FROM payments p WHERE p.deleted_at IS NULL AND %8%9 GROUP BY 1 "
               "UNION ALL SELECT %6, -SUM(%7) FROM payments p WHERE p.deleted_at IS NULL AND %10%11 GROUP BY 1 "
               "UNION ALL SELECT %12, SUM(%13) FROM stocktakings s WHERE %14%15 GROUP BY 1"
               ") WHERE bucket IS NOT NULL GROUP BY bucket ORDER BY bucket")
        .arg(bucket(bucketFormat, QStringLiteral("orq")), signOf(QStringLiteral("orq")), real(QStringLiteral("orq.discount")),
             orderRequestGuard(QStringLiteral("orq")), supplierInvoices, bucket(bucketFormat, QStringLiteral("p")),
             real(QStringLiteral("p.discount")), nonBlank(QStringLiteral("p.supplier_id")), supplierPayments)
        .arg(nonBlank(QStringLiteral("p.customer_id")), customerPayments, bucket(bucketFormat, QStringLiteral("s")),
             real(QStringLiteral("s.difference_cost")), adjustingStocktakings(QStringLiteral("s")), stocktakings);
}

// Uses the same guard and sign as the cash part of buildProfitComponentsByBucket, so the two agree
// for a bucket. There is no outer filter here: counts without a usable time come back as a row
// with a null bucket.
QString ProfitabilityReportQueries::buildCashCountSeries(const QString &bucketFormat, const QString &cashCounts)
{
    return QStringLiteral("SELECT %1 AS bucket, COALESCE(SUM(CASE WHEN le.direction = 'in' THEN %2 ELSE -%2 END), 0) AS net "
                          "FROM ledger_entries le WHERE %3%4 GROUP BY bucket")
        .arg(bucket(bucketFormat, QStringLiteral("le")), real(QStringLiteral("le.amount")), kCashCount, cashCounts);
}

// Both sums are positive amounts, so the net is the first minus the second. The missing ELSE gives
// null, which SUM skips, and the outer default turns a sum over nothing into 0.
QString ProfitabilityReportQueries::buildCashOverShort(const QString &cashCounts)
{
    return QStringLiteral("SELECT COALESCE(SUM(CASE WHEN le.direction = 'in' THEN %1 END), 0) AS over_amt, "
                          "COALESCE(SUM(CASE WHEN le.direction = 'out' THEN %1 END), 0) AS short_amt "
                          "FROM ledger_entries le WHERE %2%3")
        .arg(real(QStringLiteral("le.amount")), kCashCount, cashCounts);
}

// Returns the raw expenses, neither summed nor cast, with their own dates beside the creation
// time, so the reader has to place them in a period and handle a null total.
QString ProfitabilityReportQueries::buildExpenses(const QString &expensesCondition)
{
    return QStringLiteral("SELECT e.total AS total, e.type AS type, e.from_date AS from_date, e.to_date AS to_date, "
                          "e.created_at AS created_at FROM expenses e WHERE e.deleted_at IS NULL%1")
        .arg(expensesCondition);
}

// Stock is worked out from the movements: 12 in, 5 out and 3 of another type give 7, as other
// types add nothing. The types are compared exactly, without lower-casing. A product with no
// matching movement has no row at all, so a reader must take a missing product as zero itself.
QString ProfitabilityReportQueries::buildOnHand(const QString &movementsCondition)
{
    return QStringLiteral("SELECT opt.organization_product_id AS op_id, COALESCE(SUM(CASE WHEN opt.type = 'in' THEN %1 "
                          "WHEN opt.type = 'out' THEN -%1 ELSE 0 END), 0) AS on_hand "
                          "FROM organization_product_transactions opt WHERE opt.deleted_at IS NULL%2 "
                          "GROUP BY opt.organization_product_id")
        .arg(real(QStringLiteral("opt.quantity")), movementsCondition);
}
