#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// One row of a read kept as one list of cells, row after row, with the column names once: read by
// column name as a row map is read, without a map for each row.
class CellRow {
public:
    // The position of each column by name, worked out once for all the rows of a read.
    struct Columns {
        QHash<QString, int> at;
        qsizetype width = 0;
    };
    static Columns columnsOf(const QStringList &names)
    {
        Columns columns;
        columns.width = names.size();
        columns.at.reserve(names.size());
        for (int i = int(names.size()) - 1; i >= 0; --i)
            columns.at.insert(names.at(i), i); // of two columns of one name, the first
        return columns;
    }

    CellRow(const Columns &columns, const QVariantList &cells, qsizetype row)
        : columns_(&columns), cells_(&cells), first_(row * columns.width)
    {
    }

    bool contains(const QString &column) const { return columns_->at.contains(column); }
    // The cell of the column; a null value when the read has no such column.
    const QVariant &value(const QString &column) const
    {
        static const QVariant null;
        const auto found = columns_->at.constFind(column);
        return found == columns_->at.cend() ? null : cells_->at(first_ + *found);
    }

private:
    const Columns *columns_;
    const QVariantList *cells_;
    qsizetype first_;
};
