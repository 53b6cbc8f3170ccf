#pragma once

// The synthetic export table of the export figures: Arabic names every third column, numbers
// elsewhere, and the matching Arabic headers.

#include <QList>
#include <QStringList>

inline QList<QStringList> syntheticExportRows(int count, int columns)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << (c % 3 == 0 ? QStringLiteral("باراسيتامول %1").arg(r) : QStringLiteral("%1.%2").arg(r * 7 + c).arg(c));
        rows << row;
    }
    return rows;
}

inline QStringList syntheticExportHeaders(int columns)
{
    QStringList h;
    for (int c = 0; c < columns; ++c)
        h << QStringLiteral("العمود %1").arg(c + 1);
    return h;
}
