#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class MyTextField;
class FieldMessageLine;
class QLabel;
class QPushButton;

// A country of the phone picker: ISO code, dialling code and English name.
struct PhoneCountry {
    QString isoCode;
    QString dialCode;
    QString name;
    static const QList<PhoneCountry> &all();
    static std::optional<PhoneCountry> byIso(const QString &iso);
};

// A phone number field beside a country part (flag-less ISO box, "+code", arrow) that opens the
// country list. The caller receives the number exactly as typed in its own field.
class PhoneInputSeparated : public QWidget {
    Q_OBJECT
public:
    explicit PhoneInputSeparated(bool required = false, QColor countryBackground = {}, QWidget *parent = nullptr);

    MyTextField *field() const { return field_; }
    QPushButton *countryPart() const { return country_; }
    PhoneCountry country() const { return country_Value; }
    void setCountry(const PhoneCountry &country);
    std::optional<bool> validity() const { return valid_; }
    // The form's validation: the required check of the validators, shown under the row.
    std::optional<QString> validate();
    QString shownError() const;
    static int countryPartWidth(int availableWidth);

protected:
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void _onPhoneChanged(const QString &text);
    void openPicker();
    void refresh();

    bool required_;
    QColor background_;
    PhoneCountry country_Value;
    std::optional<bool> valid_;
    std::optional<QString> formError_;
    bool interacted_ = false;
    MyTextField *field_ = nullptr;
    QPushButton *country_ = nullptr;
    FieldMessageLine *error_ = nullptr;
};
