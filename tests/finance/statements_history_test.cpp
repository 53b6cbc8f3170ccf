// Random pharmacy histories written the way the app writes them, and the statements that must hold
// of any of them at the end of every day: a balance sheet whose two sides meet, and months whose cost
// of goods follows from what they sold and counted and that no later write rewrites.
#include "money/money_fixture.h"

#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>

namespace {

QDateTime at(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

QString stamp(const QDate &day, int minutes)
{
    return day.toString(Qt::ISODate) + QStringLiteral("T%1:%2:00.000").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString endOf(const QDate &day)
{
    return day.toString(Qt::ISODate) + QStringLiteral("T23:59:59");
}

// Every figure of a month's statement, to tell a month read again from the same month read before.
QList<double> figuresOf(const IncomeStatementModel &m)
{
    return {m.grossSales,   m.salesReturns,       m.grossPurchases, m.purchaseReturns,      m.openingInventory,
            m.openingCapitalStock, m.closingInventory, m.stockCountDifference, m.costOfGoodsSold, m.otherIncome,
            m.cashOver,     m.cashShort,          m.discountsEarned, m.discountsGranted,    m.expenses,
            m.netProfit};
}

const QString kOrg = QStringLiteral("org-1");

// While a day is written, its statements wait here to be written in one batch.
QList<std::pair<QString, QVariantList>> *dayWrites = nullptr;

void exec(const QString &sql, const QVariantList &params = {})
{
    if (dayWrites)
        *dayWrites << std::pair{sql, params};
    else
        LocalDbQueries::exec(sql, params);
}

// Runs `write`, its statements in one batch.
template <typename Write>
void inOneBatch(Write write)
{
    QList<std::pair<QString, QVariantList>> writes;
    dayWrites = &writes;
    write();
    dayWrites = nullptr;
    awaitTask(PowerSyncManager::db().writeBatch([&writes](syncdb::WriteScope &w) {
        for (const auto &[sql, params] : writes)
            w.execute(sql, params);
        return 0;
    }));
}

void move(const QString &product, const QString &type, double quantity, double cost, const QString &when,
          const QVariant &stocktaking = QVariant(), const QVariant &chainTransfer = QVariant(), const QVariant &transfer = QVariant())
{
    exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, cost_price, "
         "stocktaking_id, chain_transfer_id, transfer_id, created_at, updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {kOrg, product, type, QString::number(quantity, 'g', 17), QString::number(cost, 'g', 17), stocktaking, chainTransfer, transfer,
          when, when});
}

void money(const QString &kind, const QString &direction, double amount, const QString &when, const QVariant &sourceType = QVariant(),
           const QVariant &sourceId = QVariant())
{
    exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, source_type, source_id, "
         "created_at, updated_at) VALUES (uuid(), ?, ?, ?, 'cash', ?, ?, ?, ?, ?, ?)",
         {kOrg, when, kind, direction, amount, sourceType, sourceId, when, when});
}

void party(const char *table, const QString &type, double amount, double discount, const QString &when,
           const QVariant &description = QVariant())
{
    exec(QStringLiteral("INSERT INTO %1 (id, organization_id, transaction_type, amount, discount, description, created_at, updated_at) "
                        "VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?)")
             .arg(QLatin1String(table)),
         {kOrg, type, QString::number(amount, 'g', 17), QString::number(discount, 'g', 17), description, when, when});
}

void order(const char *table, const QString &type, double total, const QString &when)
{
    exec(QStringLiteral("INSERT INTO %1 (id, organization_id, total, type, created_at, updated_at) VALUES (uuid(), ?, ?, ?, ?, ?)")
             .arg(QLatin1String(table)),
         {kOrg, total, type, when, when});
}

// An expense row as the expenses screen writes it, paid at `postedAt` (with its cash) or not yet.
QString expense(double total, const QString &type, const QString &fromDate, const QVariant &toDate, const QString &createdAt,
                const std::optional<QString> &postedAt)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    exec("INSERT INTO expenses (id, organization_id, total, type, from_date, to_date, posted_at, created_at, updated_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {id, kOrg, total, type, fromDate, toDate, postedAt ? QVariant(*postedAt) : QVariant(), createdAt, createdAt});
    if (postedAt)
        money("expense", "out", total, *postedAt, "Expense", id);
    return id;
}

void pay(const QString &expenseId, double total, const QString &when)
{
    exec("UPDATE expenses SET posted_at = ?, updated_at = ? WHERE id = ?", {when, when, expenseId});
    money("expense", "out", total, when, "Expense", expenseId);
}

void pharmacy(const QString &createdAt, double openingCash)
{
    exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Pharmacy', ?)", {kOrg, createdAt});
    if (openingCash != 0)
        money("opening_balance", "in", openingCash, createdAt);
}

BalanceSheetModel sheet(const QString &asOf)
{
    return awaitTask(BalanceSheetService().compute(at(asOf), kOrg));
}

IncomeStatementModel statement(const QString &from, const QString &to)
{
    return awaitTask(IncomeStatementService().compute(kOrg, at(from), at(to)));
}

using StatementsHistoryTest = MoneyTest;

// The three cases found by hand: an unpaid monthly rent, a year's licence whose window began before the
// pharmacy, and a month of purchases at a cost that later rises.
TEST_F(StatementsHistoryTest, AnUnpaidRentMeetsOnEveryDayOfItsMonthAndIsOwedForTheDaysRun)
{
    pharmacy("2026-01-01T00:00:00.000", 1000);
    expense(3000, "monthly", "2026-01-01", QVariant(), "2026-01-01T00:00:00.000", std::nullopt);
    for (int day = 1; day <= 31; ++day) {
        const BalanceSheetModel m = sheet(endOf(QDate(2026, 1, day)));
        EXPECT_MONEY(m.difference, 0) << day;
        EXPECT_MONEY(m.accruedExpenses, 3000.0 * day / 31) << day;
    }
    EXPECT_MONEY(sheet("2026-02-10T23:59:59").accruedExpenses, 3000);
    // Paid on the 20th: owed no more, its cash gone, the days after it paid ahead.
    exec("UPDATE expenses SET posted_at = '2026-01-20T10:00:00.000'");
    money("expense", "out", 3000, "2026-01-20T10:00:00.000");
    for (int day : {19, 20, 25, 31}) {
        const BalanceSheetModel m = sheet(endOf(QDate(2026, 1, day)));
        EXPECT_MONEY(m.difference, 0) << day;
        EXPECT_MONEY(m.accruedExpenses, day < 20 ? 3000.0 * day / 31 : 0) << day;
        EXPECT_MONEY(m.prepaidExpenses, day < 20 ? 0 : 3000.0 * (31 - day) / 31) << day;
    }
}

TEST_F(StatementsHistoryTest, AWindowBegunBeforeThePharmacyIsSpreadOverItsDaysFromTheCreation)
{
    // A licence for 2026 of 365, paid on 1 March by a pharmacy created that day: the 59 days before it
    // are no days of its books; the whole total is spread over the 306 from 1 March to 31 December.
    pharmacy("2026-03-01T00:00:00.000", 1000);
    expense(365, "yearly", "2026-01-01", QVariant(), "2026-03-01T09:00:00.000", QString("2026-03-01T09:00:00.000"));
    // Another, for 2025 and never paid: owed in full from the first day.
    expense(120, "custom", "2025-01-01", "2025-12-31", "2026-03-01T09:00:00.000", std::nullopt);
    for (const char *asOf : {"2026-03-01T23:59:59", "2026-03-31T23:59:59", "2026-07-15T23:59:59", "2027-01-10T23:59:59"}) {
        const BalanceSheetModel m = sheet(asOf);
        EXPECT_MONEY(m.difference, 0) << asOf;
        const double run = std::min<qint64>(QDate(2026, 3, 1).daysTo(at(asOf).date()) + 1, 306);
        EXPECT_MONEY(m.prepaidExpenses, 365 - 365 * run / 306) << asOf;
        EXPECT_MONEY(m.accruedExpenses, 120) << asOf;
    }
    EXPECT_MONEY(statement("2026-03-01T00:00:00", "2026-03-31T23:59:59").expenses, 120 + 365.0 * 31 / 306);
    EXPECT_MONEY(statement("2026-02-01T00:00:00", "2026-02-28T23:59:59").expenses, 0);
}

TEST_F(StatementsHistoryTest, AMonthsStockStaysAtTheCostItWasBoughtAtWhateverComesLater)
{
    pharmacy("2026-01-01T00:00:00.000", 1000);
    exec("INSERT INTO organization_products (id, organization_id, avg_cost_price, cost_price) VALUES ('P', ?, 9, 9)", {kOrg});
    order("order_requests", "purchase", 90, "2026-01-05T10:00:00.000");
    move("P", "in", 10, 9, "2026-01-05T10:00:00.000");
    money("supplier_payment", "out", 90, "2026-01-05T10:00:00.000");
    const IncomeStatementModel january = statement("2026-01-01T00:00:00", "2026-01-31T23:59:59");
    EXPECT_MONEY(january.costOfGoodsSold, 0);
    EXPECT_MONEY(january.closingInventory, 90);
    // February's purchase at 15 moves the product's cost; January's stock stood at 9.
    order("order_requests", "purchase", 150, "2026-02-05T10:00:00.000");
    move("P", "in", 10, 15, "2026-02-05T10:00:00.000");
    money("supplier_payment", "out", 150, "2026-02-05T10:00:00.000");
    exec("UPDATE organization_products SET avg_cost_price = 12, cost_price = 15 WHERE id = 'P'");
    EXPECT_EQ(figuresOf(statement("2026-01-01T00:00:00", "2026-01-31T23:59:59")), figuresOf(january));
    const IncomeStatementModel february = statement("2026-02-01T00:00:00", "2026-02-28T23:59:59");
    EXPECT_MONEY(february.openingInventory, 90);
    EXPECT_MONEY(february.closingInventory, 240);
    EXPECT_MONEY(february.costOfGoodsSold, 0);
    EXPECT_MONEY(february.netProfit, 0);
    EXPECT_MONEY(sheet("2026-01-31T23:59:59").inventoryValue, 90);
    EXPECT_MONEY(sheet("2026-02-28T23:59:59").difference, 0);
}

// A movement of no cost of its own counts at the cost its product's movements carried before it
// (nought when none did): a purchase a month later gives the product a cost and leaves the closed
// month as it was read.
TEST_F(StatementsHistoryTest, AMovementOfNoCostStaysAtTheCostThatStoodWhenItWasWritten)
{
    pharmacy("2026-01-01T00:00:00.000", 1000);
    exec("INSERT INTO organization_products (id, organization_id) VALUES ('P', ?)", {kOrg});
    exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('st-w', ?, 'weekly', '2026-01-10T09:00:00.000')", {kOrg});
    move("P", "in", 10, 0, "2026-01-10T09:00:00.000", "st-w"); // counted in, of no cost
    move("P", "out", 4, 0, "2026-01-15T10:00:00.000");         // sold, of no cost
    order("orders", "sale", 40, "2026-01-15T10:00:00.000");
    money("sale", "in", 40, "2026-01-15T10:00:00.000");
    const IncomeStatementModel january = statement("2026-01-01T00:00:00", "2026-01-31T23:59:59");
    EXPECT_MONEY(january.closingInventory, 0);
    EXPECT_MONEY(january.stockCountDifference, 0);
    EXPECT_MONEY(january.costOfGoodsSold, 0);
    EXPECT_MONEY(january.netProfit, 40);
    // February: a purchase at 7 gives the product its cost, and a sale of no cost after it counts at 7.
    order("order_requests", "purchase", 70, "2026-02-05T10:00:00.000");
    move("P", "in", 10, 7, "2026-02-05T10:00:00.000");
    money("supplier_payment", "out", 70, "2026-02-05T10:00:00.000");
    exec("UPDATE organization_products SET avg_cost_price = 7, cost_price = 7 WHERE id = 'P'");
    move("P", "out", 2, 0, "2026-02-06T10:00:00.000");
    order("orders", "sale", 20, "2026-02-06T10:00:00.000");
    money("sale", "in", 20, "2026-02-06T10:00:00.000");
    EXPECT_EQ(figuresOf(statement("2026-01-01T00:00:00", "2026-01-31T23:59:59")), figuresOf(january));
    EXPECT_MONEY(sheet("2026-01-31T23:59:59").inventoryValue, 0);
    const IncomeStatementModel february = statement("2026-02-01T00:00:00", "2026-02-28T23:59:59");
    EXPECT_MONEY(february.openingInventory, 0);
    EXPECT_MONEY(february.closingInventory, 8 * 7);
    EXPECT_MONEY(february.costOfGoodsSold, 2 * 7);
    for (const char *asOf : {"2026-01-31T23:59:59", "2026-02-05T23:59:59", "2026-02-28T23:59:59"})
        EXPECT_MONEY(sheet(asOf).difference, 0) << asOf;
}

// One pharmacy's random history, day by day, written as the app's writers write each event.
class RandomPharmacy {
public:
    explicit RandomPharmacy(quint32 seed) : rng_(seed) {}

    struct Product {
        QString id;
        double quantity = 0, value = 0, lastCost = 0;
        double average() const { return quantity > 1e-9 ? value / quantity : lastCost; }
    };

    struct DayFacts {
        bool sold = false, counted = false, surplus = false;
    };

    QDate created{2026, 3, 1};
    QList<Product> products;
    QMap<QDate, DayFacts> facts;

    void open()
    {
        const QString when = stamp(created, 8 * 60);
        exec("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Pharmacy', ?)", {kOrg, when});
        cash_ = 5000 + rng_.bounded(5000);
        money("opening_balance", "in", cash_, when);
        exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES ('st-open', ?, 'primary', ?)", {org(), when});
        for (int i = 0; i < 4; ++i) {
            Product p;
            p.id = QStringLiteral("P%1").arg(i);
            exec("INSERT INTO organization_products (id, organization_id, avg_cost_price, cost_price) VALUES (?, ?, ?, ?)",
                 {p.id, org(), 5 + i, 5 + i});
            p.lastCost = 5 + i;
            if (i < 3) {
                const double q = 10 + rng_.bounded(20);
                moveIn(p, q, p.lastCost, when, QStringLiteral("st-open"));
            }
            products << p;
        }
        // What customers and suppliers owed when the books opened.
        party("customer_transactions", "debit", 200, 0, when, QStringLiteral("رصيد افتتاحي"));
        receivable_ = 200;
        party("supplier_transactions", "credit", 300, 0, when, QStringLiteral("رصيد افتتاحي"));
        payable_ = 300;
        exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, created_at) "
             "VALUES ('partner-1', ?, 'A', 'owner', 100, 100, ?)",
             {org(), when});
        exec("INSERT INTO employees (id, organization_id) VALUES ('e-1', ?)", {org()});
        // An expense whose window began before the pharmacy, on its first day.
        if (rng_.bounded(2) == 0)
            newExpense(created, created.addDays(-int(rng_.bounded(60))), "yearly", 365);
    }

    // The events of one day, at increasing times within it.
    void live(const QDate &day)
    {
        int minute = 9 * 60;
        const int events = 2 + rng_.bounded(6);
        for (int e = 0; e < events; ++e) {
            minute += 1 + rng_.bounded(60);
            const QString when = stamp(day, std::min(minute, 23 * 60 + 58));
            event(day, when);
        }
        // The unpaid expenses paid today.
        for (auto it = unpaid_.begin(); it != unpaid_.end();) {
            if (it->payOn == day) {
                pay(it->id, it->total, stamp(day, 23 * 60 + 59));
                cash_ -= it->total;
                it = unpaid_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Unpaid {
        QString id;
        double total;
        QDate payOn; // invalid: never
    };

    static QString org() { return kOrg; }

    void moveIn(Product &p, double q, double cost, const QString &when, const QVariant &stocktaking = QVariant(),
                const QVariant &chain = QVariant(), const QVariant &transfer = QVariant())
    {
        move(p.id, "in", q, cost, when, stocktaking, chain, transfer);
        p.quantity += q;
        p.value += q * cost;
    }
    // Out at the cost standing: the stock's own average.
    double moveOut(Product &p, double q, const QString &when, const QVariant &stocktaking = QVariant(), const QVariant &chain = QVariant(),
                   const QVariant &transfer = QVariant())
    {
        const double cost = p.average();
        move(p.id, "out", q, cost, when, stocktaking, chain, transfer);
        p.value -= q * cost;
        p.quantity -= q;
        return cost;
    }

    Product &anyProduct() { return products[rng_.bounded(products.size())]; }
    Product *stocked(double atLeast)
    {
        QList<int> held;
        for (int i = 0; i < products.size(); ++i)
            if (products.at(i).quantity >= atLeast)
                held << i;
        return held.isEmpty() ? nullptr : &products[held.at(rng_.bounded(held.size()))];
    }
    double amount(int from, int to) { return (from * 100 + rng_.bounded((to - from) * 100)) / 100.0; }

    void newExpense(const QDate &today, const QDate &from, const QString &type, double total)
    {
        const QString fromText = from.toString(Qt::ISODate);
        const QVariant toDate = type == "custom" ? QVariant(from.addDays(rng_.bounded(40)).toString(Qt::ISODate)) : QVariant();
        const QString written = stamp(today, 9 * 60);
        const int when = rng_.bounded(4); // paid before its window, on its first day, later, or never
        if (when == 0 || (when == 1 && from == today)) {
            expense(total, type, fromText, toDate, written, written);
            cash_ -= total;
            return;
        }
        const QString id = expense(total, type, fromText, toDate, written, std::nullopt);
        QDate payOn;
        if (when == 1)
            payOn = from;
        else if (when == 2)
            payOn = from.addDays(1 + rng_.bounded(45));
        unpaid_ << Unpaid{id, total, payOn};
    }

    void event(const QDate &day, const QString &when)
    {
        DayFacts &f = facts[day];
        switch (rng_.bounded(18)) {
        case 0:
        case 1:
        case 2: { // a purchase at a changing cost, paid in cash or owed
            Product &p = anyProduct();
            const double q = 1 + rng_.bounded(20);
            p.lastCost = std::max(0.5, std::round((p.lastCost * (0.8 + rng_.bounded(50) / 100.0)) * 100) / 100);
            const double total = q * p.lastCost;
            order("order_requests", "purchase", total, when);
            moveIn(p, q, p.lastCost, when);
            exec("UPDATE organization_products SET cost_price = ? WHERE id = ?", {p.lastCost, p.id});
            if (rng_.bounded(2) == 0 && cash_ > total) {
                money("supplier_payment", "out", total, when);
                cash_ -= total;
            } else {
                party("supplier_transactions", "credit", total, 0, when);
                payable_ += total;
            }
            break;
        }
        case 3:
        case 4:
        case 5: { // a sale in cash or on account, sometimes partly returned the same day
            Product *p = stocked(1);
            if (!p)
                break;
            const double q = 1 + rng_.bounded(int(std::min(p->quantity, 5.0)));
            const double price = std::round(p->average() * 1.3 * 100) / 100 + 1;
            const double cost = moveOut(*p, q, when);
            order("orders", "sale", q * price, when);
            f.sold = true;
            if (rng_.bounded(3) == 0) {
                party("customer_transactions", "debit", q * price, 0, when);
                receivable_ += q * price;
            } else {
                money("sale", "in", q * price, when);
                cash_ += q * price;
            }
            if (rng_.bounded(4) == 0) {
                order("orders", "return", price, when);
                moveIn(*p, 1, cost, when);
                money("sale_return", "out", price, when);
                cash_ -= price;
            }
            break;
        }
        case 6: { // a customer pays part of what is owed, with a discount
            if (receivable_ < 20)
                break;
            const double paid = std::round(receivable_ * 0.4 * 100) / 100, discount = std::round(receivable_ * 0.05 * 100) / 100;
            party("customer_transactions", "credit", paid, discount, when);
            money("customer_payment", "in", paid, when);
            receivable_ -= paid + discount;
            cash_ += paid;
            break;
        }
        case 7: { // the pharmacy pays a supplier part of what it owes, with a discount
            if (payable_ < 20 || cash_ < payable_)
                break;
            const double paid = std::round(payable_ * 0.5 * 100) / 100, discount = std::round(payable_ * 0.04 * 100) / 100;
            party("supplier_transactions", "debit", paid, discount, when);
            money("supplier_payment", "out", paid, when);
            payable_ -= paid + discount;
            cash_ -= paid;
            break;
        }
        case 8: { // an expense of any type, its window starting today or later
            static const char *types[] = {"daily", "weekly", "monthly", "yearly", "custom", "one_time"};
            newExpense(day, day.addDays(rng_.bounded(10)), QString::fromLatin1(types[rng_.bounded(6)]), amount(30, 900));
            break;
        }
        case 9: { // a count: a surplus or a loss, at the cost standing
            Product &p = anyProduct();
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES (?, ?, 'weekly', ?)", {id, org(), when});
            f.counted = true;
            if (rng_.bounded(2) == 0 && p.quantity >= 1) {
                moveOut(p, 1 + rng_.bounded(int(std::min(p.quantity, 3.0))), when, id);
            } else {
                moveIn(p, 1 + rng_.bounded(3), p.average(), when, id);
                f.surplus = true;
            }
            break;
        }
        case 10: { // goods sent to or received from another branch, or moved between storages
            const QString transfer = QUuid::createUuid().toString(QUuid::WithoutBraces);
            Product *p = stocked(2);
            const int kind = rng_.bounded(3);
            if (kind == 0 && p) {
                moveOut(*p, 1, when, QVariant(), transfer);
            } else if (kind == 1) {
                Product &q = anyProduct();
                moveIn(q, 1 + rng_.bounded(5), amount(3, 20), when, QVariant(), transfer);
            } else if (p) {
                const double cost = moveOut(*p, 2, when, QVariant(), QVariant(), transfer);
                moveIn(*p, 2, cost, when, QVariant(), QVariant(), transfer);
            }
            break;
        }
        case 11: { // a loan taken, or part of one repaid
            if (loans_.isEmpty() || rng_.bounded(2) == 0) {
                const QString id = QStringLiteral("loan-%1").arg(loans_.size());
                const double principal = amount(500, 3000);
                exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, created_at) "
                     "VALUES (?, ?, 'Bank', ?, ?, ?, ?)",
                     {id, org(), principal, principal, when.left(10), when});
                money("loan_take", "in", principal, when, "Loan", id);
                cash_ += principal;
                loans_.insert(id, principal);
            } else {
                const QString id = loans_.keys().at(rng_.bounded(loans_.size()));
                const double repaid = std::min(loans_.value(id), amount(100, 600));
                if (repaid <= 0 || cash_ < repaid)
                    break;
                loans_[id] -= repaid;
                exec("UPDATE loans SET outstanding = ? WHERE id = ?", {loans_.value(id), id});
                money("loan_repay", "out", repaid, when, "Loan", id);
                cash_ -= repaid;
            }
            break;
        }
        case 12: { // an advance to an employee, or part of it settled
            const bool settle = advances_ > 50 && rng_.bounded(2) == 0;
            const double a = settle ? std::round(advances_ * 0.5 * 100) / 100 : amount(50, 300);
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, transaction_type, created_at) "
                 "VALUES (?, ?, 'e-1', ?, '0', ?, ?)",
                 {id, org(), QString::number(a, 'f', 2), settle ? "credit" : "debit", when});
            money(settle ? "employee_advance_settlement" : "employee_advance", settle ? "in" : "out", a, when, "EmployeeTransaction", id);
            advances_ += settle ? -a : a;
            cash_ += settle ? a : -a;
            break;
        }
        case 13: { // a partner's contribution in money, a profit or capital withdrawal
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const int kind = rng_.bounded(3);
            const double a = amount(100, 800);
            static const char *kinds[] = {"contribution", "withdrawal", "capital_withdrawal"};
            exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, occurred_at, "
                 "created_at) VALUES (?, ?, 'partner-1', ?, ?, ?, ?)",
                 {id, org(), kinds[kind], a, when, when});
            money(kind == 0 ? "capital_contribution" : "partner_withdrawal", kind == 0 ? "in" : "out", a, when,
                  "OrganizationPartnerContribution", id);
            cash_ += kind == 0 ? a : -a;
            break;
        }
        case 14: { // a purchase return at the cost standing
            Product *p = stocked(2);
            if (!p)
                break;
            const double cost = moveOut(*p, 1, when);
            order("order_requests", "return", cost, when);
            if (payable_ >= cost) {
                party("supplier_transactions", "debit", cost, 0, when);
                payable_ -= cost;
            } else {
                money("supplier_return", "in", cost, when);
                cash_ += cost;
            }
            break;
        }
        case 16: { // a count that brings units in with no cost of their own
            Product &p = anyProduct();
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            exec("INSERT INTO stocktakings (id, organization_id, type, created_at) VALUES (?, ?, 'weekly', ?)", {id, org(), when});
            move(p.id, "in", 1 + rng_.bounded(4), 0, when, id);
            f.counted = f.surplus = true;
            break;
        }
        case 17: { // a sale whose movement carries no cost of its own
            Product *p = stocked(1);
            if (!p)
                break;
            const double q = 1, price = std::round(p->average() * 1.3 * 100) / 100 + 1;
            move(p->id, "out", q, 0, when);
            p->value -= q * p->average();
            p->quantity -= q;
            order("orders", "sale", q * price, when);
            money("sale", "in", q * price, when);
            cash_ += q * price;
            f.sold = true;
            break;
        }
        case 15: { // other income, or the cash box counted over or short
            const int kind = rng_.bounded(3);
            const double a = amount(1, 40);
            money(kind == 0 ? "other_income" : "count_adjustment", kind == 2 ? "out" : "in", a, when);
            cash_ += kind == 2 ? -a : a;
            break;
        }
        }
    }

    QRandomGenerator rng_;
    double cash_ = 0, receivable_ = 0, payable_ = 0, advances_ = 0;
    QMap<QString, double> loans_;
    QList<Unpaid> unpaid_;
};

} // namespace

TEST_F(StatementsHistoryTest, ARandomHistoryMeetsAtEveryDaysEndAndNoLaterWriteRewritesAClosedMonth)
{
    const QByteArray fixed = qgetenv("KAVELO_STATEMENTS_SEED");
    const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
    std::printf("statements history seed %u (KAVELO_STATEMENTS_SEED=%u repeats it)\n", seed, seed);
    std::fflush(stdout);
    RandomPharmacy pharmacy(seed);
    inOneBatch([&] { pharmacy.open(); });
    QMap<QDate, QList<double>> closed; // each month's figures as read when it closed, by its first day
    const QDate first(pharmacy.created.year(), pharmacy.created.month(), 1), last = pharmacy.created.addDays(74);
    for (QDate day = pharmacy.created; day <= last; day = day.addDays(1)) {
        if (day > pharmacy.created)
            inOneBatch([&] { pharmacy.live(day); });
        const BalanceSheetModel m = sheet(endOf(day));
        ASSERT_LT(std::fabs(m.difference), 0.01) << "seed " << seed << ", " << qPrintable(day.toString(Qt::ISODate)) << ": assets "
                                                 << m.totalAssets << ", liabilities " << m.totalLiabilities << ", equity " << m.totalEquity;
        // The month so far, and every month closed before it, read again after each day's writes.
        for (QDate month(day.year(), day.month(), 1); month >= first; month = month.addMonths(-1)) {
            const QDate monthEnd = month.addMonths(1).addDays(-1);
            const QDate to = std::min(monthEnd, day);
            const IncomeStatementModel st = statement(month.toString(Qt::ISODate) + "T00:00:00", endOf(to));
            RandomPharmacy::DayFacts facts;
            for (auto it = pharmacy.facts.lowerBound(month); it != pharmacy.facts.end() && it.key() <= to; ++it) {
                facts.sold |= it->sold;
                facts.counted |= it->counted;
                facts.surplus |= it->surplus;
            }
            const QString where = QStringLiteral("seed %1, month %2 read on %3").arg(seed).arg(month.toString("yyyy-MM"), day.toString(Qt::ISODate));
            if (!facts.sold && !facts.counted)
                ASSERT_LT(std::fabs(st.costOfGoodsSold), 0.01) << qPrintable(where);
            if (!facts.surplus)
                ASSERT_GT(st.costOfGoodsSold, -0.01) << qPrintable(where);
            if (monthEnd == day)
                closed.insert(month, figuresOf(st));
            if (monthEnd < day) {
                const QList<double> before = closed.value(month), now = figuresOf(st);
                for (qsizetype i = 0; i < now.size(); ++i)
                    ASSERT_NEAR(now.at(i), before.at(i), 1e-6) << qPrintable(where) << ", figure " << i;
            }
        }
    }
}
