/*
 * Subscribes and unsubscribes push topics and keeps the list of requested topics in the cache.
 * Public operations build topic names with the prefixes platform_, user_ and org_, then go through
 * _subscribe or _unsubscribe, which make the remote call by way of _call and update the saved list
 * afterwards. Two static epoch counters link the operations that let topics go with subscriptions
 * still waiting for their call: a changed counter tells the waiting one to undo itself.
 */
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

// The counters are static, so letting topics go through one instance also reaches subscriptions
// running in another. They are only compared for equality, so the start value has no meaning.
quint64 NotificationTopicsService::userTopicsEpoch_ = 0;
quint64 NotificationTopicsService::organizationTopicsEpoch_ = 0;

NotificationTopicsService::NotificationTopicsService(CacheController &cache) : cache_(cache) {}

// Returns a reference to one function shared by the process, so assigning to it redirects the
// topic calls of all instances.
std::function<QCoro::Task<void>(QString, bool)> &NotificationTopicsService::topicCall()
{
    static std::function<QCoro::Task<void>(QString, bool)> call = [](QString topic, bool subscribe) -> QCoro::Task<void> {
        if (subscribe)
            co_await FirebaseConfig::subscribeToTopic(topic);
        else
            co_await FirebaseConfig::unsubscribeFromTopic(topic);
    };
    return call;
}

// Trims the id and replaces each UTF-16 unit outside the permitted set with an underscore, so " ab
// c/1 " becomes "ab_c_1". The trimmed length is kept.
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

// Anything but a stored array gives an empty list. Repeated names are dropped and the first
// position is kept.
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
        // A failed write is swallowed, so callers can't tell whether the list was stored.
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
        co_await topicCall()(topic, subscribe);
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
    // A user's or pharmacy's topic belongs to the session that asked for it: let go while the call ran
    // (a sign-out, a switch), it is unsubscribed again and not saved, so that the next session does
    // not receive the last one's notices.
    const bool personal = !topic.startsWith(QLatin1String("platform_"));
    // Both counters are copied before the first wait. Read after it, they would already include a
    // raise made during the call, and the change would go unnoticed.
    const quint64 userEpoch = userTopicsEpoch_;
    const quint64 organizationEpoch = organizationTopicsEpoch_;
    co_await _call(topic, true);
    // A user_ topic depends on the user counter alone, an org_ topic on both. If org_7 starts with
    // counters 0 and 0 and unsubscribeOrganization raises the second to 1 meanwhile, org_7 is
    // undone, while a user_5 call running at the same time is kept.
    if (personal && (userEpoch != userTopicsEpoch_ || (topic.startsWith(QLatin1String("org_")) &&
                                                       organizationEpoch != organizationTopicsEpoch_))) {
        // Unless the next session asked for the same topic meanwhile.
        if (savedTopics().contains(topic))
            co_return;
        qInfo().noquote() << QStringLiteral("topic ") + topic + QStringLiteral(" let go while it was subscribed — undone");
        // This goes through _call rather than _unsubscribe because the topic is not in the saved
        // list and there is nothing to remove.
        co_await _call(topic, false);
        co_return;
    }
    _addSaved(topic);
}

// The name leaves the saved list after the call, so if the program stops while waiting, the topic
// is still listed and can be unsubscribed later.
QCoro::Task<void> NotificationTopicsService::_unsubscribe(QString topic)
{
    co_await _call(topic, false);
    _removeSaved({topic});
}

QCoro::Task<void> NotificationTopicsService::subscribePlatform()
{
    // The mobile topics are let go without consulting the saved list. The platform_ topics
    // subscribed below are exempt from the epoch check and from unsubscribeAll, so they outlast a
    // sign-out.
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
    // The names are collected before the first wait because each _unsubscribe rewrites the saved
    // list. With org_3 and org_4 saved and org_4 requested, only org_3 is let go.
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
    // A failure to read the user skips just the user topic; the organization's topic is still
    // requested below.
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
    // Raised before the first wait, so a subscription that finishes while the loop runs already
    // sees the change.
    ++organizationTopicsEpoch_;
    QStringList orgTopics;
    for (const QString &saved : savedTopics())
        if (saved.startsWith(QLatin1String("org_")))
            orgTopics << saved;
    for (const QString &topic : orgTopics)
        co_await _unsubscribe(topic);
}

QCoro::Task<void> NotificationTopicsService::unsubscribeAll()
{
    ++userTopicsEpoch_;
    ++organizationTopicsEpoch_;
    QStringList listed;
    for (const QString &saved : savedTopics())
        if (!saved.startsWith(QLatin1String("platform_")))
            listed << saved;
    // Calls _call directly and clears the names in one write at the end. Until then they stay
    // listed, so an interrupted run leaves them to be found again.
    for (const QString &topic : listed)
        co_await _call(topic, false); // the loop goes on after a failure
    _removeSaved(listed);
}
