#include "services/financial_statements/balance_sheet_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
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

    m.cash = co_await _walletBalance(organizationId, QStringLiteral("cash"), asOfIso);
    m.bank = co_await _walletBalance(organizationId, QStringLiteral("bank"), asOfIso);
    // What opened the books is what stood by the end of their first day; an opening dated later is
    // that party's, wallet's or stock's own, at its own date.
    const std::optional<QString> booksOpened = co_await _booksOpenedIso(organizationId);
    const PartyBalance receivables = co_await _customerReceivables(organizationId, asOfIso, booksOpened);
    const PartyBalance payables = co_await _supplierPayables(organizationId, asOfIso, booksOpened);
    m.customerReceivables = floorZero(receivables.total);
    m.supplierPayables = floorZero(payables.total);
    co_await _pendingCheques(organizationId, asOfIso, m);
    // The stock now, the opening stock and the retained earnings: the statement since the creation
    // gives all three from one pass over the movements.
    co_await _retainedEarnings(organizationId, asOf, booksOpened, m);
    m.fixedAssets = co_await _sumColumn(QStringLiteral("fixed_assets"), QStringLiteral("value"), organizationId);
    // Loans, advances and partners' movements as they stood at the instant, as the wallets do: a loan
    // taken later is neither in the cash nor owed yet.
    m.loans = co_await _loansAt(organizationId, asOfIso);
    const double advances = co_await EmployeeAdvancesService().totalOutstanding(organizationId, asOfIso);
    m.employeeAdvances = std::isfinite(advances) ? advances : 0.0;
    m.accruedExpenses = floorZero(co_await _accruedExpenses(organizationId, asOf));
    m.prepaidExpenses = co_await IncomeStatementService::_prepaidExpenses(organizationId, asOf);

    m.totalAssets = m.cash + m.bank + m.customerReceivables + m.employeeAdvances + m.chequesReceivable + m.inventoryValue +
                    m.prepaidExpenses + m.fixedAssets;
    m.totalLiabilities = m.supplierPayables + m.chequesPayable + m.accruedExpenses + m.loans;

    const PartnerTotals partners = co_await _equityFromPartners(organizationId, asOfIso);
    m.contributed = partners.contributed;
    m.declared = partners.declared;
    m.capitalWithdrawn = partners.capitalWithdrawn;
    m.profitWithdrawn = partners.profitWithdrawn;

    const QString opening = QStringLiteral("opening_balance");
    const QString openedBy = booksOpened ? std::min(asOfIso, *booksOpened) : asOfIso;
    double openingCash = 0;
    for (const QString &wallet : {QStringLiteral("cash"), QStringLiteral("bank")}) {
        m.openingCash += co_await _ledgerWalletSum(organizationId, wallet, openedBy, opening);
        openingCash += co_await _ledgerWalletSum(organizationId, wallet, asOfIso, opening);
    }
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

QCoro::Task<double> BalanceSheetService::_ledgerWalletSum(QString organizationId, QString walletKind, QString asOfIso,
                                                          std::optional<QString> kind)
{
    LedgerService::SumFilter filter;
    filter.walletKind = walletKind;
    filter.asOfIso = asOfIso;
    filter.kind = kind;
    const double sum = co_await LedgerService().signedSum(organizationId, filter);
    co_return std::isfinite(sum) ? sum : 0.0;
}

QCoro::Task<double> BalanceSheetService::_walletBalance(QString organizationId, QString walletKind, QString asOfIso)
{
    // A row counts in the kept day whose [day T00:00:00.000, next day T00:00:00.000) window holds its
    // time text, so the days before the instant's day hold exactly the rows whose time sorts before
    // that day's start; the rest up to the instant is one range of the wallet's index. The signed
    // amount is the ledger sums' own expression.
    const QString dayStart = asOfIso.left(10) + QStringLiteral("T00:00:00.000");
    QVariantList params;
    params << organizationId << asOfIso.left(10) << walletKind << organizationId << walletKind << dayStart << asOfIso;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT (SELECT TOTAL(signed) FROM ledger_day_totals WHERE organization_id = ? AND day < ? AND wallet_kind = ?) + "
                       "(SELECT TOTAL(CASE WHEN direction = 'in' THEN amount ELSE -amount END) FROM ledger_entries WHERE organization_id = ? "
                       "AND deleted_at IS NULL AND wallet_kind = ? AND occurred_at >= ? AND occurred_at <= ?) AS total"),
        params);
    const double sum = firstValue(rows, "total");
    co_return std::isfinite(sum) ? sum : 0.0;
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

QCoro::Task<std::optional<QString>> BalanceSheetService::_booksOpenedIso(QString organizationId)
{
    const std::optional<QDateTime> created = co_await _organizationCreatedAt(organizationId);
    if (!created)
        co_return std::nullopt;
    co_return LocalIso::format(LocalIso::dayEnd(created->date()));
}

QCoro::Task<void> BalanceSheetService::_pendingCheques(QString organizationId, QString asOfIso, BalanceSheetModel &m)
{
    QVariantList params;
    params << QStringLiteral("in") << QStringLiteral("out") << organizationId << QStringLiteral("cheque") << asOfIso;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN direction = ? THEN CAST(amount AS REAL) ELSE 0 END), 0) AS receivable, "
                       "COALESCE(SUM(CASE WHEN direction = ? THEN CAST(amount AS REAL) ELSE 0 END), 0) AS payable "
                       "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND wallet_kind = ? "
                       "AND cheque_cleared_at IS NULL AND occurred_at <= ?"),
        params);
    m.chequesReceivable = firstValue(rows, "receivable");
    m.chequesPayable = firstValue(rows, "payable");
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

QCoro::Task<double> BalanceSheetService::_accruedExpenses(QString organizationId, QDateTime asOf)
{
    // What the result has taken of the expenses not yet paid, so that the sheet meets on every day of
    // a window: an unpaid month's rent owes the days run, the whole once the month is over.
    co_return co_await IncomeStatementService::_accruedExpenses(organizationId, asOf);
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

QCoro::Task<void> BalanceSheetService::_retainedEarnings(QString organizationId, QDateTime asOf, std::optional<QString> booksOpenedIso,
                                                         BalanceSheetModel &m)
{
    const std::optional<QDateTime> createdAt = co_await _organizationCreatedAt(organizationId);
    if (!createdAt || !(asOf > *createdAt)) {
        m.inventoryValue = co_await IncomeStatementService::_inventoryValueAt(organizationId, LocalIso::format(asOf));
        m.openingStock = m.inventoryValue;
        m.retainedEarnings = 0;
        co_return;
    }
    const IncomeStatementModel since = co_await IncomeStatementService().compute(organizationId, *createdAt, asOf);
    // Its closing stock is the stock up to the instant.
    m.inventoryValue = since.closingInventory;
    // The stock brought in as capital by the end of the books' first day opened them; what came in so
    // later stands beside it.
    double openingDayCapital = since.openingCapitalStock;
    const QString asOfIso = LocalIso::format(asOf);
    if (booksOpenedIso && *booksOpenedIso < asOfIso) {
        const InventoryBounds firstDay =
            co_await IncomeStatementService::_inventoryBounds(organizationId, LocalIso::format(*createdAt), *booksOpenedIso);
        openingDayCapital = firstDay.capitalStock;
    }
    m.openingStock = since.openingInventory + openingDayCapital;
    m.laterOpenings = since.openingCapitalStock - openingDayCapital;
    m.retainedEarnings = since.netProfit;
}
