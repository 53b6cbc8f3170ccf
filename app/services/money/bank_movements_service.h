#pragma once

#include "models/money/ledger_entry_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The money-ledger rows of one bank wallet, newest first, with the sums of money in and out over all
// of them.
class BankMovementsService {
public:
    struct Query {
        std::optional<QString> organizationId;
        std::optional<QString> bankId;             // none: the bank rows without a bank
        std::optional<QString> organizationBankId;  // with a bank id: that account's rows
        bool todayOnly = false;
        int limit = 1000;
    };
    struct Page {
        QList<LedgerEntryModel> entries;  // at most limit + 1: one more tells that more exist
        double totalIn = 0;
        double totalOut = 0;
    };

    // Without a pharmacy nothing is listed. Throws when the database is not open or a query fails.
    static QCoro::Task<Page> load(Query query);
    // The WHERE conditions of the wallet's rows and their parameters, in order.
    static std::pair<QString, QVariantList> conditions(const QString &organizationId, const std::optional<QString> &bankId,
                                                       const std::optional<QString> &organizationBankId, bool soleAccount,
                                                       bool todayOnly, const QDateTime &now);
    // Money in is the group of direction "in"; every other group is money out.
    // newestFirst: the rows are summed newest first (then in the order they were stored), the order
    // of the account's index; an account's totals then walk that index alone.
    static QCoro::Task<std::pair<double, double>> computeTotals(QString conditions, QVariantList params,
                                                                bool newestFirst = false);
    // Whether the pharmacy has exactly one live, active account at the bank (as the ledger mirror and
    // the accounts list count them).
    static QCoro::Task<bool> isSoleAccountAtBank(QString organizationId, QString bankId);
};
