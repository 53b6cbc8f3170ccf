/*
 * Builds the purchase and return workspace: a form column, an invoice column and a row of actions,
 * all drawn from one PurchaseWorkspaceController. User input, scans and hotkeys call into the
 * controller, whose refresh signal comes back to redraw() as a set of section bits; those bits are
 * gathered and drawn in the next turn of the event loop. Dialogs, scans and saves are coroutines,
 * so after a wait they test a QPointer to the screen before touching its members. The constructor
 * must have built both columns before the first draw, and the destructor cuts the controller's
 * signals before closing or deleting it.
 */
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "core/forms/input_rule.h"
#include "core/forms/usual_quantity.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "core/localization/retranslate_in_place.h"
#include "views/purchasing_items/screens/purchasing_items_screen_helpers.h"
#include "views/scanner/barcode_scanner_screen.h"

using namespace purchasing_screen;

PurchasingItemsScreen::PurchasingItemsScreen(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PurchasingItemsScreen"));
    hooks_.cameraScanner = args.cameraScanner;
    hooks_.attachGtin = args.attachGtin;
    hooks_.findProductIdByGtin = args.findProductIdByGtin;
    // The object's address, written in hex, is part of the tag, so two screens of the same type
    // open at once get separate controllers. The tag is kept in a member because the destructor
    // needs the same text to delete the registered controller.
    _controllerTag = QStringLiteral("purchase_workspace_") + variantName(args.type) + QLatin1Char('_') +
                     QString::number(quintptr(this), 16);
    PurchaseWorkspaceController::Options options;
    options.isReturnMode = args.type == PurchasingItemsScreenType::refund;
    options.initialDraftSlot = args.initialDraftSlot;
    options.reorderDraftSlot = args.reorderDraftSlot;
    options.reorderTargetSlot = args.reorderTargetSlot;
    options.cache = args.cache;
    options.searchProducts = args.searchProducts;
    options.latestKnownExpiry = args.latestKnownExpiry;
    // A screen opened on a draft or a reorder leaves the focus where it is. This flag gates both
    // the focus request at the end of the constructor and the one made when the shell changes
    // section.
    _autoFocusesItemSearch = !args.initialDraftSlot && !args.reorderDraftSlot;
    auto built = std::make_unique<PurchaseWorkspaceController>(options);
    // The raw pointer is taken before the unique_ptr is moved away. It stays valid because the
    // move hands over ownership without moving the object, whether the registry or
    // ownedController_ then holds it.
    controller_ = built.get();
    if (Registry::hasInstance())
        Registry::instance().putTagged<PurchaseWorkspaceController>(_controllerTag, std::move(built));
    else
        ownedController_ = std::move(built);
    // A refresh sent while the constructor is still running is harmless to the unfinished layout:
    // redraw() only stores the bits and sets a timer, and drawing waits for the event loop.
    connect(controller_, &PurchaseWorkspaceController::refresh, this, &PurchasingItemsScreen::redraw);

    // Registered before the scanner scope's filter, so a scan burst's closing Enter reaches the
    // scope first and never adds a line.
    QPointer<PurchasingItemsScreen> guard(this);
    hotkeyHandler_ = KeyboardHub::add(this, [guard](const QKeyEvent &e) { return guard && guard->_handlePurchaseHotkeys(e); });

    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("purchase_content"));
    auto *root = new QHBoxLayout(content);
    auto *formScroll = new QScrollArea(content);
    formScroll->setObjectName(QStringLiteral("purchase_form_scroll"));
    formScroll->setWidgetResizable(true);
    auto *formHost = new QWidget(formScroll);
    formHost->setObjectName(QStringLiteral("purchase_form_column"));
    auto *form = new QVBoxLayout(formHost);
    buildFormColumn(form);
    formScroll->setWidget(formHost);
    root->addWidget(formScroll, 5);

    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    invoiceHost_ = new QWidget(scroll);
    invoiceHost_->setObjectName(QStringLiteral("purchase_invoice_section"));
    invoice_ = new QVBoxLayout(invoiceHost_);
    scroll->setWidget(invoiceHost_);
    root->addWidget(scroll, 5);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_buildActionRow());
    // The coroutine returned by _handleScannedCode() is dropped on purpose. A QCoro task starts at
    // once and runs on without its handle, so the scan callback returns while the lookup is still
    // waiting.
    scope_ = new BarcodeWedgeScope(content, [guard](const QString &code) {
        if (guard)
            guard->_handleScannedCode(code);
    }, true, this);
    outer->addWidget(scope_);

    // The overlay is a child of the screen but sits in no layout, so nothing sizes it until
    // redraw() gives it the screen's rectangle and raises it above the columns.
    overlay_ = new QLabel(tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"), this);
    overlay_->setObjectName(QStringLiteral("purchase_saving_overlay"));
    overlay_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 56); color: white;"));
    static_cast<QLabel *>(overlay_)->setAlignment(Qt::AlignCenter);
    overlay_->hide();

    try {
        if (const std::optional<QString> org = currentOrganizationIdFromCache())
            drafts_ = PurchasingItemsService().watchSubmittedDrafts(*org, this);
        if (drafts_)
            connect(drafts_, &SharedDraftsWatch::results, this, [this](const QList<SharedPurchaseDraft> &drafts) {
                // The last list is kept so that the badge, and whatever else reads latestDrafts_,
                // can be drawn without asking the database again.
                latestDrafts_ = drafts;
                updateInboxBadge();
            });
        if (const std::optional<QString> org = currentOrganizationIdFromCache()) {
            OrganizationStoragesWatch *storages = StoragesService().watchStorages(*org, this);
            connect(storages, &OrganizationStoragesWatch::results, this,
                    [this](const QList<OrganizationStorageModel> &list) { controller_->setStorages(list); });
        }
    } catch (const std::exception &) {
        drafts_ = nullptr; // no database yet: the inbox stays empty
    }
    // The screen starts the controller itself only when it also owns it. The destructor mirrors
    // this: onClose() is called for an owned controller, while a registered one is removed through
    // the registry.
    if (ownedController_)
        controller_->onInit();
    _subscribeToMultiStorageState();
    // Section changes matter only to a screen that focuses its search field by itself. Without a
    // drawer controller there is no section to follow, and the focus request below is the only
    // one.
    if (_autoFocusesItemSearch)
        if (DrawerScreenController *drawer = drawerController())
            connect(&drawer->activeSectionRoute, &ObservableBase::changed, this, [this] { _onShellSectionChanged(); });
    // The first draw is made directly, not through redraw(), so the screen has its content before
    // the event loop runs again. It needs invoiceHost_ and invoice_, created above.
    rebuildInvoiceSection();
    _buildSearchResults();
    _syncDisplayControllers();
    _autoFocusItemSearch();
}

// Takes the screen apart from the outside in: first the key handler and the watches, then the
// controller's connections, and the controller last. A controller that still signalled while
// closing would otherwise call into a screen that is being destroyed.
PurchasingItemsScreen::~PurchasingItemsScreen()
{
    // A negative id means that no handler was registered, so there is nothing to remove.
    if (hotkeyHandler_ >= 0)
        KeyboardHub::remove(hotkeyHandler_);
    if (organizationWatch_)
        organizationWatch_->deleteLater();
    if (storagesWatch_)
        storagesWatch_->cancel();
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    // Ownership is decided once, in the constructor, and read back here from ownedController_. The
    // registry is tested again before use because it may already be gone when the screen is
    // destroyed.
    if (ownedController_)
        controller_->onClose();
    else if (Registry::hasInstance())
        Registry::instance().deleteTagged<PurchaseWorkspaceController>(_controllerTag);
    controller_ = nullptr;
}

// Follows two things for the cached organization: whether it works with several storages, and the
// list of those storages. Without an organization id neither watch is started, and the screen
// keeps the state it has.
void PurchasingItemsScreen::_subscribeToMultiStorageState()
{
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!org || org->isEmpty())
        return;
    try {
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("organizations")};
        // The organization id is bound as a parameter, and a row marked as deleted does not match.
        // The watch repeats the query when the organizations table changes, so the setting takes
        // effect while the screen is open.
        organizationWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT multi_storage_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            {*org}, options, this);
        connect(organizationWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
            // No row counts as disabled, so a deleted organization, or one not yet synced, gives
            // the single-storage layout.
            const bool enabled =
                !rows.isEmpty() && RowValues::toInt(rows.first().value(QStringLiteral("multi_storage_enabled"))) == 1;
            // The watch can report a change in the table that leaves this setting as it was.
            // Returning here avoids rebuilding the header fields and the results for nothing,
            // perhaps under the user's cursor.
            if (enabled == _multiStorageEnabled)
                return;
            _multiStorageEnabled = enabled;
            _buildSearchResults();
            rebuildHeaderFields();
        });
        storagesWatch_ = StoragesService().watchStorages(*org, this);
        connect(storagesWatch_, &OrganizationStoragesWatch::results, this,
                [this](const QList<OrganizationStorageModel> &list) {
                    if (controller_)
                        controller_->setStorages(list);
                });
    } catch (const std::exception &e) {
        // No open database: a single-storage workspace without storages.
        qWarning().noquote() << QStringLiteral("[Purchase] storages not watched: ") + QString::fromUtf8(e.what());
    }
}

QColor PurchasingItemsScreen::accent() const { return controller_->isReturnMode ? kReturnGreen : kPurchaseBlue; }

// Relies on the flexible parser, so the text is judged by its value and not by its form: "2"
// counts as an entry, "0" does not.
bool PurchasingItemsScreen::_isPositiveEntry(const QString &text) { return parseFlexibleDouble(text.trimmed()) > 0; }

// The strips and pills fields show when the user has opened them or when either holds a positive
// amount. An item loaded with 3 strips therefore shows them even though _retailRevealed is false.
bool PurchasingItemsScreen::_shouldShowRetailFields() const
{
    return _retailRevealed || _isPositiveEntry(controller_->stripsField.get()) ||
           _isPositiveEntry(controller_->pillsField.get());
}

// Opens or closes the retail fields, deciding by what is shown and not by the flag alone.
void PurchasingItemsScreen::_toggleRetailPurchase()
{
    if (_shouldShowRetailFields()) {
        // Closing must empty both amounts as well as reset the flag. A strips value of 2 left
        // behind would make _shouldShowRetailFields() true again, and the fields would stay open.
        controller_->stripsField.set(QString());
        controller_->pillsField.set(QString());
        _retailRevealed = false;
        _syncDisplayControllers();
        return;
    }
    _retailRevealed = true;
    _syncDisplayControllers();
    QPointer<PurchasingItemsScreen> self(this);
    // The focus is set one turn later, once the fields revealed by _syncDisplayControllers() can
    // take it. The field is looked up by object name, so renaming "purchase_strips" would silently
    // end the focusing.
    QTimer::singleShot(0, this, [self] {
        if (self)
            if (auto *strips = self->findChild<QLineEdit *>(QStringLiteral("purchase_strips")))
                strips->setFocus();
    });
}

bool PurchasingItemsScreen::_isDesktop() const { return Responsive::isDesktop(this); }

// Tells whether the user is really working on this screen, which both the hotkeys and the
// automatic focus depend on. Outside the desktop shell, being visible on the live route is enough.
// Inside it the active section must also be this one, and an unknown section counts as no.
bool PurchasingItemsScreen::_isLivePurchasingSurface() const
{
    if (!isVisible() || !isOnLiveRoute(this))
        return false;
    if (!DesktopShellScope::of(this))
        return true;
    DrawerScreenController *drawer = drawerController();
    const std::optional<QString> section = drawer ? drawer->activeSectionRoute.get() : std::nullopt;
    return section && *section == kSectionRoute;
}

// Takes the search focus when the shell arrives at this section and gives it up when the shell
// leaves. Screens outside the desktop shell are left alone.
void PurchasingItemsScreen::_onShellSectionChanged()
{
    if (!DesktopShellScope::of(this))
        return;
    DrawerScreenController *drawer = drawerController();
    const std::optional<QString> section = drawer ? drawer->activeSectionRoute.get() : std::nullopt;
    if (section && *section == kSectionRoute) {
        _autoFocusItemSearch();
        return;
    }
    // Typing in another section must not reach the hidden search field.
    QPointer<PurchasingItemsScreen> self(this);
    // Clearing the focus waits a turn, so it acts on the focus as it stands after the section
    // change has been handled, and only if the search field still has it.
    QTimer::singleShot(0, this, [self] {
        if (self && self->search_->hasFocus())
            self->search_->clearFocus();
    });
}

// Asks for the focus without insisting on it. The conditions are tested inside the timer and not
// before it, because the route, the section or the chosen product may change in the turn between.
void PurchasingItemsScreen::_autoFocusItemSearch()
{
    if (!_autoFocusesItemSearch)
        return;
    QPointer<PurchasingItemsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->controller_ || !self->_isLivePurchasingSurface())
            return;
        // A selected product or text already in the field means that work has begun, and moving
        // the focus then would take the cursor out of the field being filled.
        if (self->controller_->selectedProduct || !self->controller_->searchField.get().trimmed().isEmpty())
            return;
        if (!self->search_->hasFocus())
            self->search_->setFocus();
    });
}

// Turns Enter in the line editor into adding the item. It returns true once Enter has been passed
// on to _submitCurrentItem(), even if that goes on to refuse the entry, and false for every other
// key or place.
bool PurchasingItemsScreen::_handlePurchaseHotkeys(const QKeyEvent &event)
{
    // Auto-repeat is left out because a held Enter would otherwise submit again and again.
    if (!controller_ || event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    if (!_isDesktop() || !_isLivePurchasingSurface())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Enter counts only while the focus is in one of lineEditorFields_, so the same key keeps its
    // normal meaning on buttons, in dialogs and in fields not on that list.
    if (!focus || !lineEditorFields_.contains(qobject_cast<QLineEdit *>(focus)))
        return false;
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    _submitCurrentItem();
    return true;
}

// The gate in front of _commitCurrentItem(): it stops on an invalid entry in the line editor, asks
// about an unusual quantity, and otherwise commits at once.
void PurchasingItemsScreen::_submitCurrentItem()
{
    // While the quantity question is open, a second Enter ends here. Without the flag it would
    // open another dialog over the first, and two answers could record the line twice.
    if (askingAboutQuantity_ || InputRule::refuseSave(lineEditor_))
        return;
    // A quantity ten times the product's usual one or more, as a slipped digit or decimal mark gives,
    // is recorded only once the user says so.
    if (controller_->selectedProduct && controller_->selectedProduct->productId == usualQuantityFor_) {
        // This is reached only when the stored figure belongs to the selected product.
        // usualQuantityFor_ is updated in a later redraw, so just after a new product is chosen it
        // can still name the previous one.
        const double entered = controller_->itemPricedQuantity();
        if (UsualQuantity::asksFirst(entered, usualQuantity_)) {
            // usualQuantity_ is dereferenced here without a test of its own, so asksFirst() has to
            // answer false when no usual quantity is known.
            startDetached(_confirmQuantityThenCommit(usualQuantityFor_, entered, *usualQuantity_), this);
            return;
        }
    }
    _commitCurrentItem();
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references would be left dangling at the first wait.
QCoro::Task<void> PurchasingItemsScreen::_confirmQuantityThenCommit(QString productId, double entered, double usual)
{
    QPointer<PurchasingItemsScreen> self(this);
    askingAboutQuantity_ = true;
    const bool asEntered = co_await InputRule::confirmFarFromUsual(this, formatQty(entered),
                                                                   formatQty(usual));
    if (!self)
        co_return;
    // Cleared for either answer and before anything else is decided, as a flag left set would
    // block every later submit on this screen.
    askingAboutQuantity_ = false;
    // Recorded only for the line that was asked about.
    if (asEntered && controller_->selectedProduct && controller_->selectedProduct->productId == productId)
        _commitCurrentItem();
}

// Keeps usualQuantity_ in step with the selected product. It is called on each redraw of the
// editor, search or tabs, and starts a lookup only when the product id differs from the last one.
void PurchasingItemsScreen::_readUsualQuantity()
{
    const QString productId = controller_->selectedProduct ? controller_->selectedProduct->productId : QString();
    if (productId == usualQuantityFor_)
        return;
    // The new id is stored and the old figure dropped before the lookup starts. Until the answer
    // arrives there is no usual quantity, so one product is not measured against another's.
    usualQuantityFor_ = productId;
    usualQuantity_.reset();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (productId.isEmpty() || !organizationId)
        return;
    QPointer<PurchasingItemsScreen> self(this);
    QCoro::connect(PurchasingItemsService().usualPurchaseQuantity(*organizationId, productId), this,
                   [self, productId](std::optional<double> usual) {
                       // Answers may arrive after the selection has moved on. If product A is
                       // chosen and then B, usualQuantityFor_ is B when A's answer comes, and that
                       // answer is dropped.
                       if (self && self->usualQuantityFor_ == productId)
                           self->usualQuantity_ = usual;
                   });
}

// Hands the editor's content to the controller and reports the outcome. After a success the
// revealed bonus field is closed again for the next item. A failure is shown only when the
// controller has set a message; a blank one leaves the screen as it is.
void PurchasingItemsScreen::_commitCurrentItem()
{
    if (controller_->addOrUpdateCurrentItem()) {
        _bonusRevealedProductId.reset();
        _syncDisplayControllers();
        AppSnackBar::info(tx(u"تمت إضافة الصنف للفاتورة", u"The item has been added to the invoice", u"Ürün faturaya eklendi"),
                          std::nullopt, this);
        return;
    }
    if (!controller_->errorMessage.trimmed().isEmpty())
        AppSnackBar::danger(controller_->errorMessage, std::nullopt, this);
}

// Empties the box under the search field and fills it again from the controller's state: a
// progress bar while searching, then a row for each product, or a notice when nothing matched.
void PurchasingItemsScreen::_buildSearchResults()
{
    // takeAt() hands the layout item over, so it is deleted here. It does not own its widget,
    // which is released separately with deleteLater() once control is back in the event loop.
    while (QLayoutItem *item = results_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const PurchaseWorkspaceController &c = *controller_;
    const QString term = c.searchField.get().trimmed();
    // With no search running and no results, the text decides. If the selected product is
    // "Aspirin" and the field reads "Aspirin", the box stays hidden; "Aspirin 1" opens it with the
    // no-results notice. Empty text hides it.
    const bool shown = c.isSearching || !c.searchResults.isEmpty() ||
                       (!term.isEmpty() && (!c.selectedProduct || term != c.selectedProduct->productName));
    resultsHost_->setVisible(shown);
    if (!shown)
        return;
    if (c.isSearching) {
        auto *bar = new QProgressBar(resultsHost_);
        bar->setObjectName(QStringLiteral("purchase_search_progress"));
        // A range of 0 to 0 puts QProgressBar in its busy state, which suits a search whose length
        // is not known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        results_->addWidget(bar);
        return;
    }
    const QColor color = accent();
    auto *box = new QFrame(resultsHost_);
    box->setObjectName(QStringLiteral("purchase_results_box"));
    // The #id selector keeps the border on the box itself. A bare property list would be inherited
    // by the labels and scroll area inside it.
    box->setStyleSheet(QStringLiteral("#purchase_results_box { border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    if (!c.searchResults.isEmpty()) {
        for (int i = 0; i < c.searchResults.size(); ++i) {
            // Copied, not referenced, because the handlers below keep the product and may run
            // after the controller has replaced searchResults.
            const PurchaseSearchProductModel product = c.searchResults.at(i);
            // A product already on the invoice gets a tint, a check mark and a heavier name, so
            // the user sees that choosing it returns to that line.
            const bool existing = c.findExistingItemByProductId(product.productId).has_value();
            auto *rowWidget = new ResultRow([this, product] { _onResultSelected(product); }, list);
            rowWidget->setObjectName(QStringLiteral("purchase_result_%1").arg(i));
            rowWidget->setProperty("existing", existing);
            if (existing) {
                QColor tint = color;
                tint.setAlphaF(0.08);
                // The colour is written with its alpha first (HexArgb), the form that Qt style
                // sheets read. The plain name() would lose the 0.08 opacity and paint the row in
                // the full accent colour.
                rowWidget->setStyleSheet(QStringLiteral("background: %1;").arg(tint.name(QColor::HexArgb)));
            }
            auto *h = new QHBoxLayout(rowWidget);
            if (existing) {
                auto *check = new QLabel(QStringLiteral("✔"), rowWidget);
                check->setObjectName(QStringLiteral("purchase_result_check"));
                check->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
                h->addWidget(check);
            }
            auto *name = new QLabel(rowWidget);
            name->setObjectName(QStringLiteral("purchase_result_name"));
            markShowsData(name);
            QFont f = name->font();
            f.setWeight(existing ? QFont::ExtraBold : QFont::DemiBold);
            name->setFont(f);
            // The text is measured with the label's font, so setFont() has to come first: the
            // extra-bold name of an existing item is wider. Names over 280 pixels are cut with an
            // ellipsis, and the tooltip carries the whole name.
            name->setText(name->fontMetrics().elidedText(product.productName, Qt::ElideRight, 280));
            name->setToolTip(product.productName);
            h->addWidget(name, 1);
            // "--" marks a product the organization has no record of, which is different from one
            // it has with a quantity of 0.
            auto *qty = new QLabel(product.hasOrganizationProduct() ? formatQty(product.currentQuantity) : QStringLiteral("--"),
                                   rowWidget);
            qty->setObjectName(QStringLiteral("purchase_result_quantity"));
            h->addWidget(qty);
            // hasOrganizationProduct() also guards the handler below, which dereferences
            // organizationProductId. With a single storage there is no breakdown to show.
            if (_multiStorageEnabled && product.hasOrganizationProduct()) {
                auto *layers = new QToolButton(rowWidget);
                layers->setObjectName(QStringLiteral("purchase_result_layers"));
                layers->setText(QStringLiteral("≡"));
                layers->setStyleSheet(QStringLiteral("color: #0277BF;"));
                connect(layers, &QToolButton::clicked, this, [this, product] {
                    ProductStockBreakdownSheet::show(this, *product.organizationProductId, product.productName);
                });
                h->addWidget(layers);
            }
            rows->addWidget(rowWidget);
            // Dividers go between rows and not after the last one, so 3 results get 2 dividers.
            if (i + 1 < c.searchResults.size()) {
                auto *divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                divider->setFixedHeight(1);
                rows->addWidget(divider);
            }
        }
    } else {
        auto *empty = new QWidget();
        auto *v = new QVBoxLayout(empty);
        const bool english = activeLanguage() == AppLanguage::English;
        auto *none = new QLabel(english ? QStringLiteral("No products found") : QStringLiteral("لم يتم العثور على منتجات"), empty);
        none->setObjectName(QStringLiteral("purchase_no_results"));
        v->addWidget(none);
        // Returns get the notice without the button, so a new product can be created from here
        // only while purchasing.
        if (!c.isReturnMode) {
            auto *add = new QPushButton(QStringLiteral("+ ") + addNewItemLabel(), empty);
            add->setObjectName(QStringLiteral("purchase_add_new_item"));
            add->setStyleSheet(QStringLiteral("background: #0277BF; color: white;"));
            // The search text is captured as it was when the notice was built, and becomes the
            // suggested name in the dialog.
            connect(add, &QPushButton::clicked, this, [this, term] { _openAddProductDialog(term); });
            v->addWidget(add);
        }
        rows->addWidget(new FirstSyncGate(empty, true, true, list));
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    boxLayout->addWidget(scroll);
    // The box grows with its rows up to 240 pixels; beyond that the inner scroll area takes over
    // and the form below keeps its place.
    box->setMaximumHeight(240);
    results_->addWidget(box);
}

// Selects the product and, if the invoice already has a line for it, loads that line so the user
// edits it. The product is passed by value because the row it came from may be deleted during the
// wait.
QCoro::Task<void> PurchasingItemsScreen::_onResultSelected(PurchaseSearchProductModel product)
{
    QPointer<PurchasingItemsScreen> self(this);
    co_await controller_->selectProduct(product);
    if (!self || !controller_)
        co_return;
    if (const std::optional<PurchaseDraftItem> line = controller_->findExistingItemByProductId(product.productId)) {
        // This has to follow selectProduct(), so that the values of the existing line are the last
        // ones written to the fields.
        controller_->restoreExistingItemFields(*line);
        showExistingItemNotice(this);
    }
}

// Creates a product that the search did not find and selects it for the current line. It passes
// three waits (a confirmation, the dialog and the selection), and the screen may be closed during
// any of them.
QCoro::Task<void> PurchasingItemsScreen::_openAddProductDialog(QString searchText)
{
    QPointer<PurchasingItemsScreen> self(this);
    const bool confirmed = co_await confirmCreateNewProduct(this);
    if (!self || !confirmed || !controller_)
        co_return;
    QPointer<PurchaseWorkspaceController> c(controller_);
    AddProductDialogParams params;
    params.initialName = searchText;
    params.currencySuffix = controller_->currencySymbol();
    params.loadCategories = [c] { return c->loadProductCategories(); };
    params.loadDosageForms = [c] { return c->loadDosageForms(); };
    params.loadActiveIngredients = [c] { return c->loadActiveIngredients(); };
    params.loadUnits = [c] { return c->loadUnits(); };
    params.createActiveIngredient = [c](QString name) { return c->createActiveIngredient(std::move(name)); };
    const AddProductDialog<PurchaseSearchProductModel>::OnSubmit submit = [c](CreatePendingProductInput input) {
        return c->createPendingProductForPurchase(std::move(input));
    };
    const std::optional<PurchaseSearchProductModel> created =
        co_await AddProductDialog<PurchaseSearchProductModel>::show(this, params, submit);
    // No value means the dialog ended without a product, for instance because the user closed it;
    // the search is then left as it was.
    if (!self || !created || !controller_)
        co_return;
    const PurchaseSearchProductModel product = *created;
    co_await controller_->selectProduct(product);
    // The submitted details can turn out to match a product that exists already. The user is told,
    // since what was selected is that product and not a new one.
    if (self && product.matchedExistingProduct)
        showExistingItemNotice(this);
}

// A scanner passed in through the hooks takes the place of the built-in camera screen. Both answer
// with a map, or with nothing when no code was read.
QCoro::Task<std::optional<QVariantMap>> PurchasingItemsScreen::_scanWithCamera()
{
    if (hooks_.cameraScanner) {
        auto scanning = hooks_.cameraScanner();
        co_return co_await std::move(scanning);
    }
    auto scanning = BarcodeScannerScreen::open(this);
    co_return co_await std::move(scanning);
}

// Reads the code from the "value" entry of the camera's answer and passes it to
// _handleScannedCode(), so camera and handheld scans follow the same path from there. No answer or
// a blank value ends quietly.
QCoro::Task<void> PurchasingItemsScreen::_openCameraSearch()
{
    QPointer<PurchasingItemsScreen> self(this);
    auto scanning = _scanWithCamera();
    const std::optional<QVariantMap> answer = co_await std::move(scanning);
    if (!self || !answer)
        co_return;
    const QString code = answer->value(QStringLiteral("value")).toString().trimmed();
    if (code.isEmpty())
        co_return;
    co_await _handleScannedCode(code);
}

// Resolves a scanned code in three steps: an exact match selects the product, otherwise a search
// shows near matches, and otherwise a warning is given. Each wait is followed by a test of the
// screen and the controller, as either may be gone.
QCoro::Task<void> PurchasingItemsScreen::_handleScannedCode(QString code)
{
    code = code.trimmed();
    if (code.isEmpty() || !controller_)
        co_return;
    QPointer<PurchasingItemsScreen> self(this);
    search_->setText(code);
    controller_->onSearchChanged(code, false);
    const bool hit = co_await controller_->selectScannedCode(code);
    if (!self || !controller_ || hit)
        co_return;
    co_await controller_->searchNow(code);
    if (!self || !controller_)
        co_return;
    if (!controller_->searchResults.isEmpty()) {
        // Written again because the field may have changed while the two lookups ran, and the
        // results shown belong to this code. The focus goes to the field so the user can refine
        // the search.
        search_->setText(code);
        controller_->searchField.set(code);
        search_->setFocus();
        AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج",
                             u"No exact barcode match — showing the closest items",
                             u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                          std::nullopt, this);
        co_return;
    }
    // Nothing matched, so the code is taken out of both the field and the controller. Left there,
    // it would get in the way of searching by name or scanning again.
    search_->clear();
    controller_->onSearchChanged(QString());
    bool digitsOnly = true;
    // Compared with '0' to '9' directly because QChar::isDigit() also accepts digits of other
    // scripts, such as Arabic-Indic ones.
    for (const QChar ch : code)
        digitsOnly = digitsOnly && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    // Two different notices. A code with other characters, such as "AB-12", or a plausible numeric
    // one was read properly but is unknown, so the user is sent to search by name. A numeric code
    // that fails the validator was probably misread, so the user is asked to scan again.
    if (!digitsOnly || BarcodeValidator::isPlausible(code)) {
        search_->setFocus();
        AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                u"Barkod bulunamadı — onaylamak için isimle arayın"),
                             std::nullopt, this);
    } else {
        AppSnackBar::warning(tx(u"الباركود ما انقرأ صح، أعد المسح", u"Couldn't read the barcode, please re-scan",
                                u"Barkod okunamadı, lütfen tekrar tarayın"),
                             std::nullopt, this);
    }
}

// Collects requests and draws them together. If form and items are asked for in the same turn, the
// first call sets the timer, the second only adds its bit, and one pass draws both.
void PurchasingItemsScreen::redraw(quint32 sections)
{
    // Sections asked for in one turn of the event loop are drawn once.
    if (pending_ == 0)
        QTimer::singleShot(0, this, [this] {
            const quint32 s = pending_;
            // Cleared before drawing starts, so a request raised by the drawing itself finds 0,
            // sets a new timer and is not lost.
            pending_ = 0;
            if (!controller_)
                return;
            if (s & (PurchaseSection::form | PurchaseSection::tabs))
                rebuildHeaderFields();
            if (s & PurchaseSection::tabs) {
                rebuildClearButtons();
                rebuildTabStrip();
            }
            if (s & PurchaseSection::error)
                error_->setText(controller_->errorMessage);
            if (s & PurchaseSection::search)
                _buildSearchResults();
            // What the editor shows also depends on the selected product and the active tab, so
            // all three sections lead here. The usual quantity is then read for whichever product
            // is now selected.
            if (s & (PurchaseSection::editor | PurchaseSection::search | PurchaseSection::tabs)) {
                _syncDisplayControllers();
                _readUsualQuantity();
            }
            if (s & PurchaseSection::savingOverlay) {
                // The overlay follows no layout, so its size is taken from the screen each time
                // this section is drawn.
                overlay_->setGeometry(rect());
                overlay_->setVisible(controller_->isSaving);
                overlay_->raise();
            }
            // rebuildInvoiceSection() draws the items as well, hence the else: with both bits set,
            // the list is not gone through twice.
            if (s & PurchaseSection::invoice)
                rebuildInvoiceSection();
            else if (s & PurchaseSection::items)
                rebuildItems();
        });
    // This runs before the timer's lambda even though it comes after it, because the lambda waits
    // for the event loop. By then pending_ holds the bits of all calls made in the turn.
    pending_ |= sections;
}

// Whole rates lose their decimals: 16.0 gives "16%" and 7.5 gives "7.5%". The tolerance of 1e-9
// lets a value such as 15.9999999999 count as 16, since parsed or computed doubles are seldom
// exact.
QString PurchasingItemsScreen::_formatTaxPercent(double percent)
{
    const bool whole = std::abs(percent - std::round(percent)) < 1e-9;
    return (whole ? QString::number(qint64(std::round(percent))) : QString::number(percent, 'f', 1)) +
           QLatin1Char('%');
}

// Brings the cards in line with the active slot. Each line takes its old card out of cards_ or
// gets a new one, what remains in cards_ belongs to lines that are gone, and _placeInOrder() then
// sets the order. The cards are keyed by localItemId, so ids must be unique within a slot.
void PurchasingItemsScreen::rebuildItems()
{
    const PurchaseWorkspaceController &c = *controller_;
    const QList<PurchaseDraftItem> &lines = c.activeSlot().items;
    if (!itemsHost_) {
        itemsHost_ = new QWidget(invoiceHost_);
        itemsHost_->setObjectName(QStringLiteral("purchase_items_section"));
        items_ = new QVBoxLayout(itemsHost_);
        items_->setContentsMargins(0, 0, 0, 0);
    }
    QList<QWidget *> shown;
    if (lines.isEmpty()) {
        if (!itemsEmpty_) {
            itemsEmpty_ = new QLabel(QStringLiteral("🧾 ") + tx(u"لا توجد أصناف في هذه الفاتورة", u"There are no items in this invoice",
                                                                u"Bu faturada hiçbir öğe yok"),
                                     itemsHost_);
            itemsEmpty_->setObjectName(QStringLiteral("purchase_items_empty"));
            itemsEmpty_->setAlignment(Qt::AlignCenter);
        }
        shown << itemsEmpty_;
    }
    // A card whose line, number, symbol and language are unchanged is kept: committing one line
    // into a long tab builds one card, not all of them.
    const QString symbol = c.currencySymbol();
    const PurchaseDraftItemCard::Labels labels{tx(u"اجمالي الكمية", u"Total Quantity", u"Toplam Miktar"),
                                               tx(u"المجموع", u"Total", u"Toplam"),
                                               // The cost each box comes to once the discount and the
                                               // bonus are counted, not the price typed.
                                               tx(u"التكلفة بعد الخصم والبونص", u"Cost after discount and bonus",
                                                  u"İndirim ve bonus sonrası maliyet")};
    // Everything on a card that does not come from its line: the symbol, the accent colour and the
    // language, for which the quantity label stands because its text differs in each. A change in
    // any of them makes every card stale.
    const QString look = symbol + QLatin1Char('|') + labels.quantity + QLatin1Char('|') + accent().name();
    QHash<QString, PurchaseDraftItemCard *> kept;
    const qsizetype n = lines.size();
    for (qsizetype k = 0; k < n; ++k) {
        const PurchaseDraftItem &line = lines.at(k);
        // Numbers count down from the top: with 3 lines, the first in the list is 3 and the last
        // is 1. A line added at the front therefore leaves the other numbers alone and their cards
        // are kept.
        const int number = int(n - k);
        // take() removes the card from cards_, which is what lets the loop further down treat the
        // rest as removed lines. An unknown id gives a null pointer, and a card is then built.
        PurchaseDraftItemCard *card = cards_.take(line.localItemId);
        if (card && (card->line() != line || card->property("serial").toInt() != number ||
                     card->property("look").toString() != look)) {
            // deleteLater() acts only when the event loop runs again, so the card is hidden now to
            // keep it from showing beside its replacement.
            card->hide();
            card->deleteLater();
            card = nullptr;
        }
        if (!card) {
            // The edit handler holds a copy of the whole line, so a changed line needs a new card,
            // or the editor would load old values. The remove handler needs only the id.
            card = new PurchaseDraftItemCard(
                line, number, accent(), labels, symbol, [this, line] { controller_->loadItemIntoEditor(line); },
                [this, id = line.localItemId] { controller_->removeItem(id); }, itemsHost_);
            card->setProperty("serial", number);
            card->setProperty("look", look);
        }
        shown << card;
        kept.insert(line.localItemId, card);
    }
    for (PurchaseDraftItemCard *gone : std::as_const(cards_)) {
        gone->hide();
        gone->deleteLater();
    }
    cards_ = kept;
    // Cards given up above are not in this list, so they also leave the layout here, before their
    // deferred deletion.
    _placeInOrder(items_, shown);
    if (itemsEmpty_)
        itemsEmpty_->setVisible(lines.isEmpty());
}

// Makes the layout hold exactly these widgets in this order. From A, B, C to D, A, C: B is taken
// out, D is inserted at 0, and A and C are found in place and left untouched.
void PurchasingItemsScreen::_placeInOrder(QBoxLayout *layout, const QList<QWidget *> &widgets)
{
    // Only what changed is taken out or put in: the layout keeps the measures of the widgets that
    // stay, so one card more in a long list is laid out without measuring every other card again.
    const QSet<QWidget *> wanted(widgets.cbegin(), widgets.cend());
    // Walked from the end because taking out an item shifts the ones after it. Deleting the item
    // returned by takeAt() frees only the layout's entry and not the widget.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (!wanted.contains(layout->itemAt(i)->widget()))
            delete layout->takeAt(i);
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *w = widgets.at(i);
        if (QLayoutItem *at = layout->itemAt(i); at && at->widget() == w)
            continue;
        // Positions before i are already right, so a widget found here sits further on. Its old
        // entry has to go first, or the layout would hold the widget twice.
        if (const int from = layout->indexOf(w); from >= 0)
            delete layout->takeAt(from);
        layout->insertWidget(i, w);
    }
}

// Creates the widgets of the invoice column once and keeps pointers to them in invoiceParts_. Most
// are left without text, which rebuildInvoiceSection() fills in, so it has to run after this
// before the column is shown.
void PurchasingItemsScreen::_buildInvoiceSection()
{
    // The discount mode toggle; its texts are Arabic in every language.
    invoiceParts_.toggle = new QWidget(invoiceHost_);
    invoiceParts_.toggle->setObjectName(QStringLiteral("discount_mode_toggle"));
    auto *modes = new QHBoxLayout(invoiceParts_.toggle);
    const auto pill = [&](const QString &name, const QString &title, const QString &subtitle, const QString &mode) {
        auto *button = new QPushButton(title + QLatin1Char('\n') + subtitle, invoiceParts_.toggle);
        button->setObjectName(name);
        button->setCheckable(true);
        // The handler only tells the controller. Which button looks active is set from
        // discountMode() in rebuildInvoiceSection(), so the mode has a single source.
        connect(button, &QPushButton::clicked, this, [this, mode] { controller_->setDiscountMode(mode); });
        modes->addWidget(button, 1);
        return button;
    };
    invoiceParts_.totalMode = pill(QStringLiteral("discount_mode_total"), QStringLiteral("خصم عالمجموع"),
                                   QStringLiteral("يرحل الى الربحية مباشرة"), QStringLiteral("total"));
    invoiceParts_.perItemMode = pill(QStringLiteral("discount_mode_per_item"), QStringLiteral("خصم عالاصناف"),
                                     QStringLiteral("خصم على سعر تكلفة الاصناف"), QStringLiteral("per_item"));
    invoice_->addWidget(invoiceParts_.toggle);

    invoiceParts_.warning = new QLabel(invoiceHost_);
    invoiceParts_.warning->setObjectName(QStringLiteral("discount_overflow_warning"));
    invoiceParts_.warning->setWordWrap(true);
    invoiceParts_.warning->setStyleSheet(QStringLiteral("background: #FFF3E0; color: #E65100; padding: 8px;"));
    invoice_->addWidget(invoiceParts_.warning);

    // Must come before the next line, as the first call to rebuildItems() is what creates
    // itemsHost_.
    rebuildItems();
    invoice_->addWidget(itemsHost_);

    // The order of these five names is tied to the totals list in rebuildInvoiceSection(), which
    // fills the rows by index. A row added or moved here has to be added or moved there too.
    for (const QString &name : {QStringLiteral("total_subtotal"), QStringLiteral("total_discount"),
                                QStringLiteral("total_after_discount"), QStringLiteral("total_tax"),
                                QStringLiteral("total_invoice")}) {
        auto *row = new QWidget(invoiceHost_);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(row);
        layout->addWidget(caption, 1);
        auto *figure = boldLabel(QString(), row, name);
        layout->addWidget(figure);
        invoice_->addWidget(row);
        invoiceParts_.totals << qMakePair(caption, figure);
    }

    auto *buttons = new QWidget(invoiceHost_);
    auto *row = new QHBoxLayout(buttons);
    const auto button = [&](const QString &name, auto handler) {
        auto *b = new QPushButton(buttons);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    invoiceParts_.cancel = button(QStringLiteral("purchase_cancel"), [this] { _onCancel(); });
    invoiceParts_.share = button(QStringLiteral("purchase_share"), [this] { _onSubmitToManager(); });
    invoiceParts_.save = button(QStringLiteral("purchase_save"), [this] { _onSaveInvoice(); });
    invoice_->addWidget(buttons);
    invoice_->addStretch(1);
}

// Writes the active slot's state into the existing widgets: the discount mode, the warning, the
// item cards, the totals and the button texts. Texts are set on each call, so a change of language
// or mode shows without rebuilding the column.
void PurchasingItemsScreen::rebuildInvoiceSection()
{
    // The column is built once; a redraw sets its texts and what shows, so the list of lines
    // between them is not laid out anew for a changed figure.
    if (!invoiceParts_.toggle)
        _buildInvoiceSection();
    PurchaseWorkspaceController &c = *controller_;
    const QList<PurchaseDraftItem> &lines = c.activeSlot().items;
    const QColor color = accent();

    invoiceParts_.toggle->setVisible(!lines.isEmpty());
    for (QPushButton *button : {invoiceParts_.totalMode, invoiceParts_.perItemMode}) {
        const QString mode = button == invoiceParts_.totalMode ? QStringLiteral("total") : QStringLiteral("per_item");
        button->setChecked(c.discountMode() == mode);
        restyle(button, button->isChecked() ? QStringLiteral("border: 1.5px solid %1; background: white;").arg(color.name())
                                            : QStringLiteral("border: none; color: #8A8A8A;"));
    }

    const QList<PurchaseDraftItem> over = lines.isEmpty() ? QList<PurchaseDraftItem>() : c.linesOverHundredPercent();
    if (!over.isEmpty()) {
        QStringList names;
        // At most three products are named and the rest are counted: with 5 lines over the limit,
        // three names are followed by the number 2.
        for (int i = 0; i < over.size() && i < 3; ++i)
            names << over.at(i).productName;
        QString namesText = names.join(QStringLiteral("، "));
        if (over.size() > 3)
            namesText += QStringLiteral(" … و ") + QString::number(over.size() - 3) + QStringLiteral(" غيرها");
        invoiceParts_.warning->setText(
            QStringLiteral("⚠ ") +
            tx(u"بعض الأصناف تجاوز خصمها الفعلي 100% — سعر التكلفة سيصبح بالسالب.",
               u"Some items have an effective discount greater than 100% — their cost will go negative.",
               u"Bazı ürünlerin efektif indirimi %100'ü aştı — maliyet fiyatı negatif olacak.") +
            QLatin1Char('\n') + namesText);
    }
    invoiceParts_.warning->setVisible(!over.isEmpty());

    // On the very first call the cards were just made by _buildInvoiceSection(); this pass finds
    // them unchanged and keeps them.
    rebuildItems();

    // Totals.
    const double discount = parseFlexibleDouble(c.orderDiscountAmountField.get());
    const QList<QPair<QString, QString>> totals = {
        {tx(u"المجموع الفرعي", u"Subtotal", u"Ara toplam"), money(c.subTotal())},
        {tx(u"الخصم", u"Discount", u"İndirim"), money(discount)},
        {tx(u"مجموع الفاتورة بعد الخصم", u"Total after discount", u"İndirim sonrası toplam"), money(c.afterDiscount())},
        {tx(u"الضريبة", u"Tax", u"Vergi") + QStringLiteral(" (") +
             _formatTaxPercent(parseFlexibleDouble(c.taxPercentField.get())) + QLatin1Char(')'),
         money(c.taxAmount())},
        {tx(u"إجمالي الفاتورة", u"Total invoice", u"Toplam Fatura"), money(c.finalTotal())},
    };
    // Pairs each text with its row by position, so the list above must not be longer than
    // invoiceParts_.totals.
    for (int i = 0; i < totals.size(); ++i) {
        invoiceParts_.totals.at(i).first->setText(totals.at(i).first);
        invoiceParts_.totals.at(i).second->setText(totals.at(i).second);
    }

    invoiceParts_.cancel->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    invoiceParts_.share->setText(tx(u"مشاركة", u"Share", u"Paylaş"));
    invoiceParts_.save->setText(tx(u"حفظ", u"Save", u"Kaydet"));
    restyle(invoiceParts_.save, QStringLiteral("background: %1; color: white;").arg(color.name()));
}

// Takes the discount off before adding the tax: a subtotal of 100 with a discount of 10 and 5% tax
// gives 90 + 4.5 = 94.5. The currency symbol is added only when there is one, so no trailing space
// is left.
QString PurchasingItemsScreen::confirmTotalText() const
{
    const PurchaseWorkspaceController &c = *controller_;
    const double discount = parseFlexibleDouble(c.orderDiscountAmountField.get());
    const double tax = parseFlexibleDouble(c.taxPercentField.get());
    const double net = c.subTotal() - discount;
    QString text = money(net + net * tax / 100);
    if (!c.currencySymbol().isEmpty())
        text += QLatin1Char(' ') + c.currencySymbol();
    return text;
}

QCoro::Task<bool> PurchasingItemsScreen::_confirmSaveInvoice()
{
    ConfirmDialogArgs args;
    args.message = tx(u"الإجمالي النهائي: ", u"Final total: ", u"Toplam: ") + confirmTotalText() +
                   tx(u". هل تريد الحفظ؟", u". Confirm save?", u". Kaydetmek istiyor musunuz?");
    args.confirmText = tx(u"حفظ", u"Save", u"Kaydet");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    co_return co_await AppConfirmDialog::show(this, ConfirmKind::info,
                                              tx(u"حفظ الفاتورة؟", u"Save invoice?", u"Faturayı kaydet?"), args);
}

// Saves after up to two questions, the total and then a past date; refusing either ends the save
// with the invoice unchanged. An empty invoice skips both questions and goes to saveInvoice(),
// whose result decides what is reported.
QCoro::Task<void> PurchasingItemsScreen::_onSaveInvoice()
{
    // Checks the fields of the whole screen, while adding a single item checks only the line
    // editor.
    if (InputRule::refuseSave(this))
        co_return;
    QPointer<PurchasingItemsScreen> self(this);
    if (!controller_->activeSlot().items.isEmpty()) {
        const bool confirmed = co_await _confirmSaveInvoice();
        if (!self || !confirmed)
            co_return;
        if (controller_->canBackdateInvoice() && controller_->isInvoiceBackdated()) {
            ConfirmDialogArgs args;
            // The date is dereferenced without a test, so isInvoiceBackdated() may be true only
            // when a date is set.
            const QString day = controller_->invoiceDate()->toString(QStringLiteral("yyyy-MM-dd"));
            args.message = tx(u"ستُسجَّل هذه الفاتورة وكل حركاتها المالية والمخزنية بتاريخ ",
                              u"This invoice and all its money and stock movements will be recorded on ",
                              u"Bu fatura ve tüm para/stok hareketleri ") +
                           day + tx(u".", u".", u" tarihine kaydedilecek.");
            const bool backdate = co_await AppConfirmDialog::show(
                this, ConfirmKind::warning,
                tx(u"الحفظ بتاريخ سابق؟", u"Save with a past date?", u"Geçmiş tarihle kaydedilsin mi?"), args);
            if (!self || !backdate)
                co_return;
        }
    }
    if (!self)
        co_return;
    // A warning and not a stop: the save goes on, and lines discounted by more than 100% are
    // stored with a negative cost.
    if (controller_->hasLinesOverHundredPercent())
        AppSnackBar::warning(tx(u"تنبيه", u"alert", u"uyarı"),
                             tx(u"تنبيه: بعض الأصناف لسا فوق 100% خصم وسيتم حفظها بتكلفة سالبة.",
                                u"Warning: some items still exceed 100% discount and will be saved with negative cost.",
                                u"Uyarı: Bazı ürünler hâlâ %100 indirim üzerinde ve negatif maliyetle kaydedilecek."),
                             this);
    const bool saved = co_await controller_->saveInvoice();
    if (!self)
        co_return;
    if (saved)
        AppSnackBar::success(tx(u"تم", u"Done", u"Tamam"), controller_->successMessage, this);
    else if (!controller_->errorMessage.trimmed().isEmpty())
        AppSnackBar::danger(tx(u"تنبيه", u"alert", u"uyarı"), controller_->errorMessage, this);
}

// Sends the active slot to the manager with an optional note. For a slot with items, a missing
// note means the dialog was cancelled and nothing is sent. An empty slot skips the dialog and
// leaves the answer to the controller.
QCoro::Task<void> PurchasingItemsScreen::_onSubmitToManager()
{
    QPointer<PurchasingItemsScreen> self(this);
    std::optional<QString> note;
    if (!controller_->activeSlot().items.isEmpty()) {
        note = co_await _SubmitToManagerDialog::show(this);
        if (!self || !note)
            co_return;
    }
    const bool sent = co_await controller_->submitCurrentSlotToManager(note);
    if (!self)
        co_return;
    if (sent)
        AppSnackBar::success(tx(u"تم", u"Done", u"Tamam"),
                             tx(u"تم الإرسال إلى المدير", u"Sent to the manager", u"Yöneticiye gönderildi"), this);
    else if (!controller_->errorMessage.trimmed().isEmpty())
        AppSnackBar::danger(tx(u"تنبيه", u"alert", u"uyarı"), controller_->errorMessage, this);
}

// Clears the active slot at once, without asking. The revealed bonus field is reset first because
// it refers to a product of the slot being cleared.
void PurchasingItemsScreen::_onCancel()
{
    _bonusRevealedProductId.reset();
    controller_->clearActiveSlot();
}
