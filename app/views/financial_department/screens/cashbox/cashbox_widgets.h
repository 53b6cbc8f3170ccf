#pragma once

#include <QColor>
#include <QPointer>
#include <QCoroTask>
#include <QVariant>
#include <QString>

#include "core/forms/app_text_form_field.h"

#include <functional>

class QLabel;
class QLayout;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Small pieces the cash-box count views build their content from.
namespace CashboxWidgets {
// A busy indicator, at most 120 wide.
QProgressBar *spinner(QWidget *parent, const QString &name);
// A label in one colour.
QLabel *coloured(const QString &text, const QColor &color, QWidget *parent, const QString &name = {});
// A balance as its formatted absolute value and the suffix, red below −0.005; with the minus, a
// "−" stands before it then.
QLabel *balance(double value, bool withMinus, const QString &suffix, QWidget *parent, const QString &name = {});
// An amount field that takes only 0-9 and "." (typed or pasted; other characters are dropped).
AppTextFormField *amountField(QWidget *parent, const QString &name, AppTextFormField::Validator validator = {});
// The field with the sign "₪" after it.
QWidget *withCurrencySuffix(QWidget *field, QWidget *parent);
// True when the shown sheet closed with true. The callers build the sheet's builder outside any
// coroutine frame: g++ 12 destroys a lambda temporary of a co_await expression twice.
QCoro::Task<bool> closedWithTrue(QCoro::Task<QVariant> shown);
// A frameless vertical scroll area whose content is one column; the column is given back.
QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout **column);
// A bold label.
QLabel *bold(const QString &text, QWidget *parent, const QString &name = {});
// How a money page ends its save: `write` runs; an error it throws leaves the page open, `leaveBusy`
// run and the save failure shown; else `success` is shown and the page closes, with `popResult` when
// it holds a value. Nothing of the page is touched when it closed meanwhile. The callers name `write`
// and `leaveBusy` first: g++ 12 destroys a lambda temporary of a co_await expression twice.
QCoro::Task<void> finishSave(QWidget *page, std::function<QCoro::Task<void>()> write, std::function<void()> leaveBusy,
                             QString success, QVariant popResult);
// How a money screen ends a load: `read` runs (keeping what it read when the screen is still there
// and the load still `current`); then, unless the screen closed or a newer load overtook this one
// meanwhile, `settle` runs and an error `read` threw is shown as the load failure. The callers name
// `read`, `settle` and `current` first, as for `finishSave`.
QCoro::Task<void> finishLoad(QWidget *screen, std::function<QCoro::Task<void>()> read, std::function<void()> settle,
                             std::function<bool()> current = {});
} // namespace CashboxWidgets
