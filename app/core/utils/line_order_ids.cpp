/*
 * Builds UUIDs whose first six bytes hold a millisecond time, most significant byte first, and
 * reads that time back. That byte order makes the fixed-width hex text sort by time.
 */
#include "core/utils/line_order_ids.h"

#include "core/utils/clock.h"

#include <QRandomGenerator>

QUuid UuidV7::create(qint64 unixMs)
{
    QByteArray bytes(16, Qt::Uninitialized);
    const quint64 ms = quint64(unixMs) & 0xFFFFFFFFFFFFull;
    for (int i = 0; i < 6; ++i)
        bytes[i] = char((ms >> (8 * (5 - i))) & 0xFF);
    quint32 random[3];
    QRandomGenerator::system()->fillRange(random);
    for (int i = 0; i < 10; ++i)
        bytes[6 + i] = char((random[i / 4] >> (8 * (i % 4))) & 0xFF);
    bytes[6] = char((bytes[6] & 0x0F) | 0x70); // version 7
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

qint64 UuidV7::timestampMs(const QUuid &id)
{
    const QByteArray bytes = id.toRfc4122();
    qint64 ms = 0;
    for (int i = 0; i < 6; ++i)
        ms = (ms << 8) | quint8(bytes[i]);
    return ms;
}

QStringList LineOrderIds::ascending(int n)
{
    QStringList ids;
    const qint64 t = Clock::nowMs();
    // Ids sharing a millisecond would sort by their random bits. Adding i makes the times rise
    // strictly: n = 3 gives t, t + 1, t + 2.
    for (int i = 0; i < n; ++i)
        ids << UuidV7::create(t + i).toString(QUuid::WithoutBraces);
    return ids;
}
