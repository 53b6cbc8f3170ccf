#include "services/reports/account_statement_service.h"

#include "core/helper/transaction_description_helper.h"
#include "core/session/session_context.h"
#include "services/reports/party_statement_walk.h"
#include "services/reports/report_tasks.h"

namespace {

// One ledger's rows that a person recorded in the pharmacy under one id; parameters ?1 pharmacy,
// ?2 employee id, ?3 user id. The arm of the user id reads nothing when the two ids are the same.
// The creation time is the stored one (null when missing), so that the arm walks the ledger's
// (pharmacy, employee, time) index in its order.
QString recordedRows(const QString &source, const QString &table, bool byUser)
{
    return QStringLiteral("SELECT '%1' AS source, %2 FROM %3 WHERE deleted_at IS NULL AND organization_id = ?1 AND employee_id = %4")
        .arg(source, statementLedgerColumns(QStringLiteral("created_at")), table,
             byUser ? QStringLiteral("?3 AND ?3 <> ?2") : QStringLiteral("?2"));
}

// The rows are matched in the pharmacy only: one person's user id is shared by every pharmacy they
// work in. A ledger's two arms are merged in time order (a missing time first).
QString recordedLedgerRows(const QString &source, const QString &table)
{
    return recordedRows(source, table, false) + QStringLiteral(" UNION ALL ") + recordedRows(source, table, true)
           + QStringLiteral(" ORDER BY created_at ASC");
}

const QString kCustomerRows = recordedLedgerRows(QStringLiteral("customer"), QStringLiteral("customer_transactions"));
const QString kSupplierRows = recordedLedgerRows(QStringLiteral("supplier"), QStringLiteral("supplier_transactions"));

// One ledger's rows read and taken as steps of the walk, their descriptions cleaned, on a worker.
struct LedgerSteps {
    syncdb::RowGrid rows; // kept for the times the two ledgers are merged by
    QList<StatementStep> steps;
};

QCoro::Task<LedgerSteps> ledgerSteps(QString sql, QVariantList params, StatementPeriod period)
{
    syncdb::RowGrid rows = co_await statementGrid(sql, params);
    auto take = [rows = std::move(rows), period]() mutable {
        LedgerSteps out;
        out.steps = statementSteps(std::as_const(rows), StatementLedger::employee, period);
        for (StatementStep &step : out.steps) {
            if (step.place == StatementStep::Place::listed)
                step.line.description = TransactionDescriptionHelper::clean(step.line.description);
        }
        out.rows = std::move(rows);
        return out;
    };
    QFuture<LedgerSteps> taking = QtConcurrent::run(std::move(take));
    co_return co_await taking;
}

// A stored time's order as the database sorts it: a missing time first, then the texts.
int storedOrder(const QVariant &a, const QVariant &b)
{
    const bool aNull = RowValues::isNull(a), bNull = RowValues::isNull(b);
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return static_cast<const QString *>(a.constData())->compare(*static_cast<const QString *>(b.constData()));
    return RowValues::toText(a).compare(RowValues::toText(b));
}

// The steps of the two ledgers in one time order; on equal times the customer ledger's first.
QList<StatementStep> mergedSteps(LedgerSteps &customer, LedgerSteps &supplier)
{
    const int customerTime = customer.rows.column(QStringLiteral("created_at"));
    const int supplierTime = supplier.rows.column(QStringLiteral("created_at"));
    QList<StatementStep> out;
    out.reserve(customer.steps.size() + supplier.steps.size());
    qsizetype c = 0, s = 0;
    while (c < customer.steps.size() || s < supplier.steps.size()) {
        const bool takeCustomer =
            s == supplier.steps.size()
            || (c < customer.steps.size() && storedOrder(customer.rows.at(c, customerTime), supplier.rows.at(s, supplierTime)) <= 0);
        out.append(std::move(takeCustomer ? customer.steps[c++] : supplier.steps[s++]));
    }
    return out;
}

} // namespace

QCoro::Task<AccountStatementData> _AccountStatementService::getStatement(QString employeeId, QString userId, Dates start,
                                                                         Dates end)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return AccountStatementData::empty;
    const QString user = userId.isEmpty() ? employeeId : userId;
    const QVariantList params{*organizationId, employeeId, user};
    const StatementPeriod period = StatementPeriod::of(start, end);
    // The two ledgers are read side by side, each taken as steps on a worker as it arrives.
    QCoro::Task<LedgerSteps> customerReading = ledgerSteps(kCustomerRows, params, period);
    QCoro::Task<LedgerSteps> supplierReading = ledgerSteps(kSupplierRows, params, period);
    LedgerSteps customer = co_await std::move(customerReading);
    LedgerSteps supplier = co_await std::move(supplierReading);
    // The merge, the walk and the statement rows in one hop off the UI thread; what is left is
    // freed on another worker.
    auto build = [customer = std::move(customer), supplier = std::move(supplier)]() mutable {
        StatementWalk walk = walkSteps(mergedSteps(customer, supplier));
        ReportTasks::freeOffThread(std::move(customer));
        ReportTasks::freeOffThread(std::move(supplier));
        AccountStatementData data;
        takeStatementFigures(data, walk);
        data.rows.reserve(walk.lines.size());
        for (StatementLine &line : walk.lines)
            data.rows.append({line.date, std::move(line.description), line.debit, line.credit, line.running, line.isVisa});
        ReportTasks::freeOffThread(std::move(walk));
        return data;
    };
    QFuture<AccountStatementData> building = QtConcurrent::run(std::move(build));
    AccountStatementData data = co_await building;
    co_return data;
}
