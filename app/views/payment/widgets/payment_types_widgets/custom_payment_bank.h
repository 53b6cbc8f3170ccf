#pragma once

#include "views/payment/widgets/payment_types_widgets/payment_section_base.h"

#include <QPointer>

#include <functional>
#include <optional>

class BankDropdownField;
class BanksController;
class QVBoxLayout;
class VisaPaymentToggle;
struct BankPick;

// The bank-transfer section: the wallet or bank number, the pharmacy's bank account, the Visa
// switch while the chosen bank accepts Visa, amount, discount, remaining and notes. The form owns
// the Visa flag; the section shows it and reports changes.
class CustomPaymentBank : public PaymentSectionBase {
    Q_OBJECT
public:
    struct Args {
        QLineEdit *amount = nullptr;
        QLineEdit *discount = nullptr;
        QLineEdit *notes = nullptr;
        QLineEdit *transferBank = nullptr;   // receives the picked bank's title
        QLineEdit *walletOrNumber = nullptr;
        QLineEdit *currentBalance = nullptr;
        QLineEdit *remaining = nullptr;
        std::optional<QString> pickerLabel;  // narrow layout only
        bool isVisa = false;
        std::function<void(bool)> onVisaChanged;
        std::function<void(const QString &)> onBankPicked;
    };
    explicit CustomPaymentBank(Args args, QWidget *parent = nullptr);

    bool acceptsVisa() const { return acceptsVisa_; }
    bool _acceptsVisa(const QString &title) const;
    void _onBankPicked(const BankPick &pick);
    // The form's Visa flag changed: the switch shows it.
    void setVisa(bool value);
    VisaPaymentToggle *visaToggle() const { return visa_; }
    BankDropdownField *picker() const { return picker_; }

private:
    void showVisa();

    Args args_;
    QPointer<BanksController> banks_;
    bool acceptsVisa_ = false;
    BankDropdownField *picker_ = nullptr;
    QWidget *visaSlot_ = nullptr;
    QVBoxLayout *visaLayout_ = nullptr;
    VisaPaymentToggle *visa_ = nullptr;
};
