#pragma once

#include <QString>

// Addresses of the REST server that are used outside the shared client's base joining.
class ApiConfig {
public:
    // The upload address: the API base address with "powersync/upload" appended as plain text.
    static QString uploadToPowerSync();
};
