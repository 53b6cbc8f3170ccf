#pragma once

#include <QString>

// The statements of the profitability report. Each condition is a fragment that starts with " AND "
// (or is empty) over the alias named, holding the pharmacy and the days; its parameters are bound in
// the order the builder names them.
class ProfitabilityReportQueries {
public:
    ProfitabilityReportQueries() = delete;

    // One row per (order, organization product) of every real order with lines: revenue, quantity,
    // the stamped cost and the revenue without one. Condition on "o".
    static QString buildSaleLines(const QString &ordersCondition);
    // The rows of buildSaleLines that may be short of a stamped cost: every row whose priced share is
    // below one, and those of no positive quantity holding a line without a cost. Condition on "o".
    static QString buildUnpricedSaleLines(const QString &ordersCondition);
    // One row per real order: discount, employee and customer names. Condition on "o".
    static QString buildOrderHeaders(const QString &ordersCondition);
    // One row: supplier invoice and payment discounts, customer payment discounts, sales discounts,
    // stock gains and losses. Conditions on "orq", "p" (suppliers), "p" (customers), "o", "s".
    static QString buildSummary(const QString &supplierInvoices, const QString &supplierPayments,
                                const QString &customerPayments, const QString &sales, const QString &stocktakings);
    // (bucket, component, amount) per bucket of the strftime format. Conditions on "orq", "p"
    // (suppliers), "p" (customers), "s", "le".
    static QString buildProfitComponentsByBucket(const QString &bucketFormat, const QString &supplierInvoices,
                                                 const QString &supplierPayments, const QString &customerPayments,
                                                 const QString &stocktakings, const QString &cashCounts);
    // (bucket, profit_before_expenses) in bucket order. Conditions on "orq", "p", "p", "s".
    static QString buildNetProfitSeries(const QString &bucketFormat, const QString &supplierInvoices,
                                        const QString &supplierPayments, const QString &customerPayments,
                                        const QString &stocktakings);
    // (bucket, net) of the cash counts; condition on "le".
    static QString buildCashCountSeries(const QString &bucketFormat, const QString &cashCounts);
    // (over_amt, short_amt) of the cash counts; condition on "le".
    static QString buildCashOverShort(const QString &cashCounts);
    // The expense rows the pro-rating reads; condition on "e".
    static QString buildExpenses(const QString &expensesCondition);
    // Per organization product, the stock on hand; condition on "opt".
    static QString buildOnHand(const QString &movementsCondition);

    // −1 for an order or order request of type "return", else 1.
    static QString signOf(const QString &alias);
    // Supplier invoices that count: not cancelled or rejected, and whose parent was not cancelled.
    static QString orderRequestGuard(const QString &alias);
    // Approved stocktakings other than the primary count, live.
    static QString adjustingStocktakings(const QString &alias);
};
