#include "models/reports/sales_by_hour_report_model.h"

SalesByHourReportData SalesByHourReportData::empty()
{
    QList<SalesByHourBucket> buckets;
    buckets.reserve(24);
    for (int h = 0; h < 24; ++h)
        buckets.append(SalesByHourBucket{h, 0, 0, 0, 0});
    return SalesByHourReportData(std::move(buckets));
}

SalesByHourReportData::SalesByHourReportData(QList<SalesByHourBucket> buckets) : buckets_(std::move(buckets))
{
    // Always 24 hours, hour 0 first, whatever was handed in.
    if (buckets_.size() != 24) {
        QList<SalesByHourBucket> fixed;
        for (int h = 0; h < 24; ++h)
            fixed.append(h < buckets_.size() ? buckets_[h] : SalesByHourBucket{h, 0, 0, 0, 0});
        buckets_ = std::move(fixed);
    }
    for (int h = 0; h < 24; ++h)
        buckets_[h].hour = h;
}
