/*
 * Runs the expenses list, the add and edit form and the details sheet as real widgets over the
 * local database, and checks what they show and store. SetUp installs a registry that supplies the
 * service and the controller, and openScreen and openForm bring up a widget and wait for its
 * loading to end. Typing, saving and deleting then go through the widget down to the database, and
 * the result is read back from labels, snack bars or rows. Saving, deleting and the dialogs run as
 * detached coroutines, so the tests poll for the outcome. The clock starts each test at noon on 10
 * March 2025.
 */
#include "cashbox_screens_fixture.h"
#include "support/alert_geometry.h"
#include "expenses_fixture.h"

#include "bindings/registry.h"
#include "controllers/money/expenses_controller.h"
#include "core/helper/currency_helper.h"
#include "core/utils/detach.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/label_tables.h"
#include "core/widgets/app_sheet.h"
#include "support/form_buttons.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "services/money/expenses_service.h"
#include "views/expenses/add_expense_screen.h"
#include "views/expenses/expense_details_bottom_sheet.h"
#include "views/expenses/expense_widgets.h"
#include "views/expenses/expenses_screen.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/overlay_text_field.h"
#include "support/snack_record.h"
#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"

#include <QLineEdit>
#include "support/language_switch.h"
#include "support/ink_columns.h"
#include "support/language_scope.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {
// Polls cond while the event loop keeps turning, until it holds or the scaled time is up. The
// return value comes from one more call, so a condition that turns true right at the deadline
// still counts, and one that was true has to hold when asked again.
bool waitUntil(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(qint64(ms) * kaveloTimeScale());
    while (!cond() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return cond();
}

class ExpensesScreensTest : public CashboxScreensTest {
protected:
    Registry registry;
    // The expected texts are English unless a test switches the language itself.
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        setNow(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        // The controller's factory below takes its service from this same registry, so the service
        // has to be registered too.
        registry.lazy<ExpensesService>([](Registry &) { return std::make_unique<ExpensesService>(); });
        registry.lazy<ExpensesController>([](Registry &r) {
            auto c = std::make_unique<ExpensesController>(
                ExpensesController::Session{[] { return std::optional<QString>(kOrg); }, [] { return std::optional<QString>(kUser); }},
                r.get<ExpensesService>());
            c->setTiming({0, 0, 0});
            return c;
        });
        registry.putRecreatable<ExpensesController>();
        Registry::install(&registry);
        // The delay is a setting shared by all expenses screens, reached through a reference, so
        // each test sets it again.
        ExpensesScreen::searchDelayMs() = 300;
    }
    void TearDown() override
    {
        // The registry is a member of the test object, so the installed pointer must be cleared
        // before that object is gone.
        Registry::install(nullptr);
        CashboxScreensTest::TearDown();
    }
    ExpensesController &controller() { return registry.controller<ExpensesController>(); }
    // Adds the due date and the image, which ExpenseRow::of does not take.
    static void insertExpense(const QString &id, const QString &name, double total, const QString &type = "daily",
                              const QString &created = "2025-03-01T10:00:00.000", QVariant from = {}, QVariant to = {},
                              QVariant due = {}, QVariant image = {})
    {
        ExpenseRow r = ExpenseRow::of(id, name, total, type, created, from, to);
        r.dueDate = due;
        r.image = image;
        insertExpenseRow(r);
    }
    // The ids are the name and a number (Rent0, Rent1), so a second call in one test needs another
    // name. Totals run up from 10 and creation times go up by a minute from 1 February 2025.
    static void insertMany(int n, const QString &name)
    {
        for (int i = 0; i < n; ++i)
            insertExpense(name + QString::number(i), name, 10 + i, "daily",
                          QDateTime(QDate(2025, 2, 1), QTime(0, 0)).addSecs(i * 60).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    ExpensesScreen *openScreen()
    {
        auto *screen = open(new ExpensesScreen);
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. The
        // turn of the event loop after it lets the screen draw the list the controller already
        // holds.
        EXPECT_TRUE(waitUntil([this] { return !controller().isLoading.get(); }, 3000));
        QCoreApplication::processEvents();
        return screen;
    }
    AddExpenseScreen *openForm(std::optional<ExpenseModel> expense, bool wide)
    {
        auto *form = new AddExpenseScreen(std::move(expense), wide);
        // The window and the form are passed as parameters and not captured: a coroutine keeps its
        // parameters in its own frame, while captures would go with the temporary lambda at the
        // end of this statement, with the alert still open.
        startDetached([](QWidget *ctx, QWidget *f) -> QCoro::Task<void> { co_await CustomAlertMixin::showAlert(ctx, f, 0.4); }(&window, form));
        EXPECT_TRUE(waitUntil([form] { return !form->walletsLoading(); }, 3000));
        return form;
    }
    // An expense for widgets that take a model directly, with no row in the database behind it. It
    // has no user name, due date or image unless the test sets one.
    static ExpenseModel model(QString type, double total, std::optional<QDateTime> from = std::nullopt,
                              std::optional<QDateTime> to = std::nullopt)
    {
        ExpenseModel e;
        e.id = QStringLiteral("x");
        e.name = QStringLiteral("Rent");
        e.type = type;
        e.total = total;
        e.fromDate = from;
        e.toDate = to;
        e.createdAt = QDateTime(QDate(2025, 1, 15), QTime(9, 0));
        return e;
    }
};
} // namespace

TEST_F(ExpensesScreensTest, FourQuickLettersRunOneSearch)
{
    insertMany(3, "Rent");
    insertMany(2, "Water");
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 5);
    int deliveries = 0;
    // Connected after the first list is on the screen, so what it counts comes from the search.
    QObject::connect(&controller().expenses, &ObservableBase::changed, screen, [&] { ++deliveries; });
    QTest::keyClicks(screen->searchField(), "wate");
    // The four letters are in, but the 300 ms delay is still running, so nothing may have been
    // delivered.
    EXPECT_EQ(deliveries, 0);
    ASSERT_EVENTUALLY(controller().searchQuery() == "wate");
    // Longer than the 300 ms delay, so a search started by any of the earlier letters would have
    // been counted by now.
    QTest::qWait(350);
    EXPECT_EQ(deliveries, 1);
    ASSERT_EVENTUALLY(screen->cards().size() == 2);
}

// The section shown, and kept when another is opened, follows each language switch; the search
// keeps what was typed and what it found.
TEST_F(ExpensesScreensTest, TheListFollowsALanguageSwitchAndKeepsTheSearch)
{
    insertMany(3, "Rent");
    insertMany(2, "Water");
    ExpensesScreen *screen = openScreen();
    QTest::keyClicks(screen->searchField(), "wate");
    ASSERT_EVENTUALLY(screen->cards().size() == 2);
    // English comes last, so the test also covers the way back to the language it began with.
    const QList<std::pair<const char *, QString>> languages{
        {"ar", QString::fromUtf8("المصاريف")}, {"tr", "Giderler"}, {"en", "Expenses"}};
    for (const auto &[code, title] : languages) {
        SCOPED_TRACE(code);
        switchLanguage(code);
        QCoreApplication::processEvents();
        EXPECT_EQ(labelText(screen, "scaffold_title"), title);
        EXPECT_EQ(screen->searchField()->text(), "wate");
        EXPECT_EQ(controller().searchQuery(), "wate");
        EXPECT_EQ(screen->cards().size(), 2);
    }
}

TEST_F(ExpensesScreensTest, FooterWithFewAndWithJustOverOnePage)
{
    insertMany(3, "Rent");
    ExpensesScreen *screen = openScreen();
    // Three rows fit on the first page of 50, so nothing is left to load and the footer says so.
    ASSERT_EVENTUALLY(screen->footerText() == "No more results");
    EXPECT_TRUE(screen->showsStats());

    // 3 + 48 = 51 is one more than a page: 50 cards are shown, and the footer stays empty while a
    // row is still to come.
    insertMany(48, "Bill");
    // The count and the list come from two reads: wait for the list itself to hold all 51.
    ASSERT_EVENTUALLY(controller().totalExpensesCount() == 51 && controller().matchCount() == 51);
    // The screen renders on a later turn than the controller's list changes.
    ASSERT_EVENTUALLY(screen->cards().size() == 50 && screen->footerText().isEmpty());
    // A late delivery of the same rows starts the list at its first page again: ask until the second
    // page stays.
    ASSERT_EVENTUALLY((controller().loadMoreExpenses(), screen->cards().size() == 51));
    ASSERT_EVENTUALLY(screen->footerText() == "No more results");
}

TEST_F(ExpensesScreensTest, SearchWithoutMatchesShowsTheEmptyView)
{
    insertMany(3, "Rent");
    ExpensesScreen *screen = openScreen();
    screen->searchField()->setText("zzz");
    ASSERT_EVENTUALLY(screen->showsEmptyState());
    // The stats give way to the empty view. As it is a search that hides the rows here, the view
    // has to contain the widget expensesEmptySearchOff.
    EXPECT_FALSE(screen->showsStats());
    EXPECT_NE(screen->findChild<QWidget *>("expensesEmptySearchOff"), nullptr);
    screen->searchField()->clear();
    ASSERT_EVENTUALLY(screen->showsStats());
    EXPECT_EQ(screen->cards().size(), 3);
}

TEST_F(ExpensesScreensTest, DeleteCancelledAndConfirmed)
{
    insertExpense("d1", "Rent", 50);
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 1);
    const ExpenseModel expense = screen->cards().first()->expense();
    // This coroutine waits for the dialog's answer, so it runs detached while the test finds the
    // dialog and answers it with finish().
    startDetached(screen->_confirmAndDeleteExpense(expense), screen);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains("Delete expense?"));
    EXPECT_TRUE(allText(dialog()).contains("Rent\n\nThis action cannot be undone. All data will be permanently deleted."));
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    // A delete that must not happen cannot be waited for, so it gets a moment to show itself
    // before the rows are counted.
    QTest::qWait(50);
    EXPECT_EQ(rows("SELECT id FROM expenses WHERE deleted_at IS NULL").size(), 1);

    // Asking again for the same expense shows that a cancelled dialog leaves it open to deletion.
    startDetached(screen->_confirmAndDeleteExpense(expense), screen);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snacks.takeContaining("Expense deleted successfully"));
    // The rows are counted by deleted_at, so one that stays in the table but is marked as deleted
    // counts as gone.
    EXPECT_EQ(rows("SELECT id FROM expenses WHERE deleted_at IS NULL").size(), 0);
    ASSERT_EVENTUALLY(screen->showsEmptyState());
}

TEST_F(ExpensesScreensTest, CardsShowThePerDayAmountAndSurviveBrokenImages)
{
    // 1 to 10 March is 10 days with both ends counted, so 100 comes to 10.00 a day. The image text
    // is not valid base64, and the card must still appear.
    insertExpense("c1", "Custom", 100, "custom", "2025-03-01T10:00:00.000", "2025-03-01T00:00:00.000", "2025-03-10T00:00:00.000",
                  QVariant(), QStringLiteral("not base64 !!"));
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_EQ(screen->cards().first()->perDayText(), CurrencyHelper::formatAmount(10.0) + "/day");
    EXPECT_TRUE(screen->cards().first()->showsPlaceholder());
    // This text is valid base64 but what it holds is no picture, so it has to be refused at the
    // later step of reading the image.
    EXPECT_FALSE(ExpenseViews::decodeImage(QByteArray("not a picture").toBase64()));
}

// Each entry says where its total counts: the days it is spread over (what its daily amount divides
// by) and the months those fall in. A month's rent from the 1st of February spreads over 28 days of
// February; one from 21 December over 31 days, in December and January.
TEST_F(ExpensesScreensTest, DetailsSayTheDaysAnEntryIsSpreadOverAndTheMonthsItCountsIn)
{
    LanguageScope english(AppLanguage::English);
    const struct {
        ExpenseModel expense;
        const char *window, *months;
    } cases[] = {
        {model("monthly", 2500, QDateTime(QDate(2026, 2, 1), QTime(0, 0))), "Feb 01, 2026 – Feb 28, 2026 (28 days)", "02-2026"},
        {model("monthly", 85, QDateTime(QDate(2026, 12, 21), QTime(0, 0))), "Dec 21, 2026 – Jan 20, 2027 (31 days)", "12-2026, 01-2027"},
        {model("custom", 100, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 10), QTime(0, 0))),
         "Mar 01, 2025 – Mar 10, 2025 (10 days)", "03-2025"},
        {model("daily", 5, QDateTime(QDate(2025, 1, 15), QTime(0, 0))), "Jan 15, 2025 – Jan 15, 2025 (1 days)", "01-2025"},
    };
    for (const auto &c : cases) {
        ExpenseDetailsBottomSheet sheet(c.expense, {}, {});
        // The expected window contains an en dash, so it is read as UTF-8; the months are plain
        // digits and signs.
        EXPECT_EQ(labelText(&sheet, "expenseRowWindow"), QString::fromUtf8(c.window)) << c.window;
        EXPECT_EQ(labelText(&sheet, "expenseRowMonths"), QString::fromLatin1(c.months)) << c.window;
        // daysTo leaves out the first day: from 1 to 10 March it gives 9, and adding 1 makes the
        // 10 days shown.
        EXPECT_EQ(sheet._dayCount(), c.expense.accrualDays().first.daysTo(c.expense.accrualDays().second) + 1) << c.window;
    }
    // The list's card says the months, the days on hover.
    insertExpense("m1", "Rent", 85, "monthly", "2026-12-21T10:00:00.000", "2026-12-21T00:00:00.000");
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 1);
    auto *months = screen->cards().first()->findChild<QLabel *>("expenseMonthsChip");
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->text(), QStringLiteral("🗓 12-2026, 01-2027"));
    EXPECT_EQ(months->toolTip(), QStringLiteral("Dec 21, 2026 – Jan 20, 2027 (31 days)"));
}

// A name picked from the fifteen expense names is the program's text: it is shown in the language
// shown whichever language it was picked in (the demo's are Arabic, a new one here English); a name
// a person typed is shown as typed.
TEST_F(ExpensesScreensTest, APickedExpenseNameFollowsTheLanguageShownAndATypedOneStaysAsTyped)
{
    insertExpense("e1", QString::fromUtf8("إيجارات (إيجارات المحل ، إيجارات المخزن)"), 100, "daily", "2026-01-03T10:00:00.000");
    insertExpense("e2", "Service Bills (Electricity, water, internet)", 50, "daily", "2026-01-02T10:00:00.000");
    insertExpense("e3", QString::fromUtf8("قهوة للموظفين"), 20, "daily", "2026-01-01T10:00:00.000");
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 3);
    QStringList names;
    // The cards stand newest first, so the names come in the order e1, e2, e3. The tooltip carries
    // the whole name.
    for (const ExpenseCard *card : screen->cards())
        names << card->findChild<QLabel *>("expenseCardName")->toolTip();
    EXPECT_EQ(names, (QStringList{"Rentals (Shop rent, warehouse rent)", "Service Bills (Electricity, water, internet)",
                                  QString::fromUtf8("قهوة للموظفين")}));
    ExpenseDetailsBottomSheet sheet(screen->cards().first()->expense(), {}, {});
    EXPECT_EQ(labelText(&sheet, "expenseRowName"), "Rentals (Shop rent, warehouse rent)");
    // expenseNameLabel is given the localizations of the active language, so setting the language
    // is enough to turn the name stored in English into Arabic.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(expenseNameLabel("Service Bills (Electricity, water, internet)", &AppLocalizations::forActiveLanguage()),
              QString::fromUtf8("فواتير خدمات (كهرباء ، ماء ، إنترنت)"));
    activeLanguageObs().set(AppLanguage::English);
}

// A picked name is found by what it reads in the language shown, whichever language it was picked
// in; a typed name by what was typed.
TEST_F(ExpensesScreensTest, TheSearchFindsAPickedExpenseNameInEveryLanguage)
{
    // e1 and e2 are the same pick stored in Arabic and in English, e3 is another pick stored in
    // Turkish, and e4 is a typed name.
    insertExpense("e1", QString::fromUtf8("إيجارات (إيجارات المحل ، إيجارات المخزن)"), 100, "daily", "2026-01-04T10:00:00.000");
    insertExpense("e2", "Rentals (Shop rent, warehouse rent)", 60, "daily", "2026-01-03T10:00:00.000");
    insertExpense("e3", QString::fromUtf8("Fatura Giderleri (Elektrik, su, internet)"), 50, "daily", "2026-01-02T10:00:00.000");
    insertExpense("e4", QString::fromUtf8("قهوة للموظفين"), 20, "daily", "2026-01-01T10:00:00.000");
    ExpensesScreen *screen = openScreen();
    ASSERT_EQ(screen->cards().size(), 4);
    struct Case {
        const char *language;
        const char *typed;
        QStringList found;
    };
    // "coffee" finds nothing because e4 was typed in Arabic and a typed name is not translated.
    // "kira" finds both rentals by their Turkish reading, though neither is stored in Turkish.
    const QList<Case> cases{{"en", "rentals", {"e1", "e2"}},    {"en", "service bills", {"e3"}},
                            {"en", "coffee", {}},               {"ar", "إيجارات", {"e1", "e2"}},
                            {"ar", "فواتير خدمات", {"e3"}},       {"ar", "قهوة", {"e4"}},
                            {"tr", "kira", {"e1", "e2"}},       {"tr", "fatura giderleri", {"e3"}}};
    // The ids are compared unsorted, so the found rows also have to stand newest first.
    const auto shown = [screen] {
        QStringList ids;
        for (const ExpenseCard *card : screen->cards())
            ids << card->expense().id.value_or(QString());
        return ids;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        switchLanguage(c.language);
        screen->searchField()->setText(QString::fromUtf8(c.typed));
        if (c.found.isEmpty())
            ASSERT_EVENTUALLY(screen->showsEmptyState());
        else
            ASSERT_EVENTUALLY(shown() == c.found);
        // No case expects all four rows, so waiting for four here ensures that the next result
        // comes from its own search and is not left over from this one.
        screen->searchField()->clear();
        ASSERT_EVENTUALLY(shown().size() == 4);
    }
}

TEST_F(ExpensesScreensTest, DetailsSheetRows)
{
    // A monthly expense runs one month from its start, so the first case lasts 31 days, and its
    // stored end of 1 May is neither counted nor shown. A daily one covers a single day and has no
    // row for its daily amount. The custom one is the case whose end is shown.
    const struct {
        ExpenseModel expense;
        bool dailyRow;
        bool toDateRow;
        int days;
    } cases[] = {
        {model("monthly", 310, QDateTime(QDate(2025, 1, 15), QTime(0, 0)), QDateTime(QDate(2025, 5, 1), QTime(0, 0))), true, false, 31},
        {model("daily", 310, QDateTime(QDate(2025, 1, 15), QTime(0, 0))), false, false, 1},
        {model("custom", 100, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 10), QTime(0, 0))), true, true, 10},
    };
    for (const auto &c : cases) {
        ExpenseDetailsBottomSheet sheet(c.expense, {}, {});
        EXPECT_EQ(sheet.findChild<QLabel *>("expenseDetailsDaily") != nullptr, c.dailyRow) << c.expense.type.toStdString();
        EXPECT_EQ(sheet.findChild<QLabel *>("expenseRowTo") != nullptr, c.toDateRow) << c.expense.type.toStdString();
        EXPECT_EQ(sheet._dayCount(), c.days);
        if (c.dailyRow)
            EXPECT_EQ(labelText(&sheet, "expenseDetailsDays"), QString::number(c.days) + " days");
        // The callbacks passed above are empty, so there is no edit button, and the model has no
        // user name, so there is no row for who added it.
        EXPECT_EQ(sheet.findChild<QWidget *>("expenseDetailsEdit"), nullptr);
        EXPECT_EQ(sheet.findChild<QWidget *>("expenseRowAddedBy"), nullptr);
    }
    ExpenseDetailsBottomSheet monthly(cases[0].expense, {}, {});
    // 310 over 31 days is 10 a day.
    EXPECT_EQ(labelText(&monthly, "expenseDetailsDaily"), CurrencyHelper::formatAmount(10.0));
    ExpenseModel withImage = model("daily", 5);
    withImage.image = QStringLiteral("%%%");
    // Callbacks that do nothing are enough to bring out both buttons, and an image that cannot be
    // decoded must not keep the sheet from showing them.
    ExpenseDetailsBottomSheet broken(withImage, [] {}, [] {});
    EXPECT_NE(broken.findChild<QWidget *>("expenseImagePlaceholder"), nullptr);
    EXPECT_NE(broken.findChild<QWidget *>("expenseDetailsEdit"), nullptr);
    EXPECT_NE(broken.findChild<QWidget *>("expenseDetailsDelete"), nullptr);
}

TEST_F(ExpensesScreensTest, NewExpenseIsDailyAndSendsNoWindow)
{
    AddExpenseScreen *form = openForm(std::nullopt, true);
    EXPECT_EQ(form->type(), "Daily");
    // isVisibleTo tells whether the field would show along with the form, so the answer does not
    // depend on the window around it.
    EXPECT_FALSE(form->findChild<QWidget *>("expenseFromDate")->isVisibleTo(form));
    form->setType("Weekly");
    EXPECT_TRUE(form->findChild<QWidget *>("expenseFromDate")->isVisibleTo(form));
    // These dates are typed under "Weekly" before the type goes back to "Daily". Neither may reach
    // the stored row: to_date must be null and from_date must come from the due date.
    form->fromDateField()->setText("2025-01-01");
    form->toDateField()->setText("2025-01-31");
    form->setType("Daily");
    form->setNameChoice(expenseName(ExpenseViews::l10n()).at(2));
    form->amountField()->setText("45");
    form->dueDateField()->setText("2025-03-05");
    startDetached(form->_saveExpense(), form);
    ASSERT_EVENTUALLY(rows("SELECT id FROM expenses").size() == 1);
    const syncdb::Row row = rows("SELECT * FROM expenses").first();
    EXPECT_EQ(row.value("type").toString(), "daily");
    EXPECT_TRUE(row.value("to_date").isNull());
    EXPECT_TRUE(row.value("from_date").toString().startsWith("2025-03-05")); // the due date starts a daily expense
    ASSERT_EVENTUALLY(snacks.takeContaining("Expense added successfully"));
}

// At the desktop sizes a pharmacy uses, the new-expense form keeps Save and Cancel in sight under
// its fields (only the fields scroll), and the date's calendar fills its panel without a strip.
TEST_F(ExpensesScreensTest, TheNewExpenseFormKeepsSaveInSightAndItsCalendarFillsItsPanel)
{
    for (const QSize size : {QSize(1600, 1000), QSize(1200, 720)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        // Resizing takes effect in the layout on a turn of the event loop, so one is given before
        // the form opens and another before anything is measured.
        QCoreApplication::processEvents();
        AddExpenseScreen *form = openForm(std::nullopt, true);
        QCoreApplication::processEvents();
        auto *actions = form->findChild<QWidget *>("expenseWideActions");
        ASSERT_NE(actions, nullptr);
        expectWholeInAlert(window, actions->findChild<QWidget *>("form_save"), "Save");
        auto *due = form->findChild<OverlayTextField *>("expenseDueDate");
        ASSERT_NE(due, nullptr);
        due->toggle();
        QWidget *panel = window.findChild<QWidget *>("overlay_field_panel");
        ASSERT_NE(panel, nullptr);
        auto *calendar = panel->findChild<CustomCalenderWidget *>();
        ASSERT_NE(calendar, nullptr);
        QCoreApplication::processEvents();
        // Up to 2 pixels of difference are allowed; more would show as a strip beside the
        // calendar.
        EXPECT_LE(panel->width() - calendar->width(), 2) << "panel " << panel->width() << ", calendar " << calendar->width();
        // The panel and the form must both be gone before the next size is tried, because the
        // lookups by name and type could otherwise find the old ones.
        due->removePanel();
        ModalLayer::close(form);
        ASSERT_EVENTUALLY(window.findChild<AddExpenseScreen *>() == nullptr);
    }
}

TEST_F(ExpensesScreensTest, SaveLooksAsActiveAsItIsOnTheWideForm)
{
    AddExpenseScreen *form = openForm(std::nullopt, true);
    expectSaveLooksActive(form);
}

TEST_F(ExpensesScreensTest, EditedExpensePrefill)
{
    // "Generator fuel" is not among the names to pick, so the form has to choose "Other" and put
    // the text into the field for a typed name.
    ExpenseModel typed = model("monthly", 250, QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
    typed.name = QStringLiteral("Generator fuel");
    AddExpenseScreen *form = openForm(typed, true);
    EXPECT_EQ(form->nameChoice(), "Other");
    EXPECT_EQ(form->customNameField()->text(), "Generator fuel");
    EXPECT_EQ(form->type(), "Monthly");
    EXPECT_EQ(form->amountField()->text(), "250");
    EXPECT_EQ(form->dueDateField()->text(), "2025-02-03"); // no due date: the from-date
    EXPECT_EQ(labelText(form, "addExpenseTitle"), "Edit expense");
}

TEST_F(ExpensesScreensTest, SaveMessagesInTheirOrder)
{
    // With an account in place, the bank step at the end fails because none was chosen, not
    // because there is none to choose.
    bank("b1", "Alpha");
    AddExpenseScreen *form = openForm(std::nullopt, true);
    // Starts a save and waits for its message, taken from the recorded snack bars or read from the
    // one now showing.
    auto save = [&](const QString &expected) {
        startDetached(form->_saveExpense(), form);
        // The same message twice in a row stays one bar while it is still up.
        EXPECT_TRUE(waitUntil([&] { return snacks.takeContaining(expected) || AppSnackBar::currentKey().value_or(QString()).contains(expected); }, 2000))
            << expected.toStdString() << " / " << snacks.keys().join(" | ").toStdString();
    };
    // The form checks the name, then the type, the amount and the place paid from, and reports the
    // first that fails. The steps below fill in one field after another to reach the next check.
    save(QStringLiteral("⚠️ Expense Name is required"));
    form->setNameChoice("Other");
    save(QStringLiteral("⚠️ Expense Name is required")); // "Other" without a typed name
    form->customNameField()->setText("Fuel");
    form->setType(QString());
    save(QStringLiteral("⚠️ Type is required"));
    form->setType("Daily");
    form->amountField()->setText("0");
    save(QStringLiteral("⚠️ Amount is required"));
    form->amountField()->setText("abc");
    save(QStringLiteral("⚠️ Amount is required"));
    // Qt's number parsing accepts "inf", so a test for being a number does not refuse it; the
    // amount has to be finite as well.
    form->amountField()->setText("inf");
    save(QStringLiteral("⚠️ Amount is required"));
    form->amountField()->setText("12.5");
    form->setPaymentMethod("Bank");
    EXPECT_EQ(form->findChild<PaidFromField *>()->shownText(), QStringLiteral("—"));
    save(QStringLiteral("⚠️ Choose where you paid from"));
    // None of the seven refused saves may have written a row.
    EXPECT_EQ(rows("SELECT id FROM expenses").size(), 0);
}

TEST_F(ExpensesScreensTest, BankWithoutAccountsOpensTheBankRequiredDialog)
{
    AddExpenseScreen *form = openForm(std::nullopt, true);
    form->setPaymentMethod("Bank");
    // No bank account was inserted, so the picker has nothing to list and asks for a bank instead.
    startDetached(form->_openWalletPicker(), form);
    ASSERT_EVENTUALLY(window.findChildren<ConfirmDialogBody *>().size() == 1);
    EXPECT_TRUE(allText(window.findChild<ConfirmDialogBody *>()).contains("Add a bank first"));
    // Answers the dialog, so that the picker waiting on it can end.
    window.findChild<ConfirmDialogBody *>()->finish(false);
}

TEST_F(ExpensesScreensTest, DeferredHint)
{
    AddExpenseScreen *form = openForm(std::nullopt, true);
    auto *hint = form->findChild<QLabel *>("expenseDeferredHint");
    // One day after the test clock, so the payment is still to come and the hint names its date.
    form->dueDateField()->setText("2025-03-11");
    EXPECT_TRUE(hint->isVisibleTo(form));
    EXPECT_EQ(hint->text(), "Will be deducted from the cashbox on 2025-03-11");
    // Read day first, this is 10 March, today by the test clock, so nothing is deferred and the
    // hint goes. Read month first it would be 3 October, and the hint would stay.
    form->dueDateField()->setText("10/03/2025");
    EXPECT_FALSE(hint->isVisibleTo(form));
}

TEST_F(ExpensesScreensTest, DueDateIsOptionalOnlyInTheWideLayout)
{
    for (const bool wide : {true, false}) {
        // Empties the table for each layout, so the row saved by the wide form is not counted
        // against the narrow one.
        exec("DELETE FROM expenses");
        AddExpenseScreen *form = openForm(std::nullopt, wide);
        form->setNameChoice(expenseName(ExpenseViews::l10n()).at(0));
        form->amountField()->setText("20");
        startDetached(form->_saveExpense(), form);
        if (wide) {
            ASSERT_EVENTUALLY(rows("SELECT id FROM expenses").size() == 1);
            // Sent without a due date: the service records it as due and paid now.
            EXPECT_FALSE(rows("SELECT posted_at FROM expenses").first().value("posted_at").isNull());
        } else {
            // There is no row to wait for when a save is refused, so a wrong one gets 100 ms to
            // appear before the count.
            QTest::qWait(100);
            EXPECT_EQ(rows("SELECT id FROM expenses").size(), 0);
            // The refused form is still open, so it is closed here.
            ModalLayer::close(form);
        }
    }
}

TEST_F(ExpensesScreensTest, ADoublePressSavesOnce)
{
    AddExpenseScreen *form = openForm(std::nullopt, false);
    form->setNameChoice(expenseName(ExpenseViews::l10n()).at(0));
    form->amountField()->setText("20");
    // The narrow form does not save without a due date, so one is given here.
    form->dueDateField()->setText("2025-03-01");
    startDetached(form->_saveExpense(), form);
    // The coroutine runs on the spot up to its first wait, so saving() is already true when the
    // first call returns. The second press comes in that state and must not write a row.
    EXPECT_TRUE(form->saving());
    startDetached(form->_saveExpense(), form);
    ASSERT_EVENTUALLY(snacks.takeContaining("Expense added successfully"));
    EXPECT_EQ(rows("SELECT id FROM expenses").size(), 1);
}

// An expense of the pharmacy cannot fall due before the pharmacy was created: it is refused with its
// message and nothing is written; a day after it is taken.
TEST_F(ExpensesScreensTest, AnExpenseDueBeforeThePharmacyWasCreatedIsRefused)
{
    // The limit comes from the selected role in the cache, whose organization was created on 1
    // June 2024. The message shows that day as 01/06/2024, day first.
    const JsonQt::Json role{{"id", "role-1"}, {"type", "manager"},
                            {"organization", {{"id", kOrg.toStdString()}, {"created_at", "2024-06-01T09:00:00"}}}};
    CacheController().write(QStringLiteral("selectedRole"), role, true);
    AddExpenseScreen *form = openForm(std::nullopt, true);
    form->setNameChoice(expenseName(ExpenseViews::l10n()).at(2));
    form->amountField()->setText("45");
    form->dueDateField()->setText("01/01/2001");
    startDetached(form->_saveExpense(), form);
    ASSERT_EVENTUALLY(snacks.takeContaining("The due date is before the pharmacy was created (01/06/2024)"));
    EXPECT_EQ(rows("SELECT id FROM expenses").size(), 0);
    // The form stays open after the refusal, so a corrected date is enough to save. 2 June 2024
    // lies in the past by the test clock, but after the pharmacy's creation.
    form->dueDateField()->setText("2024-06-02");
    startDetached(form->_saveExpense(), form);
    ASSERT_EVENTUALLY(rows("SELECT id FROM expenses").size() == 1);
    // Removes the role again, so that its creation date does not stay behind as a limit on due
    // dates.
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
}

// A card and the totals above the list write every amount as every screen does ("250.00 ₪"), and the
// card's date and daily amount in the language shown.
TEST_F(ExpensesScreensTest, TheCardsAndTotalsWriteAmountsAsEveryScreenAndTheirWordsFollowTheLanguage)
{
    insertExpense("e1", "Rent", 250, "daily", "2025-01-05T10:00:00.000");
    // The resolver is set for the whole program and not for one screen, so it is cleared again at
    // the end.
    CurrencyHelper::setCountryResolver([] { return std::optional<CurrencySource>(CurrencySource{QStringLiteral("ILS"), QString::fromUtf8("₪")}); });
    const struct {
        AppLanguage language;
        QString month, perDay;
    } cases[] = {
        {AppLanguage::Arabic, QString::fromUtf8("يناير"), QString::fromUtf8("250.00 ₪/يوم")},
        {AppLanguage::English, "Jan", QString::fromUtf8("250.00 ₪/day")},
        {AppLanguage::Turkish, "Oca", QString::fromUtf8("250.00 ₪/gün")},
    };
    for (const auto &c : cases) {
        // Declared before the screen is opened, so the cards are made in this language; it lasts
        // for one round.
        LanguageScope language(c.language);
        ExpensesScreen *screen = openScreen();
        ASSERT_EQ(screen->cards().size(), 1);
        const ExpenseCard *card = screen->cards().first();
        const auto chip = [card](const char *name) { return card->findChild<QLabel *>(name)->text(); };
        EXPECT_EQ(chip("expenseAmountChip"), QString::fromUtf8("250.00 ₪"));
        EXPECT_TRUE(chip("expenseDateChip").contains(c.month + " 05")) << chip("expenseDateChip").toStdString();
        // A daily expense covers one day, so its daily amount equals its total. endsWith leaves
        // room for text in front of the amount.
        EXPECT_TRUE(chip("expensePerDayChip").endsWith(c.perDay)) << chip("expensePerDayChip").toStdString();
        EXPECT_EQ(screen->findChild<QLabel *>("expenseStatsTotal_value")->text(), QString::fromUtf8("250.00 ₪"));
    }
    CurrencyHelper::setCountryResolver({});
}

// A card's name and note start where the card reads from whatever their script: an Arabic note in
// English stood at the card's far end, a Latin one in Arabic at its left.
TEST_F(ExpensesScreensTest, ACardsNameAndNoteStartAtTheReadingSideWhateverTheirScript)
{
    // Language and direction apply to the whole application, so the one in use is kept here and
    // put back after the loops.
    const AppLanguage before = activeLanguage();
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic}) {
        useLanguageAndDirection(language);
        // One text begins in Arabic letters and one in Latin, and both are shown in both
        // languages, so each language also gets a text whose script runs the other way.
        for (const QString &typed : {QString::fromUtf8("دفعة 40"), QStringLiteral("Courier receipt")}) {
            ExpenseModel expense;
            expense.id = QStringLiteral("e1");
            expense.name = typed;
            expense.description = typed;
            expense.total = 40;
            expense.type = QStringLiteral("daily");
            ExpenseCard card(expense, {});
            card.resize(900, card.sizeHint().height());
            card.show();
            QCoreApplication::processEvents();
            for (const char *part : {"expenseCardName", "expenseCardDescription"}) {
                QLabel *label = card.findChild<QLabel *>(part);
                // These are the columns in which something is drawn, so the first and the last are
                // the edges of the visible text, whatever the label's alignment says.
                const std::vector<int> inked = inkedColumns(label->grab().toImage(), 0, label->height() - 1);
                ASSERT_FALSE(inked.empty()) << part;
                // The gap is measured from the side where reading starts, the left in English and
                // the right in Arabic. In a label 300 wide with its last ink in column 297, the
                // Arabic gap is 300 - 1 - 297 = 2, which is under the limit of 6. Short text at
                // the far end would leave a gap of most of the label.
                const int fromStart = language == AppLanguage::Arabic ? label->width() - 1 - inked.back() : inked.front();
                EXPECT_LT(fromStart, 6) << part << " \"" << typed.toStdString() << "\" in "
                                        << (language == AppLanguage::Arabic ? "Arabic" : "English") << ": ink " << inked.front()
                                        << ".." << inked.back() << " of " << label->width();
            }
        }
    }
    useLanguageAndDirection(before);
}
