/*
 * Builds the small widgets the cash-box screens share and runs the common course of saving and
 * loading. The builders hand back widgets that belong to the parent given to them, with styling
 * and object names set. finishSave and finishLoad take the screen's own work as functions and
 * surround it with the same steps: run it, turn an exception into text, stop if the screen is
 * gone, then report the outcome.
 */
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include "core/widgets/layout_clear.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"

#include "core/forms/input_rule.h"
#include "core/routers/app_navigator.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QFrame>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace CashboxWidgets {

QProgressBar *spinner(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    // Equal minimum and maximum of 0 put the bar in Qt's busy mode, which moves without showing a
    // percentage.
    bar->setRange(0, 0);
    bar->setMaximumWidth(120);
    bar->setTextVisible(false);
    return bar;
}

QLabel *coloured(const QString &text, const QColor &color, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(color)));
    return label;
}

QLabel *balance(double value, bool withMinus, const QString &suffix, QWidget *parent, const QString &name)
{
    const bool negative = Money::compare(value, 0) < 0;
    const QString text = (withMinus && negative ? CashboxTexts::kMinus : QString()) + CurrencyHelper::formatAmount(std::fabs(value)) + suffix;
    if (negative)
        return coloured(text, ColorsManager::errorRed(), parent, name);
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

AppTextFormField *amountField(QWidget *parent, const QString &name, AppTextFormField::Validator validator)
{
    AppTextFormField::Options options;
    options.validator = std::move(validator);
    options.inputFormatters << &ArabicDigitsInputFormatter::formatEditUpdate;
    auto *field = new AppTextFormField(options, parent);
    field->setObjectName(name);
    // The hint affects on-screen keyboards but not what a hardware keyboard can type, so the rules
    // below are still needed.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // An amount is never negative here: a minus or a letter is refused with its reason.
    InputRule::attach(field, InputKind::amount);
    InputRule::limitDecimals(field, InputRule::moneyDecimals);
    return field;
}

QWidget *withCurrencySuffix(QWidget *field, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Moves the field into the new row, which then owns it: deleting the row deletes the field
    // too.
    field->setParent(row);
    layout->addWidget(field, 1);
    layout->addWidget(new QLabel(CashboxTexts::kCurrencySign, row));
    return row;
}

// Reduces a sheet's result to yes or no. An invalid QVariant, as from a sheet closed without a
// result, converts to false. The task is moved because QCoro tasks cannot be copied.
QCoro::Task<bool> closedWithTrue(QCoro::Task<QVariant> shown)
{
    const QVariant result = co_await std::move(shown);
    co_return result.toBool();
}

QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    *column = new QVBoxLayout(holder);
    // The layout is installed before this call on purpose: QScrollArea does not show a widget
    // whose layout is added afterwards. The caller fills the column through the out pointer, which
    // must not be null.
    scroll->setWidget(holder);
    return scroll;
}

QLabel *bold(const QString &text, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace CashboxWidgets

namespace {
// Runs `work` and gives back the text of what it threw, if it threw.
QCoro::Task<std::optional<QString>> failureOf(std::function<QCoro::Task<void>()> work)
{
    // The error leaves as a value because C++ does not allow co_await inside a catch handler, and
    // callers may have more to do after a failure. The text is copied, since the exception ends
    // with the handler.
    std::optional<QString> failure;
    try {
        co_await work();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    co_return failure;
}
} // namespace

// Checks the page, writes, then reports and closes it. leaveBusy runs after a refusal or a
// failure, so the user can try again with the input still there; after a success it is skipped
// because the page is popped.
QCoro::Task<void> CashboxWidgets::finishSave(QWidget *page, std::function<QCoro::Task<void>()> write,
                                            std::function<void()> leaveBusy, QString success, QVariant popResult)
{
    if (InputRule::refuseSave(page)) {
        leaveBusy();
        co_return;
    }
    QPointer<QWidget> self(page);
    const std::optional<QString> failure = co_await failureOf(write);
    if (!self)
        co_return;
    if (failure) {
        leaveBusy();
        startDetached(AppSnackBar::danger(CashboxTexts::kSaveFailed + *failure, std::nullopt, page), page);
        co_return;
    }
    // Started detached, so closing the page does not wait for the message.
    startDetached(AppSnackBar::success(success, std::nullopt, page), page);
    // A valid popResult goes back to whoever awaits the page; an invalid one means a pop without a
    // result.
    if (popResult.isValid())
        AppNavigator::pop(popResult);
    else
        AppNavigator::pop();
}

// Reads, then settles the screen even when the read failed, so it does not stay in its loading
// state. The error message comes after settle.
QCoro::Task<void> CashboxWidgets::finishLoad(QWidget *screen, std::function<QCoro::Task<void>()> read,
                                            std::function<void()> settle, std::function<bool()> current)
{
    QPointer<QWidget> self(screen);
    const std::optional<QString> failure = co_await failureOf(read);
    // A reload started later can make this one outdated; current then returns false and neither
    // settle nor the message runs. An empty current means there is nothing to compare, and the
    // load counts as valid.
    if (!self || (current && !current()))
        co_return;
    settle();
    if (failure)
        startDetached(AppSnackBar::danger(CashboxTexts::kLoadFailed + *failure, std::nullopt, screen), screen);
}
