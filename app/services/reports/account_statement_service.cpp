#include "services/reports/account_statement_service.h"

#include "core/helper/transaction_description_helper.h"
#include "core/session/session_context.h"
#include "services/reports/party_statement_walk.h"

namespace {

// One ledger's rows that a person recorded in the pharmacy; parameters (pharmacy, employee id, user id).
QString recordedRows(const QString &source, const QString &table)
{
    return QStringLiteral("SELECT '%1' AS source, %2 FROM %3 WHERE deleted_at IS NULL AND organization_id = ? "
                          "AND employee_id IN (?, ?)")
        .arg(source, statementLedgerColumns(), table);
}

// The rows are matched in the pharmacy only: one person's user id is shared by every pharmacy they
// work in.
const QString kRecordedRows = recordedRows(QStringLiteral("customer"), QStringLiteral("customer_transactions"))
                              + QStringLiteral(" UNION ALL ")
                              + recordedRows(QStringLiteral("supplier"), QStringLiteral("supplier_transactions"))
                              + QStringLiteral(" ORDER BY created_at ASC");

} // namespace

QCoro::Task<AccountStatementData> _AccountStatementService::getStatement(QString employeeId, QString userId, Dates start,
                                                                         Dates end)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return AccountStatementData::empty;
    const QString user = userId.isEmpty() ? employeeId : userId;
    const QVariantList params{*organizationId, employeeId, user, *organizationId, employeeId, user};
    syncdb::RowGrid rows = co_await statementGrid(kRecordedRows, params);
    const StatementPeriod period = StatementPeriod::of(start, end);
    // The walk and the statement rows in one hop off the UI thread; the read rows are freed there.
    auto build = [rows = std::move(rows), period]() mutable {
        AccountStatementData data;
        const StatementWalk walk = walkStatement(std::as_const(rows), StatementLedger::employee, period);
        rows = syncdb::RowGrid();
        takeStatementFigures(data, walk);
        data.rows.reserve(walk.lines.size());
        for (const StatementLine &line : walk.lines)
            data.rows.append({line.date, TransactionDescriptionHelper::clean(line.description), line.debit, line.credit, line.running,
                              line.isVisa});
        return data;
    };
    QFuture<AccountStatementData> building = QtConcurrent::run(std::move(build));
    AccountStatementData data = co_await building;
    co_return data;
}
