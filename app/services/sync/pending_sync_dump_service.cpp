/*
 * Turns a rescue dump into a multipart request and sends it, writes its script to an owner-only
 * file, and words failures in three languages. An upload runs from the token check through
 * uploadRequest and the HTTP client to accepted or refused, so the caller gets a result instead of
 * an exception. The disk path goes through PendingSyncDumpFiles::folder, which creates, restricts
 * and fills the rescue folder before a path in it is used. The file helpers throw on failure;
 * writeToDisk catches that and reports it.
 */
#include "services/sync/pending_sync_dump_service.h"

#include "core/api_helper/http_client.h"
#include "core/config/api_config.h"
#include "core/config/version_config.h"
#include "core/error/app_errors.h"
#include "core/helper/file_delivery.h"
#include "core/utils/json_qt.h"
#include "services/upload/upload_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// Treats blank text as absent. Text that passes comes back untrimmed, so " 12 " keeps its spaces.
std::optional<QString> present(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// A stable word for the error type, used by refused when neither the server nor the client
// supplied a message. The switch has no default, so a compiler can warn when a new type is not
// handled here.
QString kindName(HttpError::Type type)
{
    switch (type) {
    case HttpError::Type::ConnectionTimeout:
        return QStringLiteral("connection_timeout");
    case HttpError::Type::SendTimeout:
        return QStringLiteral("send_timeout");
    case HttpError::Type::ReceiveTimeout:
        return QStringLiteral("receive_timeout");
    case HttpError::Type::BadCertificate:
        return QStringLiteral("bad_certificate");
    case HttpError::Type::BadResponse:
        return QStringLiteral("bad_response");
    case HttpError::Type::Cancel:
        return QStringLiteral("cancelled");
    case HttpError::Type::ConnectionError:
        return QStringLiteral("connection_error");
    case HttpError::Type::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// "text/plain" when the extension tells nothing; always UTF-8.
QString sqlContentType(const QString &fileName)
{
    // MatchExtension looks at the name alone. The file need not exist, which matters because an
    // upload sends the script from memory.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The default type is application/octet-stream, Qt's answer for an unknown extension; it is
    // replaced so that the script is still declared as text.
    const QString name = type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("text/plain");
    return name + QStringLiteral("; charset=utf-8");
}

// Reads one field as text. A missing key, a JSON null and a value that is no object all give none,
// so callers have a single case to handle.
std::optional<QString> textAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JsonQt::textForm(*it);
}

// Builds the whole request: identifying headers, the form fields and the script as an attached
// file. The organization goes into both a header and a field, or into neither when it is blank.
RequestOptions uploadRequest(const PendingSyncDump &dump, const QString &token)
{
    const std::optional<QString> organization = present(dump.organizationId);
    // Serialized once, because the text is needed twice: as a form field and for the send
    // time-out.
    const QString operations = dump.operationsJson();

    RequestOptions request;
    request.method = QStringLiteral("POST");
    request.path = ApiConfig::pendingSyncDumps();
    request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    if (organization)
        request.headers.insert(QStringLiteral("organization_id"), *organization);
    request.headers.insert(QStringLiteral("X-App-Version"),
                           VersionConfig::isInitialized() ? VersionConfig::fullVersion() : QStringLiteral("unknown"));
    request.headers.insert(QStringLiteral("X-App-Platform"), dump.platform);

    // Every value is stored as a string, counts and nested JSON included, since these become form
    // fields: 12 operations are sent as "12".
    Json fields = Json::object();
    fields["reference"] = dump.reference.toStdString();
    fields["trigger"] = dump.trigger.toStdString();
    if (organization)
        fields["organization_id"] = organization->toStdString();
    fields["checksum"] = dump.checksum.toStdString();
    fields["op_count"] = std::to_string(dump.operations.size());
    fields["queued_count"] = std::to_string(dump.queuedCount());
    fields["sidelined_count"] = std::to_string(dump.sidelinedCount());
    fields["generated_at"] = PendingSyncDumpFormat::utcIso(dump.generatedAt).toStdString();
    // Compact, on one line. The replace handler swaps invalid UTF-8 for the replacement character;
    // the default handler would throw, and one bad byte in the metadata would stop the upload.
    fields["meta"] = dump.toMetaJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    fields["operations"] = operations.toStdString();
    request.isFormData = true;
    request.data = std::move(fields);

    FormFile sql;
    sql.bytes = dump.sqlScript.toUtf8();
    sql.fileName = dump.fileName();
    sql.contentType = sqlContentType(sql.fileName);
    request.files.insert(QStringLiteral("sql_file"), sql);

    request.connectTimeoutMs = PendingSyncDumpService::kConnectTimeoutMs;
    request.receiveTimeoutMs = PendingSyncDumpService::kReceiveTimeoutMs;
    // The size counts the two large parts only, in UTF-16 units; the small fields are covered by
    // the 60 second base. The result is in seconds, hence the factor, and its cap of 600 gives at
    // most 600000 ms.
    request.sendTimeoutMs = PendingSyncDumpService::_sendTimeoutFor(operations.size() + dump.sqlScript.size()) * 1000;
    return request;
}

// Reached when the client returned without throwing. The reference is optional in the answer, so a
// success without one is still a success.
PendingSyncDumpUploadResult accepted(const PendingSyncDump &dump, const HttpResponse &response)
{
    std::optional<QString> reference;
    if (response.data.is_object()) {
        // A "data" object takes precedence: when it exists, a "reference" beside it at the top
        // level is not looked at, even if "data" has none. The top level counts only without such
        // an object.
        auto data = response.data.find("data");
        if (data != response.data.end() && data->is_object())
            reference = textAt(*data, "reference");
        else
            reference = textAt(response.data, "reference");
    }
    if (!reference || reference->isEmpty())
        reference = dump.reference;
    return {true, reference, response.statusCode, std::nullopt};
}

// Turns an HTTP error into a result whose accepted flag keeps its default of false. The text is
// the first non-empty one of the server's "message", the client's message and the type's name. An
// answer of 422 with the message "Bad checksum" gives status 422 and that text.
PendingSyncDumpUploadResult refused(const HttpError &error)
{
    PendingSyncDumpUploadResult result;
    // Left empty when no answer arrived; describeFailure relies on this to choose the connection
    // sentence.
    if (error.response)
        result.statusCode = error.response->statusCode;
    std::optional<QString> message;
    if (error.response && error.response->data.is_object())
        message = textAt(error.response->data, "message");
    if (!message || message->isEmpty())
        message = error.message;
    if (!message || message->isEmpty())
        message = kindName(error.type);
    result.error = message;
    return result;
}

} // namespace

// Example: 100000 units give 60 + 6 = 66 seconds. The cap is reached at 540 * 16384 = 8847360
// units. A negative size counts as 0, and the cap is applied in 64 bits before narrowing to int.
int PendingSyncDumpService::_sendTimeoutFor(qint64 size)
{
    const qint64 seconds = 60 + std::max<qint64>(size, 0) / 16384;
    return int(std::min<qint64>(seconds, 600));
}

QCoro::Task<PendingSyncDumpUploadResult> PendingSyncDumpService::upload(PendingSyncDump dump)
{
    // The hook may be unset, so it is tested before the call. No hook and no token both become an
    // empty string, which uploadWithToken answers with "missing_token".
    const std::optional<QString> token = UploadSession::token ? UploadSession::token() : std::nullopt;
    PendingSyncDumpUploadResult result = co_await uploadWithToken(std::move(dump), token.value_or(QString()));
    co_return result;
}

// Both arguments are taken by value, so the coroutine owns them while it is suspended on the
// network.
QCoro::Task<PendingSyncDumpUploadResult> PendingSyncDumpService::uploadWithToken(PendingSyncDump dump, QString tokenArg)
{
    const std::optional<QString> token = tokenArg.isEmpty() ? std::nullopt : std::optional<QString>(tokenArg);
    if (!token)
        co_return PendingSyncDumpUploadResult{false, std::nullopt, std::nullopt, QStringLiteral("missing_token")};

    PendingSyncDumpUploadResult result;
    QString unexpected;
    // A client of its own: the shared client's default headers and stages take no part.
    HttpClient client;
    // An HttpError is an ordinary outcome and is only turned into a result. Any other standard
    // exception, such as one thrown while building the request, is kept in unexpected and reported
    // below.
    try {
        const RequestOptions request = uploadRequest(dump, *token);
        const HttpResponse response = co_await client.fetch(request);
        result = accepted(dump, response);
    } catch (const HttpError &error) {
        result = refused(error);
    } catch (const std::exception &error) {
        unexpected = QString::fromUtf8(error.what());
    }
    // Tested for null, not for empty: an exception with an empty message still has to count as a
    // failure.
    if (!unexpected.isNull()) {
        AppErrors::report(unexpected, QStringLiteral("PendingSyncDumpService.upload"));
        result = PendingSyncDumpUploadResult{false, std::nullopt, std::nullopt, unexpected};
    }
    co_return result;
}

// The path is set only after the write has returned, so a path in the result means that the script
// was written in full. Both folder() and writeOwnerOnly can throw, which is why both stand inside
// the try.
QCoro::Task<std::optional<QString>> PendingSyncDumpService::writeToDisk(PendingSyncDump dump)
{
    std::optional<QString> written;
    try {
        const QString path = PendingSyncDumpFiles::folder() + QLatin1Char('/') + dump.fileName();
        PendingSyncDumpFiles::writeOwnerOnly(path, dump.sqlScript);
        written = path;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PendingSyncDumpService.writeToDisk"));
    }
    co_return written;
}

QCoro::Task<bool> PendingSyncDumpService::shareFile(PendingSyncDump dump)
{
    // The script is written again on each call, replacing a file of the same name, so what is
    // opened matches the dump passed in.
    const std::optional<QString> path = co_await writeToDisk(dump);
    if (!path)
        co_return false;
    const FileDeliveryResult delivery = co_await FileDelivery::openOrShare(QStringLiteral("text/plain"), *path);
    co_return delivery.delivered;
}

// Expects a failed result and decides by status alone; the error text is not shown to the user.
QString PendingSyncDumpService::describeFailure(AppLanguage language, const PendingSyncDumpUploadResult &result)
{
    const auto pick = [language](const QString &ar, const QString &en, const QString &tr) {
        switch (language) {
        case AppLanguage::Turkish:
            return tr;
        case AppLanguage::English:
            return en;
        // Arabic serves every language other than Turkish and English.
        default:
            return ar;
        }
    };
    if (!result.statusCode)
        return pick(QStringLiteral("لا يوجد اتصال بالسيرفر. اتصل بالإنترنت ثم أعد المحاولة."),
                    QStringLiteral("No connection to the server. Connect to the internet and try again."),
                    QStringLiteral("Sunucuya bağlantı yok. İnternete bağlanıp tekrar deneyin."));
    const int status = *result.statusCode;
    if (status == 401 || status == 403)
        return pick(QStringLiteral("انتهت صلاحية الجلسة فلم يتم رفع نسخة الأمان. تواصل مع الدعم قبل تسجيل الخروج."),
                    QStringLiteral("The session is no longer valid, so the safety copy could not be uploaded. Contact support "
                                   "before logging out."),
                    QStringLiteral("Oturum artık geçerli değil, güvenlik kopyası yüklenemedi. Çıkış yapmadan önce destek "
                                   "ekibiyle iletişime geçin."));
    // 401 and 403 are already handled, so a 413, for example, lands here and its number is shown.
    // Statuses from 500 up get the last sentence, which names no number.
    if (status < 500) {
        const QString code = QString::number(status);
        return pick(QStringLiteral("فشل الرفع (HTTP ") + code + QStringLiteral("). أعد المحاولة."),
                    QStringLiteral("Upload failed (HTTP ") + code + QStringLiteral("). Please try again."),
                    QStringLiteral("Yükleme başarısız (HTTP ") + code + QStringLiteral("). Lütfen tekrar deneyin."));
    }
    return pick(QStringLiteral("تعذر على السيرفر حفظ نسخة الأمان. حاول مرة أخرى بعد قليل."),
                QStringLiteral("The server could not store the safety copy. Please try again in a moment."),
                QStringLiteral("Sunucu güvenlik kopyasını saklayamadı. Lütfen birazdan tekrar deneyin."));
}

namespace {
// A folder needs the execute bit for its owner to enter it and reach the files inside; the files
// do without it.
const QFileDevice::Permissions kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Moves the rescue copies an earlier version wrote in the documents folder into `folder`, owner-only,
// and removes that folder once empty. A file that cannot move stays where it was.
void moveLegacyCopies(const QString &folder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without this check an empty location would turn the path into "/pending_sync_dumps" at the
    // file system root.
    if (documents.isEmpty())
        return;
    QDir legacy(documents + QStringLiteral("/pending_sync_dumps"));
    // When both locations resolve to the same folder there is nothing to move.
    if (!legacy.exists() || QFileInfo(legacy.absolutePath()) == QFileInfo(folder))
        return;
    // Hidden files are listed too; left behind, they would keep the old folder from being removed.
    for (const QFileInfo &file : legacy.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString target = folder + QLatin1Char('/') + file.fileName();
        // Narrowed before the move, so that a file which then fails to move is already closed to
        // other users.
        QFile::setPermissions(file.absoluteFilePath(), kOwnerOnlyFile);
        // A file already in the target folder is never overwritten. If the rename fails and the
        // name is free, a copy is tried, and the original is deleted only after that copy
        // succeeded.
        if (QFile::exists(target) || !QFile::rename(file.absoluteFilePath(), target)) {
            if (!QFile::exists(target) && QFile::copy(file.absoluteFilePath(), target))
                QFile::remove(file.absoluteFilePath());
        }
        QFile::setPermissions(target, kOwnerOnlyFile);
    }
    // rmdir removes only an empty folder, so any file that stayed behind keeps it in place.
    legacy.rmdir(legacy.absolutePath());
}
} // namespace

// Besides giving the path, each call creates the folder if needed, sets its permissions again and
// moves old copies in. It throws when the folder cannot be created or restricted, so callers get
// no path to a folder that is open to others.
QString PendingSyncDumpFiles::folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pending_sync_dumps");
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("cannot create " + folder).toStdString());
    if (!QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw std::runtime_error(("cannot restrict " + folder).toStdString());
    // Runs after the restriction, so the moved files arrive in a folder that is already closed.
    moveLegacyCopies(folder);
    return folder;
}

// A file still at its recorded place is returned without calling folder(), which can throw. When
// the file is in neither place the recorded path comes back, so callers must still check that it
// exists.
QString PendingSyncDumpFiles::current(const QString &recordedPath)
{
    if (recordedPath.isEmpty() || QFile::exists(recordedPath))
        return recordedPath;
    const QString moved = folder() + QLatin1Char('/') + QFileInfo(recordedPath).fileName();
    return QFile::exists(moved) ? moved : recordedPath;
}

QString PendingSyncDumpFiles::shortReference(const QString &reference)
{
    // Parsing fails with a null id for text that is no id; the reference is then returned as
    // given, untrimmed.
    const QUuid id = QUuid::fromString(reference.trimmed());
    if (id.isNull())
        return reference;
    // Id128 is the form without braces and hyphens, so the first eight characters are all hex
    // digits.
    const QString hex = id.toString(QUuid::Id128).left(8).toUpper();
    return hex.left(4) + QLatin1Char('-') + hex.mid(4);
}

void PendingSyncDumpFiles::writeOwnerOnly(const QString &path, const QString &text)
{
    const QFileDevice::Permissions ownerOnly = kOwnerOnlyFile;
    QFile file(path);
    // Created owner-only, so the records are never readable by others, not even for a moment; an
    // existing file is narrowed before it is truncated.
    if (file.exists())
        file.setPermissions(ownerOnly);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    // Converted first because write() counts bytes: "é" is one QString unit but two bytes, so a
    // comparison with the text's length would be wrong.
    const QByteArray bytes = text.toUtf8();
    // QFile buffers its output, so a full disk may show only at the flush; both results are
    // checked before the write counts as done.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    file.close();
}
