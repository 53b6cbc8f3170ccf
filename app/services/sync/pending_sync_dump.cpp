/*
 * Converts unsent changes, and the dump that groups them, to JSON, SQL literals and a file name,
 * and rebuilds a dump from its stored pieces. Missing JSON values become fallbacks or empty
 * optionals, while an operations text that is not an array is rejected with an exception. Counts
 * and table lists are worked out from the operations on each call, so they follow any change to
 * that list. toSpoolJson and fromSpoolJson are a pair whose camelCase keys must match; the
 * operations and the SQL script travel beside that entry as separate texts.
 */
#include "services/sync/pending_sync_dump.h"

#include "core/utils/clock.h"
#include "core/utils/json_qt.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

QString text(const std::string &s) { return QString::fromStdString(s); }
std::string utf8(const QString &s) { return s.toStdString(); }

// The text form of any JSON value: a string as itself, anything else as its compact JSON.
QString textForm(const Json &value)
{
    // dump() would wrap a string in quotes and escape it, so strings are taken as their raw value.
    if (value.is_string())
        return text(value.get<std::string>());
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw. A numeric id such as 42 comes out as the text 42.
    return text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> optionalText(const Json &json, const char *key)
{
    // A missing key and an explicit null both give nullopt, so the caller picks the fallback with
    // value_or. An empty string counts as present and gets no fallback.
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return textForm(*it);
}

std::optional<qint64> optionalInt(const Json &json, const char *key)
{
    auto it = json.find(key);
    // Strings are not converted: "12" gives nullopt. A float is cut toward zero, so 3.9 gives 3
    // and -3.9 gives -3.
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_float())
        return static_cast<qint64>(std::trunc(it->get<double>()));
    if (it->is_number_unsigned())
        return static_cast<qint64>(it->get<quint64>());
    return it->get<qint64>();
}

Json nullable(const std::optional<QString> &value) { return value ? Json(utf8(*value)) : Json(nullptr); }

// Shortest text that reads back to the same value, ".0" on whole values, exponents like 1e+21 / 1.5e-7.
QString doubleText(double value)
{
    // The value must be finite, because infinity would enter the exponent branch without an
    // exponent to split off. literal() turns such values into NULL before it calls here.
    const double magnitude = std::fabs(value);
    char buffer[64];
    // Zero is below 1e-6 but is excluded here, so it takes the fixed branch and prints as 0.0.
    if (magnitude != 0 && (magnitude >= 1e21 || magnitude < 1e-6)) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        (void)ec;
        QString s = QString::fromLatin1(buffer, int(end - buffer));
        // "1.5e-07" → "1.5e-7", "1e+21" stays.
        const int e = s.indexOf(QLatin1Char('e'));
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        const QChar sign = exponent.at(0);
        QString digits = exponent.mid(1);
        // to_chars pads the exponent to two digits. For 1.5e-07 the digits 07 become 7, while 21
        // stays as it is; the size check keeps at least one digit.
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        return mantissa + QLatin1Char('e') + sign + digits;
    }
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    (void)ec;
    QString s = QString::fromLatin1(buffer, int(end - buffer));
    // The shortest fixed form of a whole value has no point, so 5 arrives as "5" and leaves as
    // "5.0", which keeps it recognisable as a float.
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

// Supplies the type name for the error in fromSpoolJson. An array never gets here from there,
// since it is the accepted case.
QString jsonKind(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::object: return QStringLiteral("object");
    case Json::value_t::string: return QStringLiteral("string");
    case Json::value_t::boolean: return QStringLiteral("boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return QStringLiteral("number");
    default: return QStringLiteral("unknown");
    }
}

} // namespace

namespace PendingSyncDumpFormat {

QString operationsJson(const std::vector<PendingSyncOp> &operations)
{
    // ordered_json keeps keys in insertion order, so equal operations in equal order give the same
    // text, and with it the same checksumOf result.
    Json array = Json::array();
    for (const PendingSyncOp &op : operations)
        array.push_back(op.toJson());
    return text(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString checksumOf(const QString &json)
{
    return QString::fromLatin1(QCryptographicHash::hash(json.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString utcIso(const QDateTime &moment)
{
    // The conversion must come before formatting, as the Z is appended as plain text: 14:00 at
    // +02:00 is written as 12:00:00.000Z.
    const QDateTime utc = moment.toUTC();
    QString s = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return s + QLatin1Char('Z');
}

QString identifier(const QString &name)
{
    QString doubled = name;
    // An inner quote is doubled so it cannot end the identifier early: a"b becomes "a""b".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString quoteText(const QString &value)
{
    QString s = value;
    // PostgreSQL text cannot hold a NUL character, so it is dropped. Single quotes are then
    // doubled: O'Brien becomes 'O''Brien'.
    s.remove(QChar(u'\0'));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString literal(const Json &value)
{
    // Numbers and booleans are quoted like text, which leaves the type to the target column: true
    // gives 'true', 5 gives '5' and 5.0 gives '5.0'. Objects and arrays are quoted as compact
    // JSON, and null stays an unquoted NULL.
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return QStringLiteral("NULL");
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("'true'") : QStringLiteral("'false'");
    case Json::value_t::object:
    case Json::value_t::array: return quoteText(text(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return QStringLiteral("NULL");
        return quoteText(doubleText(d));
    }
    case Json::value_t::number_integer: return quoteText(QString::number(value.get<qint64>()));
    // Unsigned values have their own case so that numbers above the qint64 maximum keep their
    // digits.
    case Json::value_t::number_unsigned: return quoteText(QString::number(value.get<quint64>()));
    case Json::value_t::string: return quoteText(text(value.get<std::string>()));
    default: return QStringLiteral("NULL");
    }
}

} // namespace PendingSyncDumpFormat

Json PendingSyncOp::toJson() const
{
    Json json = Json::object();
    json["source"] = utf8(source);
    json["op"] = utf8(op);
    json["table"] = utf8(table);
    json["id"] = utf8(id);
    json["data"] = data.is_object() ? data : Json::object();
    // Unset optionals are left out instead of written as null. fromJson reads a missing key and a
    // null alike, so both come back unset.
    if (crudId)
        json["crud_id"] = *crudId;
    if (txId)
        json["tx_id"] = *txId;
    if (batchId)
        json["batch_id"] = utf8(*batchId);
    if (permanentReason)
        json["permanent_reason"] = utf8(*permanentReason);
    if (attempts)
        json["attempts"] = *attempts;
    if (lastStatusCode)
        json["last_status_code"] = *lastStatusCode;
    // A grant id is written only beside a user id; on its own it does not reach the JSON.
    if (actorUserId) {
        json["actor_user_id"] = utf8(*actorUserId);
        if (actorGrantId)
            json["actor_grant_id"] = utf8(*actorGrantId);
    }
    return json;
}

PendingSyncOp PendingSyncOp::fromJson(const Json &json)
{
    PendingSyncOp op;
    op.source = optionalText(json, "source").value_or(QStringLiteral("unknown"));
    op.op = optionalText(json, "op").value_or(QString());
    op.table = optionalText(json, "table").value_or(QString());
    op.id = optionalText(json, "id").value_or(QString());
    auto data = json.find("data");
    // Any data that is not an object is replaced by {}, so later code can walk it by key.
    op.data = (data != json.end() && data->is_object()) ? *data : Json::object();
    op.crudId = optionalInt(json, "crud_id");
    op.txId = optionalInt(json, "tx_id");
    op.batchId = optionalText(json, "batch_id");
    op.permanentReason = optionalText(json, "permanent_reason");
    op.attempts = optionalInt(json, "attempts");
    op.lastStatusCode = optionalInt(json, "last_status_code");
    op.actorUserId = optionalText(json, "actor_user_id");
    op.actorGrantId = optionalText(json, "actor_grant_id");
    return op;
}

int PendingSyncDump::queuedCount() const
{
    int n = 0;
    // The comparison adds 0 or 1. An operation with another source, such as the "unknown" fallback
    // of fromJson, is in neither this count nor sidelinedCount, so the two need not add up to
    // operations.size().
    for (const PendingSyncOp &op : operations)
        n += op.source == QLatin1String("ps_crud");
    return n;
}

int PendingSyncDump::sidelinedCount() const
{
    int n = 0;
    for (const PendingSyncOp &op : operations)
        n += op.source == QLatin1String("sidelined");
    return n;
}

std::vector<std::pair<QString, int>> PendingSyncDump::tableCounts() const
{
    // Tables appear in order of first use: operations on b, a, b give (b, 2), (a, 1). Operations
    // without a table name are counted under an empty name.
    std::vector<std::pair<QString, int>> counts;
    for (const PendingSyncOp &op : operations) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto &e) { return e.first == op.table; });
        if (it == counts.end())
            counts.emplace_back(op.table, 1);
        else
            ++it->second;
    }
    return counts;
}

QStringList PendingSyncDump::tables() const
{
    QStringList names;
    for (const auto &[name, count] : tableCounts())
        if (!name.isEmpty())
            names << name;
    // Compares by code point. Plain QString comparison works on UTF-16 units and would put
    // characters above U+FFFF before those from U+E000 to U+FFFF.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.toStdU32String() < b.toStdU32String();
    });
    return names;
}

QString PendingSyncDump::operationsJson() const { return PendingSyncDumpFormat::operationsJson(operations); }

QString PendingSyncDump::fileName() const
{
    QString organization = organizationId.value_or(QStringLiteral("unknown"));
    // Keeps ASCII letters and digits, then at most eight of them: 3f2a-91bc-77 becomes 3f2a91bc.
    organization.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    organization = organization.left(8);
    QString time = PendingSyncDumpFormat::utcIso(generatedAt);
    time.replace(QLatin1Char(':'), QLatin1Char('-'));
    time.replace(QLatin1Char('.'), QLatin1Char('-'));
    // With colons and the dot already turned into dashes, 2024-05-01T12:30:45.123Z splits into
    // 2024, 05, 01T12, 30, 45 and 123Z. All six pieces are kept, so the name ends in
    // 2024-05-01T12-30-45-123Z.sql.
    const QStringList pieces = time.split(QLatin1Char('-'));
    return QStringLiteral("pending-sync-") + organization + QLatin1Char('-') + pieces.mid(0, 6).join(QLatin1Char('-'))
           + QStringLiteral(".sql");
}

Json PendingSyncDump::toMetaJson() const
{
    Json json = Json::object();
    json["reference"] = utf8(reference);
    json["trigger"] = utf8(trigger);
    json["organization_id"] = nullable(organizationId);
    json["organization_name"] = nullable(organizationName);
    json["user_id"] = nullable(userId);
    json["employee_id"] = nullable(employeeId);
    json["user_name"] = nullable(userName);
    json["role_type"] = nullable(roleType);
    json["platform"] = utf8(platform);
    json["app_version"] = utf8(appVersion);
    json["generated_at"] = utf8(PendingSyncDumpFormat::utcIso(generatedAt));
    json["op_count"] = operations.size();
    json["queued_count"] = queuedCount();
    json["sidelined_count"] = sidelinedCount();
    // This list is sorted and omits the empty table name, while table_counts below keeps first-use
    // order and may hold an empty key.
    Json names = Json::array();
    for (const QString &name : tables())
        names.push_back(utf8(name));
    json["tables"] = names;
    Json counts = Json::object();
    for (const auto &[name, count] : tableCounts())
        counts[utf8(name)] = count;
    json["table_counts"] = counts;
    json["checksum"] = utf8(checksum);
    return json;
}

Json PendingSyncDump::toSpoolJson(const QString &operationsPath, const QString &sqlPath) const
{
    Json json = Json::object();
    json["reference"] = utf8(reference);
    json["trigger"] = utf8(trigger);
    json["organizationId"] = nullable(organizationId);
    json["organizationName"] = nullable(organizationName);
    json["userId"] = nullable(userId);
    json["employeeId"] = nullable(employeeId);
    json["userName"] = nullable(userName);
    json["roleType"] = nullable(roleType);
    json["platform"] = utf8(platform);
    json["appVersion"] = utf8(appVersion);
    // Written as local time without an offset. The ISO parse in fromSpoolJson takes such text as
    // local time again, unlike the UTC form used in toMetaJson.
    json["generatedAt"] = utf8(generatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    json["checksum"] = utf8(checksum);
    json["opCount"] = operations.size();
    json["queuedCount"] = queuedCount();
    json["sidelinedCount"] = sidelinedCount();
    json["sqlPath"] = utf8(sqlPath);
    json["operationsPath"] = utf8(operationsPath);
    return json;
}

PendingSyncDump PendingSyncDump::fromSpoolJson(const Json &entry, const QString &operationsText, const QString &sqlText)
{
    const std::optional<Json> read = JsonQt::parse(operationsText);
    // Unparseable text becomes a discarded value, which is not an array, so it fails the same
    // check as valid JSON of a wrong type but gets its own wording.
    const Json parsed = read.value_or(Json(Json::value_t::discarded));
    if (!parsed.is_array())
        throw std::runtime_error(("Spooled operations file is not a JSON array (got "
                                  + (parsed.is_discarded() ? QStringLiteral("unreadable text") : jsonKind(parsed))
                                  + QStringLiteral(")"))
                                     .toStdString());
    PendingSyncDump dump;
    // A non-object element still yields an operation, filled with fallbacks, so the number of
    // operations matches the array.
    for (const Json &element : parsed)
        dump.operations.push_back(PendingSyncOp::fromJson(element.is_object() ? element : Json::object()));
    dump.sqlScript = sqlText;
    dump.reference = optionalText(entry, "reference").value_or(QString());
    dump.trigger = optionalText(entry, "trigger").value_or(QStringLiteral("unknown"));
    dump.platform = optionalText(entry, "platform").value_or(QStringLiteral("unknown"));
    dump.appVersion = optionalText(entry, "appVersion").value_or(QStringLiteral("unknown"));
    // The stored checksum is carried over as it is and not compared with the operations text here.
    // The stored counts are not read, since they can be derived.
    dump.checksum = optionalText(entry, "checksum").value_or(QString());
    dump.organizationId = optionalText(entry, "organizationId");
    dump.organizationName = optionalText(entry, "organizationName");
    dump.userId = optionalText(entry, "userId");
    dump.employeeId = optionalText(entry, "employeeId");
    dump.userName = optionalText(entry, "userName");
    dump.roleType = optionalText(entry, "roleType");
    const std::optional<QString> at = optionalText(entry, "generatedAt");
    QDateTime generated;
    if (at)
        generated = QDateTime::fromString(*at, Qt::ISODateWithMs);
    // A missing or unreadable time falls back to the current time, so utcIso and fileName have a
    // valid moment to format.
    dump.generatedAt = generated.isValid() ? generated : Clock::now();
    return dump;
}
