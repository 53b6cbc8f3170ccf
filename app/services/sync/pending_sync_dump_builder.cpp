/*
 * Gathers the changes a device has not sent, from parked upload batches and the local upload
 * queue, and packs them into a dump with a checksum and a runnable SQL script. build drives the
 * work: it settles the account and organization, joins both sources with the parked operations
 * first, erases two data keys, and then derives the checksum and script from the resulting list.
 * Both sources produce the same operation type, so rendering needs no knowledge of where a change
 * came from. An exception while reading one source is reported and gives an empty list for it, so
 * the other source can still be dumped.
 */
#include "services/sync/pending_sync_dump_builder.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "core/config/version_config.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "services/auth/auth_service.h"
#include "services/upload/sidelined_uploads_service.h"

#include "core/utils/json_qt.h"

#include <QUuid>

namespace {

using Json = nlohmann::ordered_json;
using namespace PendingSyncDumpFormat;

const QString kRule = QStringLiteral("-- =====================================================");

// Used for text placed in "--" comments, where a line break would end the comment and let the rest
// run as SQL. Each break character becomes one space, so a CR LF pair leaves two.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString compact(const Json &value) { return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

QString statementOf(const PendingSyncOp &op)
{
    const QString T = identifier(op.table);
    const Json data = op.data.is_object() ? op.data : Json::object();
    // Without a table or row id no statement can address a row. The payload is kept as a comment
    // instead, so the script stays runnable and the data stays readable.
    if (op.table.isEmpty() || op.id.isEmpty())
        return QStringLiteral("-- UNPARSEABLE queue row, raw payload preserved below:\n-- ") + oneLine(compact(data));
    const QString verb = op.op.toUpper();
    if (verb == QLatin1String("PUT") || verb == QLatin1String("INSERT")) {
        QStringList columns{identifier(QStringLiteral("id"))};
        // For inserts an id inside the data wins over op.id. UPDATE and DELETE below go by op.id.
        Json idValue = data.contains("id") ? data.at("id") : Json(op.id.toStdString());
        QStringList values{literal(idValue)};
        QStringList updates;
        for (auto it = data.begin(); it != data.end(); ++it) {
            // The id already stands first in the column list, and a repeated column would make the
            // INSERT invalid. It is also left out of the updates, so a conflict does not rewrite
            // the key.
            if (it.key() == "id")
                continue;
            const QString column = identifier(QString::fromStdString(it.key()));
            columns << column;
            values << literal(it.value());
            // EXCLUDED is the row the INSERT proposed. For table t, id 7 and name A, the result
            // inserts ('7', 'A') and on conflict sets "name" = EXCLUDED."name".
            updates << column + QStringLiteral(" = EXCLUDED.") + column;
        }
        QString sql = QStringLiteral("INSERT INTO ") + T + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                      + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(")\n");
        // DO UPDATE SET needs at least one assignment, so a row made of nothing but its id uses DO
        // NOTHING.
        if (updates.isEmpty())
            return sql + QStringLiteral("  ON CONFLICT (id) DO NOTHING;");
        return sql + QStringLiteral("  ON CONFLICT (id) DO UPDATE SET ") + updates.join(QStringLiteral(", ")) + QLatin1Char(';');
    }
    if (verb == QLatin1String("PATCH")) {
        // This check and the next one guarantee at least one assignment below. An UPDATE with an
        // empty SET list is a syntax error and would make the whole transaction fail.
        if (data.empty())
            return QStringLiteral("-- PATCH with no changed columns for ") + oneLine(T) + QLatin1Char('/') + oneLine(op.id)
                   + QStringLiteral(" — skipped.");
        if (data.size() == 1 && data.contains("id"))
            return QStringLiteral("-- PATCH touching only `id` for ") + oneLine(T) + QLatin1Char('/') + oneLine(op.id)
                   + QStringLiteral(" — skipped.");
        QStringList assignments;
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "id")
                assignments << identifier(QString::fromStdString(it.key())) + QStringLiteral(" = ") + literal(it.value());
        return QStringLiteral("UPDATE ") + T + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
               + QStringLiteral(" WHERE id = ") + quoteText(op.id) + QLatin1Char(';');
    }
    if (verb == QLatin1String("DELETE"))
        return QStringLiteral("DELETE FROM ") + T + QStringLiteral(" WHERE id = ") + quoteText(op.id) + QLatin1Char(';');
    // Other verbs become a comment too, so an unknown operation leaves a trace without stopping
    // the script.
    return QStringLiteral("-- Unsupported op \"") + oneLine(op.op) + QStringLiteral("\" for ") + oneLine(T) + QLatin1Char('/')
           + oneLine(op.id) + QStringLiteral("; raw data:\n-- ") + oneLine(compact(data));
}

} // namespace

QString PendingSyncDumpBuilder::renderSql(const QDateTime &generatedAt, const std::vector<PendingSyncOp> &operations,
                                          const std::optional<QString> &organizationId,
                                          const std::optional<QString> &organizationName, const QString &reference,
                                          const QString &trigger, const std::optional<QString> &userId,
                                          const std::optional<QString> &userName)
{
    // A temporary dump holds the operations so that tableCounts can be reused. The header then
    // shows, for example, orders=2, items=1, in order of first use.
    PendingSyncDump counter;
    counter.operations = operations;
    QStringList tableParts;
    for (const auto &[name, count] : counter.tableCounts())
        tableParts << name + QLatin1Char('=') + QString::number(count);
    const QString dash = QStringLiteral("-");
    // Header values pass through oneLine because each must stay inside its comment line. The list
    // ends with BEGIN, which the COMMIT after the loop closes, so the statements between them take
    // effect together or not at all.
    QStringList lines{
        kRule,
        QStringLiteral("-- Kavelo — pending sync dump (writes that never reached"),
        QStringLiteral("--          the server before a device teardown)"),
        kRule,
        QStringLiteral("-- reference        : ") + oneLine(reference),
        QStringLiteral("-- trigger          : ") + oneLine(trigger),
        QStringLiteral("-- pharmacy         : ") + oneLine(organizationName.value_or(dash)),
        QStringLiteral("-- organization_id  : ") + oneLine(organizationId.value_or(dash)),
        QStringLiteral("-- user             : ") + oneLine(userName.value_or(dash)) + QStringLiteral(" (")
            + oneLine(userId.value_or(dash)) + QLatin1Char(')'),
        QStringLiteral("-- generated_at     : ") + utcIso(generatedAt) + QStringLiteral(" UTC"),
        QStringLiteral("-- operations       : ") + QString::number(operations.size()),
        QStringLiteral("-- tables           : ") + oneLine(tableParts.join(QStringLiteral(", "))),
        QStringLiteral("--"),
        QStringLiteral("-- HOW TO USE"),
        QStringLiteral("--   psql \"$DATABASE_URL\" -v ON_ERROR_STOP=1 -f <this file>"),
        QStringLiteral("--"),
        QStringLiteral("-- The whole script is ONE transaction: it either applies in"),
        QStringLiteral("-- full or rolls back, so a partial recovery is impossible."),
        QStringLiteral("-- Statement order is the original write order, which is what"),
        QStringLiteral("-- keeps FK parents ahead of children."),
        QStringLiteral("--"),
        QStringLiteral("-- RE-RUNNING IS SAFE ONLY FOR ROWS THAT KEPT THEIR id. Every"),
        QStringLiteral("-- INSERT is ON CONFLICT (id) DO UPDATE, but the upload pipe"),
        QStringLiteral("-- reconciles several tables on a natural key instead, so a"),
        QStringLiteral("-- row whose server twin already exists under a DIFFERENT id"),
        QStringLiteral("-- is not caught by it. The server-rendered copy names those"),
        QStringLiteral("-- rows explicitly; this device copy cannot."),
        QStringLiteral("--"),
        QStringLiteral("-- NOTE: values are rendered from the device queue, which"),
        QStringLiteral("-- only stores TEXT / INTEGER / REAL — it cannot tell a"),
        QStringLiteral("-- boolean column from a smallint. EVERY value is therefore"),
        QStringLiteral("-- emitted as a quoted literal, whose type Postgres resolves"),
        QStringLiteral("-- from the target column on assignment. That is what lets"),
        QStringLiteral("-- booleans, jsonb, uuid and timestamptz land correctly here."),
        QStringLiteral("-- The server-rendered copy of this file (same panel row)"),
        QStringLiteral("-- reads the real column types and is the one to prefer."),
        kRule,
        QString(),
        QStringLiteral("BEGIN;"),
        QString(),
    };
    const int n = int(operations.size());
    // Starts empty, so leading operations without a transaction id get no heading.
    std::optional<qint64> previousTx;
    for (int i = 0; i < n; ++i) {
        const PendingSyncOp &op = operations[size_t(i)];
        // Two empty optionals compare equal, so neighbouring operations without an id form one
        // group. For ids 5, 5, none, 6 the script gets a heading for 5, then a blank line, then a
        // blank line and a heading for 6. Parked operations carry no transaction id and so have no
        // heading.
        if (op.txId != previousTx) {
            if (i > 0)
                lines << QString();
            if (op.txId)
                lines << QStringLiteral("-- ── transaction ") + QString::number(*op.txId) + QStringLiteral(" ──");
        }
        previousTx = op.txId;
        // The position counts from 1, giving a line such as "-- [2/5] ps_crud crud_id=17". Details
        // that are not set are left out of the note.
        QString note = QStringLiteral("-- [") + QString::number(i + 1) + QLatin1Char('/') + QString::number(n)
                       + QStringLiteral("] ") + oneLine(op.source);
        if (op.crudId)
            note += QStringLiteral(" crud_id=") + QString::number(*op.crudId);
        if (op.batchId)
            note += QStringLiteral(" batch=") + oneLine(*op.batchId);
        if (op.permanentReason)
            note += QStringLiteral(" reason=") + oneLine(*op.permanentReason);
        if (op.lastStatusCode)
            note += QStringLiteral(" http=") + QString::number(*op.lastStatusCode);
        // The statement follows its note directly and in list order. Nothing is sorted here, so
        // the caller's order is the order in which the script runs.
        lines << note << statementOf(op);
    }
    lines << QString() << QStringLiteral("COMMIT;") << QString();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::vector<PendingSyncOp> PendingSyncDumpBuilder::psCrudRowsToOps(const QList<QVariantMap> &rows,
                                                                   const QList<OperatorWindow> &windows)
{
    std::vector<PendingSyncOp> ops;
    for (const QVariantMap &row : rows) {
        const QVariant payloadValue = row.value(QStringLiteral("data"));
        // A queue row without a payload holds no change to recover and is skipped.
        if (payloadValue.isNull() || payloadValue.toString().isEmpty())
            continue;
        const QString payload = payloadValue.toString();
        PendingSyncOp op;
        op.source = QStringLiteral("ps_crud");
        const QVariant idValue = row.value(QStringLiteral("id"));
        // The null check matters because toLongLong would turn a null into 0, which would look
        // like a real queue id.
        if (!idValue.isNull() && idValue.isValid())
            op.crudId = idValue.toLongLong();
        if (op.crudId) {
            // Windows must be sorted by ascending firstCrudId: the loop stops at the first one
            // that starts later, and the last match wins. With windows starting at 1 and 10, row 7
            // gets the first actor, row 12 the second, and row 0 none.
            for (const OperatorWindow &window : windows) {
                if (window.firstCrudId > *op.crudId)
                    break;
                op.actorUserId = window.actor.actorUserId;
                op.actorGrantId = window.actor.actorGrantId;
            }
        }
        const QVariant txValue = row.value(QStringLiteral("tx_id"));
        if (!txValue.isNull() && txValue.isValid())
            op.txId = txValue.toLongLong();
        // Text that does not parse becomes a JSON null, so it takes the same path as valid JSON
        // that is not an object.
        const Json decoded = JsonQt::parse(payload).value_or(Json());
        if (decoded.is_object()) {
            // Missing and null fields give an empty string, and other non-string values give their
            // compact JSON, so a numeric id 42 becomes the text 42.
            auto textOf = [&](const char *key) {
                auto it = decoded.find(key);
                if (it == decoded.end() || it->is_null())
                    return QString();
                return it->is_string() ? QString::fromStdString(it->get<std::string>()) : compact(*it);
            };
            op.op = textOf("op").toUpper();
            op.table = textOf("type");
            op.id = textOf("id");
            auto data = decoded.find("data");
            op.data = (data != decoded.end() && data->is_object()) ? *data : Json::object();
        } else {
            // The unreadable payload is kept whole under __raw. Table and id stay empty, so
            // statementOf prints it as a comment instead of a statement.
            op.op = QStringLiteral("UNKNOWN");
            op.data = Json::object();
            op.data["__raw"] = payload.toStdString();
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

namespace {

std::vector<PendingSyncOp> collectSidelined(const QString &organizationId)
{
    std::vector<PendingSyncOp> ops;
    try {
        // Without a registry or a registered service there are no parked batches to read, which is
        // treated as an empty result and not as an error.
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<SidelinedUploadsService>())
            return ops;
        const QList<SidelinedBatch> batches = Registry::instance().get<SidelinedUploadsService>().getAll();
        for (const SidelinedBatch &batch : batches) {
            // Batches of another organization are passed over, so their rows do not enter this
            // organization's dump.
            if (batch.organizationId != organizationId)
                continue;
            for (const SidelinedOperation &operation : batch.ops) {
                PendingSyncOp op;
                op.source = QStringLiteral("sidelined");
                op.op = operation.op.toUpper();
                // Stores INSERT under the name PUT. statementOf renders both alike, but the
                // operations JSON and the checksum contain the verb as text.
                if (op.op == QLatin1String("INSERT"))
                    op.op = QStringLiteral("PUT");
                op.table = operation.table;
                op.id = operation.rowId;
                op.data = JsonQt::fromVariant(operation.data);
                if (!op.data.is_object())
                    op.data = Json::object();
                // Batch id, reason, attempts and status belong to the batch and are repeated on
                // each of its operations, because a dump has no batch level.
                op.batchId = batch.id;
                op.permanentReason = batch.permanentReason;
                op.attempts = batch.attempts;
                if (batch.lastStatusCode)
                    op.lastStatusCode = *batch.lastStatusCode;
                op.actorUserId = operation.actorUserId;
                op.actorGrantId = operation.actorGrantId;
                ops.push_back(std::move(op));
            }
        }
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PendingSyncDumpBuilder._collectSidelined"));
        // Drops what was gathered before the exception, so a failed read gives no parked
        // operations instead of a part of them.
        ops.clear();
    }
    return ops;
}

QCoro::Task<std::vector<PendingSyncOp>> collectPsCrud()
{
    std::vector<PendingSyncOp> ops;
    QString failure;
    try {
        // The open database counts, connected or not: a session can die while it connects.
        if (syncdb::Database *open = PowerSyncManager::watchSyncStatus()) {
            syncdb::Database &db = *open;
            // Ascending ids keep the queue order, which renderSql follows, and keep rows of one
            // transaction together when their ids are adjacent.
            const syncdb::Rows rows = co_await db.getAll(QStringLiteral("SELECT id, tx_id, data FROM ps_crud ORDER BY id ASC"));
            // Loaded inside the same try block, so a failure here also leaves the queue part of
            // the dump empty.
            const QList<OperatorWindow> windows = co_await loadOperatorWindows(&db);
            ops = PendingSyncDumpBuilder::psCrudRowsToOps(rows, windows);
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // isNull, not isEmpty, marks the failure: an exception with an empty message still gives a
    // non-null string. The caller gets an empty list and can go on with the parked operations.
    if (!failure.isNull()) {
        AppErrors::report(failure, QStringLiteral("PendingSyncDumpBuilder._collectPsCrud"));
        ops.clear();
    }
    co_return ops;
}

} // namespace

// The trigger is taken by value, so the coroutine holds its own copy across the co_await below. An
// empty result means that nobody was signed in or that no operations were found.
QCoro::Task<std::optional<PendingSyncDump>> PendingSyncDumpBuilder::build(QString trigger)
{
    std::optional<Roles> role;
    const std::optional<QString> userId = SessionContext::userId();
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthService>())
        role = Registry::instance().get<AuthService>().getAccountRole();
    std::optional<QString> organizationId;
    std::optional<QString> organizationName;
    if (role && role->organization) {
        organizationId = role->organization->id;
        organizationName = role->organization->name;
    }
    // A dump belongs to the account signed in: with nobody signed in there is none. The parked batches
    // go in only for a known pharmacy, and only that pharmacy's.
    if (!userId || userId->isEmpty()) {
        qInfo().noquote() << QStringLiteral("[PendingSyncDump] Nobody signed in — no dump");
        co_return std::nullopt;
    }
    // The account role comes first and the session is the fallback. The name comes from the role
    // alone, so an id may be present without a name, and the script header then shows a dash.
    if (!organizationId || organizationId->isEmpty())
        organizationId = SessionContext::organizationId();
    std::vector<PendingSyncOp> operations;
    if (organizationId && !organizationId->isEmpty())
        operations = collectSidelined(*organizationId);
    std::vector<PendingSyncOp> queued = co_await collectPsCrud();
    // Queue operations go behind the parked ones, and this order carries through to the operations
    // JSON, the checksum and the script.
    for (PendingSyncOp &op : queued)
        operations.push_back(std::move(op));
    // Secrets of an account never leave the device in a rescue dump.
    for (PendingSyncOp &op : operations)
        if (op.data.is_object()) {
            // Erasing an absent key does nothing, so no lookup is needed. This must happen before
            // the checksum and the script are made, because both are derived from the same list.
            op.data.erase("password");
            op.data.erase("remember_token");
        }
    // Tested before the list is moved into the dump, so no reference, checksum or script is made
    // for an empty one.
    if (operations.empty())
        co_return std::nullopt;
    PendingSyncDump dump;
    dump.operations = std::move(operations);
    dump.trigger = trigger;
    dump.generatedAt = Clock::now();
    dump.reference = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Covers the text that operationsJson returns, so the operations must already be in place.
    // Changing them afterwards would leave the checksum and the script out of step with the list.
    dump.checksum = checksumOf(dump.operationsJson());
    dump.organizationId = organizationId;
    dump.organizationName = organizationName;
    dump.userId = userId;
    if (role) {
        dump.employeeId = role->id;
        dump.userName = role->name;
        dump.roleType = role->type;
    }
    dump.appVersion = VersionConfig::fullVersion();
    // Rendered last, since the header prints the time, reference, trigger, organization and user
    // set above. The script thus shows the same values as the dump's own fields.
    dump.sqlScript = renderSql(dump.generatedAt, dump.operations, dump.organizationId, dump.organizationName,
                               dump.reference, dump.trigger, dump.userId, dump.userName);
    std::optional<PendingSyncDump> result = std::move(dump);
    co_return result;
}
