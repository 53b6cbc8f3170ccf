#pragma once

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QPointer>

// The messenger through which the application reaches the host's plugins. The entry function
// installs the engine's messenger; tests install their own with fake handlers.
class PlatformChannels {
public:
    static void setMessenger(engine::BinaryMessenger *messenger);
    static engine::BinaryMessenger *messenger();
    // A channel object for one call; null when no messenger is installed.
    static std::unique_ptr<engine::MethodChannel> channel(const QString &name);
    // Calls a method; without a messenger the answer is "not implemented".
    static QCoro::Task<engine::MethodResponse> invoke(QString channel, QString method, QVariant arguments = {});
};
