#pragma once

#include "models/loans/loan_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The live loan list of one pharmacy: emits the list at once and after every change of the table.
class LoansWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void loans(const QList<LoanModel> &list);
    void failed(const QString &message);
};

// Loans of the pharmacy: taking one puts the principal into a wallet, each repayment takes money out
// of one; every movement is a money-ledger row written in the same transaction as the loan. No state.
class LoansService {
public:
    // The live loans, newest created first. Throws when the database is not open.
    LoansWatch *watchLoans(QString organizationId, QObject *parent);
    // The new loan's id.
    QCoro::Task<QString> takeLoan(QString organizationId, QString userId, QString lender, double principal, QDateTime takenAt,
                                  QString notes, QString walletKind, std::optional<QString> bankId,
                                  std::optional<QString> organizationBankId);
    // The balance is read and lowered inside the write transaction.
    QCoro::Task<void> repay(QString organizationId, QString userId, QString loanId, double amount, QDateTime paidAt,
                            QString description, QString walletKind, std::optional<QString> bankId,
                            std::optional<QString> organizationBankId);
    // Lender, day and note only; keeps to the pharmacy given, else the selected one. A loan deleted
    // meanwhile is left alone.
    QCoro::Task<void> updateDetails(QString loanId, QString lender, std::optional<QString> notes, std::optional<QDateTime> takenAt,
                                    std::optional<QString> organizationId = std::nullopt);
    // The loan and every ledger row it caused.
    QCoro::Task<void> softDelete(QString loanId, std::optional<QString> organizationId = std::nullopt);

    // The shortest decimal text that reads back as the value (100.006, 100).
    static QString plainNumber(double value);
};
