/*
 * Provides the decorated card that report charts fill from top to bottom, and a box that holds a
 * child at a width-to-height ratio. Both derive their height from their current width: a resize
 * that changes the width calls updateGeometry(), which makes the parent layout ask for sizeHint()
 * again.
 */
#include "views/reports/widgets/charts/chart_card.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"

#include <QLabel>

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

ChartCard::ChartCard(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // as tall as its parts
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(0);
}

QLabel *ChartCard::makeTitle(const QString &text, const TextStyle &style)
{
    auto *title = new QLabel(text, this);
    title->setObjectName(QStringLiteral("chartCardTitle"));
    title->setWordWrap(true);
    style.applyTo(title);
    return title;
}

TextStyle ChartCard::semiBoldTitle(double size)
{
    TextStyle style;
    style.fontSize = size;
    style.fontWeight = 600;
    style.color = ColorsManager::blackLight900();
    return style;
}

void ChartCard::addGap(double height)
{
    // Rounds to whole pixels and treats a negative height as no gap: 12.6 gives 13, −3 gives 0.
    column_->addSpacing(int(std::lround(std::max(0.0, height))));
}

QSize ChartCard::sizeHint() const
{
    // The hint follows the width it has, so that the card is as tall as its parts at that width.
    QSize hint = QWidget::sizeHint();
    if (width() > 0 && hasHeightForWidth())
        hint.setHeight(heightForWidth(width()));
    return hint;
}

void ChartCard::resizeEvent(QResizeEvent *event)
{
    // Only a new width can change the hint; reacting to height as well would ask for another
    // layout after the very change the hint caused.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
    QWidget::resizeEvent(event);
}

void ChartCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    StyleHelper::buildBoxDecoration().paint(p, QRectF(rect()), layoutDirection());
}

AspectRatioBox::AspectRatioBox(QWidget *child, std::function<double(const QWidget *)> ratio, QWidget *parent)
    : QWidget(parent), child_(child), ratio_(std::move(ratio))
{
    setObjectName(QStringLiteral("aspectRatioBox"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The box becomes the child's parent and so its owner; the child must not be null.
    child_->setParent(this);
}

double AspectRatioBox::ratio() const
{
    const double r = ratio_ ? ratio_(this) : 1;
    // A ratio of zero, below zero or NaN falls back to 1, which keeps the division in
    // heightForWidth() valid.
    return r > 0 ? r : 1;
}

int AspectRatioBox::heightForWidth(int width) const
{
    // A width of 520 at a ratio of 2.6 gives a height of 200.
    return int(std::lround(width / ratio()));
}

QSize AspectRatioBox::sizeHint() const
{
    // The hint follows the width it has, so that a fixed height is the ratio's height.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

void AspectRatioBox::resizeEvent(QResizeEvent *event)
{
    // The child always fills the box; the ratio is kept through the box's own height.
    child_->setGeometry(rect());
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
    QWidget::resizeEvent(event);
}
