/*
 * Supplies what sets the sales return list and the sales discount list apart: for each, a constant
 * design with its columns and label/value pairs, the key figures and the charts. Small helpers
 * turn stored values into text, and the columns and the pairs share them. A screen's constructor
 * hands its texts and design to the base class and then calls rebuild(); _buildReports() and
 * charts() read the controller's values as they stand at the call. The static methods need only a
 * language and the data, so a row or the figures can be made without a screen.
 */
#include "views/reports/screens/sales_reports/sales_return_discount_reports_screens.h"
#include "core/utils/display_number.h"
#include "core/localization/counted_unit.h"

#include "core/helper/currency_helper.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/quantity_formatter.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/charts/custom_labeled_bar_chart.h"
#include "views/reports/widgets/report_filter_chips.h"

#include <cmath>

namespace {

QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return SalesPeriodReportParts::text(l, ar, en, tr);
}

// Only an empty text becomes a dash; a text of spaces is kept as it is.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// QString::number ignores the locale: the decimal mark is a point and thousands are not grouped,
// so 1234.5 gives "1234.50" in every language.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

// Both a missing date and one that is present but invalid give `none`. The caller chooses that
// text, because the same date falls back to a hint in one place and to a dash in another.
QString dayOr(const std::optional<QDateTime> &at, const QString &none)
{
    return at && at->isValid() ? formatDdMmYyyy(*at) : none;
}

// These two take a language they do not use so that they fit the last slot of a column, which is
// called with a language and no row.
QString zeroDecimals(AppLanguage) { return QStringLiteral("0.00"); }
// Made through money() at each call, not kept as a constant, so the zero is formatted in the same
// way as the amounts in its column.
QString zeroMoney(AppLanguage) { return money(0); }

ReportTextMap field(const QString &label, const QString &value)
{
    return ReportTextMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Report is filled by position: the title is its second member and the value its fifth, with the
// members between and before them left unset. A change in the order of Report's members has to be
// followed here.
Report figure(const QString &title, const QString &value)
{
    return Report{std::nullopt, title, std::nullopt, std::nullopt, value};
}

// What a chart's value axis shows: its title with the unit, whether it counts, how its texts read.
struct ValueAxis {
    // Left empty, the title is not passed on and the chart arguments keep their own default.
    QString title;
    bool whole = false;
    // May be empty: the chart then gets no formatter for its value labels.
    std::function<std::optional<QString>(double)> text;
};

// Groups and names are taken by value and moved into the chart's arguments. The axis can be left
// out, which gives no title of its own, values not marked as whole and no label formatter.
QWidget *barChart(const QString &title, const LegendItemData &legend, QList<BarChartGroupData> groups, QStringList titles,
                  double maxY, const QString &name, QWidget *parent, ValueAxis axis = {})
{
    CustomLabeledBarChart::Args a;
    if (!axis.title.isEmpty())
        a.valueTitle = axis.title;
    a.wholeValues = axis.whole;
    a.leftLabelFormatter = std::move(axis.text);
    a.title = title;
    a.legend = {legend};
    a.groups = std::move(groups);
    // The whole names: the chart wraps them in their slots, cuts only what does not fit there, and
    // every title shows its whole name when hovered.
    a.titleTooltips = titles;
    // Must come after the copy into titleTooltips: the move may leave `titles` empty, and the
    // tooltips would then have no names.
    a.titles = std::move(titles);
    a.maxY = maxY;
    a.barsSpace = 2;
    auto *chart = new CustomLabeledBarChart(a, parent);
    chart->setObjectName(name);
    return chart;
}

// --- the sales return list ---

using ReturnRow = SalesReturnRowModel;

// Serves the date column twice: as the first text of a row that has no valid date, and as the text
// given when there is no row at all.
QString returnNoDate(AppLanguage l)
{
    return T(l, u"يوم/شهر/سنة", u"day/month/year", u"gün/ay/yıl");
}

// Written as a plain number, 12.5 as "12.50", while the total in summaryItems() goes through
// money(). The discount list below uses money() for its row amounts too.
QString returnValueOf(const ReturnRow &r, AppLanguage) { return twoDecimals(r.returnValue); }
QString returnQuantityOf(const ReturnRow &r, AppLanguage) { return formatQty(r.returnQuantity); }
QString returnMethodOf(const ReturnRow &r, AppLanguage) { return paymentBucketsLabel(nullptr, r.returnMethod); }

// The one definition of this list, used by the constructor, design() and _buildRowData(). After
// its three headings a column gives its text, then optionally a second text for the same cell,
// where nullptr means none. An employee or customer without a name is empty in the first and "-"
// in the second; a missing date is the day/month/year hint in the first and "-" in the second. The
// reason and the statement already carry the dash in their first text. The last slot takes no row,
// only a language.
const SalesListDesign<ReturnRow> kReturnDesign{
    {
        {u"رقم فاتورة البيع المرجعة", u"Returned Sales Invoice Number", u"İade Edilen Satış Fatura Numarası",
         [](const ReturnRow &r, AppLanguage) { return DisplayNumber::ofRecord(r.invoiceNo, r.invoiceNumber); }},
        {u"اسم الصنف", u"Item Name", u"Ürün Adı", [](const ReturnRow &r, AppLanguage) { return r.itemName; }},
        {u"اسم الموظف", u"Employee Name", u"Çalışan Adı", [](const ReturnRow &r, AppLanguage) { return r.employeeName; },
         [](const ReturnRow &r, AppLanguage) { return orDash(r.employeeName); }},
        {u"اسم الزبون", u"Customer Name", u"Müşteri Adı", [](const ReturnRow &r, AppLanguage) { return r.customerName; },
         [](const ReturnRow &r, AppLanguage) { return orDash(r.customerName); }},
        {u"تاريخ المردود", u"Return Date", u"İade Tarihi",
         [](const ReturnRow &r, AppLanguage l) { return dayOr(r.returnDate, returnNoDate(l)); },
         [](const ReturnRow &r, AppLanguage) { return dayOr(r.returnDate, QStringLiteral("-")); }, nullptr, returnNoDate},
        {u"كمية المردودة", u"Return Quantity", u"İade Miktarı", returnQuantityOf, nullptr, nullptr, zeroDecimals},
        {u"قيمة المردودة", u"Return Value", u"İade Değeri", returnValueOf, nullptr, nullptr, zeroDecimals},
        {u"سبب الإرجاع", u"Return Reason", u"İade Nedeni", [](const ReturnRow &r, AppLanguage) { return orDash(r.returnReason); }},
        {u"طريقة الإسترجاع", u"Return Method", u"İade Yöntemi", returnMethodOf},
        {u"بيان الإرجاع", u"Return Statement", u"İade Beyanı",
         [](const ReturnRow &r, AppLanguage) { return orDash(r.returnStatement); }},
    },
    [](const ReturnRow &r, AppLanguage l) {
        // Uses the same functions as the columns, so a change of format there shows here as well.
        // The date falls back to the dash, not to the hint.
        return QList<ReportTextMap>{field(T(l, u"قيمة المردودة", u"Return Value", u"İade Değeri"), returnValueOf(r, l)),
                                    field(T(l, u"كمية المردودة", u"Return Quantity", u"İade Miktarı"), returnQuantityOf(r, l)),
                                    field(T(l, u"طريقة الإسترجاع", u"Return Method", u"İade Yöntemi"), returnMethodOf(r, l)),
                                    field(T(l, u"التاريخ", u"Date", u"Tarih"), dayOr(r.returnDate, QStringLiteral("-")))};
    }};

// --- the sales discount list ---

using DiscountRow = SalesDiscountRowModel;

// Gives the same words as the column's heading. They stand in for a missing date in the column's
// first text and for the date when there is no row, where the returns list has its day/month/year
// hint.
QString invoiceDateHeader(AppLanguage l)
{
    return T(l, u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi");
}

QString invoiceValueOf(const DiscountRow &r, AppLanguage) { return money(r.invoiceValue); }
QString discountValueOf(const DiscountRow &r, AppLanguage) { return money(r.discountValue); }
// The stored figure is already a percentage and is not multiplied by 100: 12.5 gives "12.50" here
// and "12.50%" in percentSignedOf().
QString percentOf(const DiscountRow &r, AppLanguage) { return twoDecimals(r.discountPercentage); }
QString percentSignedOf(const DiscountRow &r, AppLanguage) { return twoDecimals(r.discountPercentage) + QLatin1Char('%'); }

// Laid out like kReturnDesign. The percentage column is the one that fills all of its text slots:
// without the sign in the first and third, with it in the second.
const SalesListDesign<DiscountRow> kDiscountDesign{
    {
        {u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası", [](const DiscountRow &r, AppLanguage) { return DisplayNumber::ofRecord(r.invoiceNo, r.invoiceNumber); }},
        {u"اسم الصنف", u"Item Name", u"Ürün Adı", [](const DiscountRow &r, AppLanguage) { return r.itemName; }},
        {u"اسم الموظف", u"Employee Name", u"Çalışan Adı", [](const DiscountRow &r, AppLanguage) { return r.employeeName; },
         [](const DiscountRow &r, AppLanguage) { return orDash(r.employeeName); }},
        {u"اسم الزبون", u"Customer Name", u"Müşteri Adı", [](const DiscountRow &r, AppLanguage) { return r.customerName; },
         [](const DiscountRow &r, AppLanguage) { return orDash(r.customerName); }},
        {u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi",
         [](const DiscountRow &r, AppLanguage l) { return dayOr(r.invoiceDate, invoiceDateHeader(l)); },
         [](const DiscountRow &r, AppLanguage) { return dayOr(r.invoiceDate, QStringLiteral("-")); }, nullptr, invoiceDateHeader},
        {u"قيمة الفاتورة", u"Invoice Value", u"Fatura Değeri", invoiceValueOf, nullptr, nullptr, zeroMoney},
        {u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi",
         [](const DiscountRow &r, AppLanguage) { return paymentBucketsLabel(nullptr, r.paymentMethod); }},
        {u"نسبة الخصم", u"Discount Percentage", u"İndirim Yüzdesi", percentOf, percentSignedOf, percentOf, zeroDecimals},
        {u"قيمة الخصم", u"Discount Value", u"İndirim Tutarı", discountValueOf, nullptr, nullptr, zeroMoney},
        {u"ملاحظات (إن وجدت)", u"Notes (If Any)", u"Notlar (Varsa)", [](const DiscountRow &r, AppLanguage) { return orDash(r.notes); }},
    },
    [](const DiscountRow &r, AppLanguage l) {
        // The percentage carries its sign here, since the pair has no other mark of the unit
        // beside the number.
        return QList<ReportTextMap>{field(T(l, u"قيمة الخصم", u"Discount Value", u"İndirim Tutarı"), discountValueOf(r, l)),
                                    field(T(l, u"نسبة الخصم", u"Discount Percentage", u"İndirim Yüzdesi"), percentSignedOf(r, l)),
                                    field(T(l, u"قيمة الفاتورة", u"Invoice Value", u"Fatura Değeri"), invoiceValueOf(r, l)),
                                    field(T(l, u"التاريخ", u"Date", u"Tarih"), dayOr(r.invoiceDate, QStringLiteral("-")))};
    }};

} // namespace

// --- SalesReturnReportsScreen ---

SalesReturnReportsScreen::SalesReturnReportsScreen(QWidget *parent)
    : SalesInvoiceListScreenOf(Texts{QStringLiteral("SalesReturnReportsScreen"), QStringLiteral("salesReturnsTable"),
                                     QStringLiteral("sales_return_report"), u"تقارير مردودات المبيعات", u"Sales Return Reports",
                                     u"Satış İade Raporları", u"تقرير مردودات المبيعات", u"Sales Return Report",
                                     u"Satış İade Raporu"},
                               kReturnDesign, parent)
{
    // The first page is made here and not in a base constructor: while a base is being
    // constructed, virtual calls do not reach this class's _buildReports() and charts().
    rebuild();
}

// The reference is to a constant that lives until the program ends, so callers may keep it. It
// must not be used from another file's static initializer, which may run before the constant is
// made.
const SalesListDesign<SalesReturnRowModel> &SalesReturnReportsScreen::design()
{
    return kReturnDesign;
}

// An empty `row` is passed on as it is; the design then has only the columns' texts that need no
// row to draw on.
TableRow SalesReturnReportsScreen::_buildRowData(AppLanguage l, const std::optional<SalesReturnRowModel> &row)
{
    return kReturnDesign.tableRow(l, row);
}

QList<Report> SalesReturnReportsScreen::summaryItems(AppLanguage l, const SalesReturnSummaryModel &s)
{
    // The items count is a floating value and is rounded to the nearest whole, halves away from
    // zero, before it gets its unit: 2.5 counts as 3. The other two counts are passed on
    // unrounded.
    return {figure(T(l, u"إجمالي قيمة المرتجعات", u"Total Return Value", u"Toplam İade Değeri"), money(s.totalReturnValue)),
            figure(T(l, u"عدد الأصناف المردودة", u"Returned Items Count", u"İade Edilen Ürün Sayısı"),
                   countedUnit(l, qint64(std::llround(s.returnedItemsCount)), u"صنف", u"Item", u"Items", u"Ürün")),
            figure(T(l, u"عدد الزبائن الذين تمت إليهم المرتجعات", u"Returning Customers Count", u"Tekrar Eden Müşteri Sayısı"),
                   countedUnit(l, s.returningCustomersCount, u"زبون", u"Customer", u"Customers", u"Müşteri")),
            figure(T(l, u"عدد فواتير البيع المرجعة", u"Returned Sales Invoices Count", u"İade Edilen Satış Faturaları Sayısı"),
                   countedUnit(l, s.returnedSalesInvoicesCount, u"فاتورة", u"Invoice", u"Invoices", u"Fatura"))};
}

// Takes the summary as it is at this moment; the figures returned do not follow later changes.
QList<Report> SalesReturnReportsScreen::_buildReports(AppLanguage l) const
{
    return summaryItems(l, controller()->summary.get());
}

QList<QWidget *> SalesReturnReportsScreen::charts(AppLanguage l, QWidget *parent) const
{
    const SalesReturnReportController *c = controller();
    // Returned quantities count packs; the rate is each employee's share of the returned value.
    const ValueAxis quantity{T(l, u"الكمية المرتجعة", u"Returned Quantity", u"İade Edilen Miktar"), true, {}};
    // Cuts the fraction instead of rounding, so 33.9 reads "33%". The values are already
    // percentages. Two axis values within the same whole percent get the same label.
    const auto percent = [](double v) -> std::optional<QString> { return QString::number(qint64(std::trunc(v))) + QLatin1Char('%'); };
    const ValueAxis rate{T(l, u"نسبة من قيمة المردودات %", u"Share of Return Value %", u"İade Değerindeki Pay %"), false, percent};
    // Each chart takes its legend, bars, names and maximum from the same set of controller calls;
    // mixing the two sets would put names or a scale under the wrong bars. Both charts become
    // children of `parent`, and their object names let them be found there.
    return {barChart(T(l, u"أكثر الأصناف المرجعة", u"Most Returned Items", u"En Çok İade Edilen Ürünler"), c->mostReturnedLegend(),
                     c->mostReturnedBarGroups(), c->mostReturnedBottomNames(), c->mostReturnedMaxY(),
                     QStringLiteral("salesReturnsMostReturnedChart"), parent, quantity),
            barChart(T(l, u"نسبة المردودات حسب الموظف", u"Return Rate by Employee", u"Çalışan Bazında İade Oranı"),
                     c->employeeReturnsLegend(), c->employeeReturnRateBarGroups(), c->employeeReturnsBottomNames(),
                     c->employeeReturnRatesMaxY(), QStringLiteral("salesReturnsEmployeeChart"), parent, rate)};
}

// --- SalesDiscountReportsScreen ---

SalesDiscountReportsScreen::SalesDiscountReportsScreen(QWidget *parent)
    : SalesInvoiceListScreenOf(Texts{QStringLiteral("SalesDiscountReportsScreen"), QStringLiteral("salesDiscountsTable"),
                                     QStringLiteral("sales_discount_report"), u"تقارير خصومات المبيعات", u"Sales Discount Reports",
                                     u"Satış İndirim Raporları", u"تقرير خصومات البيع", u"Sales Discount Report",
                                     u"Satış İndirim Raporu"},
                               kDiscountDesign, parent)
{
    // Needed here for the same reason as in SalesReturnReportsScreen: the overrides are reached
    // only once the base is complete.
    rebuild();
}

const SalesListDesign<SalesDiscountRowModel> &SalesDiscountReportsScreen::design()
{
    return kDiscountDesign;
}

TableRow SalesDiscountReportsScreen::_buildRowData(AppLanguage l, const std::optional<SalesDiscountRowModel> &row)
{
    return kDiscountDesign.tableRow(l, row);
}

QList<Report> SalesDiscountReportsScreen::summaryItems(AppLanguage l, const SalesDiscountSummaryModel &s)
{
    // The average gets its sign added by hand, as twoDecimals() gives the number alone. With no
    // top employee the name is empty and the figure shows "-", so there are four figures in any
    // case.
    return {figure(T(l, u"إجمالي قيمة الخصومات", u"Total Discount Value", u"Toplam İndirim Değeri"), money(s.totalDiscountValue)),
            figure(T(l, u"متوسط نسبة الخصم", u"Average Discount Percentage", u"Ortalama İndirim Yüzdesi"),
                   twoDecimals(s.averageDiscountPercentage) + QLatin1Char('%')),
            figure(T(l, u"أعلى خصم (لفاتورة واحدة)", u"Highest Discount (Single Invoice)", u"En Yüksek İndirim (Tek Fatura)"),
                   money(s.highestDiscount)),
            figure(T(l, u"الموظف الأعلى خصماً", u"Top Discount Employee", u"En Çok İndirim Yapan Çalışan"),
                   orDash(s.topDiscountEmployeeName))};
}

QList<Report> SalesDiscountReportsScreen::_buildReports(AppLanguage l) const
{
    return summaryItems(l, controller()->summary.get());
}

QList<QWidget *> SalesDiscountReportsScreen::charts(AppLanguage l, QWidget *parent) const
{
    const SalesDiscountReportController *c = controller();
    // No axis is passed, so the value title stays the chart's default and the bar values are not
    // marked as whole, as fits amounts with decimals.
    return {barChart(T(l, u"مقارنة الخصومات حسب الموظف", u"Discount Comparison by Employee", u"Çalışana Göre İndirim Karşılaştırması"),
                     c->discountLegend(), c->discountBarGroups(), c->discountBottomNames(), c->discountMaxY(),
                     QStringLiteral("salesDiscountsEmployeeChart"), parent)};
}
