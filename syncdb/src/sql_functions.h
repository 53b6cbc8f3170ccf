#pragma once

struct sqlite3;

namespace syncdb {
class Connection;

// Registers json_object, json, uuid and the capture helpers (ks_capture, ks_tx, ks_crud_op,
// ks_members, ks_changed_members, ks_object, ks_entry) on one connection.
void registerSqlFunctions(sqlite3 *db, Connection *owner);
} // namespace syncdb
