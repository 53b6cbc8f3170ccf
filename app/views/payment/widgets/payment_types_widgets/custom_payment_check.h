#pragma once

#include "views/payment/widgets/payment_types_widgets/payment_section_base.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

class BankDropdownField;
class CustomImageSection;
class LabeledTextField;
class OverlayTextField;

// The cheque section: number, holder, amount, the bank drawn from, the due date as DD/MM/YYYY, an
// optional image, discount, remaining and notes.
class CustomCheckSection : public PaymentSectionBase {
    Q_OBJECT
public:
    struct Args {
        QLineEdit *checkNumber = nullptr;
        QLineEdit *holderName = nullptr;
        QLineEdit *checkAmount = nullptr;
        QLineEdit *checkDate = nullptr;
        QLineEdit *discount = nullptr;
        QLineEdit *bankName = nullptr;  // receives the picked bank's title
        QLineEdit *notes = nullptr;
        QLineEdit *currentBalance = nullptr;
        QLineEdit *remaining = nullptr;
        std::function<void(const QString &)> onBankPicked;
        std::function<void(const std::optional<QString> &)> onImageChanged;
    };
    explicit CustomCheckSection(Args args, QWidget *parent = nullptr);

    QDateTime dueDate() const { return dueDate_; }
    BankDropdownField *picker() const { return picker_; }
    std::optional<QString> image() const { return image_; }
    // A day picked in the calendar (either layout).
    void _onDatePicked(QDate day);
    QCoro::Task<void> _pickImage();
    void _removeImage();
    // The image picker: PickerHelper::pickImage unless a test replaces it.
    static std::function<QCoro::Task<std::optional<QString>>()> &imagePicker();

private:
    QCoro::Task<void> _openCalendar();

    Args args_;
    QDateTime dueDate_;
    std::optional<QString> image_;
    CustomImageSection *imageField_ = nullptr;
    BankDropdownField *picker_ = nullptr;
    OverlayTextField *overlayDate_ = nullptr;
};
