/*
 * Works out an employee's net sales from the orders table and turns them into a suggested bonus.
 * The employee list supplies both the employee id and the user id, and the sales query accepts
 * either one as the owner of an order. The bonus itself is plain arithmetic on the net figure and
 * a percentage, and nothing is written to the database.
 */
#include "services/financial_statements/employee_bonus_service.h"

#include "core/utils/row_values.h"
#include "services/money/money_db.h"

#include <cmath>

// An order of 100 and a return of 30 give 70. An order whose parent_id matches an existing order
// is left out, even if that parent is deleted; one with no parent_id, or whose parent row is
// absent, counts. The end is exclusive, so adjoining periods never count an order twice.
const QString EmployeeBonusService::netSalesSql = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN LOWER(COALESCE(o.type, '')) = ? THEN -COALESCE(CAST(o.total AS REAL), 0) "
    "ELSE COALESCE(CAST(o.total AS REAL), 0) END), 0) AS net "
    "FROM orders o "
    "WHERE o.organization_id = ? AND o.deleted_at IS NULL AND o.created_at >= ? AND o.created_at < ? "
    "AND o.employee_id IN (?, ?) "
    "AND LOWER(COALESCE(o.status, '')) <> ? "
    "AND NOT EXISTS (SELECT 1 FROM orders parent WHERE parent.id = o.parent_id)");

// A null is_active sorts with the inactive employees and is also read as false.
QCoro::Task<QList<BonusEmployeeChoice>> EmployeeBonusService::listEmployees(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT e.id AS employee_id, COALESCE(e.user_id, '') AS user_id, "
                       "COALESCE(NULLIF(TRIM(u.name), ''), '—') AS name, e.is_active AS is_active "
                       "FROM employees e LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
                       "WHERE e.organization_id = ? AND e.deleted_at IS NULL "
                       "ORDER BY COALESCE(e.is_active, 0) DESC, name ASC"),
        params);
    QList<BonusEmployeeChoice> list;
    for (const QVariantMap &row : rows) {
        BonusEmployeeChoice c;
        c.employeeId = RowValues::toText(row.value(QStringLiteral("employee_id")));
        c.userId = RowValues::toText(row.value(QStringLiteral("user_id")));
        const QString name = RowValues::toText(row.value(QStringLiteral("name"))).trimmed();
        c.name = name.isEmpty() ? QStringLiteral("—") : name;
        c.isActive = _asBool(row.value(QStringLiteral("is_active")));
        list << c;
    }
    co_return list;
}

QCoro::Task<double> EmployeeBonusService::netSales(QString employeeId, QString fromIso, QString organizationId, QString toIso,
                                                   QString userId)
{
    // The values follow the placeholders in the SQL text. Without a user id the employee id is
    // bound twice, so that the IN list never holds an empty string.
    QVariantList params;
    params << QStringLiteral("return") << organizationId << fromIso << toIso << employeeId
           << (userId.isEmpty() ? employeeId : userId) << QStringLiteral("cancelled");
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, netSalesSql, params);
    if (rows.isEmpty())
        co_return 0.0;
    const double net = RowValues::toDouble(rows.first().value(QStringLiteral("net")));
    co_return std::isfinite(net) ? net : 0.0;
}

// Formatting to two decimals does the rounding: 1234.56 at 2.5 percent is 30.864, which gives
// 30.86. A period where returns outweigh sales gives 0, not a negative bonus.
double EmployeeBonusService::bonusFor(double netSales, double percentage)
{
    if (!std::isfinite(netSales) || !std::isfinite(percentage) || !(netSales > 0) || !(percentage > 0))
        return 0;
    return QString::number(netSales * percentage / 100.0, 'f', 2).toDouble();
}

// Any number but 0 is true; of texts only "1" and "true", in any letter case, are, so "yes" or a
// padded " 1" is false.
bool EmployeeBonusService::_asBool(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (RowValues::isNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true");
}
