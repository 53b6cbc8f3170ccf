#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Creates, stores and reads the key of the local database. The key lives in the credential store;
// a file readable by the current user only is used when the store cannot be written. The key is
// never logged or shown.
class DatabaseKeyManager {
public:
    static QCoro::Task<QString> getOrCreateKey();
    // Reads without ever creating.
    static QCoro::Task<std::optional<QString>> readKey();

    static std::optional<QString> _readFallbackKey();
    static void _writeFallbackKey(const QString &key);
    static QString _fallbackKeyPath();

    // 32 lowercase hexadecimal characters from a secure random source.
    static QString generateKey();
    static void resetCacheForTests();

    static inline const QString kEntryName = QStringLiteral("ivgous_jf_vq_uga_a4");
    static inline const QString kFallbackFileName = QStringLiteral(".ivgous_jf_vq_uga_a4");
    static constexpr int kMinimumLength = 32;
};
