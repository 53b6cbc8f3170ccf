#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace plugins {

// play {"source": file path, resource or URL, "volume": 0..1}, stop.
void registerAudioPlugin(engine::PluginRegistrar *registrar)
{
    auto *channel = new engine::MethodChannel(registrar->messenger(), kAudioChannel);
    auto *player = new QMediaPlayer(registrar->messenger());
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    channel->setMethodCallHandler([player, output](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("play")) {
            const QVariantMap args = call.arguments.toMap();
            const QString source = args.value(QStringLiteral("source")).toString();
            if (source.isEmpty()) {
                result.error(QStringLiteral("bad_args"), QStringLiteral("source is required"));
                return;
            }
            QUrl url = source.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + source)
                                                               : QUrl::fromUserInput(source);
            output->setVolume(float(args.value(QStringLiteral("volume"), 1.0).toDouble()));
            player->setSource(url);
            player->play();
            result.success(true);
        } else if (call.method == QLatin1String("stop")) {
            player->stop();
            result.success(true);
        } else {
            result.notImplemented();
        }
    });
}

} // namespace plugins
