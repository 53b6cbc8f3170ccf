#include "plugins/plugin_registration.h"

namespace plugins {

QStringList registerPlugins(engine::Engine &engine)
{
    struct Entry {
        const char *registrar;
        void (*registerFn)(engine::PluginRegistrar *);
    };
    static const Entry order[] = {
        {"AudioPlugin", registerAudioPlugin},
        {"ConnectivityPlugin", registerConnectivityPlugin},
        {"FileSelectorPlugin", registerFileSelectorPlugin},
        {"CloudServicesCorePlugin", registerCloudServicesPlugin},
        {"SecureStoragePlugin", [](engine::PluginRegistrar *r) { registerSecureStoragePlugin(r); }},
        {"PermissionsPlugin", registerPermissionsPlugin},
        {"PrintingPlugin", registerPrintingPlugin},
        {"SharePlugin", registerSharePlugin},
        {"UrlLauncherPlugin", registerUrlLauncherPlugin},
        {"WebViewPlugin", registerWebViewPlugin},
    };
    QStringList names;
    for (const Entry &e : order) {
        const QString name = QString::fromLatin1(e.registrar);
        e.registerFn(engine.registrarForPlugin(name));
        names << name;
    }
    return names;
}

} // namespace plugins
