#include "core/utils/clock.h"

namespace {
std::function<QDateTime()> &override()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    if (const auto &fn = override())
        return fn();
    return QDateTime::currentDateTime();
}

void Clock::setNowForTesting(std::function<QDateTime()> now)
{
    override() = std::move(now);
}
