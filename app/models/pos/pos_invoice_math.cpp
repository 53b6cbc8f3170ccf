#include "models/pos/pos_invoice_math.h"

#include <cmath>

double PosInvoiceMath::lineQuantity(double boxes, double strips, double pills, double stripsPerBox, double pillsPerBox)
{
    return boxes + (stripsPerBox > 0 ? strips / stripsPerBox : 0.0) + (pillsPerBox > 0 ? pills / pillsPerBox : 0.0);
}

QString PosInvoiceMath::lineQuantityText(double quantity)
{
    const double rounded = std::round(quantity * 1000.0) / 1000.0; // std::round: halves away from zero
    if (rounded == std::floor(rounded))
        return QString::number(qint64(rounded));
    QString text = QString::number(rounded, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}
