#pragma once

#include "services/financial_statements/partner_equity.h"
#include "services/reports/figure_bases.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The pharmacy's balance sheet at an instant. Sums are formed left to right in field order.
struct BalanceSheetModel {
    QDateTime asOf;
    double cash = 0;
    double bank = 0;
    double customerReceivables = 0;
    double employeeAdvances = 0;
    double chequesReceivable = 0;
    double inventoryValue = 0;
    // Expenses paid up to the instant for days after it (what the result has not yet spread).
    double prepaidExpenses = 0;
    double fixedAssets = 0;
    double totalAssets = 0;
    double supplierPayables = 0;
    double chequesPayable = 0;
    double accruedExpenses = 0;
    double loans = 0;
    double totalLiabilities = 0;
    double openingStock = 0;
    double openingCash = 0;
    double openingReceivables = 0;
    double openingPayables = 0;
    double openingFixedAssets = 0;
    double openingCapital = 0;
    // The openings dated after the day the books opened (a supplier or customer added later with its
    // balance, a wallet's or stock's opening entered later), each at its own date: capital beside the
    // books' opening, which stays one figure whatever the instant.
    double laterOpenings = 0;
    double contributed = 0;
    double declared = 0;
    double capitalWithdrawn = 0;
    double capital = 0;
    double profitWithdrawn = 0;
    double retainedEarnings = 0;
    double totalEquity = 0;
    PartnerEquityResult partnerEquity;
    double difference = 0;
};

// Builds the sheet from the local database on every call; no state. Fixed assets are today's values
// whatever the instant; stock is valued at the cost its movements carry, as the income statement
// values it.
class BalanceSheetService {
public:
    static constexpr StockValuation kStockValuation = StockValuation::eachMovementsOwnCost;
    QCoro::Task<BalanceSheetModel> compute(QDateTime asOf, QString organizationId);

    // Null is 0, a number unchanged, a text parsed (0 when it does not parse); never infinite or NaN.
    static double _asDouble(const QVariant &value);

    struct PartnerTotals {
        QList<PartnerEquityInput> inputs;
        double contributed = 0;
        double declared = 0;
        double capitalWithdrawn = 0;
        double profitWithdrawn = 0;
    };
    // With an instant, only the movements up to it.
    static QCoro::Task<PartnerTotals> _equityFromPartners(QString organizationId, std::optional<QString> asOfIso = std::nullopt);

    // A party ledger's balance up to the instant, unfloored, and the part of it in the rows whose
    // description marks an opening balance, from one pass over the ledger.
    struct PartyBalance {
        double total = 0;
        double opening = 0;
        double openingAfterBooksOpened = 0; // the part of `opening` in rows after the books' opening
    };
    // A bank or cash wallet's signed sum up to the instant: the kept day totals (ledger_day_totals) of
    // the days before the instant's day, and that day's own rows up to the instant.
    static QCoro::Task<double> _walletBalance(QString organizationId, QString walletKind, QString asOfIso);
    // Receivables (debits less credits) and payables (credits less debits); the opening rows after
    // `booksOpenedIso` (the last instant of the day the books opened) are told apart.
    static QCoro::Task<PartyBalance> _customerReceivables(QString organizationId, QString asOfIso,
                                                          std::optional<QString> booksOpenedIso = std::nullopt);
    static QCoro::Task<PartyBalance> _supplierPayables(QString organizationId, QString asOfIso,
                                                       std::optional<QString> booksOpenedIso = std::nullopt);

private:
    // The ledger's figures of the sheet in one statement: both wallets up to the instant (as
    // _walletBalance), their opening-balance rows up to the books' opening and up to the instant, and
    // the cheques not cleared by then, received and paid.
    struct LedgerFigures {
        double cash = 0, bank = 0;
        double openingCash = 0, openings = 0;
        double chequesReceivable = 0, chequesPayable = 0;
    };
    static QCoro::Task<LedgerFigures> _ledgerFigures(QString organizationId, QString asOfIso, QString openedByIso);
    static QCoro::Task<double> _sumColumn(QString table, QString column, QString organizationId);
    // The loans owed at the instant: today's outstanding of those taken by then, plus what was repaid after it.
    static QCoro::Task<double> _loansAt(QString organizationId, QString asOfIso);
    // The stock at the instant, the opening stock and the retained earnings, from the statement since
    // the pharmacy's creation (the stock alone before it).
    static QCoro::Task<void> _retainedEarnings(QString organizationId, QDateTime asOf, std::optional<QDateTime> createdAt,
                                               std::optional<QString> booksOpenedIso, BalanceSheetModel &m);
    static QCoro::Task<std::optional<QDateTime>> _organizationCreatedAt(QString organizationId);
};
