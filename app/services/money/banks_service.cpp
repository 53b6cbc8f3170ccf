/*
 * Lists the master banks and a pharmacy's bank accounts, sums the bank part of the money ledger
 * per wallet, and assigns payments and ledger entries without a known bank to a chosen one.
 * Balances go through _ledgerBalancesByKey, which gives each ledger group one key: an account id,
 * a bank id or kNullBank. getBankBalances and accountBalance then look up their wallets by that
 * key. Methods returning a Result turn a closed database or an exception into a DatabaseFailure;
 * the others let exceptions reach the caller.
 */
#include "services/money/banks_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/helper/bank_account_label.h"
#include "core/utils/json_qt.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QDebug>

using Json = nlohmann::ordered_json;

namespace {
// Turns the exception MoneyDb::open() throws into a bool, so that methods returning a Result can
// answer with a failure instead of throwing.
bool databaseOpen()
{
    try {
        MoneyDb::open();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A missing key and a JSON null both give an empty string. Text comes back without its quotes,
// other values as their JSON form, so the number 12 becomes "12".
QString jsonText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Fails as PowerSyncManager::execute does when no database is open.
void requireOpen()
{
    // For methods whose return type has no room for a failure: they throw, with the same message
    // the Result methods put in their DatabaseFailure.
    if (!databaseOpen())
        throw std::runtime_error(PowerSyncManager::kNotInitializedShort.toStdString());
}

// Blank means empty after trimming: "  " gives nullopt and " Main " gives "Main".
std::optional<QString> nonBlank(const QVariant &v)
{
    const QString t = RowValues::toText(v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}
} // namespace

QString BanksService::_selectedBanksSql()
{
    // One row per active account, not per bank: b.* makes id the bank's id, and the account's own
    // id travels as organization_bank_id. Two accounts at one bank therefore give two rows with
    // the same id. The inner join drops accounts whose bank is deleted. The one-time read, the
    // live query and the balances share this text, so their columns and order agree.
    return QStringLiteral(
        "SELECT b.*, ob.accepts_visa AS accepts_visa, ob.id AS organization_bank_id, ob.label AS label, "
        "ob.account_holder AS account_holder, ob.account_number AS account_number "
        "FROM organization_banks ob JOIN banks b ON b.id = ob.bank_id AND b.deleted_at IS NULL "
        "WHERE ob.organization_id = ? AND ob.is_active = 1 AND ob.deleted_at IS NULL "
        "ORDER BY b.title, COALESCE(ob.label, ob.account_holder, ''), ob.created_at");
}

QList<BankModel> BanksService::mapSelectedBanks(const syncdb::Rows &rows)
{
    QList<BankModel> list;
    for (const syncdb::Row &r : rows)
        list << BankModel::fromMap(r);
    return list;
}

QCoro::Task<Result<QList<BankModel>>> BanksService::getBanks()
{
    if (!databaseOpen())
        co_return DatabaseFailure(PowerSyncManager::kNotInitializedShort);
    try {
        // These rows carry no organization_bank_id; getBankBalances relies on that difference to
        // tell a master bank from an account.
        const syncdb::Rows rows =
            co_await MoneyDb::getAll(nullptr, QStringLiteral("SELECT * FROM banks WHERE deleted_at IS NULL ORDER BY title ASC"));
        co_return mapSelectedBanks(rows);
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ Error fetching banks: " + QString::fromUtf8(e.what());
        co_return DatabaseFailure("Failed to fetch banks: " + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Result<QList<BankModel>>> BanksService::getSelectedBanks(QString organizationId)
{
    if (!databaseOpen())
        co_return DatabaseFailure(PowerSyncManager::kNotInitializedShort);
    try {
        QVariantList params;
        params << organizationId;
        const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, _selectedBanksSql(), params);
        co_return mapSelectedBanks(rows);
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ Error fetching selected banks: " + QString::fromUtf8(e.what());
        co_return DatabaseFailure("Failed to fetch selected banks: " + QString::fromUtf8(e.what()));
    }
}

syncdb::Watch *BanksService::watchSelectedBanks(QString organizationId, QObject *parent)
{
    QVariantList params;
    params << organizationId;
    // There is no Result here, so a database that cannot be opened throws straight to the caller.
    return MoneyDb::open().watch(_selectedBanksSql(), params, {}, parent);
}

QCoro::Task<QHash<QString, QString>> BanksService::walletLabels(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    requireOpen();
    // Unlike _selectedBanksSql this has no is_active test, so accounts switched off still get a
    // label.
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr,
        QStringLiteral("SELECT b.id AS bank_id, b.title AS title, ob.id AS account_id, ob.label AS label, "
                       "ob.account_holder AS account_holder FROM organization_banks ob "
                       "JOIN banks b ON b.id = ob.bank_id AND b.deleted_at IS NULL "
                       "WHERE ob.organization_id = ? AND ob.deleted_at IS NULL"),
        params);
    // Holds two kinds of key, matching the keys balances are kept under: account ids and bank ids.
    // If accountName gives "Main" for account a1 at bank b1 titled "Alpha", the result has a1 as
    // "Alpha — Main" and b1 as "Alpha".
    QHash<QString, QString> labels;
    for (const syncdb::Row &r : rows) {
        const QString title = RowValues::toText(r.value(QStringLiteral("title"))).trimmed();
        // A bank without a title adds neither key, so callers must expect a lookup to find
        // nothing.
        if (title.isEmpty())
            continue;
        const QString accountId = RowValues::toText(r.value(QStringLiteral("account_id")));
        if (!accountId.isEmpty()) {
            const std::optional<QString> name =
                BankAccountLabel::accountName(nonBlank(r.value(QStringLiteral("account_holder"))),
                                              nonBlank(r.value(QStringLiteral("label"))));
            labels.insert(accountId, name ? title + QStringLiteral(" — ") + *name : title);
        }
        // Repeated for each account of the bank, which is harmless: the key and the title are the
        // same each time.
        labels.insert(RowValues::toText(r.value(QStringLiteral("bank_id"))), title);
    }
    co_return labels;
}

QCoro::Task<QMap<QString, QStringList>> BanksService::accountsByBank(std::optional<QString> organizationId)
{
    requireOpen();
    co_return co_await _accountsByBank(organizationId, nullptr);
}

// Without an organizationId the accounts of all pharmacies are grouped together. Inactive accounts
// count too, so a bank with one active and one inactive account has two here, and
// _ledgerBalancesByKey will not treat either as its sole account.
QCoro::Task<QMap<QString, QStringList>> BanksService::_accountsByBank(std::optional<QString> organizationId,
                                                                      syncdb::WriteContext *tx)
{
    QString sql = QStringLiteral("SELECT id, bank_id FROM organization_banks WHERE deleted_at IS NULL");
    QVariantList params;
    if (organizationId) {
        sql += QStringLiteral(" AND organization_id = ?");
        params << *organizationId;
    }
    const syncdb::Rows rows = co_await MoneyDb::getAll(tx, sql, params);
    QMap<QString, QStringList> byBank;
    for (const syncdb::Row &r : rows) {
        const QString id = RowValues::toText(r.value(QStringLiteral("id")));
        const QString bankId = RowValues::toText(r.value(QStringLiteral("bank_id")));
        // Skipping rows without a bank keeps an empty key out of the map, so an entry without a
        // bank can never find a "sole account".
        if (id.isEmpty() || bankId.isEmpty())
            continue;
        byBank[bankId] << id;
    }
    co_return byBank;
}

QCoro::Task<double> BanksService::accountBalance(QString organizationId, QString accountId, syncdb::WriteContext &tx)
{
    // Handing over the transaction makes both the sums and the account list come from the caller's
    // view of the data. An account without entries gives 0, the default of value().
    const QHash<QString, double> byKey = co_await _ledgerBalancesByKey(organizationId, false, &tx);
    co_return byKey.value(accountId);
}

QCoro::Task<QHash<QString, double>> BanksService::_ledgerBalancesByKey(std::optional<QString> organizationId, bool todayOnly,
                                                                       syncdb::WriteContext *tx)
{
    // The unary plus in the variant without a day bound leaves the value unchanged but keeps
    // SQLite from using an index on organization_id; the variant with a day bound leaves that
    // index open to it.
    QString where = QStringLiteral("wallet_kind = 'bank' AND deleted_at IS NULL");
    QVariantList params;
    // Without the day bound one pass over the table beats a lookup per row through the pharmacy's index.
    if (organizationId) {
        where += todayOnly ? QStringLiteral(" AND organization_id = ?") : QStringLiteral(" AND +organization_id = ?");
        params << *organizationId;
    }
    if (todayOnly) {
        // Half-open range: the start of today is included, the start of tomorrow is not, so an
        // entry exactly at midnight belongs to one day. The two bounds must be appended after the
        // organization id to match the order of the question marks.
        const QDate today = Clock::now().date();
        where += QStringLiteral(" AND occurred_at >= ? AND occurred_at < ?");
        params << LocalIso::dayStart(today) << LocalIso::dayStart(today.addDays(1));
    }
    // Both texts are put in by one arg call, so a percent sign inside either would not be taken
    // for a placeholder. The account and bank columns are grouped as a pair because the key is
    // chosen from both.
    const syncdb::Rows groups = co_await MoneyDb::getAll(
        tx,
        QStringLiteral("SELECT organization_bank_id, bank_id, SUM(%1) AS s FROM ledger_entries WHERE %2 "
                       "GROUP BY organization_bank_id, bank_id")
            .arg(LedgerService::kSignedAmount, where),
        params);
    // Read through the same tx as the sums, so that an account added or removed within it is seen
    // by both.
    const QMap<QString, QStringList> accounts = co_await _accountsByBank(organizationId, tx);
    QHash<QString, double> byKey;
    for (const syncdb::Row &g : groups) {
        const QString account = RowValues::toText(g.value(QStringLiteral("organization_bank_id"))).trimmed();
        const QString bankId = RowValues::toText(g.value(QStringLiteral("bank_id")));
        // The account wins; without one, the bank's sole account takes the amount; with none or
        // several, it stays under the bank id; without a bank, it goes to kNullBank. Example: a1
        // holds 100 and 50 is booked to its bank b1 with no account. If a1 is the only account, a1
        // gets 150; if a2 exists as well, a1 gets 100 and b1 gets 50.
        QString key;
        if (!account.isEmpty())
            key = account;
        else if (accounts.value(bankId).size() == 1)
            key = accounts.value(bankId).first();
        else if (!bankId.isEmpty())
            key = bankId;
        else
            key = kNullBank;
        // Added, not assigned, because several groups can end at one key, as the 100 and the 50
        // above do.
        byKey[key] += RowValues::toDouble(g.value(QStringLiteral("s")));
    }
    co_return byKey;
}

QCoro::Task<Result<QList<BankBalance>>> BanksService::getBankBalances(std::optional<QString> organizationId, bool todayOnly)
{
    if (!databaseOpen())
        co_return DatabaseFailure(PowerSyncManager::kNotInitializedShort);
    try {
        const QHash<QString, double> byKey = co_await _ledgerBalancesByKey(organizationId, todayOnly, nullptr);
        const syncdb::Rows bankRows =
            co_await MoneyDb::getAll(nullptr, QStringLiteral("SELECT * FROM banks WHERE deleted_at IS NULL ORDER BY title ASC"));
        QList<BankModel> entries;
        if (!organizationId) {
            entries = mapSelectedBanks(bankRows);
        } else {
            QVariantList params;
            params << *organizationId;
            entries = mapSelectedBanks(co_await MoneyDb::getAll(nullptr, _selectedBanksSql(), params));
            // Amounts that could not be given to one account sit under the bank id. Their banks
            // are added after the accounts, otherwise that money would be absent from the list. A
            // bank can thus appear both as accounts and once more as itself.
            for (const BankModel &bank : mapSelectedBanks(bankRows)) {
                if (!Money::isZero(byKey.value(bank.id)))
                    entries << bank;
            }
        }
        QList<BankBalance> withMoney, without;
        for (const BankModel &bank : entries) {
            // Account rows are looked up by account id and master banks by bank id, the same kinds
            // of key that _ledgerBalancesByKey produces.
            const double balance = byKey.value(bank.organizationBankId.value_or(bank.id));
            (Money::isZero(balance) ? without : withMoney) << BankBalance{bank, balance};
        }
        // Splitting into two lists and joining them keeps the query's order within each half,
        // while wallets holding money come first.
        QList<BankBalance> result = withMoney + without;
        // For one pharmacy the row for entries without a bank appears only when it holds money.
        // Across all pharmacies it appears as soon as such entries exist: +20 and -20 give a row
        // of 0 there and no row here.
        if (byKey.contains(kNullBank) && (!organizationId || !Money::isZero(byKey.value(kNullBank)))) {
            BankModel others;
            others.id = BankModel::kOthersId;
            others.title = BankModel::kOthersTitle;
            result << BankBalance{others, byKey.value(kNullBank)};
        }
        co_return result;
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ Error computing bank balances: " + QString::fromUtf8(e.what());
        co_return DatabaseFailure("Failed to compute bank balances: " + QString::fromUtf8(e.what()));
    }
}

Json BanksService::decodeJsonMap(const QVariant &value)
{
    if (RowValues::isNull(value))
        return Json::object();
    // Wrapping the raw text as a JSON string lets one loop handle both the first decoding and
    // texts encoded more than once. An object's text takes one pass and an object encoded as a
    // JSON string takes two; what is still text after three passes ends as an empty object.
    Json current = value.toString().toStdString();
    for (int i = 0; i < 3 && current.is_string(); ++i) {
        const std::string text = current.get<std::string>();
        if (text.empty())
            return Json::object();
        std::optional<Json> parsed = JsonQt::parse(QByteArray::fromStdString(text));
        if (!parsed)
            return Json::object();
        current = std::move(*parsed);
    }
    return current.is_object() ? current : Json::object();
}

// The first part is a lower-cased bank name, not an id, and the second the signed amount. Gives
// nullopt for payments that are neither cheques nor bank transfers.
std::optional<std::pair<QString, double>> BanksService::signedContributionForRow(const QVariantMap &payment)
{
    const QString type = RowValues::toText(payment.value(QStringLiteral("payment_type"))).toLower();
    QString bankName;
    double sign = 0;
    if (type == QLatin1String("check") || type == QLatin1String("bank_check")) {
        const Json data = decodeJsonMap(payment.value(QStringLiteral("bank_check_data")));
        bankName = jsonText(data, "bank_name");
        const QString direction = jsonText(data, "check_direction");
        // A cheque counts only with a stated direction; with any other value the payment is left
        // out, and reassignUnallocatedTo skips it too.
        if (direction == QLatin1String("incoming"))
            sign = 1;
        else if (direction == QLatin1String("outgoing"))
            sign = -1;
        else
            return std::nullopt;
    } else if (type == QLatin1String("bank") || type == QLatin1String("bank_transfer")) {
        const Json data = decodeJsonMap(payment.value(QStringLiteral("bank_transfer_data")));
        // A supplier means money going out through transfer_bank; without one it comes in through
        // receiving_bank.
        if (!RowValues::toText(payment.value(QStringLiteral("supplier_id"))).isEmpty()) {
            bankName = jsonText(data, "transfer_bank");
            sign = -1;
        } else {
            bankName = jsonText(data, "receiving_bank");
            sign = 1;
        }
    } else {
        return std::nullopt;
    }
    // A return reverses the flow: a supplier transfer of 100 starts at -1, is flipped to +1 and
    // contributes +100.
    if (RowValues::toText(payment.value(QStringLiteral("direction"))).toLower() == QLatin1String("return"))
        sign = -sign;
    // Real names are trimmed, while kNoBankDetails begins with a space, so no bank name can
    // collide with it.
    const QString key = bankName.trimmed().isEmpty() ? kNoBankDetails : bankName.trimmed().toLower();
    return std::make_pair(key, sign * RowValues::toDouble(payment.value(QStringLiteral("amount"))));
}

// Returns 0 without writing when the title is blank or no live bank bears it.
QCoro::Task<int> BanksService::reassignUnallocatedTo(QString organizationId, QString bankTitle, std::optional<QString> accountId)
{
    const QString title = bankTitle.trimmed();
    if (title.isEmpty())
        co_return 0;
    MoneyDb::open();
    const syncdb::Rows banks =
        co_await MoneyDb::getAll(nullptr, QStringLiteral("SELECT id, title FROM banks WHERE deleted_at IS NULL"));
    QString bankId;
    // Lower-cased and trimmed like the names from signedContributionForRow, so the two can be
    // compared directly.
    QSet<QString> knownTitles;
    for (const syncdb::Row &b : banks) {
        const QString t = RowValues::toText(b.value(QStringLiteral("title"))).trimmed();
        // Case is ignored and the first match is kept. The loop still runs on, because knownTitles
        // needs the titles of all banks.
        if (bankId.isEmpty() && t.compare(title, Qt::CaseInsensitive) == 0) {
            bankId = RowValues::toText(b.value(QStringLiteral("id")));
            if (bankId.isEmpty())
                co_return 0;
        }
        if (!t.isEmpty())
            knownTitles.insert(t.toLower());
    }
    if (bankId.isEmpty())
        co_return 0;
    std::optional<QString> account;
    if (accountId && !accountId->trimmed().isEmpty()) {
        account = accountId->trimmed();
    } else {
        QVariantList params;
        params << organizationId << bankId;
        // Two rows are enough to tell a sole active account from several. With none or several,
        // account stays empty and only the bank is written.
        const syncdb::Rows only = co_await MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT id FROM organization_banks WHERE organization_id = ? AND bank_id = ? AND is_active = 1 "
                           "AND deleted_at IS NULL LIMIT 2"),
            params);
        if (only.size() == 1)
            account = RowValues::toText(only.first().value(QStringLiteral("id")));
    }

    int result = 0;
    // Kept as a named local because the coroutine reaches its captures through the lambda object,
    // which must live until the transaction has been awaited.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList orgParams;
        orgParams << organizationId;
        const syncdb::Rows payments = co_await tx.getAll(
            QStringLiteral("SELECT id, payment_type, direction, customer_id, supplier_id, amount, bank_transfer_data, "
                           "bank_check_data FROM payments WHERE organization_id = ? AND deleted_at IS NULL AND "
                           "payment_type IN ('bank', 'bank_transfer', 'check', 'bank_check')"),
            orgParams);
        // The updates are gathered first and run after the ledger count, so a call with nothing to
        // change leaves the transaction without a write.
        QList<std::pair<QString, QVariantList>> rewrites;
        const QString now = LocalIso::now();
        for (const syncdb::Row &p : payments) {
            // Payments naming an existing bank are left alone. Those with no name, or with a name
            // no live bank bears, are rewritten.
            const auto contribution = signedContributionForRow(p);
            if (!contribution || (contribution->first != kNoBankDetails && knownTitles.contains(contribution->first)))
                continue;
            const QString type = RowValues::toText(p.value(QStringLiteral("payment_type"))).toLower();
            const bool cheque = type == QLatin1String("check") || type == QLatin1String("bank_check");
            const QString column = cheque ? QStringLiteral("bank_check_data") : QStringLiteral("bank_transfer_data");
            // Starts from the stored object so that its other keys survive the rewrite; text that
            // cannot be decoded starts as an empty object.
            Json data = decodeJsonMap(p.value(column));
            if (cheque) {
                data["bank_name"] = title.toStdString();
                if (account)
                    data["organization_bank_id"] = account->toStdString();
            } else {
                const bool receiving = RowValues::toText(p.value(QStringLiteral("supplier_id"))).trimmed().isEmpty() ||
                                       !RowValues::toText(p.value(QStringLiteral("customer_id"))).trimmed().isEmpty();
                data[receiving ? "receiving_bank" : "transfer_bank"] = title.toStdString();
                if (account)
                    data[receiving ? "receiving_organization_bank_id" : "transfer_organization_bank_id"] = account->toStdString();
            }
            QVariantList params;
            params << QString::fromStdString(data.dump()) << now << p.value(QStringLiteral("id")) << organizationId;
            // Only the column name is put into the text, and it is one of the two literals above;
            // the values are bound.
            rewrites.append({QStringLiteral("UPDATE payments SET %1 = ?, updated_at = ? WHERE id = ? AND organization_id = ?")
                                 .arg(column),
                             params});
        }
        // Must use the same conditions as the ledger UPDATE below, since this number is reported
        // as the entries changed.
        const syncdb::Rows counted = co_await tx.getAll(
            QStringLiteral("SELECT COUNT(*) AS n FROM ledger_entries WHERE organization_id = ? AND wallet_kind = 'bank' AND "
                           "deleted_at IS NULL AND (bank_id IS NULL OR bank_id = '')"),
            orgParams);
        const int ledgerCount = counted.isEmpty() ? 0 : static_cast<int>(RowValues::toInt(counted.first().value(QStringLiteral("n"))));
        if (rewrites.isEmpty() && ledgerCount == 0)
            co_return;
        for (const auto &[sql, params] : rewrites)
            co_await tx.execute(sql, params);
        if (ledgerCount > 0) {
            QVariantList params;
            params << bankId;
            QString set = QStringLiteral("bank_id = ?");
            if (account) {
                set += QStringLiteral(", organization_bank_id = ?");
                params << *account;
            }
            // Appended last because the optional account stands between the bank id and these in
            // the statement.
            params << now << organizationId;
            co_await tx.execute(QStringLiteral("UPDATE ledger_entries SET %1, updated_at = ? WHERE organization_id = ? AND "
                                               "wallet_kind = 'bank' AND deleted_at IS NULL AND (bank_id IS NULL OR bank_id = '')")
                                    .arg(set),
                                params);
        }
        // Not a sum: 3 ledger entries and 5 payments report 3, while 0 entries and 5 payments
        // report 5.
        result = ledgerCount >= 1 ? ledgerCount : static_cast<int>(rewrites.size());
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return result;
}
