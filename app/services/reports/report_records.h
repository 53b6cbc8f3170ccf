#pragma once

#include <syncdb/connection.h>

#include <QList>

// Report records read from query rows by their `fromMap`, in the rows' order.
template <typename M>
QList<M> recordsOf(const syncdb::Rows &rows)
{
    QList<M> out;
    out.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        out.append(M::fromMap(row));
    return out;
}
