/*
 * Lays out the dialog's bank payment fields and checks the part of the total that is paid in cash.
 * User actions leave through the callbacks in Args, and the Visa and cash-part flags come back
 * through setFlags, which redraws. A bank pick that changes Visa acceptance and an edit of the
 * cash field lead to redraw as well, so visibility, styling, error and split line follow from
 * args_ and acceptsVisa_. cashPartIssue judges the amount for both the live error and validate,
 * which keeps the two in agreement. The destructor moves the borrowed fields back to fieldHome
 * while that widget still exists.
 */
#include "views/pos/widgets/custom_payment_ways/pos_bank_payment_content.h"
#include "core/forms/input_rule.h"
#include "core/utils/money.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/widgets/payment_form_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Puts a caption above an existing field and takes the field over as a child of the new box.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new QLabel(label, box));
    field->setParent(box);
    // setParent hides a widget, and a field coming back from an earlier panel was hidden there
    // too, so it has to be shown again explicitly.
    field->show();
    l->addWidget(field);
    return box;
}
} // namespace

// Accepts amounts strictly between the tolerance and the total less the tolerance. With a
// tolerance of 0.005 and a total of 100, 0.005 is missing, 0.01 and 99.99 pass, and 99.995 is
// tooHigh. For a total of 0.01 the two bounds meet at 0.005, so no amount is accepted.
std::optional<CashPartIssue> PosBankPaymentContent::cashPartIssue(const QString &text, double total)
{
    // Both sides rounded to 1e-9 first, so that exactly 0.005 and total − 0.005 fall on the bound
    // whatever binary noise the subtraction leaves.
    const auto clean = [](double x) { return std::round(x * 1e9) / 1e9; };
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || clean(v) <= Money::kTolerance)
        return CashPartIssue::missing;
    if (clean(v) >= clean(total - Money::kTolerance))
        return CashPartIssue::tooHigh;
    return std::nullopt;
}

QString PosBankPaymentContent::cashPartMessage(CashPartIssue issue)
{
    if (issue == CashPartIssue::missing)
        return tx(u"أدخل المبلغ الكاش", u"Enter the cash amount", u"Nakit tutarı girin");
    return tx(u"المبلغ الكاش لازم يكون أقل من الإجمالي — للدفع كاش كامل استعمل تاب نقدي",
              u"The cash amount must be less than the total — for a full cash payment use the Cash tab",
              u"Nakit tutar toplamdan az olmalı — tamamı nakit ödeme için Nakit sekmesini kullanın");
}

PosBankPaymentContent::PosBankPaymentContent(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("pos_bank_payment_content"));
    home_ = args_.fieldHome;
    // QPointers, so a field destroyed before the panel reads as null in the destructor instead of
    // dangling.
    borrowed_ = {args_.number, args_.receivingBank, args_.transferDate, args_.cashPart, args_.notes};
    banks_ = BanksController::started();
    // The bank field can already hold a title from earlier, without any pick being made now.
    // Acceptance is therefore looked up by that title; with no controller, no field or a blank
    // title the Visa switch starts hidden.
    acceptsVisa_ = banks_ && args_.receivingBank && !args_.receivingBank->text().trimmed().isEmpty()
                   && banks_->bankTitleAcceptsVisa(args_.receivingBank->text());

    const bool wide = Responsive::isDesktop(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString numberLabel = tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası");
    args_.number->setPlaceholderText(numberLabel);
    QWidget *number = labelled(numberLabel, args_.number, this);
    const QString receivingLabel = tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka");
    auto *receiving = new BankDropdownField(args_.receivingBank, receivingLabel, receivingLabel,
                                            [this](const BankPick &pick) { _onReceivingBankPicked(pick); }, this);
    receiving->setObjectName(QStringLiteral("pos_bank_receiving"));
    const QString dateLabel = tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi");
    args_.transferDate->setReadOnly(true);
    // The date is not typed: the field is read-only and eventFilter turns a mouse release on it
    // into onTransferDateTap.
    args_.transferDate->installEventFilter(this);
    QWidget *date = labelled(dateLabel, args_.transferDate, this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    if (wide) {
        grid->addWidget(number, 0, 0);
        grid->addWidget(receiving, 0, 1);
        grid->addWidget(date, 1, 0);
    } else {
        grid->addWidget(number, 0, 0);
        grid->addWidget(receiving, 1, 0);
        grid->addWidget(date, 2, 0);
    }
    column->addLayout(grid);

    visaSlot_ = new QWidget(this);
    auto *visaLayout = new QVBoxLayout(visaSlot_);
    visaLayout->setContentsMargins(0, 0, 0, 0);
    // The toggle reports to the dialog and leaves args_.isVisa alone; the flag changes when the
    // dialog calls setFlags.
    visa_ = new VisaPaymentToggle(args_.isVisa, [this](bool on) {
        if (args_.onVisaChanged)
            args_.onVisaChanged(on);
    }, visaSlot_);
    visaLayout->addWidget(visa_);
    column->addWidget(visaSlot_);

    cashBox_ = new QFrame(this);
    cashBox_->setObjectName(QStringLiteral("pos_cash_part_box"));
    auto *cashColumn = new QVBoxLayout(cashBox_);
    cashSwitch_ = new QCheckBox(tx(u"جزء كاش", u"Part paid in cash", u"Bir kısmı nakit"), cashBox_);
    cashSwitch_->setObjectName(QStringLiteral("pos-cash-part-toggle"));
    // Set before the connect below, so restoring the initial state does not report a toggle to the
    // dialog.
    cashSwitch_->setChecked(args_.cashPartOn);
    connect(cashSwitch_, &QCheckBox::toggled, this, [this](bool on) { _toggleCashSplit(on); });
    cashColumn->addWidget(cashSwitch_);
    cashFields_ = new QWidget(cashBox_);
    auto *cashFieldsLayout = new QVBoxLayout(cashFields_);
    cashFieldsLayout->setContentsMargins(0, 0, 0, 0);
    args_.cashPart->setObjectName(QStringLiteral("pos-cash-part-field"));
    args_.cashPart->setPlaceholderText(QStringLiteral("0.00"));
    InputRule::attach(args_.cashPart, InputKind::amount);
    cashFieldsLayout->addWidget(labelled(tx(u"المبلغ الكاش", u"Cash amount", u"Nakit tutar"), args_.cashPart, cashFields_));
    cashError_ = new QLabel(cashFields_);
    cashError_->setObjectName(QStringLiteral("pos-cash-part-error"));
    cashError_->setStyleSheet(QStringLiteral("color: #F75555;"));
    cashError_->setWordWrap(true);
    cashFieldsLayout->addWidget(cashError_);
    split_ = new QLabel(cashFields_);
    split_->setObjectName(QStringLiteral("pos-cash-part-split"));
    cashFieldsLayout->addWidget(split_);
    cashColumn->addWidget(cashFields_);
    column->addWidget(cashBox_);

    args_.notes->setPlaceholderText(tx(u"اكتب ملاحظات هنا ...", u"Write notes here...", u"Notlarınızı buraya yazın..."));
    // Room for six text lines plus 12 pixels: a line spacing of 17 gives a height of 114.
    args_.notes->setFixedHeight(6 * args_.notes->fontMetrics().lineSpacing() + 12);
    column->addWidget(labelled(tx(u"ملاحظات", u"Notes", u"Notlar"), args_.notes, this));

    // These two calls come last because redraw uses the Visa slot, the switch, the cash box and
    // both labels, which must all exist by then.
    setCashPartField(args_.cashPart);
    redraw();
}

PosBankPaymentContent::~PosBankPaymentContent()
{
    disconnect(cashListener_);
    // The fields belong to the dialog: they go back home rather than die with the panel.
    // (When the dialog itself goes, its home is gone first and the fields go with the panel.)
    if (!home_)
        return;
    // This has to happen in the destructor body: the QWidget base destructor runs afterwards and
    // deletes whatever is still a child. Removing the filter matters for the date field; for the
    // others it does nothing.
    for (const QPointer<QWidget> &field : std::as_const(borrowed_)) {
        if (field) {
            field->removeEventFilter(this);
            field->hide();
            field->setParent(home_);
        }
    }
}

// Drops the old connection first, so edits in a replaced field no longer redraw the panel. The
// first call, from the constructor, disconnects an empty connection, which is harmless. With a
// null field no listener remains and the amount counts as empty text.
void PosBankPaymentContent::setCashPartField(QLineEdit *field)
{
    disconnect(cashListener_);
    args_.cashPart = field;
    if (field)
        cashListener_ = connect(field, &QLineEdit::textChanged, this, [this] { _onCashPartChanged(); });
}

// Returns nothing while the switch is off, whatever text is left in the cash field. While it is
// on, an empty field fails here although the panel shows no error for it.
std::optional<QString> PosBankPaymentContent::validate() const
{
    if (!args_.cashPartOn)
        return std::nullopt;
    const std::optional<CashPartIssue> issue = cashPartIssue(args_.cashPart ? args_.cashPart->text() : QString(), args_.total);
    return issue ? std::optional<QString>(cashPartMessage(*issue)) : std::nullopt;
}

void PosBankPaymentContent::_onReceivingBankPicked(const BankPick &pick)
{
    // A bank without Visa cannot keep the Visa flag, so the dialog is told to turn it off before
    // it hears of the new bank.
    if (!pick.acceptsVisa && args_.isVisa && args_.onVisaChanged)
        args_.onVisaChanged(false);
    if (pick.acceptsVisa != acceptsVisa_) {
        acceptsVisa_ = pick.acceptsVisa;
        redraw();
    }
    // A pick without an organization bank id is reported as an empty string.
    if (args_.onReceivingBankPicked)
        args_.onReceivingBankPicked(pick.organizationBankId.value_or(QString()));
}

void PosBankPaymentContent::_onCashPartChanged() { redraw(); }

void PosBankPaymentContent::_toggleCashSplit(bool on)
{
    if (args_.onCashPartToggled)
        args_.onCashPartToggled(on);
    if (on) {
        QPointer<QLineEdit> field(args_.cashPart);
        // Focus waits for the next event loop turn, because the field stays hidden until the
        // dialog has answered the toggle with setFlags. If it is still hidden or already gone by
        // then, nothing happens.
        QTimer::singleShot(0, this, [field] {
            if (field && field->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Takes both flags together and calls no callback, so the dialog can use it while handling one.
void PosBankPaymentContent::setFlags(bool isVisa, bool cashPartOn)
{
    args_.isVisa = isVisa;
    args_.cashPartOn = cashPartOn;
    redraw();
}

void PosBankPaymentContent::redraw()
{
    visaSlot_->setVisible(acceptsVisa_);
    // The toggle is replaced when its value differs from the dialog's flag; when they agree, the
    // existing widget stays.
    if (visa_->value() != args_.isVisa) {
        delete visa_;
        visa_ = new VisaPaymentToggle(args_.isVisa, [this](bool on) {
            if (args_.onVisaChanged)
                args_.onVisaChanged(on);
        }, visaSlot_);
        visaSlot_->layout()->addWidget(visa_);
    }
    {
        // Without the blocker, setChecked would emit toggled and _toggleCashSplit would report the
        // dialog's own change back to it.
        const QSignalBlocker block(cashSwitch_);
        cashSwitch_->setChecked(args_.cashPartOn);
    }
    // The id selector keeps the border and background on the box itself, so the widgets inside do
    // not inherit them.
    cashBox_->setStyleSheet(args_.cashPartOn ? QStringLiteral("#pos_cash_part_box { background: rgba(7,189,116,0.08); "
                                                              "border: 1px solid #07BD74; border-radius: 10px; }")
                                             : QStringLiteral("#pos_cash_part_box { border: 1px solid #D0D5DD; border-radius: 10px; }"));
    cashFields_->setVisible(args_.cashPartOn);
    const QString text = args_.cashPart ? args_.cashPart->text() : QString();
    const std::optional<CashPartIssue> issue = cashPartIssue(text, args_.total);
    const bool typed = !text.isEmpty();
    // An untouched field shows no error. Once there is text, even just spaces, the issue is shown
    // as it is typed.
    cashError_->setVisible(args_.cashPartOn && issue && typed);
    cashError_->setText(issue ? cashPartMessage(*issue) : QString());
    split_->setVisible(args_.cashPartOn && !issue);
    if (!issue) {
        // No issue means the text parsed as a number within bounds, so the conversion needs no
        // second check. A total of 100 with 30 in cash reads as bank 70.00 and cash 30.00.
        const double cash = text.trimmed().toDouble();
        split_->setText(tx(u"بنكي: %1 · كاش: %2", u"Bank: %1 · Cash: %2", u"Banka: %1 · Nakit: %2")
                            .arg(QString::number(args_.total - cash, 'f', 2), QString::number(cash, 'f', 2)));
    }
}

bool PosBankPaymentContent::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release, so the line edit does not handle it as well. Without a
    // callback the event takes its normal course.
    if (watched == args_.transferDate && event->type() == QEvent::MouseButtonRelease && args_.onTransferDateTap) {
        args_.onTransferDateTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
