/*
 * Runs the scanner screen in a real window, with a fake camera, fake audio and a clock that the
 * tests set. A code can come in as a camera frame, as a burst of keys or as typed text, and each
 * way ends in the same result map. open() starts the screen and stores its answer in result and
 * finished. With a code check passed in, an unknown code keeps the screen open and shows a bar
 * instead. The last test leaves the fixture aside and starts the real camera source.
 */
#include <QCameraDevice>
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/scanner_overlay.h"
#include "scanning_support.h"
#include "support/app_fonts.h"
#include "support/eventually.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/scanner/desktop_barcode_scanner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include "core/localization/app_localizations.h"
#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// Kept outside the fixture so that the clock function can read it without capturing anything. It
// stands still unless a test moves it.
QDateTime g_now;

// A window that opens the scanner screen with a fake camera, on a clock the test moves.
class ScannerScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        activeLanguageObs().set(AppLanguage::English);
        g_now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        Clock::setNowForTesting([] { return g_now; });
        // Short limits let the tests reach the timeouts quickly. The start limit and the reload
        // pause run in real time, while the repeat window is measured on g_now.
        DesktopBarcodeScanner::setTiming({.startLimitMs = 300, .errorReloadMs = 30, .repeatWindowMs = 1500});
        // Each scanner that is built gets a new fake source, and source then points to the latest
        // one.
        DesktopBarcodeScanner::setSourceFactory([this](QObject *parent) {
            source = new FakeFrameSource(parent);
            return source;
        });
        BarcodeScannerScreen::notFoundResetMs() = 150;
        window.resize(900, 700);
        window.show();
        // Keyboard focus needs an active window; several tests wait for a certain widget to have
        // it.
        QApplication::setActiveWindow(&window);
    }
    // These settings belong to the whole process and not to the window, so each is put back for
    // the tests that follow.
    void TearDown() override
    {
        DesktopBarcodeScanner::setSourceFactory({});
        DesktopBarcodeScanner::setTiming({});
        BarcodeScannerScreen::notFoundResetMs() = 1000;
        Clock::setNowForTesting(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
    }

    // Opens the screen and returns while it is still running; finished turns true when it closes.
    // To open a second time, set source to null and finished to false first. Otherwise the old
    // values meet the waits at once. A failed ASSERT leaves this function only, not the test that
    // called it.
    void open(BarcodeScannerScreen::CodeCheck check = {})
    {
        QCoro::connect(BarcodeScannerScreen::open(&window, std::move(check)), &window,
                       [this](std::optional<QVariantMap> r) { result = std::move(r), finished = true; });
        screen = window.findChild<BarcodeScannerScreen *>();
        ASSERT_TRUE(screen);
        scanner = screen->scanner();
        ASSERT_EVENTUALLY(source != nullptr);
    }
    // The keys go to the window and not to a chosen widget, so the focus and the screen's own key
    // handling decide where they end up.
    void burst(const QString &code)
    {
        sendBurst(window.windowHandle(), code);
    }
    template <typename T> T *child(const char *name) { return window.findChild<T *>(QLatin1String(name)); }

    // Optional so that a test can take the audio away and bring it back. It is declared ahead of
    // the window and is therefore destroyed after it.
    std::optional<FakeAudio> audio{std::in_place};
    QWidget window;
    FakeFrameSource *source = nullptr;
    // These two become null when Qt deletes the objects, so a test can ask whether the screen
    // still exists.
    QPointer<BarcodeScannerScreen> screen;
    QPointer<DesktopBarcodeScanner> scanner;
    // Empty together with finished set means that the screen was closed without a code.
    std::optional<QVariantMap> result;
    bool finished = false;
};

// The map the screen should return. The format key is present but null, and the action key appears
// only when the user chose to add a new item.
QVariantMap expected(const QString &code, bool addNew = false)
{
    QVariantMap m{{QStringLiteral("value"), code}, {QStringLiteral("format"), QVariant::fromValue(nullptr)}};
    if (addNew)
        m.insert(QStringLiteral("action"), QStringLiteral("addNew"));
    return m;
}

} // namespace

TEST_F(ScannerScreenTest, ACodeInACameraFrameClosesTheScreenWithItsValue)
{
    open();
    // Opening alone does not make the camera ready; the screen waits for a first frame or a
    // report.
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::initializing);
    EXPECT_TRUE(child<QWidget>("scanner_starting")->isVisible());
    EXPECT_EQ(child<QLabel>("scanner_starting_text")->text(), QStringLiteral("Starting camera…"));

    // This one frame does two jobs: it ends the starting state at once, and its code closes the
    // screen a little later. That leaves time to check the ready picture in between.
    source->handleFrame(generatedBarcode(ZXing::BarcodeFormat::EAN13, L"6291041500213"));
    // The first frame makes the camera ready: scrim and animated frame appear.
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::ready);
    EXPECT_TRUE(child<QWidget>("ScannerSpotlightScrim")->isVisible());
    EXPECT_TRUE(window.findChild<ScannerFrameOverlay *>()->isAnimating());
    EXPECT_TRUE(child<QLabel>("scanner_point_hint")->isVisible());

    ASSERT_EVENTUALLY(finished);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, expected(QStringLiteral("6291041500213")));
    EXPECT_FALSE(result->value(QStringLiteral("format")).isValid() && !result->value(QStringLiteral("format")).isNull());
}

TEST_F(ScannerScreenTest, NoCameraLeavesTheManualFieldAndTheWedgeWorking)
{
    open();
    source->report(QStringLiteral("nocamera"), QStringLiteral("no video input device"));
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::unavailable);
    EXPECT_TRUE(child<QWidget>("scanner_unavailable")->isVisible());
    EXPECT_FALSE(child<QWidget>("scanner_starting")->isVisible());
    EXPECT_FALSE(child<QWidget>("ScannerSpotlightScrim")->isVisible());
    EXPECT_EQ(child<QLabel>("scanner_unavailable_text")->text(),
              QStringLiteral("No camera detected. Use a USB scanner or type the code below."));
    // The source is stopped exactly once, since it has nothing more to deliver.
    EXPECT_EQ(source->stops, 1);
    // The focus arrives through the event loop. The burst below has to wait for it, as its first
    // keys are meant for this field.
    ASSERT_EVENTUALLY(QApplication::focusWidget() == scanner->manualField());

    // Unavailable is final: a late "ready" changes nothing.
    source->report(QStringLiteral("ready"));
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::unavailable);

    // A USB scanner's burst: its first two keys reach the field, the code closes the screen.
    burst(QStringLiteral("8690632012345"));
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(*result, expected(QStringLiteral("8690632012345")));
}

TEST_F(ScannerScreenTest, TypedCodeIsSubmittedTrimmedAndBlankIsIgnored)
{
    open();
    source->report(QStringLiteral("nocamera"));
    QLineEdit *field = scanner->manualField();
    // Blanks alone count as no code: the click must neither close the screen nor return an empty
    // value.
    field->setText(QStringLiteral("   "));
    QTest::mouseClick(child<QToolButton>("scanner_manual_submit"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    field->setText(QStringLiteral("  A-77  "));
    QTest::mouseClick(child<QToolButton>("scanner_manual_submit"), Qt::LeftButton);
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(*result, expected(QStringLiteral("A-77")));
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(ScannerScreenTest, CameraThatNeverGetsReadyTurnsUnavailableAtTheLimit)
{
    open();
    EXPECT_EQ(source->starts, 1);
    // The fake source reports nothing by itself, so only the 300 ms start limit can bring about
    // this change.
    ASSERT_EVENTUALLY(scanner->camStatus() == DesktopBarcodeScanner::CamStatus::unavailable);
    EXPECT_TRUE(child<QWidget>("scanner_unavailable")->isVisible());
}

TEST_F(ScannerScreenTest, OneErrorReloadsOnceTheSecondShowsNoCamera)
{
    // Set before open(), with a start limit of a minute. The camera can then become unavailable
    // through the second error only, not through the timeout.
    DesktopBarcodeScanner::setTiming({.startLimitMs = 60000, .errorReloadMs = 30, .repeatWindowMs = 1500});
    open();
    source->report(QStringLiteral("error"), QStringLiteral("device busy"));
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::initializing);
    // The first error is answered by a reload after a 30 ms pause, and the state stays at
    // initializing meanwhile.
    ASSERT_EVENTUALLY(source->reloads == 1);
    // A "retrying" report does not wipe out the memory of the first error; the next one still
    // counts as the second.
    source->report(QStringLiteral("retrying"));
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::initializing);
    source->report(QStringLiteral("error"), QStringLiteral("device busy"));
    EXPECT_EQ(scanner->camStatus(), DesktopBarcodeScanner::CamStatus::unavailable);
    QTest::qWait(80); // past the reload pause: no second reload
    EXPECT_EQ(source->reloads, 1);
}

TEST_F(ScannerScreenTest, MessagesRepeatsAndMalformedInput)
{
    QStringList codes;
    // The scanner is used without its screen here. Codes that pass its filters land in the list,
    // so one comparison at the end covers every message.
    DesktopBarcodeScanner page(nullptr, [] {}, [&codes](const QString &c) { codes << c; });
    page._onWebMessage(QStringLiteral("{\"type\":\"scan\",\"value\":\"  X1 \"}"));
    page._onWebMessage(QVariantMap{{"type", "scan"}, {"value", "X1"}});      // same code within 1.5 s
    // 1499 ms after the first X1 is still a repeat. The next step adds 1500 ms, which is 2999 ms
    // after the code was handed on and so outside the window, whether that is counted from the
    // first code or from the repeat.
    g_now = g_now.addMSecs(1499);
    page._onWebMessage(QVariantMap{{"type", "scan"}, {"value", "X1"}});
    g_now = g_now.addMSecs(1500);
    page._onWebMessage(QVariantMap{{"type", "scan"}, {"value", "X1"}});      // handed on again
    page._onWebMessage(QStringLiteral("{\"type\":\"scan\",\"value\":4006381333931}")); // a number, read as text
    // Text that is not JSON, a JSON array, a bare number, a blank value and an unknown type are
    // each dropped without an error.
    page._onWebMessage(QStringLiteral("not json"));
    page._onWebMessage(QStringLiteral("[1,2]"));
    page._onWebMessage(QVariant(42));
    page._onWebMessage(QVariantMap{{"type", "scan"}, {"value", "   "}});
    page._onWebMessage(QVariantMap{{"type", "other"}, {"value", "Z9"}});
    // Out of ten messages three come through. The long number keeps its 13 digits and is not
    // turned into exponent form.
    EXPECT_EQ(codes, (QStringList{"X1", "X1", "4006381333931"}));

    // The verdict at the end of the line follows from the numbers: a luma of 3 means black frames,
    // while 120 with a sharpness of 20 is readable but blurred. Without a luma the probe itself
    // counts as failed.
    EXPECT_EQ(DesktopBarcodeScanner::diagnosticLine({{"kind", "frame"}, {"luma", 3}, {"sharp", 70}, {"w", 640}, {"h", 480}}),
              QStringLiteral("DesktopBarcodeScanner: frame probe luma=3 sharp=70 size=640x480: black frames"));
    EXPECT_TRUE(DesktopBarcodeScanner::diagnosticLine({{"kind", "frame"}, {"luma", 120}, {"sharp", 20}})
                    .endsWith(QStringLiteral("readable, low sharpness")));
    EXPECT_TRUE(DesktopBarcodeScanner::diagnosticLine({{"kind", "frame"}}).contains(QStringLiteral("probe error")));
    EXPECT_TRUE(DesktopBarcodeScanner::diagnosticLine({{"kind", "loop"}, {"ticks", 0}}).endsWith(QStringLiteral("stalled")));
}

TEST_F(ScannerScreenTest, UnknownCodeShowsNotFoundOnceAndAddNewReturnsIt)
{
    int checks = 0;
    // The check decides whether a code may close the screen. It counts its calls, so that an
    // ignored repeat can be told from one that was looked up again.
    open([&checks](QString code, std::optional<QString> format) -> QCoro::Task<bool> {
        ++checks;
        EXPECT_FALSE(format);
        co_return code == QStringLiteral("KNOWN");
    });
    source->report(QStringLiteral("nocamera"));
    screen->_onManualBarcodeSubmitted(QStringLiteral("X1"));
    ASSERT_EVENTUALLY(child<QWidget>("scanner_not_found_bar")->isVisible());
    EXPECT_EQ(child<QLabel>("scanner_not_found_text")->text(), QStringLiteral("Item not found. Add it as a new item?\nX1"));
    // Without active localisations the action reads "Add New".
    EXPECT_EQ(child<QPushButton>("scanner_add_new")->text(), QStringLiteral("Add New"));
    // An unknown code leaves the screen open, so the user can scan again or add the item.
    EXPECT_FALSE(finished);
    ASSERT_EVENTUALLY(audio->plays() == 1);

    // The same code within the second is ignored without a check; after it, it is checked again.
    screen->_onManualBarcodeSubmitted(QStringLiteral("X1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, 1);
    // The remembered code is cleared after the 150 ms set in SetUp. This runs in real time, as
    // g_now is not moved here.
    ASSERT_EVENTUALLY(!screen->lastNotFoundCode());
    screen->_onManualBarcodeSubmitted(QStringLiteral("X1"));
    ASSERT_EVENTUALLY(checks == 2);
    EXPECT_TRUE(screen->notFoundResetPending());
    ASSERT_EVENTUALLY(audio->plays() == 2);
    // The player is stopped before it plays, so a beep still sounding starts over.
    EXPECT_EQ(audio->calls.first(), QStringLiteral("stop"));
    EXPECT_EQ(audio->sources.first(), BarcodeScannerScreen::beepSource());
    EXPECT_TRUE(QFile::exists(BarcodeScannerScreen::beepSource()));

    // With a language loaded the texts come in it.
    AppLocalizations::install(std::make_unique<AppLocalizationsTr>());
    activeLanguageObs().set(AppLanguage::Turkish);
    // Called directly to fill the bar again, as its texts are set when it is shown.
    screen->_showNotFoundSnackBar(QStringLiteral("X1"));
    EXPECT_EQ(child<QPushButton>("scanner_add_new")->text(), QStringLiteral("Yeni ekle"));
    EXPECT_EQ(child<QLabel>("scanner_not_found_text")->text(),
              QStringLiteral("Öğe bulunamadı. Yeni bir öğe olarak eklemek ister misiniz?\nX1"));
    // Taken out again because the localisations are global; later tests expect the built-in texts.
    AppLocalizations::install(nullptr);

    QTest::mouseClick(child<QPushButton>("scanner_add_new"), Qt::LeftButton);
    ASSERT_EVENTUALLY(finished);
    // Add New returns the code that was not found, marked with the action so that the caller can
    // tell it from a normal scan.
    EXPECT_EQ(*result, expected(QStringLiteral("X1"), true));
}

TEST_F(ScannerScreenTest, KnownCodeClosesAndAThrowingCheckCountsAsNotFound)
{
    // BAD makes the lookup throw, KNOWN is found. The exception must not escape from the screen.
    open([](QString code, std::optional<QString>) -> QCoro::Task<bool> {
        if (code == QStringLiteral("BAD"))
            throw std::runtime_error("lookup failed");
        co_return code == QStringLiteral("KNOWN");
    });
    // A failed lookup is treated like the answer false: the bar appears and the code is
    // remembered.
    screen->_onManualBarcodeSubmitted(QStringLiteral("BAD"));
    ASSERT_EVENTUALLY(child<QWidget>("scanner_not_found_bar")->isVisible());
    EXPECT_EQ(screen->lastNotFoundCode(), QStringLiteral("BAD"));
    // Only the remembered code is held back. A different one is checked straight away, without
    // waiting for the reset.
    screen->_onManualBarcodeSubmitted(QStringLiteral("KNOWN"));
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(*result, expected(QStringLiteral("KNOWN")));
}

TEST_F(ScannerScreenTest, ClosingCancelsThePendingResetAndLateActionsDoNothing)
{
    open([](QString, std::optional<QString>) -> QCoro::Task<bool> { co_return false; });
    BarcodeScannerScreen *s = screen;
    QPointer<QPushButton> addNew = child<QPushButton>("scanner_add_new");
    s->_onManualBarcodeSubmitted(QStringLiteral("Q9"));
    // The pending reset has to exist before the screen is closed, or there would be nothing to
    // cancel.
    ASSERT_EVENTUALLY(s->notFoundResetPending());
    QTest::mouseClick(child<QToolButton>("scanner_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(finished);
    // The close button ends the screen with no value at all, not with the unknown code.
    EXPECT_FALSE(result);
    // The screen may already be deleted or still be on its way out. Both are allowed, and if it is
    // still there a late code must have no effect.
    if (screen) {
        EXPECT_FALSE(screen->notFoundResetPending());
        screen->_onManualBarcodeSubmitted(QStringLiteral("Q8")); // closed: nothing happens
    }
}

TEST_F(ScannerScreenTest, WedgeKeysStayWithARouteThatCoversTheScanner)
{
    open();
    source->report(QStringLiteral("nocamera"));
    auto *card = new QLineEdit;
    card->setObjectName(QStringLiteral("covering_field"));
    std::optional<QVariant> coverResult;
    // Opens a second layer above the scanner. The wait for its field's focus comes before the
    // burst, so the keys have a clear target.
    QCoro::connect(ModalLayer::open(&window, card, {}), &window, [&](QVariant v) { coverResult = v; });
    ASSERT_EVENTUALLY(QApplication::focusWidget() == card);
    burst(QStringLiteral("99887766"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    // The whole code is in the covering field, so the scanner below neither took keys from it nor
    // closed.
    EXPECT_EQ(card->text(), QStringLiteral("99887766"));
    ModalLayer::close(card);
    ASSERT_EVENTUALLY(coverResult.has_value());
}

TEST_F(ScannerScreenTest, Screenshots)
{
    loadAppFontsForShots();
    const QString dir = QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots");
    QDir().mkpath(dir);
    window.resize(1280, 720);
    open();
    QImage desk = generatedBarcode(ZXing::BarcodeFormat::QRCode, L"SHOT", 300);
    // Stretched to the size of a camera picture, 1280 × 720, so the QR code is wider than it is
    // high and still has to be read.
    desk = desk.scaled(1280, 720, Qt::IgnoreAspectRatio);
    source->handleFrame(desk);
    ASSERT_EVENTUALLY(finished); // the QR code in the frame was read
    // A second screen for the ready picture without a code, and one without a camera.
    finished = false;
    // Clears the pointer to the first screen's source, so that open() waits for the new one.
    source = nullptr;
    open();
    // An even grey picture makes the camera ready but contains no code, so the screen stays open
    // for the shot.
    QImage plain(1280, 720, QImage::Format_RGB32);
    plain.fill(qRgb(90, 96, 104));
    source->handleFrame(plain);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/scanner-ready-en.png")));
    const QRectF r = scannerFrameRect(scanner->size());
    // 0.64 of this width would be far more than 270, so the upper limit applies.
    EXPECT_NEAR(r.width(), 270, 1e-9);
    source->report(QStringLiteral("nocamera"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/scanner-nocamera-en.png")));
    // The no-camera message sits in the upper half, clear of the title and of the manual field.
    const QRect text = child<QWidget>("scanner_unavailable_text")->geometry();
    EXPECT_GT(text.top(), 100);
    // The field's position is converted to the scanner's coordinates before the two are compared.
    EXPECT_LT(text.bottom(), scanner->manualField()->mapTo(scanner, QPoint(0, 0)).y());

    // Arabic, right to left: the texts in Arabic, the close button still at the top left.
    finished = false;
    source = nullptr;
    // The open screen is closed first; a new one is then built entirely in the new language and
    // direction.
    ModalLayer::close(scanner);
    ASSERT_EVENTUALLY(finished);
    activeLanguageObs().set(AppLanguage::Arabic);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    source->report(QStringLiteral("nocamera"));
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>("scanner_title")->text(), QStringLiteral("مسح QR/Barcode"));
    EXPECT_EQ(child<QLabel>("scanner_unavailable_text")->text(),
              QStringLiteral("لا توجد كاميرا. استخدم جهاز باركود USB أو اكتب الرمز بالأسفل."));
    EXPECT_LT(child<QWidget>("scanner_close")->x(), 100);
    EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/scanner-nocamera-ar.png")));
    // The direction applies to the whole application and TearDown does not reset it, so it is put
    // back here.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ScannerScreenTest, AFailedBeepIsPreparedAgainOnTheNextScan)
{
    // Without audio the unknown code must still be handled and remembered; only the sound is
    // missing.
    audio.reset(); // no audio channel: the beep cannot be prepared
    open([](QString, std::optional<QString>) -> QCoro::Task<bool> { co_return false; });
    screen->_onManualBarcodeSubmitted(QStringLiteral("A1"));
    ASSERT_EVENTUALLY(screen->lastNotFoundCode() == QStringLiteral("A1"));
    audio.emplace();
    // Another code is used because A1 might still be held back as a repeat. One play shows that
    // the beep was prepared afresh and that the failed one was not made up for.
    screen->_onManualBarcodeSubmitted(QStringLiteral("B2"));
    ASSERT_EVENTUALLY(audio->plays() == 1);
}

TEST(CameraFrameSource, AMachineWithoutCameraReportsNoCamera)
{
    // The expected report exists only on a machine without a camera, so the test is skipped
    // elsewhere.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    CameraFrameSource source;
    QVariantList messages;
    QObject::connect(&source, &ScannerFrameSource::message, &source, [&](const QVariant &m) { messages << m; });
    source.start();
    // The connection is made before start(), which sends its report before it returns; no event
    // loop is needed to receive it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toMap().value(QStringLiteral("type")), QStringLiteral("status"));
    EXPECT_EQ(messages[0].toMap().value(QStringLiteral("status")), QStringLiteral("nocamera"));
}
