#pragma once

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "views/scanner/scanner_frame_source.h"

#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class BarcodeWedge;
class BarcodeWedgeKeyFilter;
class CustomLoadingWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;
class ScannerFrameOverlay;
class ScannerSpotlightScrim;

// A circular transparent icon button with a 48 × 48 tap area and a white icon.
class ScannerIconButton : public QToolButton {
    Q_OBJECT
public:
    ScannerIconButton(const QString &icon, std::function<void()> onPressed, int iconSize, QWidget *parent = nullptr);
};

// The full page of the desktop camera scanner: the live camera picture with the scan window, a field
// for typing a code and keyboard-wedge capture. Every accepted code goes to the code action.
class DesktopBarcodeScanner : public QWidget {
    Q_OBJECT
public:
    enum class CamStatus { initializing, ready, unavailable };
    struct Timing {
        int startLimitMs = 25000;   // no "ready" by then: the camera counts as unavailable
        int errorReloadMs = 1000;   // pause before the one reload after an "error"
        qint64 repeatWindowMs = 1500;
    };
    using SourceFactory = std::function<ScannerFrameSource *(QObject *parent)>;

    DesktopBarcodeScanner(const AppLocalizations *localizations, std::function<void()> onClose,
                          std::function<void(const QString &)> onCode, QWidget *parent = nullptr);
    ~DesktopBarcodeScanner() override;

    // The camera source of every scanner opened later (tests inject one); none restores the camera.
    static void setSourceFactory(SourceFactory factory);
    static void setTiming(Timing timing);
    static Timing timing();

    CamStatus camStatus() const { return status_; }
    ScannerFrameSource *source() const { return source_; }
    QLineEdit *manualField() const { return manualField_; }

    // A message of the camera source: a JSON text or an object.
    void _onWebMessage(const QVariant &message);
    void _submit(const QString &code);
    void _submitManual();
    bool _handleWedgeKey(const QKeyEvent &event);
    // The console line of a diagnostic message.
    static QString diagnosticLine(const QVariantMap &message);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void _initWebcam();
    void onStatus(const QString &status);
    void setStatus(CamStatus status);
    void becomeUnavailable();
    void layoutChildren();
    void retranslate();
    QString pick(const char16_t *ar, const char16_t *en, const char16_t *tr) const;

    const AppLocalizations *localizations_;
    std::function<void()> onClose_;
    std::function<void(const QString &)> onCode_;
    QPointer<ScannerFrameSource> source_;
    bool webViewReady_ = false;
    bool errorRetried_ = false;
    CamStatus status_ = CamStatus::initializing;
    std::unique_ptr<BarcodeWedge> _wedge;
    BarcodeWedgeKeyFilter *keyFilter_ = nullptr;
    std::optional<QString> lastCode_;
    qint64 lastCodeTimeMs_ = 0;
    QTimer startLimit_;

    ScannerSpotlightScrim *scrim_ = nullptr;
    ScannerFrameOverlay *_scanLineController = nullptr;
    QWidget *loadingLayer_ = nullptr;
    CustomLoadingWidget *loading_ = nullptr;
    QLabel *loadingText_ = nullptr;
    QWidget *unavailableLayer_ = nullptr;
    QLabel *unavailableText_ = nullptr;
    QLabel *title_ = nullptr;
    ScannerIconButton *close_ = nullptr;
    QWidget *bottom_ = nullptr;
    QLabel *pointHint_ = nullptr;
    QLabel *orHint_ = nullptr;
    QWidget *manualBox_ = nullptr;
    QLineEdit *manualField_ = nullptr;
    QToolButton *manualSubmit_ = nullptr;
};
