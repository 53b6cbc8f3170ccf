#pragma once

#include <QDateTime>

#include <optional>

// Decides, at bounded rates, when to ask for fresh credentials so that a changed service address is
// noticed: at most once per 10 s on reconnections (never for the first connection of a watcher) and
// at most once per 60 s while downloads fail.
class SyncEndpointRecheckGate {
public:
    bool shouldCheck(bool connected, bool hasError, const QDateTime &now)
    {
        const bool reconnected = connected && !wasConnected && everConnected;
        wasConnected = connected;
        everConnected = everConnected || connected;
        if (reconnected) {
            if (!lastReconnectCheckAt || lastReconnectCheckAt->msecsTo(now) >= 10000) {
                lastReconnectCheckAt = now;
                return true;
            }
            return false;
        }
        if (hasError) {
            if (!lastErrorCheckAt || lastErrorCheckAt->msecsTo(now) >= 60000) {
                lastErrorCheckAt = now;
                return true;
            }
            return false;
        }
        return false;
    }

    bool everConnected = false;
    bool wasConnected = false;
    std::optional<QDateTime> lastErrorCheckAt;
    std::optional<QDateTime> lastReconnectCheckAt;
};
