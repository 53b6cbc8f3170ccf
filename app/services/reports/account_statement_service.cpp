#include "services/reports/account_statement_service.h"

#include "core/helper/transaction_description_helper.h"
#include "core/session/session_context.h"
#include "services/reports/party_statement_walk.h"

namespace {

// One ledger's rows that a person recorded in the pharmacy under one id; parameters ?1 pharmacy,
// ?2 employee id, ?3 user id. The arm of the user id reads nothing when the two ids are the same.
QString recordedRows(const QString &source, const QString &table, bool byUser)
{
    return QStringLiteral("SELECT '%1' AS source, %2, created_at AS stored_at FROM %3 WHERE deleted_at IS NULL "
                          "AND organization_id = ?1 AND employee_id = %4")
        .arg(source, statementLedgerColumns(), table,
             byUser ? QStringLiteral("?3 AND ?3 <> ?2") : QStringLiteral("?2"));
}

// The rows are matched in the pharmacy only: one person's user id is shared by every pharmacy they
// work in. Each arm walks the ledger's (pharmacy, employee, time) index in the order of the stored
// time (a missing one first, as the blank it reads as), so the four are merged rather than sorted.
const QString kRecordedRows = QStringList{recordedRows(QStringLiteral("customer"), QStringLiteral("customer_transactions"), false),
                                          recordedRows(QStringLiteral("customer"), QStringLiteral("customer_transactions"), true),
                                          recordedRows(QStringLiteral("supplier"), QStringLiteral("supplier_transactions"), false),
                                          recordedRows(QStringLiteral("supplier"), QStringLiteral("supplier_transactions"), true)}
                                  .join(QStringLiteral(" UNION ALL "))
                              + QStringLiteral(" ORDER BY stored_at ASC");

} // namespace

QCoro::Task<AccountStatementData> _AccountStatementService::getStatement(QString employeeId, QString userId, Dates start,
                                                                         Dates end)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return AccountStatementData::empty;
    const QString user = userId.isEmpty() ? employeeId : userId;
    const QVariantList params{*organizationId, employeeId, user};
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
