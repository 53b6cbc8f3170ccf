/*
 * Runs the stocktaking queries against a test database and checks the rows, limits and replies
 * they lead to. Tests insert rows with small SQL helpers, await a service task and compare fields,
 * while the guard and reply checks need no rows at all. Searches depend on a product index, so
 * rows added for a search are followed by an index refresh before it runs. A derived fixture
 * repeats searches with the in-memory copies switched on and off and expects identical rows.
 * Replies to a withdrawal come from a stub placed in the service, so the tests decide its outcome.
 */
#include "services/stocktaking/stocktaking_service.h"
#include "storages_fixture.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/products/scanned_code_lookup.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/storages/storages_service.h"
#include "support/eventually.h"

#include <QElapsedTimer>

#include <QTimer>

using namespace storages_test;
using Json = nlohmann::ordered_json;

namespace {

class StocktakingContextTest : public DatabaseTest {
protected:
    // Leaving out the bar code stores NULL. The creation date is the same for each product, so it
    // can't decide any order between them.
    void product(const QString &id, const QString &name, const QVariant &barCode = QVariant())
    {
        sql("INSERT INTO products (id, name, bar_code, created_at) VALUES (?, ?, ?, '2026-01-01')", {id, name, barCode});
    }
    // The cost is a QVariant bound as given, so a test can store blank text or "0" as well as a
    // number. The creation time is a parameter because the latest cost is chosen by it.
    void purchase(const QString &id, const QString &op, const QVariant &cost, const QString &created)
    {
        sql("INSERT INTO order_request_items (id, organization_id, organization_product_id, cost_price, created_at) "
            "VALUES (?, 'org-1', ?, ?, ?)",
            {id, op, cost, created});
    }
    StocktakingService service;
};

} // namespace

// Product p1 has two rows in org-1, so its context must merge both into one. The test then covers
// a product org-1 doesn't carry, an unknown product, and the latest purchase cost on its own.
TEST_F(StocktakingContextTest, ContextRows)
{
    product("p1", "Alpha");
    product("p2", "Beta");
    sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price) VALUES "
        "('op1', 'org-1', 'p1', 3), ('op1b', 'org-1', 'p1', 3)");
    // Stock is spread over both rows of p1 and over two storage values: 5 in, 2 in and 1.5 out.
    // The expected 5 + 2 - 1.5 = 5.5 comes out only if the sum covers the product and not just
    // op1.
    movement("op1", QVariant(), "in", "5");
    movement("op1b", "fridge", "in", "2");
    movement("op1", QVariant(), "out", "1.5");
    // The newest purchase has a blank cost, the next a zero and the oldest a 7. The expected
    // answer is 0 and not null, so a stored zero counts as a cost and the older 7 must not replace
    // it.
    purchase("a", "op1", "  ", "2026-03-01");
    purchase("b", "op1", "0", "2026-02-01");
    purchase("c", "op1", "7", "2026-01-01");

    const auto one = awaitTask(service.getStocktakingProductContext("org-1", "p1"));
    ASSERT_TRUE(one.isRight() && one.value().has_value());
    EXPECT_EQ(one.value()->value("op_id").toString(), "op1");
    EXPECT_DOUBLE_EQ(one.value()->value("product_quantity").toDouble(), 5.5);
    EXPECT_FALSE(one.value()->value("latest_order_request_cost_price").isNull());
    EXPECT_DOUBLE_EQ(one.value()->value("latest_order_request_cost_price").toDouble(), 0);

    // A product without an organization row still gives a context: op_id and the cost are null,
    // the quantity is 0 and organization_id is filled from the argument. An unknown product is
    // different, being a successful result that holds no row.
    const auto notCarried = awaitTask(service.getStocktakingProductContext("org-1", "p2"));
    ASSERT_TRUE(notCarried.isRight() && notCarried.value().has_value());
    EXPECT_TRUE(notCarried.value()->value("op_id").isNull());
    EXPECT_EQ(notCarried.value()->value("organization_id").toString(), "org-1");
    EXPECT_TRUE(notCarried.value()->value("latest_order_request_cost_price").isNull());
    EXPECT_DOUBLE_EQ(notCarried.value()->value("product_quantity").toDouble(), 0);
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContext("org-1", "nope")).value().has_value());

    // Same creation time: the id that sorts last wins.
    purchase("y", "op1b", "4", "2026-05-01");
    purchase("z", "op1b", "9", "2026-05-01");
    // Asking twice checks that the tie is settled the same way on each call. An organization
    // product without purchases gives no value, which keeps "no cost known" apart from a cost of
    // 0.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(awaitTask(service.getLatestOrderRequestItemCostPrice("org-1", "op1b")).value(), std::optional<double>(9));
    EXPECT_EQ(awaitTask(service.getLatestOrderRequestItemCostPrice("org-1", "none")).value(), std::nullopt);

    // Three placeholders are fixed and the other three stand for one id each, so the parameter
    // list must grow with the number of ids.
    EXPECT_EQ(StocktakingQueries::buildGetStocktakingProductContextByIds(3).count("?"), 3 + 3);
}

// Covers how a typed term and a scanned code are turned into products: literal signs, GTIN forms,
// blanks, the row cap and the choice among several rows that share a code.
TEST_F(StocktakingContextTest, SearchAndScan)
{
    // p1 and p2 share a bar code, while p3 has none and can be reached by number only through its
    // identifier row.
    product("p1", "Zeta 50%", "6291041500213");
    product("p2", "Alpha", "6291041500213");
    product("p3", "Gamma");
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p3', 'gtin', '00012345678905')");
    awaitTask(ProductSearchIndexService::ensureUsable());

    // Reads the value without checking for failure, so it is meant for searches expected to
    // succeed. It keeps the order of the rows, which makes the comparisons below depend on order
    // too.
    const auto names = [](const Result<QList<QVariantMap>> &r) {
        QStringList out;
        for (const QVariantMap &row : r.value())
            out << row.value("product_name").toString();
        return out;
    };
    // The percent sign must be taken literally. As a LIKE wildcard it would match all three names
    // instead of only "Zeta 50%".
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "%"))), QStringList{"Zeta 50%"});
    // The scanner form with the (01) prefix must lead to the stored 14 digits. The next line drops
    // the two leading zeros, so 012345678905 must be found as a part of 00012345678905.
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "(01)00012345678905"))), QStringList{"Gamma"});
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "012345678905"))), QStringList{"Gamma"});
    // A term of spaces gives an empty list, not the whole catalogue.
    EXPECT_TRUE(awaitTask(service.searchProductsForStocktaking("org-1", "  ")).value().isEmpty());

    for (int i = 0; i < 120; ++i)
        product(QString("many-%1").arg(i), QString("Many %1").arg(i));
    // The 120 products were added by plain SQL after the index was first made usable, so it is
    // refreshed before the search. All 120 names match "many", yet only 100 rows may come back.
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(awaitTask(service.searchProductsForStocktaking("org-1", "many")).value().size(), 100);

    // The code comes first and the organization second, both as text, so swapping them would still
    // compile. The spaces around the code must be ignored, and a blank or unknown code gives a
    // successful result without a row.
    const auto scanned = awaitTask(service.getStocktakingProductContextByBarcode(" 00012345678905 ", "org-1"));
    ASSERT_TRUE(scanned.isRight() && scanned.value().has_value());
    EXPECT_EQ(scanned.value()->value("product_id").toString(), "p3");
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContextByBarcode("  ", "org-1")).value().has_value());
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContextByBarcode("999", "org-1")).value().has_value());

    const QList<QVariantMap> rows{{{"product_id", "b"}, {"n", 1}}, {{"product_id", "a"}, {"n", 2}}, {{"product_id", "a"}, {"n", 3}}};
    const auto idOf = [](const QVariantMap &r) { return r.value("product_id").toString(); };
    // The order list decides before the row order does: "a" is listed first, so the rows with n 2
    // and 3 compete and the earlier one, n = 2, wins. If no listed id occurs, as with "x", the
    // first row is taken, n = 1. Without rows there is nothing to pick.
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"a", "b"}, idOf)->value("n").toInt(), 2);
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"x"}, idOf)->value("n").toInt(), 1);
    EXPECT_FALSE(ScannedCodeLookup::pickByOrder({}, {"a"}, idOf).has_value());
}

namespace {

class StocktakingSearchFromMemoryTest : public StocktakingContextTest {
protected:
    // The switch and the copies are static and outlive a test, so they are put back here.
    // Otherwise a later test could be answered from the products of this one.
    void TearDown() override
    {
        OrganizationProductsMirror::servesSearches = true;
        OrganizationProductsMirror::resetForTests();
        ProductSearchMirror::resetForTests();
        StocktakingContextTest::TearDown();
    }
    // Every column of every row, in order, so that two searches compare row for row.
    QStringList rowsOf(const QString &term, bool fromMemory)
    {
        // The switch is set just before the search and put back to true right after it, ahead of
        // the early return, so a failed search doesn't leave it off.
        OrganizationProductsMirror::servesSearches = fromMemory;
        const Result<QList<QVariantMap>> r = awaitTask(service.searchProductsForStocktaking("org-1", term));
        OrganizationProductsMirror::servesSearches = true;
        // A failure becomes a line of text, so a search that fails on one side only shows up as a
        // difference together with its message.
        if (r.isLeft())
            return {"failed: " + r.failure().message()};
        QStringList out;
        for (const QVariantMap &row : r.value()) {
            // QVariantMap iterates by key, so the cells line up whatever order the columns were
            // read in. NULL is written out, because an empty string and a null would otherwise
            // look alike.
            QStringList cells;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                cells << it.key() + "=" + (it.value().isNull() ? QString("NULL") : it.value().toString());
            out << cells.join(" | ");
        }
        return out;
    }
    // Compares both ways of searching for each term on the data as it stands now. The step text is
    // added to each failure message, since the same terms run again after every change.
    void expectSameRows(const char *step)
    {
        const QStringList terms{
            "pan", "PANADOL", "a", "500", "0", "many", "%", // Latin and digits: ties on one name, the 100-row cap
            QString::fromUtf8("\u0623\u0645\u0648"), QString::fromUtf8("\u0627\u0645\u0648"), // hamza forms fold to alef
            QString::fromUtf8("\u0629"),
            "(01)00012345678905", "012345678905", "6291041500213", // a GTIN of an identifier, a part of it, a bar code
            "zz-nothing",
        };
        // Until the copies are read the database answers; once read, the copy answers.
        const QString mainStorage = awaitTask(StoragesService::getMainStorageId("org-1"));
        // This call is made for its effect of loading the copy; its result is dropped. The
        // readiness check after it matters, because with an unready copy both searches would be
        // answered by the database and would agree without testing anything.
        awaitTask(OrganizationProductsMirror::rankedForPos("org-1", mainStorage, QStringList{"p-pan-1"}, 100));
        ASSERT_TRUE(OrganizationProductsMirror::readyForPos("org-1", mainStorage)) << step;
        // The load count is taken after the first load and must be the same at the end, which
        // shows that the searches used the copy already held instead of reading it again.
        const int loads = OrganizationProductsMirror::_posLoadCount();
        for (const QString &term : terms)
            EXPECT_EQ(rowsOf(term, true), rowsOf(term, false)) << step << ": " << term.toStdString();
        EXPECT_EQ(OrganizationProductsMirror::_posLoadCount(), loads) << step;
    }
};

} // namespace

// Builds a catalogue full of ties and gaps, compares both searches, then changes the data one
// statement at a time and compares again. The changes add up, so each step runs on the result of
// the earlier ones.
TEST_F(StocktakingSearchFromMemoryTest, TheCopyFindsTheRowsTheDatabaseFindsThroughRenamesAndDeletes)
{
    storage("s-main", "org-1", "Main", 1);
    product("p-pan-1", "Panadol 500 mg", "6291041500213");
    product("p-pan-2", "Panadol 500 mg"); // the same name: by id
    product("p-pan-3", "Panadol Extra");
    product("p-amo", QString::fromUtf8("\u0623\u0645\u0648\u0643\u0633\u064A\u0644 \u0634\u0631\u0627\u0628\u0629"));
    product("p-amo2", QString::fromUtf8("\u0625\u0645\u0648\u0643\u0633\u0649"));
    sql("INSERT INTO products (id, created_at) VALUES ('p-none', '2026-01-01')"); // no name: first
    product("p-gtin", "Gamma");
    product("p-blank", "Beta"); // an identifier left empty matches no term
    product("p-gone", "Panadol old");
    sql("UPDATE products SET deleted_at = '2026-01-05' WHERE id = 'p-gone'");
    // The nameless product carries the code pan-0, so the term "pan" has to reach it through the
    // identifier alone.
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p-gtin', 'gtin', '00012345678905'), "
        "('i2', 'p-none', 'code', 'pan-0'), ('i3', 'p-blank', 'code', '')");
    // The ids are padded to three digits, so their text order equals their number order. The names
    // repeat after 55, so many-000 and many-055 are both "Many 0", and the 110 matches exceed the
    // cap of 100.
    for (int i = 0; i < 110; ++i)
        product(QString("many-%1").arg(i, 3, 10, QChar('0')), QString("Many %1").arg(i % 55));
    // Two rows of one product, a product carried only by another pharmacy, stock and purchase costs.
    sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price) VALUES "
        "('op-pan-1', 'org-1', 'p-pan-1', 3, 5), ('op-pan-2a', 'org-1', 'p-pan-2', 2, NULL), "
        "('op-pan-2b', 'org-1', 'p-pan-2', 2.5, 4), ('op-amo', 'org-1', 'p-amo', 1, 2), ('op-x', 'org-2', 'p-pan-3', 9, 9)");
    movement("op-pan-1", QVariant(), "in", "5");
    // The two rows of p-pan-2 hold 2 in the fridge and 1.5 going out elsewhere, so the product's
    // stock has to be gathered over rows and storages alike.
    movement("op-pan-2a", "fridge", "in", "2");
    movement("op-pan-2b", QVariant(), "out", "1.5");
    movement("op-x", QVariant(), "in", "4", QVariant(), "org-2");
    purchase("c1", "op-pan-1", "7", "2026-01-01");
    purchase("c2", "op-amo", "0", "2026-02-01");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    expectSameRows("at first");
    EXPECT_EQ(rowsOf("many", true).size(), 100);

    // The changes move a product to another place in name order, take one out, add one, and give a
    // product a code without touching its own row.
    const std::vector<std::pair<const char *, QString>> steps{
        {"a product renamed", "UPDATE products SET name = 'Aardvark pan', updated_at = '2026-03-01' WHERE id = 'p-pan-3'"},
        {"a product deleted", "UPDATE products SET deleted_at = '2026-03-02', updated_at = '2026-03-02' WHERE id = 'p-pan-1'"},
        {"a product added", "INSERT INTO products (id, name, created_at, updated_at) VALUES ('p-new', 'Panadol Night', "
                            "'2026-03-03', '2026-03-03')"},
        {"a code added", "INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i4', 'p-amo2', 'code', "
                         "'PAN-77')"},
    };
    for (const auto &[step, statement] : steps) {
        sql(statement);
        // The index is refreshed before each comparison, so both searches are judged on the
        // changed data.
        awaitTask(ProductSearchIndexService::ensureFresh(true));
        expectSameRows(step);
    }
}

// The limits are tested just inside and at the edge. A difference of 9999999.999 fits and 10000000
// doesn't; a cost of 99999999.5 fits and -100000000 doesn't, so the sign doesn't matter. NaN and
// text that is no number are refused. One non-blank field out of three is enough to count as
// input, and "0" is such a field.
TEST_F(StocktakingContextTest, Guards)
{
    EXPECT_FALSE(StocktakingMath::differenceFitsLedger(1e7, 0));
    EXPECT_TRUE(StocktakingMath::differenceFitsLedger(9999999.999, 0));
    EXPECT_FALSE(StocktakingMath::differenceFitsLedger(std::nan(""), 0));
    EXPECT_FALSE(StocktakingMath::costFitsLedger(QString("-100000000")));
    EXPECT_TRUE(StocktakingMath::costFitsLedger(QString("99999999.5")));
    EXPECT_FALSE(StocktakingMath::costFitsLedger(QString("abc")));
    EXPECT_TRUE(StocktakingMath::hasCountInput("", "", "0"));
    EXPECT_TRUE(StocktakingMath::hasCountInput(" 1", " ", ""));
    EXPECT_FALSE(StocktakingMath::hasCountInput(" ", "", "  "));
}

// Uses plain TEST because parsing a reply and building request options need no database.
TEST(StocktakingUnapprovalResultTest, BodyForms)
{
    struct Case {
        Json body;
        int status;
        bool ok;
        std::optional<QString> reason;
        std::optional<QString> message;
        std::optional<int> reversals;
    };
    // Success takes both the word "success" and a good HTTP status: 201 passes, while the same
    // word with 500 fails. A fractional count is cut, 3.9 to 3. Bodies that aren't objects must
    // give the reason "unknown" and not throw.
    const std::vector<Case> cases{
        {Json{{"status", "success"}, {"data", {{"reversals", 3.9}}}}, 201, true, std::nullopt, std::nullopt, 3},
        {Json{{"status", "done"}}, 200, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json{{"status", "error"}, {"reason", "blocked"}, {"message", "Later count"}}, 422, false, QString("blocked"),
         QString("Later count"), std::nullopt},
        {Json{{"status", "success"}}, 500, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json::array({1, 2}), 200, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json("plain text"), 200, false, QString("unknown"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const StocktakingUnapprovalResult r = StocktakingUnapprovalResult::_fromBody(c.body, c.status);
        EXPECT_EQ(r.ok, c.ok) << c.body.dump();
        EXPECT_EQ(r.reason, c.reason) << c.body.dump();
        EXPECT_EQ(r.message, c.message) << c.body.dump();
        EXPECT_EQ(r.reversals, c.reversals) << c.body.dump();
    }

    HttpClient client;
    StocktakingUnapprovalApi api(client);
    // The pairs fit 60 seconds plus 0.15 per line, cut to whole seconds and capped at 300: 1000
    // lines give 60 + 150 = 210, 1599 give 299.85 and so 299, and 5000 would give 810 but stop at
    // 300. The connect timeout stays the same for any size.
    for (const auto &[lines, seconds] : std::vector<std::pair<int, int>>{{0, 60}, {1000, 210}, {1599, 299}, {5000, 300}}) {
        const RequestOptions options = api._options(lines, "a/b");
        EXPECT_EQ(options.connectTimeoutMs, 15000);
        EXPECT_EQ(options.sendTimeoutMs, seconds * 1000) << lines;
        EXPECT_EQ(options.receiveTimeoutMs, seconds * 1000) << lines;
    }
    // The slash inside the id is encoded, so the id stays one path segment and can't change the
    // route.
    EXPECT_EQ(StocktakingUnapprovalApi::_endpoint("a/b"), "v1/stocktakings/a%2Fb/unapprove");
}

TEST_F(StocktakingContextTest, WithdrawalWaitsForTheSyncedRow)
{
    sql("INSERT INTO stocktakings (id, organization_id, status) VALUES ('st-p', 'org-1', 'Pending'), "
        "('st-a', 'org-1', 'approved')");
    int requests = 0;
    StocktakingUnapprovalResult answer;
    // The stub reads the answer when it is called, so changing that variable changes the next
    // reply. Both captures are locals of this test, so the stub must not be called after the test
    // ends.
    service.unapprove = [&](int, QString) -> QCoro::Task<StocktakingUnapprovalResult> {
        ++requests;
        co_return answer;
    };
    // The stored "Pending" with a capital already counts as pending, so the withdrawal succeeds at
    // once and no request is sent.
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-p", "org-1")).isRight());
    EXPECT_EQ(requests, 0);

    answer.reason = "network";
    // A refusal without a message gets the general Arabic text; once the reply carries a message,
    // that one is passed on unchanged.
    const Result<Unit> refused = awaitTask(service.unapproveStocktaking("st-a", "org-1"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().message(), "تعذّر إتمام طلب فك الاعتماد. أعد المحاولة.");
    answer.message = "Blocked by a later count";
    EXPECT_EQ(awaitTask(service.unapproveStocktaking("st-a", "org-1")).failure().message(), "Blocked by a later count");

    // Success ends when sync brings the pending row, well before the wait's limit.
    answer = StocktakingUnapprovalResult{true, 2, std::nullopt, std::nullopt};
    service.awaitPendingLimitMs = 60000 * kaveloTimeScale();
    // The timer plays the part of sync, changing the row while the withdrawal is being awaited. At
    // least 150 ms must pass, a little under the timer's 200, which proves the wait; staying under
    // half the limit proves that the row ended it and not the timeout.
    QTimer::singleShot(200, [this] { sql("UPDATE stocktakings SET status = 'pending' WHERE id = 'st-a'"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-a", "org-1")).isRight());
    EXPECT_LT(clock.elapsed(), service.awaitPendingLimitMs / 2);
    EXPECT_GE(clock.elapsed(), 150);

    // Without the synced row, success after the limit.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-a'");
    // A short limit keeps this case quick, because here the wait runs to its end. The lower bound
    // of 280 leaves a little room for timer rounding.
    service.awaitPendingLimitMs = 300;
    clock.restart();
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-a", "org-1")).isRight());
    EXPECT_GE(clock.elapsed(), 280);
}

// The counting reads of a large stocktaking and catalogue go through the index that keeps them short.
TEST_F(StocktakingContextTest, TheCountingReadsGoThroughTheirIndexes)
{
    // The text in uses must appear in the query plan and the text in avoids must not, so a plan
    // that takes the right index and still does the unwanted work fails too.
    struct Case {
        const char *what;
        QString sql;
        QVariantList params;
        QString uses;
        QString avoids;
    };
    // A covering index answers without visiting the table, and a temporary B-tree would mean extra
    // sorting or grouping. The parameters follow the placeholders in order, for example three
    // times the organization and then the three ids.
    const std::vector<Case> cases{
        {"the context rows of the products found, by their ids", StocktakingQueries::buildGetStocktakingProductContextByIds(3),
         {"org-1", "org-1", "org-1", "a", "b", "c"}, "products AS p USING INDEX sqlite_autoindex_products_1 (id=?)",
         "products_live_name"},
        {"a stocktaking's lines per storage, from the index alone", StocktakingQueries::linesPerStorage(), {"st-1"},
         "COVERING INDEX sp_stocktaking_storage", "TEMP B-TREE"},
        {"a product's line in a storage, among the product's lines", StocktakingQueries::lineOfOrganizationProduct(),
         {"st-1", "op-1", "main-1", "main-1"}, "INDEX sp_op", "sp_stocktaking"},
    };
    for (const Case &c : cases) {
        QString plan;
        // SQLite returns one row per plan step, so the details are joined into one text and a step
        // may match wherever it stands.
        for (const syncdb::Row &row : query("EXPLAIN QUERY PLAN " + c.sql, c.params))
            plan += row.value("detail").toString() + "\n";
        EXPECT_TRUE(plan.contains(c.uses)) << c.what << "\n" << plan.toStdString();
        EXPECT_FALSE(plan.contains(c.avoids)) << c.what << "\n" << plan.toStdString();
    }
}
