#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <stdexcept>

// Errors of the environment-file loader.
class EnvFileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EnvEmptyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EnvNotInitializedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The environment file of the running flavour, packaged with the application, and typed answers
// about it. It holds addresses and switches only, never a secret.
class EnvConfig {
public:
    // Loads ".env.production" for the flavour "production" and ".env.dev" for any other; in any other,
    // the environment's KAVELO_DEV_API_BASE_URL and KAVELO_DEV_POWERSYNC_URL (http(s) addresses)
    // replace the file's addresses of the stand-in.
    static QCoro::Task<void> load(QString flavour);
    // Loads from a resource or file path (tests use their own files).
    static void loadFile(const QString &path);
    // Parses KEY=VALUE lines; blank lines and "#" comments are skipped, quotes around a value removed.
    static QMap<QString, QString> parse(const QString &text);
    static bool isLoaded();
    static void resetForTests();

    static QString apiBaseUrl();
    static QString powerSyncUrl();
    static QString databaseName();
    static QString appName();
    // The messaging service's click-to-chat address and the support number it opens.
    static QString whatsAppBaseUrl();
    static QString supportWhatsAppNumber();
    // The second support number, opened from windows narrower than the desktop width.
    static QString supportWhatsAppNumberNarrow();
    // The support page's social links (Facebook, X, Instagram, LinkedIn).
    static QString facebookUrl();
    static QString xUrl();
    static QString instagramUrl();
    static QString linkedInUrl();
    // The logo address every pharmacy profile save writes; empty unless it is an http(s) address.
    static QString defaultPharmacyLogoUrl();
    // The password hash that accounts prepared on this machine carry until their person sets one;
    // only the development flavour's file gives one.
    static QString pendingUserPasswordHash();
    static QString appEnvironment();
    static bool enableLogging();
    static bool enableCrashlytics();
    static bool enableAnalytics();
    static bool enableSync();
    static bool enableOfflineMode();
    static bool debugMode();
    static bool isProduction();
    static bool isDev();

    static void printConfig();

    // The built-in production addresses, used when the file has no value.
    static inline const QString kProductionApiBaseUrl = QStringLiteral("https://api.kavelo.app/api/v1/");
    static inline const QString kProductionPowerSyncUrl = QStringLiteral("https://sync.kavelo.app");
};
