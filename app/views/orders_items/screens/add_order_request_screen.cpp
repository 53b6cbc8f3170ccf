/*
 * Shows the form that creates a purchase order request, or edits one when a request is given. The
 * constructor builds the fields, fills them from the request and starts the supplier load, which
 * rebuilds the drop-down when it ends. The supplier is kept as an id plus the label shown, and the
 * date as chosenDate_ plus its text, so each pair has to change together. Saving checks supplier
 * and invoice number, reads the amounts from their fields and awaits the controller's add or
 * update. The form may be destroyed during an await, so each coroutine tests a QPointer to it
 * before touching members again.
 */
#include "views/orders_items/screens/add_order_request_screen.h"

#include "controllers/order_requests/order_requests_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "services/supplier_picker_service/supplier_picker_service.h"
#include "views/orders_items/screens/order_line_fields.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString supplierCaption() { return tx(u"مورد", u"supplier", u"Tedarikçi Şirket"); }
QString requiredWord() { return tx(u"مطلوب", u"is required", u"gerekli"); }

// A number in its plain text form, as the form shows stored amounts ("150.0", "12.5").
QString plainNumber(double value)
{
    // A whole value gets exactly one decimal, so 150 becomes "150.0". Anything else goes through
    // 'g' with 15 significant digits, which drops trailing zeros and binary noise: 12.5 gives
    // "12.5", and 0.1 + 0.2 gives "0.3". NaN and infinity fail the first test and take the second
    // path too.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', 15);
}
} // namespace

// An invalid date gives an empty string.
QString AddOrderRequestScreen::_ymd(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

double AddOrderRequestScreen::_amount(const QString &text)
{
    return OrderLineForm::decimal(text).value_or(0);
}

AddOrderRequestScreen::AddOrderRequestScreen(std::optional<OrderRequestModel> request, OrderRequestsController *controller,
                                             QWidget *parent)
    : QWidget(parent), request_(std::move(request)), controller_(controller)
{
    setObjectName(QStringLiteral("AddOrderRequestScreen"));
    // The id is known before its label is. _loadSuppliers looks the label up later; until then the
    // drop-down shows its hint, while a save already has the id it needs.
    if (request_)
        selectedSupplierId_ = request_->supplierId;
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(new AlertDialogHeader(isEditing() ? tx(u"تعديل", u"Edit", u"Düzenle")
                                                        : tx(u"اضافة طلبية شراء اصناف", u"Add purchase order items",
                                                             u"Satın alma siparişi ekle")));
    // The supplier part has a layout of its own so that _buildSupplierDropdown can replace its
    // contents at any time without moving the fields below.
    supplierSlot_ = new QVBoxLayout;
    column->addLayout(supplierSlot_);
    // options_ is still empty at this point, so this first build offers just the placeholder item.
    _buildSupplierDropdown();

    LabeledTextField::Args number;
    number.label = tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası");
    number.hint = QStringLiteral("123456");
    number.keyboardType = TextKeyboard::number;
    auto *numberField = new LabeledTextField(number, this);
    invoiceNumber_ = numberField->field();
    invoiceNumber_->setObjectName(QStringLiteral("order_invoice_number"));
    if (request_)
        invoiceNumber_->setText(request_->invoiceNumber.value_or(QString()));
    column->addWidget(numberField);

    // The date field: a tap anywhere on it opens the picker.
    LabeledTextField::Args date;
    date.label = tx(u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi");
    date.hint = tx(u"تحديد التاريخ", u"Select Date", u"Tarih Seç");
    date.readOnly = true;
    date.suffixIcon = QStringLiteral("calendar");
    // A tap handler cannot await, so the picker coroutine is started detached, with this form as
    // its context.
    date.onTap = [this] { startDetached(_openDatePicker(), this); };
    date.onSuffixIconTap = date.onTap;
    auto *dateField = new LabeledTextField(date, this);
    invoiceDate_ = dateField->field();
    invoiceDate_->setObjectName(QStringLiteral("order_invoice_date"));
    // A missing or invalid stored date leaves both chosenDate_ and the field empty, so the picker
    // then opens on today.
    if (request_ && request_->invoiceDate && request_->invoiceDate->isValid()) {
        chosenDate_ = request_->invoiceDate;
        invoiceDate_->setText(_ymd(chosenDate_->date()));
    }
    column->addWidget(dateField);

    // For a new request the value is nullopt and the field stays empty with its hint. When
    // editing, a stored 0 is a real value and shows as "0.0".
    subTotal_ = amountField(column, tx(u"مجموع الفاتورة قبل الخصم", u"Total before discount", u"İndirim öncesi toplam"),
                            QStringLiteral("order_sub_total"), request_ ? std::optional<double>(request_->subTotal) : std::nullopt);
    discount_ = amountField(column, tx(u"الخصم على قيمة الفاتورة", u"Discount on invoice", u"Fatura indirimi"),
                            QStringLiteral("order_discount"), request_ ? std::optional<double>(request_->discount) : std::nullopt);
    total_ = amountField(column, tx(u"مجموع الفاتورة بعد الخصم", u"Total after discount", u"İndirim sonrası toplam"),
                         QStringLiteral("order_total"), request_ ? std::optional<double>(request_->total) : std::nullopt);

    FormSmallActionsBtns::Args buttons;
    buttons.onSaveTask = [this] { return _onSave(); };
    buttons_ = new FormSmallActionsBtns(buttons, this);
    buttons_->setObjectName(QStringLiteral("order_form_buttons"));
    column->addWidget(buttons_);
    // Started last, when the fields and the supplier slot exist. The form can be filled in while
    // the load runs.
    startDetached(_loadSuppliers(), this);
}

// Adds a labelled decimal field to the column and returns the inner text field, not the wrapper,
// because _onSave reads the amount from its text. The wrapper is a child of the form.
MyTextField *AddOrderRequestScreen::amountField(QVBoxLayout *column, const QString &label, const QString &name,
                                                std::optional<double> value)
{
    LabeledTextField::Args a;
    a.label = label;
    a.hint = QStringLiteral("0.00");
    a.keyboardType = TextKeyboard::decimal;
    a.suffixText = CurrencyHelper::suffixText().value_or(QString());
    auto *field = new LabeledTextField(a, this);
    field->field()->setObjectName(name);
    if (value)
        field->field()->setText(plainNumber(*value));
    column->addWidget(field);
    return field->field();
}

QCoro::Task<void> AddOrderRequestScreen::_loadSuppliers()
{
    QPointer<AddOrderRequestScreen> self(this);
    // Declared outside the try block so that a failed load goes on with an empty list. The steps
    // below then still run, and suppliersLoaded_ turns true after a failure as well: it means the
    // attempt has ended.
    QList<PartyOption> loaded;
    try {
        loaded = co_await SupplierPickerService::load();
    } catch (const std::exception &) {
        // The options stay empty: the drop-down offers only its placeholder item.
    }
    if (!self)
        co_return;
    options_ = loaded;
    // The lookup is needed when an id came with the request and no label has been set yet. If no
    // option has that id, the label stays empty and the hint is shown, but the id is kept and
    // would still be saved.
    if (selectedSupplierText_.isEmpty() && selectedSupplierId_ && !selectedSupplierId_->isEmpty()) {
        selectedSupplierText_.clear();
        for (const PartyOption &o : options_) {
            if (o.id == *selectedSupplierId_) {
                selectedSupplierText_ = o.label;
                break;
            }
        }
    }
    suppliersLoaded_ = true;
    _buildSupplierDropdown();
}

// Replaces the caption and drop-down with new ones built from options_ and selectedSupplierText_.
// It runs once from the constructor and again after the load, so supplierDropdown_ points to a
// different widget afterwards.
void AddOrderRequestScreen::_buildSupplierDropdown()
{
    // takeAt hands over the layout item but does not delete the widget in it, so both are released
    // here. deleteLater puts the widget's destruction off until control is back in the event loop.
    while (QLayoutItem *item = supplierSlot_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto *caption = new QLabel(supplierCaption(), this);
    supplierSlot_->addWidget(caption);
    QStringList items;
    QStringList keys;
    // Both lists are filled in step: the search key at an index belongs to the label at the same
    // index. The placeholder below adds one entry to each for the same reason.
    for (const PartyOption &o : options_) {
        items << o.label;
        keys << o.searchText;
    }
    // The placeholder matches no entry of options_, so choosing it leaves the supplier id unset
    // and _onSave refuses to save.
    if (items.isEmpty()) {
        items << supplierCaption();
        keys << supplierCaption().toLower();
    }
    CustomOneSelectDropdown::Options options;
    options.hint = tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç");
    options.searchable = true;
    options.searchHint = tx(u"بحث عن اسم المورد", u"Search Supplier Name", u"Tedarikçi adı ara");
    options.searchKeys = keys;
    const std::optional<QString> shown =
        selectedSupplierText_.isEmpty() ? std::nullopt : std::optional<QString>(selectedSupplierText_);
    supplierDropdown_ = new CustomOneSelectDropdown([this](const QString &text) { _onSupplierChosen(text); }, items, shown,
                                                    options, this);
    supplierDropdown_->setObjectName(QStringLiteral("order_supplier_dropdown"));
    supplierSlot_->addWidget(supplierDropdown_);
}

// Turns the chosen label back into an id, because the drop-down reports just the text. If two
// options share a label, the first one in the list supplies the id.
void AddOrderRequestScreen::_onSupplierChosen(const QString &text)
{
    selectedSupplierText_ = text;
    // Cleared before the search so that a label without a match cannot leave the id of the earlier
    // choice behind.
    selectedSupplierId_.reset();
    for (const PartyOption &o : options_) {
        if (o.label == text) {
            selectedSupplierId_ = o.id;
            break;
        }
    }
    if (supplierDropdown_)
        supplierDropdown_->setValue(text);
}

QCoro::Task<void> AddOrderRequestScreen::_openDatePicker()
{
    QPointer<AddOrderRequestScreen> self(this);
    const QDate initial = chosenDate_ ? chosenDate_->date() : QDate::currentDate();
    const std::optional<QDate> first = QDate(2000, 1, 1);
    const std::optional<QDate> last = QDate(2100, 1, 1);
    const std::optional<QDate> picked = co_await CustomCalenderWidget::showDialog(this, initial, first, last);
    // A picker closed without a date keeps the earlier choice.
    if (!self || !picked)
        co_return;
    // Just the day is picked, so the time is set to midnight, local time.
    chosenDate_ = QDateTime(*picked, QTime(0, 0));
    invoiceDate_->setText(_ymd(*picked));
}

QCoro::Task<void> AddOrderRequestScreen::_onSave()
{
    // A second press while a save runs books nothing more.
    if (saving_ || !controller_ || controller_->isSaving.get())
        co_return;
    // The checks run before saving_ is set, so a refused save can simply be tried again. The
    // supplier comes first and one message is shown per attempt.
    if (!selectedSupplierId_ || selectedSupplierId_->isEmpty()) {
        startDetached(AppSnackBar::danger(supplierCaption() + QLatin1Char(' ') + requiredWord(), std::nullopt, this));
        co_return;
    }
    const QString number = invoiceNumber_->text().trimmed();
    if (number.isEmpty()) {
        startDetached(AppSnackBar::danger(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası") + QLatin1Char(' ') +
                                              requiredWord(),
                                          std::nullopt, this));
        co_return;
    }
    // An amount left empty counts as 0 and does not stop the save. The total comes from its own
    // field and is not worked out from the other two.
    const double subTotal = _amount(subTotal_->text());
    const double discount = _amount(discount_->text());
    const double total = _amount(total_->text());
    QPointer<AddOrderRequestScreen> self(this);
    QPointer<OrderRequestsController> controller = controller_;
    // Set before the first await, so that a second call made while the controller works is turned
    // away at the top of the method.
    saving_ = true;
    buttons_->setLoading(true);
    bool saved = false;
    if (!request_) {
        saved = co_await controller->addOrderRequest(chosenDate_, number, *selectedSupplierId_, subTotal, discount, total);
    } else {
        // When editing, chosenDate_ is empty if the stored date was missing or invalid and no
        // other was picked. The request's own value is then passed on unchanged.
        const std::optional<QDateTime> date = chosenDate_ ? chosenDate_ : request_->invoiceDate;
        OrderRequestModel edited = request_->copyWith(selectedSupplierId_, number, date, discount, subTotal, total);
        saved = co_await controller->updateOrderRequest(std::move(edited));
    }
    // If either object is gone, there is no form to unlock or no controller to take the message
    // from.
    if (!self || !controller)
        co_return;
    // Both locks are lifted whatever the result. After a failure the form stays open with its
    // input, ready for another attempt.
    saving_ = false;
    buttons_->setLoading(false);
    if (saved) {
        // The message is started before the close, while the form is still there to serve as its
        // context.
        startDetached(AppSnackBar::success(controller->successMessage.get(), std::nullopt, this));
        ModalLayer::close(this);
    } else {
        startDetached(AppSnackBar::danger(controller->errorMessage.get(), std::nullopt, this));
    }
}
