#include "views/financial_department/screens/statements/income_statement_screen.h"

#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/date_range_picker.h"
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
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("قائمة الدخل");
const QString kThisMonth = QStringLiteral("هذا الشهر");
const QString kLastMonth = QStringLiteral("الشهر الماضي");
const QString kThisYear = QStringLiteral("هذه السنة");
const QString kCustom = QStringLiteral("مخصص");

struct _Row {
    QString label;
    double amount = 0;
    bool bold = false;
};

QString day(const QDateTime &t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QWidget *summaryCard(const IncomeStatementModel &m, bool profit, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("income_summary"));
    card->setProperty("profit", profit);
    const QString from = profit ? StatementParts::green().name() : QStringLiteral("#F75555");
    const QString to = profit ? QStringLiteral("#07BD74") : QStringLiteral("#F4A261");
    card->setStyleSheet(QStringLiteral("QFrame#income_summary{border-radius:12px; background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                       "stop:0 %1, stop:1 %2);} QLabel{color:white;}")
                            .arg(from, to));
    auto *column = new QVBoxLayout(card);
    column->addWidget(FinanceKit::label(QStringLiteral("صافي الربح للفترة"), 13, QFont::Medium, Qt::white, card));
    const QString amount = (profit ? QString() : QStringLiteral("−")) +
                           CurrencyHelper::formatAmount(std::fabs(m.netProfit), false, false) + QStringLiteral(" ₪");
    column->addWidget(FinanceKit::label(amount, 26, QFont::ExtraBold, Qt::white, card, QStringLiteral("income_summary_amount")));
    column->addWidget(FinanceKit::label(QStringLiteral("من ") + day(m.periodFrom) + QStringLiteral("  إلى  ") + day(m.periodTo), 12,
                                        QFont::Normal, Qt::white, card, QStringLiteral("income_summary_period")));
    return card;
}

QWidget *footer(double net, bool profit, QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("income_footer"));
    const QColor color = profit ? StatementParts::green() : StatementParts::red();
    QColor fill = color;
    fill.setAlphaF(0.1);
    QColor border = color;
    border.setAlphaF(0.3);
    band->setStyleSheet(QStringLiteral("QFrame#income_footer{background:%1; border:1px solid %2; border-radius:8px;}")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *line = new QHBoxLayout(band);
    line->addWidget(FinanceKit::label(profit ? QStringLiteral("صافي الربح") : QStringLiteral("صافي الخسارة"), 14, QFont::Bold, QColor(), band,
                                      QStringLiteral("income_footer_label")),
                    1);
    line->addWidget(FinanceKit::label((profit ? QString() : QStringLiteral("−")) + CurrencyHelper::formatAmount(std::fabs(net)), 14,
                                      QFont::ExtraBold, color, band, QStringLiteral("income_footer_amount")));
    return band;
}

} // namespace

QWidget *incomeStatementBody(const IncomeStatementModel &m)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = StatementParts::scrollingBody(&column);
    QWidget *content = scroll->widget();
    const bool profit = m.netProfit >= -0.005;
    const auto section = [&](const QString &title, const QList<_Row> &rows) {
        QVBoxLayout *lines = nullptr;
        QWidget *card = StatementParts::sectionCard(title, QColor(0x3C, 0xC3, 0xDF), &lines, content);
        for (const _Row &r : rows)
            lines->addWidget(StatementParts::rowTile(r.label, r.amount, r.bold, false, {}, card));
        column->addWidget(card);
    };
    column->addWidget(summaryCard(m, profit, content));
    column->addSpacing(12);
    section(QStringLiteral("المبيعات"), {{QStringLiteral("إجمالي المبيعات"), m.grossSales},
                                         {QStringLiteral("مرتجعات المبيعات"), -m.salesReturns},
                                         {QStringLiteral("صافي المبيعات"), m.netSales, true}});
    section(QStringLiteral("المشتريات"), {{QStringLiteral("إجمالي المشتريات"), m.grossPurchases},
                                          {QStringLiteral("مرتجعات المشتريات"), -m.purchaseReturns},
                                          {QStringLiteral("صافي المشتريات"), m.netPurchases, true}});
    QList<_Row> cost{{QStringLiteral("مخزون أول الفترة"), m.openingInventory}, {QStringLiteral("+ صافي المشتريات"), m.netPurchases}};
    if (std::fabs(m.openingCapitalStock) > 0.005)
        cost << _Row{QStringLiteral("+ بضاعة افتتاحية (رأس مال)"), m.openingCapitalStock};
    cost << _Row{QStringLiteral("− مخزون آخر الفترة"), -m.closingInventory} << _Row{QStringLiteral("إجمالي التكلفة"), m.costOfGoodsSold, true};
    section(QStringLiteral("تكلفة البضاعة المباعة"), cost);
    QList<_Row> result{{QStringLiteral("الربح الإجمالي"), m.grossProfit, true}, {QStringLiteral("+ دخل آخر"), m.otherIncome}};
    if (m.cashOver > 0.005)
        result << _Row{QStringLiteral("+ فائض الصندوق"), m.cashOver};
    result << _Row{QStringLiteral("− مصاريف"), -m.expenses};
    if (m.cashShort > 0.005)
        result << _Row{QStringLiteral("− عجز الصندوق"), -m.cashShort};
    section(QStringLiteral("الربح"), result);
    column->addSpacing(12);
    column->addWidget(footer(m.netProfit, profit, content));
    column->addStretch(1);
    return scroll;
}

std::pair<QDateTime, QDateTime> IncomeStatementScreen::days(QDate first, QDate last)
{
    return {QDateTime(first, QTime(0, 0), Qt::LocalTime), QDateTime(last, QTime(23, 59, 59), Qt::LocalTime)};
}

std::pair<QDateTime, QDateTime> IncomeStatementScreen::thisMonth(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    return days(first, first.addMonths(1).addDays(-1));
}

std::pair<QDateTime, QDateTime> IncomeStatementScreen::lastMonth(QDate today)
{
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
    setLayoutDirection(Qt::RightToLeft);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    preset_ = kThisMonth;
    std::tie(_periodFrom, _periodTo) = thisMonth(Clock::now().date());
    render();
    startDetached(_load(), this);
}

void IncomeStatementScreen::applyPreset(const QString &label, std::pair<QDateTime, QDateTime> period)
{
    preset_ = label;
    std::tie(_periodFrom, _periodTo) = period;
    startDetached(_load(), this);
}

QCoro::Task<void> IncomeStatementScreen::pickCustom()
{
    QPointer<IncomeStatementScreen> self(this);
    const std::optional<DateRange> initial = DateRange{_periodFrom.date(), _periodTo.date()};
    const std::optional<DateRange> picked =
        co_await showDateRangePicker(this, QDate(2020, 1, 1), Clock::now().date().addDays(1), initial, true);
    if (!self || !picked)
        co_return;
    self->applyPreset(kCustom, days(picked->start, picked->end));
}

QCoro::Task<void> IncomeStatementScreen::_load()
{
    QPointer<IncomeStatementScreen> self(this);
    if (!orgId_ || !CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        state_.loading = false;
        render();
        co_return;
    }
    const QString org = *orgId_;
    const QDateTime from = _periodFrom;
    const QDateTime to = _periodTo;
    const std::function<QCoro::Task<IncomeStatementModel>()> compute = [org, from, to]() {
        return IncomeStatementService().compute(org, from, to);
    };
    const std::function<void()> redraw = [this] { render(); };
    co_await StatementParts::loadLatest<IncomeStatementModel>(self.data(), &state_, compute, redraw);
}

void IncomeStatementScreen::render()
{
    clearLayout(outer_);
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *content = nullptr;
    if (!CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        content = CashboxAccess::accessDeniedPanel(nullptr);
    } else if (!orgId_) {
        content = StatementParts::noPharmacy(nullptr);
    } else {
        auto *chips = new QHBoxLayout;
        const QDate today = Clock::now().date();
        const QList<std::pair<QString, std::function<void()>>> presets{
            {kThisMonth, [this, today] { applyPreset(kThisMonth, thisMonth(today)); }},
            {kLastMonth, [this, today] { applyPreset(kLastMonth, lastMonth(today)); }},
            {kThisYear, [this, today] { applyPreset(kThisYear, thisYear(today)); }},
            {kCustom, [this] { startDetached(pickCustom(), this); }}};
        for (const auto &[label, onTap] : presets) {
            auto *chip = new QPushButton(label, frame);
            chip->setObjectName(QStringLiteral("period_chip"));
            chip->setCheckable(true);
            chip->setChecked(label == preset_);
            connect(chip, &QPushButton::clicked, this, [onTap] { onTap(); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        QWidget *refresh = StatementParts::refreshButton(frame, [this] { startDetached(_load(), this); });
        chips->addWidget(refresh);
        column->addLayout(chips);
        if (state_.loading)
            content = StatementParts::loading(nullptr);
        else if (state_.error)
            content = StatementParts::failed(*state_.error, nullptr);
        else if (state_.model)
            content = incomeStatementBody(*state_.model);
        else
            content = new QWidget;
    }
    column->addWidget(content, 1);
    outer_->addWidget(FinanceKit::page(kTitle, frame));
}
