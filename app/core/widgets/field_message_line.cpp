#include "core/widgets/field_message_line.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

FieldMessageLine::FieldMessageLine(QWidget *parent) : QLabel(parent)
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setTextFormat(Qt::PlainText);
}

void FieldMessageLine::keepRoomOf(QWidget *message)
{
    QSizePolicy policy = message->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    message->setSizePolicy(policy);
}

QString FieldMessageLine::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize FieldMessageLine::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {0, fontMetrics().height() + m.top() + m.bottom()};
}

QSize FieldMessageLine::minimumSizeHint() const { return sizeHint(); }

void FieldMessageLine::paintEvent(QPaintEvent *)
{
    const QString shown = shownText();
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter p(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    style()->drawItemText(&p, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

void FieldMessageLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}
