/*
 * Turns icon names, asset paths and web addresses into pictures for labels and widgets. Web
 * pictures go through one shared loader, which answers from memory, joins a request already
 * running for the same address or starts a download, then hands each waiting caller a decoded
 * image or none. Callers pass a context object, and once it is destroyed its callback is skipped.
 * Icons and the assets the painting widget shows are read locally and cached apart from the web
 * pictures.
 */
#include "core/helper/image_helper.h"

#include "core/utils/completion.h"
#include "core/widgets/custom_loading_widget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCache>
#include <QImageReader>
#include <QPainterPath>
#include <QTimer>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {
constexpr qint64 kMaxImageBytes = NetworkPictureLoader::kMaxBytes;

QString assetPath(const QString &relative)
{
    const QString resource = QStringLiteral(":/") + relative;
    if (QFile::exists(resource))
        return resource;
#ifdef KAVELO_ASSETS_DIR
    // Assets are compiled in; the source folder serves builds without resources.
    const QString onDisk = QStringLiteral(KAVELO_ASSETS_DIR "/") + relative.mid(QStringLiteral("assets/").size());
    if (QFile::exists(onDisk))
        return onDisk;
#endif
    // Returned even when nothing was found, so the caller meets the absence as a failed open or
    // load.
    return resource;
}

QString iconPath(const QString &name)
{
    QString relative = name;
    // A bare name such as "cart" becomes "assets/icons/cart.svg"; a name that already starts with
    // "assets/" is used as it stands.
    if (!relative.startsWith(QLatin1String("assets/")))
        relative = QStringLiteral("assets/icons/") + name + QStringLiteral(".svg");
    return assetPath(relative);
}

bool webUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QPixmap placeholder(int w, int h, bool dark)
{
    // A pixmap with a side of 0 is null and cannot be filled, so each side is at least 1.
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
    // The key carries the name, colour and size, so anything else that comes to change the
    // rendering must join it.
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap(std::max(1, width), std::max(1, height));
    pixmap.fill(Qt::transparent);
    const QString path = iconPath(name);
    QSvgRenderer renderer;
    if (!QFile::exists(path) || !renderer.load(path)) {
        // A missing icon stays blank without opening its file again at every paint, and says so once.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning().noquote() << QStringLiteral("[ImageHelper] the icon \"%1\" has no picture (%2)").arg(name, path);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, width, height));
    if (color) {
        // SourceIn keeps the alpha of what is already drawn and replaces its colour, so the fill
        // tints the icon's shape only. It has to follow the rendering; before it there would be no
        // shape to tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *color);
    }
    // Painting ends before the pixmap is shared with the cache and the caller.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QNetworkAccessManager *ImageHelper::imageNetwork()
{
    // The application object owns the manager; the guarded pointer turns null when it is deleted,
    // and the next call builds another.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        auto *cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                 + QStringLiteral("/images"));
        manager->setCache(cache);
        // Redirects are not followed: such a reply ends with a 3xx status, which the loader treats
        // as no picture.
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
    // The size is fixed only when both sides are given. With one or none, 48 stands in for the
    // missing side of the placeholder, and the loaded picture later shows at its own size.
    if (width && height)
        label->setFixedSize(w, h);
    label->setPixmap(placeholder(w, h, darkTheme));
    if (!webUrl(url))
        return label;
    QPointer<QLabel> target(label);
    // The label is the context, so deleting it cancels the callback. When no image comes, the
    // placeholder stays.
    NetworkPictureLoader::instance().fetch(url, label, [target, fit, w, h, width, height](const std::optional<QImage> &image) {
        if (!target || !image)
            return;
        QPixmap pixmap = QPixmap::fromImage(*image);
        if (width && height)
            pixmap = pixmap.scaled(w, h, fit, Qt::SmoothTransformation);
        target->setPixmap(pixmap);
    });
    return label;
}

bool ImageHelper::isWebReference(const QString &reference)
{
    // Only the prefix is tested here; the loader checks the scheme and host before it requests
    // anything.
    return reference.trimmed().startsWith(QLatin1String("http"));
}

QString ImageHelper::assetFile(const QString &path) { return assetPath(path.trimmed()); }

// The reference is taken by value because the coroutine may still need it after the caller's
// string is gone. A web picture is loaded in full to learn its size, which also leaves it in the
// loader's memory if it fits there.
QCoro::Task<std::optional<QSize>> ImageHelper::measure(QString reference)
{
    const QString ref = reference.trimmed();
    if (isWebReference(ref)) {
        const std::optional<QImage> image = co_await NetworkPictureLoader::instance().load(QUrl(ref));
        if (!image)
            co_return std::nullopt;
        co_return image->size();
    }
    QImageReader reader(assetFile(ref.isEmpty() ? kLogoAsset : ref));
    reader.setAllocationLimit(NetworkPictureLoader::kAllocationLimitMb);
    // Asks for the size without decoding the pixels; a format that cannot tell it gives an invalid
    // size, and so none.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        co_return std::nullopt;
    co_return size;
}

// --- NetworkPictureLoader

NetworkPictureLoader &NetworkPictureLoader::instance()
{
    static QPointer<NetworkPictureLoader> loader;
    if (!loader)
        loader = new NetworkPictureLoader();
    return *loader;
}

NetworkPictureLoader::NetworkPictureLoader() : QObject(QCoreApplication::instance())
{
    // The cost is counted in bytes of decoded pixels: a 1000 by 1000 picture at 32 bits costs
    // 4,000,000, so about 25 of them fit.
    memory_.setMaxCost(96 * 1024 * 1024);
}

void NetworkPictureLoader::clearMemory() { memory_.clear(); }

std::optional<QImage> NetworkPictureLoader::decode(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaxBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A small compressed file can unfold into a very large picture, so the decoded size has a
    // limit of its own besides the byte limit above.
    reader.setAllocationLimit(kAllocationLimitMb);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Answers through the callback, with none on failure. Refusals and memory hits are also answered
// from the event loop, so the callback does not run before this call has returned.
void NetworkPictureLoader::fetch(const QUrl &url, QObject *context, Done done)
{
    QPointer<QObject> target(context);
    if (!webUrl(url)) {
        QTimer::singleShot(0, this, [target, done] {
            if (target)
                done(std::nullopt);
        });
        return;
    }
    const QString key = url.toString(QUrl::FullyEncoded);
    if (QImage *hit = memory_.object(key)) {
        // Copied out of the cache, because the entry may be evicted before the timer fires.
        const QImage image = *hit;
        QTimer::singleShot(0, this, [target, done, image] {
            if (target)
                done(image);
        });
        return;
    }
    auto it = waiting_.find(key);
    // A request for this address is already running, so the caller joins its list and no second
    // download starts.
    if (it != waiting_.end()) {
        it->append(Waiter{target, std::move(done)});
        return;
    }
    // The entry marks the address as in progress until the reply finishes; later callers find it
    // and wait.
    waiting_.insert(key, {Waiter{target, std::move(done)}});
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    ++requests_;
    QNetworkReply *reply = ImageHelper::imageNetwork()->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has not told it, so the bytes received are checked as
        // well. Aborting still emits finished, so the waiters get their answer of none.
        if (received > kMaxImageBytes || total > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void NetworkPictureLoader::finished(const QString &key, QNetworkReply *reply)
{
    reply->deleteLater();
    std::optional<QImage> image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reads one byte past the limit at most, so that an oversized body is refused by decode and
    // not cut off and decoded in part.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image = decode(reply->read(kMaxImageBytes + 1));
    // The cache owns this copy and may delete it at once if it costs more than the whole limit;
    // the waiters are served from the local image. The cost is capped before it is narrowed to
    // int.
    if (image)
        memory_.insert(key, new QImage(*image), int(std::min<qint64>(image->sizeInBytes(), INT_MAX)));
    // The list is taken out before any callback runs, so a callback that fetches the same address
    // again cannot alter the list being walked.
    const QList<Waiter> waiters = waiting_.take(key);
    for (const Waiter &w : waiters)
        if (w.context)
            w.done(image);
}

QCoro::Task<std::optional<QImage>> NetworkPictureLoader::load(QUrl url)
{
    // Shared between the callback and this coroutine, so it stays valid whichever of them ends
    // last.
    auto result = std::make_shared<std::optional<QImage>>();
    auto sink = std::make_unique<Completion>();
    QPointer<Completion> slot(sink.get());
    // The sink serves as the context, so its pointer is taken before ownership moves into the wait
    // below. The image is stored before the completion is signalled, so the result is ready when
    // the coroutine resumes.
    fetch(url, sink.get(), [result, slot](const std::optional<QImage> &image) {
        *result = image;
        if (slot)
            slot->complete(true);
    });
    co_await awaitCompletion(std::move(sink));
    co_return *result;
}

// --- NetworkPicture

NetworkPicture::NetworkPicture(const QString &reference, Look look, QWidget *parent)
    : QWidget(parent), reference_(reference.trimmed()), look_(std::move(look))
{
    setObjectName(QStringLiteral("network_picture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (ImageHelper::isWebReference(reference_)) {
        if (look_.spinnerSize) {
            spinner_ = new CustomLoadingWidget(*look_.spinnerSize, look_.spinnerColor, this);
            spinner_->setObjectName(QStringLiteral("network_picture_loading"));
        }
        QPointer<NetworkPicture> self(this);
        // The answer comes later from the event loop, even for a picture already in memory, so the
        // widget is fully built by then.
        NetworkPictureLoader::instance().fetch(QUrl(reference_), this, [self](const std::optional<QImage> &image) {
            if (self)
                self->setImage(image);
        });
        return;
    }
    if (reference_.isEmpty()) {
        // An empty reference goes straight to the failed state, which paints the fallback or the
        // logo.
        setImage(std::nullopt);
        return;
    }
    // The application's assets do not change while it runs: each is decoded once (an unreadable one
    // is remembered as such), and the cards that show it share the picture.
    static QCache<QString, QImage> decoded(32 * 1024); // in kilobytes
    if (!decoded.contains(reference_)) {
        QImageReader reader(ImageHelper::assetFile(reference_));
        reader.setAllocationLimit(NetworkPictureLoader::kAllocationLimitMb);
        auto *image = new QImage(reader.read());
        // The cost is at least 1, so unreadable images, which have no bytes, still count against
        // the limit. A 500 by 500 picture at 32 bits costs 1,000,000 / 1024 = 976.
        decoded.insert(reference_, image, std::max<qsizetype>(1, image->sizeInBytes() / 1024));
    }
    // Looked up again because the insert deletes a picture that costs more than the whole cache;
    // the lookup then gives null and the widget shows its failed state.
    const QImage *image = decoded.object(reference_);
    setImage(!image || image->isNull() ? std::nullopt : std::optional<QImage>(*image));
}

void NetworkPicture::setImage(const std::optional<QImage> &image)
{
    // Any answer ends the loading, so the spinner goes for a failure too; the pointer is cleared
    // because resizing tests it.
    delete spinner_;
    spinner_ = nullptr;
    state_ = image ? State::Loaded : State::Failed;
    image_ = image ? *image : QImage();
    update();
}

void NetworkPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (spinner_) {
        const QSize s = spinner_->sizeHint();
        // No layout holds the spinner, so it is centred by hand: in a width of 100, a spinner 24
        // wide starts at 38.
        spinner_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }
}

void NetworkPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    QPainterPath clip;
    if (look_.circle)
        clip.addEllipse(QRectF(r));
    else if (look_.radius > 0)
        clip.addRoundedRect(QRectF(r), look_.radius, look_.radius);
    // An empty path would clip everything away, so a plain rectangle is painted without one.
    if (!clip.isEmpty())
        p.setClipPath(clip);
    auto drawCovered = [&](const QImage &image) {
        if (image.isNull() || r.isEmpty())
            return;
        QSizeF size = QSizeF(image.size()).scaled(QSizeF(r.size()), look_.mode);
        // Centres the scaled picture. When the mode expands, a 200 by 100 picture in a 100 by 100
        // widget keeps its size and starts at x = -50, so both sides are cut equally.
        QRectF target(QPointF(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2), size);
        p.drawImage(target, image);
    };
    switch (state_) {
    case State::Loading:
        p.fillRect(r, look_.loadingTint);
        break;
    case State::Loaded:
        drawCovered(image_);
        break;
    case State::Failed:
        if (look_.fallback) {
            look_.fallback(p, r);
        } else {
            // Decoded once, at the first failure without a fallback, and shared by all pictures
            // after that.
            static const QImage logo = QImage(ImageHelper::assetFile(ImageHelper::kLogoAsset));
            drawCovered(logo);
        }
        break;
    }
}

QLabel *ImageHelper::appSvgLabel(const QString &name, std::optional<QColor> color, int size, QWidget *parent, bool followDirection)
{
    auto *label = new QLabel(parent);
    QPixmap icon = appSvgImage(name, color, size, size);
    // The flip is made on a copy, so the cached icon stays unmirrored and its key needs no
    // direction. The direction is read once, when the label is built.
    if (followDirection && QGuiApplication::layoutDirection() == Qt::RightToLeft)
        icon = QPixmap::fromImage(icon.toImage().mirrored(true, false));
    label->setPixmap(icon);
    label->setFixedSize(size, size);
    return label;
}
