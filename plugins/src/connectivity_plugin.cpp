#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QNetworkInformation>

namespace plugins {
namespace {

QString currentKind()
{
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return QStringLiteral("unknown");
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return QStringLiteral("none");
    if (info->reachability() == QNetworkInformation::Reachability::Unknown)
        return QStringLiteral("unknown");
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    default:
        return QStringLiteral("other");
    }
}

} // namespace

// check → "wifi" | "ethernet" | "mobile" | "bluetooth" | "other" | "none" | "unknown" (no backend
// loaded). Changes are sent to the application as "connectivityChanged" on the events channel.
void registerConnectivityPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kConnectivityChannel);
    engine::MethodChannel events(registrar->messenger(), kConnectivityEventsChannel);
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
        QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                         registrar->messenger(), [events]() mutable {
                             events.invokeMethod(QStringLiteral("connectivityChanged"), currentKind());
                         });
    }
    channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("check"))
            result.success(currentKind());
        else
            result.notImplemented();
    });
}

} // namespace plugins
