/*
 * Exchanges a pharmacy's stamp and signature with the server and mirrors the last answer in a
 * folder on disk. Fetching, deleting and uploading differ in the request closure they build; one
 * shared runner awaits it, parses the reply as the complete pair, writes that pair to the cache
 * and turns errors into failure values. The cache therefore follows the server's reply, not the
 * change that was asked for. Reading the cache needs no request and relies on the same file names
 * as the writer, so both sides have to change together.
 */
#include "services/manual_invoices/pharmacy_seals_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/session/session_ticket.h"
#include "core/utils/json_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

const SealKind kKinds[] = {SealKind::stamp, SealKind::signature};

QString textOf(const Json &object, const char *key)
{
    auto it = object.find(key);
    return it == object.end() ? QString() : JsonQt::textForm(*it);
}

std::optional<QString> optionalTextOf(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JsonQt::textForm(*it);
}

// Anything unusable (not an object, no data, bad base64, too large) yields no seal instead of an
// error, so one bad image does not cost the other one of the pair.
std::optional<PharmacySeal> sealOf(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const QString data = textOf(value, "data");
    if (data.isEmpty())
        return std::nullopt;
    // With the abort flag a stray character rejects the whole text; the default decoding would
    // skip it and could give altered bytes. The limit applies to the decoded size: exactly 2097152
    // bytes pass, one more does not.
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > PharmacySealsService::kMaxImageBytes)
        return std::nullopt;
    PharmacySeal seal;
    seal.bytes = decoded.decoded;
    const std::optional<QString> mime = optionalTextOf(value, "mime");
    seal.mime = mime ? *mime : QStringLiteral("image/png");
    seal.updatedAt = optionalTextOf(value, "updated_at");
    return seal;
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the earlier cached file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

void removeIfThere(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw std::runtime_error(("cannot remove " + path).toStdString());
}

} // namespace

QString sealKindName(SealKind kind)
{
    return kind == SealKind::stamp ? QStringLiteral("stamp") : QStringLiteral("signature");
}

QString toString(SealKind kind)
{
    return QStringLiteral("SealKind.") + sealKindName(kind);
}

QString toString(SealFailureReason reason)
{
    // Indexed by the enum's numeric value, so the names must stay in the declaration order of
    // SealFailureReason, with one entry per member.
    static const char *const names[] = {"notManager", "invalidImage", "offline", "serverUnavailable", "unknown"};
    return QStringLiteral("SealFailureReason.") + QLatin1String(names[int(reason)]);
}

PharmacySealsService::PharmacySealsService(ApiConsumer &api, std::function<QString()> baseDirectory)
    : api_(api), baseDirectory_(std::move(baseDirectory))
{
}

// A wrong envelope gives nullopt. A body of {"data":{}} is a valid answer that yields an empty
// pair, and storing that pair clears both kinds from the cache.
std::optional<PharmacySeals> PharmacySealsService::parseResponse(const Json &body)
{
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object())
        return std::nullopt;
    const Json &data = body["data"];
    PharmacySeals seals;
    // The key is tested first because operator[] on a const JSON object has undefined behaviour
    // for a missing key.
    if (data.contains("stamp"))
        seals.stamp = sealOf(data["stamp"]);
    if (data.contains("signature"))
        seals.signature = sealOf(data["signature"]);
    return seals;
}

// No body at all means offline, and a body that is not an object means the server is unavailable.
// For example, {"reason":"not_manager","message":"No"} gives notManager with the message "No",
// while an unlisted reason gives unknown and still keeps the message.
SealFailure PharmacySealsService::failureOf(const std::optional<Json> &body)
{
    if (!body)
        return {SealFailureReason::offline, std::nullopt};
    if (!body->is_object())
        return {SealFailureReason::serverUnavailable, std::nullopt};
    const std::optional<QString> message = optionalTextOf(*body, "message");
    const QString reason = textOf(*body, "reason");
    if (reason == QLatin1String("not_manager"))
        return {SealFailureReason::notManager, message};
    if (reason == QLatin1String("invalid_image"))
        return {SealFailureReason::invalidImage, message};
    return {SealFailureReason::unknown, message};
}

QString PharmacySealsService::_dirFor(const QString &organizationId) const
{
    QString folder;
    for (const QChar c : organizationId) {
        // The ranges are plain ASCII, since QChar's own letter test would also let other scripts
        // through. Dots and slashes are dropped, so the id adds at most one folder level:
        // "a/b_1-C" becomes "ab1-C".
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            folder += c;
    }
    const QString base = baseDirectory_ ? baseDirectory_() : QString();
    return QDir::toNativeSeparators(QDir(QDir(base).filePath(QStringLiteral("manual_invoice_seals"))).filePath(folder));
}

QString PharmacySealsService::_imageFile(const QString &directory, SealKind kind)
{
    return QDir(directory).filePath(sealKindName(kind) + QStringLiteral(".img"));
}

QString PharmacySealsService::_metaFile(const QString &directory, SealKind kind)
{
    return QDir(directory).filePath(sealKindName(kind) + QStringLiteral(".json"));
}

// Throws at the first step that fails, and a kind handled before that point stays updated on disk.
void PharmacySealsService::_store(const QString &organizationId, const PharmacySeals &seals)
{
    const QString directory = _dirFor(organizationId);
    if (!QDir().mkpath(directory))
        throw std::runtime_error(("cannot create " + directory).toStdString());
    for (SealKind kind : kKinds) {
        const std::optional<PharmacySeal> &seal = seals.of(kind);
        // An absent kind has to lose its files as well, or the next cached read would bring back
        // an image the server no longer returns.
        if (!seal) {
            removeIfThere(_imageFile(directory, kind));
            removeIfThere(_metaFile(directory, kind));
            continue;
        }
        writeWhole(_imageFile(directory, kind), seal->bytes);
        Json meta = Json::object();
        meta["mime"] = seal->mime.toStdString();
        meta["updated_at"] = seal->updatedAt ? Json(seal->updatedAt->toStdString()) : Json(nullptr);
        writeWhole(_metaFile(directory, kind), QByteArray::fromStdString(meta.dump()));
    }
}

// The image file decides whether a kind exists; the meta file adds the type and time, and without
// it the seal keeps its PNG default. A meta file that is unreadable or not JSON throws and so
// empties the whole pair, whereas an oversized or empty image skips just its own kind.
PharmacySeals PharmacySealsService::cached(QString organizationId)
{
    if (organizationId.isEmpty())
        return {};
    try {
        const QString directory = _dirFor(organizationId);
        PharmacySeals seals;
        for (SealKind kind : kKinds) {
            QFile image(_imageFile(directory, kind));
            if (!image.exists())
                continue;
            PharmacySeal seal;
            QFile metaFile(_metaFile(directory, kind));
            if (metaFile.exists()) {
                if (!metaFile.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read the meta file of " + sealKindName(kind).toStdString());
                const std::optional<Json> meta = JsonQt::parse(metaFile.readAll());
                if (!meta)
                    throw std::runtime_error("the meta file of " + sealKindName(kind).toStdString() + " is not JSON");
                if (meta->is_object()) {
                    const std::optional<QString> mime = optionalTextOf(*meta, "mime");
                    seal.mime = mime ? *mime : QStringLiteral("image/png");
                    seal.updatedAt = optionalTextOf(*meta, "updated_at");
                }
            }
            if (image.size() > kMaxImageBytes)
                continue;
            if (!image.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the image of " + sealKindName(kind).toStdString());
            seal.bytes = image.readAll();
            if (seal.bytes.isEmpty())
                continue;
            (kind == SealKind::stamp ? seals.stamp : seals.signature) = seal;
        }
        return seals;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PharmacySealsService.cached"));
        return {};
    }
}

QCoro::Task<SealsResult> PharmacySealsService::_call(QString organizationId, std::function<QCoro::Task<Json>()> request)
{
    if (organizationId.isEmpty())
        co_return SealsResult(SealFailure{SealFailureReason::unknown, std::nullopt});
    // The seals answer for the session's pharmacy: once the session has ended they are neither
    // stored nor given back, so a late answer cannot overwrite what the next session holds.
    const SessionTicket session;
    // The request is started inside the try because the closure itself may throw, as it does when
    // the file to upload cannot be opened; that becomes an unknown failure carrying the
    // exception's text.
    try {
        QCoro::Task<Json> running = request();
        const Json answer = co_await std::move(running);
        if (session.ended())
            co_return SealsResult(SealFailure{SealFailureReason::unknown, SessionTicket::endedMessage()});
        const std::optional<PharmacySeals> seals = parseResponse(answer);
        if (!seals)
            co_return SealsResult(SealFailure{SealFailureReason::unknown, std::nullopt});
        // A failed cache write is reported but does not change the result: the caller still gets
        // the pair the server sent.
        try {
            _store(organizationId, *seals);
        } catch (const std::exception &error) {
            AppErrors::report(error, QStringLiteral("PharmacySealsService.store"));
        }
        co_return SealsResult(*seals);
    } catch (const ServerException &error) {
        if (session.ended())
            co_return SealsResult(SealFailure{SealFailureReason::unknown, SessionTicket::endedMessage()});
        std::optional<Json> responseBody;
        // A null body leaves the optional empty, which failureOf turns into offline.
        if (!error.body.is_null())
            responseBody = error.body;
        co_return SealsResult(failureOf(responseBody));
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PharmacySealsService.call"));
        co_return SealsResult(SealFailure{SealFailureReason::unknown, QString::fromUtf8(error.what())});
    }
}

QCoro::Task<SealsResult> PharmacySealsService::refresh(QString organizationId)
{
    ApiConsumer *api = &api_;
    std::function<QCoro::Task<Json>()> request = [api, organizationId]() {
        return api->get(EndPoints::pharmacySeals(organizationId));
    };
    SealsResult result = co_await _call(organizationId, std::move(request));
    co_return result;
}

// Nothing is removed locally beforehand, so a failed request leaves the cache as it was. The
// kind's files go when the reply, parsed as the new pair, no longer holds it.
QCoro::Task<SealsResult> PharmacySealsService::remove(QString organizationId, SealKind kind)
{
    ApiConsumer *api = &api_;
    std::function<QCoro::Task<Json>()> request = [api, organizationId, kind]() {
        return api->delete_(EndPoints::pharmacySeal(organizationId, sealKindName(kind)));
    };
    SealsResult result = co_await _call(organizationId, std::move(request));
    co_return result;
}

QCoro::Task<SealsResult> PharmacySealsService::upload(QString organizationId, SealKind kind, QString filePath)
{
    ApiConsumer *api = &api_;
    // The file is read when the runner calls the closure, not before, so an empty organization id
    // is answered without touching the disk.
    std::function<QCoro::Task<Json>()> request = [api, organizationId, kind, filePath]() {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + filePath).toStdString());
        FormFile part;
        part.bytes = file.readAll();
        // The base name only: the local folders stay on this machine.
        part.fileName = QFileInfo(filePath).fileName();
        QMap<QString, FormFile> files;
        files.insert(QStringLiteral("image"), part);
        return api->post(EndPoints::pharmacySeal(organizationId, sealKindName(kind)), Json::object(), {}, true, files);
    };
    SealsResult result = co_await _call(organizationId, std::move(request));
    co_return result;
}
