// The zakat figures of a branch, the saved calculations and the payment, on a real local database.
#include "zakat/zakat_fixture.h"

#include "core/config/guest_account.h"
#include "services/money/expenses_service.h"
#include "services/zakat/zakat_service.h"

#include <gtest/gtest.h>

namespace {

// Runs the zakat service against a real local database with a fixed clock and checks its stock,
// money and debt figures, its saved calculations and its payments. Each test writes its rows
// through fixture helpers or plain SQL, awaits one or more service calls, then compares the
// returned values or the stored rows. Saving, finding the latest calculation and paying form a
// chain: a payment starts from the id of a calculation row and leaves an expense linked back to
// it. Several expected totals mix many cases in one branch, so a changed case changes the sums
// further down its test.
class ZakatServiceTest : public ZakatTest {
protected:
    // Declared before the service because members are built in declaration order and the service
    // is constructed from this object.
    ExpensesService expenses;
    ZakatService service{expenses};
    // Every date in the tests is placed around this moment: 14 June 2025 has expired, 15 June has
    // not, and debts are aged back from here. Moving it changes expected figures throughout.
    const QDateTime now{QDate(2025, 6, 15), QTime(10, 0)};

    // Saves a Hijri calculation whose hawl is 1 March 2025, with cash as its only input. Passing
    // no judgement stores the amounts without a verdict, which is the state the unjudged test
    // needs.
    QString save(std::optional<ZakatJudged> judged, double cash = 100, QString org = kOrg)
    {
        ZakatBranchInputs in;
        in.cash = cash;
        return awaitTask(service.saveSnapshot(ZakatCalendar::hijri, kUser, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), in, judged, now,
                                              org, std::nullopt, std::nullopt, {}, {}, {}));
    }
    // Passes no pharmacy, only the calculation's id, so whether the calculation belongs to the
    // selected pharmacy is left to the service to find out.
    ZakatPaymentOutcome pay(const QString &snapshotId)
    {
        return awaitTask(service.recordPayment("مصاريف زكاة", now, snapshotId, kUser, "cash"));
    }
};

// All cases go into the same branch and are read once, so the expectations are sums over the
// cases. One wrong case shows up as a wrong total; the amounts differ enough to tell which one it
// was.
TEST_F(ZakatServiceTest, StockCountsProductsInStockByPriceAndLatestExpiry)
{
    struct Case {
        const char *name;
        QVariant price;
        QList<std::tuple<QString, QString, QVariant>> moves; // type, quantity, expiry
    };
    // Quantity is what came in less what went out, and 0.0005 is the least that counts as stock.
    // So 1 − 0.9996 = 0.0004 drops out, while 0.0005 at a price of 1000 still adds 0.5. A product
    // with several batches is judged by its latest expiry date alone, so the 2024 batch is valued
    // along with the 2026 one.
    const QList<Case> cases{
        {"almost none left", 10.0, {{"in", "1", QVariant()}, {"out", "0.9996", QVariant()}}},       // 0.0004: out of stock
        {"half a thousandth", 1000.0, {{"in", "0.0005", QVariant()}}},                             // in stock: 0.5
        {"old and new batches", 2.0, {{"in", "5", "2024-01-01"}, {"in", "5", "2026-01-01"}}},      // not expired: 20
        {"only expired", 3.0, {{"in", "4", "2025-06-14"}, {"out", "1", QVariant()}}},              // expired: 3 × 3
        {"expires today", 1.0, {{"in", "7", "2025-06-15T00:00:00"}}},                              // not yet: 7
        {"no price", QVariant(), {{"in", "2", QVariant()}}},                                       // unpriced
        {"price 0", 0.0, {{"in", "2", QVariant()}}},                                               // unpriced
        {"other kinds", 50.0, {{"in", "1", QVariant()}, {"adjust", "9", QVariant()}}},             // 50
    };
    for (const Case &c : cases) {
        const QString id = product(c.price);
        for (const auto &[type, qty, expiry] : c.moves)
            movement(id, type, qty, expiry);
    }
    // Would add 500 to the stock value if deleted products were still counted; the next product
    // would add 900 if the other pharmacy's were.
    const QString gone = product(5.0);
    movement(gone, "in", "100");
    exec("UPDATE organization_products SET deleted_at = '2025-01-03T00:00:00.000' WHERE id = ?", {gone});
    movement(product(9.0, kOtherOrg), "in", "100", QVariant(), kOtherOrg);

    const ZakatBranchFigures f = awaitTask(service.loadBranchFigures(kOrg, now));
    EXPECT_NEAR(f.stock.stockValue, 0.5 + 20 + 7 + 50, 1e-9);
    EXPECT_EQ(f.stock.unpricedCount, 2);
    // Counts products, not movements or units: the one expired product has 4 − 1 = 3 units left,
    // and their worth of 9 is reported apart from the stock value.
    EXPECT_EQ(f.stock.expiredCount, 1);
    EXPECT_NEAR(f.stock.expiredValue, 9, 1e-9);
}

// The stock read in one pass over every live movement, grouped by record, as the calculator first
// read it: the reference the kept tables' read is held to. Binds: today, in, out, the pharmacy, the
// least quantity in stock.
const QString kStockFromMovements = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN price > 0 AND expired = 0 THEN qty * price ELSE 0 END), 0) AS stock_value, "
    "COALESCE(SUM(CASE WHEN price <= 0 THEN 1 ELSE 0 END), 0) AS unpriced_count, "
    "COALESCE(SUM(CASE WHEN price > 0 AND expired = 1 THEN 1 ELSE 0 END), 0) AS expired_count, "
    "COALESCE(SUM(CASE WHEN price > 0 AND expired = 1 THEN qty * price ELSE 0 END), 0) AS expired_value FROM "
    "(SELECT m.qty AS qty, COALESCE(CAST(p.sell_price AS REAL), 0) AS price, "
    "CASE WHEN LENGTH(SUBSTR(m.latest, 1, 10)) = 10 AND SUBSTR(m.latest, 1, 10) < ? THEN 1 ELSE 0 END AS expired "
    "FROM (SELECT organization_product_id AS product_id, "
    "ROUND(SUM(CASE type WHEN ? THEN CAST(quantity AS REAL) WHEN ? THEN -CAST(quantity AS REAL) ELSE 0 END), 9) AS qty, "
    "MAX(CASE WHEN expire_date IS NOT NULL AND expire_date <> '' THEN expire_date END) AS latest "
    "FROM organization_product_transactions WHERE deleted_at IS NULL "
    "GROUP BY organization_product_id) m "
    "JOIN organization_products p ON p.id = m.product_id AND p.organization_id = ? AND p.deleted_at IS NULL "
    "WHERE m.qty >= ?)");

// Holds the service's stock query to the plain one-pass query above. Both run on the same rows for
// several days and both pharmacies, first as written and then after the movements have been
// changed, so a kept table that fails to follow a change shows as a difference.
TEST_F(ZakatServiceTest, StockFromTheKeptTablesEqualsTheOnePassOverTheMovements)
{
    // A movement carries its own pharmacy, which may differ from that of its product. The
    // reference query picks products by the product's pharmacy and sums their movements whatever
    // pharmacy those name.
    struct Move {
        const char *type;
        QVariant quantity, expiry;
        QString org = kOrg;
        bool deleted = false;
    };
    struct Case {
        const char *name;
        QVariant price;
        QList<Move> moves;
        QString org = kOrg;
        bool deleted = false;
    };
    // Covers what decides a product's place: whose it is, what is deleted, which date is the
    // latest, and how odd texts read as numbers. Dates compare as text, so "2025-06" beats
    // "2024-01-01" as the latest, and having fewer than ten characters it never counts as expired.
    // Texts that are no number count as 0, both for a price and for a quantity.
    const QList<Case> cases{
        {"sold in another pharmacy", 4.0, {{"in", "5", "2025-06-14"}, {"out", "2", "2025-07-01", kOtherOrg}, {"in", "1", QVariant(), kOtherOrg}}},
        {"the other pharmacy's product", 9.0, {{"in", "100", "2020-01-01", kOtherOrg}}, kOtherOrg},
        {"our movements of its product", 9.0, {{"in", "100", "2020-01-01"}}, kOtherOrg},
        {"deleted product", 5.0, {{"in", "100", "2020-01-01"}}, kOrg, true},
        {"latest batch deleted", 2.0, {{"in", "3", "2025-06-01"}, {"in", "3", "2027-01-01", kOrg, true}}},
        {"only deleted movements", 2.0, {{"in", "3", "2027-01-01", kOrg, true}}},
        {"blank and absent after a date", 3.0, {{"in", "2", "2025-01-01"}, {"in", "2", ""}, {"in", "2", QVariant()}}},
        {"only blank dates", 3.0, {{"in", "2", ""}, {"in", "1", QVariant()}}},
        {"short date", 6.0, {{"in", "2", "2025-06"}, {"in", "1", "2024-01-01"}}},
        {"a word for a date", 6.0, {{"in", "2", "soon"}}},
        {"expires today", 1.0, {{"in", "7", "2025-06-15T00:00:00"}}},
        {"expired last night", 1.0, {{"in", "7", "2025-06-14T23:59:59"}}},
        {"expires tomorrow", 1.0, {{"in", "7", "2025-06-16"}}},
        {"dated sale the latest", 1.5, {{"in", "7", "2024-01-01"}, {"out", "1", "2025-06-15"}}},
        {"one of two alike deleted", 2.5, {{"in", "1", "2025-06-20"}, {"in", "1", "2025-06-20", kOrg, true}}},
        {"no price", QVariant(), {{"in", "2", "2020-01-01"}}},
        {"price 0", 0.0, {{"in", "2", QVariant()}}},
        {"negative price", -3.0, {{"in", "2", "2020-01-01"}}},
        {"price not a number", QStringLiteral("abc"), {{"in", "2", QVariant()}}},
        {"under the least", 10.0, {{"in", "1", "2020-01-01"}, {"out", "0.9996", QVariant()}}},
        {"exactly the least", 1000.0, {{"in", "0.0005", "2020-01-01"}}},
        {"below nought", 10.0, {{"in", "1", QVariant()}, {"out", "3", QVariant()}}},
        {"quantities blank, absent and words", 8.0, {{"in", "4", QVariant()}, {"in", QVariant(), "2030-01-01"}, {"in", "x", QVariant()},
                                                     {"out", "", QVariant()}}},
        {"other kinds", 50.0, {{"in", "1", QVariant()}, {"adjust", "9", "2020-01-01"}}},
        {"no movements", 7.0, {}},
    };
    // Keeps the order of insertion, because the second half of the test picks each movement's
    // change by its position here. Adding or moving a case changes which movement gets which
    // change.
    QStringList movementIds;
    for (const Case &c : cases) {
        const QString id = product(c.price, c.org);
        if (c.deleted)
            exec("UPDATE organization_products SET deleted_at = '2025-01-03T00:00:00.000' WHERE id = ?", {id});
        for (const Move &m : c.moves) {
            const QString moveId = newId();
            // Written out in full so that the movement's pharmacy and its deletion time can be set
            // independently of the product's.
            exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, expire_date, "
                 "created_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, '2025-01-02T00:00:00.000', ?)",
                 {moveId, m.org, id, QString::fromLatin1(m.type), m.quantity, m.expiry,
                  m.deleted ? QVariant(QStringLiteral("2025-02-01T00:00:00.000")) : QVariant()});
            movementIds << moveId;
        }
    }
    // The assertions that end early leave only this lambda, not the test, so the checks after a
    // call still run.
    const auto expectSame = [](const char *when) {
        // Days before, on, between and after the expiry dates in the cases, so that products cross
        // from unexpired to expired while the stored rows stay the same.
        const QStringList days{"2019-01-01", "2024-01-01", "2025-06-14", "2025-06-15", "2025-06-16", "2025-07-01", "2031-01-01"};
        for (const QString &today : days) {
            for (const QString &org : {kOrg, kOtherOrg}) {
                // Values bind in the order of the question marks in the text: the day stands in
                // the outer select and so comes first, the pharmacy and the least quantity last.
                // The service's own query takes no movement types, hence its shorter list.
                const syncdb::Rows want = rows(kStockFromMovements, {today, "in", "out", org, 0.0005});
                const syncdb::Rows have = rows(ZakatQueries::stock, {today, org, 0.0005});
                ASSERT_EQ(want.size(), 1);
                ASSERT_EQ(have.size(), 1);
                const std::string at = std::string(when) + ", " + today.toStdString() + ", " + org.toStdString();
                EXPECT_NEAR(have.first().value("stock_value").toDouble(), want.first().value("stock_value").toDouble(), 1e-9) << at;
                EXPECT_EQ(have.first().value("unpriced_count").toInt(), want.first().value("unpriced_count").toInt()) << at;
                EXPECT_EQ(have.first().value("expired_count").toInt(), want.first().value("expired_count").toInt()) << at;
                EXPECT_NEAR(have.first().value("expired_value").toDouble(), want.first().value("expired_value").toDouble(), 1e-9) << at;
            }
        }
    };
    expectSame("as written");
    // The figures on the boundary of today, as the calculator shows them.
    const ZakatBranchFigures f = awaitTask(service.loadBranchFigures(kOrg, now));
    // Worked from the cases in their order: the first is (5 − 2 + 1) × 4 = 16, although two of its
    // movements name the other pharmacy, and the last is 4 × 8 = 32, its blank, absent and worded
    // quantities adding nothing. These fixed figures catch a mistake that both queries might
    // share.
    EXPECT_NEAR(f.stock.stockValue, 16 + 9 + 18 + 12 + 7 + 7 + 9 + 2.5 + 32, 1e-9);
    // The absent, zero, negative and worded prices. Their expiry dates don't matter: a product
    // without a price above 0 is never counted as expired.
    EXPECT_EQ(f.stock.unpricedCount, 4);
    EXPECT_EQ(f.stock.expiredCount, 5);
    // The 50 comes from the "adjust" movement: its 9 units add nothing to the quantity, but its
    // 2020 date is the latest one the product has.
    EXPECT_NEAR(f.stock.expiredValue, 6 + 18 + 7 + 0.5 + 50, 1e-9);
    // Dates moved, movements deleted, brought back and removed: the kept dates follow.
    for (qsizetype i = 0; i < movementIds.size(); ++i) {
        const QVariantList id{movementIds.at(i)};
        // Spreads five kinds of change over the movements: a new date, a deletion mark, no date, a
        // removed row and another pharmacy. The expected figures aren't worked out by hand, since
        // the reference query reads the changed rows afresh.
        switch (i % 5) {
        case 0: exec("UPDATE organization_product_transactions SET expire_date = '2025-06-10' WHERE id = ?", id); break;
        case 1: exec("UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN "
                     "'2025-03-01T00:00:00.000' END WHERE id = ?", id); break;
        case 2: exec("UPDATE organization_product_transactions SET expire_date = NULL WHERE id = ?", id); break;
        case 3: exec("DELETE FROM organization_product_transactions WHERE id = ?", id); break;
        default: exec("UPDATE organization_product_transactions SET organization_id = ? WHERE id = ?", {kOtherOrg, movementIds.at(i)});
        }
    }
    expectSame("after the changes");
}

// Cash and bank are what came in less what went out, for this branch alone. Suppliers are netted
// one by one before they are added up, so what one supplier owes isn't set off against what is due
// to another.
TEST_F(ZakatServiceTest, MoneyAndPartiesOfTheBranch)
{
    ledgerRow("cash", QVariant(), QVariant(), "in", 500);
    ledgerRow("cash", QVariant(), QVariant(), "out", 120);
    ledgerRow("bank", "b-1", "acc-1", "in", 80);
    ledgerRow("cash", QVariant(), QVariant(), "in", 999, "2025-03-01T10:00:00.000", kOtherOrg);
    const QString owed = supplier();
    // The last figure adds to the amount: 300 + 20 − 100 = 220 due to this supplier. The same
    // holds on the debit side below, where 40 + 2 = 42.
    supplierRow(owed, "credit", "300", "20");
    supplierRow(owed, "debit", "100");
    const QString owing = supplier();
    supplierRow(owing, "debit", "40", "2");
    // Its two rows differ by 0.004, less than half a cent, so this supplier should change neither
    // the dues nor the debits.
    const QString even = supplier();
    supplierRow(even, "credit", "10");
    supplierRow(even, "debit", "9.996");
    // The branch's two counts are written with different separators between date and time, and the
    // later one has the blank, so both forms must be readable. The other pharmacy's count is the
    // latest of all and would win if the branch were ignored.
    exec("INSERT INTO cashbox_counts (id, organization_id, counted_at, created_at, updated_at) VALUES "
         "('k1', ?, '2025-05-01T09:00:00', '', ''), ('k2', ?, '2025-05-02 08:00:00', '', ''), ('k3', ?, '2025-06-01T00:00:00', '', '')",
         {kOrg, kOrg, kOtherOrg});

    const ZakatBranchFigures f = awaitTask(service.loadBranchFigures(kOrg, now));
    EXPECT_MONEY(f.cash, 380);
    EXPECT_MONEY(f.bank, 80);
    EXPECT_MONEY(f.supplierDues, 220);
    EXPECT_MONEY(f.supplierDebits, 42);
    // Stops the test when there is no last count, since the next line reads the optional's value.
    ASSERT_TRUE(f.lastCountedAt);
    EXPECT_EQ(*f.lastCountedAt, QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
    EXPECT_TRUE(f.customerDebts.isEmpty());
}

// Five customers have rows, but only two may be listed: the guest, the deleted customer and the
// one with just 0.004 left are dropped.
TEST_F(ZakatServiceTest, OwingCustomersByNameWithoutTheGuestAndWithTheirDebtAge)
{
    // Entered before Adam so that the order of entry differs from the order by name that is
    // expected.
    const QString zaid = customer("Zaid");
    // For a customer the discount lowers a debit and raises a credit: 100 − 10 = 90 owed, less 20
    // + 5 = 25 paid, leaves 65.
    customerRow(zaid, "debit", "100", "2025-06-01T10:00:00.000", "10");
    customerRow(zaid, "credit", "20", "2025-06-05T10:00:00.000", "5");
    const QString adam = customer("Adam");
    customerRow(adam, "debit", "50", "2025-01-10T10:00:00.000");
    // Recognised by the account's email; the 700 it owes is the largest debt here, so it could not
    // slip in unnoticed.
    const QString guest = customer("Guest", QString::fromLatin1(kGuestAccountEmail));
    customerRow(guest, "debit", "700", "2025-06-01T10:00:00.000");
    const QString paid = customer("Paid up");
    customerRow(paid, "debit", "10", "2025-06-01T10:00:00.000");
    customerRow(paid, "credit", "9.996", "2025-06-02T10:00:00.000");
    const QString gone = customer("Gone");
    customerRow(gone, "debit", "10", "2025-06-01T10:00:00.000");
    exec("UPDATE customers SET deleted_at = '2025-06-01T00:00:00.000' WHERE id = ?", {gone});

    const QList<ZakatCustomerDebt> debts = awaitTask(service.loadCustomerDebts(kOrg, now));
    ASSERT_EQ(debts.size(), 2);
    EXPECT_EQ(debts.at(0).name, "Adam");
    EXPECT_MONEY(debts.at(0).balance, 50);
    // From 10 January to 15 June 2025 is 156 days.
    EXPECT_MONEY(debts.at(0).aging.buckets().at(4), 50); // over 120 days
    EXPECT_EQ(debts.at(1).customerId, zaid);
    EXPECT_MONEY(debts.at(1).balance, 65); // 90 − 25
    // What remains is aged from the debit of 1 June, 14 days back, which puts all of it in the
    // first bucket.
    EXPECT_MONEY(debts.at(1).aging.buckets().at(0), 65);
}

// More owing customers than one statement binds: every slice's rows age their own customers, in
// the order of the names across the slices.
TEST_F(ZakatServiceTest, OwingCustomersOfManySlicesAgeTheirOwnRowsInNameOrder)
{
    // Two full slices and a third of three customers, so full and partly filled statements are
    // both run.
    const int n = 2 * ZakatService::kIdsPerStatement + 3;
    // A prefix for the inserts below that counts i from 0 to n − 1, so each table is filled by one
    // statement. Names keep only the last four digits, so n must not exceed 10,000 or names would
    // repeat.
    const QString series = QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < %1) ").arg(n);
    // Names run against the ids, so that a slice of names is no slice of ids.
    exec(series + "INSERT INTO users (id, name) SELECT 'u' || i, 'C' || SUBSTR('0000' || (? - 1 - i), -4) FROM k", {n});
    exec(series + "INSERT INTO customers (id, user_id, organization_id) SELECT 'c' || i, 'u' || i, ? FROM k", {kOrg});
    // Customer i owes i + 1, so a debt given to the wrong customer shows in the balance. Even ones
    // date from June 2025 and odd ones from January 2024, which puts neighbours in the first and
    // the last age bucket.
    exec(series + "INSERT INTO customer_transactions (id, organization_id, customer_id, amount, transaction_type, created_at) "
                  "SELECT 't' || i, ?, 'c' || i, CAST(i + 1 AS TEXT), 'debit', CASE WHEN i % 2 = 0 THEN '2025-06-10T10:00:00.000' "
                  "ELSE '2024-01-10T10:00:00.000' END FROM k",
         {kOrg});

    const QList<ZakatCustomerDebt> debts = awaitTask(service.loadCustomerDebts(kOrg, now));
    ASSERT_EQ(debts.size(), n);
    for (int k = 0; k < n; ++k) {
        const int i = n - 1 - k; // the customer named C<k>
        // Ends the test at the first name out of order; otherwise one shift would fail every later
        // customer too.
        ASSERT_EQ(debts.at(k).name, QStringLiteral("C%1").arg(k, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(debts.at(k).customerId, QStringLiteral("c%1").arg(i));
        EXPECT_MONEY(debts.at(k).balance, i + 1);
        EXPECT_MONEY(debts.at(k).aging.buckets().at(i % 2 == 0 ? 0 : 4), i + 1) << k;
    }
}

TEST_F(ZakatServiceTest, LatestSnapshotPerBranchByCreationThenFullTextThenId)
{
    // nothing to ask: no statement runs (the database is not even needed)
    awaitTask(PowerSyncManager::resetForTests());
    // Asked while the database is down, so a statement run for an empty list would have nothing to
    // run on. The database is opened again before any row is written.
    EXPECT_TRUE(awaitTask(service.latestSnapshots({})).isEmpty());
    awaitTask(PowerSyncManager::initialize());

    // The amounts 1 to 9 serve as labels that tell which row was picked.
    snapshotRow(kOrg, 1, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.100");
    snapshotRow(kOrg, 2, "hijri", "2025-01-01", "2025-12-21", "2025-05-01 10:00:00.900");
    // This row and the next have the same creation time, so only the id can part them. The greater
    // id is entered first, so taking the last row written would give the wrong answer.
    snapshotRow(kOrg, 3, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.500", QVariant(), QVariant(), "zz");
    snapshotRow(kOrg, 4, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.500", QVariant(), QVariant(), "aa");
    // The newest row of the branch, deleted just below; if deleted rows were read, the amount
    // would come back as 9.
    snapshotRow(kOrg, 9, "hijri", "2025-01-01", "2025-12-21", "2025-06-01T10:00:00.000");
    exec("UPDATE zakat_calculations SET deleted_at = '2025-06-02' WHERE branch_amount = 9");
    snapshotRow(kOtherOrg, 7, "gregorian", "2025-01-01", "2026-01-01", "2025-02-01T10:00:00.000");
    snapshotRow("org-3", 8, "hijri", "2025-01-01", "2025-12-21", "2025-02-01T10:00:00.000");

    const QHash<QString, ZakatSnapshot> latest = awaitTask(service.latestSnapshots({kOrg, kOtherOrg, "org-none"}));
    // A branch without a calculation gets no entry, and one that has a calculation but wasn't
    // asked for is left out as well.
    ASSERT_EQ(latest.size(), 2);
    // same second: the raw text decides ("T" sorts after the blank), then the id
    EXPECT_DOUBLE_EQ(latest.value(kOrg).branchAmount, 3);
    EXPECT_EQ(latest.value(kOrg).id, "zz");
    EXPECT_EQ(latest.value(kOtherOrg).calendar, "gregorian");
}

// Only the first and the last of the 1000 ids have a calculation, so the results of separate
// chunks must be merged, and a lost final chunk would be noticed.
TEST_F(ZakatServiceTest, ManyBranchesAreAskedInChunks)
{
    QStringList ids;
    for (int i = 0; i < 1000; ++i)
        ids << QStringLiteral("org-%1").arg(i);
    snapshotRow("org-999", 5, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.000");
    snapshotRow("org-0", 6, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.000");
    const QHash<QString, ZakatSnapshot> latest = awaitTask(service.latestSnapshots(ids));
    EXPECT_EQ(latest.size(), 2);
    EXPECT_DOUBLE_EQ(latest.value("org-999").branchAmount, 5);
}

// Reads the stored row back column by column, so a change in how a calculation is written shows
// here before it reaches rows already saved.
TEST_F(ZakatServiceTest, SaveWritesOneRowWithItsLinesInTheirOrder)
{
    ZakatBranchInputs in;
    // The branch amount follows from these: 1000 + 50 + 25 + 10 − 200 − 5 = 880.
    in.stockAtPublicPrice = 1000;
    in.cash = 50;
    in.bank = 25;
    in.collectibleDebts = 10;
    in.supplierDues = 200;
    in.stagnantStock = 5;
    ZakatStockFigures stock{1000, 2, 1, 30};
    // The judgement is handed in ready-made, 9000 × 0.025 = 225, and that 225 is what the row
    // stores as its zakat; the branch's own 880 × 0.025 = 22 appears only in the partner's share.
    ZakatJudged judged{100, 9000, 8500, 0.025, true, 225};
    const QList<ZakatPartnerShare> split{{"p1", 100, 880, 22}};
    // The hawl falls on 29 February, a day 2025 doesn't have, so the next one must settle on 28
    // February.
    const QString id = awaitTask(service.saveSnapshot(ZakatCalendar::gregorian, kUser, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), in,
                                                      judged, now, kOrg, 120.0, split, stock, {"c1", "c2"}, {"c3"}));
    const syncdb::Rows r = rows("SELECT * FROM zakat_calculations WHERE id = ?", {id});
    ASSERT_EQ(r.size(), 1);
    const QVariantMap row = r.first();
    EXPECT_EQ(row.value("calendar").toString(), "gregorian");
    EXPECT_EQ(row.value("hawl_date").toString(), "2024-02-29");
    EXPECT_EQ(row.value("next_hawl_date").toString(), "2025-02-28");
    EXPECT_DOUBLE_EQ(row.value("branch_amount").toDouble(), 880);
    EXPECT_DOUBLE_EQ(row.value("zakat_amount").toDouble(), 225);
    EXPECT_EQ(row.value("created_at").toString(), "2025-06-15T10:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2025-06-15T10:00:00.000");
    EXPECT_TRUE(row.value("expense_id").isNull());
    // Compared as one text, so the order of the keys, the ".0" of the amounts and the difference
    // between null and 0.0 all count. Figures never given are null, while the supplier debits left
    // at their default are written as 0.0.
    EXPECT_EQ(row.value("lines").toString(),
              R"({"stock_at_public_price":1000.0,"unpriced_count":2,"expired_count":1,"expired_value":30.0,"expired_counted":null,)"
              R"("stagnant_stock":5.0,"cash":50.0,"bank":25.0,"collectible_debts":10.0,"ticked_customer_ids":["c1","c2"],)"
              R"("unticked_customer_ids":["c3"],"uncollectible_received":null,"supplier_dues":200.0,"supplier_debits":0.0,)"
              R"("outside_wealth":120.0})");
    EXPECT_EQ(row.value("partner_split").toString(), R"([{"partner_id":"p1","share_percent":100.0,"amount":880.0,"zakat":22.0}])");
}

// Without a judgement the verdict columns stay null rather than 0, and such a calculation can be
// read but not paid. An id that matches no row gives the same outcome instead of an error.
TEST_F(ZakatServiceTest, AnUnjudgedSaveStoresNoVerdictAndHasNothingToPay)
{
    const QString id = save(std::nullopt);
    const QVariantMap row = rows("SELECT gold_price, nisab, owner_total, zakat_amount, partner_split FROM zakat_calculations WHERE id = ?",
                                 {id})
                                .first();
    for (const QString &column : {"gold_price", "nisab", "owner_total", "zakat_amount", "partner_split"})
        EXPECT_TRUE(row.value(column).isNull()) << column.toStdString();
    const ZakatSnapshot snapshot = awaitTask(service.latestSnapshots({kOrg})).value(kOrg);
    EXPECT_DOUBLE_EQ(snapshot.branchZakat(), 0);
    EXPECT_EQ(pay(id), ZakatPaymentOutcome::nothingToPay);
    EXPECT_EQ(pay("no-such-id"), ZakatPaymentOutcome::nothingToPay);
    EXPECT_EQ(count("expenses"), 0);
}

// The next hawl date can't be worked out for a Hijri year beyond the table, and that must fail
// before the insert, or a row without a usable next date would remain.
TEST_F(ZakatServiceTest, AHijriHawlOutsideTheTableStoresNothing)
{
    ZakatBranchInputs in;
    EXPECT_THROW(awaitTask(service.saveSnapshot(ZakatCalendar::hijri, kUser, QDateTime(QDate(2174, 6, 1), QTime(0, 0)), in, std::nullopt,
                                                now, kOrg, std::nullopt, std::nullopt, {}, {}, {})),
                 std::out_of_range);
    EXPECT_EQ(count("zakat_calculations"), 0);
}

// Follows one hawl from unpaid to paid, to a refused second payment, and back to unpaid once its
// expense is deleted.
TEST_F(ZakatServiceTest, PaymentIsRoundedToCentsSpreadOverTheYearAndRecordedOnce)
{
    // The pharmacy is younger than the hawl year, so its creation date, not the start of the year,
    // must open the expense's period.
    organization(kOrg, "North", "2024-08-01T09:00:00.000");
    // 485 × 0.025 = 12.125
    const QString first = snapshotRow(kOrg, 485, "hijri", "2025-03-01", "2026-02-18", "2025-03-01T10:00:00.000", 300.0, 90.0);
    ASSERT_EQ(pay(first), ZakatPaymentOutcome::recorded);

    const QVariantMap expense = rows("SELECT * FROM expenses").first();
    EXPECT_DOUBLE_EQ(expense.value("total").toDouble(), 12.13);
    EXPECT_EQ(expense.value("name").toString(), "مصاريف زكاة");
    EXPECT_EQ(expense.value("type").toString(), "custom");
    EXPECT_EQ(expense.value("system_key").toString(), "zakat");
    // the year before 1 March 2025 (1 Ramadan 1446), clipped to the pharmacy's creation
    EXPECT_EQ(expense.value("from_date").toString(), "2024-08-01T00:00:00.000");
    EXPECT_EQ(expense.value("to_date").toString(), "2025-02-28T00:00:00.000");
    // The period counts both its ends: 1 August 2024 to 28 February 2025 is 31 + 30 + 31 + 30 + 31
    // + 31 + 28 = 212 days.
    EXPECT_NEAR(expense.value("daily_amount").toDouble(), 12.13 / 212, 1e-9);
    EXPECT_EQ(value("SELECT expense_id FROM zakat_calculations WHERE id = ?", {first}).toString(), expense.value("id").toString());
    // Asked with a time of day although the row holds a bare date; the day alone must decide.
    EXPECT_TRUE(awaitTask(service.isHawlPaid(kOrg, "2025-03-01T00:00:00")));

    // a later calculation of the same hawl (saved elsewhere) cannot be paid again
    const QString second = snapshotRow(kOrg, 485, "hijri", "2025-03-01", "2026-02-18", "2025-03-02T10:00:00.000", 300.0);
    EXPECT_EQ(pay(second), ZakatPaymentOutcome::alreadyRecorded);
    EXPECT_EQ(count("expenses"), 1);
    EXPECT_EQ(count("ledger_entries", "source_type = 'Expense'"), 1);
    EXPECT_TRUE(value("SELECT expense_id FROM zakat_calculations WHERE id = ?", {second}).isNull());

    // deleting the expense makes the hawl unpaid again
    exec("UPDATE expenses SET deleted_at = '2025-06-01'");
    // The first calculation still names its expense, so paid must mean that the named expense is
    // live, not merely that an id is stored.
    EXPECT_FALSE(awaitTask(service.isHawlPaid(kOrg, "2025-03-01")));
}

TEST_F(ZakatServiceTest, OnlyTheSelectedPharmacysCalculationCanBePaid)
{
    // Payable by its figures, so the refusal can only come from its belonging to the other
    // pharmacy.
    const QString other = snapshotRow(kOtherOrg, 1000, "hijri", "2025-03-01", "2026-02-18", "2025-03-01T10:00:00.000", 300.0);
    EXPECT_EQ(pay(other), ZakatPaymentOutcome::nothingToPay);
    EXPECT_EQ(count("expenses"), 0);
    // An unknown calendar has no rate. Payment must throw rather than fall back on one, and no
    // expense may be left behind.
    const QString unknownCalendar = snapshotRow(kOrg, 1000, "lunar", "2025-03-01", "", "2025-03-01T10:00:00.000", 300.0);
    EXPECT_THROW(pay(unknownCalendar), std::invalid_argument);
    EXPECT_EQ(count("expenses"), 0);
}

// The stored zakat amount serves only as a yes or no here: with 5 stored, 1000 still gives 25 by
// the Hijri rate of 0.025 and 25.77 by the Gregorian 0.02577. A stored 0 or a negative branch
// amount gives 0, and an amount that is worded or infinite reads as 0.
TEST_F(ZakatServiceTest, SnapshotRowsReadLooselyAndBranchZakatFollowsTheCalendar)
{
    struct Case {
        QVariantMap row;
        double branchAmount;
        double branchZakat;
    };
    const QList<Case> cases{
        {{{"calendar", "hijri"}, {"branch_amount", "1000"}, {"zakat_amount", 5.0}}, 1000, 25},
        {{{"calendar", "gregorian"}, {"branch_amount", 1000.0}, {"zakat_amount", 5.0}}, 1000, 25.77},
        {{{"calendar", "hijri"}, {"branch_amount", 1000.0}, {"zakat_amount", 0.0}}, 1000, 0},
        {{{"calendar", "hijri"}, {"branch_amount", -10.0}, {"zakat_amount", 5.0}}, -10, 0},
        {{{"calendar", "hijri"}, {"branch_amount", "abc"}, {"zakat_amount", 5.0}}, 0, 0},
        {{{"calendar", "hijri"}, {"branch_amount", qInf()}, {"zakat_amount", 5.0}}, 0, 0},
    };
    for (const Case &c : cases) {
        const ZakatSnapshot s = ZakatSnapshot::fromRow(c.row);
        EXPECT_DOUBLE_EQ(s.branchAmount, c.branchAmount);
        EXPECT_NEAR(s.branchZakat(), c.branchZakat, 1e-9);
        // The rows hold no hawl date or expense id, so this also checks that absent columns read
        // as empty instead of failing.
        EXPECT_TRUE(s.hawlDate.isEmpty());
        EXPECT_FALSE(s.expenseId);
    }
}

TEST_F(ZakatServiceTest, ManagedBranchesAreLiveManagerRolesInOrder)
{
    // An empty id makes a role whose organization has a blank id, while a null pointer leaves the
    // role without any organization. The two are separate cases, and both must be passed over.
    auto role = [](const char *type, const char *org, bool deleted = false) {
        Roles r;
        r.type = QString::fromLatin1(type);
        if (org) {
            Organization o;
            o.id = QString::fromLatin1(org);
            r.organization = o;
        }
        if (deleted)
            r.deletedAt = QDateTime::currentDateTime();
        return r;
    };
    const QList<Roles> roles{role("manager", "b"), role("employee", "c"), role("manager", "a"), role("manager", "b"),
                             role("manager", "d", true), role("manager", ""), role("manager", nullptr)};
    // Branch "b" is named twice but kept once, at its first place, so the result follows the order
    // of the roles and not that of the ids.
    EXPECT_EQ(ZakatService::managedOrganizationIds(roles), (QStringList{"b", "a"}));
}

} // namespace
