/*
 * Keeps the one messenger of the process and makes channels on it. The messenger is not owned: the
 * QPointer turns null when it is destroyed, and channel() and invoke() then behave as if none were
 * installed.
 */
#include "core/platform/platform_channels.h"

namespace {
QPointer<engine::BinaryMessenger> &current()
{
    static QPointer<engine::BinaryMessenger> m;
    return m;
}
} // namespace

void PlatformChannels::setMessenger(engine::BinaryMessenger *messenger)
{
    current() = messenger;
}

engine::BinaryMessenger *PlatformChannels::messenger()
{
    return current().data();
}

std::unique_ptr<engine::MethodChannel> PlatformChannels::channel(const QString &name)
{
    if (!current())
        return nullptr;
    return std::make_unique<engine::MethodChannel>(current().data(), name);
}

QCoro::Task<engine::MethodResponse> PlatformChannels::invoke(QString channel, QString method, QVariant arguments)
{
    // The channel object lives in the coroutine until the reply has arrived.
    auto ch = PlatformChannels::channel(channel);
    if (!ch)
        co_return engine::MethodResponse{};
    co_return co_await ch->invoke(std::move(method), std::move(arguments));
}
