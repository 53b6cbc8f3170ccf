/*
 * Keeps the selected drawer index and the rail's visibility, which is read from the settings at
 * construction. setIndex announces a new index through changed(), while syncFromRoute follows the
 * route without that signal. Only setRailVisible writes the rail back to the settings.
 */
#include "controllers/drawer/drawer_screen_controller.h"

#include "core/routers/route_table.h"

#include <QDebug>

DrawerScreenController::DrawerScreenController(SettingsAccess settings)
    : DrawerScreenController(std::move(settings), "DrawerScreenController")
{
}

DrawerScreenController::DrawerScreenController(SettingsAccess settings, const char *logName) : settings_(std::move(settings))
{
    qInfo().noquote() << QStringLiteral("Initializing %1 -----------------------").arg(QLatin1String(logName));
    std::optional<QVariant> stored;
    if (settings_.read) {
        try {
            stored = settings_.read(QString::fromLatin1(kRailKey));
        } catch (...) {
        }
    }
    // A missing, invalid or null value, or a read that threw, shows the rail; only a stored value
    // that converts to false hides it.
    railVisible.set(!stored || !stored->isValid() || stored->isNull() ? true : stored->toBool());
}

void DrawerScreenController::setIndex(int index)
{
    if (index == index_)
        return;
    index_ = index;
    qInfo().noquote() << "DrawerScreenController: index -> " + QString::number(index);
    emit changed();
}

int DrawerScreenController::resolveIndexFromRoute(const QStringList &routeNames, const std::optional<QString> &routeName)
{
    if (!routeName || routeName->isEmpty())
        return -1;
    return routeNames.indexOf(Routes::drawerSectionRoute(*routeName));
}

int DrawerScreenController::syncFromRoute(const QStringList &routeNames, const std::optional<QString> &routeName)
{
    const int i = resolveIndexFromRoute(routeNames, routeName);
    // A route outside the drawer gives -1 and leaves the last selection in place.
    if (i >= 0)
        index_ = i;
    return i;
}

void DrawerScreenController::setRailVisible(bool visible)
{
    if (visible == railVisible.get())
        return;
    railVisible.set(visible);
    if (settings_.write)
        settings_.write(QString::fromLatin1(kRailKey), visible);
}

void DrawerScreenController::foldRailAfterSelection()
{
    // Set directly, not through setRailVisible, so the stored choice outlives the fold.
    if (railVisible.get())
        railVisible.set(false);
}
