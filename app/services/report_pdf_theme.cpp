/*
 * Supplies what report pages are drawn from: font and logo bytes, the checks that decide whether
 * an image may be used, and the header, footer, info boxes and table of a page. Font, logo and
 * limit settings sit in one process-wide ThemeCaches, filled on first use and kept until reset.
 * Bytes are gathered first into PdfAssets, which themeFromAssets and the two logo getters turn
 * into font families and images. The layout methods draw nothing themselves; most return a height
 * function and a paint function, and those two must add up the same gaps for the same width.
 */
#include "services/report_pdf_theme.h"

#include "core/error/app_errors.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/clock.h"
#include "core/utils/observable.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPointer>
#include <QUrl>

#include <memory>

// Accent colour of the page: rules, titles, bold header text, the footer mark and the fill of the
// table header row.
const QColor ReportPdfTheme::primary(0x1B, 0x4F, 0x8C);
const QColor ReportPdfTheme::muted(0x5A, 0x64, 0x70);
// Thin outlines of the logo tile and info boxes, and the grid colour handed to tables.
const QColor ReportPdfTheme::grid(0xCB, 0xD5, 0xE1);
const QColor ReportPdfTheme::lightFill(0xF3, 0xF7, 0xFC);
const QColor ReportPdfTheme::headerBox(0xEA, 0xF2, 0xFB);

namespace {

// Candidate paths are tried in order by firstReadable, embedded resources before the system font,
// and the first file with content wins.
const QStringList kDefaultRegular{QStringLiteral(":/assets/fonts/Cairo-Regular.ttf"),
                                  QStringLiteral(":/fonts/Cairo-Regular.ttf"),
                                  QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf")};
const QStringList kDefaultBold{QStringLiteral(":/assets/fonts/Cairo-Bold.ttf"), QStringLiteral(":/fonts/Cairo-Bold.ttf"),
                               QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf")};
// If none of these can be read, the regular font's bytes stand in for the fallback font.
const QStringList kDefaultFallback{QStringLiteral(":/assets/fonts/NotoCurrency.ttf"),
                                   QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")};
const QStringList kDefaultAppLogo{QStringLiteral(":/assets/images/kavelo_logo.png")};

// One logo fetch, shared by every document that asks for the same address while it runs or after
// it succeeded.
struct LogoFetch {
    QString url;
    // Set after result and before finished is signalled, so whoever sees it true can read result
    // at once, and whoever is woken by the signal finds both in place.
    bool done = false;
    std::optional<QByteArray> result;
    Observable<bool> finished{false};
};

// An engaged optional means "already loaded"; nothing here expires by itself.
struct ThemeCaches {
    QStringList regularPaths = kDefaultRegular;
    QStringList boldPaths = kDefaultBold;
    QStringList fallbackPaths = kDefaultFallback;
    QStringList appLogoPaths = kDefaultAppLogo;
    std::optional<QByteArray> regular, bold, fallback;
    // One slot only: asking for a different address replaces the fetch held here.
    std::shared_ptr<LogoFetch> logo;
    // Kept apart from appLogo because an absent logo is also a final answer, and without the flag
    // the files would be read again for each document.
    bool appLogoLoaded = false;
    std::optional<QByteArray> appLogo;
    std::optional<int> markYear;
    int timeoutMs = 8000;
    // 5 * 1024 * 1024 = 5,242,880 bytes; a body of exactly that size is still accepted, one byte
    // more is not.
    qint64 maxBytes = 5 * 1024 * 1024;
};

// The object lives for the rest of the process, so a reference to it stays valid across a
// co_await, although the values inside may have changed by then.
ThemeCaches &caches()
{
    static ThemeCaches c;
    return c;
}

QNetworkAccessManager &logoNetwork()
{
    // Its own manager: logo addresses come from data and must never reach the authenticated client.
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return *manager;
}

// Returns the first path that yields bytes. When all fail, the message of the last one is
// reported, or "no asset path" for an empty list.
Result<QByteArray> firstReadable(const QStringList &paths)
{
    QString last = QStringLiteral("no asset path");
    for (const QString &p : paths) {
        auto bytes = ReportPdfTheme::assetBytes(p);
        if (bytes)
            return bytes;
        last = bytes.failure().message();
    }
    return UnexpectedFailure(last);
}

// Absent, empty and undecodable bytes all become nullopt, so layout code has only one "no image"
// case to handle.
std::optional<QImage> decode(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}


// AlignAbsolute is needed because Qt otherwise mirrors left and right for right-to-left text,
// which would flip the side chosen here.
Qt::Alignment startSide(bool rtl)
{
    return Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
}

// Accepts a left-to-right letter of any script, not just Latin. Digits and signs do not count, so
// "+966 11" gives false and leaves the direction to the caller.
bool hasLatinLetter(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter() && c.direction() == QChar::DirL)
            return true;
    return false;
}

// A character outside the basic plane takes two QChars; cutting after the first would leave half a
// surrogate pair. A lone surrogate is returned as the single unit it is.
QString firstCodePoint(const QString &text)
{
    if (text.isEmpty())
        return {};
    const int n = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(n);
}

} // namespace

// Wraps the text in U+2066 and U+2069, which keep its inner order left to right without affecting
// the text around it. Even empty input gains the two marks, so callers test for emptiness first.
static QString ltrIsolated(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// Expects text that bidiSafeFor has already put in order: the override U+202D freezes the order of
// the characters it receives, and U+202C ends it. Right-to-left pages get the text back unchanged.
QString visualSafe(const QString &text, bool rtl)
{
    // Text reordered for a left-to-right page is held in visual order with an override.
    if (!rtl && hasRtlText(text))
        return QChar(0x202D) + text + QChar(0x202C);
    return text;
}

// Scales the image up or down to touch the box on one axis and centres it on the other. A 200x100
// image in a 62x40 box becomes 62x31, with 4.5 left free above and below.
void drawFitted(QPainter &painter, const QRectF &box, const QImage &image)
{
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, image);
}

// The direction is set explicitly so that Qt does not infer it from the text. The wrap flag should
// match the one used when the height of rect was measured, or lines may not fit the space reserved
// for them.
void paintPdfText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment alignment, Qt::LayoutDirection direction, bool wrap)
{
    QTextOption option(alignment);
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, text, option);
}

// ---- loading -------------------------------------------------------------------------------------

Result<QByteArray> ReportPdfTheme::assetBytes(const QString &assetPath)
{
    QFile file(assetPath);
    if (!file.open(QIODevice::ReadOnly))
        return UnexpectedFailure(QStringLiteral("Unable to load asset: ") + assetPath);
    QByteArray bytes = file.readAll();
    // An empty file counts as a failure, which lets firstReadable move on to the next path.
    if (bytes.isEmpty())
        return UnexpectedFailure(QStringLiteral("Unable to load asset: ") + assetPath);
    bytes.detach();
    return bytes;
}

// Fonts only, without logos and without waiting on the network. _ensureFontBytes has to succeed
// first, because the three optionals are dereferenced unchecked.
Result<PdfAssets> ReportPdfTheme::fontAssets()
{
    auto fonts = _ensureFontBytes();
    if (!fonts)
        return fonts.failure();
    const ThemeCaches &c = caches();
    return PdfAssets{*c.regular, *c.bold, *c.fallback, std::nullopt, std::nullopt};
}

// Only the regular font is mandatory. It is loaded first because bold and fallback borrow its
// bytes when their own files cannot be read. A failed regular load is not remembered and is tried
// again on the next call, while a borrowed substitute stays cached until a reset.
Result<Unit> ReportPdfTheme::_ensureFontBytes()
{
    ThemeCaches &c = caches();
    if (!c.regular) {
        auto regular = firstReadable(c.regularPaths);
        if (!regular)
            return regular.failure();
        c.regular = regular.value();
    }
    if (!c.bold) {
        auto bold = firstReadable(c.boldPaths);
        c.bold = bold ? bold.value() : *c.regular;
    }
    if (!c.fallback) {
        auto fallback = firstReadable(c.fallbackPaths);
        c.fallback = fallback ? fallback.value() : *c.regular;
    }
    return Unit{};
}

// Fails only when the regular font is unavailable; a logo that cannot be had is simply absent from
// the assets.
QCoro::Task<Result<PdfAssets>> ReportPdfTheme::loadAssets(std::optional<QString> logoUrl)
{
    auto fonts = _ensureFontBytes();
    if (!fonts)
        co_return fonts.failure();
    const ThemeCaches &c = caches();
    // The font bytes are taken before the wait below, so a cache reset while the logo loads cannot
    // empty the optionals being read here.
    PdfAssets assets{*c.regular, *c.bold, *c.fallback, std::nullopt, std::nullopt};
    assets.pharmacyLogo = co_await _loadLogoBytes(std::move(logoUrl));
    assets.appLogo = _loadAppLogoBytes();
    co_return assets;
}

// Callers asking for the same address share one fetch. If address B is requested while A is still
// loading, B takes the slot, but those waiting for A hold their own pointer and still receive A's
// result.
QCoro::Task<std::optional<QByteArray>> ReportPdfTheme::_loadLogoBytes(std::optional<QString> url)
{
    const QString trimmed = url ? url->trimmed() : QString();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    ThemeCaches &c = caches();
    std::shared_ptr<LogoFetch> fetch = c.logo;
    if (!fetch || fetch->url != trimmed) {
        fetch = std::make_shared<LogoFetch>();
        fetch->url = trimmed;
        // Stored before the fetch starts, because a refused address finishes without suspending.
        // Storing it afterwards would put a failed fetch back in the slot that the code below has
        // just cleared.
        c.logo = fetch;
        // The lambda captures nothing and takes the fetch as a parameter: the parameter lives in
        // the coroutine frame, whereas captures would die with the lambda object at the end of
        // this block while the download still runs.
        auto run = [](std::shared_ptr<LogoFetch> f) -> QCoro::Task<> {
            f->result = co_await _fetchLogoBytes(f->url);
            f->done = true;
            // The comparison keeps a late failure of an old address from clearing the fetch of a
            // newer one.
            if (!f->result && caches().logo == f)
                caches().logo.reset(); // the next document tries again
            f->finished.set(true);
        };
        run(fetch);
    }
    // Waits only while the fetch is unfinished. One that has already completed has sent its
    // signal, and waiting for it again would never resume.
    if (!fetch->done)
        co_await qCoro(static_cast<ObservableBase *>(&fetch->finished), &ObservableBase::changed);
    // A copy: the task's result is moved out of what co_return is given, and the fetch is shared.
    std::optional<QByteArray> result = fetch->result;
    co_return result;
}

// Downloads one logo and returns it reduced and checked, or nullopt for each kind of failure. Only
// absolute http and https addresses with a host get as far as a request.
QCoro::Task<std::optional<QByteArray>> ReportPdfTheme::_fetchLogoBytes(QString url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty())
        co_return std::nullopt;
    // Read once at the start, so changed limits apply to later fetches and not to one in progress.
    const int timeoutMs = caches().timeoutMs;
    const qint64 maxBytes = caches().maxBytes;
    QNetworkRequest request(address);
    // Redirects are not followed: a 3xx answer arrives as it is and is dropped by the test for
    // status 200 below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = logoNetwork().get(request);
    // Stops an oversized download early, either from the announced total or from the bytes
    // received so far. The second test matters when no length is announced, since Qt then reports
    // a total of -1.
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), [reply, maxBytes](qint64 got, qint64 total) {
        if (reply && (got > maxBytes || total > maxBytes))
            reply->abort();
    });
    const bool finished = co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(timeoutMs));
    // The reply may have been destroyed during the wait; the QPointer is then null and there is
    // nothing left to read or release.
    if (!reply)
        co_return std::nullopt;
    // From here each way out releases the reply. It goes through deleteLater because this code may
    // be resumed from one of the reply's own signals, where deleting it directly would pull the
    // object out from under its emitter.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    if (!finished) {
        reply->abort();
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    // Checked again on the complete body, so the limit does not depend on progress signals alone.
    if (body.isEmpty() || body.size() > maxBytes)
        co_return std::nullopt;
    // Reduced first and tested second, so the test runs on the very bytes that will be put into
    // the document.
    co_return renderableImageBytes(downscaleLogoBytes(body), url);
}

// The first readable path decides: if its image is then rejected, later paths are not tried. The
// outcome, including "none", is kept until the caches are reset.
std::optional<QByteArray> ReportPdfTheme::_loadAppLogoBytes()
{
    ThemeCaches &c = caches();
    if (c.appLogoLoaded)
        return c.appLogo;
    c.appLogoLoaded = true;
    for (const QString &path : c.appLogoPaths) {
        auto bytes = assetBytes(path);
        if (bytes) {
            c.appLogo = renderableImageBytes(bytes.value(), path);
            break;
        }
    }
    return c.appLogo;
}

// Gives the same logos as loadAssets, but already decoded and without fonts. It has no failure
// result; a missing logo is an empty image field.
QCoro::Task<PdfBranding> ReportPdfTheme::branding(std::optional<QString> orgName, std::optional<QString> orgAddress,
                                                  std::optional<QString> orgPhone, std::optional<QString> orgLogoUrl)
{
    const auto logo = co_await _loadLogoBytes(std::move(orgLogoUrl));
    const auto app = _loadAppLogoBytes();
    co_return PdfBranding{std::move(orgName), std::move(orgAddress), std::move(orgPhone), decode(logo), decode(app)};
}

void ReportPdfTheme::setLogoFetchLimits(int timeoutMs, qint64 maxBytes)
{
    caches().timeoutMs = timeoutMs;
    caches().maxBytes = maxBytes;
}

void ReportPdfTheme::resetCachesForTesting()
{
    ThemeCaches &c = caches();
    c.regular.reset();
    c.bold.reset();
    c.fallback.reset();
    c.logo.reset();
    c.appLogoLoaded = false;
    c.appLogo.reset();
}

// An empty list restores the default paths. Bytes loaded earlier remain in use, so new paths take
// effect only after resetCachesForTesting.
void ReportPdfTheme::setAssetPathsForTesting(QStringList regular, QStringList bold, QStringList fallback,
                                             QStringList appLogo)
{
    ThemeCaches &c = caches();
    c.regularPaths = regular.isEmpty() ? kDefaultRegular : regular;
    c.boldPaths = bold.isEmpty() ? kDefaultBold : bold;
    c.fallbackPaths = fallback.isEmpty() ? kDefaultFallback : fallback;
    c.appLogoPaths = appLogo.isEmpty() ? kDefaultAppLogo : appLogo;
}

// ---- fonts and images ----------------------------------------------------------------------------

std::optional<QString> ReportPdfTheme::ttfFromAsset(const QByteArray &bytes)
{
    static QMutex mutex;
    static QHash<QByteArray, QString> families;
    if (bytes.isEmpty())
        return std::nullopt;
    // The key is a hash of the content, so identical bytes are registered with Qt once per process
    // no matter how often documents pass them in. A borrowed bold font, for instance, resolves to
    // the regular family.
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    // Held across lookup and registration, so two threads with the same font cannot both miss the
    // table and register it twice.
    QMutexLocker lock(&mutex);
    if (auto it = families.constFind(key); it != families.constEnd())
        return *it;
    QByteArray copy = bytes;
    copy.detach();
    const int id = QFontDatabase::addApplicationFontFromData(copy);
    // A negative id means Qt refused the data. Refusals are not stored, so the same bytes are
    // tried again next time.
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        return std::nullopt;
    families.insert(key, names.first());
    return names.first();
}

// Bold and fallback use the regular family when their bytes give none. If regular itself cannot be
// registered, its family name is empty.
PdfFonts ReportPdfTheme::themeFromAssets(const PdfAssets &assets)
{
    PdfFonts fonts;
    fonts.regular = ttfFromAsset(assets.regularFont).value_or(QString());
    fonts.bold = ttfFromAsset(assets.boldFont).value_or(fonts.regular);
    fonts.fallback = ttfFromAsset(assets.fallbackFont).value_or(fonts.regular);
    return fonts;
}

std::optional<QImage> ReportPdfTheme::logoFromAssets(const PdfAssets &assets)
{
    return decode(assets.pharmacyLogo);
}

std::optional<QImage> ReportPdfTheme::appLogoFromAssets(const PdfAssets &assets)
{
    return decode(assets.appLogo);
}

// Re-encodes an image in a format Qt can read as PNG. A single read is made, so an animation
// contributes only its first frame.
std::optional<QByteArray> ReportPdfTheme::normalizeLogoBytes(const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QImage frame = reader.read();
    if (frame.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!frame.save(&out, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

// Limits the longer side to 256 pixels and keeps the proportions. Whenever the size is unknown or
// a step fails, the original bytes come back, leaving the verdict to renderableImageBytes.
QByteArray ReportPdfTheme::downscaleLogoBytes(const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QSize size = reader.size(); // read from the header, no pixels decoded
    if (!size.isValid() || size.isEmpty())
        return bytes;
    const int w = size.width(), h = size.height();
    if (w <= 256 && h <= 256)
        return bytes;
    // For 1024x512 the factor is 0.25 and the result 256x128. For 1024x1 the height rounds to 0,
    // and the lower clamp lifts it to 1 so that the target size is not empty.
    const double s = 256.0 / std::max(w, h);
    const int tw = std::clamp(int(std::lround(w * s)), 1, 256);
    const int th = std::clamp(int(std::lround(h * s)), 1, 256);
    // Has to be set before read(), which then delivers the frame already scaled.
    reader.setScaledSize(QSize(tw, th));
    const QImage frame = reader.read();
    if (frame.isNull())
        return bytes;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!frame.save(&out, "PNG") || png.isEmpty())
        return bytes;
    return png;
}

// Looks at format and header size only; damaged pixel data can still pass, which is why a trial
// rendering follows.
bool ReportPdfTheme::_pdfCanParse(const QByteArray &bytes)
{
    // The document writer embeds PNG and JPEG images as they are; other formats are re-encoded.
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QByteArray format = reader.format().toLower();
    return (format == "png" || format == "jpeg" || format == "jpg") && reader.size().isValid();
}

// Decodes the image in full and paints it on a one-page PDF in memory. The answer is false if
// decoding fails, the painter cannot start or no bytes are produced.
bool ReportPdfTheme::_rendersWithoutThrowing(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        // At 72 dots per inch one device unit is one point.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        drawFitted(painter, QRectF(QPointF(0, 0), PdfPageLayout::pageSize(QPageLayout::Portrait)), image);
        painter.end();
    }
    return !pdf.isEmpty();
}

// Reports the reason together with the address or path of the image. The document is not stopped;
// it goes out without that logo.
void ReportPdfTheme::_rejectedLogo(const QString &reason, const QString &source)
{
    AppErrors::report(QStringLiteral("logo rejected: ") + reason, QStringLiteral("ReportPdfTheme.renderableImageBytes"),
                      QVariantMap{{QStringLiteral("source"), source}});
}

// Gatekeeper for both logos. PNG and JPEG must pass the trial rendering and are returned
// untouched; anything else is converted to PNG and that copy is tested. Empty input gives nullopt
// without a report, all other refusals are reported.
std::optional<QByteArray> ReportPdfTheme::renderableImageBytes(const QByteArray &bytes, const QString &source)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (_pdfCanParse(bytes)) {
        if (_rendersWithoutThrowing(bytes))
            return bytes;
        _rejectedLogo(QStringLiteral("parses its header but throws while rendering"), source);
        return std::nullopt;
    }
    const auto png = normalizeLogoBytes(bytes);
    if (!png) {
        _rejectedLogo(QStringLiteral("not a decodable image"), source);
        return std::nullopt;
    }
    if (_rendersWithoutThrowing(*png))
        return png;
    _rejectedLogo(QStringLiteral("re-encoded but still throws while rendering"), source);
    return std::nullopt;
}

// ---- layout --------------------------------------------------------------------------------------

PdfBox ReportPdfTheme::pharmacyHeader(const PdfFonts &fonts, std::optional<QImage> logo, QString address,
                                      QString name, QString phone, QString title, QString generatedLine,
                                      QString periodLine, bool rtl)
{
    struct Texts {
        QString name, address, phone, title, generated, period;
    };
    // Texts are prepared once and shared by the closures below, so measuring and painting see
    // identical strings. An empty phone is left empty instead of receiving isolate marks, because
    // isEmpty() later decides whether its line exists.
    auto t = std::make_shared<Texts>();
    t->name = bidiSafe(name.trimmed());
    t->address = bidiSafe(address.trimmed());
    // A phone number keeps its own order in a right-to-left page ("+966…", not "…966+").
    t->phone = phone.trimmed().isEmpty() ? QString() : ltrIsolated(visualSafe(bidiSafeFor(phone.trimmed(), rtl), rtl));
    t->title = visualSafe(bidiSafeFor(title, rtl), rtl);
    t->generated = visualSafe(bidiSafeFor(generatedLine, rtl), rtl);
    t->period = visualSafe(bidiSafeFor(periodLine, rtl), rtl);
    // With neither a name nor a logo the whole block is dropped, address and phone included, and
    // the generated line moves below the title.
    const bool hasBlock = !t->name.isEmpty() || logo.has_value();
    const QFont nameFont = fonts.font(15, true), smallFont = fonts.font(8.5), generatedFont = fonts.font(8),
                titleFont = fonts.font(15, true), periodFont = fonts.font(10), letterFont = fonts.font(20, true);
    const double tileW = logo ? 68 : 46, tileH = 46;

    // The gaps 2, 1 and 10 are the ones passed to line() in paint; changing one side alone makes
    // the text overrun its box or sit off centre.
    auto columnHeight = [=](double width) {
        double h = PdfMeasure::textHeight(nameFont, t->name, width, true);
        if (!t->address.isEmpty())
            h += 2 + PdfMeasure::textHeight(smallFont, t->address, width, true);
        if (!t->phone.isEmpty())
            h += 1 + PdfMeasure::textHeight(smallFont, t->phone, width, false);
        if (!t->generated.isEmpty())
            h += 10 + PdfMeasure::textHeight(generatedFont, t->generated, width, false);
        return h;
    };
    auto blockHeight = [=](double width) {
        // Takes off 10 of padding on each side, the tile and the gap of 10 beside it. At width 500
        // with a logo that leaves 500 - 20 - 68 - 10 = 402 for the text.
        const double colW = width - 20 - tileW - 10;
        return 8 + std::max(tileH, columnHeight(colW)) + 8;
    };
    // Must follow the same steps as paint. With the smallest block (8 + 46 + 8 = 62), a title 20
    // high and no period the sum is 62 + 6 + 1.4 + 8 + 20 + 10 = 107.4.
    auto height = [=](double width) {
        double h = 0;
        if (hasBlock)
            h += blockHeight(width) + 6;
        h += 1.4 + 8 + PdfMeasure::textHeight(titleFont, t->title, width, true);
        if (!t->period.isEmpty())
            h += 2 + PdfMeasure::textHeight(periodFont, t->period, width, true);
        if (!hasBlock && !t->generated.isEmpty())
            h += 3 + PdfMeasure::textHeight(generatedFont, t->generated, width, false);
        return h + 10;
    };
    auto paint = [=](QPainter &p, const QRectF &rect) {
        const Qt::LayoutDirection pageDir = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        double y = rect.top();
        const double width = rect.width();
        if (hasBlock) {
            const double bh = blockHeight(width);
            const QRectF box(rect.left(), y, width, bh);
            QPainterPath path;
            path.addRoundedRect(box, 6, 6);
            p.fillPath(path, headerBox);
            const QRectF inner = box.adjusted(10, 8, -10, -8);
            // The logo tile at the start side, then the text column.
            const QRectF tile(rtl ? inner.right() - tileW : inner.left(), inner.center().y() - tileH / 2, tileW, tileH);
            QPainterPath tilePath;
            tilePath.addRoundedRect(tile, 5, 5);
            p.fillPath(tilePath, Qt::white);
            p.setPen(QPen(grid, 0.6));
            p.drawPath(tilePath);
            if (logo) {
                drawFitted(p, tile.adjusted(3, 3, -3, -3), *logo);
            } else if (!t->name.isEmpty()) {
                paintPdfText(p, tile, bidiSafeFor(firstCodePoint(t->name), rtl), letterFont, primary, Qt::AlignCenter,
                             pageDir);
            }
            const double colW = inner.width() - tileW - 10;
            const double colX = rtl ? inner.left() : tile.right() + 10;
            // Centres the text column on the block. When it is taller than the tile it fills the
            // inner height exactly and so starts at its top.
            double cy = inner.center().y() - columnHeight(colW) / 2;
            const Qt::Alignment start = startSide(rtl) | Qt::AlignTop;
            // Draws one line and moves cy past it, so the order of the calls below is the order on
            // the page. Colour follows the font: bold gets the accent, the rest is muted.
            auto line = [&](const QString &text, const QFont &font, double gap, bool wrap, Qt::LayoutDirection dir) {
                cy += gap;
                const double h = PdfMeasure::textHeight(font, text, colW, wrap);
                paintPdfText(p, QRectF(colX, cy, colW, h), text, font, font.bold() ? primary : muted, start, dir, wrap);
                cy += h;
            };
            // Name and address choose their own direction, so an English name reads left to right
            // on an Arabic page. Text without letters, such as digits only, follows the page.
            const auto dirOf = [&](const QString &text) {
                if (pdfTextDirectionOf(text) == PdfTextDirection::RightToLeft)
                    return Qt::RightToLeft;
                return hasLatinLetter(text) ? Qt::LeftToRight : pageDir;
            };
            line(t->name, nameFont, 0, true, dirOf(t->name));
            if (!t->address.isEmpty())
                line(t->address, smallFont, 2, true, dirOf(t->address));
            if (!t->phone.isEmpty())
                line(t->phone, smallFont, 1, false, pageDir);
            if (!t->generated.isEmpty())
                line(t->generated, generatedFont, 10, false, pageDir);
            y += bh + 6;
        }
        p.fillRect(QRectF(rect.left(), y, width, 1.4), primary);
        y += 1.4 + 8;
        const double th = PdfMeasure::textHeight(titleFont, t->title, width, true);
        paintPdfText(p, QRectF(rect.left(), y, width, th), t->title, titleFont, primary, Qt::AlignHCenter | Qt::AlignTop,
                     pageDir, true);
        y += th;
        if (!t->period.isEmpty()) {
            const double ph = PdfMeasure::textHeight(periodFont, t->period, width, true);
            y += 2;
            paintPdfText(p, QRectF(rect.left(), y, width, ph), t->period, periodFont, muted,
                         Qt::AlignHCenter | Qt::AlignTop, pageDir, true);
            y += ph;
        }
        if (!hasBlock && !t->generated.isEmpty()) {
            y += 3;
            const double gh = PdfMeasure::textHeight(generatedFont, t->generated, width, false);
            paintPdfText(p, QRectF(rect.left(), y, width, gh), t->generated, generatedFont, muted,
                         Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop, pageDir);
        }
    };
    return PdfBox{height, paint};
}

// The year is read on the first call and kept, so footers within one process agree even when a new
// year begins meanwhile.
QString ReportPdfTheme::copyrightLine()
{
    ThemeCaches &c = caches();
    if (!c.markYear)
        c.markYear = Clock::now().date().year();
    return QStringLiteral("© %1 All rights reserved").arg(*c.markYear);
}

// The row always runs right to left, whatever the language of the document. pageText is called
// while painting, once the page number and total are known; an empty function gives an empty text.
PdfFooter ReportPdfTheme::footer(const PdfFonts &fonts, std::optional<QImage> appLogo,
                                 std::function<QString(int, int)> pageText, QString printDateText)
{
    const QString line = copyrightLine();
    const QFont markFont = fonts.font(9, true), smallFont = fonts.font(7.5);
    const QString date = bidiSafe(printDateText);
    // The width of 1000 plays no part in line breaks, as wrapping is off. With an app logo the row
    // is at least 18 high, which makes the footer at least 8 + 0.8 + 5 + 18 = 31.8.
    auto rowHeight = [=] {
        double h = std::max(PdfMeasure::textHeight(markFont, QStringLiteral("Kavelo"), 1000, false),
                            PdfMeasure::textHeight(smallFont, line, 1000, false));
        return appLogo ? std::max(h, 18.0) : h;
    };
    auto height = [=](double) { return 8 + 0.8 + 5 + rowHeight(); };
    auto paint = [=](QPainter &p, const QRectF &rect, int page, int total) {
        const double rowTop = rect.top() + 8 + 0.8 + 5;
        const double rh = rowHeight();
        p.fillRect(QRectF(rect.left(), rect.top() + 8, rect.width(), 0.8), primary);
        // Right-to-left row: the mark at the right edge, the page text at the left edge.
        double x = rect.right();
        // Takes the next slot of width w to the left of the previous one and moves x there, so the
        // calls must stay in right-to-left order. The extra 1 added to measured widths gives the
        // text a little slack.
        auto place = [&](double w) {
            x -= w;
            return QRectF(x, rowTop, w, rh);
        };
        if (appLogo) {
            drawFitted(p, place(18), *appLogo);
            x -= 5;
        }
        const QString brand = QStringLiteral("Kavelo");
        paintPdfText(p, place(PdfMeasure::textWidth(markFont, brand) + 1), brand, markFont, primary, Qt::AlignCenter,
                     Qt::LeftToRight);
        x -= 4;
        paintPdfText(p, place(PdfMeasure::textWidth(smallFont, line) + 1), line, smallFont, muted, Qt::AlignCenter,
                     Qt::LeftToRight);
        const QString pageLine = bidiSafe(pageText ? pageText(page, total) : QString());
        const double pw = PdfMeasure::textWidth(smallFont, pageLine) + 1;
        paintPdfText(p, QRectF(rect.left(), rowTop, pw, rh), pageLine, smallFont, muted, Qt::AlignCenter,
                     Qt::RightToLeft);
        if (!date.isEmpty()) {
            const double middleLeft = rect.left() + pw, middleRight = x;
            paintPdfText(p, QRectF(middleLeft, rowTop, std::max(middleRight - middleLeft, 1.0), rh), date, smallFont,
                         muted, Qt::AlignCenter, Qt::RightToLeft);
        }
    };
    return PdfFooter{height, paint};
}

// The entries are a copy, changed here before the closures capture them, so measuring and painting
// use the same prepared texts.
PdfBox ReportPdfTheme::infoBoxesRow(const PdfFonts &fonts, QList<QPair<QString, QString>> entries, bool rtl)
{
    for (auto &e : entries) {
        e.first = visualSafe(bidiSafeFor(e.first, rtl), rtl);
        e.second = visualSafe(bidiSafeFor(e.second, rtl), rtl);
    }
    const QFont labelFont = fonts.font(8), valueFont = fonts.font(10, true);
    // Equal boxes with gaps of 8: three boxes at width 500 get (500 - 16) / 3, about 161.3 each.
    // The test for zero entries avoids a division by zero.
    auto boxWidth = [n = entries.size()](double width) { return n ? (width - 8 * (n - 1)) / n : width; };
    auto height = [=](double width) {
        double h = 0;
        // The 16 is the side padding of 8 twice, and the 12 added at the end is 6 above and below.
        // The tallest entry sets the height for the whole row; an empty list takes no height.
        const double inner = boxWidth(width) - 16;
        for (const auto &e : entries)
            h = std::max(h, PdfMeasure::textHeight(labelFont, e.first, inner) + 2 +
                                PdfMeasure::textHeight(valueFont, e.second, inner));
        return entries.isEmpty() ? 0.0 : h + 12;
    };
    auto paint = [=](QPainter &p, const QRectF &rect) {
        const double bw = boxWidth(rect.width());
        const Qt::LayoutDirection dir = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        for (int i = 0; i < entries.size(); ++i) {
            // On a right-to-left page the first entry is at the right edge and later ones go left.
            // With boxes 100 wide, entry 1 starts at right - 200 - 8.
            const double x = rtl ? rect.right() - (i + 1) * bw - i * 8 : rect.left() + i * (bw + 8);
            const QRectF box(x, rect.top(), bw, rect.height());
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            p.fillPath(path, lightFill);
            p.setPen(QPen(grid, 0.6));
            p.drawPath(path);
            const QRectF inner = box.adjusted(8, 6, -8, -6);
            const double lh = PdfMeasure::textHeight(labelFont, entries[i].first, inner.width());
            paintPdfText(p, QRectF(inner.left(), inner.top(), inner.width(), lh), entries[i].first, labelFont, muted,
                         startSide(rtl) | Qt::AlignTop, dir, true);
            paintPdfText(p, QRectF(inner.left(), inner.top() + lh + 2, inner.width(), inner.height() - lh - 2),
                         entries[i].second, valueFont, Qt::black, startSide(rtl) | Qt::AlignTop, dir, true);
        }
    };
    return PdfBox{height, paint};
}

// Cells are taken in the order given, neither padded nor mirrored, so widths, headers and rows
// must already share one column order, including any reversal for right-to-left pages.
PdfTable ReportPdfTheme::styledTable(QVector<double> widths, const QStringList &headers,
                                     const QList<QStringList> &rows)
{
    PdfTable table;
    table.widths = std::move(widths);
    table.grid = grid;
    PdfTableRow header;
    header.fill = primary;
    header.minHeight = 22;
    for (const QString &h : headers)
        header.cells << PdfTableCell{bidiSafe(h), std::nullopt, true, 9.5, Qt::white};
    table.headerRows << header;
    table.repeatHeader = true;
    for (int r = 0; r < rows.size(); ++r) {
        PdfTableRow row;
        row.minHeight = 18;
        // Shades the second, fourth and following even rows, counted from the first body row; the
        // others keep no fill.
        if (r % 2 == 1)
            row.fill = lightFill;
        for (const QString &cell : rows[r])
            row.cells << PdfTableCell{bidiSafe(cell), std::nullopt, false, 9, Qt::black};
        table.rows << row;
    }
    return table;
}
