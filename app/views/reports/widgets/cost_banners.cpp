/*
 * Builds two notices about the cost figures of a report. One is an informative strip whose
 * visibility follows the readiness it is given; the other is a warning that is clickable over its
 * whole area. Both lay out an icon and labels as child widgets and paint the rounded, tinted
 * background themselves beneath them. The texts are made by static functions, separate from the
 * widgets that show them.
 */
#include "views/reports/widgets/cost_banners.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kSyncBlue = QColor::fromRgba(0xFF1976D2);

// Fills and outlines the whole widget, so it suits a banner without an outer gap. The half-pixel
// inset centres the 1 px pen inside the widget; on the bare edge, half of the line would be
// clipped.
void paintRounded(QWidget *w, QColor fill, QColor border, double radius)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

} // namespace

ProvisionalCostBanner::ProvisionalCostBanner(ReportCostReadiness readiness, QWidget *parent)
    : QWidget(parent), readiness_(readiness)
{
    setObjectName(QStringLiteral("provisionalCostBanner"));
    auto *outer = new QVBoxLayout(this);
    // The gap below the notice belongs to the widget itself, so it disappears together with the
    // notice when that is hidden. paintEvent has to leave the same 12 px unpainted.
    outer->setContentsMargins(0, 0, 0, 12);
    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(10);
    inner->addWidget(ImageHelper::appSvgLabel(QStringLiteral("download"), kSyncBlue, 18, this), 0, Qt::AlignTop);
    auto *label = profitLabel(text(), 12, QFont::Normal, this, profitMainText());
    label->setObjectName(QStringLiteral("provisionalText"));
    label->setWordWrap(true);
    inner->addWidget(label, 1);
    outer->addLayout(inner);
    setVisible(readiness_ == ReportCostReadiness::syncing);
}

QString ProvisionalCostBanner::text()
{
    return tx(u"أرقام مبدئية — المزامنة لم تكتمل بعد. قد تصل مبيعات وتكاليفها لاحقاً، فالتكلفة والربح قد يتغيّران.",
              u"Provisional numbers — sync is still in progress. Sales and their costs can still arrive, so cost and profit can still change.",
              u"Geçici rakamlar — senkronizasyon henüz tamamlanmadı. Satışlar ve maliyetleri hâlâ gelebilir; maliyet ve kâr değişebilir.");
}

// Can be called repeatedly: only syncing shows the notice, and any other readiness hides it. The
// text does not depend on the readiness, so nothing else needs refreshing.
void ProvisionalCostBanner::setReadiness(ReportCostReadiness readiness)
{
    readiness_ = readiness;
    setVisible(readiness_ == ReportCostReadiness::syncing);
}

void ProvisionalCostBanner::paintEvent(QPaintEvent *)
{
    // Works on copies, so that the shared colour stays opaque for the icon.
    QColor fill = kSyncBlue;
    fill.setAlphaF(0.08);
    QColor border = kSyncBlue;
    border.setAlphaF(0.35);
    // The notice sits above the 12 px gap below it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The bottom inset is the 12 px margin of the outer layout plus the half pixel for the pen: a
    // widget 60 px high gets its lower border at 47.5. A change of that margin must be repeated
    // here.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12.5), 8, 8);
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

QString _MissingCostBanner::firstLine(int itemCount)
{
    return QString::number(itemCount) + tx(u" صنف لم تُحتسب تكلفتها بعد — ربحها خارج الإجمالي",
                                           u" items have no cost worked out yet — their profit is outside the total",
                                           u" urunun maliyeti henuz hesaplanmadi — karlari toplam disinda");
}

QString _MissingCostBanner::secondLine(int itemCount, int lineCount, double amount,
                                       const std::function<QString(double)> &formatMoney)
{
    // The absolute value lets negative amounts through, and the negated comparison also treats NaN
    // as nothing to report. An amount of 0.004 gives no line, while 12.5 and -12.5 both do.
    if (!(std::fabs(amount) > 0.005))
        return QString();
    // Without a formatter the amount is written with two decimals, so 12.5 becomes "12.50".
    const QString money = formatMoney ? formatMoney(amount) : QString::number(amount, 'f', 2);
    // The amount stands inside the sentence in Arabic and Turkish but opens it in English, which
    // is why the English part before it is empty.
    QString text = tx(u"قيمة مبيعاتها ", u"", u"Satislarinin ") + money +
                   tx(u" خارج صافي الربح.", u" of their sales sits outside net profit.", u" tutari net kar disinda kaliyor.");
    // The line count is added only when it says more than the item count: 3 items on 5 lines
    // append "5 sold lines", 3 items on 3 lines append nothing.
    if (itemCount < lineCount)
        text += QStringLiteral(u"  ·  ") + QString::number(lineCount) + tx(u" سطر بيع", u" sold lines", u" satis satiri");
    return text;
}

// Only the tap callback is kept. The counts, the amount and the formatter are used while the
// labels are built, so different figures need a new banner.
_MissingCostBanner::_MissingCostBanner(Args args, QWidget *parent) : QWidget(parent), onTap_(std::move(args.onTap))
{
    setObjectName(QStringLiteral("missingCostBanner"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("warning-2"), QColor::fromRgba(0xFFFFA000), 20, this), 0, Qt::AlignTop);
    const bool desktop = profitDesktop(parent ? parent : this);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = profitLabel(firstLine(args.itemCount), desktop ? 13 : 12, QFont::Medium, this, QColor::fromRgba(0xFFFF6F00));
    first->setObjectName(QStringLiteral("missingCostFirstLine"));
    first->setWordWrap(true);
    texts->addWidget(first);
    const QString second = secondLine(args.itemCount, args.lineCount, args.amount, args.formatMoney);
    // An empty second line gets no label at all, so the layout reserves neither height nor spacing
    // for it.
    if (!second.isEmpty()) {
        auto *l = profitLabel(second, desktop ? 12 : 11, QFont::Normal, this, QColor::fromRgba(0xFFFF8F00));
        l->setObjectName(QStringLiteral("missingCostSecondLine"));
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    // Styled as a link, but no handler is attached to it here; the banner's mouseReleaseEvent runs
    // the action.
    auto *link = profitLabel(tx(u"عرض الأصناف", u"View items", u"Urunleri goster"), 12, QFont::Bold, this,
                             QColor::fromRgba(0xFFFF6F00));
    link->setObjectName(QStringLiteral("missingCostLink"));
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    row->addWidget(link);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), QColor::fromRgba(0xFFFF6F00), 18, this, true));
}

void _MissingCostBanner::paintEvent(QPaintEvent *)
{
    paintRounded(this, QColor::fromRgba(0xFFFFF8E1), QColor::fromRgba(0xFFFFD54F), 8);
}

void _MissingCostBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and only while the pointer is still inside, so dragging off the banner
    // before letting go cancels the tap. An unset onTap is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
    QWidget::mouseReleaseEvent(event);
}
