#pragma once

#include "controllers/reports/party_statement_side.h"
#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"
#include "models/reports/general_supplier_report_models.h"
#include "models/reports/party_date_range.h"
#include "models/reports/party_statement_data.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One supplier of the comparison chart: its net purchases in range A and in range B and its label.
struct SupplierComparePoint {
    double purchasesA = 0;
    double purchasesB = 0;
    QString supplierId;
    QString supplierName;
};

// The general supplier report's controller: every supplier with its net purchases over the report
// range and its balance, the range totals, the chart points, an optional second range to compare
// with, and the statement half that the party statement screen binds to. Loads need the suppliers
// report right; a load started later wins over an older one still running.
class GeneralSupplierReportController : public ReportDataController, public PartyStatementSide<SupplierStatementData> {
    Q_OBJECT
public:
    using Dates = std::optional<QDateTime>;
    using FetchSuppliers = std::function<QCoro::Task<QList<SupplierListItemModel>>(QDate, QDate)>;
    using FetchSummary = std::function<QCoro::Task<GeneralSupplierSummaryModel>(QDate, QDate)>;
    using FetchPoints = std::function<QCoro::Task<QList<SupplierPurchasePointModel>>(QDate, QDate)>;

    explicit GeneralSupplierReportController(QObject *parent = nullptr);

    // The data sources; replaced in tests.
    FetchSuppliers fetchSuppliers;
    FetchSummary fetchSummary;
    FetchPoints fetchPoints;

    Observable<QString> &error = errorMessage;
    Observable<QList<SupplierListItemModel>> suppliers;
    Observable<QString> listSearch;
    Observable<GeneralSupplierSummaryModel> summaryA{GeneralSupplierSummaryModel::zero};
    Observable<std::optional<GeneralSupplierSummaryModel>> summaryB;
    Observable<SupplierDateRange> rangeA{SupplierDateRange::allTime()};
    Observable<std::optional<SupplierDateRange>> rangeB;
    Observable<QList<SupplierPurchasePointModel>> pointsA;
    Observable<QList<SupplierPurchasePointModel>> pointsB;
    Observable<double> totalA{0.0};
    Observable<double> totalB{0.0};

    void onInit() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyPresetA(QString key);
    QCoro::Task<void> applyPeriods(Dates from, Dates to, Dates secondFrom, Dates secondTo);
    QCoro::Task<void> resetPeriods();

    static SupplierDateRange presetRange(const QString &key) { return SupplierDateRange::preset(key); }
    // From the given day (1 January 2000 when absent) to the given day (today when absent), in the
    // order given, key "custom".
    static SupplierDateRange _customRange(Dates from, Dates to);

    QString setListSearch(const QString &text);
    // The suppliers whose display name holds the trimmed search text in any letter case.
    QList<SupplierListItemModel> filteredSuppliers() const;
    bool compareMode() const { return rangeB.get().has_value(); }
    // At most ten suppliers of both ranges, largest range A purchases first.
    QList<SupplierComparePoint> comparePoints() const;
    static QList<SupplierComparePoint> comparePointsOf(const QList<SupplierPurchasePointModel> &a,
                                                      const QList<SupplierPurchasePointModel> &b);

    const std::optional<QString> &statementSupplierId() const { return statementPartyId; }
    const QString &statementSupplierName() const { return statementPartyName; }

protected:
    PartyDateRange reportRange() const override { return rangeA.get(); }
    QString statementContext() const override;
    void _clearData() override;

private:
    QCoro::Task<void> _loadSuppliersAndSummary();
    QCoro::Task<void> _loadCharts();

    int chartGeneration_ = 0;
};
