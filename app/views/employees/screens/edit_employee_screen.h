#pragma once

#include "models/employees/employee_model.h"
#include "views/customers/widgets/customer_form_fields.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AppSwitch;
class EmployeesController;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Changes one employee: phones, salary and limit of the employee row, the status, and, only for the
// acting user's own account, the person's name, e-mail, ID number, birth date and address. Draws its
// own dialog frame; closes itself after a successful save.
class EditEmployeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditEmployeeScreen(EmployeeWithUser employee, QWidget *parent = nullptr);

    // Opens the form in a dialog 600 wide on desktop windows, as wide as the window otherwise.
    static QCoro::Task<void> open(QWidget *context, EmployeeWithUser employee);

    bool _canEditUserFields() const;
    QCoro::Task<void> _updateEmployee();
    // The first failing check's message, none when all pass.
    std::optional<QString> _checkError() const;

    // A number as a decimal text with at least one decimal: 1500 as "1500.0".
    static QString decimalText(double value);

    CustomerForm::Field nameController, emailController, idNumberController, phone1Controller, phone2Controller,
        dobController, addressController, salaryController, maxBalanceController;
    AppSwitch *statusSwitch = nullptr;
    bool _isEmployeeActive = true;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void renderStatus();
    void renderButtons();

    EmployeeWithUser employee_;
    QPointer<EmployeesController> controller_;
    QLabel *statusLabel_ = nullptr;
    QWidget *buttonsHolder_ = nullptr;
    QHBoxLayout *buttonsRow_ = nullptr;
    int buttonsDesktop_ = -1;
};
