#include "core/widgets/overlay_stack.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char *const kZ = "kaveloOverlayZ";
const char *const kSeq = "kaveloOverlaySeq";
qint64 g_sequence = 0;
}

void OverlayStack::place(QWidget *host, QWidget *overlay, int z)
{
    if (overlay->parentWidget() != host)
        overlay->setParent(host);
    overlay->setProperty(kZ, z);
    overlay->setProperty(kSeq, ++g_sequence);
    restack(host);
}

void OverlayStack::restack(QWidget *host)
{
    QList<QWidget *> overlays;
    for (QObject *child : host->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->property(kZ).isValid())
            overlays.append(w);
    }
    std::stable_sort(overlays.begin(), overlays.end(), [](QWidget *a, QWidget *b) {
        const int za = a->property(kZ).toInt(), zb = b->property(kZ).toInt();
        if (za != zb)
            return za < zb;
        return a->property(kSeq).toLongLong() < b->property(kSeq).toLongLong();
    });
    // They end the host's children in that order: only those from the first one out of its place on
    // are raised, as raising a shown overlay repaints all it covers (a barrier covers the window).
    const QObjectList &children = host->children();
    const qsizetype tail = children.size() - overlays.size();
    qsizetype inPlace = 0;
    while (inPlace < overlays.size() && children.at(tail + inPlace) == overlays.at(inPlace))
        ++inPlace;
    for (qsizetype i = inPlace; i < overlays.size(); ++i)
        overlays.at(i)->raise();
}

QWidget *OverlayStack::hostFor(QWidget *w)
{
    return w ? w->window() : nullptr;
}

int OverlayStack::layerOf(const QWidget *w)
{
    const QVariant z = w->property(kZ);
    return z.isValid() ? z.toInt() : -1;
}
