#pragma once

#include "models/reports/top_selling_items_report_models.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The top selling items of the selected pharmacy over a period: the per-product figures of the
// per-item profitability from the kept per-product sales, the products with a sale in the period,
// most sold first. Without a
// pharmacy: an empty report, no query.
class _TopSellingItemsReportService {
public:
    _TopSellingItemsReportService() = delete;
    using Dates = std::optional<QDate>;

    // " AND o.created_at >= ?" from the first day's local midnight and " AND o.created_at < ?" to the
    // local midnight after the last day; empty with neither date.
    static std::pair<QString, QVariantList> dateWindow(Dates from, Dates to);
    static QCoro::Task<TopSellingItemsReportData> getReport(Dates from, Dates to);
    // The kept rows (sold in the period) in the order "quantity: highest first", with their summary.
    static TopSellingItemsReportData _reportOf(const QList<TopSellingItemRowModel> &rows);
};
