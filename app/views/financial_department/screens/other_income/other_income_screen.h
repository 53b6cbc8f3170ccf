#pragma once

#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppTextFormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Records one receipt outside the sales (rent, bank interest) as one "other_income" ledger row into
// the cash box or a bank account, then closes.
class OtherIncomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit OtherIncomeScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _hydrate();
    QCoro::Task<void> _openWalletPicker();
    QCoro::Task<void> _submit();

    void chooseWallet(const WalletOption &wallet);
    const QList<WalletOption> &wallets() const { return wallets_; }
    bool loading() const { return loading_; }
    // "من: " and the source, and the note, joined by " — "; none when both are empty.
    static std::optional<QString> descriptionOf(const QString &source, const QString &note);

private:
    void render();

    QList<WalletOption> wallets_;
    std::optional<WalletOption> chosen_;
    bool loading_ = true;
    bool saving_ = false;
    QVBoxLayout *outer_ = nullptr;
    QWidget *form_ = nullptr;
    AppTextFormField *source_ = nullptr;
    AppTextFormField *amount_ = nullptr;
    QLabel *sourceError_ = nullptr;
    QLabel *amountError_ = nullptr;
    QPushButton *wallet_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    QPushButton *submit_ = nullptr;
};
