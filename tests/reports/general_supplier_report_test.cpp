// The general supplier report: its controller with swapped sources, the export table and the screen.

#include "party_screen_fixture.h"

#include "bindings/registry.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/widgets/my_text_field.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/await_task.h"
#include "support/held_answers.h"
#include "support/language_switch.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"
#include "core/routers/app_navigator.h"
#include "views/reports/widgets/report_export_menu_button.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QScopeGuard>
#include <QTest>

#include <stdexcept>

namespace {

// Export texts are compared in English whatever language is active.
constexpr AppLanguage kEn = AppLanguage::English;

SupplierListItemModel supplier(const QString &id, const QString &name, double net, double balance = 0)
{
    return SupplierListItemModel{id, name, net, balance};
}

// A point without a name takes its id as the name, so tests that look only at amounts can leave it
// out.
SupplierPurchasePointModel point(const QString &id, double net, const QString &name = {})
{
    return SupplierPurchasePointModel{id, name.isEmpty() ? id : name, net};
}

// Gives midnight of the day, as the period setters take date-times while the checks compare only
// dates.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Canned answers for a controller, in place of database reads. The fetchers read these fields at
// call time, so a test can change them between two loads. The defaults carry the awkward cases: a
// name with outer spaces, a blank name, a zero point and a negative one.
struct Sources {
    QList<SupplierListItemModel> list{supplier("s1", " Acme Pharma ", 500, 10), supplier("s2", "", 300, -5)};
    GeneralSupplierSummaryModel summary{800, 100, 50, 12};
    QList<SupplierPurchasePointModel> points{point("s1", 500), point("s3", 0), point("s2", -20)};
    // Records the range of each summary request. An empty list shows that no summary was asked
    // for.
    QList<std::pair<QDate, QDate>> summaryCalls;
    bool failList = false;

    // The functions set here keep a pointer to this object, so it must be alive whenever the
    // controller loads. A test that wants its own canView or fetcher has to set it after this
    // call, or it is overwritten.
    void attach(GeneralSupplierReportController &c)
    {
        c.canView = [] { return true; };
        c.fetchSuppliers = [this](QDate, QDate) -> QCoro::Task<QList<SupplierListItemModel>> {
            // The failure is raised inside a coroutine, so it reaches the controller when the task
            // is awaited, like a failed read, and not as a throw from the call itself. The
            // co_return after the throw is never reached, but it is what makes the lambda a
            // coroutine.
            if (failList)
                return []() -> QCoro::Task<QList<SupplierListItemModel>> {
                    throw std::runtime_error("list failed");
                    co_return {};
                }();
            return ready(list);
        };
        c.fetchSummary = [this](QDate from, QDate to) -> QCoro::Task<GeneralSupplierSummaryModel> {
            summaryCalls.append({from, to});
            return ready(summary);
        };
        c.fetchPoints = [this](QDate, QDate) { return ready(points); };
    }
};

class SupplierControllerTest : public ::testing::Test {
protected:
    // The test clock is shared by the whole process, so a fixed time left behind would leak into
    // later tests.
    void TearDown() override { Clock::setNowForTesting(nullptr); }
};

} // namespace

TEST_F(SupplierControllerTest, PresetsAndCustomPeriods)
{
    // Weeks start on Saturday. 6 July 2024 is a Saturday and starts its own week, Friday 12 July
    // still belongs to that week, and Monday 1 July reaches back over the month's end to 29 June.
    const QList<std::pair<QDate, QDate>> weeks{
        {QDate(2024, 7, 6), QDate(2024, 7, 6)}, {QDate(2024, 7, 12), QDate(2024, 7, 6)}, {QDate(2024, 7, 1), QDate(2024, 6, 29)}};
    for (const auto &[today, start] : weeks) {
        Clock::setNowForTesting([today] { return QDateTime(today, QTime(15, 0)); });
        const SupplierDateRange r = GeneralSupplierReportController::presetRange("thisWeek");
        EXPECT_EQ(r.start.date(), start) << today.toString().toStdString();
        EXPECT_EQ(r.end.date(), today);
        EXPECT_EQ(r.key, "thisWeek");
    }
    // "custom" carries no dates of its own, so as a preset it falls back to the whole time.
    EXPECT_EQ(GeneralSupplierReportController::presetRange("custom").key, "allTime");

    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 3, 20), QTime(9, 0)); });
    GeneralSupplierReportController c;
    Sources s;
    s.attach(c);
    // Arguments are the start and end of range A, then of range B. B has only a start here, so its
    // end becomes today, 20 March by the fixed clock.
    awaitTask(c.applyPeriods(at(2024, 3, 10), at(2024, 3, 1), at(2024, 3, 5), std::nullopt));
    EXPECT_EQ(c.rangeA.get().start.date(), QDate(2024, 3, 10)); // not reordered
    // Asserted, not just expected, because the next lines look inside the optional range B.
    ASSERT_TRUE(c.compareMode());
    EXPECT_EQ(c.rangeB.get()->start.date(), QDate(2024, 3, 5));
    EXPECT_EQ(c.rangeB.get()->end.date(), QDate(2024, 3, 20));
    ASSERT_TRUE(c.summaryB.get().has_value());
    // With only an end given, range B starts at 1 January 2000.
    awaitTask(c.applyPeriods(std::nullopt, std::nullopt, std::nullopt, at(2024, 2, 1)));
    EXPECT_EQ(c.rangeB.get()->start.date(), QDate(2000, 1, 1));
    EXPECT_EQ(c.rangeB.get()->end.date(), QDate(2024, 2, 1));
    // Without either date of range B compare mode ends, and its old summary must go too, or it
    // would outlive its period.
    awaitTask(c.applyPeriods(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(c.compareMode());
    EXPECT_FALSE(c.summaryB.get().has_value());
    // Turns compare mode on again, so that the preset below has something to end.
    awaitTask(c.applyPeriods(at(2024, 3, 1), at(2024, 3, 2), at(2024, 2, 1), at(2024, 2, 2)));
    awaitTask(c.applyPresetA("today"));
    EXPECT_FALSE(c.compareMode()); // a preset ends compare mode
    EXPECT_EQ(c.rangeA.get().key, "today");
}

TEST_F(SupplierControllerTest, LoadsListSummaryAndChartsAndKeepsOldDataOnFailure)
{
    GeneralSupplierReportController c;
    Sources s;
    s.attach(c);
    awaitTask(c.loadAll());
    EXPECT_FALSE(c.isLoading.get());
    EXPECT_EQ(c.suppliers.get().size(), 2);
    EXPECT_EQ(c.summaryA.get().totalPurchaseValue, 800);
    ASSERT_EQ(c.pointsA.get().size(), 2); // the zero point is left out, the negative kept
    // The negative point counts in the total: 500 - 20 = 480.
    EXPECT_DOUBLE_EQ(c.totalA.get(), 480);

    // Now the list fails while the summary would answer with 1. The summary must still read 800
    // afterwards: a load is taken over as a whole or not at all, so the screen never mixes two
    // loads.
    s.failList = true;
    s.summary.totalPurchaseValue = 1;
    awaitTask(c.loadAll());
    // The message is the text of the exception that was thrown.
    EXPECT_EQ(c.error.get(), "list failed");
    EXPECT_EQ(c.suppliers.get().size(), 2);
    EXPECT_EQ(c.summaryA.get().totalPurchaseValue, 800);
    EXPECT_FALSE(c.isLoading.get());
}

TEST_F(SupplierControllerTest, WithoutTheRightNothingIsQueried)
{
    GeneralSupplierReportController c;
    Sources s;
    s.attach(c);
    // Set after attach, which grants the right. A refused load must leave an error message and
    // send no summary request.
    c.canView = [] { return false; };
    awaitTask(c.loadAll());
    EXPECT_TRUE(s.summaryCalls.isEmpty());
    EXPECT_FALSE(c.error.get().isEmpty());
}

TEST_F(SupplierControllerTest, AnOlderAnswerArrivingLastIsDropped)
{
    GeneralSupplierReportController c;
    Sources s;
    s.attach(c);
    Held<QList<SupplierListItemModel>> held;
    // Replaces the ready list with answers that wait until the test releases them by index, so it
    // can choose the order in which they arrive.
    c.fetchSuppliers = [&](QDate, QDate) { return held.next(); };
    bool firstDone = false, secondDone = false;
    QCoro::connect(c.loadAll(), &c, [&] { firstDone = true; });
    QCoro::connect(c.loadAll(), &c, [&] { secondDone = true; });
    // Both loads must have asked before anything is released, since each index stands for one
    // request.
    ASSERT_EQ(held.answers.size(), 2);
    // The newer request is answered first. The older one then also finishes, but must neither
    // replace the list nor leave the loading flag set.
    held.release(1, QList<SupplierListItemModel>{supplier("new", "new", 1)});
    ASSERT_EVENTUALLY(secondDone);
    held.release(0, QList<SupplierListItemModel>{supplier("old", "old", 1)});
    ASSERT_EVENTUALLY(firstDone);
    ASSERT_EQ(c.suppliers.get().size(), 1);
    EXPECT_EQ(c.suppliers.get().first().supplierId, "new");
    EXPECT_FALSE(c.isLoading.get());
}

TEST_F(SupplierControllerTest, ComparePointsAndSearch)
{
    // Suppliers of both ranges are merged by id, and one missing from a range counts as 0 there:
    // s1 becomes 500 and 0, s2 becomes 300 and 400, s3 becomes 0 and 900. The larger 900 does not
    // lift s3 above the suppliers of range A.
    const QList<SupplierComparePoint> r = GeneralSupplierReportController::comparePointsOf(
        {point("s1", 500), point("s2", 300)}, {point("s2", 400), point("s3", 900, " Third ")});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].supplierId, "s1");
    EXPECT_EQ(r[0].purchasesB, 0);
    EXPECT_EQ(r[1].supplierId, "s2");
    EXPECT_EQ(r[1].purchasesA, 300);
    EXPECT_EQ(r[1].purchasesB, 400);
    EXPECT_EQ(r[2].supplierName, "Third"); // named from range B
    EXPECT_EQ(r[2].purchasesA, 0);
    QList<SupplierPurchasePointModel> many;
    for (int i = 0; i < 15; ++i)
        many.append(point(QStringLiteral("s%1").arg(i), i + 1));
    // The comparison stops at ten suppliers: 15 go in and 10 come out.
    EXPECT_EQ(GeneralSupplierReportController::comparePointsOf(many, {}).size(), 10);

    GeneralSupplierReportController c;
    c.suppliers.set({supplier("s1", " Acme Pharma ", 1), supplier("s-2", "  ", 2), supplier("s3", "Other", 3)});
    // The search ignores outer spaces and letter case, so this finds "Acme Pharma".
    c.setListSearch("  ACM ");
    ASSERT_EQ(c.filteredSuppliers().size(), 1);
    EXPECT_EQ(c.filteredSuppliers().first().supplierId, "s1");
    // This supplier's name is only spaces, so it can be found by nothing but its id.
    c.setListSearch("s-2");
    ASSERT_EQ(c.filteredSuppliers().size(), 1);
    // With neither name nor id there is no first letter to take, and "S" stands in.
    EXPECT_EQ(SupplierListItemModel{}.avatarLetter(), "S");
}

TEST_F(SupplierControllerTest, StatementFollowsTheReportRangeAndLoadsOnlyWhenNeeded)
{
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 3, 20), QTime(9, 0)); });
    GeneralSupplierReportController c;
    Sources s;
    s.attach(c);
    QList<std::tuple<std::optional<QDate>, std::optional<QDate>, bool>> calls;
    // Notes the bounds and the detail flag of each statement load, so the test can count loads and
    // see what was asked for.
    c.fetchStatement = [&](QString, QString, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
        calls.append({start, end, detailed});
        return ready(SupplierStatementData{});
    };
    awaitTask(c.applyPresetA("today"));
    // Opening a statement copies the report's current period, here today, and loads once.
    awaitTask(c.openStatementById("s1", "Acme"));
    EXPECT_EQ(c.statementRange.get().key, "today");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(std::get<0>(calls[0]), QDate(2024, 3, 20));
    // The first switch to the detailed view needs rows that the plain load did not fetch, hence a
    // second load.
    awaitTask(c.toggleStatementDetailed());
    EXPECT_EQ(calls.size(), 2);
    awaitTask(c.toggleStatementDetailed());
    awaitTask(c.toggleStatementDetailed());
    EXPECT_EQ(calls.size(), 2); // off then on after a detailed load: no load
    // Reversed dates are swapped here, unlike the report's own periods, which keep the order they
    // were given.
    awaitTask(c.applyStatementRange(at(2024, 3, 10), at(2024, 3, 1)));
    EXPECT_EQ(c.statementRange.get().start.date(), QDate(2024, 3, 1));
    EXPECT_EQ(c.statementRange.get().end.date(), QDate(2024, 3, 10));
    // As a preset "custom" again means the whole time, which reaches the source as two empty
    // bounds.
    awaitTask(c.applyStatementPreset("custom"));
    EXPECT_FALSE(std::get<0>(calls.last()).has_value());
    EXPECT_FALSE(std::get<1>(calls.last()).has_value());
    EXPECT_EQ(c.rangeA.get().key, "today"); // the statement never moves the report
}

TEST(SupplierReportExport, RowsTotalsAndTitle)
{
    GeneralSupplierReportController c;
    // The three cover a name to trim with a balance that rounds to zero, a blank name, and a
    // supplier to search for.
    c.suppliers.set({supplier("s-1", " Acme ", 1234.5, -0.004), supplier("s-2", "", 0, 200), supplier("s-3", "Zed", 5, 5)});
    c.summaryA.set(GeneralSupplierSummaryModel{1234.5, 300, 50, 12.25});
    c.setListSearch("");
    GeneralSupplierReportExport::Table t = GeneralSupplierReportExport::compose(c, std::nullopt, kEn);
    EXPECT_EQ(t.headers, (QStringList{"Supplier Name", "Period Purchases", "Current balance"}));
    // Three suppliers, one blank line as a separator, then four totals.
    ASSERT_EQ(t.rows.size(), 3 + 1 + 4);
    // The name is trimmed, and -0.004 is written without a minus sign once it rounds to zero.
    EXPECT_EQ(t.rows[0], (QStringList{"Acme", "1234.50", "0.00"}));
    // A blank name is replaced by the id, so no row is left without a label.
    EXPECT_EQ(t.rows[1], (QStringList{"s-2", "0.00", "200.00"}));
    EXPECT_EQ(t.rows[3], (QStringList{"", "", ""}));
    // In a total row the label stands in the first column and the amount in the last.
    EXPECT_EQ(t.rows[4], (QStringList{"Total Purchase Value", "", "1234.50"}));
    EXPECT_EQ(t.rows[7], (QStringList{"Total Discounts", "", "12.25"}));
    EXPECT_EQ(t.title, "General Supplier Report");

    c.setListSearch("zed");
    c.rangeA.set(SupplierDateRange{at(2024, 3, 1), at(2024, 3, 10), "custom"});
    // With a single column chosen there is no second cell for the amount, so label and amount
    // share one, as in "Total Purchase Value: 1234.50".
    t = GeneralSupplierReportExport::compose(c, QStringList{"Period Purchases"}, kEn);
    ASSERT_EQ(t.rows.size(), 1 + 1 + 4); // the search narrows the rows, not the totals
    EXPECT_EQ(t.rows[0], QStringList{"5.00"});
    EXPECT_EQ(t.rows[2], QStringList{"Total Purchase Value: 1234.50"});
    // A custom period adds its two dates to the title, which had none before.
    EXPECT_EQ(t.title, "General Supplier Report — 2024-03-01 → 2024-03-10");

    // 1.005 and -2.675 are stored as doubles slightly nearer to zero than written, so plain
    // two-digit formatting would give 1.00 and -2.67. The export rounds them as read, with halves
    // away from zero. Large amounts get no grouping marks.
    const QList<std::pair<double, QString>> money{{0.004, "0.00"}, {-0.004, "0.00"}, {1.005, "1.01"}, {-2.675, "-2.68"},
                                                  {1234567.5, "1234567.50"}};
    for (const auto &[value, text] : money)
        EXPECT_EQ(GeneralSupplierReportExport::_money(value), text) << value;
}

TEST(SupplierReportChart, BarsAxisScrollAndLabels)
{
    QList<SupplierPurchasePointModel> points;
    for (int i = 0; i < 12; ++i)
        points.append(point(QStringLiteral("s%1").arg(i), 100 - i));
    // Of 12 suppliers only 10 get a bar. The axis leaves room above the highest one: 100 gives
    // 120.
    CustomBarChart::Args a = supplierChartArgs(points);
    EXPECT_EQ(a.pages.first().size(), 10);
    EXPECT_TRUE(a.scrollable);
    EXPECT_DOUBLE_EQ(a.maxY, 120);
    // Six bars fit without scrolling, and the seventh turns it on.
    EXPECT_FALSE(supplierChartArgs(points.mid(0, 6)).scrollable);
    EXPECT_TRUE(supplierChartArgs(points.mid(0, 7)).scrollable);
    // Negative nets are drawn as bars of height 0. With nothing above zero the axis still runs to
    // 10, so its range is never empty.
    a = supplierChartArgs({point("neg", -5), point("zero2", -1)});
    EXPECT_EQ(a.pages.first().first().bars.first().value, 0);
    EXPECT_DOUBLE_EQ(a.maxY, 10);
    // Eight characters are the longest title shown whole. A longer one is cut to eight plus an
    // ellipsis, and only then does the tooltip carry the full text.
    EXPECT_EQ(supplierBarTitle("12345678"), "12345678");
    EXPECT_EQ(supplierBarTooltip("12345678"), "");
    EXPECT_EQ(supplierBarTitle("1234567890123"), "12345678…");
    EXPECT_EQ(supplierBarTooltip("1234567890123"), "1234567890123");
}

namespace {

// Runs the real screen over a controller fed from Sources. A test changes sources or allowed
// before placing the screen to shape the first load, and reads exports to see what would have been
// saved.
class SupplierScreenTest : public PartyScreenTest {
protected:
    Sources sources;
    bool allowed = true;
    // Kind and base file name of each export, in the order they were asked for.
    QList<std::pair<QString, QString>> exports;

    void SetUp() override
    {
        ReportKitTest::SetUp();
        // Starts without any right, so a test that needs the export menu has to publish that right
        // itself.
        publish({});
        registry.lazy<GeneralSupplierReportController>([this](Registry &) {
            auto c = std::make_unique<GeneralSupplierReportController>();
            sources.attach(*c);
            // Replaces the grant made by attach, so it has to come after it. The flag is read at
            // each call, so a test can take the right away while a screen is open.
            c->canView = [this] { return allowed; };
            return c;
        });
        Registry::install(&registry);
        // Stands in for the real exporter: it notes the request and answers with a finished task,
        // so no file dialog or file is involved.
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString base, QStringList, QList<QStringList>,
                                                           QString) -> QCoro::Task<ExportResult> {
            exports.append({kind, base});
            return []() -> QCoro::Task<ExportResult> { co_return ExportResult{true, false, std::nullopt}; }();
        };
    }
};

} // namespace

TEST_F(SupplierScreenTest, ShowsSuppliersSearchesAndEndsCompareWithAPreset)
{
    auto *screen = place(new GeneralSupplierReportScreen);
    // The grid pointer is checked first, as there may be no grid until the list has loaded.
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 2);
    EXPECT_TRUE(find<QWidget>("supplierTotals"));
    EXPECT_TRUE(find<QWidget>("supplierChart"));
    EXPECT_FALSE(find<QWidget>("supplierExportMenu")); // no export right
    // The list says what its purchases count, beside a supplier's other purchase figures.
    ASSERT_TRUE(find<QLabel>("supplierPurchasesNote"));
    EXPECT_TRUE(find<QLabel>("supplierPurchasesNote")->isVisible());
    EXPECT_EQ(find<QLabel>("supplierPurchasesNote")->text(), GeneralSupplierReportScreen::_purchasesNote(activeLanguage()));
    EXPECT_TRUE(find<QLabel>("supplierPurchasesNote")->text().contains(u"Period Purchases = "));
    QTest::keyClicks(screen->searchField(), "acm");
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 1);
    EXPECT_EQ(screen->cardGrid()->supplierAt(0).supplierId, "s1");
    EXPECT_EQ(screen->searchField()->text(), "acm");
    // The keys are added to the text already typed, so the search becomes "acmzzz" and matches
    // nobody.
    QTest::keyClicks(screen->searchField(), "zzz");
    ASSERT_EVENTUALLY(find<QLabel>("supplierListEmpty") != nullptr);
    EXPECT_EQ(find<QLabel>("supplierListEmpty")->text(), "No items found");

    // Comparing swaps the plain totals for the compare totals. Clicking a preset chip must bring
    // the plain ones back.
    awaitTask(screen->controller()->applyPeriods(at(2024, 3, 1), at(2024, 3, 2), at(2024, 2, 1), at(2024, 2, 2)));
    ASSERT_EVENTUALLY(find<QWidget>("supplierCompareTotals") != nullptr);
    QTest::mouseClick(find<QPushButton>("supplierChip_today"), Qt::LeftButton);
    ASSERT_EVENTUALLY(find<QWidget>("supplierTotals") != nullptr && !screen->controller()->compareMode());
}

// The report follows each language switch while it is open: its texts and the search hint turn to
// the new language, and the search typed, the cards it found and the chosen period stay.
TEST_F(SupplierScreenTest, TheReportFollowsALanguageSwitchKeepingTheSearchAndThePeriod)
{
    auto *screen = place(new GeneralSupplierReportScreen);
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 2);
    // Picks a period and a search before the first switch, so there is state that a rebuilt screen
    // could lose.
    QTest::mouseClick(find<QPushButton>("supplierChip_thisMonth"), Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->controller()->rangeA.get().key == "thisMonth");
    QTest::keyClicks(screen->searchField(), "acm");
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 1);
    const struct {
        const char *code;
        QString hint, month;
    } languages[] = {
        {"ar", QString::fromUtf8("بحث عن اسم المورد"), QString::fromUtf8("هذا الشهر")},
        {"tr", "Tedarikçi Adı Ara", SalesPeriodReportParts::presetLabel(AppLanguage::Turkish, "thisMonth")},
        {"en", "Search for supplier name", SalesPeriodReportParts::presetLabel(AppLanguage::English, "thisMonth")},
    };
    // The round ends in English, so the screen is also seen coming back from the other languages.
    for (const auto &l : languages) {
        SCOPED_TRACE(l.code);
        switchLanguage(l.code);
        // The chip is looked up again on each try, because a switch may replace the button and an
        // old pointer would then dangle.
        ASSERT_EVENTUALLY(find<QPushButton>("supplierChip_thisMonth") &&
                          find<QPushButton>("supplierChip_thisMonth")->text() == l.month);
        EXPECT_EQ(screen->searchField()->placeholderText(), l.hint);
        EXPECT_EQ(screen->searchField()->text(), "acm");
        EXPECT_EQ(screen->controller()->rangeA.get().key, "thisMonth");
        EXPECT_TRUE(find<QPushButton>("supplierChip_thisMonth")->isChecked());
        ASSERT_TRUE(screen->cardGrid());
        // One card means the kept text still filters the list and is not just shown in the field.
        EXPECT_EQ(screen->cardGrid()->count(), 1);
    }
}

TEST_F(SupplierScreenTest, CardsStandTwoARowAndATapOpensThePageNamedByTheDisplayName)
{
    QStackedWidget stack;
    // Unhooked before the stack goes, however the case ends.
    const auto unhook = qScopeGuard([] {
        AppNavigator::setStack(nullptr);
        SupplierSellThroughTab::sourceForTests() = nullptr;
    });
    AppNavigator::setStack(&stack);
    // Gives the stack a page to begin with, so the supplier page is opened on top of another one,
    // as in use.
    AppNavigator::push(QStringLiteral("/home"), new QWidget);
    // The supplier page also has a sell-through tab, which gets an empty answer here instead of a
    // real read.
    SupplierSellThroughTab::sourceForTests() = [](QString, std::optional<QDate>, std::optional<QDate>, SupplierSellThroughFirstRows) {
        return ready(SupplierSellThroughData{});
    };
    auto *screen = place(new GeneralSupplierReportScreen);
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 2);
    SupplierCardGrid *grid = screen->cardGrid();
    // Two a row on desktop: side by side, one row high.
    EXPECT_EQ(grid->cardRect(0).top(), grid->cardRect(1).top());
    // Both cards fit in one row, so the height is one card with no gap added.
    EXPECT_EQ(grid->heightForWidth(grid->width()), SupplierCardGrid::kCardHeight);
    EXPECT_EQ(grid->indexAt(grid->cardRect(1).center()), 1);
    // A point in the gap between two cards belongs to neither, so a tap there must open nothing.
    EXPECT_EQ(grid->indexAt(QPoint(grid->cardRect(0).right() + SupplierCardGrid::kGap / 2, 10)), -1);
    // The second supplier has a blank name: its page is titled with its id.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cardRect(1).center());
    ASSERT_EVENTUALLY(qobject_cast<SupplierPageScreen *>(AppNavigator::topPage()) != nullptr);
    auto *page = qobject_cast<SupplierPageScreen *>(AppNavigator::topPage());
    EXPECT_EQ(page->supplierId(), "s2");
    EXPECT_EQ(page->supplierName(), "s2");
}

TEST_F(SupplierScreenTest, TheExportMenuFollowsTheOperatorAndExportsTheReport)
{
    auto *screen = place(new GeneralSupplierReportScreen);
    ASSERT_EVENTUALLY(screen->cardGrid() && screen->cardGrid()->count() == 2);
    EXPECT_FALSE(find<QWidget>("supplierExportMenu"));
    // The new right takes effect through the operator switch, and the menu must then appear on the
    // screen that is already open.
    publish({"item_reports_export"});
    switchOperator();
    ASSERT_EVENTUALLY(find<ReportExportMenuButton>("supplierExportMenu") != nullptr);
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.first(), (std::pair<QString, QString>{"pdf", "supplier_report"}));
}

TEST_F(SupplierScreenTest, WithoutTheSuppliersRightTheNoPermissionStateShows)
{
    // Set before the screen is placed, because the first load already asks for the right.
    allowed = false;
    auto *screen = place(new GeneralSupplierReportScreen);
    // Lets pending events run, so a load started by mistake would have time to show up in
    // summaryCalls.
    turns();
    EXPECT_FALSE(screen->canView());
    EXPECT_EQ(screen->cardGrid(), nullptr);
    EXPECT_TRUE(sources.summaryCalls.isEmpty());
}

TEST_F(SupplierScreenTest, TheSupplierPageKeepsItsStatementAcrossTabs)
{
    int statementLoads = 0;
    // Registers the controller anew and takes it out before the page exists, so the counting
    // source is in place when the page first loads its statement.
    registry.putRecreatable<GeneralSupplierReportController>();
    GeneralSupplierReportController &c = registry.controller<GeneralSupplierReportController>();
    c.fetchStatement = [&](QString, QString, std::optional<QDate>, std::optional<QDate>, bool) {
        ++statementLoads;
        return ready(SupplierStatementData{});
    };
    auto *page = place(new SupplierPageScreen("s-2", "s-2"));
    ASSERT_EVENTUALLY(statementLoads == 1);
    EXPECT_EQ(c.statementSupplierId(), std::optional<QString>("s-2"));
    // Remembers the widget itself: the same pointer after the round trip shows that the tab was
    // kept, not built again.
    QWidget *statement = page->tabs()->widget(0);
    page->tabs()->setCurrentIndex(1);
    turns();
    page->tabs()->setCurrentIndex(0);
    turns();
    EXPECT_EQ(page->tabs()->widget(0), statement);
    // Coming back to the tab must not load a second time.
    EXPECT_EQ(statementLoads, 1);
}

TEST_F(SupplierScreenTest, TheSupplierMenuListsItsFourRoutesOrTheNoPermissionState)
{
    QStringList routes;
    for (const DepartmentEntity &e : SupplierReportDashboard::entries())
        routes << e.routeName;
    // Routes are compared exactly as written, with their order and with or without a leading
    // slash.
    EXPECT_EQ(routes, (QStringList{"/supplier_purchase_reports_screen", "supplier_return_reports_screen",
                                   "/supplier_batch_reports_screen", "supplier_discount_reports_screen"}));
    // The hook outlives the test and its function points into it, so it is cleared however the
    // case ends.
    const auto unhook = qScopeGuard([] { SupplierReportDashboard::permissionForTests() = nullptr; });
    SupplierReportDashboard::permissionForTests() = [this] { return allowed; };
    auto *menu = place(new SupplierReportDashboard);
    ASSERT_EVENTUALLY(find<QWidget>("supplierReportsGrid") != nullptr);
    // Changing the flag alone tells the open menu nothing. The operator switch makes it check the
    // right again.
    allowed = false;
    switchOperator();
    ASSERT_EVENTUALLY(!menu->canView());
}
