#include "core/helper/image_helper.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap ImageHelper::appSvgImage(const QString &name, const QColor &color, int height, int width, qreal devicePixelRatio)
{
    const QSize logical(std::max(1, width), std::max(1, height));
    QPixmap pixmap(logical * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/assets/icons/%1.svg").arg(name));
    if (!renderer.isValid())
        return pixmap;
    QPainter p(&pixmap);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(logical)));
    if (color.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(logical)), color);
    }
    return pixmap;
}
