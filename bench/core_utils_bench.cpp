// Search folding of a product list and GS1 parsing of a scan, on realistic sizes.
#include "core/utils/arabic_search.h"
#include "bench_report.h"
#include "core/utils/gs1_parser.h"

#include <QStringList>

#include <benchmark/benchmark.h>

static QStringList productNames(int n)
{
    // The four names mix hamza forms, Arabic-Indic digits, vowel marks, Turkish letters and plain
    // ASCII, so that the folding meets different kinds of characters.
    const QString base[] = {QStringLiteral(u"بانادول إكسترا ٥٠٠ ملغ أقراص"), QStringLiteral(u"Augmentin 1 GR İlaç Şurup"),
                            QStringLiteral(u"مُضَادّ حيوي للأطفال شراب ١٢٠ مل"), QStringLiteral("Vitamin D3 1000 IU Capsules")};
    QStringList names;
    names.reserve(n);
    // The bases take turns and the index makes each name distinct: name 5 is the second base
    // followed by " 5".
    for (int i = 0; i < n; ++i)
        names << base[i % 4] + QLatin1Char(' ') + QString::number(i);
    return names;
}

static void BM_FoldHundredThousandNames(benchmark::State &state)
{
    const QStringList names = productNames(benchSize(100000, 2000));
    for (auto _ : state) {
        // The folded lengths are summed so that each result is used and no call can be optimised
        // away.
        qsizetype total = 0;
        for (const QString &name : names)
            total += ArabicSearch::normalizeTerm(name).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FoldHundredThousandNames)->Unit(benchmark::kMillisecond);

static void BM_Gs1ParseSixtyCharacters(benchmark::State &state)
{
    // After the symbology prefix come 01 with a 14-digit GTIN, 17 with the expiry 250131, and 10
    // with the batch. The batch has no fixed length, so the 0x1D separator must end it before 21,
    // the serial, which runs to the end.
    const QString scan = QStringLiteral("]d2010950110153000317250131") + QStringLiteral("10BATCH-2025-XY")
                         + QChar(0x1D) + QStringLiteral("21SERIAL0123456789");
    for (auto _ : state)
        benchmark::DoNotOptimize(Gs1Parser::parse(scan));
}
BENCHMARK(BM_Gs1ParseSixtyCharacters)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
