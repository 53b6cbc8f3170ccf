#pragma once

#include "models/reports/sales_by_hour_report_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace syncdb {
struct RowGrid;
}

// The sales-by-hour report: 24 local-hour buckets, hour labels and the peak hours.
class SalesByHour {
public:
    // Rows with "hour_key" (ISO-8601; a zoned key is converted to local time), "orders_count", "amount"
    // and "kind" ("return" for returns).
    static SalesByHourReportData fold(const QList<QVariantMap> &rows);
    // The same over the rows of a grid read.
    static SalesByHourReportData foldGrid(const syncdb::RowGrid &rows);
    // E.g. "9:00 - 10:00 AM", "11:00 AM - 12:00 PM".
    static QString rangeLabel(int hour, const QString &morningMarker, const QString &afternoonMarker);
    // The hour with the highest net sales above 0.005; near-ties (within 0.005) go to the earlier hour.
    static std::optional<SalesByHourBucket> peakByNetSales(const QList<SalesByHourBucket> &buckets);
    // The hour with the most invoices; ties go to the earlier hour.
    static std::optional<SalesByHourBucket> peakByInvoices(const QList<SalesByHourBucket> &buckets);
};
