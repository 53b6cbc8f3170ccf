/*
 * Shows rows of label and value cells as a sortable grid with check boxes, or as stacked label and
 * value lines when the window is narrow. POSCompactTable passes its rows, or a source that makes
 * them on demand, to CompactTableModel, which finds the header row, picks the visible columns and
 * keeps the sorted order; the delegate and the header view paint from the model's roles. New rows,
 * new options and a switch of layout go through rebuild: model first, then column widths, layout,
 * and last the caller's widgets over their cells. Three row numbers recur: the row as shown, the
 * data row before sorting, and the index in the caller's rows, which counts the header.
 * TableSection wraps the table with margins and a select-all box for the narrow layout.
 */
#include "core/widgets/pos_compact_table.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/cell_tooltip.h"
#include "core/widgets/custom_check_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCache>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStaticText>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kLabel = QStringLiteral("label");
const QString kValue = QStringLiteral("value");
const QString kTooltip = QStringLiteral("tooltip");
const QString kType = QStringLiteral("type");
const QString kRowTint = QStringLiteral("rowTint");
// Shared by the header, the rows and the height that rebuild gives a table without its own
// scrolling, so these must change together.
constexpr int kRowHeight = 40;
// Kept free on both sides of a cell's text. Painting, the arrow's place and the test for a cut
// value in onCellEntered all subtract it, so they agree on the room a text has.
constexpr int kCellPad = 12;
// The room a sorted column's head keeps after its label for the arrow: 4 apart, 14 wide.
constexpr int kSortArrowRoom = 18;
constexpr double kPlainCheckWidth = 60;

// A missing key reads as an empty string, so a cell with neither label nor value counts as having
// the two equal.
QString text(const QVariantMap &cell, const QString &key)
{
    auto it = cell.constFind(key);
    return it == cell.cend() ? QString() : it->toString();
}

QColor emphasisColor() { return themed(0xFF15293A, 0xFFE0F1FE); }

// The original text is kept beside the number because a number compared with a non-number falls
// back to text.
struct SortKey {
    bool numeric = false;
    double number = 0;
    QString text;
};

// Commas are dropped as thousands separators before parsing, so "1,250" sorts as 1250 while the
// text keeps its comma. Blank text, text that does not parse, and parsed infinities or NaN are
// left non-numeric.
SortKey keyOf(const QString &value)
{
    SortKey k;
    k.text = value;
    QString plain = value;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const QString trimmed = plain.trimmed();
    if (!trimmed.isEmpty())
        k.number = trimmed.toDouble(&ok);
    k.numeric = ok && std::isfinite(k.number);
    return k;
}

// Two numeric keys compare by value, so "9" comes before "10"; if either side is not numeric, both
// compare as case-sensitive text. The result is narrowed to -1, 0 or 1.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.numeric && b.numeric)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    const int c = QString::compare(a.text, b.text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A font's key, made once for the few fonts the cells are drawn in (making it writes every property
// of the font out as text).
const QString &fontKeyOf(const QFont &font)
{
    static QList<std::pair<QFont, QString>> keys;
    for (const auto &[known, key] : keys)
        if (known == font)
            return key;
    // The list starts over at 16 fonts, which keeps the linear search short. The returned
    // reference points into this list and may die at a later call that adds a font, so callers
    // copy the key straight into their own string.
    if (keys.size() >= 16)
        keys.clear();
    keys.append({font, font.key()});
    return keys.last().second;
}

// The shown form of a cell's text at a width, kept for the texts drawn lately: a redraw of the
// same rows (a search typed and taken back, a hover, a scroll back) shapes a text once, to draw
// it, and not once more to measure it.
QString elidedCellText(const QFont &font, const QString &value, int width)
{
    static QCache<QString, QString> shown(4096);
    // The separators keep the parts of the key apart: without them, width 1 with value "23" and
    // width 12 with value "3" would both read "123" and share one entry.
    QString key = fontKeyOf(font);
    key += QChar(0x1F);
    key += QString::number(width);
    key += QChar(0x1F);
    key += value;
    // The cache owns the stored string and may drop it at a later insert, so a copy is returned.
    if (const QString *known = shown.object(key))
        return *known;
    const QString elided = QFontMetrics(font).elidedText(value, Qt::ElideRight, width);
    shown.insert(key, new QString(elided));
    return elided;
}

// A cell's shown text laid out once, kept for the texts drawn lately: drawing a laid-out text places
// its glyphs again without shaping it, where a plain text drawn in a rectangle is shaped at every paint
// (a search typed and taken back redraws the same screenful of cells).
const QStaticText &laidOutCellText(const QFont &font, Qt::LayoutDirection direction, const QString &shown)
{
    static QCache<QString, QStaticText> laidOut(4096);
    QString key = fontKeyOf(font);
    // The direction is part of the key because the same text is laid out differently from right to
    // left.
    key += QChar(direction == Qt::RightToLeft ? u'r' : u'l');
    key += QChar(0x1F);
    key += shown;
    if (const QStaticText *known = laidOut.object(key))
        return *known;
    auto *text = new QStaticText(shown);
    // Plain text keeps a value that contains tags from being taken for rich text, which
    // QStaticText would otherwise detect by itself.
    text->setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    text->setTextOption(option);
    // Preparing with the font the painter will use does the layout here; drawing with another font
    // would make QStaticText lay the text out again.
    text->prepare(QTransform(), font);
    // The cache takes ownership. The reference returned below lasts until a later insert evicts
    // the entry, so a caller must finish drawing before it asks for another text.
    laidOut.insert(key, text);
    return *laidOut.object(key);
}

void paintCheck(QPainter *p, const QRect &cell, bool on, const QWidget *widget)
{
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 18, 18);
    opt.rect.moveCenter(cell.center());
    opt.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, p, widget);
}
}

// ---------------------------------------------------------------------------------------------
// Model

CompactTableModel::CompactTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// A header row repeats the label as the value in its cells: label "Price" with value "Price"
// passes, label "Price" with value "12" does not. A row without cells passes too, as nothing
// contradicts it.
bool CompactTableModel::isHeaderRow(const TableRow &row)
{
    for (const QVariantMap &cell : row)
        if (text(cell, kLabel) != text(cell, kValue))
            return false;
    return true;
}

// The first cell with the label wins when a row holds it twice; a row without it gives an empty
// string, which sorts as text.
QString CompactTableModel::cellValueFor(const TableRow &row, const QString &label)
{
    for (const QVariantMap &cell : row)
        if (text(cell, kLabel) == label)
            return text(cell, kValue);
    return {};
}

int CompactTableModel::compareValues(const QString &a, const QString &b) { return compareKeys(keyOf(a), keyOf(b)); }

void CompactTableModel::setRows(TableRows rows, Config config)
{
    beginResetModel();
    rows_ = std::move(rows);
    // The source must go before reset runs, because rowData prefers a source over rows_ whenever
    // one is set, and reset reads row 0 through it.
    source_.reset();
    total_ = int(rows_.size());
    reset(std::move(config));
    endResetModel();
}

void CompactTableModel::setRowSource(TableRowSource source, Config config)
{
    beginResetModel();
    rows_.clear();
    // The count is read before the source is moved away on the next line. A source without a row
    // function counts as empty, and a negative count becomes 0.
    total_ = source.row ? std::max(0, source.count) : 0;
    source_ = std::move(source);
    reset(std::move(config));
    endResetModel();
}

// Plain rows are returned in place; rows of a source are made at first use and kept, and the one
// made longest ago goes first once 512 are held. A later call may evict a row, so the reference is
// for immediate use. The index counts the header row and must lie within the table.
const TableRow &CompactTableModel::rowData(int index) const
{
    if (!source_)
        return rows_.at(index);
    auto it = made_.find(index);
    if (it != made_.end())
        return it->second;
    // Enough for every row a window shows, a few times over.
    constexpr size_t kKept = 512;
    if (madeOrder_.size() >= kKept) {
        made_.erase(madeOrder_.front());
        madeOrder_.pop_front();
    }
    madeOrder_.push_back(index);
    return made_.emplace(index, source_->row(index)).first->second;
}

// Derives everything that depends on the rows and the configuration. The caller must have set
// total_ and the rows or source already, since the header test and the column list both read row
// 0. The made rows are dropped first, or row 0 could still come from the previous source.
void CompactTableModel::reset(Config config)
{
    made_.clear();
    madeOrder_.clear();
    config_ = std::move(config);
    // The condition covers the whole && expression, so an empty table has offset 0 even when a
    // header is forced. With offset 1, data row 3 is row 4 of the caller's rows.
    headerOffset_ = total_ > 0 && (config_.forceHeader || isHeaderRow(rowData(0))) ? 1 : 0;
    labels_.clear();
    positions_.clear();
    sourceCells_ = 0;
    if (total_ > 0) {
        const TableRow &first = rowData(0);
        sourceCells_ = int(first.size());
        for (int i = 0; i < first.size(); ++i) {
            const QString label = text(first.at(i), kLabel);
            // Columns come from the first row alone: cells A, B, C with A and C visible give
            // labels_ A, C and positions_ 0, 2. Other rows are read at those positions without
            // checking their labels, so rows must keep the cell order of the first.
            if (config_.visibleLabels.isEmpty() || config_.visibleLabels.contains(label)) {
                labels_.append(label);
                positions_.append(i);
            }
        }
    }
    // The selection flags are sized once, for the rows of the first non-empty table.
    if (!flagsSized_ && total_ > 0) {
        flags_.assign(size_t(std::max(0, dataRowCount())), 0);
        flagsSized_ = true;
    }
    applySort();
}

// Rebuilds order_, which maps a shown row to its data row. It starts as the identity, and that is
// the final result without a sort label or with fewer than two rows; the rows themselves never
// move.
void CompactTableModel::applySort()
{
    const int n = std::max(0, dataRowCount());
    order_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        order_[size_t(i)] = i;
    if (!sortLabel_ || n < 2)
        return;
    // Keys are made once per row, ahead of the sort, so values are not parsed again at each
    // comparison.
    std::vector<SortKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int at = i + headerOffset_;
        // A source that can give a single value spares making the whole row. Otherwise the row is
        // made directly, not through rowData, so that walking a long table does not push the rows
        // on screen out of the kept ones.
        keys[size_t(i)] = keyOf(source_ && source_->value ? source_->value(at, *sortLabel_)
                                                         : cellValueFor(source_ ? source_->row(at) : rows_.at(at), *sortLabel_));
    }
    const bool asc = ascending_;
    // Descending turns the comparison round instead of reversing the result, so equal values keep
    // their source order both ways. Values 10, 9, 10 give the order 1, 0, 2 ascending and 0, 2, 1
    // descending.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return asc ? c < 0 : c > 0;
    });
}

// The layout signals enclose the change of order_ so that the view reads the rows again.
// orderChanged comes last because POSCompactTable answers it by moving the caller's widgets, which
// needs the new order. An empty label brings back the source order.
void CompactTableModel::sortBy(std::optional<QString> label, bool ascending)
{
    emit layoutAboutToBeChanged();
    sortLabel_ = std::move(label);
    ascending_ = ascending;
    applySort();
    emit layoutChanged();
    emit orderChanged();
}

// A new column starts ascending and the same column again flips the direction; no click leads back
// to the unsorted order.
void CompactTableModel::toggleSort(const QString &label)
{
    if (sortLabel_ && *sortLabel_ == label)
        sortBy(label, !ascending_);
    else
        sortBy(label, true);
}

// Takes a data row, not a shown row, so a tick stays with its row when the table is sorted. A row
// beyond the sized flags is ignored.
void CompactTableModel::toggleFlag(int dataRow)
{
    if (dataRow < 0 || dataRow >= int(flags_.size()))
        return;
    flags_[size_t(dataRow)] = !flags_[size_t(dataRow)];
    // The head's box is worked out again from the rows: it is ticked when there is at least one
    // data row and none is unticked. Clearing one tick after a select-all therefore clears the
    // head as well.
    allSelected_ = dataRowCount() > 0;
    for (int i = 0; i < dataRowCount(); ++i)
        if (!flag(i))
            allSelected_ = false;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    emit selectionFlagsChanged();
}

void CompactTableModel::toggleAll()
{
    // The head's own state decides, not the rows: with two of three rows ticked the head is
    // unticked, so a click ticks all three, and the next click clears them.
    allSelected_ = !allSelected_;
    std::fill(flags_.begin(), flags_.end(), char(allSelected_));
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    emit selectionFlagsChanged();
}

// Turns a table column into an index in labels_. The check-box and actions columns give -1, which
// callers use as the test for a column that holds no value.
int CompactTableModel::labelIndexOf(int column) const
{
    const int i = column - firstLabelColumn();
    return i >= 0 && i < labels_.size() ? i : -1;
}

// With order_ 1, 0, 2 the top shown row is data row 1; rowInRows adds the header and gives 2. A
// row outside the order gives -1, which rowInRows passes on and rowAt turns into null.
int CompactTableModel::dataRowAt(int modelRow) const
{
    return modelRow >= 0 && modelRow < int(order_.size()) ? order_[size_t(modelRow)] : -1;
}

int CompactTableModel::rowInRows(int modelRow) const
{
    const int d = dataRowAt(modelRow);
    return d < 0 ? -1 : d + headerOffset_;
}

// For a source the first row's cell count stands for the others, so that asking for it makes no
// row.
int CompactTableModel::cellsInRow(int modelRow) const
{
    const int r = rowInRows(modelRow);
    if (r < 0)
        return 0;
    return source_ ? sourceCells_ : int(rows_.at(r).size());
}

const TableRow *CompactTableModel::rowAt(int modelRow) const
{
    const int r = rowInRows(modelRow);
    return r < 0 ? nullptr : &rowData(r);
}

QString CompactTableModel::valueAt(int modelRow, int labelIndex) const
{
    const TableRow *row = rowAt(modelRow);
    if (!row || labelIndex < 0 || labelIndex >= positions_.size())
        return {};
    const int pos = positions_.at(labelIndex);
    // A row shorter than the first has no cell at this position and reads as empty.
    return pos < row->size() ? text(row->at(pos), kValue) : QString();
}

QString CompactTableModel::tooltipAt(const QModelIndex &index) const
{
    const TableRow *row = rowAt(index.row());
    const int li = labelIndexOf(index.column());
    if (!row || li < 0)
        return {};
    const int pos = positions_.at(li);
    if (pos >= row->size())
        return {};
    const QString tip = text(row->at(pos), kTooltip);
    // A tooltip that repeats the shown value is dropped as it tells nothing new; onCellEntered may
    // still show the value if its column cuts it.
    return !tip.isEmpty() && tip != text(row->at(pos), kValue) ? tip : QString();
}

int CompactTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child items, so a valid parent gives 0, as Qt expects of flat models.
    if (parent.isValid() || total_ == 0)
        return 0;
    return showsEmptyLabelsRow() ? 1 : dataRowCount();
}

int CompactTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || total_ == 0)
        return 0;
    return firstLabelColumn() + int(labels_.size()) + (config_.showActions ? 1 : 0);
}

QVariant CompactTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int li = labelIndexOf(index.column());
    // In this state the single row stands for no data: it repeats the labels as its text, and
    // EmptyLabelRole makes the delegate draw them in italics. Answering before the switch keeps
    // check boxes, tints and row lookups away from it.
    if (showsEmptyLabelsRow()) {
        if (role == EmptyLabelRole)
            return true;
        if (role == Qt::DisplayRole)
            return li >= 0 ? QVariant(labels_.at(li)) : QVariant();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return li >= 0 ? QVariant(valueAt(index.row(), li)) : QVariant();
    case Qt::CheckStateRole:
        if (hasCheckColumn() && index.column() == 0)
            return flag(dataRowAt(index.row())) ? Qt::Checked : Qt::Unchecked;
        return {};
    case EmphasisRole: {
        if (!config_.isRowEmphasized)
            return false;
        // The callback gets the index in the caller's rows, header included. No answer from it
        // counts as not emphasized.
        return config_.isRowEmphasized(rowInRows(index.row())).value_or(false);
    }
    case TintRole: {
        const TableRow *row = rowAt(index.row());
        if (!row || row->isEmpty())
            return {};
        // The tint is read from the row's first cell even if that column is hidden, and colours
        // the whole row. A value that is not a valid QColor is ignored.
        auto it = row->first().constFind(kRowTint);
        if (it != row->first().cend() && it->typeId() == QMetaType::QColor && it->value<QColor>().isValid())
            return *it;
        return {};
    }
    case TooltipTextRole:
        return tooltipAt(index);
    default:
        return {};
    }
}

QVariant CompactTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int li = labelIndexOf(section);
    // rebuild turns label tooltips off for a table with a maximum height.
    if (role == Qt::ToolTipRole && !config_.labelTooltips)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (li >= 0)
            return labels_.at(li);
        if (section == actionsColumn())
            return POSCompactTable::proceduresText();
        return {};
    }
    // A valid check state is also how paintSection recognizes the check-box column; other sections
    // must return an empty variant or they would be painted as boxes.
    if (role == Qt::CheckStateRole && hasCheckColumn() && section == 0)
        return allSelected_ ? Qt::Checked : Qt::Unchecked;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Delegate and header

QFont CompactCellDelegate::cellFont(bool bold) { return appFont(14, bold ? 700 : 400); }

void CompactCellDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect r = option.rect;
    const QVariant tint = index.data(CompactTableModel::TintRole);
    const bool emphasized = index.data(CompactTableModel::EmphasisRole).toBool();
    // A row's tint goes before emphasis, and emphasis before plain white. Emphasis still makes the
    // text bold on a tinted row.
    QColor bg = tint.isValid() ? tint.value<QColor>() : (emphasized ? emphasisColor() : ColorsManager::white());
    // A cell of the viewport's own colour stands on the background the viewport has just filled.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const QWidget *viewport = view ? view->viewport() : nullptr;
    if (!viewport || !viewport->autoFillBackground() || viewport->palette().color(viewport->backgroundRole()) != bg)
        p->fillRect(r, bg);
    // The selection is a faint blue laid over the background, so a tint or an emphasis stays
    // visible beneath it.
    if (option.state & QStyle::State_Selected)
        p->fillRect(r, withOpacity(ColorsManager::brandBlue(), 0.12));
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ColorsManager::lightGray50().darker(110));

    const QVariant check = index.data(Qt::CheckStateRole);
    // A valid check state marks a check-box cell, which has no text to draw.
    if (check.isValid()) {
        paintCheck(p, r, check.toInt() == Qt::Checked, option.widget);
    } else {
        const QString value = index.data(Qt::DisplayRole).toString();
        if (!value.isEmpty()) {
            const bool emptyRow = index.data(CompactTableModel::EmptyLabelRole).toBool();
            QFont f = cellFont(emphasized);
            f.setItalic(emptyRow);
            p->setFont(f);
            p->setPen(cellTextColor.isValid() ? cellTextColor : ColorsManager::grayLight700());
            const QRect tr = r.adjusted(kCellPad, 0, -kCellPad, 0);
            // The reference belongs to the layout cache; it is measured and drawn here before
            // another text is asked for.
            const QStaticText &text = laidOutCellText(f, option.direction, elidedCellText(f, value, tr.width()));
            // In a cell spanning 0 to 99 the padded rectangle runs from 12 to 87, so a text 40
            // wide starts at 12 from left to right, or at 87 + 1 - 40 = 48 from right to left.
            const QSizeF size = text.size();
            // Leading-aligned and centred in height, as a text drawn in the rectangle would stand.
            const qreal x = option.direction == Qt::RightToLeft ? tr.right() + 1 - size.width() : tr.left();
            const qreal y = tr.top() + (tr.height() - size.height()) / 2.0;
            p->drawStaticText(QPointF(x, y), text);
        }
    }
    p->restore();
}

QFont CompactHeaderView::labelFont() { return appFont(14, 700); }

CompactHeaderView::CompactHeaderView(CompactTableModel *model, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model)
{
    setObjectName(QStringLiteral("compact_table_header"));
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // Widths come from calculateColumnWidths alone, so the user cannot drag them.
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The style's own minimum could widen a narrow section beyond its computed width, and the
    // columns would then no longer add up to the viewport.
    setMinimumSectionSize(1);
    setFixedHeight(kRowHeight);
}

QSize CompactHeaderView::sizeHint() const { return {QHeaderView::sizeHint().width(), kRowHeight}; }

// Returns a null rectangle unless the section is the sorted column; paintSection takes that as no
// arrow.
QRect CompactHeaderView::arrowRect(int section) const
{
    const int li = model_->labelIndexOf(section);
    if (li < 0 || !model_->sortLabel() || *model_->sortLabel() != model_->visibleLabels().at(li))
        return {};
    const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), height());
    const QRect tr = rect.adjusted(kCellPad, 0, -kCellPad, 0);
    // The label gives way to the arrow. In a section 120 wide the padded room is 96: a label of 50
    // puts the arrow at 12 + 50 + 4 = 66, while one of 90 is capped at 78 and the arrow at 94 ends
    // exactly at the padded edge, 107.
    const int labelWidth = std::min(QFontMetrics(labelFont()).horizontalAdvance(model_->visibleLabels().at(li)),
                                    std::max(0, tr.width() - kSortArrowRoom));
    QRect arrow(tr.left() + labelWidth + 4, rect.center().y() - 7, 14, 14);
    return QStyle::visualRect(layoutDirection(), rect, arrow);
}

void CompactHeaderView::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    p->save();
    p->fillRect(rect, ColorsManager::white());
    p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), ColorsManager::lightGray50().darker(110));
    const QColor color = headerTextColor.isValid() ? headerTextColor : ColorsManager::blackLight900();
    const QVariant check = model_->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole);
    if (check.isValid()) {
        paintCheck(p, rect, check.toInt() == Qt::Checked, this);
        p->restore();
        return;
    }
    const QString label = model_->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QRect tr = rect.adjusted(kCellPad, 0, -kCellPad, 0);
    // arrowRect places the arrow by the section's position in the viewport; the shift carries it
    // over to the rectangle that is being painted.
    const QRect arrow = arrowRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    const int room = arrow.isNull() ? tr.width() : std::max(0, tr.width() - kSortArrowRoom);
    p->setFont(labelFont());
    p->setPen(color);
    // The label is elided to the same room that arrowRect assumes, so text and arrow cannot
    // overlap.
    const QString shown = QFontMetrics(labelFont()).elidedText(label, Qt::ElideRight, room);
    QRect labelRect(tr.left(), tr.top(), room, tr.height());
    // The rectangle and the alignment are both mirrored for right-to-left, since drawText does not
    // turn Qt::AlignLeft round by itself.
    labelRect = QStyle::visualRect(layoutDirection(), rect, labelRect);
    p->drawText(labelRect, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), shown);
    if (!arrow.isNull()) {
        // An arrow up when ascending, down when descending.
        p->setRenderHint(QPainter::Antialiasing);
        QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(pen);
        const QPointF c = QRectF(arrow).center();
        // Screen y grows downwards, so -1 puts the tip 5 above the centre. The two barbs run from
        // the tip back to 1 above the centre, 4 to either side.
        const double dir = model_->ascending() ? -1 : 1;
        p->drawLine(QPointF(c.x(), c.y() - 5 * dir), QPointF(c.x(), c.y() + 5 * dir));
        p->drawLine(QPointF(c.x(), c.y() + 5 * dir), QPointF(c.x() - 4, c.y() + 1 * dir));
        p->drawLine(QPointF(c.x(), c.y() + 5 * dir), QPointF(c.x() + 4, c.y() + 1 * dir));
    }
    p->restore();
}

TableRowTapTarget::TableRowTapTarget(QWidget *child, Callback onTap, QWidget *parent)
    : AppTappable(child, std::move(onTap), {}, parent)
{
    setObjectName(QStringLiteral("table_row_tap_target"));
}

// ---------------------------------------------------------------------------------------------
// Table

namespace {
// Ctrl+C copies the selection; everything else is the plain table view.
class CompactTableView : public QTableView {
public:
    using QTableView::QTableView;
    // Left empty, the copy shortcut falls through to QTableView.
    std::function<QString()> copyText;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->matches(QKeySequence::Copy) && copyText) {
            QApplication::clipboard()->setText(copyText());
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }
};
}

QString POSCompactTable::emptyText()
{
    return tx(u"لا توجد بيانات للعرض", u"There is no data to display", u"Görüntülenecek veri yok");
}

QString POSCompactTable::proceduresText() { return tx(u"الإجراءات", u"Procedures", u"Prosedürler"); }

POSCompactTable::POSCompactTable(TableRows rows, Options options, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)), options_(std::move(options))
{
    setObjectName(QStringLiteral("pos_compact_table"));
    model_ = new CompactTableModel(this);
    auto *view = new CompactTableView(this);
    view->copyText = [this] { return selectionAsText(); };
    view_ = view;
    view_->setObjectName(QStringLiteral("compact_table_view"));
    header_ = new CompactHeaderView(model_, view_);
    view_->setHorizontalHeader(header_);
    delegate_ = new CompactCellDelegate(view_);
    view_->setItemDelegate(delegate_);
    view_->setModel(model_);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setShowGrid(false);
    // The view reports entered cells without a pressed button only while the mouse is tracked; the
    // cell tooltips depend on it.
    view_->setMouseTracking(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setFrameShape(QFrame::NoFrame);
    // Through this filter the table learns of the viewport's resizes, the pointer leaving it and
    // touches.
    view_->viewport()->installEventFilter(this);
    // Without this attribute Qt sends the viewport no touch events, and the touch branches of
    // eventFilter would never run.
    view_->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // Right to left, a cell's place is counted from the header's right edge: the placed elements
    // move again once the header has its width.
    header_->viewport()->installEventFilter(this);

    emptyLabel_ = new QLabel(this);
    emptyLabel_->setObjectName(QStringLiteral("compact_table_empty"));
    emptyLabel_->setAlignment(Qt::AlignCenter);

    mobile_ = new QScrollArea(this);
    mobile_->setObjectName(QStringLiteral("compact_table_mobile"));
    mobile_->setWidgetResizable(true);
    mobile_->setFrameShape(QFrame::NoFrame);

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(view_);
    stack_->addWidget(emptyLabel_);
    stack_->addWidget(mobile_);

    tooltips_ = new CellTooltipController(this);

    connect(view_, &QAbstractItemView::entered, this, &POSCompactTable::onCellEntered);
    connect(view_, &QAbstractItemView::clicked, this, &POSCompactTable::onClicked);
    connect(header_, &QHeaderView::sectionClicked, this, &POSCompactTable::onHeaderClicked);
    // The caller's widgets are not part of the model, so they must be placed again after a sort
    // and, by the two connections below, after scrolling either way.
    connect(model_, &CompactTableModel::orderChanged, this, &POSCompactTable::placeWidgets);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &POSCompactTable::placeWidgets);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &POSCompactTable::placeWidgets);
    // Runs last because it uses the view, header, delegate, stack and labels created above.
    rebuild();
}

POSCompactTable::POSCompactTable(QWidget *parent) : POSCompactTable(TableRows(), Options(), parent) {}

POSCompactTable::~POSCompactTable() = default;

void POSCompactTable::setRows(TableRows rows)
{
    rows_ = std::move(rows);
    source_.reset();
    // The measured sample belongs to a row source; plain rows are measured directly.
    measured_.clear();
    rebuild();
}

void POSCompactTable::setOptions(Options options)
{
    options_ = std::move(options);
    rebuild();
}

// Changes both with one rebuild; two separate setters would first lay the new rows out under the
// old options.
void POSCompactTable::setRowsAndOptions(TableRows rows, Options options)
{
    rows_ = std::move(rows);
    source_.reset();
    measured_.clear();
    options_ = std::move(options);
    rebuild();
}

void POSCompactTable::setRowSourceAndOptions(TableRowSource rows, Options options)
{
    rows_.clear();
    measured_.clear();
    if (rows.row) {
        // The widths follow the longest values of a spread of rows: the first ones, then every
        // step-th, so a long value anywhere in a large table is likely among them.
        constexpr int kMeasured = 400;
        const int count = std::max(0, rows.count);
        // The first 100 rows are measured one by one, then every step-th. 10000 rows give step 25
        // and 100 + 396 = 496 measured rows; below 800 rows the step is 1 and every row is
        // measured. Row 0 is in the sample, so the header offset applies to it as it does to full
        // rows.
        const int step = std::max(1, count / kMeasured);
        for (int i = 0; i < count; i += (i < kMeasured / 4 ? 1 : step))
            measured_.append(rows.row(i));
    }
    // The source is moved only after the sample has been made from it.
    source_ = std::move(rows);
    options_ = std::move(options);
    rebuild();
}

// Brings the model, colours, heights, shown page and placed widgets in line with the current rows
// and options. The model must be filled before the height, the empty check and the measuring,
// which all read from it.
void POSCompactTable::rebuild()
{
    mobileShown_ = !Responsive::isDesktop(this);
    // Marks the narrow layout's lines as out of date; buildMobileTable does nothing while this is
    // unset.
    mobileDirty_ = true;
    emptyLabel_->setText(emptyText());
    QFont italic = CompactCellDelegate::cellFont();
    emptyLabel_->setFont(italic);
    QPalette pal = emptyLabel_->palette();
    pal.setColor(QPalette::WindowText, options_.cellTextColor.isValid() ? options_.cellTextColor : ColorsManager::grayLight700());
    emptyLabel_->setPalette(pal);

    // Keep the scroll position across new rows.
    const int vpos = view_->verticalScrollBar()->value();
    const int hpos = view_->horizontalScrollBar()->value();
    CompactTableModel::Config config;
    config.hideCheckboxes = options_.hideCheckboxes;
    config.showActions = options_.showActions;
    config.forceHeader = options_.forceHeader;
    config.visibleLabels = options_.visibleLabels;
    config.isRowEmphasized = options_.isRowEmphasized;
    config.labelTooltips = !options_.maxHeight;
    if (source_)
        model_->setRowSource(*source_, config);
    else
        model_->setRows(rows_, config);
    delegate_->cellTextColor = options_.cellTextColor;
    header_->headerTextColor = options_.headerTextColor;
    view_->viewport()->setCursor(options_.onRowTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (options_.maxHeight) {
        // Lazy: a box of the given height whose body scrolls.
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view_->setFixedHeight(int(std::lround(*options_.maxHeight)));
    } else {
        // Plain: every row laid out; the surrounding page scrolls.
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Ten rows give a body of 400 under a head of 40, plus the scroll bar. The cap keeps a
        // very long table within the largest height Qt allows a widget.
        const int body = std::min(model_->rowCount() * kRowHeight, QWIDGETSIZE_MAX / 2);
        view_->setFixedHeight(kRowHeight + body + view_->horizontalScrollBar()->sizeHint().height());
    }

    if (mobileShown_) {
        // The label and value lines are made once the table is shown: a table built before its page
        // is placed takes the narrow layout of a window of its own, and a page of many rows would
        // make a label for every cell only to drop them at the first resize.
        if (isVisible())
            buildMobileTable();
        stack_->setCurrentWidget(mobile_);
    } else if (model_->totalRows() == 0) {
        stack_->setCurrentWidget(emptyLabel_);
    } else {
        stack_->setCurrentWidget(view_);
        // Measuring must come before the widths: calculateColumnWidths works from natural_, and
        // later resizes run it alone.
        measureColumns();
        {
            // The view hears of no single column's new width (it would redraw once more at its
            // next turn): the layout below places them all and redraws the rows once.
            const QSignalBlocker quiet(header_);
            calculateColumnWidths();
        }
        // The new rows laid out now rather than at the next turn: the view is drawn once, not
        // before and again after its delayed layout.
        view_->doItemsLayout();
        // Restored after the layout, because the scroll bars get their new ranges from it and
        // would clamp the values to the old ones.
        view_->verticalScrollBar()->setValue(vpos);
        view_->horizontalScrollBar()->setValue(hpos);
    }
    placeWidgets();
}

void POSCompactTable::measureColumns()
{
    const double scale = 1.0;
    // A source is measured by its sample, plain rows in full. The result depends on content and
    // not on the table's width, so it stays good across resizes.
    natural_ = metrics_.of(CompactCellDelegate::cellFont(), CompactHeaderView::labelFont(), model_->visiblePositions(),
                           model_->visibleLabels(), source_ ? measured_ : rows_, model_->headerOffset(), scale);
    // The head of a column a sortable table sorts keeps the arrow beside its whole label.
    if (options_.sortable)
        for (double &w : natural_.headWidths)
            w += kSortArrowRoom;
}

// Shares the viewport's width out among the columns from the measured widths. It reads no cell
// values, so it can run at each resize.
void POSCompactTable::calculateColumnWidths()
{
    if (model_->columnCount() == 0)
        return;
    const double available = view_->viewport()->width();
    const bool check = model_->hasCheckColumn();
    const int labels = int(model_->visibleLabels().size());
    QList<double> widths;
    double checkWidth = 0;
    double actionsWidth = 0;
    if (isLazy()) {
        const DesktopTableColumns cols =
            DesktopTableColumns::resolve(labels, check, options_.showActions, natural_, available);
        widths = cols.columnWidths;
        checkWidth = cols.checkboxWidth;
        actionsWidth = cols.actionsWidth;
    } else {
        // Natural widths up to 220 but never under the head's, the check-box column 60; spare width
        // first to the columns the clamp cut, up to their natural width, the rest shared equally.
        checkWidth = check ? kPlainCheckWidth : 0;
        // A natural width of 300 under a head of 90 gives 220; one of 50 under a head of 120 gives
        // 120, so the label stays whole. A column without a measured width falls back to the
        // minimum.
        for (int i = 0; i < labels; ++i)
            widths.append(std::max(std::min(i < natural_.naturalWidths.size() ? natural_.naturalWidths.at(i)
                                                                              : DesktopTableMetrics::minColumnWidth,
                                            DesktopTableMetrics::maxNaturalWidth),
                                   i < natural_.headWidths.size() ? natural_.headWidths.at(i) : 0.0));
        if (options_.showActions)
            actionsWidth = std::min(DesktopTableMetrics::maxNaturalWidth,
                                    QFontMetricsF(CompactHeaderView::labelFont()).horizontalAdvance(proceduresText())
                                        + DesktopTableMetrics::textAllowance);
        double total = checkWidth + actionsWidth;
        for (double w : widths)
            total += w;
        // The check-box column is left out, so it keeps its width while the label and actions
        // columns share the rest. With nothing spare the widths stand and the view scrolls
        // sideways.
        const int shared = labels + (options_.showActions ? 1 : 0);
        if (available > total && shared > 0) {
            const double extra = DesktopTableColumns::widenCutColumns(widths, natural_.naturalWidths, available - total) / shared;
            for (double &w : widths)
                w += extra;
            if (options_.showActions)
                actionsWidth += extra;
        }
    }
    // Whole pixels that add up to the rounded total, so a stretched table fills the viewport.
    QList<double> all;
    // The order must match the model's columns, check box, labels, actions, because the position
    // in this list is used as the section number.
    if (check)
        all.append(checkWidth);
    all.append(widths);
    if (options_.showActions)
        all.append(actionsWidth);
    double acc = 0;
    int placed = 0;
    for (int c = 0; c < all.size(); ++c) {
        // Rounding the running edge instead of each width keeps the error from adding up: 33.4,
        // 33.4 and 33.2 end at edges 33, 66 and 100, giving 33, 33 and 34. The small addition
        // keeps a sum that lands just under a whole number from losing a pixel.
        acc += all.at(c);
        const int edge = int(std::floor(acc + 1e-6));
        header_->resizeSection(c, edge - placed);
        placed = edge;
    }
}

void POSCompactTable::placeWidgets()
{
    // Caller-supplied elements sit over their cells; only the visible ones are shown. Those placed
    // stay shown while they move (hiding every element first would hide and show again each one
    // of a long table that stands whole in its viewport), the others are hidden after.
    QSet<QWidget *> placed;
    auto place = [this, &placed](QWidget *w, const QModelIndex &index) {
        if (!w)
            return;
        // As a child of the viewport the widget is clipped to it and shares the coordinates of
        // visualRect. Changing the parent hides a widget, so show follows below.
        if (w->parentWidget() != view_->viewport())
            w->setParent(view_->viewport());
        const QRect r = view_->visualRect(index);
        if (!index.isValid() || !r.intersects(view_->viewport()->rect()) || mobileShown_)
            return;
        // The widget keeps its preferred size, cut to the cell, and is centred; one without a
        // usable size hint fills the cell.
        QSize hint = w->sizeHint().boundedTo(r.size());
        if (hint.isEmpty())
            hint = r.size();
        QRect g(QPoint(), hint);
        g.moveCenter(r.center());
        w->setGeometry(g);
        w->show();
        placed.insert(w);
    };
    const bool none = mobileShown_ || model_->showsEmptyLabelsRow() || (options_.rowWidgets.isEmpty() && options_.cellWidgets.isEmpty());
    const int first = std::max(0, view_->rowAt(0));
    // rowAt gives -1 below the last row, which happens when the rows do not fill the viewport; the
    // last model row is taken then.
    int last = view_->rowAt(view_->viewport()->height() - 1);
    if (last < 0)
        last = model_->rowCount() - 1;
    const auto &positions = model_->visiblePositions();
    for (int mr = first; !none && mr <= last && mr < model_->rowCount(); ++mr) {
        const int d = model_->dataRowAt(mr);
        if (d < 0)
            continue;
        // The row is made only for a row element that needs one of its values.
        const int cells = model_->cellsInRow(mr);
        QWidget *rowWidget = d < options_.rowWidgets.size() ? options_.rowWidgets.at(d).data() : nullptr;
        for (int li = 0; li < positions.size(); ++li) {
            // The caller's list is flat, row after row, and counts hidden columns too: data row 2
            // with 5 cells a row and position 3 is entry 13. Using the data row keeps a widget
            // with its row after a sort.
            const int cellIndex = d * cells + positions.at(li);
            if (cellIndex < options_.cellWidgets.size() && options_.cellWidgets.at(cellIndex))
                place(options_.cellWidgets.at(cellIndex), model_->index(mr, model_->firstLabelColumn() + li));
        }
        if (!rowWidget)
            continue;
        // Without an actions column the row's widget goes into the last visible column, and only
        // where that cell has no value it would cover.
        if (options_.showActions)
            place(rowWidget, model_->index(mr, model_->actionsColumn()));
        else if (!positions.isEmpty() && model_->valueAt(mr, int(positions.size()) - 1).isEmpty())
            place(rowWidget, model_->index(mr, model_->firstLabelColumn() + int(positions.size()) - 1));
    }
    // The entries are QPointers, which turn null once a widget is deleted, so the check for null
    // comes before hiding.
    for (const QList<QPointer<QWidget>> *list : {&options_.rowWidgets, &options_.cellWidgets})
        for (const auto &w : *list)
            if (w && !placed.contains(w))
                w->hide();
}

void POSCompactTable::buildMobileTable()
{
    // The lines are built once after each rebuild, either there or at the next show, whichever
    // comes first with the table visible.
    if (!mobileDirty_)
        return;
    mobileDirty_ = false;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("compact_table_mobile_content"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    // Grid stretch factors are whole numbers; scaling by 100 keeps two decimals, so a flex of 1.5
    // becomes 150.
    grid->setColumnStretch(0, int(std::lround(options_.mobileLabelFlex * 100)));
    grid->setColumnStretch(1, int(std::lround(options_.mobileValueFlex * 100)));
    grid->setColumnStretch(2, int(std::lround(options_.mobileExtraFlex * 100)));
    const QColor labelColor = options_.headerTextColor.isValid() ? options_.headerTextColor : ColorsManager::grayLight500();
    const QColor valueColor = options_.cellTextColor.isValid() ? options_.cellTextColor : ColorsManager::blackLight900();
    int line = 0;
    const auto &positions = model_->visiblePositions();
    for (int r = 0; r < model_->totalRows(); ++r) {
        // Copied rather than referenced, so the row stays valid even if the model drops it from
        // its kept rows.
        const TableRow row = model_->rowData(r);
        for (int li = 0; li < positions.size(); ++li) {
            const int c = positions.at(li);
            if (c >= row.size())
                continue;
            const QVariantMap &cell = row.at(c);
            auto *label = new QLabel(text(cell, kLabel));
            TextStyle{labelColor, 16, 600}.applyTo(label);
            grid->addWidget(label, line, 0, Qt::AlignVCenter);
            const int cellIndex = r * int(row.size()) + c;
            QWidget *value = nullptr;
            if (cellIndex < options_.cellWidgets.size() && options_.cellWidgets.at(cellIndex))
                value = options_.cellWidgets.at(cellIndex);
            else if (text(cell, kType) == QLatin1String("image"))
                value = ImageHelper::appCacheImage(QUrl(text(cell, kValue)), Qt::KeepAspectRatio, 40, 40, isDarkMode());
            else {
                auto *v = new QLabel(text(cell, kValue));
                TextStyle{valueColor, 16, 600}.applyTo(v);
                v->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
                value = v;
            }
            grid->addWidget(value, line, 1, Qt::AlignVCenter);
            // The third column is used beside the first row's lines. The first row's own widget
            // takes the first line ahead of the header widget there; the following lines take the
            // header widgets in order.
            if (r == 0 && li == 0 && !options_.rowWidgets.isEmpty() && options_.rowWidgets.first())
                grid->addWidget(options_.rowWidgets.first(), line, 2, Qt::AlignVCenter);
            else if (r == 0 && li < options_.headerWidgets.size() && options_.headerWidgets.at(li))
                grid->addWidget(options_.headerWidgets.at(li), line, 2, Qt::AlignVCenter);
            ++line;
        }
    }
    // The empty row after the last line takes the spare height, so the lines stay together at the
    // top.
    grid->setRowStretch(line, 1);
    // takeWidget hands the old content back without deleting it. Its children die with it, which
    // is why the caller's widgets still inside must first get another parent.
    if (QWidget *old = mobile_->takeWidget()) {
        // Caller-owned elements move to the table before the old lines go.
        for (QWidget *w : old->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (options_.cellWidgets.contains(w) || options_.rowWidgets.contains(w) || options_.headerWidgets.contains(w))
                w->setParent(this);
        old->deleteLater();
    }
    mobile_->setWidget(content);
}

QString POSCompactTable::selectionAsText() const
{
    QModelIndexList sel = view_->selectionModel()->selectedIndexes();
    // Selected indexes come in no dependable order, so they are put in reading order first; the
    // separators below rely on it.
    std::sort(sel.begin(), sel.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString out;
    int lastRow = -1;
    for (const QModelIndex &i : sel) {
        if (model_->labelIndexOf(i.column()) < 0)
            continue;
        // The separator goes before a cell and not after it, so the text has none at its end: two
        // rows of two cells become a tab inside each row and one newline between them. Check-box
        // and actions cells are skipped and add no empty fields.
        if (lastRow >= 0)
            out += i.row() == lastRow ? QLatin1Char('\t') : QLatin1Char('\n');
        lastRow = i.row();
        out += i.data().toString();
    }
    return out;
}

void POSCompactTable::onCellEntered(const QModelIndex &index)
{
    QString tip = model_->tooltipAt(index);
    // A value cut to its column shows whole while the pointer rests on it.
    if (tip.isEmpty() && index.isValid() && !index.data(Qt::CheckStateRole).isValid()) {
        const QString value = index.data(Qt::DisplayRole).toString();
        // The same padding and font as in painting, so the elided form compared here is the one on
        // screen and usually comes from the cache.
        const int room = view_->visualRect(index).width() - 2 * kCellPad;
        const QFont font = CompactCellDelegate::cellFont(index.data(CompactTableModel::EmphasisRole).toBool());
        if (!value.isEmpty() && elidedCellText(font, value, room) != value)
            tip = value;
    }
    // Moving on to a cell with nothing to tell takes down the tooltip of the cell before it.
    if (tip.isEmpty()) {
        if (tooltipIndex_.isValid())
            tooltips_->hideCellTooltip();
        tooltipIndex_ = QModelIndex();
        return;
    }
    tooltipIndex_ = index;
    const QRect r = view_->visualRect(index);
    tooltips_->showCellTooltip(tip, QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size()));
}

void POSCompactTable::onClicked(const QModelIndex &index)
{
    if (!index.isValid() || model_->showsEmptyLabelsRow())
        return;
    if (model_->hasCheckColumn() && index.column() == 0) {
        // Flags are kept by data row, so the shown row is translated first; returning here keeps a
        // tick from also counting as a tap on the row.
        model_->toggleFlag(model_->dataRowAt(index.row()));
        return;
    }
    // The callback gets the index in the caller's rows whatever the sort: under a header, data row
    // 3 arrives as 4. The actions column is left to the widgets in it.
    if (options_.onRowTap && index.column() != model_->actionsColumn())
        options_.onRowTap(model_->rowInRows(index.row()));
}

void POSCompactTable::onHeaderClicked(int section)
{
    if (model_->hasCheckColumn() && section == 0) {
        model_->toggleAll();
        return;
    }
    const int li = model_->labelIndexOf(section);
    if (li >= 0 && options_.sortable) {
        model_->toggleSort(model_->visibleLabels().at(li));
        // The arrow is painted by the header itself, so the header must redraw after the sort.
        header_->viewport()->update();
    }
}

bool POSCompactTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header_->viewport() && event->type() == QEvent::Resize && isRightToLeft())
        placeWidgets();
    if (watched == view_->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            if (!mobileShown_ && model_->totalRows() > 0)
                calculateColumnWidths();  // stretch only; the natural widths stay measured
            // Follows the new widths, since the widgets take their places from the cells'
            // rectangles.
            placeWidgets();
            break;
        case QEvent::Leave:
            if (tooltipIndex_.isValid())
                tooltips_->hideCellTooltip();
            tooltipIndex_ = QModelIndex();
            break;
        case QEvent::TouchBegin: {
            auto *te = static_cast<QTouchEvent *>(event);
            if (te->points().isEmpty())
                break;
            // The position inside the viewport finds the cell; the tooltip itself works with
            // global positions.
            const QPointF pos = te->points().first().position();
            const QModelIndex index = view_->indexAt(pos.toPoint());
            const QString tip = model_->tooltipAt(index);
            if (!tip.isEmpty()) {
                const QRect r = view_->visualRect(index);
                tooltips_->beginTouchCellTooltip(tip, QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size()),
                                                 te->points().first().globalPosition());
            }
            break;
        }
        case QEvent::TouchUpdate: {
            auto *te = static_cast<QTouchEvent *>(event);
            if (!te->points().isEmpty())
                tooltips_->moveTouchCellTooltip(te->points().first().globalPosition());
            break;
        }
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            tooltips_->endTouchCellTooltip();
            break;
        default:
            break;
        }
    }
    // Events are observed and passed on, so the view still gets its own resize, leave and touch
    // handling.
    return QWidget::eventFilter(watched, event);
}

void POSCompactTable::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A full rebuild is needed when the width crosses between narrow and wide; other resizes are
    // settled by the viewport's resize in eventFilter.
    if (mobileShown_ != !Responsive::isDesktop(this))
        rebuild();
}

void POSCompactTable::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Makes the lines that rebuild put off while the table was hidden.
    if (mobileShown_ && mobileDirty_)
        buildMobileTable();
}

void POSCompactTable::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        emptyLabel_->setText(emptyText());
        header_->viewport()->update();
        // The head of the actions column is a translated text, so its width can change with the
        // language.
        if (options_.showActions && !mobileShown_)
            calculateColumnWidths();
    }
    QWidget::changeEvent(e);
}

void POSCompactTable::hideEvent(QHideEvent *e)
{
    // A table hidden in the middle of a touch may not see the touch end, so the tooltip is ended
    // here.
    tooltips_->endTouchCellTooltip();
    QWidget::hideEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Table section

TableSection::TableSection(TableRows rows, Args args, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)), args_(std::move(args))
{
    build();
    apply();
}

TableSection::TableSection(TableRows rows, QWidget *parent) : TableSection(std::move(rows), Args(), parent) {}

TableSection::TableSection(TableRowSource rows, Args args, QWidget *parent)
    : QWidget(parent), source_(std::move(rows)), args_(std::move(args))
{
    build();
    apply();
}

void TableSection::build()
{
    setObjectName(QStringLiteral("table_section"));
    auto *layout = new QVBoxLayout(this);
    table_ = new POSCompactTable(this);
    layout->addWidget(table_);
}

void TableSection::setRows(TableRows rows)
{
    rows_ = std::move(rows);
    // A section holds either plain rows or a source; apply prefers the source, so it must be
    // cleared for the new rows to show.
    source_.reset();
    apply();
}

void TableSection::setRowSource(TableRowSource rows)
{
    source_ = std::move(rows);
    rows_.clear();
    apply();
}

// Builds the table's options afresh from args_ for the current layout and passes them on with the
// rows. The text colours and the mobile flex values set here override those in args_.table.
void TableSection::apply()
{
    desktop_ = Responsive::isDesktop(this);
    applied_ = true;
    POSCompactTable::Options o = args_.table;
    o.headerTextColor = ColorsManager::blackText();
    o.cellTextColor = ColorsManager::blackText();
    o.mobileLabelFlex = args_.mobileLabelFlex;
    o.mobileValueFlex = args_.mobileValueFlex;
    o.mobileExtraFlex = args_.mobileExtraFlex;
    // The section owns the header widgets: those of the previous run are deleted before new ones
    // are made, and so are any that came in with the arguments.
    for (const auto &w : std::as_const(o.headerWidgets))
        if (w)
            w->deleteLater();
    o.headerWidgets.clear();
    const bool any = source_ ? source_->count > 0 && source_->row : !rows_.isEmpty();
    // For a source, row 0 is made here just to count its cells; an empty table skips that.
    const qsizetype cells = !any ? 0 : source_ ? source_->row(0).size() : rows_.first().size();
    if (!desktop_ && any) {
        // One entry per cell, null where there is no widget, because buildMobileTable looks the
        // header widgets up by position. The select-all box takes the first place and needs both
        // its value and its callback.
        for (qsizetype i = 0; i < cells; ++i) {
            if (i == 0 && args_.selectAllValue && args_.onSelectAll) {
                auto *box = new CustomCheckBox(*args_.selectAllValue, args_.onSelectAll);
                box->setObjectName(QStringLiteral("table_section_select_all"));
                o.headerWidgets.append(box);
            } else {
                o.headerWidgets.append(nullptr);
            }
        }
    }
    // Remembered so that the next apply can find and delete these widgets.
    args_.table.headerWidgets = o.headerWidgets;
    layout()->setContentsMargins(desktop_ ? 0 : 16, 0, desktop_ ? 0 : 16, desktop_ ? 0 : 16);
    if (source_)
        table_->setRowSourceAndOptions(*source_, o);
    else
        table_->setRowsAndOptions(rows_, o);
}

void TableSection::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The margins and the select-all box depend on the layout, so they are redone only when it
    // changes.
    if (desktop_ != Responsive::isDesktop(this))
        apply();
}
