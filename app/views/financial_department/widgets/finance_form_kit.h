#pragma once

#include "core/forms/app_text_form_field.h"
#include "core/widgets/app_confirm_dialog.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QColor>
#include <QDateTime>
#include <QCoroTask>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Small pieces the money-record screens of the financial department share.
namespace FinanceKit {
// The amount as CurrencyHelper gives it, a blank and "₪".
QString shekel(double amount);
// The trimmed text as a finite number; none when it does not read as one.
std::optional<double> number(const QString &text);
// Validators of the form fields: "مطلوب" for a blank text; "مبلغ غير صالح" unless a number above 0.
std::optional<QString> required(const QString &text);
std::optional<QString> positiveAmount(const QString &text);
// The label of the cash wallet in the active language.
QString cashLabel();
// Whether the acting person may use the financial screens (a manager always may); read at the call.
bool allowed(const QString &key = QStringLiteral("financial"));
// A label of the given pixel size, weight and colour (invalid: the text colour), wrapping.
QLabel *label(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name = {});
// A name on a tile or a list row: one line cut with an ellipsis, the whole name in its tooltip.
QWidget *nameLabel(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name = {});
// The page named `name` and its outer column, without margins.
QVBoxLayout *pageColumn(QWidget *page, const QString &name);
// A form kept across renders (typed input stays): taken out of the page it was shown in, hidden under owner.
void parkForm(QWidget *form, QWidget *owner);
// A frameless scroll area showing the kept form.
QScrollArea *formScroll(QWidget *form);
// The centred text of a page without content (no pharmacy, a load failure).
QWidget *centred(const QString &text, QWidget *parent, const QString &name = {});
// A page's spinner while it loads, in the middle of the page (the spinner named `name`).
QWidget *centredSpinner(QWidget *parent, const QString &name);
// What a finance page shows before its content: the access-denied panel without the right, the centred
// "لا توجد صيدلية محددة" without a pharmacy (named prefix + "_no_pharmacy"), a spinner (named
// prefix + "_loading") while it loads; none when the content can show.
QWidget *gateBody(const QString &prefix, bool hasPharmacy, bool loading);
// A field with its error line below it (hidden while the field is valid); the error label is named
// name + "_error".
QWidget *withError(QWidget *field, const QString &name, QLabel **error, QWidget *parent);
// Runs the field's validator and shows its message; true when valid.
bool check(AppTextFormField *field, QLabel *error);
// A note field of two lines.
QPlainTextEdit *noteField(QWidget *parent, const QString &name);
// A full-width button.
QPushButton *wideButton(const QString &text, QWidget *parent, const QString &name);
// A form's last fields: the optional note under "ملاحظة (اختياري)" (named `noteName`) and, after a gap,
// the wide submit button (`submitName`) that runs `submit`.
struct NoteAndSubmit {
    QPlainTextEdit *note = nullptr;
    QPushButton *submit = nullptr;
};
NoteAndSubmit noteAndSubmit(QVBoxLayout *column, QWidget *form, const QString &noteName, const QString &submitText,
                            const QString &submitName, std::function<void()> submit);
// What a movement form shows below its amount: the wallet under `walletTitle` (named "movement_wallet",
// its choice into `chosen`), the day ("movement_date", into `date`), an optional note ("movement_note")
// and the submit button ("movement_submit") that runs `submit`.
struct MovementFields {
    WalletPickerField *wallet = nullptr;
    QPlainTextEdit *note = nullptr;
    QPushButton *submit = nullptr;
};
MovementFields movementFields(QVBoxLayout *column, QWidget *form, const QList<WalletOption> &wallets, const QString &walletTitle,
                              const QString &walletHint, std::optional<WalletOption> *chosen, QDateTime *date,
                              const QString &submitText, std::function<void()> submit);
// The page frame with a back button: the title and the body (and the floating button when given).
QWidget *page(const QString &title, QWidget *body, QWidget *floatingButton = nullptr);
// A page's frame kept while its body changes: a load, its end and a redraw replace only the body, and
// the frame (the scaffold's header, title row, actions and floating button, costly to make) is made
// again only when what it carries (the caller's key) or the window's width class has changed.
class KeptFrame {
public:
    explicit KeptFrame(QVBoxLayout *outer) : outer_(outer) {}
    // Whether the frame shown was made for this key at the current width class.
    bool holds(int key) const;
    // Replaces the frame by the one make() builds around `host`, the place of the body, for the key.
    void rebuild(int key, const std::function<QWidget *(QWidget *host)> &make);
    // Shows the body in the frame instead of the one before.
    void setBody(QWidget *body);

private:
    QVBoxLayout *outer_;
    QPointer<QWidget> frame_;
    QVBoxLayout *hostColumn_ = nullptr;
    int key_ = 0;
    bool desktop_ = false;
};
// Shows a sheet built by `builder` in the finance shell; true when it closed with true. Not a
// coroutine itself: see CashboxWidgets::closedWithTrue.
QCoro::Task<bool> sheetClosedWithTrue(QWidget *context, std::function<QWidget *()> builder);
// The access-denied snack bar of a refused write.
void deniedSnack(QWidget *context);
// Whether the financial right is held now; shows the access-denied snack bar when not.
bool allowedOrSnack(QWidget *context);
// Who opens a form of a finance page: the pharmacy, and the acting person (read now; left empty
// unless `withActing`).
struct FormOpener {
    QString organizationId;
    QString actingUserId;
};
// None without a pharmacy, without an acting person when `withActing`, or without the financial
// right (the access-denied snack bar then).
std::optional<FormOpener> formOpener(QWidget *context, const std::optional<QString> &organizationId, bool withActing);
// Whether a movement form goes on to its confirmation: not saving already, a valid amount (else its
// error shows) and a wallet chosen (else "اختر المحفظة" in a danger snack bar).
bool movementReady(QWidget *form, bool saving, AppTextFormField *amount, QLabel *amountError, bool walletChosen);
// Asks to confirm a write (the dialog of `kind`, `title` and `args`), then reads the acting person
// again (the operator of a shared terminal may have changed meanwhile): that person while the
// financial right is held; none when not confirmed or the context went, and with the access-denied
// snack bar when the right or the person is gone.
QCoro::Task<std::optional<QString>> confirmActing(QWidget *context, ConfirmKind kind, QString title, ConfirmDialogArgs args);
// How a sheet's form ends its save: `busy(true)`, then `write`; when it succeeds the sheet closes with
// true, else `busy(false)` and a danger snack bar of `failureText` of the error (by default
// "تعذر الحفظ: " and the error's text); the input stays. Nothing is touched once the form is gone.
// The callers name `write` first: g++ 12 destroys a lambda temporary of a co_await expression twice.
QCoro::Task<void> saveAndClose(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                               std::function<QString(const std::exception &)> failureText = {});
// The same for a page's form: a save that succeeds shows the success snack bar of `doneText` and
// goes back.
QCoro::Task<void> saveAndGoBack(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                                QString doneText);
// Asks to confirm the deletion of a record (a danger confirmation of `title` and `args`), checks the
// right again (the access-denied snack bar when it is gone) and runs `remove`; a failure shows a danger
// snack bar of `failureText` of the error (by default "تعذر الحذف: " and the error's text). True when
// the record went and the context is still there; the caller says it.
QCoro::Task<bool> confirmAndDelete(QWidget *context, QString title, ConfirmDialogArgs args,
                                   std::function<QCoro::Task<void>()> remove,
                                   std::function<QString(const std::exception &)> failureText = {});
} // namespace FinanceKit
