/*
 * Drives asynchronous export code from synchronous tests and stands in for its surroundings: the
 * host plugins, an HTTP server and command-line tools. Tasks run to completion on the test's event
 * loop, the same loop that delivers the HTTP server's socket events. The plugin doubles answer
 * according to fields a test sets beforehand and keep what they received for later checks. PDF
 * checks rest on what external tools print, taken either whole or as word coordinates.
 */
#pragma once

#include "core/platform/platform_channels.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/temp_home.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QHash>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Runs a task to its end on the test's event loop.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The task and the result pointer come in as parameters, not captures, so they live in the
    // coroutine's own frame across suspensions. The pointer to the local stays valid because
    // waitFor returns only once the coroutine has finished.
    auto run = [](QCoro::Task<T> t, std::optional<T> *into) -> QCoro::Task<> { into->emplace(co_await std::move(t)); };
    QCoro::waitFor(run(std::move(task), &out));
    return std::move(*out);
}

// The host's viewer, share and printing plugins as test doubles that record their calls.
class FakePlugins {
public:
    FakePlugins()
    {
        PlatformChannels::setMessenger(&messenger);
        add(QStringLiteral("kavelo/url_launcher"), [this](const engine::MethodCall &call, engine::MethodResult r) {
            launched << call.arguments.toMap().value(QStringLiteral("url")).toString();
            r.success(viewerOpens);
        });
        add(QStringLiteral("kavelo/share"), [this](const engine::MethodCall &call, engine::MethodResult r) {
            const QString path = call.arguments.toMap().value(QStringLiteral("paths")).toList().value(0).toString();
            shared << path;
            QFile f(path);
            // Reading during the call keeps the content available to the test even if the file is
            // deleted later; a file that cannot be opened leaves empty bytes.
            sharedBytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (shareError.isEmpty())
                r.success(QStringLiteral("opened_folder"));
            else
                r.error(QStringLiteral("unavailable"), shareError);
        });
        add(QStringLiteral("kavelo/printing"), [this](const engine::MethodCall &call, engine::MethodResult r) {
            printedPages = call.arguments.toMap().value(QStringLiteral("pages")).toList().size();
            printJobName = call.arguments.toMap().value(QStringLiteral("name")).toString();
            r.success(printerPrints);
        });
    }
    // Unregisters the messenger before the member it points to is destroyed.
    ~FakePlugins() { PlatformChannels::setMessenger(nullptr); }

    engine::BinaryMessenger messenger;
    bool viewerOpens = true;
    QString shareError;
    bool printerPrints = false;
    QStringList launched;
    QStringList shared;
    QByteArray sharedBytes;
    // Stays -1 until a print call arrives; a call without a page list records 0.
    int printedPages = -1;
    QString printJobName;

private:
    void add(const QString &name, engine::MethodChannel::Handler handler)
    {
        auto channel = std::make_shared<engine::MethodChannel>(&messenger, name);
        channel->setMethodCallHandler(std::move(handler));
        channels_ << channel;
    }
    // Declared after messenger, so the channels, which were given its address, are destroyed
    // first.
    QList<std::shared_ptr<engine::MethodChannel>> channels_;
};

// A loopback HTTP server answering scripted routes, counting requests per path.
class ScriptedHttpServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    ScriptedHttpServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    // A request may arrive in pieces, so each socket has its own buffer and
                    // nothing is answered before the blank line that ends the headers.
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // "GET /a HTTP/1.1" split at spaces gives "/a", so keys in routes and hits
                    // need the leading slash and any query string.
                    const QByteArray path = buffer->split(' ').value(1);
                    // Counted before the lookup and the delay, so unscripted paths and requests
                    // still waiting for their answer count too.
                    hits[QString::fromUtf8(path)] += 1;
                    const Route route = routes.value(QString::fromUtf8(path), Route{404, "missing", 0});
                    // With the socket as context, a client that hangs up during the delay gets its
                    // socket deleted and the pending reply is dropped.
                    QTimer::singleShot(route.delayMs, socket, [socket, route] {
                        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: " +
                                           QByteArray::number(route.body.size()) +
                                           "\r\nConnection: close\r\n\r\n" + route.body;
                        socket->write(reply);
                        socket->disconnectFromHost();
                    });
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
    QHash<QString, Route> routes;
    QHash<QString, int> hits;
};

// Output of a command-line tool over a file (pdfinfo, pdftotext, unzip).
inline QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds; a program that cannot be started yields an empty string, which
    // callers see as missing text.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The positions (x, y) of every word or glyph of the PDF's first page that normalises to the text.
inline QList<QPointF> wordPositions(const QString &path, const QString &word)
{
    const QString html = toolOutput(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    QList<QPointF> out;
    // Captures the left and top edge of each word, with y growing downwards from the top of the
    // page, and then its text.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // NFKC turns Arabic presentation forms back into plain letters, so the argument must be in
        // that form too. The whole word has to match: "S" does not find "Shifa".
        if (m.captured(3).normalized(QString::NormalizationForm_KC) == word)
            out << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}
