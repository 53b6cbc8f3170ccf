/*
 * Paints a switch by hand and pairs it with a text label. The shown value lives in value_ alone: a
 * click runs the callback and changes nothing here, so the switch moves once setValue is called
 * with the new value, which asks for a repaint. CustomToggleText hands its callback straight to
 * the switch.
 */
#include "views/employees/widgets/toggle_btn.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

ToggleBtn::ToggleBtn(bool value, std::function<void()> onTap, std::optional<QColor> color, std::optional<double> size,
                     QWidget *parent)
    : QAbstractButton(parent), value_(value), onTap_(std::move(onTap)), color_(std::move(color)),
      size_(size.value_or(sx(50)))
{
    // Qt's own checked state stays out of use, so a click cannot flip anything by itself and
    // value_ remains the one state to keep right.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
}

void ToggleBtn::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

QColor ToggleBtn::onColor() const
{
    return color_ ? *color_ : QColor::fromRgba(0xFF2FD157);
}

QSize ToggleBtn::sizeHint() const
{
    const int side = qRound(size_);
    return {side, qRound(size_ * 0.6)};
}

void ToggleBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The switch icon inside its square: a track of 5:3 with the knob at the start or the end.
    const double w = std::min<double>(width(), height() / 0.6) * 0.9;
    // At 50 by 30 the track is 45 wide and 24.75 high, which leaves a knob of 18.75 with 3 px of
    // track above and below it.
    const double h = w * 0.55;
    const QRectF track((width() - w) / 2, (height() - h) / 2, w, h);
    const QColor fill = value_ ? onColor() : ColorsManager::white50Color();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, h / 2, h / 2);
    const double knob = h - 6;
    // Right-to-left layouts mirror the switch: on puts the knob at the right in left-to-right and
    // at the left in right-to-left.
    const bool atEnd = value_ != (layoutDirection() == Qt::RightToLeft);
    const double x = atEnd ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(value_ ? QColor(Qt::white) : ColorsManager::grayLight400());
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

CustomToggleText::CustomToggleText(QString label, bool value, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(sx(2)));
    toggle_ = new ToggleBtn(value, std::move(onTap), std::nullopt, std::nullopt, this);
    toggle_->setObjectName(QStringLiteral("toggle_btn"));
    row->addWidget(toggle_);
    label_ = new QLabel(std::move(label), this);
    label_->setObjectName(QStringLiteral("toggle_label"));
    label_->setWordWrap(true);
    QFont f = label_->font();
    setFontPixelSize(f, 14);
    f.setWeight(QFont::Medium);
    label_->setFont(f);
    row->addWidget(label_, 1);
}
