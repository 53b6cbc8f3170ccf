#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

#include "engine/method_channel.h"

// The host's connectivity plugin: the kinds of the current network links ("wifi", "ethernet",
// "mobile", "vpn", "bluetooth", "other", "none") and their changes.
class Connectivity : public QObject {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("kavelo/connectivity");
    static inline const QString kEventsChannel = QStringLiteral("kavelo/connectivity/events");

    static Connectivity &instance();
    ~Connectivity() override;

    // The current links; "unknown" when the plugin cannot tell.
    QCoro::Task<QStringList> check();
    // Starts listening for "connectivityChanged" (again after the messenger was replaced).
    void watch();

    // A change as the plugin reports it: one kind or a list of kinds.
    static QStringList kindsFrom(const QVariant &arguments);

signals:
    void linksChanged(QStringList kinds);

private:
    std::unique_ptr<engine::MethodChannel> events_;
    void *watchedMessenger_ = nullptr;
};
