// Process start to the first frame of the root view. Run with KAVELO_BENCH_T0 set to the wall-clock
// time in nanoseconds taken just before the program was started, e.g.
//   KAVELO_BENCH_T0=$(date +%s%N) QT_QPA_PLATFORM=offscreen build-release/bin/bench_startup_first_frame
// Prints the milliseconds to the first frame and the resident memory at that moment (and, with
// KAVELO_BENCH_FIGURES set, appends them as a figure, as scripts/bench runs it), then quits.
#include "bench_report.h"
#include "host_main.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavelo"));
    QApplication::setOrganizationName(QStringLiteral("Kavelo"));
    const qint64 t0 = qEnvironmentVariableIsSet("KAVELO_BENCH_T0") ? qgetenv("KAVELO_BENCH_T0").toLongLong() : 0;

    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != QLatin1String("Kavelo"))
                continue;
            const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            const double ms = t0 ? (now - t0) / 1e6 : -1.0;
            const double residentMb = residentKilobytes() / 1024.0;
            std::printf("first_frame_ms %.1f rss_mb %.1f\n", ms, residentMb);
            std::fflush(stdout);
            // A figure for scripts/bench, which gives the moment the process was started.
            if (t0)
                reportFigure(BenchFigure{QStringLiteral("process start to the first frame of the root view"),
                                         QStringLiteral("%1 MB resident").arg(residentMb, 0, 'f', 1), ms, std::nullopt, std::nullopt, {}});
            probe.stop();
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
            return;
        }
    });
    probe.start();
    return runHost(QCoreApplication::applicationDirPath(), {});
}
