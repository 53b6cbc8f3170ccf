// The paged list's first-page load and the owner's messages: a load clears the message of the list's
// own failed load, never the one a write left while the load ran.
#include "core/utils/observable.h"
#include "core/utils/paged_list.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

struct ListFields {
    QList<int> items;
    int offset = 0;
    bool hasMore = false;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString errorMessage;
    PagedList<int>::Fields fields() { return {items, offset, hasMore, isLoading, isLoadingMore, errorMessage}; }
};

} // namespace

TEST(PagedListTest, AFirstPageLoadedKeepsTheMessageAWriteLeftWhileItRan)
{
    ObservableBase owner;
    ObservableBase release; // lets the held fetch answer
    ListFields list;
    PagedList<int> pages(2, QStringLiteral("rows"), QStringLiteral("PagedListTest"));
    bool failNext = false;
    const PagedList<int>::Fetch held = [&release, &failNext](int offset) -> QCoro::Task<Result<QList<int>>> {
        ObservableBase *source = &release;
        co_await qCoro(source, &ObservableBase::changed);
        if (failNext)
            co_return Result<QList<int>>(UnexpectedFailure(QStringLiteral("page failed")));
        co_return Result<QList<int>>(QList<int>{offset, offset + 1});
    };

    // A write's message set while the first page is still on its way stays once the page is in.
    QCoro::Task<void> load = pages.reloadFirstPage(&owner, list.fields(), held);
    list.errorMessage = QStringLiteral("The employee already exists");
    emit release.changed();
    QCoro::waitFor(std::move(load));
    EXPECT_EQ(list.items, (QList<int>{0, 1}));
    EXPECT_EQ(list.errorMessage, "The employee already exists");

    // The list's own failed next page is cleared by the next first page.
    list.errorMessage.clear();
    failNext = true;
    QCoro::Task<void> more = pages.loadNextPage(&owner, list.fields(), held);
    emit release.changed();
    QCoro::waitFor(std::move(more));
    EXPECT_EQ(list.errorMessage, "page failed");
    failNext = false;
    QCoro::Task<void> again = pages.reloadFirstPage(&owner, list.fields(), held);
    emit release.changed();
    QCoro::waitFor(std::move(again));
    EXPECT_EQ(list.errorMessage, "");
}
