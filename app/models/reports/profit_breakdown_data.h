#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The profit of one period, derived step by step from the sales: amounts of the costed sale lines
// carry the sign of their order (−1 for a return), so every figure is net of returns.
struct ProfitabilityReportSummaryModel {
    double profitFromInvoices = 0;
    double expenses = 0;
    double invoiceSupplierDiscount = 0;
    double paymentSupplierDiscount = 0;
    double paymentCustomerDiscount = 0;
    double salesDiscount = 0;
    double inventoryIncrease = 0; // 0 or more
    double inventoryDecrease = 0; // 0 or less
    double cashOver = 0;
    double cashShort = 0;
    double finalNetProfit = 0;
    double salesValue = 0;
    double costOfGoods = 0;
    int linesWithoutCost = 0;
    int productsWithoutCost = 0;
    double salesExcludedForMissingCost = 0;

    // Over the sales that have a cost; 0 when there are none.
    double grossMarginPercent() const;
    double netMarginPercent() const;
    bool operator==(const ProfitabilityReportSummaryModel &) const = default;
};

// One day, or one month of a long range.
struct DailyProfitRow {
    QString key; // "yyyy-MM-dd" or "yyyy-MM"
    int invoiceCount = 0;
    double salesValue = 0;
    double knownCostSales = 0;
    double costOfGoods = 0;
    double salesDiscount = 0;
    double supplierInvoiceDiscount = 0;
    double supplierPaymentDiscount = 0;
    double customerPaymentDiscount = 0;
    double inventoryAdjustment = 0;
    double cashOverShort = 0;
    double expensesShare = 0;

    double invoiceNetProfit() const { return knownCostSales - costOfGoods - salesDiscount; }
    double netProfit() const;
    double netMarginPercent() const;
};

// One product of an invoice: signed like its invoice.
struct InvoiceProfitLine {
    QString productName;
    double qty = 0;
    double salePrice = 0;
    double purchaseCost = 0;
    double pricedShare = 1; // in [0, 1]

    double profit() const { return salePrice * pricedShare - purchaseCost; }
    double marginPercent() const;
};

struct InvoiceProfitRow {
    QString id;
    QString number; // the pharmacy's running number (RecordNumbers), read when a sheet lists the invoice
    std::optional<QDateTime> at;
    bool isReturn = false;
    QString customerName;
    QString employeeKey;
    QString employeeName;
    double salePrice = 0;
    double knownCostSales = 0;
    double purchaseCost = 0;
    double invoiceDiscount = 0;
    QList<InvoiceProfitLine> lines; // largest |salePrice| first

    double netProfit() const { return knownCostSales - purchaseCost - invoiceDiscount; }
    double marginPercent() const;
    QString shortId() const { return id.size() < 9 ? id : id.left(8); }
    // What the invoice is quoted by: its running number, else its id's short form.
    QString quoted() const { return number.isEmpty() ? shortId() : number; }
    bool hasUnpricedUnits() const;
    QString dateKey() const;
};

// One employee's invoices of the period, on the basis of the report's cards: the profit from
// invoices before the sales discount (which the cards take away once, beside it), and the invoices
// counted as the sales movement and the day rows count them (sales; a return is none).
struct EmployeeProfitRow {
    QString employeeKey; // empty for invoices without an employee
    QString employeeName;
    int invoiceCount = 0;
    double sales = 0;
    double knownCostSales = 0;
    double costOfGoods = 0;
    double discount = 0;

    double profitFromInvoices() const { return knownCostSales - costOfGoods; }
    // After the employee's sales discounts too.
    double netProfit() const { return knownCostSales - costOfGoods - discount; }
    // Over the sales that have a cost, as every margin of the report.
    double marginPercent() const;
    double averageInvoiceProfit() const { return invoiceCount == 0 ? 0 : profitFromInvoices() / invoiceCount; }
};

struct ProfitBucketPoint {
    QString bucket; // a day key or a month key
    double profit = 0;
    bool operator==(const ProfitBucketPoint &) const = default;
};

// What a profit bundle is read for: the whole of it, or only its figures (the summary and the
// series: the period a comparison sets beside the shown one).
enum class ProfitBundleParts { whole, figures };

struct ProfitBreakdownData {
    ProfitabilityReportSummaryModel summary;
    QList<DailyProfitRow> days;          // in date order
    QList<InvoiceProfitRow> invoices;    // newest first
    QList<EmployeeProfitRow> employees;  // highest net profit first
    std::optional<QList<ProfitBucketPoint>> series;
    bool isLongRange = false;

    QList<InvoiceProfitRow> invoicesOf(const QString &employeeKey) const;
    // A day key gives that day's invoices, a month key the month's.
    QList<InvoiceProfitRow> invoicesOn(const QString &key) const;
};
