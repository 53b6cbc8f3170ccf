/*
 * Handles student enrollment along two paths. Previewing a join code, registering and sending a
 * card again go to the server through the API client, while decisions on requests and the live
 * lists use the local database, narrowed to the organization of the current session. The methods
 * that return a task catch what is thrown and hand it back as a failed Result whose text comes
 * from _failureFrom. The watch methods instead return a stream object at once and deliver through
 * its signals, but they throw directly when an organization is selected and the database is not
 * open.
 */
#include "services/students/students_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/config/env_config.h"
#include "core/error/exceptions.h"
#include "core/database/grid_live_query.h"
#include "core/session/session_context.h"
#include "core/utils/grid_row.h"
#include "core/utils/clock.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/worker_result.h"

#include <syncdb/database.h>

#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QPointer>
#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;

// A string is taken as it is, because dump() would put it in quotes; other values are dumped, so
// 42 gives "42". Null gives an empty text.
QString jsonText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// A blank id counts as none, so callers have one case to test and never query with an empty
// organization.
std::optional<QString> selectedOrganization()
{
    std::optional<QString> org = currentOrganizationIdFromCache();
    if (org && org->trimmed().isEmpty())
        org.reset();
    return org;
}

// The sync status object serves as the sign that the database has been opened.
bool databaseOpen() { return PowerSyncManager::watchSyncStatus() != nullptr; }

// The message of the server's answer body in the message of a REST error: first field message, then
// "message"; none when the body has neither.
std::optional<QString> messageOfBody(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    // Remembered only as the fallback: the loop of field errors below goes first because its text
    // is more specific.
    std::optional<QString> message;
    if (auto it = body.find("message"); it != body.end() && !it->is_null())
        message = jsonText(*it);
    // With the message "Invalid" and the errors {"email": ["Taken", "Too long"]} the result is
    // "Taken". The ordered JSON type matters here: it keeps the server's order of fields, whereas
    // the plain type sorts them by name and could pick another one.
    if (auto it = body.find("errors"); it != body.end() && it->is_object() && !it->empty()) {
        Json first = it->begin().value();
        // A field may hold a list of messages or a single one; a list is reduced to its first
        // entry.
        if (first.is_array() && !first.empty())
            first = first.front();
        const QString text = jsonText(first);
        if (!text.trimmed().isEmpty())
            return text;
    }
    if (message && !message->trimmed().isEmpty())
        return message;
    return std::nullopt;
}

// The card file as a file part streamed from disk; throws with the file's error when it cannot be read.
FormFile cardPart(const QString &path)
{
    // Only the path goes into the part, so the file has to stay in place until the request has
    // been sent. Checking now gives a clear message before anything goes over the network.
    QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        throw std::runtime_error(("The card file cannot be read: " + path).toStdString());
    FormFile part;
    part.filePath = path;
    part.fileName = StudentsService::_cardFileName(path);
    return part;
}

// The optional texts, trimmed, each only when it is not blank.
void addOptionalParts(Json &form, const QString &university, const QString &studentNumber, const QString &phone)
{
    const std::pair<const char *, QString> parts[] = {
        {"university", university}, {"student_number", studentNumber}, {"phone_num", phone}};
    for (const auto &[key, value] : parts)
        if (!value.trimmed().isEmpty())
            form[key] = value.trimmed().toStdString();
}

// The request has already succeeded here, so a body without a message gives an empty text rather
// than a failure.
QString successMessage(const Json &body)
{
    if (!body.is_object())
        return QString();
    auto it = body.find("message");
    return it == body.end() ? QString() : jsonText(*it);
}

// Opens a watch on the query and returns a stream owned by parent; deliver chooses which of the
// stream's signals the rows become. The query runs again when students or users change. The stream
// is also the context of both connections, so they end with it.
StudentsStream *watchStudents(QObject *parent, const QString &sql, QVariantList params,
                              std::function<void(StudentsStream *, const syncdb::Rows &)> deliver)
{
    auto *stream = new StudentsStream(parent);
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("students"), QStringLiteral("users")};
    syncdb::Watch *watch = PowerSyncManager::db().watch(sql, params, options, stream);
    // Becomes null when the stream is destroyed, so the handlers test it instead of trusting a raw
    // pointer.
    QPointer<StudentsStream> guard(stream);
    QObject::connect(watch, &syncdb::Watch::results, stream, [guard, deliver](const syncdb::Rows &rows) {
        if (guard)
            deliver(guard.data(), rows);
    });
    QObject::connect(watch, &syncdb::Watch::error, stream, [guard](const QString &message) {
        if (guard)
            emit guard->error(message);
    });
    return stream;
}

} // namespace

StudentsService::StudentsService(ApiConsumer &api) : api_(api) {}

// Both separators are looked for and the later one wins, so mixed paths work: in "C:\cards/a.png"
// they stand at 2 and 8, which leaves "a.png". Without any separator both searches give -1 and the
// whole path is the name.
QString StudentsService::_cardFileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

// Throws the stored exception again to sort it by type. The handlers are tried from top to bottom,
// so the server's own message in the answer body is preferred to the general text. The pointer
// must not be null; the callers pass one taken inside a catch block.
QString StudentsService::_failureFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerException &e) {
        if (const std::optional<QString> message = messageOfBody(e.body))
            return *message;
        return messageFromException(e);
    } catch (const AppException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected Error!");
    }
}

// Asks the server which organization a join code belongs to and gives its name. The exception is
// only stored in the handler and becomes a failure after it; the other methods here that return a
// Result from a try block do the same.
QCoro::Task<Result<QString>> StudentsService::previewJoinCode(QString code)
{
    std::exception_ptr error;
    try {
        const Json body = co_await api_.get(EndPoints::joinCodePreview(code.trimmed()));
        QString name;
        if (body.is_object()) {
            // Each level is tested before it is entered, so an answer of another shape leaves the
            // name empty instead of throwing.
            auto data = body.find("data");
            if (data != body.end() && data->is_object()) {
                auto n = data->find("organization_name");
                if (n != data->end())
                    name = jsonText(*n);
            }
        }
        // An answer without a name is treated as an unknown code even though the request itself
        // succeeded.
        if (name.isEmpty())
            co_return Result<QString>(UnexpectedFailure(QStringLiteral("Unknown pharmacy code")));
        co_return Result<QString>(name);
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<QString>(UnexpectedFailure(_failureFrom(error)));
}

// The eight arguments are all texts, in alphabetical order of their names, so two swapped ones
// still compile. Check the order at every call.
QCoro::Task<Result<QString>> StudentsService::register_(QString cardImage, QString email, QString joinCode,
                                                              QString name, QString password, QString phone,
                                                              QString studentNumber, QString university)
{
    std::exception_ptr error;
    try {
        QMap<QString, FormFile> files;
        // Inside the try block on purpose: an unreadable card ends as a failed Result, and no
        // request is sent.
        files.insert(QStringLiteral("card_image"), cardPart(cardImage));
        Json form = Json::object();
        form["name"] = name.trimmed().toStdString();
        form["email"] = email.trimmed().toStdString();
        // The password is the one text that is not trimmed, because spaces may be part of it. The
        // confirmation repeats the same value, so comparing two typed passwords is left to the
        // caller.
        form["password"] = password.toStdString();
        form["password_confirmation"] = password.toStdString();
        form["join_code"] = joinCode.trimmed().toStdString();
        addOptionalParts(form, university, studentNumber, phone);
        const HttpHeaders headers;
        const Json body = co_await api_.post(EndPoints::registerStudent, form, headers, true, files);
        co_return Result<QString>(successMessage(body));
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<QString>(UnexpectedFailure(_failureFrom(error)));
}

// Sends a new card image for an existing student, who is named by studentId alone; the other
// details are not sent again. A card that cannot be read fails before the request, as in
// register_.
QCoro::Task<Result<QString>> StudentsService::resubmitCard(QString cardImage, QString studentId)
{
    std::exception_ptr error;
    try {
        QMap<QString, FormFile> files;
        files.insert(QStringLiteral("card_image"), cardPart(cardImage));
        Json form = Json::object();
        form["student_id"] = studentId.toStdString();
        const HttpHeaders headers;
        const Json body = co_await api_.post(EndPoints::studentResubmitCard, form, headers, true, files);
        co_return Result<QString>(successMessage(body));
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<QString>(UnexpectedFailure(_failureFrom(error)));
}

// The common write behind approve and reject. True means that the statement ran, not that a row
// matched, because the number of changed rows is not looked at.
QCoro::Task<Result<bool>> StudentsService::_decide(QString id, std::optional<QString> reason, QString status)
{
    const std::optional<QString> org = selectedOrganization();
    if (!org)
        co_return Result<bool>(UnexpectedFailure(QStringLiteral("No organization selected")));
    std::exception_ptr error;
    try {
        const QString now = Clock::nowUtc().toString(Qt::ISODateWithMs);
        // Approving passes no reason and so writes NULL, which clears the reason left by an
        // earlier rejection.
        const QVariant reasonValue = reason ? QVariant(*reason) : QVariant();
        QVariantList params;
        // The order follows the placeholders: three new values, then the id and organization of
        // the condition. The organization keeps a decision from reaching another organization's
        // student.
        params << status << reasonValue << now << id << *org;
        const QString sql = QStringLiteral(
            "UPDATE students SET status = ?, rejection_reason = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
        co_await PowerSyncManager::execute(sql, params);
        co_return Result<bool>(true);
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<bool>(UnexpectedFailure(_failureFrom(error)));
}

QCoro::Task<Result<bool>> StudentsService::approve(QString id)
{
    Result<bool> result = co_await _decide(id, std::nullopt, QStringLiteral("approved"));
    co_return result;
}

// The reason is checked before anything is written, and its trimmed form is what gets stored.
QCoro::Task<Result<bool>> StudentsService::reject(QString id, QString reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        co_return Result<bool>(UnexpectedFailure(QStringLiteral("A rejection reason is required")));
    Result<bool> result = co_await _decide(id, trimmed, QStringLiteral("rejected"));
    co_return result;
}

// Delivers pending requests first and, within each group, the oldest first. Without an
// organization it delivers one empty list, so a waiting view still gets an answer.
StudentsStream *StudentsService::watchRequests(QObject *parent)
{
    const std::optional<QString> org = selectedOrganization();
    if (!org) {
        auto *stream = new StudentsStream(parent);
        QPointer<StudentsStream> guard(stream);
        // Delayed to the next turn of the event loop, because the caller can connect to the stream
        // only after it has been returned.
        QTimer::singleShot(0, stream, [guard] {
            if (guard)
                emit guard->requests({});
        });
        return stream;
    }
    // Tested after the organization, so the empty case above works even with a closed database.
    if (!databaseOpen())
        throw std::runtime_error(PowerSyncManager::kNotInitialized.toStdString());
    // The columns a request is read from (the list is delivered again after every decision).
    const QString sql = QStringLiteral(
        "SELECT s.id, s.status, s.card_image, s.university, s.rejection_reason, s.created_at, u.name AS user_name, "
        "u.email AS user_email, r.name AS reviewer_name FROM students s "
        "LEFT JOIN users u ON u.id = s.user_id LEFT JOIN users r ON r.id = s.reviewed_by "
        "WHERE s.organization_id = ? AND s.deleted_at IS NULL "
        "ORDER BY CASE WHEN s.status = 'pending' THEN 0 ELSE 1 END, s.created_at ASC");
    // Read as one grid, its requests made on a worker thread: the list is read again after every
    // decision, and thousands of row maps made and read on the UI thread held it up.
    auto *stream = new StudentsStream(parent);
    // users is watched too because the rows carry names and an email from it. The query is handed
    // the stream as its last argument and reports to it alone.
    auto *query = new GridLiveQuery(&PowerSyncManager::db(), sql, {*org}, {QStringLiteral("students"), QStringLiteral("users")}, stream);
    QPointer<StudentsStream> guard(stream);
    // Two counters order the lists: made numbers the reads as they arrive, delivered holds the
    // number of the last list sent out. They are shared pointers because the handlers use them
    // long after this method has returned.
    auto delivered = std::make_shared<quint64>(0);
    auto made = std::make_shared<quint64>(0);
    QObject::connect(query, &GridLiveQuery::results, stream, [stream, guard, delivered, made](const syncdb::RowGrid &grid) {
        // Numbered on arrival, before the work is handed over, since workers may finish in another
        // order. If read 1 takes longer than read 2, list 2 goes out and sets delivered to 2; list
        // 1 then fails the test 1 <= 2 and is dropped.
        const quint64 generation = ++*made;
        // The worker gets its own copy of the grid handle and touches neither the stream nor the
        // counters.
        QFuture<QList<StudentEnrollment>> converting = QtConcurrent::run([grid] {
            // Built once per grid and shared by its rows. Each GridRow points to this local
            // object, so it must not be kept beyond the loop.
            const GridColumns columns(grid);
            QList<StudentEnrollment> list;
            list.reserve(grid.rowCount());
            for (qsizetype i = 0; i < grid.rowCount(); ++i)
                list.append(StudentEnrollment::fromGridRow(GridRow{&columns, i}));
            return list;
        });
        // Runs in the thread of the context object, not on the worker. That context is not the
        // stream, so the stream may be gone by now and guard has to be tested. If the conversion
        // throws, this step is skipped and the previous list stays in place.
        converting.then(workerResultContext(), [guard, delivered, generation](const QList<StudentEnrollment> &list) {
            // a list made after a newer read never replaces it
            if (!guard || generation <= *delivered)
                return;
            *delivered = generation;
            emit guard->requests(list);
        });
    });
    QObject::connect(query, &GridLiveQuery::error, stream, [guard](const QString &message) {
        if (guard)
            emit guard->error(message);
    });
    return stream;
}

// Follows one user's enrollment in the selected organization. No organization and no matching row
// both arrive as an empty optional, so a listener cannot tell them apart.
StudentsStream *StudentsService::watchMyEnrollment(QString userId, QObject *parent)
{
    const std::optional<QString> org = selectedOrganization();
    if (!org) {
        auto *stream = new StudentsStream(parent);
        QPointer<StudentsStream> guard(stream);
        QTimer::singleShot(0, stream, [guard] {
            if (guard)
                emit guard->enrollment(std::nullopt);
        });
        return stream;
    }
    if (!databaseOpen())
        throw std::runtime_error(PowerSyncManager::kNotInitialized.toStdString());
    const QString sql = QStringLiteral(
        "SELECT * FROM students WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
    // With at most one row there is nothing worth moving to a worker, so it is converted directly
    // in the handler.
    return watchStudents(parent, sql, {userId, *org}, [](StudentsStream *s, const syncdb::Rows &rows) {
        if (rows.isEmpty())
            emit s->enrollment(std::nullopt);
        else
            emit s->enrollment(StudentEnrollment::fromMap(rows.first()));
    });
}

// Turns a stored card path into a full address. An invalid, null or blank value gives none, and a
// value that is already a web address is returned trimmed, whatever the base is. Otherwise the
// file is looked for under "/storage/" beside the API: "/cards/a.png" with a base ending in "/api"
// gives the base without that ending, followed by "/storage/cards/a.png".
std::optional<QString> studentCardImageUrl(const QVariant &value, std::optional<QString> apiBaseUrl)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    QString base = apiBaseUrl ? *apiBaseUrl : EnvConfig::apiBaseUrl();
    // The numbers are the lengths of the two endings. A base with neither ending is used
    // unchanged.
    if (base.endsWith(QLatin1String("/api/")))
        base.chop(5);
    else if (base.endsWith(QLatin1String("/api")))
        base.chop(4);
    // Leading slashes are skipped because "/storage/" already ends in one; "//a.png" and "a.png"
    // give the same address.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('/'))
        ++start;
    return base + QStringLiteral("/storage/") + text.mid(start);
}
