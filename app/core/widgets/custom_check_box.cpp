/*
 * Paints a fixed-size check box and reports each click to a callback instead of toggling. The
 * owner answers with setValue(), and the base class's checked flag mirrors value_.
 */
#include "core/widgets/custom_check_box.h"

#include "core/styles/colors_manager.h"

#include <QPainter>
#include <QPainterPath>

CustomCheckBox::CustomCheckBox(bool value, OnChanged onChanged, QWidget *parent)
    : QAbstractButton(parent), value_(value), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("CustomCheckBox"));
    setCheckable(true);
    setChecked(value);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CustomCheckBox::setValue(bool value)
{
    // Set before setChecked(), which calls checkStateSet(); with the old value still here, that
    // would undo the change.
    value_ = value;
    setChecked(value);
    update();
}

void CustomCheckBox::nextCheckState()
{
    // The caller owns the value: report the wish and keep showing the given value.
    if (onChanged_) {
        // The copy keeps the callable alive if the callback replaces it through setOnChanged()
        // while it runs.
        auto cb = onChanged_;
        cb(!value_);
    }
}

void CustomCheckBox::checkStateSet()
{
    // Keeps the accessible state equal to the value.
    if (isChecked() != value_)
        setChecked(value_);
}

void CustomCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.5 px pen, so the outline reaches from 0 to 26 without being clipped.
    const QRectF box(0.75, 0.75, 24.5, 24.5);
    if (value_) {
        p.setPen(QPen(ColorsManager::brandBlue(), 1.5));
        p.setBrush(ColorsManager::brandBlue());
    } else {
        p.setPen(QPen(ColorsManager::lightGray50(), 1.5));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(box, 4, 4);
    if (value_) {
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath mark;  // a 20 px check mark, centred
        mark.moveTo(7, 13.5);
        mark.lineTo(11, 17.5);
        mark.lineTo(19.5, 9);
        p.drawPath(mark);
    }
}
