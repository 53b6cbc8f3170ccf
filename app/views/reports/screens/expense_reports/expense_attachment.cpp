/*
 * Turns the attachment text of an expense into a small square picture and paints it in a table
 * cell. The widget first asks the loader's cache and otherwise hands over a callback; the loader
 * keeps one entry per text, and callers for the same text wait on that entry while a worker thread
 * or a network reply does the work. Every outcome, good or bad, ends in finish(), which stores it
 * and wakes the waiters. Entries, counters and the epoch are touched only in the loader's own
 * methods and callbacks, never in the worker functions, so no lock is used. Each background job
 * remembers the epoch it began in and drops its result when that has moved on.
 */
#include "views/reports/screens/expense_reports/expense_attachment.h"

#include "core/config/env_config.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// --- ExpenseAttachmentSource

bool ExpenseAttachmentSource::isRemote(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

std::optional<QByteArray> ExpenseAttachmentSource::decodeInline(const QString &text)
{
    const QString t = text.trimmed();
    // A comma is not part of the Base64 alphabet, so cutting at the last one removes a
    // "data:...;base64," prefix and cannot cut into a valid payload. Text without a comma is taken
    // whole.
    const qsizetype comma = t.lastIndexOf(QLatin1Char(','));
    const QString payload = comma >= 0 ? t.mid(comma + 1).trimmed() : t;
    if (payload.isEmpty())
        return std::nullopt;
    // Strict: the lenient decoder would turn a path such as "uploads/a.png" into bytes.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QUrl> ExpenseAttachmentSource::serverUrl(const QString &path, const QString &apiBaseUrl)
{
    const QString base = apiBaseUrl.trimmed();
    if (base.isEmpty())
        return std::nullopt;
    const QUrl api(base);
    const QString scheme = api.scheme().toLower();
    if (!api.isValid() || api.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // Only scheme, host and port are taken over; a path in the base address is dropped. With a
    // base ending in ":8443/v1", the path "uploads/a.png" becomes "/uploads/a.png" on port 8443,
    // without "/v1".
    QString origin = scheme + QStringLiteral("://") + api.host(QUrl::FullyEncoded);
    // port() gives -1 when the address names no port, and then none is written.
    if (api.port() != -1)
        origin += QLatin1Char(':') + QString::number(api.port());
    const QString p = path.trimmed();
    // The slash ends the host part. Without it, the start of the path would be read as more of the
    // host name or port.
    const QUrl url(origin + (p.startsWith(QLatin1Char('/')) ? p : QLatin1Char('/') + p));
    // Whatever the path holds, the picture comes from the API's own origin.
    if (!url.isValid() || url.scheme().toLower() != scheme || url.host() != api.host() || url.port() != api.port()
        || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

// Decodes on the calling thread. ExpenseAttachmentLoader::start() follows the same order but
// decodes on a worker, so a change to the order belongs in both.
ExpenseAttachmentSource ExpenseAttachmentSource::resolve(const QString &text, const QString &apiBaseUrl)
{
    const QString t = text.trimmed();
    ExpenseAttachmentSource s;
    if (t.isEmpty())
        return s;
    if (isRemote(t)) {
        s.kind = Kind::remote;
        s.url = QUrl(t);
        return s;
    }
    if (const std::optional<QByteArray> data = decodeInline(t)) {
        s.kind = Kind::inlineData;
        s.data = *data;
        return s;
    }
    if (const std::optional<QUrl> url = serverUrl(t, apiBaseUrl)) {
        s.kind = Kind::remote;
        s.url = *url;
        return s;
    }
    s.kind = Kind::unavailable;
    return s;
}

// --- ExpenseAttachmentLoader

namespace {

// What the worker makes of a text that is not a web address: the thumbnail of its inline picture, or
// whether it is no Base64 at all (then it names a file on the server).
struct InlineOutcome {
    // True with no image means the text was valid Base64 but held no readable picture; that counts
    // as a failure, and the server is not asked.
    bool isInline = false;
    std::optional<QImage> image;
};

bool webUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ExpenseAttachmentLoader &ExpenseAttachmentLoader::instance()
{
    // The loader is a child of the application object and is destroyed with it. The QPointer then
    // turns null, so a later call makes a new loader instead of returning a dangling one.
    static QPointer<ExpenseAttachmentLoader> loader;
    if (!loader)
        loader = new ExpenseAttachmentLoader();
    return *loader;
}

ExpenseAttachmentLoader::ExpenseAttachmentLoader() : QObject(QCoreApplication::instance()) {}

QNetworkAccessManager *ExpenseAttachmentLoader::network()
{
    if (!network_) {
        // A manager of its own: no cookies, no cache and none of the signed-in client's headers.
        network_ = new QNetworkAccessManager(this);
        // A redirect is not followed; its 3xx status reaches the finished handler in fetch() and
        // fails the check there.
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return network_;
}

void ExpenseAttachmentLoader::clearForTests()
{
    // Jobs still running hold the older number, so their callbacks return without touching the new
    // entries. Waiters of unfinished entries are dropped uncalled.
    ++epoch_;
    // Its open connections go with the manager.
    delete network_.data();
    entries_.clear();
    requests_ = 0;
    decodes_ = 0;
}

// Two levels of optional: an empty outer one means the text is not known here and load() must be
// used; an empty inner one means loading finished without a picture.
std::optional<std::optional<QImage>> ExpenseAttachmentLoader::cached(const QString &text) const
{
    const QString key = text.trimmed();
    if (key.size() > kPlainKeyLength)
        return std::nullopt;
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd() || !it->finished)
        return std::nullopt;
    return it->image;
}

// Runs on worker threads, so it is static and uses no loader state.
std::optional<QImage> ExpenseAttachmentLoader::thumbnail(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Expanding makes the shorter side 128 and the copy below cuts the middle out of the longer
    // one: 400 × 200 becomes 256 × 128, x is 64, and the result is 128 × 128. Smaller pictures are
    // enlarged.
    const QImage scaled = image.scaled(kThumbnailPx, kThumbnailPx, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = std::max(0, (scaled.width() - kThumbnailPx) / 2);
    const int y = std::max(0, (scaled.height() - kThumbnailPx) / 2);
    return scaled.copy(x, y, std::min(kThumbnailPx, scaled.width()), std::min(kThumbnailPx, scaled.height()));
}

void ExpenseAttachmentLoader::load(const QString &text, QObject *context, Done done)
{
    const QString trimmed = text.trimmed();
    Waiter waiter{QPointer<QObject>(context), std::move(done)};
    if (trimmed.size() <= kPlainKeyLength) {
        attach(trimmed, trimmed, std::move(waiter));
        return;
    }
    // A long text (an inline picture) is not hashed on this thread: its digest is the key.
    auto *watcher = new QFutureWatcher<QString>(this);
    // The epoch is taken before the digest starts, so a clear in the meantime also stops the
    // attach.
    const quint64 epoch = epoch_;
    // Connected before setFuture(), so that a worker that ends quickly cannot finish unnoticed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, trimmed, waiter, epoch] {
        const QString key = watcher->result();
        watcher->deleteLater();
        if (epoch == epoch_)
            attach(key, trimmed, waiter);
    });
    watcher->setFuture(QtConcurrent::run([trimmed] {
        return QStringLiteral("#") + QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex());
    }));
}

// A finished entry answers from the cache, an unfinished one takes the waiter in, and an unknown
// key gets a new entry and starts the work. This is what keeps a text from being loaded twice at
// once.
void ExpenseAttachmentLoader::attach(const QString &key, const QString &text, Waiter waiter)
{
    auto it = entries_.find(key);
    if (it != entries_.end() && it->finished) {
        const std::optional<QImage> image = it->image;
        // Delivered through the event loop even though the answer is known, so done never runs
        // inside load().
        QTimer::singleShot(0, this, [waiter, image] {
            if (waiter.context)
                waiter.done(image);
        });
        return;
    }
    if (it != entries_.end()) {
        it->waiters.append(std::move(waiter));
        return;
    }
    // Unfinished entries stay because their waiters depend on them, so the map can grow past the
    // limit while much is loading. A dropped text is loaded afresh when next asked for.
    if (entries_.size() >= kMaxEntries)
        entries_.removeIf([](QHash<QString, Entry>::iterator it) { return it->finished; });
    Entry entry;
    entry.waiters.append(std::move(waiter));
    // The entry must be in the map before start(), since finish() looks it up by key and ignores
    // an unknown one.
    entries_.insert(key, entry);
    start(key, text);
}

void ExpenseAttachmentLoader::start(const QString &key, const QString &text)
{
    const quint64 epoch = epoch_;
    if (text.isEmpty()) {
        // Deferred because finish() calls the waiters directly; calling it here would run done
        // inside load().
        QTimer::singleShot(0, this, [this, key, epoch] {
            if (epoch == epoch_)
                finish(key, std::nullopt);
        });
        return;
    }
    if (ExpenseAttachmentSource::isRemote(text)) {
        fetch(key, QUrl(text));
        return;
    }
    // Counts the attempt, not its success: a server path whose body arrives adds one here and
    // another in decodeLater().
    ++decodes_;
    auto *watcher = new QFutureWatcher<InlineOutcome>(this);
    connect(watcher, &QFutureWatcher<InlineOutcome>::finished, this, [this, watcher, key, text, epoch] {
        const InlineOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (epoch != epoch_)
            return;
        if (outcome.isInline) {
            finish(key, outcome.image);
            return;
        }
        // Reached only when the text was not Base64, so it is now tried as a path on the server.
        const std::optional<QUrl> url = ExpenseAttachmentSource::serverUrl(text, EnvConfig::apiBaseUrl());
        if (!url) {
            finish(key, std::nullopt);
            return;
        }
        fetch(key, *url);
    });
    watcher->setFuture(QtConcurrent::run([text] {
        InlineOutcome outcome;
        if (const std::optional<QByteArray> data = ExpenseAttachmentSource::decodeInline(text)) {
            outcome.isInline = true;
            outcome.image = thumbnail(*data);
        }
        return outcome;
    }));
}

void ExpenseAttachmentLoader::decodeLater(const QString &key, QByteArray bytes)
{
    ++decodes_;
    auto *watcher = new QFutureWatcher<std::optional<QImage>>(this);
    const quint64 epoch = epoch_;
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this, [this, watcher, key, epoch] {
        const std::optional<QImage> image = watcher->result();
        watcher->deleteLater();
        if (epoch == epoch_)
            finish(key, image);
    });
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes)] { return thumbnail(bytes); }));
}

void ExpenseAttachmentLoader::fetch(const QString &key, const QUrl &url)
{
    const quint64 epoch = epoch_;
    // An address without a host or with another scheme fails here, before a request is made or
    // counted.
    if (!webUrl(url)) {
        QTimer::singleShot(0, this, [this, key, epoch] {
            if (epoch == epoch_)
                finish(key, std::nullopt);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(kTimeoutMs);
    ++requests_;
    QNetworkReply *reply = network()->get(request);
    // A body announced or arriving above the cap is refused at once.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        // A missing length header reads as 0 and passes; the progress handler below then watches
        // the bytes that arrive. abort() makes the reply finish with an error, so the waiters
        // still get their answer.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, epoch] {
        reply->deleteLater();
        if (epoch != epoch_)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            finish(key, std::nullopt);
            return;
        }
        // Reading one byte past the cap tells a full body from an oversized one: 8,388,608 bytes
        // pass, 8,388,609 do not.
        QByteArray body = reply->read(kMaxBytes + 1);
        if (body.size() > kMaxBytes || body.isEmpty()) {
            finish(key, std::nullopt);
            return;
        }
        decodeLater(key, std::move(body));
    });
}

void ExpenseAttachmentLoader::finish(const QString &key, const std::optional<QImage> &image)
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    it->finished = true;
    it->image = image;
    // The list is moved out first because a callback may call load() again, which can change
    // entries_ and invalidate the iterator.
    const QList<Waiter> waiters = std::exchange(it->waiters, {});
    for (const Waiter &w : waiters)
        if (w.context)
            w.done(image);
}

// --- ExpenseAttachmentThumbnail

ExpenseAttachmentThumbnail::ExpenseAttachmentThumbnail(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("expenseAttachmentThumbnail"));
    resize(64, 64);
    // A known result is set at once, so the widget's first paint already shows the picture or the
    // "-" and skips the loading colour.
    if (const auto known = ExpenseAttachmentLoader::instance().cached(text)) {
        setImage(*known);
        return;
    }
    QPointer<ExpenseAttachmentThumbnail> self(this);
    ExpenseAttachmentLoader::instance().load(text, this, [self](const std::optional<QImage> &image) {
        if (self)
            self->setImage(image);
    });
}

void ExpenseAttachmentThumbnail::setImage(const std::optional<QImage> &image)
{
    state_ = image ? State::shown : State::failed;
    image_ = image.value_or(QImage());
    update();
}

QRect ExpenseAttachmentThumbnail::pictureRect(const QRect &box, Qt::LayoutDirection direction)
{
    // Leaves 2 pixels above and below and 8 at each side. A 200 × 40 cell gives a side of 36 at x
    // 8, y 2; right to left, visualRect() mirrors x to 156. A cell too small gives 0, not a
    // negative side.
    const int side = std::max(0, std::min({64, box.height() - 4, box.width() - 16}));
    const QRect logical(box.left() + 8, box.top() + (box.height() - side) / 2, side, side);
    return QStyle::visualRect(direction, box, logical);
}

void ExpenseAttachmentThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The cell's text stays under the thumbnail: the widget covers the whole cell.
    p.fillRect(rect().adjusted(0, 0, 0, -1), palette().color(QPalette::Base));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(pictureRect(rect(), layoutDirection()));
    if (state_ == State::failed) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeading, QStringLiteral("-"));
        return;
    }
    // With a side of 0 the scale below would be 0 and the divisions by it meaningless.
    if (box.isEmpty())
        return;
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    p.setClipPath(clip);
    if (state_ == State::loading) {
        p.fillRect(box, QColor::fromRgba(0xFFE0F1FE));
        return;
    }
    // Cropped to cover the box.
    const QSizeF source = image_.size();
    // The larger ratio makes the picture cover the box in both directions. For a 128 × 128
    // thumbnail in a box of 64 it is 0.5, so the cut is 128 × 128 and the whole thumbnail is
    // drawn.
    const double scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF cut(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2, cut.width(), cut.height());
    p.drawImage(box, image_, from);
}
