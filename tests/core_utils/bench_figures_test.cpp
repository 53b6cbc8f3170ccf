// The figures the benchmarks report: the 95th percentile is taken by nearest rank.
#include "../../bench/bench_report.h"

#include <gtest/gtest.h>

TEST(BenchFigures, TheNinetyFifthPercentileIsTheNearestRank)
{
    const auto p95 = [](int n) {
        std::vector<double> ms;
        for (int i = 1; i <= n; ++i)
            ms.push_back(double(i));
        std::reverse(ms.begin(), ms.end()); // the order they were taken in does not count
        return *figureOf(QStringLiteral("read"), QStringLiteral("size"), ms).p95Ms;
    };
    // Of 20 samples the 19th: one slow run in 20 is not the 95th percentile.
    const std::vector<std::pair<int, double>> cases{{2, 2}, {3, 3}, {10, 10}, {20, 19}, {21, 20}, {40, 38}, {100, 95}};
    for (const auto &[n, expected] : cases)
        EXPECT_EQ(p95(n), expected) << n;
    EXPECT_EQ(figureOf(QStringLiteral("read"), QStringLiteral("size"), {7.0}).p95Ms, std::nullopt);
}
