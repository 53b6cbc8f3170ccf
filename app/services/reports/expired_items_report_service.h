#pragma once

#include "models/reports/expired_items_report_models.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The SQL of the expired items report: the product records of the pharmacy that have stock and an
// expiry (the latest of any of their batches), with "expiry_key" (its day) and "status".
class ExpiredItemsReportQueries {
public:
    ExpiredItemsReportQueries() = delete;
    // Placeholders in text order: today, the near-expiry limit, the pharmacy id twice, then those of
    // the date conditions and of the outer condition.
    // A movement condition (with its "?"s after the pharmacy's, before the second pharmacy id) narrows
    // the movements summed.
    static QString buildBaseQuery(const QString &dateConditions, const QString &orderClause, const QString &outerSelect,
                                  const QString &outerCondition, const QString &movementCondition = QString());
};

// Expired and near-expiry (within 30 days) product records of the selected pharmacy by expiry range
// and status, and their quantities per month.
class _ExpiredItemsReportService {
public:
    _ExpiredItemsReportService() = delete;
    using When = std::optional<QDateTime>;

    // By expiry, then name; empty without a selected pharmacy.
    static QCoro::Task<QList<ExpiredItemReportModel>> getExpiredAndNearExpiryItems(When from, ExpiryStatusFilter status,
                                                                                  When to);
    // One point per month from January of the first year to December of the last.
    static QCoro::Task<QList<ExpiredItemsChartPointModel>> getExpiredItemsMonthlyChart(When from, ExpiryStatusFilter status,
                                                                                      When to);
    // Both from one read of the rows, in two halves of the product records side by side (each half's
    // movements on a reader of its own), the months summed from the rows.
    static QCoro::Task<ExpiredItemsReportData> getExpiredItemsReport(When from, ExpiryStatusFilter status, When to);

    // The statement and its parameters.
    struct Statement {
        QString sql;
        QVariantList params;
    };
    static Statement buildItemsQuery(const QString &organizationId, When from, ExpiryStatusFilter status, When to,
                                     const QDate &today);
    static Statement buildChartQuery(const QString &organizationId, When from, const QDate &reference,
                                     ExpiryStatusFilter status, When to);
    static Statement _buildExpiredItemsBaseQuery(const QString &organizationId, When from, const QDate &reference,
                                                 const QString &orderClause, const QString &outerSelect, When to,
                                                 ExpiryStatusFilter status, const QString &movementCondition = QString(),
                                                 const QVariantList &movementParams = {});
    // The rows with their expiry day ("expiry_key") of the product records before the boundary
    // (upper false) or from it on.
    static Statement buildItemsHalfQuery(const QString &organizationId, When from, ExpiryStatusFilter status, When to,
                                         const QDate &today, const QString &boundary, bool upper);
    // The report of the two halves' rows, each by expiry day and name: merged in that order, the
    // months summed from them.
    static ExpiredItemsReportData _fromHalves(const syncdb::RowGrid &lower, const syncdb::RowGrid &upper, const QDate &today);
    // "status IN (?, ...)" and the statuses of the filter.
    static QString _statusInClause(ExpiryStatusFilter status, QVariantList &params);
    // The chart rows spread over whole years of months.
    static QList<ExpiredItemsChartPointModel> _months(const syncdb::Rows &rows, const QDate &today);
};
