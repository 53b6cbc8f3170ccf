#include "views/settings/settings_routes.h"

#include "core/routers/route_table.h"
#include "views/settings/screens/change_password_screen.h"
#include "views/settings/screens/delete_account_screen.h"
#include "views/settings/screens/languages_screen.h"
#include "views/settings/screens/personal_profile_screen.h"
#include "views/settings/screens/settings_screen.h"

QHash<QString, SettingsPaneBuilder> &settingsPaneBuilders()
{
    static QHash<QString, SettingsPaneBuilder> builders;
    return builders;
}

namespace {

// One settings page on its route (as a page of its own) and in the pane.
template <typename Page>
void addSettingsPage(const QString &route)
{
    RouteTable::setScreen(route, [](const QVariantMap &) { return static_cast<QWidget *>(new Page(false)); });
    settingsPaneBuilders().insert(route, [] { return static_cast<QWidget *>(new Page(true)); });
}

} // namespace

void registerSettingsRoutes()
{
    RouteTable::setScreen(QStringLiteral("/setting_Screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new SettingsScreen()); });
    // The set-up wizard shows in the pane exactly as its route builds it, in its own frame.
    settingsPaneBuilders().insert(QStringLiteral("/setup_wizard_screen"),
                                  [] { return _screenForRoute(QStringLiteral("/setup_wizard_screen")); });
    addSettingsPage<PersonalProfileScreen>(QStringLiteral("/personal_profile_Screen"));
    addSettingsPage<ChangePasswordScreen>(QStringLiteral("/change_password_screen"));
    addSettingsPage<LanguagesScreen>(QStringLiteral("/all_languages_screen"));
    addSettingsPage<DeleteAccountScreen>(QStringLiteral("/delete_account_screen"));
    // The pharmacy profile, notification, about, privacy, terms and support pages add theirs here.
}
