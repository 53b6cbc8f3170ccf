/*
 * Shows the scanner full screen, decides what happens to each code it delivers and closes with a
 * result. A code goes from the scanner's callback through _onManualBarcodeSubmitted to
 * _popFirstBarcode, which runs the optional check. A known code closes the screen, an unknown one
 * brings up the bar that offers to add it. Each way out goes through closeWith, whose closing_
 * flag lets one result through. The check is awaited, so the screen may be closed or destroyed
 * before it answers.
 */
#include "views/scanner/barcode_scanner_screen.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/platform/platform_channels.h"
#include "core/widgets/modal_layer.h"

#include "views/scanner/desktop_barcode_scanner.h"

#include <QLineEdit>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by all scanner screens. Set once file and channel were found, cleared when a play fails,
// so that the next beep looks for both again.
bool g_beepReady = false;

QVariantMap resultFor(const QString &code, bool addNew)
{
    QVariantMap result;
    if (addNew)
        result.insert(QStringLiteral("action"), QStringLiteral("addNew"));
    result.insert(QStringLiteral("value"), code);
    // The key is present with a null value, so "123" gives {"value": "123", "format": null}.
    result.insert(QStringLiteral("format"), QVariant::fromValue(nullptr));
    return result;
}
} // namespace

int &BarcodeScannerScreen::notFoundResetMs()
{
    // Handed out by reference so that it can be changed; a new value counts from the next start of
    // the timer, not for one already running.
    static int ms = 1000;
    return ms;
}

QString BarcodeScannerScreen::beepSource()
{
    return QStringLiteral(":/assets/sounds/barcode-scan-beep.wav");
}

BarcodeScannerScreen::BarcodeScannerScreen(CodeCheck codeCheck, QWidget *parent)
    : QWidget(parent), codeCheck_(std::move(codeCheck))
{
    setObjectName(QStringLiteral("BarcodeScannerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scanner_ = new DesktopBarcodeScanner(
        AppLocalizations::current(), [this] { closeWith(QVariant()); },
        [this](const QString &code) { _onManualBarcodeSubmitted(code); }, this);
    layout->addWidget(scanner_);
    // Focusing the screen puts the cursor in the manual field, so typing works at once.
    setFocusProxy(scanner_->manualField());

    notFoundBar_ = new QWidget(this);
    notFoundBar_->setObjectName(QStringLiteral("scanner_not_found_bar"));
    notFoundBar_->setAttribute(Qt::WA_StyledBackground);
    notFoundBar_->setStyleSheet(QStringLiteral(
        "#scanner_not_found_bar { background: rgba(0,0,0,235); border-radius: 8px; }"
        "QLabel { color: white; font-size: 14px; }"
        "QPushButton { color: #00FF98; background: transparent; border: none; font-size: 14px; font-weight: 600; }"));
    auto *row = new QHBoxLayout(notFoundBar_);
    row->setContentsMargins(16, 10, 8, 10);
    notFoundText_ = new QLabel(notFoundBar_);
    notFoundText_->setObjectName(QStringLiteral("scanner_not_found_text"));
    notFoundText_->setWordWrap(true);
    row->addWidget(notFoundText_, 1);
    addNew_ = new QPushButton(notFoundBar_);
    addNew_->setObjectName(QStringLiteral("scanner_add_new"));
    addNew_->setCursor(Qt::PointingHandCursor);
    row->addWidget(addNew_);
    notFoundBar_->hide();

    _notFoundResetTimer.setSingleShot(true);
    // When the time is up the unknown code is forgotten, and scanning it again runs the check
    // again.
    connect(&_notFoundResetTimer, &QTimer::timeout, this, [this] {
        if (!closing_)
            lastNotFound_.reset();
    });
    _ensureBeepReady();
}

BarcodeScannerScreen::~BarcodeScannerScreen()
{
    _notFoundResetTimer.stop();
}

QCoro::Task<std::optional<QVariantMap>> BarcodeScannerScreen::open(QWidget *context, CodeCheck codeCheck)
{
    auto *screen = new BarcodeScannerScreen(std::move(codeCheck));
    ModalLayer::Options options;
    options.barrierDismissible = false;
    options.barrierColor = Qt::black;
    // Takes the size of the layer, so the screen covers it whole.
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) { o.width = layer->width(); o.maxHeight = layer->height(); };
    const QVariant result = co_await ModalLayer::open(context, screen, std::move(options));
    // Leaving without a code closes with an invalid QVariant, which is no map and becomes nullopt
    // here.
    if (result.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return result.toMap();
}

void BarcodeScannerScreen::closeWith(const QVariant &result)
{
    if (closing_)
        return;
    // Set before the signal and the close, so a slot of closed() that leads back here returns at
    // once and no second result is sent.
    closing_ = true;
    _notFoundResetTimer.stop();
    notFoundBar_->hide();
    emit closed(result);
    ModalLayer::close(this, result);
}

void BarcodeScannerScreen::_onManualBarcodeSubmitted(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // being awaited.
    _popFirstBarcode(code);
}

QCoro::Task<bool> BarcodeScannerScreen::_popFirstBarcode(QString code)
{
    // The screen can be deleted while the check is awaited; self then turns null, where this would
    // dangle.
    QPointer<BarcodeScannerScreen> self(this);
    if (closing_)
        co_return false;
    // A camera still pointed at an unknown code delivers it again and again; until the timer
    // clears lastNotFound_ such repeats end here, without a beep or another check. A different
    // code passes.
    if (codeCheck_ && lastNotFound_ && *lastNotFound_ == code)
        co_return false;
    _playBeep(); // not awaited; a desktop has no haptic feedback to ask for
    if (codeCheck_) {
        // A copy in the coroutine's own frame outlives the screen, while codeCheck_ would be
        // destroyed with it in the middle of the call.
        CodeCheck check = codeCheck_;
        bool known = false;
        try {
            known = co_await check(code, std::nullopt);
        } catch (...) {
            // A check that throws counts as not found, so the user still gets the offer to add the
            // code.
            known = false;
        }
        // Nothing of the screen may be touched before this test, and a late answer must not bring
        // up the bar on a closing screen.
        if (!self || self->closing_)
            co_return false;
        if (!known) {
            lastNotFound_ = code;
            _restartNotFoundReset();
            _showNotFoundSnackBar(code);
            co_return false;
        }
    }
    closeWith(resultFor(code, false));
    co_return true;
}

void BarcodeScannerScreen::_restartNotFoundReset()
{
    // The full wait counts from the latest unknown code: with 1000 ms, one code at 0 and another
    // at 600 give a reset at 1600.
    _notFoundResetTimer.stop();
    _notFoundResetTimer.start(notFoundResetMs());
}

void BarcodeScannerScreen::_showNotFoundSnackBar(const QString &code)
{
    const bool localized = AppLocalizations::current() != nullptr;
    const QString message = localized ? tx(u"العنصر غير موجود. هل تريد إضافته كعنصر جديد؟",
                                           u"Item not found. Add it as a new item?",
                                           u"Öğe bulunamadı. Yeni bir öğe olarak eklemek ister misiniz?")
                                      : QStringLiteral("Item not found. Add it as a new item?");
    const QString action = localized ? tx(u"إضافة جديد", u"Add new", u"Yeni ekle") : QStringLiteral("Add New");
    // A new message replaces the one on show; it stays until acted on or replaced.
    notFoundText_->setText(message + QLatin1Char('\n') + code);
    addNew_->setText(action);
    // Drops the handler of the previous code; left in place it would run first and close the
    // screen with that older code.
    addNew_->disconnect(this);
    QPointer<BarcodeScannerScreen> self(this);
    connect(addNew_, &QPushButton::clicked, this, [self, code] {
        if (self && !self->closing_)
            self->closeWith(resultFor(code, true));
    });
    notFoundBar_->show();
    notFoundBar_->raise();
    // Placed after the texts are set, because the height comes from the size hint.
    layoutNotFoundBar();
}

void BarcodeScannerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutNotFoundBar();
}

void BarcodeScannerScreen::layoutNotFoundBar()
{
    // 16 px stay free at each side up to a bar of 560: a screen 400 wide gives 368 at x 16, one
    // 1000 wide gives 560 at x 220.
    const int w = std::min(width() - 32, 560);
    const int h = notFoundBar_->sizeHint().height();
    notFoundBar_->setGeometry((width() - w) / 2, height() - h - 150, w, h);
}

bool BarcodeScannerScreen::_ensureBeepReady()
{
    if (g_beepReady)
        return true;
    // The sound plays through the audio plugin, which takes the packaged file as its source.
    if (!QFile::exists(beepSource())) {
        AppErrors::report(QStringLiteral("beep sound missing: ") + beepSource(), QStringLiteral("BarcodeScannerScreen.beepInit"));
        return false;
    }
    if (!PlatformChannels::messenger()) {
        AppErrors::report(QStringLiteral("no audio channel"), QStringLiteral("BarcodeScannerScreen.beepInit"));
        return false;
    }
    g_beepReady = true;
    return true;
}

// Static and without any use of the screen, so it may finish after the screen has closed.
QCoro::Task<void> BarcodeScannerScreen::_playBeep()
{
    if (!_ensureBeepReady())
        co_return;
    const QString channel = QStringLiteral("kavelo/audio");
    // Ends a beep that may still be sounding before the next one; the answer is not acted on.
    const engine::MethodResponse stopped = co_await PlatformChannels::invoke(channel, QStringLiteral("stop"));
    QVariantMap args;
    args.insert(QStringLiteral("source"), beepSource());
    const engine::MethodResponse played = co_await PlatformChannels::invoke(channel, QStringLiteral("play"), args);
    if (!played.isSuccess()) {
        AppErrors::report(played.code + QStringLiteral(": ") + played.message, QStringLiteral("BarcodeScannerScreen.playBeep"));
        // The next beep prepares again.
        g_beepReady = false;
    }
    Q_UNUSED(stopped);
}
