#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshToolTip();
}

void ElidedLabel::setText(const QString &text)
{
    text_ = text;
    updateGeometry();
    refreshToolTip();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void ElidedLabel::keepWhole()
{
    whole_ = true;
    updateGeometry();
}

// Whole pixels upwards: a width rounded down would cut the last letter of a text that fits.
QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return whole_ ? sizeHint() : QSize(0, sizeHint().height());
}

QString ElidedLabel::shownText() const
{
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    p.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignLeading), shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refreshToolTip();
    }
}

void ElidedLabel::refreshToolTip()
{
    // Before its first layout the label has no width of its own: nothing is cut yet.
    const bool cut = testAttribute(Qt::WA_Resized) && isElided();
    setToolTip(cut ? text_ : QString());
}
