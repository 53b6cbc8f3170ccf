/*
 * Supplies the shared building blocks of the finance forms: number checks, styled labels, field
 * wrappers, page frames and the steps around a write. A form wraps its fields with withError(),
 * asks check() for each when saving, and then hands its write to saveAndClose() or
 * saveAndGoBack(). These block the form through the busy callback, turn an exception into a
 * message and leave the form only on success. Permission is asked again after each confirmation
 * dialog, because the answer may have changed while it was open.
 */
#include "views/financial_department/widgets/finance_form_kit.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/wrapped_label.h"

#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/field_message_line.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace FinanceKit {

QString shekel(double amount)
{
    // The sign is written here, once: the number is formatted without the symbol of the pharmacy's country.
    return CurrencyHelper::formatAmount(amount, false, false) + QLatin1Char(' ') + CashboxTexts::kCurrencySign;
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QString> required(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("مطلوب");
    return std::nullopt;
}

// Returns the message, or none when the amount is fine: "0", "-5" and "abc" are refused, "0.01"
// passes.
std::optional<QString> positiveAmount(const QString &text)
{
    const std::optional<double> v = number(text);
    if (!v || !(*v > 0))
        return QStringLiteral("مبلغ غير صالح");
    return std::nullopt;
}

QString cashLabel()
{
    return tx(u"كاش", u"Cash", u"Nakit");
}

bool allowed(const QString &key)
{
    return CashboxAccess::hasPermission(key);
}

namespace {
// A template so that the caller gets its own label type back. An invalid colour leaves the palette
// alone, and the label keeps the colour of its surroundings.
template <typename Label>
Label *styled(Label *l, int px, QFont::Weight weight, QColor color, const QString &name)
{
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}
} // namespace

QLabel *label(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name)
{
    // wrapped, its measures kept: a page of tiles asks each label many times per layout pass
    return styled(new WrappedLabel(text, parent), px, weight, color, name);
}

QWidget *nameLabel(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name)
{
    return styled(new ElidedLabel(text, parent), px, weight, color, name);
}

QVBoxLayout *pageColumn(QWidget *page, const QString &name)
{
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Takes a form out of its page so that it outlives the page's rebuild. A scroll area owns its
// widget through the viewport and would delete the form along with itself; takeWidget() ends that
// ownership before the owner becomes the parent.
void parkForm(QWidget *form, QWidget *owner)
{
    if (QWidget *viewport = form->parentWidget(); viewport && viewport != owner) {
        if (auto *scroll = qobject_cast<QScrollArea *>(viewport->parentWidget()))
            scroll->takeWidget();
    }
    form->setParent(owner);
    form->hide();
}

QScrollArea *formScroll(QWidget *form)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    // Needed for a form that comes from parkForm(): that one hid it explicitly, and being placed
    // in a scroll area does not undo this.
    form->show();
    return scroll;
}

QWidget *centred(const QString &text, QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    auto *label = new QLabel(text, box);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

QWidget *centredSpinner(QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(CashboxWidgets::spinner(box, name), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Returns the panel to show in place of the page, or null when the page can build its own body.
// Permission is tested first, then the pharmacy, then loading, so a user without access does not
// see the later states. The panels have no parent; the caller has to place them.
QWidget *gateBody(const QString &prefix, bool hasPharmacy, bool loading)
{
    if (!allowed())
        return CashboxAccess::accessDeniedPanel(nullptr);
    if (!hasPharmacy)
        return centred(QStringLiteral("لا توجد صيدلية محددة"), nullptr, prefix + QStringLiteral("_no_pharmacy"));
    if (!loading)
        return nullptr;
    return centredSpinner(nullptr, prefix + QStringLiteral("_loading"));
}

// Puts the field and a hidden message line into one box and returns the line through the error
// pointer, for check() to fill. The box becomes the field's parent.
QWidget *withError(QWidget *field, const QString &name, QLabel **error, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field->setParent(box);
    column->addWidget(field);
    auto *label = new FieldMessageLine(box);
    label->setObjectName(name + QStringLiteral("_error"));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(ColorsManager::errorRed())));
    label->hide();
    column->addWidget(label);
    *error = label;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        InputRule::showRefusalsIn(line, label);
        // A message that stands is asked again as the value changes, so that it goes once the value is right.
        if (auto *form = qobject_cast<AppTextFormField *>(field))
            QObject::connect(form, &QLineEdit::textChanged, label, [form, label] {
                // A hidden line stays quiet, so a user typing for the first time is not warned
                // halfway. isHidden() looks at the line's own flag, which does not depend on the
                // page being on screen.
                if (!label->isHidden())
                    check(form, label);
            });
    }
    return box;
}

// Validates one field, shows or clears its message and tells whether the save may go on. The
// decimal comma is handled before validate(), so that the check works on the adjusted text.
bool check(AppTextFormField *field, QLabel *error)
{
    InputRule::readDecimalComma(field);
    const std::optional<QString> checked = field->validate();
    // The check's own answer, else the reason the field gives for a value it cannot take: either
    // stops the save.
    const std::optional<QString> message = InputRule::messageOf(field, checked);
    error->setText(message.value_or(QString()));
    error->setVisible(message.has_value());
    // A refusal counts even when there is no message to show, so an empty error line alone does
    // not mean that the field passed.
    const bool passes = !message && !InputRule::saveRefusal(field);
    // The first field that stops the save takes the focus (the checks run in the form's order).
    field->setProperty("formCheckFailed", !passes);
    // If amount and name both fail, amount is checked first and takes the focus; name then finds a
    // focused field that is marked as failed and leaves it there. The mark is written before this
    // test, so a failing field that already has the focus keeps it.
    QWidget *focused = QApplication::focusWidget();
    if (!passes && !(focused && focused->property("formCheckFailed").toBool()))
        field->setFocus(Qt::OtherFocusReason);
    return passes;
}

QPlainTextEdit *noteField(QWidget *parent, const QString &name)
{
    auto *note = new QPlainTextEdit(parent);
    note->setObjectName(name);
    // Room for two lines plus 16 pixels: with a line spacing of 17 the limit is 50.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 16);
    return note;
}

QPushButton *wideButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QWidget *page(const QString &title, QWidget *body, QWidget *floatingButton)
{
    return new DesktopPageScaffold(title, body, {}, std::nullopt, floatingButton, true);
}

// Tells whether the kept frame still fits. Another key, or a switch between the desktop layout and
// the other one, means that the caller has to call rebuild().
bool KeptFrame::holds(int key) const
{
    return frame_ && key_ == key && desktop_ == DesktopPageScaffold::desktopNow();
}

// Creates an empty host and lets make() build the frame around it. The frame has to take the host
// in, since the host has no parent of its own and setBody() fills it afterwards. Key and layout
// are recorded for holds().
void KeptFrame::rebuild(int key, const std::function<QWidget *(QWidget *host)> &make)
{
    clearLayout(outer_);
    auto *host = new QWidget;
    hostColumn_ = new QVBoxLayout(host);
    hostColumn_->setContentsMargins(0, 0, 0, 0);
    key_ = key;
    desktop_ = DesktopPageScaffold::desktopNow();
    frame_ = make(host);
    outer_->addWidget(frame_);
}

// Swaps only the content inside the host, so the frame around it stays as it is. It needs the host
// column, so rebuild() has to run first.
void KeptFrame::setBody(QWidget *body)
{
    clearLayout(hostColumn_);
    hostColumn_->addWidget(body);
}

QCoro::Task<bool> sheetClosedWithTrue(QWidget *context, std::function<QWidget *()> builder)
{
    return CashboxWidgets::closedWithTrue(AppSheet::show(context, AppSheet::Builder(std::move(builder))));
}

void deniedSnack(QWidget *context)
{
    startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), context), context);
}

bool allowedOrSnack(QWidget *context)
{
    if (allowed())
        return true;
    deniedSnack(context);
    return false;
}

// Appends the note and the submit button, which end the form, in this order. The form is the
// context of the connection, so the callback is dropped together with it.
NoteAndSubmit noteAndSubmit(QVBoxLayout *column, QWidget *form, const QString &noteName, const QString &submitText,
                            const QString &submitName, std::function<void()> submit)
{
    NoteAndSubmit last;
    column->addWidget(new FinanceFieldLabel(QStringLiteral("ملاحظة (اختياري)"), form));
    last.note = noteField(form, noteName);
    column->addWidget(last.note);
    last.submit = wideButton(submitText, form, submitName);
    QObject::connect(last.submit, &QPushButton::clicked, form, std::move(submit));
    column->addSpacing(8);
    column->addWidget(last.submit);
    return last;
}

// Adds wallet, date, note and submit below what the column already holds. The pointers chosen and
// date are written by the pickers long after this call returns, so both must live as long as the
// form does, typically as its members.
MovementFields movementFields(QVBoxLayout *column, QWidget *form, const QList<WalletOption> &wallets, const QString &walletTitle,
                              const QString &walletHint, std::optional<WalletOption> *chosen, QDateTime *date,
                              const QString &submitText, std::function<void()> submit)
{
    MovementFields fields;
    column->addWidget(new FinanceFieldLabel(walletTitle, form));
    // Starts without a wallet selected, and *chosen is written only by a pick; movementReady() is
    // told whether that has happened.
    fields.wallet = new WalletPickerField(
        wallets, std::nullopt, [chosen](const WalletOption &o) { *chosen = o; }, walletHint, QStringLiteral("اختر المحفظة"), form);
    fields.wallet->setObjectName(QStringLiteral("movement_wallet"));
    column->addWidget(fields.wallet);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("التاريخ"), form));
    // A picked day is stored at midnight, so 5 March becomes 5 March 00:00. Without a pick *date
    // keeps the value it came with, including its time.
    auto *day = new FinanceDateField(date->date(), [date](QDate d) { *date = QDateTime(d, QTime(0, 0)); }, QStringLiteral("اختر التاريخ"), form);
    day->setObjectName(QStringLiteral("movement_date"));
    column->addWidget(day);
    const NoteAndSubmit last = noteAndSubmit(column, form, QStringLiteral("movement_note"), submitText,
                                             QStringLiteral("movement_submit"), std::move(submit));
    fields.note = last.note;
    fields.submit = last.submit;
    return fields;
}

// Stops at the first obstacle: a running save returns silently, a wrong amount shows its own
// message, and only a valid amount leads to the wallet message.
bool movementReady(QWidget *form, bool saving, AppTextFormField *amount, QLabel *amountError, bool walletChosen)
{
    if (saving || !check(amount, amountError))
        return false;
    if (walletChosen)
        return true;
    startDetached(AppSnackBar::danger(QStringLiteral("اختر المحفظة"), std::nullopt, form), form);
    return false;
}

// Yields the id of the acting user after a confirmed dialog, and none on cancel, on a vanished
// context or on a denial. User and permission are read after the dialog, so they are those of the
// moment of confirming. Title and args come by value, because the coroutine is suspended while the
// dialog is open.
QCoro::Task<std::optional<QString>> confirmActing(QWidget *context, ConfirmKind kind, QString title, ConfirmDialogArgs args)
{
    QPointer<QWidget> self(context);
    const bool confirmed = co_await AppConfirmDialog::show(context, kind, title, args);
    if (!confirmed || !self)
        co_return std::nullopt;
    const std::optional<QString> acting = SessionContext::actingUserId();
    if (!allowed() || !acting) {
        deniedSnack(context);
        co_return std::nullopt;
    }
    co_return acting;
}

// Collects what a form needs to open. A missing organization or acting user returns none silently;
// a missing permission also shows the message. With withActing false the optional still holds a
// value, so the test below does not ask for a user.
std::optional<FormOpener> formOpener(QWidget *context, const std::optional<QString> &organizationId, bool withActing)
{
    const std::optional<QString> acting = withActing ? SessionContext::actingUserId() : std::optional<QString>(QString());
    if (!organizationId || !acting)
        return std::nullopt;
    if (!allowedOrSnack(context))
        return std::nullopt;
    return FormOpener{*organizationId, *acting};
}

namespace {
// Runs a write; the text of its failure (failureText of the error, else `prefix` and the error's
// text), none when it went through.
QCoro::Task<std::optional<QString>> attempt(std::function<QCoro::Task<void>()> write, QString prefix,
                                            std::function<QString(const std::exception &)> failureText)
{
    // The text is taken inside the handler, as the exception ends with it. Errors not derived from
    // std::exception pass on to the caller.
    std::optional<QString> failure;
    try {
        co_await write();
    } catch (const std::exception &e) {
        failure = failureText ? failureText(e) : prefix + QString::fromUtf8(e.what());
    }
    co_return failure;
}
} // namespace

// Closes the modal with true when the write went through, the value sheetClosedWithTrue() waits
// for. The callbacks come by value, so they stay valid in the coroutine while the write is
// suspended.
QCoro::Task<void> saveAndClose(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                               std::function<QString(const std::exception &)> failureText)
{
    // Asked before busy(true), so a refusal leaves the form as it was and nothing is written.
    if (InputRule::refuseSave(form))
        co_return;
    QPointer<QWidget> self(form);
    busy(true);
    const std::optional<QString> failure = co_await attempt(write, QStringLiteral("تعذر الحفظ: "), failureText);
    // The form may be gone after the write, and busy and the message both need it. On success busy
    // is not reset, so the form stays blocked until it has closed.
    if (!self)
        co_return;
    if (!failure) {
        ModalLayer::close(form, true);
        co_return;
    }
    busy(false);
    startDetached(AppSnackBar::danger(*failure, std::nullopt, form), form);
}

// The counterpart of saveAndClose() for a form that is a page of its own: it goes back in the
// navigation instead of closing a modal.
QCoro::Task<void> saveAndGoBack(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                                QString doneText)
{
    if (InputRule::refuseSave(form))
        co_return;
    QPointer<QWidget> self(form);
    busy(true);
    // Left empty on purpose: attempt() then builds the message from the prefix and the error's own
    // text.
    const std::function<QString(const std::exception &)> defaultText;
    const std::optional<QString> failure = co_await attempt(write, QStringLiteral("تعذر الحفظ: "), defaultText);
    if (!self)
        co_return;
    if (failure) {
        busy(false);
        startDetached(AppSnackBar::danger(*failure, std::nullopt, form), form);
        co_return;
    }
    // Started before pop(), while the form is still there to serve as the message's context.
    startDetached(AppSnackBar::success(doneText, std::nullopt, form), form);
    AppNavigator::pop();
}

// True means that the removal went through and the context still exists. Cancel, denial, failure
// and a vanished context all give false, so a caller that refreshes its list on true does not
// touch a page that is gone.
QCoro::Task<bool> confirmAndDelete(QWidget *context, QString title, ConfirmDialogArgs args,
                                   std::function<QCoro::Task<void>()> remove,
                                   std::function<QString(const std::exception &)> failureText)
{
    QPointer<QWidget> self(context);
    const bool confirmed = co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
    if (!confirmed || !self)
        co_return false;
    // Asked after the dialog, right before the removal, so the permission in force at that moment
    // decides.
    if (!allowedOrSnack(context))
        co_return false;
    const std::optional<QString> failure = co_await attempt(remove, QStringLiteral("تعذر الحذف: "), failureText);
    if (!self)
        co_return false;
    if (failure) {
        startDetached(AppSnackBar::danger(*failure, std::nullopt, context), context);
        co_return false;
    }
    co_return true;
}

} // namespace FinanceKit
