/*
 * Gives four employee report screens their fixed sample content: titles, summary cards, a chart
 * drawn from constant numbers and one example table row. The figures are written in the code, so
 * the screens show the same values whatever the business data is. Each constructor passes a screen
 * name to its base and then calls start(), while the page texts, cards, chart, row and filter come
 * from the methods of the class. Two of the screens share a base that keeps a selected time period
 * option. Texts are written in the order Arabic, English, Turkish.
 */
#include "views/reports/screens/employess_reports/employee_sample_report_screens.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "views/reports/widgets/charts/budge_multi_pie_chart.h"
#include "views/reports/widgets/daily_invoices_customers_widget.h"
#include "views/reports/widgets/distribution_expenses_widget.h"

#include <QPointF>

namespace {

// The words shared by several screens are functions, not constants, so the text is chosen at the
// time of the call and not once at program start.
QString employeesReports() { return tx(u"تقارير الموظفين", u"Employees Reports", u"Çalışan Raporları"); }
QString employeesWord() { return tx(u"موظفين", u"employees", u"Çalışanlar"); }
QString employeeName() { return tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"); }
QString employeeWord() { return tx(u"الموظف", u"Employee", u"Çalışan"); }
QString itemWord() { return tx(u"صنف", u"Item", u"Ürün"); }
QString timePeriod() { return tx(u"الفترة الزمنية", u"Time Period", u"Zaman Aralığı"); }
// The unit after "0 " on the working-time figures: the second word of "Actual Working Hours".
QString workingWord() { return tx(u"العمل", u"Working", u"Çalışma"); }

QStringList empLabels()
{
    QStringList labels;
    // Counts from 1, giving "Emp 1" to "Emp 5". The two charts that use these labels have five
    // values, so a change of the count here needs the same change there.
    for (int i = 1; i <= 5; ++i)
        labels << tx(u"موظف ", u"Emp ", u"Çalışan ") + QString::number(i);
    return labels;
}

// The bar width of the stacked charts: wide from tablet width up.
double stackedBarWidth(const QWidget *context)
{
    // The conditional applies to the whole chain of tests: one match is enough for 88, and 22 is
    // left for narrower screens.
    return Responsive::isDesktop(context) || Responsive::isTablet(context) || Responsive::isLargeTablet(context) ? 88 : 22;
}

} // namespace

// Puts the "Time Period" text in the language of the moment into the selected option, and
// overwrites what was selected before.
void _TimePeriodSampleScreen::dependenciesChanged()
{
    selectedOption_ = timePeriod();
}

// ---- attendance and absence --------------------------------------------------------------------

AttendanceAbsenceReportsScreen::AttendanceAbsenceReportsScreen(QWidget *parent)
    : _TimePeriodSampleScreen(QStringLiteral("AttendanceAbsenceReportsScreen"), parent)
{
    // Called from this constructor's body and not from a base: virtual calls made while a base is
    // being constructed would not reach the methods of this class.
    start();
}

PlaceholderReportScreen::Titles AttendanceAbsenceReportsScreen::titles() const
{
    const QString page = tx(u"تقارير الحضور والإنصراف", u"Attendance and Absence Reports", u"Devamsızlık ve Katılım Raporları");
    // The page name fills two places, so it is built once to keep them the same.
    return {employeesWord(), employeesReports(), page, true, page};
}

QList<Report> AttendanceAbsenceReportsScreen::makeCards() const
{
    // A count is a zero followed by its unit, so the first card reads "0 Employee" in English and
    // the two hour cards "0 Working".
    return {card(tx(u"إجمالي الموظفين", u"Total Employees", u"Toplam Çalışan"), zeroOf(employeeWord())),
            card(tx(u"إجمالي ساعات العمل", u"Total Work Hours", u"Toplam Çalışma Saatleri"), zeroOf(workingWord())),
            card(tx(u"متوسط ساعات العمل", u"Average Work Hours", u"Ortalama Çalışma Saatleri"), zeroOf(workingWord())),
            card(tx(u"إجمالي أيام العمل", u"Total Work Days", u"Toplam Çalışma Günleri"), zeroOf(tx(u"التاريخ", u"Date", u"Tarih")))};
}

// The method is const, so this cannot serve as the parent of a new widget. The chart is returned
// without one, and the caller has to take it over.
QWidget *AttendanceAbsenceReportsScreen::chart() const
{
    QStringList labels;
    // Turkish puts the day before the month, "1 Mayıs", while the other languages put it after,
    // "May 1". One text with the number appended could not give both orders, hence the separate
    // branch.
    for (int day = 1; day <= 5; ++day)
        labels << (activeLanguage() == AppLanguage::Turkish ? QString::number(day) + QStringLiteral(" Mayıs")
                                                            : tx(u"مايو ", u"May ", u"") + QString::number(day));
    auto *pie = new BudgeMultiPieChart(tx(u"عدد ساعات العمل اليومية", u"Number of daily work hours", u"Günlük Çalışma Saatleri"), labels);
    // The charts of all four screens get this same object name, so one lookup by name works on
    // whichever screen is open.
    pie->setObjectName(QStringLiteral("placeholderChart"));
    return pie;
}

TableRow AttendanceAbsenceReportsScreen::sampleRow() const
{
    // A cell takes the column's title first and the sample text second. For the employee's name
    // the title also serves as the sample.
    return {cell(employeeName(), employeeName()),
            cell(tx(u"التاريخ", u"Date", u"Tarih"), tx(u"يوم/شهر/سنة", u"day/month/year", u"gün/ay/yıl")),
            cell(tx(u"وقت الدخول", u"Check-in Time", u"Giriş Saati"), QStringLiteral("00:00")),
            cell(tx(u"وقت الخروج", u"Check-out Time", u"Çıkış Saati"), QStringLiteral("00:00")),
            cell(tx(u"ساعات العمل الفعلية", u"Actual Working Hours", u"Gerçek Çalışma Saatleri"), zeroOf(workingWord()))};
}

void AttendanceAbsenceReportsScreen::openFilterDialog()
{
    // There is no third date in this filter, so its label and hint are left unset.
    openOptionFilter({employeeWord(), options, itemWord(), false, std::nullopt, std::nullopt});
}

// ---- comparison of financial performance -------------------------------------------------------

ComparisonFinancialPerformanceScreen::ComparisonFinancialPerformanceScreen(QWidget *parent)
    : PlaceholderReportScreen(QStringLiteral("ComparisonFinancialPerformanceScreen"), parent)
{
    start();
}

PlaceholderReportScreen::Titles ComparisonFinancialPerformanceScreen::titles() const
{
    // The plural text is used for the page and the singular one in the last place below, so the
    // two are separate translations and must be changed together.
    const QString page = tx(u"تقارير مقارنة الأداء المالي", u"Comparison of Financial Performance Reports",
                            u"Finansal Performans Raporları Karşılaştırması");
    return {page, employeesReports(), page, true,
            tx(u"تقرير مقارنة الأداء المالي", u"Comparison of Financial Performance Report", u"Finansal Performans Raporu Karşılaştırması")};
}

QList<Report> ComparisonFinancialPerformanceScreen::makeCards() const
{
    // The sales amount goes through CurrencyHelper, so its symbol comes from the same place as on
    // real amounts. The percentage is plain text and is not translated.
    return {card(tx(u"إجمالي المبيعات", u"Total Sales", u"Toplam Satış"), CurrencyHelper::withSymbol(QStringLiteral("00,000"))),
            card(tx(u"إجمالي عدد العملاء", u"Total Customers", u"Toplam Müşteri"), zeroOf(tx(u"عدد العملاء", u"Customer Count", u"Müşteri Sayısı"))),
            card(tx(u"إجمالي عدد الوصفات", u"Total Prescriptions", u"Toplam Reçete"),
                 zeroOf(tx(u"عدد الوصفات", u"Prescription Count", u"Reçete Sayısı"))),
            card(tx(u"إجمالي نسبة الربح", u"Total Profit Percentage", u"Toplam Kar Yüzdesi"), QStringLiteral("0%"))};
}

QWidget *ComparisonFinancialPerformanceScreen::chart() const
{
    DistributionExpensesWidget::Args a;
    a.title = tx(u"الأداء المالي للموظفين", u"Employee Financial Performance", u"Çalışanların Mali Performansı");
    a.legendLabel = tx(u"مبيعات", u"Sales", u"Satışlar");
    // Bars and labels are matched by position: the five entries of a.bars belong to "Emp 1" to
    // "Emp 5" in order.
    a.bottomLabels = empLabels();
    a.bars = {{15000, 115}, {12000, 50}, {11000, 30}, {10000, 20}, {1000, 70}};
    // A fixed top above the largest bar, 15000, which leaves a quarter of the height free. Larger
    // sample values need a larger maximum.
    a.maxY = 20000;
    a.leftLabelReserve = 50;
    // The width is worked out once, when the chart is made, from the screen class at that moment.
    a.barWidth = stackedBarWidth(this);
    a.showLegend = true;
    auto *w = new DistributionExpensesWidget(a);
    w->setObjectName(QStringLiteral("placeholderChart"));
    return w;
}

TableRow ComparisonFinancialPerformanceScreen::sampleRow() const
{
    // Both words serve as column title and as the unit after the zero, so the customer cell reads
    // "0 Customer Count" under "Customer Count".
    const QString customers = tx(u"عدد العملاء", u"Customer Count", u"Müşteri Sayısı");
    const QString prescriptions = tx(u"عدد الوصفات", u"Prescription Count", u"Reçete Sayısı");
    return {cell(employeeName(), employeeName()),
            cell(tx(u"مبيعات الموظف", u"Employee Sales", u"Çalışan Satışları"), CurrencyHelper::withSymbol(QStringLiteral("0,000"))),
            cell(customers, zeroOf(customers)),
            cell(prescriptions, zeroOf(prescriptions)),
            cell(tx(u"وقت العمل الفعلي", u"Actual Working Time", u"Gerçek Çalışma Süresi"), zeroOf(workingWord())),
            cell(tx(u"نسبة الربح لكل موظف", u"Profit Percentage per Employee", u"Çalışan Başına Kar Yüzdesi"), QStringLiteral("%0"))};
}

void ComparisonFinancialPerformanceScreen::openFilterDialog()
{
    // The third date with the label and hint the dialog gives by default.
    openOptionFilter({itemWord(), {QStringLiteral("partcamol")}, itemWord(), true, std::nullopt, std::nullopt});
}

// ---- employee names ----------------------------------------------------------------------------

EmployeeNamesReportsScreen::EmployeeNamesReportsScreen(QWidget *parent)
    : PlaceholderReportScreen(QStringLiteral("EmployeeNamesReportsScreen"), parent)
{
    start();
}

PlaceholderReportScreen::Titles EmployeeNamesReportsScreen::titles() const
{
    // In English this is "Employee Reports", while employeesReports() gives "Employees Reports".
    // The Arabic and Turkish texts are equal, so replacing one by the other would only show in
    // English.
    const QString page = tx(u"تقارير الموظفين", u"Employee Reports", u"Çalışan Raporları");
    return {page, employeesReports(), page, true, page};
}

QList<Report> EmployeeNamesReportsScreen::makeCards() const
{
    // The second card's value is joined from two translated words and reads "Males: 0 | Females:
    // 0" in English.
    return {card(tx(u"إجمالي الموظفين", u"Total Employees", u"Toplam Çalışan"), zeroOf(employeeWord())),
            card(tx(u"عدد الموظفين الذكور / الإناث", u"Male / Female Count", u"Erkek / Kadın Sayısı"),
                 tx(u"ذكور", u"Males", u"Erkekler") + QStringLiteral(": 0 | ") + tx(u"إناث", u"Females", u"Kadınlar") + QStringLiteral(": 0"))};
}

QWidget *EmployeeNamesReportsScreen::chart() const
{
    DistributionExpensesWidget::Args a;
    a.title = tx(u"إجمالي الموظفين", u"Total Employees", u"Toplam Çalışan");
    // Copies the title, so the title has to be set before this line.
    a.legendLabel = a.title;
    // Four departments for the four bars below, matched by position; adding a department means
    // adding a bar as well.
    a.bottomLabels = {tx(u"المبيعات", u"Sales", u"Satışlar"), tx(u"المستودع", u"Warehouse", u"Depo"),
                      tx(u"المحاسبة", u"Accounting", u"Muhasebe"), tx(u"الدعم الفني", u"Technical Support", u"Teknik Destek")};
    a.bars = {{4, 115}, {3, 50}, {2, 30}, {1, 20}};
    a.maxY = 5;
    // Less room than the 50 of the financial comparison chart, as this axis only goes up to 5.
    a.leftLabelReserve = 30;
    a.barWidth = stackedBarWidth(this);
    a.showLegend = true;
    auto *w = new DistributionExpensesWidget(a);
    w->setObjectName(QStringLiteral("placeholderChart"));
    return w;
}

TableRow EmployeeNamesReportsScreen::sampleRow() const
{
    // One mask stands for the ID number and both phone numbers, so the three cells keep the same
    // look.
    const QString masked = QStringLiteral("XXX XXX XXX X");
    return {cell(tx(u"صورة", u"Image", u"Resim"), tx(u"اختر صورة", u"Select Image", u"Resim Seç")),
            cell(employeeName(), employeeName()),
            cell(tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), masked),
            cell(tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), tx(u"يوم/شهر/سنة", u"Day/Month/Year", u"Gün/Ay/Yıl")),
            cell(tx(u"الايميل", u"Email", u"E-posta"), QStringLiteral("employee@kavelo.app")),
            cell(tx(u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"), masked),
            cell(tx(u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"), masked),
            cell(tx(u"العنوان", u"Address", u"Adres"), tx(u"عنوان الموظف", u"Employee address", u"Çalışan adresi"))};
}

void EmployeeNamesReportsScreen::openFilterDialog()
{
    // Like the attendance filter, this one goes without the third date and leaves its label and
    // hint unset.
    openOptionFilter({employeeName(), {QStringLiteral("partcamol")}, employeeName(), false, std::nullopt, std::nullopt});
}

// ---- financial performance of employees --------------------------------------------------------

FinancialPerformanceEmployeesScreen::FinancialPerformanceEmployeesScreen(QWidget *parent)
    : _TimePeriodSampleScreen(QStringLiteral("FinancialPerformanceEmployeesScreen"), parent)
{
    start();
}

PlaceholderReportScreen::Titles FinancialPerformanceEmployeesScreen::titles() const
{
    const QString page = tx(u"تقرير الأداء المالي للموظف", u"Financial Performance Report for Employee", u"Çalışan İçin Finansal Performans Raporu");
    // The flag in the fourth place is false here, while the other three screens pass true.
    return {page, employeesWord(), page, false,
            tx(u"صافي الربح عن أداء الموظف", u"Net Profit from Employee Performance", u"Çalışan Performansından Net Kar")};
}

QList<Report> FinancialPerformanceEmployeesScreen::makeCards() const
{
    // Both cards show the same zero amount, so the text is formatted once.
    const QString zero = CurrencyHelper::withSymbol(QStringLiteral("00,000"));
    return {card(tx(u"إجمالي صافي الأرباح", u"Total Net Profit", u"Toplam Net Kar"), zero),
            card(tx(u"أعلى مبلغ تحقيقًا للربح", u"Highest Profit Amount", u"En Yüksek Kar Tutarı"), zero)};
}

QWidget *FinancialPerformanceEmployeesScreen::chart() const
{
    CustomDailyInvoicesChart::Args a;
    a.title = tx(u"إجمالي المبيعات", u"Total Sales", u"Toplam Satış");
    a.legendLabel = a.title;
    // The x values run from 0 to 4 and the labels from "Emp 1" to "Emp 5", so the point at x = 2,
    // with 6800, belongs to "Emp 3".
    a.points = {QPointF(0, 9000), QPointF(1, 7500), QPointF(2, 6800), QPointF(3, 5000), QPointF(4, 3800)};
    a.bottomLabels = empLabels();
    // Equal to the highest point, so the line starts at the very top of the chart. A larger sample
    // value has to raise this as well.
    a.maxY = 9000;
    // On a large screen the room for the axis labels grows with the window, a sixteenth of its
    // width: 1600 gives 100. Smaller screens get a fixed 40.
    a.leftLabelReserve = Responsive::isLargeScreen(this) ? Responsive::windowWidth(this) / 16 : 40;
    a.keepOrientation = true; // plotted at these values, no mirrored axis
    auto *w = new CustomDailyInvoicesChart(a);
    w->setObjectName(QStringLiteral("placeholderChart"));
    return w;
}

TableRow FinancialPerformanceEmployeesScreen::sampleRow() const
{
    return {cell(employeeName(), employeeName()),
            cell(tx(u"إجمالي المبيعات", u"Total Sales", u"Toplam Satış"), CurrencyHelper::withSymbol(QStringLiteral("0,000"))),
            cell(tx(u"عدد الوصفات المباعة", u"Number of Prescriptions Sold to Clients", u"Müşterilere Satılan Reçete Sayısı"),
                 zeroOf(tx(u"عميل", u"client", u"müşteri"))),
            cell(tx(u"صافي الربح عن أداء الموظف", u"Net Profit from Employee Performance", u"Çalışan Performansından Net Kar"),
                 zeroOf(tx(u"وصفة", u"recipe", u"yemek tarifi")))};
}

void FinancialPerformanceEmployeesScreen::openFilterDialog()
{
    // The third date is on here, and unlike in the financial comparison filter it brings its own
    // label, "Time Period", and its own hint, "Daily".
    openOptionFilter({employeeWord(), options, itemWord(), true, timePeriod(), tx(u"يومي", u"Daily", u"Günlük")});
}
