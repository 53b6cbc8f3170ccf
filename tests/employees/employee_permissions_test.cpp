/*
 * Drives the employee permissions screen with real widget clicks and checks both which switches a
 * stored permission list turns on and which JSON list a save writes back. The usual path is to
 * store a list in the employee row, open the screen and wait for its load, click switches, answer
 * the confirmation, then read the row again. The order matters: a list has to be in the database
 * before the screen that should show it is opened. The helpers share the fixture's window and
 * default to the employee row 'e-a'.
 */
#include "employee_screens_fixture.h"

#include "views/employees/screens/employee_permissions_screen.h"
#include "views/employees/widgets/toggle_btn.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The order is part of the expectation: saved lists are compared as exact strings, with the areas
// in this sequence and "reports" after them.
const QStringList kAreas{"reports_items",     "reports_suppliers", "reports_customers", "reports_expenses",
                         "reports_employees", "reports_sales",     "reports_inventory", "reports_profitability"};

} // namespace

class EmployeePermissionsTest : public EmployeesScreenTest {
protected:
    // The base setup has to run first, because the inserts need what it prepares. Student mode is
    // on here, so a test that wants the students switch hidden must turn it off before opening the
    // screen.
    void SetUp() override
    {
        EmployeesScreenTest::SetUp();
        staff("a", "Adam Saleh");
        exec("INSERT INTO organizations (id, name, students_enabled, created_at, updated_at) VALUES (?, 'North Pharmacy', 1, "
             "'2025-01-01', '2025-01-01')",
             {kOrg});
    }
    // Takes a QVariant rather than a string so that a null column can be written as well as text
    // that is not a valid list.
    void store(const QVariant &permissions)
    {
        exec("UPDATE employees SET permissions = ? WHERE id = 'e-a'", {permissions});
    }
    // Returns only after the load has ended or the wait has given up. The check is non-fatal, so
    // after a timeout the caller still gets the screen. The window is its parent, and a test that
    // opens a second screen deletes the first one itself.
    EmployeePermissionsScreen *open(const QString &employeeId = QStringLiteral("e-a"))
    {
        auto *screen = new EmployeePermissionsScreen(employeeId, QStringLiteral("Adam Saleh — North Pharmacy"), true, &window);
        window.layout()->addWidget(screen);
        screen->show();
        EXPECT_TRUE(eventually([screen] { return !screen->isLoading(); }));
        return screen;
    }
    void tap(EmployeePermissionsScreen *screen, const QString &key)
    {
        auto *toggle = screen->findChild<ToggleBtn *>(QStringLiteral("permission_") + key);
        // A fatal assertion leaves only this helper; the calling test carries on after a missing
        // switch.
        ASSERT_NE(toggle, nullptr) << key.toStdString();
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    // Saves through the screen's confirmation and waits for the save to end; the confirmation's
    // message comes back.
    QString save(EmployeePermissionsScreen *screen, bool confirm = true)
    {
        // The task is held, not awaited, because it cannot finish until the confirmation is
        // answered further down. Awaiting it here would block the test on its own dialog.
        QCoro::Task<void> saving = screen->_save();
        QLabel *message = nullptr;
        EXPECT_TRUE(eventually([&] { return (message = window.findChild<QLabel *>("confirm_message")) != nullptr; }));
        // The text is copied before the dialog is answered, since the label belongs to the dialog
        // and may not outlive it.
        const QString text = message ? message->text() : QString();
        answerDialog(confirm);
        awaitTask(std::move(saving));
        EXPECT_FALSE(screen->isSaving());
        return text;
    }
    static QString stored(const QString &id = QStringLiteral("e-a"))
    {
        return value("SELECT permissions FROM employees WHERE id = ?", {id}).toString();
    }
};

TEST_F(EmployeePermissionsTest, StoredListsOpenAndSaveInTheirOrder)
{
    struct Case {
        QVariant stored;
        QString saved;
        int count;
        // Keys checked right after loading, before any click. They can differ from the saved list:
        // a lone "reports_sales" opens with "reports" off, yet is saved with "reports" added.
        QStringList onAtOpen;
        QStringList offAtOpen;
    };
    const QString areas = QStringLiteral(R"("reports_items","reports_suppliers","reports_customers","reports_expenses",)"
                                         R"("reports_employees","reports_sales","reports_inventory","reports_profitability")");
    // The count covers granted switches only. In the first row that is 8 areas plus "reports", so
    // 9; in the third, "pos" and "payment" count and "hide_cost_prices" does not, so 2. Text that
    // is no JSON, an object and a null all open as an empty list and save as "[]". The elements 1
    // and true come back as the strings "1" and "true", kept like unknown keys and not counted.
    const QList<Case> cases{
        // A list from before report areas: every area on, stored with the areas.
        {R"(["reports"])", "[" + areas + R"(,"reports"])", 9, kAreas + QStringList{"reports"}, {}},
        {R"(["reports_sales"])", R"(["reports_sales","reports"])", 2, {"reports_sales"}, {"reports", "reports_items"}},
        // The restriction is not counted, and stands in the switch order.
        {R"(["hide_cost_prices","pos","payment"])", R"(["pos","payment","hide_cost_prices"])", 2,
         {"pos", "payment", "hide_cost_prices"}, {"reports"}},
        // A key the screen does not offer is kept, last and uncounted.
        {R"(["reports","customers_edit"])", "[" + areas + R"(,"reports","customers_edit"])", 9, kAreas, {"customers_edit"}},
        {"x", "[]", 0, {}, {"pos", "reports"}},
        {"{}", "[]", 0, {}, {"pos"}},
        {QVariant(), "[]", 0, {}, {"pos"}},
        {R"([1,true])", R"(["1","true"])", 0, {}, {"pos"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        store(c.stored);
        EmployeePermissionsScreen *screen = open();
        for (const QString &key : c.onAtOpen)
            EXPECT_TRUE(screen->isOn(key)) << key.toStdString();
        for (const QString &key : c.offAtOpen)
            EXPECT_FALSE(screen->isOn(key)) << key.toStdString();
        EXPECT_EQ(save(screen), QString::number(c.count) + " permissions will be granted to this employee.");
        EXPECT_TRUE(snack(AppSnackBarType::success, "Save Changes"));
        EXPECT_EQ(stored(), c.saved);
        // The next round stores a new list and needs a fresh screen to load it.
        delete screen;
    }
}

TEST_F(EmployeePermissionsTest, ReportsAndItsAreasFollowEachOther)
{
    // Starting from "pos" alone leaves "reports" and its areas off, so each later state comes from
    // the clicks.
    store(R"(["pos"])");
    EmployeePermissionsScreen *screen = open();
    tap(screen, "reports_sales");
    EXPECT_TRUE(screen->isOn("reports"));
    tap(screen, "reports_items");
    tap(screen, "reports_sales");
    EXPECT_TRUE(screen->isOn("reports")); // one area still on
    tap(screen, "reports_items");
    EXPECT_FALSE(screen->isOn("reports")); // the last area went off
    tap(screen, "reports");
    for (const QString &area : kAreas)
        EXPECT_TRUE(screen->isOn(area));
    tap(screen, "reports");
    for (const QString &area : kAreas)
        EXPECT_FALSE(screen->isOn(area));

    // `reports` switched on alone is not stored without an area.
    tap(screen, "reports");
    // Seven of the eight areas go off again, leaving only "reports_profitability". That one is
    // enough to keep "reports" on, and the collected list places it before "reports".
    tap(screen, "reports_items");
    tap(screen, "reports_suppliers");
    tap(screen, "reports_customers");
    tap(screen, "reports_expenses");
    tap(screen, "reports_employees");
    tap(screen, "reports_sales");
    tap(screen, "reports_inventory");
    EXPECT_TRUE(screen->isOn("reports"));
    EXPECT_EQ(screen->_collect(), (QStringList{"pos", "reports_profitability", "reports"}));
}

TEST_F(EmployeePermissionsTest, SelectAllLeavesTheRestrictionAndAHiddenStudentsKey)
{
    exec("UPDATE organizations SET students_enabled = 0 WHERE id = ?", {kOrg});
    // Both keys are on in the row, although the switch for "students" will be hidden. This shows
    // that hiding a switch does not drop its stored value.
    store(R"(["students","hide_cost_prices"])");
    EmployeePermissionsScreen *screen = open();
    EXPECT_FALSE(screen->studentsShown());
    // isVisibleTo asks whether the switch itself is hidden within the screen, whatever the state
    // of the windows above it.
    EXPECT_FALSE(screen->findChild<ToggleBtn *>("permission_students")->isVisibleTo(screen));
    auto *all = screen->findChild<QPushButton *>("permissions_toggle_all");
    EXPECT_TRUE(all->text().endsWith("Select all"));
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(all->text().endsWith("Deselect all"));
    EXPECT_TRUE(screen->isOn("pos"));
    EXPECT_TRUE(screen->isOn("reports_profitability"));
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(screen->isOn("pos"));
    // Neither way touches the restriction or the hidden key.
    EXPECT_TRUE(screen->isOn("hide_cost_prices"));
    EXPECT_TRUE(screen->isOn("students"));
    save(screen);
    EXPECT_EQ(stored(), R"(["students","hide_cost_prices"])");

    // On an empty list Select all grants the 21 shown keys and the 8 areas (reports counted once).
    store("[]");
    delete screen;
    screen = open();
    QTest::mouseClick(screen->findChild<QPushButton *>("permissions_toggle_all"), Qt::LeftButton);
    EXPECT_EQ(save(screen), "29 permissions will be granted to this employee.");
    // A substring test on the raw JSON, so it would also fail on a longer key containing this
    // word.
    EXPECT_FALSE(stored().contains("students"));
    EXPECT_FALSE(stored().contains("hide_cost_prices"));
}

TEST_F(EmployeePermissionsTest, StudentModeShowsTheStudentsSwitch)
{
    EmployeePermissionsScreen *screen = open();
    EXPECT_TRUE(screen->studentsShown());
    EXPECT_TRUE(screen->findChild<ToggleBtn *>("permission_students")->isVisibleTo(screen));
    // Texts keep the language the screen opened in.
    EXPECT_EQ(screen->findChild<QLabel *>("permissions_title")->text(), "Employee Permissions - Adam Saleh — North Pharmacy");
}

TEST_F(EmployeePermissionsTest, CancelWritesNothingAndAnUnmanagedPharmacyIsNotWritten)
{
    store(R"(["pos"])");
    EmployeePermissionsScreen *screen = open();
    tap(screen, "payment");
    // Declining still lets the save task end, so the helper can await it in the same way.
    save(screen, false);
    EXPECT_EQ(stored(), R"(["pos"])");
    EXPECT_TRUE(screen->isOn("payment")); // the switches stay as they are

    // A row of a pharmacy this manager does not manage: refused, nothing written.
    exec("INSERT INTO organizations (id, name, created_at, updated_at) VALUES ('org-other', 'Other', '2025-01-01', '2025-01-01')");
    person("u-b", "Basel");
    employee("e-b", "u-b", "org-other");
    exec("UPDATE employees SET permissions = '[\"pos\"]' WHERE id = 'e-b'");
    delete screen;
    screen = open("e-b");
    tap(screen, "payment");
    QTest::mouseClick(screen->findChild<QPushButton *>("permissions_save"), Qt::LeftButton);
    answerDialog(true);
    // Waits for the message and the end of the save together, so the row is read only when the
    // refused save can no longer write.
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger, "Something went wrong") && !screen->isSaving());
    EXPECT_EQ(stored("e-b"), R"(["pos"])");

    // Once the manager holds a role there, the same save goes through.
    signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy"), managerRole("org-other", "Other")}));
    save(screen);
    EXPECT_EQ(stored("e-b"), R"(["pos","payment"])");
}

TEST_F(EmployeePermissionsTest, TheDialogGrowsToItsListOnceReadAndSavesFromIt)
{
    store(R"(["pos","reports","reports_sales"])");
    // Opened as the employees screen opens it on a desktop-wide window: a dialog that shows its
    // spinner first and its switches once the stored list is read.
    EmployeePermissionsScreen::open(&window, QStringLiteral("e-a"), QStringLiteral("Adam Saleh"));
    EmployeePermissionsScreen *screen = nullptr;
    ASSERT_TRUE(eventually([&] {
        // Looked up again on each poll, because the screen may not exist yet on the first ones.
        // The pointer stays null until it does, which the next line guards against.
        screen = window.findChild<EmployeePermissionsScreen *>();
        return screen && !screen->isLoading();
    }));
    auto *card = window.findChild<QWidget *>(QStringLiteral("alert_card"));
    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("alert_scroll"));
    ASSERT_TRUE(card && scroll);
    // The list is taller than the window: the card takes the height the window gives it, not the
    // spinner's.
    ASSERT_TRUE(eventually([&] { return card->height() > window.height() / 2; })) << card->height();
    const QStringList keys{"pos", "payment", "view_all_pharmacy_figures", "reports_items", "reports_profitability",
                           "hide_cost_prices"};
    for (const QString &key : keys) {
        auto *toggle = screen->findChild<ToggleBtn *>(QStringLiteral("permission_") + key);
        ASSERT_NE(toggle, nullptr) << key.toStdString();
        // This holds for switches scrolled out of view too; it proves they are not hidden, not
        // that they are on screen at this moment.
        EXPECT_TRUE(toggle->isVisibleTo(card)) << key.toStdString();
    }
    EXPECT_TRUE(screen->isOn("pos") && screen->isOn("reports_sales") && !screen->isOn("payment"));
    // This local hides the fixture's save() for the rest of the test, so saving goes through the
    // button and the result is polled from the database.
    auto *save = screen->findChild<QPushButton *>("permissions_save");
    ASSERT_NE(save, nullptr);
    scroll->ensureWidgetVisible(save);
    // Lets pending layout and scroll events run before the button's position is measured.
    QCoreApplication::processEvents();
    // The button's rectangle is translated into the card's coordinates, which requires the card to
    // be one of its ancestors. The whole rectangle must fit, so a button cut off at the edge
    // fails.
    const QRect shown(save->mapTo(card, QPoint(0, 0)), save->size());
    EXPECT_TRUE(card->rect().contains(shown)) << "the save button is reachable inside the dialog";

    tap(screen, "payment");
    QTest::mouseClick(save, Qt::LeftButton);
    answerDialog(true);
    // The click gives no task to await, hence the polling. The stored order also changes:
    // "reports" stood before "reports_sales" and is written after it.
    ASSERT_TRUE(eventually([&] { return stored() == R"(["pos","payment","reports_sales","reports"])"; })) << stored().toStdString();
}
