#pragma once

#include "core/error/result.h"
#include "models/release/release_check_data.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

// The first screen: shows the logo and a spinner while it decides, once, where the start leads
// (onboarding, sign-in, pharmacy selection or the home entry) and applies the server's release and
// maintenance answer.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    QCoro::Task<void> navigateToNextScreen();

    // Runs when the start reaches the home entry, after the next frame (the notification router's
    // consumePending once it exists).
    static std::function<void()> &consumePendingNotification();

private:
    QCoro::Task<bool> _runReleaseCheck(std::optional<QCoro::Task<Result<ReleaseCheckData>>> pending);
    QCoro::Task<std::optional<QString>> _showDialog(bool mandatory, ReleaseCheckData answer, bool offline = false);
};
