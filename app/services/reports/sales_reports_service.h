#pragma once

#include "models/reports/sales_discount_report_data_model.h"
#include "models/reports/sales_movement_report_data_model.h"
#include "models/reports/sales_return_report_data_model.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <QCoroTask>
#include <QDate>
#include <QMap>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the lines of a set of orders are made from: the rows of the line statements and those of the
// products the lines name (SalesReportQueries::salesMovementLines and salesMovementLineProducts), a
// grid per statement.
struct SalesLineGrids {
    std::vector<syncdb::RowGrid> lines;
    std::vector<syncdb::RowGrid> products;
};

// The three sales reports of the selected pharmacy (movement, returns, discounts) over the local
// database: each load's statements run at once and the rows become one record. No state.
// Dates are calendar days, both ends included; no date is no bound. Payment-method tokens "cash",
// "bank", "debt"; none or empty is no filter.
class _SalesReportsService {
public:
    _SalesReportsService() = delete;
    using Dates = std::optional<QDate>;
    using Tokens = std::optional<QStringList>;
    using Builder = std::function<QString(const QString &clause)>;

    static QCoro::Task<SalesMovementReportDataModel> getSalesMovementReport(Dates from, Dates to, Tokens paymentMethods,
                                                                            bool withLines = true);
    // The report in three reads a screen starts at once and shows as each comes: its newest
    // kFirstInvoices invoices (with their lines when asked), read on the lookup reader so that the
    // long reads never hold them; every figure (summary, employee chart, method totals and bank
    // breakdown, daily series); every invoice (and line). Together they are getSalesMovementReport.
    static constexpr int kFirstInvoices = 60;
    static QCoro::Task<SalesMovementReportDataModel> getSalesMovementFirstRows(Dates from, Dates to, Tokens paymentMethods,
                                                                               bool withLines = true);
    static QCoro::Task<SalesMovementReportDataModel> getSalesMovementFigures(Dates from, Dates to, Tokens paymentMethods);
    static QCoro::Task<SalesMovementReportDataModel> getSalesMovementInvoices(Dates from, Dates to, Tokens paymentMethods,
                                                                              bool withLines = true);
    static QCoro::Task<SalesReturnReportDataModel> getSalesReturnReport(Dates from, Dates to, Tokens paymentMethods);
    static QCoro::Task<SalesDiscountReportDataModel> getSalesDiscountReport(Dates from, Dates to, Tokens paymentMethods);

    // The order filter: live, of the selected pharmacy, not cancelled, not a reversal, of the type,
    // inside the days, paid by one of the tokens. Appends its parameters (pharmacy, type, start,
    // day after end) to params. None without a selected pharmacy.
    static std::optional<QString> _buildOrdersTypeDateWhereClause(QVariantList &params, Dates from, Dates to,
                                                                  const QString &type, const QString &tableAlias,
                                                                  const Tokens &paymentMethods);

    // Throws "PowerSync not initialized. Call PowerSyncManager.initialize() first." when the database
    // is not open.
    static QCoro::Task<syncdb::Rows> _getAll(QString sql, QVariantList params, syncdb::ReadLane lane = syncdb::ReadLane::general);
    // The builder's statement for the sales and for the returns, run at once; none without a pharmacy.
    static QCoro::Task<std::optional<std::pair<syncdb::Rows, syncdb::Rows>>> _salesAndReturns(
        Builder builder, Dates from, Tokens paymentMethods, Dates to, QString tableAlias,
        syncdb::ReadLane lane = syncdb::ReadLane::general);

    static QCoro::Task<SalesMovementSummaryModel> _getSalesMovementSummary(Dates from, Dates to, Tokens paymentMethods);
    // Without items, the rows' item names are "-" and their cost 0 (see _linesWithItems).
    static QCoro::Task<QList<SalesMovementRowModel>> _getSalesMovementRows(Dates from, Dates to, Tokens paymentMethods,
                                                                           bool withItems = true);
    // Their statement's grid, before its records are made and numbered (no rows without a pharmacy).
    static QCoro::Task<syncdb::RowGrid> _getSalesMovementRowGrid(Dates from, Dates to, Tokens paymentMethods, bool withItems);
    static QCoro::Task<SalesPaymentMethodsModel> _getSalesMovementPaymentMethods(Dates from, Dates to, Tokens paymentMethods);
    static QCoro::Task<QList<SalesChartPointModel>> _getSalesMovementEmployeeChart(Dates from, Dates to, Tokens paymentMethods);
    static QCoro::Task<QList<SalesChartPointModel>> _getSalesMovementDailySeries(Dates from, Dates to, Tokens paymentMethods);
    // Never throws: an error gives no slices.
    static QCoro::Task<QList<SalesBankSliceModel>> _getSalesMovementBankBreakdown(Dates from, Dates to, Tokens paymentMethods,
                                                                                 double netBankTotal);
    // Its two halves, so that its sums can be read beside the method totals: the bank payments' net
    // sums per wallet key (none when the read failed), then the slices of the net bank total.
    static QCoro::Task<std::optional<QList<std::pair<QString, double>>>> _getSalesMovementBankTotals(Dates from, Dates to,
                                                                                                    Tokens paymentMethods);
    static QCoro::Task<QList<SalesBankSliceModel>> _bankSlicesOf(std::optional<QList<std::pair<QString, double>>> rawTotals,
                                                                 double netBankTotal);
    static QCoro::Task<QList<SalesMovementLineModel>> _getSalesMovementLines(QStringList orderIds);
    // The newest `count` invoices of the range (sales and returns) in the report's order, with their
    // lines when asked (their item names and cost then taken from them), read on the lookup reader.
    static QCoro::Task<std::pair<QList<SalesMovementRowModel>, QList<SalesMovementLineModel>>>
    _getNewestSalesMovementRows(Dates from, Dates to, Tokens paymentMethods, bool withLines, int count);

    // Splits the net bank total among the wallets: raw totals per key (first-seen order), the master
    // banks' live accounts and the wallet labels.
    static QList<SalesBankSliceModel> _bankSlices(const QList<std::pair<QString, double>> &rawTotals,
                                                  const QMap<QString, QStringList> &accountsByBank,
                                                  const QHash<QString, QString> &walletLabels, double netBankTotal);
    // The rows of the line statements of a set of orders, and of the products they name, read by
    // _getSalesMovementLineGrids.
    static QCoro::Task<SalesLineGrids> _getSalesMovementLineGrids(QStringList orderIds);
    // The lines of those rows in report order (order id, line time, line id), each with its product's
    // name, code and cost at today's unit cost, the product's returned value on its first line in
    // each order.
    static QList<SalesMovementLineModel> _linesOf(SalesLineGrids grids);
    // The same, and each invoice that has lines among them takes its item names (its products'
    // names, an unnamed one as the empty text, joined with ", " in line order) and its cost (the
    // lines' costs summed) from them: what the rows' statement would read again of the same lines.
    static QList<SalesMovementLineModel> _linesWithItems(SalesLineGrids grids, QList<SalesMovementRowModel> &invoices);

    // The lines of parts each in the order of _linesOf, no order's lines in two parts, as one list in
    // that order.
    static QList<SalesMovementLineModel> _mergedLines(std::vector<QList<SalesMovementLineModel>> parts);

private:
    static QCoro::Task<QList<SalesChartPointModel>> _chart(QString sql, QVariantList params);
    // The lines of _linesOf, filling the invoices' items when they are given.
    static QList<SalesMovementLineModel> linesOf(SalesLineGrids grids, QList<SalesMovementRowModel> *invoices);
};
