#pragma once

#include "core/utils/grid_row.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

class LocalDateTimes;

// One stock movement of the items movement report, with the running balance of its product record.
struct ItemMovementReportModel {
    QDateTime createdAt; // now when the row has no readable time
    double incomingQuantity = 0;
    double outgoingQuantity = 0;
    QString productName;
    double balance = 0;

    static ItemMovementReportModel fromMap(const QVariantMap &row);
    // The same from a grid row, its time read through `times` (kept across the rows of one read).
    static ItemMovementReportModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const ItemMovementReportModel &) const = default;
};

// The incoming, outgoing and balance totals of one catalogue product, as the totals and the cards
// read them.
struct ItemMovementTotals {
    QString productId;
    QString productName;
    double totalIncoming = 0;
    double totalOutgoing = 0;
    double balance = 0;

    bool operator==(const ItemMovementTotals &) const = default;
};

// The totals of one product in the items movement report; the same product is the same row.
struct ItemMovementSummaryModel : ItemMovementTotals {
    static ItemMovementSummaryModel fromMap(const QVariantMap &row);
    static ItemMovementSummaryModel fromGridRow(const GridRow &row);
    bool operator==(const ItemMovementSummaryModel &o) const { return productId == o.productId; }
};

inline size_t qHash(const ItemMovementSummaryModel &m, size_t seed = 0)
{
    return qHash(m.productId, seed);
}

// The headline figures of the items movement report: the movements' incoming and outgoing sums and
// how many movements there are.
struct ItemMovementHeadline {
    double incoming = 0;
    double outgoing = 0;
    int movements = 0;
    bool operator==(const ItemMovementHeadline &) const = default;
};

// The card of one product in the movement lookup.
struct ItemMovementCardModel : ItemMovementTotals {
    static ItemMovementCardModel fromMap(const QVariantMap &row);
    bool operator==(const ItemMovementCardModel &) const = default;
};

// One line of a product's movement ledger: a movement classified by what caused it and tied to its
// document.
struct ItemMovementTransactionDetailModel {
    QString transactionId;
    QString productId;
    QString productName;
    QString transactionKind;
    std::optional<QDateTime> transactionDate;
    QString invoiceNumber;
    QString invoiceNo; // a sale's or a return's running number (RecordNumbers); empty for other documents
    double quantity = 0;
    double bonusQuantity = 0;
    double unitPrice = 0;
    double totalAmount = 0;
    double discount = 0;
    QString customerName;
    QString employeeName;

    static ItemMovementTransactionDetailModel fromMap(const QVariantMap &row);
    bool operator==(const ItemMovementTransactionDetailModel &) const = default;
};

// The ledger's kinds and the direction of stock each stands for.
namespace ItemMovementKinds {
inline const QString sales = QStringLiteral("sales");
inline const QString salesReturn = QStringLiteral("sales_return");
inline const QString purchase = QStringLiteral("purchase");
inline const QString purchaseReturn = QStringLiteral("purchase_return");
inline const QString transferIn = QStringLiteral("transfer_in");
inline const QString transferOut = QStringLiteral("transfer_out");
inline const QString chainIn = QStringLiteral("chain_in");
inline const QString chainOut = QStringLiteral("chain_out");
inline const QString stocktakingIn = QStringLiteral("stocktaking_in");
inline const QString stocktakingOut = QStringLiteral("stocktaking_out");
} // namespace ItemMovementKinds
