/*
 * Lists employees with their advance balances and opens sheets to grant an advance, settle one or
 * delete past movements. The screen loads balances and wallets in _hydrate(), and render()
 * rebuilds the page from those members, one tile per employee. A tile holds no logic of its own:
 * its buttons call back into _openForm() and _openHistory(), which pass copies of the employee's
 * line to the sheet. When a sheet reports a change, the screen runs _hydrate() again, so the
 * balances shown come from the service and are not adjusted locally.
 */
#include "views/financial_department/screens/employee_advances/employee_advances_screen.h"

#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/party_amount_limit.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/sliced_tile_column.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_movement_sheet.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <QFrame>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
const QColor kAccent = QColor::fromRgba(0xFF3CC3DF);
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QString kTitle = QStringLiteral("سلف الموظفين");

// Fixed notation with two decimals, so 12.5 becomes "12.50". The settle-all button also writes
// this text into the amount field, where validate() reads it back.
QString two(double v)
{
    return QString::number(v, 'f', 2);
}

// One employee's row: name and history button, status and balance, the advance and settlement buttons.
class _EmployeeTile : public QFrame {
public:
    // The sign of the balance drives the whole tile: positive means the employee owes an advance,
    // negative means the employee is owed money. The three callbacks are copied into the button
    // handlers, so they must not refer to anything that dies before the tile.
    _EmployeeTile(const EmployeeAdvanceBalance &line, const QString &currency, std::function<void()> onAdvance,
                  std::function<void()> onSettle, std::function<void()> onHistory, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("employee_tile_") + line.employeeId);
        setFrameShape(QFrame::StyledPanel);
        // Both are false when the balance is within the tolerance of zero, and the tile then shows
        // the neutral text and grey amount. They cannot both be true.
        const bool owes = Money::exceedsTolerance(line.balance);
        const bool owed = Money::exceedsTolerance(-line.balance);
        auto *column = new QVBoxLayout(this);
        auto *head = new QHBoxLayout;
        head->addWidget(FinanceKit::nameLabel(line.name, 14, QFont::Bold, QColor(), this, QStringLiteral("employee_tile_name")), 1);
        auto *history = new QToolButton(this);
        history->setObjectName(QStringLiteral("employee_tile_history"));
        history->setText(QStringLiteral("🕘"));
        history->setToolTip(QStringLiteral("سجل الحركات"));
        connect(history, &QToolButton::clicked, this, [onHistory] { onHistory(); });
        head->addWidget(history);
        column->addLayout(head);
        auto *status = new QHBoxLayout;
        QString text = owes ? QStringLiteral("عليه سلفة") : (owed ? QStringLiteral("إله عند الصيدلية") : QStringLiteral("ما عليه شي"));
        // A limit within the tolerance of zero counts as no limit and is not shown; _submit()
        // applies the same test before it warns.
        if (Money::exceedsTolerance(line.maxBalanceLimit))
            text += QStringLiteral(" · ") + QStringLiteral("السقف ") + CurrencyHelper::formatAmount(line.maxBalanceLimit);
        status->addWidget(FinanceKit::label(text, 12, QFont::Normal, ColorsManager::grayLight500(), this, QStringLiteral("employee_tile_status")), 1);
        const QColor amountColor = owes ? kAccent : (owed ? kRed : ColorsManager::grayLight500());
        // The sign is dropped because the status text and the colour carry it: a balance of -30
        // reads "30.00" in red.
        status->addWidget(FinanceKit::label(two(Money::clean(std::abs(line.balance))) + QLatin1Char(' ') + currency, 15, QFont::ExtraBold,
                                 amountColor, this, QStringLiteral("employee_tile_balance")));
        column->addLayout(status);
        auto *actions = new QHBoxLayout;
        auto *advance = new QPushButton(QStringLiteral("↑ سلفة"), this);
        advance->setObjectName(QStringLiteral("employee_tile_advance"));
        advance->setFlat(true);
        connect(advance, &QPushButton::clicked, this, [onAdvance] { onAdvance(); });
        auto *settle = new QPushButton(QStringLiteral("↓ تسوية"), this);
        settle->setObjectName(QStringLiteral("employee_tile_settle"));
        settle->setFlat(true);
        // Settling needs something outstanding, so it is off for a zero or negative balance, while
        // an advance can be granted at any balance.
        settle->setEnabled(owes);
        connect(settle, &QPushButton::clicked, this, [onSettle] { onSettle(); });
        actions->addWidget(advance, 1);
        actions->addWidget(settle, 1);
        column->addLayout(actions);
    }
};

// The advance or settlement form of one employee.
class _MovementForm : public QWidget {
public:
    // Builds either form from one flag. A settlement adds the outstanding box, the settle-all
    // button and the salary hint; the rest is shared and differs in wording. line is a copy taken
    // when the sheet opened, so the checks and the confirmation work from that balance.
    _MovementForm(QString organizationId, QString actingUserId, EmployeeAdvanceBalance line, bool advance, QList<WalletOption> wallets)
        : orgId_(std::move(organizationId)), line_(std::move(line)), advance_(advance), date_(Clock::now())
    {
        Q_UNUSED(actingUserId)
        setObjectName(QStringLiteral("movement_form"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (!_isAdvance()) {
            auto *box = new QFrame(this);
            box->setObjectName(QStringLiteral("movement_outstanding"));
            box->setFrameShape(QFrame::StyledPanel);
            auto *row = new QHBoxLayout(box);
            row->addWidget(new QLabel(QStringLiteral("السلفة القائمة"), box), 1);
            row->addWidget(FinanceKit::label(FinanceKit::shekel(line_.balance), 14, QFont::Bold, QColor(), box));
            column->addWidget(box);
        }
        column->addWidget(new FinanceFieldLabel(QStringLiteral("المبلغ (₪)"), this));
        amount_ = CashboxWidgets::amountField(this, QStringLiteral("movement_amount"), [this](const QString &text) { return validate(text); });
        column->addWidget(FinanceKit::withError(amount_, QStringLiteral("movement_amount"), &amountError_, this));
        if (!_isAdvance()) {
            auto *all = new QPushButton(QStringLiteral("سوّي السلفة كاملة"), this);
            all->setObjectName(QStringLiteral("movement_settle_all"));
            // Rounding can put the text slightly above the balance: 33.336 becomes "33.34", which
            // is 0.004 more. The half cent allowed in validate() lets that through.
            connect(all, &QPushButton::clicked, this, [this] { amount_->setText(two(line_.balance)); });
            column->addWidget(all);
            auto *hint = new QLabel(QStringLiteral("لو انخصمت من الراتب: سجّل مصروف الراتب بالمبلغ الكامل، والتسوية هون بترجّع الجزء المخصوم "
                                                   "للصندوق. يعني ١٠٠٠ طلعت راتب و١٠٠ رجعت تسوية = ٩٠٠ صافي، وهو اللي طلع فعلاً من الدرج."),
                                    this);
            hint->setWordWrap(true);
            column->addWidget(hint);
        }
        // The fields receive the addresses of chosen_ and date_ and report through them: nothing
        // else in this class sets chosen_, and _submit() reads both. The members must therefore
        // live as long as the fields, which holds while the fields are children of this form.
        const FinanceKit::MovementFields fields = FinanceKit::movementFields(
            column, this, wallets, _isAdvance() ? QStringLiteral("من وين بتدفع؟") : QStringLiteral("لوين بدخل المبلغ؟"),
            _isAdvance() ? QStringLiteral("من وين؟") : QStringLiteral("لوين؟"), &chosen_, &date_, submitText(),
            [this] { startDetached(_submit(), this); });
        wallet_ = fields.wallet;
        note_ = fields.note;
        submit_ = fields.submit;
    }

    bool _isAdvance() const { return advance_; }

    // Returns the message to show, or nothing when the amount is acceptable. The general size
    // limit comes first, then the number itself, then the outstanding balance, which applies to
    // settlements alone.
    std::optional<QString> validate(const QString &text) const
    {
        if (const std::optional<QString> tooBig = PartyAmountLimit::validate(text))
            return tooBig;
        const std::optional<double> v = FinanceKit::number(text);
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // numbers.
        if (!v || !(*v > 0))
            return QStringLiteral("مبلغ غير صالح");
        // With a balance of 100, an entry of 100.005 passes, while 100.01 is 0.005 past the
        // allowance and is refused.
        if (!_isAdvance() && *v - (line_.balance + 0.005) > 1e-9) // the balance and half a cent, past binary noise
            return QStringLiteral("أكبر من السلفة القائمة (%1)").arg(CurrencyHelper::formatAmount(line_.balance));
        return std::nullopt;
    }

    // Checks the form, works out what the movement does to the balance, asks for confirmation,
    // then hands the write to FinanceKit::saveAndClose(). Everything the write needs is copied
    // into locals first.
    QCoro::Task<void> _submit()
    {
        if (!FinanceKit::movementReady(this, saving_, amount_, amountError_, chosen_.has_value()))
            co_return;
        const double amount = FinanceKit::number(amount_->text()).value_or(0);
        std::optional<double> excess;
        // Going over the limit warns but does not block. With a balance of 150, a limit of 200 and
        // an advance of 80, over is 30 and the dialog says so. Settlements lower the balance and
        // skip the check.
        if (_isAdvance() && Money::exceedsTolerance(line_.maxBalanceLimit)) {
            const double over = line_.balance + amount - line_.maxBalanceLimit;
            if (Money::exceedsTolerance(over))
                excess = over;
        }
        // An advance raises what the employee owes and a settlement lowers it: from 150, an amount
        // of 80 gives 230 or 70.
        const double after = _isAdvance() ? line_.balance + amount : line_.balance - amount;
        ConfirmDialogArgs args;
        args.details << ConfirmDetail{QStringLiteral("المبلغ"), two(amount), false};
        args.details << ConfirmDetail{QStringLiteral("المحفظة"), chosen_->label, false};
        args.details << ConfirmDetail{QStringLiteral("الذمة بعدها"), two(after), excess.has_value()};
        if (excess) {
            args.details << ConfirmDetail{QStringLiteral("سقف الموظف"), CurrencyHelper::formatAmount(line_.maxBalanceLimit), false};
            args.warningNote = QStringLiteral("رح يتجاوز سقف الموظف بـ %1. بتقدر تكمّل لو بدك.").arg(CurrencyHelper::formatAmount(*excess));
        }
        args.message = _isAdvance() ? QStringLiteral("المبلغ رح يطلع من المحفظة ويتسجّل كذمة على الموظف. مش مصروف — الأرباح ما بتتأثر.")
                                    : QStringLiteral("المبلغ رح يدخل على المحفظة وتنزل الذمة.");
        const ConfirmKind kind = (_isAdvance() || excess) ? ConfirmKind::warning : ConfirmKind::info;
        const QString title = _isAdvance() ? QStringLiteral("سلفة لـ ") + line_.name : QStringLiteral("تسوية سلفة ") + line_.name;
        // The user id written with the movement is the one this call returns, and without one
        // nothing is written.
        const std::optional<QString> acting = co_await FinanceKit::confirmActing(this, kind, title, args);
        if (!acting)
            co_return;
        const QString note = note_->toPlainText().trimmed();
        const bool advance = _isAdvance();
        // The typed note replaces the default description and is not added to it, so the movement
        // has a description even when the note is blank.
        const QString description = !note.isEmpty() ? note : (advance ? QStringLiteral("سلفة") : QStringLiteral("تسوية سلفة"));
        const WalletOption wallet = *chosen_;
        const QString employeeId = line_.employeeId;
        const QDateTime date = date_;
        const QString org = orgId_;
        const QString actingId = *acting;
        // The body uses locals alone, so [=] does not capture this and the write never reads the
        // form. A coroutine lambda reads its captures from the closure object, so write has to
        // stay alive until the task ends; here it lives in the frame that awaits it.
        const std::function<QCoro::Task<void>()> write = [=]() -> QCoro::Task<void> {
            EmployeeAdvancesService service;
            if (advance)
                co_await service.grantAdvance(amount, wallet.ledgerBankId(), description, employeeId, date,
                                              wallet.ledgerOrganizationBankId(), org, actingId, wallet.walletKind());
            else
                co_await service.settleAdvance(amount, wallet.ledgerBankId(), description, employeeId, date,
                                               wallet.ledgerOrganizationBankId(), org, actingId, wallet.walletKind());
        };
        // Unlike write, this touches the form. Switching off restores the label through
        // submitText(), so the button gets back the text it was built with.
        const std::function<void(bool)> busy = [this](bool on) {
            saving_ = on;
            submit_->setEnabled(!on);
            submit_->setText(on ? QStringLiteral("…") : submitText());
        };
        co_await FinanceKit::saveAndClose(this, write, busy);
    }

private:
    QString submitText() const { return _isAdvance() ? QStringLiteral("سجّل السلفة") : QStringLiteral("سجّل التسوية"); }

    QString orgId_;
    // The employee's state when the form opened. It is not refreshed while the form is open.
    EmployeeAdvanceBalance line_;
    bool advance_;
    QDateTime date_;
    // Empty until a wallet is picked. _submit() passes has_value() to movementReady() and
    // dereferences it only after that check has passed.
    std::optional<WalletOption> chosen_;
    bool saving_ = false;
    AppTextFormField *amount_ = nullptr;
    QLabel *amountError_ = nullptr;
    WalletPickerField *wallet_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    QPushButton *submit_ = nullptr;
};

// One employee's movements, each deletable; the changed flag is what every close reports.
class _HistorySheet : public FinanceMovementSheet {
public:
    _HistorySheet(QString organizationId, EmployeeAdvanceBalance line, std::shared_ptr<bool> changed)
        : FinanceMovementSheet({QStringLiteral("history"), QStringLiteral("ما في حركات لهذا الموظف")}, std::move(changed)),
          orgId_(std::move(organizationId)), line_(std::move(line))
    {
        setObjectName(QStringLiteral("history_sheet"));
        // Called here and not from the base constructor: only now are orgId_ and line_ set, and
        // only now does a virtual call reach this class's fetchLines().
        start();
    }

    // Turns each movement into a display line: arrow, colour, amount, text parts and a delete
    // action. An empty result is returned as an empty list.
    QCoro::Task<QList<FinanceMovementLine>> fetchLines() override
    {
        const QList<EmployeeAdvanceMovement> rows = co_await EmployeeAdvancesService().movements(line_.employeeId, orgId_);
        QList<FinanceMovementLine> lines;
        for (const EmployeeAdvanceMovement &m : rows) {
            // Any type other than "debit" is shown as a settlement.
            const bool debit = m.type == QLatin1String("debit");
            QStringList parts{debit ? QStringLiteral("سلفة") : QStringLiteral("تسوية"), m.occurredAt.date().toString(QStringLiteral("yyyy-MM-dd"))};
            if (m.description && !m.description->isEmpty())
                parts << *m.description;
            // The movement is captured by value, because rows is gone by the time the delete
            // action is clicked.
            lines.append({debit ? QStringLiteral("↑") : QStringLiteral("↓"), debit ? kAccent : ColorsManager::successGreenLight800(), m.amount,
                          parts, [this, m] { startDetached(_delete(m), this); }});
        }
        co_return lines;
    }

    // Takes the movement by value so that the copy lives in the coroutine's frame; a reference
    // into the clicked line's handler could dangle once the await suspends.
    QCoro::Task<void> _delete(EmployeeAdvanceMovement movement)
    {
        QPointer<_HistorySheet> self(this);
        ConfirmDialogArgs args;
        args.message = QStringLiteral("رح تنشال الذمة وحركة الصندوق المرتبطة فيها مع بعض.");
        args.details << ConfirmDetail{movement.type == QLatin1String("debit") ? QStringLiteral("سلفة") : QStringLiteral("تسوية"),
                                      CurrencyHelper::formatAmount(movement.amount), false};
        // The removal captures these two copies and not this, so it does not need the sheet to
        // run.
        const QString id = movement.id;
        const QString org = orgId_;
        const std::function<QCoro::Task<void>()> remove = [id, org]() -> QCoro::Task<void> {
            co_await EmployeeAdvancesService().softDelete(id, org);
        };
        // The order matters: the await runs first, and self is read after it, so a sheet that
        // closed in the meantime is noticed before deleted() is called on it.
        if (!co_await FinanceKit::confirmAndDelete(this, QStringLiteral("حذف الحركة؟"), args, remove) || !self)
            co_return;
        co_await deleted();
    }

private:
    QString orgId_;
    EmployeeAdvanceBalance line_;
};
} // namespace

// Renders once before loading, so the page has content from the start. Without permission no load
// is started, and the page stays as this first render() drew it.
EmployeeAdvancesScreen::EmployeeAdvancesScreen(QWidget *parent) : QWidget(parent)
{
    outer_ = FinanceKit::pageColumn(this, QStringLiteral("EmployeeAdvancesScreen"));
    orgId_ = SessionContext::organizationId();
    render();
    if (FinanceKit::allowed())
        startDetached(_hydrate(), this);
}

// Reloads the balances, at start and after each change. Without an organization there is nothing
// to read, so loading ends at once and render() shows what gateBody() returns.
QCoro::Task<void> EmployeeAdvancesScreen::_hydrate()
{
    QPointer<EmployeeAdvancesScreen> self(this);
    if (!orgId_) {
        loading_ = false;
        render();
        co_return;
    }
    // Numbers this load so that a late answer can be recognised. If load 1 is still waiting when
    // load 2 starts, generation_ is 2, and load 1 finds its own 1 out of date and stores nothing.
    const quint64 generation = ++generation_;
    const QString org = *orgId_;
    // Wallets are read once and reused on later loads. An empty list does not count as known, so
    // the next load asks again.
    const QList<WalletOption> known = wallets_;
    const std::function<QCoro::Task<void>()> read = [this, self, generation, org, known]() -> QCoro::Task<void> {
        const QList<EmployeeAdvanceBalance> lines = co_await service_.listBalances(org);
        QList<WalletOption> wallets = known;
        if (wallets.isEmpty())
            wallets = co_await loadWalletOptions(FinanceKit::cashLabel(), org);
        // Results sit in locals until this point. Both members are then replaced together with no
        // await between, so a failed or outdated load leaves the earlier list whole.
        if (!self || generation != generation_)
            co_return;
        lines_ = lines;
        wallets_ = wallets;
    };
    const std::function<void()> settle = [this] { _settle(); };
    // Lets finishLoad() ask the same question that read asks itself: whether a newer load has
    // started.
    const std::function<bool()> current = [this, generation] { return generation == generation_; };
    co_await CashboxWidgets::finishLoad(this, read, settle, current);
}

void EmployeeAdvancesScreen::_settle()
{
    loading_ = false;
    render();
}

// Throws the page away and rebuilds it from the members. Three outcomes are possible: the gate's
// widget, the empty state, or the banner and tiles.
void EmployeeAdvancesScreen::render()
{
    // The earlier column may still be adding tiles slice by slice, so it is stopped before its
    // page is cleared. The pointer is a QPointer and reads null on the first render and once the
    // column has been destroyed.
    if (tilesColumn_)
        tilesColumn_->stop();
    clearLayout(outer_);
    // A null result means that nothing stands in the way and the list can be built; otherwise the
    // returned widget becomes the page's body.
    QWidget *body = FinanceKit::gateBody(QStringLiteral("advances"), orgId_.has_value(), loading_);
    if (!body && lines_.isEmpty()) {
        AppEmptyState::Args args;
        args.icon = QStringLiteral("wallet");
        args.iconSize = 80;
        args.title = QStringLiteral("ما في موظفين");
        args.message = QStringLiteral("ضيف موظفين أولاً، بعدها بتقدر تسجّل سلف عليهم.");
        body = new AppEmptyState(args);
        body->setObjectName(QStringLiteral("advances_empty"));
    } else if (!body) {
        QVBoxLayout *column = nullptr;
        QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &column);
        QWidget *content = scroll->widget();
        column->addWidget(new FinanceTotalBanner(QStringLiteral("مجموع السلف القائمة"),
                                                 FinanceKit::shekel(EmployeeAdvancesService::totalOutstandingOf(lines_)), kAccent, content));
        auto *note = new QLabel(QStringLiteral("السلفة مش مصروف — الفلوس راجعة، فما بتنقّص الأرباح. بتنزل من الصندوق وبتظهر كذمة على الموظف."),
                                content);
        note->setWordWrap(true);
        column->addWidget(note);
        // Hundreds of employees: the first tiles come with the page, the rest a slice per turn.
        tilesColumn_ = new SlicedTileColumn(column->spacing(), content);
        tilesColumn_->setObjectName(QStringLiteral("employee_tiles"));
        column->addWidget(tilesColumn_);
        // Tiles are built after render() has returned, when a reload may have replaced lines_. The
        // builder keeps this list, so index i stays valid; QList shares its data, so the copy is
        // cheap.
        const QList<EmployeeAdvanceBalance> lines = lines_;
        tilesColumn_->fill(
            int(lines.size()),
            [this, lines](int i, QWidget *block) -> QWidget * {
                const EmployeeAdvanceBalance &line = lines.at(i);
                // Each action captures its own copy of line, because the reference above points
                // into the builder's list and the tile may outlive it.
                return new _EmployeeTile(
                    line, QStringLiteral("₪"), [this, line] { startDetached(_openForm(true, line), this); },
                    [this, line] { startDetached(_openForm(false, line), this); }, [this, line] { startDetached(_openHistory(line), this); },
                    block);
            },
            {kFirstTiles, kTileSlice, kTileSliceMs});
        column->addStretch(1);
        body = scroll;
    }
    outer_->addWidget(FinanceKit::page(kTitle, body));
}

// Opens the form for one employee and reloads when it was saved. The line is taken by value, since
// the tile that passed it can be destroyed by a render() while the sheet is open.
QCoro::Task<void> EmployeeAdvancesScreen::_openForm(bool advance, EmployeeAdvanceBalance line)
{
    QPointer<EmployeeAdvancesScreen> self(this);
    const std::optional<QString> acting = SessionContext::actingUserId();
    // A missing organization or acting user ends quietly, while missing permission tells the user
    // why nothing opened.
    if (!orgId_ || !acting)
        co_return;
    if (!FinanceKit::allowed()) {
        FinanceKit::deniedSnack(this);
        co_return;
    }
    const QString org = *orgId_;
    const QString user = *acting;
    const QList<WalletOption> wallets = wallets_;
    const QString title = advance ? QStringLiteral("سلفة لـ ") + line.name : QStringLiteral("تسوية ") + line.name;
    const std::function<QWidget *()> builder = [org, user, line, advance, wallets, title] {
        return static_cast<QWidget *>(new FinanceSheetShell(title, new _MovementForm(org, user, line, advance, wallets)));
    };
    const bool saved = co_await FinanceKit::sheetClosedWithTrue(this, builder);
    if (!saved || !self)
        co_return;
    // The reload is awaited before the message, so the new balance is loaded by the time success
    // is announced. The screen may close during that wait, hence the second check of self.
    co_await _hydrate();
    if (self)
        startDetached(AppSnackBar::success(advance ? QStringLiteral("تم تسجيل السلفة") : QStringLiteral("تم تسجيل التسوية"), std::nullopt, this),
                      this);
}

QCoro::Task<void> EmployeeAdvancesScreen::_openHistory(EmployeeAdvanceBalance line)
{
    QPointer<EmployeeAdvancesScreen> self(this);
    if (!orgId_)
        co_return;
    const QString org = *orgId_;
    // Shared between this coroutine and the history sheet: the sheet is destroyed after closing,
    // and the flag must still be readable here.
    auto changed = std::make_shared<bool>(false);
    const QString title = QStringLiteral("حركات ") + line.name;
    const std::function<QWidget *()> builder = [org, line, changed, title] {
        return static_cast<QWidget *>(new FinanceSheetShell(title, new _HistorySheet(org, line, changed)));
    };
    // The returned value is ignored on purpose of the flag: a deletion has to trigger a reload
    // however the sheet was closed.
    co_await FinanceKit::sheetClosedWithTrue(this, builder);
    if (self && *changed)
        co_await _hydrate();
}
