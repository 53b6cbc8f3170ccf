#pragma once

#include "models/loans/loan_model.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FinanceTotalBanner;
class SlicedTileColumn;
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

    // The loans laid out per event-loop turn: at most so many, and no more once so many milliseconds
    // have gone.
    static constexpr int kTileSlice = 40;
    static constexpr int kTileSliceMs = 5;

private:
    // Makes a loan form's sheet for the pharmacy and person opening it and the wallets known now.
    using LoanSheet = std::function<QWidget *(QString organizationId, QString actingUserId, QList<WalletOption> wallets)>;
    // Opens the sheet (the acting person needed when `withActing`); when it saved, the success text.
    QCoro::Task<void> openLoanSheet(bool withActing, LoanSheet make, QString success);
    void render();
    // The list built anew in the frame: the banner and the first tiles at once, the rest a slice per turn.
    void buildList();
    // The same loans in the same order: the banner and the tiles of the loans that changed.
    void updateList();
    QWidget *tileOf(const LoanModel &loan, QWidget *parent);

    std::optional<QString> orgId_;
    QList<WalletOption> wallets_;
    bool walletsLoading_ = true;
    std::optional<QList<LoanModel>> loans_; // none until the first list arrives
    QPointer<LoansWatch> watch_;
    FinanceKit::KeptFrame frame_;
    QPointer<QWidget> fab_;
    // The list while it is shown: the loans it shows (the first of them with a tile in the tile
    // column), the banner, and each tile by loan id.
    QPointer<QWidget> listPage_;
    QPointer<SlicedTileColumn> tilesColumn_;
    QPointer<FinanceTotalBanner> total_;
    QList<LoanModel> shown_;
    QHash<QString, QWidget *> tiles_;
};
