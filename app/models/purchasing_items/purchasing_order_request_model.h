#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

// A purchase invoice or purchase return (one order_requests row) with its supplier's name, as the
// purchase history lists it.
struct PurchasingOrderRequestModel {
    std::optional<QString> id;
    std::optional<QString> supplierId;
    std::optional<QString> invoiceNumber;
    double subTotal = 0;
    double discount = 0; // an amount
    double tax = 0;      // an amount
    double taxPercentage = 0;
    double total = 0;
    std::optional<QString> notes;
    std::optional<QString> status;
    std::optional<QString> type; // "return" for a purchase return
    std::optional<QString> parentId;
    std::optional<QDateTime> createdAt;
    std::optional<QString> supplierName;

    // Throws std::invalid_argument for a row that is not a map of columns (an empty row).
    static PurchasingOrderRequestModel fromMap(const QVariantMap &row);

    bool isReturn() const { return type && *type == QLatin1String("return"); }
    // The invoice number when not empty, else the id, else "--".
    QString displayNumber() const;
    bool operator==(const PurchasingOrderRequestModel &) const = default;
};

Q_DECLARE_METATYPE(PurchasingOrderRequestModel)
