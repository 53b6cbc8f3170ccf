#pragma once

// The figures of a benchmark program, as scripts/bench gathers them into one table: each figure is
// printed, and appended as one tab-separated line to the file KAVELO_BENCH_FIGURES names when it is
// set. KAVELO_BENCH_QUICK=1 asks for the smallest sizes (the smoke run of the tests). A check of the
// bench's own results that fails is printed and appended as a line "FAILED<tab>reason"; the program
// then exits non-zero (benchExitCode).

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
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

// Appends one line of tab-separated fields to the file KAVELO_BENCH_FIGURES names, when it is set.
inline void appendBenchLine(const QStringList &fields)
{
    const QString path = qEnvironmentVariable("KAVELO_BENCH_FIGURES");
    if (path.isEmpty())
        return;
    QFile out(path);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    QStringList clean;
    for (QString s : fields) {
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        clean << (s.isEmpty() ? QStringLiteral("-") : s);
    }
    out.write((clean.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

// The reasons of the bench's own checks that failed.
inline QStringList &benchFailures()
{
    static QStringList failures;
    return failures;
}

// A check of the bench's own results failed: the figures it timed are not to be trusted.
inline void benchFail(const QString &reason)
{
    benchFailures() << reason;
    std::fprintf(stderr, "FAILED: %s\n", qUtf8Printable(reason));
    appendBenchLine({QStringLiteral("FAILED"), reason});
}

// Fails the bench with the reason unless ok; gives ok.
inline bool benchCheck(bool ok, const QString &reason)
{
    if (!ok)
        benchFail(reason);
    return ok;
}

// What differs when a count of the bench's result is not the one expected, else nothing.
// KAVELO_BENCH_MISCOUNT=n expects n more of every count, so that a test sees a failed check fail the
// bench.
inline std::optional<QString> benchMiscount(const QString &what, long long got, long long expected)
{
    expected += qEnvironmentVariableIntValue("KAVELO_BENCH_MISCOUNT");
    if (got == expected)
        return std::nullopt;
    return QStringLiteral("%1: %2, expected %3").arg(what).arg(got).arg(expected);
}

// Whether a count of the bench's result is the one expected; else the bench fails, saying both.
inline bool benchCheckCount(const QString &what, long long got, long long expected)
{
    const std::optional<QString> wrong = benchMiscount(what, got, expected);
    if (wrong)
        benchFail(*wrong);
    return !wrong;
}

// The program's exit code: non-zero once a check failed.
inline int benchExitCode() { return benchFailures().isEmpty() ? 0 : 1; }

// Below this many samples the nearest-rank 95th percentile is the slowest of them: the row says so.
inline constexpr int kBenchP95Runs = 20;

struct BenchFigure {
    QString measure;
    QString size;                    // the data it ran over, e.g. "100,000 products"
    double medianMs = 0;
    std::optional<double> p95Ms;
    std::optional<double> targetMs;  // met when the p95 (or the median alone) is within it
    QString baseline;                // the measure of the raw-SQL figure it is compared with
    // Instead of a time: the most the median may be of the baseline's (scripts/bench judges it).
    std::optional<double> targetRatio;
    int samples = 0;                 // the timed runs, where known
    bool empty = false;              // made of no samples: a failure, never a time
};

// A user's first look at a report or screen (its first rows) is timed over kBenchP95Runs runs, so that
// its p95 is one of its own (a few in a quick run): benchFirstLookRuns(), taken while benchAnotherRun
// allows.
inline int benchFirstLookRuns() { return benchRuns(kBenchP95Runs); }

// A figure's runs stop at `runs`, or earlier at the first run that begins after kBenchRunsBudgetMs of
// them once `atLeast` are done: a load too long to take twenty times at full size keeps the runs that
// fit, and its rows say how many (p95Note), so that the table judges them by their ratio alone.
inline constexpr qint64 kBenchRunsBudgetMs = 60000;
inline bool benchAnotherRun(int done, int runs, const QElapsedTimer &since, int atLeast = 5)
{
    if (done >= runs)
        return false;
    return done < atLeast || since.elapsed() < kBenchRunsBudgetMs;
}

// "max of N" when the figure's p95 is only the slowest of fewer than kBenchP95Runs runs; "one run" for a
// figure of one run (or one measurement), which has no p95 of its own.
inline QString p95Note(const BenchFigure &f)
{
    if (!f.p95Ms)
        return QStringLiteral("one run");
    if (f.samples <= 0 || f.samples >= kBenchP95Runs)
        return {};
    return QStringLiteral("p95 = max of %1").arg(f.samples);
}

inline void reportFigure(const BenchFigure &f)
{
    // A figure of no samples (figureOf failed the bench for it) has no time: its row says so, and
    // scripts/bench shows it FAILED.
    if (f.empty) {
        std::fprintf(stderr, "%-62s no samples\n", qUtf8Printable(f.measure));
        appendBenchLine({f.measure, f.size, QStringLiteral("no samples"), QStringLiteral("-"), QStringLiteral("-"), f.baseline, {}});
        return;
    }
    const double judged = f.p95Ms.value_or(f.medianMs);
    std::fprintf(stderr, "%-62s median %8.2f ms", qUtf8Printable(f.measure), f.medianMs);
    if (f.p95Ms)
        std::fprintf(stderr, "  p95 %8.2f ms", *f.p95Ms);
    if (!p95Note(f).isEmpty())
        std::fprintf(stderr, " (%s)", qUtf8Printable(p95Note(f)));
    if (f.targetMs)
        std::fprintf(stderr, "  (target %g ms: %s)", *f.targetMs, judged <= *f.targetMs ? "met" : "missed");
    std::fprintf(stderr, "\n");
    const auto number = [](std::optional<double> v) { return v ? QString::number(*v, 'f', 2) : QStringLiteral("-"); };
    const QString target = f.targetRatio ? QString::number(*f.targetRatio, 'f', 2) + QLatin1Char('x') : number(f.targetMs);
    appendBenchLine({f.measure, f.size, number(f.medianMs), number(f.p95Ms), target, f.baseline, p95Note(f)});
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
    BenchFigure f{std::move(measure), std::move(size), 0, std::nullopt, targetMs, std::move(baseline), std::nullopt, int(ms.size())};
    // A loop that ended before its first sample times nothing: the bench fails rather than report 0.
    if (ms.empty()) {
        f.empty = true;
        benchFail(f.measure + QStringLiteral(": no samples"));
        return f;
    }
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

// Run k of a figure and its baseline: each timed once, the baseline first on even runs and second on
// odd ones, so that neither side always takes the colder cache or the machine's load of the moment.
inline void timeOnceInTurn(int k, const std::function<void(int)> &raw, std::vector<double> &rawMs, const std::function<void(int)> &ours,
                           std::vector<double> &oursMs)
{
    const auto timed = [k](const std::function<void(int)> &op, std::vector<double> &into) {
        QElapsedTimer t;
        t.start();
        op(k);
        into.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    if (k % 2 == 0) {
        timed(raw, rawMs);
        timed(ours, oursMs);
    } else {
        timed(ours, oursMs);
        timed(raw, rawMs);
    }
}

// The times of raw and ours over `runs` runs of timeOnceInTurn.
inline std::pair<std::vector<double>, std::vector<double>> alternatedRunsMs(int runs, const std::function<void(int)> &raw,
                                                                            const std::function<void(int)> &ours)
{
    std::vector<double> rawMs, oursMs;
    for (int k = 0; k < runs; ++k)
        timeOnceInTurn(k, raw, rawMs, ours, oursMs);
    return {std::move(rawMs), std::move(oursMs)};
}

// A figure and its hand-written baseline on the same file, run in turn `runs` times each (alternatedRunsMs),
// so that a change of the machine's load falls on both: the baseline is reported as "<measure> (raw
// SQL)", the figure against targetMs and, where a ratio is asked, once more as "<measure>, ratio to raw"
// against that ratio of the baseline. Gives the figure.
inline BenchFigure timeAgainstRaw(const QString &measure, const QString &size, int runs, const std::function<void(int)> &raw,
                                  const std::function<void(int)> &ours, std::optional<double> targetMs,
                                  std::optional<double> ratio = std::nullopt)
{
    auto [rawMs, oursMs] = alternatedRunsMs(runs, raw, ours);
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
