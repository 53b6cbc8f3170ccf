#pragma once

#include "controllers/reports/report_data_controller.h"
#include "models/reports/per_item_profit_report_data.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The per-item profitability report for its screen: the range, the loaded rows and the search over
// them. Loads only with the right "reports_profitability" and the right to see cost prices.
class PerItemProfitabilityReportController : public ReportDataController {
    Q_OBJECT
public:
    explicit PerItemProfitabilityReportController(QObject *parent = nullptr);

    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate;
    Observable<PerItemProfitSummaryModel> summary;
    Observable<QList<PerItemProfitRowModel>> rows;    // the visible rows
    Observable<QList<PerItemProfitRowModel>> allRows; // the loaded rows
    Observable<QString> searchText;
    Observable<int> selectedIndex{0};

    // By default ReportsService::getPerItemProfitabilityReport.
    std::function<QCoro::Task<PerItemProfitReportData>(std::optional<QDate>, std::optional<QDate>)> fetchReport;

    void onInit() override;
    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyDateFilter(std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<void> resetFilters();
    // Narrows the visible rows to the products whose name or barcode holds the text.
    void setSearchText(const QString &text);
    std::optional<PerItemProfitRowModel> currentRow() const;

protected:
    void _clearData() override;

private:
    QCoro::Task<void> _fetch();
    void _applySearch();
};
