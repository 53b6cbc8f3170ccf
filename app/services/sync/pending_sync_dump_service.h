#pragma once

#include <QString>

#include <optional>

// How one delivery of a rescue dump to the server ended.
struct PendingSyncDumpUploadResult {
    bool ok = false;
    std::optional<int> statusCode;
    std::optional<QString> error;
};
