/*
 * Turns the hourly sales figures of a period into labels, cells, export rows and chart arguments,
 * and lays them out as a report page. The free functions take the language and the data as
 * arguments and keep no state; the screen reads the data from its controller and hands it to them.
 * Table, cards and export share salesByHourCells, so a figure is worded alike in all three. The
 * screen itself holds the shown metric, and changing it rebuilds the page.
 */
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"

#include "core/helper/currency_helper.h"
#include "core/styles/styles.h"
#include "models/reports/sales_by_hour.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Parts = SalesPeriodReportParts;

// fromRgba reads the value as alpha, red, green, blue, so the leading FF makes both colours fully
// opaque.
const QColor kPeakBar = QColor::fromRgba(0xFF0277BF);
const QColor kBar = QColor::fromRgba(0xFF8979FF);

QString morning(AppLanguage l)
{
    return Parts::text(l, u"ص", u"AM", u"ÖÖ");
}

QString afternoon(AppLanguage l)
{
    return Parts::text(l, u"م", u"PM", u"ÖS");
}

QString title(AppLanguage l)
{
    return Parts::text(l, u"تقرير المبيعات حسب الوقت", u"Sales by hour", u"Saate göre satışlar");
}

QString invoicesCountLabel(AppLanguage l)
{
    return Parts::text(l, u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı");
}

QString netSalesLabel(AppLanguage l)
{
    return Parts::text(l, u"صافي المبيعات", u"Net Sales", u"Net Satışlar");
}

QString peakInvoicesLabel(AppLanguage l)
{
    return Parts::text(l, u"ساعة الذروة حسب عدد الفواتير", u"Peak hour by invoices", u"Fatura sayısına göre yoğun saat");
}

QString peakNetLabel(AppLanguage l)
{
    return Parts::text(l, u"ساعة الذروة حسب صافي المبيعات", u"Peak hour by net sales", u"Net satışa göre yoğun saat");
}

QString amount(double value)
{
    return CurrencyHelper::formatAmount(value);
}

// Pointer and kind are taken by value, so they live in the coroutine itself and do not depend on
// the callback that started it. If the screen is already gone, the task ends without exporting.
QCoro::Task<void> exportFrom(QPointer<SalesByHourReportScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

// The order is a contract: salesByHourCells fills its cells by the same positions, and body picks
// columns 1, 4 and 5 for the face of a card. Moving a column means changing all three together.
QStringList salesByHourColumns(AppLanguage l)
{
    return {Parts::text(l, u"الساعة", u"Hour", u"Saat"),
            invoicesCountLabel(l),
            Parts::text(l, u"إجمالي قيمة المبيعات", u"Total Sales Value", u"Toplam Satış Değeri"),
            Parts::text(l, u"مردود بيع", u"Sales Return", u"Satış İadesi"),
            netSalesLabel(l),
            Parts::text(l, u"النسبة من صافي المبيعات", u"Share of net sales", u"Net satış payı")};
}

QString salesByHourLabel(AppLanguage l, int hour)
{
    return SalesByHour::rangeLabel(hour, morning(l), afternoon(l));
}

QString salesByHourShare(double part, double total)
{
    // Written as a negated comparison so that a NaN total ends here too, along with zero and
    // negative totals. For example, part 25 of total 200 gives "12.5%", while 25 of 0 gives "-".
    if (!(total > 0.005))
        return QStringLiteral("-");
    return QString::number(part / total * 100, 'f', 1) + QLatin1Char('%');
}

QStringList salesByHourCells(AppLanguage l, const SalesByHourBucket &b, double totalNet)
{
    return {salesByHourLabel(l, b.hour), QString::number(b.invoiceCount), amount(b.salesValue), amount(b.returnValue),
            amount(b.netSales()), salesByHourShare(b.netSales(), totalNet)};
}

QString salesByHourPeakInvoicesText(AppLanguage l, const SalesByHourReportData &data)
{
    const std::optional<SalesByHourBucket> peak = data.peakByInvoices();
    if (!peak)
        return QStringLiteral("-");
    return salesByHourLabel(l, peak->hour) + QStringLiteral(" (") + QString::number(peak->invoiceCount) + QLatin1Char(')');
}

// Found independently of the peak by invoices, so the two texts may name different hours: many
// small sales in one, a few large ones in another.
QString salesByHourPeakNetText(AppLanguage l, const SalesByHourReportData &data)
{
    const std::optional<SalesByHourBucket> peak = data.peakByNetSales();
    if (!peak)
        return QStringLiteral("-");
    return salesByHourLabel(l, peak->hour) + QStringLiteral(" (") + amount(peak->netSales()) + QLatin1Char(')');
}

QList<QStringList> salesByHourExportRows(AppLanguage l, const SalesByHourReportData &data)
{
    QList<QStringList> rows;
    // Taken once from the whole period, so the share in each row is measured against the same
    // total.
    const double totalNet = data.netSales();
    for (const SalesByHourBucket &b : data.activeBuckets())
        rows.append(salesByHourCells(l, b, totalNet));
    return rows;
}

QString salesByHourExportTitle(AppLanguage l, const SalesByHourReportData &data, std::optional<QDate> from,
                               const QString &presetKey, std::optional<QDate> to)
{
    const QString base = Parts::exportTitle(l, title(l), from, presetKey, to);
    // The peaks are left out only when neither exists. With just one of them, both labels are
    // still written and the missing one reads "-".
    if (!data.peakByInvoices() && !data.peakByNetSales())
        return base;
    return base + QStringLiteral(" | ") + peakInvoicesLabel(l) + QStringLiteral(": ") + salesByHourPeakInvoicesText(l, data) +
           QStringLiteral(" | ") + peakNetLabel(l) + QStringLiteral(": ") + salesByHourPeakNetText(l, data);
}

CustomBarChart::Args salesByHourChartArgs(AppLanguage l, const SalesByHourReportData &data, bool showNetSales, bool desktop,
                                          double availableWidth)
{
    // The peak follows the same metric as the bar heights; otherwise the highlight could sit on a
    // bar that is not the highest one shown.
    const std::optional<SalesByHourBucket> peak = showNetSales ? data.peakByNetSales() : data.peakByInvoices();
    // Starting at 0 means hours with a negative net never pull the top of the axis below zero.
    double top = 0;
    QList<BarChartGroupData> groups;
    QStringList titles;
    for (const SalesByHourBucket &b : data.buckets()) {
        const double value = showNetSales ? b.netSales() : double(b.invoiceCount);
        top = std::max(top, value);
        // Matched by hour, since the peak is a copy of a bucket. Without a peak, the bars all keep
        // the ordinary colour.
        const QColor color = peak && peak->hour == b.hour ? kPeakBar : kBar;
        groups.append(BarChartGroupData{b.hour, {BarChartRodData{value, color, 14, 4}}});
        // Hours 0 and 12 both have remainder 0 and must read 12; 13 becomes 1 and 23 becomes 11.
        // The day-half marker goes on a second line under the number.
        const int twelve = b.hour % 12 == 0 ? 12 : b.hour % 12;
        titles.append(QString::number(twelve) + QLatin1Char('\n') + (b.hour < 12 ? morning(l) : afternoon(l)));
    }
    CustomBarChart::Args a;
    a.pages = {groups};
    a.titles = titles;
    // Leaves a fifth of headroom above the highest bar: a top of 50 gives an axis up to 60. When
    // no value is above zero, 10 keeps the axis from collapsing to no height.
    a.maxY = top > 0 ? top * 1.2 : 10;
    a.leftLabelCount = 6;
    // The cast cuts the fraction off rather than rounding, so an axis value of 7.8 is labelled 7.
    a.leftLabelFormatter = [](double v) -> std::optional<QString> { return QString::number(qint64(v)); };
    a.aspectRatio = desktop ? 3.0 : 1.4;
    a.scrollable = true;
    a.minWidth = 864;
    a.drawVerticalLines = false;
    a.groupSpacing = 8;
    a.barsSpace = 2;
    // The 32 equals the left and right margins of 16 that chartCard sets around the chart; change
    // them together.
    a.chartWidth = availableWidth - 32;
    a.showArrow = false;
    return a;
}

SalesByHourReportScreen::SalesByHourReportScreen(QWidget *parent) : SalesPeriodReportScreen(parent)
{
    setObjectName(QStringLiteral("SalesByHourReportScreen"));
    // Must come before rebuild, because body dereferences controller_ directly.
    controller_ = &attachController<SalesByHourReportController>();
    rebuild();
}

QString SalesByHourReportScreen::pageTitle() const
{
    return title(activeLanguage());
}

// The flag is set before the rebuild, since the selected chip, the bar heights and the highlighted
// peak are all derived from it in chartCard.
void SalesByHourReportScreen::setShowNetSales(bool net)
{
    showNetSales_ = net;
    rebuild();
}

// Looked up among the children instead of being stored, as body makes a new chart each time it
// runs. The result is null when there is none, as with a period that has no active hour.
CustomBarChart *SalesByHourReportScreen::chart() const
{
    return findChild<CustomBarChart *>();
}

QCoro::Task<void> SalesByHourReportScreen::_handleExport(QString kind)
{
    if (!controller_)
        co_return;
    const AppLanguage l = activeLanguage();
    // One copy serves both the title and the rows, so the peaks named in the title belong to the
    // exported hours even if a reload replaces the report while the export is waiting.
    const SalesByHourReportData data = controller_->report.get();
    const QString exportTitle =
        salesByHourExportTitle(l, data, controller_->fromDate.get(), controller_->presetKey.get(), controller_->toDate.get());
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("sales_by_hour_report"), salesByHourColumns(l),
                              salesByHourExportRows(l, data), selectedColumns_, exportTitle);
}

QWidget *SalesByHourReportScreen::chartCard(const SalesByHourReportData &data, bool desktop)
{
    const AppLanguage l = activeLanguage();
    // Created without a parent; body adds the card to its layout, which gives it one.
    auto *card = new ReportBoxCard;
    card->setObjectName(QStringLiteral("salesByHourChartCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *heading = new QLabel(Parts::text(l, u"المبيعات على ساعات اليوم", u"Sales across the hours of the day",
                                           u"Günün saatlerine göre satışlar"),
                               card);
    QFont f = heading->font();
    f.setPixelSize(16);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *chips = new QHBoxLayout;
    // The chip callbacks hold a guarded pointer, so a tap delivered after the screen is destroyed
    // does nothing.
    QPointer<SalesByHourReportScreen> self(this);
    chips->addWidget(Parts::chip(invoicesCountLabel(l), !showNetSales_, [self] { if (self) self->setShowNetSales(false); }, card,
                                 QStringLiteral("metric_invoices")));
    chips->addWidget(Parts::chip(netSalesLabel(l), showNetSales_, [self] { if (self) self->setShowNetSales(true); }, card,
                                 QStringLiteral("metric_net")));
    chips->addStretch(1);
    column->addLayout(chips);
    // A page width of 1000 on desktop leaves 936 here, and salesByHourChartArgs then takes off the
    // card margins, giving a chart width of 904.
    const double available = std::max(0, pageWidth() - (desktop ? 64 : 32));
    column->addWidget(new CustomBarChart(salesByHourChartArgs(l, data, showNetSales_, desktop, available), card));
    return card;
}

QWidget *SalesByHourReportScreen::body(bool desktop)
{
    const AppLanguage l = activeLanguage();
    SalesByHourReportController &c = *controller_;
    const SalesByHourReportData data = c.report.get();
    const bool loading = c.isLoading.get();
    const bool failed = !c.errorMessage.get().isEmpty();
    // Decides the layout below: the chart, the rows and the empty texts all depend on whether an
    // hour is active.
    const QList<SalesByHourBucket> active = data.activeBuckets();
    QPointer<SalesByHourReportScreen> self(this);

    auto *content = new QWidget;
    QVBoxLayout *column = beginBody(content);

    const QList<Report> cards{
        Report{std::nullopt, peakInvoicesLabel(l), std::nullopt, std::nullopt, salesByHourPeakInvoicesText(l, data)},
        Report{std::nullopt, peakNetLabel(l), std::nullopt, std::nullopt, salesByHourPeakNetText(l, data)},
        Report{std::nullopt, invoicesCountLabel(l), std::nullopt, std::nullopt, QString::number(data.invoicesCount())},
        Report{std::nullopt, netSalesLabel(l), std::nullopt, std::nullopt, amount(data.netSales())}};
    auto *grid = new CustomExplinationGrid(cards, false, content);
    grid->setObjectName(QStringLiteral("salesByHourKpis"));
    column->addWidget(grid);

    const QString noSales = Parts::text(l, u"لا مبيعات في هذه الفترة", u"No sales in this range", u"Bu aralıkta satış yok");
    // Desktop only, because the card list brings its own empty message. It waits for a load that
    // has ended without an error, so the page does not claim there were no sales before that is
    // known.
    if (desktop && active.isEmpty() && !loading && !failed) {
        auto *note = new QLabel(noSales, content);
        note->setObjectName(QStringLiteral("salesByHourEmptyNote"));
        column->addWidget(note);
    }
    // Loading and errors are not asked about here: as long as the controller's report has active
    // hours, their chart stays on the page.
    if (!active.isEmpty())
        column->addWidget(chartCard(data, desktop));

    const QStringList columns = salesByHourColumns(l);
    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    const double totalNet = data.netSales();
    // Captures the columns by reference, which holds because it is called only within this method.
    // value(i) yields an empty string where a cell is missing, while at(i) would require it to
    // exist.
    auto rowData = [&columns](const QStringList &cells) {
        TableRow row;
        for (int i = 0; i < columns.size(); ++i)
            row.append(QVariantMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), cells.value(i)}});
        return row;
    };
    if (desktop) {
        CustomReportMovementLowerSection::Args a = listHead(title(l), columns, onExport);
        TableRows rows;
        for (const SalesByHourBucket &b : active)
            rows.append(rowData(salesByHourCells(l, b, totalNet)));
        // Without an active hour the table shows one row of dashes, one per column. This also
        // keeps the total count and the page size below at 1 or more.
        if (rows.isEmpty())
            rows.append(rowData(QStringList(columns.size(), QStringLiteral("-"))));
        // Count and page size are equal, so the rows all fit on the single page 1.
        a.totalCount = int(rows.size());
        a.pageSize = int(rows.size());
        a.currentPage = 1;
        a.rows = rows;
        a.hideSelection = true;
        a.sortable = true;
        column->addWidget(new CustomReportMovementLowerSection(a, content));
    } else if ((!loading && !failed) || !active.isEmpty()) {
        // Reached when a load ended without an error or there are hours to show; during a first
        // load or after a failure without data, no list is added. The header is derived from the
        // same list head as the desktop table, so title, columns and export match.
        CustomReportHeader::Args h = ReportListHead::header(listHead(title(l), columns, onExport));
        ReportCardList::Args a;
        a.header = new CustomReportHeader(h);
        a.emptyMessage = noSales;
        a.selectedColumns = selectedColumns_;
        for (const SalesByHourBucket &b : active) {
            const QStringList cells = salesByHourCells(l, b, totalNet);
            ReportCardData card;
            card.title = cells.at(0);
            // The face of the card shows the invoice count, the net sales and the share under the
            // hour as title.
            card.fields = {ReportTextMap{{QStringLiteral("label"), columns.at(1)}, {QStringLiteral("value"), cells.at(1)}},
                           ReportTextMap{{QStringLiteral("label"), columns.at(4)}, {QStringLiteral("value"), cells.at(4)}},
                           ReportTextMap{{QStringLiteral("label"), columns.at(5)}, {QStringLiteral("value"), cells.at(5)}}};
            // The details repeat the full set of columns, including those already on the face.
            for (int i = 0; i < columns.size(); ++i)
                card.details.append(ReportTextMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), cells.at(i)}});
            a.items.append(card);
        }
        auto *list = new ReportCardList(a, 350, content);
        list->setObjectName(QStringLiteral("salesByHourCards"));
        column->addWidget(list);
    }
    return content;
}
