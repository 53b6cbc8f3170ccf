#include "catalogue_fixture.h"

#include "services/organization_products/organization_products_service.h"
#include "services/products/product_search_mirror.h"

#include <QCoroTimer>

using namespace catalogue_test;

namespace {

class SearchIndexTest : public CatalogueDbTest {
protected:
    void refresh(bool force = true) { awaitTask(ProductSearchIndexService::ensureFresh(force)); }
    QStringList matches(const QString &term)
    {
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term);
        if (!pattern)
            return {};
        QStringList ids;
        for (const syncdb::Row &r :
             query("SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\' ORDER BY id", {*pattern}))
            ids << r.value("id").toString();
        return ids;
    }
};

} // namespace

TEST(LikePatternTest, FoldsEscapesAndRefusesNothing)
{
    struct Case {
        QString term;
        std::optional<QString> pattern;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {QString::fromUtf8("\u0640\u064E\u200F"), std::nullopt}, // tatweel, a diacritic and a direction mark
        {"PANADOL", QString("%panadol%")},
        {"50%_a\\b", QString("%50\\%\\_a\\\\b%")},
        {QString::fromUtf8("\u0623\u0645\u0648\u0643\u0633\u064A\u0633\u064A\u0644\u064A\u0646"),
         QString::fromUtf8("%\u0627\u0645\u0648\u0643\u0633\u064A\u0633\u064A\u0644\u064A\u0646%")},
        {QString::fromUtf8("\u0666\u0662\u0669"), QString("%629%")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProductSearchIndexService::likePattern(c.term), c.pattern) << c.term.toStdString();
}

// The copies' scan looks for the term's rarest byte and compares around it: every entry holding the
// term is found once, wherever the rare byte stands in the term, and never a term that runs across
// two entries.
TEST(SearchTextsTest, FindsEachEntryHoldingTheTermOnceAndNoneAcrossTwo)
{
    ProductSearchMirror::Texts texts;
    const std::string entries[] = {"voltaren vo", "ovo", "xv", "ox", "vvvoo", "", "volta 6290001", "\xd9\x83\xd9\x84\xd8\xa7", "6290001"};
    for (const std::string &e : entries)
        texts.append(QString::number(texts.size()), e.data(), e.size());
    const auto found = [&texts](const std::string &term) {
        std::vector<qsizetype> out;
        texts.forEachContaining(term, [&out](qsizetype i) { out.push_back(i); });
        return out;
    };
    struct Case {
        std::string term;
        std::vector<qsizetype> entries;
    };
    const Case cases[] = {
        {"vo", {0, 1, 4, 6}},
        {"ov", {1}},
        {"xo", {}},       // "xv" then "ox": the end of one and the start of the next
        {"vox", {}},
        {"ltaren v", {0}}, // the rare byte in the middle of the term
        {"oo", {4}},
        {"6290001", {6, 8}},
        {"0016", {}},
        {"\xd9\x84", {7}},
        {"\xd9\x83\xd9\x84\xd8\xa7", {7}},
        {"voltaren vo ovo", {}},
        {"a", {0, 6}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.term), c.entries) << c.term;
    EXPECT_EQ(texts.rarestByteAt("ot"), 1u); // 't' stands twice, 'o' eight times
    EXPECT_EQ(texts.rarestByteAt("tv"), 0u);
    EXPECT_EQ(texts.rarestByteAt("vo"), 0u); // as often: the first
}

TEST_F(SearchIndexTest, PatternsMatchOnlyThemselvesAndFoldedForms)
{
    product("p1", "Vitamin 50% C", "2026-01-01T09:00:00", "6291234567890");
    product("p2", "Vitamin 500 C");
    product("p3", "a_b and a\\b");
    product("p4", "axb");
    product("p5", QString::fromUtf8("\u0623\u0645\u0648\u0643\u0633\u064A\u0633\u064A\u0644\u064A\u0646 \u0634\u0631\u0627\u0628"));
    product("p6", QVariant(), "2026-01-01T09:00:00", QVariant(), R"(["ALT-7788"])");
    product("p7", QVariant());
    refresh();
    EXPECT_EQ(matches("50%"), QStringList{"p1"});
    EXPECT_EQ(matches("a_b"), QStringList{"p3"});
    EXPECT_EQ(matches("a\\b"), QStringList{"p3"});
    // A bare alef finds the name written with alef and hamza; Arabic-Indic digits find ASCII ones.
    EXPECT_EQ(matches(QString::fromUtf8("\u0627\u0645\u0648\u0643\u0633")), QStringList{"p5"});
    EXPECT_EQ(matches(QString::fromUtf8("\u0666\u0662\u0669\u0661")), QStringList{"p1"});
    EXPECT_EQ(matches("t-77"), QStringList{"p6"});
    // A product without name or codes has a row that matches nothing.
    EXPECT_EQ(folded("p7"), "");
    EXPECT_EQ(indexIds().size(), 7);
}

TEST_F(SearchIndexTest, RefreshSequences)
{
    product("p1", "Panadol");
    product("p2", "Brufen");
    refresh();
    EXPECT_EQ(indexIds(), QStringList({"p1", "p2"}));

    // A rename re-folds the row; the new update time is stamped with a space, the old with "T".
    sql("UPDATE products SET name = 'PANADOL Extra', updated_at = '2026-02-01 10:00:00' WHERE id = 'p1'");
    refresh();
    EXPECT_EQ(folded("p1"), "panadol extra");
    // A later edit in the other form is still seen.
    sql("UPDATE products SET name = 'Brufen 400', updated_at = '2026-02-01T11:00:00' WHERE id = 'p2'");
    refresh();
    EXPECT_EQ(folded("p2"), "brufen 400");

    // A new product with an old update time is found by the counts; a soft delete removes its row.
    product("p0", "Aspirin", "2025-01-01T00:00:00");
    refresh();
    EXPECT_EQ(indexIds(), QStringList({"p0", "p1", "p2"}));
    sql("UPDATE products SET deleted_at = '2026-03-01T00:00:00' WHERE id = 'p2'");
    refresh();
    EXPECT_EQ(indexIds(), QStringList({"p0", "p1"}));
}

// A refresh first reads how often the products were written: with no write since the last refresh it
// takes the index as it is (a row lost behind its back stays lost, a write of a column the index does
// not read changes nothing); any write it reads makes it check the whole index again.
TEST_F(SearchIndexTest, ARefreshWithNothingWrittenSinceReadsOnlyTheWriteCounts)
{
    product("p1", "Panadol");
    product("p2", "Brufen");
    product("p3", "Aspirin");
    refresh();
    ASSERT_EQ(indexIds(), QStringList({"p1", "p2", "p3"}));
    // A product removed outright, as a download removes one, is seen.
    sql("DELETE FROM products WHERE id = 'p1'");
    refresh();
    EXPECT_EQ(indexIds(), QStringList({"p2", "p3"}));
    sql("DELETE FROM product_search_index WHERE id = 'p3'");
    refresh();
    EXPECT_EQ(indexIds(), QStringList{"p2"});
    sql("UPDATE products SET price = 3 WHERE id = 'p2'");
    refresh();
    EXPECT_EQ(indexIds(), QStringList{"p2"});
    // The first refresh of an opening of the database checks the whole index.
    ProductSearchIndexService::_freshness().resetForTests();
    refresh();
    EXPECT_EQ(indexIds(), QStringList({"p2", "p3"}));
}

TEST_F(SearchIndexTest, ThirtySecondSkipForceAndOneSharedRefresh)
{
    useTestClock(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    product("p1", "Panadol");
    awaitTask(ProductSearchIndexService::ensureFresh());
    sql("UPDATE products SET name = 'Renamed', updated_at = '2026-03-01T00:00:00' WHERE id = 'p1'");
    testNow() = testNow().addSecs(29);
    awaitTask(ProductSearchIndexService::ensureFresh());
    EXPECT_EQ(folded("p1"), "panadol"); // skipped
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(folded("p1"), "renamed");

    sql("UPDATE products SET name = 'Third', updated_at = '2026-03-02T00:00:00' WHERE id = 'p1'");
    testNow() = testNow().addSecs(31);
    // Three callers, one of them forced, share the one refresh in flight, and all of them see its end.
    int done = 0;
    auto call = [&done](bool force) -> QCoro::Task<void> {
        co_await ProductSearchIndexService::ensureFresh(force);
        ++done;
    };
    QCoro::Task<void> a = call(false);
    EXPECT_TRUE(ProductSearchIndexService::_freshness().isRefreshing());
    QCoro::Task<void> b = call(true);
    QCoro::Task<void> c = call(false);
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    awaitTask(std::move(c));
    EXPECT_EQ(done, 3);
    EXPECT_EQ(folded("p1"), "third");
    EXPECT_FALSE(ProductSearchIndexService::_freshness().isRefreshing());
}

TEST_F(SearchIndexTest, PagesFoldedOnTheCallingThreadOrAWorkerGiveTheSameRows)
{
    for (int n : {199, 200}) {
        QVariantList rows;
        syncdb::Rows page;
        for (int i = 0; i < n; ++i)
            page.append({{"id", QString("p%1").arg(i, 4, 10, QChar('0'))},
                         {"name", QString::fromUtf8("\u0628\u0627\u0646\u0627\u062F\u0648\u0644\u0629 %1").arg(i)},
                         {"bar_code", QString::number(6290000 + i)},
                         {"updated_at", "2026-01-01T09:00:00"}});
        sql("DELETE FROM product_search_index");
        awaitTask(ProductSearchIndexService::_insertRows(page, false));
        const syncdb::Rows written = query("SELECT id, folded FROM product_search_index ORDER BY id");
        ASSERT_EQ(written.size(), n);
        EXPECT_EQ(written[42].value("folded").toString(),
                  QString::fromUtf8("\u0628\u0627\u0646\u0627\u062F\u0648\u0644\u0647 42 6290042"));
    }
}

TEST_F(SearchIndexTest, UsableWaitsOnlyForAnEmptyIndexAndSearchFindsFoldedNames)
{
    product("p1", QString::fromUtf8("\u0625\u064A\u0628\u0648\u0628\u0631\u0648\u0641\u064A\u0646 \u0664\u0660\u0660"));
    orgProduct("op-1", "p1");
    OrganizationProductsService service;
    // The first search after opening waits for the empty index to be built.
    const Result<QList<OrganizationProductModel>> found =
        awaitTask(service.searchOrganizationProducts("org-1", QString::fromUtf8("\u0627\u064A\u0628\u0648\u0628\u0631\u0648\u0641\u064A\u0646 400")));
    ASSERT_TRUE(found.isRight());
    ASSERT_EQ(found.value().size(), 1);
    EXPECT_EQ(found.value().first().id, "op-1");
    const Result<QList<OrganizationProductModel>> blank = awaitTask(service.searchOrganizationProducts("org-1", "   "));
    ASSERT_TRUE(blank.isRight());
    EXPECT_TRUE(blank.value().isEmpty());
    const Result<QList<OrganizationProductModel>> all = awaitTask(service.searchOrganizationProducts("org-1", ""));
    ASSERT_TRUE(all.isRight());
    EXPECT_EQ(all.value().size(), 1);
}
