#pragma once

#include <functional>

#include "models/customers/customer_model.h"
#include "views/customers/widgets/customer_form_fields.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class AllergyMultiSelectDropdown;
class CustomersController;
class ImagePickerField;
class QVBoxLayout;
class SupplierPhoneSection;

// The form that creates a customer of the selected pharmacy with the person behind it, always
// inside a dialog. Its opener awaits a NewCustomerResult, or nothing when the dialog was closed.
class AddCustomerScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddCustomerScreen(QWidget *parent = nullptr);

    // Opens the form in a dialog at most 600 wide and 90 % of the window high.
    static QCoro::Task<std::optional<NewCustomerResult>> open(QWidget *context);
    static std::optional<NewCustomerResult> resultOf(const QVariant &value);

    QCoro::Task<void> _handleSave();
    // Asked before a customer is linked to the person who already has the e-mail typed, when that
    // person's name is not the name typed: true links. A test may answer in its place.
    std::function<QCoro::Task<bool>(QWidget *context, QString email, QString personName, QString typedName)> confirmLinkByEmail =
        &AddCustomerScreen::askLinkByEmail;
    static QCoro::Task<bool> askLinkByEmail(QWidget *context, QString email, QString personName, QString typedName);
    bool isBusy() const { return busy_; }

    CustomerForm::Field customerName, balance, idNumber, dob, email, address, nickName, maxBalance;
    SupplierPhoneSection *phones = nullptr;
    std::optional<QString> pickedPhoto;
    QDate calendarDate = QDate::currentDate();
    QStringList selectedAllergyNames;
    QString customerTypeKey;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void rebuildAllergies();
    void setBusy(bool busy);
    void showDanger(const QString &message);
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> pickBirthDate();

    QPointer<CustomersController> controller_;
    bool busy_ = false;
    QVBoxLayout *fields_ = nullptr;
    QWidget *namePair_ = nullptr;
    QWidget *allergySlot_ = nullptr;
    QVBoxLayout *allergyLayout_ = nullptr;
    ImagePickerField *photo_ = nullptr;
    std::unique_ptr<CustomerForm::Footer> footer_;
};
