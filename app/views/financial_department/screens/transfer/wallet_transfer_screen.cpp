/*
 * Lets the user pick a source and a destination wallet, type an amount and a note, and record the
 * transfer after confirming it. The constructor builds the input fields once, then _load fills
 * _wallets in the background. A pick goes through setSourceKey or setDestKey into render, which
 * rebuilds both pickers from _wallets and the two stored keys, so the keys are the only record of
 * the selection. _source and _dest turn those keys back into wallets, and _canSave combines them
 * with the amount and the busy flag to enable the save button. _save copies what it needs out of
 * the screen before it first suspends, because the screen may close or change while it waits.
 */
#include "views/financial_department/screens/transfer/wallet_transfer_screen.h"

#include "core/localization/retranslate_in_place.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "services/money/cashbox_service.h"
#include "services/money/wallet_transfer_service.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = CashboxWidgets::coloured(text, ColorsManager::grayLight500(), parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(13);
    label->setFont(f);
    return label;
}
} // namespace

// The picker does not change its own selection: a click only reports the key through onSelect, and
// the owner shows the result by building a new picker. With wallets "cash", "bank:7" and "bank:9"
// and "cash" excluded, rows and keys_ hold "bank:7" and "bank:9" in list order.
_WalletPicker::_WalletPicker(const QList<_Wallet> &wallets, std::optional<QString> selectedKey, std::optional<QString> excludedKey,
                             std::function<void(const QString &)> onSelect, const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (const _Wallet &w : wallets) {
        if (excludedKey && w.key == *excludedKey)
            continue;
        keys_ << w.key;
        // With no selected key this is false for each row, so the picker starts with nothing
        // marked.
        const bool on = selectedKey && w.key == *selectedKey;
        auto *row = new QPushButton(this);
        // The name joins picker and wallet key, for example "transfer_source_cash", so the same
        // wallet has a different row name in each picker.
        row->setObjectName(name + QLatin1Char('_') + w.key);
        row->setCheckable(true);
        row->setChecked(on);
        row->setFlat(true);
        const QColor border = on ? ColorsManager::brandBlue() : ColorsManager::grayLight300();
        row->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:%2px solid %3;border-radius:10px;text-align:left;}")
                               .arg(on ? CashboxLook::colorCss(ColorsManager::brandBlue(), 0.08) : QStringLiteral("transparent"))
                               .arg(on ? 2 : 1)
                               .arg(CashboxLook::colorCss(border)));
        auto *line = new QHBoxLayout(row);
        line->addWidget(new QLabel(on ? QStringLiteral("◉") : QStringLiteral("○"), row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(CashboxWidgets::bold(w.label, row));
        if (!w.subtitle.isEmpty())
            texts->addWidget(new QLabel(w.subtitle, row));
        line->addLayout(texts, 1);
        line->addWidget(CashboxWidgets::balance(w.balance, false, QString(), row, QStringLiteral("wallet_balance")));
        // A push button takes its size hint from its own text, which is empty here, and not from
        // the layout placed inside it. The height is therefore set by hand: 44 for the label
        // alone, 60 with a subtitle below it.
        row->setMinimumHeight(w.subtitle.isEmpty() ? 44 : 60);
        // The click handler outlives this loop, so it captures a copy of the key instead of the
        // reference w.
        const QString key = w.key;
        connect(row, &QPushButton::clicked, this, [onSelect, key] { onSelect(key); });
        column->addWidget(row);
    }
}

WalletTransferScreen::WalletTransferScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WalletTransferScreen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    _orgId = SessionContext::organizationId();
    // A blank id counts as no pharmacy, so the later checks need only test whether _orgId holds a
    // value.
    if (_orgId && _orgId->trimmed().isEmpty())
        _orgId.reset();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    // The pickers get a layout of their own above the fields, so render can empty it without
    // touching the amount or the note.
    pickers_ = new QVBoxLayout;
    column->addLayout(pickers_);
    // The fields are built once and kept across renders, so typing is never lost.
    fixed_ = new QWidget(content);
    auto *fixed = new QVBoxLayout(fixed_);
    fixed->setContentsMargins(0, 0, 0, 0);
    fixed->addWidget(sectionLabel(QStringLiteral("المبلغ"), fixed_));
    _amountCtrl = CashboxWidgets::amountField(fixed_, QStringLiteral("transfer_amount"));
    QFont big = _amountCtrl->font();
    big.setPixelSize(18);
    big.setBold(true);
    _amountCtrl->setFont(big);
    // Typing refreshes the save button alone; a full render would rebuild both pickers on each
    // keystroke.
    connect(_amountCtrl, &QLineEdit::textChanged, this, [this] { renderSaveState(); });
    fixed->addWidget(CashboxWidgets::withCurrencySuffix(_amountCtrl, fixed_));
    sourceBalance_ = new QLabel(fixed_);
    sourceBalance_->setObjectName(QStringLiteral("transfer_source_balance"));
    fixed->addWidget(sourceBalance_);
    fixed->addWidget(sectionLabel(QStringLiteral("ملاحظة (اختياري)"), fixed_));
    _noteCtrl = new QPlainTextEdit(fixed_);
    _noteCtrl->setObjectName(QStringLiteral("transfer_note"));
    // Room for two lines of text plus 16 pixels: a line spacing of 17 gives a maximum height of
    // 50.
    _noteCtrl->setMaximumHeight(_noteCtrl->fontMetrics().lineSpacing() * 2 + 16);
    fixed->addWidget(_noteCtrl);
    save_ = new QPushButton(QStringLiteral("⇄ حفظ التحويل"), fixed_);
    save_->setObjectName(QStringLiteral("transfer_save"));
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    fixed->addWidget(save_);
    column->addWidget(fixed_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer_->addWidget(new DesktopPageScaffold(QStringLiteral("تحويل"), scroll, {}, std::nullopt, nullptr, true));
    // No load will start to clear the flag in this case, and loading() would keep returning true.
    if (!_orgId)
        _loading = false;
    // Drawn before the load starts so that the spinner is already there while it runs. It must
    // come after the widgets above are created, since render uses them without null checks.
    render();
    if (_orgId)
        startDetached(_load(*_orgId), this);
}

QCoro::Task<void> WalletTransferScreen::_load(QString organizationId)
{
    // The wallets are gathered in locals and reach the members only after the check on self, so a
    // screen closed during either wait is not touched. A failure in the second query also discards
    // the cash wallet already collected, so no partial list is shown.
    QPointer<WalletTransferScreen> self(this);
    QList<_Wallet> wallets;
    std::optional<QString> failure;
    try {
        CashboxService cashbox;
        const double cash = co_await cashbox.expectedCash(organizationId);
        const QList<DisplayedBankBalance> rows = co_await cashbox.displayedBankBalances(organizationId);
        wallets << _Wallet{QStringLiteral("cash"), QStringLiteral("cash"), std::nullopt, std::nullopt, QStringLiteral("💵 كاش"),
                           QString(), cash};
        for (const DisplayedBankBalance &row : rows) {
            // Legacy rows and the unallocated row are left out, so neither can be picked as a side
            // of a transfer.
            if (row.legacy || row.bankId == DisplayedBankBalance::kUnallocated)
                continue;
            // An empty account id is treated like a missing one. Account "a1" at bank "b1" gives
            // the key "bank:a1"; without an account the key is "bank:b1" and organizationBankId
            // stays unset.
            const bool hasAccount = row.accountId && !row.accountId->isEmpty();
            wallets << _Wallet{QStringLiteral("bank:") + (hasAccount ? *row.accountId : row.bankId), QStringLiteral("bank"), row.bankId,
                               hasAccount ? row.accountId : std::nullopt, QStringLiteral("🏦 ") + row.title, row.subtitle,
                               row.opening};
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _loading = false;
    if (failure) {
        // Setting the error makes render hide the fields and show the message in place of the
        // pickers. _wallets keeps its previous content.
        _loadError = failure;
        render();
        startDetached(AppSnackBar::danger(CashboxTexts::kLoadFailed + *failure, std::nullopt, this), this);
        co_return;
    }
    _wallets = wallets;
    render();
}

// Returns a pointer into _wallets, good only until that list is replaced, so it must not be held
// across a co_await. It is null when nothing is chosen or when the stored key matches no loaded
// wallet.
const _Wallet *WalletTransferScreen::_source() const
{
    for (const _Wallet &w : _wallets)
        if (_sourceKey && w.key == *_sourceKey)
            return &w;
    return nullptr;
}

// The same lookup by _destKey, with the same limit on how long the pointer may be kept.
const _Wallet *WalletTransferScreen::_dest() const
{
    for (const _Wallet &w : _wallets)
        if (_destKey && w.key == *_destKey)
            return &w;
    return nullptr;
}

double WalletTransferScreen::_enteredAmount() const
{
    bool ok = false;
    const double v = _amountCtrl->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool WalletTransferScreen::_canSave() const
{
    const _Wallet *s = _source();
    const _Wallet *d = _dest();
    // The pickers hide each other's choice, but the public setters accept any key, so equal sides
    // are ruled out here as well.
    return !_saving && s && d && s->key != d->key && Money::exceedsTolerance(_enteredAmount());
}

// Stores the key unchecked; an unknown one simply makes _source return null. The full render is
// needed because the other picker must drop this wallet and the balance line must follow it.
void WalletTransferScreen::setSourceKey(const QString &key)
{
    _sourceKey = key;
    render();
}

void WalletTransferScreen::setDestKey(const QString &key)
{
    _destKey = key;
    render();
}

void WalletTransferScreen::render()
{
    clearLayout(pickers_);
    QWidget *content = fixed_->parentWidget();
    // The fields are hidden rather than removed when not ready, which keeps their text. The
    // branches below run in order: a missing pharmacy wins over loading, and loading over an
    // earlier error.
    const bool ready = _orgId && !_loading && !_loadError;
    fixed_->setVisible(ready);
    if (!_orgId) {
        auto *none = new QLabel(CashboxTexts::kNoPharmacy, content);
        none->setObjectName(QStringLiteral("transfer_no_pharmacy"));
        none->setAlignment(Qt::AlignCenter);
        pickers_->addWidget(none);
    } else if (_loading) {
        pickers_->addWidget(CashboxWidgets::spinner(content, QStringLiteral("transfer_loading")), 0, Qt::AlignCenter);
    } else if (_loadError) {
        auto *error = new QLabel(CashboxTexts::kLoadFailed + *_loadError, content);
        error->setObjectName(QStringLiteral("transfer_error"));
        error->setWordWrap(true);
        pickers_->addWidget(error);
    }
    if (!ready)
        return;
    pickers_->addWidget(sectionLabel(QStringLiteral("من"), content));
    // Each picker gets the other side's key as its exclusion. After "cash" is picked as source,
    // the destination picker below is built without a cash row.
    pickers_->addWidget(new _WalletPicker(_wallets, _sourceKey, _destKey, [this](const QString &k) { setSourceKey(k); },
                                          QStringLiteral("transfer_source"), content));
    pickers_->addWidget(sectionLabel(QStringLiteral("إلى"), content));
    pickers_->addWidget(new _WalletPicker(_wallets, _destKey, _sourceKey, [this](const QString &k) { setDestKey(k); },
                                          QStringLiteral("transfer_dest"), content));
    const _Wallet *s = _source();
    sourceBalance_->setVisible(s != nullptr);
    // The sign is written separately from the absolute amount: a balance of -250 shows kMinus
    // followed by the formatted 250.
    if (s)
        sourceBalance_->setText(QStringLiteral("الرصيد الحالي للمصدر: ") +
                                 (Money::compare(s->balance, 0) < 0 ? CashboxTexts::kMinus : QString()) +
                                 CurrencyHelper::formatAmount(std::fabs(s->balance)));
    renderSaveState();
}

void WalletTransferScreen::renderSaveState()
{
    save_->setEnabled(_canSave());
}

QCoro::Task<void> WalletTransferScreen::_save()
{
    const std::optional<QString> acting = SessionContext::actingUserId();
    const _Wallet *s = _source();
    const _Wallet *d = _dest();
    // _save can be called without the button, so its condition is tested again. _canSave covers
    // neither the pharmacy nor the acting user, which the write also needs.
    if (!_orgId || !acting || !s || !d || !_canSave())
        co_return;
    QPointer<WalletTransferScreen> self(this);
    // Copied because s and d point into _wallets, which may be replaced or destroyed while the
    // dialog is open.
    const _Wallet source = *s;
    const _Wallet dest = *d;
    // Read before the dialog, so the amount the user confirms is the amount written. The note is
    // read only after confirmation.
    const double amount = _enteredAmount();
    ConfirmDialogArgs args;
    args.details << ConfirmDetail{tx(u"من محفظة", u"From wallet", u"Kaynak cüzdan"), source.label, false}
                 << ConfirmDetail{tx(u"إلى محفظة", u"To wallet", u"Hedef cüzdan"), dest.label, false}
                 << ConfirmDetail{tx(u"المبلغ", u"Amount", u"Tutar"), CurrencyHelper::formatAmount(amount), false};
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::info, tx(u"تأكيد التحويل بين المحافظ", u"Confirm wallet transfer", u"Cüzdan transferini onayla"), args);
    if (!confirmed || !self)
        co_return;
    // Set before the write starts, so _canSave refuses a second save and the button goes grey
    // until leaveBusy runs.
    _saving = true;
    renderSaveState();
    // Named sides: g++ 12 destroys braced temporaries of a co_await expression twice.
    const WalletSide to{dest.bankId, dest.organizationBankId, dest.walletKind};
    const WalletSide from{source.bankId, source.organizationBankId, source.walletKind};
    const std::optional<QString> note = _noteCtrl->toPlainText();
    const QString organizationId = *_orgId;
    const QString actingUser = *acting;
    // Captures copies of locals and nothing of the screen. A lambda coroutine reads its captures
    // from the closure object, so that object must live until the coroutine has finished.
    const std::function<QCoro::Task<void>()> write = [=]() -> QCoro::Task<void> {
        WalletTransferService transfers;
        co_await transfers.transfer(to, note, organizationId, amount, from, actingUser);
    };
    // The only place that clears _saving. The flag goes first, because renderSaveState reads it
    // through _canSave.
    const std::function<void()> leaveBusy = [this] {
        _saving = false;
        renderSaveState();
    };
    co_await CashboxWidgets::finishSave(this, write, leaveBusy, QStringLiteral("تم التحويل"), QVariant(true));
}
