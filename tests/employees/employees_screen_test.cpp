/*
 * Drives the employees screen in a real window, with the controller and a local database behind
 * it. Tests write rows, open the screen, wait until the controller or the card grid has settled,
 * then type, click or scroll and check what is shown. Work that waits for an answer from the user
 * is started as a task, answered through the window and awaited afterwards. Loads and paints come
 * later through the event loop, so most checks poll with ASSERT_EVENTUALLY before they read.
 */
#include "employee_screens_fixture.h"

#include "bindings/registry.h"
#include "controllers/employees/employees_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_keys.h"
#include "core/localization/app_language.h"
#include "core/utils/completion.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/paged_card_list.h"
#include "core/widgets/person_card.h"
#include "core/widgets/person_card_grid.h"
#include "repositories/_shared/live_count.h"
#include "repositories/employees/employees_repository.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/page_stack_window.h"
#include "views/employees/screens/employees_screen.h"
#include "views/employees/widgets/employee_attendance_section.h"

#include <QLabel>
#include <QPaintEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST_F(EmployeesScreenTest, ListSearchesOncePerPauseAndMarksSuspendedStaff)
{
    staff("a", "Adam Saleh");
    staff("b", "Lina Barakat");
    staff("c", "Omar Nasser");
    exec("UPDATE employees SET suspended_at = '2026-01-10T10:00:00.000', is_active = 0 WHERE id = 'e-b'");
    EmployeesScreen *screen = open();
    // The grid does not exist until there are cards to show, so its absence counts as zero.
    const auto cards = [screen] { return screen->staffCards() ? screen->staffCards()->count() : 0; };
    ASSERT_EVENTUALLY(cards() == 3);
    QStringList marks;
    for (int i = 0; i < cards(); ++i)
        marks << screen->staffCards()->cardAt(i).marks.first().text;
    EXPECT_EQ(marks.count(QStringLiteral("🔴")), 1);

    int searches = 0;
    // Counts the change notices sent while a search is loading. The plain loads have an empty
    // query and are left out.
    QObject::connect(&controller(), &EmployeesController::changed, [&] {
        if (controller().isLoading && !controller().searchQuery.isEmpty())
            ++searches;
    });
    // The letters are followed by a Backspace before the pause ends, so "linab" must not be
    // searched. One search in total, with "lina" as the query, shows that the later key replaced
    // the earlier term.
    QTest::keyClicks(shown<QLineEdit>("employees_search"), "linab");
    QTest::qWait(100);
    EXPECT_EQ(searches, 0); // still typing
    QTest::keyClick(shown<QLineEdit>("employees_search"), Qt::Key_Backspace);
    ASSERT_EVENTUALLY(cards() == 1);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(controller().searchQuery, "lina");
    shown<QLineEdit>("employees_search")->clear();
    ASSERT_EVENTUALLY(cards() == 3);
}

namespace {
// The areas a widget is painted in.
class PaintAreas : public QObject {
public:
    QList<QRect> areas;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            areas << static_cast<QPaintEvent *>(event)->rect();
        // False lets the event go on to the widget, which still paints itself.
        return false;
    }
};
} // namespace

TEST_F(EmployeesScreenTest, ABalanceThatArrivesPaintsItsOwnCardAgainNotTheGrid)
{
    auto *grid = new PersonCardGrid([](int) {}, &window);
    window.layout()->addWidget(grid);
    // Card 4 waits on this completion while the other five have their balance from the start, so a
    // single arrival is left to watch.
    const auto waiting = std::make_shared<Completion>();
    QList<PersonCardGrid::Card> cards;
    for (int i = 0; i < 6; ++i) {
        PersonCardGrid::Card card;
        card.name = QStringLiteral("Person %1").arg(i);
        card.balance = i == 4 ? waiting : PersonBalancePill::ready(10);
        cards << card;
    }
    grid->setCards(cards, QStringLiteral("₪"));
    // Set again, as every render of the list does: still one repaint per arrival.
    grid->setCards(cards, QStringLiteral("₪"));
    // The last card must lie within the grid's height before recording starts; a layout still to
    // come would repaint more than one card.
    ASSERT_EVENTUALLY(grid->isVisible() && grid->cardRect(5).bottom() < grid->height());
    // Paints the first showing caused are handled here, before the filter is installed, so they
    // are not taken for the balance's own.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->balanceText(4), QStringLiteral("…"));

    PaintAreas painted;
    grid->installEventFilter(&painted);
    waiting->complete(QVariant(25.5));
    ASSERT_EVENTUALLY(!painted.areas.isEmpty());
    // Gives a further repaint the chance to be recorded before the filter goes.
    QCoreApplication::processEvents();
    grid->removeEventFilter(&painted);
    EXPECT_EQ(grid->balanceText(4), QStringLiteral("25.50 ₪"));
    for (const QRect &area : painted.areas)
        EXPECT_TRUE(grid->cardRect(4).contains(area)) << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
}

TEST_F(EmployeesScreenTest, APaintedCardShowsTheEmployeeAndATapOnItOpensTheirDetails)
{
    staff("a", "Adam Saleh");
    person("u-b", "Lina Barakat", "lina@north.test");
    employee("e-b", "u-b", kOrg, QString(), "0599000002"); // no first phone: the second shows
    exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, transaction_type, created_at, "
         "updated_at) VALUES ('t1', ?, 'e-b', '40', '0', 'debit', '2025-02-01T00:00:00.000', '2025-02-01T00:00:00.000')",
         {kOrg});
    EmployeesScreen *screen = open();
    PersonCardGrid *grid = nullptr;
    ASSERT_EVENTUALLY((grid = screen->staffCards()) != nullptr && grid->count() == 2 && grid->isVisible());
    // The position is looked up by name, and the assertion below covers the case where neither
    // card is hers. With two cards, 1 - lina is the other one.
    const int lina = grid->cardAt(0).name == "Lina Barakat" ? 0 : 1;
    ASSERT_EQ(grid->cardAt(lina).name, "Lina Barakat");
    EXPECT_EQ(PersonCard::shownPhone(grid->cardAt(lina).phone, grid->cardAt(lina).secondPhone), "0599000002");
    EXPECT_EQ(grid->cardAt(lina).email, "lina@north.test");
    EXPECT_EQ(grid->cardAt(lina).marks.first().text, QStringLiteral("🟢"));
    // A debit of 40 reads as a balance of 40. Adam has no transactions and shows 0. Both pills
    // fill in after the cards appear, hence the waiting.
    ASSERT_EVENTUALLY(grid->balanceText(lina).startsWith("40"));
    ASSERT_EVENTUALLY(grid->balanceText(1 - lina).left(1) == "0");

    // Desktop: initial, texts, pill, status mark and chevron from the start; phone and e-mail on one
    // line. The same parts stand mirrored from right to left.
    const auto expectInOrder = [](const PersonCardGrid::Parts &parts, bool rtl) {
        const QList<QRect> order{parts.initial, parts.name, parts.pill, parts.marks.first(), parts.chevron};
        for (int i = 1; i < order.size(); ++i)
            EXPECT_TRUE(rtl ? order.at(i).right() < order.at(i - 1).left() : order.at(i).left() > order.at(i - 1).right())
                << "part " << i << (rtl ? " right to left" : " left to right");
    };
    PersonCardGrid::Parts parts = grid->partsOf(lina);
    expectInOrder(parts, false);
    EXPECT_EQ(parts.phone.top(), parts.email.top());
    EXPECT_GT(parts.email.left(), parts.phone.right());
    // The parts are asked for again after the change, since the rectangles fetched earlier belong
    // to the old direction. The direction is then put back for the checks that follow.
    window.setLayoutDirection(Qt::RightToLeft);
    expectInOrder(grid->partsOf(lina), true);
    window.setLayoutDirection(Qt::LeftToRight);

    // The pointing hand over a card, not between two; a tap opens the details of that card's employee.
    const QPoint between(grid->cardRect(0).center().x(), grid->cardRect(0).bottom() + PersonCardGrid::kGap / 2);
    QTest::mouseMove(grid, between);
    EXPECT_NE(grid->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(grid, grid->cardRect(lina).center());
    EXPECT_EQ(grid->cursor().shape(), Qt::PointingHandCursor);
    // The tap in the gap goes first: had it opened a sheet, the count below would find two.
    QTest::mouseClick(grid, Qt::LeftButton, {}, between);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cardRect(lina).center());
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_EQ(shown<PersonDetailsBottomSheet>()->findChild<ClampedLabel *>("person_details_title")->text(), "Lina Barakat");
    EXPECT_EQ(window.findChildren<PersonDetailsBottomSheet *>().size(), 1); // the tap between the cards opened nothing
    closeDetails();

    // A narrow window: the phone over the e-mail, in taller cards.
    const int desktopHeight = grid->cardHeight();
    window.resize(1000, 800);
    ASSERT_EVENTUALLY(!grid->isDesktopLayout());
    parts = grid->partsOf(lina);
    EXPECT_GT(parts.email.top(), parts.phone.bottom());
    EXPECT_GT(grid->cardHeight(), desktopHeight);
    // Two cards and the one gap between them, with none after the last.
    EXPECT_EQ(grid->height(), 2 * grid->cardHeight() + PersonCardGrid::kGap);
}

TEST_F(EmployeesScreenTest, DetailsOfferDeleteToAManagerForOthersOnly)
{
    staff("a", "Adam Saleh");
    staff("me", "Salma");
    // Points the row at the signed-in account, which is what makes it one's own. The name then
    // comes from that account and no longer from "Salma".
    exec("UPDATE employees SET user_id = ? WHERE id = 'e-me'", {kUser});
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 2 && !controller().isLoading);
    const EmployeeWithUser other = controller().employees.first();
    const EmployeeWithUser self = controller().employees.last();
    // The first and last rows are taken by position; this stops the test if the order put them the
    // other way round.
    ASSERT_TRUE(screen->_isSelf(self));

    awaitTask(screen->showDetails(other));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_TRUE(shown<QPushButton>("employee_delete"));
    closeDetails();
    awaitTask(screen->showDetails(self));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));
    closeDetails();

    // Removing oneself is refused before any question.
    auto refused = screen->_onDeleteEmployeeTap(self);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, EmployeesController::selfRemovalMessage(), std::nullopt));
    EXPECT_FALSE(shown<QWidget>("confirm_dialog"));
    awaitTask(std::move(refused));

    // A non-manager sees the details without actions.
    setRole(QStringLiteral("employee"));
    // The role changed while the screen was open, so the screen is told to read it again before
    // its gates are checked.
    screen->readRoleGates();
    EXPECT_FALSE(screen->isManager());
    awaitTask(screen->showDetails(other));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));

    // The rows are checked by position: 2 is the birth date, 6 the status and 7 the balance with
    // two decimals, so 12.5 reads "12.50". Adding a row before these moves the indexes.
    const QList<QVariantMap> rows = EmployeesScreen::detailRows(other, 12.5);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.at(6).value("value").toString(), "Enabled");
    EXPECT_EQ(rows.at(7).value("value").toString(), "12.50");

    // A birth date reads as a date, as the person's card shows dates everywhere else.
    EmployeeWithUser born = other;
    // With a day below 13 the order shows: 5 October must read 05/10, where month first would give
    // 10/05.
    born.user.birthDate = QDateTime(QDate(1991, 10, 5), QTime(0, 0));
    EXPECT_EQ(EmployeesScreen::detailRows(born, 0).at(2).value("value").toString(), "05/10/1991");
}

TEST_F(EmployeesScreenTest, AConfirmedRemovalDeletesAndSaysSo)
{
    staff("a", "Adam Saleh");
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    // The removal waits for the answer to its dialog, so awaiting it here would stop the test
    // before the click that lets it go on.
    auto removal = screen->_onDeleteEmployeeTap(controller().employees.first());
    QWidget *confirm = nullptr;
    // The button is looked up anew on each poll, because the dialog appears some time after the
    // call.
    ASSERT_EVENTUALLY((confirm = shown<QWidget>("confirm_button")) != nullptr && confirm->isVisible());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::success, "Employee deleted successfully", std::nullopt));
    // The row stays in the table with a removal stamp; the list leaves it out, which brings up the
    // empty view below.
    EXPECT_FALSE(value("SELECT deleted_at FROM employees WHERE id = 'e-a'").isNull());
    awaitTask(std::move(removal));
    ASSERT_EVENTUALLY(shown<QWidget>("employees_empty") != nullptr);
}

TEST_F(EmployeesScreenTest, ManagerActionsFollowTheRole)
{
    staff("me", "Salma");
    exec("UPDATE employees SET user_id = ? WHERE id = 'e-me'", {kUser});
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    // isVisibleTo asks whether the button would show if the screen did, so the answer does not
    // depend on the window itself being shown.
    EXPECT_TRUE(shown<QPushButton>("employees_add")->isVisibleTo(screen));
    awaitTask(screen->showDetails(controller().employees.first()));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    // One's own row: Edit and Permissions, no Delete.
    EXPECT_TRUE(shown<QPushButton>("employee_edit"));
    EXPECT_TRUE(shown<QPushButton>("employee_permissions"));
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));
    closeDetails();

    setRole(QStringLiteral("employee"));
    screen->readRoleGates();
    EXPECT_FALSE(shown<QPushButton>("employees_add")->isVisibleTo(screen));
    awaitTask(screen->showDetails(controller().employees.first()));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_edit"));
    EXPECT_FALSE(shown<QPushButton>("employee_permissions"));
}

TEST_F(EmployeesScreenTest, PermissionsOpenForTheManagedPharmacyOrAfterAPicker)
{
    staff("a", "Adam Saleh");
    // The same person works in both pharmacies under two employee rows. The list still has one
    // entry, as it covers the selected pharmacy.
    employee("e-a-south", "u-a", kOtherOrg);
    QList<QPair<QString, QString>> opened;
    // Takes the place of the real opening and records the employee id and title it is given. It
    // refers to a local list, so it is taken out again before the test ends.
    EmployeesScreen::openPermissions() = [&opened](QWidget *, QString id, QString title) { opened.append({id, title}); };
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    const EmployeeWithUser adam = controller().employees.first();

    // One of the two pharmacies managed: straight to its row.
    awaitTask(screen->_onPermissionsTap(adam));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), (QPair<QString, QString>{"e-a", QString::fromUtf8("Adam Saleh — North Pharmacy")}));

    // Both managed: the picker, and the chosen pharmacy's row.
    signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy"), managerRole(kOtherOrg, "South Pharmacy")}));
    // Stays pending until a line of the picker is clicked; the await comes after that click.
    auto picking = screen->_onPermissionsTap(adam);
    QList<QToolButton *> lines;
    ASSERT_EVENTUALLY((lines = window.findChildren<QToolButton *>("employees_picker_target")).size() == 2);
    // Confirms which pharmacy the second line stands for before it is clicked.
    EXPECT_TRUE(lines.at(1)->text().contains("South Pharmacy"));
    QTest::mouseClick(lines.at(1), Qt::LeftButton);
    awaitTask(std::move(picking));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), (QPair<QString, QString>{"e-a-south", QString::fromUtf8("Adam Saleh — South Pharmacy")}));

    // Nothing managed (a role of another kind): refused with a message.
    signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy", "employee")}));
    awaitTask(screen->_onPermissionsTap(adam));
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Something went wrong"));
    // Still two: the refusal did not open anything.
    EXPECT_EQ(opened.size(), 2);
    EmployeesScreen::openPermissions() = nullptr;

    // Without a pharmacy name the title is the person's name alone, with no dash.
    EXPECT_EQ(EmployeesScreen::permissionsTitle("Adam", ""), "Adam");
}

TEST_F(EmployeesScreenTest, TheScheduleTabShowsTheAttendanceSection)
{
    staff("a", "Adam Saleh");
    shift("s1", "e-a", "Monday", "morning", "08:00", "16:00");
    EmployeesScreen *screen = open();
    EXPECT_EQ(screen->attendanceTab(), nullptr); // built when first shown
    auto *tabs = shown<QTabBar>("employees_tabs");
    EXPECT_EQ(tabs->tabText(1), "Shift Schedule");
    tabs->setCurrentIndex(1);
    // The section is there as soon as the tab changes, while its cards follow once the shifts are
    // loaded. One shift on one day gives one card.
    ASSERT_NE(screen->attendanceTab(), nullptr);
    ASSERT_EVENTUALLY(screen->attendanceTab()->findChildren<ShiftDayCard *>().size() == 1);
}

TEST_F(EmployeesScreenTest, TheNextPageStillComesWhenTheFirstPageReloadsAsTheEndIsReached)
{
    // 45 people make a full page of 30 and a second one of 15.
    for (int i = 0; i < 45; ++i)
        staff(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')));
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(screen->staffCards() && screen->staffCards()->count() == 30);
    auto *list = shown<PagedCardList>("employees_list");
    ASSERT_NE(list, nullptr);
    // Without a scroll range, setting the bar to its maximum would move nothing and ask for no
    // page.
    ASSERT_EVENTUALLY(list->verticalScrollBar()->maximum() > 0);
    // The first page loads again (as after a change of the count) while the next page, asked for as
    // the end came into view, is on its way: that page is dropped with the list it belonged to, and
    // the end of the new list, in view, asks again without another scroll.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The next page may already have arrived between two polls, so a finished list of 45 is
    // accepted as well as one still loading.
    ASSERT_EVENTUALLY(controller().isLoadingMore || controller().employees.size() == 45);
    QCoro::Task<void> reload = controller().loadEmployees(true);
    awaitTask(std::move(reload));
    ASSERT_EVENTUALLY(controller().employees.size() == 45);
    // Looked up from the list again, since the reload may have put another grid in place of the
    // first.
    ASSERT_EVENTUALLY(list->findChild<PersonCardGrid *>("employee_cards") &&
                      list->findChild<PersonCardGrid *>("employee_cards")->count() == 45);
}

TEST_F(EmployeesScreenTest, ANewEmployeeSeenByTheCountKeepsEveryPageTheUserScrolledThrough)
{
    for (int i = 0; i < 45; ++i)
        staff(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')));
    // Stands before the screen opens, so that the count's log lines are caught from the beginning.
    LogCapture log;
    EmployeesScreen *screen = open();
    // The live count must exist and its first reload be over; otherwise that reload could be
    // mistaken for the one the new employee causes.
    ASSERT_EVENTUALLY(controller().findChild<LiveCount *>() != nullptr &&screen->staffCards() && screen->staffCards()->count() == 30 && !controller().isReloading());
    auto *list = shown<PagedCardList>("employees_list");
    ASSERT_NE(list, nullptr);
    ASSERT_EVENTUALLY(list->verticalScrollBar()->maximum() > 0);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_EVENTUALLY(screen->staffCards() && screen->staffCards()->count() == 45 && !controller().hasMore);
    // An employee added elsewhere: the list reads again all it showed, and the new one with it, without
    // falling back to its first page meanwhile.
    qsizetype fewest = controller().employees.size();
    QObject::connect(&controller(), &EmployeesController::changed, screen,
                     [this, &fewest] { fewest = std::min(fewest, controller().employees.size()); });
    // "Person new" sorts after "Person 44", as digits come before letters, so the new card is the
    // 46th and the others keep their places.
    staff(QStringLiteral("new"), QStringLiteral("Person new"));
    // The new count's own line, not any line: a late notice of the rows read before counts them again.
    ASSERT_EVENTUALLY(!LogCapture::lines().filter(QStringLiteral("Employee count changed: 46")).isEmpty() &&
                      !controller().isReloading() && !controller().isLoadingMore);
    QCoreApplication::processEvents();
    EXPECT_EQ(fewest, 45);
    EXPECT_EQ(controller().employees.size(), 46);
    ASSERT_TRUE(screen->staffCards());
    EXPECT_EQ(screen->staffCards()->count(), 46);
}
