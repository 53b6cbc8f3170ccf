/*
 * Reads one organization's employees: pages by name, the same pages narrowed by a search, and a
 * plain and a watched count. getPage and search differ only in the pattern they hand to _list,
 * which fetches the statement from _listSql, binds the values by position and maps the rows
 * through _rowToEmployee. The organization id is looked up again at each call and nothing else is
 * kept between calls.
 */
#include "repositories/employees/employees_repository.h"

#include "core/session/session_context.h"
#include "core/utils/arabic_search.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/live_count.h"
#include "services/sync/power_sync_manager.h"

#include <QDebug>

namespace {

const QString kCountSql =
    QStringLiteral("SELECT COUNT(*) as cnt FROM employees WHERE deleted_at IS NULL AND organization_id = ?");

// The one place that decides whether a pharmacy is selected: an empty id is turned into nullopt,
// so callers need to test only for a value.
std::optional<QString> selectedPharmacy()
{
    std::optional<QString> org = currentOrganizationIdFromCache();
    if (!org || org->isEmpty())
        return std::nullopt;
    return org;
}

} // namespace

QString EmployeesRepository::_listSql(bool searching)
{
    // The user is joined only while not deleted, and the test stands in the join so that the
    // employee stays on the list without it. Its name is then NULL, which SQLite sorts first in
    // ascending order.
    QString sql = QStringLiteral(
        "SELECT e.id, e.user_id, e.organization_id, e.type, e.salary_amount, e.max_balance_limit, e.is_active, "
        "e.last_transaction_at, e.last_payment_at, e.last_payment_amount, e.suspended_at, e.suspended_by, "
        "e.created_at, e.updated_at, e.deleted_at, e.phone_num_1, e.phone_num_2, "
        "u.email, u.is_active AS user_is_active, u.id_number, u.name, u.dob, u.address, u.photo, u.language, "
        "u.created_at AS user_created_at, u.updated_at AS user_updated_at "
        "FROM employees e LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
        "WHERE e.deleted_at IS NULL AND e.organization_id = ?");
    if (searching) {
        QStringList tests;
        // _list binds the pattern exactly three times, once per column here; a column added to
        // this list needs one more binding there.
        for (const char *column : {"u.name", "u.email", "e.phone_num_1"})
            tests << ArabicSearch::fold(QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column))) +
                    QStringLiteral(" LIKE ?");
        // Without the brackets a match on e-mail or phone would bypass the organization and
        // deleted conditions, as AND binds tighter than OR.
        sql += QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY u.name ASC LIMIT ? OFFSET ?");
    return sql;
}

// A row whose mapping throws is logged and dropped instead of failing the page, so a page may hold
// fewer rows than were read.
std::optional<EmployeeWithUser> EmployeesRepository::_rowToEmployee(const QVariantMap &row)
{
    try {
        return EmployeeWithUser::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Failed to parse employee row: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QCoro::Task<Result<QList<EmployeeWithUser>>> EmployeesRepository::_list(int offset, std::optional<QString> pattern)
{
    try {
        const std::optional<QString> org = selectedPharmacy();
        if (!org)
            co_return QList<EmployeeWithUser>{};
        // Bound by position: organization, the pattern three times when searching, limit, offset.
        // For the second page the last two are 30 and 30.
        QVariantList params{*org};
        if (pattern)
            params << *pattern << *pattern << *pattern;
        params << kPageSize << offset;
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(_listSql(pattern.has_value()), params);
        QList<EmployeeWithUser> out;
        out.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            if (std::optional<EmployeeWithUser> employee = _rowToEmployee(row))
                out << std::move(*employee);
        co_return out;
    } catch (const std::exception &e) {
        // Covers the statement, the read and the mapping, so getPage and search report a database
        // error as a result instead of throwing.
        co_return UnexpectedFailure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Result<QList<EmployeeWithUser>>> EmployeesRepository::getPage(int offset)
{
    co_return co_await _list(offset, std::nullopt);
}

QCoro::Task<Result<QList<EmployeeWithUser>>> EmployeesRepository::search(int offset, QString query)
{
    if (!selectedPharmacy())
        co_return QList<EmployeeWithUser>{};
    const QString term = ArabicSearch::normalizeTerm(query);
    // Stops here because the pattern "%%" would match every employee and turn a blank search into
    // the full list.
    if (term.isEmpty())
        co_return QList<EmployeeWithUser>{};
    co_return co_await _list(offset, QLatin1Char('%') + term + QLatin1Char('%'));
}

QCoro::Task<int> EmployeesRepository::count()
{
    const std::optional<QString> org = selectedPharmacy();
    if (!org)
        co_return 0;
    const QVariantList params{*org};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kCountSql, params);
    // The number is found by the alias "cnt" of kCountSql; the two names must change together.
    co_return rows.isEmpty() ? 0 : int(RowValues::toInt(rows.first().value(QStringLiteral("cnt"))));
}

LiveCount *EmployeesRepository::watchCount(QObject *parent)
{
    // Read once: the watch stays bound to this pharmacy, and a switch to another needs a new call.
    const std::optional<QString> org = selectedPharmacy();
    if (!org)
        return LiveCount::zero(parent);
    // Also the account rows: an advance or its settling moves a balance on the list without changing an employee.
    return LiveCount::watch(PowerSyncManager::db(), kCountSql, {*org},
                            {QStringLiteral("employees"), QStringLiteral("employee_transactions")},
                            QStringLiteral("⚠️ EmployeesRepository.watchCount error:"), parent, kCountThrottleMs);
}
