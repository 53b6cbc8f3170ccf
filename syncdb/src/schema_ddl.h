#pragma once

#include "syncdb/schema.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace syncdb {
class Connection;

// Checks the schema ("id" is never declared) and throws when it is not usable.
QString columnTypeSql(ColumnType type);
void validateSchema(const Schema &schema);
// Creates the internal tables, the declared tables, columns, indexes and the capture triggers;
// adds missing columns to tables that exist. Runs inside the caller's transaction.
void migrateSchema(Connection &c, const Schema &schema);
// Empties the kept tables named and fills them again from the rows there, those kept from other
// kept tables after the tables they are kept from. The tables' own triggers are out of the way from
// the start, while `meanwhile` (if any) writes their sources, to the end, so that no row they count
// is counted twice or by a trigger whose work the fill makes again. Inside the caller's transaction.
void refillKept(Connection &c, const std::vector<std::string> &tables, const std::function<void()> &meanwhile = {});
} // namespace syncdb
