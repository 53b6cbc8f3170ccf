#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// Cuts an export table down to the chosen columns.
class ReportColumnUtils {
public:
    // The columns of `allColumns` that are selected, in their order (all of them when the selection
    // is empty or matches none), and the rows cut to those columns; a missing cell gives "".
    static QPair<QStringList, QList<QStringList>> filterExportData(const QStringList &allColumns,
                                                                   const QList<QStringList> &rows,
                                                                   const QStringList &selected);
};
