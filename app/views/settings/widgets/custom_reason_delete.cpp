/*
 * Shows one choice of a group without keeping a checked state of its own: selected() compares the
 * row's value with the group value, and both the radio button and the painted border follow it. A
 * tap on the row or the radio ends in choose(), which only reports the value. The row looks chosen
 * once setGroupValue() brings the new group value back.
 */
#include "views/settings/widgets/custom_reason_delete.h"

#include "core/helper/image_helper.h"
#include "core/utils/responsive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

CustomReasonDelete::CustomReasonDelete(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomReasonDelete"));
    setCursor(Qt::PointingHandCursor);
    auto *outer = new QVBoxLayout(this);
    // This bottom margin is the gap to the next row; paintEvent takes the same ScreenUtil::h(16)
    // off the card, so the two must change together.
    outer->setContentsMargins(0, 0, 0, int(ScreenUtil::h(16)));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 12, 14, 12);
    if (args_.icon) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("reason_icon"));
        icon->setFixedSize(26, 20);
        icon->setPixmap(ImageHelper::appSvgImage(*args_.icon, std::nullopt, 20, 26));
        row->addWidget(icon);
    }
    auto *text = new QLabel(args_.label, this);
    text->setObjectName(QStringLiteral("reason_label"));
    text->setWordWrap(true);
    QFont f = text->font();
    f.setPixelSize(int(args_.fontSize.value_or(12)));
    text->setFont(f);
    if (args_.textColor)
        text->setStyleSheet(QStringLiteral("color: %1;").arg(args_.textColor->name(QColor::HexArgb)));
    row->addWidget(text, 1);
    radio_ = new QRadioButton(this);
    radio_->setObjectName(QStringLiteral("reason_radio"));
    // The group value alone decides what is checked, so Qt's own exclusivity among sibling radio
    // buttons is switched off.
    radio_->setAutoExclusive(false);
    radio_->setChecked(selected());
    connect(radio_, &QRadioButton::clicked, this, [this] {
        // Qt has already flipped the radio when clicked arrives. Putting it back first keeps a tap
        // on the chosen row from unchecking it.
        radio_->setChecked(selected());
        choose();
    });
    row->addWidget(radio_);
    outer->addLayout(row);
}

// An invalid group value means nothing is chosen; without that test a row with an invalid value
// would match it.
bool CustomReasonDelete::selected() const { return args_.groupValue.isValid() && args_.groupValue == args_.value; }

void CustomReasonDelete::setGroupValue(const QVariant &groupValue)
{
    args_.groupValue = groupValue;
    // setChecked does not emit clicked, so an update from outside never calls onChanged again.
    radio_->setChecked(selected());
    update();
}

void CustomReasonDelete::choose()
{
    if (args_.onChanged)
        args_.onChanged(args_.value);
}

void CustomReasonDelete::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        choose();
    QWidget::mouseReleaseEvent(event);
}

void CustomReasonDelete::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 keeps the border inside the widget. With h(16) giving 16, a row 76 high has a
    // card of 76 - 1 - 17 = 58.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1 - ScreenUtil::h(16));
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    p.fillPath(path, palette().color(QPalette::Base));
    if (selected())
        p.setPen(QPen(QColor::fromRgba(0xFF0277BF), 1.5));
    else
        p.setPen(QPen(QColor::fromRgba(0x4D8E8E93), 1));
    p.drawPath(path);
}
