/*
 * Writes moments as local text; unlike LocalIso::format, it converts UTC values too.
 */
#include "core/utils/local_timestamp.h"

#include "core/utils/clock.h"

QString LocalTimestamp::now() { return of(Clock::now()); }

QString LocalTimestamp::of(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
