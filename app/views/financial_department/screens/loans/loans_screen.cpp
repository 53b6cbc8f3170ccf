/*
 * Draws the loan list of one pharmacy and runs the forms that take, repay, edit and delete a loan.
 * A watch on the loans service feeds the screen: a list it delivers replaces loans_, and render()
 * then decides between rebuilding the page, swapping changed tiles, or showing a loading or empty
 * body. Tiles and buttons open a form in a sheet through openLoanSheet(), and the form validates,
 * confirms where money moves, and writes through the service. Nothing is put into the list by hand
 * after a write; the change comes back through the watch. Much of this runs in coroutines, so the
 * screen or form may be gone after an await and is tested through a QPointer before it is used
 * again.
 */
#include "views/financial_department/screens/loans/loans_screen.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/sliced_tile_column.h"
#include "services/loans/loans_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"
#include "views/financial_department/widgets/finance_stat.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// These two texts are shared: the second labels the page button, the action of the empty state and
// the title of the sheet that takes a loan.
const QString kTitle = QStringLiteral("القروض");
const QString kNewLoan = QStringLiteral("قرض جديد");
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kCyan = QColor::fromRgba(0xFF3CC3DF);

// A registered service wins. hasInstance() is asked first so that instance() is not called before
// a registry exists. The fallback is built on first use and lives until the program ends, so the
// returned reference stays valid across awaits.
LoansService &service()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<LoansService>())
        return Registry::instance().get<LoansService>();
    static LoansService standalone; // the service keeps no state
    return standalone;
}

// The theme is read at the time of the call, so a tile keeps the green it was built with until it
// is made again.
QColor paidGreen()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

// Fixed two decimals with a point and no group separators, whatever the locale: 1234.5 gives
// 1234.50. That lets the same text be shown in a dialog or put back into the amount field for
// parsing.
QString two(double v)
{
    return QString::number(v, 'f', 2);
}

// One figure of a loan tile: the label small and grey, the amount below it; the emphasised one red.
class _Stat : public FinanceStat {
public:
    _Stat(const QString &label, double amount, bool emphasis, const QString &name, QWidget *parent)
        : FinanceStat(label, CurrencyHelper::formatAmount(amount), emphasis ? kRed : QColor(), emphasis, name, parent)
    {
    }
};

// One loan: lender and menu, the three figures, the repayment progress, the day and the repay button.
class _LoanTile : public QFrame {
public:
    // The callbacks are copied into the connections, so the tile knows nothing of the screen. It
    // shows the loan as given and has no way to refresh itself; a changed loan needs a new tile.
    _LoanTile(const LoanModel &loan, const QString &currency, std::function<void()> onRepay, std::function<void()> onEdit,
              std::function<void()> onDelete, QWidget *parent)
        : QFrame(parent)
    {
        Q_UNUSED(currency) // the figures carry the configured symbol only
        setObjectName(QStringLiteral("loan_tile_") + loan.id);
        setFrameShape(QFrame::StyledPanel);
        // A remainder within the money tolerance counts as paid, so a leftover fraction of a cent
        // from floating point does not keep the repay button on the tile.
        const bool paid = !Money::exceedsTolerance(loan.outstanding);
        // The share already repaid: principal 1000 with 250 outstanding gives 0.75. The test on
        // the principal avoids dividing by zero and treats such a loan as complete. The clamp
        // gives 0 when more is owed than was borrowed, and 1 when the outstanding amount is
        // negative.
        const double progress = Money::exceedsTolerance(loan.principal)
                                    ? std::clamp((loan.principal - loan.outstanding) / loan.principal, 0.0, 1.0)
                                    : 1.0;
        auto *column = new QVBoxLayout(this);
        auto *head = new QHBoxLayout;
        head->addWidget(FinanceKit::label(loan.lender, 14, QFont::Bold, QColor(), this, QStringLiteral("loan_lender")), 1);
        if (paid) {
            auto *badge = FinanceKit::label(QStringLiteral("مسدّد بالكامل"), 11, QFont::Bold, paidGreen(), this, QStringLiteral("loan_paid_badge"));
            badge->setWordWrap(false);
            head->addWidget(badge);
        }
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("loan_menu"));
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        // A tool button does not take ownership of the menu set on it, so the menu is made its
        // child and goes away with it.
        auto *menu = new QMenu(more);
        QAction *edit = menu->addAction(QStringLiteral("تعديل البيانات"));
        edit->setObjectName(QStringLiteral("loan_edit"));
        connect(edit, &QAction::triggered, this, [onEdit] { onEdit(); });
        QAction *remove = menu->addAction(QStringLiteral("حذف القرض"));
        remove->setObjectName(QStringLiteral("loan_delete"));
        connect(remove, &QAction::triggered, this, [onDelete] { onDelete(); });
        more->setMenu(menu);
        head->addWidget(more);
        column->addLayout(head);
        auto *figures = new QHBoxLayout;
        figures->addWidget(new _Stat(QStringLiteral("المتبقي"), loan.outstanding, true, QStringLiteral("loan_stat_outstanding"), this), 1);
        figures->addWidget(new _Stat(QStringLiteral("الأصلي"), loan.principal, false, QStringLiteral("loan_stat_principal"), this), 1);
        // The repaid figure is derived, not read from the loan, so it always agrees with the two
        // figures beside it.
        figures->addWidget(new _Stat(QStringLiteral("المسدّد"), loan.principal - loan.outstanding, false, QStringLiteral("loan_stat_repaid"), this), 1);
        column->addLayout(figures);
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("loan_progress"));
        // The bar counts in thousandths, so 0.75 becomes 750. The range must be set before the
        // value: QProgressBar ignores a value outside its current range, and the default range
        // ends at 100.
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(progress * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        const QColor color = paid ? paidGreen() : kCyan;
        bar->setProperty("barColor", color);
        bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; } "
                                          "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                               .arg(ColorsManager::grayLight200().name(), color.name()));
        column->addWidget(bar);
        auto *bottom = new QHBoxLayout;
        // A loan may have no day; the label is then left out, and the stretch below still pushes
        // the repay button to the far end.
        if (loan.takenAt) {
            QLabel *day = FinanceKit::label(QStringLiteral("تاريخ القرض ") + loan.takenAt->date().toString(QStringLiteral("yyyy-MM-dd")), 11,
                                            QFont::Normal, ColorsManager::grayLight500(), this, QStringLiteral("loan_day"));
            day->setWordWrap(false); // one line: a wrapped day would be read backwards
            bottom->addWidget(day);
        }
        bottom->addStretch(1);
        // A paid loan gets no repay button, while its menu still offers editing and deletion.
        if (!paid) {
            auto *repay = new QPushButton(QStringLiteral("💳 سدّد دفعة"), this);
            repay->setObjectName(QStringLiteral("loan_repay"));
            repay->setFlat(true);
            connect(repay, &QPushButton::clicked, this, [onRepay] { onRepay(); });
            bottom->addWidget(repay);
        }
        column->addLayout(bottom);
        if (loan.notes && !loan.notes->isEmpty())
            column->addWidget(FinanceKit::label(*loan.notes, 11, QFont::Normal, ColorsManager::grayLight500(), this, QStringLiteral("loan_notes")));
    }
};

// What the three loan forms share: the fields in a column, the submit button with its busy state and
// the failure snack.
class _LoanFormBase : public QWidget {
public:
    // For the pharmacy `organizationId`, opened by `openedBy` (empty where no write needs a person).
    _LoanFormBase(const QString &name, QString organizationId, QString openedBy = {})
        : orgId_(std::move(organizationId)), userId_(std::move(openedBy))
    {
        setObjectName(name);
        // The field helpers below append to this one column, so the order in which a form's
        // constructor calls them is the order on the screen.
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void caption(const QString &text) { column_->addWidget(new FinanceFieldLabel(text, this)); }
    // Setting lender_ is what makes valid() check this field. The field is returned so that the
    // edit form can fill in the present lender.
    AppTextFormField *lenderField(const QString &name)
    {
        caption(QStringLiteral("من مين؟"));
        AppTextFormField::Options options;
        options.placeholder = QStringLiteral("مثلاً: بنك فلسطين، أبو خالد");
        options.validator = FinanceKit::required;
        auto *field = new AppTextFormField(options, this);
        field->setObjectName(name);
        column_->addWidget(FinanceKit::withError(field, name, &lenderError_, this));
        lender_ = field;
        return field;
    }
    // The validator comes from the form because the limits differ: a new loan needs a positive
    // amount, a repayment also has the balance as its upper bound.
    AppTextFormField *amountField(const QString &name, AppTextFormField::Validator validator)
    {
        caption(QStringLiteral("المبلغ (₪)"));
        amount_ = CashboxWidgets::amountField(this, name, std::move(validator));
        column_->addWidget(FinanceKit::withError(amount_, name, &amountError_, this));
        return amount_;
    }
    // No wallet is preselected. chosen_ stays empty until the person picks one, which
    // needsWallet() relies on.
    void walletField(const QString &caption_, const QList<WalletOption> &wallets, const QString &sheetTitle, const QString &name)
    {
        caption(caption_);
        auto *wallet = new WalletPickerField(
            wallets, std::nullopt, [this](const WalletOption &o) { chosen_ = o; }, sheetTitle, QStringLiteral("اختر المحفظة"), this);
        wallet->setObjectName(name);
        column_->addWidget(wallet);
    }
    // The base does not keep the day; the form stores it through onPicked, so the starting value
    // passed here has to match the form's own field.
    void dateField(const QString &caption_, std::optional<QDate> day, std::function<void(QDate)> onPicked, const QString &name)
    {
        caption(caption_);
        auto *date = new FinanceDateField(day, std::move(onPicked), QStringLiteral("اختر التاريخ"), this);
        date->setObjectName(name);
        column_->addWidget(date);
    }
    void noteField(const QString &name)
    {
        caption(QStringLiteral("ملاحظة (اختياري)"));
        note_ = FinanceKit::noteField(this, name);
        column_->addWidget(note_);
    }
    // The submit function is called anew for a click, and saving_ turns a click away while a write
    // is running. The text is remembered because setSaving() replaces it.
    void submitButton(const QString &text, const QString &name, std::function<QCoro::Task<void>()> submit)
    {
        submitText_ = text;
        submit_ = FinanceKit::wideButton(text, this, name);
        connect(submit_, &QPushButton::clicked, this, [this, submit] {
            if (!saving_)
                startDetached(submit(), this);
        });
        column_->addSpacing(8);
        column_->addWidget(submit_);
    }
    // Every field's validator; the first failure leaves the form as it is.
    bool valid()
    {
        // The check stands before && so that it runs even when an earlier field failed, and both
        // errors appear at once. Fields a form does not have are null and are skipped: the repay
        // form has no lender, the edit form no amount.
        bool ok = true;
        if (lender_)
            ok = FinanceKit::check(lender_, lenderError_) && ok;
        if (amount_)
            ok = FinanceKit::check(amount_, amountError_) && ok;
        return ok;
    }
    // Answers true, and tells the person, when no wallet is chosen. The forms call it after
    // valid() in the same condition, so the message appears once the typed fields have passed.
    // After false, chosen_ can be dereferenced.
    bool needsWallet()
    {
        if (chosen_)
            return false;
        startDetached(AppSnackBar::danger(QStringLiteral("اختر المحفظة"), std::nullopt, this), this);
        return true;
    }
    // Needs submitButton() to have run, since it works on that button and restores its remembered
    // text.
    void setSaving(bool on)
    {
        saving_ = on;
        submit_->setEnabled(!on);
        submit_->setText(on ? QStringLiteral("…") : submitText_);
    }
    // Runs the write: closes the sheet with true, or shows the failure and leaves the input as it is.
    QCoro::Task<void> save(std::function<QCoro::Task<void>()> write)
    {
        // The busy callback and the write are named values in this coroutine's frame, so both
        // outlive the suspended call that uses them.
        const std::function<void(bool)> busy = [this](bool on) { setSaving(on); };
        co_await FinanceKit::saveAndClose(this, write, busy);
    }
    // Asks to confirm the write (the dialog of `kind`, `title` and `args`) and checks the right again;
    // the acting person (read now, else the one who opened the form) when both hold, none else.
    QCoro::Task<std::optional<QString>> confirmWrite(ConfirmKind kind, QString title, ConfirmDialogArgs args)
    {
        // The form can be closed while the dialog is open. The pointer is therefore tested right
        // after the await, before the right is checked or any member is read.
        QPointer<_LoanFormBase> self(this);
        const bool confirmed = co_await AppConfirmDialog::show(this, kind, title, args);
        if (!confirmed || !self)
            co_return std::nullopt;
        if (!FinanceKit::allowedOrSnack(this))
            co_return std::nullopt;
        co_return SessionContext::actingUserId().value_or(userId_);
    }
    // Text that is not a number would give 0 here, so the forms read the amount after valid() has
    // accepted it.
    double amount() const { return FinanceKit::number(amount_->text()).value_or(0); }
    // A note of blanks only comes back empty, which the repay form treats as no note. The form
    // must have called noteField() first.
    QString note() const { return note_->toPlainText().trimmed(); }

    // The widget pointers below stay null until the matching helper is called. A form that leaves
    // out a helper must also leave out the methods that read its widget.
    QString orgId_;
    QString userId_;
    QVBoxLayout *column_ = nullptr;
    AppTextFormField *lender_ = nullptr;
    AppTextFormField *amount_ = nullptr;
    QLabel *lenderError_ = nullptr;
    QLabel *amountError_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    // Holds a copy of the picked option, so it does not depend on the picker's list.
    std::optional<WalletOption> chosen_;
    QPushButton *submit_ = nullptr;
    QString submitText_;
    bool saving_ = false;
};

// A new loan: lender, principal, the wallet it enters, its day and a note.
class _TakeLoanForm : public _LoanFormBase {
public:
    // Until a day is picked the loan carries the moment the form was opened, with its time;
    // picking a day sets midnight of that day, even when it is today.
    _TakeLoanForm(QString organizationId, QString actingUserId, QList<WalletOption> wallets)
        : _LoanFormBase(QStringLiteral("take_loan_form"), std::move(organizationId), std::move(actingUserId)),
          takenAt_(Clock::now())
    {
        lenderField(QStringLiteral("take_lender"));
        amountField(QStringLiteral("take_amount"), FinanceKit::positiveAmount);
        walletField(QStringLiteral("لوين بدخل المبلغ؟"), wallets, QStringLiteral("لوين بدخل؟"), QStringLiteral("take_wallet"));
        dateField(QStringLiteral("تاريخ القرض"), takenAt_.date(), [this](QDate d) { takenAt_ = QDateTime(d, QTime(0, 0)); },
                  QStringLiteral("take_date"));
        noteField(QStringLiteral("take_note"));
        submitButton(QStringLiteral("سجّل القرض"), QStringLiteral("take_submit"), [this] { return _submit(); });
    }

    QCoro::Task<void> _submit()
    {
        if (!valid() || needsWallet())
            co_return;
        // Lender, amount and wallet are read before the dialog, so what is written is what the
        // person saw and confirmed.
        const double principal = amount();
        const QString lender = lender_->text().trimmed();
        const WalletOption wallet = *chosen_;
        ConfirmDialogArgs args;
        args.message = QStringLiteral("المبلغ رح يدخل على المحفظة الي اخترتها، ويظهر كدين على الصيدلية في الميزانية.");
        args.details << ConfirmDetail{QStringLiteral("الجهة"), lender, false} << ConfirmDetail{QStringLiteral("المبلغ"), two(principal), false}
                     << ConfirmDetail{QStringLiteral("المحفظة"), wallet.label, false};
        const std::optional<QString> acting = co_await confirmWrite(ConfirmKind::info, QStringLiteral("تسجيل قرض جديد"), args);
        if (!acting)
            co_return;
        // The write gets copies and captures nothing of the form, so it does not touch the form's
        // members while it runs.
        const QString org = orgId_;
        const QString user = *acting;
        const QDateTime at = takenAt_;
        const QString noteText = note();
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // Keeping it in a named std::function, which save() copies into its frame, keeps those
        // captures alive until the write ends.
        const std::function<QCoro::Task<void>()> write = [org, user, lender, principal, at, noteText, wallet]() -> QCoro::Task<void> {
            co_await service().takeLoan(org, user, lender, principal, at, noteText, wallet.walletKind(), wallet.ledgerBankId(),
                                        wallet.ledgerOrganizationBankId());
        };
        co_await save(write);
    }

private:
    QDateTime takenAt_;
};

// A repayment of one loan: the balance, the amount (at most the balance and half a cent), the wallet
// it leaves, its day and a note.
class _RepayForm : public _LoanFormBase {
public:
    // The form keeps its own copy of the loan; the balance shown, the upper limit and the
    // remainder in the dialog all come from that one copy.
    _RepayForm(QString organizationId, QString actingUserId, LoanModel loan, QList<WalletOption> wallets)
        : _LoanFormBase(QStringLiteral("repay_form"), std::move(organizationId), std::move(actingUserId)),
          loan_(std::move(loan)), paidAt_(Clock::now())
    {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("repay_outstanding"));
        box->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QStringLiteral("المتبقي حالياً"), box), 1);
        row->addWidget(FinanceKit::label(FinanceKit::shekel(loan_.outstanding), 14, QFont::Bold, QColor(), box, QStringLiteral("repay_outstanding_value")));
        column_->addWidget(box);
        // Copied into the validator below, which therefore needs no access to the form.
        const double balance = loan_.outstanding;
        amountField(QStringLiteral("repay_amount"), [balance](const QString &text) -> std::optional<QString> {
            // This check must come first: it turns away text that is not a positive number, and
            // the line after it dereferences the parsed number without a test.
            if (const std::optional<QString> bad = FinanceKit::positiveAmount(text))
                return bad;
            // With a balance of 100 the limit is 100.005: 100.01 is refused, while 100.005 passes
            // even if its binary form lands a hair above the limit.
            if (*FinanceKit::number(text) - (balance + Money::kTolerance) > 1e-9) // past the half cent, binary noise aside
                return QStringLiteral("أكبر من المتبقي (%1)").arg(CurrencyHelper::formatAmount(balance));
            return std::nullopt;
        });
        auto *all = new QPushButton(QStringLiteral("سدّد المتبقي كامل"), this);
        all->setObjectName(QStringLiteral("repay_all"));
        all->setFlat(true);
        // Fills the field but does not submit. Rounding to two decimals can go above the balance:
        // 99.996 becomes 100.00, which still passes because the limit is 100.001.
        connect(all, &QPushButton::clicked, this, [this] { amount_->setText(two(loan_.outstanding)); });
        column_->addWidget(all);
        walletField(QStringLiteral("من وين بتدفع؟"), wallets, QStringLiteral("من وين؟"), QStringLiteral("repay_wallet"));
        dateField(QStringLiteral("تاريخ السداد"), paidAt_.date(), [this](QDate d) { paidAt_ = QDateTime(d, QTime(0, 0)); },
                  QStringLiteral("repay_date"));
        noteField(QStringLiteral("repay_note"));
        submitButton(QStringLiteral("سجّل السداد"), QStringLiteral("repay_submit"), [this] { return _submit(); });
    }

    QCoro::Task<void> _submit()
    {
        if (!valid() || needsWallet())
            co_return;
        // Amount and wallet are fixed before the dialog for the same reason as in the form that
        // takes a loan: the confirmed values are the ones written.
        const double paid = amount();
        const WalletOption wallet = *chosen_;
        ConfirmDialogArgs args;
        args.message = QStringLiteral("المبلغ رح يطلع من المحفظة الي اخترتها.");
        args.details << ConfirmDetail{QStringLiteral("الجهة"), loan_.lender, false} << ConfirmDetail{QStringLiteral("المبلغ"), two(paid), false}
                     << ConfirmDetail{QStringLiteral("المحفظة"), wallet.label, false}
                     << ConfirmDetail{QStringLiteral("المتبقي بعد السداد"), two(loan_.outstanding - paid), false};
        const std::optional<QString> acting = co_await confirmWrite(ConfirmKind::warning, QStringLiteral("تسجيل سداد"), args);
        if (!acting)
            co_return;
        const QString org = orgId_;
        const QString user = *acting;
        const QString loanId = loan_.id;
        const QDateTime at = paidAt_;
        // The movement gets a description even without a note: a fixed text with the lender's name
        // stands in for a blank one.
        const QString description = note().isEmpty() ? QStringLiteral("سداد قرض ") + loan_.lender : note();
        const std::function<QCoro::Task<void>()> write = [org, user, loanId, paid, at, description, wallet]() -> QCoro::Task<void> {
            co_await service().repay(org, user, loanId, paid, at, description, wallet.walletKind(), wallet.ledgerBankId(),
                                     wallet.ledgerOrganizationBankId());
        };
        co_await save(write);
    }

private:
    LoanModel loan_;
    QDateTime paidAt_;
};

// The lender, day and note of a loan; the amounts stay, they are tied to the wallet movements.
class _EditLoanForm : public _LoanFormBase {
public:
    _EditLoanForm(QString organizationId, LoanModel loan)
        : _LoanFormBase(QStringLiteral("edit_loan_form"), std::move(organizationId)), loan_(std::move(loan)),
          _takenAt(loan_.takenAt)
    {
        auto *notice = FinanceKit::label(QStringLiteral("المبلغ ما بينعدل من هون لأنه مربوط بحركة الصندوق. لو المبلغ غلط، احذف القرض وسجّله من جديد."),
                                         12, QFont::Normal, QColor(), this, QStringLiteral("edit_loan_notice"));
        notice->setFrameShape(QFrame::StyledPanel);
        column_->addWidget(notice);
        // The field has to exist before it can be filled, so the present values are set right
        // after each helper has made its widget.
        lenderField(QStringLiteral("edit_lender"))->setText(loan_.lender);
        // A loan without a day shows an empty picker and is saved without one unless a day is
        // picked. An untouched day keeps its original time, because _takenAt changes only when a
        // day is picked.
        dateField(QStringLiteral("تاريخ القرض"), _takenAt ? std::optional<QDate>(_takenAt->date()) : std::nullopt,
                  [this](QDate d) { _takenAt = QDateTime(d, QTime(0, 0)); },
                  QStringLiteral("edit_date"));
        noteField(QStringLiteral("edit_note"));
        note_->setPlainText(loan_.notes.value_or(QString()));
        submitButton(QStringLiteral("حفظ التعديل"), QStringLiteral("edit_submit"), [this] { return _submit(); });
    }

    QCoro::Task<void> _submit()
    {
        // No money moves here, so there is neither a wallet check nor a dialog. The right, which
        // the other forms test inside confirmWrite(), is tested directly below instead.
        if (!valid())
            co_return;
        if (!FinanceKit::allowedOrSnack(this))
            co_return;
        const QString org = orgId_;
        const QString loanId = loan_.id;
        const QString lender = lender_->text().trimmed();
        const QString noteText = note();
        const std::optional<QDateTime> at = _takenAt;
        const std::function<QCoro::Task<void>()> write = [org, loanId, lender, noteText, at]() -> QCoro::Task<void> {
            co_await service().updateDetails(loanId, lender, noteText, at, org);
        };
        co_await save(write);
    }

private:
    LoanModel loan_;
    std::optional<QDateTime> _takenAt;
};
} // namespace

LoansScreen::LoansScreen(QWidget *parent) : QWidget(parent), frame_(FinanceKit::pageColumn(this, QStringLiteral("LoansScreen")))
{
    // The pharmacy is read once, here; later loads, forms and deletions use this value and not the
    // session's current one.
    orgId_ = SessionContext::organizationId();
    if (orgId_ && FinanceKit::allowed()) {
        try {
            watch_ = service().watchLoans(*orgId_, this);
            // A delivery replaces the whole list. What changed is worked out in render() by
            // comparing it with the list on the page.
            connect(watch_, &LoansWatch::loans, this, [this](const QList<LoanModel> &list) {
                loans_ = list;
                render();
            });
        } catch (const std::exception &e) {
            // An empty list, not none, ends the loading state, so the page does not wait for a
            // list after the watch failed to start.
            loans_ = QList<LoanModel>();
            startDetached(AppSnackBar::danger(QStringLiteral("تعذر التحميل: ") + QString::fromUtf8(e.what()), std::nullopt, this), this);
        }
        // Stands outside the try block, so the wallets load even when the watch failed and the
        // new-loan button can still appear.
        startDetached(_hydrateWallets(), this);
    } else {
        // No wallet load is started on this path, so nothing else would clear the flag.
        walletsLoading_ = false;
    }
    render();
}

QCoro::Task<void> LoansScreen::_hydrateWallets()
{
    QPointer<LoansScreen> self(this);
    if (!orgId_) {
        walletsLoading_ = false;
        render();
        co_return;
    }
    const QString org = *orgId_;
    // The error is kept as text and shown after the test of self, because the message uses the
    // screen as its context and the screen may be gone by the time the load fails.
    std::optional<QString> failure;
    QList<WalletOption> wallets;
    try {
        wallets = co_await loadWalletOptions(FinanceKit::cashLabel(), org);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Cleared on failure as well, since the new-loan button stays hidden while it is set. A failed
    // load leaves the earlier wallets in place.
    walletsLoading_ = false;
    if (failure)
        startDetached(AppSnackBar::danger(QStringLiteral("تعذر تحميل المحافظ: ") + *failure, std::nullopt, this), this);
    else
        wallets_ = wallets;
    render();
}

// Brings the page in line with the current state and can be called after any change. It keeps or
// rebuilds the frame, then either shows the list or replaces the body with a loading, gate or
// empty view.
void LoansScreen::render()
{
    // The frame carries the new-loan button while a pharmacy is known and the right held; a load, the
    // wallets' arrival and a new list replace only its body.
    const bool withPharmacy = FinanceKit::allowed() && orgId_;
    if (!frame_.holds(withPharmacy))
        frame_.rebuild(withPharmacy, [this, withPharmacy](QWidget *host) {
            // A rebuilt frame no longer shows the old list. Clearing the pointer makes the code
            // below build the list anew, even when the loans are the same.
            listPage_.clear();
            QPushButton *fab = nullptr;
            if (withPharmacy) {
                fab = new QPushButton(QStringLiteral("+ ") + kNewLoan);
                fab->setObjectName(QStringLiteral("loans_add"));
                connect(fab, &QPushButton::clicked, this, [this] { startDetached(_openTakeForm(), this); });
            }
            fab_ = fab;
            return FinanceKit::page(kTitle, host, fab);
        });
    // the new-loan button once the wallets are there
    if (fab_)
        fab_->setVisible(!walletsLoading_);
    if (withPharmacy && loans_ && !loans_->isEmpty()) {
        // Tiles can be updated in place when the ids match one by one: A, B with a new balance for
        // B qualifies, while A, C after A, B, C does not. The sizes are compared first because
        // this form of std::equal reads as many items from the second list as the first one has.
        const bool sameLoans = listPage_ && shown_.size() == loans_->size() &&
                               std::equal(shown_.cbegin(), shown_.cend(), loans_->cbegin(),
                                          [](const LoanModel &a, const LoanModel &b) { return a.id == b.id; });
        if (sameLoans)
            updateList();
        else
            buildList();
        return;
    }
    // Forgetting the page makes the next non-empty list go through buildList(). The column is
    // stopped so that it lays out no further tiles for a body about to be replaced.
    listPage_.clear();
    if (tilesColumn_)
        tilesColumn_->stop();
    // The gate is told whether a pharmacy is known and whether the list is still awaited. When it
    // returns no widget, the empty state below becomes the body.
    QWidget *body = FinanceKit::gateBody(QStringLiteral("loans"), orgId_.has_value(), !loans_);
    if (!body) {
        AppEmptyState::Args args;
        args.icon = QStringLiteral("wallet");
        args.iconSize = 80;
        args.title = QStringLiteral("ما في قروض مسجلة");
        args.message = QStringLiteral("سجّل أي قرض على الصيدلية — المبلغ بيدخل على المحفظة الي بتختارها، والمتبقي بيظهر بالخصوم في الميزانية.");
        args.actionLabel = kNewLoan;
        args.onAction = [this] { startDetached(_openTakeForm(), this); };
        body = new AppEmptyState(args);
        body->setObjectName(QStringLiteral("loans_empty"));
    }
    frame_.setBody(body);
}

namespace {
// Sums the unrounded balances and formats once at the end, so rounding errors of single loans do
// not add up. An empty list gives zero.
QString totalOf(const QList<LoanModel> &loans)
{
    double total = 0;
    for (const LoanModel &l : loans)
        total += l.outstanding;
    return FinanceKit::shekel(total);
}
} // namespace

QWidget *LoansScreen::tileOf(const LoanModel &loan, QWidget *parent)
{
    // a tile is made again whenever its loan changes, so the loan it holds is the one shown
    auto *tile = new _LoanTile(
        loan, QStringLiteral("₪"), [this, loan] { startDetached(_openRepayForm(loan), this); },
        [this, loan] { startDetached(_openEditForm(loan), this); }, [this, loan] { startDetached(_delete(loan), this); }, parent);
    // as tall as its parts need and never taller, so that room left in the column moves no tile
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Replaces any earlier entry for the same id, so a caller that still needs the old tile must
    // fetch it before calling this method.
    tiles_.insert(loan.id, tile);
    return tile;
}

void LoansScreen::buildList()
{
    // Must come before shown_ changes: the fill callback reads shown_ by index, so a pending slice
    // of the old column would otherwise make tiles from the new list.
    if (tilesColumn_)
        tilesColumn_->stop();
    // The hash holds plain pointers to tiles of the previous page, so they are dropped before that
    // page is replaced.
    tiles_.clear();
    shown_ = *loans_;
    QVBoxLayout *listColumn = nullptr;
    QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &listColumn);
    total_ = new FinanceTotalBanner(QStringLiteral("مجموع المتبقي"), totalOf(shown_), kRed, scroll->widget());
    listColumn->addWidget(total_);
    tilesColumn_ = new SlicedTileColumn(listColumn->spacing(), scroll->widget());
    tilesColumn_->setObjectName(QStringLiteral("loans_blocks"));
    listColumn->addWidget(tilesColumn_);
    listColumn->addStretch(1);
    listPage_ = scroll;
    frame_.setBody(scroll);
    // The callback looks up shown_ when a tile is made, not when the fill starts, so later slices
    // see updates that arrived meanwhile. With 100 loans and 40 per slice at least three slices
    // are needed, more when the time limit cuts one short.
    tilesColumn_->fill(int(shown_.size()), [this](int i, QWidget *block) { return tileOf(shown_.at(i), block); },
                       {kTileSlice, kTileSlice, kTileSliceMs});
}

// Requires a new list with the same ids in the same order as shown_, which render() has checked;
// the loop compares the two by index.
void LoansScreen::updateList()
{
    const QList<LoanModel> next = *loans_;
    if (total_)
        total_->setValueText(totalOf(next));
    // Tiles not built yet need no work. If 40 of 100 exist and loan 70 changes, its tile is later
    // made from the updated shown_.
    const int built = tilesColumn_ ? tilesColumn_->built() : 0;
    for (int i = 0; i < built; ++i) {
        if (next.at(i) == shown_.at(i))
            continue;
        // Fetched before tileOf() overwrites the entry for this id.
        QWidget *old = tiles_.value(next.at(i).id);
        QWidget *block = old ? old->parentWidget() : nullptr;
        if (!block || !block->layout())
            continue;
        QWidget *fresh = tileOf(next.at(i), block);
        // replaceWidget() hands back the layout item of the old tile, which the caller must
        // delete; the tile itself is not deleted by it.
        delete block->layout()->replaceWidget(old, fresh);
        // Out of the layout the old tile is still a child of the block and would stay visible over
        // the new one. Deletion is deferred because one of the tile's own signal handlers may
        // still be running.
        old->hide();
        old->deleteLater();
    }
    // Set after the loop, which needs the old values to find the changes, and before control
    // returns to the event loop, where the next slice reads it.
    shown_ = next;
}

QCoro::Task<void> LoansScreen::openLoanSheet(bool withActing, LoanSheet make, QString success)
{
    QPointer<LoansScreen> self(this);
    // No opener means the form may not be opened now, and the method ends without a sheet.
    const std::optional<FinanceKit::FormOpener> opener = FinanceKit::formOpener(this, orgId_, withActing);
    if (!opener)
        co_return;
    const FinanceKit::FormOpener who = *opener;
    // The sheet works with the wallets known at this moment; a later load does not change a form
    // already open.
    const QList<WalletOption> wallets = wallets_;
    const std::function<QWidget *()> builder = [make, who, wallets] { return make(who.organizationId, who.actingUserId, wallets); };
    // True comes from a form whose save went through, so a sheet that is merely dismissed shows no
    // success message.
    const bool saved = co_await FinanceKit::sheetClosedWithTrue(this, builder);
    if (saved && self)
        startDetached(AppSnackBar::success(success, std::nullopt, this), this);
}

// Not a coroutine itself: it passes on the task of openLoanSheet(), which takes its arguments by
// value, so the local factory may go out of scope at the return.
QCoro::Task<void> LoansScreen::_openTakeForm()
{
    const LoanSheet make = [](QString org, QString user, QList<WalletOption> wallets) {
        return static_cast<QWidget *>(new FinanceSheetShell(kNewLoan, new _TakeLoanForm(org, user, wallets)));
    };
    return openLoanSheet(true, make, QStringLiteral("تم تسجيل القرض ودخل المبلغ على المحفظة"));
}

QCoro::Task<void> LoansScreen::_openRepayForm(LoanModel loan)
{
    const QString title = QStringLiteral("سداد لـ ") + loan.lender;
    // The factory carries its own copies of the loan and title, since it runs after this method
    // has returned its task or while that task is suspended.
    const LoanSheet make = [loan, title](QString org, QString user, QList<WalletOption> wallets) {
        return static_cast<QWidget *>(new FinanceSheetShell(title, new _RepayForm(org, user, loan, wallets)));
    };
    return openLoanSheet(true, make, QStringLiteral("تم تسجيل السداد"));
}

QCoro::Task<void> LoansScreen::_openEditForm(LoanModel loan)
{
    // The person and the wallets are ignored: the edit write names no person and moves no money,
    // which is also why false is passed below.
    const LoanSheet make = [loan](QString org, QString, QList<WalletOption>) {
        return static_cast<QWidget *>(new FinanceSheetShell(QStringLiteral("تعديل بيانات القرض"), new _EditLoanForm(org, loan)));
    };
    return openLoanSheet(false, make, QStringLiteral("تم حفظ التعديل"));
}

QCoro::Task<void> LoansScreen::_delete(LoanModel loan)
{
    QPointer<LoansScreen> self(this);
    if (!orgId_)
        co_return;
    ConfirmDialogArgs args;
    args.message = QStringLiteral("رح ينشال القرض وكل حركاته من الصندوق — يعني الرصيد بيرجع زي ما كان قبل ما تسجّله. استعملها لو سجّلت مبلغ غلط.");
    args.details << ConfirmDetail{QStringLiteral("المبلغ الأصلي"), CurrencyHelper::formatAmount(loan.principal), false};
    const double repaid = loan.principal - loan.outstanding;
    // The repaid line appears when something was really repaid: 1000 borrowed with 750 outstanding
    // lists 250, while an untouched loan lists no repaid amount.
    if (Money::exceedsTolerance(repaid))
        args.details << ConfirmDetail{QStringLiteral("المسدّد"), CurrencyHelper::formatAmount(repaid), false};
    args.details << ConfirmDetail{QStringLiteral("المتبقي"), CurrencyHelper::formatAmount(loan.outstanding), false};
    const QString title = QStringLiteral("حذف قرض «") + loan.lender + QStringLiteral("»؟");
    const QString id = loan.id;
    const QString org = *orgId_;
    // Captures the two ids and not the screen, so the deletion does not depend on the screen still
    // being there.
    const std::function<QCoro::Task<void>()> remove = [id, org]() -> QCoro::Task<void> { co_await service().softDelete(id, org); };
    // The order matters: self is tested after the await, so the message is skipped when the screen
    // closed meanwhile. The tile disappears when the watch delivers the shorter list.
    if (co_await FinanceKit::confirmAndDelete(this, title, args, remove) && self)
        startDetached(AppSnackBar::success(QStringLiteral("تم الحذف"), std::nullopt, this), this);
}
