#pragma once

#include "models/reports/customer_movement_report_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The statements of the customer movement report. The order conditions (alias "o") are made by the
// service; their parameters follow the ones each builder names.
class CustomerMovementReportQueries {
public:
    CustomerMovementReportQueries() = delete;

    // The customer's ledger figures of every date: `payments`, `purchases` and `balance`.
    // Parameters: customer id, pharmacy.
    static const QString ledgerFigures;
    // The summary row. Parameters: customer id, pharmacy.
    static const QString summary;
    // The customer search. Parameters: pharmacy, the lower-case pattern twice, the pattern in its own
    // case twice, the lower-case term twice, the trimmed term twice.
    static const QString search;
    // Parameters: customer id and pharmacy (ledger), then the order conditions'.
    static QString buildOrders(const QString &orderConditions);
    // Parameters: the order conditions'.
    static QString buildChartPoints(const QString &orderConditions);
};

// The movement report of one customer of the selected pharmacy: the search, the account summary,
// every order of an optional period with its lines, and the daily chart of its real orders.
class _CustomerMovementReportService {
public:
    _CustomerMovementReportService() = delete;
    using Bound = std::optional<QDateTime>;

    static constexpr int kSearchLimit = 50;

    static QCoro::Task<QList<CustomerMovementSearchModel>> searchCustomersForMovementReport(QString term);
    // The start counts from the date-time as given; the end day is included whole.
    static QCoro::Task<CustomerMovementReportData> getCustomerMovementReport(QString customerId, Bound start = std::nullopt,
                                                                            Bound end = std::nullopt);

    static QCoro::Task<CustomerMovementSummaryModel> _getCustomerMovementSummary(QString customerId);
    static QCoro::Task<QList<CustomerMovementOrderModel>> _getCustomerMovementOrders(QString customerId, Bound start, Bound end);
    static QCoro::Task<QList<CustomerMovementChartPointModel>> _getCustomerMovementChartPoints(QString customerId, Bound start,
                                                                                              Bound end);

    // The order conditions of the customer and the period; appends their parameters.
    static QString _orderConditions(QVariantList &params, const QString &customerId, const QString &organizationId,
                                    const Bound &start, const Bound &end);
};
