#include "views/ads/screens/redirect_to_dashboard_screen.h"

#include "bindings/registry.h"
#include "core/routers/app_navigator.h"
#include "core/routers/screen_factories.h"
#include "services/auth/auth_service.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <QPointer>
#include <QTimer>

RedirectToDashboardScreen::RedirectToDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RedirectToDashboardScreen"));
    QPointer<RedirectToDashboardScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || AppNavigator::top() != self)
            return;
        if (Registry::instance().get<AuthService>().getCurrentRole())
            AppNavigator::replace(QStringLiteral("/ads_screen"), ScreenFactories::homeEntry()());
        else
            AppNavigator::replace(QStringLiteral("PharmacySelectionScreen"), new PharmacySelectionScreen());
    });
}
