#pragma once

#include "core/styles/decoration.h"
#include "views/reports/screens/statement/statement_columns.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct PartyStatement;
struct StatementTexts;

// Where the statement tables put things: lengths are measured from the table's start edge (the
// right edge in a right-to-left layout) and turned into the painter's x here.
struct StatementPlacement {
    bool rtl = false;
    double edgeWidth = 0;    // the painted width whose start edge the table starts from
    double contentWidth = 0; // the table's whole width
    double scrollX = 0;      // distance scrolled away from the start edge

    double x(double fromStart, double width) const
    {
        return rtl ? edgeWidth - fromStart - width + scrollX : fromStart - scrollX;
    }
};

enum class StatementAlign { start, center, end };

// One fixed-width cell: the text on one line, cut with an ellipsis, 8 pixels from each side, in
// the text's own direction, within the top `height` pixels of the cell.
class StatementCell {
public:
    StatementCell() = delete;
    static void paint(QPainter &painter, const QRectF &cell, double height, const QString &text, const TextStyle &style,
                      StatementAlign align, bool rtlLayout);
};

// The texts of one ledger line.
struct StatementLineTexts {
    QString entry;
    QString date;
    QString description;
    QString debit;
    QString credit;
    QString balance;
    QString note;
    bool highlight = false;

    bool operator==(const StatementLineTexts &) const = default;
    // The opening line, and the line of statement row n (1-based).
    static StatementLineTexts opening(const QString &openingLabel, const PartyStatement &statement);
    static StatementLineTexts ofRow(const PartyStatement &statement, int n);
};

// The cells of a ledger line (entry, date, description, note, debit, credit, balance), each its
// column's width and 40 high; the entry and note cells only when their columns are shown.
class StatementLedgerCells {
public:
    StatementLedgerCells() = delete;
    static void paint(QPainter &painter, const StatementColumns &columns, const StatementPlacement &at, double top,
                      const StatementLineTexts &texts);
};

// The column titles of the ledger part, in the header style.
class StatementLedgerHeaderCells {
public:
    StatementLedgerHeaderCells() = delete;
    static void paint(QPainter &painter, const StatementColumns &columns, const StatementPlacement &at, double top,
                      const StatementTexts &texts);
};

// The totals line: "Balance :" in blue, the debit and credit totals and the closing balance.
class StatementTotalsBand {
public:
    StatementTotalsBand() = delete;
    static void paint(QPainter &painter, const PartyStatement &statement, const StatementColumns &columns,
                      const StatementPlacement &at, double top, const StatementTexts &texts);
};

// Vertical rules at distances from the start edge of the reading direction, from the top of the
// painted area down to the height limit (when given) or the bottom.
struct StatementRulesPainter {
    QList<double> offsets;
    QColor color;
    double strokeWidth = 1;
    std::optional<double> heightLimit;

    void paint(QPainter &painter, const QRectF &area, const StatementPlacement &at, double originFromStart = 0) const;
    bool shouldRepaint(const StatementRulesPainter &previous) const;
};

// One physical pixel.
double statementRuleWidth(const class QWidget *context);

// The colours of the tables.
class StatementColors {
public:
    StatementColors() = delete;
    static QColor highlightTint();
    static QColor surface();
    static QColor rule();
    static QColor divider();
    static QColor blue() { return QColor::fromRgba(0xFF0277BF); }
    static QColor red() { return QColor::fromRgba(0xFFEF4444); }
    static QColor green() { return QColor::fromRgba(0xFF6FD195); }
};
