#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <limits>
#include <optional>

// Rows of the shared table format: each row a list of cell maps ("label", "value", "tooltip",
// "type", and "rowTint" on a row's first cell).
using TableRow = QList<QVariantMap>;
using TableRows = QList<TableRow>;

// The rows of a table of many rows, made when they are asked for: how many there are (the first may
// be the header row, as in TableRows) and the cells of one of them. A table given a source makes the
// rows it draws and keeps only the latest of them.
struct TableRowSource {
    int count = 0;
    std::function<TableRow(int)> row;
    // Optional: the value of one cell of a row by its column label, without making the row. A sort
    // reads it for every row when given (else it makes every row once).
    std::function<QString(int, const QString &)> value;
};

// Natural widths of the visible columns of a desktop table, in logical pixels.
class DesktopTableMetrics {
public:
    static constexpr double minColumnWidth = 56;
    static constexpr double maxNaturalWidth = 220;
    static constexpr double checkboxColumnWidth = 42;
    static constexpr double actionsColumnWidth = 64;
    static constexpr double textAllowance = 24;

    QList<double> naturalWidths;
    // What each column's head needs to show its label whole: the label and the allowance. A column
    // is never narrower than its head, whatever the clamp of its values.
    QList<double> headWidths;

    // One layout per column: the value with the most characters (the first of equal ones) in the
    // cell font and the label in the label font, the wider of the two plus the allowance.
    static DesktopTableMetrics measure(const QFont &cellFont, const QFont &labelFont, const QList<int> &visiblePositions,
                                       const QStringList &labels, const TableRows &rows, int firstDataRow,
                                       double textScale = 1.0);
    // The value of the cell with the most characters at a position over the data rows.
    static QString longestValue(const TableRows &rows, int firstDataRow, int position);
};

// Keeps the last measurement while the rows (by identity), labels, scale and fonts stay the same.
class DesktopTableMetricsCache {
public:
    DesktopTableMetrics of(const QFont &cellFont, const QFont &labelFont, const QList<int> &visiblePositions,
                           const QStringList &labels, const TableRows &rows, int firstDataRow, double textScale = 1.0);
    int measurements() const { return measurements_; }
    void clear() { metrics_.reset(); }

private:
    std::optional<DesktopTableMetrics> metrics_;
    TableRows rows_;  // held, so its identity cannot be taken over by another list
    int firstDataRow_ = 0;
    QList<int> positions_;
    QStringList labels_;
    double scale_ = 1.0;
    QFont cellFont_;
    QFont labelFont_;
    int measurements_ = 0;
};

// Widths resolved against the available width: clamped to 56–220 but never under the head's width;
// spare width goes first to the columns the clamp cut, up to their natural width, and what is left
// stretches every column in proportion; never shrunk (the table then scrolls).
struct DesktopTableColumns {
    double checkboxWidth = 0;
    QList<double> columnWidths;
    double actionsWidth = 0;

    double tableWidth() const;
    // Gives spare width first to the columns narrower than their natural width (a long name the
    // clamp cut), each a share of the spare in proportion to what it lacks and never more; returns
    // the spare left for the table's own sharing.
    static double widenCutColumns(QList<double> &widths, const QList<double> &naturalWidths, double spare);
    static DesktopTableColumns resolve(int columnCount, bool hasCheckbox, bool hasActions,
                                       const DesktopTableMetrics &metrics,
                                       double availableWidth = std::numeric_limits<double>::infinity());
};
