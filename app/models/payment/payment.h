#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;
class LocalDateTimes;

// One row of `payments`: a customer's or supplier's payment, a payment leg of a sale or a return, or
// a refund (parentId set). The three details columns hold JSON text (see payment_json.h).
struct Payment {
    QString id;
    double amount = 0;
    std::optional<QString> bankCheckData;
    std::optional<QString> bankTransferData;
    std::optional<QString> cashData;
    std::optional<QString> bondNumber;
    QDateTime createdAt;
    std::optional<QString> customerId;
    std::optional<QString> direction;
    std::optional<double> discount;
    std::optional<QString> employeeId;
    std::optional<QString> image;
    std::optional<QString> notes;
    std::optional<QString> orderId;
    std::optional<QString> orderRequestId;
    std::optional<QString> organizationId;
    std::optional<QString> parentId;
    QString paymentType;
    std::optional<QString> supplierId;

    // From a row read with all columns. Throws std::invalid_argument when amount or discount is not a
    // number, a date column does not parse, or is_synced (read only when the row has it) is not an
    // integer.
    static Payment fromMap(const QVariantMap &row);
    // The same from a row of a grid read, its created time through `times` (a day's offset from UTC
    // worked out once for all the rows of a read).
    static Payment fromGridRow(const GridRow &row, LocalDateTimes &times);

    bool operator==(const Payment &) const = default;
};
