#pragma once

#include "core/error/failure.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Builders of the screens that the start road opens but other parts of the application own. Each
// has a plain stand-in page until its owner installs the real screen.
class ScreenFactories {
public:
    ScreenFactories() = delete;

    static std::function<QWidget *()> &onBoardingScreen();
    static std::function<QWidget *()> &forgetPasswordScreen();
    static std::function<QWidget *()> &studentRegisterScreen();
    static std::function<QWidget *(QString email, QString password, Failure failure)> &sessionReleaseScreen();
    // The home entry (shell, gates, landing page).
    static std::function<QWidget *()> &homeEntry();

    // A page with only a name, for the screens not built yet.
    static QWidget *placeholder(const QString &name);
};
