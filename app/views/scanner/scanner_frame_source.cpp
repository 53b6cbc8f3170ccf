/*
 * Turns camera pictures into messages for the scanner. A camera feeds a video sink, whose
 * throttled frames go to handleFrame(); that keeps the newest picture, announces it and starts a
 * decode on a worker thread when none is running. The watcher then brings the result back to this
 * object, where each code found becomes one message. A three-second timer, started by the first
 * frame, adds diagnostic messages. Starting again first releases the earlier capture objects.
 */
#include "views/scanner/scanner_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QVariantMap statusMessage(const QString &status, const QString &text)
{
    return {{QStringLiteral("type"), QStringLiteral("status")},
            {QStringLiteral("status"), status},
            {QStringLiteral("message"), text}};
}
// Frames wider than this are scaled down before decoding; codes held up to a webcam stay readable.
constexpr int kDecodeWidth = 1280;
} // namespace

ScannerFrameSource::ScannerFrameSource(QObject *parent) : QObject(parent)
{
    decode_ = new QFutureWatcher<std::vector<DecodedBarcode>>(this);
    connect(decode_, &QFutureWatcherBase::finished, this, &ScannerFrameSource::decoded);
    diagTimer_.setInterval(3000);
    connect(&diagTimer_, &QTimer::timeout, this, &ScannerFrameSource::postDiagnostics);
}

ScannerFrameSource::~ScannerFrameSource()
{
    // A running decode owns only its copy of the frame; wait for it so the watcher goes cleanly.
    decode_->waitForFinished();
}

void ScannerFrameSource::postStatus(const QString &status, const QString &text)
{
    emit message(statusMessage(status, text));
}

void ScannerFrameSource::handleFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    // The picture is stored and announced before the decoder check, so the preview keeps moving
    // while a slow decode is still running.
    lastFrame_ = frame;
    emit frameChanged();
    // Reports "ready" once per start: resetReady() arms it again, so a reload that delivers a
    // frame is reported too.
    if (!readySent_) {
        readySent_ = true;
        diagTimer_.start();
        postStatus(QStringLiteral("ready"), QStringLiteral("decoding frames"));
    }
    // Frames that arrive during a decode are dropped for decoding, not queued, so no backlog
    // builds up. ticks_ therefore counts decodes started, not frames received.
    if (decode_->isRunning())
        return;
    // A 1920 × 1080 frame becomes 1280 × 720, while one 1280 wide passes unchanged. The lambda
    // holds its own QImage, so the worker never reads lastFrame_.
    QImage copy = frame.width() > kDecodeWidth ? frame.scaledToWidth(kDecodeWidth, Qt::SmoothTransformation) : frame;
    ++ticks_;
    decode_->setFuture(QtConcurrent::run([copy] { return BarcodeImageDecoder::decode(copy); }));
}

void ScannerFrameSource::decoded()
{
    const std::vector<DecodedBarcode> codes = decode_->result();
    for (const DecodedBarcode &code : codes)
        emit message(QVariantMap{{QStringLiteral("type"), QStringLiteral("scan")},
                                 {QStringLiteral("value"), code.text},
                                 {QStringLiteral("format"), code.format}});
}

void ScannerFrameSource::postDiagnostics()
{
    if (!lastFrame_.isNull())
        emit message(QVariantMap{{QStringLiteral("type"), QStringLiteral("diag")},
                                 {QStringLiteral("kind"), QStringLiteral("frame")},
                                 {QStringLiteral("luma"), BarcodeImageDecoder::luma(lastFrame_)},
                                 {QStringLiteral("sharp"), BarcodeImageDecoder::sharpness(lastFrame_)},
                                 {QStringLiteral("w"), lastFrame_.width()},
                                 {QStringLiteral("h"), lastFrame_.height()}});
    // A ticks value of 0 means that no decode was started since the previous report.
    emit message(QVariantMap{{QStringLiteral("type"), QStringLiteral("diag")},
                             {QStringLiteral("kind"), QStringLiteral("loop")},
                             {QStringLiteral("ticks"), ticks_}});
    ticks_ = 0;
}

CameraFrameSource::CameraFrameSource(QObject *parent) : ScannerFrameSource(parent) {}

CameraFrameSource::~CameraFrameSource()
{
    // Runs before the base destructor waits for the decode, so the capture has already ended by
    // then.
    release();
}

void CameraFrameSource::release()
{
    if (camera_)
        camera_->stop();
    // The session goes before the camera and sink it refers to. Resetting the pointers lets
    // release() run again, as it does on stop() followed by destruction.
    delete session_;
    session_ = nullptr;
    delete camera_;
    camera_ = nullptr;
    delete sink_;
    sink_ = nullptr;
}

void CameraFrameSource::start()
{
    release();
    resetReady();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        postStatus(QStringLiteral("nocamera"), QStringLiteral("no video input device"));
        return;
    }
    // The system's default input is preferred; the first listed one is the fallback.
    const QCameraDevice device = QMediaDevices::defaultVideoInput().isNull() ? inputs.first()
                                                                             : QMediaDevices::defaultVideoInput();
    camera_ = new QCamera(device);
    session_ = new QMediaCaptureSession;
    sink_ = new QVideoSink;
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::onVideoFrame);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        postStatus(QStringLiteral("error"), text);
    });
    camera_->start();
}

void CameraFrameSource::reload()
{
    start();
}

void CameraFrameSource::stop()
{
    release();
}

void CameraFrameSource::onVideoFrame(const QVideoFrame &frame)
{
    // About ten pictures a second are plenty for the preview and the decoder.
    if (sinceLastFrame_.isValid() && sinceLastFrame_.elapsed() < 100)
        return;
    // Restarted for accepted frames only: a frame 60 ms after the last accepted one is dropped
    // before the costly toImage(), one after 100 ms passes.
    sinceLastFrame_.start();
    handleFrame(frame.toImage());
}
