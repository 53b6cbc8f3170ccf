/*
 * Shows each item's stock against its reorder limit as two count cards, a caption and a sortable
 * card list, and exports the same rows. attach() obtains the controller and watches its values;
 * renderBody() then draws from whatever the controller holds at that moment. The list and the
 * export share cellsOf(), the sort keys and sort_, so both give the same cells in the same order.
 * Status text and colour each come from a single function over ReorderStatus.
 */
#include "views/reports/screens/categories/reorder_point_items_report.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"

#include "bindings/registry.h"
#include "controllers/reports/reorder_point_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/quantity_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The titles are functions rather than constants so that each call gives the text of the active
// language.
QString tTitle() { return tx(u"تقرير حد الطلب", u"Reorder Point Report", u"Yeniden Sipariş Noktası Raporu"); }
QString tItemName() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
QString tReorderPoint() { return tx(u"حد الطلب", u"Reorder Point", u"Yeniden Sipariş Noktası"); }
QString tCurrentQuantity() { return tx(u"الكمية الحالية", u"Current Quantity", u"Mevcut Miktar"); }
QString tStatus() { return tx(u"الحالة", u"Status", u"Durum"); }

ReportTextMap field(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The cells stand in the order of columns(): name, reorder point, current quantity, status. Cards
// and export pair cell and title by position, so a column added or moved in one must be changed in
// the other too.
QStringList cellsOf(const ReorderPointReportModel &row)
{
    return {row.productName, formatQty(row.reorderLimit), formatQty(row.currentQuantity),
            _statusLabel(row.status)};
}

} // namespace

// Sorting by quantity goes by the current stock, not by the reorder limit.
ItemSortKeys<ReorderPointReportModel> reorderPointSortKeys()
{
    ItemSortKeys<ReorderPointReportModel> keys;
    keys.name = [](const ReorderPointReportModel &r) { return r.productName; };
    keys.quantity = [](const ReorderPointReportModel &r) { return r.currentQuantity; };
    return keys;
}

// outOfStock leaves the switch for the final return, which also covers a value outside the enum.
// With no default case, a compiler can warn when a new status is not handled here.
QString _statusLabel(ReorderStatus status)
{
    switch (status) {
    case ReorderStatus::ok:
        return tx(u"متوفر", u"In Stock", u"Stokta var");
    case ReorderStatus::reorder:
        return tx(u"إعادة الطلب", u"Reorder", u"Yeniden sipariş ver");
    case ReorderStatus::outOfStock:
        break;
    }
    return tx(u"نفذ من المخزون", u"Out of Stock", u"Stokta yok");
}

// Built like _statusLabel(), with red as the fallback. fromRgba() takes the alpha from the top
// byte, so the leading FF is needed for an opaque colour.
QColor _statusColor(ReorderStatus status)
{
    switch (status) {
    case ReorderStatus::ok:
        return QColor::fromRgba(0xFF07BD74);
    case ReorderStatus::reorder:
        return QColor::fromRgba(0xFFF4A261);
    case ReorderStatus::outOfStock:
        break;
    }
    return QColor::fromRgba(0xFFEF4444);
}

// Gives all four cells for each row; exportJob() cuts them down to the selected columns
// afterwards.
QList<QStringList> reorderPointExportRows(const QList<ReorderPointReportModel> &rows, ReorderPointSort sort)
{
    QList<QStringList> out;
    const QList<ReorderPointReportModel> ordered = sort.apply(rows, reorderPointSortKeys());
    out.reserve(ordered.size());
    for (const ReorderPointReportModel &row : ordered)
        out << cellsOf(row);
    return out;
}

// start() is called here and not left to the base constructor, where virtual calls would not yet
// reach the overrides of this class.
ReorderPointItemsReport::ReorderPointItemsReport(QVariantMap arguments, QWidget *parent)
    : ItemReportScreen(QStringLiteral("reports_items"), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("ReorderPointItemsReport"));
    start();
}

QString ReorderPointItemsReport::pageTitle() const
{
    return tTitle();
}

QString ReorderPointItemsReport::_reorderCardNote()
{
    return tx(u"الأصناف التي كميتها عند حد الطلب أو دونه، ومنها النافدة",
              u"Items at or below their reorder point, the out-of-stock ones included",
              u"Stoku yeniden sipariş noktasında veya altında olan ürünler, stokta olmayanlar dahil");
}

QString ReorderPointItemsReport::_outOfStockCardNote()
{
    return tx(u"الأصناف التي بقي منها وحدة واحدة أو أقل؛ وهي معدودة في أصناف حد الطلب أيضاً",
              u"Items with one unit or less in stock; they count among the reorder point items too",
              u"Stokta bir birim veya daha az kalan ürünler; yeniden sipariş noktası ürünlerinde de sayılır");
}

// Compares only the counts, so a filter that leaves nothing out still reads as the whole list.
// With 12 of 80 shown, the second text says "12 of the 80 items". arg() fills the lowest-numbered
// marker first, so the Turkish text may place %2 before %1 and still get the right numbers.
QString ReorderPointItemsReport::_listNote(int shown, int all)
{
    if (shown == all)
        return tx(u"القائمة تعرض كل الأصناف (%1) بحالة كل منها", u"The list shows every item (%1) with its status",
                  u"Liste her ürünü (%1) durumuyla gösterir")
            .arg(all);
    return tx(u"القائمة تعرض %1 من %2 صنفاً حسب التصفية المختارة", u"The list shows %1 of the %2 items, by the chosen filter",
              u"Liste, seçilen filtreye göre %2 ürünün %1 tanesini gösterir")
        .arg(shown)
        .arg(all);
}

QStringList ReorderPointItemsReport::columns()
{
    return {tItemName(), tReorderPoint(), tCurrentQuantity(), tStatus()};
}

void ReorderPointItemsReport::attach()
{
    controller_ = &Registry::instance().put<ReorderPointReportController>();
    // renderBody() also reads allItems and hasActiveFilters, which are not among the values
    // watched here; a change to one of them alone is not observed.
    watch({&controller_->items, &controller_->isLoading, &controller_->errorMessage, &controller_->reorderCount,
           &controller_->outOfStockCount, &controller_->belowReorderPointOnly});
    _applyRouteFilter();
}

void ReorderPointItemsReport::_applyRouteFilter()
{
    controller_->applyRoutePreset(routeArgument());
}

// exportJob() reads the same sort_, so a later export follows the new order as well.
void ReorderPointItemsReport::setSort(ReorderPointSort sort)
{
    sort_ = sort;
    refresh();
}

// Runs again for each redraw. The count cards are made afresh, while the card list comes from
// ensureCardList() and the header from keptHeader().
void ReorderPointItemsReport::renderBody(QVBoxLayout *body)
{
    if (!controller_)
        return;
    // Deleting the cards also takes them out of the layout and nulls the QPointer, so the early
    // return below leaves no stale pointer behind. On the first pass the pointer is null and the
    // delete does nothing.
    delete kpis_.data();
    ReportCardList *list = ensureCardList(body, QStringLiteral("reorder_point_list"));
    // Loading is tested first, so a retry shows the loading band even while the previous error
    // text is still set.
    if (controller_->isLoading.get() || !controller_->errorMessage.get().isEmpty()) {
        // The retry button may be pressed after the controller is gone; the guarded copy turns
        // that press into a no-op.
        QPointer<ReorderPointReportController> c = controller_;
        showStatus(body, controller_->isLoading.get() ? reportLoadingBand(300, page())
                                                      : reportErrorView(controller_->errorMessage.get(), [c] {
                                                            if (c)
                                                                QCoro::connect(c->load(), c.data(), [] {});
                                                        }, page()));
        return;
    }
    clearStatus();
    Report below;
    below.title = tx(u"أصناف حد الطلب", u"Reorder Point Items", u"Yeniden Sipariş Noktası Ürünleri");
    below.value = QString::number(controller_->reorderCount.get());
    below.note = _reorderCardNote();
    Report out;
    out.title = tx(u"أصناف بقي منها وحدة أو أقل", u"Items with one unit or less", u"Bir birim veya daha az kalan ürünler");
    out.value = QString::number(controller_->outOfStockCount.get());
    out.note = _outOfStockCardNote();
    // The card counts items with one unit or less (as the list's "Out of Stock" status does): its
    // title says so rather than promise items with none.
    // The cards count parts of the records the list shows whole: the caption under them says so.
    kpis_ = new QWidget(page());
    kpis_->setObjectName(QStringLiteral("reorder_point_kpis"));
    auto *kpiColumn = new QVBoxLayout(kpis_);
    kpiColumn->setContentsMargins(0, 0, 0, 0);
    kpiColumn->addWidget(new ReportsRowWidget({below, out}, false, false, kpis_));
    auto *caption = new QLabel(_reorderCardNote() + QStringLiteral(" · ") + _outOfStockCardNote() + QStringLiteral(" · ") +
                                   _listNote(int(controller_->items.get().size()), int(controller_->allItems.size())),
                               kpis_);
    caption->setObjectName(QStringLiteral("reorder_point_kpis_note"));
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: #667085; font-size: 12px;"));
    kpiColumn->addWidget(caption);
    // The list was put into the body earlier, so the cards are inserted at index 0 to stand above
    // it.
    body->insertWidget(0, kpis_);

    // The key names what the header depends on here: the sort and the chosen columns. The 0x1F
    // separator keeps the titles apart, so "A" and "B" do not give the same key as "AB".
    const QString key = QStringLiteral("%1|%2").arg(int(sort_.value)).arg(selectedColumns().join(QChar(0x1F)));
    QWidget *header = keptHeader(key, [&]() -> QWidget * {
        CustomReportHeader::Args h = reportHeaderArgs(tTitle(), columns());
        h.leading = stockReportLeading(reportSortButton(this, sort_), controller_.data(), QStringLiteral("reorder_point_filter"));
        return new CustomReportHeader(h);
    });

    // The cards are made as they are shown.
    const QList<ReorderPointReportModel> rows = controller_->items.get();
    // The order is a list of indices into rows, which themselves stay unsorted: with an order of
    // 2, 0, 1 the first card shows rows.at(2). The shared pointer lets copies of the card function
    // use one vector.
    const auto order = std::make_shared<const std::vector<qsizetype>>(sort_.order(rows, reorderPointSortKeys(), &nameRanks_));
    rankNamesInWorker(this, &nameRanks_, rows, reorderPointSortKeys());
    const QStringList titles = columns();
    ReportCardList::CardSource source;
    source.count = int(order->size());
    // Everything is captured by value because the list calls this after renderBody() has returned.
    source.card = [rows, order, titles](int i) {
        const ReorderPointReportModel &r = rows.at((*order)[size_t(i)]);
        const QStringList cells = cellsOf(r);
        ReportCardData card;
        card.title = r.productName;
        // Starts at 1 because cell 0, the name, is already the card's title; the details below
        // repeat all the cells.
        for (int k = 1; k < cells.size(); ++k)
            card.fields << field(titles.at(k), cells.at(k));
        for (int k = 0; k < cells.size(); ++k)
            card.details << field(titles.at(k), cells.at(k));
        card.accentColor = _statusColor(r.status);
        return card;
    };
    ReportCardList::Args args;
    args.source = std::move(source);
    args.header = header;
    args.selectedColumns = selectedColumns();
    // The "no match" text is set only under an active filter, so an unfiltered empty list keeps
    // the default message of the list.
    if (controller_->hasActiveFilters)
        args.emptyMessage = noMatchingItemsText();
    list->setArgs(std::move(args));
}

// Exports the items as filtered, in the order on screen and with only the selected columns.
// Without a controller the job still has its name and title, but no rows.
ReportExportJob ReorderPointItemsReport::exportJob() const
{
    const QList<ReorderPointReportModel> rows = controller_ ? controller_->items.get() : QList<ReorderPointReportModel>();
    const auto cut = ReportColumnUtils::filterExportData(columns(), reorderPointExportRows(rows, sort_), selectedColumns());
    return {QStringLiteral("reorder_point_report"), cut.first, cut.second, tTitle()};
}
