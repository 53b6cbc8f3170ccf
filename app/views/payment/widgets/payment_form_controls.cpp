/*
 * Builds three small payment form widgets whose values belong to the form that creates them. The
 * toggle and the date chip take their value at construction, render it once, and report user input
 * through a callback without changing their own value. Showing a new value therefore means
 * building a new widget. Language changes reach these two through changeEvent, which sets their
 * translated texts again in place. The fields row just adopts one or two widgets and lays them
 * out.
 */
#include "views/payment/widgets/payment_form_controls.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {
// The hex digits are in ARGB order, so the leading FF makes both colours opaque; name() drops the
// alpha and gives "#0277bf" for this one.
const QColor kVisaBlue = QColor::fromRgba(0xFF0277BF);
const QColor kOrange = QColor::fromRgba(0xFFF97316);

// Works on its own copy of the colour, so the shared constants keep full opacity. Needed for
// translucent fills and borders because QColor::name() carries no alpha by default.
QString rgba(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
} // namespace

VisaPaymentToggle::VisaPaymentToggle(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QFrame(parent), value_(value), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("VisaPaymentToggle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(QStringLiteral("💳"), this);
    icon->setStyleSheet(QStringLiteral("color:%1;").arg(kVisaBlue.name()));
    row->addWidget(icon);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("visaToggleText"));
    QFont f = text_->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    text_->setFont(f);
    row->addWidget(text_, 1);
    switch_ = new QCheckBox(this);
    switch_->setObjectName(QStringLiteral("visaToggleSwitch"));
    switch_->setChecked(value_);
    // The owner holds the value: the box shows what it was given until the owner rebuilds it.
    connect(switch_, &QCheckBox::clicked, this, [this](bool checked) {
        // By the time clicked arrives the box has already flipped, so it is put back before the
        // owner hears of it. With value_ false, a click passes true to onChanged_ while the box
        // shows unchecked again. setChecked() does not emit clicked, so this cannot loop.
        switch_->setChecked(value_);
        if (onChanged_)
            onChanged_(checked);
    });
    row->addWidget(switch_);
    text_->setText(tx(u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi"));
    applyLook();
}

// Called once from the constructor, which is enough because value_ has no setter.
void VisaPaymentToggle::applyLook()
{
    if (value_)
        setStyleSheet(QStringLiteral("QFrame#VisaPaymentToggle{border-radius:10px;background:%1;border:1px solid %2;}")
                          .arg(rgba(kVisaBlue, 0.06), rgba(kVisaBlue, 0.5)));
    else
        setStyleSheet(QStringLiteral("QFrame#VisaPaymentToggle{border-radius:10px;background:transparent;border:1px solid %1;}")
                          .arg(ColorsManager::grayLight500().name()));
}

void VisaPaymentToggle::changeEvent(QEvent *event)
{
    // Must use the same three texts as the constructor, since this replaces the label outright.
    if (event->type() == QEvent::LanguageChange)
        text_->setText(tx(u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi"));
    QFrame::changeEvent(event);
}

// Moves the reference into the date's own time zone before comparing days. For 01:00 on 2 May at
// UTC+3 and a reference of 23:30 on 1 May UTC, the reference becomes 02:30 on 2 May, so the result
// is false. A later day counts as well as an earlier one.
bool PaymentDateChip::isBackdated(const QDateTime &date, const QDateTime &reference)
{
    return date.date() != reference.toTimeZone(date.timeZone()).date();
}

PaymentDateChip::PaymentDateChip(QDateTime date, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), dateValue_(std::move(date)), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("PaymentDateChip"));
    // Reads dateValue_ because the date parameter has been moved from. The answer is fixed here,
    // so a chip left open past midnight keeps its look.
    backdated_ = isBackdated(dateValue_, QDateTime::currentDateTime());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("paymentDateBox"));
    box_->setCursor(Qt::PointingHandCursor);
    // A QFrame has no click signal, so the chip watches the box's mouse events itself. Clicks on
    // the labels inside count too, as QLabel passes plain mouse events up to its parent.
    box_->installEventFilter(this);
    auto *row = new QHBoxLayout(box_);
    row->setContentsMargins(12, 10, 12, 10);
    icon_ = new QLabel(QStringLiteral("📅"), box_);
    caption_ = new QLabel(box_);
    caption_->setObjectName(QStringLiteral("paymentDateCaption"));
    date_ = new QLabel(dateValue_.date().toString(QStringLiteral("yyyy-MM-dd")), box_);
    date_->setObjectName(QStringLiteral("paymentDateText"));
    QFont bold = date_->font();
    bold.setBold(true);
    date_->setFont(bold);
    row->addWidget(icon_);
    row->addWidget(caption_);
    row->addWidget(date_);
    row->addStretch(1);
    column->addWidget(box_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("paymentDateNote"));
    note_->setWordWrap(true);
    QFont small = note_->font();
    small.setPixelSize(11);
    note_->setFont(small);
    note_->setStyleSheet(QStringLiteral("color:%1;").arg(kOrange.name()));
    // A hidden note takes no space in the column, so a chip dated today is just the box.
    note_->setVisible(backdated_);
    column->addWidget(note_);
    if (backdated_) {
        // The theme is read once, during construction, like the date comparison.
        const QString fill = isDarkMode() ? QStringLiteral("#31241A") : QStringLiteral("#FFF2E8");
        box_->setStyleSheet(QStringLiteral("QFrame#paymentDateBox{border-radius:10px;border:1px solid %1;background:%2;}")
                                .arg(kOrange.name(), fill));
        icon_->setStyleSheet(QStringLiteral("color:%1;").arg(kOrange.name()));
        date_->setStyleSheet(QStringLiteral("color:%1;").arg(kOrange.name()));
    } else {
        box_->setStyleSheet(QStringLiteral("QFrame#paymentDateBox{border-radius:10px;border:1px solid %1;}")
                                .arg(ColorsManager::grayLight500().name()));
    }
    // Comes last because it writes to caption_ and note_, which must exist by then.
    retranslate();
}

// Leaves date_ alone, as its yyyy-MM-dd text is the same in each language. The note gets its text
// even while hidden.
void PaymentDateChip::retranslate()
{
    caption_->setText(tx(u"تاريخ الدفع", u"Payment Date", u"Ödeme Tarihi") + QStringLiteral(": "));
    note_->setText(tx(u"ستُسجَّل الدفعة وحركتها في الصندوق وكشف الحساب بهذا التاريخ",
                      u"The payment and its cashbox and account-statement entries will be recorded on this date",
                      u"Ödeme ve kasa / hesap ekstresi hareketleri bu tarihle kaydedilecek"));
}

bool PaymentDateChip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_ && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A left press that is dragged off the box and released outside does nothing. onTap_ has
        // to leave the chip alive, because the base class filter still runs on it afterwards.
        if (mouse->button() == Qt::LeftButton && box_->rect().contains(mouse->position().toPoint()) && onTap_)
            onTap_();
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentDateChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Takes ownership of the widgets by reparenting them. first must not be null; second may be.
PaymentFieldsRow::PaymentFieldsRow(QWidget *first, QWidget *second, int gap, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentFieldsRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    first->setParent(this);
    // Equal stretch shares the width, while the bottom alignment keeps a field at its own height:
    // one 30 high in a row 50 high gets 20 of space above it.
    row->addWidget(first, 1, Qt::AlignBottom);
    if (second) {
        second->setParent(this);
        row->addWidget(second, 1, Qt::AlignBottom);
    }
}
