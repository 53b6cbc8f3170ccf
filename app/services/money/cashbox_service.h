#pragma once

#include "services/money/receivables_count.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// Every wallet's balance of one pharmacy at one moment.
struct WalletBalances {
    double cash = 0;
    QHash<QString, double> byBank;    // master bank id → all its bank rows
    QHash<QString, double> byAccount; // account id → rows attributed to the account

    double forWallet(const QString &walletKind, const std::optional<QString> &bankId = std::nullopt,
                     const std::optional<QString> &accountId = std::nullopt) const;
};

struct PerBankSeed {
    QString accountId;
    QString bankId;
    double opening = 0; // the account's ledger balance
    QString subtitle;
    QString title;
};

struct DisplayedBankBalance {
    std::optional<QString> accountId;
    QString bankId;
    bool legacy = false;
    double opening = 0;
    QString subtitle;
    QString title;

    static inline const QString kUnallocated = QStringLiteral("_unallocated");
};

struct SetupBankRow {
    QString pivotId;
    double opening = 0;
};

struct BankPickOption {
    QString bankId;
    int existingAccountCount = 0;
    QString title;
};

struct NewBankAccount {
    std::optional<QString> accountHolder;
    std::optional<QString> accountNumber;
    QString bankId;
    std::optional<QString> label;
};

// How much money lies in which wallet of a pharmacy, from the money ledger; and the small writes of
// the bank-wallet set-up. No state.
class CashboxService {
public:
    QCoro::Task<WalletBalances> walletBalances(QString organizationId, syncdb::WriteContext *tx = nullptr);
    QCoro::Task<QList<PerBankSeed>> perBankSeeds(QString organizationId);
    QCoro::Task<QList<DisplayedBankBalance>> displayedBankBalances(QString organizationId);
    QCoro::Task<double> expectedCash(QString organizationId);
    QCoro::Task<double> expectedBank(QString organizationId);
    // The bank total of rows read once with displayedBankBalances (what expectedBank returns).
    static double expectedBankOf(const QList<DisplayedBankBalance> &rows);
    QCoro::Task<QList<SetupBankRow>> setupBankRows(QString organizationId);
    QCoro::Task<QSet<QString>> acceptsVisaAccountIds(QString organizationId);
    // Keeps to the pharmacy given, else the selected one.
    QCoro::Task<void> setBankAcceptsVisa(bool flag, QString accountId, std::optional<QString> organizationId = std::nullopt);
    // The customers' receivables as the balance sheet counts them, now.
    static constexpr ReceivablesCount kReceivablesCount = ReceivablesCount::netOfEveryCustomer;
    QCoro::Task<double> customerReceivables(QString organizationId);
    QCoro::Task<QList<BankPickOption>> availableBanksForPick(QString organizationId);
    QCoro::Task<QList<QString>> pickBanks(QList<NewBankAccount> picks, QString organizationId);
    // A live query that emits once at once and after every change of the money tables; owned by parent.
    syncdb::Watch *watchTriggers(QString organizationId, QObject *parent);
    // The tables the wallet figures are read from (watchTriggers follows them): the money ledger, the
    // accounts, and the catalogue of banks, without whose row an account's money is not shown.
    static QStringList moneyTables();

private:
    static QString _activeAccountsSql();
};
