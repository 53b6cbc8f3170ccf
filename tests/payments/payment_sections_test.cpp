/*
 * Covers the arithmetic and the widgets behind a payment form. The cash, bank and cheque sections
 * get pointers to line edits owned by the test, and report Visa, bank and image changes through
 * callbacks. The confirmation is checked twice: decide is called as a plain function over a table
 * of cases, then mayProceed is run as a coroutine that waits for a real dialog.
 */
#include "payment_screens_fixture.h"

#include "core/helper/picker_helper.h"
#include "core/utils/detach.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/widgets/party_payment_confirm.h"
#include "views/payment/widgets/payment_form_controls.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_bank.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_cash.h"
#include "views/payment/widgets/payment_types_widgets/custom_payment_check.h"

#include <QLineEdit>
#include <QTest>

#include <limits>

namespace {

class PaymentSectionsTest : public PaymentScreensTest {
protected:
    // These play the form's controllers. A section writes typed text into them and follows changes
    // made to them from outside, so tests can act on either side.
    QLineEdit amount, discount, notes, balance, remaining, transferBank, number;
};

TEST(RemainingAmountTest, BalanceLessAmountAndDiscount)
{
    struct Case {
        const char *balance, *amount, *discount, *expected;
    };
    // Text that is no finite number counts as zero: 150 less "abc" and 20 gives 130.00, and "inf"
    // with "nan" leaves 100.00. Spaces around a number are ignored. An empty balance with "1,000"
    // gives 0.00, not -1000.00. The 0.004 case would round to a negative zero, which has to appear
    // without its minus sign.
    const Case cases[] = {
        {"150", "100", "", "50.00"},
        {"150", "200", "", "-50.00"},
        {"150", "abc", "20", "130.00"},
        {"150", " 12.5 ", " 2.5", "135.00"},
        {"", "1,000", "", "0.00"},
        {"0", "0.004", "", "0.00"},
        {"-20", "10", "5", "-35.00"},
        {"100", "inf", "nan", "100.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PaymentSectionBase::remainingText(c.balance, c.amount, c.discount), c.expected)
            << c.balance << " " << c.amount << " " << c.discount;
}

TEST_F(PaymentSectionsTest, RemainingFollowsEditsOnlyAndStopsWithTheSection)
{
    balance.setText("150");
    remaining.setText("as the form put it");
    auto *cash = new CustomPaymentCash(&amount, &discount, &notes, &balance, &remaining);
    open(cash);
    // Opening the section must not recalculate: a balance of 150 is already there, yet the text
    // set by the form stays until the first edit.
    EXPECT_EQ(remaining.text(), "as the form put it");
    // Typing in the shown field reaches the form's controller and the remaining amount.
    auto *shown = cash->findChild<LabeledTextField *>("amountField")->field();
    // Key events go through the visible field, unlike setText on the controller, so the link from
    // field to controller is tested too. The result is 150 - 100 = 50.
    QTest::keyClicks(shown, "100");
    EXPECT_EQ(amount.text(), "100");
    EXPECT_EQ(remaining.text(), "50.00");
    // This edit comes from the form's side and must be followed as well: 150 - 100 - 60 = -10.
    discount.setText("60");
    EXPECT_EQ(remaining.text(), "-10.00");
    // The line edits live longer than the section, so its connections must end with it. A
    // surviving one would write 150 - 1 - 60 = 89.00 on the next edit.
    delete cash;
    amount.setText("1");
    EXPECT_EQ(remaining.text(), "-10.00");
}

TEST_F(PaymentSectionsTest, VisaRuleAtStartAndOnAPick)
{
    // A title typed in another letter case still finds the Visa bank.
    transferBank.setText("arab bank");
    QStringList calls;
    bool visa = true;
    CustomPaymentBank::Args a;
    a.amount = &amount;
    a.discount = &discount;
    a.notes = &notes;
    a.transferBank = &transferBank;
    a.walletOrNumber = &number;
    a.currentBalance = &balance;
    a.remaining = &remaining;
    a.isVisa = true;
    // Both callbacks append to the same list, which makes the order between them testable, not
    // just the fact that each ran. A false flag is logged as "visa:0".
    a.onVisaChanged = [&](bool v) {
        calls << QStringLiteral("visa:%1").arg(v);
        visa = v;
    };
    a.onBankPicked = [&](const QString &id) { calls << QStringLiteral("bank:") + id; };
    auto *section = open(new CustomPaymentBank(a));
    ASSERT_TRUE(section->acceptsVisa());
    ASSERT_NE(section->visaToggle(), nullptr);
    EXPECT_TRUE(section->visaToggle()->isVisibleTo(section));
    EXPECT_TRUE(section->visaToggle()->value());

    // With the flag on, a bank without Visa turns it off before the pick is reported.
    section->picker()->_onPicked(QStringLiteral("Quds Bank"));
    // The id reported is that of the pharmacy's account, acc-q1, and not the bank's own id,
    // bank-q.
    EXPECT_EQ(calls, (QStringList{"visa:0", "bank:acc-q1"}));
    EXPECT_FALSE(section->acceptsVisa());
    // The switch exists only while the chosen bank takes Visa, so ask visaToggle() again after
    // each pick instead of keeping the pointer.
    EXPECT_EQ(section->visaToggle(), nullptr);
    EXPECT_EQ(transferBank.text(), "Quds Bank");

    // Picking a Visa bank while the flag is off shows the switch off; the flag stays.
    section->setVisa(false);
    // Drops the entries of the first pick, so the next comparison sees the second pick alone.
    calls.clear();
    section->picker()->_onPicked(QStringLiteral("ARAB BANK"));
    EXPECT_EQ(calls, (QStringList{"bank:acc-a1"}));
    ASSERT_NE(section->visaToggle(), nullptr);
    EXPECT_FALSE(section->visaToggle()->value());
    EXPECT_FALSE(visa);
}

TEST_F(PaymentSectionsTest, ChequeDueDateAndImage)
{
    QLineEdit checkNumber, holder, checkDate, bankName;
    // An empty optional is a report of its own, meaning the image was removed. The vector's size
    // tells it apart from no report at all.
    std::vector<std::optional<QString>> images;
    CustomCheckSection::Args a;
    a.checkNumber = &checkNumber;
    a.holderName = &holder;
    a.checkAmount = &amount;
    a.checkDate = &checkDate;
    a.discount = &discount;
    a.bankName = &bankName;
    a.notes = &notes;
    a.currentBalance = &balance;
    a.remaining = &remaining;
    a.onImageChanged = [&](const std::optional<QString> &file) { images.push_back(file); };
    // imagePicker() gives access to a replaceable function shared by all sections, so no file
    // dialog opens here. The assignment outlasts this test, which is why the last line puts the
    // real picker back.
    CustomCheckSection::imagePicker() = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/tmp/cheque.png"); };
    auto *section = open(new CustomCheckSection(a));
    section->_onDatePicked(QDate(2026, 3, 5));
    // The form's text is day first with leading zeros, so 5 March becomes 05/03. The section keeps
    // the real date beside it.
    EXPECT_EQ(checkDate.text(), "05/03/2026");
    EXPECT_EQ(section->dueDate().date(), QDate(2026, 3, 5));

    awaitTask(section->_pickImage());
    section->_removeImage();
    // Stops the test here on a wrong count, because the next lines index into the vector.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], QStringLiteral("/tmp/cheque.png"));
    EXPECT_EQ(images[1], std::nullopt);
    // A cancelled pick changes nothing.
    CustomCheckSection::imagePicker() = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    awaitTask(section->_pickImage());
    EXPECT_EQ(images.size(), 2u);
    CustomCheckSection::imagePicker() = [] { return PickerHelper::pickImage(); };
}

// ---------------------------------------------------------------------------------------------------
// The party payment confirmation.

QString lines(const PartyPaymentConfirm::Prompt &p)
{
    // Flattens a prompt into one comparable string, for example "Payment=480.00!; Discount=30.00",
    // where "!" marks a highlighted line.
    QStringList out;
    for (const ConfirmDetail &d : p.args.details)
        out << d.label + QStringLiteral("=") + d.value + (d.highlighted ? QStringLiteral("!") : QString());
    return out.join(QStringLiteral("; "));
}

TEST(PartyPaymentConfirmTest, Decisions)
{
    LanguageScope english(AppLanguage::English);
    const auto customer = PaymentParty::customer;
    // No date stands for a payment made today, and the prompt then has no Payment Date line.
    const std::optional<QDateTime> today;
    const QDateTime earlier(QDate(2026, 2, 1), QTime(9, 0));
    struct Case {
        const char *name;
        std::optional<QDateTime> date;
        std::optional<double> balance;
        double amount, discount;
        const char *expected; // "pass", "refuse" or the kind and lines
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An over-payment counts the discount: 480 + 30 = 510 against 500 leaves -10 and turns the
    // warning into danger. An excess of 0.004 is tolerated. With an absent, zero or NaN balance
    // there is nothing to exceed, so even 1000000 only warns. A discount or an earlier date asks
    // for confirmation at amounts that would otherwise pass.
    const Case cases[] = {
        {"small plain payment", today, 500, 150, 0, "pass"},
        {"large payment", today, 500, 250, 0, "warning: Party=Mona; Amount=250.00"},
        {"discount", today, 500, 100, 5, "warning: Party=Mona; Amount=100.00; Discount=5.00"},
        {"back-dated", earlier, 500, 10, 0, "warning: Party=Mona; Amount=10.00; Payment Date=2026-02-01"},
        {"over-payment", today, 500, 480, 30,
         "danger: Party=Mona; Current Balance=500.00; Payment=480.00!; Discount=30.00; Remaining=-10.00!"},
        {"within the tolerance", today, 500, 500.004, 0, "warning: Party=Mona; Amount=500.00"},
        {"no balance", today, std::nullopt, 1000000, 0, "warning: Party=Mona; Amount=1000000.00"},
        {"settled balance", today, 0, 1000000, 0, "warning: Party=Mona; Amount=1000000.00"},
        {"balance not a number", today, nan, 1000, 0, "warning: Party=Mona; Amount=1000.00"},
        {"amount beyond the limit", today, 500, 100000000, 0, "refuse"},
        {"discount not a number", today, 500, 10, nan, "refuse"},
    };
    for (const Case &c : cases) {
        const auto d = PartyPaymentConfirm::decide(c.date, c.balance, customer, "Mona", c.amount, c.discount);
        QString got;
        // Refusal is looked at first, since an absent prompt on its own would read as "pass".
        if (d.refused)
            got = "refuse";
        else if (!d.prompt)
            got = "pass";
        else
            got = (d.prompt->kind == ConfirmKind::danger ? QStringLiteral("danger: ") : QStringLiteral("warning: ")) + lines(*d.prompt);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    const auto over = PartyPaymentConfirm::decide(today, 500, customer, "Mona", 480, 30);
    EXPECT_EQ(over.prompt->title, "The amount is more than the customer's debt");
    EXPECT_EQ(over.prompt->args.message, "Debt 500.00 — amount entered 480.00. Are you sure?");
    // The credit is 480 + 30 - 500 = 10, although the message names only the 480 entered.
    EXPECT_EQ(over.prompt->args.warningNote, "The difference (10.00) will be recorded as a credit balance in the customer's favour.");
}

TEST(PartyPaymentConfirmTest, SupplierAndTurkishTexts)
{
    LanguageScope turkish(AppLanguage::Turkish);
    const auto d = PartyPaymentConfirm::decide(std::nullopt, 1500, PaymentParty::supplier, "Co", 2500, 0);
    ASSERT_TRUE(d.prompt);
    EXPECT_EQ(d.prompt->title, "The amount is more than what is owed to the supplier");
    // Numbers keep the comma for thousands and the point for decimals under Turkish too.
    EXPECT_EQ(d.prompt->args.message, "Owed to the supplier 1,500.00 — amount entered 2,500.00. Are you sure?");
    EXPECT_EQ(d.prompt->args.warningNote, "The difference (1,000.00) will be recorded as a balance the supplier owes you.");
    EXPECT_EQ(lines(*d.prompt), "Taraf=Co; Mevcut Bakiye=1,500.00; Ödeme=2,500.00!; Kalan=-1,000.00!");
    // Without a balance there is no over-payment to detect, so 300 gets the ordinary confirmation
    // title.
    const auto plain = PartyPaymentConfirm::decide(std::nullopt, std::nullopt, PaymentParty::supplier, "Co", 300, 0);
    EXPECT_EQ(plain.prompt->title, QStringLiteral("Tedarikçi ödemesini onayla"));
}

TEST_F(PaymentSectionsTest, TheDialogShowsTheLinesAndAnswersTheUser)
{
    bool answer = false, done = false;
    // The coroutine reaches its captures through this closure, so the lambda needs a name and must
    // stay alive until done is set.
    auto task = [&]() -> QCoro::Task<void> {
        answer = co_await PartyPaymentConfirm::mayProceed(&window, std::nullopt, 500, PaymentParty::customer, "Mona", 480, 30);
        done = true;
    };
    // Started without waiting, because mayProceed ends only after the dialog is answered further
    // down. Waiting here would never return.
    startDetached(task());
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString text = allText(dialog());
    EXPECT_TRUE(text.contains("The amount is more than the customer's debt"));
    EXPECT_TRUE(text.contains("-10.00"));
    dialog()->finish(true);
    ASSERT_EVENTUALLY(done);
    EXPECT_TRUE(answer);
}

} // namespace
