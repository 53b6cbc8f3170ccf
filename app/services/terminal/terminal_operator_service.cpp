/*
 * Runs the operator side of a shared terminal: it learns from the synced employees row whether the
 * signed-in account is a terminal, activates it, and signs people in and out by PIN. Control runs
 * from attach() or rebindAllForSession() to the flag watch, then onTerminalFlag() and, on first
 * use, activate(). PIN sign-in, enrolment and manager override all end in signIn(), which writes
 * the operator window and session row in one transaction before it publishes the operator. The
 * active operator is shared by the process; mode, override and idle time belong to each service.
 * Teardown raises generation so that an activation still in flight gives up.
 */
#include "services/terminal/terminal_operator_service.h"
#include "models/employees/employee_model.h"

#include "bindings/registry.h"
#include "core/api_helper/http_client.h"
#include "core/session/session_context.h"
#include "core/cache/cache_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "services/auth/auth_service.h"
#include "services/upload/sidelined_uploads_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <QCoro/QCoroSignal>

namespace {

// Non-owning set of the constructed services, whether or not instance() made them. The constructor
// adds and the destructor removes, so the static rebind and teardown functions can walk it.
QSet<TerminalOperatorService *> &liveServices()
{
    static QSet<TerminalOperatorService *> set;
    return set;
}

TerminalOperatorService *&sharedInstance()
{
    static TerminalOperatorService *service = nullptr;
    return service;
}

// Database times are UTC text with milliseconds: 14:30 at UTC+2 is stored as 12:30 with a Z
// suffix.
QString utcIso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

TerminalSignInResult only(TerminalSignInStatus status) { return TerminalSignInResult{status, std::nullopt, std::nullopt}; }

TerminalSignInResult fromApiFailure(const TerminalApiResult &r)
{
    TerminalSignInResult out{terminalStatusForCode(r.code), std::nullopt, std::nullopt};
    // The server may name a wait; it is cast to the result's unit, so 30 seconds becomes 30000 ms.
    if (const auto retry = r.retryAfter())
        out.retryAfter = std::chrono::duration_cast<std::chrono::milliseconds>(*retry);
    return out;
}

// The outcome of setting a person's PIN at the server: the refusal to answer with, or the server's answer.
struct PinAtServer {
    // When set, the caller must return this and stop. After a local refusal no request was made
    // and answer keeps its default value.
    std::optional<TerminalSignInResult> refused;
    TerminalApiResult answer;
};

// Checks the PIN's form and that a pharmacy is selected, then sets the PIN at the server.
QCoro::Task<PinAtServer> setPinAtServer(const TerminalOperatorService::Dependencies &deps, QString employeeId,
                                        QString password, QString pin)
{
    PinAtServer out;
    // The form is checked before any network call, so a malformed PIN costs no request.
    if (!isValidTerminalPin(pin)) {
        out.refused = only(TerminalSignInStatus::invalidPin);
        co_return out;
    }
    const std::optional<QString> orgId = deps.organizationId ? deps.organizationId() : std::nullopt;
    if (!orgId) {
        out.refused = only(TerminalSignInStatus::failed);
        co_return out;
    }
    // deps is a reference held across this wait, so it must outlive the task; the callers pass
    // their own deps_ and await the result directly.
    out.answer = co_await deps.api().enroll(employeeId, *orgId, password, pin);
    if (!out.answer.ok)
        out.refused = fromApiFailure(out.answer);
    co_return out;
}

// Runs a step and waits for it at most cap; its failure is reported under context and swallowed.
QCoro::Task<void> boundedWait(std::function<QCoro::Task<void>()> step, std::chrono::milliseconds cap, QString context)
{
    if (!step)
        co_return;
    // Shared by this wait and the runner because either may end first: after a timeout the step
    // keeps running and completes later with nobody waiting.
    auto done = std::make_shared<Completion>();
    // The runner takes its data as parameters, not captures. Parameters are kept in the coroutine
    // frame, while captures would die with the lambda object once boundedWait returns on a
    // timeout.
    auto runner = [](std::function<QCoro::Task<void>()> step, std::shared_ptr<Completion> done,
                     QString context) -> QCoro::Task<void> {
        try {
            co_await step();
        } catch (const std::exception &e) {
            AppErrors::report(e, context);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), context);
        }
        // Also reached after a failure, so a step that throws releases the waiter at once instead
        // of after the full cap.
        done->complete();
    };
    startDetached(runner(std::move(step), done, context));
    // A step that never suspends has already emitted completed; waiting for the signal then would
    // last the whole cap.
    if (!done->isDone())
        co_await qCoro(done.get(), &Completion::completed, cap);
}

// Used by both the one-time query and the live watch, so they map rows alike. The column names
// must match the aliases in candidatesSql().
QList<TerminalCandidate> candidatesOf(const syncdb::Rows &rows)
{
    QList<TerminalCandidate> out;
    for (const syncdb::Row &row : rows) {
        TerminalCandidate c;
        c.employeeId = row.value(QStringLiteral("employee_id")).toString();
        c.userId = row.value(QStringLiteral("user_id")).toString();
        const QVariant type = row.value(QStringLiteral("type"));
        if (!type.isNull())
            c.type = type.toString();
        const QVariant name = row.value(QStringLiteral("name"));
        // A blank name counts as no name, but a kept name is not trimmed: three spaces give none,
        // while " Ann" keeps its leading space.
        if (!name.isNull() && !name.toString().trimmed().isEmpty())
            c.name = name.toString();
        c.permissions = EmployeeModel::_parsePermissions(row.value(QStringLiteral("permissions")));
        c.hasPin = row.value(QStringLiteral("has_pin")).toLongLong() == 1;
        out.append(c);
    }
    return out;
}

} // namespace

// Shared by the whole process and set by the first signIn(). backgroundWritesBlocked() uses it to
// tell an operator of this run from one left in the database by an earlier run.
bool TerminalOperatorService::signedInSinceStart = false;

TerminalSignInStatus terminalStatusForCode(const std::optional<QString> &code)
{
    using S = TerminalSignInStatus;
    // The server's refusal codes; any other code is a failure.
    static const std::pair<const char *, S> kCodes[] = {
        {"network", S::offline},       {"locked_out", S::lockedOut},
        {"invalid_pin", S::wrongPin},  {"not_a_manager", S::notAManager},
        {"no_pin", S::noPin},          {"invalid_credentials", S::invalidCredentials},
        {"not_an_employee", S::notAnEmployee}, {"not_a_terminal", S::notATerminal},
    };
    // A missing code becomes an empty string, matches no entry and falls through to failed.
    const QString c = code.value_or(QString());
    for (const auto &[text, status] : kCodes)
        if (c == QLatin1String(text))
            return status;
    return S::failed;
}

// Returns a reference to a static slot so that other code can assign the hook through it. It is
// used only when SidelinedUploadsService is not registered.
std::function<QCoro::Task<void>(QString)> &TerminalOperatorService::retryNoActorBatchesHook()
{
    static std::function<QCoro::Task<void>(QString)> hook;
    return hook;
}

std::function<QCoro::Task<void>()> &TerminalOperatorService::refreshConnectionAndSyncHook()
{
    static std::function<QCoro::Task<void>()> hook;
    return hook;
}

// Each dependency is a callable evaluated at the moment of use, so a change of account,
// organization or database is seen without rebuilding the service.
TerminalOperatorService::Dependencies TerminalOperatorService::defaultDependencies()
{
    Dependencies d;
    d.database = []() -> syncdb::Database & { return PowerSyncManager::db(); };
    d.databaseOpen = [] { return PowerSyncManager::isInitializedNotifier().get(); };
    // Without a registry or a registered AuthService the answer is "nobody", not an error; callers
    // treat that as not signed in.
    d.currentUserId = []() -> std::optional<QString> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
            return std::nullopt;
        const std::optional<User> user = Registry::instance().get<AuthService>().getCurrentUser();
        return user ? user->id : std::nullopt;
    };
    d.organizationId = []() -> std::optional<QString> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
            return std::nullopt;
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getAccountRole();
        return role && role->organization ? role->organization->id : std::nullopt;
    };
    d.api = []() -> TerminalApi & {
        // Built on first use, then shared by the services that use these default dependencies.
        static TerminalApi api(HttpClient::shared());
        return api;
    };
    d.beforeActivation = [](QString organizationId) -> QCoro::Task<void> {
        if (Registry::hasInstance() && Registry::instance().isRegistered<SidelinedUploadsService>()) {
            co_await Registry::instance().get<SidelinedUploadsService>().retryNoActorBatchesNow(organizationId);
            co_return;
        }
        if (retryNoActorBatchesHook())
            co_await retryNoActorBatchesHook()(organizationId);
    };
    d.nudgeSync = []() -> QCoro::Task<void> {
        if (refreshConnectionAndSyncHook())
            co_await refreshConnectionAndSyncHook()();
    };
    // Integers stay numbers, strings stay strings, and other JSON values become their JSON text,
    // so 2.5 is returned as "2.5". idleMinutes() parses the result as text and therefore accepts
    // 15 as well as "15".
    d.readSetting = [](QString key) -> std::optional<QVariant> {
        CacheController cache;
        const std::optional<nlohmann::ordered_json> v = cache.getterRaw(key);
        if (!v || v->is_null())
            return std::nullopt;
        if (v->is_number_integer())
            return QVariant(qlonglong(v->get<qint64>()));
        if (v->is_string())
            return QVariant(QString::fromStdString(v->get<std::string>()));
        return QVariant(QString::fromStdString(v->dump()));
    };
    // Stores integers only: a value that does not convert is written as 0, which idleMinutes()
    // reads as its default.
    d.writeSetting = [](QString key, QVariant value) -> QCoro::Task<void> {
        CacheController cache;
        co_await cache.setterRaw(key, nlohmann::ordered_json(value.toLongLong()));
    };
    return d;
}

TerminalOperatorService::TerminalOperatorService(Dependencies deps, QObject *parent)
    : QObject(parent), deps_(std::move(deps))
{
    lastActivity = Clock::now();
    liveServices().insert(this);
    // The idle and grant checks run every 15 seconds, so a lock can come up to about that much
    // after the limit. The timer itself is started in attach().
    idleTimer_.setInterval(std::chrono::seconds(15));
    connect(&idleTimer_, &QTimer::timeout, this, [this] { startDetached(tick(), this); });
    // Keeps SessionContext in step with terminalMode, so code that changes the mode need not
    // update both.
    connect(&terminalMode, &ObservableBase::changed, this,
            [this] { SessionContext::setSharedTerminal(terminalMode.get()); });
}

TerminalOperatorService::~TerminalOperatorService()
{
    liveServices().remove(this);
    // qApp may already be gone when the service is destroyed during shutdown.
    if (hooksInstalled_ && qApp)
        qApp->removeEventFilter(this);
    // Clears the slot only if it points here; otherwise instance() would hand out a destroyed
    // service, or a service built on the side would drop the shared one.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

TerminalOperatorService &TerminalOperatorService::instance()
{
    // Created on first use with the application as parent, which deletes it. A later call would
    // find the slot emptied by the destructor and build a new one.
    if (!sharedInstance())
        sharedInstance() = new TerminalOperatorService(defaultDependencies(), qApp);
    return *sharedInstance();
}

// Takes no ownership and does not delete the previous service. Passing null makes the next
// instance() build a default one.
void TerminalOperatorService::setInstanceForTests(TerminalOperatorService *service) { sharedInstance() = service; }

bool TerminalOperatorService::eventFilter(QObject *watched, QEvent *event)
{
    // Presses, wheel, gestures and keys count as activity. Plain pointer movement is not listed,
    // so it does not put off the idle lock.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        markActivity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event); // never handled here: the event goes on
}

// May be called repeatedly: the event filter and timer are set up once, while the flag watch is
// tried each time because the database may not have been open before.
void TerminalOperatorService::attach()
{
    if (!hooksInstalled_) {
        hooksInstalled_ = true;
        if (qApp)
            qApp->installEventFilter(this);
        idleTimer_.start();
    }
    if (deps_.databaseOpen && deps_.databaseOpen())
        watchTerminalFlag();
}

void TerminalOperatorService::cancelFlagWatch()
{
    if (flagWatch_)
        flagWatch_->deleteLater();
    flagWatch_.clear();
    // Forgetting the last summary lets the first result of the next watch be acted on even if it
    // equals the old one.
    lastFlagSummary_.reset();
}

void TerminalOperatorService::watchTerminalFlag()
{
    const std::optional<QString> userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    // The watch is tied to the pair user|organization, with "null" for a missing part. While that
    // pair is unchanged and its watch is alive, a further call does nothing.
    const QString key = userId.value_or(QStringLiteral("null")) + QLatin1Char('|') + orgId.value_or(QStringLiteral("null"));
    if (flagWatchKey_ == key && flagWatch_)
        return;
    cancelFlagWatch();
    // Set before the database is reached. If opening it fails below, flagWatch_ is still null, so
    // the next call with the same key tries again.
    flagWatchKey_ = key;
    // Without an account or organization this cannot be a terminal, so the mode is switched off
    // and any operator window ended, as if the flag had been cleared.
    if (!userId || !orgId) {
        startDetached(onTerminalFlag(false), this);
        return;
    }
    syncdb::Database *db = nullptr;
    try {
        db = &deps_.database();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TerminalOperatorService.watchTerminalFlag"));
        return;
    }
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("employees")};
    flagWatch_ = db->watch(QStringLiteral("SELECT id, is_terminal, terminal_activated_at FROM employees WHERE user_id = ? "
                                          "AND organization_id = ? AND deleted_at IS NULL LIMIT 1"),
                           QVariantList{*userId, *orgId}, options, this);
    connect(flagWatch_.data(), &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        if (rows.isEmpty())
            return; // a missing row changes nothing
        const syncdb::Row &row = rows.first();
        const QString id = row.value(QStringLiteral("id")).toString();
        const bool terminal = row.value(QStringLiteral("is_terminal")).toLongLong() == 1;
        const bool activated = !row.value(QStringLiteral("terminal_activated_at")).isNull();
        // Holds only the fields that matter, since the watch also fires for other changes to
        // employees. Employee e1, a terminal not yet activated, gives e1, the separator and "10";
        // once activated it ends in "11" and is handled once more.
        const QString summary = id + QLatin1Char('\x1f') + (terminal ? u'1' : u'0') + (activated ? u'1' : u'0');
        if (lastFlagSummary_ == summary)
            return;
        lastFlagSummary_ = summary;
        startDetached(onTerminalFlag(terminal, activated, id), this);
    });
    connect(flagWatch_.data(), &syncdb::Watch::error, this, [](const QString &message) {
        AppErrors::report(message, QStringLiteral("TerminalOperatorService.watchTerminalFlag"));
    });
}

QCoro::Task<void> TerminalOperatorService::onTerminalFlag(bool isTerminal, bool activated,
                                                          std::optional<QString> ownEmployeeId)
{
    if (!isTerminal) {
        // Mode, override and operator are cleared before the first wait, so no other code sees an
        // operator on a non-terminal while the database is being written.
        terminalMode.set(false);
        overriddenOperator.set(std::nullopt);
        TerminalOperatorState::clear();
        try {
            syncdb::Database &db = deps_.database();
            const OperatorActor actor = co_await currentWindowActor(db);
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await writeTerminatingWindowInTx(tx);
            };
            // An ordinary account has no actor in its window, so it causes no write here.
            if (!actor.isEmpty())
                co_await db.writeTransaction(body);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("TerminalOperatorService.onTerminalFlag(false)"));
        }
        co_return;
    }
    bool ready = activated;
    if (!activated) {
        // Remembered so that a teardown during activate() is noticed. Without it, terminal mode
        // could be switched on for a session that has already ended.
        const int before = generation;
        const bool done = co_await activate(ownEmployeeId.value_or(QString()));
        ready = done && generation == before;
    }
    // If the mode is already on, a repeated flag leaves lastActivity alone and so does not extend
    // the idle time.
    if (ready && !terminalMode.get()) {
        lastActivity = Clock::now();
        terminalMode.set(true);
    }
}

QCoro::Task<bool> TerminalOperatorService::activate(QString ownEmployeeId)
{
    // Calls that overlap share one run: the later caller waits and returns the first one's result,
    // and its own ownEmployeeId is not used.
    if (activation_ && !activation_->isDone()) {
        // The local copy keeps the completion alive, because the first caller resets activation_
        // before completing it.
        std::shared_ptr<Completion> running = activation_;
        co_await qCoro(running.get(), &Completion::completed);
        co_return running->value().toBool();
    }
    auto current = std::make_shared<Completion>();
    activation_ = current;
    bool result = false;
    try {
        result = co_await activationBody(ownEmployeeId);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TerminalOperatorService.activate"));
        result = false;
    }
    // The slot is freed before the waiters are woken, so one that starts a new activation does not
    // find this finished run in it.
    if (activation_ == current)
        activation_.reset();
    current->complete(result);
    co_return result;
}

QCoro::Task<bool> TerminalOperatorService::activationBody(QString ownEmployeeId)
{
    const int before = generation;
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    if (orgId && deps_.beforeActivation) {
        // This step is given at most 60 seconds. Its failure or timeout does not stop the
        // activation; only a change of generation does.
        const std::function<QCoro::Task<void>()> step = [this, org = *orgId]() { return deps_.beforeActivation(org); };
        co_await boundedWait(step, std::chrono::seconds(60), QStringLiteral("TerminalOperatorService.beforeActivation"));
    }
    if (generation != before)
        co_return false;
    const QString now = utcIso(Clock::now());
    bool cancelled = false;
    syncdb::Database &db = deps_.database();
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // Checked again inside the transaction, because teardown may come between the check above
        // and the moment this body runs.
        if (generation != before) {
            cancelled = true;
            co_return;
        }
        const QVariantList params{now, now, ownEmployeeId};
        // The conditions make the update repeatable: an employee already activated keeps the first
        // time, and one that is no longer a terminal is left alone. Matching no row still counts
        // as success.
        const QString activate = QStringLiteral("UPDATE employees SET terminal_activated_at = ?, updated_at = ? WHERE id = ? "
                                                "AND is_terminal = 1 AND terminal_activated_at IS NULL");
        co_await tx.execute(activate, params);
    };
    co_await db.writeTransaction(body);
    co_return !cancelled;
}

// Takes two parameters in order: the organization, then the terminal's own user id, which is left
// out. A null is_active counts as active and a null is_terminal as no terminal. EXISTS keeps an
// employee with several PIN rows to one result, and the LEFT JOIN keeps those whose user row is
// absent. Managers come first, then names regardless of case, with nameless people at the head of
// their group.
QString TerminalOperatorService::candidatesSql() const
{
    return QStringLiteral(
        "SELECT e.id AS employee_id, e.user_id, e.type, e.permissions, u.name AS name, "
        "CASE WHEN EXISTS (SELECT 1 FROM terminal_pins p WHERE p.employee_id = e.id) THEN 1 ELSE 0 END AS has_pin "
        "FROM employees e LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
        "WHERE e.organization_id = ? AND e.deleted_at IS NULL AND COALESCE(e.is_active, 1) = 1 "
        "AND e.suspended_at IS NULL AND COALESCE(e.is_terminal, 0) = 0 AND e.user_id IS NOT NULL AND e.user_id <> ? "
        "ORDER BY CASE WHEN e.type = 'manager' THEN 0 ELSE 1 END, COALESCE(u.name, '') COLLATE NOCASE");
}

QCoro::Task<QList<TerminalCandidate>> TerminalOperatorService::candidates()
{
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    const std::optional<QString> userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    if (!orgId || !userId)
        co_return QList<TerminalCandidate>{};
    const QVariantList params{*orgId, *userId};
    const syncdb::Rows rows = co_await deps_.database().getAll(candidatesSql(), params);
    co_return candidatesOf(rows);
}

TerminalCandidatesWatch *TerminalOperatorService::watchCandidates(QObject *parent)
{
    auto *out = new TerminalCandidatesWatch(parent);
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    const std::optional<QString> userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    if (!orgId || !userId) {
        // Emitted from the event loop, not at once, because the caller can connect only after this
        // function returns. With out as context, nothing is sent if it is deleted first.
        QTimer::singleShot(0, out, [out] { emit out->candidates({}); });
        return out;
    }
    syncdb::Database *db = nullptr;
    try {
        db = &deps_.database();
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        QTimer::singleShot(0, out, [out, message] { emit out->error(message); });
        return out;
    }
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("employees"), QStringLiteral("users"), QStringLiteral("terminal_pins")};
    // The query watch is a child of out, so deleting the returned object also ends the query.
    syncdb::Watch *watch = db->watch(candidatesSql(), QVariantList{*orgId, *userId}, options, out);
    connect(watch, &syncdb::Watch::results, out, [out](const syncdb::Rows &rows) { emit out->candidates(candidatesOf(rows)); });
    connect(watch, &syncdb::Watch::error, out, &TerminalCandidatesWatch::error);
    return out;
}

// Joins a candidate to the current account and organization; without both there is no operator.
// Callers run this after their waits, so an account change in the meantime is taken into account.
std::optional<TerminalOperator> TerminalOperatorService::operatorFrom(const TerminalCandidate &candidate,
                                                                      std::optional<QString> grantId,
                                                                      std::optional<QDateTime> grantExpiresAt) const
{
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    const std::optional<QString> userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    if (!orgId || !userId)
        return std::nullopt;
    TerminalOperator op;
    op.terminalUserId = *userId;
    op.organizationId = *orgId;
    op.employeeId = candidate.employeeId;
    op.userId = candidate.userId;
    op.type = candidate.type;
    op.name = candidate.name;
    op.permissions = candidate.permissions;
    op.grantId = std::move(grantId);
    op.grantExpiresAt = std::move(grantExpiresAt);
    return op;
}

QCoro::Task<TerminalSignInResult> TerminalOperatorService::signInWithPin(TerminalCandidate candidate, QString pin)
{
    if (!isValidTerminalPin(pin))
        co_return only(TerminalSignInStatus::invalidPin);
    // Managers are checked by the server, since their sign-in needs a grant. The local hash and
    // the local lockout below apply to other employees only.
    if (candidate.isManager()) {
        TerminalSignInResult r = co_await managerGrantSignIn(candidate, pin, QStringLiteral("session"));
        co_return r;
    }
    // Asked before the hash is read, so during the wait even the right PIN is refused.
    if (const auto left = lockout.remaining(candidate.employeeId, Clock::now()))
        co_return TerminalSignInResult{TerminalSignInStatus::lockedOut, std::nullopt, *left};
    const QVariantList params{candidate.employeeId};
    const std::optional<syncdb::Row> row = co_await deps_.database().getOptional(
        QStringLiteral("SELECT pin_hash FROM terminal_pins WHERE employee_id = ? ORDER BY updated_at DESC LIMIT 1"), params);
    const QString hash = row ? row->value(QStringLiteral("pin_hash")).toString() : QString();
    // No row, a null hash and an empty hash all mean that no PIN has been set.
    if (hash.isEmpty())
        co_return only(TerminalSignInStatus::noPin);
    const bool matched = co_await verifyTerminalPinOffThread(pin, hash);
    if (matched) {
        const std::optional<TerminalOperator> op = operatorFrom(candidate);
        if (!op)
            co_return only(TerminalSignInStatus::failed);
        lockout.reset(candidate.employeeId);
        co_await signIn(*op);
        co_return only(TerminalSignInStatus::ok);
    }
    // Returns the tries left: with 2 left the answer is wrongPin and 2, with none it is lockedOut.
    // That first answer names a fixed 60 seconds; later tries report what remaining() returns.
    const int left = lockout.recordFailure(candidate.employeeId, Clock::now());
    if (left > 0)
        co_return TerminalSignInResult{TerminalSignInStatus::wrongPin, left, std::nullopt};
    co_return TerminalSignInResult{TerminalSignInStatus::lockedOut, std::nullopt, std::chrono::seconds(60)};
}

QCoro::Task<TerminalSignInResult> TerminalOperatorService::managerGrantSignIn(TerminalCandidate candidate, QString pin,
                                                                              QString purpose)
{
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    if (!orgId)
        co_return only(TerminalSignInStatus::failed);
    const TerminalApiResult answer = co_await deps_.api().managerGrant(candidate.employeeId, *orgId, pin, purpose);
    if (!answer.ok)
        co_return fromApiFailure(answer);
    const std::optional<QString> grantId = answer.grantId();
    // A positive answer without a grant id is still a failure, because the manager's writes are
    // attributed through that id.
    if (!grantId || grantId->isEmpty())
        co_return only(TerminalSignInStatus::failed);
    // Converting to local time keeps the same instant. An absent expiry stays absent, and tick()
    // treats such a grant as not running out.
    std::optional<QDateTime> expires = answer.expiresAt();
    if (expires)
        expires = expires->toLocalTime();
    const std::optional<TerminalOperator> op = operatorFrom(candidate, grantId, expires);
    if (!op)
        co_return only(TerminalSignInStatus::failed);
    // Saved before signIn() replaces the active operator, and only once the grant has arrived, so
    // a refused override changes nothing. If nobody was active, nothing is saved and ending the
    // override locks the terminal.
    if (purpose == QLatin1String("override"))
        overriddenOperator.set(TerminalOperatorState::active().get());
    co_await signIn(*op);
    co_return only(TerminalSignInStatus::ok);
}

QCoro::Task<TerminalSignInResult> TerminalOperatorService::beginManagerOverride(TerminalCandidate candidate, QString pin)
{
    if (!candidate.isManager())
        co_return only(TerminalSignInStatus::notAManager);
    if (!isValidTerminalPin(pin))
        co_return only(TerminalSignInStatus::invalidPin);
    TerminalSignInResult r = co_await managerGrantSignIn(candidate, pin, QStringLiteral("override"));
    co_return r;
}

QCoro::Task<void> TerminalOperatorService::endManagerOverride()
{
    // Copied first, because the next line clears it and lock() would clear it too.
    const std::optional<TerminalOperator> previous = overriddenOperator.get();
    overriddenOperator.set(std::nullopt);
    if (!previous) {
        co_await lock();
        co_return;
    }
    // The earlier operator returns without entering a PIN, through a new window and session row.
    // An employee without a grant has no expiry and can return; a manager whose grant ran out
    // during the override gets a locked terminal instead.
    if (!previous->grantExpiresAt || Clock::now() < *previous->grantExpiresAt)
        co_await signIn(*previous);
    else
        co_await lock();
}

QCoro::Task<TerminalSignInResult> TerminalOperatorService::enrollAndSignIn(bool override, TerminalCandidate candidate,
                                                                           QString password, QString pin)
{
    const PinAtServer set = co_await setPinAtServer(deps_, candidate.employeeId, password, pin);
    if (set.refused)
        co_return *set.refused;
    // Both the local row and the server's answer must say this is no manager, since the local type
    // may be out of date. The employee is signed in without reading terminal_pins, where the new
    // PIN may not have synced yet.
    if (!candidate.isManager() && set.answer.type() != QStringLiteral("manager")) {
        const std::optional<TerminalOperator> op = operatorFrom(candidate);
        if (!op)
            co_return only(TerminalSignInStatus::failed);
        lockout.reset(candidate.employeeId);
        co_await signIn(*op);
        co_return only(TerminalSignInStatus::ok);
    }
    // override matters only on this path, where the PIN just set is used to ask for a grant.
    const QString purpose = override ? QStringLiteral("override") : QStringLiteral("session");
    TerminalSignInResult r = co_await managerGrantSignIn(candidate, pin, purpose);
    co_return r;
}

QCoro::Task<TerminalSignInResult> TerminalOperatorService::changePin(TerminalCandidate candidate, QString password,
                                                                     QString newPin)
{
    const PinAtServer set = co_await setPinAtServer(deps_, candidate.employeeId, password, newPin);
    if (set.refused)
        co_return *set.refused;
    // Failed tries with the old PIN no longer count. Nobody is signed in by this.
    lockout.reset(candidate.employeeId);
    co_return only(TerminalSignInStatus::ok);
}

QCoro::Task<void> TerminalOperatorService::signIn(TerminalOperator op)
{
    // One instant serves both the window and the session row, so their times agree.
    const QDateTime now = Clock::now();
    const QString start = utcIso(now);
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Runs inside switchOperator()'s transaction after the open session was ended, so the new row
    // becomes the open one. If the insert throws, the operator is not published below.
    auto step = [op, start, sessionId](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const QVariantList params{sessionId, op.organizationId, op.terminalUserId, op.employeeId, start, start, start};
        co_await tx.execute(QStringLiteral("INSERT INTO terminal_operator_sessions (id, organization_id, terminal_user_id, "
                                           "employee_id, started_at, ended_at, created_at, updated_at) VALUES (?, ?, ?, "
                                           "?, ?, NULL, ?, ?)"),
                            params);
    };
    // Must finish before the operator is published; otherwise writes made in between would be
    // attributed to the previous window.
    co_await switchOperator(deps_.database(), op.actor(), step, now, sessionId);
    lastActivity = Clock::now();
    signedInSinceStart = true;
    TerminalOperatorState::active().set(op);
}

QCoro::Task<void> TerminalOperatorService::lock()
{
    // Writes nothing: the window and the open session stay until the next operator signs in.
    overriddenOperator.set(std::nullopt);
    // Only memory is cleared. terminalMode stays on, so a locked terminal is one in terminal mode
    // with no active operator.
    TerminalOperatorState::clear();
    co_return;
}

QCoro::Task<void> TerminalOperatorService::tick()
{
    const std::optional<TerminalOperator> op = TerminalOperatorState::active().get();
    if (!terminalMode.get() || !op)
        co_return;
    const QDateTime now = Clock::now();
    // Idle time is looked at only while the grant is valid; an expired grant is handled below
    // however recent the last activity was.
    if (!op->grantExpiresAt || now < *op->grantExpiresAt) {
        // At 10 minutes the limit is 600000 ms, and reaching it exactly locks. The cast comes
        // before the multiplication because 100000 minutes is 6000000000 ms, too large for a
        // 32-bit int. During an override, this lock also drops the saved operator.
        if (lastActivity.msecsTo(now) >= qint64(idleMinutes()) * 60 * 1000)
            co_await lock();
        co_return;
    }
    // When an override's grant runs out, the terminal goes back to the operator it displaced; any
    // other expired grant locks it.
    if (!overriddenOperator.get())
        co_await lock();
    else
        co_await endManagerOverride();
}

void TerminalOperatorService::markActivity() { lastActivity = Clock::now(); }

int TerminalOperatorService::idleMinutes() const
{
    try {
        const std::optional<QVariant> v = deps_.readSetting ? deps_.readSetting(kIdleKey) : std::nullopt;
        if (!v || v->isNull())
            return 10;
        bool ok = false;
        const qlonglong n = v->toString().trimmed().toLongLong(&ok);
        // Accepts 1 to 100000, which also keeps the conversion to int in range. Text such as
        // "2.5", zero and negative values give 10.
        if (!ok || n <= 0 || n > 100000)
            return 10;
        return int(n);
    } catch (...) {
        return 10;
    }
}

QCoro::Task<void> TerminalOperatorService::setIdleMinutes(int minutes)
{
    try {
        // The range is checked on reading, not here: storing 0 makes idleMinutes() return 10.
        if (deps_.writeSetting)
            co_await deps_.writeSetting(kIdleKey, QVariant(minutes));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TerminalOperatorService.setIdleMinutes"));
    }
}

QCoro::Task<void> TerminalOperatorService::nudgeSync()
{
    if (!deps_.nudgeSync)
        co_return;
    // The caller waits at most 10 seconds, and a failure is reported instead of thrown.
    const std::function<QCoro::Task<void>()> step = [this] { return deps_.nudgeSync(); };
    co_await boundedWait(step, std::chrono::seconds(10), QStringLiteral("TerminalOperatorService.nudgeSync"));
}

QCoro::Task<bool> TerminalOperatorService::backgroundWritesBlocked()
{
    const std::optional<QString> orgId = deps_.organizationId ? deps_.organizationId() : std::nullopt;
    const std::optional<QString> userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    if (!orgId || !userId)
        co_return false;
    syncdb::Database &db = deps_.database();
    const QVariantList params{*userId, *orgId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(
        QStringLiteral("SELECT is_terminal FROM employees WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL "
                       "LIMIT 1"),
        params);
    // Read from the database and not from terminalMode, which is still off while activation is
    // pending. Accounts that are not terminals are never blocked.
    if (!row || row->value(QStringLiteral("is_terminal")).toLongLong() != 1)
        co_return false;
    // Until someone signs in during this run, a window in the database may name an operator from
    // an earlier run, so it is not relied on.
    if (!signedInSinceStart)
        co_return true;
    // A locked terminal is not blocked by this, because lock() leaves the window and its actor in
    // place.
    const OperatorActor actor = co_await currentWindowActor(db);
    co_return actor.isEmpty();
}

void TerminalOperatorService::rebindAllForSession()
{
    for (TerminalOperatorService *s : liveServices()) {
        // Watch and key are both dropped, so watchTerminalFlag() starts afresh even when the
        // account and organization are the same as before.
        s->cancelFlagWatch();
        s->flagWatchKey_.reset();
        s->watchTerminalFlag();
    }
}

void TerminalOperatorService::resetAllForTeardown()
{
    for (TerminalOperatorService *s : liveServices()) {
        // Makes an activation that is waiting return false instead of switching terminal mode on
        // afterwards.
        ++s->generation;
        s->cancelFlagWatch();
        s->flagWatchKey_.reset();
        s->terminalMode.set(false);
        s->overriddenOperator.set(std::nullopt);
    }
    // The active operator belongs to the process, not to one service, so it is cleared once after
    // the loop. Teardown itself writes nothing to the database.
    TerminalOperatorState::clear();
}

QCoro::Task<void> TerminalOperatorService::closeSessionBeforeExit()
{
    try {
        if (!PowerSyncManager::isInitializedNotifier().get())
            co_return;
        // Taken before the transaction, so the session ends at the time of the exit request, not
        // when the write gets its turn.
        const QDateTime now = Clock::now();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> close = [now](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await closeOperatorSessionInTx(tx, now);
        };
        co_await PowerSyncManager::db().writeTransaction(close);
    } catch (const std::exception &e) {
        // A database error is reported and swallowed, so it does not reach the code that is
        // exiting.
        AppErrors::report(e, QStringLiteral("TerminalOperatorService.closeSessionBeforeExit"));
    }
}
