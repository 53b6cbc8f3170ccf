#pragma once

#include <QImage>
#include <QString>

#include <vector>

// One code read from a camera frame or an image: its text (GS1 symbols keep their group separators,
// 0x1D, between variable-length fields) and the symbology's name ("EAN-13", "QRCode", …).
struct DecodedBarcode {
    QString text;
    QString format;
};

// Reads the linear and two-dimensional codes a pharmacy meets (EAN/UPC, Code 128/39/93, ITF,
// Codabar, DataMatrix, QR, PDF417, Aztec) from an image with zxing-cpp.
class BarcodeImageDecoder {
public:
    BarcodeImageDecoder() = delete;
    static std::vector<DecodedBarcode> decode(const QImage &image);
    // Mean brightness (0..255) of a frame sampled on a coarse grid, for the camera's probes; -1 for
    // an empty frame.
    static double luma(const QImage &image);
    // A rough focus measure: the mean absolute difference of neighbouring sampled pixels.
    static double sharpness(const QImage &image);
};
