#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/session/session_context.h"
#include "storages_fixture.h"
#include "support/eventually.h"

using namespace storages_test;

namespace {

class StocktakingControllerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
    }
    void TearDown() override
    {
        SessionContext::clear();
        DatabaseTest::TearDown();
    }
    void stocktaking(int i, const QString &status, const QString &type = "seasonal")
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES (?, 'org-1', ?, ?, ?, ?)",
            {QString("st-%1").arg(i), QString("Count %1").arg(i), type, status,
             QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 3600).toString(Qt::ISODate)});
    }
    StocktakingService service;
};

} // namespace

TEST_F(StocktakingControllerTest, SliceSearchFilterAndAccess)
{
    for (int i = 0; i < 120; ++i)
        stocktaking(i, i == 3 ? "approved" : "canceled");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('r1', 'st-3', 'e1', 'org-1', 'pending')");
    StocktakingController controller(*auth, service);
    controller.firstLoadHoldMs = 0;
    controller.onInit();
    awaitTask(controller.startWatchingStocktakings());
    awaitTask(controller.startWatchingStocktakings());
    ASSERT_EVENTUALLY(!controller.isLoading && controller.allStocktakings().size() == 120);
    EXPECT_EQ(controller.findChildren<StocktakingsWatch *>().size(), 1);
    ASSERT_EQ(controller.stocktakings.size(), 50);
    EXPECT_EQ(controller.stocktakings.first().title, "Count 119");

    controller.searchStocktakings("count 3");
    EXPECT_TRUE(std::any_of(controller.stocktakings.begin(), controller.stocktakings.end(),
                            [](const StocktakingModel &s) { return s.title == "Count 3"; }));
    controller.searchStocktakings("approved");
    ASSERT_EQ(controller.filteredStocktakings().size(), 1);
    controller.searchStocktakings("موسمي"); // a type's label is not its stored word
    EXPECT_TRUE(controller.stocktakings.isEmpty());
    controller.searchStocktakings("");
    controller.setEmployeeFilter(QString("nobody"));
    EXPECT_TRUE(controller.stocktakings.isEmpty());
    controller.setEmployeeFilter(QString("e1"));
    ASSERT_EQ(controller.stocktakings.size(), 1);
    controller.setEmployeeFilter(QString());
    EXPECT_EQ(controller.stocktakings.size(), 50);

    // Without an employee row every stocktaking opens; with one only the assigned ones.
    ASSERT_EVENTUALLY(!controller.currentEmployeeId().has_value());
    EXPECT_TRUE(controller.canAccessStocktaking(controller.allStocktakings().first()));
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', 'org-1', 'u1')");
    TerminalOperator op;
    op.userId = "u1";
    op.organizationId = "org-1";
    TerminalOperatorState::active().set(op);
    ASSERT_EVENTUALLY(controller.currentEmployeeId() == std::optional<QString>("e1"));
    EXPECT_FALSE(controller.canAccessStocktaking(controller.allStocktakings().first()));
    const auto st3 = std::find_if(controller.allStocktakings().begin(), controller.allStocktakings().end(),
                                  [](const StocktakingModel &s) { return s.id == std::optional<QString>("st-3"); });
    EXPECT_TRUE(controller.canAccessStocktaking(*st3));
    sql("INSERT INTO organizations (id, manager_id) VALUES ('org-1', 'u1')");
    TerminalOperatorState::active().set(std::nullopt);
    ASSERT_EVENTUALLY(controller.isManagerOrOwner());
    EXPECT_TRUE(controller.canAccessStocktaking(controller.allStocktakings().first()));

    EXPECT_FALSE(controller.hasPendingStocktaking());
    EXPECT_EQ(controller.followableStocktakings().size(), 1);
    controller.reset();
    EXPECT_FALSE(controller.isWatching());
    EXPECT_TRUE(controller.stocktakings.isEmpty() && controller.employees.isEmpty());
    EXPECT_FALSE(controller.isManagerOrOwner());
    controller.onClose();
}
