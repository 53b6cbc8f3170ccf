#pragma once

#include "models/reports/expense_report_data_model.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <syncdb/connection.h>

#include <optional>

// The statements of the expenses report over the live expenses of the pharmacy; the conditions are
// the pharmacy's and the recording days' (see _ExpensesReportService::_buildExpenseDateFilter).
class ExpensesReportQueries {
public:
    ExpensesReportQueries() = delete;
    static QString buildSummary(const QString &conditions);
    static QString buildMonthlyTrend(const QString &conditions);
    static QString buildByName(const QString &conditions);
    static QString buildRows(const QString &conditions);
};

// The expenses report of the selected pharmacy: key figures, the months, the names and the list, the
// list read beside the other three. Filters on the day an expense was recorded, both ends included.
// Parameters of each statement: pharmacy, first day, last day. Without a pharmacy: an empty report.
class _ExpensesReportService {
public:
    _ExpensesReportService() = delete;
    using Dates = std::optional<QDate>;

    static QCoro::Task<ExpenseReportDataModel> getExpensesReportData(Dates from, Dates to);
    // The monthly run rate of the rows: each total spread over its own window (a monthly expense
    // over its month, a daily or one-off one on its day), the part inside the span summed, per 30
    // days of the span. The span is from..to; an open start is the rows' first window day, an open
    // end the later of their last window day and today. 0 without a day in the span.
    static double monthlyRunRate(const QList<ExpenseReportRowModel> &rows, Dates from, Dates to, QDate today);
    // The day conditions, one a line; their days ("yyyy-MM-dd") are appended to params.
    static QString _buildExpenseDateFilter(QVariantList &params, Dates from, Dates to);
    // The by-name rows (expense_name, total_amount) as the chart's points, largest first, shares of
    // the whole.
    static QList<ExpenseByNamePointModel> _byNamePoints(const syncdb::Rows &byName);
};
