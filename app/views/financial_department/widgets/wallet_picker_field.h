#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// One wallet choice and the ledger columns it fills.
struct WalletOption {
    QString id; // "cash" or the account id
    std::optional<QString> bankId;
    QString label;
    QString subtitle;

    bool isCash() const { return id == QLatin1String("cash"); }
    QString walletKind() const { return isCash() ? QStringLiteral("cash") : QStringLiteral("bank"); }
    std::optional<QString> ledgerBankId() const
    {
        if (isCash())
            return std::nullopt;
        return bankId ? bankId : std::optional<QString>(id);
    }
    std::optional<QString> ledgerOrganizationBankId() const
    {
        return isCash() ? std::nullopt : std::optional<QString>(id);
    }
    QString emoji() const { return isCash() ? QStringLiteral("💵") : QStringLiteral("🏦"); }
    bool operator==(const WalletOption &) const = default;
};

// The cash box first, then the pharmacy's accounts in use in display order.
QCoro::Task<QList<WalletOption>> loadWalletOptions(QString cashLabel, QString organizationId);

// Shows the chosen wallet and opens a sheet to pick another.
class WalletPickerField : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const WalletOption &)>;
    WalletPickerField(QList<WalletOption> options, std::optional<WalletOption> selected, OnChanged onChanged,
                      QString sheetTitle, QString hint, QWidget *parent = nullptr);

    void setOptions(QList<WalletOption> options, std::optional<WalletOption> selected);
    // Opens the sheet; completes when it closes.
    QCoro::Task<void> pick();
    // The sheet of wallet rows under a title; the row tapped, none when dismissed.
    static QCoro::Task<std::optional<WalletOption>> pickFrom(QWidget *context, QList<WalletOption> options,
                                                             std::optional<QString> selectedId, QString title);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static QWidget *buildSheet(const QList<WalletOption> &options, const std::optional<QString> &selectedId, const QString &title,
                               const QWidget *context);
    void refresh();

    QList<WalletOption> options_;
    std::optional<WalletOption> selected_;
    OnChanged onChanged_;
    QString sheetTitle_;
    QString hint_;
    QLabel *text_;
};
