#pragma once

#include "controllers/reports/supplier_sell_through_controller.h"
#include "core/utils/coalesced_call.h"
#include "models/reports/supplier_sell_through_model.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CustomReportMovementLowerSection;
class MyTextField;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The eight columns of the goods-movement table and export, in the active language.
QStringList supplierSellThroughColumns();
// A share (1 is everything) as a percentage with at most one decimal: 0.5 "50%", 1/3 "33.3%".
QString sellThroughPercent(double share);
// The eight cells of a row: name and barcode ("-" when empty), the five quantities, the sold share.
QStringList supplierSellThroughCells(const SupplierSellThroughRowModel &row);
// Every row in the order, as cells.
QList<QStringList> supplierSellThroughExportRows(const QList<SupplierSellThroughRowModel> &rows, SupplierSellThroughSort order);
// "Supplier goods movement - name - All time" without days, else "… - name (from - to)".
QString supplierSellThroughExportTitle(const std::optional<QDate> &from, const QString &supplierName, const std::optional<QDate> &to);

// The supplier page's goods-movement tab: what became of the goods the supplier delivered in the
// chosen period, the supplier's payments against them, and one row per product with search, four
// orders and export. Owns its controller; keeps its state while the other tab is shown.
class SupplierSellThroughTab : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    SupplierSellThroughTab(QString supplierId, QString supplierName, QWidget *parent = nullptr);
    ~SupplierSellThroughTab() override;

    const QString supplierId;
    const QString supplierName;

    void readRoleGates() override;
    SupplierSellThroughController *controller() const { return controller_; }
    SupplierSellThroughSort sort() const { return sort_; }
    void setSort(SupplierSellThroughSort order);
    bool canExport() const { return canExport_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    MyTextField *searchField() const { return searchField_; }
    // The rows the desktop table shows now: sorted, narrowed by the search.
    const QList<SupplierSellThroughRowModel> &shownRows() const { return shown_; }

    QCoro::Task<void> _openPeriodDialog();
    QCoro::Task<void> _handleExport(QString kind);

    // When set, the data source of every tab made from then on.
    static SupplierSellThroughController::Fetch &sourceForTests();
    // How "Sold" is counted: the oldest stock of a product goes first, whoever delivered it.
    static QString _fifoNote();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redraw();
    void _onSearchChanged();
    void updateNote();
    QWidget *_periodControls(QWidget *parent);
    QWidget *_summaryCards(QWidget *parent);
    QWidget *_sortButton(QWidget *parent);
    void addDesktopRows(QVBoxLayout *column, QWidget *content);
    void addCards(QVBoxLayout *column, QWidget *content);
    std::function<void()> periodDialogAction();
    std::function<void(const QStringList &)> columnsAction();

    SupplierSellThroughController *controller_ = nullptr;
    MyTextField *searchField_ = nullptr;
    QWidget *searchRow_ = nullptr;
    QHBoxLayout *searchLine_ = nullptr;
    QPointer<QWidget> searchSort_;
    QStringList selectedColumns_;
    SupplierSellThroughSort sort_ = SupplierSellThroughSort::soldShareLow;
    bool canExport_ = false;
    QList<SupplierSellThroughRowModel> sorted_;
    QList<SupplierSellThroughRowModel> shown_;
    QPointer<CustomReportMovementLowerSection> lower_;
    QPointer<QLabel> note_;
    QVBoxLayout *root_ = nullptr;
    QWidget *busy_ = nullptr;
    QWidget *page_ = nullptr;
    std::optional<bool> builtDesktop_;
    CoalescedCall redrawLater_{this, [this] { redraw(); }};
};
