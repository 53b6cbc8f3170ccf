/*
 * Builds two lists of profit rows, one by day or month and one by employee, each inside a section
 * card whose rows open a detail sheet when tapped. Both get their lines from the same row builder
 * and differ in how they limit them. The daily section filters and reverses its days, then grows
 * or shrinks the list in place as it is expanded or collapsed, so its count of shown rows, its
 * batches and its toggle must change together. The employee section is built once, up to its
 * limit, and has no toggle.
 */
#include "views/reports/widgets/profit_breakdown_sections.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/layout_clear.h"
#include "views/reports/widgets/profit_derivation.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_sheets.h"
#include "views/reports/widgets/profit_texts.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <QPointer>

namespace {

// A label over a bold value, each on one line, in a column of the row's grid.
void _MetricCell(QGridLayout *grid, int column, const QString &label, const QString &value, const QColor &valueColor,
                 QWidget *parent)
{
    // The label takes grid row 0 and the value row 1 of the same column, which lines up the pairs
    // across the line.
    grid->addWidget(elidedLabel(label, 11, QFont::Normal, parent, profitMutedText()), 0, column);
    // An invalid colour, as the sales figure passes, means the main text colour.
    auto *v = elidedLabel(value, 13, QFont::Bold, parent, valueColor.isValid() ? valueColor : profitMainText());
    v->setObjectName(QStringLiteral("metricValue"));
    grid->addWidget(v, 1, column);
}

QWidget *_EmptyRow(const QString &message, QWidget *parent)
{
    auto *l = profitLabel(message, 13, QFont::Normal, parent, profitMutedText());
    l->setObjectName(QStringLiteral("profitEmptyRow"));
    l->setAlignment(Qt::AlignCenter);
    l->setContentsMargins(0, 24, 0, 24);
    return l;
}

// One tappable line: the name with its invoice count, two figures, the margin chip and a chevron. A
// section can list a hundred of them, so the line is one grid of its labels, with no widget or layout
// of its own around each pair.
QWidget *breakdownRow(const QString &objectName, const QString &title, int invoiceCount, const QString &salesValue,
                      const QString &profitLabelText, double profit, double margin, std::function<void()> onTap, QWidget *parent)
{
    auto *row = new AppTappable(nullptr, std::move(onTap), {}, parent);
    row->setObjectName(objectName);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(4, 8, 4, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    auto *t = elidedLabel(title, 13, QFont::Bold, row, profitMainText());
    t->setObjectName(QStringLiteral("rowTitle"));
    grid->addWidget(t, 0, 0);
    grid->addWidget(elidedLabel(ProfitTexts::totalInvoices() + QStringLiteral(": ") + QString::number(invoiceCount), 11,
                                QFont::Normal, row, profitMutedText()),
                    1, 0);
    _MetricCell(grid, 1, ProfitTexts::salesValue(), salesValue, QColor(), row);
    // A profit of exactly zero counts as green.
    _MetricCell(grid, 2, profitLabelText, formatReportMoney(profit), profit >= 0 ? profitGreen() : profitRed(), row);
    // The title and the two figures share the spare width equally; the chip and the chevron get no
    // stretch and span both grid rows.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->addWidget(new ProfitMarginChip(margin, std::nullopt, true, row), 0, 3, 2, 1, Qt::AlignVCenter);
    grid->addWidget(ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), profitMutedText(), 18, row, true), 0, 4, 2, 1,
                    Qt::AlignVCenter);
    return row;
}

} // namespace

bool DailyProfitSection::isActive(const DailyProfitRow &d)
{
    // The amounts are tested against zero and not for being positive, so a day without invoices
    // still counts when it has, say, a negative inventory adjustment or a cash difference.
    return d.invoiceCount > 0 || d.salesValue != 0 || d.supplierInvoiceDiscount != 0 || d.supplierPaymentDiscount != 0 ||
           d.customerPaymentDiscount != 0 || d.inventoryAdjustment != 0 || d.cashOverShort != 0;
}

QList<DailyProfitRow> DailyProfitSection::activeDays(const QList<DailyProfitRow> &days)
{
    QList<DailyProfitRow> out;
    // Walks from the end, so the result is in reverse order of the input: with days 1, 2 and 3, of
    // which 2 is idle, it returns 3, 1.
    for (auto it = days.crbegin(); it != days.crend(); ++it)
        if (isActive(*it))
            out.append(*it);
    return out;
}

DailyProfitSection::DailyProfitSection(ProfitBreakdownData breakdown, int collapsedLimit, QWidget *parent)
    : QWidget(parent), breakdown_(std::move(breakdown)), collapsedLimit_(collapsedLimit)
{
    setObjectName(QStringLiteral("dailyProfitSection"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Comes last because it fills column_ and reads breakdown_ and collapsedLimit_.
    render();
}

void DailyProfitSection::setExpanded(bool expanded)
{
    expanded_ = expanded;
    // With no active days there are no batches to adjust, only the empty message, so the section
    // is rebuilt instead.
    if (!rows_ || active_.isEmpty()) {
        render();
        return;
    }
    // The rows already shown stay; only those coming or going are built or dropped.
    showRows((expanded_ || active_.size() <= collapsedLimit_) ? int(active_.size()) : collapsedLimit_);
}

// Rebuilds the whole section from breakdown_. The batches and the toggle belong to the body being
// replaced, so their records are reset before showRows runs; otherwise it would count rows that
// are no longer there. rows_ must also point to the new layout by then.
void DailyProfitSection::render()
{
    clearLayout(column_);
    active_ = activeDays(breakdown_.days);
    shown_ = 0;
    batches_.clear();
    toggle_ = nullptr;
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    if (active_.isEmpty())
        rows_->addWidget(_EmptyRow(ProfitTexts::noInvoices(), body));
    else
        showRows((expanded_ || active_.size() <= collapsedLimit_) ? int(active_.size()) : collapsedLimit_);
    std::optional<QString> trailing;
    // Shown only when idle days were left out: 12 active of 30 gives "12/30". It counts active
    // days, not the rows currently visible.
    if (active_.size() < breakdown_.days.size())
        trailing = QString::number(active_.size()) + QLatin1Char('/') + QString::number(breakdown_.days.size());
    const QString title = breakdown_.isLongRange ? tx(u"الربح حسب الشهر", u"Profit by month", u"Aya göre kâr")
                                                 : tx(u"الربح حسب اليوم", u"Profit by day", u"Güne göre kâr");
    column_->addWidget(new ProfitSectionCard(QStringLiteral("calendar"), title, body, trailing, this));
}

// Brings the list to exactly count rows, whether that means adding or removing, then updates the
// toggle. It expects rows_ to be set and count to lie between 0 and the number of active days,
// since active_ is indexed up to it.
void DailyProfitSection::showRows(int count)
{
    QWidget *body = rows_->parentWidget();
    // The rows stand in batches, each a divider and its row per day, in that order, ahead of the
    // toggle. A batch is built whole before it is placed, so that it is shown in one pass: rows shown
    // one by one into a shown column would each lay the whole column out again.
    while (shown_ > count) {
        QWidget *last = batches_.last();
        QLayout *pairs = last->layout();
        // A day takes two layout items, a divider and a row, hence the halving. With batches of 5
        // and 15 and a target of 5, drop is 15 and the second batch goes whole; with a target of
        // 12 drop is 8 and 16 items are taken from its end.
        const int drop = std::min(shown_ - count, pairs->count() / 2);
        if (2 * drop == pairs->count()) {
            // The batch leaves the list before it is deleted, so batches_ holds no pointer to a
            // destroyed widget.
            batches_.removeLast();
            delete last;
        } else {
            for (int i = 0; i < 2 * drop; ++i) {
                QLayoutItem *item = pairs->takeAt(pairs->count() - 1);
                // A layout item does not own its widget, so both have to be deleted.
                delete item->widget();
                delete item;
            }
        }
        shown_ -= drop;
    }
    if (shown_ < count) {
        auto *batch = new QWidget(body);
        auto *pairs = new QVBoxLayout(batch);
        pairs->setContentsMargins(0, 0, 0, 0);
        pairs->setSpacing(0);
        // The tap handlers hold a guarded pointer, which turns null if the section is destroyed,
        // and check it before using the section.
        QPointer<DailyProfitSection> self(this);
        for (int i = shown_; i < count; ++i) {
            // Copied so that the handler keeps its own day and does not depend on active_, which
            // render replaces.
            const DailyProfitRow day = active_[i];
            pairs->addWidget(profitDivider(batch));
            pairs->addWidget(breakdownRow(QStringLiteral("dayRow"), day.key, day.invoiceCount, formatReportMoney(day.salesValue),
                                          ProfitTexts::finalNetProfit(), day.netProfit(), day.netMarginPercent(),
                                          [self, day] {
                                              // The day's invoices are looked up on tapping, not
                                              // while building the row. The section serves as
                                              // context for the sheet's task, and the empty
                                              // continuation ignores its completion.
                                              if (self)
                                                  QCoro::connect(DayProfitSheet::show(self, day, self->breakdown_.invoicesOn(day.key)),
                                                                 self.data(), [] {});
                                          },
                                          batch));
        }
        // The batches fill the first places of rows_, so their number is the index just after the
        // last one and just before the toggle.
        rows_->insertWidget(int(batches_.size()), batch);
        batches_.append(batch);
        shown_ = count;
    }
    QString toggleText;
    // With 20 active days and a limit of 7, the collapsed list offers "See More (13)" and the
    // expanded one "See Less". With 7 or fewer no text is set and the toggle is removed.
    if (shown_ < active_.size())
        toggleText = tx(u"عرض المزيد", u"See More", u"Daha Fazla Gör") + QStringLiteral(" (") +
                     QString::number(active_.size() - shown_) + QStringLiteral(")");
    else if (expanded_ && active_.size() > collapsedLimit_)
        toggleText = tx(u"عرض أقل", u"See Less", u"Daha az göster");
    if (toggleText.isEmpty()) {
        if (toggle_)
            toggle_->deleteLater();
        toggle_ = nullptr;
        return;
    }
    if (!toggle_) {
        toggle_ = new QPushButton(body);
        toggle_->setObjectName(QStringLiteral("dailySectionToggle"));
        toggle_->setFlat(true);
        connect(toggle_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
        rows_->addWidget(toggle_, 0, Qt::AlignHCenter);
    }
    toggle_->setText(toggleText);
}

EmployeeProfitSection::EmployeeProfitSection(ProfitBreakdownData breakdown, std::optional<QString> periodLabel, int limit,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("employeeProfitSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The handlers outlive this constructor, so they share one read-only copy of the data instead
    // of each holding its own list of invoices.
    auto shared = std::make_shared<const ProfitBreakdownData>(std::move(breakdown));
    const int shown = std::min<int>(limit, int(shared->employees.size()));
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (shared->employees.isEmpty())
        rows->addWidget(_EmptyRow(ProfitTexts::noInvoices(), body));
    QPointer<EmployeeProfitSection> self(this);
    // Takes the employees in the order given, without sorting or filtering, so the limit keeps the
    // first ones.
    for (int i = 0; i < shown; ++i) {
        const EmployeeProfitRow employee = shared->employees[i];
        rows->addWidget(profitDivider(body));
        rows->addWidget(breakdownRow(QStringLiteral("employeeRow"), EmployeeProfitSheet::title(employee), employee.invoiceCount,
                                     formatReportMoney(employee.sales), ProfitTexts::profitFromInvoices(), employee.profitFromInvoices(),
                                     employee.marginPercent(),
                                     [self, shared, employee, periodLabel] {
                                         if (self)
                                             QCoro::connect(EmployeeProfitSheet::show(self, employee, shared->invoicesOf(employee.employeeKey),
                                                                                      periodLabel),
                                                            self.data(), [] {});
                                     },
                                     body));
    }
    std::optional<QString> trailing;
    // Here the first number is the rows shown: a limit of 5 with 12 employees gives "5/12", and
    // nothing is shown when all of them fit.
    if (shown < shared->employees.size())
        trailing = QString::number(shown) + QLatin1Char('/') + QString::number(shared->employees.size());
    column->addWidget(new ProfitSectionCard(QStringLiteral("people"), tx(u"الربح حسب الموظف", u"Profit by employee", u"Çalışana göre kâr"),
                                            body, trailing, this));
}
