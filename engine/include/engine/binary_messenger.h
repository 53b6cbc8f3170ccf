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
    // Sends not answered yet get no reply (std::nullopt) on a later turn of the loop, as from a
    // channel without a handler: no one waits for a reply that can no longer come.
    ~BinaryMessenger() override;

    void send(const QString &channel, const QByteArray &message, BinaryReply reply = {});
    // A null handler removes the channel's handler.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasHandler(const QString &channel) const;

private:
    // Keeps a reply until it is delivered; gives its key (0: no reply wanted).
    quint64 keep(BinaryReply reply);
    void deliver(quint64 key, std::optional<QByteArray> bytes);

    QHash<QString, BinaryMessageHandler> handlers_;
    QHash<quint64, BinaryReply> waiting_;
    quint64 nextKey_ = 0;
};

} // namespace engine
