// The supplier page's goods-movement tab: its controller with a swapped source, the percentage and
// export texts, the payments strip, and the tab on screen.

#include "party_screen_fixture.h"
#include "support/eventually.h"

#include "controllers/reports/supplier_sell_through_controller.h"
#include "core/utils/clock.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "support/await_task.h"
#include "support/held_answers.h"
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"
#include "views/reports/screens/supplier_reports/widgets/supplier_payments_strip.h"
#include "views/reports/supplier_purchase_gap_sheet.h"
#include "views/reports/widgets/report_filling_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

using Dates = SupplierSellThroughController::Dates;

// Builds one row whose remaining and value fields follow from the counts. row("Brufen", "777", 8,
// 2) has 6 remaining, a bought value of 16 and a sold value of 4, since each unit counts as 2.
SupplierSellThroughRowModel row(const QString &name, const QString &barcode, double bought, double sold, double back = 0,
                                double other = 0)
{
    SupplierSellThroughRowModel r;
    r.itemName = name;
    r.barcode = barcode;
    r.bought = bought;
    r.sold = sold;
    r.returnedToSupplier = back;
    r.otherOut = other;
    // Subtracting doubles can end a hair away from zero, and more can go out than was bought.
    // Anything up to 0.000001, negative results included, becomes exactly 0.
    const double left = bought - sold - back - other;
    r.remaining = left > 0.000001 ? left : 0;
    r.boughtValue = bought * 2;
    r.soldValue = sold * 2;
    return r;
}

// Wraps rows into a whole answer. Purchases and payments reach the settlement alone, and the
// purchase gap keeps its default, which is why no gap line is expected for these answers.
SupplierSellThroughData dataOf(QList<SupplierSellThroughRowModel> rows, double purchases = 0, double paid = 0)
{
    SupplierSellThroughData d;
    d.rows = std::move(rows);
    // The summary reads d.rows, not the parameter, which has been moved from by now and may be
    // empty.
    d.summary = SupplierSellThroughSummaryModel::fromRows(d.rows);
    d.settlement.windowPurchases = purchases;
    d.settlement.appliedPayments = paid;
    return d;
}

// A source whose load fails. The co_return after the throw is never reached, but it makes this
// function a coroutine, so the exception is kept in the task and comes out where the task is
// awaited, not at the call.
QCoro::Task<SupplierSellThroughData> failing()
{
    throw std::runtime_error("database closed");
    co_return SupplierSellThroughData{};
}

} // namespace

TEST(SupplierSellThroughTexts, PercentCellsAndExportTitles)
{
    // Shares are shown with one decimal, and a zero decimal is dropped. 0.0004 is 0.04 percent and
    // reads 0%, while 0.0005 is 0.05 percent and rounds up to 0.1%.
    const QList<std::pair<double, QString>> shares{{0.5, "50%"},   {1.0 / 3, "33.3%"}, {0.0004, "0%"}, {0.0005, "0.1%"},
                                                   {1, "100%"},    {0, "0%"},          {2.0 / 3, "66.7%"}};
    for (const auto &[share, text] : shares)
        EXPECT_EQ(sellThroughPercent(share), text) << share;

    // The expected titles below are English, so the language is set before the first of them is
    // built.
    LanguageScope english{AppLanguage::English};
    // Bought 10, sold 4, 1 back to the supplier and 5 otherwise: nothing left, 40% sold.
    EXPECT_EQ(supplierSellThroughCells(row("Panadol", "", 10, 4, 1, 5)),
              (QStringList{"Panadol", "-", "10", "4", "1", "5", "0", "40%"}));
    // One sold of three bought gives 1/3, so the last cell is the same text as the percentage
    // function gives for it.
    EXPECT_EQ(supplierSellThroughCells(row("", "622", 3, 1)).last(), "33.3%");
    // A missing name becomes a dash even when the row has a barcode; the barcode does not stand in
    // for it.
    EXPECT_EQ(supplierSellThroughCells(row("", "622", 0, 0)).mid(0, 1), QStringList{"-"});
    // With nothing bought there is no share to divide out, and the cell must still read 0%.
    EXPECT_EQ(supplierSellThroughCells(row("x", "", 0, 0)).last(), "0%");

    // Without either date the title says so in words. With a start alone the range keeps its dash
    // and leaves the end blank.
    EXPECT_EQ(supplierSellThroughExportTitle(std::nullopt, "Acme", std::nullopt), "Supplier goods movement - Acme - All time");
    EXPECT_EQ(supplierSellThroughExportTitle(QDate(2024, 3, 1), "Acme", std::nullopt), "Supplier goods movement - Acme (01/03/2024 - )");
    EXPECT_EQ(supplierSellThroughExportTitle(QDate(2024, 3, 1), "Acme", QDate(2024, 3, 9)),
              "Supplier goods movement - Acme (01/03/2024 - 09/03/2024)");
    // One column for each of the eight cells compared above; a new cell needs its column too.
    EXPECT_EQ(supplierSellThroughColumns().size(), 8);

    // The export keeps every row, in the order asked.
    const QList<QStringList> exported =
        supplierSellThroughExportRows({row("beta", "", 2, 1), row("Alpha", "", 2, 2)}, SupplierSellThroughSort::nameAsc);
    // Stops the test here on a wrong size, since at(0) on an empty list would abort the whole run.
    ASSERT_EQ(exported.size(), 2);
    // beta was passed in first, so Alpha in front shows that the sort was applied.
    EXPECT_EQ(exported.at(0).first(), "Alpha");
}

namespace {

// Resets the clock in TearDown because the hook outlives a test, and TearDown also runs when an
// ASSERT leaves the test body early.
class SellThroughControllerTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::setNowForTesting(nullptr); }
};

} // namespace

TEST_F(SellThroughControllerTest, PresetsGiveTheirDaysAndLoadTheSupplier)
{
    // The date is fixed so that the presets have known days. The week starts on Saturday here:
    // from Friday 12 July it reaches back to Saturday 6 July, a full seven days.
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 7, 12), QTime(15, 0)); }); // a Friday
    SupplierSellThroughController c("s1");
    QList<std::tuple<QString, Dates, Dates>> calls;
    // Records what the controller asks for and answers at once. The first-rows callback is left
    // unused, so these loads have no partial stage.
    c.fetchSellThrough = [&](QString id, Dates from, Dates to, SupplierSellThroughFirstRows) {
        calls.append({id, from, to});
        return ready(dataOf({row("A", "", 4, 1)}, 100, 40));
    };
    struct Case {
        QString key;
        Dates from;
        Dates to;
    };
    const QList<Case> cases{{"today", QDate(2024, 7, 12), QDate(2024, 7, 12)},
                            {"thisWeek", QDate(2024, 7, 6), QDate(2024, 7, 12)},
                            {"thisMonth", QDate(2024, 7, 1), QDate(2024, 7, 12)},
                            {"allTime", std::nullopt, std::nullopt}};
    for (const Case &k : cases) {
        // Waiting for the task to end means that calls.last() belongs to this preset and not to
        // the one before.
        awaitTask(c.applyPreset(k.key));
        EXPECT_EQ(c.presetKey.get(), k.key);
        EXPECT_EQ(std::get<1>(calls.last()), k.from) << k.key.toStdString();
        EXPECT_EQ(std::get<2>(calls.last()), k.to) << k.key.toStdString();
    }
    EXPECT_EQ(std::get<0>(calls.last()), "s1");
    // Four loads have answered with one row each. A single row here shows that an answer replaces
    // the earlier rows and is not added to them.
    EXPECT_EQ(c.rows.get().size(), 1);
    EXPECT_EQ(c.summary.get().itemCount, 1);
    EXPECT_DOUBLE_EQ(c.settlement.get().appliedPayments, 40);
    EXPECT_FALSE(c.isLoading.get());

    // A custom range may be open at one end; the missing end stays empty and is not filled with
    // today.
    awaitTask(c.applyCustomRange(QDate(2024, 3, 1), std::nullopt));
    EXPECT_EQ(c.presetKey.get(), "custom");
    EXPECT_EQ(c.from.get(), Dates(QDate(2024, 3, 1)));
    EXPECT_EQ(c.to.get(), std::nullopt);
    awaitTask(c.resetPeriod());
    EXPECT_EQ(c.presetKey.get(), "allTime");
    EXPECT_EQ(c.from.get(), std::nullopt);
    // Four presets, one custom range and one reset make six loads, so each change of period asks
    // the source exactly once.
    EXPECT_EQ(calls.size(), 6);
}

// Two rules of load() are checked: a failure leaves no figures of the earlier answer behind, and
// an answer that has been overtaken by a newer request is dropped.
TEST_F(SellThroughControllerTest, AFailureEmptiesEverythingAndOnlyTheNewestLoadWrites)
{
    SupplierSellThroughController c("s1");
    c.fetchSellThrough = [](QString, Dates, Dates, SupplierSellThroughFirstRows) { return ready(dataOf({row("A", "", 4, 1)}, 100, 40)); };
    awaitTask(c.load());
    // A filled state has to come first, otherwise the empty lists after the failure would prove
    // nothing.
    ASSERT_EQ(c.rows.get().size(), 1);
    c.fetchSellThrough = [](QString, Dates, Dates, SupplierSellThroughFirstRows) { return failing(); };
    awaitTask(c.load());
    // The exception's own message becomes the error text.
    EXPECT_EQ(c.error.get(), "database closed");
    EXPECT_TRUE(c.rows.get().isEmpty());
    EXPECT_EQ(c.summary.get(), SupplierSellThroughSummaryModel::zero);
    EXPECT_EQ(c.settlement.get(), SupplierSettlement{});
    EXPECT_EQ(c.purchaseGap.get(), SupplierPurchaseGap{});

    // "today" then "thisMonth" quickly: the older answer, arriving last, changes nothing.
    Held<SupplierSellThroughData> held;
    // Each request now stays open until the test answers it by its index, counted in the order of
    // asking.
    c.fetchSellThrough = [&](QString, Dates, Dates, SupplierSellThroughFirstRows) { return held.next(); };
    // The task is started without waiting for it. awaitTask would never return here, because the
    // answer is released further down.
    QCoro::connect(c.applyPreset("today"), &c, [] {});
    QCoro::connect(c.applyPreset("thisMonth"), &c, [] {});
    // Both requests reach the source without a turn of the event loop, so index 0 is "today" and
    // index 1 is "thisMonth".
    ASSERT_EQ(held.answers.size(), 2);
    // Starting a load clears the error left by the failed one, before any answer is in.
    EXPECT_TRUE(c.error.get().isEmpty());
    held.release(1, dataOf({row("Month", "", 1, 1)}));
    ASSERT_EVENTUALLY(c.rows.get().size() == 1);
    EXPECT_FALSE(c.isLoading.get());
    held.release(0, dataOf({row("Today", "", 1, 1), row("Other", "", 1, 0)}));
    // Nothing should change, so there is no condition to wait for. A few turns of the event loop
    // give the late answer its chance to do harm before the state is compared.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(c.rows.get().size(), 1);
    EXPECT_EQ(c.rows.get().first().itemName, "Month");
    EXPECT_EQ(c.presetKey.get(), "thisMonth");

    // While the newest load runs, the loading flag stays on even when an older one ends.
    QCoro::connect(c.applyPreset("today"), &c, [] {});
    QCoro::connect(c.applyPreset("thisWeek"), &c, [] {});
    // The held list keeps counting, so "today" is now index 2 and "thisWeek" index 3. The
    // overtaken one ends first.
    held.release(2, dataOf({}));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(c.isLoading.get());
    // The newest load ends in failure, and that still has to switch the loading flag off and set
    // the error.
    held.fail(3, std::make_exception_ptr(std::runtime_error("late failure")));
    ASSERT_EVENTUALLY(!c.isLoading.get());
    EXPECT_EQ(c.error.get(), "late failure");
}

namespace {

// Puts the tab on screen with a source and an exporter that answer from memory. A test sets answer
// before it places the tab, because loading starts without a further call, and then reads loads,
// exportedRows and exportTitles.
class SellThroughScreenTest : public PartyScreenTest {
protected:
    SupplierSellThroughData answer;
    int loads = 0;
    QList<QList<QStringList>> exportedRows;
    QStringList exportTitles;

    void SetUp() override
    {
        PartyScreenTest::SetUp();
        publish({"item_reports_export"});
        // answer is read anew on each load, so a change to it shows at the next reload.
        SupplierSellThroughTab::sourceForTests() = [this](QString, Dates, Dates, SupplierSellThroughFirstRows) {
            ++loads;
            return ready(answer);
        };
        // Keeps the rows and the title of an export and drops its other arguments, then reports
        // success.
        SalesPeriodReportParts::exporterForTests() = [this](QString, QString, QStringList, QList<QStringList> rows,
                                                           QString title) -> QCoro::Task<ExportResult> {
            exportedRows.append(rows);
            exportTitles.append(title);
            // The outer lambda is a plain function that records first and then returns a task. The
            // inner coroutine captures nothing, so it does not depend on a lambda object that is
            // gone before it is awaited.
            return []() -> QCoro::Task<ExportResult> { co_return ExportResult{true, false, std::nullopt}; }();
        };
    }
    void TearDown() override
    {
        PartyScreenTest::TearDown();
        // The hook is shared by all tabs and its lambda holds this fixture, so it must not outlive
        // the test.
        SupplierSellThroughTab::sourceForTests() = nullptr;
    }
    // The table has to be on screen, because the result of find is used unchecked. The waits below
    // therefore test the controller's state before they call this.
    int tableRows() const { return find<TableSection>("lowerSectionTable")->table()->model()->dataRowCount(); }
};

} // namespace

TEST_F(SellThroughScreenTest, ASupplierWithoutPurchasesShowsZerosTheMessageAndOneDashRow)
{
    auto *tab = place(new SupplierSellThroughTab("s1", "Acme"));
    // Exactly one payments strip means that no second page with a strip of its own is present, so
    // the lookups by name below cannot hit the wrong page.
    ASSERT_EVENTUALLY(loads == 1 && !tab->controller()->isLoading.get() && tab->findChildren<SupplierPaymentsStrip *>().size() == 1 &&
                      find<QLabel>("sellThroughEmptyNote") && find<QLabel>("sellThroughEmptyNote")->isVisible());
    EXPECT_EQ(find<QLabel>("sellThroughEmptyNote")->text(), "No purchases from this supplier in this period");
    // The model holds no items; the one row counted is the row of dashes.
    EXPECT_EQ(tableRows(), 1);
    // No purchases means a paid share of 0, not a division by zero.
    EXPECT_EQ(find<QLabel>("paidShareText")->text(), "0% paid");
    EXPECT_FALSE(find<QWidget>("supplierGapLine"));
    EXPECT_TRUE(find<QWidget>("sellThroughSummary"));
    // Beside the figures, how "Sold" is counted.
    ASSERT_TRUE(find<QLabel>("sellThroughFifoNote"));
    EXPECT_TRUE(find<QLabel>("sellThroughFifoNote")->isVisible());
    EXPECT_EQ(find<QLabel>("sellThroughFifoNote")->text(), SupplierSellThroughTab::_fifoNote());
}

TEST_F(SellThroughScreenTest, ASearchNarrowsTheTableNotTheExportAndTheSortOrdersBoth)
{
    // The sold shares are 40%, 25% and 100%, which puts Brufen first. The 150 paid exceeds the 100
    // purchased on purpose.
    answer = dataOf({row("Panadol", "622100", 10, 4, 1, 5), row("Brufen", "777", 8, 2), row("Aspirin", "888", 5, 5)}, 100, 150);
    auto *tab = place(new SupplierSellThroughTab("s1", "Acme"));
    // Once the page of the answer is the only one left.
    ASSERT_EVENTUALLY(tab->controller()->rows.get().size() == 3 && tab->findChildren<SupplierPaymentsStrip *>().size() == 1 &&
                      tableRows() == 3);
    // Lowest sold share first.
    EXPECT_EQ(tab->shownRows().first().itemName, "Brufen");
    EXPECT_EQ(find<QLabel>("paidShareText")->text(), "100% paid"); // paid above the purchases

    // The blanks around the typed text are ignored, and 622 is found in the barcode 622100.
    QTest::keyClicks(tab->searchField(), " 622 ");
    ASSERT_EVENTUALLY(tab->shownRows().size() == 1);
    EXPECT_EQ(tab->shownRows().first().itemName, "Panadol");
    // Keys are added to what is already there, so the search is now " 622 zz" and matches no item.
    QTest::keyClicks(tab->searchField(), "zz");
    ASSERT_EVENTUALLY(tab->shownRows().isEmpty() && find<QLabel>("sellThroughEmptyNote")->isVisible());
    EXPECT_EQ(find<QLabel>("sellThroughEmptyNote")->text(), "No items found");
    EXPECT_EQ(tableRows(), 1);
    EXPECT_EQ(tab->controller()->summary.get().itemCount, 3); // the cards do not follow the search

    tab->setSort(SupplierSellThroughSort::nameAsc);
    EXPECT_EQ(tab->searchField()->text(), " 622 zz"); // a redraw keeps what was typed
    // The export starts while the search matches nothing, so its three rows can only come from the
    // full list. The sort chosen above puts Aspirin first.
    QCoro::connect(tab->_handleExport("pdf"), tab, [] {});
    ASSERT_EVENTUALLY(exportedRows.size() == 1);
    ASSERT_EQ(exportedRows.first().size(), 3);
    EXPECT_EQ(exportedRows.first().first().first(), "Aspirin");
    EXPECT_EQ(exportTitles.first(), "Supplier goods movement - Acme - All time");
}

TEST_F(SellThroughScreenTest, PresetChipsReloadAndAFailureShowsRetry)
{
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 3, 8), QTime(12, 0)); });
    auto *tab = place(new SupplierSellThroughTab("s1", "Acme"));
    ASSERT_EVENTUALLY(loads == 1 && find<QPushButton>("preset_thisMonth"));
    QTest::mouseClick(find<QPushButton>("preset_thisMonth"), Qt::LeftButton);
    ASSERT_EVENTUALLY(loads == 2 && find<QLabel>("salesPeriodRange"));
    // The label has one character in front of the dates. The range itself is 10 + 3 + 10 = 23
    // characters long.
    EXPECT_EQ(find<QLabel>("salesPeriodRange")->text().mid(1, 23), "01/03/2024 - 08/03/2024");
    EXPECT_EQ(tab->controller()->presetKey.get(), "thisMonth");

    // The tab already exists, so the function is replaced on its controller. It goes on counting,
    // which makes the failed load number 3.
    tab->controller()->fetchSellThrough = [this](QString, Dates, Dates, SupplierSellThroughFirstRows) {
        ++loads;
        return failing();
    };
    QCoro::connect(tab->controller()->load(), tab, [] {});
    ASSERT_EVENTUALLY(find<QPushButton>("salesReportRetry") != nullptr);
    EXPECT_EQ(find<QLabel>("salesReportErrorText")->text(), "database closed");
    // The working source has to be back before Retry is clicked, or the retry would fail as well.
    tab->controller()->fetchSellThrough = [this](QString, Dates, Dates, SupplierSellThroughFirstRows) {
        ++loads;
        return ready(answer);
    };
    QTest::mouseClick(find<QPushButton>("salesReportRetry"), Qt::LeftButton);
    // First load, preset, failure and retry make four.
    ASSERT_EVENTUALLY(loads == 4 && find<QPushButton>("salesReportRetry") == nullptr);
    Clock::setNowForTesting(nullptr);
}

TEST_F(SellThroughScreenTest, TheStripFillsByThePaidShareAndItsGapLineOpensTheSheet)
{
    struct Case {
        double purchases;
        double paid;
        double ratio;
    };
    // The ratio stays between 0 and 1: no purchases give 0, 150 of 100 is cut to 1, 25 of 100 is
    // 0.25, and a negative payment of -10 gives 0.
    for (const Case &k : QList<Case>{{0, 50, 0}, {100, 150, 1}, {100, 25, 0.25}, {100, -10, 0}}) {
        SupplierSettlement s;
        s.windowPurchases = k.purchases;
        s.appliedPayments = k.paid;
        EXPECT_DOUBLE_EQ(SupplierPaymentsStrip::paidRatio(s), k.ratio) << k.purchases << " " << k.paid;
    }

    SupplierSettlement s;
    s.windowPurchases = 200;
    s.appliedPayments = 50;
    s.soldValue = 120;
    // A default gap has nothing to explain, so the strip is built without its gap line.
    auto *plain = place(new SupplierPaymentsStrip(s, SupplierPurchaseGap{}, "25%"));
    EXPECT_FALSE(plain->findChild<QWidget *>("supplierGapLine"));
    // The sentence goes on with an amount, so just its first 18 characters, the fixed words, are
    // compared.
    EXPECT_EQ(plain->findChild<QLabel *>("invoicesWorthText")->text().left(18), "of invoices worth ");

    SupplierPurchaseGap gap;
    // Purchases exceed the invoices by 11500 - 10000 = 1500 cents, all of it tax. A difference
    // that is not zero brings up the line.
    gap.purchasesCents = 11500;
    gap.invoicesCents = 10000;
    gap.taxCents = 1500;
    auto *withGap = place(new SupplierPaymentsStrip(s, gap, "25%"));
    auto *line = withGap->findChild<QWidget *>("supplierGapLine");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->findChild<QLabel *>("supplierGapText")->text().startsWith("Difference from purchases: "));
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<SupplierPurchaseGapSheet *>("supplierPurchaseGapSheet") != nullptr);
}

// The first rows show while the rest are read: the table, the filling bar and a search typed
// meanwhile; the whole answer then takes their place, the search kept.
TEST_F(SellThroughScreenTest, TheFirstRowsShowWhileTheRestAreReadAndASearchTypedMeanwhileStays)
{
    Held<SupplierSellThroughData> held;
    SupplierSellThroughTab::sourceForTests() = [&](QString, Dates, Dates, SupplierSellThroughFirstRows firstRows) {
        ++loads;
        // The partial rows are handed over before the task is even returned, so the controller
        // must take them while its load is still open.
        firstRows(dataOf({row("Panadol", "622100", 10, 4), row("Brufen", "777", 8, 2)}, 100, 40));
        return held.next();
    };
    auto *tab = place(new SupplierSellThroughTab("s1", "Acme"));
    SupplierSellThroughController *c = tab->controller();
    // Looked up again at each use, so that no pointer is kept across a redraw of the page.
    const auto bar = [this] { return find<ReportFillingBar>("report_filling"); };
    // The two flags differ: loading ends as soon as there is something to show, filling lasts
    // until the whole answer is in.
    ASSERT_EVENTUALLY(c->isFilling.get() && !c->isLoading.get() && tableRows() == 2 && bar() && bar()->isVisible());
    EXPECT_EQ(held.answers.size(), 1);
    EXPECT_EQ(find<QLabel>("paidShareText")->text(), "40% paid");

    // The UI thread turns while the rest is read: keys reach the search.
    tab->searchField()->setFocus();
    // "br" finds Brufen regardless of case now, and will also match Bronchicum once the rest
    // arrives.
    QTest::keyClicks(tab->searchField(), "br");
    ASSERT_EVENTUALLY(tab->shownRows().size() == 1);
    EXPECT_EQ(tab->shownRows().first().itemName, "Brufen");

    // The whole answer repeats the two first rows. Three rows afterwards, not five, show that it
    // replaces them.
    held.release(0, dataOf({row("Panadol", "622100", 10, 4), row("Brufen", "777", 8, 2), row("Bronchicum", "999", 6, 6)}, 100, 40));
    // The search is applied to the new rows as well: Brufen and Bronchicum match, Panadol does
    // not.
    ASSERT_EVENTUALLY(!c->isFilling.get() && tab->shownRows().size() == 2);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(c->rows.get().size(), 3);
    EXPECT_EQ(c->summary.get().itemCount, 3);
    EXPECT_EQ(tab->searchField()->text(), "br");
    // The export reads every row.
    QCoro::connect(tab->_handleExport("pdf"), tab, [] {});
    ASSERT_EVENTUALLY(exportedRows.size() == 1);
    EXPECT_EQ(exportedRows.first().size(), 3);
}
