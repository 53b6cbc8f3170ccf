#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

// The card of the confirmation shown before the application is left: "No" finishes its modal layer
// with false, "Yes" with true; a click outside gives no result.
class ExitConfirmationCard : public QWidget {
    Q_OBJECT
public:
    explicit ExitConfirmationCard(QWidget *parent = nullptr);
protected:
    void changeEvent(QEvent *event) override;
private:
    void retranslate();
    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
    QPushButton *no_ = nullptr;
    QPushButton *yes_ = nullptr;
};

// Pauses sync some time after the application is paused and resumes it on return. The sync calls
// are given as hooks so that the machine runs without a database in tests.
class SyncPauseMachine : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isDatabaseOpen = [] { return false; };
        std::function<void()> disconnect = [] {};
        std::function<void()> resumeConnection = [] {};
        std::function<QCoro::Task<int>()> getPendingUploads;
    };
    explicit SyncPauseMachine(Hooks hooks, std::chrono::milliseconds delay = std::chrono::seconds(25),
                              QObject *parent = nullptr);

    void paused();
    void resumed();
    bool disconnectedByPause() const { return disconnectedByPause_; }
    bool timerPending() const { return timer_.isActive(); }

private:
    void onTimer();

    Hooks hooks_;
    QTimer timer_;
    bool disconnectedByPause_ = false;
};

// The root view: the page stack with the sync banner above it, and the global overlays stacked over
// everything (signed-in badges, terminal lock, maintenance). It follows the current route and the
// window's life cycle and asks before the application is left.
class MyApp : public QWidget {
    Q_OBJECT
public:
    // The pieces other parts of the application put into the root view; each has a placeholder
    // until the part that owns it provides it.
    struct Parts {
        std::function<QWidget *()> home;
        std::function<QWidget *()> globalSyncBanner;
        std::function<QWidget *()> pendingUploadsBadge;
        std::function<QWidget *()> floatingChatButton;
        std::function<QWidget *()> terminalLockOverlay;
        std::function<QWidget *()> maintenanceOverlay;
        std::function<bool()> isLoggedIn = [] { return false; };
        std::function<bool()> isMaintenanceOn; // empty: the maintenance controller is not there
        SyncPauseMachine::Hooks sync;
    };
    MyApp();
    explicit MyApp(Parts parts, QWidget *parent = nullptr);
    ~MyApp() override;

    QStackedWidget *navigator() const { return navigator_; }
    SyncPauseMachine *syncPause() const { return syncPause_; }

    // Pushes a page named after its route; the route observer follows.
    void pushRoute(const QString &name, QWidget *page);
    bool popRoute();

    // Watches a window for being minimised, hidden or shown again (the application's pause and
    // resume on the desktop).
    void watchWindow(QWidget *window);

    // The exit confirmation: yes, no, or nothing when dismissed by a click outside.
    QCoro::Task<std::optional<bool>> showExitConfirmation();
    // The answer to a close request: true to exit.
    QCoro::Task<bool> handleExitRequest();
    // A back request; true when consumed. closeApplication is called when the user confirms leaving.
    QCoro::Task<bool> didPopRoute();
    std::function<void()> closeApplication;

    // Re-reads the signed-in state (after the authentication controller notified).
    void refreshOverlays() { refreshSignedInOverlay(); }

    // The overlay layers, bottom to top.
    QList<QWidget *> overlayLayers() const { return {signedInOverlay_, terminalLock_, maintenance_}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void routeEntered(const QString &name);
    void refreshSignedInOverlay();
    void layoutOverlays();
    // The signed-in overlay takes pointer input only over its visible children.
    void updateSignedInOverlayInput();

    Parts parts_;
    QStackedWidget *navigator_ = nullptr;
    QWidget *signedInOverlay_ = nullptr;
    QWidget *pendingUploadsBadge_ = nullptr;
    QWidget *floatingChatButton_ = nullptr;
    QWidget *terminalLock_ = nullptr;
    QWidget *maintenance_ = nullptr;
    SyncPauseMachine *syncPause_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    bool windowPaused_ = false;
    QPointer<QWidget> exitDialog_;
};
