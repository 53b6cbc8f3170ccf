#pragma once

#include "models/reports/per_item_profit_report_data.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The row statement of the per-item profitability: per organization product of the sales and
// returns, quantities, net revenue and the invoice discounts spread over the lines in proportion to
// their totals (a return's share negative). The condition starts with " AND " over "o".
class PerItemProfitabilityReportQueries {
public:
    PerItemProfitabilityReportQueries() = delete;
    static QString buildRows(const QString &ordersCondition);
    // The whole report in one pass: the figures of buildRows with, per product, the cost and gross
    // profit of its stamped lines and the lines of its invoices not wholly costed, the way the profit
    // bundle reads them (its sale lines grouped per invoice and product, of every order type, a
    // return's negative). Only products sold or returned in the range have a row.
    static QString buildReport(const QString &ordersCondition);
    // The figures of buildReport (and of buildRows, a product record without one standing as "")
    // summed from the kept per-product sales of the pharmacy: the whole years, months and days that
    // make up the days from..to (every day before or after when one is absent; all of it with
    // neither), so that a period reads a few rows per product whatever its length.
    static std::pair<QString, QVariantList> fromTotals(const QString &organizationId, std::optional<QDate> from,
                                                       std::optional<QDate> to);
    // The rows of fromTotals for the selected pharmacy; none without a pharmacy (and no query).
    static QCoro::Task<std::optional<syncdb::Rows>> readTotals(std::optional<QDate> from, std::optional<QDate> to);
};

// Per-item profitability of the selected pharmacy: revenue from the order lines, cost and gross
// profit from the stamped costs of the sale lines summed as the profit bundle sums them (its sale
// lines per invoice and product), read from the kept per-product sales (fromTotals).
// Without a pharmacy: an empty report, no query.
class _PerItemProfitabilityReportService {
public:
    _PerItemProfitabilityReportService() = delete;
    using Dates = std::optional<QDate>;

    static QCoro::Task<PerItemProfitReportData> getReport(Dates from, Dates to);
};
