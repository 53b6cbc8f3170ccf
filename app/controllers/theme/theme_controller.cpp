/*
 * Holds the dark or light choice, reading it from the settings at construction and saving it after
 * each change. A change updates the shared flag first, then notifies listeners and restyles the
 * application, so code that reads the flag during either step sees the new value.
 */
#include "controllers/theme/theme_controller.h"

#include "core/error/app_errors.h"
#include "core/styles/theme_manager.h"

#include <QPointer>

// Only the stored string "dark" selects dark; a missing value, another type or a failed read gives
// light.
ThemeController::ThemeController(SettingsAccess settings) : settings_(std::move(settings))
{
    try {
        const std::optional<QVariant> stored = settings_.read ? settings_.read(QString::fromLatin1(kThemeKey)) : std::nullopt;
        dark_ = stored && stored->typeId() == QMetaType::QString && stored->toString() == QLatin1String("dark");
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ThemeController"));
        dark_ = false;
    }
    setIsDarkMode(dark_);
}

QCoro::Task<void> ThemeController::toggle() { return setDarkMode(!dark_); }

QCoro::Task<void> ThemeController::setDarkMode(bool dark)
{
    if (dark == dark_)
        co_return;
    dark_ = dark;
    setIsDarkMode(dark);
    ThemeManager::applyOverlayStyle(ThemeManager::overlayStyleFor(dark));
    emit themeChanged(dark);
    // A new palette and style sheet re-polish every widget, so colours read from isDarkMode() at
    // paint time are taken again.
    ThemeManager::applyToApplication(dark);
    QPointer<ThemeController> self(this);
    try {
        const QVariant theme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Saving comes last, so a failed write is reported while the new theme stays in effect.
        if (settings_.write)
            co_await settings_.write(QString::fromLatin1(kThemeKey), theme);
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ThemeController.setDarkMode"));
    }
}
