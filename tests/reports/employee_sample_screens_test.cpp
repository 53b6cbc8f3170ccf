// The four sample screens of the employee reports, opened by their route names: cards, the kept or
// reset drop-down choice, no search field, and paging that keeps the one sample row.

#include "report_kit/report_kit_fixture.h"

#include "core/routers/route_table.h"
#include "views/reports/reports_routes.h"
#include "views/reports/screens/employess_reports/employee_sample_report_screens.h"

#include "core/widgets/custom_one_select_dropdown.h"

#include <QPushButton>
#include <QTest>

namespace {

// Each test starts with the report routes registered and ends with an empty window, so a screen
// from one test can't be found by the next. Screens are built by route name through open(), not by
// their constructors, so a route that leads to the wrong class shows up as a failed cast.
class EmployeeSampleScreensTest : public ReportKitTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the routes must be registered before any test calls
        // open(), which looks them up by name.
        ReportKitTest::SetUp();
        registerReportsRoutes();
    }
    void TearDown() override
    {
        // Only the direct children are deleted, because deleting a widget deletes its own children
        // too; a recursive list would hold pointers that are already gone. The turn afterwards
        // lets pending events run on the emptied window.
        window.hide();
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        turns();
    }
    template <typename S>
    S *open(const QString &route)
    {
        QWidget *built = _screenForRoute(route);
        // The cast gives null when the route built another class. The check is an EXPECT because a
        // fatal gtest assertion can't be used in a function that returns a value, so the null
        // reaches the caller.
        auto *screen = qobject_cast<S *>(built);
        EXPECT_TRUE(screen) << route.toStdString();
        place(built);
        turns();
        return screen;
    }
    // Opens the filter dialog and chooses the drop-down's only option, the way the callback does.
    static void chooseOnlyOption(PlaceholderReportScreen *screen)
    {
        // The dialog is opened and left open here. The test then finds the drop-down in it and
        // clicks the row itself.
        screen->openFilterDialog();
        turns();
        ASSERT_TRUE(screen->filterDialog());
    }
};

} // namespace

TEST_F(EmployeeSampleScreensTest, EveryRouteOpensItsScreenWithItsCardsAndNoSearchField)
{
    // One route with the title and value of its first card and its number of cards.
    struct Case {
        QString route;
        QString firstCard;
        QString firstValue;
        int cards;
    };
    const QList<Case> cases{{"/attendance_absence_reports_screen", "Total Employees", "0 Employee", 4},
                            {"/comparison_reports_financial_screen", "Total Sales", "00,000", 4},
                            {"/employee_names_reports_screen", "Total Employees", "0 Employee", 2},
                            {"/financial_performance_report_screen", "Total Net Profit", "00,000", 2}};
    // All four screens are read through their shared base class, so one loop covers them. The five
    // column titles and the chart are expected of each, while the card count differs.
    for (const Case &c : cases) {
        auto *screen = open<PlaceholderReportScreen>(c.route);
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->cards().size(), c.cards) << c.route.toStdString();
        EXPECT_EQ(screen->cards().first().title, c.firstCard);
        EXPECT_EQ(screen->cards().first().value, c.firstValue);
        EXPECT_EQ(screen->columnTitles().size(), 5);
        EXPECT_TRUE(screen->findChild<QWidget *>("placeholderChart"));
        EXPECT_FALSE(screen->findChild<QWidget *>("lowerSectionSearch"));
        EXPECT_FALSE(screen->findChild<QWidget *>("SearchHeader"));
        // Each screen goes before the next route is opened, so the window holds one at a time.
        delete screen;
    }
    // The working-time unit is the second word of "Actual Working Hours".
    auto *attendance = open<AttendanceAbsenceReportsScreen>("/attendance_absence_reports_screen");
    EXPECT_EQ(attendance->cards().at(1).value, "0 Working");
}

// Both screens sit in the same window and get the same clicks and the same resize, so a difference
// at the end comes from the screens themselves. They also start differently: one with "Time
// Period", the other with an empty choice.
TEST_F(EmployeeSampleScreensTest, AResizeResetsTheAttendanceOptionButNotTheNamesOne)
{
    auto *attendance = open<AttendanceAbsenceReportsScreen>("/attendance_absence_reports_screen");
    auto *names = open<EmployeeNamesReportsScreen>("/employee_names_reports_screen");
    EXPECT_EQ(attendance->selectedOption(), "Time Period");
    EXPECT_EQ(names->selectedOption(), "");
    for (PlaceholderReportScreen *s : QList<PlaceholderReportScreen *>{attendance, names}) {
        chooseOnlyOption(s);
        auto *drop = s->filterDialog()->findChild<CustomOneSelectDropdown *>();
        ASSERT_TRUE(drop);
        // The rows exist only once the list is shown, so the body and its first row are checked
        // before the click.
        drop->_showDropdown();
        turns();
        ASSERT_TRUE(drop->body() && drop->body()->row(0));
        QTest::mouseClick(drop->body()->row(0), Qt::LeftButton);
        turns();
    }
    EXPECT_EQ(attendance->selectedOption(), "partsmol");
    EXPECT_EQ(names->selectedOption(), "partcamol");
    // "Apply Filter" and "Reset Filter" change nothing and leave the dialog open.
    for (const char *button : {"filterApply", "filterReset"}) {
        auto *b = names->filterDialog()->findChild<QPushButton *>(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        turns();
        ASSERT_TRUE(names->filterDialog());
        EXPECT_TRUE(names->filterDialog()->isVisible());
    }
    EXPECT_EQ(names->selectedOption(), "partcamol");
    // The new window size reaches both screens: the attendance choice falls back to its starting
    // text, the names choice stays.
    showAt(1100, 700);
    turns();
    EXPECT_EQ(attendance->selectedOption(), "Time Period");
    EXPECT_EQ(names->selectedOption(), "partcamol");
}

TEST_F(EmployeeSampleScreensTest, PagingRedrawsWithTheSameSampleRow)
{
    auto *screen = open<FinancialPerformanceEmployeesScreen>("/financial_performance_report_screen");
    screen->setPageSize("50");
    screen->setPage(3);
    turns();
    EXPECT_EQ(screen->rowsPerPage(), 50);
    EXPECT_EQ(screen->currentPage(), 3);
    EXPECT_TRUE(screen->findChild<QWidget *>("lowerSectionTable"));
    // The page size arrives as text. One that isn't a number is ignored, and the 50 set before
    // stays.
    screen->setPageSize("many");
    turns();
    EXPECT_EQ(screen->rowsPerPage(), 50);
}
