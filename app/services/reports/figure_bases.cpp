/*
 * Picks the wording, in Arabic, English and Turkish, that tells a reader how a stock value or a
 * cost of goods sold was reached. The caller passes the basis its figure rests on, and the chosen
 * texts go to tx in that same language order. Each note also describes how other reports reach
 * their figure, so a change to one calculation touches the notes of both bases. Nothing is
 * computed or stored here.
 */
#include "services/reports/figure_bases.h"

#include "core/localization/app_language.h"

// Only todaysAverageCost is tested; any other value gets the last text, so a new enumerator would
// show the words for eachMovementsOwnCost until it has a branch of its own.
QString FigureBases::note(StockValuation valuation)
{
    if (valuation == StockValuation::todaysAverageCost)
        return tx(u"كمية كل صنف اليوم بمتوسط تكلفته اليوم؛ الميزانية وقائمة الدخل تقوّمان كل حركة بالتكلفة التي حملتها",
                  u"Each item's quantity today at today's average cost; the balance sheet and the income statement value each "
                  u"movement at the cost it carried",
                  u"Her ürünün bugünkü miktarı bugünkü ortalama maliyetiyle; bilanço ve gelir tablosu her hareketi taşıdığı "
                  u"maliyetle değerler");
    return tx(u"كل حركات المخزون حتى التاريخ بالتكلفة التي حملتها كل حركة، والأصناف تحت الصفر تنقصها؛ تقرير الأصناف الحالية "
              u"يقوّم كمية اليوم بمتوسط تكلفة اليوم",
              u"Every stock movement up to the date at the cost it carried, items below zero lessening it; the current items "
              u"report values today's quantity at today's average cost",
              u"Tarihe kadar her stok hareketi taşıdığı maliyetle, sıfırın altındaki ürünler düşürür; güncel ürünler raporu "
              u"bugünkü miktarı bugünkü ortalama maliyetle değerler");
}

QString FigureBases::note(CostOfGoodsBasis basis)
{
    // A line sold for 50 without a stamped cost takes its 50 out of the sales as well, which is
    // why the note mentions both.
    if (basis == CostOfGoodsBasis::saleLines)
        return tx(u"التكلفة المسجلة على كل سطر بيع وقت بيعه، والسطر المباع بلا تكلفة يُستثنى مع مبيعاته؛ قائمة الدخل تأخذ مخزون "
                  u"أول الفترة مع المشتريات ناقص مخزون آخرها، كل حركة بالتكلفة التي حملتها",
                  u"The cost stamped on each sale line when it was sold, a line sold without a cost left out with its sales; the "
                  u"income statement takes the stock at the start plus the purchases less the stock at the end, each movement at "
                  u"the cost it carried",
                  u"Her satış satırına satıldığında yazılan maliyet, maliyetsiz satılan satır satışıyla birlikte dışarıda; gelir "
                  u"tablosu dönem başı stoğa alışları ekleyip dönem sonu stoğu çıkarır, her hareket taşıdığı maliyetle");
    // With opening stock of 100, net purchases of 40 and closing stock of 90, the cost described
    // here is 100 + 40 - 90 = 50.
    return tx(u"مخزون أول الفترة مع صافي المشتريات ناقص مخزون آخرها، كل حركة بالتكلفة التي حملتها؛ تقرير الربحية يجمع التكلفة "
              u"المسجلة على كل سطر بيع ويستثني الأسطر المباعة بلا تكلفة",
              u"The stock at the start of the period plus the net purchases less the stock at the end, each movement at the cost "
              u"it carried; the profitability report adds up the cost stamped on each sale line, leaving out lines sold without "
              u"a cost",
              u"Dönem başı stok artı net alışlar eksi dönem sonu stok, her hareket taşıdığı maliyetle; kârlılık raporu her satış "
              u"satırına yazılan maliyeti toplar, maliyetsiz satılan satırları dışarıda bırakır");
}

// Branches exactly as the note for the same basis does, so the short label and the longer note
// shown for one figure agree.
QString FigureBases::label(CostOfGoodsBasis basis)
{
    if (basis == CostOfGoodsBasis::saleLines)
        return tx(u"بالتكلفة المسجلة على كل سطر بيع", u"At the cost stamped on each sale line", u"Her satış satırına yazılan maliyetle");
    return tx(u"مخزون أول الفترة + المشتريات − مخزون آخرها", u"Opening stock + purchases − closing stock",
              u"Dönem başı stok + alışlar − dönem sonu stok");
}
