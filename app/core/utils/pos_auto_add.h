#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// A scanned product already in the point-of-sale cart: find its row by the hidden product cell and put
// back its box count plus one. Cart rows are lists of cells with "label" and "value".
class PosAutoAdd {
public:
    static inline const QString productIdLabel = QStringLiteral("__org_product_id__");

    static int findRow(const QList<QVariantList> &rows, const std::optional<QString> &orgProductId);
    static std::optional<QString> _cell(const QVariantList &row, const QString &label);
    static QString incrementBox(const std::optional<QString> &boxCount);
    // Integer text when whole, else exactly two decimals.
    static QString formatQty(double value);
    // The caption of the box-count cell in the active language.
    static QString boxCountLabel();
};
