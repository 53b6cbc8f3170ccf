#pragma once

#include "models/auth/user.h"
#include "views/customers/widgets/customer_form_fields.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class EmployeesController;
class FormActionButtons;
class ImagePickerField;
class QBoxLayout;
class QLabel;
class QLineEdit;
class SupplierPhoneSection;
class UserSearchField;
struct ResolvedUser;

// The form that adds a person to the staff of the selected pharmacy: someone found with the user
// search, attached as they are (their details read-only), or a new person whose account is created
// with the employee row. Always inside a dialog; closes itself after a successful save.
class AddEmployeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddEmployeeScreen(QWidget *parent = nullptr);

    // Opens the form in a dialog at most 600 wide and 90 % of the window high.
    static QCoro::Task<void> open(QWidget *context);

    void _onUserSelected(const User &user);
    void clear();
    QCoro::Task<void> save();
    QCoro::Task<std::optional<ResolvedUser>> _resolveUser(std::optional<QString> photo);
    // Runs every field's rule and shows the messages; true when all pass.
    bool validateForm();

    bool isSaving() const { return saving_; }
    const std::optional<User> &selectedUser() const { return selected_; }

    QLineEdit *userSearchController = nullptr;
    CustomerForm::Field nameEmployeeController, idNumberController, emailEmployeeController, addressEmployeeController;
    CustomerForm::Field salaryController, balanceController, maxBalanceController;
    QString bodEmployeeController;
    SupplierPhoneSection *phones = nullptr;
    std::optional<QString> pickedPhoto;
    UserSearchField *userSearch = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void render();
    void arrange();
    void setSaving(bool saving);

    QPointer<EmployeesController> controller_;
    std::optional<User> selected_;
    bool saving_ = false;
    bool photoRequired_ = false;
    bool desktop_ = false;
    QLabel *hint_ = nullptr;
    QLabel *ownerNote_ = nullptr;
    QWidget *selectedBox_ = nullptr;
    QLabel *selectedName_ = nullptr;
    QLabel *secondPhoneMessage_ = nullptr;
    ImagePickerField *photo_ = nullptr;
    QList<QBoxLayout *> rows_;
    FormActionButtons *buttons_ = nullptr;
};
