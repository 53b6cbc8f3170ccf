/*
 * Repaints the screen from its state and connects the cart, the totals and the scanners to that
 * state. render() takes a set of section bits and calls the painters they touch, while user
 * actions travel the other way: a widget's signal or callback changes the state, and a repaint
 * shows the outcome. Inline edits of a line are queued first and applied once the current event is
 * over. buildCart() and buildScanning() make the lasting connections, including the state's
 * requests for focus, messages and choices. Camera and wedge scans end in the same handler of the
 * state.
 */
#include "views/pos/screens/point_of_sales_screen.h"

#include "core/utils/quantity_formatter.h"
#include "core/forms/input_rule.h"
#include "views/pos/screens/point_of_sales_screen_helpers.h"

using namespace pos_screen;

// --- Rendering ---

void PointOfSalesScreen::render(quint32 sections)
{
    // A change in the state may arrive before the widgets are built; there is nothing to paint
    // then.
    if (!entryColumn_)
        return;
    // One bit can reach several painters. Cart alone repaints the tabs and the cart, Storage only
    // the entry, and Gates the entry and the cart but not the tabs.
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
    // Cut to the tabs on show, so that the flags match the count even when the state keeps more of
    // them.
    tabArgs.tabsWithData = state_->tabsWithData().mid(0, visible);
    tabArgs.onAdd = [this] { _onAddTab(); };
    tabArgs.canAdd = visible < InvoiceTabCount::kMaxTabs;
    // The strip is built again only when what it shows changed (a line added to a tab that had lines
    // leaves it as it is); its actions are always these two.
    const ListViewNumbers::Args &shown = tabBar_->args();
    // Until its first arguments are set the strip has no callbacks, so the first render fails this
    // test and fills it. The callbacks themselves cannot be compared; their presence is enough.
    const bool same = shown.onTabTapped && shown.onAdd && shown.color == tabArgs.color && shown.count == tabArgs.count &&
                      shown.activeIndex == tabArgs.activeIndex && shown.tabsWithData == tabArgs.tabsWithData &&
                      shown.canAdd == tabArgs.canAdd;
    if (!same)
        tabBar_->setArgs(tabArgs);
    // Done outside the comparison, as the header has its own flags to keep up with the state.
    posHeader_->setTabFlags(state_->anyTabHasData(), state_->currentTabHasData());
}

void PointOfSalesScreen::renderEntry()
{
    const PosEntryTexts &e = state_->entry;
    // Text is written only when it differs: setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of a figure that is being recalculated.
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
    // A product without strips per box, a count of 0 or less, cannot be entered in strips, so the
    // field is locked; with 10 per box it is open. Pills follow their own count.
    stripField_->setReadOnly(strips <= 0);
    pillField_->setReadOnly(pills <= 0);
    const QString unit = boxUnitName();
    // The note is optional, and when there is one it goes on a second line under the label.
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
    // The bar needs all three: several storages in use, a selected product and a negative main
    // storage. Its text, with the quantity, is made only when it shows.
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
    // Without the right to backdate, the note is hidden along with the row; it is a separate
    // widget and would otherwise stay from an earlier render.
    if (!state_->canBackdate) {
        dateNote_->hide();
        return;
    }
    // A tab with no date of its own shows today, taken from the app's clock.
    const std::optional<QDateTime> date = state_->_currentTabInvoiceDate();
    const QDate shown = date ? date->date() : Clock::now().date();
    const bool back = state_->_isCurrentTabBackdated();
    dateRow_->setText(PointOfSalesScreenState::invoiceDayLabel(shown));
    // The icon and the style are made again only when their colour changes (a past day, the theme):
    // every repaint of the cart passes here.
    const QColor iconColor = back ? QColor::fromRgba(0xFFF97316) : ColorsManager::blackText();
    // The key joins the icon's colour with the border's grey, so a change in either makes the look
    // again. It is kept as a property on the button, which starts without one, so the first render
    // sets the look.
    const QString look = iconColor.name() + ColorsManager::grayLight300().name();
    dateRow_->setProperty("backdated", back);
    if (dateRow_->property("dateRowLook").toString() != look) {
        dateRow_->setProperty("dateRowLook", look);
        dateRow_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("calendar"), iconColor, 18, 18)));
        // The words and the icon centred as one group: without a text alignment of its own a button in
        // right to left draws its words at the far end of the row from its icon.
        dateRow_->setStyleSheet(back ? QStringLiteral("QPushButton { color: #F97316; font-weight: bold; background: #FFF2E8; "
                                                      "border: 1px solid #F97316; border-radius: 10px; padding: 8px; text-align: center; }")
                                     : QStringLiteral("QPushButton { font-weight: bold; border: 1px solid %1; border-radius: 10px; "
                                                      "padding: 8px; text-align: center; }")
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
    // Each connection passes its own field, which is how _applyTotalsField() knows which text was
    // typed. Only typing is reported, so the texts written by renderCart() do not loop back.
    for (QLineEdit *field : {totals->discountField(), totals->discountPercentField(), totals->taxField()})
        connect(field, &QLineEdit::textEdited, this, [this, field] { _applyTotalsField(field); });
    connect(state_, &PointOfSalesScreenState::discountTextWritten, this, [this] { render(PointOfSalesScreenState::Cart); });
    // A line or a sale is not written while one of its fields shows a value it cannot take.
    connect(this, &PointOfSalesScreen::addItemRequested, this, [this] { _addTypedLine(); });
    connect(this, &PointOfSalesScreen::checkoutRequested, this, [this] { startDetached(_onSaveTap(), this); });
    // The kind "danger" has its own bar; any other kind is shown as a warning.
    connect(state_, &PointOfSalesScreenState::snackRequested, this,
            [this](const QString &kind, const QString &title, const std::optional<QString> &message) {
                startDetached(kind == QLatin1String("danger") ? AppSnackBar::danger(title, message, this)
                                                              : AppSnackBar::warning(title, message, this),
                              this);
            });
    // Focus is released only when it is inside this screen, so a field in another window keeps it.
    connect(state_, &PointOfSalesScreenState::entryFocusReleaseRequested, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus))
            focus->clearFocus();
    });
    connect(state_, &PointOfSalesScreenState::scrollToTopRequested, this, [this] {
        auto *scroll = findChild<QScrollArea *>(QStringLiteral("pos_page_scroll"));
        if (!scroll)
            return;
        // No start value is given, so the scroll runs from wherever the page stands to the top.
        // The animation belongs to the scroll area and deletes itself when it stops.
        auto *animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
        animation->setDuration(400);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void PointOfSalesScreen::_applyInlineEdits()
{
    // The queue is emptied before the edits are applied. An edit that arrives while these run then
    // finds an empty list and starts a timer of its own; otherwise it could be lost or applied
    // twice.
    const QList<InlineEdit> edits = std::exchange(pendingInlineEdits_, {});
    for (const InlineEdit &e : edits)
        state_->_inlineEditInvoiceItem(e.index, e.price, e.boxes, e.strips, e.pills);
}

// Takes over a typed discount, percentage or tax. The text is stored before the state is told, so
// the state works with the new figure. If the text equals what the state holds, nothing is
// recalculated or repainted. Tax has no handler of its own; the repaint alone brings it into the
// totals.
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
    connect(state_, &PointOfSalesScreenState::scanBusyChanged, this, [this](bool busy) { _followScanBusy(busy); });
    // Raised by one for each request, like the close signal, so that a repeated request still
    // counts as a change.
    connect(state_, &PointOfSalesScreenState::itemSearchOpenRequested, this,
            [this] { itemSearchOpenSignal.set(itemSearchOpenSignal.get() + 1); });
    connect(state_, &PointOfSalesScreenState::unitPriceFocusRequested, this, [this] {
        if (unitPriceField_->isVisible())
            unitPriceField_->setFocus(Qt::OtherFocusReason);
    });
    connect(state_, &PointOfSalesScreenState::autoAddRequested, this,
            [this](const OrganizationProductModel &p) { startDetached(state_->_autoAddScannedProduct(p), this); });
    // The state asks through functions set here, which keeps the gate and the dialog on the
    // screen's side.
    state_->firstSyncPending = [] { return FirstSyncGate::isFirstSyncPending(); };
    QPointer<PointOfSalesScreen> self(this);
    // The state holds this prompt and may call it after the screen is gone; the guarded pointer
    // then gives no choice instead of a dialog.
    state_->tiePrompt = [self](OrganizationProductModel first, OrganizationProductModel second)
        -> QCoro::Task<std::optional<OrganizationProductModel>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->_promptScanTieChoice(first, second);
    };

    // The auto-add switch of the sale screen; the setting is read on the return screen too.
    auto *row = new QHBoxLayout(autoAddSlot_);
    // The side margins are settled when the row is built: none on desktop, 16 elsewhere.
    row->setContentsMargins(desktop() ? 0 : 16, 0, desktop() ? 0 : 16, 0);
    autoAddToggle_ = new AppSwitch(autoAddSlot_);
    autoAddToggle_->setObjectName(QStringLiteral("pos_auto_add_toggle"));
    autoAddToggle_->setScale(0.85);
    autoAddToggle_->setActiveColor(primaryColor());
    QFont f = autoAddToggle_->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    autoAddToggle_->setFont(f);
    // Set before the connection below is made, so that showing the stored value does not write it
    // back.
    autoAddToggle_->setChecked(PointOfSalesScreenState::autoAddOnScan());
    connect(autoAddToggle_, &QCheckBox::toggled, this, [](bool on) { AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), on); });
    row->addWidget(autoAddToggle_);
    row->addStretch(1);
}

// Blocks pointer input as soon as a look-up begins but shows the busy state only after a pass
// through the event loop, so a look-up that is answered at once does not make the screen flicker.
void PointOfSalesScreen::_followScanBusy(bool busy)
{
    // Every call takes a new turn number, which outdates a queued step. Busy takes turn 1 and
    // queues; if the answer comes first it takes turn 2, and the queued step sees 1 against 2 and
    // leaves.
    const int turn = ++scanBusyTurn_;
    if (!busy) {
        overlay_->guardPointers(false);
        scanBusy.set(false);
        return;
    }
    // The busy state is already showing, so there is nothing to delay or guard.
    if (scanBusy.get())
        return;
    overlay_->guardPointers(true);
    QMetaObject::invokeMethod(
        this,
        [this, turn] {
            if (turn != scanBusyTurn_)
                return; // the look-up answered, or another began, meanwhile
            overlay_->guardPointers(false);
            scanBusy.set(true);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PointOfSalesScreen::_onBarcodeScan()
{
    QPointer<PointOfSalesScreen> self(this);
    const std::optional<QVariantMap> result = co_await BarcodeScannerScreen::open(this);
    // Leaves without a scan when the scanner gave no result or the screen went away while it was
    // open.
    if (!self || !result)
        co_return;
    const QString code = result->value(QStringLiteral("value")).toString();
    // A blank value is ignored. The blank test trims only for itself; the code goes on as it was
    // read.
    if (!code.trimmed().isEmpty())
        co_await state_->_handleScannedCode(code);
}

// Asks which of two products a scanned code meant. The buttons answer 1 for the first and 2 for
// the second; Cancel answers with an invalid value, which comes back as no choice. The products
// are held by value because the dialog stays open across a wait.
QCoro::Task<std::optional<OrganizationProductModel>> PointOfSalesScreen::_promptScanTieChoice(OrganizationProductModel first,
                                                                                             OrganizationProductModel second)
{
    // A hidden screen does not raise a dialog; the tie is then left without a choice.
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
        // The answer is copied into the connection, since this helper's arguments are gone by the
        // time the button is clicked.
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
    // Tested before the number is read: an invalid value would turn into 0 and be taken for the
    // second product.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt() == 1 ? first : second;
}

// Hands the whole cart to the invoice section again at each repaint, after the date row. The
// callbacks refer to a line by its index, so they hold for the rows passed with them.
void PointOfSalesScreen::renderCart()
{
    renderDateRow();
    PointOfSalesScreenState &s = *state_;
    POSInvoiceSection::Args a;
    // An empty cart is shown as one blank row, so the list is not empty even when the cart is.
    a.rows = s.cart.isEmpty() ? QList<CartRow>{CartRow{}} : s.cart;
    a.visibleColumns = s.visibleColumns;
    a.columnOptions = PosCartRow::cardTitles();
    a.onColumnsChanged = [this](const QList<QString> &columns) { state_->visibleColumns = columns; };
    a.title = tx(u"الوصفة/الفاتورة", u"Prescription/Invoice", u"Reçete/Fatura");
    a.titleColor = primaryColor();
    a.saveColor = primaryColor();
    a.saveTextColor = args_.secondary;
    // Asks the cart and not the rows, which hold at least the blank one; a cart without lines has
    // no totals to show.
    a.showTotals = !s.cart.isEmpty();
    a.discountText = s.entry.discount;
    if (a.showTotals)
        a.totalsList = s.totalsList();
    a.cardMode = true;
    a.cardColor = primaryColor();
    a.onDeleteLine = [this](int index) { state_->_deleteItemFromInvoice(index); };
    a.onEditLine = [this](int index) { startDetached(state_->_editItemInInvoice(index), this); };
    // Parts that are unset are passed on as such, so the state can tell an untouched field from
    // one that was emptied.
    a.onInlineEdit = [this](int index, std::optional<QString> price, std::optional<QString> boxes, std::optional<QString> strips,
                            std::optional<QString> pills) {
        // A commit lands while the card's focus moves: the repaint waits for the event to finish.
        pendingInlineEdits_.append({index, price, boxes, strips, pills});
        // Only the edit that finds the queue empty starts the timer. Two edits in the same event
        // make one timer, and _applyInlineEdits() then applies both in the order they came.
        if (pendingInlineEdits_.size() == 1)
            QTimer::singleShot(0, this, [this] { _applyInlineEdits(); });
    };
    // Keyboard movement to and from the last line is wired on desktop alone; elsewhere these
    // arguments keep their defaults.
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
    // Written from the state after the section has its new arguments. A text just typed is already
    // in the entry through _applyTotalsField(), so it comes back the same unless the state rewrote
    // it.
    InvoiceStatusSection::putText(totals->discountField(), s.entry.discount);
    InvoiceStatusSection::putText(totals->discountPercentField(), s.entry.discountPercent);
    InvoiceStatusSection::putText(totals->taxField(), s.entry.tax);
}
