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


QString CurrentItemsSort::label() const
{
    switch (value) {
    case nameAsc: return ReportSortLabels::nameAsc();
    case quantityHigh: return ReportSortLabels::quantityHigh();
    case quantityLow: return ReportSortLabels::quantityLow();
    case expiryOldest: return ReportSortLabels::expiryOldest();
    }
    return {};
}

QString ItemMovementSort::label() const
{
    switch (value) {
    case nameAsc: return ReportSortLabels::nameAsc();
    case outgoingHigh: return ReportSortLabels::outgoingHigh();
    case incomingHigh: return ReportSortLabels::incomingHigh();
    case balanceLow: return ReportSortLabels::balanceLow();
    }
    return {};
}

QString ExpiredItemsSort::label() const
{
    switch (value) {
    case expiryOldest: return ReportSortLabels::expiryOldest();
    case expiryNewest: return ReportSortLabels::expiryNewest();
    case quantityHigh: return ReportSortLabels::quantityHigh();
    case nameAsc: return ReportSortLabels::nameAsc();
    }
    return {};
}

QString ReorderPointSort::label() const
{
    switch (value) {
    case nameAsc: return ReportSortLabels::nameAsc();
    case quantityLow: return ReportSortLabels::quantityLow();
    case quantityHigh: return ReportSortLabels::quantityHigh();
    }
    return {};
}
