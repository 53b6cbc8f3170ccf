#pragma once

#include "models/pos/pos_sale_records.h"
#include "views/pos/widgets/custom_payment_ways/customer_payment_content.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class PosBankPaymentContent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The cash part of a return from a sale paid partly in cash: the same share of the returned total,
// in cents; 0 when the sale had no cash part.
double splitRefundCashPart(double total, double sourcePaidCash, double sourceTotal);

// The checkout dialog of the point of sale: cash, customer account or bank, the back-dating and
// prior-refund questions, the credit-limit warning, and the sale or return written in one go.
class CustomPaymentWay : public QWidget {
    Q_OBJECT
public:
    struct Args {
        double total = 0;
        double subtotal = 0;
        double discount = 0;
        double tax = 0;
        double taxPercentage = 0;
        QList<PosInvoiceItem> lines;
        QString organizationId;
        std::optional<QString> employeeId;
        std::function<void()> onSaved;
        // Told the order id just before the write starts (the id the save then uses); the write
        // waits for the task.
        std::function<QCoro::Task<void>(const QString &orderId)> onWriting;
        bool refund = false;
        std::optional<QVariantMap> sourceInvoice;
        std::optional<QDateTime> invoiceDate;
    };
    // The writes and reads the dialog calls; tests record them instead.
    struct Calls {
        std::function<QCoro::Task<void>(PosInvoiceSave)> saveInvoice;
        std::function<QCoro::Task<void>(PosInvoiceSave, std::optional<QString>)> saveRefundInvoice;
        std::function<QCoro::Task<std::optional<QString>>(QString)> guestCustomerId;
    };
    static Calls &calls();
    static void resetCalls();

    explicit CustomPaymentWay(Args args, QWidget *parent = nullptr);
    ~CustomPaymentWay() override;

    // Shows the dialog at 40 % of a desktop window and completes when it closes.
    static QCoro::Task<void> show(QWidget *context, Args args);

    static bool _isLegacySwappedBankPair(const QString &bankName, const QString &bankNumber);
    void _applyInitialPayment();
    void _selectMode(int mode);
    // Save's click and Enter: the save runs held (Save shows busy) from here until it ends; a save
    // refused or failed gives Save back, a written one closes the dialog with Save still held.
    void _save();
    QCoro::Task<void> _onSave();
    bool _handleEnterToSave(const QKeyEvent &event);
    QCoro::Task<void> _selectInvoiceDate();
    QCoro::Task<void> _selectBankTransferDate();
    // The save call's arguments for the current mode, with the party resolved.
    PosInvoiceSave _saveArguments(const QString &customerId) const;

    const Args &args() const { return args_; }
    int mode = 0;
    bool saveUnderWay = false; // from Save's click until the save ends
    bool saving = false;       // while the sale is written: the dialog cannot be closed
    bool mayBackdate = false;
    QDate invoiceDay;
    QLineEdit *bankWalletController = nullptr;
    QLineEdit *bankReceivingNameController = nullptr;
    QLineEdit *bankTransferDateController = nullptr;
    QPlainTextEdit *bankNotesController = nullptr;
    QLineEdit *guestCashPartController = nullptr;
    QDateTime bankTransferDate;
    std::optional<QString> receivingOrganizationBankId;
    bool bankVisa = false;
    bool cashPartOn = false;
    CustomerPaymentValues customer;
    PosBankPaymentContent *bankPanel() const { return bankPanel_; }
    CustomerPaymentContent *customerPanel() const { return customerPanel_; }

private:
    void _showError(const QString &message);
    void buildPanel();
    void renderChrome();
    QColor accent() const;

    Args args_;
    int keyHandler_ = 0;
    QWidget *fieldHome_ = nullptr;
    QList<QPushButton *> modeButtons_;
    QPushButton *closeButton_ = nullptr;
    QPushButton *dateRow_ = nullptr;
    QLabel *dateNote_ = nullptr;
    QVBoxLayout *panelSlot_ = nullptr;
    QWidget *panel_ = nullptr;
    PosBankPaymentContent *bankPanel_ = nullptr;
    CustomerPaymentContent *customerPanel_ = nullptr;
    QWidget *buttons_ = nullptr;
    QLabel *loading_ = nullptr;
    QLabel *fieldError_ = nullptr;
};
