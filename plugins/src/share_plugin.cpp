#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace plugins {

// The desktop has no share sheet: shareText {"text": ...} answers "unavailable"; shareFiles {"paths": [...]} opens the folder that holds the first
// file and answers "opened_folder", or an error when the file does not exist or no file manager opens.
void registerSharePlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kShareChannel);
    channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("shareText"))
            return result.error(QStringLiteral("unavailable"), QStringLiteral("No share sheet on this desktop."));
        if (call.method != QLatin1String("shareFiles"))
            return result.notImplemented();
        const QVariantList paths = call.arguments.toMap().value(QStringLiteral("paths")).toList();
        if (paths.isEmpty())
            return result.error(QStringLiteral("bad_args"), QStringLiteral("paths are required"));
        const QFileInfo file(paths.first().toString());
        if (!file.exists())
            return result.error(QStringLiteral("not_found"), QStringLiteral("The file does not exist."));
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
            return result.error(QStringLiteral("unavailable"), QStringLiteral("No file manager could be opened."));
        result.success(QStringLiteral("opened_folder"));
    });
}

} // namespace plugins
