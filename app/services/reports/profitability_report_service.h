#pragma once

#include "services/reports/figure_bases.h"
#include "models/reports/item_without_cost_row_model.h"
#include "models/reports/profit_breakdown_data.h"
#include "models/reports/profit_grain.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// One sale or return per (order, organization product), with the cost stamped on its lines at the
// time of sale. Amounts are unsigned: consumers apply the sign of isReturn.
struct _CostedSaleLine {
    QString orderId;
    bool isReturn = false;
    QString orderAt; // the order's created_at as stored
    double orderDiscount = 0;
    QString opId; // empty when the lines have no organization product
    QString productId;
    QString organizationId;
    QString productName;
    QString barCode;
    int lineCount = 0;
    double revenue = 0;
    double qty = 0;
    double cost = 0;
    double pricedShare = 1; // in [0, 1]
    double unpricedRevenue = 0;

    double sign() const { return isReturn ? -1 : 1; }
};

struct _OrderHeader {
    bool isReturn = false;
    QString orderAt;
    // orderAt read as local time, and that instant in milliseconds since the epoch (0 without one):
    // worked out with the header, so the invoices that follow are built and ordered without reading
    // the zone again.
    std::optional<QDateTime> at;
    qint64 atMs = 0;
    double discount = 0;
    QString employeeKey;
    QString employeeName;
    QString customerName;

    static _OrderHeader fromRow(const syncdb::Row &row);
};

// The profitability report of the selected pharmacy over the local database: the costed sale lines,
// the profit bundle of a period and the products sold without a cost. Days are calendar days, both
// ends included (the first from its local midnight, the last up to the next day's local midnight);
// no day leaves that side open. Without a selected pharmacy every read is empty and runs no query.
class _ProfitabilityReportService {
public:
    _ProfitabilityReportService() = delete;
    static constexpr CostOfGoodsBasis kCostOfGoodsBasis = CostOfGoodsBasis::saleLines;
    using Dates = std::optional<QDate>;
    // A condition starting with " AND " (or empty) and its parameters.
    using Condition = std::pair<QString, QVariantList>;
    // Per bucket key, per component name, the amount.
    using Components = QHash<QString, QHash<QString, double>>;

    // The bundle of a period; for its figures only, without its invoices, employees and days (nor the
    // order headers they are made of).
    static QCoro::Task<ProfitBreakdownData> getProfitBundle(Dates from, std::optional<ProfitGrain> grain, Dates to,
                                                            ProfitBundleParts parts = ProfitBundleParts::whole);
    static QCoro::Task<QList<ItemWithoutCostRowModel>> getItemsWithoutCost(Dates from, Dates to);
    // The invoices with the pharmacy's running numbers, read for the invoices a sheet lists (not for
    // the whole bundle, whose lists are opened a day or an employee at a time).
    static QCoro::Task<QList<InvoiceProfitRow>> numberedInvoices(QList<InvoiceProfitRow> invoices);

    // The days on the alias's created_at: ">= ?" the first day's local midnight, "< ?" the next day's
    // local midnight after the last.
    static Condition _dateFilter(const QString &alias, Dates from, Dates to);
    // The pharmacy on the alias's organization_id, then the days: parameters (pharmacy, first, next
    // day). None without a selected pharmacy.
    static std::optional<Condition> _scoped(const QString &alias, Dates from, Dates to);
    static QDateTime _nextDay(const QDate &day);

    // Parameters: pharmacy, days.
    static QCoro::Task<QList<_CostedSaleLine>> _costedSaleLines(Dates from, Dates to);
    // The same lines, only those that may lack a stamped cost (a superset of the priced share below one).
    static QCoro::Task<QList<_CostedSaleLine>> _unpricedSaleLines(Dates from, Dates to);
    static QList<_CostedSaleLine> joinCostedLines(const syncdb::RowGrid &grid);
    static _CostedSaleLine _join(const syncdb::Row &row);
    // Parameters: pharmacy, days.
    static QCoro::Task<QHash<QString, _OrderHeader>> _orderHeaders(Dates from, Dates to);
    // The costed sale lines of a period, the headers of their orders and, when read in halves, the
    // invoices. A period of two days or more is read in two halves side by side (see _halvesOf), each
    // on a reader of its own: the lines are then those of one read, in its order (by order id), and
    // each half's invoices are built as soon as its reads are in, the first half's while the second is
    // still read; the headers are then each half's.
    struct LinesAndHeaders {
        QList<_CostedSaleLine> lines;
        QList<QHash<QString, _OrderHeader>> headers;
        std::optional<QList<InvoiceProfitRow>> invoices;
    };
    static QCoro::Task<LinesAndHeaders> _linesAndHeaders(Dates from, Dates to);
    // Only the lines, as _linesAndHeaders gives them (the halves side by side, merged in order).
    static QCoro::Task<LinesAndHeaders> _linesOnly(Dates from, Dates to);
    // The first days and the rest of a period of two days or more with both ends given, each both ends
    // included; none otherwise.
    using Days = std::pair<QDate, QDate>;
    static std::optional<std::pair<Days, Days>> _halvesOf(Dates from, Dates to);
    // The lines of two reads of disjoint orders, each in order id order, as one read of both gives them.
    static QList<_CostedSaleLine> mergedByOrder(const QList<_CostedSaleLine> &first, const QList<_CostedSaleLine> &second);
    // Parameters: pharmacy, days, for supplier invoices, supplier payments, customer payments, sales,
    // stocktakings in turn. No row without a pharmacy.
    static QCoro::Task<std::optional<syncdb::Row>> _summaryTotals(Dates from, Dates to);
    // (overage, shortage). Parameters: pharmacy, days.
    static QCoro::Task<std::pair<double, double>> _calculateCashOverShort(Dates from, Dates to);
    // Parameters: pharmacy.
    static QCoro::Task<double> _calculateProRatedExpenses(Dates from, Dates to);
    // The expenses each day from first to last recognises (proRatedExpenseByDay): a day's row, and a
    // day's point of the series, carry the expenses of that day, as the report of that day alone does.
    struct DayExpenses {
        QDate first;
        QList<double> byDay;
        // The days of [a, b] among them, summed.
        double over(const QDate &a, const QDate &b) const;
    };
    static QCoro::Task<DayExpenses> _proRatedExpensesByDay(QDate first, QDate last);
    // Parameters: pharmacy, days, for supplier invoices, supplier payments, customer payments,
    // stocktakings, cash counts in turn.
    static QCoro::Task<Components> _profitComponents(QString bucketFormat, Dates from, Dates to);

    // The pure steps of the bundle.
    struct Tally {
        double costOfGoods = 0;
        double salesValue = 0;
        double profitFromInvoices = 0;
        int linesWithoutCost = 0;
        int productsWithoutCost = 0;
        double salesExcludedForMissingCost = 0;
    };
    static Tally tallyInvoiceLeg(const QList<_CostedSaleLine> &lines);
    static Tally tallyWithoutCost(const QList<_CostedSaleLine> &lines);
    static ProfitabilityReportSummaryModel _buildSummary(const QList<_CostedSaleLine> &lines,
                                                         const std::optional<syncdb::Row> &totals, double expenses,
                                                         std::pair<double, double> cash);
    static QList<InvoiceProfitRow> _buildInvoices(const QList<_CostedSaleLine> &lines,
                                                  const QHash<QString, _OrderHeader> &headers);
    // The invoices of two sets of disjoint orders, each built by _buildInvoices from the headers given,
    // in the order _buildInvoices gives the invoices of both.
    static QList<InvoiceProfitRow> mergedInvoices(QList<InvoiceProfitRow> first, const QHash<QString, _OrderHeader> &firstHeaders,
                                                  QList<InvoiceProfitRow> second,
                                                  const QHash<QString, _OrderHeader> &secondHeaders);
    static std::optional<QDateTime> _parseAt(const QString &text);
    static std::pair<QDate, QDate> _effectiveBounds(const QList<InvoiceProfitRow> &invoices, Dates from, Dates to);
    static qint64 _daysBetween(const QDate &first, const QDate &second);
    static QString _bucketOf(const QString &orderAt, bool isLongRange);
    static std::optional<std::pair<QDate, QDate>> _bucketSpan(const QString &key);
    static QList<DailyProfitRow> _buildDays(const QList<_CostedSaleLine> &lines, const Components &components,
                                            std::pair<QDate, QDate> bounds, bool isLongRange, const DayExpenses &expenses);
    // Per bucket the series statement's profit before expenses, the cash counts' net, the expenses.
    static QList<ProfitBucketPoint> _buildSeries(const QList<_CostedSaleLine> &lines, ProfitGrain grain, QDate first,
                                                 QDate last, const QHash<QString, double> &beforeExpenses,
                                                 const QHash<QString, double> &cashNet, const DayExpenses &expenses);
    static QList<EmployeeProfitRow> _buildEmployees(const QList<InvoiceProfitRow> &invoices);
    static constexpr qint64 kLongRangeDays = 92;

    // Items without cost. The stock on hand of the products named, at most kOnHandBatch a statement.
    // Parameters of the on-hand: pharmacy, product ids.
    static QCoro::Task<QHash<QString, double>> _onHandByProduct(QStringList organizationProductIds);
    static constexpr qsizetype kOnHandBatch = 400;
    static QList<ItemWithoutCostRowModel> foldItemsWithoutCost(const QList<_CostedSaleLine> &lines,
                                                               const QHash<QString, double> &onHand);
    static QCoro::Task<QList<ItemWithoutCostRowModel>> _classifyGaps(QList<ItemWithoutCostRowModel> rows,
                                                                     QList<_CostedSaleLine> lines);
    static QHash<QString, QSet<QString>> unpricedOrderIdsByProduct(const QList<_CostedSaleLine> &lines);
    static QList<ItemWithoutCostRowModel> applyGapKinds(QList<ItemWithoutCostRowModel> rows,
                                                        const QHash<QString, QSet<QString>> &orderIds,
                                                        const FifoCogsService::Replays &replays);
    static constexpr qsizetype kMaxClassified = 100;

private:
    static QCoro::Task<syncdb::Rows> _getAll(QString sql, QVariantList params);
    static QCoro::Task<std::pair<QHash<QString, double>, QHash<QString, double>>> _seriesBuckets(QString bucketFormat, QDate first,
                                                                                               QDate last);
};
