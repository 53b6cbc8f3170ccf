#include "services/reports/sales_report_queries.h"

#include "core/utils/payment_method_match.h"
#include "repositories/_shared/sql_fragments.h"

#include <functional>

namespace {

const QString kReal = QStringLiteral("CAST(COALESCE(%1, 0) AS REAL)");

QString real(const QString &column)
{
    return kReal.arg(column);
}

// The product names of the order "o"'s live lines (a missing name as the empty text), joined with
// ", " in the order the database meets them; null for an order without lines.
const QString kItemNames = QStringLiteral(
    "(SELECT GROUP_CONCAT(COALESCE(__ip.name, ''), ', ') FROM order_items __oi "
    "LEFT JOIN organization_products __iop ON __iop.id = __oi.organization_product_id AND __iop.deleted_at IS NULL "
    "LEFT JOIN products __ip ON __ip.id = __iop.product_id AND __ip.deleted_at IS NULL "
    "WHERE __oi.order_id = o.id AND __oi.deleted_at IS NULL)");

// The product's unit cost today (the cost derived from purchases, else the plain cost) of the
// organization product under the alias.
QString unitCost(const QString &op)
{
    return QStringLiteral("COALESCE(%1.avg_cost_price, %1.cost_price, 0)").arg(op);
}

// The cost of the order "o"'s live lines at today's unit cost; null without lines.
const QString kItemCost = QStringLiteral(
    "(SELECT SUM(%1 * CAST(COALESCE(__coi.total_quantity, 0) AS REAL)) FROM order_items __coi "
    "LEFT JOIN organization_products __cop ON __cop.id = __coi.organization_product_id AND __cop.deleted_at IS NULL "
    "WHERE __coi.order_id = o.id AND __coi.deleted_at IS NULL)").arg(unitCost(QStringLiteral("__cop")));

// The summed quantity of the order "o"'s live lines; null without lines.
const QString kItemQuantity = QStringLiteral(
    "(SELECT SUM(CAST(COALESCE(__qi.total_quantity, 0) AS REAL)) FROM order_items __qi "
    "WHERE __qi.order_id = o.id AND __qi.deleted_at IS NULL)");

const QString kCustomerJoins = QStringLiteral(
    " LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL"
    " LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL ");

QString distinctCustomers(const QString &prefix)
{
    return QStringLiteral("COUNT(DISTINCT CASE WHEN TRIM(COALESCE(%1customer_id, '')) != '' THEN %1customer_id END)")
        .arg(prefix);
}

// The sign of a payment "__bp" of the order under the alias, as for the paid legs.
QString paymentSign(const QString &order)
{
    return QStringLiteral("(CASE WHEN (LOWER(COALESCE(%1.type, '')) = 'return') = (LOWER(COALESCE(__bp.direction, '')) = "
                          "'return') THEN 1 ELSE -1 END)")
        .arg(order);
}

// The order columns the invoice rows read; a figure of sums reads fewer (SQLite carries every column of a
// grouped subquery through its sort).
const QString kOrderColumns = QStringLiteral("o.id AS id, o.type AS type, o.total AS total, o.discount AS discount, "
                                             "o.payment_status AS payment_status, o.payment_method AS payment_method, o.created_at AS created_at, "
                                             "o.employee_id AS employee_id, o.customer_id AS customer_id");

// The orders of the clause (alias "o") with each order's live payment legs summed in one grouped
// pass along the payments' order index: the count of legs and the signed paid amount in all and per
// method, beside the order's columns that the statements read (or the `columns` given; and the `extra`
// columns of the order, each ", o.<column> AS <column>"). The outer statement reads it under the alias "o" again.
QString ordersWithLegs(const QString &clause, const QString &extra = QString(), const QString &columns = kOrderColumns)
{
    const QString sign = QStringLiteral("(CASE WHEN (LOWER(COALESCE(o.type, '')) = 'return') = "
                                        "(LOWER(COALESCE(__pm.direction, '')) = 'return') THEN 1 ELSE -1 END)");
    const QString leg = sign + QStringLiteral(" * (CAST(__pm.amount AS REAL) - COALESCE(CAST(__pm.discount AS REAL), 0))");
    const QString type = QStringLiteral("LOWER(COALESCE(__pm.payment_type, ''))");
    const auto of = [&](const char *types, const char *name) {
        return QStringLiteral(", SUM(CASE WHEN %1 IN (%2) THEN %3 END) AS %4").arg(type, QLatin1String(types), leg,
                                                                                  QLatin1String(name));
    };
    return QStringLiteral("(SELECT ") + columns + extra + QStringLiteral(", COUNT(__pm.order_id) AS __legs, SUM(") + leg + QStringLiteral(") AS __paid") +
           of("'cash'", "__paid_cash") + of("'bank', 'bank_transfer'", "__paid_bank") +
           of("'check', 'bank_check'", "__paid_check") +
           QStringLiteral(" FROM orders o LEFT JOIN payments __pm ON __pm.order_id = o.id AND __pm.deleted_at IS NULL ") + clause +
           QStringLiteral(" GROUP BY o.id) o");
}

// Whether the order "o" of ordersWithLegs is a legacy sale settled in cash or in the bank: no live
// legs, completed, and its own method of that kind.
QString legacySettled(bool cash)
{
    return QStringLiteral("(o.__legs = 0 AND LOWER(COALESCE(o.payment_status, '')) = 'completed' AND "
                          "LOWER(COALESCE(o.payment_method, '')) ") +
           (cash ? QStringLiteral("= 'cash')") : QStringLiteral("IN ('bank', 'bank_transfer', 'bank_check'))"));
}

// The method amounts of the order "o" of ordersWithLegs, as PaymentMethodMatch gives them per order.
const QString kLegsTotal = QStringLiteral("CAST(COALESCE(o.total, 0) AS REAL)");

QString legsCash()
{
    return QStringLiteral("(CASE WHEN ") + legacySettled(true) + QStringLiteral(" THEN ") + kLegsTotal +
           QStringLiteral(" ELSE COALESCE(o.__paid_cash, 0) END)");
}

QString legsBank()
{
    return QStringLiteral("(CASE WHEN ") + legacySettled(false) + QStringLiteral(" THEN ") + kLegsTotal +
           QStringLiteral(" ELSE COALESCE(o.__paid_bank, 0) END)");
}

const QString kLegsCheck = QStringLiteral("COALESCE(o.__paid_check, 0)");
const QString kLegsPaid = QStringLiteral("COALESCE(o.__paid, 0)");

QString legsDebt()
{
    return QStringLiteral("(CASE WHEN ") + legacySettled(true) + QStringLiteral(" OR ") + legacySettled(false) +
           QStringLiteral(" THEN 0 ELSE MAX(") + kLegsTotal + QStringLiteral(" - ") + kLegsPaid + QStringLiteral(", 0) END)");
}

// The order's method buckets as "cash,bank,check,debt" (those above the tolerance, in that order).
QString legsBuckets()
{
    const auto piece = [](const QString &amount, const char *token) {
        return QStringLiteral("(CASE WHEN %1 > %2 THEN '%3,' ELSE '' END)")
            .arg(amount, PaymentMethodMatch::kTolerance, QLatin1String(token));
    };
    return QStringLiteral("TRIM(") + piece(legsCash(), "cash") + QStringLiteral(" || ") + piece(legsBank(), "bank") +
           QStringLiteral(" || ") + piece(kLegsCheck, "check") + QStringLiteral(" || ") + piece(legsDebt(), "debt") +
           QStringLiteral(", ',')");
}

// The orders' value per seller's label. The orders are summed per employee id first, so that the
// label's name look-ups run once per seller rather than once per order; sellers whose ids give the
// same label are then summed together.
QString perEmployee(const QString &value, const QString &clause, bool topFive)
{
    return QStringLiteral("SELECT ") + SalesReportQueries::employeeLabelSql() +
           QStringLiteral(" AS label, COALESCE(SUM(o.value), 0) AS value FROM (SELECT o.employee_id AS employee_id, SUM(") + value +
           QStringLiteral(") AS value FROM orders o ") + clause +
           QStringLiteral(" GROUP BY o.employee_id) o GROUP BY label ORDER BY value DESC, label ASC") +
           (topFive ? QStringLiteral(" LIMIT 5") : QString());
}

} // namespace

QString SalesReportQueries::employeeJoins()
{
    return QStringLiteral(" LEFT JOIN employees e ON e.id = o.employee_id AND e.deleted_at IS NULL"
                          " LEFT JOIN users eu ON eu.id = e.user_id AND eu.deleted_at IS NULL ");
}

QString SalesReportQueries::employeeNameSql()
{
    // An order names its seller by employee id or by user id; the name is the one its rows hold,
    // also for an employee who has left since.
    return QStringLiteral("COALESCE(NULLIF((SELECT nu.name FROM employees ne JOIN users nu ON nu.id = ne.user_id "
                          "WHERE ne.id = o.employee_id LIMIT 1), ''), "
                          "NULLIF((SELECT du.name FROM users du WHERE du.id = o.employee_id LIMIT 1), ''), '')");
}

QString SalesReportQueries::employeeLabelSql()
{
    return QStringLiteral("COALESCE(NULLIF(") + employeeNameSql() +
           QStringLiteral(", ''), NULLIF(CAST(o.employee_id AS TEXT), ''), '-')");
}

QString SalesReportQueries::buildSalesMovementSummary(const QString &clause)
{
    const QString sum = QStringLiteral("COALESCE(SUM(") + real(QStringLiteral("total")) + QStringLiteral("), 0)");
    return QStringLiteral("SELECT ") + sum + QStringLiteral(" AS total_sales_value, COUNT(id) AS invoices_count, ") +
           distinctCustomers(QString()) + QStringLiteral(" AS customers_count, CASE WHEN COUNT(id) = 0 THEN 0 ELSE ") + sum +
           QStringLiteral(" / COUNT(id) END AS average_invoice_value FROM orders ") + clause;
}

QString SalesReportQueries::buildReturnsTotal(const QString &clause)
{
    return QStringLiteral("SELECT COALESCE(SUM(CAST(COALESCE(total, 0) AS REAL)), 0) AS r FROM orders ") + clause;
}

QString SalesReportQueries::_salesMovementRowSelect(const QString &clause, bool isReturn, bool withItems)
{
    // The seller is named by employeeNameSql alone: no join of the employees.
    const QString items = withItems ? QStringLiteral("COALESCE(") + kItemNames + QStringLiteral(", '-') AS item_name, COALESCE(") +
                                          kItemCost + QStringLiteral(", 0) AS cost_price")
                                    : QStringLiteral("'-' AS item_name, 0 AS cost_price");
    return QStringLiteral("SELECT CAST(o.id AS TEXT) AS invoice_number, ") + items +
           QStringLiteral(", ") + employeeNameSql() + QStringLiteral(" AS employee_name, COALESCE(cu.name, '') AS customer_name, ") +
           legsBuckets() + QStringLiteral(" AS payment_type, ") + real(QStringLiteral("o.total")) +
           QStringLiteral(" AS total_invoice, ") + kLegsPaid + QStringLiteral(" AS paid_amount, ") +
           real(QStringLiteral("o.discount")) +
           QStringLiteral(" AS discount, COALESCE(o.created_at, '') AS order_date, SUBSTR(COALESCE(o.created_at, ''), 1, 10) AS "
                          "order_date_key, ") +
           (isReturn ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" AS is_return FROM ") + ordersWithLegs(clause) +
           kCustomerJoins;
}

QString SalesReportQueries::buildSalesMovementRows(const QString &salesClause, const QString &returnsClause, bool withItems)
{
    return _salesMovementRowSelect(salesClause, false, withItems) + QStringLiteral(" UNION ALL ") +
           _salesMovementRowSelect(returnsClause, true, withItems) +
           QStringLiteral(" ORDER BY order_date DESC, invoice_number DESC");
}

QString SalesReportQueries::buildNewestInvoiceIds(const QString &salesClause, const QString &returnsClause)
{
    const auto newest = [](const QString &clause) {
        return QStringLiteral("SELECT * FROM (SELECT CAST(o.id AS TEXT) AS id, COALESCE(o.created_at, '') AS order_date FROM orders o ") +
               clause + QStringLiteral(" ORDER BY o.created_at DESC, o.id DESC LIMIT ?)");
    };
    return QStringLiteral("SELECT id FROM (") + newest(salesClause) + QStringLiteral(" UNION ALL ") + newest(returnsClause) +
           QStringLiteral(") ORDER BY order_date DESC, id DESC LIMIT ?");
}

QString SalesReportQueries::buildOrdersTimeEnds()
{
    // Of the times that begin with a day: the walk along the index stops at the first such one.
    const QString dayShaped = QStringLiteral("created_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'");
    return QStringLiteral("SELECT (SELECT created_at FROM orders WHERE organization_id = ? AND ") + dayShaped +
           QStringLiteral(" ORDER BY created_at ASC LIMIT 1) AS first, (SELECT created_at FROM orders WHERE organization_id = ? AND ") +
           dayShaped + QStringLiteral(" ORDER BY created_at DESC LIMIT 1) AS last");
}

QString SalesReportQueries::buildSalesMovementPaymentMethods(const QString &clause)
{
    const auto sum = [](const QString &amount, const char *name) {
        return QStringLiteral("COALESCE(SUM(") + amount + QStringLiteral("), 0) AS ") + QLatin1String(name);
    };
    return QStringLiteral("SELECT ") + sum(legsCash(), "cash_total") + QStringLiteral(", ") + sum(legsBank(), "bank_total") +
           QStringLiteral(", ") + sum(kLegsCheck, "check_total") + QStringLiteral(", ") + sum(legsDebt(), "debit_total") +
           QStringLiteral(" FROM ") +
           ordersWithLegs(clause, QString(),
                          QStringLiteral("o.total AS total, o.payment_status AS payment_status, o.payment_method AS payment_method"));
}

QString SalesReportQueries::buildSalesMovementBankBreakdown(const QString &clause)
{
    // The wallet of a bank payment: the first live ledger row of the payment in the bank wallet names
    // its account, else its master bank.
    const QString bankKey = QStringLiteral(
        "COALESCE((SELECT CASE WHEN TRIM(COALESCE(__le.organization_bank_id, '')) != '' THEN TRIM(__le.organization_bank_id) "
        "WHEN TRIM(COALESCE(__le.bank_id, '')) != '' THEN TRIM(__le.bank_id) ELSE '' END "
        "FROM ledger_entries __le WHERE __le.organization_id = orders.organization_id AND __le.source_type = 'Payment' "
        "AND __le.source_id = __bp.id AND __le.wallet_kind = 'bank' AND __le.deleted_at IS NULL "
        "ORDER BY __le.created_at, __le.id LIMIT 1), '')");
    return QStringLiteral("SELECT ") + bankKey + QStringLiteral(" AS bank_key, COALESCE(SUM(") + paymentSign(QStringLiteral("orders")) +
           QStringLiteral(" * (CAST(__bp.amount AS REAL) - COALESCE(CAST(__bp.discount AS REAL), 0))), 0) AS bank_total "
                          "FROM orders JOIN payments __bp ON __bp.order_id = orders.id AND __bp.deleted_at IS NULL "
                          "AND LOWER(COALESCE(__bp.payment_type, '')) IN ('bank', 'bank_transfer') ") +
           clause + QStringLiteral(" GROUP BY bank_key");
}

QString SalesReportQueries::buildDailySalesSeries(const QString &clause)
{
    // Summed per stored day first, so that DATE() reads each day once rather than every order.
    return QStringLiteral("SELECT DATE(day) AS label, COALESCE(SUM(value), 0) AS value FROM (SELECT SUBSTR(created_at, 1, 10) AS day, "
                          "SUM(") + real(QStringLiteral("total")) + QStringLiteral(") AS value FROM orders ") + clause +
           QStringLiteral(" AND created_at IS NOT NULL GROUP BY day) GROUP BY label ORDER BY label ASC");
}

QString SalesReportQueries::buildSalesMovementEmployeeChart(const QString &clause)
{
    return perEmployee(real(QStringLiteral("o.total")), clause, false);
}

namespace {
// The statements of a list of ids, kLineIdsPerStatement a statement: `sql` makes a statement's text
// from its marks ("(?, ?, …)"), whose ids are bound `times` times over.
QList<std::pair<QString, QVariantList>> perIds(const QStringList &allIds, int times, const std::function<QString(const QString &in)> &sql)
{
    QList<std::pair<QString, QVariantList>> statements;
    for (qsizetype start = 0; start < allIds.size(); start += SalesReportQueries::kLineIdsPerStatement) {
        const QStringList ids = allIds.mid(start, SalesReportQueries::kLineIdsPerStatement);
        const QString in = QStringLiteral("(") + QStringLiteral("?, ").repeated(ids.size()).chopped(2) + QStringLiteral(")");
        QVariantList params;
        params.reserve(ids.size() * times);
        for (int k = 0; k < times; ++k)
            for (const QString &id : ids)
                params.append(id);
        statements.append({sql(in), params});
    }
    return statements;
}
} // namespace

QList<std::pair<QString, QVariantList>> SalesReportQueries::salesMovementLines(const QStringList &orderIds)
{
    return perIds(orderIds, 2, [](const QString &in) {
        // What the sales among the ids got back: the lines of their live, real return orders of the
        // same pharmacy, per sale and product, whatever the report's dates and payment filter.
        const QString returned =
            QStringLiteral("SELECT __r.source_order_id AS source_order_id, __ri.organization_product_id AS organization_product_id, "
                           "SUM(CAST(COALESCE(__ri.total, 0) AS REAL)) AS returned_value FROM orders __r "
                           "JOIN order_items __ri ON __ri.order_id = __r.id AND __ri.deleted_at IS NULL "
                           "WHERE __r.source_order_id IN ") +
            in +
            QStringLiteral(" AND __r.type = 'return' AND __r.deleted_at IS NULL ") + realOrdersAnd(QStringLiteral("__r")) +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM orders __so WHERE __so.id = __r.source_order_id "
                           "AND __so.organization_id = __r.organization_id) "
                           "GROUP BY __r.source_order_id, __ri.organization_product_id");
        // The product of each line is named from salesMovementLineProducts, once per product.
        return QStringLiteral("SELECT CAST(oi.order_id AS TEXT) AS order_id, CAST(oi.id AS TEXT) AS line_id, "
                              "oi.created_at AS line_created_at, oi.organization_product_id AS organization_product_id, ") +
               real(QStringLiteral("oi.packs_quantity")) + QStringLiteral(" AS packs_quantity, ") +
               real(QStringLiteral("oi.strips_quantity")) + QStringLiteral(" AS strips_quantity, ") +
               real(QStringLiteral("oi.pills_quantity")) + QStringLiteral(" AS pills_quantity, ") +
               real(QStringLiteral("oi.total_quantity")) + QStringLiteral(" AS total_quantity, ") + real(QStringLiteral("oi.total")) +
               QStringLiteral(" AS sale_price, COALESCE(rt.returned_value, 0) AS product_returned_value FROM order_items oi LEFT JOIN (") +
               returned +
               QStringLiteral(") rt ON rt.source_order_id = oi.order_id AND rt.organization_product_id = oi.organization_product_id "
                              "WHERE oi.deleted_at IS NULL AND oi.order_id IN ") +
               in;
    });
}

QList<std::pair<QString, QVariantList>> SalesReportQueries::salesMovementLineProducts(const QStringList &productIds)
{
    return perIds(productIds, 1, [](const QString &in) {
        // The unit cost as the line's cost multiplies it (a text read as a number, as arithmetic does).
        return QStringLiteral("SELECT op.id AS organization_product_id, ") + unitCost(QStringLiteral("op")) +
               QStringLiteral(" * 1.0 AS unit_cost, CASE WHEN COALESCE(p.name, '') != '' THEN p.name ELSE '-' END AS product_name, "
                              "CASE WHEN COALESCE(p.name, '') != '' THEN 1 ELSE 0 END AS product_named, "
                              "COALESCE(p.bar_code, '') AS bar_code FROM organization_products op "
                              "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                              "WHERE op.deleted_at IS NULL AND op.id IN ") +
               in;
    });
}

QString SalesReportQueries::buildSalesReturnSummary(const QString &clause)
{
    return QStringLiteral("SELECT COALESCE(SUM(") + real(QStringLiteral("o.total")) +
           QStringLiteral("), 0) AS total_return_value, COALESCE(SUM(COALESCE(") + kItemQuantity +
           QStringLiteral(", 0)), 0) AS returned_items_count, ") + distinctCustomers(QStringLiteral("o.")) +
           QStringLiteral(" AS returning_customers_count, COUNT(o.id) AS returned_sales_invoices_count FROM orders o ") + clause;
}

QString SalesReportQueries::buildSalesReturnRows(const QString &clause)
{
    return QStringLiteral("SELECT CAST(o.id AS TEXT) AS invoice_number, COALESCE(") + kItemNames +
           QStringLiteral(", '-') AS item_name, ") + employeeNameSql() + QStringLiteral(" AS employee_name, COALESCE(cu.name, '') AS customer_name, "
                          "COALESCE(o.created_at, '') AS return_date, SUBSTR(COALESCE(o.created_at, ''), 1, 10) AS return_date_key, "
                          "COALESCE(") +
           kItemQuantity + QStringLiteral(", 0) AS return_quantity, ") + real(QStringLiteral("o.total")) +
           QStringLiteral(" AS return_value, COALESCE(o.notes, '') AS return_reason, ") + PaymentMethodMatch::bucketsTokenSql() +
           QStringLiteral(" AS return_method, COALESCE(o.status, '') AS return_statement FROM orders o") + employeeJoins() +
           kCustomerJoins + clause + QStringLiteral(" ORDER BY o.created_at DESC, invoice_number DESC");
}

QString SalesReportQueries::buildMostReturnedItemsChart(const QString &clause)
{
    return QStringLiteral(
               "SELECT CASE WHEN COALESCE(p.name, '') != '' THEN p.name "
               "WHEN COALESCE(CAST(oi.organization_product_id AS TEXT), '') != '' THEN CAST(oi.organization_product_id AS TEXT) "
               "ELSE '-' END AS label, COALESCE(SUM(") +
           real(QStringLiteral("oi.total_quantity")) +
           QStringLiteral("), 0) AS value FROM orders o LEFT JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
                          "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
                          "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ") +
           clause + QStringLiteral(" GROUP BY label ORDER BY value DESC, label ASC LIMIT 5");
}

QString SalesReportQueries::buildReturnRateByEmployeeChart(const QString &clause)
{
    return perEmployee(real(QStringLiteral("o.total")), clause, true);
}

QString SalesReportQueries::buildSalesDiscountSummary(const QString &clause)
{
    const QString discount = real(QStringLiteral("o.discount"));
    const QString total = real(QStringLiteral("o.total"));
    const QString percentage = QStringLiteral("(CASE WHEN %1 <= 0 THEN 0 ELSE %2 / %1 * 100 END)").arg(total, discount);
    return QStringLiteral("SELECT COALESCE(SUM(") + discount + QStringLiteral("), 0) AS total_discount_value, COALESCE(AVG(CASE WHEN ") +
           discount + QStringLiteral(" > 0 THEN ") + percentage +
           QStringLiteral(" END), 0) AS average_discount_percentage, COALESCE(SUM(CASE WHEN ") + discount +
           QStringLiteral(" > 0 THEN 1 ELSE 0 END), 0) AS discounted_count, COALESCE(MAX(") + discount +
           QStringLiteral("), 0) AS highest_discount FROM orders o ") + clause;
}

QString SalesReportQueries::buildSalesDiscountRows(const QString &clause)
{
    const QString discount = real(QStringLiteral("o.discount"));
    const QString total = real(QStringLiteral("o.total"));
    // The discounted sales are chosen before their payment legs are summed, in one grouped pass (the
    // method buckets as PaymentMethodMatch gives them per order). The seller is named by
    // employeeNameSql alone: no join of the employees.
    return QStringLiteral("SELECT CAST(o.id AS TEXT) AS invoice_number, COALESCE(") + kItemNames +
           QStringLiteral(", '-') AS item_name, ") + employeeNameSql() + QStringLiteral(" AS employee_name, COALESCE(cu.name, '') AS customer_name, "
                          "COALESCE(o.created_at, '') AS invoice_date, SUBSTR(COALESCE(o.created_at, ''), 1, 10) AS invoice_date_key, ") +
           total + QStringLiteral(" AS invoice_value, ") + legsBuckets() +
           QStringLiteral(" AS payment_method, CASE WHEN %1 <= 0 THEN 0 ELSE %2 / %1 * 100 END AS discount_percentage, ")
               .arg(total, discount) +
           discount + QStringLiteral(" AS discount_value, COALESCE(o.notes, '') AS notes FROM ") +
           ordersWithLegs(clause + QStringLiteral(" AND ") + discount + QStringLiteral(" > 0"), QStringLiteral(", o.notes AS notes")) +
           kCustomerJoins + QStringLiteral(" ORDER BY o.created_at DESC, invoice_number DESC");
}

QString SalesReportQueries::buildSalesDiscountByEmployeeChart(const QString &clause)
{
    return perEmployee(real(QStringLiteral("o.discount")), clause, true);
}
