/*
 * Decides which buckets of the sync stream a row travels in and which buckets a reader receives,
 * both from one list of rules. For a row, bucketsOfRow asks each rule for the row's keys; for a
 * reader, bucketsForStream asks each rule for the keys of that identity. Data arrives where both
 * sides give the same bucket name. Several rules and the membership checks read the store on each
 * call, so an answer holds only for that moment.
 */
#include "bucket_rules.h"

#include <syncdb/schema.h>

#include <algorithm>
#include <set>

namespace standin {

namespace {

const std::set<std::string> &catalogueTables()
{
  static const std::set<std::string> tables = {"products",         "product_identifiers", "active_ingredients",
                                               "product_active_ingredients", "units", "banks",
                                               "categories",       "dosage_forms",        "allergies"};
  return tables;
}

// Tables whose rows belong to one user rather than to a pharmacy.
const std::set<std::string> &userOwnedTables()
{
  static const std::set<std::string> tables = {"notifications", "notification_preferences"};
  return tables;
}

// Tables that belong to a chain (pharmacies with one manager) rather than to one pharmacy.
const std::set<std::string> &chainTables()
{
  // The org rule turns these tables away and the chain rule reads their chain_key. That key must
  // equal the manager_id which the chain rule gives a stream, or the names do not meet.
  static const std::set<std::string> tables = {"chain_transfers", "chain_transfer_items", "chain_stock_snapshot"};
  return tables;
}

// Reads a column as text for use as a key. A missing column and a null both give the empty string,
// which stands for no key; a value that is not a string is written as JSON, so the number 42 gives
// 42.
std::string text(const Json &row, const char *key)
{
  auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The pharmacies whose people rows reference this user.
std::vector<std::string> organizationsReferencingUser(Store &store, const std::string &userId)
{
  std::vector<std::string> keys;
  for (const char *table : {"employees", "customers", "suppliers", "students"}) {
    auto rows = store.query(std::string("SELECT DISTINCT organization_id FROM ") + sqlName(table) +
                                " WHERE user_id = ? AND deleted_at IS NULL AND organization_id IS NOT NULL",
                            {userId});
    for (auto &r : rows)
      keys.push_back(text(r, "organization_id"));
  }
  auto managed = store.query("SELECT id FROM organizations WHERE manager_id = ? AND deleted_at IS NULL", {userId});
  for (auto &r : managed)
    keys.push_back(text(r, "id"));
  // One user can be a customer of a pharmacy and its manager at once. std::unique drops only
  // neighbouring duplicates, so the sort has to come first; otherwise a row would name one bucket
  // twice.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// A catalogue product still under review (created by a pharmacy, not yet accepted): it travels only
// to the pharmacies that carry it, never to the whole catalogue.
bool isUnderReview(const std::string &table, const Json &row)
{
  // The org and global rules both ask this, so a pending product is kept out of the global bucket
  // and keyed by its carriers in the same step.
  return table == "products" && text(row, "status") == "pending";
}

// Every live pharmacy the user manages: as its manager, or as an employee of type manager.
std::vector<std::string> managedOrganizations(Store &store, const std::string &userId)
{
  std::vector<std::string> ids;
  if (userId.empty())
    return ids;
  for (auto &r : store.query("SELECT id FROM organizations WHERE manager_id = ? AND deleted_at IS NULL "
                             "UNION SELECT organization_id AS id FROM employees WHERE user_id = ? AND type = 'manager' "
                             "AND deleted_at IS NULL AND organization_id IS NOT NULL ORDER BY id",
                             {userId, userId}))
    ids.push_back(text(r, "id"));
  return ids;
}

// Counts live organization_products rows only, so a pending product that no pharmacy carries gives
// an empty list and travels in no bucket.
std::vector<std::string> organizationsCarrying(Store &store, const std::string &productId)
{
  std::vector<std::string> keys;
  for (auto &r : store.query("SELECT DISTINCT organization_id FROM organization_products WHERE product_id = ? AND "
                             "deleted_at IS NULL AND organization_id IS NOT NULL ORDER BY organization_id",
                             {productId}))
    keys.push_back(text(r, "organization_id"));
  return keys;
}

} // namespace

const std::vector<BucketRule> &bucketRules()
{
  // Built at the first call and shared afterwards. Buckets of equal priority reach a stream in the
  // order of these entries. A rule without keys answers one empty string for its single bucket and
  // an empty list for none.
  static const std::vector<BucketRule> rules = {
      {"org", 2, true,
       [](Store &store, const std::string &table, const Json &row) -> std::vector<std::string> {
         if (table == "organizations")
           return {text(row, "id")};
         if (table == "users")
           return organizationsReferencingUser(store, text(row, "id"));
         if (isUnderReview(table, row))
           return organizationsCarrying(store, text(row, "id"));
         if (userOwnedTables().count(table) || chainTables().count(table))
           return {};
         std::string org = text(row, "organization_id");
         if (org.empty())
           return {};
         return {org};
       },
       [](Store &store, const StreamIdentity &who) -> std::vector<std::string> {
         // The pharmacy named in the identity is not enough: a user who is neither its manager nor
         // its employee at this moment gets no org bucket.
         if (!who.organizationId.empty() && isMemberOf(store, who.userId, who.organizationId))
           return {who.organizationId};
         return {};
       }},
      {"user", 2, true,
       [](Store &, const std::string &table, const Json &row) -> std::vector<std::string> {
         if (table == "users")
           return {text(row, "id")};
         if (table == "notifications") {
           std::string id = text(row, "notifiable_id");
           return id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
         }
         // The user's own requests to join as a student travel with the user too.
         if (table == "notification_preferences" || table == "students") {
           // A students row with an organization_id also gets the org bucket, so the pharmacy and
           // the student both receive it, though the student is no member.
           std::string id = text(row, "user_id");
           return id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
         }
         return {};
       },
       [](Store &, const StreamIdentity &who) -> std::vector<std::string> { return {who.userId}; }},
      {"chain", 2, true,
       [](Store &, const std::string &table, const Json &row) -> std::vector<std::string> {
         // Every pharmacy of a chain is seen by its siblings; the chain's own tables carry the key.
         if (table == "organizations")
           return {text(row, "manager_id")};
         if (chainTables().count(table))
           return {text(row, "chain_key")};
         return {};
       },
       [](Store &store, const StreamIdentity &who) -> std::vector<std::string> {
         if (who.organizationId.empty() || !isMemberOf(store, who.userId, who.organizationId))
           return {};
         // Only a pharmacy with a sibling branch takes part in a chain.
         Json row = store.queryOne("SELECT me.manager_id AS manager_id FROM organizations me JOIN organizations sibling "
                                   "ON sibling.manager_id = me.manager_id AND sibling.id <> me.id AND "
                                   "sibling.deleted_at IS NULL WHERE me.id = ? AND me.deleted_at IS NULL AND "
                                   "me.manager_id IS NOT NULL LIMIT 1",
                                   {who.organizationId});
         // All siblings share one manager_id, so LIMIT 1 loses nothing. No row means that the
         // pharmacy stands alone, has no manager or is deleted.
         if (row.is_null())
           return {};
         return {text(row, "manager_id")};
       }},
      // The zakat verdict adds every managed branch's latest calculation: a manager's stream carries the
      // calculations of every pharmacy he manages, whichever one is selected.
      {"zakat", 2, true,
       [](Store &, const std::string &table, const Json &row) -> std::vector<std::string> {
         if (table != "zakat_calculations")
           return {};
         // The org rule gives these rows a bucket under the same key as well, so a manager can
         // receive the selected pharmacy's calculations through both.
         std::string org = text(row, "organization_id");
         return org.empty() ? std::vector<std::string>{} : std::vector<std::string>{org};
       },
       [](Store &store, const StreamIdentity &who) -> std::vector<std::string> { return managedOrganizations(store, who.userId); }},
      // Licensed suppliers (drug warehouses registered on the platform) reach every pharmacy's stream,
      // so that any pharmacy can list and attach them.
      {"licensed_suppliers", 3, false,
       [](Store &, const std::string &table, const Json &row) -> std::vector<std::string> {
         if (table != "users")
           return {};
         auto it = row.find("is_licensed_supplier");
         if (it == row.end() || it->is_null())
           return {};
         // The flag is accepted as boolean, number or text: true, 1 and the text "1" count as set,
         // while 0 and the text "yes" do not.
         const bool flagged = it->is_boolean() ? it->get<bool>()
                              : it->is_number() ? it->get<double>() != 0
                              : it->is_string() ? (it->get<std::string>() == "1" || it->get<std::string>() == "true")
                                                : false;
         return flagged ? std::vector<std::string>{""} : std::vector<std::string>{};
       },
       [](Store &store, const StreamIdentity &who) -> std::vector<std::string> {
         if (!who.organizationId.empty() && isMemberOf(store, who.userId, who.organizationId))
           return {""};
         return {};
       }},
      {"global", 3, false,
       [](Store &, const std::string &table, const Json &row) -> std::vector<std::string> {
         if (catalogueTables().count(table) && !isUnderReview(table, row))
           return {""};
         return {};
       },
       [](Store &, const StreamIdentity &) -> std::vector<std::string> { return {""}; }},
  };
  return rules;
}

std::string bucketName(const BucketRule &rule, const std::string &key)
{
  return rule.keyed ? rule.prefix + ":" + key : rule.prefix;
}

int bucketPriority(const std::string &bucket)
{
  for (const auto &rule : bucketRules()) {
    // Searching back from position 0 can match only at the start, so this tests for a leading
    // prefix. The colon is part of it: org:7 matches the org rule, a bare org does not.
    if (rule.keyed ? bucket.rfind(rule.prefix + ":", 0) == 0 : bucket == rule.prefix)
      return rule.priority;
  }
  return 3;
}

std::vector<std::string> bucketsOfRow(Store &store, const std::string &table, const Json &row)
{
  std::vector<std::string> out;
  for (const auto &rule : bucketRules()) {
    for (const auto &key : rule.keysOfRow(store, table, row)) {
      // A keyed rule may hand back an empty key, as the chain rule does for a pharmacy without a
      // manager. Unless skipped, all such rows would share a bucket with nothing after the colon.
      if (rule.keyed && key.empty())
        continue;
      out.push_back(bucketName(rule, key));
    }
  }
  return out;
}

std::vector<std::string> bucketsForStream(Store &store, const StreamIdentity &who)
{
  std::vector<std::pair<int, std::string>> found;
  for (const auto &rule : bucketRules()) {
    for (const auto &key : rule.keysForStream(store, who)) {
      if (rule.keyed && key.empty())
        continue;
      found.emplace_back(rule.priority, bucketName(rule, key));
    }
  }
  // Lower numbers come first. The sort is stable, so org, user, chain and zakat, all of priority
  // 2, keep the order of the rule list.
  std::stable_sort(found.begin(), found.end(), [](auto &a, auto &b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto &f : found)
    out.push_back(f.second);
  return out;
}

bool isManagerOf(Store &store, const std::string &userId, const std::string &organizationId)
{
  if (userId.empty() || organizationId.empty())
    return false;
  if (!store.queryOne("SELECT 1 AS x FROM organizations WHERE id = ? AND manager_id = ? AND deleted_at IS NULL",
                      {organizationId, userId})
           .is_null())
    return true;
  // The second way to be a manager: an employees row of type manager, for a user whom
  // organizations.manager_id does not name.
  return !store
              .queryOne("SELECT 1 AS x FROM employees WHERE organization_id = ? AND user_id = ? AND type = 'manager' "
                        "AND deleted_at IS NULL",
                        {organizationId, userId})
              .is_null();
}

bool isEmployeeOf(Store &store, const std::string &userId, const std::string &organizationId)
{
  if (userId.empty() || organizationId.empty())
    return false;
  // A null is_active counts as active. It needs its own test because in SQL a comparison of null
  // with 0 is not true, which would shut the employee out.
  return !store
              .queryOne("SELECT 1 AS x FROM employees WHERE organization_id = ? AND user_id = ? AND deleted_at IS NULL "
                        "AND (is_active IS NULL OR is_active <> 0)",
                        {organizationId, userId})
              .is_null();
}

bool isStudentOf(Store &store, const std::string &userId, const std::string &organizationId)
{
  if (userId.empty() || organizationId.empty())
    return false;
  return !store
              .queryOne("SELECT 1 AS x FROM students WHERE organization_id = ? AND user_id = ? AND deleted_at IS NULL",
                        {organizationId, userId})
              .is_null();
}

// The employee query runs only when the manager test fails. The org, chain and licensed_suppliers
// rules let a stream in through this check.
bool isMemberOf(Store &store, const std::string &userId, const std::string &organizationId)
{
  return isManagerOf(store, userId, organizationId) || isEmployeeOf(store, userId, organizationId);
}

} // namespace standin
