#pragma once

#include "core/widgets/infinite_paginated_list_view.h"

#include <QPointer>
#include <QString>
#include <QVBoxLayout>

#include <functional>

// The body of a history screen: a loading mark, an empty state or the paged list. The widget shown
// is replaced only when the kind changes, so a list that stays a list keeps its scroll and pages.
class HistoryListArea {
public:
    enum class Kind { loading, empty, list };
    struct Names {
        QString loading; // object names of the three bodies
        QString empty;
        QString list;
        std::function<QString()> emptyTitle;
    };

    HistoryListArea(QWidget *owner, QVBoxLayout *area, Names names);

    // Shows `kind`; false when it was already shown (nothing rebuilt). `listArgs` builds the list's
    // arguments when a list is made.
    bool show(Kind kind, const std::function<InfinitePaginatedListView::Args()> &listArgs);

    InfinitePaginatedListView *list() const { return list_; }

private:
    Kind shownKind() const;

    QWidget *owner_;
    QVBoxLayout *area_;
    Names names_;
    QWidget *content_ = nullptr;
    InfinitePaginatedListView *list_ = nullptr;
};
