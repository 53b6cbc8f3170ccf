#pragma once

#include "core/widgets/app_tappable.h"
#include "core/widgets/desktop_table_metrics.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

class CellTooltipController;
class QLabel;
class QScrollArea;
class QStackedLayout;

// The rows of a table as the model sees them: header detection, the visible columns, the display
// order (a permutation; the caller's rows are never reordered) and the check-box flags.
class CompactTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { EmphasisRole = Qt::UserRole + 1, TintRole, TooltipTextRole, EmptyLabelRole };

    struct Config {
        bool hideCheckboxes = false;
        bool showActions = false;
        bool forceHeader = false;
        QStringList visibleLabels;
        std::function<std::optional<bool>(int)> isRowEmphasized;
        bool labelTooltips = true;  // the plain table's header labels show their whole text on hover
    };

    explicit CompactTableModel(QObject *parent = nullptr);

    // Replaces the rows; the sort column and direction stay and are applied to the new rows.
    void setRows(TableRows rows, Config config);
    // The same with rows made as they are drawn; a sort makes every row once.
    void setRowSource(TableRowSource source, Config config);
    const TableRows &rows() const { return rows_; }  // the rows given whole (none with a source)
    // The number of rows given, the header row counted, and one of them by its index.
    int totalRows() const { return total_; }
    const TableRow &rowData(int index) const;
    const Config &config() const { return config_; }

    static bool isHeaderRow(const TableRow &row);
    static QString cellValueFor(const TableRow &row, const QString &label);
    // -1: a and b equal; compares numbers (commas removed) when both parse, else the texts.
    static int compareValues(const QString &a, const QString &b);

    // The cells of the row shown at a model row, without making a row of a source: every row a
    // source makes has the cells of its first.
    int cellsInRow(int modelRow) const;
    int headerOffset() const { return headerOffset_; }
    int dataRowCount() const { return total_ - headerOffset_; }
    bool showsEmptyLabelsRow() const { return total_ > 0 && dataRowCount() == 0; }
    const QStringList &visibleLabels() const { return labels_; }
    const QList<int> &visiblePositions() const { return positions_; }
    bool hasCheckColumn() const { return !config_.hideCheckboxes; }
    int firstLabelColumn() const { return hasCheckColumn() ? 1 : 0; }
    int actionsColumn() const { return config_.showActions ? firstLabelColumn() + int(labels_.size()) : -1; }
    // The label index of a model column, or -1 for the check and actions columns.
    int labelIndexOf(int column) const;

    // Data row (0-based, header excluded) shown at a model row; -1 for the empty-labels row.
    int dataRowAt(int modelRow) const;
    // The row's index in rows (header counted), as onRowTap and isRowEmphasized take it.
    int rowInRows(int modelRow) const;
    const TableRow *rowAt(int modelRow) const;
    QString valueAt(int modelRow, int labelIndex) const;
    // The tooltip of a cell when it is not empty and differs from the value.
    QString tooltipAt(const QModelIndex &index) const;

    const std::optional<QString> &sortLabel() const { return sortLabel_; }
    bool ascending() const { return ascending_; }
    // A tap on a label: the sorted column flips, another starts ascending.
    void toggleSort(const QString &label);
    void sortBy(std::optional<QString> label, bool ascending);

    bool flag(int dataRow) const { return dataRow >= 0 && dataRow < int(flags_.size()) && flags_[size_t(dataRow)]; }
    bool allSelected() const { return allSelected_; }
    void toggleFlag(int dataRow);
    void toggleAll();
    int flagCount() const { return int(flags_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void orderChanged();
    void selectionFlagsChanged();

private:
    void reset(Config config);
    void applySort();

    TableRows rows_;
    std::optional<TableRowSource> source_;
    int total_ = 0;
    // The rows a source made lately, by index; the oldest go first once the cache is full. A node
    // map, so that a row handed out stays in place while later ones are made.
    mutable std::unordered_map<int, TableRow> made_;
    mutable std::deque<int> madeOrder_;
    Config config_;
    int headerOffset_ = 0;
    int sourceCells_ = 0;
    QStringList labels_;
    QList<int> positions_;
    std::vector<int> order_;
    std::optional<QString> sortLabel_;
    bool ascending_ = true;
    std::vector<char> flags_;
    bool flagsSized_ = false;
    bool allSelected_ = false;
};

// Paints the cells: row colour (tint, else emphasis, else base), a bottom rule, one line of 14 px
// text with an ellipsis (bold when emphasised), check boxes, and the italic labels of an empty table.
class CompactCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CompactCellDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    QColor cellTextColor;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {56, 40}; }
    static QFont cellFont(bool bold = false);
};

// The header: bold labels with the sort arrow 4 px after them, the select-all box, a bottom rule.
class CompactHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CompactHeaderView(CompactTableModel *model, QWidget *parent = nullptr);
    QColor headerTextColor;
    static QFont labelFont();
    // The rectangle of the sort arrow in a section (empty when the section is not sorted).
    QRect arrowRect(int section) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    CompactTableModel *model_;
};

// A tappable row or cell with the click cursor; a tap calls the row callback.
class TableRowTapTarget : public AppTappable {
    Q_OBJECT
public:
    explicit TableRowTapTarget(QWidget *child, Callback onTap, QWidget *parent = nullptr);
};

// The table of the whole system. Desktop windows get a table view (plain, or lazy inside a box of
// maxHeight); narrower windows a list of label and value lines.
class POSCompactTable : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor headerTextColor;          // invalid: the strong text colour
        QColor cellTextColor;            // invalid: a muted grey
        QList<QPointer<QWidget>> rowWidgets;   // per data row
        QList<QPointer<QWidget>> cellWidgets;  // at row × cells-in-row + cell
        QList<QPointer<QWidget>> headerWidgets; // narrow layout: one per column of the first row
        double mobileLabelFlex = 1;
        double mobileValueFlex = 3;
        double mobileExtraFlex = 1;
        bool hideCheckboxes = false;
        bool showActions = false;
        bool forceHeader = false;
        QStringList visibleLabels;
        std::optional<double> maxHeight;
        std::function<void(int)> onRowTap;
        std::function<std::optional<bool>(int)> isRowEmphasized;
        bool sortable = false;
    };

    explicit POSCompactTable(QWidget *parent = nullptr);
    POSCompactTable(TableRows rows, Options options, QWidget *parent = nullptr);
    ~POSCompactTable() override;

    void setRows(TableRows rows);
    void setOptions(Options options);
    void setRowsAndOptions(TableRows rows, Options options);
    // Rows made as they are drawn, for a table of many rows; the column widths are measured over a
    // spread of at most a few hundred of them.
    void setRowSourceAndOptions(TableRowSource rows, Options options);
    const Options &options() const { return options_; }

    CompactTableModel *model() const { return model_; }
    QTableView *view() const { return view_; }
    CellTooltipController *tooltips() const { return tooltips_; }
    bool isLazy() const { return options_.maxHeight.has_value(); }
    bool showsMobileLayout() const { return mobileShown_; }
    // The measured natural widths and how often they were measured.
    const DesktopTableMetricsCache &metricsCache() const { return metrics_; }
    const QList<double> &naturalWidths() const { return natural_.naturalWidths; }
    // Copies the selected cells as tab-separated lines.
    QString selectionAsText() const;

    static QString emptyText();
    static QString proceduresText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void changeEvent(QEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void rebuild();
    void measureColumns();
    void calculateColumnWidths();
    void placeWidgets();
    void buildMobileTable();
    void onCellEntered(const QModelIndex &index);
    void onClicked(const QModelIndex &index);
    void onHeaderClicked(int section);
    QModelIndex tooltipIndex_;

    TableRows rows_;
    std::optional<TableRowSource> source_;
    TableRows measured_;  // with a source: the rows the widths are measured over
    Options options_;
    CompactTableModel *model_;
    QTableView *view_;
    CompactHeaderView *header_;
    CompactCellDelegate *delegate_;
    QLabel *emptyLabel_;
    QScrollArea *mobile_;
    QStackedLayout *stack_;
    CellTooltipController *tooltips_;
    DesktopTableMetricsCache metrics_;
    DesktopTableMetrics natural_;
    bool mobileShown_ = false;
    bool mobileDirty_ = true;
};

// The padded table of report and point-of-sale panels: on narrow windows a select-all box heads
// the first column and the table has 16 of padding at the start, end and bottom.
class TableSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::optional<bool> selectAllValue;
        std::function<void(bool)> onSelectAll;
        double mobileLabelFlex = 6;
        double mobileValueFlex = 6;
        double mobileExtraFlex = 1.2;
        POSCompactTable::Options table;  // passed through
    };
    explicit TableSection(TableRows rows, QWidget *parent = nullptr);
    TableSection(TableRows rows, Args args, QWidget *parent = nullptr);
    // Rows made as they are drawn (see POSCompactTable::setRowSourceAndOptions).
    TableSection(TableRowSource rows, Args args, QWidget *parent = nullptr);
    POSCompactTable *table() const { return table_; }
    void setRows(TableRows rows);
    void setRowSource(TableRowSource rows);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void build();
    void apply();
    TableRows rows_;
    std::optional<TableRowSource> source_;
    Args args_;
    POSCompactTable *table_;
    bool desktop_ = true;
    bool applied_ = false;
};
