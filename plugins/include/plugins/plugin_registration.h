#pragma once

#include "engine/engine.h"

#include <QString>

namespace plugins {

// Channel names the application uses to reach each plugin.
inline const QString kAudioChannel = QStringLiteral("kavelo/audio");
inline const QString kConnectivityChannel = QStringLiteral("kavelo/connectivity");
inline const QString kConnectivityEventsChannel = QStringLiteral("kavelo/connectivity/events");
inline const QString kFileSelectorChannel = QStringLiteral("kavelo/file_selector");
inline const QString kCloudServicesChannel = QStringLiteral("kavelo/cloud_services");
inline const QString kSecureStorageChannel = QStringLiteral("kavelo/secure_storage");
inline const QString kPermissionsChannel = QStringLiteral("kavelo/permissions");
inline const QString kPrintingChannel = QStringLiteral("kavelo/printing");
inline const QString kShareChannel = QStringLiteral("kavelo/share");
inline const QString kUrlLauncherChannel = QStringLiteral("kavelo/url_launcher");
inline const QString kWebViewChannel = QStringLiteral("kavelo/webview");

void registerAudioPlugin(engine::PluginRegistrar *registrar);
void registerConnectivityPlugin(engine::PluginRegistrar *registrar);
void registerFileSelectorPlugin(engine::PluginRegistrar *registrar);
void registerCloudServicesPlugin(engine::PluginRegistrar *registrar);
void registerSecureStoragePlugin(engine::PluginRegistrar *registrar, int timeoutMs = 3000);
void registerPermissionsPlugin(engine::PluginRegistrar *registrar);
void registerPrintingPlugin(engine::PluginRegistrar *registrar);
void registerSharePlugin(engine::PluginRegistrar *registrar);
void registerUrlLauncherPlugin(engine::PluginRegistrar *registrar);
void registerWebViewPlugin(engine::PluginRegistrar *registrar);

// Registers the ten plugins in their fixed order, each under its own registrar name. Returns the
// registrar names in the order used.
QStringList registerPlugins(engine::Engine &engine);

} // namespace plugins
