#pragma once

// Where the running program draws its controls, as the desktop's accessibility service (AT-SPI, the
// bus a screen reader reads) tells it: a session bus of the test's own, on which the accessibility
// bus starts when first asked, and a walk through the program's tree of controls to the shown one
// with a given role and name, with its rectangle on the screen. A test clicks there with XTest.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace xserver {

// A session bus (dbus-daemon) for the program and the test: the accessibility bus launcher is
// started on it when the program first asks for the accessibility bus. Stopped with the object.
class OwnSessionBus {
public:
    explicit OwnSessionBus(const QString &display)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            error_ = QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display); // what the accessibility bus launcher inherits
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        daemon_.setProcessEnvironment(env);
        daemon_.setProcessChannelMode(QProcess::SeparateChannels);
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10'000)) {
            error_ = QStringLiteral("dbus-daemon did not start");
            return;
        }
        QByteArray said;
        while (!said.contains('\n') && daemon_.state() == QProcess::Running && daemon_.waitForReadyRead(10'000))
            said += daemon_.readAllStandardOutput();
        address_ = QString::fromLatin1(said.trimmed());
        if (address_.isEmpty())
            error_ = QStringLiteral("dbus-daemon named no address: ") + QString::fromLocal8Bit(daemon_.readAllStandardError());
    }
    ~OwnSessionBus()
    {
        for (const QString &name : connections_)
            QDBusConnection::disconnectFromBus(name);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }
    OwnSessionBus(const OwnSessionBus &) = delete;
    OwnSessionBus &operator=(const OwnSessionBus &) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString error() const { return error_; }
    QString address() const { return address_; }

    // The accessibility bus the session bus names (it starts its launcher when first asked).
    std::optional<QDBusConnection> accessibilityBus()
    {
        QDBusConnection session = QDBusConnection::connectToBus(address_, QStringLiteral("kavelo-test-session"));
        connections_ << QStringLiteral("kavelo-test-session");
        const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QString address = reply.arguments().first().toString();
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("kavelo-test-a11y"));
        connections_ << QStringLiteral("kavelo-test-a11y");
        if (!bus.isConnected())
            return std::nullopt;
        return bus;
    }

private:
    QProcess daemon_;
    QString address_, error_;
    QStringList connections_;
};

// One control of a program's accessibility tree.
struct Accessible {
    QString service;
    QString path;
};

// Reads a program's tree of controls over the accessibility bus.
class AccessibleTree {
public:
    // AT-SPI roles the tests look for.
    enum Role : uint { kPasswordText = 40, kPushButton = 43, kText = 61, kEntry = 79 };

    explicit AccessibleTree(QDBusConnection bus) : bus_(std::move(bus)) {}

    // The applications the accessibility registry knows.
    std::vector<Accessible> applications() const
    {
        return children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    }

    std::vector<Accessible> children(const Accessible &of) const
    {
        std::vector<Accessible> out;
        const QDBusMessage reply = call(of, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            out.push_back({service, path.path()});
        }
        list.endArray();
        return out;
    }

    QString name(const Accessible &a) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(a.service, a.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage reply = bus_.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    uint role(const Accessible &a) const
    {
        const QDBusMessage reply = call(a, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first().toUInt() : 0;
    }

    // Shown on the screen (AT-SPI's "showing" state).
    bool showing(const Accessible &a) const
    {
        const QDBusMessage reply = call(a, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        const QDBusArgument words = reply.arguments().first().value<QDBusArgument>();
        QList<uint> bits;
        words >> bits;
        constexpr uint kShowing = 25;
        return !bits.isEmpty() && (bits.first() >> kShowing & 1u);
    }

    // Where it stands on the screen.
    QRect extents(const Accessible &a) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(a.service, a.path, QStringLiteral("org.a11y.atspi.Component"),
                                                          QStringLiteral("GetExtents"));
        get << uint(0); // screen coordinates
        const QDBusMessage reply = bus_.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QDBusArgument box = reply.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        box.beginStructure();
        box >> x >> y >> w >> h;
        box.endStructure();
        return QRect(x, y, w, h);
    }

    // The shown controls under the root (depth first, at most `limit` visited) that the test accepts.
    std::vector<Accessible> find(const Accessible &root, const std::function<bool(const Accessible &)> &accepts, int limit = 20'000) const
    {
        std::vector<Accessible> found, pending{root};
        int visited = 0;
        while (!pending.empty() && visited++ < limit) {
            const Accessible a = pending.back();
            pending.pop_back();
            if (!showing(a) && a.path != root.path)
                continue; // nothing under a hidden control is shown
            if (accepts(a))
                found.push_back(a);
            std::vector<Accessible> under = children(a);
            pending.insert(pending.end(), under.rbegin(), under.rend());
        }
        return found;
    }

    // Where the shown controls under the root whose name contains the text stand, push buttons only
    // unless any role is asked for.
    std::vector<QRect> shown(const Accessible &root, const QString &text, bool buttonsOnly = true) const
    {
        std::vector<QRect> out;
        const auto named = [&](const Accessible &c) { return (!buttonsOnly || role(c) == kPushButton) && name(c).contains(text); };
        for (const Accessible &a : find(root, named))
            if (const QRect r = extents(a); !r.isEmpty())
                out.push_back(r);
        return out;
    }

    // Where the shown controls of one of the roles stand, in the tree's order.
    std::vector<QRect> shownOfRoles(const Accessible &root, const QList<uint> &roles) const
    {
        std::vector<QRect> out;
        for (const Accessible &a : find(root, [&](const Accessible &c) { return roles.contains(role(c)); }))
            if (const QRect r = extents(a); !r.isEmpty())
                out.push_back(r);
        return out;
    }

    // The shown controls under the root that have a name: their role, name and place.
    struct Named {
        uint role = 0;
        QString name;
        QRect rect;
    };
    std::vector<Named> named(const Accessible &root) const
    {
        std::vector<Named> out;
        for (const Accessible &a : find(root, [&](const Accessible &c) { return !name(c).isEmpty(); }))
            out.push_back({role(a), name(a), extents(a)});
        return out;
    }

    // The same, one a line ("role name @x,y wxh"), for a failure's message.
    QString describe(const Accessible &root) const
    {
        QStringList lines;
        for (const Named &n : named(root))
            lines << QStringLiteral("%1 \"%2\" @%3,%4 %5x%6")
                         .arg(n.role)
                         .arg(n.name)
                         .arg(n.rect.x())
                         .arg(n.rect.y())
                         .arg(n.rect.width())
                         .arg(n.rect.height());
        return lines.join(QLatin1Char('\n'));
    }

private:
    QDBusMessage call(const Accessible &a, const QString &interface, const QString &method) const
    {
        return bus_.call(QDBusMessage::createMethodCall(a.service, a.path, interface, method), QDBus::Block, 5000);
    }

    QDBusConnection bus_;
};

} // namespace xserver
