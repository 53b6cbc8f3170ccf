#include "sql_functions.h"

#include "syncdb/connection.h"
#include "syncdb/json_text.h"

#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>
#include <sqlcipher/sqlite3.h>

#include <string>

namespace syncdb {

namespace {

using json = nlohmann::ordered_json;
constexpr unsigned kJsonSubtype = 'J';

std::string text(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char *>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

// The JSON form of one SQL value; a value produced by another JSON function is embedded as JSON.
json toJson(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return nullptr;
    case SQLITE_INTEGER:
        return json(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return json(sqlite3_value_double(v));
    case SQLITE_BLOB:
    case SQLITE_TEXT:
    default:
        if (sqlite3_value_subtype(v) == kJsonSubtype) {
            if (std::optional<json> parsed = parseJson(text(v)))
                return std::move(*parsed);
        }
        return json(text(v));
    }
}

void resultJson(sqlite3_context *ctx, const json &j)
{
    const std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
    sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(ctx, kJsonSubtype);
}

void jsonObjectFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc % 2 != 0) {
        sqlite3_result_error(ctx, "json_object() requires an even number of arguments", -1);
        return;
    }
    json obj = json::object();
    for (int i = 0; i < argc; i += 2) {
        if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) {
            sqlite3_result_error(ctx, "json_object() labels must be TEXT", -1);
            return;
        }
        obj[text(argv[i])] = toJson(argv[i + 1]);
    }
    resultJson(ctx, obj);
}

void jsonFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::optional<json> parsed = parseJson(text(argv[0]));
    if (!parsed) {
        sqlite3_result_error(ctx, "malformed JSON", -1);
        return;
    }
    resultJson(ctx, *parsed);
}

void uuidFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    sqlite3_result_text(ctx, id.constData(), int(id.size()), SQLITE_TRANSIENT);
}

void captureFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *c = static_cast<Connection *>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, c->capture() ? 1 : 0);
}

void txFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *c = static_cast<Connection *>(sqlite3_user_data(ctx));
    sqlite3_result_int64(ctx, c->transactionId());
}

json parseObject(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return json::object();
    std::optional<json> j = parseJson(text(v));
    return j && j->is_object() ? std::move(*j) : json::object();
}

// Two values are the same when SQL's IS would say so (2 and 2.0 are the same, '2' and 2 are not).
bool sameValue(const json &a, const json &b)
{
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>();
    return a == b;
}

// ks_json_diff(old, new): the members of new whose value differs from old.
void diffFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const json before = parseObject(argv[0]);
    const json after = parseObject(argv[1]);
    json out = json::object();
    for (auto it = after.begin(); it != after.end(); ++it) {
        auto old = before.find(it.key());
        if (old == before.end() || !sameValue(*old, it.value()))
            out[it.key()] = it.value();
    }
    resultJson(ctx, out);
}

// ks_json_merge(a, b, …): one object with the members of all (tables wider than a function's
// argument limit build their row in parts).
void mergeFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    json out = json::object();
    for (int i = 0; i < argc; ++i) {
        const json part = parseObject(argv[i]);
        for (auto it = part.begin(); it != part.end(); ++it)
            out[it.key()] = it.value();
    }
    resultJson(ctx, out);
}

// ks_crud_op(op, type, id, data): one upload queue entry; DELETE carries no data.
void crudOpFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    json entry = json::object();
    const std::string op = text(argv[0]);
    entry["op"] = op;
    entry["type"] = text(argv[1]);
    entry["id"] = toJson(argv[2]);
    if (op != "DELETE" && sqlite3_value_type(argv[3]) != SQLITE_NULL) {
        std::optional<json> data = parseJson(text(argv[3]));
        entry["data"] = data ? std::move(*data) : json(text(argv[3]));
    }
    resultJson(ctx, entry);
}

// lower(text): Unicode-aware lower case (SQLite's own folds ASCII only), so that "ÖZEL" and "özel"
// compare equal. Non-text values behave as in SQLite: NULL stays NULL, numbers become their text.
void lowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray folded = QString::fromStdString(text(argv[0])).toLower().toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(sqlite3 *db, Connection *owner)
{
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "json_object", -1, det, nullptr, jsonObjectFn, nullptr, nullptr);
    sqlite3_create_function(db, "json", 1, det, nullptr, jsonFn, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, det, nullptr, lowerFn, nullptr, nullptr);
    sqlite3_create_function(db, "uuid", 0, SQLITE_UTF8, nullptr, uuidFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_capture", 0, SQLITE_UTF8, owner, captureFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_tx", 0, SQLITE_UTF8, owner, txFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_json_diff", 2, det, nullptr, diffFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_json_merge", -1, det, nullptr, mergeFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_crud_op", 4, det, nullptr, crudOpFn, nullptr, nullptr);
}

} // namespace syncdb
