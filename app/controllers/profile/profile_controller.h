#pragma once

#include "bindings/lifecycle.h"
#include "models/auth/auth_responses.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

// The signed-in user's profile screen state. Started at start-up.
class ProfileController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    ProfileController() = default;
    void onInit() override {}

    // The last profile answer that succeeded; a failed request leaves it as it was.
    std::optional<UserBaseResponse> profileResponse;
    bool isLoading = false;

    // Asks the profile service for the signed-in user's profile (the server's, or the stored user
    // while offline). Does nothing when no profile service is registered.
    QCoro::Task<void> getProfile();
    // The user of the last answer, if any.
    std::optional<User> profileUser() const;

signals:
    void changed();
};
