/*
 * Adds an employee from an account found by search or from details typed into the form. selected_
 * decides which: when it is set, the personal fields are filled and locked, otherwise they are
 * open for a new person. A save validates the form, resolves the person to a user id and only then
 * adds the employee with phones and amounts. Both of those steps are awaited, so saving_ holds off
 * a second save or a clear in the meantime, and a QPointer tells whether the dialog still exists
 * afterwards.
 */
#include "views/employees/screens/add_employee_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/utils/detach.h"
#include "core/utils/party_amount_limit.h"
#include "core/utils/responsive.h"
#include "core/utils/validators.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/phone_input_separated.h"
#include "core/widgets/field_message_line.h"
#include "services/auth/auth_service.h"
#include "services/users/user_search_service.h"
#include "views/customers/widgets/user_search_field.h"
#include "views/employees/widgets/employee_form_parts.h"
#include "views/suppliers/widgets/supplier_phone_section.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Gives null when there is no registry or it holds no T; callers check for null before use.
template <typename T>
T *fromRegistry()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<T>())
        return nullptr;
    return &Registry::instance().get<T>();
}

// Shown when validation fails, and also as the fallback when adding fails without an error text
// from the controller.
QString fillRequired()
{
    return tx(u"يرجى ملء كافة الحقول الإجبارية (الاسم، الهوية، الهاتف...)", u"Please fill all required fields (name, ID, phone...)",
              u"Lütfen tüm zorunlu alanları doldurun (ad, kimlik, telefon...)");
}

QString addEmployeeTitle() { return tx(u"إضافة موظف", u"Add Employee", u"Çalışan Ekle"); }

// Turns blank input into "no value" for the user lookup: "   " gives nullopt and " 12 " gives
// "12".
std::optional<QString> nonEmpty(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The trimmed text as a number; 0 when it is empty or not a number.
double numberOrZero(const QString &text) { return EmployeeForm::numberOrNone(text).value_or(0); }

// No message both clears and hides the label, so one call serves to show an error and to take it
// away.
void showMessage(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// Takes the arguments by value, so build() can reuse one Args object for several fields and change
// only the hint or input kind in between.
CustomerForm::Field labelledField(QWidget *parent, const QString &objectName, const QString &label, MyTextField::Args args,
                                  std::function<std::optional<QString>(const QString &)> validator = {})
{
    CustomerForm::Field f = CustomerForm::field(parent, objectName, std::move(args), std::move(validator));
    f.caption->setText(label);
    return f;
}

// Gives the blocks equal width, aligned at the top. The layout is returned so that build() can
// keep it in rows_, where arrange() switches its direction.
QBoxLayout *row(QVBoxLayout *column, QList<QWidget *> blocks)
{
    auto *line = new QBoxLayout(QBoxLayout::LeftToRight);
    line->setSpacing(12);
    for (QWidget *b : blocks)
        line->addWidget(b, 1, Qt::AlignTop);
    column->addLayout(line);
    return line;
}

} // namespace

// build() has to come before the connection and render(), since render() uses the widgets it
// creates. Each change the controller reports only refreshes visibility and locking; typed text is
// left alone.
AddEmployeeScreen::AddEmployeeScreen(QWidget *parent) : QWidget(parent), controller_(fromRegistry<EmployeesController>())
{
    setObjectName(QStringLiteral("add_employee_screen"));
    build();
    if (AuthController *auth = fromRegistry<AuthController>())
        auth->getCurrentUser();
    if (controller_)
        connect(controller_, &EmployeesController::changed, this, [this] { render(); });
    render();
}

QCoro::Task<void> AddEmployeeScreen::open(QWidget *context)
{
    co_await CustomerForm::openDialog(context, new AddEmployeeScreen, false);
}

void AddEmployeeScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    QVBoxLayout *column = EmployeeForm::dialogColumn(this, outer, addEmployeeTitle());
    QWidget *inner = column->parentWidget();

    // Made before the search field, whose constructor takes it, and kept as a member so that
    // clear() can empty the query.
    userSearchController = new QLineEdit;
    userSearch = new UserSearchField([this](const User &user) { _onUserSelected(user); }, userSearchController, inner);
    column->addWidget(userSearch);

    hint_ = new QLabel(tx(u"ابحث لربط شخص موجود في النظام، أو املأ الحقول لإنشاء مستخدم جديد",
                          u"Search to attach someone already in the system, or fill the fields to create a new user",
                          u"Sistemde kayıtlı birini eklemek için arayın veya yeni kullanıcı oluşturmak için alanları doldurun"),
                       inner);
    hint_->setObjectName(QStringLiteral("add_employee_hint"));
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: #8A8A8A; font-size: 12px;"));
    column->addWidget(hint_);
    ownerNote_ = new QLabel(tx(u"بيانات المستخدم يعدّلها صاحبها فقط", u"User details can only be edited by the person they belong to",
                               u"Kullanıcı bilgilerini yalnızca sahibi düzenleyebilir"),
                            inner);
    ownerNote_->setObjectName(QStringLiteral("add_employee_owner_note"));
    ownerNote_->setWordWrap(true);
    column->addWidget(ownerNote_);
    selectedBox_ = new QWidget(inner);
    selectedBox_->setObjectName(QStringLiteral("add_employee_selected"));
    selectedBox_->setAttribute(Qt::WA_StyledBackground, true);
    selectedBox_->setStyleSheet(
        QStringLiteral("#add_employee_selected { background: #E8F8EE; border: 1px solid #07BD74; border-radius: 8px; }"));
    auto *selectedRow = new QHBoxLayout(selectedBox_);
    auto *check = new QLabel(QStringLiteral("✔"), selectedBox_);
    check->setStyleSheet(QStringLiteral("color: #07BD74;"));
    selectedRow->addWidget(check);
    selectedName_ = new QLabel(selectedBox_);
    selectedName_->setObjectName(QStringLiteral("add_employee_selected_name"));
    markShowsData(selectedName_);
    selectedRow->addWidget(selectedName_, 1);
    auto *clearButton = new QPushButton(tx(u"مسح", u"Clear", u"Temizle"), selectedBox_);
    clearButton->setObjectName(QStringLiteral("add_employee_clear"));
    connect(clearButton, &QPushButton::clicked, this, [this] { clear(); });
    selectedRow->addWidget(clearButton);
    column->addWidget(selectedBox_);

    MyTextField::Args number;
    number.keyboardType = TextKeyboard::number;
    const QString idLabel = tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası");
    number.hintText = idLabel;
    idNumberController = labelledField(inner, QStringLiteral("employee_id_number"), idLabel, number,
                                       [](const QString &t) { return validateNineDigitIdNumber(t); });
    // Typing stops at nine characters, the length the validator asks for, so only a number that is
    // too short or has wrong characters is left for it to refuse.
    idNumberController.input->setMaxLength(9);
    MyTextField::Args text;
    const QString nameLabel = tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı");
    text.hintText = nameLabel;
    nameEmployeeController = labelledField(inner, QStringLiteral("employee_name"), nameLabel, text,
                                           [](const QString &t) { return EmployeeForm::validateName(t); });
    rows_ << row(column, {idNumberController.block, nameEmployeeController.block});

    MyTextField::Args mail;
    mail.keyboardType = TextKeyboard::email;
    const QString mailLabel = tx(u"ايميل الموظف", u"Employee Email", u"Çalışan E-posta");
    mail.hintText = mailLabel;
    emailEmployeeController = labelledField(inner, QStringLiteral("employee_email"), mailLabel, mail,
                                            [](const QString &t) { return validateEmail(t); });
    // The first callback picks a photo and the second forgets it. photo_ is read through this when
    // the callback runs, by which time the assignment is done. pickedPhoto holds the chosen file,
    // which is encoded only on save.
    photo_ = CustomerForm::photoField(inner, [this] {
        const std::function<void(QString)> onPicked = [this](QString file) { pickedPhoto = file; };
        startDetached(CustomerForm::pickPhotoInto(this, photo_, onPicked), this);
    }, [this] { pickedPhoto.reset(); });
    photo_->setObjectName(QStringLiteral("employee_photo"));
    rows_ << row(column, {emailEmployeeController.block, photo_});

    phones = new SupplierPhoneSection(true, {}, inner);
    phones->setObjectName(QStringLiteral("employee_phones"));
    column->addWidget(phones);
    secondPhoneMessage_ = new FieldMessageLine(inner);
    secondPhoneMessage_->setObjectName(QStringLiteral("employee_phone2_message"));
    secondPhoneMessage_->setStyleSheet(QStringLiteral("color: #F75555;"));
    secondPhoneMessage_->hide();
    column->addWidget(secondPhoneMessage_);
    // Checks the second phone while it is being typed; an empty one is fine because it is
    // optional. textEdited fires for the user's typing only, so clearing the field from code does
    // not update the message and clear() hides it itself.
    connect(phones->secondPhone()->field(), &QLineEdit::textEdited, this, [this](const QString &t) {
        showMessage(secondPhoneMessage_, t.trimmed().isEmpty() ? std::nullopt : validatePhoneNumber(t));
    });

    const QString addressLabel = tx(u"عنوان الموظف", u"Employee address", u"Çalışan adresi");
    // The same arguments as for the name field, with a new hint; the name field already has its
    // own copy.
    text.hintText = addressLabel;
    addressEmployeeController = labelledField(inner, QStringLiteral("employee_address"), addressLabel, text);
    // The empty widget takes the second half of the row, so the address is as wide as the fields
    // above it on desktop.
    rows_ << row(column, {addressEmployeeController.block, new QWidget(inner)});

    auto *heading = new QLabel(tx(u"تفاصيل الموظف", u"Employee Details", u"Çalışan detayları"), inner);
    QFont hf = heading->font();
    hf.setPixelSize(16);
    hf.setWeight(QFont::DemiBold);
    heading->setFont(hf);
    column->addWidget(heading);

    MyTextField::Args amount;
    amount.keyboardType = TextKeyboard::number;
    // Money takes a decimal point; a minus is refused with its reason, except in the opening balance,
    // which is kept with its sign as the employee's balance.
    amount.inputKind = InputKind::amount;
    amount.suffixText = CurrencyHelper::suffixText().value_or(QString());
    amount.hintText = tx(u"أدخل قيمة الراتب", u"Enter salary amount", u"Maaş tutarı girin");
    salaryController = labelledField(inner, QStringLiteral("employee_salary"), tx(u"مبلغ الراتب", u"Salary Amount", u"Maaş Tutarı"),
                                     amount);
    amount.hintText = tx(u"أدخل الرصيد", u"Enter balance", u"Bakiye girin");
    // Only the opening balance accepts a sign. The kind is set back below before the maximum
    // balance is made, because all three fields share this one object.
    amount.inputKind = InputKind::signedAmount;
    balanceController = labelledField(inner, QStringLiteral("employee_balance"), tx(u"الرصيد", u"Balance", u"Bakiye"), amount,
                                      [](const QString &t) { return PartyAmountLimit::validate(t); });
    amount.inputKind = InputKind::amount;
    amount.hintText = tx(u"أدخل الحد الأعلى للرصيد", u"Enter max balance", u"Maksimum bakiye girin");
    maxBalanceController = labelledField(inner, QStringLiteral("employee_max_balance"),
                                         tx(u"الحد الاقصى الرصيد", u"Maximum balance", u"Maksimum Bakiye"), amount);
    // Runs once the three fields exist and gives them the same limit on decimals.
    for (MyTextField *money : {salaryController.input, balanceController.input, maxBalanceController.input})
        InputRule::limitDecimals(money, InputRule::moneyDecimals);
    rows_ << row(column, {salaryController.block, balanceController.block, maxBalanceController.block});
    column->addStretch();

    FormActionButtons::Args buttons;
    buttons.primaryLabel = tx(u"حفظ", u"Save", u"Kaydet");
    buttons.cancelLabel = tx(u"إلغاء", u"Cancel", u"İptal");
    // The button gets the task of save() itself, so it can follow the save to its end and not just
    // its start.
    buttons.onPrimaryTask = [this] { return save(); };
    buttons.onCancel = [this] { ModalLayer::close(this); };
    buttons_ = new FormActionButtons(buttons, this);
    buttons_->setObjectName(QStringLiteral("add_employee_actions"));
    outer->addWidget(buttons_);
    // Has to come last, when rows_ holds every row whose direction it sets.
    arrange();
}

// Places the fields of each row side by side on desktop and one below the other otherwise. Only
// directions change, so the inputs keep their text and focus.
void AddEmployeeScreen::arrange()
{
    desktop_ = Responsive::isDesktop(this);
    for (QBoxLayout *line : rows_)
        line->setDirection(desktop_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// desktop_ remembers the layout in use, so the rows are touched only when the window crosses the
// limit.
void AddEmployeeScreen::resizeEvent(QResizeEvent *event)
{
    if (Responsive::isDesktop(this) != desktop_)
        arrange();
    QWidget::resizeEvent(event);
}

// Brings the widgets in line with selected_. The search hint and the photo field are for a new
// person; the owner note and the selected box are for a found one. Phones, salary and balances
// stay editable in both cases, since they are sent for the employee and not taken from the
// account.
void AddEmployeeScreen::render()
{
    const bool chosen = selected_.has_value();
    hint_->setVisible(!chosen);
    ownerNote_->setVisible(chosen);
    selectedBox_->setVisible(chosen);
    if (chosen)
        selectedName_->setText(tx(u"تم اختيار المستخدم: ", u"User selected: ", u"Kullanıcı seçildi: ") +
                               selected_->name.value_or(QString()));
    // Read-only and not disabled, so the values of the found person can still be selected and
    // copied.
    for (const CustomerForm::Field *f : {&idNumberController, &nameEmployeeController, &emailEmployeeController,
                                          &addressEmployeeController})
        f->input->setReadOnly(chosen);
    photo_->setVisible(!chosen);
}

// Copies the found account into the form; a value it lacks leaves its field empty. Both phones are
// emptied, so numbers typed earlier for someone else are not sent with this person. A photo picked
// earlier may remain, but save() ignores it while selected_ is set.
void AddEmployeeScreen::_onUserSelected(const User &user)
{
    selected_ = user;
    nameEmployeeController.input->setText(user.name.value_or(QString()));
    idNumberController.input->setText(user.idNumber.value_or(QString()));
    emailEmployeeController.input->setText(user.email.value_or(QString()));
    phones->firstPhone()->field()->clear();
    phones->secondPhone()->field()->clear();
    // The birth date has no input in the form. It is carried as ISO text, or as an empty string
    // when missing or invalid, which nonEmpty() later passes on as no value.
    bodEmployeeController = user.birthDate && user.birthDate->isValid() ? user.birthDate->toString(Qt::ISODateWithMs) : QString();
    addressEmployeeController.input->setText(user.address.value_or(QString()));
    render();
}

// Returns the form to a blank new person, amounts included. Refused during a save, because save()
// still reads the phones and amounts after its first wait and would otherwise send emptied fields.
void AddEmployeeScreen::clear()
{
    if (saving_)
        return;
    selected_.reset();
    userSearchController->clear();
    for (const CustomerForm::Field *f : {&idNumberController, &nameEmployeeController, &emailEmployeeController,
                                          &addressEmployeeController, &salaryController, &balanceController,
                                          &maxBalanceController}) {
        f->input->clear();
        f->message->hide();
    }
    phones->firstPhone()->field()->clear();
    phones->secondPhone()->field()->clear();
    secondPhoneMessage_->hide();
    bodEmployeeController.clear();
    // The stored file and the one shown in the field are separate, so both have to be reset.
    pickedPhoto.reset();
    photo_->setFile(std::nullopt);
    photo_->setRequired(false);
    render();
}

// Runs every check even after one has failed, so all the messages appear at once. Address, salary
// and maximum balance are not checked here.
bool AddEmployeeScreen::validateForm()
{
    bool ok = true;
    const auto check = [&ok](const CustomerForm::Field &f, const std::optional<QString> &message) {
        showMessage(f.message, message);
        // message is tested after it has been shown, and ok can only go from true to false, so a
        // later field that passes does not undo an earlier failure.
        ok = ok && !message;
    };
    check(idNumberController, validateNineDigitIdNumber(idNumberController.input->text()));
    check(nameEmployeeController, EmployeeForm::validateName(nameEmployeeController.input->text()));
    check(emailEmployeeController, validateEmail(emailEmployeeController.input->text()));
    check(balanceController, PartyAmountLimit::validate(balanceController.input->text()));
    // A true result from phones->validate() counts as a failure here. The call stands before ok on
    // purpose: the other way round, an earlier error would skip it and the phone messages would
    // not appear.
    ok = !phones->validate() && ok;
    // The second phone's message does not stop the save.
    const QString second = phones->secondPhone()->field()->text();
    showMessage(secondPhoneMessage_, second.trimmed().isEmpty() ? std::nullopt : validatePhoneNumber(second));
    return ok;
}

// Keeps the flag that save() and clear() test in step with the busy state of the buttons.
void AddEmployeeScreen::setSaving(bool saving)
{
    saving_ = saving;
    buttons_->setBusy(saving);
}

// Turns the form into a user for the employee row. Blank fields are passed as no value, and
// selected_ goes along so that the service can tell a found person from a new one. Gives nullopt
// when the service is not registered or reports a failure.
QCoro::Task<std::optional<ResolvedUser>> AddEmployeeScreen::_resolveUser(std::optional<QString> photo)
{
    QPointer<AddEmployeeScreen> self(this);
    UserSearchService *users = fromRegistry<UserSearchService>();
    if (!users)
        co_return std::nullopt;
    const Result<ResolvedUser> resolved = co_await users->resolveUserForDependentRow(
        nonEmpty(addressEmployeeController.input->text()), nonEmpty(bodEmployeeController),
        nonEmpty(emailEmployeeController.input->text()), nonEmpty(idNumberController.input->text()),
        nonEmpty(nameEmployeeController.input->text()), photo, selected_);
    if (!resolved.isRight()) {
        const QString message = resolved.failure().message();
        // The dialog may have been closed during the wait, and window() must not be called on a
        // deleted screen, so the message is then left out.
        if (self)
            AppSnackBar::danger(message.isEmpty() ? tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti") : message,
                                std::nullopt, window());
        co_return std::nullopt;
    }
    co_return resolved.value();
}

QCoro::Task<void> AddEmployeeScreen::save()
{
    // saving_ is tested first, so a second call during a save ends here without any message.
    if (saving_ || InputRule::refuseSave(this))
        co_return;
    QPointer<AddEmployeeScreen> self(this);
    // Taken now because the success message is shown after this screen has closed and needs a
    // window that is still there.
    QWidget *context = window();
    // The photo is optional (the save goes on without one): it is never marked required.
    if (!validateForm()) {
        AppSnackBar::danger(fillRequired(), std::nullopt, context);
        co_return;
    }
    setSaving(true);
    std::optional<QString> photoText;
    // A photo is sent only for a new person. If the file cannot be encoded, the error is logged
    // and photoText stays empty, so the save goes on without it.
    if (pickedPhoto && !selected_) {
        try {
            photoText = CustomerForm::base64OfFile(*pickedPhoto);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Employee photo encoding error: ") + QString::fromUtf8(e.what());
        }
    }
    const std::optional<ResolvedUser> resolved = co_await _resolveUser(photoText);
    // Nothing of this screen may be touched if it was deleted during the wait, not even to release
    // the buttons.
    if (!self)
        co_return;
    // The buttons are released so that the user can correct the form and try again; a failure from
    // the service has already been reported in _resolveUser().
    if (!resolved) {
        setSaving(false);
        co_return;
    }
    const QString organizationId = EmployeeForm::currentRoleOrganizationId();
    // Becomes null if the controller is destroyed during the wait below, which is why it is tested
    // again before its messages are read.
    QPointer<EmployeesController> controller = controller_;
    bool added = false;
    // Without a controller added stays false and the failure branch at the end runs. Blank amounts
    // are sent as 0, so an empty salary field means a salary of 0.
    if (controller)
        added = co_await controller->addEmployeeWithExistingUser(
            organizationId, resolved->pendingUsersRow, phones->firstPhone()->field()->text().trimmed(),
            phones->secondPhone()->field()->text().trimmed(), resolved->userId, numberOrZero(balanceController.input->text()),
            numberOrZero(maxBalanceController.input->text()), numberOrZero(salaryController.input->text()));
    if (!self)
        co_return;
    setSaving(false);
    if (added) {
        // The text is copied before the dialog closes. The form's title serves as the message when
        // the controller has none.
        const QString message = controller && !controller->successMessage.isEmpty() ? controller->successMessage : addEmployeeTitle();
        ModalLayer::close(this);
        AppSnackBar::success(message, std::nullopt, context);
        co_return;
    }
    // On failure the dialog stays open with everything typed still in it, and the controller's own
    // error is preferred over the general text.
    const QString error = controller ? controller->errorMessage : QString();
    AppSnackBar::danger(error.isEmpty() ? fillRequired() : error, std::nullopt, context);
}
