#include "core/widgets/infinite_paginated_list_view.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/custom_loading_widget.h"

#include <QCoroSignal>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QCoro::Task<> nothing() { co_return; }

// The lists on screen by id: a page that arrives for a list no longer here is dropped. (A plain
// id instead of a guarded pointer held across the await.)
QSet<quint64> &liveLists()
{
    static QSet<quint64> ids;
    return ids;
}
quint64 nextListId()
{
    static quint64 id = 0;
    return ++id;
}
}

QCoro::Task<> InfinitePaginatedListView::awaitPage(QCoro::Task<Result<QVariantList>> fetch,
                                                   InfinitePaginatedListView *list, quint64 id, int generation)
{
    Result<QVariantList> page = co_await std::move(fetch);
    if (!liveLists().contains(id))
        co_return;
    list->onPage(generation, std::move(page));
}

QCoro::Task<> InfinitePaginatedListController::reset()
{
    if (!list_)
        return nothing();
    return list_->_reset();
}

InfinitePaginatedListView::InfinitePaginatedListView(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("infinite_paginated_list"));
    id_ = nextListId();
    liveLists().insert(id_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("infinite_list_scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll_);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(args_.padding);
    column_->setSpacing(0);
    if (args_.header)
        column_->addWidget(args_.header);
    column_->addStretch(1);
    scroll_->setWidget(content_);
    if (args_.emptyView) {
        args_.emptyView->setParent(content_);
        args_.emptyView->hide();
    }
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &InfinitePaginatedListView::_onScroll);
    controller_ = args_.controller;
    if (controller_)
        controller_->_attach(this);
    render();
    _loadNext();
}

InfinitePaginatedListView::~InfinitePaginatedListView()
{
    liveLists().remove(id_);
    if (controller_)
        controller_->_detach(this);
}

void InfinitePaginatedListView::setController(InfinitePaginatedListController *controller)
{
    if (controller == controller_)
        return;
    if (controller_)
        controller_->_detach(this);
    controller_ = controller;
    if (controller)
        controller->_attach(this);
}

void InfinitePaginatedListView::_loadNext()
{
    if (loading_ || !hasMore_ || !args_.fetchPage)
        return;
    const int generation = generation_;
    loading_ = true;
    error_.reset();
    render();
    awaitPage(args_.fetchPage(offset_, args_.pageSize), this, id_, generation);
}

void InfinitePaginatedListView::onPage(int generation, Result<QVariantList> page)
{
    // A result of a query from before a reset is dropped.
    if (generation != generation_)
        return;
    if (page) {
        const QVariantList rows = page.takeValue();
        items_.append(rows);
        offset_ += int(rows.size());
        hasMore_ = rows.size() == args_.pageSize;
    } else {
        error_ = page.failure();
    }
    loading_ = false;
    loadedOnce_ = true;
    render();
    emit pageSettled(generation);
}

QCoro::Task<> InfinitePaginatedListView::_reset()
{
    ++generation_;
    items_.clear();
    offset_ = 0;
    hasMore_ = true;
    loading_ = false;
    loadedOnce_ = false;
    error_.reset();
    clearItemWidgets();
    // The first page is shown from the top: a bar left at the end would load the next page at once.
    scroll_->verticalScrollBar()->setValue(0);
    render();
    const int generation = generation_;
    _loadNext();
    while (loading_) {
        const int settled = co_await qCoro(this, &InfinitePaginatedListView::pageSettled);
        if (settled == generation)
            break;
    }
}

void InfinitePaginatedListView::_onScroll()
{
    QScrollBar *bar = scroll_->verticalScrollBar();
    if (!hasMore_ || loading_)
        return;
    if (bar->value() >= bar->maximum() - args_.loadAheadDistance)
        _loadNext();
}

bool InfinitePaginatedListView::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel turn at the end counts as a scroll even when the content fits the view.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel)
        _onScroll();
    return QWidget::eventFilter(watched, event);
}

void InfinitePaginatedListView::clearItemWidgets()
{
    // Hidden at once: until they go, the rows of before would stand in the new list.
    for (QWidget *w : std::as_const(itemWidgets_)) {
        w->hide();
        w->deleteLater();
    }
    itemWidgets_.clear();
    for (QWidget *b : std::as_const(blocks_)) {
        b->hide();
        b->deleteLater();
    }
    blocks_.clear();
    builtItems_ = 0;
}

void InfinitePaginatedListView::render()
{
    const int headerSlots = args_.header ? 1 : 0;
    if (stateView_) {
        if (stateView_ == args_.emptyView) {
            column_->removeWidget(stateView_);
            stateView_->hide();
        } else {
            stateView_->deleteLater();
        }
        stateView_ = nullptr;
    }
    if (moreLoading_) {
        moreLoading_->deleteLater();
        moreLoading_ = nullptr;
    }
    auto centred = [](QWidget *child, int pad) {
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(pad, pad, pad, pad);
        l->addWidget(child, 0, Qt::AlignCenter);
        return box;
    };
    if (!loadedOnce_) {
        stateView_ = centred(new CustomLoadingWidget(36), 24);
        stateView_->setObjectName(QStringLiteral("infinite_list_loading"));
    } else if (error_ && items_.isEmpty()) {
        auto *label = new QLabel(error_->message());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        TextStyle{ColorsManager::blackText(), 14, 400}.applyTo(label);
        stateView_ = centred(label, 24);
        stateView_->setObjectName(QStringLiteral("infinite_list_error"));
    } else if (items_.isEmpty()) {
        if (args_.emptyView) {
            stateView_ = args_.emptyView;
            stateView_->show();
        } else {
            auto *dash = new QLabel(QStringLiteral("—"));
            TextStyle{ColorsManager::grayLight500(), 16, 400}.applyTo(dash);
            stateView_ = centred(dash, 24);
            stateView_->setObjectName(QStringLiteral("infinite_list_empty"));
        }
    }
    if (stateView_) {
        column_->insertWidget(headerSlots, stateView_, 1);
        return;
    }
    // Append the rows built since the last render; earlier rows stay as they are. Rows added to a
    // list on screen are shown here with the column's layout held until the last one: shown one by
    // one on later turns, as Qt does by itself, each would lay out every row above it again.
    const int until = args_.rowsPerTurn > 0 ? std::min(int(items_.size()), builtItems_ + args_.rowsPerTurn) : int(items_.size());
    const bool holdLayout = content_->isVisible() && until - builtItems_ > 1;
    if (holdLayout)
        column_->setEnabled(false);
    const qsizetype blocksBefore = blocks_.size();
    for (int i = builtItems_; i < until; ++i) {
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("infinite_list_item_%1").arg(i));
        auto *l = new QVBoxLayout(entry);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        if (args_.itemBuilder)
            if (QWidget *w = args_.itemBuilder(items_.at(i), i))
                l->addWidget(w);
        itemWidgets_.append(entry);
        if (args_.pageBlocks) {
            // A page's rows fill its block (only the last page is shorter, and no page follows it).
            const qsizetype block = args_.pageSize > 0 ? i / args_.pageSize : 0;
            while (blocks_.size() <= block) {
                auto *b = new QWidget;
                b->setObjectName(QStringLiteral("infinite_list_block_%1").arg(blocks_.size()));
                auto *bl = new QVBoxLayout(b);
                bl->setContentsMargins(0, 0, 0, 0);
                bl->setSpacing(0);
                column_->insertWidget(headerSlots + int(blocks_.size()), b);
                blocks_.append(b);
            }
            static_cast<QVBoxLayout *>(blocks_.at(block)->layout())->addWidget(entry);
            if (holdLayout && block < blocksBefore)
                entry->show();
            continue;
        }
        column_->insertWidget(headerSlots + i, entry);
        if (holdLayout)
            entry->show();
    }
    if (holdLayout)
        for (qsizetype b = blocksBefore; b < blocks_.size(); ++b)
            blocks_.at(b)->show();
    // Separators sit after every item but the last: the previous last item gets one now.
    if (args_.separatorBuilder) {
        for (int i = std::max(0, builtItems_ - 1); i < until && i + 1 < items_.size(); ++i) {
            auto *l = static_cast<QVBoxLayout *>(itemWidgets_.at(i)->layout());
            if (l->count() < 2)
                if (QWidget *s = args_.separatorBuilder(i))
                    l->addWidget(s);
        }
    }
    builtItems_ = until;
    // The rest of the rows on the next turn, on a timer of its own so that timers and input come between.
    if (builtItems_ < items_.size() && !moreRowsQueued_) {
        moreRowsQueued_ = true;
        QTimer::singleShot(1, this, [this] {
            moreRowsQueued_ = false;
            if (builtItems_ < items_.size())
                render();
        });
    }
    if (loading_) {
        auto *spinner = new QWidget;
        auto *l = new QVBoxLayout(spinner);
        l->setContentsMargins(0, 20, 0, 20);
        l->addWidget(new CustomLoadingWidget(22), 0, Qt::AlignCenter);
        spinner->setObjectName(QStringLiteral("infinite_list_loading_more"));
        moreLoading_ = spinner;
        column_->insertWidget(headerSlots + int(args_.pageBlocks ? blocks_.size() : itemWidgets_.size()), spinner);
    }
    if (holdLayout) {
        column_->setEnabled(true);
        column_->activate();
    }
}
