#pragma once

#include "models/reports/current_item_report_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The current items query around a condition on organization_products (which may hold "?"
// placeholders). The stock sum takes one parameter of its own, the pharmacy id, after the condition's.
class CurrentItemReportQueries {
public:
    CurrentItemReportQueries() = delete;
    static QString buildCurrentItems(const QString &condition);
};

// Every live product record of the selected pharmacy with its catalogue data, stock and costs,
// ordered by product name (records whose product has not arrived yet first).
class _CurrentItemReportService {
public:
    _CurrentItemReportService() = delete;
    // The query of the live records of one pharmacy: two parameters, the pharmacy id twice.
    static QString buildCurrentItemsQuery();
    // The same over every other record: three parameters, the pharmacy id, the half (0 or 1) and the
    // pharmacy id again.
    static QString buildCurrentItemsHalfQuery();
    // Two lists each by name merged into one by name; of equal names the first list's come first.
    static QList<CurrentItemReportModel> mergeByName(const QList<CurrentItemReportModel> &first,
                                                     const QList<CurrentItemReportModel> &second);
    // Empty without a selected pharmacy.
    static QCoro::Task<QList<CurrentItemReportModel>> getCurrentItems();
};
