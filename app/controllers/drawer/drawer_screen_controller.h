#pragma once

#include "bindings/lifecycle.h"
#include "bindings/settings_access.h"
#include "core/utils/observable.h"

#include <QObject>
#include <QStringList>

#include <optional>

// The selected entry of the main drawer, the visibility of the desktop rail and the route of the
// shell section on screen. Lives for the process.
class DrawerScreenController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    static constexpr const char *kRailKey = "desktop_rail_visible";

    explicit DrawerScreenController(SettingsAccess settings = SettingsAccess::cache());
    void onInit() override {}

    int index() const { return index_; }
    void setIndex(int index);
    static int resolveIndexFromRoute(const QStringList &routeNames, const std::optional<QString> &routeName);
    int syncFromRoute(const QStringList &routeNames, const std::optional<QString> &routeName);

    Observable<bool> railVisible{true};
    Observable<std::optional<QString>> activeSectionRoute;
    void setRailVisible(bool visible);
    void toggleRail() { setRailVisible(!railVisible.get()); }
    void foldRailAfterSelection();
    void setActiveSectionRoute(std::optional<QString> route) { activeSectionRoute.set(std::move(route)); }

signals:
    void changed();

protected:
    explicit DrawerScreenController(SettingsAccess settings, const char *logName);

private:
    SettingsAccess settings_;
    int index_ = 0;
};
