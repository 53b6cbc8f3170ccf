#pragma once

// The axis texts a Qt Charts view draws, as the user can read them: the text items of its scene
// that are shown, with the part of each that lies inside what the view shows on screen.

#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>

struct ChartText {
    QString text;
    QRect onView;   // where it stands, in the view's coordinates
    bool whole = false; // all of it inside the view's visible part
};

inline QList<ChartText> chartTexts(const QChartView *view)
{
    QList<ChartText> out;
    if (!view || !view->scene())
        return out;
    const QRegion visible = view->viewport()->visibleRegion().translated(view->viewport()->pos());
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        // The glyphs, not the item's padded box.
        const QRectF box = text->mapRectToScene(text->boundingRect().adjusted(2, 2, -2, -2));
        const QRect onView = view->mapFromScene(box).boundingRect().translated(view->viewport()->pos());
        out << ChartText{text->toPlainText(), onView, visible.intersected(onView) == QRegion(onView)};
    }
    return out;
}
