/*
 * Turns errors into one line of text and HTTP client errors into ServerException. handleException
 * throws the decoded body, messageFromException later hands that body to parseServerErrorMessage,
 * and an AppException gives its own text form.
 */
#include "core/error/exceptions.h"

#include "core/utils/json_qt.h"

const char *AppException::what() const noexcept
{
    // The text is kept in a member because the returned pointer must outlive this call; the next
    // what() on the same object rebuilds it and ends the earlier pointer's validity.
    what_ = toString().toStdString();
    return what_.c_str();
}

namespace {

bool looksLikeMarkup(const QString &text)
{
    const QString lower = text.toLower();
    return text.startsWith(QLatin1Char('<')) || lower.contains(QLatin1String("<html"))
        || lower.contains(QLatin1String("<!doctype"));
}

std::optional<QString> trimmedField(const nlohmann::ordered_json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    const QString text = JsonQt::textForm(*it).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString parseServerErrorMessage(const nlohmann::ordered_json &body, std::optional<QString> fallback)
{
    if (body.is_object()) {
        const auto errors = body.find("errors");
        if (errors != body.end() && errors->is_object()) {
            // ordered_json keeps the order of the answer, so the first field with usable text
            // wins, and only the first entry of its list is looked at: {"a": [], "b": ["Taken"]}
            // gives "Taken".
            for (const auto &value : *errors) {
                if (value.is_array()) {
                    if (value.empty() || value.front().is_null())
                        continue;
                    const QString text = JsonQt::textForm(value.front()).trimmed();
                    if (!text.isEmpty())
                        return text;
                } else if (value.is_string()) {
                    const QString text = JsonQt::textForm(value).trimmed();
                    if (!text.isEmpty())
                        return text;
                }
            }
        }
        if (auto m = trimmedField(body, "message"))
            return *m;
        if (auto e = trimmedField(body, "error"))
            return *e;
    } else if (body.is_string()) {
        const QString text = JsonQt::textForm(body).trimmed();
        // The limit counts code points, not UTF-16 units, so an emoji outside the basic plane
        // counts once; a text of exactly 300 still passes.
        if (!text.isEmpty() && !looksLikeMarkup(text) && text.toUcs4().size() <= 300)
            return text;
    }
    return fallback.value_or(QStringLiteral("Unexpected Error!, try again"));
}

QString messageFromException(const std::exception &error)
{
    // what() of a ServerException is only the class name, so its body has to be read instead.
    if (const auto *server = dynamic_cast<const ServerException *>(&error))
        return parseServerErrorMessage(server->body);
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

QString messageFromException(std::exception_ptr error)
{
    try {
        // Rethrowing a null pointer is undefined, so null skips to the fixed text below, which
        // also serves thrown values that are not a std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return messageFromException(e);
    } catch (...) {
    }
    return QStringLiteral("Unexpected Error!, try again");
}

#include "core/api_helper/http_client.h"

void handleException(const HttpError &error)
{
    throw ServerException(error.response ? error.response->data : nlohmann::ordered_json(nullptr));
}
