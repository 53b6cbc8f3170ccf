/*
 * Keeps one replaceable builder per screen in function-local statics and hands it out by
 * reference, so assigning to the returned std::function changes what later callers build. Builders
 * run only when invoked, and each run creates a new widget without passing a parent, which the
 * caller has to take over. Home entry alone defaults to a placeholder page.
 */
#include "views/shell/screen_factories.h"

#include "core/routers/route_table.h"

#include "views/auth/password_recovery_screens.h"
#include "views/auth/session_release_screen.h"
#include "views/on_boarding/on_boarding_screen.h"
#include "views/students/screens/student_register_screen.h"

QWidget *ScreenFactories::placeholder(const QString &name)
{
    // The unknown-route page, under the header, so that back leads out of it.
    auto *page = new _UnknownRouteScreen(name);
    page->setObjectName(name);
    return page;
}

std::function<QWidget *()> &ScreenFactories::onBoardingScreen()
{
    static std::function<QWidget *()> f = [] { return new OnBoardingScreen(); };
    return f;
}

std::function<QWidget *()> &ScreenFactories::forgetPasswordScreen()
{
    static std::function<QWidget *()> f = [] { return new ForgetPasswordScreen(); };
    return f;
}

std::function<QWidget *()> &ScreenFactories::studentRegisterScreen()
{
    static std::function<QWidget *()> f = [] { return static_cast<QWidget *>(new StudentRegisterScreen()); };
    return f;
}

std::function<QWidget *(QString, QString, Failure)> &ScreenFactories::sessionReleaseScreen()
{
    // The arguments belong to this one call, so they can be moved into the screen's constructor.
    static std::function<QWidget *(QString, QString, Failure)> f = [](QString email, QString password, Failure failure) {
        return new SessionReleaseScreen(std::move(email), std::move(password), std::move(failure));
    };
    return f;
}

std::function<QWidget *()> &ScreenFactories::homeEntry()
{
    static std::function<QWidget *()> f = [] { return placeholder(QStringLiteral("HomeEntry")); };
    return f;
}
