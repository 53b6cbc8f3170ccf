/*
 * Gathers the figures of a pharmacy's zakat from the local database, saves calculations and
 * records their payment as an expense. loadBranchFigures reads stock, debts, supplier balances and
 * money; saveSnapshot stores the confirmed inputs with the verdict, if there is one; recordPayment
 * later reads that row back, adds the expense and links it to the calculation in one transaction.
 * Whether a hawl is paid is not stored as a flag: it follows from a calculation's link to an
 * expense that is not deleted. Statements bind their values by position, so each parameter list
 * must follow the order of the placeholders in the SQL text.
 */
#include "services/zakat/zakat_service.h"

#include "core/config/guest_account.h"
#include "core/database/kept_balance.h"
#include "core/error/state_errors.h"
#include "core/utils/json_qt.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/money/expenses_service.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>

#include <QCoroFuture>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {
const QString kDebit = QStringLiteral("debit");
const QString kCredit = QStringLiteral("credit");
const QString kAlreadyRecorded = QStringLiteral("zakat payment already recorded");

// Quantities and balances are compared after rounding away binary noise, as money is.
constexpr double kInStock = 0.0005;

double number(const QVariant &value)
{
    return BalanceSheetService::_asDouble(value);
}

// Keeps "no value" apart from zero: an absent number stays empty, while an infinite or NaN one
// becomes 0.
std::optional<double> optionalNumber(const QVariant &value)
{
    const std::optional<double> v = RowValues::toOptionalDouble(value);
    if (v && !std::isfinite(*v))
        return 0.0;
    return v;
}

// The key is written with null rather than left out, so a saved calculation shows that a figure
// was not given, which is different from 0.
nlohmann::ordered_json numberOrNull(const std::optional<double> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json textArray(const QStringList &ids)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString &id : ids)
        array.push_back(id);
    return array;
}

QVariant numberOrNullVariant(bool present, double value)
{
    return present ? QVariant(value) : QVariant();
}

// `count` placeholders, comma-separated.
QString marks(int count)
{
    // marks(3) gives "?, ?, ?". A count of 0 gives an empty IN list, so callers leave before
    // building a statement for no ids.
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

// The created_at order of the saved calculations: the first 19 characters with "T" read as a blank,
// then the raw text, then the id, newest first.
const QString kSnapshotOrder = QStringLiteral(
    "ORDER BY REPLACE(SUBSTR(COALESCE(z2.created_at, ''), 1, 19), 'T', ' ') DESC, z2.created_at DESC, z2.id DESC");
} // namespace

// ---- the saved calculation -------------------------------------------------------------------------

ZakatSnapshot ZakatSnapshot::fromRow(const QVariantMap &row)
{
    // The gold price and zakat amount stay optional because a calculation saved without a verdict
    // has NULL there.
    ZakatSnapshot s;
    s.id = RowValues::toText(row.value(QStringLiteral("id")));
    s.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    s.branchAmount = number(row.value(QStringLiteral("branch_amount")));
    s.calendar = RowValues::toText(row.value(QStringLiteral("calendar")));
    s.hawlDate = RowValues::toText(row.value(QStringLiteral("hawl_date")));
    s.nextHawlDate = RowValues::toText(row.value(QStringLiteral("next_hawl_date")));
    s.goldPrice = optionalNumber(row.value(QStringLiteral("gold_price")));
    s.createdAt = RowValues::toText(row.value(QStringLiteral("created_at")));
    s.zakatAmount = optionalNumber(row.value(QStringLiteral("zakat_amount")));
    s.expenseId = RowValues::toOptionalText(row.value(QStringLiteral("expense_id")));
    return s;
}

// The branch's own part of the zakat. The saved zakat amount serves only as the test of whether
// anything is due; the sum comes from the branch amount and the calendar's rate. With no verdict,
// a verdict of 0 or a branch amount of 0 or less, the result is 0 and recordPayment has nothing to
// pay.
double ZakatSnapshot::branchZakat() const
{
    const double rate = zakatRate(zakatCalendarByName(calendar));
    if (zakatAmount && *zakatAmount > 0 && branchAmount > 0)
        return branchAmount * rate;
    return 0;
}

// ---- statements --------------------------------------------------------------------------------------

QString ZakatQueries::latestSnapshots(int count)
{
    // The inner query picks one id for each pharmacy, so at most one row per pharmacy comes back,
    // and one without a live calculation gives none. Ending the order with the id settles ties
    // between equal times. The order text names the alias z2, which must stay in step with the
    // inner query.
    return QStringLiteral("SELECT z.* FROM zakat_calculations z WHERE z.organization_id IN (") + marks(count)
           + QStringLiteral(") AND z.deleted_at IS NULL AND z.id = (SELECT z2.id FROM zakat_calculations z2 "
                            "WHERE z2.organization_id = z.organization_id AND z2.deleted_at IS NULL ")
           + kSnapshotOrder + QStringLiteral(" LIMIT 1)");
}

// Binds: debit, credit, the pharmacy (ledger), the pharmacy (customers), the guest e-mail, the least balance.
const QString ZakatQueries::customersOwing = QStringLiteral(
    "SELECT c.id AS customer_id, COALESCE(u.name, c.nickname, '') AS name, b.balance AS balance FROM "
    "(SELECT customer_id, ROUND(SUM(CASE transaction_type "
    "WHEN ? THEN COALESCE(CAST(amount AS REAL), 0) - COALESCE(CAST(discount AS REAL), 0) "
    "WHEN ? THEN -(COALESCE(CAST(amount AS REAL), 0) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END), 9) AS balance "
    "FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL GROUP BY customer_id) b "
    "JOIN customers c ON c.id = b.customer_id AND c.organization_id = ? AND c.deleted_at IS NULL "
    "LEFT JOIN users u ON u.id = c.user_id "
    "WHERE (u.email IS NULL OR u.email <> ?) AND b.balance >= ? ORDER BY name ASC");

QString ZakatQueries::customerRows(int count)
{
    // the unary plus keeps the planner on the customers' index rather than the pharmacy's
    return QStringLiteral("SELECT customer_id, transaction_type, amount, COALESCE(discount, 0) AS discount, created_at "
                          "FROM customer_transactions WHERE +organization_id = ? AND deleted_at IS NULL AND customer_id IN (")
           + marks(count) + QStringLiteral(")");
}

// Binds: the pharmacy.
const QString ZakatQueries::lastCashboxCount = QStringLiteral(
    "SELECT counted_at FROM cashbox_counts WHERE organization_id = ? AND deleted_at IS NULL "
    "ORDER BY REPLACE(SUBSTR(COALESCE(counted_at, ''), 1, 19), 'T', ' ') DESC LIMIT 1");

// Binds: credit, debit, the pharmacy (ledger), the pharmacy (suppliers), the least due, the greatest debit.
const QString ZakatQueries::supplierBalances = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN balance >= ? THEN balance ELSE 0 END), 0) AS dues, "
    "COALESCE(SUM(CASE WHEN balance <= ? THEN -balance ELSE 0 END), 0) AS debits FROM "
    "(SELECT ROUND(SUM(CASE t.transaction_type "
    "WHEN ? THEN COALESCE(CAST(t.amount AS REAL), 0) + COALESCE(CAST(t.discount AS REAL), 0) "
    "WHEN ? THEN -(COALESCE(CAST(t.amount AS REAL), 0) + COALESCE(CAST(t.discount AS REAL), 0)) ELSE 0 END), 9) AS balance "
    "FROM supplier_transactions t JOIN suppliers s ON s.id = t.supplier_id AND s.organization_id = ? AND s.deleted_at IS NULL "
    "WHERE t.organization_id = ? AND t.deleted_at IS NULL GROUP BY t.supplier_id)");

// Every live product's quantity and latest expiry from the kept tables, folded into the four stock
// figures. A product's quantity is the sum of its record's kept balances over every pharmacy (as its
// movements summed by record alone), read from the record's index; its latest expiry is the greatest
// date of its live movements, the top of the record's dates whose count is above nought (blank and
// absent dates are kept in none). The products' subquery is read as it stands (its LIMIT keeps it
// from being merged into the sums, which would read each product's figures once for every use).
// Binds: today, the pharmacy, the least quantity in stock.
const QString ZakatQueries::stock = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN price > 0 AND expired = 0 THEN qty * price ELSE 0 END), 0) AS stock_value, "
    "COALESCE(SUM(CASE WHEN price <= 0 THEN 1 ELSE 0 END), 0) AS unpriced_count, "
    "COALESCE(SUM(CASE WHEN price > 0 AND expired = 1 THEN 1 ELSE 0 END), 0) AS expired_count, "
    "COALESCE(SUM(CASE WHEN price > 0 AND expired = 1 THEN qty * price ELSE 0 END), 0) AS expired_value FROM "
    "(SELECT (SELECT ") + KeptBalance::rounded(QStringLiteral("TOTAL(t.balance)")) + QStringLiteral(
    " FROM product_movement_totals t WHERE t.organization_product_id = p.id) AS qty, "
    "COALESCE(CAST(p.sell_price AS REAL), 0) AS price, "
    "COALESCE((SELECT CASE WHEN LENGTH(SUBSTR(e.expire_date, 1, 10)) = 10 AND SUBSTR(e.expire_date, 1, 10) < ? THEN 1 ELSE 0 END "
    "FROM product_expiry_dates e WHERE e.organization_product_id = p.id AND e.movements > 0 "
    "ORDER BY e.expire_date DESC LIMIT 1), 0) AS expired "
    "FROM organization_products p WHERE p.organization_id = ? AND p.deleted_at IS NULL LIMIT -1) "
    "WHERE qty >= ?");

// ---- the service ---------------------------------------------------------------------------------------

ZakatService::ZakatService(ExpensesService &expenses) : expenses_(expenses) {}

// Gives ten characters of plain date, the form in which _isHawlPaid compares hawl dates.
QString ZakatService::_dayText(const QDateTime &date)
{
    return expenseDateOnly(date).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads the four stock figures in one statement. Only products with at least kInStock on hand take
// part; those without a price are counted but add to neither value, and expired ones are kept out
// of the stock value and totalled apart.
QCoro::Task<ZakatStockFigures> ZakatService::_stock(QString organizationId, QString today)
{
    QVariantList params;
    // Today comes first because the expiry test stands before the pharmacy in the SQL text. The
    // test is "earlier than today", so a product whose latest expiry is today still counts as good
    // stock, and one from yesterday as expired.
    params << today << organizationId << kInStock;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, ZakatQueries::stock, params);
    ZakatStockFigures figures;
    if (rows.isEmpty())
        co_return figures;
    const QVariantMap &row = rows.first();
    figures.stockValue = number(row.value(QStringLiteral("stock_value")));
    figures.unpricedCount = static_cast<int>(RowValues::toInt(row.value(QStringLiteral("unpriced_count"))));
    figures.expiredCount = static_cast<int>(RowValues::toInt(row.value(QStringLiteral("expired_count"))));
    figures.expiredValue = number(row.value(QStringLiteral("expired_value")));
    co_return figures;
}

// Collects all the figures of one branch. The reads overlap, so an error in one of them is held
// back until the others have been awaited.
QCoro::Task<ZakatBranchFigures> ZakatService::loadBranchFigures(QString organizationId, QDateTime now)
{
    MoneyDb::open();
    ZakatBranchFigures figures;
    // The date is taken as text because the stock statement compares expiry dates as text.
    const QString today = LocalIso::format(now).left(10);
    // The stock and the owing customers, the two longest reads, start at once and run beside the
    // other figures, which fill the readers between them.
    QCoro::Task<ZakatStockFigures> stock = _stock(organizationId, today);
    // A QCoro task begins running when it is called, not when it is awaited, so both reads are
    // already under way before the ledger figures are asked for.
    QCoro::Task<QList<ZakatCustomerDebt>> debts = loadCustomerDebts(organizationId, now);
    std::exception_ptr failure;
    try {
        co_await _loadLedgerFigures(organizationId, figures);
    } catch (...) {
        // The error is stored and not handled here because co_await is not allowed inside a catch
        // block, and the two started reads still have to be awaited.
        failure = std::current_exception();
    }
    try {
        figures.customerDebts = co_await std::move(debts);
    } catch (...) {
        // The earlier ledger error is kept if there is one, so the caller sees the first failure.
        if (!failure)
            failure = std::current_exception();
    }
    // An error of the stock read leaves from here directly and takes the place of a stored one.
    figures.stock = co_await std::move(stock);
    if (failure)
        std::rethrow_exception(failure);
    co_return figures;
}

// Fills the caller's figures through a reference, so the caller must keep them alive until this
// task ends; loadBranchFigures does so by awaiting it at once. Its reads run one after another.
QCoro::Task<void> ZakatService::_loadLedgerFigures(QString organizationId, ZakatBranchFigures &figures)
{
    QVariantList supplierParams;
    // The two thresholds come first because the outer SELECT precedes the subquery that holds the
    // other placeholders. Balances are not netted between suppliers: +500 with one and -200 with
    // another give dues of 500 and debits of 200, not dues of 300.
    supplierParams << Money::kTolerance << -Money::kTolerance << kCredit << kDebit << organizationId << organizationId;
    const syncdb::Rows suppliers = co_await MoneyDb::getAll(nullptr, ZakatQueries::supplierBalances, supplierParams);
    if (!suppliers.isEmpty()) {
        figures.supplierDues = number(suppliers.first().value(QStringLiteral("dues")));
        figures.supplierDebits = number(suppliers.first().value(QStringLiteral("debits")));
    }

    QVariantList countParams;
    countParams << organizationId;
    const syncdb::Rows counts = co_await MoneyDb::getAll(nullptr, ZakatQueries::lastCashboxCount, countParams);
    // Without a live count the field keeps its initial value.
    if (!counts.isEmpty())
        figures.lastCountedAt = RowValues::parseIsoLocalValue(counts.first().value(QStringLiteral("counted_at")));

    LedgerService ledger;
    LedgerService::SumFilter cash;
    cash.walletKind = QStringLiteral("cash");
    figures.cash = co_await ledger.signedSum(organizationId, cash);
    LedgerService::SumFilter bank;
    bank.walletKind = QStringLiteral("bank");
    figures.bank = co_await ledger.signedSum(organizationId, bank);
}

// Lists the customers who owe money, each with the balance and its aging. One query finds the
// balances by summing in SQL; the transactions are then fetched only for the customers found,
// since aging needs the single rows.
QCoro::Task<QList<ZakatCustomerDebt>> ZakatService::loadCustomerDebts(QString organizationId, QDateTime asOf)
{
    MoneyDb::open();
    QVariantList params;
    // A debit counts as amount less discount, and a credit takes off amount plus discount: a debit
    // of 100 with 10 off and a credit of 50 with 5 off leave 90 - 55 = 35. Balances under the
    // tolerance are left out, and so is the guest account.
    params << kDebit << kCredit << organizationId << organizationId << QString::fromLatin1(kGuestAccountEmail) << Money::kTolerance;
    syncdb::Rows owing = co_await MoneyDb::getAll(nullptr, ZakatQueries::customersOwing, params);
    QList<ZakatCustomerDebt> debts;
    if (owing.isEmpty())
        co_return debts;

    // The owing customers' rows, read once, a slice of customers at a time; each slice is grouped and
    // aged off the UI thread (where its rows are also let go) while the next one is read.
    QList<QFuture<QList<ZakatCustomerDebt>>> slices;
    // SQLite limits the number of bound values in a statement, hence the slices. A slice of 3
    // customers binds four values, the pharmacy first and then the ids.
    for (qsizetype from = 0; from < owing.size(); from += kIdsPerStatement) {
        syncdb::Rows slice = owing.mid(from, kIdsPerStatement);
        QVariantList rowParams;
        rowParams << organizationId;
        for (const QVariantMap &row : std::as_const(slice))
            rowParams << row.value(QStringLiteral("customer_id"));
        syncdb::Rows rows =
            co_await MoneyDb::getAll(nullptr, ZakatQueries::customerRows(static_cast<int>(slice.size())), rowParams);
        // The worker owns its slice and rows by move and has its own copy of the date, so it
        // shares nothing with the loop that goes on reading. The lambda must be mutable, or the
        // captured lists could not be moved on into _agedDebts. The slice is moved only after its
        // size was used for the statement above.
        slices << QtConcurrent::run([slice = std::move(slice), rows = std::move(rows), asOf]() mutable {
            return _agedDebts(std::move(slice), std::move(rows), asOf);
        });
    }
    debts.reserve(owing.size());
    // Awaiting the slices in the order they were started keeps the customers sorted by name as the
    // first query returned them, whichever worker finishes first.
    for (QFuture<QList<ZakatCustomerDebt>> &slice : slices) {
        const QList<ZakatCustomerDebt> aged = co_await slice;
        debts << aged;
    }
    co_return debts;
}

// Runs on a worker thread, so it works only on the lists handed to it and must not touch the
// database or the service.
QList<ZakatCustomerDebt> ZakatService::_agedDebts(syncdb::Rows owing, syncdb::Rows rows, const QDateTime &asOf)
{
    QHash<QString, QList<QVariantMap>> rowsByCustomer;
    rowsByCustomer.reserve(owing.size());
    // Each owing customer gets an entry beforehand, so the grouping below can drop rows of anyone
    // else, and a customer without rows is aged from an empty list.
    for (const QVariantMap &row : owing)
        rowsByCustomer.insert(RowValues::toText(row.value(QStringLiteral("customer_id"))), {});
    for (QVariantMap &row : rows) {
        const auto it = rowsByCustomer.find(RowValues::toText(row.value(QStringLiteral("customer_id"))));
        // Rows are moved into their group rather than copied, which leaves emptied maps in the
        // source list.
        if (it != rowsByCustomer.end())
            it->append(std::move(row));
    }
    // Lets go of the emptied list before the aging starts.
    rows.clear();
    QList<ZakatCustomerDebt> debts;
    debts.reserve(owing.size());
    for (const QVariantMap &row : owing) {
        ZakatCustomerDebt debt;
        debt.customerId = RowValues::toText(row.value(QStringLiteral("customer_id")));
        debt.name = RowValues::toText(row.value(QStringLiteral("name")));
        debt.balance = number(row.value(QStringLiteral("balance")));
        // The balance is the one summed in SQL, while the aging is worked out from the single
        // transactions.
        debt.aging = CustomerDebtAging::fromTransactions(rowsByCustomer.value(debt.customerId), asOf);
        debts << debt;
    }
    return debts;
}

// Suggests each partner's share in percent from the profit ratios of the balance sheet at the
// given moment.
QCoro::Task<QList<ZakatPartnerPrefill>> ZakatService::loadPartners(QString organizationId, QDateTime asOf)
{
    MoneyDb::open();
    BalanceSheetService sheet;
    const BalanceSheetModel model = co_await sheet.compute(asOf, organizationId);
    ZakatShareMap fractions;
    for (const PartnerEquityLine &line : model.partnerEquity.lines)
        fractions.append({line.input.partnerId, line.profitRatio});
    // The calculator takes all the fractions together, which is why the lines are walked twice:
    // once to collect them and once to attach the results by position.
    const ZakatShareMap percents = ZakatCalculator::sharesFromProfitShares(fractions);
    QList<ZakatPartnerPrefill> partners;
    for (qsizetype i = 0; i < model.partnerEquity.lines.size(); ++i) {
        const PartnerEquityLine &line = model.partnerEquity.lines.at(i);
        ZakatPartnerPrefill prefill;
        prefill.partnerId = line.input.partnerId;
        prefill.name = line.input.name;
        // Positions must match between the lines and the percentages; a line without a counterpart
        // gets 0.
        prefill.sharePercent = i < percents.size() ? percents.at(i).second : 0.0;
        partners << prefill;
    }
    co_return partners;
}

// The newest live calculation of each pharmacy, keyed by pharmacy id. A pharmacy that has none is
// absent from the result, so callers must test for the key.
QCoro::Task<QHash<QString, ZakatSnapshot>> ZakatService::latestSnapshots(QStringList organizationIds)
{
    QHash<QString, ZakatSnapshot> latest;
    if (organizationIds.isEmpty())
        co_return latest;
    MoneyDb::open();
    // The slices keep each statement's bound values limited. A repeated id does no harm: its row
    // is stored again under the same key.
    for (qsizetype from = 0; from < organizationIds.size(); from += kIdsPerStatement) {
        const QStringList chunk = organizationIds.mid(from, kIdsPerStatement);
        QVariantList params;
        for (const QString &id : chunk)
            params << id;
        const syncdb::Rows rows =
            co_await MoneyDb::getAll(nullptr, ZakatQueries::latestSnapshots(static_cast<int>(chunk.size())), params);
        for (const QVariantMap &row : rows) {
            const ZakatSnapshot snapshot = ZakatSnapshot::fromRow(row);
            latest.insert(snapshot.organizationId, snapshot);
        }
    }
    co_return latest;
}

// Records what the result was made of: the amounts come from the inputs, while the unpriced and
// expired figures come from the stock as it was read. Optional amounts are written as null when
// they were not given.
nlohmann::ordered_json ZakatService::_linesJson(const ZakatBranchInputs &inputs, const ZakatStockFigures &stock,
                                                const QStringList &ticked, const QStringList &unticked,
                                                std::optional<double> outsideWealth)
{
    nlohmann::ordered_json lines;
    lines["stock_at_public_price"] = inputs.stockAtPublicPrice;
    lines["unpriced_count"] = stock.unpricedCount;
    lines["expired_count"] = stock.expiredCount;
    lines["expired_value"] = stock.expiredValue;
    lines["expired_counted"] = numberOrNull(inputs.expiredCounted);
    lines["stagnant_stock"] = numberOrNull(inputs.stagnantStock);
    lines["cash"] = inputs.cash;
    lines["bank"] = inputs.bank;
    lines["collectible_debts"] = inputs.collectibleDebts;
    lines["ticked_customer_ids"] = textArray(ticked);
    lines["unticked_customer_ids"] = textArray(unticked);
    lines["uncollectible_received"] = numberOrNull(inputs.uncollectibleReceived);
    lines["supplier_dues"] = inputs.supplierDues;
    lines["supplier_debits"] = inputs.supplierDebits;
    lines["outside_wealth"] = numberOrNull(outsideWealth);
    return lines;
}

// Stores one calculation as a new row and returns its id. Earlier calculations of the same hawl
// are left as they are; the readers choose the newest. The expense link starts as NULL and is set
// only when a payment is recorded.
QCoro::Task<QString> ZakatService::saveSnapshot(ZakatCalendar calendar, QString createdBy, QDateTime hawlDate, ZakatBranchInputs inputs,
                                                std::optional<ZakatJudged> verdict, QDateTime now, QString organizationId,
                                                std::optional<double> outsideWealth,
                                                std::optional<QList<ZakatPartnerShare>> partnerSplit, ZakatStockFigures stock,
                                                QStringList tickedCustomerIds, QStringList untickedCustomerIds)
{
    syncdb::Database &db = MoneyDb::open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString nowText = LocalIso::format(now);
    // A hawl date outside the table fails here, before anything is written.
    const QString nextHawl = _dayText(ZakatCalculator::nextHawlDate(hawlDate, calendar));
    const std::string lines = _linesJson(inputs, stock, tickedCustomerIds, untickedCustomerIds, outsideWealth).dump();
    // No split is stored as NULL, while a split with no partners is stored as "[]".
    QVariant split;
    if (partnerSplit) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const ZakatPartnerShare &share : *partnerSplit)
            array.push_back(share.toJson());
        split = QString::fromStdString(array.dump());
    }
    QVariantList params;
    // The values follow the column order of the INSERT, with no value for expense_id, which is a
    // literal NULL there: 15 values for 16 columns. Without a verdict the gold price, nisab, owner
    // total and zakat amount are all NULL, which later makes branchZakat return 0.
    params << id << organizationId << createdBy << zakatCalendarName(calendar) << _dayText(hawlDate) << nextHawl
           << QString::fromStdString(lines) << ZakatCalculator::branchAmount(inputs)
           << numberOrNullVariant(verdict.has_value(), verdict ? verdict->goldGramPrice : 0)
           << numberOrNullVariant(verdict.has_value(), verdict ? verdict->nisab : 0)
           << numberOrNullVariant(verdict.has_value(), verdict ? verdict->ownerTotal : 0)
           << numberOrNullVariant(verdict.has_value(), verdict ? verdict->zakatAmount : 0) << split << nowText << nowText;
    // The lambda is a coroutine that reads params by reference, so both it and params must outlive
    // the write. Keeping it in a named variable and awaiting the transaction ensures that.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute(QStringLiteral("INSERT INTO zakat_calculations (id, organization_id, created_by, calendar, hawl_date, "
                                           "next_hawl_date, lines, branch_amount, gold_price, nisab, owner_total, zakat_amount, "
                                           "partner_split, expense_id, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"),
                            params);
    };
    co_await db.writeTransaction(body);
    co_return id;
}

// A hawl is paid when any live calculation of the pharmacy with that hawl date is linked to a live
// expense. So paying one of two calculations for the same hawl settles both, and deleting the
// expense makes the hawl unpaid again. Inside a write, the transaction must be passed so that the
// check belongs to it.
QCoro::Task<bool> ZakatService::_isHawlPaid(QString organizationId, QString hawlDate, syncdb::WriteContext *tx)
{
    QVariantList params;
    // The pharmacy is bound twice because the calculation and the expense must both belong to it.
    params << organizationId << hawlDate.left(10) << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        tx,
        QStringLiteral("SELECT z.id FROM zakat_calculations z JOIN expenses e ON e.id = z.expense_id AND e.deleted_at IS NULL "
                       "WHERE z.organization_id = ? AND z.deleted_at IS NULL AND SUBSTR(z.hawl_date, 1, 10) = ? "
                       "AND e.organization_id = ? LIMIT 1"),
        params);
    co_return !rows.isEmpty();
}

QCoro::Task<bool> ZakatService::isHawlPaid(QString organizationId, QString hawlDate)
{
    MoneyDb::open();
    co_return co_await _isHawlPaid(organizationId, hawlDate, nullptr);
}

// Works out the stretch of time the payment is charged to, from the saved hawl date, its calendar
// and the pharmacy's creation date when that is known.
QCoro::Task<ExpenseAccrualWindow> ZakatService::paymentWindow(ZakatSnapshot snapshot)
{
    MoneyDb::open();
    QVariantList params;
    params << snapshot.organizationId;
    const syncdb::Rows rows =
        co_await MoneyDb::getAll(nullptr, QStringLiteral("SELECT created_at FROM organizations WHERE id = ?"), params);
    std::optional<QDateTime> created;
    if (!rows.isEmpty())
        created = RowValues::parseIsoLocalValue(rows.first().value(QStringLiteral("created_at")));
    const std::optional<QDateTime> hawl = RowValues::parseIsoLocal(QStringView(snapshot.hawlDate));
    // There is no window without a hawl date, so an unreadable one throws. recordPayment calls
    // this before its write, so nothing has been stored by then.
    if (!hawl)
        throw ArgumentError(QStringLiteral("hawl_date"), QStringLiteral("not a date"), snapshot.hawlDate);
    co_return ZakatCalculator::paidYearWindow(*hawl, zakatCalendarByName(snapshot.calendar), created);
}

// Takes the caller's transaction rather than opening one, so that the link and the new expense are
// stored together or not at all.
QCoro::Task<void> ZakatService::setExpenseId(QString snapshotId, QString expenseId, QDateTime at, syncdb::WriteContext &tx)
{
    QVariantList params;
    params << expenseId << LocalIso::format(at) << snapshotId;
    co_await tx.execute(QStringLiteral("UPDATE zakat_calculations SET expense_id = ?, updated_at = ? WHERE id = ?"), params);
}

// Pays a saved calculation by adding an expense for the branch's part. The amount comes from the
// stored row, not from the caller, so what is paid matches what was saved. An outcome tells the
// caller apart a missing or zero amount, a hawl that is already paid, and a failed write.
QCoro::Task<ZakatPaymentOutcome> ZakatService::recordPayment(QString expenseName, QDateTime paidAt, QString snapshotId, QString createdBy,
                                                             QString walletId)
{
    MoneyDb::open();
    // The local database holds the other managed branches' calculations too: only the selected
    // pharmacy's can be paid here.
    const std::optional<QString> selected = MoneyDb::currentOrganizationId();
    if (!selected)
        co_return ZakatPaymentOutcome::nothingToPay;
    QVariantList params;
    params << snapshotId << *selected;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr, QStringLiteral("SELECT * FROM zakat_calculations WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"), params);
    // An unknown id, a deleted calculation and one of another pharmacy all end here alike.
    if (rows.isEmpty())
        co_return ZakatPaymentOutcome::nothingToPay;
    const ZakatSnapshot snapshot = ZakatSnapshot::fromRow(rows.first());
    const double amount = Money::roundCents(snapshot.branchZakat());
    // The test follows the rounding, so 0.004 becomes 0 and is not paid. Written as a negation, it
    // also turns away NaN, which "amount <= 0" would let through.
    if (!(amount > 0))
        co_return ZakatPaymentOutcome::nothingToPay;

    const ExpenseAccrualWindow window = co_await paymentWindow(snapshot);
    // Both ends are cut to midnight, so the daily amount is worked out from whole days.
    const QDateTime from(window.start.date(), QTime(0, 0));
    const QDateTime to(window.end.date(), QTime(0, 0));
    const QString type = QStringLiteral("custom");

    bool alreadyRecorded = false;
    ExpensesService::AddOptions options;
    options.fromDate = from;
    options.toDate = to;
    options.systemKey = QStringLiteral("zakat");
    const QString organizationId = snapshot.organizationId;
    const QString hawlDate = snapshot.hawlDate;
    // Runs within the transaction that adds the expense and receives its id. The flag is captured
    // by reference, which holds because addExpense is awaited while this frame is alive; the other
    // values are copies.
    options.inSameTransaction = [&alreadyRecorded, organizationId, hawlDate, snapshotId,
                                 paidAt](syncdb::WriteContext &tx, QString expenseId) -> QCoro::Task<void> {
        // Asked again inside the write: another payment of this hawl may have arrived meanwhile.
        if (co_await _isHawlPaid(organizationId, hawlDate, &tx)) {
            // The flag is set before the throw because the exception only serves to abandon the
            // write, expense included. The flag is what later tells this case from any other
            // failure.
            alreadyRecorded = true;
            throw std::runtime_error(kAlreadyRecorded.toStdString());
        }
        co_await setExpenseId(snapshotId, expenseId, paidAt, tx);
    };
    // The daily figure is derived from the same dates, type and amount that are handed to
    // addExpense, so they must be changed together.
    const double daily = expenseDailyAmount(from, to, type, amount);
    const Result<Unit> result =
        co_await expenses_.addExpense(paidAt, expenseName, organizationId, type, createdBy, daily, amount, walletId, options);
    // Asked before the result, as the abandoned write would otherwise be reported as a plain
    // failure.
    if (alreadyRecorded)
        co_return ZakatPaymentOutcome::alreadyRecorded;
    co_return result ? ZakatPaymentOutcome::recorded : ZakatPaymentOutcome::failed;
}

// The pharmacies the user manages, each once, in the order in which the roles first name them.
QStringList ZakatService::managedOrganizationIds(const QList<Roles> &roles)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Roles &role : roles) {
        // Deleted roles and roles without an organisation id are skipped, so the id can be read
        // below without a further test.
        if (role.type != QStringLiteral("manager") || role.deletedAt || !role.organization || !role.organization->id)
            continue;
        const QString id = *role.organization->id;
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids << id;
    }
    return ids;
}
