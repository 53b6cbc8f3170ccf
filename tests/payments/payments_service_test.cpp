/*
 * Checks payments from the pure helpers up to the database. The plain tests feed fixed values to
 * the ledger rule, the JSON builders and the parsers; the PaymentsTest ones store payments with
 * write() and then inspect the rows, the ledger entry and the upload queue, or read the payments
 * back through the service. The returned Payment matters, because its id is the key to its ledger
 * entry. Language, selected pharmacy and session are shared state: they decide the stored
 * descriptions, the rows a read returns and the ledger's actor.
 */
#include "payments_fixture.h"

#include "core/localization/app_language.h"
#include "models/payment/payment_json.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Opt = std::optional<QString>;
// `none` is a missing value and t("") a present but empty one. The cases use both, since the code
// has to treat them alike.
const Opt none;
Opt t(const char *s) { return QString::fromUtf8(s); }

} // namespace

TEST(PaymentLedgerSpecTest, KindsDirectionsWalletsAndAccounts)
{
    // The transfer names a bank on each side. A customer's payment uses the receiving side, where
    // the blank account counts as none; a payment to a supplier uses the transfer side, where "
    // acc-9 " is trimmed.
    const Opt transfer = t(R"({"transfer_bank":"Quds Bank","transfer_organization_bank_id":" acc-9 ","receiving_bank":"Arab Bank","receiving_organization_bank_id":"  "})");
    const Opt check = t(R"({"bank_name":"Arab Bank","organization_bank_id":"acc-a1"})");
    struct Case {
        const char *name;
        Opt customer, direction, order, orderRequest, supplier;
        double amount;
        const char *type;
        std::optional<PaymentLedgerSpec> expected;
    };
    // Builds an expected entry. Title and account stay absent unless given, as they must for cash.
    const auto ledger = [](const char *kind, const char *dir, const char *wallet, double amount, Opt title = {},
                         Opt account = {}) {
        return std::optional<PaymentLedgerSpec>(PaymentLedgerSpec{kind, dir, wallet, amount, title, account});
    };
    // An order id makes the entry a sale or a sale return, and an empty one is ignored. Otherwise
    // a customer is taken before a supplier, and an order request alone is enough for the supplier
    // side. A missing direction counts as a payment, and a return turns in and out round. Without
    // a party, or with an amount that is not at least a cent, such as 0.004, there is no entry.
    // Cash in either case gives the cash wallet and the other types the bank one.
    const std::vector<Case> cases{
        {"sale leg", none, t("payment"), t("o-1"), none, none, 10, "cash", ledger("sale", "in", "cash", 10)},
        {"debt collection", t("c"), t("payment"), none, none, none, 10, "cash", ledger("debt_collection", "in", "cash", 10)},
        {"empty order is no order", t("c"), none, t(""), none, none, 10, "cash", ledger("debt_collection", "in", "cash", 10)},
        {"sale return", none, t("return"), t("o-1"), none, none, 10, "cash", ledger("sale_return", "out", "cash", 10)},
        {"customer refund", t("c"), t("return"), none, none, none, 10, "cash", ledger("debt_collection", "out", "cash", 10)},
        {"supplier payment", none, t("payment"), none, none, t("s"), 10, "cash", ledger("supplier_payment", "out", "cash", 10)},
        {"supplier return", none, t("return"), none, t("or"), none, 10, "cash", ledger("supplier_return", "in", "cash", 10)},
        {"both sides count as customer", t("c"), t("payment"), none, none, t("s"), 10, "Cash", ledger("debt_collection", "in", "cash", 10)},
        {"neither side", none, t("payment"), none, none, none, 10, "cash", std::nullopt},
        {"zero amount", t("c"), none, none, none, none, 0, "cash", std::nullopt},
        {"below a cent", t("c"), none, none, none, none, 0.004, "cash", std::nullopt},
        {"negative amount", t("c"), none, none, none, none, -5, "cash", std::nullopt},
        {"mixed-case cheque", t("c"), none, none, none, none, 10, "Bank_Check", ledger("debt_collection", "in", "bank", 10, t("Arab Bank"), t("acc-a1"))},
        {"customer transfer, blank account", t("c"), none, none, none, none, 10, "BANK", ledger("debt_collection", "in", "bank", 10, t("Arab Bank"))},
        {"supplier transfer, trimmed account", none, none, none, none, t("s"), 10, "bank_transfer", ledger("supplier_payment", "out", "bank", 10, t("Quds Bank"), t("acc-9"))},
        {"unknown type", t("c"), none, none, none, none, 10, "voucher", ledger("debt_collection", "in", "bank", 10)},
    };
    for (const Case &c : cases) {
        // Both JSON texts are passed in each case, and the type picks the one that is read:
        // "Bank_Check" takes its title from the cheque, "BANK" from the transfer. "cash" and
        // "voucher" use neither, so their title is absent.
        const auto got = PaymentsService::resolvePaymentLedgerSpec(check, transfer, c.customer, c.direction, c.order,
                                                                   c.orderRequest, c.amount, c.type, c.supplier);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(PaymentJsonTest, DetailsColumnsInTheirKeyOrders)
{
    // The builders are compared as text, so key order and number form count: 50 has to be written
    // as 50.0.
    EXPECT_EQ(PaymentJson::cashData(50, 0), R"({"amount":50.0,"discount":0.0})");
    // The last two values are the outgoing flag and the pharmacy's account. With false the
    // direction reads "incoming", and an absent account leaves its key out.
    PaymentJson::Check check{"77", "05/04/2026", "", "Arab Bank", 120.5, 0, false, std::nullopt};
    EXPECT_EQ(PaymentJson::bankCheckData(check),
              R"({"check_number":"77","check_date":"05/04/2026","check_holder_name":"","bank_name":"Arab Bank","amount":120.5,"discount":0.0,"check_direction":"incoming"})");
    check.outgoing = true;
    check.organizationBankId = QStringLiteral("acc-a1");
    EXPECT_TRUE(PaymentJson::bankCheckData(check).endsWith(R"("check_direction":"outgoing","organization_bank_id":"acc-a1"})"));

    PaymentJson::Transfer transfer;
    transfer.bankNumber = QStringLiteral("0599");
    transfer.transferBank = QStringLiteral("Jawwal Pay");
    transfer.amount = 30;
    transfer.receivingBank = QStringLiteral("Arab Bank");
    transfer.receivingOrganizationBankId = QStringLiteral("acc-a1");
    // The two orders differ in where the receiving bank goes: after the amounts for PaymentForm,
    // before the date for Sale. The Visa flag is still false at this point, so no is_visa key is
    // written.
    EXPECT_EQ(PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::PaymentForm),
              R"({"bank_number":"0599","transfer_bank":"Jawwal Pay","transfer_date":"","amount":30.0,"discount":0.0,"receiving_bank":"Arab Bank","receiving_organization_bank_id":"acc-a1"})");
    transfer.isVisa = true;
    // An empty account id is left out of the text just like one that was not set.
    transfer.transferOrganizationBankId = QStringLiteral("");
    EXPECT_EQ(PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::Sale),
              R"({"bank_number":"0599","transfer_bank":"Jawwal Pay","receiving_bank":"Arab Bank","receiving_organization_bank_id":"acc-a1","transfer_date":"","amount":30.0,"discount":0.0,"is_visa":true})");
}

TEST(PaymentModelTest, JsonBlobsDecodeAtMostThreeTimes)
{
    const std::string object = R"({"bank_name":"Arab Bank","amount":50.0,"n":null})";
    std::string layered = object;
    std::vector<std::string> layers{layered};
    for (int i = 0; i < 3; ++i) {
        // Dumping a string adds quotes and escapes, which is one more encoding. layers[0] is the
        // plain object and layers[i] needs i + 1 parses, so layers[3] needs four.
        layered = nlohmann::ordered_json(layered).dump();
        layers.push_back(layered);
    }
    for (int i = 0; i < 3; ++i) {
        const auto map = PaymentsService::_decodeJsonBlob(QString::fromStdString(layers[i]));
        EXPECT_EQ(map.value("bank_name"), "Arab Bank") << "encoded " << i + 1 << " times";
        // Values are kept as text, and the number keeps its decimal: "50.0", not "50".
        EXPECT_EQ(map.value("amount"), "50.0");
        // A null value keeps its key with an empty text, so contains() still tells it apart from a
        // missing key.
        EXPECT_TRUE(map.contains("n") && map.value("n").isEmpty());
    }
    EXPECT_TRUE(PaymentsService::_decodeJsonBlob(QString::fromStdString(layers[3])).isEmpty()) << "four encodings";
    // Valid JSON that is not an object, such as [1,2] or 42, is treated like broken text: an empty
    // map.
    for (const Opt &bad : {none, t(""), t("{broken"), t("[1,2]"), t("42")})
        EXPECT_TRUE(PaymentsService::_decodeJsonBlob(bad).isEmpty());
}

TEST(PaymentModelTest, FromMapRejectsWrongTypesAndDates)
{
    // The bad rows below are copies of this one with a single column replaced, so a throw can be
    // traced to that column. Its null discount becomes no value, and its null payment type an
    // empty string.
    const QVariantMap good{{"id", "p1"}, {"amount", 12.5}, {"discount", QVariant()}, {"payment_type", QVariant()},
                           {"created_at", "2026-03-01T10:00:00.000"}, {"updated_at", "2026-03-01T10:00:00.000"}};
    const Payment p = Payment::fromMap(good);
    EXPECT_EQ(p.amount, 12.5);
    EXPECT_FALSE(p.discount.has_value());
    EXPECT_EQ(p.paymentType, QString());
    EXPECT_EQ(p.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // A null amount reads as 0, and a row without created_at is still accepted. Only a value that
    // is present and wrong is refused.
    QVariantMap noAmount = good;
    noAmount["amount"] = QVariant();
    noAmount.remove("created_at");
    EXPECT_EQ(Payment::fromMap(noAmount).amount, 0);
    struct Bad {
        const char *column;
        QVariant value;
    };
    // Types are strict: the text "12.5" is no amount although it looks like a number, and
    // is_synced refuses both 1.5 and "1". The integer 1 passes further down.
    for (const Bad &b : {Bad{"amount", "12.5"}, Bad{"discount", "x"}, Bad{"created_at", "yesterday"},
                         Bad{"updated_at", "not a date"}, Bad{"deleted_at", "?"}, Bad{"is_synced", 1.5},
                         Bad{"is_synced", "1"}}) {
        QVariantMap row = good;
        row[b.column] = b.value;
        EXPECT_THROW(Payment::fromMap(row), std::invalid_argument) << b.column;
        // The same rows give no value here, where fromMap throws.
        EXPECT_FALSE(PaymentsService::_safeParsePayment(row).has_value());
    }
    QVariantMap synced = good;
    synced["is_synced"] = qint64(1);
    EXPECT_NO_THROW(Payment::fromMap(synced));
}

TEST_F(PaymentsTest, EachKindOfWriteRowByRow)
{
    // The description stored with a party row is written in the active language, so each part of
    // this test sets the language before it writes.
    activeLanguageObs().set(AppLanguage::English);
    // Empties the upload queue, so nothing queued during set-up is mixed with the writes below.
    exec("DELETE FROM ps_crud");

    // A customer pays off his debt in cash.
    PaymentInsert cash = customerCash();
    cash.cashData = PaymentJson::cashData(100, 5);
    cash.discount = 5;
    const Payment a = write(cash);
    // One cash payment queues four tables in a single upload transaction: the payment, the
    // customer's transaction, the customer and the ledger entry.
    EXPECT_EQ(lastTransactionTables(), (QSet<QString>{"payments", "customer_transactions", "customers", "ledger_entries"}));
    syncdb::Row r = row("SELECT * FROM payments WHERE id = ?", {a.id});
    // No direction was given, so "payment" is filled in, both in the row and in the returned
    // record.
    EXPECT_EQ(r.value("direction"), "payment");
    EXPECT_EQ(r.value("cash_data"), R"({"amount":100.0,"discount":5.0})");
    EXPECT_TRUE(r.value("bond_number").isNull() && r.value("parent_id").isNull() && r.value("order_request_id").isNull());
    EXPECT_EQ(a.direction, QStringLiteral("payment"));
    syncdb::Row party = row("SELECT * FROM customer_transactions WHERE customer_id = ?", {kCustomer});
    EXPECT_EQ(party.value("transaction_type"), "credit");
    // The text is a translated word, the raw payment type, " - " and the notes.
    EXPECT_EQ(party.value("description"), "to push cash - March");
    syncdb::Row ledger = ledgerOf(a.id);
    EXPECT_EQ(ledger.value("kind"), "debt_collection");
    EXPECT_EQ(ledger.value("direction"), "in");
    EXPECT_EQ(ledger.value("wallet_kind"), "cash");
    EXPECT_TRUE(ledger.value("bank_id").isNull());
    EXPECT_EQ(ledger.value("source_type"), "Payment");
    // The payment names the employee emp-1, while the entry holds the user that employee belongs
    // to.
    EXPECT_EQ(ledger.value("user_id"), kUser);
    EXPECT_EQ(ledger.value("description"), "March");
    EXPECT_TRUE(queuedOnce("payments", a.id));

    // The pharmacy pays a supplier by transfer from its account.
    activeLanguageObs().set(AppLanguage::Turkish);
    PaymentInsert bank;
    bank.supplierId = kSupplier;
    bank.employeeId = kEmployee;
    bank.organizationId = kOrg;
    bank.amount = 250;
    bank.paymentType = QStringLiteral("bank");
    PaymentJson::Transfer transfer;
    transfer.transferBank = QStringLiteral("Arab Bank");
    transfer.amount = 250;
    // Only the account is given as an id. The bank-a expected below follows from it, since acc-a1
    // is an account at that bank.
    transfer.transferOrganizationBankId = QStringLiteral("acc-a1");
    bank.bankTransferData = PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::PaymentForm);
    const Payment b = write(bank);
    EXPECT_EQ(lastTransactionTables(), (QSet<QString>{"payments", "supplier_transactions", "suppliers", "ledger_entries"}));
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments WHERE id = ?", {b.id}),
              R"({"bank_number":"","transfer_bank":"Arab Bank","transfer_date":"","amount":250.0,"discount":0.0,"transfer_organization_bank_id":"acc-a1"})");
    party = row("SELECT * FROM supplier_transactions WHERE supplier_id = ?", {kSupplier});
    // A supplier's payment is a debit, where the customer's above was a credit.
    EXPECT_EQ(party.value("transaction_type"), "debit");
    // Without notes the separator stays, so the description ends in " - ".
    EXPECT_EQ(party.value("description"), "itmek bank - ");
    ledger = ledgerOf(b.id);
    EXPECT_EQ(ledger.value("kind"), "supplier_payment");
    EXPECT_EQ(ledger.value("direction"), "out");
    EXPECT_EQ(ledger.value("wallet_kind"), "bank");
    EXPECT_EQ(ledger.value("bank_id"), "bank-a");
    EXPECT_EQ(ledger.value("organization_bank_id"), "acc-a1");

    // A customer's cheque, in Arabic.
    activeLanguageObs().set(AppLanguage::Arabic);
    PaymentInsert cheque = customerCash(80);
    cheque.paymentType = QStringLiteral("check");
    // Takes away the "March" that customerCash puts in; the Arabic description below then ends
    // after the separator.
    cheque.notes.reset();
    cheque.image = QStringLiteral("aGVsbG8=");
    cheque.bankCheckData = PaymentJson::bankCheckData({"12", "01/04/2026", "Ali", "arab bank", 80, 0, false, std::nullopt});
    const Payment c = write(cheque);
    EXPECT_EQ(value("SELECT image FROM payments WHERE id = ?", {c.id}), "aGVsbG8=");
    EXPECT_EQ(count("customer_transactions", "description = ?", {QStringLiteral("دفع check - ")}), 1);
    ledger = ledgerOf(c.id);
    EXPECT_EQ(ledger.value("wallet_kind"), "bank");
    EXPECT_EQ(ledger.value("bank_id"), "bank-a") << "the title matches ignoring case";
    EXPECT_EQ(ledger.value("organization_bank_id"), "acc-a1") << "the pharmacy's only account at that bank";

    // A sale's bank leg and a return's cash leg: no party row of their own.
    const int partyRows = count("customer_transactions");
    PaymentInsert leg;
    leg.customerId = kCustomer;
    leg.employeeId = kEmployee;
    leg.orderId = QStringLiteral("order-1");
    leg.organizationId = kOrg;
    leg.amount = 40;
    leg.paymentType = QStringLiteral("bank");
    leg.direction = QStringLiteral("payment");
    leg.isVisa = true;
    // The leg has a customer, which would otherwise give it a customer_transactions row. This flag
    // suppresses that row, while the ledger entry is still made.
    leg.skipAutoTransaction = true;
    PaymentJson::Transfer legTransfer;
    // Title and account disagree: the title names Quds Bank, but acc-a1 is at Arab Bank. The entry
    // must follow the account.
    legTransfer.receivingBank = QStringLiteral("Quds Bank");
    legTransfer.receivingOrganizationBankId = QStringLiteral("acc-a1");
    legTransfer.amount = 40;
    legTransfer.isVisa = true;
    leg.bankTransferData = PaymentJson::bankTransferData(legTransfer, PaymentJson::TransferOrder::Sale);
    const Payment d = write(leg);
    EXPECT_EQ(lastTransactionTables(), (QSet<QString>{"payments", "ledger_entries"}));
    ledger = ledgerOf(d.id);
    EXPECT_EQ(ledger.value("kind"), "sale");
    EXPECT_EQ(ledger.value("direction"), "in");
    EXPECT_EQ(ledger.value("bank_id"), "bank-a") << "the account decides before the title";
    EXPECT_EQ(ledger.value("organization_bank_id"), "acc-a1");

    // Copies the order id and the skip flag along with the rest. Turning the direction to "return"
    // is then enough to make the entry a sale_return going out.
    PaymentInsert back = leg;
    back.direction = QStringLiteral("return");
    back.paymentType = QStringLiteral("cash");
    back.bankTransferData.reset();
    back.amount = 15;
    const Payment e = write(back);
    ledger = ledgerOf(e.id);
    EXPECT_EQ(ledger.value("kind"), "sale_return");
    EXPECT_EQ(ledger.value("direction"), "out");
    EXPECT_EQ(ledger.value("wallet_kind"), "cash");
    EXPECT_EQ(ledger.value("amount").toDouble(), 15);
    // Neither leg added a party row.
    EXPECT_EQ(count("customer_transactions"), partyRows);
    EXPECT_EQ(count("payments"), 5);
}

TEST_F(PaymentsTest, BankResolutionKeepsToThePharmacysLiveAccounts)
{
    // Sets up each way an account can fail to match: one of another pharmacy, a soft-deleted one,
    // two live ones at the same bank, and one whose last argument, 0, marks it inactive.
    account("acc-other", "bank-q", kOtherOrg);
    account("acc-gone", "bank-q");
    exec("UPDATE organization_banks SET deleted_at = '2026-01-01T00:00:00.000' WHERE id = 'acc-gone'");
    account("acc-q1", "bank-q");
    account("acc-q2", "bank-q");
    account("acc-idle", "bank-a", kOrg, 0);
    bank("bank-c", "Cairo Amman Bank");
    account("acc-c1", "bank-c");
    struct Case {
        const char *name, *title, *account;
        // An empty QVariant stands for a column expected to be null.
        QVariant bank, accountOut;
    };
    // A usable account id decides first. If it is foreign or deleted the title is looked up,
    // trimmed and ignoring case, and an account is filled in only when the bank has exactly one
    // active one. Quds Bank has acc-q1 and acc-q2, so its entry keeps the bank and leaves the
    // account empty.
    const std::vector<Case> cases{
        {"another pharmacy's account: the title decides", "Cairo Amman Bank", "acc-other", "bank-c", "acc-c1"},
        {"a deleted account: the title decides", "Arab Bank", "acc-gone", "bank-a", "acc-a1"},
        {"one active account at the bank (an idle one does not count)", " ARAB BANK ", "", "bank-a", "acc-a1"},
        {"two active accounts: the bank without an account", "Quds Bank", "", "bank-q", QVariant()},
        {"an unknown title: an unallocated bank entry", "Bank of Nowhere", "", QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        PaymentInsert p = customerCash(10);
        p.paymentType = QStringLiteral("bank");
        PaymentJson::Transfer transfer;
        // These are customer payments, so the receiving side of the transfer is the one that is
        // read.
        transfer.receivingBank = QString::fromUtf8(c.title);
        transfer.receivingOrganizationBankId = QString::fromUtf8(c.account);
        p.bankTransferData = PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::PaymentForm);
        const syncdb::Row ledger = ledgerOf(write(p).id);
        EXPECT_EQ(ledger.value("wallet_kind"), "bank") << c.name;
        EXPECT_EQ(ledger.value("bank_id"), c.bank) << c.name;
        EXPECT_EQ(ledger.value("organization_bank_id"), c.accountOut) << c.name;
    }
}

TEST_F(PaymentsTest, FailuresRollBackAllOrOnlyTheLedgerEntry)
{
    exec("DELETE FROM ps_crud");
    // A failing party transaction (an empty customer id) undoes the payment too.
    PaymentInsert blank = customerCash();
    // The optional holds an empty id, so the party step still runs and throws. The payment was
    // part of the same transaction, which is why both the table and the queue are empty
    // afterwards.
    blank.customerId = QString();
    EXPECT_THROW(write(blank), std::invalid_argument);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("ps_crud"), 0);

    // A ledger entry that cannot be written (its actor is neither an employee nor a user) leaves the
    // payment and its party row, and the transaction commits.
    PaymentInsert ghost = customerCash();
    // The opposite outcome to the case above: a ledger failure is contained and does not undo the
    // payment, so the upload lacks only ledger_entries.
    ghost.employeeId = QStringLiteral("ghost");
    const Payment p = write(ghost);
    EXPECT_EQ(count("payments", "id = ?", {p.id}), 1);
    EXPECT_EQ(count("customer_transactions"), 1);
    EXPECT_EQ(count("ledger_entries"), 0);
    EXPECT_EQ(lastTransactionTables(), (QSet<QString>{"payments", "customer_transactions", "customers"}));

    // Bad amounts are refused before any write.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and infinity are listed apart from negative numbers because a check for values below
    // zero lets them through: any ordered comparison with NaN is false.
    for (auto [amount, discount] : {std::pair{-1.0, 0.0}, {nan, 0.0}, {inf, 0.0}, {10.0, -0.5}, {10.0, nan}}) {
        PaymentInsert bad = customerCash(amount);
        bad.discount = discount;
        EXPECT_THROW(write(bad), std::invalid_argument) << amount << " " << discount;
    }
    // The one payment is the ghost's from above; none of the five bad ones was stored.
    EXPECT_EQ(count("payments"), 1);

    // Zero is written with its party row, without a ledger entry.
    const Payment zero = write(customerCash(0));
    EXPECT_EQ(count("payments", "id = ?", {zero.id}), 1);
    // One row from the ghost's payment and one from the zero payment.
    EXPECT_EQ(count("customer_transactions"), 2);
    EXPECT_EQ(count("ledger_entries"), 0);
}

TEST_F(PaymentsTest, TheLedgerActorFallsBackToTheSessionsActingUser)
{
    PaymentInsert p = customerCash();
    // SetUp cleared the session, so with the employee gone as well there is no actor at all. The
    // payment itself is still written.
    p.employeeId.reset();
    const Payment nobody = write(p);
    EXPECT_EQ(count("ledger_entries", "source_id = ?", {nobody.id}), 0) << "no employee and no session: no entry";

    // The actor has to exist as a user, or the entry would be dropped as it is for an unknown
    // employee.
    exec("INSERT INTO users (id, name) VALUES ('op-user', 'Operator')");
    SessionState s;
    s.userId = kUser;
    // Both ids are set, and the operator's must win over userId.
    s.operatorUserId = QStringLiteral("op-user");
    SessionContext::publish(s);
    const Payment acted = write(p);
    EXPECT_EQ(ledgerOf(acted.id).value("user_id"), "op-user");
}

TEST_F(PaymentsTest, ReadsKeepToThePharmacyAndSkipBadRows)
{
    const Payment mine = write(customerCash(10));
    // Moves the clock forward so that the second payment gets the later creation time, on which
    // the order of the list depends.
    setNow(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
    const Payment later = write(customerCash(20));
    // All three rows are dated 2031, so any that was not filtered out would stand ahead of the two
    // good payments. One belongs to another pharmacy, one has an unreadable updated_at, and one is
    // deleted just below.
    exec("INSERT INTO payments (id, organization_id, amount, payment_type, created_at, updated_at) VALUES "
         "('theirs', ?, 5, 'cash', '2031-01-01T00:00:00.000', '2031-01-01T00:00:00.000'), "
         "('broken', ?, 5, 'cash', '2031-01-01T00:00:00.000', 'not a date'), "
         "('gone', ?, 5, 'cash', '2031-01-01T00:00:00.000', '2031-01-01T00:00:00.000')",
         {kOtherOrg, kOrg, kOrg});
    exec("UPDATE payments SET deleted_at = '2031-01-02T00:00:00.000' WHERE id = 'gone'");

    const QList<Payment> all = awaitTask(PaymentsService::getAllPayments());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, later.id) << "newest first";
    EXPECT_EQ(all[1], mine) << "the list makes the record a read by id makes";
    // Equal QDateTime values only mean the same moment. Comparing date and time separately also
    // requires the same clock reading from both reads.
    EXPECT_EQ(std::pair(all[1].createdAt.date(), all[1].createdAt.time()), std::pair(mine.createdAt.date(), mine.createdAt.time()));
    // An explicit pharmacy id overrides the selected one.
    EXPECT_EQ(awaitTask(PaymentsService::getAllPayments(kOtherOrg)).size(), 1);
    EXPECT_EQ(awaitTask(PaymentsService::getPaymentById(mine.id)), mine);
    for (const char *id : {"theirs", "broken", "gone", "missing"})
        EXPECT_FALSE(awaitTask(PaymentsService::getPaymentById(id)).has_value()) << id;

    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
    EXPECT_TRUE(awaitTask(PaymentsService::getAllPayments()).isEmpty()) << "no pharmacy selected";
    awaitTask(PowerSyncManager::resetForTests());
    // The pharmacy is passed explicitly, because none is selected any more. The empty result then
    // comes from the closed database and not from the missing selection.
    EXPECT_TRUE(awaitTask(PaymentsService::getAllPayments(kOrg)).isEmpty()) << "closed database";
    EXPECT_FALSE(awaitTask(PaymentsService::getPaymentById(mine.id, kOrg)).has_value());
}

// The newest payments read alone are the whole list's first ones, in its order also among payments of
// the same moment, without the guest customer's point-of-sale payments when it is named.
TEST_F(PaymentsTest, TheNewestReadAloneAreTheFirstOfTheWholeList)
{
    // Makes 40 payments whose ids do not follow their insertion order: i = 1 gives p37 and i = 2
    // gives p33, and none repeats because 41 is prime. The dates cover five days with 8 payments
    // at the same moment on each. Every third payment is the guest's, and order ids are in turn
    // filled, empty or null.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
         "INSERT INTO payments (id, organization_id, customer_id, order_id, amount, payment_type, created_at, updated_at) "
         "SELECT 'p' || (i * 37 % 41), ?, CASE WHEN i % 3 = 0 THEN 'guest' ELSE 'c' || i END, "
         "CASE i % 4 WHEN 0 THEN 'o' || i WHEN 1 THEN '' ELSE NULL END, i, 'cash', "
         "'2026-01-0' || (1 + i % 5) || 'T10:00:00.000', '2026-01-01T10:00:00.000' FROM n",
         {kOrg});
    exec("INSERT INTO payments (id, organization_id, amount, payment_type, created_at, updated_at) VALUES "
         "('theirs', ?, 5, 'cash', '2031-01-01T00:00:00.000', '2031-01-01T00:00:00.000')",
         {kOtherOrg});
    const QList<Payment> all = awaitTask(PaymentsService::getAllPayments());
    ASSERT_EQ(all.size(), 40);
    QList<Payment> withoutGuestSales;
    // Rebuilds the filter by hand. The guest's payments with a real order id are i = 12, 24 and
    // 36; those with an empty order id, such as i = 9, must stay.
    for (const Payment &p : all)
        if (!(p.customerId == QStringLiteral("guest") && p.orderId && !p.orderId->isEmpty()))
            withoutGuestSales << p;
    // 37 payments remain. Without this check the comparisons below could pass with a filter that
    // removes nothing.
    ASSERT_LT(withoutGuestSales.size(), 40);
    // With 8 payments to a day, 12 ends in the middle of the second day. The cut agrees with the
    // whole list only if ties are ordered in the same way.
    EXPECT_EQ(awaitTask(PaymentsService::getNewestPayments(12, std::nullopt)), all.mid(0, 12));
    // One of the removed payments, i = 24, is on the newest day, so filtering after taking 12
    // would return too few.
    EXPECT_EQ(awaitTask(PaymentsService::getNewestPayments(12, QStringLiteral("guest"))), withoutGuestSales.mid(0, 12));
    // A limit above the number of payments returns all that are left.
    EXPECT_EQ(awaitTask(PaymentsService::getNewestPayments(100, QStringLiteral("guest"))), withoutGuestSales);
}
