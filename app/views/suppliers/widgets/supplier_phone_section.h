#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class PhoneInputSeparated;
class QBoxLayout;
class QLabel;

// The two-phone block of the person forms: side by side on desktop windows (first phone on the
// start side), one under the other otherwise. Only the first phone can be required; the second,
// like an optional first, only marks a number of the wrong length without blocking the form.
class SupplierPhoneSection : public QWidget {
    Q_OBJECT
public:
    explicit SupplierPhoneSection(bool firstPhoneRequired = false, QColor background = {}, QWidget *parent = nullptr);

    PhoneInputSeparated *firstPhone() const { return first_; }
    PhoneInputSeparated *secondPhone() const { return second_; }
    // The form's validation: the first phone's message when it is required and refused.
    std::optional<QString> validate();
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrange();
    void retranslate();

    PhoneInputSeparated *first_ = nullptr;
    PhoneInputSeparated *second_ = nullptr;
    QLabel *firstCaption_ = nullptr;
    QLabel *secondCaption_ = nullptr;
    QBoxLayout *layout_ = nullptr;
};
