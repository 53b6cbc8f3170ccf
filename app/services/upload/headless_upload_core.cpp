/*
 * Empties the local upload queue into the upload service. The drain reads queued transactions in
 * blocks, turns each into wire operations plus a copy kept for failures, and posts them in chunks.
 * Accepted transactions gather in one list and leave the queue in shared commits, while the list's
 * last client id keeps the reading position past entries sent but not yet deleted. A refused
 * transaction is classified from its error and answer, then either parked through the caller's
 * callback, after which the drain goes on, or reported, which ends the drain.
 */
#include "services/upload/headless_upload_core.h"

#include "core/api_helper/cancel_token.h"
#include "core/api_helper/http_client.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "core/expense_accrual/expense_accrual.h"
#include "services/terminal/terminal_operator_service.h"
#include "services/upload/upload_failure_classifier.h"
#include "services/upload/upload_wire_format.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <deque>
#include <stdexcept>

namespace {

// Thrown from a plain function: a coroutine only lets the exception pass.
[[noreturn]] void throwSessionEnded()
{
    throw UploadPreconditionException(QStringLiteral("the session ended during the upload"));
}

using Json = nlohmann::ordered_json;

// Tries the strictest form first and loosens step by step. A value that is not a text, JSON null
// included, gives nullopt like an unreadable one, so callers can fall back to another field.
std::optional<QDateTime> parseDateTime(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        // Last resort: the first ten characters as a bare day, so a readable day followed by an
        // unreadable time still counts, as the start of that day in local time.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QStringList distinctTables(const std::vector<PreparedOp> &ops)
{
    QStringList tables;
    for (const PreparedOp &op : ops)
        if (!tables.contains(op.table))
            tables << op.table;
    return tables;
}

// Builds the stored form of a refused transaction. When there is no body, or a JSON null one,
// error must hold an exception, because rethrowing a null exception_ptr is undefined.
SidelinedBatch batchFrom(const std::vector<PreparedOp> &prepared, const QString &organizationId,
                         std::optional<int> status, const std::optional<Json> &body, std::exception_ptr error,
                         const std::optional<QString> &reason)
{
    SidelinedBatch batch;
    const qint64 nowMs = Clock::nowMs();
    // Microseconds of parking, kept increasing so that two batches parked in one millisecond differ.
    static qint64 lastMicros = 0;
    // With the clock at 5 ms, the first batch gets 5000 and a second one in the same millisecond
    // gets max(5000, 5001) = 5001. The same rule keeps ids rising when the clock is set back.
    lastMicros = std::max(nowMs * 1000, lastMicros + 1);
    batch.id = QStringLiteral("batch|") + QString::number(lastMicros);
    for (const PreparedOp &op : prepared)
        batch.ops.append(SidelinedOperation{op.table, op.op, op.rowId, JsonQt::toVariant(op.data).toMap(),
                                            op.actorUserId, op.actorGrantId});
    batch.organizationId = organizationId;
    // The upload that was just refused counts as the first attempt.
    batch.attempts = 1;
    batch.lastAttemptMs = nowMs;
    batch.lastStatusCode = status;
    // The service's own answer is preferred as the error text; the exception's text stands in when
    // no answer came.
    if (body && !body->is_null()) {
        batch.lastError = JsonQt::textForm(*body);
    } else {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            batch.lastError = QString::fromUtf8(e.what());
        } catch (...) {
            batch.lastError = QStringLiteral("unknown error");
        }
    }
    batch.permanentReason = reason;
    return batch;
}

} // namespace

// Accepts "expenses" or "_tmp2", and turns down "2expenses", "Expenses", "a.b" and an empty name,
// since the first character must be a lower-case letter or an underscore.
bool isPlainTableName(const QString &table)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return pattern.match(table).hasMatch();
}

void assertUploadPreconditions(const std::optional<QString> &organizationId, const std::optional<QString> &token)
{
    if (!token || token->isEmpty())
        throw UploadPreconditionException(QStringLiteral("no authentication token"));
    if (!organizationId || organizationId->trimmed().isEmpty())
        throw UploadPreconditionException(QStringLiteral("no organization selected"));
}

// Missing, null and blank values are passed over, so a later operation can still name the
// organisation. The first one found stands for the whole transaction; differing values further on
// are not compared.
std::optional<QString> batchOrganizationId(const std::vector<PreparedOp> &ops)
{
    for (const PreparedOp &op : ops) {
        if (!op.data.is_object() || !op.data.contains("organization_id") || op.data["organization_id"].is_null())
            continue;
        const QString org = JsonQt::textForm(op.data["organization_id"]).trimmed();
        if (!org.isEmpty())
            return org;
    }
    return std::nullopt;
}

// The fallback for transactions whose data names no organisation, such as an update that carries
// only other columns. The operations come by value so that they live in the coroutine's frame
// while it is suspended on the database.
QCoro::Task<std::optional<QString>> _organizationOfLocalRow(syncdb::Database *db, std::vector<PreparedOp> ops)
{
    for (const PreparedOp &op : ops) {
        if (!isPlainTableName(op.table))
            continue;
        std::optional<syncdb::Row> row;
        try {
            // SQL accepts bound arguments for values but not for table names, so the name becomes
            // part of the text, which is why it is checked first. The row id is bound.
            const QString sql = QStringLiteral("SELECT organization_id FROM ") + op.table + QStringLiteral(" WHERE id = ?");
            const QVariantList args{op.rowId};
            row = co_await db->getOptional(sql, args);
        } catch (...) {
            continue; // a table without that column, for instance
        }
        // The row may no longer exist locally, or may hold no organisation; the next operation is
        // then tried.
        if (!row)
            continue;
        const QVariant value = row->value(QStringLiteral("organization_id"));
        const QString org = value.isNull() ? QString() : value.toString().trimmed();
        if (!org.isEmpty())
            co_return org;
    }
    co_return std::nullopt;
}

// Changes the data in place. A "daily_amount" that is present but null counts as absent, while one
// already filled in is kept, even if it disagrees with "total".
void normalizeExpenseUpload(Json &data)
{
    if (!data.is_object())
        return;
    if (data.contains("daily_amount") && !data["daily_amount"].is_null())
        return;
    if (!data.contains("total") || data["total"].is_null())
        return;
    if (!data["total"].is_number())
        throw std::invalid_argument("The total of an expense is not a number");
    const double total = data["total"].get<double>();
    // Written as a negation so that NaN is turned away along with zero and negative totals. It
    // comes before the type check, so a row with a total of 0 returns here whatever its "type"
    // holds.
    if (!(total > 0))
        return;
    QString type = QStringLiteral("daily");
    if (data.contains("type") && !data["type"].is_null()) {
        if (!data["type"].is_string())
            throw std::invalid_argument("The type of an expense is not a text");
        type = QString::fromStdString(data["type"].get<std::string>());
    }
    // The start falls back from "from_date" to "created_at" to the present moment. An unreadable
    // date falls through just like a missing one. The end has no such fallback and may reach the
    // calculation as nullopt.
    std::optional<QDateTime> start = data.contains("from_date") ? parseDateTime(data["from_date"]) : std::nullopt;
    if (!start && data.contains("created_at"))
        start = parseDateTime(data["created_at"]);
    if (!start)
        start = Clock::now();
    const std::optional<QDateTime> end = data.contains("to_date") ? parseDateTime(data["to_date"]) : std::nullopt;
    data["daily_amount"] = expenseDailyAmount(*start, end, type, total);
}

// Reports a failed read as -1 instead of throwing, so that callers can tell an unreadable queue
// from an empty one, which gives 0.
QCoro::Task<int> _pendingCount(syncdb::Database *db)
{
    try {
        const syncdb::Row row = co_await db->get(QStringLiteral("SELECT COUNT(*) AS count FROM ps_crud"));
        co_return row.value(QStringLiteral("count")).toInt();
    } catch (...) {
    }
    co_return -1;
}

namespace {

// The two lists run in parallel: operations[i] is the wire form of prepared[i]. Sending uses up
// the first, while the second stays for finding the organisation and for parking.
struct PreparedTransaction {
    std::vector<Json> operations;
    std::vector<PreparedOp> prepared;
};

// Turns the queued entries into operations; skipped entries (no data) are never sent.
// The operations' data is moved out of the transaction: what follows needs only its entries' ids.
PreparedTransaction prepareTransaction(syncdb::CrudTransaction &tx, const QList<OperatorWindow> &windows)
{
    PreparedTransaction out;
    out.operations.reserve(tx.crud.size());
    out.prepared.reserve(tx.crud.size());
    for (syncdb::CrudEntry &entry : tx.crud) {
        if (!entry.opData || entry.opData->is_null())
            continue;
        // Moving avoids a copy of each row's data, but the transaction can't be prepared a second
        // time afterwards.
        Json data = std::move(*entry.opData);
        entry.opData.reset();
        if (entry.table == QLatin1String("expenses"))
            normalizeExpenseUpload(data);
        const QString kind = entry.op.toUpper();
        const QString op = kind == QLatin1String("PUT") ? QStringLiteral("INSERT") : kind;
        // The actor is looked up by the entry's position in the queue, so a row is credited to the
        // operator whose window covers that entry, even when someone else is active while the
        // drain runs.
        const OperatorActor actor = operatorActorForCrudId(windows, entry.clientId);
        std::optional<QString> user = actor.actorUserId;
        // A grant is passed on only together with a user, never by itself.
        std::optional<QString> grant = user ? actor.actorGrantId : std::nullopt;
        // The wire form must be built before the next line, which moves data away.
        out.operations.push_back(uploadOperationJson(user, grant, data, entry.id, op, entry.table));
        out.prepared.push_back(PreparedOp{entry.table, op, entry.id, std::move(data), user, grant});
    }
    return out;
}

// Sends the chunks in order; the first failing request throws.
QCoro::Task<void> sendChunks(HttpClient *client, QString uploadUrl, QString organizationId, QString token, qint64 transactionId,
                             std::vector<Json> operations, std::shared_ptr<CancelToken> cancelToken)
{
    // The answer is a few bytes: asking for it uncompressed spares the server a compressor set-up
    // per request (brotli's costs about half a millisecond each), which the drain waits for. The
    // drain's token goes with its own requests only, never into the client's defaults: those belong
    // to the session, which may have ended (or changed user) by the time a drain runs.
    const HttpHeaders headers{{QStringLiteral("Accept-Encoding"), QStringLiteral("identity")},
                              {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
    const std::function<qint64(const Json &)> sizeOf = [](const Json &op) { return uploadOperationSize(op); };
    std::vector<std::vector<Json>> chunks = chunkOperations<Json>(std::move(operations), sizeOf);
    const int count = static_cast<int>(chunks.size());
    for (int i = 0; i < count; ++i) {
        // Counted in operations, not bytes, and read before the next line empties the chunk.
        const qint64 size = static_cast<qint64>(chunks[static_cast<size_t>(i)].size());
        // Parentheses are deliberate: they turn the vector into the JSON array itself, where
        // braces could wrap it in a further array.
        Json ops(std::move(chunks[static_cast<size_t>(i)]));
        RequestOptions request = client->prepare(QStringLiteral("POST"), uploadUrl, headers);
        // All chunks carry the same transaction id and a position counted from 1, so three chunks
        // go up as 1 of 3, 2 of 3 and 3 of 3. If the second fails, the third is not sent and the
        // transaction stays queued whole; a retry begins again with chunk 1.
        request.data = uploadRequestBody(organizationId, std::move(ops), transactionId, i + 1, count);
        // Sending and receiving get a time limit that depends on the chunk's number of operations;
        // the limit for connecting is fixed.
        const int seconds = uploadTimeoutSeconds(size);
        request.connectTimeoutMs = UploadWire::kConnectTimeoutSeconds * 1000;
        request.sendTimeoutMs = seconds * 1000;
        request.receiveTimeoutMs = seconds * 1000;
        request.cancelToken = cancelToken;
        co_await client->fetch(std::move(request));
    }
}

// Parks a refused transaction: the batch is stored, the notice given, the transaction completed and
// its ledger entry cleared. False when parking was not wanted or any step failed.
QCoro::Task<bool> parkTransaction(bool wanted, std::vector<PreparedOp> prepared, QString target, std::optional<int> status,
                                  std::optional<Json> body, std::exception_ptr failure, UploadFailureVerdict verdict,
                                  std::optional<QString> detail, SidelineCallback onSideline,
                                  PermanentParkCallback onPermanentPark, syncdb::CrudTransaction tx, QString ledgerKey)
{
    if (!wanted)
        co_return false;
    try {
        // Storing comes before completing. A failure in between leaves the transaction in the
        // queue as well as in the parked batch, whereas the opposite order could lose it from
        // both.
        SidelinedBatch batch = batchFrom(prepared, target, status, body, failure, verdict.permanentReason);
        co_await onSideline(std::move(batch));
        // The notice goes out only once the batch is stored, and only for a permanent reason. Each
        // table is named once, however many operations touched it.
        if (verdict.permanentReason && onPermanentPark)
            onPermanentPark(*verdict.permanentReason, detail, distinctTables(prepared));
        co_await tx.complete();
        co_await TransactionFailureLedger::clear(ledgerKey);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Upload] Parking a refused transaction failed: ") + QString::fromUtf8(e.what());
        co_return false;
    }
    co_return true;
}

// Transactions the service accepted, removed from the queue together in one commit: after
// kCompleteEvery of them, after kCompleteAfterMs, before any failure is handled and at the end of
// the drain. A crash in between sends those again, which the service takes as the same writes.
constexpr size_t kCompleteEvery = 50;
constexpr qint64 kCompleteAfterMs = 250;

// The drain's list of sent but still queued transactions. lastClientId is not cleared when the
// list is committed, because it also marks where the next read begins.
struct AcceptedTransactions {
    std::vector<syncdb::CrudTransaction> list;
    std::optional<qint64> lastClientId;
    QElapsedTimer since;

    void add(const syncdb::CrudTransaction &tx)
    {
        // The clock runs from the first transaction of a group, so the time limit bounds how long
        // the oldest one waits for its commit, not the gap between two of them.
        if (list.empty())
            since.start();
        list.push_back(tx);
        if (!tx.crud.empty())
            lastClientId = tx.crud.back().clientId;
    }
    // Three transactions are due once the first is 250 ms old; fifty are due at once. The check
    // for an empty list also keeps elapsed() from being asked of a timer that was never started.
    bool due() const { return list.size() >= kCompleteEvery || (!list.empty() && since.elapsed() >= kCompleteAfterMs); }
};

// Completes the accepted transactions; false (logged) when the queue could not be written.
QCoro::Task<bool> completeAccepted(syncdb::Database *db, AcceptedTransactions &accepted)
{
    if (accepted.list.empty())
        co_return true;
    // Taking the list out first leaves accepted empty and ready for the next group before the
    // coroutine suspends.
    const std::vector<syncdb::CrudTransaction> done = std::exchange(accepted.list, {});
    try {
        co_await db->completeCrudTransactions(done);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Upload] Completing %1 sent transactions failed: ").arg(done.size()) +
                                    QString::fromUtf8(e.what());
        co_return false;
    }
    co_return true;
}

// Atomic, so the count can be read from another thread than the one draining.
std::atomic<int> g_drainsInFlight{0};

// Counts a drain from its start to its end (the coroutine's end or its frame's destruction).
struct CountedDrain {
    CountedDrain() { g_drainsInFlight.fetch_add(1); }
    ~CountedDrain() { g_drainsInFlight.fetch_sub(1); }
    CountedDrain(const CountedDrain &) = delete;
    CountedDrain &operator=(const CountedDrain &) = delete;
};

} // namespace

int drainsInFlight() { return g_drainsInFlight.load(); }

QCoro::Task<DrainResult> drainCrudQueue(syncdb::Database *db, HttpClient *client, QString uploadUrl,
                                        UploadFailureCallback onFailure, PermanentParkCallback onPermanentPark,
                                        QString organizationId, bool rethrow, QString token, DrainOptions options)
{
    // Declared first and therefore destroyed last of the locals, so the drain still counts as
    // running while the others are torn down.
    const CountedDrain counted;
    AcceptedTransactions accepted;
    // The queue is read several transactions at a time, their operator windows with them.
    std::deque<syncdb::CrudTransaction> ahead;
    QList<OperatorWindow> windows;
    while (true) {
        // A queue that can't be written stops the drain as a failure, because going on would only
        // pile up more sent transactions that remain queued.
        if (accepted.due() && !co_await completeAccepted(db, accepted))
            co_return DrainResult{true, co_await _pendingCount(db)};
        // Reading goes on from the last accepted entry and not from the front of the queue:
        // accepted transactions may still be there awaiting their commit and would otherwise be
        // sent twice.
        if (ahead.empty()) {
            std::vector<syncdb::CrudTransaction> next =
                co_await db->getNextCrudTransactions(accepted.lastClientId, static_cast<int>(kCompleteEvery));
            if (next.empty())
                break;
            ahead.assign(std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
            windows = co_await loadOperatorWindows(db);
        }
        syncdb::CrudTransaction tx = std::move(ahead.front());
        ahead.pop_front();
        PreparedTransaction prepared = prepareTransaction(tx, windows);
        // With nothing to send, the transaction joins the accepted ones without a request, so it
        // leaves the queue in its turn instead of blocking it.
        if (prepared.operations.empty()) {
            accepted.add(tx);
            continue;
        }

        std::optional<QString> org = batchOrganizationId(prepared.prepared);
        if (!org)
            org = co_await _organizationOfLocalRow(db, prepared.prepared);
        // The organisation written in the data wins, then that of a local row, and the selected
        // one is used only when neither is found. Changing the selection therefore doesn't
        // redirect older writes.
        const QString target = org.value_or(organizationId);
        if (target != organizationId)
            qInfo().noquote() << QStringLiteral("[Upload] Routing a %1-op transaction to the pharmacy it was written in "
                                                "(%2), not the selected one (%3)")
                                     .arg(prepared.operations.size())
                                     .arg(target, organizationId);

        if (options.sessionStillCurrent && !options.sessionStillCurrent()) {
            // These transactions reached the service while the session was current, so they are
            // taken off the queue before the exception ends the drain. The result is not needed,
            // as the exception follows either way.
            co_await completeAccepted(db, accepted);
            throwSessionEnded();
        }
        const QString ledgerKey = QStringLiteral("tx:") + QString::number(tx.transactionId);
        std::exception_ptr failure;
        try {
            co_await sendChunks(client, uploadUrl, target, token, tx.transactionId, std::move(prepared.operations), options.cancelToken);
            accepted.add(tx);
            co_await TransactionFailureLedger::clear(ledgerKey);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // What went up before the failure leaves the queue first, so that parking keeps the order.
        if (!co_await completeAccepted(db, accepted))
            co_return DrainResult{true, co_await _pendingCount(db)};

        // Both stay empty when no answer arrived, for example after a broken connection, and for
        // errors that are not HTTP errors. Parking and the failure callback then have only the
        // exception to go by.
        std::optional<int> status;
        std::optional<Json> body;
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError &e) {
            if (e.response) {
                status = e.response->statusCode;
                body = e.response->data;
            }
        } catch (...) {
        }
        std::optional<QString> reason;
        std::optional<QString> detail;
        if (body && body->is_object()) {
            if (body->contains("reason") && (*body)["reason"].is_string())
                reason = QString::fromStdString((*body)["reason"].get<std::string>());
            if (body->contains("detail") && !(*body)["detail"].is_null())
                detail = JsonQt::textForm((*body)["detail"]);
        }
        const UploadFailureVerdict verdict = co_await classifyUploadFailure(failure, ledgerKey, reason, status);

        // Three conditions must hold: the verdict asks for it, the caller allows it, and there is
        // a callback to store the batch. Otherwise the transaction stays queued.
        const bool wantPark = verdict.sideline && options.allowSideline && options.onSideline;
        const bool parked = co_await parkTransaction(wantPark, prepared.prepared, target, status, body, failure, verdict,
                                                     detail, options.onSideline, onPermanentPark, tx, ledgerKey);
        // The parked transaction has left the queue, so the drain carries on with the one behind
        // it.
        if (parked)
            continue;

        // The count covers all entries of the transaction, including those skipped for lack of
        // data, so it can exceed the number of operations sent.
        if (onFailure)
            onFailure(static_cast<int>(tx.crud.size()), status, body, failure);
        if (rethrow)
            std::rethrow_exception(failure);
        // Transactions already read ahead are simply dropped here; they are still in the queue and
        // are included in this count.
        const int pending = co_await _pendingCount(db);
        co_return DrainResult{true, pending};
    }
    // Commits the last, incomplete group. If 120 transactions go up quickly, 50 and 50 are
    // committed inside the loop and the remaining 20 here.
    if (!co_await completeAccepted(db, accepted))
        co_return DrainResult{true, co_await _pendingCount(db)};
    const int pending = co_await _pendingCount(db);
    co_return DrainResult{false, pending};
}
