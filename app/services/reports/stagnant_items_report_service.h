#pragma once

#include "models/reports/stagnant_items_report_data.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// build: the product records of the pharmacy with stock, their stock, unit cost and last sale.
// Parameters: the pharmacy id twice. buildLastReceipts: each product record with the time of its
// latest stock receipt, null without one, for each record with stock on hand (record id and time;
// no parameters).
class StagnantItemsReportQueries {
public:
    StagnantItemsReportQueries() = delete;
    static QString build();
    static QString buildLastReceipts();
};

// The slow-moving items of the selected pharmacy, narrowed by idle days or by the day of their last
// activity.
class _StagnantItemsReportService {
public:
    _StagnantItemsReportService() = delete;
    using When = std::optional<QDateTime>;

    // The empty data without a selected pharmacy.
    static QCoro::Task<StagnantItemsReportData> getReport(When from, std::optional<int> maxDays, When to);
    // Each record's last receipt time among the rows of buildLastReceipts (null without one), by record.
    static QHash<QString, QVariant> lastReceiptsByRecord(const syncdb::RowGrid &receipts);
    // Builds the rows against now, keeps those of the window, orders them most idle first and totals
    // them: rows that carry their "last_stock_in_at", or the rows of build() as read, each given its
    // record's time among `receipts` (the rows of buildLastReceipts).
    static StagnantItemsReportData fold(const syncdb::Rows &rows, const QDateTime &now, When from,
                                        std::optional<int> maxDays, When to);
    static StagnantItemsReportData fold(const syncdb::RowGrid &records, const syncdb::RowGrid &receipts, const QDateTime &now,
                                        When from, std::optional<int> maxDays, When to);
};
