#pragma once

#include "controllers/reports/sales_report_controller_base.h"
#include "models/reports/report_chart_data.h"
#include "models/reports/sales_return_report_data_model.h"

#include <QCoroTask>

#include <algorithm>

// The sales return report of the selected pharmacy for its screen: range, payment-method filter,
// summary, return rows, the most returned products and the return value per employee.
class SalesReturnReportController : public SalesReportControllerBase {
    Q_OBJECT
public:
    explicit SalesReturnReportController(QObject *parent = nullptr);

    // Where the report comes from: ReportsService.getSalesReturnReport unless replaced.
    std::function<QCoro::Task<SalesReturnReportDataModel>(std::optional<QDate> from, std::optional<QDate> to,
                                                            std::optional<QStringList> tokens)>
        fetchReport;

    Observable<SalesReturnSummaryModel> summary;
    Observable<QList<SalesReturnRowModel>> rows;
    Observable<QList<SalesChartPointModel>> mostReturnedItems;
    Observable<QList<SalesChartPointModel>> employeeReturns;
    Observable<int> selectedIndex{0};

    void onInit() override;
    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyDateFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods);
    QCoro::Task<void> resetFilters();

    double employeeReturnsMaxY() const { return _resolveMaxY(employeeReturns.get()); }
    QStringList employeeReturnsBottomTitles() const { return _bottomTitles(employeeReturns.get()); }
    QStringList employeeReturnsBottomNames() const { return _bottomNames(employeeReturns.get()); }
    QList<BarChartGroupData> employeeReturnsBarGroups() const { return _barGroups(employeeReturns.get(), kEmployeeColor); }
    LegendItemData employeeReturnsLegend() const;
    // The return rate by employee: each of those employees' share of the return value of the
    // period, in percent (none where the period returned nothing), and the top of its axis.
    QList<SalesChartPointModel> employeeReturnRates() const;
    double employeeReturnRatesMaxY() const { return std::min(100.0, _resolveMaxY(employeeReturnRates())); }
    QList<BarChartGroupData> employeeReturnRateBarGroups() const { return _barGroups(employeeReturnRates(), kEmployeeColor); }
    double mostReturnedMaxY() const { return _resolveMaxY(mostReturnedItems.get()); }
    QStringList mostReturnedBottomTitles() const { return _bottomTitles(mostReturnedItems.get()); }
    QStringList mostReturnedBottomNames() const { return _bottomNames(mostReturnedItems.get()); }
    QList<BarChartGroupData> mostReturnedBarGroups() const { return _barGroups(mostReturnedItems.get(), kMostReturnedColor); }
    LegendItemData mostReturnedLegend() const;
    std::optional<SalesReturnRowModel> currentRow() const { return clampedRow(rows.get(), selectedIndex.get()); }

    static inline const QColor kEmployeeColor = QColor::fromRgba(0xFFEF4444);
    static inline const QColor kMostReturnedColor = QColor::fromRgba(0xFFF4A261);

protected:
    void _clearData() override;

private:
    QCoro::Task<void> _load(std::optional<QDate> from, std::optional<QDate> to, bool clearOnFailure);
};
