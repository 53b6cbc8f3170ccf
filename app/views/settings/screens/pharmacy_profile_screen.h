#pragma once

#include "models/auth/roles.h"

#include <QCoroTask>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomButton;
class LabeledTextField;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsPageFrame;
class WidthForms;

// The dialog that asks for a new join code: the current code to start with, at most 12 characters.
// It closes with the text exactly as typed (Save) or with nothing (Cancel).
class _JoinCodeDialog : public QWidget {
    Q_OBJECT
public:
    explicit _JoinCodeDialog(QString initialCode, QWidget *parent = nullptr);
    QLineEdit *field() const { return _controller; }
    static constexpr int kMaxLength = 12;

private:
    QLineEdit *_controller;
};

// The settings page "Pharmacy Data": the selected pharmacy's row of the local database, edited by
// its manager (name, address, two mobile numbers, tax id), its manager, the student join code of a
// pharmacy that takes students, and the stamp-and-signature card.
class PharmacyProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyProfileScreen(bool inSettingsPane, QWidget *parent = nullptr);

    // The join code rules: upper case with every character but A-Z and 0-9 removed; 4 to 12 of
    // those; six random characters of the unambiguous alphabet.
    static QString _normalizeJoinCode(const QString &text);
    static bool _isValidJoinCode(const QString &code);
    static QString _generateJoinCode();
    static inline const QString kJoinCodeAlphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    // A logo address trimmed; blanks and the word "null" in any case give the empty text.
    static QString _cleanLogoUrl(const QString &text);

    // Whether the acting person (terminal operator applied) is the pharmacy's manager, now.
    static bool _canEditPharmacy();

    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    bool phoneError() const { return phoneError_; }
    bool isJoinCodeSaving() const { return joinCodeSaving_; }
    std::optional<QString> pharmacyId() const { return pharmacyId_; }
    std::optional<QString> joinCode() const { return joinCode_; }
    bool studentsEnabled() const { return studentsEnabled_; }
    QString logoUrl() const { return logoUrl_; }
    QString _currentPharmacyLogoUrl() const;

    LabeledTextField *nameController() const { return name_; }
    LabeledTextField *addressController() const { return address_; }
    LabeledTextField *mobile1Controller() const { return mobile1_; }
    LabeledTextField *mobile2Controller() const { return mobile2_; }
    LabeledTextField *taxIdController() const { return taxId_; }

    QCoro::Task<void> _loadPharmacyData();
    QCoro::Task<void> _updatePharmacyProfile();
    QCoro::Task<void> _editJoinCode();
    void _copyJoinCode(const QString &code);

private:
    // The state flags, the save button and the join code; buildSections lays out what follows the load.
    void render();
    void buildSections();
    void sizeLogo(bool desktop);
    QWidget *managerCard(QWidget *parent) const;
    // The start of the standalone page's top band: the pharmacy's logo, or none for the application's.
    QWidget *bandLogo() const;
    QWidget *joinCodeSection(QWidget *parent);

    WidthForms *forms_ = nullptr;
    bool isLoading_ = true;
    bool isSaving_ = false;
    bool phoneError_ = false;
    bool joinCodeSaving_ = false;
    std::optional<QString> pharmacyId_;
    std::optional<Roles> accountRole_;
    QString logoUrl_;
    std::optional<QString> joinCode_;
    bool studentsEnabled_ = false;

    QWidget *loading_ = nullptr;
    QWidget *form_ = nullptr;
    QWidget *logoBox_ = nullptr;
    QPointer<QWidget> logoRing_;
    QPointer<QWidget> logoPicture_;
    LabeledTextField *name_ = nullptr;
    LabeledTextField *address_ = nullptr;
    LabeledTextField *mobile1_ = nullptr;
    LabeledTextField *mobile2_ = nullptr;
    LabeledTextField *taxId_ = nullptr;
    QLabel *phoneErrorLine_ = nullptr;
    QWidget *sections_ = nullptr;
    QVBoxLayout *sectionsLayout_ = nullptr;
    QWidget *joinCodeHolder_ = nullptr;
    CustomButton *save_ = nullptr;
    SettingsPageFrame *frame_ = nullptr;
    QString bandLogoUrl_;
};
