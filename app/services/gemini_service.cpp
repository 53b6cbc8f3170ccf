/*
 * Turns a conversation into one JSON request and maps whatever comes back, be it an answer, an
 * error status or an exception, to a text for the chat. The history is cut by the window first,
 * then posted with the system prompt through the replaceable client. Timeouts, connection errors
 * and the error statuses other than 429 are marked as failures; the remaining outcomes are plain
 * replies.
 */
#include "services/gemini_service.h"

#include "core/api_helper/end_points.h"
#include "core/api_helper/http_client.h"
#include "core/utils/json_qt.h"

#include <QDebug>

// Returns a reference to the stored function, so assigning to it redirects the requests that
// follow.
std::function<HttpClient &()> &GeminiService::client()
{
    // The registry hands out this same instance.
    static std::function<HttpClient &()> c = []() -> HttpClient & { return HttpClient::shared(); };
    return c;
}

int &GeminiService::receiveTimeoutMs()
{
    static int ms = 90000;
    return ms;
}

QList<AiChatTurn> GeminiService::window(const QList<AiChatTurn> &history)
{
    QList<AiChatTurn> turns = history.size() > kMaxTurns ? history.mid(history.size() - kMaxTurns) : history;
    // With 25 alternating turns that begin and end with the user, the last 20 start at an
    // assistant turn; it is dropped and 19 are sent.
    if (!turns.isEmpty() && !turns.first().isUser)
        turns.removeFirst();
    return turns;
}

namespace {

using Json = nlohmann::ordered_json;

AiChatResult reply(QString text, QStringList sources = {}) { return AiChatResult{std::move(text), std::move(sources), false}; }
AiChatResult failure(QString text) { return AiChatResult{std::move(text), {}, true}; }

AiChatResult answerOf(const Json &body, const GeminiService::Texts &texts)
{
    QString text;
    QStringList sources;
    // A body that is not an object, or one with a blank text, ends in the empty-reply text;
    // sources that were found are kept even then.
    if (body.is_object()) {
        const auto t = body.find("text");
        if (t != body.end())
            text = JsonQt::textForm(*t).trimmed();
        const auto s = body.find("sources");
        if (s != body.end() && s->is_array()) {
            for (const Json &source : *s) {
                if (source.is_null())
                    continue;
                const QString form = JsonQt::textForm(source);
                if (!form.isEmpty())
                    sources << form;
            }
        }
    }
    if (text.isEmpty())
        text = texts.emptyReplyText;
    return reply(text, sources);
}

} // namespace

QCoro::Task<AiChatResult> GeminiService::sendMessage(QList<AiChatTurn> history, QString systemPrompt, Texts texts)
{
    // As the last turn is the user's, the window below cannot come out empty.
    if (history.isEmpty() || !history.last().isUser)
        co_return reply(texts.emptyReplyText);
    const QList<AiChatTurn> turns = window(history);
    Json messages = Json::array();
    for (const AiChatTurn &turn : turns) {
        Json m = Json::object();
        m["role"] = turn.isUser ? "user" : "assistant";
        m["text"] = turn.text.toStdString();
        messages.push_back(std::move(m));
    }
    Json body = Json::object();
    body["system"] = systemPrompt.toStdString();
    body["messages"] = std::move(messages);

    HttpResponse response;
    try {
        HttpClient &http = client()();
        RequestOptions options = http.prepare(QStringLiteral("POST"), EndPoints::aiChat);
        options.data = std::move(body);
        options.receiveTimeoutMs = receiveTimeoutMs();
        // Lets error statuses arrive as responses, which the status checks after the try block
        // rely on.
        options.acceptEveryStatus = true;
        response = co_await http.fetch(std::move(options));
    } catch (const HttpError &error) {
        switch (error.type) {
        case HttpError::Type::ConnectionTimeout:
        case HttpError::Type::SendTimeout:
        case HttpError::Type::ReceiveTimeout:
            co_return failure(texts.timeoutText);
        case HttpError::Type::ConnectionError:
            co_return failure(texts.connectionErrorText);
        default:
            co_return reply(texts.unexpectedErrorText);
        }
    } catch (const std::exception &) {
        co_return reply(texts.unexpectedErrorText);
    }

    const int status = response.statusCode;
    if (status == 200)
        co_return answerOf(response.data, texts);
    // Must stand before the 4xx and 5xx range, which would otherwise swallow 429 and mark it as a
    // failure.
    if (status == 429)
        co_return reply(texts.rateLimitText);
    if (status >= 400 && status <= 599) {
        qWarning().noquote() << QStringLiteral("⚠️ AI proxy error (%1): %2").arg(status).arg(QString::fromUtf8(response.rawBody));
        co_return failure(texts.connectionErrorText);
    }
    co_return reply(texts.unexpectedErrorText);
}
