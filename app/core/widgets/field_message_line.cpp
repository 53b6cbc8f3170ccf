/*
 * Draws a field's message as one elided line of constant height and keeps its error look matched
 * to the window's width class. Painting works out the cut text and sets the tooltip from it.
 * wearErrorLook() starts watching the parent widget, whose resize and show events lead through
 * eventFilter() to followErrorLook().
 */
#include "core/widgets/field_message_line.h"

#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

FieldMessageLine::FieldMessageLine(QWidget *parent) : QLabel(parent)
{
    // Ignored leaves the text's width out of the layout's reckoning; sizeHint() asks for a width
    // of 0 to the same end.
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
    // Compared first, so a repaint with the same outcome does not set the tooltip again.
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter p(this);
    // Mirrors left and right for a right-to-left layout, and centres the line vertically whatever
    // the label's own alignment says.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    style()->drawItemText(&p, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

void FieldMessageLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

// Call it once the line has its parent: the filter goes on the parent of this moment.
void FieldMessageLine::wearErrorLook()
{
    errorLook_ = true;
    // A hidden line hears of no resize: the field around it tells when the form is laid out in a window.
    if (QWidget *holder = parentWidget())
        holder->installEventFilter(this);
    followErrorLook();
}

void FieldMessageLine::followErrorLook()
{
    if (!errorLook_)
        return;
    // A line built before its form is in the window takes the window's class once it stands there.
    const int desktop = Responsive::isDesktop(this) ? 1 : 0;
    // The starting -1 matches neither class, so the first call sets the look; later resizes within
    // one class stop here.
    if (desktop == lookOfDesktop_)
        return;
    lookOfDesktop_ = desktop;
    StyleHelper::errorStyle(desktop == 1).applyTo(this);
}

bool FieldMessageLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        followErrorLook();
    // The parent's events are only observed: the result is the base class's, so they are not
    // swallowed here.
    return QLabel::eventFilter(watched, event);
}
