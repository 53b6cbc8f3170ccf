#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace engine {

// The reply to a message: std::nullopt when no handler answered the channel.
using BinaryReply = std::function<void(std::optional<QByteArray> reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;

// Named message channels between the application and the host's plugins. Messages and replies are
// delivered on a later turn of the event loop (never re-entrantly) and copied, so that each side owns
// its own bytes.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);

    void send(const QString &channel, const QByteArray &message, BinaryReply reply = {});
    // A null handler removes the channel's handler.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasHandler(const QString &channel) const;

private:
    QHash<QString, BinaryMessageHandler> handlers_;
};

} // namespace engine
