#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <vector>

#include "core/utils/barcode_image_decoder.h"

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// Where the scanner's camera picture comes from. A source decodes the frames it receives and speaks
// to the scanner in messages: {"type":"status","status":"ready"|"retrying"|"nocamera"|"error",
// "message":…}, {"type":"scan","value":code} and {"type":"diag",…}.
class ScannerFrameSource : public QObject {
    Q_OBJECT
public:
    explicit ScannerFrameSource(QObject *parent = nullptr);
    ~ScannerFrameSource() override;

    virtual void start() = 0;
    // Tries the camera again after an error.
    virtual void reload() = 0;
    virtual void stop() = 0;

    // Takes one frame: shown as the preview and decoded when no decode is running. The first frame
    // reports "ready".
    void handleFrame(const QImage &frame);
    const QImage &lastFrame() const { return lastFrame_; }

signals:
    void message(const QVariant &message);
    void frameChanged();

protected:
    void postStatus(const QString &status, const QString &text);
    void resetReady() { readySent_ = false; }

private:
    void decoded();
    void postDiagnostics();

    QImage lastFrame_;
    QFutureWatcher<std::vector<DecodedBarcode>> *decode_ = nullptr;
    QTimer diagTimer_;
    int ticks_ = 0;
    bool readySent_ = false;
};

// The first video input of the machine, through Qt Multimedia. No input gives "nocamera"; a camera
// that cannot be opened gives "error".
class CameraFrameSource : public ScannerFrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;
    void start() override;
    void reload() override;
    void stop() override;

private:
    void onVideoFrame(const QVideoFrame &frame);
    void release();

    QCamera *camera_ = nullptr;
    QMediaCaptureSession *session_ = nullptr;
    QVideoSink *sink_ = nullptr;
    QElapsedTimer sinceLastFrame_;
};
