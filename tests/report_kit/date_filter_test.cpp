/*
 * Drives the report date filter through its calendars and checks that a chosen date reaches the
 * caller's controller and becomes the opening date of the next calendar. The fixture owns the
 * controllers and the count of applied filters, and make() ties a new picker to them, so dates
 * carry over between pickers within one test. The window size set before make() decides between
 * the narrow layout with dialogs and the wide one with floating calendars. The last test covers
 * the supplier dialog, which works on the same two date controllers.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/custom_filter_date_picker_widget.h"

#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/overlay_text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class DateFilterTest : public ReportKitTest {
protected:
    // The picker receives pointers to these, so they have to stay alive as long as a picker can
    // use them.
    DateTextController from, to, third;
    // The picker built last, null until make() has run. field() searches below it, so it must be
    // valid when field() is called.
    CustomFilterDatePickerWidget *picker = nullptr;
    int applied = 0;

    // A null third controller is what leaves the third field out. An earlier picker isn't deleted
    // here, so a test that builds several decides itself when one goes.
    CustomFilterDatePickerWidget *make(bool withThird = false, bool withTabs = false)
    {
        CustomFilterDatePickerWidget::Args a;
        a.fromDateController = &from;
        a.toDateController = &to;
        a.dateController = withThird ? &third : nullptr;
        a.title = "Filter";
        a.onApply = [this] { ++applied; };
        // Tabs are passed as a factory that makes a new label per call; without withTabs the
        // factory stays empty.
        if (withTabs)
            a.tabs = [] {
                auto *tabs = new QLabel("tabs");
                tabs->setObjectName("testTabs");
                return tabs;
            };
        picker = place(new CustomFilterDatePickerWidget(a));
        turns();
        return picker;
    }
    LabeledTextField *field(const char *name) const { return picker->findChild<LabeledTextField *>(name); }
    // Searches the whole window and not just the picker, and gives null while no calendar is open,
    // which the waits below rely on.
    CustomCalenderWidget *calendar() const { return window.findChild<CustomCalenderWidget *>(); }
    // Waits for the calendar to open and, after saving, for it to disappear, so that a following
    // lookup can't find the old one.
    void pickInOpenCalendar(QDate day)
    {
        ASSERT_EVENTUALLY(calendar());
        calendar()->selectDay(day);
        calendar()->save();
        ASSERT_EVENTUALLY(!calendar());
        turns();
    }
};

TEST_F(DateFilterTest, APickedDateIsWrittenAndOpensTheNextCalendar)
{
    // The size comes before make() so that the picker is built in its narrow form.
    showAt(900, 720);
    make();
    EXPECT_FALSE(picker->isWideLayout());
    EXPECT_FALSE(picker->findChild<QWidget *>("filterDateField")); // no third field without its controller
    picker->pickInDialog(1);
    pickInOpenCalendar(QDate(2024, 3, 7));
    EXPECT_EQ(from.get(), "2024-03-07");
    EXPECT_EQ(picker->_selectedDate().date(), QDate(2024, 3, 7));
    EXPECT_EQ(field("filterFromDate")->field()->text(), "2024-03-07");
    // The "to" text is still empty, yet its calendar opens on the day picked for "from".
    picker->pickInDialog(2);
    ASSERT_EVENTUALLY(calendar());
    EXPECT_EQ(calendar()->selectedDate(), QDate(2024, 3, 7));
    // Cancelling changes neither the text nor the opening date.
    calendar()->cancel();
    ASSERT_EVENTUALLY(!calendar());
    EXPECT_EQ(to.get(), "");
    EXPECT_EQ(picker->_selectedDate().date(), QDate(2024, 3, 7));

    // "Apply Filter" runs the caller's action and leaves the dialog as it is.
    picker->findChild<QPushButton *>("filterApply")->click();
    // A count of exactly one also shows that picking and cancelling above applied nothing.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(from.get(), "2024-03-07");
}

TEST_F(DateFilterTest, TheRequiredMessageIsDecidedByTheFromDateAtBuildTime)
{
    showAt(900, 720);
    to.set("2024-01-31");
    make();
    // Built with an empty "From Date": emptying "To Date" by typing shows the message under it.
    LabeledTextField *toField = field("filterToDate");
    // Focus, select all and one Backspace empty the field as a user would, through the line edit
    // and not through the controller.
    toField->field()->setFocus();
    toField->field()->selectAll();
    QTest::keyClick(toField->field(), Qt::Key_Backspace);
    EXPECT_EQ(toField->lastMessage(), QString("Date Required !"));
    EXPECT_EQ(to.get(), "");

    // Built with a "From Date": no field carries it, even emptied.
    from.set("2024-01-01");
    to.set("2024-01-31");
    // The rule is fixed when the fields are built, so setting the "from" date alone wouldn't lift
    // it; the rebuild makes new fields that read it.
    picker->rebuild();
    turns();
    LabeledTextField *again = nullptr;
    // A field from before the rebuild may still be found under the same name, so the visible one
    // is taken.
    for (auto *f : picker->findChildren<LabeledTextField *>("filterToDate"))
        if (f->isVisible())
            again = f;
    ASSERT_TRUE(again);
    again->field()->selectAll();
    QTest::keyClick(again->field(), Qt::Key_Backspace);
    EXPECT_EQ(again->lastMessage(), std::nullopt);
}

TEST_F(DateFilterTest, WideLayoutUsesFloatingCalendarsAndShowsTabs)
{
    make(false, true);
    EXPECT_TRUE(picker->isWideLayout());
    EXPECT_TRUE(picker->findChild<QWidget *>("testTabs"));
    // In the wide layout this name belongs to an OverlayTextField, so field(), which looks for a
    // LabeledTextField, wouldn't find it.
    auto *overlay = picker->findChild<OverlayTextField *>("filterFromDate");
    ASSERT_TRUE(overlay);
    overlay->toggle();
    pickInOpenCalendar(QDate(2025, 2, 1));
    EXPECT_EQ(from.get(), "2025-02-01");
    EXPECT_EQ(picker->_selectedDate().date(), QDate(2025, 2, 1));

    // Narrow windows show no tabs.
    showAt(900, 720);
    // The tabs are offered again, so their absence comes from the window width. The search starts
    // at the new picker and leaves out the tabs of the first one.
    make(false, true);
    EXPECT_FALSE(picker->findChild<QWidget *>("testTabs"));
}

TEST_F(DateFilterTest, TheThirdFieldDefaultsToSunnah)
{
    showAt(900, 720);
    struct Case {
        AppLanguage language;
        QString text;
    };
    for (const Case &c : QList<Case>{{AppLanguage::English, "Sunnah"}, {AppLanguage::Arabic, "السنة"}, {AppLanguage::Turkish, "Sünnet"}}) {
        // The language is set before make() because the field takes its texts while it is built.
        LanguageScope scope(c.language);
        make(true);
        LabeledTextField *f = field("filterDateField");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->labelWidget()->text(), c.text);
        EXPECT_EQ(f->field()->placeholderText(), c.text);
        // Removes this language's picker before the next round. The pointer must not be used until
        // make() sets it again.
        delete picker;
    }
}

} // namespace

namespace {

TEST_F(DateFilterTest, SupplierDialogKeepsItsChoiceWhileOpenOnly)
{
    const QStringList tabs{"Filter Supplier", "Filter Suppliers"};
    auto *dialog = place(new CustomFilterDialog(&from, &to, tabs, {"Acme", "Medico"}, &window));
    auto *supplier = dialog->findChild<QWidget *>("filterDialogSupplier");
    ASSERT_TRUE(supplier);
    dialog->chooseSupplier(QString("Medico"));
    dialog->selectTab(1);
    turns();
    EXPECT_EQ(dialog->selectedTab(), 1);
    // On the second tab the supplier field may be either gone or hidden; both pass.
    EXPECT_FALSE(dialog->findChild<QWidget *>("filterDialogSupplier") && dialog->findChild<QWidget *>("filterDialogSupplier")->isVisible());
    dialog->selectTab(0);
    turns();
    EXPECT_EQ(dialog->supplier(), QString("Medico"));
    bool shown = false;
    // Several widgets may carry this name after switching back, so it is enough that one of them
    // is visible and holds its drop-down.
    for (QWidget *w : dialog->findChildren<QWidget *>("filterDialogSupplier"))
        shown = shown || (w->isVisible() && w->findChild<QWidget *>("labeledDropdown"));
    EXPECT_TRUE(shown);
    // A choice of nothing keeps the supplier; a new dialog starts empty at the first tab.
    dialog->chooseSupplier(std::nullopt);
    EXPECT_EQ(dialog->supplier(), QString("Medico"));
    auto *again = place(new CustomFilterDialog(&from, &to, tabs, {"Acme"}, &window));
    EXPECT_EQ(again->selectedTab(), 0);
    EXPECT_EQ(again->supplier(), std::nullopt);
}

} // namespace
