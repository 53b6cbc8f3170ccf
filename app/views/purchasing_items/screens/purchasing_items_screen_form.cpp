// The form column of the purchase workspace: the tab strip, the invoice header (return note,
// supplier, storage, invoice number, invoice day), the item search field, the item entry form with
// its displays, suggestion and pickers and the add button.
#include "views/purchasing_items/screens/purchasing_items_screen.h"

#include "controllers/pos/point_of_sales_screen_state.h"
#include "core/forms/input_rule.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/field_message_line.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "bindings/registry.h"
#include "core/widgets/quiet_updates.h"
#include "views/organization_products/widgets/price_suggestion_row.h"
#include "views/pos/widgets/chain_stock_btn.h"
#include "views/purchasing_items/widgets/purchase_price_history_sheet.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Marks a back-dated invoice in the day row and its notice. The value is read as alpha, red,
// green, blue, so the leading FF makes it opaque.
const QColor kOrange = QColor::fromRgba(0xFFF57C00);
// Used for placeholders in the selector buttons, currency suffixes and unit hints that have a
// count.
const QString kMuted = QStringLiteral("#8A8A8A");
// The same red is written out in fieldStyle() and in the error label, so a new shade has to be
// changed there too.
const QString kDanger = QStringLiteral("#F75555");

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    return label;
}

// Keeps a line edit and a text field of the controller equal, both ways; typed text may be
// rewritten first (digits, the day's slashes).
QLineEdit *boundInput(QWidget *parent, const QString &name, const QString &hint, Observable<QString> &field,
                      std::function<TextEditValue(const TextEditValue &, const TextEditValue &)> formatter = {})
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setText(field.get());
    // textEdited delivers just the new text. The last accepted text is kept on the widget so that
    // a formatter can compare old and new.
    edit->setProperty("lastText", field.get());
    // textEdited fires for typing but not for setText(), so the rewrite below and the updates
    // coming from the field do not re-enter this handler. The field is captured by reference and
    // has to outlive the edit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &field, formatter](const QString &typed) {
        QString text = typed;
        if (formatter) {
            // The earlier caret position is not recorded, so the old value is given caret 0; the
            // new value carries the real one.
            const TextEditValue before = TextEditValue::collapsed(edit->property("lastText").toString(), 0);
            const TextEditValue after = formatter(before, TextEditValue::collapsed(typed, edit->cursorPosition()));
            // setText() moves the caret to the end and drops the undo history, so the widget is
            // left alone when the formatter accepts the text as typed.
            if (after.text != typed) {
                edit->setText(after.text);
                // A negative selection end means the formatter names no position, and the caret
                // then goes behind the last character.
                edit->setCursorPosition(after.selectionEnd >= 0 ? after.selectionEnd : int(after.text.size()));
            }
            text = after.text;
        }
        edit->setProperty("lastText", text);
        // The edit already shows this text when the field reports its change, so the handler below
        // finds both equal and leaves the caret where it is.
        field.set(text);
    });
    // The other direction: a value set by the controller, such as a picked expiry day, reaches the
    // edit here. lastText follows along, so the next keystroke is compared with what is really
    // shown.
    QObject::connect(&field, &ObservableBase::changed, edit, [edit, &field] {
        if (edit->text() != field.get()) {
            edit->setText(field.get());
            edit->setProperty("lastText", field.get());
        }
    });
    return edit;
}

// The same, for a field that holds what its kind can hold: what is typed stays, and a text the kind
// cannot hold is shown with its reason until it is corrected (the line is not added meanwhile).
QLineEdit *boundInput(QWidget *parent, const QString &name, const QString &hint, Observable<QString> &field, InputKind kind)
{
    // No formatter is passed, so the typed text goes into the field unchanged, even when the rule
    // attached next refuses it.
    QLineEdit *edit = boundInput(parent, name, hint, field);
    InputRule::attach(edit, kind);
    return edit;
}

// Has the signature boundInput() expects of a formatter, so the expiry field can pass it by name.
TextEditValue dateInput(const TextEditValue &oldValue, const TextEditValue &newValue)
{
    return DateInputFormatter::formatEditUpdate(oldValue, newValue);
}

QString fieldStyle(const QColor &accent)
{
    // The focus and error rules weigh the same, so the later one wins and a focused field with an
    // error keeps its red border. The error rule matches a dynamic property, which Qt evaluates
    // when it polishes the widget; changing the property later takes a repolish to show.
    return QStringLiteral("QLineEdit, QPushButton#selector { border: 1.5px solid #E0E0E0; border-radius: 8px; padding: 6px;"
                          " background: palette(base); text-align: left; }"
                          "QLineEdit:focus { border: 1.5px solid %1; }"
                          "QLineEdit[error=\"true\"] { border: 1.5px solid #F75555; }")
        .arg(accent.name());
}

} // namespace

// ---- Building the column ----

void PurchasingItemsScreen::buildFormColumn(QVBoxLayout *column)
{
    // Creates the widgets once, in reading order. Later changes go through rebuildTabStrip(),
    // rebuildHeaderFields() and _syncDisplayControllers(), which update these same widgets and
    // rely on the members set here.
    PurchaseWorkspaceController &c = *controller_;
    auto *title = new QLabel(c.isReturnMode ? tx(u"مردود شراء", u"Purchase Return", u"Alış İadesi")
                                            : tx(u"شراء الأصناف", u"Purchase Items", u"Satın Alınan Ürünler"),
                             this);
    title->setObjectName(QStringLiteral("purchase_title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    // The sheet is set on the widget that holds the column and reaches the inputs below it. The
    // column must already be installed on a widget, since parentWidget() is null before that.
    column->parentWidget()->setStyleSheet(fieldStyle(accent()));

    ListViewNumbers::Args tabArgs;
    tabArgs.color = accent();
    // The strip starts with just its colour; its count, flags and callbacks come from
    // rebuildTabStrip() at the end of this method.
    tabs_ = new ListViewNumbers(tabArgs, this);
    tabs_->setObjectName(QStringLiteral("purchase_tab_strip"));
    column->addWidget(tabs_);

    // The header: rebuilt on "purchase_form_section" apart from the invoice number, which keeps
    // its focus and caret.
    headerHost_ = new QWidget(this);
    headerHost_->setObjectName(QStringLiteral("purchase_form_section"));
    auto *header = new QVBoxLayout(headerHost_);
    header->setContentsMargins(0, 0, 0, 0);
    // Stays empty here. rebuildHeaderFields() puts a note in it when the return has a source
    // invoice with a readable date.
    returnNoteHost_ = new QWidget(headerHost_);
    auto *noteLayout = new QVBoxLayout(returnNoteHost_);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    header->addWidget(returnNoteHost_);
    header->addWidget(_buildSupplierField());
    header->addWidget(_buildStorageField());
    header->addWidget(fieldLabel(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), headerHost_));
    header->addWidget(boundInput(headerHost_, QStringLiteral("purchase_invoice_number"),
                                 tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), c.invoiceNumberField));
    header->addWidget(_buildInvoiceDateRow());
    column->addWidget(headerHost_);

    column->addWidget(_buildSearchSection());
    column->addWidget(_buildInventoryForm());
    column->addWidget(_buildAddItemButton());

    const QString noteLabel = tx(u"ملاحظة (اختياري)", u"Note (Optional)", u"Not (İsteğe Bağlı)");
    column->addWidget(fieldLabel(noteLabel, this));
    column->addWidget(boundInput(this, QStringLiteral("purchase_note"), noteLabel, c.noteField));
    // The discounts and tax of the whole order are bound directly, not through the item form's
    // helper, so they do not join lineEditorFields_.
    column->addWidget(boundInput(this, QStringLiteral("purchase_order_discount_amount"), tx(u"الخصم", u"Discount", u"İndirim"),
                                 c.orderDiscountAmountField, InputKind::amount));
    column->addWidget(boundInput(this, QStringLiteral("purchase_order_discount_percent"), QStringLiteral("%"),
                                 c.orderDiscountPercentField, InputKind::amount));
    column->addWidget(boundInput(this, QStringLiteral("purchase_tax_percent"), tx(u"الضريبة", u"Tax", u"Vergi"),
                                 c.taxPercentField, InputKind::amount));
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("purchase_error_section"));
    error_->setStyleSheet(QStringLiteral("color: #F75555;"));
    error_->setWordWrap(true);
    column->addWidget(error_);
    column->addStretch(1);
    // These two come last because they write into the header widgets and the tab strip created
    // above.
    rebuildHeaderFields();
    rebuildTabStrip();
}

// ---- Tabs ----

int PurchasingItemsScreen::visibleTabCount() const
{
    // Uses the same inputs as rebuildTabStrip(), so the number returned here agrees with what the
    // strip shows after a rebuild.
    const PurchaseWorkspaceController &c = *controller_;
    return InvoiceTabCount::resolve(c.draftState.activeSlot, _isDesktop(), c.tabsWithData(), c.savedTabCount);
}

void PurchasingItemsScreen::rebuildTabStrip()
{
    const PurchaseWorkspaceController &c = *controller_;
    const QList<bool> flags = c.tabsWithData();
    const int count = InvoiceTabCount::resolve(c.draftState.activeSlot, _isDesktop(), flags, c.savedTabCount);
    ListViewNumbers::Args args;
    args.color = accent();
    args.count = count;
    args.activeIndex = c.draftState.activeSlot;
    // The controller's flags may cover more tabs than are shown, so the list is cut to the count:
    // with a count of 3, the first three flags are passed on.
    args.tabsWithData = flags.mid(0, count);
    // At kMaxTabs the strip is told that no further tab can be added.
    args.canAdd = count < InvoiceTabCount::kMaxTabs;
    QPointer<PurchasingItemsScreen> self(this);
    args.onTabTapped = [self](int index) {
        if (!self)
            return;
        // The reveal belongs to the work in the tab being left. If it were kept, a tab with the
        // same product selected would open with the bonus field showing although nobody asked for
        // it there.
        self->_bonusRevealedProductId.reset();
        self->_syncDisplayControllers();
        self->controller_->switchSlot(index);
    };
    // The count is captured as it stands at this rebuild, so addTab() receives the number of tabs
    // the user was looking at. The strip must be rebuilt after the count changes, or the next tap
    // passes the old number.
    args.onAdd = [self, count] {
        if (!self)
            return;
        self->_bonusRevealedProductId.reset();
        self->_syncDisplayControllers();
        self->controller_->addTab(count);
    };
    tabs_->setArgs(args);
}

// ---- Header fields ----

std::optional<QDateTime> PurchasingItemsScreen::_returnSourceDate() const
{
    // Gives a date only for a return that is linked to an earlier order. A purchase, a return
    // without a parent order and an unreadable date all yield nothing, and the header then shows
    // no source note.
    const PurchaseWorkspaceController &c = *controller_;
    if (!c.isReturnMode)
        return std::nullopt;
    const PurchaseDraftHeader &h = c.activeSlot().header;
    if (!h.parentOrderRequestId || h.parentOrderRequestId->isEmpty())
        return std::nullopt;
    const QString text = h.parentInvoiceDate.trimmed();
    // The saved text may carry milliseconds, whole seconds or just a day, such as
    // 2024-03-05T14:30:00.250, 2024-03-05T14:30:00 or 2024-03-05. The forms are tried in that
    // order, and a day parsed alone is taken as midnight.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            date = QDateTime(day, QTime(0, 0));
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QWidget *PurchasingItemsScreen::_buildSupplierField()
{
    // Builds the button without a text. rebuildHeaderFields() fills in the supplier's name or the
    // placeholder, and a click opens the picker.
    auto *box = new QWidget(headerHost_);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(fieldLabel(tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç"), box));
    supplier_ = new QPushButton(box);
    supplier_->setObjectName(QStringLiteral("purchase_supplier"));
    supplier_->setProperty("selector", true);
    supplier_->setIcon(QIcon(QStringLiteral(":/assets/icons/arrow-down.svg")));
    // A button draws its icon at the start of its text. Running the button against the page's
    // direction moves the arrow to the far edge, on the right in a left-to-right language.
    supplier_->setLayoutDirection(Qt::RightToLeft == layoutDirection() ? Qt::LeftToRight : Qt::RightToLeft);
    supplier_->setCursor(Qt::PointingHandCursor);
    connect(supplier_, &QPushButton::clicked, this, [this] { startDetached(_openSupplierPicker(), this); });
    v->addWidget(supplier_);
    return box;
}

QString PurchasingItemsScreen::supplierFieldText() const
{
    // The label in the supplier list comes first and the name stored with the draft is the
    // fallback, so a draft still shows its supplier when the list does not contain that id. An
    // empty result means no supplier is chosen or no name is known.
    const PurchaseWorkspaceController &c = *controller_;
    if (!c.selectedSupplierId)
        return QString();
    for (const PartyOption &option : c.supplierOptions)
        if (option.id == *c.selectedSupplierId)
            return option.label;
    return c.selectedSupplierName.value_or(QString());
}

QCoro::Task<void> PurchasingItemsScreen::_openSupplierPicker()
{
    QPointer<PurchasingItemsScreen> self(this);
    // The sheet and the code after it work on this one copy, so a change of the controller's list
    // while the picker is open cannot mix two lists.
    const QList<PartyOption> options = controller_->supplierOptions;
    const AppSheet::SheetBuilder builder = [options](bool inSheet) -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("supplier_picker"));
        QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
        auto *title = new QLabel(tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç"), panel);
        title->setObjectName(QStringLiteral("supplier_picker_title"));
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        column->addWidget(title);
        auto *search = new QLineEdit(panel);
        search->setObjectName(QStringLiteral("supplier_picker_search"));
        search->setPlaceholderText(tx(u"بحث", u"Search", u"Ara") + QStringLiteral("..."));
        search->addAction(QIcon(QStringLiteral(":/assets/icons/search-normal.svg")), QLineEdit::LeadingPosition);
        column->addWidget(search);
        auto *rule = new QFrame(panel);
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
        auto *list = new QListWidget(panel);
        list->setObjectName(QStringLiteral("supplier_picker_list"));
        // Lets Qt measure one row instead of each, which keeps long lists quick. It holds because
        // the rows below share the same height hint.
        list->setUniformItemSizes(true);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(QStringLiteral("QListWidget::item { font-weight: 500; }"));
        column->addWidget(list, 1);
        auto *none = new QLabel(tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı"));
        none->setObjectName(QStringLiteral("supplier_picker_empty"));
        none->setAlignment(Qt::AlignCenter);
        auto *gate = new FirstSyncGate(none, true, true, panel);
        column->addWidget(gate, 1);
        // Refills the list and shows either the list or the empty notice, never both. It is
        // captured by value in the search handler because this builder has returned by the time
        // the user types.
        const auto show = [list, gate](const QList<PartyOption> &shown) {
            list->clear();
            for (const PartyOption &option : shown) {
                // Giving the list as parent appends the item and makes the list its owner, so
                // clear() above also deletes the old items.
                auto *item = new QListWidgetItem(option.label, list);
                // The id travels with the row, because two suppliers may have the same label.
                item->setData(Qt::UserRole, option.id);
                item->setToolTip(option.label);
                item->setSizeHint(QSize(0, 44));
            }
            list->setVisible(!shown.isEmpty());
            gate->setVisible(shown.isEmpty());
        };
        show(options);
        // Filtering starts from the full list on each change, not from the rows now shown, so
        // deleting a letter brings suppliers back.
        QObject::connect(search, &QLineEdit::textChanged, panel,
                         [options, show](const QString &text) { show(PartyOption::filter(options, text)); });
        QObject::connect(list, &QListWidget::itemClicked, panel, [panel](QListWidgetItem *item) {
            ModalLayer::close(panel, item->data(Qt::UserRole).toString());
        });
        return panel;
    };
    AppSheet::Options sheet;
    const int windowHeight = window() ? window()->height() : 720;
    sheet.maxWidth = _isDesktop() ? 480 : 400;
    // Half the window: 450 for a window 900 high, or 360 when there is no window and the 720
    // fallback applies.
    sheet.maxHeight = windowHeight / 2;
    auto showing = AppSheet::show(this, builder, sheet);
    const QVariant chosen = co_await std::move(showing);
    // The wait may outlast the screen, so that is tested before its members are touched. A sheet
    // closed without a choice leaves the supplier unchanged.
    if (!self || !controller_ || !chosen.isValid() || chosen.isNull())
        co_return;
    // The name is looked up in the list the user saw, so id and label come from the same row.
    controller_->selectSupplier(chosen.toString(), PartyOption::labelOf(options, chosen.toString()));
}

QWidget *PurchasingItemsScreen::_buildStorageField()
{
    storageBox_ = new QWidget(headerHost_);
    auto *v = new QVBoxLayout(storageBox_);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(fieldLabel(tx(u"المخزن", u"Storage", u"Storage"), storageBox_));
    storageButton_ = new QPushButton(storageBox_);
    storageButton_->setObjectName(QStringLiteral("purchase_storage_field"));
    storageButton_->setProperty("selector", true);
    connect(storageButton_, &QPushButton::clicked, this, [this] { startDetached(_openStoragePicker(), this); });
    v->addWidget(storageButton_);
    // Hidden until rebuildHeaderFields() finds both that several storages are enabled and that
    // there are storages to choose from.
    storageBox_->hide();
    return storageBox_;
}

QWidget *PurchasingItemsScreen::_buildInvoiceDateRow()
{
    // The day row and its notice are created once. Their day, colours and visibility are set by
    // rebuildHeaderFields(), since they depend on the active draft and on the user's right to
    // back-date.
    dateBox_ = new QWidget(headerHost_);
    auto *v = new QVBoxLayout(dateBox_);
    v->setContentsMargins(0, 4, 0, 0);
    dateRow_ = new QPushButton(dateBox_);
    dateRow_->setObjectName(QStringLiteral("purchase_invoice_date_row"));
    dateRow_->setIcon(QIcon(QStringLiteral(":/assets/icons/calendar.svg")));
    connect(dateRow_, &QPushButton::clicked, this, [this] { startDetached(_pickInvoiceDate(), this); });
    v->addWidget(dateRow_);
    backdateNotice_ = new QLabel(tx(u"ستُسجَّل الفاتورة وكل حركاتها المالية والمخزنية بهذا التاريخ",
                                    u"The invoice and all its financial and stock movements will be recorded on this date",
                                    u"Fatura ve tüm mali/stok hareketleri bu tarihle kaydedilecek"),
                                 dateBox_);
    backdateNotice_->setObjectName(QStringLiteral("purchase_backdate_notice"));
    backdateNotice_->setWordWrap(true);
    backdateNotice_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(kOrange.name()));
    v->addWidget(backdateNotice_);
    return dateBox_;
}

void PurchasingItemsScreen::rebuildHeaderFields()
{
    // Brings the header in line with the active draft and can be called again at any time. It
    // changes the existing widgets in place and leaves the invoice number to its own binding.
    const PurchaseWorkspaceController &c = *controller_;
    // The return note, made again only when its date changes.
    const std::optional<QDateTime> source = _returnSourceDate();
    // No source becomes an invalid variant, so having no date can be compared with the stored
    // state like a date.
    const QVariant shownSource = source ? QVariant(*source) : QVariant();
    // On a fresh host the source property is also invalid and would look like an unchanged missing
    // date. The built flag marks that first pass.
    if (returnNoteHost_->property("source") != shownSource || !returnNoteHost_->property("built").toBool()) {
        returnNoteHost_->setProperty("source", shownSource);
        returnNoteHost_->setProperty("built", true);
        while (QLayoutItem *item = returnNoteHost_->layout()->takeAt(0)) {
            // Deleting a layout item does not delete its widget, so the widget is released
            // separately.
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
    }
    // The host is empty here after a change or on the first pass. With the same date the old note
    // is still in place and is kept.
    if (source && returnNoteHost_->layout()->count() == 0) {
        auto *note = new ReturnSourceNote(*source, accent(), returnNoteHost_);
        note->setObjectName(QStringLiteral("purchase_return_source_note"));
        returnNoteHost_->layout()->addWidget(note);
    }
    returnNoteHost_->setVisible(source.has_value());

    // The supplier.
    const QString supplier = supplierFieldText();
    const QString shown = supplier.isEmpty() ? tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç") : supplier;
    // A button 300 wide gives the text 260 pixels. One narrower than 160, perhaps because it is
    // not laid out yet, still gets 120. The tooltip holds the full name for when it is cut.
    supplier_->setText(supplier_->fontMetrics().elidedText(shown, Qt::ElideRight, std::max(120, supplier_->width() - 40)));
    supplier_->setToolTip(supplier);
    supplier_->setProperty("placeholder", supplier.isEmpty());
    restyle(supplier_, supplier.isEmpty() ? QStringLiteral("color: %1;").arg(kMuted) : QString());

    // The storage, for pharmacies with several storages.
    storageBox_->setVisible(_multiStorageEnabled && !c.storages.isEmpty());
    const QString storage = c.selectedStorageName.value_or(QString());
    storageButton_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("building-warehouse"),
                                                          storage.isEmpty() ? QColor(kMuted) : palette().color(QPalette::ButtonText), 18,
                                                          18)));
    storageButton_->setText(storage.isEmpty() ? tx(u"اختر المخزن", u"Select storage", u"Select storage") : storage);
    restyle(storageButton_, storage.isEmpty() ? QStringLiteral("color: %1;").arg(kMuted) : QString());

    // The invoice day, for users who may back-date.
    dateBox_->setVisible(c.canBackdateInvoice());
    // A draft without a chosen day shows today's date, taken from the app's own clock.
    const QDate day = c.invoiceDate().value_or(Clock::now().date());
    const bool backdated = c.isInvoiceBackdated();
    dateRow_->setText(PointOfSalesScreenState::invoiceDayLabel(day));
    dateRow_->setProperty("backdated", backdated);
    // 245,124,0 is kOrange (F57C00) written out, with an alpha of 30 out of 255 for a faint fill.
    // Only border and text take their colour from the constant, so a new orange has to be entered
    // here as well.
    restyle(dateRow_, backdated ? QStringLiteral("QPushButton { background: rgba(245,124,0,30); border: 1.5px solid %1; color: %1;"
                                                       " font-weight: bold; border-radius: 8px; padding: 8px; text-align: left; }")
                                            .arg(kOrange.name())
                                      : QStringLiteral("QPushButton { border: 1.5px solid #E0E0E0; font-weight: bold;"
                                                       " border-radius: 8px; padding: 8px; text-align: left; }"));
    backdateNotice_->setVisible(backdated);
}

QCoro::Task<void> PurchasingItemsScreen::_pickInvoiceDate()
{
    QPointer<PurchasingItemsScreen> self(this);
    const QDate today = Clock::now().date();
    const QDate start = controller_->invoiceDate().value_or(today);
    // There is no earliest day, and today is the latest, so the dialog offers no future invoice
    // day.
    auto picking = CustomCalenderWidget::showDialog(this, start, std::nullopt, today, accent());
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled dialog gives no day and leaves the draft's date as it was.
    if (!self || !controller_ || !picked)
        co_return;
    controller_->setInvoiceDate(*picked);
}

// ---- Search ----

QWidget *PurchasingItemsScreen::_buildSearchSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("purchase_search_section"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_buildSearchField(section));
    // An empty container for the hits, kept directly under the field so that results push the form
    // down instead of covering it.
    resultsHost_ = new QWidget(section);
    resultsHost_->setObjectName(QStringLiteral("purchase_search_results"));
    results_ = new QVBoxLayout(resultsHost_);
    results_->setContentsMargins(0, 4, 0, 0);
    column->addWidget(resultsHost_);
    return section;
}

QWidget *PurchasingItemsScreen::_buildSearchField(QWidget *parent)
{
    PurchaseWorkspaceController &c = *controller_;
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(fieldLabel(tx(u"اختر الصنف", u"Select item", u"Ürün Seç"), box));
    auto *row = new QHBoxLayout();
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("purchase_search_field"));
    search_->setPlaceholderText(c.searchHint());
    search_->setFixedHeight(48);
    search_->addAction(QIcon(QStringLiteral(":/assets/icons/search-normal.svg")), QLineEdit::LeadingPosition);
    search_->setText(c.searchField.get());
    searchClear_ = search_->addAction(QIcon(QStringLiteral(":/assets/icons/close.svg")), QLineEdit::TrailingPosition);
    searchClear_->setObjectName(QStringLiteral("purchase_search_clear"));
    searchClear_->setVisible(!search_->text().isEmpty());
    connect(searchClear_, &QAction::triggered, this, [this] {
        _syncDisplayControllers();
        controller_->clearSelectedProduct();
    });
    // textChanged also fires when the controller sets the text, so the clear icon stays right
    // after a product is picked or removed.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) { searchClear_->setVisible(!text.isEmpty()); });
    // textEdited fires for typing alone. Using textChanged here would start a new search whenever
    // the controller writes a name into the field.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString &text) { controller_->onSearchChanged(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // The cost field is looked up at the moment Enter is pressed, because the item form is
        // built after this section and does not exist yet.
        if (QLineEdit *cost = findChild<QLineEdit *>(QStringLiteral("purchase_cost_price")))
            cost->setFocus();
    });
    connect(&c.searchField, &ObservableBase::changed, search_, [this] {
        // While the user types, both texts are normally equal already; skipping setText() then
        // keeps the caret in place.
        if (search_->text() != controller_->searchField.get())
            search_->setText(controller_->searchField.get());
    });
    row->addWidget(search_, 1);
    BtnWidget::Args camera;
    camera.icon = QStringLiteral("camera");
    if (c.isReturnMode) {
        camera.iconColor = QColor::fromRgba(0xFF07BD74);
        camera.borderColor = QColor::fromRgba(0xFF07BD74);
        camera.background = QColor::fromRgba(0xFFE6F8F1);
    }
    QPointer<PurchasingItemsScreen> self(this);
    // The button stores this callback, so it checks through a guarded pointer that the screen is
    // still there.
    camera.onTap = [self] {
        if (self)
            startDetached(self->_openCameraSearch(), self);
    };
    auto *cameraButton = new BtnWidget(camera, box);
    cameraButton->setObjectName(QStringLiteral("purchase_search_camera"));
    row->addWidget(cameraButton);
    v->addLayout(row);
    return box;
}

// ---- The item form ----

QWidget *PurchasingItemsScreen::_buildFieldIconAction(const QString &icon, std::function<void()> onTap, const QString &tooltip,
                                                      bool filled)
{
    auto *button = new QToolButton(this);
    button->setIcon(QIcon(icon));
    button->setToolTip(tooltip);
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    // Styled after creation by the same method that _syncDisplayControllers() uses to switch the
    // retail toggle between its two looks.
    _styleFieldIconAction(button, filled);
    connect(button, &QToolButton::clicked, this, [onTap] {
        // An empty function is allowed and makes a button that does nothing when clicked.
        if (onTap)
            onTap();
    });
    return button;
}

void PurchasingItemsScreen::_styleFieldIconAction(QToolButton *button, bool filled)
{
    const QColor color = accent();
    QColor soft = color;
    soft.setAlphaF(0.10);
    QColor edge = color;
    edge.setAlphaF(0.35);
    // _syncDisplayControllers() reads this property back to see whether the look has to change.
    button->setProperty("filled", filled);
    button->setStyleSheet(filled ? QStringLiteral("QToolButton { background: %1; color: white; border-radius: 10px; }").arg(color.name())
                                 : QStringLiteral("QToolButton { background: %1; border: 1px solid %2; color: %3; border-radius: 10px; }")
                                       .arg(soft.name(QColor::HexArgb), edge.name(QColor::HexArgb), color.name()));
}

QWidget *PurchasingItemsScreen::_buildInventoryForm()
{
    // Builds the item form from a few local helpers: labelled() frames a field, input() binds an
    // editable one to the controller, and display() makes a read-only one that
    // _syncDisplayControllers() fills. The rows are added in on-screen order, and the Enter links
    // are made last, when the fields they connect exist.
    PurchaseWorkspaceController &c = *controller_;
    auto *editor = lineEditor_ = new QWidget(this);
    editor->setObjectName(QStringLiteral("purchase_editor_section"));
    auto *grid = new QVBoxLayout(editor);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](QWidget *parent, const QString &label, QWidget *input, QLineEdit *suffixed = nullptr) {
        auto *box = new QWidget(parent);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(fieldLabel(label, box));
        if (suffixed) {
            auto *h = new QHBoxLayout();
            h->setSpacing(4);
            h->addWidget(input, 1);
            auto *suffix = new QLabel(box);
            suffix->setObjectName(suffixed->objectName() + QStringLiteral("_suffix"));
            suffix->setStyleSheet(QStringLiteral("color: %1;").arg(kMuted));
            // The suffix has no text yet. It is collected so that _syncDisplayControllers() can
            // write the current currency symbol into the whole set at once.
            currencySuffixes_ << suffix;
            h->addWidget(suffix);
            v->addLayout(h);
        } else {
            v->addWidget(input);
        }
        // A field with a rule says why it cannot take a text under it, in room kept for the message.
        QLineEdit *edit = suffixed ? suffixed : qobject_cast<QLineEdit *>(input);
        // The validator marks a field with an input rule. The displays, the expiry day and the
        // batch have none, so they get no message line. The const_cast is needed because
        // validator() returns a pointer to const.
        if (edit && qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(edit->validator()))) {
            auto *message = new FieldMessageLine(box);
            message->setObjectName(edit->objectName() + QStringLiteral("_message"));
            message->hide();
            v->addWidget(message);
            message->wearErrorLook();
            InputRule::showRefusalsIn(edit, message);
        }
        return box;
    };
    // The type of the formatter argument picks the boundInput() overload: an InputKind attaches a
    // rule, a function rewrites the text while typing.
    const auto input = [&](const QString &name, const QString &hint, Observable<QString> &value, auto formatter, bool enterAdds) {
        QLineEdit *edit = boundInput(editor, name, hint, value, formatter);
        // The quantity, cost, bonus and discount fields go on this list. Price, order limit,
        // expiry and batch stay off it; they get the general next-field Enter link at the end of
        // this method.
        if (enterAdds)
            lineEditorFields_ << edit;
        return edit;
    };
    const auto display = [&](const QString &name) {
        auto *edit = new QLineEdit(editor);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        // The grey 0 stands for a zero value, which is why _syncDisplayControllers() writes an
        // empty text instead of a zero.
        edit->setPlaceholderText(QStringLiteral("0"));
        return edit;
    };

    // Row 1: the stock on hand, the branches' stock and the price history.
    auto *r1 = new QHBoxLayout();
    grid->addLayout(r1);
    currentQuantity_ = display(QStringLiteral("purchase_current_quantity"));
    r1->addWidget(labelled(editor, tx(u"الكمية الحالية", u"Current Quantity", u"Mevcut Miktar"), currentQuantity_), 1);
    // Empty until a product is selected; _syncDisplayControllers() then adds the buttons that
    // belong to that product.
    productTools_ = new QWidget(editor);
    productTools_->setObjectName(QStringLiteral("purchase_product_tools"));
    auto *tools = new QHBoxLayout(productTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    r1->addWidget(productTools_, 0, Qt::AlignBottom);

    // Row 2: boxes (with the bonus reveal), cost, the retail toggle.
    auto *r2 = new QHBoxLayout();
    grid->addLayout(r2);
    QLineEdit *packs = input(QStringLiteral("purchase_packs"), QStringLiteral("0"), c.packsField, InputKind::amount, true);
    auto *reveal = new QToolButton(editor);
    reveal->setObjectName(QStringLiteral("purchase_reveal_bonus"));
    reveal->setIcon(QIcon(QStringLiteral(":/assets/icons/add.svg")));
    reveal->setToolTip(tx(u"الإضافي (بونص)", u"Bonus", u"Bonus"));
    reveal->setCursor(Qt::PointingHandCursor);
    reveal->setAutoRaise(true);
    connect(reveal, &QToolButton::clicked, this, [this] { _revealBonusField(); });
    QWidget *packsBox = labelled(editor, tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"), packs);
    auto *packsRow = new QHBoxLayout();
    packsRow->setSpacing(0);
    // labelled() has placed the label at index 0, the packs field at 1 and the message after it.
    // The field is taken out and a row holding it and the reveal button goes in at 1, so the
    // message stays last. The cast below relies on labelled() using a QVBoxLayout.
    packsBox->layout()->removeWidget(packs);
    packsRow->addWidget(packs, 1);
    packsRow->addWidget(reveal);
    static_cast<QVBoxLayout *>(packsBox->layout())->insertLayout(1, packsRow); // under the label, over the message
    r2->addWidget(packsBox, 1);
    QLineEdit *cost = input(QStringLiteral("purchase_cost_price"), QStringLiteral("0"), c.costPriceField, InputKind::amount, true);
    r2->addWidget(labelled(editor, tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"), cost, cost), 1);
    // No icon is given because the toggle shows a text glyph, set by _syncDisplayControllers().
    // The cast holds because _buildFieldIconAction() creates a QToolButton.
    retailToggle_ = static_cast<QToolButton *>(_buildFieldIconAction(QString(), [this] { _toggleRetailPurchase(); },
                                                                     tx(u"شراء بالتجزئة", u"Retail purchase", u"Perakende satın alma")));
    retailToggle_->setObjectName(QStringLiteral("purchase_retail_toggle"));
    // The toggle stands level with the fields beside it, over the room their messages keep.
    auto *toggleColumn = new QVBoxLayout();
    toggleColumn->setSpacing(2);
    toggleColumn->addStretch(1);
    toggleColumn->addWidget(retailToggle_);
    auto *toggleRoom = new FieldMessageLine(editor);
    // Zero width lets the spare message line take up height without widening the column.
    toggleRoom->setMaximumWidth(0);
    toggleRoom->hide();
    toggleColumn->addWidget(toggleRoom);
    toggleRoom->wearErrorLook();
    r2->addLayout(toggleColumn);

    // Row 3: strips and pills, with the per-box hints.
    retailRow_ = new QWidget(editor);
    auto *r3 = new QHBoxLayout(retailRow_);
    r3->setContentsMargins(0, 0, 0, 0);
    // The hint is passed as a reference to a pointer, so the label made here lands in the member
    // the caller names.
    const auto unitField = [&](const QString &name, const QString &label, Observable<QString> &value, QLabel *&hint) {
        QLineEdit *edit = input(name, QStringLiteral("0"), value, InputKind::amount, true);
        // input() makes the edit a child of the editor, and adding it to this box moves it under
        // retailRow_. It is therefore hidden with the row and can be found there by name below.
        QWidget *box = labelled(retailRow_, label, edit);
        hint = new QLabel(box);
        hint->setObjectName(name + QStringLiteral("_hint"));
        hint->setWordWrap(true);
        box->layout()->addWidget(hint);
        return box;
    };
    r3->addWidget(unitField(QStringLiteral("purchase_strips"), tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"), c.stripsField,
                            stripsHint_),
                  1);
    r3->addWidget(unitField(QStringLiteral("purchase_pills"), tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"), c.pillsField,
                            pillsHint_),
                  1);
    grid->addWidget(retailRow_);

    // Row 4: bonus, discount percent and amount.
    auto *r4 = new QHBoxLayout();
    grid->addLayout(r4);
    QLineEdit *bonus = input(QStringLiteral("purchase_bonus"), QStringLiteral("0"), c.bonusField, InputKind::amount, true);
    // The box is kept as a member so that label, field and message are shown or hidden together.
    bonusBox_ = labelled(editor, tx(u"الإضافي (بونص)", u"Bonus", u"Bonus"), bonus);
    r4->addWidget(bonusBox_, 1);
    QLineEdit *percent =
        input(QStringLiteral("purchase_discount_percent"), QStringLiteral("0%"), c.discountPercentField, InputKind::amount, true);
    r4->addWidget(labelled(editor, tx(u"نسبة الخصم%", u"Discount %", u"İndirim %"), percent), 1);
    QLineEdit *amount =
        input(QStringLiteral("purchase_discount_amount"), QStringLiteral("0"), c.discountAmountField, InputKind::amount, true);
    r4->addWidget(labelled(editor, tx(u"مبلغ الخصم", u"Discount Amount", u"İndirim Tutarı"), amount, amount), 1);

    // Row 5: public price with its suggestion, order limit.
    auto *r5 = new QHBoxLayout();
    grid->addLayout(r5);
    QLineEdit *sell = input(QStringLiteral("purchase_sell_price"), QStringLiteral("0"), c.sellPriceField, InputKind::amount, false);
    // The rule for amounts is tightened here to the decimals money can have.
    InputRule::limitDecimals(sell, InputRule::moneyDecimals);
    QWidget *sellBox = labelled(editor, tx(u"السعر للجمهور", u"Public Price", u"Halka Açık Fiyat"), sell, sell);
    suggestionHost_ = new QWidget(sellBox);
    suggestionHost_->setObjectName(QStringLiteral("purchase_price_suggestion"));
    auto *suggestion = new QVBoxLayout(suggestionHost_);
    suggestion->setContentsMargins(0, 0, 0, 0);
    sellBox->layout()->addWidget(suggestionHost_);
    // The suggestion makes this box taller. Aligning both boxes to the top keeps the price and the
    // order limit level when it appears.
    r5->addWidget(sellBox, 1, Qt::AlignTop);
    QLineEdit *limit = input(QStringLiteral("purchase_reorder_limit"), QStringLiteral("0"), c.reorderLimitField, InputKind::count, false);
    r5->addWidget(labelled(editor, tx(u"حد الطلب", u"Order Limit", u"Sipariş Limiti"), limit), 1, Qt::AlignTop);

    // Row 6: expiry (with its picker), batch, the GS1 camera.
    auto *r6 = new QHBoxLayout();
    grid->addLayout(r6);
    // Uses the date formatter instead of an input rule, so the slashes are filled in while typing.
    QLineEdit *expiry = input(QStringLiteral("purchase_expire_date"), QStringLiteral("DD/MM/YYYY"), c.expireDateField, dateInput, false);
    QAction *calendar = expiry->addAction(QIcon(QStringLiteral(":/assets/icons/calendar.svg")), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("purchase_expiry_picker"));
    connect(calendar, &QAction::triggered, this, [this] { startDetached(openExpiryDatePicker(), this); });
    r6->addWidget(labelled(editor, tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"), expiry), 6);
    const QString batch = tx(u"التشغيلة", u"Batch", u"Parti");
    // A batch number is free text and takes neither a formatter nor a rule.
    QLineEdit *lot = boundInput(editor, QStringLiteral("purchase_lot_number"), batch, c.lotNumberField);
    r6->addWidget(labelled(editor, batch, lot), 5);
    QWidget *gs1 = _buildFieldIconAction(QStringLiteral(":/assets/icons/scanner.svg"),
                                         [this] { startDetached(_runGs1Capture(), this); },
                                         tx(u"كاميرا GS1", u"GS1 camera", u"GS1 kamerası"));
    gs1->setObjectName(QStringLiteral("purchase_gs1_capture"));
    r6->addWidget(gs1, 0, Qt::AlignBottom);

    // Row 7: the line's total quantity and total.
    auto *r7 = new QHBoxLayout();
    grid->addLayout(r7);
    totalQuantity_ = display(QStringLiteral("purchase_total_quantity"));
    r7->addWidget(labelled(editor, tx(u"اجمالي الكمية", u"Total Quantity", u"Toplam Miktar"), totalQuantity_), 1);
    itemTotal_ = display(QStringLiteral("purchase_item_total"));
    r7->addWidget(labelled(editor, tx(u"المجموع", u"Total", u"Toplam"), itemTotal_, itemTotal_), 1);

    // The explicit focus links; the other fields move on in on-screen order.
    QLineEdit *strips = stripsField_ = retailRow_->findChild<QLineEdit *>(QStringLiteral("purchase_strips"));
    QLineEdit *pills = pillsField_ = retailRow_->findChild<QLineEdit *>(QStringLiteral("purchase_pills"));
    const auto link = [this](QLineEdit *from, std::function<QWidget *()> to) {
        // The target is worked out when Enter is pressed, not when the link is made. That lets the
        // packs field go to strips while the retail row is in use and to cost otherwise.
        connect(from, &QLineEdit::returnPressed, this, [to] {
            if (QWidget *next = to())
                next->setFocus();
        });
    };
    link(packs, [this, strips, cost]() -> QWidget * { return _shouldShowRetailFields() ? strips : cost; });
    link(strips, [pills] { return pills; });
    link(pills, [cost] { return cost; });
    link(bonus, [cost] { return cost; });
    link(cost, [percent] { return percent; });
    link(percent, [amount] { return amount; });
    for (QLineEdit *plain : {sell, limit, expiry, lot})
        connect(plain, &QLineEdit::returnPressed, this, [plain] {
            // The next editable field in on-screen order; past the last one editing ends.
            for (QWidget *next = plain->nextInFocusChain(); next && next != plain; next = next->nextInFocusChain()) {
                auto *edit = qobject_cast<QLineEdit *>(next);
                // Passes over the read-only displays and the fields of a hidden row or bonus box,
                // which would take the focus without accepting input.
                if (edit && !edit->isReadOnly() && edit->isVisible() && edit->isEnabled()) {
                    edit->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            // Reached when the walk comes round to the starting field without finding another one
            // that can be edited.
            plain->clearFocus();
        });
    return editor;
}

QWidget *PurchasingItemsScreen::_buildAddItemButton()
{
    // Created without a label: _syncDisplayControllers() sets the text and icon for adding or
    // editing.
    addItem_ = new QPushButton(this);
    addItem_->setObjectName(QStringLiteral("purchase_add_item"));
    addItem_->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 10px; border-radius: 10px;").arg(accent().name()));
    connect(addItem_, &QPushButton::clicked, this, [this] { _submitCurrentItem(); });
    return addItem_;
}

void PurchasingItemsScreen::_revealBonusField()
{
    const PurchaseWorkspaceController &c = *controller_;
    // The reveal is remembered by product id, so without a selected product there is nothing to
    // attach it to.
    if (!c.selectedProduct || c.selectedProduct->productId.isEmpty())
        return;
    // A second click for the same product skips the update and just moves the focus back to the
    // field.
    if (_bonusRevealedProductId != c.selectedProduct->productId) {
        _bonusRevealedProductId = c.selectedProduct->productId;
        _syncDisplayControllers();
    }
    QPointer<PurchasingItemsScreen> self(this);
    // The focus waits for the next turn of the event loop, when the click is finished and the
    // newly shown box has had its layout requested.
    QTimer::singleShot(0, this, [self] {
        if (self)
            if (QLineEdit *bonus = self->findChild<QLineEdit *>(QStringLiteral("purchase_bonus")))
                bonus->setFocus();
    });
}

bool PurchasingItemsScreen::_shouldShowBonusField() const
{
    const PurchaseWorkspaceController &c = *controller_;
    // A bonus already entered shows the field by itself, so a loaded line cannot hide its value.
    // Otherwise the field shows only for the product it was revealed for: after a reveal for
    // product A, selecting B hides it.
    return !c.bonusField.get().trimmed().isEmpty() ||
           (c.selectedProduct && !c.selectedProduct->productId.isEmpty() && _bonusRevealedProductId == c.selectedProduct->productId);
}

void PurchasingItemsScreen::_syncDisplayControllers()
{
    // Recomputes what the form derives from the controller: totals, hints, visibility and the add
    // button. It writes no text into the editable fields. It may run on each keystroke, so the
    // parts that create widgets compare with the last state first.
    const PurchaseWorkspaceController &c = *controller_;
    const std::optional<PurchaseSearchProductModel> &product = c.selectedProduct;
    // A product object without an id does not count as selected, so it gets no tools and no unit
    // hints.
    const bool selected = product && !product->productId.isEmpty();
    const double onHand = product ? product->currentQuantity : 0;
    currentQuantity_->setText(!product || onHand == 0 ? QString() : formatQty(onHand));
    const double total = c.itemTotalQuantity();
    totalQuantity_->setText(total == 0 ? QString() : formatQty(total));
    const double lineTotal = c.itemLineTotal();
    // Shown with two decimals, so 12.5 reads 12.50. The zero test uses the unrounded value, so
    // 0.004 is shown as 0.00 and not as an empty field.
    itemTotal_->setText(lineTotal == 0 ? QString() : QString::number(lineTotal, 'f', 2));

    // The branches' stock and the price history follow the selected product.
    const QString productId = selected ? product->productId : QString();
    // The buttons are remade only when the product changes; rebuilding them on each call would
    // replace them while the user is working with them. Clearing the selection empties the host.
    if (productId != toolsProductId_) {
        toolsProductId_ = productId;
        QLayout *tools = productTools_->layout();
        while (QLayoutItem *item = tools->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (selected) {
            auto *chain = new ChainStockBtn(productId, productTools_);
            chain->setObjectName(QStringLiteral("purchase_chain_stock"));
            tools->addWidget(chain);
            tools->addWidget(_buildPriceHistoryAction());
        }
    }

    // The retail row and its per-box hints.
    const bool retail = _shouldShowRetailFields();
    retailRow_->setVisible(retail);
    // After building, the toggle is already marked as not filled, which matches a hidden retail
    // row. The test for an empty text makes the first call set the glyph all the same.
    if (retailToggle_->property("filled").toBool() != retail || retailToggle_->text().isEmpty()) {
        _styleFieldIconAction(retailToggle_, retail);
        retailToggle_->setText(retail ? QStringLiteral("⇡") : QStringLiteral("⇕"));
    }
    // A count below 1 is treated as not defined and becomes 0, the value the hint below tests for.
    const int strips = product && product->productStripsCount >= 1 ? product->productStripsCount : 0;
    const int pills = product && product->productPillsCount >= 1 ? product->productPillsCount : 0;
    const QString box = tx(u"علبة", u"Box", u"Kutu");
    const auto hint = [&](QLabel *label, QLineEdit *field, int count, const QString &missing) {
        // Without a count per box the field is locked and the red hint gives the reason. With no
        // product selected it is locked too, but the hint is hidden.
        field->setReadOnly(count == 0);
        label->setVisible(selected);
        // Ten strips per box read (10 / Box); a count of 0 shows the explanation instead.
        label->setText(count > 0 ? QStringLiteral("(%1 / %2)").arg(count).arg(box) : missing);
        const QString style = QStringLiteral("font-size: 11px; color: %1;").arg(count > 0 ? kMuted : kDanger);
        restyle(label, style);
    };
    hint(stripsHint_, stripsField_, strips,
         tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
            u"Bu ürün için kutudaki şerit sayısı tanımlanmamış"));
    hint(pillsHint_, pillsField_, pills,
         tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
            u"Bu ürün için kutudaki tablet sayısı tanımlanmamış"));

    bonusBox_->setVisible(_shouldShowBonusField());

    // The suggested sell price follows the typed cost.
    const std::optional<SellPriceSuggestion> suggestion = c.sellPriceSuggestion();
    // An equal suggestion keeps its row, so typing that does not alter the proposed price does not
    // recreate the widget.
    if (suggestion != shownSuggestion_) {
        shownSuggestion_ = suggestion;
        QLayout *host = suggestionHost_->layout();
        while (QLayoutItem *item = host->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (suggestion) {
            // The price is copied out because the callback runs after this local suggestion is
            // gone.
            const double price = suggestion->suggestedSellPrice;
            host->addWidget(new PriceSuggestionRow(*suggestion, [this, price] { controller_->useSellPriceSuggestion(price); },
                                                   suggestionHost_));
        }
        suggestionHost_->setVisible(suggestion.has_value());
    }

    const QString symbol = c.currencySymbol();
    for (QLabel *suffix : std::as_const(currencySuffixes_)) {
        suffix->setText(symbol);
        // Without a currency symbol the labels are hidden, so no gap is left beside the fields.
        suffix->setVisible(!symbol.isEmpty());
    }

    const bool editing = c.isEditingExistingItem();
    addItem_->setText(editing ? tx(u"تعديل صنف", u"Edit Item", u"Ürünü Düzenle") : tx(u"إضافة الصنف", u"Add Item", u"Ürün Ekle"));
    addItem_->setIcon(QIcon(editing ? QStringLiteral(":/assets/icons/edit.svg") : QStringLiteral(":/assets/icons/add.svg")));
    addItem_->setProperty("editing", editing);
}

QCoro::Task<void> PurchasingItemsScreen::openExpiryDatePicker()
{
    QPointer<PurchasingItemsScreen> self(this);
    const QDate today = Clock::now().date();
    QDate start = today;
    // The picker opens on the date already typed, if it can be read.
    if (const std::optional<QDateTime> typed = tryParseAnyDate(controller_->expireDateField.get().trimmed()))
        start = typed->date();
    // A past day lies outside the range offered, so it falls back to today: with today 10/06/2025,
    // a typed 01/03/2024 opens on 10/06/2025.
    if (!start.isValid() || start < today)
        start = today;
    // The range ends on 1 January ten calendar years ahead: from any day in 2025 that is
    // 01/01/2035, so it covers between nine and ten years.
    const QDate last(today.year() + 10, 1, 1);
    auto picking = CustomCalenderWidget::showDialog(this, start, today, last, accent());
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !controller_ || !picked)
        co_return;
    // Setting the controller's field updates the edit through its binding. The text is written in
    // the same day, month, year form as typed input, because the formatter does not run for values
    // set this way.
    controller_->expireDateField.set(formatDdMmYyyy(*picked));
    controller_->clearError();
}

QWidget *PurchasingItemsScreen::_buildPriceHistoryAction()
{
    QPointer<PurchasingItemsScreen> self(this);
    QWidget *action = _buildFieldIconAction(QStringLiteral(":/assets/icons/time.svg"), [self] {
        if (!self || !self->controller_)
            return;
        // The product is read at the time of the click, so the sheet opens for the current
        // selection and does nothing if it has been cleared.
        const std::optional<PurchaseSearchProductModel> &product = self->controller_->selectedProduct;
        if (!product || product->productId.isEmpty())
            return;
        startDetached(PurchasePriceHistorySheet::show(self, product->productId, product->productName), self);
    }, tx(u"سجل أسعار الشراء", u"Purchase price history", u"Satın alma fiyat geçmişi"));
    action->setObjectName(QStringLiteral("purchase_price_history"));
    return action;
}
