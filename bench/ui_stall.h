#pragma once

#include "bench_report.h"

#include <syncdb/database.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>
#include <sys/resource.h>

// KAVELO_BENCH_WAITS_RUN_OUT=1 plants a wait that runs out: every wait of the bench takes what it
// waits for as never come and ends at once (a test sees such a bench fail).
inline bool benchWaitsRunOut()
{
    static const bool planted = qEnvironmentVariableIntValue("KAVELO_BENCH_WAITS_RUN_OUT") == 1;
    return planted;
}

// The most a wait of the bench may take: its own cap, or nothing where a run-out wait is planted.
inline int benchWaitCapMs(int maxMs) { return benchWaitsRunOut() ? 0 : maxMs; }

// Whether what a wait waits for has come (never, where a run-out wait is planted).
template <typename Cond>
bool benchWaitHeld(Cond &cond)
{
    return !benchWaitsRunOut() && cond();
}

// Does step, then a turn of the event loop, until cond holds, at most the given time; whether it holds.
// A wait that runs out fails the bench: what the caller times next would be the cap, not the work.
template <typename Cond, typename Step>
bool stepEventsUntil(Cond cond, Step step, int maxMs = 60000)
{
    const int cap = benchWaitCapMs(maxMs);
    QElapsedTimer t;
    t.start();
    while (!benchWaitHeld(cond) && t.elapsed() < cap) {
        step();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const bool held = benchWaitHeld(cond);
    if (!held)
        benchFail(QStringLiteral("a wait ran out after %1 ms before what it waited for happened").arg(cap));
    return held;
}

// Runs the event loop until cond holds, at most the given time; whether it holds (a wait that runs
// out fails the bench, as stepEventsUntil).
template <typename Cond>
bool runEventsUntil(Cond cond, int maxMs = 60000)
{
    return stepEventsUntil(cond, [] {}, maxMs);
}

// Runs the event loop for the given time: a pause, not a wait for something.
inline void runEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The processor time the calling (UI) thread has used, in milliseconds: beside a wall-clock figure on a
// busy machine it tells the work itself from the waiting for a processor.
inline double threadCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// Turns of the event loop (deleting what was left for deletion, as the main loop does) until done()
// holds; false after 3 minutes.
inline bool turnUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 180000) {
            benchFail(QStringLiteral("gave up waiting after 3 minutes"));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Ends at the first turn of the event loop (within a millisecond) at which cond holds: the end of a
// load that starts its reads and returns, as a live list or a screen's own load does, or that a
// screen finishes in turns of its own (tiles built a slice a turn), for a FirstRowsLoad's load.
inline QCoro::Task<void> untilHolds(std::function<bool()> cond)
{
    while (!cond())
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// Runs the task that start() returns on the event loop and measures the longest gap between ticks of
// a 5 ms timer: the longest stall of the UI thread meanwhile.
template <typename F>
double longestStallMs(F start)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    QCoro::waitFor(start());
    worst = std::max(worst, clock.elapsed() - last);
    return double(worst);
}

// The same measure around work already running on the event loop: the longest gap between ticks
// of a 5 ms timer from start() to stop().
class UiStallProbe {
public:
    UiStallProbe()
    {
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        cpu_ = qint64(threadCpuMs());
        ticker_.start();
    }
    void stop()
    {
        tick();
        ticker_.stop();
    }
    qint64 longestStallMs() const { return worst_; }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        const qint64 cpu = qint64(threadCpuMs());
        if (now - last_ > 40 && qEnvironmentVariableIsSet("KAVELO_BENCH_STALLS"))
            std::fprintf(stderr, "stall %lld ms ending at %lld ms, UI thread on the processor %lld ms of it\n", static_cast<long long>(now - last_),
                         static_cast<long long>(now), static_cast<long long>(cpu - cpu_));
        cpu_ = cpu;
        worst_ = std::max(worst_, now - last_);
        last_ = now;
    }
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_ = 0, worst_ = 0, cpu_ = 0;
};

// A report screen's load beside the same rows read by hand on the same file, each run once in turn
// (timeOnceInTurn) `runs` times (fewer where they do not fit, benchAnotherRun): the load timed to its first rows (the first turn of the event loop
// at which shown() holds), to its end, and the longest stall of the UI thread meanwhile; the rows
// it loaded (a count and a figure summed over them) against the hand read's (a difference fails the
// bench). Reports "<name>: first rows by hand (raw SQL)", "<name>: time to first rows" (500 ms),
// "<name>: time to complete" (2,000 ms unless the load names its own) and "<name>: longest UI stall
// while it fills" (50 ms).
struct FirstRowsLoad {
    QString name, size;
    int runs = benchFirstLookRuns(); // fewer where they do not fit (benchAnotherRun)
    std::function<void()> clear;                       // empties what the screen shows
    std::function<QCoro::Task<void>()> load;
    std::function<bool()> shown;                       // the first rows are on screen
    std::function<std::pair<long long, double>()> loaded; // rows and their figure, after the load
    // The same from the hand-written read: the rows of `byHand` and the sum of its column `figure`.
    std::function<std::pair<long long, double>()> byHand;
    // Where the first rows are not yet the whole: what the screen had at its first rows (checked
    // against byHand's), and the whole read by hand (checked against `loaded`; its time the baseline
    // of the time to complete, "<name>: whole by hand (raw SQL)"), run in turn with the two others.
    std::function<std::pair<long long, double>()> firstLoaded;
    std::function<std::pair<long long, double>()> wholeByHand;
    double completeTargetMs = 2000; // the target of "<name>: time to complete"
};

// The rows a statement reads and the sum of one of its columns.
inline std::pair<long long, double> rowsAndSum(const std::function<syncdb::Rows()> &read, const QString &column)
{
    const syncdb::Rows found = read();
    double sum = 0;
    for (const syncdb::Row &row : found)
        sum += row.value(column).toDouble();
    return {found.size(), sum};
}

inline void firstRowsAgainstRaw(const FirstRowsLoad &l)
{
    std::vector<double> raw, ours, first, complete, stalls, wholeRaw;
    std::pair<long long, double> hand{-1, 0}, got{-2, 0}, gotFirst{-2, 0}, wholeHand{-1, 0};
    QObject context;
    const auto wholeByHand = [&] {
        QElapsedTimer t;
        t.start();
        wholeHand = l.wholeByHand();
        wholeRaw.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, l.runs, since); ++k) {
        if (l.wholeByHand && k % 2 == 1)
            wholeByHand();
        const auto run = [&](int) {
            l.clear();
            UiStallProbe probe;
            QElapsedTimer clock;
            bool done = false;
            double firstMs = -1;
            clock.start();
            probe.start();
            QCoro::connect(l.load(), &context, [&done] { done = true; });
            turnUntil([&] {
                if (firstMs < 0 && l.shown()) {
                    firstMs = double(clock.nsecsElapsed()) / 1e6;
                    if (l.firstLoaded)
                        gotFirst = l.firstLoaded();
                }
                return done;
            });
            probe.stop();
            complete.push_back(double(clock.nsecsElapsed()) / 1e6);
            first.push_back(firstMs >= 0 || !l.shown() ? firstMs : complete.back());
            stalls.push_back(double(probe.longestStallMs()));
            got = l.loaded();
        };
        timeOnceInTurn(k, [&](int) { hand = l.byHand(); }, raw, run, ours);
        if (l.wholeByHand && k % 2 == 0)
            wholeByHand();
    }
    const auto same = [&l](const QString &what, std::pair<long long, double> a, std::pair<long long, double> b) {
        benchCheckCount(l.name + QStringLiteral(": ") + what + QStringLiteral(" against the rows read by hand"), a.first, b.first);
        benchCheck(std::abs(a.second - b.second) <= 1e-6 * std::max(1.0, std::abs(b.second)),
                   l.name + QStringLiteral(": the %1' figure %2 differs from the hand read's %3").arg(what).arg(a.second).arg(b.second));
    };
    if (l.wholeByHand) {
        same(QStringLiteral("first rows shown"), gotFirst, hand);
        same(QStringLiteral("rows loaded"), got, wholeHand);
    } else {
        same(QStringLiteral("rows loaded"), got, hand);
    }
    benchCheck(std::all_of(first.begin(), first.end(), [](double ms) { return ms >= 0; }), l.name + QStringLiteral(": no rows shown"));
    const QString baseline = l.name + QStringLiteral(": first rows by hand (raw SQL)");
    reportFigure(figureOf(baseline, l.size, raw));
    QString wholeBaseline = baseline;
    if (l.wholeByHand) {
        wholeBaseline = l.name + QStringLiteral(": whole by hand (raw SQL)");
        reportFigure(figureOf(wholeBaseline, l.size, wholeRaw));
    }
    reportFigure(figureOf(l.name + QStringLiteral(": time to first rows"), l.size, first, 500, baseline));
    reportFigure(figureOf(l.name + QStringLiteral(": time to complete"), l.size, complete, l.completeTargetMs, wholeBaseline));
    reportFigure(figureOf(l.name + QStringLiteral(": longest UI stall while it fills"), l.size, stalls, 50));
}

// Draws one label off screen. The running application has drawn its shell's text long before any report
// opens, so the one-time start of the text machinery (the font database, the first glyphs shaped) belongs
// to start-up, not to the first widget a bench times: a bench that builds widgets without having shown any
// calls this first.
inline void drawTextOnce()
{
    QLabel label(QStringLiteral("12:00 - 1:00 AM \u0661\u0662:\u0660\u0660 Öğle"));
    label.resize(label.sizeHint());
    QPixmap pixmap(label.size());
    label.render(&pixmap);
}
