#pragma once

#include "models/chat/ai_chat_turn.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class HttpClient;

// The assistant endpoint of the pharmacy server: posts the system instruction and the recent turns of a
// conversation and turns every answer, or the lack of one, into a result. Never fails.
class GeminiService {
public:
    GeminiService() = delete;

    // The most turns one request carries.
    static constexpr int kMaxTurns = 20;

    struct Texts {
        QString emptyReplyText;
        QString rateLimitText;
        QString timeoutText;
        QString connectionErrorText;
        QString unexpectedErrorText;
    };

    static QCoro::Task<AiChatResult> sendMessage(QList<AiChatTurn> history, QString systemPrompt, Texts texts);

    // The turns a request carries: the last kMaxTurns, less a leading assistant turn.
    static QList<AiChatTurn> window(const QList<AiChatTurn> &history);

    // The client requests go through: the shared one unless a test sets another.
    static std::function<HttpClient &()> &client();
    // How long an answer may take to arrive (90 s; tests shorten it).
    static int &receiveTimeoutMs();
};
