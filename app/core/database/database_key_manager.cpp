/*
 * Gives the database key from three places in turn: a cache shared by the whole process, the
 * credential store and a fallback file. getOrCreateKey makes a new key when it finds none long
 * enough, and writes it to the file only if the store refuses it. readKey looks at the store and
 * the file but neither uses nor fills the cache.
 */
#include "core/database/database_key_manager.h"

#include "core/platform/secure_storage.h"
#include "core/utils/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {
// Returns a reference, so callers set and reset the one shared value through it.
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
    // Four 32-bit words are 16 bytes, and toHex gives two characters a byte: 32, exactly
    // kMinimumLength.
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
    // Trimmed before the length check, so a trailing newline is neither counted nor kept.
    const QString key = QString::fromUtf8(f.readAll()).trimmed();
    if (key.size() < kMinimumLength)
        return std::nullopt;
    return key;
}

void DatabaseKeyManager::_writeFallbackKey(const QString &key)
{
    writeOwnerOnlyFile(_fallbackKeyPath(), key.toUtf8());
}

QCoro::Task<std::optional<QString>> DatabaseKeyManager::readKey()
{
    const QString entry = kEntryName;
    const SecureStorage::ReadResult stored = co_await SecureStorage::read(entry);
    // A stored value that is too short falls through to the file here, unlike in getOrCreateKey.
    if (stored.available && stored.value && stored.value->size() >= kMinimumLength)
        co_return *stored.value;
    co_return _readFallbackKey();
}

QCoro::Task<QString> DatabaseKeyManager::getOrCreateKey()
{
    if (cachedKey()) {
        // co_return moves from a reference it is given: hand over a copy, not the cached key.
        const QString key = *cachedKey();
        co_return key;
    }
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
    // Set only after the key has been handed to the store or the file.
    cachedKey() = key;
    co_return key;
}
