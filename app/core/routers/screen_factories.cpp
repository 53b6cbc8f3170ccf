/*
 * Keeps one replaceable factory per screen, each starting as a function that makes an empty widget
 * named after the screen. The getters return references to static functions, so a caller installs
 * another factory by assigning to the reference, and the next call through it uses the new one.
 */
#include "core/routers/screen_factories.h"

QWidget *ScreenFactories::placeholder(const QString &name)
{
    // A new widget without a parent at each call; the caller takes ownership.
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

std::function<QWidget *()> &ScreenFactories::onBoardingScreen()
{
    static std::function<QWidget *()> f = [] { return placeholder(QStringLiteral("OnBoardingScreen")); };
    return f;
}

std::function<QWidget *()> &ScreenFactories::forgetPasswordScreen()
{
    static std::function<QWidget *()> f = [] { return placeholder(QStringLiteral("ForgetPasswordScreen")); };
    return f;
}

std::function<QWidget *()> &ScreenFactories::studentRegisterScreen()
{
    static std::function<QWidget *()> f = [] { return placeholder(QStringLiteral("StudentRegisterScreen")); };
    return f;
}

std::function<QWidget *(QString, QString, Failure)> &ScreenFactories::sessionReleaseScreen()
{
    static std::function<QWidget *(QString, QString, Failure)> f = [](QString, QString, Failure) {
        return placeholder(QStringLiteral("SessionReleaseScreen"));
    };
    return f;
}

std::function<QWidget *()> &ScreenFactories::homeEntry()
{
    static std::function<QWidget *()> f = [] { return placeholder(QStringLiteral("HomeEntry")); };
    return f;
}
