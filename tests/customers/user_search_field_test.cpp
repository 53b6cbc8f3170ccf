// The user search field through its widgets, over a scripted search.
#include "core/localization/app_language.h"
#include "core/widgets/app_snack_bar.h"
#include "support/eventually.h"
#include "views/customers/widgets/user_search_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// The id is a copy of the name, so two users made with the same name share an id. An empty name
// gives the address "@x.test", and without a second argument the ID number stays unset.
User named(const QString &name, const QString &id = {})
{
    User u;
    u.id = name;
    u.name = name;
    if (!id.isEmpty())
        u.idNumber = id;
    u.email = name.toLower() + "@x.test";
    return u;
}

// Each search takes the next scripted answer from the queue and records its query text, so a test
// sets both what comes back and how late.
class UserSearchFieldTest : public ::testing::Test {
protected:
    struct Answer {
        std::optional<QList<User>> users; // none: a failure
        int delayMs = 0;
    };
    QWidget window;
    QLineEdit *input = new QLineEdit;
    std::optional<User> picked;
    UserSearchField *field = nullptr;
    QStringList queries;
    std::deque<Answer> answers;

    void SetUp() override
    {
        activeLanguageObs().set(AppLanguage::English);
        // Notices are made short-lived for the tests. The timing and the language are global, so
        // TearDown puts both back for the tests that follow.
        AppSnackBar::setTiming({50, 1, 60});
        AppSnackBar::setDefaultHost(&window);
        window.resize(800, 600);
        field = new UserSearchField([this](const User &u) { picked = u; }, input, &window);
        field->debounceMs = 60;
        // The query is taken by value because the coroutine may be suspended on the timer after
        // the caller's text is gone. The lambda itself lives in the field, which keeps its
        // captured pointer valid during the wait.
        field->search = [this](QString query) -> QCoro::Task<Result<QList<User>>> {
            queries << query;
            // When the script has run out the answer is an empty list, not a failure, so a test
            // without answers sees the "none" row.
            Answer a = answers.empty() ? Answer{QList<User>{}} : answers.front();
            if (!answers.empty())
                answers.pop_front();
            if (a.delayMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(a.delayMs);
                co_await timer;
            }
            if (!a.users)
                co_return Result<QList<User>>(OfflineFailure());
            co_return Result<QList<User>>(*a.users);
        };
        window.show();
    }
    void TearDown() override
    {
        AppSnackBar::setTiming({});
        activeLanguageObs().set(AppLanguage::Arabic);
    }
    QWidget *panel() { return window.findChild<QWidget *>("user-search-results"); }
};

} // namespace

TEST_F(UserSearchFieldTest, OneRequestPerPauseAndShortTextsSendNothing)
{
    QTest::keyClicks(input, "a");
    // Longer than the 60 ms pause, so a request for the single letter would have been recorded by
    // now.
    QTest::qWait(150);
    EXPECT_TRUE(queries.isEmpty());
    answers.push_back({QList<User>{named("Alice", "77"), named("")}});
    QTest::keyClicks(input, "li");
    ASSERT_EVENTUALLY(field->resultsVisible());
    // Two letters typed in one go after the "a" give one query with the whole text, not one per
    // key.
    EXPECT_EQ(queries, QStringList{"ali"});
    EXPECT_TRUE(panel()->isVisible());
    const auto rows = window.findChildren<QPushButton *>("user-search-row");
    ASSERT_EQ(rows.size(), 2);
    QStringList texts;
    for (QLabel *label : rows[1]->findChildren<QLabel *>())
        texts << label->text();
    // The second user has neither name nor ID number: the row shows "Unknown" and a dash in their
    // places.
    EXPECT_TRUE(texts.contains("Unknown"));
    EXPECT_TRUE(texts.contains("ID Number: - • @x.test"));

    rows[0]->click();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("Alice"));
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_FALSE(field->resultsVisible());

    // An empty answer says so.
    QTest::keyClicks(input, "zz");
    ASSERT_EVENTUALLY(field->resultsVisible());
    EXPECT_TRUE(window.findChild<QLabel *>("user-search-none"));
}

TEST_F(UserSearchFieldTest, StaleAnswersAreDroppedAndAShortTextHidesAtOnce)
{
    // The delays are reversed on purpose: the answer for "ab" needs 300 ms and the one for "abc"
    // only 10, so the older one lands last.
    answers.push_back({QList<User>{named("Two")}, 300});
    answers.push_back({QList<User>{named("Three")}, 10});
    QTest::keyClicks(input, "ab");
    // The first request must be out before "c" is typed; within the pause both texts would merge
    // into one query and nothing would be stale.
    ASSERT_EVENTUALLY(queries.size() == 1 && field->loading());
    QTest::keyClicks(input, "c");
    ASSERT_EVENTUALLY(queries.size() == 2);
    ASSERT_EVENTUALLY(field->resultsVisible());
    ASSERT_EQ(field->results().size(), 1);
    EXPECT_EQ(field->results().first().name, QStringLiteral("Three"));
    QTest::qWait(350); // the two-letter answer arrives and changes nothing
    EXPECT_EQ(field->results().first().name, QStringLiteral("Three"));

    // Down to one letter while a request is out: hidden at once, the answer dropped.
    answers.push_back({QList<User>{named("Late")}, 200});
    QTest::keyClicks(input, "d");
    ASSERT_EVENTUALLY(field->loading());
    input->setText("a");
    EXPECT_FALSE(field->loading());
    EXPECT_FALSE(field->resultsVisible());
    // Past the 200 ms of the late answer, so an empty list here means it was dropped and not just
    // still on its way.
    QTest::qWait(300);
    EXPECT_TRUE(field->results().isEmpty());
}

TEST_F(UserSearchFieldTest, WithoutAConnectionTheNetworkMessageShows)
{
    // An answer without users becomes an offline failure, which has to end the loading state and
    // open no result panel.
    answers.push_back({std::nullopt});
    QTest::keyClicks(input, "ab");
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), "Network Error. Please try again.");
    EXPECT_FALSE(field->resultsVisible());
    EXPECT_FALSE(field->loading());
}
