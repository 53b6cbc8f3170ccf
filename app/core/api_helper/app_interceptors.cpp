#include "core/api_helper/app_interceptors.h"

#include "core/cache/cache_controller.h"
#include "core/config/flavor_config.h"
#include "core/config/version_config.h"
#include "core/localization/app_language.h"
#include "core/utils/json_qt.h"

#include <QDebug>

std::function<std::optional<QString>()> &AuthInterceptor::currentOrganizationId()
{
    static std::function<std::optional<QString>()> source = &AuthInterceptor::storedOrganizationId;
    return source;
}

std::optional<QString> AuthInterceptor::storedOrganizationId()
{
    const auto role = CacheController().getter(CacheKeys::selectedRole, true);
    if (!role || !role->is_object())
        return std::nullopt;
    const auto org = role->find("organization");
    if (org == role->end() || !org->is_object())
        return std::nullopt;
    const auto id = org->find("id");
    if (id == org->end() || id->is_null())
        return std::nullopt;
    const QString text = JsonQt::textForm(*id);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<void> AuthInterceptor::onRequest(RequestOptions &options)
{
    std::optional<QString> orgId;
    try {
        if (currentOrganizationId())
            orgId = currentOrganizationId()();
    } catch (...) {
        orgId.reset(); // the request always proceeds
    }
    if (orgId)
        options.headers.insert(QStringLiteral("organization_id"), *orgId);
    else
        options.headers.remove(QStringLiteral("organization_id"));
    co_return;
}

QCoro::Task<void> AppMetadataInterceptor::onRequest(RequestOptions &options)
{
    options.headers.insert(QStringLiteral("X-App-Platform"), QStringLiteral("desktop"));
    options.headers.insert(QStringLiteral("X-App-Version"),
                           VersionConfig::isInitialized() ? VersionConfig::fullVersion() : QStringLiteral("unknown"));
    options.headers.insert(QStringLiteral("X-App-Locale"),
                           activeLanguage() == AppLanguage::Arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    if (VersionConfig::isInitialized())
        options.headers.insert(QStringLiteral("X-App-Patch"), VersionConfig::patchHeaderValue());
    else
        options.headers.remove(QStringLiteral("X-App-Patch"));
    co_return;
}

namespace {

bool isSecretName(const QString &name)
{
    static const char *const parts[] = {"password", "pin", "otp", "token", "secret", "key", "code", "authorization"};
    const QString lower = name.toLower();
    for (const char *p : parts) {
        if (lower.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

} // namespace

bool LoggingInterceptor::enabled()
{
    return FlavorConfig::flavor() == QLatin1String("dev");
}

nlohmann::ordered_json LoggingInterceptor::redact(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretName(QString::fromStdString(it.key())) && !it->is_null())
                out[it.key()] = "***";
            else
                out[it.key()] = redact(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto &e : value)
            out.push_back(redact(e));
        return out;
    }
    return value;
}

HttpHeaders LoggingInterceptor::redactHeaders(const HttpHeaders &headers)
{
    HttpHeaders out;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        out.insert(it.key(), isSecretName(it.key()) ? QStringLiteral("***") : it.value());
    return out;
}

namespace {
QString headersText(const HttpHeaders &headers)
{
    QStringList parts;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value();
    return parts.join(QStringLiteral(", "));
}

QString bodyText(const nlohmann::ordered_json &body)
{
    QString text = JsonQt::dump(LoggingInterceptor::redact(body));
    if (text.size() > 2000)
        text = text.left(2000) + QStringLiteral("…");
    return text;
}
} // namespace

QCoro::Task<void> LoggingInterceptor::onRequest(RequestOptions &options)
{
    if (enabled()) {
        qInfo().noquote() << QStringLiteral("[HTTP] --> %1 %2 (connect %3 ms, send %4 ms, receive %5 ms)")
                                 .arg(options.method, options.url())
                                 .arg(options.connectTimeoutMs)
                                 .arg(options.sendTimeoutMs)
                                 .arg(options.receiveTimeoutMs);
        qInfo().noquote() << QStringLiteral("[HTTP] headers: ") + headersText(redactHeaders(options.headers));
        if (options.data)
            qInfo().noquote() << QStringLiteral("[HTTP] body: ") + bodyText(*options.data);
    }
    co_return;
}

QCoro::Task<void> LoggingInterceptor::onResponse(const RequestOptions &options, HttpResponse &response)
{
    if (enabled())
        qInfo().noquote() << QStringLiteral("[HTTP] <-- %1 %2 %3").arg(response.statusCode).arg(options.method, options.url())
                                 + QStringLiteral(" ") + bodyText(response.data);
    co_return;
}

QCoro::Task<void> LoggingInterceptor::onError(HttpError &error)
{
    if (enabled()) {
        const QString status = error.response ? QString::number(error.response->statusCode) : QStringLiteral("-");
        qInfo().noquote() << QStringLiteral("[HTTP] <-- error %1 %2 %3: %4")
                                 .arg(status, error.request.method, error.request.url(), error.message)
                                 + (error.response ? QStringLiteral(" ") + bodyText(error.response->data) : QString());
    }
    co_return;
}

std::function<void(std::optional<QString>)> &MaintenanceInterceptor::lock()
{
    static std::function<void(std::optional<QString>)> f;
    return f;
}

QCoro::Task<void> MaintenanceInterceptor::onError(HttpError &error)
{
    if (!error.response || error.response->statusCode != 503)
        co_return;
    const nlohmann::ordered_json &body = error.response->data;
    if (!body.is_object() || !body.contains("code") || !body["code"].is_string() ||
        body["code"].get<std::string>() != "maintenance_mode")
        co_return;
    try {
        std::optional<QString> message;
        if (body.contains("message") && body["message"].is_string())
            message = QString::fromStdString(body["message"].get<std::string>());
        if (lock())
            lock()(message);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Maintenance lock failed:" << e.what();
    }
}
