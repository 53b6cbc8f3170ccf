#pragma once

// A figure beside its raw-SQL baseline on the same file, and the event-loop turn a screen figure
// waits for.

#include "bench_database.h"
#include "bench_report.h"

#include "services/sync/power_sync_manager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QString>
#include <QVariantList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

inline void rawRun(const QString &sql, const QVariantList &params)
{
    benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size());
}

// The figure and its raw-SQL baseline, run in turn (alternatedRunsMs); the ratio, when given, is the
// most the figure's median may be of the baseline's. Gives the figure.
inline BenchFigure pairWithRaw(const QString &measure, const QString &size, int runs, std::optional<double> ratio,
                               const std::function<void()> &ours, const std::function<void()> &raw, std::optional<double> targetMs = {})
{
    const QString baseline = measure + QStringLiteral(" (raw SQL)");
    auto [rawMs, oursMs] = alternatedRunsMs(runs, [&](int) { raw(); }, [&](int) { ours(); });
    const BenchFigure rawFigure = figureOf(baseline, size, std::move(rawMs));
    reportFigure(rawFigure);
    BenchFigure f = figureOf(measure, size, std::move(oursMs), targetMs, baseline);
    f.targetRatio = ratio;
    reportFigure(f);
    std::fprintf(stderr, "%-62s %.2fx the raw SQL", qUtf8Printable(measure), rawFigure.medianMs > 0 ? f.medianMs / rawFigure.medianMs : 0.0);
    if (ratio)
        std::fprintf(stderr, " (target %.1fx)", *ratio);
    std::fprintf(stderr, "\n");
    return f;
}

// Lets the event loop run what was posted: a screen's rebuild, the layout it asks for and the
// repaint of what changed.
inline void settleEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The name search typed into a field a letter at a time and taken back: "p" … "party 123" … "".
inline QStringList partyNameKeystrokes()
{
    return {"p", "pa", "par", "part", "party", "party ", "party 1", "party 12", "party 123", "party 12",
            "party 1", "party ", "party", "part", "par", "pa", "p", ""};
}

// Each text set in the field, rounds times over, timed until the screen has settled.
inline std::vector<double> timeKeystrokes(QLineEdit *field, const QStringList &typed, int rounds)
{
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            field->setText(text);
            settleEvents();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (qEnvironmentVariableIsSet("KAVELO_BENCH_KEYS"))
                std::fprintf(stderr, "\"%s\" %.2f ms\n", qUtf8Printable(text), ms.back());
        }
    }
    return ms;
}
