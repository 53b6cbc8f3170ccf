#pragma once

#include "core/error/result.h"

#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class InfinitePaginatedListView;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The handle by which a screen starts its list over (after a filter or search changed).
class InfinitePaginatedListController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Resets the attached list and completes when its first page has been handled; nothing
    // without a list.
    QCoro::Task<> reset();
    InfinitePaginatedListView *list() const { return list_; }

private:
    friend class InfinitePaginatedListView;
    void _attach(InfinitePaginatedListView *list) { list_ = list; }
    void _detach(InfinitePaginatedListView *list)
    {
        if (list_ == list)
            list_ = nullptr;
    }
    QPointer<InfinitePaginatedListView> list_;
};

// A list that loads its items page by page while the user scrolls near its end. Items are
// QVariants; the screen's builder turns each into a row widget.
class InfinitePaginatedListView : public QWidget {
    Q_OBJECT
public:
    using PageFetcher = std::function<QCoro::Task<Result<QVariantList>>(int offset, int limit)>;
    using ItemBuilder = std::function<QWidget *(const QVariant &item, int index)>;
    using SeparatorBuilder = std::function<QWidget *(int index)>;

    struct Args {
        PageFetcher fetchPage;
        ItemBuilder itemBuilder;
        SeparatorBuilder separatorBuilder;
        QWidget *header = nullptr;
        QWidget *emptyView = nullptr;
        int pageSize = 30;
        double loadAheadDistance = 200;
        QMargins padding;
        InfinitePaginatedListController *controller = nullptr;
        // The rows of each page stand in a block of their own: a row that grows lays out its page's
        // rows and the blocks again, not every row loaded (for lists of thousands of rows).
        bool pageBlocks = false;
        // Rows made per turn of the event loop (0: a page's rows in the turn it comes): for rows that
        // take a millisecond or more to make, the rest of a page follows on the next turns.
        int rowsPerTurn = 0;
    };

    explicit InfinitePaginatedListView(Args args, QWidget *parent = nullptr);
    ~InfinitePaginatedListView() override;

    void setController(InfinitePaginatedListController *controller);

    const QVariantList &items() const { return items_; }
    int offset() const { return offset_; }
    bool hasMore() const { return hasMore_; }
    bool isLoading() const { return loading_; }
    bool loadedOnce() const { return loadedOnce_; }
    const std::optional<Failure> &error() const { return error_; }
    int generation() const { return generation_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // Starts the next page when nothing loads and more may come.
    void _loadNext();
    // Starts over; completes when the new first page has been handled.
    QCoro::Task<> _reset();
    void _onScroll();

signals:
    // A page of the given generation was handled (appended or kept as the error).
    void pageSettled(int generation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void onPage(int generation, Result<QVariantList> page);
    static QCoro::Task<> awaitPage(QCoro::Task<Result<QVariantList>> fetch, InfinitePaginatedListView *list,
                                   quint64 id, int generation);
    quint64 id_ = 0;
    QPointer<InfinitePaginatedListController> controller_;  // may go before the list
    void clearItemWidgets();

    Args args_;
    QVariantList items_;
    int offset_ = 0;
    bool hasMore_ = true;
    bool loading_ = false;
    bool loadedOnce_ = false;
    std::optional<Failure> error_;
    int generation_ = 0;

    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *column_;
    QWidget *stateView_ = nullptr;
    QWidget *moreLoading_ = nullptr;
    QList<QWidget *> itemWidgets_;
    QList<QWidget *> blocks_; // with pageBlocks
    int builtItems_ = 0;
    bool moreRowsQueued_ = false;
};
