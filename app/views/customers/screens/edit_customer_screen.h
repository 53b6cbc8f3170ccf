#pragma once

#include "models/customers/customer_model.h"
#include "views/customers/widgets/customer_form_fields.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class CustomersController;
class ImagePickerField;
class QVBoxLayout;

// The dialog in which the pharmacy edits one of its customers: always the pharmacy's own record
// and, when the pharmacy allows it, the shared person record behind it.
class EditCustomerScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditCustomerScreen(CustomerWithUser customer, QWidget *parent = nullptr);

    // Opens the dialog, 600 wide on desktop windows, else as wide as the window.
    static QCoro::Task<void> open(QWidget *context, CustomerWithUser customer);

    QCoro::Task<void> _updateCustomer();
    static QString _text(const QVariant &value);
    static std::optional<QString> _changedPhone(const QString &input, const std::optional<QString> &stored);
    std::optional<CustomerUserEdit> _pendingUserEdit() const;
    bool isSaving() const { return saving_; }
    bool personShown() const { return personRow.has_value(); }
    bool openingLoaded() const { return openingLoaded_; }

    CustomerForm::Field nickName, phone1, phone2, maxBalance, openingBalance;
    CustomerForm::Field name, idNumber, dob, address, email;
    std::optional<QString> pickedPhoto;
    QDate calendarDate = QDate::currentDate();
    std::optional<QVariantMap> personRow;
    QString customerTypeKey;
    QStringList selectedAllergyNames;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> loadOpening();
    QCoro::Task<void> loadPerson();
    void _buildUserSection();
    void showDanger(const QString &message);
    QCoro::Task<void> pickBirthDate();
    QCoro::Task<void> pickPhoto();

    CustomerModel customer_;
    QPointer<CustomersController> controller_;
    bool openingLoaded_ = false;
    std::optional<double> loadedOpening_;
    bool saving_ = false;
    QVBoxLayout *fields_ = nullptr;
    QWidget *inner_ = nullptr;
    std::unique_ptr<CustomerForm::Footer> footer_;
    ImagePickerField *photo_ = nullptr;
};
