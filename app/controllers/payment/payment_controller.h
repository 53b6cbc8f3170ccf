#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/payment/payment.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct PaymentInsert;

// The controller behind the payment screens: the list of payments with the names of their parties,
// and the cash, cheque and bank payments the customer and supplier forms record outside a sale, each
// in one write transaction of its own.
class PaymentController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit PaymentController(QObject *parent = nullptr);

    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;
    Observable<QString> successMessage;
    Observable<QList<Payment>> loadedPayments;
    Observable<QMap<QString, QString>> customerNames;
    Observable<QMap<QString, QString>> supplierNames;
    Observable<std::optional<QString>> guestCustomerId;
    // On while the payments held are only the newest ones (a load that started with an empty list
    // shows them first) and the whole list is still being read: their count and sums are not yet known.
    Observable<bool> isFilling{false};

    // The time limits of a load, in milliseconds.
    struct Limits {
        int readMs = 8000;  // each of the two attempts at the payments
        int guestMs = 8000;
        int namesMs = 8000;
    };
    Limits limits;
    // The read of the payments (PaymentsService::getAllPayments unless a test replaces it).
    std::function<QCoro::Task<QList<Payment>>()> readPayments;
    // The read of the newest payments beside it, without the given guest customer's point-of-sale
    // payments (PaymentsService::getNewestPayments of kFirstPayments unless a test replaces it).
    std::function<QCoro::Task<QList<Payment>>(std::optional<QString> guestCustomerId)> readFirstPayments;
    static constexpr int kFirstPayments = 300;

    void onInit() override;
    QCoro::Task<void> loadPayments();

    QCoro::Task<std::optional<Payment>> createCashPayment(QString notes, std::optional<QDateTime> paymentDate,
                                                          double amount, double discount,
                                                          std::optional<QString> customerId = std::nullopt,
                                                          std::optional<QString> supplierId = std::nullopt,
                                                          std::optional<QString> bondNumber = std::nullopt);
    QCoro::Task<std::optional<Payment>> createCheckPayment(
        QString bankName, QString checkDate, QString holderName, QString checkNumber, std::optional<QString> image,
        double amount, double discount, QString notes, std::optional<QString> organizationBankId,
        std::optional<QDateTime> paymentDate, std::optional<QString> customerId = std::nullopt,
        std::optional<QString> supplierId = std::nullopt, std::optional<QString> bondNumber = std::nullopt);
    // A customer's transfer stores receivingBank as its receiving bank (none: the account or wallet
    // number, as before).
    QCoro::Task<std::optional<Payment>> createBankPayment(
        QString bankNumber, bool isVisa, QString notes, std::optional<QString> organizationBankId,
        std::optional<QDateTime> paymentDate, double amount, double discount, QString transferBank,
        QString transferDate, std::optional<QString> customerId = std::nullopt,
        std::optional<QString> supplierId = std::nullopt, std::optional<QString> bondNumber = std::nullopt,
        std::optional<QString> receivingBank = std::nullopt);

    // A payment of the built-in guest customer that belongs to a point-of-sale invoice.
    bool isGuestPosInvoicePayment(const Payment &payment) const;

    // The loaded name of the payment's customer (supplier); none without an id or a loaded name.
    std::optional<QString> customerNameOf(const Payment &payment) const;
    std::optional<QString> supplierNameOf(const Payment &payment) const;

    // The created time to store for a chosen payment date, or none for "now".
    static std::optional<QDateTime> resolvePaymentCreatedAt(const QDateTime &now, const std::optional<QDateTime> &chosen);

    static inline const QString kSuccessMessage = QStringLiteral("Payment created successfully");
    static inline const QString kErrorPrefix = QStringLiteral("Error creating payment: ");

private:
    // The read within limits.readMs, tried `attempts` times; throws when it failed or timed out.
    QCoro::Task<QList<Payment>> _readWithinLimit(std::function<QCoro::Task<QList<Payment>>()> read, int attempts);
    QCoro::Task<void> _resolveGuestCustomerId();
    // The newest payments, with their parties' names, shown while the whole list is read; false when
    // there were none or the read failed.
    QCoro::Task<bool> _showFirstPayments(int generation);
    // On the lookup reader when a person waits for them beside a long read.
    QCoro::Task<void> _loadPartyNames(QList<Payment> payments, bool onLookup = false);
    static QCoro::Task<std::optional<QString>> _resolveEmployeeId(std::optional<QString> userId,
                                                                  std::optional<QString> organizationId);
    // The common road of the three creates: the row values come filled but for the session's part.
    QCoro::Task<std::optional<Payment>> _create(PaymentInsert payment, std::optional<QDateTime> paymentDate);
    // The newest load alone assigns what it read.
    int loadGeneration_ = 0;
};
