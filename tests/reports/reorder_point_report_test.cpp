// The reorder point report: statuses, counts, chips, the below-point view and the route presets.

#include "stock_reports_fixture.h"

#include "controllers/reports/reorder_point_report_controller.h"
#include "services/reports/reorder_point_report_service.h"

// The expected values fix the order of the checks: a quantity of 1 or less is out of stock
// whatever the limit, then a quantity up to and including the limit means reorder, and the rest is
// ok. So 1.5 is ok over a limit of 0 but due for reorder under 2, and 2 at 2 is already due.
TEST(ReorderStatuses, OneUnitOrLessIsOutOfStock)
{
    struct Case {
        double quantity;
        double limit;
        ReorderStatus status;
    };
    const QList<Case> cases{{1, 0, ReorderStatus::outOfStock}, {1.5, 0, ReorderStatus::ok}, {1.5, 2, ReorderStatus::reorder},
                            {2, 2, ReorderStatus::reorder},    {0, 0, ReorderStatus::outOfStock}, {-3, 5, ReorderStatus::outOfStock}};
    // The streamed pair names the failing case, which the line number alone would not show inside
    // a loop.
    for (const Case &c : cases)
        EXPECT_EQ(ReorderPointReportModel::statusOf(c.quantity, c.limit), c.status) << c.quantity << "/" << c.limit;
}

class ReorderPointTest : public StockReportsTest {
protected:
    // ok: 10 over 2; reorder: 3 at 4; out of stock without movements and a limit 0; negative stock
    // with a limit 5; a record whose product has not arrived, with 2 over 0.
    static void stock()
    {
        record("ok", "Ok", {{"reorder_limit", 2}});
        record("low", "Low", {{"reorder_limit", 4}});
        record("none", "None");
        record("neg", "Neg", {{"reorder_limit", 5}});
        // The null name is expected back as an empty string, which sorts before the named records.
        record("lag", QVariant());
        // Another pharmacy's record without stock: if the organization filter were lost, it would
        // show up in the lists and raise both counts.
        record("far", "Far", {{"reorder_limit", 50}}, kOtherOrg);
        move("m1", "ok", "in", 10, "2024-03-01T09:00:00.000");
        move("m2", "low", "in", 3, "2024-03-01T09:00:00.000");
        move("m3", "neg", "out", 2, "2024-03-01T09:00:00.000");
        move("m4", "lag", "in", 2, "2024-03-01T09:00:00.000");
    }
    // Keeps the row order, so comparing with a QStringList checks the sorting as well as the
    // membership.
    static QStringList names(const QList<ReorderPointReportModel> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.productName;
        return out;
    }
};

TEST_F(ReorderPointTest, CountsIncludeOutOfStockRecordsInTheReorderFigure)
{
    stock();
    const QList<ReorderPointReportModel> rows = awaitTask(_ReorderPointReportService::getReorderPointItems());
    EXPECT_EQ(names(rows), (QStringList{"", "Low", "Neg", "None", "Ok"}));
    // Row 3 is "None": a record without movements still appears, with its stock taken as zero.
    EXPECT_EQ(rows.at(3).status, ReorderStatus::outOfStock);
    // The two figures overlap, so they must not be added up. Low is due with 3 at 4, while Neg at
    // -2 and None at 0 count in both.
    const QMap<QString, int> counts = awaitTask(_ReorderPointReportService::getReorderStatistics());
    EXPECT_EQ(counts.value("reorder"), 3);    // low, neg, none
    EXPECT_EQ(counts.value("outOfStock"), 2); // neg, none
    SessionContext::clear();
    EXPECT_TRUE(awaitTask(_ReorderPointReportService::getReorderPointItems()).isEmpty());
    // The fallback of -1 proves that the key is present with a zero even without a pharmacy.
    EXPECT_EQ(awaitTask(_ReorderPointReportService::getReorderStatistics()).value("reorder", -1), 0);
}

TEST_F(ReorderPointTest, PresetsAndChips)
{
    stock();
    ReorderPointReportController controller;
    controller.canViewReport = [] { return true; };
    awaitTask(controller.load());
    EXPECT_EQ(controller.items.get().size(), 5);
    EXPECT_EQ(controller.reorderCount.get(), 3);

    controller.applyRoutePreset("reorder:below_point"); // hides the limit-0 record even out of stock
    // Checked without waiting, as this preset takes effect at once, unlike the negative one below.
    EXPECT_EQ(names(controller.items.get()), (QStringList{"Low", "Neg"}));
    EXPECT_TRUE(controller.hasActiveFilters);

    controller.applyRoutePreset("reorder:negative");
    // All five rows are back first, so the new preset has dropped the below-point view before its
    // own filter runs.
    EXPECT_EQ(controller.items.get().size(), 5); // after the pause only
    ASSERT_EVENTUALLY(controller.items.get().size() == 1);
    EXPECT_EQ(controller.items.get().first().productName, "Neg");

    controller.resetFilter();
    controller.toggleStockFilter(StockLevelFilter::available, true);
    EXPECT_TRUE(controller.stockChips.isPending());
    controller.onClose(); // closing within the pause cancels the re-filtering
    EXPECT_FALSE(controller.stockChips.isPending());
    // The negative preset had left one row, so five rows here also show that resetFilter restored
    // the list.
    EXPECT_EQ(controller.items.get().size(), 5);
}
