#include "views/categories/screens/categories_screen.h"

#include "views/categories/widgets/catalogue_style.h"

#include "bindings/registry.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/detach.h"
#include "core/utils/display_cost.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/search_with_scanner.h"
#include "services/auth/auth_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/categories/widgets/catalogue_overlays.h"
#include "views/categories/widgets/pending_review_sheet.h"
#include "views/categories/widgets/product_card.h"
#include "views/categories/widgets/product_details_bottom_sheet.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/sync/first_sync_gate.h"

#include <syncdb/database.h>

#include <QDebug>

#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

PurchasingItemsService *purchasingItems()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PurchasingItemsService>())
        return nullptr;
    return &Registry::instance().get<PurchasingItemsService>();
}

std::optional<QString> organizationId()
{
    std::optional<QString> id = currentOrganizationIdFromCache();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

QWidget *spinner(QWidget *parent, const QString &objectName, QColor color, int size = 36)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName);
    auto *h = new QHBoxLayout(holder);
    auto *bar = new QProgressBar(holder);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size + 12, 6);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(color.name()));
    h->addStretch();
    h->addWidget(bar);
    h->addStretch();
    return holder;
}

bool allDigits(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(code).hasMatch();
}

// The edit dialog's save: true when the change went to review, false when saved outright; a
// failure reaches the dialog as an error with its message.
QCoro::Task<bool> submitEdit(PurchasingItemsService *service, CreatePendingProductInput edited, CreatePendingProductInput loaded,
                             QString organizationId, QString productId)
{
    const Result<ProductEditOutcome> outcome =
        co_await service->updatePendingProduct(std::move(edited), std::move(loaded), organizationId, productId);
    if (outcome.isLeft())
        throw std::runtime_error(outcome.failure().message().toStdString());
    co_return outcome.value() == ProductEditOutcome::queuedForReview;
}

} // namespace

QString catalogExportCostText(const OrganizationProduct &p)
{
    const std::optional<double> cost = firstPositiveCost({p.avgCostPrice, p.costPrice, p.lastPurchaseCost});
    return cost ? CurrencyHelper::formatAmount(*cost) : QStringLiteral("-");
}

// ---- EmptyProductsState --------------------------------------------------------------------------

EmptyProductsState::EmptyProductsState(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("catalog_empty"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    const bool barcodeMiss = args.source == ProductSearchSource::barcode && !args.fromTextSearch;
    QLabel *icon = catalogLabel(args.isFiltered ? QStringLiteral("🔍") : QStringLiteral("📦"), 100, QFont::Normal,
                             ColorsManager::grayLight400(), content);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel *title = catalogLabel(args.isFiltered ? catalogArEn(u"لم يتم العثور على منتجات", u"No products found")
                                              : catalogArEn(u"لا توجد منتجات بعد", u"No products yet"),
                              20, QFont::Bold, ColorsManager::blackLight900(), content);
    title->setObjectName(QStringLiteral("catalog_empty_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    const QString subtitleText =
        barcodeMiss ? tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                         u"Barkod bulunamadı — onaylamak için isimle arayın")
        : args.isFiltered ? catalogArEn(u"حاول تعديل البحث أو الفلاتر", u"Try adjusting your search or filters")
                          : catalogArEn(u"ابدأ بإضافة أول منتج", u"Start by adding your first product");
    QLabel *subtitle = catalogLabel(subtitleText, 14, QFont::Normal, ColorsManager::grayLight400(), content);
    subtitle->setObjectName(QStringLiteral("catalog_empty_subtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    if (args.onAdd && !barcodeMiss) {
        CustomButton::Args b;
        b.text = args.addLabel;
        b.onTap = args.onAdd;
        b.prefixIcon = QStringLiteral("add");
        auto *add = new CustomButton(b, content);
        add->setObjectName(QStringLiteral("catalog_empty_add"));
        add->setMaximumWidth(320);
        column->addWidget(add, 0, Qt::AlignCenter);
    }
    if (args.onClear) {
        auto *clear = new QToolButton(content);
        clear->setObjectName(QStringLiteral("catalog_empty_clear"));
        clear->setText(QStringLiteral("✕ ") + tx(u"مسح", u"Clear", u"Temizle"));
        clear->setAutoRaise(true);
        auto onClear = args.onClear;
        connect(clear, &QToolButton::clicked, content, [onClear] { onClear(); });
        column->addWidget(clear, 0, Qt::AlignCenter);
    }
    // Strict: until the first download is whole the sync panel stands in its place.
    outer->addWidget(new FirstSyncGate(content, false, true, this));
}

// ---- replaceable parts ---------------------------------------------------------------------------

CategoriesScreen::Exporter &CategoriesScreen::exporter()
{
    static Exporter e;
    return e;
}

CategoriesScreen::ScannerOpener &CategoriesScreen::scannerOpener()
{
    static ScannerOpener open = [](QWidget *context) { return BarcodeScannerScreen::open(context); };
    return open;
}

CategoriesScreen::Confirm &CategoriesScreen::confirmCreate()
{
    static Confirm confirm = [](QWidget *context) { return confirmCreateNewProduct(context); };
    return confirm;
}

CategoriesScreen::CreateDialog &CategoriesScreen::createDialog()
{
    static CreateDialog open = [](QWidget *context, AddProductDialogParams params,
                                  AddProductDialog<PurchaseSearchProductModel>::OnSubmit onSubmit) {
        return AddProductDialog<PurchaseSearchProductModel>::show(context, std::move(params), std::move(onSubmit));
    };
    return open;
}

CategoriesScreen::EditDialog &CategoriesScreen::editDialog()
{
    static EditDialog open = [](QWidget *context, AddProductDialogParams params, AddProductDialog<bool>::OnSubmit onSubmit) {
        return AddProductDialog<bool>::show(context, std::move(params), std::move(onSubmit));
    };
    return open;
}

// ---- construction and lifetime -------------------------------------------------------------------

CategoriesScreen::CategoriesScreen(OrganizationProductsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("/categories_screen"));
    const bool desktop = Responsive::isDesktop(parent ? parent : this);
    const int side = desktop ? 32 : 16;
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(side, 12, side, 8);
    column->setSpacing(8);

    // Title row: the title, then filter, sort and (with the right to export) print.
    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(page);
    title_->setObjectName(QStringLiteral("catalog_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(22);
    title_->setFont(big);
    titleRow->addWidget(title_, 1);
    refreshButton_ = new QToolButton(page);
    refreshButton_->setObjectName(QStringLiteral("catalog_refresh"));
    refreshButton_->setText(QStringLiteral("⟳"));
    refreshButton_->setMinimumHeight(36);
    connect(refreshButton_, &QToolButton::clicked, this, [this] { startDetached(_refresh(), this); });
    titleRow->addWidget(refreshButton_);
    filterButton_ = FilterOverlayWidget::buildButton(page, controller_, [this] { _toggleFilterOverlay(); });
    titleRow->addWidget(filterButton_);
    sortButton_ = SortOverlayWidget::buildButton(page, [this] { _toggleSortOverlay(); });
    titleRow->addWidget(sortButton_);
    printButton_ = PrintOverlayWidget::buildButton(page, [this] { _togglePrintOverlay(); });
    printButton_->setVisible(false);
    titleRow->addWidget(printButton_);
    column->addLayout(titleRow);

    SearchWithScanner::Args searchArgs;
    searchArgs.hint = tx(u"ابحث عن الصنف", u"Search category", u"Kategori ara");
    searchArgs.onScan = [this] { startDetached(_onBarcodeScanned(), this); };
    searchArgs.onAdd = [this] { startDetached(_onAddButtonTap(), this); };
    search_ = new SearchWithScanner(searchArgs, page);
    search_->setObjectName(QStringLiteral("catalog_search"));
    search_->field()->setObjectName(QStringLiteral("catalog_search_field"));
    column->addWidget(search_);

    chipsHolder_ = new QVBoxLayout;
    chipsHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(chipsHolder_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_, 1);

    // Every complete scanner burst goes to the scan flow, whatever holds the focus.
    auto *wedge = new BarcodeWedgeScope(page, [this](const QString &code) { startDetached(_handleScannedCode(code), this); }, true, this);
    wedge->setObjectName(QStringLiteral("catalog_wedge"));
    root->addWidget(wedge);

    retranslate();
    // initState, in order: the operator gates, the list listener, the watch after the first frame,
    // the multi-storage flag, the search listener.
    startOperatorScopedGates(this);
    if (controller_)
        connect(controller_, &OrganizationProductsController::refresh, this, [this] { render(); });
    QTimer::singleShot(0, this, [this] {
        try {
            if (controller_)
                controller_->startWatchingProducts();
            startDetached(_refreshAwaitingReview(), this);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error starting product watch: ") + QString::fromUtf8(e.what());
        }
    });
    _subscribeToMultiStorageFlag();
    connect(search_->field(), &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    render();
}

CategoriesScreen::~CategoriesScreen()
{
    debouncer_.dispose();
    if (flagWatch_)
        flagWatch_->deleteLater();
    _removeFilterOverlay();
    _removeSortOverlay();
    _removePrintOverlay();
    try {
        if (controller_)
            controller_->clearScannedProducts();
    } catch (...) {
    }
    stopOperatorScopedGates();
}

void CategoriesScreen::readRoleGates()
{
    AuthService *auth = authService();
    _canExport = auth && auth->hasPermission(QStringLiteral("item_reports_export"));
    if (printButton_)
        printButton_->setVisible(_canExport);
    if (!_canExport)
        _removePrintOverlay();
}

void CategoriesScreen::retranslate()
{
    title_->setText(tx(u"الأصناف", u"Categories", u"Kategoriler"));
    search_->field()->setPlaceholderText(tx(u"ابحث عن الصنف", u"Search category", u"Kategori ara"));
    const bool desktop = Responsive::isDesktop(this);
    const QString print = tx(u"طباعة", u"Print", u"Yazdır");
    printButton_->setText(desktop ? QStringLiteral("🖨 ") + print : QStringLiteral("🖨"));
    // The filter and sort labels are the same English words in every language; on desktop only.
    filterButton_->setText(desktop ? QStringLiteral("⧩ Filter") : QStringLiteral("⧩"));
    sortButton_->setText(desktop ? QStringLiteral("⇅ Sort") : QStringLiteral("⇅"));
    printButton_->setToolTip(print);
    refreshButton_->setToolTip(tx(u"تحديث", u"Refresh", u"Yenile"));
}

void CategoriesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        if (title_)
            retranslate();
        cardsDirty_ = true;
        mode_ = None;
        render();
    }
    QWidget::changeEvent(event);
}

void CategoriesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    retranslate(); // the buttons' labels follow the window's size class
}

MyTextField *CategoriesScreen::searchField() const { return search_->field(); }

void CategoriesScreen::clearSearchField() { search_->field()->clear(); }

void CategoriesScreen::focusSearchField() { search_->field()->setFocus(Qt::OtherFocusReason); }

// ---- rendering -----------------------------------------------------------------------------------

void CategoriesScreen::clearBody()
{
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = nullptr;
    scroll_ = nullptr;
    cards_ = nullptr;
    stats_ = nullptr;
    footer_ = nullptr;
    shownIds_.clear();
    builtCount_ = 0;
    ++buildGeneration_;
}

void CategoriesScreen::render()
{
    if (!controller_)
        return;
    const OrganizationProductsController &c = *controller_;
    FilterOverlayWidget::paintButton(filterButton_, controller_);

    // The active filter chips, rebuilt with the screen.
    if (chips_) {
        chips_->hide();
        chips_->deleteLater();
    }
    chips_ = new _ActiveFilterChips(controller_, 0, this);
    chipsHolder_->addWidget(chips_);

    Mode mode;
    if (!c.scannedProducts.isEmpty() || c.isScanning || !c.scannedCode.isEmpty())
        mode = Scan;
    else if (c.isLoading && c.displayedProducts.isEmpty())
        mode = Loading;
    else if (!c.errorMessage.isEmpty() && c.displayedProducts.isEmpty())
        mode = Error;
    else if (!c.displayedProducts.isEmpty())
        mode = List;
    else
        mode = Empty;

    if (mode == List && mode_ == List) {
        renderList();
        return;
    }
    if (mode == mode_ && mode == Loading)
        return;
    clearBody();
    mode_ = mode;
    switch (mode) {
    case Scan:
        current_ = buildScanResultsView();
        break;
    case Loading:
        current_ = spinner(this, QStringLiteral("catalog_loading"), QColor::fromRgba(0xFF0277BF));
        break;
    case Error: {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("catalog_error"));
        auto *col = new QVBoxLayout(box);
        col->setAlignment(Qt::AlignCenter);
        QLabel *icon = catalogLabel(QStringLiteral("⚠"), 64, QFont::Normal, QColor::fromRgba(0xFFF75555), box);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        QLabel *title = catalogLabel(somethingWentWrong(), 18, QFont::Bold, ColorsManager::blackLight900(), box);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *message = catalogLabel(c.errorMessage, 14, QFont::Normal, ColorsManager::grayLight400(), box);
        message->setObjectName(QStringLiteral("catalog_error_text"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        col->addWidget(message);
        auto *retry = new QToolButton(box);
        retry->setObjectName(QStringLiteral("catalog_retry"));
        retry->setText(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"));
        connect(retry, &QToolButton::clicked, this, [this] {
            if (controller_)
                controller_->startWatchingProducts();
        });
        col->addWidget(retry, 0, Qt::AlignCenter);
        current_ = box;
        break;
    }
    case List: {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("catalog_list"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(scroll_);
        inner->setStyleSheet(ProductCard::styleSheet());
        cards_ = new QVBoxLayout(inner);
        cards_->setContentsMargins(0, 0, 0, 0);
        cards_->setSpacing(Responsive::isDesktop(this) ? 4 : 12);
        cards_->addStretch();
        scroll_->setWidget(inner);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScroll(); });
        current_ = scroll_;
        renderList();
        break;
    }
    case Empty:
        current_ = buildEmptyState();
        break;
    case None:
        break;
    }
    if (current_)
        body_->addWidget(current_);
}

QWidget *CategoriesScreen::cardFor(const OrganizationProductModel &product, QWidget *parent)
{
    QPointer<CategoriesScreen> self(this);
    ProductCard::Args args;
    args.product = product;
    args.onEdit = [self, product] {
        if (self)
            startDetached(self->_openEditProductDialog(product), self);
    };
    args.onTap = [self, product] {
        if (!self)
            return;
        ProductDetailsBottomSheet::show(self, product, [self, product] {
            if (self)
                startDetached(self->_openEditProductDialog(product), self);
        });
    };
    args.stockBreakdownAllowed = _multiStorageEnabled;
    args.awaitingReview = _awaitingReviewIds.contains(product.productId);
    args.onPendingReview = [self, product] {
        if (self)
            startDetached(self->_showPendingReview(product), self);
    };
    return new ProductCard(std::move(args), parent);
}

void CategoriesScreen::renderList()
{
    const OrganizationProductsController &c = *controller_;
    QWidget *inner = scroll_->widget();
    inner->setUpdatesEnabled(false);

    // The statistics panel leads the list and follows every update.
    if (stats_) {
        cards_->removeWidget(stats_);
        stats_->deleteLater();
    }
    ProductStatsWidget::Args s;
    s.totalCount = c.totalCount;
    s.lowStockCount = c.lowStockCount;
    s.expiringCount = c.expiringCount;
    s.outOfStockCount = c.outOfStockCount;
    s.totalValue = c.totalValue;
    s.lowStockActive = c.lowStockFilter;
    s.expiringActive = c.expiringSoonFilter;
    s.outOfStockActive = c.outOfStockFilter;
    QPointer<OrganizationProductsController> ctl = controller_;
    s.onLowStock = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("lowStock")); };
    s.onExpiringSoon = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("expiringSoon")); };
    s.onOutOfStock = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("outOfStock")); };
    stats_ = new ProductStatsWidget(s, inner);
    cards_->insertWidget(0, stats_);

    QStringList ids;
    ids.reserve(c.displayedProducts.size());
    for (const OrganizationProductModel &p : c.displayedProducts)
        ids << p.id + QLatin1Char('|') + p.updatedAt.toString(Qt::ISODateWithMs) + QLatin1Char('|') +
                   QString::number(p.quantity.value_or(0), 'g', 12);
    // A further window only appends; anything else draws the cards again.
    bool appendOnly = !cardsDirty_ && ids.size() >= shownIds_.size();
    for (int i = 0; appendOnly && i < shownIds_.size(); ++i)
        appendOnly = ids.at(i) == shownIds_.at(i);
    if (footer_) {
        cards_->removeWidget(footer_);
        footer_->deleteLater();
        footer_ = nullptr;
    }
    if (!appendOnly) {
        // Keep the stats (index 0) and the closing stretch.
        while (cards_->count() > 2) {
            QLayoutItem *item = cards_->takeAt(1);
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        shownIds_.clear();
        builtCount_ = 0;
        ++buildGeneration_;
        cardsDirty_ = false;
    }
    // A grown window appends its rows at once; a rebuilt list comes a few cards per turn.
    const bool grown = appendOnly && builtCount_ > 0 && builtCount_ == shownIds_.size();
    shownIds_ = ids;
    buildMoreCards(buildGeneration_, grown);

    // Footer: loading more, nothing while rows remain, or the end.
    if (c.isLoadingMore) {
        footer_ = spinner(inner, QStringLiteral("catalog_loading_more"), QColor::fromRgba(0xFF0277BF), 24);
    } else if (c.displayedProducts.size() >= c.filteredProducts.size() && !c.displayedProducts.isEmpty()) {
        QLabel *end = catalogLabel(tx(u"لا توجد نتائج إضافية", u"No more results", u"Başka sonuç yok"), 13, QFont::Normal,
                                ColorsManager::grayLight400(), inner);
        end->setObjectName(QStringLiteral("catalog_no_more"));
        end->setAlignment(Qt::AlignCenter);
        footer_ = end;
    }
    if (footer_)
        cards_->insertWidget(cards_->count() - 1, footer_);
    inner->setUpdatesEnabled(true);
}

void CategoriesScreen::buildMoreCards(int generation, bool all)
{
    // A few cards per event-loop turn, so that a long rebuild never holds the UI thread for long.
    if (generation != buildGeneration_ || !cards_ || !controller_ || mode_ != List)
        return;
    const QList<OrganizationProductModel> &list = controller_->displayedProducts;
    QWidget *inner = scroll_->widget();
    const int end = all ? int(list.size()) : std::min(int(list.size()), builtCount_ + kCardsPerTurn);
    for (; builtCount_ < end; ++builtCount_)
        cards_->insertWidget(1 + builtCount_, cardFor(list.at(builtCount_), inner));
    if (builtCount_ < list.size())
        QTimer::singleShot(0, this, [this, generation] { buildMoreCards(generation, false); });
}

QWidget *CategoriesScreen::buildScanResultsView()
{
    const OrganizationProductsController &c = *controller_;
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("catalog_scan_results"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(view);
    strip->setObjectName(QStringLiteral("catalog_scan_strip"));
    strip->setStyleSheet(QStringLiteral("QFrame#catalog_scan_strip { background: catalogTint(108, 99, 255, 20); border: 1px solid catalogTint(108, 99, 255, 64); "
                                        "border-radius: 12px; }"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 6, 6);
    row->addWidget(catalogLabel(QStringLiteral("▥"), 16, QFont::Normal, QColor::fromRgba(0xFF6C63FF), strip));
    QLabel *code = new QLabel(strip);
    code->setObjectName(QStringLiteral("catalog_scan_code"));
    code->setText(code->fontMetrics().elidedText(tx(u"الباركود", u"Barcode", u"Barkod") + QStringLiteral(": ") + c.scannedCode,
                                                 Qt::ElideRight, 600));
    row->addWidget(code, 1);
    auto *cancel = new QToolButton(strip);
    cancel->setObjectName(QStringLiteral("catalog_scan_cancel"));
    cancel->setText(QStringLiteral("✕"));
    cancel->setToolTip(tx(u"إلغاء", u"Cancel", u"İptal"));
    cancel->setAutoRaise(true);
    connect(cancel, &QToolButton::clicked, this, [this] {
        clearSearchField();
        if (controller_)
            controller_->clearScannedProducts();
    });
    row->addWidget(cancel);
    col->addWidget(strip);
    if (c.isScanning) {
        col->addWidget(spinner(view, QStringLiteral("catalog_scanning"), QColor::fromRgba(0xFF6C63FF)), 1);
    } else if (!c.scannedProducts.isEmpty()) {
        auto *area = new QScrollArea(view);
        area->setObjectName(QStringLiteral("catalog_scan_list"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(area);
        inner->setStyleSheet(ProductCard::styleSheet());
        auto *list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 8, 0, 0);
        for (const OrganizationProductModel &p : c.scannedProducts)
            list->addWidget(cardFor(p, inner));
        list->addStretch();
        area->setWidget(inner);
        col->addWidget(area, 1);
    } else {
        EmptyProductsState::Args a;
        a.isFiltered = true;
        a.source = ProductSearchSource::barcode;
        a.fromTextSearch = false;
        col->addWidget(new EmptyProductsState(a, view), 1);
    }
    return view;
}

QWidget *CategoriesScreen::buildEmptyState()
{
    const OrganizationProductsController &c = *controller_;
    const bool hasSearch = !search_->field()->text().trimmed().isEmpty();
    const bool anyFilter = c.lowStockFilter || c.expiringSoonFilter || c.outOfStockFilter;
    EmptyProductsState::Args a;
    a.isFiltered = hasSearch || anyFilter;
    a.addLabel = hasSearch ? addNewItemLabel() : tx(u"اضافة صنف جديد", u"Add New Category", u"Yeni Kategori Ekle");
    QPointer<CategoriesScreen> self(this);
    if (hasSearch)
        a.onAdd = [self] { if (self) startDetached(self->_openPendingProductDialog(), self); };
    else if (!anyFilter)
        a.onAdd = [self] { if (self) startDetached(self->_openPendingProductDialogEmpty(), self); };
    if (anyFilter)
        a.onClear = [self] {
            if (!self)
                return;
            if (self->controller_)
                self->controller_->clearFilters();
            self->clearSearchField();
        };
    a.source = ProductSearchSource::text;
    a.fromTextSearch = true;
    return new EmptyProductsState(a, this);
}

// ---- search, scan and paging ---------------------------------------------------------------------

void CategoriesScreen::_onSearchChanged()
{
    const QString t = search_->field()->text().trimmed();
    const QString last = _lastScannedCode.value_or(QString()).trimmed();
    if (controller_ && (t.isEmpty() || t != last))
        controller_->clearScannedProducts();
    debouncer_.call([this] {
        if (controller_)
            controller_->searchProducts(search_->field()->text());
    });
}

QCoro::Task<void> CategoriesScreen::_handleScannedCode(QString code)
{
    QPointer<CategoriesScreen> self(this);
    if (code.trimmed().isEmpty() || !controller_)
        co_return;
    // The code is plain text for the field and the lookups, nothing more.
    _lastScannedCode = code;
    search_->field()->setText(code);
    QPointer<OrganizationProductsController> ctl = controller_;
    co_await ctl->scanProductByCode(code);
    if (!self || !ctl || !ctl->scannedProducts.isEmpty() || ctl->isScanning)
        co_return;
    ctl->clearScannedProducts();
    ctl->searchProducts(code);
    if (!ctl->displayedProducts.isEmpty()) {
        focusSearchField();
        startDetached(AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج",
                                           u"No exact barcode match — showing the closest items",
                                           u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                                        std::nullopt, this),
                      this);
        co_return;
    }
    const QString trimmed = code.trimmed();
    if (!allDigits(trimmed) || BarcodeValidator::isPlausible(trimmed)) {
        clearSearchField();
        ctl->clearScannedProducts();
        focusSearchField();
        // The code stays, so that a product added next carries it as its barcode.
        startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                              u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    // All digits but no retail code: a misread, not carried into a new product.
    _lastScannedCode.reset();
    clearSearchField();
    ctl->clearScannedProducts();
    startDetached(AppSnackBar::warning(tx(u"الباركود ما انقرأ صح، أعد المسح", u"Couldn't read the barcode, please re-scan",
                                          u"Barkod okunamadı, lütfen tekrar tarayın"),
                                       std::nullopt, this),
                  this);
}

QCoro::Task<void> CategoriesScreen::_onBarcodeScanned()
{
    QPointer<CategoriesScreen> self(this);
    const ScannerOpener open = scannerOpener();
    if (!open)
        co_return;
    const std::optional<QVariantMap> result = co_await open(this);
    if (!self || !result)
        co_return;
    const QVariant value = result->value(QStringLiteral("value"));
    if (value.typeId() != QMetaType::QString)
        co_return;
    const QString code = value.toString().trimmed();
    if (code.isEmpty())
        co_return;
    co_await _handleScannedCode(code);
}

void CategoriesScreen::_onScroll()
{
    if (!scroll_)
        return;
    const QScrollBar *bar = scroll_->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= 0.8 * bar->maximum())
        _loadMoreProducts();
}

void CategoriesScreen::_loadMoreProducts()
{
    if (controller_ && !controller_->isLoadingMore && controller_->displayedProducts.size() < controller_->filteredProducts.size())
        controller_->loadMoreProducts();
}

QCoro::Task<void> CategoriesScreen::_refresh()
{
    QPointer<OrganizationProductsController> ctl = controller_;
    QPointer<CategoriesScreen> self(this);
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

// ---- add, edit, review ---------------------------------------------------------------------------

AddProductDialogParams CategoriesScreen::dialogParams(PurchasingItemsService &service) const
{
    AddProductDialogParams params = purchasingDialogParams(service);
    params.currencySuffix = QString();
    return params;
}

QCoro::Task<void> CategoriesScreen::_onAddButtonTap()
{
    if (!search_->field()->text().trimmed().isEmpty())
        co_await _openPendingProductDialog();
    else
        co_await _openPendingProductDialogEmpty();
}

QCoro::Task<void> CategoriesScreen::_openPendingProductDialog()
{
    const QString name = search_->field()->text().trimmed();
    if (name.isEmpty())
        co_return;
    const QString last = _lastScannedCode.value_or(QString());
    if (!last.isEmpty())
        co_await openCreateDialog(std::nullopt, last, true);
    else
        co_await openCreateDialog(name, std::nullopt, true);
}

QCoro::Task<void> CategoriesScreen::_openPendingProductDialogEmpty()
{
    co_await openCreateDialog(std::nullopt, std::nullopt, false);
}

QCoro::Task<void> CategoriesScreen::openCreateDialog(std::optional<QString> initialName, std::optional<QString> initialBarcode,
                                                     bool clearsScan)
{
    QPointer<CategoriesScreen> self(this);
    const Confirm confirm = confirmCreate();
    bool confirmed = false;
    if (confirm)
        confirmed = co_await confirm(this);
    if (!self || !confirmed)
        co_return;
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    AddProductDialogParams params = dialogParams(*service);
    params.initialName = initialName;
    params.initialBarcode = initialBarcode;
    const QString orgId = *org;
    const AddProductDialog<PurchaseSearchProductModel>::OnSubmit submit = [service, orgId](CreatePendingProductInput input) {
        return service->createPendingProductForPurchase(std::move(input), orgId);
    };
    const CreateDialog open = createDialog();
    const std::optional<PurchaseSearchProductModel> created = co_await open(this, std::move(params), submit);
    if (!self || !created)
        co_return;
    if (clearsScan)
        _lastScannedCode.reset();
    if (created->matchedExistingProduct)
        showExistingItemNotice(this);
    QPointer<OrganizationProductsController> ctl = controller_;
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

QCoro::Task<void> CategoriesScreen::_openEditProductDialog(OrganizationProductModel product)
{
    QPointer<CategoriesScreen> self(this);
    const QString productId = product.productId;
    if (productId.isEmpty() || _isOpeningEdit)
        co_return;
    _isOpeningEdit = true;
    struct Clear {
        QPointer<CategoriesScreen> screen;
        ~Clear()
        {
            if (screen)
                screen->_isOpeningEdit = false;
        }
    } clear{self};
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const QString orgId = *org;
    const std::optional<CreatePendingProductInput> input = co_await service->getProductForEdit(orgId, productId);
    const std::optional<PendingProductEdit> pending = co_await service->pendingEditFor(orgId, productId);
    const std::optional<SellPriceSuggestion> suggestion = co_await service->sellPriceSuggestionFor(orgId, productId);
    if (!self)
        co_return;
    if (!input) {
        startDetached(AppSnackBar::danger(somethingWentWrong(), std::nullopt, this), this);
        co_return;
    }
    AddProductDialogParams params = dialogParams(*service);
    params.initialInput = input;
    params.productId = productId;
    params.pendingEdit = pending;
    params.sellPriceSuggestion = suggestion;
    const CreatePendingProductInput loaded = *input;
    const AddProductDialog<bool>::OnSubmit submit = [service, loaded, orgId, productId](CreatePendingProductInput edited) {
        return submitEdit(service, std::move(edited), loaded, orgId, productId);
    };
    const EditDialog open = editDialog();
    const std::optional<bool> result = co_await open(this, std::move(params), submit);
    if (!self || !result)
        co_return;
    if (*result)
        startDetached(AppSnackBar::info(catalogArEn(u"تم إرسال التعديل للمراجعة", u"Edit sent for review"), PendingReviewSheet::noteText(), this),
                      this);
    else
        startDetached(AppSnackBar::success(tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"), std::nullopt, this), this);
    QPointer<OrganizationProductsController> ctl = controller_;
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

QCoro::Task<void> CategoriesScreen::_showPendingReview(OrganizationProductModel product)
{
    QPointer<CategoriesScreen> self(this);
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const std::optional<PendingProductEdit> pending = co_await service->pendingEditFor(*org, product.productId);
    if (!self)
        co_return;
    if (!pending) {
        // Decided meanwhile: the card loses its hourglass.
        _awaitingReviewIds.remove(product.productId);
        cardsDirty_ = true;
        mode_ = mode_ == List ? List : None;
        render();
        co_return;
    }
    co_await PendingReviewSheet::show(this, *pending, product.name);
}

QCoro::Task<void> CategoriesScreen::_refreshAwaitingReview()
{
    QPointer<CategoriesScreen> self(this);
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const QSet<QString> ids = co_await service->productIdsAwaitingReview(*org);
    if (!self || ids == _awaitingReviewIds)
        co_return;
    _awaitingReviewIds = ids;
    cardsDirty_ = true;
    if (mode_ == Scan)
        mode_ = None;
    render();
}

void CategoriesScreen::_subscribeToMultiStorageFlag()
{
    const std::optional<QString> org = organizationId();
    if (!org)
        return;
    // Without an open database there is nothing to watch (and no error to show).
    try {
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("organizations")};
        flagWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT multi_storage_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {*org}, options,
            this);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error watching the multi-storage setting: ") + QString::fromUtf8(e.what());
        return;
    }
    connect(flagWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        const bool enabled = !rows.isEmpty() && RowValues::toInt(rows.first().value(QStringLiteral("multi_storage_enabled"))) == 1;
        if (enabled == _multiStorageEnabled)
            return;
        _multiStorageEnabled = enabled;
        cardsDirty_ = true;
        if (mode_ == Scan)
            mode_ = None;
        render();
    });
}

// ---- panels --------------------------------------------------------------------------------------

void CategoriesScreen::showPanel(CatalogPanelLayer *&slot, CatalogPanelLayer *panel)
{
    if (!panel)
        return;
    slot = panel;
    panel->show();
    panel->raise();
}

void CategoriesScreen::removePanel(CatalogPanelLayer *&slot)
{
    if (!slot)
        return;
    CatalogPanelLayer *panel = slot;
    slot = nullptr;
    panel->hide();
    panel->deleteLater();
}

void CategoriesScreen::_toggleFilterOverlay()
{
    if (filterPanel_)
        return _removeFilterOverlay();
    showPanel(filterPanel_, FilterOverlayWidget::show(filterButton_, this, controller_, [this] { _removeFilterOverlay(); }));
}

void CategoriesScreen::_toggleSortOverlay()
{
    if (sortPanel_)
        return _removeSortOverlay();
    showPanel(sortPanel_, SortOverlayWidget::show(sortButton_, this, controller_, [this] { _removeSortOverlay(); }));
}

void CategoriesScreen::_togglePrintOverlay()
{
    if (printPanel_)
        return _removePrintOverlay();
    QPointer<CategoriesScreen> self(this);
    showPanel(printPanel_, PrintOverlayWidget::show(
                               printButton_, this, [self] { if (self) self->_removePrintOverlay(); },
                               [self](const QString &value) {
                                   if (self && (value == QLatin1String("pdf") || value == QLatin1String("excel") ||
                                                value == QLatin1String("print")))
                                       startDetached(self->_exportProducts(value), self);
                               }));
}

void CategoriesScreen::_removeFilterOverlay() { removePanel(filterPanel_); }
void CategoriesScreen::_removeSortOverlay() { removePanel(sortPanel_); }
void CategoriesScreen::_removePrintOverlay() { removePanel(printPanel_); }

// ---- export --------------------------------------------------------------------------------------

QStringList CategoriesScreen::_exportHeaders()
{
    return {tx(u"اسم الصنف", u"Category Name", u"Kategori Adı"),
            tx(u"الحالة", u"Status", u"Durum"),
            catalogArEn(u"الكمية الحالية", u"Current Quantity"),
            tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
            tx(u"سعر البيع", u"Sell Price", u"Satış Fiyatı"),
            tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi")};
}

QList<QStringList> CategoriesScreen::_exportRows() const
{
    QList<QStringList> rows;
    if (!controller_)
        return rows;
    rows.reserve(controller_->displayedProducts.size());
    for (const OrganizationProductModel &p : controller_->displayedProducts)
        rows << QStringList{p.name,
                            catalogStatusText(p.stockStatus()),
                            formatQty(p.quantity),
                            catalogExportCostText(p),
                            CurrencyHelper::formatAmount(p.sellPrice.value_or(0)),
                            p.expireDate && p.expireDate->isValid() ? p.expireDate->toString(QStringLiteral("yyyy-MM-dd"))
                                                                    : QStringLiteral("-")};
    return rows;
}

QCoro::Task<void> CategoriesScreen::_exportProducts(QString kind)
{
    QPointer<CategoriesScreen> self(this);
    // The acting operator may have changed while the panel was open: ask again now.
    readRoleGates();
    if (!_canExport)
        co_return;
    if (!controller_ || controller_->displayedProducts.isEmpty()) {
        startDetached(AppSnackBar::info(somethingWentWrong(), std::nullopt, this), this);
        co_return;
    }
    if (kind != QLatin1String("pdf") && kind != QLatin1String("excel") && kind != QLatin1String("print"))
        co_return;
    const QString failure = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    QString error;
    bool failed = false;
    try {
        const QStringList headers = _exportHeaders();
        const QList<QStringList> rows = _exportRows();
        const QString title = tx(u"اسم الصنف", u"Category Name", u"Kategori Adı");
        const QString base = QStringLiteral("items_products");
        ExportResult result;
        const Exporter deliver = exporter();
        if (deliver)
            result = co_await deliver(kind, base, headers, rows, title);
        else if (kind == QLatin1String("pdf"))
            result = co_await ReportExportService::exportPdf(base, headers, rows, title);
        else if (kind == QLatin1String("excel"))
            result = co_await ReportExportService::exportExcel(base, headers, rows);
        else
            result = co_await ReportExportService::printTable(headers, rows, title);
        if (!self || result.ok)
            co_return;
        failed = true;
        error = result.error.value_or(QStringLiteral("no viewer available"));
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    }
    if (self && failed)
        startDetached(AppSnackBar::danger(failure + error, std::nullopt, self), self);
}

// ---- route ---------------------------------------------------------------------------------------

void registerCategoriesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/categories_screen"), [](const QVariantMap &) {
        OrganizationProductsController *controller = nullptr;
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            if (registry.isControllerRegistered<OrganizationProductsController>())
                controller = &registry.controller<OrganizationProductsController>();
            else if (registry.isRegistered<OrganizationProductsController>())
                controller = &registry.get<OrganizationProductsController>();
        }
        return static_cast<QWidget *>(new CategoriesScreen(controller));
    });
}
