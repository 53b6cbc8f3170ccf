#pragma once

// The synthetic export table of the export figures: Arabic names every third column, numbers
// elsewhere, and the matching Arabic headers.

#include "bench_database.h"

#include "core/platform/platform_channels.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline QList<QStringList> syntheticExportRows(int count, int columns)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << (c % 3 == 0 ? QStringLiteral("باراسيتامول %1").arg(r) : QStringLiteral("%1.%2").arg(r * 7 + c).arg(c));
        rows << row;
    }
    return rows;
}

inline QStringList syntheticExportHeaders(int columns)
{
    QStringList h;
    for (int c = 0; c < columns; ++c)
        h << QStringLiteral("العمود %1").arg(c + 1);
    return h;
}

// The main of a bench that exports: offscreen, with the documents folder in a throw-away home.
inline int exportBenchMain(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
    return benchExitCode();
}

// While it lives, the viewer that opens a written document answers at once.
class BenchDocumentViewer {
public:
    BenchDocumentViewer()
    {
        viewer_.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult r) { r.success(true); });
        PlatformChannels::setMessenger(&messenger_);
    }
    ~BenchDocumentViewer() { PlatformChannels::setMessenger(nullptr); }
    BenchDocumentViewer(const BenchDocumentViewer &) = delete;
    BenchDocumentViewer &operator=(const BenchDocumentViewer &) = delete;

private:
    engine::BinaryMessenger messenger_;
    engine::MethodChannel viewer_{&messenger_, QStringLiteral("kavelo/url_launcher")};
};
