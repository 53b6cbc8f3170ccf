/*
 * Builds three sales report pages from fixed sample content on one shared base. The base lays out
 * a page frame with key figures, a chart slot and a lower table slot, and asks the subclass for
 * titles, figures, row, chart and filter pickers through virtual methods. Each subclass
 * constructor calls prepareContent and then build, in that order, because build reads the lists
 * prepareContent fills. Afterwards the chart is redrawn when the controller reports a change and
 * the lower section when the pager is used, while a language change or a crossing of the desktop
 * width rebuilds the whole page. Pager state, filter dates and picks are members, so they outlive
 * the widgets that show them.
 */
#include "views/reports/screens/sales_reports/sample_sales_report_screens.h"

#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/layout_clear.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

// The chart card of a sample screen over the controller's sample: one page of its single bar group,
// its bar titles and its legend.
FinancialBarChartScreen::Args sampleChart(const ReportsController &controller, QString title, double maxY)
{
    FinancialBarChartScreen::Args a;
    a.title = std::move(title);
    a.maxY = maxY;
    a.pages = {controller.singleGroupChartData()};
    a.barsSpace = 2;
    a.titles = controller.bottomTitle();
    a.legend = controller.legendData();
    return a;
}

// "Total Purchases" over a value axis up to 50000, square markers 16 apart, 16 below the chart, and
// the page arrow (which does nothing) 50 from the top on small screens.
FinancialBarChartScreen *purchasesChart(const ReportsController &controller, double aspectRatio, QWidget *parent,
                                        const QWidget *context)
{
    FinancialBarChartScreen::Args a = sampleChart(controller, tx(u"إجمالي المشتريات", u"Total Purchases", u"Toplam Alış"), 50000);
    a.aspectRatio = aspectRatio;
    a.circleMarkers = false;
    a.legendSpacing = 16;
    a.legendGap = 16;
    a.showArrow = true;
    a.onArrowTap = [] {};
    if (Responsive::isSmallMobile(context))
        a.arrowTop = 50;
    return new FinancialBarChartScreen(std::move(a), parent);
}

Report kpi(QString title, QString value)
{
    Report r;
    r.title = std::move(title);
    r.value = std::move(value);
    return r;
}

QString zeroOf(QStringView ar, QStringView en, QStringView tr)
{
    // The count and its unit form one text, such as "0 Invoice" in English.
    return QStringLiteral("0 ") + tx(ar, en, tr);
}

QString zeroAmount()
{
    return CurrencyHelper::formatAmount(0.0);
}

QVariantMap cell(QString label, QString value)
{
    // A cell carries its own label beside its value, under these two keys.
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Functions and not constants: tx is called at each use, so the text follows the language active
// at that moment.
QString invoiceUnit() { return zeroOf(u"فاتورة", u"Invoice", u"Fatura"); }
QString averageInvoiceValueTitle() { return tx(u"متوسط قيمة الفاتورة", u"Average Invoice Value", u"Ortalama Fatura Değeri"); }
QString totalSalesValueTitle() { return tx(u"إجمالي قيمة المبيعات", u"Total Sales Value", u"Toplam Satış Değeri"); }
QString employeeNameText() { return tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"); }
QString notesText() { return tx(u"ملاحظات", u"Notes", u"Notlar"); }

// The five column titles of the employee and customer tables.
QStringList itemColumns()
{
    return {tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"), tx(u"الكمية المباعة", u"Sales Quantity", u"Satış Miktarı"),
            tx(u"المخزون المالي", u"Financial Stock", u"Mali Stok"), tx(u"عدد مرات الدوران", u"Turnover Count", u"Devir Sayısı"),
            tx(u"معدل دوران المخزون", u"Inventory Turnover Rate", u"Envanter Devir Hızı Oranı")};
}

QWidget *pickerBox(std::initializer_list<QWidget *> pickers, int gapUnits = 0)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gapUnits > 0 ? int(gapUnits * SizeConfig::blockSizeVertical) : 0);
    for (QWidget *p : pickers) {
        p->setParent(box);
        column->addWidget(p);
    }
    return box;
}

} // namespace

// ---- SampleSalesReportScreen ----

SampleSalesReportScreen::SampleSalesReportScreen(QWidget *parent) : QWidget(parent)
{
    // Made here because build, run later by the subclass, casts layout() to this type and fills
    // it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a registered controller the page still builds; controller_ stays null and
    // renderChart leaves the chart slot empty.
    if (Registry::hasInstance() && Registry::instance().isRegistered<ReportsController>()) {
        controller_ = &Registry::instance().get<ReportsController>();
        // Queued: the period drop-down that asked for the change is still handing its choice on.
        connect(controller_, &ReportsController::changed, this, [this] { renderChart(); }, Qt::QueuedConnection);
    }
}

SampleSalesReportScreen::~SampleSalesReportScreen() = default;

void SampleSalesReportScreen::build()
{
    clearLayout(static_cast<QVBoxLayout *>(layout()));
    // The section it pointed to goes with the cleared layout. renderLower at the end of build sets
    // it again.
    lower_ = nullptr;
    // Built outside a window, the page is built again once shown.
    if (window() != this)
        builtForDesktop_ = Responsive::isDesktop(this);
    ReportPageFrame::Args args;
    args.title = pageTitle();
    args.section = tx(u"تقارير المبيعات", u"Sales Reports", u"Satış Raporları");
    auto *frame = new ReportPageFrame(args, this);
    QVBoxLayout *body = frame->body();
    QWidget *content = body->parentWidget();
    const int gap = int(3 * SizeConfig::blockSizeVertical);
    if (!frame->desktop())
        body->addSpacing(int(narrowTopGap() * SizeConfig::blockSizeVertical));
    auto *grid = new CustomExplinationGrid(kpis_, false, content);
    grid->setObjectName(QStringLiteral("sampleKpis"));
    body->addWidget(grid);
    body->addSpacing(gap);
    // The chart and the table each get a layout of their own, so either can be replaced without
    // touching the rest of the page.
    chartSlot_ = new QVBoxLayout;
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(chartSlot_);
    body->addSpacing(gap);
    lowerSlot_ = new QVBoxLayout;
    lowerSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(lowerSlot_);
    body->addSpacing(gap);
    layout()->addWidget(frame);
    // Both render methods take their parent widget from the slot's parentWidget(), so the slots
    // have to be in the body by now.
    renderChart();
    renderLower();
}

void SampleSalesReportScreen::renderChart()
{
    // Null until the first build, which makes the slot. A later call replaces the chart that is
    // there.
    if (!chartSlot_)
        return;
    clearLayout(chartSlot_);
    if (controller_)
        chartSlot_->addWidget(buildChart(controller_, chartSlot_->parentWidget()));
}

void SampleSalesReportScreen::renderLower()
{
    // The whole section is made anew on each call and reads its state from the members, which is
    // how a new page or page size becomes visible.
    if (!lowerSlot_)
        return;
    clearLayout(lowerSlot_);
    CustomReportMovementLowerSection::Args a;
    a.title = lowerTitle();
    a.columns = columns_;
    a.selectedColumns = selectedColumns_;
    a.onColumnsChanged = [](const QStringList &) {};
    a.onFilterTap = [this] { openFilter(); };
    a.showExport = false;
    a.fallbackRow = sampleRow();
    a.pageSize = pageSize_;
    a.currentPage = currentPage_;
    a.onPageSizeChanged = [this](const QString &size) {
        // The size arrives as text: "25" sets 25, while "0", a negative number or a word leaves
        // the old size and draws nothing.
        bool ok = false;
        const int n = size.toInt(&ok);
        if (!ok || n <= 0)
            return;
        pageSize_ = n;
        // Queued because renderLower clears away the very section this callback is called from;
        // running it at once would remove the caller under its own feet. onPageChanged below does
        // the same.
        QMetaObject::invokeMethod(this, [this] { renderLower(); }, Qt::QueuedConnection);
    };
    a.onPageChanged = [this](int page) {
        currentPage_ = page;
        QMetaObject::invokeMethod(this, [this] { renderLower(); }, Qt::QueuedConnection);
    };
    a.labelFlex = mobileLabelFlex();
    a.valueFlex = mobileValueFlex();
    a.trailingFlex = 0.1;
    a.hideSelection = false;
    a.sortable = true;
    lower_ = new CustomReportMovementLowerSection(a, lowerSlot_->parentWidget());
    lower_->setObjectName(QStringLiteral("sampleLowerSection"));
    lowerSlot_->addWidget(lower_);
}

void SampleSalesReportScreen::openFilter()
{
    CustomFilterDatePickerWidget::Args a;
    // The dialog gets pointers to this screen's date controllers, so dates entered once are there
    // again at the next opening.
    a.fromDateController = &fromDateController_;
    a.toDateController = &toDateController_;
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    // Sample screens filter nothing: neither apply nor reset has an action.
    a.trailing = [this]() -> QWidget * { return filterPickers(); };
    auto *body = new CustomFilterDatePickerWidget(a);
    body->setObjectName(QStringLiteral("sampleFilterDialog"));
    // Remembered for redrawDialog. It is a QPointer, so it turns null by itself when the dialog is
    // destroyed.
    dialog_ = body;
    // The lambda captures nothing on purpose. A coroutine copies its parameters into its own
    // frame, but captures stay in the closure, a temporary here that is gone before a suspended
    // coroutine resumes. The QPointer parameter also lets the task end quietly if the screen is
    // already gone.
    startDetached([](QPointer<SampleSalesReportScreen> self, QWidget *dialog) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await CustomAlertMixin::showAlert(self, dialog);
    }(this, body), this);
}

QWidget *SampleSalesReportScreen::choicePicker(const QStringList &items, const QString &caption, QString &choice,
                                              const QString &name)
{
    // The choice is a member of this screen; the guard drops a pick that arrives after it closed.
    QPointer<SampleSalesReportScreen> self(this);
    // Points into the screen itself, so it is valid just as long as self is, and the callback
    // tests self before writing. Whatever is passed as choice must therefore be a member of this
    // screen, not a local.
    QString *target = &choice;
    auto *picker = new CustomLabeledOneSelectDropItem(items, caption, choice.isEmpty() ? caption : choice,
                                                      [self, target](const QString &chosen) {
                                                          if (!self)
                                                              return;
                                                          *target = chosen;
                                                          self->redrawDialog();
                                                      },
                                                      8);
    picker->setObjectName(name);
    return picker;
}

void SampleSalesReportScreen::redrawDialog()
{
    // Queued, since the pick comes from a picker inside the dialog that rebuild is about to redo.
    // The dialog can close before the call is run, hence the second test on d. With no dialog open
    // nothing happens.
    if (dialog_)
        QMetaObject::invokeMethod(dialog_, [d = dialog_] { if (d) d->rebuild(); }, Qt::QueuedConnection);
}

void SampleSalesReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An empty optional differs from both true and false, so a page not yet built inside a window
    // is always built again here. Otherwise a rebuild happens only if the width class changed
    // while the screen was hidden.
    if (builtForDesktop_ != Responsive::isDesktop(this))
        build();
}

void SampleSalesReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resize events arrive in quick succession, so the page is rebuilt only when the desktop state
    // flips. An empty builtForDesktop_ is left to showEvent.
    if (isVisible() && builtForDesktop_ && *builtForDesktop_ != Responsive::isDesktop(this))
        build();
}

void SampleSalesReportScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && layout()) {
        // The key figures and column titles are stored as translated text, so they have to be
        // filled again before the page is built from them.
        prepareContent();
        build();
    }
    QWidget::changeEvent(event);
}

// ---- ReportsAverageSalesScreen ----

ReportsAverageSalesScreen::ReportsAverageSalesScreen(QWidget *parent) : SampleSalesReportScreen(parent)
{
    setObjectName(QStringLiteral("ReportsAverageSalesScreen"));
    // Called from this constructor and not from the base: while the base is being constructed,
    // virtual calls do not reach the subclass, and these methods are pure virtual there.
    prepareContent();
    build();
}

QString ReportsAverageSalesScreen::pageTitle() const
{
    return tx(u"تقارير متوسط المبيعات", u"Average Sales Reports", u"Ortalama Satış Raporları");
}

QString ReportsAverageSalesScreen::lowerTitle() const
{
    return tx(u"تقرير متوسط المبيعات", u"Average Sales Report", u"Ortalama Satış Raporu");
}

void ReportsAverageSalesScreen::prepareContent()
{
    // columns_ and selectedColumns_ are not filled for this report, so the lower section receives
    // empty lists.
    kpis_ = {kpi(tx(u"إجمالي الفواتير", u"Total Invoices", u"Toplam Fatura"), invoiceUnit()),
             kpi(totalSalesValueTitle(), zeroAmount()),
             kpi(tx(u"متوسط عدد الفواتير", u"Average Invoices Count", u"Ortalama Fatura Sayısı"), invoiceUnit()),
             kpi(averageInvoiceValueTitle(), zeroAmount())};
}

TableRow ReportsAverageSalesScreen::sampleRow() const
{
    const QStringList periods = ReportsController::periodLabels();
    // The first three period labels joined by slashes, as in A/B/C; with fewer labels mid returns
    // what there is.
    return {cell(tx(u"الفترة الزمنية", u"Time Period", u"Zaman Aralığı"), periods.mid(0, 3).join(QLatin1Char('/'))),
            cell(tx(u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı"), QStringLiteral("0")),
            cell(tx(u"القيمة الإجمالية", u"Total Value", u"Toplam Değer"), QStringLiteral("0.00")),
            cell(tx(u"متوسط عدد الفواتير", u"Average Invoices Count", u"Ortalama Fatura Sayısı"), QStringLiteral("0")),
            cell(averageInvoiceValueTitle(), QStringLiteral("0.00"))};
}

QWidget *ReportsAverageSalesScreen::buildChart(ReportsController *controller, QWidget *parent)
{
    FinancialBarChartScreen::Args a = sampleChart(*controller, tx(u"متوسط المبيعات", u"Average Sales", u"Ortalama Satış"), 7000);
    // Only large screens set a ratio here; elsewhere the chart's own default stands.
    if (Responsive::isLargeScreen(this))
        a.aspectRatio = 2.8;
    a.circleMarkers = true;
    // The period drop-down shows the controller's choice (empty until one is made) and hands it the
    // position of a new one.
    a.showDropdown = true;
    a.dropdownItems = controller->reposts();
    a.dropdownValue = controller->selectedPeriod.get();
    // The callback is kept by the chart, so it holds a guarded pointer and does nothing once the
    // controller is gone.
    QPointer<ReportsController> c(controller);
    a.onDropdownChanged = [c](const QString &option) {
        if (!c)
            return;
        // The drop-down reports the text, while the controller wants its position. The list is
        // asked for again at the time of the pick, and a text no longer in it gives -1 and is
        // dropped. When the controller then reports a change, the base redraws this chart with the
        // new selection.
        const int index = int(c->reposts().indexOf(option));
        if (index >= 0)
            c->changeIndex(index);
    };
    return new FinancialBarChartScreen(std::move(a), parent);
}

QWidget *ReportsAverageSalesScreen::filterPickers()
{
    // averageType_ starts empty, so the picker shows its caption until a period is picked.
    return pickerBox({choicePicker(ReportsController::periodLabels(), tx(u"نوع المتوسط", u"Average Type", u"Ortalama Türü"),
                                   averageType_, QStringLiteral("pickerAverageType"))});
}

// ---- SalesPerformanceReportsEmployeesScreen ----

SalesPerformanceReportsEmployeesScreen::SalesPerformanceReportsEmployeesScreen(QWidget *parent) : SampleSalesReportScreen(parent)
{
    setObjectName(QStringLiteral("SalesPerformanceReportsEmployeesScreen"));
    prepareContent();
    build();
}

QString SalesPerformanceReportsEmployeesScreen::pageTitle() const
{
    return tx(u"تقارير الأداء البيعي للموظفين", u"Sales Performance Reports for Employees",
              u"Çalışanlar İçin Satış Performans Raporları");
}

QString SalesPerformanceReportsEmployeesScreen::lowerTitle() const
{
    return pageTitle();
}

void SalesPerformanceReportsEmployeesScreen::prepareContent()
{
    kpis_ = {kpi(tx(u"عدد الموظفين (قاموا بالبيع)", u"Number of Employees (Who Sold)", u"Satış Yapan Çalışan Sayısı"),
                 zeroOf(u"الموظف", u"Employee", u"Çalışan")),
             kpi(tx(u"إجمالي عدد الفواتير المنفذة", u"Total Executed Invoices", u"Toplam Gerçekleşen Faturalar"), invoiceUnit()),
             kpi(tx(u"إجمالي المبيعات في الفترة", u"Total Sales in Period", u"Dönem İçindeki Toplam Satış"), zeroAmount()),
             kpi(averageInvoiceValueTitle(), zeroAmount())};
    columns_ = itemColumns();
    // Filled before selectedColumns_ and order_ below, which are taken from it; constFirst needs a
    // list that is not empty.
    orderOptions_ = {tx(u"عدد الفواتير (من الأعلى للأقل)", u"Invoice Count (High to Low)", u"Fatura Sayısı (Yüksekten Düşüğe)"),
                     tx(u"إجمالي المبيعات", u"Total Sales", u"Toplam Satış"),
                     tx(u"متوسط قيمة الفاتورة", u"Average Invoice", u"Ortalama Fatura")};
    selectedColumns_ = orderOptions_;
    // The only entry is the same text as the picker's caption, so the picker reads alike before
    // and after a pick.
    employeeOptions_ = {employeeNameText()};
    // A language change runs this method again, which puts both choices back to their defaults in
    // the new language and drops earlier picks.
    employee_ = employeeNameText();
    order_ = orderOptions_.constFirst();
}

TableRow SalesPerformanceReportsEmployeesScreen::sampleRow() const
{
    return {cell(employeeNameText(), employeeNameText()),
            cell(tx(u"عدد الفواتير", u"Invoice Count", u"Fatura Sayısı"), QStringLiteral("0")),
            cell(tx(u"إجمالي المبيعات", u"Total Sales", u"Toplam Satış"), QStringLiteral("0.00")),
            cell(tx(u"متوسط قيمة الفاتورة", u"Average Invoice", u"Ortalama Fatura"), QStringLiteral("0")),
            cell(notesText(), QStringLiteral("0.00"))};
}

QWidget *SalesPerformanceReportsEmployeesScreen::buildChart(ReportsController *controller, QWidget *parent)
{
    // The last argument only supplies the screen for the size check inside purchasesChart; the
    // chart's parent is the slot's widget.
    return purchasesChart(*controller, Responsive::isLargeScreen(this) ? 2.8 : 1.8, parent, this);
}

QWidget *SalesPerformanceReportsEmployeesScreen::filterPickers()
{
    // The two pickers stand 3 units apart. Each is bound to its own member, so a pick in one
    // leaves the other as it was when the dialog is redrawn.
    return pickerBox({choicePicker(employeeOptions_, employeeNameText(), employee_, QStringLiteral("pickerEmployee")),
                      choicePicker(orderOptions_, tx(u"نوع الترتيب", u"Ordering Type", u"Sipariş Türü"), order_,
                                   QStringLiteral("pickerOrder"))},
                     3);
}

// ---- TopSellingCustomerReportsScreen ----

TopSellingCustomerReportsScreen::TopSellingCustomerReportsScreen(QWidget *parent) : SampleSalesReportScreen(parent)
{
    setObjectName(QStringLiteral("TopSellingCustomerReportsScreen"));
    prepareContent();
    build();
}

QString TopSellingCustomerReportsScreen::pageTitle() const
{
    return tx(u"تقارير الزبائن الأعلى مبيعًا", u"Top Selling Customers Report", u"En Çok Satış Yapan Müşteriler Raporu");
}

QString TopSellingCustomerReportsScreen::lowerTitle() const
{
    return tx(u"تقرير الزبائن الأعلى مبيعًا", u"Top Selling Customers Report Table Title",
              u"En Çok Satış Yapan Müşteriler Rapor Tablosu Başlığı");
}

void TopSellingCustomerReportsScreen::prepareContent()
{
    // The sample units are as the laid-out screen has them; the customers are counted as the list
    // holds them, none (its one row is the laid-out sample), in the number's plural form.
    kpis_ = {kpi(tx(u"إجمالي الأصناف المباعة", u"Total Items Sold", u"Toplam Satılan Ürün Sayısı"),
                 AppLocalizations::forActiveLanguage().customersCount(0)),
             kpi(tx(u"إجمالي الكمية المباعة", u"Total Sales Quantity", u"Toplam Satış Miktarı"), zeroAmount()),
             kpi(totalSalesValueTitle(), zeroOf(u"زيارة", u"Visit", u"Ziyaret")),
             kpi(tx(u"أعلى صنف بالقيمة", u"Top Item by Value", u"Değere Göre En Üst Ürün"), zeroAmount())};
    columns_ = itemColumns();
    // This report offers no orderings. The list is emptied, not filled, so its filter picker has
    // nothing to choose from.
    orderOptions_.clear();
}

TableRow TopSellingCustomerReportsScreen::sampleRow() const
{
    return {cell(tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı"), tx(u"اسم الصنف", u"Item Name", u"Ürün Adı")),
            cell(tx(u"عدد الزيارات", u"Visit Count", u"Ziyaret Sayısı"), QStringLiteral("0")),
            cell(tx(u"إجمالي المشتريات", u"Total Customer Purchases", u"Toplam Müşteri Satın Almaları"), QStringLiteral("0.00")),
            cell(tx(u"رقم الجوال", u"Mobile Number", u"Cep Telefonu Numarası"), QStringLiteral("XXX XXX XXXX")),
            cell(notesText(), notesText())};
}

QWidget *TopSellingCustomerReportsScreen::buildChart(ReportsController *controller, QWidget *parent)
{
    // The ratio is the same at every screen size here; this only decides where the page arrow
    // stands.
    return purchasesChart(*controller, 1.8, parent, this);
}

QWidget *TopSellingCustomerReportsScreen::filterPickers()
{
    // With no options order_ stays empty, so the picker keeps showing its caption. As the only
    // picker it needs no gap.
    return pickerBox({choicePicker(orderOptions_, tx(u"نوع الترتيب", u"Order Type", u"Sipariş Türü"), order_,
                                   QStringLiteral("pickerOrder"))});
}
