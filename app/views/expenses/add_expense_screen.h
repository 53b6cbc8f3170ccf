/*
 * Declares the expense form and a small tappable field for the paying account. The form is built
 * around an optional ExpenseModel: a value means an existing expense is being edited, an empty one
 * means a new expense. Wallet loading, wallet picking and saving are asynchronous tasks, and the
 * walletsLoading_ and saving_ flags are readable from outside through plain getters. Form and
 * field both start out in the loading state, and the wallet and payment method start as "cash".
 */
#pragma once

#include "models/money/expense_model.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CustomOneSelectDropdown;
class FormActionButtons;
class FormSmallActionsBtns;
class ImagePickerField;
class LabeledTextField;
class MyTextField;
class OverlayTextField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The chosen bank account of the expense form: "..." while the wallets load, "—" with a red border
// while none is chosen.
class PaidFromField : public QWidget {
    Q_OBJECT
public:
    PaidFromField(QString label, std::function<void()> onTap, QWidget *parent = nullptr);
    // An empty optional means that no account is chosen, which is not the same as an account whose
    // label is an empty string.
    void setState(std::optional<QString> chosenLabel, bool loading);
    QString shownText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
    // Starts true, as walletsLoading_ does in the form, so a new field counts as loading until it
    // is told otherwise.
    bool loading_ = true;
    QLabel *value_ = nullptr;
    QWidget *box_ = nullptr;
};

// Records a new expense or edits one: name, type, window, due date, amount, where it was paid from,
// an image and a description.
class AddExpenseScreen : public QWidget {
    Q_OBJECT
public:
    // wide: the desktop layout (a window at least 1200 wide).
    AddExpenseScreen(std::optional<ExpenseModel> expense, bool wide, QWidget *parent = nullptr);

    // Edit mode is derived from the model itself instead of a separate flag, so the two cannot
    // drift apart.
    bool _isEditing() const { return expense_.has_value(); }
    std::optional<QDate> _deferredHintDate() const;
    static QString _formatYmd(const QDate &date);
    // A pending task does not keep the screen alive, so code that resumes after a co_await may
    // touch members only if the widget still exists.
    QCoro::Task<void> _hydrateWallets();
    QCoro::Task<void> _openWalletPicker();
    QCoro::Task<void> _saveExpense();

    // What the form holds, for its openers and tests.
    QString type() const { return type_; }
    QString nameChoice() const { return nameChoice_; }
    std::optional<QString> walletId() const { return walletId_; }
    QString paymentMethod() const { return paymentMethod_; }
    bool saving() const { return saving_; }
    bool walletsLoading() const { return walletsLoading_; }
    const QList<WalletOption> &walletOptions() const { return walletOptions_; }
    void setType(const QString &label);
    void setNameChoice(const QString &name);
    void setPaymentMethod(const QString &label);
    void setPickedImage(std::optional<QString> file);

    // These const getters return mutable line edits, so a caller can change what the form holds
    // through them.
    QLineEdit *amountField() const;
    QLineEdit *dueDateField() const;
    QLineEdit *fromDateField() const;
    QLineEdit *toDateField() const;
    QLineEdit *customNameField() const;
    QPlainTextEdit *descriptionField() const { return description_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _prefill();
    void _initTypeAndName();
    void _build();
    // Yields two things in one call: the widget to lay out as the return value, and the line edit
    // through out.
    QWidget *_dateField(const QString &name, const QString &label, bool required, QLineEdit **out);
    void _refreshVisibility();
    QString _cashLabel() const;

    std::optional<ExpenseModel> expense_;
    bool wide_;
    QDate calendarDate_;
    bool typeReady_ = false;
    bool nameReady_ = false;
    QString type_;
    QString nameChoice_;
    // Holds "cash" before a wallet has been loaded. The optional can still be empty, so users of
    // walletId() must check it.
    std::optional<QString> walletId_ = QStringLiteral("cash");
    std::optional<QString> walletLabel_;
    QString paymentMethod_ = QStringLiteral("cash");
    QList<WalletOption> walletOptions_;
    bool walletsLoading_ = true;
    bool saving_ = false;
    std::optional<QString> pickedImage_;
    std::optional<QString> storedImage_;
    QString pendingCustomName_;

    CustomOneSelectDropdown *nameDropdown_ = nullptr;
    CustomOneSelectDropdown *typeDropdown_ = nullptr;
    CustomOneSelectDropdown *methodDropdown_ = nullptr;
    LabeledTextField *customName_ = nullptr;
    QWidget *windowRow_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLineEdit *due_ = nullptr;
    QLineEdit *from_ = nullptr;
    QLineEdit *to_ = nullptr;
    LabeledTextField *narrowDue_ = nullptr;
    QWidget *paidFromBox_ = nullptr;
    PaidFromField *paidFrom_ = nullptr;
    QLabel *deferredHint_ = nullptr;
    ImagePickerField *image_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    FormActionButtons *narrowActions_ = nullptr;
    FormSmallActionsBtns *wideActions_ = nullptr;
};
