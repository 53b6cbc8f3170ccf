#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopBarcodeScanner;
class QLabel;
class QPushButton;

// A full screen that gets one code from the camera, a USB scanner or the keyboard and closes with
// {"value": code, "format": null} (plus "action": "addNew" when the user chose to add a code the
// opener did not know). An optional code check decides whether a code is known before closing.
class BarcodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    using CodeCheck = std::function<QCoro::Task<bool>(QString code, std::optional<QString> format)>;

    explicit BarcodeScannerScreen(CodeCheck codeCheck = {}, QWidget *parent = nullptr);
    ~BarcodeScannerScreen() override;

    // Opens the screen over context's window and gives its result, or nothing when it was left
    // without a code.
    static QCoro::Task<std::optional<QVariantMap>> open(QWidget *context, CodeCheck codeCheck = {});

    // How long a reported not-found code is ignored (tests shorten it).
    static int &notFoundResetMs();
    // The packaged beep.
    static QString beepSource();

    // A full screen: as tall as the window allows.
    QSize sizeHint() const override { return {640, 1 << 20}; }

    DesktopBarcodeScanner *scanner() const { return scanner_; }
    bool isClosed() const { return closing_; }
    std::optional<QString> lastNotFoundCode() const { return lastNotFound_; }
    bool notFoundResetPending() const { return _notFoundResetTimer.isActive(); }

    void _onManualBarcodeSubmitted(const QString &text);
    QCoro::Task<bool> _popFirstBarcode(QString code);
    void _showNotFoundSnackBar(const QString &code);
    void _restartNotFoundReset();
    static bool _ensureBeepReady();
    static QCoro::Task<void> _playBeep();

signals:
    // The screen closed: the result map, or an invalid value when left without a code.
    void closed(const QVariant &result);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void closeWith(const QVariant &result);
    void layoutNotFoundBar();

    CodeCheck codeCheck_;
    DesktopBarcodeScanner *scanner_ = nullptr;
    QWidget *notFoundBar_ = nullptr;
    QLabel *notFoundText_ = nullptr;
    QPushButton *addNew_ = nullptr;
    std::optional<QString> lastNotFound_;
    QTimer _notFoundResetTimer;
    bool closing_ = false;
};
