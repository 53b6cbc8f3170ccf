/*
 * Takes the first item until none is left; a null layout is left alone.
 */
#include "core/widgets/layout_clear.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // A nested layout is its own item, so this deletes the layout itself.
        delete item;
    }
}
