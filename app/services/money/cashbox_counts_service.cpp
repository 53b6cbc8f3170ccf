/*
 * Records counts of the cash box and bank accounts and books the difference between counted and
 * expected money. resolveBoxes supplies the boxes with their expected balances, and saveSession
 * stores a count, its lines and the matching ledger entries in one transaction. The primary count
 * sets opening balances and can be edited later by updatePrimarySession; other counts book
 * adjustments against the current balances. Opening balances on accounts and on the pharmacy are
 * kept in step with these entries, so the two must change together. The remaining methods read
 * single counts, the primary status and the history, partly as live queries.
 */
#include "services/money/cashbox_counts_service.h"

#include "core/helper/bank_account_label.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_service.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <stdexcept>

namespace {
// Together with the count's id as sourceId this ties a ledger entry to its count. The history
// queries below spell the same text out, so a change here must be made there as well.
const QString kSourceType = QStringLiteral("CashboxCount");

QString newId()
{
    // The id is made before the insert, so lines and ledger entries can refer to a count without
    // reading it back.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An absent value is bound as SQL NULL; an empty string stays an empty string.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Does not trim, so a text of spaces counts as text.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QString directionOf(double variance)
{
    // The ledger keeps an unsigned amount plus a direction: a variance of -15 is booked as "out"
    // with 15. Zero would give "out", so callers test for zero first.
    return variance > 0 ? QStringLiteral("in") : QStringLiteral("out");
}

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Rows of a statement whose "IN (%1)" takes the ids (in chunks below SQLite's bound-parameter
// limit); the pharmacy id is the first parameter.
QCoro::Task<syncdb::Rows> rowsForIds(syncdb::WriteContext &tx, QString sql, QString organizationId, QStringList ids)
{
    syncdb::Rows all;
    // Without this, an id repeated in two chunks would return its row twice.
    ids.removeDuplicates();
    // With the pharmacy id a statement binds at most 901 values. 2000 ids run as 900, 900 and 200;
    // an empty list runs no query. An ORDER BY in the statement holds only within a chunk.
    for (qsizetype from = 0; from < ids.size(); from += 900) {
        const QStringList chunk = ids.mid(from, 900);
        QVariantList params;
        params << organizationId;
        for (const QString &id : chunk)
            params << id;
        all += co_await tx.getAll(sql.arg(placeholders(chunk.size())), params);
    }
    co_return all;
}

// The account ids of the bank boxes that have one.
QStringList accountIdsOf(const QList<CashboxBox> &boxes)
{
    QStringList ids;
    for (const CashboxBox &box : boxes)
        if (!box.isCash() && hasText(box.organizationBankId))
            ids << *box.organizationBankId;
    return ids;
}

// Stored opening balances (an "opening" column) by account id.
void addOpenings(QHash<QString, double> &openings, const syncdb::Rows &rows)
{
    // Accounts that were not found get no entry; callers read them with a default of 0.
    for (const syncdb::Row &r : rows)
        openings.insert(RowValues::toText(r.value(QStringLiteral("id"))), RowValues::toDouble(r.value(QStringLiteral("opening"))));
}

QCoro::Task<void> insertLine(syncdb::WriteContext &tx, QString id, QString countId, QString organizationId,
                             QString walletKind, std::optional<QString> bankId, std::optional<QString> accountId,
                             double expected, double counted, double variance, QString nowIso)
{
    QVariantList params;
    // The empty QVariant is ledger_entry_id: the line is written before its ledger entry exists,
    // and linkLedger fills the id in afterwards.
    params << id << countId << organizationId << walletKind << textOrNull(bankId) << textOrNull(accountId) << expected
           << counted << variance << QVariant() << nowIso << nowIso;
    co_await tx.execute(QStringLiteral("INSERT INTO cashbox_count_lines (id, cashbox_count_id, organization_id, wallet_kind, "
                                       "bank_id, organization_bank_id, expected_amount, counted_amount, variance, "
                                       "ledger_entry_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        params);
}

// Passing nullopt clears the link, which is needed once the entry has been deleted.
QCoro::Task<void> linkLedger(syncdb::WriteContext &tx, QString lineId, std::optional<QString> ledgerId, QString nowIso,
                             QString organizationId)
{
    QVariantList params;
    params << textOrNull(ledgerId) << nowIso << lineId << organizationId;
    co_await tx.execute(QStringLiteral("UPDATE cashbox_count_lines SET ledger_entry_id = ?, updated_at = ? "
                                       "WHERE id = ? AND organization_id = ?"),
                        params);
}

// Writes an absolute amount, so the caller must work it out from the stored value first;
// addCashOpening, by contrast, adds inside the statement.
QCoro::Task<void> setAccountOpening(syncdb::WriteContext &tx, QString accountId, double opening, QString nowIso,
                                    QString organizationId)
{
    QVariantList params;
    params << opening << nowIso << accountId << organizationId;
    co_await tx.execute(QStringLiteral("UPDATE organization_banks SET opening_balance = ?, updated_at = ? "
                                       "WHERE id = ? AND organization_id = ?"),
                        params);
}

QCoro::Task<void> addCashOpening(syncdb::WriteContext &tx, double variance, QString nowIso, QString organizationId)
{
    QVariantList params;
    params << variance << nowIso << organizationId;
    // COALESCE matters for a pharmacy that has no opening balance yet: in SQL, NULL + 30 is NULL,
    // not 30.
    co_await tx.execute(QStringLiteral("UPDATE organizations SET cash_opening_balance = COALESCE(cash_opening_balance, 0) + ?, "
                                       "updated_at = ? WHERE id = ?"),
                        params);
}
} // namespace

QCoro::Task<QList<CashboxBox>> CashboxCountsService::resolveBoxes(QString organizationId)
{
    // The counted bank wallets are the rows of CashboxService::displayedBankBalances that are
    // neither legacy nor the unallocated row: the pharmacy's active accounts at live banks, those
    // holding money first. They are taken here from one ledger aggregate (the snapshot) instead
    // of a second one behind the displayed list.
    CashboxService cashbox;
    BanksService banks;
    const WalletBalances snapshot = co_await cashbox.walletBalances(organizationId);
    const Result<QList<BankModel>> accounts = co_await banks.getSelectedBanks(organizationId);
    QList<CashboxBox> boxes;
    CashboxBox cash;
    cash.walletKind = QStringLiteral("cash");
    cash.label = CashboxBox::kCashLabel;
    cash.emoji = QStringLiteral("💵");
    cash.expected = snapshot.cash;
    boxes << cash;
    // If the accounts cannot be read, the result is the cash box alone, not an error.
    if (!accounts)
        co_return boxes;
    QList<CashboxBox> withMoney, without;
    for (const BankModel &account : accounts.value()) {
        CashboxBox box;
        box.walletKind = QStringLiteral("bank");
        box.bankId = account.id;
        box.organizationBankId = account.organizationBankId;
        box.label = BankAccountLabel::displayName(account.accountHolder, account.title, account.label);
        box.subtitle = BankAccountLabel::subtitle(account.accountHolder, account.accountNumber, account.label);
        box.emoji = QStringLiteral("🏦");
        // saveSession asks forWallet with these same three values later and compares the answer
        // with this figure, so the two calls must stay alike.
        box.expected = snapshot.forWallet(box.walletKind, box.bankId, box.organizationBankId);
        (Money::isZero(box.expected) ? without : withMoney) << box;
    }
    // Cash stays first even when it is empty; the accounts follow, those with money first, each
    // group in the order of the query.
    co_return boxes + withMoney + without;
}

// Takes the boxes as the user saw them and the counted amounts by box key, and returns the id of
// the new count. The order inside the transaction is: read, check, write the count, then its lines
// with their ledger entries.
QCoro::Task<QString> CashboxCountsService::saveSession(QList<CashboxBox> boxes, CashboxAmounts counted, bool isPrimary,
                                                       std::optional<QString> note, QString organizationId,
                                                       QString actingUserId)
{
    const QString countId = newId();
    const QDateTime now = Clock::now();
    // One moment is used for the count, its lines and the ledger entries, so all carry the same
    // time.
    const QString nowIso = LocalIso::format(now);
    // A note of nothing but spaces is stored as NULL.
    if (note) {
        *note = note->trimmed();
        if (note->isEmpty())
            note.reset();
    }
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const QStringList accountIds = accountIdsOf(boxes);
        QHash<QString, double> openings;
        // Deleted accounts are left out here; their opening is then taken as 0 below.
        const QString openingsSql = QStringLiteral("SELECT id, COALESCE(opening_balance, 0) AS opening FROM organization_banks "
                                                   "WHERE organization_id = ? AND deleted_at IS NULL AND id IN (%1)");
        const syncdb::Rows openingRows = co_await rowsForIds(tx, openingsSql, organizationId, accountIds);
        addOpenings(openings, openingRows);

        // The balances now, read inside this transaction: a payment written meanwhile is either
        // seen here or ordered after the count.
        QList<double> current;
        // Runs before anything is written. If a box was shown with 500 and a payment of 20 has
        // come in since, the balance is 520 and the save throws; otherwise a drawer counted at 500
        // would be booked as 20 short. A primary count starts from 0 and has nothing to compare.
        if (!isPrimary) {
            CashboxService cashbox;
            const WalletBalances snapshot = co_await cashbox.walletBalances(organizationId, &tx);
            for (const CashboxBox &box : boxes) {
                // This is an amount; within the loop it hides the time of the same name.
                const double now = snapshot.forWallet(box.walletKind, box.bankId, box.organizationBankId);
                if (!Money::equals(now, box.expected))
                    throw CashboxExpectedMovedError(box.label, box.expected, now);
                current << now;
            }
        }

        struct PendingLine {
            QString id;
            CashboxBox box;
            double counted = 0, expected = 0, variance = 0;
        };
        QList<PendingLine> lines;
        double total = 0;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            PendingLine line{newId(), boxes.at(i)};
            // A box missing from the counted amounts is taken as counted at 0, so one expected to
            // hold 80 gets a variance of -80.
            line.counted = counted.value(line.box.key(), 0);
            // current holds one balance per box in the order of boxes, so the index fits both. It
            // stays empty for a primary count and must not be read then.
            line.expected = isPrimary ? 0 : current.at(i);
            line.variance = line.counted - line.expected;
            // The total is signed: -20 in one box and +20 in another give 0.
            total += line.variance;
            lines << line;
        }

        QVariantList params;
        params << countId << organizationId << (isPrimary ? 1 : 0) << nowIso << actingUserId << total << textOrNull(note)
               << QStringLiteral("finalized") << nowIso << nowIso;
        co_await tx.execute(QStringLiteral("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, counted_by, "
                                           "total_variance, notes, status, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            params);
        LedgerService ledger;
        // The lines and ledger entries carry the count's id, so the count itself is written first.
        for (const PendingLine &line : lines) {
            const CashboxBox &box = line.box;
            std::optional<QString> accountId, bankId;
            // A cash line is stored with NULL for both bank and account.
            if (!box.isCash()) {
                accountId = box.organizationBankId;
                bankId = box.bankId;
            }
            co_await insertLine(tx, line.id, countId, organizationId, box.walletKind, bankId, accountId, line.expected,
                                line.counted, line.variance, nowIso);
            // A box that matches keeps its line but gets no ledger entry, and its ledger_entry_id
            // stays NULL.
            if (Money::isZero(line.variance))
                continue;
            LedgerInsert entry;
            entry.kind = isPrimary ? QStringLiteral("opening_balance") : QStringLiteral("count_adjustment");
            entry.walletKind = box.walletKind;
            entry.bankId = bankId;
            entry.organizationBankId = accountId;
            entry.direction = directionOf(line.variance);
            // The sign has already gone into direction. Expected 500 and counted 480 give "out"
            // with 20.
            entry.amount = std::fabs(line.variance);
            entry.occurredAt = now;
            entry.description = note;
            entry.organizationId = organizationId;
            entry.actingId = actingUserId;
            entry.sourceType = kSourceType;
            entry.sourceId = countId;
            // Given the transaction, so that the entry and the line pointing to it are written
            // together.
            const QString ledgerId = co_await ledger.insert(entry, &tx);
            co_await linkLedger(tx, line.id, ledgerId, nowIso, organizationId);
            if (!box.isCash() && hasText(accountId)) {
                // An account's opening moves by the variance in both kinds of count: 1000 with a
                // variance of -20 becomes 980. The map is updated too, so that a second box with
                // the same account would build on 980.
                const double opening = openings.value(*accountId, 0) + line.variance;
                openings.insert(*accountId, opening);
                co_await setAccountOpening(tx, *accountId, opening, nowIso, organizationId);
            } else if (isPrimary && box.isCash()) {
                // The pharmacy's cash opening changes only with the primary count; later cash
                // differences live in the ledger alone.
                co_await addCashOpening(tx, line.variance, nowIso, organizationId);
            }
        }
        // Stamped last and within the same transaction, so the mark appears only together with the
        // count.
        if (isPrimary) {
            QVariantList stamp;
            stamp << nowIso << nowIso << organizationId;
            co_await tx.execute(
                QStringLiteral("UPDATE organizations SET primary_count_completed_at = ?, updated_at = ? WHERE id = ?"), stamp);
        }
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return countId;
}

// lineAmounts is keyed by line id and may be partial: lines not named keep their amount.
// addedBoxes are boxes the primary count did not have yet.
QCoro::Task<void> CashboxCountsService::updatePrimarySession(QHash<QString, double> lineAmounts, CashboxAmounts addedAmounts,
                                                             QList<CashboxBox> addedBoxes, QString organizationId,
                                                             QString actingUserId)
{
    const QString nowIso = LocalIso::now();
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // Read again inside the transaction: the count edited is the one the write sees.
        const QString primaryWhere = QStringLiteral("organization_id = ? AND is_primary = 1");
        const QVariantList primaryParams{organizationId};
        const std::optional<CashboxCountWithLines> primary = co_await _readCount(primaryWhere, primaryParams, organizationId, &tx);
        if (!primary)
            throw std::runtime_error(kNoPrimarySession.toStdString());
        const QString countId = primary->count.id.value_or(QString());
        const QDateTime countedAt = primary->count.countedAt;

        // Stored opening balances of the accounts involved, by id (of this pharmacy).
        QStringList accountIds;
        QStringList legacyBankIds;
        // Bank lines fall into two groups: those that name an account, and those that name only a
        // bank and need one looked up. Cash lines need neither.
        for (const CashboxCountLineModel &line : primary->lines) {
            if (line.walletKind != QLatin1String("bank"))
                continue;
            if (hasText(line.organizationBankId))
                accountIds << *line.organizationBankId;
            else if (hasText(line.bankId))
                legacyBankIds << *line.bankId;
        }
        accountIds << accountIdsOf(addedBoxes);
        QHash<QString, double> openings;
        // Has no deleted_at test, unlike the lookup by bank below: a line can still name an
        // account deleted since the count, and editing it must start from that account's stored
        // opening.
        const QString openingsSql = QStringLiteral("SELECT id, COALESCE(opening_balance, 0) AS opening FROM organization_banks "
                                                   "WHERE organization_id = ? AND id IN (%1) ORDER BY created_at, id");
        const syncdb::Rows openingRows = co_await rowsForIds(tx, openingsSql, organizationId, accountIds);
        addOpenings(openings, openingRows);
        // Lines saved before accounts existed: the bank's account (the last one by creation wins).
        QHash<QString, QString> accountOfBank;
        const QString bankAccountsSql =
            QStringLiteral("SELECT id, bank_id, COALESCE(opening_balance, 0) AS opening FROM organization_banks "
                           "WHERE organization_id = ? AND deleted_at IS NULL AND bank_id IN (%1) ORDER BY created_at, id");
        const syncdb::Rows bankAccountRows = co_await rowsForIds(tx, bankAccountsSql, organizationId, legacyBankIds);
        // Rows come in order of creation and insert overwrites, so the newest account stays.
        // Chunking does not disturb this, since all accounts of one bank come from the same chunk.
        for (const syncdb::Row &r : bankAccountRows) {
            const QString id = RowValues::toText(r.value(QStringLiteral("id")));
            accountOfBank.insert(RowValues::toText(r.value(QStringLiteral("bank_id"))), id);
            openings.insert(id, RowValues::toDouble(r.value(QStringLiteral("opening"))));
        }

        LedgerService ledger;
        double total = 0;
        // Books at the time of the original count, not of the edit, so an opening balance keeps
        // its place in the ledger's time order. The caller must pass a nonzero variance.
        const auto postOpening = [&](QString walletKind, std::optional<QString> bankId, std::optional<QString> accountId,
                                     double variance) -> QCoro::Task<QString> {
            LedgerInsert entry;
            entry.kind = QStringLiteral("opening_balance");
            entry.walletKind = walletKind;
            entry.bankId = bankId;
            entry.organizationBankId = accountId;
            entry.direction = directionOf(variance);
            entry.amount = std::fabs(variance);
            entry.occurredAt = countedAt;
            entry.organizationId = organizationId;
            entry.actingId = actingUserId;
            entry.sourceType = kSourceType;
            entry.sourceId = countId;
            co_return co_await ledger.insert(entry, &tx);
        };

        for (const CashboxCountLineModel &line : primary->lines) {
            // A line without an id cannot be updated, and it is left out of the new total as well.
            if (!line.id)
                continue;
            // Lines that were not edited pass through with their old amount, because the total is
            // built anew from all lines.
            const double newCounted = lineAmounts.value(*line.id, line.countedAmount);
            const double variance = newCounted - line.expectedAmount;
            std::optional<QString> account;
            // The line's own account comes first; an older bank line falls back on the account
            // found for its bank, if there is one.
            if (hasText(line.organizationBankId))
                account = line.organizationBankId;
            else if (line.walletKind == QLatin1String("bank") && line.bankId && accountOfBank.contains(*line.bankId))
                account = accountOfBank.value(*line.bankId);
            QVariantList params;
            params << newCounted << variance << nowIso << *line.id << organizationId;
            co_await tx.execute(QStringLiteral("UPDATE cashbox_count_lines SET counted_amount = ?, variance = ?, updated_at = ? "
                                               "WHERE id = ? AND organization_id = ?"),
                                params);
            // The entry follows the variance. With an entry: a nonzero variance changes it, zero
            // removes it. Without one: a nonzero variance creates it, zero does nothing.
            if (hasText(line.ledgerEntryId)) {
                if (!Money::isZero(variance)) {
                    co_await ledger.updateAmountById(*line.ledgerEntryId, std::fabs(variance), directionOf(variance), nowIso, tx,
                                                     organizationId);
                } else {
                    co_await ledger.softDeleteById(*line.ledgerEntryId, nowIso, tx, organizationId);
                    // The link must go too; otherwise a later edit would take the branch above and
                    // update the deleted entry instead of posting a new one.
                    co_await linkLedger(tx, *line.id, std::nullopt, nowIso, organizationId);
                }
            } else if (!Money::isZero(variance)) {
                const QString ledgerId = co_await postOpening(line.walletKind, line.bankId, account, variance);
                co_await linkLedger(tx, *line.id, ledgerId, nowIso, organizationId);
            }
            // Cash is set to the counted amount itself, whereas an account moves by the change
            // only.
            if (line.walletKind == QLatin1String("cash")) {
                QVariantList cash;
                cash << newCounted << nowIso << organizationId;
                co_await tx.execute(QStringLiteral("UPDATE organizations SET cash_opening_balance = ?, updated_at = ? WHERE id = ?"),
                                    cash);
            } else if (account && !Money::equals(newCounted, line.countedAmount)) {
                // Uses the change in the counted amount, not the variance, because the first save
                // has already moved the opening. Counted 100 edited to 130 adds 30, while the
                // ledger entry is set to the full variance. Other changes made to the opening
                // since then are kept.
                const double opening = openings.value(*account, 0) + (newCounted - line.countedAmount);
                openings.insert(*account, opening);
                co_await setAccountOpening(tx, *account, opening, nowIso, organizationId);
            }
            total += variance;
        }

        // Runs after the existing lines, so the openings read here already include what the loop
        // above changed.
        for (const CashboxBox &box : addedBoxes) {
            const double counted = addedAmounts.value(box.key(), 0);
            std::optional<QString> accountId, bankId;
            if (!box.isCash()) {
                accountId = box.organizationBankId;
                bankId = box.bankId;
            }
            const bool hasAccount = hasText(accountId);
            // An account that already has an opening is measured against it: opening 200 and
            // counted 250 give a variance of 50, a ledger entry of 50 and a new opening of 250.
            // Cash and boxes without an account start from 0.
            const double expected = hasAccount ? openings.value(*accountId, 0) : 0;
            const double variance = counted - expected;
            const QString lineId = newId();
            // Written even when the variance is zero, so the count shows that the box was
            // included.
            co_await insertLine(tx, lineId, countId, organizationId, box.walletKind, bankId, accountId, expected, counted,
                                variance, nowIso);
            if (!Money::isZero(variance)) {
                const QString ledgerId = co_await postOpening(box.walletKind, bankId, accountId, variance);
                co_await linkLedger(tx, lineId, ledgerId, nowIso, organizationId);
                if (hasAccount) {
                    openings.insert(*accountId, expected + variance);
                    co_await setAccountOpening(tx, *accountId, expected + variance, nowIso, organizationId);
                } else if (box.isCash()) {
                    co_await addCashOpening(tx, variance, nowIso, organizationId);
                }
            }
            total += variance;
        }

        QVariantList params;
        // The total covers both old and added lines. The notes are written back as they were read,
        // since this edit does not change them.
        params << total << textOrNull(primary->count.notes) << nowIso << countId << organizationId;
        co_await tx.execute(QStringLiteral("UPDATE cashbox_counts SET total_variance = ?, notes = ?, updated_at = ? "
                                           "WHERE id = ? AND organization_id = ?"),
                            params);
    };
    co_await MoneyDb::open().writeTransaction(body);
}

// The where text is put into the statement as it stands, so it must be fixed SQL with question
// marks and its values must come in params. If several counts match, the earliest is taken.
QCoro::Task<std::optional<CashboxCountWithLines>> CashboxCountsService::_readCount(QString where, QVariantList params,
                                                                                 QString organizationId,
                                                                                 syncdb::WriteContext *tx)
{
    const syncdb::Rows counts = co_await MoneyDb::getAll(
        tx,
        QStringLiteral("SELECT * FROM cashbox_counts WHERE %1 AND deleted_at IS NULL ORDER BY counted_at ASC LIMIT 1").arg(where),
        params);
    if (counts.isEmpty())
        co_return std::nullopt;
    CashboxCountWithLines result;
    result.count = CashboxCountModel::fromMap(counts.first());
    QVariantList lineParams;
    // The values follow the question marks in the text: the cash label, twice the dash shown for a
    // missing bank title, then the count and the pharmacy.
    lineParams << CashboxBox::kCashLabel << QStringLiteral("—") << QStringLiteral("—") << result.count.id.value_or(QString())
               << organizationId;
    // The label is preferred to the account holder: bank "Alpha" with a blank label and holder
    // "Sam" shows as "Alpha — Sam", and with neither as "Alpha". The left joins have no deleted_at
    // test, so lines of deleted banks or accounts keep their names, and a line whose bank row is
    // gone still appears. Cash comes first.
    const syncdb::Rows lines = co_await MoneyDb::getAll(
        tx,
        QStringLiteral(
            "SELECT l.*, CASE WHEN l.wallet_kind = 'cash' THEN ? "
            "WHEN TRIM(COALESCE(ob.label, '')) <> '' OR TRIM(COALESCE(ob.account_holder, '')) <> '' "
            "THEN COALESCE(b.title, ?) || ' — ' || CASE WHEN TRIM(COALESCE(ob.label, '')) <> '' THEN ob.label "
            "ELSE ob.account_holder END "
            "ELSE COALESCE(b.title, ?) END AS display_label "
            "FROM cashbox_count_lines l LEFT JOIN banks b ON b.id = l.bank_id "
            "LEFT JOIN organization_banks ob ON ob.id = l.organization_bank_id "
            "WHERE l.cashbox_count_id = ? AND l.organization_id = ? "
            "ORDER BY CASE WHEN l.wallet_kind = 'cash' THEN 0 ELSE 1 END, b.title, COALESCE(ob.label, ob.account_holder, '')"),
        lineParams);
    for (const syncdb::Row &r : lines)
        result.lines << CashboxCountLineModel::fromMap(r);
    co_return result;
}

QCoro::Task<std::optional<CashboxCountWithLines>> CashboxCountsService::getSession(QString countId,
                                                                                 std::optional<QString> organizationId)
{
    const std::optional<QString> org = MoneyDb::organizationOr(organizationId);
    if (!org) {
        // Called for its exception only: a closed database throws here too, instead of looking
        // like a count that does not exist.
        MoneyDb::open();
        co_return std::nullopt;
    }
    const QVariantList params{countId, *org};
    co_return co_await _readCount(QStringLiteral("id = ? AND organization_id = ?"), params, *org, nullptr);
}

QCoro::Task<std::optional<CashboxCountWithLines>> CashboxCountsService::getPrimarySession(QString organizationId)
{
    // Read outside a transaction; updatePrimarySession does not rely on this result but reads the
    // count again within its own.
    const QVariantList params{organizationId};
    co_return co_await _readCount(QStringLiteral("organization_id = ? AND is_primary = 1"), params, organizationId, nullptr);
}

namespace {
QString primaryStatusSql()
{
    // MIN without GROUP BY returns one row even when there is no primary count, with first_at as
    // NULL. The single read and the live query share this text, so mapPrimaryStatus serves both.
    return QStringLiteral("SELECT MIN(counted_at) AS first_at FROM cashbox_counts "
                          "WHERE organization_id = ? AND is_primary = 1 AND deleted_at IS NULL");
}
} // namespace

std::optional<QDateTime> CashboxCountsService::mapPrimaryStatus(const syncdb::Rows &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return RowValues::parseIsoLocalValue(rows.first().value(QStringLiteral("first_at")));
}

QCoro::Task<std::optional<QDateTime>> CashboxCountsService::primaryCompletedAt(QString organizationId)
{
    const QVariantList params{organizationId};
    co_return mapPrimaryStatus(co_await MoneyDb::getAll(nullptr, primaryStatusSql(), params));
}

syncdb::Watch *CashboxCountsService::watchPrimaryStatus(QString organizationId, QObject *parent)
{
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("cashbox_counts")};
    return MoneyDb::open().watch(primaryStatusSql(), {organizationId}, options, parent);
}

// Conditions for count adjustments that still stand: not deleted, not a reversal themselves and
// not reversed by another entry. The statement using it must name ledger_entries le, and its four
// question marks take standingAdjustmentsParams in that order.
QString CashboxCountsService::standingAdjustmentsWhere()
{
    return QStringLiteral("le.organization_id = ? AND le.deleted_at IS NULL AND le.source_type = ? AND le.kind = ? "
                          "AND COALESCE(le.is_reversal, 0) = 0 "
                          "AND NOT EXISTS (SELECT 1 FROM ledger_entries r WHERE r.organization_id = ? AND r.reverses_id = le.id)");
}

QVariantList CashboxCountsService::standingAdjustmentsParams(const QString &organizationId)
{
    // The pharmacy id appears twice because the search for a reversing entry has its own condition
    // on it.
    return {organizationId, QStringLiteral("CashboxCount"), QStringLiteral("count_adjustment"), organizationId};
}

syncdb::Watch *CashboxCountsService::watchHistory(QString organizationId, QObject *parent)
{
    syncdb::WatchOptions options;
    // The ledger is watched as well, because reversing an adjustment changes what a count shows
    // without touching its own row.
    options.tables = QStringList{QStringLiteral("cashbox_counts"), QStringLiteral("ledger_entries")};
    // standing_variance is the net of the adjustments still standing: "in" 30 and "out" 10 give
    // 20. A count is listed if it has such adjustments or never had one at all. One whose
    // adjustments were all reversed or deleted drops out, since the last lookup finds entries in
    // any state. The newest 50 are returned.
    const QString sql =
        QStringLiteral("SELECT cc.*, adj.net AS standing_variance FROM cashbox_counts cc "
                       "LEFT JOIN (SELECT le.source_id AS count_id, "
                       "SUM(CASE WHEN le.direction = 'in' THEN CAST(le.amount AS REAL) ELSE -CAST(le.amount AS REAL) END) AS net "
                       "FROM ledger_entries le WHERE ") +
        standingAdjustmentsWhere() +
        QStringLiteral(" GROUP BY le.source_id) adj ON adj.count_id = cc.id "
                       "WHERE cc.organization_id = ? AND cc.is_primary = 0 AND cc.deleted_at IS NULL "
                       "AND (adj.count_id IS NOT NULL OR NOT EXISTS (SELECT 1 FROM ledger_entries a WHERE a.organization_id = ? "
                       "AND a.source_type = ? AND a.kind = ? AND a.source_id = cc.id)) "
                       "ORDER BY cc.counted_at DESC, cc.created_at DESC LIMIT 50");
    // The four values of the subquery come first, as it stands first in the text. The outer
    // condition takes the next pharmacy id, and the last lookup takes the remaining three values.
    QVariantList params = standingAdjustmentsParams(organizationId);
    params << organizationId << organizationId << QStringLiteral("CashboxCount") << QStringLiteral("count_adjustment");
    return MoneyDb::open().watch(sql, params, options, parent);
}

QList<CashboxCountModel> CashboxCountsService::mapHistory(const syncdb::Rows &rows)
{
    QList<CashboxCountModel> list;
    // The ledger's figure replaces the stored total where the query supplies it. A count saved
    // with -20 and +5 has a stored total of -15; once the -20 is reversed, it shows 5.
    for (const syncdb::Row &r : rows) {
        CashboxCountModel count = CashboxCountModel::fromMap(r);
        // What the ledger still holds of the count; none posted: nothing was over or short.
        if (r.contains(QStringLiteral("standing_variance")))
            count.totalVariance = CashboxCountValues::_asDouble(r.value(QStringLiteral("standing_variance")));
        list << count;
    }
    return list;
}
