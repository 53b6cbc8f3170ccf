/*
 * Builds the product catalogue page and its empty state, and connects their input to the flows
 * that act on it. Buttons, the search field and the barcode wedge start coroutines or toggle
 * overlays, while the controller's refresh signal leads to render(). Scanner, confirmation,
 * dialogs and export go through static replaceable functions shared by all instances. The
 * constructor creates the controls before it labels them, starts the operator gates and connects
 * the search listener; the destructor undoes the gates, overlays and scanned products.
 */
#include "views/categories/screens/categories_screen.h"
#include "views/categories/screens/categories_screen_helpers.h"

using namespace catalogue_screen;

QString catalogExportCostText(const OrganizationProduct &p)
{
    // The candidates are passed in order of preference: average cost, cost price, last purchase
    // cost. With no result the export shows "-" instead of an amount.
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
    // True only for a scanned code; a barcode source whose query came from typed text is treated
    // as an ordinary search.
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
    // The barcode case is tested first, so a missed scan with isFiltered set keeps the title "No
    // products found" but gets the advice to search by name.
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
    // The add button is withheld after a missed scan, even when onAdd is set, because the subtitle
    // first asks for a search by name.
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
        // Copied because args ends with the constructor, while the click can come at any later
        // time.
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
    // Starts empty, unlike the functions below, which have a working default.
    static Exporter e;
    return e;
}

CategoriesScreen::ScannerOpener &CategoriesScreen::scannerOpener()
{
    // The static is returned by reference, so assigning to it replaces the scanner for every
    // screen until it is assigned again.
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
    // Creating completes with a product model, whereas the edit dialog below completes with a
    // bool; the two therefore need separate function types. The arguments are moved on, since this
    // wrapper has no further use for them.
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
    // The parent is preferred for the size class because this widget has only just been
    // constructed. The result sets the side margins, 32 or 16 px.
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
    // Hidden until readRoleGates() finds the export permission, so the button does not appear
    // before the right is known.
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
    // The stretch of 1 gives the body all height left over by the title row, the search field and
    // the chips.
    column->addLayout(body_, 1);

    // Every complete scanner burst goes to the scan flow, whatever holds the focus.
    auto *wedge = new BarcodeWedgeScope(page, [this](const QString &code) { startDetached(_handleScannedCode(code), this); }, true, this);
    wedge->setObjectName(QStringLiteral("catalog_wedge"));
    root->addWidget(wedge);

    // Needs the title, the search field and all four buttons, so it cannot move above their
    // creation.
    retranslate();
    // initState, in order: the operator gates, the list listener, the watch after the first frame,
    // the multi-storage flag, the search listener.
    startOperatorScopedGates(this);
    // A null controller is accepted: the page is still built, but without a list listener or a
    // product watch.
    if (controller_)
        connect(controller_, &OrganizationProductsController::refresh, this, [this] { render(); });
    // With this as context, the call is dropped if the screen is destroyed before the timer fires.
    // A throw from startWatchingProducts() is logged rather than passed into the event loop, and
    // it also skips the awaiting-review refresh.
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
    // The first render comes last, when the layouts and listeners are in place, and does not wait
    // for the controller's first signal.
    render();
}

CategoriesScreen::~CategoriesScreen()
{
    // The debouncer goes first, before the overlays and controller data are taken down.
    debouncer_.dispose();
    if (flagWatch_)
        flagWatch_->deleteLater();
    _removeFilterOverlay();
    _removeSortOverlay();
    _removePrintOverlay();
    // Destructors are noexcept by default, so an exception escaping from the controller would
    // terminate the program; it is swallowed and teardown continues.
    try {
        if (controller_)
            controller_->clearScannedProducts();
    } catch (...) {
    }
    // Counterpart of startOperatorScopedGates() in the constructor.
    stopOperatorScopedGates();
}

void CategoriesScreen::readRoleGates()
{
    AuthService *auth = authService();
    // Without an auth service the permission counts as missing, so export stays off.
    _canExport = auth && auth->hasPermission(QStringLiteral("item_reports_export"));
    if (printButton_)
        printButton_->setVisible(_canExport);
    // Losing the permission also closes a print overlay that is already open, not just the button
    // that opens it.
    if (!_canExport)
        _removePrintOverlay();
}

// Runs at construction, on a language or palette change and on each resize, so it may only set
// texts that can safely be set repeatedly. It dereferences the controls without testing them.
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
        // A change event can arrive before the controls exist, and retranslate() would then
        // dereference null.
        if (title_)
            retranslate();
        // Both are reset before render() is called, so that the redraw starts from the new
        // language or palette and not from the earlier mode.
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

// Clearing a non-empty field emits textChanged, so _onSearchChanged() runs just as if the user had
// deleted the text.
void CategoriesScreen::clearSearchField() { search_->field()->clear(); }

// With this focus reason QLineEdit keeps its cursor and does not select the whole text, as it
// would on Tab.
void CategoriesScreen::focusSearchField() { search_->field()->setFocus(Qt::OtherFocusReason); }
