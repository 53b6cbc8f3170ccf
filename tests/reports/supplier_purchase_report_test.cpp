// The supplier purchase report's controller with swapped sources: the initial load, the search, a
// chosen result, the filters and their reset, the chart period, failures and the report right.

#include "controllers/reports/supplier_purchase_report_controller.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/held_answers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Dates = SupplierPurchaseReportController::Dates;

// Throws from inside a coroutine. The co_return is never reached, but it is what makes the
// function a coroutine: the exception is then kept in the task and comes out where the controller
// awaits it, not at the call itself.
template <typename T>
QCoro::Task<T> failing(const char *message)
{
    throw std::runtime_error(message);
    co_return T{};
}

// The amounts follow from the invoice count at 100 each without a discount, so 3 invoices give a
// total and a net of 300.
SupplierPurchaseListItemModel row(const QString &id, const QString &name, double invoices = 1)
{
    return SupplierPurchaseListItemModel{id, name, invoices, invoices * 100, 0, invoices * 100};
}

// Reduces rows to their ids, so that a check covers which rows are shown and in what order.
QStringList ids(const QList<SupplierPurchaseListItemModel> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.supplierId;
    return out;
}

// The arguments of one rows query as the controller passed them; a part without a value means no
// bound or no supplier.
struct RowsCall {
    Dates from;
    std::optional<QString> supplierId;
    Dates to;
};

// Stands in for the report's queries and records the rows and chart calls. The functions set by
// attach hold a pointer to this object and read its fields on each call, so a test can change data
// or flags between loads, but the object must stay in place while the controller loads.
struct Sources {
    QList<SupplierPurchaseListItemModel> rows{row("s1", "Zeta Drugs"), row("s2", "alpha med"), row("s3", "Beta Pharma")};
    QList<SupplierPurchaseListItemModel> filtered{row("s2", "alpha med", 3)};
    SupplierPurchaseSummaryModel summary{7, 700, 10, 5};
    QList<SupplierPurchaseChartPointModel> points{{"10/03", 100, 10, 50, 40}};
    QList<RowsCall> rowCalls;
    QList<SupplierPurchaseChartPeriod> chartCalls;
    bool failSummary = false;
    bool failRows = false;
    bool failChart = false;

    void attach(SupplierPurchaseReportController &c)
    {
        c.canView = [] { return true; };
        c.fetchSummary = [this]() {
            return failSummary ? failing<SupplierPurchaseSummaryModel>("PowerSync not initialized.") : ready(summary);
        };
        // The options are built from the same rows as the unfiltered list, so both name the same
        // suppliers.
        c.fetchOptions = [this]() {
            QList<SupplierPurchaseSearchModel> options;
            for (const auto &r : rows)
                options << SupplierPurchaseSearchModel::fromListItem(r);
            return ready(options);
        };
        c.fetchRows = [this](Dates from, std::optional<QString> id, Dates to) {
            // Recorded before the failure check, so a query that fails is counted too.
            rowCalls.append({from, id, to});
            if (failRows)
                return failing<QList<SupplierPurchaseListItemModel>>("rows failed");
            // Any bound or id returns the fixed filtered list. Nothing is really filtered here, so
            // the tests check the passed arguments separately.
            return ready(from || id || to ? filtered : rows);
        };
        c.fetchChart = [this](SupplierPurchaseChartPeriod period) {
            chartCalls.append(period);
            if (failChart)
                return failing<QList<SupplierPurchaseChartPointModel>>("chart failed");
            return ready(points);
        };
    }
};

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

TEST(SupplierPurchaseController, InitialLoadSearchAndChosenResult)
{
    SupplierPurchaseReportController c;
    EXPECT_TRUE(c.isLoading.get()); // a new report shows its loading state
    Sources s;
    s.attach(c);
    // Typed before the first load, so the load has to apply a search text that is already there.
    c.onSearchChanged("  ");
    awaitTask(c.loadInitialData());
    EXPECT_FALSE(c.isLoading.get());
    EXPECT_EQ(c.summary.get().totalPurchaseValue, 700);
    EXPECT_EQ(c.supplierOptions.get().size(), 3);
    // The initial load asks for the chart once, with the daily period.
    EXPECT_EQ(s.chartCalls, QList<SupplierPurchaseChartPeriod>{SupplierPurchaseChartPeriod::daily});
    // A spaces-only search is no search: all rows in the query's order, no results offered.
    EXPECT_EQ(ids(c.visibleRows.get()), (QStringList{"s1", "s2", "s3"}));
    EXPECT_TRUE(c.searchResults.get().isEmpty());

    // A search matches inside the name in any case, never the id, and sorts by name.
    const QList<std::pair<QString, QStringList>> searches{
        {"A", {"s2", "s3", "s1"}}, {" PHARMA ", {"s3"}}, {"s1", {}}, {"", {"s1", "s2", "s3"}}};
    // "A" is in all three names, and sorting without regard to case gives alpha, Beta, Zeta; a
    // plain character comparison would put the lower-case "alpha med" last. "s1" finds nothing, as
    // it occurs only in an id.
    for (const auto &[text, expected] : searches) {
        c.onSearchChanged(text);
        EXPECT_EQ(ids(c.visibleRows.get()), expected) << text.toStdString();
        EXPECT_EQ(c.searchResults.get().size(), text.trimmed().isEmpty() ? 0 : expected.size());
    }

    c.onSearchChanged("a");
    // The results for "a" are s2, s3 and s1, so index 1 is Beta Pharma. Choosing it writes its
    // name into the search and closes the result list.
    c.selectSearchSupplier(c.searchResults.get().at(1));
    EXPECT_EQ(c.searchQuery.get(), "Beta Pharma");
    EXPECT_TRUE(c.searchResults.get().isEmpty());
    EXPECT_EQ(ids(c.visibleRows.get()), QStringList{"s3"});
    // A chosen supplier that has no row leaves the list empty and does not fall back to all rows.
    c.selectSearchSupplier(SupplierPurchaseSearchModel{"gone", "Gone"});
    EXPECT_TRUE(c.visibleRows.get().isEmpty());
    c.clearSearch();
    EXPECT_EQ(ids(c.visibleRows.get()), (QStringList{"s1", "s2", "s3"}));
}

TEST(SupplierPurchaseController, FiltersAndResetWithoutAQuery)
{
    SupplierPurchaseReportController c;
    Sources s;
    s.attach(c);
    awaitTask(c.loadInitialData());
    awaitTask(c.applySingleSupplierFilter(at(2024, 3, 1), SupplierPurchaseSearchModel{"s2", "alpha med"}, at(2024, 3, 10)));
    EXPECT_EQ(c.filterMode.get(), SupplierPurchaseFilterMode::supplier);
    // The first call came from the initial load, the second from the filter.
    ASSERT_EQ(s.rowCalls.size(), 2);
    EXPECT_EQ(s.rowCalls.last().supplierId, std::optional<QString>("s2"));
    EXPECT_EQ(s.rowCalls.last().from, std::optional<QDateTime>(at(2024, 3, 1)));
    EXPECT_EQ(c.visibleRows.get().first().numberOfInvoices, 3);
    // The filter replaces the visible rows only; the first rows are kept for the reset.
    EXPECT_EQ(c.initialRows.get().size(), 3);

    awaitTask(c.applySuppliersFilter(std::nullopt, at(2024, 3, 10)));
    EXPECT_EQ(c.filterMode.get(), SupplierPurchaseFilterMode::suppliers);
    // Filtering over all suppliers drops the supplier chosen before, so its id is not sent along.
    EXPECT_FALSE(c.selectedSupplier.get().has_value());
    EXPECT_FALSE(s.rowCalls.last().supplierId.has_value());

    // The reset brings back the first rows, even when the data changed, without a query.
    s.rows = {row("new", "New")};
    c.resetFilters();
    // Still three calls: the initial load and the two filters. A new query would have returned the
    // row "new".
    EXPECT_EQ(s.rowCalls.size(), 3);
    EXPECT_EQ(ids(c.visibleRows.get()), (QStringList{"s1", "s2", "s3"}));
    EXPECT_FALSE(c.fromDate.get().has_value());
    EXPECT_FALSE(c.toDate.get().has_value());
}

TEST(SupplierPurchaseController, FailuresEmptyOnlyWhatTheirLoadFills)
{
    SupplierPurchaseReportController c;
    Sources s;
    s.attach(c);
    s.failSummary = true;
    awaitTask(c.loadInitialData());
    EXPECT_EQ(c.error.get(), "PowerSync not initialized.");
    EXPECT_TRUE(c.isBlank());
    // The options' own query would succeed, but a failed summary leaves them empty as well.
    EXPECT_TRUE(c.supplierOptions.get().isEmpty());
    EXPECT_FALSE(c.isLoading.get());

    s.failSummary = false;
    awaitTask(c.loadInitialData());
    // A load that succeeds clears the message of the one before.
    EXPECT_TRUE(c.error.get().isEmpty());
    s.failChart = true;
    awaitTask(c.refreshChartPeriod(SupplierPurchaseChartPeriod::monthly));
    // The chosen period stays selected when its load fails; only the points are emptied.
    EXPECT_EQ(c.chartPeriod.get(), SupplierPurchaseChartPeriod::monthly);
    EXPECT_TRUE(c.chartPoints.get().isEmpty());
    EXPECT_EQ(c.error.get(), "chart failed");
    EXPECT_EQ(c.visibleRows.get().size(), 3);
    EXPECT_EQ(c.summary.get().numberOfInvoices, 7);
    EXPECT_FALSE(c.isChartLoading.get());

    s.failRows = true;
    awaitTask(c.applySuppliersFilter(at(2024, 1, 1), std::nullopt));
    EXPECT_EQ(c.error.get(), "rows failed");
    EXPECT_TRUE(c.visibleRows.get().isEmpty());
    EXPECT_EQ(c.summary.get().numberOfInvoices, 7); // the data left on screen keep the report shown
    EXPECT_FALSE(c.isBlank());
    EXPECT_FALSE(c.isRowsLoading.get());
}

TEST(SupplierPurchaseController, OnlyTheLatestRowAndChartLoadsFillTheReport)
{
    SupplierPurchaseReportController c;
    Sources s;
    s.attach(c);
    awaitTask(c.loadInitialData());
    // Swapped in after the initial load, which has already finished with the plain sources. From
    // here on each answer waits until the test releases it by its index, counted from 0 in the
    // order of the calls.
    Held<QList<SupplierPurchaseListItemModel>> rows;
    Held<QList<SupplierPurchaseChartPointModel>> charts;
    c.fetchRows = [&](Dates, std::optional<QString>, Dates) { return rows.next(); };
    c.fetchChart = [&](SupplierPurchaseChartPeriod) { return charts.next(); };
    int done = 0;
    // Two rows loads and two chart loads are started before any is answered, so each later one
    // overtakes the one before it.
    QCoro::connect(c.applySuppliersFilter(at(2024, 1, 1), std::nullopt), &c, [&] { ++done; });
    QCoro::connect(c.applySuppliersFilter(at(2024, 2, 1), std::nullopt), &c, [&] { ++done; });
    QCoro::connect(c.refreshChartPeriod(SupplierPurchaseChartPeriod::weekly), &c, [&] { ++done; });
    QCoro::connect(c.refreshChartPeriod(SupplierPurchaseChartPeriod::yearly), &c, [&] { ++done; });
    rows.release(1, {row("newer", "Newer")});
    charts.release(1, {{"2024", 1, 0, 0, 1}});
    // Waits for the two newer loads, so that the older answers surely arrive after them.
    ASSERT_EVENTUALLY(done == 2);
    rows.release(0, {row("older", "Older")});
    // A late failure must be dropped like a late answer, without emptying the newer points or
    // setting the error.
    charts.fail(0, std::make_exception_ptr(std::runtime_error("late failure")));
    // The checks have to wait for all four loads; earlier, the late answers might not have reached
    // the controller yet.
    ASSERT_EVENTUALLY(done == 4);
    EXPECT_EQ(ids(c.visibleRows.get()), QStringList{"newer"});
    EXPECT_EQ(c.chartPoints.get().first().label, "2024");
    EXPECT_TRUE(c.error.get().isEmpty());
    EXPECT_FALSE(c.isRowsLoading.get());
    EXPECT_FALSE(c.isChartLoading.get());
}

TEST(SupplierPurchaseController, WithoutTheSuppliersRightNothingIsQueried)
{
    SupplierPurchaseReportController c;
    Sources s;
    s.attach(c);
    // Must come after attach, which grants the right.
    c.canView = [] { return false; };
    awaitTask(c.loadInitialData());
    awaitTask(c.applySuppliersFilter(std::nullopt, std::nullopt));
    awaitTask(c.refreshChartPeriod(SupplierPurchaseChartPeriod::weekly));
    EXPECT_TRUE(s.rowCalls.isEmpty());
    EXPECT_TRUE(s.chartCalls.isEmpty());
    EXPECT_FALSE(c.error.get().isEmpty());
    // A new controller starts out loading, so a refused load has to end that state as well.
    EXPECT_FALSE(c.isLoading.get());
}
