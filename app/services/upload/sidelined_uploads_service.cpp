/*
 * Keeps parked upload batches as one stored list and sends them again on a timer until the server
 * accepts them. retry() admits one pass at a time, and runPass() posts the batches that are due:
 * an accepted one is removed, a failed one gets its attempt recorded and, where the server names a
 * missing parent row, that row added from the local database. Changes to the list go through
 * save(), which keeps opCountNotifier in step. init() has to come first: without the open box,
 * addBatch() throws, reads are empty and saves do nothing.
 */
#include "services/upload/sidelined_uploads_service.h"

#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/config/api_config.h"
#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/upload_session.h"
#include "services/upload/upload_wire_format.h"

#include <QCoroSignal>
#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// A table listed here may have a whole local row copied into a batch at the server's request. One
// with columns that must stay on the device also needs an entry in neverCopied().
const QSet<QString> &refileTables()
{
    static const QSet<QString> tables{QStringLiteral("products"), QStringLiteral("organization_products"),
                                      QStringLiteral("stocktakings"), QStringLiteral("customers"),
                                      QStringLiteral("users")};
    return tables;
}

QSet<QString> neverCopied(const QString &table)
{
    if (table == QLatin1String("users"))
        return {QStringLiteral("password"), QStringLiteral("remember_token")};
    return {};
}

int totalOps(const QList<SidelinedBatch> &batches)
{
    int n = 0;
    for (const SidelinedBatch &b : batches)
        n += b.opCount();
    return n;
}

// Each table is named once, in the order of its first operation; the text is for the log.
QString tablesOf(const SidelinedBatch &batch)
{
    QStringList tables;
    for (const SidelinedOperation &op : batch.ops)
        if (!tables.contains(op.table))
            tables << op.table;
    return tables.join(QStringLiteral(", "));
}

// Operations keep their stored order, which lets a parent row placed at the front reach the server
// ahead of the rows that need it. Expenses are normalized on a copy, so the stored batch stays as
// it was parked.
Json retryBody(const SidelinedBatch &batch)
{
    Json ops = Json::array();
    for (const SidelinedOperation &op : batch.ops) {
        Json data = op.data.isEmpty() ? Json::object() : JsonQt::fromVariant(op.data);
        if (op.table == QLatin1String("expenses"))
            normalizeExpenseUpload(data);
        ops.push_back(uploadOperationJson(op.actorUserId, op.actorGrantId, std::move(data), op.rowId, op.op, op.table));
    }
    Json body = Json::object();
    body["organization_id"] = batch.organizationId.toStdString();
    body["operations"] = std::move(ops);
    return body;
}

QString statusText(std::optional<int> status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

} // namespace

SidelinedUploadsService::SidelinedUploadsService(QObject *parent) : QObject(parent) {}

QCoro::Task<void> SidelinedUploadsService::init()
{
    // A second call returns here, so there is one timer and one session connection.
    if (initialized_)
        co_return;
    // The box must be open before getAll(), which otherwise returns an empty list and would set
    // the count to 0.
    box_ = StorageBox::open(AppStorage::scopedBoxName(QStringLiteral("sidelined_uploads")));
    initialized_ = true;
    const QList<SidelinedBatch> batches = getAll();
    opCountNotifier.set(totalOps(batches));
    retryTimer_ = std::make_unique<QTimer>();
    retryTimer_->setInterval(retryIntervalMs);
    connect(retryTimer_.get(), &QTimer::timeout, this, [this] { retry(); });
    retryTimer_->start();
    // The retries belong to the session: its end stops them, the next signed-in session starts them
    // afresh.
    timerGeneration_ = SessionContext::generation();
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] {
        if (SessionContext::isCurrent(timerGeneration_) || !retryTimer_)
            return;
        // Taking over the new generation first makes further signals of the same session return at
        // the test above, so they do not restart the interval.
        timerGeneration_ = SessionContext::generation();
        retryTimer_->stop();
        if (SessionContext::userId())
            retryTimer_->start();
    });
    qInfo().noquote() << QStringLiteral("[Sidelined] Service initialized (%1 batch(es), %2 op(s))")
                             .arg(batches.size())
                             .arg(totalOps(batches));
}

// An entry that cannot be parsed is logged and left out, and the others are still returned.
QList<SidelinedBatch> SidelinedUploadsService::getAll() const
{
    QList<SidelinedBatch> out;
    if (!box_)
        return out;
    const std::optional<Json> items = box_->read(QStringLiteral("items"));
    if (!items || !items->is_array())
        return out;
    for (const Json &element : *items) {
        try {
            Json value = element;
            // An entry may be an object or the JSON text of one; text is parsed first, so
            // fromJson() gets the same form either way.
            if (value.is_string()) {
                const std::optional<Json> parsed = JsonQt::parse(QString::fromStdString(value.get<std::string>()));
                if (!parsed)
                    throw std::invalid_argument("not JSON text");
                value = *parsed;
            }
            out.append(SidelinedBatch::fromJson(value));
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[Sidelined] Failed to parse entry: ") + QString::fromUtf8(e.what());
        }
    }
    return out;
}

// Replaces the whole stored list. Callers that alter it read it with getAll() and save it without
// a co_await in between, so a change made by another coroutine is not overwritten; keep it that
// way.
void SidelinedUploadsService::save(const QList<SidelinedBatch> &batches)
{
    if (!box_)
        return;
    Json items = Json::array();
    for (const SidelinedBatch &b : batches)
        items.push_back(b.toJson());
    box_->write(QStringLiteral("items"), std::move(items));
    opCountNotifier.set(totalOps(batches));
}

QCoro::Task<void> SidelinedUploadsService::addBatch(SidelinedBatch batch)
{
    // Throws instead of returning quietly, so that the caller learns at its co_await that the
    // batch was not stored.
    if (!box_)
        throw std::runtime_error("The parked-batch store is not open");
    QList<SidelinedBatch> batches = getAll();
    batches.append(batch);
    save(batches);
    qInfo().noquote() << QStringLiteral("[Sidelined] Parked batch %1 (%2 op(s) — tables: %3); queue=%4 batch(es)")
                             .arg(batch.id)
                             .arg(batch.opCount())
                             .arg(tablesOf(batch))
                             .arg(batches.size());
    co_return;
}

// One operation with an actor is enough to make this false; a batch without operations counts as
// actorless.
bool SidelinedUploadsService::isActorlessBatch(const SidelinedBatch &batch)
{
    return std::none_of(batch.ops.begin(), batch.ops.end(),
                        [](const SidelinedOperation &op) { return op.actorUserId.has_value(); });
}

// The least wait between two tries of a batch that has a permanentReason. For "repeated_failure"
// it doubles from 1 minute: 3 attempts give 4 minutes, and 6 or more give 32, cut to 30. Any other
// reason waits 24 hours.
qint64 SidelinedUploadsService::slowLaneBackoffMs(const SidelinedBatch &batch)
{
    if (batch.permanentReason == QStringLiteral("repeated_failure")) {
        // The clamp keeps the shift from being negative at 0 attempts and from growing past 5.
        const qint64 k = std::clamp<qint64>(batch.attempts - 1, 0, 5);
        return std::min<qint64>(qint64(1) << k, 30) * 60 * 1000;
    }
    return qint64(24) * 3600 * 1000;
}

// A call without a filter is dropped while a pass runs, since that pass already goes through the
// list. A filtered call waits for its turn, as the running pass may skip the very batches it asks
// for.
QCoro::Task<void> SidelinedUploadsService::retry(bool ignoreSlowLane, std::function<bool(const SidelinedBatch &)> only)
{
    if (!initialized_)
        co_return;
    if (retrying_) {
        if (!only)
            co_return;
        // A loop, because several callers can wait for the same signal and the first to resume may
        // already have started another pass.
        while (retrying_)
            co_await qCoro(this, &SidelinedUploadsService::retryDone);
    }
    retrying_ = true;
    try {
        co_await runPass(ignoreSlowLane, only);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("SidelinedUploadsService.retry"));
    }
    // Cleared before the signal: a waiter woken by retryDone tests this flag and would go back to
    // waiting if it were still set.
    retrying_ = false;
    emit retryDone();
}

QCoro::Task<void> SidelinedUploadsService::runPass(bool ignoreSlowLane, std::function<bool(const SidelinedBatch &)> only)
{
    QList<SidelinedBatch> batches;
    // The pass works on a snapshot. Batches parked while it runs are left for a later one.
    for (const SidelinedBatch &b : getAll())
        if (!only || only(b))
            batches.append(b);
    if (batches.isEmpty())
        co_return;
    // The pass belongs to the session it began in: it stops at the first batch after that session
    // ended, and each request carries the token that session holds when it is sent.
    const quint64 generation = SessionContext::generation();
    if (const std::optional<QString> token = UploadSession::token(); !token || token->isEmpty())
        co_return;
    // Batches preserved for another user never go out under this user's token.
    const std::optional<QString> owner = CacheController().getString(CacheKeys::preservedQueueOwnerId);
    // An owner that is unset or empty holds nothing back.
    if (owner && !owner->isEmpty() && owner != UploadSession::currentUserId()) {
        qInfo().noquote() << QStringLiteral("[Sidelined] Retry held: the parked batches are preserved for another user");
        co_return;
    }
    // Batches of another pharmacy wait for a session of theirs.
    const std::optional<QString> pharmacy = UploadSession::organizationId ? UploadSession::organizationId() : std::nullopt;
    HttpClient *http = client ? client : &HttpClient::shared();

    for (const SidelinedBatch &batch : batches) {
        // Only batches with a permanentReason are held back, and not before one unfiltered pass
        // has run to its end, so each gets a try soon after a start. Later, a "repeated_failure"
        // batch with 3 attempts is skipped 3 minutes after its last try and sent once 4 have
        // passed.
        if (batch.permanentReason && !ignoreSlowLane && firstPassDone_ &&
            Clock::nowMs() - batch.lastAttemptMs < slowLaneBackoffMs(batch))
            continue;
        if (batch.organizationId.trimmed().isEmpty()) {
            qInfo().noquote() << QStringLiteral("[Sidelined] Skipping batch %1 — empty organizationId").arg(batch.id);
            continue;
        }
        // Without a known pharmacy this test lets the batches of every organization through.
        if (pharmacy && batch.organizationId != *pharmacy)
            continue;
        // Tested for each batch because the session can end during the request before it.
        if (!SessionContext::isCurrent(generation)) {
            qInfo().noquote() << QStringLiteral("[Sidelined] Retry pass ended with its session");
            co_return;
        }
        const std::optional<QString> token = UploadSession::token();
        if (!token || token->isEmpty())
            co_return;
        // The failure is carried out of the handlers because co_await is not allowed inside a
        // catch block, and the handling below has to wait for the database.
        std::exception_ptr failure;
        std::optional<int> status;
        std::optional<Json> body;
        try {
            // The token goes with this request only, not into the client's defaults (the session's).
            const HttpHeaders authorization{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}};
            RequestOptions request = http->prepare(QStringLiteral("POST"), ApiConfig::uploadToPowerSync(), authorization);
            request.sessionGeneration = generation;
            request.data = retryBody(batch);
            const int seconds = uploadTimeoutSeconds(batch.opCount());
            request.connectTimeoutMs = UploadWire::kConnectTimeoutSeconds * 1000;
            request.sendTimeoutMs = seconds * 1000;
            request.receiveTimeoutMs = seconds * 1000;
            co_await http->fetch(std::move(request));
        } catch (const HttpError &e) {
            failure = std::current_exception();
            // Without a response, as when the connection fails, status and body stay unset: the
            // try still counts as an attempt, but no parent row can be looked up.
            if (e.response) {
                status = e.response->statusCode;
                body = e.response->data;
            }
        } catch (...) {
            failure = std::current_exception();
        }

        if (!failure) {
            // Read again, since the list may have changed during the request. Removing by id from
            // the fresh list keeps the batches parked meanwhile.
            QList<SidelinedBatch> stored = getAll();
            stored.erase(std::remove_if(stored.begin(), stored.end(),
                                        [&](const SidelinedBatch &b) { return b.id == batch.id; }),
                         stored.end());
            save(stored);
            qInfo().noquote() << QStringLiteral("[Sidelined] Retry OK batch %1 (%2 op(s)) — removed")
                                     .arg(batch.id)
                                     .arg(batch.opCount());
            continue;
        }

        QString errorText;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            errorText = QString::fromUtf8(e.what());
        } catch (...) {
            errorText = QStringLiteral("unknown error");
        }
        // The stored batch, refiled when the server asks for a missing parent.
        const QList<SidelinedBatch> before = getAll();
        const auto found = std::find_if(before.begin(), before.end(), [&](const SidelinedBatch &b) { return b.id == batch.id; });
        // The batch may have been removed during the request. Then no attempt is recorded and
        // nothing is written back; the copy serves only the log line.
        const bool present = found != before.end();
        SidelinedBatch updated = present ? *found : batch;
        const bool tryRefile = present && status == 422;
        // A batch that gains a parent row is not sent again at once. It is stored below with this
        // failure counted, and the row goes out with its next try.
        co_await _refileMissingParent(tryRefile, &updated, body);
        qint64 attempts = batch.attempts + 1;
        int opCount = batch.opCount();
        const bool ceiling = present && recordFailedAttempt(&updated, status, errorText, !batch.permanentReason);
        if (present) {
            attempts = updated.attempts;
            opCount = updated.opCount();
            replaceStored(updated);
        }
        if (ceiling) {
            qWarning().noquote()
                << QStringLiteral("[Sidelined] Batch %1 (%2 op(s)) hit the attempt ceiling after %3 tries (status=%4) "
                                  "— moved to the slow lane, NOT deleted. Last error: %5")
                       .arg(updated.id)
                       .arg(updated.opCount())
                       .arg(updated.attempts)
                       .arg(statusText(status), errorText);
            continue;
        }
        qInfo().noquote() << QStringLiteral("[Sidelined] Retry FAIL batch %1 (%2 op(s)) status=%3 attempts=%4")
                                 .arg(batch.id)
                                 .arg(opCount)
                                 .arg(statusText(status))
                                 .arg(attempts);
    }
    // A filtered pass has seen only some of the batches, so it does not end the first-pass
    // exemption from the slow lane.
    if (!only)
        firstPassDone_ = true;
}

// Changes only the batch it is given; the caller stores it. With 99 attempts behind it and no
// reason yet, the next failure makes 100 and sets "retry_ceiling", which means a 24-hour wait. A
// batch that already had a reason keeps it, so the ceiling is reported once.
bool SidelinedUploadsService::recordFailedAttempt(SidelinedBatch *batch, std::optional<int> status, const QString &error,
                                                  bool hadNoReason)
{
    batch->attempts += 1;
    batch->lastAttemptMs = Clock::nowMs();
    batch->lastStatusCode = status;
    batch->lastError = error;
    const bool ceiling = batch->attempts > 99 && hadNoReason;
    if (ceiling)
        batch->permanentReason = QStringLiteral("retry_ceiling");
    return ceiling;
}

// Only a batch that is still stored is replaced; one removed in the meantime is not put back.
void SidelinedUploadsService::replaceStored(const SidelinedBatch &batch)
{
    QList<SidelinedBatch> stored = getAll();
    for (SidelinedBatch &b : stored)
        if (b.id == batch.id)
            b = batch;
    save(stored);
}

// Acts on an answer with the reason "missing_parent_row" and a missing_parent object holding a
// table and an id. The local row is put into the batch as an INSERT and the result is true; in the
// other cases the batch is left untouched. Storing it is the caller's part.
QCoro::Task<bool> SidelinedUploadsService::_refileMissingParent(bool wanted, SidelinedBatch *batch,
                                                                std::optional<Json> body)
{
    if (!wanted)
        co_return false;
    try {
        if (!body || !body->is_object())
            co_return false;
        // b and parent refer into this coroutine's own copy of the body, so they stay valid across
        // the database wait.
        const Json &b = *body;
        if (!b.contains("reason") || JsonQt::textForm(b["reason"]) != QLatin1String("missing_parent_row"))
            co_return false;
        if (!b.contains("missing_parent") || !b["missing_parent"].is_object())
            co_return false;
        const Json &parent = b["missing_parent"];
        const QString table = parent.contains("table") ? JsonQt::textForm(parent["table"]) : QString();
        const QString id = parent.contains("id") ? JsonQt::textForm(parent["id"]) : QString();
        // Only names from the fixed list ever reach the SQL text.
        if (!refileTables().contains(table) || id.isEmpty())
            co_return false;
        // If the batch already carries that row as an INSERT or PUT, another copy would not help,
        // and the batch would grow with each refusal.
        for (const SidelinedOperation &op : batch->ops) {
            const QString verb = op.op.toUpper();
            if (op.table == table && op.rowId == id && (verb == QLatin1String("INSERT") || verb == QLatin1String("PUT")))
                co_return false;
        }
        syncdb::Database *db = UploadSession::database();
        if (!db)
            co_return false;
        // A table name cannot be bound as a parameter, so it is joined into the text; the id is
        // bound.
        const QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?");
        const QVariantList args{id};
        const syncdb::Rows rows = co_await db->getAll(sql, args);
        if (rows.isEmpty()) {
            qInfo().noquote() << QStringLiteral("[Sidelined] Server wants %1/%2 but this device does not have it either — "
                                                "batch %3 cannot self-heal")
                                     .arg(table, id, batch->id);
            co_return false;
        }
        const QSet<QString> skip = neverCopied(table);
        QVariantMap data;
        const syncdb::Row &row = rows.first();
        for (auto it = row.begin(); it != row.end(); ++it) {
            // The id travels as the operation's row id and not among its data; null columns are
            // left out.
            if (it.key() == QLatin1String("id") || it.value().isNull() || skip.contains(it.key()))
                continue;
            data.insert(it.key(), it.value());
        }
        SidelinedOperation insert{table, QStringLiteral("INSERT"), id, data, std::nullopt, std::nullopt};
        // The new operation takes the actor of the batch's first one, so isActorlessBatch() gives
        // the same answer before and after.
        if (!batch->ops.isEmpty()) {
            insert.actorUserId = batch->ops.first().actorUserId;
            insert.actorGrantId = batch->ops.first().actorGrantId;
        }
        batch->ops.prepend(insert);
        qInfo().noquote() << QStringLiteral("[Sidelined] Re-filed missing parent %1/%2 into batch %3 — retrying with %4 op(s)")
                                 .arg(table, id, batch->id)
                                 .arg(batch->opCount());
        co_return true;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("SidelinedUploadsService._refileMissingParent"));
    }
    co_return false;
}

// Passing true skips the slow-lane wait, so batches parked with a 24-hour wait go out now. The
// filter also makes retry() wait for a running pass instead of returning.
QCoro::Task<void> SidelinedUploadsService::retryNoActorBatchesNow(QString organizationId)
{
    std::function<bool(const SidelinedBatch &)> only = [organizationId](const SidelinedBatch &b) {
        return b.organizationId == organizationId && isActorlessBatch(b);
    };
    co_await retry(true, only);
}

// One matching operation removes its whole batch, including operations on other rows. The result
// counts batches: if a batch of 5 operations holds the row, it returns 1.
QCoro::Task<int> SidelinedUploadsService::removeByRowId(QString rowId, QString table)
{
    QList<SidelinedBatch> batches = getAll();
    const auto before = batches.size();
    batches.erase(std::remove_if(batches.begin(), batches.end(),
                                 [&](const SidelinedBatch &b) {
                                     return std::any_of(b.ops.begin(), b.ops.end(), [&](const SidelinedOperation &op) {
                                         return op.table == table && op.rowId == rowId;
                                     });
                                 }),
                  batches.end());
    const int n = static_cast<int>(before - batches.size());
    // Without a match nothing is written and the count is not set again.
    if (n > 0) {
        save(batches);
        qInfo().noquote() << QStringLiteral("[Sidelined] Purged %1 batch%2 for %3/%4")
                                 .arg(n)
                                 .arg(n == 1 ? QString() : QStringLiteral("es"))
                                 .arg(table, rowId);
    }
    co_return n;
}

// Saving an empty list also sets the count to 0. A pass still running does not bring the batches
// back, because it writes only to those it finds stored.
QCoro::Task<void> SidelinedUploadsService::clearAll()
{
    save({});
    co_return;
}
