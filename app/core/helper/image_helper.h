#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Icons and images of the application's own assets.
class ImageHelper {
public:
    ImageHelper() = delete;

    // The asset "assets/icons/" + name + ".svg" drawn at width × height (logical pixels, sharp
    // at the given device pixel ratio), tinted with color when one is given (the colour replaces
    // the picture's own where it paints). A missing asset gives a transparent picture.
    static QPixmap appSvgImage(const QString &name, const QColor &color = QColor(), int height = 24, int width = 24, qreal devicePixelRatio = 1.0);
};
