#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class CustomLoadingWidget;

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

    // The application's logo, the fallback of every feed picture.
    static inline const QString kLogoAsset = QStringLiteral("assets/images/logo.png");
    // A picture reference of the feed: trimmed, one that begins with "http" (as written) is a web
    // address, any other non-empty text the path of an application asset.
    static bool isWebReference(const QString &reference);
    // The resource (or source folder) file of an application asset path ("assets/images/x.png").
    static QString assetFile(const QString &assetPath);
    // The decoded size of the referenced picture (web address or asset), or none when it cannot be
    // loaded; web pictures come through the shared loader and its caches.
    static QCoro::Task<std::optional<QSize>> measure(QString reference);
};

// The one loader of pictures named by data (the home feed, its lists, student mode): http(s) only,
// no redirects, at most 10 MB, decoded under an allocation limit, never through the signed-in
// client. Pictures go through a disk cache and a memory cache of decoded images, and requests for an
// address already on its way share that request.
class NetworkPictureLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QImage> &)>;
    static NetworkPictureLoader &instance();

    // Calls done (later, on the event loop, while context lives) with the image or none on failure.
    void fetch(const QUrl &url, QObject *context, Done done);
    QCoro::Task<std::optional<QImage>> load(QUrl url);

    // Requests sent to the network so far (tests and benchmarks); clearMemory empties the decoded cache.
    int networkRequests() const { return requests_; }
    void clearMemory();
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
    static constexpr int kAllocationLimitMb = 128;
    static std::optional<QImage> decode(const QByteArray &data);

private:
    NetworkPictureLoader();
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    void finished(const QString &key, QNetworkReply *reply);
    QCache<QString, QImage> memory_;
    QHash<QString, QList<Waiter>> waiting_;
    int requests_ = 0;
};

// A picture named by a reference, filling the widget (cover or fit): while a web picture loads, the
// loading tint (with a spinner when asked); the fallback when it fails, when an asset cannot be read
// and for an empty reference.
class NetworkPicture : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };
    struct Look {
        Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding;
        QColor loadingTint = QColor::fromRgba(0xFFE0F1FE);
        std::optional<int> spinnerSize; // none: a plain tinted box while loading
        QColor spinnerColor = QColor::fromRgba(0xFF0277BF);
        // Paints the fallback; the application logo when none.
        std::function<void(QPainter &, const QRect &)> fallback;
        qreal radius = 0;
        bool circle = false;
    };
    NetworkPicture(const QString &reference, Look look, QWidget *parent = nullptr);
    NetworkPicture(const QString &reference, QWidget *parent = nullptr) : NetworkPicture(reference, Look(), parent) {}

    State state() const { return state_; }
    QString reference() const { return reference_; }
    const QImage &image() const { return image_; }
    // Whether the fallback is what shows (failed, unreadable asset or empty reference).
    bool showsFallback() const { return state_ == State::Failed; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void setImage(const std::optional<QImage> &image);
    QString reference_;
    Look look_;
    State state_ = State::Loading;
    QImage image_;
    CustomLoadingWidget *spinner_ = nullptr;
};
