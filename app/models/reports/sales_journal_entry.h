#pragma once

#include "models/reports/sales_movement_report_data_model.h"

#include <QList>

#include <optional>

// One entry of the sales journal: a line of an invoice, or the invoice's summary (no line).
struct SalesJournalEntry {
    SalesMovementRowModel row;
    std::optional<SalesMovementLineModel> line;
    int lineCount = 0;        // summary: the invoice's number of lines
    double returnedTotal = 0; // summary: the sum of the lines' returned values

    bool isSummary() const { return !line.has_value(); }
    // None for a return invoice; else the line's returned value, or the invoice's total of them.
    std::optional<double> returnedValue() const;

    // For each row in order, its lines (matched by order id, in line order) and then its summary;
    // lines of no row are left out.
    static QList<SalesJournalEntry> build(const QList<SalesMovementRowModel> &rows, const QList<SalesMovementLineModel> &lines);
    bool operator==(const SalesJournalEntry &) const = default;
};
