// The stocktaking reports: cards, the totals over approved stocktakings, counted lines with the
// names of those who counted, and the stored id lists.

#include "stock_reports_fixture.h"

#include "controllers/reports/inventory_report_controller.h"
#include "core/localization/access_texts.h"
#include "services/reports/inventory_report_service.h"

// Null, empty and blank values must all give an empty list, not a list holding one empty id. The
// list case shows the clean-up of each piece: "[e-1" loses its bracket, " \"e-2\"" its blank and
// quotes, and the empty last entry is dropped. The last case is valid JSON but no array, so it
// stays one piece that merely loses its quotes.
TEST(InventoryIds, ListsJsonAndCommaTextGiveTheSameIds)
{
    const QStringList two{"e-1", "e-2"};
    const QList<std::pair<QVariant, QStringList>> cases{
        {QVariant(), {}},
        {QString(), {}},
        {QString("  "), {}},
        {QString("e-1,e-2"), two},
        {QString(" [\"e-1\", \"e-2\"] "), two},
        {QVariantList{"[e-1", " \"e-2\"", ""}, two},
        {QString("[\"e-1\", \"e-2\""), two}, // not valid JSON: split at the commas
        {QString("{\"a\": 1}"), {"{a: 1}"}},
    };
    for (const auto &[value, ids] : cases)
        EXPECT_EQ(_InventoryReportService::_parseJsonIds(value), ids) << value.toString().toStdString();
}

class InventoryReportTest : public StockReportsTest {
protected:
    // The differences are stored on the stocktaking itself and need not agree with its lines, so a
    // test can tell which of the two a report reads. The status is a QVariant so that it can be
    // null.
    static void stocktaking(const QString &id, const QVariant &status, double difference, double cost,
                            const QString &created, const QString &org = kOrg)
    {
        insert("stocktakings", {{"id", id}, {"organization_id", org}, {"title", "Count " + id}, {"status", status},
                                {"difference", difference}, {"difference_cost", cost}, {"created_at", created}});
    }
    // The fixed fields are written over whatever extra holds. The product id is derived from the
    // record id, so two lines with the same recordId count the same product.
    static void line(const QString &id, const QString &stocktakingId, const QString &recordId, double difference,
                     QVariantMap extra = {})
    {
        extra.insert("id", id);
        extra.insert("stocktaking_id", stocktakingId);
        // The pharmacy is the one field the caller may override: a value already in extra is read
        // back and kept, otherwise kOrg is used.
        extra.insert("organization_id", extra.value("organization_id", kOrg));
        extra.insert("organization_product_id", recordId);
        extra.insert("product_id", "p-" + recordId);
        extra.insert("difference", difference);
        insert("stocktaking_products", extra);
    }
};

// Tells apart what each report reads: the summary adds the stored differences of approved
// stocktakings and counts products from their lines, while the cards list pending stocktakings
// too.
TEST_F(InventoryReportTest, ApprovedStocktakingsCountEachProductWithADifferenceOnce)
{
    stocktaking("s1", "Approved", 2.5, 30, "2024-03-01T09:00:00.000");
    stocktaking("s2", "approved", -1, -4, "2024-04-01T09:00:00.000");
    stocktaking("s3", QVariant(), 9, 99, "2024-05-01T09:00:00.000");
    stocktaking("s4", "approved", 50, 50, "2024-05-01T09:00:00.000", kOtherOrg);
    line("l1", "s1", "a", 3, {{"products_count_in_stock", 4}, {"cost_price", 2.5}});
    line("l2", "s1", "b", 0.0004);
    line("l3", "s1", "c", -0.0006);
    line("l4", "s2", "a", -2); // the same product again
    line("l5", "s3", "d", 7);

    const InventoryReportSummaryModel summary = awaitTask(_InventoryReportService::getInventoryReportSummary());
    // The quantity is 2.5 - 1 = 1.5 and the cost 30 - 4 = 26, so "Approved" and "approved" both
    // count, and the pending s3 and the other pharmacy's s4 do not. The two products are a,
    // counted once for l1 and l4, and c. A difference of 0.0004 is taken as none while -0.0006 is
    // one.
    EXPECT_EQ(summary, (InventoryReportSummaryModel{1.5, 26, 2}));
    const QList<InventoryReportCardModel> cards = awaitTask(_InventoryReportService::getInventoryReportCards());
    ASSERT_EQ(cards.size(), 3);
    // The newest stocktaking comes first, and its null status is shown as "pending".
    EXPECT_EQ(cards.at(0).stocktakingId, "s3");
    EXPECT_EQ(cards.at(0).status, "pending");
    // The value counted is 4 in stock at 2.5 each; the lines without these fields add nothing. The
    // quantity below is the stored 2.5, not the sum of the lines, which would be close to 3.
    EXPECT_EQ(cards.at(2).countedValue, 10);
    EXPECT_EQ(cards.at(2).quantity, 2.5);

    // Without a session both reads still finish and give empty results instead of failing.
    SessionContext::clear();
    EXPECT_EQ(awaitTask(_InventoryReportService::getInventoryReportSummary()), InventoryReportSummaryModel{});
    EXPECT_TRUE(awaitTask(_InventoryReportService::getInventoryReportCards()).isEmpty());
}

TEST_F(InventoryReportTest, LinesNameWhoCountedThemMainStorageFirst)
{
    employee("e-1", "Salma");
    employee("e-2", "Omar");
    employee("e-3", "");
    insert("organization_storages", {{"id", "main"}, {"organization_id", kOrg}, {"name", "Zeta"}, {"is_main", 1}});
    insert("organization_storages", {{"id", "back"}, {"organization_id", kOrg}, {"name", "Annex"}, {"is_main", 0}});
    record("a", "Amoxil");
    record("b", "Brufen");
    stocktaking("s1", "approved", 0, 0, "2024-03-01T09:00:00.000");
    stocktaking("s2", "approved", 0, 0, "2024-03-01T09:00:00.000");
    // The employee e-9 is on no record, here and in l3, so a name can't come from the line itself.
    line("l1", "s1", "a", 1, {{"storage_id", "back"}, {"employee_id", "e-9"}});
    line("l2", "s1", "b", 1, {{"storage_id", "main"}, {"employee_id", "e-1"}});
    line("l3", "s2", "a", 1, {{"employee_id", "e-9"}});
    line("l4", "s2", "b", 1, {{"employee_id", "e-2"}});
    // This line hangs on s1 but belongs to another pharmacy, so s1 must still give two lines.
    line("far", "s1", "b", 1, {{"organization_id", kOtherOrg}});
    // Salma is listed twice, and the row count in the id keeps the two rows' ids apart. The
    // nameless e-3 and the repeated e-1 must both vanish from "Salma, Omar".
    for (const QString &e : {QStringLiteral("e-1"), QStringLiteral("e-2"), QStringLiteral("e-3"), QStringLiteral("e-1")})
        insert("stocktaking_employees", {{"id", "se-" + e + QString::number(count("stocktaking_employees"))},
                                         {"stocktaking_id", "s1"}, {"employee_id", e}});

    const QList<InventoryReportProductModel> lines = awaitTask(_InventoryReportService::getInventoryReportProducts("s1"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).productName, "Brufen"); // the main storage first
    EXPECT_EQ(lines.at(0).storageName, QString("Zeta"));
    EXPECT_EQ(lines.at(0).employeeNames, "Salma, Omar");
    EXPECT_EQ(lines.at(1).storageName, QString("Annex"));

    // Nobody is listed for s2, so each line falls back to its own employee_id.
    const QList<InventoryReportProductModel> unlisted = awaitTask(_InventoryReportService::getInventoryReportProducts("s2"));
    ASSERT_EQ(unlisted.size(), 2);
    EXPECT_EQ(unlisted.at(0).employeeNames, "-"); // no one listed, the line's own employee unknown
    EXPECT_EQ(unlisted.at(0).storageName, std::nullopt);
    EXPECT_EQ(unlisted.at(1).employeeNames, "Omar");
    EXPECT_TRUE(awaitTask(_InventoryReportService::getInventoryReportProducts("none")).isEmpty());
}

TEST_F(InventoryReportTest, NamesAreReadInBatchesOfFourHundred)
{
    // With 401 ids a batch of 400 leaves e-400 alone in a second one, so its name is found only if
    // the results of both are joined in one map.
    QStringList ids;
    for (int i = 0; i < 401; ++i) {
        ids << QStringLiteral("e-%1").arg(i);
        employee(ids.last(), QStringLiteral("Name %1").arg(i));
    }
    const QHash<QString, QString> names = awaitTask(_InventoryReportService::_getEmployeeNameMap(ids));
    EXPECT_EQ(names.size(), 401);
    EXPECT_EQ(names.value("e-400"), "Name 400");
    // The query text needs one placeholder for each id bound to it.
    EXPECT_EQ(InventoryReportQueries::buildEmployeeNameMap(2).count('?'), 2);
}

TEST_F(InventoryReportTest, TheControllerNeedsTheInventoryRight)
{
    stocktaking("s1", "approved", 2, 3, "2024-03-01T09:00:00.000");
    InventoryReportController controller;
    controller.canViewReport = [] { return true; };
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.cards.get().size(), 1);
    EXPECT_EQ(controller.summary.get().totalLostQuantity, 2);
    // A refused load empties the cards already shown, so nothing from the permitted load stays
    // readable beside the message.
    controller.canViewReport = [] { return false; };
    awaitTask(controller.loadAll());
    EXPECT_TRUE(controller.cards.get().isEmpty());
    EXPECT_EQ(controller.errorMessage.get(), AccessTexts::accessDeniedMessage());
}
