#pragma once

#include "core/utils/observable.h"
#include "services/terminal/terminal_api.h"
#include "services/terminal/terminal_operator_state.h"
#include "services/terminal/terminal_pin.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Completion;

// One row of the operator picker.
struct TerminalCandidate {
    QString employeeId;
    QString userId;
    std::optional<QString> type;
    std::optional<QString> name;
    std::optional<QStringList> permissions;
    bool hasPin = false;
    bool isManager() const { return type == QStringLiteral("manager"); }
    bool operator==(const TerminalCandidate &) const = default;
};

enum class TerminalSignInStatus {
    ok,
    wrongPin,
    lockedOut,
    noPin,
    offline,
    notAManager,
    invalidCredentials,
    notAnEmployee,
    invalidPin,
    notATerminal,
    failed,
};

struct TerminalSignInResult {
    TerminalSignInStatus status = TerminalSignInStatus::failed;
    std::optional<int> attemptsLeft;
    std::optional<std::chrono::milliseconds> retryAfter;
};

// The sign-in status for a failed terminal call's error code.
TerminalSignInStatus terminalStatusForCode(const std::optional<QString> &code);

// The live candidate list: emits a list at once and after each change of the tables it reads.
class TerminalCandidatesWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void candidates(const QList<TerminalCandidate> &list);
    void error(const QString &message);
};

// The engine of the shared-terminal mode: the terminal-flag watch, operator sign-in with PIN or
// manager grant, overrides, enrolment, the idle lock and the attribution of queued writes.
class TerminalOperatorService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<syncdb::Database &()> database;
        std::function<bool()> databaseOpen;
        std::function<std::optional<QString>()> currentUserId;
        std::function<std::optional<QString>()> organizationId; // the account's own selected role
        std::function<TerminalApi &()> api;
        std::function<QCoro::Task<void>(QString organizationId)> beforeActivation;
        std::function<QCoro::Task<void>()> nudgeSync;
        std::function<std::optional<QVariant>(QString key)> readSetting;
        std::function<QCoro::Task<void>(QString key, QVariant value)> writeSetting;
    };

    // The application's dependencies (database, signed-in account, shared HTTP client, settings).
    static Dependencies defaultDependencies();
    // Parked uploads without an actor, retried before the first activation; set by the upload side.
    static std::function<QCoro::Task<void>(QString organizationId)> &retryNoActorBatchesHook();
    // The sync re-connection run by the picker's refresh; set by the sync side.
    static std::function<QCoro::Task<void>()> &refreshConnectionAndSyncHook();

    explicit TerminalOperatorService(Dependencies deps, QObject *parent = nullptr);
    ~TerminalOperatorService() override;

    static TerminalOperatorService &instance();
    // Tests: replaces the shared instance (nullptr: a default one is made on next use).
    static void setInstanceForTests(TerminalOperatorService *service);

    Observable<bool> terminalMode{false};
    Observable<std::optional<TerminalOperator>> overriddenOperator;
    PinLockout lockout;
    QDateTime lastActivity;
    int generation = 0;

    void attach();
    void watchTerminalFlag();
    QCoro::Task<void> onTerminalFlag(bool isTerminal, bool activated = true, std::optional<QString> ownEmployeeId = {});
    QCoro::Task<bool> activate(QString ownEmployeeId);

    QCoro::Task<QList<TerminalCandidate>> candidates();
    // A live list owned by parent.
    TerminalCandidatesWatch *watchCandidates(QObject *parent);

    QCoro::Task<TerminalSignInResult> signInWithPin(TerminalCandidate candidate, QString pin);
    QCoro::Task<TerminalSignInResult> beginManagerOverride(TerminalCandidate candidate, QString pin);
    QCoro::Task<void> endManagerOverride();
    QCoro::Task<TerminalSignInResult> enrollAndSignIn(bool override, TerminalCandidate candidate, QString password,
                                                      QString pin);
    QCoro::Task<TerminalSignInResult> changePin(TerminalCandidate candidate, QString password, QString newPin);
    QCoro::Task<void> signIn(TerminalOperator op);
    QCoro::Task<void> lock();
    QCoro::Task<void> tick();
    void markActivity();
    int idleMinutes() const;
    QCoro::Task<void> setIdleMinutes(int minutes);
    QCoro::Task<void> nudgeSync();
    QCoro::Task<bool> backgroundWritesBlocked();

    static void rebindAllForSession();
    static void resetAllForTeardown();
    static QCoro::Task<void> closeSessionBeforeExit();

    static bool signedInSinceStart;
    static inline const QString kIdleKey = QStringLiteral("terminal_idle_lock_minutes");

    bool flagWatchRunning() const { return !flagWatch_.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<TerminalSignInResult> managerGrantSignIn(TerminalCandidate candidate, QString pin, QString purpose);
    std::optional<TerminalOperator> operatorFrom(const TerminalCandidate &candidate,
                                                 std::optional<QString> grantId = {},
                                                 std::optional<QDateTime> grantExpiresAt = {}) const;
    QCoro::Task<bool> activationBody(QString ownEmployeeId);
    void cancelFlagWatch();
    QString candidatesSql() const;

    Dependencies deps_;
    QPointer<syncdb::Watch> flagWatch_;
    std::optional<QString> flagWatchKey_;
    std::optional<QString> lastFlagSummary_;
    std::shared_ptr<Completion> activation_;
    bool hooksInstalled_ = false;
    QTimer idleTimer_;
};
