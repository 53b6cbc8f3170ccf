#pragma once

#include "views/scanner/scanner_frame_source.h"

#include <QImage>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

// A barcode drawn by zxing-cpp's writer, put on a grey "desk" like a camera would see it.
inline QImage generatedBarcode(ZXing::BarcodeFormat format, const std::wstring &contents, int width = 400,
                               int height = 0)
{
    const bool square = format == ZXing::BarcodeFormat::QRCode || format == ZXing::BarcodeFormat::DataMatrix;
    if (height == 0)
        height = square ? width : width / 3;
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(contents, width, height);
    QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    if (code.width() < width / 2) // some writers give the smallest symbol: enlarge it crisply
        code = code.scaled(width, width * code.height() / std::max(1, code.width()), Qt::KeepAspectRatio,
                           Qt::FastTransformation);
    QImage frame(code.width() + 160, code.height() + 120, QImage::Format_RGB32);
    frame.fill(qRgb(140, 140, 140));
    QPainter p(&frame);
    p.drawImage(80, 60, code);
    return frame;
}

// A camera stand-in: the test says when it starts, what it reports and which frames it sees.
class FakeFrameSource : public ScannerFrameSource {
    Q_OBJECT
public:
    using ScannerFrameSource::ScannerFrameSource;
    void start() override { ++starts; }
    void reload() override { ++reloads; }
    void stop() override { ++stops; }
    void report(const QString &status, const QString &text = QString()) { postStatus(status, text); }
    void post(const QVariant &raw) { emit message(raw); }

    int starts = 0;
    int reloads = 0;
    int stops = 0;
};

#include <QTest>
#include <QWindow>

// Keys as a USB scanner sends them to the window, ended by Enter.
inline void sendBurst(QWindow *window, const QString &code)
{
    for (QChar c : code)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
}

#include "core/platform/platform_channels.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <memory>

// The audio plugin's channel, answered in memory: counts what the beep asks for.
class FakeAudio {
public:
    FakeAudio() : messenger_(std::make_unique<engine::BinaryMessenger>())
    {
        channel_ = std::make_unique<engine::MethodChannel>(messenger_.get(), QStringLiteral("kavelo/audio"));
        channel_->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            calls << call.method;
            if (call.method == QLatin1String("play"))
                sources << call.arguments.toMap().value(QStringLiteral("source")).toString();
            result.success(true);
        });
        PlatformChannels::setMessenger(messenger_.get());
    }
    ~FakeAudio() { PlatformChannels::setMessenger(nullptr); }
    int plays() const { return int(sources.size()); }

    QStringList calls;
    QStringList sources;

private:
    std::unique_ptr<engine::BinaryMessenger> messenger_;
    std::unique_ptr<engine::MethodChannel> channel_;
};
