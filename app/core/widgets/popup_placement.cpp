/*
 * Shifts an opened pop-up by the least distance that brings it inside its anchor's window, in
 * global coordinates; one larger than the window stays put.
 */
#include "core/widgets/popup_placement.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

void PopupPlacement::keepInsideWindow(QWidget *popup, const QWidget *anchor)
{
    if (!popup || !anchor || !anchor->window())
        return;
    const QWidget *window = anchor->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    QRect placed = popup->geometry();
    if (placed.width() > bounds.width() || placed.height() > bounds.height())
        return;
    // QRect's right() is its last pixel, hence the + 1: in a window spanning 100 to 899, a pop-up
    // 200 wide may start at 700 at most. The size check above keeps the clamp's bounds in order.
    placed.moveLeft(std::clamp(placed.left(), bounds.left(), bounds.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), bounds.top(), bounds.bottom() - placed.height() + 1));
    if (placed.topLeft() != popup->pos())
        popup->move(placed.topLeft());
}
