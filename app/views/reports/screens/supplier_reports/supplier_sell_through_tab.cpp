/*
 * Shows what became of the goods bought from one supplier in a chosen period: sold, returned,
 * otherwise gone or still in stock. The tab creates a controller and starts its load; the
 * controller's observables then schedule redraw(), which builds the whole page again as a table on
 * desktop or as cards otherwise. Only the busy bar, the filling bar and the search row outlive a
 * rebuild, so sort order, chosen columns and export right are kept as members and handed to each
 * new page. Table, cards and export all take their texts from supplierSellThroughCells(), whose
 * order must match supplierSellThroughColumns().
 */
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"

#include "views/reports/widgets/report_figure_note.h"
#include "views/reports/widgets/report_filling_bar.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/quantity_formatter.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/supplier_reports/widgets/supplier_payments_strip.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"
#include "views/reports/widgets/report_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Parts = SalesPeriodReportParts;

QString title() { return tx(u"حركة بضاعة المورد", u"Supplier goods movement", u"Tedarikçi mal hareketi"); }
QString noPurchasesText()
{
    return tx(u"لا توجد مشتريات من هذا المورد في هذه الفترة", u"No purchases from this supplier in this period",
              u"Bu dönemde bu tedarikçiden alım yok");
}
QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }
// The grey of the tab's notes.
TextStyle mutedText(double size) { return reportText(argb(0xFF8E8E93), size, 400); }

// A free coroutine with its arguments by value: they live in the coroutine's own frame, so they
// stay valid even if the page's callback that started it is destroyed during the export. If the
// tab is already gone, it ends without doing anything.
QCoro::Task<void> exportFrom(QPointer<SupplierSellThroughTab> tab, QString kind)
{
    if (tab)
        co_await tab->_handleExport(kind);
}

} // namespace

// The order is a contract: supplierSellThroughCells() returns its values in the same order, and
// addCards() picks columns by index.
QStringList supplierSellThroughColumns()
{
    return {tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"),         tx(u"الباركود", u"Barcode", u"Barkod"),
            tx(u"مشترى", u"Bought", u"Alınan"),                    tx(u"مباع", u"Sold", u"Satılan"),
            tx(u"مرتجع للمورد", u"Returned to supplier", u"Tedarikçiye iade"), tx(u"خروج آخر", u"Other out", u"Diğer çıkış"),
            tx(u"متبقي", u"Remaining", u"Kalan"),                  tx(u"نسبة المباع", u"Sold %", u"Satış %")};
}

// Takes a share where 1 means everything. For 0.4567 the product 456.7 rounds to 457, and a tenth
// of that gives "45.7%"; 0.5 gives 500, then 50, and is written "50%".
QString sellThroughPercent(double share)
{
    // A NaN would be printed as text and an infinity cannot be cast to qint64, so both count as 0.
    if (!std::isfinite(share))
        share = 0;
    // Tenths of a percent, halves away from zero.
    const double v = std::round(share * 1000) / 10;
    // Whole percentages are written without a decimal; all others get exactly one.
    if (v == std::floor(v))
        return QString::number(qint64(v)) + QLatin1Char('%');
    return QString::number(v, 'f', 1) + QLatin1Char('%');
}

// Missing names and barcodes become a dash, so no cell is empty in the table or the export.
QStringList supplierSellThroughCells(const SupplierSellThroughRowModel &r)
{
    return {orDash(r.itemName),        orDash(r.barcode),  formatQty(r.bought),     formatQty(r.sold), formatQty(r.returnedToSupplier),
            formatQty(r.otherOut),     formatQty(r.remaining), sellThroughPercent(r.soldShare())};
}

// Sorts the rows it is given and leaves none out; a search is not applied here.
QList<QStringList> supplierSellThroughExportRows(const QList<SupplierSellThroughRowModel> &rows, SupplierSellThroughSort order)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const SupplierSellThroughRowModel &r : SupplierSellThroughSorts::apply(order, rows))
        out.append(supplierSellThroughCells(r));
    return out;
}

QString supplierSellThroughExportTitle(const std::optional<QDate> &from, const QString &supplierName, const std::optional<QDate> &to)
{
    const QString head = title() + QStringLiteral(" - ") + supplierName;
    // Only when both dates are missing does the title say that all periods are covered. One date
    // is enough for the form in parentheses, where the missing side is whatever dateText() gives
    // for no date.
    if (!from && !to)
        return head + QStringLiteral(" - ") + tx(u"كل الفترات", u"All time", u"Tüm zamanlar");
    return head + QStringLiteral(" (") + Parts::dateText(from) + QStringLiteral(" - ") + Parts::dateText(to) + QLatin1Char(')');
}

SupplierSellThroughTab::SupplierSellThroughTab(QString id, QString name, QWidget *parent)
    : QWidget(parent), supplierId(std::move(id)), supplierName(std::move(name))
{
    setObjectName(QStringLiteral("SupplierSellThroughTab"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
    controller_ = new SupplierSellThroughController(supplierId, this);
    // Has to happen before load() at the end of the constructor, or the first load would already
    // have used the controller's own source.
    if (sourceForTests())
        controller_->fetchSellThrough = sourceForTests();
    // The busy bar stands above the page: a load's start and end redraw nothing else.
    busy_ = new QWidget(this);
    auto *busyColumn = new QVBoxLayout(busy_);
    busyColumn->setContentsMargins(16, 16, 16, 0);
    busyColumn->addWidget(Parts::progressBar(busy_));
    busy_->hide();
    root_->addWidget(busy_);
    // While the first rows stand and the rest are read: the page takes the whole answer in place.
    root_->addWidget(new ReportFillingBar(controller_->isFilling, this));
    // One load can change several of these values; schedule() gathers the changes into one rebuild
    // per turn. isLoading is left out on purpose of this list and handled below, as it seldom
    // needs a new page.
    for (ObservableBase *field : std::initializer_list<ObservableBase *>{&controller_->error, &controller_->presetKey, &controller_->from,
                                                                         &controller_->to, &controller_->summary, &controller_->rows,
                                                                         &controller_->settlement, &controller_->purchaseGap})
        connect(field, &ObservableBase::changed, this, [this] { redrawLater_.schedule(); });
    connect(&controller_->isLoading, &ObservableBase::changed, this, [this] {
        busy_->setVisible(controller_->isLoading.get());
        updateNote();
        // The narrow card list shows or hides with the load.
        if (builtDesktop_ && !*builtDesktop_)
            redrawLater_.schedule();
    });

    // Made once for the life of the tab and moved from page to page, so that the typed text
    // survives each rebuild.
    const Parts::ItemSearchRow search = Parts::itemSearchRow(this, QStringLiteral("sellThroughSearchRow"), QStringLiteral("sellThroughSearch"));
    searchRow_ = search.row;
    searchLine_ = search.line;
    searchField_ = search.field;
    connect(searchField_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    // Stays hidden until addDesktopRows() puts it into the table's toolbar; the card layout does
    // not show it.
    searchRow_->hide();

    // The page is built on the next turn, once the tab stands in its window: made now, without a
    // parent, it would take the narrow form and be built again at the first resize.
    redrawLater_.schedule();
    // Started last, when all connections stand, so that no change made by the load is missed.
    // Nothing waits for the task here: results and errors arrive through the observables.
    QCoro::connect(controller_->load(), this, [] {});
}

SupplierSellThroughTab::~SupplierSellThroughTab()
{
    stopOperatorScopedGates();
}

// One function-local static shared by all tabs. While it is empty the controller keeps its own
// fetch. It is read only in the constructor, so setting it later does not affect tabs that already
// exist.
SupplierSellThroughController::Fetch &SupplierSellThroughTab::sourceForTests()
{
    static SupplierSellThroughController::Fetch source;
    return source;
}

// Takes over the current export right and rebuilds only if it changed. Before the first page
// exists no rebuild is asked for, since the one already scheduled will read canExport_ anyway.
void SupplierSellThroughTab::readRoleGates()
{
    const bool can = Parts::canExportReports();
    if (can == canExport_)
        return;
    canExport_ = can;
    if (page_)
        redrawLater_.schedule();
}

// Rebuilds at once, which deletes the sort button on desktop, so it must not be called directly
// from that button's own callback.
void SupplierSellThroughTab::setSort(SupplierSellThroughSort order)
{
    sort_ = order;
    redraw();
}

void SupplierSellThroughTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // builtDesktop_ is empty until the first build. After that only a change between the desktop
    // and the narrow form causes a rebuild; other size changes are left to the layouts.
    if (builtDesktop_ && *builtDesktop_ != Responsive::isDesktop(this))
        redrawLater_.schedule();
}

void SupplierSellThroughTab::changeEvent(QEvent *event)
{
    // The texts are fixed when the widgets are made, so a new language needs a new page.
    if (event->type() == QEvent::LanguageChange && page_)
        redrawLater_.schedule();
    QWidget::changeEvent(event);
}

void SupplierSellThroughTab::_onSearchChanged()
{
    // The table's rows are made as it draws them: a keystroke builds the page again (once a turn),
    // keeping the field, its text and its focus.
    redrawLater_.schedule();
}

// Does nothing in the card layout, where note_ is null. The note appears only when no row is shown
// and neither a load nor an error explains the gap. With 12 rows loaded and a search that matches
// none, it says that no items were found; with no rows at all, it says there were no purchases.
void SupplierSellThroughTab::updateNote()
{
    if (!note_)
        return;
    const bool quiet = controller_->isLoading.get() || !controller_->error.get().isEmpty();
    note_->setVisible(shown_.isEmpty() && !quiet);
    note_->setText(controller_->rows.get().isEmpty() ? noPurchasesText()
                                                     : tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"));
}

QCoro::Task<void> SupplierSellThroughTab::_openPeriodDialog()
{
    QPointer<SupplierSellThroughTab> self(this);
    const std::optional<Parts::PickedPeriod> picked = co_await Parts::pickPeriod(QPointer<QWidget>(this), controller_->from.get(),
                                                                                 controller_->to.get());
    // The tab can be destroyed while the dialog is open, so self has to be tested before
    // controller_ is touched. No picked value means that the period stays as it is.
    if (!picked || !self)
        co_return;
    if (picked->reset)
        co_await controller_->resetPeriod();
    else
        co_await controller_->applyCustomRange(picked->from, picked->to);
}

QCoro::Task<void> SupplierSellThroughTab::_handleExport(QString kind)
{
    // Reads the controller's rows and not shown_, so the export holds every loaded row in the
    // chosen order, whatever is typed in the search field. The title is put together before the
    // wait and names the period as it stood at the start.
    const QString exportTitle = supplierSellThroughExportTitle(controller_->from.get(), supplierName, controller_->to.get());
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("supplier_sell_through_report"), supplierSellThroughColumns(),
                              supplierSellThroughExportRows(controller_->rows.get(), sort_), selectedColumns_, exportTitle);
}

// The callback is stored in widgets and may be called late, so it holds a QPointer and does
// nothing once the tab is gone.
std::function<void()> SupplierSellThroughTab::periodDialogAction()
{
    QPointer<SupplierSellThroughTab> self(this);
    return [self] {
        if (self)
            QCoro::connect(self->_openPeriodDialog(), self.data(), [] {});
    };
}

std::function<void(const QStringList &)> SupplierSellThroughTab::columnsAction()
{
    QPointer<SupplierSellThroughTab> self(this);
    return [self](const QStringList &chosen) {
        if (self) {
            // Kept on the tab and not in the table or card list, because those are replaced by the
            // very rebuild that this choice schedules.
            self->selectedColumns_ = chosen;
            self->redrawLater_.schedule();
        }
    };
}

// The controls show the preset and dates as they are at this moment. They need no update of their
// own, since a change of any of these values rebuilds the page.
QWidget *SupplierSellThroughTab::_periodControls(QWidget *parent)
{
    QPointer<SupplierSellThroughController> c(controller_);
    std::function<void(QString)> onPreset = [c](QString key) {
        if (c)
            QCoro::connect(c->applyPreset(key), c.data(), [] {});
    };
    std::function<void()> openDialog = periodDialogAction();
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Parts::periodControls(controller_->presetKey.get(), controller_->from.get(), controller_->to.get(), onPreset,
                                            openDialog, box));
    auto *help = new QLabel(tx(u"الفترة تحدد التوريدات المشتراة فيها، ومبيعاتها محسوبة حتى اليوم.",
                               u"The period selects the deliveries bought in it; their sales are counted up to today.",
                               u"Dönem, içinde alınan teslimatları seçer; satışları bugüne kadar sayılır."),
                            box);
    help->setObjectName(QStringLiteral("sellThroughPeriodHelp"));
    help->setWordWrap(true);
    mutedText(12).applyTo(help);
    column->addWidget(help);
    return box;
}

QString SupplierSellThroughTab::_fifoNote()
{
    return tx(u"المبيعات تُحسب من أقدم مخزون أولاً: لا يُعدّ التوريد مباعاً إلا بعد بيع المخزون الذي استُلم قبله.",
              u"Sales take the oldest stock first: a delivery counts as sold only once the stock received before it has been sold.",
              u"Satışlar önce en eski stoktan düşülür: bir teslimat, ondan önce alınan stok satıldıktan sonra satılmış sayılır.");
}

QWidget *SupplierSellThroughTab::_summaryCards(QWidget *parent)
{
    const SupplierSellThroughSummaryModel s = controller_->summary.get();
    // The share is by cost value, not by units: 750 sold out of 1000 purchased gives 0.75 and
    // "75%". Purchases of zero, next to zero or below give 0, which avoids dividing by zero.
    const double byValue = s.purchasesValue > 0.0001 ? s.soldValue / s.purchasesValue : 0;
    const QList<Report> cards{
        Report{std::nullopt, tx(u"مشتريات", u"Purchases", u"Alımlar"), std::nullopt, std::nullopt, CurrencyHelper::formatAmount(s.purchasesValue)},
        Report{std::nullopt, tx(u"مباع (بالتكلفة)", u"Sold (at cost)", u"Satılan (maliyetle)"), std::nullopt, std::nullopt,
               CurrencyHelper::formatAmount(s.soldValue)},
        Report{std::nullopt, tx(u"نسبة المباع (بالقيمة)", u"Sold % (by value)", u"Satış % (değere göre)"), std::nullopt, std::nullopt,
               sellThroughPercent(byValue)},
        Report{std::nullopt, tx(u"عدد الأصناف", u"Items", u"Ürün sayısı"), std::nullopt, std::nullopt, QString::number(s.itemCount)}};
    auto *grid = new CustomExplinationGrid(cards, false, parent);
    grid->setObjectName(QStringLiteral("sellThroughSummary"));
    return grid;
}

// Made anew for each page so that it shows the current sort_ and language. The parent may be null,
// as in the card layout, where the header takes the button in.
QWidget *SupplierSellThroughTab::_sortButton(QWidget *parent)
{
    QPointer<SupplierSellThroughTab> self(this);
    const QList<SupplierSellThroughSort> orders{SupplierSellThroughSort::soldShareLow, SupplierSellThroughSort::soldShareHigh,
                                                SupplierSellThroughSort::remainingHigh, SupplierSellThroughSort::nameAsc};
    auto *button = new ReportSortMenuButton<SupplierSellThroughSort>(
        orders, sort_, [](const SupplierSellThroughSort &o) { return SupplierSellThroughSorts::label(o); },
        [self](const SupplierSellThroughSort &o) {
            // One turn later: the button goes with the redraw.
            if (self)
                QTimer::singleShot(0, self.data(), [self, o] { if (self) self->setSort(o); });
        },
        parent);
    button->setObjectName(QStringLiteral("sellThroughSort"));
    return button;
}

// Builds a complete new page before the old one is dropped. The order matters: the search row is
// taken out of the old page first, the rows are sorted before either layout reads sorted_, and the
// note is updated last, when note_ and shown_ belong to the new page.
void SupplierSellThroughTab::redraw()
{
    const bool desktop = Responsive::isDesktop(this);
    builtDesktop_ = desktop;
    // Asked before the row is moved and hidden, because both take the keyboard focus away and a
    // user in the middle of typing would lose it.
    const bool searching = searchField_->hasFocus();
    sorted_ = SupplierSellThroughSorts::apply(sort_, controller_->rows.get());
    // Back under the tab itself: left in the old page, the row would be deleted together with it,
    // and searchField_ and searchLine_ would dangle.
    searchRow_->setParent(this);
    searchRow_->hide();

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("sellThroughContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);
    const SupplierSellThroughController &c = *controller_;
    // An error adds a row with a retry on top and does not replace the page; the figures the
    // controller still holds are drawn below it.
    if (!c.error.get().isEmpty()) {
        QPointer<SupplierSellThroughController> cc(controller_);
        column->addWidget(Parts::errorRow(c.error.get(),
                                          [cc] {
                                              if (cc)
                                                  QCoro::connect(cc->load(), cc.data(), [] {});
                                          },
                                          content));
        column->addSpacing(12);
    }
    column->addWidget(_periodControls(content));
    column->addSpacing(16);
    column->addWidget(_summaryCards(content));
    column->addSpacing(8);
    auto *bonus = new QLabel(tx(u"المشترى يشمل كميات البونص.", u"Bought includes bonus units.", u"Alınan miktar bonus birimleri içerir."),
                             content);
    bonus->setObjectName(QStringLiteral("sellThroughBonusNote"));
    mutedText(12).applyTo(bonus);
    column->addWidget(bonus);
    column->addSpacing(4);
    column->addWidget(reportFigureNote(_fifoNote(), QStringLiteral("sellThroughFifoNote"), content));
    column->addSpacing(12);
    const SupplierSettlement settlement = c.settlement.get();
    auto *strip = new SupplierPaymentsStrip(settlement, c.purchaseGap.get(), sellThroughPercent(SupplierPaymentsStrip::paidRatio(settlement)), content);
    column->addWidget(strip);
    column->addSpacing(16);
    if (desktop)
        addDesktopRows(column, content);
    else
        addCards(column, content);
    column->addStretch(1);

    // Deleted from the event loop and not at once, so that a handler of one of its widgets that is
    // still running can finish first.
    if (page_)
        page_->deleteLater();
    page_ = content;
    root_->addWidget(content);
    updateNote();
    // The row is visible only if the desktop layout has just shown it again; in the card layout
    // the focus is not given to a hidden field.
    if (searching && searchRow_->isVisibleTo(this))
        searchField_->setFocus();
}

void SupplierSellThroughTab::addDesktopRows(QVBoxLayout *column, QWidget *content)
{
    QPointer<SupplierSellThroughTab> self(this);
    auto *note = new QLabel(content);
    note->setObjectName(QStringLiteral("sellThroughEmptyNote"));
    mutedText(14).applyTo(note);
    // Hidden at first; updateNote() decides at the end of redraw(), once the rows shown are known.
    note->hide();
    note_ = note;
    column->addWidget(note);
    // The button is a child of the search row, which outlives the pages, so the old one has to be
    // deleted here or each rebuild would add another button to the line.
    if (searchSort_)
        delete searchSort_;
    searchSort_ = _sortButton(searchRow_);
    searchLine_->addWidget(searchSort_);
    const QStringList columns = supplierSellThroughColumns();
    CustomReportMovementLowerSection::Args a;
    a.title = title();
    a.columns = columns;
    a.selectedColumns = selectedColumns_;
    a.onColumnsChanged = columnsAction();
    a.onFilterTap = periodDialogAction();
    a.onExport = [self](QString kind) { return exportFrom(self, kind); };
    a.showExport = canExport_;
    // Filters the sorted rows by the search text, which keeps their order. Only this list is
    // narrowed; sorted_ and the controller's rows stay whole.
    shown_.clear();
    for (const SupplierSellThroughRowModel &r : sorted_)
        if (matchesSellThroughSearch(r, searchField_->text()))
            shown_.append(r);
    a.rowSource = Parts::sourceOrDashRow(columns, shown_, [](const SupplierSellThroughRowModel &r) { return supplierSellThroughCells(r); });
    // The page size is the row source's own count, so everything stands on a single page and the
    // page callback has nothing to do.
    a.pageSize = a.rowSource->count;
    a.currentPage = 1;
    a.onPageChanged = [](int) {};
    a.hideSelection = true;
    a.toolbar = searchRow_;
    // redraw() hid the row when it took it out of the old page, so it has to be shown explicitly
    // in its new place.
    searchRow_->show();
    auto *lower = new CustomReportMovementLowerSection(a, content);
    lower->setObjectName(QStringLiteral("sellThroughLowerSection"));
    lower_ = lower;
    column->addWidget(lower);
}

void SupplierSellThroughTab::addCards(QVBoxLayout *column, QWidget *content)
{
    // The label belonged to a desktop page that is about to be deleted; with null, updateNote()
    // leaves it alone.
    note_ = nullptr;
    lower_ = nullptr;
    shown_ = sorted_;
    const SupplierSellThroughController &c = *controller_;
    // With no rows yet, a load or an error leaves the list out, so that the page does not claim
    // there were no purchases. When the load ends, the isLoading handler schedules a rebuild, and
    // the list or the empty message appears.
    if ((c.isLoading.get() || !c.error.get().isEmpty()) && c.rows.get().isEmpty())
        return;
    QPointer<SupplierSellThroughTab> self(this);
    const QStringList columns = supplierSellThroughColumns();
    CustomReportHeader::Args h;
    h.title = title();
    h.showFilter = true;
    h.onFilterTap = periodDialogAction();
    h.columns = columns;
    h.selectedColumns = selectedColumns_;
    h.onColumnsChanged = columnsAction();
    h.onExport = [self](QString kind) { return exportFrom(self, kind); };
    h.showExport = canExport_;
    h.leading = _sortButton(nullptr);
    ReportCardList::Args a;
    a.header = new CustomReportHeader(h);
    if (c.rows.get().isEmpty())
        a.emptyMessage = noPurchasesText();
    a.selectedColumns = selectedColumns_;
    for (const SupplierSellThroughRowModel &r : sorted_) {
        const QStringList cells = supplierSellThroughCells(r);
        // Captures cells by reference, so it may be used only within this pass of the loop, as it
        // is here.
        auto field = [&](int i) { return ReportTextMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), cells.at(i)}}; };
        ReportCardData card;
        card.title = cells.at(0);
        // Tests the row's own barcode and not its cell, which would be a dash: a card without a
        // barcode has no subtitle, though its details still show the dash.
        if (!r.barcode.isEmpty())
            card.subtitle = r.barcode;
        // Indexes into the column list: bought, sold, remaining and the sold percentage. They must
        // be adjusted if the columns are reordered.
        card.fields = {field(2), field(3), field(6), field(7)};
        // The details repeat all columns, including the ones left out of the card's face, such as
        // the returned and other outgoing quantities.
        for (int i = 0; i < columns.size(); ++i)
            card.details.append(field(i));
        a.items.append(card);
    }
    auto *list = new ReportCardList(a, 350, content);
    list->setObjectName(QStringLiteral("sellThroughCards"));
    column->addWidget(list);
}
