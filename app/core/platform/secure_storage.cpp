/*
 * Reads, writes and deletes keys through the host's plugin, each as one awaited call with its
 * arguments in a map.
 */
#include "core/platform/secure_storage.h"

#include "core/platform/platform_channels.h"

QCoro::Task<SecureStorage::ReadResult> SecureStorage::read(QString key)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("read"), args);
    if (!r.isSuccess())
        co_return ReadResult{};
    ReadResult out;
    out.available = true;
    // A success without a value means the store works but the key holds nothing: available is true
    // and value stays absent. A failed call leaves available false, so callers can tell the two
    // apart.
    if (r.value.isValid() && !r.value.isNull())
        out.value = r.value.toString();
    co_return out;
}

QCoro::Task<bool> SecureStorage::write(QString key, QString value)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    args.insert(QStringLiteral("value"), value);
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("write"), args);
    co_return r.isSuccess();
}

QCoro::Task<bool> SecureStorage::remove(QString key)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("delete"), args);
    co_return r.isSuccess();
}
