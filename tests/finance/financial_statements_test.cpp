// The income statement, the balance sheet and the partners' share of the equity.
#include "money/money_fixture.h"
#include "support/local_db_queries.h"

#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/financial_statements/partner_equity.h"
#include "services/money/ledger_service.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "repositories/_shared/sql_fragments.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUuid>

namespace {

// Checks the split of equity among partners as a plain function on hand-built inputs, then the
// income statement and the balance sheet against rows written to a test database. The database
// tests share one path: helpers insert orders, requests, stock movements, party rows, expenses and
// wallet entries, a service computes a model for a period or an instant, and the figures are
// compared with sums worked by hand. Other tests run reads that use kept totals or indexes beside
// a plain sum over the rows, or inspect the query plan. Rows build on each other within a test, so
// adding one can shift several expected figures.
QDateTime at(const char *iso)
{
    // The strings given here carry no offset, so Qt reads them as local time; text that does not
    // parse yields an invalid QDateTime rather than an error.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A partner's capital comes from separate amounts: contributed cash, a share of the opening
// capital, and what was withdrawn. Leaving openingShare at nullopt says that no share was set,
// which the type keeps apart from a share of 0.
PartnerEquityInput partner(const char *id, const char *type, const char *createdAt, double contributed, double profitShare = 0,
                           double lossShare = 0, bool custom = false, std::optional<double> openingShare = std::nullopt,
                           double capitalWithdrawn = 0, double profitWithdrawn = 0)
{
    PartnerEquityInput p;
    p.partnerId = QString::fromLatin1(id);
    p.name = p.partnerId;
    p.type = QString::fromLatin1(type);
    p.createdAt = at(createdAt);
    p.contributedCash = contributed;
    p.profitShare = profitShare;
    p.lossShare = lossShare;
    p.profitShareCustom = custom;
    p.openingCapitalShare = openingShare;
    p.capitalWithdrawn = capitalWithdrawn;
    p.profitWithdrawn = profitWithdrawn;
    return p;
}

// Pins which rule splits the result. With positive capital, profit and loss follow it: 600 and 400
// share 100 as 60 and 40. A hand-set profit share overrides this for a profit but not for a loss.
// With no positive capital a loss of 100 goes by the loss shares 70 and 30, and the mudarib's 30
// is not charged to him but left unallocated.
TEST(PartnerEquityAllocation, SharesFollowCapitalHandSetSharesAndLossShares)
{
    struct Case {
        const char *name;
        QList<PartnerEquityInput> partners;
        // Equity is handed in, not derived, so whatever the partners' lines do not take up comes
        // back as unallocated. In these cases it is the opening capital plus contributions less
        // withdrawals plus the result, such as 600 + 400 + 100 = 1100.
        double openingCapital, result, equity;
        QList<double> resultShares; // in creation order
        QList<double> capitals;
        double unallocated;
    };
    // The first case lists b before a, so it also pins that lines come back by creation time.
    // Withdrawals can turn a capital negative: 100 less 300 is -200, which stays on the line but
    // weighs 0 in the ratio, so the other partner takes the whole 100. Without opening shares the
    // opening capital goes to the first partner who is not a mudarib; with 60 and 30 % set, 1000
    // gives 600 and 300, and the last 100 has no owner.
    const QList<Case> cases{
        {"capital 600/400, profit",
         {partner("b", "partner", "2025-02-01T00:00:00", 400, 50, 50), partner("a", "partner", "2025-01-01T00:00:00", 600, 50, 50)},
         0, 100, 1100, {60, 40}, {600, 400}, 0},
        {"capital 600/400, loss",
         {partner("a", "partner", "2025-01-01T00:00:00", 600), partner("b", "partner", "2025-02-01T00:00:00", 400)},
         0, -100, 900, {-60, -40}, {600, 400}, 0},
        {"hand-set profit share: profit by the stored shares",
         {partner("a", "partner", "2025-01-01T00:00:00", 600, 30, 10, true), partner("b", "partner", "2025-02-01T00:00:00", 400, 70, 90)},
         0, 100, 1100, {30, 70}, {600, 400}, 0},
        {"hand-set profit share: loss still by capital",
         {partner("a", "partner", "2025-01-01T00:00:00", 600, 30, 10, true), partner("b", "partner", "2025-02-01T00:00:00", 400, 70, 90)},
         0, -100, 900, {-60, -40}, {600, 400}, 0},
        {"no positive capital: loss by loss share, none for a mudarib",
         {partner("a", "partner", "2025-01-01T00:00:00", 0, 50, 70), partner("m", "mudarib", "2025-02-01T00:00:00", 0, 50, 30)},
         0, -100, -100, {-70, 0}, {0, 0}, -30},
        {"a mudarib created first holds no opening capital",
         {partner("m", "mudarib", "2024-01-01T00:00:00", 0, 50, 0), partner("a", "owner", "2025-01-01T00:00:00", 0, 50, 100)},
         1000, 0, 1000, {0, 0}, {0, 1000}, 0},
        {"a negative capital counts 0 in the ratios",
         {partner("a", "partner", "2025-01-01T00:00:00", 100, 0, 0, false, std::nullopt, 300), partner("b", "partner", "2025-02-01T00:00:00", 500)},
         0, 100, 400, {0, 100}, {-200, 500}, 0},
        {"opening shares 60 and 30 leave 10 % unallocated",
         {partner("a", "partner", "2025-01-01T00:00:00", 0, 0, 0, false, 60.0), partner("b", "partner", "2025-02-01T00:00:00", 0, 0, 0, false, 30.0)},
         1000, 0, 1000, {0, 0}, {600, 300}, 100},
        {"no partners", {}, 500, 50, 550, {}, {}, 550},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PartnerEquityResult r = allocatePartnerEquity(c.partners, c.openingCapital, c.result, c.equity);
        // Has to end the test on a mismatch, since the loop below indexes the expected lists by
        // the result's lines and a longer result would read past them.
        ASSERT_EQ(r.lines.size(), c.resultShares.size());
        for (int i = 0; i < r.lines.size(); ++i) {
            EXPECT_NEAR(r.lines.at(i).resultShare, c.resultShares.at(i), 1e-9) << i;
            EXPECT_NEAR(r.lines.at(i).capital, c.capitals.at(i), 1e-9) << i;
            EXPECT_NEAR(r.lines.at(i).equity, r.lines.at(i).capital + r.lines.at(i).remainingShare, 1e-9);
        }
        // With no partners the loop above has nothing to check, so that case rests on this line:
        // the whole equity of 550 comes back unallocated.
        EXPECT_NEAR(r.unallocated, c.unallocated, 1e-9);
    }
}

// Both partners hold 500, so a result of 200 gives each 100. b has already drawn 80 of profit,
// which leaves him 20 while his capital stays 500. The equity of 1120 is the 1000 of capital plus
// the 120 still undrawn, so nothing is unallocated.
TEST(PartnerEquityAllocation, OrdersByCreationStablyAndSubtractsProfitWithdrawals)
{
    // An ordering that broke the tie by id or name would put a first and fail below.
    const QList<PartnerEquityInput> in{partner("b", "partner", "2025-01-01T00:00:00", 500, 0, 0, false, std::nullopt, 0, 80),
                                       partner("a", "partner", "2025-01-01T00:00:00", 500)};
    const PartnerEquityResult r = allocatePartnerEquity(in, 0, 200, 1120);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines.at(0).input.partnerId, "b"); // same instant: the given order stands
    EXPECT_NEAR(r.lines.at(0).remainingShare, 20, 1e-9);
    EXPECT_NEAR(r.lines.at(1).remainingShare, 100, 1e-9);
    EXPECT_NEAR(r.unallocated, 0, 1e-9);
    EXPECT_FALSE(r.customProfitShares);
    EXPECT_FALSE(r.openingSharesSet);
    EXPECT_EQ(in.first().partnerId, "b"); // inputs untouched
}

// Writes rows in the shape the statements read. Columns that may be NULL are taken as QVariant,
// where a default-constructed one stands for NULL. Times go in as ISO text exactly as given, so a
// test decides to the millisecond on which side of a bound a row falls.
class FinancialStatementsTest : public MoneyTest {
protected:
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // The id is drawn afresh for each call unless given, which a test does when a later row has to
    // name this one as its parent.
    static void order(double total, const QString &when, const QVariant &type = "sale", const QVariant &status = QVariant(),
                      const QVariant &parent = QVariant(), const QString &id = newId())
    {
        exec("INSERT INTO orders (id, organization_id, total, type, status, parent_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, total, type, status, parent, when, when});
    }
    // Works like order(), but binds the total as text rather than as a number.
    static void request(const QString &total, const QString &when, const QVariant &type = "purchase", const QVariant &status = QVariant(),
                        const QVariant &parent = QVariant(), const QString &id = newId())
    {
        exec("INSERT INTO order_requests (id, organization_id, total, type, status, parent_id, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, total, type, status, parent, when, when});
    }
    static void product(const QString &id, const QVariant &avgCost, const QVariant &cost)
    {
        exec("INSERT INTO organization_products (id, organization_id, avg_cost_price, cost_price) VALUES (?, ?, ?, ?)",
             {id, kOrg, avgCost, cost});
    }
    // Quantity and cost are bound as text, so the statements have to cast them. A movement without
    // a cost is written with NULL and takes its value from an earlier priced movement of the same
    // product instead of counting as free.
    static void move(const QString &productId, const QString &type, const QString &quantity, const QString &when,
                     const QVariant &cost = QVariant(), const QVariant &stocktaking = QVariant(), const QVariant &description = QVariant())
    {
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, cost_price, "
             "stocktaking_id, description, created_at, updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {kOrg, productId, type, quantity, cost, stocktaking, description, when, when});
    }
    // from_date opens the days an expense is spread over and posted_at is when it was paid, with
    // NULL for unpaid. The creation time is fixed, so a test moves an expense in time by these two
    // arguments alone.
    static void expense(double total, const QString &type, const QVariant &fromDate, const QVariant &postedAt = QVariant())
    {
        exec("INSERT INTO expenses (id, organization_id, total, type, from_date, posted_at, created_at, updated_at) "
             "VALUES (uuid(), ?, ?, ?, ?, ?, '2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000')",
             {kOrg, total, type, fromDate, postedAt});
    }
    static void party(const char *table, const QString &type, const QString &amount, const QVariant &discount, const QString &when,
                      const QVariant &description = QVariant())
    {
        // A table name cannot be bound as a parameter, so it is put into the text; the callers
        // pass literals.
        exec(QStringLiteral("INSERT INTO %1 (id, organization_id, transaction_type, amount, discount, description, created_at, updated_at) "
                            "VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?)")
                 .arg(QLatin1String(table)),
             {kOrg, type, amount, discount, description, when, when});
    }
};

// The cost of goods sold is what left the stock: opening 510 + stock brought in as capital 40 +
// net purchases 500 - closing 470 = 580. The result then runs 800 - 580 = 220 gross, + 25 other
// income + 12 cash over - 35.5 cash short - 100 expenses = 121.5.
TEST_F(FinancialStatementsTest, IncomeStatementOfAPeriod)
{
    // Sales keep o-1 alone: the 500 is cancelled, spelled here with a capital letter, and the 999
    // falls one second before the period. Of the returns the 200 counts, while the 300, which
    // names o-1 as its parent, does not.
    order(1000, "2026-04-02T10:00:00.000", "sale", QVariant(), QVariant(), "o-1");
    order(500, "2026-04-03T10:00:00.000", "sale", "Cancelled");
    order(200, "2026-04-04T10:00:00.000", "return");
    order(300, "2026-04-05T10:00:00.000", "return", QVariant(), "o-1");
    order(999, "2026-03-31T23:59:59.000");
    // Net purchases are 600 - 100 = 500. The 70 is rejected, and the 50 hangs on r-c, a cancelled
    // request dated before the period, and stays out with it.
    request("600", "2026-04-02T10:00:00.000");
    request("100", "2026-04-03T10:00:00.000", "return");
    request("77", "2026-03-01T10:00:00.000", "purchase", "cancelled", QVariant(), "r-c");
    request("50", "2026-04-04T10:00:00.000", "purchase", QVariant(), "r-c");
    request("70", "2026-04-04T10:00:00.000", "purchase", "Rejected");
    // Kind and direction decide the line: other_income adds 25, and a count_adjustment is cash
    // over when it comes in and cash short when it goes out. The two are shown apart, not netted
    // to -23.5.
    ledgerRow("cash", QVariant(), QVariant(), "in", 25, "2026-04-06T10:00:00.000", kOrg, "other_income");
    ledgerRow("cash", QVariant(), QVariant(), "in", 12, "2026-04-06T10:00:00.000", kOrg, "count_adjustment");
    ledgerRow("cash", QVariant(), QVariant(), "out", 35.5, "2026-04-07T10:00:00.000", kOrg, "count_adjustment");
    // The costs on the product differ from those on its movements, which are the ones that count:
    // P's 10 counted pieces are worth 4 apiece, although its average cost is 5 and its cost 3.
    product("P", 5, 3);
    product("Q", QVariant(), 2);
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('st-1', ?, 'primary', '2026-04-02T00:00:00.000')", {kOrg});
    move("P", "in", "100", "2026-03-15T10:00:00.000", "5");
    move("P", "out", "20", "2026-04-05T10:00:00.000"); // no cost of its own: at the count's 4, the last before it
    // Inserted after the sale of the 5th but dated before it, so the sale's cost must be found by
    // creation time and not by insertion. As part of a primary count its 10 x 4 = 40 enters as
    // capital stock. Closing stock is 500 + 10 + 40 - 20 x 4 = 470.
    move("P", "in", "10", "2026-04-02T10:00:00.000", "4", "st-1");
    // Falls exactly on the start, and the opening side includes that instant. Its 5 x 2 = 10 is
    // therefore part of the opening inventory, and the opening-balance note must not add it to the
    // period's capital stock as well.
    move("Q", "in", "5", "2026-04-01T00:00:00.000", "2", QVariant(), "[رصيد افتتاحي]");
    // A monthly 300 from 1 April is spread over that month's 30 days at 10 a day; the period holds
    // ten of them, which makes 100.
    expense(300, "monthly", "2026-04-01");

    const IncomeStatementModel m =
        awaitTask(IncomeStatementService().compute(kOrg, at("2026-04-01T00:00:00"), at("2026-04-10T23:59:59")));
    EXPECT_MONEY(m.grossSales, 1000);
    EXPECT_MONEY(m.salesReturns, 200);
    EXPECT_MONEY(m.netSales, 800);
    EXPECT_MONEY(m.netPurchases, 500);
    EXPECT_MONEY(m.openingInventory, 510);
    EXPECT_MONEY(m.openingCapitalStock, 40);
    EXPECT_MONEY(m.closingInventory, 470); // the primary count's 10 held at their own 4
    EXPECT_MONEY(m.costOfGoodsSold, 580);
    EXPECT_MONEY(m.grossProfit, 220);
    EXPECT_MONEY(m.otherIncome, 25);
    EXPECT_MONEY(m.cashOver, 12);
    EXPECT_MONEY(m.cashShort, 35.5);
    EXPECT_MONEY(m.expenses, 100);
    EXPECT_MONEY(m.netProfit, 121.5);

    // SUM over no rows is NULL in SQL, and a period before the first row has to turn that into 0
    // in the figures.
    const IncomeStatementModel empty =
        awaitTask(IncomeStatementService().compute(kOrg, at("2020-01-01T00:00:00"), at("2020-01-31T23:59:59")));
    for (double v : {empty.netSales, empty.netPurchases, empty.openingInventory, empty.closingInventory, empty.expenses, empty.netProfit})
        EXPECT_EQ(v, 0);
}

// Reads one sheet for 1 March 2026 and a second for a day before the organization existed. The
// customer's 100 less 150 would be -50, yet customerReceivables is 0, and the 50 is not added to
// the liabilities either.
TEST_F(FinancialStatementsTest, BalanceSheetFloorsPendingChequesAccrualsAndPartners)
{
    exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Demo', '2026-01-01T00:00:00.000')", {kOrg});
    ledgerRow("cash", QVariant(), QVariant(), "in", 1000, "2026-01-01T00:00:00.000", kOrg, "opening_balance");
    ledgerRow("cash", QVariant(), QVariant(), "in", 300, "2026-02-01T10:00:00.000", kOrg, "sale");
    // A cheque counts until it is cleared: ch-1 and ch-3 are pending and stand as 70 receivable
    // and 40 payable. ch-2 was cleared on 3 February, so it leaves the receivables, and the
    // clearing mark alone adds nothing to the 250 in the bank.
    exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, cheque_cleared_at) VALUES "
         "('ch-1', ?, '2026-02-02T00:00:00.000', 'cheque_in', 'cheque', 'in', 70, NULL), "
         "('ch-2', ?, '2026-02-02T00:00:00.000', 'cheque_in', 'cheque', 'in', 30, '2026-02-03T00:00:00.000'), "
         "('ch-3', ?, '2026-02-02T00:00:00.000', 'cheque_out', 'cheque', 'out', 40, NULL)",
         {kOrg, kOrg, kOrg});
    party("customer_transactions", "debit", "100", QVariant(), "2026-02-01T00:00:00.000");
    party("customer_transactions", "credit", "150", "0", "2026-02-01T00:00:00.000"); // overpaid: floored at 0
    // The opening-balance note makes this row count twice: among the payables, and as
    // openingPayables, which brings the opening capital to 1000 - 200 + 500 = 1300.
    party("supplier_transactions", "credit", "200", "0", "2026-01-01T00:00:00.000", "رصيد افتتاحي");
    expense(90, "one_time", "2026-01-15");                                    // running, unpaid: accrued
    expense(50, "one_time", "2026-01-15", "2026-02-01T00:00:00.000");         // paid before the instant
    expense(60, "one_time", "2026-06-01");                                    // starts later
    // Carries no date, yet counts in full both as an asset and in the opening capital.
    exec("INSERT INTO fixed_assets (id, organization_id, name, value) VALUES (uuid(), ?, 'Fridge', 500)", {kOrg});
    // With no dates and no repayment entries the loan stands at its stored outstanding of 400, not
    // at its principal.
    exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding) VALUES (uuid(), ?, 'Bank', 1000, 400)", {kOrg});
    // p-a has no creation time, which sorts him before p-b although he is written second. As the
    // first partner he holds the whole opening capital of 1300.
    exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, created_at) VALUES "
         "('p-b', ?, 'B', 'partner', 50, 50, '2026-01-02T00:00:00.000'), ('p-a', ?, 'A', 'owner', 50, 50, NULL)",
         {kOrg, kOrg});
    // What sets c-1 apart from c-2 is the wallet entry written next: money that arrived counts as
    // contributed and joins the capital, while c-2, without an entry, is merely declared at 75 and
    // stays out of it. The withdrawal of 20 lowers the equity as drawn profit, not p-a's capital.
    exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount) VALUES "
         "('c-1', ?, 'p-b', 'contribution', 250), ('c-2', ?, 'p-b', 'contribution', 75), ('c-3', ?, 'p-a', 'withdrawal', 20)",
         {kOrg, kOrg, kOrg});
    exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, source_type, source_id) "
         "VALUES (uuid(), ?, '2026-01-03T00:00:00.000', 'partner_contribution', 'bank', 'in', 250, 'OrganizationPartnerContribution', 'c-1')",
         {kOrg});

    const BalanceSheetModel m = awaitTask(BalanceSheetService().compute(at("2026-03-01T00:00:00"), kOrg));
    EXPECT_MONEY(m.cash, 1300);
    EXPECT_MONEY(m.bank, 250);
    EXPECT_MONEY(m.customerReceivables, 0);
    EXPECT_MONEY(m.chequesReceivable, 70);
    EXPECT_MONEY(m.chequesPayable, 40);
    EXPECT_MONEY(m.supplierPayables, 200);
    EXPECT_MONEY(m.accruedExpenses, 90);
    EXPECT_MONEY(m.fixedAssets, 500);
    EXPECT_MONEY(m.loans, 400);
    EXPECT_MONEY(m.totalAssets, 1300 + 250 + 70 + 500);
    EXPECT_MONEY(m.totalLiabilities, 200 + 40 + 90 + 400);
    EXPECT_MONEY(m.openingCash, 1000);
    EXPECT_MONEY(m.openingPayables, 200);
    EXPECT_MONEY(m.openingCapital, 1000 - 200 + 500);
    EXPECT_MONEY(m.contributed, 250);
    EXPECT_MONEY(m.declared, 75);
    EXPECT_MONEY(m.profitWithdrawn, 20);
    EXPECT_MONEY(m.capital, 1300 + 250);
    EXPECT_MONEY(m.totalEquity, m.capital + m.retainedEarnings - 20);
    // Computed from the model's own totals, so this pins the formula and its sign, assets less
    // claims, rather than a particular value.
    EXPECT_MONEY(m.difference, m.totalAssets - (m.totalLiabilities + m.totalEquity));
    ASSERT_EQ(m.partnerEquity.lines.size(), 2);
    EXPECT_EQ(m.partnerEquity.lines.at(0).input.partnerId, "p-a"); // no creation time: first
    EXPECT_MONEY(m.partnerEquity.lines.at(0).capital, 1300);
    EXPECT_MONEY(m.partnerEquity.lines.at(1).capital, 250);

    // Before the pharmacy existed: no retained result, all stock is opening stock.
    product("P", 5, 3);
    // Written after the first sheet was read, so its 4 x 5 = 20 is not among the assets asserted
    // there.
    move("P", "in", "4", "2025-06-01T00:00:00.000", "5");
    const BalanceSheetModel before = awaitTask(BalanceSheetService().compute(at("2025-12-01T00:00:00"), kOrg));
    EXPECT_EQ(before.retainedEarnings, 0);
    EXPECT_MONEY(before.inventoryValue, 20);
    EXPECT_MONEY(before.openingStock, 20);
}

// The loan row stores an outstanding of 600, which fits only the last date. On 10 March the sheet
// has to show 1000, as the 400 was repaid on the 20th, and in January 0, as the loan was not yet
// taken. Each date balances: on 10 March 3700 cash + 300 advance = 1000 loan + 1000 opening
// capital + 2000 contributed.
TEST_F(FinancialStatementsTest, BalanceSheetTakesLoansAdvancesAndPartnersAsTheyStoodAtItsDate)
{
    exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Demo', '2026-01-01T00:00:00.000')", {kOrg});
    ledgerRow("cash", QVariant(), QVariant(), "in", 1000, "2026-01-01T00:00:00.000", kOrg, "opening_balance");
    // Writes a cash entry tied by source_type and source_id to the row it pays for. For the loan,
    // the advance and the contribution it carries the instant of that row, so both sides of the
    // sheet change together.
    const auto money = [](const char *kind, const char *direction, double amount, const char *when, const char *sourceType,
                          const char *sourceId) {
        exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, source_type, source_id) "
             "VALUES (uuid(), ?, ?, ?, 'cash', ?, ?, ?, ?)",
             {kOrg, when, kind, direction, amount, sourceType, sourceId});
    };
    // A loan of 1000 taken in March, 400 of it repaid later that month.
    exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, created_at) "
         "VALUES ('l-1', ?, 'Bank', 1000, 600, '2026-03-08', '2026-03-08T09:00:00.000')",
         {kOrg});
    money("loan_take", "in", 1000, "2026-03-08T09:00:00.000", "Loan", "l-1");
    money("loan_repay", "out", 400, "2026-03-20T10:00:00.000", "Loan", "l-1");
    // An advance of 300 to an employee, and a partner's contribution of 2000 in money.
    exec("INSERT INTO employees (id, organization_id) VALUES ('e-1', ?)", {kOrg});
    // A debit in an employee's ledger is an advance: it turns 300 of cash into 300 owed by the
    // employee, so the total of the assets does not move.
    exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, transaction_type, created_at) "
         "VALUES ('et-1', ?, 'e-1', '300', '0', 'debit', '2026-03-08T14:00:00.000')",
         {kOrg});
    money("employee_advance", "out", 300, "2026-03-08T14:00:00.000", "EmployeeTransaction", "et-1");
    exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, created_at) "
         "VALUES ('p-1', ?, 'A', 'owner', 100, 100, '2026-01-01T00:00:00.000')",
         {kOrg});
    exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, occurred_at, created_at) "
         "VALUES ('c-1', ?, 'p-1', 'contribution', 2000, '2026-03-09T11:00:00.000', '2026-03-09T11:00:00.000')",
         {kOrg});
    money("capital_contribution", "in", 2000, "2026-03-09T11:00:00.000", "OrganizationPartnerContribution", "c-1");

    struct Case {
        const char *asOf;
        double cash, loans, advances, contributed;
    };
    // Expected cash is 1000 at first, then 1000 + 1000 - 300 + 2000 = 3700, then 3300 after the
    // repayment.
    for (const Case &c : {Case{"2026-01-31T23:59:59", 1000, 0, 0, 0}, Case{"2026-03-10T00:00:00", 3700, 1000, 300, 2000},
                          Case{"2026-03-31T23:59:59", 3300, 600, 300, 2000}}) {
        const BalanceSheetModel m = awaitTask(BalanceSheetService().compute(at(c.asOf), kOrg));
        EXPECT_MONEY(m.cash, c.cash) << c.asOf;
        EXPECT_MONEY(m.loans, c.loans) << c.asOf;
        EXPECT_MONEY(m.employeeAdvances, c.advances) << c.asOf;
        EXPECT_MONEY(m.contributed, c.contributed) << c.asOf;
        EXPECT_MONEY(m.difference, 0) << c.asOf;
    }
}

// A discount settles part of a debt without money moving, so the sheet balances only if the result
// takes it up. On 31 January the assets are 574.60 cash + 37 receivable + 334 prepaid = 945.60,
// and the equity is 1037 of opening capital less the month's loss of 91.40, the same.
TEST_F(FinancialStatementsTest, PaymentDiscountsAndExpensesPaidAheadMeetInTheResultAndTheSheet)
{
    exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Demo', '2026-01-01T00:00:00.000')", {kOrg});
    ledgerRow("cash", QVariant(), QVariant(), "in", 1000, "2026-01-01T00:00:00.000", kOrg, "opening_balance");
    // A sale of 100 on account, paid with 95 and a discount of 5.
    order(100, "2026-01-05T10:00:00.000");
    party("customer_transactions", "debit", "100", QVariant(), "2026-01-05T10:00:00.000");
    party("customer_transactions", "credit", "95", "5", "2026-01-10T10:00:00.000");
    ledgerRow("cash", QVariant(), QVariant(), "in", 95, "2026-01-10T10:00:00.000", kOrg, "customer_payment");
    // A purchase of 200 on account, settled with 155.40 and a discount of 44.60.
    request("200", "2026-01-06T10:00:00.000");
    party("supplier_transactions", "credit", "200", "0", "2026-01-06T10:00:00.000");
    // Brings the supplier's balance to 0. No stock movement stands behind the purchase, so its
    // whole 200 falls into January's cost of goods sold.
    party("supplier_transactions", "debit", "155.40", "44.60", "2026-01-12T10:00:00.000");
    ledgerRow("cash", QVariant(), QVariant(), "out", 155.40, "2026-01-12T10:00:00.000", kOrg, "supplier_payment");
    // An opening balance's discount belongs to the opening position, not to the result.
    party("customer_transactions", "debit", "50", QVariant(), "2026-01-01T00:00:00.000", "رصيد افتتاحي");
    // The customer opens owing 50 - 10 - 3 = 37. The 3 lowers that opening receivable but must not
    // appear in discountsGranted, which stays 5.
    party("customer_transactions", "credit", "10", "3", "2026-01-01T00:00:00.000", "رصيد افتتاحي");
    // A year's licence of 365 paid on the first day.
    expense(365, "yearly", "2026-01-01T00:00:00.000", "2026-01-01T00:00:00.000");
    // The cash leaves in one go while the expense is used up at 1 a day; the part of the 365 not
    // yet used stands as a prepaid asset.
    ledgerRow("cash", QVariant(), QVariant(), "out", 365, "2026-01-01T00:00:00.000", kOrg, "expense");

    const IncomeStatementModel january =
        awaitTask(IncomeStatementService().compute(kOrg, at("2026-01-01T00:00:00"), at("2026-01-31T23:59:59")));
    EXPECT_MONEY(january.discountsEarned, 44.60);
    EXPECT_MONEY(january.discountsGranted, 5);
    EXPECT_MONEY(january.expenses, 31);
    EXPECT_MONEY(january.netProfit, 100 - 200 + 44.60 - 5 - 31);

    for (const char *asOf : {"2026-01-31T23:59:59", "2026-06-30T23:59:59", "2027-02-01T00:00:00"}) {
        const BalanceSheetModel m = awaitTask(BalanceSheetService().compute(at(asOf), kOrg));
        const QDate day = at(asOf).date();
        // The first day counts as used, hence the + 1: 31 January gives 31 spent and 334 prepaid,
        // 30 June gives 181 and 184. By 1 February 2027 the count of 397 is capped at the year's
        // 365, so nothing stays prepaid. The template argument matches daysTo, which returns a
        // 64-bit count.
        const double spent = std::min<qint64>(QDate(2026, 1, 1).daysTo(day) + 1, 365);
        EXPECT_MONEY(m.prepaidExpenses, 365 - spent) << asOf;
        EXPECT_MONEY(m.difference, 0) << asOf;
    }
}

// Every way the stock of a period can be read.
static QList<StockReads> everyStockRead()
{
    QList<StockReads> ways;
    // The bits of way stand for the three flags, so 0 sets none and 6 sets closingDown and
    // periodFromKept. The single pass is added apart as a ninth way, since it is not combined with
    // the flags here.
    for (int way = 0; way < 8; ++way) {
        StockReads reads;
        reads.openingDown = way & 1;
        reads.closingDown = way & 2;
        reads.periodFromKept = way & 4;
        ways << reads;
    }
    StockReads pass;
    pass.wholePass = true;
    ways << pass;
    return ways;
}

// Holds the SQL to its indexes through the text of SQLite's query plan. The asserted strings name
// the index and the columns it can bound, so renaming an index or losing the bound on created_at
// fails here even when the figures stay right.
TEST_F(FinancialStatementsTest, TheStockReadsItsMovementsARangeOfCreationTimesAtATimeOrInOnePass)
{
    const QString from = "2025-01-01T00:00:00.000", to = "2026-12-31T23:59:59.000";
    for (const StockReads &reads : everyStockRead()) {
        const auto [sql, params] = IncomeStatementService::_inventoryBoundsStatement(kOrg, from, to, reads);
        const QString plan = LocalDbQueries::queryPlan(sql, params);
        const QString way = QStringLiteral("%1%2%3%4").arg(reads.openingDown).arg(reads.closingDown).arg(reads.periodFromKept).arg(reads.wholePass);
        // The cost before a movement of none: a step back in the index by product and creation.
        EXPECT_GE(plan.count("AS b USING COVERING INDEX opt_op_created (organization_product_id=? AND created_at<?)"), 1) << qPrintable(plan);
        // Equal counts mean that no cost lookup under the alias b takes another path than that
        // index.
        EXPECT_EQ(plan.count("organization_product_transactions AS b"),
                  plan.count("AS b USING COVERING INDEX opt_op_created (organization_product_id=? AND created_at<?)"))
            << qPrintable(plan);
        // The single pass walks the whole covering index once, so the checks on ranges below do
        // not apply to it.
        if (reads.wholePass) {
            EXPECT_EQ(plan.count("organization_product_transactions AS opt"), 1) << qPrintable(plan);
            EXPECT_TRUE(plan.contains("AS opt USING COVERING INDEX opt_op_created")) << qPrintable(plan);
            continue;
        }
        EXPECT_FALSE(plan.contains("SCAN TABLE organization_product_transactions")) << qPrintable(way + plan);
        const bool kept = reads.openingDown || reads.closingDown || reads.periodFromKept;
        // Read down or from kept totals, the movements of no cost are read for the records that have any.
        EXPECT_EQ(plan.contains("product_movement_totals"), kept) << qPrintable(way + plan);
        EXPECT_EQ(plan.count("AS opt USING COVERING INDEX opt_op_created (organization_product_id=? AND created_at<?)"), kept ? 1 : 0)
            << qPrintable(way + plan);
        EXPECT_EQ(plan.contains("product_capital_totals"), reads.periodFromKept) << qPrintable(way + plan);
        // Whatever reads of the movements remain must be ranges of creation times, plus the one
        // read by product that goes with kept totals. A read by another route makes the left side
        // larger.
        EXPECT_EQ(plan.count("organization_product_transactions AS opt"),
                  plan.count("AS opt USING INDEX opt_org_created (organization_id=? AND created_at") + (kept ? 1 : 0))
            << qPrintable(way + plan);
        // With no flag set, a single range from the first movement up to the end has to yield the
        // opening, the closing and the period's figures at once.
        if (!kept) {
            EXPECT_EQ(plan.count("organization_product_transactions AS opt"), 1) << qPrintable(plan);
            EXPECT_TRUE(plan.contains("USING INDEX opt_org_created (organization_id=? AND created_at<?)")) << qPrintable(plan);
        }
    }
    // The kept totals less the movements after the start: only those are read.
    StockReads down;
    down.openingDown = down.closingDown = true;
    const auto [keptSql, keptParams] = IncomeStatementService::_inventoryBoundsStatement(kOrg, from, to, down);
    const QString kept = LocalDbQueries::queryPlan(keptSql, keptParams);
    // Three ranges by creation: inside the period, after its end, and the movements without a
    // time, whose NULL test the plan prints as created_at=?. The last belong to neither bound, so
    // they have to be taken off the kept totals too. The read by product makes the fourth counted
    // below.
    EXPECT_EQ(kept.count("USING INDEX opt_org_created (organization_id=? AND created_at>? AND created_at<?)"), 1) << qPrintable(kept);
    EXPECT_EQ(kept.count("USING INDEX opt_org_created (organization_id=? AND created_at>?)"), 1) << qPrintable(kept);
    EXPECT_EQ(kept.count("USING INDEX opt_org_created (organization_id=? AND created_at=?)"), 1) << qPrintable(kept);
    EXPECT_EQ(kept.count("organization_product_transactions AS opt"), 4) << qPrintable(kept);

    // The way that reads the fewest movements, each read by creation counting twice one of the pass.
    struct Case {
        const char *what;
        // Filled by position in the cases: movements before, during and after the period, then
        // those without a time.
        MovementSpans spans;
        StockReads reads;
    };
    const auto way = [](bool openingDown, bool closingDown, bool periodFromKept) {
        StockReads r;
        r.openingDown = openingDown;
        r.closingDown = closingDown;
        r.periodFromKept = periodFromKept;
        return r;
    };
    StockReads pass;
    pass.wholePass = true;
    // For the year in the middle, reading up costs 2 x (400000 + 400000) and reading down 2 x
    // (400000 + 200000), both above the 1000000 of one pass. For the recent month reading down
    // costs 2 x (42000 + 380000) = 844000, below the pass of 998000. Movements without a time
    // burden reading down but not reading up, so the month amid 400000 of them reads up for 2 x
    // 320000.
    const Case cases[] = {
        {"since the creation, up to now", {2, 1000000, 10, 0}, way(false, true, true)},
        {"a recent month", {576000, 42000, 380000, 0}, way(true, true, false)},
        {"an early month", {10000, 40000, 950000, 0}, way(false, false, false)},
        {"every movement of no time", {0, 0, 0, 1000000}, way(false, false, false)},
        {"a month amid movements of no time", {300000, 20000, 300000, 400000}, way(false, false, false)},
        {"a year in the middle", {400000, 400000, 200000, 0}, pass},
        {"no movements", {0, 0, 0, 0}, way(false, false, false)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(IncomeStatementService::_cheapestStockReads(c.spans) == c.reads) << c.what;

    // The movements with a creation time spread over their days, told apart by the period.
    struct SpanCase {
        const char *what, *first, *last, *from, *to;
        double timed, untimed;
        MovementSpans spans;
    };
    // Ten days of ten movements each.
    const char *first = "2026-01-01T08:00:00.000", *last = "2026-01-10T18:00:00.000";
    // Days count whole. For the 3rd and 4th, two days before make 20, two within 20 and six after
    // 60. With the start on the 8th and the end on the 4th, the start becomes the 4th: three days
    // before, one within, six after. Empty first and last times must give zeros and keep the
    // untimed count.
    const SpanCase spanCases[] = {
        {"the 3rd and 4th", first, last, "2026-01-03T00:00:00.000", "2026-01-04T23:59:59.000", 100, 5, {20, 20, 60, 5}},
        {"since before the first", first, last, "2025-12-01T00:00:00.000", "2026-02-01T00:00:00.000", 100, 0, {0, 100, 0, 0}},
        {"after the last", first, last, "2026-02-01T00:00:00.000", "2026-02-28T23:59:59.000", 100, 0, {100, 0, 0, 0}},
        {"before the first", first, last, "2025-11-01T00:00:00.000", "2025-11-30T23:59:59.000", 100, 0, {0, 0, 100, 0}},
        {"a start after the end is the end", first, last, "2026-01-08T00:00:00.000", "2026-01-04T23:59:59.000", 100, 0, {30, 10, 60, 0}},
        {"no movement with a time", "", "", "2026-03-01T00:00:00.000", "2026-03-31T23:59:59.000", 0, 900, {0, 0, 0, 900}},
    };
    for (const SpanCase &c : spanCases) {
        const MovementSpans spans = IncomeStatementService::_movementSpans(c.first, c.last, c.timed, c.untimed, c.from, c.to);
        EXPECT_NEAR(spans.before, c.spans.before, 1e-9) << c.what;
        EXPECT_NEAR(spans.during, c.spans.during, 1e-9) << c.what;
        EXPECT_NEAR(spans.after, c.spans.after, 1e-9) << c.what;
        EXPECT_NEAR(spans.untimed, c.spans.untimed, 1e-9) << c.what;
    }

    // What the spans are told from, read from the creation index alone.
    move("P", "in", "1", "2026-01-05T00:00:00.000");
    move("P", "in", "1", "2026-02-05T00:00:00.000");
    move("P", "in", "1", "2026-04-05T00:00:00.000");
    // Leaves created_at out, so it is NULL: this row has to be counted apart and must not pass for
    // the first or the last time.
    exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity) "
         "VALUES ('untimed', ?, 'P', 'in', '1')",
         {kOrg});
    const auto [countSql, countParams] = IncomeStatementService::_movementSpansStatement(kOrg);
    const syncdb::Row counted = awaitTask(PowerSyncManager::db().get(countSql, countParams));
    EXPECT_EQ(counted.value("first").toString(), "2026-01-05T00:00:00.000");
    EXPECT_EQ(counted.value("last").toString(), "2026-04-05T00:00:00.000");
    EXPECT_EQ(counted.value("timed").toInt(), 3);
    EXPECT_EQ(counted.value("untimed").toInt(), 1);
    // Each a range of the creation index, none stepping over the movements of no time to the others.
    const QString spansPlan = LocalDbQueries::queryPlan(countSql, countParams);
    EXPECT_FALSE(spansPlan.contains("SCAN TABLE")) << qPrintable(spansPlan);
    EXPECT_EQ(spansPlan.count("COVERING INDEX opt_org_created (organization_id=? AND created_at>?)"), 3) << qPrintable(spansPlan);
    EXPECT_EQ(spansPlan.count("COVERING INDEX opt_org_created (organization_id=? AND created_at=?)"), 1) << qPrintable(spansPlan);
}

// The stock's four figures from every movement up to the end, one row per movement: each at its own
// cost, one of none at the cost of its product's latest movement with a cost before it (else nought).
static std::pair<QString, QVariantList> stockByEveryMovement(const QString &organization, const QString &from, const QString &to)
{
    // Signed quantity: in adds, out subtracts, another type counts 0. SQLite's CAST turns blank or
    // non-numeric text into 0, while a NULL quantity of an in or out stays NULL and is passed over
    // by SUM.
    const QString q = QStringLiteral("(CASE WHEN opt.type = 'in' THEN CAST(opt.quantity AS REAL) WHEN opt.type = 'out' THEN "
                                     "-CAST(opt.quantity AS REAL) ELSE 0 END)");
    // NULL, blank, text that is not a number and 0 itself come out as 0 here, which the value
    // below takes as having no cost.
    const QString own = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
    // The time comparison is strict, so a movement does not borrow a cost from another of the same
    // instant.
    const QString earlier = QStringLiteral(
        "FROM organization_product_transactions e WHERE e.organization_id = opt.organization_id AND e.organization_product_id = "
        "opt.organization_product_id AND e.deleted_at IS NULL AND CAST(COALESCE(e.cost_price, 0) AS REAL) <> 0 AND e.created_at < opt.created_at");
    // Goes back in two steps: the latest time with a priced movement, then the highest cost at
    // that time, so several movements of one instant still give one definite cost. Both %1 receive
    // the same fragment.
    const QString before = QStringLiteral("COALESCE((SELECT MAX(CAST(e.cost_price AS REAL)) %1 AND e.created_at = (SELECT MAX(e.created_at) %1)), 0)")
                               .arg(earlier);
    const QString value = QStringLiteral("(%1 * CASE WHEN %2 <> 0 THEN %2 ELSE %3 END)").arg(q, own, before);
    // Stock brought in as capital after the start: by a live primary count, by a bracketed note on
    // a movement tied to no count or transfer, or by a transfer from another branch. A movement
    // tied to a count is judged by the count alone, whatever its note says.
    const QString capital = QStringLiteral(
        "opt.created_at > ?1 AND (opt.stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL AND type = 'primary') "
        "OR (opt.stocktaking_id IS NULL AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL AND opt.description LIKE '[%' "
        "AND INSTR(opt.description, ']') > 0) OR (opt.stocktaking_id IS NULL AND opt.chain_transfer_id IS NOT NULL))");
    // The COALESCE takes a count without a type as not primary. A movement naming a stocktaking
    // that is absent or deleted falls into neither set, though it still counts in the closing
    // stock.
    const QString counted = QStringLiteral("opt.created_at > ?1 AND opt.stocktaking_id IN (SELECT id FROM stocktakings WHERE "
                                           "deleted_at IS NULL AND COALESCE(type, '') <> 'primary')");
    // Numbered parameters let the start appear in several places while being bound once, in the
    // order start, organization, end. The inner join drops movements of deleted or unknown
    // products, and a movement without a creation time fails the comparison with the end and is
    // left out.
    return {QStringLiteral("SELECT SUM(CASE WHEN opt.created_at <= ?1 THEN %1 ELSE 0 END) AS opening, SUM(%1) AS closing, "
                           "SUM(CASE WHEN %2 THEN %1 ELSE 0 END) AS capital_stock, SUM(CASE WHEN %3 THEN %1 ELSE 0 END) AS count_difference "
                           "FROM organization_product_transactions opt JOIN organization_products op ON op.id = opt.organization_product_id "
                           "AND op.deleted_at IS NULL WHERE opt.organization_id = ?2 AND opt.deleted_at IS NULL AND opt.created_at <= ?3")
                .arg(value, capital, counted),
            {from, organization, to}};
}

TEST_F(FinancialStatementsTest, TheStockEitherWayEqualsOnePassOverEveryMovement)
{
    // Products with both costs, one, none, and one deleted; a primary and a weekly count.
    product("A", 2.5, 2);
    product("B", QVariant(), 3);
    product("C", QVariant(), QVariant());
    product("D", 4, 4);
    exec("UPDATE organization_products SET deleted_at = '2026-01-01T00:00:00.000' WHERE id = 'D'");
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('sp', ?, 'primary', '2026-01-02T00:00:00.000')", {kOrg});
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('sw', ?, 'weekly', '2026-03-02T00:00:00.000')", {kOrg});
    // E has no product row and D is deleted, so movements of either must count nowhere.
    const QStringList products{"A", "B", "C", "D", "E"};
    const QStringList types{"in", "out", "in", "out", "other"};
    const QVariantList quantities{"1", "2.5", "4", "", QVariant(), "x"};
    // Several of these times coincide with bounds of the periods below, so treating a bound as
    // open instead of closed would change a figure.
    const QVariantList times{QVariant(), "2025-12-31T23:59:59.000", "2026-01-31T23:59:59.000", "2026-02-01T00:00:00.000",
                             "2026-02-14T12:00:00.000", "2026-02-28T23:59:59.000", "2026-03-01T00:00:00.000", "2026-06-01T08:00:00.000"};
    const QVariantList notes{QVariant(), "[Capital] goods", "sale", "[x"};
    // A cost of its own is one of the time's (so that movements of one time agree on the latest cost
    // before a later one), none, nought, blank or not a number.
    const QVariantList costs{QVariant(), "2.5", "0", "", "x"};
    // Cost by position in times: index 2 gives 4, index 4 gives 5.5. The 2.5 in the list of costs
    // is a marker that is swapped for this value on insertion.
    const auto costAt = [&](int time) { return QString::number(2.5 + time * 0.75); };
    // A fixed seed makes the rows the same in each run. The draws inside the braced list below are
    // evaluated from left to right, so reordering the values there changes the fixture.
    QRandomGenerator rng(139);
    for (int i = 0; i < 400; ++i) {
        // kind ties a movement to one thing at most: 0 the primary count, 1 the weekly one, 2 a
        // branch transfer, 3 another transfer, 5 a stocktaking not yet written, 4 and 6 nothing.
        const int kind = rng.bounded(7), time = rng.bounded(times.size());
        const QVariant cost = costs.at(rng.bounded(costs.size()));
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, cost_price, "
             "stocktaking_id, chain_transfer_id, transfer_id, description, created_at, updated_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("m%1").arg(i), rng.bounded(10) == 0 ? QVariant("org-other") : QVariant(kOrg), products.at(rng.bounded(products.size())),
              types.at(rng.bounded(types.size())), quantities.at(rng.bounded(quantities.size())), cost == "2.5" ? QVariant(costAt(time)) : cost,
              kind == 0 ? QVariant("sp") : kind == 1 ? QVariant("sw") : kind == 5 ? QVariant("s-gone") : QVariant(),
              kind == 2 ? QVariant("ct-1") : QVariant(), kind == 3 ? QVariant("tr-1") : QVariant(), notes.at(rng.bounded(notes.size())),
              times.at(time), "2026-01-01T00:00:00.000",
              rng.bounded(12) == 0 ? QVariant("2026-04-01T00:00:00.000") : QVariant()});
    }
    // Some movements changed and removed after they were written.
    exec("UPDATE organization_product_transactions SET quantity = '7', type = 'out' WHERE id IN ('m3', 'm40', 'm77')");
    // A total kept per product must give up the old contribution of such a row and take in the new
    // one, or the reads from it part from the plain sum.
    exec("UPDATE organization_product_transactions SET created_at = '2026-02-10T00:00:00.000' WHERE id IN ('m5', 'm50')");
    exec("DELETE FROM organization_product_transactions WHERE id IN ('m8', 'm80', 'm160')");
    const std::pair<const char *, const char *> periods[] = {{"2026-02-01T00:00:00.000", "2026-02-28T23:59:59.000"},
                                                            {"2025-01-01T00:00:00.000", "2026-12-31T23:59:59.000"},
                                                            {"2026-02-28T23:59:59.000", "2026-02-28T23:59:59.000"},
                                                            {"2026-06-01T08:00:00.000", "2026-06-30T00:00:00.000"},
                                                            {"2020-01-01T00:00:00.000", "2030-01-01T00:00:00.000"},
                                                            {"2026-03-01T00:00:00.000", "2026-02-01T00:00:00.000"}};
    const auto everyWayEqualsThePass = [&](const char *when) {
        for (const auto &[from, to] : periods) {
            // A start after the end is the end.
            const auto [scanSql, scanParams] = stockByEveryMovement(kOrg, qMin(QString(from), QString(to)), to);
            const syncdb::Row scan = awaitTask(PowerSyncManager::db().get(scanSql, scanParams));
            // Keeps the comparison below from passing on two zeros.
            EXPECT_NE(scan.value("closing").toDouble(), 0) << from;
            for (const StockReads &reads : everyStockRead()) {
                const auto [sql, params] = IncomeStatementService::_inventoryBoundsStatement(kOrg, from, to, reads);
                const syncdb::Row read = awaitTask(PowerSyncManager::db().get(sql, params));
                // The tolerance allows for doubles summed in another order, which need not agree
                // to the last bit.
                for (const char *figure : {"opening", "closing", "capital_stock", "count_difference"})
                    EXPECT_NEAR(read.value(figure).toDouble(), scan.value(figure).toDouble(), 1e-6)
                        << when << " " << from << " " << figure << " " << reads.openingDown << reads.closingDown << reads.periodFromKept
                        << reads.wholePass;
            }
            // Here the service picks its own way to read, and the result is held to the same
            // figures.
            const InventoryBounds bounds = awaitTask(IncomeStatementService::_inventoryBounds(kOrg, from, to));
            EXPECT_NEAR(bounds.capitalStock, scan.value("capital_stock").toDouble(), 1e-6) << when << " " << from;
            EXPECT_NEAR(bounds.closing, scan.value("closing").toDouble(), 1e-6) << when << " " << from;
        }
    };
    everyWayEqualsThePass("as written");
    // A count retyped as the primary one, the primary one deleted, a count of a stocktaking written
    // later: each movement counts as its stocktaking stands when read.
    exec("UPDATE stocktakings SET type = 'primary' WHERE id = 'sw'");
    exec("UPDATE stocktakings SET deleted_at = '2026-05-01T00:00:00.000' WHERE id = 'sp'");
    // Movements naming s-gone were in neither the capital stock nor the count difference during
    // the first check; from here on they are count differences.
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('s-gone', ?, 'weekly', '2026-03-05T00:00:00.000')", {kOrg});
    // IS also matches NULL with NULL, so rows without a time are reached, which = would pass over.
    // Each of these rows gets the cost belonging to its own time, in keeping with the rule of one
    // cost per time.
    for (int t = 0; t < times.size(); ++t)
        exec("UPDATE organization_product_transactions SET cost_price = ?, description = '[Capital] later' WHERE id IN ('m9', 'm90', 'm190') "
             "AND created_at IS ?",
             {costAt(t), times.at(t)});
    everyWayEqualsThePass("after the stocktakings changed");
}

// Each note goes on one movement of 1 piece at cost 2, so a capital note adds 2. Three of the
// twelve qualify, which makes 6, while the closing stock holds all 12 pieces and is 24 either way.
TEST_F(FinancialStatementsTest, OnlyANoteThatOpensWithABracketedWordIsCapitalStock)
{
    product("P", 2, 2);
    // The bracket has to be the very first character and a ']' has to follow it somewhere, so []
    // passes while [a and a leading blank do not. 'Z' and the backslash stand right beside '[' in
    // character order, where a test by text range with a wrong bound would let them in.
    const std::pair<QVariant, bool> notes[] = {
        {"[رأس مال]", true},  {"[رصيد افتتاحي] بضاعة", true}, {"[]", true},  {"[a", false},        {"a [b]", false},
        {" [b]", false},      {"\\[b]", false},              {"]b[", false}, {"{b}", false},       {"Z", false},
        {"", false},          {QVariant(), false},
    };
    double capital = 0;
    for (const auto &[note, isCapital] : notes) {
        move("P", "in", "1", "2026-05-02T10:00:00.000", "2", QVariant(), note);
        capital += isCapital ? 2 : 0;
    }
    const IncomeStatementModel m =
        awaitTask(IncomeStatementService().compute(kOrg, at("2026-05-01T00:00:00"), at("2026-05-31T23:59:59")));
    EXPECT_MONEY(m.openingCapitalStock, capital);
    EXPECT_MONEY(m.closingInventory, 2 * 12);
}

// With no purchases the cost of goods sold is 50 opening + 15 from the branch + 10 from the count
// - 65 closing = 10, exactly the two pieces sold. If the count's 10 were left out of that sum, the
// cost would come out at 0. It stands as a gain after the gross profit instead: 6 + 10 = 16.
TEST_F(FinancialStatementsTest, CountDifferencesAndBranchTransfersStandOutsideTheCostOfGoodsSold)
{
    product("P", 5, 4);
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('st-c', ?, 'custom', '2026-05-01T00:00:00.000')", {kOrg});
    move("P", "in", "10", "2026-04-20T10:00:00.000", "5", QVariant(), "[رصيد افتتاحي]");
    move("P", "in", "3", "2026-05-02T10:00:00.000", "5", "st-c");  // found over
    move("P", "out", "1", "2026-05-02T10:00:00.000", "5", "st-c"); // found short
    move("P", "out", "2", "2026-05-03T10:00:00.000", "5");         // sold
    order(16, "2026-05-03T10:00:00.000");
    // Four boxes received from another branch at their cost there, and one sent back.
    for (const auto &[type, qty] : {std::pair{"in", "4"}, std::pair{"out", "1"}})
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, cost_price, "
             "chain_transfer_id, created_at) VALUES (uuid(), ?, 'P', ?, ?, '5.00', 'ct-1', '2026-05-04T10:00:00.000')",
             {kOrg, type, qty});

    const IncomeStatementModel m =
        awaitTask(IncomeStatementService().compute(kOrg, at("2026-05-01T00:00:00"), at("2026-05-31T23:59:59")));
    EXPECT_MONEY(m.openingInventory, 50);
    // Net of what was sent back: 4 received - 1 returned = 3 pieces.
    EXPECT_MONEY(m.openingCapitalStock, 3 * 5);
    EXPECT_MONEY(m.stockCountDifference, 2 * 5);
    // 10 + 3 - 1 - 2 + 4 - 1 = 13 pieces.
    EXPECT_MONEY(m.closingInventory, 13 * 5);
    EXPECT_MONEY(m.costOfGoodsSold, 2 * 5);
    EXPECT_MONEY(m.grossProfit, 16 - 10);
    EXPECT_MONEY(m.netProfit, 16 - 10 + 10);
}

} // namespace

// A party ledger's balance up to an instant and its opening part, each summed apart over the rows it
// keeps: the reads the sheet's one pass stands for.
static std::pair<double, double> partyBalanceApart(const char *table, const QString &plusType, const QString &plusAmount,
                                                   const QString &minusType, const QString &organization, const QString &asOf)
{
    // A row belongs to the opening part when its description is one of three exact captions, or a
    // note that begins with a bracket and holds the Arabic one. '[' is an ordinary character in
    // SQLite's LIKE, and IN respects case, so 'opening credit' does not match.
    const QString opening = QStringLiteral(" AND (description IN ('رصيد افتتاحي', 'Opening credit', 'Açılış kredisi') OR "
                                           "(description LIKE '[%' AND INSTR(description, 'رصيد افتتاحي') > 0))");
    // On the settling side the discount counts with the amount: a payment of 95 with a discount of
    // 5 takes 100 off. A type that is neither of the two counts 0, and the order in which the two
    // are bound decides the sign of the balance.
    const QString sum = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN transaction_type = ? THEN %1 WHEN transaction_type = ? THEN "
                                       "-(CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END), 0) FROM %2 "
                                       "WHERE organization_id = ? AND deleted_at IS NULL AND created_at <= ?")
                            .arg(plusAmount, QLatin1String(table));
    const QVariantList params{plusType, minusType, organization, asOf};
    // The opening part is the same sum with one more condition at the end of its WHERE. That
    // condition binds nothing, so both statements share the parameters.
    return {LocalDbQueries::value(sum, params).toDouble(), LocalDbQueries::value(sum + opening, params).toDouble()};
}

TEST_F(FinancialStatementsTest, ThePartyBalancesAndTheirOpeningPartsAreThoseOfTheSumsApart)
{
    // Rows of both ledgers in two pharmacies: debits and credits with and without a discount (as text,
    // as nothing), another type, deleted rows, opening balances in each of their forms and near
    // misses, rows at the instant, after it and long before it.
    const char *descriptions[] = {nullptr, "رصيد افتتاحي", "Opening credit", "Açılış kredisi", "[ملاحظة] رصيد افتتاحي", "[x] other",
                                  "opening credit", "رصيد افتتاحي [x]", ""};
    // With 1 March at midnight as the instant, the row of that very millisecond counts and the one
    // a millisecond later does not.
    const char *times[] = {"2025-12-31T23:59:59.999", "2026-01-15T10:00:00.000", "2026-03-01T00:00:00.000", "2026-03-01T00:00:00.001",
                           "2026-07-01T08:00:00.000"};
    const char *types[] = {"debit", "credit", "credit", "debit", "adjustment"};
    const QVariant discounts[] = {QVariant(), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("10")};
    QRandomGenerator random(20270101);
    for (const char *table : {"customer_transactions", "supplier_transactions"})
        for (int i = 0; i < 240; ++i) {
            // Every seventh row goes to the other pharmacy and every eleventh is deleted, so a
            // read that drops either condition shows a different sum.
            const QString organization = i % 7 == 0 ? kOtherOrg : kOrg;
            const char *description = descriptions[random.bounded(int(std::size(descriptions)))];
            // Amounts run from 5 to 129.75 in steps of a quarter, which doubles hold exactly, so
            // the sums do not depend on the order of adding. A null description pointer becomes
            // NULL, apart from the empty text that is also in the list.
            exec(QStringLiteral("INSERT INTO %1 (id, organization_id, transaction_type, amount, discount, description, created_at, "
                                "updated_at, deleted_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(QLatin1String(table)),
                 {organization, QString::fromLatin1(types[random.bounded(int(std::size(types)))]),
                  QString::number(5 + random.bounded(500) / 4.0), discounts[random.bounded(int(std::size(discounts)))],
                  description ? QVariant(QString::fromUtf8(description)) : QVariant(),
                  QString::fromLatin1(times[random.bounded(int(std::size(times)))]), QStringLiteral("2026-01-01T00:00:00.000"),
                  i % 11 == 0 ? QVariant(QStringLiteral("2026-02-01T00:00:00.000")) : QVariant()});
        }
    // The charging side treats a discount differently in the two ledgers: a customer's debit
    // counts less its discount, a supplier's credit with it added.
    const QString lessDiscount = QStringLiteral("CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0)");
    const QString plusDiscount = QStringLiteral("CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)");
    // org-none has no rows, where both reads must yield 0 rather than NULL.
    for (const QString &organization : {kOrg, kOtherOrg, QStringLiteral("org-none")})
        for (const char *asOf : {"2025-06-01T00:00:00.000", "2026-01-15T10:00:00.000", "2026-03-01T00:00:00.000", "2027-01-01T00:00:00.000"}) {
            const QString instant = QString::fromLatin1(asOf);
            const auto [receivable, openingReceivable] =
                partyBalanceApart("customer_transactions", "debit", lessDiscount, "credit", organization, instant);
            // The comparison is with the signed sum. Cutting a negative balance to 0 inside this
            // read would fail here, so the sheet's floor has to be applied after it.
            const BalanceSheetService::PartyBalance customers = awaitTask(BalanceSheetService::_customerReceivables(organization, instant));
            EXPECT_MONEY(customers.total, receivable) << qPrintable(organization) << asOf;
            EXPECT_MONEY(customers.opening, openingReceivable) << qPrintable(organization) << asOf;
            const auto [payable, openingPayable] =
                partyBalanceApart("supplier_transactions", "credit", plusDiscount, "debit", organization, instant);
            const BalanceSheetService::PartyBalance suppliers = awaitTask(BalanceSheetService::_supplierPayables(organization, instant));
            EXPECT_MONEY(suppliers.total, payable) << qPrintable(organization) << asOf;
            EXPECT_MONEY(suppliers.opening, openingPayable) << qPrintable(organization) << asOf;
        }
    // The fixture holds balances of both signs and opening parts, so that the comparison means something.
    const BalanceSheetService::PartyBalance now = awaitTask(BalanceSheetService::_customerReceivables(kOrg, "2027-01-01T00:00:00.000"));
    EXPECT_GT(std::fabs(now.opening), 1);
    EXPECT_GT(std::fabs(now.total - now.opening), 1);
}

// Looks at plans alone, without inserting rows. A covering index holds each column a statement
// uses, so a further column in these sums or conditions that the index lacks sends the read back
// to the table and fails here.
TEST_F(FinancialStatementsTest, ThePartyLedgersAndTheOrdersAreSummedInTheirIndexesAlone)
{
    // The sheet's all-time reads of the party ledgers (with the opening rows' descriptions), of the
    // payment discounts and of the sales walk a covering index, not the tables' rows.
    QVariantList opening;
    // Fills opening with the values its placeholders need. The condition stands in the outer
    // SELECT, ahead of the organization and the date, so its values have to be bound first.
    const QString condition = IncomeStatementService::_openingPartyCondition(opening);
    for (const char *table : {"customer_transactions", "supplier_transactions"}) {
        const QString balance = QStringLiteral("SELECT SUM(CASE WHEN %1 THEN v ELSE 0 END) FROM (SELECT description, CAST(amount AS REAL) - "
                                               "COALESCE(CAST(discount AS REAL), 0) AS v FROM %2 WHERE organization_id = ? AND "
                                               "deleted_at IS NULL AND created_at <= ?)")
                                    .arg(condition, QLatin1String(table));
        EXPECT_TRUE(queryPlan(balance, opening + QVariantList{kOrg, "2027-01-01"}).contains(QLatin1String("COVERING INDEX"))) << table;
        QVariantList params{kOrg, "debit", "2025-01-01", "2027-01-01"};
        // _openingPartyRows returns text and appends its values to params. The text goes to the
        // end of the WHERE, so its values follow the four already there, and the plan can be asked
        // for only after this statement is built.
        const QString discounts = QStringLiteral("SELECT SUM(COALESCE(CAST(discount AS REAL), 0)) FROM %1 WHERE organization_id = ? AND "
                                                 "deleted_at IS NULL AND transaction_type = ? AND created_at >= ? AND created_at <= ?")
                                      .arg(QLatin1String(table)) +
                                  IncomeStatementService::_openingPartyRows(params, false);
        EXPECT_TRUE(queryPlan(discounts, params).contains(QLatin1String("COVERING INDEX"))) << table;
    }
    const QString sales = QStringLiteral("SELECT SUM(CAST(t.total AS REAL)) FROM orders t WHERE t.organization_id = ? AND t.deleted_at IS NULL "
                                         "AND t.created_at >= ? AND t.created_at <= ?") +
                          ReportRowGuards::realOrders(QStringLiteral("t"));
    const QString plan = queryPlan(sales, {kOrg, "2025-01-01", "2027-01-01"});
    // Just the first line of the plan, the walk over orders, is held to the index by name; steps
    // that follow it are not checked.
    EXPECT_TRUE(plan.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("COVERING INDEX orders_org_created_list"))) << qPrintable(plan);
}

TEST_F(FinancialStatementsTest, AWalletsBalanceFromTheKeptDaysIsItsSumOverEveryRow)
{
    // Cash, bank and cheque rows of two pharmacies at day starts, mid-day, in the last millisecond of
    // a day, in the space-separated and date-only forms, then some edited, moved to another day or
    // wallet, deleted and undeleted, so that the kept days have followed writes of every kind.
    const char *times[] = {"2026-03-05T00:00:00.000", "2026-03-05T13:30:00.000", "2026-03-05T23:59:59.999", "2026-03-06 05:00",
                           "2026-03-06", "2026-03-06T00:00:00.000", "2026-03-06T12:00:00.000", "2026-03-07T08:00:00.000",
                           "2025-12-31T23:59:59.999"};
    // Cheque rows are not asked for below; they have to stay out of cash and bank, except those
    // that the update further down turns into bank rows.
    const char *wallets[] = {"cash", "bank", "cheque"};
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i)
        ledgerRow(QString::fromLatin1(wallets[random.bounded(3)]), QVariant(), QVariant(), random.bounded(3) ? "in" : "out",
                  1 + random.bounded(40000) / 100.0, QString::fromLatin1(times[random.bounded(int(std::size(times)))]),
                  i % 5 == 0 ? kOtherOrg : kOrg);
    // The conditions on rowid overlap, so some rows change more than once: rowid 18 gains 7 here
    // and moves to 6 March with the next statement.
    exec("UPDATE ledger_entries SET amount = amount + 7 WHERE rowid % 6 = 0");
    // One millisecond past midnight: with that midnight as the instant these rows must stay out,
    // although their day has begun.
    exec("UPDATE ledger_entries SET occurred_at = '2026-03-06T00:00:00.001' WHERE rowid % 9 = 0");
    exec("UPDATE ledger_entries SET wallet_kind = 'bank' WHERE rowid % 13 = 0");
    exec("UPDATE ledger_entries SET deleted_at = '2026-03-08T00:00:00.000' WHERE rowid % 7 = 0");
    // Brings back half of the rows deleted just before: 14 and 28 return, 7 and 21 stay deleted.
    exec("UPDATE ledger_entries SET deleted_at = NULL WHERE rowid % 14 = 0");
    exec("DELETE FROM ledger_entries WHERE rowid % 17 = 0");
    // As text, '2026-03-06' and '2026-03-06 05:00' sort before '2026-03-06T00:00:00.000', since a
    // blank precedes 'T'. The balance at that midnight shows whether kept days and single rows
    // treat these forms alike.
    const char *instants[] = {"2025-06-01T00:00:00.000", "2026-03-05T23:59:59.999", "2026-03-06T00:00:00.000", "2026-03-06T05:00:00.000",
                              "2026-03-06T11:59:59.999", "2026-03-07T08:00:00.000", "2027-01-01T10:00:00.000"};
    for (const QString &organization : {kOrg, kOtherOrg})
        for (const char *wallet : {"cash", "bank"})
            for (const char *instant : instants) {
                LedgerService::SumFilter every;
                every.walletKind = QString::fromLatin1(wallet);
                every.asOfIso = QString::fromLatin1(instant);
                const double whole = awaitTask(LedgerService().signedSum(organization, every));
                EXPECT_MONEY(awaitTask(BalanceSheetService::_walletBalance(organization, QString::fromLatin1(wallet), QString::fromLatin1(instant))),
                             whole)
                    << qPrintable(organization) << wallet << instant;
            }
}

// The opening position is told by day: rows up to noon on the 1st belong to it although the
// organization was created at 09:00. It stays 20 + 1000 + 100 - 40 = 1080 on each sheet, while
// opening entries of later days collect in laterOpenings.
TEST_F(FinancialStatementsTest, TheOpeningCapitalIsWhatOpenedTheBooksWhateverTheSheetsDate)
{
    // The books open on 1 January: the opening stock, cash, a customer's and a supplier's balances
    // that day. Later a customer and a supplier are added with their balances, a bank's opening and
    // more stock are brought in, and a customer's opening is corrected.
    exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Demo', '2026-01-01T09:00:00.000')", {kOrg});
    product("P", 5, 5);
    move("P", "in", "4", "2026-01-01T09:00:00.000", "5", QVariant(), "[Opening stock]");
    ledgerRow("cash", QVariant(), QVariant(), "in", 1000, "2026-01-01T09:30:00.000", kOrg, "opening_balance");
    party("customer_transactions", "debit", "100", "0", "2026-01-01T10:00:00.000", "رصيد افتتاحي");
    party("supplier_transactions", "credit", "40", "0", "2026-01-01T12:00:00.000", "Opening credit");
    move("P", "in", "2", "2026-02-10T10:00:00.000", "5", QVariant(), "[Opening stock]");
    party("customer_transactions", "debit", "30", "0", "2026-03-05T10:00:00.000", "رصيد افتتاحي");
    party("supplier_transactions", "credit", "20", "0", "2026-04-01T10:00:00.000", "رصيد افتتاحي");
    ledgerRow("bank", QVariant(), QVariant(), "in", 200, "2026-05-01T10:00:00.000", kOrg, "opening_balance");
    // A bracketed note that holds the opening caption counts as an opening too, so this correction
    // takes 10 off the later openings.
    party("customer_transactions", "credit", "10", "0", "2026-06-20T10:00:00.000", "[رصيد افتتاحي] تسوية رصيد");

    // By 31 March 2 more pieces at 5 make 10 and the new customer adds 30. By 30 June the
    // supplier's 20 is taken off, the bank's 200 added and the correction of 10 taken off, which
    // makes 210.
    const struct {
        const char *asOf;
        double later;
    } sheets[] = {{"2026-01-01T23:59:59", 0}, {"2026-01-31T23:59:59", 0}, {"2026-03-31T23:59:59", 10 + 30},
                  {"2026-06-30T23:59:59", 10 + 30 - 20 + 200 - 10}};
    for (const auto &s : sheets) {
        SCOPED_TRACE(s.asOf);
        const BalanceSheetModel m = awaitTask(BalanceSheetService().compute(at(s.asOf), kOrg));
        EXPECT_MONEY(m.openingStock, 20);
        EXPECT_MONEY(m.openingCash, 1000);
        EXPECT_MONEY(m.openingReceivables, 100);
        EXPECT_MONEY(m.openingPayables, 40);
        EXPECT_MONEY(m.openingCapital, 20 + 1000 + 100 - 40);
        EXPECT_MONEY(m.laterOpenings, s.later);
        EXPECT_MONEY(m.capital, m.openingCapital + m.laterOpenings);
        // A later opening left out of the capital would leave its asset with nothing against it.
        // On 30 June 1000 cash + 200 bank + 30 stock + 120 receivable - 60 payable = 1290, which
        // is 1080 + 210.
        EXPECT_LT(std::fabs(m.difference), 0.01);
        // The sheet names the later openings on a line of their own.
        BalanceSheetV2Screen::_Body body(m, QStringLiteral("₪"), {});
        bool shown = false;
        // The line is recognised by its tooltip among all widgets under the body, at whatever
        // depth, so the check does not depend on the layout.
        for (const QWidget *w : body.findChildren<QWidget *>())
            shown = shown || w->toolTip() == BalanceSheetV2Screen::_laterOpeningsNote();
        // An amount below half a hundredth would round to 0.00, so no line is expected for it; the
        // two January sheets take this path.
        EXPECT_EQ(shown, s.later > 0.005);
    }
}
