#pragma once

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"

#include <syncdb/connection.h>

#include <QList>

// The records of a statement's rows, read one by one with the record's own reader.
template <typename M>
QList<M> mapped(const syncdb::Rows &rows)
{
    QList<M> out;
    out.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        out.append(M::fromMap(row));
    return out;
}

// The records of a grid read's rows, read one by one with the record's own grid-row reader.
template <typename M>
QList<M> mappedGrid(const syncdb::RowGrid &grid)
{
    const GridColumns columns(grid);
    QList<M> out;
    out.reserve(grid.rowCount());
    for (qsizetype row = 0; row < grid.rowCount(); ++row)
        out.append(M::fromGridRow(GridRow{&columns, row}));
    return out;
}

// The same with a reader that takes local date-times through `times`: a calendar day's offset from
// UTC worked out once for all the rows.
template <typename M>
QList<M> mappedDatedGrid(const syncdb::RowGrid &grid)
{
    const GridColumns columns(grid);
    LocalDateTimes times;
    QList<M> out;
    out.reserve(grid.rowCount());
    for (qsizetype row = 0; row < grid.rowCount(); ++row)
        out.append(M::fromGridRow(GridRow{&columns, row}, times));
    return out;
}
