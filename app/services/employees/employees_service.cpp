/*
 * Reads and writes employees, their accounts and their weekly shifts in the local database through
 * PowerSyncManager, turning rows into models and database errors into Result failures. Simple
 * edits of an employee row go through executeOnRow and are limited to the selected pharmacy.
 * Adding an employee, saving a day's shifts and saving permissions run a body inside
 * writeTransaction, so that what the body checks and what it writes belong to one transaction.
 * Both shift reads share shiftsSql and _rowToShiftEntity: getShiftsWithEmployeeData reads once,
 * while watchShifts keeps a list up to date and converts whole lists on a pool thread. The
 * selected pharmacy is taken from the session cache when a method is called.
 */
#include "services/employees/employees_service.h"

#include "core/database/following_live_query.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/free_on_pool.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "repositories/users/user_queries.h"
#include "services/money/transactions_service.h"
#include "services/sync/power_sync_manager.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent>
#include <QUuid>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// Raised inside the add's transaction when the person turned out to be employed here already.
struct EmployeeAlreadyLive : std::runtime_error {
    // Derives from std::runtime_error, so a handler for std::exception would take it too; the add
    // must catch this type first.
    EmployeeAlreadyLive() : std::runtime_error("employee already exists") {}
};

// An absent text becomes an invalid QVariant, used here for a NULL column, while a present but
// empty text stays an empty text.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Keeps zero apart from absent: 0.0 is stored as 0, and only a missing number becomes NULL.
QVariant numberOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Callers search this text for SQLite phrases such as "UNIQUE constraint failed", so it must stay
// the raw message and not be translated or reworded.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The selected pharmacy, the empty text when none: a by-id write then matches no row.
QString selectedPharmacyOrEmpty()
{
    return currentOrganizationIdFromCache().value_or(QString());
}

// One statement on a row of the selected pharmacy; any error becomes an unexpected failure.
QCoro::Task<Result<Unit>> executeOnRow(QString sql, QVariantList params)
{
    try {
        // The number of rows touched is not looked at: success means that the statement ran, so an
        // unknown id or an empty pharmacy also ends in success with nothing changed.
        co_await PowerSyncManager::db().execute(sql, params);
        co_return Unit{};
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(errorText(e));
    }
}

} // namespace

// The add uses this as the text of the first transaction when the opening balance is negative, in
// the language current at that moment.
QString EmployeesService::openingCreditLabel()
{
    return tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi");
}

QString EmployeesService::openingDebitLabel()
{
    return tx(u"رصيد افتتاحي مدين", u"Opening debit", u"Açılış borcu");
}

QString EmployeesService::ownerOnlyMessage()
{
    return tx(u"بيانات المستخدم يعدّلها صاحبها فقط", u"User details can only be edited by the person they belong to",
              u"Kullanıcı bilgilerini yalnızca sahibi düzenleyebilir");
}

// Checks only the 8-4-4-4-12 hexadecimal shape, in either letter case and for any UUID version.
// Surrounding spaces are dropped first, but a UUID in braces gives none.
std::optional<QString> EmployeesService::_uuidOrNull(const QString &text)
{
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

// Finds the live row of one person in one pharmacy; rows with deleted_at set do not count, so a
// removed employee can be added again as a new row.
QCoro::Task<std::optional<EmployeeModel>> EmployeesService::_getEmployeeByUserIdAndOrganization(QString userId,
                                                                                                  QString organizationId,
                                                                                                  syncdb::WriteContext *tx)
{
    const QString sql = QStringLiteral(
        "SELECT * FROM employees WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{userId, organizationId};
    std::optional<syncdb::Row> row;
    // Inside a transaction the read must go through its context, so that the answer belongs to the
    // same transaction as the insert that relies on it.
    if (tx)
        row = co_await tx->getOptional(sql, params);
    else
        row = co_await PowerSyncManager::db().getOptional(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return EmployeeModel::fromMap(*row);
}

// Works inside the caller's transaction when a context is given and as a single statement on the
// database otherwise.
QCoro::Task<void> EmployeesService::_insertEmployee(EmployeeModel e, syncdb::WriteContext *tx)
{
    const QString sql = QStringLiteral(
        "INSERT INTO employees (id, organization_id, user_id, type, phone_num_1, phone_num_2, salary_amount, "
        "max_balance_limit, is_active, last_transaction_at, last_payment_at, last_payment_amount, suspended_at, "
        "suspended_by, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The values are bound by position and must follow the order of the 17 columns above. The type
    // is always "employee" and is_active always 1, whatever the model holds.
    const QVariantList values{textOrNull(e.id),           e.organizationId,          e.userId,
                              QStringLiteral("employee"), textOrNull(e.phoneNum1),   textOrNull(e.phoneNum2),
                              e.salaryAmount,             e.maxBalanceLimit,         1,
                              textOrNull(e.lastTransactionAt), textOrNull(e.lastPaymentAt), e.lastPaymentAmount,
                              textOrNull(e.suspendedAt),  textOrNull(e.suspendedBy), textOrNull(e.createdAt),
                              textOrNull(e.updatedAt),    textOrNull(e.deletedAt)};
    try {
        if (tx)
            co_await tx->execute(sql, values);
        else
            co_await PowerSyncManager::db().execute(sql, values);
    } catch (const std::exception &error) {
        // Logged here and thrown on: inside a transaction the body has to fail as well, and the
        // add turns the exception into its result.
        qWarning().noquote() << QStringLiteral("❌ Error in _insertEmployee: ") + errorText(error);
        throw;
    }
}

// The two inserts succeed or fail together only because both use the caller's context. The account
// goes in first, since the employee row refers to it by user_id; nothing here checks that
// newUserRow carries the same id as employee.userId.
QCoro::Task<void> EmployeesService::_insertUserAndEmployeeAtomic(QVariantMap newUserRow, EmployeeModel employee,
                                                                 syncdb::WriteContext &tx)
{
    const auto [sql, values] = UserQueries::buildInsertFromMap(newUserRow);
    co_await tx.execute(sql, values);
    co_await _insertEmployee(employee, &tx);
}

// Runs in three steps: a quick check for a live row, the transaction that inserts, and then the
// opening balance as a transaction on the new employee's account. The last step needs the
// employee's id, which is made here before the insert.
QCoro::Task<Result<Unit>> EmployeesService::addEmployeeWithExistingUser(QString organizationId,
                                                                       std::optional<QVariantMap> newUserRow, QString phone1,
                                                                       QString phone2, QString userId, double openingBalance,
                                                                       double maxBalanceLimit, double salary)
{
    try {
        // A cheap early answer for the common case, before any write transaction is started; the
        // check in the body below is the one that decides.
        if (co_await _getEmployeeByUserIdAndOrganization(userId, organizationId))
            co_return EmployeeAlreadyExistsFailure();
        const EmployeeModel employee =
            EmployeeModel::create(QUuid::createUuid().toString(QUuid::WithoutBraces), organizationId, userId, phone1, phone2,
                                  salary, maxBalanceLimit, 0, LocalIso::now());
        qInfo().noquote() << QStringLiteral("Adding employee linked to existing user: ") + userId;
        // The live-row check is read again inside the transaction, so that two quick adds of one
        // person never leave two live rows.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [this, employee, newUserRow](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            // Thrown before either insert, so the body has written nothing when it stops here. An
            // exception is the way out because the body returns no value.
            if (co_await _getEmployeeByUserIdAndOrganization(employee.userId, employee.organizationId, &tx))
                throw EmployeeAlreadyLive();
            if (newUserRow)
                co_await _insertUserAndEmployeeAtomic(*newUserRow, employee, tx);
            else
                co_await _insertEmployee(employee, &tx);
        };
        // The body is a coroutine lambda, which reaches its captures through the closure object.
        // Keeping it in a named local holds that object alive in this coroutine until the
        // transaction has ended.
        co_await PowerSyncManager::writeTransaction(body);
        // The opening balance is written with its sign as the balance the employee's account then shows:
        // a negative one is what the pharmacy owes the employee (an opening credit), a positive one what
        // the employee owes (an opening debit).
        if (std::isfinite(openingBalance) && openingBalance != 0) {
            // The sign moves into the type and the amount is always positive: -250 becomes a
            // "credit" of 250, and 250 a "debit" of 250. Zero, NaN and infinity write no
            // transaction.
            const bool credit = openingBalance < 0;
            const QString label = credit ? openingCreditLabel() : openingDebitLabel();
            const QString type = credit ? QStringLiteral("credit") : QStringLiteral("debit");
            co_await TransactionsService::createEmployeeTransaction(label, *employee.id, organizationId, std::abs(openingBalance),
                                                                    type);
        }
        co_return Unit{};
    } catch (const EmployeeAlreadyLive &) {
        // Gives the same failure as the early check, so the caller need not know which of the two
        // found the row. This handler has to stay above the one for std::exception.
        co_return EmployeeAlreadyExistsFailure();
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        qWarning().noquote() << QStringLiteral("❌ Error in addEmployeeWithExistingUser: ") + error;
        // Duplicates are recognised by SQLite's message text, since the exception is caught only
        // as std::exception here.
        if (error.contains(QLatin1String("UNIQUE constraint failed")))
            co_return UuidConflictFailure();
        co_return UnexpectedFailure(error);
    }
}

// Overwrites all four fields on each call: an absent salary or limit is stored as NULL rather than
// left as it was, so the caller must pass the current values of fields that did not change.
QCoro::Task<Result<Unit>> EmployeesService::updateEmployee(QString employeeId, std::optional<double> maxBalanceLimit,
                                                           QString phone1, QString phone2, std::optional<double> salary)
{
    // Bound by position: the SET values first, then the id and the pharmacy of the WHERE clause.
    const QVariantList params{numberOrNull(salary), phone1, phone2, numberOrNull(maxBalanceLimit), LocalIso::now(), employeeId,
                              selectedPharmacyOrEmpty()};
    co_return co_await executeOnRow(
        QStringLiteral("UPDATE employees SET salary_amount = ?, phone_num_1 = ?, phone_num_2 = ?, max_balance_limit = ?, "
                       "updated_at = ? WHERE id = ? AND organization_id = ?"),
        params);
}

// Changes the users row, not an employee row, so the edit shows in each pharmacy where the person
// works and is not limited to the selected one.
QCoro::Task<Result<Unit>> EmployeesService::updateEmployeeWithUser(QString address, QString dob, QString email,
                                                                   QString idNumber, QString name, QString userId)
{
    // Checked before the database is touched; a refusal carries the ready-made message in the
    // user's language.
    if (userId != SessionContext::actingUserId().value_or(QString()))
        co_return UnexpectedFailure(ownerOnlyMessage());
    try {
        const QVariantList params{name, email, idNumber, dob, address, LocalIso::now(), userId};
        co_await PowerSyncManager::db().execute(
            QStringLiteral("UPDATE users SET name = ?, email = ?, id_number = ?, dob = ?, address = ?, updated_at = ? "
                           "WHERE id = ?"),
            params);
        co_return Unit{};
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        // Both parts are needed: SQLite names the column after the phrase, as in "UNIQUE
        // constraint failed: users.email", and a clash on another column must not be reported as a
        // taken email.
        if (error.contains(QLatin1String("UNIQUE constraint failed")) && error.contains(QLatin1String("users.email")))
            co_return EmailAlreadyExistsFailure();
        co_return UnexpectedFailure(error);
    }
}

// Suspends without removing: the row stays live and keeps its shifts, but isEmployeeActive then
// answers false for it.
QCoro::Task<Result<Unit>> EmployeesService::deactivateEmployee(QString suspendingUserId, QString employeeId)
{
    const QString now = LocalIso::now();
    // One time value serves suspended_at and updated_at, so the two are equal. A suspending user
    // id that is not a UUID is stored as NULL and does not stop the suspension.
    const QVariantList params{now, textOrNull(_uuidOrNull(suspendingUserId)), now, employeeId, selectedPharmacyOrEmpty()};
    co_return co_await executeOnRow(
        QStringLiteral("UPDATE employees SET is_active = 0, suspended_at = ?, suspended_by = ?, updated_at = ? "
                       "WHERE id = ? AND organization_id = ?"),
        params);
}

// Clears suspended_at together with setting is_active, because isEmployeeActive asks for both;
// with the date left in place the employee would still be kept out.
QCoro::Task<Result<Unit>> EmployeesService::activateEmployee(QString employeeId)
{
    const QVariantList params{LocalIso::now(), employeeId, selectedPharmacyOrEmpty()};
    co_return co_await executeOnRow(
        QStringLiteral("UPDATE employees SET is_active = 1, suspended_at = NULL, suspended_by = NULL, updated_at = ? "
                       "WHERE id = ? AND organization_id = ?"),
        params);
}

// Only marks the row: it stays in the table, and the reads here that ask for deleted_at IS NULL
// stop finding it.
QCoro::Task<Result<Unit>> EmployeesService::deleteEmployee(QString employeeId)
{
    const QVariantList params{LocalIso::format(Clock::nowUtc()), employeeId, selectedPharmacyOrEmpty()};
    co_return co_await executeOnRow(
        QStringLiteral("UPDATE employees SET deleted_at = ? WHERE id = ? AND organization_id = ?"),
        params);
}

QCoro::Task<bool> EmployeesService::isEmployeeActive(QString organizationId, QString userId)
{
    // Held outside the try block so that the report and the answer come after the handler has
    // ended.
    std::exception_ptr error;
    try {
        const QVariantList args{userId, organizationId};
        const syncdb::Rows rows = co_await PowerSyncManager::execute(
            QStringLiteral("SELECT is_active, suspended_at FROM employees WHERE user_id = ? AND organization_id = ? "
                           "AND deleted_at IS NULL LIMIT 1"),
            args);
        // A person without an employee row in this pharmacy is not held back by this check.
        if (rows.isEmpty())
            co_return true;
        const QVariant active = rows.first().value(QStringLiteral("is_active"));
        const std::optional<QString> suspended = RowValues::toOptionalText(rows.first().value(QStringLiteral("suspended_at")));
        // A NULL is_active counts as 1. So NULL with no suspension date gives true, 0 gives false,
        // and 1 with a non-empty suspended_at also gives false.
        const qint64 isActive = RowValues::isNull(active) ? 1 : RowValues::toInt(active);
        co_return isActive == 1 && (!suspended || suspended->isEmpty());
    } catch (...) {
        error = std::current_exception();
    }
    AppErrors::report(messageFromException(error), QStringLiteral("EmployeesService.isEmployeeActive"));
    co_return true;
}

// --- Weekly shifts ---

const QString &EmployeesService::shiftsSql()
{
    // The LEFT JOIN keeps a shift whose user row is absent, with a NULL name, while the inner join
    // drops a shift without its employee row. The aliases user_id and name are read by
    // _rowToShiftEntity, and the sort order is repeated in orderColumns of watchShifts, so these
    // must change together.
    static const QString sql = QStringLiteral(
        "SELECT s.id, s.organization_id, s.employee_id, s.type, s.start_time, s.end_time, s.day, s.created_at, "
        "s.updated_at, s.deleted_at, e.user_id AS user_id, u.name AS name "
        "FROM employee_shifts s JOIN employees e ON s.employee_id = e.id LEFT JOIN users u ON e.user_id = u.id "
        "WHERE s.organization_id = ? AND s.deleted_at IS NULL "
        "ORDER BY s.day ASC, u.name ASC, s.employee_id ASC, s.start_time ASC");
    return sql;
}

namespace {

// The schedule's statement limited to the shifts of these ids (the pharmacy's parameter first).
QString keyedShiftsSql(int keys)
{
    // Needs at least one key. For three keys the added condition is "AND s.id IN (?, ?, ?) ": two
    // repeated marks and the closing one.
    QString sql = EmployeesService::shiftsSql();
    const QString where = QStringLiteral("WHERE s.organization_id = ? AND s.deleted_at IS NULL ");
    // The WHERE text must match the one in shiftsSql to the letter. Otherwise the replace changes
    // nothing and the statement has no marks for the ids; the assert tells this in debug builds
    // only.
    Q_ASSERT(sql.contains(where));
    return sql.replace(where, where + QStringLiteral("AND s.id IN (") + QStringLiteral("?, ").repeated(keys - 1) +
                                  QStringLiteral("?) "));
}

} // namespace

// Runs on pool threads as well as in the watch's own handler, so it should depend on nothing but
// the row. Of the user only the id and the name are filled in.
EmployeeShiftUserEntity EmployeesService::_rowToShiftEntity(const QVariantMap &row)
{
    EmployeeShiftUserEntity entity;
    entity.shift = EmployeeShiftModel::fromMap(row);
    entity.user.id = RowValues::toOptionalText(row.value(QStringLiteral("user_id")));
    entity.user.name = RowValues::toOptionalText(row.value(QStringLiteral("name")));
    return entity;
}

namespace {

// Keeps the order of the rows, so position i in the list is row i; the in-place update in
// watchShifts depends on that.
QList<EmployeeShiftUserEntity> toShiftEntities(const syncdb::Rows &rows)
{
    QList<EmployeeShiftUserEntity> out;
    out.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        out << EmployeesService::_rowToShiftEntity(row);
    return out;
}

} // namespace


void disposeOffThread(QList<EmployeeShiftUserEntity> list)
{
    // The parameter is taken by value and moved on, so this function keeps no share of the list
    // that would have to be dropped on the calling thread.
    freeOnPool(std::move(list));
}

// One read of the whole schedule. With no pharmacy selected it gives an empty list as a success,
// not a failure.
QCoro::Task<Result<QList<EmployeeShiftUserEntity>>> EmployeesService::getShiftsWithEmployeeData()
{
    try {
        const std::optional<QString> org = currentOrganizationIdFromCache();
        if (!org || org->isEmpty())
            co_return QList<EmployeeShiftUserEntity>{};
        const QVariantList params{*org};
        // The rows are moved into the task below, so they must not be used here after that.
        syncdb::Rows rows = co_await PowerSyncManager::db().getAll(shiftsSql(), params);
        // Thousands of rows: turned into entities (and freed) off the UI thread.
        QFuture<QList<EmployeeShiftUserEntity>> converting = QtConcurrent::run([rows = std::move(rows)]() mutable {
            QList<EmployeeShiftUserEntity> out = toShiftEntities(rows);
            freeOnPool(std::move(rows));
            return out;
        });
        // Awaiting the future leaves the UI thread free while the pool thread converts; an
        // exception from the conversion comes out here and becomes a failure.
        co_return co_await converting;
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(errorText(e));
    }
}

// Sets up a FollowingLiveQuery and turns its rows into entity lists. The pharmacy is read once, at
// the call, and the watch stays with it; after another pharmacy is selected a new watch is needed.
ShiftsWatch *EmployeesService::watchShifts(QObject *parent)
{
    syncdb::Database &db = PowerSyncManager::db();
    auto *live = new ShiftsWatch(parent);
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!org || org->isEmpty()) {
        // Queued, because the caller can connect to the signal only after this method has
        // returned. The empty list comes once, and source stays null on this path.
        QMetaObject::invokeMethod(live, [live] { emit live->results({}); }, Qt::QueuedConnection);
        return live;
    }
    // The schedule follows a local write row by row: the shifts a write touches (its own rows, or
    // those of the employees and people it changed) are read again and put in their places; a
    // download, a removal, or a row that would move in the list reads the whole list again.
    FollowingLiveQuery::Definition list;
    // The full statement and the keyed one must return the same columns, since rows from either
    // are placed in one list.
    list.sql = shiftsSql();
    list.params = QVariantList{*org};
    list.keyColumn = QStringLiteral("id");
    list.orderColumns = {QStringLiteral("day"), QStringLiteral("name"), QStringLiteral("employee_id"), QStringLiteral("start_time")};
    // Each source turns changed rows of its table into the ids of the shifts they affect, under
    // the name k. This one has no pharmacy condition; a foreign shift's id is dropped later,
    // because the keyed read matches only rows of this pharmacy.
    list.sources.insert(QStringLiteral("employee_shifts"),
                        {QStringLiteral("SELECT id AS k FROM employee_shifts WHERE rowid IN (%1)"), {}});
    list.sources.insert(QStringLiteral("employees"),
                        {QStringLiteral("SELECT s.id AS k FROM employee_shifts s JOIN employees e ON s.employee_id = e.id "
                                        "WHERE s.organization_id = ? AND e.rowid IN (%1)"),
                         {*org}});
    // A renamed person leads through their employee rows to their shifts: with five shifts in this
    // pharmacy, five ids come back and five rows are read again.
    list.sources.insert(QStringLiteral("users"),
                        {QStringLiteral("SELECT s.id AS k FROM employee_shifts s JOIN employees e ON s.employee_id = e.id "
                                        "JOIN users u ON e.user_id = u.id WHERE s.organization_id = ? AND u.rowid IN (%1)"),
                         {*org}});
    list.keyedRead = [org = *org](const QStringList &keys) {
        // The pharmacy goes first, because its mark stands before the id list in the statement.
        QVariantList params{org};
        for (const QString &key : keys)
            params << key;
        return std::pair<QString, QVariantList>(keyedShiftsSql(int(keys.size())), params);
    };
    try {
        if (!db.isOpen())
            throw syncdb::SqliteException(QStringLiteral("The database is not open"), 21);
        live->source = new FollowingLiveQuery(&db, std::move(list), live);
    } catch (...) {
        // The caller never receives the object when this throws, so it is freed here and not left
        // to the parent.
        delete live;
        throw;
    }
    // A whole list's rows become entities on a pool thread, where they are also compared with the
    // list delivered last; rows read again after a write replace only their own entities. Only a list
    // that differs reaches the UI thread, and only the newest run's.
    struct Delivery {
        // started counts the whole-list conversions begun, and finished holds the number of the
        // newest one completed; they are equal when none is under way. last is the list delivered
        // last, and any stays false until a whole list has been delivered.
        quint64 started = 0;
        quint64 finished = 0;
        bool any = false;
        QList<EmployeeShiftUserEntity> last;
    };
    using Converted = std::optional<QList<EmployeeShiftUserEntity>>;
    // Shared by the lambdas below, which outlive this call; the state goes when the connections
    // holding it do.
    const auto state = std::make_shared<Delivery>();
    const QPointer<FollowingLiveQuery> source = live->source;
    // The context object is live, so the connection ends with it and the raw pointer is not used
    // afterwards.
    QObject::connect(live->source, &FollowingLiveQuery::results, live, [live, state, source](const syncdb::Rows &rows) {
        const FollowingLiveQuery::Delivery &change = source->lastDelivery();
        // Positions can be applied only to a list that matches the one before this change. While a
        // conversion is under way, last is behind, so the whole list is converted instead. The
        // sizes must agree too: with 10 entities and one removed, 9 rows must have come.
        const bool inPlace = !change.whole && state->any && state->finished == state->started &&
                             state->last.size() == rows.size() + change.removed.size();
        if (inPlace) {
            // Worked on as a copy, so that last stays unchanged until a difference is known.
            QList<EmployeeShiftUserEntity> next = state->last;
            // Removals come first, because the replaced positions count in the new rows. Each
            // removal moves the later entries up, so the removed positions must come in an order
            // that allows for this.
            for (qsizetype i : change.removed)
                next.removeAt(i);
            bool differs = !change.removed.isEmpty();
            for (qsizetype i : change.replaced) {
                EmployeeShiftUserEntity made = EmployeesService::_rowToShiftEntity(rows.at(i));
                // A row read again may be equal in all that the entity holds; then nothing is
                // replaced, and the signal is sent only if something else changed.
                if (made == next.at(i))
                    continue;
                next[i] = std::move(made);
                differs = true;
            }
            if (!differs)
                return;
            state->last = std::move(next);
            emit live->results(state->last);
            return;
        }
        // Each conversion gets its own number. If number 4 starts while 3 is running, the result
        // of 3 is dropped when it arrives, and last still is the list that 4 was compared with.
        const quint64 generation = ++state->started;
        QFuture<Converted> converting =
            QtConcurrent::run([rows = syncdb::Rows(rows), last = state->last, any = state->any]() mutable -> Converted {
                QList<EmployeeShiftUserEntity> list = toShiftEntities(rows);
                freeOnPool(std::move(rows));
                // The first list never counts as the same, even when it is empty, so the listener
                // gets a first result in any case.
                const bool same = any && list == last;
                // Gives up this task's share of the old list here; if it is the last share, the
                // list is freed on the pool thread.
                last = {};
                if (same) {
                    freeOnPool(std::move(list));
                    return std::nullopt;
                }
                return list;
            });
        auto *watcher = new QFutureWatcher<Converted>(live);
        // Connected before setFuture, so that a future that is already finished is not missed.
        QObject::connect(watcher, &QFutureWatcherBase::finished, live, [live, watcher, state, generation] {
            watcher->deleteLater();
            if (generation != state->started)
                return;
            // Set also when the list turned out equal; otherwise started and finished would stay
            // apart and later changes could not be made in place.
            state->finished = generation;
            if (!watcher->result())
                return;
            // The new list takes the place of the old one, which is handed to a pool thread to be
            // freed.
            disposeOffThread(std::exchange(state->last, *watcher->result()));
            state->any = true;
            emit live->results(state->last);
        });
        watcher->setFuture(converting);
    });
    QObject::connect(live->source, &FollowingLiveQuery::error, live, [](const QString &message) {
        AppErrors::report(message, QStringLiteral("EmployeesService.watchShifts"));
    });
    return live;
}

// Applies inserts, then updates, then removals, so an id given both as changed and as removed ends
// up removed.
QCoro::Task<Result<Unit>> EmployeesService::saveDayShifts(QStringList removedIds, QList<EmployeeShiftModel> newShifts,
                                                          QList<EmployeeShiftModel> changedShifts)
{
    try {
        const QString org = selectedPharmacyOrEmpty();
        // One time for the whole batch, so the rows written together carry the same updated_at.
        const QString now = LocalIso::now();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [org, now, removedIds, newShifts, changedShifts](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QString insertSql = QStringLiteral(
                "INSERT INTO employee_shifts (id, organization_id, employee_id, type, start_time, end_time, day, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const EmployeeShiftModel &s : newShifts) {
                // A new shift keeps its own pharmacy when it has one and takes the selected one
                // otherwise; with neither, NULL is stored.
                const QString shiftOrg = s.organizationId && !s.organizationId->isEmpty() ? *s.organizationId : org;
                const QVariantList values{s.id,      shiftOrg.isEmpty() ? QVariant() : QVariant(shiftOrg),
                                          s.employeeId, s.type, s.startTime, s.endTime, s.day, s.createdAt.value_or(now),
                                          now};
                co_await tx.execute(insertSql, values);
            }
            const QString updateSql = QStringLiteral(
                "UPDATE employee_shifts SET employee_id = ?, type = ?, start_time = ?, end_time = ?, day = ?, "
                "updated_at = ? WHERE id = ? AND organization_id = ?");
            for (const EmployeeShiftModel &s : changedShifts) {
                // The update and the removal below always ask for the selected pharmacy, whatever
                // pharmacy the shift itself names, so a row of another one is left alone.
                const QVariantList values{s.employeeId, s.type, s.startTime, s.endTime, s.day, now, s.id, org};
                co_await tx.execute(updateSql, values);
            }
            const QString removeSql = QStringLiteral(
                "UPDATE employee_shifts SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
            // Removal only sets deleted_at; the row stays, and shiftsSql leaves it out.
            for (const QString &id : removedIds) {
                const QVariantList values{now, now, id, org};
                co_await tx.execute(removeSql, values);
            }
        };
        co_await PowerSyncManager::writeTransaction(body);
        co_return Unit{};
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(errorText(e));
    }
}

QCoro::Task<Result<Unit>> EmployeesService::deleteShifts(QStringList ids)
{
    // Without ids there is nothing to write, so no transaction is started.
    if (ids.isEmpty())
        co_return Unit{};
    const QList<EmployeeShiftModel> none;
    co_return co_await saveDayShifts(ids, none, none);
}

// Two kinds of nothing come back: no value at all when there is no live row, and a null QVariant
// inside the optional when the row exists but its permissions are NULL.
QCoro::Task<std::optional<QVariant>> EmployeesService::readPermissionsValue(QString employeeId)
{
    const QVariantList params{employeeId};
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(
        QStringLiteral("SELECT permissions FROM employees WHERE id = ? AND deleted_at IS NULL LIMIT 1"), params);
    if (!row)
        co_return std::nullopt;
    co_return row->value(QStringLiteral("permissions"));
}

QCoro::Task<bool> EmployeesService::studentsEnabled(QString organizationId)
{
    const QVariantList params{organizationId};
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(
        QStringLiteral("SELECT students_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"), params);
    if (!row)
        co_return false;
    const QVariant value = row->value(QStringLiteral("students_enabled"));
    if (value.isNull())
        co_return false;
    bool ok = false;
    // Read through text, so a stored number and a stored text are treated alike. 1, " 1 " and 1.9
    // are on, 0 and 2 are off, and a word such as "true" is not a number and is off.
    const double number = value.toString().trimmed().toDouble(&ok);
    co_return ok && std::isfinite(number) && static_cast<long long>(number) == 1;
}

namespace {
// Raised inside the permissions write when the row belongs to a pharmacy the acting person does not manage.
struct PermissionsRowNotManaged : std::runtime_error {
    // This message reaches the log and the text of the failure, because savePermissions handles
    // the exception like any other error.
    PermissionsRowNotManaged() : std::runtime_error("employee row of a pharmacy not managed here") {}
};
} // namespace

QCoro::Task<Result<Unit>> EmployeesService::savePermissions(QString employeeId, QString permissionsJson,
                                                            QStringList manageableOrganizationIds)
{
    try {
        const QString now = LocalIso::now();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [employeeId, permissionsJson, manageableOrganizationIds, now](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QVariantList key{employeeId};
            // The pharmacy is read from the row itself, not taken from the caller, and in the same
            // transaction as the update that depends on it.
            const std::optional<syncdb::Row> row = co_await tx.getOptional(
                QStringLiteral("SELECT organization_id FROM employees WHERE id = ? AND deleted_at IS NULL LIMIT 1"), key);
            // Ends only the body; the method then goes on to report success.
            if (!row)
                co_return;
            const QString organizationId = row->value(QStringLiteral("organization_id")).toString();
            // A row without a pharmacy is refused as well. For a row of pharmacy B and a list of A
            // and C this throws before the update.
            if (organizationId.isEmpty() || !manageableOrganizationIds.contains(organizationId))
                throw PermissionsRowNotManaged();
            const QVariantList values{permissionsJson, now, employeeId, organizationId};
            co_await tx.execute(QStringLiteral("UPDATE employees SET permissions = ?, updated_at = ? "
                                               "WHERE id = ? AND deleted_at IS NULL AND organization_id = ?"),
                                values);
        };
        co_await PowerSyncManager::writeTransaction(body);
        co_return Unit{};
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Employee permissions not saved: ") + errorText(e);
        co_return UnexpectedFailure(errorText(e));
    }
}

// Not tied to the selected pharmacy, and database errors go on to the caller. A NULL pharmacy id
// comes back as an empty text.
QCoro::Task<QList<QPair<QString, QString>>> EmployeesService::liveEmployeeRowsOfUser(QString userId)
{
    const QVariantList params{userId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT id AS employee_id, organization_id FROM employees WHERE user_id = ? AND deleted_at IS NULL"),
        params);
    QList<QPair<QString, QString>> out;
    out.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        out.append({row.value(QStringLiteral("employee_id")).toString(), row.value(QStringLiteral("organization_id")).toString()});
    co_return out;
}
