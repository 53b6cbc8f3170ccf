/*
 * Holds the sales-by-hour report as a list in which the position of a bucket is its hour. The
 * constructor sets up that rule and no method here changes the list afterwards, so the sums,
 * filters and peaks can walk it without checks. Totals are computed on each call, and the choice
 * of a peak is left to SalesByHour.
 */
#include "models/reports/sales_by_hour_report_model.h"

#include "models/reports/sales_by_hour.h"

#include <algorithm>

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
        // A short list is filled up with empty hours and a long one is cut: 3 buckets keep hours 0
        // to 2 and gain 21 empty ones, while 30 lose the last 6.
        for (int h = 0; h < 24; ++h)
            fixed.append(h < buckets_.size() ? buckets_[h] : SalesByHourBucket{h, 0, 0, 0, 0});
        buckets_ = std::move(fixed);
    }
    // The position wins over the hour a bucket came with, so callers must pass the buckets in hour
    // order.
    for (int h = 0; h < 24; ++h)
        buckets_[h].hour = h;
}

QList<SalesByHourBucket> SalesByHourReportData::activeBuckets() const
{
    QList<SalesByHourBucket> out;
    for (const SalesByHourBucket &b : buckets_)
        if (b.isActive())
            out.append(b);
    return out;
}

bool SalesByHourReportData::isEmpty() const
{
    // Activity goes by the counts, so an amount without an invoice or a return still leaves the
    // report empty.
    return std::none_of(buckets_.begin(), buckets_.end(), [](const SalesByHourBucket &b) { return b.isActive(); });
}

int SalesByHourReportData::invoicesCount() const
{
    return int(sumOf([](const SalesByHourBucket &b) { return double(b.invoiceCount); }));
}

double SalesByHourReportData::grossSales() const
{
    return sumOf([](const SalesByHourBucket &b) { return b.salesValue; });
}

double SalesByHourReportData::returnsValue() const
{
    return sumOf([](const SalesByHourBucket &b) { return b.returnValue; });
}

double SalesByHourReportData::sumOf(double (*value)(const SalesByHourBucket &)) const
{
    double total = 0;
    for (const SalesByHourBucket &b : buckets_)
        total += value(b);
    return total;
}

std::optional<SalesByHourBucket> SalesByHourReportData::peakByNetSales() const
{
    return SalesByHour::peakByNetSales(buckets_);
}

std::optional<SalesByHourBucket> SalesByHourReportData::peakByInvoices() const
{
    return SalesByHour::peakByInvoices(buckets_);
}
