#include "views/ads/screens/ads_screen.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/routers/route_table.h"
#include "core/utils/app_flags.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

AdsScreen::AdsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdsScreen"));
    // The feed itself is not built yet: its place says so, inside the frame.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new _UnknownRouteScreen(QStringLiteral("/ads_screen"), this));
    Registry &registry = Registry::instance();
    if (!registry.isRegistered<DbInitializationController>())
        registry.lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    DbInitializationController &controller = registry.put<DbInitializationController>();
    QPointer<DbInitializationController> db(&controller);
    QTimer::singleShot(0, this, [db] {
        Registry &r = Registry::instance();
        if (r.isRegistered<DrawerScreenController>())
            r.get<DrawerScreenController>().setIndex(0);
        dbInitControllerReadyObs().set(true);
        hasOpenedHomeObs().set(true);
        if (DbInitializationController::firstSyncCompleted || (db && db->stage == InitializationStage::completed))
            initCompleteObs().set(true);
    });
}
