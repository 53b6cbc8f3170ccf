#pragma once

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
