#pragma once

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"

#include <syncdb/connection.h>

#include <QList>
#include <QString>

#include <algorithm>

// Two texts as SQLite's BINARY order compares them (their UTF-8 bytes): -1, 0 or 1. UTF-16 units
// are compared in code point order: at the first unit that differs, a surrogate (of a character
// beyond U+FFFF) ranks above U+E000 to U+FFFF.
inline int compareSqlText(const QString &a, const QString &b)
{
    const auto rank = [](char16_t unit) {
        return unit >= 0xE000 ? char32_t(unit) - 0x800 : (unit >= 0xD800 ? char32_t(unit) + 0x2000 : char32_t(unit));
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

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
