#pragma once

#include "syncdb/schema.h"

#include <QString>

namespace syncdb {
class Connection;

// Checks the schema ("id" is never declared) and throws when it is not usable.
QString columnTypeSql(ColumnType type);
void validateSchema(const Schema &schema);
// Creates the internal tables, the declared tables, columns, indexes and the capture triggers;
// adds missing columns to tables that exist. Runs inside the caller's transaction.
void migrateSchema(Connection &c, const Schema &schema);
} // namespace syncdb
