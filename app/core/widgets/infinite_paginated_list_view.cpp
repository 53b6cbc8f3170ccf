#include "core/widgets/infinite_paginated_list_view.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/custom_loading_widget.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QCoro::Task<> InfinitePaginatedListController::reset()
{
    QPointer<InfinitePaginatedListView> list = list_;
    if (!list)
        co_return;
    co_await list->_reset();
}

InfinitePaginatedListView::InfinitePaginatedListView(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("infinite_paginated_list"));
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
    if (args_.controller)
        args_.controller->_attach(this);
    render();
    _loadNext();
}

InfinitePaginatedListView::~InfinitePaginatedListView()
{
    if (args_.controller)
        args_.controller->_detach(this);
}

void InfinitePaginatedListView::setController(InfinitePaginatedListController *controller)
{
    if (controller == args_.controller)
        return;
    if (args_.controller)
        args_.controller->_detach(this);
    args_.controller = controller;
    if (controller)
        controller->_attach(this);
}

QCoro::Task<> InfinitePaginatedListView::_loadNext()
{
    if (loading_ || !hasMore_ || !args_.fetchPage)
        co_return;
    const int generation = generation_;
    loading_ = true;
    error_.reset();
    render();
    QPointer<InfinitePaginatedListView> self(this);
    Result<QVariantList> page = co_await args_.fetchPage(offset_, args_.pageSize);
    // A list gone from the screen, or reset meanwhile, drops the outcome.
    if (!self || generation != generation_)
        co_return;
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
    render();
    co_await _loadNext();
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
    for (QWidget *w : std::as_const(itemWidgets_))
        w->deleteLater();
    itemWidgets_.clear();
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
    // Append the rows built since the last render; earlier rows stay as they are.
    for (int i = builtItems_; i < items_.size(); ++i) {
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("infinite_list_item_%1").arg(i));
        auto *l = new QVBoxLayout(entry);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        if (args_.itemBuilder)
            if (QWidget *w = args_.itemBuilder(items_.at(i), i))
                l->addWidget(w);
        itemWidgets_.append(entry);
        column_->insertWidget(headerSlots + i, entry);
    }
    // Separators sit after every item but the last: the previous last item gets one now.
    if (args_.separatorBuilder) {
        for (int i = std::max(0, builtItems_ - 1); i + 1 < items_.size(); ++i) {
            auto *l = static_cast<QVBoxLayout *>(itemWidgets_.at(i)->layout());
            if (l->count() < 2)
                if (QWidget *s = args_.separatorBuilder(i))
                    l->addWidget(s);
        }
    }
    builtItems_ = int(items_.size());
    if (loading_) {
        auto *spinner = new QWidget;
        auto *l = new QVBoxLayout(spinner);
        l->setContentsMargins(0, 20, 0, 20);
        l->addWidget(new CustomLoadingWidget(22), 0, Qt::AlignCenter);
        spinner->setObjectName(QStringLiteral("infinite_list_loading_more"));
        moreLoading_ = spinner;
        column_->insertWidget(headerSlots + int(items_.size()), spinner);
    }
}
