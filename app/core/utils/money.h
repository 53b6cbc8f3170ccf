#pragma once

#include <QString>

// Comparison of money amounts: residues below 0.005 count as zero. The difference is first rounded to
// 1e-9, so that binary noise (1.005 − 1 = 0.00499999…) does not move an amount across the tolerance.
class Money {
public:
    static constexpr double kTolerance = 0.005;

    static bool isZero(double amount);
    static bool equals(double a, double b) { return isZero(a - b); }
    // −1, 0 or 1, with the tolerance.
    static int compare(double a, double b);
    static bool isPositive(double amount) { return compare(amount, 0) > 0; }
    // Strictly more than the tolerance (after the same 1e-9 rounding): what a transfer, a withdrawal
    // or an excess must be to count.
    static bool exceedsTolerance(double amount);
    // Rounded to cents, halves away from zero (after the same 1e-9 rounding).
    static double roundCents(double amount);
    // Rounded to cents as above, written with exactly two decimals ("7.50").
    static QString centsText(double amount);
    // Zero for residues below the tolerance, else the amount.
    static double clean(double amount) { return isZero(amount) ? 0.0 : amount; }
};
