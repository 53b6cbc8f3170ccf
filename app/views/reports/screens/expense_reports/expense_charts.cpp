// The two charts of the expenses report and their number formats.
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/decoration.h"
#include "views/reports/widgets/charts/chart_card.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString trendTitle() { return tx(u"المصاريف عبر الزمن", u"Expenses Over Time", u"Zaman İçinde Giderler"); }

// One name of the largest expenses: the name (cut with an ellipsis) and, at the end of the line, the
// amount with its share; under them a bar filled to the amount's part of the largest.
class TopExpenseRow : public QWidget {
public:
    // Keeps the texts and brings the fill into 0 to 1: a total below zero gives an empty bar
    // instead of one drawn backwards, and 0.25 stays 0.25.
    TopExpenseRow(QString name, QString amount, double fill, QWidget *parent)
        : QWidget(parent), name_(std::move(name)), amount_(std::move(amount)), fill_(std::clamp(fill, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("topExpenseRow"));
        // The properties are set from the members, because the parameters have been moved from by
        // now. They only mirror the row's values: paintEvent reads the members, so setting a
        // property later does not change the drawing.
        setProperty("name", name_);
        setProperty("amount", amount_);
        setProperty("fill", fill_);
        // paintEvent stacks a text line, a gap of 6 and a bar of 8, so a height of 40 holds fonts
        // with a line height of up to 26.
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics fm(font());
        const int line = fm.height();
        // The amount and its share keep their order in a right-to-left line.
        const QString amount = QStringLiteral("\u2066") + amount_ + QStringLiteral("\u2069");
        // Measured over the same string that is drawn, direction marks included, so the box fits
        // the text.
        const int amountWidth = fm.horizontalAdvance(amount);
        // Laid out for left to right, mirrored in a right-to-left layout.
        p.setPen(palette().color(QPalette::WindowText));
        // With a width of 200 and an amount 80 wide, the box starts at 120, or at 0 once mirrored.
        // AlignAbsolute keeps AlignLeft from being flipped a second time in a right-to-left
        // layout.
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(width() - amountWidth, 0, amountWidth, line)),
                   Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, amount);
        // The name gets what the amount leaves, less a gap of 12: 200 - 80 - 12 = 108. A row too
        // narrow for the amount gives 0, not a negative width.
        const int nameWidth = std::max(0, width() - amountWidth - 12);
        const QString cut = fm.elidedText(name_, Qt::ElideRight, nameWidth);
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, nameWidth, line)), Qt::AlignVCenter | Qt::AlignLeading,
                   cut);
        const QRectF track(0, line + 6, width(), 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFE4E7EC));
        p.drawRoundedRect(track, 4, 4);
        // A fill of 0.25 on a track of 200 gives a bar of 50; from right to left it is moved to
        // grow from the right end.
        QRectF bar(track.left(), track.top(), track.width() * fill_, track.height());
        if (layoutDirection() == Qt::RightToLeft)
            bar.moveRight(track.right());
        p.setBrush(QColor::fromRgba(0xFF0277BF));
        p.drawRoundedRect(bar, 4, 4);
    }

private:
    QString name_;
    QString amount_;
    double fill_;
};

} // namespace

// Rounds up to the next half of the value's power of ten, to end the axis on a round number. 730
// has the power 100 and the step 50, and 14.6 steps become 15, so 750; 1000 is already whole at
// two steps of 500 and stays. Zero or less has no usable logarithm and gives 10.
double ExpensesReportsDashboardScreen::_niceMaxY(double x)
{
    if (x <= 0)
        return 10;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    const double step = p / 2;
    // A quotient that is whole but for the binary form of the numbers stays whole.
    return step * std::ceil(x / step - 1e-9);
}

QString ExpensesReportsDashboardScreen::_compact(double v)
{
    return compactAxisNumber(v);
}

// Shortens "2024-03" to "3/24". A text without a dash comes back unchanged, and a month that is
// not a number shows as 0: "2024-xx" gives "0/24".
QString ExpensesReportsDashboardScreen::_monthLabel(const QString &ym)
{
    const QStringList parts = ym.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return ym;
    bool ok = false;
    const int month = parts.at(1).toInt(&ok);
    const QString &year = parts.first();
    return QString::number(ok ? month : 0) + QLatin1Char('/') + (year.size() < 2 ? year : year.right(2));
}

// Puts a title over any content. The child may be made without a parent, since it is given to the
// card here; the callers then replace the card's object name with their own.
QWidget *ExpensesReportsDashboardScreen::_chartCard(QWidget *child, const QString &titleText, QWidget *parent)
{
    auto *card = new ChartCard(parent);
    card->setObjectName(QStringLiteral("expenseChartCard"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QLabel *heading = card->makeTitle(titleText, ChartCard::semiBoldTitle(16));
    heading->setObjectName(QStringLiteral("expenseChartTitle"));
    card->column()->addWidget(heading);
    card->addGap(12);
    child->setParent(card);
    card->column()->addWidget(child);
    return card;
}

QWidget *ExpensesReportsDashboardScreen::_emptyChart(QWidget *parent)
{
    auto *box = new QLabel(tx(u"لا مصاريف في هذه الفترة", u"No expenses in this range", u"Bu aralıkta gider yok"));
    box->setObjectName(QStringLiteral("expenseChartEmpty"));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedHeight(120);
    QWidget *card = _chartCard(box, trendTitle(), parent);
    card->setObjectName(QStringLiteral("expenseEmptyChart"));
    return card;
}

std::optional<CustomBarChart::Args> ExpensesReportsDashboardScreen::trendChartArgs(const QList<ExpenseMonthlyPointModel> &trend)
{
    double largest = 0;
    for (const ExpenseMonthlyPointModel &p : trend)
        largest = std::max(largest, p.totalAmount);
    // The search for the largest starts at 0, so an empty trend and one with no month above zero
    // both end here.
    if (largest <= 0)
        return std::nullopt;
    CustomBarChart::Args a;
    QList<BarChartGroupData> groups;
    // Each pass adds one group and one title, so the title at place i belongs to the bar at place
    // i; skipping a month in only one of the lists would shift the labels.
    for (int i = 0; i < trend.size(); ++i) {
        // Corrections may leave a month below zero: it is drawn at 0 but keeps its place.
        groups.append(BarChartGroupData{i, {BarChartRodData{std::max(0.0, trend.at(i).totalAmount), QColor::fromRgba(0xFF0277BF), 16, 4}}});
        a.titles.append(_monthLabel(trend.at(i).ym));
    }
    a.pages = {groups};
    a.maxY = _niceMaxY(largest);
    a.leftLabelCount = 5;
    // Up to seven months are shown without scrolling; the eighth turns it on.
    a.scrollable = trend.size() > 7;
    a.leftLabelFormatter = [](double v) -> std::optional<QString> { return _compact(v); };
    return a;
}

QWidget *ExpensesReportsDashboardScreen::_trendChart(QWidget *parent) const
{
    const std::optional<CustomBarChart::Args> args = trendChartArgs(_controller->monthlyTrend());
    if (!args)
        return _emptyChart(parent);
    auto *chart = new CustomBarChart(*args);
    chart->setObjectName(QStringLiteral("expenseTrendChart"));
    QWidget *card = _chartCard(chart, trendTitle(), parent);
    card->setObjectName(QStringLiteral("expenseTrendCard"));
    return card;
}

QWidget *ExpensesReportsDashboardScreen::_topExpensesChart(QWidget *parent) const
{
    const QList<ExpenseByNamePointModel> points = _controller->topByName(tx(u"أخرى", u"Other", u"Diğer"));
    double max = 0;
    for (const ExpenseByNamePointModel &p : points)
        max = std::max(max, p.totalAmount);
    // Besides showing the empty card, this keeps max above zero for the division that fills the
    // bars below.
    if (max <= 0)
        return _emptyChart(parent);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("topExpenseRows"));
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const ExpenseByNamePointModel &p : points) {
        // The share is rounded to a whole percent, so 12.5 reads 13% and 0.4 reads 0%.
        const QString amount = CurrencyHelper::formatAmount(p.totalAmount) + QStringLiteral("  (")
                               + QString::number(std::llround(p.sharePercent)) + QStringLiteral("%)");
        // The bar is relative to the largest name, not to the sum: with a largest of 200, an
        // amount of 50 fills a quarter, whatever percentage stands beside it.
        column->addWidget(new TopExpenseRow(p.expenseName.isEmpty() ? QStringLiteral("-") : _shownName(p.expenseName), amount,
                                            p.totalAmount / max, rows));
    }
    QWidget *card = _chartCard(rows, tx(u"أكبر المصاريف", u"Top Expenses", u"En Büyük Giderler"), parent);
    card->setObjectName(QStringLiteral("topExpensesCard"));
    return card;
}
