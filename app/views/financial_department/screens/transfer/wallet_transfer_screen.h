#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppTextFormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// One choice of the transfer pickers.
struct _Wallet {
    QString key; // "cash", or "bank:" and the account id (the bank id without an account)
    QString walletKind;
    std::optional<QString> bankId;
    std::optional<QString> organizationBankId;
    QString label;
    QString subtitle;
    double balance = 0;
};

// The rows of one side's picker: every wallet but the one chosen on the other side.
class _WalletPicker : public QWidget {
    Q_OBJECT
public:
    _WalletPicker(const QList<_Wallet> &wallets, std::optional<QString> selectedKey, std::optional<QString> excludedKey,
                  std::function<void(const QString &)> onSelect, const QString &name, QWidget *parent = nullptr);
    QStringList keys() const { return keys_; }

private:
    QStringList keys_;
};

// Moves money between two of the pharmacy's wallets.
class WalletTransferScreen : public QWidget {
    Q_OBJECT
public:
    explicit WalletTransferScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _load(QString organizationId);
    QCoro::Task<void> _save();
    const _Wallet *_source() const;
    const _Wallet *_dest() const;
    double _enteredAmount() const;
    bool _canSave() const;

    void setSourceKey(const QString &key);
    void setDestKey(const QString &key);
    bool loading() const { return _loading; }
    const QList<_Wallet> &wallets() const { return _wallets; }
    AppTextFormField *amountField() const { return _amountCtrl; }

private:
    void render();
    void renderSaveState();

    std::optional<QString> _orgId;
    bool _loading = true;
    bool _saving = false;
    std::optional<QString> _loadError;
    QList<_Wallet> _wallets;
    std::optional<QString> _sourceKey;
    std::optional<QString> _destKey;
    AppTextFormField *_amountCtrl = nullptr;
    QPlainTextEdit *_noteCtrl = nullptr;
    QVBoxLayout *outer_ = nullptr;
    QVBoxLayout *pickers_ = nullptr;
    QPushButton *save_ = nullptr;
    QWidget *fixed_ = nullptr;
    QLabel *sourceBalance_ = nullptr;
};
