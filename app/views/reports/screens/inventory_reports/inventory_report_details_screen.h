#pragma once

#include "views/terminal/terminal_operator_chip.h"

#include "core/widgets/desktop_table_metrics.h"
#include "core/widgets/pos_compact_table.h"
#include "models/reports/inventory_report_models.h"
#include "views/reports/screens/categories/item_report_screen.h"

#include <QCoroTask>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QVBoxLayout;

// The counted lines of one stocktaking: a search by product name, one column choice shared by the
// column chooser and the export menu, the lines as a table on desktop and as cards otherwise, and
// a details view of one line.
class _InventoryReportDetailsScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QList<InventoryReportProductModel>>(QString stocktakingId)>;
    explicit _InventoryReportDetailsScreen(InventoryReportCardModel card, QWidget *parent = nullptr);
    ~_InventoryReportDetailsScreen() override;
    // Replaces the service's read of the lines in tests.
    static Loader &loaderForTests();

    void readRoleGates() override;
    QList<InventoryReportProductModel> _filteredProducts() const;
    // The indexes of the lines the search keeps, in their order.
    QList<int> _filteredIndexes() const;
    QStringList _tableColumns() const;
    QStringList _visibleColumns() const;
    TableRow _rowCells(const InventoryReportProductModel &line) const;
    TableRows _tableData(const QList<InventoryReportProductModel> &lines) const;
    QCoro::Task<void> _handleExport(QString kind);
    ReportExportJob exportJob() const;
    void _showProductDetails(const InventoryReportProductModel &line);
    // The two cards of the details view: "Basic Info" and "Financial Info" with their lines.
    QList<QPair<QString, QList<QPair<QString, QString>>>> detailCards(const InventoryReportProductModel &line) const;

    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(QStringList columns);
    bool loading() const { return loading_; }
    QLineEdit *searchField() const { return search_; }
    POSCompactTable *table() const { return table_; }
    QListView *cardsView() const { return cards_; }
    void openColumnsMenu();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> load();
    void rebuildToolbar();
    // The lines shown for the search; `rebuild` makes the table or cards anew (a language switch).
    void renderLines(bool rebuild = false);
    // The empty state of a search or a stocktaking without lines.
    QWidget *emptyState();
    const TableRow &cellsOf(int line) const;
    const QList<TableRow> &cachedCells() const;
    TableRow headerRow() const;
    TableRowSource tableSourceOf(const QList<int> &indexes);
    POSCompactTable::Options tableOptions() const;
    // The table's height: the page below the search row, at least 260 px.
    int tableHeight() const;

    InventoryReportCardModel card_;
    QList<InventoryReportProductModel> _products;
    QStringList _selectedColumns;
    bool _canViewCostPrices = true;
    bool _canExportReports = false;
    bool loading_ = true;
    QString error_;
    bool started_ = false;
    bool desktop_ = false;
    QLineEdit *search_ = nullptr;
    QWidget *toolbarEnd_ = nullptr;
    QVBoxLayout *content_ = nullptr;
    POSCompactTable *table_ = nullptr;
    QWidget *empty_ = nullptr;
    QListView *cards_ = nullptr;
    QStandardItemModel *cardsModel_ = nullptr;
    QList<int> shownLines_;
    mutable QStringList lowerNames_;
    // The names joined in one text, where each begins, and the last searches with their lines.
    mutable QString joinedNames_;
    mutable std::vector<qsizetype> nameStarts_;
    mutable QList<QPair<QString, QList<int>>> recentSearches_;
    mutable QList<TableRow> cellCache_;
    mutable std::vector<bool> cellMade_;
    mutable QString cellKey_;
};
