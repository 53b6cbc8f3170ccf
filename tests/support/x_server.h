#pragma once

// Cases that must paint on a real X server (Xvfb, without a compositing manager) rather than on the
// offscreen platform: a test starts Xvfb and runs its own program again on it, with the xcb platform,
// as a child that registers those cases only when the child's variable is set. And what a window
// shows on that server: a grab of the screen, the share of it that matches what the widget paints,
// how many pixels of text it holds.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/eventually.h"

#include <algorithm>
#include <cstdlib>

// Starts Xvfb with one screen of the given size, runs this program on it with the xcb platform, the
// child variable set and the filter given, and expects the child to end within the time given (times
// the tests' time scale), having run at least one case, passing every case it ran and skipping none.
// Where Xvfb is not installed the calling case is skipped, except where the run requires it
// (KAVELO_REQUIRE_XVFB set, as scripts/test sets it once scripts/setup has installed it): there it
// fails.
#define KAVELO_RUN_CHILD_ON_XVFB(childVariable, filter, screenSize, waitMs)                                                        \
    do {                                                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {                                                   \
            if (!qEnvironmentVariableIsEmpty("KAVELO_REQUIRE_XVFB"))                                                              \
                FAIL() << "Xvfb is not installed, and this run requires it (scripts/setup installs it)";                          \
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";                                                  \
        }                                                                                                                          \
        xserver::runChildOnXvfb(childVariable, filter, screenSize, waitMs);                                                        \
    } while (false)

namespace xserver {

// How many cases a child's GoogleTest output says it ran ("[==========] 3 tests from 1 test suite
// ran."), or -1 when it says none of that.
inline int casesRun(const QByteArray &output)
{
    static const QRegularExpression ran(QStringLiteral(R"(\[==========\] (\d+) tests? from .* ran\.)"));
    const QRegularExpressionMatch m = ran.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Xvfb on a display it chooses free itself (-displayfd: it writes the number on the descriptor given,
// here its output, once it listens), so that two runs beside each other never take the same one.
inline int startXvfb(QProcess &server, QSize screen, int waitMs)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(waitMs))
        return -1;
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && server.state() == QProcess::Running && waited.elapsed() < waitMs)
        if (server.waitForReadyRead(int(std::max<qint64>(1, waitMs - waited.elapsed()))))
            said += server.readAllStandardOutput();
    bool ok = false;
    const int display = said.trimmed().toInt(&ok);
    return ok ? display : -1;
}

inline void runChildOnXvfb(const char *childVariable, const char *filter, QSize screen, int waitMs)
{
    const int scale = kaveloTimeScale();
    QProcess server;
    const int display = startXvfb(server, screen, 10'000 * scale);
    ASSERT_GE(display, 0) << "Xvfb did not say its display: " << server.readAllStandardError().toStdString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
    const bool finished = child.waitForFinished(waitMs * scale);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child ran its cases on the X server: at least one, and none of them passed over its check.
    EXPECT_GE(casesRun(output), 1) << "the child on Xvfb ran no case (filter " << filter << ")\n" << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

inline int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The screen's pixels where the widget stands, as the X server shows them (pop-ups and overlays
// above it included), at the widget's size.
inline QImage shownOnScreen(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage().scaled(widget->size());
}

// The colour most pixels of the image have (its ground), and how many pixels lie far from it: a
// region that paints text, a picture or a control has many; an empty box, none.
inline QRgb groundColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground, -1))
            ground = it.key();
    return ground;
}
inline int inkPixels(const QImage &image, int farFromGround = 200)
{
    const QRgb ground = groundColour(image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += colourDistance(image.pixel(x, y), ground) > farFromGround;
    return ink;
}

// What a window shows on the screen against what it paints itself (its own grab, laid on white
// where it leaves its background see-through, as a screen that composes would show it): the share
// of its pixels the screen shows alike, and how many pixels of text it paints.
struct OnScreen {
    double alike = 0;
    int textPixels = 0;
    QSize size;
};

inline OnScreen compareWithScreen(QWidget *widget)
{
    OnScreen out;
    QImage painted(widget->size() * widget->devicePixelRatioF(), QImage::Format_ARGB32);
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        p.drawPixmap(0, 0, widget->grab());
    }
    painted = painted.scaled(widget->size());
    const int text = inkPixels(painted);
    for (int attempt = 0; attempt < 50; ++attempt) {
        QCoreApplication::processEvents();
        const QImage shown = shownOnScreen(widget);
        int same = 0;
        const int w = std::min(shown.width(), painted.width()), h = std::min(shown.height(), painted.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                same += colourDistance(shown.pixel(x, y), painted.pixel(x, y)) < 60;
        out = OnScreen{painted.width() * painted.height() > 0 ? double(same) / (painted.width() * painted.height()) : 0, text,
                       shown.size()};
        if (out.alike > 0.9)
            break;
        QTest::qWait(20); // the server draws a window in its own time
    }
    return out;
}

// The window shows on the screen what it paints, and it paints text.
inline void expectReadableOnScreen(QWidget *widget, const char *what)
{
    ASSERT_NE(widget, nullptr) << what;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget->window())) << what;
    const OnScreen seen = compareWithScreen(widget);
    EXPECT_GT(seen.textPixels, 30) << what << ": it paints no text";
    EXPECT_GT(seen.alike, 0.9) << what << ": the screen does not show what it paints (" << seen.size.width() << "x"
                               << seen.size.height() << ")";
}

// The whole screen, saved where a person can look at it (a failed case names the file).
inline QString saveScreen(const QString &name)
{
    const QString folder = QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    return path;
}

} // namespace xserver
