/*
 * Computes an invoice's line quantities, totals and profit as pure functions on doubles, and tests
 * a code against a product. A percent discount has to become an amount through discountFromPercent
 * before it can go into totals, whose figures totalsList then labels. Rounding happens only in the
 * quantity text and the percent discount; the sums themselves stay unrounded.
 */
#include "models/pos/pos_invoice_math.h"

#include "core/localization/app_language.h"
#include "core/utils/money.h"
#include "models/organization_products/organization_product_model.h"

#include <algorithm>
#include <cmath>

double PosInvoiceMath::lineQuantity(double boxes, double strips, double pills, double stripsPerBox, double pillsPerBox)
{
    // Both divisors are counts per box, so pills skip the strip level: 1 box, 1 strip of 2 and 5
    // pills of 20 give 1 + 0.5 + 0.25 = 1.75.
    return boxes + (stripsPerBox > 0 ? strips / stripsPerBox : 0.0) + (pillsPerBox > 0 ? pills / pillsPerBox : 0.0);
}

QString PosInvoiceMath::lineQuantityText(double quantity)
{
    const double rounded = std::round(quantity * 1000.0) / 1000.0; // std::round: halves away from zero
    if (rounded == std::floor(rounded))
        return QString::number(qint64(rounded));
    QString text = QString::number(rounded, 'f', 3);
    // Whole numbers have already returned, so a nonzero decimal stops the loop before it reaches
    // the point: "1.750" becomes "1.75".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

PosInvoiceTotals PosInvoiceMath::totals(double subtotal, double discount, double taxPercent)
{
    const double net = std::max(0.0, subtotal - discount);
    const double tax = taxPercent / 100.0 * net;
    return {subtotal, discount, net, tax, net + tax};
}

double PosInvoiceMath::discountFromPercent(double percent, double subtotal)
{
    if (!(subtotal > 0) || !(percent > 0))
        return 0;
    return Money::roundCents(subtotal * percent / 100.0);
}

QList<Quantities> PosInvoiceMath::totalsList(const PosInvoiceTotals &t)
{
    return {
        {tx(u"المبلغ الإجمالي", u"Total Amount", u"Toplam Tutar"), t.subtotal},
        {tx(u"الخصم", u"Discount", u"İndirim"), t.discount},
        {tx(u"المجموع", u"Total", u"Toplam"), t.net},
        {tx(u"الضريبة", u"Tax", u"Vergi"), t.tax},
        {tx(u"الإجمالي بعد الضريبة", u"Total after tax", u"Vergi sonrası toplam"), t.total},
    };
}

PosInvoiceProfit PosInvoiceMath::invoiceProfit(bool isReturn, const QList<PosProfitLine> &lines, double discount)
{
    double revenue = 0, costedRevenue = 0, cost = 0;
    PosInvoiceProfit result;
    for (const PosProfitLine &line : lines) {
        revenue += line.revenue;
        if (line.unitCost > 0) {
            cost += line.unitCost * line.quantity;
            costedRevenue += line.revenue;
            continue;
        }
        ++result.missingCostCount;
        const QString name = line.name.trimmed();
        if (!name.isEmpty())
            result.missingCostNames.append(name);
    }
    // Without a costed line profit and margin both stay absent, which also keeps the margin below
    // from dividing by zero.
    if (!(cost > 0))
        return result;
    // The discount is capped by the revenue of all lines, yet taken from the costed ones alone:
    // 100 of revenue costing 60, 20 uncosted and a discount of 10 give a profit of 30 and a margin
    // of 50 percent; a return gives -30 and -50.
    const double charged = discount <= 0 ? 0.0 : std::min(discount, revenue);
    double profit = costedRevenue - cost - charged;
    if (isReturn)
        profit = -profit;
    result.profit = profit;
    result.marginPercent = profit / cost * 100.0;
    return result;
}

std::optional<double> PosProfitLine::grossProfit() const
{
    if (!(unitCost > 0))
        return std::nullopt;
    return revenue - unitCost * quantity;
}

bool PosInvoiceMath::productMatchesCode(const OrganizationProduct &product, const QString &code)
{
    const QString wanted = code.trimmed().toLower();
    if (product.barCode && product.barCode->toLower() == wanted)
        return true;
    if (product.qrCode && product.qrCode->toLower() == wanted)
        return true;
    if (product.alternativeBarcodes)
        for (const QString &alt : *product.alternativeBarcodes)
            if (alt.toLower() == wanted)
                return true;
    return false;
}
