/*
 * Tests the desktop host from argument conversion and window sizes up to complete runs of runHost.
 * The first cases call plain functions, while the window cases load the fake application from
 * FAKE_PROGRAM_DIR and read the properties it leaves on its fake_root label. A property therefore
 * proves the whole way from the host through the application and the method channel to a plugin
 * and back. The first frame and the plugin answers arrive through the event loop, so they are
 * awaited. The media case changes the process environment and puts it back after each round.
 */
#include "engine_window.h"
#include "host_arguments.h"
#include "host_main.h"
#include "window_metrics.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "support/eventually.h"

#include <gtest/gtest.h>

// The program name is dropped and an argument that cannot be converted becomes an empty string,
// not a gap. Four entries give three results, with the Turkish one still at index 2. An empty list
// is accepted too, though it has no program name to drop.
TEST(EntryArguments, Utf16ArgumentsBecomeUtf8WithoutProgramName)
{
    const std::u16string program = u"C:\\Kavelo\\kavelo.exe";
    const std::u16string arabicPath = u"D:\\صيدلية\\ملف.txt";
    const std::u16string turkish = u"--dil=Türkçe";
    std::u16string lone = u"ab";
    lone.push_back(char16_t(0xD800)); // a lone high surrogate cannot be converted
    const auto out = entryArgumentsFromUtf16({program, arabicPath, lone, turkish});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "D:\\صيدلية\\ملف.txt");
    EXPECT_EQ(out[1], "");
    EXPECT_EQ(out[2], "--dil=Türkçe");
    EXPECT_TRUE(entryArgumentsFromUtf16({}).empty());
    EXPECT_TRUE(entryArgumentsFromUtf16({program}).empty());
}

// The bytes FF and FE cannot occur in UTF-8, so that argument becomes empty while "plain" keeps
// its position. The count of 4 includes the program name.
TEST(EntryArguments, ByteArgumentsAreCheckedAsUtf8)
{
    const char *argv[] = {"/opt/kavelo/kavelo", "/home/ü/صيدلية", "\xff\xfe", "plain"};
    const auto out = entryArgumentsFromBytes(4, argv);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "/home/ü/صيدلية");
    EXPECT_EQ(out[1], "");
    EXPECT_EQ(out[2], "plain");
}

TEST(WindowMetrics, GeometryAndMinimumFollowTheScale)
{
    EXPECT_EQ(WindowMetrics::initialGeometry(1.0), QRect(10, 10, 1280, 720));
    EXPECT_EQ(WindowMetrics::initialGeometry(1.5), QRect(15, 15, 1920, 1080));
    // 10 × 1.25 is 12.5, and the position comes out as 12.
    EXPECT_EQ(WindowMetrics::initialGeometry(1.25), QRect(12, 12, 1600, 900));

    struct Case {
        double scale;
        std::optional<QSize> work;
        QSize expected;
    };
    // The minimum is 1200 × 720 times the scale, and each side is then cut to the work area
    // separately. At 1.25 that is 1500 × 900, and a work area of 1500 × 860 cuts the height alone.
    // Without a known work area nothing is cut: 1.75 gives 2100 × 1260.
    const Case cases[] = {
        {1.5, QSize(3840, 2100), QSize(1800, 1080)},
        {1.0, QSize(1366, 728), QSize(1200, 720)},
        {1.0, QSize(1024, 600), QSize(1024, 600)},
        {1.0, QSize(1920, 700), QSize(1200, 700)},
        {1.75, std::nullopt, QSize(2100, 1260)},
        {1.25, QSize(1500, 860), QSize(1500, 860)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowMetrics::minimumTrackingSize(c.scale, c.work), c.expected) << c.scale;
}

namespace {
// runHost makes its window itself and hands out no pointer, so the window is looked up among the
// top-level widgets. The result is null as long as none exists.
EngineWindow *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<EngineWindow *>(w))
            return e;
    return nullptr;
}
} // namespace

TEST(EngineWindow, HiddenUntilFirstFrameThenShowsTheAppAndReachesPlugins)
{
    engine::EngineProject project = engine::EngineProject::fromProgramDir(QStringLiteral(FAKE_PROGRAM_DIR));
    project.dartEntrypointArguments = {"--a", "صيدلية"};
    EngineWindow window(project);
    ASSERT_TRUE(window.create(QStringLiteral("Kavelo"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.isVisible());
    // create() leaves the window hidden; it appears once the event loop has brought the first
    // frame.
    ASSERT_EVENTUALLY(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kavelo"));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    // 1200 x 720, cut to the work area of the (small) offscreen screen.
    const QSize work = window.screen()->availableGeometry().size();
    EXPECT_EQ(window.minimumSize(), QSize(std::min(1200, work.width()), std::min(720, work.height())));
    auto *root = window.findChild<QLabel *>(QStringLiteral("fake_root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("entryArguments").toStringList(), (QStringList{QStringLiteral("--a"), QStringLiteral("صيدلية")}));
    // The entry arguments are set while the application starts, but the permission comes back over
    // the channel and has to be awaited.
    ASSERT_EVENTUALLY((root->property("permission").toString()) == (QStringLiteral("granted")));
}

// Qt Multimedia ends the program when it cannot load its backend, and GStreamer without its
// plugins crashes a player being made: the host still starts, and the audio channel says so.
TEST(EngineWindow, StartsAndAudioAnswersUnavailableWithoutAWorkingMediaBackend)
{
    QTemporaryDir noPlugins;
    ASSERT_TRUE(noPlugins.isValid());
    using Environment = QList<QPair<const char *, QByteArray>>;
    const QList<Environment> environments = {
        {{"QT_MEDIA_BACKEND", "nothing"}},
        // GStreamer starts once per process: this case comes after every other use of it.
        {{"QT_MEDIA_BACKEND", "gstreamer"},
         {"GST_PLUGIN_SYSTEM_PATH_1_0", noPlugins.path().toUtf8()},
         {"GST_PLUGIN_PATH_1_0", {}},
         {"GST_REGISTRY_1_0", noPlugins.filePath(QStringLiteral("registry.bin")).toUtf8()}},
    };
    for (const Environment &environment : environments) {
        // An unset variable is kept as nullopt, apart from one that is set but empty, so that the
        // restore can unset the one and set the other.
        QList<QPair<const char *, std::optional<QByteArray>>> saved;
        for (const auto &[name, value] : environment) {
            saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            // An empty value in the table means that the variable is removed for this round.
            value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
        }
        {
            // The inner block destroys the window while the changed environment still holds; the
            // variables are put back after it.
            engine::EngineProject project = engine::EngineProject::fromProgramDir(QStringLiteral(FAKE_PROGRAM_DIR));
            project.dartEntrypointArguments = {"--play", KAVELO_SOURCE_DIR "/README.md"};
            EngineWindow window(project);
            ASSERT_TRUE(window.create(QStringLiteral("Kavelo"), QPoint(10, 10), QSize(1280, 720)));
            ASSERT_EVENTUALLY(window.isVisible());
            auto *root = window.findChild<QLabel *>(QStringLiteral("fake_root"));
            ASSERT_NE(root, nullptr);
            ASSERT_EVENTUALLY(root->property("audio").toString() == QStringLiteral("unavailable"));
        }
        for (const auto &[name, value] : saved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }
}

TEST(HostMain, ExitCodeZeroAfterNormalEnd)
{
    // The timer is started before runHost but can fire only once an event loop runs. It repeats
    // because the window may not be there or visible on the first ticks, and closing it is what
    // lets runHost return.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (EngineWindow *w = mainWindow(); w && w->isVisible())
            w->close();
    });
    closer.start();
    EXPECT_EQ(runHost(QStringLiteral(FAKE_PROGRAM_DIR), {}), 0);
}

TEST(HostMain, ExitCodeOneWhenTheViewCannotBeCreated)
{
    testing::internal::CaptureStderr();
    const int code = runHost(QStringLiteral(KAVELO_TEST_BINARY_DIR "/no_such_program"), {});
    // Fetching the text also ends the capture, so the messages of the checks below go to the real
    // error stream.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("Failed to create view controller."), std::string::npos);
}
