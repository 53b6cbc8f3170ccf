/*
 * Paints a rounded button with a caption and optional icons at either side, and swaps that whole
 * picture for a spinner while loading. The setters store their change in `args_` and go through
 * `applyState`, which brings the tap handler, accessible name, spinner, size policy and opacity in
 * line with it. Size hints and painting share `contentSize`, `captionFont` and `sidePadding`, so a
 * change to the row's layout has to be made in both the measuring and the drawing code.
 */
#include "core/widgets/custom_button.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace {
constexpr int kVerticalPadding = 9;
constexpr int kPrefixGap = 4;
constexpr int kSuffixGap = 6;
}

// Hands out a reference to one process-wide value, so assigning to it changes the next fade of
// every button. At 0 or below, `applyState` sets the opacity at once.
int &CustomButton::fadeDurationMs()
{
    static int ms = 400;
    return ms;
}

// The base starts without a tap action; `applyState` installs it. The spinner, effect and
// animation must exist before that call, which uses all three, and it passes false so that a new
// button appears in its final opacity without fading.
CustomButton::CustomButton(Args args, QWidget *parent) : AppTappable(nullptr, {}, {}, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomButton"));
    spinner_ = new CustomLoadingWidget(40, QColor(), this);
    spinner_->setObjectName(QStringLiteral("custom_button_spinner"));
    opacity_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity_);
    fade_ = new QPropertyAnimation(opacity_, "opacity", this);
    // At full opacity the button paints itself: an effect left on draws it from a picture of it,
    // which a scrolled page shows shifted after a fade (a sent notice left its button a thin strip).
    connect(fade_, &QPropertyAnimation::finished, this, [this] { opacity_->setEnabled(opacity_->opacity() < 1.0); });
    applyState(false);
}

// Replaces the whole state, loading flag and tap action included; the narrower setters keep the
// rest.
void CustomButton::setArgs(Args args)
{
    args_ = std::move(args);
    applyState(true);
}

void CustomButton::setText(const QString &text)
{
    args_.text = text;
    applyState(true);
}

void CustomButton::setTapAction(Callback onTap)
{
    args_.onTap = std::move(onTap);
    applyState(true);
}

void CustomButton::setLoading(bool loading)
{
    args_.isLoading = loading;
    applyState(true);
}

double CustomButton::currentOpacity() const { return opacity_->opacity(); }

void CustomButton::applyState(bool animate)
{
    setOnTap(args_.onTap && !args_.isLoading ? args_.onTap : Callback());
    setAccessibleName(args_.text);
    spinner_->setVisible(args_.isLoading);
    // A full-width button fills its column at every width (on a narrow window the column is the
    // window), so that its width never changes under the pointer when its state or the window does.
    setSizePolicy(args_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    const double target = targetOpacity();
    // Stopping midway does not emit `finished`, so both branches below set the effect's enabled
    // state themselves. A new fade starts from the opacity reached so far: interrupted at 0.7, it
    // goes on from 0.7 without a jump.
    fade_->stop();
    if (animate && fadeDurationMs() > 0 && std::abs(opacity_->opacity() - target) > 1e-6) {
        opacity_->setEnabled(true);
        fade_->setDuration(fadeDurationMs());
        fade_->setStartValue(opacity_->opacity());
        fade_->setEndValue(target);
        fade_->start();
    } else {
        opacity_->setOpacity(target);
        opacity_->setEnabled(target < 1.0);
    }
    updateGeometry();
    update();
}

void CustomButton::handleTap()
{
    if (args_.isLoading || !args_.onTap)
        return;
    AppTappable::handleTap();
}

double CustomButton::sidePadding() const { return Responsive::isDesktop(this) ? args_.horizontalPadding : 16; }

bool CustomButton::spansWindow() const { return args_.fullWidth && !Responsive::isDesktop(this); }

QColor CustomButton::captionColor() const
{
    return args_.textColor.isValid() ? args_.textColor : themed(0xFF181D25, 0xFFFFFFFF);
}

QFont CustomButton::captionFont() const
{
    TextStyle s;
    s.fontSize = args_.fontSize;
    // An explicit text colour also selects the lighter weight, so setting one can change the
    // button's width.
    s.fontWeight = args_.textColor.isValid() ? 600 : 700;
    return s.font(font());
}

// Natural size of the row without padding. A caption 80 wide with a 20-unit prefix icon gives 80 +
// 20 + 4 = 104; the height is that of the tallest part. Rounding up keeps a fraction of a unit
// from making the caption shrink at full width.
QSize CustomButton::contentSize() const
{
    const QFontMetricsF fm(captionFont());
    double w = fm.horizontalAdvance(args_.text);
    double h = fm.height();
    if (!args_.prefixIcon.isEmpty()) {
        w += args_.prefixIconSize + kPrefixGap;
        h = std::max(h, args_.prefixIconSize);
    }
    if (!args_.suffixIcon.isEmpty()) {
        w += kSuffixGap + args_.suffixIconSize;
        h = std::max(h, args_.suffixIconSize);
    }
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// While loading the 40-unit indicator takes the label's place in a button of the same size.
QSize CustomButton::sizeHint() const
{
    const QSize c = contentSize();
    // Off desktop the side padding is 16, so a row of 104 asks for 104 + 32 = 136.
    int w = int(std::ceil(c.width() + 2 * sidePadding()));
    if (spansWindow())
        w = window()->width();
    return QSize(w, c.height() + 2 * kVerticalPadding).expandedTo(QSize(40, 40));
}

// Leaves the caption's width out, so a layout may squeeze the button below its natural width;
// `paintEvent` then shrinks the caption.
QSize CustomButton::minimumSizeHint() const
{
    return QSize(int(2 * sidePadding()), contentSize().height() + 2 * kVerticalPadding).expandedTo(QSize(40, 40));
}

void CustomButton::resizeEvent(QResizeEvent *)
{
    spinner_->setGeometry(QRect(QPoint((width() - 40) / 2, (height() - 40) / 2), QSize(40, 40)));
}

bool CustomButton::event(QEvent *e)
{
    // The window's width class decides padding and full width: follow it when it changes.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        updateGeometry();
    return AppTappable::event(e);
}

void CustomButton::paintEvent(QPaintEvent *)
{
    // Background and border are skipped too, leaving just the spinner child visible.
    if (args_.isLoading)
        return;
    QPainter p(this);
    BoxDecoration d;
    d.color = args_.color.isValid() ? args_.color : ColorsManager::brandBlue();
    d.borderRadius = BorderRadiusDirectional::all(8);
    if (args_.hasBorder) {
        d.borderColor = args_.borderColor.isValid() ? args_.borderColor : ColorsManager::brandBlue();
        d.borderWidth = 1;
    }
    d.paint(p, rect());

    // The row of icon, caption and icon, centred, shrinking the caption when space is short.
    const QSize c = contentSize();
    const QRectF inner = QRectF(rect()).adjusted(sidePadding(), kVerticalPadding, -sidePadding(), -kVerticalPadding);
    const double rowWidth = std::min<double>(c.width(), std::max(0.0, inner.width()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // `x` is the row's leading edge: the right one in right-to-left layouts, the left one
    // otherwise.
    double x = rtl ? inner.center().x() + rowWidth / 2 : inner.center().x() - rowWidth / 2;
    const double cy = inner.center().y();
    // Reserves `w` units in reading direction and returns the left edge of that slot. With `x` at
    // 100 and `w` 20, left-to-right returns 100 and moves `x` to 120; right-to-left returns 80 and
    // moves `x` to 80. Calls must therefore follow reading order, gaps included.
    auto place = [&](double w) {
        const double left = rtl ? x - w : x;
        x = rtl ? x - w : x + w;
        return left;
    };
    if (!args_.prefixIcon.isEmpty()) {
        const int s = int(args_.prefixIconSize);
        const QPixmap icon = ImageHelper::appSvgImage(
            args_.prefixIcon, args_.color.isValid() ? std::optional<QColor>(args_.color) : std::nullopt, s, s);
        p.drawPixmap(QPointF(place(s), cy - s / 2.0), icon);
        place(kPrefixGap);
    }
    double fixed = 0;
    if (!args_.prefixIcon.isEmpty())
        fixed += args_.prefixIconSize + kPrefixGap;
    if (!args_.suffixIcon.isEmpty())
        fixed += kSuffixGap + args_.suffixIconSize;
    // Icons and gaps keep their size, so the caption alone absorbs missing space. With 100 units
    // for a row of 124 and 24 taken by the prefix, 76 remain for a caption of 100, and a font size
    // of 16 becomes 16 * 76 / 100 = 12.16, with 6 as the floor.
    const double textWidth = std::max(0.0, rowWidth - fixed);
    QFont f = captionFont();
    const double natural = QFontMetricsF(f).horizontalAdvance(args_.text);
    if (natural > textWidth && natural > 0)  // shrink to fit
        setFontPixelSize(f, std::max(6.0, args_.fontSize * textWidth / natural));
    p.setFont(f);
    p.setPen(captionColor());
    const double tx = place(textWidth);
    p.drawText(QRectF(tx, inner.top(), textWidth, inner.height()), Qt::AlignCenter, args_.text);
    if (!args_.suffixIcon.isEmpty()) {
        place(kSuffixGap);
        const int s = int(args_.suffixIconSize);
        const QColor tint = args_.suffixIconColor.isValid() ? args_.suffixIconColor : ColorsManager::brandBlue();
        p.drawPixmap(QPointF(place(s), cy - s / 2.0), ImageHelper::appSvgImage(args_.suffixIcon, tint, s, s));
    }
}
