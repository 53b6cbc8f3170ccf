/*
 * Runs the cashier's sales and returns screen, together with the dimming layer shown while a
 * scanned code is looked up. The constructor hooks up keys, operator changes and state refreshes,
 * then build() makes the widgets, arrange() places them in two columns or one scrolling page, and
 * render() fills them from the shared PointOfSalesScreenState. Typed text flows back into that
 * state through bindField(), and the state asks for new renders through its refresh signal. A save
 * tap settles pending edits, checks quantities, lets the state prepare the checkout and opens the
 * payment dialog, whose callbacks work even after the screen is gone. Code that resumes after a
 * wait or a timer therefore checks a QPointer before it touches the screen.
 */
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/point_of_sales_screen_helpers.h"
#include "core/forms/input_rule.h"

using namespace pos_screen;

// --- Scan-busy overlay ---

ScanBusyOverlay::ScanBusyOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_scan_busy_overlay"));
    auto *column = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    column->addStretch(1);
    auto *spinner = new QLabel(QStringLiteral("⏳"), this);
    spinner->setAlignment(Qt::AlignCenter);
    column->addWidget(spinner);
    column->addWidget(label_);
    column->addStretch(1);
    label_->setText(text());
    // A child that was never hidden explicitly would appear together with its parent; this keeps
    // the layer down until it is asked for.
    hide();
}

// Looked up on each call and not stored, so that a language change gets the new wording just by
// asking again.
QString ScanBusyOverlay::text() const
{
    return tx(u"جارٍ البحث عن الصنف...", u"Searching for the item...", u"Ürün aranıyor...");
}

void ScanBusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // fromRgba keeps the alpha byte: 0x73 is 115, and 115 / 255 is about 0.45. The plain
    // QColor(QRgb) constructor ignores alpha and would paint solid black.
    p.fillRect(rect(), QColor::fromRgba(0x73000000)); // black at 45 %
}

namespace {

// Shared by event() and eventFilter(), so the shown layer and the pointer guard take the same set
// of events. Key events are not in it and pass through both.
bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ScanBusyOverlay::event(QEvent *event)
{
    if (isPointerEvent(event->type())) {
        // An ignored mouse event would travel on to the parent, which is the very screen the layer
        // covers; accepting it and returning true ends it here.
        event->accept(); // nothing underneath can be touched
        return true;
    }
    // No return here: the base class still has to handle the language change.
    if (event->type() == QEvent::LanguageChange)
        label_->setText(text());
    return QWidget::event(event);
}

// The filter sits on the application because the events to be stopped go to many different child
// widgets. Qt does not stack a filter installed twice on the same object, so one call with false
// undoes any number of calls with true, and a call with false while it is off does nothing.
void ScanBusyOverlay::guardPointers(bool on)
{
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ScanBusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of every object in the application, including windows and other
    // non-widgets; the isWidgetType() test is what makes the cast below valid.
    if (isPointerEvent(event->type()) && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        QWidget *screen = parentWidget();
        // isAncestorOf() is false for the screen itself, hence the separate comparison. It is also
        // false across window borders, so a dialog opened from this screen still gets its clicks
        // while the guard is on.
        if (screen && (target == screen || screen->isAncestorOf(target))) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Screen ---

PointOfSalesScreen::PointOfSalesScreen(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), state_(new PointOfSalesScreenState(args_.state, this))
{
    // args_ is declared before state_ in the class, so it is already filled when state_ is built
    // from args_.state; swapping the two members would hand over an unset value. The state is a
    // child of the screen and is deleted with it.
    setObjectName(QStringLiteral("PointOfSalesScreen"));
    // Keyboard handlers: the wedge first, then the shortcuts.
    wedgeHandler_ = KeyboardHub::add(this, [this](const QKeyEvent &e) { return _wedgeKey(e); });
    // The returned ids are kept because the destructor needs them to take both handlers out again.
    hotkeyHandler_ = KeyboardHub::add(this, [this](const QKeyEvent &e) { return _handlePosHotkeys(e); });
    if (state_->_autoOpensItemSearch())
        if (DrawerScreenController *drawer = drawerController())
            connect(&drawer->activeSectionRoute, &ObservableBase::changed, this, [this] { _onShellSectionChanged(); });
    // Both sources feed the one handler, which reads the role gates afresh and does not care who
    // called. With this screen as context, Qt drops the connections when it is destroyed.
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, [this] { _onOperatorChanged(); });
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] { _onOperatorChanged(); });
    // The state may hold a refresh back; a held one is not rendered here. The argument is a bit
    // mask of sections, as in Gates | Cart | Entry.
    connect(state_, &PointOfSalesScreenState::refresh, this, [this](quint32 s) {
        if (!state_->_heldRefresh(s))
            render(s);
    });
    // overlay_ does not exist until build() has run; the slot reads it only when the flag changes.
    // Showing a widget does not alter its stacking order, so it is raised as well.
    connect(&scanBusy, &ObservableBase::changed, this, [this] {
        overlay_->setVisible(scanBusy.get());
        overlay_->raise();
    });
    // Must come before anything that renders, as the render functions write into the widgets made
    // here. build() already renders once through retranslate(), but before state_->open(); the
    // render further down shows the state as it stands after opening.
    build();
    _loadProducts();
    startDetached(state_->_loadMultiStorageFlag(), this);
    state_->open();
    render(PointOfSalesScreenState::All);
    startDetached(state_->_restoreSelectedProductWithRetry(), this);
    _autoOpenItemSearch();
}

PointOfSalesScreen::~PointOfSalesScreen()
{
    // The handlers capture this screen, so they go first, before any key can reach a
    // half-destroyed object. state_ is still alive throughout this body, since children are
    // deleted later by the QObject base destructor.
    KeyboardHub::remove(wedgeHandler_);
    KeyboardHub::remove(hotkeyHandler_);
    lastLineFocusRequest.set(std::nullopt);
    state_->close(); // the draft is always saved on close
    if (OrganizationProductsController *catalogue = catalogueController()) {
        try {
            // Destructors are noexcept: an exception that left this one would end the program,
            // hence the catch around this call.
            catalogue->clearDbSearch();
        } catch (const std::exception &) {
            // The screen closes whatever the catalogue says.
        }
    }
}

void PointOfSalesScreen::_loadProducts()
{
    OrganizationProductsController *catalogue = catalogueController();
    if (!catalogue)
        return;
    const auto products = catalogue->allProducts();
    // A list that was never loaded and an empty one count the same; a filled list is left as it
    // is.
    if (!products || products->isEmpty())
        catalogue->startWatchingProducts();
}

QColor PointOfSalesScreen::primaryColor() const
{
    return args_.primary.value_or(ColorsManager::brandBlue());
}

// The answer for the present size. desktop_ holds the answer the current arrangement was built
// for, and resizeEvent() compares the two.
bool PointOfSalesScreen::desktop() const
{
    return Responsive::isDesktop(this);
}

BarcodeWedge &PointOfSalesScreen::wedge()
{
    // Built on first use and kept. The second callback takes the snapshot of the focused field
    // that fieldGuard_.restore() in the first one goes back to.
    if (!wedge_)
        wedge_ = std::make_unique<BarcodeWedge>(
            [this](const QString &code) {
                // A code that arrives while the screen is hidden is dropped, with no field
                // restored.
                if (!isVisible())
                    return;
                fieldGuard_.restore(); // the scanner's keys that landed in a field are undone
                InvoiceStatusSection *totals = invoiceSection_->totals();
                // The restore may have changed the text in one of these three fields, so the state
                // is brought back in line with them before listeners hear of the code.
                for (QLineEdit *field : {totals->discountField(), totals->discountPercentField(), totals->taxField()})
                    _applyTotalsField(field);
                emit wedgeCodeScanned(code);
            },
            [this] { fieldGuard_.snapshot(); });
    return *wedge_;
}

// Decides from its arguments alone. With the active section "/other", the result is false inside
// the desktop shell but true outside it, where the section is ignored. Inside the shell an unknown
// section counts as not live.
bool PointOfSalesScreen::isLivePosSurface(const std::optional<QString> &activeSectionRoute, bool inDesktopShell, bool topmost,
                                          bool inBackground)
{
    if (inBackground || !topmost)
        return false;
    if (inDesktopShell)
        return activeSectionRoute && *activeSectionRoute == kRoute;
    return true;
}

bool PointOfSalesScreen::_isLivePosSurface() const
{
    if (!isVisible())
        return false;
    DrawerScreenController *drawer = drawerController();
    const std::optional<QString> section = drawer ? drawer->activeSectionRoute.get() : std::nullopt;
    // The last argument is fixed at false, so for this caller being hidden, not topmost or on
    // another section are the grounds for refusal.
    return isLivePosSurface(section, state_->inDesktopShell, isOnLiveRoute(this), false);
}

void PointOfSalesScreen::_autoOpenItemSearch()
{
    if (!state_->_autoOpensItemSearch())
        return;
    // Waits for the next turn of the event loop and tests the conditions then, not now: the screen
    // may not be visible yet, and a product may be selected meanwhile. The signal is a counter, so
    // each request is a new value (0, 1, 2) where a flag already set would show no change.
    QTimer::singleShot(0, this, [this] {
        if (_isLivePosSurface() && !state_->selectedProduct)
            itemSearchOpenSignal.set(itemSearchOpenSignal.get() + 1);
    });
}

void PointOfSalesScreen::_onShellSectionChanged()
{
    if (!state_->inDesktopShell)
        return;
    DrawerScreenController *drawer = drawerController();
    const std::optional<QString> section = drawer ? drawer->activeSectionRoute.get() : std::nullopt;
    if (section && *section == kRoute) {
        _autoOpenItemSearch();
        return;
    }
    // Reached when another section is active or none is known. It is deferred like the opening, so
    // open and close requests keep the order in which they were made.
    QTimer::singleShot(0, this, [this] { itemSearchCloseSignal.set(itemSearchCloseSignal.get() + 1); });
}

void PointOfSalesScreen::_onOperatorChanged()
{
    // The old gates are copied first because _readRoleGates() overwrites them. A change between
    // two operators with the same rights renders nothing.
    const bool backdate = state_->canBackdate, cost = state_->canViewCost;
    state_->_readRoleGates();
    if (backdate != state_->canBackdate || cost != state_->canViewCost)
        render(PointOfSalesScreenState::Gates | PointOfSalesScreenState::Cart | PointOfSalesScreenState::Entry);
}

void PointOfSalesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looked up at each show, when the screen has its place among its parents. _isLivePosSurface()
    // and _onShellSectionChanged() rely on this flag.
    state_->inDesktopShell = DesktopShellScope::of(this) != nullptr;
    if (state_->_takePrefill()) {
        // After the first frame: the rows go into the current tab, then resold lines get cost quotes.
        QPointer<PointOfSalesScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // The rows must be in the tab before their costs are quoted, and the tab index is read
            // only after they have gone in.
            self->state_->_applyPrefill();
            startDetached(self->state_->_quotePrefilledLineCosts(self->state_->selectedTabIndex), self);
        });
    }
}

// --- Checkout ---

QCoro::Task<void> PointOfSalesScreen::_onSaveTap()
{
    // busy stays set across the waits below, so a second tap during the checks or the payment
    // dialog ends here.
    if (state_->busy || InputRule::refuseSave(invoiceSection_))
        co_return;
    // Comes before the empty check and before the cart is read for checkout, so both see the
    // figures that stand in the cards.
    _applyInlineEdits();
    if (state_->cart.isEmpty()) {
        startDetached(AppSnackBar::danger(tx(u"الرجاء إضافة صنف واحد على الأقل", u"Please add at least one category",
                                             u"Lütfen en az bir kategori ekleyin"),
                                          std::nullopt, this));
        co_return;
    }
    QPointer<PointOfSalesScreen> self(this);
    // Set only after the last early return; a return placed below this line without a reset would
    // leave saving blocked.
    state_->busy = true;
    // The busy flag shows on the save button only; the lines are not built again for it.
    invoiceSection_->setSaving(true);
    // The failure is kept instead of being thrown on at once, so that the busy flag and the save
    // button are reset first; whoever awaits the save tap then receives it.
    std::exception_ptr failure;
    try {
        // The screen may have been destroyed during the first wait, so self is tested before
        // another member is called. A false answer skips the dialog and still passes through the
        // reset below.
        if (co_await _confirmFarLineQuantities() && self)
            co_await _prepareAndShowPaymentDialog();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        state_->busy = false;
        invoiceSection_->setSaving(false);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> PointOfSalesScreen::_prepareAndShowPaymentDialog()
{
    QPointer<PointOfSalesScreen> self(this);
    const std::optional<PointOfSalesScreenState::CheckoutArgs> prepared = co_await state_->_prepareCheckout();
    // No prepared checkout means there is nothing to show; the method ends quietly and
    // _onSaveTap() clears the busy flag.
    if (!self || !prepared)
        co_return;
    const PointOfSalesScreenState::CheckoutArgs &p = *prepared;
    CustomPaymentWay::Args a;
    a.total = p.total;
    a.subtotal = p.subtotal;
    a.discount = p.discount;
    a.tax = p.tax;
    a.taxPercentage = p.taxPercentage;
    a.lines = p.items;
    a.organizationId = p.organizationId;
    a.employeeId = p.employeeId;
    a.refund = p.refund;
    a.sourceInvoice = p.sourceInvoice;
    a.invoiceDate = p.invoiceDate;
    // The written sale empties its tab, also when the screen went away meanwhile.
    QPointer<PointOfSalesScreenState> state(state_);
    // These are copied by value for the callbacks, which may run when neither screen nor state
    // exists. The tab is the one the checkout was prepared for, whichever tab is selected by the
    // time the sale is written.
    const bool refund = p.refund;
    const QString org = state_->openedOrgId();
    const int tab = p.tabIndex;
    a.onSaved = [self, state, refund, org, tab] {
        // With an open state the tab is emptied through it, and the header's figures are reloaded
        // if the screen is still there. With a closed or destroyed state, the static
        // _clearStoredTab() below does it from the copied values alone.
        if (state && !state->isClosed()) {
            state->_onCheckoutSaved(tab);
            if (self && self->posHeader_)
                startDetached(self->posHeader_->_loadFinancialSummary(), self->posHeader_);
            return;
        }
        PointOfSalesScreenState::_clearStoredTab(refund, org, tab);
    };
    a.onWriting = [state, refund, org, tab](const QString &orderId) {
        return PointOfSalesScreenState::_markTabWriting(state, refund, org, tab, orderId);
    };
    QCoro::Task<void> checkout = CustomPaymentWay::show(this, std::move(a));
    co_await std::move(checkout);
}

// --- Building ---

void PointOfSalesScreen::bindField(QLineEdit *field, QString PosEntryTexts::*member)
{
    // textChanged also fires when code sets the text, so rendered values are written back to the
    // state just as typed ones are. The text is stored as it stands, without parsing.
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString &text) { state_->entry.*member = text; });
}

// Makes the widgets once; later layout changes only move them. The page header, entry column, add
// row and cart column start without a parent because arrange() gives them one.
void PointOfSalesScreen::build()
{
    const bool refund = state_->_isRefund();
    if (drawerController())
        pageHeader_ = new Header(true, refund ? std::optional<QString>(tx(u"مردود بيع", u"Sales Return", u"Satış İadesi"))
                                              : std::nullopt);
    else
        pageHeader_ = new QWidget;
    // Without a drawer controller an empty widget stands in for the header, so arrange() can treat
    // all four parts alike without null checks.
    pageHeader_->setObjectName(QStringLiteral("pos_page_header"));

    entryColumn_ = new QWidget;
    entryColumn_->setObjectName(QStringLiteral("pos_entry_column"));
    auto *entry = new QVBoxLayout(entryColumn_);
    PosHeaderSection::Args headerArgs;
    headerArgs.primary = args_.primary;
    headerArgs.secondary = args_.secondary;
    headerArgs.refund = refund;
    headerArgs.onClearAllTabs = [this] { startDetached(_onClearAllTabsDraft(), this); };
    headerArgs.onClearCurrentTab = [this] { startDetached(_onClearCurrentTabDraft(), this); };
    headerArgs.onCopyCurrentTab = [this] { startDetached(_onCopyCurrentTabToAnother(), this); };
    posHeader_ = new PosHeaderSection(headerArgs, entryColumn_);
    entry->addWidget(posHeader_);

    if (refund) {
        const QVariant source = state_->args().returnSourceInvoice.value(QStringLiteral("source_order_date"));
        const QDateTime date = QDateTime::fromString(source.toString(), Qt::ISODateWithMs);
        // A text that does not parse as a date with time is tried as a plain date at midnight. If
        // that fails too, the day is invalid and no note is made, so returnNote_ stays null.
        const QDateTime day = date.isValid() ? date : QDateTime(QDate::fromString(source.toString(), Qt::ISODate), QTime(0, 0));
        if (day.isValid()) {
            returnNote_ = new ReturnSourceNote(day, primaryColor(), entryColumn_);
            returnNote_->setObjectName(QStringLiteral("pos_return_note"));
            entry->addWidget(returnNote_);
        }
    }
    ListViewNumbers::Args tabArgs;
    tabArgs.color = primaryColor();
    tabBar_ = new ListViewNumbers(tabArgs, entryColumn_);
    tabBar_->setObjectName(QStringLiteral("pos_tab_bar"));
    entry->addWidget(tabBar_);

    // Sections that the item entry, scanning and cost parts fill.
    autoAddSlot_ = new QWidget(entryColumn_);
    autoAddSlot_->setObjectName(QStringLiteral("pos_auto_add_slot"));
    // Auto-add belongs to sales; on a return the slot exists but stays hidden.
    autoAddSlot_->setVisible(!refund);
    entry->addWidget(autoAddSlot_);
    inputsSlot_ = new QWidget(entryColumn_);
    inputsSlot_->setObjectName(QStringLiteral("pos_inputs_slot"));
    entry->addWidget(inputsSlot_);
    infoSlot_ = new QWidget(entryColumn_);
    infoSlot_->setObjectName(QStringLiteral("pos_item_info_slot"));
    entry->addWidget(infoSlot_);
    costRowSlot_ = new QWidget(entryColumn_);
    costRowSlot_->setObjectName(QStringLiteral("pos_cost_row_slot"));
    entry->addWidget(costRowSlot_);

    // Makes a field and its label as a pair and hands the label back through the pointer. The
    // label has no text yet, and its object name is the field's plus "_label", as in
    // "pos_box_label".
    const auto field = [this](const QString &name, QLabel **label) {
        auto *f = new QLineEdit(entryColumn_);
        f->setObjectName(name);
        *label = new QLabel(entryColumn_);
        (*label)->setObjectName(name + QStringLiteral("_label"));
        (*label)->setWordWrap(true);
        return f;
    };
    auto *quantities = new QGridLayout;
    boxField_ = field(QStringLiteral("pos_box"), &boxLabel_);
    stripField_ = field(QStringLiteral("pos_strip"), &stripLabel_);
    pillField_ = field(QStringLiteral("pos_pill"), &pillLabel_);
    totalQtyField_ = field(QStringLiteral("pos_total_qty"), &totalQtyLabel_);
    unitPriceField_ = field(QStringLiteral("pos_unit_price"), &unitPriceLabel_);
    lineTotalField_ = field(QStringLiteral("pos_line_total"), &lineTotalLabel_);
    totalQtyField_->setReadOnly(true);
    // Counts are whole and prices never negative: anything else is refused with its reason at the field.
    for (QLineEdit *count : {boxField_, stripField_, pillField_})
        InputRule::attach(count, InputKind::count);
    for (QLineEdit *money : {unitPriceField_, lineTotalField_})
        InputRule::attach(money, InputKind::amount);
    const QList<std::pair<QLabel *, QLineEdit *>> rows[2] = {
        {{boxLabel_, boxField_}, {stripLabel_, stripField_}, {pillLabel_, pillField_}},
        {{totalQtyLabel_, totalQtyField_}, {unitPriceLabel_, unitPriceField_}, {lineTotalLabel_, lineTotalField_}}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Each group takes two grid rows, labels above fields. For r = 1, c = 2 the line
            // total's label lands in row 2 and its field in row 3, both in column 2.
            quantities->addWidget(rows[r][c].first, r * 2, c);
            quantities->addWidget(rows[r][c].second, r * 2 + 1, c);
        }
    entry->addLayout(quantities);
    buildItemEntry();
    bindField(boxField_, &PosEntryTexts::boxes);
    bindField(stripField_, &PosEntryTexts::strips);
    bindField(pillField_, &PosEntryTexts::pills);
    bindField(totalQtyField_, &PosEntryTexts::totalQty);
    bindField(unitPriceField_, &PosEntryTexts::unitPrice);
    bindField(lineTotalField_, &PosEntryTexts::total);

    negativeBar_ = new QPushButton(entryColumn_);
    negativeBar_->setObjectName(QStringLiteral("pos_negative_balance_bar"));
    negativeBar_->setStyleSheet(QStringLiteral("background: #F75555; color: white; border-radius: 8px; padding: 8px;"));
    connect(negativeBar_, &QPushButton::clicked, this, [this] {
        // The breakdown needs a product id, so a click with nothing selected does nothing.
        if (state_->selectedProduct)
            ProductStockBreakdownSheet::show(this, state_->selectedProduct->id, state_->selectedProduct->name);
    });
    entry->addWidget(negativeBar_);
    entry->addStretch(1);

    addRow_ = new QWidget;
    addRow_->setObjectName(QStringLiteral("pos_add_row"));
    auto *addLine = new QHBoxLayout(addRow_);
    addLine->setContentsMargins(0, 0, 0, 0);
    addButton_ = new QPushButton(addRow_);
    addButton_->setObjectName(QStringLiteral("pos_add_item"));
    addButton_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 10px;").arg(primaryColor().name()));
    // The add and edit buttons emit the same signal; it does not tell which of them was pressed.
    connect(addButton_, &QPushButton::clicked, this, [this] { emit addItemRequested(); });
    addLine->addWidget(addButton_, 1);
    editButton_ = new QPushButton(addRow_);
    editButton_->setObjectName(QStringLiteral("pos_edit_item"));
    editButton_->setStyleSheet(addButton_->styleSheet());
    connect(editButton_, &QPushButton::clicked, this, [this] { emit addItemRequested(); });
    addLine->addWidget(editButton_, 1);
    cancelEditButton_ = new QPushButton(QStringLiteral("✕"), addRow_);
    cancelEditButton_->setObjectName(QStringLiteral("pos_cancel_edit"));
    cancelEditButton_->setFixedSize(44, 44);
    cancelEditButton_->setStyleSheet(QStringLiteral("background: #9E9E9E; color: white; border-radius: 10px;"));
    connect(cancelEditButton_, &QPushButton::clicked, this, [this] {
        state_->editIndex.reset();
        // Leaving the edit clears the line's own texts but keeps discount, discount percent and
        // tax, which have their fields in the invoice totals. With "2" boxes and a discount of "5"
        // typed, the boxes go and the "5" stays.
        PosEntryTexts kept;
        kept.discount = state_->entry.discount;
        kept.discountPercent = state_->entry.discountPercent;
        kept.tax = state_->entry.tax;
        state_->entry = kept;
        state_->selectedProduct.reset();
        render(PointOfSalesScreenState::Entry);
    });
    addLine->addWidget(cancelEditButton_);

    // The cart section: its table and card come with the cart part; the invoice date row lives here.
    cartColumn_ = new QWidget;
    cartColumn_->setObjectName(QStringLiteral("pos_cart_column"));
    auto *cartColumn = new QVBoxLayout(cartColumn_);
    cartSection_ = new QWidget(cartColumn_);
    cartSection_->setObjectName(QStringLiteral("pos_cart_section"));
    auto *cart = new QVBoxLayout(cartSection_);
    invoiceSection_ = new POSInvoiceSection(cartSection_);
    // The column grows by a card at its end with every new line: only the part it gains is painted,
    // not every card in view (what moves repaints itself).
    for (QWidget *grows : {cartColumn_, cartSection_, static_cast<QWidget *>(invoiceSection_)})
        grows->setAttribute(Qt::WA_StaticContents);
    cart->addWidget(invoiceSection_);
    dateRow_ = new QPushButton(invoiceSection_);
    dateRow_->setObjectName(QStringLiteral("pos_invoice_date_row"));
    dateRow_->setCursor(Qt::PointingHandCursor);
    connect(dateRow_, &QPushButton::clicked, this, [this] { startDetached(_pickInvoiceDate(), this); });
    invoiceSection_->dateSlot()->addWidget(dateRow_);
    dateNote_ = new QLabel(invoiceSection_);
    dateNote_->setObjectName(QStringLiteral("pos_invoice_date_note"));
    dateNote_->setWordWrap(true);
    dateNote_->setStyleSheet(QStringLiteral("color: #F97316;"));
    invoiceSection_->dateSlot()->addWidget(dateNote_);
    buildCart();
    buildScanning();
    cartColumn->addWidget(cartSection_);
    cartColumn->addStretch(1);

    // Has to exist before arrange(), which sizes and raises it.
    overlay_ = new ScanBusyOverlay(this);
    arrange();
    retranslate();
}

void PointOfSalesScreen::arrange()
{
    desktop_ = desktop();
    // The four parts are taken out first because deleting body_ deletes whatever is still inside
    // it, including the scroll page. Without this step the fields and the cart would be destroyed
    // on a switch of layout.
    for (QWidget *w : {pageHeader_, entryColumn_, addRow_, cartColumn_})
        w->setParent(nullptr);
    delete body_;
    // A widget that still has a layout does not accept a second one. On the first call both body_
    // and the layout are null, and deleting null does nothing.
    delete layout();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(this);
    body_->setObjectName(desktop_ ? QStringLiteral("pos_two_columns") : QStringLiteral("pos_one_column"));
    outer->addWidget(body_);
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    if (desktop_) {
        column->addWidget(pageHeader_);
        auto *columns = new QHBoxLayout;
        columns->addWidget(card(entryColumn_, addRow_), 1);
        columns->addWidget(card(cartColumn_), 1);
        column->addLayout(columns, 1);
    } else {
        auto *scroll = new QScrollArea(body_);
        scroll->setObjectName(QStringLiteral("pos_page_scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        for (QWidget *w : {pageHeader_, entryColumn_, addRow_, cartColumn_})
            pageColumn->addWidget(w);
        scroll->setWidget(page);
        AppScrollbar::apply(scroll);
        column->addWidget(scroll);
    }
    // Changing a widget's parent hides it, so each part has to be shown again explicitly.
    for (QWidget *w : {pageHeader_, entryColumn_, addRow_, cartColumn_})
        w->show();
    overlay_->setGeometry(rect());
    // The new body_ was created after the overlay and would otherwise lie on top of it.
    overlay_->raise();
    arranged_ = true;
}

void PointOfSalesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size has to follow the screen by hand.
    overlay_->setGeometry(rect());
    overlay_->raise();
    // Rebuilds only when the size crosses between the desktop and the narrow layout; other resizes
    // leave the arrangement alone.
    if (arranged_ && desktop() != desktop_) {
        // Moving the parts to new parents drops the keyboard focus, so its holder is noted
        // beforehand and gets it back afterwards, which lets a cashier go on typing. Focus held
        // outside this screen is not touched.
        QWidget *focus = QApplication::focusWidget();
        arrange();
        render(PointOfSalesScreenState::Tabs);
        if (focus && isAncestorOf(focus))
            focus->setFocus();
    }
}

void PointOfSalesScreen::changeEvent(QEvent *event)
{
    // entryColumn_ is null until build() starts, so a language change that arrives before then
    // does not reach labels that do not exist.
    if (event->type() == QEvent::LanguageChange && entryColumn_)
        retranslate();
    QWidget::changeEvent(event);
}

// Called at the end of build() for the first texts and again on each language change, so a fixed
// text set here needs no second place.
void PointOfSalesScreen::retranslate()
{
    boxLabel_->setText(tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"));
    totalQtyLabel_->setText(tx(u"إجمالي الكمية", u"Total Quantity", u"Toplam Miktar"));
    unitPriceLabel_->setText(tx(u"سعر الوحدة للجمهور", u"Public unit price", u"Halka birim fiyatı"));
    lineTotalLabel_->setText(tx(u"المجموع", u"Total", u"Toplam"));
    addButton_->setText(QStringLiteral("+ ") + tx(u"اضافة العنصر", u"Add Item", u"Ürün Ekle"));
    editButton_->setText(QStringLiteral("✎ ") + tx(u"تعديل", u"Edit", u"Düzenle"));
    autoAddToggle_->setText(tx(u"إضافة تلقائية عند المسح", u"Auto-add on scan", u"Taramada otomatik ekle"));
    // The title and the quick-sale button have no member of their own and are found by object
    // name; renaming one where it is created would silently leave its text in the old language.
    // Either may be absent.
    if (auto *title = findChild<QLabel *>(QStringLiteral("pos_select_item_title")))
        title->setText(selectItemText());
    if (auto *quickSale = findChild<QPushButton *>(QStringLiteral("pos_quick_sale_button")))
        quickSale->setToolTip(quickSaleText());
    // Texts written by the render functions also depend on the language, so every section is
    // rendered again.
    render(PointOfSalesScreenState::All);
}
