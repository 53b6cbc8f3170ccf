/*
 * Shows how a sales total splits over cash, bank, check and debit, as a donut beside or above a
 * legend. The card's constructor adds the four totals into the grand total that the legend rows
 * take their percentages from, while the donut works from the totals alone. Slices and legend
 * markers share the colour constants below, so they match. The card colour also serves the donut's
 * hole and the fading of the bank sub-row markers, so both blend into the background.
 */
#include "views/reports/widgets/payment_methods_analysis_card.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/clamped_label.h"
#include "views/reports/widgets/charts/basic_pie_chart.h"
#include "views/reports/widgets/charts/pie_chart_canvas.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor kCash = QColor::fromRgba(0xFF8979FF);
const QColor kBank = QColor::fromRgba(0xFFFF928A);
const QColor kCheck = QColor::fromRgba(0xFF3CC3DF);
const QColor kDebit = QColor::fromRgba(0xFFEF4444);

// Mixes two colours channel by channel, alpha included: t = 0 gives from, t = 1 gives to. A
// channel going from 146 to 255 at t = 0.18 becomes 146 + 19.62, rounded to 166.
QColor blend(QColor from, QColor to, double t)
{
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

QLabel *text(const QString &value, QColor color, int weight, QWidget *parent, const QString &name)
{
    QLabel *l = profitLabel(value, 13, weight, parent);
    l->setObjectName(name);
    setLabelColor(l, color);
    return l;
}

// The disc in the card colour that turns the pie of the donut into a ring.
class DonutHole : public QWidget {
public:
    explicit DonutHole(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("paymentDonutHole"));
        // The hole lies over the middle of the pie, so mouse events have to pass through it to
        // reach the chart.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is asked for on each paint rather than stored, so a repaint after a theme
        // change uses the current card colour.
        p.setBrush(PaymentMethodsAnalysisCard::cardColor());
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// ---- _Donut ----

_Donut::_Donut(SalesPaymentMethodsModel totals, double size, QWidget *parent) : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("paymentDonut"));
    setFixedSize(int(size), int(size));
    // Slice radius and hole both scale with the donut: at size 220 the radius is 61.6 and the hole
    // 57 px across, placed 81 px from the left and top.
    const double radius = 0.28 * size;
    QList<PieChartSectionData> slices;
    // A total of zero or less gets no slice, though its legend row stays. Cash 50, bank 0, check
    // 30 and debit 0 make two slices.
    for (const auto &[value, color] : {std::pair{totals.cashTotal, kCash}, std::pair{totals.bankTotal, kBank},
                                       std::pair{totals.checkTotal, kCheck}, std::pair{totals.debitTotal, kDebit}})
        if (value > 0)
            slices << PieChartSectionData{value, QString(), radius, color};
    pie_ = new BasicPieChart(std::move(slices), this);
    // No layout manages the pie or the hole; the donut's size is fixed above, so placing them once
    // is enough.
    pie_->setGeometry(rect());
    auto *hole = new DonutHole(this);
    const int diameter = int(std::lround(0.26 * size));
    hole->setGeometry((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    hole->raise();
}

QList<PieChartSectionData> _Donut::sections() const
{
    // Read back from the canvas, so no second copy of the slices has to be kept in step.
    return pie_->canvas()->sections();
}

// ---- _LegendRow ----

QString _LegendRow::_percent(double amount, double grandTotal)
{
    // With no positive total there is nothing to divide by, so the share reads as zero. Otherwise
    // 30 of 80 gives "37.50%". Shares are rounded one by one, so three equal amounts show 33.33%
    // each and add up to 99.99%.
    if (grandTotal <= 0)
        return QStringLiteral("0.00%");
    return QString::number(amount / grandTotal * 100.0, 'f', 2) + QLatin1Char('%');
}

_LegendRow::_LegendRow(QColor marker, QString label, double amount, double grandTotal, bool bankSubRow, QWidget *parent)
    : QWidget(parent), marker_(marker), label_(std::move(label)), share_(_percent(amount, grandTotal)), bankSubRow_(bankSubRow)
{
    setObjectName(QStringLiteral("paymentLegendRow"));
    const bool dark = isDarkMode();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(bankSubRow ? 18 : 0, 3, 0, 3);
    row->setSpacing(8);
    // An empty widget that only reserves the marker's place in the layout. paintEvent draws the
    // marker at its geometry, so the marker follows wherever the layout puts the box, right to
    // left included.
    markerBox_ = new QWidget(this);
    markerBox_->setFixedSize(bankSubRow ? 8 : 10, bankSubRow ? 8 : 10);
    markerBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(markerBox_, 0, Qt::AlignVCenter);
    const QColor ink = QColor::fromRgba(bankSubRow ? (dark ? 0xFFD2D7DF : 0xFF616161) : (dark ? 0xFFE6E9EF : 0xFF212121));
    // The whole name ("Bank — Salaries account"), wrapped onto a second line where the row is
    // narrow; only a name longer than two lines is cut, and the tooltip holds it whole.
    auto *name = new ClampedLabel(label_, 2, this);
    name->setObjectName(QStringLiteral("legendLabel"));
    name->setTextStyle(TextStyle{ink, 13, bankSubRow ? 500 : 600});
    name->setToolTip(label_);
    row->addWidget(name, 1, Qt::AlignVCenter);
    QLabel *value = text(CurrencyHelper::formatAmount(amount), ink, 500, this, QStringLiteral("legendAmount"));
    // Fixed widths here and on the share line up the figures from row to row, since each row has a
    // layout of its own.
    value->setFixedWidth(86);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(value);
    QLabel *percent = text(share_, ink, 500, this, QStringLiteral("legendShare"));
    percent->setFixedWidth(48);
    percent->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(percent);
}

void _LegendRow::paintEvent(QPaintEvent *)
{
    // The marker: a filled circle on a main row, a 2 px ring on a bank sub-row.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(markerBox_->geometry());
    if (bankSubRow_) {
        p.setPen(QPen(marker_, 2));
        p.setBrush(Qt::NoBrush);
        // The 2 px pen is centred on the outline, so the ellipse is pulled in by 1 px on each side
        // to keep the ring inside the 8 px box.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(marker_);
        p.drawEllipse(box);
    }
}

// ---- _Legend ----

QColor _Legend::subRowMarker(int index)
{
    // The first sub-row has the plain bank colour, and later ones move towards the card colour by
    // 0.18, 0.36 and 0.54. From the fifth on the cap of 0.55 holds, so markers there look alike
    // but never fade out entirely.
    return blend(kBank, PaymentMethodsAnalysisCard::cardColor(), std::min(index * 0.18, 0.55));
}

_Legend::_Legend(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices, double grandTotal, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentLegend"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Appends to rows_ and to the layout together, so the list keeps the order shown on screen.
    // Sub-rows also get the grand total, so their percentages are shares of all sales, not of the
    // bank total.
    const auto add = [&](QColor marker, const QString &label, double amount, bool sub) {
        auto *row = new _LegendRow(marker, label, amount, grandTotal, sub, this);
        rows_ << row;
        column->addWidget(row);
    };
    add(kCash, tx(u"نقداً", u"Cash", u"Nakit"), totals.cashTotal, false);
    add(kBank, tx(u"بنكي", u"Bank", u"Banka"), totals.bankTotal, false);
    for (int i = 0; i < bankSlices.size(); ++i) {
        const SalesBankSliceModel &slice = bankSlices.at(i);
        // A slice with no account, or with a label of only spaces, still gets a readable name.
        // Trimming serves the test alone; a real label is shown as it came.
        const QString name = slice.isUnattributed() || slice.label.trimmed().isEmpty()
                                 ? tx(u"غير محدَّد", u"Unspecified", u"Belirtilmemiş")
                                 : slice.label;
        add(subRowMarker(i), name, slice.amount, true);
    }
    add(kCheck, tx(u"شيك", u"Check", u"Çek"), totals.checkTotal, false);
    add(kDebit, tx(u"دين", u"Debit", u"Borç"), totals.debitTotal, false);
}

// ---- PaymentMethodsAnalysisCard ----

QColor PaymentMethodsAnalysisCard::cardColor()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF181D25 : 0xFFFFFFFF);
}

// Takes 42% of the width left after 32 px, kept between 150 and 220: 500 gives 196.56, 300 gives
// 112.56 and so 150, 700 gives 280.56 and so 220. Without a width the size depends on the desktop
// flag alone.
double PaymentMethodsAnalysisCard::donutSize(std::optional<double> availableWidth, bool desktop)
{
    if (availableWidth)
        return std::clamp((*availableWidth - 32) * 0.42, 150.0, 220.0);
    return desktop ? 220 : 200;
}

PaymentMethodsAnalysisCard::PaymentMethodsAnalysisCard(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices,
                                                       std::optional<double> availableWidth, QWidget *parent)
    : ChartCard(parent)
{
    setObjectName(QStringLiteral("PaymentMethodsAnalysisCard"));
    const bool desktop = Responsive::isDesktop(parent ? parent : this);
    // The bank slices are not added, because they are listed under a bank total that is already in
    // the sum.
    const double grandTotal = totals.cashTotal + totals.bankTotal + totals.checkTotal + totals.debitTotal;
    QLabel *title = makeTitle(tx(u"تحليل طرق الدفع", u"Payment Methods Analysis", u"Ödeme Yöntemleri Analizi"), semiBoldTitle(16));
    title->setObjectName(QStringLiteral("paymentCardTitle"));
    column()->addWidget(title);
    addGap(16);
    donut_ = new _Donut(totals, donutSize(availableWidth, desktop), this);
    legend_ = new _Legend(totals, std::move(bankSlices), grandTotal, this);
    if (desktop) {
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        row->addWidget(donut_, 0, Qt::AlignTop);
        // The stretch gives the legend the width the fixed-size donut leaves, which its wrapping
        // names need.
        row->addWidget(legend_, 1, Qt::AlignTop);
        column()->addLayout(row);
    } else {
        column()->addWidget(donut_, 0, Qt::AlignHCenter);
        addGap(20);
        column()->addWidget(legend_);
    }
}
