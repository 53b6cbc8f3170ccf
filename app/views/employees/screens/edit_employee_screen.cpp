/*
 * Builds the form from a copy of one employee and turns what was typed into at most two controller
 * calls. The constructor sets the active flag and calls build(), which fills the fields, locks the
 * account ones unless the employee is the acting user, and leaves the status line and the button
 * row to their own render methods. The save coroutine runs the checks, asks for confirmation when
 * the change suspends or renames, sends the update, and then changes the status if it differs from
 * the stored one. The coroutine can outlive the form, so it keeps guarded pointers and tests them
 * after its awaits. The stored employee is never modified here, so it stays the baseline for
 * spotting a rename, a status change or an untouched ID number.
 */
#include "views/employees/screens/edit_employee_screen.h"

#include "bindings/registry.h"
#include "controllers/employees/employees_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/utils/validators.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/modal_layer.h"
#include "views/employees/widgets/employee_form_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Tests for the instance and then for the registration before asking for the controller, and gives
// null when either is absent. The form still opens then, so code using the result has to test it
// first.
EmployeesController *controllerFromRegistry()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<EmployeesController>())
        return nullptr;
    return &Registry::instance().get<EmployeesController>();
}

// An absent value and an empty one look the same after this, which suits text boxes and
// comparisons with their content.
QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

// An employee counts as active when the suspension value is absent or an empty string; any other
// text means suspended, whatever it says.
bool activeIn(const EmployeeModel &e) { return !e.suspendedAt || e.suspendedAt->isEmpty(); }

// The label doubles as the hint unless the caller set one, as the money fields do with "0.00".
// Leaving out the validator passes an empty function, so the field gets no rule from here.
CustomerForm::Field labelled(QWidget *parent, const char *objectName, const QString &label, MyTextField::Args args,
                             bool readOnly, std::function<std::optional<QString>(const QString &)> validator = {})
{
    if (args.hintText.isEmpty())
        args.hintText = label;
    args.readOnly = readOnly;
    CustomerForm::Field f = CustomerForm::field(parent, QString::fromLatin1(objectName), std::move(args), std::move(validator));
    f.caption->setText(label);
    return f;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(40);
    return b;
}

} // namespace

// The active flag must be set before build(), which reads it for the switch and the status text.
// The signal connection comes last because renderButtons() needs the row that build() creates.
EditEmployeeScreen::EditEmployeeScreen(EmployeeWithUser employee, QWidget *parent)
    : QWidget(parent), employee_(std::move(employee)), controller_(controllerFromRegistry())
{
    setObjectName(QStringLiteral("edit_employee_screen"));
    _isEmployeeActive = activeIn(employee_.employee);
    build();
    if (controller_)
        connect(controller_, &EmployeesController::changed, this, [this] { renderButtons(); });
}

QCoro::Task<void> EditEmployeeScreen::open(QWidget *context, EmployeeWithUser employee)
{
    co_await CustomerForm::openDialog(context, new EditEmployeeScreen(std::move(employee)), true);
}

// Takes the shortest digits that read back as the same double, then adds ".0" only to plain whole
// numbers. 0.5 stays "0.5", 1500 becomes "1500.0", and text with an exponent, "inf" or "nan" is
// left alone, since a suffix would spoil it.
QString EditEmployeeScreen::decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

// The employee's user id must be present and not empty before it is compared. Without that test,
// an employee with an empty id would match a session with no acting user, because the missing
// acting id is read as an empty string.
bool EditEmployeeScreen::_canEditUserFields() const
{
    const QString acting = SessionContext::actingUserId().value_or(QString());
    return employee_.user.id && !employee_.user.id->isEmpty() && *employee_.user.id == acting;
}

void EditEmployeeScreen::build()
{
    // Read once here, so the read-only state of the fields is fixed for the life of the form; the
    // save path asks _canEditUserFields() again.
    const bool own = _canEditUserFields();
    auto *outer = new QVBoxLayout(this);
    QVBoxLayout *column = EmployeeForm::dialogColumn(this, outer, tx(u"تعديل الموظف", u"Edit Employee", u"Çalışanı Düzenle"));
    // The fields are made as children of the widget that carries the column, not of the form
    // itself.
    QWidget *inner = column->parentWidget();

    const User &u = employee_.user;
    const EmployeeModel &e = employee_.employee;
    MyTextField::Args text;
    nameController = labelled(inner, "edit_employee_name", tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), text, !own,
                              [](const QString &t) { return EmployeeForm::validateName(t); });
    nameController.input->setText(textOf(u.name));
    MyTextField::Args mail;
    mail.keyboardType = TextKeyboard::email;
    emailController = labelled(inner, "edit_employee_email", tx(u"ايميل الموظف", u"Employee Email", u"Çalışan E-posta"), mail, !own);
    emailController.input->setText(textOf(u.email));
    MyTextField::Args number;
    number.keyboardType = TextKeyboard::number;
    idNumberController = labelled(inner, "edit_employee_id_number", tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), number,
                                  !own, [](const QString &t) { return validateNineDigitIdNumber(t); });
    // No cut to nine characters: a stored number of another length is shown whole, and kept unless edited.
    idNumberController.input->setText(textOf(u.idNumber));
    MyTextField::Args phone;
    phone.keyboardType = TextKeyboard::phone;
    phone1Controller = labelled(inner, "edit_employee_phone1", tx(u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"), phone,
                                false, [](const QString &t) { return validatePhoneNumber(t, true); });
    phone1Controller.input->setText(textOf(e.phoneNum1));
    phone2Controller = labelled(inner, "edit_employee_phone2", tx(u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"), phone,
                                false);
    phone2Controller.input->setText(textOf(e.phoneNum2));
    dobController = labelled(inner, "edit_employee_dob", tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), text, !own);
    // A birth date is a day: the stored midnight is no part of it.
    dobController.input->setText(u.birthDate && u.birthDate->isValid() ? u.birthDate->date().toString(Qt::ISODate) : QString());
    addressController = labelled(inner, "edit_employee_address", tx(u"العنوان", u"Address", u"Adres"), text, !own);
    addressController.input->setText(textOf(u.address));
    MyTextField::Args amount;
    amount.hintText = QStringLiteral("0.00");
    amount.keyboardType = TextKeyboard::decimal;
    amount.suffixText = CurrencyHelper::suffixText().value_or(QString());
    salaryController = labelled(inner, "edit_employee_salary", tx(u"مبلغ الراتب", u"Salary Amount", u"Maaş Tutarı"), amount, false);
    salaryController.input->setText(decimalText(e.salaryAmount));
    maxBalanceController = labelled(inner, "edit_employee_max_balance",
                                    tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"), amount, false);
    maxBalanceController.input->setText(decimalText(e.maxBalanceLimit));
    for (MyTextField *money : {salaryController.input, maxBalanceController.input})
        InputRule::limitDecimals(money, InputRule::moneyDecimals);
    // The person's own account details stand together; for someone else's account they stand in the
    // faint box under the note that says why they are locked, and the pharmacy's figures, which may
    // change, stand outside it.
    QVBoxLayout *accountColumn = column;
    if (!own) {
        // The fields were created with the inner widget as parent; adding them to this box's
        // layout below moves them into the box, so they are drawn on top of its background.
        auto *box = new QFrame(inner);
        box->setObjectName(QStringLiteral("edit_employee_account_box"));
        box->setStyleSheet(QStringLiteral("#edit_employee_account_box { background: rgba(128,128,128,25); border-radius: 8px; }"));
        accountColumn = new QVBoxLayout(box);
        accountColumn->setContentsMargins(8, 8, 8, 8);
        auto *note = new QLabel(tx(u"بيانات المستخدم يعدّلها صاحبها فقط", u"User details can only be edited by the person they belong to",
                                   u"Kullanıcı bilgilerini yalnızca sahibi düzenleyebilir"),
                                box);
        note->setObjectName(QStringLiteral("edit_employee_owner_note"));
        note->setWordWrap(true);
        accountColumn->addWidget(note);
        column->addWidget(box);
    }
    // These two lists decide the order on screen, not the order of creation above: birth date and
    // address are created after the phones but shown before them. A new field must be added to one
    // of the lists to be laid out.
    for (const CustomerForm::Field *f : {&nameController, &emailController, &idNumberController, &dobController, &addressController})
        accountColumn->addWidget(f->block);
    for (const CustomerForm::Field *f : {&phone1Controller, &phone2Controller, &salaryController, &maxBalanceController})
        column->addWidget(f->block);

    auto *statusRow = new QHBoxLayout;
    statusLabel_ = new QLabel(inner);
    statusLabel_->setObjectName(QStringLiteral("edit_employee_status_label"));
    statusRow->addWidget(statusLabel_, 1);
    statusSwitch = new AppSwitch(inner);
    statusSwitch->setObjectName(QStringLiteral("edit_employee_status"));
    // Set before the connection below, so the initial state does not run the handler; the
    // renderStatus() call after the layout paints the first state instead.
    statusSwitch->setChecked(_isEmployeeActive);
    // Flipping the switch changes only the local flag and the display. Nothing reaches the
    // controller until the form is saved.
    connect(statusSwitch, &QCheckBox::toggled, this, [this](bool on) {
        _isEmployeeActive = on;
        renderStatus();
    });
    statusRow->addWidget(statusSwitch);
    column->addLayout(statusRow);
    column->addStretch();
    renderStatus();

    // The buttons go into the outer layout rather than the column, so they stay separate from the
    // fields. The first renderButtons() call always fills the row, because the remembered mode
    // starts at -1 and matches neither 0 nor 1.
    buttonsHolder_ = new QWidget(this);
    buttonsRow_ = new QHBoxLayout(buttonsHolder_);
    buttonsRow_->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(buttonsHolder_);
    renderButtons();
}

// Recomputes text and colours together from the active flag, so it has to run after each change of
// that flag. The green depends on the theme at the moment of the call; the red is the same in both
// themes.
void EditEmployeeScreen::renderStatus()
{
    const QColor green = QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
    statusLabel_->setText(_isEmployeeActive ? tx(u"نشط", u"Active", u"Aktif") : tx(u"غير نشط", u"Inactive", u"Aktif Değil"));
    statusLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(_isEmployeeActive ? green.name() : QStringLiteral("#F75555")));
    statusSwitch->setActiveColor(green);
    // Off: a red knob on a faint red track.
    const QColor red = QColor::fromRgba(0xFFF75555);
    QColor faintRed = red;
    faintRed.setAlphaF(0.2);
    statusSwitch->setInactiveColors(faintRed, red);
}

// Rebuilds the row only when the window crosses between narrow and desktop, which makes it cheap
// to call on every resize and controller signal. Going from desktop to narrow, for example,
// compares 0 with a remembered 1 and replaces both buttons.
void EditEmployeeScreen::renderButtons()
{
    const int desktop = Responsive::isDesktop(this) ? 1 : 0;
    if (desktop == buttonsDesktop_)
        return;
    buttonsDesktop_ = desktop;
    // A layout does not own the widgets in it, so the item and its button are released separately.
    // The button goes through deleteLater() so that it is not destroyed in the middle of handling
    // its own event. The stretch of the desktop row has no widget, hence the test.
    while (QLayoutItem *item = buttonsRow_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QPushButton *cancel = button(tx(u"إلغاء", u"Cancel", u"İptal"), "edit_employee_cancel", buttonsHolder_);
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    // The narrow window's button is "Update" in every language.
    QPushButton *save = button(desktop ? tx(u"حفظ", u"Save", u"Kaydet") : QStringLiteral("Update"), "edit_employee_save",
                               buttonsHolder_);
    // A clicked handler cannot await, so the save coroutine is started detached with the form as
    // its context.
    connect(save, &QPushButton::clicked, this, [this] { startDetached(_updateEmployee(), this); });
    // Desktop puts two fixed-width buttons at the trailing end, cancel first; the narrow row
    // shares its width equally and puts save first.
    if (desktop) {
        cancel->setFixedWidth(120);
        save->setFixedWidth(120);
        buttonsRow_->addStretch();
        buttonsRow_->addWidget(cancel);
        buttonsRow_->addWidget(save);
    } else {
        buttonsRow_->addWidget(save, 1);
        buttonsRow_->addWidget(cancel, 1);
    }
}

void EditEmployeeScreen::resizeEvent(QResizeEvent *event)
{
    renderButtons();
    QWidget::resizeEvent(event);
}

// Checks in a fixed order and stops at the first message: name, then e-mail and ID number, then
// the first phone. E-mail and ID number are skipped for someone else's account, where the user
// could not correct them.
std::optional<QString> EditEmployeeScreen::_checkError() const
{
    if (std::optional<QString> m = EmployeeForm::validateName(nameController.input->text()))
        return m;
    if (_canEditUserFields()) {
        if (std::optional<QString> m = validateEmail(emailController.input->text()))
            return m;
        // The number as stored stands; one the user wrote is checked.
        const QString id = idNumberController.input->text();
        // With "12345" stored, leaving the field alone passes although it is not nine digits long,
        // while changing it to "1234" sends it through the rule.
        if (std::optional<QString> m = id == textOf(employee_.user.idNumber) ? std::nullopt : validateNineDigitIdNumber(id))
            return m;
    }
    return validatePhoneNumber(phone1Controller.input->text(), true);
}

QCoro::Task<void> EditEmployeeScreen::_updateEmployee()
{
    if (InputRule::refuseSave(this))
        co_return;
    // The form may be gone after any await below, so this pointer tells whether members can still
    // be used. The window is taken now because the messages after closing need a place to appear.
    QPointer<EditEmployeeScreen> self(this);
    QWidget *context = window();
    if (const std::optional<QString> error = _checkError()) {
        AppSnackBar::danger(*error, std::nullopt, context);
        co_return;
    }
    // Compared with the stored state, not the last switch position, so flipping the switch off and
    // on again counts as no change. Only going from active to inactive asks for confirmation;
    // reactivating does not.
    const bool wasActive = activeIn(employee_.employee);
    const bool suspends = wasActive && !_isEmployeeActive;
    // Both names are trimmed before the comparison, so a stored "Sam" and a typed "Sam " are not
    // treated as a rename.
    const QString storedName = textOf(employee_.user.name).trimmed();
    const QString newName = nameController.input->text().trimmed();
    const bool renames = _canEditUserFields() && newName != storedName;
    if (suspends || renames) {
        // One dialog covers both cases: the before and after names appear only for a rename, and
        // when both apply the two warnings stand on separate lines.
        ConfirmDialogArgs args;
        if (renames)
            args.details = {{tx(u"قبل", u"Before", u"Önce"), storedName}, {tx(u"بعد", u"After", u"Sonra"), newName}};
        QStringList warnings;
        if (suspends)
            warnings << tx(u"الحفظ سيوقف حساب هذا الموظف.", u"Saving will deactivate this employee account.",
                           u"Kaydetmek bu çalışanın hesabını devre dışı bırakacak.");
        if (renames)
            warnings << tx(u"تغيير الاسم سيغيّر اسم دخول هذا المستخدم في كل الصيدليات المرتبطة به.",
                           u"Renaming will change this user login name in every pharmacy linked to them.",
                           u"Adı değiştirmek, bu kullanıcının bağlı tüm eczanelerdeki giriş adını değiştirir.");
        args.warningNote = warnings.join(QLatin1Char('\n'));
        const QString title = tx(u"تعديل الموظف", u"Edit Employee", u"Çalışanı Düzenle");
        const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, args);
        // Declining ends the save with nothing sent. The second test covers a form destroyed while
        // the dialog was open.
        if (!confirmed || !self)
            co_return;
    }
    QPointer<EmployeesController> controller = controller_;
    if (!controller)
        co_return;
    const QString employeeId = employee_.employee.id.value_or(QString());
    // Most arguments are strings in an order unlike the one on screen, so two swapped ones would
    // still compile; check them against the controller's declaration when changing this call.
    // Locked account fields are sent too, with the text they were loaded with.
    const bool ok = co_await controller->updateEmployee(
        addressController.input->text(), dobController.input->text(), emailController.input->text(), employeeId,
        idNumberController.input->text(), EmployeeForm::numberOrNone(maxBalanceController.input->text()),
        nameController.input->text(), phone1Controller.input->text(), phone2Controller.input->text(),
        EmployeeForm::numberOrNone(salaryController.input->text()), employee_.user.id.value_or(QString()));
    bool statusFailed = false;
    // The status is a separate call, made only after the update succeeded and only if it differs.
    // For an active employee switched off, wasActive is true and the value passed is false.
    if (ok && controller && _isEmployeeActive != wasActive) {
        const QString acting = SessionContext::actingUserId().value_or(QString());
        const bool toggled = co_await controller->toggleEmployeeStatus(acting, employeeId, !wasActive);
        statusFailed = !toggled;
    }
    if (!self || !controller)
        co_return;
    // A failed update leaves the form open with its entries, so the user can correct them and save
    // again.
    if (!ok) {
        AppSnackBar::danger(controller->errorMessage, std::nullopt, context);
        co_return;
    }
    // From here on only locals are used, the controller pointer and the window, so the messages do
    // not depend on the form surviving its own closing.
    ModalLayer::close(this);
    // A status change that failed after the update says why, rather than an empty success.
    if (statusFailed)
        AppSnackBar::danger(controller->errorMessage, std::nullopt, context);
    else
        AppSnackBar::success(controller->successMessage, std::nullopt, context);
}
