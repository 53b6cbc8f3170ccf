#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// Decides whether the application's own servers answer: a HEAD request to each target, any status
// from 100 to 599 counts as an answer, and one answering target is enough. A target that took the
// request on an open connection but did not answer within its time limit is slow, not gone: the
// servers then count as reachable (the user's request is tried with its own time limits) and as slow.
// While someone listens it probes every interval and at every change of the network links, and
// reports changes.
class ReachabilityChecker : public QObject {
    Q_OBJECT
public:
    struct Target {
        QUrl url;
        int timeoutMs = 5000;
    };

    explicit ReachabilityChecker(QList<Target> targets, int intervalMs = 120000, QObject *parent = nullptr);
    ~ReachabilityChecker() override;

    // Public endpoints that answer HEAD, used when neither configured address is usable.
    static QList<Target> defaultTargets();
    // The process's checker, built on first use from the configured addresses.
    static ReachabilityChecker &shared();

    const QList<Target> &targets() const { return targets_; }
    std::optional<bool> lastStatus() const { return lastStatus_; }
    // Whether the last probe found no target answering in time but one holding the request on an
    // open connection.
    bool lastSlow() const { return lastSlow_; }
    bool isListening() const { return listeners_ > 0; }

    // Probes every target now; never raises.
    QCoro::Task<bool> probe();

    // The status stream: the first listener starts monitoring, the last one stops it.
    void listen();
    void unlisten();

    // A change of the network links: "none" is disconnected at once, a real link probes, a
    // Bluetooth-only link changes nothing.
    void onLinksChanged(const QStringList &kinds);

    // How one target met a probe.
    enum class Answer { answered, slow, unreachable };

signals:
    void statusChanged(bool connected);
    void slowChanged(bool slow);

private:
    QCoro::Task<Answer> probeTarget(Target target);
    void report(bool connected);
    void reportSlow(bool slow);

    QList<Target> targets_;
    QNetworkAccessManager *nam_;
    QTimer timer_;
    int listeners_ = 0;
    std::optional<bool> lastStatus_;
    bool lastSlow_ = false;
    QMetaObject::Connection linkWatch_;
};

// The checker of the API and sync addresses: each absolute address with a host becomes a target
// (a duplicate once, API first), 5 s each; the default targets when none results. It probes once
// at once.
std::unique_ptr<ReachabilityChecker> buildReachabilityChecker(const QString &apiBaseUrl, const QString &syncUrl,
                                                              int timeoutMs = 5000, int intervalMs = 120000);
