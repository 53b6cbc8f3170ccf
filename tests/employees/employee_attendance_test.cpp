/*
 * Checks the attendance editor and the weekly attendance section against a test database. Plain
 * rule tests call static functions of the editor and the time picker; the others put rows into
 * employee_shifts, drive the real widgets in the fixture's window, and read the result back from
 * the widgets or with SQL. Loading and saving run asynchronously, so a test polls with
 * eventually() before it reads what an action has changed. The section tests build on the editor's
 * fixture, since a card's edit action opens that same editor.
 */
#include "employee_screens_fixture.h"

#include "views/employees/screens/add_employee_attendance_screen.h"
#include "views/employees/widgets/employee_attendance_section.h"
#include "views/employees/widgets/shift_time_picker.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QMenu>

using Period = AddEmployeeAttendanceScreen::PeriodDraft;

// Runs the editor's period check without opening a window. The type matters as well as the times:
// a leave or off period is left out of the time checks, while a type the editor does not know is
// still treated as work.
TEST(AttendanceEditorRules, PeriodsAreCheckedForTimesAndOverlapAcrossMidnight)
{
    const QString overlap = "Two periods on the same day overlap. Adjust the times.";
    const QString missing = "Set a start and an end time for every work period.";
    struct Case {
        const char *what;
        QList<Period> periods;
        std::optional<QString> error;
    };
    // A period that ends before it starts runs past midnight, and the part after midnight is
    // compared with the same day's early hours. So 22:00–06:00 clashes with 05:00–09:00 between
    // 05:00 and 06:00, in whichever order the two are listed, but not with 07:00–12:00. Ends are
    // exclusive: 13:00 may close one period and open the next.
    const QList<Case> cases{
        {"a night beside the next morning", {{"night", "22:00", "06:00"}, {"morning", "07:00", "12:00"}}, std::nullopt},
        {"a night into an early shift", {{"night", "22:00", "06:00"}, {"morning", "05:00", "09:00"}}, overlap},
        {"periods that only touch", {{"morning", "09:00", "13:00"}, {"evening", "13:00", "17:00"}}, std::nullopt},
        {"an early shift before a night", {{"morning", "05:00", "09:00"}, {"night", "22:00", "06:00"}}, overlap},
        {"equal times", {{"morning", "08:00", "08:00"}}, QStringLiteral("A period's start and end time can't be the same.")},
        {"Off beside work", {{"leave", "", ""}, {"morning", "08:00", "12:00"}, {"off", "08:00", "08:00"}}, std::nullopt},
        {"no periods", {}, QStringLiteral("Add at least one period.")},
        {"a working period without an end", {{"evening", "16:00", " "}}, missing},
        {"times are trimmed", {{"morning", " 08:00 ", "12:00"}, {"evening", "12:00", "16:00 "}}, std::nullopt},
        {"an unknown type has hours", {{"split", "08:00", "12:00"}, {"morning", "11:00", "13:00"}}, overlap},
    };
    // The expected errors are English texts, so the language has to be set before the check runs.
    // It is shared by the whole process, which is why the test puts Arabic back at its end.
    activeLanguageObs().set(AppLanguage::English);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AddEmployeeAttendanceScreen::_validationError(c.periods), c.error);
    }
    // The night wraps round midnight, 6 - 22 + 24 = 8 hours, and the leave period adds nothing.
    EXPECT_DOUBLE_EQ(AddEmployeeAttendanceScreen::dayTotal({{"night", "22:00", "06:00"}, {"leave", "", ""}}), 8.0);
    activeLanguageObs().set(AppLanguage::Arabic);
}

// The current time is passed in, so the fallback can be checked without depending on the clock.
// Hours and minutes are clamped separately: 27:75 becomes 23:59 and does not roll over into the
// next day. Text that holds no time gives the current time.
TEST(AttendanceEditorRules, TheTimePickerOpensOnTheFieldsClampedTime)
{
    const QTime now(14, 7);
    EXPECT_EQ(ShiftTimePicker::initialFor("09:30", now), QTime(9, 30));
    EXPECT_EQ(ShiftTimePicker::initialFor("27:75", now), QTime(23, 59));
    EXPECT_EQ(ShiftTimePicker::initialFor("", now), now);
    EXPECT_EQ(ShiftTimePicker::initialFor("soon", now), now);
    EXPECT_EQ(ShiftTimePicker::format(QTime(7, 5)), "07:05");
}

// Gives the tests two employees and ways to open the editor, read stored shifts and mark a point
// in the change queue.
class AttendanceTest : public EmployeesScreenTest {
protected:
    void SetUp() override
    {
        EmployeesScreenTest::SetUp();
        // The key becomes part of the employee's id: staff("a", ...) is the row that the tests
        // look up as e-a.
        staff("a", "Adam Saleh");
        staff("b", "Lina Barakat");
    }
    EmployeeShiftController &shifts() { return registry->get<EmployeeShiftController>(); }
    // Reads every shift through the service and keeps those of one employee and day, as the editor
    // expects when it edits a day. The entries stay in the order the service gave them; sorting is
    // left to the editor.
    QList<EmployeeShiftUserEntity> entriesOf(const QString &employeeId, const QString &day)
    {
        const Result<QList<EmployeeShiftUserEntity>> all = awaitTask(registry->get<EmployeesService>().getShiftsWithEmployeeData());
        QList<EmployeeShiftUserEntity> out;
        for (const EmployeeShiftUserEntity &e : all.value())
            if (e.shift.employeeId == employeeId && e.shift.day == day)
                out << e;
        return out;
    }
    // An empty list opens the editor for a new day, a day's entries open it for editing. The wait
    // lasts until the employees are loaded too, because chooseEmployee() picks by name. It uses
    // EXPECT since ASSERT macros work only in functions returning void, so after a timeout the
    // result can be null.
    AddEmployeeAttendanceScreen *openEditor(QList<EmployeeShiftUserEntity> entries)
    {
        AddEmployeeAttendanceScreen::open(&window, std::move(entries));
        AddEmployeeAttendanceScreen *editor = nullptr;
        EXPECT_TRUE(eventually([&] {
            return (editor = window.findChild<AddEmployeeAttendanceScreen *>()) && !controller().isLoading &&
                   !controller().employees.isEmpty();
        }));
        return editor;
    }
    // The highest transaction id among the queued changes, or 0 for an empty queue. Taken before a
    // save, it lets a test count just the changes which that save made.
    qint64 lastTx() { return value("SELECT COALESCE(MAX(tx_id), 0) FROM ps_crud").toLongLong(); }
};

// Follows a new day from its first empty period to the stored rows, with two refused saves on the
// way. The editor starts with one morning period; each added one takes the next type, and after
// night the type repeats.
TEST_F(AttendanceTest, AddModeDefaultsAndSavesANewDay)
{
    AddEmployeeAttendanceScreen *editor = openEditor({});
    EXPECT_FALSE(editor->_isEditing());
    editor->_addPeriod();
    editor->_addPeriod();
    editor->_addPeriod();
    QStringList types;
    for (const Period &p : editor->periods())
        types << p.type;
    EXPECT_EQ(types, (QStringList{"morning", "evening", "night", "night"}));
    // The highest index goes first. Removing 2 first would move the last period from 3 down to 2,
    // and index 3 would no longer exist.
    editor->_removePeriod(3);
    editor->_removePeriod(2);

    // Without an employee nothing is saved.
    editor->_onSave();
    // A snack bar is recognised by a key made from its kind and its two texts, so this matches the
    // exact message and not just any error.
    EXPECT_TRUE(AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::danger, "Employee Name", QStringLiteral("Select Employees")));
    editor->chooseEmployee("Lina Barakat");
    // These two share the hour from 11:00 to 12:00, which is enough for the save to be refused.
    editor->setTimes(0, "08:00", "12:00");
    editor->setTimes(1, "11:00", "15:00");
    editor->_onSave();
    EXPECT_TRUE(AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::danger, "Work periods",
                                                                 QStringLiteral("Two periods on the same day overlap. Adjust the times.")));
    // A type without hours clears the times; back to a working type shows them empty.
    editor->chooseType(1, "Off");
    // The label chosen is "Off", but the type kept is "leave".
    EXPECT_EQ(editor->periods().at(1).type, "leave");
    EXPECT_TRUE(editor->periods().at(1).start.isEmpty());
    editor->chooseType(1, "Evening");
    EXPECT_TRUE(editor->periods().at(1).end.isEmpty());
    editor->chooseType(1, "Off");
    QLabel *total = nullptr;
    ASSERT_TRUE(eventually([&] { return (total = window.findChild<QLabel *>("attendance_day_total")) != nullptr; }));
    // Only the first period has hours now: 08:00 to 12:00 gives 4.0.
    EXPECT_EQ(total->text(), "Day total: 4.0 h");
    editor->_onSave();
    // Untouched, the day is Saturday; the editor closes without waiting for the write.
    ASSERT_TRUE(eventually([&] { return !window.findChild<AddEmployeeAttendanceScreen *>(); }));
    // Both periods become rows, including the one without hours. The count is polled because the
    // closed editor says nothing about whether the write has finished.
    ASSERT_TRUE(eventually([&] { return count("employee_shifts", "deleted_at IS NULL") == 2; }));
    EXPECT_EQ(count("employee_shifts", "employee_id = 'e-b' AND day = 'Saturday' AND type = 'leave' AND start_time = ''"), 1);
    EXPECT_EQ(count("employee_shifts", "employee_id = 'e-b' AND organization_id = ? AND start_time = '08:00'", {kOrg}), 1);
}

// Editing works on the existing rows: periods that stay keep their ids and take the new day, and a
// dropped period is marked deleted instead of being erased.
TEST_F(AttendanceTest, EditingADayMovesItsRowsAndRemovesOnlyTheDroppedOne)
{
    // Inserted out of time order, so the sorted list below can only come from the editor.
    shift("s3", "e-a", "Monday", "evening", "17:00", "21:00");
    shift("s1", "e-a", "Monday", "morning", "07:00", "10:00");
    shift("s2", "e-a", "Monday", "", "11:00", "14:00");
    AddEmployeeAttendanceScreen *editor = openEditor(entriesOf("e-a", "Monday"));
    ASSERT_TRUE(editor->_isEditing());
    // Sorted by start time; an empty type reads as morning.
    QStringList starts;
    for (const Period &p : editor->periods())
        starts << p.start;
    EXPECT_EQ(starts, (QStringList{"07:00", "11:00", "17:00"}));
    EXPECT_EQ(editor->periods().at(1).type, "morning");
    EXPECT_EQ(editor->employeeName(), "Adam Saleh");
    EXPECT_EQ(editor->dayLabel(), "Monday");
    // After sorting, index 1 is the 11:00 period, which is row s2.
    editor->_removePeriod(1);
    editor->chooseDay("Tuesday");
    // Must be read before the save, or the changes counted below would already be included.
    const qint64 before = lastTx();
    editor->_onSave();
    ASSERT_TRUE(eventually([&] { return count("employee_shifts", "deleted_at IS NOT NULL") == 1; }));
    // Removal sets deleted_at and leaves the row in the table, so the unfiltered count further
    // down still finds three.
    EXPECT_FALSE(value("SELECT deleted_at FROM employee_shifts WHERE id = 's2'").isNull());
    EXPECT_EQ(count("employee_shifts", "day = 'Tuesday' AND deleted_at IS NULL AND id IN ('s1', 's3')"), 2);
    EXPECT_EQ(count("employee_shifts"), 3); // moved in place, not copied
    // Two moved rows and one marked deleted make three queued changes.
    EXPECT_EQ(count("ps_crud", "tx_id > ?", {before}), 3);
    // One shared transaction id shows that the changes were written together, so a failure cannot
    // leave half a day moved.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT tx_id) FROM ps_crud WHERE tx_id > ?", {before}).toInt(), 1);
}

class AttendanceSectionTest : public AttendanceTest {
protected:
    // The window is the section's parent and so owns and deletes it. Putting it in the layout and
    // showing it gives the cards a visible place, as in the running program.
    EmployeeAttendanceSection *openSection()
    {
        auto *section = new EmployeeAttendanceSection(&shifts(), &window);
        window.layout()->addWidget(section);
        section->show();
        return section;
    }
    // A card stands for one employee on one day, so its first entry is enough to identify it. Null
    // means there is no such card at present, which the tests also use to show that one has gone.
    static ShiftDayCard *cardOf(EmployeeAttendanceSection *s, const QString &employeeId, const QString &day)
    {
        for (ShiftDayCard *card : s->cards())
            if (card->entries().first().shift.employeeId == employeeId && card->entries().first().shift.day == day)
                return card;
        return nullptr;
    }
    // Adam's split Monday: 07:00–10:00, 11:00–14:00 and 17:00–21:00.
    static void threePeriodMonday()
    {
    shift("m1", "e-a", "Monday", "morning", "07:00", "10:00");
    shift("m2", "e-a", "Monday", "morning", "11:00", "14:00");
    shift("m3", "e-a", "Monday", "evening", "17:00", "21:00");
    }
    // findChildren() also returns widgets that are merely hidden, so a day missing from this list
    // has left the section altogether.
    static QStringList dayNames(EmployeeAttendanceSection *s)
    {
        QStringList out;
        for (QLabel *l : s->findChildren<QLabel *>("attendance_day_name"))
            out << l->text();
        return out;
    }
};

// Checks how stored shifts are grouped, ordered and added up. Days run from Saturday, and a day
// name the section does not know comes last.
TEST_F(AttendanceSectionTest, DaysCardsAndTotals)
{
    threePeriodMonday();
    shift("n1", "e-b", "Saturday", "night", "21:30", "05:30");
    shift("x1", "e-b", "Someday", "split", "08:00", "10:00");
    shift("l1", "e-b", "Friday", "leave", "", "");
    EmployeeAttendanceSection *section = openSection();
    // Six rows give four cards, because Adam's three Monday periods share one.
    ASSERT_TRUE(eventually([&] { return section->cards().size() == 4; }));
    EXPECT_EQ(dayNames(section), (QStringList{"Saturday", "Monday", "Friday", "Someday"}));

    ShiftDayCard *monday = cardOf(section, "e-a", "Monday");
    EXPECT_EQ(monday->badgeText(), "3 periods");
    // 3 + 3 + 4 hours over the three periods.
    EXPECT_EQ(monday->hoursText(), "10.0 h");
    EXPECT_EQ(monday->avatarText(), "A");
    ShiftDayCard *night = cardOf(section, "e-b", "Saturday");
    // A day with a single period has no badge.
    EXPECT_EQ(night->badgeText(), "");
    // 21:30 to 05:30 is 2.5 hours before midnight and 5.5 after it.
    EXPECT_EQ(night->hoursText(), "8.0 h");
    ASSERT_EQ(night->timeTexts().size(), 1);
    EXPECT_TRUE(night->timeTexts().first().contains("PM  –  ")) << night->timeTexts().first().toStdString();
    EXPECT_TRUE(night->timeTexts().first().endsWith("AM"));
    ShiftDayCard *leave = cardOf(section, "e-b", "Friday");
    EXPECT_EQ(leave->timeTexts(), QStringList{QStringLiteral("—")});
    EXPECT_EQ(leave->chipTexts(), QStringList{"Off"});
    // A day off leaves the hours blank and does not show a zero.
    EXPECT_EQ(leave->hoursText(), "");
    // A type of no known kind shows as Off, yet its hours count.
    ShiftDayCard *odd = cardOf(section, "e-b", "Someday");
    EXPECT_EQ(odd->chipTexts(), QStringList{"Off"});
    EXPECT_EQ(odd->hoursText(), "2.0 h");

    // Looks the labels up again on each call, so figures taken before and after a filter can be
    // compared even if the labels were replaced.
    const auto totals = [section] {
        QStringList out;
        for (QLabel *l : section->findChildren<QLabel *>("attendance_total_figures"))
            out << l->text();
        return out;
    };
    const QStringList all = totals();
    ASSERT_EQ(all.size(), 2);
    // Adam's 10.0 weekly hours give about 43 a month, a factor of roughly 4.3.
    EXPECT_TRUE(all.contains("Weekly hours: 10.0 · Projected monthly hours: ~43"));
    // Filters never change the totals; a day without shifts shows the text alone.
    section->setEmployeeFilter("Adam Saleh");
    EXPECT_EQ(section->cards().size(), 1);
    EXPECT_EQ(totals(), all);
    section->setEmployeeFilter("all");
    section->setDayFilter("Tuesday");
    EXPECT_TRUE(section->cards().isEmpty());
    EXPECT_NE(section->findChild<QLabel *>("attendance_empty_text"), nullptr);
    EXPECT_EQ(section->findChild<QLabel *>("attendance_empty_icon"), nullptr);
    section->setDayFilter("Saturday");
    EXPECT_EQ(dayNames(section), QStringList{"Saturday"});
    EXPECT_EQ(totals(), all);

    // Arabic counts two periods in its own word.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(EmployeeAttendanceSection::periodsBadge(2), QString::fromUtf8("فترتان"));
    EXPECT_EQ(EmployeeAttendanceSection::periodsBadge(3), QString::fromUtf8("3 فترات"));
    activeLanguageObs().set(AppLanguage::English);
}

// Changes the stored shifts while a filter hides most of them, then checks that clearing the
// filter shows the current data and reuses the card that was there before.
TEST_F(AttendanceSectionTest, FiltersKeepTheCardsAndADayTheyHideFollowsTheList)
{
    threePeriodMonday();
    shift("t1", "e-a", "Tuesday", "morning", "07:00", "10:00");
    shift("n1", "e-b", "Saturday", "night", "21:30", "05:30");
    shift("n2", "e-b", "Monday", "evening", "16:00", "20:00");
    EmployeeAttendanceSection *section = openSection();
    ASSERT_TRUE(eventually([&] { return section->cards().size() == 4; }));
    // Kept to compare addresses later: the same pointer means that the card was updated in place
    // and not built again.
    ShiftDayCard *adamsMonday = cardOf(section, "e-a", "Monday");
    ASSERT_NE(adamsMonday, nullptr);

    // What a filter hides is not in the section; the list changes meanwhile.
    section->setDayFilter("Saturday");
    EXPECT_EQ(section->findChildren<ShiftDayCard *>().size(), 1);
    EXPECT_EQ(dayNames(section), QStringList{"Saturday"});
    // Plain SQL goes past the editor and the section, so these changes can reach the cards only by
    // way of the controller's list.
    exec("UPDATE employee_shifts SET end_time = '22:00' WHERE id = 'm3'");
    exec("UPDATE employee_shifts SET deleted_at = '2025-06-01T00:00:00.000' WHERE id = 't1'");
    exec("UPDATE employee_shifts SET deleted_at = '2025-06-01T00:00:00.000' WHERE id = 'n2'");
    // The controller's list is not filtered and drops from six shifts to four. It has to be
    // awaited first, since the section shows one card both before and after the change and its
    // count alone would prove nothing.
    ASSERT_TRUE(eventually([&] { return shifts().shifts.get().size() == 4; }));
    ASSERT_TRUE(eventually([&] { return section->cards().size() == 1; }));

    // Back to every day: the same card with the new times, the removed day and card gone.
    section->setDayFilter("all");
    EXPECT_EQ(dayNames(section), (QStringList{"Saturday", "Monday"}));
    ASSERT_EQ(section->cards().size(), 2);
    EXPECT_EQ(cardOf(section, "e-a", "Monday"), adamsMonday);
    // The card now shows the end time written while it was hidden, 22:00 in 12-hour form.
    EXPECT_TRUE(adamsMonday->timeTexts().last().endsWith("10:00 PM")) << adamsMonday->timeTexts().last().toStdString();
    EXPECT_EQ(cardOf(section, "e-b", "Monday"), nullptr);

    // An employee filter with a day filter, then neither.
    section->setEmployeeFilter("Lina Barakat");
    section->setDayFilter("Monday");
    EXPECT_TRUE(section->cards().isEmpty());
    EXPECT_NE(section->findChild<QLabel *>("attendance_empty_text"), nullptr);
    section->setDayFilter("all");
    ASSERT_EQ(section->cards().size(), 1);
    EXPECT_EQ(section->cards().first()->entries().first().shift.id, "n1");
    section->setEmployeeFilter("all");
    EXPECT_EQ(section->cards().size(), 2);
    EXPECT_EQ(section->findChildren<ShiftDayCard *>().size(), 2);
    EXPECT_EQ(section->findChild<QLabel *>("attendance_empty_text"), nullptr);
    EXPECT_EQ(cardOf(section, "e-a", "Monday"), adamsMonday);
}

// Follows a deletion from the card's menu through the question to the database, then opens the
// editor from another card.
TEST_F(AttendanceSectionTest, DeletingAnEmployeesDayRemovesAllItsPeriods)
{
    threePeriodMonday();
    shift("t1", "e-a", "Tuesday", "morning", "07:00", "10:00");
    EmployeeAttendanceSection *section = openSection();
    ASSERT_TRUE(eventually([&] { return section->cards().size() == 2; }));
    ShiftDayCard *monday = cardOf(section, "e-a", "Monday");
    QAction *remove = monday->menu()->findChild<QAction *>("shift_card_delete");
    ASSERT_NE(remove, nullptr);
    // Its entry in the menu is drawn in red and runs the action.
    auto *entry = monday->menu()->findChild<QPushButton *>("shift_card_delete_entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Delete");
    // Style rules are applied when a widget is polished, normally as it is first shown. This entry
    // has not been shown, so its palette is read only after polishing it by hand.
    entry->ensurePolished();
    EXPECT_EQ(entry->palette().color(QPalette::ButtonText), QColor::fromRgba(0xFFF75555));
    // The spy has to exist before the click, as it records only signals sent after it was
    // connected.
    QSignalSpy asked(monday, &ShiftDayCard::deleteRequested);
    entry->click();
    EXPECT_EQ(asked.count(), 1);
    QLabel *message = nullptr;
    ASSERT_TRUE(eventually([&] { return (message = window.findChild<QLabel *>("confirm_message")) != nullptr; }));
    EXPECT_EQ(message->text(), "Delete this employee's whole day? 3 periods will be removed.");
    answerDialog(true);
    ASSERT_TRUE(eventually([&] { return section->cards().size() == 1; }));
    // The three Monday rows are marked deleted; Tuesday's row is not among them.
    EXPECT_EQ(count("employee_shifts", "deleted_at IS NOT NULL"), 3);
    EXPECT_EQ(EmployeeAttendanceSection::deleteMessage(1), "Are you sure you want to delete this shift?");

    // Edit opens the editor with that day's entries.
    cardOf(section, "e-a", "Tuesday")->menu()->findChild<QAction *>("shift_card_edit")->trigger();
    AddEmployeeAttendanceScreen *editor = nullptr;
    ASSERT_TRUE(eventually([&] { return (editor = window.findChild<AddEmployeeAttendanceScreen *>()) != nullptr; }));
    EXPECT_EQ(editor->periods().size(), 1);
    EXPECT_EQ(editor->employeeId(), "e-a");
}
