#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct OrganizationProduct;

// The five figures of an invoice: subtotal, discount, net (after discount), tax, total (after tax).
struct PosInvoiceTotals {
    double subtotal = 0;
    double discount = 0;
    double net = 0;
    double tax = 0;
    double total = 0;
    bool operator==(const PosInvoiceTotals &) const = default;
};

// One labelled figure of a totals list; the last of a list is its grand total.
struct Quantities {
    QString label;
    double amount = 0;
    bool operator==(const Quantities &) const = default;
};

// One cart line as the profit sees it: what it earns, its unit cost (0: none worked out yet), its
// quantity in boxes and its item name.
struct PosProfitLine {
    double revenue = 0;
    double unitCost = 0;
    double quantity = 0;
    QString name;
    // revenue − unit cost × quantity; absent without a cost.
    std::optional<double> grossProfit() const;
};

// The profit of an invoice over its costed lines; profit and margin are absent together when no line
// has a cost.
struct PosInvoiceProfit {
    std::optional<double> profit;
    std::optional<double> marginPercent;
    int missingCostCount = 0;
    QStringList missingCostNames;
    bool operator==(const PosInvoiceProfit &) const = default;
};

// The invoice arithmetic of the point of sale.
class PosInvoiceMath {
public:
    PosInvoiceMath() = delete;

    // The line quantity in boxes: boxes plus strips and pills each converted straight to boxes (a
    // packaging count of 0 means undefined: those units add nothing). No rounding inside the sum.
    static double lineQuantity(double boxes, double strips, double pills, double stripsPerBox, double pillsPerBox);
    // Rounded to thousandths (halves away from zero); whole numbers without decimals, others with up
    // to three and no trailing zeros.
    static QString lineQuantityText(double quantity);
    // net = subtotal − discount, never below 0; tax = percent of net; total = net + tax. No rounding.
    static PosInvoiceTotals totals(double subtotal, double discount, double taxPercent);
    // The discount of a percent of the subtotal, in cents (halves away from zero); 0 unless both are above 0.
    static double discountFromPercent(double percent, double subtotal);
    // The totals as the totals section lists them, labelled in the active language.
    static QList<Quantities> totalsList(const PosInvoiceTotals &totals);
    // The profit of the costed lines less the whole (clamped) discount; a return reverses its sign.
    static PosInvoiceProfit invoiceProfit(bool isReturn, const QList<PosProfitLine> &lines, double discount);
    // Whether the trimmed code equals, ignoring case, the product's barcode, QR code or an alternative barcode.
    static bool productMatchesCode(const OrganizationProduct &product, const QString &code);
};
