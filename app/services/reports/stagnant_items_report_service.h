#pragma once

#include "models/reports/stagnant_items_report_data.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// build: the product records of the pharmacy with stock, their stock, unit cost and last sale.
// Parameters: the pharmacy id twice. buildLastReceipts: each product record with the time of its
// latest stock receipt, null without one, for each record with stock on hand (record id and time;
// no parameters). buildUpToDay: the rows of build() with their "last_stock_in_at", of the records
// never sold or whose kept last sale day is at most a day (the pharmacy, the day as "yyyy-MM-dd"). buildSoldDayAt: the kept last sale day of the record with stock that many deep in
// that day's order, none past the last (the pharmacy, the depth from 0). buildSoldWithin: the
// records of the pharmacy with a real sale whose day is one of the days from one to another (the
// pharmacy, the first day and the day after the last, "yyyy-MM-dd").
class StagnantItemsReportQueries {
public:
    StagnantItemsReportQueries() = delete;
    static QString build();
    static QString buildSoldWithin();
    static QString buildLastReceipts();
    static QString buildUpToDay();
    static QString buildSoldDayAt();
};

// The slow-moving items of the selected pharmacy over a window of days (StagnantItems::matchesWindow).
class _StagnantItemsReportService {
public:
    _StagnantItemsReportService() = delete;
    using When = std::optional<QDateTime>;

    // The empty data without a selected pharmacy.
    static QCoro::Task<StagnantItemsReportData> getReport(When from, std::optional<int> maxDays, When to);
    // The first `count` rows of the report of all time, in its order, read from the records least
    // lately sold rather than from every sale (none without a selected pharmacy), on the lookup
    // reader: the whole report may be read beside them.
    static QCoro::Task<QList<StagnantItemRowModel>> getFirstRows(int count);
    // Each record's last receipt time among the rows of buildLastReceipts (null without one), by record.
    static QHash<QString, QVariant> lastReceiptsByRecord(const syncdb::RowGrid &receipts);
    // Builds the rows against now, keeps those of the window, orders them most idle first and totals
    // them: rows that carry their "last_stock_in_at", or the rows of build() as read, each given its
    // record's time among `receipts` (the rows of buildLastReceipts).
    static StagnantItemsReportData fold(const syncdb::Rows &rows, const QDateTime &now, When from,
                                        std::optional<int> maxDays, When to);
    static StagnantItemsReportData fold(const syncdb::RowGrid &records, const syncdb::RowGrid &receipts, const QDateTime &now,
                                        When from, std::optional<int> maxDays, When to);

    // The same fold in three steps, so that each statement's rows are read as soon as they come
    // (the report's two statements run side by side) and little is left once both are in: the
    // records' rows read but for their receipts, with their order by name; the receipts' times by
    // record; then the two put together.
    struct Records {
        QList<StagnantItemRowModel> rows;                 // undated (StagnantItems::undatedRow)
        QStringList ids;                                  // each row's record
        std::vector<std::optional<QDateTime>> created;    // each record's creation
        std::vector<qsizetype> byName;                    // StagnantItems::nameOrder of the rows
    };
    using Receipts = QHash<QString, std::optional<QDateTime>>;
    static Records readRecords(const syncdb::RowGrid &records);
    static Receipts readReceipts(const syncdb::RowGrid &receipts);
    // `soldWithin`: the records sold within the dates, for dates with an end (buildSoldWithin).
    static StagnantItemsReportData joined(Records records, const Receipts &receipts, const QDateTime &now, When from,
                                          std::optional<int> maxDays, When to, const QSet<QString> &soldWithin = {});
};
