#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CacheController;

// Keeps the machine subscribed to the push topics that fit the current state (the platform, the
// signed-in user, the selected pharmacy) and remembers what it asked for under "subscribedTopics",
// so that it can unsubscribe later, even after a restart. No operation throws.
class NotificationTopicsService {
public:
    explicit NotificationTopicsService(CacheController &cache);

    QCoro::Task<void> subscribePlatform();
    QCoro::Task<void> subscribeUser(std::optional<QString> userId);
    QCoro::Task<void> subscribeOrganization(std::optional<QString> organizationId);
    QCoro::Task<void> resubscribeCurrent();
    QCoro::Task<void> unsubscribeOrganization();
    QCoro::Task<void> unsubscribeAll();

    // The saved set (empty when missing or unreadable), in the order it was written.
    QStringList savedTopics() const;
    static QString _sanitize(const QString &id);
    // The push service's topic call (FirebaseConfig's by default; tests hold it).
    static std::function<QCoro::Task<void>(QString topic, bool subscribe)> &topicCall();

private:
    QCoro::Task<bool> _call(QString topic, bool subscribe);
    QCoro::Task<void> _subscribe(QString topic);
    QCoro::Task<void> _unsubscribe(QString topic);
    // Read, change and write the saved set in one step, without waiting in between.
    void _addSaved(const QString &topic);
    void _removeSaved(const QStringList &topics);
    void _writeSaved(const QStringList &topics);

    CacheController &cache_;
    // Raised when the session's topics are let go (the user's at sign-out, the pharmacy's at a switch):
    // a subscription still under way then is undone when it ends, and never saved.
    static quint64 userTopicsEpoch_;
    static quint64 organizationTopicsEpoch_;
};
