#pragma once

#include <QVariantMap>
#include <QWidget>

// One message of the support chat: the text in its bubble (the user's in the primary colour, the
// support side's in grey), the time under it and, for the user's messages, the delivery tick.
class CustomMessageBubble : public QWidget {
    Q_OBJECT
public:
    CustomMessageBubble(bool isUser, QVariantMap message, QWidget *parent = nullptr);
    bool isUser() const { return isUser_; }
    const QVariantMap &message() const { return message_; }
    // "double" for a delivered message, "single" for any other of the user's, empty for the support side.
    QString tick() const;

private:
    bool isUser_;
    QVariantMap message_;
};
