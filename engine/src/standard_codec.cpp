#include "engine/standard_codec.h"

#include <QtEndian>
#include <cstring>

namespace engine {
namespace {

constexpr int kMaxDepth = 128;

void writeSize(QByteArray &out, quint32 size)
{
    if (size < 254) {
        out.append(char(size));
    } else if (size <= 0xFFFF) {
        out.append(char(254));
        quint16 v = qToLittleEndian(quint16(size));
        out.append(reinterpret_cast<const char *>(&v), 2);
    } else {
        out.append(char(255));
        quint32 v = qToLittleEndian(size);
        out.append(reinterpret_cast<const char *>(&v), 4);
    }
}

bool readSize(const QByteArray &in, qsizetype &pos, quint32 &size)
{
    if (pos >= in.size())
        return false;
    const quint8 b = quint8(in.at(pos++));
    if (b < 254) {
        size = b;
        return true;
    }
    if (b == 254) {
        if (pos + 2 > in.size())
            return false;
        size = qFromLittleEndian<quint16>(in.constData() + pos);
        pos += 2;
        return true;
    }
    if (pos + 4 > in.size())
        return false;
    size = qFromLittleEndian<quint32>(in.constData() + pos);
    pos += 4;
    return true;
}

void align(QByteArray &out, int alignment)
{
    while (out.size() % alignment != 0)
        out.append('\0');
}

} // namespace

void StandardMessageCodec::writeValue(QByteArray &out, const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        out.append(char(Null));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(char(value.toBool() ? True : False));
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort: {
        out.append(char(Int32));
        qint32 v = qToLittleEndian(qint32(value.toInt()));
        out.append(reinterpret_cast<const char *>(&v), 4);
        return;
    }
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qlonglong n = value.toLongLong();
        if (value.typeId() != QMetaType::LongLong && n >= INT32_MIN && n <= INT32_MAX) {
            out.append(char(Int32));
            qint32 v = qToLittleEndian(qint32(n));
            out.append(reinterpret_cast<const char *>(&v), 4);
        } else {
            out.append(char(Int64));
            qint64 v = qToLittleEndian(qint64(n));
            out.append(reinterpret_cast<const char *>(&v), 8);
        }
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        out.append(char(Float64));
        align(out, 8);
        double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        bits = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char *>(&bits), 8);
        return;
    }
    case QMetaType::QString: {
        out.append(char(String));
        const QByteArray utf8 = value.toString().toUtf8();
        writeSize(out, quint32(utf8.size()));
        out.append(utf8);
        return;
    }
    case QMetaType::QByteArray: {
        out.append(char(Uint8List));
        const QByteArray bytes = value.toByteArray();
        writeSize(out, quint32(bytes.size()));
        out.append(bytes);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        out.append(char(List));
        const QVariantList list = value.toList();
        writeSize(out, quint32(list.size()));
        for (const QVariant &v : list)
            writeValue(out, v);
        return;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        out.append(char(Map));
        const QVariantMap map = value.toMap();
        writeSize(out, quint32(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeValue(out, it.key());
            writeValue(out, it.value());
        }
        return;
    }
    default:
        if (value.canConvert<QString>()) {
            writeValue(out, value.toString());
        } else {
            out.append(char(Null));
        }
    }
}

bool StandardMessageCodec::readValue(const QByteArray &in, qsizetype &pos, QVariant &value, int depth)
{
    if (depth > kMaxDepth || pos >= in.size())
        return false;
    const quint8 type = quint8(in.at(pos++));
    switch (type) {
    case Null:
        value = QVariant();
        return true;
    case True:
        value = true;
        return true;
    case False:
        value = false;
        return true;
    case Int32:
        if (pos + 4 > in.size())
            return false;
        value = int(qFromLittleEndian<qint32>(in.constData() + pos));
        pos += 4;
        return true;
    case Int64:
        if (pos + 8 > in.size())
            return false;
        value = qlonglong(qFromLittleEndian<qint64>(in.constData() + pos));
        pos += 8;
        return true;
    case Float64: {
        while (pos % 8 != 0) {
            if (pos >= in.size())
                return false;
            ++pos;
        }
        if (pos + 8 > in.size())
            return false;
        quint64 bits = qFromLittleEndian<quint64>(in.constData() + pos);
        double d;
        std::memcpy(&d, &bits, 8);
        value = d;
        pos += 8;
        return true;
    }
    case String:
    case Uint8List: {
        quint32 size = 0;
        if (!readSize(in, pos, size) || qsizetype(size) > in.size() - pos)
            return false;
        const QByteArray bytes(in.constData() + pos, qsizetype(size));
        pos += size;
        value = type == String ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
        return true;
    }
    case List: {
        quint32 size = 0;
        if (!readSize(in, pos, size) || qsizetype(size) > in.size() - pos)
            return false;
        QVariantList list;
        list.reserve(size);
        for (quint32 i = 0; i < size; ++i) {
            QVariant item;
            if (!readValue(in, pos, item, depth + 1))
                return false;
            list.append(item);
        }
        value = list;
        return true;
    }
    case Map: {
        quint32 size = 0;
        if (!readSize(in, pos, size) || qsizetype(size) > in.size() - pos)
            return false;
        QVariantMap map;
        for (quint32 i = 0; i < size; ++i) {
            QVariant key, item;
            if (!readValue(in, pos, key, depth + 1) || !readValue(in, pos, item, depth + 1))
                return false;
            map.insert(key.toString(), item);
        }
        value = map;
        return true;
    }
    default:
        return false;
    }
}

QByteArray StandardMessageCodec::encode(const QVariant &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

QVariant StandardMessageCodec::decode(const QByteArray &bytes, bool *ok)
{
    qsizetype pos = 0;
    QVariant value;
    const bool good = readValue(bytes, pos, value) && pos == bytes.size();
    if (ok)
        *ok = good;
    return good ? value : QVariant();
}

} // namespace engine
