#pragma once

#include "core/utils/invoice_employee_filter.h"
#include "models/money/bank_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The invoice history's complete filter choice.
struct InvoiceFilterSelection {
    std::optional<QString> bankAccountId;
    std::optional<QString> employeeKey;
    bool hideReturned = false;
    QStringList methods;
    bool operator==(const InvoiceFilterSelection &) const = default;
};

// The invoice history's filters: payment methods, a bank account (with Bank chosen), hiding
// returned invoices and one employee. Every change is reported at once; there is no apply button.
class InvoiceFiltersSheet : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList initialMethods;
        QList<BankModel> bankAccounts;
        std::optional<QString> initialBankAccountId;
        bool initialHideReturned = false;
        QList<InvoiceEmployeeOption> employeeOptions;
        std::optional<QString> initialEmployeeKey;
        std::function<void(InvoiceFilterSelection)> onChanged;
    };

    explicit InvoiceFiltersSheet(Args args, bool inSheet = false, QWidget *parent = nullptr);

    // The number on the filter button: each method, and one each for a bank account, hidden returns
    // and an employee key (the empty key of invoices without an employee counts).
    static int activeCount(const std::optional<QString> &bankAccountId, const std::optional<QString> &employeeKey,
                           bool hideReturned, const QStringList &methods);
    static int activeCount(const InvoiceFilterSelection &s)
    {
        return activeCount(s.bankAccountId, s.employeeKey, s.hideReturned, s.methods);
    }

    InvoiceFilterSelection selection() const;
    QList<InvoiceEmployeeOption> _visibleEmployees() const;
    bool _bankSectionVisible() const;
    void _pickEmployee(std::optional<QString> key);
    void _setMethods(QStringList methods);
    void _clearAll();

protected:
    void changeEvent(QEvent *event) override;

private:
    void _report();
    void rebuild();
    void retranslate();
    QWidget *_employeeRow(const QString &label, std::function<void()> onTap, bool selected, const QString &objectName);
    void _onEmployeeSearch(const QString &text);

    Args args_;
    QStringList _methods;
    std::optional<QString> _bankAccountId;
    bool _hideReturned = false;
    std::optional<QString> _employeeKey;
    QString employeeQuery_;

    QLabel *title_ = nullptr;
    QLabel *employeeHeading_ = nullptr;
    QPushButton *clearAll_ = nullptr;
    QLineEdit *employeeSearch_ = nullptr;
    QVBoxLayout *topHost_ = nullptr;
    QVBoxLayout *employeesHost_ = nullptr;
    QWidget *top_ = nullptr;
    QWidget *employees_ = nullptr;
};
