#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

namespace plugins {

// A desktop program holds every permission the application asks about (camera, storage, …).
void registerPermissionsPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kPermissionsChannel);
    channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("check") || call.method == QLatin1String("request"))
            result.success(QStringLiteral("granted"));
        else
            result.notImplemented();
    });
}

} // namespace plugins
