/*
 * Installs its own messenger in PlatformChannels on construction, so that calls on the
 * secure-storage channel end in the values map. A test can fill or inspect that map directly and
 * switch available at any time, as it is read on each call. The messenger slot is shared by the
 * whole program, so keep one instance alive at a time: a second replaces the first, and either
 * one's destructor clears the slot.
 */
#pragma once

// A credential store for tests: the secure-storage channel answered from memory, or "unavailable".

#include "core/cache/app_storage.h"
#include "core/platform/platform_channels.h"
#include "core/platform/secure_storage.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/await_task.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>

class FakeSecureStorage {
public:
    FakeSecureStorage() : messenger_(std::make_unique<engine::BinaryMessenger>())
    {
        channel_ = std::make_unique<engine::MethodChannel>(messenger_.get(), SecureStorage::kChannel);
        channel_->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            if (!available) {
                result.error(QStringLiteral("unavailable"));
                return;
            }
            const QVariantMap args = call.arguments.toMap();
            const QString key = args.value(QStringLiteral("key")).toString();
            // An absent key is a success with an invalid QVariant, not an error, so it differs
            // from a stored empty string.
            if (call.method == QLatin1String("read"))
                result.success(values.contains(key) ? QVariant(values.value(key)) : QVariant());
            else if (call.method == QLatin1String("write")) {
                values.insert(key, args.value(QStringLiteral("value")).toString());
                result.success();
            } else if (call.method == QLatin1String("delete")) {
                values.remove(key);
                result.success();
            } else
                result.notImplemented();
        });
        PlatformChannels::setMessenger(messenger_.get());
    }
    ~FakeSecureStorage()
    {
        // The credential writes of this test end against this store, not against the next test's.
        awaitTask(AppStorage::secretsSettled());
        PlatformChannels::setMessenger(nullptr);
    }

    engine::BinaryMessenger *messenger() const { return messenger_.get(); }

    QMap<QString, QString> values;
    bool available = true;

private:
    std::unique_ptr<engine::BinaryMessenger> messenger_;
    // Holds a raw pointer to messenger_, so it is declared after it and destroyed first.
    std::unique_ptr<engine::MethodChannel> channel_;
};
