/*
 * Brings the process-wide state the frame reads into a known condition before each test and clears
 * most of it afterwards. The session's callbacks read the fixture's fields at the moment they are
 * called, so a test changes role, user, manager, terminal or permissions directly, even after
 * SetUp, and the next question to the session sees it.
 */
#pragma once

// The navigation frame without a server: a registry with the drawer and header controllers, a page
// stack in a window, and the session as each test sets it.

#include "../app_shell/shell_fixtures.h"
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/shell_session.h"
#include "core/utils/app_flags.h"
#include "core/widgets/app_snack_bar.h"
#include "views/ads/screens/drawer_items.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The activity flag is optional so that a test can build three cases: active, inactive and not
// stated.
inline Roles roleOf(std::optional<bool> isActive, const QString &orgId = QStringLiteral("org-1"))
{
    Roles role;
    role.id = QStringLiteral("role-1");
    Organization org;
    org.id = orgId;
    org.isActive = isActive;
    role.organization = org;
    return role;
}

class FrameTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        activeLanguageObs().set(AppLanguage::English);
        qApp->setLayoutDirection(Qt::LeftToRight);
        // Each case picks its width class itself; none inherits the one a case before it forced.
        DesktopPageScaffold::desktopForTests().reset();
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        const SettingsAccess access = settings.access();
        // Each factory captures its own copy of access, so none depends on the local variable
        // after SetUp returns.
        registry->lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry->lazy<SettingsDrawerController>([access](Registry &) { return std::make_unique<SettingsDrawerController>(access); });
        registry->lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        // Has to come before the callbacks are assigned, or it would clear them.
        ShellSession::reset();
        ShellSession &s = ShellSession::instance();
        s.currentRole = [this] { return role; };
        s.currentUser = [this] { return user; };
        // A manager passes for any key; otherwise the key must be listed in permissions.
        s.hasPermission = [this](const QString &key) { return manager || permissions.contains(key); };
        s.isManager = [this] { return manager; };
        s.isStudent = [] { return false; };
        s.terminalMode = [this] { return terminal; };
        // TearDown does not touch these two switches, so a test that turns one on is undone here,
        // before the next test of this fixture.
        OrgFeatureDrawerFilter::multiStorageEnabled = false;
        OrgFeatureDrawerFilter::studentsEnabled = false;
        AppSnackBar::setTiming({50, 0, 60});

        stack = showPageStackWindow(window);
    }

    void TearDown() override
    {
        // The pages go first, while the session and the registry they may use still exist, and the
        // events queued by then are delivered before either is cleared.
        delete stack;
        stack = nullptr;
        QCoreApplication::processEvents();
        // The callbacks hold a pointer to this fixture, so they must not outlive it.
        ShellSession::reset();
        registry.reset();
        // Leaves Arabic behind, not the English that SetUp chose, for whatever runs next in the
        // process.
        activeLanguageObs().set(AppLanguage::Arabic);
        qApp->setLayoutDirection(Qt::LeftToRight);
        notificationsUnreadObs().set(0);
        DesktopPageScaffold::desktopForTests().reset();
    }

    MapSettings settings;
    std::unique_ptr<Registry> registry;
    // Starts as an active organization; a test without a role empties it.
    std::optional<Roles> role = roleOf(true);
    std::optional<User> user;
    bool manager = false;
    bool terminal = false;
    QStringList permissions;
    QWidget window;
    // Owned by the fixture: set at the end of SetUp and deleted in TearDown.
    QStackedWidget *stack = nullptr;
};
