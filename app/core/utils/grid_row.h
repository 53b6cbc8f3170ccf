#pragma once

// A row of a grid read (syncdb::RowGrid) read by column name, as a record's reader reads a row map:
// thousands of rows become records without a map made for each.

#include <syncdb/connection.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

// The columns of a grid by name, looked up once for all its rows. A name the statement gives twice
// is its last column, as in a row map.
class GridColumns {
public:
    explicit GridColumns(const syncdb::RowGrid &grid) : grid_(&grid)
    {
        for (int i = 0; i < int(grid.columns.size()); ++i)
            index_.insert(grid.columns.at(i), i);
    }
    const syncdb::RowGrid &grid() const { return *grid_; }
    // -1 for a name the statement does not give.
    int of(const QString &name) const { return index_.value(name, -1); }
    // The columns of the names in turn, for a reader that takes its cells by place rather than by name.
    QList<int> of(const QStringList &names) const
    {
        QList<int> at;
        at.reserve(names.size());
        for (const QString &name : names)
            at.append(of(name));
        return at;
    }
    // The cell of a row by column name; a null value for a name the statement does not give.
    const QVariant &cell(qsizetype row, const QString &name) const { return grid_->at(row, of(name)); }

private:
    const syncdb::RowGrid *grid_;
    QHash<QString, int> index_;
};

// One row of the grid; value() and contains() read like QVariantMap's (null for an absent column).
struct GridRow {
    const GridColumns *columns;
    qsizetype row;
    QVariant value(const QString &name) const { return columns->grid().at(row, columns->of(name)); }
    bool contains(const QString &name) const { return columns->of(name) >= 0; }
};
