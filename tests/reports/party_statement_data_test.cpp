// The customer, supplier and employee statements read from the local database: the walk over the
// ledger, the notes beside the rows and the invoice lines of the detailed form.

#include "reports_fixture.h"

#include "services/reports/general_customer_report_service.h"
#include "services/reports/general_supplier_report_service.h"
#include "services/reports/statement_notes.h"
#include "services/reports_service.h"

#include <QUuid>

namespace {

const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

// The three numbers of a statement row that the tests compare as one value. The defaulted
// comparison is exact, with no tolerance for rounding, which suits the whole amounts used here.
struct Figures {
    double debit, credit, running;
    bool operator==(const Figures &) const = default;
};

// A template because customer and supplier rows are different types; all it asks of a row is
// debit, credit and running. Row order is kept, so comparing the result also checks the order and
// the number of rows.
template <typename Rows>
QList<Figures> figuresOf(const Rows &rows)
{
    QList<Figures> out;
    for (const auto &row : rows)
        out.append({row.debit, row.credit, row.running});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Figures for a failed comparison to print the amounts.
void PrintTo(const Figures &f, std::ostream *os)
{
    *os << "{" << f.debit << ", " << f.credit << ", " << f.running << "}";
}

} // namespace

// Rows go into the local tables through ledger and are read back through ReportsService. Customer
// rows belong to C and supplier rows to S, the ids that customer() and supplier() ask for, so
// changing one side alone leaves a statement empty.
class PartyStatementDataTest : public ReportsTest {
protected:
    // An id or organization_id in extra is kept, which is how a test puts a row in another
    // pharmacy. The party, type, amount, discount and time are written over whatever extra holds
    // for them.
    static void ledger(const QString &table, const QString &partyColumn, const QString &party, const QString &type,
                       const QVariant &amount, const QVariant &discount, const QString &at, QVariantMap extra = {})
    {
        extra.insert("id", extra.value("id", QUuid::createUuid().toString(QUuid::WithoutBraces)));
        extra.insert("organization_id", extra.value("organization_id", kOrg));
        extra.insert(partyColumn, party);
        extra.insert("transaction_type", type);
        extra.insert("amount", amount);
        extra.insert("discount", discount);
        extra.insert("created_at", at);
        insert(table, extra);
    }
    // Amounts are stored as text. QString::number keeps six significant digits, so 1234567 would
    // be written as 1.23457e+06; keep test amounts short.
    static void customerRow(const QString &type, double amount, double discount, const QString &at, QVariantMap extra = {})
    {
        ledger("customer_transactions", "customer_id", "C", type, QString::number(amount), QString::number(discount), at,
               std::move(extra));
    }
    static void supplierRow(const QString &type, double amount, double discount, const QString &at, QVariantMap extra = {})
    {
        ledger("supplier_transactions", "supplier_id", "S", type, QString::number(amount), QString::number(discount), at,
               std::move(extra));
    }
    // The customer C of the statement examples.
    static void customerC()
    {
        // Over all four rows the balance runs 90, 40, 240, 200: 100 - 10, then - 50, then + 200,
        // then - (30 + 10). The first row lies before March and the last after it, so a March
        // statement has something to leave out on either side.
        customerRow("debit", 100, 10, "2024-02-28T12:00:00.000");
        customerRow("credit", 50, 0, "2024-03-05T12:00:00.000");
        // The capital D checks that the type is matched without regard to case: the row must still
        // count as a debit of 200.
        customerRow("Debit", 200, 0, "2024-03-10T12:00:00.000");
        customerRow("credit", 30, 10, "2024-04-02T12:00:00.000");
    }
    // Waits for the asynchronous read and returns its result. An empty from or to leaves that end
    // of the period open. The name passed in comes back as accountName, even when there is no row
    // in customers.
    static CustomerStatementData customer(std::optional<QDate> from, std::optional<QDate> to, bool detailed = false)
    {
        return awaitTask(ReportsService::getCustomerStatement("C", "Huda", from, to, detailed));
    }
    static SupplierStatementData supplier(std::optional<QDate> from, std::optional<QDate> to, bool detailed = false)
    {
        return awaitTask(ReportsService::getSupplierStatement("S", "Omar", from, to, detailed));
    }
};

TEST_F(PartyStatementDataTest, CustomerStatementOfMarchOpensWithWhatCameBeforeAndClosesAtTheEndOfTheMonth)
{
    customerC();
    const CustomerStatementData march = customer(kMarch1, kMarch31);
    EXPECT_EQ(march.accountName, "Huda");
    // The February sale, 100 less 10, is carried in as 90. The totals count the March rows only,
    // so 90 + 200 - 50 gives the closing 240.
    EXPECT_MONEY(march.openingBalance, 90);
    // The parentheses around the expected list are needed: the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(figuresOf(march.rows), (QList<Figures>{{0, 50, 40}, {200, 0, 240}}));
    EXPECT_MONEY(march.totalDebit, 200);
    EXPECT_MONEY(march.totalCredit, 50);
    EXPECT_MONEY(march.closingBalance, 240);
    // Stops the test here if the date is absent, as the next line dereferences it.
    ASSERT_TRUE(march.rows.first().date);
    EXPECT_EQ(*march.rows.first().date, QDateTime(QDate(2024, 3, 5), QTime(12, 0)));

    const CustomerStatementData all = customer(std::nullopt, std::nullopt);
    EXPECT_EQ(all.rows.size(), 4);
    EXPECT_MONEY(all.openingBalance, 0);
    EXPECT_MONEY(all.closingBalance, 200);
    EXPECT_EQ(all.rows.last().credit, 40); // a settlement discount adds to the credit
    EXPECT_EQ(all.rows.first().debit, 90); // a sale's discount lowers the debit
}

// The statement's account number is the party's own number on the pharmacy's records: the identity
// number of the person behind a customer, a supplier's tax number; none where the records hold none.
TEST_F(PartyStatementDataTest, TheAccountNumberIsTheCustomersIdentityNumberAndTheSuppliersTaxNumber)
{
    customerC();
    // The number is reached through the customer's user_id, then that user's id_number; it is
    // inserted as an integer and expected back as text.
    insert("users", {{"id", "user-c"}, {"email", "c@example.com"}, {"id_number", 123456782}});
    insert("customers", {{"id", "C"}, {"organization_id", kOrg}, {"user_id", "user-c"}});
    // The supplier's number sits on its own row and comes back without the surrounding spaces.
    // This test adds no users row for user-s, so the lookup must not depend on one.
    insert("suppliers", {{"id", "S"}, {"organization_id", kOrg}, {"user_id", "user-s"}, {"tax_number", " 514-22 "}});
    EXPECT_EQ(customer(std::nullopt, std::nullopt).accountNumber, "123456782");
    EXPECT_EQ(supplier(std::nullopt, std::nullopt).accountNumber, "514-22");
    // Another pharmacy's customer row of the same id gives nothing here.
    exec("UPDATE customers SET organization_id = 'org-elsewhere' WHERE id = 'C'");
    exec("UPDATE suppliers SET tax_number = NULL WHERE id = 'S'");
    EXPECT_EQ(customer(std::nullopt, std::nullopt).accountNumber, "");
    EXPECT_EQ(supplier(std::nullopt, std::nullopt).accountNumber, "");
}

TEST_F(PartyStatementDataTest, PeriodBoundsTakeWholeDaysAndUnparsableTimesFollowTheStart)
{
    // The first two rows sit on the very edges of March and the third a millisecond past the end.
    // A bound set at midnight of the last day would lose the 20, and a loose one would take in the
    // 40.
    customerRow("debit", 10, 0, "2024-03-01T00:00:00.000");
    customerRow("debit", 20, 0, "2024-03-31T23:59:59.999");
    customerRow("debit", 40, 0, "2024-04-01T00:00:00.000");
    customerRow("debit", 5, 0, "yesterday-ish");
    // Neither another pharmacy's row nor a deleted one may count. The 7 and the 9 would show in
    // the balances below, where the full sum has to be 10 + 20 + 40 + 5 = 75.
    customerRow("debit", 7, 0, "2024-03-15T09:00:00.000", {{"organization_id", kOtherOrg}});
    customerRow("debit", 9, 0, "2024-03-15T10:00:00.000", {{"deleted_at", "2024-03-16T00:00:00.000"}});

    // With a start the row without a time only moves the opening balance.
    const CustomerStatementData march = customer(kMarch1, kMarch31);
    EXPECT_MONEY(march.openingBalance, 5);
    EXPECT_EQ(figuresOf(march.rows), (QList<Figures>{{10, 0, 15}, {20, 0, 35}}));
    EXPECT_MONEY(march.closingBalance, 35);

    // Without a start it is listed without a date; the end never drops it.
    const CustomerStatementData untilMarch = customer(std::nullopt, kMarch31);
    // The rows are 10, 20 and the undated 5, which comes last. The closing 35 equals that of
    // March, where the same 5 came in through the opening balance instead.
    EXPECT_EQ(untilMarch.rows.size(), 3);
    EXPECT_FALSE(untilMarch.rows.last().date);
    EXPECT_MONEY(untilMarch.closingBalance, 35);
    EXPECT_MONEY(customer(std::nullopt, std::nullopt).closingBalance, 75);
    // A period with nothing in it closes at its opening balance.
    const CustomerStatementData later = customer(QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(later.rows.isEmpty());
    EXPECT_MONEY(later.openingBalance, 75);
    EXPECT_MONEY(later.closingBalance, 75);
}

// The signs are the reverse of a customer's, and the discount adds to the credit: 100 + 5 raises
// the balance to 105, and the debit of 50 brings it down to 55.
TEST_F(PartyStatementDataTest, SupplierCreditsRaiseAndDebitsLowerTheBalanceByAmountAndDiscount)
{
    supplierRow("credit", 100, 5, "2024-03-02T10:00:00.000", {{"is_visa", 1}});
    supplierRow("debit", 50, 0, "2024-03-03T10:00:00.000");
    const SupplierStatementData all = supplier(std::nullopt, std::nullopt);
    EXPECT_EQ(figuresOf(all.rows), (QList<Figures>{{0, 105, 105}, {50, 0, 55}}));
    EXPECT_MONEY(all.closingBalance, 55);
    EXPECT_TRUE(all.rows.first().isVisa);
    EXPECT_FALSE(all.rows.last().isVisa);
    // Starting on the day of the debit puts the credit before the period, so its 105 becomes the
    // opening balance.
    EXPECT_MONEY(supplier(QDate(2024, 3, 3), std::nullopt).openingBalance, 105);
}

TEST_F(PartyStatementDataTest, CustomerNotesComeFromTheOrderOrFromAPaymentWithoutOneWithinASecond)
{
    const QString orderId = "0a1b2c3d-1111-2222-3333-444455556666";
    order(orderId, "purchase", 100, "2024-03-05T09:00:00.000", {{"customer_id", "C"}, {"notes", " deliver Friday "}});
    // The ledger row names its order inside the description text; the id must not remain in the
    // description that the statement shows.
    customerRow("debit", 100, 0, "2024-03-05T09:00:00.000", {{"description", QStringLiteral(u"فاتورة بيع ") + orderId}});
    // A payment of the order carries no note of its own onto the rows.
    insert("payments", {{"id", "pay-o"}, {"organization_id", kOrg}, {"customer_id", "C"}, {"order_id", orderId},
                        {"amount", 100}, {"notes", "paid with the order"}, {"created_at", "2024-03-05T09:00:00.000"}});
    // Payments without an order: one written a second before its ledger row, one two seconds before.
    insert("payments", {{"id", "pay-1"}, {"organization_id", kOrg}, {"customer_id", "C"}, {"amount", 30},
                        {"notes", "cash at the door"}, {"created_at", "2024-03-06T10:00:00.000"}});
    // One second after the payment, the furthest distance at which its note still belongs to the
    // row.
    customerRow("credit", 30, 0, "2024-03-06T10:00:01.000");
    insert("payments", {{"id", "pay-2"}, {"organization_id", kOrg}, {"customer_id", "C"}, {"amount", 20},
                        {"notes", "too far"}, {"created_at", "2024-03-07T10:00:00.000"}});
    // Two seconds after pay-2, so that note must stay off. pay-3 falls on this row's exact second
    // but belongs to another pharmacy, which leaves the row without a note.
    customerRow("credit", 20, 0, "2024-03-07T10:00:02.000");
    insert("payments", {{"id", "pay-3"}, {"organization_id", kOtherOrg}, {"customer_id", "C"}, {"amount", 20},
                        {"notes", "other pharmacy"}, {"created_at", "2024-03-07T10:00:02.000"}});

    const CustomerStatementData march = customer(kMarch1, kMarch31);
    ASSERT_EQ(march.rows.size(), 3);
    // The spaces around the order's note are gone, and the note of the payment made in the same
    // second has not replaced it.
    EXPECT_EQ(march.rows.at(0).note, "deliver Friday");
    EXPECT_FALSE(march.rows.at(0).description.contains(orderId));
    EXPECT_EQ(march.rows.at(1).note, "cash at the door");
    EXPECT_EQ(march.rows.at(2).note, "");
}

TEST_F(PartyStatementDataTest, DetailedCustomerStatementCarriesTheLinesOfEveryOrderAcrossBatches)
{
    product("op-1", "Panadol");
    QStringList ids;
    // The orders are a minute apart from 08:00, the last at 15:29 on March 1. Each needs its own
    // line back, so a lookup that splits the ids into batches is caught here if it drops or
    // repeats some at a boundary.
    for (int i = 0; i < 450; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ids << id;
        const QString at = QDateTime(kMarch1, QTime(8, 0)).addSecs(i * 60).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        customerRow("debit", 10, 0, at, {{"description", "Bill of sale " + id}});
        insert("order_items", {{"id", "line-" + id}, {"order_id", id}, {"organization_id", kOrg},
                               {"organization_product_id", "op-1"}, {"packs_quantity", 2}, {"unit_price", 5},
                               {"total", 10}, {"discount", "1.5"}, {"created_at", at}});
    }
    // A line of the first order under another pharmacy. If the lookup matched the order id alone,
    // the first row would carry two lines and the comparison in the loop would fail.
    insert("order_items", {{"id", "foreign"}, {"order_id", ids.first()}, {"organization_id", kOtherOrg},
                           {"organization_product_id", "op-1"}, {"total", 99}, {"created_at", "2024-03-01T08:00:00.000"}});
    const CustomerStatementData detailed = customer(std::nullopt, std::nullopt, true);
    ASSERT_EQ(detailed.rows.size(), 450);
    for (const CustomerStatementRowModel &row : detailed.rows)
        ASSERT_EQ(row.items, (QList<GeneralCustomerInvoiceItemModel>{{"Panadol", 2, 0, 0, 5, 10, 1.5}}));
    EXPECT_TRUE(customer(std::nullopt, std::nullopt, false).rows.first().items.isEmpty());
    // An empty list of orders is a valid request: it has to give an empty result rather than fail
    // or pick up the lines stored above.
    const auto items = awaitTask(_GeneralCustomerReportService::_getGeneralCustomerInvoiceItems({}));
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(PartyStatementDataTest, DetailedSupplierStatementFindsTheInvoiceByCreatedKeyElseByAnUnambiguousNumber)
{
    product("op-1", "Panadol");
    // Writes one purchase invoice with a single line. Inserting a whole map replaces keys already
    // in extra, so id, number and time come from the arguments and extra serves for other columns,
    // such as notes.
    const auto request = [](const QString &id, const QString &number, const QString &at, QVariantMap extra = {}) {
        extra.insert({{"id", id}, {"organization_id", kOrg}, {"supplier_id", "S"}, {"type", "purchase"},
                      {"invoice_number", number}, {"created_at", at}});
        insert("order_requests", extra);
        insert("order_request_items", {{"id", "line-" + id}, {"organization_id", kOrg}, {"order_request_id", id},
                                       {"organization_product_id", "op-1"}, {"quantity", 10}, {"unit_price", "0"},
                                       {"cost_price", "4.5"}, {"discount", "1"}, {"created_at", at}});
    };
    request("r-key", "A-1", "2024-03-01T10:00:00.000", {{"notes", "boxes were dented"}});
    request("r-num", "B-7", "2024-03-02T09:00:00.000");
    request("r-dup1", "D-1", "2024-03-04T08:00:00.000");
    request("r-dup2", "D-1", "2024-03-04T08:30:00.000");
    request("r-same1", "E-1", "2024-03-05T08:00:00.000");
    request("r-same2", "E-2", "2024-03-05T08:00:00.000");
    // Half a second after r-key, with a description that is no invoice number, so only the time
    // cut to whole seconds can lead to the invoice.
    supplierRow("credit", 45, 0, "2024-03-01T10:00:00.500", {{"description", "X"}});
    // Two hours after r-num, so the time finds nothing and the number has to, once the spaces
    // around it are trimmed.
    supplierRow("credit", 45, 0, "2024-03-02T11:00:00.000", {{"description", " B-7 "}});
    // 09:00 matches neither invoice numbered D-1, at 08:00 and 08:30, and the number fits both;
    // picking one could show the other's lines.
    supplierRow("credit", 45, 0, "2024-03-04T09:00:00.000", {{"description", "D-1"}});
    // The time fits both r-same1 and r-same2 and the description names neither, so there is
    // nothing to choose by.
    supplierRow("credit", 45, 0, "2024-03-05T08:00:00.000", {{"description", "nothing"}});
    const GeneralSupplierInvoiceItemModel line{"Panadol", 10, 0, 4.5, 1};

    const SupplierStatementData detailed = supplier(std::nullopt, std::nullopt, true);
    ASSERT_EQ(detailed.rows.size(), 4);
    EXPECT_EQ(detailed.rows.at(0).items, QList<GeneralSupplierInvoiceItemModel>{line});
    EXPECT_EQ(detailed.rows.at(0).note, "boxes were dented");
    EXPECT_EQ(detailed.rows.at(1).items, QList<GeneralSupplierInvoiceItemModel>{line});
    EXPECT_TRUE(detailed.rows.at(2).items.isEmpty()); // the number names two invoices
    EXPECT_TRUE(detailed.rows.at(3).items.isEmpty()); // two invoices saved in the same second
    EXPECT_TRUE(supplier(std::nullopt, std::nullopt, false).rows.first().items.isEmpty());
}

TEST_F(PartyStatementDataTest, EmployeeStatementListsWhatThePersonRecordedInThisPharmacyOnly)
{
    // The employee_id column may hold either the employee id E or the user id U, and the statement
    // has to gather both from both ledgers.
    customerRow("debit", 100, 10, "2024-03-01T10:00:00.000", {{"employee_id", "U"}, {"description", "Bill of sale"}});
    supplierRow("credit", 200, 0, "2024-03-02T10:00:00.000", {{"employee_id", "E"}, {"is_visa", "1"}});
    supplierRow("debit", 50, 0, "2024-03-03T10:00:00.000", {{"employee_id", "E"}});
    customerRow("debit", 70, 0, "2024-03-04T10:00:00.000", {{"employee_id", "U"}, {"organization_id", kOtherOrg}});
    customerRow("debit", 30, 0, "2024-03-04T11:00:00.000", {{"employee_id", "someone else"}});
    customerRow("refund", 10, 2, "2024-04-04T11:00:00.000", {{"employee_id", "E"}});

    const AccountStatementData march = awaitTask(ReportsService::getAccountStatement("E", "U", kMarch1, kMarch31));
    ASSERT_EQ(march.rows.size(), 3);
    // Supplier amounts change sides here: a supplier credit is listed as a debit and a supplier
    // debit as a credit. The balance runs 100 - 10 = 90, 90 + 200 = 290, 290 - 50 = 240.
    EXPECT_EQ(march.rows.at(0), (AccountStatementRow{QDateTime(kMarch1, QTime(10, 0)), "Bill of sale", 90, 0, 90, false}));
    EXPECT_EQ(march.rows.at(1), (AccountStatementRow{QDateTime(QDate(2024, 3, 2), QTime(10, 0)), "", 200, 0, 290, true}));
    EXPECT_EQ(march.rows.at(2).credit, 50);
    EXPECT_MONEY(march.totalDebit, 290);
    EXPECT_MONEY(march.totalCredit, 50);
    EXPECT_MONEY(march.closingBalance, 240);
    // Another type on a customer row counts its amount less the discount as a credit.
    const AccountStatementData all = awaitTask(ReportsService::getAccountStatement("E", "U", std::nullopt, std::nullopt));
    // 10 - 2 = 8 brings 240 down to 232. The discount is subtracted, unlike on a credit row of the
    // customer statement, where 30 and 10 make 40.
    EXPECT_EQ(all.rows.last().credit, 8);
    EXPECT_MONEY(all.closingBalance, 232);
    // Without a user id only the employee id matches.
    EXPECT_EQ(awaitTask(ReportsService::getAccountStatement("E", "", std::nullopt, std::nullopt)).rows.size(), 3);
}

TEST_F(PartyStatementDataTest, EmployeeRowsOfBothLedgersAndBothIdsRunInOneTimeOrder)
{
    // The rows go in out of time order and mix the two ledgers and the two ids, so joining
    // separate reads end to end without sorting would give another sequence.
    customerRow("debit", 10, 0, "2024-03-01T10:00:00.000", {{"employee_id", "E"}});
    supplierRow("credit", 20, 0, "2024-03-01T09:00:00.000", {{"employee_id", "U"}});
    customerRow("debit", 30, 0, "2024-03-01T11:00:00.000", {{"employee_id", "U"}});
    supplierRow("credit", 40, 0, "2024-03-01T11:00:00.000", {{"employee_id", "E"}}); // the same time: after the customer's
    customerRow("debit", 5, 0, QString(), {{"employee_id", "E"}});                   // no time: first
    const AccountStatementData all = awaitTask(ReportsService::getAccountStatement("E", "U", std::nullopt, std::nullopt));
    ASSERT_EQ(all.rows.size(), 5);
    QList<double> debits, balances;
    for (const AccountStatementRow &row : all.rows) {
        debits.append(row.debit);
        balances.append(row.balance);
    }
    // By time the rows are the undated one, 09:00, 10:00 and the two at 11:00. The balances are
    // checked too, since a running sum taken before the sort would leave the debits right and the
    // balances wrong.
    EXPECT_EQ(debits, (QList<double>{5, 20, 10, 30, 40}));
    EXPECT_EQ(balances, (QList<double>{5, 25, 35, 65, 105}));
    EXPECT_FALSE(all.rows.first().date.has_value());
    EXPECT_EQ(all.rows.at(1).date, QDateTime(kMarch1, QTime(9, 0)));
    // With a first day the row without a time only opens the balance.
    const AccountStatementData march = awaitTask(ReportsService::getAccountStatement("E", "U", kMarch1, kMarch31));
    EXPECT_MONEY(march.openingBalance, 5);
    ASSERT_EQ(march.rows.size(), 4);
    // The first listed balance goes on from the opening one: 5 + 20 = 25.
    EXPECT_MONEY(march.rows.first().balance, 25);
}

TEST_F(PartyStatementDataTest, WithoutAPharmacyOrADatabaseNothingIsRead)
{
    // With rows in the table, the empty statement below comes from the cleared session and not
    // from a lack of data.
    customerC();
    SessionContext::clear();
    const CustomerStatementData none = customer(std::nullopt, std::nullopt);
    EXPECT_EQ(none.accountName, "Huda");
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(awaitTask(ReportsService::getAccountStatement("E", "U", std::nullopt, std::nullopt)), AccountStatementData::empty);

    // A session with a pharmacy is put back before the database closes; otherwise the empty
    // statement seen above could stand in for the expected error.
    SessionState session;
    session.organizationId = kOrg;
    SessionContext::publish(session);
    awaitTask(PowerSyncManager::resetForTests());
    try {
        customer(std::nullopt, std::nullopt);
        FAIL() << "read a closed database";
    } catch (const std::exception &e) {
        // The whole text is compared, so rewording the message breaks this test.
        EXPECT_STREQ(e.what(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    }
}

// A step of one second must carry through the whole time stamp: the neighbour of 2024-03-01
// 00:00:00 is 2024-02-29 23:59:59, and that of 2024-12-31 23:59:59 is 2025-01-01 00:00:00. A bare
// date counts as midnight, and a T between date and time is accepted.
TEST(StatementNotesTest, ANoteIsFoundAtItsSecondOrOneBesideItAcrossEveryBoundary)
{
    // The note written at `written` is the note of a row whose key is `asked`, or no note ("").
    const struct {
        const char *written, *asked, *found;
    } cases[] = {
        {"2024-03-01 10:00:05", "2024-03-01 10:00:05", "n"}, {"2024-03-01 10:00:04", "2024-03-01 10:00:05", "n"},
        {"2024-03-01 10:00:06", "2024-03-01 10:00:05", "n"}, {"2024-03-01 10:00:03", "2024-03-01 10:00:05", ""},
        {"2024-03-01 10:00:58", "2024-03-01 10:00:59", "n"}, {"2024-03-01 10:01:00", "2024-03-01 10:00:59", "n"},
        {"2024-03-01 09:59:59", "2024-03-01 10:00:00", "n"}, {"2024-03-01 10:00:01", "2024-03-01 10:00:00", "n"},
        {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "n"}, {"2025-01-01 00:00:00", "2024-12-31 23:59:59", "n"},
        {"2024-03-01 10:00:09", "2024-03-01 10:00:10", "n"}, {"2024-03-01 10:00:20", "2024-03-01 10:00:19", "n"},
        {"2024-03-01 10:00:05", "2024-03-01 10:00:06 ", "n"}, {"2024-02-29 23:59:59", "2024-03-01", "n"},
        {"2024-03-01 10:00:06", "2024-02-30 10:00:05", ""},   {"2024-03-01 10:00:06", "2024-03-01T10:00:05", "n"},
        {"2024-03-01 10:00:06", "not a time", ""},            {"2024-03-01 10:00:06", "", ""},
    };
    // 2024-02-30 must count as no time at all: rolled over, it would become 2024-03-01 10:00:05,
    // one second from the note, and find it. A new object for each case keeps one case's note from
    // answering another.
    for (const auto &c : cases) {
        StatementNotes notes;
        notes.byKey.insert(QString::fromLatin1(c.written), QStringLiteral("n"));
        // A second, distant note shows that the lookup goes by time: if it came back, "far" would
        // match neither expected result.
        notes.byKey.insert(QStringLiteral("1999-01-01 00:00:00"), QStringLiteral("far"));
        // QString compares a null and an empty string as equal, so either passes where no note is
        // expected. The streamed pair tells which case failed.
        EXPECT_EQ(notes.noteFor(QString::fromLatin1(c.asked)), QString::fromLatin1(c.found)) << c.written << " / " << c.asked;
    }
    // A row of an order takes that order's note only; without notes by time, none.
    StatementNotes byOrder;
    // Only byOrder is filled. The order id finds the note although no key matches the time, and
    // the same time without the id finds nothing.
    byOrder.byOrder.insert(QStringLiteral("o1"), QStringLiteral("sale"));
    EXPECT_EQ(byOrder.noteFor(QStringLiteral("2024-03-01 10:00:05"), QStringLiteral("o1")), QStringLiteral("sale"));
    EXPECT_EQ(byOrder.noteFor(QStringLiteral("2024-03-01 10:00:05")), QString());
}
