/*
 * Draws a pill that passes between a selected and an unselected look. from_ and to_ hold the two
 * ends and animation_ runs from 0 to 1; the current fill, border and margins are mixed from these
 * on request, so painting and the public getters agree. Each new animation value sets the margins
 * and repaints, while the check mark and the text style switch at once.
 */
#include "core/widgets/filter_pill_chip.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())), float(lerp(a.blueF(), b.blueF())),
                            float(lerp(a.alphaF(), b.alphaF())));
}

// Rounds to the nearest whole pixel: from 4 to 10 at 0.25 is 5.5, which gives 6.
int mix(int a, int b, double t) { return int(std::lround(a + (b - a) * t)); }

} // namespace

// Nothing here turns a tap into a selection: onTap goes to the base class, and after construction
// selected_ changes only through setSelected().
FilterPillChip::FilterPillChip(const QString &label, bool selected, bool compact, std::function<void()> onTap, QWidget *parent,
                               int animationMs)
    : AppTappable(nullptr, std::move(onTap), {}, parent), selected_(selected), compact_(compact)
{
    setObjectName(QStringLiteral("FilterPillChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(compact ? 4 : 6);
    const int checkSize = compact ? 14 : 16;
    check_ = ImageHelper::appSvgLabel(QStringLiteral("tick"), QColor(Qt::white), checkSize, this);
    check_->setObjectName(QStringLiteral("filter_pill_check"));
    row->addWidget(check_);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("filter_pill_label"));
    row->addWidget(label_);

    // Both ends are the same look, so the pill starts at rest. They must be set before the
    // animation's time is moved below, as that can already call applyMargins().
    from_ = to_ = lookFor(selected_);
    animation_.setDuration(animationMs);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] {
        applyMargins();
        update();
    });
    animation_.setCurrentTime(animationMs);
    applyContent();
    applyMargins();
}

FilterPillChip::Look FilterPillChip::lookFor(bool selected) const
{
    if (selected)
        return {ColorsManager::brandBlue(), ColorsManager::brandBlue(), compact_ ? QMargins(12, 6, 12, 6) : QMargins(16, 9, 16, 9)};
    return {withOpacity(argb(0xFF767680), 0.12), withOpacity(ColorsManager::grayLight500(), 0.3),
            compact_ ? QMargins(12, 6, 12, 6) : QMargins(16, 9, 16, 9)};
}

void FilterPillChip::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    // Taken before to_ changes, as the getters mix from both ends. A pill switched back halfway
    // starts from the half-mixed colour on screen and does not jump.
    from_ = Look{currentFill(), currentBorder(), currentMargins()};
    selected_ = selected;
    to_ = lookFor(selected_);
    applyContent();
    // start() does nothing on an animation that is already running, so it is stopped first and
    // then begins again from 0.
    animation_.stop();
    if (animation_.duration() <= 0) {
        // With no duration nothing runs. Equal ends make every mix give the target look, whatever
        // value the animation holds.
        from_ = to_;
        applyMargins();
        update();
        return;
    }
    animation_.start();
}

void FilterPillChip::applyContent()
{
    // A hidden check takes no room in the row, so the pill's size hint changes along with the
    // selection.
    check_->setVisible(selected_);
    TextStyle style{selected_ ? QColor(Qt::white) : ColorsManager::blackLight900(), compact_ ? 12.5 : 14, selected_ ? 600 : 400};
    style.applyTo(label_);
}

void FilterPillChip::applyMargins() { layout()->setContentsMargins(currentMargins()); }

QColor FilterPillChip::currentFill() const
{
    return mix(from_.fill, to_.fill, animation_.currentValue().toDouble());
}

QColor FilterPillChip::currentBorder() const
{
    return mix(from_.border, to_.border, animation_.currentValue().toDouble());
}

QMargins FilterPillChip::currentMargins() const
{
    const double t = animation_.currentValue().toDouble();
    return {mix(from_.margins.left(), to_.margins.left(), t), mix(from_.margins.top(), to_.margins.top(), t),
            mix(from_.margins.right(), to_.margins.right(), t), mix(from_.margins.bottom(), to_.margins.bottom(), t)};
}

void FilterPillChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d;
    d.color = currentFill();
    d.borderColor = currentBorder();
    d.borderWidth = 1;
    d.borderRadius = BorderRadiusDirectional::all(9);
    // Half a pixel in on each side, so a 1 px line centred on the edge lies wholly inside the
    // widget: at a width of 100 the edges are at 0.5 and 99.5.
    d.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
