/*
 * Draws a menu entry, an icon followed by a title, entirely in its own paintEvent(). The colours
 * are worked out at each paint from isSelected_, the title and the dark mode, with the account
 * deletion entry as the special case; hovering only sets a flag and asks for a repaint.
 */
#include "views/ads/widgets/custom_icon_text.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/utils/responsive.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kBlue = QColor::fromRgba(0xFF0277BF);
// Functions rather than constants, so that a switch of dark mode shows at the next paint.
QColor selectedTint() { return QColor::fromRgba(isDarkMode() ? 0xFF15293A : 0xFFE0F1FE); }
QColor textColor() { return QColor::fromRgba(isDarkMode() ? 0xFFE6E9EF : 0xFF212121); }
} // namespace

CustomIconText::CustomIconText(std::optional<QColor> color, QString icon, QString iconFill, bool isSelected,
                               std::function<void()> onTap, QString title, QWidget *parent)
    : QToolButton(parent), color_(color), icon_(std::move(icon)), iconFill_(std::move(iconFill)), isSelected_(isSelected),
      title_(std::move(title))
{
    setText(title_);
    setCheckable(true);
    setChecked(isSelected_);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Calling an empty std::function would throw, so without onTap nothing is connected.
    if (onTap)
        connect(this, &QToolButton::clicked, this, [onTap] { onTap(); });
}

// Recognised by its title alone: it must equal this text in the current language, or the entry
// gets the ordinary colours.
bool CustomIconText::isDeletionEntry() const
{
    return title_ == tx(u"حذف حسابك", u"Delete your account", u"Hesabınızı Silin");
}

// The given color_ counts only while unselected, for the deletion entry too, whose title is red
// either way.
QColor CustomIconText::iconColor() const
{
    if (isSelected_)
        return isDeletionEntry() ? kRed : kBlue;
    return color_.value_or(textColor());
}

QColor CustomIconText::titleColor() const
{
    if (isDeletionEntry())
        return kRed;
    return isSelected_ ? kBlue : textColor();
}

QColor CustomIconText::backgroundColor() const
{
    // An invalid colour stands for no ground; paintEvent() tests for it before filling.
    if (!isSelected_)
        return QColor();
    if (isDeletionEntry()) {
        QColor orange = QColor::fromRgba(0xFFFF5C00);
        orange.setAlphaF(0.15);
        return orange;
    }
    return selectedTint();
}

QSize CustomIconText::sizeHint() const
{
    return {200, Responsive::isDesktop(this) ? 44 : 48};
}

void CustomIconText::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QToolButton::enterEvent(event);
}

void CustomIconText::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QToolButton::leaveEvent(event);
}

void CustomIconText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    if (const QColor ground = backgroundColor(); ground.isValid())
        p.fillPath(shape, ground);
    if (hovered_) {
        QColor hover = selectedTint();
        hover.setAlphaF(0.45);
        p.fillPath(shape, hover);
    }
    // visualRect() mirrors the box for right-to-left: in a width of 200 the icon moves from x 12
    // to x 168.
    const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - 20) / 2, 20, 20));
    p.drawPixmap(icon, ImageHelper::appSvgImage(shownIcon(), iconColor(), 20, 20));
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(titleColor());
    // The text starts after margin, icon and gap, 12 + 20 + 10 = 42, and 54 adds an end margin of
    // 12: a width of 200 leaves 146 before the title is elided.
    const QRect text = QStyle::visualRect(layoutDirection(), rect(), QRect(12 + 20 + 10, 0, width() - 54, height()));
    p.drawText(text, int(Qt::AlignVCenter | Qt::AlignLeading), QFontMetrics(f).elidedText(title_, Qt::ElideRight, text.width()));
}
