// The expenses report's data and the controllers of the per-item profitability and expenses reports.

#include "profit_fixture.h"

#include "bindings/init_configuration.h"
#include "bindings/settings_access.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/reports/expense_report_controller.h"
#include "controllers/reports/per_item_profitability_report_controller.h"
#include "core/localization/access_texts.h"
#include "services/reports/expenses_report_service.h"
#include "services/reports_service.h"

#include <QCoroTimer>

// The tests share the profit fixture's database helpers, such as expense(), and either read the
// report through the service or drive a controller whose right check and fetch can be replaced.
class ExpenseReportTest : public ProfitTest {
protected:
    // Replaces the right check with one that says yes and hands back the same controller. Without
    // it a load ends in the access denial, as the cashier test shows.
    static ExpenseReportController &allowed(ExpenseReportController &c)
    {
        c.canView = [] { return true; };
        return c;
    }
    // Points n0, n1 and so on, with amounts falling from 100 and shares rising from 10, so they
    // are already in order of size. The seventh is 94 with share 16 and the eighth 93 with share
    // 17.
    static QList<ExpenseByNamePointModel> named(int count)
    {
        QList<ExpenseByNamePointModel> points;
        for (int i = 0; i < count; ++i)
            points.append({QStringLiteral("n%1").arg(i), double(100 - i), double(10 + i)});
        return points;
    }
};

// Four expenses count in March: 70 + 100 + 15 + 40 = 225. Their day rates follow from the type: 70
// a week is 10 a day, the daily 100 stays 100, the one without a type counts its whole 15, and the
// custom one spreads its 40 over its own dates.
TEST_F(ExpenseReportTest, DayRatesRunRateAndTheRecordingDay)
{
    expense("Cleaning", 70, "weekly", "2024-03-01T09:00:00.000");
    expense("Water", 100, "daily", "2024-03-02T09:00:00.000");
    expense("Fee", 15, "", "2024-03-31T23:00:00.000");
    // Both end dates count, so 10 to 13 March is four days and the day rate is 40 / 4 = 10.
    expense("Fee", 40, "custom", "2024-03-10T09:00:00.000",
            {{"from_date", "2024-03-10T00:00:00.000"}, {"to_date", "2024-03-13T00:00:00.000"}});
    // This and the next two must not count: one was recorded the day before the range, one is
    // deleted and one belongs to another organization. Their 999 would be plain to see in any
    // total.
    expense("Old", 999, "daily", "2024-02-29T09:00:00.000");
    expense("Gone", 999, "daily", "2024-03-05T09:00:00.000", {{"deleted_at", "2024-03-06T09:00:00.000"}});
    expense("Elsewhere", 999, "daily", "2024-03-05T09:00:00.000", {{"organization_id", kOtherOrg}});
    const ExpenseReportDataModel data =
        awaitTask(ReportsService::getExpensesReportData(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(data.summary.registeredExpensesCount, 4);
    EXPECT_MONEY(data.summary.totalAmountSpent, 225);
    EXPECT_MONEY(data.summary.totalDailyAmount, 10 + 100 + 15 + 10);
    ASSERT_EQ(data.rows.size(), 4);
    // The expense recorded at 23:00 on 31 March is in the range, so the end date covers its whole
    // day.
    EXPECT_EQ(data.rows.first().expenseName, "Fee"); // recorded on the last day, newest first
    EXPECT_EQ(data.rows.first().expenseType, "-");
    // The recording time: the moment and local wall clock a row map's reader gives.
    EXPECT_EQ(data.rows.first().createdAt, ExpenseReportRowModel::fromMap({{"created_at", "2024-03-31T23:00:00.000"}}).createdAt);
    EXPECT_EQ(data.rows.first().createdAt->toString("dd/MM/yyyy | HH:mm"), "31/03/2024 | 23:00");
    // The two "Fee" entries merge into one point of 55, which leaves three names for four rows.
    // Water leads with 100 of 225, about 44.4 percent.
    ASSERT_EQ(data.byNamePoints.size(), 3);
    EXPECT_EQ(data.byNamePoints.first(), (ExpenseByNamePointModel{"Water", 100, 100.0 / 225 * 100}));
    EXPECT_EQ(data.monthlyPoints, (QList<ExpenseMonthlyPointModel>{{"2024-03", 225}}));

    ExpenseReportController controller;
    allowed(controller);
    // The type is given with spaces around it and is kept trimmed. It narrows filteredRows only;
    // the summary still covers all four expenses.
    awaitTask(controller.applyFilters(" weekly ", QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(controller.typeFilter.get(), "weekly");
    ASSERT_EQ(controller.filteredRows.get().size(), 1);
    EXPECT_EQ(controller.filteredRows.get().first().expenseName, "Cleaning");
    EXPECT_MONEY(controller.summary.get().totalAmountSpent, 225); // every type still counts
    // Every expense of March lies in March: its 225 per 30 of its 31 days.
    EXPECT_MONEY(controller.monthlyRunRate(), 225.0 / 31 * 30);
    EXPECT_EQ(controller.biggestExpenseName(), "Water");
    EXPECT_MONEY(controller.biggestExpenseAmount(), 100);
}

// A name picked in any language is one slice of the by-name chart; a typed name is its own.
TEST_F(ExpenseReportTest, APickedNameIsOneSliceWhicheverLanguageItWasPickedIn)
{
    const QString rentAr = QString::fromUtf8("إيجارات (إيجارات المحل ، إيجارات المخزن)");
    // The three picked rentals add up to 200 of the 400 spent, which is 50 percent. The typed
    // "Rent" keeps its own 150, or 37.5 percent, and the bank costs have 50, or 12.5 percent.
    expense(rentAr, 100, "daily", "2024-03-01T09:00:00.000");
    expense("Rentals (Shop rent, warehouse rent)", 60, "daily", "2024-03-02T09:00:00.000");
    expense(QString::fromUtf8("Kira (Dükkan, depo)"), 40, "daily", "2024-03-03T09:00:00.000");
    expense("Rent", 150, "daily", "2024-03-04T09:00:00.000"); // typed: not the picked name
    expense(QString::fromUtf8("Banka Giderleri (Komisyonlar, transferler, banka ücretleri)"), 50, "daily", "2024-03-05T09:00:00.000");
    const ExpenseReportDataModel data = awaitTask(ReportsService::getExpensesReportData(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QStringList slices;
    for (const ExpenseByNamePointModel &p : data.byNamePoints)
        slices << p.expenseName + " " + QString::number(p.totalAmount) + " " + QString::number(p.sharePercent) + "%";
    // The bank costs were entered in Turkish but come back under the Arabic text, so a picked
    // name's slice doesn't carry the wording it was entered in.
    EXPECT_EQ(slices, (QStringList{rentAr + " 200 50%", "Rent 150 37.5%",
                                   QString::fromUtf8("مصاريف بنكية (عمولات ، تحويلات ، رسوم بنكية)") + " 50 12.5%"}));
}

// The rate spreads each expense over its window, adds up the part that lies inside the period,
// divides by the days of the period and multiplies by 30. The cases below work this through.
TEST(ExpenseRunRate, IsWhatThePeriodSpendsPerThirtyDaysNotEachEntryRepeatedDaily)
{
    // Builds the row through fromMap, so its window is worked out from the type and start date as
    // for a stored row. An end date is put in the map only when one is given.
    const auto row = [](double total, const QString &type, QDate start, std::optional<QDate> end = std::nullopt) {
        QVariantMap map{{"total_amount", total}, {"expense_type", type}, {"from_date", start.toString(Qt::ISODate) + "T00:00:00.000"}};
        if (end)
            map.insert("to_date", end->toString(Qt::ISODate) + "T00:00:00.000");
        return ExpenseReportRowModel::fromMap(map);
    };
    // Today is passed in, so the case without dates gives the same result whenever the test runs.
    const QDate today(2024, 4, 30);
    // The numbers are chosen to come out whole. Rent: 3100 over 31 days is 100 a day, so 3000.
    // One-offs: 62 / 31 * 30 = 60 and 31 / 31 * 30 = 30 on top. Clipped: 15 of April's 30 days
    // carry 1500, and 1500 / 15 * 30 is 3000 again. Open: 3660 over the 366 days of 2024 is 10 a
    // day, so 300. No rows give 0.
    const struct {
        const char *what;
        QList<ExpenseReportRowModel> rows;
        std::optional<QDate> from, to;
        double rate;
    } cases[] = {
        // A month's rent alone is its own monthly rate.
        {"rent", {row(3100, "monthly", QDate(2024, 3, 1))}, QDate(2024, 3, 1), QDate(2024, 3, 31), 3000},
        // A one-off and a daily entry count once, on their day, not on every day of the month.
        {"one-offs", {row(3100, "monthly", QDate(2024, 3, 1)), row(62, "", QDate(2024, 3, 9)), row(31, "daily", QDate(2024, 3, 10))},
         QDate(2024, 3, 1), QDate(2024, 3, 31), 3000 + 60 + 30},
        // A window that runs past the period counts its days inside it: half of April's rent in its first half.
        {"clipped", {row(3000, "monthly", QDate(2024, 4, 1))}, QDate(2024, 4, 1), QDate(2024, 4, 15), 3000},
        // Without dates, the first window day to the later of the last and today: a yearly 3660 over 2024.
        {"open", {row(3660, "yearly", QDate(2024, 1, 1))}, std::nullopt, std::nullopt, 300},
        {"none", {}, std::nullopt, std::nullopt, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(_ExpensesReportService::monthlyRunRate(c.rows, c.from, c.to, today), c.rate, 0.005) << c.what;
}

// These figures are worked out from the controller's observable values, so the test sets those
// directly and loads nothing. With no points the biggest expense is "-" and 0.
TEST_F(ExpenseReportTest, DerivedFiguresOfTheController)
{
    ExpenseReportController controller;
    EXPECT_EQ(controller.biggestExpenseName(), "-");
    EXPECT_EQ(controller.biggestExpenseAmount(), 0);
    controller.byNamePoints.set(named(8));
    // Eight names become the six largest and one entry under the given label, which adds up the
    // rest: 94 + 93 as the amount and 16 + 17 as the share.
    const QList<ExpenseByNamePointModel> top = controller.topByName("Other");
    ASSERT_EQ(top.size(), 7);
    EXPECT_EQ(top.last(), (ExpenseByNamePointModel{"Other", 94 + 93, 16 + 17}));
    // Six names fit as they are, so no "Other" entry is added.
    controller.byNamePoints.set(named(6));
    EXPECT_EQ(controller.topByName("Other"), named(6));

    // Without a from date the trend is the six months that end with the current one, here
    // September 2023 to February 2024 across the year's end. Months without a point still get a
    // place, so the single point of December lands at index 3.
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 2, 14), QTime(9, 0)); });
    controller.monthlyPoints.set({{"2023-12", 5}});
    QStringList keys;
    for (const ExpenseMonthlyPointModel &p : controller.monthlyTrend())
        keys << p.ym;
    EXPECT_EQ(keys, (QStringList{"2023-09", "2023-10", "2023-11", "2023-12", "2024-01", "2024-02"}));
    EXPECT_EQ(controller.monthlyTrend().at(3).totalAmount, 5);

    // With a from date the trend follows the points instead of the clock. No points give an empty
    // trend rather than a row of empty months.
    controller.fromDate.set(QDate(2023, 1, 1));
    controller.monthlyPoints.set({});
    EXPECT_TRUE(controller.monthlyTrend().isEmpty());
    // January 2023 to June 2024 is eighteen months, and only the last twelve are kept, so the
    // trend starts in July 2023. It ends with the last point, although that lies after the
    // February 2024 set as now.
    controller.monthlyPoints.set({{"2023-01", 1}, {"2023-05", 2}, {"2024-06", 3}});
    const QList<ExpenseMonthlyPointModel> trend = controller.monthlyTrend();
    ASSERT_EQ(trend.size(), 12);
    EXPECT_EQ(trend.first().ym, "2023-07");
    EXPECT_EQ(trend.last(), (ExpenseMonthlyPointModel{"2024-06", 3}));

    ExpenseReportRowModel a;
    a.expenseType = "weekly";
    ExpenseReportRowModel b;
    // The space and the capital are deliberate: types are compared trimmed and without regard to
    // case, so both rows match "WEEKLY" below.
    b.expenseType = " Weekly";
    b.expenseName = "second";
    controller.allRows.set({a, b});
    controller._applyExpenseTypeFilter();
    // The index lies past the two rows; currentRow() then gives the last row instead of reading
    // outside the list.
    controller.selectedIndex.set(5);
    EXPECT_EQ(controller.currentRow()->expenseName, "second");
    controller.typeFilter.set("WEEKLY");
    // Filtering again also puts the selection back to the first row, as the old index may not fit
    // the new list.
    controller._applyExpenseTypeFilter();
    EXPECT_EQ(controller.filteredRows.get().size(), 2);
    EXPECT_EQ(controller.selectedIndex.get(), 0);
}

// A failed load never throws to the caller. After a failed filter or reset the rows stay; a failed
// loadAll() leaves rows and types empty. In both cases the loading flag goes down.
TEST_F(ExpenseReportTest, LoadsFailQuietlyAndOnlyTheFirstEmpties)
{
    expense("Cleaning", 70, "weekly", "2024-03-01T09:00:00.000");
    ExpenseReportController controller;
    allowed(controller);
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.allRows.get().size(), 1);
    EXPECT_EQ(controller.expenseTypes.get(), (QStringList{"daily", "weekly", "monthly", "yearly"}));
    // Takes the database away, so every load from here on fails with the message checked below.
    awaitTask(PowerSyncManager::resetForTests());
    awaitTask(controller.applyFilters("", QDate(2024, 3, 1), std::nullopt));
    EXPECT_EQ(controller.errorMessage.get(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    EXPECT_EQ(controller.allRows.get().size(), 1);
    // The dates are cleared even though the reload behind the reset fails, and the earlier row is
    // still kept.
    awaitTask(controller.resetFilters());
    EXPECT_EQ(controller.allRows.get().size(), 1);
    EXPECT_FALSE(controller.fromDate.get());
    awaitTask(controller.loadAll());
    EXPECT_TRUE(controller.allRows.get().isEmpty());
    EXPECT_TRUE(controller.expenseTypes.get().isEmpty());
    EXPECT_FALSE(controller.isLoading.get());
}

// When two loads overlap, the one started last decides what is shown, whichever ends last. Both
// controllers are tested the same way, with a fetch that makes the first answer arrive late.
TEST_F(ExpenseReportTest, OverlappingLoadsShowTheLastRange)
{
    ExpenseReportController expenses;
    allowed(expenses);
    int calls = 0;
    expenses.fetchReport = [&calls](std::optional<QDate>, std::optional<QDate>) -> QCoro::Task<ExpenseReportDataModel> {
        // The number is taken before any wait, so it tells the order in which the loads started.
        // Only the first one sleeps, and its answer comes after the second one's.
        const int call = ++calls;
        ExpenseReportDataModel data;
        data.summary.registeredExpensesCount = call;
        if (call == 1)
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return data;
    };
    // QCoro tasks start running when called, so the older load is under way before the newer one
    // begins.
    auto older = expenses.applyFilters("", QDate(2024, 1, 1), QDate(2024, 1, 31));
    auto newer = expenses.applyFilters("", QDate(2024, 2, 1), QDate(2024, 2, 29));
    awaitTask(std::move(newer));
    // The older load is awaited as well, so its late answer has come in by the time the summary is
    // checked. A summary of 1 would mean it had overwritten the newer one.
    awaitTask(std::move(older));
    EXPECT_EQ(expenses.summary.get().registeredExpensesCount, 2);
    EXPECT_FALSE(expenses.isLoading.get());

    PerItemProfitabilityReportController items;
    items.canView = [] { return true; };
    int itemCalls = 0;
    items.fetchReport = [&itemCalls](std::optional<QDate>, std::optional<QDate>) -> QCoro::Task<PerItemProfitReportData> {
        const int call = ++itemCalls;
        PerItemProfitReportData data;
        data.summary.linesWithoutCost = call;
        if (call == 1)
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return data;
    };
    auto first = items.applyDateFilter(QDate(2024, 1, 1), QDate(2024, 1, 31));
    auto second = items.applyDateFilter(QDate(2024, 2, 1), QDate(2024, 2, 29));
    awaitTask(std::move(second));
    // The flag is already down when the newer load ends; the older one still on its way doesn't
    // keep the screen loading.
    EXPECT_FALSE(items.isLoading.get());
    awaitTask(std::move(first));
    EXPECT_EQ(items.summary.get().linesWithoutCost, 2);
    EXPECT_EQ(items.toDate.get(), QDate(2024, 2, 29));
}

// The right is asked again for every load. A denial sets the message and leaves no rows, and a
// later load with the right brings the row and clears the message.
TEST_F(ExpenseReportTest, ACashierGetsTheAccessDenial)
{
    expense("Cleaning", 70, "weekly", "2024-03-01T09:00:00.000");
    product("A", "Amoxil");
    order("s1", "purchase", 10, "2024-03-01T09:00:00.000");
    costedLine("s1", "A", 10, 1, 4);
    // No sign-in service: nobody holds the report rights.
    ExpenseReportController expenses;
    awaitTask(expenses.loadAll());
    EXPECT_EQ(expenses.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_TRUE(expenses.allRows.get().isEmpty());
    PerItemProfitabilityReportController items;
    awaitTask(items.loadAll());
    EXPECT_EQ(items.errorMessage.get(), AccessTexts::accessDeniedMessage());
    items.canView = [] { return true; };
    awaitTask(items.resetFilters());
    ASSERT_EQ(items.rows.get().size(), 1);
    EXPECT_TRUE(items.errorMessage.get().isEmpty());
    items.canView = [] { return false; }; // the operator changed on the shared terminal
    // The row loaded under the earlier right must go too, or the next operator would still see it.
    awaitTask(items.loadAll());
    EXPECT_TRUE(items.rows.get().isEmpty());
    EXPECT_FALSE(items.isLoading.get());
}

// The search works on the rows already fetched. It trims the text, ignores case and looks in both
// the name and the bar code.
TEST_F(ExpenseReportTest, PerItemSearchAndReset)
{
    PerItemProfitabilityReportController items;
    items.canView = [] { return true; };
    // The fetch ignores the range and returns the same three products, so differences in the rows
    // come from the search alone.
    items.fetchReport = [](std::optional<QDate>, std::optional<QDate>) -> QCoro::Task<PerItemProfitReportData> {
        PerItemProfitReportData data;
        data.rows = {PerItemProfitRowModel::fromMap({{"op_id", "a"}, {"product_name", "Panadol Extra"}, {"bar_code", "111"}}),
                     PerItemProfitRowModel::fromMap({{"op_id", "b"}, {"product_name", "Brufen"}, {"bar_code", "2PAN"}}),
                     PerItemProfitRowModel::fromMap({{"op_id", "c"}, {"product_name", "Cataflam"}})};
        co_return data;
    };
    awaitTask(items.applyDateFilter(QDate(2024, 1, 1), QDate(2024, 1, 31)));
    items.selectedIndex.set(2);
    // "pan" is found in the name of the first product and in the bar code "2PAN" of the second.
    // The third has neither. The selection goes back from 2 to 0, since the list got shorter.
    items.setSearchText("  pan ");
    ASSERT_EQ(items.rows.get().size(), 2);
    EXPECT_EQ(items.selectedIndex.get(), 0);
    // An index past the end gives the last of the found rows, and a search without results gives
    // no current row at all.
    items.selectedIndex.set(9);
    EXPECT_EQ(items.currentRow()->opId, "b");
    items.setSearchText("zzz");
    EXPECT_FALSE(items.currentRow());
    awaitTask(items.resetFilters());
    EXPECT_EQ(items.rows.get().size(), 3);
    EXPECT_FALSE(items.fromDate.get());
    EXPECT_TRUE(items.searchText.get().isEmpty());
}

// Controllers that hold one user's report data must be in AuthController's list, and their entry
// must really remove them from the registry. A controller missing from the list would stay built
// here.
TEST_F(ExpenseReportTest, BothControllersLeaveAtSignOutAndSwitch)
{
    Registry app;
    registerControllers(app, SettingsAccess::cache());
    // get() builds the controller on first use. Both must exist before the loop, or the hasBuilt()
    // checks would pass without anything having been removed.
    app.get<ExpenseReportController>();
    app.get<PerItemProfitabilityReportController>();
    QStringList ours;
    for (const AuthController::DataControllerEntry &entry : AuthController::dataControllers())
        if (entry.name == "ExpenseReportController" || entry.name == "PerItemProfitabilityReportController") {
            ours << entry.name;
            entry.tryDeleteAndReset(app);
        }
    EXPECT_EQ(ours.size(), 2);
    EXPECT_FALSE(app.hasBuilt<ExpenseReportController>());
    EXPECT_FALSE(app.hasBuilt<PerItemProfitabilityReportController>());
}
