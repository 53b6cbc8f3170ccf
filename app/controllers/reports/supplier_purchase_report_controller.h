#pragma once

#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"
#include "models/reports/supplier_purchase_report_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The supplier purchase report's controller: the all-time purchase totals, every supplier's purchase
// row (all time, or narrowed by dates and one supplier), the name search over those rows and the
// sales / expenses / purchases chart of a period. Loads need the suppliers report right; of two
// overlapping row or chart loads only the later one fills its values.
class SupplierPurchaseReportController : public ReportDataController {
    Q_OBJECT
public:
    using Dates = std::optional<QDateTime>;
    using FetchSummary = std::function<QCoro::Task<SupplierPurchaseSummaryModel>()>;
    using FetchOptions = std::function<QCoro::Task<QList<SupplierPurchaseSearchModel>>()>;
    using FetchRows = std::function<QCoro::Task<QList<SupplierPurchaseListItemModel>>(Dates, std::optional<QString>, Dates)>;
    using FetchChart = std::function<QCoro::Task<QList<SupplierPurchaseChartPointModel>>(SupplierPurchaseChartPeriod)>;

    explicit SupplierPurchaseReportController(QObject *parent = nullptr);

    // The data sources; replaced in tests.
    FetchSummary fetchSummary;
    FetchOptions fetchOptions;
    FetchRows fetchRows;
    FetchChart fetchChart;

    Observable<QString> &error = errorMessage;
    Observable<bool> isRowsLoading{false};
    Observable<bool> isChartLoading{false};
    Observable<QString> searchQuery;
    Observable<Dates> fromDate;
    Observable<Dates> toDate;
    Observable<std::optional<SupplierPurchaseSearchModel>> selectedSupplier;
    Observable<SupplierPurchaseSummaryModel> summary{SupplierPurchaseSummaryModel::zero};
    Observable<SupplierPurchaseChartPeriod> chartPeriod{SupplierPurchaseChartPeriod::daily};
    Observable<SupplierPurchaseFilterMode> filterMode{SupplierPurchaseFilterMode::suppliers};
    Observable<QList<SupplierPurchaseSearchModel>> supplierOptions;
    Observable<QList<SupplierPurchaseSearchModel>> searchResults;
    Observable<QList<SupplierPurchaseListItemModel>> visibleRows;
    Observable<QList<SupplierPurchaseListItemModel>> initialRows;
    Observable<QList<SupplierPurchaseListItemModel>> baseRows;
    Observable<QList<SupplierPurchaseChartPointModel>> chartPoints;

    void onInit() override;

    QCoro::Task<void> loadInitialData();
    void onSearchChanged(const QString &text);
    void clearSearch();
    // The option is taken by value: it is often one of the search results this clears.
    void selectSearchSupplier(SupplierPurchaseSearchModel option);
    QCoro::Task<void> refreshChartPeriod(SupplierPurchaseChartPeriod period);
    QCoro::Task<void> applySuppliersFilter(Dates from, Dates to);
    QCoro::Task<void> applySingleSupplierFilter(Dates from, SupplierPurchaseSearchModel supplier, Dates to);
    void resetFilters();

    // Whether the report holds nothing to show: no totals, rows or chart points.
    bool isBlank() const;

protected:
    void _clearData() override;

private:
    QCoro::Task<void> _loadFilteredRows(Dates from, Dates to, std::optional<QString> supplierId);
    void _applySearchFilter();
    // Whether the report may be seen; when not, the data are emptied and the denial is the error.
    bool _allowed();

    int rowsGeneration_ = 0;
    int chartGeneration_ = 0;
};
