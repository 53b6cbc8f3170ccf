/*
 * Opens the payment forms, the payment screen and the cheque log in the fixture's window and
 * checks the rows they write, the messages they show and the state they are left in. A form test
 * mostly follows one path: form() opens the form with its confirmation replaced, a customer or
 * supplier is selected, the payment type builds the section with its fields, and a save is
 * followed by a look at the newest payments row. That order matters, because the section depends
 * on the type and a successful save clears the form. The text controllers belong to the form and
 * keep their text across sections, while widgets found inside a section go with it. The cheque log
 * is tested twice over, as plain filtering of a list and as a screen that builds its cards in
 * steps.
 */
#include "payment_screens_fixture.h"

#include "core/utils/display_number.h"

#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_tabs_widget.h"
#include "services/money/transactions_service.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/payment_routes.h"
#include "views/payment/screens/check_history_screen.h"
#include "views/payment/screens/payment_screen.h"
#include "views/customers/screens/add_customer_screen.h"
#include "views/payment/widgets/custom_batch_customer.h"
#include "views/payment/widgets/custom_batch_supplier.h"
#include "views/payment/widgets/payment_form_controls.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_bank.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_cash.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_check.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "support/language_switch.h"
#include "views/payment/widgets/check_details_view.h"
#include "core/widgets/app_tappable.h"
#include "core/forms/input_rule.h"
#include "support/form_buttons.h"
#include "support/typed_values.h"
#include "support/form_stays_put.h"
#include "core/widgets/labeled_text_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include "core/helper/picker_helper.h"
#include "services/payments/payments_service.h"
#include <nlohmann/json.hpp>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class PaymentFormsTest : public PaymentScreensTest {
protected:
    // Opens a form of the given type and hands it back once its customers or suppliers are loaded.
    // The confirmation is replaced before any save can reach it: it agrees at once and keeps the
    // date and the balance it was asked about, so no test has to answer a dialog for it.
    template <typename Form>
    Form *form()
    {
        auto *f = open(new Form);
        f->confirm = [this](QWidget *, std::optional<QDateTime> date, std::optional<double> balance, PaymentParty,
                            QString, double, double) -> QCoro::Task<bool> {
            askedDate = date;
            askedBalance = balance;
            co_return true;
        };
        // The options arrive some time after the form opens, and a selection by label needs them.
        // The wait ends with the first option, or after 3,000 ms multiplied by the machine's time
        // scale.
        QDeadlineTimer deadline(3000 * kaveloTimeScale());
        while (f->options().isEmpty() && !deadline.hasExpired())
            QTest::qWait(10);
        // This does not stop the test: the form is returned even when no option came, and the
        // failure is reported here instead of at a later selection.
        EXPECT_FALSE(f->options().isEmpty());
        return f;
    }
    // The newest row by rowid, which is the order of writing, and not by created_at: a payment
    // backdated by three days is still the last one. An empty table gives an empty row, so callers
    // can test for it.
    static syncdb::Row lastPayment()
    {
        const syncdb::Rows r = rows("SELECT * FROM payments ORDER BY rowid DESC LIMIT 1");
        return r.isEmpty() ? syncdb::Row() : r.first();
    }
    // COUNT(*) yields a row for an empty table too, so first() has something to read.
    static int paymentCount() { return rows("SELECT COUNT(*) AS n FROM payments").first().value("n").toInt(); }
    // A cheque of 50 from the customer on 5 January 2026, of this type and with these details.
    static PaymentInsert customerCheque(const QString &type, const QString &data)
    {
        PaymentInsert p;
        p.customerId = QStringLiteral("cust-1");
        p.employeeId = kEmployee;
        p.organizationId = kOrg;
        p.amount = 50;
        p.paymentType = type;
        p.bankCheckData = data;
        p.createdAt = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
        return p;
    }
    // What the latest confirmation was asked about. No date means either that the payment is for
    // today or that nothing was asked yet; neither field is reset between two saves of one test.
    std::optional<QDateTime> askedDate;
    std::optional<double> askedBalance;
};

// Each save mends the reason of the refusal before it and leaves the next one in place, so the
// messages show the order of the checks: the customer, then the payment type, then the fields of
// that type.
TEST_F(PaymentFormsTest, CustomerSaveChecksInTheirOrder)
{
    auto *f = form<CustomBatchCustomer>();
    // A new form shows the bank section under an empty payment type.
    EXPECT_NE(qobject_cast<CustomPaymentBank *>(f->section()), nullptr);
    awaitTask(f->_savePayment());
    EXPECT_TRUE(eventually([&] { return snack().contains("|Select Customer|"); })) << snack().toStdString();

    awaitTask(f->_onCustomerSelected("Mona"));
    EXPECT_EQ(f->selectedId(), QStringLiteral("cust-1")); // the first of two with the same label
    EXPECT_EQ(f->currentBalanceController->text(), "0.00");
    awaitTask(f->_savePayment());
    EXPECT_TRUE(eventually([&] { return snack().contains("|Select Payment Type|"); }));

    f->_selectPaymentType(PaymentBatchForm::cashText());
    // Empty text, letters, zero, a negative figure and a thousands separator share one message.
    // "1,000" is refused instead of being read as 1 or as 1000.
    for (const char *bad : {"", "letters", "0", "-5", "1,000"}) {
        f->cashAmountController->setText(bad);
        awaitTask(f->_savePayment());
        EXPECT_TRUE(eventually([&] { return snack().contains("|Please enter a valid amount|"); })) << bad;
    }
    f->_selectPaymentType(PaymentBatchForm::bankText());
    f->bankAmountController->setText("20");
    f->bankNameController->setText("0599"); // a typed number alone is not enough
    awaitTask(f->_savePayment());
    EXPECT_TRUE(eventually([&] { return snack().contains("|Please fill all bank transfer fields|"); }));
    // The cash amount typed before survives the type switches.
    f->_selectPaymentType(PaymentBatchForm::cashText());
    // "1,000" was the last value of the loop above. It survives because the controller is the
    // form's own, while the cash section was replaced by the bank section and built anew.
    EXPECT_EQ(f->cashAmountController->text(), "1,000");
    // Counted once at the end, this covers every refused save above.
    EXPECT_EQ(paymentCount(), 0);
}

TEST_F(PaymentFormsTest, CustomerCashSaveWritesAndClears)
{
    auto *f = form<CustomBatchCustomer>();
    awaitTask(f->_onCustomerSelected("Mona"));
    f->_selectPaymentType(PaymentBatchForm::cashText());
    // The blanks around the figure are dropped: " 12.5 " is stored as 12.5.
    f->cashAmountController->setText(" 12.5 ");
    f->cashNotesController->setText("March");
    f->documentNumberController->setText("D-9");
    awaitTask(f->_savePayment());
    EXPECT_TRUE(snack().contains("|Payment saved successfully|")) << snack().toStdString();
    const syncdb::Row r = lastPayment();
    EXPECT_EQ(r.value("customer_id").toString(), "cust-1");
    EXPECT_DOUBLE_EQ(r.value("amount").toDouble(), 12.5);
    EXPECT_EQ(r.value("payment_type").toString(), "cash");
    EXPECT_EQ(r.value("bond_number").toString(), "D-9");
    EXPECT_EQ(r.value("notes").toString(), "March");
    // The customer started at 0.00, and a payment lowers what is owed: 0 - 12.5 = -12.5, a credit.
    EXPECT_NEAR(awaitTask(TransactionsService::getCustomerBalance("cust-1")), -12.5, 1e-9);
    // The confirmation is given the balance before the payment, 0, and not the -12.5 that follows
    // from it.
    EXPECT_EQ(askedBalance, 0.0);
    // Back to the start, but for the loaded customers.
    EXPECT_FALSE(f->selectedId());
    EXPECT_TRUE(f->selectedLabel().isEmpty());
    EXPECT_TRUE(f->paymentType().isEmpty());
    for (QLineEdit *c : {f->cashAmountController, f->cashNotesController, f->documentNumberController,
                         f->currentBalanceController, f->remainingBalanceController})
        EXPECT_TRUE(c->text().isEmpty());
    EXPECT_EQ(f->options().size(), 2);
}

TEST_F(PaymentFormsTest, TheReadOnlyFiguresShowNoErrorAndSaveLooksAsActiveAsItIs)
{
    // A debt of 150 gives the read-only figures something to show: with 60 paid and a discount of
    // 10, the remaining balance is 150 - 60 - 10 = 80.
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, created_at) "
         "VALUES ('t-150', ?, 'cust-1', '150', 0, 'debit', '2025-02-01T00:00:00.000')",
         {kOrg});
    auto *f = form<CustomBatchCustomer>();
    awaitTask(f->_onCustomerSelected("Mona"));
    f->_selectPaymentType(PaymentBatchForm::cashText());
    QCoreApplication::processEvents();
    auto *balance = f->section()->findChild<LabeledTextField *>("currentBalanceField");
    auto *remaining = f->section()->findChild<LabeledTextField *>("remainingField");
    ASSERT_TRUE(balance && remaining);
    // Taken before anything is typed, so an error line that took up room under one of the figures
    // would change it.
    const int height = f->section()->sizeHint().height();
    for (const auto &[name, text] : {std::pair{"amountField", "60"}, std::pair{"discountField", "10"}}) {
        LabeledTextField *typed = f->section()->findChild<LabeledTextField *>(name);
        ASSERT_TRUE(typed);
        // Key clicks act as a user's typing and make a QLineEdit emit textEdited, which setText
        // does not. The figures must follow and stay free of messages under real typing.
        typed->field()->setFocus();
        QTest::keyClicks(typed->field(), text);
    }
    EXPECT_EQ(balance->field()->text(), "150.00");
    EXPECT_EQ(remaining->field()->text(), "80.00");
    for (LabeledTextField *shown : {balance, remaining}) {
        EXPECT_FALSE(shown->findChild<QLabel *>("labeled_field_error")->isVisibleTo(f)) << shown->objectName().toStdString();
        EXPECT_TRUE(InputRule::shownRefusal(shown->field()).isEmpty());
    }
    EXPECT_EQ(f->section()->sizeHint().height(), height) << "the form does not jump";
    // Save acts, so it does not wear the pale grey of Cancel, here and on the other desktop forms.
    expectSaveLooksActive(f);
}

// Three payments through one form: a cheque with a picture, a cheque without, and a bank transfer.
// Each starts from the form as the save before left it, so whatever a save forgot to clear would
// show up in the next row.
TEST_F(PaymentFormsTest, CustomerChequeWithImageThenWithoutAndABankTransfer)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("cheque.png");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes need not be a real picture: the column is to hold the base64 text of the file just
    // as it is.
    file.write("PNGDATA");
    file.close();
    // imagePicker() hands out one picker shared by the whole process. The replacement returns this
    // path without a dialog and has to be taken back below, because the directory is removed when
    // the test ends.
    CustomCheckSection::imagePicker() = [image]() -> QCoro::Task<std::optional<QString>> { co_return image; };

    auto *f = form<CustomBatchCustomer>();
    // Counted from the real current day, so the cheque never becomes old enough for the question
    // about a long past date.
    const QDate due = QDate::currentDate().addDays(20);
    // Selects the customer and the type again on each call, because the save at its end clears
    // both. The section is fetched anew for the same reason. An ASSERT inside leaves only this
    // lambda, not the test.
    const auto cheque = [&](bool withImage) {
        awaitTask(f->_onCustomerSelected("Mona"));
        f->_selectPaymentType(PaymentBatchForm::checkText());
        auto *section = qobject_cast<CustomCheckSection *>(f->section());
        ASSERT_NE(section, nullptr);
        f->checkAmountController->setText("75");
        f->checkNumberController->setText("1234");
        section->picker()->_onPicked(QStringLiteral("ARAB BANK"));
        section->_onDatePicked(due);
        if (withImage)
            awaitTask(section->_pickImage());
        awaitTask(f->_savePayment());
    };
    cheque(true);
    syncdb::Row r = lastPayment();
    EXPECT_EQ(r.value("image").toString(), QString::fromLatin1(QByteArray("PNGDATA").toBase64()));
    const QString data = r.value("bank_check_data").toString();
    // The details are checked piece by piece, since the date in them changes from day to day.
    EXPECT_TRUE(data.contains(R"("check_number":"1234")")) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral(R"("check_date":"%1")").arg(due.toString("dd/MM/yyyy"))));
    EXPECT_TRUE(data.contains(R"("bank_name":"ARAB BANK")"));
    // Only the bank's title was given to the picker; the account comes from it. A customer's
    // cheque is incoming, where the supplier's cheque of the controller test is outgoing.
    EXPECT_TRUE(data.contains(R"("check_direction":"incoming","organization_bank_id":"acc-a1")"));
    // A picture kept after the save would be stored with the next cheque, whose image has to be
    // null.
    EXPECT_FALSE(f->checkImage());

    cheque(false);
    EXPECT_TRUE(lastPayment().value("image").isNull());
    // Puts the real picker back for the tests that follow in this process.
    CustomCheckSection::imagePicker() = [] { return PickerHelper::pickImage(); };

    awaitTask(f->_onCustomerSelected("Mona"));
    f->_selectPaymentType(PaymentBatchForm::bankText());
    auto *bank = qobject_cast<CustomPaymentBank *>(f->section());
    ASSERT_NE(bank, nullptr);
    f->bankAmountController->setText("40");
    f->bankNameController->setText("0599");
    bank->picker()->_onPicked(QStringLiteral("ARAB BANK"));
    ASSERT_NE(bank->visaToggle(), nullptr);
    bank->visaToggle()->switchBox()->click();
    EXPECT_TRUE(f->isVisa());
    awaitTask(f->_savePayment());
    r = lastPayment();
    // For a customer the picked bank is the one that receives the money: it goes to receiving_bank
    // with its account, and transfer_bank stays empty. The typed number lands in bank_number. The
    // text is compared whole, so the order of the keys counts.
    EXPECT_EQ(r.value("bank_transfer_data").toString(),
              R"({"bank_number":"0599","transfer_bank":"","transfer_date":"","amount":40.0,"discount":0.0,"receiving_bank":"ARAB BANK","receiving_organization_bank_id":"acc-a1","is_visa":true})");
    EXPECT_EQ(rows("SELECT organization_bank_id FROM ledger_entries WHERE source_id = ?", {r.value("id")}).first().value("organization_bank_id").toString(),
              "acc-a1");
}

// The mirror of the customer's transfer. There a number without a bank was refused, here a bank
// without a number is, with the same message; and the picked bank is stored as transfer_bank,
// because the money leaves for the supplier.
TEST_F(PaymentFormsTest, SupplierBankTransferNeedsBothTextsAndStoresThem)
{
    auto *f = form<CustomBatchSupplier>();
    EXPECT_EQ(f->findChild<QToolButton *>("addCustomerButton"), nullptr);
    awaitTask(f->_onSupplierSelected("Pharma Co"));
    f->_selectPaymentType(PaymentBatchForm::bankText());
    auto *bank = qobject_cast<CustomPaymentBank *>(f->section());
    f->bankAmountController->setText("600");
    bank->picker()->_onPicked(QStringLiteral("Quds Bank"));
    awaitTask(f->_savePayment());
    EXPECT_TRUE(snack().contains("|Please fill all bank transfer fields|"));
    f->bankNameController->setText("IBAN-7");
    awaitTask(f->_savePayment());
    // The success bar may wait for the warning before it on a busy machine: the form's reset tells.
    EXPECT_FALSE(f->selectedId());
    const syncdb::Row r = lastPayment();
    EXPECT_EQ(r.value("supplier_id").toString(), "sup-1");
    EXPECT_TRUE(r.value("customer_id").isNull());
    // Only the start of the text is compared, so the date and what follows it are left open.
    EXPECT_TRUE(r.value("bank_transfer_data").toString().startsWith(R"({"bank_number":"IBAN-7","transfer_bank":"Quds Bank","transfer_date":"")"));
}

TEST_F(PaymentFormsTest, TheDateChipOnlyWithTheRight)
{
    auto *without = form<CustomBatchSupplier>();
    EXPECT_EQ(without->dateChip(), nullptr);
    EXPECT_FALSE(without->_isPaymentBackdated());
    AppNavigator::pop();

    // The right is granted after the first form is closed, and a new form is opened, so the chip
    // is judged on a form built with the right.
    signIn("employee", {"payment_backdate"});
    auto *f = form<CustomBatchCustomer>();
    ASSERT_NE(f->dateChip(), nullptr);
    awaitTask(f->_onCustomerSelected("Mona"));
    f->_selectPaymentType(PaymentBatchForm::cashText());
    f->cashAmountController->setText("10");
    awaitTask(f->_savePayment());
    // Having the right is not enough to send a date: as long as none is picked, the payment takes
    // the moment of writing.
    EXPECT_FALSE(askedDate); // today passes no date

    const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
    // The save before cleared the customer, the type and the amount, so all three are entered
    // again before the date is set.
    awaitTask(f->_onCustomerSelected("Mona"));
    f->_selectPaymentType(PaymentBatchForm::cashText());
    f->cashAmountController->setText("10");
    f->_setPaymentDate(earlier);
    EXPECT_TRUE(f->dateChip()->backdated());
    awaitTask(f->_savePayment());
    ASSERT_TRUE(askedDate);
    // Only the day is compared, here and in the stored row: the time of day is not part of what
    // this test promises.
    EXPECT_EQ(askedDate->date(), earlier.date());
    EXPECT_TRUE(lastPayment().value("created_at").toString().startsWith(earlier.date().toString(Qt::ISODate)));
}

TEST_F(PaymentFormsTest, ACustomerAddedThroughTheDialogIsSelectedAtOnce)
{
    // Stands in for the dialog and does its work in the database first: the user, the customer and
    // a debt of 35 exist before the id and the name are returned, so the form can read the balance
    // at once.
    CustomBatchCustomer::addCustomerDialog() = [this](QWidget *) -> QCoro::Task<std::optional<NewCustomerResult>> {
        exec("INSERT INTO users (id, name) VALUES ('user-n', 'Nadia')");
        exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('cust-n', ?, 'user-n')", {kOrg});
        exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, "
             "created_at, updated_at) VALUES ('ct-n', ?, 'cust-n', '35', '0', 'debit', '2026-01-01T00:00:00.000', "
             "'2026-01-01T00:00:00.000')",
             {kOrg});
        co_return NewCustomerResult{QStringLiteral("cust-n"), QStringLiteral("Nadia")};
    };
    auto *f = form<CustomBatchCustomer>();
    ASSERT_NE(f->addCustomerButton(), nullptr);
    f->addCustomerButton()->click();
    // The click returns before the dialog's coroutine and the selection are through, so the test
    // waits for the id.
    ASSERT_EVENTUALLY(f->selectedId() == QStringLiteral("cust-n"));
    EXPECT_EQ(f->selectedLabel(), "Nadia");
    // The result carries no balance; 35.00 was read from the customer's transactions.
    EXPECT_EQ(f->currentBalanceController->text(), "35.00");
    ASSERT_EVENTUALLY(f->options().size() == 3);
    // The replacement holds this fixture, which is gone after the test, so the real dialog has to
    // be put back.
    CustomBatchCustomer::addCustomerDialog() = [](QWidget *c) { return AddCustomerScreen::open(c); };
}

// ---------------------------------------------------------------------------------------------------
// The payment screen.

TEST_F(PaymentFormsTest, TabsAtBothSidesOf1200AndAFreshFormPerTab)
{
    registerPaymentRoutes();
    ASSERT_TRUE(RouteTable::hasScreen(QStringLiteral("/payment_screen")));
    QWidget *routed = getScreenForRoute(QStringLiteral("/payment_screen"));
    // The route may give the screen itself or a widget around it. findChild looks only at
    // descendants, so the routed widget is tried as the screen when nothing is found inside.
    auto *screen = routed->findChild<PaymentBaseScreen *>();
    if (!screen)
        screen = qobject_cast<PaymentBaseScreen *>(routed);
    ASSERT_NE(screen, nullptr);
    AppNavigator::push(QStringLiteral("/payment_screen"), routed);
    ASSERT_EVENTUALLY(screen->page() != nullptr);
    // The first tab is the supplier's; the customer's is index 1.
    EXPECT_NE(qobject_cast<CustomBatchSupplier *>(screen->page()), nullptr);
    EXPECT_TRUE(screen->wideLayout());
    EXPECT_NE(screen->tabStrip(), nullptr);
    EXPECT_EQ(screen->tabBar(), nullptr);

    screen->selectTab(1);
    auto *customer = qobject_cast<CustomBatchCustomer *>(screen->page());
    ASSERT_NE(customer, nullptr);
    // This form is given up with the tab: back on index 1 a new one stands with an empty amount.
    // The pointer is not used after the switch; the page is asked for again.
    customer->cashAmountController->setText("55");
    screen->selectTab(0);
    screen->selectTab(1);
    EXPECT_TRUE(qobject_cast<CustomBatchCustomer *>(screen->page())->cashAmountController->text().isEmpty());

    // 1199 is the widest narrow window and 1200 the first wide one. The strip of the wide layout
    // and the bar of the narrow one are not there together, and the selected tab survives the
    // change both ways.
    window.resize(1199, 720);
    ASSERT_EVENTUALLY(!screen->wideLayout());
    EXPECT_EQ(screen->tabStrip(), nullptr);
    ASSERT_NE(screen->tabBar(), nullptr);
    EXPECT_EQ(screen->tabBar()->selectedIndex(), 1);
    window.resize(1200, 720);
    ASSERT_EVENTUALLY(screen->wideLayout());
    EXPECT_EQ(screen->selectedIndex(), 1);
}

// A screen open, and one kept under it, follow every switch of the language; what was typed and
// picked stays.
TEST_F(PaymentFormsTest, ThePaymentScreenAndTheCashboxFollowEveryLanguageSwitch)
{
    struct Texts {
        const char *code;
        QString title, customerTab, cash, document, cashbox, creditSales;
    };
    // English comes last, so the test ends in the language whose texts the other tests expect.
    const QList<Texts> languages{
        {"tr", "Ödeme", "Müşteri Ödemesi", "Nakit", "Belge Numarası", "Kasa", "Vadeli satış"},
        {"ar", "الدفع", "دفعة زبون", "نقداً", "رقم السند", "الصندوق", "بيع بالدين"},
        {"en", "Payment", "Customer Payment", "Cash", "Document Number", "Cashbox", "Credit sales"},
    };
    auto *payment = new PaymentBaseScreen;
    AppNavigator::push(QStringLiteral("/payment_screen"), payment);
    ASSERT_EVENTUALLY(payment->page() != nullptr);
    payment->selectTab(1);
    auto *form = qobject_cast<CustomBatchCustomer *>(payment->page());
    ASSERT_NE(form, nullptr);
    // The form keeps its payment type as the visible text, so a switch has to carry it over:
    // "Cash" becomes "Nakit" and then "نقداً". A type left in the old language would no longer
    // match the choices of the dropdown.
    form->_selectPaymentType(PaymentBatchForm::cashText());
    form->cashAmountController->setText("60");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first tab's card
    auto *cashbox = new CashboxScreen;
    AppNavigator::push(QStringLiteral("/cashbox"), cashbox);
    ASSERT_EVENTUALLY(!cashbox->loading());
    for (const Texts &l : languages) {
        SCOPED_TRACE(l.code);
        switchLanguage(l.code);
        QCoreApplication::processEvents();
        EXPECT_EQ(labelText(payment, "paymentTitle"), l.title);
        auto *customerTab = payment->findChild<QPushButton *>("paymentTab1");
        ASSERT_NE(customerTab, nullptr);
        EXPECT_EQ(customerTab->text(), l.customerTab);
        EXPECT_EQ(form->typeDropdown()->value(), l.cash);
        EXPECT_EQ(form->paymentType(), l.cash);
        EXPECT_NE(qobject_cast<CustomPaymentCash *>(form->section()), nullptr);
        EXPECT_EQ(form->cashAmountController->text(), "60");
        // Split into lines and compared line by line, because a mere search would also accept the
        // word inside a longer text.
        EXPECT_TRUE(allText(form->findChild<QWidget *>("documentNumberField")).split('\n').contains(l.document));
        EXPECT_TRUE(allText(cashbox).split('\n').contains(l.cashbox));
        EXPECT_TRUE(labelText(cashbox->findChild<QWidget *>("cashbox_credit_card"), "kind_card_label").contains(l.creditSales));
    }
}

// ---------------------------------------------------------------------------------------------------
// The cheque log.

Payment cheque(const char *id, const char *at, std::optional<QString> data, const char *parent = nullptr)
{
    // Builds a cheque in memory, without the database. A time that cannot be read gives an invalid
    // createdAt, which the sorting test uses on purpose, and a parent id makes the cheque a
    // refund.
    Payment p;
    p.id = QString::fromLatin1(id);
    p.paymentType = QStringLiteral("check");
    p.createdAt = QDateTime::fromString(QString::fromLatin1(at), Qt::ISODateWithMs);
    p.bankCheckData = data;
    if (parent)
        p.parentId = QString::fromLatin1(parent);
    p.amount = 10;
    return p;
}

// Keeps the order of the list, so comparing ids checks both which cheques are left and how they
// are sorted.
QStringList ids(const QList<Payment> &list)
{
    QStringList out;
    for (const Payment &p : list)
        out << p.id;
    return out;
}

TEST(CheckLogTest, DirectionsPeriodAndSort)
{
    const QString in = R"({"check_direction":"incoming"})";
    const QString out = R"({"check_direction":"outgoing"})";
    // Rows written encoded twice still read.
    const QString twice = QString::fromStdString(nlohmann::json(out.toStdString()).dump());
    // The list is given out of order, and c has no details while e has details that are no JSON.
    // Both have to stay in the full list.
    const QList<Payment> checks{cheque("a", "2026-03-01T09:00:00.000", in), cheque("b", "2026-03-01T23:59:59.500", out),
                                cheque("c", "2026-02-20T10:00:00.000", std::nullopt), cheque("d", "2026-03-02T00:00:00.000", twice),
                                cheque("e", "2026-02-25T10:00:00.000", QStringLiteral("not json"), "a")};
    EXPECT_EQ(CheckHistoryScreen::_getCheckDirection(checks[3]), "outgoing");
    // Details that do not parse give a direction of their own instead of an error.
    EXPECT_EQ(CheckHistoryScreen::_getCheckDirection(checks[4]), "unknown");
    const auto f = [&](const char *dir, std::optional<QDate> s, std::optional<QDate> e, const char *sort) {
        return ids(CheckHistoryScreen::filterChecks(checks, dir, s, e, sort));
    };
    // The dates alone decide: 2 March, then 1 March at 23:59:59.5 and 09:00, then 25 and 20
    // February.
    EXPECT_EQ(f("all", {}, {}, "newest"), (QStringList{"d", "b", "a", "e", "c"}));
    EXPECT_EQ(f("all", {}, {}, "oldest"), (QStringList{"c", "e", "a", "b", "d"}));
    // Cheques of unknown direction, c and e, appear under neither of the two directions. The
    // doubly encoded d counts as outgoing.
    EXPECT_EQ(f("outgoing", {}, {}, "newest"), (QStringList{"d", "b"}));
    EXPECT_EQ(f("incoming", {}, {}, "newest"), (QStringList{"a"}));
    // The whole last day counts, the last half second included.
    EXPECT_EQ(f("all", QDate(2026, 3, 1), QDate(2026, 3, 1), "newest"), (QStringList{"b", "a"}));
    EXPECT_EQ(CheckHistoryScreen::_getCheckDirectionArabic("unknown"), QStringLiteral(u"غير محدد"));

    // Cheques of one time keep their order, and a time that does not read stands where the times
    // themselves put it, in both sorts.
    QList<Payment> more = checks;
    // Now a, f and h share 1 March 09:00, and g has no valid time.
    more << cheque("f", "2026-03-01T09:00:00.000", in) << cheque("g", "not a time", in) << cheque("h", "2026-03-01T09:00:00.000", out);
    for (const char *sort : {"newest", "oldest"}) {
        QList<Payment> expected = more;
        const bool newest = QString::fromLatin1(sort) == "newest";
        // Newest first turns the comparison round instead of reversing the sorted list. With a
        // stable sort this leaves equal times in the order given, a, f, h, in both directions; a
        // reversed list would give h, f, a.
        std::stable_sort(expected.begin(), expected.end(), [newest](const Payment &a, const Payment &b) {
            return newest ? b.createdAt < a.createdAt : a.createdAt < b.createdAt;
        });
        EXPECT_EQ(ids(CheckHistoryScreen::filterChecks(more, "all", {}, {}, sort)), ids(expected)) << sort;
    }
}

TEST_F(PaymentFormsTest, TheChequeLogListsChequesAndRefundsAndSortsWithoutReading)
{
    // Two payments and a refund are written, and the log is to show two rows: the type "Check"
    // counts despite its capital, and so does its refund, while "bank_check" is left out.
    const PaymentInsert p = customerCheque(QStringLiteral("Check"), QStringLiteral(R"({"check_number":"9","check_direction":"incoming"})"));
    // The id is only known once the payment is stored. The holder is shared by the test and the
    // transaction's coroutine, so the result can be read after the transaction is over.
    auto written = std::make_shared<std::optional<Payment>>();
    // The refund names a payment written moments before in the same transaction, so it has to go
    // through the same tx, after that payment.
    awaitTask(PowerSyncManager::db().writeTransaction([p, written](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        *written = co_await PaymentsService::createPayment(p, tx);
        PaymentInsert other = p;
        other.paymentType = QStringLiteral("bank_check");
        co_await PaymentsService::createPayment(other, tx);
        co_await PaymentsService::createRefund(std::nullopt, (*written)->id, tx, 20);
    }));
    auto *log = open(new CheckHistoryScreen);
    ASSERT_EVENTUALLY(!log->loading());
    ASSERT_EQ(log->filteredChecks().size(), 2);
    EXPECT_EQ(labelText(log, "checkCount"), "Number of checks: 2");
    // The log opens newest first, so the refund stands above its cheque, which is dated 5 January
    // 2026.
    EXPECT_EQ(log->filteredChecks().first().parentId, (*written)->id);
    const QString badges = allText(log);
    EXPECT_TRUE(badges.contains("Check return"));
    // The returned cheque by the short form of its id, never the whole id.
    EXPECT_TRUE(badges.contains("Return of the check: " + DisplayNumber::of((*written)->id)));
    EXPECT_FALSE(badges.contains((*written)->id));
    // With the table emptied, whatever the log still shows comes from the list it has loaded. A
    // sort or filter that read again would find nothing.
    exec("DELETE FROM payments");
    log->setSortOrder("oldest");
    EXPECT_EQ(log->filteredChecks().first().id, (*written)->id);
    // The stored cheque is incoming, and its refund does not count as outgoing either.
    log->setDirectionFilter("outgoing");
    EXPECT_TRUE(log->filteredChecks().isEmpty());
    EXPECT_EQ(labelText(log, "emptyState"), "There are no checks");
    log->setPeriod(QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(log->findChild<QPushButton *>("periodButton")->text(), "2026-01-01 - 2026-01-31");
    log->_clearDateFilter();
    EXPECT_EQ(log->findChild<QPushButton *>("periodButton")->text(), "Choose the period");
}

TEST_F(PaymentFormsTest, TheChequeLogBuildsItsCardsAStepAtATimeUntilTheyPassTheViewAndACardOpensItsCheque)
{
    // Sixty cheques a day apart, cheque 0 the newest; every fifth a refund of the one after it.
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59) "
         "INSERT INTO payments (id, organization_id, payment_type, amount, direction, bank_check_data, parent_id, "
         "created_at, updated_at) SELECT 'chq-' || i, ?, 'check', 10 + i, 'payment', "
         "'{\"check_number\":\"N' || i || '\",\"check_direction\":\"' || CASE WHEN i % 2 THEN 'outgoing' ELSE 'incoming' END || '\"}', "
         "CASE WHEN i % 5 = 0 THEN 'chq-' || (i + 1) END, "
         "strftime('%Y-%m-%dT10:00:00.000', '2026-03-01', '-' || i || ' days'), '2026-03-01T10:00:00.000' FROM n",
         {kOrg});
    auto *log = open(new CheckHistoryScreen);
    ASSERT_EVENTUALLY(!log->loading());
    ASSERT_EQ(log->filteredChecks().size(), 60);
    auto *list = log->findChild<QScrollArea *>("checkList");
    ASSERT_NE(list, nullptr);
    // Hidden cards are left out. isHidden() is about a card being switched off, so one that is
    // merely scrolled out of view is still counted.
    const auto shownCards = [log] {
        QList<AppTappable *> shown;
        for (AppTappable *card : log->findChildren<AppTappable *>("checkCard"))
            if (!card->isHidden())
                shown << card;
        return shown;
    };
    // Space left under the view by the cards built.
    const auto below = [list] { return list->widget()->sizeHint().height() - list->verticalScrollBar()->value() - list->viewport()->height(); };
    // About 50 ms of running events, enough turns for a step still pending to show itself. Without
    // this, a check that nothing more is built could pass too early.
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn)
            QTest::qWait(10);
    };

    // One step passes a 720-pixel window's view: nothing more is built until the list is scrolled.
    ASSERT_EVENTUALLY(shownCards().size() == CheckHistoryScreen::kCardsPerStep);
    settle();
    EXPECT_EQ(log->shownCards(), CheckHistoryScreen::kCardsPerStep);
    // This is the rule for stopping: cards are added until those built reach at least kEndMargin
    // below the view.
    EXPECT_GE(below(), CheckHistoryScreen::kEndMargin);
    EXPECT_EQ(shownCards().first()->property("paymentId").toString(), "chq-0");
    // At the end of the list nothing is left below the view, so one more step is due.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_EVENTUALLY(log->shownCards() == 2 * CheckHistoryScreen::kCardsPerStep);

    // A window taller than the cards built: steps follow until they pass its view, not all sixty.
    window.resize(1280, 3000);
    ASSERT_EVENTUALLY(log->shownCards() > 2 * CheckHistoryScreen::kCardsPerStep && below() >= CheckHistoryScreen::kEndMargin);
    settle();
    EXPECT_GE(below(), CheckHistoryScreen::kEndMargin);
    // The upper bound is the point: building all sixty cards would satisfy the margin as well.
    EXPECT_LT(log->shownCards(), 60);
    // The log's own count has to agree with the widgets really shown.
    EXPECT_EQ(shownCards().size(), log->shownCards());

    // The card's colours: blue for a cheque, green for a refund (cheque 0 refunds cheque 1).
    const auto badgeColour = [&](int card) {
        return shownCards().at(card)->findChild<QLabel *>("typeBadge")->palette().color(QPalette::WindowText);
    };
    // In the inserted rows i = 0 is divisible by 5, so chq-0 has the parent chq-1 and is a refund,
    // while chq-1 has none.
    EXPECT_EQ(badgeColour(0), QColor(0x2E7D32));
    EXPECT_EQ(badgeColour(1), QColor(0x0277BF));
    EXPECT_TRUE(shownCards().at(1)->findChild<QLabel *>("typeBadge")->text().endsWith("Check"));

    // A tap on the fourth card opens that cheque.
    window.resize(1280, 720);
    // Index 3 is chq-3, whose number is N3. As 3 is odd its direction is outgoing, which the
    // details view words as "Issued".
    AppTappable *fourth = shownCards().at(3);
    ASSERT_EQ(fourth->property("paymentId").toString(), "chq-3");
    QTest::mouseClick(fourth, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EVENTUALLY(window.findChild<CheckDetailsView *>() != nullptr);
    CheckDetailsView *view = window.findChild<CheckDetailsView *>();
    QStringList values;
    // Each value label carries the name of its entry as a property; joined, they give pairs such
    // as "Check Number=N3", so a value under the wrong label is noticed.
    for (QLabel *l : view->findChildren<QLabel *>("entryValue"))
        values << l->property("entryLabel").toString() + "=" + l->text();
    EXPECT_TRUE(values.contains("Check Number=N3")) << values.join('|').toStdString();
    EXPECT_TRUE(labelText(view, "checkDirectionBadge").endsWith("Issued"));
    ModalLayer::close(view);
    ASSERT_EVENTUALLY(window.findChild<CheckDetailsView *>() == nullptr);
}

} // namespace

// The payment's discount and the cheque's amount say what is wrong in room kept for it: the form
// keeps its width and places, and the next key lands where it was aimed.
TEST_F(PaymentFormsTest, AFieldMessageMovesNothingOfThePaymentForm)
{
    auto *f = form<CustomBatchCustomer>();
    // Looks in the current section at each call, because a change of the payment type replaces the
    // section and its fields. Without a section it gives null.
    const auto labelled = [f](const char *name) {
        return f->section() ? f->section()->findChild<LabeledTextField *>(QString::fromLatin1(name)) : nullptr;
    };
    const auto messageOf = [labelled](const char *name) {
        // Gives back a function, not a text: the message is read when the helper asks for it,
        // after the typing. A hidden line counts as no message, whatever text it still holds.
        return [labelled, name] {
            QLabel *line = labelled(name)->findChild<QLabel *>("labeled_field_error");
            return line->isVisibleTo(labelled(name)) ? line->text() : QString();
        };
    };
    awaitTask(f->_onCustomerSelected("Mona"));
    // Each section of the type, its two fields empty: a bad value in the first, then the second.
    const struct {
        QString type;
        const char *field, *next, *typed, *nextTyped;
        // Pointers to members of the form, naming the two controllers behind the section's fields,
        // so one loop can clear different fields for each type.
        QLineEdit *const PaymentBatchForm::*controllers[2];
    } cases[] = {
        {PaymentBatchForm::cashText(), "discountField", "amountField", "-10", "60",
         {&PaymentBatchForm::cashAmountController, &PaymentBatchForm::cashDiscountController}},
        {PaymentBatchForm::checkText(), "amountField", "checkNumberField", "7x5", "1234",
         {&PaymentBatchForm::checkAmountController, &PaymentBatchForm::checkNumberController}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        f->_selectPaymentType(c.type);
        // A replaced section is deleted through the event loop; it is made to go now, before the
        // places of the widgets are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the section before
        ASSERT_TRUE(labelled(c.field) && labelled(c.next));
        // The form's controllers keep their text across sections, so both are emptied to give each
        // case the same start.
        for (QLineEdit *const PaymentBatchForm::*controller : c.controllers)
            (f->*controller)->clear();
        // In the first case "-10" goes into the discount and then "60" into the amount; in the
        // second "7x5" into the amount and then "1234" into the cheque number.
        expectNothingMovesWhenAMessageAppears(f, labelled(c.field)->field(), c.typed, messageOf(c.field),
                                              labelled(c.next)->field(), c.nextTyped);
    }
}

// The table of untidy values over the payment form's figures and the cheque's number: each is stored
// exactly as typed or the save is refused with the field's message, nothing written.
TEST_F(PaymentFormsTest, ThePaymentAndChequeStoreWhatWasTypedOrRefuseTheSaveWithTheFieldsMessage)
{
    auto *f = form<CustomBatchCustomer>();
    // The table receives functions that find the field when they are called, since the section may
    // have been rebuilt in between. The cast relies on the two preparing functions below, which
    // return the customer form f.
    const auto shownField = [](const char *name) {
        return [name](QWidget *form) -> QLineEdit * {
            auto *batch = static_cast<CustomBatchCustomer *>(form);
            auto *labelled = batch->section() ? batch->section()->findChild<LabeledTextField *>(QString::fromLatin1(name)) : nullptr;
            return labelled ? labelled->field() : nullptr;
        };
    };
    const auto messageUnder = [](const char *name) {
        return [name](QWidget *form) {
            auto *batch = static_cast<CustomBatchCustomer *>(form);
            auto *labelled = batch->section()->findChild<LabeledTextField *>(QString::fromLatin1(name));
            QLabel *line = labelled->findChild<QLabel *>("labeled_field_error");
            return line->isVisibleTo(labelled) ? line->text() : QString();
        };
    };
    // Leaves a form that could be saved as it stands, with an amount of 10 and no discount. The
    // value under test is then the only possible reason for a refusal.
    const auto cash = [this, f]() -> QWidget * {
        awaitTask(f->_onCustomerSelected("Mona"));
        f->_selectPaymentType(PaymentBatchForm::cashText());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the section of the value before
        f->cashAmountController->setText("10");
        f->cashDiscountController->clear();
        return f;
    };
    // The same for a cheque: amount, number, bank and a date 20 days ahead are all in order, so
    // neither the bank's message nor the question about an old date gets in the way.
    const auto cheque = [this, f]() -> QWidget * {
        awaitTask(f->_onCustomerSelected("Mona"));
        f->_selectPaymentType(PaymentBatchForm::checkText());
        auto *section = qobject_cast<CustomCheckSection *>(f->section());
        if (!section)
            return nullptr;
        f->checkAmountController->setText("75");
        f->checkNumberController->setText("1234");
        section->picker()->_onPicked(QStringLiteral("ARAB BANK"));
        section->_onDatePicked(QDate::currentDate().addDays(20));
        return f;
    };
    const auto save = [](QWidget *form) { clickFormSave(form); };
    const auto written = [] { return paymentCount(); };
    const auto column = [](const char *name) {
        // Without any payment there is no stored value, which is told apart from a value stored as
        // empty text.
        return [name]() -> std::optional<QString> {
            const syncdb::Row r = lastPayment();
            return r.isEmpty() ? std::nullopt : std::optional<QString>(r.value(QLatin1String(name)).toString());
        };
    };
    // The number has no column of its own; it is read out of the cheque's JSON details.
    const auto chequeNumber = []() -> std::optional<QString> {
        const syncdb::Row r = lastPayment();
        if (r.isEmpty())
            return std::nullopt;
        return QString::fromStdString(
            nlohmann::json::parse(r.value("bank_check_data").toString().toStdString()).value("check_number", std::string()));
    };
    // All four rows work on the one form f, so each preparation has to select the customer and the
    // type again. The figures are tested as money, the cheque's number as a count.
    runTypedValueTable({
        {"Customer payment × Payment", TypedKind::money, cash, shownField("amountField"), save, written, column("amount"),
         nullptr, messageUnder("amountField")},
        {"Customer payment × Discount", TypedKind::money, cash, shownField("discountField"), save, written, column("discount"),
         nullptr, messageUnder("discountField")},
        {"Cheque × Check Amount", TypedKind::money, cheque, shownField("amountField"), save, written, column("amount"),
         nullptr, messageUnder("amountField")},
        {"Cheque × Check Number", TypedKind::count, cheque, shownField("checkNumberField"), save, written, chequeNumber,
         nullptr, messageUnder("checkNumberField")},
    });
}

// A cheque names the bank it is drawn from; its date, typed without separators, is read as a day and
// stored as the calendar writes it; a date that is no day is refused with its message; one dated more
// than six months back is saved only once confirmed.
TEST_F(PaymentFormsTest, AChequeNeedsItsBankAndADayForADateAndAsksBeforeALongPastOne)
{
    auto *f = form<CustomBatchCustomer>();
    const auto dialog = [this] { return window.findChild<ConfirmDialogBody *>(); };
    // Starts the next cheque from the customer on, with or without the bank, and returns the new
    // section; a date is left to the caller.
    const auto start = [&](bool withBank) {
        awaitTask(f->_onCustomerSelected("Mona"));
        f->_selectPaymentType(PaymentBatchForm::checkText());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *section = qobject_cast<CustomCheckSection *>(f->section());
        f->checkAmountController->setText("75");
        f->checkNumberController->setText("1234");
        if (withBank)
            section->picker()->_onPicked(QStringLiteral("ARAB BANK"));
        return section;
    };
    const auto typeDate = [&](CustomCheckSection *section, const QString &text) {
        QLineEdit *date = section->findChild<QWidget *>("checkDateField")->findChild<QLineEdit *>();
        date->setFocus();
        // Selecting everything first makes the typed digits replace the text already there instead
        // of joining it.
        date->selectAll();
        QTest::keyClicks(date, text);
        return date;
    };
    const int before = paymentCount();
    SnackRecord snacks;

    // No date is typed either, and the message awaited is the one about the bank.
    start(false);
    clickFormSave(f);
    ASSERT_TRUE(eventually([&] { return snacks.takeContaining("|Choose the bank the cheque is drawn from|"); }))
        << snacks.keys().join(", ").toStdString();
    EXPECT_EQ(paymentCount(), before) << "no bank: nothing written";

    // The digits read as 31 February 2026, which no calendar has. It must not be moved to 3 March.
    QLineEdit *date = typeDate(start(true), "31022026");
    clickFormSave(f);
    ASSERT_TRUE(eventually([&] { return snacks.takeContaining("|The cheque's date cannot be read"); }))
        << snacks.keys().join(", ").toStdString();
    EXPECT_EQ(paymentCount(), before) << "no such day: nothing written";
    // The cursor stays in the date field, where the user has to correct it.
    EXPECT_EQ(QApplication::focusWidget(), date);

    // 01012020 is taken as day, month and year: the question shows it as 01/01/2020.
    typeDate(start(true), "01012020");
    clickFormSave(f);
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    EXPECT_TRUE(allText(dialog()).contains("01/01/2020, is more than six months past")) << allText(dialog()).toStdString();
    dialog()->finish(false);
    ASSERT_TRUE(eventually([&] { return dialog() == nullptr; }));
    // Lets the declined save run to its end before the rows are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(paymentCount(), before) << "declined: nothing written";
    // Save is clicked again without typing anything: a declined question has to leave the form
    // filled.
    clickFormSave(f);
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    dialog()->finish(true);
    // The form is cleared once the save is over: the next cheque is typed after that.
    ASSERT_TRUE(eventually([&] { return paymentCount() == before + 1 && f->checkAmountController->text().isEmpty(); }));
    const nlohmann::json data = nlohmann::json::parse(lastPayment().value("bank_check_data").toString().toStdString());
    // Stored with separators, although eight bare digits were typed.
    EXPECT_EQ(data.value("check_date", std::string()), "01/01/2020");

    // A recent day typed without separators asks nothing and is stored with them.
    const QDate soon = QDate::currentDate().addDays(10);
    // Typed as ddMMyyyy and expected as dd/MM/yyyy: 5 March 2026 would go in as 05032026 and be
    // stored as 05/03/2026. The field is kept so that a failure can report its text.
    QLineEdit *typed = typeDate(start(true), soon.toString("ddMMyyyy"));
    clickFormSave(f);
    ASSERT_TRUE(eventually([&] { return paymentCount() == before + 2; }))
        << "date " << typed->text().toStdString() << ", asked " << (dialog() != nullptr) << ", snacks "
        << snacks.keys().join(", ").toStdString();
    EXPECT_EQ(nlohmann::json::parse(lastPayment().value("bank_check_data").toString().toStdString()).value("check_date", std::string()),
              soon.toString("dd/MM/yyyy").toStdString());
}

// A cheque card of the log reads its number, date, holder and bank under their labels in the active
// language, never the stored record; a record encoded twice reads the same, direction included.
TEST_F(PaymentFormsTest, TheChequeLogShowsTheChequesFieldsUnderTheirLabelsNeverTheRawRecord)
{
    const QString record = QStringLiteral(R"({"check_number":"77","check_date":"05/03/2026","check_holder_name":"Sami",)"
                                          R"("bank_name":"Arab Bank","amount":50.0,"discount":0.0,"check_direction":"incoming"})");
    // The second round wraps the whole record in a JSON string, so reading it takes two decodings:
    // the first gives text, the second the object.
    for (const QString &data : {record, QString::fromStdString(nlohmann::json(record.toStdString()).dump())}) {
        // Leaves one cheque in the log, so the first card found is the one just written.
        exec("DELETE FROM payments");
        const PaymentInsert p = customerCheque(QStringLiteral("check"), data);
        awaitTask(PowerSyncManager::db().writeTransaction([p](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await PaymentsService::createPayment(p, tx);
        }));
        const struct {
            AppLanguage language;
            QStringList rows;
            QString direction;
        } languages[] = {
            {AppLanguage::English, {"Check Number: 77", "Check - Date: 05/03/2026", "Check Holder Name: Sami", "Bank: Arab Bank"}, "Incoming"},
            {AppLanguage::Arabic, {"رقم الشيك: 77", "شيك - التاريخ: 05/03/2026", "اسم حامل الشيك: Sami", "بنكي: Arab Bank"}, "وارد"},
            {AppLanguage::Turkish, {"Çek Numarası: 77", "Çek - Tarih: 05/03/2026", "Çek Sahibi Adı: Sami", "Banka: Arab Bank"}, "Gelen"},
        };
        for (const auto &l : languages) {
            // Set before the log is opened, so the card is built in this language instead of being
            // switched to it.
            LanguageScope scope{l.language};
            auto *log = open(new CheckHistoryScreen);
            ASSERT_EVENTUALLY(!log->loading());
            ASSERT_EVENTUALLY(log->findChild<QWidget *>("checkCard") != nullptr);
            const QString shown = allText(log->findChild<QWidget *>("checkCard"));
            for (const QString &row : l.rows)
                EXPECT_TRUE(shown.contains(row)) << row.toStdString() << " in " << shown.toStdString();
            // A key name or a brace would mean that the record itself had reached the card.
            EXPECT_FALSE(shown.contains("check_number")) << shown.toStdString();
            EXPECT_FALSE(shown.contains("{")) << shown.toStdString();
            const Payment read = log->filteredChecks().first();
            CheckDetailsView details(read);
            // The direction is kept as a code that does not change with the language; the card
            // shows the translated word for it, such as "Gelen" for incoming.
            EXPECT_EQ(details._checkDirection(), "incoming");
            EXPECT_TRUE(allText(log->findChild<QWidget *>("checkCard")).contains(l.direction));
        }
    }
}
