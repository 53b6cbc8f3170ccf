/*
 * Loads the profitability figures of one period, or of two to compare, and shows them as cards, a
 * derivation and charts. A chip or the filter dialog stores the dates and calls startLoad; runLoad
 * awaits _loadViewData, stores the result or the error, and rebuild makes the whole content anew
 * from the stored state. Two counters keep late work out: generation_ for loads that were
 * overtaken, placements_ for sections still waiting for a body that was replaced. Access is
 * checked when the screen opens, when roles change and at each load. State has to be set before
 * rebuild is called, as nothing else updates the widgets.
 */
#include "views/reports/screens/profitability/profitability_reports_screen.h"

#include "bindings/registry.h"
#include "controllers/reports/report_data_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/error/app_errors.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/free_on_pool.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/report_tasks.h"
#include "services/reports_service.h"
#include "views/reports/screens/profitability/profit_charts.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/items_without_cost_sheet.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/profit_breakdown_sections.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_texts.h"
#include "views/reports/widgets/profit_view_parts.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <utility>

namespace {

// The default loader. The arguments are taken by value, so the suspended coroutine holds its own
// copies.
QCoro::Task<ProfitBreakdownData> bundleFromService(ProfitabilityReportsScreen::Dates from, ProfitabilityReportsScreen::Dates to,
                                                   std::optional<ProfitGrain> grain, ProfitBundleParts parts)
{
    co_return co_await ReportsService::getProfitBundle(from, to, grain, parts);
}

bool reportRight() { return ReportDataController::hasReportRight(QStringLiteral("reports_profitability"), true); }

// Drops the time of day; a missing or invalid moment means an open end. startOf is the way back,
// giving the filter dialog midnight of the stored day.
std::optional<QDate> dateOf(const std::optional<QDateTime> &at)
{
    if (!at || !at->isValid())
        return std::nullopt;
    return at->date();
}

std::optional<QDateTime> startOf(const std::optional<QDate> &day)
{
    if (!day)
        return std::nullopt;
    return QDateTime(*day, QTime(0, 0));
}

QString presetLabel(_PeriodPreset p)
{
    switch (p) {
    case _PeriodPreset::daily:
        return tx(u"يومي", u"Daily", u"Günlük");
    case _PeriodPreset::weekly:
        return tx(u"أسبوعي", u"Weekly", u"Haftalık");
    case _PeriodPreset::monthly:
        return tx(u"شهري", u"Monthly", u"Aylık");
    case _PeriodPreset::yearly:
        return tx(u"سنوي", u"Yearly", u"Yıllık");
    case _PeriodPreset::custom:
        break;
    }
    return tx(u"مخصص", u"Custom", u"Özel");
}

// Fixed keys for the chips' object names, which must not change with the language as presetLabel
// does.
const char *presetKey(_PeriodPreset p)
{
    switch (p) {
    case _PeriodPreset::daily:
        return "daily";
    case _PeriodPreset::weekly:
        return "weekly";
    case _PeriodPreset::monthly:
        return "monthly";
    case _PeriodPreset::yearly:
        return "yearly";
    case _PeriodPreset::custom:
        break;
    }
    return "custom";
}

// Frees the view data on a worker once the widgets deleted before it are gone: the sections of a body
// share its lists, and the last of them must not go on the UI thread.
void freeAfterDeletedWidgets(std::optional<_ProfitabilityViewData> data)
{
    // No figures were on show, as on the first load or after one that failed.
    if (!data)
        return;
    freeAfterDeletedWidgets(std::move(*data));
}

} // namespace

std::pair<QDate, QDate> profitabilityWeekOf(const QDate &day)
{
    // Weeks run from Saturday to Friday. Qt counts Monday as 1, so Wednesday gives (3 + 1) % 7 = 4
    // days back to Saturday, Saturday itself gives 0 and Friday 6.
    const int offset = (day.dayOfWeek() + 1) % 7;
    const QDate start = day.addDays(-offset);
    return {start, start.addDays(6)};
}

// Returns a reference to one loader shared by all screens; assigning to it changes the loads
// started from then on.
ProfitabilityReportsScreen::BundleLoader &ProfitabilityReportsScreen::bundleLoader()
{
    static BundleLoader load = bundleFromService;
    return load;
}

// Shared like the loader. The callers test the function before calling it, so an empty one means
// no access.
std::function<bool()> &ProfitabilityReportsScreen::accessCheck()
{
    static std::function<bool()> check = reportRight;
    return check;
}

QString ProfitabilityReportsScreen::title() { return tx(u"تقارير الربحية", u"Profitability Reports", u"Kârlılık Raporları"); }

QString ProfitabilityReportsScreen::_formatMoney(double amount) { return formatReportMoney(amount); }

// Both ends belong to the range. The custom choice has no range of its own and gives nothing,
// which _applyPreset takes as nothing to do.
std::optional<std::pair<QDate, QDate>> ProfitabilityReportsScreen::presetRange(_PeriodPreset preset, const QDate &today)
{
    switch (preset) {
    case _PeriodPreset::daily:
        return std::make_pair(today, today);
    case _PeriodPreset::weekly:
        return profitabilityWeekOf(today);
    case _PeriodPreset::monthly: {
        const QDate first(today.year(), today.month(), 1);
        // The day before the first of the next month, which is right for months of any length and
        // for December.
        return std::make_pair(first, first.addMonths(1).addDays(-1));
    }
    case _PeriodPreset::yearly:
        return std::make_pair(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    case _PeriodPreset::custom:
        break;
    }
    return std::nullopt;
}

// Decides whether there is a trend chart and how fine its buckets are. A single day has no trend,
// and neither has a state without a preset, as after a reset.
std::optional<ProfitGrain> ProfitabilityReportsScreen::_seriesGrain(std::optional<_PeriodPreset> preset, Dates from, Dates to)
{
    if (!preset)
        return std::nullopt;
    switch (*preset) {
    case _PeriodPreset::daily:
        return std::nullopt;
    case _PeriodPreset::weekly:
        return ProfitGrain::weekly;
    case _PeriodPreset::monthly:
        return ProfitGrain::monthly;
    case _PeriodPreset::yearly:
        return ProfitGrain::yearly;
    case _PeriodPreset::custom:
        break;
    }
    // A custom range needs both ends and more than one day. Up to 92 days between the ends it uses
    // the monthly grain, whose buckets are labelled by day; from 93 on the yearly one, labelled by
    // month.
    if (!from || !to || !(*to > *from))
        return std::nullopt;
    // Calendar days, so a daylight-saving change cannot shorten the count.
    return from->daysTo(*to) <= 92 ? ProfitGrain::monthly : ProfitGrain::yearly;
}

// Lists the steps from sales to net profit. Gross and net profit are taken from the summary, not
// added up here, so a new figure in the summary's result needs its own step or the list no longer
// adds up on screen.
QList<ProfitStep> ProfitabilityReportsScreen::_summarySteps(const ProfitabilityReportSummaryModel &s,
                                                            std::function<void()> onExcludedTap)
{
    QList<ProfitStep> out;
    out << ProfitStep{ProfitTexts::salesValue(), s.salesValue, ProfitStepKind::start, std::nullopt, {}};
    // Up to 0.005 either way counts as no excluded sales. Otherwise two steps are added: sales of
    // 1000 with 200 excluded show the 200 taken off and a subtotal of 800, from which the cost is
    // then subtracted.
    if (std::fabs(s.salesExcludedForMissingCost) > 0.005) {
        out << ProfitStep{ProfitTexts::salesWithoutCost(), s.salesExcludedForMissingCost, ProfitStepKind::subtract, std::nullopt,
                          std::move(onExcludedTap)};
        out << ProfitStep{ProfitTexts::salesWithKnownCost(), s.salesValue - s.salesExcludedForMissingCost, ProfitStepKind::subtotal,
                          std::nullopt, {}};
    }
    out << ProfitStep{ProfitTexts::costOfGoodsSold(), s.costOfGoods, ProfitStepKind::subtract,
                      FigureBases::label(_ProfitabilityReportService::kCostOfGoodsBasis), {}};
    out << ProfitStep{ProfitTexts::totalProfitFromInvoices(), s.profitFromInvoices, ProfitStepKind::subtotal, std::nullopt, {}};
    // Discounts, inventory and cash appear only when they are not zero; sales, cost, gross profit,
    // expenses and net profit are listed in every case.
    if (s.salesDiscount != 0)
        out << ProfitStep{ProfitTexts::salesDiscount(), s.salesDiscount, ProfitStepKind::subtract, std::nullopt, {}};
    if (s.invoiceSupplierDiscount != 0)
        out << ProfitStep{ProfitTexts::invoiceSupplierDiscount(), s.invoiceSupplierDiscount, ProfitStepKind::add, std::nullopt, {}};
    if (s.paymentSupplierDiscount != 0)
        out << ProfitStep{ProfitTexts::paymentSupplierDiscount(), s.paymentSupplierDiscount, ProfitStepKind::add, std::nullopt, {}};
    if (s.paymentCustomerDiscount != 0)
        out << ProfitStep{ProfitTexts::paymentCustomerDiscount(), s.paymentCustomerDiscount, ProfitStepKind::subtract, std::nullopt, {}};
    // Inventory and cash can go either way, so their sign goes to signedProfitStep instead of a
    // fixed add or subtract.
    const double inventory = s.inventoryIncrease + s.inventoryDecrease;
    if (inventory != 0)
        out << signedProfitStep(ProfitTexts::inventoryAdjustment(), inventory);
    const double cash = s.cashOver - s.cashShort;
    if (cash != 0)
        out << signedProfitStep(ProfitTexts::cashOverShort(), cash);
    out << ProfitStep{ProfitTexts::totalExpenses(), s.expenses, ProfitStepKind::subtract, std::nullopt, {}};
    out << ProfitStep{ProfitTexts::finalNetProfit(), s.finalNetProfit, ProfitStepKind::total, std::nullopt, {}};
    return out;
}

ProfitabilityReportsScreen::ProfitabilityReportsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfitabilityReportsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ReportPageFrame::Args args;
    args.title = title();
    args.section = args.title; // the crumb names the page under the reports section
    frame_ = new ReportPageFrame(args, this);
    outer->addWidget(frame_);
    content_ = new QWidget(frame_);
    content_->setObjectName(QStringLiteral("profitabilityContent"));
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    frame_->body()->addWidget(content_);
    frame_->body()->addStretch(1);

    // Access and sync state are read before the first rebuild, which chooses the content and the
    // banner from them. With access the screen opens on today's figures.
    canView_ = accessCheck() && accessCheck()();
    _watchSyncState();
    if (canView_)
        _applyPreset(_PeriodPreset::daily);
    else
        rebuild();
    // Comes last, once content_ and canView_, which readRoleGates works with, are in place.
    startOperatorScopedGates(this);
}

// Stopped in the destructor's body, while the members are still alive.
ProfitabilityReportsScreen::~ProfitabilityReportsScreen() { stopOperatorScopedGates(); }

// Acts only when the answer has changed, so a repeated call neither reloads nor redraws.
void ProfitabilityReportsScreen::readRoleGates()
{
    const bool allowed = accessCheck() && accessCheck()();
    if (allowed == canView_)
        return;
    canView_ = allowed;
    if (!allowed) {
        denyAccess();
        return;
    }
    // Nothing was loaded and no period is chosen, so access starts with today. Otherwise the
    // period from before the access was lost is still stored and is loaded again.
    if (!hasFuture_ && !preset_ && !from_ && !to_)
        _applyPreset(_PeriodPreset::daily);
    else
        _recompute();
}

// Clears the figures and the error but keeps the dates and the preset, so that readRoleGates can
// return to the same period.
void ProfitabilityReportsScreen::denyAccess()
{
    canView_ = false;
    ++generation_; // a load under way no longer paints
    loading_ = false;
    data_.reset();
    error_.reset();
    rebuild();
}

void ProfitabilityReportsScreen::_watchSyncState()
{
    // Without the controller the screen simply shows no sync changes.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DbInitializationController>())
        return;
    DbInitializationController &controller = Registry::instance().get<DbInitializationController>();
    syncing_ = controller.isSyncBannerVisible();
    connect(&controller, &DbInitializationController::changed, this, &ProfitabilityReportsScreen::onSyncChanged);
}

void ProfitabilityReportsScreen::onSyncChanged()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DbInitializationController>())
        return;
    // The signal may come for other changes, so only a flip of the banner's state counts. Its end
    // reloads, because the figures on show were read during the sync; its start only redraws to
    // bring up the notice.
    const bool now = Registry::instance().get<DbInitializationController>().isSyncBannerVisible();
    if (now == syncing_)
        return;
    const bool finished = syncing_ && !now;
    syncing_ = now;
    if (finished && canView_)
        _recompute();
    else
        rebuild();
}

// Choosing a preset also ends a comparison, since both second dates are cleared.
void ProfitabilityReportsScreen::_applyPreset(_PeriodPreset preset)
{
    const auto range = presetRange(preset, Clock::now().date());
    if (!range)
        return;
    from_ = range->first;
    to_ = range->second;
    secondFrom_.reset();
    secondTo_.reset();
    preset_ = preset;
    startLoad();
}

// Uses the dates already stored; a preset's range is not worked out again from today.
void ProfitabilityReportsScreen::_recompute() { startLoad(); }

// An earlier load is not cancelled, only overtaken: its number no longer matches generation_. If
// load 3 is running when load 4 starts, load 3 ends without touching the screen.
void ProfitabilityReportsScreen::startLoad()
{
    hasFuture_ = true;
    loading_ = true;
    error_.reset();
    const int generation = ++generation_;
    // The figures shown until now are not read while the load runs (the spinner takes the body's
    // place). They are freed off the UI thread once the load has shown its result: freed while its
    // reads run, their hundred thousand invoices would take the memory allocator from the load's
    // own workers.
    auto shown = std::make_shared<std::optional<_ProfitabilityViewData>>(std::exchange(data_, std::nullopt));
    // After data_ has been emptied and loading_ set, so the old body goes and the spinner is up
    // before the load starts.
    rebuild();
    QCoro::connect(runLoad(generation), this, [shown] { freeAfterDeletedWidgets(std::exchange(*shown, std::nullopt)); });
}

// The number is fixed at the start and compared after the wait. Failures end here as text in
// error_, which rebuild turns into the error state with its retry button.
QCoro::Task<void> ProfitabilityReportsScreen::runLoad(int generation)
{
    QPointer<ProfitabilityReportsScreen> self(this);
    std::optional<_ProfitabilityViewData> data;
    std::optional<QString> failure;
    try {
        data = co_await _loadViewData();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = tx(u"خطأ غير معروف", u"Unknown error", u"Bilinmeyen hata");
    }
    // self is tested first, because generation_ cannot be read once the screen is gone. An
    // overtaken load leaves loading_ alone, as it now belongs to the newer one.
    if (!self || generation != generation_)
        co_return;
    // _loadViewData has just read the access again; its empty result must not be shown as figures
    // of zero.
    if (!canView_) {
        denyAccess();
        co_return;
    }
    loading_ = false;
    if (failure) {
        AppErrors::report(*failure, QStringLiteral("ProfitabilityReport._loadViewData"));
        error_ = failure;
    } else {
        data_ = std::move(data);
    }
    rebuild();
}

// Copies dates, grain and loader into locals before the first wait. After it no member is used,
// since the dates may have changed or the screen may be gone by then.
QCoro::Task<_ProfitabilityViewData> ProfitabilityReportsScreen::_loadViewData()
{
    canView_ = accessCheck() && accessCheck()();
    if (!canView_)
        co_return _ProfitabilityViewData{};
    const Dates from = from_, to = to_, secondFrom = secondFrom_, secondTo = secondTo_;
    const std::optional<ProfitGrain> grain = _seriesGrain(preset_, from, to);
    // A trend needs a grain and both ends of the period; otherwise the loader is asked for figures
    // without a series.
    const bool withSeries = grain && from && to;
    const std::optional<ProfitGrain> grainA = withSeries ? grain : std::nullopt;
    BundleLoader load = bundleLoader();
    // Both periods are read at once: period 2's reads take the readers while period 1's figures are
    // put together. Each is awaited whatever the other brought: a running read is not left behind.
    // Of period 2 only the figures are shown: its invoices, employees and days are not made.
    const bool compared = secondFrom || secondTo;
    QCoro::Task<ReportTasks::Settled<ProfitBreakdownData>> first =
        ReportTasks::settle(load(from, to, grainA, ProfitBundleParts::whole));
    std::optional<QCoro::Task<ReportTasks::Settled<ProfitBreakdownData>>> second;
    // Period 2 takes the grain of period 1, whatever its own length, so the buckets of both lines
    // are of the same kind. With one end open it is still compared, but without a series.
    if (compared)
        second.emplace(ReportTasks::settle(
            load(secondFrom, secondTo, withSeries && secondFrom && secondTo ? grain : std::nullopt, ProfitBundleParts::figures)));
    ReportTasks::Settled<ProfitBreakdownData> settledA = co_await std::move(first);
    ReportTasks::Settled<ProfitBreakdownData> settledB;
    if (second)
        settledB = co_await std::move(*second);
    ReportTasks::FirstError failure;
    // Both results are taken before an error is raised; the error then reaches the catch blocks of
    // runLoad.
    ProfitBreakdownData a = failure.take(settledA);
    ProfitBreakdownData b = compared ? failure.take(settledB) : ProfitBreakdownData{};
    failure.raise();
    _ProfitabilityViewData data;
    data.summary = a.summary;
    data.seriesA = a.series;
    if (compared) {
        data.compareSummary = b.summary;
        data.seriesB = b.series;
        // Only period 2's figures are shown; what else it holds goes without stalling the screen.
        ReportTasks::freeOffThread(std::move(b));
    }
    if (withSeries)
        data.grain = grain;
    // Moved last, after the summary and the series have been copied out of it. Its presence also
    // tells _buildCards that a period was loaded.
    data.breakdown = std::move(a);
    co_return data;
}

QCoro::Task<void> ProfitabilityReportsScreen::_openFilterDialog()
{
    QPointer<ProfitabilityReportsScreen> self(this);
    const std::optional<QDateTime> from = startOf(from_), to = startOf(to_), secondFrom = startOf(secondFrom_),
                                   secondTo = startOf(secondTo_);
    const std::optional<PeriodFilterResult> result = co_await showPeriodFilterDialog(this, from, to, true, secondFrom, secondTo);
    // The screen can be closed while the dialog is open, so no member is used before this test.
    if (!self)
        co_return;
    applyFilterResult(result);
}

// No result means the dialog was left without a choice, and everything stays as it is.
void ProfitabilityReportsScreen::applyFilterResult(const std::optional<PeriodFilterResult> &result)
{
    if (!result)
        return;
    if (result->reset) {
        preset_.reset();
        from_.reset();
        to_.reset();
        secondFrom_.reset();
        secondTo_.reset();
        // A reset starts no load. loading_ has to be cleared here and the generation raised,
        // because a load still running will be ignored and will not clear it. The screen then
        // shows zero figures with no chip selected.
        hasFuture_ = false;
        loading_ = false;
        error_.reset();
        data_.reset();
        ++generation_;
        rebuild();
        return;
    }
    from_ = dateOf(result->from);
    to_ = dateOf(result->to);
    secondFrom_ = dateOf(result->secondFrom);
    secondTo_ = dateOf(result->secondTo);
    // Set even if the dates equal those of a preset, so the custom chip is the one selected.
    preset_ = _PeriodPreset::custom;
    startLoad();
}

void ProfitabilityReportsScreen::changeEvent(QEvent *event)
{
    // The texts are translated while the widgets are made, so a new language needs a rebuild; the
    // figures come from data_ without a new load. The test on content_ leaves out events that come
    // before it exists.
    if (event->type() == QEvent::LanguageChange && content_) {
        frame_->retitle(title(), title(), std::nullopt);
        rebuild();
    }
    QWidget::changeEvent(event);
}

QWidget *ProfitabilityReportsScreen::chipRow(QWidget *parent)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPointer<ProfitabilityReportsScreen> self(this);
    for (_PeriodPreset p : {_PeriodPreset::daily, _PeriodPreset::weekly, _PeriodPreset::monthly, _PeriodPreset::yearly,
                            _PeriodPreset::custom}) {
        // The custom chip only opens the dialog. It becomes selected once applyFilterResult has
        // set the preset, so leaving the dialog keeps the former chip.
        const bool custom = p == _PeriodPreset::custom;
        std::function<void()> tap = [self, p, custom] {
            if (!self)
                return;
            if (custom)
                QCoro::connect(self->_openFilterDialog(), self.data(), [] {});
            else
                self->_applyPreset(p);
        };
        row->addWidget(SalesPeriodReportParts::chip(presetLabel(p), preset_ == p, tap, strip,
                                                    QStringLiteral("profitabilityChip_") + QLatin1String(presetKey(p)), custom));
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("profitabilityChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(strip);
    scroll->setFixedHeight(strip->sizeHint().height() + 12);
    return scroll;
}

QWidget *ProfitabilityReportsScreen::errorState(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("profitabilityError"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(10);
    column->addWidget(ImageHelper::appSvgLabel(QStringLiteral("ntf_cancel"), profitRed(), 40, box), 0, Qt::AlignHCenter);
    auto *text = profitLabel(error_.value_or(QString()), 13, QFont::Medium, box, profitMainText());
    text->setObjectName(QStringLiteral("profitabilityErrorText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), box);
    retry->setObjectName(QStringLiteral("profitabilityRetry"));
    // Retries the same period, as an error leaves the dates and the preset untouched.
    connect(retry, &QPushButton::clicked, this, [this] { _recompute(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

void ProfitabilityReportsScreen::rebuild()
{
    // What the body replaced here still had to place is dropped.
    sectionsPending_ = false;
    ++placements_;
    // The constructor gave content_ a QVBoxLayout, which this cast depends on.
    auto *column = static_cast<QVBoxLayout *>(content_->layout());
    clearLayout(column);
    // The order of the tests matters: no access hides even the chips, a running load goes before
    // an error, and an error before the figures.
    if (!canView_) {
        column->addWidget(reportNoPermissionState(content_));
        return;
    }
    column->addWidget(chipRow(content_));
    column->addSpacing(8);
    if (loading_) {
        column->addSpacing(40);
        auto *spinner = new CustomLoadingWidget(36, QColor(), content_);
        spinner->setObjectName(QStringLiteral("profitabilityLoading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (error_) {
        column->addWidget(errorState(content_));
        return;
    }
    // Without data, as after a reset, an empty summary gives a body of zeros. The argument is a
    // temporary that ends with this call, so anything _buildCards puts off has to read data_
    // instead.
    column->addWidget(_buildCards(data_.value_or(_ProfitabilityViewData{}), content_));
}

// The sheet gets the counts of the summary on show together with the stored dates. When it reports
// a change, the figures are loaded again only if the screen is still visible.
void ProfitabilityReportsScreen::openItemsWithoutCost(const ProfitabilityReportSummaryModel &summary)
{
    QPointer<ProfitabilityReportsScreen> self(this);
    std::function<void()> onStale = [self] {
        if (self && self->isVisible())
            self->_recompute();
    };
    QCoro::connect(ItemsWithoutCostSheet::show(this, from_, to_, summary.productsWithoutCost, summary.linesWithoutCost,
                                               summary.salesExcludedForMissingCost, std::move(onStale)),
                   this, [] {});
}

QWidget *ProfitabilityReportsScreen::_buildCards(const _ProfitabilityViewData &data, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("profitabilityBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ProfitabilityReportSummaryModel &s = data.summary;
    const std::optional<ProfitabilityReportSummaryModel> &b = data.compareSummary;

    column->addWidget(new ProvisionalCostBanner(syncing_ ? ReportCostReadiness::syncing : ReportCostReadiness::ready, body));
    const QString labelA = formatPeriodRange(from_, to_);
    const QString labelB = formatPeriodRange(secondFrom_, secondTo_);
    if (data.seriesA && !data.seriesA->isEmpty()) {
        _ProfitTrendChart::Args trend{*data.seriesA, data.seriesB, data.grain.value_or(ProfitGrain::monthly), labelA, labelB, _formatMoney};
        column->addWidget(new _ProfitTrendChart(std::move(trend), body));
        column->addSpacing(int(std::lround(SizeConfig::screenHeight * 0.03)));
    }
    QPointer<ProfitabilityReportsScreen> self(this);
    // Holds its own copy of the summary, because data is gone when the user taps. The missing-cost
    // banner and the derivation's excluded step share this handler.
    std::function<void()> openItems = [self, s] {
        if (self)
            self->openItemsWithoutCost(s);
    };
    if (s.productsWithoutCost > 0) {
        column->addWidget(new _MissingCostBanner({s.productsWithoutCost, s.linesWithoutCost, s.salesExcludedForMissingCost,
                                                  _formatMoney, openItems},
                                                 body));
        column->addSpacing(12);
    }

    const auto money = [](double v) { return _formatMoney(v); };
    // Picks a figure of period 2, or none without a comparison, so each card below is written once
    // for both cases.
    const auto opt = [&b](auto field) -> std::optional<double> {
        if (!b)
            return std::nullopt;
        return field(*b);
    };
    using S = ProfitabilityReportSummaryModel;
    // The gross margin depends on the sales with known cost, the net margin on all sales. With
    // sales of 1000 that all lack a cost, the gross margin is undefined while the net one still
    // has a value.
    const bool grossDefined = s.salesValue - s.salesExcludedForMissingCost != 0;
    const bool netDefined = s.salesValue != 0;
    const auto grossText = [grossDefined](double v) { return formatMarginPercent(v, grossDefined); };
    const auto netText = [netDefined](double v) { return formatMarginPercent(v, netDefined); };
    QList<PeriodComparisonItem> items;
    // In every item period 2's value comes before period 1's. The flag before the title is fixed
    // for plain amounts: false for cost, expenses, customer and sales discounts, true for the
    // others. For margins, inventory, cash and net profit it follows the sign, and zero counts as
    // true.
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("dollar-circle"), true, ProfitTexts::salesValue(),
                                              opt([](const S &x) { return x.salesValue; }), s.salesValue);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("box"), false, ProfitTexts::costOfGoodsSold(),
                                              opt([](const S &x) { return x.costOfGoods; }), s.costOfGoods);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("receipt-item"), true, ProfitTexts::totalProfitFromInvoices(),
                                              opt([](const S &x) { return x.profitFromInvoices; }), s.profitFromInvoices);
    items << PeriodComparisonItem::fromValues(grossText, QStringLiteral("ntf_trending_down"), s.grossMarginPercent() >= 0,
                                              tx(u"هامش الربح الإجمالي", u"Gross Profit Margin", u"Brüt Kâr Marjı"),
                                              opt([](const S &x) { return x.grossMarginPercent(); }), s.grossMarginPercent());
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("wallet-3"), false, ProfitTexts::totalExpenses(),
                                              opt([](const S &x) { return x.expenses; }), s.expenses);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("truck"), true, ProfitTexts::invoiceSupplierDiscount(),
                                              opt([](const S &x) { return x.invoiceSupplierDiscount; }), s.invoiceSupplierDiscount);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("ntf_payments"), true, ProfitTexts::paymentSupplierDiscount(),
                                              opt([](const S &x) { return x.paymentSupplierDiscount; }), s.paymentSupplierDiscount);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("people"), false, ProfitTexts::paymentCustomerDiscount(),
                                              opt([](const S &x) { return x.paymentCustomerDiscount; }), s.paymentCustomerDiscount);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("ticket"), false, ProfitTexts::salesDiscount(),
                                              opt([](const S &x) { return x.salesDiscount; }), s.salesDiscount);
    // Worked out once for both the flag and the value: an increase of 50 and a decrease held as
    // -80 give -30 and a false flag.
    const double inventory = s.inventoryIncrease + s.inventoryDecrease;
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("ntf_inventory"), inventory >= 0, ProfitTexts::inventoryAdjustment(),
                                              opt([](const S &x) { return x.inventoryIncrease + x.inventoryDecrease; }), inventory);
    const double cash = s.cashOver - s.cashShort;
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("ntf_wallet"), cash >= 0, ProfitTexts::cashOverShort(),
                                              opt([](const S &x) { return x.cashOver - x.cashShort; }), cash);
    items << PeriodComparisonItem::fromValues(money, QStringLiteral("dollar-circle_fill"), s.finalNetProfit >= 0,
                                              ProfitTexts::finalNetProfit(), opt([](const S &x) { return x.finalNetProfit; }),
                                              s.finalNetProfit);
    items << PeriodComparisonItem::fromValues(netText, QStringLiteral("ntf_check_circle"), s.netMarginPercent() >= 0,
                                              tx(u"هامش الربح الصافي", u"Net Profit Margin", u"Net Kâr Marjı"),
                                              opt([](const S &x) { return x.netMarginPercent(); }), s.netMarginPercent());
    auto *grid = new PeriodComparisonGrid(items, b.has_value(), body);
    grid->setObjectName(QStringLiteral("profitabilityKpis"));
    column->addWidget(grid);
    column->addSpacing(16);

    ProfitDerivationCard::Args derivation{_summarySteps(s, openItems), _formatMoney, std::nullopt, true, std::nullopt};
    column->addWidget(new ProfitDerivationCard(std::move(derivation), body));
    // The sections below the figures of a loaded period are placed on a later turn of the event loop,
    // once the figures are shown and painted: the UI thread then stops twice for a short while rather
    // than once for the whole body. The load counts as running until they are in.
    if (!data.breakdown) {
        // No period was loaded, so only the summary chart is left to add and nothing is worth
        // putting off.
        _placeSections(body, data);
        return body;
    }
    sectionsPending_ = true;
    // rebuild raises the counter each time. A body made under 7 finds 8 after the next rebuild,
    // and its callback then does nothing.
    const int placement = placements_;
    // With body as its context the timer ends when the body is deleted; the number covers a body
    // that is replaced but still alive.
    QTimer::singleShot(0, body, [this, body, placement] {
        if (placement == placements_ && data_)
            _placeSections(body, *data_);
    });
    return body;
}

// Appends to the column that _buildCards left off. The dates still belong to the figures here:
// each change of period goes through rebuild, which drops a waiting call.
void ProfitabilityReportsScreen::_placeSections(QWidget *body, const _ProfitabilityViewData &data)
{
    sectionsPending_ = false;
    auto *column = static_cast<QVBoxLayout *>(body->layout());
    const ProfitabilityReportSummaryModel &s = data.summary;
    const QString labelA = formatPeriodRange(from_, to_);
    // The daily and employee sections need a loaded breakdown; the summary chart below is drawn in
    // either case.
    if (data.breakdown) {
        column->addSpacing(16);
        column->addWidget(new DailyProfitSection(*data.breakdown, 10, body));
        column->addSpacing(16);
        column->addWidget(new EmployeeProfitSection(*data.breakdown, labelA, 8, body));
    }
    column->addSpacing(16);
    column->addWidget(new _ProfitabilityChartSection(tx(u"مخطط الربحية", u"Profitability Chart", u"Karlılık Grafiği"), s,
                                                     data.compareSummary, labelA, formatPeriodRange(secondFrom_, secondTo_), body));
    column->addSpacing(24);
}
