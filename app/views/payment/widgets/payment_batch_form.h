#pragma once

#include "models/payment/payment.h"
#include "models/shared/party_option.h"
#include "views/payment/widgets/party_payment_confirm.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CustomLabeledDropDown;
class CustomOneSelectDropdown;
class FormSmallActionsBtns;
class LabeledTextField;
class PaymentController;
class PaymentDateChip;
class PaymentSectionBase;
class QEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the customer and supplier payment forms share: the party picker, the document number, the
// payment type with its section, the payment date for those allowed to back-date, the checks of a
// save, the confirmation, the controller call and the clearing after a save.
class PaymentBatchForm : public QWidget {
    Q_OBJECT
public:
    ~PaymentBatchForm() override;

    // The form's text controllers: it owns them and lends them to the sections.
    QLineEdit *cashAmountController, *cashDiscountController, *cashNotesController;
    QLineEdit *checkNumberController, *checkHolderNameController, *checkAmountController, *checkDiscountController,
        *checkNotesController, *checkDateController, *checkBankNameController;
    QLineEdit *bankAmountController, *bankDiscountController, *bankNotesController, *bankTransferNumberController,
        *bankNameController;
    QLineEdit *currentBalanceController, *remainingBalanceController, *documentNumberController;

    QList<PartyOption> options() const { return options_; }
    std::optional<QString> selectedId() const { return selectedId_; }
    QString selectedLabel() const { return selectedLabel_; }
    QString paymentType() const { return paymentType_; }
    bool saving() const { return saving_; }
    bool backdateAllowed() const { return backdateAllowed_; }
    QDateTime paymentDate() const { return paymentDate_; }
    bool isVisa() const { return isVisa_; }
    std::optional<QString> transferAccountId() const { return transferAccountId_; }
    std::optional<QString> checkAccountId() const { return checkAccountId_; }
    std::optional<QString> checkImage() const { return checkImage_; }
    PaymentSectionBase *section() const { return section_; }
    PaymentDateChip *dateChip() const { return chip_; }
    CustomLabeledDropDown *picker() const { return picker_; }
    CustomOneSelectDropdown *typeDropdown() const { return typeDropdown_; }

    QCoro::Task<void> reloadOptions();
    QCoro::Task<void> _onPartySelected(QString label);
    void _selectPaymentType(const QString &type);
    void _setPaymentDate(const QDateTime &date);
    bool _isPaymentBackdated() const;
    QCoro::Task<void> _savePayment();
    // The cheque's own checks before the party's confirmation: false stops the save (its message said).
    QCoro::Task<bool> _chequeMayBeSaved();
    void _clearAllFields();

    // The three type texts of the active language, in the order of the choice.
    static QString bankText();
    static QString cashText();
    static QString checkText();
    // A cheque names the bank it is drawn from, and its date, when typed, reads as a day; one dated
    // further back than this is saved only once the user confirms it.
    static constexpr int kChequeLongPastMonths = 6;
    static QString chequeBankMissingText();
    static QString chequeDateUnreadableText();
    static QString chequeDateLongPastText(const QString &date);

    // The questions before a save: PartyPaymentConfirm::mayProceed unless a test replaces it.
    std::function<QCoro::Task<bool>(QWidget *, std::optional<QDateTime>, std::optional<double>, PaymentParty, QString,
                                    double, double)>
        confirm;

protected:
    PaymentBatchForm(PaymentParty party, QWidget *parent);
    // Called once by the derived form's constructor.
    void start();
    void selectParty(const QString &id, const QString &label, double balance);
    QHBoxLayout *pickerRow() const { return pickerRow_; }

    virtual QCoro::Task<QList<PartyOption>> loadOptions() = 0;
    virtual QCoro::Task<double> balanceOf(QString id) = 0;
    // Subscribes to the live count of the parties; onValue runs on each value. The returned object
    // is the subscription, a child of the form.
    virtual QObject *watchCount(std::function<void()> onValue) = 0;
    virtual QString pickerTitle() const = 0;
    virtual QString searchHint() const = 0;
    virtual QString noPartyMessage() const = 0;
    virtual std::optional<QString> bankPickerLabel() const = 0;
    virtual bool bankFieldsComplete() const = 0;
    // The controller's bank call of this party.
    virtual QCoro::Task<std::optional<Payment>> createBank(PaymentController &controller, double amount,
                                                           double discount, std::optional<QDateTime> date) = 0;
    std::optional<QString> bondNumber() const;
    // The picked party's name changed (empty when cleared).
    virtual void partyLabelChanged(const QString &) {}
    void changeEvent(QEvent *event) override;

private:
    void buildFixed();
    // The form's texts in the active language; what was typed and picked stays.
    void retranslate();
    void rebuildTypeDropdown();
    void rebuildPicker();
    void rebuildSection();
    void rebuildDateChip();
    void setSaving(bool saving);
    void onCount();
    QCoro::Task<void> _selectPaymentDate();
    std::optional<QString> readImageBase64() const;

    PaymentParty party_;
    QList<PartyOption> options_;
    std::optional<QString> selectedId_;
    QString selectedLabel_;
    QString paymentType_;
    bool saving_ = false;
    bool backdateAllowed_ = false;
    QDateTime paymentDate_;
    bool isVisa_ = false;
    std::optional<QString> transferAccountId_;
    std::optional<QString> checkAccountId_;
    std::optional<QString> checkImage_;
    QPointer<QObject> countWatch_;
    bool firstCountSeen_ = false;

    QVBoxLayout *column_ = nullptr;
    QWidget *head_ = nullptr;
    QHBoxLayout *pickerRow_ = nullptr;
    QWidget *pickerBox_ = nullptr;
    CustomLabeledDropDown *picker_ = nullptr;
    LabeledTextField *documentField_ = nullptr;
    QWidget *typeBox_ = nullptr;
    QLabel *typeLabel_ = nullptr;
    CustomOneSelectDropdown *typeDropdown_ = nullptr;
    QVBoxLayout *sectionSlot_ = nullptr;
    PaymentSectionBase *section_ = nullptr;
    QVBoxLayout *chipSlot_ = nullptr;
    PaymentDateChip *chip_ = nullptr;
    QWidget *actions_ = nullptr;
    QWidget *spinner_ = nullptr;
};
