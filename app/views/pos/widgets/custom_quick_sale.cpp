/*
 * Shows numbered pages of product names as tiles, reports a tapped name to the caller, and lets
 * the user add names to the selected page or delete them. Stored pages are read at construction
 * behind a spinner and then edited in memory: _addProduct and _confirmDelete change pages_, mark
 * the page number in changed_ and call render. The destructor hands the marked pages to a detached
 * save, so closing the panel is what writes them. The add dialog gets its rows from
 * QuickSaleNamesModel, which filters the organization's product names and disables those already
 * on the page.
 */
#include "views/pos/widgets/custom_quick_sale.h"

#include "bindings/registry.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_number_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/session/session_context.h"
#include "views/sync/first_sync_gate.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Opens a layer without waiting for its answer.
template <typename T>
void openUnawaited(QCoro::Task<T> task, QObject *context)
{
    // The result is received and ignored. QCoro::connect needs an object to tie the callback to,
    // so the application stands in when there is no context.
    QCoro::connect(std::move(task), context ? context : QCoreApplication::instance(), [](const T &) {});
}

QString noResults() { return tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı"); }

// Width divided by height of a tile, so a smaller value makes taller tiles. Narrow grids get the
// lower ratios, which leaves wrapped names more lines.
double tileRatio(bool desktop, int width)
{
    if (desktop)
        return 4;
    if (width > 600)
        return 2;
    if (width > 400)
        return 1.6;
    return 1.3;
}

} // namespace

// --- QuickSaleNamesModel ---

QuickSaleNamesModel::QuickSaleNamesModel(QStringList names, QSet<QString> onPage, QObject *parent)
    : QAbstractListModel(parent), names_(std::move(names)), onPage_(std::move(onPage))
{
    // lower_ runs parallel to names_: the same position means the same name. Lowercasing once here
    // spares setFilter from doing it for the whole list at each keystroke.
    lower_.reserve(names_.size());
    for (const QString &n : names_)
        lower_.append(n.toLower());
    // An empty filter fills shown_ with all positions; without this call the model would start
    // with no rows.
    setFilter(QString());
}

int QuickSaleNamesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant QuickSaleNamesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    // A view row is a position in shown_, whose value is the position in names_. Going to names_
    // directly with the row would give the wrong name once a filter is set.
    const QString &name = names_.at(shown_[size_t(index.row())]);
    if (role == Qt::DisplayRole)
        return onPage_.contains(name) ? name + QStringLiteral("  ✓") : name;
    // The plain name without the check mark, which the display text may carry.
    if (role == Qt::UserRole)
        return name;
    return {};
}

Qt::ItemFlags QuickSaleNamesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A name already on the page shows its check mark and cannot be tapped.
    return onPage_.contains(nameAt(index.row())) ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Keeps the positions whose lowercased name contains the trimmed, lowercased text. With Soap, Milk
// and Oat milk, the text " MILK " leaves positions 1 and 2, so row 1 is Oat milk.
void QuickSaleNamesModel::setFilter(const QString &text)
{
    const QString needle = text.trimmed().toLower();
    // The rows change as a whole, so the view is told through a model reset; all edits of shown_
    // must stay between the begin and end calls.
    beginResetModel();
    shown_.clear();
    shown_.reserve(size_t(names_.size()));
    for (int i = 0; i < lower_.size(); ++i)
        if (needle.isEmpty() || lower_.at(i).contains(needle))
            shown_.push_back(i);
    endResetModel();
}

// Takes a row of the filtered list, not a position in names_, and returns an empty string when the
// row is out of range.
QString QuickSaleNamesModel::nameAt(int row) const
{
    if (row < 0 || row >= int(shown_.size()))
        return {};
    return names_.at(shown_[size_t(row)]);
}

// --- CustomQuickSale ---

QString CustomQuickSale::_orgId()
{
    // The pharmacy of the signed-in role, as the session publishes it.
    return currentOrganizationIdFromCache().value_or(QString()).trimmed();
}

// Collects the distinct product names in the order of their first appearance. Without a registry,
// a registered controller or a product list the result is empty, and the add dialog then shows its
// empty page.
QStringList CustomQuickSale::candidateNames()
{
    QStringList names;
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrganizationProductsController>())
        return names;
    const std::shared_ptr<const QList<OrganizationProductModel>> all =
        Registry::instance().get<OrganizationProductsController>().allProducts();
    if (!all)
        return names;
    QSet<QString> seen;
    seen.reserve(all->size());
    names.reserve(all->size());
    for (const OrganizationProductModel &p : *all) {
        // The comparison is exact: of Soap, Soap and soap, the first and the last are kept.
        if (p.name.isEmpty() || seen.contains(p.name))
            continue;
        seen.insert(p.name);
        names.append(p.name);
    }
    return names;
}

// Builds the spinner as stack page 0 and the body as page 1. An invalid panel colour is replaced
// by a fixed default, and the organization id is taken once here, so reading and saving use the
// same one.
CustomQuickSale::CustomQuickSale(QColor panelColour, OnSelected onSelected, QWidget *parent)
    : QWidget(parent), colour_(panelColour.isValid() ? panelColour : QColor::fromRgb(0x0277BF)),
      onSelected_(std::move(onSelected)), orgId_(_orgId()), pages_(QuickSalePages::emptyPages())
{
    setObjectName(QStringLiteral("custom_quick_sale"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *header = new AlertDialogHeader(tx(u"بيع سريع", u"Quick Sale", u"Hızlı Satış"), colour_, this);
    header->setObjectName(QStringLiteral("quick_sale_header"));
    col->addWidget(header);
    stack_ = new QStackedWidget(this);
    auto *spinner = new CustomLoadingWidget(40, colour_);
    stack_->addWidget(spinner);
    auto *body = new QWidget;
    auto *bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    chips_ = new QWidget(body);
    chips_->setObjectName(QStringLiteral("quick_sale_chips"));
    auto *chipRow = new QHBoxLayout(chips_);
    chipRow->setSpacing(6);
    chipRow->addStretch(1);
    for (int i = 1; i <= QuickSalePages::kPages; ++i) {
        CustomNumberWidget::Args a;
        a.text = QString::number(i);
        a.selectedColor = colour_;
        a.fontSize = 14;
        // Captures i by value, since the chip is tapped long after the loop has ended.
        a.onTap = [this, i] { selectPage(i); };
        auto *chip = new CustomNumberWidget(a, chips_);
        chip->setObjectName(QStringLiteral("quick_sale_chip_%1").arg(i));
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    bodyCol->addWidget(chips_);
    grid_ = new QWidget(body);
    grid_->setObjectName(QStringLiteral("quick_sale_grid"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setSpacing(8);
    bodyCol->addWidget(grid_);
    bodyCol->addStretch(1);
    stack_->addWidget(body);
    col->addWidget(stack_, 1);
    setMinimumWidth(360);
    // Must stay last. A QCoro task starts running at once, and with an empty organization id it
    // reaches render without waiting, so the stack, chips and grid have to exist already.
    startDetached(_loadInitialData(), this);
}

CustomQuickSale::~CustomQuickSale() { _saveToDb(); }

void CustomQuickSale::open(QWidget *context, QColor panelColour, OnSelected onSelected)
{
    // The panel is created without a parent and handed to the scroll area that is shown as the
    // sheet.
    auto *panel = new CustomQuickSale(panelColour, std::move(onSelected));
    auto *scroll = new SheetScrollArea(panel);
    openUnawaited(CustomAlertMixin::showAlert(context, scroll), context);
}

QCoro::Task<void> CustomQuickSale::_loadInitialData()
{
    // The panel can be closed while the stored pages are being read, so self is checked before any
    // member is touched after the wait.
    QPointer<CustomQuickSale> self(this);
    const QString org = orgId_;
    if (!org.isEmpty()) {
        QuickSalePages::Pages read = QuickSalePages::emptyPages();
        try {
            const QString stored = co_await QuickSalePages::readStored(org);
            // Stored content is laid over a local set of empty pages, and pages_ is replaced after
            // that has succeeded. If reading or overlaying throws, pages_ keeps the empty pages
            // from the constructor.
            QuickSalePages::overlay(read, stored);
            if (self)
                pages_ = read;
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("[CustomQuickSale] _loadInitialData error: ") + QString::fromUtf8(e.what());
        }
    }
    if (!self)
        co_return;
    // Reached after a failed read and with an empty organization id too, so the spinner does not
    // stay up in those cases.
    loading_ = false;
    stack_->setCurrentIndex(1);
    render();
}

// Copies the changed pages out of the panel and saves those alone; unchanged pages are not passed
// on. Nothing is written when no page is marked or there is no organization id.
void CustomQuickSale::_saveToDb()
{
    if (changed_.isEmpty() || orgId_.isEmpty())
        return;
    QuickSalePages::Pages changed;
    for (int page : std::as_const(changed_))
        changed.insert(page, pages_.value(page));
    // Cleared once the copies are taken, so a further call without new edits has nothing to save.
    changed_.clear();
    // Runs after the panel is gone; errors are not shown.
    startDetached([](QString org, QuickSalePages::Pages pages) -> QCoro::Task<void> {
        try {
            co_await QuickSalePages::saveChanged(std::move(org), std::move(pages));
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("[CustomQuickSale] _saveToDb error: ") + QString::fromUtf8(e.what());
        }
    }(orgId_, changed));
}

int CustomQuickSale::columns() const { return Responsive::isDesktop(this) ? 4 : 3; }

void CustomQuickSale::selectPage(int page)
{
    selectedPage_ = page;
    render();
}

void CustomQuickSale::_addProduct(const QString &name)
{
    QStringList &page = pages_[selectedPage_];
    // A name the page refuses changes nothing, so the page is not marked for saving and the grid
    // is not rebuilt.
    if (!QuickSalePages::add(page, name))
        return;
    changed_.insert(selectedPage_);
    render();
}

// Rebuilds the whole grid from the selected page and updates which chip is selected. Call it after
// a change of selectedPage_ or of that page's names, because the tiles hold copies of the names.
void CustomQuickSale::render()
{
    for (CustomNumberWidget *chip : chips_->findChildren<CustomNumberWidget *>()) {
        CustomNumberWidget::Args a = chip->args();
        a.isSelected = chip->text() == QString::number(selectedPage_);
        chip->setArgs(a);
    }
    while (QLayoutItem *item = gridLayout_->takeAt(0)) {
        // takeAt hands over the layout item, which is deleted here, but not its widget. The widget
        // goes through deleteLater because a rebuild may be started from a handler that is still
        // running in it.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const int cols = columns();
    // A grid that has not been laid out yet reports a small default width, so 360 is the least
    // that is used. With 3 columns and ratio 1.3 that gives (360 / 3 - 8) / 1.3, a tile height of
    // 86.
    const int width = qMax(grid_->width(), 360);
    const int tileHeight = int((width / cols - 8) / tileRatio(Responsive::isDesktop(this), width));
    const QStringList names = pages_.value(selectedPage_);
    const QString text = isDarkMode() ? QStringLiteral("#181D25") : QStringLiteral("white");
    int index = 0;
    for (const QString &name : names) {
        auto *label = new QLabel(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;").arg(text));
        const QString chosen = name;
        QPointer<CustomQuickSale> self(this);
        auto *tile = new AppTappable(
            label,
            [self, chosen] {
                if (!self)
                    return;
                // Copied before the layer is closed, so the callback is not read through the panel
                // afterwards. The sheet is closed first and the name reported second.
                const OnSelected action = self->onSelected_;
                ModalLayer::close(self);
                if (action)
                    action(chosen);
            },
            [self, chosen] {
                if (self)
                    startDetached(self->_confirmDelete(chosen), self);
            },
            grid_);
        tile->setObjectName(QStringLiteral("quick_sale_tile"));
        tile->setProperty("name", name);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("AppTappable { background: %1; border-radius: 10px; }").arg(colour_.name()));
        // The floor of 40 takes effect on a narrow desktop grid: 4 columns at width 360 give 82 /
        // 4, which is only 20.
        tile->setFixedHeight(qMax(tileHeight, 40));
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        gridLayout_->addWidget(tile, index / cols, index % cols);
        ++index;
    }
    // The add tile takes the cell after the last name and disappears once the page is full.
    if (names.size() < QuickSalePages::kMaxNames) {
        auto *plus = new QLabel(QStringLiteral("+"));
        plus->setAlignment(Qt::AlignCenter);
        plus->setStyleSheet(QStringLiteral("color: %1; font-size: 24px;").arg(colour_.name()));
        QPointer<CustomQuickSale> self(this);
        auto *add = new AppTappable(plus, [self] {
            if (self)
                startDetached(self->_showAddProductDialog(), self);
        }, {}, grid_);
        add->setObjectName(QStringLiteral("quick_sale_add_tile"));
        add->setAttribute(Qt::WA_StyledBackground);
        add->setStyleSheet(QStringLiteral("AppTappable { background: palette(base); border: 1px solid %1; border-radius: 10px; }")
                               .arg(isDarkMode() ? QStringLiteral("#1F252F") : QStringLiteral("#F4F4F4")));
        add->setFixedHeight(qMax(tileHeight, 40));
        gridLayout_->addWidget(add, index / cols, index % cols);
    }
    // Equal stretch keeps the columns the same width even when a row has fewer tiles than columns.
    for (int c = 0; c < cols; ++c)
        gridLayout_->setColumnStretch(c, 1);
}

QWidget *CustomQuickSale::_buildAddDialog()
{
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("quick_sale_add_dialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(QStringLiteral("#quick_sale_add_dialog { background: palette(base); border-radius: 12px; }"));
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(new AlertDialogHeader(tx(u"اختر الصنف", u"Select item", u"Ürün Seç"), colour_, dialog));
    auto *search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("quick_sale_search"));
    search->setPlaceholderText(QStringLiteral("🔍 ") + tx(u"بحث", u"Search", u"Ara"));
    col->addWidget(search);
    const QStringList page = pages_.value(selectedPage_);
    // The names and the page's content are copied in when the dialog is built, so later changes to
    // either do not reach an open dialog. The dialog owns the model.
    auto *model = new QuickSaleNamesModel(candidateNames(), QSet<QString>(page.begin(), page.end()), dialog);
    auto *area = new QStackedWidget(dialog);
    area->setFixedHeight(400);
    auto *list = new QListView(area);
    list->setObjectName(QStringLiteral("quick_sale_names"));
    list->setUniformItemSizes(true);
    list->setModel(model);
    area->addWidget(list);
    auto *empty = new QLabel(noResults());
    empty->setObjectName(QStringLiteral("quick_sale_no_results"));
    empty->setAlignment(Qt::AlignCenter);
    area->addWidget(new FirstSyncGate(empty, true, true));
    // Chooses between the list at index 0 and the empty page at index 1. It reads the row count,
    // so it has to run after setFilter, not before.
    const auto refresh = [model, area] { area->setCurrentIndex(model->rowCount() > 0 ? 0 : 1); };
    refresh();
    connect(search, &QLineEdit::textChanged, dialog, [model, refresh](const QString &text) {
        model->setFilter(text);
        refresh();
    });
    QPointer<CustomQuickSale> self(this);
    connect(list, &QListView::clicked, dialog, [self, model, dialog](const QModelIndex &index) {
        // Checks the flags itself instead of relying on the view to ignore disabled rows, so a
        // click on a name already on the page neither adds it nor closes the dialog.
        if (!(model->flags(index) & Qt::ItemIsEnabled))
            return;
        const QString name = model->nameAt(index.row());
        if (self)
            self->_addProduct(name);
        ModalLayer::close(dialog);
    });
    col->addWidget(area);
    return dialog;
}

QCoro::Task<void> CustomQuickSale::_showAddProductDialog()
{
    ModalLayer::Options options;
    options.maxWidth = 520;
    options.margins = QMargins(24, 24, 24, 24);
    QWidget *dialog = _buildAddDialog();
    co_await ModalLayer::open(this, dialog, options);
}

// The name is taken by value because the coroutine still needs it after the dialog has been
// answered, when the tile that supplied it may be gone.
QCoro::Task<void> CustomQuickSale::_confirmDelete(QString name)
{
    QPointer<CustomQuickSale> self(this);
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("quick_sale_delete_dialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(QStringLiteral("#quick_sale_delete_dialog { background: palette(base); border-radius: 12px; }"));
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(tx(u"حذف", u"Delete", u"Sil"), dialog);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    auto *text = new QLabel(tx(u"هل أنت متأكد من حذف اليوم؟", u"Are you sure you want to delete the day?",
                               u"Günü silmek istediğinizden emin misiniz?") +
                                QStringLiteral("\n") + name,
                            dialog);
    text->setObjectName(QStringLiteral("quick_sale_delete_text"));
    text->setWordWrap(true);
    col->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tx(u"الغاء", u"Cancel", u"İptal"), dialog);
    cancel->setObjectName(QStringLiteral("quick_sale_delete_cancel"));
    auto *remove = new QPushButton(tx(u"حذف", u"Delete", u"Sil"), dialog);
    remove->setObjectName(QStringLiteral("quick_sale_delete_confirm"));
    remove->setStyleSheet(QStringLiteral("color: #F75555;"));
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    col->addLayout(buttons);
    // The two buttons close the layer with false or true, which becomes the answer awaited below.
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { ModalLayer::close(dialog, false); });
    connect(remove, &QPushButton::clicked, dialog, [dialog] { ModalLayer::close(dialog, true); });
    ModalLayer::Options options;
    options.maxWidth = 420;
    options.margins = QMargins(24, 24, 24, 24);
    const QVariant answer = co_await ModalLayer::open(this, dialog, options);
    // An answer without a value converts to false, so only an explicit confirmation deletes. self
    // comes first, as the panel may have gone during the wait.
    if (!self || !answer.toBool())
        co_return;
    // removeAll returns how many entries went; with zero the page is unchanged and is neither
    // marked nor redrawn.
    if (pages_[selectedPage_].removeAll(name) > 0) {
        changed_.insert(selectedPage_);
        render();
    }
}
