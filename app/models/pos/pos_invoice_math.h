#pragma once

#include <QList>
#include <QString>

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
};
