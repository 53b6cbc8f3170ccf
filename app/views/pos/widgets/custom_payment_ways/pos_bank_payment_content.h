#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BanksController;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct BankPick;

// What is wrong with a cash part of a bank payment; none means acceptable.
enum class CashPartIssue { missing, tooHigh };

// The checkout's bank mode: payer's number, the receiving bank, transfer date, the Visa switch while
// that bank accepts Visa, the part paid in cash with its split line, and notes. Every field and flag
// belongs to the checkout dialog; this panel lays them out and reacts to a bank pick and the cash part.
class PosBankPaymentContent : public QWidget {
    Q_OBJECT
public:
    struct Args {
        double total = 0;
        QPlainTextEdit *notes = nullptr;
        QLineEdit *number = nullptr;
        QLineEdit *receivingBank = nullptr;
        QLineEdit *transferDate = nullptr;
        std::function<void()> onTransferDateTap;
        bool isVisa = false;
        std::function<void(bool)> onVisaChanged;
        std::function<void(const QString &)> onReceivingBankPicked;
        bool cashPartOn = false;
        std::function<void(bool)> onCashPartToggled;
        QLineEdit *cashPart = nullptr;
        // Where the borrowed fields go back to when the panel goes.
        QWidget *fieldHome = nullptr;
    };
    explicit PosBankPaymentContent(Args args, QWidget *parent = nullptr);
    ~PosBankPaymentContent() override;

    static std::optional<CashPartIssue> cashPartIssue(const QString &text, double total);
    // The message under the cash amount for an issue, in the active language.
    static QString cashPartMessage(CashPartIssue issue);
    // The form check of the dialog: the message of the cash part's issue while the switch is on.
    std::optional<QString> validate() const;

    bool acceptsVisa() const { return acceptsVisa_; }
    void _onReceivingBankPicked(const BankPick &pick);
    void _onCashPartChanged();
    void _toggleCashSplit(bool on);
    // The dialog's flags changed (Visa or the cash-part switch): the panel redraws from them.
    void setFlags(bool isVisa, bool cashPartOn);
    // A new cash-part field: the listener moves to it.
    void setCashPartField(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    Args args_;
    QPointer<QWidget> home_;
    QList<QPointer<QWidget>> borrowed_;
    QPointer<BanksController> banks_;
    bool acceptsVisa_ = false;
    QMetaObject::Connection cashListener_;
    QWidget *visaSlot_ = nullptr;
    QWidget *cashBox_ = nullptr;
    QWidget *cashFields_ = nullptr;
    QLabel *cashError_ = nullptr;
    QLabel *split_ = nullptr;
    class QCheckBox *cashSwitch_ = nullptr;
    class VisaPaymentToggle *visa_ = nullptr;
};
