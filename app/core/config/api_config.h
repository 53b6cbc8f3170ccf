#pragma once

#include <QString>

// Addresses of the REST server that are used outside the shared client's base joining.
class ApiConfig {
public:
    // The upload address: the API base address with "powersync/upload" appended as plain text.
    static QString uploadToPowerSync();
    // The rescue dump address: the API base address with "powersync/pending-dumps" appended.
    static QString pendingSyncDumps();
};
