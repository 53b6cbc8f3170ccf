#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;
class LocalDateTimes;

// One stocktaking of the pharmacy: its difference quantity and cost and its counted value.
struct InventoryReportCardModel {
    QString stocktakingId;
    QString title;
    QString status; // "pending" when missing
    QString type;
    bool isPartial = false;
    double quantity = 0;
    double differenceCost = 0;
    double countedValue = 0;
    std::optional<QDateTime> approvedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QString> notes;

    static InventoryReportCardModel fromMap(const QVariantMap &row);
    bool operator==(const InventoryReportCardModel &) const = default;
};

// The totals over the approved stocktakings.
struct InventoryReportSummaryModel {
    double totalLostQuantity = 0;
    double totalCostOfDifference = 0;
    double itemsWithDifferences = 0;

    static InventoryReportSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const InventoryReportSummaryModel &) const = default;
};

// One counted line of a stocktaking with the names of those who counted.
struct InventoryReportProductModel {
    QString productName;
    double costPrice = 0;
    double productsCount = 0;        // what the system held
    double productsCountInStock = 0; // what was counted
    qint64 productPacksCount = 0;
    qint64 productStripsCount = 0;
    qint64 productPillsCount = 0;
    double difference = 0;
    double differenceCost = 0;
    QString employeeNames;
    std::optional<QDateTime> expireDate;
    std::optional<QDateTime> createdAt;
    std::optional<QString> storageName; // none when missing or blank

    static InventoryReportProductModel fromMap(const QVariantMap &row, QString employeeNames);
    // The times read through `times` (a day's offset from UTC worked out once for all the rows).
    static InventoryReportProductModel fromGridRow(const GridRow &row, QString employeeNames, LocalDateTimes &times);
    bool operator==(const InventoryReportProductModel &) const = default;
};
