/*
 * Derives margins and day results from the stored amounts of the profit report, and picks out the
 * invoices of one employee or period. The margins share one percentage helper and hand it the
 * magnitude of their base, so a base made negative by returns still leaves the margin with the
 * sign of the profit. Results are worked out anew from the fields on each call.
 */
#include "models/reports/profit_breakdown_data.h"

#include <cmath>

namespace {
double percentOf(double value, double base)
{
    return base == 0 ? 0 : value / base * 100;
}
} // namespace

double ProfitabilityReportSummaryModel::grossMarginPercent() const
{
    // Sales without a known cost leave the base: a profit of 30 on sales of 200, 50 of them
    // excluded, is 30 / 150, or 20 percent.
    return percentOf(profitFromInvoices, std::abs(salesValue - salesExcludedForMissingCost));
}

double ProfitabilityReportSummaryModel::netMarginPercent() const
{
    return percentOf(finalNetProfit, std::abs(salesValue));
}

double DailyProfitRow::netProfit() const
{
    return invoiceNetProfit() + supplierInvoiceDiscount + supplierPaymentDiscount - customerPaymentDiscount +
           inventoryAdjustment + cashOverShort - expensesShare;
}

double DailyProfitRow::netMarginPercent() const
{
    return percentOf(netProfit(), std::abs(salesValue));
}

double InvoiceProfitLine::marginPercent() const
{
    return percentOf(profit(), std::abs(salePrice * pricedShare));
}

double InvoiceProfitRow::marginPercent() const
{
    return percentOf(netProfit(), std::abs(salePrice - invoiceDiscount));
}

bool InvoiceProfitRow::hasUnpricedUnits() const
{
    return std::abs(salePrice - knownCostSales) > 0.005;
}

QString InvoiceProfitRow::dateKey() const
{
    return at ? at->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

double EmployeeProfitRow::marginPercent() const
{
    return percentOf(profitFromInvoices(), std::abs(knownCostSales));
}

QList<InvoiceProfitRow> ProfitBreakdownData::invoicesOf(const QString &employeeKey) const
{
    QList<InvoiceProfitRow> out;
    for (const InvoiceProfitRow &row : invoices)
        if (row.employeeKey == employeeKey)
            out.append(row);
    return out;
}

QList<InvoiceProfitRow> ProfitBreakdownData::invoicesOn(const QString &key) const
{
    QList<InvoiceProfitRow> out;
    // The prefix match lets 2024-05 take in 2024-05-17; an invoice without a time has an empty key
    // and matches no day or month.
    for (const InvoiceProfitRow &row : invoices)
        if (row.dateKey().startsWith(key))
            out.append(row);
    return out;
}
