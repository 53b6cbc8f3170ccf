#include "catalogue_fixture.h"

#include "support/eventually.h"
#include "support/log_capture.h"

#include <QCoroSignal>
#include <QSemaphore>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace catalogue_test;

namespace {

class CodeIndexTest : public CatalogueDbTest {
protected:
    void refresh(bool force = true) { awaitTask(ProductCodeIndexService::ensureFresh(force)); }
    // The index as "product|code|type" lines, ordered.
    QStringList rows()
    {
        QStringList out;
        for (const syncdb::Row &r : query("SELECT id, product_id, code, code_type FROM product_code_index ORDER BY id"))
            out << r.value("id").toString() + "=" + r.value("code_type").toString();
        return out;
    }
    QString meta(const QString &key) { return awaitTask(ProductCodeIndexService::_meta(key)); }
    void codes(const QString &id, const QVariant &barCode, const QVariant &qr = QVariant(), const QVariant &alternatives = QVariant(),
               const QString &updatedAt = "2026-01-01T09:00:00")
    {
        sql("INSERT INTO products (id, name, bar_code, qr_code, alternative_barcodes, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, id, barCode, qr, alternatives, updatedAt, updatedAt});
    }
    void identifier(const QString &id, const QString &productId, const QString &value,
                    const QString &updatedAt = "2026-01-01T09:00:00")
    {
        sql("INSERT INTO product_identifiers (id, product_id, type, value, updated_at) VALUES (?, ?, 'gtin', ?, ?)",
            {id, productId, value, updatedAt});
    }
};

} // namespace

TEST(ExplodeRowsTest, CasesOfThePart)
{
    struct Case {
        const char *what;
        QStringList raw;
        QStringList expected; // "id=type"
    };
    const QString ean13 = "6291041500213";   // valid EAN-13
    const QString gtin14 = "06291041500213"; // its GTIN-14
    const QString upc = "036000291452";      // valid UPC-A
    const Case cases[] = {
        {"EAN-13 main barcode becomes 14 digits", {"p", ean13, QString(), QString(), "t"}, {"p|06291041500213=2"}},
        {"the same GTIN as QR code and identifier keeps the highest type",
         {"p", QString(), "(01)" + gtin14, QString(), "t", ean13}, {"p|06291041500213=1"}},
        {"barcode and identifier in other written forms meet in one row", {"p", upc, QString(), QString(), "t", "00" + upc},
         {"p|00036000291452=2"}},
        {"an alternative code does not lower a main barcode", {"p", ean13, QString(), R"([")" + gtin14 + R"("])", "t"},
         {"p|06291041500213=2"}},
        {"a wrong check digit stays the digits it is", {"p", "6291041500214", QString(), QString(), "t"}, {"p|6291041500214=2"}},
        {"letters are lower-cased; three digits stay", {"p", "ABC-12", "123", R"(["Xy"])", "t"}, {"p|abc-12=2", "p|123=1", "p|xy=0"}},
        {"no codes at all: the placeholder", {"p", QString(), "  ", "not json", QString()}, {"p|=-1"}},
        {"blank identifiers and alternative codes count for nothing", {"p", QString(), QString(), R"(["", " "])", "t", " "},
         {"p|=-1"}},
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const CodeIndexRow &r : ProductCodeIndexService::_explodeRows({c.raw})) {
            got << r.id + "=" + QString::number(r.codeType);
            EXPECT_EQ(r.productId, "p");
            EXPECT_EQ(r.id, r.productId + "|" + r.code);
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A missing update time is written as an empty text, never null.
    const QList<CodeIndexRow> placeholder = ProductCodeIndexService::_explodeRows({{"p", QString(), QString(), QString(), QString()}});
    ASSERT_EQ(placeholder.size(), 1);
    EXPECT_FALSE(placeholder[0].updatedAt.isNull());
    EXPECT_FALSE(placeholder[0].code.isNull());
}

TEST_F(CodeIndexTest, FullRebuildWritesRowsAndBookkeeping)
{
    codes("p1", "6291041500213");
    codes("p2", QVariant(), "06291041500213");
    codes("p3", QVariant());
    identifier("i1", "p1", "6291041500213", "2026-02-01 08:00:00");
    identifier("i2", "p3", "ALT-1", "2026-01-15T08:00:00");
    LogCapture log;
    refresh();
    EXPECT_EQ(rows(), QStringList({"p1|06291041500213=2", "p2|06291041500213=1", "p3|alt-1=0"}));
    EXPECT_EQ(meta("builder_version"), "3");
    EXPECT_EQ(meta("identifiers_count"), "2");
    EXPECT_EQ(meta("identifiers_watermark"), "2026-02-01 08:00:00");
    EXPECT_TRUE(log.contains("🔎 product_code_index: full rebuild starting"));
    EXPECT_TRUE(log.contains("🔎 product_code_index: full rebuild done — 3 products in "));
    EXPECT_EQ(meta("no such key"), "");
}

TEST_F(CodeIndexTest, RefreshSequences)
{
    codes("p1", "111");
    codes("p2", "222");
    refresh();
    ASSERT_EQ(rows(), QStringList({"p1|111=2", "p2|222=2"}));

    // Another builder version rebuilds.
    sql("UPDATE product_code_index_meta SET value = '1' WHERE id = 'builder_version'");
    sql("DELETE FROM product_code_index WHERE product_id = 'p2'");
    sql("INSERT INTO product_code_index (id, product_id, code, code_type) VALUES ('p2|stale', 'p2', 'stale', 0)");
    {
        LogCapture log;
        refresh();
        EXPECT_TRUE(log.contains("full rebuild starting"));
    }
    EXPECT_EQ(rows(), QStringList({"p1|111=2", "p2|222=2"}));
    EXPECT_EQ(meta("builder_version"), "3");

    // A product edit (stamped with a space, the index's newest with "T") re-explodes the product.
    sql("UPDATE products SET bar_code = '333', updated_at = '2026-02-01 10:00:00' WHERE id = 'p1'");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p1|333=2", "p2|222=2"}));

    // An identifier added without a product change.
    identifier("i1", "p2", "ABC", "2026-03-01T00:00:00");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p1|333=2", "p2|222=2", "p2|abc=0"}));
    EXPECT_EQ(meta("identifiers_count"), "1");

    // A new product with an old update time is found by the counts; a deleted product's rows go.
    codes("p0", "444", QVariant(), QVariant(), "2025-01-01T00:00:00");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p0|444=2", "p1|333=2", "p2|222=2", "p2|abc=0"}));
    sql("UPDATE products SET deleted_at = '2026-03-02T00:00:00' WHERE id = 'p1'");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p0|444=2", "p2|222=2", "p2|abc=0"}));

    // An identifier retired: the count falls, and the whole index is rebuilt without its code.
    sql("UPDATE product_identifiers SET deleted_at = '2026-03-03T00:00:00' WHERE id = 'i1'");
    {
        LogCapture log;
        refresh();
        EXPECT_TRUE(log.contains("🔎 product_code_index: identifier count fell 1 → 0 — rebuilding to drop retired codes"));
    }
    EXPECT_EQ(rows(), QStringList({"p0|444=2", "p2|222=2"}));
    EXPECT_EQ(meta("identifiers_count"), "0");

    // Nothing changed: no rebuild, the same rows.
    {
        LogCapture log;
        refresh();
        EXPECT_FALSE(log.contains("full rebuild"));
    }
    EXPECT_EQ(rows(), QStringList({"p0|444=2", "p2|222=2"}));
}

// Every kind of write of the tables the index is made from is seen by the next refresh, the removals
// a download makes outright among them; a write of a column the index does not read is not.
TEST_F(CodeIndexTest, EveryWriteOfItsTablesIsSeenByTheNextRefresh)
{
    codes("p1", "111");
    codes("p2", "222");
    identifier("i1", "p1", "ABC");
    identifier("i2", "p2", "DEF");
    refresh();
    ASSERT_EQ(rows(), QStringList({"p1|111=2", "p1|abc=0", "p2|222=2", "p2|def=0"}));
    const struct {
        const char *what;
        const char *write;
        QStringList expected;
    } steps[] = {
        {"a price change", "UPDATE products SET price = 4 WHERE id = 'p1'", {"p1|111=2", "p1|abc=0", "p2|222=2", "p2|def=0"}},
        {"an identifier removed outright", "DELETE FROM product_identifiers WHERE id = 'i2'", {"p1|111=2", "p1|abc=0", "p2|222=2"}},
        {"an identifier's value edited", "UPDATE product_identifiers SET value = 'XYZ', updated_at = '2026-04-01T00:00:00' WHERE id = 'i1'",
         {"p1|111=2", "p1|xyz=0", "p2|222=2"}},
        {"a product removed outright", "DELETE FROM products WHERE id = 'p2'", {"p1|111=2", "p1|xyz=0"}},
        {"a product added with an old update time",
         "INSERT INTO products (id, name, bar_code, updated_at) VALUES ('p0', 'p0', '000', '2020-01-01T00:00:00')",
         {"p0|000=2", "p1|111=2", "p1|xyz=0"}},
    };
    for (const auto &step : steps) {
        sql(QString::fromLatin1(step.write));
        refresh();
        EXPECT_EQ(rows(), step.expected) << step.what;
    }
    // A rename keeps the codes: the product's rows stay and it takes its new update time.
    sql("UPDATE products SET name = 'renamed', updated_at = '2026-05-01T00:00:00' WHERE id = 'p1'");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p0|000=2", "p1|111=2", "p1|xyz=0"}));
    const syncdb::Rows stamps = query("SELECT updated_at FROM product_code_index_products WHERE id = 'p1'");
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_EQ(stamps.first().value("updated_at").toString(), "2026-05-01T00:00:00");
    // Nothing written since: the index is taken as it is, even a row lost behind its back.
    sql("DELETE FROM product_code_index WHERE product_id = 'p0'");
    refresh();
    EXPECT_EQ(rows(), QStringList({"p1|111=2", "p1|xyz=0"}));
}

TEST_F(CodeIndexTest, ThirtySecondSkipForceAndOneSharedRefresh)
{
    useTestClock(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    codes("p1", "111");
    awaitTask(ProductCodeIndexService::ensureFresh());
    sql("UPDATE products SET bar_code = '222', updated_at = '2026-03-01T00:00:00' WHERE id = 'p1'");
    testNow() = testNow().addSecs(29);
    awaitTask(ProductCodeIndexService::ensureFresh());
    EXPECT_EQ(rows(), QStringList{"p1|111=2"}); // skipped
    awaitTask(ProductCodeIndexService::ensureFresh(true));
    EXPECT_EQ(rows(), QStringList{"p1|222=2"});

    sql("UPDATE products SET bar_code = '333', updated_at = '2026-03-02T00:00:00' WHERE id = 'p1'");
    testNow() = testNow().addSecs(31);
    int done = 0;
    auto call = [&done](bool force) -> QCoro::Task<void> {
        co_await ProductCodeIndexService::ensureFresh(force);
        ++done;
    };
    QCoro::Task<void> a = call(false);
    EXPECT_TRUE(ProductCodeIndexService::_freshness().isRefreshing());
    QCoro::Task<void> b = call(true); // runs once more after the refresh in flight
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(rows(), QStringList{"p1|333=2"});
    EXPECT_FALSE(ProductCodeIndexService::_freshness().isRefreshing());
}

namespace {

// Refreshes held open until the test releases them; each notes the data as it was when it began.
struct HeldRefreshes {
    int data = 0;
    QList<int> seen;
    std::vector<std::shared_ptr<IndexRefreshRun>> gates;
    IndexFreshness freshness{"HeldIndex",
                             {[this]() -> QCoro::Task<void> {
                                  const int at = data;
                                  auto gate = std::make_shared<IndexRefreshRun>();
                                  gates.push_back(gate);
                                  co_await qCoro(gate.get(), &IndexRefreshRun::finished);
                                  seen << at;
                              },
                              []() -> QCoro::Task<bool> { co_return true; }}};
    void release(size_t run)
    {
        ASSERT_LT(run, gates.size());
        gates[run]->finish(nullptr);
    }
};

QCoro::Task<void> noteDone(QCoro::Task<void> task, int *done)
{
    co_await std::move(task);
    ++*done;
}

} // namespace

TEST(IndexFreshnessTest, ForcedCallsDuringARefreshShareOneMoreRunThatReadsTheNewData)
{
    HeldRefreshes held;
    held.freshness.warmUp();
    held.data = 1; // the first download ends while the warm-up runs
    int forced = 0, joined = 0;
    QCoro::Task<void> a = noteDone(held.freshness.ensureFresh(true), &forced);
    QCoro::Task<void> b = noteDone(held.freshness.ensureFresh(true), &forced);
    QCoro::Task<void> c = noteDone(held.freshness.ensureFresh(false), &joined);
    EXPECT_EQ(held.gates.size(), 1u);
    held.release(0);
    ASSERT_EVENTUALLY(joined == 1);
    ASSERT_EVENTUALLY(held.gates.size() == 2u); // one more run for both forced calls
    EXPECT_EQ(forced, 0);
    EXPECT_TRUE(held.freshness.isRefreshing());
    held.release(1);
    ASSERT_EVENTUALLY(forced == 2);
    EXPECT_EQ(held.seen, (QList<int>{0, 1}));
    EXPECT_EQ(held.gates.size(), 2u);
    EXPECT_FALSE(held.freshness.isRefreshing());
}

TEST(IndexFreshnessTest, TheEndOfTheFirstDownloadForcesARefreshThatLookupsWaitFor)
{
    HeldRefreshes held;
    held.freshness.warmUp();
    held.data = 1;
    held.freshness._onSyncStatus(true);
    int usable = 0;
    QCoro::Task<void> lookup = noteDone(held.freshness.ensureUsable(), &usable);
    held.release(0);
    ASSERT_EVENTUALLY(held.gates.size() == 2u);
    EXPECT_EQ(usable, 0); // the warm-up read the catalogue before the download ended
    held.release(1);
    ASSERT_EVENTUALLY(usable == 1);
    EXPECT_EQ(held.seen, (QList<int>{0, 1}));
    // Later status changes of a synced database force nothing more.
    held.freshness._onSyncStatus(true);
    EXPECT_EQ(held.gates.size(), 2u);
}

TEST_F(CodeIndexTest, CodesOfTheFirstDownloadAreIndexedBeforeTheFirstScanAnswers)
{
    // Opened, warmed up and refreshed moments ago, so the ordinary refreshes of a lookup are skipped.
    codes("p0", "100");
    PowerSyncManager::isInitializedNotifier().set(true);
    ProductCodeIndexService::_freshness()._onPowerSyncInit();
    refresh();
    EXPECT_EQ(rows(), QStringList{"p0|100=2"});
    codes("p1", "6299990000013");
    syncdb::SyncStatus synced = PowerSyncManager::db().status();
    synced.hasSynced = true;
    PowerSyncManager::db().setStatus(synced);
    awaitTask(ProductCodeIndexService::ensureUsable());
    EXPECT_EQ(rows(), (QStringList{"p0|100=2", "p1|06299990000013=2"}));
}

TEST_F(CodeIndexTest, PagesOf199And200GiveTheSameRowsOnTheCallingThreadOrAWorker)
{
    for (int n : {199, 200}) {
        sql("DELETE FROM products");
        sql("DELETE FROM product_identifiers");
        sql("DELETE FROM product_code_index");
        sql("DELETE FROM product_code_index_products");
        syncdb::Rows page;
        for (int i = 0; i < n; ++i) {
            const QString id = QString("p%1").arg(i, 4, 10, QChar('0'));
            page.append({{"id", id}, {"bar_code", QString::number(1000 + i)}, {"updated_at", "2026-01-01T09:00:00"}});
            if (i == 42)
                identifier("i42", id, "X42");
        }
        // An identifier of a product outside the page but inside its id range is ignored.
        identifier("i-out", "p0042a", "OUT");
        const int before = ProductCodeIndexService::_workerExplodes;
        awaitTask(ProductCodeIndexService::_insertRows(page, false));
        EXPECT_EQ(ProductCodeIndexService::_workerExplodes - before, n >= 200 ? 1 : 0) << n;
        const syncdb::Rows written = query("SELECT id FROM product_code_index ORDER BY id");
        ASSERT_EQ(written.size(), n + 1) << n;
        EXPECT_EQ(query("SELECT id FROM product_code_index WHERE product_id = 'p0042' ORDER BY id").size(), 2);
        EXPECT_TRUE(query("SELECT id FROM product_code_index WHERE code = 'out'").isEmpty());
        // Replacing a page drops the old rows of its products first.
        awaitTask(ProductCodeIndexService::_insertRows(page, true));
        EXPECT_EQ(query("SELECT id FROM product_code_index").size(), n + 1);
    }
}

TEST_F(CodeIndexTest, UsableWaitsOnlyForAnEmptyIndex)
{
    // The warm-up at opening ran before the first download brought any product.
    refresh(false);
    EXPECT_EQ(rows(), QStringList());
    codes("p0", "100");
    ProductCodeIndexService::_freshness()._onPowerSyncInit();
    awaitTask(ProductCodeIndexService::ensureUsable());
    EXPECT_EQ(rows(), QStringList{"p0|100=2"});
    sql("DELETE FROM products");
    refresh();
    ProductCodeIndexService::_freshness().resetForTests();


    codes("p1", "111");
    awaitTask(ProductCodeIndexService::ensureUsable());
    EXPECT_EQ(rows(), QStringList{"p1|111=2"});
    // A later call returns at once and refreshes in the background. The writer is held meanwhile, so that
    // the background refresh cannot write its page before the index is read; a call that waited for the
    // refresh would return only after the hold's safety release, with the new code already written.
    sql("UPDATE products SET bar_code = '222', updated_at = '2026-05-01T00:00:00' WHERE id = 'p1'");
    ProductCodeIndexService::_freshness().resetForTests();
    auto gate = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<std::atomic_bool>(false);
    auto released = std::make_shared<std::atomic_bool>(false);
    const auto release = [gate, released] {
        if (!released->exchange(true))
            gate->release();
    };
    QCoro::Task<void> hold = PowerSyncManager::db().writeRaw([gate, entered](syncdb::Connection &) {
        entered->store(true);
        gate->acquire();
    });
    ASSERT_EVENTUALLY(entered->load());
    QTimer::singleShot(5000, release);
    awaitTask(ProductCodeIndexService::ensureUsable());
    EXPECT_EQ(rows(), QStringList{"p1|111=2"});
    release();
    awaitTask(std::move(hold));
    ASSERT_EVENTUALLY(rows() == QStringList{"p1|222=2"});
}

TEST_F(CodeIndexTest, APageWriteLeavesRowsAsTheyAreAndWritesOnlyWhatDiffers)
{
    // Rewritten rows are recorded by a trigger: a row equal to the page's (the code type given as
    // another kind of whole number, or as its text) is not written.
    sql("CREATE TABLE rewritten (id TEXT)");
    sql("CREATE TRIGGER rewritten_rows AFTER UPDATE ON product_code_index BEGIN INSERT INTO rewritten VALUES (NEW.id); END");
    const QStringList columns{"id", "product_id", "code", "code_type"};
    awaitTask(IndexSql::writePage("product_code_index", "product_id", {}, columns,
                                  {{"p1|a", "p1", "a", 2}, {"p1|b", "p1", "b", 0}, {"p2|c", "p2", "c", 1}, {"p2|d", "p2", "d", 0},
                                   {"p3|e", "p3", "e", 2}}));
    awaitTask(IndexSql::writePage("product_code_index", "product_id", {"p1", "p2"}, columns,
                                  {{"p1|a", "p1", "a", qlonglong(2)}, // equal: another kind of whole number
                                   {"p1|b", "p1", "b", QString("0")}, // equal: the number as text
                                   {"p2|c", "p2", "c", 2},            // code type changed
                                   {"p2|f", "p2", "f", 0}}));         // new; p2|d is gone, p3 not in the page
    QStringList index;
    for (const syncdb::Row &r : query("SELECT id, product_id, code, code_type FROM product_code_index ORDER BY id"))
        index << QStringList{r.value("id").toString(), r.value("product_id").toString(), r.value("code").toString(),
                             r.value("code_type").toString()}
                     .join(",");
    EXPECT_EQ(index, QStringList({"p1|a,p1,a,2", "p1|b,p1,b,0", "p2|c,p2,c,2", "p2|f,p2,f,0", "p3|e,p3,e,2"}));
    QStringList written;
    for (const syncdb::Row &r : query("SELECT id FROM rewritten ORDER BY id"))
        written << r.value("id").toString();
    EXPECT_EQ(written, QStringList({"p2|c"}));
}

TEST(CodesTextTest, TheSameForTheSameRowsInAnyOrderAndDifferentForAnyOther)
{
    const auto text = [](const QList<std::pair<QString, int>> &codes) {
        QList<CodeIndexRow> rows;
        for (const auto &[code, type] : codes)
            rows.append({"p|" + code, "p", code, type, "t"});
        return ProductCodeIndexService::_codesText(rows);
    };
    EXPECT_EQ(text({{"a", 2}, {"b", 0}}), text({{"b", 0}, {"a", 2}}));
    const struct {
        const char *what;
        QList<std::pair<QString, int>> one, other;
    } differ[] = {
        {"a code type", {{"a", 2}}, {{"a", 0}}},
        {"a code more", {{"a", 2}}, {{"a", 2}, {"b", 0}}},
        {"codes cut elsewhere", {{"a", 0}, {"b c", 0}}, {{"a b", 0}, {"c", 0}}},
        {"the placeholder against an empty code", {{"", -1}}, {{"", 0}}},
    };
    for (const auto &d : differ)
        EXPECT_NE(text(d.one), text(d.other)) << d.what;
}

TEST(CodeIndexPageTest, EachProductOnceWithAllItsRowsWhereverTheyStand)
{
    const CodeIndexRow pa{"p|a", "p", "a", 2, "t1"}, qb{"q|b", "q", "b", 0, "t2"}, pc{"p|c", "p", "c", 0, "t1"};
    for (const QList<CodeIndexRow> &rows : {QList<CodeIndexRow>{pa, pc, qb}, QList<CodeIndexRow>{pa, qb, pc}}) {
        const CodeIndexPage page = ProductCodeIndexService::_pageOf(rows);
        ASSERT_EQ(page.products.size(), 2);
        EXPECT_EQ(page.products[0].id, "p");
        EXPECT_EQ(page.products[0].codes, ProductCodeIndexService::_codesText({pa, pc}));
        EXPECT_EQ(page.products[0].updatedAt, "t1");
        EXPECT_EQ(page.products[1].id, "q");
        EXPECT_EQ(page.products[1].updatedAt, "t2");
        EXPECT_EQ(page.rows.value("p"), (QList<QVariantList>{{"p|a", "p", "a", 2}, {"p|c", "p", "c", 0}}));
        EXPECT_EQ(page.rows.value("q"), (QList<QVariantList>{{"q|b", "q", "b", 0}}));
    }
}

// After each change of the catalogue, the refresh (which writes a product whose codes are as indexed
// as a change of its update time alone) leaves the index as a full rebuild makes it, row for row;
// a product edited in anything but its codes writes no code row.
TEST_F(CodeIndexTest, ARefreshAfterEachKindOfChangeLeavesTheRowsAFullRebuildMakes)
{
    codes("p1", "111");
    codes("p2", "222", "QR-2");
    codes("p3", "333", QVariant(), R"(["ALT-3"])");
    codes("p4", "444");
    codes("p5", QVariant());
    identifier("i1", "p4", "ID-4");
    refresh();
    sql("CREATE TABLE written (id TEXT)");
    for (const char *op : {"INSERT", "UPDATE", "DELETE"})
        sql(QString("CREATE TRIGGER written_%1 AFTER %1 ON product_code_index BEGIN INSERT INTO written VALUES (%2.id); END")
                .arg(op, QString(op) == "DELETE" ? "OLD" : "NEW"));
    const auto state = [this] {
        QStringList out;
        for (const syncdb::Row &r : query("SELECT id, product_id, code, code_type FROM product_code_index ORDER BY id"))
            out << QStringList{r.value("id").toString(), r.value("product_id").toString(), r.value("code").toString(),
                               r.value("code_type").toString()}
                       .join(",");
        for (const syncdb::Row &r : query("SELECT id, codes, updated_at FROM product_code_index_products ORDER BY id"))
            out << QStringList{r.value("id").toString(), r.value("codes").toString(), r.value("updated_at").toString()}.join(",");
        return out;
    };
    const struct {
        const char *what;
        const char *write;
        QStringList written; // code rows the refresh wrote
    } changes[] = {
        {"update time only", "UPDATE products SET name = 'renamed', updated_at = '2026-02-01T00:00:00' WHERE id IN ('p1', 'p4')", {}},
        {"a code added", "UPDATE products SET alternative_barcodes = '[\"NEW-1\"]', updated_at = '2026-02-02T00:00:00' WHERE id = 'p1'",
         {"p1|new-1"}},
        {"a code removed", "UPDATE products SET qr_code = NULL, updated_at = '2026-02-03T00:00:00' WHERE id = 'p2'", {"p2|qr-2"}},
        {"a code changed", "UPDATE products SET bar_code = '999', updated_at = '2026-02-04T00:00:00' WHERE id = 'p1'",
         {"p1|111", "p1|999"}},
        {"a code's type changed", "UPDATE products SET qr_code = 'ALT-3', updated_at = '2026-02-05T00:00:00' WHERE id = 'p3'",
         {"p3|alt-3"}},
        {"one product renamed and one with a new code in one page",
         "UPDATE products SET updated_at = '2026-02-05T12:00:00', bar_code = CASE id WHEN 'p3' THEN '777' ELSE bar_code END "
         "WHERE id IN ('p2', 'p3')",
         {"p3|333", "p3|777"}},
        {"every code removed", "UPDATE products SET bar_code = NULL, alternative_barcodes = NULL, updated_at = '2026-02-06T00:00:00' "
                                "WHERE id = 'p1'",
         {"p1|", "p1|999", "p1|new-1"}},
        {"the first codes of a product without any", "UPDATE products SET bar_code = '555', updated_at = '2026-02-07T00:00:00' WHERE id = 'p5'",
         {"p5|", "p5|555"}},
        {"an identifier added", "INSERT INTO product_identifiers (id, product_id, type, value, updated_at) VALUES ('i2', 'p2', 'gtin', "
                                "'ID-2', '2026-02-08T00:00:00')",
         {"p2|id-2"}},
        {"a product added", "INSERT INTO products (id, name, bar_code, updated_at) VALUES ('p6', 'p6', '666', '2026-02-09T00:00:00')",
         {"p6|666"}},
        {"a product deleted", "UPDATE products SET deleted_at = '2026-02-10T00:00:00', updated_at = '2026-02-10T00:00:00' WHERE id = 'p4'",
         {"p4|444", "p4|id-4"}},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        sql(c.write);
        sql("DELETE FROM written");
        refresh();
        QStringList written;
        for (const syncdb::Row &r : query("SELECT DISTINCT id FROM written ORDER BY id"))
            written << r.value("id").toString();
        EXPECT_EQ(written, c.written);
        const QStringList refreshed = state();
        awaitTask(ProductCodeIndexService::_fullRebuild());
        EXPECT_EQ(refreshed, state());
    }
}

TEST_F(CodeIndexTest, ARebuildWhoseDatabaseClosedDuringItsFillEndsWithItsErrorAndTouchesNothingMore)
{
    codes("p1", "111");
    // The sign-out's teardown closes and frees the database while the fill writes its pages.
    bool failed = false;
    try {
        awaitTask(IndexSql::rebuildWithoutIndexes(QStringLiteral("product_code_index"), []() -> QCoro::Task<int> {
            co_await PowerSyncManager::resetForTests();
            throw std::runtime_error("The database is not open");
        }));
    } catch (const std::exception &e) {
        failed = QString::fromUtf8(e.what()).contains(QStringLiteral("not open"));
    }
    EXPECT_TRUE(failed);
    // The next opening makes the indexes the rebuild had dropped.
    awaitTask(PowerSyncManager::initialize());
    EXPECT_FALSE(query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'product_code_index' AND sql IS NOT NULL")
                     .isEmpty());
}
