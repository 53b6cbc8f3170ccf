#include "engine/binary_messenger.h"

#include <QCoreApplication>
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

BinaryMessenger::~BinaryMessenger()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    for (const BinaryReply &reply : std::as_const(waiting_))
        QTimer::singleShot(0, app, [reply]() { reply(std::nullopt); });
}

quint64 BinaryMessenger::keep(BinaryReply reply)
{
    if (!reply)
        return 0;
    const quint64 key = ++nextKey_;
    waiting_.insert(key, std::move(reply));
    return key;
}

void BinaryMessenger::deliver(quint64 key, std::optional<QByteArray> bytes)
{
    const auto it = waiting_.find(key);
    if (it == waiting_.end())
        return;
    const BinaryReply reply = std::move(*it);
    waiting_.erase(it);
    reply(std::move(bytes));
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, BinaryReply reply)
{
    QByteArray copy = deepCopy(message);
    QPointer<BinaryMessenger> self(this);
    // The reply stays with the messenger until delivered, so that it is answered even when the
    // messenger goes away first.
    const quint64 key = keep(std::move(reply));
    QTimer::singleShot(0, this, [self, channel, copy = std::move(copy), key]() {
        if (!self)
            return;
        auto it = self->handlers_.constFind(channel);
        if (it == self->handlers_.constEnd() || !*it) {
            // Answered one turn later, like a handler's reply, so replies keep the order of sends.
            if (key)
                QTimer::singleShot(0, self.data(), [self, key]() { self->deliver(key, std::nullopt); });
            return;
        }
        // A reply is delivered at most once and on a later turn of the loop.
        auto answered = std::make_shared<bool>(false);
        BinaryMessageHandler handler = *it;
        handler(copy, [self, key, answered](std::optional<QByteArray> bytes) {
            if (*answered)
                return;
            *answered = true;
            if (!key || !self)
                return;
            std::optional<QByteArray> copied;
            if (bytes)
                copied = deepCopy(*bytes);
            QTimer::singleShot(0, self.data(), [self, key, copied]() { self->deliver(key, copied); });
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
