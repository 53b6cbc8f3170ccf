#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/widgets/custom_payment_way.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_wedge.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/keyboard_hub.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/cache/app_storage.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/ads/screens/desktop_shell.h"
#include "models/pos/pos_cost_basis.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "views/pos/widgets/pos_header_section.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_item_entry_sections.h"
#include "views/pos/widgets/pos_product_tool_buttons.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/header.h"
#include "views/sync/first_sync_gate.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
DrawerScreenController *drawerController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DrawerScreenController>())
        return nullptr;
    return &Registry::instance().get<DrawerScreenController>();
}

OrganizationProductsController *catalogueController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrganizationProductsController>())
        return nullptr;
    return &Registry::instance().get<OrganizationProductsController>();
}

bool isTextInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }
QString deleteText() { return tx(u"حذف", u"Delete", u"Sil"); }
QString doneText() { return tx(u"تم", u"Done", u"Tamam"); }

QWidget *card(QWidget *child, QWidget *pinned = nullptr)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("pos_column_card"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#pos_column_card { background: %1; border-radius: 16px; }")
                             .arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    auto *scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(child);
    column->addWidget(scroll, 1);
    if (pinned)
        column->addWidget(pinned);
    return frame;
}
} // namespace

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
    hide();
}

QString ScanBusyOverlay::text() const
{
    return tx(u"جارٍ البحث عن الصنف...", u"Searching for the item...", u"Ürün aranıyor...");
}

void ScanBusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0x73000000)); // black at 45 %
}

bool ScanBusyOverlay::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept(); // nothing underneath can be touched
        return true;
    case QEvent::LanguageChange:
        label_->setText(text());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// --- Screen ---

PointOfSalesScreen::PointOfSalesScreen(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), state_(new PointOfSalesScreenState(args_.state, this))
{
    setObjectName(QStringLiteral("PointOfSalesScreen"));
    // Keyboard handlers: the wedge first, then the shortcuts.
    wedgeHandler_ = KeyboardHub::add(this, [this](const QKeyEvent &e) { return _wedgeKey(e); });
    hotkeyHandler_ = KeyboardHub::add(this, [this](const QKeyEvent &e) { return _handlePosHotkeys(e); });
    if (state_->_autoOpensItemSearch())
        if (DrawerScreenController *drawer = drawerController())
            connect(&drawer->activeSectionRoute, &ObservableBase::changed, this, [this] { _onShellSectionChanged(); });
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, [this] { _onOperatorChanged(); });
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] { _onOperatorChanged(); });
    connect(state_, &PointOfSalesScreenState::refresh, this, [this](quint32 s) { render(s); });
    connect(&scanBusy, &ObservableBase::changed, this, [this] {
        overlay_->setVisible(scanBusy.get());
        overlay_->raise();
    });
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
    KeyboardHub::remove(wedgeHandler_);
    KeyboardHub::remove(hotkeyHandler_);
    lastLineFocusRequest.set(std::nullopt);
    state_->close(); // the draft is always saved on close
    if (OrganizationProductsController *catalogue = catalogueController()) {
        try {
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
    if (!products || products->isEmpty())
        catalogue->startWatchingProducts();
}

QColor PointOfSalesScreen::primaryColor() const
{
    return args_.primary.value_or(ColorsManager::brandBlue());
}

bool PointOfSalesScreen::desktop() const
{
    return Responsive::isDesktop(this);
}

BarcodeWedge &PointOfSalesScreen::wedge()
{
    if (!wedge_)
        wedge_ = std::make_unique<BarcodeWedge>(
            [this](const QString &code) {
                if (!isVisible())
                    return;
                fieldGuard_.restore(); // the scanner's keys that landed in a field are undone
                InvoiceStatusSection *totals = invoiceSection_->totals();
                for (QLineEdit *field : {totals->discountField(), totals->discountPercentField(), totals->taxField()})
                    _applyTotalsField(field);
                emit wedgeCodeScanned(code);
            },
            [this] { fieldGuard_.snapshot(); });
    return *wedge_;
}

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
    return isLivePosSurface(section, state_->inDesktopShell, isOnLiveRoute(this), false);
}

void PointOfSalesScreen::_autoOpenItemSearch()
{
    if (!state_->_autoOpensItemSearch())
        return;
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
    QTimer::singleShot(0, this, [this] { itemSearchCloseSignal.set(itemSearchCloseSignal.get() + 1); });
}

void PointOfSalesScreen::_onOperatorChanged()
{
    const bool backdate = state_->canBackdate, cost = state_->canViewCost;
    state_->_readRoleGates();
    if (backdate != state_->canBackdate || cost != state_->canViewCost)
        render(PointOfSalesScreenState::Gates | PointOfSalesScreenState::Cart | PointOfSalesScreenState::Entry);
}

void PointOfSalesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    state_->inDesktopShell = DesktopShellScope::of(this) != nullptr;
    if (state_->_takePrefill()) {
        // After the first frame: the rows go into the current tab, then resold lines get cost quotes.
        QPointer<PointOfSalesScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->state_->_applyPrefill();
            startDetached(self->state_->_quotePrefilledLineCosts(self->state_->selectedTabIndex), self);
        });
    }
}

// --- Checkout ---

QCoro::Task<void> PointOfSalesScreen::_onSaveTap()
{
    if (state_->busy)
        co_return;
    if (state_->cart.isEmpty()) {
        startDetached(AppSnackBar::danger(tx(u"الرجاء إضافة صنف واحد على الأقل", u"Please add at least one category",
                                             u"Lütfen en az bir kategori ekleyin"),
                                          std::nullopt, this));
        co_return;
    }
    QPointer<PointOfSalesScreen> self(this);
    state_->busy = true;
    // The busy flag shows on the save button only; the lines are not built again for it.
    invoiceSection_->setSaving(true);
    std::exception_ptr failure;
    try {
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
    const bool refund = p.refund;
    const QString org = state_->openedOrgId();
    const int tab = p.tabIndex;
    a.onSaved = [self, state, refund, org, tab] {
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
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString &text) { state_->entry.*member = text; });
}

void PointOfSalesScreen::build()
{
    const bool refund = state_->_isRefund();
    if (drawerController())
        pageHeader_ = new Header(true, refund ? std::optional<QString>(tx(u"مردود بيع", u"Sales Return", u"Satış İadesi"))
                                              : std::nullopt);
    else
        pageHeader_ = new QWidget;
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
    for (QLineEdit *money : {unitPriceField_, lineTotalField_}) {
        auto *validator = new QDoubleValidator(0, 1e12, 4, money);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        money->setValidator(validator);
    }
    const QList<std::pair<QLabel *, QLineEdit *>> rows[2] = {
        {{boxLabel_, boxField_}, {stripLabel_, stripField_}, {pillLabel_, pillField_}},
        {{totalQtyLabel_, totalQtyField_}, {unitPriceLabel_, unitPriceField_}, {lineTotalLabel_, lineTotalField_}}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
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

    overlay_ = new ScanBusyOverlay(this);
    arrange();
    retranslate();
}

void PointOfSalesScreen::arrange()
{
    desktop_ = desktop();
    for (QWidget *w : {pageHeader_, entryColumn_, addRow_, cartColumn_})
        w->setParent(nullptr);
    delete body_;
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
    for (QWidget *w : {pageHeader_, entryColumn_, addRow_, cartColumn_})
        w->show();
    overlay_->setGeometry(rect());
    overlay_->raise();
    arranged_ = true;
}

void PointOfSalesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    overlay_->raise();
    if (arranged_ && desktop() != desktop_) {
        QWidget *focus = QApplication::focusWidget();
        arrange();
        render(PointOfSalesScreenState::Tabs);
        if (focus && isAncestorOf(focus))
            focus->setFocus();
    }
}

void PointOfSalesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && entryColumn_)
        retranslate();
    QWidget::changeEvent(event);
}

void PointOfSalesScreen::retranslate()
{
    boxLabel_->setText(tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"));
    totalQtyLabel_->setText(tx(u"إجمالي الكمية", u"Total Quantity", u"Toplam Miktar"));
    unitPriceLabel_->setText(tx(u"سعر الوحدة للجمهور", u"Public unit price", u"Halka birim fiyatı"));
    lineTotalLabel_->setText(tx(u"المجموع", u"Total", u"Toplam"));
    addButton_->setText(QStringLiteral("+ ") + tx(u"اضافة العنصر", u"Add Item", u"Ürün Ekle"));
    editButton_->setText(QStringLiteral("✎ ") + tx(u"تعديل", u"Edit", u"Düzenle"));
    autoAddToggle_->setText(tx(u"إضافة تلقائية عند المسح", u"Auto-add on scan", u"Taramada otomatik ekle"));
    render(PointOfSalesScreenState::All);
}

// --- Rendering ---

void PointOfSalesScreen::render(quint32 sections)
{
    if (!entryColumn_)
        return;
    if (sections & (PointOfSalesScreenState::Tabs | PointOfSalesScreenState::Cart | PointOfSalesScreenState::Entry))
        renderTabs();
    if (sections & (PointOfSalesScreenState::Entry | PointOfSalesScreenState::Storage | PointOfSalesScreenState::Gates))
        renderEntry();
    if (sections & (PointOfSalesScreenState::Cart | PointOfSalesScreenState::Gates))
        renderCart();
}

void PointOfSalesScreen::renderTabs()
{
    const int visible = state_->_visibleTabCount(desktop());
    ListViewNumbers::Args tabArgs;
    tabArgs.color = primaryColor();
    tabArgs.count = visible;
    tabArgs.activeIndex = state_->selectedTabIndex;
    tabArgs.onTabTapped = [this](int index) { _onTabChanged(index); };
    tabArgs.tabsWithData = state_->tabsWithData().mid(0, visible);
    tabArgs.onAdd = [this] { _onAddTab(); };
    tabArgs.canAdd = visible < InvoiceTabCount::kMaxTabs;
    tabBar_->setArgs(tabArgs);
    posHeader_->setTabFlags(state_->anyTabHasData(), state_->currentTabHasData());
}

void PointOfSalesScreen::renderEntry()
{
    const PosEntryTexts &e = state_->entry;
    const auto put = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    put(boxField_, e.boxes);
    put(stripField_, e.strips);
    put(pillField_, e.pills);
    put(totalQtyField_, e.totalQty);
    put(unitPriceField_, e.unitPrice);
    put(lineTotalField_, e.total);
    const double strips = state_->_stripsPerBox(), pills = state_->_pillsPerBox();
    stripField_->setReadOnly(strips <= 0);
    pillField_->setReadOnly(pills <= 0);
    const QString unit = tx(u"علبة", u"can", u"olabilmek");
    const std::optional<QString> stripNote =
        state_->_packagingSubtitle(strips, PointOfSalesScreenState::stripsNotDefinedText(), unit);
    const std::optional<QString> pillNote =
        state_->_packagingSubtitle(pills, PointOfSalesScreenState::pillsNotDefinedText(), unit);
    const QString stripText = tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı");
    const QString pillText = tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı");
    stripLabel_->setText(stripNote ? stripText + QLatin1Char('\n') + *stripNote : stripText);
    pillLabel_->setText(pillNote ? pillText + QLatin1Char('\n') + *pillNote : pillText);
    renderItemEntry();
    costRowSlot_->setVisible(state_->canViewCost);
    const bool negative = state_->multiStorage && state_->selectedProduct && state_->mainStorageNegative;
    negativeBar_->setVisible(negative);
    if (negative)
        negativeBar_->setText(tx(u"رصيد سالب — يلزم التسوية", u"Negative balance — reconciliation needed",
                                 u"Negative balance — reconciliation needed")
                              + QStringLiteral(" (") + formatQty(state_->mainStorageQuantity) + QLatin1Char(')'));
    const bool editing = state_->editIndex.has_value();
    addButton_->setVisible(!editing);
    editButton_->setVisible(editing);
    cancelEditButton_->setVisible(editing);
}

void PointOfSalesScreen::renderDateRow()
{
    dateRow_->setVisible(state_->canBackdate);
    if (!state_->canBackdate) {
        dateNote_->hide();
        return;
    }
    const std::optional<QDateTime> date = state_->_currentTabInvoiceDate();
    const QDate shown = date ? date->date() : Clock::now().date();
    const bool back = state_->_isCurrentTabBackdated();
    // The day keeps its left-to-right digit order inside an Arabic line.
    dateRow_->setText(tx(u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi") + QStringLiteral(": \u2066")
                      + PointOfSalesScreenState::_fmtInvoiceDay(shown) + QStringLiteral("\u2069"));
    // The icon and the style are made again only when their colour changes (a past day, the theme):
    // every repaint of the cart passes here.
    const QColor iconColor = back ? QColor::fromRgba(0xFFF97316) : ColorsManager::blackText();
    const QString look = iconColor.name() + ColorsManager::grayLight300().name();
    dateRow_->setProperty("backdated", back);
    if (dateRow_->property("dateRowLook").toString() != look) {
        dateRow_->setProperty("dateRowLook", look);
        dateRow_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("calendar"), iconColor, 18, 18)));
        dateRow_->setStyleSheet(back ? QStringLiteral("QPushButton { color: #F97316; font-weight: bold; background: #FFF2E8; "
                                                      "border: 1px solid #F97316; border-radius: 10px; padding: 8px; }")
                                     : QStringLiteral("QPushButton { font-weight: bold; border: 1px solid %1; border-radius: 10px; "
                                                      "padding: 8px; }")
                                           .arg(ColorsManager::grayLight300().name()));
    }
    dateNote_->setVisible(back);
    dateNote_->setText(tx(u"ستُسجَّل الفاتورة وكل حركاتها المالية والمخزنية بهذا التاريخ",
                          u"The invoice and all its financial and stock movements will be recorded on this date",
                          u"Fatura ve tüm mali/stok hareketleri bu tarihle kaydedilecek"));
}

void PointOfSalesScreen::buildCart()
{
    InvoiceStatusSection *totals = invoiceSection_->totals();
    for (QLineEdit *field : {totals->discountField(), totals->discountPercentField(), totals->taxField()})
        connect(field, &QLineEdit::textEdited, this, [this, field] { _applyTotalsField(field); });
    connect(state_, &PointOfSalesScreenState::discountTextWritten, this, [this] { render(PointOfSalesScreenState::Cart); });
    connect(this, &PointOfSalesScreen::addItemRequested, this, [this] { startDetached(state_->_addItemToInvoice(), this); });
    connect(this, &PointOfSalesScreen::checkoutRequested, this, [this] { startDetached(_onSaveTap(), this); });
    connect(state_, &PointOfSalesScreenState::snackRequested, this,
            [this](const QString &kind, const QString &title, const std::optional<QString> &message) {
                startDetached(kind == QLatin1String("danger") ? AppSnackBar::danger(title, message, this)
                                                              : AppSnackBar::warning(title, message, this),
                              this);
            });
    connect(state_, &PointOfSalesScreenState::entryFocusReleaseRequested, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus))
            focus->clearFocus();
    });
    connect(state_, &PointOfSalesScreenState::scrollToTopRequested, this, [this] {
        auto *scroll = findChild<QScrollArea *>(QStringLiteral("pos_page_scroll"));
        if (!scroll)
            return;
        auto *animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
        animation->setDuration(400);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void PointOfSalesScreen::_applyTotalsField(QLineEdit *field)
{
    InvoiceStatusSection *totals = invoiceSection_->totals();
    PosEntryTexts &e = state_->entry;
    const QString text = field->text();
    if (field == totals->discountField() && e.discount != text) {
        e.discount = text;
        state_->_onDiscountAmountChanged();
    } else if (field == totals->discountPercentField() && e.discountPercent != text) {
        e.discountPercent = text;
        state_->_onDiscountPercentChanged();
    } else if (field == totals->taxField() && e.tax != text) {
        e.tax = text;
    } else {
        return;
    }
    render(PointOfSalesScreenState::Cart);
}

void PointOfSalesScreen::buildScanning()
{
    connect(this, &PointOfSalesScreen::wedgeCodeScanned, this,
            [this](const QString &code) { startDetached(state_->_handleScannedCode(code), this); });
    connect(this, &PointOfSalesScreen::cameraScanRequested, this, [this] { startDetached(_onBarcodeScan(), this); });
    connect(state_, &PointOfSalesScreenState::scanBusyChanged, this, [this](bool busy) { scanBusy.set(busy); });
    connect(state_, &PointOfSalesScreenState::itemSearchOpenRequested, this,
            [this] { itemSearchOpenSignal.set(itemSearchOpenSignal.get() + 1); });
    connect(state_, &PointOfSalesScreenState::unitPriceFocusRequested, this, [this] {
        if (unitPriceField_->isVisible())
            unitPriceField_->setFocus(Qt::OtherFocusReason);
    });
    connect(state_, &PointOfSalesScreenState::autoAddRequested, this,
            [this](const OrganizationProductModel &p) { startDetached(state_->_autoAddScannedProduct(p), this); });
    state_->firstSyncPending = [] { return FirstSyncGate::isFirstSyncPending(); };
    QPointer<PointOfSalesScreen> self(this);
    state_->tiePrompt = [self](OrganizationProductModel first, OrganizationProductModel second)
        -> QCoro::Task<std::optional<OrganizationProductModel>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->_promptScanTieChoice(first, second);
    };

    // The auto-add switch of the sale screen; the setting is read on the return screen too.
    auto *row = new QHBoxLayout(autoAddSlot_);
    row->setContentsMargins(desktop() ? 0 : 16, 0, desktop() ? 0 : 16, 0);
    autoAddToggle_ = new AppSwitch(autoAddSlot_);
    autoAddToggle_->setObjectName(QStringLiteral("pos_auto_add_toggle"));
    autoAddToggle_->setScale(0.85);
    autoAddToggle_->setActiveColor(primaryColor());
    QFont f = autoAddToggle_->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    autoAddToggle_->setFont(f);
    autoAddToggle_->setChecked(PointOfSalesScreenState::autoAddOnScan());
    connect(autoAddToggle_, &QCheckBox::toggled, this, [](bool on) { AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), on); });
    row->addWidget(autoAddToggle_);
    row->addStretch(1);
}

QCoro::Task<void> PointOfSalesScreen::_onBarcodeScan()
{
    QPointer<PointOfSalesScreen> self(this);
    const std::optional<QVariantMap> result = co_await BarcodeScannerScreen::open(this);
    if (!self || !result)
        co_return;
    const QString code = result->value(QStringLiteral("value")).toString();
    if (!code.trimmed().isEmpty())
        co_await state_->_handleScannedCode(code);
}

QCoro::Task<std::optional<OrganizationProductModel>> PointOfSalesScreen::_promptScanTieChoice(OrganizationProductModel first,
                                                                                             OrganizationProductModel second)
{
    if (!isVisible())
        co_return std::nullopt;
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("pos_scan_tie_prompt"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(QStringLiteral("#pos_scan_tie_prompt { background: %1; border-radius: 16px; }").arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(tx(u"اختر الصنف", u"Select product", u"Select product"), dialog);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    column->addWidget(title);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &name, const QString &text, QVariant answer) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, b, [b, answer] { ModalLayer::close(b, answer); });
        buttons->addWidget(b);
    };
    button(QStringLiteral("pos_scan_tie_cancel"), cancelText(), QVariant());
    button(QStringLiteral("pos_scan_tie_second"), second.name, 2);
    button(QStringLiteral("pos_scan_tie_first"), first.name, 1);
    column->addLayout(buttons);
    ModalLayer::Options options;
    options.maxWidth = 480;
    const QVariant answer = co_await ModalLayer::open(this, dialog, options);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt() == 1 ? first : second;
}

void PointOfSalesScreen::renderCart()
{
    renderDateRow();
    PointOfSalesScreenState &s = *state_;
    POSInvoiceSection::Args a;
    a.rows = s.cart.isEmpty() ? QList<CartRow>{CartRow{}} : s.cart;
    a.visibleColumns = s.visibleColumns;
    a.columnOptions = PosCartRow::cardTitles();
    a.onColumnsChanged = [this](const QList<QString> &columns) { state_->visibleColumns = columns; };
    a.title = tx(u"الوصفة/الفاتورة", u"Prescription/Invoice", u"Reçete/Fatura");
    a.titleColor = primaryColor();
    a.saveColor = primaryColor();
    a.saveTextColor = args_.secondary;
    a.showTotals = !s.cart.isEmpty();
    a.discountText = s.entry.discount;
    if (a.showTotals)
        a.totalsList = s.totalsList();
    a.cardMode = true;
    a.cardColor = primaryColor();
    a.onDeleteLine = [this](int index) { state_->_deleteItemFromInvoice(index); };
    a.onEditLine = [this](int index) { startDetached(state_->_editItemInInvoice(index), this); };
    a.onInlineEdit = [this](int index, std::optional<QString> price, std::optional<QString> boxes, std::optional<QString> strips,
                            std::optional<QString> pills) {
        // A commit lands while the card's focus moves: the repaint waits for the event to finish.
        QPointer<PointOfSalesScreen> self(this);
        QTimer::singleShot(0, this, [self, index, price, boxes, strips, pills] {
            if (self)
                self->state_->_inlineEditInvoiceItem(index, price, boxes, strips, pills);
        });
    };
    if (desktop()) {
        a.lastLineFocusRequest = &lastLineFocusRequest;
        a.onLastLineFocusChanged = [this](const std::optional<QString> &field) { lastLineFocusedField = field; };
    }
    a.onSave = [this] { emit checkoutRequested(); };
    a.isSaving = s.busy;
    a.currencySuffix = CurrencyHelper::suffixText().value_or(QString());
    a.isReturn = s._isRefund();
    a.canViewCost = s.canViewCost;
    invoiceSection_->setArgs(std::move(a));
    InvoiceStatusSection *totals = invoiceSection_->totals();
    InvoiceStatusSection::putText(totals->discountField(), s.entry.discount);
    InvoiceStatusSection::putText(totals->discountPercentField(), s.entry.discountPercent);
    InvoiceStatusSection::putText(totals->taxField(), s.entry.tax);
}

// --- Tab operations ---

void PointOfSalesScreen::_onTabChanged(int index)
{
    state_->_onTabChanged(index);
}

void PointOfSalesScreen::_onAddTab()
{
    state_->_onAddTab(desktop());
}

QCoro::Task<void> PointOfSalesScreen::_onCopyCurrentTabToAnother()
{
    QPointer<PointOfSalesScreen> self(this);
    state_->_saveCurrentTabData();
    if (!state_->currentTabHasData()) {
        co_await AppSnackBar::warning(tx(u"لا توجد بيانات للنسخ", u"No data to copy", u"Kopyalanacak veri yok"), std::nullopt, this);
        co_return;
    }
    const QList<int> destinations = state_->copyDestinations(desktop());
    if (destinations.isEmpty()) {
        co_await AppSnackBar::warning(tx(u"لا يوجد تبويب فارغ متاح", u"No empty tab available", u"Boş sekme yok"), std::nullopt, this);
        co_return;
    }
    const std::optional<int> chosen = co_await _showCopyDestinationPicker(destinations);
    if (!self || !chosen)
        co_return;
    _copyCurrentTabTo(*chosen);
}

QCoro::Task<std::optional<int>> PointOfSalesScreen::_showCopyDestinationPicker(QList<int> destinations)
{
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("pos_copy_picker"));
    picker->setAttribute(Qt::WA_StyledBackground);
    picker->setStyleSheet(QStringLiteral("#pos_copy_picker { background: %1; border-radius: 16px; }").arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(tx(u"نسخ إلى تبويب", u"Copy to tab", u"Sekmeye kopyala"), picker);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(16);
    title->setFont(f);
    column->addWidget(title);
    column->addWidget(new QLabel(tx(u"اختر تبويباً فارغاً للنسخ إليه", u"Choose an empty destination tab", u"Boş bir hedef sekme seçin"), picker));
    auto *tiles = new QGridLayout;
    const QColor blue = ColorsManager::brandBlue();
    for (int i = 0; i < destinations.size(); ++i) {
        const int index = destinations[i];
        auto *tile = new QPushButton(QString::number(index + 1), picker);
        tile->setObjectName(QStringLiteral("pos_copy_tile_%1").arg(index + 1));
        tile->setFixedSize(48, 48);
        tile->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; font-weight: bold;").arg(blue.name()));
        connect(tile, &QPushButton::clicked, tile, [tile, index] { ModalLayer::close(tile, index); });
        tiles->addWidget(tile, i / 6, i % 6);
    }
    column->addLayout(tiles);
    auto *cancel = new QPushButton(cancelText(), picker);
    cancel->setObjectName(QStringLiteral("pos_copy_cancel"));
    connect(cancel, &QPushButton::clicked, cancel, [cancel] { ModalLayer::close(cancel); });
    column->addWidget(cancel, 0, Qt::AlignTrailing);
    ModalLayer::Options options;
    options.maxWidth = 420;
    options.margins = QMargins(16, 24, 16, 24);
    const QVariant result = co_await ModalLayer::open(this, picker, options);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

void PointOfSalesScreen::_copyCurrentTabTo(int index)
{
    state_->_copyCurrentTabTo(index);
    const QString n = QString::number(index + 1);
    const QString message = tx(QStringLiteral("تم النسخ إلى التبويب ") + n, QStringLiteral("Copied to tab ") + n,
                               n + QStringLiteral(". sekmeye kopyalandı"));
    startDetached(AppSnackBar::success(doneText(), message, this), this);
}

QCoro::Task<void> PointOfSalesScreen::_onClearCurrentTabDraft()
{
    QPointer<PointOfSalesScreen> self(this);
    const QString n = QString::number(state_->selectedTabIndex + 1);
    ConfirmDialogArgs args;
    args.message = tx(QStringLiteral("هل تريد حذف بيانات التاب ") + n + QStringLiteral("؟"),
                      QStringLiteral("Do you want to delete tab ") + n + QStringLiteral(" data?"),
                      n + QStringLiteral(". sekme verilerini silmek istiyor musunuz?"));
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"), args);
    if (!self || !confirmed)
        co_return;
    state_->_clearCurrentTab();
    const QString message = tx(QStringLiteral("تم حذف بيانات التاب ") + n, QStringLiteral("Tab ") + n + QStringLiteral(" data deleted"),
                               n + QStringLiteral(". sekme verileri silindi"));
    startDetached(AppSnackBar::success(doneText(), message, this), this);
}

QCoro::Task<void> PointOfSalesScreen::_onClearAllTabsDraft()
{
    QPointer<PointOfSalesScreen> self(this);
    state_->_saveCurrentTabData();
    const int count = state_->tabsWithDataCount();
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد حذف بيانات كل التابات؟", u"Do you want to delete all tabs data?", u"Tüm sekme verilerini silmek istiyor musunuz?")
                   + QLatin1Char('\n')
                   + tx(u"هذا الإجراء لا يمكن التراجع عنه.", u"This action cannot be undone.", u"Bu işlem geri alınamaz.");
    args.details = {ConfirmDetail{tx(u"تابات فيها أصناف", u"Tabs with items", u"Dolu sekmeler"), QString::number(count), count > 0}};
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"), args);
    if (!self || !confirmed)
        co_return;
    state_->clearAllTabs();
    if (ModalLayer *open = ModalLayer::topmost(this))
        open->finish();
    startDetached(AppSnackBar::success(doneText(), tx(u"تم حذف بيانات كل التابات", u"All tabs data deleted", u"Tüm sekme verileri silindi"), this),
                  this);
}

QCoro::Task<void> PointOfSalesScreen::_pickInvoiceDate()
{
    QPointer<PointOfSalesScreen> self(this);
    const QDate today = Clock::now().date();
    const std::optional<QDateTime> current = state_->_currentTabInvoiceDate();
    const QDate start = current ? current->date() : today;
    const std::optional<QDate> chosen =
        co_await CustomCalenderWidget::showDialog(this, start, QDate(2000, 1, 1), today, primaryColor());
    if (!self || !chosen || !isVisible())
        co_return;
    state_->setInvoiceDay(*chosen);
}

// --- Keyboard ---

bool PointOfSalesScreen::_wedgeKey(const QKeyEvent &event)
{
    if (!_isLivePosSurface()) {
        if (wedge_)
            wedge_->reset();
        return false;
    }
    return wedge().handleKey(event);
}

QLineEdit *PointOfSalesScreen::entryField(const QString &name) const
{
    if (name == QLatin1String("strip"))
        return stripField_;
    if (name == QLatin1String("pill"))
        return pillField_;
    return unitPriceField_;
}

void PointOfSalesScreen::_requestLastLineFocus(const QString &field)
{
    lastLineFocusRequest.set(LastLineFocusRequest{field, ++focusCounter_});
}

bool PointOfSalesScreen::_handlePosHotkeys(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || !isVisible() || !desktop() || !_isLivePosSurface())
        return false;
    QWidget *focus = QApplication::focusWidget();
    const bool entryFocused = focus && (focus == boxField_ || focus == stripField_ || focus == pillField_ || focus == unitPriceField_);
    const bool lastLineFocused = lastLineFocusedField.has_value();
    const bool noFieldFocused = !focus || !isTextInput(focus);
    const int key = event.key();
    if (key == Qt::Key_Space) {
        if (entryFocused || noFieldFocused || lastLineFocused) {
            emit cameraScanRequested();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (entryFocused) {
            emit addItemRequested();
            return true;
        }
        if (!noFieldFocused || lastLineFocused)
            return false;
        if (!state_->selectedProduct && state_->entry.item.trimmed().isEmpty()) {
            if (state_->cart.isEmpty() || state_->busy)
                return false;
            emit checkoutRequested();
            return true;
        }
        emit addItemRequested();
        return true;
    }
    const QString letter = event.text().toLower();
    QString target;
    if (letter == QLatin1String("a") || letter == QStringLiteral("ش"))
        target = QStringLiteral("strip");
    else if (letter == QLatin1String("p") || letter == QStringLiteral("ح"))
        target = QStringLiteral("pill");
    else if (letter == QLatin1String("f") || letter == QStringLiteral("ب"))
        target = QStringLiteral("price");
    if (target.isEmpty())
        return false;
    // A scanned code may hold these letters: they are not shortcuts while a burst runs.
    if (wedge_ && wedge_->inBurst())
        return false;
    if (entryFocused) {
        QLineEdit *field = entryField(target);
        if (!field || !field->isVisible())
            return false;
        field->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if ((noFieldFocused || lastLineFocused) && !state_->cart.isEmpty()) {
        _requestLastLineFocus(target);
        return true;
    }
    return false;
}

// --- Item entry ---

void PointOfSalesScreen::buildItemEntry()
{
    auto *inputs = new QVBoxLayout(inputsSlot_);
    inputs->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tx(u"اختر الصنف", u"Select item", u"Ürün Seç"), inputsSlot_);
    title->setObjectName(QStringLiteral("pos_select_item_title"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(title);
    productTools_ = new PosSelectedProductTools(inputsSlot_);
    titleLine->addWidget(productTools_);
    titleLine->addStretch(1);
    inputs->addLayout(titleLine);
    auto *line = new QHBoxLayout;
    itemSearch_ = new CategoryDropdownManual({}, inputsSlot_);
    itemSearch_->setObjectName(QStringLiteral("pos_item_search"));
    line->addWidget(itemSearch_, 1);
    auto *camera = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("camera"), primaryColor(), 20, 20)), QString(),
                                   inputsSlot_);
    camera->setObjectName(QStringLiteral("pos_camera_button"));
    connect(camera, &QPushButton::clicked, this, [this] { emit cameraScanRequested(); });
    line->addWidget(camera);
    auto *quickSale = new QPushButton(QStringLiteral("▦"), inputsSlot_);
    quickSale->setToolTip(tx(u"بيع سريع", u"Quick Sale", u"Hızlı Satış"));
    quickSale->setObjectName(QStringLiteral("pos_quick_sale_button"));
    connect(quickSale, &QPushButton::clicked, this, [this] { _openQuickSale(); });
    line->addWidget(quickSale);
    inputs->addLayout(line);

    auto *info = new QVBoxLayout(infoSlot_);
    info->setContentsMargins(0, 0, 0, 0);
    itemInfo_ = new PosItemInfoSection(infoSlot_);
    info->addWidget(itemInfo_);
    auto *cost = new QVBoxLayout(costRowSlot_);
    cost->setContentsMargins(0, 0, 0, 0);
    costRow_ = new PriceAndQuantityRow(costRowSlot_);
    cost->addWidget(costRow_);

    for (QLineEdit *f : {boxField_, stripField_, pillField_, unitPriceField_})
        connect(f, &QLineEdit::textEdited, this, [this] {
            state_->entry.boxes = boxField_->text();
            state_->entry.strips = stripField_->text();
            state_->entry.pills = pillField_->text();
            state_->entry.unitPrice = unitPriceField_->text();
            state_->_calculateTotals();
        });
    connect(lineTotalField_, &QLineEdit::textEdited, this, [this](const QString &t) { state_->_calculateUnitPriceFromTotal(t); });
    connect(state_, &PointOfSalesScreenState::boxFocusRequested, this, [this] {
        if (!desktop())
            return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && boxField_->isVisible())
                boxField_->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(state_, &PointOfSalesScreenState::itemSearchCloseRequested, this,
            [this] { itemSearchCloseSignal.set(itemSearchCloseSignal.get() + 1); });
    connect(state_, &PointOfSalesScreenState::stockWarning, this, [this](const QString &kind, double qty) {
        if (kind == QLatin1String("out_of_stock"))
            state_->_showOutOfStockSnackbar(qty);
        else if (kind == QLatin1String("reorder"))
            state_->_showReorderSnackbar();
    });
    if (OrganizationProductsController *catalogue = catalogueController())
        connect(catalogue, &OrganizationProductsController::refresh, this, [this] { renderItemEntry(); });
}

void PointOfSalesScreen::renderItemEntry()
{
    if (!itemSearch_)
        return;
    PointOfSalesScreenState &s = *state_;
    const QString selected = s.selectedProduct ? s.selectedProduct->name : QString();
    OrganizationProductsController *catalogue = catalogueController();
    if (catalogue)
        s._refreshDropdownData(catalogue->allProducts(), &catalogue->posSearchResults, catalogue->posIngredientMatches, selected);
    CategoryDropdownManual::Args a;
    a.items = s.localNames;
    a.value = selected;
    a.hint = tx(u"اسم الصنف", u"Item Name", u"Ürün Adı");
    a.accentColor = primaryColor();
    a.onChanged = [this](const QString &name) { startDetached(state_->_onItemSelected(name, true), this); };
    a.loading = catalogue && catalogue->isLoading;
    if (catalogue) {
        QPointer<OrganizationProductsController> c(catalogue);
        a.onSearch = [c](const QString &q) {
            if (c && q.trimmed().size() >= 2)
                startDetached(c->searchAllProductsForPos(q), c);
        };
        a.onSearchCleared = [c] {
            if (c)
                c->clearDbSearch();
        };
        a.searching = catalogue->isPosSearching;
    }
    a.searchResults = s.searchNames;
    a.itemHints = s.stockTexts;
    a.searchAliases = s.searchTexts;
    a.openSignal = &itemSearchOpenSignal;
    a.closeSignal = &itemSearchCloseSignal;
    a.onAddNew = [this](const QString &typed) { startDetached(_openAddProductDialog(typed), this); };
    itemSearch_->setArgs(std::move(a));
    productTools_->setProduct(s.selectedProduct ? s.selectedProduct->productId : QString(), selected,
                              [this](const QString &id) { startDetached(_onEquivalentSelected(id), this); });

    PosItemInfoSection::Args info;
    info.currentQuantityField = s.entry.currentQty;
    info.expiryField = s.entry.expiry;
    info.accentColor = primaryColor();
    info.isNearExpiry = s.isNearExpiry;
    info.isExpired = s.isExpired;
    info.isOutOfStock = s.isOutOfStock;
    if (s.selectedProduct) {
        info.productId = s.selectedProduct->productId;
        info.organizationProductId = s.selectedProduct->id;
        info.productName = s.selectedProduct->name;
    }
    info.multiStorage = s.multiStorage;
    itemInfo_->setArgs(info);

    PriceAndQuantityRow::Args cost;
    cost.lastPurchasePriceField = s.entry.lastPurchase;
    cost.costField = s.entry.averageCost;
    cost.costBasis = s.costBasis;
    cost.onToggleCostBasis = [this] { state_->_toggleCostBasis(); };
    if (s.selectedProduct)
        cost.onShowCostProvenance = [this] {
            const std::optional<OrganizationProductModel> p = state_->selectedProduct;
            const QString org = PointOfSalesScreenState::_orgId();
            if (!p || org.isEmpty() || p->productId.isEmpty())
                return;
            const std::optional<double> fifo = state_->quoteProductId == p->productId ? state_->fifoQuote : std::nullopt;
            QPointer<PointOfSalesScreenState> st(state_);
            const QString opId = p->id;
            startDetached(CostProvenanceSheet::show(
                              this, org, p->productId, p->name, p->quantity.value_or(0),
                              [st, p] {
                                  if (st)
                                      startDetached(st->_loadAvgCostForProduct(*p), st);
                              },
                              state_->costBasis, fifo, [opId] { return FifoCogsService::quoteUnitCost(opId); }),
                          this);
        };
    cost.noCostRecorded = s.selectedProduct && s.noCostRecorded;
    costRow_->setArgs(std::move(cost));
}
