#pragma once

#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"
#include "models/reports/customer_movement_report_model.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// The customer movement report's controller: a customer found by a search that waits for a pause in
// the typing, that customer's orders, account summary and daily chart, optionally limited to a
// period. The report needs the customers report right; only the newest search and the newest report
// load fill their values.
class CustomerMovementReportController : public ReportDataController {
    Q_OBJECT
public:
    using FetchSearch = std::function<QCoro::Task<QList<CustomerMovementSearchModel>>(QString)>;
    using FetchReport = std::function<QCoro::Task<CustomerMovementReportData>(QString, std::optional<QDateTime>,
                                                                              std::optional<QDateTime>)>;

    explicit CustomerMovementReportController(QObject *parent = nullptr);
    ~CustomerMovementReportController() override;

    // The data sources; replaced in tests.
    FetchSearch fetchSearch;
    FetchReport fetchReport;
    // The pause after the last keystroke before a search runs.
    int searchDelayMs = 250;

    Observable<QString> &error = errorMessage;
    Observable<bool> isSearching{false};
    Observable<QString> searchQuery;
    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate; // the whole day included
    Observable<std::optional<CustomerMovementSearchModel>> selectedCustomer;
    Observable<QList<CustomerMovementSearchModel>> searchResults;
    Observable<QList<CustomerMovementOrderModel>> orders;
    Observable<QList<CustomerMovementChartPointModel>> chartPoints;
    Observable<CustomerMovementSummaryModel> summary{CustomerMovementSummaryModel::empty};
    Observable<int> currentOrderIndex{0};

    void onSearchChanged(const QString &text);
    QCoro::Task<void> selectCustomer(CustomerMovementSearchModel customer);
    QCoro::Task<void> loadSelectedCustomerReport();
    void clearSelection();
    QCoro::Task<void> applyDateFilter(std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<void> resetFilters();
    void onClose() override;

    // Each day's (discounts, order totals); (0, 0) without days.
    QList<QPointF> chartData() const;
    // Each day as "dd/MM"; "-" without days.
    QStringList chartBottomTitles() const;
    double chartMaxY() const;
    std::optional<CustomerMovementOrderModel> currentOrder() const;

    bool searchPending() const { return searchDebounce_.isActive(); }

protected:
    void _clearData() override { _clearLoadedReportData(); }

private:
    void _clearLoadedReportData();
    QCoro::Task<void> _runSearch(QString query);

    QTimer searchDebounce_;
    QString pendingQuery_;
    int searchSeq_ = 0;
};
