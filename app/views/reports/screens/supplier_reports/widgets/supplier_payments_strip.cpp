/*
 * Builds the strip once, in the constructor, from a settlement, a gap and a ready percent text; it
 * has no setters, so new figures need a new strip. The settlement supplies the three amounts side
 * by side, the ratio of the bar and the invoice total below it. The gap adds a tappable row only
 * when it reports itself as shown, and a tap hands a copy of it to the sheet. Texts are fixed at
 * construction, while the card background and the bar are drawn on each paint event.
 */
#include "views/reports/screens/supplier_reports/widgets/supplier_payments_strip.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "views/reports/supplier_purchase_gap_sheet.h"
#include "views/reports/widgets/fitted_label.h"
#include "views/reports/widgets/report_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The paid-share bar: 6 px high, filled from the reading start.
class PaidShareBar : public QWidget {
public:
    // The ratio must already lie within 0 … 1, as paidRatio() ensures, because painting uses it
    // without clamping.
    PaidShareBar(double ratio, QWidget *parent) : QWidget(parent), ratio_(ratio)
    {
        setObjectName(QStringLiteral("paidShareBar"));
        setProperty("ratio", ratio);
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorsManager::grayLight200());
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        const double filled = width() * ratio_;
        if (filled <= 0)
            return;
        // The painter does not mirror by itself, so right to left the fill has to be shifted: at
        // width 200 and ratio 0.25 it is 50 wide and starts at x = 150.
        const double x = layoutDirection() == Qt::RightToLeft ? width() - filled : 0;
        p.setBrush(argb(0xFF07BD74));
        p.drawRoundedRect(QRectF(x, 0, filled, height()), 3, 3);
    }

private:
    double ratio_;
};

} // namespace

double SupplierPaymentsStrip::paidRatio(const SupplierSettlement &settlement)
{
    // Guards the division: zero, tiny or negative purchases give 0. Otherwise 300 paid of 1200
    // gives 0.25, and an overpayment such as 1500 of 1200 is held at 1, so the fill cannot run
    // past the bar.
    if (settlement.windowPurchases <= 0.000001)
        return 0;
    return std::clamp(settlement.appliedPayments / settlement.windowPurchases, 0.0, 1.0);
}

// The percent text is shown as passed and not compared with paidRatio(), so the caller must derive
// it from the same settlement or text and bar will disagree.
SupplierPaymentsStrip::SupplierPaymentsStrip(SupplierSettlement settlement, SupplierPurchaseGap gap, QString paidPercentText,
                                             QWidget *parent)
    : QWidget(parent), settlement_(settlement), gap_(gap), paidPercentText_(std::move(paidPercentText))
{
    setObjectName(QStringLiteral("SupplierPaymentsStrip"));
    // Read once: the text sizes chosen here do not follow a later resize.
    const bool large = Responsive::isLargeScreen(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    QWidget *paid = _figure(tx(u"المدفوع للمورد", u"Paid to supplier", u"Tedarikçiye ödenen"), large, settlement_.appliedPayments);
    paid->setObjectName(QStringLiteral("paidFigure"));
    QWidget *outstanding = _figure(tx(u"الرصيد المستحق", u"Outstanding balance", u"Ödenmemiş bakiye"), large, settlement_.outstanding());
    outstanding->setObjectName(QStringLiteral("outstandingFigure"));
    QWidget *sold = _figure(tx(u"مستحق عن البضاعة المباعة", u"Owed for sold goods", u"Satılan mallar için borç"), large,
                            settlement_.soldOutstanding());
    sold->setObjectName(QStringLiteral("soldOwedFigure"));
    for (QWidget *figure : {paid, outstanding, sold})
        figures->addWidget(figure, 1);
    column->addLayout(figures);

    column->addWidget(new PaidShareBar(paidRatio(settlement_), this));

    const QString worth = CurrencyHelper::formatAmount(settlement_.windowPurchases);
    auto *shareLine = new QHBoxLayout;
    auto *share = new QLabel(paidPercentText_ + tx(u" مدفوع", u" paid", u" ödendi"), this);
    share->setObjectName(QStringLiteral("paidShareText"));
    share->setWordWrap(true);
    // Turkish puts the amount before the words and the other languages after them, so the sentence
    // is joined in two ways and the Turkish argument of tx() stays empty.
    auto *of = new QLabel(activeLanguage() == AppLanguage::Turkish ? worth + QStringLiteral(" tutarındaki faturalardan")
                                                                  : tx(u"من فواتير بقيمة ", u"of invoices worth ", u"") + worth,
                          this);
    of->setObjectName(QStringLiteral("invoicesWorthText"));
    of->setWordWrap(true);
    of->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    for (QLabel *label : {share, of})
        reportText(ColorsManager::grayLight500(), large ? 13 : 12, 500).applyTo(label);
    shareLine->addWidget(share, 1);
    shareLine->addWidget(of, 1);
    column->addLayout(shareLine);

    if (gap_.isShown())
        column->addWidget(_gapLine());
}

QWidget *SupplierPaymentsStrip::_figure(const QString &label, bool large, double value)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("figureLabel"));
    reportText(ColorsManager::grayLight400(), large ? 14 : 12, 500).applyTo(caption);
    caption->setWordWrap(true);
    // Caps the caption at two lines plus 2 px; a line spacing of 17 gives 36. This comes after
    // applyTo() because the cap is measured from the label's font.
    caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(caption);
    auto *amount = new FittedLabel(supplierGapAmount(value), reportText(ColorsManager::blackLight900(), large ? 20 : 16, 700), box);
    amount->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(amount);
    box->setAccessibleName(label + QStringLiteral(": ") + CurrencyHelper::formatAmount(value));
    return box;
}

QWidget *SupplierPaymentsStrip::_gapLine()
{
    const QString text = tx(u"الفرق عن المشتريات: ", u"Difference from purchases: ", u"Alımlardan fark: ") + supplierGapAmount(gap_.gap());
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("info-circle"), ColorsManager::brandBlue(), 18, content));
    auto *label = new QLabel(text, content);
    label->setObjectName(QStringLiteral("supplierGapText"));
    reportText(ColorsManager::brandBlue(), 13, 600).applyTo(label);
    row->addWidget(label, 1);
    // The tap handler holds a guarded pointer to the strip and its own copy of the gap. The strip
    // is also the context of the sheet's task, so the empty continuation is dropped if the strip
    // is destroyed while the sheet is open.
    QPointer<SupplierPaymentsStrip> self(this);
    const SupplierPurchaseGap gap = gap_;
    auto *line = new AppTappable(
        content,
        [self, gap] {
            if (self)
                QCoro::connect(showSupplierPurchaseGapSheet(self.data(), gap), self.data(), [] {});
        },
        {}, this);
    line->setObjectName(QStringLiteral("supplierGapLine"));
    line->setMinimumHeight(44);
    line->setAccessibleName(text);
    return line;
}

void SupplierPaymentsStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    StyleHelper::buildBoxDecoration().paint(p, QRectF(rect()), layoutDirection());
}
