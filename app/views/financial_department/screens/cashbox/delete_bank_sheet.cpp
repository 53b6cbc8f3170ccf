/*
 * Builds the sheet in which a manager picks a bank account to remove and, if it still holds money,
 * the wallet that takes the balance. The state is a source id, a destination key and a busy flag;
 * both setters store their value and let _body() draw the tiles again and decide whether Delete is
 * enabled. _runDelete() carries the choice through a confirm dialog and a fresh manager check to
 * WalletTransferService, then closes with true or shows the error and stays open. The sheet can
 * vanish while that coroutine waits, so a QPointer is checked before its members are used again.
 */
#include "views/financial_department/screens/cashbox/delete_bank_sheet.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("حذف بنك");
const QString kAction = QStringLiteral("حذف البنك وتحويل الرصيد بالكامل");
// Bank destinations are keyed by this prefix and the account id, which keeps them apart from the
// plain key "cash". Account "a1" becomes "bank:a1", and _destination() cuts the prefix off again.
const QString kBankKeyPrefix = QStringLiteral("bank:");

// A tappable tile: the radio mark, the texts and the balance at the end.
QPushButton *tile(const QString &name, bool on, const QColor &accent, const QString &title, const QString &subtitle,
                  double balance, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(on);
    button->setFlat(true);
    if (on)
        button->setStyleSheet(QStringLiteral("QPushButton#%1{background:%2;border:2px solid %3;border-radius:10px;}")
                                  .arg(name, CashboxLook::colorCss(accent, 0.08), CashboxLook::colorCss(accent)));
    auto *row = new QHBoxLayout(button);
    row->addWidget(new QLabel(on ? QStringLiteral("◉") : QStringLiteral("○"), button));
    auto *texts = new QVBoxLayout;
    texts->addWidget(CashboxWidgets::bold(title, button));
    if (!subtitle.isEmpty())
        texts->addWidget(new QLabel(subtitle, button));
    row->addLayout(texts, 1);
    row->addWidget(CashboxWidgets::balance(balance, false, QString(), button, QStringLiteral("delete_bank_tile_balance")));
    button->setMinimumHeight(subtitle.isEmpty() ? 40 : 56);
    return button;
}
} // namespace

// body_, delete_ and cancel_ must all exist before the closing _body() call, which fills the first
// and sets the enabled state of the other two.
_DeleteBankSheet::_DeleteBankSheet(QString organizationId, QString userId, QList<DisplayedBankBalance> banks, double cashBalance,
                                   QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), userId_(std::move(userId)), banks_(std::move(banks)),
      cashBalance_(cashBalance)
{
    setObjectName(QStringLiteral("_DeleteBankSheet"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *head = CashboxWidgets::coloured(QStringLiteral("🗑 ") + kTitle, ColorsManager::errorRed(), this,
                                          QStringLiteral("delete_bank_title"));
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    column->addWidget(head);
    column->addWidget(CashboxWidgets::scrollingColumn(this, &body_), 1);
    delete_ = new QPushButton(QStringLiteral("🗑 ") + kAction, this);
    delete_->setObjectName(QStringLiteral("delete_bank_run"));
    delete_->setProperty("kind", QStringLiteral("danger"));
    connect(delete_, &QPushButton::clicked, this, [this] { startDetached(_runDelete(), this); });
    column->addWidget(delete_);
    cancel_ = new QPushButton(CashboxTexts::kCancel, this);
    cancel_->setObjectName(QStringLiteral("delete_bank_cancel"));
    cancel_->setFlat(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
    column->addWidget(cancel_);
    _body();
}

QCoro::Task<bool> _DeleteBankSheet::open(QWidget *context, QString organizationId, QString userId,
                                         QList<DisplayedBankBalance> banks, double cashBalance)
{
    // This is a plain function, not a coroutine, so the builder lambda is no temporary of a
    // co_await expression, as closedWithTrue() requires. It captures copies because the sheet may
    // be built after the arguments are gone.
    return CashboxWidgets::closedWithTrue(AppSheet::show(context, [organizationId, userId, banks, cashBalance] {
        return static_cast<QWidget *>(new _DeleteBankSheet(organizationId, userId, banks, cashBalance));
    }));
}

// Looks the chosen id up in banks_ on every call, so there is no second copy of the balance to
// keep in step. Rows without an account id are passed over: tapping one yields no source and
// Delete stays disabled.
std::optional<_DeleteBankSheet::Source> _DeleteBankSheet::_selectedSource() const
{
    if (!sourceAccountId_)
        return std::nullopt;
    for (const DisplayedBankBalance &row : banks_)
        if (row.accountId && *row.accountId == *sourceAccountId_)
            return Source{*row.accountId, row.bankId, row.opening};
    return std::nullopt;
}

// Without a source this gives 0.0, the same as an empty account, so callers must test
// _selectedSource() first, as _canDelete() does.
double _DeleteBankSheet::_sourceBalance() const
{
    const std::optional<Source> source = _selectedSource();
    return source ? source->balance : 0.0;
}

std::optional<WalletSide> _DeleteBankSheet::_destination() const
{
    if (!destinationKey_)
        return std::nullopt;
    if (*destinationKey_ == QLatin1String("cash"))
        return WalletSide{std::nullopt, std::nullopt, QStringLiteral("cash")};
    // The key "bank:a1" leaves "a1" here. If no row has that account, the side is still returned,
    // with the account id but no bank id.
    const QString accountId = destinationKey_->mid(kBankKeyPrefix.size());
    std::optional<QString> bankId;
    for (const DisplayedBankBalance &row : banks_)
        if (row.accountId && *row.accountId == accountId) {
            bankId = row.bankId;
            break;
        }
    return WalletSide{bankId, accountId, QStringLiteral("bank")};
}

bool _DeleteBankSheet::_canDelete() const
{
    if (deleting_ || !_selectedSource())
        return false;
    // With nothing to move, no destination is needed and the account can go at once.
    if (Money::isZero(_sourceBalance()))
        return true;
    const std::optional<WalletSide> destination = _destination();
    if (!destination)
        return false;
    // The source tile is left out of the destination list, but a key chosen earlier stays stored.
    // Picking "bank:a1" as destination and then a1 as source would move the balance onto the
    // account being removed; this test blocks that.
    return !(destination->walletKind == QLatin1String("bank") && destination->accountId == sourceAccountId_);
}

// Joins title and subtitle with " · " for the confirm dialog; an id that no row has is shown as it
// is.
QString _DeleteBankSheet::_bankTitleOf(const QString &accountId) const
{
    for (const DisplayedBankBalance &row : banks_)
        if (row.accountId && *row.accountId == accountId)
            return row.subtitle.isEmpty() ? row.title : row.title + QStringLiteral(" · ") + row.subtitle;
    return accountId;
}

void _DeleteBankSheet::setSource(const QString &accountId)
{
    sourceAccountId_ = accountId;
    _body();
}

void _DeleteBankSheet::setDestination(const QString &key)
{
    destinationKey_ = key;
    _body();
}

QWidget *_DeleteBankSheet::_destOption(const QString &key, const QString &label, double balance, QWidget *parent)
{
    auto *button = tile(QStringLiteral("delete_bank_dest_") + key, destinationKey_ == key, ColorsManager::brandBlue(), label,
                        QString(), balance, parent);
    connect(button, &QPushButton::clicked, this, [this, key] { setDestination(key); });
    return button;
}

// Throws the whole column away and draws it from the current state, so a tile's mark is never
// updated in place. Whoever changes sourceAccountId_, destinationKey_ or deleting_ has to call
// this afterwards.
void _DeleteBankSheet::_body()
{
    clearLayout(body_);
    QWidget *holder = body_->parentWidget();
    body_->addWidget(CashboxWidgets::bold(QStringLiteral("البنك المراد حذفه"), holder));
    for (const DisplayedBankBalance &row : banks_) {
        const QString id = row.accountId.value_or(QString());
        // Comparing an unset optional with an id gives false, so no source is marked before the
        // first tap.
        auto *button = tile(QStringLiteral("delete_bank_source_") + id, sourceAccountId_ == id, ColorsManager::errorRed(),
                            row.title, row.subtitle, row.opening, holder);
        connect(button, &QPushButton::clicked, this, [this, id] { setSource(id); });
        body_->addWidget(button);
    }
    body_->addWidget(CashboxWidgets::bold(QStringLiteral("إلى"), holder));
    body_->addWidget(_destOption(QStringLiteral("cash"), QStringLiteral("💵 كاش"), cashBalance_, holder));
    for (const DisplayedBankBalance &row : banks_) {
        const QString id = row.accountId.value_or(QString());
        if (sourceAccountId_ && *sourceAccountId_ == id)
            continue;
        body_->addWidget(_destOption(kBankKeyPrefix + id, QStringLiteral("🏦 ") + row.title, row.opening, holder));
    }
    if (_selectedSource()) {
        const double balance = _sourceBalance();
        // The amount is shown without its sign and a negative balance gets a word after it
        // instead: -120 appears as 120 with the suffix.
        auto *line = new QLabel(QStringLiteral("رصيد البنك المختار: ") + CurrencyHelper::formatAmount(std::fabs(balance)) +
                                    (Money::compare(balance, 0) < 0 ? QStringLiteral(" (مدين)") : QString()),
                                holder);
        line->setObjectName(QStringLiteral("delete_bank_source_balance"));
        body_->addWidget(line);
    }
    body_->addStretch(1);
    // Both buttons sit outside the scrolling column and survive the rebuild, so their state is
    // brought up to date here. During a delete neither can be pressed.
    delete_->setEnabled(_canDelete());
    cancel_->setEnabled(!deleting_);
}

QCoro::Task<void> _DeleteBankSheet::_runDelete()
{
    const std::optional<Source> source = _selectedSource();
    if (!source || !_canDelete())
        co_return;
    // Closing the sheet during a wait destroys this object but not the coroutine's own locals.
    // After both waits self is tested before any member is touched.
    QPointer<_DeleteBankSheet> self(this);
    const bool hasBalance = !Money::isZero(source->balance);
    // Source and destination are copied before the dialog opens, so what the user confirms is what
    // gets written, even if the selection changes meanwhile.
    const std::optional<WalletSide> destination = _destination();
    ConfirmDialogArgs args;
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    if (hasBalance)
        args.message = kAction;
    args.details << ConfirmDetail{tx(u"المحفظة", u"Wallet", u"Cüzdan"), _bankTitleOf(source->accountId), false};
    if (hasBalance) {
        args.details << ConfirmDetail{tx(u"المبلغ", u"Amount", u"Tutar"), CurrencyHelper::formatAmount(std::fabs(source->balance)),
                                      true};
        if (destination)
            args.details << ConfirmDetail{tx(u"إلى محفظة", u"To wallet", u"Hedef cüzdan"),
                                          destination->walletKind == QLatin1String("cash")
                                              ? QStringLiteral("كاش")
                                              : _bankTitleOf(destination->accountId.value_or(QString())),
                                          false};
    }
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, kTitle, args);
    if (!confirmed || !self)
        co_return;
    // Read again after the dialog: the operator of a shared terminal may have changed meanwhile.
    if (!CashboxAccess::isManager()) {
        // deleting_ is not set yet, so after a refusal the sheet stays open with its choices and
        // buttons as they were.
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // Set before the first write and drawn at once: the buttons go grey, and _canDelete() turns
    // down a second run while this one waits.
    deleting_ = true;
    _body();
    // The error is only stored in the handler, so the check that the sheet still exists comes
    // before success and failure alike are shown.
    std::optional<QString> failure;
    try {
        WalletTransferService transfers;
        // A balance implies a destination here, because _canDelete() returned true with the same
        // source and nothing was awaited before the copy. That is what lets *destination be read
        // without another test.
        if (hasBalance)
            co_await transfers.transferAndRemove(*destination, organizationId_, source->bankId, source->balance,
                                                 source->accountId, userId_);
        else
            co_await transfers.deactivateBankPivot(source->accountId, organizationId_);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        startDetached(AppSnackBar::danger(QStringLiteral("تعذر الحذف: ") + *failure, std::nullopt, this), this);
        // Cleared before _body(), which reads it to enable the buttons again for another try.
        deleting_ = false;
        _body();
        co_return;
    }
    startDetached(AppSnackBar::success(QStringLiteral("تم حذف البنك"), std::nullopt, this), this);
    // The true travels through closedWithTrue() to the caller of open().
    ModalLayer::close(this, true);
}
