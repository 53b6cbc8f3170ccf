#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace syncdb {

enum class ColumnType { Text, Integer, Real };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
};

struct IndexedColumn {
    QString name;
    bool ascending = true;
};

struct Index {
    QString name;
    std::vector<IndexedColumn> columns;
};

// A table of the local database. Every table gets an `id TEXT PRIMARY KEY` column of its own; local-only
// tables are never queued for upload.
struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    bool localOnly = false;
};

struct Schema {
    std::vector<Table> tables;

    const Table *find(const QString &name) const
    {
        for (const auto &t : tables)
            if (t.name == name)
                return &t;
        return nullptr;
    }
};

QString columnTypeSql(ColumnType type);

} // namespace syncdb
