#pragma once

#include "core/utils/stagnant_items.h"

#include <QList>

// The headline totals of the slow-moving items report.
struct StagnantItemsSummaryModel {
    int itemCount = 0;
    double stockValue = 0; // quantity × unit cost over the rows

    static StagnantItemsSummaryModel fromRows(const QList<StagnantItemRowModel> &rows);
    bool operator==(const StagnantItemsSummaryModel &) const = default;
};

// The slow-moving items report: its totals and its rows, most idle first.
struct StagnantItemsReportData {
    StagnantItemsSummaryModel summary;
    QList<StagnantItemRowModel> rows;
};
