#pragma once

#include "services/reports/figure_bases.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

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

// About how many of the pharmacy's movements were created up to a period's start, inside the period,
// after its end and at no time.
struct MovementSpans {
    double before = 0;
    double during = 0;
    double after = 0;
    double untimed = 0;
};

// How the stock of a period is read: each end up over the movements before it, or down from the
// kept totals (product_movement_totals: the value at the movements' own costs) less the movements
// after it, the few movements of no cost of their own read one by one; the capital stock and the counts' differences from
// the period's own movements, or from the kept totals of the movements that may stand as either
// (product_capital_totals) less those outside the period; or everything in one pass over every
// movement up to the end, walked in the index by product and creation. A way with nothing read
// down nor kept reads every movement up to the end through the pharmacy's movements by creation.
struct StockReads {
    bool openingDown = false;
    bool closingDown = false;
    bool periodFromKept = false;
    bool wholePass = false;
    bool operator==(const StockReads &) const = default;
};

// Reads the local database afresh on every call; no state. Both bounds are inclusive local times.
class IncomeStatementService {
public:
    static constexpr StockValuation kStockValuation = StockValuation::eachMovementsOwnCost;
    static constexpr CostOfGoodsBasis kCostOfGoodsBasis = CostOfGoodsBasis::periodValuation;
    QCoro::Task<IncomeStatementModel> compute(QString organizationId, QDateTime periodFrom, QDateTime periodTo);
    // The pharmacy's own time zone as stored with it; none when it holds none.
    static QCoro::Task<std::optional<QString>> pharmacyTimeZone(QString organizationId);

    // Stock at cost up to `fromIso` (opening) and up to `toIso` (closing), and the capital stock and
    // the counts' differences of (fromIso, toIso]; each movement valued at the cost it carries, one
    // that carries none at the last cost its product's movements carried before it (else nought).
    static QCoro::Task<InventoryBounds> _inventoryBounds(QString organizationId, QString fromIso, QString toIso);
    // The statement of _inventoryBounds and its values, read the given way. The movements read one
    // by one are read through the pharmacy's movements by creation (opt_org_created), a range of
    // creation times at a time.
    static std::pair<QString, QVariantList> _inventoryBoundsStatement(const QString &organizationId, const QString &fromIso,
                                                                      const QString &toIso, StockReads reads);
    // The statement of what MovementSpans are told from, from the creation index alone: the pharmacy's
    // first and last creation time, and how many of its movements have one and how many none, each
    // counted up to kSpanCountLimit.
    static std::pair<QString, QVariantList> _movementSpansStatement(const QString &organizationId);
    static constexpr int kSpanCountLimit = 50000;
    // The movements with a creation time spread evenly over the days from the first to the last.
    static MovementSpans _movementSpans(const QString &firstIso, const QString &lastIso, double timed, double untimed,
                                        const QString &fromIso, const QString &toIso);
    // The way that reads the fewest movements: a movement read through the pharmacy's movements by
    // creation costs about twice one of the whole pass, which reads every movement's index entry.
    static StockReads _cheapestStockReads(const MovementSpans &spans);
    // One expense paid up to an instant as the prepaid figure counts it: its total, the days it is
    // spread over as the books hold them (none for a row without a day to start from, wholly ahead)
    // and the part of it the result recognises up to the instant; the rest is ahead of the instant.
    struct PrepaidEntry {
        QString id;
        QString name;
        double total = 0;
        std::optional<QDate> firstDay, lastDay;
        double recognised = 0;
        double ahead() const { return total - recognised; }
    };
    // The expenses paid up to the instant with a part ahead of it, the largest part first.
    static QCoro::Task<QList<PrepaidEntry>> _prepaidEntries(QString organizationId, QDateTime asOf);
    // What the expenses paid up to the instant cost for the days after it: their totals less what the
    // result recognises up to it (every expense read from the day the books open, as the result reads
    // it), the sum of the entries' parts (none below nought).
    static double _prepaidOf(const QList<PrepaidEntry> &entries);
    // The instant's two expense figures from one read of the expenses, each read from the day the
    // books open (given): the entries paid by then with a part ahead of it, and what those not paid
    // by then cost up to it (the part the result recognises, owed until they are paid).
    struct ExpensesAt {
        QList<PrepaidEntry> prepaid;
        double accrued = 0;
    };
    static QCoro::Task<ExpensesAt> _expensesAt(QString organizationId, QDateTime asOf, std::optional<QDate> booksOpen);
    // The expense rows (total, type, from_date, to_date, created_at) with their windows as the
    // pharmacy's books hold them: a window that begins before the day the books open runs from that
    // day to its own end (that day alone when it ended before), its whole total spread over those days.
    static void _fromBooksOpening(QList<QVariantMap> &rows, const QDate &booksOpen);
    // The pharmacy's creation time, whose day opens its books; none when it holds no readable one.
    static QCoro::Task<std::optional<QDateTime>> _organizationCreatedAt(QString organizationId);
    // The condition, starting with " AND", that keeps a party's opening-balance rows (`opening`) or
    // leaves them out: the three texts, or a bracketed note that holds the Arabic one. Binds four values.
    static QString _openingPartyRows(QVariantList &params, bool opening);
    // The condition alone (in brackets) that keeps a party's opening-balance rows. Binds four values.
    static QString _openingPartyCondition(QVariantList &params);
    // Stock at cost up to the instant.
    static QCoro::Task<double> _inventoryValueAt(QString organizationId, QString asOfIso);

private:
    static QCoro::Task<void> _ordersRevenue(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _orderRequestsPurchases(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _paymentDiscounts(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<void> _ledgerDirectionSum(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m);
    static QCoro::Task<double> _proRatedExpenses(QString organizationId, QDateTime periodFrom, QDateTime periodTo);
};
