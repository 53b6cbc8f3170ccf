#pragma once

#include "bindings/lifecycle.h"
#include "bindings/settings_access.h"

#include <QCoro/QCoroTask>
#include <QObject>

// Holds the user's choice of light or dark theme, stores it and switches the running application.
class ThemeController : public QObject, public Lifecycle {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY themeChanged)
public:
    static constexpr const char *kThemeKey = "theme";

    // Reads the stored choice at once: "dark" gives dark, anything else light.
    explicit ThemeController(SettingsAccess settings);

    bool isDark() const { return dark_; }
    QCoro::Task<void> toggle();
    QCoro::Task<void> setDarkMode(bool dark);

signals:
    void themeChanged(bool dark);

private:
    SettingsAccess settings_;
    bool dark_ = false;
};
