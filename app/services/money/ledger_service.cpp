/*
 * Records money movements in ledger_entries and adds them up. insert turns the acting id into a
 * users.id before it binds the row; the update and soft-delete methods change existing rows inside
 * a write transaction, which softDeleteWithEntries opens itself and the others take from the
 * caller. The sum methods build a condition and its values and pass both to _sum, which reads
 * outside a transaction and signs each amount by its direction. Values are bound by position, so a
 * condition and its parameter have to be added in the same order.
 */
#include "services/money/ledger_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {
// An absent value is bound as SQL NULL, which keeps it distinct from an empty text.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

void appendOrganization(QString &sql, QVariantList &params, const std::optional<QString> &organizationId)
{
    // The condition goes at the end of the text and its value at the end of params, so the
    // statement must be otherwise complete when this is called. With no pharmacy given or
    // selected, the SQL stays as it was.
    if (const std::optional<QString> org = MoneyDb::organizationOr(organizationId)) {
        sql += QStringLiteral(" AND organization_id = ?");
        params << *org;
    }
}
} // namespace

// Tries the id as an employee first and takes the linked user_id. An employee without a link does
// not end the search: the same id is then looked up in users. If both fail it throws, so insert
// writes no row without a resolved user. Reading through tx keeps both lookups in the caller's
// transaction.
QCoro::Task<QString> LedgerService::_resolveUserId(QString actingId, syncdb::WriteContext *tx)
{
    QVariantList params;
    params << actingId;
    const syncdb::Rows employee =
        co_await MoneyDb::getAll(tx, QStringLiteral("SELECT user_id FROM employees WHERE id = ? LIMIT 1"), params);
    if (!employee.isEmpty()) {
        const QString linked = RowValues::toText(employee.first().value(QStringLiteral("user_id")));
        // A NULL or empty user_id counts as no link.
        if (!linked.isEmpty())
            co_return linked;
    }
    const syncdb::Rows user = co_await MoneyDb::getAll(tx, QStringLiteral("SELECT id FROM users WHERE id = ? LIMIT 1"), params);
    if (!user.isEmpty())
        co_return actingId;
    throw std::logic_error(("LedgerService.insert: cannot resolve a users.id from id=" + actingId +
                            " (neither an employees.id with a linked user_id nor a users.id)")
                               .toStdString());
}

// Copies the values as given; the check for a finite amount happens later, in insert. Many
// neighbouring parameters are of type QString, so two swapped arguments still compile: check the
// order at each call. The direction carries the sign, so an outflow of 30 is passed as amount 30
// with "out".
LedgerInsert LedgerInsert::forSource(const QString &sourceType, const QString &sourceId, const QString &organizationId,
                                     const QString &actingId, double amount, const QDateTime &at, const QString &description,
                                     const QString &kind, const QString &direction, const QString &walletKind,
                                     const std::optional<QString> &bankId, const std::optional<QString> &organizationBankId)
{
    LedgerInsert entry;
    entry.bankId = bankId;
    entry.description = description;
    entry.direction = direction;
    entry.kind = kind;
    entry.occurredAt = at;
    entry.amount = amount;
    entry.organizationId = organizationId;
    entry.actingId = actingId;
    entry.walletKind = walletKind;
    entry.organizationBankId = organizationBankId;
    entry.sourceType = sourceType;
    entry.sourceId = sourceId;
    return entry;
}

QCoro::Task<QString> LedgerService::insert(LedgerInsert entry, syncdb::WriteContext *tx)
{
    // NaN or infinity in one row would spoil each sum that includes it, so it is refused before
    // anything is read or written.
    if (!std::isfinite(entry.amount))
        throw std::invalid_argument("LedgerService.insert: amount must be a finite number");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    // Without a transaction, a database that is not open is reported here, before the user lookup
    // starts.
    if (!tx)
        MoneyDb::open();
    const QString userId = co_await _resolveUserId(entry.actingId, tx);
    QVariantList params;
    // The order matches the column list of the INSERT below. The 0 and the empty QVariant fill
    // is_reversal and reverses_id, and the last two values give created_at and updated_at the same
    // time.
    params << id << entry.organizationId << LocalIso::format(entry.occurredAt) << entry.kind << entry.walletKind
           << textOrNull(entry.bankId) << textOrNull(entry.organizationBankId) << entry.direction << entry.amount
           << userId << textOrNull(entry.sourceType) << textOrNull(entry.sourceId) << textOrNull(entry.description)
           << 0 << QVariant() << now << now;
    co_await MoneyDb::execute(
        tx,
        QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                       "organization_bank_id, direction, amount, user_id, source_type, source_id, description, "
                       "is_reversal, reverses_id, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        params);
    co_return id;
}

// The text in where becomes part of the SQL, so values belong in params and not in the text. An
// "in" of 100 and an "out" of 30 give 70. SUM over no rows is NULL, which COALESCE turns into 0.
QCoro::Task<double> LedgerService::_sum(QString where, QVariantList params)
{
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr, QStringLiteral("SELECT COALESCE(SUM(%1), 0) AS s FROM ledger_entries WHERE %2").arg(kSignedAmount, where),
        params);
    co_return rows.isEmpty() ? 0.0 : RowValues::toDouble(rows.first().value(QStringLiteral("s")));
}

QCoro::Task<double> LedgerService::signedSum(QString organizationId, SumFilter filter)
{
    QString where = QStringLiteral("organization_id = ? AND deleted_at IS NULL");
    QVariantList params;
    params << organizationId;
    // Adds a condition together with its value, or neither, which keeps placeholders and
    // parameters in step whatever fields of the filter are set.
    const auto add = [&](const std::optional<QString> &value, const char *condition) {
        if (!value)
            return;
        where += QLatin1String(condition);
        params << *value;
    };
    add(filter.walletKind, " AND wallet_kind = ?");
    add(filter.kind, " AND kind = ?");
    add(filter.fromIso, " AND occurred_at >= ?");
    // The lower bound includes its moment and this one leaves it out, so two periods that share a
    // boundary count a row at that exact time once, in the later period. The times are compared as
    // stored text, so the bounds need the format of occurred_at.
    add(filter.toIso, " AND occurred_at < ?");
    add(filter.asOfIso, " AND occurred_at <= ?");
    add(filter.userId, " AND user_id = ?");
    co_return co_await _sum(where, params);
}

QCoro::Task<double> LedgerService::cashSum(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    co_return co_await _sum(QStringLiteral("organization_id = ? AND deleted_at IS NULL AND wallet_kind = 'cash'"), params);
}

// A given accountId decides alone and bankId is then not used; without it the sum covers the
// bank's rows whatever their account.
QCoro::Task<double> LedgerService::bankSum(QString organizationId, QString bankId, std::optional<QString> accountId)
{
    QVariantList params;
    params << organizationId;
    QString where = QStringLiteral("organization_id = ? AND deleted_at IS NULL AND wallet_kind = 'bank'");
    if (accountId) {
        where += QStringLiteral(" AND organization_bank_id = ?");
        params << *accountId;
    } else {
        where += QStringLiteral(" AND bank_id = ?");
        params << bankId;
    }
    co_return co_await _sum(where, params);
}

// Rows already deleted are left out by the last condition, so a second call keeps their first
// deletion time.
QCoro::Task<void> LedgerService::softDeleteBySource(QString sourceId, QString sourceType, syncdb::WriteContext &tx,
                                                    std::optional<QString> organizationId)
{
    const QString now = LocalIso::now();
    QVariantList params;
    params << now << now << sourceType << sourceId;
    QString sql = QStringLiteral("UPDATE ledger_entries SET deleted_at = ?, updated_at = ? "
                                 "WHERE source_type = ? AND source_id = ? AND deleted_at IS NULL");
    appendOrganization(sql, params, organizationId);
    co_await tx.execute(sql, params);
}

// The callback captures the arguments by reference. They live in this coroutine's frame, which
// stays alive because the transaction is awaited below. An exception from either update leaves the
// callback, so the two changes belong to one unit.
QCoro::Task<void> LedgerService::softDeleteWithEntries(QString table, QString id, QString sourceType, QString organizationId)
{
    const QString now = LocalIso::now();
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        params << now << now << id << organizationId;
        // A table name cannot be bound as a parameter, so it is put into the text; the values are
        // still bound.
        co_await tx.execute(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ? "
                                           "AND deleted_at IS NULL")
                                .arg(table),
                            params);
        co_await softDeleteBySource(id, sourceType, tx, organizationId);
    };
    co_await MoneyDb::open().writeTransaction(body);
}

// Replaces the wallet, both bank columns and the description along with the amount. An absent
// optional is written as NULL rather than left as it was, so callers must pass the values they
// want to keep. The row's direction, kind and occurred_at are not touched.
QCoro::Task<void> LedgerService::updateBySource(double amount, std::optional<QString> bankId,
                                                std::optional<QString> description, std::optional<QString> accountId,
                                                QString sourceId, syncdb::WriteContext &tx, QString walletKind,
                                                std::optional<QString> organizationId)
{
    if (!std::isfinite(amount))
        throw std::invalid_argument("LedgerService.updateBySource: amount must be a finite number");
    QVariantList params;
    params << amount << walletKind << textOrNull(bankId) << textOrNull(accountId) << textOrNull(description)
           << LocalIso::now() << sourceId;
    // The source type is fixed in the condition, so rows of another source with the same source_id
    // stay unchanged.
    QString sql = QStringLiteral("UPDATE ledger_entries SET amount = ?, wallet_kind = ?, bank_id = ?, "
                                 "organization_bank_id = ?, description = ?, updated_at = ? "
                                 "WHERE source_type = 'Expense' AND source_id = ? AND deleted_at IS NULL");
    appendOrganization(sql, params, organizationId);
    co_await tx.execute(sql, params);
}

// Sets direction next to amount because the sums take the sign from direction: changing 50 "in" to
// 20 "out" moves the total from +50 to -20.
QCoro::Task<void> LedgerService::updateAmountById(QString id, double amount, QString direction, QString atIso,
                                                  syncdb::WriteContext &tx, QString organizationId)
{
    if (!std::isfinite(amount))
        throw std::invalid_argument("LedgerService.updateAmountById: amount must be a finite number");
    QVariantList params;
    params << amount << direction << atIso << id << organizationId;
    co_await tx.execute(QStringLiteral("UPDATE ledger_entries SET amount = ?, direction = ?, updated_at = ? "
                                       "WHERE id = ? AND organization_id = ?"),
                        params);
}

// Unlike softDeleteBySource it takes the time from the caller, who can stamp several rows of one
// change alike.
QCoro::Task<void> LedgerService::softDeleteById(QString id, QString atIso, syncdb::WriteContext &tx, QString organizationId)
{
    QVariantList params;
    params << atIso << atIso << id << organizationId;
    co_await tx.execute(QStringLiteral("UPDATE ledger_entries SET deleted_at = ?, updated_at = ? "
                                       "WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                        params);
}

// Reads through the caller's transaction, so the answer takes in what that transaction has already
// written. A soft-deleted entry does not count as existing.
QCoro::Task<bool> LedgerService::existsForSource(QString organizationId, QString sourceId, syncdb::WriteContext &tx)
{
    QVariantList params;
    params << organizationId << sourceId;
    const syncdb::Rows rows = co_await tx.getAll(
        QStringLiteral("SELECT 1 AS x FROM ledger_entries WHERE organization_id = ? AND source_type = 'Expense' "
                       "AND source_id = ? AND deleted_at IS NULL LIMIT 1"),
        params);
    co_return !rows.isEmpty();
}
