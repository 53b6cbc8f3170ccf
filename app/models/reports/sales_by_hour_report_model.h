#pragma once

#include <QList>

// One local hour of the sales-by-hour report.
struct SalesByHourBucket {
    int hour = 0;
    int invoiceCount = 0;
    double grossSales = 0;
    int returnCount = 0;
    double returnValue = 0;

    double netSales() const { return grossSales - returnValue; }
    bool operator==(const SalesByHourBucket &) const = default;
};

// Exactly 24 buckets, hour 0 first; read-only once made.
class SalesByHourReportData {
public:
    static SalesByHourReportData empty();
    explicit SalesByHourReportData(QList<SalesByHourBucket> buckets);

    const QList<SalesByHourBucket> &buckets() const { return buckets_; }

private:
    QList<SalesByHourBucket> buckets_;
};
