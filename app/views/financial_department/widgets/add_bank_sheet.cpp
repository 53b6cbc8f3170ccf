/*
 * Runs the bottom sheet that collects new bank accounts and writes them in one call. The
 * constructor draws a spinner and starts load(), which stores the bank list and calls render() to
 * build one block per bank. After that the blocks stay in place: a tick or a keystroke goes
 * through renderState(), which only adjusts texts, colours and visibility. The set of ticked banks
 * and the map of drafts are the shared state, and canSave() derives the Save button from them.
 * save() gathers the ticked drafts and closes the sheet only when the write went through.
 */
#include "views/financial_department/widgets/add_bank_sheet.h"

#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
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
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The pointers are tested first because a bank whose fields were not built has a default draft
// with three null pointers; such a draft counts as incomplete. The holder is optional and not
// asked here. A name "Main" with a number of two spaces is incomplete, since the number trims to
// nothing.
bool _AccountDraft::complete() const
{
    return name && number && !name->text().trimmed().isEmpty() && !number->text().trimmed().isEmpty();
}

AddBankSheet::AddBankSheet(QString organizationId, QString title, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), title_(std::move(title))
{
    setObjectName(QStringLiteral("AddBankSheet"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QLabel(QStringLiteral("🏦 ") + title_, this);
    head->setObjectName(QStringLiteral("add_bank_title"));
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    column->addWidget(head);
    auto *intro = new QLabel(QStringLiteral("اختر بنكاً أو أكثر، وعبّئ بيانات كل حساب تحت بنكه."), this);
    intro->setWordWrap(true);
    // The sheet's own lines are Arabic in every language; its title and Save follow the language.
    markArabicInEveryLanguage(intro);
    column->addWidget(intro);
    // Hands back the layout inside the scroll area through bodyLayout_, which render() fills and
    // clears. The stretch of 1 gives the list the spare height, so the buttons below stay in view.
    column->addWidget(CashboxWidgets::scrollingColumn(this, &bodyLayout_), 1);
    auto *buttons = new QHBoxLayout;
    cancel_ = new QPushButton(CashboxTexts::kCancel, this);
    cancel_->setObjectName(QStringLiteral("add_bank_cancel"));
    markArabicInEveryLanguage(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
    buttons->addWidget(cancel_, 1);
    // Created without a text: renderState() writes it, as it depends on the number of ticks and on
    // a running save.
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("add_bank_save"));
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(save(), this); });
    buttons->addWidget(save_, 2);
    column->addLayout(buttons);
    // Needs bodyLayout_, save_ and cancel_ to exist, because render() ends in renderState(), which
    // writes to both buttons.
    render();
    // Comes last because a QCoro task starts running at the call, up to its first suspension; if
    // the list is there at once, load() renders again before the constructor returns.
    startDetached(load(), this);
}

QCoro::Task<bool> AddBankSheet::open(QWidget *context, QString organizationId, QString title)
{
    // The builder copies both strings, so it does not depend on this function's parameters when
    // the sheet calls it.
    return CashboxWidgets::closedWithTrue(AppSheet::show(context, [organizationId, title] {
        return static_cast<QWidget *>(new AddBankSheet(organizationId, title));
    }));
}

QCoro::Task<void> AddBankSheet::load()
{
    // The sheet can be closed while the list is being read. Results therefore go into locals, and
    // members are touched only after the pointer has been tested.
    QPointer<AddBankSheet> self(this);
    std::optional<QString> failure;
    QList<BankPickOption> banks;
    try {
        CashboxService cashbox;
        banks = co_await cashbox.availableBanksForPick(organizationId_);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    banks_ = banks;
    loadError_ = failure;
    loading_ = false;
    render();
}

// Inserts an empty draft when the bank has none, which is why render() uses it to store the
// fields. renderState(), canSave() and save() read with value() instead, which adds nothing to the
// map.
_AccountDraft &AddBankSheet::draftFor(const QString &bankId)
{
    return drafts_[bankId];
}

// Rebuilds the whole body; it runs once for the spinner and once when load() is done. The order of
// the cases matters: while loading the bank list is still empty, and after a failure it is empty
// too, so both are tested before the "no banks" text.
void AddBankSheet::render()
{
    clearLayout(bodyLayout_);
    QWidget *body = bodyLayout_->parentWidget();
    if (loading_) {
        bodyLayout_->addWidget(CashboxWidgets::spinner(body, QStringLiteral("add_bank_loading")), 0, Qt::AlignCenter);
    } else if (loadError_) {
        auto *error = new QLabel(CashboxTexts::kLoadFailed + *loadError_, body);
        error->setObjectName(QStringLiteral("add_bank_error"));
        error->setWordWrap(true);
        markArabicInEveryLanguage(error);
        bodyLayout_->addWidget(error);
    } else if (banks_.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("لا توجد بنوك في القائمة"), body);
        empty->setObjectName(QStringLiteral("add_bank_empty"));
        markArabicInEveryLanguage(empty);
        bodyLayout_->addWidget(empty);
    } else {
        for (const BankPickOption &bank : banks_) {
            auto *block = new QFrame(body);
            block->setObjectName(QStringLiteral("add_bank_block_") + bank.bankId);
            auto *blockColumn = new QVBoxLayout(block);
            auto *header = new QPushButton(block);
            header->setObjectName(QStringLiteral("add_bank_header_") + bank.bankId);
            header->setFlat(true);
            header->setProperty("title", bank.title);
            markShowsData(header);
            // A copy of its own for the click handler, which lives longer than the loop's
            // reference to the bank.
            const QString id = bank.bankId;
            connect(header, &QPushButton::clicked, this, [this, id] { toggle(id); });
            blockColumn->addWidget(header);
            if (bank.existingAccountCount > 0) {
                // One account takes the singular word, two or more the plural: a count of 1 reads
                // "1 حساب", a count of 3 "3 حسابات".
                auto *badge = new QLabel(QString::number(bank.existingAccountCount) + QLatin1Char(' ') +
                                             (bank.existingAccountCount == 1 ? QStringLiteral("حساب") : QStringLiteral("حسابات")),
                                         block);
                badge->setObjectName(QStringLiteral("add_bank_badge"));
                markArabicInEveryLanguage(badge);
                blockColumn->addWidget(badge);
            }
            // The fields are built for ticked and unticked banks alike; renderState() shows or
            // hides them, so what was typed survives an untick.
            auto *fields = new QWidget(block);
            fields->setObjectName(QStringLiteral("add_bank_fields"));
            markArabicInEveryLanguage(fields);
            auto *fieldColumn = new QVBoxLayout(fields);
            auto *hint = new QLabel(fields);
            hint->setObjectName(QStringLiteral("add_bank_hint"));
            hint->setWordWrap(true);
            if (bank.existingAccountCount > 0) {
                hint->setText(QStringLiteral("عندك ") + QString::number(bank.existingAccountCount) +
                              QStringLiteral(" حساب في هذا البنك — سمِّ الحساب الجديد حتى يميّزه الموظف عند التحويل."));
                hint->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(ColorsManager::warningOrange())));
            } else {
                hint->setText(QStringLiteral("يظهر للموظف عند اختيار البنك، مثل: الحساب الرئيسي، حساب الرواتب."));
            }
            fieldColumn->addWidget(hint);
            // This reference points into the hash and is used only within this pass, because the
            // next bank's insertion may move the entries.
            _AccountDraft &draft = draftFor(id);
            // Takes the draft's pointer by reference, so the new line edit is stored in the draft,
            // where complete() and save() read it. A text already held by the slot is read before
            // the slot is replaced.
            const auto field = [&](QLineEdit *&slot, const QString &name, const QString &label, const QString &placeholder) {
                fieldColumn->addWidget(new QLabel(label, fields));
                const QString kept = slot ? slot->text() : QString();
                slot = new QLineEdit(fields);
                slot->setObjectName(name);
                slot->setPlaceholderText(placeholder);
                slot->setText(kept);
                // Each edit can complete or break the draft, so the warning line and the Save
                // button are worked out again.
                connect(slot, &QLineEdit::textChanged, this, [this] { renderState(); });
                fieldColumn->addWidget(slot);
            };
            field(draft.name, QStringLiteral("add_bank_name"), QStringLiteral("اسم الحساب *"), QStringLiteral("مثال: الحساب الرئيسي"));
            field(draft.holder, QStringLiteral("add_bank_holder"), QStringLiteral("صاحب الحساب (اختياري)"), QStringLiteral("مثال: أحمد"));
            field(draft.number, QStringLiteral("add_bank_number"), QStringLiteral("رقم الحساب *"),
                  QStringLiteral("مطلوب — يمنع إضافة نفس الحساب مرتين"));
            auto *incomplete = new QLabel(QStringLiteral("أدخل اسم الحساب ورقمه للمتابعة."), fields);
            incomplete->setObjectName(QStringLiteral("add_bank_incomplete"));
            incomplete->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(ColorsManager::errorRed())));
            fieldColumn->addWidget(incomplete);
            blockColumn->addWidget(fields);
            bodyLayout_->addWidget(block);
        }
    }
    bodyLayout_->addStretch(1);
    renderState();
}

// Brings the existing widgets in line with ticks, drafts and the saving flag without creating any,
// so typed text and the cursor stay. Blocks are found by the object names render() gave them;
// during loading there are no banks, and only the buttons are updated.
void AddBankSheet::renderState()
{
    QWidget *body = bodyLayout_->parentWidget();
    for (const BankPickOption &bank : banks_) {
        auto *block = body->findChild<QFrame *>(QStringLiteral("add_bank_block_") + bank.bankId);
        if (!block)
            continue;
        const bool on = ticked_.contains(bank.bankId);
        if (auto *header = block->findChild<QPushButton *>(QStringLiteral("add_bank_header_") + bank.bankId))
            header->setText((on ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + bank.title);
        // The selector names this one frame. A plain QFrame rule would also draw the border around
        // the labels inside, as QLabel derives from QFrame.
        block->setStyleSheet(on ? QStringLiteral("QFrame#%1{background:%2;border:2px solid %3;border-radius:10px;}")
                                      .arg(block->objectName(), CashboxLook::colorCss(ColorsManager::brandBlue(), 0.08),
                                           CashboxLook::colorCss(ColorsManager::brandBlue()))
                                : QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:10px;}")
                                      .arg(block->objectName(), CashboxLook::colorCss(ColorsManager::grayLight300())));
        auto *fields = block->findChild<QWidget *>(QStringLiteral("add_bank_fields"));
        // Has to be read before setVisible() below changes it. Asking relative to the block gives
        // the fields' own state even while the sheet is not on screen.
        const bool wasHidden = fields && !fields->isVisibleTo(block);
        if (fields)
            fields->setVisible(on);
        // A copy of the pointers; a bank without an entry gives null ones, hence the test of
        // draft.name before the focus is set.
        const _AccountDraft draft = drafts_.value(bank.bankId);
        if (auto *incomplete = block->findChild<QLabel *>(QStringLiteral("add_bank_incomplete")))
            incomplete->setVisible(on && !draft.complete());
        // Only the change from hidden to shown moves the focus. This method also runs on each
        // keystroke, and without the test typing the account number would throw the cursor back to
        // the name.
        if (on && wasHidden && draft.name)
            draft.name->setFocus();
    }
    // The count appears from two ticks on: one tick gives "Save", three give "Save (3)". A running
    // save shows only the dots.
    const int n = int(ticked_.size());
    save_->setText(saving_ ? QStringLiteral("…")
                           : tx(u"حفظ", u"Save", u"Kaydet") + (n >= 2 ? QStringLiteral(" (%1)").arg(n) : QString()));
    save_->setEnabled(canSave());
    cancel_->setEnabled(!saving_);
}

// Changes the tick and refreshes the blocks in place; a full render() is not needed.
void AddBankSheet::toggle(const QString &bankId)
{
    if (ticked_.contains(bankId))
        ticked_.remove(bankId); // the entry stays for a later tick
    else
        ticked_.insert(bankId);
    renderState();
}

// Every ticked bank must be complete: with two ticked and one number blank, the answer is false.
// Drafts of unticked banks are not looked at, so a half-filled one does not block the save.
bool AddBankSheet::canSave() const
{
    if (saving_ || ticked_.isEmpty())
        return false;
    for (const QString &id : ticked_)
        if (!drafts_.value(id).complete())
            return false;
    return true;
}

QCoro::Task<void> AddBankSheet::save()
{
    if (ticked_.isEmpty() || !canSave())
        co_return;
    QPointer<AddBankSheet> self(this);
    // Adding accounts is for managers: read the role at the moment of writing (a shared terminal's
    // operator can change while the sheet is open).
    if (!CashboxAccess::isManager()) {
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // Set before the write suspends, so that canSave() refuses a second save and both buttons are
    // disabled meanwhile. The role check stands above it, so a denial leaves the sheet usable.
    saving_ = true;
    renderState();
    QList<NewBankAccount> picks;
    // Walks the bank list and not the set of ticks, because a QSet has no fixed order; the
    // accounts are passed on in the order shown.
    for (const BankPickOption &bank : banks_) {
        if (!ticked_.contains(bank.bankId))
            continue;
        const _AccountDraft draft = drafts_.value(bank.bankId);
        NewBankAccount pick;
        pick.bankId = bank.bankId;
        // The field pointers can be used untested: canSave() has found name and number in each
        // ticked draft, and render() creates the holder together with them.
        pick.label = draft.name->text();
        pick.accountHolder = draft.holder->text();
        pick.accountNumber = draft.number->text();
        picks << pick;
    }
    std::optional<QString> failure;
    try {
        CashboxService cashbox;
        co_await cashbox.pickBanks(picks, organizationId_);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // On success saving_ stays true, so the buttons remain disabled while the sheet closes. Only a
    // failure clears it, which keeps the entries and allows another attempt.
    if (!failure) {
        ModalLayer::close(this, true);
        co_return;
    }
    saving_ = false;
    renderState();
    startDetached(AppSnackBar::danger(CashboxTexts::kSaveFailed + *failure, std::nullopt, this), this);
}
