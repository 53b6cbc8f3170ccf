#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

// The live chat with technical support: a sample conversation held in memory, to which the user's
// messages are added. Nothing is sent anywhere.
class SupportChatScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupportChatScreen(QWidget *parent = nullptr);
    const QList<QVariantMap> &messages() const { return messages_; }
    QLineEdit *field() const { return _controller; }
    void send();

private:
    void addRow(const QVariantMap &message);
    QList<QVariantMap> messages_;
    QLineEdit *_controller = nullptr;
    QVBoxLayout *list_ = nullptr;
};
