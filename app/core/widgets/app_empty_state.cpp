/*
 * Builds what a list shows when it has no rows to display: a centred empty-state block, and
 * placeholder cards that shimmer while data loads. The block is put together once, in its
 * constructor, from its Args, and then passed through the gate if one is installed. The skeleton
 * cards are pure painting: shapes() computes the geometry from the current size, a looping
 * animation asks for repaints, and paintEvent fills each shape with a gradient placed by
 * shimmerStops. Show and hide events start, pause and resume that animation, so a hidden card asks
 * for no repaints.
 */
#include "core/widgets/app_empty_state.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_button.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr quint32 kBrandBlue = 0xFF0277BF;
constexpr quint32 kPurple = 0xFF6C63FF;
constexpr double kFrameSize = 140;

// Both illustrations share this frame: it paints the gradient panel, then paintArt draws the
// picture in a square centred on it.
class IllustrationFrame : public QWidget {
public:
    IllustrationFrame(AppEmptyIllustrations::Art art, QWidget *parent) : QWidget(parent), art_(art)
    {
        setObjectName(art == AppEmptyIllustrations::Art::Inventory ? QStringLiteral("empty_illustration_inventory")
                                                                     : QStringLiteral("empty_illustration_receipt"));
        // 140 × 0.78 is 109.2, so the widget is 109 pixels high.
        setFixedSize(int(kFrameSize), int(std::lround(kFrameSize * 0.78)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kFrameSize, kFrameSize * 0.78);
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, ColorsManager::blueDegree100Color());
        g.setColorAt(1, argb(0xFFF0F4FF));
        QPainterPath path;
        path.addRoundedRect(box, 20, 20);
        p.fillPath(path, g);
        // 0.6 × 140 gives a side of 84, equal to paintArt's grid, so the art is drawn here at
        // scale 1.
        const double side = kFrameSize * 0.6;
        QRectF square(0, 0, side, side);
        square.moveCenter(box.center());
        AppEmptyIllustrations::paintArt(art_, p, square);
    }

private:
    AppEmptyIllustrations::Art art_;
};
}

QWidget *AppEmptyIllustrations::inventory(QWidget *parent) { return new IllustrationFrame(Art::Inventory, parent); }
QWidget *AppEmptyIllustrations::receipt(QWidget *parent) { return new IllustrationFrame(Art::Receipt, parent); }

// The width of the square sets the scale for both axes, so a rectangle of another shape does not
// stretch the art. Saving and restoring the painter leaves the caller's transform, pen and brush
// as they were.
void AppEmptyIllustrations::paintArt(Art art, QPainter &p, const QRectF &sq)
{
    p.save();
    // Translation has to come before scaling: the corner is in the caller's units, not in grid
    // units.
    p.translate(sq.topLeft());
    const double s = sq.width() / 84.0;  // drawn on an 84 grid
    p.scale(s, s);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(argb(kBrandBlue), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (art == Art::Inventory) {
        // The raised tab, the box, its lid line and the dot.
        QPainterPath tab;
        tab.addRoundedRect(QRectF(30, 16, 24, 10), 3, 3);
        p.setPen(outline);
        p.setBrush(ColorsManager::blueDegree100Color());
        p.drawPath(tab);
        // Drawn after the tab with the same pen and brush: the box begins at y 24 and the tab ends
        // at 26, so the box covers the tab's lower edge.
        QPainterPath box;
        box.addRoundedRect(QRectF(14, 24, 56, 46), 6, 6);
        p.drawPath(box);
        p.drawLine(QPointF(14, 38), QPointF(70, 38));
        p.setPen(Qt::NoPen);
        p.setBrush(argb(kPurple));
        p.drawEllipse(QPointF(66, 20), 5, 5);
    } else {
        // The sheet with four bars, and the disc with a check mark.
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(18, 10, 44, 62), 6, 6);
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorsManager::blueDegree100Color());
        const double widths[] = {30, 22, 26, 16};
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(25, 22 + i * 10, widths[i], 4), 2, 2);
        p.setBrush(argb(kPurple));
        p.drawEllipse(QPointF(62, 18), 11, 11);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // QPainter fills an open path as if it were closed, so the brush is cleared to leave only
        // the stroke.
        p.setBrush(Qt::NoBrush);
        QPainterPath check;
        check.moveTo(57, 18.5);
        check.lineTo(60.5, 22);
        check.lineTo(67, 14.5);
        p.drawPath(check);
    }
    p.restore();
}

// One shared function, empty until it is assigned through this reference. Blocks read it only
// while they are constructed, so a gate installed later does not reach existing ones.
AppEmptyState::Gate &AppEmptyState::firstSyncGate()
{
    static Gate gate;
    return gate;
}

AppEmptyState::AppEmptyState(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("app_empty_state"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("app_empty_state_content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which centres the block
    // vertically.
    column->addStretch(1);
    // The layout makes the illustration a child of the content, so the same widget cannot serve
    // two blocks.
    if (args_.illustration) {
        column->addWidget(args_.illustration, 0, Qt::AlignHCenter);
    } else {
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("app_empty_state_icon"));
        const int size = int(std::lround(args_.iconSize));
        icon->setFixedSize(size, size);
        icon->setPixmap(ImageHelper::appSvgImage(args_.icon, ColorsManager::grayLight300(), size, size));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    column->addSpacing(24);
    auto *title = new QLabel(args_.title);
    title->setObjectName(QStringLiteral("app_empty_state_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    TextStyle{ColorsManager::blackColor(), 20, 700}.applyTo(title);
    column->addWidget(title);
    if (!args_.message.isEmpty()) {
        column->addSpacing(12);
        auto *message = new QLabel(args_.message);
        message->setObjectName(QStringLiteral("app_empty_state_message"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        TextStyle{ColorsManager::grayLight500(), 14, 400}.applyTo(message);
        column->addWidget(message);
    }
    // A label without a callback, or a callback without a label, gives no button.
    if (!args_.actionLabel.isEmpty() && args_.onAction) {
        column->addSpacing(24);
        CustomButton::Args b;
        b.text = args_.actionLabel;
        b.onTap = args_.onAction;
        b.prefixIcon = args_.actionIcon;
        b.fullWidth = false;
        b.horizontalPadding = 20;
        auto *button = new CustomButton(b);
        button->setObjectName(QStringLiteral("app_empty_state_action"));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    // Inside a scroll view the block stays centred and scrolls only when taller than the space.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("app_empty_state_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    QWidget *shown = scroll;
    // The gate receives the whole scroll area, still without a parent, and must return a widget
    // that holds it, since only the returned widget is added to the layout.
    if (firstSyncGate())
        shown = firstSyncGate()(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shown);
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr double kPadH = 14;
constexpr double kPadV = 12;
constexpr double kMarginV = 6;
}

// Shared by all cards and writable through the reference. A card reads it when built and again at
// each show, so a new period reaches a visible card only after it has been hidden and shown.
int &AppSkeletonCard::periodMs()
{
    static int ms = 1400;
    return ms;
}

// QGradient accepts only positions from 0 to 1, hence the clamping at both ends of the sweep. At
// 0.5 the stops are 0.2, 0.5 and 0.8; at 0.1 they are 0, 0.1 and 0.4.
std::array<double, 3> AppSkeletonCard::shimmerStops(double v)
{
    return {std::clamp(v - 0.3, 0.0, 1.0), std::clamp(v, 0.0, 1.0), std::clamp(v + 0.3, 0.0, 1.0)};
}

// A negative block count is taken as 0, as it would make shapes() widen the bars beyond the
// padding. The animation is only prepared here; showEvent starts it.
AppSkeletonCard::AppSkeletonCard(bool leadingCircle, int trailingBlocks, QWidget *parent)
    : QWidget(parent), leadingCircle_(leadingCircle), trailingBlocks_(std::max(0, trailingBlocks))
{
    setObjectName(QStringLiteral("app_skeleton_card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(periodMs());
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// 36 for the circle, 24 of padding and 12 of margin make 72. The Fixed vertical policy holds the
// card to that height while its width may grow.
QSize AppSkeletonCard::sizeHint() const { return {300, int(36 + 2 * kPadV + 2 * kMarginV)}; }

// For a card of 300 × 72 with circle and one block, the inner area runs from x 14 to 286 and cy is
// 36. The circle takes 14 to 50, the bars start at 62, and 286 − 62 − 52 leaves them 172. The
// block then lies from 246 to 286, flush with the padding.
QList<QRectF> AppSkeletonCard::shapes() const
{
    QList<QRectF> out;
    const QRectF card = QRectF(rect()).adjusted(0, kMarginV, 0, -kMarginV);
    const QRectF inner = card.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const double cy = inner.center().y();
    double x = inner.left();
    if (leadingCircle_) {
        out.append(QRectF(x, cy - 18, 36, 36));
        x += 36 + 12;
    }
    const double blocks = trailingBlocks_ * (12 + 40);
    // In a card too narrow for everything the bars shrink to 0 instead of getting a negative
    // width.
    const double columnWidth = std::max(0.0, inner.right() - x - blocks);
    const double columnTop = cy - (10 + 6 + 8) / 2.0;
    out.append(QRectF(x, columnTop, columnWidth, 10));
    out.append(QRectF(x, columnTop + 16, columnWidth * 0.55, 8));
    x += columnWidth;
    for (int i = 0; i < trailingBlocks_; ++i) {
        x += 12;
        out.append(QRectF(x, cy - 5, 40, 10));
        x += 40;
    }
    // Mirrored in a right-to-left layout.
    if (layoutDirection() == Qt::RightToLeft)
        for (QRectF &r : out)
            r.moveLeft(width() - r.right());
    return out;
}

void AppSkeletonCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration card;
    card.color = ColorsManager::white();
    card.borderRadius = BorderRadiusDirectional::all(12);
    card.borderColor = ColorsManager::lightGray50();
    card.borderWidth = 1.5;
    card.shadows = {BoxShadow{withOpacity(Qt::black, 0.04), QPointF(0, 2), 6}};
    card.paint(p, QRectF(rect()).adjusted(1, kMarginV, -1, -kMarginV), layoutDirection());
    const auto stops = shimmerStops(animationValue());
    const QList<QRectF> all = shapes();
    for (int i = 0; i < all.size(); ++i) {
        // The gradient spans the shape's own width, so at 0.5 the lightest point is the middle of
        // a short block and of a long bar alike.
        const QRectF &r = all.at(i);
        // The shimmer sweeps the lighter band across each shape in step.
        QLinearGradient g(r.left(), 0, r.right(), 0);
        g.setColorAt(stops[0], argb(0xFFEEEEEE));
        g.setColorAt(stops[1], argb(0xFFF8F8F8));
        g.setColorAt(stops[2], argb(0xFFEEEEEE));
        QPainterPath path;
        // Mirroring moves the shapes but keeps their order, so index 0 is still the circle.
        if (leadingCircle_ && i == 0)
            path.addEllipse(r);
        else
            path.addRoundedRect(r, 4, 4);
        p.fillPath(path, g);
    }
}

// A paused animation goes on from the value where it stopped, and one never started begins at 0.
void AppSkeletonCard::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    animation_->setDuration(periodMs());
    if (animation_->state() == QAbstractAnimation::Paused)
        animation_->resume();
    else if (animation_->state() == QAbstractAnimation::Stopped)
        animation_->start();
}

void AppSkeletonCard::hideEvent(QHideEvent *e)
{
    if (animation_->state() == QAbstractAnimation::Running)
        animation_->pause();
    QWidget::hideEvent(e);
}

// A count of 0 or less leaves only the stretch. No spacing is needed: each card keeps 6 pixels
// free above and below, which makes 12 between neighbours.
AppSkeletonList::AppSkeletonList(int count, bool leadingCircle, int trailingBlocks, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app_skeleton_list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto *card = new AppSkeletonCard(leadingCircle, trailingBlocks, this);
        card->setObjectName(QStringLiteral("app_skeleton_card_%1").arg(i));
        column->addWidget(card);
    }
    column->addStretch(1);
}
