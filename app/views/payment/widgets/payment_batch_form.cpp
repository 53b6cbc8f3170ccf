/*
 * Runs the payment form shared by customers and suppliers: party picker, document number, payment
 * type, one section for the chosen type, an optional date chip and saving. A subclass constructor
 * calls start(), which creates hidden line edits, builds the widgets and loads the parties. Those
 * line edits hold what is typed, so the section can be thrown away and rebuilt while the text
 * survives. Saving checks the input, asks through confirm, calls the payment controller and reads
 * the outcome from its messages. The coroutines hold a QPointer to the form, since it may be gone
 * after a wait.
 */
#include "views/payment/widgets/payment_batch_form.h"

#include "bindings/registry.h"
#include "controllers/payment/payment_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/financial_summary_bus.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "views/payment/widgets/payment_form_controls.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_bank.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_cash.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_check.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// An empty id from a bank picker means no account, and becomes an empty optional so that it is not
// passed on as an id.
std::optional<QString> nonEmpty(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

// These words are both what the dropdown shows and the value kept in paymentType_, so comparisons
// hold only within one language; retranslate() carries the choice over.
QString PaymentBatchForm::bankText() { return tx(u"بنكي", u"Bank", u"Banka"); }
QString PaymentBatchForm::cashText() { return tx(u"نقداً", u"Cash", u"Nakit"); }
QString PaymentBatchForm::checkText() { return tx(u"شيك", u"Check", u"Çek"); }

// Builds no widgets: they depend on virtual hooks that a subclass supplies, and during this
// constructor those would not resolve to its overrides.
PaymentBatchForm::PaymentBatchForm(PaymentParty party, QWidget *parent) : QWidget(parent), party_(party)
{
    confirm = [](QWidget *context, std::optional<QDateTime> date, std::optional<double> balance, PaymentParty p,
                 QString name, double amount, double discount) {
        return PartyPaymentConfirm::mayProceed(context, date, balance, p, name, amount, discount);
    };
    // Read once: a role that changes while the form is open has no effect on it.
    backdateAllowed_ = SessionContext::roleGrants(QStringLiteral("payment_backdate"));
    paymentDate_ = QDateTime::currentDateTime();
}

PaymentBatchForm::~PaymentBatchForm()
{
    // The live count goes with the form; the controllers are its children.
    if (countWatch_)
        delete countWatch_.data();
}

// Second half of construction, to be called once from the subclass constructor. The order matters:
// the line edits must exist before buildFixed() binds fields to them, and the widgets before the
// loaded parties are shown.
void PaymentBatchForm::start()
{
    const auto make = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->hide();
        return edit;
    };
    cashAmountController = make("cashAmountController");
    cashDiscountController = make("cashDiscountController");
    cashNotesController = make("cashNotesController");
    checkNumberController = make("checkNumberController");
    checkHolderNameController = make("checkHolderNameController");
    checkAmountController = make("checkAmountController");
    checkDiscountController = make("checkDiscountController");
    checkNotesController = make("checkNotesController");
    checkDateController = make("checkDateController");
    checkBankNameController = make("checkBankNameController");
    bankAmountController = make("bankAmountController");
    bankDiscountController = make("bankDiscountController");
    bankNotesController = make("bankNotesController");
    bankTransferNumberController = make("bankTransferNumberController");
    bankNameController = make("bankNameController");
    currentBalanceController = make("currentBalanceController");
    remainingBalanceController = make("remainingBalanceController");
    documentNumberController = make("documentNumberController");

    buildFixed();
    startDetached(reloadOptions(), this);
    // The live count is an extra: if it cannot be started the form still works with the list
    // loaded above, and only the automatic refresh is lost.
    try {
        countWatch_ = watchCount([this] { onCount(); });
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PaymentBatchForm] live count unavailable: ") + QString::fromUtf8(e.what());
    }
}

// The first value reports the count as it stands, and start() has already begun a load for that.
// With three values in all, two reloads follow from here.
void PaymentBatchForm::onCount()
{
    if (!firstCountSeen_) {
        firstCountSeen_ = true;
        return;
    }
    startDetached(reloadOptions(), this);
}

QCoro::Task<void> PaymentBatchForm::reloadOptions()
{
    QPointer<PaymentBatchForm> self(this);
    QList<PartyOption> loaded;
    // A failed load leaves the earlier list and picker in place.
    try {
        loaded = co_await loadOptions();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PaymentBatchForm] loading the parties failed: ") + QString::fromUtf8(e.what());
        co_return;
    }
    // Loads may overlap; the last one to finish wins.
    if (!self)
        co_return;
    options_ = std::move(loaded);
    rebuildPicker();
}

void PaymentBatchForm::buildFixed()
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    // Measured once while building, so the form keeps its one-row or two-row head if the window is
    // resized later.
    const bool wide = Responsive::isDesktop(parentWidget() ? parentWidget() : this);

    pickerBox_ = new QWidget(this);
    pickerRow_ = new QHBoxLayout(pickerBox_);
    pickerRow_->setContentsMargins(0, 0, 0, 0);
    pickerRow_->setSpacing(8);

    LabeledTextField::Args doc;
    doc.label = tx(u"رقم السند", u"Document Number", u"Belge Numarası");
    doc.hint = doc.label;
    doc.keyboardType = TextKeyboard::number;
    documentField_ = new CustomShapeTextField(doc, QString(), this);
    documentField_->setObjectName(QStringLiteral("documentNumberField"));
    // Ties the visible field to the hidden line edit, which is what bondNumber() reads.
    PaymentSectionBase::bindControllers(documentField_->field(), documentNumberController);

    typeBox_ = new QWidget(this);
    auto *typeColumn = new QVBoxLayout(typeBox_);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    typeColumn->setSpacing(8);
    typeLabel_ = new QLabel(tx(u"نوع الدفع", u"Payment Type", u"Ödeme Türü"), typeBox_);
    typeColumn->addWidget(typeLabel_);
    rebuildTypeDropdown();

    head_ = new QWidget(this);
    auto *grid = new QGridLayout(head_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Wide windows put the three boxes in one row of equal columns; narrow ones give the picker a
    // full row and share the next between the other two.
    if (wide) {
        grid->addWidget(pickerBox_, 0, 0, Qt::AlignBottom);
        grid->addWidget(documentField_, 0, 1, Qt::AlignBottom);
        grid->addWidget(typeBox_, 0, 2, Qt::AlignBottom);
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
    } else {
        grid->addWidget(pickerBox_, 0, 0, 1, 2);
        grid->addWidget(documentField_, 1, 0, Qt::AlignBottom);
        grid->addWidget(typeBox_, 1, 1, Qt::AlignBottom);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    column_->addWidget(head_);

    sectionSlot_ = new QVBoxLayout();
    column_->addLayout(sectionSlot_);
    chipSlot_ = new QVBoxLayout();
    column_->addLayout(chipSlot_);

    FormSmallActionsBtns::Args a;
    a.onSaveTask = [this] { return _savePayment(); };
    a.onCancel = [] { AppNavigator::pop(); };
    actions_ = new FormSmallActionsBtns(a, this);
    actions_->setObjectName(QStringLiteral("formActions"));
    column_->addWidget(actions_);
    spinner_ = new CustomLoadingWidget(40, QColor(), this);
    spinner_->setObjectName(QStringLiteral("savingIndicator"));
    spinner_->hide();
    column_->addWidget(spinner_, 0, Qt::AlignHCenter);
    column_->addStretch(1);

    // These fill the boxes and slots made above, so they come last.
    rebuildPicker();
    rebuildSection();
    rebuildDateChip();
}

void PaymentBatchForm::rebuildTypeDropdown()
{
    auto *typeColumn = static_cast<QVBoxLayout *>(typeBox_->layout());
    if (typeDropdown_) {
        typeDropdown_->hide();
        typeDropdown_->deleteLater();
    }
    CustomOneSelectDropdown::Options o;
    o.hint = tx(u"اختر نوع الدفع", u"Select Payment Type", u"اختر نوع الدفع");
    typeDropdown_ = new CustomOneSelectDropdown([this](const QString &type) { _selectPaymentType(type); },
                                                {bankText(), cashText(), checkText()},
                                                paymentType_.isEmpty() ? std::nullopt : std::optional<QString>(paymentType_), o,
                                                typeBox_);
    typeDropdown_->setObjectName(QStringLiteral("paymentTypeDropdown"));
    typeColumn->addWidget(typeDropdown_);
}

void PaymentBatchForm::changeEvent(QEvent *event)
{
    // Change events can arrive before start() has built anything, hence the test of typeBox_.
    if (event->type() == QEvent::LanguageChange && typeBox_)
        retranslate();
    QWidget::changeEvent(event);
}

// The type must be reworded before the dropdown and the section are rebuilt: both go by
// paymentType_ in the words of the new language, and the old section, which reveals the kind, is
// gone after rebuildSection(). An empty type is left empty.
void PaymentBatchForm::retranslate()
{
    // The chosen type is kept by its kind, which the shown section tells, not by its old wording.
    if (!paymentType_.isEmpty())
        paymentType_ = qobject_cast<CustomCheckSection *>(section_) ? checkText()
                       : qobject_cast<CustomPaymentCash *>(section_) ? cashText()
                                                                     : bankText();
    const QString document = tx(u"رقم السند", u"Document Number", u"Belge Numarası");
    documentField_->setTexts(document, document);
    typeLabel_->setText(tx(u"نوع الدفع", u"Payment Type", u"Ödeme Türü"));
    rebuildTypeDropdown();
    rebuildPicker();
    // The section's fields are bound to the form's controllers: what was typed comes back in them.
    rebuildSection();
}

void PaymentBatchForm::rebuildPicker()
{
    // The old picker may be the one whose onChanged is still running, so it is hidden now and
    // deleted only when control is back in the event loop.
    if (picker_) {
        picker_->hide();
        picker_->deleteLater();
    }
    CustomLabeledDropDown::Args a;
    QStringList searchKeys;
    // The three lists are filled in step, so that one index stands for the same party in each.
    for (const PartyOption &o : std::as_const(options_)) {
        a.items << o.label;
        a.subTitles << o.email;
        searchKeys << o.searchText;
    }
    a.selected = selectedLabel_;
    a.title = pickerTitle();
    a.placeholder = pickerTitle();
    a.userType = party_ == PaymentParty::customer ? UserType::customer : UserType::supplier;
    a.searchable = true;
    a.searchHint = searchHint();
    a.searchKeys = searchKeys;
    a.onChanged = [this](const QString &label) { startDetached(_onPartySelected(label), this); };
    picker_ = new CustomLabeledDropDown(a, pickerBox_);
    picker_->setObjectName(QStringLiteral("partyPicker"));
    // Index 0 keeps the new picker ahead of anything a subclass put in the row, such as the
    // add-customer button.
    pickerRow_->insertWidget(0, picker_, 1);
}

QCoro::Task<void> PaymentBatchForm::_onPartySelected(QString label)
{
    QPointer<PaymentBatchForm> self(this);
    selectedLabel_ = label;
    partyLabelChanged(label);
    // Points into options_, which a reload may replace during the wait below; so the id is copied
    // out and the pointer is not used afterwards.
    const PartyOption *found = nullptr;
    for (const PartyOption &o : std::as_const(options_))
        if (o.label == label) {
            found = &o;
            break;
        }
    if (!found) {
        rebuildPicker();
        co_return;
    }
    const QString id = found->id;
    selectedId_ = id;
    double balance = 0;
    try {
        balance = co_await balanceOf(id);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PaymentBatchForm] balance lookup failed: ") + QString::fromUtf8(e.what());
        co_return;
    }
    if (!self)
        co_return;
    // Written with two decimals and no grouping, 1234.5 as 1234.50, because _savePayment() reads
    // the balance back from this text.
    currentBalanceController->setText(QString::number(balance, 'f', 2));
    rebuildPicker();
}

// Selects a party whose id and balance the caller already knows. It need not be among options_
// yet, which is the case for a customer just created.
void PaymentBatchForm::selectParty(const QString &id, const QString &label, double balance)
{
    selectedId_ = id;
    selectedLabel_ = label;
    partyLabelChanged(label);
    currentBalanceController->setText(QString::number(balance, 'f', 2));
    rebuildPicker();
}

void PaymentBatchForm::_selectPaymentType(const QString &type)
{
    paymentType_ = type;
    // When the dropdown itself reported the choice, both already agree and it is left alone; a
    // call from elsewhere brings it into line.
    if (typeDropdown_->value() != std::optional<QString>(type))
        typeDropdown_->setValue(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
    rebuildSection();
}

void PaymentBatchForm::rebuildSection()
{
    if (section_) {
        // The old section is cut off before a new one is bound to the same line edits, as it lives
        // on until the event loop deletes it.
        section_->_detach();
        section_->hide();
        section_->deleteLater();
        section_ = nullptr;
    }
    if (paymentType_ == checkText()) {
        CustomCheckSection::Args a;
        a.checkNumber = checkNumberController;
        a.holderName = checkHolderNameController;
        a.checkAmount = checkAmountController;
        a.checkDate = checkDateController;
        a.discount = checkDiscountController;
        a.bankName = checkBankNameController;
        a.notes = checkNotesController;
        a.currentBalance = currentBalanceController;
        a.remaining = remainingBalanceController;
        a.onBankPicked = [this](const QString &id) { checkAccountId_ = nonEmpty(id); };
        a.onImageChanged = [this](const std::optional<QString> &file) { checkImage_ = file; };
        section_ = new CustomCheckSection(a, this);
    } else if (paymentType_ == cashText()) {
        section_ = new CustomPaymentCash(cashAmountController, cashDiscountController, cashNotesController,
                                         currentBalanceController, remainingBalanceController, this);
    } else {
        // This branch also serves an empty type, so the bank section is on show before a choice is
        // made; _savePayment() still refuses to save until there is one.
        CustomPaymentBank::Args a;
        a.amount = bankAmountController;
        a.discount = bankDiscountController;
        a.notes = bankNotesController;
        a.transferBank = bankTransferNumberController;
        a.walletOrNumber = bankNameController;
        a.currentBalance = currentBalanceController;
        a.remaining = remainingBalanceController;
        a.pickerLabel = bankPickerLabel();
        a.isVisa = isVisa_;
        a.onVisaChanged = [this](bool value) {
            isVisa_ = value;
            // Looks the section up at call time, since section_ is replaced on each rebuild; the
            // cast gives null for another kind.
            if (auto *bank = qobject_cast<CustomPaymentBank *>(section_))
                bank->setVisa(value);
        };
        a.onBankPicked = [this](const QString &id) { transferAccountId_ = nonEmpty(id); };
        section_ = new CustomPaymentBank(a, this);
    }
    sectionSlot_->addWidget(section_);
}

void PaymentBatchForm::rebuildDateChip()
{
    if (chip_) {
        chip_->hide();
        chip_->deleteLater();
        chip_ = nullptr;
    }
    // Without the right to back-date there is no chip, and chip_ stays null; _isPaymentBackdated()
    // tests the same flag.
    if (!backdateAllowed_)
        return;
    chip_ = new PaymentDateChip(paymentDate_, [this] { startDetached(_selectPaymentDate(), this); }, this);
    chip_->setObjectName(QStringLiteral("paymentDateChip"));
    chipSlot_->addWidget(chip_);
}

void PaymentBatchForm::_setPaymentDate(const QDateTime &date)
{
    paymentDate_ = date;
    rebuildDateChip();
}

QCoro::Task<void> PaymentBatchForm::_selectPaymentDate()
{
    QPointer<PaymentBatchForm> self(this);
    // Only the day comes from the calendar; the time of day is kept, so 14:30 today becomes 14:30
    // on the picked day. The guarded capture covers a pick made after the form has closed.
    const std::function<void(QDate)> onPicked = [self](QDate day) {
        if (self)
            self->_setPaymentDate(QDateTime(day, self->paymentDate_.time()));
    };
    co_await PickerHelper::showCustomCalendarDialog(this, paymentDate_.date(), onPicked, QDate::currentDate());
}

// False leaves the date out of the payment altogether: _savePayment() then passes an empty
// optional instead of the form's own time.
bool PaymentBatchForm::_isPaymentBackdated() const
{
    return backdateAllowed_ && PaymentDateChip::isBackdated(paymentDate_, QDateTime::currentDateTime());
}

std::optional<QString> PaymentBatchForm::bondNumber() const
{
    const QString text = documentNumberController->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An image that cannot be opened is logged and treated like none, so the cheque is then sent
// without it. The file is read when saving, not when picked.
std::optional<QString> PaymentBatchForm::readImageBase64() const
{
    if (!checkImage_)
        return std::nullopt;
    QFile file(*checkImage_);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("[PaymentBatchForm] the cheque image cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    return QString::fromLatin1(file.readAll().toBase64());
}

// Swaps the buttons for the spinner; saving_ is also what makes _savePayment() return at once
// while a save is running.
void PaymentBatchForm::setSaving(bool saving)
{
    saving_ = saving;
    actions_->setVisible(!saving);
    spinner_->setVisible(saving);
}

// The plain checks come before those that may open a dialog, and each refusal returns before
// anything is written. After every wait self is tested first, because the form may have been
// closed.
QCoro::Task<void> PaymentBatchForm::_savePayment()
{
    if (saving_ || InputRule::refuseSave(this))
        co_return;
    QPointer<PaymentBatchForm> self(this);
    if (!selectedId_ || selectedId_->isEmpty()) {
        startDetached(AppSnackBar::info(noPartyMessage(), std::nullopt, this));
        co_return;
    }
    if (paymentType_.isEmpty()) {
        startDetached(AppSnackBar::info(tx(u"اختر نوع الدفع", u"Select Payment Type", u"اختر نوع الدفع"), std::nullopt, this));
        co_return;
    }
    const bool cash = paymentType_ == cashText();
    const bool check = paymentType_ == checkText();
    const bool bank = paymentType_ == bankText();
    QLineEdit *amountField = cash ? cashAmountController : check ? checkAmountController : bankAmountController;
    QLineEdit *discountField = cash ? cashDiscountController : check ? checkDiscountController : bankDiscountController;
    const double amount = PaymentSectionBase::amountOf(amountField->text());
    const double discount = PaymentSectionBase::amountOf(discountField->text());
    // Written as a negation so that a NaN is refused too, along with zero and negative amounts.
    if (!(amount > 0)) {
        startDetached(AppSnackBar::warning(tx(u"يرجى إدخال مبلغ صحيح", u"Please enter a valid amount",
                                              u"Lütfen geçerli bir tutar girin"),
                                           std::nullopt, this));
        co_return;
    }
    if (bank && !bankFieldsComplete()) {
        startDetached(AppSnackBar::warning(tx(u"يرجى تعبئة جميع حقول التحويل البنكي", u"Please fill all bank transfer fields",
                                              u"Lütfen tüm banka havalesi alanlarını doldurun"),
                                           std::nullopt, this));
        co_return;
    }
    if (check) {
        const bool mayBeSaved = co_await _chequeMayBeSaved();
        if (!self || !mayBeSaved)
            co_return;
    }
    const std::optional<QDateTime> date = _isPaymentBackdated() ? std::optional<QDateTime>(paymentDate_) : std::nullopt;
    bool ok = false;
    // An empty or unreadable balance gives an empty optional, with which decide() finds no excess.
    const double parsedBalance = currentBalanceController->text().trimmed().toDouble(&ok);
    const std::optional<double> balance = ok ? std::optional<double>(parsedBalance) : std::nullopt;
    const bool proceed = co_await confirm(this, date, balance, party_, selectedLabel_, amount, discount);
    if (!self || !proceed)
        co_return;

    setSaving(true);
    PaymentController &controller = Registry::instance().get<PaymentController>();
    // The controller comes from the registry and is not owned here, so it too may be gone by the
    // time the call returns.
    QPointer<PaymentController> guard(&controller);
    // Exactly one of the two ids is passed on, according to the form's party.
    const std::optional<QString> customerId =
        party_ == PaymentParty::customer ? selectedId_ : std::optional<QString>();
    const std::optional<QString> supplierId =
        party_ == PaymentParty::supplier ? selectedId_ : std::optional<QString>();
    // Held back so that the buttons return before the exception leaves the coroutine; with the
    // form closed it is dropped.
    std::exception_ptr escaped;
    try {
        if (cash) {
            co_await controller.createCashPayment(cashNotesController->text(), date, amount, discount, customerId,
                                                  supplierId, bondNumber());
        } else if (check) {
            co_await controller.createCheckPayment(checkBankNameController->text(), checkDateController->text(),
                                                   checkHolderNameController->text(), checkNumberController->text(),
                                                   readImageBase64(), amount, discount, checkNotesController->text(),
                                                   checkAccountId_, date, customerId, supplierId, bondNumber());
        } else {
            co_await createBank(controller, amount, discount, date);
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    if (!self)
        co_return;
    // The create calls' return values are not used: a filled success message means saved, else a
    // filled error message is shown.
    if (!escaped && guard) {
        if (!controller.successMessage.get().isEmpty()) {
            startDetached(AppSnackBar::success(tx(u"تم حفظ الدفع بنجاح", u"Payment saved successfully", u"تم حفظ الدفع بنجاح"),
                                               std::nullopt, this));
            FinancialSummaryBus::notifyChanged();
            // Clearing happens on success only, so after an error the typed values are still there
            // to try again.
            _clearAllFields();
        } else if (!controller.errorMessage.get().isEmpty()) {
            startDetached(AppSnackBar::danger(controller.errorMessage.get(), std::nullopt, this));
        }
    }
    setSaving(false);
    if (escaped)
        std::rethrow_exception(escaped);
}

// Says whether the cheque's bank and due date allow saving, and explains a refusal itself. A
// cheque with no date is accepted; one with an unreadable date is not.
QCoro::Task<bool> PaymentBatchForm::_chequeMayBeSaved()
{
    QPointer<PaymentBatchForm> self(this);
    // Finds the named wrapper in the current section and focuses the first line edit inside it; if
    // either is missing nothing happens.
    const auto focusField = [this](const char *name) {
        QWidget *holder = section_ ? section_->findChild<QWidget *>(QLatin1String(name)) : nullptr;
        QLineEdit *field = holder ? holder->findChild<QLineEdit *>() : nullptr;
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    };
    // The cheque's money leaves or reaches one of the pharmacy's bank accounts: it names one.
    if (checkBankNameController->text().trimmed().isEmpty()) {
        startDetached(AppSnackBar::warning(chequeBankMissingText(), std::nullopt, this));
        co_return false;
    }
    const QString typed = checkDateController->text().trimmed();
    if (typed.isEmpty())
        co_return true;
    const std::optional<QDateTime> due = tryParseDdMmYyyy(typed);
    if (!due) {
        focusField("checkDateField");
        startDetached(AppSnackBar::warning(chequeDateUnreadableText(), std::nullopt, this));
        co_return false;
    }
    // Stored as the calendar writes it, whatever separators were typed.
    const QString shown = formatDdMmYyyy(due->date());
    // The line edit is rewritten because its text, not the parsed date, is what goes to the
    // controller: 05-03-2026 is sent as 05/03/2026.
    if (checkDateController->text() != shown)
        checkDateController->setText(shown);
    // Strictly earlier than the limit: with six months, on 10 September a date of 9 March asks and
    // 10 March does not. A future date does not ask.
    if (due->date() < Clock::now().date().addMonths(-kChequeLongPastMonths)) {
        ConfirmDialogArgs args;
        args.message = chequeDateLongPastText(shown);
        args.confirmText = tx(u"سجّله كما أدخلته", u"Record as entered", u"Girildiği gibi kaydet");
        args.cancelText = tx(u"تصحيح", u"Correct it", u"Düzelt");
        const bool keep = co_await AppConfirmDialog::show(this, ConfirmKind::warning,
                                                          tx(u"تحقق من التاريخ", u"Check the date", u"Tarihi kontrol edin"), args);
        if (!self)
            co_return false;
        if (!keep) {
            focusField("checkDateField");
            co_return false;
        }
    }
    co_return true;
}

QString PaymentBatchForm::chequeBankMissingText()
{
    return tx(u"اختر البنك المسحوب منه الشيك", u"Choose the bank the cheque is drawn from", u"Çekin çekildiği bankayı seçin");
}

QString PaymentBatchForm::chequeDateUnreadableText()
{
    return tx(u"لا يمكن قراءة تاريخ الشيك: اكتبه يومًا/شهرًا/سنة (05/03/2026)",
              u"The cheque's date cannot be read: write it as day/month/year (05/03/2026)",
              u"Çekin tarihi okunamıyor: gün/ay/yıl olarak yazın (05/03/2026)");
}

// The date is put into whichever translation was chosen, so each wording has to keep its %1.
QString PaymentBatchForm::chequeDateLongPastText(const QString &date)
{
    return tx(u"تاريخ الشيك %1 مضى عليه أكثر من ستة أشهر. هل تسجله كما أدخلته؟",
              u"The cheque's date, %1, is more than six months past. Record it as entered?",
              u"Çekin tarihi %1 altı aydan daha eskidir. Girildiği gibi kaydedilsin mi?")
        .arg(date);
}

// The state is reset before the widgets are rebuilt, since they are built from it. The party list
// stays, so the next payment needs no reload.
void PaymentBatchForm::_clearAllFields()
{
    selectedId_.reset();
    selectedLabel_.clear();
    partyLabelChanged(QString());
    paymentType_.clear();
    isVisa_ = false;
    paymentDate_ = QDateTime::currentDateTime();
    transferAccountId_.reset();
    checkAccountId_.reset();
    checkImage_.reset();
    // The same eighteen line edits that start() creates; one added there belongs here as well, or
    // its text carries over into the next payment.
    for (QLineEdit *c : {cashAmountController, cashDiscountController, cashNotesController, checkNumberController,
                         checkHolderNameController, checkAmountController, checkDiscountController, checkNotesController,
                         checkDateController, checkBankNameController, bankAmountController, bankDiscountController,
                         bankNotesController, bankTransferNumberController, bankNameController, currentBalanceController,
                         remainingBalanceController, documentNumberController})
        c->clear();
    typeDropdown_->setValue(std::nullopt);
    rebuildPicker();
    rebuildSection();
    rebuildDateChip();
}
