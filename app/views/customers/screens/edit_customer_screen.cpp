/*
 * Builds the edit dialog for one customer and saves what was changed. The constructor lays out the
 * pharmacy's own fields at once, then starts two independent reads: one unlocks the opening
 * balance, the other adds the shared person's fields on top. Until a read succeeds, its part stays
 * out of the save, with openingLoaded_ and personRow as the marks for this. _updateCustomer checks
 * the input, asks about a changed opening balance, gathers a CustomerUpdateInput and hands it to
 * the controller. Code that resumes after a wait first tests a QPointer to the screen, because the
 * dialog may have been closed in the meantime.
 */
#include "views/customers/screens/edit_customer_screen.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "controllers/allergies/allergies_controller.h"
#include "controllers/customers/customers_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/decimal_text.h"
#include "core/utils/party_amount_limit.h"
#include "core/utils/validators.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/modal_layer.h"
#include "services/customers/customers_service.h"
#include "services/money/transactions_service.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"

#include <QDebug>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

using CustomerForm::nameRequired;

} // namespace

EditCustomerScreen::EditCustomerScreen(CustomerWithUser customer, QWidget *parent)
    : QWidget(parent), customer_(std::move(customer.customer)), controller_(registered<CustomersController>())
{
    using CustomerForm::field;
    setObjectName(QStringLiteral("edit_customer_screen"));
    customerTypeKey = customer_.type;
    // The picker works with names while the customer stores ids, so ids become names here and
    // names become ids again in _updateCustomer. Without an allergies controller or stored ids the
    // selection starts empty.
    if (AllergiesController *allergies = CustomerForm::allergies(); allergies && customer_.allergyIds)
        selectedAllergyNames = allergies->getAllergyNamesByIds(*customer_.allergyIds);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(CustomerForm::titleRow(this, tx(u"تعديل زبون", u"Edit Customer", u"Müşteriyi Düzenle"),
                                            [this] { ModalLayer::close(this); }));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    inner_ = new QWidget(scroll);
    fields_ = new QVBoxLayout(inner_);
    fields_->setSpacing(10);
    scroll->setWidget(inner_);
    outer->addWidget(scroll, 1);

    MyTextField::Args text;
    const QString nickLabel = tx(u"الكنية (NickName)", u"Nickname", u"Takma Ad");
    text.hintText = nickLabel;
    nickName = field(inner_, QStringLiteral("customer_nickname"), text);
    nickName.caption->setText(nickLabel);
    nickName.input->setText(customer_.nickname.value_or(QString()));
    fields_->addWidget(nickName.block);

    MyTextField::Args phone;
    phone.keyboardType = TextKeyboard::phone;
    // Both phone fields use this check while typing; _updateCustomer calls it again with the same
    // arguments, but just for a number that was changed.
    const auto phoneCheck = [](const QString &t) { return validatePhoneNumber(t, false); };
    phone1 = field(inner_, QStringLiteral("customer_phone1"), phone, phoneCheck);
    phone1.caption->setText(tx(u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"));
    phone1.input->setText(customer_.phoneNum1.value_or(QString()));
    phone2 = field(inner_, QStringLiteral("customer_phone2"), phone, phoneCheck);
    phone2.caption->setText(tx(u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"));
    phone2.input->setText(customer_.phoneNum2.value_or(QString()));
    fields_->addWidget(phone1.block);
    fields_->addWidget(phone2.block);

    // With no controller the picker opens with an empty list of options.
    AllergiesController *allergies = CustomerForm::allergies();
    fields_->addWidget(CustomerForm::labeled(
        inner_, tx(u"نوع الحساسية", u"Allergy Type", u"Alerji Türü"),
        CustomerForm::allergyPicker(inner_, allergies ? allergies->allergyNames() : QStringList(), selectedAllergyNames,
                                    [this](const QStringList &names) { selectedAllergyNames = names; })));
    // The callback receives a key, not the label on screen. A label that matches no key arrives as
    // an empty string, which _updateCustomer refuses.
    fields_->addWidget(CustomerForm::labeled(inner_, tx(u"نوع الزبون", u"Customer Type", u"Müşteri Türü"),
                                             CustomerForm::typeDropdown(inner_, customerTypeKey, [this](const QString &key) {
                                                 customerTypeKey = key;
                                             })));

    MyTextField::Args amount;
    amount.hintText = QStringLiteral("0.00");
    amount.keyboardType = TextKeyboard::decimal;
    amount.suffixText = CurrencyHelper::suffixText().value_or(QString());
    maxBalance = field(inner_, QStringLiteral("customer_max_balance"), amount);
    maxBalance.caption->setText(tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"));
    InputRule::limitDecimals(maxBalance.input, InputRule::moneyDecimals);
    // A customer without a stored limit starts with the text 0.0, so the required-field test in
    // _updateCustomer passes without the user typing here.
    maxBalance.input->setText(customer_.maxBalanceLimit ? DecimalText::withPoint(*customer_.maxBalanceLimit) : QStringLiteral("0.0"));
    fields_->addWidget(maxBalance.block);
    // The opening balance keeps its sign: a minus is what the pharmacy owes the customer.
    amount.inputKind = InputKind::signedAmount;
    // The same Args object is used again, so the hint, decimal keyboard and currency suffix set
    // for the maximum balance apply here too; the input kind is what differs.
    openingBalance = field(inner_, QStringLiteral("customer_opening_balance"), amount,
                           [](const QString &t) { return PartyAmountLimit::validate(t); });
    openingBalance.caption->setText(tx(u"الرصيد السابق", u"Previous Balance", u"Önceki Bakiye"));
    // Locked until loadOpening has filled it. If that read fails the field stays empty and locked,
    // and the save sends no opening balance.
    openingBalance.input->setReadOnly(true);
    fields_->addWidget(openingBalance.block);
    // The stretch keeps the fields packed at the top. The person section is later inserted at
    // index 0, so the stretch remains last.
    fields_->addStretch();

    // The footer sits outside the scroll area, so the buttons stay in view while the fields
    // scroll.
    footer_ = std::make_unique<CustomerForm::Footer>(this, [this] { return _updateCustomer(); });
    outer->addWidget(footer_->holder());
    // Started last because both reads write into widgets and layouts created above. They may
    // finish in either order: they touch different fields and different flags.
    startDetached(loadOpening(), this);
    startDetached(loadPerson(), this);
}

// Finishes when openDialog does and drops its result; a successful save reports through a snack
// bar instead.
QCoro::Task<void> EditCustomerScreen::open(QWidget *context, CustomerWithUser customer)
{
    co_await CustomerForm::openDialog(context, new EditCustomerScreen(std::move(customer)), true);
}

// Turns a database value into the text a field shows: null or invalid becomes an empty string, the
// rest is trimmed. Comparisons with the stored row use it as well, so blanks around a stored value
// do not count as an edit.
QString EditCustomerScreen::_text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString().trimmed();
}

// Tells an untouched phone from an edited one. No value means unchanged, while an empty string
// means the user cleared it: stored "123" with input "" gives "", and nothing stored with input "
// " gives no value.
std::optional<QString> EditCustomerScreen::_changedPhone(const QString &input, const std::optional<QString> &stored)
{
    const QString typed = input.trimmed();
    if (typed == stored.value_or(QString()).trimmed())
        return std::nullopt;
    return typed;
}

QCoro::Task<void> EditCustomerScreen::loadOpening()
{
    // The pointer turns null when the screen is destroyed during the wait; reading a member after
    // that would touch freed memory.
    QPointer<EditCustomerScreen> self(this);
    std::optional<QVariantMap> row;
    try {
        row = co_await TransactionsService::findCustomerOpeningTransaction(customer_.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Opening balance read failed: ") + QString::fromUtf8(e.what());
        co_return;
    }
    if (!self)
        co_return;
    // The amount is kept as the baseline that _updateCustomer compares with. From here to the flag
    // nothing suspends, so a save cannot see the flag set with the text still missing.
    const double amount = TransactionsService::openingAmountOf(row);
    loadedOpening_ = amount;
    openingBalance.input->setText(DecimalText::shortest(amount));
    openingBalance.input->setReadOnly(false);
    openingLoaded_ = true;
}

// Reads the shared person and, if a row comes back, shows it. With no service, a failed read or no
// row it returns quietly, and the dialog goes on with the pharmacy's own fields alone.
QCoro::Task<void> EditCustomerScreen::loadPerson()
{
    QPointer<EditCustomerScreen> self(this);
    CustomersService *service = registered<CustomersService>();
    if (!service)
        co_return;
    std::optional<QVariantMap> row;
    try {
        row = co_await service->loadCustomerUserForEdit(customer_.organizationId, customer_.userId);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Customer person read failed: ") + QString::fromUtf8(e.what());
        co_return;
    }
    if (!self || !row)
        co_return;
    // personRow also signals that the person widgets exist. Before this, name, idNumber, dob,
    // address and email hold no usable input, so other methods test personRow before touching
    // them.
    personRow = row;
    _buildUserSection();
    // These inputs are created by _buildUserSection, so filling them has to follow it. Setting
    // text in code does not count as typing, so a stored value that breaks a rule shows no message
    // on opening.
    name.input->setText(_text(row->value(QStringLiteral("name"))));
    idNumber.input->setText(_text(row->value(QStringLiteral("id_number"))));
    dob.input->setText(_text(row->value(QStringLiteral("dob"))));
    address.input->setText(_text(row->value(QStringLiteral("address"))));
    email.input->setText(_text(row->value(QStringLiteral("email"))));
    // An empty or unreadable stored date leaves the field text as it is, and the calendar starts
    // from today.
    const std::optional<QDateTime> birth = tryParseAnyDate(_text(row->value(QStringLiteral("dob"))));
    calendarDate = birth ? birth->date() : QDate::currentDate();
}

// Creates the person's widgets without filling them; loadPerson does that right after. It has to
// run after the constructor has made inner_ and fields_.
void EditCustomerScreen::_buildUserSection()
{
    using CustomerForm::field;
    auto *section = new QWidget(inner_);
    section->setObjectName(QStringLiteral("customer_person_section"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(10);
    auto *heading = new QLabel(tx(u"بيانات المستخدم", u"User details", u"Kullanıcı bilgileri"), section);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *note = new QLabel(tx(u"هذه البيانات مشتركة: أي تعديل عليها يظهر في كل صيدلية يتعامل معها هذا الشخص",
                               u"These details are shared: a change here shows in every pharmacy this person deals with",
                               u"Bu bilgiler paylaşılır: burada yapılan bir değişiklik, bu kişinin çalıştığı her eczanede görünür"),
                            section);
    note->setWordWrap(true);
    column->addWidget(note);

    name = CustomerForm::nameField(section);
    column->addWidget(name.block);

    idNumber = CustomerForm::idNumberField(section, [](const QString &t) { return validateNineDigitIdNumber(t); });
    // No cut to nine characters: a stored number of another length is shown whole, and kept unless edited.
    column->addWidget(idNumber.block);

    // The tap handler cannot wait, so the picker coroutine is started detached and tied to this
    // screen.
    dob = CustomerForm::birthDateField(section, [this] { startDetached(pickBirthDate(), this); });
    column->addWidget(dob.block);

    address = CustomerForm::addressField(section);
    column->addWidget(address.block);

    // Removing the photo forgets the picked path, so it no longer counts as a change in
    // _pendingUserEdit.
    photo_ = CustomerForm::photoField(section, [this] { startDetached(pickPhoto(), this); }, [this] { pickedPhoto.reset(); });
    column->addWidget(photo_);

    // The email is for display: _pendingUserEdit neither compares nor sends it.
    MyTextField::Args mail;
    mail.readOnly = true;
    email = field(section, QStringLiteral("customer_email"), mail);
    email.caption->setText(tx(u"الايميل", u"Email", u"E-posta"));
    email.input->setReadOnly(true);
    column->addWidget(email.block);
    // Index 0 puts the section above the nickname, although it is built after the other fields.
    fields_->insertWidget(0, section);
}

QCoro::Task<void> EditCustomerScreen::pickBirthDate()
{
    const QDate earliest(2000, 1, 1);
    // The calendar does not start before 2000. A stored 05/03/1990 opens it at 01/01/2000, while
    // calendarDate and the field keep 1990 until a day is picked.
    const QDate start = calendarDate < earliest ? earliest : calendarDate;
    // Capturing this is sound because pickDateInto tests that its owner, this screen, still exists
    // before it calls back.
    const std::function<void(QDate)> onPicked = [this](QDate picked) { calendarDate = picked; };
    co_await CustomerForm::pickDateInto(this, dob.input, start, Clock::now().date(), onPicked);
}

// Keeps the path of the picked file; its content is read at save time. When the picker is
// cancelled, an earlier pick stays.
QCoro::Task<void> EditCustomerScreen::pickPhoto()
{
    const std::function<void(QString)> onPicked = [this](QString file) { pickedPhoto = file; };
    co_await CustomerForm::pickPhotoInto(this, photo_, onPicked);
}

void EditCustomerScreen::resizeEvent(QResizeEvent *event)
{
    // Resizing can cross the width at which the footer swaps its button set. The footer is the
    // last part the constructor makes, hence the test.
    if (footer_)
        footer_->followWidth();
    QWidget::resizeEvent(event);
}

void EditCustomerScreen::showDanger(const QString &message) { AppSnackBar::danger(message, std::nullopt, window()); }

// Collects the shared person's edit, or no value when the person was not read or nothing differs.
// One changed field is enough to carry the others along: if just the address changes, the name,
// number and birth date shown are put in as well. The photo content is added by _updateCustomer.
std::optional<CustomerUserEdit> EditCustomerScreen::_pendingUserEdit() const
{
    if (!personRow)
        return std::nullopt;
    const QString n = name.input->text().trimmed();
    const QString id = idNumber.input->text().trimmed();
    const QString d = dob.input->text().trimmed();
    const QString a = address.input->text().trimmed();
    const bool same = n == _text(personRow->value(QStringLiteral("name"))) &&
            id == _text(personRow->value(QStringLiteral("id_number"))) && d == _text(personRow->value(QStringLiteral("dob"))) &&
            a == _text(personRow->value(QStringLiteral("address")));
    // A new photo is a change by itself, even with all four texts as stored.
    if (same && !pickedPhoto)
        return std::nullopt;
    CustomerUserEdit edit;
    edit.userId = customer_.userId;
    edit.name = n;
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    // The number is set when the text parses as an integer; an empty text leaves it unset.
    if (!id.isEmpty() && ok)
        edit.idNumber = number;
    if (!d.isEmpty())
        edit.dob = d;
    if (!a.isEmpty())
        edit.address = a;
    return edit;
}

// Runs the save in stages: checks, the question about the opening balance, gathering the input,
// the controller call. The first failed check shows its message and ends the save before anything
// is sent.
QCoro::Task<void> EditCustomerScreen::_updateCustomer()
{
    // A second tap while a save runs starts nothing.
    if (saving_ || InputRule::refuseSave(this))
        co_return;
    QPointer<EditCustomerScreen> self(this);
    // Taken before the waits: the confirm dialog opens over this window, and the success message
    // is shown on it after the form has closed.
    QWidget *context = window();
    if (nickName.input->text().isEmpty()) {
        showDanger(tx(u"الكنية مطلوبة!", u"Nickname is required!", u"Takma ad gerekli!"));
        co_return;
    }
    // The date as stored stands; one the user wrote is checked. The person's fields stand only once
    // the person is read (a save may come before).
    const bool dobEdited = personRow && dob.input->text().trimmed() != _text(personRow->value(QStringLiteral("dob")));
    if (const std::optional<QString> refused = dobEdited ? CustomerForm::birthDateRefusal(dob.input->text()) : std::nullopt) {
        dob.input->setFocus(Qt::OtherFocusReason);
        showDanger(*refused);
        co_return;
    }
    for (const auto &[field, stored] : {std::pair{&phone1, customer_.phoneNum1}, std::pair{&phone2, customer_.phoneNum2}}) {
        // An unchanged number is not checked, so an old one that breaks today's rule does not
        // block the saving of other fields.
        if (!_changedPhone(field->input->text(), stored))
            continue;
        if (const std::optional<QString> message = validatePhoneNumber(field->input->text().trimmed(), false)) {
            showDanger(*message);
            co_return;
        }
    }
    if (personRow) {
        if (name.input->text().trimmed().isEmpty()) {
            showDanger(nameRequired());
            co_return;
        }
        // The number as stored stands; one the user wrote is checked.
        const QString idText = idNumber.input->text().trimmed();
        const std::optional<QString> message =
            idText == _text(personRow->value(QStringLiteral("id_number"))) ? std::nullopt : validateNineDigitIdNumber(idText);
        if (message) {
            showDanger(*message);
            co_return;
        }
    }
    if (customerTypeKey.isEmpty()) {
        showDanger(tx(u"نوع الزبون مطلوب", u"Customer type is required!", u"نوع الزبون مطلوب"));
        co_return;
    }
    if (maxBalance.input->text().isEmpty()) {
        showDanger(tx(u"الحد الاقصى الرصيد مطلوب!", u"Maximum balance is required!", u"Maksimum bakiye gerekli!"));
        co_return;
    }
    // Stays empty when the opening balance was never loaded or its field is blank; the input then
    // carries no opening balance.
    std::optional<double> newOpening;
    const QString openingTextNow = openingBalance.input->text().trimmed();
    if (openingLoaded_ && !openingTextNow.isEmpty()) {
        bool ok = false;
        const double v = openingTextNow.toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            showDanger(InputRule::notANumber());
            co_return;
        }
        if (const std::optional<QString> message = PartyAmountLimit::validate(openingTextNow)) {
            showDanger(*message);
            co_return;
        }
        newOpening = v;
    }
    // No wait comes between the saving_ test at the top and this line, so two quick taps cannot
    // both get through. The flag also covers the time the confirm dialog is open.
    saving_ = true;
    footer_->setBusy(true);
    // Ends the busy state. Every later exit with the screen still alive has to call it, or the
    // form would stay locked.
    const auto done = [self] {
        if (!self)
            return;
        self->saving_ = false;
        self->footer_->setBusy(false);
    };
    // Amounts less than half a hundredth apart count as equal, which absorbs floating-point noise.
    // With 12.5 loaded, typing 12.50 asks nothing, while 12.51 differs by 0.01 and opens the
    // question. The amount goes into the input in both cases.
    if (newOpening && std::fabs(*newOpening - loadedOpening_.value_or(0)) >= 0.005) {
        ConfirmDialogArgs args;
        args.details = {{tx(u"قبل", u"Before", u"Önce"), CurrencyHelper::formatAmount(loadedOpening_.value_or(0), true)},
                        {tx(u"بعد", u"After", u"Sonra"), CurrencyHelper::formatAmount(*newOpening, true)}};
        const bool confirmed = co_await AppConfirmDialog::show(
            context, ConfirmKind::warning, tx(u"تغيير الرصيد الافتتاحي", u"Opening balance change", u"Açılış bakiyesi değişikliği"),
            args);
        if (!self)
            co_return;
        if (!confirmed) {
            done();
            co_return;
        }
    }
    std::optional<CustomerUserEdit> userEdit = _pendingUserEdit();
    // The file is read before the controller is called, so an unreadable photo stops the save with
    // nothing written.
    if (userEdit && pickedPhoto) {
        try {
            userEdit->photo = CustomerForm::base64OfFile(*pickedPhoto);
        } catch (const std::exception &) {
            done();
            showDanger(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"));
            co_return;
        }
    }
    CustomerUpdateInput input;
    // Without the controller the names cannot become ids, and allergyIds stays unset rather than
    // becoming an empty list.
    if (AllergiesController *allergies = CustomerForm::allergies())
        input.allergyIds = allergies->getAllergyIdsByNames(selectedAllergyNames);
    input.customerId = customer_.id;
    bool maxOk = false;
    const double max = maxBalance.input->text().trimmed().toDouble(&maxOk);
    // A text that does not parse to a finite number leaves the limit unset.
    if (maxOk && std::isfinite(max))
        input.maxBalanceLimit = max;
    input.nickname = nickName.input->text();
    input.openingBalance = newOpening;
    input.phone1 = _changedPhone(phone1.input->text(), customer_.phoneNum1);
    input.phone2 = _changedPhone(phone2.input->text(), customer_.phoneNum2);
    input.type = customerTypeKey;
    input.userEdit = userEdit;
    // A local copy, because controller_ belongs to the screen and may be gone after the wait. It
    // turns null if the controller itself is destroyed.
    QPointer<CustomersController> controller = controller_;
    bool ok = false;
    if (controller)
        ok = co_await controller->updateCustomer(input);
    if (!self)
        co_return;
    // The order matters: first the screen must still exist, then the form is released, and then
    // the controller is tested because its messages are read below.
    done();
    if (!controller)
        co_return;
    if (ok) {
        const QString message = controller->successMessage;
        // Closing may destroy this screen, so the message was copied before it and nothing after
        // it touches a member.
        ModalLayer::close(this);
        AppSnackBar::success(message, std::nullopt, context);
    } else {
        showDanger(controller->errorMessage);
    }
}
