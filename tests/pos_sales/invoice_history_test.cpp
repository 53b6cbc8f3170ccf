// The invoice history's data: the list query's computed columns, parked sales, the filters and
// the line search; the customer picker; one invoice's details.
#include "pos_sales_fixture.h"

#include "controllers/invoices/invoice_history_controller.h"
#include "services/customer_picker_service/customer_picker_service.h"
#include "services/pos/invoice_history_service.h"
#include "services/upload/sidelined_uploads_service.h"
#include "support/eventually.h"
#include "core/widgets/modal_layer.h"
#include "views/invoices/invoice_detail_sheet.h"
#include "views/invoices/invoice_history_screen.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &r : rows)
        ids << r.value("id").toString();
    return ids;
}

QVariantMap rowOf(const QList<QVariantMap> &rows, const QString &id)
{
    for (const QVariantMap &r : rows)
        if (r.value("id").toString() == id)
            return r;
    return {};
}

} // namespace

class InvoiceHistoryTest : public PosSalesTest {
protected:
    void SetUp() override
    {
        PosSalesTest::SetUp();
        exec("UPDATE users SET name = 'Salma' WHERE id = ?", {kUser});
    }
    void TearDown() override
    {
        history.reset();
        PosSalesTest::TearDown();
    }
    // An order row written directly, for the cases the save does not make.
    static void order(const QString &id, const QString &type, double total, const QString &createdAt,
                      const QVariant &source = QVariant(), const QString &customer = kGuest,
                      const QVariant &employee = kEmployee, const QString &method = "cash",
                      const QString &status = "completed")
    {
        exec("INSERT INTO orders (id, organization_id, type, total, created_at, source_order_id, customer_id, employee_id, "
             "payment_method, payment_status, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'completed')",
             {id, kOrg, type, total, createdAt, source, customer, employee, method, status});
    }
    static void payment(const QString &orderId, double amount, const QString &type, const QString &direction = "payment",
                        const QString &createdAt = "2026-03-01T10:00:00.000", const QVariant &bankData = QVariant())
    {
        exec("INSERT INTO payments (id, organization_id, order_id, amount, discount, payment_type, direction, created_at, "
             "bank_transfer_data) VALUES (uuid(), ?, ?, ?, 0, ?, ?, ?, ?)",
             {kOrg, orderId, amount, type, direction, createdAt, bankData});
    }
    InvoiceHistoryController &open(const QStringList &preset = {})
    {
        history = std::make_unique<InvoiceHistoryController>();
        history->itemSearchDelayMs = 20;
        if (sidelined)
            history->sidelined = sidelined.get();
        if (scope)
            history->_setScope(*scope);
        history->open(preset);
        QDeadlineTimer deadline(15000);
        while (history->loading() && !deadline.hasExpired())
            QTest::qWait(5);
        EXPECT_FALSE(history->loading());
        return *history;
    }
    std::unique_ptr<InvoiceHistoryController> history;
    std::unique_ptr<SidelinedUploadsService> sidelined;
    std::optional<OwnFiguresScope> scope;
};

TEST_F(InvoiceHistoryTest, ComputedColumnsAndReturnNumbers)
{
    order("s1", "purchase", 100, "2026-03-01T10:00:00.000");
    payment("s1", 60, "cash");
    payment("s1", 40, "bank_transfer");
    order("r1", "return", 10, "2026-03-02T10:00:00.000", "s1");
    payment("r1", 10, "cash", "return");
    order("r2", "return", 5, "2026-03-02T10:00:00.000", "s1"); // same moment: numbered by id
    order("r0", "return", 5, "2026-03-03T10:00:00.000");
    order("s2", "purchase", 50, "2026-03-04T10:00:00.000", QVariant(), kCustomer, kEmployee, "", "pending");
    exec("INSERT INTO orders (id, organization_id, type, total, created_at) VALUES ('x1', ?, 'purchase', 1, '2026-03-05')",
         {kOtherOrg});
    InvoiceHistoryController &h = open();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s2", "r0", "r1", "r2", "s1"}));
    const QVariantMap s1 = rowOf(h.shownRows(), "s1");
    EXPECT_DOUBLE_EQ(s1.value("paid_amount").toDouble(), 100);
    EXPECT_DOUBLE_EQ(s1.value("paid_cash").toDouble(), 60);
    EXPECT_DOUBLE_EQ(s1.value("paid_bank").toDouble(), 40);
    EXPECT_EQ(s1.value("payment_rows").toInt(), 2);
    EXPECT_EQ(s1.value("return_count").toInt(), 2);
    EXPECT_EQ(s1.value("return_seq").toInt(), 0);
    EXPECT_EQ(s1.value("customer_name").toString(), "Walk-in");
    EXPECT_EQ(s1.value("employee_name").toString(), "Salma");
    EXPECT_DOUBLE_EQ(rowOf(h.shownRows(), "r1").value("paid_amount").toDouble(), 10); // a refund of a return counts +
    EXPECT_EQ(rowOf(h.shownRows(), "r1").value("return_seq").toInt(), 1);
    EXPECT_EQ(rowOf(h.shownRows(), "r2").value("return_seq").toInt(), 2);
    EXPECT_EQ(rowOf(h.shownRows(), "r0").value("return_seq").toInt(), 0);
    EXPECT_EQ(rowOf(h.shownRows(), "s2").value("customer_name").toString(), "Mona");

    h.applyFilters({}, std::nullopt, true, std::nullopt);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s2"})); // every return, and the sales they return
    h.applyFilters({"debt"}, std::nullopt, false, std::nullopt);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s2"})); // r0: settled in cash without payment rows
    h.applyFilters({"bank"}, std::nullopt, false, std::nullopt);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s1"}));
}

TEST_F(InvoiceHistoryTest, TheListFollowsSavesAndTheBusTick)
{
    InvoiceHistoryController &h = open({"cash", "cheque"});
    EXPECT_EQ(h.methods(), QStringList({"cash"}));
    EXPECT_TRUE(h.shownRows().isEmpty());
    save(cashSale(80, {item(kOpA, 1, 80)}));
    ASSERT_EVENTUALLY(h.shownRows().size() == 1);
    save(customerSale(50, 0));
    ASSERT_EVENTUALLY(h.allRows().size() == 2);
    EXPECT_EQ(h.shownRows().size(), 1); // the unpaid one is not "cash"
}

TEST_F(InvoiceHistoryTest, SearchByTextTotalNameAndLineProduct)
{
    order("ab12cd", "purchase", 5, "2026-03-01T10:00:00.000");
    order("o-2", "purchase", 120, "2026-03-02T10:00:00.000", QVariant(), kCustomer);
    order("o-3", "purchase", 7.5, "2026-03-03T10:00:00.000");
    exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id) VALUES ('l1', 'o-3', ?, ?)",
         {kOrg, kOpA});
    InvoiceHistoryController &h = open();
    h.setSearchText("12");
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-2", "ab12cd"})); // the total reads 120.0
    h.setSearchText("mon");
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-2"}));
    h.setSearchText("c");
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"ab12cd"}));
    EXPECT_TRUE(h.itemMatchesTerm().isEmpty());
    h.setSearchText("Amox");
    EXPECT_TRUE(h.shownRows().isEmpty()); // until the line search has answered
    ASSERT_EVENTUALLY(h.shownRows().size() == 1);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-3"}));
    EXPECT_EQ(h.itemMatchesTerm(), "amox");

    // A search overtaken by typing leaves no trace.
    h.setSearchText("Pana");
    h.setSearchText("Panx");
    QTest::qWait(100);
    EXPECT_TRUE(h.shownRows().isEmpty());
    EXPECT_EQ(h.itemMatchesTerm(), "panx");
}

TEST_F(InvoiceHistoryTest, BankFilterWithTheSoleAccountRuleAndItsStaleDrop)
{
    account("acc-q1", "bank-q");
    account("acc-q2", "bank-q");
    order("by-a1", "purchase", 10, "2026-03-01T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-a1", 10, "bank");
    order("by-a-bank", "purchase", 10, "2026-03-02T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-a-bank", 10, "bank");
    order("by-q", "purchase", 10, "2026-03-03T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-q", 10, "bank");
    const auto mirror = [](const QString &orderId, const QVariant &bank, const QVariant &account) {
        exec("INSERT INTO ledger_entries (id, organization_id, source_type, source_id, wallet_kind, bank_id, "
             "organization_bank_id, kind, direction, amount) SELECT uuid(), ?, 'Payment', id, 'bank', ?, ?, 'sale', 'in', 10 "
             "FROM payments WHERE order_id = ?",
             {kOrg, bank, account, orderId});
    };
    mirror("by-a1", "bank-a", "acc-a1");
    mirror("by-a-bank", "bank-a", QVariant()); // names only the bank
    mirror("by-q", "bank-q", QVariant());
    InvoiceHistoryController &h = open();
    ASSERT_EVENTUALLY(h.bankAccounts().size() == 3);
    EXPECT_EQ(h.accountsPerBank().value("bank-q"), 2);

    h.applyFilters({}, QStringLiteral("acc-a1"), false, std::nullopt);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"by-a-bank", "by-a1"})); // the bank's only account
    h.applyFilters({}, QStringLiteral("acc-q1"), false, std::nullopt);
    EXPECT_TRUE(h.shownRows().isEmpty()); // two accounts at the bank: the bank alone names neither

    exec("UPDATE organization_banks SET is_active = 0 WHERE id = 'acc-q1'");
    ASSERT_EVENTUALLY(!h.bankAccount().has_value());
    EXPECT_EQ(h.shownRows().size(), 3);
}

TEST_F(InvoiceHistoryTest, EmployeeFilterAndItsStaleDrop)
{
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-2', ?, 'user-c')", {kOrg});
    order("e1", "purchase", 10, "2026-03-01T10:00:00.000");
    order("e2", "purchase", 10, "2026-03-02T10:00:00.000", QVariant(), kGuest, "emp-2");
    InvoiceHistoryController &h = open();
    h.applyFilters({}, std::nullopt, false, QStringLiteral("emp-2"));
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"e2"}));
    exec("UPDATE orders SET deleted_at = '2026-03-05' WHERE id = 'e2'");
    ASSERT_EVENTUALLY(!h.employeeKey().has_value());
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"e1"}));
}

TEST_F(InvoiceHistoryTest, ParkedSalesAreListedOnceWithTheirNamesAndScope)
{
    sidelined = std::make_unique<SidelinedUploadsService>();
    sidelined->retryIntervalMs = 3600 * 1000;
    awaitTask(sidelined->init());
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-2', ?, 'user-c')", {kOrg});
    order("listed", "purchase", 10, "2026-03-02T10:00:00.000");
    const auto parked = [](const QString &id, const QString &employee, const QString &at) {
        SidelinedBatch b;
        b.id = QStringLiteral("batch|") + id;
        b.organizationId = kOrg;
        b.ops << SidelinedOperation{"orders", "INSERT", id,
                                    {{"organization_id", kOrg}, {"type", "purchase"}, {"total", 30.0},
                                     {"customer_id", kCustomer}, {"employee_id", employee}, {"created_at", at}}};
        b.ops << SidelinedOperation{"payments", "INSERT", id + "-p",
                                    {{"order_id", id}, {"amount", 30.0}, {"payment_type", "cash"}, {"direction", "payment"}}};
        return b;
    };
    awaitTask(sidelined->addBatch(parked("parked-own", kEmployee, "2026-03-03T10:00:00.000")));
    awaitTask(sidelined->addBatch(parked("parked-other", "emp-2", "2026-03-01T10:00:00.000")));

    ASSERT_EQ(sidelined->getAll().size(), 2);
    InvoiceHistoryController &h = open();
    ASSERT_EVENTUALLY(h.allRows().size() == 3);
    EXPECT_EQ(idsOf(h.allRows()), QStringList({"parked-own", "listed", "parked-other"}));
    const QVariantMap own = rowOf(h.allRows(), "parked-own");
    EXPECT_TRUE(own.value("__pending_upload__").toBool());
    EXPECT_EQ(own.value("customer_name").toString(), "Mona");
    EXPECT_EQ(own.value("employee_name").toString(), "Salma");
    EXPECT_DOUBLE_EQ(own.value("paid_cash").toDouble(), 30);

    // A bank account selected: parked rows have no bank keys.
    ASSERT_EVENTUALLY(h.bankAccounts().size() == 1);
    h.applyFilters({}, QStringLiteral("acc-a1"), false, std::nullopt);
    EXPECT_TRUE(h.shownRows().isEmpty());
    h.applyFilters({}, std::nullopt, false, std::nullopt);

    // Once the list returns it, it is listed once.
    order("parked-own", "purchase", 30, "2026-03-03T10:00:00.000");
    ASSERT_EVENTUALLY(h.listedRows().size() == 2);
    EXPECT_EQ(idsOf(h.allRows()).count("parked-own"), 1);

    // A user who may not see the whole pharmacy sees only their own invoices and parked sale.
    history.reset();
    scope = OwnFiguresScope::current(false, kUser);
    InvoiceHistoryController &restricted = open();
    ASSERT_EVENTUALLY(restricted.allRows().size() == 2);
    EXPECT_EQ(idsOf(restricted.allRows()), QStringList({"parked-own", "listed"}));
    history.reset();
    awaitTask(sidelined->clearAll());
}

TEST_F(InvoiceHistoryTest, TheCustomerPickerLeavesTheGuestOut)
{
    exec("INSERT INTO users (id, name, email) VALUES ('user-z', 'Zaid', 'z@x.test')");
    exec("INSERT INTO customers (id, organization_id, user_id, max_balance_limit) VALUES ('cust-z', ?, 'user-z', 500)", {kOrg});
    exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('cust-o', ?, 'user-z')", {kOtherOrg});
    save(customerSale(200, 50));
    const QList<PartyOption> options = awaitTask(CustomerPickerService::load(kOrg));
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].id, kCustomer);
    EXPECT_EQ(options[0].label, "Mona");
    EXPECT_DOUBLE_EQ(*options[0].balance, 150);
    EXPECT_DOUBLE_EQ(*options[0].maxBalanceLimit, 0);
    EXPECT_EQ(options[1].id, "cust-z");
    EXPECT_DOUBLE_EQ(*options[1].balance, 0);
    EXPECT_DOUBLE_EQ(*options[1].maxBalanceLimit, 500);
    EXPECT_EQ(awaitTask(CustomerPickerService::load()).size(), 2); // the selected pharmacy
}

TEST_F(InvoiceHistoryTest, OneInvoicesDetails)
{
    order("s1", "purchase", 100, "2026-03-01T10:00:00.000");
    payment("s1", 30, "cash", "payment", "2026-03-01T10:00:00.000");
    payment("s1", 70, "bank", "payment", "2026-03-01T10:00:05.000", R"({"bank_number":"1"})");
    order("r1", "return", 10, "2026-03-02T10:00:00.000", "s1");
    exec("UPDATE orders SET deleted_at = '2026-03-03' WHERE id = 's1'");
    order("r0", "return", 10, "2026-03-02T10:00:00.000");

    EXPECT_FALSE(awaitTask(InvoiceHistoryService::invoiceHeader("s1", kOrg)).has_value()); // deleted
    EXPECT_EQ(awaitTask(InvoiceHistoryService::invoiceBankData("s1", kOrg)), QStringLiteral(R"({"bank_number":"1"})"));
    const std::optional<QVariantMap> r1 = awaitTask(InvoiceHistoryService::invoiceHeader("r1", kOrg));
    ASSERT_TRUE(r1.has_value());
    EXPECT_EQ(awaitTask(InvoiceHistoryService::_sourceInvoiceDateOf(*r1)), QStringLiteral("2026-03-01T10:00:00.000"));
    const std::optional<QVariantMap> r0 = awaitTask(InvoiceHistoryService::invoiceHeader("r0", kOrg));
    EXPECT_FALSE(awaitTask(InvoiceHistoryService::_sourceInvoiceDateOf(*r0)).has_value());
    EXPECT_FALSE(awaitTask(InvoiceHistoryService::invoiceHeader("r1", kOtherOrg)).has_value());

    // Lines of a back-dated sale in the order they were typed.
    PosInvoiceSave s = cashSale(30, {item(kOpB, 1, 10), item(kOpA, 1, 10), item(kOpB, 2, 10)});
    s.invoiceDate = QDate::currentDate().addDays(-1);
    save(s);
    const QString id = lastOrder().value("id").toString();
    const QList<QVariantMap> lines = awaitTask(InvoiceHistoryService::invoiceLines(id, kOrg));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value("product_name").toString(), "Panadol");
    EXPECT_EQ(lines[1].value("product_name").toString(), "Amoxil 500");
    EXPECT_DOUBLE_EQ(lines[2].value("total_quantity").toDouble(), 2);

    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QStringLiteral("2026-03-05T14:07:33.120")), "2026-03-05  14:07");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QString()), "—");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(std::nullopt), "—");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QStringLiteral("soon")), "soon");
}

TEST_F(InvoiceHistoryTest, TheScreenListsSearchesAndOpensTheDetails)
{
    save(cashSale(80, {item(kOpA, 1, 80)}));
    save(customerSale(50, 0));
    const QString sale = lastOrder().value("id").toString();
    InvoiceHistoryScreen screen;
    screen.resize(1300, 800);
    screen.show();
    auto *table = screen.findChild<QTableWidget *>("invoiceHistoryList");
    ASSERT_TRUE(table);
    ASSERT_EVENTUALLY(table->rowCount() == 2);
    EXPECT_EQ(table->item(0, 2)->text(), "Mona");
    auto *search = screen.findChild<QLineEdit *>("invoiceHistorySearch");
    QTest::keyClicks(search, "mon");
    ASSERT_EVENTUALLY(table->rowCount() == 1);

    emit table->cellDoubleClicked(0, 0);
    InvoiceDetailSheet *sheet = nullptr;
    ASSERT_EVENTUALLY((sheet = screen.findChild<InvoiceDetailSheet *>()) != nullptr);
    auto value = [sheet](const char *row) {
        QWidget *w = sheet->findChild<QWidget *>(QStringLiteral("invoiceDetail_") + row);
        return w ? w->findChild<QLabel *>("value")->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(value("number"), sale);
    EXPECT_EQ(value("customer"), "Mona");
    EXPECT_TRUE(sheet->findChildren<QWidget *>("invoiceItemTile").isEmpty());
    EXPECT_EQ(sheet->findChild<QWidget *>("invoiceDetailResell"), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget *>("invoiceDetailExport"), nullptr);
    QPointer<InvoiceDetailSheet> guard(sheet);
    ModalLayer::close(sheet, QVariant());
    ASSERT_EVENTUALLY(guard.isNull());
}
