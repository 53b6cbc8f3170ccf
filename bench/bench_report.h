#pragma once

// The figures of a benchmark program, as scripts/bench gathers them into one table: each figure is
// printed, and appended as one tab-separated line to the file KAVELO_BENCH_FIGURES names when it is
// set. KAVELO_BENCH_QUICK=1 asks for the smallest sizes (the smoke run of the tests).

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

inline bool benchQuick()
{
    static const bool quick = qEnvironmentVariableIntValue("KAVELO_BENCH_QUICK") == 1;
    return quick;
}

// The full size, or the quick one in a quick run.
inline int benchSize(int full, int quick) { return benchQuick() ? quick : full; }

// A number of timed runs, cut to a few in a quick run.
inline int benchRuns(int runs) { return benchQuick() ? std::min(runs, 3) : runs; }

struct BenchFigure {
    QString measure;
    QString size;                    // the data it ran over, e.g. "100,000 products"
    double medianMs = 0;
    std::optional<double> p95Ms;
    std::optional<double> targetMs;  // met when the p95 (or the median alone) is within it
    QString baseline;                // the measure of the raw-SQL figure it is compared with
    // Instead of a time: the most the median may be of the baseline's (scripts/bench judges it).
    std::optional<double> targetRatio;
};

inline void reportFigure(const BenchFigure &f)
{
    const double judged = f.p95Ms.value_or(f.medianMs);
    std::fprintf(stderr, "%-62s median %8.2f ms", qUtf8Printable(f.measure), f.medianMs);
    if (f.p95Ms)
        std::fprintf(stderr, "  p95 %8.2f ms", *f.p95Ms);
    if (f.targetMs)
        std::fprintf(stderr, "  (target %g ms: %s)", *f.targetMs, judged <= *f.targetMs ? "met" : "missed");
    std::fprintf(stderr, "\n");
    const QString path = qEnvironmentVariable("KAVELO_BENCH_FIGURES");
    if (path.isEmpty())
        return;
    QFile out(path);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    const auto number = [](std::optional<double> v) { return v ? QString::number(*v, 'f', 2) : QStringLiteral("-"); };
    const auto text = [](QString s) {
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s.isEmpty() ? QStringLiteral("-") : s;
    };
    const QString target = f.targetRatio ? QString::number(*f.targetRatio, 'f', 2) + QLatin1Char('x') : number(f.targetMs);
    const QStringList fields{text(f.measure), text(f.size), number(f.medianMs), number(f.p95Ms), target, text(f.baseline)};
    out.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

// The p-th quantile of sorted samples by nearest rank: the least sample that at least p of them do
// not exceed (of 20 samples the 95th percentile is the 19th, not the largest).
inline double nearestRank(const std::vector<double> &sorted, double p)
{
    const double rank = std::ceil(p * double(sorted.size()));
    return sorted[std::size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1];
}

// The median and 95th percentile of samples in milliseconds.
inline BenchFigure figureOf(QString measure, QString size, std::vector<double> ms, std::optional<double> targetMs = {},
                            QString baseline = {})
{
    BenchFigure f{std::move(measure), std::move(size), 0, std::nullopt, targetMs, std::move(baseline), std::nullopt};
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    if (ms.size() > 1)
        f.p95Ms = nearestRank(ms, 0.95);
    return f;
}

// The times of op over `runs` runs (op gets the run's number), in milliseconds.
inline std::vector<double> timedRunsMs(int runs, const std::function<void(int)> &op)
{
    std::vector<double> ms;
    ms.reserve(std::size_t(std::max(runs, 0)));
    QElapsedTimer t;
    for (int k = 0; k < runs; ++k) {
        t.restart();
        op(k);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// Times op over `runs` runs (op gets the run's number) and reports the figure.
inline BenchFigure timeFigure(QString measure, QString size, int runs, const std::function<void(int)> &op,
                              std::optional<double> targetMs = {}, QString baseline = {})
{
    std::vector<double> ms = timedRunsMs(runs, op);
    BenchFigure f = figureOf(std::move(measure), std::move(size), std::move(ms), targetMs, std::move(baseline));
    reportFigure(f);
    return f;
}

// A figure and its hand-written baseline on the same file, run in turn (the baseline first) `runs` times
// each, so that a change of the machine's load falls on both: the baseline is reported as "<measure> (raw
// SQL)", the figure against targetMs and, where a ratio is asked, once more as "<measure>, ratio to raw"
// against that ratio of the baseline. Gives the figure.
inline BenchFigure timeAgainstRaw(const QString &measure, const QString &size, int runs, const std::function<void(int)> &raw,
                                  const std::function<void(int)> &ours, std::optional<double> targetMs,
                                  std::optional<double> ratio = std::nullopt)
{
    std::vector<double> rawMs, oursMs;
    QElapsedTimer t;
    for (int k = 0; k < runs; ++k) {
        t.restart();
        raw(k);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        ours(k);
        oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const QString baseline = measure + QStringLiteral(" (raw SQL)");
    const BenchFigure base = figureOf(baseline, size, std::move(rawMs));
    reportFigure(base);
    BenchFigure f = figureOf(measure, size, std::move(oursMs), targetMs, baseline);
    reportFigure(f);
    if (ratio) {
        BenchFigure r = f;
        r.measure += QStringLiteral(", ratio to raw");
        r.targetMs.reset();
        r.targetRatio = ratio;
        reportFigure(r);
        std::fprintf(stderr, "%-62s %.2fx the raw SQL (target %.1fx)\n", qUtf8Printable(measure),
                     base.medianMs > 0 ? f.medianMs / base.medianMs : 0.0, *ratio);
    }
    return f;
}

// Times op over `runs` runs and reports the figure, asked to stay within `ratio` times the median of
// the baseline figure (a raw-SQL figure of the same rows).
inline BenchFigure timeRatioFigure(QString measure, QString size, int runs, const std::function<void(int)> &op, QString baseline,
                                   double ratio)
{
    std::vector<double> ms = timedRunsMs(runs, op);
    BenchFigure f = figureOf(std::move(measure), std::move(size), std::move(ms), std::nullopt, std::move(baseline));
    f.targetRatio = ratio;
    reportFigure(f);
    return f;
}
