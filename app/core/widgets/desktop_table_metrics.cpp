/*
 * Works out how wide a table's columns want to be and shares the available width among them. For
 * each label, measure() takes the value with the most characters, lays it and the label out once
 * each, and appends one entry to both width lists, so these run in step with the labels. The cache
 * returns its last result until an input differs. resolve() turns the natural widths into final
 * ones: it clamps them, lets widenCutColumns() hand spare width to the columns that lack some,
 * then stretches them all in proportion.
 */
#include "core/widgets/desktop_table_metrics.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace {
const QString kValue = QStringLiteral("value");

// Width of the text on one unwrapped line, from a real text layout in right-to-left direction.
// Empty text gives 0, which measure() takes as nothing to show.
double lineWidth(const QString &text, const QFont &font, double scale)
{
    if (text.isEmpty())
        return 0;
    QFont f = font;
    // pixelSize() is -1 for a font sized in points, so the scale acts on pixel-sized fonts only.
    // 13 px at a scale of 1.25 gives 16.25, rounded to 16; the floor of 1 is there because Qt
    // refuses a pixel size of 0.
    if (scale != 1.0 && f.pixelSize() > 0)
        f.setPixelSize(qMax(1, int(std::lround(f.pixelSize() * scale))));
    QTextLayout layout(text, f);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line needs a width to be laid out in. 1e6 leaves it room, and naturalTextWidth() then
    // gives the extent of the text itself, not this figure.
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}
}

// The character count stands in for the width, so one text per column is laid out instead of one
// per cell. firstDataRow must not be negative; one past the end gives an empty string.
QString DesktopTableMetrics::longestValue(const TableRows &rows, int firstDataRow, int position)
{
    if (position < 0)
        return {};
    const QVariant *best = nullptr;
    qsizetype bestLength = -1;
    QString bestText;
    for (qsizetype r = firstDataRow; r < rows.size(); ++r) {
        const TableRow &row = rows.at(r);
        // Rows may differ in length: one too short to have this position is passed over.
        if (position >= row.size())
            continue;
        auto it = row.at(position).constFind(kValue);
        if (it == row.at(position).cend()) {
            // A cell with no "value" key counts as a text of length 0, so it cannot displace a
            // value found before it.
            if (bestLength < 0) {
                bestLength = 0;
                best = nullptr;
            }
            continue;
        }
        // Strings are measured without a copy; other values by their text form.
        qsizetype length = it->typeId() == QMetaType::QString ? static_cast<const QString *>(it->constData())->size() : it->toString().size();
        if (length > bestLength) {
            bestLength = length;
            // Points into the caller's rows. That holds because they are only read here: at() and
            // constFind() do not detach the shared data.
            best = &*it;
        }
    }
    return best ? best->toString() : QString();
}

DesktopTableMetrics DesktopTableMetrics::measure(const QFont &cellFont, const QFont &labelFont,
                                                 const QList<int> &visiblePositions, const QStringList &labels,
                                                 const TableRows &rows, int firstDataRow, double textScale)
{
    DesktopTableMetrics metrics;
    metrics.naturalWidths.reserve(labels.size());
    metrics.headWidths.reserve(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // A label with no matching position gets -1, for which longestValue() returns nothing, so
        // its column is as wide as the label needs.
        const int position = i < visiblePositions.size() ? visiblePositions.at(i) : -1;
        const double cell = lineWidth(longestValue(rows, firstDataRow, position), cellFont, textScale);
        const double label = lineWidth(labels.at(i), labelFont, textScale);
        // Whole pixels and two to spare: heads and cells are drawn with whole-pixel metrics and a
        // column's edges are rounded down, so a head measured to the fraction would lose its last letter.
        const double widest = std::max(cell, label);
        // A value of 80.3 under a label of 50.2 gives a natural width of 81 + 2 + 24 = 107 and a
        // head width of 51 + 2 + 24 = 77. With both empty, the allowance of 24 is all that
        // remains.
        metrics.naturalWidths.append((widest > 0 ? std::ceil(widest) + 2 : 0) + textAllowance);
        metrics.headWidths.append((label > 0 ? std::ceil(label) + 2 : 0) + textAllowance);
    }
    return metrics;
}

DesktopTableMetrics DesktopTableMetricsCache::of(const QFont &cellFont, const QFont &labelFont,
                                                 const QList<int> &visiblePositions, const QStringList &labels,
                                                 const TableRows &rows, int firstDataRow, double textScale)
{
    // The rows count as the same when they are the very same shared list (identity, not content).
    if (metrics_ && rows.constData() == rows_.constData() && rows.size() == rows_.size() && firstDataRow == firstDataRow_
        && positions_ == visiblePositions && labels_ == labels && scale_ == textScale && cellFont_ == cellFont
        && labelFont_ == labelFont)
        return *metrics_;
    // Also reached after clear(), which empties metrics_ alone: the other stored inputs stay, and
    // measurements_ goes on counting.
    metrics_ = DesktopTableMetrics::measure(cellFont, labelFont, visiblePositions, labels, rows, firstDataRow, textScale);
    ++measurements_;
    // Sharing the list also makes edits visible: a caller that changes its own copy detaches from
    // this one, gets a new data address and so fails the identity check above.
    rows_ = rows;
    firstDataRow_ = firstDataRow;
    positions_ = visiblePositions;
    labels_ = labels;
    scale_ = textScale;
    cellFont_ = cellFont;
    labelFont_ = labelFont;
    return *metrics_;
}

double DesktopTableColumns::tableWidth() const
{
    double sum = checkboxWidth + actionsWidth;
    for (double w : columnWidths)
        sum += w;
    return sum;
}

double DesktopTableColumns::widenCutColumns(QList<double> &widths, const QList<double> &naturalWidths, double spare)
{
    // Written as a negation so that NaN is returned untouched too, along with zero, negative and
    // infinite widths.
    if (!(spare > 0) || !std::isfinite(spare))
        return spare;
    double lacking = 0;
    for (qsizetype i = 0; i < widths.size() && i < naturalWidths.size(); ++i)
        lacking += std::max(0.0, naturalWidths.at(i) - widths.at(i));
    // Nothing is cut, so the spare goes back whole; this also keeps the division below away from
    // zero.
    if (lacking <= 0)
        return spare;
    // Two columns of 220 with natural widths of 300 and 260 lack 80 and 40. A spare of 60 is given
    // out as 40 and 20 and leaves 0; a spare of 200 fills both and leaves 80.
    const double given = std::min(spare, lacking);
    for (qsizetype i = 0; i < widths.size() && i < naturalWidths.size(); ++i)
        widths[i] += std::max(0.0, naturalWidths.at(i) - widths.at(i)) / lacking * given;
    return spare - given;
}

DesktopTableColumns DesktopTableColumns::resolve(int columnCount, bool hasCheckbox, bool hasActions,
                                                 const DesktopTableMetrics &metrics, double availableWidth)
{
    DesktopTableColumns columns;
    columns.checkboxWidth = hasCheckbox ? DesktopTableMetrics::checkboxColumnWidth : 0;
    columns.actionsWidth = hasActions ? DesktopTableMetrics::actionsColumnWidth : 0;
    double sum = 0;
    for (int i = 0; i < columnCount; ++i) {
        double w = i < metrics.naturalWidths.size() ? metrics.naturalWidths.at(i) : DesktopTableMetrics::minColumnWidth;
        w = std::clamp(w, DesktopTableMetrics::minColumnWidth, DesktopTableMetrics::maxNaturalWidth);
        // Must come after the clamp: with a natural width of 300 and a head of 240, the clamp
        // gives 220 and the head raises it to 240.
        if (i < metrics.headWidths.size())
            w = std::max(w, metrics.headWidths.at(i));
        columns.columnWidths.append(w);
        sum += w;
    }
    // Infinite for the default availableWidth and negative when the columns do not fit. Both skip
    // the sharing below, so the widths stay as they are.
    double spare = availableWidth - (columns.checkboxWidth + columns.actionsWidth + sum);
    if (spare > 0 && columnCount > 0 && std::isfinite(availableWidth) && sum > 0) {
        spare = widenCutColumns(columns.columnWidths, metrics.naturalWidths, spare);
        // Summed again because widening changed the widths: the shares below add up to the spare
        // only against the new total. Widths of 100 and 300 with 80 left become 120 and 360.
        sum = 0;
        for (double w : columns.columnWidths)
            sum += w;
        for (double &w : columns.columnWidths)
            w += w / sum * spare;
    }
    return columns;
}
