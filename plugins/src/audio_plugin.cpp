#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QMediaPlayer>
#include <QPluginLoader>
#include <QUrl>

#include <memory>
#include <optional>

namespace plugins {

namespace {

// Qt Multimedia ends the program when it cannot load its backend, and its GStreamer backend
// crashes while making a player when GStreamer lacks the elements the player is built from. So
// whether a working backend exists is found out here, before any Qt Multimedia object is made.

// The keys of the multimedia backends in Qt's plugin folders (their metadata is read without
// loading them).
QStringList mediaBackendKeys()
{
    QStringList keys;
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir dir(path + QStringLiteral("/multimedia"));
        for (const QString &file : dir.entryList(QDir::Files)) {
            if (!QLibrary::isLibrary(file))
                continue;
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != QLatin1String("org.qt-project.Qt.QPlatformMediaPlugin"))
                continue;
            for (const QJsonValue &key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                keys << key.toString();
        }
    }
    return keys;
}

// The backend Qt loads: the one QT_MEDIA_BACKEND names, otherwise GStreamer where it is there and
// the first one found elsewhere. Empty when that backend is not installed.
QString mediaBackend()
{
    const QStringList keys = mediaBackendKeys();
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    if (!wanted.isEmpty())
        return keys.contains(wanted) ? wanted : QString();
    if (keys.contains(QLatin1String("gstreamer")))
        return QStringLiteral("gstreamer");
    return keys.value(0);
}

// Whether GStreamer starts and has the elements a player and its sound output are made of.
bool gstreamerHasPlayerElements()
{
    QLibrary gst(QStringLiteral("gstreamer-1.0"), 0);
    if (!gst.load())
        return false;
    using InitCheck = int (*)(int *, char ***, void **);
    using FactoryFind = void *(*)(const char *);
    using ObjectUnref = void (*)(void *);
    const auto initCheck = reinterpret_cast<InitCheck>(gst.resolve("gst_init_check"));
    const auto factoryFind = reinterpret_cast<FactoryFind>(gst.resolve("gst_element_factory_find"));
    const auto objectUnref = reinterpret_cast<ObjectUnref>(gst.resolve("gst_object_unref"));
    if (!initCheck || !factoryFind || !objectUnref || !initCheck(nullptr, nullptr, nullptr))
        return false;
    for (const char *element : {"uridecodebin", "decodebin", "audioconvert", "audioresample", "volume", "autoaudiosink"}) {
        void *factory = factoryFind(element);
        if (!factory)
            return false;
        objectUnref(factory);
    }
    return true;
}

bool mediaBackendWorks()
{
    const QString backend = mediaBackend();
    if (backend.isEmpty())
        return false;
    return backend != QLatin1String("gstreamer") || gstreamerHasPlayerElements();
}

// The player is made on the first play, once the backend is known to work.
struct AudioPlayer {
    QObject *owner = nullptr;
    std::optional<bool> backendWorks;
    QMediaPlayer *player = nullptr;
    QAudioOutput *output = nullptr;

    bool ensure()
    {
        if (!backendWorks) {
            backendWorks = mediaBackendWorks();
            if (!*backendWorks)
                qWarning("audio: no working media backend; sounds are not played");
        }
        if (*backendWorks && !player) {
            player = new QMediaPlayer(owner);
            output = new QAudioOutput(player);
            player->setAudioOutput(output);
        }
        return *backendWorks;
    }
};

} // namespace

// play {"source": file path, resource or URL, "volume": 0..1}, stop. Both answer "unavailable"
// where no working media backend exists.
void registerAudioPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kAudioChannel);
    auto audio = std::make_shared<AudioPlayer>();
    audio->owner = registrar->messenger();
    channel.setMethodCallHandler([audio](const engine::MethodCall &call, engine::MethodResult result) {
        const bool play = call.method == QLatin1String("play");
        if (!play && call.method != QLatin1String("stop")) {
            result.notImplemented();
            return;
        }
        const QVariantMap args = call.arguments.toMap();
        const QString source = args.value(QStringLiteral("source")).toString();
        if (play && source.isEmpty()) {
            result.error(QStringLiteral("bad_args"), QStringLiteral("source is required"));
            return;
        }
        if (!play && !audio->player && audio->backendWorks.value_or(true)) {
            result.success(true); // nothing has played yet
            return;
        }
        if (!audio->ensure()) {
            result.error(QStringLiteral("unavailable"), QStringLiteral("No working audio backend is available."));
            return;
        }
        if (!play) {
            audio->player->stop();
            result.success(true);
            return;
        }
        const QUrl url = source.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + source)
                                                                 : QUrl::fromUserInput(source);
        audio->output->setVolume(float(args.value(QStringLiteral("volume"), 1.0).toDouble()));
        audio->player->setSource(url);
        audio->player->play();
        result.success(true);
    });
}

} // namespace plugins
