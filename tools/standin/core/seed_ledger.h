#pragma once

#include "store.h"

#include <string>

namespace standin {

// One money-ledger row of the demo data as the app writes it: not a reversal, created and updated
// when it occurred. The bank and account are null for the cash box.
inline Json demoLedgerRow(const std::string &id, const std::string &org, const std::string &user, const std::string &when,
                          const std::string &kind, const std::string &walletKind, const Json &bankId, const Json &accountId,
                          const std::string &direction, double amount, const std::string &sourceType, const std::string &sourceId,
                          const Json &description)
{
  Json r = Json::object();
  r["id"] = id;
  r["organization_id"] = org;
  r["occurred_at"] = when;
  r["kind"] = kind;
  r["wallet_kind"] = walletKind;
  r["bank_id"] = bankId;
  r["organization_bank_id"] = accountId;
  r["direction"] = direction;
  r["amount"] = amount;
  r["user_id"] = user;
  r["source_type"] = sourceType;
  r["source_id"] = sourceId;
  r["description"] = description;
  r["is_reversal"] = 0;
  r["created_at"] = when;
  r["updated_at"] = when;
  return r;
}

} // namespace standin
