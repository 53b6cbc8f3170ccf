/*
 * Shows the sales movement report: key figures, charts, the invoice journal, the period and filter
 * dialogs, and the export. The date chips and dialogs don't change widgets themselves; they call
 * the controller, and the screen makes its widgets from the controller's values, either as a whole
 * page or, through updateInPlace, piece by piece. The journal is a flat list in which a summary
 * entry closes the lines of its invoice, and both the desktop table and the cards make their rows
 * on demand from it. Callbacks and coroutines hold guarded pointers, because the screen or the
 * controller may be gone after a wait.
 */
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"

#include "core/utils/free_on_pool.h"
#include "views/reports/widgets/report_figure_note.h"
#include "core/localization/counted_unit.h"
#include "views/reports/widgets/export_notice.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/detach.h"
#include "core/utils/model_utils.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_filter_dialog.h"
#include "core/widgets/pos_compact_table.h"
#include "views/invoices/invoice_details_opener.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/sales_reports/sales_trend_chart.h"
#include "views/reports/screens/sales_reports/widgets/sales_journal_card.h"
#include "views/reports/widgets/charts/custom_labeled_bar_chart.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/payment_methods_analysis_card.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_filling_bar.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_filter_chips.h"
#include "views/reports/widgets/report_layout.h"

#include <QEvent>
#include <QStackedWidget>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <tuple>

namespace {

using Parts = SalesPeriodReportParts;

QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return Parts::text(l, ar, en, tr);
}

QString screenTitle(AppLanguage l)
{
    return T(l, u"تقرير حركة المبيعات", u"Sales Movement Report", u"Satış Hareketleri Raporu");
}

// The cost rule of the sign-in service over the published session (the acting operator on a shared
// terminal): a manager and a session without a role see costs, a student never, anyone else unless
// the role hides them.
bool canViewCostPrices()
{
    const SessionState &s = SessionContext::current();
    // The missing role has to be tested first, since the comparisons after it dereference the
    // optional.
    if (!s.roleType || *s.roleType == QLatin1String("manager"))
        return true;
    if (*s.roleType == QLatin1String("student"))
        return false;
    return !s.permissions.contains(QStringLiteral("hide_cost_prices"));
}

// The guard and the format are parameters by value, so they live in this coroutine's own frame and
// not in the header callback that started it. A screen that is already gone exports nothing.
QCoro::Task<void> exportFrom(QPointer<SalesMovementReportScreen> screen, QString format)
{
    if (screen)
        co_await screen->_handleExport(format);
}

// The same guard for the question asked before an export: without a screen there is nobody to ask,
// and the answer is no.
QCoro::Task<bool> confirmFrom(QPointer<SalesMovementReportScreen> screen, QString format)
{
    if (!screen)
        co_return false;
    co_return co_await screen->_confirmLargeExport(format);
}

} // namespace

SalesMovementReportScreen::SalesMovementReportScreen(QWidget *parent) : SalesReportScreenFrame(parent)
{
    setObjectName(QStringLiteral("SalesMovementReportScreen"));
    _controller = &attachController<SalesMovementReportController>();
    SalesMovementReportController &c = *_controller;
    // The second list holds values whose widgets updateInPlace can make again where they stand.
    // The first holds the preset, the dates and the second period, which also shape the date row
    // and the comparison cards that updateInPlace leaves alone.
    watchPageData({&c.presetKey, &c.seriesB, &c.periodB, &c.summaryB, &c.fromDate, &c.toDate},
                  {&c.summary, &c.paymentTotals, &c.bankSlices, &c.employeeSeries, &c.seriesA, &c.figuresPending, &c.journalEntries});
    // The rights come before the first build, so the cost column and the export menu are right
    // from the start and the page needn't be made twice.
    readRoleGates();
    rebuild();
}

SalesMovementReportScreen::~SalesMovementReportScreen() = default;

// Both rights shape the page, one through the cost column and the other through the export menu,
// so a change in either makes it again. Unchanged rights return early, which makes repeated calls
// cheap.
void SalesMovementReportScreen::readRoleGates()
{
    const bool cost = canViewCostPrices();
    const bool exportable = Parts::canExportReports();
    if (cost == _canViewCost && exportable == canExport_)
        return;
    _canViewCost = cost;
    canExport_ = exportable;
    if (built())
        rebuild();
}

QString SalesMovementReportScreen::pageTitle() const
{
    return screenTitle(activeLanguage());
}

QString SalesMovementReportScreen::_formatMoney(double value) const
{
    return CurrencyHelper::formatAmount(value);
}

// The cost sentence is added only where a cost column is on show. The phone layout passes false
// whatever the operator's rights are, because its cards carry no cost.
QString SalesMovementReportScreen::_figuresNote(AppLanguage l, bool withCost)
{
    QString note = T(l, u"دين: ما بقي من الفاتورة على حساب الزبون (بيع آجل). عدد الفواتير يشمل فواتير البيع فقط.",
                     u"Debit: the part of an invoice left on the customer's account (a sale on credit). The invoice count "
                     u"takes sale invoices only.",
                     u"Borç: faturanın müşteri hesabına kalan kısmı (veresiye satış). Fatura sayısı yalnızca satış faturalarını "
                     u"sayar.");
    if (withCost)
        note += QLatin1Char(' ')
                + T(l, u"سعر التكلفة: الأصناف بمتوسط تكلفتها اليوم، لا بالتكلفة التي ظهرت على سطر البيع عند البيع.",
                    u"Cost Price: the items at their average cost today, not the cost the sale line showed when it was sold.",
                    u"Maliyet Fiyatı: ürünlerin bugünkü ortalama maliyeti; satış anında satış satırında görünen maliyet değil.");
    return note;
}

QString SalesMovementReportScreen::_formatPaymentMethod(const QString &value) const
{
    return paymentBucketsLabel(this, value);
}

std::optional<QDate> SalesMovementReportScreen::_parseDate(const QString &text)
{
    return Parts::parseDate(text);
}

double SalesMovementReportScreen::_niceMaxY(double v)
{
    return SalesTrendChart::niceMaxY(v);
}

QString SalesMovementReportScreen::_dM(const QString &label)
{
    return SalesTrendChart::dayMonth(label);
}

QString SalesMovementReportScreen::_compact(double x)
{
    return SalesTrendChart::compact(x);
}

// One exporter is shared by the whole program and is empty until a test sets it. Once set, it
// receives the finished export data in place of the PDF, Excel and print services, and it stays
// set until it is cleared.
SalesMovementReportScreen::Exporter &SalesMovementReportScreen::exporterForTests()
{
    static Exporter exporter;
    return exporter;
}

QWidget *SalesMovementReportScreen::_buildReports(QWidget *parent) const
{
    const AppLanguage l = activeLanguage();
    const SalesMovementSummaryModel s = _controller->summary.get();
    // While the figures are read behind the newest invoices, their places wait.
    const bool pending = _controller->figuresPending.get();
    auto item = [pending](const QString &title, const QString &value) {
        return Report{std::nullopt, title, std::nullopt, std::nullopt, pending ? QStringLiteral("…") : value};
    };
    // The net amount is written out instead of going through item(), which has no place for its
    // explanation; for that reason it repeats the check for pending figures itself.
    const QList<Report> cards{
        item(T(l, u"إجمالي قيمة المبيعات", u"Total Sales Value", u"Toplam Satış Değeri"), _formatMoney(s.totalSalesValue)),
        item(T(l, u"مردود بيع", u"Sales Return", u"Satış İadesi"), _formatMoney(s.returnsValue)),
        Report{std::nullopt, T(l, u"صافي المبلغ", u"Net amount", u"Net Tutar"), std::nullopt, std::nullopt,
               pending ? QStringLiteral("…") : _formatMoney(s.netAmount()),
               T(l, u"إجمالي الفواتير بعد خصمها ناقص فواتير المردود",
                 u"Invoice totals after their discounts, less the return invoices",
                 u"İndirimleri düşülmüş fatura toplamları, iade faturaları düşülerek")},
        item(T(l, u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı"),
             countedUnit(l, s.invoicesCount, u"فاتورة", u"Invoice", u"Invoices", u"Fatura")),
        item(T(l, u"عدد العملاء", u"Customers Count", u"Müşteri Sayısı"),
             countedUnit(l, s.customersCount, u"زبون", u"Customer", u"Customers", u"Müşteri")),
        item(T(l, u"متوسط قيمة الفاتورة", u"Average Invoice Value", u"Ortalama Fatura Değeri"), _formatMoney(s.averageInvoiceValue))};
    auto *grid = new CustomExplinationGrid(cards, false, parent);
    grid->setObjectName(QStringLiteral("salesMovementKpis"));
    return grid;
}

QWidget *SalesMovementReportScreen::_buildCompareKpis(QWidget *parent) const
{
    const AppLanguage l = activeLanguage();
    const SalesMovementSummaryModel a = _controller->summary.get();
    // A second period whose summary has not been read yet is compared as a default summary, so the
    // grid can be built without waiting for it.
    const SalesMovementSummaryModel b = _controller->summaryB.get().value_or(SalesMovementSummaryModel{});
    const std::function<QString(double)> money = [](double v) { return CurrencyHelper::formatAmount(v); };
    // The comparison works in doubles for money and counts alike, so a count is rounded back to a
    // whole number before its unit word is chosen. The views captured by copy point to string
    // literals, which live as long as the program.
    auto counted = [l](QStringView ar, QStringView enOne, QStringView enMany, QStringView tr) {
        return std::function<QString(double)>([=](double v) { return countedUnit(l, qint64(std::llround(v)), ar, enOne, enMany, tr); });
    };
    const QList<PeriodComparisonItem> items{
        PeriodComparisonItem::fromValues(money, QStringLiteral("point_of_sale"), true,
                                         T(l, u"إجمالي قيمة المبيعات", u"Total Sales Value", u"Toplam Satış Değeri"), b.totalSalesValue,
                                         a.totalSalesValue),
        PeriodComparisonItem::fromValues(money, QStringLiteral("assignment_return"), false,
                                         T(l, u"مردود بيع", u"Sales Return", u"Satış İadesi"), b.returnsValue, a.returnsValue),
        PeriodComparisonItem::fromValues(money, QStringLiteral("wallet"), true, T(l, u"صافي المبلغ", u"Net amount", u"Net Tutar"),
                                         b.netAmount(), a.netAmount()),
        PeriodComparisonItem::fromValues(counted(u"فاتورة", u"Invoice", u"Invoices", u"Fatura"), QStringLiteral("receipt"), true,
                                         T(l, u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı"), b.invoicesCount, a.invoicesCount),
        PeriodComparisonItem::fromValues(counted(u"زبون", u"Customer", u"Customers", u"Müşteri"), QStringLiteral("people"), true,
                                         T(l, u"عدد العملاء", u"Customers Count", u"Müşteri Sayısı"), b.customersCount,
                                         a.customersCount),
        PeriodComparisonItem::fromValues(money, QStringLiteral("calculator"), true,
                                         T(l, u"متوسط قيمة الفاتورة", u"Average Invoice Value", u"Ortalama Fatura Değeri"),
                                         b.averageInvoiceValue, a.averageInvoiceValue)};
    auto *grid = new PeriodComparisonGrid(items, true, parent);
    grid->setObjectName(QStringLiteral("salesMovementCompareKpis"));
    return grid;
}

QWidget *SalesMovementReportScreen::_dateControls(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("salesMovementPresets"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<SalesMovementReportScreen> self(this);
    const QString current = _controller->presetKey.get();
    // The load is tied to the controller and not to this row of chips, because the row may be made
    // again while the load is still running.
    std::function<void(QString)> onPreset = [self](QString key) {
        if (self && self->_controller)
            QCoro::connect(self->_controller->applyPreset(key), self->_controller.data(), [] {});
    };
    std::function<void()> openDialog = [self] {
        if (self)
            QCoro::connect(self->_openPeriodDialog(), self.data(), [] {});
    };
    QWidget *scroll = Parts::presetChips(current, onPreset, openDialog, box, QStringLiteral("salesPresetChip_"));
    column->addWidget(scroll);
    const std::optional<QDate> from = _controller->fromDate.get();
    // The range is written out only for a custom period with a start date; for the other presets
    // the chip alone tells the period.
    if (current == QLatin1String("custom") && from) {
        // The two marks are Unicode's left-to-right isolate and its end. They keep the earlier
        // date on the left in the right-to-left Arabic page, where the order of the two dates
        // could otherwise turn around.
        auto *range = new QLabel(QStringLiteral("\u2066") + Parts::dateText(from) + QStringLiteral(" - ") +
                                     Parts::dateText(_controller->toDate.get()) + QStringLiteral("\u2069"),
                                 box);
        range->setObjectName(QStringLiteral("salesMovementRange"));
        column->addWidget(range);
    }
    return box;
}

QWidget *SalesMovementReportScreen::_buildSalesMovementChart(bool desktop, std::optional<double> width, QWidget *parent) const
{
    const AppLanguage l = activeLanguage();
    CustomLabeledBarChart::Args a;
    a.title = T(l, u"حركة المبيعات", u"Sales Movement", u"Satış Hareketleri");
    a.legend = {_controller->salesEmployeeLegend()};
    a.groups = _controller->salesEmployeeBarGroups();
    // The whole names, shown whole when hovered (the chart cuts only what its slots cannot hold).
    a.titles = _controller->salesEmployeeBottomNames();
    a.titleTooltips = a.titles;
    a.maxY = _controller->salesChartMaxY();
    if (desktop)
        a.aspectRatio = 2.0;
    // Asks for 90 px per employee, so twelve names want 1080 px. With scrolling on, a narrower
    // page keeps readable slots instead of squeezing the names.
    a.minWidth = 90.0 * a.titles.size();
    a.scrollable = true;
    a.availableWidth = width;
    a.barsSpace = 2;
    auto *chart = new CustomLabeledBarChart(a, parent);
    chart->setObjectName(QStringLiteral("salesMovementEmployeeChart"));
    return chart;
}

std::optional<double> SalesMovementReportScreen::_chartWidth(bool desktop, int fifths) const
{
    // On desktop the two charts share the page's row, three fifths and two, 24 px apart.
    if (!desktop)
        return std::nullopt;
    // On a page 1364 px wide, w is 1300 and the two charts divide 1276 px: three fifths are 765.6
    // and two fifths 510.4, which with the gap of 24 make up 1300 again. The fifths passed in must
    // match the stretch factors 3 and 2 of the row in bodyParts.
    const double w = std::max(0, pageWidth() - 64);
    return fifths * (w - 24) / 5;
}

QWidget *SalesMovementReportScreen::_buildPaymentMethodsChart(std::optional<double> width, QWidget *parent) const
{
    const SalesPaymentMethodsModel totals = _controller->paymentTotals.get();
    QList<SalesBankSliceModel> slices = _controller->bankSlices.get();
    // The card gets its totals clamped at zero, so under a negative bank total the slices would be
    // parts of something shown as nothing; they are left out.
    if (totals.bankTotal < 0)
        slices.clear();
    auto *card = new PaymentMethodsAnalysisCard(totals.clampedAtZero(), slices, width, parent);
    card->setObjectName(QStringLiteral("salesMovementPaymentMethods"));
    return card;
}

QWidget *SalesMovementReportScreen::_dailyTrendCard(AppLanguage l, QWidget *parent) const
{
    auto *card = new ReportBoxCard(parent);
    card->setObjectName(QStringLiteral("salesMovementDailyTrend"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(T(l, u"حركة المبيعات اليومية", u"Daily Sales Trend", u"Günlük Satış Trendi"), card);
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    const QList<SalesChartPointModel> a = _controller->filledSeriesA();
    const bool compare = _controller->hasPeriodB();
    // The second series stays empty unless a second period is set, so it can't make the check for
    // data below succeed by itself.
    const QList<SalesChartPointModel> b = compare ? _controller->filledSeriesB() : QList<SalesChartPointModel>{};
    auto nonZero = [](const SalesChartPointModel &p) { return p.value != 0; };
    // Looks at the values and not at the length of the lists, since a series made only of zeros
    // has nothing to draw. A negative day counts as data, and in a comparison sales in either
    // period are enough.
    const bool hasData = std::any_of(a.begin(), a.end(), nonZero) || std::any_of(b.begin(), b.end(), nonZero);
    if (!hasData) {
        auto *none = new QLabel(T(l, u"لا مبيعات في هذه الفترة", u"No sales in this range", u"Bu aralıkta satış yok"), card);
        none->setObjectName(QStringLiteral("salesMovementTrendEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(120);
        column->addWidget(none);
        return card;
    }
    QWidget *chart = _lineChart(a, b, compare, card);
    chart->setFixedHeight(220);
    column->addWidget(chart);
    // Under the chart there is room for one line of explanation: the totals of both periods in a
    // comparison, otherwise the peak day. Without a peak day the chart stands alone.
    if (compare) {
        column->addWidget(_compareFooter(card));
    } else if (const std::optional<SalesChartPointModel> peak = _controller->peakDayA()) {
        auto *line = new QLabel(QStringLiteral("📈 ") + T(l, u"أعلى يوم", u"Peak Day", u"En Yüksek Gün") + QStringLiteral(": ") +
                                    _dM(peak->label) + QStringLiteral(" (") + _formatMoney(peak->value) + QLatin1Char(')'),
                                card);
        line->setObjectName(QStringLiteral("salesMovementPeakDay"));
        column->addWidget(line);
    }
    return card;
}

// The colours come from the chart's own class, so the footer's two totals keep the colours of the
// two lines above them. The dates of the second period are read from the controller again, with an
// empty range as the fallback when there is none.
QWidget *SalesMovementReportScreen::_compareFooter(QWidget *parent) const
{
    const std::optional<SalesMovementReportController::Range> b = _controller->periodB.get();
    const QString rangeA = formatPeriodRange(_controller->fromDate.get(), _controller->toDate.get());
    const QString rangeB = b ? formatPeriodRange(b->first, b->second) : formatPeriodRange(std::nullopt, std::nullopt);
    return new PeriodCompareFooter(_controller->totalA(), _controller->totalB(), rangeA, rangeB,
                                   [](double v) { return CurrencyHelper::formatAmount(v); }, SalesTrendChart::colorA(true),
                                   SalesTrendChart::colorB(), parent);
}

QWidget *SalesMovementReportScreen::_lineChart(const QList<SalesChartPointModel> &a, const QList<SalesChartPointModel> &b,
                                               bool compare, QWidget *parent) const
{
    SalesTrendChart::Args args;
    args.a = a;
    args.b = b;
    args.compare = compare;
    args.money = [](double v) { return CurrencyHelper::formatAmount(v); };
    return new SalesTrendChart(args, parent);
}

// Makes every card of the journal at once by running the source from first to last. The page
// itself hands the source to the card list instead, which spares this cost for a long journal.
QList<ReportCardData> SalesMovementReportScreen::_journalCards(AppLanguage l, const QList<SalesJournalEntry> &journal) const
{
    const ReportCardList::CardSource source = _journalCardSource(l, journal);
    QList<ReportCardData> cards;
    cards.reserve(source.count);
    for (int i = 0; i < source.count; ++i)
        cards.append(source.card(i));
    return cards;
}

// One pass notes where the summaries stand, and from then on card k finds its lines by index
// without walking the journal. The returned source holds its own copies of the entries and
// formats, so it doesn't depend on this call's locals.
ReportCardList::CardSource SalesMovementReportScreen::_journalCardSource(AppLanguage l, QList<SalesJournalEntry> journal) const
{
    // Where each invoice's summary stands; its lines are the entries since the summary before it.
    QList<int> summaries;
    for (int i = 0; i < journal.size(); ++i)
        if (journal.at(i).isSummary())
            summaries.append(i);
    // The cost column is left out here and in both calls of salesJournalCells below. The indexes
    // found next are true only while these three agree.
    const QStringList columns = salesJournalColumns(l, false);
    const SalesMoneyFormat money = [](double v) { return CurrencyHelper::formatAmount(v); };
    QPointer<const SalesMovementReportScreen> self(this);
    // The wording of a payment method needs the screen. Should a card be made after the screen is
    // gone, the stored value is shown as it is.
    const SalesPaymentMethodFormat method = [self](const QString &v) { return self ? self->_formatPaymentMethod(v) : v; };
    // The columns are found by their header, so these texts must equal those in
    // salesJournalColumns letter for letter. They give 4, 5, 6 and 7; a header that isn't found
    // gives -1, for which value() returns an empty text instead of failing.
    const int itemCol = int(columns.indexOf(T(l, u"اسم الصنف", u"Item Name", u"Ürün Adı")));
    const int qtyCol = int(columns.indexOf(T(l, u"الكمية", u"Quantity", u"Miktar")));
    const int valueCol = int(columns.indexOf(T(l, u"القيمة", u"Value", u"Değer")));
    const int returnedCol = int(columns.indexOf(T(l, u"قيمة المردود", u"Returned value", u"İade edilen tutar")));
    const int count = int(summaries.size());
    auto card = [=, journal = std::move(journal)](int k) {
        const int end = summaries.at(k);
        const int begin = k == 0 ? 0 : summaries.at(k - 1) + 1;
        const SalesJournalEntry &total = journal.at(end);
        const SalesMovementRowModel &r = total.row;
        ReportCardData card;
        // Without a customer the card is titled by its items, and without those by a dash, so the
        // title is not left blank.
        card.title = !r.customerName.isEmpty() ? r.customerName : salesJournalOrDash(r.itemName);
        card.subtitle = r.itemName;
        const QString orderId = r.invoiceNumber;
        // The callback keeps the invoice number alone, not the entry, so a card doesn't hold on to
        // the journal's memory.
        card.onTap = [orderId](QWidget *context) { startDetached(showInvoiceDetailsForOrderId(context, orderId), context); };
        SalesJournalCard::Args c;
        c.title = card.title;
        c.dateText = salesJournalTimeText(r.orderDate, QStringLiteral("dd/MM/yyyy  HH:mm"));
        // The count covers the whole invoice while the loop below stops after five lines: an
        // invoice of eight items carries five lines and the count 8.
        c.itemCount = end - begin;
        for (int i = begin; i < std::min(end, begin + 5); ++i) {
            const SalesJournalEntry &e = journal.at(i);
            const QStringList cells = salesJournalCells(e, l, money, method, false);
            // Only a returned value above zero reaches the line. The cell text can't decide this,
            // because a zero is formatted as money there and isn't empty.
            const std::optional<double> returned = e.returnedValue();
            c.lines.append(SalesJournalCard::Line{cells.value(itemCol), cells.value(qtyCol),
                                                  returned && *returned > 0 ? cells.value(returnedCol) : QString(),
                                                  cells.value(valueCol)});
        }
        const QStringList totals = salesJournalCells(total, l, money, method, false);
        c.totalLabel = totals.value(itemCol);
        c.totalValue = totals.value(valueCol);
        // The offsets follow the order of salesJournalColumns: with the value at 6, the returned
        // value is at 7, the payments at 8, the discount at 9 and the payment method at 10. A
        // column added between them moves these numbers.
        c.payments = totals.value(valueCol + 2);
        c.discount = totals.value(valueCol + 3);
        c.paymentMethod = totals.value(valueCol + 4);
        c.isReturn = r.isReturn;
        // The arguments are copied into the builder, so the card's widget can be made later, and
        // more than once, each time under the parent it is given.
        card.builder = [c](QWidget *context) -> QWidget * { return new SalesJournalCard(c, context); };
        return card;
    };
    return {count, std::function<ReportCardData(int)>(std::move(card))};
}

// Makes the journal in one of two forms from the same callbacks: a table section on desktop, a
// searchable card list otherwise. The last argument is a card source made beforehand, used by the
// card form only; without it the source is made here.
QWidget *SalesMovementReportScreen::_journal(bool desktop, QWidget *parent, std::optional<ReportCardList::CardSource> cards)
{
    const AppLanguage l = activeLanguage();
    // The headers and the row source below must take the same _canViewCost; if they differed, the
    // cells after the quantity would stand one column off.
    const QStringList columns = salesJournalColumns(l, _canViewCost);
    // QList shares its data between copies, so the lambdas below that capture the journal hold the
    // same entries and not one copy each.
    const QList<SalesJournalEntry> journal = _controller->journalEntries.get();
    QPointer<SalesMovementReportScreen> self(this);
    const std::function<void(const QStringList &)> onColumns = [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
    const std::function<void()> onFilter = [self] {
        if (self)
            QCoro::connect(self->_openFilterDialog(), self.data(), [] {});
    };
    const CustomReportHeader::ExportAction onExport = [self](QString format) { return exportFrom(self, format); };
    const CustomReportHeader::ConfirmExport confirm = [self](QString format) { return confirmFrom(self, format); };
    if (desktop) {
        CustomReportMovementLowerSection::Args a;
        a.title = screenTitle(l);
        a.columns = columns;
        // The choice of columns is kept by the screen and not by the section. It thus outlasts a
        // section that updateInPlace makes again, and _handleExport cuts the export by the same
        // list.
        a.selectedColumns = selectedColumns_;
        a.onColumnsChanged = onColumns;
        a.onFilterTap = onFilter;
        a.onExport = onExport;
        a.confirmExport = confirm;
        a.showExport = canExport_;
        a.rowSource = salesJournalTableSource(
            l, journal, [](double v) { return CurrencyHelper::formatAmount(v); },
            [self](const QString &v) { return self ? self->_formatPaymentMethod(v) : v; }, _canViewCost);
        a.totalCount = a.rowSource->count;
        // The whole journal is one page, which is affordable because rows are made only when
        // drawn. The size is kept at 1 or more so that it can serve as a page size.
        a.pageSize = std::max(1, a.rowSource->count);
        a.currentPage = 1;
        a.hideSelection = true;
        a.isRowEmphasized = [journal](int i) -> std::optional<bool> {
            // An empty journal still shows one row, the placeholder, so index 0 can arrive while
            // there is no entry 0. Such a row has no emphasis to report, and a tap on it opens
            // nothing.
            if (i < 0 || i >= journal.size())
                return std::nullopt;
            return journal.at(i).isSummary();
        };
        a.onRowTap = [self, journal](int i) {
            if (!self || i < 0 || i >= journal.size())
                return;
            startDetached(showInvoiceDetailsForOrderId(self, journal.at(i).row.invoiceNumber), self);
        };
        auto *section = new CustomReportMovementLowerSection(a, parent);
        // A page of all time shows hundreds of thousands of entries: the last copy of them goes off the
        // UI thread once the page is deleted.
        freeAfterWidget(section, journal);
        section->setObjectName(QStringLiteral("salesJournalSection"));
        if (section->table())
            section->table()->setObjectName(QStringLiteral("salesJournalTable"));
        return section;
    }
    CustomReportHeader::Args h;
    h.title = screenTitle(l);
    h.showFilter = true;
    h.onFilterTap = onFilter;
    h.columns = columns;
    h.selectedColumns = selectedColumns_;
    h.onColumnsChanged = onColumns;
    h.onExport = onExport;
    h.confirmExport = confirm;
    h.showExport = canExport_;
    ReportCardList::Args a;
    a.header = new CustomReportHeader(h);
    a.emptyMessage = T(l, u"لا مبيعات في هذه الفترة", u"No sales in this range", u"Bu aralıkta satış yok");
    // Bodies built in parts bring a source they have already made, so the journal isn't searched
    // for its summaries a second time.
    a.source = cards ? std::move(*cards) : _journalCardSource(l, journal);
    auto *list = new ReportCardList(a, 350, parent);
    freeAfterWidget(list, journal);
    list->setObjectName(QStringLiteral("salesJournalCards"));
    return list;
}

namespace {
// Puts `fresh` where the page's widget of that name stands and deletes the old one; false (and
// `fresh` deleted) when the page has no such widget.
bool replaceNamed(QWidget *page, const QString &name, const std::function<QWidget *(QWidget *parent)> &make)
{
    QWidget *old = page->findChild<QWidget *>(name);
    QWidget *holder = old ? old->parentWidget() : nullptr;
    // Checked before anything is made, so a page without the widget, or one whose parent has no
    // layout, costs nothing and leaves nothing behind.
    if (!holder || !holder->layout())
        return false;
    QWidget *fresh = make(holder);
    // Qt searches nested layouts here by default, which is how the two charts in the desktop's
    // inner row are found. The call returns the old layout item, now the caller's to delete, or
    // null when no layout holds the widget.
    QLayoutItem *replaced = holder->layout()->replaceWidget(old, fresh);
    if (!replaced) {
        delete fresh;
        return false;
    }
    // Deleting the layout item doesn't delete the widget it stood for, so the old widget needs its
    // own deletion below.
    delete replaced;
    // deleteLater works only once control is back in the event loop. Hiding the widget first keeps
    // it from being painted next to its replacement until then.
    old->hide();
    old->deleteLater();
    return true;
}
} // namespace

bool SalesMovementReportScreen::updateInPlace(QWidget *page)
{
    // What a load read behind the newest invoices shown: the figures' cards and charts are made again
    // where they stand; the journal takes every invoice where it stands, the cards keeping their
    // search and the count shown, the desktop table made again in its place.
    auto *list = page->findChild<ReportCardList *>(QStringLiteral("salesJournalCards"));
    // The form is read from the page as it was built and not from the present width, so the
    // replacements match the layout they go into.
    const bool desktop = list == nullptr;
    const AppLanguage l = activeLanguage();
    // The chain stops at the first widget that isn't found. In a comparison the key figures stand
    // under another name, salesMovementCompareKpis, so the first step already fails and the page
    // is left untouched.
    const bool figures =
        replaceNamed(page, QStringLiteral("salesMovementKpis"), [this](QWidget *parent) { return _buildReports(parent); }) &&
        replaceNamed(page, QStringLiteral("salesMovementDailyTrend"), [this, l](QWidget *parent) { return _dailyTrendCard(l, parent); }) &&
        replaceNamed(page, QStringLiteral("salesMovementEmployeeChart"),
                     [this, desktop](QWidget *parent) { return _buildSalesMovementChart(desktop, _chartWidth(desktop, 3), parent); }) &&
        replaceNamed(page, QStringLiteral("salesMovementPaymentMethods"),
                     [this, desktop](QWidget *parent) { return _buildPaymentMethodsChart(_chartWidth(desktop, 2), parent); });
    // False tells the caller that the page was not brought up to date here. The journal isn't
    // touched in that case.
    if (!figures)
        return false;
    const QList<SalesJournalEntry> journal = _controller->journalEntries.get();
    if (list) {
        ReportCardList::Args args = list->args(); // the same header stays
        args.source = _journalCardSource(l, journal);
        list->setArgs(std::move(args));
        freeAfterWidget(list, journal);
        return true;
    }
    return replaceNamed(page, QStringLiteral("salesJournalSection"), [this](QWidget *parent) { return _journal(true, parent); });
}

// Returns the page as a list of steps, each of which adds its widgets at the end of the column, so
// the order of the list is the order on the page. The steps read the controller when they run and
// not when the list is made, so a step run later shows the values of that moment.
QList<SalesReportScreenFrame::BodyPart> SalesMovementReportScreen::bodyParts(bool desktop)
{
    QList<BodyPart> parts{
        [this](QVBoxLayout *column, QWidget *content) {
            column->addWidget(new ReportFillingBar(_controller->isFilling, content));
            // The two sets of key figures take the same place: a second period brings the
            // comparison, and without one the plain cards are shown.
            column->addWidget(_controller->hasPeriodB() ? _buildCompareKpis(content) : _buildReports(content));
            column->addWidget(_dateControls(content));
        },
        [this](QVBoxLayout *column, QWidget *content) { column->addWidget(_dailyTrendCard(activeLanguage(), content)); }};
    if (desktop) {
        parts << [this](QVBoxLayout *column, QWidget *content) {
            auto *row = new QHBoxLayout;
            row->setSpacing(24);
            // The two cards differ in height: both stand at the row's top.
            row->addWidget(_buildSalesMovementChart(true, _chartWidth(true, 3), content), 3, Qt::AlignTop);
            row->addWidget(_buildPaymentMethodsChart(_chartWidth(true, 2), content), 2, Qt::AlignTop);
            column->addLayout(row);
        };
        parts << [this](QVBoxLayout *column, QWidget *content) {
            column->addWidget(reportFigureNote(_figuresNote(activeLanguage(), _canViewCost), QStringLiteral("salesJournalNote"), content));
            column->addWidget(_journal(true, content));
        };
        return parts;
    }
    parts << [this](QVBoxLayout *column, QWidget *content) {
        column->addWidget(_buildSalesMovementChart(false, std::nullopt, content));
        column->addWidget(_buildPaymentMethodsChart(std::nullopt, content));
    };
    // The invoices of the journal found in a turn of their own, their cards made in the next.
    auto cards = std::make_shared<std::optional<ReportCardList::CardSource>>();
    // The steps share no return value, so the source passes from this step to the next through the
    // shared holder. An empty holder would do no harm to the result: _journal then makes the
    // source itself.
    parts << [this, cards](QVBoxLayout *, QWidget *) { *cards = _journalCardSource(activeLanguage(), _controller->journalEntries.get()); };
    parts << [this, cards](QVBoxLayout *column, QWidget *content) {
        column->addWidget(reportFigureNote(_figuresNote(activeLanguage(), false), QStringLiteral("salesJournalNote"), content));
        column->addWidget(_journal(false, content, *cards));
    };
    return parts;
}

// Runs the steps of bodyParts one after the other without a pause, for a caller that wants the
// finished page in one go.
QWidget *SalesMovementReportScreen::body(bool desktop)
{
    auto *content = new QWidget;
    QVBoxLayout *column = beginLoadColumn(content);
    for (const BodyPart &part : bodyParts(desktop))
        part(column, content);
    return content;
}

// Opens the period dialog with the present periods filled in and gives its answer to the
// controller. Both the screen and the controller are checked after the dialog closes, as it may
// stay open for any length of time.
QCoro::Task<void> SalesMovementReportScreen::_openPeriodDialog()
{
    QPointer<SalesMovementReportScreen> self(this);
    QPointer<SalesMovementReportController> c = _controller;
    if (!c)
        co_return;
    // The dialog works with dates and times, the controller with dates alone. A day goes in as its
    // midnight and comes back through day() without the time, and a missing bound stays missing in
    // both directions.
    auto at = [](const std::optional<QDate> &d) -> std::optional<QDateTime> {
        if (!d)
            return std::nullopt;
        return QDateTime(*d, QTime(0, 0));
    };
    const std::optional<SalesMovementReportController::Range> b = c->periodB.get();
    const std::optional<QDateTime> fromAt = at(c->fromDate.get());
    const std::optional<QDateTime> toAt = at(c->toDate.get());
    const std::optional<QDateTime> secondFrom = b ? at(b->first) : std::nullopt;
    const std::optional<QDateTime> secondTo = b ? at(b->second) : std::nullopt;
    const std::optional<PeriodFilterResult> result = co_await showPeriodFilterDialog(this, fromAt, toAt, true, secondFrom, secondTo);
    if (!result || !self || !c)
        co_return;
    // A reset is answered before the dates are looked at, so whatever the fields still hold is not
    // applied.
    if (result->reset) {
        co_await c->resetPeriods();
        co_return;
    }
    auto day = [](const std::optional<QDateTime> &d) -> std::optional<QDate> {
        if (!d)
            return std::nullopt;
        return d->date();
    };
    // Both periods go over in one call, so the first and the second change together. A missing
    // second period is passed on as missing bounds.
    co_await c->applyPeriods(day(result->from), day(result->to), day(result->secondFrom), day(result->secondTo));
}

QCoro::Task<void> SalesMovementReportScreen::_openFilterDialog()
{
    QPointer<SalesMovementReportScreen> self(this);
    QPointer<SalesMovementReportController> c = _controller;
    if (!c)
        co_return;
    // The fields are filled from the controller at each opening, so texts typed into an earlier
    // dialog and not applied don't come back.
    fromDateController.set(Parts::dateText(c->fromDate.get()));
    toDateController.set(Parts::dateText(c->toDate.get()));
    // The working copy of the payment methods lives with the dialog.
    auto methods = std::make_shared<QStringList>(c->selectedPaymentMethods.get());
    // The callbacks are written before the dialog exists, so they share a holder that is filled
    // once the widget has been made. The QPointer inside turns null when the widget is deleted,
    // which the callbacks test before they use it.
    auto dialog = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    CustomFilterDatePickerWidget::Args a;
    // The dialog writes into the screen's own observables through these two pointers, and onApply
    // reads the typed texts back from there.
    a.fromDateController = &fromDateController;
    a.toDateController = &toDateController;
    a.title = T(activeLanguage(), u"فلترة", u"Filter", u"Filtre");
    a.dateFields = true;
    Parts::calendarsAtPickedDates(a, this, &_pickedFromDate, &_pickedToDate);
    a.trailing = Parts::paymentMethodChips(methods, dialog, QStringLiteral("salesMovementFilterMethods"));
    // Reads the dates from the text fields, where a text that can't be read as a date gives no
    // bound. The preset passed along is "custom", the value _dateControls looks for when it
    // decides to write out the chosen range.
    a.onApply = [self, c, methods, dialog] {
        if (!self || !c)
            return;
        const std::optional<QDate> from = _parseDate(self->fromDateController.get());
        const std::optional<QDate> to = _parseDate(self->toDateController.get());
        // The dialog stays open while the reload runs and closes after it while the screen is there.
        QCoro::connect(c->applyDateFilter(from, to, QStringLiteral("custom"), *methods), self.data(), [self, dialog] {
            if (self && *dialog)
                ModalLayer::close(*dialog);
        });
    };
    a.onReset = [self, c, dialog] {
        if (!self || !c)
            return;
        // The texts are emptied before the rebuild, so the dialog shows blank fields at once while
        // the reset is still loading; it closes when that load is done.
        self->fromDateController.set(QString());
        self->toDateController.set(QString());
        if (*dialog)
            (*dialog)->rebuild();
        QCoro::connect(c->resetFilters(), self.data(), [self, dialog] {
            if (self && *dialog)
                ModalLayer::close(*dialog);
        });
    };
    auto *body = new CustomFilterDatePickerWidget(a);
    body->setObjectName(QStringLiteral("salesMovementFilterDialog"));
    *dialog = body;
    co_await CustomAlertMixin::showAlert(this, body);
}

// Answers whether an export may go on, and asks the operator only when
// salesMovementExportNeedsWarning says so. A missing controller or a screen that went away during
// the question counts as no.
QCoro::Task<bool> SalesMovementReportScreen::_confirmLargeExport(QString format)
{
    QPointer<SalesMovementReportScreen> self(this);
    if (!_controller)
        co_return false;
    const QList<SalesJournalEntry> journal = _controller->journalEntries.get();
    // Counts invoices and not entries, as an invoice has one summary: three invoices of four lines
    // are 15 entries but count as 3.
    const int count = int(std::count_if(journal.begin(), journal.end(), [](const SalesJournalEntry &e) { return e.isSummary(); }));
    if (!salesMovementExportNeedsWarning(format, count))
        co_return true;
    const SalesMovementExportChoice choice = co_await showSalesMovementLargeExportDialog(this, count);
    if (!self)
        co_return false;
    // Choosing another period ends this export even when a period is picked, so nothing is
    // exported until the operator asks again over the new period.
    if (choice == SalesMovementExportChoice::pickPeriod) {
        co_await _openPeriodDialog();
        co_return false;
    }
    co_return choice == SalesMovementExportChoice::proceed;
}

// Checks the rights and the format, waits until the journal is complete, then makes the export
// data and hands it to the service of that format. The order matters: a refused or unknown request
// ends before the wait, and the rows are read after it.
QCoro::Task<void> SalesMovementReportScreen::_handleExport(QString format)
{
    QPointer<SalesMovementReportScreen> self(this);
    if (!_controller)
        co_return;
    // The gates are read again: the operator of a shared terminal may have changed since the menu
    // opened.
    if (!Parts::canExportReports())
        co_return;
    const bool cost = canViewCostPrices();
    if (format != QLatin1String("pdf") && format != QLatin1String("excel") && format != QLatin1String("print"))
        co_return;
    // Asked while the rest of a load is read, the export waits for it: it writes every invoice.
    co_await _controller->untilFilled();
    // The wait gives the event loop time to close the screen, so both pointers are tested again
    // before anything of the screen is read.
    if (!self || !_controller)
        co_return;
    // Language and journal are read after the wait, so the title, the headers and the cells are in
    // one language and the rows include what the load brought in last.
    const AppLanguage l = activeLanguage();
    const QString prefix = T(l, u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    const QList<SalesJournalEntry> journal = _controller->journalEntries.get();
    const QString title = screenTitle(l);
    const QString base = QStringLiteral("sales_movement_report");
    // The lambda refers to locals of this coroutine, such as the journal, the title and the cost
    // right. They stay alive because runAndTell is awaited below, so this frame can't end before
    // the export does. The rows are made inside the lambda, thus as part of the work that
    // runAndTell is given to run.
    const ExportNotice::Exporting exporting = [&, this]() -> QCoro::Task<ExportResult> {
        const SalesJournalExportData data = salesJournalExport(
            l, journal, [this](double v) { return _formatMoney(v); }, [this](const QString &v) { return _formatPaymentMethod(v); },
            selectedColumns_, cost);
        // A set test exporter takes the place of all three services and gets the same data, so a
        // test sees the headers, rows and marks just as they would be written.
        const Exporter tester = exporterForTests();
        if (tester)
            co_return co_await tester(format, data, title);
        if (format == QLatin1String("pdf"))
            co_return co_await ReportExportService::exportPdf(base, data.headers, data.rows, title, data.emphasized, data.tinted);
        if (format == QLatin1String("excel"))
            co_return co_await ReportExportService::exportExcel(base, data.headers, data.rows, data.emphasized, data.tinted);
        // Only print is left at this point, since other formats were turned away above. The
        // emphasis and tint lists go along with the rows by index, so the rows must not be sorted
        // or thinned out before this.
        co_return co_await ReportExportService::printTable(data.headers, data.rows, title, data.emphasized, data.tinted);
    };
    co_await ExportNotice::runAndTell(exporting, QPointer<QWidget>(self.data()), prefix);
}
