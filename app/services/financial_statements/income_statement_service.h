#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The income statement of one pharmacy over a period.
struct IncomeStatementModel {
    QDateTime periodFrom;
    QDateTime periodTo;
    double grossSales = 0;
    double salesReturns = 0;
    double netSales = 0;
    double grossPurchases = 0;
    double purchaseReturns = 0;
    double netPurchases = 0;
    double openingInventory = 0;
    double openingCapitalStock = 0;
    double closingInventory = 0;
    // What the period's counts found over (positive) or short (negative), at cost: a line of the
    // result of its own, taken back out of the cost of goods sold.
    double stockCountDifference = 0;
    double costOfGoodsSold = 0;
    double grossProfit = 0;
    double otherIncome = 0;
    double cashOver = 0;
    double cashShort = 0;
    // Discounts on payments: what suppliers let off a payment (earned) and what the pharmacy let
    // customers off theirs (granted); each lowers the party's balance without money moving.
    double discountsEarned = 0;
    double discountsGranted = 0;
    double expenses = 0;
    double netProfit = 0;
};

// Stock at cost at both ends of a period and the stock brought in as capital inside it, from one pass
// over the movements.
struct InventoryBounds {
    double opening = 0;
    double capitalStock = 0;
    double closing = 0;
    double countDifference = 0;
};

// Reads the local database afresh on every call; no state. Both bounds are inclusive local times.
class IncomeStatementService {
public:
    QCoro::Task<IncomeStatementModel> compute(QString organizationId, QDateTime periodFrom, QDateTime periodTo);
    // The pharmacy's own time zone as stored with it; none when it holds none.
    static QCoro::Task<std::optional<QString>> pharmacyTimeZone(QString organizationId);

    // Stock at cost up to `fromIso` (opening) and up to `toIso` (closing), and the capital stock and
    // the counts' differences of (fromIso, toIso]; each movement valued at the product's current cost.
    static QCoro::Task<InventoryBounds> _inventoryBounds(QString organizationId, QString fromIso, QString toIso);
    // The statement of _inventoryBounds and its values: each product's kept balance less the
    // movements after the start (read through the pharmacy's movements by creation), or one pass over
    // every movement up to the end (read from the movements' creation index alone).
    static std::pair<QString, QVariantList> _inventoryBoundsStatement(const QString &organizationId, const QString &fromIso,
                                                                      const QString &toIso, bool fromKeptBalances);
    // Whether the period's stock is read sooner down from the kept balances than up from the first
    // movement: less than half as many days from its start to the last movement as from the first
    // movement to its end.
    static bool _stockFromKeptBalances(const QString &firstMovementIso, const QString &lastMovementIso, const QString &fromIso,
                                       const QString &toIso);
    // What the expenses paid up to the instant cost for the days after it: their totals less what the
    // result recognises up to it.
    static QCoro::Task<double> _prepaidExpenses(QString organizationId, QDateTime asOf);
    // The condition, starting with " AND", that keeps a party's opening-balance rows (`opening`) or
    // leaves them out: the three texts, or a bracketed note that holds the Arabic one. Binds four values.
    static QString _openingPartyRows(QVariantList &params, bool opening);
    // Stock at cost up to the instant.
    static QCoro::Task<double> _inventoryValueAt(QString organizationId, QString asOfIso);

private:
    static QCoro::Task<void> _ordersRevenue(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _orderRequestsPurchases(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _paymentDiscounts(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _ledgerDirectionSum(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<double> _proRatedExpenses(QString organizationId, QDateTime periodFrom, QDateTime periodTo);
};
