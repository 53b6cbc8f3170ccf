#pragma once

#include <QByteArray>
#include <QVariant>

namespace engine {

// The standard message codec of the engine's channels. Values are null, bool, int32, int64, double,
// string, bytes, list and map (QVariant(), bool, int, qlonglong, double, QString, QByteArray,
// QVariantList, QVariantMap). Encoding is little-endian with the compact size form
// (< 254 in one byte, 254 + uint16, 255 + uint32) and doubles aligned to 8 bytes.
class StandardMessageCodec {
public:
    enum Type : quint8 {
        Null = 0,
        True = 1,
        False = 2,
        Int32 = 3,
        Int64 = 4,
        Float64 = 6,
        String = 7,
        Uint8List = 8,
        List = 12,
        Map = 13,
    };

    static QByteArray encode(const QVariant &value);
    // Returns an invalid QVariant and sets *ok = false on malformed input (never reads past the end).
    static QVariant decode(const QByteArray &bytes, bool *ok = nullptr);

    // Low-level pieces shared with the method codec.
    static void writeValue(QByteArray &out, const QVariant &value);
    static bool readValue(const QByteArray &in, qsizetype &pos, QVariant &value, int depth = 0);
};

} // namespace engine
