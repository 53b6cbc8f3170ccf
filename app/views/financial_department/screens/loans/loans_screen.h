#pragma once

#include "models/loans/loan_model.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class LoansWatch;
class QVBoxLayout;

// The pharmacy's loans: a live list with the total still owed, the forms that take a loan, repay it and
// edit its details, and deletion with every money movement of the loan. Arabic in every language but
// the cash wallet's label.
class LoansScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoansScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _hydrateWallets();
    QCoro::Task<void> _openTakeForm();
    QCoro::Task<void> _openRepayForm(LoanModel loan);
    QCoro::Task<void> _openEditForm(LoanModel loan);
    QCoro::Task<void> _delete(LoanModel loan);

    const std::optional<QList<LoanModel>> &loans() const { return loans_; }
    const QList<WalletOption> &walletOptions() const { return wallets_; }
    bool walletsLoading() const { return walletsLoading_; }

private:
    void render();

    std::optional<QString> orgId_;
    QList<WalletOption> wallets_;
    bool walletsLoading_ = true;
    std::optional<QList<LoanModel>> loans_; // none until the first list arrives
    QPointer<LoansWatch> watch_;
    QVBoxLayout *outer_ = nullptr;
};
