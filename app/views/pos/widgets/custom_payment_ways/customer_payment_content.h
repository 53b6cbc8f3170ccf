#pragma once

#include "core/widgets/custom_one_select_dropdown.h"
#include "models/shared/party_option.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class CustomLabeledDropDown;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
struct BankPick;

// What the customer-account panel reports to the checkout dialog.
struct CustomerPaymentValues {
    std::optional<QString> customerId;
    double paymentAmount = 0;
    double discount = 0;
    std::optional<QString> paymentType;
    std::optional<QString> bankNumber;
    std::optional<QString> bankName;
    std::optional<QString> receivingBankName;
    std::optional<QString> transferOrganizationBankId;
    std::optional<QString> receivingOrganizationBankId;
    std::optional<QString> bankTransferDate;
    std::optional<QString> notes;
    bool isVisa = false;
};

// The row of recent customers above the customer picker: chips with initials and limit badges.
class RecentCustomersRow : public QWidget {
    Q_OBJECT
public:
    RecentCustomersRow(QStringList names, QString selected, QList<std::optional<PickerBadge>> badges, QColor accent,
                       QColor tint, std::function<void(int)> onSelect, QWidget *parent = nullptr);
    static QString _initials(const QString &name);
};

// The checkout's customer-account mode: the customer (picker, recent row, add), the balance, the
// amount paid now with cash or bank details, the remaining amount, the credit-limit note and notes.
// It reports its values through onChanged; the dialog saves the values last reported.
class CustomerPaymentContent : public QWidget {
    Q_OBJECT
public:
    struct Args {
        double total = 0;
        QString organizationId;
        std::function<void(const CustomerPaymentValues &)> onChanged;
        std::optional<QString> initialCustomerId;
        QColor accent;
        QColor accentTint;
        bool creditLimitDisplay = true;
    };
    explicit CustomerPaymentContent(Args args, QWidget *parent = nullptr);
    ~CustomerPaymentContent() override;

    // The badge of a customer with this balance and limit on an invoice of total.
    static std::optional<PickerBadge> _ceilingBadge(bool display, std::optional<double> balance, std::optional<double> limit,
                                                    double total);
    // The credit-limit note's text and whether it is over the limit (none without a note).
    static std::optional<std::pair<QString, bool>> _creditLimitNote(bool display, double limit, double balance, double value);

    QCoro::Task<void> _loadCustomers();
    // Chooses the customer at a position of the full list.
    QCoro::Task<void> _onCustomerSelected(int index);
    void _handleAmountChange();
    void _onSelectSubPayment(int sub);
    void _clearBankFields();
    void _onTransferBankPicked(const BankPick &pick);
    void _onReceivingBankPicked(const BankPick &pick);
    void _onVisaChanged(bool on);
    QCoro::Task<void> _selectTransferDate();
    QCoro::Task<void> _openAddCustomerDialog();
    void _openLastTransactions();
    CustomerPaymentValues values() const;

    QList<PartyOption> customers;
    QList<PartyOption> recent;
    QString selectedLabel;
    std::optional<QString> selectedCustomerId;
    bool hasPayment = false;
    int subPayment = 0;
    bool isVisa = false;
    bool receivingAcceptsVisa = false;
    std::optional<QString> transferOrganizationBankId;
    std::optional<QString> receivingOrganizationBankId;
    QDateTime transferDate;
    double limit = 0;
    double balance = 0;
    double noteValue = 0;

    QLineEdit *cashAmountController = nullptr;
    QPlainTextEdit *cashNotesController = nullptr;
    QLineEdit *currentBalanceController = nullptr;
    QLineEdit *remainingBalanceController = nullptr;
    QLineEdit *bankWalletNumberController = nullptr;
    QLineEdit *transferBankController = nullptr;
    QLineEdit *receivingBankController = nullptr;
    QLineEdit *transferDateController = nullptr;

private:
    void _notifyParent();
    void _refreshCreditLimitNote(double remaining);
    void rebuildPickers();
    void redraw();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Args args_;
    bool loadingSelection_ = false;
    QVBoxLayout *pickersSlot_ = nullptr;
    QWidget *pickers_ = nullptr;
    QPushButton *lastTransactions_ = nullptr;
    QWidget *subButtons_ = nullptr;
    QPushButton *subCash_ = nullptr;
    QPushButton *subBank_ = nullptr;
    QWidget *bankFields_ = nullptr;
    QWidget *visaSlot_ = nullptr;
    QLabel *note_ = nullptr;
};
