// Converts an image to 8-bit grey, then either lets ZXing search it for codes or averages sampled
// pixels into a brightness or focus figure. A null image gives an empty list or -1. The macro has
// to precede the ZXing header, which reads it to make text() a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include "core/utils/barcode_image_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <cmath>

std::vector<DecodedBarcode> BarcodeImageDecoder::decode(const QImage &image)
{
    std::vector<DecodedBarcode> out;
    if (image.isNull())
        return out;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into gray, so gray must outlive the scan. Rows are padded to four
    // bytes: a width of 101 has a stride of 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (text.isEmpty())
            continue;
        out.push_back({text, QString::fromLatin1(ZXing::ToString(result.format()))});
    }
    return out;
}

namespace {
template <typename F> void sampleGrid(const QImage &gray, F &&visit)
{
    // A 640x480 frame gives steps of 10 and 7. A frame one pixel wide has no right-hand neighbour,
    // so nothing is visited and both measures return -1.
    const int stepX = std::max(1, gray.width() / 64), stepY = std::max(1, gray.height() / 64);
    for (int y = 0; y < gray.height(); y += stepY) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x + stepX < gray.width(); x += stepX)
            visit(line[x], line[x + stepX]);
    }
}
} // namespace

double BarcodeImageDecoder::luma(const QImage &image)
{
    if (image.isNull())
        return -1;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    qint64 n = 0;
    sampleGrid(gray, [&](uchar a, uchar) { sum += a, ++n; });
    return n ? sum / double(n) : -1;
}

double BarcodeImageDecoder::sharpness(const QImage &image)
{
    if (image.isNull())
        return -1;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    qint64 n = 0;
    sampleGrid(gray, [&](uchar a, uchar b) { sum += std::abs(int(a) - int(b)), ++n; });
    return n ? sum / double(n) : -1;
}
