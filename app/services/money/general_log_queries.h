#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The reads of the general log: the money-ledger rows of one pharmacy for a period and a wallet, the
// wallet's running balance at each row, the totals in and out, and the banks with movements.
class GeneralLogQueries {
public:
    GeneralLogQueries() = delete;
    static constexpr int kListLimit = 5000;

    enum class Wallet { all, cash, bank };
    struct Filter {
        QString organizationId;
        Wallet wallet = Wallet::all;
        QString bankId;                 // the bank filter's bank
        std::optional<QDateTime> from;  // inclusive; none with `to` for every date
        std::optional<QDateTime> to;    // exclusive
    };
    struct Totals {
        double inSum = 0;
        double outSum = 0;
    };
    struct BankOption {
        QString bankId;
        QString bankTitle;
    };

    // The newest rows of the filter (at most kListLimit), newest first by occurred_at, created_at and
    // id. With a wallet filter every row carries "balance_after": the signed sum of the wallet's rows
    // up to and including it, over the wallet's whole history (rows before the period move it too;
    // rows without a time sort first). Without one, "balance_after" is null.
    static QCoro::Task<syncdb::Rows> list(Filter filter);
    static QCoro::Task<Totals> totals(Filter filter);
    static QCoro::Task<QList<BankOption>> bankOptions(Filter filter);

    // The running balance over rows listed newest first, given the signed sum of every row of the
    // wallet that sorts up to the newest listed one.
    static void applyRunningBalance(syncdb::Rows &rows, double balanceAtNewest);
    static double signedAmount(const QVariantMap &row);
    // yyyy-MM-ddTHH:mm:ss.zzz of local time, as occurred_at is stored.
    static QString isoText(const QDateTime &at);
};
