#pragma once

struct sqlite3;

namespace syncdb {
class Connection;

// Registers json_object, json, uuid and the capture helpers (ks_capture, ks_tx, ks_json_diff,
// ks_json_merge, ks_crud_op) on one connection.
void registerSqlFunctions(sqlite3 *db, Connection *owner);
} // namespace syncdb
