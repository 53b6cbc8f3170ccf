#pragma once

#include <QList>

#include <optional>

// One local hour of the sales-by-hour report.
struct SalesByHourBucket {
    int hour = 0;
    int invoiceCount = 0;   // sale invoices created in the hour
    double salesValue = 0;  // the sum of their totals
    int returnCount = 0;
    double returnValue = 0;

    double netSales() const { return salesValue - returnValue; }
    // At least one invoice or one return.
    bool isActive() const { return invoiceCount >= 1 || returnCount >= 1; }
    bool operator==(const SalesByHourBucket &) const = default;
};

// Exactly 24 buckets, hour 0 first; read-only once made.
class SalesByHourReportData {
public:
    static SalesByHourReportData empty();
    explicit SalesByHourReportData(QList<SalesByHourBucket> buckets);

    const QList<SalesByHourBucket> &buckets() const { return buckets_; }
    // The hours with at least one invoice or one return, in hour order.
    QList<SalesByHourBucket> activeBuckets() const;
    bool isEmpty() const;
    int invoicesCount() const;
    double grossSales() const;
    double returnsValue() const;
    double netSales() const { return grossSales() - returnsValue(); }
    std::optional<SalesByHourBucket> peakByNetSales() const;
    std::optional<SalesByHourBucket> peakByInvoices() const;
    bool operator==(const SalesByHourReportData &) const = default;

private:
    double sumOf(double (*value)(const SalesByHourBucket &)) const;
    QList<SalesByHourBucket> buckets_;
};
