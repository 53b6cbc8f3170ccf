/*
 * Rounds amounts to 1e-9 before it compares them with the tolerance or rounds them to cents.
 */
#include "core/utils/money.h"

#include <cmath>

namespace {
double denoise(double value)
{
    if (!std::isfinite(value))
        return value;
    return std::round(value * 1e9) / 1e9;
}
} // namespace

bool Money::isZero(double amount)
{
    return std::fabs(denoise(amount)) < kTolerance;
}

int Money::compare(double a, double b)
{
    const double d = denoise(a - b);
    if (std::fabs(d) < kTolerance)
        return 0;
    return d < 0 ? -1 : 1;
}

bool Money::exceedsTolerance(double amount)
{
    // Exactly 0.005 does not pass here, yet compare(0.005, 0) gives 1.
    return denoise(amount) > kTolerance;
}

double Money::roundCents(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    return std::round(denoise(amount) * 100.0) / 100.0;
}

QString Money::centsText(double amount)
{
    const double cents = roundCents(amount);
    // −0.001 rounds to negative zero, which would print as "-0.00"; the test swaps in plain zero.
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);
}
