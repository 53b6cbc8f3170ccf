#include "views/reports/widgets/payment_methods_analysis_card.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kCash = QColor::fromRgba(0xFF8979FF);
const QColor kBank = QColor::fromRgba(0xFFFF928A);
const QColor kCheck = QColor::fromRgba(0xFF3CC3DF);
const QColor kDebit = QColor::fromRgba(0xFFEF4444);

QColor blend(QColor from, QColor to, double t)
{
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

QLabel *text(const QString &value, QColor color, int weight, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(value, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(13);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

} // namespace

// ---- _Donut ----

_Donut::_Donut(SalesPaymentMethodsModel totals, double size, QWidget *parent) : QWidget(parent), totals_(totals), size_(size)
{
    setObjectName(QStringLiteral("paymentDonut"));
    setFixedSize(int(size), int(size));
}

QList<_Donut::Section> _Donut::sections() const
{
    QList<Section> out;
    for (const Section &s : {Section{totals_.cashTotal, kCash}, Section{totals_.bankTotal, kBank},
                             Section{totals_.checkTotal, kCheck}, Section{totals_.debitTotal, kDebit}})
        if (s.value > 0)
            out << s;
    return out;
}

void _Donut::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<Section> slices = sections();
    double total = 0;
    for (const Section &s : slices)
        total += s.value;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = 0.28 * size_;
    const QRectF pie(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    double start = 90.0;
    for (const Section &s : slices) {
        const double span = s.value / total * 360.0;
        p.setBrush(s.color);
        p.drawPie(pie, int(std::lround(start * 16)), -int(std::lround(span * 16)));
        start -= span;
    }
    const double hole = 0.13 * size_;
    p.setBrush(PaymentMethodsAnalysisCard::cardColor());
    p.drawEllipse(centre, hole, hole);
}

// ---- _LegendRow ----

QString _LegendRow::_percent(double amount, double grandTotal)
{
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
    markerBox_ = new QWidget(this);
    markerBox_->setFixedSize(bankSubRow ? 8 : 10, bankSubRow ? 8 : 10);
    markerBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(markerBox_, 0, Qt::AlignVCenter);
    const QColor ink = QColor::fromRgba(bankSubRow ? (dark ? 0xFFD2D7DF : 0xFF616161) : (dark ? 0xFFE6E9EF : 0xFF212121));
    QLabel *name = text(label_, ink, bankSubRow ? 500 : 600, this, QStringLiteral("legendLabel"));
    name->setMinimumWidth(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setToolTip(label_);
    row->addWidget(name, 1);
    QLabel *value = text(CurrencyHelper::formatAmount(amount), ink, 500, this, QStringLiteral("legendAmount"));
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
    return blend(kBank, PaymentMethodsAnalysisCard::cardColor(), std::min(index * 0.18, 0.55));
}

_Legend::_Legend(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices, double grandTotal, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentLegend"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto add = [&](QColor marker, const QString &label, double amount, bool sub) {
        auto *row = new _LegendRow(marker, label, amount, grandTotal, sub, this);
        rows_ << row;
        column->addWidget(row);
    };
    add(kCash, tx(u"نقداً", u"Cash", u"Nakit"), totals.cashTotal, false);
    add(kBank, tx(u"بنكي", u"Bank", u"Banka"), totals.bankTotal, false);
    for (int i = 0; i < bankSlices.size(); ++i) {
        const SalesBankSliceModel &slice = bankSlices.at(i);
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

double PaymentMethodsAnalysisCard::donutSize(std::optional<double> availableWidth, bool desktop)
{
    if (availableWidth)
        return std::clamp((*availableWidth - 32) * 0.42, 150.0, 220.0);
    return desktop ? 220 : 200;
}

PaymentMethodsAnalysisCard::PaymentMethodsAnalysisCard(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices,
                                                       std::optional<double> availableWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentMethodsAnalysisCard"));
    const bool desktop = Responsive::isDesktop(parent ? parent : this);
    const double grandTotal = totals.cashTotal + totals.bankTotal + totals.checkTotal + totals.debitTotal;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *title = new QLabel(tx(u"تحليل طرق الدفع", u"Payment Methods Analysis", u"Ödeme Yöntemleri Analizi"), this);
    title->setObjectName(QStringLiteral("paymentCardTitle"));
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    donut_ = new _Donut(totals, donutSize(availableWidth, desktop), this);
    legend_ = new _Legend(totals, std::move(bankSlices), grandTotal, this);
    if (desktop) {
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        row->addWidget(donut_, 0, Qt::AlignTop);
        row->addWidget(legend_, 1, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(donut_, 0, Qt::AlignHCenter);
        column->addSpacing(20 - column->spacing());
        column->addWidget(legend_);
    }
}

void PaymentMethodsAnalysisCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    StyleHelper::buildBoxDecoration().paint(p, rect());
}
