#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The operating system's credential store, reached through the secure-storage plugin. Every call
// gives up after a few seconds; "unavailable" covers a missing store, an error and a time-out, and
// callers then use their file fallback.
class SecureStorage {
public:
    struct ReadResult {
        bool available = false;
        std::optional<QString> value; // absent when the key holds nothing
    };

    static QCoro::Task<ReadResult> read(QString key);
    // True when stored (or deleted).
    static QCoro::Task<bool> write(QString key, QString value);
    static QCoro::Task<bool> remove(QString key);

    static inline const QString kChannel = QStringLiteral("kavelo/secure_storage");
};
