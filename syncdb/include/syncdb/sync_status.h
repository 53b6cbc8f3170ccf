#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace syncdb {

struct DownloadProgress {
    qint64 totalOperations = 0;
    qint64 downloadedOperations = 0;
    bool operator==(const DownloadProgress &) const = default;
};

struct PriorityStatus {
    std::optional<bool> hasSynced;
    std::optional<QDateTime> lastSyncedAt;
    bool operator==(const PriorityStatus &) const = default;
};

// What the sync client reports about its connection, downloads and uploads.
struct SyncStatus {
    bool connected = false;
    bool connecting = false;
    bool downloading = false;
    bool uploading = false;
    std::optional<DownloadProgress> downloadProgress; // while downloading
    std::optional<QDateTime> lastSyncedAt;
    std::optional<bool> hasSynced; // absent until loaded
    std::optional<QString> uploadError;
    std::optional<QString> downloadError;
    QMap<int, PriorityStatus> priorities; // priority 2 = the pharmacy's own data

    bool operator==(const SyncStatus &) const = default;
};

} // namespace syncdb
