/*
 * Builds and runs the screen for one stocktaking: its counted lines, storage tabs, scan handling,
 * line editing, deletion and export. The constructor obtains a details controller when there is a
 * stocktaking id, builds the widgets once, then starts loading the storages and checking access.
 * Controller changes, user choices and finished loads all lead to render, which writes the current
 * state into the widgets. Wedge and camera scans meet in _handleScannedCode, which turns a code
 * into a product filter or a plain search. The longer flows are coroutines, so they hold the
 * screen through a QPointer and test it after a wait before touching members.
 */
#include "views/inventory/screens/transition_inventory_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_line_filter.h"
#include "core/error/app_errors.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/auth/auth_service.h"
#include "services/products/scanned_code_lookup.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "views/inventory/inventory_screen_support.h"
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/widgets/employee_status_bottom_sheet.h"
#include "views/inventory/widgets/inventory_card_details_widget.h"
#include "views/inventory/widgets/stocktaking_notes.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/sync_status_pill.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"
#include "views/sync/first_sync_gate.h"

#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString allText() { return tx(u"الكل", u"all", u"tümü"); }
QString somethingWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }
// Takes the wording from the line form, so a refusal reads the same whether it comes from the
// form, the gate before it or a failed delete.
QString approvedRefusal() { return AddCategoryToInventory::_saveFailureText(StocktakingApprovedFailure()); }

// Messages never hold the flow that shows them.
void showSnack(QCoro::Task<void> task) { startDetached(std::move(task)); }

QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The opener starts out empty, in which case _openInventoryItemForm uses normal navigation. The
// static is shared by all instances of the screen, so setting it affects each of them.
TransitionInventoryScreen::FormOpener &TransitionInventoryScreen::formOpener()
{
    static FormOpener opener;
    return opener;
}

TransitionInventoryScreen::LineFlow &TransitionInventoryScreen::amendFlow()
{
    // The default flow is a plain function that hands back the task of _openAmendLine. It is
    // returned by reference, so it can be replaced or emptied, and onCardButton tests for an empty
    // one before the call.
    static LineFlow flow = [](TransitionInventoryScreen *screen, StocktakingProductModel line) {
        return screen->_openAmendLine(std::move(line));
    };
    return flow;
}

TransitionInventoryScreen::ScreenFlow &TransitionInventoryScreen::uncountedFlow()
{
    static ScreenFlow flow = [](TransitionInventoryScreen *screen) { return screen->_openUncountedDialog(); };
    return flow;
}

TransitionInventoryScreen::Exporter &TransitionInventoryScreen::exporter()
{
    static Exporter e;
    return e;
}

TransitionInventoryScreen::TransitionInventoryScreen(InventoryViewType viewType, std::optional<QString> stocktakingId,
                                                     std::optional<StocktakingModel> stocktaking, Services services,
                                                     QWidget *parent)
    : QWidget(parent), viewType_(viewType), stocktakingId_(std::move(stocktakingId)), services_(services),
      _stocktaking(std::move(stocktaking))
{
    setObjectName(QStringLiteral("TransitionInventoryScreen"));
    // Without an id no controller is made, and _detailsController stays null. The other methods
    // read that as "no stocktaking": the list shows its first page, the bottom bar is hidden, and
    // scans and line actions return early.
    if (stocktakingId_ && !stocktakingId_->isEmpty()) {
        // Used when no service was passed in. It is static because the controller receives the
        // service object and may go on using it after this constructor has returned.
        static StocktakingService fallback;
        StocktakingService &service = services_.stocktakings ? *services_.stocktakings : fallback;
        auto made = std::make_unique<StocktakingDetailsController>(services_.auth.data(), *stocktakingId_, service);
        // With a registry, the controller is stored there under the stocktaking id and the screen
        // keeps just a pointer to it. Without one, the screen owns the controller and has to call
        // onInit here and onClose in the destructor itself.
        if (Registry::hasInstance()) {
            _detailsController = &Registry::instance().putTagged(*stocktakingId_, std::move(made));
            registeredController_ = true;
        } else {
            ownedController_ = std::move(made);
            ownedController_->onInit();
            _detailsController = ownedController_.get();
        }
        connect(_detailsController.data(), &StocktakingDetailsController::changed, this,
                &TransitionInventoryScreen::scheduleRender);
    }
    // The widgets must exist before the next steps, since the storage load, the access check and
    // the direct call below all end in render, which writes to them without null checks.
    buildUi();
    startDetached(_loadMultiStorageFlag(), this);
    // The access check can close this page, so it is started from the event loop and not while the
    // object is still being constructed. The timer is bound to this, so it does not fire if the
    // screen is destroyed first.
    QTimer::singleShot(0, this, [this] { startDetached(_enforceAccessGuard(), this); });
    render();
}

TransitionInventoryScreen::~TransitionInventoryScreen()
{
    if (ownedController_)
        ownedController_->onClose();
    // The tag is the stocktaking id, so another screen for the same stocktaking may have put its
    // own controller there in the meantime. The entry is deleted when it is still the controller
    // this screen uses; a different one is left for its owner.
    if (registeredController_ && Registry::hasInstance() && stocktakingId_ &&
        Registry::instance().findTagged<StocktakingDetailsController>(*stocktakingId_) == _detailsController.data())
        Registry::instance().deleteTagged<StocktakingDetailsController>(*stocktakingId_);
}

bool TransitionInventoryScreen::isManager() const
{
    // The auth service decides when an auth controller was passed in; the role in the session
    // context is just the fallback.
    if (services_.auth)
        return services_.auth->service().isManager();
    return SessionContext::current().roleType == QStringLiteral("manager");
}

// Runs once, from the constructor. It creates the widgets and connections but leaves translated
// texts to the render methods, so that a language change needs no more than another render. Object
// names set here also serve as lookup keys: render finds the chip's clear button by name, and
// renderList finds the label of the first list page.
void TransitionInventoryScreen::buildUi()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    auto *pillRow = new QHBoxLayout;
    pillRow->addStretch(1);
    pillRow->addWidget(new SyncStatusPill(content));
    column->addLayout(pillRow);

    headerRow_ = new QHBoxLayout;
    title_ = label(QStringLiteral("transition_title"), content);
    title_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    headerRow_->addWidget(title_, 1);
    column->addLayout(headerRow_);

    tabs_ = new QWidget(content);
    tabs_->setObjectName(QStringLiteral("storage_tabs"));
    tabs_->setFixedHeight(40);
    // The layout installs itself on tabs_ through its parent argument. It is kept for the life of
    // the screen, while renderTabs empties and refills it.
    new QHBoxLayout(tabs_);
    tabs_->layout()->setContentsMargins(0, 0, 0, 0);
    tabs_->layout()->setSpacing(8);
    column->addWidget(tabs_);

    banner_ = new _PartialScopeNote(partialScopeTitle(), partialScopeBody(), content);
    banner_->setObjectName(QStringLiteral("partial_banner"));
    column->addWidget(banner_);

    // Search bar.
    auto *searchBar = new QWidget(content);
    auto *searchColumn = new QVBoxLayout(searchBar);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    MyTextField::Args args;
    args.keyboardType = TextKeyboard::search;
    search_ = new MyTextField(args, searchBar);
    search_->setObjectName(QStringLiteral("transition_search"));
    connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    searchRow->addWidget(search_, 1);
    auto *camera = new QToolButton(searchBar);
    camera->setObjectName(QStringLiteral("transition_camera"));
    camera->setText(QStringLiteral("⌗"));
    connect(camera, &QToolButton::clicked, this, [this] { startDetached(_onBarcodeScanned(), this); });
    searchRow->addWidget(camera);
    addButton_ = new QPushButton(searchBar);
    addButton_->setObjectName(QStringLiteral("transition_add"));
    addButton_->setStyleSheet(QStringLiteral("background:#F97316;color:white;border-radius:8px;padding:8px 14px;"));
    connect(addButton_, &QPushButton::clicked, this, [this] { startDetached(_openInventoryItemForm(), this); });
    uncountedButton_ = new QPushButton(searchBar);
    uncountedButton_->setObjectName(QStringLiteral("transition_uncounted"));
    uncountedButton_->setStyleSheet(QStringLiteral("background:#F75555;color:white;border-radius:8px;padding:8px 14px;"));
    // The flow is looked up at the time of the click, not when connecting, so a flow that was
    // replaced or emptied after the screen was built is respected.
    connect(uncountedButton_, &QPushButton::clicked, this, [this] {
        if (uncountedFlow())
            startDetached(uncountedFlow()(this), this);
    });
    searchColumn->addLayout(searchRow);
    auto *actions = new QHBoxLayout;
    actions->addWidget(addButton_);
    actions->addWidget(uncountedButton_);
    searchColumn->addLayout(actions);
    column->addWidget(searchBar);

    // Scan filter chip.
    scanChip_ = new QWidget(content);
    scanChip_->setObjectName(QStringLiteral("scan_filter_chip"));
    auto *chipRow = new QHBoxLayout(scanChip_);
    auto *chipText = new QVBoxLayout;
    scanChipTitle_ = label(QStringLiteral("scan_chip_title"), scanChip_);
    scanChipTitle_->setStyleSheet(QStringLiteral("font-weight:bold;"));
    scanChipSubtitle_ = label(QStringLiteral("scan_chip_subtitle"), scanChip_);
    chipText->addWidget(scanChipTitle_);
    chipText->addWidget(scanChipSubtitle_);
    chipRow->addLayout(chipText, 1);
    auto *chipClose = new QToolButton(scanChip_);
    chipClose->setObjectName(QStringLiteral("scan_chip_clear"));
    chipClose->setText(QStringLiteral("✕"));
    // _clearScanFilter changes state without redrawing, so the handler has to render. A direct
    // call works here because render updates the chip in place and does not delete the clicked
    // button.
    connect(chipClose, &QToolButton::clicked, this, [this] {
        _clearScanFilter();
        render();
    });
    chipRow->addWidget(chipClose);
    column->addWidget(scanChip_);

    // List area: 0 no stocktaking, 1 loading, 2 empty, 3 lines.
    listArea_ = new QStackedWidget(content);
    listArea_->setObjectName(QStringLiteral("transition_list_area"));
    auto *noStocktaking = label(QStringLiteral("transition_no_stocktaking"), nullptr);
    noStocktaking->setAlignment(Qt::AlignCenter);
    noStocktaking->setStyleSheet(QStringLiteral("color:grey;"));
    listArea_->addWidget(new FirstSyncGate(noStocktaking, false, true));
    auto *loading = label(QStringLiteral("transition_loading"), nullptr);
    loading->setText(QStringLiteral("…"));
    loading->setAlignment(Qt::AlignCenter);
    listArea_->addWidget(loading);
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyIcon_ = label(QStringLiteral("transition_empty_icon"), empty);
    emptyIcon_->setStyleSheet(QStringLiteral("font-size:48px;"));
    emptyTitle_ = label(QStringLiteral("transition_empty_title"), empty);
    emptyTitle_->setStyleSheet(QStringLiteral("font-weight:bold;"));
    emptyBody_ = label(QStringLiteral("transition_empty_body"), empty);
    emptyBody_->setStyleSheet(QStringLiteral("color:grey;"));
    for (QLabel *l : {emptyIcon_, emptyTitle_, emptyBody_}) {
        l->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(l);
    }
    emptyColumn->addStretch(1);
    listArea_->addWidget(new FirstSyncGate(empty, false, true));
    view_ = new QListView;
    view_->setObjectName(QStringLiteral("transition_lines"));
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setUniformItemSizes(false);
    // Long stocktakings are laid out a batch at a time: no stall on the first emission.
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(60);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    model_ = new InventoryLinesModel(view_);
    delegate_ = new InventoryCardDelegate(view_);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    connect(delegate_, &InventoryCardDelegate::buttonClicked, this,
            [this](int row, InventoryCardView::Button b) { onCardButton(row, b); });
    connect(delegate_, &InventoryCardDelegate::cardClicked, this, &TransitionInventoryScreen::onCardClicked);
    listArea_->addWidget(view_);
    column->addWidget(listArea_, 1);

    // Bottom bar.
    bottomBar_ = new QWidget(content);
    bottomBar_->setObjectName(QStringLiteral("inventory_bottom_bar"));
    auto *bottom = new QHBoxLayout(bottomBar_);
    bottomTitle_ = label(QStringLiteral("bottom_title"), bottomBar_);
    bottomTitle_->setWordWrap(true);
    bottomTitle_->setMaximumHeight(44);
    bottom->addWidget(bottomTitle_, 1);
    auto *amounts = new QVBoxLayout;
    bottomAmount_ = label(QStringLiteral("bottom_amount"), bottomBar_);
    bottomAmount_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    bottomTotal_ = label(QStringLiteral("bottom_total"), bottomBar_);
    bottomTotal_->setStyleSheet(QStringLiteral("color:grey;font-size:12px;"));
    amounts->addWidget(bottomAmount_, 0, Qt::AlignTrailing);
    amounts->addWidget(bottomTotal_, 0, Qt::AlignTrailing);
    bottom->addLayout(amounts);
    column->addWidget(bottomBar_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content is placed inside the wedge scope, so codes from a hardware scanner reach
    // _handleScannedCode whichever part of the page is in use. The scope, not the content, is what
    // goes into the outer layout.
    wedge_ = new BarcodeWedgeScope(content, [this](const QString &code) { startDetached(_handleScannedCode(code), this); },
                                   true, this);
    outer->addWidget(wedge_);
}

void TransitionInventoryScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when translators change. Since texts are fetched again on each render,
    // one render brings the whole screen into the new language.
    if (event->type() == QEvent::LanguageChange)
        scheduleRender();
}

void TransitionInventoryScreen::scheduleRender()
{
    renderLater_.schedule();
}

// May be repeated as often as needed after buildUi. Most widgets are updated in place, but the
// header actions and the storage tabs are deleted and created again, so a handler of one of those
// must not call this directly; they use scheduleRender.
void TransitionInventoryScreen::render()
{
    renderHeader();
    renderTabs();
    const bool partial = _stocktaking && _stocktaking->isPartial;
    banner_->setVisible(partial);
    // The member has the general widget type, while buildUi always creates a _PartialScopeNote,
    // which is what makes this cast valid. The texts are set again so that they follow the
    // language.
    static_cast<_PartialScopeNote *>(banner_)->setTexts(partialScopeTitle(), partialScopeBody());
    renderSearchBar();
    scanChip_->setVisible(_scanFilterActive());
    if (_scanFilterActive()) {
        const QString name = _scanProductName.value_or(QString());
        const QString code = _scanCode.value_or(QString());
        const QString result = tx(u"نتيجة المسح", u"Scan result", u"نتيجة المسح");
        // The product name is preferred as title, with the code moved to the second line. Name "X"
        // with code "123" gives "X" above "Scan result · 123"; without a name it gives "123" above
        // "Scan result".
        scanChipTitle_->setText(!name.isEmpty() ? name : code);
        scanChipSubtitle_->setText(!name.isEmpty() && !code.isEmpty() ? result + QStringLiteral(" · ") + code : result);
        scanChip_->findChild<QToolButton *>(QStringLiteral("scan_chip_clear"))
            ->setToolTip(tx(u"إلغاء تصفية المسح", u"Clear scan filter", u"إلغاء تصفية المسح"));
    }
    renderList();
    renderBottomBar();
}

void TransitionInventoryScreen::renderHeader()
{
    title_->setText(_stocktaking ? _stocktaking->title : QString());
    // The dropdowns take their items when constructed, so the whole row is rebuilt to pick up new
    // employees, columns and labels. The old container is deleted first and takes its children
    // with it; otherwise the header would gain another row of buttons on each render.
    delete headerActions_;
    headerActions_ = new QWidget(this);
    auto *row = new QHBoxLayout(headerActions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto *columns = new CustomMultiSelectDropdown(_inventoryColumnOptions(_isPrimaryJard()), visibleColumns(),
                                                  [this](const QStringList &chosen) { setSelectedColumns(chosen); },
                                                  QStringLiteral("inventory_columns"), headerActions_);
    columns->setObjectName(QStringLiteral("inventory_columns"));
    row->addWidget(columns);

    const QList<StocktakingEmployeeModel> employees = _detailsController ? _detailsController->employees
                                                                         : QList<StocktakingEmployeeModel>();
    CustomBtnSingleSelectDropdown::Args filter;
    // The first entry stands for no filter. It has a label but no value of its own, and the change
    // handler below turns that label back into an empty employee filter.
    filter.items << DropdownItem{allText(), std::nullopt, false, QString(), {}};
    for (const StocktakingEmployeeModel &e : employees) {
        // An employee without a name is listed by id, so the entry is never blank for lack of a
        // name.
        const QString name = e.employeeName.value_or(e.employeeId);
        filter.items << DropdownItem{name, std::nullopt, false, name, {}};
    }
    filter.selectedName = _employeeFilter.isEmpty() ? allText() : _employeeFilter;
    filter.onChanged = [this](const QString &name) { setEmployeeFilter(name == allText() ? QString() : name); };
    auto *employeeFilter = new CustomBtnSingleSelectDropdown(std::move(filter), headerActions_);
    employeeFilter->setObjectName(QStringLiteral("transition_employee_filter"));
    row->addWidget(employeeFilter);

    auto *ready = new QPushButton(headerActions_);
    ready->setObjectName(QStringLiteral("readiness_chip"));
    const int readyCount = _detailsController ? _detailsController->readyCount() : 0;
    // Shows how many employees are ready out of those assigned, for example "👥 2/5". With no
    // employees the count is dropped and the icon stands alone.
    ready->setText(employees.isEmpty() ? QStringLiteral("👥")
                                       : QStringLiteral("👥 %1/%2").arg(readyCount).arg(employees.size()));
    connect(ready, &QPushButton::clicked, this, [this] { startDetached(_showEmployeeStatusSheet(), this); });
    row->addWidget(ready);

    auto *exportMenu = new CustomBtnSingleSelectDropdown(
        CustomBtnSingleSelectDropdown::exportMenu([this](const QString &kind) { startDetached(_handleExport(kind), this); }),
        headerActions_);
    exportMenu->setObjectName(QStringLiteral("transition_export"));
    row->addWidget(exportMenu);
    headerRow_->addWidget(headerActions_);
}

void TransitionInventoryScreen::renderTabs()
{
    const bool visible = _storageTabsVisible();
    tabs_->setVisible(visible);
    QLayout *row = tabs_->layout();
    // Taking an item out of the layout does not delete it or its widget, so both are deleted here.
    // The stretch added at the end has no widget; deleting that null pointer does nothing, and the
    // stretch goes away with its item.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old tabs are removed before this return, so a hidden row holds no buttons for storages
    // that no longer apply.
    if (!visible)
        return;
    const QStringList covered = _coveredStorageIds();
    // The loop goes over the storages and not over the covered ids, because a tab also needs the
    // name and the main flag. The tab order is therefore the order of _storages.
    for (const OrganizationStorageModel &s : _storages) {
        if (!covered.contains(s.id))
            continue;
        auto *tab = new QPushButton((s.isMain ? QStringLiteral("★ ") : QStringLiteral("▣ ")) + s.name, tabs_);
        tab->setObjectName(QStringLiteral("storage_tab_") + s.id);
        tab->setCheckable(true);
        tab->setChecked(_selectedStorageId == s.id);
        tab->setStyleSheet(tab->isChecked() ? QStringLiteral("background:#0277BF;color:white;border-radius:8px;padding:6px 12px;")
                                            : QStringLiteral("border:1px solid #0277BF;border-radius:8px;padding:6px 12px;"));
        // The handler runs long after the loop has ended, so it captures its own copy of the id
        // and not the loop's reference.
        const QString id = s.id;
        connect(tab, &QPushButton::clicked, this, [this, id] { selectStorage(id); });
        row->addWidget(tab);
    }
    static_cast<QHBoxLayout *>(row)->addStretch(1);
}

void TransitionInventoryScreen::renderSearchBar()
{
    search_->setPlaceholderText(tx(u"بحث عن صنف مجرود", u"Search Inventoried Item", u"Envanterdeki Ürünü Ara"));
    // Once approved, neither button shows. Before approval a full stocktaking shows both, and a
    // partial one shows just the add button, as it is not meant to cover all items.
    const bool addAllowed = _detailsController && !_detailsController->isApproved();
    const bool uncounted = addAllowed && !(_stocktaking && _stocktaking->isPartial);
    addButton_->setText(tx(u"اضافة أصناف للجرد", u"Add Inventory Items", u"Envanter Ürünleri Ekle"));
    uncountedButton_->setText(tx(u"الأصناف التي لم يتم جردها", u"Uninventoried Items", u"Envantere Eklenmemiş Ürünler"));
    addButton_->setVisible(addAllowed);
    uncountedButton_->setVisible(uncounted);
}

void TransitionInventoryScreen::renderList()
{
    // The states are tested in a fixed order: no controller, loading, no lines, lines. Loading
    // comes before the empty test, so a list that has not arrived yet is not announced as empty.
    if (!_detailsController) {
        listArea_->findChild<QLabel *>(QStringLiteral("transition_no_stocktaking"))
            ->setText(tx(u"لا توجد منتجات بعد", u"No products yet", u"لا توجد منتجات بعد"));
        listArea_->setCurrentIndex(0);
        return;
    }
    if (_detailsController->isLoading) {
        listArea_->setCurrentIndex(1);
        return;
    }
    const QList<StocktakingProductModel> lines = shownLines();
    if (lines.isEmpty()) {
        // Search text or an active scan selects the wording about adjusting the search; otherwise
        // the page invites the user to add a first product.
        const bool filtering = !search_->text().isEmpty() || _scanFilterActive();
        emptyIcon_->setText(filtering ? QStringLiteral("⌀") : QStringLiteral("▢"));
        emptyTitle_->setText(filtering ? tx(u"لم يتم العثور على منتجات", u"No products found", u"لم يتم العثور على منتجات")
                                       : tx(u"لا توجد منتجات بعد", u"No products yet", u"لا توجد منتجات بعد"));
        emptyBody_->setText(filtering ? tx(u"حاول تعديل البحث أو الفلاتر", u"Try adjusting your search or filters",
                                           u"حاول تعديل البحث أو الفلاتر")
                                      : tx(u"ابدأ بإضافة أول منتج", u"Start by adding your first product", u"ابدأ بإضافة أول منتج"));
        listArea_->setCurrentIndex(2);
        return;
    }
    // Approval swaps the card actions. Before it, edit and remove are offered to everyone; after
    // it, just amend remains, and that for managers alone.
    const bool approved = _detailsController->isApproved();
    InventoryCardDetailsWidget::Actions actions;
    actions.edit = !approved;
    actions.remove = !approved;
    actions.amend = approved && isManager();
    // The scroll position is read before the model gets its new lines and put back afterwards, so
    // a render caused by a controller change does not throw the user back to the top of a long
    // list.
    const int scroll = view_->verticalScrollBar()->value();
    model_->setLines(lines, visibleColumns(), _multiStorageEnabled, _isPrimaryJard(), actions);
    view_->verticalScrollBar()->setValue(scroll);
    listArea_->setCurrentIndex(3);
}

void TransitionInventoryScreen::renderBottomBar()
{
    bottomBar_->setVisible(_detailsController != nullptr);
    if (!_detailsController)
        return;
    const bool opening = _isPrimaryJard();
    const QString label = StocktakingHeadline::label(opening);
    // An opening count is headed by the value of what was counted, any other stocktaking by the
    // cost of the differences. The same flag selects the label, so label and figure have to be
    // chosen together.
    const double total = opening ? _detailsController->countedValue : _detailsController->totalDifferenceCost;
    const std::optional<QString> name = _storageTabsVisible() ? storageName(_selectedStorageId) : std::nullopt;
    if (name && !name->isEmpty()) {
        // The subtotal starts from all products of the controller, not from shownLines. Search,
        // scan and employee filters therefore leave it unchanged, and just the storage tab affects
        // it.
        const double subtotal = StocktakingHeadline::total(_applyStorageFilter(_detailsController->products), opening);
        bottomTitle_->setText(label + QStringLiteral(" — ") + *name);
        bottomAmount_->setText(CurrencyHelper::formatAmount(subtotal));
        // With a tab selected, the large figure belongs to that storage and this small line
        // carries the total of the whole stocktaking. Without tabs the total itself moves into the
        // large figure and this line is hidden.
        bottomTotal_->setText(tx(u"المجموع", u"Total", u"Toplam") + QStringLiteral(": ") + CurrencyHelper::formatAmount(total));
        bottomTotal_->setVisible(true);
    } else {
        bottomTitle_->setText(label);
        bottomAmount_->setText(CurrencyHelper::formatAmount(total));
        bottomTotal_->setVisible(false);
    }
}

// ---- start-up ----

QCoro::Task<void> TransitionInventoryScreen::_loadMultiStorageFlag()
{
    const QString org = services_.auth ? services_.auth->currentOrganizationId().value_or(QString())
                                       : SessionContext::organizationId().value_or(QString());
    if (org.isEmpty() || !services_.storages)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    bool multi = false;
    QList<OrganizationStorageModel> storages;
    try {
        multi = co_await services_.storages->isMultiStorageEnabled(org);
        // The screen may have been closed during the wait, and the next line reads a member, so
        // this test has to come before it.
        if (!self)
            co_return;
        storages = co_await inventory_screens::firstStorages(services_.storages, org, storagesWaitMs);
    } catch (const std::exception &e) {
        // A failure is reported and the method goes on with what it has. If the flag was read as
        // true but the storage list failed, the list is empty, no storage counts as covered, and
        // the screen shows all lines without tabs.
        AppErrors::report(e, QStringLiteral("TransitionInventory._loadMultiStorageFlag"));
    }
    if (!self)
        co_return;
    _multiStorageEnabled = multi;
    _storages = storages;
    // Must follow the two assignments above, since the default is worked out from _storages, and
    // must precede render, which marks the selected tab.
    selectDefaultStorage();
    render();
}

void TransitionInventoryScreen::setStoragesForTests(bool multiStorage, QList<OrganizationStorageModel> storages)
{
    _multiStorageEnabled = multiStorage;
    _storages = std::move(storages);
    selectDefaultStorage();
    render();
}

void TransitionInventoryScreen::selectDefaultStorage()
{
    const QStringList covered = _coveredStorageIds();
    const std::optional<QString> main = _mainStorageIdOrNull();
    // The main storage is taken when the stocktaking covers it. With main storage A and a limit of
    // [B, C], A is passed over and the first covered storage is selected. With nothing covered,
    // the selection is cleared so that no stale id remains.
    if (main && covered.contains(*main))
        _selectedStorageId = main;
    else if (!covered.isEmpty())
        _selectedStorageId = covered.first();
    else
        _selectedStorageId.reset();
}

// Finds the stocktaking's record, stores it in the screen, and closes the page if the current user
// may not open it. The record is sought in the controller's list first, then in the one passed to
// the constructor, and read from the service last, so the request is made just when neither has
// it.
QCoro::Task<void> TransitionInventoryScreen::_enforceAccessGuard()
{
    if (!services_.list)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    std::optional<StocktakingModel> found;
    if (stocktakingId_) {
        for (const StocktakingModel &s : services_.list->stocktakings)
            if (s.id == stocktakingId_) {
                found = s;
                break;
            }
        if (!found)
            found = _stocktaking;
        if (!found && services_.stocktakings) {
            const QString org = SessionContext::organizationId().value_or(QString());
            const Result<StocktakingModel> read = co_await services_.stocktakings->getStocktakingById(*stocktakingId_, org);
            // Both the screen and the list controller can go away during the read, and the access
            // question below is put to the list, so both are tested.
            if (!self || !services_.list)
                co_return;
            // A failed read leaves found empty, and the method then returns without changing the
            // screen.
            if (read.isRight())
                found = read.value();
        }
    }
    if (!found)
        co_return;
    // Must be noted before the assignment below, because the selection is reconsidered just when
    // the screen had no record until now.
    const bool hadRecord = _stocktaking.has_value();
    _stocktaking = found;
    if (!hadRecord) {
        const QStringList covered = _coveredStorageIds();
        // A new record can bring a storage limit that did not exist when the default was chosen.
        // If A was selected and the record covers [B], the selection moves to B; a choice that is
        // still covered stays. When the storages are not loaded yet, nothing is covered and the
        // choice is left to _loadMultiStorageFlag.
        if (!covered.isEmpty() && !(_selectedStorageId && covered.contains(*_selectedStorageId)))
            selectDefaultStorage();
    }
    render();
    if (!services_.list->canAccessStocktaking(*found)) {
        showSnack(AppSnackBar::danger(tx(u"لا تملك صلاحية الوصول", u"Access denied", u"Erişim reddedildi"), std::nullopt, this));
        if (self)
            closeInventoryPage(self);
    }
}

// ---- scanning ----

QCoro::Task<void> TransitionInventoryScreen::_handleScannedCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || !_detailsController)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    bool failed = false;
    try {
        co_await _applyScanResult(trimmed);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("TransitionInventory.scan"));
        failed = true;
    }
    if (failed && self)
        showSnack(AppSnackBar::danger(somethingWrong(), std::nullopt, self));
}

QCoro::Task<void> TransitionInventoryScreen::_applyScanResult(QString code)
{
    QPointer<TransitionInventoryScreen> self(this);
    // Each scan takes the next number and compares it after the lookup. If scan one is still
    // waiting when scan two raises the counter to 2, scan one finds 1 against 2 and stops.
    const int generation = ++scanGeneration_;
    QStringList ids;
    // The member hook replaces the standard lookup when it is set; _onBarcodeScanned makes the
    // same choice, so both paths resolve a code in the same way.
    if (productIdsForCode)
        ids = co_await productIdsForCode(code);
    else
        ids = co_await ScannedCodeLookup::productIdsForCode(code);
    // The latest scan wins: an earlier lookup that ends later changes nothing.
    if (!self || !_detailsController || generation != scanGeneration_)
        co_return;
    const QSet<QString> idSet(ids.begin(), ids.end());
    const QList<StocktakingProductModel> matched = _detailsController->linesForProductIds(idSet);
    if (matched.isEmpty()) {
        // No counted line has this product, so the code becomes ordinary search text. This goes
        // through setText and not _setSearchText on purpose: the change handler then runs and
        // drops the filter of an earlier scan.
        search_->setText(code);
        render();
        showSnack(AppSnackBar::warning(tx(u"الباركود", u"Barcode", u"Barkod") + QStringLiteral(": ") + code, std::nullopt, this));
        co_return;
    }
    // The search is emptied because shownLines applies it before the scan filter, and leftover
    // text could hide the scanned lines. The quiet setter keeps _onSearchChanged from treating
    // this as typing.
    _setSearchText(QString());
    _scanProductIds = idSet;
    _scanCode = code;
    _scanProductName = matched.first().productName;
    // This may change the selected storage and the employee filter, so it has to run after the
    // scan state is set and before render draws the result.
    const _ScanReveal reveal = _revealScannedLines(matched);
    render();
    // The scan filter stays on in this case, but no tab can show the line, so the user is told why
    // and the notes below are skipped.
    if (reveal.unreachable) {
        showSnack(AppSnackBar::warning(tx(u"مجرود في مخزن لا يغطّيه هذا الجرد — لا يظهر في أي تبويب",
                                         u"Counted in a storage this stocktaking does not cover — no tab can show it",
                                         u"مجرود في مخزن لا يغطّيه هذا الجرد — لا يظهر في أي تبويب"),
                                      std::nullopt, this));
        co_return;
    }
    QStringList parts;
    if (reveal.storageName)
        parts << tx(u"مجرود في مخزن: ", u"Counted in storage: ", u"مجرود في مخزن: ") + *reveal.storageName;
    if (reveal.employeeFilterCleared)
        parts << tx(u"مجرود بواسطة موظف آخر — أُزيل فلتر الموظف",
                    u"Counted by another employee — the employee filter was cleared",
                    u"مجرود بواسطة موظف آخر — أُزيل فلتر الموظف");
    // A line that was already visible yields no parts and no message. If both filters had to give
    // way, the two notes are joined into one message.
    if (!parts.isEmpty())
        showSnack(AppSnackBar::info(parts.join(QStringLiteral(" · ")), std::nullopt, this));
}

// Makes sure that a scanned line can be seen, by changing the storage tab or clearing the employee
// filter where they would hide it. It returns what was changed so that the caller can tell the
// user.
_ScanReveal TransitionInventoryScreen::_revealScannedLines(const QList<StocktakingProductModel> &matched)
{
    const QStringList covered = _coveredStorageIds();
    const std::optional<QString> main = _mainStorageIdOrNull();
    const bool tabs = _storageTabsVisible();
    // The real filters are run on a list of one line, so this decision cannot drift away from what
    // shownLines will show.
    const std::function<bool(const StocktakingProductModel &)> storageTest = [this](const StocktakingProductModel &l) {
        return !_applyStorageFilter({l}).isEmpty();
    };
    const std::function<bool(const StocktakingProductModel &)> employeeTest = [this](const StocktakingProductModel &l) {
        return !_applyEmployeeFilter({l}).isEmpty();
    };
    const std::function<bool(const StocktakingProductModel &)> tabTest = [&](const StocktakingProductModel &l) {
        if (!tabs)
            return true;
        // A line without a storage counts as belonging to the main storage, as in storageOf. If
        // that storage is outside the limit, for example main A with coverage [B, C], no tab can
        // show the line.
        const QString storage = l.storageId && !l.storageId->isEmpty() ? *l.storageId : main.value_or(QString());
        return !storage.isEmpty() && covered.contains(storage);
    };
    const ScanRevealDecision<StocktakingProductModel> decision = decideScanReveal(matched, storageTest, employeeTest, tabTest);
    _ScanReveal reveal;
    // Returns before any state is changed, so an unreachable line does not cost the user the
    // current tab or employee filter.
    if (decision.unreachable) {
        reveal.unreachable = true;
        return reveal;
    }
    if (!decision.target || (!decision.switchStorage && !decision.clearEmployeeFilter))
        return reveal;
    if (decision.switchStorage) {
        // The tab follows the storage of the target line, and the name is kept for the message. If
        // the storage is not in the loaded list, the name stays empty and no note about it
        // appears.
        const QString storage = storageOf(*decision.target);
        _selectedStorageId = storage;
        reveal.storageName = storageName(storage);
    }
    if (decision.clearEmployeeFilter) {
        _employeeFilter.clear();
        reveal.employeeFilterCleared = true;
    }
    return reveal;
}

QCoro::Task<void> TransitionInventoryScreen::_onBarcodeScanned()
{
    if (!_detailsController)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    // Lets the scanner ask whether a code belongs to a counted line while the camera is still
    // open. It changes no filter and takes no scan number. It holds the screen through the
    // QPointer, since the screen may be gone when the lookup ends.
    const std::function<QCoro::Task<bool>(QString)> check = [self](QString code) -> QCoro::Task<bool> {
        QStringList ids;
        if (self && self->productIdsForCode)
            ids = co_await self->productIdsForCode(code);
        else
            ids = co_await ScannedCodeLookup::productIdsForCode(code);
        if (!self || !self->_detailsController)
            co_return false;
        co_return !self->_detailsController->linesForProductIds(QSet<QString>(ids.begin(), ids.end())).isEmpty();
    };
    std::optional<QVariantMap> answer;
    if (cameraScanner)
        answer = co_await cameraScanner(check);
    else {
        // The scanner passes a second argument with each code, which plays no part in this check
        // and is dropped.
        const BarcodeScannerScreen::CodeCheck withFormat = [check](QString code, std::optional<QString>) { return check(code); };
        answer = co_await BarcodeScannerScreen::open(this, withFormat);
    }
    // An absent answer means that the scanner gave no result, and then nothing changes.
    if (!self || !answer)
        co_return;
    const QString value = answer->value(QStringLiteral("value")).toString().trimmed();
    if (value.isEmpty())
        co_return;
    // The scanner can answer with the action "addNew", which opens an empty form with the barcode
    // filled in. Any other answer takes the same path as a wedge scan.
    if (answer->value(QStringLiteral("action")).toString() == QStringLiteral("addNew"))
        co_await _openInventoryItemForm(std::nullopt, value);
    else
        co_await _handleScannedCode(value);
}

// ---- lines ----

QCoro::Task<void> TransitionInventoryScreen::_openInventoryItemForm(std::optional<StocktakingProductModel> existingProduct,
                                                                    std::optional<QString> prefilledBarcode)
{
    if (!_detailsController)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    QPointer<StocktakingDetailsController> details(_detailsController);
    // The argument is true for a new line and false when an existing one is edited. The gate is
    // awaited before the form is built, so a refusal costs the user no typing.
    const LineFormGate gate = co_await details->gateLineForm(!existingProduct.has_value());
    if (!self)
        co_return;
    if (gate == LineFormGate::refusedApproved) {
        showSnack(AppSnackBar::warning(approvedRefusal(), std::nullopt, this));
        co_return;
    }
    if (gate == LineFormGate::resetFailed) {
        showSnack(AppSnackBar::danger(somethingWrong(), std::nullopt, this));
        co_return;
    }
    AddCategoryToInventory::Args args;
    args.stocktakingId = details->stocktakingId;
    args.organizationId = services_.auth ? services_.auth->currentOrganizationId() : SessionContext::organizationId();
    args.userId = services_.auth && services_.auth->user ? std::optional<QString>(services_.auth->user->id)
                                                         : SessionContext::userId();
    // The form receives the storage that is selected when it opens, after the gate has finished,
    // not the one selected at the click.
    args.storageId = _selectedStorageId;
    args.existingProduct = existingProduct;
    if (_stocktaking) {
        args.stocktakingTitle = _stocktaking->title;
        // A partial stocktaking is passed on as "custom" whatever its stored type; otherwise the
        // type goes through unchanged.
        args.stocktakingType = _stocktaking->isPartial ? QStringLiteral("custom") : _stocktaking->type;
    }
    args.prefilledBarcode = prefilledBarcode;
    args.service = services_.stocktakings;
    args.storages = services_.storages;
    // The form has no parent here and this method does not keep or delete it; the pointer is
    // handed to the opener or to navigation.
    auto *form = new AddCategoryToInventory(std::move(args));
    if (formOpener())
        co_await formOpener()(this, form);
    else
        co_await NavigationRoutes::jump(form);
}

QCoro::Task<void> TransitionInventoryScreen::_deleteLine(StocktakingProductModel line)
{
    // A line without an id has nothing the service could delete. The line is taken by value, so it
    // stays intact in the coroutine while the model behind the list is replaced during a wait.
    if (!_detailsController || !line.id)
        co_return;
    QPointer<TransitionInventoryScreen> self(this);
    QPointer<StocktakingDetailsController> details(_detailsController);
    const QString name = line.productName.value_or(tx(u"اسم الصنف", u"Category Name", u"Kategori Adı"));
    ConfirmDialogArgs args;
    args.message = name + QStringLiteral("?");
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف", u"Delete", u"Sil"), args);
    // Cancelling ends here. The controller is tested along with the screen, because it is called
    // next and may have been removed while the dialog was open.
    if (!confirmed || !self || !details)
        co_return;
    const bool pending = co_await details->ensureCurrentUserPendingForEdit();
    if (!self || !details)
        co_return;
    // Failure to return the user to pending blocks the delete just for someone who is listed as an
    // employee of this stocktaking. A user without such an entry has no status to reset and goes
    // on.
    if (!pending && details->currentUserStocktakingEmployee()) {
        showSnack(AppSnackBar::danger(somethingWrong(), std::nullopt, this));
        co_return;
    }
    StocktakingService *service = services_.stocktakings;
    static StocktakingService fallback;
    StocktakingService &deleting = service ? *service : fallback;
    const Result<Unit> result = co_await deleting.deleteStocktakingProduct(*line.id, line.stocktakingId);
    if (!self)
        co_return;
    // The stocktaking may have been approved while the dialog was open, so this refusal gets its
    // own wording; other failures show their own message. Nothing here takes the line out of the
    // model: the list is filled from the controller's lines on a render.
    if (result.isLeft()) {
        const QString message = result.failure() == StocktakingApprovedFailure() ? approvedRefusal() : result.failure().message();
        showSnack(AppSnackBar::danger(message, std::nullopt, this));
    } else {
        showSnack(AppSnackBar::success(tx(u"محذوف", u"Deleted", u"Silindi"), std::nullopt, this));
    }
}

void TransitionInventoryScreen::onCardButton(int row, int button)
{
    // The row comes from the view, while the lines can be replaced by a render, so it is checked
    // against the current model before use.
    if (row < 0 || row >= model_->lines().size())
        return;
    // The line is copied, since the flows started below outlast this call and the model may hold
    // other lines by then.
    const StocktakingProductModel line = model_->lines().at(row);
    switch (InventoryCardView::Button(button)) {
    case InventoryCardView::storage:
        ProductStockBreakdownSheet::show(this, line.organizationProductId.value_or(QString()),
                                         line.productName.value_or(QStringLiteral("-")));
        break;
    case InventoryCardView::edit:
        startDetached(_openInventoryItemForm(line), this);
        break;
    case InventoryCardView::remove:
        startDetached(_deleteLine(line), this);
        break;
    case InventoryCardView::amend:
        // An emptied flow makes the amend button do nothing.
        if (amendFlow())
            startDetached(amendFlow()(this, line), this);
        break;
    }
}

void TransitionInventoryScreen::onCardClicked(int row)
{
    if (row < 0 || row >= model_->lines().size())
        return;
    InventoryCardDetailsWidget::_openDetailsSheet(this, model_->lines().at(row), row, _isPrimaryJard());
}

// ---- header actions ----

QCoro::Task<void> TransitionInventoryScreen::_showEmployeeStatusSheet()
{
    if (!_detailsController)
        co_return;
    co_await showEmployeeStatusSheet(this, _detailsController, isManager());
}

// Builds the table from shownLines, so the export holds what the filters leave on screen,
// including lines that are not scrolled into view. The chosen columns decide which headers appear,
// and the fixed export order decides their sequence, whatever order they were chosen in.
QPair<QStringList, QList<QStringList>> TransitionInventoryScreen::_exportTable() const
{
    const bool opening = _isPrimaryJard();
    const QStringList options = _inventoryColumnOptions(opening);
    const QStringList chosen = _selectedColumns.isEmpty() ? options : _selectedColumns;
    // The export order puts the expiry date before the employee.
    QStringList order = options;
    // Positions 10 and 11 are the employee and the expiry date in _inventoryColumnOptions. The
    // list of options itself keeps its order, because the values below are looked up by it.
    order.swapItemsAt(10, 11);
    QStringList headers;
    for (const QString &h : order)
        if (chosen.contains(h))
            headers << h;
    const QList<StocktakingProductModel> lines = shownLines();
    QList<QStringList> rows;
    rows.reserve(lines.size());
    // Day and month are padded to two digits, so 5 March 2025 becomes 05/03/2025.
    const auto date = [](const QDate &d) {
        return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
    };
    for (int i = 0; i < lines.size(); ++i) {
        const StocktakingProductModel &l = lines.at(i);
        // These values must stay in the order of _inventoryColumnOptions, one for each label. The
        // first is a running number within the export, so it restarts at 1 for a filtered list.
        const QStringList values{QString::number(i + 1),
                                 l.productName.value_or(QStringLiteral("-")),
                                 CurrencyHelper::formatAmount(l.costPrice),
                                 formatQty(l.productsCount),
                                 QString::number(l.productPacksCount),
                                 QString::number(l.productStripsCount),
                                 QString::number(l.productPillsCount),
                                 formatQty(l.productsCountInStock),
                                 formatQty(l.difference),
                                 CurrencyHelper::formatAmount(l.differenceCost),
                                 l.countedByName.value_or(QString()).trimmed().isEmpty() ? QStringLiteral("-") : *l.countedByName,
                                 l.expireDate ? date(*l.expireDate) : QStringLiteral("-"),
                                 l.createdAt.isValid() ? date(l.createdAt.date()) : QStringLiteral("-"),
                                 CurrencyHelper::formatAmount(StocktakingHeadline::lineAmount(l, opening))};
        QStringList row;
        for (const QString &h : headers) {
            // The index comes from the unswapped options. With employee and expiry date chosen,
            // the headers read expiry date, employee, and the row takes value 11 and then value
            // 10, so each value stays under its own header.
            const int at = int(options.indexOf(h));
            row << (at >= 0 ? values.at(at) : QStringLiteral("-"));
        }
        rows << row;
    }
    return {headers, rows};
}

QCoro::Task<void> TransitionInventoryScreen::_handleExport(QString format)
{
    if (!_detailsController) {
        showSnack(AppSnackBar::danger(inventory_screens::exportFailedPrefix() + QStringLiteral("no stocktaking selected"), std::nullopt, this));
        co_return;
    }
    const auto [headers, rows] = _exportTable();
    // A title made up of spaces counts as missing and gives way to the general word for a
    // stocktaking.
    const QString title = _stocktaking && !_stocktaking->title.trimmed().isEmpty() ? _stocktaking->title
                                                                                   : tx(u"الجرد", u"Inventory", u"Envanter");
    co_await inventory_screens::deliverExport(this, exporter(), format, QStringLiteral("inventory_items_report"), headers, rows,
                                              title);
}

void TransitionInventoryScreen::registerRoutes()
{
    // Installs the function that other code calls to open this screen. Services are looked up on
    // each opening and not at registration, so those registered later are still found. What is
    // missing stays null, and the screen then uses its fallback or leaves that step out.
    openTransitionInventoryScreen() = [](InventoryViewType viewType, std::optional<QString> id,
                                         std::optional<StocktakingModel> stocktaking) {
        Services services;
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            if (registry.isControllerRegistered<AuthController>())
                services.auth = &registry.controller<AuthController>();
            // A registered controller is preferred to a plain registered object of the same type.
            // If neither exists, the list stays null and _enforceAccessGuard returns at once.
            if (registry.isControllerRegistered<StocktakingController>())
                services.list = &registry.controller<StocktakingController>();
            else if (registry.isRegistered<StocktakingController>())
                services.list = &registry.get<StocktakingController>();
            if (registry.isRegistered<StocktakingService>())
                services.stocktakings = &registry.get<StocktakingService>();
            if (registry.isRegistered<StoragesService>())
                services.storages = &registry.get<StoragesService>();
        }
        auto *screen = new TransitionInventoryScreen(viewType, std::move(id), std::move(stocktaking), services);
        // The screen is passed as an argument and not captured. A coroutine keeps copies of its
        // parameters in its own frame, while captures belong to the lambda object, which is gone
        // at the end of this statement.
        startDetached([](QWidget *s) -> QCoro::Task<void> { co_await NavigationRoutes::jump(s); }(screen));
    };
}
