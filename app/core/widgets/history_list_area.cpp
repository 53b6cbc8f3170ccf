/*
 * Swaps the one body widget of a layout, deciding by shownKind() whether anything has to change.
 * The old body is let go before the new one is made and added, and listArgs is called only when a
 * list is made.
 */
#include "core/widgets/history_list_area.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/custom_loading_widget.h"

HistoryListArea::HistoryListArea(QWidget *owner, QVBoxLayout *area, Names names)
    : owner_(owner), area_(area), names_(std::move(names))
{
}

HistoryListArea::Kind HistoryListArea::shownKind() const
{
    if (list_)
        return Kind::list;
    // Told apart by object name, so the loading and empty names must differ; show() makes sure
    // content_ is set.
    return content_->objectName() == names_.loading ? Kind::loading : Kind::empty;
}

bool HistoryListArea::show(Kind kind, const std::function<InfinitePaginatedListView::Args()> &listArgs)
{
    if (content_ && kind == shownKind())
        return false;
    if (content_) {
        // deleteLater() waits for the event loop, so without hiding the old body would stand
        // beside the new one until then.
        content_->hide();
        content_->deleteLater();
    }
    list_ = nullptr;
    if (kind == Kind::loading) {
        content_ = new CustomLoadingWidget(40, QColor(), owner_);
        content_->setObjectName(names_.loading);
        area_->addWidget(content_, 1, Qt::AlignCenter);
        return true;
    }
    if (kind == Kind::empty) {
        AppEmptyState::Args a;
        a.illustration = AppEmptyIllustrations::receipt();
        a.title = names_.emptyTitle ? names_.emptyTitle() : QString();
        content_ = new AppEmptyState(a, owner_);
        content_->setObjectName(names_.empty);
        area_->addWidget(content_, 1);
        return true;
    }
    list_ = new InfinitePaginatedListView(listArgs(), owner_);
    list_->setObjectName(names_.list);
    content_ = list_;
    area_->addWidget(list_, 1);
    return true;
}
