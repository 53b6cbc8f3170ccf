#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QString>

#include <optional>

// One side of a transfer: the cash box (no bank, no account) or a bank account.
struct WalletSide {
    std::optional<QString> bankId;
    std::optional<QString> accountId;
    QString walletKind; // "cash" or "bank"
};

// The pharmacy account a bank side of a transfer moves.
struct _PivotRef {
    QString id;
    QString bankId;
    double openingBalance = 0;
};

// Moves money between the pharmacy's wallets as two ledger rows with one transfer id; removes a bank
// account after moving its balance. No state.
class WalletTransferService {
public:
    QCoro::Task<QString> transfer(WalletSide destination, std::optional<QString> note, QString organizationId, double amount,
                                  WalletSide source, QString actingId);
    // The amount is the figure the caller showed; it must still be the account's balance.
    QCoro::Task<void> transferAndRemove(WalletSide destination, QString organizationId, std::optional<QString> sourceBankId,
                                        double amount, QString sourceAccountId, QString actingId);
    QCoro::Task<void> deactivateBankPivot(QString accountId, QString organizationId);
    QCoro::Task<std::optional<_PivotRef>> _resolvePivot(QString organizationId, std::optional<QString> bankId,
                                                        std::optional<QString> accountId, syncdb::WriteContext &tx);

    static inline const QString kRemovalDescription = QStringLiteral("حذف البنك — تحويل الرصيد");
    static inline const QString kBalanceMoved =
        QStringLiteral("The account balance changed since it was shown; reopen and try again");
};
