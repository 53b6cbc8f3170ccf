#pragma once

#include "models/chat/chat_conversation.h"
#include "models/chat/chat_message.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AiChatController;
class AppMultiLineTextFormField;
class ChatMessageList;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The three dots of the typing indicator: each rises by 6 and falls back, 400 ms each way with an
// ease-in-out curve, the second 150 ms and the third 300 ms after the first. Only the dots repaint.
class _TypingDots : public QWidget {
    Q_OBJECT
public:
    explicit _TypingDots(QWidget *parent = nullptr);
    // How far a dot is raised (0 to 6) a time after the indicator appeared.
    static double offsetAt(int dot, qint64 elapsedMs);
    // The time source of the animation (a monotonic clock in milliseconds; tests set their own).
    static std::function<qint64()> &clock();
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QTimer *tick_ = nullptr;
    qint64 start_ = 0;
    int paints_ = 0;
};

// The dialog that edits a sent message: its text in a field of up to six lines, "Cancel" and
// "Resend" (the field's text trimmed).
class _EditMessageDialog : public QWidget {
    Q_OBJECT
public:
    explicit _EditMessageDialog(const QString &text, QWidget *parent = nullptr);
    // Opens the dialog over context's window; the trimmed text, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString text);
    AppMultiLineTextFormField *field() const { return _controller; }

private:
    AppMultiLineTextFormField *_controller = nullptr;
};

// The sheet of past conversations: reopens one, deletes one after a confirmation, or starts a new one.
class _ConversationHistorySheet : public QWidget {
    Q_OBJECT
public:
    _ConversationHistorySheet(AiChatController &controller, std::function<void()> onChosen, QWidget *parent = nullptr);
    static QString _formatDate(const QDateTime &date, const QDateTime &now);

private:
    void rebuild();
    QWidget *_buildConversationTile(const ChatConversation &conversation, bool isOpen);

    QPointer<AiChatController> controller_;
    std::function<void()> onChosen_;
    QVBoxLayout *list_ = nullptr;
    bool rebuildPlanned_ = false;
};

// The assistant chat page: the open conversation's messages, the input bar, a new conversation and
// the history of conversations. Its state outside the field, the scroll position and the focus is
// the controller's.
class AiChatScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRouteName = QStringLiteral("AiChatScreen");

    explicit AiChatScreen(QWidget *parent = nullptr);

    AiChatController *controller() const { return controller_; }
    AppMultiLineTextFormField *inputField() const { return input_; }
    ChatMessageList *messageList() const { return list_; }

    QCoro::Task<void> _handleSend();
    QCoro::Task<void> _handleRetryMessage(ChatMessage message);
    QCoro::Task<void> _handleEditMessage(ChatMessage message);
    void _showConversationHistory();
    void _scrollToBottom();
    std::optional<QString> _userPhoto() const;
    // Milliseconds of the scroll to the newest message (tests set 0).
    static int &scrollDurationMs();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildInputBar(bool desktop);
    QWidget *_buildEmptyState();
    QWidget *_buildSuggestionChip(const QString &text);
    QWidget *_buildTypingIndicator(QWidget *parent);
    void planRender();
    void render();
    void retranslate();

    QPointer<AiChatController> controller_;
    AppMultiLineTextFormField *input_ = nullptr;
    QPushButton *send_ = nullptr;
    ChatMessageList *list_ = nullptr;
    QStackedWidget *area_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *title_ = nullptr;
    QToolButton *newConversation_ = nullptr;
    QToolButton *history_ = nullptr;
    QWidget *inputBar_ = nullptr;
    bool renderPlanned_ = false;
    bool desktop_ = false;
};
