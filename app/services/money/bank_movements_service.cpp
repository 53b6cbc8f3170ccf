/*
 * Lists the ledger rows of one bank wallet and sums its money in and out. Loading settles the
 * pharmacy, asks whether the bank has a single active account, builds one or two sets of SQL
 * conditions, then runs a limited listing and an unlimited sum over each set. With two sets the
 * listings are merged in memory and cut to the limit again. Condition text and bound parameters
 * travel as a pair, and their order must agree.
 */
#include "services/money/bank_movements_service.h"

#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/money/money_db.h"

#include <algorithm>
#include <numeric>

namespace {
bool blank(const std::optional<QString> &v)
{
    return !v || v->trimmed().isEmpty();
}
} // namespace

// The first matching case wins, so a blank bank id makes the account id irrelevant. Each case adds
// its parameters in the order its question marks appear, after the organization's. Account "a1" at
// bank "b1", not sole and today only, binds the organization, "a1", today's start and tomorrow's
// start.
std::pair<QString, QVariantList> BankMovementsService::conditions(const QString &organizationId,
                                                                  const std::optional<QString> &bankId,
                                                                  const std::optional<QString> &organizationBankId,
                                                                  bool soleAccount, bool todayOnly, const QDateTime &now)
{
    QStringList where{QStringLiteral("wallet_kind = 'bank'"), QStringLiteral("deleted_at IS NULL"),
                      QStringLiteral("organization_id = ?")};
    QVariantList params{organizationId};
    const QString noAccount = QStringLiteral("(organization_bank_id IS NULL OR organization_bank_id = '')");
    if (blank(bankId)) {
        where << QStringLiteral("(bank_id IS NULL OR bank_id = '')");
    } else if (blank(organizationBankId)) {
        where << noAccount << QStringLiteral("bank_id = ?");
        params << *bankId;
    } else if (soleAccount) {
        // Movements recorded against the bank without an account belong to its only account.
        where << QStringLiteral("(organization_bank_id = ? OR (%1 AND bank_id = ?))").arg(noAccount);
        params << *organizationBankId << *bankId;
    } else {
        where << QStringLiteral("organization_bank_id = ?");
        params << *organizationBankId;
    }
    if (todayOnly) {
        where << QStringLiteral("occurred_at >= ? AND occurred_at < ?");
        // The range is half-open: a row at tomorrow's start is excluded. Adding a calendar day
        // instead of 24 hours keeps it right on days when the clocks change.
        params << LocalIso::dayStart(now.date()) << LocalIso::dayStart(now.date().addDays(1));
    }
    return {where.join(QStringLiteral(" AND ")), params};
}

QCoro::Task<bool> BankMovementsService::isSoleAccountAtBank(QString organizationId, QString bankId)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS c FROM organization_banks WHERE bank_id = ? AND deleted_at IS NULL "
                                       "AND is_active = 1 AND organization_id = ?");
    const QVariantList params{bankId, organizationId};
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    // Zero accounts, two accounts and an empty result all answer false.
    co_return !rows.isEmpty() && RowValues::toDouble(rows.first().value(QStringLiteral("c"))) == 1;
}

QCoro::Task<std::pair<double, double>> BankMovementsService::computeTotals(QString conditions, QVariantList params,
                                                                           bool newestFirst)
{
    // INDEXED BY makes SQLite fail the query when that index cannot serve it, so newestFirst
    // belongs with conditions on one account, as load uses it. The order matters because adding
    // floating-point amounts in another order can change the last digits.
    const QString sql =
        newestFirst ? QStringLiteral("SELECT direction, SUM(amount) AS total FROM (SELECT direction, CAST(amount AS REAL) AS amount "
                                     "FROM ledger_entries INDEXED BY ledger_org_wallet_acct_at WHERE %1 ORDER BY occurred_at DESC, rowid ASC) "
                                     "GROUP BY direction")
                          .arg(conditions)
                    : QStringLiteral("SELECT direction, SUM(CAST(amount AS REAL)) AS total FROM ledger_entries WHERE %1 "
                                     "GROUP BY direction")
                          .arg(conditions);
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    double in = 0, out = 0;
    for (const syncdb::Row &row : rows) {
        const double total = RowValues::toDouble(row.value(QStringLiteral("total")));
        (RowValues::toText(row.value(QStringLiteral("direction"))) == QLatin1String("in") ? in : out) += total;
    }
    co_return std::pair{in, out};
}

QCoro::Task<BankMovementsService::Page> BankMovementsService::load(Query query)
{
    Page page;
    MoneyDb::open(); // a closed database fails here
    const std::optional<QString> org = MoneyDb::organizationOr(query.organizationId);
    if (blank(org))
        co_return page;
    bool sole = false;
    if (!blank(query.bankId) && !blank(query.organizationBankId))
        sole = co_await isSoleAccountAtBank(*org, *query.bankId);
    // One moment serves both parts, so a load that runs across midnight still uses the same day
    // for each.
    const QDateTime now = Clock::now();
    // The widened wallet of a sole account is read as its two disjoint parts, the account's rows and
    // the bank's rows without an account: each part is read newest first along its index, where one
    // condition joined by OR would sort every row of both. Rows of one moment keep the order they
    // were stored in, whatever the index holds after the moment.
    QList<std::pair<QString, QVariantList>> parts;
    const bool accountFirst = !blank(query.bankId) && !blank(query.organizationBankId);
    if (sole) {
        // The second call passes no account and so selects the rows whose account id is blank. No
        // row can match both parts, which is why the listings hold no duplicates and the totals
        // can simply be added.
        parts << conditions(*org, query.bankId, query.organizationBankId, false, query.todayOnly, now)
              << conditions(*org, query.bankId, std::nullopt, false, query.todayOnly, now);
    } else {
        parts << conditions(*org, query.bankId, query.organizationBankId, false, query.todayOnly, now);
    }
    QList<syncdb::Row> rows;
    for (qsizetype part = 0; part < parts.size(); ++part) {
        const auto &[where, params] = parts.at(part);
        // The limit goes into a copy, leaving params as they were for the totals, which cover all
        // matching rows and not just the listed ones. Each part asks for the full limit plus one,
        // since the newest rows may all lie in one part.
        QVariantList listParams = params;
        listParams << query.limit + 1;
        const QString sql = QStringLiteral("SELECT id, organization_id, occurred_at, kind, wallet_kind, bank_id, direction, amount, "
                                           "user_id, source_type, source_id, description, is_reversal, reverses_id, "
                                           "cheque_cleared_at, created_at, updated_at FROM ledger_entries WHERE %1 "
                                           "ORDER BY occurred_at DESC, created_at DESC, rowid ASC LIMIT ?")
                                .arg(where);
        const syncdb::Rows partRows = co_await MoneyDb::getAll(nullptr, sql, listParams);
        rows << partRows;
        const std::pair<double, double> totals = co_await computeTotals(where, params, accountFirst && part == 0);
        page.totalIn += totals.first;
        page.totalOut += totals.second;
    }
    if (parts.size() > 1) {
        // Newest first over both parts, each row's key read once rather than at every comparison.
        QList<std::pair<QString, QString>> keys;
        keys.reserve(rows.size());
        for (const syncdb::Row &r : std::as_const(rows))
            keys << std::pair{RowValues::toText(r.value(QStringLiteral("occurred_at"))),
                              RowValues::toText(r.value(QStringLiteral("created_at")))};
        QList<qsizetype> order(rows.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        // Pairs compare by occurred_at and then created_at, and the stable sort leaves full ties
        // in the order read, account rows first. Account rows at 10:00 and 08:00 followed by a
        // bank row at 09:00 give the order 0, 2, 1.
        std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys.at(a) > keys.at(b); });
        QList<syncdb::Row> sorted;
        // Each part may bring limit + 1 rows; with a limit of 1000, up to 2002 rows are cut back
        // to 1001.
        const qsizetype kept = std::min<qsizetype>(rows.size(), query.limit + 1);
        sorted.reserve(kept);
        for (qsizetype i = 0; i < kept; ++i)
            sorted << rows.at(order.at(i));
        rows = std::move(sorted);
    }
    page.entries.reserve(rows.size());
    for (const syncdb::Row &row : std::as_const(rows))
        page.entries << LedgerEntryModel::fromMap(row);
    co_return page;
}
