// The schema of the local database (one compile-time list of tables).
#pragma once

#include <string_view>
#include <vector>

namespace syncdb {

enum class ColumnType { Text, Integer, Real };

struct Column {
  const char *name;
  ColumnType type;
};

struct IndexColumn {
  const char *name;
  bool descending;
};

struct Index {
  const char *name;
  std::vector<IndexColumn> columns;
};

struct Table {
  const char *name;
  std::vector<Column> columns; // declared columns; `id` is added by the sync layer
  std::vector<Index> indexes;
  bool localOnly;

  bool hasColumn(std::string_view column) const;
};

// The tables in their fixed order (the kept tables of local figures last).
const std::vector<Table> &kaveloSchema();
// The table of that name, or nullptr.
const Table *findTable(std::string_view name);

} // namespace syncdb

namespace syncdb {
// A schema as the database layer takes it: the tables in their order.
using Schema = std::vector<Table>;
} // namespace syncdb
