#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

// The pages of the settings area by route name, built for the right pane of the desktop settings
// screen (inSettingsPane true). Each settings page adds its own builder here, in
// registerSettingsRoutes(); the settings screen shows the "🚧" text for a route without one.
using SettingsPaneBuilder = std::function<QWidget *()>;
QHash<QString, SettingsPaneBuilder> &settingsPaneBuilders();

// Installs the settings screen and its pages on the route table (inSettingsPane false) and in the
// table of pane builders. Called at start-up.
void registerSettingsRoutes();
