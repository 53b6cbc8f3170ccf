/*
 * Connects route names to the functions that build their pages, in two registries: RouteTable for
 * pages opened on their own and the settingsPaneBuilders hash for the pane of the settings hub.
 * addSettingsPage enters one factory in both, with the flag false for the first and true for the
 * second. registerSettingsRoutes must run before the pane is used, or the hub finds no builder and
 * shows its message. Registration creates no page; each call of a builder makes a new one.
 */
#include "views/settings/settings_routes.h"

#include "core/routers/route_table.h"
#include "services/notifications/staff_notification_api.h"
#include "views/settings/screens/about_app_screen.h"
#include "views/settings/screens/change_password_screen.h"
#include "views/settings/screens/delete_account_screen.h"
#include "views/settings/screens/languages_screen.h"
#include "views/settings/screens/notification_screen.h"
#include "views/settings/screens/personal_profile_screen.h"
#include "views/settings/screens/pharmacy_profile_screen.h"
#include "views/settings/screens/privacy_policy_screen.h"
#include "views/settings/screens/send_staff_notification_screen.h"
#include "views/settings/screens/settings_screen.h"
#include "views/settings/screens/support_screen.h"

// The hash is created on the first call and shared by all callers, so an insertion through the
// reference is seen by the hub's next lookup.
QHash<QString, SettingsPaneBuilder> &settingsPaneBuilders()
{
    static QHash<QString, SettingsPaneBuilder> builders;
    return builders;
}

namespace {

// One settings page on its route (as a page of its own) and in the pane.
// `build` makes the page for the flag inSettingsPane.
void addSettingsPage(const QString &route, std::function<QWidget *(bool inSettingsPane)> build)
{
    // Each lambda keeps its own copy of the factory, which therefore outlives this call. The
    // route's arguments are ignored.
    RouteTable::setScreen(route, [build](const QVariantMap &) { return build(false); });
    // Inserting a route again replaces its earlier builder.
    settingsPaneBuilders().insert(route, [build] { return build(true); });
}

// For pages that can be constructed from the flag alone; those that need more arguments pass their
// own factory to the other overload.
template <typename Page>
void addSettingsPage(const QString &route)
{
    addSettingsPage(route, [](bool inSettingsPane) { return static_cast<QWidget *>(new Page(inSettingsPane)); });
}

} // namespace

void registerSettingsRoutes()
{
    // The hub gets a route but no pane entry, so it cannot be shown inside its own pane.
    RouteTable::setScreen(QStringLiteral("/setting_Screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new SettingsScreen()); });
    // The set-up wizard shows in the pane exactly as its route builds it, in its own frame.
    settingsPaneBuilders().insert(QStringLiteral("/setup_wizard_screen"),
                                  [] { return _screenForRoute(QStringLiteral("/setup_wizard_screen")); });
    // The lookup is exact and case-sensitive, so the capital S here must match the route strings
    // used by the menu and the narrow list.
    addSettingsPage<PersonalProfileScreen>(QStringLiteral("/personal_profile_Screen"));
    addSettingsPage<ChangePasswordScreen>(QStringLiteral("/change_password_screen"));
    addSettingsPage<LanguagesScreen>(QStringLiteral("/all_languages_screen"));
    addSettingsPage<DeleteAccountScreen>(QStringLiteral("/delete_account_screen"));
    // The pharmacy profile, notification, staff notice, support and information pages.
    addSettingsPage<PharmacyProfileScreen>(QStringLiteral("/pharmacy_profile_Screen"));
    addSettingsPage<NotificationScreen>(QStringLiteral("/notifications_screen"));
    // The screen receives its server calls as functions, in the order fetch targets, send, fetch
    // history.
    addSettingsPage(QStringLiteral("/send_staff_notification_screen"), [](bool inSettingsPane) {
        return static_cast<QWidget *>(new SendStaffNotificationScreen(inSettingsPane, StaffNotificationApi::fetchTargets,
                                                                      StaffNotificationApi::send,
                                                                      StaffNotificationApi::fetchHistory));
    });
    addSettingsPage<SupportScreen>(QStringLiteral("/support_screen"));
    addSettingsPage<AboutAppScreen>(QStringLiteral("/about_app_screen"));
    // One class serves two routes; its first argument is true for the privacy policy and false for
    // the terms registered next.
    addSettingsPage(QStringLiteral("/privacy_policy_screen"),
                    [](bool inSettingsPane) { return static_cast<QWidget *>(new PrivacyPolicyScreen(true, inSettingsPane)); });
    addSettingsPage(QStringLiteral("/condationa_screen"),
                    [](bool inSettingsPane) { return static_cast<QWidget *>(new PrivacyPolicyScreen(false, inSettingsPane)); });
}
