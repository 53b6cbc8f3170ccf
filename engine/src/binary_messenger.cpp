#include "engine/binary_messenger.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace engine {
namespace {
QByteArray deepCopy(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}
} // namespace

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, BinaryReply reply)
{
    QByteArray copy = deepCopy(message);
    QPointer<BinaryMessenger> self(this);
    QTimer::singleShot(0, this, [self, channel, copy = std::move(copy), reply = std::move(reply)]() {
        if (!self)
            return;
        auto it = self->handlers_.constFind(channel);
        if (it == self->handlers_.constEnd() || !*it) {
            // Answered one turn later, like a handler's reply, so replies keep the order of sends.
            if (reply)
                QTimer::singleShot(0, self.data(), [reply]() { reply(std::nullopt); });
            return;
        }
        // A reply is delivered at most once and on a later turn of the loop.
        auto answered = std::make_shared<bool>(false);
        BinaryMessageHandler handler = *it;
        handler(copy, [self, reply, answered](std::optional<QByteArray> bytes) {
            if (*answered)
                return;
            *answered = true;
            if (!reply || !self)
                return;
            std::optional<QByteArray> copied;
            if (bytes)
                copied = deepCopy(*bytes);
            QTimer::singleShot(0, self.data(), [reply, copied]() { reply(copied); });
        });
    });
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

bool BinaryMessenger::hasHandler(const QString &channel) const
{
    return handlers_.contains(channel);
}

} // namespace engine
