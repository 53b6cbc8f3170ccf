/*
 * Shows supplier purchases as summary cards, a supplier list (a table on desktop, cards otherwise)
 * and a bar chart. The figures live in a controller taken from the registry; its changed signal
 * schedules a rebuild, and body() then draws the loading, error or loaded state from the
 * controller's current values. Typing, picking a search result, the filter dialog and the chart's
 * drop-down act by calling the controller. It can be gone while the screen still lives, so
 * callbacks hold guarded pointers. The static helpers turn models into texts, rows, cards and
 * chart arguments without touching the screen.
 */
#include "views/reports/screens/supplier_reports/supplier_purchase_reports_screen.h"
#include "core/localization/counted_unit.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/party_search_results.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_list_head.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

using Parts = SalesPeriodReportParts;

QString listTitle(AppLanguage l)
{
    return Parts::text(l, u"تقرير مشتريات الموردين", u"Supplier Purchase Report", u"Tedarikçi Satın Alma Raporu");
}

QString filterWord(AppLanguage l)
{
    return Parts::text(l, u"فلترة", u"Filter", u"Filtre");
}

QString selectSupplierText(AppLanguage l)
{
    return Parts::text(l, u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç");
}

QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

// A centred band of a fixed height: the loading indicator or the error with "Retry".
QWidget *band(int height, QWidget *parent, const QString &objectName)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setFixedHeight(height);
    auto *column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    return box;
}

QProgressBar *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // An equal minimum and maximum put the bar in Qt's busy mode; the screen knows that a load is
    // running, not how far it has got.
    bar->setRange(0, 0);
    bar->setFixedWidth(36);
    bar->setTextVisible(false);
    return bar;
}

// The local state of the filter dialog.
struct FilterChoice {
    // The position of the checked tab button, which _applyFilter branches on: 0 filters by one
    // supplier, 1 by all suppliers.
    int tab = 1;
    std::optional<SupplierPurchaseSearchModel> supplier;
    // What the drop-down shows: the name of the chosen supplier, or the prompt while there is
    // none.
    QString label;
};

// The arguments are taken by value because the coroutine can outlive the call that started it, and
// a reference could dangle after the first suspension. Once the screen is gone the export does
// nothing.
QCoro::Task<void> exportFrom(QPointer<SupplierPurchaseReportsScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

// Closes the dialog only after the filter was applied. When _applyFilter returns false, as on tab
// 0 without a supplier, the dialog stays open with its input. The screen and the dialog are tested
// again after the await because either can be destroyed while the filter loads.
QCoro::Task<void> applyThenClose(QPointer<SupplierPurchaseReportsScreen> screen, std::shared_ptr<FilterChoice> choice,
                                 QPointer<QWidget> dialog)
{
    if (!screen)
        co_return;
    const bool applied = co_await screen->_applyFilter(choice->tab, choice->supplier);
    if (applied && screen && dialog)
        ModalLayer::close(dialog);
}

} // namespace

// Reads an ISO date, or an ISO date and time of which only the day is kept: a text saying 14:30
// becomes 00:00 of that day, or 23:59:59.999 of it when endOfDay is set. Blank and unreadable
// texts both give no bound.
std::optional<QDateTime> SupplierPurchaseReportsScreen::_parseFilterDate(const QString &text, bool endOfDay)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDate day = QDate::fromString(t, Qt::ISODate);
    if (!day.isValid()) {
        const QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
        day = at.isValid() ? at.date() : QDateTime::fromString(t, Qt::ISODate).date();
    }
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0));
}

QStringList SupplierPurchaseReportsScreen::columns(AppLanguage l)
{
    return {Parts::text(l, u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı"),
            Parts::text(l, u"عدد الفواتير", u"Number of Invoices", u"Fatura Sayısı"),
            Parts::text(l, u"القيمة الإجمالية", u"Total Value", u"Toplam Değer"),
            Parts::text(l, u"الخصومات", u"Discounts", u"İndirimler"),
            Parts::text(l, u"صافي المبلغ", u"Net amount", u"Net Tutar")};
}

// The values stand in the order of columns(), because tableRows pairs value i with title i. A
// column added, removed or moved in one of the two must change in the other as well, or values
// land under the wrong title or are read past the end of the list.
QStringList SupplierPurchaseReportsScreen::rowTexts(const SupplierPurchaseListItemModel &r)
{
    return {r.supplierName, QString::number(r.numberOfInvoices, 'f', 0), money(r.totalValue), money(r.discounts), money(r.netAmount)};
}

TableRows SupplierPurchaseReportsScreen::tableRows(const QList<SupplierPurchaseListItemModel> &rows, AppLanguage l)
{
    const QStringList titles = columns(l);
    // Each cell carries its column's title beside its value. For the empty table the titles are
    // passed as the values too, which gives one row of titles.
    const auto line = [&titles](const QStringList &values) {
        TableRow row;
        for (int i = 0; i < titles.size(); ++i)
            row.append(QVariantMap{{QStringLiteral("label"), titles.at(i)}, {QStringLiteral("value"), values.at(i)}});
        return row;
    };
    TableRows out;
    if (rows.isEmpty()) {
        // A header-only table: the column titles over an empty body.
        out.append(line(titles));
        return out;
    }
    for (const SupplierPurchaseListItemModel &r : rows)
        out.append(line(rowTexts(r)));
    return out;
}

QList<ReportCardData> SupplierPurchaseReportsScreen::cards(const QList<SupplierPurchaseListItemModel> &rows, AppLanguage l)
{
    const QStringList titles = columns(l);
    QList<ReportCardData> out;
    for (const SupplierPurchaseListItemModel &r : rows) {
        // Only the card's heading gets the dash; the row texts passed with it keep the empty name.
        const QString title = r.supplierName.isEmpty() ? QStringLiteral("-") : r.supplierName;
        out.append(ReportCardData::ofRow(title, titles, rowTexts(r), {1, 2, 4}));
    }
    return out;
}

// Maps a name picked in the drop-down back to its supplier. The first option with that display
// name wins, so equal names resolve to the earlier one. A name that matches nothing falls back to
// the first option: with options A and B, "B" gives B and "C" gives A. Only an empty name or an
// empty list gives no supplier.
std::optional<SupplierPurchaseSearchModel> SupplierPurchaseReportsScreen::supplierChoice(const QList<SupplierPurchaseSearchModel> &options,
                                                                                        const QString &name)
{
    if (name.isEmpty() || options.isEmpty())
        return std::nullopt;
    for (const SupplierPurchaseSearchModel &o : options)
        if (o.displayName() == name)
            return o;
    return options.first();
}

QString SupplierPurchaseReportsScreen::_chartOptionLabel(SupplierPurchaseChartPeriod period, AppLanguage l)
{
    switch (period) {
    case SupplierPurchaseChartPeriod::weekly:
        return Parts::text(l, u"أسبوعي", u"Weekly", u"Haftalık");
    case SupplierPurchaseChartPeriod::monthly:
        return Parts::text(l, u"شهري", u"Monthly", u"Aylık");
    case SupplierPurchaseChartPeriod::yearly:
        return Parts::text(l, u"سنوي", u"Yearly", u"Yıllık");
    // Daily leaves the switch for the return below it, which also gives a label to a value outside
    // the four cases.
    case SupplierPurchaseChartPeriod::daily:
        break;
    }
    return Parts::text(l, u"يومي", u"Daily", u"Günlük");
}

// The inverse of _chartOptionLabel. It works only with the language the labels were made in:
// "Monthly" looked up among the Turkish labels matches nothing and comes back as daily.
SupplierPurchaseChartPeriod SupplierPurchaseReportsScreen::_chartPeriodFromLabel(const QString &label, AppLanguage l)
{
    for (SupplierPurchaseChartPeriod p : {SupplierPurchaseChartPeriod::weekly, SupplierPurchaseChartPeriod::monthly,
                                          SupplierPurchaseChartPeriod::yearly})
        if (label == _chartOptionLabel(p, l))
            return p;
    return SupplierPurchaseChartPeriod::daily;
}

// The top of the chart's axis: the largest of the four figures over all points, plus a fifth as
// headroom. One point with sales 500, expenses 200, purchases 450 and net -50 gives 600. With no
// points, or none above zero, it is 10, so that the axis still has a height.
double SupplierPurchaseReportsScreen::_chartMaxY(const QList<SupplierPurchaseChartPointModel> &points)
{
    if (points.isEmpty())
        return 10;
    double largest = points.first().sales;
    for (const SupplierPurchaseChartPointModel &p : points)
        largest = std::max({largest, p.sales, p.expenses, p.purchases, p.net});
    return largest > 0 ? largest * 1.2 : 10;
}

FinancialBarChartScreen::Args SupplierPurchaseReportsScreen::chartArgs(const QList<SupplierPurchaseChartPointModel> &points,
                                                                       SupplierPurchaseChartPeriod period, double screenWidth,
                                                                       AppLanguage l)
{
    const QColor sales(0x12, 0xB7, 0x6A), expenses(0xEF, 0x44, 0x44), purchases(0x02, 0x77, 0xBF), net(0xF7, 0x90, 0x09);
    const double width = period == SupplierPurchaseChartPeriod::daily    ? 14
                         : period == SupplierPurchaseChartPeriod::weekly ? 10
                         : period == SupplierPurchaseChartPeriod::monthly ? 8
                                                                          : 9;
    FinancialBarChartScreen::Args a;
    a.title = Parts::text(l, u"إجمالي المشتريات", u"Total Purchases", u"Toplam Alış");
    QList<BarChartGroupData> groups;
    for (int i = 0; i < points.size(); ++i) {
        const SupplierPurchaseChartPointModel &p = points.at(i);
        // The group's number is its position, and its label is appended in the same pass, so label
        // i belongs to group i. Negative figures are drawn as zero: a net of -50 shows no bar.
        groups.append(BarChartGroupData{i,
                                        {BarChartRodData{std::max(0.0, p.sales), sales, width, 0},
                                         BarChartRodData{std::max(0.0, p.expenses), expenses, width, 0},
                                         BarChartRodData{std::max(0.0, p.purchases), purchases, width, 0},
                                         BarChartRodData{std::max(0.0, p.net), net, width, 0}}});
        a.titles.append(p.label);
    }
    a.pages = {groups};
    a.barsSpace = 2;
    a.legend = {{sales, Parts::text(l, u"المبيعات", u"Sales", u"Satışlar")},
                {expenses, Parts::text(l, u"المصاريف", u"Expenses", u"Giderler")},
                {purchases, a.title},
                {net, Parts::text(l, u"صافي الربح", u"Net Profit", u"Net Kar")}};
    a.maxY = _chartMaxY(points);
    const bool wide = period == SupplierPurchaseChartPeriod::monthly || period == SupplierPurchaseChartPeriod::yearly;
    a.scrollable = wide;
    // Monthly and yearly charts ask for a fixed width per point, so more points widen the chart
    // instead of squeezing the bars. Twelve monthly points need 12 * 104 = 1248 on a screen 768 or
    // wider, and 12 * 96 = 1152 on a narrower one. With a single point, or none, the minimum width
    // keeps its default.
    if (wide && points.size() > 1) {
        const bool large = screenWidth >= 768;
        const double perBucket = period == SupplierPurchaseChartPeriod::monthly ? (large ? 104 : 96) : (large ? 136 : 124);
        a.minWidth = perBucket * double(points.size());
    }
    a.drawVerticalLines = period == SupplierPurchaseChartPeriod::weekly;
    a.aspectRatio = screenWidth >= 768 ? 2.5 : 1.6;
    a.showDropdown = true;
    // The items and the current value come from the same function in the same language, so the
    // value is one of the items and a pick can be mapped back by _chartPeriodFromLabel.
    QStringList labels;
    for (SupplierPurchaseChartPeriod p : {SupplierPurchaseChartPeriod::daily, SupplierPurchaseChartPeriod::weekly,
                                          SupplierPurchaseChartPeriod::monthly, SupplierPurchaseChartPeriod::yearly})
        labels << _chartOptionLabel(p, l);
    a.dropdownItems = labels;
    a.dropdownValue = _chartOptionLabel(period, l);
    return a;
}

SupplierPurchaseReportsScreen::SupplierPurchaseReportsScreen(QWidget *parent)
    : SearchableReportScreen(QStringLiteral("SupplierPurchaseReportsScreen"),
                             [] { return tx(u"بحث عن اسم المورد", u"Search for supplier name", u"Tedarikçi Adı Ara"); },
                             QStringLiteral("purchaseSearch"), parent)
{
    Registry &registry = Registry::instance();
    // A controller that is already registered is reused with the data it holds; putting a new one
    // here each time would discard that.
    if (!registry.isControllerRegistered<SupplierPurchaseReportController>())
        registry.putRecreatable<SupplierPurchaseReportController>();
    _controller = &registry.controller<SupplierPurchaseReportController>();
    connect(_controller, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    connect(searchField(), &QLineEdit::textChanged, this, [this](const QString &t) {
        // The chosen supplier's name written by the screen keeps the selection's rows.
        if (_controller && !_writingChoice)
            _controller->onSearchChanged(t);
    });
    // Comes last because permitted(), rightsRead() and body() read _controller, which has to be
    // set and connected by then.
    startGates();
}

SupplierPurchaseReportsScreen::~SupplierPurchaseReportsScreen() = default;

QString SupplierPurchaseReportsScreen::pageTitle() const
{
    return tx(u"تقارير مشتريات الموردين", u"Supplier Purchase Reports", u"Tedarikçi Satın Alma Raporları");
}

std::optional<QString> SupplierPurchaseReportsScreen::sectionTitle() const
{
    return tx(u"الموردين", u"Suppliers", u"Tedarikçiler");
}

// Refuses by default: without a controller, or with no canView function set, the report is not
// permitted.
bool SupplierPurchaseReportsScreen::permitted() const
{
    return _controller && _controller->canView && _controller->canView();
}

// Loads only on the change from not permitted to permitted. The isLoading test avoids starting a
// second load beside a running one, and isBlank leaves a report that already has data as it is.
void SupplierPurchaseReportsScreen::rightsRead(bool couldView)
{
    // An operator who may see the report after one who may not: the emptied report loads again.
    if (canView() && !couldView && _controller && !_controller->isLoading.get() && _controller->isBlank())
        QCoro::connect(_controller->loadInitialData(), _controller.data(), [] {});
}

// Only stores the choice and asks for a redraw; the table, the cards and the export read it from
// _selectedColumns when they next run.
void SupplierPurchaseReportsScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    scheduleRebuild();
}

QWidget *SupplierPurchaseReportsScreen::body(bool desktop)
{
    // The controller may have been dropped (at sign-out, or by a later opening): the page stays empty.
    if (!_controller)
        return new QWidget;
    SupplierPurchaseReportController &c = *_controller;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (c.isLoading.get()) {
        QWidget *loading = band(420, content, QStringLiteral("purchaseLoading"));
        loading->layout()->addWidget(spinner(loading));
        column->addWidget(loading);
        return content;
    }
    // An error takes over the page only when there is nothing to show. If the controller still
    // holds data, the loaded content is drawn instead.
    if (!c.error.get().isEmpty() && c.isBlank()) {
        QWidget *failed = band(420, content, QStringLiteral("purchaseError"));
        auto *icon = new QLabel(QStringLiteral("⚠"), failed);
        icon->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 48px;"));
        icon->setAlignment(Qt::AlignCenter);
        failed->layout()->addWidget(icon);
        auto *text = new QLabel(c.error.get(), failed);
        text->setObjectName(QStringLiteral("purchaseErrorText"));
        text->setStyleSheet(QStringLiteral("color: #EF4444;"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        failed->layout()->addWidget(text);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), failed);
        retry->setObjectName(QStringLiteral("purchaseRetry"));
        QPointer<SupplierPurchaseReportController> controller = _controller;
        // The button can outlive the controller, so the pointer is tested at the click. The
        // continuation is empty because the redraw comes from the controller's changed signal.
        connect(retry, &QPushButton::clicked, this, [controller] {
            if (controller)
                QCoro::connect(controller->loadInitialData(), controller.data(), [] {});
        });
        failed->layout()->addWidget(retry);
        column->addWidget(failed);
        return content;
    }
    column->addWidget(_buildLoadedContent(content, desktop));
    return content;
}

// Needs a live controller, which body() has checked before calling. Each rebuild makes these
// widgets anew from the controller's values, so anything that must survive a rebuild belongs in
// the controller or in a member of the screen.
QWidget *SupplierPurchaseReportsScreen::_buildLoadedContent(QWidget *parent, bool desktop)
{
    const AppLanguage l = activeLanguage();
    SupplierPurchaseReportController &c = *_controller;
    QPointer<SupplierPurchaseReportsScreen> self(this);
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("purchaseContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Three percent of the window's height, cut to a whole number, but at least 8: a height of 850
    // gives 25, and 200 gives 8 rather than 6.
    column->setSpacing(std::max(8, int(window()->height() * 0.03)));

    const SupplierPurchaseSummaryModel s = c.summary.get();
    QList<Report> cards{
        {std::nullopt, Parts::text(l, u"عدد الفواتير", u"Number of Invoices", u"Fatura Sayısı"), std::nullopt, std::nullopt,
         countedUnit(l, s.numberOfInvoices, u"فاتورة", u"Invoice", u"Invoices", u"Fatura")},
        {std::nullopt, Parts::text(l, u"إجمالي قيمة الشراء", u"Total Purchase Value", u"Toplam Satın Alma Değeri"), std::nullopt,
         std::nullopt, money(s.totalPurchaseValue)},
        {std::nullopt, Parts::text(l, u"خصومات الفواتير", u"Invoice Discounts", u"Fatura İndirimleri"), std::nullopt, std::nullopt,
         money(s.invoiceDiscounts)},
        {std::nullopt, Parts::text(l, u"خصومات الدفع", u"Payment Discounts", u"Ödeme İndirimleri"), std::nullopt, std::nullopt,
         money(s.paymentDiscounts)}};
    auto *grid = new CustomExplinationGrid(cards, false, content);
    grid->setObjectName(QStringLiteral("purchaseSummary"));
    column->addWidget(grid);

    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    const QStringList titles = columns(l);
    const CustomReportMovementLowerSection::Args head = ReportListHead::make(
        listTitle(l), titles, _selectedColumns, ReportListHead::columnChoiceOf(this), ReportListHead::filterDialogOf(this), onExport, canExport());
    // While only the rows load, this band stands in for the list together with its search field;
    // the summary above and the chart below stay in place.
    if (c.isRowsLoading.get()) {
        QWidget *loading = band(36 + 96, content, QStringLiteral("purchaseRowsLoading"));
        // The id selector keeps the border on this box; a rule without it would also reach the
        // spinner inside. The attribute set next lets a plain QWidget paint the styled border.
        loading->setStyleSheet(QStringLiteral("#purchaseRowsLoading { border: 1px solid #E4E7EC; border-radius: 12px; }"));
        loading->setAttribute(Qt::WA_StyledBackground);
        loading->layout()->addWidget(spinner(loading));
        column->addWidget(loading);
    } else if (desktop) {
        CustomReportMovementLowerSection::Args a = head;
        a.toolbar = _buildSearchWidget(nullptr, true);
        a.rows = tableRows(c.visibleRows.get(), l);
        // The table gets its rows as a single page, so changing the page has nothing to do: 37
        // rows make one page of 37. The minimum of 1 covers the empty list, for which tableRows
        // still returns its one row of titles.
        const int count = std::max<int>(1, int(c.visibleRows.get().size()));
        a.pageSize = count;
        a.totalCount = count;
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        auto *lower = new CustomReportMovementLowerSection(a, content);
        lower->setObjectName(QStringLiteral("purchaseTable"));
        column->addWidget(lower);
    } else {
        column->addWidget(_buildSearchWidget(content, false));
        // The card list takes its header from the same arguments as the desktop table, so title,
        // column choice, filter and export stay alike in both layouts.
        const CustomReportHeader::Args h = ReportListHead::header(head);
        ReportCardList::Args list;
        list.items = SupplierPurchaseReportsScreen::cards(c.visibleRows.get(), l);
        list.header = new CustomReportHeader(h);
        list.selectedColumns = _selectedColumns;
        auto *cardList = new ReportCardList(list, 350, content);
        cardList->setObjectName(QStringLiteral("purchaseCards"));
        column->addWidget(cardList);
    }
    column->addWidget(_buildChartSection(content));
    return content;
}

QWidget *SupplierPurchaseReportsScreen::_buildSearchWidget(QWidget *parent, bool desktop)
{
    SupplierPurchaseReportController &c = *_controller;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("purchaseSearchBlock"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    // The constructor connected the search field once; here it is only placed in the new block, so
    // a rebuild must not connect it again.
    MyTextField *field = placeSearchField(box);
    row->addWidget(field, 1);
    QPointer<SupplierPurchaseReportsScreen> self(this);
    if (!field->text().trimmed().isEmpty()) {
        const std::function<void()> afterClear = [self] {
            if (self && self->_controller)
                self->_controller->clearSearch();
        };
        row->addWidget(clearSearchButton(box, QStringLiteral("purchaseSearchClear"), afterClear));
    }
    column->addLayout(row);
    // A copy that the click callback keeps. Position i therefore still means the supplier the user
    // saw, even if the controller's results have changed since the list was drawn.
    const QList<SupplierPurchaseSearchModel> results = c.searchResults.get();
    if (!results.isEmpty()) {
        QList<PartySearchEntry> entries;
        for (const SupplierPurchaseSearchModel &r : results)
            entries.append({r.avatarLetter(), r.displayName(), QString()});
        auto *list = new PartySearchResults(entries, desktop, [self, results](int i) {
            if (self)
                self->_selectSearchSupplier(results.at(i));
        }, box);
        list->setObjectName(QStringLiteral("purchaseSearchResults"));
        column->addWidget(list);
    }
    return box;
}

QWidget *SupplierPurchaseReportsScreen::_buildChartSection(QWidget *parent)
{
    SupplierPurchaseReportController &c = *_controller;
    // The chart has its own loading flag, so changing the period replaces this part with a spinner
    // and leaves the cards and the list standing.
    if (c.isChartLoading.get()) {
        QWidget *loading = band(320, parent, QStringLiteral("purchaseChartLoading"));
        loading->layout()->addWidget(spinner(loading));
        return loading;
    }
    const AppLanguage l = activeLanguage();
    FinancialBarChartScreen::Args a = chartArgs(c.chartPoints.get(), c.chartPeriod.get(), window()->width(), l);
    QPointer<SupplierPurchaseReportController> controller = _controller;
    // Keeps the language the labels were made in. Reading the active language at the time of the
    // pick could fail to match the label after a language change.
    a.onDropdownChanged = [controller, l](const QString &label) {
        if (controller)
            QCoro::connect(controller->refreshChartPeriod(_chartPeriodFromLabel(label, l)), controller.data(), [] {});
    };
    auto *chart = new FinancialBarChartScreen(a, parent);
    chart->setObjectName(QStringLiteral("purchaseChart"));
    return chart;
}

void SupplierPurchaseReportsScreen::_selectSearchSupplier(const SupplierPurchaseSearchModel &option)
{
    if (!_controller)
        return;
    _controller->selectSearchSupplier(option);
    const QString name = option.displayName();
    // setText emits textChanged before it returns. The flag makes the handler skip that one
    // change; without it the written name would go to onSearchChanged as if typed, right after the
    // supplier was selected. It is cleared at once so that real typing searches again.
    _writingChoice = true;
    searchField()->setText(name);
    _writingChoice = false;
    searchField()->setCursorPosition(int(name.size()));
    searchField()->clearFocus();
}

// Hands the dialog's dates and choice to the controller. True means the filter was passed on and
// awaited, which lets applyThenClose close the dialog; false means nothing was applied. A missing
// date leaves that side of the period open.
QCoro::Task<bool> SupplierPurchaseReportsScreen::_applyFilter(int tab, std::optional<SupplierPurchaseSearchModel> supplier)
{
    std::optional<QDateTime> from = _parseFilterDate(fromDateController.get(), false);
    std::optional<QDateTime> to = _parseFilterDate(toDateController.get(), true);
    if (from && to && *from > *to) {
        // Swapped by day: the start of the later-typed day to the end of the earlier one.
        const QDate first = to->date(), last = from->date();
        // With "from" on the 10th and "to" on the 1st, the period becomes the 1st at 00:00 to the
        // 10th at 23:59:59.999. Exchanging the two values as they are would start at the end of
        // the 1st and stop at the start of the 10th, losing nearly all of both days. Equal days
        // never get here, since their start lies before their end.
        from = QDateTime(first, QTime(0, 0));
        to = QDateTime(last, QTime(23, 59, 59, 999));
    }
    if (!_controller)
        co_return false;
    // On this tab a supplier chosen earlier on the other tab is ignored.
    if (tab == 1) {
        co_await _controller->applySuppliersFilter(from, to);
        co_return true;
    }
    if (!supplier) {
        // The message runs detached, so false is returned without waiting for it to disappear.
        startDetached(AppSnackBar::danger(tx(u"اسم المورد مطلوب!", u"Supplier name is required!", u"Tedarikçi adı gerekli!"),
                                          std::nullopt, this),
                      this);
        co_return false;
    }
    co_await _controller->applySingleSupplierFilter(from, *supplier, to);
    co_return true;
}

QCoro::Task<void> SupplierPurchaseReportsScreen::_openFilterDialog()
{
    if (!_controller)
        co_return;
    const AppLanguage l = activeLanguage();
    const auto day = [](const std::optional<QDateTime> &d) { return d ? CustomFilterDatePickerWidget::dateText(d->date()) : QString(); };
    // The fields are filled from the filter in force, so dates typed earlier but not applied are
    // dropped when the dialog opens again.
    fromDateController.set(day(_controller->fromDate.get()));
    toDateController.set(day(_controller->toDate.get()));
    // The dialog's parts are made anew at each redraw, so the choice lives in a shared object that
    // their callbacks hold. It reaches the controller only through Apply.
    auto choice = std::make_shared<FilterChoice>();
    choice->tab = _controller->filterMode.get() == SupplierPurchaseFilterMode::supplier ? 0 : 1;
    choice->supplier = _controller->selectedSupplier.get();
    choice->label = choice->supplier ? choice->supplier->displayName() : selectSupplierText(l);
    const QList<SupplierPurchaseSearchModel> options = _controller->supplierOptions.get();

    QPointer<SupplierPurchaseReportsScreen> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> holder(body);
    // Filled in after the widget exists, because the callbacks that need the widget are themselves
    // arguments of its constructor. Until then it is empty and redraw does nothing.
    auto picker = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    const auto redraw = [picker] {
        QPointer<CustomFilterDatePickerWidget> target = *picker;
        // Queued because redraw is called from the click or pick handler of a control that the
        // rebuild replaces; a direct call could delete that control while its handler is still
        // running. The target is tested again since the dialog can close in between.
        if (target)
            QMetaObject::invokeMethod(target, [target] {
                if (target)
                    target->rebuild();
            }, Qt::QueuedConnection);
    };
    const std::function<QWidget *()> tabs = [choice, redraw, l]() -> QWidget * {
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("purchaseFilterTabs"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        const QStringList suffixes{Parts::text(l, u"مورد", u"supplier", u"Tedarikçi Şirket"),
                                   Parts::text(l, u"الموردين", u"Suppliers", u"Tedarikçiler")};
        for (int i = 0; i < 2; ++i) {
            auto *tab = new QPushButton(filterWord(l) + QStringLiteral(" ") + suffixes.at(i), bar);
            tab->setObjectName(QStringLiteral("purchaseFilterTab%1").arg(i));
            tab->setCheckable(true);
            // A checkable button toggles itself on a click, so clicking the active tab would
            // uncheck it. The redraw after each click sets both buttons from the choice again.
            tab->setChecked(choice->tab == i);
            QObject::connect(tab, &QPushButton::clicked, bar, [choice, redraw, i] {
                choice->tab = i;
                redraw();
            });
            row->addWidget(tab);
        }
        return bar;
    };
    CustomFilterDatePickerWidget::Args args;
    // The dialog works on the screen's own date controllers, passed by address, and _applyFilter
    // reads the dates back from them.
    args.fromDateController = &fromDateController;
    args.toDateController = &toDateController;
    args.title = filterWord(l);
    args.tabs = tabs;
    args.leading = [choice, options, redraw, tabs, picker, l]() -> QWidget * {
        auto *extra = new QWidget;
        auto *col = new QVBoxLayout(extra);
        col->setContentsMargins(0, 0, 0, 0);
        const QPointer<CustomFilterDatePickerWidget> target = *picker;
        // A wide layout gets its tabs through args.tabs, so they are added here only for the
        // narrow one. With the picker still empty the layout counts as narrow.
        if (!target || !target->isWideLayout()) {
            col->addWidget(tabs());
            col->addSpacing(16);
        }
        // The supplier drop-down belongs to the tab for one supplier; the other tab shows just the
        // dates.
        if (choice->tab == 0) {
            QStringList names;
            for (const SupplierPurchaseSearchModel &o : options)
                names << o.displayName();
            auto *drop = new CustomLabeledOneSelectDropItem(names, Parts::text(l, u"مورد", u"supplier", u"Tedarikçi Şirket"),
                                                            choice->label, [choice, options, redraw, l](const QString &name) {
                                                                choice->supplier = supplierChoice(options, name);
                                                                choice->label = choice->supplier ? name : selectSupplierText(l);
                                                                redraw();
                                                            }, 0, extra);
            drop->setObjectName(QStringLiteral("purchaseFilterSupplier"));
            col->addWidget(drop);
        }
        return extra;
    };
    args.onApply = [self, choice, holder] {
        if (self)
            startDetached(applyThenClose(self, choice, holder), self.data());
    };
    // Reset closes the dialog right after its call, while Apply waits for the filter and can leave
    // the dialog open.
    args.onReset = [self, holder] {
        if (!self)
            return;
        self->fromDateController.set(QString());
        self->toDateController.set(QString());
        if (self->_controller)
            self->_controller->resetFilters();
        if (holder)
            ModalLayer::close(holder);
    };
    auto *widget = new CustomFilterDatePickerWidget(args, body);
    widget->setObjectName(QStringLiteral("purchaseFilterPicker"));
    *picker = widget;
    // Repeated now that the picker is set: a run of the leading part during construction could not
    // ask for the layout and would have added the tabs even in a wide one.
    widget->rebuild();
    column->addWidget(widget);
    // Nothing after this await touches the screen, which may be gone by the time the dialog
    // closes.
    co_await CustomAlertMixin::showAlert(this, body);
}

QCoro::Task<void> SupplierPurchaseReportsScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    const AppLanguage l = activeLanguage();
    // Exports the rows now visible, with the texts the table shows, so a search or filter in force
    // also limits the file. They are copied before the await, so later changes in the controller
    // do not reach a running export.
    QList<QStringList> rows;
    for (const SupplierPurchaseListItemModel &r : _controller->visibleRows.get())
        rows.append(rowTexts(r));
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("supplier_purchase_report"), columns(l), rows,
                              _selectedColumns, listTitle(l));
}
