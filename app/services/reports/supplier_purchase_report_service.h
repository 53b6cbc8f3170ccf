#pragma once

#include "models/reports/supplier_purchase_report_model.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The chart's grain: the yearly period counts months, every other period days.
enum class _SupplierPurchaseBucketType { daily, monthly };
QString toText(_SupplierPurchaseBucketType type);

// A resolved chart range: start included, end excluded, the bucket dates in order.
struct _SupplierPurchaseChartRange {
    QDateTime start;
    QDateTime end;
    QList<QDate> bucketDates;
    _SupplierPurchaseBucketType bucketType = _SupplierPurchaseBucketType::daily;
};

// A statement and its parameters.
struct SupplierPurchaseStatement {
    QString sql;
    QVariantList params;
};

class SupplierPurchaseReportQueries {
public:
    SupplierPurchaseReportQueries() = delete;

    // One series of the chart over one table: bucket key and `bucket_total` of the value expression
    // over the pharmacy's live rows in [start, end), ordered by bucket. Table, value and condition are
    // code-made; parameters: the pharmacy, the start and the end texts.
    static QString buildChartSeries(const QString &table, const QString &valueExpression, const QString &extraCondition,
                                    _SupplierPurchaseBucketType bucketType);
    // The supplier rows: purchases inside the bounds, payments of every date, by supplier name. A blank
    // supplier id does not filter.
    static SupplierPurchaseStatement buildRows(const QString &organizationId, const std::optional<QDateTime> &from,
                                               const std::optional<QString> &supplierId,
                                               const std::optional<QDateTime> &to);
    // The totals of the pharmacy's live entries, types read case-blind: `number_of_invoices`,
    // `total_purchase_value`, `invoice_discounts` (of credits), `payment_discounts` (of debits).
    static const QString summary;
    static const QString searchOptions;
};

// The supplier purchase report of the selected pharmacy: its chart, supplier rows, picker and
// summary. Without a selected pharmacy each answer is empty and no statement runs.
class _SupplierPurchaseReportService {
public:
    _SupplierPurchaseReportService() = delete;

    static QCoro::Task<QList<SupplierPurchaseChartPointModel>> getSupplierPurchaseChartPoints(SupplierPurchaseChartPeriod period);
    static QCoro::Task<QList<SupplierPurchaseListItemModel>> getSupplierPurchaseRows(std::optional<QDateTime> from = std::nullopt,
                                                                                     std::optional<QString> supplierId = std::nullopt,
                                                                                     std::optional<QDateTime> to = std::nullopt);
    static QCoro::Task<QList<SupplierPurchaseSearchModel>> getSupplierPurchaseSearchOptions();
    static QCoro::Task<SupplierPurchaseSummaryModel> getSupplierPurchaseSummary();

    // The range of the period around the given day.
    static _SupplierPurchaseChartRange _resolveSupplierPurchaseChartRange(SupplierPurchaseChartPeriod period, const QDate &today);
    // The Saturday on or before the day.
    static QDate _startOfWeekSaturday(const QDate &day);
    // Bucket key to total of one series.
    static QCoro::Task<QHash<QString, double>> _fetchSupplierPurchaseChartSeries(QString organizationId,
                                                                                _SupplierPurchaseChartRange range,
                                                                                QString table, QString valueExpression,
                                                                                QString extraCondition);
    // "yyyy-MM" for monthly buckets, "yyyy-MM-dd" for daily ones.
    static QString _bucketKey(const QDate &day, _SupplierPurchaseBucketType type);
    // The summary row ("number_of_invoices", "total_purchase_value", "invoice_discounts",
    // "payment_discounts") of the summary statement's answer; empty without one.
    static QVariantMap _summaryRow(const syncdb::Rows &rows);
    // The axis label of a bucket, in English whatever the language.
    static QString _formatSupplierPurchaseChartLabel(const QDate &day, SupplierPurchaseChartPeriod period);
};
