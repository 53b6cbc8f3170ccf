/*
 * Keeps undelivered rescue dumps on the device, each as a list entry in a storage box plus two
 * files, and tries to deliver them until the server accepts. A capture builds a dump, writes its
 * files, then its entry, and starts a flush; a timer starts further ones. A flush sends the
 * entries that belong to the signed-in account, then removes them or records the failure. The list
 * is read and saved only once init has run, and flushing_ lets one flush run at a time.
 */
#include "services/sync/pending_sync_dump_spool.h"

#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "core/utils/session_teardown.h"
#include "services/sync/pending_sync_dump_builder.h"
#include "services/upload/upload_session.h"

#include <QDebug>
#include <QFile>

#include <memory>

namespace {

// noquote keeps Qt from wrapping the line in quotes and escaping its characters.
void logLine(const QString &line) { qInfo().noquote() << line; }

// Opened anew for each access, with the scoped name worked out each time, so no box is held
// between calls.
StorageBox store() { return StorageBox::open(AppStorage::scopedBoxName(QStringLiteral("pending_sync_dumps"))); }

// An absent key and a value that is not a string both read as empty. An entry whose "userId" is
// the number 7 therefore counts as having no writer, and flush passes over it.
QString textOf(const nlohmann::ordered_json &entry, const char *key)
{
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// The hooks are plain members that can be replaced. The session ones look up UploadSession when
// they are called, not here, so its functions may be installed or changed after this object is
// built.
PendingSyncDumpSpool::PendingSyncDumpSpool(QObject *parent) : QObject(parent)
{
    upload = PendingSyncDumpService::uploadWithToken;
    sessionToken = [] { return UploadSession::token ? UploadSession::token() : std::nullopt; };
    currentUserId = [] { return UploadSession::currentUserId ? UploadSession::currentUserId() : std::nullopt; };
    currentOrganizationId = [] { return UploadSession::organizationId ? UploadSession::organizationId() : std::nullopt; };
}

QString PendingSyncDumpSpool::_folder() { return PendingSyncDumpFiles::folder(); }

QCoro::Task<void> PendingSyncDumpSpool::init()
{
    if (initialised_)
        co_return;
    // Set before the list is read: _entries returns nothing while this is false, and the count
    // would start at 0.
    initialised_ = true;
    undeliveredCount.set(int(_entries().size()));
    timer_.stop();
    // Drops earlier connections to this object, so one tick cannot start two flushes.
    timer_.disconnect(this);
    timer_.setInterval(flushIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { QCoro::connect(flush(), this, [] {}); });
    timer_.start();
    logLine(QStringLiteral("[SyncDumpSpool] Initialized (") + QString::number(undeliveredCount.get())
            + QStringLiteral(" undelivered)"));
    // A first attempt right away instead of after a full interval. It is not awaited, so init does
    // not wait for deliveries.
    QCoro::connect(flush(), this, [] {});
}

// Reads the list afresh from the store and returns copies. Callers change their copy and hand the
// whole list to _save; changing an entry alone stores nothing.
std::vector<PendingSyncDumpSpool::Json> PendingSyncDumpSpool::_entries() const
{
    std::vector<Json> list;
    if (!initialised_)
        return list;
    const std::optional<Json> items = store().read(QStringLiteral("items"));
    if (!items || !items->is_array())
        return list;
    for (const Json &element : *items) {
        // An element may be an object or a string holding one as JSON. A string that does not
        // parse becomes null and is skipped by the check below.
        Json entry = element;
        if (element.is_string())
            entry = JsonQt::parse(QByteArray::fromStdString(element.get<std::string>())).value_or(Json());
        if (!entry.is_object()) {
            logLine(QStringLiteral("[SyncDumpSpool] Skipping unreadable entry: not a map"));
            continue;
        }
        list.push_back(entry);
    }
    return list;
}

// Replaces the stored list as a whole and keeps undeliveredCount equal to its length. Before init
// nothing is written to the store.
QCoro::Task<void> PendingSyncDumpSpool::_save(std::vector<Json> list)
{
    if (initialised_) {
        Json items = Json::array();
        for (const Json &entry : list)
            items.push_back(entry);
        store().write(QStringLiteral("items"), items);
    }
    if (undeliveredCount.get() != int(list.size()))
        undeliveredCount.set(int(list.size()));
    co_return;
}

// Files first, entry last: if a write throws, no entry is left pointing at files that do not
// exist, which flush would drop as missing.
QCoro::Task<void> PendingSyncDumpSpool::_add(PendingSyncDump dump)
{
    const QString folder = _folder();
    const QString sqlPath = folder + QLatin1Char('/') + dump.reference + QStringLiteral(".sql");
    const QString opsPath = folder + QLatin1Char('/') + dump.reference + QStringLiteral(".ops.json");
    PendingSyncDumpFiles::writeOwnerOnly(sqlPath, dump.sqlScript);
    PendingSyncDumpFiles::writeOwnerOnly(opsPath, dump.operationsJson());
    std::vector<Json> list = _entries();
    // Adding a reference again replaces its entry, just as the files, named by the reference, were
    // overwritten. The new entry goes to the end and is tried last.
    std::erase_if(list, [&](const Json &e) { return textOf(e, "reference") == dump.reference; });
    list.push_back(dump.toSpoolJson(opsPath, sqlPath));
    co_await _save(list);
}

// The shortened list is saved before any file is deleted, so an interruption leaves stray files,
// not an entry without its files. With deleteFiles false, whatever file is still there stays.
QCoro::Task<void> PendingSyncDumpSpool::_remove(QString reference, bool deleteFiles)
{
    std::vector<Json> list = _entries();
    std::vector<Json> removed;
    std::vector<Json> kept;
    for (const Json &e : list)
        (textOf(e, "reference") == reference ? removed : kept).push_back(e);
    co_await _save(kept);
    if (!deleteFiles)
        co_return;
    for (const Json &e : removed)
        for (const char *key : {"sqlPath", "operationsPath"}) {
            // An entry may hold a path under an older folder, so the file's present place is
            // looked up first.
            const QString path = PendingSyncDumpFiles::current(textOf(e, key));
            if (!path.isEmpty() && QFile::exists(path))
                QFile::remove(path);
        }
}

QCoro::Task<void> PendingSyncDumpSpool::_recordFailure(QString reference, PendingSyncDumpUploadResult result)
{
    // Read again instead of taken from flush's list, because a capture may have added an entry
    // while the upload was awaited. Saving the older list would lose it.
    std::vector<Json> list = _entries();
    auto it = std::find_if(list.begin(), list.end(), [&](const Json &e) { return textOf(e, "reference") == reference; });
    // The entry is gone, so there is nothing to record.
    if (it == list.end())
        co_return;
    qint64 attempts = 0;
    // A missing or non-numeric count starts at 0, and a stored 2 becomes 3. Reading it as a double
    // accepts both whole and floating JSON numbers. Status and error are overwritten with null
    // when this attempt had none, so they describe the latest attempt only.
    if (it->contains("attempts") && (*it)["attempts"].is_number())
        attempts = static_cast<qint64>((*it)["attempts"].get<double>());
    (*it)["attempts"] = attempts + 1;
    (*it)["lastAttemptMs"] = Clock::now().toMSecsSinceEpoch();
    (*it)["lastStatusCode"] = result.statusCode ? Json(*result.statusCode) : Json(nullptr);
    (*it)["lastError"] = result.error ? Json(result.error->toStdString()) : Json(nullptr);
    co_await _save(list);
}

// Reads an entry's two files back into a dump. The states lead to opposite ends in flush: missing
// drops the entry, corrupt keeps it.
_RehydrateResult PendingSyncDumpSpool::_rehydrate(const Json &entry) const
{
    // Recorded by an earlier version under the documents folder, the files now stand in the rescue folder.
    const QString sqlPath = PendingSyncDumpFiles::current(textOf(entry, "sqlPath"));
    const QString opsPath = PendingSyncDumpFiles::current(textOf(entry, "operationsPath"));
    // Both files are needed; one absent file is enough to count as missing.
    if (sqlPath.isEmpty() || opsPath.isEmpty() || !QFile::exists(sqlPath) || !QFile::exists(opsPath))
        return {_RehydrateState::missing, std::nullopt};
    // Files that exist but cannot be opened, or whose content cannot be turned into a dump, count
    // as corrupt, so the data on disk is kept.
    try {
        QFile sql(sqlPath), ops(opsPath);
        if (!sql.open(QIODevice::ReadOnly) || !ops.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the spooled files");
        PendingSyncDump dump = PendingSyncDump::fromSpoolJson(entry, QString::fromUtf8(ops.readAll()),
                                                              QString::fromUtf8(sql.readAll()));
        return {_RehydrateState::ok, std::move(dump)};
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PendingSyncDumpSpool._rehydrate"));
        return {_RehydrateState::corrupt, std::nullopt};
    }
}

// Walks the list in stored order. An entry that is skipped or fails stays for a later flush.
QCoro::Task<void> PendingSyncDumpSpool::flush()
{
    // The timer, init and a capture can each start a flush while another is awaiting an upload;
    // the later one returns at once, so no dump is sent twice in parallel.
    if (!initialised_ || flushing_)
        co_return;
    // A snapshot: a dump captured during this flush waits for the next one.
    const std::vector<Json> list = _entries();
    if (list.empty())
        co_return;
    flushing_ = true;
    // The flush belongs to the session it began in and stops once that session has ended.
    const quint64 generation = SessionContext::generation();
    QString failure;
    // An exception ends the walk but is held here, so that flushing_ is still reset below. Left
    // set, it would block every later flush.
    try {
        for (const Json &entry : list) {
            // Checked for each entry because the session can end during any upload awaited in this
            // loop.
            if (!SessionContext::isCurrent(generation))
                break;
            // _remove and _recordFailure find entries by reference, so one without it could be
            // neither removed nor updated.
            const QString reference = textOf(entry, "reference");
            if (reference.isEmpty())
                continue;
            // Read for each dump, together: the token it is sent with and the account and pharmacy
            // that token stands for.
            const std::optional<QString> token = sessionToken ? sessionToken() : std::nullopt;
            // Without a token no entry can be sent, so the walk stops instead of moving on.
            if (!token || token->isEmpty())
                break;
            const std::optional<QString> owner = currentUserId ? currentUserId() : std::nullopt;
            const std::optional<QString> pharmacy = currentOrganizationId ? currentOrganizationId() : std::nullopt;
            // A dump is delivered only under the account that wrote it and, when it names one, that
            // pharmacy; one without a writer never.
            const QString writer = textOf(entry, "userId");
            // Example: an entry of user "7" for organization "3" is sent in a session of 7 and 3.
            // In a session of 7 and 4 it is passed over without counting an attempt.
            const QString writtenFor = textOf(entry, "organizationId");
            if (writer.isEmpty() || writer != owner.value_or(QString()))
                continue;
            if (!writtenFor.isEmpty() && writtenFor != pharmacy.value_or(QString()))
                continue;
            _RehydrateResult read = _rehydrate(entry);
            if (read.state == _RehydrateState::corrupt) {
                logLine(QStringLiteral("[SyncDumpSpool] ") + reference + QStringLiteral(" is unreadable — KEEPING for manual recovery"));
                // Recorded like a failed upload but without a status, since nothing was sent. The
                // entry is tried again at each later flush under its account.
                PendingSyncDumpUploadResult corrupt{false, std::nullopt, std::nullopt, QStringLiteral("local_file_corrupt")};
                co_await _recordFailure(reference, corrupt);
                continue;
            }
            if (read.state == _RehydrateState::missing) {
                logLine(QStringLiteral("[SyncDumpSpool] Dropping ") + reference + QStringLiteral(" — backing files missing"));
                co_await _remove(reference, false);
                continue;
            }
            PendingSyncDumpUploadResult result;
            // Sent with the token read above, not one looked up again later, so it matches the
            // account just compared.
            if (upload)
                result = co_await upload(*read.dump, *token);
            else
                result.error = QStringLiteral("no delivery installed");
            if (result.accepted) {
                // Entry and files go only after the server accepted the dump; until then they stay
                // on the device.
                co_await _remove(reference, true);
                logLine(QStringLiteral("[SyncDumpSpool] Delivered ") + reference + QStringLiteral(" (")
                        + QString::number(read.dump->operations.size()) + QStringLiteral(" op(s))"));
            } else {
                co_await _recordFailure(reference, result);
                logLine(QStringLiteral("[SyncDumpSpool] Delivery FAILED ") + reference + QStringLiteral(" status=")
                        + (result.statusCode ? QString::number(*result.statusCode) : QStringLiteral("null"))
                        + QStringLiteral(" (") + result.error.value_or(QString()) + QStringLiteral(")"));
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        AppErrors::report(failure, QStringLiteral("PendingSyncDumpSpool.flush"));
    flushing_ = false;
}

// Builds and stores a dump and returns its reference, or none when nothing was kept. An exception
// from building or storing is not caught here, so a reference means that the files and the entry
// were written.
QCoro::Task<std::optional<QString>> PendingSyncDumpSpool::_capture()
{
    // Needed before _add, since _save stores nothing until init has run.
    if (!initialised_)
        co_await init();
    std::optional<PendingSyncDump> dump;
    if (buildDump)
        dump = co_await buildDump();
    else
        dump = co_await PendingSyncDumpBuilder::build(QStringLiteral("session_expired"));
    if (!dump) {
        logLine(QStringLiteral("[SyncDumpSpool] Nothing pending — no dump captured"));
        co_return std::nullopt;
    }
    // flush never sends an entry without a writer, so such a dump would stay in the list for good.
    if (!dump->userId || dump->userId->isEmpty()) {
        logLine(QStringLiteral("[SyncDumpSpool] A dump without its account is not kept"));
        co_return std::nullopt;
    }
    const QString reference = dump->reference;
    const int count = int(dump->operations.size());
    const QString trigger = dump->trigger;
    co_await _add(*dump);
    logLine(QStringLiteral("[SyncDumpSpool] Captured ") + QString::number(count) + QStringLiteral(" op(s) as ") + reference
            + QStringLiteral(" (trigger=") + trigger + QStringLiteral(")"));
    // Not awaited, so the capture does not wait for the network. If a flush is already running
    // this one ends at once, and the dump waits for the next tick.
    QCoro::connect(flush(), this, [] {});
    std::optional<QString> result = reference;
    co_return result;
}

// Runs the capture as a teardown step limited to captureLimitMs, so a slow one cannot hold up the
// sign-out. Any status other than ok is reported and gives none.
QCoro::Task<std::optional<QString>> PendingSyncDumpSpool::captureBeforeForcedTeardown()
{
    // Shared with the capture task, so the slot it writes to still exists if the step times out
    // and this coroutine returns first.
    auto reference = std::make_shared<std::optional<QString>>();
    // The lambda only calls _captureInto and is no coroutine itself. A coroutine lambda would
    // reach its captures through the lambda object, which may be gone when it resumes.
    const SessionTeardown::Action capture = [this, reference]() -> QCoro::Task<void> { return _captureInto(reference); };
    const TeardownStepResult result = co_await SessionTeardown::step(QStringLiteral("spool.capture"), capture, captureLimitMs);
    if (result.status != TeardownStepStatus::ok) {
        AppErrors::report(result.error.value_or(QStringLiteral("timed out")),
                          QStringLiteral("PendingSyncDumpSpool.captureBeforeForcedTeardown"));
        co_return std::nullopt;
    }
    std::optional<QString> value = *reference;
    co_return value;
}

// Takes the pointer by value, so the coroutine's own frame keeps the slot alive until the result
// is stored.
QCoro::Task<void> PendingSyncDumpSpool::_captureInto(std::shared_ptr<std::optional<QString>> into)
{
    std::optional<QString> reference = co_await _capture();
    *into = reference;
}
