#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One line of a sale or return as the point of sale hands it to checkout and save, in cart order.
struct PosInvoiceItem {
    QString organizationProductId;
    double boxes = 0;
    double strips = 0;
    double pills = 0;
    // The whole quantity in boxes: what leaves or enters stock.
    double totalQuantity = 0;
    double unitPrice = 0;
    double amount = 0;
    double costPrice = 0;
    // The unit cost under the cost basis; present only with a cost basis.
    std::optional<double> averageCost;
    // "fifo" or "average", trimmed; absent when empty.
    std::optional<QString> costBasis;

    bool operator==(const PosInvoiceItem &) const = default;
};

// How an invoice is settled.
enum class PosPaymentMethod { cash, customer, bank };

// One money movement of a cash or bank settlement.
struct PaymentLeg {
    double amount = 0;
    QString paymentType; // "cash" or "bank"

    bool operator==(const PaymentLeg &) const = default;
};

// One share of an outgoing quantity, taken from one batch.
struct FefoAllocation {
    double quantity = 0;
    std::optional<QString> batchId;
    std::optional<QString> expiryDate;

    bool operator==(const FefoAllocation &) const = default;
};

// What the checkout passes to a sale or return save, by name.
struct PosInvoiceSave {
    std::optional<QString> bankNumber;
    std::optional<QString> bankName;
    std::optional<QString> bankTransferDate;
    QString customerId;
    std::optional<QString> employeeId;
    std::optional<QDate> invoiceDate;
    double cashPart = 0;
    double orderDiscount = 0;
    double paymentAmount = 0;
    double subTotal = 0;
    double tax = 0;
    double taxPercentage = 0;
    bool isVisa = false;
    QList<PosInvoiceItem> items;
    std::optional<QString> notes;
    QString organizationId;
    PosPaymentMethod paymentMethod = PosPaymentMethod::cash;
    std::optional<QString> paymentType;
    std::optional<QString> receivingBankName;
    std::optional<QString> receivingOrganizationBankId;
    double total = 0;
    std::optional<QString> transferOrganizationBankId;
    // The order id fixed by the caller before the write (a random UUID); a new one when absent.
    std::optional<QString> orderId;
};
