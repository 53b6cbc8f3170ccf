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
    syncdb::Rows rows = co_await statementQuery(kRecordedRows, params);
    const StatementPeriod period = StatementPeriod::of(start, end);
    StatementWalk walk = co_await walkStatementInWorker(std::move(rows), StatementLedger::employee, period);
    AccountStatementData data;
    takeStatementFigures(data, walk);
    auto build = [walk = std::move(walk)]() {
        QList<AccountStatementRow> rows;
        rows.reserve(walk.lines.size());
        for (const StatementLine &line : walk.lines)
            rows.append({line.date, TransactionDescriptionHelper::clean(line.description), line.debit, line.credit, line.running,
                         line.isVisa});
        return rows;
    };
    QFuture<QList<AccountStatementRow>> building = QtConcurrent::run(std::move(build));
    data.rows = co_await building;
    co_return data;
}
