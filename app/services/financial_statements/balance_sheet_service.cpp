#include "services/financial_statements/balance_sheet_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "core/utils/settled_task.h"
#include "services/financial_statements/employee_advances_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"


#include <cmath>

namespace {
const QString kDebit = QStringLiteral("debit");
const QString kCredit = QStringLiteral("credit");

double floorZero(double v)
{
    return v < 0 ? 0.0 : v;
}

double firstValue(const syncdb::Rows &rows, const char *column)
{
    return rows.isEmpty() ? 0.0 : BalanceSheetService::_asDouble(rows.first().value(QLatin1String(column)));
}

bool flagSet(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (RowValues::isNumber(value))
        return value.toDouble() == 1;
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("t");
}

// Party ledger balance: Σ(amount ∓ discount) of `plusType` rows minus Σ(amount + discount) of the
// others, in total, over the opening-balance rows alone and over those after the books opened, in one pass.
QCoro::Task<BalanceSheetService::PartyBalance> partyBalance(QString table, QString plusType, bool plusLessDiscount, QString minusType,
                                                            QString organizationId, QString asOfIso, std::optional<QString> booksOpenedIso)
{
    QVariantList params;
    params << booksOpenedIso.value_or(asOfIso);
    const QString opening = IncomeStatementService::_openingPartyCondition(params);
    params << plusType << minusType << organizationId << asOfIso;
    const QString plusAmount = plusLessDiscount ? QStringLiteral("CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0)")
                                                : QStringLiteral("CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)");
    // The table name comes from code, never from input.
    const QString sql =
        QStringLiteral("SELECT COALESCE(SUM(v), 0) AS total, COALESCE(SUM(opening * v), 0) AS opening, "
                       "COALESCE(SUM(CASE WHEN created_at > ? THEN opening * v ELSE 0 END), 0) AS later FROM (SELECT created_at, "
                       "CASE WHEN ") + opening +
        QStringLiteral(" THEN 1 ELSE 0 END AS opening, CASE WHEN transaction_type = ? THEN ") + plusAmount +
        QStringLiteral(" WHEN transaction_type = ? THEN -(CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END AS v "
                       "FROM ") +
        table + QStringLiteral(" WHERE organization_id = ? AND deleted_at IS NULL AND created_at <= ?)");
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    BalanceSheetService::PartyBalance balance;
    balance.total = firstValue(rows, "total");
    balance.opening = firstValue(rows, "opening");
    balance.openingAfterBooksOpened = firstValue(rows, "later");
    co_return balance;
}
} // namespace

double BalanceSheetService::_asDouble(const QVariant &value)
{
    const double v = RowValues::toDouble(value);
    return std::isfinite(v) ? v : 0.0;
}

QCoro::Task<BalanceSheetModel> BalanceSheetService::compute(QDateTime asOf, QString organizationId)
{
    MoneyDb::open();
    BalanceSheetModel m;
    m.asOf = asOf;
    const QString asOfIso = LocalIso::format(asOf);

    // What opened the books is what stood by the end of their first day; an opening dated later is
    // that party's, wallet's or stock's own, at its own date.
    const std::optional<QDateTime> createdAt = co_await _organizationCreatedAt(organizationId);
    const std::optional<QString> booksOpened =
        createdAt ? std::optional<QString>(LocalIso::format(LocalIso::dayEnd(createdAt->date()))) : std::nullopt;
    const QString openedBy = booksOpened ? std::min(asOfIso, *booksOpened) : asOfIso;

    // Every figure is read side by side on the readers, the longest (the statement since the
    // creation, which gives the stock now, the opening stock and the retained earnings) first; each
    // is awaited before the sheet is summed, so that none outlives the figures it fills.
    QCoro::Task<void> retained = _retainedEarnings(organizationId, asOf, createdAt, booksOpened, m);
    QCoro::Task<LedgerFigures> ledgerRead = _ledgerFigures(organizationId, asOfIso, openedBy);
    QCoro::Task<PartyBalance> receivablesRead = _customerReceivables(organizationId, asOfIso, booksOpened);
    QCoro::Task<PartyBalance> payablesRead = _supplierPayables(organizationId, asOfIso, booksOpened);
    QCoro::Task<double> fixedAssets = _sumColumn(QStringLiteral("fixed_assets"), QStringLiteral("value"), organizationId);
    // Loans, advances and partners' movements as they stood at the instant, as the wallets do: a loan
    // taken later is neither in the cash nor owed yet.
    QCoro::Task<double> loans = _loansAt(organizationId, asOfIso);
    EmployeeAdvancesService advancesService;
    QCoro::Task<double> advances = advancesService.totalOutstanding(organizationId, asOfIso);
    // What was paid ahead and what is owed, from the day the books open: one read of the expenses.
    QCoro::Task<IncomeStatementService::ExpensesAt> expensesRead = IncomeStatementService::_expensesAt(
        organizationId, asOf, createdAt ? std::optional<QDate>(createdAt->date()) : std::nullopt);
    QCoro::Task<PartnerTotals> partnersRead = _equityFromPartners(organizationId, asOfIso);

    std::exception_ptr failure;
    co_await settle(retained, failure);
    const LedgerFigures ledger = co_await settle(ledgerRead, failure);
    const PartyBalance receivables = co_await settle(receivablesRead, failure);
    const PartyBalance payables = co_await settle(payablesRead, failure);
    m.fixedAssets = co_await settle(fixedAssets, failure);
    m.loans = co_await settle(loans, failure);
    const double advanced = co_await settle(advances, failure);
    const IncomeStatementService::ExpensesAt expenses = co_await settle(expensesRead, failure);
    const PartnerTotals partners = co_await settle(partnersRead, failure);
    if (failure)
        std::rethrow_exception(failure);

    m.cash = ledger.cash;
    m.bank = ledger.bank;
    m.chequesReceivable = ledger.chequesReceivable;
    m.chequesPayable = ledger.chequesPayable;
    m.openingCash = ledger.openingCash;
    const double openingCash = ledger.openings;
    m.accruedExpenses = floorZero(expenses.accrued);
    m.prepaidExpenses = IncomeStatementService::_prepaidOf(expenses.prepaid);

    m.customerReceivables = floorZero(receivables.total);
    m.supplierPayables = floorZero(payables.total);
    m.employeeAdvances = std::isfinite(advanced) ? advanced : 0.0;
    m.totalAssets = m.cash + m.bank + m.customerReceivables + m.employeeAdvances + m.chequesReceivable + m.inventoryValue +
                    m.prepaidExpenses + m.fixedAssets;
    m.totalLiabilities = m.supplierPayables + m.chequesPayable + m.accruedExpenses + m.loans;

    m.contributed = partners.contributed;
    m.declared = partners.declared;
    m.capitalWithdrawn = partners.capitalWithdrawn;
    m.profitWithdrawn = partners.profitWithdrawn;

    m.openingReceivables = receivables.opening - receivables.openingAfterBooksOpened;
    m.openingPayables = payables.opening - payables.openingAfterBooksOpened;
    m.openingFixedAssets = m.fixedAssets;
    m.laterOpenings += (openingCash - m.openingCash) + receivables.openingAfterBooksOpened - payables.openingAfterBooksOpened;

    m.openingCapital = m.openingStock + m.openingCash + m.openingReceivables - m.openingPayables + m.openingFixedAssets;
    m.capital = m.openingCapital + m.laterOpenings + m.contributed - m.capitalWithdrawn;
    m.totalEquity = m.capital + m.retainedEarnings - m.profitWithdrawn;
    // The partners share every opening by their opening shares, the later ones with the books' own.
    m.partnerEquity = allocatePartnerEquity(partners.inputs, m.openingCapital + m.laterOpenings, m.retainedEarnings, m.totalEquity);
    m.difference = m.totalAssets - (m.totalLiabilities + m.totalEquity);
    co_return m;
}

namespace {
// A wallet's signed sum up to the instant: the kept day totals (ledger_day_totals) of the days before
// the instant's day, each holding the rows whose time text falls in its [day T00:00:00.000, next day
// T00:00:00.000) window, so that they are exactly the rows before that day's start, and that day's
// own rows up to the instant, one range of the wallet's index; the signed amount is the ledger sums'
// own expression. ?1 the pharmacy, ?2 the instant's day, ?3 that day's start, ?4 the instant; the
// wallet's kind is the value the placeholder names.
QString walletSum(const QString &kind)
{
    return QStringLiteral("((SELECT TOTAL(signed) FROM ledger_day_totals WHERE organization_id = ?1 AND day < ?2 AND wallet_kind = %1) + "
                          "(SELECT TOTAL(%2) FROM ledger_entries WHERE organization_id = ?1 AND deleted_at IS NULL AND wallet_kind = %1 "
                          "AND occurred_at >= ?3 AND occurred_at <= ?4))")
        .arg(kind, LedgerService::kSignedAmount);
}

QVariantList walletParams(const QString &organizationId, const QString &asOfIso)
{
    return {organizationId, asOfIso.left(10), asOfIso.left(10) + QStringLiteral("T00:00:00.000"), asOfIso};
}
} // namespace

QCoro::Task<double> BalanceSheetService::_walletBalance(QString organizationId, QString walletKind, QString asOfIso)
{
    QVariantList params = walletParams(organizationId, asOfIso);
    params << walletKind;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, QStringLiteral("SELECT %1 AS total").arg(walletSum(QStringLiteral("?5"))), params);
    const double sum = firstValue(rows, "total");
    co_return std::isfinite(sum) ? sum : 0.0;
}

QCoro::Task<BalanceSheetService::LedgerFigures> BalanceSheetService::_ledgerFigures(QString organizationId, QString asOfIso,
                                                                                  QString openedByIso)
{
    QVariantList params = walletParams(organizationId, asOfIso);
    params << QStringLiteral("cash") << QStringLiteral("bank") << openedByIso << QStringLiteral("opening_balance") << QStringLiteral("cheque")
           << QStringLiteral("in") << QStringLiteral("out");
    // The opening rows of both wallets through the pharmacy's index by kind and time; the cheques
    // not cleared by the instant, each by its direction.
    const QString openings = QStringLiteral("(SELECT TOTAL(CASE WHEN occurred_at <= ?7 THEN %1 END) AS opened, TOTAL(%1) AS openings "
                                            "FROM ledger_entries WHERE organization_id = ?1 AND deleted_at IS NULL AND kind = ?8 "
                                            "AND wallet_kind IN (?5, ?6) AND occurred_at <= ?4)")
                                 .arg(LedgerService::kSignedAmount);
    const QString cheques = QStringLiteral("(SELECT TOTAL(CASE WHEN direction = ?10 THEN CAST(amount AS REAL) END) AS receivable, "
                                           "TOTAL(CASE WHEN direction = ?11 THEN CAST(amount AS REAL) END) AS payable FROM ledger_entries "
                                           "WHERE organization_id = ?1 AND deleted_at IS NULL AND wallet_kind = ?9 AND cheque_cleared_at IS NULL "
                                           "AND occurred_at <= ?4)");
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT %1 AS cash, %2 AS bank, o.opened, o.openings, c.receivable, c.payable FROM %3 o, %4 c")
            .arg(walletSum(QStringLiteral("?5")), walletSum(QStringLiteral("?6")), openings, cheques),
        params);
    const auto finite = [&](const char *column) {
        const double v = firstValue(rows, column);
        return std::isfinite(v) ? v : 0.0;
    };
    LedgerFigures f;
    f.cash = finite("cash");
    f.bank = finite("bank");
    f.openingCash = finite("opened");
    f.openings = finite("openings");
    f.chequesReceivable = finite("receivable");
    f.chequesPayable = finite("payable");
    co_return f;
}

QCoro::Task<BalanceSheetService::PartyBalance> BalanceSheetService::_customerReceivables(QString organizationId, QString asOfIso,
                                                                                       std::optional<QString> booksOpenedIso)
{
    co_return co_await partyBalance(QStringLiteral("customer_transactions"), kDebit, true, kCredit, organizationId, asOfIso,
                                    std::move(booksOpenedIso));
}

QCoro::Task<BalanceSheetService::PartyBalance> BalanceSheetService::_supplierPayables(QString organizationId, QString asOfIso,
                                                                                    std::optional<QString> booksOpenedIso)
{
    co_return co_await partyBalance(QStringLiteral("supplier_transactions"), kCredit, false, kDebit, organizationId, asOfIso,
                                    std::move(booksOpenedIso));
}

QCoro::Task<double> BalanceSheetService::_sumColumn(QString table, QString column, QString organizationId)
{
    QVariantList params;
    params << organizationId;
    // Table and column come from code, never from input.
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT COALESCE(SUM(CAST(") + column + QStringLiteral(" AS REAL)), 0) AS total FROM ") + table +
            QStringLiteral(" WHERE organization_id = ? AND deleted_at IS NULL"),
        params);
    co_return firstValue(rows, "total");
}

QCoro::Task<double> BalanceSheetService::_loansAt(QString organizationId, QString asOfIso)
{
    // A loan stands from its "loan_take" row (else its day, else its creation); what was repaid after
    // the instant was still owed at it.
    QVariantList params;
    const QString loan = QStringLiteral("Loan");
    params << loan << QStringLiteral("loan_repay") << asOfIso << organizationId << loan << QStringLiteral("loan_take") << asOfIso;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT COALESCE(SUM(COALESCE(CAST(l.outstanding AS REAL), 0) + COALESCE((SELECT SUM(CAST(le.amount AS REAL)) "
                       "FROM ledger_entries le WHERE le.organization_id = l.organization_id AND le.source_type = ? AND le.source_id = l.id "
                       "AND le.deleted_at IS NULL AND le.kind = ? AND le.occurred_at > ?), 0)), 0) AS total "
                       "FROM loans l WHERE l.organization_id = ? AND l.deleted_at IS NULL "
                       "AND COALESCE((SELECT MIN(le.occurred_at) FROM ledger_entries le WHERE le.organization_id = l.organization_id "
                       "AND le.source_type = ? AND le.source_id = l.id AND le.deleted_at IS NULL AND le.kind = ?), l.taken_at, l.created_at, '') <= ?"),
        params);
    co_return firstValue(rows, "total");
}

QCoro::Task<BalanceSheetService::PartnerTotals> BalanceSheetService::_equityFromPartners(QString organizationId,
                                                                                      std::optional<QString> asOfIso)
{
    QVariantList params;
    params << QStringLiteral("contribution") << QStringLiteral("contribution") << organizationId
           << QStringLiteral("OrganizationPartnerContribution") << QStringLiteral("capital_withdrawal") << QStringLiteral("withdrawal");
    if (asOfIso)
        params << *asOfIso;
    params << organizationId;
    const QString upToInstant = asOfIso ? QStringLiteral("AND COALESCE(c.occurred_at, c.created_at, '') <= ? ") : QString();
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral(
            "SELECT p.id, p.name, p.type, p.created_at, p.profit_share, p.loss_share, p.profit_share_custom, p.opening_capital_share, "
            "COALESCE(SUM(CASE WHEN c.kind = ? THEN CAST(c.amount AS REAL) ELSE 0 END), 0) AS contributions, "
            "COALESCE(SUM(CASE WHEN c.kind = ? AND EXISTS (SELECT 1 FROM ledger_entries le WHERE le.organization_id = ? "
            "AND le.deleted_at IS NULL AND le.source_type = ? AND le.source_id = c.id) THEN CAST(c.amount AS REAL) ELSE 0 END), 0) AS money, "
            "COALESCE(SUM(CASE WHEN c.kind = ? THEN CAST(c.amount AS REAL) ELSE 0 END), 0) AS capital_withdrawn, "
            "COALESCE(SUM(CASE WHEN c.kind = ? THEN CAST(c.amount AS REAL) ELSE 0 END), 0) AS profit_withdrawn "
            "FROM organization_partners p "
            "LEFT JOIN organization_partner_contributions c ON c.organization_partner_id = p.id AND c.organization_id = p.organization_id "
            "AND c.deleted_at IS NULL ") + upToInstant + QStringLiteral(
            "WHERE p.organization_id = ? AND p.deleted_at IS NULL "
            "GROUP BY p.id ORDER BY p.created_at ASC"),
        params);
    PartnerTotals totals;
    double all = 0;
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    for (const QVariantMap &row : rows) {
        PartnerEquityInput in;
        in.partnerId = RowValues::toText(row.value(QStringLiteral("id")));
        in.name = RowValues::toText(row.value(QStringLiteral("name")));
        in.type = RowValues::toText(row.value(QStringLiteral("type")));
        in.createdAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("created_at"))).value_or(epoch);
        in.profitShare = _asDouble(row.value(QStringLiteral("profit_share")));
        in.lossShare = _asDouble(row.value(QStringLiteral("loss_share")));
        in.profitShareCustom = flagSet(row.value(QStringLiteral("profit_share_custom")));
        const QVariant opening = row.value(QStringLiteral("opening_capital_share"));
        if (!RowValues::isNull(opening))
            in.openingCapitalShare = _asDouble(opening);
        in.contributedCash = _asDouble(row.value(QStringLiteral("money")));
        in.capitalWithdrawn = _asDouble(row.value(QStringLiteral("capital_withdrawn")));
        in.profitWithdrawn = _asDouble(row.value(QStringLiteral("profit_withdrawn")));
        all += _asDouble(row.value(QStringLiteral("contributions")));
        totals.contributed += in.contributedCash;
        totals.capitalWithdrawn += in.capitalWithdrawn;
        totals.profitWithdrawn += in.profitWithdrawn;
        totals.inputs << in;
    }
    totals.declared = all - totals.contributed;
    co_return totals;
}

QCoro::Task<std::optional<QDateTime>> BalanceSheetService::_organizationCreatedAt(QString organizationId)
{
    co_return co_await IncomeStatementService::_organizationCreatedAt(organizationId);
}

QCoro::Task<void> BalanceSheetService::_retainedEarnings(QString organizationId, QDateTime asOf, std::optional<QDateTime> createdAt,
                                                         std::optional<QString> booksOpenedIso, BalanceSheetModel &m)
{
    const QString asOfIso = LocalIso::format(asOf);
    if (!createdAt || !(asOf > *createdAt)) {
        m.inventoryValue = co_await IncomeStatementService::_inventoryValueAt(organizationId, asOfIso);
        m.openingStock = m.inventoryValue;
        m.retainedEarnings = 0;
        co_return;
    }
    // The statement since the creation and the books' first day's stock, side by side.
    IncomeStatementService statements;
    QCoro::Task<IncomeStatementModel> sinceRead = statements.compute(organizationId, *createdAt, asOf);
    const bool firstDayApart = booksOpenedIso && *booksOpenedIso < asOfIso;
    std::optional<QCoro::Task<InventoryBounds>> firstDayRead;
    if (firstDayApart)
        firstDayRead.emplace(IncomeStatementService::_inventoryBounds(organizationId, LocalIso::format(*createdAt), *booksOpenedIso));
    std::exception_ptr failure;
    const IncomeStatementModel since = co_await settle(sinceRead, failure);
    const InventoryBounds firstDay = firstDayRead ? co_await settle(*firstDayRead, failure) : InventoryBounds{};
    if (failure)
        std::rethrow_exception(failure);
    // Its closing stock is the stock up to the instant.
    m.inventoryValue = since.closingInventory;
    // The stock brought in as capital by the end of the books' first day opened them; what came in so
    // later stands beside it.
    const double openingDayCapital = firstDayApart ? firstDay.capitalStock : since.openingCapitalStock;
    m.openingStock = since.openingInventory + openingDayCapital;
    m.laterOpenings = since.openingCapitalStock - openingDayCapital;
    m.retainedEarnings = since.netProfit;
}
