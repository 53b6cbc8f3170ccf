/*
 * Drives the add and edit employee forms from typed text to stored rows. A test opens a form in
 * the fixture's window, fills its fields, runs the save coroutine, and then reads the field
 * messages, the snack bar and the database. A successful save closes the form, so a form pointer
 * may be used again only after a refused or cancelled save. The edit fixture extends the add one,
 * and its tests differ mainly in whose account the row belongs to: one's own can be changed,
 * another person's cannot.
 */
#include "employee_screens_fixture.h"

#include "core/utils/detach.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/phone_input_separated.h"
#include "services/money/transactions_service.h"
#include "support/language_switch.h"
#include "support/shown_texts.h"
#include "support/typed_values.h"
#include "views/employees/screens/add_employee_screen.h"
#include "views/employees/screens/edit_employee_screen.h"
#include "views/suppliers/widgets/supplier_phone_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class EmployeeFormsTest : public EmployeesScreenTest {
protected:
    // open() is a coroutine started detached with the window as its context, so the test can go on
    // while the form is up. The wait also asks for visibility, because the form can exist before
    // it is shown.
    AddEmployeeScreen *openAdd()
    {
        startDetached(AddEmployeeScreen::open(&window), &window);
        AddEmployeeScreen *form = nullptr;
        EXPECT_TRUE(eventually([&] { return (form = window.findChild<AddEmployeeScreen *>()) != nullptr && form->isVisible(); }));
        return form;
    }
    // The name, e-mail and first phone are the fields that must be filled in. With valid values
    // here a save goes through, so a test can spoil one field and know what caused the refusal.
    static void fill(AddEmployeeScreen *f, const QString &name, const QString &email, const QString &phone)
    {
        f->nameEmployeeController.input->setText(name);
        f->emailEmployeeController.input->setText(email);
        f->phones->firstPhone()->field()->setText(phone);
    }
    // Gives the text of a field's message only while the message is showing, since a hidden label
    // may still hold an old text. Visibility is judged relative to the field's own block, so it
    // does not depend on whether the window is on screen.
    static QString message(const CustomerForm::Field &field) { return field.message->isVisibleTo(field.block) ? field.message->text() : QString(); }
    // Runs the save to its end and then handles the events it has posted, such as those that
    // follow a closing form. The task is moved because a QCoro task cannot be copied.
    void saveAndWait(AddEmployeeScreen *f)
    {
        QPointer<AddEmployeeScreen> form(f);
        QCoro::Task<void> saving = f->save();
        awaitTask(std::move(saving));
        QCoreApplication::processEvents();
    }
};

// A refused save must name the faulty field and leave both the people and the employees as they
// were.
TEST_F(EmployeeFormsTest, AddRefusesBadFieldsAndWritesNothing)
{
    // The fixture already holds accounts, so the check at the end compares with this count and not
    // with zero.
    const int people = count("users");
    AddEmployeeScreen *f = openAdd();
    saveAndWait(f);
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Please fill all required fields (name, ID, phone...)"));
    EXPECT_EQ(message(f->nameEmployeeController), "Employee name is required");
    EXPECT_EQ(message(f->emailEmployeeController), "Email is required !");
    EXPECT_EQ(f->phones->firstPhone()->shownError(), QString::fromUtf8("⚠️ Number is required !"));
    EXPECT_EQ(message(f->idNumberController), ""); // an empty ID number is accepted
    // The photo is optional: a refused save does not mark it required.
    auto *photo = f->findChild<ImagePickerField *>("employee_photo");
    EXPECT_FALSE(photo->showsRequired());
    f->clear();
    EXPECT_FALSE(photo->showsRequired());

    // A case spoils one field of an otherwise valid form and knows where that field shows its
    // message, because phones and plain fields keep theirs in different places.
    struct Case {
        const char *what;
        std::function<void(AddEmployeeScreen *)> set;
        std::function<QString(AddEmployeeScreen *)> shown;
        QString expected;
    };
    // Values just outside the rules: eight digits where nine are needed, and 100000000, which is
    // one hundredth above the largest amount allowed.
    const QList<Case> cases{
        {"8-digit ID", [](AddEmployeeScreen *f) { f->idNumberController.input->setText("12345678"); },
         [](AddEmployeeScreen *f) { return message(f->idNumberController); }, "ID number must be exactly 9 digits"},
        {"balance above the limit", [](AddEmployeeScreen *f) { f->balanceController.input->setText("100000000"); },
         [](AddEmployeeScreen *f) { return message(f->balanceController); },
         "The amount is above the maximum allowed (99,999,999.99)"},
        {"e-mail without a domain dot", [](AddEmployeeScreen *f) { f->emailEmployeeController.input->setText("a@b"); },
         [](AddEmployeeScreen *f) { return message(f->emailEmployeeController); }, "Enter a valid Email"},
        {"six-digit phone", [](AddEmployeeScreen *f) { f->phones->firstPhone()->field()->setText("123456"); },
         [](AddEmployeeScreen *f) { return f->phones->firstPhone()->shownError(); }, QString::fromUtf8("❌ Invalid number")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Valid values go in first and the case then overwrites one, so the refusal can come only
        // from that field. The form stays open after a refused save, and clearing it at the end
        // keeps one case's values and messages out of the next.
        fill(f, "Nour Hamdan", "nour@example.com", "0599123456");
        c.set(f);
        saveAndWait(f);
        EXPECT_EQ(c.shown(f), c.expected);
        f->clear();
    }
    EXPECT_EQ(count("employees"), 0);
    EXPECT_EQ(count("users"), people);
}

// One save writes three things: the person, the employee row linked to that person, and a
// transaction for the opening balance.
TEST_F(EmployeeFormsTest, AddCreatesTheNewPersonWithTheirOpeningBalance)
{
    AddEmployeeScreen *f = openAdd();
    fill(f, "Nour Hamdan", "nour@example.com", "0599123456");
    // Too short for a phone number. Unlike the first phone, the second one may be wrong and the
    // form is still saved.
    f->phones->secondPhone()->field()->setText("12");
    f->salaryController.input->setText("abc");
    f->balanceController.input->setText("250");
    f->maxBalanceController.input->setText(" 400 ");
    saveAndWait(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<AddEmployeeScreen *>(); }));
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee linked successfully"));
    // The join shows that the employee row points at an existing person, and the single result
    // that no second employee was made.
    const syncdb::Rows staffRows = rows("SELECT e.id, e.salary_amount, e.max_balance_limit, e.phone_num_2, u.name, u.id_number "
                                     "FROM employees e JOIN users u ON u.id = e.user_id");
    ASSERT_EQ(staffRows.size(), 1);
    EXPECT_EQ(staffRows.first().value("salary_amount").toDouble(), 0); // "abc" is 0
    // The spaces around the typed 400 do not matter.
    EXPECT_EQ(staffRows.first().value("max_balance_limit").toDouble(), 400);
    EXPECT_EQ(staffRows.first().value("phone_num_2").toString(), "12"); // the second phone's message does not stop the save
    // An ID number left blank is stored as null.
    EXPECT_TRUE(staffRows.first().value("id_number").isNull());
    // The opening balance is not a column of the employee; it is a transaction tied to the new
    // employee's id.
    const syncdb::Rows opening = rows("SELECT amount, transaction_type, description FROM employee_transactions WHERE employee_id = ?",
                                        {staffRows.first().value("id")});
    ASSERT_EQ(opening.size(), 1);
    EXPECT_EQ(opening.first().value("amount").toDouble(), 250);
    EXPECT_EQ(opening.first().value("transaction_type").toString(), "debit"); // the employee owes 250
    EXPECT_EQ(opening.first().value("description").toString(), "Opening debit"); // labelled by what it is
}

// The balance is the one amount in the add form that may be negative. Its sign decides the kind of
// transaction stored.
TEST_F(EmployeeFormsTest, TheOpeningBalanceIsShownAndSavedWithTheSignTyped)
{
    AddEmployeeScreen *f = openAdd();
    fill(f, "Nour Hamdan", "nour@example.com", "0599123456");
    // The minus is typed key by key into the focused field, so that any handling of single keys
    // takes part. setText() would put the whole text in at once.
    f->balanceController.input->setFocus();
    QTest::keyClicks(f->balanceController.input, "-200");
    EXPECT_EQ(f->balanceController.input->text(), "-200");
    EXPECT_EQ(message(f->balanceController), "");
    saveAndWait(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<AddEmployeeScreen *>(); }));
    const QString id = value("SELECT id FROM employees").toString();
    // Reads the balance back through the service: a credit counts against the employee's debt, so
    // a credit of 200 gives -200, where the debit in the test above stood for 250 owed.
    EXPECT_DOUBLE_EQ(awaitTask(TransactionsService::getEmployeeBalance(id)), -200);
    EXPECT_EQ(value("SELECT transaction_type FROM employee_transactions WHERE employee_id = ?", {id}).toString(), "credit");
    // Elsewhere in the form a minus has no meaning: the salary keeps what was typed and says why it
    // cannot be saved.
    f = openAdd();
    f->salaryController.input->setFocus();
    QTest::keyClicks(f->salaryController.input, "-2500");
    EXPECT_EQ(f->salaryController.input->text(), "-2500");
    EXPECT_EQ(message(f->salaryController), "A negative value is not allowed here");
}

// There are two ways to reach an existing account, by typing its e-mail or by picking the person.
// Either way the employee is linked to that account and no second one is created.
TEST_F(EmployeeFormsTest, AddAttachesKnownPeopleAndRefusesOnesAlreadyEmployed)
{
    // A typed e-mail that a local account holds attaches that account.
    person("u-rania", "Rania Haddad", "rania@example.com", 401234567);
    // Counted after the person is added, so an unchanged number means that the save created
    // nobody.
    const int people = count("users");
    AddEmployeeScreen *f = openAdd();
    fill(f, "Someone Else", "rania@example.com", "0599123456");
    saveAndWait(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<AddEmployeeScreen *>(); }));
    EXPECT_EQ(count("users"), people);
    EXPECT_EQ(value("SELECT user_id FROM employees").toString(), "u-rania");
    // The name typed in the form does not replace the name of the account found by its e-mail.
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-rania'").toString(), "Rania Haddad");

    // The same person again: the dialog stays, with the refusal.
    f = openAdd();
    User rania;
    rania.id = QStringLiteral("u-rania");
    rania.name = QStringLiteral("Rania Haddad");
    rania.email = QStringLiteral("rania@example.com");
    rania.idNumber = QStringLiteral("401234567");
    rania.address = QStringLiteral("Nablus");
    // Called directly with a filled-in user, in place of searching and picking from the results.
    f->_onUserSelected(rania);
    // A picked person's name and e-mail belong to their account, so the form shows them locked,
    // hides the photo field and fills in the address it was given.
    EXPECT_TRUE(f->nameEmployeeController.input->isReadOnly());
    EXPECT_TRUE(f->emailEmployeeController.input->isReadOnly());
    EXPECT_FALSE(f->findChild<ImagePickerField *>("employee_photo")->isVisibleTo(f));
    EXPECT_EQ(f->addressEmployeeController.input->text(), "Nablus");
    f->phones->firstPhone()->field()->setText("0599123456");
    saveAndWait(f);
    EXPECT_TRUE(snack(AppSnackBarType::danger, "The employee already exists for this organization"));
    EXPECT_NE(window.findChild<AddEmployeeScreen *>(), nullptr);
    // The refusal comes from the link that already exists, so the table still holds just the first
    // one.
    EXPECT_EQ(count("employees"), 1);

    // A selected person's fields are checked too; Clear empties everything.
    rania.idNumber = QStringLiteral("4012");
    f->_onUserSelected(rania);
    f->salaryController.input->setText("900");
    // Gives the search box some text, so there is something for Clear to remove.
    f->userSearchController->setText("ran");
    saveAndWait(f);
    EXPECT_EQ(message(f->idNumberController), "ID number must be exactly 9 digits");
    // Presses the real button, which also checks that it is connected to the clearing.
    QTest::mouseClick(f->findChild<QPushButton *>("add_employee_clear"), Qt::LeftButton);
    EXPECT_FALSE(f->selectedUser());
    for (const CustomerForm::Field *field : {&f->nameEmployeeController, &f->idNumberController, &f->salaryController})
        EXPECT_TRUE(field->input->text().isEmpty());
    EXPECT_TRUE(f->userSearchController->text().isEmpty());
    // Dropping the selected person has to unlock the fields as well as empty them; otherwise a new
    // name could not be typed.
    EXPECT_FALSE(f->nameEmployeeController.input->isReadOnly());
}

// Adds what the edit form needs: a freshly loaded row to open it with, and a save that can answer
// the confirmation question.
class EditEmployeeTest : public EmployeeFormsTest {
protected:
    // Loads the list again before searching it, so the form opens with what is stored now and not
    // with values from before an earlier save. The key is the part of the id after "e-". When
    // nothing matches, the failure is recorded and an empty row is returned, because the test goes
    // on.
    EmployeeWithUser row(const QString &key)
    {
        awaitTask(controller().loadEmployees());
        for (const EmployeeWithUser &e : controller().employees)
            if (e.employee.id == QStringLiteral("e-") + key)
                return e;
        ADD_FAILURE() << "no employee " << key.toStdString();
        return {};
    }
    EditEmployeeScreen *openEdit(const EmployeeWithUser &e)
    {
        startDetached(EditEmployeeScreen::open(&window, e), &window);
        EditEmployeeScreen *form = nullptr;
        EXPECT_TRUE(eventually([&] { return (form = window.findChild<EditEmployeeScreen *>()) != nullptr && form->isVisible(); }));
        return form;
    }
    // The order matters when a question is expected. The save is started first and stops at the
    // dialog, the dialog is answered, and only then is the save awaited; awaiting it earlier would
    // wait for an answer that nobody gives. Without a confirm value no question is expected.
    void update(EditEmployeeScreen *f, std::optional<bool> confirm = std::nullopt)
    {
        QCoro::Task<void> saving = f->_updateEmployee();
        if (confirm)
            answerDialog(*confirm);
        awaitTask(std::move(saving));
        QCoreApplication::processEvents();
    }
};

// With another person's row only the fields outside the account can change. The name, e-mail, ID
// number, birth date and address are shown but locked.
TEST_F(EditEmployeeTest, AnotherPersonsRowChangesOnlyTheEmployeeFigures)
{
    // This e-mail and ID number would fail the form's checks. The save below still succeeds, so
    // the locked fields are not checked.
    person("u-a", "Adam Saleh", "not-an-email", 123);
    employee("e-a", "u-a", kOrg, "0599100101");
    exec("UPDATE employees SET salary_amount = 1500 WHERE id = 'e-a'");
    exec("UPDATE users SET dob = '1990-05-01' WHERE id = 'u-a'");
    EditEmployeeScreen *f = openEdit(row("a"));
    EXPECT_FALSE(f->_canEditUserFields());
    EXPECT_NE(f->findChild<QLabel *>("edit_employee_owner_note"), nullptr);
    // The stored 1500 is shown with one decimal.
    EXPECT_EQ(f->salaryController.input->text(), "1500.0");
    EXPECT_EQ(f->dobController.input->text(), "1990-05-01");
    for (const CustomerForm::Field *field : {&f->nameController, &f->emailController, &f->idNumberController, &f->dobController,
                                              &f->addressController})
        EXPECT_TRUE(field->input->isReadOnly());
    // Typed with keys because a read-only field ignores them, while setText() would change its
    // text all the same.
    QTest::keyClicks(f->nameController.input, "Renamed");
    EXPECT_EQ(f->nameController.input->text(), "Adam Saleh");
    // An emptied salary is stored as null, and so is a limit that cannot be read as a number. The
    // add form differs here: it stores an unreadable salary as 0.
    f->salaryController.input->clear();
    f->maxBalanceController.input->setText("abc");
    update(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<EditEmployeeScreen *>(); }));
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee updated successfully"));
    EXPECT_TRUE(value("SELECT salary_amount FROM employees WHERE id = 'e-a'").isNull());
    EXPECT_TRUE(value("SELECT max_balance_limit FROM employees WHERE id = 'e-a'").isNull());
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-a'").toString(), "Adam Saleh");
}

// A stored ID number of another length than nine is shown whole and kept by a save that did not touch it.
TEST_F(EditEmployeeTest, AStoredIdNumberItsUserDidNotTouchIsKept)
{
    // Ten digits, which the nine-digit rule would refuse if they were typed in now.
    exec("UPDATE users SET email = 'salma@example.com', id_number = '2000000001' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    EditEmployeeScreen *f = openEdit(row("me"));
    ASSERT_TRUE(f && f->_canEditUserFields());
    EXPECT_EQ(f->idNumberController.input->text(), "2000000001");
    // Only the salary is touched, so the save has no reason to check or rewrite the ID number.
    f->salaryController.input->clear();
    QTest::keyClicks(f->salaryController.input, "1800");
    update(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<EditEmployeeScreen *>(); }));
    // The cast compares the amounts as numbers, whatever form the column keeps them in.
    EXPECT_EQ(value("SELECT CAST(salary_amount AS REAL) FROM employees WHERE id = 'e-me'").toDouble(), 1800);
    EXPECT_EQ(value("SELECT id_number FROM users WHERE id = ?", {kUser}).toString(), "2000000001");
}

// Each case repairs the fault that the case before it reported and leaves later ones in place, so
// the message shows which check comes first. The order is name, e-mail given, e-mail valid, ID
// number, phone given, phone valid.
TEST_F(EditEmployeeTest, ChecksStopTheSaveInOrder)
{
    exec("UPDATE users SET email = 'salma@example.com' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    EditEmployeeScreen *f = openEdit(row("me"));
    ASSERT_TRUE(f->_canEditUserFields());
    struct Case {
        const char *name, *email, *idNumber, *phone;
        QString message;
    };
    // In the first case all four fields are wrong and only the name is reported. An e-mail of one
    // space counts as missing, and an empty ID number passes, which lets the last two cases reach
    // the phone.
    const QList<Case> cases{
        {"", "bad", "1", "1", "Employee name is required"},
        {"Salma", " ", "1", "1", "Email is required !"},
        {"Salma", "salma@example", "1", "1", "Enter a valid Email"},
        {"Salma", "salma@example.com", "12345678", "1", "ID number must be exactly 9 digits"},
        {"Salma", "salma@example.com", "", "", QString::fromUtf8("⚠️ Number is required !")},
        {"Salma", "salma@example.com", "", "123456", QString::fromUtf8("❌ Invalid number")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        f->nameController.input->setText(c.name);
        f->emailController.input->setText(c.email);
        f->idNumberController.input->setText(c.idNumber);
        f->phone1Controller.input->setText(c.phone);
        // Asks for the message directly. Nothing is saved, so the same form serves all the cases.
        EXPECT_EQ(f->_checkError(), c.message);
    }
}

// Goes from active to suspended and back on one employee. The switch changes only the form; the
// stored state follows when the form is saved, and only suspending needs a yes.
TEST_F(EditEmployeeTest, SuspendingAsksAndReactivatingDoesNot)
{
    staff("a", "Adam Saleh");
    // A valid number, so that the phone check cannot be what stops the saves below.
    exec("UPDATE employees SET phone_num_1 = '0599100101' WHERE id = 'e-a'");
    EditEmployeeScreen *f = openEdit(row("a"));
    QTest::mouseClick(f->statusSwitch, Qt::LeftButton);
    EXPECT_FALSE(f->_isEmployeeActive);
    // Cancelling the question writes nothing.
    QCoro::Task<void> first = f->_updateEmployee();
    QLabel *note = nullptr;
    // The save is waiting inside the dialog at this point, so its text can be read before the
    // answer is given.
    ASSERT_TRUE(eventually([&] { return (note = window.findChild<QLabel *>("confirm_warning_text")) != nullptr; }));
    EXPECT_EQ(note->text(), "Saving will deactivate this employee account.");
    answerDialog(false);
    // Awaited even though it was cancelled, so that the save has ended before the database is read
    // and before the next one starts.
    awaitTask(std::move(first));
    EXPECT_TRUE(value("SELECT suspended_at FROM employees WHERE id = 'e-a'").isNull());
    // The cancelled form is still open with its switch off, so saving again asks again, and this
    // time the answer is yes.
    update(f, true);
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee deactivated successfully"));
    // Suspending is stored twice, as a time in suspended_at and as 0 in is_active.
    EXPECT_FALSE(value("SELECT suspended_at FROM employees WHERE id = 'e-a'").isNull());
    EXPECT_EQ(value("SELECT is_active FROM employees WHERE id = 'e-a'").toInt(), 0);

    f = openEdit(row("a"));
    EXPECT_FALSE(f->statusSwitch->isChecked());
    // Off: a red knob on a faint red track; on: the green track and a white knob.
    const auto knobAndTrack = [](AppSwitch *s) {
        const QImage shot = s->grab().toImage();
        const bool rtl = s->layoutDirection() == Qt::RightToLeft;
        const int trackStart = rtl ? s->width() - 52 : 0;
        const int y = s->height() / 2;
        const int knobX = trackStart + (s->isChecked() != rtl ? 52 - 16 : 16);
        const int trackX = trackStart + (s->isChecked() != rtl ? 8 : 52 - 8);
        return std::make_pair(shot.pixelColor(knobX, y), shot.pixelColor(trackX, y));
    };
    auto [offKnob, offTrack] = knobAndTrack(f->statusSwitch);
    EXPECT_GT(offKnob.red(), 200);
    EXPECT_LT(offKnob.green(), 120);
    EXPECT_GT(offTrack.red(), offTrack.green());
    EXPECT_GT(offTrack.green(), 150); // faint: mostly the white beneath
    QTest::mouseClick(f->statusSwitch, Qt::LeftButton);
    auto [onKnob, onTrack] = knobAndTrack(f->statusSwitch);
    EXPECT_EQ(onKnob, QColor(Qt::white));
    EXPECT_GT(onTrack.green(), onTrack.red());
    // No answer is passed, because turning the employee back on must not ask anything.
    update(f);
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee activated successfully"));
    EXPECT_EQ(value("SELECT is_active FROM employees WHERE id = 'e-a'").toInt(), 1);
}

// Two reasons to ask, suspending and renaming, are gathered into one dialog with a line for each,
// so a single answer covers both.
TEST_F(EditEmployeeTest, RenamingOnesOwnAccountWhileSuspendingShowsBothWarnings)
{
    exec("UPDATE users SET email = 'salma@example.com' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    EditEmployeeScreen *f = openEdit(row("me"));
    // The spaces are there on purpose: the dialog shows the new name without them, while the
    // stored name keeps them as typed.
    f->nameController.input->setText(" Salma Odeh ");
    QTest::mouseClick(f->statusSwitch, Qt::LeftButton);
    QCoro::Task<void> saving = f->_updateEmployee();
    QLabel *note = nullptr;
    ASSERT_TRUE(eventually([&] { return (note = window.findChild<QLabel *>("confirm_warning_text")) != nullptr; }));
    EXPECT_EQ(note->text(), "Saving will deactivate this employee account.\n"
                            "Renaming will change this user login name in every pharmacy linked to them.");
    // The first detail is the stored name and the second the new one.
    EXPECT_EQ(window.findChild<QLabel *>("confirm_detail_value_0")->text(), "Salma");
    EXPECT_EQ(window.findChild<QLabel *>("confirm_detail_value_1")->text(), "Salma Odeh");
    answerDialog(true);
    awaitTask(std::move(saving));
    EXPECT_EQ(value("SELECT name FROM users WHERE id = ?", {kUser}).toString(), " Salma Odeh ");
    EXPECT_EQ(value("SELECT is_active FROM employees WHERE id = 'e-me'").toInt(), 0);
}

// Opens one row of another person and one of the user's own, and compares the box drawn on the
// form with the fields that are really locked.
TEST_F(EditEmployeeTest, TheOwnerOnlyNoteBoxesExactlyTheFieldsThatStayAsTheyAre)
{
    person("u-a", "Adam Saleh", "adam@example.com", 123);
    employee("e-a", "u-a", kOrg, "0599100101");
    exec("UPDATE users SET email = 'salma@example.com' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100102");
    for (const QString key : {QStringLiteral("a"), QStringLiteral("me")}) {
        SCOPED_TRACE(key.toStdString());
        EditEmployeeScreen *f = openEdit(row(key));
        QWidget *box = f->findChild<QWidget *>("edit_employee_account_box");
        QLabel *note = f->findChild<QLabel *>("edit_employee_owner_note");
        // Box and note belong together: both are present for the other person's row, and neither
        // is for one's own.
        ASSERT_EQ(box != nullptr, key == "a");
        ASSERT_EQ(note != nullptr, key == "a");
        const QList<const CustomerForm::Field *> fields{&f->nameController,   &f->emailController,   &f->idNumberController,
                                                        &f->phone1Controller, &f->phone2Controller,  &f->dobController,
                                                        &f->addressController, &f->salaryController, &f->maxBalanceController};
        for (const CustomerForm::Field *field : fields) {
            SCOPED_TRACE(field->input->objectName().toStdString());
            // Under the note exactly what cannot change; outside it what may, and is saved.
            const bool locked = box && box->isAncestorOf(field->block);
            // Checked in both directions: a locked field outside the box fails, and so does an
            // editable one inside it. Without a box no field may be locked.
            EXPECT_EQ(field->input->isReadOnly(), locked);
            if (box)
                EXPECT_TRUE(box->isAncestorOf(note));
        }
        // The next pass finds its form by type in the same window, so this one has to be gone
        // first or it could be found again.
        ModalLayer::close(f);
        ASSERT_TRUE(eventually([&] { return !window.findChild<EditEmployeeScreen *>(); }));
    }
}

TEST_F(EditEmployeeTest, TheBirthDateShowsAsADayAndIsSavedAsShown)
{
    // Stored with a time of day, which the form leaves out. Saving without touching the field
    // writes back the shorter text, and opening the form again shows the same day.
    exec("UPDATE users SET email = 'salma@example.com', dob = '1991-10-05 00:00:00.000' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    EditEmployeeScreen *f = openEdit(row("me"));
    EXPECT_EQ(f->dobController.input->text(), "1991-10-05");
    update(f);
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee updated successfully"));
    EXPECT_EQ(value("SELECT dob FROM users WHERE id = ?", {kUser}).toString(), "1991-10-05");
    f = openEdit(row("me"));
    EXPECT_EQ(f->dobController.input->text(), "1991-10-05");
}

// The other tests call save() themselves; this one checks that the button leads to it. The form is
// empty, so the refusal is the sign that the save ran.
TEST_F(EmployeeFormsTest, SaveButtonRunsTheSave)
{
    AddEmployeeScreen *f = openAdd();
    QWidget *save = f->findChild<QWidget *>("form_primary");
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    // A click hands back no task to await, so the message is polled for.
    ASSERT_TRUE(eventually([] { return snack(AppSnackBarType::danger, "Please fill all required fields (name, ID, phone...)"); }));
}

// The Add Employee and Edit Employee forms follow a language switch while open: no caption, hint or
// button of the old language is left, the captions read in the new one, and what was typed into each
// field stays as typed.
TEST_F(EditEmployeeTest, TheFormsFollowALanguageSwitchAndKeepWhatWasTyped)
{
    LanguageSwitches switches;
    exec("UPDATE users SET email = 'salma@example.com' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    // Points into an open form, so it is valid only as long as that form exists.
    struct Typed {
        const CustomerForm::Field *field;
        QString text;
    };
    // Lets one loop handle two forms with different types and field names. The functions cast the
    // widget back to its own form, so each may be given only what the open function beside it
    // returned.
    struct Form {
        const char *name;
        std::function<QWidget *()> open;
        std::function<QList<Typed>(QWidget *)> inputs;
        std::function<QLabel *(QWidget *)> nameCaption;
    };
    const Form forms[] = {
        {"add", [this] { return openAdd(); },
         [](QWidget *w) {
             auto *f = static_cast<AddEmployeeScreen *>(w);
             return QList<Typed>{{&f->nameEmployeeController, "Nour Hamdan"},
                                 {&f->emailEmployeeController, "nour@example.com"},
                                 {&f->idNumberController, "123456789"},
                                 {&f->salaryController, "2500"},
                                 {&f->balanceController, "150"}};
         },
         [](QWidget *w) { return static_cast<AddEmployeeScreen *>(w)->nameEmployeeController.caption; }},
        {"edit", [this] { return openEdit(row("me")); },
         [](QWidget *w) {
             auto *f = static_cast<EditEmployeeScreen *>(w);
             return QList<Typed>{{&f->nameController, "Salma Odeh"},
                                 {&f->addressController, "Nablus"},
                                 {&f->salaryController, "1800"},
                                 {&f->maxBalanceController, "300"}};
         },
         [](QWidget *w) { return static_cast<EditEmployeeScreen *>(w)->nameController.caption; }},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        switchLanguage("ar");
        QWidget *screen = form.open();
        ASSERT_TRUE(screen);
        // Makes sure that there is Arabic text to begin with. Otherwise finding none after the
        // switch would prove nothing.
        ASSERT_FALSE(arabicTextsShown(screen).isEmpty());
        const QList<Typed> inputs = form.inputs(screen);
        for (const Typed &t : inputs) {
            // The edit form opens with stored values, and typed keys would be added to them.
            t.field->input->clear();
            QTest::keyClicks(t.field->input, t.text);
        }
        switchLanguage("en");
        // Lets work that the switch has queued run before the texts are read.
        QCoreApplication::processEvents();
        // Compared with an empty list, and not just tested for emptiness, so that a failure prints
        // the texts left behind.
        EXPECT_EQ(arabicTextsShown(screen), QStringList());
        EXPECT_TRUE(form.nameCaption(screen)->text().startsWith("Employee Name"));
        // A second switch, between two languages that both use Latin letters. Looking for Arabic
        // letters would not notice a text left in English, so the caption is checked by its words.
        switchLanguage("tr");
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.nameCaption(screen)->text().startsWith(QString::fromUtf8("Çalışan Adı")))
            << form.nameCaption(screen)->text().toStdString();
        EXPECT_FALSE(textsShown(screen).contains("Employee Name"));
        // By now the typed text has been through two switches.
        for (const Typed &t : inputs)
            EXPECT_EQ(t.field->input->text(), t.text);
    }
}

// The table of untidy values over the add and edit forms' figures and phones: each is stored exactly
// as typed (the opening balance with its sign) or the save is refused with the field's message.
TEST_F(EditEmployeeTest, TheFormsStoreWhatWasTypedOrRefuseTheSaveWithTheFieldsMessage)
{
    exec("UPDATE users SET email = 'salma@example.com', name = 'Salma' WHERE id = ?", {kUser});
    employee("e-me", kUser, kOrg, "0599100101");
    // Loaded once and copied into openOwn, so every edit case opens with the same starting values,
    // whatever earlier cases have stored.
    const EmployeeWithUser own = row("me");
    int opened = 0;
    // Each new form gets its own e-mail, nour1, nour2 and so on. Using one address again would
    // attach the person created earlier, who is already employed, and the save would be refused
    // for that reason.
    const auto openNew = [this, &opened]() -> QWidget * {
        AddEmployeeScreen *f = openAdd();
        if (f)
            fill(f, "Nour Hamdan", QStringLiteral("nour%1@example.com").arg(++opened), "0599123456");
        return f;
    };
    const auto openOwn = [this, own]() -> QWidget * { return openEdit(own); };
    // A case can leave more than the form open, for example a question above it, so the layers are
    // closed from the top down. The limit of three keeps a layer that will not close from looping
    // for ever.
    const auto close = [this](QWidget *) {
        for (int i = 0; i < 3 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
        }
        // Sets the mark for edited(): with both times equal, a row counts as changed only if a
        // later save moves updated_at.
        exec("UPDATE employees SET updated_at = created_at");
    };
    const auto saveAdd = [](QWidget *form) { clickFormSave(form); };
    const auto saveEdit = [](QWidget *form) { clickFormSave(form, "edit_employee_save"); };
    const auto added = [this] { return count("employees"); };
    // Editing adds no row, so a stored save is recognised by its update time and not by the number
    // of employees.
    const auto edited = [this] { return value("SELECT COUNT(*) FROM employees WHERE updated_at > created_at").toInt(); };
    // Makes a reader for one column of the employee changed last; rowid settles equal times. The
    // column name is put into the SQL text because a placeholder can stand only for a value, so
    // pass it fixed names, as the table below does. With no employee there is nothing to read, and
    // the result is empty.
    const auto newest = [this](const char *column) {
        return [this, column]() -> std::optional<QString> {
            const syncdb::Rows r = rows(QStringLiteral("SELECT %1 FROM employees ORDER BY updated_at DESC, rowid DESC LIMIT 1")
                                            .arg(QLatin1String(column)));
            return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value(QLatin1String(column)).toString());
        };
    };
    // Turns the stored opening transaction back into what was typed. The amount is kept without
    // its sign and the type carries it, so a credit of 200 reads as -200.
    const auto openingOfNewest = [this]() -> std::optional<QString> {
        const syncdb::Rows r = rows("SELECT t.amount, t.transaction_type FROM employee_transactions t JOIN employees e "
                                    "ON e.id = t.employee_id ORDER BY e.created_at DESC, e.rowid DESC LIMIT 1");
        if (r.isEmpty())
            return std::nullopt;
        const double amount = r.first().value("amount").toDouble();
        // Seventeen significant digits tell two different doubles apart, so rounding cannot hide a
        // changed amount.
        return QString::number(r.first().value("transaction_type").toString() == "credit" ? -amount : amount, 'g', 17);
    };
    using Add = AddEmployeeScreen;
    using Edit = EditEmployeeScreen;
    // Turns a pointer to a member into a function that finds the input in whichever form it is
    // given. Forms are opened and closed during the run, so a pointer to the input itself would
    // not last.
    const auto addField = [](CustomerForm::Field Add::*f) {
        return [f](QWidget *w) -> QLineEdit * { return (static_cast<Add *>(w)->*f).input; };
    };
    const auto editField = [](CustomerForm::Field Edit::*f) {
        return [f](QWidget *w) -> QLineEdit * { return (static_cast<Edit *>(w)->*f).input; };
    };
    // The same for the message, read through message(), so a hidden one counts as no message.
    const auto addMessage = [](CustomerForm::Field Add::*f) {
        return [f](QWidget *w) { return message(static_cast<Add *>(w)->*f); };
    };
    const auto editMessage = [](CustomerForm::Field Edit::*f) {
        return [f](QWidget *w) { return message(static_cast<Edit *>(w)->*f); };
    };
    // A row names its case and the kind of value, then says how to open the form, find the input,
    // save, count what was stored, read it back, close and read the message. Only the opening
    // balance is signed. The second phone of the add form has functions of its own because it is a
    // phone widget there, while in the edit form it is a plain field.
    runTypedValueTable({
        {"Add Employee × Salary", TypedKind::money, openNew, addField(&Add::salaryController), saveAdd, added,
         newest("salary_amount"), close, addMessage(&Add::salaryController)},
        {"Add Employee × Balance", TypedKind::signedMoney, openNew, addField(&Add::balanceController), saveAdd, added,
         openingOfNewest, close, addMessage(&Add::balanceController)},
        {"Add Employee × Maximum Balance", TypedKind::money, openNew, addField(&Add::maxBalanceController), saveAdd, added,
         newest("max_balance_limit"), close, addMessage(&Add::maxBalanceController)},
        {"Add Employee × Mobile 2", TypedKind::phone, openNew,
         [](QWidget *w) -> QLineEdit * { return static_cast<Add *>(w)->phones->secondPhone()->field(); }, saveAdd, added,
         newest("phone_num_2"), close, [](QWidget *w) { return static_cast<Add *>(w)->phones->secondPhone()->shownError(); }},
        {"Edit Employee × Salary", TypedKind::money, openOwn, editField(&Edit::salaryController), saveEdit, edited,
         newest("salary_amount"), close, editMessage(&Edit::salaryController)},
        {"Edit Employee × Maximum Balance", TypedKind::money, openOwn, editField(&Edit::maxBalanceController), saveEdit, edited,
         newest("max_balance_limit"), close, editMessage(&Edit::maxBalanceController)},
        {"Edit Employee × Phone Number 2", TypedKind::phone, openOwn, editField(&Edit::phone2Controller), saveEdit, edited,
         newest("phone_num_2"), close, editMessage(&Edit::phone2Controller)},
    });
}

// A new employee is saved without a photo, so the photo field never says "Image is required".
TEST_F(EmployeeFormsTest, ThePhotoIsNeverMarkedRequiredSinceTheSaveGoesOnWithoutOne)
{
    AddEmployeeScreen *f = openAdd();
    auto *photo = f->findChild<ImagePickerField *>("employee_photo");
    saveAndWait(f); // refused: the required fields are empty
    EXPECT_FALSE(photo->findChild<QLabel *>("image_required")->isVisibleTo(photo));
    fill(f, "Nour Hamdan", "nour@example.com", "0599123456");
    // The refused save left the same form open, so it only has to be filled in and saved again.
    saveAndWait(f);
    ASSERT_TRUE(eventually([&] { return !window.findChild<AddEmployeeScreen *>(); }));
    EXPECT_TRUE(snack(AppSnackBarType::success, "Employee linked successfully"));
    // The person is stored with no photo at all.
    EXPECT_TRUE(rows("SELECT u.photo FROM employees e JOIN users u ON u.id = e.user_id").first().value("photo").isNull());
}
