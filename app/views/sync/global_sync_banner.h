#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// The phases of the header's sync pill, in the order of its rules.
enum class SyncPillPhase { offline, slow, stalled, syncing, fault, firstSync, synced };

// The pill counts as online when the network is reported up, the sync stream is connected, or a
// sync credentials fetch succeeded less than 30 seconds ago.
bool isPillOnline(std::optional<QDateTime> lastCredentialsFetch, const QDateTime &now, bool networkOnline, bool connected);

// The strip across the top of the content while the pharmacy's data downloads or the database phase
// failed.
class GlobalSyncBanner : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSyncBanner(QWidget *parent = nullptr);
    // Whether the strip shows now, and its title.
    bool isShown() const { return shown_; }
    QString title() const;
    QString progressText() const;

    // Signed-in state as the banner reads it (the authentication controller by default).
    static std::function<bool()> &isSignedIn();

private:
    void refresh();
    bool shown_ = false;
    QLabel *title_ = nullptr;
    QLabel *counters_ = nullptr;
    QLabel *cloud_ = nullptr;
    QLabel *progress_ = nullptr;
    QToolButton *close_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QWidget *errorRow_ = nullptr;
    QLabel *errorTitle_ = nullptr;
    QLabel *errorDetail_ = nullptr;
    QPushButton *retry_ = nullptr;
    QToolButton *continue_ = nullptr;
    QWidget *progressRow_ = nullptr;
};

// Gives a page a refresh button that rechecks the network and resumes the sync.
class SyncRefreshWrapper : public QWidget {
    Q_OBJECT
public:
    using Also = std::function<QCoro::Task<void>()>;
    explicit SyncRefreshWrapper(QWidget *child, Also also = {}, QWidget *parent = nullptr);
    static QCoro::Task<void> refreshConnectionAndSync(Also also = {});

    // The three steps; replaceable in tests.
    struct Steps {
        std::function<QCoro::Task<void>()> recheckNetwork;
        std::function<QCoro::Task<void>()> resumeConnection;
        std::function<void()> resetWatchdog;
    };
    static Steps &steps();

private:
    Also also_;
};
