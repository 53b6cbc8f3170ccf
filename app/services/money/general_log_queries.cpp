/*
 * Builds the SQL reads over ledger_entries for the general log and computes running balances
 * outside SQL. Each query starts from the organization and the undeleted rows, and small helpers
 * append a clause together with its arguments, so text and arguments must grow in step. For a
 * single wallet, the listing takes the balance at its newest row from separate sums and then walks
 * down the rows. The sign rule, "in" adds and everything else subtracts, is used in both the SQL
 * sums and the walk, and the two must agree.
 */
#include "services/money/general_log_queries.h"

#include "core/utils/row_values.h"
#include "services/money/money_db.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

namespace {
// The wallet clause over ledger_entries aliased `le`, with its argument.
QString walletWhere(const GeneralLogQueries::Filter &f, QVariantList &params)
{
    // Only the bank case adds an argument, so a caller has to append the returned clause right
    // after the clauses whose arguments are already in params.
    switch (f.wallet) {
    case GeneralLogQueries::Wallet::all:
        return QString();
    case GeneralLogQueries::Wallet::cash:
        return QStringLiteral(" AND le.wallet_kind = 'cash'");
    case GeneralLogQueries::Wallet::bank:
        params << f.bankId;
        return QStringLiteral(" AND le.wallet_kind = 'bank' AND le.bank_id = ?");
    }
    return QString();
}

// One bound alone does not filter: the period applies only when both ends are set, here and in the
// balance of list.
bool dated(const GeneralLogQueries::Filter &f)
{
    return f.from && f.to;
}

QString dateWhere(const GeneralLogQueries::Filter &f, QVariantList &params)
{
    if (!dated(f))
        return QString();
    params << GeneralLogQueries::isoText(*f.from) << GeneralLogQueries::isoText(*f.to);
    // Half-open, so an entry exactly at the end of one period falls into the next and is not
    // counted twice.
    return QStringLiteral(" AND le.occurred_at >= ? AND le.occurred_at < ?");
}

const QString kColumns = QStringLiteral(
    "SELECT le.id, le.occurred_at, le.created_at, le.kind, le.wallet_kind, le.direction, le.amount, le.description, "
    "le.source_type, COALESCE(b.title, '—') AS bank_title FROM ledger_entries le LEFT JOIN banks b ON b.id = le.bank_id "
    "WHERE le.organization_id = ? AND le.deleted_at IS NULL");
} // namespace

QString GeneralLogQueries::isoText(const QDateTime &at)
{
    // Fixed width and zero-padded, so comparing the texts compares the times, which the date
    // clauses rely on. Example: 2024-03-05T09:07:00.000.
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

double GeneralLogQueries::signedAmount(const QVariantMap &row)
{
    const double amount = RowValues::toDouble(row.value(QStringLiteral("amount")));
    // Any direction other than "in" counts as outgoing, like the ELSE branch of the SQL sum in
    // list.
    return RowValues::toText(row.value(QStringLiteral("direction"))) == QLatin1String("in") ? amount : -amount;
}

// Each row gets the balance after its own movement, then that movement is undone for the older row
// below. Starting at 380 with rows in 80, out 30 and in 10, the balances are 380, 300 and 330.
void GeneralLogQueries::applyRunningBalance(syncdb::Rows &rows, double balanceAtNewest)
{
    double balance = balanceAtNewest;
    for (QVariantMap &row : rows) {
        row.insert(QStringLiteral("balance_after"), balance);
        balance -= signedAmount(row);
    }
}

QCoro::Task<syncdb::Rows> GeneralLogQueries::list(Filter filter)
{
    QVariantList params{filter.organizationId};
    // Clause by clause: the arguments follow the order of the placeholders.
    QString sql = kColumns;
    sql += walletWhere(filter, params);
    sql += dateWhere(filter, params);
    // The id as last sort key gives rows with equal times a fixed order, so each keeps the same
    // running balance on every read.
    const bool byWallet = filter.wallet != Wallet::all;
    sql += byWallet ? QStringLiteral(" ORDER BY le.occurred_at DESC, le.created_at DESC, le.id DESC")
                    : QStringLiteral(" ORDER BY le.occurred_at DESC, le.created_at DESC");
    sql += QStringLiteral(" LIMIT %1").arg(kListLimit);
    syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    if (!byWallet) {
        // The rows mix several wallets, so no single balance fits them. The key is still set, so
        // both kinds of list have the same fields.
        for (QVariantMap &row : rows)
            row.insert(QStringLiteral("balance_after"), QVariant());
        co_return rows;
    }
    // SQLite 3.15 has no window sums: the wallet's signed sum up to the period's end, then a walk down
    // the listed rows. The sum is the wallet's whole sum (read from the covering wallet-sums index)
    // less the rows from the period's end on (read through the time index; few for recent periods).
    // Rows without a time stay in: they sort first.
    const QString signedSum = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN le.direction = 'in' THEN le.amount ELSE -le.amount END), 0) AS s "
        "FROM ledger_entries le WHERE le.organization_id = ? AND le.deleted_at IS NULL");
    QVariantList sumParams{filter.organizationId};
    const QString sumSql = signedSum + walletWhere(filter, sumParams);
    const syncdb::Rows whole = co_await MoneyDb::getAll(nullptr, sumSql, sumParams);
    double balance = whole.isEmpty() ? 0 : RowValues::toDouble(whole.first().value(QStringLiteral("s")));
    // Example: a whole sum of 500 with 120 from the period's end on gives 380 at the newest listed
    // row. The start of the period plays no part, since earlier rows belong to the balance.
    if (dated(filter)) {
        QVariantList laterParams{filter.organizationId};
        QString laterSql = signedSum + walletWhere(filter, laterParams);
        laterSql += QStringLiteral(" AND le.occurred_at >= ?");
        laterParams << isoText(*filter.to);
        const syncdb::Rows later = co_await MoneyDb::getAll(nullptr, laterSql, laterParams);
        balance -= later.isEmpty() ? 0 : RowValues::toDouble(later.first().value(QStringLiteral("s")));
    }
    // The walk writes into each of thousands of rows: on a worker, so that the UI thread does not stall.
    QFuture<syncdb::Rows> walking = QtConcurrent::run([rows = std::move(rows), balance]() mutable {
        applyRunningBalance(rows, balance);
        return rows;
    });
    co_return co_await walking;
}

// Sums in the database over every matching row, so the totals are not cut off by the list's row
// limit.
QCoro::Task<GeneralLogQueries::Totals> GeneralLogQueries::totals(Filter filter)
{
    QVariantList params{filter.organizationId};
    QString sql = QStringLiteral("SELECT le.direction AS direction, SUM(le.amount) AS total FROM ledger_entries le "
                                 "WHERE le.organization_id = ? AND le.deleted_at IS NULL");
    sql += dateWhere(filter, params);
    sql += walletWhere(filter, params);
    sql += QStringLiteral(" GROUP BY le.direction");
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    Totals t;
    // One row comes back per direction. Adding instead of assigning lets several directions other
    // than "in" share outSum, and a direction without rows leaves its sum at zero.
    for (const QVariantMap &row : rows) {
        const double total = RowValues::toDouble(row.value(QStringLiteral("total")));
        if (RowValues::toText(row.value(QStringLiteral("direction"))) == QLatin1String("in"))
            t.inSum += total;
        else
            t.outSum += total;
    }
    co_return t;
}

// Uses only the organization and the period and ignores the wallet filter, so choosing one bank
// does not empty the choice of the others. Entries without a bank id, such as cash, are left out.
QCoro::Task<QList<GeneralLogQueries::BankOption>> GeneralLogQueries::bankOptions(Filter filter)
{
    QVariantList params{filter.organizationId};
    QString sql = QStringLiteral("SELECT le.bank_id AS bank_id, COALESCE(b.title, '—') AS bank_title FROM ledger_entries le "
                                 "LEFT JOIN banks b ON b.id = le.bank_id WHERE le.organization_id = ? AND le.deleted_at IS NULL "
                                 "AND le.bank_id IS NOT NULL AND le.bank_id <> ''");
    sql += dateWhere(filter, params);
    // Grouping makes one option per bank however many entries it has. A bank without a banks row
    // is still offered, under the dash.
    sql += QStringLiteral(" GROUP BY le.bank_id, b.title ORDER BY bank_title");
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    QList<BankOption> options;
    for (const QVariantMap &row : rows) {
        const QVariant title = row.value(QStringLiteral("bank_title"));
        options << BankOption{RowValues::toText(row.value(QStringLiteral("bank_id"))),
                              RowValues::isNull(title) ? QStringLiteral("—") : RowValues::toText(title)};
    }
    co_return options;
}
