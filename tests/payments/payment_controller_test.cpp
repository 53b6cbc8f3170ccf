/*
 * Runs PaymentController against the fixture's database and compares what it stores with what it
 * publishes. A create takes the typed values through the session's rights and the clock into
 * payments, and from there into the ledger and the party's transactions; its outcome shows in the
 * message observables and at the front of loadedPayments. A load fills that same list, then the
 * guest customer and the maps of party names, within limits that a test can shorten. The session,
 * the cached role and the clock are shared state, so they have to be set before the call that
 * depends on them.
 */
#include "payments_fixture.h"

#include "controllers/payment/payment_controller.h"
#include "core/config/guest_account.h"
#include "support/eventually.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

// A moment in March 2026. Seconds and milliseconds matter here because created_at is stored to the
// millisecond.
QDateTime at(int day, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms));
}

} // namespace

TEST(PaymentCreatedAtTest, EarlierDaysTakeTheTimeOfWriting)
{
    const QDateTime now = at(10, 10, 15, 30, 250);
    // The chosen day is kept and its time is dropped: 9 March 23:00, written on 10 March at
    // 10:15:30.250, becomes 9 March 10:15:30.250.
    EXPECT_EQ(PaymentController::resolvePaymentCreatedAt(now, at(9, 23, 0)), at(9, 10, 15, 30, 250));
    // The comparison is by calendar day, not by moment: 01:00 today lies before now and still
    // yields no date of its own.
    EXPECT_EQ(PaymentController::resolvePaymentCreatedAt(now, at(10, 1, 0)), std::nullopt) << "today";
    EXPECT_EQ(PaymentController::resolvePaymentCreatedAt(now, std::nullopt), std::nullopt);
}

// GoogleTest builds the controller with the fixture, before SetUp signs anyone in, so the
// controller has to read the session at the time of a call.
class PaymentControllerTest : public PaymentsTest {
protected:
    void SetUp() override
    {
        PaymentsTest::SetUp();
        signIn(QStringLiteral("employee"), {});
    }
    static void signIn(const QString &roleType, const QStringList &permissions, const QString &userId = kUser)
    {
        // The state is built from nothing and replaces the published one whole: a permission from
        // an earlier sign-in does not carry over to the next.
        SessionState s;
        s.userId = userId;
        s.roleType = roleType;
        s.organizationId = kOrg;
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    PaymentController controller;
};

TEST_F(PaymentControllerTest, TheBackdatingRightIsCheckedAtTheWrite)
{
    setNow(at(10, 10, 15, 30, 250));
    struct Case {
        const char *role;
        QStringList permissions;
        QString stored;
    };
    // Each case asks for 9 March while the clock stands at 10 March. The employee needs the
    // permission, the manager does not, and for the student the permission changes nothing. A date
    // without the right does not fail the payment; it is stored as of now.
    for (const Case &c : {Case{"employee", {}, "2026-03-10T10:15:30.250"},
                          Case{"employee", {"payment_backdate"}, "2026-03-09T10:15:30.250"},
                          Case{"manager", {}, "2026-03-09T10:15:30.250"},
                          Case{"student", {"payment_backdate"}, "2026-03-10T10:15:30.250"}}) {
        signIn(c.role, c.permissions);
        const auto p = awaitTask(controller.createCashPayment("n", at(9, 23, 0), 10, 0, kCustomer));
        ASSERT_TRUE(p.has_value()) << controller.errorMessage.get().toStdString();
        EXPECT_EQ(value("SELECT created_at FROM payments WHERE id = ?", {p->id}), c.stored) << c.role;
        // The ledger row is found through the payment's id and must carry the same moment, or the
        // payment and its money movement would fall on different days.
        EXPECT_EQ(value("SELECT occurred_at FROM ledger_entries WHERE source_id = ?", {p->id}), c.stored) << c.role;
    }
}

TEST_F(PaymentControllerTest, CreatesBuildTheirDetailsAndReportTheOutcome)
{
    const auto cash = awaitTask(controller.createCashPayment("cash in", std::nullopt, 50, 2, kCustomer));
    ASSERT_TRUE(cash);
    EXPECT_EQ(controller.successMessage.get(), "Payment created successfully");
    // Compared as text, so the order of the keys and the form 50.0 instead of 50 are part of what
    // is checked.
    EXPECT_EQ(value("SELECT cash_data FROM payments WHERE id = ?", {cash->id}), R"({"amount":50.0,"discount":2.0})");
    EXPECT_EQ(value("SELECT employee_id FROM payments WHERE id = ?", {cash->id}), kEmployee);

    // A customer transfer without an account: the receiving bank's title decides the ledger bank.
    const auto bank = awaitTask(controller.createBankPayment("Arab Bank", true, "", QString(), std::nullopt, 30, 0,
                                                             "Jawwal Pay", "2026-03-01", kCustomer));
    ASSERT_TRUE(bank);
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments WHERE id = ?", {bank->id}),
              R"({"bank_number":"Arab Bank","transfer_bank":"Jawwal Pay","transfer_date":"2026-03-01","amount":30.0,"discount":0.0,"receiving_bank":"Arab Bank","is_visa":true})");
    // The amount is looked up both as the text '30.0' and as the number 30, whichever the column
    // holds.
    EXPECT_EQ(value("SELECT is_visa FROM customer_transactions WHERE amount = '30.0' OR amount = 30").toInt(), 1);
    // The stored details name no account; acc-a1 is reached from the title Arab Bank.
    EXPECT_EQ(ledgerOf(bank->id).value("organization_bank_id"), "acc-a1");

    // A supplier's cheque is outgoing and names the chosen account.
    const auto cheque = awaitTask(controller.createCheckPayment("Quds Bank", "01/04/2026", "", "9", std::nullopt, 70, 0,
                                                                "", QStringLiteral("acc-a1"), std::nullopt, std::nullopt,
                                                                kSupplier));
    ASSERT_TRUE(cheque);
    EXPECT_TRUE(value("SELECT bank_check_data FROM payments WHERE id = ?", {cheque->id})
                    .toString()
                    .endsWith(R"("check_direction":"outgoing","organization_bank_id":"acc-a1"})"));
    // loadPayments has not run: the three creates alone filled the list.
    ASSERT_EQ(controller.loadedPayments.get().size(), 3);
    EXPECT_EQ(controller.loadedPayments.get().first().id, cheque->id) << "the newest at the front";
    EXPECT_FALSE(controller.isLoading.get());

    // A user without an employee record: no employee id, the ledger carries the acting user.
    signIn(QStringLiteral("employee"), {}, QStringLiteral("user-c"));
    const auto stranger = awaitTask(controller.createCashPayment("", std::nullopt, 5, 0, kCustomer));
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(value("SELECT employee_id FROM payments WHERE id = ?", {stranger->id}).isNull());
    EXPECT_EQ(ledgerOf(stranger->id).value("user_id"), "user-c");

    // Without a selected pharmacy the party transaction refuses and nothing is stored.
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
    // Only the organization is dropped from a copy of the current session; the user stays signed
    // in.
    SessionState none = SessionContext::current();
    none.organizationId.reset();
    SessionContext::publish(none);
    const int before = count("payments");
    EXPECT_FALSE(awaitTask(controller.createCashPayment("", std::nullopt, 5, 0, kCustomer)));
    EXPECT_TRUE(controller.errorMessage.get().startsWith("Error creating payment: ")) << controller.errorMessage.get().toStdString();
    // The success message of the create before must not outlive the failure.
    EXPECT_TRUE(controller.successMessage.get().isEmpty());
    EXPECT_EQ(count("payments"), before);
    // Three payments and the one of user-c; the refused one was not added.
    EXPECT_EQ(controller.loadedPayments.get().size(), 4);
}

TEST_F(PaymentControllerTest, LoadsPaymentsWithTheGuestAndThePartyNames)
{
    QList<bool> loading;
    // Keeps each value the flag changes to, which shows a flicker that a look at the end would
    // miss.
    QObject::connect(&controller.isLoading, &ObservableBase::changed, &controller.isLoading,
                     [&] { loading << controller.isLoading.get(); });
    awaitTask(controller.loadPayments());
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    EXPECT_TRUE(controller.loadedPayments.get().isEmpty());
    EXPECT_TRUE(controller.customerNames.get().isEmpty() && controller.supplierNames.get().isEmpty());
    EXPECT_FALSE(controller.guestCustomerId.get().has_value());

    exec("INSERT INTO users (id, name, email) VALUES ('user-g', 'Walk-in', ?)", {QString::fromLatin1(kGuestAccountEmail)});
    // Both customers belong to the guest user, and the other pharmacy's is inserted first, so the
    // load must go by organization to find 'guest'.
    exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('guest-other', ?, 'user-g'), ('guest', ?, 'user-g')",
         {kOtherOrg, kOrg});
    write(customerCash(10));
    PaymentInsert supplier = customerCash(20);
    // The payment is to have one party: the customer copied from customerCash goes before the
    // supplier is set.
    supplier.customerId.reset();
    supplier.supplierId = kSupplier;
    write(supplier);
    loading.clear();
    awaitTask(controller.loadPayments());
    EXPECT_EQ(loading, (QList<bool>{true, false})) << "the list was still empty";
    EXPECT_EQ(controller.loadedPayments.get().size(), 2);
    EXPECT_EQ(controller.guestCustomerId.get(), QStringLiteral("guest"));
    // The map holds the parties of the loaded payments only: the guest has no payment, so Walk-in
    // is absent.
    EXPECT_EQ(controller.customerNames.get(), (QMap<QString, QString>{{kCustomer, "Mona"}}));
    EXPECT_EQ(controller.supplierNames.get(), (QMap<QString, QString>{{kSupplier, "Pharma Co"}}));
    Payment named;
    named.customerId = kCustomer;
    EXPECT_EQ(controller.customerNameOf(named), QString("Mona"));
    EXPECT_EQ(controller.supplierNameOf(named), std::nullopt);
    named.customerId = QString("unknown");
    EXPECT_EQ(controller.customerNameOf(named), std::nullopt);

    // A reload of a filled list keeps the loading flag down.
    loading.clear();
    awaitTask(controller.loadPayments());
    EXPECT_TRUE(loading.isEmpty());
}

TEST_F(PaymentControllerTest, SlowReadsKeepTheListAndSlowNamesArriveLater)
{
    write(customerCash(10));
    awaitTask(controller.loadPayments());
    ASSERT_EQ(controller.loadedPayments.get().size(), 1);

    int attempts = 0;
    controller.limits.readMs = 20;
    // Each read takes 300 ms against a limit of 20, so both attempts are given up before they
    // return. The counter is captured by reference, so it has to outlive them.
    controller.readPayments = [&attempts]() -> QCoro::Task<QList<Payment>> {
        ++attempts;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(300);
        co_await timer;
        co_return QList<Payment>{};
    };
    awaitTask(controller.loadPayments());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(controller.loadedPayments.get().size(), 1) << "a failed reload keeps the list shown";
    EXPECT_TRUE(controller.errorMessage.get().isEmpty());
    EXPECT_FALSE(controller.isLoading.get());

    // Names slower than their limit do not hold the load up.
    PaymentController fresh;
    // A limit of zero lets the load return without waiting for the names, which still arrive
    // afterwards.
    fresh.limits.namesMs = 0;
    awaitTask(fresh.loadPayments());
    EXPECT_FALSE(fresh.isLoading.get());
    ASSERT_EVENTUALLY(fresh.customerNames.get().value(kCustomer) == QStringLiteral("Mona"));
    // The second read began before the load returned, so its 300 ms are over within these 350.
    QTest::qWait(350); // let the abandoned reads finish before the database closes
}

TEST_F(PaymentControllerTest, PartyNamesOfMoreIdsThanOneStatementBinds)
{
    // The recursive query counts i from 1 to 1200, and the same i ties the three tables together:
    // u7 is the user of c7, who pays p7. The name lookup thus gets 1,200 different ids.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
         "INSERT INTO users (id, name) SELECT 'u' || i, 'Name ' || i FROM n");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
         "INSERT INTO customers (id, organization_id, user_id) SELECT 'c' || i, ?, 'u' || i FROM n",
         {kOrg});
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
         "INSERT INTO payments (id, organization_id, customer_id, amount, payment_type, created_at, updated_at) "
         "SELECT 'p' || i, ?, 'c' || i, 1, 'cash', '2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000' FROM n",
         {kOrg});
    awaitTask(controller.loadPayments());
    ASSERT_EQ(controller.loadedPayments.get().size(), 1200);
    EXPECT_EQ(controller.customerNames.get().size(), 1200);
    // The size shows that no id was lost, this value that a name stands with its own id.
    EXPECT_EQ(controller.customerNames.get().value("c1111"), "Name 1111");
}
