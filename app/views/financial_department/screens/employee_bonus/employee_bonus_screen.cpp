/*
 * Works out a bonus from an employee's net sales over a period and records it as an expense. The
 * form is built once in the constructor and survives every render(), which moves it in and out of
 * the page. _hydrate() supplies the employees and wallets, _calculate() fetches the sales and
 * fills in a suggested amount, and _submit() confirms and writes. A change of employee, period or
 * percentage goes through _invalidate(), so a figure worked out for earlier inputs is cleared.
 */
#include "views/financial_department/screens/employee_bonus/employee_bonus_screen.h"

#include "core/localization/retranslate_in_place.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/local_iso.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "services/money/expenses_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <QFrame>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
const QString kChooseEmployee = QStringLiteral("اختر الموظف");
const QString kChooseWallet = QStringLiteral("اختر المحفظة");
const QString kHint = QStringLiteral("اختر التاريخ");
const QColor kBlue = QColor::fromRgba(0xFF3CC3DF);

// The net sales box shown under the calculate button.
QWidget *_SalesResult(double netSales, const QString &currency, QLabel **amount, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("bonus_sales_result"));
    // The rule names the object set above, so the background and border apply to the box and are
    // not inherited by the labels inside it.
    box->setStyleSheet(QStringLiteral("#bonus_sales_result{background:rgba(60,195,223,0.08);border:1px solid rgba(60,195,223,0.3);"
                                      "border-radius:12px;}"));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("صافي مبيعات الفترة"), box);
    QFont lf = label->font();
    lf.setPixelSize(12);
    lf.setBold(true);
    label->setFont(lf);
    row->addWidget(label, 1);
    *amount = new QLabel(QString::number(netSales, 'f', 2) + QLatin1Char(' ') + currency, box);
    (*amount)->setObjectName(QStringLiteral("bonus_sales_amount"));
    QFont af = (*amount)->font();
    af.setPixelSize(14);
    af.setWeight(QFont::ExtraBold);
    (*amount)->setFont(af);
    row->addWidget(*amount);
    column->addLayout(row);
    auto *note = new QLabel(QStringLiteral("بعد طرح المرتجعات، وبدون الفواتير الملغية."), box);
    QFont nf = note->font();
    nf.setPixelSize(11);
    note->setFont(nf);
    column->addWidget(note);
    return box;
}
// The employee picker: one row per employee, the chosen one checked; the row's index, or none.
QWidget *employeeSheet(const QList<BonusEmployeeChoice> &employees, const QString &selected)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("bonus_employee_sheet"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(AppSheet::dragHandle(panel), 0, Qt::AlignHCenter);
    column->addWidget(FinanceKit::label(kChooseEmployee, 15, QFont::Bold, QColor(), panel));
    // The position in the list is the sheet's result, so the caller must look it up in the same
    // list that was passed in here.
    for (int i = 0; i < employees.size(); ++i) {
        const BonusEmployeeChoice &e = employees.at(i);
        auto *row = new QPushButton(panel);
        row->setObjectName(QStringLiteral("bonus_employee_row_%1").arg(i));
        row->setFlat(true);
        // An inactive employee can still be picked; the row is taller to hold the second line that
        // marks the status.
        row->setMinimumHeight(e.isActive ? 44 : 60);
        auto *line = new QHBoxLayout(row);
        line->addWidget(new QLabel(QStringLiteral("👤"), row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(FinanceKit::nameLabel(e.name, 14, QFont::Normal, QColor(), row));
        if (!e.isActive)
            texts->addWidget(FinanceKit::label(QStringLiteral("غير نشط"), 12, QFont::Normal, ColorsManager::grayLight500(), row));
        line->addLayout(texts, 1);
        if (e.employeeId == selected)
            line->addWidget(FinanceKit::label(QStringLiteral("✓"), 16, QFont::Bold, ColorsManager::successGreenLight800(), row));
        QObject::connect(row, &QPushButton::clicked, panel, [panel, i] { ModalLayer::close(panel, i); });
        column->addWidget(row);
    }
    column->addStretch(1);
    auto *scroll = new SheetScrollArea(panel);
    return scroll;
}

// Tells a dismissed sheet from a choice. An invalid QVariant would convert to 0, which is also the
// first row, so validity is tested before the conversion.
QCoro::Task<std::optional<int>> chosenRow(QCoro::Task<QVariant> shown)
{
    const QVariant result = co_await std::move(shown);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}
} // namespace

EmployeeBonusScreen::EmployeeBonusScreen(QWidget *parent) : QWidget(parent), paidAt_(Clock::now())
{
    setObjectName(QStringLiteral("EmployeeBonusScreen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    const QDate today = Clock::now().date();
    // The default period is the whole previous month: the first of this month minus one day. On 15
    // March of a leap year that is 1 to 29 February, and in January it falls in December of the
    // year before.
    to_ = QDate(today.year(), today.month(), 1).addDays(-1);
    from_ = QDate(to_.year(), to_.month(), 1);

    // Built once and kept as a member, so typed text and picks survive when render() rebuilds the
    // page around it.
    form_ = new QWidget(this);
    auto *column = new QVBoxLayout(form_);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("الموظف"), form_));
    employeeField_ = new QPushButton(form_);
    employeeField_->setObjectName(QStringLiteral("bonus_employee"));
    employeeField_->setFlat(true);
    connect(employeeField_, &QPushButton::clicked, this, [this] { startDetached(_pickEmployee(), this); });
    column->addWidget(employeeField_);
    auto *period = new QHBoxLayout;
    auto *fromBox = new QVBoxLayout;
    fromBox->addWidget(new FinanceFieldLabel(QStringLiteral("من"), form_));
    fromField_ = new FinanceDateField(from_, [this](QDate d) { setFrom(d); }, kHint, form_);
    fromField_->setObjectName(QStringLiteral("bonus_from"));
    fromBox->addWidget(fromField_);
    auto *toBox = new QVBoxLayout;
    toBox->addWidget(new FinanceFieldLabel(QStringLiteral("إلى"), form_));
    toField_ = new FinanceDateField(to_, [this](QDate d) { setTo(d); }, kHint, form_);
    toField_->setObjectName(QStringLiteral("bonus_to"));
    toBox->addWidget(toField_);
    period->addLayout(fromBox, 1);
    period->addLayout(toBox, 1);
    column->addLayout(period);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("النسبة ٪"), form_));
    percent_ = CashboxWidgets::amountField(form_, QStringLiteral("bonus_percent"));
    percent_->setPlaceholderText(QStringLiteral("مثلاً: 2.5"));
    // textEdited fires for the user's typing and not for setText(), so setting the text in code
    // would not clear the result.
    connect(percent_, &QLineEdit::textEdited, this, [this] { _invalidate(); });
    auto *percentRow = new QHBoxLayout;
    percentRow->addWidget(percent_, 1);
    percentRow->addWidget(new QLabel(QStringLiteral("٪"), form_));
    column->addLayout(percentRow);
    calculate_ = FinanceKit::wideButton(QStringLiteral("🧮 احسب مبيعات الفترة"), form_, QStringLiteral("bonus_calculate"));
    connect(calculate_, &QPushButton::clicked, this, [this] { startDetached(_calculate(), this); });
    column->addWidget(calculate_);
    result_ = new QWidget(form_);
    auto *resultColumn = new QVBoxLayout(result_);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(result_);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("المكافأة (₪)"), form_));
    bonus_ = CashboxWidgets::amountField(form_, QStringLiteral("bonus_amount"), FinanceKit::positiveAmount);
    column->addWidget(FinanceKit::withError(bonus_, QStringLiteral("bonus_amount"), &bonusError_, form_));
    auto *guide = new QLabel(QStringLiteral("المبلغ المحسوب اقتراح — عدّله زي ما بدك"), form_);
    guide->setWordWrap(true);
    column->addWidget(guide);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("من وين بتدفع؟"), form_));
    // Starts with no options, because the wallets are not loaded yet; _hydrate() fills them in.
    // The callback is what sets wallet_.
    walletField_ = new WalletPickerField({}, std::nullopt, [this](const WalletOption &o) { wallet_ = o; }, QStringLiteral("من وين؟"),
                                         kChooseWallet, form_);
    walletField_->setObjectName(QStringLiteral("bonus_wallet"));
    column->addWidget(walletField_);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("تاريخ الصرف"), form_));
    // paidAt_ starts as the current moment, and a picked day becomes its midnight. Picking today
    // therefore gives a time already reached, which _submit() treats as paid now.
    auto *paid = new FinanceDateField(paidAt_.date(), [this](QDate d) { paidAt_ = QDateTime(d, QTime(0, 0)); }, kHint, form_);
    paid->setObjectName(QStringLiteral("bonus_paid_at"));
    column->addWidget(paid);
    const FinanceKit::NoteAndSubmit last = FinanceKit::noteAndSubmit(column, form_, QStringLiteral("bonus_note"), QStringLiteral("سجّل المكافأة"),
                                                                     QStringLiteral("bonus_submit"), [this] { startDetached(_submit(), this); });
    note_ = last.note;
    submit_ = last.submit;
    column->addStretch(1);

    // Must follow the building of the form, because render() uses the buttons, the result area and
    // form_ itself.
    render();
    startDetached(_hydrate(), this);
}

// Changes the start of the period and shows it in the field. The old result is dropped first,
// since it belongs to the earlier period.
void EmployeeBonusScreen::setFrom(QDate day)
{
    _invalidate();
    from_ = day;
    fromField_->setValue(day);
}

void EmployeeBonusScreen::setTo(QDate day)
{
    _invalidate();
    to_ = day;
    toField_->setValue(day);
}

// The employee's name appears on the picker button, which render() updates, so the choice is
// stored before rendering.
void EmployeeBonusScreen::chooseEmployee(const BonusEmployeeChoice &employee)
{
    _invalidate();
    employee_ = employee;
    render();
}

// Drops the sales figure and the bonus together, including a bonus typed by hand, so that neither
// can be submitted for inputs it was not meant for. With both already empty there is nothing to
// redraw.
void EmployeeBonusScreen::_invalidate()
{
    if (!netSales_ && bonus_->text().isEmpty())
        return;
    netSales_.reset();
    bonus_->clear();
    renderResult();
}

// Loads employees and wallets for the pickers. Without an organization or permission it ends the
// loading state and renders, leaving the rest to gateBody().
QCoro::Task<void> EmployeeBonusScreen::_hydrate()
{
    QPointer<EmployeeBonusScreen> self(this);
    if (!orgId_ || !FinanceKit::allowed()) {
        loading_ = false;
        render();
        co_return;
    }
    // Marks this load. When a newer one starts, the number moves on and the older load's answer is
    // discarded.
    const quint64 generation = ++generation_;
    const QString org = *orgId_;
    const std::function<QCoro::Task<void>()> read = [this, self, generation, org]() -> QCoro::Task<void> {
        const QList<BonusEmployeeChoice> employees = co_await service_.listEmployees(org);
        const QList<WalletOption> wallets = co_await loadWalletOptions(FinanceKit::cashLabel(), org);
        // Checked after both reads, so the two lists are stored together or not at all, and the
        // wallet field is not touched once the screen is gone.
        if (!self || generation != generation_)
            co_return;
        employees_ = employees;
        wallets_ = wallets;
        // Passes the current pick along with the new options, so the field is given both at once.
        walletField_->setOptions(wallets_, wallet_);
    };
    const std::function<void()> settle = [this] { _settle(); };
    const std::function<bool()> current = [this, generation] { return generation == generation_; };
    co_await CashboxWidgets::finishLoad(this, read, settle, current);
}

void EmployeeBonusScreen::_settle()
{
    loading_ = false;
    render();
}

// Rebuilds the page around the lasting form. The buttons and result are updated even when the
// gate's widget is shown, so the form is up to date when it next appears.
void EmployeeBonusScreen::render()
{
    // The form has to leave the page before the layout is cleared; otherwise it would be destroyed
    // along with the page that holds it, and the member pointers would dangle.
    FinanceKit::parkForm(form_, this);
    clearLayout(outer_);
    QWidget *body = FinanceKit::gateBody(QStringLiteral("bonus"), orgId_.has_value(), loading_);
    if (!body)
        body = FinanceKit::formScroll(form_);
    employeeField_->setText((employee_ ? employee_->name : kChooseEmployee) + QStringLiteral("  ▾"));
    calculate_->setEnabled(!calculating_);
    submit_->setEnabled(!saving_);
    renderResult();
    outer_->addWidget(FinanceKit::page(QStringLiteral("مكافأة موظف"), body));
}

void EmployeeBonusScreen::renderResult()
{
    clearLayout(result_->layout());
    // The label it pointed to was in the box just cleared, so the pointer is reset before a new
    // box may be made.
    resultAmount_ = nullptr;
    if (netSales_)
        result_->layout()->addWidget(_SalesResult(*netSales_, QStringLiteral("₪"), &resultAmount_, result_));
}

// Shows the employee picker and applies the chosen row.
QCoro::Task<void> EmployeeBonusScreen::_pickEmployee()
{
    QPointer<EmployeeBonusScreen> self(this);
    // The index that comes back refers to this copy. A load that replaces employees_ while the
    // sheet is open cannot shift the choice to someone else.
    const QList<BonusEmployeeChoice> employees = employees_;
    const QString selected = employee_ ? employee_->employeeId : QString();
    const std::function<QWidget *()> builder = [employees, selected] { return employeeSheet(employees, selected); };
    const std::optional<int> chosen = co_await chosenRow(AppSheet::show(this, AppSheet::Builder(builder)));
    if (self && chosen && *chosen >= 0 && *chosen < employees.size())
        chooseEmployee(employees.at(*chosen));
}

// Needs an employee and a percentage above zero, then fetches the net sales and offers a bonus.
// The user can still edit the offered amount before submitting.
QCoro::Task<void> EmployeeBonusScreen::_calculate()
{
    QPointer<EmployeeBonusScreen> self(this);
    if (!orgId_ || !employee_) {
        startDetached(AppSnackBar::danger(kChooseEmployee, std::nullopt, this), this);
        co_return;
    }
    const std::optional<double> percent = FinanceKit::number(percent_->text());
    if (!percent || !(*percent > 0)) {
        startDetached(AppSnackBar::danger(QStringLiteral("اكتب نسبة صحيحة"), std::nullopt, this), this);
        co_return;
    }
    calculating_ = true;
    calculate_->setEnabled(false);
    const QString fromIso = LocalIso::dayStart(from_);
    // The end bound is the start of the day after to_, so sales made during the last day come
    // before it. For 1 to 29 February the bounds are the starts of 1 February and 1 March.
    const QString toIso = LocalIso::dayStart(to_.addDays(1));
    const BonusEmployeeChoice employee = *employee_;
    const QString org = *orgId_;
    std::optional<QString> failure;
    double net = 0;
    try {
        net = co_await service_.netSales(employee.employeeId, fromIso, org, toIso, employee.userId);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Reset before the failure is looked at, so the button works again after either outcome.
    calculating_ = false;
    calculate_->setEnabled(true);
    if (failure) {
        startDetached(AppSnackBar::danger(QStringLiteral("تعذر الحساب: ") + *failure, std::nullopt, this), this);
        co_return;
    }
    netSales_ = net;
    // Uses the percentage read before the wait and replaces whatever the bonus field held.
    // setText() leaves the field editable, and _submit() reads the amount from there.
    bonus_->setText(QString::number(EmployeeBonusService::bonusFor(net, *percent), 'f', 2));
    renderResult();
}

QString EmployeeBonusScreen::periodText() const
{
    return from_.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ← ") + to_.toString(QStringLiteral("yyyy-MM-dd"));
}

// Joins the facts behind the bonus into one text for the expense. The period is always present;
// net sales, percentage and note are added when there is something to say, so a bonus typed
// without a calculation has no sales part.
QString EmployeeBonusScreen::description(double percent) const
{
    QStringList parts{QStringLiteral("مبيعات ") + periodText()};
    if (netSales_)
        parts << QStringLiteral("صافي ") + CurrencyHelper::formatAmount(*netSales_);
    if (percent > 0)
        parts << QStringLiteral("نسبة ") + QString::number(percent, 'f', 2) + QStringLiteral("٪");
    const QString note = note_->toPlainText().trimmed();
    if (!note.isEmpty())
        parts << note;
    return parts.join(QStringLiteral(" · "));
}

// Validates, confirms and records the bonus. Each missing piece ends the call before the dialog,
// and the amount comes from the field, so an edited suggestion or a hand-typed bonus is what gets
// recorded.
QCoro::Task<void> EmployeeBonusScreen::_submit()
{
    if (saving_)
        co_return;
    if (!FinanceKit::check(bonus_, bonusError_))
        co_return;
    if (!orgId_ || !SessionContext::actingUserId())
        co_return;
    if (!employee_) {
        startDetached(AppSnackBar::danger(kChooseEmployee, std::nullopt, this), this);
        co_return;
    }
    if (!wallet_) {
        startDetached(AppSnackBar::danger(kChooseWallet, std::nullopt, this), this);
        co_return;
    }
    const double bonus = FinanceKit::number(bonus_->text()).value_or(0);
    if (!(bonus > 0))
        co_return;
    // The percentage is optional here: 0 stands for none, and both the dialog and description()
    // leave it out.
    const double percent = FinanceKit::number(percent_->text()).value_or(0);
    // Chooses the wording of the confirmation: a time up to now says the money leaves the wallet
    // at once, and a future day says it leaves on that date.
    const bool paidNow = paidAt_ <= Clock::now();
    ConfirmDialogArgs args;
    args.details << ConfirmDetail{QStringLiteral("الفترة"), periodText(), false};
    if (netSales_)
        args.details << ConfirmDetail{QStringLiteral("صافي المبيعات"), CurrencyHelper::formatAmount(*netSales_), false};
    if (percent > 0)
        args.details << ConfirmDetail{QStringLiteral("النسبة"), QString::number(percent, 'f', 2) + QStringLiteral("٪"), false};
    args.details << ConfirmDetail{QStringLiteral("المكافأة"), QString::number(bonus, 'f', 2), false};
    args.details << ConfirmDetail{QStringLiteral("المحفظة"), wallet_->label, false};
    args.message = paidNow ? QStringLiteral("المبلغ رح يطلع من المحفظة هلق، وبينزل الأرباح كمصروف.")
                           : QStringLiteral("رح تنسجّل كمصروف مستحق، والكاش بيطلع بتاريخ الاستحقاق.");
    // Copied before the dialog is awaited, so what is written matches what was confirmed even if
    // the form's members change meanwhile.
    const BonusEmployeeChoice employee = *employee_;
    const WalletOption wallet = *wallet_;
    const QString desc = description(percent);
    const QDateTime paidAt = paidAt_;
    const QString org = *orgId_;
    const std::optional<QString> acting = co_await FinanceKit::confirmActing(this, ConfirmKind::warning, QStringLiteral("مكافأة لـ ") + employee.name, args);
    if (!acting)
        co_return;
    const QString actingId = *acting;
    const std::function<QCoro::Task<void>()> write = [desc, wallet, employee, paidAt, org, actingId, bonus]() -> QCoro::Task<void> {
        ExpensesService::AddOptions options;
        options.description = desc;
        // Cash is passed under a fixed id, and any other wallet under its own.
        const QString walletId = wallet.isCash() ? QStringLiteral("cash") : wallet.id;
        const QString name = QStringLiteral("مكافأة مبيعات — ") + employee.name;
        const Result<Unit> result =
            co_await ExpensesService().addExpense(paidAt, name, org, QStringLiteral("daily"), actingId, bonus, bonus, walletId, options);
        // addExpense() reports failure in its result, while this task has no value to return.
        // Throwing is what carries the failure out; without it a refused expense would look like a
        // finished write.
        if (!result)
            throw std::runtime_error(result.failure().message().toStdString());
    };
    // Sets the flag that _submit() tests on entry, and disables the button to match.
    const std::function<void(bool)> busy = [this](bool on) {
        saving_ = on;
        submit_->setEnabled(!on);
    };
    // write and busy are locals of this coroutine, so awaiting here keeps them alive while they
    // are in use.
    co_await FinanceKit::saveAndGoBack(this, write, busy, QStringLiteral("تم تسجيل المكافأة"));
}
