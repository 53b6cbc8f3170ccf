/*
 * Ranks the products sold in a period and shows them as a table on desktop or as cards on narrower
 * windows. The free functions turn ranked rows into cells, cards, table sources and export rows,
 * and the screen joins them to its controller. Each call of body() ranks the controller's rows
 * into ranked_ and derives shown_ from them; typing in the search field narrows ranked_ again and
 * swaps the table's rows without a redraw. The search row belongs to the screen and outlives the
 * pages, so body() takes it out of the old page before it places it in a new one.
 */
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"

#include "core/helper/currency_helper.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "models/reports/supplier_sell_through_model.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Parts = SalesPeriodReportParts;

QString title(AppLanguage l)
{
    return Parts::text(l, u"تقارير الأصناف الأعلى مبيعًا", u"Top Selling Items Report", u"En Çok Satan Ürünler Raporu");
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The fields the sell-through search reads, over a ranked row.
struct SearchedItem {
    // A ranked row spells these productName and barCode, so the search gets this small adapter;
    // the two names here are the ones it looks up and must stay as they are.
    QString itemName;
    QString barcode;
};

// Shared by the desktop note and the card list's empty message, so both layouts word an empty
// period alike.
QString noneSoldText()
{
    return tx(u"لا توجد أصناف مباعة في هذه الفترة", u"No items were sold in this period", u"Bu dönemde satılan ürün yok");
}


// A free function taking both arguments by value, so the coroutine's own frame holds the guarded
// pointer and the kind. When the screen is gone before the start, the task ends without doing
// anything.
QCoro::Task<void> exportFrom(QPointer<TopSellingItemsReportsScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

QStringList topSellingItemsColumns(AppLanguage l)
{
    // The order is a contract: topSellingItemsCells() fills the same seven places, and the cards
    // and key figures pick columns by index, such as 3 for the net quantity and 5 for net sales.
    // Moving a column means changing all of them.
    return {Parts::text(l, u"الترتيب", u"Rank", u"Sıra"),
            Parts::text(l, u"اسم الصنف", u"Item Name", u"Ürün Adı"),
            Parts::text(l, u"الباركود", u"Barcode", u"Barkod"),
            Parts::text(l, u"صافي الكمية المباعة", u"Net quantity sold", u"Net satılan miktar"),
            Parts::text(l, u"الكمية المرتجعة", u"Returned Quantity", u"İade Edilen Miktar"),
            Parts::text(l, u"صافي المبيعات", u"Net Sales", u"Net Satışlar"),
            Parts::text(l, u"عدد الفواتير", u"Invoices Count", u"Fatura Sayısı")};
}

QStringList topSellingItemsCells(const RankedTopSellingItem &ranked)
{
    const TopSellingItemRowModel &r = ranked.row;
    return {QString::number(ranked.rank), orDash(r.productName), orDash(r.barCode), formatQty(r.netQty),
            formatQty(r.returnedQty), CurrencyHelper::formatAmount(r.netSales()), QString::number(r.invoiceCount)};
}

// Pairs column i with cell i, so the columns must be the list from topSellingItemsColumns(); a
// longer list would index past the seven cells.
ReportCardData topSellingItemsCard(AppLanguage, const QStringList &columns, const RankedTopSellingItem &ranked)
{
    const QStringList cells = topSellingItemsCells(ranked);
    auto field = [&](int i) { return ReportTextMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), cells.at(i)}}; };
    ReportCardData card;
    card.title = cells.at(1);
    // The raw barcode is tested, not its cell, since the cell would put a "-" under the title.
    if (!ranked.row.barCode.isEmpty())
        card.subtitle = ranked.row.barCode;
    // The face of the card shows rank, net quantity, net sales and returned quantity, in that
    // order; the details below hold all the columns.
    card.fields = {field(0), field(3), field(5), field(4)};
    for (int i = 0; i < columns.size(); ++i)
        card.details.append(field(i));
    return card;
}

QList<RankedTopSellingItem> topSellingItemsShownRows(const QList<RankedTopSellingItem> &ranked, const QString &search)
{
    // Trimming serves this test alone: a search of spaces counts as no search, while any other
    // text goes to the matcher as typed.
    if (search.trimmed().isEmpty())
        return ranked;
    QList<RankedTopSellingItem> shown;
    // Rows are copied with their rank and in their order: if the third and fifth of five match,
    // the table shows ranks 3 and 5.
    for (const RankedTopSellingItem &r : ranked)
        if (matchesSellThroughSearch(SearchedItem{r.row.productName, r.row.barCode}, search))
            shown.append(r);
    return shown;
}

TableRowSource topSellingItemsTable(AppLanguage language, const QList<RankedTopSellingItem> &shown)
{
    return Parts::sourceOrDashRow(topSellingItemsColumns(language), shown,
                                  [](const RankedTopSellingItem &r) { return topSellingItemsCells(r); });
}

QList<QStringList> topSellingItemsExportRows(const QList<TopSellingItemRowModel> &rows, TopSellingItemsSort order)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    // Ranks the given rows afresh instead of taking the screen's ranked list, so the result
    // depends on the arguments alone.
    for (const RankedTopSellingItem &r : rankTopSellingItems(rows, order, TopSellingItemRowModel::sortKeys()))
        out.append(topSellingItemsCells(r));
    return out;
}

QString topSellingItemsExportTitle(AppLanguage l, std::optional<QDate> from, const QString &presetKey, std::optional<QDate> to)
{
    return Parts::exportTitle(l, title(l), from, presetKey, to);
}

QString topSellingItemsSortLabel(AppLanguage l, TopSellingItemsSort order)
{
    switch (order.value) {
    case TopSellingItemsSort::quantityLow:
        return Parts::text(l, u"الكمية: الأقل أولاً", u"Quantity: lowest first", u"Miktar: en düşük önce");
    case TopSellingItemsSort::valueHigh:
        return Parts::text(l, u"قيمة المبيعات: الأعلى أولاً", u"Sales value: highest first", u"Satış değeri: en yüksek önce");
    case TopSellingItemsSort::nameAsc:
        return Parts::text(l, u"الاسم: من أ إلى ي", u"Name: A to Z", u"Ad: A'dan Z'ye");
    // Leaves the switch for the label below it, which also serves as the answer for a value that
    // no case names.
    case TopSellingItemsSort::quantityHigh:
        break;
    }
    return Parts::text(l, u"الكمية: الأعلى أولاً", u"Quantity: highest first", u"Miktar: en yüksek önce");
}

// The controller and the search widgets are made before rebuild(), because body() uses them
// without testing for null.
TopSellingItemsReportsScreen::TopSellingItemsReportsScreen(QWidget *parent) : SalesPeriodReportScreen(parent)
{
    setObjectName(QStringLiteral("TopSellingItemsReportsScreen"));
    controller_ = &attachController<TopSellingItemsReportController>();
    const Parts::ItemSearchRow search = Parts::itemSearchRow(this, QStringLiteral("topSellingSearchRow"), QStringLiteral("topSellingSearch"));
    searchRow_ = search.row;
    searchLine_ = search.line;
    searchField_ = search.field;
    connect(searchField_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    rebuild();
}

QString TopSellingItemsReportsScreen::pageTitle() const
{
    return title(activeLanguage());
}

// Ranks change with the order, so the whole page is rebuilt rather than the table's rows alone.
void TopSellingItemsReportsScreen::setSort(TopSellingItemsSort order)
{
    sort_ = order;
    rebuild();
}

// Narrows the rows already ranked by the last body(), so a keystroke costs neither a load nor a
// ranking. Replacing the row source in place leaves the search field alone, with its cursor and
// focus. Without a desktop table, shown_ and the note are still brought up to date.
void TopSellingItemsReportsScreen::_onSearchChanged()
{
    if (!controller_)
        return;
    shown_ = topSellingItemsShownRows(ranked_, searchField_->text());
    if (lower_ && lower_->table())
        lower_->table()->setRowSource(topSellingItemsTable(activeLanguage(), shown_));
    updateNote();
}

void TopSellingItemsReportsScreen::updateNote()
{
    if (note_) {
        // While a load runs or an error stands, an empty list says nothing about the period, so
        // the note stays hidden.
        const bool quiet = controller_->isLoading.get() || !controller_->errorMessage.get().isEmpty();
        note_->setVisible(shown_.isEmpty() && !quiet);
        // Two reasons for an empty table: no rows loaded at all means nothing was sold, while 40
        // loaded rows with none matching the search means nothing was found.
        note_->setText(controller_->rows.get().isEmpty() ? noneSoldText()
                                                         : tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"));
    }
}

void TopSellingItemsReportsScreen::afterRebuild()
{
    updateNote();
    // Moving and hiding the search row in body() takes the focus from the field, so a user who was
    // typing gets it back here. On narrow windows the row stays hidden and is passed over.
    if (searching_ && searchRow_->isVisibleTo(this))
        searchField_->setFocus();
}

QCoro::Task<void> TopSellingItemsReportsScreen::_handleExport(QString kind)
{
    if (!controller_)
        co_return;
    // Language, title, rows, order and columns are all gathered before the wait, so a change made
    // during the export does not mix into it.
    const AppLanguage l = activeLanguage();
    const QString exportTitle =
        topSellingItemsExportTitle(l, controller_->fromDate.get(), controller_->presetKey.get(), controller_->toDate.get());
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("top_selling_items_report"), topSellingItemsColumns(l),
                              topSellingItemsExportRows(controller_->rows.get(), sort_), selectedColumns_, exportTitle);
}

// The parent may be null: the card layout makes the button without one and hands it to the header
// as its leading widget. The labels keep the language of the moment, and each redraw makes a new
// button.
QWidget *TopSellingItemsReportsScreen::sortButton(QWidget *parent)
{
    QPointer<TopSellingItemsReportsScreen> self(this);
    const AppLanguage l = activeLanguage();
    auto *button = new ReportSortMenuButton<TopSellingItemsSort>(
        TopSellingItemsSort::values(), sort_, [l](const TopSellingItemsSort &o) { return topSellingItemsSortLabel(l, o); },
        [self](const TopSellingItemsSort &o) {
            // Changing the order rebuilds the page and deletes this very button, so the change
            // waits until its callback has returned to the event loop. The screen is tested both
            // now and when the timer fires.
            if (self)
                QTimer::singleShot(0, self.data(), [self, o] { if (self) self->setSort(o); });
        },
        parent);
    button->setObjectName(QStringLiteral("topSellingSort"));
    return button;
}

QString topSellingNetSalesNote(AppLanguage l)
{
    return Parts::text(l, u"قيم أسطر الأصناف المباعة ناقص مردودها وحصتها من خصم الفاتورة؛ الأصناف التي رُدّت فقط في الفترة لا تُحسب",
                       u"Line totals of the items sold, less their returns and their share of invoice discounts; items only returned "
                       u"in the period are left out",
                       u"Satılan ürünlerin satır toplamları, iadeleri ve fatura indirimlerindeki payları düşülerek; dönemde yalnızca "
                       u"iade edilen ürünler sayılmaz");
}

// Builds one page and returns it without a parent. It also refreshes the state the other methods
// lean on: searching_, ranked_, shown_, lower_ and note_. The focus is read first, because hiding
// the search row would lose it.
QWidget *TopSellingItemsReportsScreen::body(bool desktop)
{
    // The rows ranked once per redraw; the search row leaves the page that goes.
    searching_ = searchField_->hasFocus();
    ranked_ = rankTopSellingItems(controller_->rows.get(), sort_, TopSellingItemRowModel::sortKeys());
    // Qt deletes children with their parent; taken back by the screen, the row and its typed text
    // survive the old page. The desktop branch shows it again.
    searchRow_->setParent(this);
    searchRow_->hide();
    const AppLanguage l = activeLanguage();
    TopSellingItemsReportController &c = *controller_;
    const bool loading = c.isLoading.get();
    const bool failed = !c.errorMessage.get().isEmpty();
    const TopSellingItemsSummaryModel summary = c.summary.get();
    QPointer<TopSellingItemsReportsScreen> self(this);

    auto *content = new QWidget;
    QVBoxLayout *column = beginBody(content);
    const QStringList columns = topSellingItemsColumns(l);
    // Two of the figures take their titles from the table's columns, so a figure and its column
    // have the same name.
    const QList<Report> cards{
        Report{std::nullopt, Parts::text(l, u"عدد الأصناف المباعة", u"Items sold", u"Satılan ürün sayısı"), std::nullopt,
               std::nullopt, QString::number(summary.itemsCount)},
        Report{std::nullopt, columns.at(3), std::nullopt, std::nullopt, formatQty(summary.totalNetQty)},
        Report{std::nullopt, columns.at(5), std::nullopt, std::nullopt, CurrencyHelper::formatAmount(summary.totalNetSales),
               topSellingNetSalesNote(l)}};
    auto *grid = new CustomExplinationGrid(cards, false, content);
    grid->setObjectName(QStringLiteral("topSellingKpis"));
    column->addWidget(grid);

    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    if (desktop) {
        auto *note = new QLabel(content);
        note->setObjectName(QStringLiteral("topSellingEmptyNote"));
        note->setStyleSheet(QStringLiteral("color: #8E8E93;"));
        // Hidden until updateNote() has the loading state and the shown rows to decide by.
        note->hide();
        note_ = note;
        column->addWidget(note);
        // The search line is kept across redraws, so the former sort button has to go or every
        // redraw would add another beside it.
        if (searchSort_)
            delete searchSort_;
        searchSort_ = sortButton(searchRow_);
        searchLine_->addWidget(searchSort_);
        CustomReportMovementLowerSection::Args a = listHead(title(l), columns, onExport);
        shown_ = topSellingItemsShownRows(ranked_, searchField_->text());
        a.rowSource = topSellingItemsTable(l, shown_);
        // Everything sits on one page, hence the page handler that does nothing. The size follows
        // the ranked rows, not the found ones: with 100 ranked and 3 found it is 100, so clearing
        // the search still fits. The minimum of 1 leaves room for the row of dashes.
        a.pageSize = std::max<int>(1, int(ranked_.size()));
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        a.hideSelection = true;
        a.sortable = true;
        a.toolbar = searchRow_;
        searchRow_->show();
        auto *lower = new CustomReportMovementLowerSection(a, content);
        lower_ = lower;
        column->addWidget(lower);
    } else {
        // Without a note or a table here, cleared pointers make updateNote() and
        // _onSearchChanged() skip them. The search text is kept but not applied, and counts again
        // once the desktop layout returns.
        note_ = nullptr;
        lower_ = nullptr;
        shown_ = ranked_;
        // Rows from an earlier load stay on view during a new load or after a failure; with no
        // rows in those states, the key figures stand alone.
        if ((!loading && !failed) || !c.rows.get().isEmpty()) {
            CustomReportHeader::Args h = ReportListHead::header(listHead(title(l), columns, onExport));
            h.leading = sortButton(nullptr);
            ReportCardList::Args a;
            a.header = new CustomReportHeader(h);
            if (c.rows.get().isEmpty())
                a.emptyMessage = noneSoldText();
            a.selectedColumns = selectedColumns_;
            for (const RankedTopSellingItem &r : ranked_)
                a.items.append(topSellingItemsCard(l, columns, r));
            auto *list = new ReportCardList(a, 350, content);
            list->setObjectName(QStringLiteral("topSellingCards"));
            column->addWidget(list);
        }
    }
    return content;
}
