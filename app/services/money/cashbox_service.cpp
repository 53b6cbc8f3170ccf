/*
 * Works out from the ledger how much one pharmacy holds in cash and in its bank accounts, and adds
 * or flags those accounts. Balances come by three routes: walletBalances sums the ledger in one
 * grouped query, perBankSeeds asks LedgerService account by account, and displayedBankBalances
 * reshapes what BanksService returns, which expectedBank then totals. The two account lists share
 * _activeAccountsSql, so they agree on what an active account is. Rows are soft-deleted, so the
 * account and ledger reads here filter on deleted_at. watchTriggers delivers no figures, only a
 * signal to read them again.
 */
#include "services/money/cashbox_service.h"

#include "core/helper/bank_account_label.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "models/money/bank_model.h"
#include "services/money/banks_service.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

namespace {
// Gives the trimmed text, so a column holding only spaces counts as absent, just like an empty
// one.
std::optional<QString> nonBlank(const QVariant &v)
{
    const QString t = RowValues::toText(v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// An invalid QVariant binds as SQL NULL. Blank labels and holders must be stored that way because
// the COALESCE in _activeAccountsSql moves on to the next column only for NULL, not for an empty
// string.
QVariant trimmedOrNull(const std::optional<QString> &v)
{
    if (!v || v->trimmed().isEmpty())
        return QVariant();
    return v->trimmed();
}
} // namespace

// The most specific key wins: a non-empty account id is looked up alone, and the bank id is used
// only without one. An account with no entry gives 0 and does not fall back to its bank's total.
// Every kind other than "bank" is answered with the cash balance.
double WalletBalances::forWallet(const QString &walletKind, const std::optional<QString> &bankId,
                                 const std::optional<QString> &accountId) const
{
    if (walletKind != QLatin1String("bank"))
        return cash;
    if (accountId && !accountId->isEmpty())
        return byAccount.value(*accountId, 0);
    if (bankId)
        return byBank.value(*bankId, 0);
    return 0;
}

QCoro::Task<WalletBalances> CashboxService::walletBalances(QString organizationId, syncdb::WriteContext *tx)
{
    // Read from the wallet-sums index alone: it holds every column the aggregate needs, in the
    // order of the grouping, so neither the table nor a sort is touched.
    QVariantList params;
    params << organizationId;
    // Cash, bank and account totals all come from this one grouping. The signed-amount expression
    // is put into the SQL text by arg, while the pharmacy id is bound.
    const syncdb::Rows groups = co_await MoneyDb::getAll(
        tx,
        QStringLiteral("SELECT wallet_kind, bank_id, organization_bank_id, SUM(%1) AS s FROM ledger_entries "
                       "WHERE organization_id = ? AND deleted_at IS NULL "
                       "GROUP BY wallet_kind, bank_id, organization_bank_id")
            .arg(LedgerService::kSignedAmount),
        params);
    // Deactivated accounts are read too, so they still count when deciding below whether a bank
    // has a single account. The same tx is passed as for the ledger read, so that both go through
    // the caller's transaction when there is one.
    const syncdb::Rows accounts = co_await MoneyDb::getAll(
        tx, QStringLiteral("SELECT id, bank_id FROM organization_banks WHERE organization_id = ? AND deleted_at IS NULL"), params);
    QHash<QString, QStringList> byBankAccounts;
    for (const syncdb::Row &a : accounts) {
        const QString id = RowValues::toText(a.value(QStringLiteral("id")));
        const QString bankId = RowValues::toText(a.value(QStringLiteral("bank_id")));
        if (!id.isEmpty() && !bankId.isEmpty())
            byBankAccounts[bankId] << id;
    }
    WalletBalances balances;
    for (const syncdb::Row &g : groups) {
        const double sum = RowValues::toDouble(g.value(QStringLiteral("s")));
        const QString kind = RowValues::toText(g.value(QStringLiteral("wallet_kind")));
        if (kind == QLatin1String("cash")) {
            // Added rather than assigned, because cash rows that differ in their bank columns
            // arrive as separate groups.
            balances.cash += sum;
            continue;
        }
        const QString bankId = RowValues::toText(g.value(QStringLiteral("bank_id")));
        // A row of another wallet kind, or a bank row without a bank, enters no balance.
        if (kind != QLatin1String("bank") || bankId.isEmpty())
            continue;
        // The bank total is raised before the account is known, so it also holds money that no
        // account can be given.
        balances.byBank[bankId] += sum;
        QString account = RowValues::toText(g.value(QStringLiteral("organization_bank_id"))).trimmed();
        // Rows naming no account go to the bank's account when it has exactly one. Say account A
        // has 300 and 50 names no account: with A alone, byBank is 350 and byAccount[A] is 350.
        // With a second account at that bank, A stays at 300 and the 50 shows only in byBank, so
        // account balances need not add up to the bank's.
        if (account.isEmpty() && byBankAccounts.value(bankId).size() == 1)
            account = byBankAccounts.value(bankId).first();
        if (!account.isEmpty())
            balances.byAccount[account] += sum;
    }
    co_return balances;
}

QString CashboxService::_activeAccountsSql()
{
    // Takes one bound value, the pharmacy id. The left join keeps an account whose bank row is
    // absent, with a null title.
    return QStringLiteral("SELECT ob.id AS id, ob.bank_id AS bank_id, ob.opening_balance AS opening_balance, b.title AS title, "
                          "ob.label AS label, ob.account_holder AS account_holder, ob.account_number AS account_number "
                          "FROM organization_banks ob LEFT JOIN banks b ON b.id = ob.bank_id "
                          "WHERE ob.organization_id = ? AND ob.is_active = 1 AND ob.deleted_at IS NULL "
                          "ORDER BY b.title, COALESCE(ob.label, ob.account_holder, ''), ob.created_at");
}

QCoro::Task<QList<PerBankSeed>> CashboxService::perBankSeeds(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, _activeAccountsSql(), params);
    LedgerService ledger;
    QList<PerBankSeed> seeds;
    for (const syncdb::Row &r : rows) {
        PerBankSeed seed;
        seed.accountId = RowValues::toText(r.value(QStringLiteral("id")));
        seed.bankId = RowValues::toText(r.value(QStringLiteral("bank_id")));
        // The figure is the account's ledger sum, not the opening_balance column, and costs one
        // query per account.
        seed.opening = co_await ledger.bankSum(organizationId, seed.bankId, seed.accountId);
        const auto holder = nonBlank(r.value(QStringLiteral("account_holder")));
        const auto label = nonBlank(r.value(QStringLiteral("label")));
        const std::optional<QString> title = RowValues::toText(r.value(QStringLiteral("title")));
        seed.title = BankAccountLabel::displayName(holder, title, label);
        seed.subtitle = BankAccountLabel::subtitle(holder, nonBlank(r.value(QStringLiteral("account_number"))), label);
        seeds << seed;
    }
    co_return seeds;
}

QCoro::Task<QList<DisplayedBankBalance>> CashboxService::displayedBankBalances(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, _activeAccountsSql(), params);
    // Needed only to tell active accounts from the others BanksService may return.
    QSet<QString> active;
    for (const syncdb::Row &r : rows)
        active.insert(RowValues::toText(r.value(QStringLiteral("id"))));
    BanksService banks;
    const Result<QList<BankBalance>> balances = co_await banks.getBankBalances(organizationId);
    QList<DisplayedBankBalance> shown;
    // A failed read gives an empty list, which expectedBankOf totals as 0.
    if (!balances)
        co_return shown;
    for (const BankBalance &b : balances.value()) {
        DisplayedBankBalance d;
        d.opening = b.balance;
        // Money under the "others" pseudo-bank belongs to no account, so accountId stays unset,
        // the key is kUnallocated and the row is not marked legacy.
        if (b.bank.id == BankModel::kOthersId) {
            d.bankId = DisplayedBankBalance::kUnallocated;
            d.title = QStringLiteral("أخرى");
        } else {
            d.accountId = b.bank.organizationBankId;
            d.bankId = b.bank.id;
            // Legacy means the balance has no account id, or its account is not among the active
            // ones, for instance because it was deactivated.
            d.legacy = !b.bank.organizationBankId || !active.contains(*b.bank.organizationBankId);
            d.title = BankAccountLabel::displayName(b.bank.accountHolder, b.bank.title, b.bank.label);
            d.subtitle = BankAccountLabel::subtitle(b.bank.accountHolder, b.bank.accountNumber, b.bank.label);
        }
        shown << d;
    }
    co_return shown;
}

QCoro::Task<double> CashboxService::expectedCash(QString organizationId)
{
    LedgerService ledger;
    co_return co_await ledger.cashSum(organizationId);
}

QCoro::Task<double> CashboxService::expectedBank(QString organizationId)
{
    // Legacy and unallocated rows are part of this total, not just active accounts.
    co_return expectedBankOf(co_await displayedBankBalances(organizationId));
}

double CashboxService::expectedBankOf(const QList<DisplayedBankBalance> &rows)
{
    double total = 0;
    for (const DisplayedBankBalance &r : rows)
        total += r.opening;
    return total;
}

QCoro::Task<QList<SetupBankRow>> CashboxService::setupBankRows(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    // Here opening is the stored opening_balance, unlike in perBankSeeds. The title is selected
    // only to sort by.
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT ob.id AS id, ob.opening_balance AS opening_balance, COALESCE(b.title, '—') AS title "
                       "FROM organization_banks ob LEFT JOIN banks b ON b.id = ob.bank_id "
                       "WHERE ob.organization_id = ? AND ob.is_active = 1 AND ob.deleted_at IS NULL ORDER BY title"),
        params);
    QList<SetupBankRow> list;
    for (const syncdb::Row &r : rows)
        list << SetupBankRow{RowValues::toText(r.value(QStringLiteral("id"))),
                             RowValues::toDouble(r.value(QStringLiteral("opening_balance")))};
    co_return list;
}

QCoro::Task<QSet<QString>> CashboxService::acceptsVisaAccountIds(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    // A flagged account drops out once it is deactivated, though its flag remains stored.
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT id FROM organization_banks WHERE organization_id = ? AND is_active = 1 AND accepts_visa = 1 "
                       "AND deleted_at IS NULL"),
        params);
    QSet<QString> ids;
    for (const syncdb::Row &r : rows) {
        const QString id = RowValues::toText(r.value(QStringLiteral("id")));
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<void> CashboxService::setBankAcceptsVisa(bool flag, QString accountId, std::optional<QString> organizationId)
{
    QVariantList params;
    // Values must follow the order of the placeholders, so the pharmacy id can only be appended
    // last, together with its condition.
    params << (flag ? 1 : 0) << LocalIso::now() << accountId;
    QString sql = QStringLiteral("UPDATE organization_banks SET accepts_visa = ?, updated_at = ? WHERE id = ?");
    if (const std::optional<QString> org = MoneyDb::organizationOr(organizationId)) {
        sql += QStringLiteral(" AND organization_id = ?");
        params << *org;
    }
    co_await MoneyDb::execute(nullptr, sql, params);
}

QCoro::Task<double> CashboxService::customerReceivables(QString organizationId)
{
    // A debit adds its amount less the discount, and a credit takes off its amount plus the
    // discount. A debit of 100 with discount 10 and a credit of 40 with discount 5 give 90 - 45 =
    // 45. Customers are not separated, so one customer's credit balance lowers the total of the
    // rest. The outer COALESCE turns the null sum of no rows into 0.
    static const QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - "
        "COALESCE(CAST(discount AS REAL), 0) ELSE 0 END), 0) - COALESCE(SUM(CASE WHEN transaction_type = 'credit' "
        "THEN CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0) ELSE 0 END), 0) AS r "
        "FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL");
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    co_return rows.isEmpty() ? 0.0 : RowValues::toDouble(rows.first().value(QStringLiteral("r")));
}

QCoro::Task<QList<BankPickOption>> CashboxService::availableBanksForPick(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    // Banks without an account here are listed with a count of 0. The count includes deactivated
    // accounts.
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT b.id AS id, COALESCE(b.title, '—') AS title, (SELECT COUNT(*) FROM organization_banks ob "
                       "WHERE ob.bank_id = b.id AND ob.organization_id = ? AND ob.deleted_at IS NULL) AS n "
                       "FROM banks b WHERE b.deleted_at IS NULL ORDER BY b.title"),
        params);
    QList<BankPickOption> options;
    // The braces fill BankPickOption by position: bank id, count, title. Reordering its fields
    // would break this.
    for (const syncdb::Row &r : rows)
        options << BankPickOption{RowValues::toText(r.value(QStringLiteral("id"))),
                                  static_cast<int>(RowValues::toInt(r.value(QStringLiteral("n")))),
                                  RowValues::toText(r.value(QStringLiteral("title")))};
    co_return options;
}

QCoro::Task<QList<QString>> CashboxService::pickBanks(QList<NewBankAccount> picks, QString organizationId)
{
    // Ids are made up front so that ids[i] belongs to picks[i], both in the inserts and in the
    // returned list.
    QList<QString> ids;
    for (qsizetype i = 0; i < picks.size(); ++i)
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    // The body captures locals by reference. They stay alive because this coroutine awaits the
    // transaction before it returns.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        for (qsizetype i = 0; i < picks.size(); ++i) {
            const NewBankAccount &pick = picks.at(i);
            QVariantList params;
            // New accounts start active with an opening balance of 0.
            params << ids.at(i) << organizationId << pick.bankId << 0.0 << 1 << trimmedOrNull(pick.label)
                   << trimmedOrNull(pick.accountHolder) << trimmedOrNull(pick.accountNumber) << now << now;
            co_await tx.execute(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, opening_balance, "
                                               "is_active, label, account_holder, account_number, created_at, updated_at) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                params);
        }
    };
    // All picks share one transaction, so a failing insert leaves none of them behind.
    co_await MoneyDb::open().writeTransaction(body);
    co_return ids;
}

syncdb::Watch *CashboxService::watchTriggers(QString organizationId, QObject *parent)
{
    QVariantList params;
    // One pharmacy id for each of the four branches of the union.
    params << organizationId << organizationId << organizationId << organizationId;
    syncdb::WatchOptions options;
    // The tables are named explicitly because the query itself does not touch banks, whose changes
    // must also trigger it. The query yields at most one constant row, so its content carries no
    // meaning.
    options.tables = moneyTables();
    return MoneyDb::open().watch(
        QStringLiteral("SELECT 1 AS marker FROM (SELECT 1 FROM payments WHERE organization_id = ? AND deleted_at IS NULL "
                       "UNION ALL SELECT 1 FROM organizations WHERE id = ? UNION ALL SELECT 1 FROM organization_banks "
                       "WHERE organization_id = ? AND deleted_at IS NULL UNION ALL SELECT 1 FROM ledger_entries "
                       "WHERE organization_id = ? AND deleted_at IS NULL) LIMIT 1"),
        params, options, parent);
}

QStringList CashboxService::moneyTables()
{
    // The banks arrive with the catalogue, which a first download may apply after the pharmacy's
    // own rows: an account's balance shows only once its bank is there.
    return {QStringLiteral("payments"), QStringLiteral("organizations"), QStringLiteral("organization_banks"),
            QStringLiteral("ledger_entries"), QStringLiteral("banks")};
}
