/*
 * Sends a few product codes to the server and turns its answer into an optional owner. The codes
 * are trimmed and filtered first, then the online flag is consulted, so no request leaves with
 * unusable input or while offline. A usable answer is finally checked against the local database,
 * which decides only a flag on the owner, not whether it is returned. The online flag and the
 * client are process-wide hooks that can be replaced by assigning through the returned references.
 */
#include "services/products/remote_code_probe.h"

#include "core/api_helper/end_points.h"
#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "services/products/product_code_ownership.h"
#include "services/sync/power_sync_manager.h"

#include <nlohmann/json.hpp>

std::function<std::optional<bool>()> &RemoteCodeProbe::onlineFlag()
{
    // Starts as an empty function, which ownerOf treats like an unknown state: no request is made
    // until a flag is installed.
    static std::function<std::optional<bool>()> flag;
    return flag;
}

std::function<HttpClient &()> &RemoteCodeProbe::client()
{
    static std::function<HttpClient &()> c = []() -> HttpClient & { return HttpClient::shared(); };
    return c;
}

namespace {

// A member that is text, trimmed; a missing or null member reads as empty; any other kind is a
// malformed answer.
QString textMember(const nlohmann::ordered_json &object, const char *key, bool *malformed)
{
    // The malformed flag is only ever raised, never lowered, so one flag can gather the result of
    // several reads.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    if (!it->is_string()) {
        *malformed = true;
        return QString();
    }
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

QCoro::Task<std::optional<CodeOwner>> RemoteCodeProbe::ownerOf(QStringList codes)
{
    QStringList kept;
    for (const QString &code : codes) {
        const QString trimmed = code.trimmed();
        // The length is taken after trimming: " 12 " counts as 2 characters and is dropped.
        if (trimmed.size() >= kMinCodeLength)
            kept << trimmed;
    }
    // Too many codes cancel the probe instead of being cut to the first ten, so a missing owner
    // never stems from a partly sent list.
    if (kept.isEmpty() || kept.size() > kMaxCodes)
        co_return std::nullopt;
    // Both a missing hook and a hook that answers none count as offline.
    const std::optional<bool> online = onlineFlag() ? onlineFlag()() : std::nullopt;
    if (!online.value_or(false))
        co_return std::nullopt;
    try {
        HttpClient &http = client()();
        RequestOptions options = http.prepare(QStringLiteral("POST"), EndPoints::productsCodeOwner);
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &code : kept)
            list.push_back(code.toStdString());
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["codes"] = list;
        options.data = body;
        options.connectTimeoutMs = kTimeoutMs;
        options.receiveTimeoutMs = kTimeoutMs;
        // Other statuses are accepted so that the check after the fetch can turn them into a plain
        // "no owner", without an error report.
        options.acceptEveryStatus = true;
        const HttpResponse response = co_await http.fetch(options);
        if (response.statusCode != 200 || !response.data.is_object())
            co_return std::nullopt;
        const auto data = response.data.find("data");
        if (data == response.data.end() || !data->is_object())
            co_return std::nullopt;
        bool malformed = false;
        const QString id = textMember(*data, "id", &malformed);
        const QString name = textMember(*data, "name", &malformed);
        const QString code = textMember(*data, "code", &malformed);
        // Thrown to reach the catch below, so a member of the wrong kind is reported. An answer
        // merely lacking an id or code ends quietly; a missing name is tolerated.
        if (malformed)
            throw std::runtime_error("code-owner answer has a member of the wrong kind");
        if (id.isEmpty() || code.isEmpty())
            co_return std::nullopt;
        const bool bindable = co_await _isBindableHere(id, code);
        // The last member is the negation of the local check: true when this device could not
        // confirm that the product holds the code.
        co_return CodeOwner{id, name, code, !bindable};
    } catch (...) {
        AppErrors::report(QStringLiteral("RemoteCodeProbe failed"), QStringLiteral("RemoteCodeProbe.ownerOf"));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> RemoteCodeProbe::_isBindableHere(QString productId, QString code)
{
    try {
        const bool owns = co_await ProductCodeOwnership::stillOwns(PowerSyncManager::db(), code, productId);
        co_return owns;
    } catch (...) {
        // A failed local check counts as not bindable. Catching it here keeps the server's owner,
        // which the caller's own catch would otherwise discard.
        co_return false;
    }
}
