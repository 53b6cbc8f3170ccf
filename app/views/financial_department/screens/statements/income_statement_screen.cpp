/*
 * Shows the income statement of one pharmacy for a period picked by chip or date range. A choice
 * goes through applyPreset, which stores label and period in state_ and starts _load; that
 * computes a model from copies of both ends and has render build the page again. _Body lays the
 * model out from sales through purchases and cost of goods to the profit. The chips hold no
 * selection of their own and get it from the stored label at each render. The period must be set
 * before the first load, and outer_ before the first render.
 */
#include "views/financial_department/screens/statements/income_statement_screen.h"

#include "core/utils/local_iso.h"
#include "core/localization/retranslate_in_place.h"
#include "views/financial_department/screens/statements/statement_cents.h"

#include "controllers/auth/auth_controller.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/layout_clear.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/statements/statement_parts.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("قائمة الدخل");
// These labels are also the identity of a period: applyPreset stores one and _PeriodChips compares
// it with each chip's text. Use the constants rather than a second spelling, or no chip will
// appear selected.
const QString kThisMonth = QStringLiteral("هذا الشهر");
const QString kLastMonth = QStringLiteral("الشهر الماضي");
const QString kThisYear = QStringLiteral("هذه السنة");
const QString kCustom = QStringLiteral("مخصص");
using _Row = IncomeStatementScreen::_Row;
using _Rows = IncomeStatementScreen::_Rows;

QString day(const QDateTime &t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The registry's auth controller, when one runs.
AuthController *registeredAuth()
{
    // Both tests come before the lookup, so a run without a registry or without a controller gives
    // null and the constructor can turn to the session instead.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return nullptr;
    return &Registry::instance().get<AuthController>();
}

} // namespace

IncomeStatementScreen::_RowTile::_RowTile(const _Row &row, QWidget *parent)
    : StatementParts::AmountTile(row.label, row.amount,
                                 {13, row.bold ? QFont::Bold : QFont::Medium, row.bold ? QFont::ExtraBold : QFont::DemiBold}, parent)
{
    if (row.note)
        setToolTip(*row.note);
}

QString IncomeStatementScreen::_costOfGoodsNote()
{
    return FigureBases::note(IncomeStatementService::kCostOfGoodsBasis);
}

QString IncomeStatementScreen::_closingStockNote()
{
    return FigureBases::note(IncomeStatementService::kStockValuation);
}

IncomeStatementScreen::_Section::_Section(const QString &title, const _Rows &rows, const QString &, QWidget *parent)
    : StatementParts::SectionCard(title, 13, std::nullopt, parent)
{
    // The explicit this is needed because the parameter has the same name as the card's rows()
    // method.
    for (const _Row &r : rows)
        this->rows()->addWidget(new _RowTile(r, this));
}

// The caller decides what counts as profit, and that flag sets the colours and the sign together.
// The amount is formatted without its sign and a minus is put in front for a loss, so -120.50 is
// written as a minus followed by 120.50.
IncomeStatementScreen::_SummaryCard::_SummaryCard(double netProfit, bool profit, const QString &, const QDateTime &periodFrom,
                                                  const QDateTime &periodTo, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("income_summary"));
    setProperty("profit", profit);
    const QString from = profit ? StatementParts::green().name() : StatementParts::red().name();
    const QString to = profit ? QStringLiteral("#07BD74") : QStringLiteral("#F4A261");
    // The gradient is tied to the object name so that it paints this frame alone; the second rule
    // turns the labels inside it white.
    setStyleSheet(QStringLiteral("QFrame#income_summary{border-radius:12px; background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 %1, stop:1 %2);} QLabel{color:white;}")
                      .arg(from, to));
    auto *column = new QVBoxLayout(this);
    column->addWidget(FinanceKit::label(QStringLiteral("صافي الربح للفترة"), 13, QFont::Medium, Qt::white, this));
    const QString amount = (profit ? QString() : QStringLiteral("−")) + CurrencyHelper::formatAmount(std::fabs(netProfit), false, false) +
                           QStringLiteral(" ₪");
    column->addWidget(FinanceKit::label(amount, 26, QFont::ExtraBold, Qt::white, this, QStringLiteral("income_summary_amount")));
    column->addWidget(FinanceKit::label(QStringLiteral("من ") + day(periodFrom) + QStringLiteral("  إلى  ") + day(periodTo), 12, QFont::Normal,
                                        Qt::white, this, QStringLiteral("income_summary_period")));
}

// A loss is told three ways: by the word in the label, by the red and by the minus. It takes the
// same profit flag as the summary card, so the top and bottom of the page cannot disagree.
IncomeStatementScreen::_NetProfitFooter::_NetProfitFooter(double netProfit, bool profit, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("income_footer"));
    const QColor color = profit ? StatementParts::green() : StatementParts::red();
    StatementParts::tintBand(this, color, 0.1, 0.3);
    auto *line = new QHBoxLayout(this);
    line->addWidget(FinanceKit::label(profit ? QStringLiteral("صافي الربح") : QStringLiteral("صافي الخسارة"), 14, QFont::Bold, QColor(), this,
                                      QStringLiteral("income_footer_label")),
                    1);
    line->addWidget(FinanceKit::label((profit ? QString() : QStringLiteral("−")) + CurrencyHelper::formatAmount(std::fabs(netProfit)), 14,
                                      QFont::ExtraBold, color, this, QStringLiteral("income_footer_amount")));
}

IncomeStatementScreen::_Body::_Body(const IncomeStatementModel &exact, const QString &currency, QWidget *parent) : QScrollArea(parent)
{
    // Every total is the sum of the lines as shown, to the cent.
    const IncomeStatementModel m = StatementCents::shown(exact);
    QVBoxLayout *column = StatementParts::scrollingBody(this);
    QWidget *content = widget();
    // Breaking even counts as profit, and so does a loss under half a cent, which would otherwise
    // be a minus in front of zero. A result of -0.01 is already a loss.
    const bool profit = m.netProfit >= -0.005;
    const auto section = [&](const QString &title, const _Rows &rows) { column->addWidget(new _Section(title, rows, currency, content)); };
    column->addWidget(new _SummaryCard(m.netProfit, profit, currency, m.periodFrom, m.periodTo, content));
    column->addSpacing(12);
    // Returns are positive in the model and negated here, so the column adds up as read: sales of
    // 1000 and returns of 50 show as 1000, -50 and 950. The purchases below follow the same
    // pattern.
    section(QStringLiteral("المبيعات"), {{QStringLiteral("إجمالي المبيعات"), m.grossSales},
                                         {QStringLiteral("مرتجعات المبيعات"), -m.salesReturns},
                                         {QStringLiteral("صافي المبيعات"), m.netSales, true}});
    section(QStringLiteral("المشتريات"), {{QStringLiteral("إجمالي المشتريات"), m.grossPurchases},
                                          {QStringLiteral("مرتجعات المشتريات"), -m.purchaseReturns},
                                          {QStringLiteral("صافي المشتريات"), m.netPurchases, true}});
    // Cost is opening stock plus net purchases minus closing stock: 400 + 600 - 300 gives 700.
    // Capital stock brought in during the period is a further addition, listed only when it is
    // more than half a cent in either direction.
    _Rows cost{{QStringLiteral("مخزون أول الفترة"), m.openingInventory}, {QStringLiteral("+ صافي المشتريات"), m.netPurchases}};
    if (std::fabs(m.openingCapitalStock) > 0.005)
        cost.push_back(_Row{QStringLiteral("+ بضاعة افتتاحية وتحويلات الفروع (رأس مال)"), m.openingCapitalStock});
    cost.push_back(_Row{QStringLiteral("− مخزون آخر الفترة"), -m.closingInventory, false, _closingStockNote()});
    const bool counted = std::fabs(m.stockCountDifference) > 0.005;
    // A count difference is taken out of the cost and shown in the profit instead. With a surplus
    // of 10 the closing stock is 310, so 400 + 600 - 310 + 10 keeps the cost at 700, and the 10
    // appears once, in the result section.
    if (counted)
        cost.push_back(_Row{QStringLiteral("+ فروقات الجرد (تظهر في الربح)"), m.stockCountDifference});
    cost.push_back(_Row{QStringLiteral("إجمالي التكلفة"), m.costOfGoodsSold, true, _costOfGoodsNote()});
    section(QStringLiteral("تكلفة البضاعة المباعة"), cost);
    _Rows result{{QStringLiteral("الربح الإجمالي"), m.grossProfit, true}, {QStringLiteral("+ دخل آخر"), m.otherIncome}};
    // Uses the same flag as the cost section, so the two lines appear or vanish together. The
    // amount already carries its sign, so only the wording depends on surplus or shortage.
    if (counted)
        result.push_back(_Row{m.stockCountDifference > 0 ? QStringLiteral("+ فائض الجرد") : QStringLiteral("− عجز الجرد"),
                              m.stockCountDifference});
    // Over and short are separate positive amounts, which is why the test needs no absolute value.
    // They are not netted: an over of 20 and a short of 15 give two lines, 20 and -15. Discounts
    // earned and granted are handled the same way.
    if (m.cashOver > 0.005)
        result.push_back(_Row{QStringLiteral("+ فائض الصندوق"), m.cashOver});
    if (m.discountsEarned > 0.005)
        result.push_back(_Row{QStringLiteral("+ خصم مكتسب على السداد للموردين"), m.discountsEarned});
    result.push_back(_Row{QStringLiteral("− مصاريف"), -m.expenses});
    if (m.cashShort > 0.005)
        result.push_back(_Row{QStringLiteral("− عجز الصندوق"), -m.cashShort});
    if (m.discountsGranted > 0.005)
        result.push_back(_Row{QStringLiteral("− خصم ممنوح على سداد الزبائن"), -m.discountsGranted});
    section(QStringLiteral("الربح"), result);
    column->addSpacing(12);
    column->addWidget(new _NetProfitFooter(m.netProfit, profit, content));
    column->addStretch(1);
}

// Lays the chips in a strip that scrolls sideways when the window is too narrow. A tap only runs
// the callback; the new selection shows once the page is drawn again with the new label.
IncomeStatementScreen::_PeriodChips::_PeriodChips(const QString &selected, std::function<void()> thisMonth, std::function<void()> lastMonth,
                                                  std::function<void()> thisYear, std::function<void()> custom, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("period_chips"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *strip = new QWidget(this);
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    // Label and action stay paired in one list, so the order here is the order on screen and a new
    // period needs only one more entry, apart from its constructor parameter.
    const std::pair<QString, std::function<void()>> chips[] = {
        {kThisMonth, std::move(thisMonth)}, {kLastMonth, std::move(lastMonth)}, {kThisYear, std::move(thisYear)}, {kCustom, std::move(custom)}};
    for (const auto &[label, onTap] : chips) {
        auto *chip = new FilterPillChip(label, label == selected, true, onTap, strip);
        chip->setObjectName(QStringLiteral("period_chip"));
        chip->setProperty("label", label);
        line->addWidget(chip);
    }
    line->addStretch(1);
    setWidget(strip);
    // The height leaves room for the horizontal scroll bar, so the chips are not covered when it
    // appears. A strip of 36 and a bar of 14 give 50.
    setFixedHeight(strip->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

// Both days are included: the period runs from local midnight at the start of the first to the end
// of the last. Presets and custom ranges all pass through here, so they share the same bounds.
std::pair<QDateTime, QDateTime> IncomeStatementScreen::days(QDate first, QDate last)
{
    return {QDateTime(first, QTime(0, 0), Qt::LocalTime), LocalIso::dayEnd(last)};
}

// Runs to the end of the month, not just to today. Going one month ahead of the first and one day
// back finds the length by itself: 10 February 2024 gives 1 to 29 February.
std::pair<QDateTime, QDateTime> IncomeStatementScreen::thisMonth(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    return days(first, first.addMonths(1).addDays(-1));
}

std::pair<QDateTime, QDateTime> IncomeStatementScreen::lastMonth(QDate today)
{
    // Goes to the first of the month before stepping back, so the day number plays no part: 31
    // March gives 1 February. The year follows too, as 15 January 2024 gives December 2023.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return days(first, first.addMonths(1).addDays(-1));
}

std::pair<QDateTime, QDateTime> IncomeStatementScreen::thisYear(QDate today)
{
    return days(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
}

IncomeStatementScreen::IncomeStatementScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IncomeStatementScreen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    state_.authController = registeredAuth();
    // When a controller is registered its answer is final, even if it names no pharmacy; the
    // session is asked only when there is no controller.
    state_.organizationId = state_.authController ? state_.authController->currentOrganizationId() : SessionContext::organizationId();
    // Set before the load below, which copies both ends of the period as it starts.
    std::tie(state_._periodFrom, state_._periodTo) = thisMonth(Clock::now().date());
    render();
    startDetached(_load(), this);
    // _readTimeZone dereferences the pharmacy id without a test of its own, so this condition has
    // to stay.
    if (state_.organizationId)
        startDetached(_readTimeZone(), this);
}

// Label and period change together before the load, so the chip marked as selected names the
// period being computed. Choosing the current preset again simply reloads it.
void IncomeStatementScreen::applyPreset(const QString &label, std::pair<QDateTime, QDateTime> period)
{
    state_.presetLabel = label;
    std::tie(state_._periodFrom, state_._periodTo) = period;
    startDetached(_load(), this);
}

// Opens the picker on the current period, within 1 January 2020 and tomorrow. Label and period
// stay untouched until a range is confirmed, so cancelling keeps the old chip and the old figures.
QCoro::Task<void> IncomeStatementScreen::pickCustom()
{
    QPointer<IncomeStatementScreen> self(this);
    const std::optional<DateRange> initial = DateRange{state_._periodFrom.date(), state_._periodTo.date()};
    const std::optional<DateRange> picked =
        co_await showDateRangePicker(this, QDate(2020, 1, 1), Clock::now().date().addDays(1), initial, true);
    // The screen may have been closed while the picker was open, so the pointer is tested before a
    // member is touched.
    if (!self || !picked)
        co_return;
    self->applyPreset(kCustom, days(picked->start, picked->end));
}

// Without a pharmacy or the financial permission nothing is computed; clearing the flag and
// drawing lets render show the reason.
QCoro::Task<void> IncomeStatementScreen::_load()
{
    QPointer<IncomeStatementScreen> self(this);
    if (!state_.organizationId || !CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        state_.loading = false;
        render();
        co_return;
    }
    const QString org = *state_.organizationId;
    const QDateTime from = state_._periodFrom;
    const QDateTime to = state_._periodTo;
    // The lambda owns copies of the service, pharmacy and period, so a period chosen meanwhile
    // does not alter a computation under way. It is mutable so that the service copy can be called
    // as a non-const object.
    const std::function<QCoro::Task<IncomeStatementModel>()> compute = [service = state_.service, org, from, to]() mutable {
        return service.compute(org, from, to);
    };
    const std::function<void()> redraw = [this] { render(); };
    co_await StatementParts::loadLatest<IncomeStatementModel>(self.data(), &state_, compute, redraw);
}

// Runs beside the first load and only stores its result, without drawing. When no zone comes back,
// the value already in the state stays.
QCoro::Task<void> IncomeStatementScreen::_readTimeZone()
{
    QPointer<IncomeStatementScreen> self(this);
    const std::optional<QString> zone = co_await IncomeStatementService::pharmacyTimeZone(*state_.organizationId);
    if (self && zone)
        self->state_.timeZone = *zone;
}

// Makes the whole page anew from state_. The chips and the refresh button are built only for a
// user with permission and a pharmacy, and they stay in place while loading and after an error, so
// another period can be tried.
void IncomeStatementScreen::render()
{
    clearLayout(outer_);
    // The statement's Arabic body reads right to left in every language; the page around it (the
    // shell's header, the title row) follows the active language like every other page.
    auto *frame = new QWidget;
    frame->setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *content = nullptr;
    if (!CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        content = CashboxAccess::accessDeniedPanel(nullptr);
    } else if (!state_.organizationId) {
        content = StatementParts::noPharmacy(nullptr);
    } else {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(24, 0, 24, 0); // in line with the page's title
        const QDate today = Clock::now().date();
        bar->addWidget(new _PeriodChips(
                           state_.presetLabel, [this, today] { applyPreset(kThisMonth, thisMonth(today)); },
                           [this, today] { applyPreset(kLastMonth, lastMonth(today)); },
                           [this, today] { applyPreset(kThisYear, thisYear(today)); }, [this] { startDetached(pickCustom(), this); }, frame),
                       1);
        bar->addWidget(StatementParts::refreshButton(frame, [this] { startDetached(_load(), this); }));
        column->addLayout(bar);
        // Loading is tested first, so an older model or error gives way to the progress view as
        // soon as a new load begins. The empty widget covers a state with none of the three.
        if (state_.loading)
            content = StatementParts::loading(nullptr);
        else if (state_.error)
            content = StatementParts::failed(*state_.error, nullptr);
        else if (state_.model)
            content = new _Body(*state_.model, QStringLiteral("₪"));
        else
            content = new QWidget;
    }
    column->addWidget(content, 1);
    outer_->addWidget(FinanceKit::page(kTitle, frame));
}

// A language switch reuses the loaded model and asks for no new data. The cost and closing stock
// notes are fetched again as their rows are rebuilt.
void IncomeStatementScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}
