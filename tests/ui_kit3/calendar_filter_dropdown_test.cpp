/*
 * Exercises the calendar, the period filter dialog and the one-choice drop-down, from their plain
 * logic up to clicks and typing in shown windows. Dialogs are started as coroutines whose
 * callbacks fill a nested optional: the outer level says the dialog has ended, the inner one
 * whether it gave a value. Tests therefore wait for the outer level before they read the inner.
 * The language and the slide duration are process-wide settings, and the slide is set to 0 before
 * a dialog is opened so that it stands in place at once. One test only takes pictures in both
 * layout directions.
 */
#include "core/localization/app_language.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "core/widgets/period_filter_dialog.h"
#include "core/forms/app_text_form_field.h"
#include "core/widgets/custom_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "typing.h"
#include "support/eventually.h"

// --- calendar ---

namespace {
// Builds an embedded calendar that opens on its selected date. It has no parent, so the caller
// owns it and wraps it in a unique_ptr.
CustomCalenderWidget *calendar(QDate selected, std::optional<QDate> first = std::nullopt, std::optional<QDate> last = std::nullopt)
{
    CustomCalenderWidget::Args a;
    a.selectedDate = selected;
    a.focusedDate = selected;
    a.firstDay = first;
    a.lastDay = last;
    a.isEmbedded = true;
    return new CustomCalenderWidget(std::move(a));
}
}

TEST(Calendar, DatesAreClampedToTheDefaultBounds)
{
    // With no bounds given, 2000-01-01 and 2100-01-01 apply. 1995-03-15 moves to the first,
    // 2150-06-01 to the second, and a date between them stays; the grid must show the month of the
    // moved date.
    struct Case { QDate in, out; } cases[] = {
        {QDate(1995, 3, 15), QDate(2000, 1, 1)},
        {QDate(2150, 6, 1), QDate(2100, 1, 1)},
        {QDate(2024, 5, 10), QDate(2024, 5, 10)},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CustomCalenderWidget> cal(calendar(c.in));
        EXPECT_EQ(cal->selectedDate(), c.out) << c.in.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cal->focusDate(), c.out);
        EXPECT_EQ(cal->grid()->monthShown(), c.out.month());
        EXPECT_EQ(cal->grid()->yearShown(), c.out.year());
    }
    std::unique_ptr<CustomCalenderWidget> cal(calendar(QDate(2024, 1, 1)));
    EXPECT_EQ(cal->grid()->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(cal->primaryColor(), QColor::fromRgba(0xFF0277BF));
}

TEST(Calendar, MonthNavigationRollsOverYearsAndStopsAtTheBoundsMonths)
{
    // Both bounds fall inside a month, the 15th and the 10th, so the test can tell a limit by
    // month from a limit by day.
    std::unique_ptr<CustomCalenderWidget> cal(calendar(QDate(2024, 3, 20), QDate(2024, 3, 15), QDate(2025, 1, 10)));
    cal->changeMonth(-1);
    // February is before the first month, so the calendar stays in March, but the focus still
    // moves to the 1st. That is earlier than the first allowed day, the 15th: focus is limited by
    // month, selection by day.
    EXPECT_EQ(cal->focusDate(), QDate(2024, 3, 1));
    // Nine steps from March reach December of the same year (3 + 9 = 12); the next step has to
    // carry into January 2025.
    for (int i = 0; i < 9; ++i)
        cal->changeMonth(+1);
    EXPECT_EQ(cal->focusDate(), QDate(2024, 12, 1));
    cal->changeMonth(+1);
    EXPECT_EQ(cal->focusDate(), QDate(2025, 1, 1));
    cal->changeMonth(+1);
    // The last day is 10 January 2025, so January is the last month and another step forward
    // changes nothing.
    EXPECT_EQ(cal->focusDate(), QDate(2025, 1, 1));
    cal->changeMonth(-1);
    EXPECT_EQ(cal->focusDate(), QDate(2024, 12, 1));
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 20));  // browsing never changes the selection
    EXPECT_FALSE(cal->selectDay(QDate(2024, 3, 14)));   // outside the bounds
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 20));

    // Going back from January must give month 12 of the year before, in the focus and in the grid
    // alike.
    std::unique_ptr<CustomCalenderWidget> open(calendar(QDate(2024, 1, 5)));
    open->changeMonth(-1);
    EXPECT_EQ(open->focusDate(), QDate(2023, 12, 1));
    EXPECT_EQ(open->grid()->monthShown(), 12);
    EXPECT_EQ(open->grid()->yearShown(), 2023);
}

TEST(Calendar, NewParametersResetTheSelectionButTheSameOnesKeepIt)
{
    std::unique_ptr<CustomCalenderWidget> cal(calendar(QDate(2024, 5, 10)));
    ASSERT_TRUE(cal->selectDay(QDate(2024, 5, 20)));
    CustomCalenderWidget::Args same;
    same.selectedDate = QDate(2024, 5, 10);
    same.focusedDate = QDate(2024, 5, 10);
    same.isEmbedded = true;
    // The selection is on the 20th by now while the arguments still say the 10th. Keeping the 20th
    // means new arguments are compared with the previous arguments, not with the current
    // selection, so a parent may pass the same ones again without undoing the user's choice.
    cal->setArgs(same);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 5, 20));
    // A changed selected date counts as new, and the user's pick of the 20th gives way to it.
    same.selectedDate = QDate(2024, 7, 1);
    cal->setArgs(same);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 7, 1));
}

TEST(Calendar, EmbeddedSaveReportsTheSelectionAndCancelOnlyCloses)
{
    QDate saved;
    int closes = 0;
    CustomCalenderWidget::Args a;
    a.selectedDate = QDate(2024, 5, 10);
    a.focusedDate = a.selectedDate;
    a.isEmbedded = true;
    // The second date is left unnamed because this test checks only the selected one.
    a.onSave = [&](QDate s, QDate) { saved = s; };
    a.onClose = [&] { ++closes; };
    CustomCalenderWidget cal(a);
    // Moves the view to July without selecting a day; save() must still report 10 May.
    cal.changeMonth(+2);
    cal.save();
    EXPECT_EQ(saved, QDate(2024, 5, 10));
    EXPECT_EQ(closes, 1);
    // Cleared so that a save wrongly reported by cancel() would show as a valid date.
    saved = {};
    cal.cancel();
    EXPECT_FALSE(saved.isValid());
    // One close came from save() and one from cancel(): both end the calendar, and only save()
    // reports a date.
    EXPECT_EQ(closes, 2);
}

TEST(Calendar, DialogSaveGivesTheDateAndCancelGivesNothing)
{
    ModalLayer::slideDurationMs() = 0;
    for (bool save : {true, false}) {
        QWidget window;
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The outer optional is empty until the dialog ends; the inner one is empty when it ended
        // without a date. A single level could not tell "still open" from "cancelled".
        std::optional<std::optional<QDate>> result;
        QCoro::connect(CustomCalenderWidget::showDialog(&window, QDate(2024, 2, 10)), &window,
                       [&](std::optional<QDate> d) { result = d; });
        auto *cal = window.findChild<CustomCalenderWidget *>();
        ASSERT_TRUE(cal);
        // A day is picked in both runs, so the cancel run shows that the pick is dropped, not
        // merely that nothing was chosen.
        cal->selectDay(QDate(2024, 2, 14));
        if (save)
            window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/calendar-dialog.png"));
        QTest::mouseClick(window.findChild<CustomButton *>(save ? "calendar_save" : "calendar_cancel"), Qt::LeftButton);
        ASSERT_EVENTUALLY(result.has_value());
        if (save)
            EXPECT_EQ(*result, std::optional<QDate>(QDate(2024, 2, 14)));
        else
            EXPECT_FALSE(result->has_value());
    }
}

// --- period filter ---

namespace {

// Opens the filter dialog over a window and reaches its parts by object name. The outer level of
// result is set when the dialog ends, the inner one is empty when it was closed without an answer.
struct FilterFixture : ::testing::Test {
    QWidget window;
    std::optional<std::optional<PeriodFilterResult>> result;
    void open(std::optional<QDateTime> from, std::optional<QDateTime> to, bool two = true,
              std::optional<QDateTime> sf = std::nullopt, std::optional<QDateTime> st = std::nullopt)
    {
        ModalLayer::slideDurationMs() = 0;
        // The error text is compared in English, so the language is fixed before the dialog is
        // built; TearDown() sets Arabic again.
        activeLanguageObs().set(AppLanguage::English);
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoro::connect(showPeriodFilterDialog(&window, from, to, two, sf, st), &window,
                       [this](std::optional<PeriodFilterResult> r) { result = r; });
        // QCoro tasks start at once and run to their first wait, so the panel already exists here
        // without any event processing.
        ASSERT_TRUE(panel());
    }
    void TearDown() override { activeLanguageObs().set(AppLanguage::Arabic); }
    PeriodFilterPanel *panel() { return window.findChild<PeriodFilterPanel *>(); }
    PeriodDateField *field(const char *name) { return window.findChild<PeriodDateField *>(name); }
    void click(const char *name) { QTest::mouseClick(window.findChild<QWidget *>(name), Qt::LeftButton); }
    void type(const char *name, const QString &text)
    {
        // Replaces the field's text the way a user would, with key events instead of setText(), so
        // that the field's own handling of typed input takes part. Selecting all first lets one
        // Backspace empty it.
        AppTextFormField *in = field(name)->input();
        in->setFocus();
        in->selectAll();
        QTest::keyClick(in, Qt::Key_Backspace);
        typeOneByOne(in, text);
    }
};
// Midnight of the given day, the form in which the tests pass and expect period dates.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
}

TEST_F(FilterFixture, AllEmptyApplyGivesFourNullDates)
{
    open(std::nullopt, std::nullopt);
    EXPECT_EQ(panel()->selectedTab(), 0);
    click("period_filter_apply");
    ASSERT_EVENTUALLY(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE((*result)->reset);
    // Empty fields are a valid answer: the result is present, with four empty dates. That differs
    // from closing the dialog, which gives no result at all.
    EXPECT_FALSE((*result)->from || (*result)->to || (*result)->secondFrom || (*result)->secondTo);
}

TEST_F(FilterFixture, AnImpossibleDateBlocksApplyUntilTheUserTypes)
{
    open(std::nullopt, std::nullopt);
    // Eight digits are enough, since the field puts in the slashes itself. 31 February has the
    // right shape, so the test reaches the check for real dates and not just one of the format.
    type("first_from", QStringLiteral("31022024"));
    EXPECT_EQ(field("first_from")->text(), QStringLiteral("31/02/2024"));
    click("period_filter_apply");
    // Gives a result that should not come the chance to arrive; otherwise the next check could
    // pass merely because nothing had been delivered yet.
    QApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(field("first_from")->errorText(), QStringLiteral("Invalid date"));
    // The error belongs to the faulty field alone; the empty neighbour stays without one.
    EXPECT_TRUE(field("first_to")->errorText().isEmpty());
    window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/period-filter-invalid-en.png"));
    // Typing alone clears the error, without another Apply.
    typeOneByOne(field("first_from")->input(), QStringLiteral("1"));
    EXPECT_TRUE(field("first_from")->errorText().isEmpty());
}

TEST_F(FilterFixture, ARangeIsReturnedAsTypedEvenBackwardsAndArabicDigitsCount)
{
    open(std::nullopt, std::nullopt);
    type("first_from", QStringLiteral("20/05/2024"));
    // The same as 01052024 in Arabic digits, read as 1 May 2024. It lies before the start, 20 May,
    // and the dialog neither swaps nor refuses the two.
    type("first_to", QStringLiteral("٠١٠٥٢٠٢٤"));
    click("period_filter_apply");
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ((*result)->from, day(2024, 5, 20));
    EXPECT_EQ((*result)->to, day(2024, 5, 1));
}

TEST_F(FilterFixture, OpensOnTwoPeriodsWithASecondRangeAndOnePeriodDropsIt)
{
    open(day(2024, 1, 1), day(2024, 1, 31), true, day(2023, 1, 1), day(2023, 1, 31));
    // Second dates were passed in, so the dialog opens on tab 1, the two-period form; without them
    // it opens on tab 0.
    EXPECT_EQ(panel()->selectedTab(), 1);
    EXPECT_EQ(field("second_from")->text(), QStringLiteral("01/01/2023"));
    // An impossible date in a field about to be hidden. Apply must succeed on the one-period form,
    // which shows that fields of the dropped period are not checked.
    type("second_to", QStringLiteral("99/99/9999"));
    QWidget *card = ModalLayer::topmost(&window)->card();
    // Measured before the switch, as the only thing to compare the later height with. The
    // shrinking is waited for because it need not happen within the click.
    const int twoHigh = card->height();
    click("period_tab_one");
    EXPECT_FALSE(field("second_from")->isVisible());
    ASSERT_EVENTUALLY(card->height() < twoHigh);  // the dialog shrinks to the one-period form
    click("period_filter_apply");
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ((*result)->from, day(2024, 1, 1));
    // The second dates were filled in when the dialog opened, yet the one-period form returns
    // neither of them.
    EXPECT_FALSE((*result)->secondFrom || (*result)->secondTo);
}

TEST_F(FilterFixture, WithoutTwoPeriodsThereIsNoSwitch)
{
    // A second date is passed although two periods are turned off; it must not bring the switch
    // back.
    open(std::nullopt, std::nullopt, false, day(2023, 1, 1), std::nullopt);
    EXPECT_FALSE(window.findChild<QPushButton *>("period_tab_two"));
    EXPECT_TRUE(panel()->isOnePeriod());
}

TEST_F(FilterFixture, ResetCloseAndBarrierResults)
{
    open(day(2024, 1, 1), std::nullopt);
    click("period_filter_reset");
    ASSERT_EVENTUALLY(result.has_value());
    ASSERT_TRUE(result->has_value());
    // Reset is an answer with its flag set and no dates, even though the dialog was opened with a
    // start date. It must stay distinct from closing, where the inner optional is empty.
    EXPECT_TRUE((*result)->reset);
    EXPECT_FALSE((*result)->from.has_value());

    // Emptied before each new dialog; the answer of the last one would satisfy the wait at once.
    result.reset();
    QCoro::connect(showPeriodFilterDialog(&window, std::nullopt, std::nullopt), &window,
                   [this](std::optional<PeriodFilterResult> r) { result = r; });
    QTest::mouseClick(window.findChild<QPushButton *>("period_filter_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(result->has_value());

    result.reset();
    QCoro::connect(showPeriodFilterDialog(&window, std::nullopt, std::nullopt), &window,
                   [this](std::optional<PeriodFilterResult> r) { result = r; });
    QApplication::processEvents();
    // The point (3, 3) is in the window's corner, outside the dialog card, so the click lands on
    // the layer around it and counts as closing.
    QTest::mouseClick(ModalLayer::topmost(&window), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(result->has_value());
}

TEST_F(FilterFixture, PickingOpensTheCalendarOnTheFieldDateAndCancelKeepsTheText)
{
    open(day(2024, 6, 15), std::nullopt);
    QTest::mouseClick(field("first_from")->pickButton(), Qt::LeftButton);
    CustomCalenderWidget *cal = nullptr;
    // The calendar opens on top of the filter dialog; the wait allows for it to appear after the
    // click has returned.
    ASSERT_EVENTUALLY((cal = window.findChild<CustomCalenderWidget *>()) != nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 6, 15));
    cal->selectDay(QDate(2024, 6, 3));
    QTest::mouseClick(window.findChild<CustomButton *>("calendar_save"), Qt::LeftButton);
    // The saved day comes back into the field in its day/month/year form: 3 June 2024 becomes
    // 03/06/2024.
    ASSERT_EVENTUALLY(field("first_from")->text() == QStringLiteral("03/06/2024"));
    QTest::mouseClick(field("first_from")->pickButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY((cal = window.findChild<CustomCalenderWidget *>()) != nullptr);
    QTest::mouseClick(window.findChild<CustomButton *>("calendar_cancel"), Qt::LeftButton);
    // Waits until the calendar is gone, so that the text is read after the cancel has been dealt
    // with.
    ASSERT_EVENTUALLY(window.findChild<CustomCalenderWidget *>() == nullptr);
    EXPECT_EQ(field("first_from")->text(), QStringLiteral("03/06/2024"));
}

// --- drop-down ---

TEST(DropdownBodyTest, FoldedSearchMatchesNamesSubtitlesAndKeys)
{
    DropdownBody::Args a;
    a.items = {QStringLiteral("إيبوبروفين"), QStringLiteral("باراسيتامول"), QStringLiteral("Aspirin")};
    // Shorter than the items on purpose: the third entry has no subtitle, and the lists are
    // matched by index.
    a.subTitles = {QStringLiteral("0599111222"), QStringLiteral("0568333444")};
    a.userType = UserType::customer;
    a.searchable = true;
    DropdownBody body(a);
    // Typed with a plain alef while the item starts with an alef carrying a hamza. Both are folded
    // to the same letter, so index 0 is found.
    typeOneByOne(body.searchBox(), QStringLiteral("ايبوبروفين"));
    EXPECT_EQ(body.shownIndices(), QList<int>{0});
    body.searchBox()->clear();
    typeOneByOne(body.searchBox(), QStringLiteral("0568"));
    // Found by its subtitle alone; the indices refer to the full list of items, not to the rows
    // left over.
    EXPECT_EQ(body.shownIndices(), QList<int>{1});
    body.searchBox()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(body.shownIndices().isEmpty());

    // Only one key for three items: index 0 is searched by its key, and the other two fall back on
    // their own text.
    a.searchKeys = QStringList{QStringLiteral("key-one")};
    DropdownBody keyed(a);
    keyed.searchBox()->setText(QStringLiteral("asp"));
    EXPECT_EQ(keyed.shownIndices(), QList<int>{2});  // beyond the keys: own text
    keyed.searchBox()->setText(QStringLiteral("ايبو"));
    EXPECT_TRUE(keyed.shownIndices().isEmpty());     // a key replaces the entry's own text
}

TEST(DropdownBodyTest, PartyRowsShowSubtitlesButNoCheckMark)
{
    DropdownBody::Args a;
    a.items = {QStringLiteral("A"), QStringLiteral("B")};
    a.subTitles = {QStringLiteral("sub")};
    a.selected = QStringLiteral("B");
    a.userType = UserType::supplier;
    // Badges are matched to items by index, so row 0 has none and row 1 gets the chip.
    a.badges = {std::nullopt, PickerBadge{QStringLiteral("over"), true}};
    DropdownBody party(a);
    // "B" is selected, but rows of a supplier list carry no check mark. The same arguments with
    // the employee type, below, do mark that row.
    EXPECT_FALSE(party.findChild<QLabel *>("dropdown_row_check"));
    // Row 1 has no entry in the subtitles; its label still exists and is merely empty, so it may
    // be read without a null check.
    EXPECT_EQ(party.row(1)->findChild<QLabel *>("dropdown_row_subtitle")->text(), QString());
    EXPECT_TRUE(party.row(1)->findChild<QLabel *>("badge_chip"));
    a.userType = UserType::employee;
    DropdownBody plain(a);
    EXPECT_TRUE(plain.row(1)->findChild<QLabel *>("dropdown_row_check"));
    EXPECT_FALSE(plain.row(0)->findChild<QLabel *>("dropdown_row_check"));
}

TEST(DropdownPlacementTest, OpensUpwardsNearTheBottomAndStaysInsideTheWindow)
{
    const QSize win(1280, 720);
    auto down = DropdownPlacement::searchable(QRect(100, 100, 200, 40), win, 200, 250);
    EXPECT_FALSE(down.upwards);
    // The list starts 4 below the box: 100 + 40 + 4 = 144.
    EXPECT_EQ(down.rect, QRect(100, 144, 200, 250));
    auto up = DropdownPlacement::searchable(QRect(100, 600, 200, 40), win, 200, 250);
    EXPECT_TRUE(up.upwards);
    // Below the box only 720 - 640 = 80 is left for a height of 250, so the list opens upwards and
    // ends 4 above the box, at 600 - 4 = 596. QRect::bottom() is one less than that edge, hence
    // the + 1.
    EXPECT_EQ(up.rect.bottom() + 1, 596);
    auto tiny = DropdownPlacement::searchable(QRect(10, 40, 200, 40), QSize(300, 150), 200, 250);
    // A window 150 high cannot hold the wanted 250, so the list is made lower instead of reaching
    // outside.
    EXPECT_EQ(tiny.rect.height(), 120);
    // The list is wider than its 60 wide box and would run out of the window. It is moved left to
    // keep 8 free at the edge: 1280 - 8 = 1272. The next case keeps the same 8 on the left.
    EXPECT_EQ(DropdownPlacement::searchable(QRect(1200, 100, 60, 40), win, 200, 250).rect.right() + 1, 1272);
    EXPECT_EQ(DropdownPlacement::searchable(QRect(2, 100, 60, 40), win, 200, 250).rect.left(), 8);
}

TEST(OneSelectDropdown, ChoosingByClickOrKeyboardCallsOnceAndCloses)
{
    QWidget window;
    window.resize(1280, 720);
    auto *l = new QVBoxLayout(&window);
    QStringList chosen;
    CustomOneSelectDropdown::Options o;
    o.hint = QStringLiteral("pick");
    o.searchable = true;
    auto *dd = new CustomOneSelectDropdown([&](const QString &t) { chosen << t; }, {"10", "20", "50", "100"}, std::nullopt, o, &window);
    l->addWidget(dd);
    l->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Nothing is selected at the start, so the box shows the hint and the open list has no check
    // mark.
    EXPECT_TRUE(dd->box()->showsHint());
    QTest::mouseClick(dd->box(), Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    EXPECT_FALSE(dd->body()->findChild<QLabel *>("dropdown_row_check"));
    QTest::mouseClick(dd->body()->row(2), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{"50"});
    EXPECT_FALSE(dd->isOpen());

    QTest::mouseClick(dd->box(), Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    QLineEdit *search = dd->body()->searchBox();
    // Every entry contains a 0, so all four stay; what matters is that the search rebuilds the
    // rows.
    typeOneByOne(search, QStringLiteral("0"));
    EXPECT_TRUE(dd->body()->row(1)->isVisible());  // rows rebuilt by the search are shown
    // The first Down reaches the first row, "10", and the second "20", which Return then chooses.
    // The keys go to the search box, which keeps the focus throughout.
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(chosen, (QStringList{"50", "20"}));
    EXPECT_FALSE(dd->isOpen());

    QTest::mouseClick(dd->box(), Qt::LeftButton);
    // A click on the overlay away from the list closes it, and the two earlier choices remain the
    // only ones.
    QTest::mouseClick(window.findChild<DropdownOverlay *>(), Qt::LeftButton, {}, QPoint(1000, 600));
    EXPECT_FALSE(dd->isOpen());
    EXPECT_EQ(chosen.size(), 2);
}

TEST(Screenshots, FilterCalendarAndDropdownInBothDirections)
{
    loadAppFontsForShots();
    ModalLayer::slideDurationMs() = 0;
    for (bool rtl : {true, false}) {
        activeLanguageObs().set(rtl ? AppLanguage::Arabic : AppLanguage::English);
        QWidget window;
        // Set on the window itself, so its children and the pictures follow the direction without
        // changing that of the application.
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(1280, 720);
        auto *l = new QVBoxLayout(&window);
        CustomOneSelectDropdown::Options o;
        o.searchable = true;
        o.userType = UserType::customer;
        o.subTitles = {QStringLiteral("0599111222"), QStringLiteral("0568333444")};
        o.badges = {PickerBadge{QStringLiteral("فوق الحد"), true}, std::nullopt};
        auto *dd = new CustomOneSelectDropdown([](const QString &) {}, {QStringLiteral("إيبوبروفين"), QStringLiteral("Aspirin")},
                                               QStringLiteral("Aspirin"), o, &window);
        dd->setFixedWidth(320);
        l->addWidget(dd, 0, Qt::AlignLeading);
        l->addStretch();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(dd->box(), Qt::LeftButton);
        ASSERT_TRUE(dd->isOpen());
        const QString tag = rtl ? QStringLiteral("ar-rtl") : QStringLiteral("en-ltr");
        window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/dropdown-%1.png").arg(tag));
        // Takes the open list away before the filter dialog is shown, so that it does not appear
        // in the next picture.
        dd->_removeDropdown();
        std::optional<std::optional<PeriodFilterResult>> result;
        // An empty QTime beside a valid date makes QDateTime use midnight.
        QCoro::connect(showPeriodFilterDialog(&window, QDateTime(QDate(2024, 1, 1), QTime()), std::nullopt, true,
                                              QDateTime(QDate(2023, 1, 1), QTime()), std::nullopt),
                       &window, [&](std::optional<PeriodFilterResult> r) { result = r; });
        QApplication::processEvents();
        window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/period-filter-%1.png").arg(tag));
        QTest::mouseClick(window.findChild<QPushButton *>("period_filter_close"), Qt::LeftButton);
        // The callback refers to this iteration's result, so the dialog has to end before the
        // variable goes out of scope.
        ASSERT_EVENTUALLY(result.has_value());
        QCoro::connect(CustomCalenderWidget::showDialog(&window, QDate(2026, 3, 5)), &window, [](std::optional<QDate>) {});
        QApplication::processEvents();
        window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/calendar-%1.png").arg(tag));
        QTest::mouseClick(window.findChild<CustomButton *>("calendar_cancel"), Qt::LeftButton);
        // Waits for the dialog to be gone before the window is destroyed and the other direction
        // starts.
        ASSERT_EVENTUALLY(window.findChild<CustomCalenderWidget *>() == nullptr);
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(OneSelectDropdown, APlainListFollowsItsBoxWhileThePageScrolls)
{
    QWidget window;
    window.resize(1280, 720);
    auto *l = new QVBoxLayout(&window);
    auto *scroll = new QScrollArea(&window);
    auto *page = new QWidget;
    // Far higher than the 720 window, so that there is something to scroll; the spacing below puts
    // the box well under the top, where it stays visible after scrolling by 100.
    page->setMinimumHeight(2000);
    auto *pl = new QVBoxLayout(page);
    pl->addSpacing(300);
    CustomOneSelectDropdown::Options o;
    auto *dd = new CustomOneSelectDropdown([](const QString &) {}, {"a", "b"}, QStringLiteral("a"), o, page);
    pl->addWidget(dd);
    pl->addStretch();
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    l->addWidget(scroll);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(dd->box(), Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    // Measures the box in window coordinates each time it is called, so the second check uses the
    // place after scrolling.
    auto boxTop = [&] { return dd->box()->mapTo(&window, QPoint()).y(); };
    EXPECT_EQ(dd->card()->y(), boxTop() + 55);
    EXPECT_TRUE(dd->body()->findChild<QLabel *>("dropdown_row_check"));
    scroll->verticalScrollBar()->setValue(100);
    QApplication::processEvents();
    // The distance to the box is the same as before the scroll: the open list moved along with it
    // instead of staying where it was or closing.
    EXPECT_EQ(dd->card()->y(), boxTop() + 55);
}

TEST(OneSelectDropdown, InsideADialogTheSearchKeepsTheFocusAndAPickCloses)
{
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The search box can hold the keyboard focus only in an active window.
    window.activateWindow();
    QString chosen;
    // Has no parent yet; ModalLayer::open() takes it into the dialog, and the drop-down becomes
    // visible only then.
    auto *card = new QWidget;
    auto *l = new QVBoxLayout(card);
    CustomOneSelectDropdown::Options o;
    o.searchable = true;
    auto *dd = new CustomOneSelectDropdown([&](const QString &t) { chosen = t; }, {QStringLiteral("إيبوبروفين"), QStringLiteral("Aspirin")},
                                           std::nullopt, o, card);
    l->addWidget(dd);
    card->setMinimumSize(400, 300);
    ModalLayer::Options mo;
    QCoro::connect(ModalLayer::open(&window, card, mo), &window, [](QVariant) {});
    ASSERT_EVENTUALLY(dd->isVisible());
    QTest::mouseClick(dd->box(), Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    QApplication::processEvents();
    // The dialog and the list both deal with focus, so this waits until it has settled on the
    // search box before any key is typed.
    ASSERT_EVENTUALLY(dd->body()->searchBox()->hasFocus());
    typeOneByOne(dd->body()->searchBox(), QStringLiteral("ايبو"));
    EXPECT_EQ(dd->body()->shownIndices(), QList<int>{0});
    // The search leaves one row, so a single Down is enough for Return to choose it.
    QTest::keyClick(dd->body()->searchBox(), Qt::Key_Down);
    QTest::keyClick(dd->body()->searchBox(), Qt::Key_Return);
    EXPECT_EQ(chosen, QStringLiteral("إيبوبروفين"));
    EXPECT_FALSE(dd->isOpen());
    EXPECT_TRUE(ModalLayer::topmost(&window));  // the dialog stays open
}

TEST(Calendar, TheYearPickerMovesSelectionAndMonthWithinTheBounds)
{
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    window.resize(1280, 720);
    auto *l = new QVBoxLayout(&window);
    CustomCalenderWidget::Args a;
    // A leap day, so that moving to another year has to deal with a date that may not exist there.
    a.selectedDate = QDate(2024, 2, 29);
    a.focusedDate = a.selectedDate;
    a.isEmbedded = true;
    a.lastDay = QDate(2030, 1, 15);
    auto *cal = new CustomCalenderWidget(a, &window);
    l->addWidget(cal);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QPushButton *>("calendar_month_label"), Qt::LeftButton);
    QListWidget *years = nullptr;
    ASSERT_EVENTUALLY((years = window.findChild<QListWidget *>("calendar_year_list")) != nullptr);
    // The list runs from the default first year, 2000, to the year of the given last day, 2030.
    EXPECT_EQ(years->item(0)->text(), QStringLiteral("2000"));
    EXPECT_EQ(years->item(years->count() - 1)->text(), QStringLiteral("2030"));
    QListWidgetItem *y2025 = years->findItems(QStringLiteral("2025"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(y2025);
    // The signal is emitted directly, so the row need not be scrolled into view to be clicked.
    emit years->itemClicked(y2025);
    ASSERT_EVENTUALLY(cal->selectedDate() == QDate(2025, 2, 28));  // no 29 February in 2025
    EXPECT_EQ(cal->focusDate(), QDate(2025, 2, 28));
    QTest::mouseClick(window.findChild<QPushButton *>("calendar_month_label"), Qt::LeftButton);
    // The list is looked up anew; the earlier pointer belongs to the picker that has already been
    // used.
    ASSERT_EVENTUALLY((years = window.findChild<QListWidget *>("calendar_year_list")) != nullptr);
    emit years->itemClicked(years->findItems(QStringLiteral("2030"), Qt::MatchExactly).value(0));
    // From 28 February 2025 the same day in 2030 would be past the last allowed day, 15 January,
    // so the selection stops there and the month changes along with the year.
    ASSERT_EVENTUALLY(cal->selectedDate() == QDate(2030, 1, 15));  // clamped to the last day
}
