#include "controllers/profile/profile_controller.h"

#include "bindings/registry.h"
#include "core/error/app_errors.h"
#include "services/profile/profile_service.h"

#include <QPointer>

QCoro::Task<void> ProfileController::getProfile()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<ProfileService>())
        co_return;
    QPointer<ProfileController> self(this);
    isLoading = true;
    emit changed();
    try {
        Result<UserBaseResponse> result = co_await Registry::instance().get<ProfileService>().getProfile();
        if (!self)
            co_return;
        if (result.isRight())
            profileResponse = result.takeValue();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ProfileController.getProfile"));
    }
    if (!self)
        co_return;
    isLoading = false;
    emit changed();
}

std::optional<User> ProfileController::profileUser() const
{
    if (!profileResponse || !profileResponse->data)
        return std::nullopt;
    return profileResponse->data->user;
}
