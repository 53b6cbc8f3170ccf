#include "core/platform/secure_storage.h"

#include "core/platform/platform_channels.h"

QCoro::Task<SecureStorage::ReadResult> SecureStorage::read(QString key)
{
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("read"),
                                                     QVariantMap{{QStringLiteral("key"), key}});
    if (!r.isSuccess())
        co_return ReadResult{};
    ReadResult out;
    out.available = true;
    if (r.value.isValid() && !r.value.isNull())
        out.value = r.value.toString();
    co_return out;
}

QCoro::Task<bool> SecureStorage::write(QString key, QString value)
{
    const auto r = co_await PlatformChannels::invoke(
        kChannel, QStringLiteral("write"), QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    co_return r.isSuccess();
}

QCoro::Task<bool> SecureStorage::remove(QString key)
{
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("delete"),
                                                     QVariantMap{{QStringLiteral("key"), key}});
    co_return r.isSuccess();
}
