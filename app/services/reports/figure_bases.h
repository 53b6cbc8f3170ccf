#pragma once

#include <QString>

// The two ways a screen values the stock, each the figure of its own screens:
// - todaysAverageCost: each item's quantity now at its average cost now (the current items report:
//   what the shelf holds, priced today);
// - eachMovementsOwnCost: every movement up to the instant at the cost it carried (the balance sheet
//   and the income statement: the books' stock at any date, the same whatever came after it).
enum class StockValuation { todaysAverageCost, eachMovementsOwnCost };

// The two ways a screen reaches the cost of goods sold of a period:
// - saleLines: the cost stamped on each sale line when it was sold, a line without one left out with
//   its sales (the profitability reports);
// - periodValuation: the stock at the start plus the purchases less the stock at the end, each
//   movement at the cost it carried (the income statement).
enum class CostOfGoodsBasis { saleLines, periodValuation };

namespace FigureBases {
// The words beside the figure that say how it is reached and how the other screens reach theirs, in
// the active language.
QString note(StockValuation valuation);
QString note(CostOfGoodsBasis basis);
// A few words under the figure that say how it is reached.
QString label(CostOfGoodsBasis basis);
} // namespace FigureBases
