#pragma once

#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"
#include "models/reports/general_employee_report_model.h"
#include "models/reports/profit_breakdown_data.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The general employee report's controller: every employee of the pharmacy with the sales of period 1,
// an optional period 2 to compare with, the search over the rows, the chart points and the profit
// bundle of period 1. Loads need the employees report right; a load started later wins over an older
// one still running, and only the newest period's profit bundle is kept.
class GeneralEmployeeReportController : public ReportDataController {
    Q_OBJECT
public:
    using Day = std::optional<QDate>;
    using Dates = std::optional<QDateTime>;
    using FetchReports = std::function<QCoro::Task<QList<GeneralEmployeeReportModel>>(Day from, Day to)>;
    using FetchProfitBundle = std::function<QCoro::Task<ProfitBreakdownData>(Day from, Day to)>;
    using Bundle = std::shared_ptr<const ProfitBreakdownData>;

    explicit GeneralEmployeeReportController(QObject *parent = nullptr);
    // The data sources, given at construction (tests pass their own).
    GeneralEmployeeReportController(FetchReports reports, FetchProfitBundle profitBundle, QObject *parent = nullptr);

    Observable<QString> &error = errorMessage;
    Observable<QString> searchQuery;
    Observable<QList<GeneralEmployeeReportModel>> employees;
    Observable<QList<GeneralEmployeeReportModel>> allEmployees;
    Observable<EmployeeDateRange> range{EmployeeDateRange::allTime()};
    Observable<std::optional<EmployeeDateRange>> compareRange;
    Observable<QMap<QString, double>> compareSalesById;
    Observable<QList<GeneralEmployeeReportModel>> compareEmployees;
    Observable<double> salesTotal{0.0};
    Observable<double> salesTotalB{0.0};
    // The profit bundle of period 1; null until a load brought one.
    Observable<Bundle> profitBreakdown;
    Observable<bool> isProfitLoading{false};

    FetchReports _serviceReports;
    FetchProfitBundle _serviceProfitBundle;

    void onInit() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> loadProfitBreakdown();
    QCoro::Task<void> applyPreset(QString key);
    QCoro::Task<void> applyPeriods(Dates firstFrom, Dates firstTo, Dates secondFrom, Dates secondTo);
    QCoro::Task<void> resetPeriods();
    void onSearchChanged(const QString &text);
    void clearSearch();

    // "today", "thisWeek" (weeks start on Sunday), "thisMonth"; any other key gives all time.
    static EmployeeDateRange presetRange(const QString &key);
    static EmployeeDateRange _allTimeRange() { return EmployeeDateRange::allTime(); }
    // From the given day (1 January 2000 when absent) to the given day (today when absent), in the
    // order given, key "custom".
    static EmployeeDateRange _customRange(Dates from, Dates to);
    // None for all time, else the range's first and last day.
    static std::pair<Day, Day> boundsOf(const EmployeeDateRange &range);

    bool compareMode() const { return compareRange.get().has_value(); }
    int activeCount() const;
    std::optional<GeneralEmployeeReportModel> topPerformer() const { return _topOf(allEmployees.get()); }
    std::optional<GeneralEmployeeReportModel> topPerformerB() const { return _topOf(compareEmployees.get()); }
    // The first n employees of period 1 who sold (net sales above 0).
    QList<EmployeeSalesPoint> chartPoints(int n) const;
    // At most eight employees of period 1 who sold in either period, by period-1 net sales, then period 2.
    QList<EmployeeComparePoint> comparePoints() const;
    std::optional<EmployeeProfitRow> profitFor(const QString &employeeId) const;
    QList<InvoiceProfitRow> invoicesOf(const QString &employeeKey) const;

    static std::optional<GeneralEmployeeReportModel> _topOf(const QList<GeneralEmployeeReportModel> &rows);

protected:
    void _clearData() override;

private:
    void _applySearchFilter();
    void _clearRows();

    int profitGeneration_ = 0;
};
