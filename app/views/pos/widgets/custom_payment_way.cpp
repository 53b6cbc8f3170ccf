/*
 * Shows the point-of-sale payment dialog, gathers how a sale or a return is paid, and writes it
 * through a replaceable set of calls. The constructor fills the state from a source invoice, then
 * builds the panel for the current mode (0 cash, 1 customer account, 2 bank) and styles the frame
 * around it. The state lives in the dialog, not in the panels, so a panel can be deleted and
 * rebuilt on a mode change. Saving goes from _save to _onSave, which validates, asks its
 * questions, picks the party, builds the arguments and writes. The dialog may be destroyed at a
 * suspension, so the coroutines watch it through a QPointer.
 */
#include "views/pos/widgets/custom_payment_way.h"

#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/keyboard_hub.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/modal_layer.h"
#include "controllers/pos/point_of_sales_screen_state.h"
#include "services/pos/credit_limit_service.h"
#include "services/pos/pos_order_service.h"
#include "views/pos/widgets/custom_payment_ways/pos_bank_payment_content.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor kReturnGreen = QColor::fromRgb(0x07, 0xBD, 0x74);
const QColor kPastDayOrange = QColor::fromRgb(0xF9, 0x73, 0x16);

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Turns an empty string into no value, so optional fields of the save read as absent and not as
// empty text. Whitespace counts as content, so callers that want it ignored trim first.
std::optional<QString> nonEmpty(const QString &s)
{
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// A missing key, an invalid variant and a null one give the same empty string, so callers have one
// case to test.
QString textOf(const QVariantMap &m, const char *key)
{
    const QVariant v = m.value(QLatin1String(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double numberOf(const QVariantMap &m, const char *key)
{
    bool ok = false;
    const double d = m.value(QLatin1String(key)).toString().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Accepts a real bool, or text that is "1" or "true" after trimming and lowercasing, so the
// integer 1 and " TRUE " are both true. Other values, such as 2 or "yes", are false, as are
// missing and null ones.
bool flagOf(const QVariantMap &m, const char *key)
{
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true");
}

// The background is written with its alpha channel, so a translucent fill keeps its transparency;
// the text colour is written without it.
QString filled(const QColor &fill, const QColor &text)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
        .arg(fill.name(QColor::HexArgb), text.name());
}

// The lambdas take their arguments by value and move them on, so a started call does not refer
// back to variables of the caller.
CustomPaymentWay::Calls defaultCalls()
{
    CustomPaymentWay::Calls c;
    c.saveInvoice = [](PosInvoiceSave s) { return PosOrderService::saveInvoice(std::move(s)); };
    c.saveRefundInvoice = [](PosInvoiceSave s, std::optional<QString> source) {
        return PosOrderService::saveRefundInvoice(std::move(s), std::move(source));
    };
    c.guestCustomerId = [](QString org) { return PosOrderService::getGuestCustomerId(std::move(org)); };
    return c;
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }
} // namespace

// Applies the cash share of the original sale to the refund. With a refund of 50 against a sale of
// 100 of which 30 was cash, the share is 0.3 and the result 15. The clamp keeps the share between
// 0 and 1, so recorded cash of 120 on a sale of 100 gives 50, not 60. Sources of half a cent or
// less return 0 first, which also prevents a division by zero.
double splitRefundCashPart(double total, double sourcePaidCash, double sourceTotal)
{
    if (sourceTotal <= 0.005 || sourcePaidCash <= 0.005)
        return 0;
    return Money::roundCents(total * std::clamp(sourcePaidCash / sourceTotal, 0.0, 1.0));
}

// One table shared by every dialog in the process, built on first use and returned as a mutable
// reference. Replacing an entry redirects later saves until resetCalls puts the defaults back.
CustomPaymentWay::Calls &CustomPaymentWay::calls()
{
    static Calls c = defaultCalls();
    return c;
}

void CustomPaymentWay::resetCalls() { calls() = defaultCalls(); }

// Detects a stored pair whose name and number sit in each other's field. A name made up only of
// digits, plus, minus, parentheses and spaces is enough, and so is a number containing a letter of
// any script. The name "059 123" therefore counts as swapped, while an empty pair does not,
// because each test requires a non-empty value.
bool CustomPaymentWay::_isLegacySwappedBankPair(const QString &bankName, const QString &bankNumber)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9+\\-() ]+$"));
    static const QRegularExpression anyLetter(QStringLiteral("\\p{L}"));
    const QString name = bankName.trimmed(), number = bankNumber.trimmed();
    return (!name.isEmpty() && digitsOnly.match(name).hasMatch()) || (!number.isEmpty() && anyLetter.match(number).hasMatch());
}

CustomPaymentWay::CustomPaymentWay(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("pos_payment_dialog"));
    setFocusPolicy(Qt::NoFocus);
    QPointer<CustomPaymentWay> self(this);
    // The handler is registered outside the widget tree, so it checks the QPointer before calling
    // in, and the destructor removes it by the stored handle.
    keyHandler_ = KeyboardHub::add(this, [self](const QKeyEvent &e) { return self && self->_handleEnterToSave(e); });
    // Decides whether the date row is created at all. _onSave reads the grant again, so this value
    // governs what is displayed, not what is finally written.
    mayBackdate = SessionContext::roleGrants(QStringLiteral("invoice_backdate"));
    const QDateTime now = Clock::now();
    // Only the day is kept. Without a day from the caller it is today, which the rest of the
    // dialog treats as not back-dated.
    invoiceDay = (args_.invoiceDate ? *args_.invoiceDate : now).date();
    bankTransferDate = now;

    // A hidden parent for the input fields, which are created once and lent to the bank panel. Qt
    // deletes children with their parent, so a field placed inside a panel has to be back here
    // before that panel is deleted, or it and its text are lost.
    fieldHome_ = new QWidget(this);
    fieldHome_->hide();
    bankWalletController = new QLineEdit(fieldHome_);
    bankWalletController->setObjectName(QStringLiteral("pos_bank_number"));
    bankReceivingNameController = new QLineEdit(fieldHome_);
    bankReceivingNameController->setObjectName(QStringLiteral("pos_bank_receiving_name"));
    bankTransferDateController = new QLineEdit(dayText(now.date()), fieldHome_);
    bankTransferDateController->setObjectName(QStringLiteral("pos_bank_transfer_date"));
    bankNotesController = new QPlainTextEdit(fieldHome_);
    bankNotesController->setObjectName(QStringLiteral("pos_bank_notes"));
    guestCashPartController = new QLineEdit(fieldHome_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(args_.refund ? tx(u"طريقة استرداد المردود", u"How to recover returns", u"İadeler nasıl kurtarılır")
                                          : tx(u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi"),
                             this);
    title->setObjectName(QStringLiteral("pos_payment_title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(accent().name()));
    header->addWidget(title, 1);
    closeButton_ = new QPushButton(QStringLiteral("✕"), this);
    closeButton_->setObjectName(QStringLiteral("pos_payment_close"));
    closeButton_->setFixedSize(36, 36);
    // Close and Cancel test the flag on click as well, so a click during the write does nothing
    // whatever the button looks like.
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (!saving)
            ModalLayer::close(this);
    });
    header->addWidget(closeButton_);
    column->addLayout(header);

    // Between the title and the buttons, the part that scrolls when the window is too low for all of
    // it: Save and Cancel stay whole under it.
    auto *body = new QWidget;
    auto *middle = new QVBoxLayout(body);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(14);
    auto *bodyScroll = new SheetScrollArea(body, this);
    bodyScroll->setObjectName(QStringLiteral("pos_payment_body"));
    column->addWidget(bodyScroll, 1);
    CustomAlertMixin::keepWhole(this, bodyScroll);

    auto *modes = new QHBoxLayout;
    const QStringList names{tx(u"دفع نقدي", u"Cash Payment", u"Nakit Ödeme"), tx(u"دفع زبون", u"Customer Payment", u"Müşteri Ödemesi"),
                            tx(u"دفع بنكي", u"Bank Payment", u"Banka Ödemesi")};
    // The loop index is the mode number, and modeButtons_ is filled in the same order, so
    // renderChrome can highlight the button at index mode. Reordering the names would change what
    // each button selects.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(names[i], this);
        b->setObjectName(QStringLiteral("pos_payment_mode_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { _selectMode(i); });
        modes->addWidget(b, 1);
        modeButtons_ << b;
    }
    middle->addLayout(modes);

    auto *totalBar = new QLabel(tx(u"المجموع", u"Total", u"Toplam") + QStringLiteral(" ") + CurrencyHelper::formatAmount(args_.total), this);
    totalBar->setObjectName(QStringLiteral("pos_payment_total"));
    totalBar->setAlignment(Qt::AlignCenter);
    totalBar->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 12px; font-weight: bold;")
                                .arg(args_.refund ? QStringLiteral("#E6F8F1") : QStringLiteral("#E8F1FD")));
    middle->addWidget(totalBar);

    // Without the grant dateRow_ and dateNote_ are not created here. They exist together or not at
    // all, which is why renderChrome tests the row alone before touching both.
    if (mayBackdate) {
        dateRow_ = new QPushButton(this);
        dateRow_->setObjectName(QStringLiteral("pos_payment_invoice_date"));
        connect(dateRow_, &QPushButton::clicked, this, [this] { startDetached(_selectInvoiceDate(), this); });
        middle->addWidget(dateRow_);
        dateNote_ = new QLabel(tx(u"ستُسجَّل الفاتورة وكل حركاتها المالية والمخزنية بهذا التاريخ",
                                  u"The invoice and all its financial and stock movements will be recorded on this date",
                                  u"Fatura ve tüm mali/stok hareketleri bu tarihle kaydedilecek"),
                               this);
        dateNote_->setObjectName(QStringLiteral("pos_payment_invoice_date_note"));
        dateNote_->setWordWrap(true);
        dateNote_->setStyleSheet(QStringLiteral("color: %1;").arg(kPastDayOrange.name()));
        middle->addWidget(dateNote_);
    }

    // Holds the panel of the current mode. It stays empty for cash, which needs no input.
    panelSlot_ = new QVBoxLayout;
    panelSlot_->setContentsMargins(0, 0, 0, 0);
    middle->addLayout(panelSlot_);
    fieldError_ = new QLabel(this);
    fieldError_->setObjectName(QStringLiteral("pos_payment_field_error"));
    fieldError_->setStyleSheet(QStringLiteral("color: #F75555;"));
    fieldError_->setWordWrap(true);
    fieldError_->hide();
    middle->addWidget(fieldError_);

    buttons_ = new QWidget(this);
    auto *row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    auto *save = new QPushButton(tx(u"حفظ", u"Save", u"Kaydet"), buttons_);
    save->setObjectName(QStringLiteral("pos_payment_save"));
    save->setStyleSheet(filled(accent(), Qt::white));
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), buttons_);
    cancel->setObjectName(QStringLiteral("pos_payment_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!saving)
            ModalLayer::close(this);
    });
    row->addWidget(save, 1);
    row->addWidget(cancel, 1);
    column->addWidget(buttons_);
    loading_ = new QLabel(QStringLiteral("…"), this);
    loading_->setObjectName(QStringLiteral("pos_payment_loading"));
    loading_->setAlignment(Qt::AlignCenter);
    column->addWidget(loading_);

    // The order matters: the initial payment sets the mode and the field values, the panel is
    // built from them, and renderChrome needs the buttons, the loading label and the close button
    // to exist.
    _applyInitialPayment();
    buildPanel();
    renderChrome();
}

CustomPaymentWay::~CustomPaymentWay()
{
    KeyboardHub::remove(keyHandler_);
}

QColor CustomPaymentWay::accent() const { return args_.refund ? kReturnGreen : ColorsManager::brandBlue(); }

// Completes when the task returned by showAlert does. No result is handed back; a caller learns of
// a successful save through the onSaved callback in args.
QCoro::Task<void> CustomPaymentWay::show(QWidget *context, Args args)
{
    auto *dialog = new CustomPaymentWay(std::move(args));
    const std::optional<double> widthShare = 0.4;
    QCoro::Task<QVariant> shown = CustomAlertMixin::showAlert(context, dialog, widthShare);
    co_await std::move(shown);
}

// Prefills the dialog from the source invoice's payment. A named customer goes to mode 1 and ends
// there, a guest's bank payment goes to mode 2, and anything else leaves the initial mode alone.
// Runs before the first panel exists, so it may set state and fields directly.
void CustomPaymentWay::_applyInitialPayment()
{
    if (!args_.sourceInvoice)
        return;
    const QVariantMap &s = *args_.sourceInvoice;
    const QString customerId = textOf(s, "customer_id").trimmed();
    const QString method = textOf(s, "payment_method").toLower();
    const QString storedName = textOf(s, "bank_name"), storedNumber = textOf(s, "bank_number");
    const QString receiving = textOf(s, "receiving_bank"), transferDate = textOf(s, "bank_transfer_date");
    const QString notes = textOf(s, "notes");
    const bool guest = flagOf(s, "is_guest_customer");
    const std::optional<QString> transferId = nonEmpty(textOf(s, "transfer_organization_bank_id").trimmed());
    QString receivingIdText = textOf(s, "receiving_organization_bank_id").trimmed();
    // The fallback depends on the key being absent, not on its value being empty. A record that
    // has receiving_organization_bank_id as null therefore yields no bank id, even when
    // organization_bank_id is filled.
    if (!s.contains(QStringLiteral("receiving_organization_bank_id")))
        receivingIdText = textOf(s, "organization_bank_id").trimmed();
    const std::optional<QString> receivingId = nonEmpty(receivingIdText);
    // A swapped pair is turned round here, before either branch uses it, so the panels and the
    // save see the number as number and the name as name.
    const bool swapped = _isLegacySwappedBankPair(storedName, storedNumber);
    const QString number = swapped ? storedName : storedNumber;
    const QString name = swapped ? storedNumber : storedName;

    // A guest has a customer id too, so the flag is what keeps guest sales out of customer mode.
    // Assigning an empty value first clears the fields that are not set below, including the
    // amount paid.
    if (!customerId.isEmpty() && !guest) {
        mode = 1;
        customer = {};
        customer.customerId = customerId;
        customer.paymentType = nonEmpty(method);
        customer.bankNumber = nonEmpty(number);
        customer.bankName = nonEmpty(name);
        customer.receivingBankName = nonEmpty(receiving);
        customer.transferOrganizationBankId = transferId;
        customer.receivingOrganizationBankId = receivingId;
        customer.bankTransferDate = nonEmpty(transferDate);
        customer.notes = nonEmpty(notes);
        return;
    }
    if (method != QLatin1String("bank"))
        return;
    mode = 2;
    receivingOrganizationBankId = receivingId;
    bankWalletController->setText(number);
    if (!receiving.isEmpty())
        bankReceivingNameController->setText(receiving);
    // The field keeps the stored text in full, while the date for the picker is parsed from its
    // first ten characters, so a value with a time after the day still works. If those characters
    // are not a valid date, the picker starts from the construction day.
    if (!transferDate.isEmpty()) {
        bankTransferDateController->setText(transferDate);
        const QDate d = QDate::fromString(transferDate.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            bankTransferDate = QDateTime(d, bankTransferDate.time());
    }
    bankNotesController->setPlainText(notes);
    // The switch goes on only for a real split. On a refund of 50, a share of 15 fills in "15.00";
    // a share of 0 or of the full 50 leaves the switch off. The half-cent margins keep rounding
    // remainders from counting as a part.
    const double cash = splitRefundCashPart(args_.total, numberOf(s, "source_paid_cash"), numberOf(s, "source_total"));
    if (cash > 0.005 && cash < args_.total - 0.005) {
        cashPartOn = true;
        guestCashPartController->setText(QString::number(cash, 'f', 2));
    }
}

void CustomPaymentWay::_selectMode(int m)
{
    // Selecting the current mode again is ignored, so the panel is not thrown away for nothing; an
    // index outside 0 to 2 is refused.
    if (m == mode || m < 0 || m > 2)
        return;
    mode = m;
    buildPanel();
    renderChrome();
}

// Replaces the panel at once, with a plain delete. It must therefore not be called from a signal
// or callback of the panel itself; the mode buttons live outside it.
void CustomPaymentWay::buildPanel()
{
    // The typed pointers alias panel_, so they are cleared before the delete. Callbacks and
    // _onSave test bankPanel_ and would otherwise follow a dangling pointer in another mode.
    bankPanel_ = nullptr;
    customerPanel_ = nullptr;
    delete panel_;
    panel_ = nullptr;
    fieldError_->hide();
    QPointer<CustomPaymentWay> self(this);
    if (mode == 1) {
        CustomerPaymentContent::Args a;
        a.total = args_.total;
        a.organizationId = args_.organizationId;
        a.initialCustomerId = customer.customerId;
        a.accent = accent();
        QColor tint = accent();
        tint.setAlphaF(0.12);
        a.accentTint = tint;
        // Shown for sales only, matching _onSave, which checks the limit for sales and not for
        // returns.
        a.creditLimitDisplay = !args_.refund;
        // Keeps the dialog's copy current on every change the panel reports. The save reads this
        // copy and does not ask the customer panel.
        a.onChanged = [self](const CustomerPaymentValues &v) {
            if (self)
                self->customer = v;
        };
        customerPanel_ = new CustomerPaymentContent(std::move(a), this);
        panel_ = customerPanel_;
    } else if (mode == 2) {
        PosBankPaymentContent::Args a;
        a.total = args_.total;
        a.notes = bankNotesController;
        a.number = bankWalletController;
        a.receivingBank = bankReceivingNameController;
        a.transferDate = bankTransferDateController;
        a.onTransferDateTap = [self] {
            if (self)
                startDetached(self->_selectBankTransferDate(), self);
        };
        a.isVisa = bankVisa;
        // The dialog holds the flag and passes it back through setFlags, so the panel shows the
        // dialog's state and a panel rebuilt later starts from the same one.
        a.onVisaChanged = [self](bool on) {
            if (!self)
                return;
            self->bankVisa = on;
            if (self->bankPanel_)
                self->bankPanel_->setFlags(self->bankVisa, self->cashPartOn);
        };
        a.onReceivingBankPicked = [self](const QString &id) {
            if (self)
                self->receivingOrganizationBankId = nonEmpty(id);
        };
        a.cashPartOn = cashPartOn;
        // Switching the cash part off also clears its amount, so an old figure does not reappear
        // when it is switched on again.
        a.onCashPartToggled = [self](bool on) {
            if (!self)
                return;
            self->cashPartOn = on;
            if (!on)
                self->guestCashPartController->clear();
            if (self->bankPanel_)
                self->bankPanel_->setFlags(self->bankVisa, self->cashPartOn);
        };
        a.cashPart = guestCashPartController;
        a.fieldHome = fieldHome_;
        bankPanel_ = new PosBankPaymentContent(std::move(a), this);
        panel_ = bankPanel_;
    }
    if (panel_)
        panelSlot_->addWidget(panel_);
    // The card follows the new panel's height.
    updateGeometry();
    // Posted and not sent, so the layer handles it after the current event. The event queue owns
    // the event and deletes it.
    if (ModalLayer *layer = ModalLayer::of(this))
        QCoreApplication::postEvent(layer, new QEvent(QEvent::LayoutRequest));
}

// Derives the look of the frame from mode, invoiceDay, saving and saveUnderWay, so it has to be
// called after any of them changes.
void CustomPaymentWay::renderChrome()
{
    for (int i = 0; i < modeButtons_.size(); ++i)
        modeButtons_[i]->setStyleSheet(i == mode ? filled(accent(), Qt::white) : filled(QColor(0xF2, 0xF4, 0xF7), QColor(0x34, 0x40, 0x54)));
    if (dateRow_) {
        // Any day other than today counts, by inequality. _saveArguments and _onSave use the same
        // test, so the orange note appears for the days that are sent with the invoice.
        const bool past = invoiceDay != Clock::now().date();
        dateRow_->setText(PointOfSalesScreenState::invoiceDayLabel(invoiceDay));
        dateRow_->setStyleSheet(past ? QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 10px; padding: 10px; }")
                                           .arg(kPastDayOrange.name())
                                     : QStringLiteral("QPushButton { border: 1px solid #D0D5DD; border-radius: 10px; padding: 10px; }"));
        dateNote_->setVisible(past);
    }
    // Save is held from its first click until the save ends.
    buttons_->setVisible(!saving && !saveUnderWay);
    loading_->setVisible(saving || saveUnderWay);
    // Closing depends on saving alone. While the questions of a save are open the buttons are
    // already hidden, but the dialog can still be dismissed; only the write locks it.
    closeButton_->setEnabled(!saving);
    if (ModalLayer *layer = ModalLayer::of(this))
        layer->setDismissible(!saving);
}

// Ends the write lock first, so the dialog can be closed again while the message shows. It leaves
// saveUnderWay alone, which is released through the callback given to FormSave.
void CustomPaymentWay::_showError(const QString &message)
{
    saving = false;
    renderChrome();
    startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"), message, this));
}

// Copies the state into one save request for the given party. The modes fill different fields, and
// what a mode does not set keeps its default, so values typed for a bank payment do not leak into
// a cash one.
PosInvoiceSave CustomPaymentWay::_saveArguments(const QString &customerId) const
{
    PosInvoiceSave s;
    s.customerId = customerId;
    s.employeeId = args_.employeeId;
    s.orderDiscount = args_.discount;
    s.subTotal = args_.subtotal;
    s.tax = args_.tax;
    s.taxPercentage = args_.taxPercentage;
    s.items = args_.lines;
    s.organizationId = args_.organizationId;
    s.total = args_.total;
    // The date is set only for another day and only with the grant; otherwise it stays unset. Both
    // conditions are needed, since invoiceDay can come from the caller without the operator being
    // allowed to back-date.
    if (mayBackdate && invoiceDay != Clock::now().date())
        s.invoiceDate = invoiceDay;
    if (mode == 0) {
        s.paymentMethod = PosPaymentMethod::cash;
        s.paymentAmount = args_.total;
        s.paymentType = QStringLiteral("cash");
    } else if (mode == 2) {
        s.paymentMethod = PosPaymentMethod::bank;
        s.bankNumber = bankWalletController->text();
        s.bankTransferDate = bankTransferDateController->text();
        // The cash part is a portion of the payment, not an addition: on a total of 100 with 30 in
        // cash, paymentAmount stays 100 and cashPart is 30. Text that is not a finite number
        // counts as 0.
        if (cashPartOn) {
            bool ok = false;
            const double cash = guestCashPartController->text().trimmed().toDouble(&ok);
            s.cashPart = ok && std::isfinite(cash) ? cash : 0;
        }
        s.paymentAmount = args_.total;
        s.isVisa = bankVisa;
        s.notes = bankNotesController->toPlainText();
        s.paymentType = QStringLiteral("bank");
        s.receivingBankName = bankReceivingNameController->text();
        s.receivingOrganizationBankId = receivingOrganizationBankId;
    } else {
        s.paymentMethod = PosPaymentMethod::customer;
        s.bankNumber = customer.bankNumber;
        s.bankName = customer.bankName;
        s.bankTransferDate = customer.bankTransferDate;
        // Only this mode may pay less than the total; the difference is what _onSave treats as
        // unpaid.
        s.paymentAmount = customer.paymentAmount;
        s.isVisa = customer.isVisa;
        s.notes = customer.notes;
        s.paymentType = customer.paymentType;
        s.receivingBankName = customer.receivingBankName;
        s.receivingOrganizationBankId = customer.receivingOrganizationBankId;
        s.transferOrganizationBankId = customer.transferOrganizationBankId;
    }
    return s;
}

// The single entry for the Save button and the Enter key, so the guard against a second save
// covers both. The last callback keeps saveUnderWay in step with FormSave's hold and redraws the
// frame each time.
void CustomPaymentWay::_save()
{
    if (saveUnderWay || InputRule::refuseSave(this))
        return;
    FormSave::run(this, {}, [this] { return _onSave(); }, [this](bool held) {
        saveUnderWay = held;
        renderChrome();
    });
}

// Every early co_return leaves the dialog open for another try. After an await, self must be
// tested before any member is used, because the dialog may have been destroyed meanwhile.
QCoro::Task<void> CustomPaymentWay::_onSave()
{
    QPointer<CustomPaymentWay> self(this);
    // Whatever happens below, the write ends with the dialog (when it is still there) closable again.
    struct EndSave {
        QPointer<CustomPaymentWay> dialog;
        ~EndSave()
        {
            // Runs on each way out, exceptions included, and may run after the dialog is gone,
            // hence the test.
            if (!dialog)
                return;
            dialog->saving = false;
            dialog->renderChrome();
        }
    } endSave{self};

    // 2. The form: the cash part of a bank payment while its switch is on.
    if (mode == 2 && bankPanel_) {
        // Comes before the questions and the service calls, so a form error costs the operator
        // nothing but a message under the panel.
        if (const std::optional<QString> error = bankPanel_->validate()) {
            fieldError_->setText(*error);
            fieldError_->show();
            co_return;
        }
    }
    fieldError_->hide();

    // 3. Back-dating, read again now: the operator may have changed while the dialog was open.
    mayBackdate = SessionContext::roleGrants(QStringLiteral("invoice_backdate"));
    if (mayBackdate && invoiceDay != Clock::now().date()) {
        const QString day = dayText(invoiceDay);
        ConfirmDialogArgs q;
        q.message = tx(QString(QStringLiteral("ستُسجَّل هذه الفاتورة وكل حركاتها المالية والمخزنية بتاريخ ") + day + QStringLiteral(".")),
                       QString(QStringLiteral("This invoice and all its money and stock movements will be recorded on ") + day + QStringLiteral(".")),
                       QString(QStringLiteral("Bu fatura ve tüm para/stok hareketleri ") + day + QStringLiteral(" tarihine kaydedilecek.")));
        const QString title = tx(u"الحفظ بتاريخ سابق؟", u"Save with a past date?", u"Geçmiş tarihle kaydedilsin mi?");
        const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, q);
        if (!self || !confirmed)
            co_return;
    }

    // 4. A return of a sale that was returned before.
    if (args_.refund && args_.sourceInvoice && flagOf(*args_.sourceInvoice, "source_has_return")) {
        ConfirmDialogArgs q;
        q.details = {ConfirmDetail{tx(u"مبلغ المرتجع", u"Refund amount", u"İade tutarı"), QString::number(args_.total, 'f', 2), false}};
        q.warningNote = tx(u"هذه الفاتورة عليها مرتجع سابق.", u"This sale already has a previous refund.", u"Bu satışın önceden bir iadesi var.");
        const QString title = tx(u"تأكيد", u"Confirm", u"Onayla");
        const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, q);
        if (!self || !confirmed)
            co_return;
    }

    // 5. The credit limit of a sale on account: a warning only.
    if (!args_.refund && mode == 1 && customer.customerId && !customer.customerId->isEmpty()) {
        // On a total of 100 with 40 paid, 60 is checked against the limit. A remainder of half a
        // cent or less is rounding and not debt, so a fully paid invoice skips the service call.
        const double unpaid = args_.total - customer.paymentAmount;
        if (unpaid > 0.005) {
            const QString id = *customer.customerId;
            CustomerCreditLimit check;
            try {
                check = co_await CreditLimitService::checkCustomerDebt(id, unpaid);
            } catch (const std::exception &e) {
                // A failed check stops the save, unlike an exceeded limit, which only warns.
                if (self)
                    _showError(tx(u"حدث خطأ أثناء الحفظ", u"An error occurred while saving", u"Kaydedilirken bir hata oluştu")
                               + QStringLiteral(": ") + errorText(e));
                co_return;
            }
            if (!self)
                co_return;
            if (check.exceeded()) {
                const auto money = [](double v) { return CurrencyHelper::formatAmount(v); };
                const QString X = money(check.overBy());
                ConfirmDialogArgs w;
                // The answer is not read: however this dialog ends, the save goes on as long as
                // the payment dialog still exists.
                w.acknowledgeOnly = true;
                w.message = tx(QString(QStringLiteral("هذه الفاتورة بتتجاوز الحد الأقصى لرصيد الزبون بمقدار ") + X + QStringLiteral(".")),
                               QString(QStringLiteral("This invoice puts the customer ") + X + QStringLiteral(" over their credit limit.")),
                               QString(QStringLiteral("Bu fatura müşteriyi limitinin ") + X + QStringLiteral(" üzerine çıkarıyor.")));
                w.details = {
                    ConfirmDetail{tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), money(check.balance), false},
                    ConfirmDetail{tx(u"المتبقي ديناً على الفاتورة", u"Unpaid on this invoice", u"Bu faturada ödenmeyen"), money(check.unpaid), false},
                    ConfirmDetail{tx(u"الرصيد بعد الفاتورة", u"Balance after the invoice", u"Fatura sonrası bakiye"),
                                  money(check.balance + check.unpaid), true},
                    ConfirmDetail{tx(u"الحد الاقصى الرصيد", u"Maximum balance", u"Maksimum Bakiye"), money(check.limit), false},
                };
                w.warningNote = tx(u"الفاتورة رح تُحفظ. سجّلها وأنت على علم إنه الزبون بيصير فوق سقفه.",
                                   u"The invoice will be saved. You are recording it knowing the customer ends up over their ceiling.",
                                   u"Fatura kaydedilecek. Müşterinin tavanının üzerine çıktığını bilerek kaydediyorsunuz.");
                const QString title = tx(u"الزبون تجاوز حده الأقصى", u"Customer is over their credit limit", u"Müşteri bakiye limitini aştı");
                co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, w);
                if (!self)
                    co_return;
            }
        }
    }

    // 6. Writing: the dialog cannot be closed until the save has ended.
    saving = true;
    renderChrome();
    // These are copied because they are used after awaits that the dialog may not survive; args_
    // would be gone with it.
    const bool refund = args_.refund;
    const std::function<void()> onSaved = args_.onSaved;
    std::optional<QString> sourceOrderId;
    if (refund && args_.sourceInvoice) {
        const QString id = textOf(*args_.sourceInvoice, "source_order_id");
        if (!id.isEmpty())
            sourceOrderId = id;
    }
    const QString failurePrefix =
        tx(u"حدث خطأ أثناء الحفظ", u"An error occurred while saving", u"Kaydedilirken bir hata oluştu") + QStringLiteral(": ");
    try {
        // 7. The party.
        QString party;
        // Cash and bank payments are booked on the organization's guest customer, which is looked
        // up for each save. Without one there is no party, so nothing is written.
        if (mode == 0 || mode == 2) {
            const QString org = args_.organizationId;
            const std::optional<QString> guest = co_await calls().guestCustomerId(org);
            if (!self)
                co_return;
            if (!guest || guest->isEmpty()) {
                _showError(tx(u"لم يتم العثور على الزبون الطيار", u"Pilot customer not found", u"Pilot müşteri bulunamadı"));
                co_return;
            }
            // Checked after the guest lookup, so a missing guest customer is reported first. A
            // name of spaces counts as missing.
            if (mode == 2 && bankReceivingNameController->text().trimmed().isEmpty()) {
                _showError(tx(u"يرجى اختيار البنك المستلم", u"Please select the receiving bank", u"Lütfen alıcı bankayı seçin"));
                co_return;
            }
            party = *guest;
        } else {
            // The initial customer may be absent or cleared in the panel, so the id is required
            // here, before the write.
            if (!customer.customerId || customer.customerId->isEmpty()) {
                _showError(tx(u"يرجى اختيار الزبون", u"Please select a customer", u"Lütfen bir müşteri seçin"));
                co_return;
            }
            party = *customer.customerId;
        }
        // 8. The write.
        PosInvoiceSave save = _saveArguments(party);
        // The caller receives the order id before the write starts and is awaited, so it can
        // record the id first; if it throws, no invoice is written. The same id goes into the
        // request. With no callback, orderId stays unset.
        if (args_.onWriting) {
            save.orderId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString orderId = *save.orderId;
            QCoro::Task<void> marked = args_.onWriting(orderId);
            co_await std::move(marked);
        }
        // self is not tested after the await above on purpose of the data used: this step needs
        // only locals and the shared call table, so the write goes ahead even if the dialog has
        // gone. Using a member here would need a test first.
        if (refund) {
            QCoro::Task<void> write = calls().saveRefundInvoice(std::move(save), sourceOrderId);
            co_await std::move(write);
        } else {
            QCoro::Task<void> write = calls().saveInvoice(std::move(save));
            co_await std::move(write);
        }
    } catch (const std::exception &e) {
        // Covers the guest lookup, the onWriting callback and the write alike. onSaved is not
        // reached, so the screen is not told of a save that failed.
        if (self)
            _showError(failurePrefix + errorText(e));
        co_return;
    } catch (...) {
        if (self)
            _showError(failurePrefix);
        co_return;
    }
    // 9. Written: the screen is told even when the dialog went away meanwhile.
    if (onSaved)
        onSaved();
    if (!self)
        co_return;
    const QString message = (refund ? tx(u"تم حفظ المردود بنجاح", u"The return has been saved successfully", u"İade başarıyla kaydedildi")
                                    : tx(u"تم حفظ الفاتورة بنجاح", u"The invoice has been saved successfully", u"Fatura başarıyla kaydedildi"))
                            + QStringLiteral(" ✓");
    // Taken before closing, since the success message outlives the dialog and needs another widget
    // to appear on.
    QWidget *host = window();
    // Lifts the write lock before the close, as the layer was made non-dismissible when the write
    // began.
    saving = false;
    renderChrome();
    ModalLayer::close(this);
    startDetached(AppSnackBar::success(tx(u"تم بنجاح", u"Done successfully", u"Başarıyla tamamlandı"), message, host));
}

// Returns true only when it has started _save; in the other cases the key is left unhandled.
// Auto-repeat is ignored so that a held key does not trigger a save.
bool CustomPaymentWay::_handleEnterToSave(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    if (saveUnderWay || !isVisible() || !Responsive::isDesktop(this))
        return false;
    // Only the topmost open layer reacts. While a confirmation or a date picker layer lies above
    // this dialog, Enter does not save underneath it.
    ModalLayer *layer = ModalLayer::of(this);
    if (!layer || layer->isClosed() || ModalLayer::topmost(this) != layer)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // The card and scroll view around the dialog hold no input of their own: focus there counts.
    const bool around = focus && (focus == layer || (layer->isAncestorOf(focus) && focus->isAncestorOf(this)));
    // No focus at all is accepted, and so is focus on the dialog, inside it or on its
    // surroundings. Focus in an unrelated widget, such as a field on the page behind, is not.
    if (focus && focus != this && !isAncestorOf(focus) && !around)
        return false;
    // In a multi-line editor, such as the bank notes, Enter has to insert a line break.
    if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))
        return false;
    _save();
    return true;
}

QCoro::Task<void> CustomPaymentWay::_selectInvoiceDate()
{
    QPointer<CustomPaymentWay> self(this);
    // The callback holds a QPointer and not this, because it is stored by the picker and may be
    // called after the dialog has gone. renderChrome then updates the row's label and the past-day
    // note.
    std::function<void(QDate)> onPicked = [self](QDate day) {
        if (!self)
            return;
        self->invoiceDay = day;
        self->renderChrome();
    };
    const QDate start = invoiceDay;
    // Today is passed as the last day, because an invoice may be dated back but not forward.
    const std::optional<QDate> last = Clock::now().date();
    QCoro::Task<void> picker = PickerHelper::showCustomCalendarDialog(this, start, std::move(onPicked), last);
    co_await std::move(picker);
}

QCoro::Task<void> CustomPaymentWay::_selectBankTransferDate()
{
    QPointer<CustomPaymentWay> self(this);
    std::function<void(QDate)> onPicked = [self](QDate day) {
        if (!self)
            return;
        // Only the day changes; the time of day already held is kept. The field's text is updated
        // alongside, since the save sends that text and not bankTransferDate.
        self->bankTransferDate = QDateTime(day, self->bankTransferDate.time());
        self->bankTransferDateController->setText(dayText(day));
    };
    const QDate start = bankTransferDate.date();
    // Passes no last day, unlike the invoice date picker.
    QCoro::Task<void> picker = PickerHelper::showCustomCalendarDialog(this, start, std::move(onPicked));
    co_await std::move(picker);
}
