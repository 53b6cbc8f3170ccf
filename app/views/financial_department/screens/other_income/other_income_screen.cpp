/*
 * Shows the form for one income entry, loads the wallets it can go into and writes the entry to
 * the ledger. The constructor builds the form once, renders the loading state and starts
 * _hydrate(), which fills wallets_ and renders again. render() moves that same form into a new
 * page, so typed text survives a redraw. A picked wallet lands in chosen_, and _submit() checks
 * the input, asks for confirmation and then saves. saving_ and loading_ are the state shared
 * between these steps and render().
 */
#include "views/financial_department/screens/other_income/other_income_screen.h"

#include "core/localization/retranslate_in_place.h"

#include "core/forms/app_text_form_field.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "services/money/cashbox_service.h"
#include "services/money/ledger_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <QLabel>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kWalletTitle = QStringLiteral("لوين بدخل؟");
// Used twice: as the button text while no wallet is chosen, and as the message when a submit finds
// none.
const QString kChooseWallet = QStringLiteral("اختر المحفظة");
} // namespace

OtherIncomeScreen::OtherIncomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OtherIncomeScreen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);

    form_ = new QWidget(this);
    auto *column = new QVBoxLayout(form_);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("مصدر الدخل"), form_));
    AppTextFormField::Options sourceOptions;
    sourceOptions.placeholder = QStringLiteral("مثلاً: إيجار محل، فوائد بنكية");
    sourceOptions.validator = FinanceKit::required;
    source_ = new AppTextFormField(sourceOptions, form_);
    source_->setObjectName(QStringLiteral("income_source"));
    // withError() fills sourceError_, the label that _submit() later hands to check() together
    // with the field. The amount field below is paired with amountError_ in the same way.
    column->addWidget(FinanceKit::withError(source_, QStringLiteral("income_source"), &sourceError_, form_));
    column->addWidget(new FinanceFieldLabel(kWalletTitle, form_));
    wallet_ = new QPushButton(form_);
    wallet_->setObjectName(QStringLiteral("income_wallet"));
    wallet_->setFlat(true);
    connect(wallet_, &QPushButton::clicked, this, [this] { startDetached(_openWalletPicker(), this); });
    column->addWidget(wallet_);
    column->addWidget(new FinanceFieldLabel(QStringLiteral("المبلغ (₪)"), form_));
    amount_ = CashboxWidgets::amountField(form_, QStringLiteral("income_amount"), FinanceKit::positiveAmount);
    column->addWidget(FinanceKit::withError(amount_, QStringLiteral("income_amount"), &amountError_, form_));
    const FinanceKit::NoteAndSubmit last = FinanceKit::noteAndSubmit(column, form_, QStringLiteral("income_note"), QStringLiteral("أضف الدخل"),
                                                                     QStringLiteral("income_submit"), [this] { startDetached(_submit(), this); });
    note_ = last.note;
    submit_ = last.submit;
    column->addStretch(1);

    // Comes after the whole form is built, because render() uses wallet_ and submit_ without
    // testing them. loading_ is still true here, so the page starts in its loading state.
    render();
    startDetached(_hydrate(), this);
}

std::optional<QString> OtherIncomeScreen::descriptionOf(const QString &source, const QString &note)
{
    // Text of spaces alone counts as empty. A source " rent " with the note "May" gives "من: rent
    // — May", and the note alone gives "May" without a separator.
    QStringList parts;
    if (!source.trimmed().isEmpty())
        parts << QStringLiteral("من: ") + source.trimmed();
    if (!note.trimmed().isEmpty())
        parts << note.trimmed();
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" — "));
}

QCoro::Task<void> OtherIncomeScreen::_hydrate()
{
    QPointer<OtherIncomeScreen> self(this);
    const std::optional<QString> orgId = SessionContext::organizationId();
    // Without an organization or permission nothing is read: loading ends, wallets_ stays empty
    // and gateBody() decides what the page shows.
    if (!orgId || !FinanceKit::allowed()) {
        loading_ = false;
        render();
        co_return;
    }
    const QString org = *orgId;
    // A coroutine lambda reads its captures from the lambda object, so it is held in a named local
    // that lives in this frame until finishLoad() has been awaited.
    const std::function<QCoro::Task<void>()> read = [this, self, org]() -> QCoro::Task<void> {
        const QList<PerBankSeed> seeds = co_await CashboxService().perBankSeeds(org);
        // The screen may be destroyed while the seeds load, so self is tested before wallets_ is
        // touched.
        if (!self)
            co_return;
        wallets_.clear();
        // Cash comes first and needs no bank, so two bank seeds give a list of three and no seeds
        // still leave one choice.
        wallets_ << WalletOption{QStringLiteral("cash"), std::nullopt, FinanceKit::cashLabel(), QString()};
        // An empty bank id is stored as no value, so later code has one way to see that a wallet
        // has no bank.
        for (const PerBankSeed &seed : seeds)
            wallets_ << WalletOption{seed.accountId, seed.bankId.isEmpty() ? std::nullopt : std::optional<QString>(seed.bankId),
                                     seed.title, seed.subtitle};
    };
    const std::function<void()> settle = [this] {
        loading_ = false;
        render();
    };
    co_await CashboxWidgets::finishLoad(this, read, settle);
}

void OtherIncomeScreen::render()
{
    // form_ sits inside the page that clearLayout() removes, so it is parked under the screen
    // first. Its fields are kept as pointers across renders and must outlive the old page.
    FinanceKit::parkForm(form_, this);
    clearLayout(outer_);
    // No pharmacy needed to open the form: the save asks for one.
    QWidget *body = FinanceKit::gateBody(QStringLiteral("income"), true, loading_);
    // A null body from gateBody() means nothing stands in the way and the form is shown. Otherwise
    // the gate's widget takes its place and the form stays parked.
    if (!body)
        body = FinanceKit::formScroll(form_);
    // Text and colour are worked out again from chosen_, so a redraw after loading or saving keeps
    // the choice: grey for the prompt, dark for a chosen wallet.
    wallet_->setText((chosen_ ? chosen_->label : kChooseWallet) + QStringLiteral("  ▾"));
    QPalette p = wallet_->palette();
    p.setColor(QPalette::ButtonText, chosen_ ? ColorsManager::blackLight900() : ColorsManager::grayLight500());
    wallet_->setPalette(p);
    submit_->setEnabled(!saving_);
    outer_->addWidget(FinanceKit::page(QStringLiteral("دخل آخر"), body));
}

void OtherIncomeScreen::chooseWallet(const WalletOption &wallet)
{
    // Updates the button alone instead of calling render(), so the page is not rebuilt for a pick.
    // The text and colour must match what render() sets for a chosen wallet.
    chosen_ = wallet;
    wallet_->setText(wallet.label + QStringLiteral("  ▾"));
    QPalette p = wallet_->palette();
    p.setColor(QPalette::ButtonText, ColorsManager::blackLight900());
    wallet_->setPalette(p);
}

QCoro::Task<void> OtherIncomeScreen::_openWalletPicker()
{
    QPointer<OtherIncomeScreen> self(this);
    const std::optional<WalletOption> picked = co_await WalletPickerField::pickFrom(this, wallets_, std::nullopt, kWalletTitle);
    // Closing the picker without a pick leaves the earlier choice as it was.
    if (self && picked)
        chooseWallet(*picked);
}

QCoro::Task<void> OtherIncomeScreen::_submit()
{
    if (saving_)
        co_return;
    // Both checks run before either result is tested, so a form with two bad fields shows both
    // errors at once.
    const bool sourceOk = FinanceKit::check(source_, sourceError_);
    const bool amountOk = FinanceKit::check(amount_, amountError_);
    if (!sourceOk || !amountOk)
        co_return;
    // The wallet button has no error label of its own, so a missing choice is reported in a snack
    // bar.
    if (!chosen_) {
        startDetached(AppSnackBar::danger(kChooseWallet, std::nullopt, this), this);
        co_return;
    }
    const std::optional<QString> orgId = SessionContext::organizationId();
    if (!orgId || !SessionContext::actingUserId())
        co_return;
    const std::optional<double> amount = FinanceKit::number(amount_->text());
    // Written as a negated "greater than" so that NaN is turned away along with zero and negative
    // amounts.
    if (!amount || !(*amount > 0))
        co_return;
    const std::optional<QString> description = descriptionOf(source_->text(), note_->toPlainText());
    ConfirmDialogArgs args;
    args.details << ConfirmDetail{tx(u"المحفظة", u"Wallet", u"Cüzdan"), chosen_->label, false};
    // The dialog shows two decimals, 1250.5 as "1250.50", while the entry keeps the number as it
    // was parsed.
    args.details << ConfirmDetail{tx(u"المبلغ", u"Amount", u"Tutar"), QString::number(*amount, 'f', 2), false};
    // Copied before the dialog is awaited, like the amount and description, so the entry holds
    // what the user was shown even if chosen_ changes meanwhile.
    const WalletOption wallet = *chosen_;
    const QString title = tx(u"تأكيد تسجيل الدخل", u"Confirm income entry", u"Gelir kaydını onayla");
    const std::optional<QString> acting = co_await FinanceKit::confirmActing(this, ConfirmKind::info, title, args);
    if (!acting)
        co_return;
    LedgerInsert entry;
    entry.kind = QStringLiteral("other_income");
    entry.direction = QStringLiteral("in");
    entry.amount = *amount;
    // Taken after the confirmation, so it is the time of recording and not the time the form was
    // opened.
    entry.occurredAt = Clock::now();
    entry.walletKind = wallet.walletKind();
    entry.bankId = wallet.ledgerBankId();
    entry.organizationBankId = wallet.ledgerOrganizationBankId();
    entry.description = description;
    entry.organizationId = *orgId;
    entry.actingId = *acting;
    // Captures the finished entry by value, so the insert reads nothing from the screen while it
    // runs.
    const std::function<QCoro::Task<void>()> write = [entry]() -> QCoro::Task<void> { co_await LedgerService().insert(entry); };
    // Sets the flag and the button together: the flag turns away a second _submit() and keeps the
    // button disabled if render() runs during the save.
    const std::function<void(bool)> busy = [this](bool on) {
        saving_ = on;
        submit_->setEnabled(!on);
    };
    co_await FinanceKit::saveAndGoBack(this, write, busy, QStringLiteral("تم تسجيل الدخل"));
}
