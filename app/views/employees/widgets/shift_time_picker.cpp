/*
 * Lets the user choose an hour and minute in a modal and hands the result to a waiting coroutine.
 * pick opens the widget and suspends until the modal closes; OK closes it with a QTime, Cancel
 * with no value. initialFor and format convert between stored text and QTime, so text written by
 * format reads back as the same time.
 */
#include "views/employees/widgets/shift_time_picker.h"

#include "core/localization/app_language.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QSpinBox *spin(int max, int value, const char *name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range is set before the value, since a spin box clamps to its current range. An invalid
    // QTime, whose hour and minute are -1, therefore starts at 0:00.
    box->setRange(0, max);
    // Stepping up from 23 or 59 goes to 0; the two boxes are independent, so minutes wrapping
    // round leave the hour alone.
    box->setWrapping(true);
    box->setValue(value);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(72, 44);
    QFont f = box->font();
    f.setPixelSize(22);
    box->setFont(f);
    // Always two digits, whatever the locale's digits.
    box->setDisplayIntegerBase(10);
    return box;
}

} // namespace

ShiftTimePicker::ShiftTimePicker(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shift_time_picker"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#shift_time_picker { background: palette(base); border-radius: 16px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto *title = new QLabel(tx(u"الوقت", u"Time", u"Zaman"), this);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    // Hours before minutes in either reading direction.
    auto *clock = new QWidget(this);
    clock->setLayoutDirection(Qt::LeftToRight);
    auto *clockRow = new QHBoxLayout(clock);
    clockRow->setContentsMargins(0, 0, 0, 0);
    hours_ = spin(23, initial.hour(), "shift_time_hours", clock);
    minutes_ = spin(59, initial.minute(), "shift_time_minutes", clock);
    clockRow->addWidget(hours_);
    clockRow->addWidget(new QLabel(QStringLiteral(":"), clock));
    clockRow->addWidget(minutes_);
    row->addStretch();
    row->addWidget(clock);
    row->addStretch();
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), this);
    cancel->setObjectName(QStringLiteral("shift_time_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    auto *ok = new QPushButton(tx(u"حسناً", u"OK", u"Tamam"), this);
    ok->setObjectName(QStringLiteral("shift_time_ok"));
    connect(ok, &QPushButton::clicked, this,
            [this] { ModalLayer::close(this, QTime(hours_->value(), minutes_->value())); });
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

QCoro::Task<std::optional<QTime>> ShiftTimePicker::pick(QWidget *context, QTime initial)
{
    ModalLayer::Options options;
    options.maxWidth = 320;
    const QVariant result = co_await ModalLayer::open(context, new ShiftTimePicker(initial), options);
    // Closing without a time leaves a result that is not a valid QTime, so callers see nullopt and
    // can keep their old value.
    if (!result.canConvert<QTime>() || !result.toTime().isValid())
        co_return std::nullopt;
    co_return result.toTime();
}

// Reads "h:m" text and falls back to now, without its seconds, for anything else, such as "" or
// the three-part "09:30:00".
QTime ShiftTimePicker::initialFor(const QString &text, QTime now)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() == 2) {
        bool hOk = false, mOk = false;
        const int h = parts.at(0).trimmed().toInt(&hOk);
        const int m = parts.at(1).trimmed().toInt(&mOk);
        if (hOk && mOk)
            return QTime(std::clamp(h, 0, 23), std::clamp(m, 0, 59));
    }
    return QTime(now.hour(), now.minute());
}

QString ShiftTimePicker::format(QTime time)
{
    // Pads both parts to two digits on a 24-hour clock, so five past nine gives "09:05".
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}
