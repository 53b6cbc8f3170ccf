/*
 * Moves money between cash and bank wallets by writing a pair of ledger rows and shifting the
 * stored opening balance of each bank account found. Both transfer methods run their work in one
 * write transaction: they first resolve bank sides to rows of organization_banks, then insert the
 * outgoing and incoming rows under a shared transfer id, then update the openings. The removal
 * variant also checks the balance against the caller's figure and ends by marking the source
 * account deleted. The opening update writes an absolute figure, so the row must be read in the
 * same transaction before it.
 */
#include "services/money/wallet_transfer_service.h"

#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/banks_service.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {
bool blank(const std::optional<QString> &v)
{
    return !v || v->trimmed().isEmpty();
}

// The account id wins over the bank id. A side with neither gives an empty key, so two cash sides
// compare equal and a cash-to-cash transfer is refused.
QString sideKey(const WalletSide &side)
{
    if (side.accountId)
        return *side.accountId;
    return side.bankId.value_or(QString());
}

// Stores the finished figure, not a difference: the caller works it out from the opening that
// _resolvePivot read through the same tx. The parameters are bound by position and must keep the
// order of the placeholders.
QCoro::Task<void> moveOpening(const _PivotRef &pivot, double newValue, QString organizationId, QString now,
                              syncdb::WriteContext &tx)
{
    QVariantList params;
    params << newValue << now << pivot.id << organizationId;
    co_await tx.execute(QStringLiteral("UPDATE organization_banks SET opening_balance = ?, updated_at = ? WHERE id = ? "
                                       "AND organization_id = ?"),
                        params);
}
} // namespace

// Finds the live account row of a bank side. The account id is tried first, and the bank id counts
// only when the account id is missing or blank. With both blank, or with no active row matching,
// the result is empty and the caller decides what that means. A null opening balance reads as 0.
QCoro::Task<std::optional<_PivotRef>> WalletTransferService::_resolvePivot(QString organizationId, std::optional<QString> bankId,
                                                                           std::optional<QString> accountId,
                                                                           syncdb::WriteContext &tx)
{
    QString sql = QStringLiteral("SELECT id, bank_id, COALESCE(opening_balance, 0) AS opening FROM organization_banks "
                                 "WHERE organization_id = ? AND is_active = 1 AND deleted_at IS NULL");
    QVariantList params;
    params << organizationId;
    if (!blank(accountId)) {
        sql += QStringLiteral(" AND id = ?");
        params << *accountId;
    } else if (!blank(bankId)) {
        sql += QStringLiteral(" AND bank_id = ?");
        params << *bankId;
    } else {
        co_return std::nullopt;
    }
    sql += QStringLiteral(" LIMIT 1");
    const syncdb::Rows rows = co_await tx.getAll(sql, params);
    if (rows.isEmpty())
        co_return std::nullopt;
    _PivotRef pivot;
    pivot.id = RowValues::toText(rows.first().value(QStringLiteral("id")));
    pivot.bankId = RowValues::toText(rows.first().value(QStringLiteral("bank_id")));
    pivot.openingBalance = RowValues::toDouble(rows.first().value(QStringLiteral("opening")));
    co_return pivot;
}

QCoro::Task<QString> WalletTransferService::transfer(WalletSide destination, std::optional<QString> note,
                                                     QString organizationId, double amount, WalletSide source,
                                                     QString actingId)
{
    // The finite check also stops NaN and infinity. The threshold is exclusive: 0.005 is refused,
    // 0.01 passes.
    if (!std::isfinite(amount) || !(amount > 0.005))
        throw std::invalid_argument("Transfer amount must be positive");
    if (source.walletKind == destination.walletKind && sideKey(source) == sideKey(destination))
        throw std::invalid_argument("Source and destination must differ");
    MoneyDb::open();
    const QString transferId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One instant serves both ledger rows and the updated_at stamps, so the two halves of a
    // transfer carry the same time.
    const QDateTime moment = Clock::now();
    const QString now = LocalIso::format(moment);
    const std::optional<QString> description =
        note && !note->trimmed().isEmpty() ? std::optional<QString>(note->trimmed()) : std::nullopt;
    // The body captures locals and parameters by reference. They stay alive because this coroutine
    // awaits the whole transaction before it returns.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        std::optional<_PivotRef> from, to;
        if (source.walletKind == QLatin1String("bank"))
            from = co_await _resolvePivot(organizationId, source.bankId, source.accountId, tx);
        if (destination.walletKind == QLatin1String("bank"))
            to = co_await _resolvePivot(organizationId, destination.bankId, destination.accountId, tx);
        LedgerService ledger;
        LedgerInsert out;
        // The resolved row supplies the bank id, so a caller that gave just an account id still
        // gets a ledger row naming its bank.
        out.bankId = from ? std::optional<QString>(from->bankId) : source.bankId;
        out.organizationBankId = from ? std::optional<QString>(from->id) : std::nullopt;
        out.description = description;
        out.direction = QStringLiteral("out");
        out.kind = QStringLiteral("transfer_out");
        out.occurredAt = moment;
        out.amount = amount;
        out.organizationId = organizationId;
        out.actingId = actingId;
        out.walletKind = source.walletKind;
        out.sourceType = QStringLiteral("WalletTransfer");
        out.sourceId = transferId;
        co_await ledger.insert(out, &tx);
        // Copying the outgoing row keeps the amount, time, description and transfer id identical;
        // the fields set below are those that differ by side.
        LedgerInsert in = out;
        in.bankId = to ? std::optional<QString>(to->bankId) : destination.bankId;
        in.organizationBankId = to ? std::optional<QString>(to->id) : std::nullopt;
        in.direction = QStringLiteral("in");
        in.kind = QStringLiteral("transfer_in");
        in.walletKind = destination.walletKind;
        co_await ledger.insert(in, &tx);
        // Moving 50 from an account with opening 200 to one with opening 20 stores 150 and 70. A
        // cash side has no account row, so its ledger row is its whole effect.
        if (from)
            co_await moveOpening(*from, from->openingBalance - amount, organizationId, now, tx);
        if (to)
            co_await moveOpening(*to, to->openingBalance + amount, organizationId, now, tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return transferId;
}

QCoro::Task<void> WalletTransferService::transferAndRemove(WalletSide destination, QString organizationId,
                                                           std::optional<QString> sourceBankId, double amount,
                                                           QString sourceAccountId, QString actingId)
{
    // Zero and negative figures are accepted here, unlike in transfer, because an empty or
    // overdrawn account can also be removed.
    if (!std::isfinite(amount))
        throw std::invalid_argument("Transfer amount must be a finite number");
    MoneyDb::open();
    const QDateTime moment = Clock::now();
    const QString now = LocalIso::format(moment);
    const QString transferId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const std::optional<_PivotRef> from = co_await _resolvePivot(organizationId, sourceBankId, sourceAccountId, tx);
        if (!from)
            throw std::logic_error("Source bank pivot not found");
        // The balance the delete sheet showed must still hold: re-read it here with the bank balance key rule.
        const double current = co_await BanksService().accountBalance(organizationId, from->id, tx);
        // A mismatch throws before anything is written, so a stale figure neither moves money nor
        // removes the account.
        if (!Money::equals(current, amount))
            throw std::logic_error(kBalanceMoved.toStdString());
        std::optional<_PivotRef> to;
        if (destination.walletKind == QLatin1String("bank") && (!blank(destination.bankId) || !blank(destination.accountId)))
            to = co_await _resolvePivot(organizationId, destination.bankId, destination.accountId, tx);
        // A zero balance skips the ledger rows and the opening updates; the account is still
        // marked deleted below.
        if (!Money::isZero(amount)) {
            const bool positive = amount > 0;
            LedgerService ledger;
            LedgerInsert out;
            out.bankId = from->bankId;
            out.organizationBankId = from->id;
            out.description = kRemovalDescription;
            // The ledger amount is stored without its sign, so the direction carries it. For a
            // balance of -30 the source gets an "in" row of 30 and the destination an "out" row of
            // 30, while the kinds stay transfer_out and transfer_in.
            out.direction = positive ? QStringLiteral("out") : QStringLiteral("in");
            out.kind = QStringLiteral("transfer_out");
            out.occurredAt = moment;
            out.amount = std::fabs(amount);
            out.organizationId = organizationId;
            out.actingId = actingId;
            out.walletKind = QStringLiteral("bank");
            out.sourceType = QStringLiteral("WalletTransfer");
            out.sourceId = transferId;
            co_await ledger.insert(out, &tx);
            LedgerInsert in = out;
            in.bankId = destination.bankId;
            in.organizationBankId = to ? std::optional<QString>(to->id) : std::nullopt;
            in.direction = positive ? QStringLiteral("in") : QStringLiteral("out");
            in.kind = QStringLiteral("transfer_in");
            in.walletKind = destination.walletKind;
            co_await ledger.insert(in, &tx);
            // The signed amount is used here, not its absolute value. With -30, a source opening
            // of 10 becomes 40 and a destination opening of 100 becomes 70.
            co_await moveOpening(*from, from->openingBalance - amount, organizationId, now, tx);
            if (to)
                co_await moveOpening(*to, to->openingBalance + amount, organizationId, now, tx);
        }
        // The row is kept and only marked, and _resolvePivot no longer finds it afterwards.
        QVariantList params;
        params << now << now << from->id << organizationId;
        co_await tx.execute(QStringLiteral("UPDATE organization_banks SET is_active = 0, deleted_at = ?, updated_at = ? "
                                           "WHERE id = ? AND organization_id = ?"),
                            params);
    };
    co_await MoneyDb::open().writeTransaction(body);
}

// Marks the account deleted without checking its balance, writing ledger rows or moving its
// opening. The deleted_at condition makes a repeated call change nothing, so the first deletion
// time is kept.
QCoro::Task<void> WalletTransferService::deactivateBankPivot(QString accountId, QString organizationId)
{
    const QString now = LocalIso::now();
    QVariantList params;
    params << now << now << accountId << organizationId;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("UPDATE organization_banks SET is_active = 0, deleted_at = ?, updated_at = ? "
                                             "WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                              params);
}
