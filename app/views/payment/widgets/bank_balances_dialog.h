#pragma once

#include "models/money/bank_model.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The pharmacy's money per bank account with the "Other" row and the total; a row opens that
// account's movements.
class _BankBalancesView : public QWidget {
    Q_OBJECT
public:
    _BankBalancesView(bool inSheet, bool todayOnly, QWidget *parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<BankBalance> &balances() const { return balances_; }
    QString title() const;

    QCoro::Task<void> _load();
    // Green above zero, red below, grey at zero, looking at the amount rounded to cents.
    static QColor balanceColor(double amount);
    // Opens the movements of a row (what a tap on it does).
    void openMovements(const BankBalance &row);

private:
    void _buildBody();
    QWidget *_balanceRow(const BankBalance &row);

    bool inSheet_;
    bool todayOnly_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<BankBalance> balances_;
    int generation_ = 0;
    QToolButton *refresh_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *content_ = nullptr;
};

// The bank balances (with todayOnly, today's movements only): a dialog on desktop windows, a bottom
// sheet otherwise; completes when it closes.
QCoro::Task<void> showBankBalancesDialog(QWidget *context, bool todayOnly = false);
