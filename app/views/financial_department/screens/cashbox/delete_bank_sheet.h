/*
 * Declares the bank removal sheet, whose selection lives in two optional fields that the setters
 * fill and the const methods turn into a source, a destination and a yes or no for deleting.
 */
#pragma once

#include "services/money/cashbox_service.h"
#include "services/money/wallet_transfer_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

// The manager removes one bank account; a balance of 0.005 or more moves whole to the cash box or
// another account first. Closes with true after a removal, false on cancel.
class _DeleteBankSheet : public QWidget {
    Q_OBJECT
public:
    // A copy of the chosen row's ids and its opening balance, so it stays usable while a delete
    // waits.
    struct Source {
        QString accountId;
        QString bankId;
        double balance = 0;
    };

    _DeleteBankSheet(QString organizationId, QString userId, QList<DisplayedBankBalance> banks, double cashBalance,
                     QWidget *parent = nullptr);
    static QCoro::Task<bool> open(QWidget *context, QString organizationId, QString userId,
                                  QList<DisplayedBankBalance> banks, double cashBalance);

    void setSource(const QString &accountId);
    void setDestination(const QString &key);
    std::optional<Source> _selectedSource() const;
    double _sourceBalance() const;
    std::optional<WalletSide> _destination() const;
    bool _canDelete() const;
    QString _bankTitleOf(const QString &accountId) const;
    QCoro::Task<void> _runDelete();

private:
    void _body();
    QWidget *_destOption(const QString &key, const QString &label, double balance, QWidget *parent);

    QString organizationId_;
    QString userId_;
    QList<DisplayedBankBalance> banks_;
    double cashBalance_;
    // Unset until a source tile is tapped.
    std::optional<QString> sourceAccountId_;
    // Either "cash" or "bank:" followed by an account id; it may name the source account, which
    // _canDelete() rejects.
    std::optional<QString> destinationKey_;
    // True from the confirmed start of a delete until it fails; success closes the sheet instead.
    bool deleting_ = false;
    QVBoxLayout *body_ = nullptr;
    QPushButton *delete_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
