#pragma once

// The program scripts/run starts, as a new user meets it: the stand-in server with the demo seed on
// loopback ports of its own (told to the dev program, so that a run beside another never meets its
// stand-in), an Xvfb of the test's own with a session bus (so that the program's
// controls can be found where they are drawn, through the accessibility service), a fresh home
// whose introduction was seen, and build/bin/kavelo on that screen. Driven with XTest.

#include "accessible_tree.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/x_program.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace xserver {

class RunningProgram {
public:
    static constexpr const char *kDemoManager = "manager@demo.kavelo.test";
    static constexpr const char *kDemoPassword = "Kavelo-Demo-2026";

    // The path of a URL of the dev environment file (where the dev program finds the stand-in's API and
    // sync service), on a loopback port free at the moment.
    static std::pair<int, QString> devEndpoint(const char *key, QTcpServer &holder)
    {
        QFile file(QStringLiteral(KAVELO_SOURCE_DIR "/app/assets/.env.dev"));
        if (!file.open(QIODevice::ReadOnly))
            return {0, {}};
        const QRegularExpression line(QStringLiteral("^%1=\\S+?:(\\d+)(/\\S*)?\\s*$").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromUtf8(file.readAll()));
        if (!match.hasMatch() || !holder.listen(QHostAddress::LocalHost, 0))
            return {0, {}};
        return {holder.serverPort(), match.captured(2)};
    }
    static bool answers(int port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket.waitForConnected(200);
    }
    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Both ports are held while they are chosen, so that the two differ; the stand-in takes them at once.
    RunningProgram()
    {
        QTcpServer restHolder, syncHolder;
        rest_ = devEndpoint("API_BASE_URL", restHolder);
        sync_ = devEndpoint("POWERSYNC_URL", syncHolder);
    }
    ~RunningProgram()
    {
        stop(program_);
        stop(standin_);
        tree_.reset();
        bus_.reset();
        x_.reset();
        server_.reset();
    }
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // Empty when it can run here, else why not (the test skips, or fails where the run requires Xvfb).
    QString unavailable() const
    {
        if (QString::fromLatin1(KAVELO_BUILT_FLAVOR) != QLatin1String("dev"))
            return QStringLiteral("the program of this build talks to the pharmacy server, not the stand-in");
        if (rest_.first <= 0 || sync_.first <= 0)
            return QStringLiteral("no address in the dev environment file, or no free loopback port");
        for (const char *tool : {"Xvfb", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool));
        return {};
    }

    // Starts everything up to the program's first window; false with the reason in error().
    bool start(QSize screen)
    {
        screen_ = screen;
        QDir().mkpath(home_.documents());
        QFile seen(QDir(home_.documents()).filePath(QStringLiteral("kavelo_dev.gs")));
        if (!seen.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("the settings file could not be written"));
        seen.write(R"({"onBoardingOpened":true})");
        seen.close();

        standin_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standin_.start(QStringLiteral(KAVELO_BIN_DIR "/kavelo-standin"),
                       {QStringLiteral("--data"), data_.filePath(QStringLiteral("standin")), QStringLiteral("--seed"),
                        QStringLiteral(KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json"), QStringLiteral("--rest-port"),
                        QString::number(rest_.first), QStringLiteral("--sync-port"), QString::number(sync_.first),
                        QStringLiteral("--rest-prefix"), rest_.second, QStringLiteral("--sync-prefix"), sync_.second});
        if (!standin_.waitForStarted(10'000))
            return fail(QStringLiteral("the stand-in did not start"));

        server_ = std::make_unique<OwnXvfb>(screen);
        if (!server_->running())
            return fail(server_->error());
        x_ = std::make_unique<XClient>(server_->display());
        if (!x_->connected())
            return fail(QStringLiteral("no connection to the X server"));
        bus_ = std::make_unique<OwnSessionBus>(server_->display());
        if (!bus_->running())
            return fail(bus_->error());
        if (!QTest::qWaitFor([this] { return answers(rest_.first); }, 30'000 * kaveloTimeScale()))
            return fail(QStringLiteral("the stand-in does not answer"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server_->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
        env.insert(QStringLiteral("KAVELO_DEV_API_BASE_URL"), QStringLiteral("http://127.0.0.1:%1%2").arg(rest_.first).arg(rest_.second));
        env.insert(QStringLiteral("KAVELO_DEV_POWERSYNC_URL"), QStringLiteral("http://127.0.0.1:%1%2").arg(sync_.first).arg(sync_.second));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(KAVELO_BIN_DIR "/kavelo"), {});
        if (!program_.waitForStarted(10'000))
            return fail(QStringLiteral("the program did not start"));

        std::optional<QDBusConnection> a11y;
        if (!QTest::qWaitFor([&] { return (a11y = bus_->accessibilityBus()).has_value(); }, 30'000 * kaveloTimeScale()))
            return fail(QStringLiteral("no accessibility bus on the session bus"));
        tree_ = std::make_unique<AccessibleTree>(*a11y);
        if (!QTest::qWaitFor([&] { return findApplication(); }, 60'000 * kaveloTimeScale()))
            return fail(QStringLiteral("the program never joined the accessibility service"));
        return true;
    }

    QString error() const { return error_; }
    XClient &x() { return *x_; }
    const AccessibleTree &tree() const { return *tree_; }
    const Accessible &application() const { return application_; }

    // Waits for a shown control whose name contains the text and gives its rectangle on the screen.
    QRect waitForShown(const QString &text, int ms, bool buttonsOnly = true) const
    {
        QRect found;
        QTest::qWaitFor(
            [&] {
                // Inside the window: a control scrolled out of its view reports where it would stand.
                const QRect window = mainWindow();
                for (const QRect &r : tree_->shown(application_, text, buttonsOnly))
                    if (window.contains(r.center())) {
                        found = r;
                        return true;
                    }
                return false;
            },
            ms * kaveloTimeScale());
        return found;
    }
    // The program's main window on the screen.
    QRect mainWindow() const
    {
        for (const Accessible &w : tree_->children(application_))
            if (const QRect r = tree_->extents(w); r.width() >= 800 && r.height() >= 500)
                return r;
        return {};
    }
    // The shown controls with a name, for a failure's message.
    std::string described() const { return tree_ ? tree_->describe(application_).toStdString() : std::string(); }

    // The whole screen saved where a person can look at it; the message names the file.
    std::string shot(const QString &name) const
    {
        const QString folder = QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (x_)
            x_->grab(QRect(QPoint(0, 0), screen_)).save(path);
        return "the screen: " + path.toStdString();
    }
    // What the program wrote to its console so far.
    std::string output() { return program_.readAll().toStdString(); }

private:
    bool fail(const QString &why)
    {
        error_ = why;
        return false;
    }
    bool findApplication()
    {
        for (const Accessible &app : tree_->applications())
            if (tree_->name(app).contains(QLatin1String("kavelo"), Qt::CaseInsensitive) || tree_->children(app).size() > 0) {
                application_ = app;
                return true;
            }
        return false;
    }

    TempHome home_;
    QTemporaryDir data_;
    std::pair<int, QString> rest_, sync_;
    QProcess standin_, program_;
    std::unique_ptr<OwnXvfb> server_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<OwnSessionBus> bus_;
    std::unique_ptr<AccessibleTree> tree_;
    Accessible application_;
    QSize screen_{1600, 1000};
    QString error_;
};

} // namespace xserver
