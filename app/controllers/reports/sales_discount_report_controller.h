/*
 * Holds one loaded discount report in observables and derives the chart data and the selected row
 * from them at each call. The bars, titles, names and axis top all come from employeeDiscounts
 * through the base class's static helpers, so they agree in order and count, also when the list is
 * empty.
 */
#pragma once

#include "controllers/reports/sales_report_controller_base.h"
#include "models/reports/report_chart_data.h"
#include "models/reports/sales_discount_report_data_model.h"

#include <QCoroTask>

// The sales discount report of the selected pharmacy for its screen: range, payment-method filter,
// summary, the discounted sales and the five employees who gave the most discount.
class SalesDiscountReportController : public SalesReportControllerBase {
    Q_OBJECT
public:
    explicit SalesDiscountReportController(QObject *parent = nullptr);

    // Where the report comes from: ReportsService.getSalesDiscountReport unless replaced.
    std::function<QCoro::Task<SalesDiscountReportDataModel>(std::optional<QDate> from, std::optional<QDate> to,
                                                            std::optional<QStringList> tokens)>
        fetchReport;

    Observable<SalesDiscountSummaryModel> summary;
    Observable<QList<SalesDiscountRowModel>> rows;
    Observable<QList<SalesChartPointModel>> employeeDiscounts;
    // May lie outside the rows, since currentRow() clamps it: with 3 rows, 7 gives the last row
    // and -1 the first.
    Observable<int> selectedIndex{0};

    void onInit() override;
    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyDateFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods);
    QCoro::Task<void> resetFilters();

    // A largest discount of 50 puts the axis top at 60.
    double discountMaxY() const { return _resolveMaxY(employeeDiscounts.get()); }
    QStringList discountBottomTitles() const { return _bottomTitles(employeeDiscounts.get()); }
    QStringList discountBottomNames() const { return _bottomNames(employeeDiscounts.get()); }
    QList<BarChartGroupData> discountBarGroups() const { return _barGroups(employeeDiscounts.get(), kDiscountColor); }
    LegendItemData discountLegend() const;
    std::optional<SalesDiscountRowModel> currentRow() const { return clampedRow(rows.get(), selectedIndex.get()); }

    // Read as alpha, red, green, blue, so it is opaque. Bars and legend share it and must keep
    // matching.
    static inline const QColor kDiscountColor = QColor::fromRgba(0xFFF4A261);

protected:
    void _clearData() override;

private:
    // clearOnFailure chooses whether a failed load empties the report shown or leaves it in place
    // beside the error text.
    QCoro::Task<void> _load(std::optional<QDate> from, std::optional<QDate> to, bool clearOnFailure);
};
