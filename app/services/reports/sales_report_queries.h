#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

// The statements of the sales movement, return and discount reports. Each builder takes a filter
// clause made by the sales report service (beginning "WHERE ", with the alias the builder names) and
// splices it in; the clause's parameters are the statement's. Only constants and code-made fragments
// enter the texts; every value is bound.
class SalesReportQueries {
public:
    SalesReportQueries() = delete;

    // At most this many order ids per statement of the invoice lines (each id is bound twice).
    static constexpr int kLineIdsPerStatement = 400;

    // Sales clause without alias.
    static QString buildSalesMovementSummary(const QString &clause);
    // Returns clause without alias: the returns total under the column "r".
    static QString buildReturnsTotal(const QString &clause);
    // Sales and returns clauses with alias "o"; newest first. Parameters: the sales clause's, then
    // the returns clause's. Without items, the item names are "-" and the cost 0: a report that reads
    // the invoices' lines takes both from them (see _SalesReportsService::_linesWithItems) instead of
    // walking the same lines and products twice.
    static QString buildSalesMovementRows(const QString &salesClause, const QString &returnsClause, bool withItems = true);
    // The ids of the newest invoices of the sales and returns clauses (alias "o"), as many as asked, in
    // the order of buildSalesMovementRows under "id": each clause walks the orders' time index from
    // its newest and stops at the count. Parameters: the sales clause's, the count, the returns
    // clause's, the count, the count.
    static QString buildNewestInvoiceIds(const QString &salesClause, const QString &returnsClause);
    // The pharmacy's first and last order times that begin with a day (under "first" and "last"; the
    // text as stored), each read along the orders' time index. Parameters: the pharmacy, twice.
    static QString buildOrdersTimeEnds();
    static QString _salesMovementRowSelect(const QString &clause, bool isReturn, bool withItems = true);
    // Clause with alias "o".
    static QString buildSalesMovementPaymentMethods(const QString &clause);
    // Clause with alias "orders".
    static QString buildSalesMovementBankBreakdown(const QString &clause);
    // Clause without alias.
    static QString buildDailySalesSeries(const QString &clause);
    // Clause with alias "o".
    static QString buildSalesMovementEmployeeChart(const QString &clause);

    // The invoice lines of the listed orders with the returned value of their products, one statement
    // per kLineIdsPerStatement ids: each pair is the text and its parameters (the ids twice). The rows
    // carry the line's id, creation time and product record (`organization_product_id`) beside the
    // line's quantities and sale price; the service names the products from
    // salesMovementLineProducts, numbers the lines and orders them.
    static QList<std::pair<QString, QVariantList>> salesMovementLines(const QStringList &orderIds);
    // What a line shows of its product record, for each listed record that is live, one statement per
    // kLineIdsPerStatement ids (each bound once): `organization_product_id`, `unit_cost` (today's,
    // which the line's quantity multiplies into its cost), `product_name` ("-" for a product without a
    // name or removed), `product_named` (1 or 0) and `bar_code` ("" without one). A record not listed
    // back has no live row: its lines show "-", no code and no cost, as for a removed product.
    static QList<std::pair<QString, QVariantList>> salesMovementLineProducts(const QStringList &productIds);

    // Returns clause with alias "o".
    static QString buildSalesReturnSummary(const QString &clause);
    static QString buildSalesReturnRows(const QString &clause);
    static QString buildMostReturnedItemsChart(const QString &clause);
    static QString buildReturnRateByEmployeeChart(const QString &clause);
    // Sales clause with alias "o". The summary's seller who gave the most discount is the first of
    // buildSalesDiscountByEmployeeChart's.
    static QString buildSalesDiscountSummary(const QString &clause);
    static QString buildSalesDiscountRows(const QString &clause);
    static QString buildSalesDiscountByEmployeeChart(const QString &clause);

    // The label of an order's employee: the live user's name, else the employee id, else "-"; the
    // order under alias "o", employee user under "eu".
    static QString employeeLabelSql();
    // The name of the order's seller (o.employee_id is an employee id or a user id), else empty.
    static QString employeeNameSql();
    // The live employee and its live user ("e", "eu") of the order "o".
    static QString employeeJoins();
};
