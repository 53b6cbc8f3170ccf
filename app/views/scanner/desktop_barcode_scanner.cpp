/*
 * Gathers codes from the camera, a USB scanner that types like a keyboard, and the manual field,
 * and hands them to the owner's callback. All three sources end in _submit, which trims the code
 * and drops quick repeats. The camera side is a small state machine: it starts as initializing and
 * becomes ready or unavailable by the source's status messages or the start limit, and unavailable
 * is final. setStatus turns the state into visible layers. Manual and USB input do not depend on
 * the camera's state.
 */
#include "views/scanner/desktop_barcode_scanner.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/barcode_wedge.h"
#include "core/utils/clock.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/scanner_overlay.h"
#include "views/scanner/scanner_frame_source.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
DesktopBarcodeScanner::SourceFactory &sourceFactory()
{
    // Empty until setSourceFactory is called; _initWebcam then falls back to CameraFrameSource. A
    // scanner asks for it once, when its camera starts.
    static DesktopBarcodeScanner::SourceFactory factory;
    return factory;
}
DesktopBarcodeScanner::Timing &timingStore()
{
    // Shared by all scanners. The repeat window and the reload delay are read at each use, the
    // start limit once in the constructor, so that one has to be set before the scanner is built.
    static DesktopBarcodeScanner::Timing timing;
    return timing;
}
double number(const QVariantMap &m, const char *key)
{
    bool ok = false;
    const double v = m.value(QLatin1String(key)).toDouble(&ok);
    // A key that is absent or not numeric gives -1, which keeps it apart from a measured 0.
    return ok && m.contains(QLatin1String(key)) ? v : -1;
}
QString lumaReading(double luma)
{
    // Follows number(): -1 means there was no reading, 0 up to 8 counts as black, 8 and above as
    // readable.
    if (luma < 0)
        return QStringLiteral("probe error");
    if (luma < 8)
        return QStringLiteral("black frames");
    return QStringLiteral("readable");
}
} // namespace

ScannerIconButton::ScannerIconButton(const QString &icon, std::function<void()> onPressed, int iconSize, QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(48, 48);
    setIcon(QIcon(ImageHelper::appSvgImage(icon, QColor(Qt::white), iconSize, iconSize)));
    setIconSize(QSize(iconSize, iconSize));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 24px; }"
                                 "QToolButton:hover { background: rgba(255,255,255,30); }"));
    connect(this, &QToolButton::clicked, this, [onPressed] {
        // Calling an empty std::function throws, so a button without an action has to be caught
        // here.
        if (onPressed)
            onPressed();
    });
}

void DesktopBarcodeScanner::setSourceFactory(SourceFactory factory) { sourceFactory() = std::move(factory); }
void DesktopBarcodeScanner::setTiming(Timing timing) { timingStore() = timing; }
DesktopBarcodeScanner::Timing DesktopBarcodeScanner::timing() { return timingStore(); }

DesktopBarcodeScanner::DesktopBarcodeScanner(const AppLocalizations *localizations, std::function<void()> onClose,
                                             std::function<void(const QString &)> onCode, QWidget *parent)
    : QWidget(parent), localizations_(localizations), onClose_(std::move(onClose)), onCode_(std::move(onCode))
{
    setObjectName(QStringLiteral("DesktopBarcodeScanner"));
    // Qt no longer clears the background, so paintEvent has to cover the whole area itself, which
    // its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Children made later lie above earlier ones: the scrim and scan line at the bottom, then the
    // two status layers, the title, the close button and the bottom column.
    scrim_ = new ScannerSpotlightScrim(this);
    _scanLineController = new ScannerFrameOverlay(this);

    loadingLayer_ = new QWidget(this);
    loadingLayer_->setObjectName(QStringLiteral("scanner_starting"));
    loadingLayer_->setAutoFillBackground(true);
    QPalette black = loadingLayer_->palette();
    black.setColor(QPalette::Window, Qt::black);
    loadingLayer_->setPalette(black);
    auto *loadingColumn = new QVBoxLayout(loadingLayer_);
    loadingColumn->addStretch();
    loading_ = new CustomLoadingWidget(40, QColor(Qt::white), loadingLayer_);
    loadingColumn->addWidget(loading_, 0, Qt::AlignHCenter);
    loadingText_ = new QLabel(loadingLayer_);
    loadingText_->setObjectName(QStringLiteral("scanner_starting_text"));
    loadingText_->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    loadingColumn->addSpacing(12);
    loadingColumn->addWidget(loadingText_, 0, Qt::AlignHCenter);
    loadingColumn->addStretch();

    unavailableLayer_ = new QWidget(this);
    unavailableLayer_->setObjectName(QStringLiteral("scanner_unavailable"));
    auto *unavailableColumn = new QVBoxLayout(unavailableLayer_);
    unavailableColumn->addStretch(1);
    auto *scannerIcon = new QLabel(unavailableLayer_);
    scannerIcon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("scanner"), QColor(Qt::white), 64, 64));
    unavailableColumn->addWidget(scannerIcon, 0, Qt::AlignHCenter);
    unavailableText_ = new QLabel(unavailableLayer_);
    unavailableText_->setObjectName(QStringLiteral("scanner_unavailable_text"));
    unavailableText_->setWordWrap(true);
    unavailableText_->setAlignment(Qt::AlignCenter);
    unavailableText_->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    unavailableColumn->addSpacing(12);
    unavailableColumn->addWidget(unavailableText_);
    unavailableColumn->addStretch(2);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("scanner_title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));

    close_ = new ScannerIconButton(QStringLiteral("close"), [this] {
        if (onClose_)
            onClose_();
    }, 34, this);
    close_->setObjectName(QStringLiteral("scanner_close"));

    bottom_ = new QWidget(this);
    auto *bottomColumn = new QVBoxLayout(bottom_);
    bottomColumn->setContentsMargins(16, 0, 16, 24);
    bottomColumn->setSpacing(8);
    pointHint_ = new QLabel(bottom_);
    pointHint_->setObjectName(QStringLiteral("scanner_point_hint"));
    orHint_ = new QLabel(bottom_);
    orHint_->setObjectName(QStringLiteral("scanner_or_hint"));
    for (QLabel *l : {pointHint_, orHint_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
        bottomColumn->addWidget(l);
    }
    // Replaces the style given in the loop, making this second hint smaller and fainter.
    orHint_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,190); font-size: 13px;"));

    manualBox_ = new QWidget(bottom_);
    manualBox_->setObjectName(QStringLiteral("scanner_manual_box"));
    manualBox_->setMaximumWidth(420);
    manualBox_->setStyleSheet(QStringLiteral(
        "#scanner_manual_box { background: rgba(255,255,255,235); border-radius: 12px; }"
        "QLineEdit { background: transparent; border: none; color: #212121; font-size: 15px; }"
        "QToolButton { background: #0277BF; border: none; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(manualBox_);
    row->setContentsMargins(12, 6, 6, 6);
    auto *keyboard = new QLabel(manualBox_);
    keyboard->setPixmap(ImageHelper::appSvgImage(QStringLiteral("keyboard"), QColor(0xFF757575), 22, 22));
    row->addWidget(keyboard);
    manualField_ = new QLineEdit(manualBox_);
    manualField_->setObjectName(QStringLiteral("scanner_manual_field"));
    manualField_->setMinimumHeight(36);
    row->addWidget(manualField_, 1);
    manualSubmit_ = new QToolButton(manualBox_);
    manualSubmit_->setObjectName(QStringLiteral("scanner_manual_submit"));
    manualSubmit_->setFixedSize(36, 36);
    manualSubmit_->setIconSize(QSize(20, 20));
    manualSubmit_->setCursor(Qt::PointingHandCursor);
    row->addWidget(manualSubmit_);
    bottomColumn->addWidget(manualBox_, 0, Qt::AlignHCenter);
    connect(manualSubmit_, &QToolButton::clicked, this, &DesktopBarcodeScanner::_submitManual);
    connect(manualField_, &QLineEdit::returnPressed, this, &DesktopBarcodeScanner::_submitManual);

    keyFilter_ = new BarcodeWedgeKeyFilter([this](const QKeyEvent &e) { return _handleWedgeKey(e); }, this);

    startLimit_.setSingleShot(true);
    startLimit_.setInterval(timingStore().startLimitMs);
    connect(&startLimit_, &QTimer::timeout, this, [this] {
        // The limit ends a start that never reported back; once the camera is ready it changes
        // nothing.
        if (status_ == CamStatus::initializing)
            becomeUnavailable();
    });

    // Comes after all children exist, because both calls lead to layoutChildren, which uses them
    // without null checks.
    retranslate();
    setStatus(CamStatus::initializing);
    manualField_->setFocus();
    // The camera is opened from the event loop, after the constructor has returned and the loading
    // state is set. With this as context, a scanner destroyed before then never opens it.
    QTimer::singleShot(0, this, &DesktopBarcodeScanner::_initWebcam);
}

DesktopBarcodeScanner::~DesktopBarcodeScanner()
{
    // Goes first, so that no key press reaches _handleWedgeKey while the rest is taken down.
    delete keyFilter_;
    keyFilter_ = nullptr;
    if (source_) {
        // Disconnected before the stop, so that a message or frame sent while stopping does not
        // call into a scanner being destroyed.
        disconnect(source_, nullptr, this, nullptr);
        source_->stop();
        delete source_;
    }
}

void DesktopBarcodeScanner::_initWebcam()
{
    try {
        const SourceFactory &factory = sourceFactory();
        ScannerFrameSource *source = factory ? factory(this) : new CameraFrameSource(this);
        // Joins the path of the other start failures: the catch below logs it and turns the
        // scanner to manual and USB input.
        if (!source)
            throw std::runtime_error("no camera source");
        // Set before start(), which may already report a status: becomeUnavailable needs source_
        // to stop the camera.
        source_ = source;
        connect(source, &ScannerFrameSource::message, this, &DesktopBarcodeScanner::_onWebMessage);
        connect(source, &ScannerFrameSource::frameChanged, this, [this] { update(); });
        webViewReady_ = true;
        // Started ahead of the source, so that a failure reported from within start() finds the
        // timer running and stops it.
        startLimit_.start();
        source->start();
    } catch (const std::exception &e) {
        qWarning().noquote() << "DesktopBarcodeScanner: webcam init failed: " + QString::fromUtf8(e.what());
        becomeUnavailable();
    }
}

void DesktopBarcodeScanner::_onWebMessage(const QVariant &raw)
{
    QVariantMap m;
    // A message comes as JSON text or as a ready map, and both continue as a map. Text that does
    // not parse, or parses to something other than an object, such as [1], is dropped, as is any
    // other type.
    if (raw.typeId() == QMetaType::QString) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return;
        m = doc.object().toVariantMap();
    } else if (raw.typeId() == QMetaType::QVariantMap) {
        m = raw.toMap();
    } else {
        return;
    }
    const QString type = m.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("scan")) {
        // Any JSON value is read as text (numbers too).
        const QString text = m.value(QStringLiteral("value")).toString();
        if (!text.isEmpty())
            _submit(text);
    } else if (type == QLatin1String("status")) {
        const QString status = m.value(QStringLiteral("status")).toString();
        qInfo().noquote() << "DesktopBarcodeScanner: camera status=" + status + " message="
                                 + m.value(QStringLiteral("message")).toString();
        onStatus(status);
    } else if (type == QLatin1String("diag")) {
        qInfo().noquote() << diagnosticLine(m);
    }
}

QString DesktopBarcodeScanner::diagnosticLine(const QVariantMap &m)
{
    // For a frame with luma 120, sharp 30 and a size of 640 by 480 the line ends in "luma=120
    // sharp=30 size=640x480: readable, low sharpness". The sharpness remark is left out below luma
    // 8, where a dark picture says nothing about focus.
    const QString kind = m.value(QStringLiteral("kind")).toString();
    const double luma = number(m, "luma");
    const QString size = QStringLiteral("%1x%2").arg(number(m, "w")).arg(number(m, "h"));
    if (kind == QLatin1String("frame")) {
        const double sharp = number(m, "sharp");
        QString line = QStringLiteral("DesktopBarcodeScanner: frame probe luma=%1 sharp=%2 size=%3: %4")
                           .arg(luma)
                           .arg(sharp)
                           .arg(size, lumaReading(luma));
        if (luma >= 8)
            line += sharp >= 0 && sharp < 50 ? QStringLiteral(", low sharpness") : QStringLiteral(", sharp");
        return line;
    }
    if (kind == QLatin1String("loop")) {
        const double ticks = number(m, "ticks");
        // Both a count of 0 and an absent one, read as -1, are logged as stalled.
        return QStringLiteral("DesktopBarcodeScanner: decode loop ticks=%1: %2")
            .arg(ticks)
            .arg(ticks > 0 ? QStringLiteral("running, no code found yet") : QStringLiteral("stalled"));
    }
    return QStringLiteral("DesktopBarcodeScanner: probe kind=%1 luma=%2 size=%3: %4")
        .arg(kind)
        .arg(luma)
        .arg(size, lumaReading(luma));
}

void DesktopBarcodeScanner::onStatus(const QString &status)
{
    // A late "ready" from a source already stopped must not bring back the camera view.
    if (status_ == CamStatus::unavailable)
        return; // final for the page's life
    if (status == QLatin1String("ready")) {
        setStatus(CamStatus::ready);
    } else if (status == QLatin1String("nocamera")) {
        becomeUnavailable();
    } else if (status == QLatin1String("error")) {
        // The first error is answered with one reload after a delay, the second gives the camera
        // up. errorRetried_ is not reset, so there is a single retry in the scanner's life.
        if (errorRetried_) {
            becomeUnavailable();
            return;
        }
        errorRetried_ = true;
        QPointer<DesktopBarcodeScanner> self(this);
        QTimer::singleShot(timingStore().errorReloadMs, this, [self] {
            // Much can change during the delay: if the start limit has run out or the camera has
            // become ready meanwhile, no reload takes place.
            if (self && self->status_ == CamStatus::initializing && self->source_)
                self->source_->reload();
        });
    }
}

void DesktopBarcodeScanner::becomeUnavailable()
{
    // Set before the source is stopped, so that onStatus ignores whatever the source still reports
    // on its way down.
    setStatus(CamStatus::unavailable);
    startLimit_.stop();
    if (source_)
        source_->stop();
    // Typing is now the way left on screen, so the cursor goes there without a click.
    manualField_->setFocus();
}

void DesktopBarcodeScanner::setStatus(CamStatus status)
{
    // The one place that changes status_, which keeps state and layers in step: the loading layer
    // while initializing, the notice when unavailable, and the scrim, the moving line and the
    // pointing hint when ready.
    status_ = status;
    const bool ready = status == CamStatus::ready;
    scrim_->setVisible(ready);
    _scanLineController->setVisible(ready);
    if (ready)
        _scanLineController->start();
    else
        _scanLineController->stop();
    loadingLayer_->setVisible(status == CamStatus::initializing);
    unavailableLayer_->setVisible(status == CamStatus::unavailable);
    pointHint_->setVisible(ready);
    // Showing or hiding the hint changes the height of the bottom column, so the column has to be
    // placed again.
    layoutChildren();
    update();
}

void DesktopBarcodeScanner::_submit(const QString &raw)
{
    const QString code = raw.trimmed();
    if (code.isEmpty())
        return;
    const qint64 now = Clock::nowMs();
    // Keeps a code held before the camera from being delivered with each decoded frame. With a
    // window of 1000 ms, the same code at 0, 600 and 1100 passes at 0 and 1100: the dropped one at
    // 600 does not move the time. Just the last code is remembered, so A, B, A in quick succession
    // all pass.
    if (lastCode_ && *lastCode_ == code && now - lastCodeTimeMs_ < timingStore().repeatWindowMs)
        return;
    // Recorded before the callback, which may close the screen this scanner belongs to; nothing is
    // touched after it.
    lastCode_ = code;
    lastCodeTimeMs_ = now;
    if (onCode_)
        onCode_(code);
}

void DesktopBarcodeScanner::_submitManual()
{
    const QString text = manualField_->text();
    // Emptied before the code is passed on, so the field is ready for the next entry even when
    // _submit drops the text as blank or repeated.
    manualField_->clear();
    _submit(text);
}

bool DesktopBarcodeScanner::_handleWedgeKey(const QKeyEvent &event)
{
    // Made at the first key; it calls _submit with a complete code, so USB codes go through the
    // same repeat check as the camera's.
    if (!_wedge)
        _wedge = std::make_unique<BarcodeWedge>([this](const QString &code) { _submit(code); });
    // While something else covers this page, its keys are not meant for the scanner. The reset
    // keeps keys taken before that from joining those that come after, and false reports the key
    // as not handled.
    if (!isOnLiveRoute(this)) {
        _wedge->reset();
        return false;
    }
    return _wedge->handleKey(event);
}

void DesktopBarcodeScanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Covers the whole area even when no frame follows, as the opaque paint attribute demands.
    p.fillRect(rect(), Qt::black);
    if (status_ == CamStatus::unavailable || !webViewReady_ || !source_)
        return;
    const QImage &frame = source_->lastFrame();
    if (frame.isNull())
        return;
    // The preview fills the view, cropped to keep its proportions.
    const QSize scaled = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 640x480 frame in a view of 1000x600 is scaled to 1000x750 and drawn from y -75, so 75 px
    // are cut off at the top and at the bottom.
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}

void DesktopBarcodeScanner::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void DesktopBarcodeScanner::layoutChildren()
{
    scrim_->setGeometry(rect());
    _scanLineController->setGeometry(rect());
    loadingLayer_->setGeometry(rect());
    unavailableLayer_->setGeometry(rect().adjusted(24, 0, -24, 0));
    // Leaves 64 px at both sides: the close button takes 12 to 60 at the left, and the same gap at
    // the right keeps the title centred.
    title_->setGeometry(64, 16, std::max(0, width() - 128), 48);
    close_->move(12, 16); // top left in every language
    // As wide as the column allows between its 16 px margins, up to 420: a width of 360 gives 328,
    // one of 800 gives 420.
    manualBox_->setMinimumWidth(std::max(0, std::min(420, width() - 32)));
    // The submit arrow points the way the text reads.
    QImage arrow = ImageHelper::appSvgImage(QStringLiteral("arrow-right"), QColor(Qt::white), 20, 20).toImage();
    // The icon is made anew at each layout, so it turns when the reading direction has changed
    // with the language.
    if (layoutDirection() == Qt::RightToLeft)
        arrow = arrow.mirrored(true, false);
    manualSubmit_->setIcon(QIcon(QPixmap::fromImage(arrow)));
    // Places the contents of both layers now, with the new size, instead of at a later layout
    // event.
    for (QWidget *layer : {loadingLayer_, unavailableLayer_})
        if (layer->layout())
            layer->layout()->activate();
    // The hint depends on the texts and on whether the pointing hint is visible, hence the new
    // layout after either changes.
    const int bottomHeight = bottom_->sizeHint().height();
    bottom_->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
    // Keeps the button above the full-size layers, so the scanner can be left in any state.
    close_->raise();
}

void DesktopBarcodeScanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Fetched again before retranslate, since pick() goes by this pointer and would otherwise
        // choose the old language.
        localizations_ = AppLocalizations::current();
        retranslate();
    }
    QWidget::changeEvent(event);
}

QString DesktopBarcodeScanner::pick(const char16_t *ar, const char16_t *en, const char16_t *tr) const
{
    // Without localizations of its own the scanner follows the app's language through tx.
    // Otherwise the type of the object decides, and Arabic serves for whatever is neither Turkish
    // nor English.
    if (!localizations_)
        return tx(ar, en, tr);
    if (dynamic_cast<const AppLocalizationsTr *>(localizations_))
        return QString::fromUtf16(tr);
    if (dynamic_cast<const AppLocalizationsEn *>(localizations_))
        return QString::fromUtf16(en);
    return QString::fromUtf16(ar);
}

void DesktopBarcodeScanner::retranslate()
{
    const QString scanTitle = pick(u"مسح QR/Barcode", u"Scan QR/Barcode", u"QR/Barcode tara");
    title_->setText(scanTitle);
    manualField_->setPlaceholderText(scanTitle);
    loadingText_->setText(pick(u"جارٍ تشغيل الكاميرا…", u"Starting camera…", u"Kamera başlatılıyor…"));
    unavailableText_->setText(pick(u"لا توجد كاميرا. استخدم جهاز باركود USB أو اكتب الرمز بالأسفل.",
                                   u"No camera detected. Use a USB scanner or type the code below.",
                                   u"Kamera bulunamadı. USB tarayıcı kullanın veya kodu aşağıya yazın."));
    pointHint_->setText(pick(u"وجّه الكاميرا نحو الـ QR / الباركود", u"Point the camera at the QR / barcode",
                             u"Kamerayı QR / barkoda doğrultun"));
    orHint_->setText(pick(u"أو امسح بجهاز باركود USB / اكتب الرمز", u"or scan with a USB scanner / type the code",
                          u"veya USB tarayıcıyla okutun / kodu yazın"));
    // New texts can wrap to a different number of lines, which changes the height of the bottom
    // column.
    layoutChildren();
}
