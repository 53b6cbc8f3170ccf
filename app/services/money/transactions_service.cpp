/*
 * Keeps the running accounts of customers, suppliers and employees as debit and credit rows, and
 * derives balances from those rows instead of storing them. Creating a customer or supplier row
 * also stamps the party's own row with its latest activity. Opening balances are ordinary rows
 * recognised by their description: the set methods first move or delete the existing ones through
 * _moveSignedOpening, and insert a new row when that asks for one. The last part looks for
 * customer rows with an unknown type, and purges those without a customer together with their
 * queued uploads.
 */
#include "services/money/transactions_service.h"

#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/money_db.h"

#include <QDebug>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

// Empty until other code assigns it; purgeOrphanCustomerTransactionsLocally tests it before use
// and skips that step when it is empty.
std::function<QCoro::Task<void>(QString, QString)> TransactionsService::removeParkedByRowId;

namespace {
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Throws when the value is empty or consists of whitespace; name appears in the message.
void requireNonBlank(const QString &value, const char *name)
{
    if (value.trimmed().isEmpty())
        throw std::invalid_argument(std::string("Invalid argument (") + name + "): must not be empty");
}

// Has three placeholders because _findOpening binds one value for each entry of kOpeningLabels.
// Adding or removing a label means changing this text too, or the bound values no longer fit the
// statement.
QString labelsPlaceholders()
{
    return QStringLiteral("description IN (?, ?, ?)");
}

// Appends the pharmacy condition when one is known.
void keepToOrganization(QString &sql, QVariantList &params, const std::optional<QString> &org)
{
    // Must run before ORDER BY or LIMIT is added, since the condition is appended to the end of
    // the text. A blank or absent org falls back to the selected pharmacy.
    if (const std::optional<QString> id = MoneyDb::organizationOr(org)) {
        sql += QStringLiteral(" AND organization_id = ?");
        params << *id;
    }
}
// The columns a new customer or supplier row shares: a new id, the pharmacy, the amount and type,
// the words, the discount, the employee, the bank flag and its times (a back-dated row keeps the
// time it is dated to).
template <typename Row>
void fillPartyRow(Row &t, const QString &organizationId, double amount, QString type, std::optional<QString> description,
                  decltype(Row::discount) discount, std::optional<QString> employeeId, bool isVisa,
                  const std::optional<QDateTime> &createdAt)
{
    t.id = newId();
    t.organizationId = organizationId;
    t.amount = amount;
    t.transactionType = std::move(type);
    t.description = std::move(description);
    t.discount = discount;
    t.employeeId = std::move(employeeId);
    t.isVisa = isVisa;
    // Set before createdAt, which copies it when no date was given. A new row then has two equal
    // times, while a back-dated one has an older createdAt and the present updatedAt.
    t.updatedAt = LocalIso::now();
    t.createdAt = createdAt ? LocalIso::format(*createdAt) : t.updatedAt;
}

// Its columns in the order of the inserts below, the party's id third.
template <typename Row>
QVariantList partyRowParams(const Row &t, const QString &partyId, const QVariant &discount)
{
    // The discount comes in separately as a QVariant because a supplier's may be absent and has to
    // be bound as NULL, while a customer's is a plain number. The order here must match the column
    // lists of both inserts.
    QVariantList params;
    params << t.id << t.organizationId << partyId << t.amount << t.transactionType << textOrNull(t.description) << discount
           << textOrNull(t.employeeId) << (t.isVisa ? 1 : 0) << t.createdAt << t.updatedAt;
    return params;
}

} // namespace

// Compares the whole text exactly, against the labels of both lists.
bool TransactionsService::isOpeningLabel(const QString &description)
{
    return kOpeningLabels.contains(description) || kOpeningDebitLabels.contains(description);
}

// Folds the rows into one signed number. The flags say whether a discount enlarges or reduces each
// side, and which side counts as plus. With the customer's flags (true, false, true), a debit of
// 100 with discount 10 adds 90 and a credit of 50 with discount 5 takes off 55, which leaves 35.
double TransactionsService::foldBalance(const syncdb::RowGrid &rows, bool creditPlusDiscount, bool debitPlusDiscount,
                                        bool debitsPositive)
{
    // The positions are looked up once, ahead of the loop, and then used for each row.
    const int typeAt = rows.column(QStringLiteral("transaction_type"));
    const int amountAt = rows.column(QStringLiteral("amount"));
    const int discountAt = rows.column(QStringLiteral("discount"));
    double balance = 0;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QString type = RowValues::toText(rows.at(row, typeAt));
        const double amount = RowValues::toDouble(rows.at(row, amountAt));
        const double discount = RowValues::toDouble(rows.at(row, discountAt));
        // The type is compared exactly; a row with another text leaves the balance as it is.
        if (type == QLatin1String("debit")) {
            const double v = debitPlusDiscount ? amount + discount : amount - discount;
            balance += debitsPositive ? v : -v;
        } else if (type == QLatin1String("credit")) {
            const double v = creditPlusDiscount ? amount + discount : amount - discount;
            balance += debitsPositive ? -v : v;
        }
    }
    return balance;
}

// Moves the party's last activity forward but not back. If the stored time is day 10 and the new
// row is dated day 3, day 10 stays; a row dated day 12 replaces it. The times are compared as
// text, so they must share a format that sorts by time. COALESCE turns a missing time into an
// empty text, which sorts before a real one, so the first row sets it.
QCoro::Task<void> TransactionsService::_stampParty(QString table, QString partyId, QString organizationId, QString movement,
                                                   QString rowTime, double amount, QString now, syncdb::WriteContext *tx)
{
    QVariantList params;
    QString set = QStringLiteral("last_transaction_at = CASE WHEN COALESCE(last_transaction_at, '') > ? "
                                 "THEN last_transaction_at ELSE ? END, updated_at = ?");
    params << rowTime << rowTime << now;
    // Other movements, openings included, change last_transaction_at but leave the last payment
    // alone.
    if (movement == QLatin1String("payment")) {
        // Both conditions read the values before this update: an older back-dated payment moves neither.
        set += QStringLiteral(", last_payment_amount = CASE WHEN COALESCE(last_payment_at, '') <= ? THEN ? "
                              "ELSE last_payment_amount END, last_payment_at = CASE WHEN COALESCE(last_payment_at, '') > ? "
                              "THEN last_payment_at ELSE ? END");
        // Four values for the four placeholders just added: the time for the first test, the
        // amount, then the time for the second test and as the new value. A payment at exactly the
        // stored time passes the first test and so replaces the amount.
        params << rowTime << amount << rowTime << rowTime;
    }
    // Bound last because WHERE follows the whole SET list, whichever parts that list has.
    params << partyId << organizationId;
    co_await MoneyDb::execute(tx, QStringLiteral("UPDATE %1 SET %2 WHERE id = ? AND organization_id = ?").arg(table, set), params);
}

// Gives 0 for a missing row, for an amount that is not a number and for one that is not finite, so
// callers can calculate with the result unchecked. The sign is kept: an opening of -40 stays -40.
double TransactionsService::openingAmountOf(const std::optional<QVariantMap> &row)
{
    if (!row)
        return 0;
    bool ok = false;
    const double v = row->value(QStringLiteral("amount")).toString().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Inserts the row and stamps the customer in the caller's transaction, so both belong to the same
// unit of work. The amount is stored as passed and the side is expressed by the type, so callers
// give a magnitude: a payment of 50 becomes a credit of 50. A movement other than the two tested
// below becomes a debit.
QCoro::Task<CustomerTransaction> TransactionsService::createCustomerTransaction(
    QString customerId, std::optional<QString> description, QString movement, std::optional<QString> employeeId,
    QString organizationId, syncdb::WriteContext &tx, double amount, double discount, bool isVisa,
    std::optional<QDateTime> createdAt)
{
    // The trimmed id is the one stored and stamped, so surrounding spaces cannot detach the row
    // from its customer.
    customerId = customerId.trimmed();
    requireNonBlank(customerId, "customerId");
    organizationId = organizationId.trimmed();
    requireNonBlank(organizationId, "organizationId");
    CustomerTransaction t;
    t.customerId = customerId;
    // A payment, or an opening the pharmacy owes the customer, lowers what the customer owes.
    const bool lowers = movement == QLatin1String("payment") || movement == QLatin1String("opening_credit");
    const QString type = lowers ? QStringLiteral("credit") : QStringLiteral("debit");
    fillPartyRow(t, organizationId, amount, type, description, discount, employeeId, isVisa, createdAt);
    const QVariantList params = partyRowParams(t, t.customerId, t.discount);
    co_await tx.execute(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, "
                                       "transaction_type, description, discount, employee_id, is_visa, created_at, "
                                       "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        params);
    // Passes the row's own time rather than the present one, so a back-dated payment does not pass
    // for the latest.
    co_await _stampParty(QStringLiteral("customers"), t.customerId, t.organizationId, movement, t.createdAt, amount,
                         t.updatedAt, &tx);
    co_return t;
}

// Mirrors createCustomerTransaction with the sides exchanged: here a credit is what the pharmacy
// owes, and a payment is a debit. tx may be null; the insert and the stamp are then two statements
// of their own, so pass a transaction when they must succeed or fail together.
QCoro::Task<SupplierTransaction> TransactionsService::createSupplierTransaction(
    std::optional<QString> description, QString movement, std::optional<double> discount,
    std::optional<QString> employeeId, QString organizationId, QString supplierId, double amount, bool isVisa,
    std::optional<QDateTime> createdAt, syncdb::WriteContext *tx)
{
    supplierId = supplierId.trimmed();
    requireNonBlank(supplierId, "supplierId");
    organizationId = organizationId.trimmed();
    requireNonBlank(organizationId, "organizationId");
    // Reports an unopened database before the row is built.
    if (!tx)
        MoneyDb::open();
    SupplierTransaction t;
    t.supplierId = supplierId;
    // A payment, or an opening the supplier owes the pharmacy, lowers what the pharmacy owes the
    // supplier; the discount may be absent.
    const bool lowers = movement == QLatin1String("payment") || movement == QLatin1String("opening_debit");
    const QString type = lowers ? QStringLiteral("debit") : QStringLiteral("credit");
    fillPartyRow(t, organizationId, amount, type, description, discount, employeeId, isVisa, createdAt);
    // An absent discount is stored as NULL; the balance query reads it back as 0.
    const QVariantList params = partyRowParams(t, t.supplierId, t.discount ? QVariant(*t.discount) : QVariant());
    co_await MoneyDb::execute(tx,
                              QStringLiteral("INSERT INTO supplier_transactions (id, organization_id, supplier_id, amount, "
                                             "transaction_type, description, discount, employee_id, is_visa, created_at, "
                                             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              params);
    co_await _stampParty(QStringLiteral("suppliers"), t.supplierId, t.organizationId, movement, t.createdAt, amount,
                         t.updatedAt, tx);
    co_return t;
}

// Stores transactionType as given, without deriving it from a movement. getEmployeeBalance counts
// the exact texts "debit" and "credit", so a caller has to pass one of these for the row to affect
// the balance. No party row is stamped, and the discount is written as 0.
QCoro::Task<EmployeeTransaction> TransactionsService::createEmployeeTransaction(std::optional<QString> description,
                                                                                QString employeeId, QString organizationId,
                                                                                double amount, QString transactionType)
{
    employeeId = employeeId.trimmed();
    requireNonBlank(employeeId, "employeeId");
    organizationId = organizationId.trimmed();
    requireNonBlank(organizationId, "organizationId");
    MoneyDb::open();
    EmployeeTransaction t;
    t.id = newId();
    t.organizationId = organizationId;
    t.employeeId = employeeId;
    t.amount = amount;
    t.transactionType = transactionType;
    t.description = description;
    t.createdAt = t.updatedAt = LocalIso::now();
    QVariantList params;
    params << t.id << t.organizationId << t.employeeId << t.amount << t.transactionType << textOrNull(t.description) << 0
           << t.createdAt << t.updatedAt;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, "
                                             "transaction_type, description, discount, created_at, updated_at) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              params);
    co_return t;
}

// Builds the query shared by the balances and the debt aging, and appends its values to params in
// placeholder order. table and partyColumn become part of the SQL text, so they must be names
// fixed in the code. created_at is selected on request, yet the rows are sorted by it either way.
QString TransactionsService::_partyRowsSql(const QString &table, const QString &partyColumn, bool withCreatedAt,
                                           const QString &partyId, const Org &organizationId, QVariantList &params)
{
    QString sql = QStringLiteral("SELECT transaction_type, amount, COALESCE(discount, 0) AS discount%1 FROM %2 "
                                 "WHERE %3 = ? AND deleted_at IS NULL")
                      .arg(withCreatedAt ? QStringLiteral(", created_at") : QString(), table, partyColumn);
    params << partyId;
    keepToOrganization(sql, params, organizationId);
    sql += QStringLiteral(" ORDER BY created_at ASC");
    return sql;
}

// Used for debt aging, where the rows go on as maps with their times.
QCoro::Task<syncdb::Rows> TransactionsService::_partyRows(QString table, QString partyColumn, QString partyId,
                                                          Org organizationId, bool withCreatedAt)
{
    QVariantList params;
    const QString sql = _partyRowsSql(table, partyColumn, withCreatedAt, partyId, organizationId, params);
    co_return co_await MoneyDb::getAll(nullptr, sql, params);
}

// Used for the balances: it fetches the same rows as a grid, which foldBalance reads by column
// position, and leaves created_at out.
QCoro::Task<syncdb::RowGrid> TransactionsService::_partyBalanceRows(QString table, QString partyColumn, QString partyId,
                                                                    Org organizationId)
{
    QVariantList params;
    const QString sql = _partyRowsSql(table, partyColumn, false, partyId, organizationId, params);
    co_return co_await MoneyDb::open().getGrid(sql, params);
}

// A positive result is what the customer owes. A discount on a debit reduces the debt, and a
// discount on a credit counts as paid: a payment of 90 with discount 10 settles 100.
QCoro::Task<double> TransactionsService::getCustomerBalance(QString customerId, Org organizationId)
{
    const syncdb::RowGrid rows = co_await _partyBalanceRows(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"),
                                                            customerId, organizationId);
    co_return foldBalance(rows, true, false, true);
}

// A positive result is what the pharmacy owes the supplier. The discount enlarges both sides: a
// credit of 200 followed by a debit of 150 with discount 10 leaves 40.
QCoro::Task<double> TransactionsService::getSupplierBalance(QString supplierId, Org organizationId)
{
    const syncdb::RowGrid rows = co_await _partyBalanceRows(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"),
                                                            supplierId, organizationId);
    co_return foldBalance(rows, true, true, false);
}

// Debits count as plus, and a discount reduces either side.
QCoro::Task<double> TransactionsService::getEmployeeBalance(QString employeeId, Org organizationId)
{
    const syncdb::RowGrid rows = co_await _partyBalanceRows(QStringLiteral("employee_transactions"), QStringLiteral("employee_id"),
                                                            employeeId, organizationId);
    co_return foldBalance(rows, false, false, true);
}

// Finds the oldest live row of one type whose description is one of kOpeningLabels, and returns
// its id and its stored, unsigned amount, or nullopt. Given a tx, it reads inside that
// transaction, so _moveSignedOpening decides on what the transaction has written so far.
QCoro::Task<std::optional<QVariantMap>> TransactionsService::_findOpening(QString table, QString partyColumn,
                                                                          QString partyId, QString type, Org organizationId,
                                                                          syncdb::WriteContext *tx)
{
    QString sql = QStringLiteral("SELECT id, amount FROM %1 WHERE %2 = ? AND deleted_at IS NULL AND transaction_type = ? AND %3")
                      .arg(table, partyColumn, labelsPlaceholders());
    QVariantList params;
    params << partyId << type;
    // The labels are bound after the party and the type because their placeholders stand at that
    // point; the pharmacy's value follows them.
    for (const QString &label : kOpeningLabels)
        params << label;
    keepToOrganization(sql, params, organizationId);
    sql += QStringLiteral(" ORDER BY created_at ASC LIMIT 1");
    const syncdb::Rows rows = co_await MoneyDb::getAll(tx, sql, params);
    if (rows.isEmpty())
        co_return std::nullopt;
    QVariantMap found;
    found.insert(QStringLiteral("id"), rows.first().value(QStringLiteral("id")));
    found.insert(QStringLiteral("amount"), RowValues::toDouble(rows.first().value(QStringLiteral("amount"))));
    co_return found;
}

// Returns the opening with its sign. The usual side is tried first and wins if it exists. For a
// customer, an opening credit of 40 is found on the second try and returned as -40; the stored row
// keeps 40.
QCoro::Task<std::optional<QVariantMap>> TransactionsService::_signedOpening(QString table, QString partyColumn, QString partyId,
                                                                            QString usual, QString other, Org organizationId)
{
    if (std::optional<QVariantMap> row = co_await _findOpening(table, partyColumn, partyId, usual, organizationId, nullptr))
        co_return row;
    std::optional<QVariantMap> row = co_await _findOpening(table, partyColumn, partyId, other, organizationId, nullptr);
    if (row)
        row->insert(QStringLiteral("amount"), -row->value(QStringLiteral("amount")).toDouble());
    co_return row;
}

// For customers a debit is the usual side, so a positive amount is owed by the customer and a
// negative one by the pharmacy.
QCoro::Task<std::optional<QVariantMap>> TransactionsService::findCustomerOpeningTransaction(QString customerId, Org organizationId)
{
    co_return co_await _signedOpening(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"), customerId,
                                     QStringLiteral("debit"), QStringLiteral("credit"), organizationId);
}

// For suppliers the usual side is the credit, so a positive amount is owed by the pharmacy.
QCoro::Task<std::optional<QVariantMap>> TransactionsService::findSupplierOpeningTransaction(QString supplierId, Org organizationId)
{
    co_return co_await _signedOpening(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"), supplierId,
                                     QStringLiteral("credit"), QStringLiteral("debit"), organizationId);
}

namespace {
// Moves an existing opening row to the new amount, or soft-deletes it for 0. False when unchanged.
QCoro::Task<bool> updateOpeningRow(QString table, QVariantMap opening, QString organizationId, double amount,
                                   syncdb::WriteContext *tx)
{
    // An amount that Money::equals takes as the same causes no write, so updated_at keeps its
    // value and the caller learns that nothing changed.
    if (Money::equals(RowValues::toDouble(opening.value(QStringLiteral("amount"))), amount))
        co_return false;
    const QString now = LocalIso::now();
    QVariantList params;
    QString sql;
    // Zero is expressed by the absence of a live row: the row is soft-deleted and keeps its last
    // amount.
    if (amount != 0) {
        sql = QStringLiteral("UPDATE %1 SET amount = ?, updated_at = ? WHERE id = ? AND organization_id = ?").arg(table);
        params << amount << now;
    } else {
        sql = QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ?").arg(table);
        params << now << now;
    }
    // Both statements set two values before WHERE, so these two parameters fit either of them.
    params << opening.value(QStringLiteral("id")) << organizationId;
    co_await MoneyDb::execute(tx, sql, params);
    co_return true;
}
} // namespace

// Brings the opening rows to a signed amount, with at most one side left for the row it found.
// With a debit of 100 on a customer's record, a new amount of 150 updates that row. An amount of
// -40 soft-deletes it and, if no credit row exists, asks the caller through create to insert a
// credit of 40. An amount of 0 soft-deletes the rows found on both sides. The insert is left to
// the caller because customer and supplier rows are created differently.
QCoro::Task<TransactionsService::OpeningMove> TransactionsService::_moveSignedOpening(QString table, QString partyColumn,
                                                                                    QString partyId, QString positiveSide,
                                                                                    QString negativeSide, QString organizationId,
                                                                                    double amount, syncdb::WriteContext *tx)
{
    // NaN fails every comparison with 0, so without this check it would be taken for the positive
    // side.
    if (!std::isfinite(amount))
        throw std::invalid_argument("Invalid argument (amount): must be a number");
    const std::optional<QVariantMap> positive = co_await _findOpening(table, partyColumn, partyId, positiveSide, organizationId, tx);
    const std::optional<QVariantMap> negative = co_await _findOpening(table, partyColumn, partyId, negativeSide, organizationId, tx);
    // Zero falls on the positive side; the other side is cleared below in any case.
    const bool below = amount < 0;
    const std::optional<QVariantMap> same = below ? negative : positive;
    const std::optional<QVariantMap> other = below ? positive : negative;
    OpeningMove move;
    // Passing 0 makes updateOpeningRow delete the opposite row, so that it no longer offsets the
    // new amount.
    if (other)
        move.changed = co_await updateOpeningRow(table, *other, organizationId, 0, tx);
    if (same) {
        // Awaited into its own variable so that the update runs even if changed is already true;
        // placed after the || it would be skipped.
        const bool moved = co_await updateOpeningRow(table, *same, organizationId, std::abs(amount), tx);
        move.changed = move.changed || moved;
    } else if (amount != 0) {
        // Nothing is written here yet; changed is set in advance for the insert that the caller is
        // to make.
        move.create = true;
        move.changed = true;
    }
    co_return move;
}

// The description should be one of kOpeningLabels: _findOpening recognises the row by it, and with
// another text the next call would not find the row and would insert a second one. createdAt and
// description are used for a new row; an existing row keeps its own. Returns whether anything was
// changed.
QCoro::Task<bool> TransactionsService::setCustomerOpeningBalance(QString customerId, std::optional<QString> description,
                                                                 QString organizationId, std::optional<QDateTime> createdAt,
                                                                 syncdb::WriteContext &tx, double amount)
{
    const OpeningMove move = co_await _moveSignedOpening(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"),
                                                         customerId, QStringLiteral("debit"), QStringLiteral("credit"),
                                                         organizationId, amount, &tx);
    // "return" serves here as a movement that createCustomerTransaction turns into a debit, while
    // "opening_credit" gives a credit. Neither is a payment, so the customer's last payment stays
    // untouched.
    const QString movement = amount < 0 ? QStringLiteral("opening_credit") : QStringLiteral("return");
    if (move.create)
        co_await createCustomerTransaction(customerId, description, movement, std::nullopt, organizationId, tx,
                                           std::abs(amount), 0, false, createdAt);
    co_return move.changed;
}

// The supplier's counterpart of setCustomerOpeningBalance, working on the open database without a
// transaction of the caller. The same rule holds for the description, by which a later call finds
// the row again.
QCoro::Task<bool> TransactionsService::setSupplierOpeningBalance(std::optional<QString> description, QString organizationId,
                                                                 std::optional<QDateTime> createdAt, QString supplierId,
                                                                 double amount)
{
    MoneyDb::open();
    const OpeningMove move = co_await _moveSignedOpening(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"),
                                                         supplierId, QStringLiteral("credit"), QStringLiteral("debit"),
                                                         organizationId, amount, nullptr);
    // "refund" leads to a credit in createSupplierTransaction and "opening_debit" to a debit. The
    // amount is passed without its sign, because the type already expresses it.
    const QString movement = amount < 0 ? QStringLiteral("opening_debit") : QStringLiteral("refund");
    if (move.create)
        co_await createSupplierTransaction(description, movement, 0.0, std::nullopt, organizationId, supplierId,
                                           std::abs(amount), false, createdAt, nullptr);
    co_return move.changed;
}

// Asks for created_at, which the balance queries leave out, and measures age against the
// application's Clock.
QCoro::Task<CustomerDebtAging> TransactionsService::getCustomerDebtAging(QString customerId, Org organizationId)
{
    const syncdb::Rows rows = co_await _partyRows(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"),
                                                  customerId, organizationId, true);
    co_return CustomerDebtAging::fromTransactions(rows, Clock::now());
}

// Returns the same result type as for customers but goes through the supplier variant, since there
// the credits are the debt.
QCoro::Task<CustomerDebtAging> TransactionsService::getSupplierDebtAging(QString supplierId, Org organizationId)
{
    const syncdb::Rows rows = co_await _partyRows(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"),
                                                  supplierId, organizationId, true);
    co_return CustomerDebtAging::fromSupplierTransactions(rows, Clock::now());
}

// Reads and logs without changing rows. A std::exception is reported and goes no further, so a
// failed check does not stop the caller.
QCoro::Task<void> TransactionsService::auditCustomerTransactionsOnce()
{
    try {
        // NULL is tested separately because NULL NOT IN (...) is not true in SQL, so such rows
        // would be missed. The outer parentheses keep the OR together once the pharmacy condition
        // is appended with AND.
        QString sql = QStringLiteral("SELECT id, customer_id, transaction_type, amount, created_at FROM customer_transactions "
                                     "WHERE (transaction_type IS NULL OR LOWER(TRIM(transaction_type)) NOT IN ('debit', 'credit'))");
        QVariantList params;
        keepToOrganization(sql, params, std::nullopt);
        // Bounds the log output; the number in the warning is therefore at most 50, even if more
        // rows match.
        sql += QStringLiteral(" LIMIT 50");
        const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
        if (rows.isEmpty()) {
            qInfo().noquote() << "🔎 customer_transactions audit: no anomalies";
            co_return;
        }
        qWarning().noquote() << QStringLiteral("⚠️ customer_transactions audit: %1 row(s) have an unrecognized transaction_type")
                                    .arg(rows.size());
        for (const syncdb::Row &r : rows) {
            qWarning().noquote() << QStringLiteral("   id=%1 customer_id=%2 type=%3 amount=%4 created_at=%5")
                                        .arg(RowValues::toText(r.value("id")), RowValues::toText(r.value("customer_id")),
                                             RowValues::toText(r.value("transaction_type")),
                                             RowValues::toText(r.value("amount")), RowValues::toText(r.value("created_at")));
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TransactionsService.auditCustomerTransactionsOnce"));
    }
}

namespace {
// Whether a queued upload entry is an operation on that customer row: its JSON parsed, type and id
// compared exactly.
bool isQueuedOperationOn(const QString &data, const QString &rowId)
{
    // Text that cannot be parsed becomes a JSON null, which fails the object test below and counts
    // as no match.
    const nlohmann::ordered_json entry = JsonQt::parse(data).value_or(nlohmann::ordered_json());
    if (!entry.is_object())
        return false;
    const auto type = entry.find("type");
    const auto id = entry.find("id");
    // The is_string tests come before get, which throws on a value of another type.
    return type != entry.end() && type->is_string() && type->get<std::string>() == "customer_transactions" &&
           id != entry.end() && id->is_string() && id->get<std::string>() == rowId.toStdString();
}
} // namespace

namespace {
// Removes the rows and then their entries in ps_crud, PowerSync's upload queue, so that the purge
// stays on this device. The order matters: deleting a row adds an entry to the queue, and a queue
// read earlier would miss it. It needs a write transaction so that no upload is left behind for a
// row that is gone.
QCoro::Task<void> purgeRows(QStringList ids, syncdb::WriteContext &tx)
{
    for (const QString &id : ids) {
        QVariantList params;
        params << id;
        co_await tx.execute(QStringLiteral("DELETE FROM customer_transactions WHERE id = ?"), params);
    }
    // The queue now also holds the deletes just made: they go with the rows' earlier operations.
    const syncdb::Rows queued = co_await tx.getAll(QStringLiteral("SELECT id, data FROM ps_crud ORDER BY id"));
    // The ids are collected first and deleted in a second loop, apart from the matching.
    QVariantList matched;
    for (const syncdb::Row &q : queued) {
        const QString data = RowValues::toText(q.value(QStringLiteral("data")));
        for (const QString &id : ids) {
            if (isQueuedOperationOn(data, id)) {
                matched << q.value(QStringLiteral("id"));
                // One match is enough; this keeps a queue id from being collected twice.
                break;
            }
        }
    }
    for (const QVariant &crudId : matched) {
        QVariantList params;
        params << crudId;
        co_await tx.execute(QStringLiteral("DELETE FROM ps_crud WHERE id = ?"), params);
    }
}

// Finds rows whose customer_id is NULL, empty or made of spaces. The parentheses keep the OR
// together when the pharmacy condition is added.
QCoro::Task<QStringList> orphanIds()
{
    QString sql = QStringLiteral("SELECT id FROM customer_transactions WHERE (customer_id IS NULL OR TRIM(customer_id) = '')");
    QVariantList params;
    keepToOrganization(sql, params, std::nullopt);
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    QStringList ids;
    for (const syncdb::Row &r : rows)
        ids << RowValues::toText(r.value(QStringLiteral("id")));
    co_return ids;
}

QCoro::Task<void> purgeInOneTransaction(QStringList ids)
{
    // The callback holds its own copy of ids and purgeRows takes another by value, so the returned
    // task does not depend on the callback's data. body itself lives until the transaction has
    // been awaited.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [ids](syncdb::WriteContext &tx) {
        return purgeRows(ids, tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
}

// Requires removeParkedByRowId to be set, as calling an empty std::function throws. The ids are
// handled one after the other, so an exception leaves the remaining ones untouched.
QCoro::Task<void> removeParked(QStringList ids)
{
    for (const QString &id : ids)
        co_await TransactionsService::removeParkedByRowId(QStringLiteral("customer_transactions"), id);
}
} // namespace

// Works in two stages: rows and queue entries go in one transaction, then the parked entries are
// removed through the hook. Returns the number of orphan rows found and purged, or 0 when there
// were none or the first stage failed. A std::exception in either stage is reported and not passed
// on.
QCoro::Task<int> TransactionsService::purgeOrphanCustomerTransactionsLocally()
{
    // Declared outside the try block because the second stage and the return value need it.
    QStringList ids;
    try {
        ids = co_await orphanIds();
        if (!ids.isEmpty()) {
            qInfo().noquote() << QStringLiteral("🧹 customer_transactions: purging %1 orphan row(s) (null customer_id)").arg(ids.size());
            co_await purgeInOneTransaction(ids);
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TransactionsService.purgeOrphanCustomerTransactionsLocally"));
        co_return 0;
    }
    if (ids.isEmpty())
        co_return 0;
    // Runs after the transaction has finished. A failure here is reported but does not change the
    // count, since the rows themselves are already deleted.
    if (removeParkedByRowId) {
        try {
            co_await removeParked(ids);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("TransactionsService.purgeOrphanCustomerTransactionsLocally"));
        }
    }
    co_return static_cast<int>(ids.size());
}
