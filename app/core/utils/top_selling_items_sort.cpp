/*
 * Gives each sort order its label from the report texts, and an empty string for a value outside
 * the enumerators.
 */
#include "core/utils/top_selling_items_sort.h"

#include "core/utils/item_report_sorts.h"

QString TopSellingItemsSort::label() const
{
    switch (value) {
    case quantityHigh: return ReportSortLabels::quantityHigh();
    case quantityLow: return ReportSortLabels::quantityLow();
    case valueHigh: return ReportSortLabels::valueHigh();
    case nameAsc: return ReportSortLabels::nameAsc();
    }
    return {};
}
