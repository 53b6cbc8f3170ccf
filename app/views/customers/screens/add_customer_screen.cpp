/*
 * Builds the form for a new customer and saves it as a user plus a customer record. open() shows
 * the form as a dialog and turns the value it closes with into an id and a label. The pickers and
 * dropdowns write into members such as pickedPhoto, selectedAllergyNames and customerTypeKey, and
 * _handleSave() reads these together with the text fields. Saving checks the input first, then
 * finds or prepares the user, then hands everything to the customers controller. The form can be
 * destroyed during a wait, so _handleSave() looks at its own pointer again before it touches
 * members.
 */
#include "views/customers/screens/add_customer_screen.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "controllers/allergies/allergies_controller.h"
#include "controllers/customers/customers_controller.h"
#include "core/forms/input_rule.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/helper/currency_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/party_amount_limit.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/phone_input_separated.h"
#include "services/auth/auth_service.h"
#include "services/users/user_search_service.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"
#include "views/suppliers/widgets/supplier_phone_section.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

using CustomerForm::nameRequired;
QString balanceRequired() { return tx(u"الرصيد مطلوب !", u"Balance is required!", u"Bakiye gerekli!"); }
QString somethingWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

// Turns blank input into a missing value: "  " gives nullopt and " a " gives "a", so the services
// can tell an unfilled field from a text.
std::optional<QString> nonEmpty(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

AddCustomerScreen::AddCustomerScreen(QWidget *parent) : QWidget(parent), controller_(registered<CustomersController>())
{
    setObjectName(QStringLiteral("add_customer_screen"));
    // The form must exist before the signal is connected, because rebuildAllergies() fills a
    // layout that buildForm() creates.
    buildForm();
    if (AllergiesController *allergies = CustomerForm::allergies())
        connect(allergies, &AllergiesController::changed, this, [this] { rebuildAllergies(); });
}

// A dialog closed without a value gives an invalid QVariant, which converts to an empty map and so
// to nullopt. The keys must match those _handleSave() writes on success.
std::optional<NewCustomerResult> AddCustomerScreen::resultOf(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("id")))
        return std::nullopt;
    return NewCustomerResult{map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("label")).toString()};
}

QCoro::Task<std::optional<NewCustomerResult>> AddCustomerScreen::open(QWidget *context)
{
    const QVariant result = co_await CustomerForm::openDialog(context, new AddCustomerScreen, false);
    co_return resultOf(result);
}

void AddCustomerScreen::buildForm()
{
    using CustomerForm::field;
    // The title row and the footer sit in this outer layout and the fields in the scroll area
    // between them, so the save button stays in view while the fields scroll.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(CustomerForm::titleRow(this, tx(u"إضافة زبون جديد", u"Add New Customer", u"Müşteri Ekle"),
                                            [this] { ModalLayer::close(this); }));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    fields_ = new QVBoxLayout(inner);
    fields_->setSpacing(10);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    customerName = CustomerForm::nameField(inner);

    MyTextField::Args amount;
    amount.hintText = QStringLiteral("0.00");
    // The opening balance is kept with its sign: what the customer owes (an opening debit), or with a
    // minus what the pharmacy owes the customer (an opening credit).
    amount.keyboardType = TextKeyboard::decimal;
    amount.inputKind = InputKind::signedAmount;
    amount.suffixText = CurrencyHelper::suffixText().value_or(QString());
    // An empty text gets its own message here, before the limit check sees it. _handleSave()
    // repeats both checks.
    balance = field(inner, QStringLiteral("customer_balance"), amount, [](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return balanceRequired();
        return PartyAmountLimit::validate(t);
    });
    balance.caption->setText(tx(u"الرصيد السابق", u"Previous Balance", u"Önceki Bakiye"));
    namePair_ = CustomerForm::pair(inner, customerName.block, balance.block, true);
    fields_->addWidget(namePair_);

    // The add form takes any ID number; the edit form checks its nine digits.
    idNumber = CustomerForm::idNumberField(inner);
    fields_->addWidget(idNumber.block);

    // The first closure starts the picker; the second forgets the chosen file, so that the save
    // sends no photo.
    photo_ = CustomerForm::photoField(inner, [this] { startDetached(pickPhoto(), this); }, [this] { pickedPhoto.reset(); });
    fields_->addWidget(photo_);

    dob = CustomerForm::birthDateField(inner, [this] { startDetached(pickBirthDate(), this); });
    fields_->addWidget(dob.block);

    MyTextField::Args mail;
    mail.hintText = QStringLiteral("name@example.com");
    mail.keyboardType = TextKeyboard::email;
    mail.textInputAction = FormFocusAction::next;
    email = field(inner, QStringLiteral("customer_email"), mail);
    email.caption->setText(tx(u"الايميل", u"Email", u"E-posta"));
    fields_->addWidget(email.block);

    phones = new SupplierPhoneSection(false, {}, inner);
    phones->setObjectName(QStringLiteral("customer_phones"));
    fields_->addWidget(phones);

    address = CustomerForm::addressField(inner);
    fields_->addWidget(address.block);

    MyTextField::Args text;
    const QString nickLabel = tx(u"الكنية (NickName)", u"Nickname", u"Takma Ad");
    text.hintText = nickLabel;
    nickName = field(inner, QStringLiteral("customer_nickname"), text);
    nickName.caption->setText(nickLabel);
    fields_->addWidget(nickName.block);

    // The slot holds the allergy block's place among the fields, so rebuildAllergies() can swap
    // its content without knowing what stands above or below.
    allergySlot_ = new QWidget(inner);
    allergyLayout_ = new QVBoxLayout(allergySlot_);
    allergyLayout_->setContentsMargins(0, 0, 0, 0);
    fields_->addWidget(allergySlot_);
    rebuildAllergies();

    fields_->addWidget(CustomerForm::labeled(inner, tx(u"نوع الزبون", u"Customer Type", u"Müşteri Türü"),
                                             CustomerForm::typeDropdown(inner, customerTypeKey, [this](const QString &key) {
                                                 customerTypeKey = key;
                                             })));

    // The same arguments serve the limit field: hint, keyboard and currency suffix stay, while the
    // signed kind is dropped, since only the opening balance has a meaning with a minus.
    amount.inputKind.reset();
    maxBalance = field(inner, QStringLiteral("customer_max_balance"), amount);
    InputRule::limitDecimals(balance.input, InputRule::moneyDecimals);
    InputRule::limitDecimals(maxBalance.input, InputRule::moneyDecimals);
    maxBalance.caption->setText(tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"));
    fields_->addWidget(maxBalance.block);
    fields_->addStretch();

    // Created last, after the fields. A resize event that came earlier would find footer_ null,
    // which resizeEvent() allows for.
    footer_ = std::make_unique<CustomerForm::Footer>(this, [this] { return _handleSave(); });
    outer->addWidget(footer_->holder());
}

// Shows one of three states of the allergies controller. Loading is tested first, so an error text
// left from before does not show during a new load. Without a controller the picker appears with
// an empty list.
void AddCustomerScreen::rebuildAllergies()
{
    while (QLayoutItem *item = allergyLayout_->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both need removing. The
        // widget goes by deleteLater(), as the call may come from a signal still being handled.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto *caption = new QLabel(tx(u"نوع الحساسية", u"Allergy Type", u"Alerji Türü"), allergySlot_);
    allergyLayout_->addWidget(caption);
    AllergiesController *allergies = CustomerForm::allergies();
    if (allergies && allergies->isLoading) {
        auto *bar = new QProgressBar(allergySlot_);
        // A range of 0 to 0 makes the bar run without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        allergyLayout_->addWidget(bar);
    } else if (allergies && !allergies->error.isEmpty()) {
        auto *error = new QLabel(allergies->error, allergySlot_);
        error->setObjectName(QStringLiteral("customer_allergies_error"));
        error->setStyleSheet(QStringLiteral("color: #F75555;"));
        allergyLayout_->addWidget(error);
    } else {
        // The names chosen so far are passed to the new picker, so a reload of the list does not
        // clear the selection.
        allergyLayout_->addWidget(CustomerForm::allergyPicker(
            allergySlot_, allergies ? allergies->allergyNames() : QStringList(), selectedAllergyNames,
            [this](const QStringList &names) { selectedAllergyNames = names; }));
    }
}

void AddCustomerScreen::resizeEvent(QResizeEvent *event)
{
    // The name and balance fields stand side by side in the desktop layout and one above the other
    // otherwise. The direction is touched only when followWidth() returns true.
    if (footer_ && footer_->followWidth())
        if (auto *box = qobject_cast<QBoxLayout *>(namePair_->layout()))
            box->setDirection(footer_->isDesktopLayout() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

void AddCustomerScreen::setBusy(bool busy)
{
    busy_ = busy;
    footer_->setBusy(busy);
}

void AddCustomerScreen::showDanger(const QString &message) { AppSnackBar::danger(message, std::nullopt, window()); }

QCoro::Task<void> AddCustomerScreen::pickPhoto()
{
    // Only the path is kept here; _handleSave() reads and encodes the file.
    const std::function<void(QString)> onPicked = [this](QString file) { pickedPhoto = file; };
    co_await CustomerForm::pickPhotoInto(this, photo_, onPicked);
}

QCoro::Task<void> AddCustomerScreen::pickBirthDate()
{
    // The picked day is kept so that the next opening of the picker receives it. The save reads
    // the text of the field, not this date.
    const std::function<void(QDate)> onPicked = [this](QDate picked) { calendarDate = picked; };
    // A birth date is never after today.
    co_await CustomerForm::pickDateInto(this, dob.input, calendarDate, Clock::now().date(), onPicked);
}

// The checks that need no waiting come before setBusy(true), so their early returns leave nothing
// to undo. After it, each return either follows a setBusy(false) or finds the form already gone.
// busy_ also turns away a second save while the first one waits.
QCoro::Task<void> AddCustomerScreen::_handleSave()
{
    if (busy_ || InputRule::refuseSave(this))
        co_return;
    // Becomes null when the form is destroyed. It is tested after the waits below, because
    // resuming does not mean that this still exists.
    QPointer<AddCustomerScreen> self(this);
    // Fetched now because the success message is shown after the form has closed, when window()
    // can no longer be asked.
    QWidget *context = window();
    const QString name = customerName.input->text().trimmed();
    if (name.isEmpty()) {
        showDanger(nameRequired());
        co_return;
    }
    const QString balanceText = balance.input->text().trimmed();
    bool parsed = false;
    const double opening = balanceText.toDouble(&parsed);
    if (balanceText.isEmpty() || !parsed || !std::isfinite(opening)) {
        // A text that is there but holds no number ("-" alone) is not missing.
        showDanger(balanceText.isEmpty() ? balanceRequired() : InputRule::notANumber());
        co_return;
    }
    if (const std::optional<QString> message = PartyAmountLimit::validate(balanceText)) {
        showDanger(*message);
        co_return;
    }
    // The limit is optional: an empty field does not parse and is saved as 0 without a message.
    bool maxOk = false;
    double max = maxBalance.input->text().trimmed().toDouble(&maxOk);
    if (!maxOk || !std::isfinite(max))
        max = 0;
    const QString type = customerTypeKey.isEmpty() ? QStringLiteral("personal") : customerTypeKey;
    const QString idText = idNumber.input->text().trimmed();
    const QString mailText = email.input->text().trimmed();
    const QString dobText = dob.input->text().trimmed();
    if (const std::optional<QString> refused = CustomerForm::birthDateRefusal(dobText)) {
        // The focus moves to the date field so that the user can correct it at once.
        dob.input->setFocus(Qt::OtherFocusReason);
        showDanger(*refused);
        co_return;
    }
    const QString addressText = address.input->text().trimmed();
    setBusy(true);

    std::optional<QString> photoText;
    if (pickedPhoto) {
        try {
            photoText = CustomerForm::base64OfFile(*pickedPhoto);
        } catch (const std::exception &e) {
            // A photo that cannot be encoded does not stop the save; photoText stays empty and the
            // customer is saved without it.
            qWarning().noquote() << QStringLiteral("Customer photo encoding error: ") + QString::fromUtf8(e.what());
        }
    }

    UserSearchService *users = registered<UserSearchService>();
    std::optional<QString> userId;
    std::optional<QVariantMap> newUserRow;
    std::optional<Failure> failure;
    if (users) {
        // Three outcomes follow. A new user brings an id and a row, which travel together to the
        // controller. A taken e-mail leads to the person who has it, and then newUserRow stays
        // empty. Any other failure is kept and shown once the branches meet.
        const Result<User> built = co_await users->buildPendingNewUser(nonEmpty(addressText), nonEmpty(dobText),
                                                                       nonEmpty(mailText), nonEmpty(idText), name, photoText);
        if (built.isRight()) {
            userId = built.value().id;
            newUserRow = built.value().pendingRow;
        } else if (built.failure().kind() == Failure::Kind::EmailAlreadyExists) {
            const std::optional<User> existing = co_await users->findExistingLocalUser(mailText);
            if (!self)
                co_return;
            // The comparison ignores case and outer spaces, so "sara" and "Sara " link without a
            // question. A person stored without a name counts as different, and the user is asked.
            const QString personName = existing ? existing->name.value_or(QString()).trimmed() : QString();
            // The typed name does not become the person's: the user is told so before the link.
            if (existing && existing->id && personName.compare(name.trimmed(), Qt::CaseInsensitive) != 0) {
                const bool link = co_await confirmLinkByEmail(context, mailText, personName, name);
                if (!self)
                    co_return;
                if (!link) {
                    // A refusal leaves the form open with its input, ready for another e-mail or
                    // name.
                    setBusy(false);
                    co_return;
                }
            }
            // Without a local person who has an id there is nothing to link to, so the e-mail
            // failure stands and is reported below.
            if (existing && existing->id)
                userId = existing->id;
            else
                failure = built.failure();
        } else {
            failure = built.failure();
        }
    }
    if (!self)
        co_return;
    // This also catches a missing search service: neither an id nor a failure was set, and the
    // general message is shown.
    if (!userId || userId->isEmpty()) {
        setBusy(false);
        showDanger(failure && !failure->message().isEmpty() ? failure->message() : somethingWrong());
        co_return;
    }

    QString organizationId;
    try {
        if (AuthService *auth = registered<AuthService>())
            if (const std::optional<Roles> role = auth->getCurrentRole(); role && role->organization && role->organization->id)
                organizationId = *role->organization->id;
    } catch (const std::exception &e) {
        // An unreadable stored role leaves the id empty; the save then fails with its message.
        qWarning().noquote() << QStringLiteral("Customer pharmacy read failed: ") + QString::fromUtf8(e.what());
    }
    // An empty nickname falls back to the name, so the label built below reads "Sara (Sara)", or
    // "Sara (Susu)" when one was typed.
    const QString nick = nickName.input->text().trimmed().isEmpty() ? name : nickName.input->text().trimmed();
    NewCustomerInput input;
    // The picker works with names while the record needs ids, so they are translated here, at the
    // moment of saving.
    if (AllergiesController *allergies = CustomerForm::allergies())
        input.allergyIds = allergies->getAllergyIdsByNames(selectedAllergyNames);
    input.nickname = nick;
    input.organizationId = organizationId;
    input.newUserRow = newUserRow;
    input.phone1 = nonEmpty(phones->firstPhone()->field()->text());
    input.openingBalance = opening;
    input.maxBalanceLimit = max;
    input.phone2 = nonEmpty(phones->secondPhone()->field()->text());
    input.type = type;
    input.userId = *userId;
    // The controller can go away during the wait as well, and its messages are read afterwards, so
    // it is watched like the form.
    QPointer<CustomersController> controller = controller_;
    if (controller)
        co_await controller->addCustomerWithExistingUser(input);
    if (!self)
        co_return;
    setBusy(false);
    if (!controller)
        co_return;
    // The controller reports its outcome through these two texts, and a success message takes
    // precedence over an error.
    if (!controller->successMessage.isEmpty()) {
        const QString success = controller->successMessage;
        // Stays invalid when the controller gives no new id; open() then returns nullopt although
        // the customer was saved.
        QVariant result;
        if (controller->lastAddedCustomerId)
            result = QVariantMap{{QStringLiteral("id"), *controller->lastAddedCustomerId},
                                 {QStringLiteral("label"), name + QStringLiteral(" (") + nick + QStringLiteral(")")}};
        // The success text was copied and context fetched beforehand, so nothing after this call
        // needs the form.
        ModalLayer::close(this, result);
        AppSnackBar::success(success, std::nullopt, context);
    } else if (!controller->errorMessage.isEmpty()) {
        // The dialog stays open with its input, so the user can correct it and save again.
        showDanger(controller->errorMessage);
    }
}

// The texts are taken by value: a coroutine keeps its own copies of them while the dialog is open,
// whatever happens to the caller's strings.
QCoro::Task<bool> AddCustomerScreen::askLinkByEmail(QWidget *context, QString email, QString personName, QString typedName)
{
    ConfirmDialogArgs args;
    // The three values go in through one arg() call, which replaces the places in a single pass.
    // With chained calls, a typed name that contains "%2" would itself be filled in.
    args.message = tx(u"البريد %1 مسجّل باسم %2. سيُربط الزبون بـ %2، ويبقى «%3» كنيةً فقط. هل تربطه؟",
                      u"The e-mail %1 already belongs to %2. The customer will be linked to %2, and \"%3\" kept only as "
                      u"the nickname. Link to %2?",
                      u"%1 e-postası zaten %2 adına kayıtlı. Müşteri %2 ile bağlanacak ve \"%3\" yalnızca takma ad olarak "
                      u"kalacak. %2 ile bağlansın mı?")
                       .arg(email, personName, typedName);
    args.confirmText = tx(u"اربط", u"Link", u"Bağla");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    co_return co_await AppConfirmDialog::show(context, ConfirmKind::info,
                                              tx(u"شخص مسجّل بهذا البريد", u"A person has this e-mail", u"Bu e-posta bir kişiye ait"),
                                              args);
}
