/*
 * Gathers the report hub's figures, mostly by passing the question on: the people and supplier
 * counts go to repositories taken from the registry, and the cash box goes to the cashbox service.
 * The product count and the expense total are single-value statements run through firstValue.
 * Nothing is kept between calls, so the selected pharmacy is looked up in the session cache again
 * at each use. The two watches only signal that a figure may have changed; the caller then reads
 * the figures again.
 */
#include "services/reports/dashboard_reports_service.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/customers/customers_repository.h"
#include "repositories/employees/employees_repository.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/money/cashbox_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

namespace {

const QString kProductsCountSql =
    QStringLiteral("SELECT COUNT(*) AS count FROM organization_products WHERE deleted_at IS NULL AND organization_id = ?");
// SUM over no rows gives one row holding NULL, not 0, so the reader has to convert the value.
const QString kTotalExpensesSql =
    QStringLiteral("SELECT SUM(total) AS total FROM expenses WHERE deleted_at IS NULL AND organization_id = ?");

template <typename T>
T &fromRegistry()
{
    return Registry::instance().get<T>();
}

// An empty QVariant means either no selected pharmacy or no row. The strings are taken by value
// because the coroutine may outlive its caller's temporaries while the read is suspended.
QCoro::Task<QVariant> firstValue(QString sql, QString column)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QVariant();
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    co_return rows.isEmpty() ? QVariant() : rows.first().value(column);
}

} // namespace

QCoro::Task<int> _DashboardReportsService::getSuppliersCount()
{
    co_return co_await fromRegistry<SuppliersRepository>().count();
}

QCoro::Task<int> _DashboardReportsService::getCustomersCount()
{
    co_return co_await fromRegistry<CustomersRepository>().count();
}

QCoro::Task<int> _DashboardReportsService::getEmployeesCount()
{
    co_return co_await fromRegistry<EmployeesRepository>().count();
}

QCoro::Task<int> _DashboardReportsService::getProductsCount()
{
    const QVariant count = co_await firstValue(kProductsCountSql, QStringLiteral("count"));
    co_return int(RowValues::toInt(count));
}

QCoro::Task<double> _DashboardReportsService::getCashBox()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return 0.0;
    CashboxService &cashbox = fromRegistry<CashboxService>();
    // The cash and the bank sums read side by side.
    QCoro::Task<double> cashRead = cashbox.expectedCash(*organizationId);
    QCoro::Task<double> bankRead = cashbox.expectedBank(*organizationId);
    // A QCoro task starts when it is called, so both reads are already under way here; the awaits
    // only collect their sums.
    const double cash = co_await std::move(cashRead);
    const double bank = co_await std::move(bankRead);
    co_return cash + bank;
}

syncdb::Watch *_DashboardReportsService::watchCashBox(QObject *parent)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        return nullptr;
    return fromRegistry<CashboxService>().watchTriggers(*organizationId, parent);
}

syncdb::Watch *_DashboardReportsService::watchFigures(QObject *parent)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    // Tested before db(), which fails while the database is not open, so the caller gets null
    // instead of a failure.
    if (!organizationId || !PowerSyncManager::watchSyncStatus())
        return nullptr;
    syncdb::WatchOptions options;
    // Starting from the cashbox's own list keeps the two in step when its tables change.
    options.tables = CashboxService::moneyTables();
    options.tables << QStringLiteral("suppliers") << QStringLiteral("customers") << QStringLiteral("employees")
                   << QStringLiteral("organization_products") << QStringLiteral("expenses");
    // The answer itself is not read: each one says that a figure may have changed.
    return PowerSyncManager::db().watch(QStringLiteral("SELECT 1 AS marker"), {}, options, parent);
}

QCoro::Task<double> _DashboardReportsService::getTotalExpenses()
{
    const QVariant total = co_await firstValue(kTotalExpensesSql, QStringLiteral("total"));
    co_return RowValues::toDouble(total);
}
