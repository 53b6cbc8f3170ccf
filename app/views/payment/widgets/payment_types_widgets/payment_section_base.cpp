/*
 * Links a section's visible fields to the line edits the form lends it and arranges them in a grid
 * of two or three columns. A derived section creates its fields with the helpers here, then calls
 * setRows once they exist. Typing in a field updates the form's line edit, whose change signal
 * triggers the remainder calculation, and the result flows back to the remaining field through the
 * same two-way binding. A process-wide table counts the remainder listeners on a line edit and is
 * kept in step by the constructor and _detach.
 */
#include "views/payment/widgets/payment_types_widgets/payment_section_base.h"

#include "core/forms/input_rule.h"

#include <QHash>

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/party_amount_limit.h"
#include "core/utils/responsive.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"

#include <QGridLayout>
#include <QLineEdit>

#include <cmath>

namespace {
// Keyed by address and shared by the sections, so that two of them on one line edit add up. The
// pointer is never followed.
QHash<const QLineEdit *, int> &remainderCounts()
{
    static QHash<const QLineEdit *, int> counts;
    return counts;
}
} // namespace

PaymentSectionBase::PaymentSectionBase(QLineEdit *amount, QLineEdit *discount, QLineEdit *currentBalance,
                                       QLineEdit *remaining, QWidget *parent)
    : QWidget(parent), amount_(amount), discount_(discount), balance_(currentBalance), remaining_(remaining)
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);
    // The balance is read at each calculation but not listened to. Nothing is calculated here
    // either, so the remaining text stays as the form left it until the amount or the discount
    // changes.
    for (QLineEdit *source : {amount, discount}) {
        if (!source)
            continue;
        remainderListeners_.append({source, connect(source, &QLineEdit::textChanged, this, [this] { _calculateRemaining(); })});
        ++remainderCounts()[source];
    }
}

PaymentSectionBase::~PaymentSectionBase()
{
    // Harmless after an earlier call by the form: the listener list is empty by then, so no count
    // drops twice.
    _detach();
}

void PaymentSectionBase::_detach()
{
    for (auto &[source, connection] : remainderListeners_) {
        QObject::disconnect(connection);
        QHash<const QLineEdit *, int> &counts = remainderCounts();
        // With two sections on one amount the count goes from 2 to 1 and the entry stays; at 0 it
        // is removed, so a later line edit at the same address starts afresh.
        if (--counts[source] <= 0)
            counts.remove(source);
    }
    remainderListeners_.clear();
}

int PaymentSectionBase::remainderListenersOn(const QLineEdit *controller)
{
    // value() gives 0 for an unknown key without inserting it.
    return remainderCounts().value(controller);
}

double PaymentSectionBase::amountOf(const QString &text)
{
    const double value = parseFlexibleDouble(text.trimmed());
    // NaN or infinity would spread through the subtraction into the shown text, so both count as
    // 0.
    return std::isfinite(value) ? value : 0.0;
}

QString PaymentSectionBase::remainingText(const QString &balance, const QString &amount, const QString &discount)
{
    // For 100, 30 and 5.5 the result is "64.50". It may be negative: 20 less 50 gives "-30.00".
    const double remaining = amountOf(balance) - amountOf(amount) - amountOf(discount);
    const QString text = QString::number(remaining, 'f', 2);
    // Rounding can leave a tiny negative, which prints with a minus sign: 0.3 - 0.1 - 0.2 in
    // doubles is about -0.00000000000000003 and would show as "-0.00".
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

void PaymentSectionBase::_calculateRemaining()
{
    // The line edits belong to the form and may go first; the guarded pointers then turn null.
    // Without a target there is nothing to do, and a missing source counts as 0.
    if (!remaining_)
        return;
    remaining_->setText(remainingText(balance_ ? balance_->text() : QString(), amount_ ? amount_->text() : QString(),
                                      discount_ ? discount_->text() : QString()));
}

void PaymentSectionBase::bindControllers(QLineEdit *shown, QLineEdit *controller)
{
    if (!shown || !controller)
        return;
    // The form's text wins at the start. It is copied before the connections exist, so the copy is
    // not sent back.
    shown->setText(controller->text());
    connect(controller, &QLineEdit::textChanged, shown, [shown](const QString &text) {
        // The comparison ends the echo: typing "5" sets the controller, its signal returns here,
        // the texts match and nothing more is set. The receiver as context ends the connection
        // when either side is destroyed, so the captured pointer stays valid.
        if (shown->text() != text)
            shown->setText(text);
    });
    connect(shown, &QLineEdit::textChanged, controller, [controller](const QString &text) {
        if (controller->text() != text)
            controller->setText(text);
    });
}

LabeledTextField *PaymentSectionBase::textField(QLineEdit *controller, const QString &label, const QString &hint,
                                                bool numeric, const char *objectName)
{
    LabeledTextField::Args a;
    a.label = label;
    a.hint = hint;
    a.keyboardType = numeric ? TextKeyboard::number : TextKeyboard::text;
    auto *field = new CustomShapeTextField(a, QString(), this);
    field->setObjectName(QString::fromLatin1(objectName));
    bind(field->field(), controller);
    return field;
}

LabeledTextField *PaymentSectionBase::readOnlyMoneyField(QLineEdit *controller, const QString &label,
                                                        const char *objectName)
{
    LabeledTextField::Args a;
    a.label = label;
    a.hint = QStringLiteral("0.00");
    a.keyboardType = TextKeyboard::number;
    // Blocks typing but not setText, so values still arrive through the binding.
    a.readOnly = true;
    a.suffixText = CurrencyHelper::suffixText().value_or(QString());
    auto *field = new CustomShapeTextField(a, QString(), this);
    field->setObjectName(QString::fromLatin1(objectName));
    bind(field->field(), controller);
    return field;
}

LabeledTextField *PaymentSectionBase::balanceField(QLineEdit *controller)
{
    return readOnlyMoneyField(controller, tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), "currentBalanceField");
}

LabeledTextField *PaymentSectionBase::moneyField(QLineEdit *controller, const QString &label, const QString &hint,
                                                 const char *objectName)
{
    LabeledTextField::Args a;
    a.label = label;
    a.hint = hint;
    a.keyboardType = TextKeyboard::decimal;
    a.suffixText = CurrencyHelper::suffixText().value_or(QString());
    a.validator = [](const QString &text) { return PartyAmountLimit::validate(text); };
    auto *field = new CustomShapeTextField(a, QString(), this);
    field->setObjectName(QString::fromLatin1(objectName));
    // The limit sits on the visible field, where the user types, not on the form's line edit.
    InputRule::limitDecimals(field->field(), InputRule::moneyDecimals);
    bind(field->field(), controller);
    return field;
}

LabeledTextField *PaymentSectionBase::remainingField(QLineEdit *controller)
{
    return readOnlyMoneyField(controller, tx(u"المتبقي", u"Remaining", u"Kalan"), "remainingField");
}

LabeledTextField *PaymentSectionBase::notesField(QLineEdit *controller)
{
    LabeledTextField::Args a;
    a.label = tx(u"ملاحظات", u"Notes", u"Notlar");
    a.hint = tx(u"اكتب ملاحظات هنا ...", u"Write notes here...", u"Notlarınızı buraya yazın...");
    a.keyboardType = TextKeyboard::multiline;
    a.maxLines = 6;
    a.textInputAction = FormFocusAction::done;
    auto *field = new LabeledTextField(a, this);
    field->setObjectName(QStringLiteral("notesField"));
    bind(field->field(), controller);
    return field;
}

void PaymentSectionBase::setRows(Rows rows)
{
    rows_ = std::move(rows);
    // Forced, because new rows must be placed even when the width class has not changed. This runs
    // in the constructors of derived sections, before the final size is known; the show and resize
    // events correct it.
    relayout(true);
}

void PaymentSectionBase::relayout(bool force)
{
    const bool wide = Responsive::isDesktop(this);
    // Resizing within one width class keeps the grid as it is.
    if (!force && placed_ && wide == wide_)
        return;
    wide_ = wide;
    placed_ = true;
    // Deletes the layout items, not the widgets: those remain children of the section and are
    // placed again below.
    while (grid_->count() > 0)
        delete grid_->takeAt(0);
    const int columns = wide ? 3 : 2;
    // Covers three columns even when two are in use, since the third would otherwise keep its
    // stretch after a change from wide to narrow.
    for (int c = 0; c < 3; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
    const QList<QList<QWidget *>> &rows = wide ? rows_.wide : rows_.narrow;
    int r = 0;
    for (const QList<QWidget *> &row : rows) {
        int c = 0;
        for (QWidget *w : row) {
            if (!w)
                continue;
            // In a narrow grid a lone widget spans 2 columns; in a wide one it takes 1 of 3 unless
            // listed in fullWidth. Null widgets are skipped without leaving a gap.
            const bool whole = (!wide && row.size() == 1) || rows_.fullWidth.contains(w);
            grid_->addWidget(w, r, c, 1, whole ? columns : 1, Qt::AlignBottom);
            c += whole ? columns : 1;
        }
        ++r;
    }
}

void PaymentSectionBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout(false);
}

void PaymentSectionBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches a width class that changed before the section was shown.
    relayout(false);
}
