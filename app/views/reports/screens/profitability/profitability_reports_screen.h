#pragma once

#include "core/widgets/period_filter_dialog.h"
#include "models/reports/profit_breakdown_data.h"
#include "models/reports/profit_grain.h"
#include "views/reports/widgets/profit_derivation.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;
class ReportPageFrame;

enum class _PeriodPreset { daily, weekly, monthly, yearly, custom };

// The Saturday-to-Friday week that contains the day: (Saturday, Friday).
std::pair<QDate, QDate> profitabilityWeekOf(const QDate &day);

// What one load brought; never changed after it is made.
struct _ProfitabilityViewData {
    ProfitabilityReportSummaryModel summary;
    std::optional<ProfitabilityReportSummaryModel> compareSummary;
    std::optional<QList<ProfitBucketPoint>> seriesA;
    std::optional<QList<ProfitBucketPoint>> seriesB;
    std::optional<ProfitGrain> grain;
    std::optional<ProfitBreakdownData> breakdown;
};

// The profitability report: for period 1 (and an optional period 2 to compare) the thirteen key
// figures, the derivation from sales value to final net profit, the profit trend, the day and
// employee breakdowns and the chart of the summary figures, behind the profitability report right
// and the right to see cost prices.
class ProfitabilityReportsScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    using Dates = std::optional<QDate>;
    // The profit bundle of a range (whole, or only its figures), with the series of the grain when one
    // is given; a failure is thrown.
    using BundleLoader =
        std::function<QCoro::Task<ProfitBreakdownData>(Dates from, Dates to, std::optional<ProfitGrain> grain, ProfitBundleParts parts)>;
    static BundleLoader &bundleLoader();
    // Whether the acting user may open the report; read at start, at every operator change and at
    // the start of every load.
    static std::function<bool()> &accessCheck();

    explicit ProfitabilityReportsScreen(QWidget *parent = nullptr);
    ~ProfitabilityReportsScreen() override;

    void readRoleGates() override;

    // The dates of a preset on the given day; custom gives none.
    static std::optional<std::pair<QDate, QDate>> presetRange(_PeriodPreset preset, const QDate &today);
    static std::optional<ProfitGrain> _seriesGrain(std::optional<_PeriodPreset> preset, Dates from, Dates to);
    // The derivation lines of a summary; the excluded-sales line runs onExcludedTap.
    static QList<ProfitStep> _summarySteps(const ProfitabilityReportSummaryModel &summary,
                                           std::function<void()> onExcludedTap = {});
    static QString _formatMoney(double amount);
    static QString title();

    void _applyPreset(_PeriodPreset preset);
    void _recompute();
    QCoro::Task<void> _openFilterDialog();
    // What the period dialog's answer does: none changes nothing, a reset clears the period.
    void applyFilterResult(const std::optional<PeriodFilterResult> &result);
    QCoro::Task<_ProfitabilityViewData> _loadViewData();

    std::optional<_PeriodPreset> preset() const { return preset_; }
    Dates from() const { return from_; }
    Dates to() const { return to_; }
    Dates secondFrom() const { return secondFrom_; }
    Dates secondTo() const { return secondTo_; }
    // Also while the sections below the figures are still to be placed (see _buildCards).
    bool isLoading() const { return loading_ || sectionsPending_; }
    bool hasFuture() const { return hasFuture_; }
    const std::optional<_ProfitabilityViewData> &viewData() const { return data_; }
    const std::optional<QString> &errorText() const { return error_; }
    bool syncing() const { return syncing_; }
    bool canView() const { return canView_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _watchSyncState();
    void onSyncChanged();
    void startLoad();
    QCoro::Task<void> runLoad(int generation);
    void denyAccess();
    void rebuild();
    QWidget *chipRow(QWidget *parent);
    QWidget *errorState(QWidget *parent);
    QWidget *_buildCards(const _ProfitabilityViewData &data, QWidget *parent);
    void _placeSections(QWidget *body, const _ProfitabilityViewData &data);
    void openItemsWithoutCost(const ProfitabilityReportSummaryModel &summary);

    std::optional<_PeriodPreset> preset_;
    Dates from_, to_, secondFrom_, secondTo_;
    bool hasFuture_ = false;
    bool loading_ = false;
    bool sectionsPending_ = false;
    int placements_ = 0; // rebuilds: only the newest body places its sections
    std::optional<_ProfitabilityViewData> data_;
    std::optional<QString> error_;
    int generation_ = 0;
    bool syncing_ = false;
    bool canView_ = false;
    ReportPageFrame *frame_ = nullptr;
    QWidget *content_ = nullptr;
};
