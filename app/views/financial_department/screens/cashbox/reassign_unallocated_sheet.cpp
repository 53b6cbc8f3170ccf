/*
 * Shows a sheet listing an organization's selected banks and moves the unallocated balance to the
 * one the user picks. The static open() shows the sheet and resumes with its outcome; the
 * constructor builds the fixed frame, then starts _load(). Loading and picking change the member
 * state, and _body() redraws the middle column and the buttons from it, so state is set first and
 * drawn after. _save() runs the move and closes the sheet with true, while a failure leaves it
 * open for another try.
 */
#include "views/financial_department/screens/cashbox/reassign_unallocated_sheet.h"

#include "core/helper/bank_account_label.h"
#include "core/utils/detach.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

_ReassignUnallocatedSheet::_ReassignUnallocatedSheet(QString organizationId, QString currencySign, double amount, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), currencySign_(std::move(currencySign)), amount_(amount)
{
    setObjectName(QStringLiteral("_ReassignUnallocatedSheet"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    column->addWidget(CashboxWidgets::bold(QStringLiteral("⇄ حوّل رصيد «أخرى» إلى بنك"), this, QStringLiteral("reassign_title")));
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("الرصيد الحالي: "), this));
    line->addWidget(CashboxWidgets::balance(amount_, true, QLatin1Char(' ') + currencySign_, this, QStringLiteral("reassign_amount")));
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(CashboxWidgets::scrollingColumn(this, &body_), 1);
    auto *buttons = new QHBoxLayout;
    cancel_ = new QPushButton(CashboxTexts::kCancel, this);
    cancel_->setObjectName(QStringLiteral("reassign_cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
    buttons->addWidget(cancel_, 1);
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("reassign_confirm"));
    connect(confirm_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    buttons->addWidget(confirm_, 2);
    column->addLayout(buttons);
    // Comes after both buttons exist, because _body() ends in renderButtons(), which dereferences
    // them and gives confirm_ its first text. It also puts the spinner up before _load() starts.
    _body();
    startDetached(_load(), this);
}

QCoro::Task<bool> _ReassignUnallocatedSheet::open(QWidget *context, QString organizationId, QString currencySign, double amount)
{
    // The builder captures its values by copy, so it does not depend on this call's parameters
    // when the sheet is built.
    return CashboxWidgets::closedWithTrue(AppSheet::show(context, [organizationId, currencySign, amount] {
        return static_cast<QWidget *>(new _ReassignUnallocatedSheet(organizationId, currencySign, amount));
    }));
}

QCoro::Task<void> _ReassignUnallocatedSheet::_load()
{
    // The sheet can be closed while the banks are being read; self turns null then, and no member
    // may be touched after the await.
    QPointer<_ReassignUnallocatedSheet> self(this);
    const Result<QList<BankModel>> loaded = co_await banks_.getSelectedBanks(organizationId_);
    if (!self)
        co_return;
    if (!loaded) {
        error_ = loaded.failure().message();
    } else {
        options_.clear();
        // A bank without an account id is still offered, with an empty accountId that _save()
        // later turns into no account.
        for (const BankModel &bank : loaded.value())
            options_ << _ReassignBankOption{bank.organizationBankId.value_or(QString()), bank.title,
                                            BankAccountLabel::displayName(bank.accountHolder, bank.title, bank.label),
                                            BankAccountLabel::subtitle(bank.accountHolder, bank.accountNumber, bank.label)};
    }
    loading_ = false;
    _body();
}

// Redraws the column for one of four states. The order matters: a failed load leaves options_
// empty too, so error_ is tested before the empty list, or a failure would read as having no
// banks.
void _ReassignUnallocatedSheet::_body()
{
    clearLayout(body_);
    QWidget *holder = body_->parentWidget();
    if (loading_) {
        body_->addWidget(CashboxWidgets::spinner(holder, QStringLiteral("reassign_loading")), 0, Qt::AlignCenter);
    } else if (error_) {
        auto *error = new QLabel(CashboxTexts::kLoadFailed + *error_, holder);
        error->setObjectName(QStringLiteral("reassign_error"));
        error->setWordWrap(true);
        body_->addWidget(error);
    } else if (options_.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("لا توجد بنوك مفعّلة. أضف بنكاً أولاً ثم أعد المحاولة."), holder);
        empty->setObjectName(QStringLiteral("reassign_empty"));
        empty->setWordWrap(true);
        body_->addWidget(empty);
    } else {
        for (const _ReassignBankOption &option : options_) {
            // Matched by account id and not by title, so two accounts with the same bank title are
            // told apart.
            const bool on = selectedAccountId_ && *selectedAccountId_ == option.accountId;
            auto *tile = new QPushButton(holder);
            tile->setObjectName(QStringLiteral("reassign_option_") + option.accountId);
            tile->setCheckable(true);
            // A checkable button toggles itself on click, but each click also rebuilds the tiles
            // from the selection, so clicking the chosen tile again leaves it chosen.
            tile->setChecked(on);
            tile->setFlat(true);
            auto *row = new QHBoxLayout(tile);
            row->addWidget(new QLabel(on ? QStringLiteral("◉") : QStringLiteral("○"), tile));
            auto *texts = new QVBoxLayout;
            texts->addWidget(CashboxWidgets::bold(option.display, tile));
            if (!option.subtitle.isEmpty())
                texts->addWidget(new QLabel(option.subtitle, tile));
            row->addLayout(texts, 1);
            tile->setMinimumHeight(option.subtitle.isEmpty() ? 40 : 56);
            connect(tile, &QPushButton::clicked, this, [this, option] { select(option); });
            body_->addWidget(tile);
        }
    }
    body_->addStretch(1);
    renderButtons();
}

void _ReassignUnallocatedSheet::renderButtons()
{
    confirm_->setText(saving_ ? QStringLiteral("…") : QStringLiteral("تأكيد التحويل"));
    confirm_->setEnabled(selectedBankTitle_.has_value() && !saving_);
    cancel_->setEnabled(!saving_);
}

void _ReassignUnallocatedSheet::select(const _ReassignBankOption &option)
{
    // Both fields are copied before _body() clears the tiles, since option belongs to the click
    // handler of one of them.
    selectedAccountId_ = option.accountId;
    selectedBankTitle_ = option.bankTitle;
    _body();
}

QCoro::Task<void> _ReassignUnallocatedSheet::_save()
{
    // Confirm is disabled in both cases, but _save() is public and can be called without the
    // button.
    if (!selectedBankTitle_ || saving_)
        co_return;
    QPointer<_ReassignUnallocatedSheet> self(this);
    // The operator of a shared terminal may have changed since the sheet opened.
    if (!CashboxAccess::isManager()) {
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // Set before the first await, so a second call during the move returns at the guard above.
    saving_ = true;
    renderButtons();
    // The tiles stay clickable during the move, so this copy keeps the success message naming the
    // bank that was sent.
    const QString title = *selectedBankTitle_;
    std::optional<QString> account;
    if (selectedAccountId_ && !selectedAccountId_->isEmpty())
        account = *selectedAccountId_;
    int moved = 0;
    std::optional<QString> failure;
    try {
        moved = co_await banks_.reassignUnallocatedTo(organizationId_, title, account);
    } catch (const std::exception &e) {
        // Kept as text so that the closed-sheet check comes before any handling of the failure.
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        startDetached(AppSnackBar::danger(CashboxTexts::kSaveFailed + *failure, std::nullopt, this), this);
        // The selection is kept, so confirming again repeats the same move.
        saving_ = false;
        renderButtons();
        co_return;
    }
    // Zero moved entries is not a failure: the message differs, but the sheet still closes with
    // true.
    startDetached(AppSnackBar::success(moved == 0 ? QStringLiteral("لا توجد حركات في «أخرى» للتحويل")
                                                  : QStringLiteral("تم تحويل ") + QString::number(moved) +
                                                        QStringLiteral(" حركة إلى ") + title,
                                       std::nullopt, this),
                  this);
    // saving_ stays true on this path, which keeps both buttons disabled until the sheet is gone.
    ModalLayer::close(this, true);
}
