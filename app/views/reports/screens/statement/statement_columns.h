#pragma once

#include "views/reports/screens/statement/statement_metrics.h"

#include <QList>

struct PartyStatementRow;

// The resolved width of every column of a statement table (0: not shown). The order from the start
// edge is entry number, date, description, note, debit, credit, balance and, in the detailed table,
// the item description, unit, quantity, price and amount; the three money columns share one width.
struct StatementColumns : StatementWidths {
    bool detailed = false;

    double itemsWidth() const;
    double tableWidth() const;
    // Distances from the start edge of the rules after entry (when shown), date, description, note
    // (when shown), debit, credit and balance.
    QList<double> ledgerRuleOffsets() const;
    // Distances from the item panel's start edge of the rules after description, unit, quantity, price.
    QList<double> itemRuleOffsets() const;

    // The widths for a table of that kind in the available width: the minimums first; when they
    // do not fit, the entry column alone may go; spare width is shared by natural widths.
    static StatementColumns resolve(bool detailed, const StatementMetrics &metrics, bool hasNotes, double available);
    static StatementColumns _start(bool detailed, const StatementMetrics &metrics, bool hasNotes);
    bool operator==(const StatementColumns &) const = default;
};

// The heights of the detailed table's blocks.
class StatementGeometry {
public:
    StatementGeometry() = delete;
    static constexpr double line = 40;
    static constexpr double itemLine = 26;
    static constexpr double subtotal = 28;
    // 40 for a row without items, else 40 + 26 per item + 28.
    static double blockHeight(const PartyStatementRow &row);
};
