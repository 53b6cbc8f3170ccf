/*
 * Shows the pharmacy's bank accounts as a drop-down, or as a tappable box when there is nothing to
 * list. The form's line edit holds the chosen title, while the field keeps the account's id beside
 * it. A pick updates both, reports to the callback and queues a rebuild; a change of the
 * controller's account list rebuilds the control as well. Each rebuild derives the entries and the
 * shown one afresh from those two values.
 */
#include "views/financial_department/widgets/bank_dropdown_field.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "core/helper/bank_account_label.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "views/payment/widgets/bank_required_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

BankDropdownField::BankDropdownField(QLineEdit *controller, QString label, QString hint,
                                     std::function<void(const BankPick &)> onPick, QWidget *parent)
    : QWidget(parent), controller_(controller), label_(std::move(label)), hint_(std::move(hint)), onPick_(std::move(onPick))
{
    setObjectName(QStringLiteral("BankDropdownField"));
    selectedOrganizationBankId_.reset();
    // Without a registered banks controller the field lists no accounts.
    banks_ = BanksController::started();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    labelWidget_ = new QLabel(label_, this);
    labelWidget_->setObjectName(QStringLiteral("bankDropdownLabel"));
    QFont f = labelWidget_->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    labelWidget_->setFont(f);
    column_->addWidget(labelWidget_);
    // The selection survives this rebuild, as it lives in the line edit and the stored id and not
    // in the control.
    if (banks_)
        connect(&banks_->selectedBanks, &ObservableBase::changed, this, [this] { _build(); });
    _build();
}

QString BankDropdownField::displayName(const BankModel &bank)
{
    return BankAccountLabel::displayName(bank.accountHolder, bank.title, bank.label);
}

// With accounts A and B and the text "Old", the list is Old, A, B; with the text "a" it is just A,
// B, as case is ignored. A text without any accounts still yields one entry, so the drop-down is
// shown and not the box.
QList<BankModel> BankDropdownField::_accounts() const
{
    QList<BankModel> accounts = banks_ ? banks_->selectedBanks.get() : QList<BankModel>();
    const QString typed = controller_ ? controller_->text().trimmed() : QString();
    if (typed.isEmpty())
        return accounts;
    for (const BankModel &a : accounts)
        if (sameText(displayName(a), typed) || sameText(a.title, typed))
            return accounts;
    // A title kept from earlier stays selectable even when it names no account.
    BankModel madeUp;
    madeUp.title = typed;
    accounts.prepend(madeUp);
    return accounts;
}

// The id goes first because the line edit keeps only the bank's title, which two accounts can
// share: after picking the second account of a bank, the title alone would find the first. An id
// that is not in the list falls through to the text, and an empty result means nothing is
// selected.
QString BankDropdownField::_selectedDisplay(const QList<BankModel> &list) const
{
    if (selectedOrganizationBankId_ && !selectedOrganizationBankId_->isEmpty())
        for (const BankModel &b : list)
            if (b.organizationBankId == selectedOrganizationBankId_)
                return displayName(b);
    const QString text = controller_ ? controller_->text().trimmed() : QString();
    if (text.isEmpty())
        return QString();
    for (const BankModel &b : list)
        if (sameText(displayName(b), text) || sameText(b.title, text))
            return displayName(b);
    return text;
}

// Replaces the control under the label. The old one is hidden at once but deleted later, since
// events for it may still be under way. Both typed pointers are cleared first, so that just the
// one for the new control is set.
void BankDropdownField::_build()
{
    if (control_) {
        column_->removeWidget(control_);
        control_->hide();
        control_->deleteLater();
    }
    selectBox_ = nullptr;
    dropdown_ = nullptr;
    control_ = _buildStaticDropdown(_accounts());
    column_->addWidget(control_);
}

QWidget *BankDropdownField::_buildStaticDropdown(const QList<BankModel> &list)
{
    if (list.isEmpty()) {
        CustomContainer::Args args;
        args.hint = hint_;
        args.onTap = [this] { startDetached(BankRequiredDialog::show(this), this); };
        selectBox_ = new CustomContainer(args, this);
        selectBox_->setObjectName(QStringLiteral("bankDropdownSelectBox"));
        return selectBox_;
    }
    QStringList items;
    for (const BankModel &b : list)
        items << displayName(b);
    const QString shown = _selectedDisplay(list);
    CustomOneSelectDropdown::Options options;
    options.hint = hint_;
    dropdown_ = new CustomOneSelectDropdown([this](const QString &text) { _onPicked(text); }, items,
                                            shown.isEmpty() ? std::nullopt : std::optional<QString>(shown), options, this);
    dropdown_->setObjectName(QStringLiteral("bankDropdown"));
    return dropdown_;
}

// Looks the display text up among the current entries. A match stores its id and writes its title
// to the line edit; without one the id is cleared, the text itself is written, and the pick
// reports no account and no Visa.
void BankDropdownField::_onPicked(const QString &display)
{
    const QList<BankModel> list = _accounts();
    std::optional<BankModel> found;
    for (const BankModel &b : list)
        if (displayName(b) == display) {
            found = b;
            break;
        }
    selectedOrganizationBankId_ = found ? found->organizationBankId : std::nullopt;
    if (controller_)
        controller_->setText(found ? found->title : display);
    // Filled before the callback runs, which gets its own values and comes as the last step.
    const BankPick pick{found ? found->organizationBankId : std::nullopt, found ? found->acceptsVisa : false};
    // Rebuilt after the drop-down's own handler has returned.
    QMetaObject::invokeMethod(this, [this] { _build(); }, Qt::QueuedConnection);
    if (onPick_)
        onPick_(pick);
}
