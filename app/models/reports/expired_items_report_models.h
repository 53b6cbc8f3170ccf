#pragma once

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// How a product record's expiry stands; in SQL "expired", "near_to_expire", "valid".
enum class ExpiryStatus { expired, nearToExpire, valid };

// The status chip of the expired items report: all (expired and near-expiry), expired, near-expiry.
enum class ExpiryStatusFilter { all, expired, nearToExpire };

QString expiryStatusFilterName(ExpiryStatusFilter filter);

// One product record of the expired items report.
struct ExpiredItemReportModel {
    QString name;
    ExpiryStatus status = ExpiryStatus::valid;
    std::optional<QDateTime> expiryDate;
    double quantity = 0;

    static ExpiredItemReportModel fromMap(const QVariantMap &row);
    static ExpiredItemReportModel fromGridRow(const GridRow &row);
    // The same with the expiry's local time through `times` (see LocalDateTimes).
    static ExpiredItemReportModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const ExpiredItemReportModel &) const = default;
};

// One month of the expired items chart.
struct ExpiredItemsChartPointModel {
    QDateTime month; // the first day of the month
    double expiredQuantity = 0;
    double nearToExpireQuantity = 0;

    bool operator==(const ExpiredItemsChartPointModel &) const = default;
};

// The rows of the expired items report and its months, from one read.
struct ExpiredItemsReportData {
    QList<ExpiredItemReportModel> items;
    QList<ExpiredItemsChartPointModel> chartPoints;
};

// The headline totals of the expired items report.
struct ExpiredItemsStatusSummaryModel {
    double expiredQuantity = 0;
    double nearToExpireQuantity = 0;

    bool operator==(const ExpiredItemsStatusSummaryModel &) const = default;
};
