#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

namespace plugins {

// No embedded browser is linked into the host; every call answers "not_available" so that callers
// take their other path (the camera scanner view takes this channel's place).
void registerWebViewPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kWebViewChannel);
    channel.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult result) {
        result.error(QStringLiteral("not_available"), QStringLiteral("The embedded web view is not available."));
    });
}

} // namespace plugins
