/*
 * Picks the amount and caption that head a stocktaking, depending on whether it is an opening
 * count. label, lineAmount and total take that choice as a flag, and one screen must pass the same
 * flag to all of them or the caption will not fit the sum. jardTotals works the flag out itself
 * from type and partiality.
 */
#include "models/stocktaking/stocktaking_headline.h"

#include "models/stocktaking/stocktaking_type_helper.h"

QString StocktakingHeadline::openingBalanceLabel()
{
    return tx(u"إجمالي رصيد أول المدة من البضاعة", u"Total Opening Goods Balance", u"Toplam Açılış Mal Bakiyesi");
}

QString StocktakingHeadline::missingCostLabel()
{
    return tx(u"إجمالي تكلفة الفارق", u"Total Missing Cost", u"Toplam Eksik Maliyet");
}

QString StocktakingHeadline::label(bool isOpeningCount)
{
    return isOpeningCount ? openingBalanceLabel() : missingCostLabel();
}

QList<QPair<QString, double>> StocktakingHeadline::jardTotals(bool isPartial, const std::optional<QString> &type,
                                                              double openingValue, double missingCost)
{
    QList<QPair<QString, double>> totals;
    if (StocktakingTypeHelper::isOpeningJard(type, isPartial))
        totals.append({openingBalanceLabel(), openingValue});
    totals.append({missingCostLabel(), missingCost});
    return totals;
}

double StocktakingHeadline::lineAmount(const StocktakingProductModel &line, bool isOpeningCount)
{
    // 10 boxes found at a cost of 2.5 give 25 in an opening count, whatever difference cost the
    // line holds.
    return isOpeningCount ? line.productsCountInStock * line.costPrice : line.differenceCost;
}

double StocktakingHeadline::total(const QList<StocktakingProductModel> &lines, bool isOpeningCount)
{
    // No lines give 0.
    double sum = 0;
    for (const StocktakingProductModel &line : lines)
        sum += lineAmount(line, isOpeningCount);
    return sum;
}
