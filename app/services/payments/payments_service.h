#pragma once

#include "models/payment/payment.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

struct GridRow;
class LocalDateTimes;

// A refund that may not be written; what() is the message for the user.
class RefundException : public std::runtime_error {
public:
    explicit RefundException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The money-ledger mapping of one payment.
struct PaymentLedgerSpec {
    QString kind;
    QString direction;  // "in" or "out"
    QString walletKind; // "cash" or "bank"
    double amount = 0;
    std::optional<QString> bankTitle;
    std::optional<QString> organizationBankId; // never an empty text

    bool operator==(const PaymentLedgerSpec &) const = default;
};

// The values of one new payment.
struct PaymentInsert {
    std::optional<QDateTime> createdAt; // none: now
    std::optional<QString> customerId;
    std::optional<QString> employeeId;
    std::optional<QString> notes;
    std::optional<QString> orderId;
    QString organizationId;
    double amount = 0;
    double discount = 0;
    QString paymentType;
    std::optional<QString> bankCheckData;
    std::optional<QString> bankTransferData;
    std::optional<QString> cashData;
    std::optional<QString> direction; // none: "payment"
    std::optional<QString> image;
    bool isVisa = false;
    bool skipAutoTransaction = false; // the caller writes the party transaction itself
    std::optional<QString> supplierId;
    std::optional<QString> bondNumber; // the document number typed on the payment forms
};

// The one writer of `payments`: each payment with its party transaction and its money-ledger entry,
// in the caller's write transaction. Static operations only.
class PaymentsService {
public:
    PaymentsService() = delete;

    // Throws std::invalid_argument for a negative or non-finite amount or discount, before any write;
    // a failure of the party transaction is passed on (the caller's transaction rolls back). A failure
    // of the ledger entry is reported and leaves nothing of the entry behind.
    static QCoro::Task<Payment> createPayment(PaymentInsert payment, syncdb::WriteContext &tx);

    // Refunds the payment with the given id, in part or in whole, inside the caller's write transaction:
    // a new payment of direction "return" whose parent is the refunded one, with its party transaction
    // and its money-ledger entry in the opposite direction. All refunds of one payment together stay
    // within its net amount (amount minus discount), compared in whole cents. Throws RefundException
    // (the caller's transaction rolls back) when the payment is missing, is itself a refund or a
    // return, or the amount is not a positive finite number or exceeds what is left to refund.
    static QCoro::Task<Payment> createRefund(std::optional<QString> notes, QString paymentId, syncdb::WriteContext &tx,
                                             double amount);
    // The texts of a refused refund, in the interface language.
    static QString refundTooLargeMessage();
    static QString refundMissingMessage();
    static QString refundInvalidAmountMessage();
    static QString refundOfReturnMessage();
    // The first word of a refund's notes, in the interface language.
    static QString refundWord();

    static std::optional<PaymentLedgerSpec> resolvePaymentLedgerSpec(
        const std::optional<QString> &bankCheckData, const std::optional<QString> &bankTransferData,
        const std::optional<QString> &customerId, const std::optional<QString> &direction,
        const std::optional<QString> &orderId, const std::optional<QString> &orderRequestId, double amount,
        const QString &paymentType, const std::optional<QString> &supplierId);

    struct LedgerMirror {
        std::optional<QString> bankCheckData;
        std::optional<QString> bankTransferData;
        std::optional<QString> customerId;
        std::optional<QString> direction;
        std::optional<QString> description;
        QDateTime occurredAt;
        double amount = 0;
        std::optional<QString> orderId;
        std::optional<QString> orderRequestId;
        QString organizationId;
        QString paymentId;
        QString paymentType;
        std::optional<QString> supplierId;
        QString userId;
    };
    static QCoro::Task<void> _mirrorPaymentToLedger(LedgerMirror mirror, syncdb::WriteContext &tx);
    static QCoro::Task<std::optional<QString>> _resolveMasterBankIdByAccount(QString accountId, QString organizationId,
                                                                             syncdb::WriteContext &tx);
    static QCoro::Task<std::optional<QString>> _resolveBankIdByTitle(QString title, syncdb::WriteContext &tx);
    static QCoro::Task<std::optional<QString>> _resolveSoleAccountId(QString masterBankId, QString organizationId,
                                                                     syncdb::WriteContext &tx);

    // The live payments of the pharmacy (the given one, else the selected one), newest first. Never fails.
    static QCoro::Task<QList<Payment>> getAllPayments(std::optional<QString> organizationId = std::nullopt);
    // The same, only those whose payment type is the given one, ignoring letter case.
    static QCoro::Task<QList<Payment>> getPaymentsOfType(QString paymentType,
                                                         std::optional<QString> organizationId = std::nullopt);
    // The newest `limit` of those, newest first, on the lookup reader (they are what a person waits for),
    // leaving out the point-of-sale payments of the guest customer given. Never fails.
    static QCoro::Task<QList<Payment>> getNewestPayments(int limit, std::optional<QString> guestCustomerId,
                                                         std::optional<QString> organizationId = std::nullopt);
    struct _PaymentsRead {
        std::optional<QString> typeLower;       // only this payment type
        std::optional<QString> guestCustomerId; // its point-of-sale payments left out
        int limit = 0;                          // 0: every one
        syncdb::ReadLane lane = syncdb::ReadLane::general;
    };
    static QCoro::Task<QList<Payment>> _readPayments(std::optional<QString> organizationId, _PaymentsRead read,
                                                     QString reason);
    static QCoro::Task<std::optional<Payment>> getPaymentById(QString paymentId,
                                                              std::optional<QString> organizationId = std::nullopt);
    static std::optional<Payment> _safeParsePayment(const QVariantMap &row);
    static std::optional<Payment> _safeParsePayment(const GridRow &row, LocalDateTimes &times);

    // Reads a details column: an absent or empty text gives an empty map; text that decodes to a text
    // again is decoded again, at most three decodings in all; anything but an object gives an empty
    // map. Values are read as their text form (null as the empty text).
    static QMap<QString, QString> _decodeJsonBlob(const std::optional<QString> &text);
    // The acting user of the session (the terminal operator's user on a shared terminal), or none.
    static std::optional<QString> _sessionUserId();

    // The first word of a payment's party-transaction description, in the interface language.
    static QString payWord();
};
