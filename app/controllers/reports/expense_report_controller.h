#pragma once

#include "controllers/reports/report_data_controller.h"
#include "models/reports/expense_report_data_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The expenses report for its screen: the loaded data, the type and day filters, and the figures
// derived from them. Loads only with the right "reports_expenses". The type filter narrows only the
// shown rows; the summary, points and figures cover all types of the range.
class ExpenseReportController : public ReportDataController {
    Q_OBJECT
public:
    explicit ExpenseReportController(QObject *parent = nullptr);

    Observable<ExpenseReportSummaryModel> summary;
    Observable<QList<ExpenseReportRowModel>> allRows;
    Observable<QList<ExpenseReportRowModel>> filteredRows;
    Observable<QStringList> expenseTypes;
    Observable<QList<ExpenseMonthlyPointModel>> monthlyPoints;
    Observable<QList<ExpenseByNamePointModel>> byNamePoints;
    Observable<QString> typeFilter;
    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate;
    Observable<int> selectedIndex{0};

    // By default ReportsService::getExpensesReportData.
    std::function<QCoro::Task<ExpenseReportDataModel>(std::optional<QDate>, std::optional<QDate>)> fetchReport;

    void onInit() override;
    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyFilters(QString type, std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<void> resetFilters();
    void _applyExpenseTypeFilter();

    // The six largest names, and one more point with the given label for the rest.
    QList<ExpenseByNamePointModel> topByName(const QString &otherLabel) const;
    QList<ExpenseMonthlyPointModel> monthlyTrend() const;
    // The run rate of the period's expenses (all of its rows, as its totals), read by the service.
    double monthlyRunRate() const;
    double biggestExpenseAmount() const;
    QString biggestExpenseName() const;
    std::optional<ExpenseReportRowModel> currentRow() const;

protected:
    void _clearData() override;

private:
    // How a load ends: the first load empties everything on failure, a filter change keeps the
    // previous data; a reset shows every row.
    enum class Mode { first, filter, reset };
    QCoro::Task<void> _load(std::optional<QDate> from, std::optional<QDate> to, Mode mode);
};
