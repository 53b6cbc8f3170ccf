/*
 * Declares a page whose loading, saving and e-mail change are QCoro tasks, with read access to its
 * flags and fields. It starts out loading, with no employee id and with null widget pointers, so a
 * reader must allow for each of these.
 */
#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class CustomButton;
class CustomPersonalImage;
class LabeledTextField;
class MyTextField;
class QLabel;
class QWidget;
class SupplierPhoneSection;

// The settings page "Personal Data": name, e-mail (changed through the e-mail page), the two mobile
// numbers and the address, edited against the local database.
class PersonalProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit PersonalProfileScreen(bool inSettingsPane, QWidget *parent = nullptr);

    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    std::optional<QString> employeeId() const { return employeeId_; }
    LabeledTextField *nameField() const { return name_; }
    LabeledTextField *emailField() const { return email_; }
    LabeledTextField *addressField() const { return address_; }
    MyTextField *mobile1() const;
    MyTextField *mobile2() const;
    // A QCoro task starts running at the call and may finish later, so the page can be gone by the
    // time it resumes.
    QCoro::Task<void> loadLocalProfile();
    QCoro::Task<void> _onSave();
    QCoro::Task<void> _openChangeEmail(bool verifyOnly);

private:
    void renderState();
    bool isLoading_ = true;
    bool isSaving_ = false;
    // Stays nullopt until an id is assigned; employeeId() hands out a copy.
    std::optional<QString> employeeId_;
    std::optional<QString> picked_;
    CustomPersonalImage *image_ = nullptr;
    LabeledTextField *name_ = nullptr;
    LabeledTextField *email_ = nullptr;
    LabeledTextField *address_ = nullptr;
    SupplierPhoneSection *phones_ = nullptr;
    QWidget *unverified_ = nullptr;
    CustomButton *save_ = nullptr;
    QWidget *saving_ = nullptr;
};
