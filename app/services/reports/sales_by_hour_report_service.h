#pragma once

#include "models/reports/sales_by_hour_report_model.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The statement of the sales-by-hour report: per kind ('sale', 'return') and stored hour, the number
// of orders and the sum of their totals. A stamp with a zone after its 19th character is its own key
// (moved to local time when folded); any other is keyed by its date and local hour (yyyy-MM-ddTHH).
class SalesByHourQueries {
public:
    SalesByHourQueries() = delete;
    // Both clauses begin "WHERE " over the bare orders table; the sales select comes first.
    static QString build(const QString &returnsClause, const QString &salesClause);
};

// The sales and returns of the selected pharmacy spread over the 24 local hours.
class _SalesByHourReportService {
public:
    _SalesByHourReportService() = delete;
    using Dates = std::optional<QDate>;
    using Query = std::pair<QString, QVariantList>;

    // The statement and its parameters (the sales clause's, then the returns clause's); none without
    // a selected pharmacy.
    static std::optional<Query> query(Dates from, Dates to);
    // The same figures read from the kept hour totals; none without a selected pharmacy or for a
    // bound the kept days cannot answer (a year of more than four digits), which the statement reads.
    static std::optional<Query> keptQuery(Dates from, Dates to);
    static QCoro::Task<SalesByHourReportData> getReport(Dates from, Dates to);
};
