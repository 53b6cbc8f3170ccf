#include "sql_functions.h"

#include "syncdb/connection.h"
#include "syncdb/json_text.h"

#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_set>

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

// ---- Capture: queue entries written straight to text ----
// The triggers call these once or twice per row; they write the same text as building the entry
// with json_object and ks_crud_op would (the queue's form is fixed), without building JSON values.

// The JSON form of a column value (no JSON subtype on column values).
void appendValue(std::string &out, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out += "null";
        return;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT:
        out += json(sqlite3_value_double(v)).dump();
        return;
    default:
        if (sqlite3_value_subtype(v) == kJsonSubtype) {
            out += toJson(v).dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
        appendJsonString(out, reinterpret_cast<const char *>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    }
}

void appendName(std::string &out, sqlite3_value *name)
{
    appendJsonString(out, reinterpret_cast<const char *>(sqlite3_value_text(name)), size_t(sqlite3_value_bytes(name)));
    out += ':';
}

void resultText(sqlite3_context *ctx, const std::string &s)
{
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// ks_members(name, value, …): the members "name":value of every pair, without braces.
void membersFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    out.reserve(size_t(argc) * 12);
    for (int i = 0; i + 1 < argc; i += 2) {
        if (i)
            out += ',';
        appendName(out, argv[i]);
        appendValue(out, argv[i + 1]);
    }
    resultText(ctx, out);
}

// Two values are the same when SQL's IS would say so for numbers (2 and 2.0), and texts and blobs
// compare by their bytes ('2' and 2 are not the same).
bool sameSqlValue(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na || nb)
        return na && nb && sqlite3_value_double(a) == sqlite3_value_double(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    const int la = sqlite3_value_bytes(a);
    const unsigned char *pa = sqlite3_value_text(a);
    const int lb = sqlite3_value_bytes(b);
    const unsigned char *pb = sqlite3_value_text(b);
    return la == lb && (la == 0 || std::memcmp(pa, pb, size_t(la)) == 0);
}

// ks_changed_members(name, old, new, …): the members "name":new whose value changed, without braces.
void changedMembersFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    for (int i = 0; i + 2 < argc; i += 3) {
        if (sameSqlValue(argv[i + 1], argv[i + 2]))
            continue;
        if (!out.empty())
            out += ',';
        appendName(out, argv[i]);
        appendValue(out, argv[i + 2]);
    }
    resultText(ctx, out);
}

void appendObject(std::string &out, int argc, sqlite3_value **argv)
{
    out += '{';
    bool first = true;
    for (int i = 0; i < argc; ++i) {
        const int n = sqlite3_value_bytes(argv[i]);
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL || n == 0)
            continue;
        if (!first)
            out += ',';
        first = false;
        out.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])), size_t(n));
    }
    out += '}';
}

// ks_object(members, …): one object of the member lists given (empty lists skipped).
void objectFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    appendObject(out, argc, argv);
    resultText(ctx, out);
}

// ks_entry(op, type, id, members, …): one upload queue entry; DELETE carries no data.
void entryFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    out.reserve(64);
    out += "{\"op\":";
    appendValue(out, argv[0]);
    out += ",\"type\":";
    appendValue(out, argv[1]);
    out += ",\"id\":";
    appendValue(out, argv[2]);
    const bool isDelete = sqlite3_value_bytes(argv[0]) == 6 &&
                          std::memcmp(sqlite3_value_text(argv[0]), "DELETE", 6) == 0;
    if (!isDelete) {
        out += ",\"data\":";
        appendObject(out, argc - 3, argv + 3);
    }
    out += '}';
    resultText(ctx, out);
}

std::string_view textView(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char *>(p), size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// The Unicode lower case of UTF-8 text, as UTF-8.
QByteArray unicodeLower(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toLower().toUtf8();
}

// lower(text): Unicode-aware lower case (SQLite's own folds ASCII only), so that "ÖZEL" and "özel"
// compare equal. Non-text values behave as in SQLite: NULL stays NULL, numbers become their text.
void lowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = textView(argv[0]);
    // ASCII text (the usual types, statuses and codes) folds byte by byte, as the Unicode folding
    // would, without the round trip through a QString.
    bool ascii = true;
    bool upper = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        upper = upper || (u >= 'A' && u <= 'Z');
    }
    if (ascii) {
        if (!upper) {
            sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
            return;
        }
        std::string folded(text);
        for (char &c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        sqlite3_result_text(ctx, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded = unicodeLower(text);
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

using ListEntries = std::unordered_set<std::string>;

ListEntries *listEntries(const std::string &list)
{
    auto *out = new ListEntries;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\x1f', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            out->emplace(list, start, end - start);
        start = end + 1;
    }
    return out;
}

// ks_in_list(list, value): 1 when value is one of the entries of list, a text that holds each entry
// between two unit separators (char 31), else 0. The list is split into a set once per statement
// (kept as the argument's auxiliary data), so a test per row costs a look-up, not a scan of the list.
void inListFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto deleter = [](void *p) { delete static_cast<ListEntries *>(p); };
    auto *entries = static_cast<ListEntries *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<ListEntries> once; // when SQLite cannot keep the set, this call's own
    if (!entries) {
        sqlite3_set_auxdata(ctx, 0, listEntries(text(argv[0])), deleter);
        entries = static_cast<ListEntries *>(sqlite3_get_auxdata(ctx, 0));
        if (!entries) {
            once.reset(listEntries(text(argv[0])));
            entries = once.get();
        }
    }
    sqlite3_result_int(ctx, sqlite3_value_type(argv[1]) != SQLITE_NULL && entries->count(text(argv[1])) ? 1 : 0);
}

// The searches match a folded term (already lower case) against folded index text, where
// LIKE '%term%' would walk its pattern character by character with case folding on every row.
// These test the bytes instead; both sides are UTF-8, so a byte match is a character match. A NULL
// text gives NULL, as LIKE does.
//
// ks_contains(text, term): 1 when term occurs in text.
void containsFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view term = textView(argv[1]);
    sqlite3_result_int(ctx, textView(argv[0]).find(term) != std::string_view::npos ? 1 : 0);
}

// ks_starts_with(text, term): 1 when text begins with term.
void startsWithFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = textView(argv[0]);
    const std::string_view term = textView(argv[1]);
    sqlite3_result_int(ctx, text.substr(0, term.size()) == term ? 1 : 0);
}

// ks_contains_lower(text, term): ks_contains(lower(text), term), with lower() as above. Codes are
// nearly always ASCII, which is lowered in place without the Unicode round trip.
void containsLowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view raw = textView(argv[0]);
    const std::string_view term = textView(argv[1]);
    thread_local std::string lowered;
    lowered.assign(raw.data(), raw.size());
    bool ascii = true;
    for (char &c : lowered) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= 'A' && u <= 'Z')
            c = char(u + ('a' - 'A'));
    }
    if (!ascii) {
        const QByteArray folded = unicodeLower(raw);
        lowered.assign(folded.constData(), size_t(folded.size()));
    }
    sqlite3_result_int(ctx, std::string_view(lowered).find(term) != std::string_view::npos ? 1 : 0);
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
    sqlite3_create_function(db, "ks_crud_op", 4, det, nullptr, crudOpFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_members", -1, det, nullptr, membersFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_changed_members", -1, det, nullptr, changedMembersFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_object", -1, det, nullptr, objectFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_entry", -1, det, nullptr, entryFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_in_list", 2, det, nullptr, inListFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_contains", 2, det, nullptr, containsFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_starts_with", 2, det, nullptr, startsWithFn, nullptr, nullptr);
    sqlite3_create_function(db, "ks_contains_lower", 2, det, nullptr, containsLowerFn, nullptr, nullptr);
}

} // namespace syncdb
