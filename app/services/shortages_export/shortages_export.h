#pragma once

#include "models/shortages/shortage_item_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The ten texts of the exported table, in their order.
struct ShortagesExportLabels {
    QString number;
    QString itemName;
    QString quantity;
    QString barcode;
    QString note;
    QString addedBy;
    QString date;
    QString orderLimit;
    QString reachedOrderLimit;
    QString purchaseOrders;
};

// The table handed to the export engine: header texts and rows of cell texts of the same length.
struct ShortagesExportTable {
    QStringList headers;
    QList<QStringList> rows;
    bool isEmpty() const { return rows.isEmpty(); }
};

// The shortage list as a plain-text message and as an export table.
class ShortagesExport {
public:
    ShortagesExport() = delete;

    // The title in asterisks, the pharmacy and the date when given, an empty line, one numbered
    // line per item, an empty line and the count line (without a line feed after it).
    static QString buildShareMessage(const std::function<QString(int)> &countLine, const QString &dateText,
                                     const QList<ShortageItemModel> &items, const std::optional<QString> &pharmacyName,
                                     const QString &title);
    static ShortagesExportTable buildTable(const QList<ShortageItemModel> &items, const ShortagesExportLabels &labels);

    // The stock is at or below a positive reorder limit.
    static bool reachedLimit(const ShortageItemModel &item);
};
