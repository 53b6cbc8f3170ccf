#pragma once

#include <QString>
#include <QStringList>

// One entry of the history sent to the assistant.
struct AiChatTurn {
    QString text;
    bool isUser = false;
};

// The outcome of one request to the assistant: a reply to show (failed false), or a user message that
// reached no answer and is offered for resending (failed true).
struct AiChatResult {
    QString text;
    QStringList sources;
    bool failed = false;
};
