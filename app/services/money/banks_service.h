#pragma once

#include "core/error/result.h"
#include "models/money/bank_model.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

// Master banks, the pharmacy's accounts and their balances from the money ledger. No state.
class BanksService {
public:
    QCoro::Task<Result<QList<BankModel>>> getBanks();
    QCoro::Task<Result<QList<BankModel>>> getSelectedBanks(QString organizationId);
    // A live query of the accounts in use; map its rows with mapSelectedBanks. Owned by parent.
    syncdb::Watch *watchSelectedBanks(QString organizationId, QObject *parent);
    static QList<BankModel> mapSelectedBanks(const syncdb::Rows &rows);

    QCoro::Task<QHash<QString, QString>> walletLabels(QString organizationId);
    QCoro::Task<QMap<QString, QStringList>> accountsByBank(std::optional<QString> organizationId);
    QCoro::Task<Result<QList<BankBalance>>> getBankBalances(std::optional<QString> organizationId, bool todayOnly = false);
    QCoro::Task<int> reassignUnallocatedTo(QString organizationId, QString bankTitle, std::optional<QString> accountId);
    // One account's balance by the same key rule, read inside the caller's transaction.
    QCoro::Task<double> accountBalance(QString organizationId, QString accountId, syncdb::WriteContext &tx);
    static std::optional<std::pair<QString, double>> signedContributionForRow(const QVariantMap &payment);

    // A payment JSON text decoded leniently: texts decoded again up to three times in all; anything
    // that is not an object gives an empty object.
    static nlohmann::ordered_json decodeJsonMap(const QVariant &value);

    static inline const QString kNullBank = QStringLiteral("__null_bank__");
    static inline const QString kNoBankDetails = QStringLiteral(" __no_bank_details__");

private:
    QCoro::Task<QHash<QString, double>> _ledgerBalancesByKey(std::optional<QString> organizationId, bool todayOnly,
                                                             syncdb::WriteContext *tx);
    QCoro::Task<QMap<QString, QStringList>> _accountsByBank(std::optional<QString> organizationId, syncdb::WriteContext *tx);
    static QString _selectedBanksSql();
};
