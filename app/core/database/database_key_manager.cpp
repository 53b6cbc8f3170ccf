#include "core/database/database_key_manager.h"

#include "core/platform/secure_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
std::optional<QString> &cachedKey()
{
    static std::optional<QString> key;
    return key;
}
} // namespace

QString DatabaseKeyManager::generateKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

void DatabaseKeyManager::resetCacheForTests() { cachedKey().reset(); }

QString DatabaseKeyManager::_fallbackKeyPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(kFallbackFileName);
}

std::optional<QString> DatabaseKeyManager::_readFallbackKey()
{
    QFile f(_fallbackKeyPath());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString key = QString::fromUtf8(f.readAll()).trimmed();
    if (key.size() < kMinimumLength)
        return std::nullopt;
    return key;
}

void DatabaseKeyManager::_writeFallbackKey(const QString &key)
{
    const QString path = _fallbackKeyPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray data = key.toUtf8();
#ifdef Q_OS_UNIX
    // Created owner-only, so the key is never readable by others, not even for a moment.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    qint64 written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::fsync(fd);
    ::close(fd);
#else
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(data);
    f.flush();
#endif
}

QCoro::Task<std::optional<QString>> DatabaseKeyManager::readKey()
{
    const QString entry = kEntryName;
    const SecureStorage::ReadResult stored = co_await SecureStorage::read(entry);
    if (stored.available && stored.value && stored.value->size() >= kMinimumLength)
        co_return *stored.value;
    co_return _readFallbackKey();
}

QCoro::Task<QString> DatabaseKeyManager::getOrCreateKey()
{
    if (cachedKey())
        co_return *cachedKey();
    const QString entry = kEntryName;
    const SecureStorage::ReadResult stored = co_await SecureStorage::read(entry);
    std::optional<QString> found;
    if (stored.available && stored.value)
        found = stored.value; // a short value here counts as no key; the file is not consulted
    else
        found = _readFallbackKey();
    if (found && found->size() >= kMinimumLength) {
        cachedKey() = *found;
        co_return *found;
    }
    const QString key = generateKey();
    const bool written = co_await SecureStorage::write(entry, key);
    if (!written)
        _writeFallbackKey(key);
    cachedKey() = key;
    co_return key;
}
