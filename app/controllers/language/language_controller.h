#pragma once

#include "bindings/lifecycle.h"
#include "bindings/settings_access.h"
#include "core/localization/app_language.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class QTranslator;

// Holds the interface language: loads the stored choice at start, switches the running application
// to another language and stores the new choice.
class LanguageController : public QObject, public Lifecycle {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
public:
    static constexpr const char *kLangKey = "lang";

    explicit LanguageController(SettingsAccess settings);
    ~LanguageController() override;

    // The language code of the locale ("ar" until the stored choice is read). May be a code that is
    // not one of the three languages; the application then shows Arabic.
    QString locale() const { return locale_; }
    // The language the application shows for the current locale.
    AppLanguage language() const { return languageFromCode(locale_); }

    void onInit() override;
    void loadSavedLanguage();
    // Stores and applies a language code; never throws.
    QCoro::Task<void> changeLanguage(QString code);

signals:
    void localeChanged(const QString &code);

private:
    void applyToApplication();

    SettingsAccess settings_;
    QString locale_ = QStringLiteral("ar");
    QTranslator *qtTranslator_ = nullptr;
};
