/*
 * Builds the placeholder pages of the supplier reports from fixed texts, zero amounts and sample
 * figures; no supplier data is read here. Each concrete constructor ends with start(), and the
 * overrides titles(), makeCards(), chart() and sampleRow() supply the parts of the page. The batch
 * and return charts go through sampleBarChart(), which takes its figures from the registered
 * ReportsController, so those two screens also listen to its changed signal and redraw. The
 * discount screen draws its chart from constants and adds a block of tiles through extraContent().
 */
#include "views/reports/screens/supplier_reports/supplier_sample_report_screens.h"

#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/daily_invoices_customers_widget.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QPointF>
#include <QVBoxLayout>

namespace {

// These texts are functions and not constants, so that tx() runs at each use and a page made after
// a language change gets the new language.
QString supplierName() { return tx(u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı"); }
QString suppliersWord() { return tx(u"الموردين", u"Suppliers", u"Tedarikçiler"); }
QString zeroAmount() { return CurrencyHelper::formatAmount(0.0); }
QString dayMonthYear() { return tx(u"يوم/شهر/سنة", u"Day/Month/Year", u"Gün/Ay/Yıl"); }

// Looks the controller up at each call and keeps no pointer to it. hasInstance() is asked first,
// so instance() is reached only when a registry exists. The result is null when there is no
// registry or no registered ReportsController, and callers have to test for that.
ReportsController *reportsController()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<ReportsController>())
        return &Registry::instance().get<ReportsController>();
    return nullptr;
}

} // namespace

_SupplierSampleScreen::_SupplierSampleScreen(const QString &objectName, QWidget *parent)
    : PlaceholderReportScreen(objectName, parent), supplierOptions{tx(u"مورد 1", u"Supplier 1", u"Tedarikçi 1")}
{
}

// Passes on the options that were translated when the screen was constructed; they are a const
// member, so a later language change does not alter them.
void _SupplierSampleScreen::openFilterDialog()
{
    openSupplierFilter(supplierOptions);
}

// Reads title, legend and bars at the moment of the call, so a redraw picks up new controller
// figures. The chart is created without a parent, and the caller has to place or own it. maxY is
// the fixed top of the value axis and is not derived from the bars.
QWidget *_SupplierSampleScreen::sampleBarChart(const QString &title, double maxY, double largeAspectRatio) const
{
    ReportsController *controller = reportsController();
    // Without the controller there are no sample figures, so the result is null and the caller
    // must cope with a page that has no chart.
    if (!controller)
        return nullptr;
    FinancialBarChartScreen::Args a;
    a.title = title;
    a.maxY = maxY;
    a.pages = {controller->singleGroupChartData()};
    a.barsSpace = 2;
    a.titles = controller->bottomTitle();
    a.legend = controller->legendData();
    // The caller's ratio counts only on a large screen; elsewhere the chart takes 1.8. The batch
    // chart, for example, has 2.8 on a large screen and 1.8 on a smaller one.
    a.aspectRatio = Responsive::isLargeScreen(this) ? largeAspectRatio : 1.8;
    auto *chart = new FinancialBarChartScreen(std::move(a));
    chart->setObjectName(QStringLiteral("placeholderChart"));
    return chart;
}

// ---- supplier batches ----------------------------------------------------------------------------

SupplierBatchReportsScreen::SupplierBatchReportsScreen(QWidget *parent)
    : _SupplierSampleScreen(QStringLiteral("SupplierBatchReportsScreen"), parent)
{
    // The chart is drawn inside an observer of the reports controller's sample figures.
    if (ReportsController *c = reportsController())
        connect(c, &ReportsController::changed, this, [this] { redraw(); }, Qt::QueuedConnection);
    // Called here and not in the shared base constructor: while a base constructor runs, virtual
    // calls do not reach the overrides of this class, so its titles, cards and chart would not be
    // found.
    start();
}

PlaceholderReportScreen::Titles SupplierBatchReportsScreen::titles() const
{
    const QString page = tx(u"تقارير دفعات الموردين", u"Supplier Batch Reports", u"Tedarikçi Parti Raporları");
    // The values are matched by position, so their order must stay that of the Titles fields. The
    // same page text fills the first and the third.
    return {page,
            tx(u"تقارير الموردين", u"Suppliers Reports", u"Tedarikçi Raporları"),
            page,
            true,
            tx(u"تقرير دفعات الموردين", u"Supplier Batch Report", u"Tedarikçi Parti Raporu"),
            tx(u"بحث عن اسم المورد", u"Search for supplier name", u"Tedarikçi adı ara")};
}

QList<Report> SupplierBatchReportsScreen::makeCards() const
{
    // The count card pairs its zero with a unit word through zeroOf(), while the money cards use
    // zeroAmount() and so follow the format of CurrencyHelper.
    return {card(tx(u"عدد السندات", u"Number of Vouchers", u"Fiş Sayısı"), zeroOf(tx(u"سند", u"voucher", u"Fiş"))),
            card(tx(u"إجمالي المبالغ المدفوعة", u"Total Paid Amounts", u"Toplam Ödenen Tutarlar"), zeroAmount()),
            card(tx(u"متوسط مبلغ السند", u"Average Voucher Amount", u"Ortalama Fiş Tutarı"), zeroAmount()),
            card(tx(u"إجمالي خصومات الدفع", u"Total Payment Discounts", u"Toplam Ödeme İndirimleri"), zeroAmount())};
}

QWidget *SupplierBatchReportsScreen::chart() const
{
    return sampleBarChart(tx(u"إجمالي الدفعات لكل مورد", u"Total Payments per Supplier", u"Tedarikçi Başına Toplam Ödemeler"), 20000, 2.8);
}

TableRow SupplierBatchReportsScreen::sampleRow() const
{
    // Each cell pairs a column title with its sample text, so titles and values cannot drift apart
    // when a column is moved, added or removed.
    return {cell(tx(u"رقم السند", u"Voucher Number", u"Fiş Numarası"), QStringLiteral("_")),
            cell(supplierName(), supplierName()),
            cell(tx(u"تاريخ السند", u"Voucher Date", u"Fiş Tarihi"), dayMonthYear()),
            cell(tx(u"المبلغ المدفوع", u"Paid Amount", u"Ödenen Tutar"), QStringLiteral("0.00")),
            cell(tx(u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi"), tx(u"نقدي/بنكي/شيك", u"Cash / Bank / Cheque", u"Ödeme Yöntemleri")),
            cell(tx(u"ملاحظة (اختياري)", u"Note (Optional)", u"Not (İsteğe Bağlı)"), tx(u"ملاحظة", u"Note", u"Not"))};
}

// ---- supplier discounts --------------------------------------------------------------------------

SupplierDiscountReportsScreen::SupplierDiscountReportsScreen(QWidget *parent)
    : _SupplierSampleScreen(QStringLiteral("SupplierDiscountReportsScreen"), parent)
{
    // No connection to the ReportsController is needed before this, because the chart below is
    // made from constants and does not change with it.
    start();
}

PlaceholderReportScreen::Titles SupplierDiscountReportsScreen::titles() const
{
    const QString page = tx(u"تقارير خصومات الموردين", u"Supplier Discount Reports", u"Tedarikçi İndirim Raporları");
    return {page,
            suppliersWord(),
            page,
            true,
            tx(u"تقرير خصومات الموردين", u"Supplier Discount Report", u"Tedarikçi İndirim Raporu"),
            tx(u"بحث عن اسم المورد", u"Search by Supplier Name", u"Tedarikçi Adına Göre Ara")};
}

QList<Report> SupplierDiscountReportsScreen::makeCards() const
{
    return {card(tx(u"إجمالي قيمة السندات", u"Total Bond Value", u"Toplam Tahvil Değeri"), zeroAmount()),
            card(tx(u"إجمالي قيمة الخصومات", u"Total Discount Value", u"Toplam İndirim Değeri"), zeroAmount()),
            card(tx(u"أعلى خصم تم تطبيقه", u"Highest Applied Discount", u"Uygulanan En Yüksek İndirim"),
                 zeroOf(tx(u"فواتير", u"invoices", u"Faturalar"))),
            card(tx(u"سندات (الخصم محدود)", u"Bond (Limited Discount)", u"Tahvil (Sınırlı İndirim)"), zeroAmount())};
}

QWidget *SupplierDiscountReportsScreen::chart() const
{
    // The five points have x from 0 to 4, and the labels are built to the same number and order:
    // point 0 belongs to supplier 1, point 4 to supplier 5. Adding a point therefore means adding
    // a label too.
    CustomDailyInvoicesChart::Args a;
    a.title = tx(u"الخصومات حسب المورد", u"Discounts by Supplier", u"Tedarikçiye Göre İndirimler");
    a.points = {QPointF(0, 1200), QPointF(1, 800), QPointF(2, 1600), QPointF(3, 900), QPointF(4, 1000)};
    a.bottomLabels = {tx(u"مورد 1", u"Supplier 1", u"Tedarikçi 1")};
    const QString word = tx(u"مورد", u"supplier", u"Tedarikçi Şirket");
    // The first label is already in the list, so the loop starts at 2 and appends the remaining
    // four, ending with number 5.
    for (int i = 2; i <= 5; ++i)
        a.bottomLabels << word + QLatin1Char(' ') + QString::number(i);
    // Stays above the highest sample point, 1600, so that no point is drawn beyond the axis.
    a.maxY = 2000;
    a.legendLabel = tx(u"إجمالي الخصومات", u"Total Discounts", u"Toplam İndirimler");
    // On a large screen the room for the left labels grows with the window, one twentieth of its
    // width: a window 1600 wide gives 80. Smaller screens use a fixed 40.
    a.leftLabelReserve = Responsive::isLargeScreen(this) ? Responsive::windowWidth(this) / 20 : 40;
    auto *chart = new CustomDailyInvoicesChart(a);
    chart->setObjectName(QStringLiteral("placeholderChart"));
    return chart;
}

// Static and without state: the titles are translated at each call, while the second value of each
// tile is an identifier that must stay the same in every language.
QList<DepartmentEntity> SupplierDiscountReportsScreen::tiles()
{
    return {{tx(u"تقارير خصومات الفواتير", u"Invoice Discount Reports", u"Fatura İndirim Raporları"),
             QStringLiteral("reports_invoice_disputes_screen"), false},
            {tx(u"تقارير خصومات السندات", u"Corporate Bond Discount Reports", u"Kurumsal Tahvil İndirim Raporları"),
             QStringLiteral("reports_corporate_disputes_screen"), false}};
}

// The box is a child of the given parent, and the label and the grid are children of the box, so
// all of them are deleted together with the parent.
QWidget *SupplierDiscountReportsScreen::extraContent(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The heading is added on desktop windows only; other windows get the tiles alone.
    if (ReportPageFrame::desktopWindow())
        column->addWidget(new CustomDesktopLabel(titles().page, false, box));
    auto *grid = new CustomGirdView(tiles(), box);
    grid->setObjectName(QStringLiteral("supplierDiscountTiles"));
    column->addWidget(grid);
    return box;
}

TableRow SupplierDiscountReportsScreen::sampleRow() const
{
    // One text serves as both the column title and the sample value of the last cell.
    const QString note = tx(u"ملاحظة(اختياري)", u"Note (Optional)", u"Not (İsteğe Bağlı)");
    return {cell(tx(u"رقم السند", u"Bond Number", u"Tahvil Numarası"), QStringLiteral("_")),
            cell(supplierName(), supplierName()),
            cell(tx(u"تاريخ السند", u"Bond Date", u"Tahvil Tarihi"), dayMonthYear()),
            cell(tx(u"نسبة الخصم", u"Discount Rate", u"İndirim Oranı"), QStringLiteral("0%")),
            cell(tx(u"قيمة الخصم(إن وجدت)", u"Discount Value (if any)", u"İndirim Değeri (varsa)"), QStringLiteral("0")),
            cell(note, note)};
}

// ---- supplier returns ----------------------------------------------------------------------------

SupplierReturnReportsScreen::SupplierReturnReportsScreen(QWidget *parent)
    : _SupplierSampleScreen(QStringLiteral("SupplierReturnReportsScreen"), parent)
{
    // The chart comes from the controller's figures, so a change has to redraw the page. The
    // queued connection runs redraw() from the event loop, after the code that emitted the signal
    // has returned, and with this as context it ends when the screen is destroyed.
    if (ReportsController *c = reportsController())
        connect(c, &ReportsController::changed, this, [this] { redraw(); }, Qt::QueuedConnection);
    start();
}

PlaceholderReportScreen::Titles SupplierReturnReportsScreen::titles() const
{
    const QString page = tx(u"تقارير مردودات الموردين", u"Supplier Return Reports", u"Tedarikçi İade Raporları");
    return {page, suppliersWord(), page, true, page, tx(u"بحث عن اسم المورد", u"Search for supplier name", u"Tedarikçi Adı Ara")};
}

QList<Report> SupplierReturnReportsScreen::makeCards() const
{
    return {card(tx(u"عدد الموردين(أجروا مردود)", u"Suppliers (Returned)", u"İade Yapan Tedarikçiler"),
                 zeroOf(tx(u"مورد", u"supplier", u"Tedarikçi Şirket"))),
            card(tx(u"إجمالي عدد المردودات", u"Total return operations", u"Toplam İade İşlemleri"),
                 zeroOf(tx(u"عملية إرجاع", u"return process", u"İade Süreci"))),
            card(tx(u"إجمالي القيمة المردودة", u"Total returned value", u"Toplam İade Değeri"), QStringLiteral("0.00 IL")),
            card(tx(u"عدد الفواتير", u"Number of Invoices", u"Fatura Sayısı"), QStringLiteral("0"))};
}

QWidget *SupplierReturnReportsScreen::chart() const
{
    // Same bars as the batch chart, but on an axis up to 50000 and with a ratio of 2.5 on large
    // screens.
    return sampleBarChart(tx(u"قيمة المردود حسب المورد", u"Returned Value by Supplier", u"Tedarikçi Bazında İade Değeri"), 50000, 2.5);
}

TableRow SupplierReturnReportsScreen::sampleRow() const
{
    return {cell(supplierName(), supplierName()),
            cell(tx(u"عدد المردودات", u"Return count", u"İade Sayısı"), QStringLiteral("0")),
            cell(tx(u"القيمة المردودة", u"Returned Value", u"İade Edilen Değer"), QStringLiteral("0")),
            cell(tx(u"سبب المردود (اختياري)", u"Return reason (optional)", u"İade Nedeni (İsteğe Bağlı)"), tx(u"سبب", u"Reason", u"Sebep")),
            cell(tx(u"رقم الفاتورة", u"Invoice number", u"Fatura Numarası"), tx(u"رابط", u"Link", u"Bağlantı"))};
}
