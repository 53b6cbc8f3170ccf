#pragma once

#include "views/reports/screens/categories/item_report_screen.h"

#include "core/utils/item_report_sorts.h"
#include "models/reports/reorder_point_report_model.h"

#include <QPointer>

#include "controllers/reports/reorder_point_report_controller.h"
#include "views/reports/widgets/report_card_list.h"

// Every product record against its reorder limit: the two counts, the stock-level chips, the order
// and export. The notification router presets the filters with "reorder:below_point" or
// "reorder:negative".
class ReorderPointItemsReport : public ItemReportScreen {
    Q_OBJECT
public:
    explicit ReorderPointItemsReport(QVariantMap arguments = {}, QWidget *parent = nullptr);

    static QStringList columns();
    // What each of the two cards counts of the listed records (the list shows every record with its
    // status): the card's tooltip and the caption under the cards.
    static QString _reorderCardNote();
    static QString _outOfStockCardNote();
    static QString _listNote(int shown, int all);
    ReorderPointSort sort() const { return sort_; }
    void setSort(ReorderPointSort sort);
    ReorderPointReportController *controller() const { return controller_; }
    ReportExportJob exportJob() const override;

protected:
    QString pageTitle() const override;
    void attach() override;
    void renderBody(QVBoxLayout *body) override;
    void frameRebuilt() override { kpis_ = nullptr; }

private:
    void _applyRouteFilter();

    QPointer<ReorderPointReportController> controller_;
    QPointer<QWidget> kpis_;
    ReorderPointSort sort_;
    // The rows' names ranked at their first sort: a later sort of the same rows compares no text.
    ItemNameRanks<ReorderPointReportModel> nameRanks_;
};

ItemSortKeys<ReorderPointReportModel> reorderPointSortKeys();
QString _statusLabel(ReorderStatus status);
QColor _statusColor(ReorderStatus status);
QList<QStringList> reorderPointExportRows(const QList<ReorderPointReportModel> &rows, ReorderPointSort sort);
