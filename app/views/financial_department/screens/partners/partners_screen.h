#pragma once

#include "models/partners/organization_partner_model.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

// The partners and the pharmacy's capital: the capital figures of the balance sheet, warnings about
// shares that do not add up, one tile per partner, the partner and movement forms, each partner's
// movement log and the two share editors. Arabic in every language but the cash wallet's label.
class PartnersScreen : public QWidget {
    Q_OBJECT
public:
    explicit PartnersScreen(QWidget *parent = nullptr);

    // Wallets (once), partners and the balance sheet as of now; the latest load wins.
    QCoro::Task<void> _hydrate();
    QCoro::Task<void> _openPartnerForm(std::optional<OrganizationPartnerModel> existing = std::nullopt);
    QCoro::Task<void> _openHistory(OrganizationPartnerModel partner);
    QCoro::Task<void> _openMovementForm(bool capitalIn, OrganizationPartnerModel partner);
    QCoro::Task<void> _openSharesEditor();
    QCoro::Task<void> _openOpeningSplitEditor();
    QCoro::Task<void> _deletePartner(OrganizationPartnerModel partner);

    std::optional<PartnerEquityLine> _lineOf(const QString &partnerId) const;
    const QList<OrganizationPartnerModel> &partners() const { return partners_; }
    const std::optional<BalanceSheetModel> &sheet() const { return sheet_; }
    const QList<WalletOption> &walletOptions() const { return wallets_; }
    bool loading() const { return loading_; }
    // How many loads have completed (tests wait on it).
    int loadsDone() const { return loadsDone_; }
    // Shows what the last load gave: the body made anew, the frame around it only when its title
    // row's buttons change.
    void render();

private:
    // The page's body: the access-denied panel, the no-pharmacy text, the spinner while loading, else
    // the list of figures, warnings and tiles.
    QWidget *body(bool denied, bool noPharmacy);
    // Reloads, then shows the success text while the page is still shown.
    QCoro::Task<void> reloadAndSay(QString success);
    // Shows the sheet the builder makes; when it closes with true, reloadAndSay.
    QCoro::Task<void> sheetThenReload(std::function<QWidget *()> builder, QString success);
    // Makes the sheet of a share editor from the pharmacy, the partners and their equity.
    using EquityEditor = std::function<QWidget *(QString, QList<OrganizationPartnerModel>, PartnerEquityResult)>;
    // Opens a share editor of the partners as they stand now (sheetThenReload).
    QCoro::Task<void> openEquityEditor(EquityEditor make, QString success);
    // Adds the next tiles of the body made for `tilesGeneration` to its tile column: kFirstTiles in
    // the turn the data arrive in, then kTileSlice a turn, each slice on a timer of its own, so that
    // no turn shows and lays out every tile at once.
    void appendTiles(quint64 tilesGeneration);

public:
    static constexpr int kFirstTiles = 10;
    static constexpr int kTileSlice = 10;

private:

    std::optional<QString> orgId_;
    QList<WalletOption> wallets_;
    bool loading_ = true;
    QList<OrganizationPartnerModel> partners_;
    std::optional<BalanceSheetModel> sheet_;
    quint64 generation_ = 0;
    int loadsDone_ = 0;
    FinanceKit::KeptFrame frame_;
    // The tiles of the body shown: their column, how many are in it, the body they belong to.
    QPointer<QVBoxLayout> tilesColumn_;
    int tilesShown_ = 0;
    bool tilesAgreed_ = false;
    quint64 tilesGeneration_ = 0;
};
