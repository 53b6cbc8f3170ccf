#pragma once

#include "models/pos/customer_credit_limit.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>


// The customer's credit limit and the reads behind the checkout's customer panel.
class CreditLimitService {
public:
    CreditLimitService() = delete;
    // The customer's maximum balance limit; 0 for none, an unknown customer or any failure.
    static QCoro::Task<double> readLimit(QString customerId);
    // The limit, the balance and the unpaid part; a failing balance read reaches the caller.
    static QCoro::Task<CustomerCreditLimit> checkCustomerDebt(QString customerId, double unpaid);
};

// A customer's newest standalone payment and newest sale, for the last-transactions dialog.
class CustomerLastTransactionsService {
public:
    CustomerLastTransactionsService() = delete;
    // The newest live payment not tied to an invoice, as its row; none without one. Throws when the
    // database is not open or a query fails.
    static QCoro::Task<std::optional<QVariantMap>> lastPayment(QString customerId);
    // The newest live sale with its "payment_buckets"; none without one. Throws like lastPayment.
    static QCoro::Task<std::optional<QVariantMap>> lastInvoice(QString customerId);
};
