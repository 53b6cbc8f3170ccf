// A sale and a return on a real local database: every row, its number forms, the order of the
// statements' effects, the failures before and inside the transaction, and the upload grouping.
#include "pos_sales_fixture.h"

#include "core/error/state_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/line_order_ids.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The basic path of a sale: order, payment, ledger entry, party rows and stock movements, all tied
// to one order id.
TEST_F(PosSalesTest, ACashSaleOfEighty)
{
    // Read before saving, so that the comparison below shows exactly one signal per sale.
    const int ticks = FinancialSummaryBus::tick().get();
    save(cashSale(80, {item(kOpA, 5, 80)}));
    const syncdb::Row order = lastOrder();
    const QString id = order.value("id").toString();
    // A sale is stored under the type "purchase"; a return is stored as "return".
    EXPECT_EQ(order.value("type"), "purchase");
    EXPECT_EQ(order.value("status"), "completed");
    EXPECT_EQ(order.value("payment_method"), "cash");
    EXPECT_EQ(order.value("payment_status"), "completed");
    EXPECT_TRUE(order.value("parent_id").isNull());
    EXPECT_TRUE(order.value("source_order_id").isNull());
    EXPECT_EQ(order.value("customer_id"), kGuest);
    EXPECT_EQ(FinancialSummaryBus::tick().get(), ticks + 1);

    const syncdb::Rows payments = of("payments", id);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].value("amount").toDouble(), 80);
    EXPECT_EQ(payments[0].value("payment_type"), "cash");
    EXPECT_EQ(payments[0].value("direction"), "payment");
    EXPECT_TRUE(payments[0].value("bank_transfer_data").isNull());
    const syncdb::Row ledger = ledgerOf(payments[0].value("id").toString());
    EXPECT_EQ(ledger.value("kind"), "sale");
    EXPECT_EQ(ledger.value("direction"), "in");
    EXPECT_EQ(ledger.value("wallet_kind"), "cash");

    const syncdb::Rows party = partyRowsOf(kGuest, id);
    // The invoice is a debit of 80 and its payment a credit of 80. A paid sale therefore leaves
    // two rows and a balance of 0.
    ASSERT_EQ(party.size(), 2);
    EXPECT_EQ(party[0].value("transaction_type"), "debit");
    // The text is in Arabic, the language active while the fixture runs, and ends with the order
    // id that partyRowsOf searches for.
    EXPECT_EQ(party[0].value("description"), QStringLiteral("فاتورة بيع ") + id);
    EXPECT_EQ(party[1].value("transaction_type"), "credit");
    EXPECT_EQ(party[1].value("description"), QStringLiteral("دفع فاتورة ") + id);
    EXPECT_MONEY(balanceOf(kGuest), 0);

    // 5 of A: 2 from the batch that expires first, 3 from the next.
    const syncdb::Rows stock = stockOf(id);
    ASSERT_EQ(stock.size(), 2);
    EXPECT_EQ(stock[0].value("batch_id"), "A1");
    // Quantities are stored as text. A share from the batch plan has no decimals when it is whole,
    // while the cost price below keeps its ".0".
    EXPECT_EQ(stock[0].value("quantity"), "2");
    EXPECT_EQ(stock[0].value("expire_date"), "2026-05-01");
    EXPECT_EQ(stock[1].value("batch_id"), "A2");
    EXPECT_EQ(stock[1].value("quantity"), "3");
    EXPECT_EQ(stock[0].value("cost_price"), "4.0");
    EXPECT_EQ(stock[0].value("type"), "out");
    EXPECT_EQ(stock[0].value("storage_id"), kStorage);
    EXPECT_EQ(stock[0].value("description"), QStringLiteral("بيع - فاتورة ") + id);
}

TEST_F(PosSalesTest, ABankSaleWithACashPartMarksOnlyTheBankLegAsVisa)
{
    // 100 in all with 30 in cash, so two legs of 70 and 30 are expected.
    PosInvoiceSave s = bankSale(100, 30);
    s.isVisa = true;
    s.transferOrganizationBankId = QStringLiteral("acc-x");
    save(s);
    const QString id = lastOrder().value("id").toString();
    EXPECT_EQ(lastOrder().value("payment_method"), "bank");
    const syncdb::Rows payments = of("payments", id);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_DOUBLE_EQ(payments[0].value("amount").toDouble(), 70);
    EXPECT_EQ(payments[0].value("payment_type"), "bank");
    // The JSON is compared as text, so the order of the keys and the form of the numbers count.
    // The amount is the 70 of this leg, not the invoice total.
    EXPECT_EQ(payments[0].value("bank_transfer_data").toString(),
              QStringLiteral(R"({"bank_number":"0599","transfer_bank":"Quds Bank","receiving_bank":"Arab Bank",)"
                             R"("transfer_organization_bank_id":"acc-x","receiving_organization_bank_id":"acc-a1",)"
                             R"("transfer_date":"2026-03-05","amount":70.0,"discount":0.0,"is_visa":true})"));
    EXPECT_DOUBLE_EQ(payments[1].value("amount").toDouble(), 30);
    EXPECT_EQ(payments[1].value("payment_type"), "cash");
    EXPECT_TRUE(payments[1].value("bank_transfer_data").isNull());
    // The bank leg's ledger row is on the receiving account.
    const syncdb::Row bankLedger = ledgerOf(payments[0].value("id").toString());
    EXPECT_EQ(bankLedger.value("wallet_kind"), "bank");
    EXPECT_EQ(bankLedger.value("organization_bank_id"), "acc-a1");
    // The invoice names just the account; the bank itself is found through it.
    EXPECT_EQ(bankLedger.value("bank_id"), "bank-a");
    const syncdb::Rows party = partyRowsOf(kGuest, id);
    // One debit for the invoice and then one credit per leg, in the order of the payments. Index 1
    // is the bank leg and index 2 the cash leg.
    ASSERT_EQ(party.size(), 3);
    EXPECT_EQ(party[1].value("is_visa").toInt(), 1);
    EXPECT_EQ(party[2].value("is_visa").toInt(), 0);
}

TEST_F(PosSalesTest, CustomerSalesPartlyPaidUnpaidAndWithoutAPaymentType)
{
    // 50 of 200 is paid. The order takes over the payment type "cash" as its method, and the
    // remaining 150 is owed.
    save(customerSale(200, 50));
    QString id = lastOrder().value("id").toString();
    EXPECT_EQ(lastOrder().value("payment_method"), "cash");
    EXPECT_EQ(lastOrder().value("payment_status"), "partial");
    ASSERT_EQ(of("payments", id).size(), 1);
    EXPECT_MONEY(balanceOf(kCustomer), 150);

    save(customerSale(60, 0));
    id = lastOrder().value("id").toString();
    // With nothing paid there is no method, no payment row and a single party row, the debit. The
    // balance grows from 150 to 210.
    EXPECT_TRUE(lastOrder().value("payment_method").isNull());
    EXPECT_EQ(lastOrder().value("payment_status"), "pending");
    EXPECT_EQ(of("payments", id).size(), 0);
    EXPECT_EQ(partyRowsOf(kCustomer, id).size(), 1);
    EXPECT_MONEY(balanceOf(kCustomer), 210);

    // 50 is paid but no type was chosen: the order's method stays null, while the payment row
    // still needs a type and gets "cash".
    save(customerSale(70, 50, std::nullopt));
    id = lastOrder().value("id").toString();
    EXPECT_TRUE(lastOrder().value("payment_method").isNull());
    const syncdb::Rows payments = of("payments", id);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].value("payment_type"), "cash");
    // The credit stamps the customer's last payment.
    EXPECT_DOUBLE_EQ(value("SELECT last_payment_amount FROM customers WHERE id = ?", {kCustomer}).toDouble(), 50);
}

// One invoice with four lines shows how costs, batches and the shortage list treat each kind of
// line.
TEST_F(PosSalesTest, LinesQuantitiesBatchesAndShortages)
{
    // 12 are on hand, so the limit of 8 is crossed once more than 4 have been sold.
    exec("UPDATE organization_products SET reorder_limit = 8 WHERE id = ?", {kOpA});
    PosInvoiceItem costed = item(kOpA, 1.5, 30);
    costed.averageCost = 3.25;
    // The blanks must be trimmed before the basis is stored.
    costed.costBasis = QStringLiteral(" fifo ");
    PosInvoiceItem basisOnly = item(kOpB, 2, 10);
    // A basis without an average cost says nothing about any cost, so both columns are expected to
    // be null.
    basisOnly.costBasis = QStringLiteral("average");
    // The same product comes twice, first and last, and the third line has quantity 0 with an
    // amount of 5: it is kept as an invoice line but moves no stock.
    save(cashSale(60, {costed, basisOnly, item(kOpB, 0, 5), item(kOpA, 1, 15)}));
    const QString id = lastOrder().value("id").toString();

    const syncdb::Rows lines = of("order_items", id);
    ASSERT_EQ(lines.size(), 4);
    // The ids rise in the order of entry, so sorting by id gives the lines back as they were
    // typed.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_LT(lines[i - 1].value("id").toString(), lines[i].value("id").toString()); // entry order
    EXPECT_DOUBLE_EQ(lines[0].value("unit_cost").toDouble(), 3.25);
    EXPECT_EQ(lines[0].value("cost_basis"), "fifo");
    EXPECT_TRUE(lines[1].value("unit_cost").isNull());
    EXPECT_TRUE(lines[1].value("cost_basis").isNull());
    EXPECT_DOUBLE_EQ(lines[0].value("subtotal").toDouble(), 30);
    EXPECT_DOUBLE_EQ(lines[0].value("total").toDouble(), 30);

    // 1.5 from A1; B has no batch: one plain row; the 0 line none; the last line of A sees the
    // first one's share (A1 has 0.5 left).
    const syncdb::Rows stock = stockOf(id);
    ASSERT_EQ(stock.size(), 4);
    EXPECT_EQ(stock[0].value("quantity"), "1.5");
    EXPECT_EQ(stock[0].value("batch_id"), "A1");
    EXPECT_EQ(stock[1].value("organization_product_id"), kOpB);
    EXPECT_EQ(stock[1].value("quantity"), "2");
    EXPECT_TRUE(stock[1].value("batch_id").isNull());
    EXPECT_TRUE(stock[1].value("expire_date").isNull());
    // The last line wants 1: 0.5 is left in A1 and the other 0.5 comes from A2. Planning each line
    // against the stock before the sale would take the whole 1 from A1.
    EXPECT_EQ(stock[2].value("batch_id"), "A1");
    EXPECT_EQ(stock[2].value("quantity"), "0.5");
    EXPECT_EQ(stock[3].value("batch_id"), "A2");
    EXPECT_EQ(stock[3].value("quantity"), "0.5");

    // A went from 12 to 9.5: above its limit of 8 still; a second sale of 2 crosses it.
    EXPECT_EQ(count("shortage_items"), 0);
    // 9.5 less 2 is 7.5, below the limit of 8, and one shortage row appears.
    save(cashSale(10, {item(kOpA, 2, 10)}));
    EXPECT_EQ(count("shortage_items", "product_id = 'prod-a' AND organization_product_id = ?", {kOpA}), 1);
}

TEST_F(PosSalesTest, EmptyBatchesTakeTheWholeQuantityAndASaleWithoutLines)
{
    // A second entry for the same product, used here alone, so its batches do not mix with those
    // of the fixture.
    exec("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op-c', ?, 'prod-b')", {kOrg});
    // With 0 on hand batchRow writes the batch but no movement.
    batchRow("C1", "op-c", "2026-02-01", 0);
    batchRow("C2", "op-c", "2026-03-01", 0);
    save(cashSale(20, {item("op-c", 4, 20)}));
    const syncdb::Rows stock = stockOf(lastOrder().value("id").toString());
    ASSERT_EQ(stock.size(), 1);
    // No batch has anything to give, so the whole 4 is booked on the one that expires first, which
    // goes to -4. The sale is not refused.
    EXPECT_EQ(stock[0].value("batch_id"), "C1");
    EXPECT_EQ(stock[0].value("quantity"), "4");

    // An invoice without lines still books its payment and both party rows.
    save(cashSale(12));
    const QString id = lastOrder().value("id").toString();
    EXPECT_EQ(of("order_items", id).size(), 0);
    EXPECT_EQ(stockOf(id).size(), 0);
    EXPECT_EQ(of("payments", id).size(), 1);
    EXPECT_EQ(partyRowsOf(kGuest, id).size(), 2);
}

TEST_F(PosSalesTest, ABackDatedSaleKeepsTheTimeOfDayAndTheRealLineTimes)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 3, 9, 123), Qt::LocalTime);
    // The clock is set in microseconds to check that the extra 456 reaches only the stamps that
    // should have it.
    const qint64 micros = now.toMSecsSinceEpoch() * 1000 + 456;
    Clock::setNowMicrosForTesting([micros] { return micros; });
    PosInvoiceSave s = cashSale(10, {item(kOpB, 1, 10)});
    // The day before. The invoice moves to this date but keeps 14:03:09.123 as its time.
    s.invoiceDate = QDate(2026, 3, 4);
    save(s);
    const syncdb::Row order = lastOrder();
    const QString id = order.value("id").toString();
    EXPECT_EQ(order.value("created_at"), "2026-03-04T14:03:09.123");
    // The update stamp is the real moment of saving, with microseconds, not the invoice date.
    EXPECT_EQ(order.value("updated_at"), "2026-03-05T14:03:09.123456");
    EXPECT_EQ(of("order_items", id)[0].value("created_at"), "2026-03-04T14:03:09.123");
    // A line id is a version 7 UUID with the creation time in its leading bits. It holds the real
    // time, so a back-dated invoice does not send its ids into the past.
    EXPECT_EQ(UuidV7::timestampMs(QUuid::fromString(of("order_items", id)[0].value("id").toString())),
              now.toMSecsSinceEpoch());
    EXPECT_EQ(stockOf(id)[0].value("created_at"), "2026-03-04T14:03:09.123");
    EXPECT_EQ(of("payments", id)[0].value("created_at"), "2026-03-04T14:03:09.123");
    for (const syncdb::Row &r : partyRowsOf(kGuest, id))
        EXPECT_EQ(r.value("created_at"), "2026-03-04T14:03:09.123");

    // Not back-dated: the invoice carries the moment with its microseconds.
    save(cashSale(10));
    EXPECT_EQ(lastOrder().value("created_at"), "2026-03-05T14:03:09.123456");
}

TEST_F(PosSalesTest, FailuresBeforeTheTransactionWriteNothing)
{
    // ps_crud holds the changes waiting for upload. Counting it shows that a refused sale queued
    // nothing either.
    const int before = count("ps_crud");
    PosInvoiceSave noCustomer = cashSale(10);
    // Blanks alone count as no customer.
    noCustomer.customerId = QStringLiteral("  ");
    noCustomer.organizationId.clear(); // the customer is tested first
    try {
        save(noCustomer);
        ADD_FAILURE();
    } catch (const ArgumentError &e) {
        EXPECT_EQ(e.name, "customerId");
        EXPECT_EQ(e.message, "must not be empty");
    }
    // The cash part equals the total, which leaves nothing for the bank and is refused by the
    // payment legs.
    PosInvoiceSave badLegs = bankSale(100, 100);
    EXPECT_THROW(save(badLegs), ArgumentError);

    exec("UPDATE organization_storages SET is_main = 0");
    // Without this the service could go on using the main storage it remembered.
    StoragesService::invalidate(kOrg);
    try {
        // The invoice has a line, because it is the stock movement that needs the storage.
        save(cashSale(10, {item(kOpB, 1, 10)}));
        ADD_FAILURE();
    } catch (const StateError &e) {
        EXPECT_EQ(e.message, QStringLiteral("No Main Storage found for organization ") + kOrg);
    }
    EXPECT_EQ(count("orders"), 0);
    EXPECT_EQ(count("ps_crud"), before + 1); // only the fixture's own update
}

TEST_F(PosSalesTest, AFailureInsideTheSaveLeavesNothing)
{
    // One that the statement reports, and one that ends the whole transaction inside the ledger
    // mirror, which the payment would otherwise swallow.
    const QStringList triggers{
        "CREATE TRIGGER fail_party BEFORE INSERT ON customer_transactions WHEN NEW.transaction_type = 'credit' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END",
        "CREATE TRIGGER fail_ledger BEFORE INSERT ON ledger_entries BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"};
    for (const QString &trigger : triggers) {
        SCOPED_TRACE(trigger.toStdString());
        exec(trigger);
        const int crud = count("ps_crud");
        // The fixture has already booked stock, so the movements are compared with this count and
        // not with 0.
        const int movements = count("organization_product_transactions");
        const int ticks = FinancialSummaryBus::tick().get();
        PosInvoiceSave s = bankSale(100, 30);
        // Lines and two legs are present, so stock, payments and party rows all have something to
        // undo.
        s.items = {item(kOpA, 3, 60), item(kOpB, 1, 40)};
        EXPECT_ANY_THROW(save(s));
        for (const char *table : {"orders", "order_items", "payments", "customer_transactions", "ledger_entries",
                                  "shortage_items"})
            EXPECT_EQ(count(table), 0) << table;
        EXPECT_EQ(count("organization_product_transactions"), movements);
        // The stamp on the customer must be undone with the rest; a null value shows that it was
        // never kept.
        EXPECT_EQ(value("SELECT last_transaction_at FROM customers WHERE id = ?", {kGuest}), QVariant());
        EXPECT_EQ(count("ps_crud"), crud);
        // A failed save must not tell listeners that money has moved.
        EXPECT_EQ(FinancialSummaryBus::tick().get(), ticks);
        // The third word of the CREATE statement is the trigger's name. It is dropped so that the
        // next round meets its own trigger alone.
        exec(QStringLiteral("DROP TRIGGER ") + trigger.section(' ', 2, 2));
    }
    save(bankSale(100, 30)); // and the next sale goes through
    EXPECT_EQ(count("orders"), 1);
}

TEST_F(PosSalesTest, ASaleIsOneUploadTransaction)
{
    // The sale has no lines, so no item or stock rows enter the count at the end.
    save(bankSale(100, 30));
    const QString id = lastOrder().value("id").toString();
    const QSet<QString> tables = lastTransactionTables();
    EXPECT_TRUE(tables.contains("orders"));
    EXPECT_TRUE(tables.contains("payments"));
    EXPECT_TRUE(tables.contains("customer_transactions"));
    EXPECT_TRUE(tables.contains("ledger_entries"));
    EXPECT_TRUE(tables.contains("customers"));
    EXPECT_TRUE(queuedOnce("orders", id));
    // Every row of the sale is in that one transaction.
    const QList<Queued> all = queued();
    // Counts the queued changes with the same transaction number as the newest one; each match
    // adds 1.
    int ofSale = 0;
    for (const Queued &q : all)
        ofSale += q.tx == all.last().tx;
    // 1 + 2 + 3 + 2 + 3 = 11. The three party rows are one debit and two credits, and each of them
    // stamps the customer once. A row written outside the transaction would lower the number.
    EXPECT_EQ(ofSale, 1 + 2 + 3 + 2 + 3); // order, payments, party rows, ledger rows, customer stamps
}

TEST_F(PosSalesTest, ACashReturnOfASale)
{
    save(cashSale(80, {item(kOpA, 2, 80)}));
    const QString sale = lastOrder().value("id").toString();
    // Taken after the sale, so the single signal counted below belongs to the return.
    const int ticks = FinancialSummaryBus::tick().get();
    // The second line has quantity 0 and must not create a stock movement.
    saveReturn(cashSale(40, {item(kOpA, 2, 40), item(kOpB, 0, 0)}), sale);
    const syncdb::Row order = lastOrder();
    const QString id = order.value("id").toString();
    EXPECT_EQ(order.value("type"), "return");
    EXPECT_EQ(order.value("source_order_id"), sale);
    EXPECT_EQ(order.value("payment_status"), "completed");
    EXPECT_EQ(FinancialSummaryBus::tick().get(), ticks + 1);
    const syncdb::Rows stock = stockOf(id);
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].value("type"), "in");
    // A return writes its quantity with a decimal, "2.0", where the shares of a sale are written
    // as "2".
    EXPECT_EQ(stock[0].value("quantity"), "2.0");
    // Goods come back as one incoming row without a batch; the batch plan of the sale is not run
    // in reverse.
    EXPECT_TRUE(stock[0].value("batch_id").isNull());
    EXPECT_EQ(stock[0].value("description"), QStringLiteral("مردود - فاتورة ") + id);
    const syncdb::Rows party = partyRowsOf(kGuest, id);
    // The mirror of a sale: a credit for the returned goods and a debit for the money paid out,
    // which again add up to 0.
    ASSERT_EQ(party.size(), 2);
    EXPECT_EQ(party[0].value("transaction_type"), "credit");
    EXPECT_EQ(party[0].value("description"), QStringLiteral("مردود بيع ") + id);
    EXPECT_EQ(party[1].value("transaction_type"), "debit");
    EXPECT_EQ(party[1].value("description"), QStringLiteral("استرداد مردود ") + id);
    const syncdb::Rows payments = of("payments", id);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].value("direction"), "return");
    EXPECT_EQ(payments[0].value("payment_type"), "cash");
    const syncdb::Row ledger = ledgerOf(payments[0].value("id").toString());
    // The money leaves the cash wallet, so kind and direction differ from the entry of a sale.
    EXPECT_EQ(ledger.value("kind"), "sale_return");
    EXPECT_EQ(ledger.value("direction"), "out");
    EXPECT_MONEY(balanceOf(kGuest), 0);
}

TEST_F(PosSalesTest, ReturnsByBankOnAccountAndWithoutASource)
{
    // A limit of 100 is far above the stock of 12, so a sale of this product would list a
    // shortage.
    exec("UPDATE organization_products SET reorder_limit = 100 WHERE id = ?", {kOpA});
    // A source of blanks is stored as null, the same as no source.
    saveReturn(bankSale(100, 30), QStringLiteral(" "));
    QString id = lastOrder().value("id").toString();
    EXPECT_TRUE(lastOrder().value("source_order_id").isNull());
    const syncdb::Rows payments = of("payments", id);
    ASSERT_EQ(payments.size(), 2);
    // A refund is split like a sale: 100 with 30 in cash gives 70 by bank and 30 in cash, and the
    // bank details stay with the first leg.
    EXPECT_DOUBLE_EQ(payments[0].value("amount").toDouble(), 70);
    EXPECT_FALSE(payments[0].value("bank_transfer_data").isNull());
    EXPECT_DOUBLE_EQ(payments[1].value("amount").toDouble(), 30);

    // Nothing is paid out, so the single credit stays open and the balance falls to -90: the
    // pharmacy owes the customer.
    PosInvoiceSave onAccount = customerSale(90, 0);
    onAccount.items = {item(kOpA, 3, 90)};
    saveReturn(onAccount, std::nullopt);
    id = lastOrder().value("id").toString();
    EXPECT_EQ(lastOrder().value("payment_status"), "pending");
    EXPECT_EQ(of("payments", id).size(), 0);
    EXPECT_EQ(partyRowsOf(kCustomer, id).size(), 1);
    EXPECT_MONEY(balanceOf(kCustomer), -90);
    EXPECT_EQ(count("shortage_items"), 0); // a return never lists a shortage
}

// The text is written into the row when saving, so an order keeps the language of that moment even
// if the setting changes later.
TEST_F(PosSalesTest, DescriptionsFollowTheLanguageAtSaving)
{
    activeLanguageObs().set(AppLanguage::English);
    save(cashSale(10));
    const QString id = lastOrder().value("id").toString();
    EXPECT_EQ(partyRowsOf(kGuest, id)[0].value("description"), QStringLiteral("Bill of sale ") + id);
    activeLanguageObs().set(AppLanguage::Turkish);
    saveReturn(cashSale(10), id);
    const QString ret = lastOrder().value("id").toString();
    // Index 1 is the payout row of the return, after the credit for the goods.
    EXPECT_EQ(partyRowsOf(kGuest, ret)[1].value("description"), QStringLiteral("Geri ödeme ") + ret);
    // The setting is shared by the whole process, and the other tests expect Arabic descriptions.
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(PosSalesTest, NoStatementRunsAfterTheDatabaseEndedTheTransaction)
{
    // RAISE(ROLLBACK) makes SQLite end the transaction itself, without the write scope asking for
    // it.
    exec("CREATE TRIGGER fail_ledger BEFORE INSERT ON ledger_entries BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END");
    const int crud = count("ps_crud");
    const auto work = [](syncdb::WriteScope &w) {
        // Succeeds at first and is then undone together with the transaction when the next insert
        // fails.
        w.execute("INSERT INTO orders (id, organization_id) VALUES ('o-1', 'org-1')");
        // Stands for a callee that hides the error, so the scope has to notice the ended
        // transaction by itself.
        try {
            w.execute("INSERT INTO ledger_entries (id, organization_id) VALUES ('l-1', 'org-1')");
        } catch (...) {
            // swallowed by a callee
        }
        // The scope must see the real state of the connection, not the one it had when the batch
        // began.
        EXPECT_FALSE(w.transactionActive());
        // Outside a transaction SQLite commits each statement at once, which would leave order o-2
        // without the rest of its batch. The scope has to refuse the statement.
        w.execute("INSERT INTO orders (id, organization_id) VALUES ('o-2', 'org-1')"); // would commit on its own
    };
    // The batch as a whole must report the failure although the work caught the first error.
    EXPECT_ANY_THROW(awaitTask(PowerSyncManager::db().writeBatch(work)));
    // Neither o-1, which was rolled back, nor o-2, which was refused, may exist, and the upload
    // queue is as long as before.
    EXPECT_EQ(count("orders"), 0);
    EXPECT_EQ(count("ps_crud"), crud);
}
