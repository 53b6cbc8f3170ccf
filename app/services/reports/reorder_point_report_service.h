#pragma once

#include "models/reports/reorder_point_report_model.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

// Each product record of the selected pharmacy against its reorder limit, and the counts of records
// to reorder and out of stock.
class _ReorderPointReportService {
public:
    _ReorderPointReportService() = delete;
    // By product name; empty without a selected pharmacy.
    static QCoro::Task<QList<ReorderPointReportModel>> getReorderPointItems();
    // "reorder": records at or below their limit (out-of-stock ones included); "outOfStock": records
    // at or below one unit. Both 0 without a selected pharmacy.
    static QCoro::Task<QMap<QString, int>> getReorderStatistics();
    static QString _itemsQuery();
    static QString _statisticsQuery();
};
