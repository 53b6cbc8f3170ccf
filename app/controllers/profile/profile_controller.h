#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/observable.h"
#include "models/auth/auth_responses.h"
#include "models/profile/account_responses.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The signed-in user's own account: the server profile, the account-deletion reasons and the
// deletion itself. One instance for the process; the sign-out empties it, so that the next user never
// sees the previous user's profile.
class ProfileController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    ProfileController() = default;
    void onInit() override {}

    Observable<bool> isLoading{false};
    Observable<bool> isLoadingReasons{false};
    Observable<bool> isDeleting{false};
    Observable<QString> errorMessage;
    Observable<QString> successMessage;
    // The last profile answer that succeeded; a failed request leaves it as it was.
    Observable<std::optional<UserBaseResponse>> profile;
    // The last deletion reasons answer that succeeded.
    Observable<std::optional<AccountBaseResponse>> deletionReasons;

    // Refreshes the profile from the server (the stored user while offline); a user in the answer
    // becomes the signed-in user of the AuthController. Does nothing when no profile service is
    // registered. Never fails: a failure's message goes to errorMessage.
    QCoro::Task<void> getProfile();
    QCoro::Task<void> getDeletionReasons();
    // Sends the deletion; on success successMessage holds the server's message, or "Account deleted
    // successfully" when it gave none.
    QCoro::Task<void> deleteAccount(QString otherReason, int reasonId);
    void clearError() { errorMessage.set(QString()); }
    void clearSuccess() { successMessage.set(QString()); }
    // Forgets the profile, the reasons and the messages (the sign-out).
    void clearSession();
    // The user of the last answer, if any.
    std::optional<User> profileUser() const;

private:
    // One server call with its loading flag: the flag is set around the call, a failure's message goes
    // to errorMessage, the listeners hear of the end.
    template <typename T>
    QCoro::Task<void> run(Observable<bool> &flag, QCoro::Task<Result<T>> call, std::function<void(T)> onValue, const char *name);

signals:
    // After each of the three operations has ended.
    void changed();
};
