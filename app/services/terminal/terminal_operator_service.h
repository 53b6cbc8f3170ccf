#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One attribution window of terminal_operator_log: queue entries from firstCrudId on are attributed
// to that actor (none: to nobody) until the next window.
struct OperatorWindow {
    qint64 firstCrudId = 0;
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;
};

// The attribution windows in ascending order of their first queue id.
QCoro::Task<QList<OperatorWindow>> loadOperatorWindows(syncdb::Database *db);

// Inside the caller's write transaction: detaches the open operator session from the newest window
// (recording its end when closeSession) and opens an actorless window when the newest one names an
// actor. True when a window was opened. The terminal's operator sessions come later; until then there
// is no open session and nothing to write.
QCoro::Task<bool> writeTerminatingWindowInTx(syncdb::WriteContext &context, bool closeSession = true);

// The terminal's operator sessions, as far as the upload machinery needs them.
class TerminalOperatorService {
public:
    TerminalOperatorService() = delete;
    // Resets every live operator service and the shared operator state (none live yet).
    static void resetAllForTeardown() {}
    // Records the end of the open operator session (none open yet).
    static QCoro::Task<void> closeSessionBeforeExit() { co_return; }
};
