/*
 * Registers lazy factories for the notification objects, then fills the hooks through which
 * sign-in, pharmacy choice, sign-out and incoming pushes reach them. The hooks look their service
 * up when called, so wiring asks for no notification service by itself, but the services must be
 * registered before a hook runs. The unread count travels the other way: the controller's change
 * signal copies it into a shared observable, which outlives any single controller.
 */
#include "bindings/init_notifications.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/notifications/notifications_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/cache/cache_controller.h"
#include "core/config/firebase_config.h"
#include "core/helper/notification_router.h"
#include "core/utils/detach.h"
#include "services/notifications/notification_preferences_service.h"
#include "services/notifications/notification_topics_service.h"
#include "services/notifications/notifications_service.h"
#include "views/auth/splash_screen.h"
#include "views/notifications/screens/notifications_screen.h"
#include "views/shell/shell_session.h"

void registerNotificationServices(Registry &registry)
{
    // 34
    registry.lazy<NotificationsService>([](Registry &r) { return std::make_unique<NotificationsService>(r.get<ApiConsumer>()); });
    // 35: started by the first view that binds it (the bell or the feed); its streams hold the
    // pharmacy of their start, so it is dropped at sign-out and at a pharmacy switch.
    registry.lazy<NotificationsController>([](Registry &r) {
        auto controller = std::make_unique<NotificationsController>(r.get<NotificationsService>());
        // The raw pointer is the sender and the context of the first connection, so that
        // connection ends with the controller; ownership leaves through the returned unique_ptr.
        NotificationsController *raw = controller.get();
        QObject::connect(raw, &NotificationsController::changed, raw, [raw] { notificationsUnreadObs().set(raw->unreadCount); });
        // Dropping the controller resets the shared count, otherwise the old pharmacy's number
        // would stay on display. The lambda touches only the observable, because the controller's
        // own members are already gone when destroyed is emitted.
        QObject::connect(raw, &QObject::destroyed, [] { notificationsUnreadObs().set(0); });
        return controller;
    });
    registry.putRecreatable<NotificationsController>();
    AuthController::addDataController<NotificationsController>(QStringLiteral("NotificationsController"));
    // 36
    registry.lazy<NotificationPreferencesService>([](Registry &) { return std::make_unique<NotificationPreferencesService>(); });
    // 37
    registry.lazy<NotificationTopicsService>([](Registry &r) {
        return std::make_unique<NotificationTopicsService>(r.get<CacheController>());
    });
}

void wireNotifications(Registry &registry)
{
    // The hooks keep this pointer, so the registry must outlive the controllers that hold them.
    Registry *r = &registry;
    AuthController &auth = registry.get<AuthController>();
    auth.registerCurrentDeviceToken = [r]() { return r->get<NotificationsService>().registerCurrentDeviceToken(); };
    auth.subscribeUser = [r](QString userId) { return r->get<NotificationTopicsService>().subscribeUser(userId); };
    auth.currentDeviceToken = [r]() { return r->get<NotificationsService>().currentDeviceToken(); };
    auth.unsubscribeAllTopics = [r]() { return r->get<NotificationTopicsService>().unsubscribeAll(); };
    auth.unsubscribeOrganizationTopics = [r]() { return r->get<NotificationTopicsService>().unsubscribeOrganization(); };
    auth.clearNotifications = [r] {
        // Checked first because get would build a controller just to clear it.
        if (r->hasBuilt<NotificationsController>())
            r->get<NotificationsController>().clear();
    };
    registry.get<PharmacySelectionController>().subscribeOrganization = [r](QString organizationId) {
        // Runs detached, so the selection does not wait for the topic subscription.
        startDetached(r->get<NotificationTopicsService>().subscribeOrganization(organizationId));
    };

    // Process-wide hooks: they look the installed registry up at each call, since a push or a tap
    // may come before it is filled.
    FirebaseConfig::isPushAllowed() = [](QString type) -> QCoro::Task<bool> {
        // Without a service there are no stored preferences to ask, so the push is allowed.
        NotificationPreferencesService *service = registered<NotificationPreferencesService>();
        if (!service)
            co_return true;
        const bool allowed = co_await service->isPushAllowed(type);
        co_return allowed;
    };
    SplashScreen::consumePendingNotification() = [] { NotificationRouter::consumePending(); };
    // Each call makes a new screen without a parent, so the caller must take ownership.
    NotificationRouter::feedFactory() = [] { return static_cast<QWidget *>(new NotificationsScreen()); };
}
