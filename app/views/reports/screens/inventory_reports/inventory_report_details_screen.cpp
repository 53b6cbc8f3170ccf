/*
 * Shows the lines of one stocktaking with a search, a choice of columns and an export. load()
 * fetches the lines once into _products, and renderLines() then decides what the page shows:
 * progress, error, empty state, desktop table or narrow cards. A search, a column choice, a change
 * of role rights and a change of language all end there. Filtering yields line numbers into
 * _products; shownLines_ keeps them to turn a clicked row back into its line, and cellsOf() makes
 * the texts per line and keeps them. These caches are derived from _products and must be dropped
 * whenever it is replaced.
 */
#include "views/reports/screens/inventory_reports/inventory_report_details_screen.h"

#include "core/widgets/calendar_arrow.h"

#include "core/widgets/layout_clear.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/reports/widgets/report_styles.h"
#include "views/sync/first_sync_gate.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/pos_compact_table.h"
#include "services/reports/inventory_report_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// These titles also serve as keys: cells carry them as labels, and columns are picked by comparing
// the texts. Within one language they must all differ, and both sides of a comparison must be made
// in the same language.
QString tItemName() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
QString tStorage() { return tx(u"المخزن", u"Storage", u"Storage"); }
QString tCostPrice() { return tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"); }
QString tSystemQuantity() { return tx(u"كمية النظام", u"System quantity", u"Sistem Miktarı"); }
QString tActualTotal() { return tx(u"الإجمالي الفعلي", u"Actual total", u"Gerçek Toplam"); }
QString tBoxes() { return tx(u"عدد العلب", u"Box count", u"Kutu Sayısı"); }
QString tStrips() { return tx(u"عدد الشرائط", u"Number of Strips", u"Şerit Sayısı"); }
QString tPills() { return tx(u"عدد الحبوب", u"Pill count", u"Hap Sayısı"); }
QString tDifference() { return tx(u"الفرق", u"Difference", u"Fark"); }
QString tDifferenceCost() { return tx(u"إجمالي تكلفة الفارق (المفقود)", u"Total cost of difference (lost)", u"Farkın Toplam Maliyeti (Kayıp)"); }
QString tEmployee() { return tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"); }
QString tAdded() { return tx(u"تاريخ الإضافة", u"Added date", u"Eklenme Tarihi"); }
QString tExpiry() { return tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"); }
QString tProductDetails() { return tx(u"تفاصيل المنتج", u"Product Details", u"Ürün Ayrıntıları"); }

// Blanks alone count as empty, but any other text is returned untrimmed.
QString dash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

QString storageText(const InventoryReportProductModel &line)
{
    return dash(line.storageName.value_or(QString()));
}

// LinesRole holds one flat list, label, value, label, value, which the delegate reads two at a
// time.
enum CardRole { TitleRole = Qt::UserRole + 1, LinesRole };

// The line cards of the narrow layout, drawn as they scroll into view.
class InventoryLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Follows the measures in paint(): 4 outside and 8 inside the card, 28 for the title and 4
        // below the card make 44, and each pair adds 22. Nine pairs, or 18 texts, give 242. A
        // change to the spacing in one place needs the same in the other.
        return {200, 44 + int(index.data(LinesRole).toStringList().size() / 2) * 22};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is shared by all the items of the view, so its pen, brush and font are put
        // back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(4, 4, -4, -4);
        p->setPen(QColor::fromRgba(0x1F000000));
        p->setBrush(option.palette.base());
        p->drawRoundedRect(r, 14, 14);
        const QRect text = r.adjusted(14, 8, -14, -8);
        QFont bold = option.font;
        bold.setPixelSize(15);
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(QRect(text.left(), text.top(), text.width(), 24), Qt::AlignLeading | Qt::AlignVCenter,
                    index.data(TitleRole).toString());
        p->drawText(QRect(text.left(), text.top(), text.width(), 24), Qt::AlignTrailing | Qt::AlignVCenter,
                    forwardChevron(option.direction));
        QFont f = option.font;
        f.setPixelSize(13);
        p->setFont(f);
        const QStringList lines = index.data(LinesRole).toStringList();
        // Steps over whole pairs, and a last label without a value is not drawn. The pair at i = 4
        // is the third and starts 28 + 2 * 22 = 72 below the top of the text area.
        for (int i = 0; i + 1 < lines.size(); i += 2) {
            const QRect line(text.left(), text.top() + 28 + (i / 2) * 22, text.width(), 22);
            p->setPen(QColor::fromRgba(0xFF6B7280));
            p->drawText(line, Qt::AlignLeading | Qt::AlignVCenter, lines.at(i));
            p->setPen(option.palette.color(QPalette::Text));
            p->drawText(line, Qt::AlignTrailing | Qt::AlignVCenter, lines.at(i + 1));
        }
        p->restore();
    }
};

// The row action of the desktop table: an open-in-new icon with its tooltip, painted, not a widget.
class RowActionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class is not called, so the cell shows the icon alone, without a text or selection
    // background. The icon is asked for at each paint and so takes the theme's current primary
    // colour.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QPixmap icon = ImageHelper::appSvgImage(QStringLiteral("export"), ThemeManager::currentPrimary(), 18, 18);
        QRect box(QPoint(), QSize(18, 18));
        box.moveCenter(option.rect.center());
        p->drawPixmap(box, icon);
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        QToolTip::showText(event->globalPos(), tProductDetails(), view);
        // Reports the event as handled, so that the view does not go on to look for a tooltip of
        // the item itself.
        return true;
    }
};

} // namespace

// One loader for the whole process, empty until it is set through the returned reference. load()
// uses it in place of the service when it is set, so a test must set it before making the page and
// clear it afterwards.
_InventoryReportDetailsScreen::Loader &_InventoryReportDetailsScreen::loaderForTests()
{
    static Loader loader;
    return loader;
}

// Builds the fixed frame only; content_ and toolbarEnd_ stay empty until renderLines() and
// rebuildToolbar() fill them. The parameter is moved into card_, so the body reads the member.
_InventoryReportDetailsScreen::_InventoryReportDetailsScreen(InventoryReportCardModel card, QWidget *parent)
    : QWidget(parent), card_(std::move(card))
{
    setObjectName(QStringLiteral("_InventoryReportDetailsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(reportAppBar(card_.title, this));
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    search_ = new QLineEdit(body);
    search_->setObjectName(QStringLiteral("inventory_details_search"));
    search_->setPlaceholderText(tx(u"ابحث باسم المنتج", u"Search by product name", u"Ürün adına göre ara"));
    search_->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), std::nullopt, 18, 18)), QLineEdit::LeadingPosition);
    search_->setMinimumHeight(52);
    connect(search_, &QLineEdit::textChanged, this, [this] { renderLines(); });
    toolbar->addWidget(search_, 1);
    auto *eye = new ReportActionSquare(QStringLiteral("eye"), 52, body);
    eye->setObjectName(QStringLiteral("inventory_details_columns"));
    connect(eye, &QToolButton::clicked, this, [this] { openColumnsMenu(); });
    toolbar->addWidget(eye);
    // A holder that keeps its place in the toolbar while rebuildToolbar() replaces the button
    // inside it.
    toolbarEnd_ = new QWidget(body);
    auto *end = new QHBoxLayout(toolbarEnd_);
    end->setContentsMargins(0, 0, 0, 0);
    toolbar->addWidget(toolbarEnd_);
    column->addLayout(toolbar);
    column->addSpacing(20);
    content_ = new QVBoxLayout;
    column->addLayout(content_, 1);
    outer->addWidget(body, 1);
    // The flag goes up once the widgets exist and before the gates start: readRoleGates(),
    // changeEvent() and resizeEvent() use it to tell whether there is something to rebuild, and a
    // call arriving earlier would be ignored.
    started_ = true;
    startOperatorScopedGates(this);
    startDetached(load(), this);
}

_InventoryReportDetailsScreen::~_InventoryReportDetailsScreen()
{
    // Ends what the constructor started while this class's members still exist, as readRoleGates()
    // uses them.
    stopOperatorScopedGates();
}

void _InventoryReportDetailsScreen::readRoleGates()
{
    if (!started_)
        return;
    // Both rights are read before anything is rebuilt, because the cost right changes the list of
    // columns that the export button receives and the export right decides whether there is a
    // button at all.
    _canViewCostPrices = ItemReportScreen::canViewCostPrices();
    _canExportReports = SessionContext::roleGrants(QStringLiteral("item_reports_export"));
    rebuildToolbar();
    renderLines();
}

void _InventoryReportDetailsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && started_) {
        rebuildToolbar();
        // A forced rebuild: the quick path would keep an empty state that was made with texts in
        // the previous language.
        renderLines(true);
    }
    QWidget::changeEvent(event);
}

void _InventoryReportDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the line between desktop and narrow builds the content anew. Within the
    // desktop layout the table just gets a new height, and only when it differs, so a change of
    // width alone leaves its options untouched.
    if (started_ && Responsive::isDesktop(this) != desktop_)
        renderLines();
    else if (table_ && table_->options().maxHeight != double(tableHeight()))
        table_->setOptions(tableOptions());
}

// Runs detached from the constructor. The page may be closed while the lines are on their way, so
// after the wait no member is touched before the weak pointer has been checked, on the failure
// path too.
QCoro::Task<void> _InventoryReportDetailsScreen::load()
{
    QPointer<_InventoryReportDetailsScreen> self(this);
    // Copied into the coroutine, so the id does not depend on the page during the wait.
    const QString id = card_.stocktakingId;
    try {
        const Loader tester = loaderForTests();
        QList<InventoryReportProductModel> lines;
        if (tester)
            lines = co_await tester(id);
        else
            lines = co_await _InventoryReportService::getInventoryReportProducts(id);
        if (!self)
            co_return;
        _products = std::move(lines);
        // The caches are cleared explicitly, because _filteredIndexes() and cellsOf() notice new
        // data only by a different number of lines; another load of the same length would
        // otherwise be shown with the old names and cells.
        cellCache_.clear();
        lowerNames_.clear();
        joinedNames_.clear();
        nameStarts_.clear();
        recentSearches_.clear();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        error_ = QString::fromUtf8(e.what());
    }
    // Both outcomes end here: renderLines() shows progress for as long as loading_ is set, and
    // afterwards the lines or the error.
    loading_ = false;
    renderLines();
}

// The button is given the columns and the selection when it is made, so it is made again whenever
// the rights, the language or the selection change. Clearing comes before the test of the right,
// so that losing the right also removes a button already there.
void _InventoryReportDetailsScreen::rebuildToolbar()
{
    clearLayout(toolbarEnd_->layout());
    if (!_canExportReports)
        return;
    QPointer<_InventoryReportDetailsScreen> self(this);
    auto *button = new ReportExportMenuButton(
        _tableColumns(), _selectedColumns,
        [self](const QStringList &columns) {
            if (self)
                self->setSelectedColumns(columns);
        },
        [self](QString kind) -> QCoro::Task<void> {
            if (self)
                co_await self->_handleExport(kind);
        },
        false, 52, 14, toolbarEnd_);
    button->setObjectName(QStringLiteral("inventory_details_export"));
    toolbarEnd_->layout()->addWidget(button);
}

// The eye menu and the export button both report their choice here, so the two show the same
// selection: the toolbar is rebuilt to hand it to the button, and the menu reads it when it is
// next opened.
void _InventoryReportDetailsScreen::setSelectedColumns(QStringList columns)
{
    _selectedColumns = std::move(columns);
    rebuildToolbar();
    renderLines();
}

void _InventoryReportDetailsScreen::openColumnsMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("inventory_details_columns_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(290);
    QPointer<_InventoryReportDetailsScreen> self(this);
    menu->addActions(ReportColumnUtils::buildColumnsPopupItems(
        _tableColumns(),
        [self](const QStringList &columns) {
            if (self)
                self->setSelectedColumns(columns);
        },
        _selectedColumns, menu));
    // Looks the button up by the object name given in the constructor, so the two must stay the
    // same. The menu opens under the button, or at the page's top left corner if none is found.
    const QWidget *anchor = findChild<QWidget *>(QStringLiteral("inventory_details_columns"));
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint()));
}

// Returns the numbers of the matching lines in ascending order. The method is const but fills its
// caches on first use, so the first search after a load also pays for lowering and joining the
// names.
QList<int> _InventoryReportDetailsScreen::_filteredIndexes() const
{
    if (lowerNames_.size() != _products.size()) {
        lowerNames_.clear();
        lowerNames_.reserve(_products.size());
        for (const InventoryReportProductModel &line : _products)
            lowerNames_ << line.productName.toLower();
        // The names one after the other, each ended by a character no search holds.
        joinedNames_.clear();
        nameStarts_.clear();
        nameStarts_.reserve(size_t(lowerNames_.size()));
        for (const QString &name : std::as_const(lowerNames_)) {
            // The start is noted before the name is added. "abc" and "de" give the starts 0 and 4,
            // as the end character takes a place too.
            nameStarts_.push_back(joinedNames_.size());
            joinedNames_ += name;
            joinedNames_ += QChar(0);
        }
        // The saved searches hold line numbers of the former list, which mean nothing for the new
        // one.
        recentSearches_.clear();
    }
    const QString query = search_ ? search_->text().trimmed().toLower() : QString();
    QList<int> out;
    if (query.isEmpty()) {
        // Without a query each line matches, so the result is 0, 1, 2 and so on, and is not kept
        // among the recent searches.
        out.resize(lowerNames_.size());
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    // A search typed again (a letter taken back) is answered from the last ones; a longer one
    // looks only through the lines of a shorter one it holds; any other once through the joined
    // names.
    const QList<int> *wider = nullptr;
    // The longest contained search wins, as it leaves the fewest lines to look through.
    qsizetype widerLength = 0;
    // A name that holds "span" also holds "pa", so the lines kept for "pa" include all those for
    // "span"; the shorter text need not be at the start. The loop goes on after finding such a
    // text, since an exact match may still follow.
    for (const auto &[text, lines] : std::as_const(recentSearches_)) {
        if (text == query)
            return lines;
        if (text.size() > widerLength && query.contains(text)) {
            wider = &lines;
            widerLength = text.size();
        }
    }
    // wider points into recentSearches_, so that list must not be changed until this branch is
    // done; the new entry is added further down for that reason.
    if (wider) {
        for (int i : *wider)
            if (QStringView(lowerNames_.at(i)).contains(query))
                out << i;
    } else if (query.contains(QChar(0))) {
        // A query holding the end character could match across two names in the joined text, so
        // here each name is searched by itself.
        for (int i = 0; i < lowerNames_.size(); ++i)
            if (lowerNames_.at(i).contains(query))
                out << i;
    } else {
        const QStringView joined(joinedNames_);
        qsizetype from = 0;
        while ((from = joined.indexOf(query, from)) >= 0) {
            const auto next = std::upper_bound(nameStarts_.begin(), nameStarts_.end(), from);
            out << int(next - nameStarts_.begin()) - 1;
            // No start lies after the hit, so it was in the last name and there is nowhere to go
            // on.
            if (next == nameStarts_.end())
                break;
            from = *next;
        }
    }
    constexpr int kRecent = 16;
    // Makes room by dropping the oldest entry: with sixteen kept, the next search pushes out the
    // first one.
    if (recentSearches_.size() >= kRecent)
        recentSearches_.removeFirst();
    recentSearches_.append({query, out});
    return out;
}

QList<InventoryReportProductModel> _InventoryReportDetailsScreen::_filteredProducts() const
{
    QList<InventoryReportProductModel> out;
    for (int i : _filteredIndexes())
        out << _products.at(i);
    return out;
}

// The line must be a valid index into _products. The returned reference lasts only until the cache
// is reset by new lines, another language or another cost right, so it is meant for immediate use.
const TableRow &_InventoryReportDetailsScreen::cellsOf(int line) const
{
    // The cells of a line, made the first time they are asked for in a load, cost view and
    // language: the table's keystrokes, the export and the cards then only pick.
    const QString key = QStringLiteral("%1|%2").arg(int(activeLanguage())).arg(_canViewCostPrices);
    // The language is part of the key because labels and texts are translated, the cost right
    // because it adds a cell to each row.
    if (cellCache_.size() != _products.size() || cellKey_ != key) {
        cellCache_ = QList<TableRow>(_products.size());
        // A separate mark for each line tells cells already made from the empty rows the cache
        // starts with.
        cellMade_.assign(size_t(_products.size()), false);
        cellKey_ = key;
    }
    if (!cellMade_[size_t(line)]) {
        cellCache_[line] = _rowCells(_products.at(line));
        cellMade_[size_t(line)] = true;
    }
    return cellCache_.at(line);
}

// Makes the cells of all lines, not just of those found. The result is indexed by the line's
// number in _products, so callers pick with the numbers from _filteredIndexes().
const QList<TableRow> &_InventoryReportDetailsScreen::cachedCells() const
{
    for (int i = 0; i < _products.size(); ++i)
        cellsOf(i);
    return cellCache_;
}

// Twelve titles, or thirteen with the cost price. The order and the condition must match
// _rowCells(), because exportJob() joins titles and values by position alone.
QStringList _InventoryReportDetailsScreen::_tableColumns() const
{
    QStringList out{tItemName(), tStorage()};
    if (_canViewCostPrices)
        out << tCostPrice();
    out << tSystemQuantity() << tActualTotal() << tBoxes() << tStrips() << tPills() << tDifference() << tDifferenceCost()
        << tEmployee() << tAdded() << tExpiry();
    return out;
}

QStringList _InventoryReportDetailsScreen::_visibleColumns() const
{
    return ReportColumnUtils::resolveSelectedColumns(_tableColumns(), _selectedColumns);
}

TableRow _InventoryReportDetailsScreen::_rowCells(const InventoryReportProductModel &line) const
{
    auto cell = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    using S = InventoryReportsScreen;
    // Each cell carries its own label, by which renderLines() chooses the values of a card. An
    // added column has to be put at the same place here and in _tableColumns().
    TableRow out{cell(tItemName(), dash(line.productName)), cell(tStorage(), storageText(line))};
    if (_canViewCostPrices)
        out << cell(tCostPrice(), S::_formatMoney(line.costPrice));
    out << cell(tSystemQuantity(), S::_formatQuantity(line.productsCount))
        << cell(tActualTotal(), S::_formatQuantity(line.productsCountInStock))
        << cell(tBoxes(), QString::number(line.productPacksCount)) << cell(tStrips(), QString::number(line.productStripsCount))
        << cell(tPills(), QString::number(line.productPillsCount)) << cell(tDifference(), S::_formatQuantity(line.difference))
        << cell(tDifferenceCost(), S::_formatMoney(line.differenceCost)) << cell(tEmployee(), dash(line.employeeNames))
        << cell(tAdded(), S::_formatDate(line.createdAt)) << cell(tExpiry(), S::_formatDate(line.expireDate));
    return out;
}

TableRows _InventoryReportDetailsScreen::_tableData(const QList<InventoryReportProductModel> &lines) const
{
    // Same layout as the table source, header first, but with all rows made at once and without
    // the cell cache.
    TableRows rows{headerRow()};
    for (const InventoryReportProductModel &line : lines)
        rows << _rowCells(line);
    return rows;
}

// Label and value are both the title, so that the header has the same form as a line.
TableRow _InventoryReportDetailsScreen::headerRow() const
{
    TableRow header;
    for (const QString &title : _tableColumns())
        header << QVariantMap{{QStringLiteral("label"), title}, {QStringLiteral("value"), title}};
    return header;
}

TableRowSource _InventoryReportDetailsScreen::tableSourceOf(const QList<int> &indexes)
{
    // The table makes the cells of the rows it draws: a keystroke over thousands of lines makes
    // only the lines in view and the spread the column widths are measured over.
    QPointer<_InventoryReportDetailsScreen> self(this);
    const TableRow header = headerRow();
    TableRowSource source;
    // One more than the lines, since row 0 is the header.
    source.count = int(indexes.size()) + 1;
    // The list of numbers and the header are copied into the function, so it keeps serving the
    // search it was made for until another source replaces it. Only the page is held weakly.
    source.row = [self, header, indexes](int i) -> TableRow {
        if (i == 0)
            return header;
        if (!self || i > indexes.size() || indexes.at(i - 1) >= self->_products.size())
            return {};
        return self->cellsOf(indexes.at(i - 1));
    };
    return source;
}

POSCompactTable::Options _InventoryReportDetailsScreen::tableOptions() const
{
    POSCompactTable::Options options;
    options.visibleLabels = _visibleColumns();
    options.hideCheckboxes = true;
    options.showActions = true;
    options.sortable = true;
    // The lines scroll inside the table, which takes the page below the search row: a table laid
    // out at the height of all its rows could neither be scrolled nor drawn quickly.
    options.maxHeight = double(tableHeight());
    return options;
}

int _InventoryReportDetailsScreen::tableHeight() const
{
    constexpr int kMinimum = 260;
    // Before the page has a height there is nothing to measure, so the minimum is used; a later
    // resize corrects it.
    if (!search_ || height() <= 0)
        return kMinimum;
    // The 20 is the space under the toolbar and the 16 below the bottom margin, both set in the
    // constructor. With a page height of 800 and the search field ending at 130, the table gets
    // 800 - 150 - 16 = 634; a page 300 high still gets 260.
    const int top = search_->mapTo(this, QPoint(0, search_->height())).y() + 20;
    return std::max(kMinimum, height() - top - 16);
}

QWidget *_InventoryReportDetailsScreen::emptyState()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *empty = _EmptyStateCard(tx(u"لا توجد منتجات لهذا تقرير الجرد.", u"No products found for this inventory report.",
                                        u"Bu envanter raporu için ürün bulunamadı."),
                                     nullptr);
    column->addWidget(new FirstSyncGate(empty, false, true, box));
    column->addStretch(1);
    return box;
}

// Without a forced rebuild, an existing desktop table is only given new rows and options. In the
// other cases the content is cleared and built again, which also covers the first lines after
// loading and the step between the two layouts.
void _InventoryReportDetailsScreen::renderLines(bool rebuild)
{
    if (!content_)
        return;
    const bool desktop = Responsive::isDesktop(this);
    // While loading, the filter is not run, so its caches are first built from the loaded lines.
    const QList<int> shown = loading_ ? QList<int>() : _filteredIndexes();
    if (!rebuild && table_ && desktop && desktop_ && error_.isEmpty()) {
        // A search on the desktop keeps its table: with no line left it is hidden behind the
        // empty state and comes back with the next match, not made and laid out anew.
        shownLines_ = shown;
        // shownLines_ and the source must change together: the click handler stays connected and
        // turns a table row into a line through shownLines_.
        table_->setRowSourceAndOptions(tableSourceOf(shown), tableOptions());
        const bool none = shown.isEmpty();
        // The empty state is made at the first search without a match; after that it and the table
        // only take turns being visible.
        if (none && !empty_) {
            empty_ = emptyState();
            content_->addWidget(empty_, 1);
        }
        if (empty_)
            empty_->setVisible(none);
        table_->setVisible(!none);
        return;
    }
    // The pointers are reset right after the clearing and before the early returns, since they
    // refer to widgets of the old content and the quick path and resizeEvent() test table_.
    clearLayout(content_);
    desktop_ = desktop;
    table_ = nullptr;
    empty_ = nullptr;
    cards_ = nullptr;
    cardsModel_ = nullptr;
    if (loading_) {
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("inventory_details_loading"));
        // A range of 0 to 0 makes the bar show activity without a measure.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        content_->addWidget(bar);
        content_->addStretch(1);
        return;
    }
    // There is no return here: after a failed load no lines are held, so the empty state follows
    // below the message.
    if (!error_.isEmpty()) {
        auto *error = new QLabel(error_, this);
        error->setObjectName(QStringLiteral("inventory_details_error"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: #EF4444;"));
        content_->addWidget(error);
    }
    shownLines_ = shown;
    // No table is made here, so table_ stays null and the next search with a match takes the full
    // way to build one.
    if (shown.isEmpty()) {
        empty_ = emptyState();
        content_->addWidget(empty_, 1);
        return;
    }
    QPointer<_InventoryReportDetailsScreen> self(this);
    if (desktop_) {
        table_ = new POSCompactTable(this);
        table_->setRowSourceAndOptions(tableSourceOf(shown), tableOptions());
        table_->setObjectName(QStringLiteral("inventory_details_table"));
        const int actions = table_->model()->actionsColumn();
        // The view does not take over a delegate set for a column, so the view is made its parent
        // to delete it.
        table_->view()->setItemDelegateForColumn(actions, new RowActionDelegate(table_->view()));
        connect(table_->view(), &QTableView::clicked, this, [self](const QModelIndex &index) {
            if (!self || !self->table_ || index.column() != self->table_->model()->actionsColumn())
                return;
            // Sorting can move the rows, so the view's row is first turned into its place in the
            // source, which then indexes shownLines_. The range is checked before the lookup.
            const int d = self->table_->model()->dataRowAt(index.row());
            if (d >= 0 && d < self->shownLines_.size())
                self->_showProductDetails(self->_products.at(self->shownLines_.at(d)));
        });
        content_->addWidget(table_, 1);
        return;
    }
    const QStringList visible = _visibleColumns();
    cardsModel_ = new QStandardItemModel(this);
    const QList<TableRow> &cells = cachedCells();
    for (int i : shown) {
        QStringList lines;
        // The name is the card's title and the storage is left out; the other cells go in as label
        // and value when their column is visible.
        for (const QVariantMap &cell : cells.at(i)) {
            const QString label = cell.value(QStringLiteral("label")).toString();
            if (label != tItemName() && label != tStorage() && visible.contains(label))
                lines << label << cell.value(QStringLiteral("value")).toString();
        }
        auto *item = new QStandardItem;
        item->setData(dash(_products.at(i).productName), TitleRole);
        item->setData(lines, LinesRole);
        item->setEditable(false);
        cardsModel_->appendRow(item);
    }
    cards_ = new QListView(this);
    cards_->setObjectName(QStringLiteral("inventory_details_cards"));
    cards_->setModel(cardsModel_);
    cards_->setItemDelegate(new InventoryLineDelegate(cards_));
    cards_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because each line yields the same labels and the visible columns apply to all of them,
    // so the cards have equal heights. Leaving out a pair for single lines, such as an empty
    // value, would break this.
    cards_->setUniformItemSizes(true);
    cards_->setFrameShape(QFrame::NoFrame);
    cards_->viewport()->setCursor(Qt::PointingHandCursor);
    // The cards are appended in the order of shown and are not sorted, so the row number indexes
    // shownLines_ directly.
    connect(cards_, &QListView::clicked, this, [self](const QModelIndex &index) {
        if (self && index.row() < self->shownLines_.size())
            self->_showProductDetails(self->_products.at(self->shownLines_.at(index.row())));
    });
    content_->addWidget(cards_, 1);
}

// The details do not follow the chosen columns: everything is listed, storage included, and only
// the cost price depends on the right.
QList<QPair<QString, QList<QPair<QString, QString>>>> _InventoryReportDetailsScreen::detailCards(const InventoryReportProductModel &line) const
{
    using S = InventoryReportsScreen;
    QList<QPair<QString, QString>> basic{{tItemName(), line.productName}, {tStorage(), storageText(line)}};
    if (_canViewCostPrices)
        basic.append({tCostPrice(), S::_formatMoney(line.costPrice)});
    basic.append({tSystemQuantity(), S::_formatQuantity(line.productsCount)});
    basic.append({tActualTotal(), S::_formatQuantity(line.productsCountInStock)});
    basic.append({tBoxes(), QString::number(line.productPacksCount)});
    basic.append({tStrips(), QString::number(line.productStripsCount)});
    basic.append({tPills(), QString::number(line.productPillsCount)});
    const QList<QPair<QString, QString>> financial{{tDifference(), S::_formatQuantity(line.difference)},
                                                  {tDifferenceCost(), S::_formatMoney(line.differenceCost)},
                                                  {tEmployee(), dash(line.employeeNames)},
                                                  {tAdded(), S::_formatDate(line.createdAt)},
                                                  {tExpiry(), S::_formatDate(line.expireDate)}};
    return {{tx(u"المعلومات الأساسية", u"Basic Info", u"Temel Bilgiler"), basic},
            {tx(u"معلومات الماليّة", u"Financial Info", u"Finansal Bilgiler"), financial}};
}

void _InventoryReportDetailsScreen::_showProductDetails(const InventoryReportProductModel &line)
{
    // The texts are copied before the sheet opens, so it does not depend on the line, which is a
    // reference into _products.
    const auto cards = detailCards(line);
    const QString name = line.productName;
    AppSheet::Options options;
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.cornerRadius = 28;
    options.draggable = DraggableSheetSizes{0.74, 0.3, 1.0};
    // The function builds the content for either form; outside a sheet it adds a close button to
    // the header.
    AppSheet::open(this, [cards, name](bool inSheet) -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("inventory_line_details"));
        QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
        column->setContentsMargins(20, 20, 20, 24);
        QHBoxLayout *top = AppSheet::headerRow();
        auto *title = new QLabel(name, panel);
        title->setObjectName(QStringLiteral("inventory_line_details_title"));
        title->setStyleSheet(QStringLiteral("color: #0277BF; font-weight: bold; font-size: 18px;"));
        top->addWidget(title, 1);
        if (!inSheet)
            top->addWidget(AppSheet::closeButton(QString(), panel));
        column->addLayout(top);
        for (const auto &[cardTitle, rows] : cards) {
            auto *card = new QFrame(panel);
            card->setObjectName(QStringLiteral("inventory_details_card"));
            // The selector names this frame, because QLabel is a QFrame too and a plain QFrame
            // rule would put a border around each label inside.
            card->setStyleSheet(QStringLiteral("QFrame#inventory_details_card { border: 1px solid rgba(0,0,0,30); border-radius: 14px; }"));
            auto *lines = new QVBoxLayout(card);
            auto *heading = new QLabel(cardTitle, card);
            heading->setStyleSheet(QStringLiteral("color: #0277BF; font-weight: bold; font-size: 16px; border: none;"));
            lines->addWidget(heading);
            for (const auto &[label, value] : rows)
                lines->addWidget(_CardValueRow(label, value, card));
            column->addWidget(card);
        }
        column->addStretch(1);
        return panel;
    }, options);
}

// Exports the lines the search leaves, in the order of _products; sorting in the table has no
// effect on it. Full rows are collected first, then filterExportData() cuts titles and values by
// the same selection.
ReportExportJob _InventoryReportDetailsScreen::exportJob() const
{
    QList<QStringList> rows;
    const QList<TableRow> &cells = cachedCells();
    for (int i : _filteredIndexes()) {
        QStringList values;
        for (const QVariantMap &cell : cells.at(i))
            values << cell.value(QStringLiteral("value")).toString();
        rows << values;
    }
    const auto cut = ReportColumnUtils::filterExportData(_tableColumns(), rows, _selectedColumns);
    return {QStringLiteral("inventory_report_") + card_.stocktakingId, cut.first, cut.second, card_.title};
}

QCoro::Task<void> _InventoryReportDetailsScreen::_handleExport(QString kind)
{
    // The job is complete before the wait and stays in the coroutine, so a search or a column
    // choice made during the export does not alter it.
    const ReportExportJob job = exportJob();
    co_await runReportExport(this, kind, job);
}
