#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;

// The header of a purchase order request (and of a purchase invoice or return saved by the purchase
// workspace, which share the table).
struct OrderRequestEntity {
    std::optional<QString> id;
    std::optional<QString> employeeId;
    std::optional<QString> organizationId;
    std::optional<QString> supplierId;
    std::optional<QString> invoiceNumber;
    std::optional<QString> notes;
    std::optional<QString> status;
    std::optional<QString> type;
    std::optional<QString> parentId;
    std::optional<QString> sourceOrganizationId;
    std::optional<QString> sourceUserId;
    std::optional<QString> destinationOrganizationId;
    std::optional<QString> supplierName;
    std::optional<QString> employeeName;
    double subTotal = 0;
    double discount = 0;
    double tax = 0;
    double taxPercentage = 0;
    double total = 0;
    std::optional<QDateTime> invoiceDate;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const OrderRequestEntity &) const = default;
};

struct OrderRequestModel : OrderRequestEntity {
    // Throws std::invalid_argument when an amount holds a text that is not a number.
    static OrderRequestModel fromMap(const QVariantMap &row);
    // The same from a row of a grid read.
    static OrderRequestModel fromGridRow(const GridRow &row);
    OrderRequestModel copyWith(std::optional<QString> supplierId = {}, std::optional<QString> invoiceNumber = {},
                               std::optional<QDateTime> invoiceDate = {}, std::optional<double> discount = {},
                               std::optional<double> subTotal = {}, std::optional<double> total = {}) const;
    bool operator==(const OrderRequestModel &) const = default;
};

// One line of an order request.
struct OrderRequestItemEntity {
    std::optional<QString> id;
    std::optional<QString> orderRequestId;
    std::optional<QString> organizationId;
    std::optional<QString> productId;
    std::optional<QString> organizationProductId;
    double quantity = 0;
    double costPrice = 0;
    double unitPrice = 0;
    double bonus = 0;
    double discount = 0;
    std::optional<QDateTime> expireDate;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const OrderRequestItemEntity &) const = default;
};

struct OrderRequestItemModel : OrderRequestItemEntity {
    // Never fails: a number that is missing or unreadable is 0.
    static OrderRequestItemModel fromMap(const QVariantMap &row);
    static double _toNum(const QVariant &value);
    bool operator==(const OrderRequestItemModel &) const = default;
};

// A line as the lines screen shows it.
struct InvoiceItemViewModel {
    OrderRequestItemModel item;
    std::optional<QString> productName;
    std::optional<QString> invoiceNumber;

    static InvoiceItemViewModel fromMap(const QVariantMap &row);
    bool operator==(const InvoiceItemViewModel &) const = default;
};

Q_DECLARE_METATYPE(OrderRequestModel)
Q_DECLARE_METATYPE(InvoiceItemViewModel)
