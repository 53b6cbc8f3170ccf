#pragma once

#include "core/utils/grid_row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

class LocalDateTimes;

// One row of the slow-moving items report.
struct StagnantItemRowModel {
    QString productName;
    QString barCode;
    double quantity = 0;
    double unitCost = 0;
    std::optional<QDateTime> lastSaleAt;
    std::optional<QDateTime> lastStockInAt; // the product's creation when it never had a stock-in
    std::optional<int> idleDays;            // since the last sale, or the last stock-in when it never sold
    std::optional<int> storageDays;         // since the last stock-in
    // A sale of it falls within the chosen dates (read only for dates that end before its last sale).
    bool soldInWindow = false;
};

// The slow-moving items report: rows from the query, the day window, the chart pages and the order.
class StagnantItems {
public:
    static StagnantItemRowModel fromSqlRow(const QVariantMap &row, const QDateTime &asOf);
    // The same row against the as-of local day, its times read through `times` (kept across the rows
    // of one report: a calendar day's offset from UTC is worked out once). The row's times' date() is
    // their local date.
    static StagnantItemRowModel fromSqlRow(const QVariantMap &row, QDate asOfDay, LocalDateTimes &times);
    // A row of the records statement as fromSqlRow reads it, but for its stock-in and its days: its
    // last receipt comes later (fall back to the record's creation, then datedAt).
    static StagnantItemRowModel undatedRow(const GridRow &row, LocalDateTimes &times);
    // Sets the row's storage and idle days from its times (their date() their local date) against the
    // as-of local day.
    static void datedAt(StagnantItemRowModel &row, QDate asOfDay);
    // Local date-time of an ISO-8601 value; nullopt when absent, blank or unparsable.
    static std::optional<QDateTime> parseAt(const QVariant &value);
    // Whole calendar days from the date to the as-of day; 0 for a date after it; nullopt without a date.
    static std::optional<int> daysSince(const std::optional<QDateTime> &date, const QDateTime &asOf);
    // The one rule of every window: an item is slow over the window's days when nothing shows it
    // moving in them. The days are those from `from` to `to`, either open; with a number of days the
    // last that many up to today, and with neither the last kDefaultIdleDays. Nothing moved it in them
    // when its last activity (its last sale, or its last stock-in when it never sold) comes before
    // them, or after them without a sale in them (soldInWindow); a stock-in after them of an item never
    // sold is stock not yet idle. An item of no known activity is slow in every window.
    static bool matchesWindow(const StagnantItemRowModel &row, const std::optional<QDateTime> &from,
                              std::optional<int> days, const std::optional<QDateTime> &to, const QDateTime &now);
    // The local calendar day of a date-time; none without one.
    static std::optional<QDate> localDay(const std::optional<QDateTime> &at);
    // The same with the window as local days, for a row whose last activity falls on `activityDay`
    // (none without one).
    static bool matchesWindowDays(const StagnantItemRowModel &row, std::optional<QDate> activityDay, QDate today,
                                  std::optional<QDate> from, std::optional<int> days, std::optional<QDate> to);
    // The local day of the row's last sale, else of its last stock-in; none without either. `local`
    // when the row's times' date() is their local date (rows of fromSqlRow with `times`).
    static std::optional<QDate> activityDay(const StagnantItemRowModel &row, bool local);
    static QList<StagnantItemRowModel> chartPage(const QList<StagnantItemRowModel> &rows, int pageIndex);
    static bool hasNextChartPage(int rowCount, int pageIndex);
    // "dd-MM-yyyy", or "-" without a date.
    static QString formatDate(const std::optional<QDateTime> &date);
    static QList<StagnantItemRowModel> sortMostStagnant(const QList<StagnantItemRowModel> &rows);
    // sortMostStagnant in two steps: the positions of the rows by name (case-blind, then exact, then
    // position), which needs no days; then those positions (all or some, in that order) put most idle
    // first, keeping the name order among equal days.
    static std::vector<qsizetype> nameOrder(const QList<StagnantItemRowModel> &rows);
    static void mostIdleFirst(const QList<StagnantItemRowModel> &rows, std::vector<qsizetype> &positions);

    static constexpr int kChartPageSize = 5;
    // With no window chosen, the window is this many days up to today: an item sold within them is
    // not slow, one idle at least as long is.
    static constexpr int kDefaultIdleDays = 30;
};
