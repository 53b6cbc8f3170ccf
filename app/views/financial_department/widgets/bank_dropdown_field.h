#pragma once

#include "models/money/bank_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BanksController;
class CustomContainer;
class CustomOneSelectDropdown;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the bank picker reports: the pharmacy's account picked (none for a typed bank that names no
// account) and whether that account accepts Visa.
struct BankPick {
    std::optional<QString> organizationBankId;
    bool acceptsVisa = false;
};

// Picks one of the pharmacy's bank accounts; the chosen bank's title goes into the form's text
// controller. Without any account a tap opens the bank-required dialog.
class BankDropdownField : public QWidget {
    Q_OBJECT
public:
    BankDropdownField(QLineEdit *controller, QString label, QString hint, std::function<void(const BankPick &)> onPick,
                      QWidget *parent = nullptr);

    QList<BankModel> _accounts() const;
    QString _selectedDisplay(const QList<BankModel> &list) const;
    std::optional<QString> selectedOrganizationBankId() const { return selectedOrganizationBankId_; }
    // The control shown: the select box without entries, else the drop-down.
    CustomContainer *selectBox() const { return selectBox_; }
    CustomOneSelectDropdown *dropdown() const { return dropdown_; }
    // Picking an item with this display text, as the drop-down does.
    void _onPicked(const QString &display);

    static QString displayName(const BankModel &bank);

private:
    void _build();
    QWidget *_buildStaticDropdown(const QList<BankModel> &list);

    QPointer<QLineEdit> controller_;
    QString label_;
    QString hint_;
    std::function<void(const BankPick &)> onPick_;
    QPointer<BanksController> banks_;
    std::optional<QString> selectedOrganizationBankId_;
    QVBoxLayout *column_ = nullptr;
    QLabel *labelWidget_ = nullptr;
    QWidget *control_ = nullptr;
    CustomContainer *selectBox_ = nullptr;
    CustomOneSelectDropdown *dropdown_ = nullptr;
};
