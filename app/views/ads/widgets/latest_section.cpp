#include "views/ads/widgets/latest_section.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_list_tile.h"
#include "views/ads/widgets/ads_card.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr double kDefaultAspect = 0.75;
constexpr double kCardRadius = 16;
} // namespace

namespace {
// The shade and caption of a card, above its picture.
class LatestCardOverlay : public QWidget {
public:
    LatestCardOverlay(QString title, bool desktop, QWidget *parent) : QWidget(parent), title_(std::move(title)), desktop_(desktop)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath clip;
        clip.addRoundedRect(r, kCardRadius, kCardRadius);
        p.setClipPath(clip);
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, int(0.06 * 255)));
        shade.setColorAt(0.45, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, int(0.58 * 255)));
        p.fillRect(r, shade);
        const double inset = desktop_ ? 12 : sx(18);
        const double radius = desktop_ ? 12 : sx(18);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(desktop_ ? 13 : 16);
        const QFontMetricsF fm(f);
        const double textWidth = std::max(0.0, r.width() - 2 * inset - 20);
        // At most two lines, the second cut with an ellipsis.
        QStringList lines;
        if (!title_.isEmpty()) {
            QTextLayout layout(title_, f);
            layout.beginLayout();
            int used = 0;
            for (int i = 0; i < 2; ++i) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(textWidth);
                const QString part = title_.mid(line.textStart(), line.textLength());
                used = line.textStart() + line.textLength();
                lines << part.trimmed();
            }
            layout.endLayout();
            if (used < title_.size() && !lines.isEmpty())
                lines.last() = fm.elidedText(lines.last() + title_.mid(used), Qt::ElideRight, textWidth);
        }
        const double lineHeight = fm.height() * 1.3;
        const double boxHeight = lines.size() * lineHeight + 16;
        const QRectF box(r.left() + inset, r.bottom() - inset - boxHeight, r.width() - 2 * inset, boxHeight);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(0, 0, 0, int(0.35 * 255)));
        p.drawRoundedRect(box, radius, radius);
        p.setFont(f);
        p.setPen(Qt::white);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(box.left() + 10, box.top() + 8 + i * lineHeight, textWidth, lineHeight),
                       int(Qt::AlignVCenter | Qt::AlignLeading), lines.at(i));
    }

private:
    QString title_;
    bool desktop_;
};
} // namespace

LatestCard::LatestCard(const AdsEntity &item, bool desktop, QWidget *parent)
    : QWidget(parent), title_(item.title.trimmed()), desktop_(desktop)
{
    setObjectName(QStringLiteral("latest_card"));
    NetworkPicture::Look look;
    look.radius = kCardRadius;
    look.spinnerSize = 24;
    look.loadingTint = ColorsManager::bluePrimaryDegree100Color();
    picture_ = new NetworkPicture(item.image, look, this);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_ = new LatestCardOverlay(title_, desktop_, this);
}

void LatestCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    picture_->setGeometry(rect());
    overlay_->setGeometry(rect());
    overlay_->raise();
}



LatestSection::LatestSection(QString title, QString actionLabel, QList<AdsEntity> items, std::function<void()> action,
                             QWidget *parent)
    : QWidget(parent), title_(std::move(title)), actionLabel_(std::move(actionLabel)), items_(std::move(items)),
      action_(std::move(action))
{
    setObjectName(QStringLiteral("LatestSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _resolveAspects();
    rebuild();
}

double LatestSection::railCardWidth(double aspect, double sectionWidth)
{
    return std::min(std::clamp(aspect, 0.45, 2.4) * kRailHeight, sectionWidth);
}

double LatestSection::_aspectOf(const AdsEntity &item) const
{
    return std::clamp(aspects_.value(item.image.trimmed(), kDefaultAspect), 0.45, 2.4);
}

void LatestSection::setItems(QList<AdsEntity> items)
{
    const bool same = items == items_;
    items_ = std::move(items);
    _resolveAspects();
    if (!same)
        rebuild();
}

void LatestSection::_resolveAspects()
{
    QPointer<LatestSection> self(this);
    for (const AdsEntity &item : items_) {
        const QString reference = item.image.trimmed();
        if (reference.isEmpty() || aspects_.contains(reference))
            continue;
        auto measureOne = [](QPointer<LatestSection> section, QString ref) -> QCoro::Task<void> {
            const std::optional<QSize> size = co_await ImageHelper::measure(ref);
            if (!section)
                co_return; // left the screen meanwhile
            section->aspects_.insert(ref, size && size->height() > 0 ? double(size->width()) / size->height() : kDefaultAspect);
            section->relayout();
        };
        startDetached(measureOne(self, reference), this);
    }
}

void LatestSection::rebuild()
{
    QLayout *outer = layout();
    while (QLayoutItem *child = outer->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    cards_.clear();
    strip_ = nullptr;
    row_ = nullptr;
    if (items_.isEmpty()) {
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    rail_ = Responsive::isDesktop(this->parentWidget() ? this->parentWidget() : this);
    auto *card = new AdsCard(this);
    outer->addWidget(card);
    card->column()->addWidget(adsSectionHeading(title_, actionLabel_, action_, card));
    card->column()->addSpacing(16);
    strip_ = new QScrollArea(card);
    strip_->setObjectName(rail_ ? QStringLiteral("latest_rail") : QStringLiteral("latest_pager"));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    row_ = new QWidget();
    row_->setObjectName(QStringLiteral("latest_row"));
    strip_->setWidget(row_);
    for (const AdsEntity &item : items_) {
        cards_ << new LatestCard(item, rail_, row_);
    }
    card->column()->addWidget(strip_);
    builtWidth_ = -1;
    relayout();
}

QList<QSizeF> LatestSection::cardSizes() const
{
    QList<QSizeF> out;
    const double w = width();
    for (const AdsEntity &item : items_)
        out << (rail_ ? QSizeF(railCardWidth(_aspectOf(item), w), kRailHeight)
                      : QSizeF(pagerCardWidthFor(w), pagerHeightFor(w)));
    return out;
}

double LatestSection::pagerHeight() const { return pagerHeightFor(width()); }

void LatestSection::relayout()
{
    if (!strip_ || !row_)
        return;
    const QList<QSizeF> sizes = cardSizes();
    const double height = rail_ ? kRailHeight : pagerHeight();
    strip_->setFixedHeight(int(std::ceil(height)));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0;
    QList<QRect> places;
    for (int i = 0; i < cards_.size() && i < sizes.size(); ++i) {
        const QSizeF s = sizes.at(i);
        places << QRect(int(x), 0, int(std::round(s.width())), int(std::round(s.height())));
        x += s.width() + (rail_ ? (i + 1 < cards_.size() ? 12 : 0) : 10);
    }
    const int total = int(std::ceil(x));
    row_->resize(std::max(total, 1), int(std::ceil(height)));
    for (int i = 0; i < places.size(); ++i) {
        QRect r = places.at(i);
        if (rtl)
            r.moveLeft(total - r.right() - 1);
        cards_.at(i)->setGeometry(r);
    }
    if (rtl)
        strip_->horizontalScrollBar()->setValue(strip_->horizontalScrollBar()->maximum());
}

void LatestSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = Responsive::isDesktop(this);
    if (!items_.isEmpty() && desktop != rail_) {
        rebuild();
        return;
    }
    relayout();
}

void LatestSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
    QWidget::changeEvent(event);
}
