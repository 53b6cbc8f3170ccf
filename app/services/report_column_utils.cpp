/*
 * Finds the positions of the selected columns once and applies them to the headers and to each
 * row, so that both stay aligned.
 */
#include "services/report_column_utils.h"

QPair<QStringList, QList<QStringList>> ReportColumnUtils::filterExportData(const QStringList &allColumns,
                                                                           const QList<QStringList> &rows,
                                                                           const QStringList &selected)
{
    // Columns A, B, C with C and A selected give 0 and 2.
    QList<int> kept;
    for (int i = 0; i < allColumns.size(); ++i)
        if (selected.contains(allColumns.at(i)))
            kept << i;
    if (kept.isEmpty())
        for (int i = 0; i < allColumns.size(); ++i)
            kept << i;
    QStringList columns;
    for (int i : kept)
        columns << allColumns.at(i);
    QList<QStringList> cut;
    cut.reserve(rows.size());
    for (const QStringList &row : rows) {
        QStringList cells;
        // value(i) tolerates a row shorter than the headers, where at(i) would be out of range.
        for (int i : kept)
            cells << row.value(i);
        cut << cells;
    }
    return {columns, cut};
}
