#include "services/notifications/notification_topics_service.h"

#include "core/utils/session_teardown.h"

#include "core/cache/cache_controller.h"
#include "core/config/firebase_config.h"
#include "core/session/session_context.h"

#include <QDebug>

namespace {

const QString kWarning = QStringLiteral("⚠️");

QString describe(std::exception_ptr error) { return SessionTeardown::describe(error); }

} // namespace

NotificationTopicsService::NotificationTopicsService(CacheController &cache) : cache_(cache) {}

QString NotificationTopicsService::_sanitize(const QString &id)
{
    QString out = id.trimmed();
    for (QChar &c : out) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_' || u == '.' || u == '~' || u == '%';
        if (!keep)
            c = QLatin1Char('_');
    }
    return out;
}

QStringList NotificationTopicsService::savedTopics() const
{
    try {
        const std::optional<nlohmann::ordered_json> stored = cache_.getter(CacheKeys::subscribedTopics, true);
        if (!stored || !stored->is_array())
            return {};
        QStringList topics;
        for (const nlohmann::ordered_json &element : *stored) {
            const QString name = JsonQt::textForm(element);
            if (!topics.contains(name))
                topics << name;
        }
        return topics;
    } catch (...) {
        return {};
    }
}

void NotificationTopicsService::_writeSaved(const QStringList &topics)
{
    try {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &t : topics)
            list.push_back(t.toStdString());
        cache_.write(cacheKeyName(CacheKeys::subscribedTopics), list, true);
    } catch (...) {
    }
}

void NotificationTopicsService::_addSaved(const QString &topic)
{
    QStringList topics = savedTopics();
    if (!topics.contains(topic))
        topics << topic;
    _writeSaved(topics);
}

void NotificationTopicsService::_removeSaved(const QStringList &remove)
{
    QStringList topics = savedTopics();
    for (const QString &t : remove)
        topics.removeAll(t);
    _writeSaved(topics);
}

// One topic call; a failure is printed (whether or not logging is on) and the saved set changes all
// the same, since it records what was asked for.
QCoro::Task<bool> NotificationTopicsService::_call(QString topic, bool subscribe)
{
    std::exception_ptr error;
    try {
        if (subscribe)
            co_await FirebaseConfig::subscribeToTopic(topic);
        else
            co_await FirebaseConfig::unsubscribeFromTopic(topic);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        qWarning().noquote() << kWarning + (subscribe ? QStringLiteral(" topic subscribe failed (") : QStringLiteral(" topic unsubscribe failed (")) +
                                    topic + QStringLiteral("): ") + describe(error);
    co_return !error;
}

QCoro::Task<void> NotificationTopicsService::_subscribe(QString topic)
{
    co_await _call(topic, true);
    _addSaved(topic);
}

QCoro::Task<void> NotificationTopicsService::_unsubscribe(QString topic)
{
    co_await _call(topic, false);
    _removeSaved({topic});
}

QCoro::Task<void> NotificationTopicsService::subscribePlatform()
{
    co_await _unsubscribe(QStringLiteral("platform_ios"));
    co_await _unsubscribe(QStringLiteral("platform_android"));
    co_await _subscribe(QStringLiteral("platform_desktop"));
    co_await _subscribe(QStringLiteral("platform_all"));
}

QCoro::Task<void> NotificationTopicsService::subscribeUser(std::optional<QString> userId)
{
    if (!userId || userId->trimmed().isEmpty())
        co_return;
    co_await _subscribe(QStringLiteral("user_") + _sanitize(*userId));
}

QCoro::Task<void> NotificationTopicsService::subscribeOrganization(std::optional<QString> organizationId)
{
    if (!organizationId || organizationId->trimmed().isEmpty())
        co_return;
    const QString topic = QStringLiteral("org_") + _sanitize(*organizationId);
    QStringList others;
    for (const QString &saved : savedTopics())
        if (saved.startsWith(QLatin1String("org_")) && saved != topic)
            others << saved;
    for (const QString &other : others)
        co_await _unsubscribe(other);
    co_await _subscribe(topic);
}

QCoro::Task<void> NotificationTopicsService::resubscribeCurrent()
{
    bool userKnown = true;
    std::optional<QString> userId;
    try {
        userId = SessionContext::userId();
    } catch (...) {
        userKnown = false;
    }
    if (userKnown) {
        try {
            co_await subscribeUser(userId);
        } catch (...) {
        }
    }
    co_await subscribeOrganization(currentOrganizationIdFromCache());
}

QCoro::Task<void> NotificationTopicsService::unsubscribeOrganization()
{
    QStringList orgTopics;
    for (const QString &saved : savedTopics())
        if (saved.startsWith(QLatin1String("org_")))
            orgTopics << saved;
    for (const QString &topic : orgTopics)
        co_await _unsubscribe(topic);
}

QCoro::Task<void> NotificationTopicsService::unsubscribeAll()
{
    QStringList listed;
    for (const QString &saved : savedTopics())
        if (!saved.startsWith(QLatin1String("platform_")))
            listed << saved;
    for (const QString &topic : listed)
        co_await _call(topic, false); // the loop goes on after a failure
    _removeSaved(listed);
}
