/*
 * Fills a shared set of slots at start-up and lets the later functions act by them. The start-up
 * asks the host for the default cloud app and then marks the clients as ready; the reporting,
 * topic and token functions look at those marks before they send anything over the one method
 * channel. Reports are sent detached and lose their failures, while topic and token calls are
 * awaited and pass theirs on. Incoming pushes go to the local notifications, and a tap goes to the
 * router after a delay unless its session has ended.
 */
#include "core/config/firebase_config.h"

#include "core/utils/session_teardown.h"

#include "core/cache/app_storage.h"
#include "core/config/env_config.h"
#include "core/config/local_notifications.h"
#include "core/helper/notification_router.h"
#include "core/platform/platform_channels.h"
#include "core/session/session_ticket.h"
#include "core/utils/detach.h"

#include <QDebug>
#include <QTimer>

#include <stdexcept>

namespace {

const QString kChannel = QStringLiteral("kavelo/cloud_services");

// What the start-up has reached so far. Every flag starts false, so a function called before
// initialize() finds its slot empty and does nothing.
struct Slots {
    bool app = false; // the default cloud app exists
    bool messaging = false;
    bool crashlytics = false;
    bool analytics = false;
    bool remoteConfig = false;
    QVariantMap pendingTap;
};

Slots &state()
{
    static Slots s;
    return s;
}

QString describe(std::exception_ptr error) { return SessionTeardown::describe(error); }

// A call to the host's cloud layer; an error answer (or no host) throws with its message.
QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {})
{
    const engine::MethodResponse response = co_await PlatformChannels::invoke(kChannel, method, arguments);
    if (!response.isSuccess()) {
        // The text of the exception: a fixed sentence when no handler exists, otherwise the host's
        // message, or its code when the message is empty. A code "unavailable" with no message
        // throws "unavailable".
        const QString reason = response.kind == engine::MethodResponse::Kind::NotImplemented
                                   ? QStringLiteral("cloud services are not available on this platform")
                                   : (response.message.isEmpty() ? response.code : response.message);
        throw std::runtime_error(reason.toStdString());
    }
    co_return response.value;
}

void sendDetached(QString method, QVariantMap arguments)
{
    // The lambda takes its values as parameters and captures nothing: parameters are kept in the
    // coroutine's frame, whereas captures would be gone with the temporary lambda once this
    // statement ends.
    startDetached([](QString m, QVariantMap a) -> QCoro::Task<void> {
        try {
            // Nobody awaits this call, so a failed report is dropped here.
            co_await call(m, a);
        } catch (...) {
        }
    }(std::move(method), std::move(arguments)));
}

// The order of the tests matters: the switch is read only after the file is known to be loaded. An
// error recorded before that is dropped.
bool crashReportingOn() { return state().crashlytics && EnvConfig::isLoaded() && EnvConfig::enableCrashlytics(); }

} // namespace

QVariantMap FirebaseOptions::toMap() const
{
    // All seven keys are present even when their values are empty, spelt as options() reads them
    // from the settings.
    return {{QStringLiteral("apiKey"), apiKey},
            {QStringLiteral("appId"), appId},
            {QStringLiteral("messagingSenderId"), messagingSenderId},
            {QStringLiteral("projectId"), projectId},
            {QStringLiteral("authDomain"), authDomain},
            {QStringLiteral("storageBucket"), storageBucket},
            {QStringLiteral("measurementId"), measurementId}};
}

void FirebaseConfig::consoleLine(const QString &line, bool failure)
{
    // A line written before the environment file is loaded is discarded, not kept for later.
    if (!EnvConfig::isLoaded() || !EnvConfig::enableLogging())
        return;
    if (failure)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
}

// The comparison is exact: "prod" or "Production" selects the non-production options.
bool FirebaseConfig::usesProductionOptions(const QString &environment) { return environment == QLatin1String("production"); }

int FirebaseConfig::minimumFetchIntervalSeconds(const QString &environment)
{
    return usesProductionOptions(environment) ? 3600 : 300;
}

QVariantMap FirebaseConfig::remoteConfigDefaults()
{
    // The value of "feature_flags" is a text holding an empty JSON object, not a map, so a reader
    // has to parse it.
    return {{QStringLiteral("maintenance_mode"), false},
            {QStringLiteral("force_update"), false},
            {QStringLiteral("min_app_version"), QStringLiteral("1.0.0")},
            {QStringLiteral("feature_flags"), QStringLiteral("{}")}};
}

FirebaseOptions FirebaseConfig::options(bool production)
{
    // Stays empty on every early return and after an exception. It is assigned once, when all
    // seven texts have been read, so a failure midway can't leave a half-filled set.
    FirebaseOptions o;
    try {
        const std::optional<nlohmann::ordered_json> stored = AppStorage::box().read(QStringLiteral("firebaseOptions"));
        if (!stored || !stored->is_object())
            return o;
        const auto set = stored->find(production ? "production" : "development");
        if (set == stored->end() || !set->is_object())
            return o;
        // A key that is absent or holds something other than a string, such as the number 42,
        // gives an empty text.
        const auto text = [&](const char *key) {
            const auto it = set->find(key);
            return it != set->end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        // The values are matched to the fields by position, and all are strings: a changed order
        // here or in the struct would still compile and mix them up.
        o = {text("apiKey"),     text("appId"),         text("messagingSenderId"), text("projectId"),
             text("authDomain"), text("storageBucket"), text("measurementId")};
    } catch (...) {
    }
    return o;
}

QCoro::Task<void> FirebaseConfig::initialize()
{
    // Holds whatever the steps below throw, so that it ends as one console line and doesn't reach
    // the caller.
    std::exception_ptr error;
    try {
        // 1: the default cloud app, with the options the environment selects.
        if (!state().app) {
            const bool production = usesProductionOptions(EnvConfig::appEnvironment());
            const QVariantMap arguments = options(production).toMap();
            const QVariant answer = co_await call(QStringLiteral("initializeCore"), arguments);
            // An answer without the key "available" reads as false and counts as not available.
            if (!answer.toMap().value(QStringLiteral("available")).toBool())
                throw std::runtime_error("cloud services are not available on this platform");
            // Set only after a good answer: a failed start is tried again by the next call, while
            // a successful one isn't repeated. When the step above throws, the slots below are not
            // filled.
            state().app = true;
        }
        // 2-4: the clients. Nothing on this platform gathers analytics, sends crash reports, fetches
        // remote configuration or delivers pushes, so only the slots are filled.
        if (EnvConfig::enableAnalytics()) {
            state().analytics = true;
            consoleLine(QStringLiteral("✅ Firebase Analytics initialized"), false);
        }
        // A later call with the switch off doesn't empty the slot; crashReportingOn() therefore
        // asks the switch again before each report.
        if (EnvConfig::enableCrashlytics()) {
            state().crashlytics = true;
            consoleLine(QStringLiteral("✅ Firebase Crashlytics initialized"), false);
        }
        state().remoteConfig = true;
        state().messaging = true;
        // Not awaited, so the success line below doesn't depend on its result.
        startDetached(LocalNotifications::initialize());
        consoleLine(QStringLiteral("✅ Firebase initialized successfully"), false); // 5
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        consoleLine(QStringLiteral("❌ Firebase initialization failed: ") + describe(error), true);
}

void FirebaseConfig::recordError(const QString &error, const QString &stack)
{
    if (crashReportingOn())
        sendDetached(QStringLiteral("recordError"), {{QStringLiteral("error"), error}, {QStringLiteral("stack"), stack}});
}

void FirebaseConfig::log(const QString &text)
{
    if (crashReportingOn())
        sendDetached(QStringLiteral("log"), {{QStringLiteral("message"), text}});
}

void FirebaseConfig::setCustomKey(const QString &key, const QVariant &value)
{
    // The value travels as text: true becomes "true", and a type that has no text form, such as a
    // map, becomes an empty string.
    if (crashReportingOn())
        sendDetached(QStringLiteral("setCustomKey"), {{QStringLiteral("key"), key}, {QStringLiteral("value"), value.toString()}});
}

QCoro::Task<void> FirebaseConfig::subscribeToTopic(QString topic)
{
    // Returns as if it had succeeded, so the caller can't tell a skipped subscription from a made
    // one; hasMessaging() tells them apart.
    if (!state().messaging)
        co_return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("topic"), topic);
    co_await call(QStringLiteral("subscribeToTopic"), arguments);
}

QCoro::Task<void> FirebaseConfig::unsubscribeFromTopic(QString topic)
{
    if (!state().messaging)
        co_return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("topic"), topic);
    co_await call(QStringLiteral("unsubscribeFromTopic"), arguments);
}

QCoro::Task<std::optional<QString>> FirebaseConfig::getToken()
{
    if (!state().messaging)
        co_return std::nullopt;
    const QVariantMap none;
    const QVariant token = co_await call(QStringLiteral("getToken"), none);
    // Tested before the conversion, because toString() would turn a null answer into an empty text
    // that looks like a token.
    if (token.isNull())
        co_return std::nullopt;
    co_return token.toString();
}

bool FirebaseConfig::hasMessaging() { return state().messaging; }
bool FirebaseConfig::hasCrashlytics() { return state().crashlytics; }
bool FirebaseConfig::hasAnalytics() { return state().analytics; }
bool FirebaseConfig::hasRemoteConfig() { return state().remoteConfig; }
QVariantMap &FirebaseConfig::pendingTap() { return state().pendingTap; }

std::function<QCoro::Task<bool>(QString type)> &FirebaseConfig::isPushAllowed()
{
    static std::function<QCoro::Task<bool>(QString)> check;
    return check;
}

int &FirebaseConfig::tapRoutingDelayMs()
{
    static int delay = 600;
    return delay;
}

void FirebaseConfig::_handleForegroundMessage(const PushMessage &message)
{
    consoleLine(QStringLiteral("Foreground message: ") + message.title.value_or(QStringLiteral("null")), false);
    // The coroutine takes its own copy of the message, since it can outlive the reference given to
    // this handler.
    startDetached(_displayIfAllowed(message));
}

QCoro::Task<void> FirebaseConfig::_displayIfAllowed(PushMessage message)
{
    const auto it = message.data.constFind(QStringLiteral("type"));
    const std::optional<QString> type =
        it == message.data.constEnd() || it->isNull() ? std::nullopt : std::optional<QString>(it->toString());
    // A push with an absent, null or empty type belongs to no switch: it skips the check and goes
    // straight to the display.
    if (type && !type->isEmpty()) {
        // The notice came to the session signed in when it arrived: once that session has ended
        // during the check of its switch, it is not shown to the next one.
        const SessionTicket session;
        // Starts as true, so that a push passes when no check is installed.
        bool allowed = true;
        try {
            if (isPushAllowed())
                allowed = co_await isPushAllowed()(*type);
        } catch (...) {
            allowed = true; // a failed check lets the push through
        }
        if (!allowed || session.ended())
            co_return;
    }
    const auto dataText = [&](const char *key) -> std::optional<QString> {
        const auto v = message.data.constFind(QString::fromLatin1(key));
        if (v == message.data.constEnd() || v->isNull())
            return std::nullopt;
        return v->toString();
    };
    // The notification part wins over the data map, and title and body are chosen separately: a
    // push with only a title can take its body from the data. A title that is present but empty
    // still wins.
    const std::optional<QString> title = message.title ? message.title : dataText("title");
    const std::optional<QString> body = message.body ? message.body : dataText("body");
    co_await LocalNotifications::show(title, body, message.data);
}

void FirebaseConfig::_handleNotificationTap(const PushMessage &message)
{
    // Copied because the timer fires after this handler has returned and the message may be gone.
    const QVariantMap data = message.data;
    // The tap belongs to the session it was made in: once that has ended, the notice is opened in no
    // later one.
    const SessionTicket session;
    // With the application object as context, the routing runs in its thread and is cancelled if
    // that object is destroyed first.
    QTimer::singleShot(tapRoutingDelayMs(), QCoreApplication::instance(), [data, session] {
        if (session.ended())
            return;
        try {
            // An exception must not escape into the event loop that runs this function.
            NotificationRouter::route(data);
        } catch (...) {
        }
    });
}

void FirebaseConfig::_handleBackgroundMessage(const PushMessage &message)
{
    consoleLine(QStringLiteral("Background message: ") + message.title.value_or(QStringLiteral("null")), false);
}

void FirebaseConfig::resetForTests()
{
    // Replacing the whole struct also clears the pending tap, and a field added to it later is
    // reset without a change here.
    state() = Slots{};
    isPushAllowed() = nullptr;
    tapRoutingDelayMs() = 600;
}
