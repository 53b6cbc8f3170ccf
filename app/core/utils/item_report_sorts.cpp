/*
 * Supplies the translated labels and the rule tables that drive the item report sorts. The shared
 * order template uses an enum value directly as an index into its table, both to list the orders
 * and to look up a rule, so row positions must match the enum. The rules hold pointers to the
 * label functions, which lets a label be looked up anew each time it is shown.
 */
#include "core/utils/item_report_sorts.h"

#include "core/localization/app_language.h"

QString ReportSortLabels::nameAsc() { return tx(u"الاسم: أ – ي", u"Name: A to Z", u"Ad: A'dan Z'ye"); }
QString ReportSortLabels::quantityHigh() { return tx(u"الكمية: الأعلى أولاً", u"Quantity: highest first", u"Miktar: en yüksek önce"); }
QString ReportSortLabels::quantityLow() { return tx(u"الكمية: الأقل أولاً", u"Quantity: lowest first", u"Miktar: en düşük önce"); }
QString ReportSortLabels::expiryOldest() { return tx(u"الأقدم انتهاءً أولاً", u"Expiry: oldest first", u"Son kullanma: en eski önce"); }
QString ReportSortLabels::expiryNewest() { return tx(u"الأحدث انتهاءً أولاً", u"Expiry: newest first", u"Son kullanma: en yeni önce"); }
QString ReportSortLabels::outgoingHigh() { return tx(u"الكمية الخارجة: الأعلى أولاً", u"Outgoing: highest first", u"Çıkan: en yüksek önce"); }
QString ReportSortLabels::incomingHigh() { return tx(u"الكمية الداخلة: الأعلى أولاً", u"Incoming: highest first", u"Giren: en yüksek önce"); }
QString ReportSortLabels::balanceLow() { return tx(u"الرصيد: الأقل أولاً", u"Balance: lowest first", u"Bakiye: en düşük önce"); }
QString ReportSortLabels::valueHigh() { return tx(u"قيمة المبيعات: الأعلى أولاً", u"Sales value: highest first", u"Satış değeri: en yüksek önce"); }


// The rules of each order, one per value in the enum's order.
const std::vector<ItemSortRule> &CurrentItemsSort::rules()
{
    using R = ItemSortRule;
    // The first row does no sorting, so its name label holds only if the query already delivers
    // rows by name. A new enum value needs a row at the same position, as the lookup has no range
    // check.
    static const std::vector<ItemSortRule> table = {
        {R::none, false, false, &ReportSortLabels::nameAsc},
        {R::quantity, true, false, &ReportSortLabels::quantityHigh},
        {R::quantity, false, false, &ReportSortLabels::quantityLow},
        {R::expiry, false, false, &ReportSortLabels::expiryOldest},
    };
    return table;
}

const std::vector<ItemSortRule> &ItemMovementSort::rules()
{
    using R = ItemSortRule;
    // Equal quantities or balances fall back to the name and then the product id, which gives rows
    // with identical names a fixed order.
    static const std::vector<ItemSortRule> table = {
        {R::none, false, true, &ReportSortLabels::nameAsc},
        {R::outgoing, true, true, &ReportSortLabels::outgoingHigh},
        {R::incoming, true, true, &ReportSortLabels::incomingHigh},
        {R::balance, false, true, &ReportSortLabels::balanceLow},
    };
    return table;
}

const std::vector<ItemSortRule> &ExpiredItemsSort::rules()
{
    using R = ItemSortRule;
    // Here the delivered order is by expiry, so sorting by name needs the explicit name key
    // instead of none. Newest first still leaves rows without a date at the end.
    static const std::vector<ItemSortRule> table = {
        {R::none, false, false, &ReportSortLabels::expiryOldest},
        {R::expiry, true, false, &ReportSortLabels::expiryNewest},
        {R::quantity, true, false, &ReportSortLabels::quantityHigh},
        {R::name, false, false, &ReportSortLabels::nameAsc},
    };
    return table;
}

const std::vector<ItemSortRule> &ReorderPointSort::rules()
{
    using R = ItemSortRule;
    // The low quantity comes before the high one, the reverse of the current-stock table, because
    // this enum lists them that way.
    static const std::vector<ItemSortRule> table = {
        {R::none, false, false, &ReportSortLabels::nameAsc},
        {R::quantity, false, false, &ReportSortLabels::quantityLow},
        {R::quantity, true, false, &ReportSortLabels::quantityHigh},
    };
    return table;
}
