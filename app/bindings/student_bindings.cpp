/*
 * Registers the students service and the controllers built on it, and wires the controllers to the
 * signed-in user through callbacks instead of direct references. StudentsService is built on the
 * first lookup of a controller that needs it. The callbacks ask the registry each time they are
 * called, so building a student controller does not build the auth objects, and a replaced auth
 * instance is picked up. All but the registration controller are also handed to AuthController as
 * data controllers.
 */
#include "bindings/student_bindings.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/students/student_catalog_controller.h"
#include "controllers/students/student_registration_controller.h"
#include "controllers/students/student_requests_controller.h"
#include "controllers/students/student_status_controller.h"
#include "core/api_helper/api_consumer.h"
#include "services/auth/auth_service.h"
#include "services/students/students_service.h"

void registerStudentServices(Registry &registry)
{
    registry.lazy<StudentsService>([](Registry &r) { return std::make_unique<StudentsService>(r.get<ApiConsumer>()); });
    registry.lazy<StudentRegistrationController>(
        [](Registry &r) { return std::make_unique<StudentRegistrationController>(r.get<StudentsService>()); });
    registry.lazy<StudentRequestsController>([](Registry &r) {
        auto controller = std::make_unique<StudentRequestsController>(r.get<StudentsService>());
        Registry *registry = &r;
        // The registration is checked first because get throws for an unregistered type; without
        // AuthService each permission is denied. The captured pointer requires the registry to
        // outlive the controller.
        controller->hasPermission = [registry](const QString &key) {
            return registry->isRegistered<AuthService>() && registry->get<AuthService>().hasPermission(key);
        };
        return controller;
    });
    AuthController::addDataController<StudentRequestsController>(QStringLiteral("StudentRequestsController"));
    registry.lazy<StudentStatusController>([](Registry &r) {
        auto controller = std::make_unique<StudentStatusController>(r.get<StudentsService>());
        Registry *registry = &r;
        // An empty result stands for a missing AuthService, so the controller has to cope with an
        // unknown role.
        controller->currentRole = [registry]() -> std::optional<Roles> {
            if (!registry->isRegistered<AuthService>())
                return std::nullopt;
            return registry->get<AuthService>().getCurrentRole();
        };
        controller->signedInUserId = [registry]() -> std::optional<QString> {
            if (!registry->isRegistered<AuthController>())
                return std::nullopt;
            // get builds AuthController if needed but does not enter it in the controller
            // registry, so no onInit runs from here. No registration and no signed-in user give
            // the same empty answer.
            const std::optional<User> user = registry->get<AuthController>().getCurrentUser();
            if (!user)
                return std::nullopt;
            return user->id;
        };
        controller->refreshProfile = [registry]() -> QCoro::Task<bool> {
            // Without AuthController there is no profile to refresh, which is reported as failure
            // and not thrown.
            if (!registry->isRegistered<AuthController>())
                co_return false;
            const bool ok = co_await registry->get<AuthController>().refreshProfile();
            co_return ok;
        };
        return controller;
    });
    AuthController::addDataController<StudentStatusController>(QStringLiteral("StudentStatusController"));
    registry.lazy<StudentCatalogController>([](Registry &) { return std::make_unique<StudentCatalogController>(); });
    AuthController::addDataController<StudentCatalogController>(QStringLiteral("StudentCatalogController"));
}
