#pragma once

#include "bindings/lifecycle.h"
#include "core/cache/storage_box.h"
#include "core/utils/observable.h"
#include "models/chat/chat_conversation.h"
#include "models/chat/chat_message.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

// The assistant chat's state: the conversations kept on this machine, the messages of the open one
// and whether a request is outstanding. Everything is stored in the settings container as JSON text,
// the list under "ai_chat_conversations" and each conversation's messages under
// "ai_chat_messages_<id>"; writes are started and not waited for.
class AiChatController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    static inline const QString kConversationsKey = QStringLiteral("ai_chat_conversations");
    static inline const QString kMessagesKeyPrefix = QStringLiteral("ai_chat_messages_");
    static constexpr int kTitleLength = 40;

    // Takes the application's settings container unless given another.
    explicit AiChatController(std::optional<StorageBox> box = std::nullopt, QObject *parent = nullptr);

    // Newest first after loading; a new conversation goes in front.
    Observable<QList<ChatConversation>> conversations;
    // The open conversation's messages, oldest first.
    Observable<QList<ChatMessage>> messages;
    Observable<bool> isLoading{false};
    Observable<std::optional<QString>> currentConversationId;

    // The registered controller, registered (and started) first when there is none.
    static AiChatController &ensureRegistered();

    void onInit() override;

    QString createNewConversation();
    void openOrCreateConversation();
    void openConversation(const QString &id);
    QCoro::Task<void> sendMessage(QString text);
    QCoro::Task<void> resendMessage(QString messageId);
    QCoro::Task<void> editMessage(QString messageId, QString newText);
    void deleteConversation(const QString &id);

    // The stored messages of a conversation (an unreadable value reads as none).
    QList<ChatMessage> storedMessages(const QString &conversationId) const;

private:
    void _loadConversations();
    void _loadMessages(const QString &id);
    void _saveConversations();
    void _saveMessages(const QString &id);
    void _writeMessages(const QString &id, const QList<ChatMessage> &list);
    static QString _messagesKey(const QString &id);
    void _updateConversationTitleAfterSend(const QString &id, const QString &text);
    QCoro::Task<void> _dispatchToAi(QString conversationId, QString messageId);
    // The position of a user message of the open conversation; -1 when none is open or it is not one.
    int _openUserMessage(const QString &messageId) const;
    // Milliseconds since the epoch in decimal, moved on past any id already taken.
    static QString _freshId(qint64 ms, const std::function<bool(const QString &)> &taken);

    StorageBox box_;
};
