/*
 * Splits a microsecond count into a millisecond date-time and a remainder, and writes both as one
 * text.
 */
#include "core/utils/local_instant.h"

#include "core/utils/clock.h"
#include "core/utils/local_iso.h"

LocalInstant LocalInstant::now()
{
    return fromMicros(Clock::nowMicros());
}

LocalInstant LocalInstant::fromMicros(qint64 microsSinceEpoch)
{
    qint64 ms = microsSinceEpoch / 1000;
    qint64 rest = microsSinceEpoch % 1000;
    // Division truncates toward zero, so −1 µs gives 0 ms and −1; the borrow makes it −1 ms and
    // 999.
    if (rest < 0) {
        rest += 1000;
        --ms;
    }
    return LocalInstant{QDateTime::fromMSecsSinceEpoch(ms), int(rest)};
}

QString LocalInstant::text() const
{
    const QString base = LocalIso::format(time.toLocalTime());
    if (micros == 0)
        return base;
    return base + QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
}
