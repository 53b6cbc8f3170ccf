#pragma once

#include <QObject>
#include <QThreadPool>

#include <utility>

// Freeing thousands of rows takes about as long as reading them: a large list whose last copy is
// dropped is handed to a pool thread to be freed there, so that the UI thread does not stall. A
// list still shared elsewhere only loses one reference there.
template <typename List>
void freeOnPool(List list)
{
    if (list.size() < 256)
        return;
    QThreadPool::globalInstance()->start([list = std::move(list)]() mutable { list = List(); });
}

// Frees the value on a pool thread once the widgets already left for deletion (deleteLater) are gone:
// the widgets of a page share the lists they show, and the last copy must not go on the UI thread.
template <typename T>
void freeAfterDeletedWidgets(T value)
{
    auto *holder = new QObject;
    QObject::connect(holder, &QObject::destroyed, [v = std::move(value)]() mutable {
        QThreadPool::globalInstance()->start([v = std::move(v)]() mutable { v = T(); });
    });
    holder->deleteLater();
}

// The same once the widget is deleted, with everything deleted along with it.
template <typename T>
void freeAfterWidget(QObject *widget, T value)
{
    QObject::connect(widget, &QObject::destroyed, [v = std::move(value)]() mutable { freeAfterDeletedWidgets(std::move(v)); });
}
