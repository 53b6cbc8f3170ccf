/*
 * Keeps what employees owe as rows of employee_transactions, where debits raise a balance and
 * credits lower it. No running balance is updated on a write: the balances query sums the live
 * rows on every call, and the total is taken from those lines. An advance and a settlement share
 * one write path, which in a single transaction inserts the movement, its money-ledger entry and
 * the employee's last-activity stamp. The source type and the movement's id tie the two ledgers
 * together, and a deletion uses the same pair to take both sides out.
 */
#include "services/financial_statements/employee_advances_service.h"

#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {
// These two words are both stored in transaction_type and bound into the balance query, so a
// changed spelling would make older rows count as 0.
const QString kDebit = QStringLiteral("debit");
const QString kCredit = QStringLiteral("credit");
// Written on the ledger entry at insert and passed again at deletion; the two must stay equal for
// a movement's entries to be found.
const QString kSourceType = QStringLiteral("EmployeeTransaction");

// One NaN or infinity would spoil every sum it enters, so such a value counts as 0.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

// Each employee's sum is one range of et_employee (which holds every column it reads), so the lines
// need neither the table's rows nor a sort of every movement by employee.
namespace {
// The balances, each movement up to the instant when `upToInstant` (which binds one more value after
// the two types).
QString balancesQuery(bool upToInstant)
{
    // A debit adds its amount less its discount, a credit subtracts the same, and another type
    // adds nothing: a debit of 100 with discount 10 and a credit of 40 give 90 - 40 = 50. A
    // missing discount is 0, and an employee without movements gets 0 from the outer COALESCE. The
    // instant is compared as text, so it must have the format of created_at; a row without
    // created_at counts as an empty string and so falls before any instant. The instant's
    // condition has to stay inside the subquery, or employees would drop out instead of movements.
    return QStringLiteral(
               "SELECT e.id AS employee_id, COALESCE(e.user_id, '') AS user_id, "
               "COALESCE(NULLIF(TRIM(u.name), ''), '—') AS name, COALESCE(e.max_balance_limit, 0) AS max_balance_limit, "
               "COALESCE((SELECT SUM(CASE WHEN et.transaction_type = ? THEN CAST(et.amount AS REAL) - COALESCE(CAST(et.discount AS REAL), 0) "
               "WHEN et.transaction_type = ? THEN -(CAST(et.amount AS REAL) - COALESCE(CAST(et.discount AS REAL), 0)) ELSE 0 END) "
               "FROM employee_transactions et WHERE et.employee_id = e.id AND et.deleted_at IS NULL") +
           (upToInstant ? QStringLiteral(" AND COALESCE(et.created_at, '') <= ?") : QString()) +
           QStringLiteral("), 0) AS balance "
                          "FROM employees e "
                          "LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
                          "WHERE e.organization_id = ? AND e.deleted_at IS NULL "
                          "ORDER BY balance DESC, name ASC");
}
} // namespace

// The form without an instant takes three values in this order: debit type, credit type, pharmacy.
const QString EmployeeAdvancesService::balancesSql = balancesQuery(false);

EmployeeAdvanceBalance EmployeeAdvanceBalance::fromRow(const QVariantMap &row)
{
    EmployeeAdvanceBalance b;
    b.balance = finiteOrZero(RowValues::toDouble(row.value(QStringLiteral("balance"))));
    b.employeeId = RowValues::toText(row.value(QStringLiteral("employee_id")));
    b.maxBalanceLimit = finiteOrZero(RowValues::toDouble(row.value(QStringLiteral("max_balance_limit"))));
    // SQLite's TRIM strips only spaces while trimmed() strips all whitespace, so a name of tabs
    // alone passes the query and becomes the dash here.
    const QString name = RowValues::toText(row.value(QStringLiteral("name"))).trimmed();
    b.name = name.isEmpty() ? QStringLiteral("—") : name;
    b.userId = RowValues::toText(row.value(QStringLiteral("user_id")));
    return b;
}

EmployeeAdvanceMovement EmployeeAdvanceMovement::fromRow(const QVariantMap &row)
{
    EmployeeAdvanceMovement m;
    m.amount = finiteOrZero(RowValues::toDouble(row.value(QStringLiteral("amount"))));
    m.description = RowValues::toOptionalText(row.value(QStringLiteral("description")));
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    // A missing or unreadable date shows as the present moment, so occurredAt is always set; the
    // row's place in the list still comes from the stored text.
    m.occurredAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("created_at"))).value_or(Clock::now());
    m.type = RowValues::toText(row.value(QStringLiteral("transaction_type")));
    return m;
}

QCoro::Task<QList<EmployeeAdvanceBalance>> EmployeeAdvancesService::listBalances(QString organizationId, std::optional<QString> asOfIso)
{
    // The placeholders are positional, so the values follow the order of the SQL text: the two
    // types, then the instant if there is one, then the pharmacy. The same test on asOfIso picks
    // the query below, which keeps the count of values and placeholders equal.
    QVariantList params;
    params << kDebit << kCredit;
    if (asOfIso)
        params << *asOfIso;
    params << organizationId;
    const QString sql = asOfIso ? balancesQuery(true) : balancesSql;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    QList<EmployeeAdvanceBalance> lines;
    lines.reserve(rows.size());
    for (const QVariantMap &row : rows)
        lines << EmployeeAdvanceBalance::fromRow(row);
    co_return lines;
}

// Balances are not netted between employees: lines of 120, -50 and 30 give 150, not 100, because
// what the pharmacy owes one employee does not reduce another's debt. Balances within the
// tolerance are left out too.
double EmployeeAdvancesService::totalOutstandingOf(const QList<EmployeeAdvanceBalance> &lines)
{
    double total = 0;
    for (const EmployeeAdvanceBalance &line : lines)
        if (Money::exceedsTolerance(line.balance))
            total += line.balance;
    return total;
}

QCoro::Task<double> EmployeeAdvancesService::totalOutstanding(QString organizationId, std::optional<QString> asOfIso)
{
    const QList<EmployeeAdvanceBalance> lines = co_await listBalances(organizationId, asOfIso);
    co_return totalOutstandingOf(lines);
}

// The id breaks ties between movements of the same instant, so the order, and which rows fall
// within the limit, stays the same from call to call.
QCoro::Task<QList<EmployeeAdvanceMovement>> EmployeeAdvancesService::movements(QString employeeId, QString organizationId)
{
    QVariantList params;
    params << organizationId << employeeId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT id, transaction_type, amount, created_at, description FROM employee_transactions "
                       "WHERE organization_id = ? AND employee_id = ? AND deleted_at IS NULL "
                       "ORDER BY created_at DESC, id DESC LIMIT 100"),
        params);
    QList<EmployeeAdvanceMovement> list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list << EmployeeAdvanceMovement::fromRow(row);
    co_return list;
}

// Goes through record() as a debit with money leaving the wallet; the employee's last-payment
// columns stay as they are.
QCoro::Task<QString> EmployeeAdvancesService::grantAdvance(double amount, std::optional<QString> bankId, QString description,
                                                           QString employeeId, QDateTime date, std::optional<QString> organizationBankId,
                                                           QString organizationId, QString userId, QString walletKind)
{
    co_return co_await record(true, amount, bankId, description, employeeId, date, organizationBankId, organizationId, userId,
                              walletKind);
}

// The mirror of an advance: a credit with money entering the wallet, which also counts as the
// employee's latest payment.
QCoro::Task<QString> EmployeeAdvancesService::settleAdvance(double amount, std::optional<QString> bankId, QString description,
                                                            QString employeeId, QDateTime date, std::optional<QString> organizationBankId,
                                                            QString organizationId, QString userId, QString walletKind)
{
    co_return co_await record(false, amount, bankId, description, employeeId, date, organizationBankId, organizationId, userId,
                              walletKind);
}

QCoro::Task<QString> EmployeeAdvancesService::record(bool advance, double amount, std::optional<QString> bankId, QString description,
                                                     QString employeeId, QDateTime date, std::optional<QString> organizationBankId,
                                                     QString organizationId, QString userId, QString walletKind)
{
    // The amount must be positive for both kinds, since the direction is carried by the type and
    // never by the sign. The checks run before the database is opened, so a refused call writes
    // nothing.
    if (!std::isfinite(amount) || !Money::exceedsTolerance(amount))
        throw std::invalid_argument("Amount must be positive");
    if (!advance && walletKind.trimmed().isEmpty())
        throw std::invalid_argument("A settlement needs a wallet");
    MoneyDb::open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    // The movement's own date goes into created_at, which the balances up to an instant compare,
    // while updated_at takes the time of writing. A movement entered today for last week therefore
    // counts in last week's balance.
    const QString dateIso = LocalIso::format(date);
    // The body captures by reference and may be suspended at each co_await. It is kept in a named
    // local, and the write is awaited before this coroutine returns, so the captures outlive every
    // step.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        params << id << organizationId << employeeId << amount << (advance ? kDebit : kCredit) << description << dateIso << now;
        co_await tx.execute(QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, "
                                           "transaction_type, description, discount, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                            params);
        // The entry carries the movement's id as its source and the same amount and date, so both
        // ledgers agree at any instant. An advance of 200 is a debit of 200 here and 200 out of
        // the wallet.
        const LedgerInsert entry =
            LedgerInsert::forSource(kSourceType, id, organizationId, userId, amount, date, description, QStringLiteral("employee_advance"),
                                    advance ? QStringLiteral("out") : QStringLiteral("in"), walletKind, bankId, organizationBankId);
        LedgerService ledger;
        // Passing tx keeps the ledger entry in the same transaction as the movement, so one cannot
        // be stored without the other.
        co_await ledger.insert(entry, &tx);
        const std::optional<double> payment = advance ? std::nullopt : std::optional<double>(amount);
        co_await _stampActivity(date, employeeId, organizationId, tx, payment);
    };
    // The id is returned only once the transaction has completed; a failure leaves as an exception
    // instead.
    co_await MoneyDb::open().writeTransaction(body);
    co_return id;
}

// Runs inside the caller's transaction, so the stamp stands or falls with the movement. It stores
// the movement's date, not the time of writing, as the last activity.
QCoro::Task<void> EmployeeAdvancesService::_stampActivity(QDateTime date, QString employeeId, QString organizationId,
                                                          syncdb::WriteContext &tx, std::optional<double> paymentAmount)
{
    const QString dateIso = LocalIso::format(date);
    QVariantList params;
    QString sql = QStringLiteral("UPDATE employees SET last_transaction_at = ?, updated_at = ?");
    params << dateIso << LocalIso::now();
    // Each piece of SQL is appended together with its values, which keeps the positional order
    // right: two values, two more for a payment, then the two of the WHERE.
    if (paymentAmount) {
        sql += QStringLiteral(", last_payment_at = ?, last_payment_amount = ?");
        params << dateIso << *paymentAmount;
    }
    sql += QStringLiteral(" WHERE id = ? AND organization_id = ?");
    params << employeeId << organizationId;
    co_await tx.execute(sql, params);
}

QCoro::Task<void> EmployeeAdvancesService::softDelete(QString id, std::optional<QString> organizationId)
{
    MoneyDb::open();
    const std::optional<QString> org = MoneyDb::organizationOr(organizationId);
    if (!org)
        throw std::invalid_argument("No pharmacy selected");
    // The movement and its ledger entries are handed over in one call, because removing only one
    // side would leave the wallet and the employee's balance in disagreement.
    co_await LedgerService().softDeleteWithEntries(QStringLiteral("employee_transactions"), id, kSourceType, *org);
}
