/*
 * Drives an ExpensesController over rows in the local database and checks what it publishes: the
 * paged list, the counts and sums, the search and the result messages. The usual path is to insert
 * rows, call watch() so that the first list has arrived and loading has ended, then act and
 * compare. A write made after that reaches the controller on a later turn of the event loop, so
 * the tests wait for it before they read the list. Creation times carry meaning here, since they
 * set the order of the list, and setNow fixes the clock where a due date matters.
 */
#include "expenses_fixture.h"

namespace {
class ExpensesControllerTest : public ExpensesFixture {};
} // namespace

TEST_F(ExpensesControllerTest, PagesOfFiftyUntilEveryMatchIsShown)
{
    insertMany(120);
    watch();
    ASSERT_EQ(controller->expenses.get().size(), 50);
    EXPECT_EQ(controller->expenses.get().first().id, QStringLiteral("e119")); // newest first
    // The list grows by pages of 50: 50, then 100, then 120 because 20 rows remain. The last round
    // asks for more when nothing is left; it must still end its loading and leave the list as it
    // was.
    for (const int expected : {100, 120, 120}) {
        controller->loadMoreExpenses();
        ASSERT_EVENTUALLY(!controller->isLoadingMore.get());
        EXPECT_EQ(controller->expenses.get().size(), expected);
    }
    EXPECT_EQ(controller->totalExpensesCount(), 120);
    // The count and the sum cover all matches, whatever part of them is shown: 120 rows of the
    // default 100 make 12000.
    EXPECT_MONEY(controller->totalExpensesAmount(), 12000);
}

TEST_F(ExpensesControllerTest, ANewListFallsBackToTheFirstPage)
{
    insertMany(120);
    watch();
    controller->loadMoreExpenses();
    ASSERT_EVENTUALLY(controller->expenses.get().size() == 100);
    Row r;
    r.id = "newest";
    // Later than any time insertMany gives, so this row has to come first in the list.
    r.createdAt = "2026-01-01T00:00:00.000";
    insert(r);
    // A total of 121 shows that the new list has arrived. Without this wait the size read next
    // could still be the 100 of the old list.
    ASSERT_EVENTUALLY(controller->totalExpensesCount() == 121);
    EXPECT_EQ(controller->expenses.get().size(), 50);
    EXPECT_EQ(controller->expenses.get().first().id, QStringLiteral("newest"));
}

TEST_F(ExpensesControllerTest, SearchRules)
{
    auto row = [](QString id, QString name, double total, QString type, QString created, QVariant from = {}, QVariant to = {},
                  QVariant description = {}) {
        Row r = Row::of(id, name, total, type, created, from, to);
        r.description = description;
        return r;
    };
    insert(row("exact", "Water", 12.5, "daily", "2025-03-05T10:00:00.000"));
    insert(row("contains", "Power", 112.5, "daily", "2025-03-06T10:00:00.000"));
    // 70 over a week is 10.00 a day, which is how the query "10.00" finds this row. The match has
    // to be worked out from the total and type, because insertExpenseRow stores the total itself,
    // 70, as daily_amount.
    insert(row("weekly", "Cleaning", 70, "weekly", "2025-03-07T10:00:00.000", "2025-03-07T10:00:00.000"));
    // The three jan- rows have January in different places: this one in its creation time, the
    // next in from_date alone, the last in to_date alone. A search for "jan" finds all three only
    // if it looks at each of these dates.
    insert(row("jan-created", "Ads", 33, "daily", "2025-01-20T10:00:00.000"));
    insert(row("jan-from", "Rent", 300, "custom", "2025-02-20T10:00:00.000", "2025-01-15T00:00:00.000", "2025-02-14T00:00:00.000"));
    insert(row("jan-to", "Shelf", 40, "custom", "2025-02-21T10:00:00.000", "2024-12-20T00:00:00.000", "2025-01-03T00:00:00.000",
               "Repair of the shelves"));
    watch();
    // An amount is matched on part of its text, so 12.5 also finds 112.5. Letter case is ignored,
    // as "JAN 20" shows, a query of spaces filters nothing, and "inf", which Qt can read as a
    // number, finds no row.
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"12.5", {"contains", "exact"}},
        {"10.00", {"weekly"}},
        {"jan", {"jan-to", "jan-from", "jan-created"}},
        {"JAN 20", {"jan-created"}},
        {"2025-01-15", {"jan-from"}},
        {"shelves", {"jan-to"}},
        {"custom", {"jan-to", "jan-from"}},
        {"   ", {"jan-to", "jan-from", "weekly", "contains", "exact", "jan-created"}},
        {"inf", {}},
        {"nothing-like-this", {}},
    };
    for (const auto &c : cases) {
        controller->searchExpenses(QString::fromUtf8(c.query));
        QStringList ids = shownIds();
        QStringList expected = c.expected;
        // Both lists are sorted before the comparison, so these cases check which rows are found
        // and leave their order open.
        ids.sort();
        expected.sort();
        EXPECT_EQ(ids, expected) << c.query;
    }
}

TEST_F(ExpensesControllerTest, OutstandingCountsOnlyOwedExpensesDueLater)
{
    // With the clock at noon on 10 March, a due date on the 11th lies ahead and one on the 9th
    // lies behind. The later rows are copies of the first, each changed in its id and one other
    // field.
    setNow(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    Row owed;
    owed.id = "owed";
    owed.total = 40;
    owed.dueDate = "2025-03-11T12:00:00.000";
    insert(owed);
    Row past = owed;
    past.id = "past";
    past.dueDate = "2025-03-09T12:00:00.000";
    insert(past);
    Row posted = owed;
    posted.id = "posted";
    posted.postedAt = "2025-03-10T09:00:00.000";
    insert(posted);
    Row noDue = owed;
    noDue.id = "nodue";
    noDue.dueDate = QVariant();
    insert(noDue);
    watch();
    // Of the four rows of 40 just one is outstanding: "past" is already due, "posted" has a
    // posted_at and "nodue" has no due date. The plain total takes them all, 4 x 40 = 160.
    EXPECT_MONEY(controller->totalOutstandingAmount(), 40);
    EXPECT_MONEY(controller->totalExpensesAmount(), 160);
}

TEST_F(ExpensesControllerTest, RefreshGuards)
{
    insertMany(3);
    // With 5000 as the first timing value the rows arrive while isLoading is still true, which is
    // the state the first guard is about.
    controller->setTiming({5000, 0, 200});
    awaitTask(controller->startWatchingExpenses());
    ASSERT_EVENTUALLY(controller->expenses.get().size() == 3);
    ASSERT_TRUE(controller->isLoading.get()); // the first list is still settling
    awaitTask(controller->refreshExpenses());
    EXPECT_FALSE(controller->isRefreshing.get());

    // Starting again with a zero there lets loading end, so the refreshes below are not turned
    // away for that reason.
    controller->setTiming({0, 0, 200});
    awaitTask(controller->startWatchingExpenses());
    ASSERT_EVENTUALLY(!controller->isLoading.get());
    int refreshes = 0;
    // isRefreshing also changes when a refresh ends, so only its changes to true are counted.
    QObject::connect(&controller->isRefreshing, &ObservableBase::changed, controller.get(), [&] {
        if (controller->isRefreshing.get())
            ++refreshes;
    });
    // Both calls are made before either is awaited, so they overlap, and the second must finish
    // without starting a refresh of its own.
    auto first = controller->refreshExpenses();
    auto second = controller->refreshExpenses();
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(controller->isRefreshing.get());
}

TEST_F(ExpensesControllerTest, NoPharmacyAndNoUser)
{
    // The session lambda reads this member when it is called, so clearing it takes effect without
    // building a new controller.
    org.reset();
    awaitTask(controller->startWatchingExpenses());
    EXPECT_EQ(controller->errorMessage.get(), "No organization found");
    EXPECT_FALSE(controller->isLoading.get());
    // The user is still set here, so the missing organization alone must be enough to refuse the
    // expense and leave the table empty.
    EXPECT_FALSE(awaitTask(controller->addExpense(std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Rent", 10, std::nullopt,
                                                  "daily", QStringLiteral("cash"))));
    EXPECT_EQ(controller->errorMessage.get(), "Organization or user not found");
    EXPECT_EQ(rows("SELECT id FROM expenses").size(), 0);
}

TEST_F(ExpensesControllerTest, AddEditAndDeleteReportTheirResults)
{
    setNow(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    watch();
    // A monthly expense from 15 January runs to 14 February, 31 days, so 310 is stored as 10 a
    // day.
    ASSERT_TRUE(awaitTask(controller->addExpense(QStringLiteral("Shop"), std::nullopt, QDateTime(QDate(2025, 1, 15), QTime(0, 0)),
                                                 std::nullopt, "Rent", 310, std::nullopt, "monthly", QStringLiteral("cash"))));
    EXPECT_EQ(controller->successMessage.get(), "Expense added successfully");
    ASSERT_EVENTUALLY(controller->totalExpensesCount() == 1);
    const syncdb::Row stored = rows("SELECT * FROM expenses").first();
    EXPECT_MONEY(stored.value("daily_amount").toDouble(), 10);
    const QString id = stored.value("id").toString();

    // Edited while no longer in the list: the pharmacy and user come from the session.
    exec("DELETE FROM expenses");
    ASSERT_EVENTUALLY(controller->totalExpensesCount() == 0);
    // The row comes back under the same id with the fixture's defaults, so the name "Cleaning"
    // read below can come from the update alone.
    insert(Row{id});
    const bool updated = awaitTask(controller->updateExpense(std::nullopt, std::nullopt, std::nullopt, id, std::nullopt, 70, "Cleaning",
                                                             std::nullopt, "weekly", std::nullopt));
    EXPECT_TRUE(updated) << controller->errorMessage.get().toStdString();
    EXPECT_EQ(controller->successMessage.get(), "Expense updated successfully");
    const syncdb::Row edited = rows("SELECT * FROM expenses").first();
    EXPECT_EQ(edited.value("name").toString(), "Cleaning");
    EXPECT_EQ(edited.value("organization_id").toString(), kOrg);
    EXPECT_EQ(edited.value("user_id").toString(), kUser);

    ASSERT_TRUE(awaitTask(controller->deactivateExpense(id)));
    EXPECT_EQ(controller->successMessage.get(), "Expense deactivated successfully");
    EXPECT_FALSE(controller->isSubmitting.get());
}

// After each write the list the controller holds, and what each search finds in it, equal those of a
// controller that has just read the whole list; the writes it can place are followed row by row.
TEST_F(ExpensesControllerTest, TheListFollowsWritesRowByRow)
{
    insertMany(30);
    watch();
    // The live query is a child object of the controller. Its two counters tell a read of the
    // touched rows from a read of the whole list.
    FollowingLiveQuery *live = controller->findChild<FollowingLiveQuery *>();
    ASSERT_NE(live, nullptr);
    // Turns what a controller shows into strings, so that two controllers can be compared with one
    // ==. It runs six searches, notes the match count and the rows of each, then clears the search
    // and adds the total. The table stays below 50 rows in this test, so the first page holds
    // every match.
    const auto seen = [](ExpensesController &c) {
        QStringList out;
        for (const char *query : {"", "water", "rent", "2026", "salma", "nora"}) {
            c.searchExpenses(QString::fromUtf8(query));
            out << QString::fromUtf8(query) + QLatin1Char(':') + QString::number(c.matchCount());
            for (const ExpenseModel &e : c.expenses.get())
                out << e.id.value_or(QString()) + QLatin1Char('|') + e.name + QLatin1Char('|') + e.userName.value_or(QString()) +
                           QLatin1Char('|') + QString::number(e.total);
        }
        c.searchExpenses(QString());
        out << QString::number(c.totalExpensesAmount());
        return out;
    };
    // Returns the write instead of doing it. The row is captured by value because the local one is
    // gone when the case runs.
    const auto added = [](const char *id, const char *at) {
        Row r = Row::of(QString::fromLatin1(id), QStringLiteral("Water"), 40, QStringLiteral("daily"), QString::fromLatin1(at));
        return [r] { insert(r); };
    };
    // The cases build on one another, as no write is undone. insertMany puts e0 to e29 one minute
    // apart from 00:00, so 00:05:30 falls between e5 and e6, while 00:10:00 is exactly the time of
    // e10.
    const struct {
        const char *what;
        std::function<void()> write;
        bool inPlace; // read again by the touched expenses alone
    } cases[] = {
        {"the newest expense added", added("n1", "2026-01-01T00:00:00.000"), true},
        {"an expense added between two others", added("n2", "2025-01-01T00:05:30.000"), true},
        {"the oldest expense added", added("n3", "2024-01-01T00:00:00.000"), true},
        {"an expense added at another's very time", added("n4", "2025-01-01T00:10:00.000"), false},
        {"an expense renamed", [] { exec("UPDATE expenses SET name = 'Water bill', total = 55 WHERE id = 'e3'"); }, true},
        {"an expense whose time moves", [] { exec("UPDATE expenses SET created_at = '2026-02-01T00:00:00.000' WHERE id = 'e7'"); }, false},
        {"an expense deactivated", [] { exec("UPDATE expenses SET deleted_at = '2025-03-01T00:00:00.000' WHERE id = 'e12'"); }, true},
        {"another pharmacy's expense", [] {
             exec("INSERT INTO expenses (id, organization_id, user_id, name, total, type, created_at, updated_at) VALUES "
                  "('x1', 'org-2', 'user-1', 'Water', 5, 'daily', '2026-03-01T00:00:00.000', '2026-03-01T00:00:00.000')");
         }, true},
        {"the user renamed", [] { exec("UPDATE users SET name = 'Nora' WHERE id = 'user-1'"); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the write, so that the checks below count the reads this case caused.
        const int keyed = live->keyedReads(), whole = live->wholeReads();
        c.write();
        // A controller made after the write reads the list from scratch, and what it shows is the
        // expected result.
        ExpensesController fresh(ExpensesController::Session{[this] { return org; }, [this] { return user; }}, service);
        fresh.setTiming({0, 0, 0});
        awaitTask(fresh.startWatchingExpenses());
        ASSERT_EVENTUALLY(!fresh.isLoading.get());
        const QStringList expected = seen(fresh);
        // Equal lists are not enough: another pharmacy's expense changes nothing shown, so the
        // wait would pass before the controller had reacted. It therefore also asks for at least
        // one new read.
        ASSERT_EVENTUALLY(live->keyedReads() + live->wholeReads() > keyed + whole && seen(*controller) == expected);
        EXPECT_EQ(live->keyedReads() > keyed, c.inPlace);
        EXPECT_EQ(live->wholeReads() > whole, !c.inPlace);
    }
}

TEST_F(ExpensesControllerTest, WritesWhileTheFirstListIsMadeEndInTheNewestListAndItsSearch)
{
    insertMany(500);
    // Called directly because watch() would also wait for loading to end, and the writes below
    // have to come before that.
    awaitTask(controller->startWatchingExpenses());
    // Written before the first list has arrived: its records, then its search keys, are still being made.
    for (int i = 1; i <= 3; ++i)
        insert(Row::of(QStringLiteral("late%1").arg(i), QStringLiteral("Water"), 40, QStringLiteral("daily"),
                       QStringLiteral("2026-01-0%1T00:00:00.000").arg(i)));
    controller->searchExpenses(QStringLiteral("water"));
    ASSERT_EVENTUALLY(controller->totalExpensesCount() == 503 && controller->matchCount() == 3);
    // Order counts here: late3 has the latest time, 3 January 2026, so it comes first.
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("late3"), QStringLiteral("late2"), QStringLiteral("late1")}));
    controller->searchExpenses(QString());
    ASSERT_EVENTUALLY(controller->expenses.get().size() == 50);
    // The rows of insertMany keep the default name "Rent", so this leaves out the three "Water"
    // rows. The count is read without a wait, so the search has to answer at once from the list it
    // holds.
    controller->searchExpenses(QStringLiteral("rent"));
    EXPECT_EQ(controller->matchCount(), 500);
}
