#pragma once

#include "models/reports/inventory_report_models.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The SQL of the stocktaking reports.
class InventoryReportQueries {
public:
    InventoryReportQueries() = delete;
    static QString buildCards();   // the pharmacy id
    static QString buildSummary(); // the pharmacy id twice
    static QString buildLines();   // the stocktaking id, the pharmacy id
    // The ids of those who counted a stocktaking, joined with ","; the stocktaking id.
    static QString buildCounters();
    // The names of the employees of count ids (one "?" each).
    static QString buildEmployeeNameMap(int count);
    static constexpr int kMaxIdsPerStatement = 400;
};

// The stocktakings of the selected pharmacy: one card each, the totals over the approved ones, and
// the counted lines of one stocktaking with the names of those who counted.
class _InventoryReportService {
public:
    _InventoryReportService() = delete;
    // Empty, or the empty summary, without a selected pharmacy.
    static QCoro::Task<QList<InventoryReportCardModel>> getInventoryReportCards();
    static QCoro::Task<InventoryReportSummaryModel> getInventoryReportSummary();
    static QCoro::Task<QList<InventoryReportProductModel>> getInventoryReportProducts(QString stocktakingId);
    // Employee id to user name; no query for no ids, batches of at most 400 ids.
    static QCoro::Task<QHash<QString, QString>> _getEmployeeNameMap(QStringList ids);
    // The ids of a stored value: a list, a JSON list text, or a comma-separated text.
    static QStringList _parseJsonIds(const QVariant &value);
};
