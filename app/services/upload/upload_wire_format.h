#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

// The request form of "powersync/upload": operation objects, chunks of one transaction and the time
// limits of one request.
namespace UploadWire {
inline constexpr int kMaxOpsPerChunk = 500;
inline constexpr qint64 kMaxChunkUnits = 524288;
inline constexpr int kConnectTimeoutSeconds = 15;
} // namespace UploadWire

// One operation of a request, keys in the fixed order "op", "table", "id", "data", "actor_user_id",
// "actor_grant_id" (the actor keys only when known; the grant only with a user).
nlohmann::ordered_json uploadOperationJson(const std::optional<QString> &actorUserId,
                                           const std::optional<QString> &actorGrantId, nlohmann::ordered_json data,
                                           const QString &rowId, const QString &op, const QString &table);

// The size of an operation: its compact JSON text in UTF-16 code units.
qint64 uploadOperationSize(const nlohmann::ordered_json &operation);

// Cuts items into chunks of at most 500 items and 524 288 size units, in order; an item larger than
// the limit by itself forms its own chunk. An empty list gives one empty chunk.
template <typename T>
std::vector<std::vector<T>> chunkOperations(std::vector<T> items, const std::function<qint64(const T &)> &sizeOf)
{
    std::vector<qint64> sizes;
    sizes.reserve(items.size());
    qint64 total = 0;
    for (const T &item : items) {
        sizes.push_back(sizeOf(item));
        total += sizes.back();
    }
    if (items.size() <= static_cast<size_t>(UploadWire::kMaxOpsPerChunk) && total <= UploadWire::kMaxChunkUnits)
    {
        std::vector<std::vector<T>> one;
        one.push_back(std::move(items));
        return one;
    }
    std::vector<std::vector<T>> chunks;
    std::vector<T> open;
    qint64 running = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!open.empty() && (open.size() >= static_cast<size_t>(UploadWire::kMaxOpsPerChunk) ||
                              running + sizes[i] > UploadWire::kMaxChunkUnits)) {
            chunks.push_back(std::move(open));
            open = {};
            running = 0;
        }
        open.push_back(std::move(items[i]));
        running += sizes[i];
    }
    if (!open.empty())
        chunks.push_back(std::move(open));
    return chunks;
}

// Send and receive limit of a request of n operations: 30 s + 25 ms per operation, within 30 to 300 s.
int uploadTimeoutSeconds(qint64 operationCount);

// The body of one request of the queue drain. The group keys are written only when the transaction
// needs two or more requests.
nlohmann::ordered_json uploadRequestBody(const QString &organizationId, nlohmann::ordered_json operations,
                                         qint64 transactionId, int chunkIndex, int chunkCount);

// The group value of a chunked transaction: "grp|{transactionId}".
QString uploadGroupOf(qint64 transactionId);
