// The pop-ups of the program itself as the user sees them: the program scripts/run starts
// (build/bin/kavelo with the application library it loads) runs on an Xvfb of the test's own with the
// stand-in server, a fresh home and the introduction seen, on a plain X server and under a
// compositing manager. It is driven with real key presses (XTest) and the screen's pixels are read
// where each pop-up opens: the sign-in field's menu and the language list must show their items on a
// light ground, never a black box.
#include "running_program.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/x_program.h"
#include "support/x_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

constexpr const char *kDemoManager = "manager@demo.kavelo.test";
constexpr const char *kDemoPassword = "Kavelo-Demo-2026";

// The path of a URL of the dev environment file (where the dev program finds the stand-in's API and
// sync service; their ports are the test's own).
QString devPath(const char *key)
{
    QFile file(QStringLiteral(KAVELO_SOURCE_DIR "/app/assets/.env.dev"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression line(QStringLiteral("^%1=\\S+?:(\\d+)(/\\S*)?\\s*$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(2) : QString();
}

// Two loopback ports free at the moment, told apart (the stand-in takes them at once): so that a run
// beside another (the suite's and the shuffled run at the same time) never meets its stand-in.
std::pair<int, int> freePorts()
{
    QTcpServer first, second;
    if (!first.listen(QHostAddress::LocalHost, 0) || !second.listen(QHostAddress::LocalHost, 0))
        return {0, 0};
    return {first.serverPort(), second.serverPort()};
}

using xserver::RunningProgram;

// What the screen shows in a pop-up's place: its ground (the colour most of its pixels have) and
// how many pixels stand far from it (its items' text).
struct PopupPixels {
    QRgb ground = 0;
    int ink = 0;
    bool readable() const { return qRed(ground) + qGreen(ground) + qBlue(ground) > 600 && ink > 80; }
};

class PopupsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QString::fromLatin1(KAVELO_BUILT_FLAVOR) != QLatin1String("dev"))
            GTEST_SKIP() << "the program of this build talks to the pharmacy server, not the stand-in";
        rest_.second = devPath("API_BASE_URL");
        sync_.second = devPath("POWERSYNC_URL");
        ASSERT_FALSE(rest_.second.isEmpty()) << "no API address in app/assets/.env.dev";
    }
    void TearDown() override { stopAll(); }
    void stopAll()
    {
        RunningProgram::stop(program_);
        RunningProgram::stop(compositor_);
        RunningProgram::stop(standin_);
        x_.reset();
        server_.reset();
        home_.reset();
        data_.reset();
    }

    // A fresh home whose introduction pages were seen, the stand-in, the X server (with a compositing
    // manager when asked) and the program on it, up to its sign-in page.
    void start(bool composing)
    {
        stopAll();
        home_.emplace();
        data_.emplace();
        const TempHome &home = *home_;
        // Ports of this start's own, which the program is told (read by the dev flavour only).
        std::tie(rest_.first, sync_.first) = freePorts();
        ASSERT_GT(rest_.first, 0);
        ASSERT_GT(sync_.first, 0);
        // Written where this version and older ones both read it.
        QDir().mkpath(home.documents());
        QFile seen(QDir(home.documents()).filePath(QStringLiteral("kavelo_dev.gs")));
        ASSERT_TRUE(seen.open(QIODevice::WriteOnly));
        seen.write(R"({"onBoardingOpened":true})");
        seen.close();

        standin_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standin_.start(QStringLiteral(KAVELO_BIN_DIR "/kavelo-standin"),
                       {QStringLiteral("--data"), data_->filePath(QStringLiteral("standin")), QStringLiteral("--seed"),
                        QStringLiteral(KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json"), QStringLiteral("--rest-port"),
                        QString::number(rest_.first), QStringLiteral("--sync-port"), QString::number(sync_.first),
                        QStringLiteral("--rest-prefix"), rest_.second, QStringLiteral("--sync-prefix"), sync_.second});
        ASSERT_TRUE(standin_.waitForStarted(10'000));

        server_ = std::make_unique<xserver::OwnXvfb>(QSize(1920, 1080));
        if (!server_->running() && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            // A run that requires Xvfb (scripts/test sets KAVELO_REQUIRE_XVFB) fails rather than skips.
            if (!qEnvironmentVariableIsEmpty("KAVELO_REQUIRE_XVFB"))
                FAIL() << "Xvfb is not installed, and this run requires it: " << server_->error().toStdString();
            GTEST_SKIP() << server_->error().toStdString();
        }
        ASSERT_TRUE(server_->running()) << server_->error().toStdString();
        x_ = std::make_unique<xserver::XClient>(server_->display());
        ASSERT_TRUE(x_->connected());
        if (composing) {
            const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
            ASSERT_FALSE(xcompmgr.isEmpty()) << "xcompmgr is not installed (scripts/setup installs it)";
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), server_->display());
            compositor_.setProcessEnvironment(env);
            compositor_.start(xcompmgr, {});
            ASSERT_TRUE(compositor_.waitForStarted(10'000));
            ASSERT_EVENTUALLY(x_->composited());
        }
        ASSERT_EVENTUALLY_WITHIN(RunningProgram::answers(rest_.first), 30'000);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server_->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KAVELO_DEV_API_BASE_URL"), QStringLiteral("http://127.0.0.1:%1%2").arg(rest_.first).arg(rest_.second));
        env.insert(QStringLiteral("KAVELO_DEV_POWERSYNC_URL"), QStringLiteral("http://127.0.0.1:%1%2").arg(sync_.first).arg(sync_.second));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(KAVELO_BIN_DIR "/kavelo"), {});
        ASSERT_TRUE(program_.waitForStarted(10'000));
        // The sign-in page: its cover picture fills the window's far half with the brand's blue.
        const bool signIn = QTest::qWaitFor([this] { return signInShown(); }, 60'000 * kaveloTimeScale());
        ASSERT_TRUE(signIn) << "the sign-in page did not come; " << shot("sign-in") << "\n"
                            << program_.readAll().toStdString();
    }

    QRect mainWindow() const
    {
        for (const auto &w : x_->shownWindows())
            if (!w.overrideRedirect && w.rect.width() >= 800 && w.rect.height() >= 500)
                return w.rect;
        return {};
    }
    bool signInShown() const
    {
        const QRect window = mainWindow();
        if (window.isEmpty())
            return false;
        const QImage half = x_->grab(QRect(window.center().x() + 40, window.top() + 40, window.width() / 2 - 80, window.height() - 80));
        int blue = 0;
        for (int y = 0; y < half.height(); y += 4)
            for (int x = 0; x < half.width(); x += 4) {
                const QRgb p = half.pixel(x, y);
                blue += qBlue(p) > 150 && qRed(p) < 60;
            }
        return blue * 16 > half.width() * half.height() / 2;
    }
    // Inside the first field of the sign-in form: the first wide run of white (a field's ground) on
    // the page's grey in the form's half of the window.
    QPoint firstField() const
    {
        const QRect window = mainWindow();
        const QRect form(window.left(), window.top(), window.width() / 2, window.height());
        const QImage shown = x_->grab(form);
        for (int y = 0; y < shown.height(); ++y) {
            int run = 0;
            for (int x = 0; x < shown.width(); ++x) {
                run = (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? run + 1 : 0;
                if (run > shown.width() / 2)
                    return form.topLeft() + QPoint(x - run / 2, y + 8);
            }
        }
        return {};
    }
    // The pop-up window on the screen, if one is open.
    QRect popup() const
    {
        const QList<xserver::XClient::Shown> shown = x_->shownWindows();
        for (auto w = shown.crbegin(); w != shown.crend(); ++w) // the one opened last stands on top
            if (w->overrideRedirect && w->rect.width() > 20 && w->rect.height() > 20)
                return w->rect;
        return {};
    }
    PopupPixels pixelsOf(const QRect &rect) const
    {
        const QImage shown = x_->grab(rect.adjusted(2, 2, -2, -2));
        return PopupPixels{xserver::groundColour(shown), xserver::inkPixels(shown)};
    }
    // Waits a while for the pop-up to paint its items, as a user would, and says what it shows.
    PopupPixels settledPixels(const QRect &rect) const
    {
        PopupPixels seen;
        QTest::qWaitFor([&] { return (seen = pixelsOf(rect)).readable(); }, 5000 * kaveloTimeScale());
        return seen;
    }
    std::string shot(const QString &name) const
    {
        const QString folder = QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (x_)
            x_->grab(QRect(0, 0, 1920, 1080)).save(path);
        return "the screen: " + path.toStdString();
    }
    void expectReadable(const QRect &rect, const QString &what)
    {
        const PopupPixels seen = settledPixels(rect);
        EXPECT_TRUE(seen.readable()) << what.toStdString() << " at " << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                     << rect.height() << ": ground #" << std::hex << (seen.ground & 0xFFFFFF) << std::dec << ", "
                                     << seen.ink << " pixels of text; " << shot(QString(what).remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // Each try presses the keys, then waits a little for a pop-up to open.
    template <typename Keys>
    QRect openPopup(Keys keys, int tries)
    {
        for (int i = 0; i < tries; ++i) {
            keys();
            QRect shown;
            if (QTest::qWaitFor([&] { return !(shown = popup()).isEmpty(); }, 1500 * kaveloTimeScale()))
                return shown;
        }
        return {};
    }

    void run(bool composing)
    {
        start(composing);
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString where = composing ? QStringLiteral("-composing") : QStringLiteral("-plain");
        // A right click in the email field opens its menu.
        QPoint field;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(field = firstField()).isNull(); }, 10'000)) << shot("field" + where);
        const QRect menu = openPopup([&] { x_->click(field, 3); }, 3);
        ASSERT_FALSE(menu.isEmpty()) << "the field's menu did not open; " << shot("field-menu" + where);
        expectReadable(menu, "the field's menu" + where);
        x_->tap(xserver::kKeyEscape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup().isEmpty(); }, 5000));
        x_->click(field); // the email field takes the keys

        x_->type(QString::fromLatin1(kDemoManager));
        x_->tap(xserver::kKeyTab);
        x_->type(QString::fromLatin1(kDemoPassword));
        x_->tap(xserver::kKeyReturn);
        // The language page follows the sign-in; Tab reaches its list, alt+Down opens it.
        const QRect list = openPopup([&] { x_->tap(xserver::kKeyTab), x_->tapWith(xserver::kKeyAltLeft, xserver::kKeyDown); }, 40);
        ASSERT_FALSE(list.isEmpty()) << "the language list did not open; " << shot("language-list" + where);
        expectReadable(list, "the language list" + where);
    }

    std::optional<TempHome> home_;
    std::optional<QTemporaryDir> data_;
    std::pair<int, QString> rest_, sync_;
    QProcess standin_, compositor_, program_;
    std::unique_ptr<xserver::OwnXvfb> server_;
    std::unique_ptr<xserver::XClient> x_;
};

} // namespace

// One case for both servers: the program talks to a stand-in on ports of the test's own.
TEST_F(PopupsOnScreen, TheProgramsPopUpsShowTheirItemsOnAPlainXServerAndUnderACompositingManager)
{
    for (const bool composing : {false, true}) {
        SCOPED_TRACE(composing ? "under a compositing manager" : "on a plain X server");
        run(composing);
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}
