/*
 * Supplies the current time from one of three sources, tried in order: the microsecond override,
 * the date override, then the system clock. The overrides live in function-local statics shared by
 * all callers, and no lock guards them.
 */
#include "core/utils/clock.h"

#include <chrono>

namespace {
std::function<QDateTime()> &override()
{
    static std::function<QDateTime()> fn;
    return fn;
}
std::function<qint64()> &microsOverride()
{
    static std::function<qint64()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    if (const auto &fn = microsOverride()) {
        const qint64 micros = fn();
        // Rounds down for times before the epoch as well: -1500 µs becomes -2 ms, where plain
        // division would give -1.
        return QDateTime::fromMSecsSinceEpoch(micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000));
    }
    if (const auto &fn = override())
        return fn();
    return QDateTime::currentDateTime();
}

qint64 Clock::nowMicros()
{
    if (const auto &fn = microsOverride())
        return fn();
    if (const auto &fn = override())
        return fn().toMSecsSinceEpoch() * 1000;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::setNowForTesting(std::function<QDateTime()> now)
{
    override() = std::move(now);
    // Clearing the date override also clears the microsecond one, which would otherwise still win.
    if (!override())
        microsOverride() = nullptr;
}

void Clock::setNowMicrosForTesting(std::function<qint64()> nowMicros)
{
    microsOverride() = std::move(nowMicros);
}
