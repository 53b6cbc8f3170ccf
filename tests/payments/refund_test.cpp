/*
 * Checks what happens when a recorded payment is refunded: how much can go back, which payments
 * and amounts are refused, and what ends up in the payment rows, the ledger and the party's
 * balance. Each test writes a payment through the fixture, sends refunds through the refund
 * helper, which runs PaymentsService::createRefund in a write transaction, and reads the tables
 * back. Refusals arrive as text in the active language, so a test sets the language before it
 * compares messages. That language outlives a test, and TearDown puts it back.
 */
#include "payments_fixture.h"

#include "core/localization/app_language.h"
#include "models/payment/payment_json.h"
#include "services/money/transactions_service.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class RefundTest : public PaymentsTest {
protected:
    void TearDown() override
    {
        // The tests switch the language to English or Turkish; left so, later tests would meet
        // messages in a language they do not expect.
        activeLanguageObs().set(AppLanguage::Arabic);
        PaymentsTest::TearDown();
    }

    // createRefund in a write transaction of its own; the failure text, or the refund.
    struct Outcome {
        // Assigned inside the transaction body, so a throw from createRefund leaves it empty and
        // the failure text filled.
        std::optional<Payment> refund;
        QString failure;
    };
    static Outcome refund(const QString &paymentId, double amount, std::optional<QString> notes = std::nullopt)
    {
        auto out = std::make_shared<Outcome>();
        // A refusal comes out of awaitTask as an exception. Turned into text here, it lets one
        // test go through several refusals in a row.
        try {
            awaitTask(PowerSyncManager::db().writeTransaction(
                [paymentId, amount, notes, out](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                    out->refund = co_await PaymentsService::createRefund(notes, paymentId, tx, amount);
                }));
        } catch (const std::exception &e) {
            out->failure = QString::fromUtf8(e.what());
        }
        return *out;
    }
    static int refundCount(const QString &paymentId)
    {
        return row("SELECT COUNT(*) AS n FROM payments WHERE parent_id = ?", {paymentId}).value("n").toInt();
    }
};

TEST_F(RefundTest, PartialThenFullUpToTheNetAmountInCents)
{
    activeLanguageObs().set(AppLanguage::English);
    PaymentInsert p = customerCash(100);
    // The limit for refunds is 100 - 10 = 90, while the customer's balance moves by 100 + 10 =
    // 110.
    p.discount = 10;
    const Payment paid = write(p);

    const Outcome first = refund(paid.id, 40.1);
    ASSERT_TRUE(first.refund) << first.failure.toStdString();
    // 40.10 + 49.90 is exactly the net 90 in cents, though not in binary doubles.
    const Outcome second = refund(paid.id, 49.9);
    ASSERT_TRUE(second.refund) << second.failure.toStdString();
    const Outcome cent = refund(paid.id, 0.01);
    EXPECT_FALSE(cent.refund);
    EXPECT_EQ(cent.failure, "The return amount cannot be greater than the original amount");
    EXPECT_EQ(refundCount(paid.id), 2);

    const syncdb::Row r = row("SELECT * FROM payments WHERE id = ?", {first.refund->id});
    EXPECT_EQ(r.value("direction").toString(), "return");
    EXPECT_EQ(r.value("parent_id").toString(), paid.id);
    EXPECT_DOUBLE_EQ(r.value("discount").toDouble(), 0);
    EXPECT_EQ(r.value("cash_data").toString(), paid.cashData.value_or(QString()));
    // 100 paid with 10 discount credited 110; the 90 refunded are debited again.
    EXPECT_NEAR(awaitTask(TransactionsService::getCustomerBalance(kCustomer)), -20, 1e-9);
}

TEST_F(RefundTest, EarlierRefundsCountAgainstTheNetAmount)
{
    const Payment paid = write(customerCash(100));
    ASSERT_TRUE(refund(paid.id, 60).refund);
    activeLanguageObs().set(AppLanguage::Turkish);
    // 60 are already refunded, so 100 is refused although it equals the payment's own amount; the
    // 40 left then go through.
    EXPECT_EQ(refund(paid.id, 100).failure, "İade tutarı asıl tutardan fazla olamaz");
    EXPECT_TRUE(refund(paid.id, 40).refund);
    EXPECT_EQ(refundCount(paid.id), 2);
}

TEST_F(RefundTest, RefusedAmountsAndPayments)
{
    activeLanguageObs().set(AppLanguage::English);
    const Payment paid = write(customerCash(100));
    // The last three values would pass a plain "not above zero" test: 0.004 is positive but comes
    // to 0 cents, and comparisons with NaN are false.
    for (double bad : {0.0, -5.0, 0.004, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        EXPECT_EQ(refund(paid.id, bad).failure, "The refund amount must be a number greater than zero") << bad;
    EXPECT_EQ(refund("missing", 5).failure, "Original payment not found");

    const Outcome first = refund(paid.id, 5);
    ASSERT_TRUE(first.refund);
    EXPECT_EQ(refund(first.refund->id, 1).failure, "A refund or a return cannot be refunded");
    PaymentInsert leg = customerCash(30);
    leg.direction = QStringLiteral("return");
    // This payment was written with the direction "return" and not made by createRefund, yet it is
    // refused like a refund row.
    EXPECT_EQ(refund(write(leg).id, 1).failure, "A refund or a return cannot be refunded");
    EXPECT_EQ(refundCount(paid.id), 1);
}

TEST_F(RefundTest, NotesAndLedgerDescriptions)
{
    activeLanguageObs().set(AppLanguage::English);
    PaymentInsert p = customerCash(100);
    p.notes = QStringLiteral("Rent");
    const Payment paid = write(p);
    // Without typed notes the refund's note is built from the payment's own: "Rent" becomes
    // "Payment Refund - Rent".
    const Outcome plain = refund(paid.id, 10);
    ASSERT_TRUE(plain.refund);
    EXPECT_EQ(plain.refund->notes, "Payment Refund - Rent");
    EXPECT_EQ(row("SELECT notes FROM payments WHERE id = ?", {plain.refund->id}).value("notes").toString(),
              "Payment Refund - Rent");
    EXPECT_EQ(row("SELECT description FROM customer_transactions WHERE description = 'Payment Refund - Rent'")
                  .value("description")
                  .toString(),
              "Payment Refund - Rent");
    const syncdb::Row ledger = ledgerOf(plain.refund->id);
    // The ledger text stays Arabic under English and carries the id of the refunded payment, not
    // of the refund. Typed notes, below, replace it.
    EXPECT_EQ(ledger.value("description").toString(), QStringLiteral("استرداد دفعة ") + paid.id);
    EXPECT_EQ(ledger.value("kind").toString(), "debt_collection");
    EXPECT_EQ(ledger.value("direction").toString(), "out");

    const Outcome typed = refund(paid.id, 5, QStringLiteral("Returned by hand"));
    ASSERT_TRUE(typed.refund);
    EXPECT_EQ(typed.refund->notes, "Returned by hand");
    EXPECT_EQ(ledgerOf(typed.refund->id).value("description").toString(), "Returned by hand");
}

TEST_F(RefundTest, SupplierBankRefundOnTheSameAccountAndSaleLegKind)
{
    PaymentJson::Transfer transfer;
    transfer.bankNumber = QStringLiteral("0599");
    transfer.transferBank = QStringLiteral("Arab Bank");
    transfer.amount = 200;
    transfer.transferOrganizationBankId = QStringLiteral("acc-a1");
    PaymentInsert p;
    p.supplierId = kSupplier;
    p.employeeId = kEmployee;
    p.organizationId = kOrg;
    p.amount = 200;
    p.paymentType = QStringLiteral("bank");
    p.bankTransferData = PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::PaymentForm);
    p.bondNumber = QStringLiteral("B-17");
    const Payment paid = write(p);
    const Outcome r = refund(paid.id, 50);
    ASSERT_TRUE(r.refund) << r.failure.toStdString();
    const syncdb::Row ledger = ledgerOf(r.refund->id);
    EXPECT_EQ(ledger.value("kind").toString(), "supplier_return");
    EXPECT_EQ(ledger.value("direction").toString(), "in");
    EXPECT_EQ(ledger.value("organization_bank_id").toString(), "acc-a1");
    EXPECT_EQ(ledger.value("bank_id").toString(), "bank-a");
    EXPECT_EQ(row("SELECT bond_number FROM payments WHERE id = ?", {r.refund->id}).value("bond_number").toString(), "B-17");
    // 200 paid less 50 returned leaves 150, negative on the supplier's side.
    EXPECT_NEAR(awaitTask(TransactionsService::getSupplierBalance(kSupplier)), -150, 1e-9);

    PaymentInsert leg = customerCash(80);
    // The order id changes the ledger kind: this refund is a sale_return, where the customer
    // payment without one gave debt_collection.
    leg.orderId = QStringLiteral("order-1");
    const Outcome saleLeg = refund(write(leg).id, 80);
    ASSERT_TRUE(saleLeg.refund);
    EXPECT_EQ(ledgerOf(saleLeg.refund->id).value("kind").toString(), "sale_return");
}

} // namespace
