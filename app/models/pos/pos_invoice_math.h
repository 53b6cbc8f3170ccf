#pragma once

#include <QString>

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
};
