/*
 * Drives the infinite list through page requests that the test answers by hand, and the pagination
 * bar through its arguments and clicks. FakePages records a request and suspends it; answering
 * stores a result and starts a zero timer, which resumes the request from the event loop.
 * ListFixture joins those pages, a controller and rows of fixed height in a shown window, and
 * settles what still waits when a case ends. Requests are numbered in the order they were made, so
 * a case can answer them out of order by index. Results that need further event-loop turns are
 * awaited with ASSERT_EVENTUALLY.
 */
#include "core/error/failure.h"
#include "core/localization/app_language.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/pagination_bar.h"

#include <QCoroSignal>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "support/eventually.h"

namespace {
// Pages answered by the test, in any order.
struct FakePages {
    // One request as the list made it. The timer and the answer are shared with the suspended
    // coroutine, so both stay alive until the test and the coroutine have let go of them.
    struct Call {
        int offset;
        int limit;
        std::shared_ptr<QTimer> go;
        // Empty until answer() fills it. The coroutine dereferences it without a check, so the
        // timer must not fire before a result is stored.
        std::shared_ptr<std::optional<Result<QVariantList>>> answer;
    };
    QList<Call> calls;
    // Counts the requests that have resumed after their wait. When it equals calls.size(), no
    // coroutine is suspended on a timer any more.
    int settled = 0;

    // The returned function points back to this object, so the FakePages must outlive every
    // request made through it.
    InfinitePaginatedListView::PageFetcher fetcher()
    {
        return [this](int offset, int limit) -> QCoro::Task<Result<QVariantList>> {
            // The list may be gone by the answer, and the closure with it: the frame keeps what it needs.
            FakePages *self = this;
            auto go = std::make_shared<QTimer>();
            go->setSingleShot(true);
            auto answer = std::make_shared<std::optional<Result<QVariantList>>>();
            // A QCoro task runs at once up to its first suspension, so the call is on record
            // before the list gets its task back. That is why cases can check calls.size() right
            // after a scroll or a reset, without waiting.
            calls.append({offset, limit, go, answer});
            co_await qCoro(go.get(), &QTimer::timeout);
            ++self->settled;
            Result<QVariantList> out = **answer;
            co_return out;
        };
    }
    // Answers every page still waiting with a failure and lets each settle, so no request outlives
    // the case that made it.
    bool settleAll()
    {
        // The condition is tried repeatedly and reads calls.size() afresh, so a request made while
        // waiting is answered too. Calls that already have a result are skipped, which keeps the
        // answer the case gave them.
        return eventually([this] {
            for (int i = 0; i < calls.size(); ++i)
                if (!calls[i].answer->has_value())
                    answer(i, ServerFailure(QStringLiteral("closed")));
            return settled == calls.size();
        });
    }
    void answer(int call, Result<QVariantList> r)
    {
        *calls[call].answer = std::move(r);
        // The result is stored before the timer starts. A zero timeout fires from the event loop,
        // so the list handles the page in a later turn and not inside this call.
        calls[call].go->start(0);
    }
    // items(3) gives "item 0", "item 1" and "item 2"; zero gives an empty page. The prefix lets a
    // case tell which request a row came from.
    static QVariantList items(int n, const QString &prefix = QStringLiteral("item"))
    {
        QVariantList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("%1 %2").arg(prefix).arg(i);
        return out;
    }
};

// Members are destroyed in reverse order: the controller and the pages go before the window and
// the list it owns. TearDown therefore settles the requests while all of them still exist.
struct ListFixture : ::testing::Test {
    QWidget window;
    FakePages pages;
    InfinitePaginatedListController controller;
    // Owned by the window. A case that deletes the list itself sets this to null.
    InfinitePaginatedListView *list = nullptr;

    void SetUp() override { window.resize(600, 400); }
    void TearDown() override { EXPECT_TRUE(pages.settleAll()); }
    // Puts a new layout on the window, and a widget takes only one, so call this once in a case.
    // The list asks for its first page while being made, which leaves calls[0] waiting on return.
    InfinitePaginatedListView *make(QWidget *header = nullptr, QWidget *empty = nullptr, bool pageBlocks = false)
    {
        InfinitePaginatedListView::Args a;
        a.pageBlocks = pageBlocks;
        a.fetchPage = pages.fetcher();
        a.itemBuilder = [](const QVariant &item, int) {
            auto *l = new QLabel(item.toString());
            // A fixed height of 40 makes row positions computable and lets 30 rows (1200) overflow
            // the window's 400, so there is something to scroll.
            l->setFixedHeight(40);
            return l;
        };
        a.header = header;
        a.emptyView = empty;
        a.controller = &controller;
        list = new InfinitePaginatedListView(a, &window);
        (new QVBoxLayout(&window))->addWidget(list);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return list;
    }
    void scrollToEnd()
    {
        QScrollBar *bar = list->scrollArea()->verticalScrollBar();
        // Pending layout work has to run first, or maximum() would still describe the content
        // before the last page came in.
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum());
        // Called directly because setValue emits no signal when the bar already stands at its
        // maximum, as it does on a repeated scroll to the end.
        list->_onScroll();
    }
};
}

TEST_F(ListFixture, LoadsPagesOfThirtyUntilAShortPage)
{
    make();
    ASSERT_EQ(pages.calls.size(), 1);
    EXPECT_EQ(pages.calls[0].offset, 0);
    EXPECT_EQ(pages.calls[0].limit, 30);
    EXPECT_TRUE(list->findChild<QWidget *>(QStringLiteral("infinite_list_loading")));
    pages.answer(0, FakePages::items(30));
    ASSERT_EVENTUALLY(list->items().size() == 30);
    // The page was exactly as long as the limit of 30, so another may follow. The 12 rows of the
    // next one fall short and end the list.
    EXPECT_TRUE(list->hasMore());
    scrollToEnd();
    ASSERT_EQ(pages.calls.size(), 2);
    EXPECT_EQ(pages.calls[1].offset, 30);
    ASSERT_EVENTUALLY(list->findChild<QWidget *>(QStringLiteral("infinite_list_loading_more")) != nullptr);
    scrollToEnd();  // nothing while a page loads
    EXPECT_EQ(pages.calls.size(), 2);
    pages.answer(1, FakePages::items(12, QStringLiteral("more")));
    ASSERT_EVENTUALLY(list->items().size() == 42);
    EXPECT_FALSE(list->hasMore());
    scrollToEnd();
    EXPECT_EQ(pages.calls.size(), 2);
}

TEST_F(ListFixture, InPageBlocksTheRowsStandInOrderAndAGrowingRowMovesTheRowsBelowIt)
{
    auto *header = new QLabel(QStringLiteral("head"));
    make(header, nullptr, true);
    pages.answer(0, FakePages::items(30));
    ASSERT_EVENTUALLY(list->items().size() == 30);
    scrollToEnd();
    ASSERT_EVENTUALLY(list->findChild<QWidget *>(QStringLiteral("infinite_list_loading_more")) != nullptr);
    pages.answer(1, FakePages::items(5, QStringLiteral("more")));
    ASSERT_EVENTUALLY(list->items().size() == 35 && !list->findChild<QWidget *>(QStringLiteral("infinite_list_loading_more")));
    EXPECT_TRUE(list->findChild<QWidget *>(QStringLiteral("infinite_list_block_0")));
    EXPECT_TRUE(list->findChild<QWidget *>(QStringLiteral("infinite_list_block_1")));
    QWidget *content = list->scrollArea()->widget();
    // Gives a row's top inside the scrolled content, so the scroll position does not matter. A row
    // that is missing or hidden gives -1, which the wait below uses to tell that the last row is
    // laid out.
    const auto top = [&](int i) {
        QWidget *row = list->findChild<QWidget *>(QStringLiteral("infinite_list_item_%1").arg(i));
        return row && row->isVisible() ? row->mapTo(content, QPoint(0, 0)).y() : -1;
    };
    ASSERT_EVENTUALLY(top(34) > 0);
    EXPECT_GE(top(0), header->mapTo(content, QPoint(0, header->height())).y());
    // The step from row 29 to row 30 crosses from the first block to the second, so this also
    // proves that no gap opens between blocks.
    for (int i = 1; i < 35; ++i)
        EXPECT_EQ(top(i), top(i - 1) + 40) << i;
    // A row of the first page grows: the rows after it, in its page and the next, move down.
    QLabel *grown = list->findChild<QWidget *>(QStringLiteral("infinite_list_item_3"))->findChild<QLabel *>();
    grown->setFixedHeight(100);
    ASSERT_EVENTUALLY(top(4) == top(3) + 100);
    EXPECT_EQ(top(30), top(29) + 40);
    // Row 34 lies under the grown row 3 (100) and the thirty rows 4 to 33 (40 each): 100 + 1200 =
    // 1300 below the top of row 3.
    EXPECT_EQ(top(34), top(3) + 100 + 30 * 40);
    // A reset takes every block away with its rows.
    controller.reset();
    ASSERT_EQ(pages.calls.size(), 3);
    pages.answer(2, FakePages::items(2, QStringLiteral("fresh")));
    ASSERT_EVENTUALLY(list->items().size() == 2);
    ASSERT_EVENTUALLY(list->findChildren<QLabel *>().size() == 3); // the header and two rows
}

TEST(InfinitePaginatedListRows, RowsPerTurnMakeAPageAFewRowsATurnInOrderWithTheirSeparators)
{
    QWidget window;
    window.resize(600, 400);
    QStringList built;
    InfinitePaginatedListView::Args a;
    a.rowsPerTurn = 10;
    // A page known at once: the list has it in the turn it is made.
    a.fetchPage = [](int offset, int) -> QCoro::Task<Result<QVariantList>> { co_return offset == 0 ? FakePages::items(25) : QVariantList{}; };
    // Logs each row as it is built, so both the number built so far and their order can be
    // compared.
    a.itemBuilder = [&built](const QVariant &item, int) {
        built << item.toString();
        auto *l = new QLabel(item.toString());
        l->setFixedHeight(40);
        return l;
    };
    a.separatorBuilder = [](int) {
        auto *gap = new QWidget;
        gap->setObjectName(QStringLiteral("gap"));
        gap->setFixedHeight(8);
        return gap;
    };
    auto *list = new InfinitePaginatedListView(a, &window);
    (new QVBoxLayout(&window))->addWidget(list);
    // The fetch never suspends, so all 25 items are in the list before any event loop turn, while
    // only the first 10 have widgets.
    EXPECT_EQ(list->items().size(), 25);
    EXPECT_EQ(built.size(), 10); // the rest on the next turns
    window.show();
    ASSERT_EVENTUALLY(built.size() == 25);
    // A few more turns after the last row: a row built twice would then show up as an extra entry
    // in the log.
    QTest::qWait(10);
    QStringList all;
    for (const QVariant &item : FakePages::items(25))
        all << item.toString();
    EXPECT_EQ(built, all);
    EXPECT_EQ(list->findChildren<QWidget *>(QStringLiteral("gap")).size(), 24); // after every row but the last
    QWidget *content = list->scrollArea()->widget();
    for (int i = 1; i < 25; ++i) {
        QWidget *row = list->findChild<QWidget *>(QStringLiteral("infinite_list_item_%1").arg(i));
        QWidget *above = list->findChild<QWidget *>(QStringLiteral("infinite_list_item_%1").arg(i - 1));
        ASSERT_TRUE(row && above);
        // Each row starts 48 below the one above: 40 for the row and 8 for the separator.
        EXPECT_EQ(row->mapTo(content, QPoint(0, 0)).y(), above->mapTo(content, QPoint(0, 0)).y() + 48) << i;
    }
}

TEST_F(ListFixture, APageLongerThanThePageSizeEndsTheList)
{
    make();
    pages.answer(0, FakePages::items(31));
    ASSERT_EVENTUALLY(list->loadedOnce());
    // Only a page of exactly the limit promises more: 31 rows for a limit of 30 end the list just
    // as a short page does.
    EXPECT_FALSE(list->hasMore());
    scrollToEnd();
    EXPECT_EQ(pages.calls.size(), 1);
}

TEST_F(ListFixture, AResetWinsOverAPageStillLoading)
{
    make();
    pages.answer(0, FakePages::items(30, QStringLiteral("old")));
    ASSERT_EVENTUALLY(list->items().size() == 30);
    scrollToEnd();
    ASSERT_EQ(pages.calls.size(), 2);  // the old query's second page is in flight
    bool resetDone = false;
    QCoro::connect(controller.reset(), &window, [&] { resetDone = true; });
    // The reset asks for its page without waiting for the old one, so requests 1 and 2 are now
    // open together.
    ASSERT_EQ(pages.calls.size(), 3);
    EXPECT_EQ(pages.calls[2].offset, 0);
    EXPECT_TRUE(list->items().isEmpty());
    pages.answer(2, FakePages::items(3, QStringLiteral("new")));
    ASSERT_EVENTUALLY(resetDone);
    pages.answer(1, FakePages::items(30, QStringLiteral("stale")));
    // Nothing should change here, so there is no condition to wait for. The pause gives the stale
    // answer time to arrive and, if it were taken, to spoil the checks below.
    QTest::qWait(30);
    ASSERT_EQ(list->items().size(), 3);
    EXPECT_EQ(list->items().first().toString(), QStringLiteral("new 0"));
    // The offset counts the new rows alone; adding the stale page would have made it 33.
    EXPECT_EQ(list->offset(), 3);
}

TEST_F(ListFixture, ErrorsShowOnTheFirstPageAndKeepLoadedItemsLater)
{
    auto *header = new QLabel(QStringLiteral("header"));
    make(header);
    pages.answer(0, ServerFailure(QStringLiteral("Server unreachable")));
    ASSERT_EVENTUALLY(list->loadedOnce());
    auto *error = list->findChild<QWidget *>(QStringLiteral("infinite_list_error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->findChild<QLabel *>()->text(), QStringLiteral("Server unreachable"));
    EXPECT_LT(header->mapTo(list, QPoint()).y(), error->mapTo(list, QPoint()).y());

    // The reset makes request 1 at once, so it can be answered on the next line.
    QCoro::connect(controller.reset(), &window, [] {});
    pages.answer(1, FakePages::items(30));
    ASSERT_EVENTUALLY(list->items().size() == 30);
    scrollToEnd();
    pages.answer(2, ServerFailure(QStringLiteral("again")));
    ASSERT_EVENTUALLY(!list->isLoading());
    EXPECT_EQ(list->items().size(), 30);
    EXPECT_FALSE(list->findChild<QWidget *>(QStringLiteral("infinite_list_error")));
    scrollToEnd();  // retries the same page
    ASSERT_EQ(pages.calls.size(), 4);
    // A failed page does not move the offset: the retry asks from 30 again, right after the rows
    // already loaded.
    EXPECT_EQ(pages.calls[3].offset, 30);
}

TEST_F(ListFixture, AnEmptyFirstPageShowsTheEmptyViewUnderTheHeaderOrADash)
{
    auto *header = new QLabel(QStringLiteral("header"));
    auto *empty = new QLabel(QStringLiteral("No invoices"));
    make(header, empty);
    pages.answer(0, QVariantList());
    ASSERT_EVENTUALLY(list->loadedOnce());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_LT(header->mapTo(list, QPoint()).y(), empty->mapTo(list, QPoint()).y());
    delete list;
    list = nullptr;

    QWidget other;
    InfinitePaginatedListView::Args a;
    a.fetchPage = pages.fetcher();
    auto *plain = new InfinitePaginatedListView(a, &other);
    // Request 0 belonged to the deleted list, so the new list's request is the last one recorded,
    // index 1 here.
    pages.answer(int(pages.calls.size()) - 1, QVariantList());
    ASSERT_EVENTUALLY(plain->loadedOnce());
    auto *dash = plain->findChild<QWidget *>(QStringLiteral("infinite_list_empty"));
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->findChild<QLabel *>()->text(), QStringLiteral("—"));
}

TEST_F(ListFixture, AResultForAListGoneFromTheScreenIsDropped)
{
    make();
    delete list;
    list = nullptr;
    // The list's destruction clears the controller's pointer, which is what turns the later reset
    // into a call that does nothing.
    EXPECT_EQ(controller.list(), nullptr);
    pages.answer(0, FakePages::items(30));
    QTest::qWait(20);  // nothing to crash into
    QCoro::connect(controller.reset(), &window, [] {});  // no list: nothing happens
    EXPECT_EQ(pages.calls.size(), 1);
}

// ---------------------------------------------------------------------------------------------

TEST(PaginationBarPages, WindowOfSevenSlidesAtTheEnds)
{
    // The current page and page count, then the first and last page the bar should offer.
    struct Case {
        int current, total, first, last;
    };
    // In the middle the window reaches three pages to each side: page 10 gives 7 to 13. At an end
    // it shifts and keeps its seven, so page 20 of 20 gives 14 to 20. With fewer than seven pages
    // all of them show, as with 3 of 5.
    for (const Case &c : {Case{10, 20, 7, 13}, Case{1, 20, 1, 7}, Case{20, 20, 14, 20}, Case{1, 8, 1, 7},
                          Case{8, 8, 2, 8}, Case{3, 5, 1, 5}, Case{1, 1, 1, 1}}) {
        const QList<int> pages = PaginationBar::visiblePages(c.current, c.total);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(pages.first(), c.first) << c.current << "/" << c.total;
        EXPECT_EQ(pages.last(), c.last) << c.current << "/" << c.total;
        EXPECT_EQ(pages.size(), c.last - c.first + 1);
    }
}

TEST(PaginationBarWidget, RangeTextAndButtons)
{
    activeLanguageObs().set(AppLanguage::English);
    QList<int> asked;
    QWidget window;
    window.resize(1280, 200);
    auto *bar = new PaginationBar({95, 10, 10, [&asked](int p) { asked << p; }}, &window);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 95 rows at 10 a page make 9 full pages and one of 5, so 10 pages. Page 10 starts at row 9 *
    // 10 + 1 = 91 and stops at 95 instead of 100.
    EXPECT_EQ(bar->totalPages(), 10);
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("pagination_range"))->text(),
              QStringLiteral("Displays the table 91 to 95 Out of 95"));
    auto button = [bar](const char *name) { return bar->findChild<QWidget *>(QString::fromLatin1(name)); };
    EXPECT_FALSE(button("pagination_next")->isEnabled());
    EXPECT_FALSE(button("pagination_last")->isEnabled());
    QTest::mouseClick(button("pagination_next"), Qt::LeftButton);
    QTest::mouseClick(button("pagination_first"), Qt::LeftButton);
    QTest::mouseClick(button("pagination_previous"), Qt::LeftButton);
    QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("page_chip_10")), Qt::LeftButton);  // current: no call
    QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("page_chip_4")), Qt::LeftButton);
    // The disabled next button adds nothing. Clicking first asks for 1, yet previous then asks for
    // 9: the bar only reports a wish and stays on page 10 until it is given new arguments.
    EXPECT_EQ(asked, (QList<int>{1, 9, 4}));
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);

    // With no rows the range reads 0 to 0, but page 1 still stands as the only chip and the four
    // step buttons are off.
    bar->setArgs({0, 10, 1, [&asked](int p) { asked << p; }});
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("pagination_range"))->text(),
              QStringLiteral("Displays the table 0 to 0 Out of 0"));
    // Carries out pending deleteLater calls now. Otherwise the lookups by name below could find
    // buttons and chips that the new arguments have replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char *name : {"pagination_first", "pagination_previous", "pagination_next", "pagination_last"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_TRUE(bar->findChild<QWidget *>(QStringLiteral("page_chip_1")));
    EXPECT_FALSE(bar->findChild<QWidget *>(QStringLiteral("page_chip_2")));

    activeLanguageObs().set(AppLanguage::Arabic);
    bar->setArgs({95, 10, 10, {}});
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("pagination_range"))->text(),
              QStringLiteral("يعرض الجدول 91 إلى 95 من أصل 95"));
}
