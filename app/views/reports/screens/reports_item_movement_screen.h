#pragma once

#include "core/utils/coalesced_call.h"
#include "core/utils/item_report_sorts.h"
#include "models/reports/item_movement_report_models.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ItemMovementReportController;
class QGridLayout;
class QVBoxLayout;

// The export rows of the items movement report: one per product in the sort's order, the name and
// the three quantities.
QList<QStringList> itemMovementExportRows(const QList<ItemMovementSummaryModel> &rows, const ItemMovementSort &sort);

// The items movement report of the pharmacy: four totals, the quantities chart of the current week,
// month or year, the transaction types donut and a card per product, with a date filter and export.
class ReportsItemMovementScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit ReportsItemMovementScreen(ItemMovementReportController *controller = nullptr, QWidget *parent = nullptr);
    ~ReportsItemMovementScreen() override;

    void readRoleGates() override;
    QCoro::Task<void> _handleExport(QString kind);
    void openFilterDialog();
    // Applies the filter fields as "Apply Filter" does (text that is no date counts as no bound).
    QCoro::Task<void> applyFilter();
    QCoro::Task<void> resetFilter();

    static QStringList periodOptions();
    static QString _selectedChartLabel(const QString &key);
    static QString _chartPeriodValueFromLabel(const QString &text);
    static QStringList columns();
    // The cards of the rows in the sort's order, made as the list asks for them.
    // With ranks, the names are compared through the ranks kept there (see ItemNameRanks).
    static ReportCardList::CardSource cards(const QList<ItemMovementSummaryModel> &rows, const ItemMovementSort &sort,
                                            ItemNameRanks<ItemMovementSummaryModel> *ranks = nullptr);

    DateTextController &fromField() { return from_; }
    DateTextController &toField() { return to_; }
    void setSort(const ItemMovementSort &sort);
    bool exportGate() const { return canExport_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void scheduleRender();
    QWidget *quantitiesChart();
    void renderQuantities();
    QWidget *tilesGrid();
    // What the rest of a load changed (the totals and the chart), drawn again in place.
    void renderFilled();
    // The card list is on screen over the loaded rows; they are given to it anew in the sort's order.
    bool showsCards() const;
    void refreshCards();

    QPointer<ItemMovementReportController> controller_;
    bool canExport_ = false;
    ItemMovementSort sort_;
    QStringList selectedColumns_;
    DateTextController from_;
    DateTextController to_;
    QVBoxLayout *content_ = nullptr;
    QWidget *body_ = nullptr;
    QPointer<QWidget> quantities_;
    QPointer<QWidget> tiles_;
    QPointer<QGridLayout> charts_;
    QPointer<ReportCardList> cardList_;
    // The ranks of the loaded rows' names, made on a worker as the rows arrive: a sort compares numbers.
    ItemNameRanks<ItemMovementSummaryModel> nameRanks_;
    CoalescedCall render_{this, [this] { render(); }};
};
