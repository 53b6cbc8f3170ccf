// The profit figures of the invoice panel: each line card's and the whole invoice's, with their
// texts and colours.
#include "views/pos/widgets/pos_invoice_section.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "views/pos/widgets/pos_invoice_ink.h"

#include <cmath>

namespace {
using C = PosCartRow::Column;
using PosInvoiceInk::kAmber;
using PosInvoiceInk::kGreen;
using PosInvoiceInk::kRed;

// A cell read for the profit: the first cell of that label, else 0; lenient numbers.
double numberOf(const CartRow &row, C column)
{
    return parseFlexibleDouble(PosCartRow::text(row, column).trimmed());
}

double hiddenNumber(const CartRow &row, const QString &label)
{
    return parseFlexibleDouble(PosCartRow::hidden(row, label).trimmed());
}

// A small negative rounds to a zero that still carries its minus: -0.003 formats as "-0.00" and
// comes out here as "0.00".
QString twoDecimals(double value)
{
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}
} // namespace

PosProfitLine PosInvoiceItemCard::profitLine(const CartRow &row)
{
    PosProfitLine line;
    line.unitCost = hiddenNumber(row, PosCartRow::kAvgCostPrice);
    // Written as a negated test so that a NaN falls through to the plain cost price too, as do
    // zero and negative averages.
    if (!(line.unitCost > 0))
        line.unitCost = hiddenNumber(row, PosCartRow::kCostPrice);
    line.quantity = numberOf(row, C::actualTotal);
    line.revenue = numberOf(row, C::amount);
    // An amount of 0 counts as not given, and the revenue is worked out instead: price 4 and
    // quantity 3 give 12. The quantity must be read before this step.
    if (line.revenue == 0)
        line.revenue = numberOf(row, C::price) * line.quantity;
    line.name = PosCartRow::text(row, C::item);
    return line;
}

// On a return the sign flips, so a line that earned 5 when sold shows -5. An unknown profit stays
// empty rather than turning into 0, which lets the text show a dash.
std::optional<double> PosInvoiceItemCard::shownProfit(const CartRow &row, bool isReturn)
{
    const std::optional<double> profit = profitLine(row).grossProfit();
    if (!profit)
        return std::nullopt;
    return isReturn ? -*profit : *profit;
}

QString PosInvoiceItemCard::profitText(std::optional<double> profit)
{
    return profit ? twoDecimals(*profit) : QStringLiteral("—");
}

// Amounts within 0.001 of zero count as break-even and share amber with an unknown profit.
// profitColors and profitDisplayText use the same limits, so sign and colour agree.
QColor PosInvoiceItemCard::profitColor(std::optional<double> profit)
{
    if (profit && *profit > 0.001)
        return kGreen;
    if (profit && *profit < -0.001)
        return kRed;
    return kAmber;
}

// Lines go in with their profit unsigned for a return: isReturn is handed to invoiceProfit
// instead, unlike shownProfit, which flips the sign itself. The discount belongs to the invoice as
// a whole and is not spread over the lines here.
PosInvoiceProfit POSInvoiceSection::_calcProfit() const
{
    QList<PosProfitLine> lines;
    for (const CartRow &row : args_.rows)
        lines.append(PosInvoiceItemCard::profitLine(row));
    return PosInvoiceMath::invoiceProfit(args_.isReturn, lines, parseFlexibleDouble(args_.discountText.trimmed()));
}

// One sign, taken from the profit, stands before the percentage, and both numbers are printed
// without their own. A profit of -12.5 with a margin of -8.33 reads "Total Profit: -8.33% | 12.50"
// in English. A trailing star tells that some lines have no cost and are left out.
QString POSInvoiceSection::profitDisplayText(const PosInvoiceProfit &profit)
{
    const QString label = tx(u"الربح الكلي", u"Total Profit", u"Toplam Kar");
    if (!profit.profit)
        return label + QStringLiteral(": —");
    const double p = *profit.profit;
    const QString sign = p > 0.001 ? QStringLiteral("+") : p < -0.001 ? QStringLiteral("-") : QString();
    // The percent sign stands where the language writes it: before the number in Turkish, after it
    // in English and Arabic.
    const QString margin = twoDecimals(std::abs(profit.marginPercent.value_or(0)));
    const QString percent = (activeLanguage() == AppLanguage::Turkish ? QStringLiteral("%%1") : QStringLiteral("%1%")).arg(margin);
    QString text = label + QStringLiteral(": ") + sign + percent + QStringLiteral(" | ") + twoDecimals(std::abs(p));
    if (profit.missingCostCount > 0)
        text += QStringLiteral(" *");
    return text;
}

std::pair<QColor, QColor> POSInvoiceSection::profitColors(const PosInvoiceProfit &profit)
{
    const QColor amberBack = themed(0xFF312B16, 0xFFFEF3C7);
    if (!profit.profit)
        return {kAmber, amberBack};
    if (*profit.profit > 0.001) {
        QColor back = kGreen;
        back.setAlphaF(0.12);
        return {kGreen, back};
    }
    if (*profit.profit < -0.001)
        return {kRed, themed(0xFF2E2020, 0xFFFFF2F2)};
    return {kAmber, amberBack};
}

// Names at most three items and counts the others from the full total, not from the name list: 5
// missing with 4 names gives three names and "and 2 more". Without names only the count sentence
// is returned.
QString POSInvoiceSection::_missingCostTooltip(const PosInvoiceProfit &profit)
{
    const int count = profit.missingCostCount;
    QString text = QString::number(count)
                   + tx(u" صنف لم تُحتسب تكلفتها بعد — ربحها خارج الإجمالي",
                        u" items have no cost worked out yet — their profit is outside the total",
                        u" urunun maliyeti henuz hesaplanmadi — karlari toplam disinda");
    if (profit.missingCostNames.isEmpty())
        return text;
    const QStringList shown = profit.missingCostNames.mid(0, 3);
    text += QLatin1Char('\n') + shown.join(QStringLiteral("، "));
    const int rest = count - int(shown.size());
    if (rest > 0) {
        const QString r = QString::number(rest);
        text += tx(QStringLiteral(" … و") + r + QStringLiteral(" غيرها"), QStringLiteral(" … and ") + r + QStringLiteral(" more"),
                   QStringLiteral(" … ve ") + r + QStringLiteral(" tane daha"));
    }
    return text;
}

