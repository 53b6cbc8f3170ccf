#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// Tinted SVG icons from the application's assets and network images with a disk cache.
class ImageHelper {
public:
    // "assets/icons/" + name + ".svg" at the given size, tinted (source-in) when a colour is given.
    // A name that already is an asset path ("assets/icons/x.svg") is taken as it stands.
    static QPixmap appSvgImage(const QString &name, std::optional<QColor> color = std::nullopt, int height = 24,
                               int width = 24);
    // A label of the icon's size showing it; an icon that points along the reading direction (a
    // chevron) is flipped in right-to-left layouts when followDirection is set.
    static QLabel *appSvgLabel(const QString &name, std::optional<QColor> color, int size, QWidget *parent = nullptr,
                               bool followDirection = false);
    // A label that shows the network image scaled into the size; a plain box while loading and on failure.
    // Only http(s), no redirects, at most 10 MB; the dark flag picks the placeholder colour.
    static QLabel *appCacheImage(const QUrl &url, Qt::AspectRatioMode fit = Qt::KeepAspectRatio,
                                 std::optional<int> height = std::nullopt, std::optional<int> width = std::nullopt,
                                 bool darkTheme = false, QWidget *parent = nullptr);

    static QNetworkAccessManager *imageNetwork();
};
