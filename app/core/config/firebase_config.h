#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// One set of cloud options. The values belong to whoever operates the cloud projects: none is built
// into the application; they are read from the settings store (see FirebaseConfig::options).
struct FirebaseOptions {
    QString apiKey, appId, messagingSenderId, projectId, authDomain, storageBucket, measurementId;
    QVariantMap toMap() const;
};

// A push as the handlers see it: the data map and, optionally, a notification part.
struct PushMessage {
    QVariantMap data;
    bool hasNotification = false;
    std::optional<QString> title;
    std::optional<QString> body;
};

// The single door to the cloud services (push messaging, crash reporting, analytics, remote
// configuration). On this platform the host's cloud layer answers that they are not available: the
// start-up then logs its failure line, every slot stays empty and the application runs without them.
class FirebaseConfig {
public:
    FirebaseConfig() = delete;

    // Never fails; every failure is at most a console line (with ENABLE_LOGGING).
    static QCoro::Task<void> initialize();

    // Crash reporting: nothing unless the crash-reporting slot is filled and ENABLE_CRASHLYTICS is on.
    static void recordError(const QString &error, const QString &stack);
    static void log(const QString &text);
    static void setCustomKey(const QString &key, const QVariant &value);

    // Messaging: nothing (or no token) while the messaging slot is empty; a client failure reaches
    // the caller.
    static QCoro::Task<void> subscribeToTopic(QString topic);
    static QCoro::Task<void> unsubscribeFromTopic(QString topic);
    static QCoro::Task<std::optional<QString>> getToken();

    // "production" exactly selects the production options; everything else the non-production ones.
    static bool usesProductionOptions(const QString &environment);
    static int minimumFetchIntervalSeconds(const QString &environment); // 3600 or 300
    static constexpr int kFetchTimeoutSeconds = 60;
    static QVariantMap remoteConfigDefaults();
    // The deployment's option set from the settings key "firebaseOptions" ({"production": {...},
    // "development": {...}}); empty values when none is configured.
    static FirebaseOptions options(bool production);

    static bool hasMessaging();
    static bool hasCrashlytics();
    static bool hasAnalytics();
    static bool hasRemoteConfig();

    // The data map of the push that launched the application; emptied by the router.
    static QVariantMap &pendingTap();

    // The push handlers of the messaging set-up.
    static void _handleForegroundMessage(const PushMessage &message);
    static QCoro::Task<void> _displayIfAllowed(PushMessage message);
    static void _handleNotificationTap(const PushMessage &message);
    static void _handleBackgroundMessage(const PushMessage &message);
    // The switch check of a push's type, installed with the notification services; unset, every push
    // is allowed.
    static std::function<QCoro::Task<bool>(QString type)> &isPushAllowed();
    // Delay between a tap on a system notification and its routing (600 ms; settable in tests).
    static int &tapRoutingDelayMs();

    static void resetForTests();

private:
    static void consoleLine(const QString &line, bool failure);
};
