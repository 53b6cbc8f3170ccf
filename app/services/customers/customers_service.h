#pragma once

#include "core/error/result.h"
#include "models/customers/customer_model.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The values of a new customer.
struct NewCustomerInput {
    QStringList allergyIds;
    QString nickname;
    QString organizationId;
    std::optional<QVariantMap> newUserRow; // the pending users row of a person created on this machine
    std::optional<QString> phone1;
    double openingBalance = 0;
    double maxBalanceLimit = 0;
    std::optional<QString> phone2;
    QString type;
    QString userId;
};

// The values of a customer edit.
struct CustomerUpdateInput {
    QStringList allergyIds;
    std::optional<double> openingBalance;
    QString customerId;
    std::optional<double> maxBalanceLimit;
    QString nickname;
    std::optional<QString> phone1; // none keeps the stored phone, the empty text clears it
    std::optional<QString> phone2;
    QString type;
    std::optional<CustomerUserEdit> userEdit;
};

// The write side of the customers: a customer for a known or a just-created person, with its opening
// balance, in one write transaction; the edit of a customer with its person's fields and opening
// balance; the person's fields for the edit screen when the pharmacy allows editing them. Never
// throws to its callers from add or update.
class CustomersService {
public:
    QCoro::Task<Result<QString>> addCustomerWithExistingUser(NewCustomerInput input);
    QCoro::Task<Result<Unit>> updateCustomer(CustomerUpdateInput input);
    QCoro::Task<std::optional<QVariantMap>> loadCustomerUserForEdit(QString organizationId, QString userId);
    QCoro::Task<bool> isCustomerUserEditEnabled(QString organizationId, syncdb::WriteContext *tx = nullptr);

    static QString openingBalanceLabel();
    // The failure of an error by its text.
    static Failure failureOf(const QString &error);
    static Failure alreadyExistsFailure();
    static Failure userEditRefusedFailure();
    static Failure accessDeniedFailure();

private:
    QCoro::Task<std::optional<CustomerModel>> _getCustomerByUserIdAndOrganization(QString userId, QString organizationId);
    QCoro::Task<void> _insertCustomer(CustomerModel customer, syncdb::WriteContext *tx);
    QCoro::Task<void> _insertUserAndCustomerAtomic(CustomerModel customer, syncdb::WriteContext &tx, QVariantMap newUserRow);
};
