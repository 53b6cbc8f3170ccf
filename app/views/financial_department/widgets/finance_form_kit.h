#pragma once

#include "core/forms/app_text_form_field.h"
#include "core/widgets/app_confirm_dialog.h"

#include <QColor>
#include <QCoroTask>
#include <QFont>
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
// The label of the cash wallet in the active language.
QString cashLabel();
// Whether the acting person may use the financial screens (a manager always may); read at the call.
bool allowed(const QString &key = QStringLiteral("financial"));
// A label of the given pixel size, weight and colour (invalid: the text colour), wrapping.
QLabel *label(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name = {});
// A form kept across renders (typed input stays): taken out of the page it was shown in, hidden under owner.
void parkForm(QWidget *form, QWidget *owner);
// A frameless scroll area showing the kept form.
QScrollArea *formScroll(QWidget *form);
// The centred text of a page without content (no pharmacy, a load failure).
QWidget *centred(const QString &text, QWidget *parent, const QString &name = {});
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
// The page frame with a back button: the title and the body (and the floating button when given).
QWidget *page(const QString &title, QWidget *body, QWidget *floatingButton = nullptr);
// Shows a sheet built by `builder` in the finance shell; true when it closed with true. Not a
// coroutine itself: see CashboxWidgets::closedWithTrue.
QCoro::Task<bool> sheetClosedWithTrue(QWidget *context, std::function<QWidget *()> builder);
// The access-denied snack bar of a refused write.
void deniedSnack(QWidget *context);
// Whether the financial right is held now; shows the access-denied snack bar when not.
bool allowedOrSnack(QWidget *context);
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
