#pragma once

#include "models/partners/organization_partner_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>

class AppTextFormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// One wallet a withdrawal can be paid from.
struct ProfitWalletOption {
    std::optional<double> balance; // none for the cash box
    std::optional<QString> bankId;
    QString emoji;
    QString id; // "cash" or the account id
    QString label;
    QString subtitle;
};

// A partner takes profit out of a wallet. For managers.
class CashboxProfitWithdrawalScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashboxProfitWithdrawalScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _hydrate();
    // A load ended: the page shows what it holds.
    void _settle();
    QCoro::Task<void> _openPartnerPicker();
    QCoro::Task<void> _openWalletPicker();
    QCoro::Task<void> _submit();

    void choosePartner(const OrganizationPartnerModel &partner);
    void chooseWallet(const ProfitWalletOption &option);
    bool loading() const { return _loading; }
    const QList<OrganizationPartnerModel> &partners() const { return _partners; }
    const std::optional<OrganizationPartnerModel> &partner() const { return _partner; }
    const QList<ProfitWalletOption> &wallets() const { return _wallets; }
    std::optional<QString> withdrawerName() const { return _withdrawerName; }
    AppTextFormField *amountField() const { return _amountCtrl; }
    QPlainTextEdit *noteField() const { return _noteCtrl; }
    // The description recorded with the withdrawal; none when it would be empty.
    std::optional<QString> description() const;
    // Each partner's remaining profit share, as the balance sheet gives it (tests set it).
    QHash<QString, double> &availableByPartner() { return _availableByPartner; }

private:
    void render();
    void renderRows();

    std::optional<QString> _withdrawerName;
    std::optional<OrganizationPartnerModel> _partner;
    QList<OrganizationPartnerModel> _partners;
    QHash<QString, double> _availableByPartner;
    std::optional<QString> _walletId, _walletLabel, _walletBankId;
    std::optional<double> _walletBalance;
    bool _loading = true;
    bool _submitting = false;
    QList<ProfitWalletOption> _wallets;
    AppTextFormField *_amountCtrl = nullptr;
    QPlainTextEdit *_noteCtrl = nullptr;
    QVBoxLayout *outer_ = nullptr;
    QWidget *form_ = nullptr;
    QPointer<QScrollArea> scroll_;
    QPushButton *who_ = nullptr;
    QLabel *share_ = nullptr;
    QLabel *noPartners_ = nullptr;
    QPushButton *wallet_ = nullptr;
    QPushButton *submit_ = nullptr;
};
