/*
 * Shows profit per item as summary cards, a strip about items without a cost, and a table on
 * desktop or cards elsewhere, with a date filter and an export. The figures live in a controller
 * kept by the registry; the constructor attaches to it and starts watching the first sync, and
 * body() reads its rows and summary anew on every build. Headers, cell texts, card fields and
 * exported rows all follow the order of the Column enum. The filter and the export are coroutines,
 * so what they use after a wait is copied first or held through a QPointer.
 */
#include "views/reports/screens/profitability/per_item_profitability_report_screen.h"

#include "views/reports/screens/item_report_screen_kit.h"

#include "bindings/registry.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/app_flags.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_tappable.h"
#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/items_without_cost_sheet.h"
#include "views/reports/widgets/report_date_filter_dialog.h"
#include "views/reports/widgets/report_layout.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

QString title() { return tx(u"تقارير أرباح الأصناف", u"Item Profit Reports", u"Ürün Kâr Raporları"); }

// Only an empty text becomes a dash; a text of spaces is kept as it is.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Leaves the currency to the helper's defaults. It serves the summary cards and the zero row;
// cells go through the overload below, whose symbol is passed in.
QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

// An amount with the pharmacy's symbol read before.
QString money(double value, const QString &symbol)
{
    return CurrencyHelper::withSymbol(CurrencyHelper::formatAmount(value, false, false), symbol);
}

// With a gross profit of 30 and an allocated discount of 5 the net is 25. The net cell and the
// card's accent colour both come from here, so they can't disagree on the figure.
double netProfit(const PerItemProfitRowModel &row)
{
    return row.grossProfit - row.allocatedDiscount;
}

// The values are positions: _columns() and the placeholder row in _buildRowData must list their
// entries in this same order. For example net is 8, the ninth header. returnValue has to stay
// last, because rowTexts sizes its list and ends its loop by it.
enum Column { itemName, barcode, quantity, revenue, cost, withoutCost, gross, discount, net, margin, invoices, returnedQty, returnValue };

// The text of one cell, the amounts with the given symbol: nothing of the session is read, so that
// an export's rows can be written on a worker thread.
QString cellText(const PerItemProfitRowModel &row, int column, const QString &symbol)
{
    switch (Column(column)) {
    case itemName:
        return orDash(row.productName);
    case barcode:
        return orDash(row.barCode);
    case quantity:
        return formatQty(row.soldQty);
    case revenue:
        return money(row.netRevenue, symbol);
    case cost:
        return money(row.netCost, symbol);
    case withoutCost:
        return money(row.revenueOutsideProfit(), symbol);
    case gross:
        return money(row.grossProfit, symbol);
    case discount:
        return money(row.allocatedDiscount, symbol);
    case net:
        return money(netProfit(row), symbol);
    case margin:
        return PerItemProfitabilityReportScreen::_margin(row.profitMargin());
    case invoices:
        return QString::number(row.invoiceCount);
    case returnedQty:
        return formatQty(row.returnedQty);
    case returnValue:
        return money(row.returnedValue, symbol);
    }
    // Reached when the column matches no enumerator, such as 13; the cell is then empty.
    return {};
}

// Gives 13 texts, from itemName to returnValue, so that a cell's index is also its Column value.
QStringList rowTexts(const PerItemProfitRowModel &row, const QString &symbol)
{
    QStringList cells;
    cells.reserve(returnValue + 1);
    for (int c = itemName; c <= returnValue; ++c)
        cells.append(cellText(row, c, symbol));
    return cells;
}

// Keeps the order of the rows and adds no header line; the headers are handed to runExport
// separately.
QList<QStringList> exportRowsWith(const QList<PerItemProfitRowModel> &rows, const QString &symbol)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const PerItemProfitRowModel &r : rows)
        out.append(rowTexts(r, symbol));
    return out;
}

// A plain function with parameters by value, so the coroutine's own frame keeps the pointer and
// the dates. A lambda that was itself the coroutine would read its captures from the lambda
// object, which may be destroyed while the load is still waiting. If the controller has gone, the
// task ends without doing anything.
QCoro::Task<void> applyTo(QPointer<PerItemProfitabilityReportController> c, std::optional<QDate> from, std::optional<QDate> to)
{
    if (c)
        co_await c->applyDateFilter(from, to);
}

// By value for the same reason as applyTo.
QCoro::Task<void> resetOf(QPointer<PerItemProfitabilityReportController> c)
{
    if (c)
        co_await c->resetFilters();
}

// The first-sync controller when one is registered and made.
DbInitializationController *firstSync()
{
    // The order counts: instance() is asked only once hasInstance() has said yes, and get() below
    // is reached only when all three checks pass. Callers must handle the null result.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DbInitializationController>() || !dbInitControllerReadyObs().get())
        return nullptr;
    return &Registry::instance().get<DbInitializationController>();
}

} // namespace

PerItemProfitabilityReportScreen::PerItemProfitabilityReportScreen(QWidget *parent) : DateFilteredReportScreen(parent)
{
    setObjectName(QStringLiteral("PerItemProfitabilityReportScreen"));
    Registry &registry = Registry::instance();
    // A controller made now loads the all-time rows by itself; one already there keeps its rows and
    // dates from the last visit.
    if (!registry.isControllerRegistered<PerItemProfitabilityReportController>())
        registry.putRecreatable<PerItemProfitabilityReportController>();
    _controller = &registry.controller<PerItemProfitabilityReportController>();
    QPointer<PerItemProfitabilityReportController> c(_controller);
    // An unset canView counts as no permission, and so does a controller that has been destroyed.
    // The lambda holds a QPointer, so it can be asked at any time.
    attach(_controller, [c] { return c && c->canView && c->canView(); });
    _watchSyncState();
}

PerItemProfitabilityReportScreen::~PerItemProfitabilityReportScreen()
{
    // Empty when no sync controller was found at construction. Disconnecting here stops the
    // handler before the members it uses are destroyed; the QObject base would cut the connection
    // only after that.
    if (_syncListenerDisposer)
        _syncListenerDisposer();
}

// Looks for the sync controller once. One that is made after this call isn't noticed, and _syncing
// then keeps its initial value.
void PerItemProfitabilityReportScreen::_watchSyncState()
{
    DbInitializationController *sync = firstSync();
    if (!sync)
        return;
    // Taken before connecting, so that the first signal is compared with the real state and not
    // taken for a change.
    _syncing = sync->isSyncBannerVisible();
    QPointer<DbInitializationController> watched(sync);
    const QMetaObject::Connection connection = connect(sync, &DbInitializationController::changed, this, [this, watched] {
        if (!watched)
            return;
        const bool flag = watched->isSyncBannerVisible();
        // changed may be emitted with the flag as it was; going on only when it flips avoids
        // needless rebuilds and loads.
        if (flag == _syncing)
            return;
        // Must be worked out before _syncing is overwritten. True to false means the sync has
        // ended and triggers a load; false to true only rebuilds, which brings up the provisional
        // notice.
        const bool finished = _syncing && !flag;
        _syncing = flag;
        scheduleRebuild();
        // The first sync has finished: the numbers are fetched again with the synchronised data.
        if (finished && _controller)
            startDetached(_controller->loadAll(), _controller);
    });
    // Holds the connection itself and not the sync controller, so it can run after that controller
    // has gone: disconnecting a connection that is already broken does nothing.
    _syncListenerDisposer = [connection] { QObject::disconnect(connection); };
}

// One header per Column value, in the same order. A new column needs its enumerator, its header
// here, a case in cellText and an entry in the placeholder row.
QStringList PerItemProfitabilityReportScreen::_columns()
{
    return {tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"),
            tx(u"الباركود", u"Barcode", u"Barkod"),
            tx(u"الكمية", u"Quantity", u"Miktar"),
            tx(u"الإيرادات (المبيعات)", u"Revenue (Sales)", u"Gelir (Satışlar)"),
            tx(u"تكلفة البضاعة", u"Cost of Goods Sold", u"Satılan Malların Maliyeti"),
            // The revenue of the lines without a cost stands on the row, so that the revenue less it
            // and the cost is the gross profit.
            tx(u"مبيعات بلا تكلفة", u"Sales without cost", u"Maliyetsiz satışlar"),
            tx(u"إجمالي الربح", u"Gross Profit", u"Brüt Kâr"),
            tx(u"الخصم الموزّع", u"Allocated Discount", u"Dağıtılan İndirim"),
            tx(u"صافي الربح", u"Net Profit", u"Net Kar"),
            tx(u"هامش الربح", u"Profit Margin", u"Kâr Marjı"),
            tx(u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı"),
            tx(u"الكمية المرتجعة", u"Returned Quantity", u"İade Edilen Miktar"),
            tx(u"قيمة المردودة", u"Return Value", u"İade Değeri")};
}

// The value is already a percentage: 25 becomes "25.00%". The long dash means that no margin can
// be given, which is different from a margin of "0.00%".
QString PerItemProfitabilityReportScreen::_margin(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("—");
    return QString::number(*value, 'f', 2) + QLatin1Char('%');
}

QStringList PerItemProfitabilityReportScreen::_buildRowData(const std::optional<PerItemProfitRowModel> &row)
{
    // Without a row there is still one text for each of the 13 columns: dashes for the name and
    // barcode, a long dash for the margin and zeros for the rest.
    if (!row) {
        const QString zero = money(0);
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0.00"), zero, zero, zero, zero, zero, zero,
                QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("0.00"), zero};
    }
    return rowTexts(*row, CurrencyHelper::symbol());
}

// Gives the same text as that position in _buildRowData, without writing the other twelve.
QString PerItemProfitabilityReportScreen::_cell(const PerItemProfitRowModel &row, int column)
{
    return cellText(row, column, CurrencyHelper::symbol());
}

// Reads the session's symbol itself. _handleExport calls exportRowsWith directly instead, so that
// the symbol is read before the worker starts.
QList<QStringList> PerItemProfitabilityReportScreen::_exportRows(const QList<PerItemProfitRowModel> &rows)
{
    return exportRowsWith(rows, CurrencyHelper::symbol());
}

ReportCardData PerItemProfitabilityReportScreen::_buildCard(const PerItemProfitRowModel &row)
{
    const QStringList cols = _columns();
    const QStringList cells = _buildRowData(row);
    const QList<ReportTextMap> texts = reportCardTexts(cols, cells);
    ReportCardData card;
    card.title = orDash(row.productName);
    // Without a barcode the subtitle stays unset, though the details still show a dash for it.
    if (!row.barCode.isEmpty())
        card.subtitle = row.barCode;
    // Picked by Column value, which relies on reportCardTexts returning one entry per column in
    // the same order.
    card.fields = {texts.at(net), texts.at(margin), texts.at(quantity), texts.at(revenue)};
    card.details = texts;
    // A loss of a cent or more is red; break-even and profit green.
    card.accentColor = std::round(netProfit(row) * 100) < 0 ? QColor::fromRgba(0xFFEF4444) : QColor::fromRgba(0xFF6FD195);
    return card;
}

std::optional<QDate> PerItemProfitabilityReportScreen::_parseDate(const QString &text)
{
    return parseLenientDayMonthYear(text);
}

// A costed revenue of practically zero gives no margin, shown as a long dash, and avoids dividing
// by zero. Otherwise a profit of 50 over a costed revenue of 200 gives "25.00%".
QList<Report> PerItemProfitabilityReportScreen::_buildSummaryCards() const
{
    const PerItemProfitSummaryModel s = _controller->summary.get();
    const QStringList cols = _columns();
    // The total margin comes from the totals, over the revenue that has a cost, as each row's.
    const std::optional<double> total =
        std::fabs(s.costedRevenue()) < 1e-9 ? std::nullopt : std::optional<double>(s.totalProfit / s.costedRevenue() * 100);
    const auto card = [](const QString &titleText, const QString &value) {
        return Report{std::nullopt, titleText, std::nullopt, std::nullopt, value};
    };
    // The net profit follows from the cards before it: the discounts and the revenue no profit counts
    // stand between revenue less cost and the profit whenever there are any.
    QList<Report> cards{card(cols.at(revenue), money(s.totalRevenue)), card(cols.at(cost), money(s.totalCost))};
    // Tested in whole cents, so a leftover of 0.004 adds no card. The test is for non-zero and not
    // for positive, so a negative total is shown too. With revenue 1000, cost 600, discounts 50
    // and revenue outside the profit 100, the cards lead to a net of 250.
    if (std::round(s.totalDiscount * 100) != 0)
        cards << card(cols.at(discount), money(s.totalDiscount));
    if (std::round(s.revenueOutsideProfit * 100) != 0)
        cards << card(cols.at(withoutCost), money(s.revenueOutsideProfit));
    Report marginCard = card(cols.at(margin), _margin(total));
    marginCard.note = _marginNote();
    cards << card(cols.at(net), money(s.totalProfit)) << marginCard;
    return cards;
}

QString PerItemProfitabilityReportScreen::_marginNote()
{
    return tx(u"هامش الربح: صافي الربح مقسوماً على إيرادات المبيعات التي لها تكلفة؛ المبيعات بلا تكلفة خارج الاثنين.",
              u"Profit margin: the net profit over the revenue of the sales that have a cost; sales without a cost are in neither.",
              u"Kâr marjı: net kârın maliyeti olan satışların gelirine oranı; maliyetsiz satışlar ikisine de girmez.");
}

// Passes one function for a whole row and one for a single cell. Both are static, so neither ties
// the source to this screen.
TableRowSource PerItemProfitabilityReportScreen::_desktopTableSource() const
{
    return reportTableSource<PerItemProfitRowModel>(_columns(), _controller->rows.get(), &_buildRowData, &_cell);
}

QWidget *PerItemProfitabilityReportScreen::_missingCostWarning(int count, QWidget *parent)
{
    QPointer<PerItemProfitabilityReportScreen> self(this);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    const QColor deep = QColor::fromRgba(0xFFB54708);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("info-circle"), deep, 20, content));
    auto *text = new QLabel(QString::number(count)
                                + tx(u" صنف لم تُحتسب تكلفتها بعد — ربحها خارج الإجمالي",
                                     u" items have no cost worked out yet — their profit is outside the total",
                                     u" urunun maliyeti henuz hesaplanmadi — karlari toplam disinda"),
                            content);
    text->setObjectName(QStringLiteral("missingCostText"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #B54708;"));
    // The stretch gives the text all the spare width, which keeps the link and the chevron at the
    // end while a long text wraps.
    row->addWidget(text, 1);
    auto *link = new QLabel(tx(u"عرض الأصناف", u"View items", u"Urunleri goster"), content);
    link->setObjectName(QStringLiteral("missingCostLink"));
    QFont f = link->font();
    f.setBold(true);
    f.setUnderline(true);
    link->setFont(f);
    link->setStyleSheet(QStringLiteral("color: #B54708;"));
    row->addWidget(link);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), deep, 18, content, true));
    auto *strip = new AppTappable(
        content,
        [self] {
            if (self)
                self->openItemsWithoutCost();
        },
        {}, parent);
    strip->setObjectName(QStringLiteral("missingCostWarning"));
    // Without this attribute a QWidget subclass may not paint the background and border of its
    // style sheet.
    strip->setAttribute(Qt::WA_StyledBackground);
    // The selector names the strip, so the border isn't repeated around the labels inside it; it
    // must match the object name set above.
    strip->setStyleSheet(QStringLiteral("#missingCostWarning { background: #FFFAEB; border: 1px solid #FEC84B; border-radius: 8px; }"));
    return strip;
}

void PerItemProfitabilityReportScreen::openItemsWithoutCost()
{
    if (!_controller)
        return;
    // The callback below holds only the controller, so it can still reload the report after this
    // screen has closed.
    QPointer<PerItemProfitabilityReportController> c(_controller);
    const PerItemProfitSummaryModel s = c->summary.get();
    // Fresh numbers that differ from the report's make the report load again.
    std::function<void()> onStale = [c] {
        if (c)
            startDetached(c->loadAll(), c);
    };
    // The dates are those the report was loaded with, not the texts in the filter fields. The
    // three figures are the ones now on the screen, against which fresh numbers can be compared.
    startDetached(ItemsWithoutCostSheet::show(this, c->fromDate.get(), c->toDate.get(), s.itemsWithoutCost, s.linesWithoutCost,
                                              s.revenueWithoutCost, onStale),
                  this);
}

PerItemProfitabilityReportScreen::Frame PerItemProfitabilityReportScreen::frame() const
{
    // Opened from the item reports hub: the crumb leads back there.
    return {title(), title(), ItemReportScreenKit::sectionTitle()};
}

// Builds a new widget tree from the controller's current values and returns it without a parent,
// for the caller to place. The controller must exist by then.
QWidget *PerItemProfitabilityReportScreen::body(bool desktop)
{
    PerItemProfitabilityReportController &c = *_controller;
    auto *content = new QWidget;
    QVBoxLayout *column = beginBody(content);
    // While the first sync runs the figures are provisional; ready, the notice takes no space.
    auto *notice = new ProvisionalCostBanner(_syncing ? ReportCostReadiness::syncing : ReportCostReadiness::ready, content);
    notice->setObjectName(QStringLiteral("perItemProvisionalNotice"));
    column->addWidget(notice);
    auto *grid = new CustomExplinationGrid(_buildSummaryCards(), false, content);
    grid->setObjectName(QStringLiteral("perItemKpis"));
    column->addWidget(grid);
    const int uncosted = c.summary.get().itemsWithoutCost;
    if (uncosted > 0)
        column->addWidget(_missingCostWarning(uncosted, content));

    ListParts parts;
    parts.desktopTitle = title();
    parts.cardsTitle = title();
    parts.columns = _columns();
    // Only the form in use is filled: the row source on desktop, otherwise one card for each row.
    if (desktop) {
        parts.rowSource = _desktopTableSource();
    } else {
        for (const PerItemProfitRowModel &r : c.rows.get())
            parts.cards.append(_buildCard(r));
    }
    column->addWidget(reportList(std::move(parts), desktop, content));
    return content;
}

QCoro::Task<void> PerItemProfitabilityReportScreen::_openFilterDialog()
{
    if (!_controller)
        co_return;
    QPointer<PerItemProfitabilityReportController> c(_controller);
    // Puts the applied range into the fields first, so that the dialog opens on what the report
    // shows and not on texts left from an earlier visit.
    fillDateTexts(c->fromDate.get(), c->toDate.get());
    ReportDateFilterDialog::Args args;
    // These four are addresses of the screen's own members, so they hold only while the screen
    // exists. The two callbacks below need just the controller.
    args.fromDateController = &fromDateController;
    args.toDateController = &toDateController;
    args.pickedFromDate = &_pickedFromDate;
    args.pickedToDate = &_pickedToDate;
    args.onApply = [c](std::optional<QDate> from, std::optional<QDate> to) { return applyTo(c, from, to); };
    args.onReset = [c] { return resetOf(c); };
    co_await ReportDateFilterDialog::show(this, std::move(args));
}

// The kind is taken by value because it is read again after the wait, when a caller's string could
// be gone.
QCoro::Task<void> PerItemProfitabilityReportScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    // The rows and the symbol are taken now; their texts are written on a worker.
    QPointer<PerItemProfitabilityReportScreen> self(this);
    const QList<PerItemProfitRowModel> rows = _controller->rows.get();
    const QString symbol = CurrencyHelper::symbol();
    // The lambda copies the rows and the symbol, so the worker touches neither the screen nor the
    // controller, and a filter applied meanwhile doesn't change this export. Copying the QList is
    // cheap, as its data is shared until one side changes it.
    QFuture<QList<QStringList>> writing = QtConcurrent::run([rows, symbol] { return exportRowsWith(rows, symbol); });
    QList<QStringList> texts = co_await writing;
    // The screen may have been closed while the texts were written. runExport and title() come
    // after this check because the export continues on the screen itself.
    if (!self)
        co_return;
    co_await runExport(kind, QStringLiteral("per_item_profitability_report"), title(), _columns(), std::move(texts));
}
