#pragma once

#include <QDateTime>

#include <optional>

// Whether a new sync checkpoint has arrived since the connection came up: the last-synced time at
// that moment is the baseline, and any other time reported while connected counts as one.
class SyncCheckpointTracker {
public:
    void update(bool connected, const std::optional<QDateTime> &synced)
    {
        if (connected && !wasConnected) {
            baselineSyncedAt = synced;
            checkpointSinceOpen = false;
        } else if (connected && synced && (!baselineSyncedAt || *synced != *baselineSyncedAt)) {
            checkpointSinceOpen = true;
        } else if (!connected) {
            checkpointSinceOpen = false;
        }
        wasConnected = connected;
    }

    bool wasConnected = false;
    std::optional<QDateTime> baselineSyncedAt;
    bool checkpointSinceOpen = false;
};
