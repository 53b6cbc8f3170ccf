#pragma once

#include "controllers/reports/sales_report_controller_base.h"
#include "models/reports/report_chart_data.h"
#include "models/reports/sales_journal_entry.h"
#include "models/reports/sales_movement_report_data_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The sales movement report of the selected pharmacy for its screen: period A with its preset, the
// payment-method filter, an optional comparison period B, the journal of the rows and the chart data.
class SalesMovementReportController : public SalesReportControllerBase {
    Q_OBJECT
public:
    using Range = std::pair<std::optional<QDate>, std::optional<QDate>>;

    explicit SalesMovementReportController(QObject *parent = nullptr);

    Observable<SalesMovementSummaryModel> summary;
    Observable<SalesPaymentMethodsModel> paymentTotals;
    Observable<QList<SalesBankSliceModel>> bankSlices;
    Observable<QList<SalesMovementRowModel>> rows;
    Observable<QList<SalesJournalEntry>> journalEntries;
    Observable<QList<SalesChartPointModel>> employeeSeries;
    Observable<QString> presetKey{QStringLiteral("allTime")};
    Observable<QList<SalesChartPointModel>> seriesA;
    Observable<QList<SalesChartPointModel>> seriesB;
    Observable<std::optional<Range>> periodB;
    Observable<std::optional<SalesMovementSummaryModel>> summaryB;
    // The lines of the last load, only for the journal.
    QList<SalesMovementLineModel> lines;

    using Fetch = std::function<QCoro::Task<SalesMovementReportDataModel>(std::optional<QDate> from, std::optional<QDate> to,
                                                                          std::optional<QStringList> tokens, bool withLines)>;
    // Where the report comes from: ReportsService.getSalesMovementReport unless replaced. The whole at
    // once: the comparison's period B, and period A while fetchFirstRows or fetchInvoices is unset.
    Fetch fetchReport;
    // Period A without a comparison in three reads started at once (ReportsService's unless
    // replaced): the newest invoices, shown first with the filling flag on and the figures pending;
    // the figures; every invoice, which the journal then takes. Screens take the last two in place,
    // each at `filled`.
    Fetch fetchFirstRows;
    std::function<QCoro::Task<SalesMovementReportDataModel>(std::optional<QDate> from, std::optional<QDate> to,
                                                            std::optional<QStringList> tokens)>
        fetchFigures;
    Fetch fetchInvoices;
    // On while the invoices shown are the newest ones and the figures are still being read.
    Observable<bool> figuresPending{false};

    void onInit() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyDateFilter(std::optional<QDate> from, std::optional<QDate> to,
                                      QString labelKey = QStringLiteral("custom"),
                                      std::optional<QStringList> methods = std::nullopt);
    // "today", "thisWeek" (from the last Sunday), "thisMonth"; any other key is all time.
    QCoro::Task<void> applyPreset(QString key);
    QCoro::Task<void> applyPeriods(std::optional<QDate> from, std::optional<QDate> to, std::optional<QDate> secondFrom,
                                   std::optional<QDate> secondTo);
    QCoro::Task<void> resetPeriods();
    QCoro::Task<void> resetFilters();

    bool compareMode() const { return periodB.get().has_value(); }
    bool hasPeriodB() const { return compareMode() && summaryB.get().has_value(); }
    double totalA() const;
    double totalB() const;
    std::optional<SalesChartPointModel> peakDayA() const;
    QList<SalesChartPointModel> filledSeriesA() const;
    QList<SalesChartPointModel> filledSeriesB() const;
    double salesChartMaxY() const { return _resolveMaxY(employeeSeries.get()); }
    QList<BarChartGroupData> salesEmployeeBarGroups() const;
    LegendItemData salesEmployeeLegend() const;
    QStringList salesEmployeeBottomTitles() const { return _bottomTitles(employeeSeries.get()); }
    QStringList salesEmployeeBottomNames() const { return _bottomNames(employeeSeries.get()); }

    // Every day from the start to the end with the series' value or 0; the series unchanged when it is
    // empty or the span is negative or over 180 days. A missing bound takes the series' own first and
    // last days.
    static QList<SalesChartPointModel> _fill(const QList<SalesChartPointModel> &series, std::optional<QDate> from,
                                             std::optional<QDate> to);
    static inline const QColor kSalesColor = QColor::fromRgba(0xFF8979FF);

protected:
    void _clearData() override;

private:
    enum class _OnFailure { clearAll, keep };
    // Loads period A (with lines) and then period B; assigns each as it arrives while it is the newest;
    // a failure of period B is the failure of the load.
    QCoro::Task<bool> _loadA(std::optional<QDate> from, std::optional<QDate> to, _OnFailure onFailure);
    // The journal of a load, and whether it and the rows equal what is shown (compared off the UI
    // thread: hundreds of thousands of entries).
    struct _Built {
        QList<SalesJournalEntry> journal;
        QList<SalesJournalEntry> shownJournal;
        QList<SalesMovementRowModel> shownRows;
        bool sameJournal = false;
        bool sameRows = false;
    };
    // `made`: the journal the load made as it read (taken from it), else it is built here.
    static QCoro::Task<_Built> _journalOf(QList<SalesMovementRowModel> rows, QList<SalesMovementLineModel> lines,
                                          QList<SalesJournalEntry> shownJournal, QList<SalesMovementRowModel> shownRows,
                                          std::shared_ptr<QList<SalesJournalEntry>> made = {});
    void _assign(SalesMovementReportDataModel report, _Built built);
    // The invoices, lines and journal of a load alone (its figures stay).
    void _assignInvoices(QList<SalesMovementRowModel> newRows, QList<SalesMovementLineModel> newLines, _Built built);
    // The figures of a load alone.
    void _assignFigures(const SalesMovementReportDataModel &report);
    // Period A in the three reads of fetchFirstRows, fetchFigures and fetchInvoices, to the load's
    // end; false when it failed (the data cleared when asked, if nothing was shown yet) or another
    // load took over.
    QCoro::Task<bool> _loadInParts(int generation, std::optional<QDate> from, std::optional<QDate> to, bool clearOnFailure);
};
