/*
 * Supplies fixed report labels, each built on request by handing tx the same text in Arabic,
 * English and Turkish, in that order. The class keeps no state and caches nothing, so a label
 * already placed in a widget is a plain QString that stays as it was until the caller asks again.
 * Callers share these functions so that one figure carries the same wording wherever it appears.
 */
#pragma once

#include "core/localization/app_language.h"

#include <QString>

// The texts the profit derivations, sheets and sections share, in the active language.
class ProfitTexts {
public:
    // Deleted because every member is static; an instance would hold nothing.
    ProfitTexts() = delete;
    static QString salesValue() { return tx(u"قيمة المبيعات", u"Sales Value", u"Satış Tutarı"); }
    // Counterpart of salesWithKnownCost(): the wording marks this part as excluded, so the two
    // labels must not be swapped.
    static QString salesWithoutCost()
    {
        return tx(u"مبيعات بلا تكلفة محتسبة (مستثناة)", u"Sales with no cost counted (excluded)", u"Maliyeti hesaplanmayan satislar (haric)");
    }
    static QString salesWithKnownCost()
    {
        return tx(u"المبيعات ذات التكلفة المعروفة", u"Sales with a known cost", u"Maliyeti bilinen satışlar");
    }
    static QString costOfGoodsSold() { return tx(u"تكلفة البضاعة", u"Cost of Goods Sold", u"Satılan Malların Maliyeti"); }
    static QString grossProfit() { return tx(u"إجمالي الربح", u"Gross Profit", u"Brüt Kâr"); }
    static QString totalProfitFromInvoices()
    {
        return tx(u"إجمالي الربح من الفواتير", u"Total profit from invoices", u"Faturalardan Toplam Kar");
    }
    static QString salesDiscount() { return tx(u"خصم البيع", u"Sales Discount", u"Satış İndirimi"); }
    // Names the invoice as the source of the discount, while paymentSupplierDiscount() names the
    // payment; both concern the supplier, unlike paymentCustomerDiscount().
    static QString invoiceSupplierDiscount()
    {
        return tx(u"خضم الفاتورة من المورد", u"Invoice Supplier Discount", u"Fatura Tedarikçi İndirimi");
    }
    static QString paymentSupplierDiscount()
    {
        return tx(u"خضم الدفع من المورد", u"Payment Supplier Discount", u"Ödeme Tedarikçi İndirimi");
    }
    static QString paymentCustomerDiscount()
    {
        return tx(u"خصم الدفع للزبون", u"Payment Customer Discount", u"Ödeme Müşteri İndirimi");
    }
    static QString inventoryAdjustment()
    {
        return tx(u"صافي التعديل من الجرد", u"Net Adjustment from Inventory", u"Envanterden Net Düzeltme");
    }
    // One label covers both a surplus and a shortage, so the text alone does not tell which; the
    // figure beside it has to.
    static QString cashOverShort() { return tx(u"فائض / عجز الصندوق", u"Cash Over / Short", u"Kasa Fazlası / Açığı"); }
    static QString totalExpenses() { return tx(u"إجمالي المصاريف", u"Total Expenses", u"Toplam Giderler"); }
    static QString expensesShare() { return tx(u"حصة المصاريف", u"Expenses share", u"Gider payı"); }
    static QString finalNetProfit() { return tx(u"صافي الربح النهائي", u"Final Net Profit", u"Nihai Net Kar"); }
    static QString profitFromInvoices() { return tx(u"الربح من الفواتير", u"Profit from invoices", u"Faturalardan kâr"); }
    static QString afterSalesDiscount()
    {
        return tx(u"الربح بعد خصم البيع", u"Profit after the sales discount", u"Satış indirimi sonrası kâr");
    }
    // Starts in lower case in English and Turkish, as a qualifier to another text and not a
    // heading.
    static QString beforeExpenses() { return tx(u"قبل المصاريف", u"before expenses", u"giderlerden önce"); }
    static QString totalInvoices() { return tx(u"إجمالي الفواتير", u"Total Invoices", u"Toplam Fatura"); }
    static QString salesWithNoEmployee() { return tx(u"مبيعات بدون موظف", u"Sales with no employee", u"Çalışansız satışlar"); }
    static QString noInvoices() { return tx(u"لا توجد فواتير في هذه الفترة", u"No invoices in this period", u"Bu dönemde fatura yok"); }
    static QString returnBadge() { return tx(u"مرتجع", u"Return", u"İade"); }
    static QString salePrice() { return tx(u"سعر البيع", u"Sale Price", u"Satış Fiyatı"); }
    static QString purchaseCost() { return tx(u"تكلفة الشراء", u"Purchase cost", u"Alış maliyeti"); }
    // Separate wording from salesDiscount(), so changing one leaves the other as it is.
    static QString invoiceDiscount() { return tx(u"خصم الفاتورة", u"Invoice discount", u"Fatura indirimi"); }
    static QString invoiceProfit() { return tx(u"ربح الفاتورة", u"Invoice profit", u"Fatura kârı"); }
};
