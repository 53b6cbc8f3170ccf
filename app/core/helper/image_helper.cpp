#include "core/helper/image_helper.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {
constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;

QString iconPath(const QString &name)
{
    QString relative = name;
    if (!relative.startsWith(QLatin1String("assets/")))
        relative = QStringLiteral("assets/icons/") + name + QStringLiteral(".svg");
    const QString resource = QStringLiteral(":/") + relative;
    if (QFile::exists(resource))
        return resource;
#ifdef KAVELO_ASSETS_DIR
    // Assets are compiled in; the source folder serves builds without resources.
    const QString onDisk = QStringLiteral(KAVELO_ASSETS_DIR "/") + relative.mid(QStringLiteral("assets/").size());
    if (QFile::exists(onDisk))
        return onDisk;
#endif
    return resource;
}

QPixmap placeholder(int w, int h, bool dark)
{
    QPixmap box(std::max(1, w), std::max(1, h));
    box.fill(QColor::fromRgba(dark ? 0xFF2E3640 : 0xFFE0E0E0));
    return box;
}
} // namespace

QPixmap ImageHelper::appSvgImage(const QString &name, std::optional<QColor> color, int height, int width)
{
    // Lists build the same icons over and over (two chips per card): each rendering is kept.
    const QString key = QStringLiteral("app_svg:%1:%2:%3x%4")
                            .arg(name, color ? color->name(QColor::HexArgb) : QStringLiteral("-"))
                            .arg(width)
                            .arg(height);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap(std::max(1, width), std::max(1, height));
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, width, height));
    if (color) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *color);
    }
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QNetworkAccessManager *ImageHelper::imageNetwork()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        auto *cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                 + QStringLiteral("/images"));
        manager->setCache(cache);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager;
}

QLabel *ImageHelper::appCacheImage(const QUrl &url, Qt::AspectRatioMode fit, std::optional<int> height,
                                   std::optional<int> width, bool darkTheme, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    const int w = width.value_or(48), h = height.value_or(48);
    if (width && height)
        label->setFixedSize(w, h);
    label->setPixmap(placeholder(w, h, darkTheme));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return label;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = imageNetwork()->get(request);
    QPointer<QLabel> target(label);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxImageBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(label, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, label, [reply, target, fit, w, h, width, height] {
        if (!target || reply->error() != QNetworkReply::NoError)
            return;
        const QByteArray data = reply->read(kMaxImageBytes + 1);
        QPixmap image;
        if (data.size() > kMaxImageBytes || !image.loadFromData(data))
            return;
        if (width && height)
            image = image.scaled(w, h, fit, Qt::SmoothTransformation);
        target->setPixmap(image);
    });
    return label;
}

QLabel *ImageHelper::appSvgLabel(const QString &name, std::optional<QColor> color, int size, QWidget *parent, bool followDirection)
{
    auto *label = new QLabel(parent);
    QPixmap icon = appSvgImage(name, color, size, size);
    if (followDirection && QGuiApplication::layoutDirection() == Qt::RightToLeft)
        icon = QPixmap::fromImage(icon.toImage().mirrored(true, false));
    label->setPixmap(icon);
    label->setFixedSize(size, size);
    return label;
}
