#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QDesktopServices>
#include <QUrl>

namespace plugins {

// launch {"url"} → true when the system opened it; canLaunch {"url"} → whether the address is one
// the system can open (http, https, mailto, tel, file).
void registerUrlLauncherPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kUrlLauncherChannel);
    channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        const QUrl url(call.arguments.toMap().value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                         QStringLiteral("tel"), QStringLiteral("file")};
        const bool ok = url.isValid() && schemes.contains(url.scheme().toLower());
        if (call.method == QLatin1String("canLaunch"))
            return result.success(ok);
        if (call.method != QLatin1String("launch"))
            return result.notImplemented();
        if (!ok)
            return result.error(QStringLiteral("bad_url"), QStringLiteral("The address cannot be opened."));
        result.success(QDesktopServices::openUrl(url));
    });
}

} // namespace plugins
