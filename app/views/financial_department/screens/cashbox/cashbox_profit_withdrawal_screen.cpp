/*
 * Lets a manager record a withdrawal of profit by one partner from one wallet. _hydrate loads the
 * partners, the share each has left and the wallets; the two picker sheets store a choice through
 * choosePartner and chooseWallet; _submit checks the input, asks for confirmation and writes. The
 * form is built once and moved from page to page by render, while renderRows only refreshes the
 * texts and states inside it. A partner's remaining share does not limit the amount: going over it
 * adds a warning to the confirmation.
 */
#include "views/financial_department/screens/cashbox/cashbox_profit_withdrawal_screen.h"

#include "core/utils/local_iso.h"
#include "core/forms/app_text_form_field.h"
#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "core/widgets/modal_layer.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/money/cashbox_service.h"
#include "services/partners/organization_partners_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kNoPartnersAtSubmit = QStringLiteral("ضيف شريك أولاً من «الشركاء ورأس المال» — السحب لازم يكون على شريك");

QString whoText() { return tx(u"مين بيسحب؟", u"Who is withdrawing?", u"Kim cekiyor?"); }
QString whereText() { return tx(u"من وين؟", u"From where?", u"Nereden?"); }
QString twoDecimals(double v) { return QString::number(v, 'f', 2) + QLatin1Char(' ') + CashboxTexts::kCurrencySign; }

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = CashboxWidgets::bold(text, parent);
    QFont f = label->font();
    f.setPixelSize(14);
    label->setFont(f);
    return label;
}

// One choice as pick draws it. An empty subtitle leaves out the second text line and gives a lower
// row.
struct PickRow {
    QString icon;
    QString title;
    QString subtitle;
    bool checked = false;
};

// Turns the sheet's result into an index. An invalid QVariant means that no row was chosen, which
// keeps a dismissed sheet apart from index 0, the first row.
QCoro::Task<std::optional<int>> chosenIndex(QCoro::Task<QVariant> shown)
{
    const QVariant result = co_await std::move(shown);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

// A sheet with a title and one row per choice; the chosen row's index, none when dismissed. Not a
// coroutine itself: see CashboxWidgets::closedWithTrue.
QCoro::Task<std::optional<int>> pick(QWidget *context, QString title, QList<PickRow> rows, QString name)
{
    // The builder copies title, rows and name, because pick returns its task at once and its own
    // parameters may be gone when the sheet is built.
    return chosenIndex(AppSheet::show(context, [title, rows, name] {
        auto *panel = new QWidget;
        panel->setObjectName(name);
        auto *column = new QVBoxLayout(panel);
        column->addWidget(AppSheet::dragHandle(panel), 0, Qt::AlignHCenter);
        column->addWidget(CashboxWidgets::bold(title, panel));
        for (int i = 0; i < rows.size(); ++i) {
            const PickRow &r = rows.at(i);
            auto *row = new QPushButton(panel);
            // The index makes each row's name unique, for example withdraw_wallet_sheet_row_0 for
            // the first wallet.
            row->setObjectName(name + QStringLiteral("_row_%1").arg(i));
            row->setFlat(true);
            auto *line = new QHBoxLayout(row);
            line->addWidget(new QLabel(r.icon, row));
            auto *texts = new QVBoxLayout;
            texts->addWidget(CashboxWidgets::bold(r.title, row));
            if (!r.subtitle.isEmpty())
                texts->addWidget(new QLabel(r.subtitle, row));
            line->addLayout(texts, 1);
            if (r.checked)
                line->addWidget(CashboxWidgets::coloured(QStringLiteral("✓"), ColorsManager::successGreenLight800(), row));
            row->setMinimumHeight(r.subtitle.isEmpty() ? 44 : 60);
            // The index is captured by value and becomes the sheet's result, which chosenIndex
            // reads back.
            QObject::connect(row, &QPushButton::clicked, panel, [panel, i] { ModalLayer::close(panel, i); });
            column->addWidget(row);
        }
        column->addStretch(1);
        return static_cast<QWidget *>(panel);
    }));
}

// Reads a finite number from trimmed text: " 12.5 " gives 12.5, while an empty text, "abc" or
// "inf" gives none. The sign is not checked, so "-3" gives -3 and callers must test for a positive
// amount themselves.
std::optional<double> parsedAmount(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

CashboxProfitWithdrawalScreen::CashboxProfitWithdrawalScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CashboxProfitWithdrawalScreen"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    // Only a name to show until a partner is chosen. It does not set _partner, so _submit still
    // asks for one.
    _withdrawerName = SessionContext::actingUserName();

    form_ = new QWidget(this);
    auto *column = new QVBoxLayout(form_);
    column->addWidget(sectionLabel(whoText(), form_));
    who_ = new QPushButton(form_);
    who_->setObjectName(QStringLiteral("withdraw_who"));
    who_->setFlat(true);
    connect(who_, &QPushButton::clicked, this, [this] { startDetached(_openPartnerPicker(), this); });
    column->addWidget(who_);
    share_ = new QLabel(form_);
    share_->setObjectName(QStringLiteral("withdraw_share"));
    column->addWidget(share_);
    noPartners_ = CashboxWidgets::coloured(
        QStringLiteral("ما في شركاء مسجلين — السحب لازم يكون على شريك. ضيف شريك من «الشركاء ورأس المال»."),
        ColorsManager::warningOrange(), form_, QStringLiteral("withdraw_no_partners"));
    noPartners_->setWordWrap(true);
    column->addWidget(noPartners_);
    column->addWidget(sectionLabel(whereText(), form_));
    wallet_ = new QPushButton(form_);
    wallet_->setObjectName(QStringLiteral("withdraw_wallet"));
    wallet_->setFlat(true);
    connect(wallet_, &QPushButton::clicked, this, [this] { startDetached(_openWalletPicker(), this); });
    column->addWidget(wallet_);
    column->addWidget(sectionLabel(tx(u"المبلغ", u"Amount", u"Tutar"), form_));
    // Marked without a message: the error text is one blank.
    _amountCtrl = CashboxWidgets::amountField(form_, QStringLiteral("withdraw_amount"), [](const QString &text) -> std::optional<QString> {
        // Empty, unreadable, zero and negative amounts all count as errors.
        const std::optional<double> v = parsedAmount(text);
        if (text.trimmed().isEmpty() || !v || *v <= 0)
            return QStringLiteral(" ");
        return std::nullopt;
    });
    connect(_amountCtrl, &QLineEdit::textChanged, this, [this] { _amountCtrl->setProperty("invalid", false); });
    column->addWidget(CashboxWidgets::withCurrencySuffix(_amountCtrl, form_));
    column->addWidget(sectionLabel(tx(u"ملاحظة (اختياري)", u"Note (optional)", u"Not (istege bagli)"), form_));
    _noteCtrl = new QPlainTextEdit(form_);
    _noteCtrl->setObjectName(QStringLiteral("withdraw_note"));
    // Room for two lines of text plus 16 pixels: a line spacing of 18 gives 52.
    _noteCtrl->setMaximumHeight(_noteCtrl->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(_noteCtrl);
    submit_ = new QPushButton(QStringLiteral("📤 ") + tx(u"سحب", u"Withdraw", u"Cek"), form_);
    submit_->setObjectName(QStringLiteral("withdraw_submit"));
    connect(submit_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
    column->addWidget(submit_);
    column->addStretch(1);

    // Manager rights are read inside render, so a change of session has to draw the page again.
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] { render(); });
    render();
    startDetached(_hydrate(), this);
}

void CashboxProfitWithdrawalScreen::render()
{
    // The form is kept across renders (typed amounts stay): take it out of the old page first.
    if (scroll_)
        scroll_->takeWidget();
    // takeWidget hands ownership back to the caller, so the page adopts the form before the old
    // layout is cleared. It is hidden meanwhile, because outside a scroll area no layout places
    // it.
    form_->setParent(this);
    form_->hide();
    clearLayout(outer_);
    QWidget *body = nullptr;
    // Rights are tested before _loading, so a user without them sees the refusal even while data
    // is still being read.
    if (!CashboxAccess::isManager()) {
        body = CashboxAccess::accessDeniedPanel(nullptr);
    } else if (_loading) {
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addWidget(CashboxWidgets::spinner(body, QStringLiteral("withdraw_loading")), 0, Qt::AlignCenter);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(form_);
        scroll_ = scroll;
        // The form was hidden explicitly above, and placing it in the scroll area does not undo
        // that.
        form_->show();
        body = scroll;
        renderRows();
    }
    outer_->addWidget(new DesktopPageScaffold(tx(u"سحب أرباح", u"Withdraw profit", u"Kâr çekme"), body, {}, std::nullopt, nullptr, true));
}

// Writes the current choice into the existing widgets. These belong to form_, which outlives each
// page, so a new choice needs no full render and the typed amount stays untouched.
void CashboxProfitWithdrawalScreen::renderRows()
{
    const QString name = _withdrawerName.value_or(QString());
    // With a single partner _hydrate has already made the choice, and with none there is nothing
    // to list, so the button works only from two partners up.
    const bool canPick = _partners.size() >= 2;
    who_->setText(QStringLiteral("👤 ") + (name.isEmpty() ? CashboxTexts::kEmpty : name) + (canPick ? QStringLiteral("  ▾") : QString()));
    who_->setEnabled(canPick);
    // A partner without an entry has no known share and the line is hidden; a known share of 0 is
    // still shown.
    const bool hasShare = _partner && _availableByPartner.contains(_partner->id);
    share_->setVisible(hasShare);
    if (hasShare)
        share_->setText(QStringLiteral("رصيده من الأرباح: ") + FinanceKit::shekel(_availableByPartner.value(_partner->id)));
    noPartners_->setVisible(_partners.isEmpty());
    wallet_->setText((_walletLabel ? *_walletLabel : CashboxTexts::kEmpty) + QStringLiteral("  ▾"));
    wallet_->setProperty("placeholder", !_walletLabel.has_value());
    submit_->setEnabled(!_submitting);
}

QCoro::Task<void> CashboxProfitWithdrawalScreen::_hydrate()
{
    QPointer<CashboxProfitWithdrawalScreen> self(this);
    const std::optional<QString> orgId = SessionContext::organizationId();
    // finishLoad is not reached on this path, so the loading state is ended here.
    if (!orgId) {
        _loading = false;
        render();
        co_return;
    }
    const std::function<QCoro::Task<void>()> read = [this, self, orgId]() -> QCoro::Task<void> {
        CashboxService cashbox;
        const QList<PerBankSeed> seeds = co_await cashbox.perBankSeeds(*orgId);
        const QList<OrganizationPartnerModel> partners = co_await OrganizationPartnersService().listPartners(*orgId);
        const BalanceSheetModel sheet = co_await BalanceSheetService().compute(LocalIso::todayEnd(), *orgId);
        // The three reads fill locals only. One check after the last of them is enough, since the
        // members are then written without another wait.
        if (!self)
            co_return;
        _partners = partners;
        // Emptied first, so that a partner missing from the new sheet does not keep an old share.
        _availableByPartner.clear();
        for (const PartnerEquityLine &line : sheet.partnerEquity.lines)
            _availableByPartner.insert(line.input.partnerId, line.remainingShare);
        // A sole partner is chosen at once, because _openPartnerPicker does not open for fewer
        // than two.
        if (partners.size() == 1) {
            _partner = partners.first();
            _withdrawerName = partners.first().name;
        }
        _wallets.clear();
        // Cash comes first and carries neither a balance nor a bank id. Its id "cash" is the value
        // _submit compares with to tell cash from a bank account.
        _wallets << ProfitWalletOption{std::nullopt, std::nullopt, QStringLiteral("💵"), QStringLiteral("cash"),
                                       tx(u"كاش", u"Cash", u"Nakit"), QString()};
        // A bank wallet is identified by its account id and keeps the bank id beside it, because
        // the withdrawal is recorded with both.
        for (const PerBankSeed &seed : seeds)
            _wallets << ProfitWalletOption{seed.opening, seed.bankId, QStringLiteral("🏦"), seed.accountId, seed.title, seed.subtitle};
    };
    const std::function<void()> settle = [this] { _settle(); };
    co_await CashboxWidgets::finishLoad(this, read, settle);
}

void CashboxProfitWithdrawalScreen::_settle()
{
    _loading = false;
    render();
}

// Partner and name change together: the withdrawal is booked on the partner's id, while
// description() writes the name, and the two must mean the same partner.
void CashboxProfitWithdrawalScreen::choosePartner(const OrganizationPartnerModel &partner)
{
    _partner = partner;
    _withdrawerName = partner.name;
    renderRows();
}

// The four fields describe one wallet and are replaced together. A balance or bank id left from
// the previous choice would end up in the confirmation or the record of the new one.
void CashboxProfitWithdrawalScreen::chooseWallet(const ProfitWalletOption &option)
{
    _walletId = option.id;
    _walletLabel = option.label;
    _walletBankId = option.bankId;
    _walletBalance = option.balance;
    renderRows();
}

QCoro::Task<void> CashboxProfitWithdrawalScreen::_openPartnerPicker()
{
    if (_partners.size() < 2)
        co_return;
    QPointer<CashboxProfitWithdrawalScreen> self(this);
    // The current partner is ticked, and the profit share is shown with one decimal, so 33.333
    // appears as 33.3.
    QList<PickRow> rows;
    for (const OrganizationPartnerModel &p : _partners)
        rows << PickRow{QStringLiteral("👤"), p.name,
                        QStringLiteral("حصة الأرباح ") + QString::number(p.profitShare, 'f', 1) + QStringLiteral("\u066A"),
                        _partner && _partner->id == p.id};
    // The sheet returns only an index. This copy is the list the rows were made from, so the index
    // still points to the right partner if _partners is replaced while the sheet is open.
    const QList<OrganizationPartnerModel> partners = _partners;
    const std::optional<int> chosen = co_await pick(this, whoText(), rows, QStringLiteral("withdraw_partner_sheet"));
    // Nothing changes when the page is gone, the sheet was dismissed or the index is out of range.
    if (self && chosen && *chosen >= 0 && *chosen < partners.size())
        choosePartner(partners.at(*chosen));
}

QCoro::Task<void> CashboxProfitWithdrawalScreen::_openWalletPicker()
{
    QPointer<CashboxProfitWithdrawalScreen> self(this);
    QList<PickRow> rows;
    for (const ProfitWalletOption &w : _wallets)
        rows << PickRow{w.emoji, w.label, w.subtitle, false};
    // Copied for the same reason as the partner list: the index belongs to the wallets as they
    // were shown.
    const QList<ProfitWalletOption> wallets = _wallets;
    const std::optional<int> chosen = co_await pick(this, whereText(), rows, QStringLiteral("withdraw_wallet_sheet"));
    if (self && chosen && *chosen >= 0 && *chosen < wallets.size())
        chooseWallet(wallets.at(*chosen));
}

// Text stored with the withdrawal. A name and a note are joined with a dash, a lone part stands by
// itself, and two blank parts give none instead of an empty string.
std::optional<QString> CashboxProfitWithdrawalScreen::description() const
{
    QStringList parts;
    const QString name = _withdrawerName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        parts << QStringLiteral("سحب: ") + name;
    const QString note = _noteCtrl->toPlainText().trimmed();
    if (!note.isEmpty())
        parts << note;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" — "));
}

// Checks run from the amount over the wallet and the session to the partner, and each failure ends
// the call before the dialog opens. Nothing is written until the user has confirmed and the rights
// have been checked once more.
QCoro::Task<void> CashboxProfitWithdrawalScreen::_submit()
{
    if (_submitting || InputRule::refuseSave(this))
        co_return;
    QPointer<CashboxProfitWithdrawalScreen> self(this);
    // A true result means the amount was refused, since the validator returns a text only for an
    // error.
    if (_amountCtrl->validate()) {
        _amountCtrl->setProperty("invalid", true);
        _amountCtrl->setStyleSheet(QStringLiteral("border:1px solid %1;").arg(CashboxLook::colorCss(ColorsManager::errorRed())));
        co_return;
    }
    // Removes the red border left by an earlier refused attempt.
    _amountCtrl->setStyleSheet(QString());
    if (!_walletId) {
        startDetached(AppSnackBar::danger(tx(u"اختر من وين دفعت", u"Choose where you paid from", u"Nereden odedigini sec"),
                                          std::nullopt, this),
                      this);
        co_return;
    }
    const std::optional<QString> orgId = SessionContext::organizationId();
    const std::optional<QString> acting = SessionContext::actingUserId();
    // A text that cannot be read becomes 0, which the next check turns away.
    const double amount = parsedAmount(_amountCtrl->text()).value_or(0);
    if (!orgId || !acting || !(amount > 0))
        co_return;
    // The button may show the acting user's name while no partner is chosen, so a visible name is
    // no proof of a choice.
    if (!_partner) {
        startDetached(AppSnackBar::danger(_partners.isEmpty() ? kNoPartnersAtSubmit : QStringLiteral("اختر مين بيسحب"), std::nullopt, this),
                      this);
        co_return;
    }
    // None means the share is unknown and leaves both share lines out of the dialog, whereas a
    // share of 0 makes the whole amount an excess.
    std::optional<double> available;
    if (_availableByPartner.contains(_partner->id))
        available = _availableByPartner.value(_partner->id);
    // Part of the amount that the share does not cover. A share of 300 and an amount of 500 give
    // 200. A negative share counts as 0, so with -50 the excess is 500, not 550.
    std::optional<double> excess;
    if (available)
        excess = amount - std::max(*available, 0.0);
    const bool isCash = _walletId == QStringLiteral("cash");
    const std::optional<QString> desc = description();
    // Set only for a wallet with a balance, so cash gets no such line. A balance of 1000 and an
    // amount of 1200 give -200, which is listed with the flag set because it is below zero.
    std::optional<double> balanceAfter;
    if (_walletBalance)
        balanceAfter = *_walletBalance - amount;

    ConfirmDialogArgs args;
    args.message = tx(u"سيُخصم المبلغ من المحفظة نهائياً — لا يوجد تراجع لسحب الأرباح.",
                      u"The amount will be permanently deducted from the wallet - profit withdrawals cannot be undone.",
                      u"Tutar cüzdandan kalıcı olarak düşülecek — kâr çekimleri geri alınamaz.");
    args.details << ConfirmDetail{tx(u"المبلغ", u"Amount", u"Tutar"), twoDecimals(amount), false};
    args.details << ConfirmDetail{tx(u"المحفظة", u"Wallet", u"Cüzdan"), _walletLabel.value_or(CashboxTexts::kEmpty), false};
    if (balanceAfter)
        args.details << ConfirmDetail{tx(u"الرصيد بعد", u"Balance after", u"Sonraki bakiye"), twoDecimals(*balanceAfter),
                                      *balanceAfter < 0};
    if (available)
        args.details << ConfirmDetail{QStringLiteral("رصيده من الأرباح"), twoDecimals(*available), false};
    // A difference within the money tolerance is not reported. A larger one is flagged in the
    // dialog, but the user can still confirm.
    if (excess && Money::exceedsTolerance(*excess))
        args.details << ConfirmDetail{QStringLiteral("أكبر من حصته بـ"), twoDecimals(*excess) + QStringLiteral(" — بيصير دَين عليه"), true};
    // Ids are copied before the dialog opens, like the amount and the description above, so what
    // gets written is what the user confirmed even if the selection changes meanwhile.
    const QString partnerId = _partner->id;
    const QString walletId = *_walletId;
    const std::optional<QString> bankId = _walletBankId ? _walletBankId : _walletId;
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::danger, tx(u"تأكيد سحب الأرباح", u"Confirm profit withdrawal", u"Kâr çekimini onayla"), args);
    if (!confirmed || !self)
        co_return;
    // Read again after the dialog: the operator of a shared terminal may have changed meanwhile.
    const std::optional<QString> actingNow = SessionContext::actingUserId();
    if (!CashboxAccess::isManager() || !actingNow) {
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // Set before renderRows, which disables the button from this flag.
    _submitting = true;
    renderRows();
    const QString walletKind = isCash ? QStringLiteral("cash") : QStringLiteral("bank");
    // Cash is recorded by its kind alone. Without this the placeholder id "cash" would be passed
    // on as if it were a bank account.
    const std::optional<QString> walletBank = isCash ? std::nullopt : bankId;
    const std::optional<QString> walletAccount = isCash ? std::nullopt : std::optional<QString>(walletId);
    // Taken after the confirmation, so time spent in the dialog does not date the withdrawal too
    // early.
    const QDateTime now = Clock::now();
    const QString organizationId = *orgId;
    const QString actingUser = *actingNow;
    // Copies every value it uses and reads no member, so the write does not depend on the page's
    // state after this point.
    const std::function<QCoro::Task<void>()> write = [=]() -> QCoro::Task<void> {
        // The service is local to the coroutine, which keeps it alive until recordWithdrawal has
        // finished.
        OrganizationPartnersService partners;
        co_await partners.recordWithdrawal(organizationId, partnerId, amount, now, desc, walletKind, walletBank,
                                           walletAccount, actingUser);
    };
    // Clears the flag first, so that renderRows enables the button again.
    const std::function<void()> leaveBusy = [this] {
        _submitting = false;
        renderRows();
    };
    co_await CashboxWidgets::finishSave(this, write, leaveBusy, tx(u"سحب", u"Withdraw", u"Cek"), QVariant());
}
