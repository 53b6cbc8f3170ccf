#pragma once

#include "services/financial_statements/employee_bonus_service.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class AppTextFormField;
class FinanceDateField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// A bonus as a percentage of an employee's net sales over a period, recorded as a "daily" expense;
// the screen closes once it is recorded. Arabic in every language but the cash wallet's label.
class EmployeeBonusScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeBonusScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _hydrate();
    QCoro::Task<void> _pickEmployee();
    QCoro::Task<void> _calculate();
    QCoro::Task<void> _submit();
    void _invalidate();

    void chooseEmployee(const BonusEmployeeChoice &employee);
    void setFrom(QDate day);
    void setTo(QDate day);
    void chooseWallet(const WalletOption &wallet) { wallet_ = wallet; }
    QDate from() const { return from_; }
    QDate to() const { return to_; }
    std::optional<double> netSales() const { return netSales_; }
    const QList<BonusEmployeeChoice> &employees() const { return employees_; }
    bool loading() const { return loading_; }
    // The expense's description: the period, the net sales, the percentage and the note present.
    QString description(double percent) const;
    QString periodText() const;

private:
    void render();
    // A load ended: the page shows what it holds.
    void _settle();
    void renderResult();

    EmployeeBonusService service_;
    std::optional<QString> orgId_;
    QList<BonusEmployeeChoice> employees_;
    std::optional<BonusEmployeeChoice> employee_;
    QDate from_;
    QDate to_;
    QDateTime paidAt_;
    QList<WalletOption> wallets_;
    std::optional<WalletOption> wallet_;
    std::optional<double> netSales_;
    bool loading_ = true;
    bool calculating_ = false;
    bool saving_ = false;
    quint64 generation_ = 0;
    QVBoxLayout *outer_ = nullptr;
    QWidget *form_ = nullptr;
    QPushButton *employeeField_ = nullptr;
    FinanceDateField *fromField_ = nullptr;
    FinanceDateField *toField_ = nullptr;
    AppTextFormField *percent_ = nullptr;
    QPushButton *calculate_ = nullptr;
    QWidget *result_ = nullptr;
    QLabel *resultAmount_ = nullptr;
    AppTextFormField *bonus_ = nullptr;
    QLabel *bonusError_ = nullptr;
    WalletPickerField *walletField_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    QPushButton *submit_ = nullptr;
};
