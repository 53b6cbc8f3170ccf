#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QSet>

namespace plugins {

// The cloud services (push messaging, analytics, crash reporting, remote configuration) have no
// native SDK on this platform. This layer keeps what the application asks of it (topic
// subscriptions) and answers "not available" wherever a real service would be needed; it never
// pretends that a message was delivered or a token issued.
void registerCloudServicesPlugin(engine::PluginRegistrar *registrar)
{
    // The messenger keeps the handler; the channel itself is only the way to give it.
    engine::MethodChannel channel(registrar->messenger(), kCloudServicesChannel);
    auto topics = std::make_shared<QSet<QString>>();
    channel.setMethodCallHandler([topics](const engine::MethodCall &call, engine::MethodResult result) {
        const QString topic = call.arguments.toMap().value(QStringLiteral("topic")).toString();
        if (call.method == QLatin1String("initializeCore")) {
            result.success(QVariantMap{{QStringLiteral("available"), false}});
        } else if (call.method == QLatin1String("subscribeToTopic")) {
            if (topic.isEmpty())
                return result.error(QStringLiteral("bad_args"), QStringLiteral("topic is required"));
            topics->insert(topic);
            result.success(true);
        } else if (call.method == QLatin1String("unsubscribeFromTopic")) {
            topics->remove(topic);
            result.success(true);
        } else if (call.method == QLatin1String("subscribedTopics")) {
            QStringList list(topics->begin(), topics->end());
            list.sort();
            result.success(QVariant(list).toList());
        } else if (call.method == QLatin1String("getToken")) {
            result.error(QStringLiteral("not_available"), QStringLiteral("Cloud messaging is not available on this platform."));
        } else {
            result.error(QStringLiteral("not_available"), QStringLiteral("Cloud services are not available on this platform."));
        }
    });
}

} // namespace plugins
