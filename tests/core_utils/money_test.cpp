/*
 * Cent-level comparison and rounding of money, checked through a table in which equals must hold
 * exactly when compare gives 0.
 */
#include "core/utils/money.h"

#include <gtest/gtest.h>

TEST(Money, ToleranceAfterRoundingTheDifference)
{
    struct Case { double a, b; int cmp; };
    // The difference is rounded to cents before its sign is taken: 10 - 10.006 = -0.006 becomes
    // -0.01 and gives -1.
    const Case cases[] = {
        {100, 99.995, 1},    // 0.005 is not a residue
        {1.005, 1, 1},       // 0.00499999… in binary, 0.005 to a person
        {100, 99.996, 0},
        {0.1 + 0.2, 0.3, 0},
        {10, 10.0049, 0},
        {10, 10.006, -1},
        {-0.0049, 0, 0},
        {-0.005, 0, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Money::compare(c.a, c.b), c.cmp) << c.a << " vs " << c.b;
        EXPECT_EQ(Money::equals(c.a, c.b), c.cmp == 0) << c.a << " vs " << c.b;
    }
    EXPECT_DOUBLE_EQ(Money::roundCents(2.675), 2.68);   // 2.67499… in binary
    EXPECT_DOUBLE_EQ(Money::roundCents(-2.675), -2.68);
    EXPECT_DOUBLE_EQ(Money::roundCents(1.004), 1.0);
    EXPECT_DOUBLE_EQ(Money::clean(0.004), 0.0);
    // What clean keeps stays unrounded: 0.005 does not become 0.01.
    EXPECT_DOUBLE_EQ(Money::clean(0.005), 0.005);
    EXPECT_TRUE(Money::isPositive(0.01));
    EXPECT_FALSE(Money::isPositive(0.001));
}
