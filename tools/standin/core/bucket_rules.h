// Which rows travel in which bucket of the sync stream, and which buckets a stream receives.
// Adding a bucket is one entry in bucketRules().
#pragma once

#include "store.h"

#include <functional>
#include <string>
#include <vector>

namespace standin {

// Who a stream (or a sync token) is for.
struct StreamIdentity {
  std::string userId;
  std::string organizationId;
};

struct BucketRule {
  std::string prefix; // bucket names are prefix, or prefix ":" key
  int priority;
  bool keyed;         // false: one bucket named by the prefix alone
  // The bucket keys of one row of a table (its current image).
  std::function<std::vector<std::string>(Store &, const std::string &table, const Json &row)> keysOfRow;
  // The bucket keys a stream of this identity receives.
  std::function<std::vector<std::string>(Store &, const StreamIdentity &)> keysForStream;
};

const std::vector<BucketRule> &bucketRules();
std::string bucketName(const BucketRule &rule, const std::string &key);
// Priority of a bucket name, 3 when no rule matches.
int bucketPriority(const std::string &bucket);
// Every bucket a row of this table belongs to.
std::vector<std::string> bucketsOfRow(Store &store, const std::string &table, const Json &row);
// Every bucket a stream of this identity receives, in priority order.
std::vector<std::string> bucketsForStream(Store &store, const StreamIdentity &who);

// Pharmacy membership, read from the synced tables.
bool isManagerOf(Store &store, const std::string &userId, const std::string &organizationId);
bool isEmployeeOf(Store &store, const std::string &userId, const std::string &organizationId);
bool isStudentOf(Store &store, const std::string &userId, const std::string &organizationId);
// Manager or employee (students are not members of the pharmacy's data).
bool isMemberOf(Store &store, const std::string &userId, const std::string &organizationId);

} // namespace standin
