/*
 * Checks how invoices are sorted into cash, bank, cheque and debt, and the filters by bank,
 * employee, returned order and item name. Much of the tested code is SQL fragments, so the tests
 * run them on a temporary SQLCipher database. A fixture stores a table of sample invoices with
 * their payment legs and then asks the SQL functions and the in-memory row functions for the same
 * answer. The two must agree, because either can decide whether an invoice matches a filter. The
 * remaining tests use small literal rows.
 */
#include "core/utils/invoice_bank_filter.h"
#include "core/utils/invoice_employee_filter.h"
#include "core/utils/invoice_item_search.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/returned_movement_filter.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

namespace {

constexpr double tol = 0.005;

// A small encrypted database with the columns of the schema that the fragments read.
class TestDb {
public:
    // The tables have no foreign keys, so a test can insert order items without creating their
    // orders. The checks are EXPECTs because a constructor cannot use ASSERT, which returns from
    // the function.
    TestDb()
    {
        path_ = dir_.filePath("fixture.db");
        EXPECT_EQ(sqlite3_open(path_.toUtf8().constData(), &db_), SQLITE_OK);
        // The key has to come before any statement that touches the database: SQLCipher needs it
        // to write and read the first page.
        exec("PRAGMA key = 'fixture-key'");
        exec("CREATE TABLE orders(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, employee_id TEXT, total REAL, "
             "payment_method TEXT, payment_status TEXT, type TEXT, source_order_id TEXT, created_at TEXT, deleted_at TEXT)");
        exec("CREATE TABLE payments(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, order_id TEXT, payment_type TEXT, "
             "direction TEXT, discount REAL, amount REAL, created_at TEXT, deleted_at TEXT)");
        exec("CREATE TABLE ledger_entries(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, wallet_kind TEXT, "
             "bank_id TEXT, organization_bank_id TEXT, source_type TEXT, source_id TEXT, deleted_at TEXT)");
        exec("CREATE TABLE products(id TEXT PRIMARY KEY NOT NULL, name TEXT, deleted_at TEXT)");
        exec("CREATE TABLE organization_products(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, product_id TEXT, "
             "deleted_at TEXT)");
        exec("CREATE TABLE order_items(id TEXT PRIMARY KEY NOT NULL, order_id TEXT, organization_id TEXT, "
             "organization_product_id TEXT, deleted_at TEXT)");
        exec("CREATE TABLE order_request_items(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, order_request_id TEXT, "
             "organization_product_id TEXT, deleted_at TEXT)");
    }
    // The body of the destructor runs before the members are destroyed, so the database is closed
    // before the temporary folder is removed.
    ~TestDb() { sqlite3_close(db_); }

    void exec(const QString &sql)
    {
        // On an error SQLite allocates the message, and the caller has to free it. Without one the
        // pointer stays null, which sqlite3_free accepts.
        char *error = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql.toStdString();
        sqlite3_free(error);
    }

    // Arguments are bound as text, which fits the id columns they are compared with here. If the
    // SQL does not compile, the test is marked as failed and the result is an empty list, so
    // callers read it with value(0) or check its size.
    QList<QVariantMap> query(const QString &sql, const QVariantList &args = {})
    {
        QList<QVariantMap> rows;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql.toStdString();
            return rows;
        }
        for (int i = 0; i < args.size(); ++i) {
            const QByteArray text = args[i].toString().toUtf8();
            // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which it
            // must, because the text is gone at the end of each round while the statement runs
            // later.
            sqlite3_bind_text(stmt, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantMap row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
                // The type is asked per cell, as SQLite stores it per value. A null becomes an
                // invalid QVariant and not 0 or an empty text, so the row functions can tell an
                // absent value from a zero.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row.insert(name, qint64(sqlite3_column_int64(stmt, c))); break;
                case SQLITE_FLOAT: row.insert(name, sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: row.insert(name, QVariant()); break;
                default:
                    row.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
                }
            }
            rows.append(row);
        }
        // sqlite3_close refuses to close a connection that still has open statements, so each one
        // is finalized here.
        sqlite3_finalize(stmt);
        return rows;
    }

    InvoiceItemSearch::ReadRows reader()
    {
        // The body has no co_await: the query runs straight through and the task is ready without
        // waiting. The lambda keeps a pointer to this object, so the reader must not outlive it.
        return [this](QString sql, QVariantList args) -> QCoro::Task<QList<QVariantMap>> { co_return query(sql, args); };
    }

private:
    QTemporaryDir dir_;
    QString path_;
    sqlite3 *db_ = nullptr;
};

// One payment row of an invoice. What counts is the amount less the discount: a bank leg of 40
// with discount 5 is worth 35.
struct Leg {
    QString type;
    QString direction;
    double amount;
    double discount;
    // The default lets the table below leave it out for live legs.
    bool deleted = false;
};

// A sample invoice with its expected result. Without live legs the total goes by method and
// status: a completed one falls to its method, a pending one is debt. With legs, the legs decide
// and the unpaid rest is debt: 100 paid in, 20 refunded gives 80 cash and 20 debt. Paying 80 on a
// total of 50 shows 80 cash and no negative debt. A deleted leg counts as no leg.
struct Invoice {
    QString id;
    QString type;
    double total;
    QString method;
    QString status;
    QList<Leg> legs;
    QStringList buckets; // expected token list, in the SQL order
    double cash, bank, check, debt;
};

// One table of invoices, each bucket and each sign rule.
const QList<Invoice> invoices{
    {"legacy-cash", "sale", 120, "CASH", "Completed", {}, {"cash"}, 120, 0, 0, 0},
    {"legacy-bank", "sale", 80, "bank_transfer", "completed", {}, {"bank"}, 0, 80, 0, 0},
    {"legacy-open", "sale", 50, "cash", "pending", {}, {"debt"}, 0, 0, 0, 50},
    {"part-cash", "sale", 100, "cash", "partial", {{"cash", "in", 60, 0}}, {"cash", "debt"}, 60, 0, 0, 40},
    {"refunded", "sale", 100, "cash", "completed", {{"cash", "in", 100, 0}, {"cash", "return", 20, 0}},
     {"cash", "debt"}, 80, 0, 0, 20},
    {"cheque", "sale", 70, "bank_check", "completed", {{"bank_check", "in", 70, 0}}, {"check"}, 0, 0, 70, 0},
    {"split", "sale", 90, "cash", "completed", {{"cash", "in", 30, 0}, {"bank", "in", 40, 5}, {"check", "in", 25, 0}},
     {"cash", "bank", "check"}, 30, 35, 25, 0},
    {"overpaid", "sale", 50, "cash", "completed", {{"cash", "in", 80, 0}}, {"cash"}, 80, 0, 0, 0},
    {"return", "return", 30, "cash", "completed", {{"cash", "return", 30, 0}}, {"cash"}, 30, 0, 0, 0},
    {"deleted-leg", "sale", 40, "cash", "completed", {{"cash", "in", 40, 0, true}}, {"cash"}, 40, 0, 0, 0},
};

// gtest builds a new fixture for each test, so each one starts with its own database and the same
// invoices.
class PaymentBuckets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs on across the invoices, as payment ids must be unique in the whole table and not
        // just within one order.
        int n = 0;
        for (const Invoice &inv : invoices) {
            db.exec(QString("INSERT INTO orders(id, organization_id, total, payment_method, payment_status, type) "
                            "VALUES('%1', 'org', %2, '%3', '%4', '%5')")
                        .arg(inv.id).arg(inv.total).arg(inv.method, inv.status, inv.type));
            for (const Leg &leg : inv.legs) {
                // The last placeholder has no quotes around it, so that the text NULL becomes a
                // real SQL null; the quoted date for deleted legs brings its own quotes.
                db.exec(QString("INSERT INTO payments(id, organization_id, order_id, payment_type, direction, amount, "
                                "discount, deleted_at) VALUES('pay%1', 'org', '%2', '%3', '%4', %5, %6, %7)")
                            .arg(++n).arg(inv.id, leg.type, leg.direction).arg(leg.amount).arg(leg.discount)
                            .arg(leg.deleted ? "'2026-01-01'" : "NULL"));
            }
        }
    }

    // The in-memory invoice row of an order, as the invoice queries build it.
    QVariantMap rowOf(const QString &id)
    {
        // The paid sums come from the same SQL fragments as the invoice queries use. The count of
        // live legs is needed beside them: a paid sum of 0 alone cannot tell an invoice without
        // legs, which goes by its method, from one whose legs come to nothing.
        const QString sql = QString("SELECT o.id, o.total, o.type, o.payment_method, o.payment_status, "
                                    "%1 AS paid_cash, %2 AS paid_bank, %3 AS paid_check, %4 AS paid_amount, "
                                    "(SELECT COUNT(*) FROM payments p WHERE p.order_id = o.id AND p.deleted_at IS NULL) "
                                    "AS payment_rows FROM orders o WHERE o.id = ?")
                                .arg(PaymentMethodMatch::paidSql("o", QStringList{"cash"}),
                                     PaymentMethodMatch::paidSql("o", QStringList{"bank", "bank_transfer"}),
                                     PaymentMethodMatch::checkAmountSql("o"), PaymentMethodMatch::paidSql("o"));
        const auto rows = db.query(sql, {id});
        return rows.value(0);
    }

    // No filter text means no restriction, so "1" lets each order through.
    QSet<QString> idsMatching(const QStringList &tokens)
    {
        QSet<QString> ids;
        const auto where = PaymentMethodMatch::filterSql("o", tokens);
        for (const auto &row : db.query("SELECT o.id FROM orders o WHERE " + where.value_or("1")))
            ids.insert(row.value("id").toString());
        return ids;
    }

    TestDb db;
};

TEST_F(PaymentBuckets, SqlAndRowFunctionsAgree)
{
    for (const Invoice &inv : invoices) {
        SCOPED_TRACE(inv.id.toStdString());
        // Asks for the four amounts and the token list in one row. The token fragment takes no
        // alias, so the query has to call the orders table o.
        const auto sqlRow = db.query(QString("SELECT %1 AS cash, %2 AS bank, %3 AS chk, %4 AS debt, %5 AS tokens "
                                             "FROM orders o WHERE o.id = ?")
                                         .arg(PaymentMethodMatch::cashAmountSql("o"), PaymentMethodMatch::bankAmountSql("o"),
                                              PaymentMethodMatch::checkAmountSql("o"), PaymentMethodMatch::debtAmountSql("o"),
                                              PaymentMethodMatch::bucketsTokenSql()),
                                     {inv.id})
                                .value(0);
        EXPECT_NEAR(sqlRow.value("cash").toDouble(), inv.cash, tol);
        EXPECT_NEAR(sqlRow.value("bank").toDouble(), inv.bank, tol);
        EXPECT_NEAR(sqlRow.value("chk").toDouble(), inv.check, tol);
        EXPECT_NEAR(sqlRow.value("debt").toDouble(), inv.debt, tol);
        // Compares lists and not sets: the SQL must give the tokens in the fixed order cash, bank,
        // check, debt.
        EXPECT_EQ(PaymentMethodMatch::tokensOf(sqlRow.value("tokens")), inv.buckets);

        // The same amounts again, now computed in memory from the invoice row. A change to the
        // rules on one side only makes one of the two halves fail.
        const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(rowOf(inv.id));
        EXPECT_NEAR(split.cash, inv.cash, tol);
        EXPECT_NEAR(split.bank, inv.bank, tol);
        EXPECT_NEAR(split.check, inv.check, tol);
        EXPECT_NEAR(split.debt, inv.debt, tol);

        // Cheques fold into "bank" in memory.
        QSet<QString> expected;
        // The split invoice has cash, bank and check in SQL but just cash and bank here. The set
        // absorbs the duplicate that this folding creates.
        for (const QString &token : inv.buckets)
            expected.insert(token == "check" ? "bank" : token);
        EXPECT_EQ(PaymentMethodMatch::bucketsOfRow(rowOf(inv.id)), expected);
    }
}

TEST_F(PaymentBuckets, FilterSqlMatchesRowFilter)
{
    // The last selection holds an unknown token, which must not disturb the known one beside it.
    const QList<QStringList> selections{{"cash"}, {"bank"}, {"debt"}, {"cash", "debt"}, {"bank", "nonsense"}};
    for (const QStringList &selection : selections) {
        SCOPED_TRACE(selection.join(",").toStdString());
        QSet<QString> inMemory;
        for (const Invoice &inv : invoices) {
            if (PaymentMethodMatch::matchesRow(rowOf(inv.id), selection))
                inMemory.insert(inv.id);
        }
        // SQL and memory must pick the same ids. This alone would also pass if both were wrong in
        // the same way, so the checks after the loop pin single answers.
        EXPECT_EQ(idsMatching(selection), inMemory);
    }
    EXPECT_TRUE(idsMatching({"bank"}).contains("cheque"));
    // Here "check" is no valid choice: cheques are found through "bank". A selection without a
    // known token gives no filter at all, just like an empty or absent one, and not a filter that
    // matches nothing.
    EXPECT_FALSE(PaymentMethodMatch::filterSql("o", QStringList{"nonsense", "check"}).has_value());
    EXPECT_FALSE(PaymentMethodMatch::filterSql("o", QStringList{}).has_value());
    EXPECT_FALSE(PaymentMethodMatch::filterSql("o", std::nullopt).has_value());
    // Without a selection even an empty row passes.
    EXPECT_TRUE(PaymentMethodMatch::matchesRow({}, {}));
}

TEST_F(PaymentBuckets, SignedPaidSum)
{
    const auto paid = [&](const QString &id) {
        // paidSql adds up the legs and knows nothing of the fallback to the total.
        return db.query("SELECT " + PaymentMethodMatch::paidSql("o") + " AS paid FROM orders o WHERE o.id = ?", {id})
            .value(0)
            .value("paid")
            .toDouble();
    };
    // 100 paid in less 20 refunded.
    EXPECT_NEAR(paid("refunded"), 80, tol);
    EXPECT_NEAR(paid("return"), 30, tol); // a refund leg on a return order counts positive
    // This invoice counts as fully paid by its method and status, yet it has no legs, so the plain
    // sum is 0.
    EXPECT_NEAR(paid("legacy-cash"), 0, tol);
    // 30 cash, 40 - 5 bank and 25 cheque.
    EXPECT_NEAR(paid("split"), 90, tol);
}

TEST(PaymentMethodMatchText, FragmentsHaveTheirFixedForm)
{
    // Spaces and line breaks are evened out first, so only a change of the SQL itself fails here.
    // The sign comes from comparing two yes-or-no answers: a return leg on a sale gives "no =
    // yes", so -1; a return leg on a return order gives "yes = yes", so +1.
    EXPECT_EQ(PaymentMethodMatch::checkAmountSql("o").simplified(),
              QString("COALESCE(( SELECT SUM( (CASE WHEN (LOWER(COALESCE(o.type, '')) = 'return') "
                      "= (LOWER(COALESCE(__pm.direction, '')) = 'return') THEN 1 ELSE -1 END) "
                      "* (CAST(__pm.amount AS REAL) - COALESCE(CAST(__pm.discount AS REAL), 0))) "
                      "FROM payments __pm WHERE __pm.order_id = o.id AND __pm.deleted_at IS NULL "
                      "AND LOWER(COALESCE(__pm.payment_type, '')) IN ('check', 'bank_check') ), 0)"));
    // A second alias shows that the caller's name reaches each place in the fragment. Just the
    // first branch is fixed: no live legs, status completed and method cash give the whole total.
    const QString cash = PaymentMethodMatch::cashAmountSql("t1").simplified();
    EXPECT_TRUE(cash.startsWith("(CASE WHEN (NOT EXISTS ( SELECT 1 FROM payments __pl WHERE __pl.order_id = t1.id "
                                "AND __pl.deleted_at IS NULL ) AND LOWER(COALESCE(t1.payment_status, '')) = 'completed' "
                                "AND LOWER(COALESCE(t1.payment_method, '')) = 'cash') THEN CAST(COALESCE(t1.total, 0) AS REAL) ELSE"))
        << cash.toStdString();
    // Debt has to exceed half a cent, so a rounding residue does not put a paid invoice under
    // debt.
    EXPECT_TRUE(PaymentMethodMatch::filterSql("o", QStringList{"debt"})->endsWith(") > 0.005)"));
}

TEST(PaymentMethodMatchRows, BucketOfAndSplitOf)
{
    // Case and outer spaces do not matter. A missing or blank method counts as debt, while an
    // unknown one such as "voucher" has no bucket: the empty optional keeps the two apart.
    struct Case {
        QVariant method;
        std::optional<QString> bucket;
    } cases[] = {{QVariant(), "debt"}, {"  ", "debt"}, {" Cash ", "cash"}, {"BANK_CHECK", "bank"},
                 {"bank_transfer", "bank"}, {"debit", "debt"}, {"customer", "debt"}, {"voucher", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(PaymentMethodMatch::bucketOf(c.method), c.bucket) << c.method.toString().toStdString();

    // The caller cannot say whether legs exist: nothing paid counts as legacy.
    auto s = InvoiceMoneySplit::of(std::nullopt, std::nullopt, "cash", "COMPLETED", 0, 0, 0, 75);
    // With 0 paid and no word on legs, the completed cash invoice is taken as paid in full, so the
    // 75 goes to cash.
    EXPECT_NEAR(s.cash, 75, tol);
    EXPECT_NEAR(s.debt, 0, tol);
    // Legs exist but paid nothing: the whole total is debt.
    s = InvoiceMoneySplit::of(true, 0.0, "cash", "completed", 0, 0, 0, 75);
    // The same invoice with legs known to exist: method and status no longer count, nothing was
    // paid and the 75 is debt.
    EXPECT_NEAR(s.cash, 0, tol);
    EXPECT_NEAR(s.debt, 75, tol);
    // A debt residue below 0.005 is 0.
    s = InvoiceMoneySplit::of(true, std::nullopt, "cash", "completed", 0, 99.996, 0, 100);
    // 100 - 99.996 leaves 0.004, which must become exactly 0, hence EXPECT_EQ. The paid sum is
    // absent here, so the paid part comes from the single amounts.
    EXPECT_EQ(s.debt, 0);
    // Tokens are trimmed and put in lower case, and empty pieces between commas are dropped.
    EXPECT_EQ(PaymentMethodMatch::tokensOf(" Cash, ,DEBT ,"), (QStringList{"cash", "debt"}));
}

TEST(InvoiceBankFilter, KeysFromLedgerAndRowMatching)
{
    TestDb db;
    db.exec("INSERT INTO orders(id, organization_id, total, type) VALUES('o1', 'org', 100, 'sale'), "
            "('o2', 'org', 50, 'sale')");
    db.exec("INSERT INTO payments(id, organization_id, order_id, payment_type, amount) VALUES "
            "('p1', 'org', 'o1', 'bank', 60), ('p2', 'org', 'o1', 'bank_check', 40), ('p3', 'org', 'o2', 'cash', 50)");
    // Four ledger entries for four rules: l1 has an account id, which is trimmed and used; l2 has
    // a blank one, so its bank id stands in; l3 is a cash entry and gives no key; l4 belongs to
    // another organization and is left out although it names the payment p1.
    db.exec("INSERT INTO ledger_entries(id, organization_id, wallet_kind, bank_id, organization_bank_id, source_type, "
            "source_id) VALUES ('l1', 'org', 'bank', 'bankX', ' acct1 ', 'Payment', 'p1'), "
            "('l2', 'org', 'bank', 'bankY', '', 'Payment', 'p2'), ('l3', 'org', 'cash', 'bankZ', 'acct9', 'Payment', 'p3'), "
            "('l4', 'other', 'bank', 'bankQ', 'acctQ', 'Payment', 'p1')");
    const auto rows = db.query("SELECT o.id, " + InvoiceBankFilter::bankKeysSql() + " AS bank_keys FROM orders o ORDER BY o.id");
    ASSERT_EQ(rows.size(), 2);
    // Compared as a set, so the order in which SQL joins the keys is free.
    EXPECT_EQ(InvoiceBankFilter::keysOf(rows[0].value("bank_keys")), (QSet<QString>{"acct1", "bankY"}));
    // An order without bank entries has no keys; null and empty text both read as an empty string
    // here.
    EXPECT_EQ(rows[1].value("bank_keys").toString(), QString());

    const QVariantMap row{{"bank_keys", "acct1, bankY"}};
    // Nothing selected, so the row passes.
    EXPECT_TRUE(InvoiceBankFilter::matchesRow(row, std::nullopt, std::nullopt, false));
    EXPECT_TRUE(InvoiceBankFilter::matchesRow(row, QString("acct1"), std::nullopt, false));
    // The account acct2 is not among the keys. The second key bankY is there, but it counts only
    // when the last argument is true, as the next line shows.
    EXPECT_FALSE(InvoiceBankFilter::matchesRow(row, QString("acct2"), QString("bankY"), false));
    EXPECT_TRUE(InvoiceBankFilter::matchesRow(row, QString("acct2"), QString("bankY"), true));
    // A row without keys fails as soon as something is selected, even with the second key allowed.
    EXPECT_FALSE(InvoiceBankFilter::matchesRow({}, QString("acct1"), QString("acct1"), true));
}

TEST(InvoiceEmployeeFilter, KeysAndSelection)
{
    // The key is the trimmed id, and it takes both an id and a name that is not blank. A row that
    // lacks either gets the empty key and so counts as having no employee.
    const QVariantMap withEmployee{{"employee_id", " e1 "}, {"employee_name", "Sara"}};
    const QVariantMap nameless{{"employee_id", "e2"}, {"employee_name", "  "}};
    EXPECT_EQ(InvoiceEmployeeFilter::keyOf(withEmployee), "e1");
    EXPECT_EQ(InvoiceEmployeeFilter::keyOf(nameless), "");
    EXPECT_EQ(InvoiceEmployeeFilter::keyOf({{"employee_name", "Ali"}}), "");
    // An absent selection and an empty one differ: nullopt lets each row pass, while an empty
    // string picks the rows without an employee, as the next two checks show.
    EXPECT_TRUE(InvoiceEmployeeFilter::matchesRow(nameless, std::nullopt));
    EXPECT_TRUE(InvoiceEmployeeFilter::matchesRow(nameless, QString()));
    EXPECT_FALSE(InvoiceEmployeeFilter::matchesRow(withEmployee, QString()));
    EXPECT_TRUE(InvoiceEmployeeFilter::matchesRow(withEmployee, QString("e1")));
}

TEST(ReturnedMovementFilter, HiddenIdsAndCounts)
{
    const QList<QVariantMap> rows{{{"id", "s1"}, {"type", "sale"}},
                                  {{"id", "r1"}, {"type", "return"}, {"source_order_id", "s1"}},
                                  {{"id", "r2"}, {"type", "return"}, {"source_order_id", "s1"}},
                                  {{"id", "r3"}, {"type", "return"}, {"source_order_id", ""}},
                                  {{"id", "s2"}, {"type", "sale"}}};
    // Returns are hidden, and so is the sale they point to; s2 has no return and stays. r3 names
    // no source, so it hides itself but no sale.
    EXPECT_EQ(ReturnedMovementFilter::hiddenOrderIds(rows), (QSet<QString>{"s1", "r1", "r2", "r3"}));
    // The two callbacks tell which rows are returns and which order they belong to. r3 has an
    // empty source and is not counted, so there is no entry under an empty key.
    const auto counts = ReturnedMovementFilter::returnCounts(
        rows, [](const QVariantMap &r) { return r.value("type") == "return"; },
        [](const QVariantMap &r) { return r.value("source_order_id").toString(); });
    EXPECT_EQ(counts, (QHash<QString, int>{{"s1", 2}}));
}

TEST(InvoiceItemSearch, PatternAndSearch)
{
    // The text is trimmed, the LIKE signs % and _ and the backslash itself get a backslash in
    // front, and the whole is put between two % signs. Without this, a typed 50% would also find
    // names with 500.
    EXPECT_EQ(InvoiceItemSearch::likePattern(" 50% a_b\\c "), QString("%50\\% a\\_b\\\\c%"));
    // At least two characters are needed, counted after trimming.
    EXPECT_FALSE(InvoiceItemSearch::isSearchable(" x "));
    EXPECT_TRUE(InvoiceItemSearch::isSearchable("xy"));

    TestDb db;
    db.exec("INSERT INTO products(id, name) VALUES('p1', 'Panadol 50%'), ('p2', 'Panadol 500'), ('p3', 'Vit_C')");
    db.exec("INSERT INTO organization_products(id, organization_id, product_id) VALUES('op1', 'org', 'p1'), "
            "('op2', 'org', 'p2'), ('op3', 'org', 'p3'), ('opx', 'other', 'p1')");
    // i1, i2 and i4 are live items that can be found. i3 is deleted, i5 belongs to another
    // organization and i6 has a blank order id, so none of these three may add an id to a result.
    db.exec("INSERT INTO order_items(id, order_id, organization_id, organization_product_id, deleted_at) VALUES "
            "('i1', 'o1', 'org', 'op1', NULL), ('i2', 'o2', 'org', 'op2', NULL), ('i3', 'o3', 'org', 'op1', '2026-01-01'), "
            "('i4', 'o4', 'org', 'op3', NULL), ('i5', 'o5', 'other', 'opx', NULL), ('i6', '', 'org', 'op1', NULL)");
    db.exec("INSERT INTO order_request_items(id, organization_id, order_request_id, organization_product_id) VALUES "
            "('r1', 'org', 'rq1', 'op3'), ('r2', 'org', 'rq2', 'op2')");

    // A task can be moved but not copied, so it is moved into waitFor, which returns its result.
    const auto run = [](QCoro::Task<QSet<QString>> task) { return QCoro::waitFor(std::move(task)); };
    // Only the name that really holds "50%" matches; the one with 500 would appear if the sign
    // worked as a wildcard.
    EXPECT_EQ(run(InvoiceItemSearch::salesOrderIds(db.reader(), "org", "50%")), QSet<QString>{"o1"});
    // The search ignores case, and both names match, so both orders come back.
    EXPECT_EQ(run(InvoiceItemSearch::salesOrderIds(db.reader(), "org", "panadol")), (QSet<QString>{"o1", "o2"}));
    EXPECT_EQ(run(InvoiceItemSearch::salesOrderIds(db.reader(), "org", "t_")), QSet<QString>{"o4"});
    // One letter is too short: the answer is empty, although the names contain it. A blank
    // organization on the next line gives the same.
    EXPECT_TRUE(run(InvoiceItemSearch::salesOrderIds(db.reader(), "org", "P")).isEmpty());
    EXPECT_TRUE(run(InvoiceItemSearch::salesOrderIds(db.reader(), "", "panadol")).isEmpty());
    // Purchases go through order_request_items and give request ids. The product is the one that
    // leads to o4 on the sales side, so a mix-up of the two tables would show.
    EXPECT_EQ(run(InvoiceItemSearch::purchaseOrderIds(db.reader(), "org", "vit_")), QSet<QString>{"rq1"});
}

} // namespace
