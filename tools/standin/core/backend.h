// The stand-in's data: the synced tables as the server holds them, the operation log of the
// sync service and the account records. Every method takes the store lock.
#pragma once

#include "bucket_rules.h"
#include "store.h"

#include <functional>
#include <string>
#include <vector>

namespace standin {

struct BucketState {
  std::string bucket;
  int priority = 3;
  uint32_t checksum = 0;
  long long count = 0;
};

// A refused write: the HTTP status and the error body to answer with.
struct RequestError {
  int status;
  Json body;
};

class Backend {
public:
  explicit Backend(Store &store);

  Store &store() { return store_; }
  bool isEmpty();

  // Writes inside a transaction of the caller. `upsertRow` writes the given columns (inserting the
  // row when missing); `patchRow` changes the given columns of an existing row (false when it is
  // missing); `deleteRow` removes it. Each records the operations of the sync stream.
  void upsertRow(const std::string &table, const std::string &id, const Json &data);
  bool patchRow(const std::string &table, const std::string &id, const Json &data);
  void deleteRow(const std::string &table, const std::string &id);
  Json row(const std::string &table, const std::string &id);

  long long headOpId();
  BucketState bucketState(const std::string &bucket, long long upTo);
  // Operations of a bucket after `after`, up to `upTo`, at most `limit`, each as its JSON text
  // {"op_id","op","object_type","object_id","data","checksum"} (the stored data spliced in).
  struct OperationText {
    long long opId;
    std::string json;
  };
  std::vector<OperationText> operations(const std::string &bucket, long long after, long long upTo, int limit);

  // Called after each committed change (set by the server).
  std::function<void()> onChange;
  void notifyChanged()
  {
    if (onChange)
      onChange();
  }

  // The JSON form of a user as the REST answers carry it (with roles), or null.
  Json userJson(const std::string &userId);

private:
  void createSchema();
  void addMissingColumn(const std::string &table, const std::string &column, const std::string &declaration);
  void recordRowOps(const std::string &table, const std::string &id, bool rowChanged);
  void appendOp(const std::string &bucket, const std::string &op, const std::string &table, const std::string &id,
                const Json &data);
  Json streamImage(const std::string &table, const Json &row);

  Store &store_;
};

} // namespace standin
