#pragma once

#include "models/chat/chat_message.h"

#include <QCoroTask>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The assistant's green and the user's blue.
namespace ChatColors {
QColor assistantGreen();
QColor userBlue();
} // namespace ChatColors

// A label of the chat in the application font at a size, weight and colour.
QLabel *chatLabel(const QString &text, int px, int weight, QColor color, QWidget *parent = nullptr);

// A round badge: the assistant's headset on its green, or the user's photo, or the application logo.
class ChatAvatar : public QWidget {
    Q_OBJECT
public:
    // An assistant badge of the given radius and icon size.
    static ChatAvatar *assistant(int radius, int iconSize, QColor ground, QWidget *parent = nullptr);
    // The user's photo (an empty or missing address gives the logo).
    static ChatAvatar *user(const std::optional<QString> &photo, QWidget *parent = nullptr);

    bool showsPhoto() const { return photo_ != nullptr; }
    bool showsLogo() const { return !logo_.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ChatAvatar(int radius, QColor ground, QWidget *parent);
    QColor ground_;
    QPixmap icon_;
    QPixmap logo_;
    QLabel *photo_ = nullptr;
};

// One action of a user message: a 32 × 32 icon button with its label as tooltip.
class _ActionIconButton : public QToolButton {
    Q_OBJECT
public:
    _ActionIconButton(const QString &icon, const QString &tooltip, QColor color, std::function<void()> onTap,
                      QWidget *parent = nullptr);
};

// One source of a reply: its number in a small circle, the label and an open-in-new mark; a click
// opens a web address.
class _SourceChip : public QWidget {
    Q_OBJECT
public:
    _SourceChip(int number, QString source, QWidget *parent = nullptr);
    // The host of a web address without "www.", else the whole text.
    static QString _displayLabel(const QString &source);
    // Opens the source when it is an http or https address with a host; anything else stays shut.
    static QCoro::Task<void> _open(QString source);
    // Whether _open hands the source to the link opener.
    static bool canOpen(const QString &source);
    QString label() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QString source_;
    QLabel *label_ = nullptr;
};

// The heading "Sources" and the numbered chips of a reply's sources.
class _SourcesRow : public QWidget {
    Q_OBJECT
public:
    _SourcesRow(const QStringList &sources, const QString &heading, QWidget *parent = nullptr);
};

// One message of the chat: the bubble with its text, time and failed note, the sender's avatar, the
// actions of a user message and the sources of a reply. It holds no state; every action calls back.
class ChatBubble : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const ChatMessage &)>;
    ChatBubble(ChatMessage message, std::optional<QString> userPhoto, Handler onEdit, Handler onRetry,
               QWidget *parent = nullptr);

    const ChatMessage &message() const { return message_; }
    static QString _formatTime(const QDateTime &time);
    // The bubble's widest width for a window width.
    static int maxBubbleWidth(int windowWidth) { return windowWidth * 3 / 4; }
    void fitToWindowWidth(int windowWidth);

private:
    QWidget *_buildAvatar(bool isUser);

    ChatMessage message_;
    std::optional<QString> userPhoto_;
    QWidget *bubble_ = nullptr;
    QLabel *text_ = nullptr;
};

// The ground of an assistant or user bubble: corners of 16, the lower one on the avatar's side of 4,
// with a soft shadow.
class ChatBubbleFrame : public QWidget {
    Q_OBJECT
public:
    ChatBubbleFrame(bool avatarAtStart, QColor ground, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool avatarAtStart_;
    QColor ground_;
};
