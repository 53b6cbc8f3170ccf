#pragma once

#include "controllers/reports/report_controller_base.h"
#include "models/reports/inventory_report_models.h"

#include <QCoroTask>
#include <QList>

// The stocktaking reports for their screen: the totals over the approved stocktakings and one card
// per stocktaking.
class InventoryReportController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit InventoryReportController(QObject *parent = nullptr);

    Observable<InventoryReportSummaryModel> summary;
    Observable<QList<InventoryReportCardModel>> cards;

    void onInit() override;
    QCoro::Task<void> loadAll();

protected:
    void _clearData() override;
};
