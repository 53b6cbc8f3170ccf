// Against the stand-in: the demo pharmacy's bank accounts and walk-in customer arrive with the first
// download, a customer payment made in the app uploads as one transaction, and a fresh download of
// the pharmacy brings its rows back unchanged.
#include "start_flow/start_fixture.h"

#include "controllers/payment/payment_controller.h"
#include "core/config/guest_account.h"
#include "core/session/session_context.h"
#include "services/pos/pos_order_service.h"
#include "views/payment/screens/payment_history_screen.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "views/payment/screens/check_history_screen.h"
#include "views/payment/widgets/check_details_view.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/utils/date_input_formatter.h"
#include "services/money/cashbox_service.h"
#include "models/payment/payment.h"
#include "bindings/init_power_sync.h"
#include "support/await_task.h"

#include <QLineEdit>

#include <syncdb/sync_client.h>

#include <httplib.h>

namespace {

using Json = nlohmann::ordered_json;

// Gives a second sync client a set address and token, with no signed-in session behind it. Both
// fields must be filled before connecting.
class FixedConnector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    // Uploads nothing: the database behind this connector is only downloaded into, so it has no
    // local writes to send.
    QCoro::Task<void> uploadData(syncdb::Database &) override { co_return; }
    QString endpoint, token;
};

// Waits for the query to end and returns its rows, so tests can read the database in plain
// sequence. Values in params fill the question marks in order.
syncdb::Rows rowsOf(syncdb::Database &db, const QString &sql, const QVariantList &params = {})
{
    return awaitTask(db.getAll(sql, params));
}

// Adds a signed-in, synchronised pharmacy to the start-flow fixture. Tests call signInAndSync
// first and then work on the app's own database, while syncToken serves a second client that
// bypasses the app's session.
class PaymentSyncTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }

    // Signs the demo manager in, selects the first role's pharmacy and waits for its first download.
    void signInAndSync(std::optional<User> *user, QString *org)
    {
        // Results go out through pointers because ASSERT macros need a function returning void. A
        // failed ASSERT leaves only this helper, so callers check HasFatalFailure() before using
        // the user or the organization.
        AuthController &auth = registry->get<AuthController>();
        ASSERT_TRUE(awaitTask(auth.login(kDemoManager, kDemoPassword)));
        *user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(*user && (*user)->roles && !(*user)->roles->isEmpty());
        // The role has to be stored as the selected one before the current role is read and
        // synchronisation starts for it.
        awaitTask(cache().setter(CacheKeys::selectedRole, (*user)->roles->first().toJson(), true));
        *org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
        ASSERT_FALSE(org->isEmpty());
        awaitTask(PowerSyncManager::initialize());
        // The status can be null and hasSynced can be unset. Both count as not yet synchronised,
        // and the wait goes on for up to 30 seconds.
        ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false),
                                 30000);
    }

    // A sync token of the demo manager for the pharmacy, asked of the stand-in directly.
    QString syncToken(const QString &organizationId)
    {
        const std::string base = server->restBaseUrl();
        const std::string prefix = base.substr(base.find('/', std::string("http://").size()));
        httplib::Client c("127.0.0.1", server->restPort());
        auto login = c.Post((prefix + "auth/login").c_str(),
                            Json{{"email", kDemoManager}, {"password", kDemoPassword}, {"rememberMe", 1}}.dump(),
                            "application/json");
        // EXPECT is used because this function returns a value, and ASSERT would not compile here.
        EXPECT_TRUE(login && login->status == 200);
        const std::string api = Json::parse(login->body)["data"]["token"].get<std::string>();
        // Two tokens are involved: the one from the login only authorises this second request,
        // which returns the token for synchronisation.
        httplib::Headers headers{{"Authorization", "Bearer " + api}};
        auto token = c.Post((prefix + "powersync/token").c_str(), headers,
                            Json{{"organization_id", organizationId.toStdString()}}.dump(), "application/json");
        EXPECT_TRUE(token && token->status == 200);
        return QString::fromStdString(Json::parse(token->body)["powersync_token"].get<std::string>());
    }
};

} // namespace

TEST_F(PaymentSyncTest, ACustomerPaymentTravelsAsOneTransactionAndComesBackUnchanged)
{
    std::optional<User> user;
    QString org;
    signInAndSync(&user, &org);
    // A fatal failure in the helper does not stop the test by itself, and the pointers and ids
    // below would be unset.
    if (HasFatalFailure())
        return;
    syncdb::Database &db = PowerSyncManager::db();

    // The demo history: three accounts (two at one bank, one of them taking Visa) and the walk-in customer.
    const syncdb::Rows accounts = rowsOf(db, "SELECT b.title AS title, o.accepts_visa AS visa FROM organization_banks o "
                                             "JOIN banks b ON b.id = o.bank_id WHERE o.organization_id = ? ORDER BY o.label",
                                         {org});
    ASSERT_EQ(accounts.size(), 3);
    QMap<QString, int> perBank;
    int visa = 0;
    for (const syncdb::Row &a : accounts) {
        ++perBank[a.value("title").toString()];
        // The flag is stored as 0 or 1, so adding it up counts the accounts that take Visa.
        visa += a.value("visa").toInt();
    }
    EXPECT_EQ(perBank.value("Bank of Palestine"), 2);
    EXPECT_EQ(perBank.value("Arab Bank"), 1);
    EXPECT_EQ(visa, 1);
    const std::optional<QString> guest = awaitTask(PosOrderService::getGuestCustomerId(org));
    ASSERT_TRUE(guest.has_value());
    // Follows the guest customer to its user, to show that the id found is the guest account's and
    // not some other customer's.
    EXPECT_EQ(rowsOf(db, "SELECT u.email AS email FROM customers c JOIN users u ON u.id = c.user_id WHERE c.id = ?", {*guest})
                  .first()
                  .value("email"),
              QString::fromLatin1(kGuestAccountEmail));

    // A customer pays 25 in cash from the payment screens' controller.
    const QString customer = rowsOf(db, "SELECT c.id AS id FROM customers c JOIN users u ON u.id = c.user_id "
                                        "WHERE c.organization_id = ? AND u.email = 'customer1@demo.kavelo.test'",
                                    {org})
                                 .first()
                                 .value("id")
                                 .toString();
    ASSERT_FALSE(customer.isEmpty());
    PaymentController &payments = registry->get<PaymentController>();
    // Offline while it is written, so that the queue can be read before it leaves.
    awaitTask(PowerSyncManager::disconnect());
    // Writing waits until the status says offline. While connected, entries could leave the queue
    // before they are counted.
    ASSERT_EVENTUALLY(!PowerSyncManager::syncStatus()->connected);
    const std::optional<Payment> p = awaitTask(payments.createCashPayment("demo", std::nullopt, 25, 0, customer));
    ASSERT_TRUE(p.has_value()) << payments.errorMessage.get().toStdString();

    // The payment is spread over several rows. The ledger entry points back to it through
    // source_id, while the customer's transaction is found by customer and description, which ends
    // with the note "demo".
    const QString ledgerId =
        rowsOf(db, "SELECT id FROM ledger_entries WHERE source_id = ?", {p->id}).first().value("id").toString();
    const QString partyId = rowsOf(db, "SELECT id FROM customer_transactions WHERE customer_id = ? AND description = ?",
                                   {customer, QStringLiteral("دفع cash - demo")})
                                .first()
                                .value("id")
                                .toString();
    ASSERT_FALSE(ledgerId.isEmpty());
    ASSERT_FALSE(partyId.isEmpty());
    // ps_crud is the upload queue, with one entry for each changed row. Entries written in one
    // local transaction share a tx_id, so the number of distinct values is the number of uploads.
    // The table's name is the "type" inside the JSON of data.
    QSet<qint64> transactions;
    QSet<QString> tables;
    for (const syncdb::Row &r : rowsOf(db, "SELECT tx_id, data FROM ps_crud")) {
        transactions.insert(r.value("tx_id").toLongLong());
        tables.insert(QString::fromStdString(Json::parse(r.value("data").toString().toStdString())["type"].get<std::string>()));
    }
    EXPECT_EQ(transactions.size(), 1) << "one upload transaction";
    // The set includes customers, so the customer's own row changes in the same transaction as the
    // three new rows. If any of them were written separately, the count above would be 2 or more.
    EXPECT_EQ(tables, (QSet<QString>{"payments", "customer_transactions", "customers", "ledger_entries"}));

    awaitTask(PowerSyncManager::reconnectWithCurrentRole());
    // An empty queue shows only that the entries have left. The ledger row on the server shows
    // that they were stored too.
    ASSERT_EVENTUALLY_WITHIN(rowsOf(db, "SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0 &&
                                 !server->row("ledger_entries", ledgerId.toStdString()).is_null(),
                             20000);

    // A fresh download of the pharmacy brings the three rows back as they were written.
    syncdb::Database fresh;
    // A new file with its own key starts empty, so what it holds later can come only from the
    // server. It uses the app's schema, which gives both databases the same columns for the
    // comparison.
    awaitTask(fresh.open(QDir(home.path()).filePath("fresh.db"), QStringLiteral("fresh-key"), PowerSyncManager::_loadSchema()));
    auto connector = std::make_shared<FixedConnector>();
    connector->endpoint = QString::fromStdString(server->syncUrl());
    connector->token = syncToken(org);
    // The client works on fresh through a pointer, so the database is declared before it and
    // outlives it.
    syncdb::SyncClient client(&fresh);
    awaitTask(client.connect(connector, QVariantMap{{"organization_id", org}}));
    ASSERT_EVENTUALLY_WITHIN(fresh.status().hasSynced.value_or(false), 30000);
    for (auto [table, id] : {std::pair{QStringLiteral("payments"), p->id}, {QStringLiteral("customer_transactions"), partyId},
                             {QStringLiteral("ledger_entries"), ledgerId}}) {
        // A table name cannot be bound as a parameter, so it is put into the text, while the id is
        // bound.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table);
        const syncdb::Rows mine = rowsOf(db, sql, {id});
        const syncdb::Rows theirs = rowsOf(fresh, sql, {id});
        // One row is required before first() is called, and a duplicate would fail here as well.
        ASSERT_EQ(theirs.size(), 1) << table.toStdString();
        // Whole rows are compared, so a column that was lost, rounded or reformatted on its way
        // through the server fails the test.
        EXPECT_EQ(theirs.first(), mine.first()) << table.toStdString();
    }
    // The client stops before the database it writes to is closed.
    client.disconnect();
    awaitTask(fresh.close());
}

TEST_F(PaymentSyncTest, ASaleAndAReturnTravelAsOneTransactionEachOverTheDemoHistory)
{
    std::optional<User> user;
    QString org;
    signInAndSync(&user, &org);
    if (HasFatalFailure())
        return;
    syncdb::Database &db = PowerSyncManager::db();

    // The demo history: about 200 past invoices with their rows, some of today, one sale returned twice.
    const auto n = [&](const QString &sql) { return rowsOf(db, sql, {org}).first().first().toInt(); };
    // The helper n binds the organization to a single question mark and reads the first column of
    // the first row. Each query must therefore have one parameter and return one number.
    EXPECT_GE(n("SELECT COUNT(*) FROM orders WHERE organization_id = ?"), 200);
    EXPECT_GT(n("SELECT COUNT(*) FROM orders WHERE organization_id = ? AND type = 'return'"), 10);
    EXPECT_GT(n("SELECT COUNT(*) FROM orders WHERE organization_id = ? AND payment_status = 'partial'"), 0);
    EXPECT_GT(n("SELECT COUNT(*) FROM orders WHERE organization_id = ? AND payment_status = 'pending'"), 0);
    // Two payments on one order are the mark of a sale paid in two parts.
    EXPECT_GT(n("SELECT COUNT(*) FROM orders o WHERE organization_id = ? AND (SELECT COUNT(*) FROM payments p "
                "WHERE p.order_id = o.id) = 2"),
              0);
    // The first ten characters of created_at are its date. It is compared with the local day
    // because date('now') alone is UTC: at 01:00 in a zone three hours ahead, UTC is still on the
    // day before.
    EXPECT_GE(n("SELECT COUNT(*) FROM orders WHERE organization_id = ? AND substr(created_at, 1, 10) = date('now', 'localtime')"),
              3);
    // Counts the returns of each source sale and takes the largest: 2 means that some sale was
    // returned twice and none more often.
    EXPECT_EQ(n("SELECT MAX(c) FROM (SELECT COUNT(*) AS c FROM orders WHERE organization_id = ? AND type = 'return' "
                "GROUP BY source_order_id)"),
              2);
    // Every real sale or return has its customer row (a cancelled sale and the child that reverses it have none).
    EXPECT_EQ(n("SELECT COUNT(*) FROM orders o WHERE organization_id = ? AND lower(COALESCE(o.status, '')) <> 'cancelled' "
                "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) AND NOT EXISTS (SELECT 1 FROM "
                "customer_transactions t WHERE t.description LIKE '% ' || o.id)"),
              0);

    // A sale by bank with a cash part and its return, written offline.
    const std::optional<QString> guest = awaitTask(PosOrderService::getGuestCustomerId(org));
    ASSERT_TRUE(guest.has_value());
    // Any product that the demo has already sold will do, which spares the test from knowing a
    // particular id.
    const QString op = rowsOf(db, "SELECT organization_product_id AS id FROM order_items WHERE organization_id = ? LIMIT 1",
                              {org})
                           .first()
                           .value("id")
                           .toString();
    const QString account = rowsOf(db, "SELECT id FROM organization_banks WHERE organization_id = ? LIMIT 1", {org})
                                .first()
                                .value("id")
                                .toString();
    awaitTask(PowerSyncManager::disconnect());
    ASSERT_EVENTUALLY(!PowerSyncManager::syncStatus()->connected);
    PosInvoiceItem line;
    line.organizationProductId = op;
    // Two boxes at 25 make the 50 that the invoice below repeats as its total. The amounts are set
    // by hand and have to agree.
    line.boxes = line.totalQuantity = 2;
    line.unitPrice = 25;
    line.amount = 50;
    line.costPrice = 12.5;
    PosInvoiceSave sale;
    sale.customerId = *guest;
    sale.employeeId = user->id;
    sale.organizationId = org;
    sale.paymentMethod = PosPaymentMethod::bank;
    // Of the 50, 20 is paid in cash, which leaves 30 for the bank. This split is what produces two
    // payment rows for one order.
    sale.cashPart = 20;
    sale.paymentAmount = sale.subTotal = sale.total = 50;
    sale.items = {line};
    sale.bankName = QStringLiteral("Quds Bank");
    sale.receivingBankName = QStringLiteral("Bank of Palestine");
    sale.receivingOrganizationBankId = account;
    awaitTask(PosOrderService::saveInvoice(sale));
    // A sale to a customer is stored with the type 'purchase'. The employee narrows the search to
    // the signed-in user's sale.
    const QString saleId =
        rowsOf(db, "SELECT id FROM orders WHERE organization_id = ? AND employee_id = ? AND type = 'purchase'", {org, QVariant(*user->id)})
            .first()
            .value("id")
            .toString();
    // The refund starts as a copy, so the customer, employee and organization carry over. The
    // method, the cash part and the sums must be replaced, or the refund would repeat the sale's
    // split of 50.
    PosInvoiceSave refund = sale;
    refund.paymentMethod = PosPaymentMethod::cash;
    refund.cashPart = 0;
    refund.paymentAmount = refund.subTotal = refund.total = 25;
    // One of the two boxes comes back, worth 25. The sale holds its own copy of the line, so
    // changing it here leaves the sale as it was.
    line.boxes = line.totalQuantity = 1;
    line.amount = 25;
    refund.items = {line};
    awaitTask(PosOrderService::saveRefundInvoice(refund, saleId));
    QSet<qint64> transactions;
    for (const syncdb::Row &r : rowsOf(db, "SELECT tx_id FROM ps_crud"))
        transactions.insert(r.value("tx_id").toLongLong());
    // The device is still offline, so both writes remain queued, and two distinct tx_id values
    // mean that neither was split.
    EXPECT_EQ(transactions.size(), 2) << "one upload transaction each";

    awaitTask(PowerSyncManager::reconnectWithCurrentRole());
    ASSERT_EVENTUALLY_WITHIN(rowsOf(db, "SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 20000);
    // Sorting by amount puts the bank part of 30 before the cash part of 20, so index 0 is the
    // payment that carries the transfer data.
    const syncdb::Rows payments =
        rowsOf(db, "SELECT id, bank_transfer_data FROM payments WHERE order_id = ? ORDER BY amount DESC", {saleId});
    ASSERT_EQ(payments.size(), 2);
    const Json stored = server->row("payments", payments[0].value("id").toString().toStdString());
    ASSERT_FALSE(stored.is_null());
    // Compared as text, so the server has to keep the JSON string character for character. Equal
    // content with other spacing or key order would fail.
    EXPECT_EQ(QString::fromStdString(stored["bank_transfer_data"].get<std::string>()),
              payments[0].value("bank_transfer_data").toString());
    const Json order = server->row("orders", saleId.toStdString());
    ASSERT_FALSE(order.is_null());
    // The order keeps "bank" as its method even though part of it was paid in cash.
    EXPECT_EQ(order["payment_method"], "bank");
    const QString returnId =
        rowsOf(db, "SELECT id FROM orders WHERE source_order_id = ?", {saleId}).first().value("id").toString();
    EXPECT_FALSE(server->row("orders", returnId.toStdString()).is_null());
    // The stock movement is found by its description, which ends with the id of the return, not of
    // the sale.
    const Json stock = server->row(
        "organization_product_transactions",
        rowsOf(db, "SELECT id FROM organization_product_transactions WHERE description LIKE ?", {"% " + returnId})
            .first()
            .value("id")
            .toString()
            .toStdString());
    ASSERT_FALSE(stock.is_null());
    // The server holds the quantity as text with a decimal. It is the one box returned, and
    // positive because the goods come back into stock.
    EXPECT_EQ(stock["quantity"], "1.0");
}

TEST_F(PaymentSyncTest, TheDemoPaymentHistoryHidesTheGuestsSalesAndKeepsItsDirectPayment)
{
    std::optional<User> user;
    QString org;
    signInAndSync(&user, &org);
    if (HasFatalFailure())
        return;
    PaymentController &payments = registry->get<PaymentController>();
    // Loading comes first because it fills the list and the guest's id, both of which are read
    // below.
    awaitTask(payments.loadPayments());
    const std::optional<QString> guest = payments.guestCustomerId.get();
    ASSERT_TRUE(guest.has_value());
    const std::function<bool(const Payment &)> hidden = [&payments](const Payment &p) {
        return payments.isGuestPosInvoicePayment(p);
    };
    const QList<Payment> all = payments.loadedPayments.get();
    // Neither filter narrows anything at "all", so the rows that drop out are those the hidden
    // rule rejects.
    const QList<Payment> shown = filterPaymentHistory(all, hidden, "all", "all", "newest");
    int guestSales = 0, guestDirect = 0, twice = 0, visa = 0, chequesIn = 0, chequesOut = 0, returnedCheques = 0;
    for (const Payment &p : all)
        guestSales += hidden(p) ? 1 : 0;
    for (const Payment &p : shown) {
        ASSERT_FALSE(hidden(p));
        // A payment of the guest that is still shown did not come from a sale at the counter.
        // Exactly one is expected, so hiding everything of the guest's would fail.
        if (p.customerId == guest)
            ++guestDirect;
        const QString transfer = p.bankTransferData.value_or(QString());
        // Transfer data normally starts with a brace. A leading quote means that the JSON was
        // encoded twice and is now a string holding JSON, and the history has to cope with one
        // such row.
        twice += transfer.startsWith('"') ? 1 : 0;
        // Looks for the exact text without spaces and leaves out payments tied to an order. A
        // value encoded twice does not match, since its inner quotes are escaped.
        visa += transfer.contains("\"is_visa\":true") && !p.orderId ? 1 : 0;
        if (p.paymentType == "check") {
            // A cheque whose direction is neither incoming nor outgoing adds to neither counter,
            // while refunds are counted independently of the direction.
            const QString direction = paymentCheckDirection(p);
            chequesIn += direction == "incoming" ? 1 : 0;
            chequesOut += direction == "outgoing" ? 1 : 0;
            returnedCheques += paymentIsRefund(p) ? 1 : 0;
        }
    }
    EXPECT_GT(guestSales, 1);
    EXPECT_EQ(guestDirect, 1);
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(visa, 1);
    EXPECT_GT(chequesIn, 0);
    EXPECT_GT(chequesOut, 0);
    EXPECT_GT(returnedCheques, 0);
    // Every day of the list has its total.
    const QHash<QDate, double> totals = paymentDayTotals(shown);
    for (const Payment &p : shown)
        ASSERT_TRUE(totals.contains(p.createdAt.date()));
}

// Over the demo pharmacy as it arrives: every demo cheque reads its direction, and the bank picker of
// the cheque lists the very accounts the cash box lists.
TEST_F(PaymentSyncTest, TheDemoChequesReadTheirDirectionAndTheChequesBankPickerListsTheCashboxBanks)
{
    std::optional<User> user;
    QString org;
    signInAndSync(&user, &org);
    if (HasFatalFailure())
        return;
    syncdb::Database &db = PowerSyncManager::db();
    const syncdb::Rows cheques = rowsOf(db, "SELECT * FROM payments WHERE organization_id = ? AND payment_type = 'check'", {org});
    // The loop below proves nothing over an empty list, so at least three cheques are required
    // first.
    ASSERT_GT(cheques.size(), 2);
    for (const syncdb::Row &row : cheques) {
        const Payment p = Payment::fromMap(row);
        const QString direction = CheckHistoryScreen::_getCheckDirection(p);
        EXPECT_TRUE(direction == "incoming" || direction == "outgoing")
            << p.id.toStdString() << ": " << p.bankCheckData.value_or(QString()).toStdString();
        // The history screen and the details view each work out the direction, and a cheque must
        // not change sides when it is opened.
        EXPECT_EQ(CheckDetailsView(p)._checkDirection(), direction);
        // The due date inside the cheque data is text, day first, and has to parse for each demo
        // cheque.
        EXPECT_TRUE(tryParseDdMmYyyy(CheckDetailsView::chequeData(p).value("check_date").toString()).has_value())
            << p.bankCheckData.value_or(QString()).toStdString();
    }

    QStringList cashbox;
    // The cash box also lists legacy balances and an unallocated one. These are not accounts that
    // can be picked, so they are left out before comparing.
    for (const DisplayedBankBalance &b : awaitTask(CashboxService().displayedBankBalances(org)))
        if (!b.legacy && b.bankId != DisplayedBankBalance::kUnallocated)
            cashbox << b.title;
    ASSERT_EQ(cashbox.size(), 3);
    // The database phase makes the data controllers available, as the program's start does.
    injectPowerSyncControllers();
    // The picker is given a pointer to this line edit, so the edit is declared first and destroyed
    // last.
    QLineEdit bankName;
    BankDropdownField picker(&bankName, "Bank Drawn From", "Bank", [](const BankPick &) {});
    // The dropdown is null until the picker has built it, so the accounts are read only after it
    // appears.
    ASSERT_EVENTUALLY(picker.dropdown() != nullptr);
    QStringList listed;
    for (const BankModel &b : picker._accounts())
        listed << BankDropdownField::displayName(b);
    // Only the content matters here, so both lists are sorted. They stay lists instead of sets,
    // which makes an absent or doubled account fail even when two accounts share a name.
    listed.sort();
    cashbox.sort();
    EXPECT_EQ(listed, cashbox);
}
