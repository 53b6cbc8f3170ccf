/*
 * Loads the user's profile and the account deletion reasons, and sends account deletion requests,
 * publishing each outcome through observables. Each of the three requests looks up the service,
 * raises its own busy flag, clears the old messages and hands the call to one shared coroutine.
 * That coroutine awaits the answer, passes a value to the request's callback or stores the failure
 * text, then lowers the flag. The error text is shared, so starting one request wipes the error
 * left by another.
 */
#include "controllers/profile/profile_controller.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/error/app_errors.h"
#include "core/session/session_ticket.h"
#include "services/profile/profile_service.h"

#include <QPointer>

namespace {

ProfileService *profileService()
{
    // Without a registry or a registered service the result is null, and the callers return before
    // raising a flag or clearing a message.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<ProfileService>())
        return nullptr;
    return &Registry::instance().get<ProfileService>();
}

} // namespace

template <typename T>
QCoro::Task<void> ProfileController::run(Observable<bool> &flag, QCoro::Task<Result<T>> call, std::function<void(T)> onValue,
                                         const char *name)
{
    // The controller can be destroyed while the call is awaited. flag refers to one of its members
    // and onValue captures it, so self is checked after the wait before either is used.
    QPointer<ProfileController> self(this);
    // What answers after its session ended is neither shown nor taken as the signed-in user.
    const SessionTicket session;
    try {
        Result<T> result = co_await std::move(call);
        if (!self)
            co_return;
        // The busy flag is still lowered here, but changed() is not emitted.
        if (session.ended()) {
            flag.set(false);
            co_return;
        }
        if (result.isLeft())
            errorMessage.set(result.failure().message());
        else
            onValue(result.takeValue());
    } catch (const std::exception &e) {
        // An exception is only reported: errorMessage keeps the empty text set by the caller, and
        // the flag is still lowered below.
        AppErrors::report(e, QString::fromLatin1(name));
    }
    if (!self)
        co_return;
    flag.set(false);
    emit changed();
}

QCoro::Task<void> ProfileController::getProfile()
{
    ProfileService *service = profileService();
    if (!service)
        co_return;
    isLoading.set(true);
    errorMessage.set(QString());
    const std::function<void(UserBaseResponse)> onValue = [this](UserBaseResponse response) {
        profile.set(std::move(response));
        // The signed-in session takes the profile's user (without asking it to rebuild).
        const std::optional<User> user = profileUser();
        // A profile without a user leaves the session's current user in place.
        if (user && Registry::instance().isRegistered<AuthController>())
            Registry::instance().get<AuthController>().user = user;
    };
    co_await run<UserBaseResponse>(isLoading, service->getProfile(), onValue, "ProfileController.getProfile");
}

QCoro::Task<void> ProfileController::getDeletionReasons()
{
    ProfileService *service = profileService();
    if (!service)
        co_return;
    isLoadingReasons.set(true);
    errorMessage.set(QString());
    const std::function<void(AccountBaseResponse)> onValue = [this](AccountBaseResponse reasons) {
        deletionReasons.set(std::move(reasons));
    };
    co_await run<AccountBaseResponse>(isLoadingReasons, service->getAccountDeletionReasons(), onValue,
                                      "ProfileController.getDeletionReasons");
}

QCoro::Task<void> ProfileController::deleteAccount(QString otherReason, int reasonId)
{
    ProfileService *service = profileService();
    if (!service)
        co_return;
    isDeleting.set(true);
    errorMessage.set(QString());
    successMessage.set(QString());
    const std::function<void(std::optional<QString>)> onValue = [this](std::optional<QString> message) {
        // A missing or empty message gets the fixed text, so successMessage is never empty after a
        // success.
        successMessage.set(message && !message->isEmpty() ? *message : QStringLiteral("Account deleted successfully"));
    };
    co_await run<std::optional<QString>>(isDeleting, service->deleteAccount(otherReason, reasonId), onValue,
                                         "ProfileController.deleteAccount");
}

void ProfileController::clearSession()
{
    // The busy flags are left alone, since a request still under way lowers its own in run().
    profile.set(std::nullopt);
    deletionReasons.set(std::nullopt);
    errorMessage.set(QString());
    successMessage.set(QString());
    emit changed();
}

std::optional<User> ProfileController::profileUser() const
{
    // Empty both before a profile is loaded and when the response carries no data.
    if (!profile.get() || !profile.get()->data)
        return std::nullopt;
    return profile.get()->data->user;
}
