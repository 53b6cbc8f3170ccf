// The invoice history's data: the list query's computed columns, parked sales, the filters and
// the line search; the customer picker; one invoice's details.
#include "pos_sales_fixture.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "views/shell/desktop_layout.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "services/customer_picker_service/customer_picker_service.h"
#include "services/pos/invoice_history_service.h"
#include "core/utils/invoice_item_search.h"
#include "services/upload/sidelined_uploads_service.h"
#include "support/eventually.h"
#include "support/ink_columns.h"
#include "support/local_db_queries.h"
#include "support/log_capture.h"
#include "support/slow_query.h"
#include "core/widgets/modal_layer.h"
#include "views/invoices/invoice_detail_sheet.h"
#include "views/invoices/invoice_history_screen.h"
#include "services/pos/invoice_actions_queries.h"
#include "services/pos_invoice_report.h"
#include "services/record_numbers/record_numbers.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/period_date_field.h"
#include "views/pos/widgets/invoice_filters_sheet.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "support/page_stack_window.h"

#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Keeps the order of the rows, so comparing its result with a list checks the sorting as well as
// which rows came back. A row without an id adds an empty string rather than being skipped.
QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &r : rows)
        ids << r.value("id").toString();
    return ids;
}

// Takes the first row with the id. When there is none the map is empty, and value() on it reads as
// 0, false or an empty text, so an expected 0 alone does not prove the row is there: the tests
// compare the ids first or ask isEmpty().
QVariantMap rowOf(const QList<QVariantMap> &rows, const QString &id)
{
    for (const QVariantMap &r : rows)
        if (r.value("id").toString() == id)
            return r;
    return {};
}

} // namespace

// Runs a real controller, and in some tests the whole screen, over the local database. A test
// writes its rows, calls startSidelined() and sets scope if it needs them, and only then calls
// open(), because open() hands both to the controller before the first read. After that it changes
// filters or rows and waits with settle() for a read it asked for, or polls for one that a
// database change sets off.
class InvoiceHistoryTest : public PosSalesTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the UPDATE below needs the user's row to be there already: on
        // a missing row it would change nothing and raise no error. The name it gives is the one
        // the tests expect as employee_name.
        PosSalesTest::SetUp();
        exec("UPDATE users SET name = 'Salma' WHERE id = ?", {kUser});
        Registry::install(&registry);
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        // The language is shared by the whole program, so the one found here is put back in
        // TearDown. English is set because the tests compare shown texts such as "Walk-in" and
        // "Debit: 50.00".
        languageBefore = activeLanguage();
        activeLanguageObs().set(AppLanguage::English);
    }
    void TearDown() override
    {
        // The controller goes before everything it uses: it holds a plain pointer to the parked
        // sales service, and the registry is withdrawn on the next line. Only then are the shared
        // settings put back and the base torn down.
        history.reset();
        Registry::install(nullptr);
        DesktopPageScaffold::desktopForTests().reset();
        activeLanguageObs().set(languageBefore);
        PosSalesTest::TearDown();
    }
    Registry registry;
    AppLanguage languageBefore = AppLanguage::Arabic;
    // An order row written directly, for the cases the save does not make.
    static void order(const QString &id, const QString &type, double total, const QString &createdAt,
                      const QVariant &source = QVariant(), const QString &customer = kGuest,
                      const QVariant &employee = kEmployee, const QString &method = "cash",
                      const QString &status = "completed")
    {
        // The last argument of order() fills payment_status, while the order's own status is
        // written as 'completed' whatever is passed. A test that wants a cancelled order therefore
        // updates the status column afterwards. The source is the sale a return belongs to and
        // stays null for a sale or for a return without one.
        exec("INSERT INTO orders (id, organization_id, type, total, created_at, source_order_id, customer_id, employee_id, "
             "payment_method, payment_status, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'completed')",
             {id, kOrg, type, total, createdAt, source, customer, employee, method, status});
    }
    static void payment(const QString &orderId, double amount, const QString &type, const QString &direction = "payment",
                        const QString &createdAt = "2026-03-01T10:00:00.000", const QVariant &bankData = QVariant())
    {
        // The id is made by the database, so one order can take several payments. The amount is
        // positive in both directions: a refund is told apart by direction "return", not by its
        // sign.
        exec("INSERT INTO payments (id, organization_id, order_id, amount, discount, payment_type, direction, created_at, "
             "bank_transfer_data) VALUES (uuid(), ?, ?, ?, 0, ?, ?, ?, ?)",
             {kOrg, orderId, amount, type, direction, createdAt, bankData});
    }
    // A sale of 30 in cash parked in an upload batch.
    static SidelinedBatch parked(const QString &id, const QString &employee, const QString &at)
    {
        // The batch holds the two inserts such a sale would have made: the order, then its payment
        // tied to it by order_id. It carries the ids of customer and employee but no names, and no
        // bank field, which is what the tests of names and of the bank filter rest on.
        SidelinedBatch b;
        b.id = QStringLiteral("batch|") + id;
        b.organizationId = kOrg;
        b.ops << SidelinedOperation{"orders", "INSERT", id,
                                    {{"organization_id", kOrg}, {"type", "purchase"}, {"total", 30.0},
                                     {"customer_id", kCustomer}, {"employee_id", employee}, {"created_at", at}}};
        b.ops << SidelinedOperation{"payments", "INSERT", id + "-p",
                                    {{"order_id", id}, {"amount", 30.0}, {"payment_type", "cash"}, {"direction", "payment"}}};
        return b;
    }
    // Must run before open(), which passes the service on only if it exists by then. The retry
    // interval is set before init() and is an hour (3600 * 1000 ms), so no timed retry comes due
    // while a test is looking at its parked sales.
    void startSidelined()
    {
        sidelined = std::make_unique<SidelinedUploadsService>();
        sidelined->retryIntervalMs = 3600 * 1000;
        awaitTask(sidelined->init());
    }
    // Builds a new controller, gives it the parked sales and the scope, opens it with the preset
    // methods and waits until loading ends and the first page is in. The returned reference is to
    // the controller held in history, so it is dead after history.reset() or another open().
    InvoiceHistoryController &open(const QStringList &preset = {})
    {
        history = std::make_unique<InvoiceHistoryController>();
        // Shortens the pause between typing and the line search to 20 ms. Tests that wait for that
        // search, or wait to see that it stays silent, count on this small value.
        history->itemSearchDelayMs = 20;
        if (sidelined)
            history->sidelined = sidelined.get();
        // Set before open() so that even the first page is read within the user's own figures; set
        // later, the first read would already have gone out without it.
        if (scope)
            history->_setScope(*scope);
        history->open(preset);
        QDeadlineTimer deadline(15000);
        // The wait runs the event loop in steps of 5 ms, since the reads finish through it. After
        // 15 seconds it gives up and the check below reports the failure instead of the test
        // hanging.
        while (history->loading() && !deadline.hasExpired())
            QTest::qWait(5);
        EXPECT_FALSE(history->loading());
        settle();
        return *history;
    }
    // Waits for the first page of the last filtering.
    void settle(InvoiceHistoryController *h = nullptr)
    {
        // Without an argument it waits for the fixture's own controller. It covers the page read
        // only: the answer of the line search comes separately, and tests that need it poll
        // itemMatchesTerm() or the rows as well.
        h = h ? h : history.get();
        QDeadlineTimer deadline(15000);
        while (h->busy() && !deadline.hasExpired())
            QTest::qWait(2);
        EXPECT_FALSE(h->busy());
    }
    // Points into the service held below. Members are destroyed in reverse order, which would take
    // the service first, so TearDown and the tests that clear the service reset this one by hand
    // beforehand.
    std::unique_ptr<InvoiceHistoryController> history;
    std::unique_ptr<SidelinedUploadsService> sidelined;
    // Left empty, open() sets no scope and the list covers the whole pharmacy. A value limits it
    // to the invoices of one user and takes effect at the next open().
    std::optional<OwnFiguresScope> scope;
};

TEST_F(InvoiceHistoryTest, ComputedColumnsAndReturnNumbers)
{
    // One sale of 100 paid in two parts, 60 in cash and 40 by bank transfer, so that paid_amount
    // (100), paid_cash (60), paid_bank (40) and payment_rows (2) each have a different value and
    // cannot be mistaken for one another.
    order("s1", "purchase", 100, "2026-03-01T10:00:00.000");
    payment("s1", 60, "cash");
    payment("s1", 40, "bank_transfer");
    order("r1", "return", 10, "2026-03-02T10:00:00.000", "s1");
    payment("r1", 10, "cash", "return");
    order("r2", "return", 5, "2026-03-02T10:00:00.000", "s1"); // same moment: numbered by id
    order("r0", "return", 5, "2026-03-03T10:00:00.000");
    // No method, payment status pending and no payment row: the sale that counts as debt further
    // down. It also belongs to a named customer, where the other sale is the walk-in's.
    order("s2", "purchase", 50, "2026-03-04T10:00:00.000", QVariant(), kCustomer, kEmployee, "", "pending");
    // A row of another pharmacy, newer than the rest. If the query missed the pharmacy it would
    // stand first in the list compared below.
    exec("INSERT INTO orders (id, organization_id, type, total, created_at) VALUES ('x1', ?, 'purchase', 1, '2026-03-05')",
         {kOtherOrg});
    InvoiceHistoryController &h = open();
    // Newest first, and within one moment by ascending id: r1 and r2 share their time, so r1 comes
    // first. The same tie gives them their return numbers 1 and 2, while r0, which names no
    // source, keeps 0.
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

    // The arguments are the methods, the bank account, whether to hide returned invoices, and the
    // employee. A call replaces the whole selection: the later ones pass false and so bring s1
    // back. Here r0, r1 and r2 go as returns and s1 goes because two returns name it.
    h.applyFilters({}, std::nullopt, true, std::nullopt);

    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s2"})); // every return, and the sales they return
    h.applyFilters({"debt"}, std::nullopt, false, std::nullopt);
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s2"})); // r0: settled in cash without payment rows
    // The order s1 itself says "cash". It is found through its second payment, whose type is
    // bank_transfer, so the filter has to look at the payments and not just at the order's method.
    h.applyFilters({"bank"}, std::nullopt, false, std::nullopt);
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s1"}));
}

TEST_F(InvoiceHistoryTest, TheListFollowsSavesAndTheBusTick)
{
    // "cheque" is no method the list filters by, so it is dropped from the preset and "cash" alone
    // remains.
    InvoiceHistoryController &h = open({"cash", "cheque"});
    EXPECT_EQ(h.methods(), QStringList({"cash"}));
    EXPECT_TRUE(h.shownRows().isEmpty());
    save(cashSale(80, {item(kOpA, 1, 80)}));
    // Polled instead of settled: the reload is started by the database's report of the change, so
    // right after save() the controller may not be busy yet and settle() could return before the
    // reload began.
    ASSERT_EVENTUALLY(h.shownRows().size() == 1);
    // A sale on account with nothing paid. The filter is still "cash" when it is saved, so its
    // arrival is checked by lifting the filter first (two rows) and then setting it again (one
    // row).
    save(customerSale(50, 0));
    h.applyFilters({}, std::nullopt, false, std::nullopt);
    settle();
    EXPECT_EQ(h.shownRows().size(), 2);
    h.applyFilters({"cash"}, std::nullopt, false, std::nullopt);
    settle();
    EXPECT_EQ(h.shownRows().size(), 1); // the unpaid one is not "cash"
}

TEST_F(InvoiceHistoryTest, SearchByTextTotalNameAndLineProduct)
{
    order("ab12cd", "purchase", 5, "2026-03-01T10:00:00.000");
    order("o-2", "purchase", 120, "2026-03-02T10:00:00.000", QVariant(), kCustomer);
    order("o-3", "purchase", 7.5, "2026-03-03T10:00:00.000");
    // Gives o-3 a line with a product. Its id, its total of 7.5 and its walk-in customer hold
    // nothing of "amox", so that later search can find it only through this line.
    exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id) VALUES ('l1', 'o-3', ?, ?)",
         {kOrg, kOpA});
    InvoiceHistoryController &h = open();
    // Two ways to match at once: ab12cd through its id and o-2 through its total. The newer o-2
    // comes first, so the way a row matched has no influence on the order.
    h.setSearchText("12");
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-2", "ab12cd"})); // the total reads 120.0
    h.setSearchText("mon");
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-2"}));
    h.setSearchText("c");
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"ab12cd"}));
    // Written while the list is open and an earlier search is still set, which starts a reload of
    // its own. The search that follows is therefore polled for, since one settle() might catch the
    // state in between.
    order("XY_%9", "purchase", 3, "2026-02-01T10:00:00.000", QVariant(), kCustomer);
    h.setSearchText("xy_%"); // the id is matched whatever its case, and "_" and "%" as themselves
    ASSERT_EVENTUALLY(idsOf(h.shownRows()) == QStringList({"XY_%9"}));
    h.setSearchText("MONA");
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-2", "XY_%9"}));
    exec("DELETE FROM orders WHERE id = 'XY_%9'");
    // The name is no product of any line: once its line search has answered it matched nothing.
    ASSERT_EVENTUALLY(h.itemMatchesTerm() == "mona");
    EXPECT_TRUE(h.itemMatches().isEmpty());
    // The page read knows nothing of the lines at first; the row appears once the delayed line
    // search has answered. The term is kept in lower case, which is why "amox" is expected for the
    // typed "Amox".
    h.setSearchText("Amox");
    ASSERT_EVENTUALLY(idsOf(h.shownRows()) == QStringList({"o-3"}));
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o-3"}));
    EXPECT_EQ(h.itemMatchesTerm(), "amox");

    // A search overtaken by typing leaves no trace.
    h.setSearchText("Pana");
    settle();
    h.setSearchText("Panx");
    settle();
    // Five times the 20 ms of the line search's delay, so an answer still under way for "pana"
    // would have time to arrive and overwrite the newer one. The term must still be "panx"
    // afterwards.
    QTest::qWait(100);
    EXPECT_TRUE(h.shownRows().isEmpty());
    EXPECT_EQ(h.itemMatchesTerm(), "panx");
}

// Typing on stops the page read of the text before it (its work, not only its answer), and a next
// page asked while the list moves back to its start ends empty: nothing of either shows or is
// reported as a failure.
TEST_F(InvoiceHistoryTest, TypingOnStopsThePageReadsItOvertakes)
{
    // Times rise with k: s00 is at 10:10, s19 at 10:29, s20 at 11:10 and s39 at 11:29. The added
    // 10 keeps hours and minutes at two digits, as text sorting needs. Newest first, the one sale
    // of the named customer, s07, has 32 rows before it and so lies on the second page; only a
    // search of the whole table can bring it up.
    for (int k = 0; k < 40; ++k)
        order(QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0')), "purchase", 2,
              QStringLiteral("2026-03-01T%1:%2:00.000").arg(k / 20 + 10).arg(k % 20 + 10), QVariant(),
              k == 7 ? kCustomer : kGuest);
    InvoiceHistoryController &h = open();
    ASSERT_EQ(h.shownRows().size(), InvoiceHistoryController::kPageSize);
    // Starts after the list has opened, so the check at the end sees only what was logged while
    // reads were being overtaken.
    LogCapture log;

    // Both readers of lists are busy with long reads, so the next page's read still waits for its
    // reader when the search starts.
    syncdb::Database &db = PowerSyncManager::db();
    const QString slow = slowQuery(db, 500);
    // The statement is taken by value and so lives in the coroutine's own frame, past the end of
    // the call. The lambda captures nothing, because a captured value would belong to the lambda
    // and not to the suspended coroutine.
    const auto occupy = [](syncdb::Database &on, QString sql) -> QCoro::Task<void> { co_await on.getAll(sql); };
    QCoro::Task<void> busyA = occupy(db, slow);
    QCoro::Task<void> busyB = occupy(db, slow);
    std::optional<QList<QVariantMap>> nextPage;
    // Called on the spot, so the lambda object is gone while its coroutine still waits. That works
    // because it captures nothing: the controller and the result come in as reference parameters,
    // and both outlive the task, which is awaited before the test ends.
    QCoro::Task<void> paging = [](InvoiceHistoryController &c, std::optional<QList<QVariantMap>> &out) -> QCoro::Task<void> {
        const int offset = InvoiceHistoryController::kPageSize;
        out = co_await c.page(offset, offset);
    }(h, nextPage);
    // The handle of the reads made before any typing. It is taken now because setSearchText() puts
    // a new one in its place and cancels this one.
    const syncdb::ReadCancel browsing = h._pageReads();

    QList<syncdb::ReadCancel> hooks;
    // Four texts in a row without returning to the event loop, as fast typing would. The handle is
    // collected after each of them, so the first three have to end up cancelled and the fourth has
    // to stay live.
    for (const char *text : {"m", "mo", "mon", "mona"}) {
        h.setSearchText(text);
        hooks << h._pageReads();
    }
    EXPECT_TRUE(browsing.cancelled());
    for (qsizetype i = 0; i + 1 < hooks.size(); ++i)
        EXPECT_TRUE(hooks[i].cancelled()) << i;
    EXPECT_FALSE(hooks.last().cancelled());
    settle();
    // The overtaken page must come to an end, with an empty list: a caller waiting for it would
    // otherwise wait for ever, and rows from before the search would be added beneath its results.
    ASSERT_EVENTUALLY(nextPage.has_value());
    EXPECT_TRUE(nextPage->isEmpty());
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s07"}));
    EXPECT_FALSE(log.contains("page query failed"));
    // The tasks use local variables of this test by reference, so they are run to their end before
    // those go out of scope. This also frees both readers for whatever comes next.
    awaitTask(std::move(paging));
    awaitTask(std::move(busyA));
    awaitTask(std::move(busyB));
}

TEST_F(InvoiceHistoryTest, BankFilterWithTheSoleAccountRuleAndItsStaleDrop)
{
    // Two accounts at one bank, beside acc-a1, the single account of bank-a that is there already.
    // That makes the three accounts expected below and gives one bank of each kind: one account,
    // and more than one.
    account("acc-q1", "bank-q");
    account("acc-q2", "bank-q");
    order("by-a1", "purchase", 10, "2026-03-01T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-a1", 10, "bank");
    order("by-a-bank", "purchase", 10, "2026-03-02T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-a-bank", 10, "bank");
    order("by-q", "purchase", 10, "2026-03-03T10:00:00.000", QVariant(), kGuest, kEmployee, "bank");
    payment("by-q", 10, "bank");
    // Writes the ledger entry belonging to the order's payment, reading the payment's id from the
    // table because payment() lets the database make it. With a null account the entry says at
    // which bank the money arrived but not in which account.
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

    // by-a1 names the account itself. by-a-bank names just bank-a, and since acc-a1 is the one
    // account there, it is counted to it.
    h.applyFilters({}, QStringLiteral("acc-a1"), false, std::nullopt);

    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"by-a-bank", "by-a1"})); // the bank's only account
    h.applyFilters({}, QStringLiteral("acc-q1"), false, std::nullopt);
    settle();
    EXPECT_TRUE(h.shownRows().isEmpty()); // two accounts at the bank: the bank alone names neither

    // The selected account disappears from the choices, so the controller has to drop the filter
    // by itself. If it kept it, the list would stay empty under a filter the user can no longer
    // see or undo. All three invoices show again.
    exec("UPDATE organization_banks SET is_active = 0 WHERE id = 'acc-q1'");
    ASSERT_EVENTUALLY(!h.bankAccount().has_value());
    settle();
    EXPECT_EQ(h.shownRows().size(), 3);
}

TEST_F(InvoiceHistoryTest, EmployeeFilterAndItsStaleDrop)
{
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-2', ?, 'user-c')", {kOrg});
    order("e1", "purchase", 10, "2026-03-01T10:00:00.000");
    order("e2", "purchase", 10, "2026-03-02T10:00:00.000", QVariant(), kGuest, "emp-2");
    InvoiceHistoryController &h = open();
    h.applyFilters({}, std::nullopt, false, QStringLiteral("emp-2"));
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"e2"}));
    // The employee's own row is untouched; what goes is the last invoice that names them. The
    // filter is dropped because the choices come from the invoices, and the list returns to e1
    // instead of staying empty.
    exec("UPDATE orders SET deleted_at = '2026-03-05' WHERE id = 'e2'");
    ASSERT_EVENTUALLY(!h.employeeKey().has_value());
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"e1"}));
}

TEST_F(InvoiceHistoryTest, ParkedSalesAreListedOnceWithTheirNamesAndScope)
{
    startSidelined();
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-2', ?, 'user-c')", {kOrg});
    order("listed", "purchase", 10, "2026-03-02T10:00:00.000");
    // The two parked sales lie on either side of the listed one in time, 3 March and 1 March
    // around 2 March. The order expected below holds only if they are merged into the list by date
    // and not put in front of it or behind it.
    awaitTask(sidelined->addBatch(parked("parked-own", kEmployee, "2026-03-03T10:00:00.000")));
    awaitTask(sidelined->addBatch(parked("parked-other", "emp-2", "2026-03-01T10:00:00.000")));

    ASSERT_EQ(sidelined->getAll().size(), 2);
    InvoiceHistoryController &h = open();
    ASSERT_EVENTUALLY(h.shownRows().size() == 3);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"parked-own", "listed", "parked-other"}));
    // The batch holds only ids and a payment of 30, so the names must have been looked up locally
    // and paid_cash worked out from the parked payment.
    const QVariantMap own = rowOf(h.shownRows(), "parked-own");
    EXPECT_TRUE(own.value("__pending_upload__").toBool());
    EXPECT_EQ(own.value("customer_name").toString(), "Mona");
    EXPECT_EQ(own.value("employee_name").toString(), "Salma");
    EXPECT_DOUBLE_EQ(own.value("paid_cash").toDouble(), 30);

    // A bank account selected: parked rows have no bank keys.
    ASSERT_EVENTUALLY(h.bankAccounts().size() == 1);
    // The listed order has no payment, hence no ledger entry naming the account, so the result is
    // empty for it too and not just for the parked ones.
    h.applyFilters({}, QStringLiteral("acc-a1"), false, std::nullopt);
    settle();
    EXPECT_TRUE(h.shownRows().isEmpty());
    h.applyFilters({}, std::nullopt, false, std::nullopt);
    settle();

    // Once the list returns it, it is listed once.
    order("parked-own", "purchase", 30, "2026-03-03T10:00:00.000");
    // The same id now exists in the database and in the parked batch. The row from the database
    // has to win, without the parked mark. An absent row would also read as unmarked, so its
    // presence is asked first.
    ASSERT_EVENTUALLY(!rowOf(h.shownRows(), "parked-own").isEmpty() &&
                      !rowOf(h.shownRows(), "parked-own").value("__pending_upload__").toBool());
    EXPECT_EQ(idsOf(h.shownRows()).count("parked-own"), 1);

    // A user who may not see the whole pharmacy sees only their own invoices and parked sale.
    history.reset();
    // The scope is read when the controller opens, so the old controller is dropped and a new one
    // opened. parked-other belongs to emp-2, another user's employee, and must stay out although
    // it never came from the database.
    scope = OwnFiguresScope::current(false, kUser);
    InvoiceHistoryController &restricted = open();
    ASSERT_EVENTUALLY(restricted.shownRows().size() == 2);
    EXPECT_EQ(idsOf(restricted.shownRows()), QStringList({"parked-own", "listed"}));
    // The controller goes before the batches are cleared, so no open list reacts to the clearing.
    history.reset();
    awaitTask(sidelined->clearAll());
}

// 64 sales over three days, newest first o00 … o63, with six of one moment across the first page's
// end, a return, a cancelled sale and a child order; two parked sales fall inside the second page.
TEST_F(InvoiceHistoryTest, ASearchStartedFromTheSnapshotListsWhatTheWalkLists)
{
    // Each of the rows up to the numbered sales has a trait on which a search over a snapshot in
    // memory could differ from the database: mixed case, a letter outside ASCII, equal times, a
    // total that is text, very large or null, a missing date, a deletion.
    order("AB-Q7", "purchase", 120, "2026-03-05T10:00:00.000");
    order("ÉCLAIR-1", "purchase", 7.25, "2026-03-04T10:00:00.000", QVariant(), kCustomer);
    order("m-1", "purchase", 5, "2026-03-04T10:00:00.000"); // one moment, by id
    order("m-0", "purchase", 6, "2026-03-04T10:00:00.000", QVariant(), kCustomer);
    // The helper takes the total as a number, so text and null are put in by an update afterwards.
    // "n/a 12" is there for the terms "12", "n/a", "a 1" and "/".
    order("txt", "purchase", 0, "2026-03-03T10:00:00.000");
    exec("UPDATE orders SET total = 'n/a 12' WHERE id = 'txt'"); // a total kept as text
    // Large enough that its text has an exponent, which the term "e+20" looks for.
    order("big", "purchase", 1e20, "2026-03-03T09:00:00.000");
    order("none", "purchase", 0, "2026-03-03T08:00:00.000");
    exec("UPDATE orders SET total = NULL WHERE id = 'none'");
    order("nodate", "return", 99, "2026-03-02T10:00:00.000");
    exec("UPDATE orders SET created_at = NULL WHERE id = 'nodate'"); // listed last, never after a cursor
    // Its total of 12 would match the first term, but it is deleted, so neither way of reading may
    // list it.
    order("gone", "purchase", 12, "2026-03-02T09:00:00.000");
    exec("UPDATE orders SET deleted_at = '2026-03-02T09:30:00.000' WHERE id = 'gone'");
    // s00 is at 20:00 and s11 at 09:00, so the ids run in the order of the list, newest first,
    // while the totals rise from 10 to 21. That lets "s0" be checked below as s00 to s09 in
    // sequence.
    for (int k = 0; k < 12; ++k)
        order(QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0')), "purchase", 10 + k,
              QStringLiteral("2026-03-01T%1:00:00.000").arg(20 - k, 2, 10, QLatin1Char('0')));
    exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id) VALUES ('l1', 's03', ?, ?)",
         {kOrg, kOpA});
    InvoiceHistoryController &h = open();
    EXPECT_FALSE(h.searchReady()); // browsing reads no snapshot
    h.setSearchText("12");
    // The snapshot is read only once there is something to search for, and arrives some time after
    // the text is set, so it is waited for apart from the list.
    ASSERT_EVENTUALLY(h.searchReady());

    // Each term, page by page of two, from every position: the rows the bounded read lists are those
    // of the plain walk, and a term matching nothing reads nothing.
    const QStringList terms{"12",  "n/a", "a 1",   "/",   "mon",  "ab-q", "AB-Q", "éclair", "ÉCLAIR", "zzz", "1",
                            "0.0", "e+20", "99",   "s0",  "amox", "m-",   "-",    "walk",   "7.25",   "nf",  " q7"};
    for (const QString &term : terms) {
        SCOPED_TRACE(term.toStdString());
        h.setSearchText(term);
        const QString lowered = term.trimmed().toLower();
        // The filter is taken only after the line search for this term has answered, where the
        // term is long enough or otherwise fit to have one. Taken earlier, the walk and the rows
        // shown at the end could belong to two different states of the search.
        ASSERT_EVENTUALLY(!h.busy() && (!InvoiceItemSearch::isSearchable(lowered) || h.itemMatchesTerm() == lowered));
        settle();
        const InvoiceHistoryFilter plain = h._filter();
        std::optional<InvoiceHistoryCursor> cursor;
        QStringList walked, bounded;
        // Twenty rows are not deleted, so pages of two need at most eleven reads; the limit of 20
        // ends the loop should the cursor ever stop moving forward.
        for (int guard = 0; guard < 20; ++guard) {
            const QList<QVariantMap> a = awaitTask(InvoiceHistoryService::historyPage(plain, cursor, 2));
            // Adds to the filter what the snapshot knows about where the term's matches begin
            // after this cursor. Both reads get the same cursor, so any difference between the two
            // pages comes from that addition alone.
            const InvoiceHistoryFilter start = awaitTask(h._withTermStart(plain, cursor));
            const QList<QVariantMap> b = awaitTask(InvoiceHistoryService::historyPage(start, cursor, 2));
            EXPECT_EQ(idsOf(b), idsOf(a));
            // The claim that nothing matches is the one that could lose rows without a trace,
            // since it lets the read be left out altogether. It is therefore held against the
            // plain page at every position and not only at the start.
            if (start.termMatchesNothing)
                EXPECT_TRUE(a.isEmpty());
            walked << idsOf(a);
            bounded << idsOf(b);
            // A short page is the last one. A row without a date also ends the walk: it sorts
            // behind the dated ones, and the cursor needs a time to continue from.
            if (a.size() < 2 || a.last().value("created_at").isNull())
                break;
            // The cursor is time and id together. m-0, m-1 and ÉCLAIR-1 share one moment, and a
            // page of two can end among them; with the time alone the next page would repeat or
            // skip some.
            cursor = InvoiceHistoryCursor{a.last().value("created_at").toString(), a.last().value("id").toString()};
        }
        EXPECT_EQ(bounded, walked);
        EXPECT_EQ(idsOf(h.shownRows()), walked.mid(0, 30));
    }
    h.setSearchText("s0");
    settle();
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"s00", "s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09"}));
    h.setSearchText("zzz");
    settle();
    EXPECT_TRUE(awaitTask(h._withTermStart(h._filter(), std::nullopt)).termMatchesNothing);

    // A new row is found at once: the snapshot is read again after every change of the orders.
    order("zzz-new", "purchase", 3, "2026-03-06T10:00:00.000");
    // The text is still "zzz", for which the snapshot has just said that nothing matches. The
    // insert must make that answer void, or the new sale would stay hidden until the search text
    // changed.
    ASSERT_EVENTUALLY(idsOf(h.shownRows()) == QStringList({"zzz-new"}));
    ASSERT_EVENTUALLY(h.searchReady());
    EXPECT_FALSE(awaitTask(h._withTermStart(h._filter(), std::nullopt)).termMatchesNothing);
}

TEST_F(InvoiceHistoryTest, PagesFollowTheDatabaseOrderAcrossTheirBoundariesAndResets)
{
    startSidelined();
    QStringList expected;
    for (int k = 0; k < 64; ++k) {
        // Starts at midnight of 4 March (3 * 24 * 60 = 4320 minutes after 1 March) and goes back
        // 40 minutes a step. From k = 28 to 33 the step stays at 28, so six sales share 05:20 on 3
        // March, and from 34 on it is k - 5 to close the gap. The last, k = 63, is 58 steps back:
        // 4320 - 2320 = 2000 minutes, 09:20 on 2 March. So the sales span three days.
        const int minutes = 3 * 24 * 60 - 40 * (k < 28 ? k : k < 34 ? 28 : k - 5);
        const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(qint64(minutes) * 60);
        const QString id = QStringLiteral("o%1").arg(k, 2, 10, QLatin1Char('0'));
        order(id, k == 5 ? "return" : "purchase", 10 + k, at.toString("yyyy-MM-ddTHH:mm:ss.zzz"), QVariant(), kGuest,
              kEmployee, "cash", "completed");
        // The expected order is built along with the rows. With p1 after o40 and p2 after o50
        // there are 66 entries, and both parked ones fall among places 30 to 59, the second page.
        expected << id;
        if (k == 40)
            expected << "p1";
        if (k == 50)
            expected << "p2"; // after the listed row of its own moment
    }
    // The cancelled sale and the child order stay in the list, so they stay in the expected ids.
    // What they change is the day totals compared further down.
    exec("UPDATE orders SET status = 'cancelled' WHERE id = 'o07'");
    exec("UPDATE orders SET parent_id = 'o01' WHERE id = 'o09'");
    const auto atOf = [](const QString &id) {
        return value("SELECT created_at FROM orders WHERE id = ?", {id}).toString();
    };
    QString p1At = atOf("o41");
    // The fifth character from the end is the last digit of the seconds: o41 is at 00:00:00.000 on
    // 3 March, so p1 gets 00:00:09.000, still well before o40 at 00:40.
    p1At[p1At.size() - 5] = QLatin1Char('9'); // seconds after o41, before o40
    // The parked time is written with a space instead of the "T". A space sorts before "T", so
    // comparing the two as plain text would put p1 behind o41; it comes out in front only if both
    // spellings are read as times.
    awaitTask(sidelined->addBatch(parked("p1", kEmployee, QString(p1At).replace(QLatin1Char('T'), QLatin1Char(' ')))));
    awaitTask(sidelined->addBatch(parked("p2", kEmployee, atOf("o50"))));

    InvoiceHistoryController &h = open();
    // The parked sales arrive apart from the database page, so both are waited for before the rows
    // are compared.
    ASSERT_EVENTUALLY(h.pendingRows().size() == 2 && h.shownRows().size() == 30);
    settle();
    QStringList all = idsOf(h.shownRows());
    // The page ends after o29, in the middle of the six sales of one moment (o28 to o33). The next
    // page has to go on with o30 by id, since the time is the same on both sides of the cut.
    EXPECT_EQ(all, expected.mid(0, 30));
    EXPECT_EQ(idsOf(awaitTask(h.page(0, 30))), expected.mid(0, 30)); // a reset of the list reads nothing again
    EXPECT_FALSE(h.atEnd());
    all << idsOf(awaitTask(h.page(30, 30)));
    // The third page brings the last 6 of the 66 rows. Being short, it tells the list that it has
    // reached its end, and asking beyond that gives an empty page and no error.
    all << idsOf(awaitTask(h.page(60, 30)));
    EXPECT_EQ(all, expected);
    EXPECT_TRUE(h.atEnd());
    EXPECT_TRUE(awaitTask(h.page(66, 30)).isEmpty());
    EXPECT_TRUE(rowOf(h.shownRows(), "p1").value("__pending_upload__").toBool());

    // The day totals read from the database agree with the rows' own sums.
    const QHash<QDate, double> own = invoiceDayTotals(h.shownRows());
    EXPECT_EQ(h.dayTotals().size(), 3);
    for (auto it = own.begin(); it != own.end(); ++it)
        EXPECT_NEAR(h.dayTotals().value(it.key()), it.value(), 1e-9) << it.key().toString().toStdString();

    // A filter change starts over at its own first page. (A reload the writes above started may still
    // land on a slow machine: the change's own reset is one more at least.)
    settle();
    const int resets = h.pagingResets();
    h.setSearchText("o1");
    settle();
    EXPECT_GE(h.pagingResets(), resets + 1);
    EXPECT_EQ(idsOf(h.shownRows()), QStringList({"o10", "o11", "o12", "o13", "o14", "o15", "o16", "o17", "o18", "o19"}));
    EXPECT_TRUE(h.atEnd());
    EXPECT_TRUE(awaitTask(h.page(10, 30)).isEmpty());
    h.setSearchText("");
    h.applyFilters({}, std::nullopt, true, std::nullopt); // o05 is a return without a source
    settle();
    EXPECT_EQ(h.shownRows().size(), 30);
    EXPECT_FALSE(idsOf(h.shownRows()).contains("o05"));
    // Hiding returns takes o05 out and leaves 65 rows, which the pages give as 30, 30 and 5. The
    // parked sales are still among them.
    EXPECT_EQ(idsOf(awaitTask(h.page(30, 30))).size(), 30);
    EXPECT_EQ(idsOf(awaitTask(h.page(60, 30))).size(), 5);

    // A sale arriving live comes first, on a new first page.
    h.applyFilters({}, std::nullopt, false, std::nullopt);
    settle();
    // Loads a second page first, so the sale that arrives has to bring the list back from 60 rows
    // to a first page of 30, and does not merely add itself on top.
    awaitTask(h.page(30, 30));
    const int before = h.pagingResets();
    order("o-new", "purchase", 5, "2026-03-05T08:00:00.000");
    // The conditions are checked together because the count of resets can move before the new page
    // is in; looking at the first row without the rest could catch the old page.
    ASSERT_EVENTUALLY(h.pagingResets() > before && !h.busy() && !h.shownRows().isEmpty() &&
                      h.shownRows().first().value("id") == "o-new");
    EXPECT_EQ(h.shownRows().size(), 30);
    EXPECT_DOUBLE_EQ(h.dayTotals().value(QDate(2026, 3, 5)), 5);
    history.reset();
    awaitTask(sidelined->clearAll());
}

TEST_F(InvoiceHistoryTest, TheCustomerPickerLeavesTheGuestOut)
{
    // One user who is a customer of two pharmacies. The picker must offer the record of the
    // pharmacy asked for, cust-z, and not cust-o as well.
    exec("INSERT INTO users (id, name, email) VALUES ('user-z', 'Zaid', 'z@x.test')");
    exec("INSERT INTO customers (id, organization_id, user_id, max_balance_limit) VALUES ('cust-z', ?, 'user-z', 500)", {kOrg});
    exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('cust-o', ?, 'user-z')", {kOtherOrg});
    // A sale of 200 with 50 paid leaves the balance of 150 expected for the first customer. The
    // second has no invoice and must come out with a balance of 0, not without one: the value is
    // read through the optional directly.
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
    // The cash payment comes first and has no bank data, the bank payment follows five seconds
    // later. Reading just the first payment would find nothing, so the bank data has to be looked
    // for across the payments.
    payment("s1", 30, "cash", "payment", "2026-03-01T10:00:00.000");
    payment("s1", 70, "bank", "payment", "2026-03-01T10:00:05.000", R"({"bank_number":"1"})");
    order("r1", "return", 10, "2026-03-02T10:00:00.000", "s1");
    // Once deleted, the sale has no header to open, yet its return r1 must still be able to show
    // the date of the sale it came from, and its bank data can still be read.
    exec("UPDATE orders SET deleted_at = '2026-03-03' WHERE id = 's1'");
    order("r0", "return", 10, "2026-03-02T10:00:00.000");

    EXPECT_FALSE(awaitTask(InvoiceHistoryService::invoiceHeader("s1", kOrg)).has_value()); // deleted
    EXPECT_EQ(awaitTask(InvoiceHistoryService::invoiceBankData("s1", kOrg)), QStringLiteral(R"({"bank_number":"1"})"));
    const std::optional<QVariantMap> r1 = awaitTask(InvoiceHistoryService::invoiceHeader("r1", kOrg));
    ASSERT_TRUE(r1.has_value());
    EXPECT_EQ(awaitTask(InvoiceHistoryService::_sourceInvoiceDateOf(*r1)), QStringLiteral("2026-03-01T10:00:00.000"));
    const std::optional<QVariantMap> r0 = awaitTask(InvoiceHistoryService::invoiceHeader("r0", kOrg));
    // r0 names no source, so there is no date to give; this is an ordinary result and not a
    // failure.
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

    // Seconds are cut off, not rounded, and two spaces part date and time. A missing or empty date
    // becomes a dash, while text that is no date is shown as it stands, so the reader still sees
    // what was stored.
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QStringLiteral("2026-03-05T14:07:33.120")), "2026-03-05  14:07");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QString()), "—");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(std::nullopt), "—");
    EXPECT_EQ(InvoiceHistoryService::_formatInvoiceDate(QStringLiteral("soon")), "soon");
}

namespace {

// The cards share one object name, so the right one is told by its orderId property. Null means
// the list has not drawn that invoice, or not yet, which lets tests poll on it.
QWidget *cardOf(QWidget *screen, const QString &id)
{
    for (QWidget *w : screen->findChildren<QWidget *>("invoiceCardTap"))
        if (w->property("orderId").toString() == id)
            return w;
    return nullptr;
}

QString textOf(QWidget *in, const char *name)
{
    if (!in)
        return QStringLiteral("<no card>");
    auto *l = in->findChild<QLabel *>(name);
    if (!l)
        if (QWidget *w = in->findChild<QWidget *>(name))
            l = w->findChild<QLabel *>("text");
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

TEST_F(InvoiceHistoryTest, TheScreenListsSearchesAndOpensTheDetails)
{
    save(cashSale(80, {item(kOpA, 1, 80)}));
    save(customerSale(50, 0));
    const QString sale = lastOrder().value("id").toString();
    InvoiceHistoryScreen screen;
    screen.resize(1300, 800);
    screen.show();
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 2);
    EXPECT_EQ(textOf(cardOf(&screen, sale), "invoiceCardCustomer"), "Mona");
    EXPECT_EQ(textOf(cardOf(&screen, sale), "invoiceCardDebit"), "Debit: 50.00"); // on account, nothing paid
    EXPECT_EQ(textOf(cardOf(&screen, sale), "invoiceCardPaid"), "<none>");
    auto *search = screen.findChild<QLineEdit *>("invoiceHistorySearch");
    QTest::keyClicks(search, "mon");
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 1);

    InvoiceDetailSheet *sheet = nullptr;
    // Polled together with its click: while no sheet is open, every round finds the card afresh
    // and clicks it, because the list may redraw its cards just after the search and a click on
    // one being replaced would be lost. The sheet is looked for before clicking, so an opened one
    // is not clicked at again.
    ASSERT_EVENTUALLY([&] {
        if ((sheet = screen.findChild<InvoiceDetailSheet *>()))
            return true;
        if (QWidget *c = cardOf(&screen, sale))
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(30, 10));
        return (sheet = screen.findChild<InvoiceDetailSheet *>()) != nullptr;
    }());
    auto value = [sheet](const char *row) {
        QWidget *w = sheet->findChild<QWidget *>(QStringLiteral("invoiceDetail_") + row);
        return w ? w->findChild<QLabel *>("value")->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(value("number"), "2"); // the pharmacy's second invoice
    EXPECT_EQ(value("customer"), "Mona");
    EXPECT_NE(sheet->findChild<QWidget *>("invoiceDetailResell"), nullptr); // a sale resells
    EXPECT_NE(sheet->findChild<QWidget *>("invoiceDetailExport"), nullptr);
    // The pointer turns null when the sheet is destroyed. Closing does that some time later, so
    // the test waits for it rather than letting the screen go while the sheet is still closing.
    QPointer<InvoiceDetailSheet> guard(sheet);
    ModalLayer::close(sheet, QVariant());
    ASSERT_EVENTUALLY(guard.isNull());
}

// The card's Return, clicked where it is drawn (through the window, as a mouse reaches it), opens the
// point of sale in refund mode for that invoice, and no details sheet; a click on the card's number
// still opens the details.
TEST_F(InvoiceHistoryTest, TheCardsReturnClickedWhereItIsDrawnOpensTheRefundOfThatInvoice)
{
    save(cashSale(80, {item(kOpA, 1, 80)}));
    const QString sale = lastOrder().value("id").toString();
    QWidget window;
    showPageStackWindow(window);
    auto *screen = new InvoiceHistoryScreen;
    AppNavigator::push(QStringLiteral("InvoiceHistoryScreen"), screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EVENTUALLY(cardOf(screen, sale) != nullptr && cardOf(screen, sale)->isVisible());
    auto *ret = cardOf(screen, sale)->findChild<QPushButton *>("invoiceReturn");
    ASSERT_NE(ret, nullptr);
    // The click below is aimed by coordinates, so the button must have been laid out first; before
    // that its centre would be a point somewhere else.
    ASSERT_EVENTUALLY(ret->isVisible() && ret->width() > 0);
    // Sent to the window and not to the button. Qt then decides by position which widget gets it,
    // so anything lying over the button, such as the card's own click area, would take the click
    // and open the details instead.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, ret->mapTo(&window, ret->rect().center()));
    RefundPosScreen *refund = nullptr;
    ASSERT_EVENTUALLY((refund = qobject_cast<RefundPosScreen *>(AppNavigator::top())) != nullptr);
    EXPECT_EQ(window.findChild<InvoiceDetailSheet *>(), nullptr);
    EXPECT_EQ(refund->pos()->state().args().returnSourceInvoice.value("source_order_id").toString(), sale);
    // The invoice's lines are loaded after the screen has opened, so the cart is waited for,
    // whereas the arguments it was opened with can be read at once.
    ASSERT_EVENTUALLY(refund->pos()->state().cart.size() == 1);
    AppNavigator::pop();
    ASSERT_EVENTUALLY(AppNavigator::top() == screen);

    QLabel *number = cardOf(screen, sale)->findChild<QLabel *>("invoiceCardId");
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, number->mapTo(&window, number->rect().center()));
    ASSERT_EVENTUALLY(window.findChild<InvoiceDetailSheet *>() != nullptr);
    ModalLayer::close(window.findChild<InvoiceDetailSheet *>(), QVariant());
    // The navigator is shared by the program and would go on pointing to the page stack of a
    // window that is destroyed at the end of this test.
    AppNavigator::setStack(nullptr);
}

TEST(InvoiceHistoryHelpers, ShortIdsDayTotalsCountsAndEmployeeOptions)
{
    // Sixteen characters are the longest id left whole. With seventeen, the first sixteen are kept
    // and three dots are added.
    EXPECT_EQ(InvoiceHistoryScreen::_shortId("0123456789abcdef"), "0123456789abcdef");
    EXPECT_EQ(InvoiceHistoryScreen::_shortId("0123456789abcdefg"), "0123456789abcdef...");
    EXPECT_EQ(InvoiceHistoryScreen::_shortId("short"), "short");

    auto r = [](const char *at, const QVariant &total, const char *type = "purchase", const char *status = "completed",
                const QVariant &child = QVariant()) {
        return QVariantMap{{"created_at", at}, {"total", total}, {"type", type}, {"status", status}, {"is_reversal_child", child}};
    };
    // 5 March gives 100 - 30 = 70. 4 March has a return alone, -30: the cancelled sale is skipped
    // whatever the case of its status, and the child rows whether marked 1, true or "1". On 3
    // March the text "12.5" counts as a number and "abc" as nothing. Rows whose date cannot be
    // read belong to no day and are left out.
    const QHash<QDate, double> totals = invoiceDayTotals({
        r("2026-03-05T10:00:00.000", 100), r("2026-03-05T12:00:00.000", 30, "return"),
        r("2026-03-04T09:00:00.000", 30, "return"), r("2026-03-04T09:30:00.000", 99, "purchase", "Cancelled"),
        r("2026-03-04T10:00:00.000", 50, "purchase", "completed", 1), r("2026-03-04T10:00:00.000", 50, "purchase", "completed", true),
        r("2026-03-04T10:00:00.000", 50, "purchase", "completed", "1"), r("2026-03-03T10:00:00.000", "12.5"),
        r("2026-03-03T11:00:00.000", "abc"), r("2026-03-02T10:00:00.000", QVariant(), "purchase", "cancelled"),
        r("yesterday", 70), r("", 70)});
    EXPECT_DOUBLE_EQ(totals.value(QDate(2026, 3, 5)), 70);
    EXPECT_DOUBLE_EQ(totals.value(QDate(2026, 3, 4)), -30);
    EXPECT_DOUBLE_EQ(totals.value(QDate(2026, 3, 3)), 12.5);
    EXPECT_FALSE(totals.contains(QDate(2026, 3, 2))); // every row skipped: no entry
    EXPECT_EQ(totals.size(), 3);
    EXPECT_EQ(InvoiceHistoryScreen::_formatDate(QStringLiteral("yesterday")), "yesterday");

    struct Count {
        std::optional<QString> bank, employee;
        bool hide;
        QStringList methods;
        int expected;
    };
    // An empty employee key counts as a filter, since it selects invoices without an employee,
    // while no key at all means everybody. The third case adds up as account 1, employee 1, hiding
    // 1 and two methods, so 5.
    const Count counts[] = {{std::nullopt, std::nullopt, false, {}, 0},
                            {std::nullopt, QString(), false, {}, 1},
                            {QStringLiteral("acc"), QString(), true, {"cash", "debt"}, 5},
                            {std::nullopt, QStringLiteral("emp"), false, {"cash", "bank"}, 3}};
    for (const Count &c : counts)
        EXPECT_EQ(InvoiceFiltersSheet::activeCount(c.bank, c.employee, c.hide, c.methods), c.expected);

    auto e = [](const char *id, const char *name) { return QVariantMap{{"employee_id", id}, {"employee_name", name}}; };
    // Ids and names are trimmed, and the first name met for an id stays, so e3 is "salma" and not
    // "Renamed". A blank name drops its row (e9). The sorting ignores case and puts e1 before e3
    // at equal names. The row without an id becomes the last entry under the given label, whatever
    // name it carried; without such a row, as in the check after this one, the entry is missing.
    const QList<InvoiceEmployeeOption> options = InvoiceEmployeeFilter::optionsFrom(
        {e("e3", "salma"), e("", "Nobody"), e("e2", "Ali"), e("e9", "  "), e("e1", "Salma"), e("e3", "Renamed"), e(" e4 ", "Zed ")},
        "No employee");
    const QList<InvoiceEmployeeOption> expected{{"e2", "Ali"}, {"e1", "Salma"}, {"e3", "salma"}, {"e4", "Zed"}, {"", "No employee"}};
    EXPECT_EQ(options, expected);
    EXPECT_EQ(expected.first().toString(), "InvoiceEmployeeOption(e2, Ali)");
    EXPECT_TRUE(InvoiceEmployeeFilter::optionsFrom({e("e2", "Ali")}, "No employee").size() == 1);
}

TEST_F(InvoiceHistoryTest, TheReturnSourceMapOfASplitBankSaleAndAGuestSale)
{
    // Reads the order, its first payment and the guest's id as three separate queries and hands
    // them to returnSourceMap(), which only combines what it is given. That is why the missing
    // order further down can be tested by passing empty values.
    auto mapOf = [](const QString &id, bool hasReturn) {
        const std::optional<QVariantMap> o = awaitTask(InvoiceActionQueries::returnOrder(id, kOrg));
        const std::optional<QVariantMap> p = awaitTask(InvoiceActionQueries::firstPayment(id, kOrg));
        const std::optional<QString> guest = awaitTask(PosOrderService::getGuestCustomerId(kOrg));
        return InvoiceActionQueries::returnSourceMap(o, p, guest, id, hasReturn);
    };
    // A sale of 100 of which 20 was paid in cash and the rest by bank. The map has to keep the
    // cash part apart, because a refund needs to know how the money came in.
    save(bankSale(100, 20));
    const QString split = lastOrder().value("id").toString();
    const QVariantMap m = mapOf(split, true);
    // Compares the keys as sets: a key added to the map but not to the list, or the other way
    // round, fails here. The first and last key are checked as well because the list has a fixed
    // order.
    EXPECT_EQ(QSet<QString>(m.keyBegin(), m.keyEnd()),
              QSet<QString>(InvoiceActionQueries::returnSourceKeys().begin(), InvoiceActionQueries::returnSourceKeys().end()));
    EXPECT_EQ(InvoiceActionQueries::returnSourceKeys().first(), "payment_method");
    EXPECT_EQ(InvoiceActionQueries::returnSourceKeys().last(), "source_has_return");
    EXPECT_DOUBLE_EQ(m.value("source_paid_cash").toDouble(), 20);
    EXPECT_EQ(m.value("receiving_bank").toString(), "Arab Bank");
    EXPECT_EQ(m.value("bank_name").toString(), "Quds Bank");
    EXPECT_TRUE(m.value("is_guest_customer").toBool()); // a walk-in sale
    EXPECT_DOUBLE_EQ(m.value("source_total").toDouble(), 100);
    EXPECT_EQ(m.value("source_order_id").toString(), split);
    EXPECT_TRUE(m.value("source_has_return").toBool());

    save(bankSale(60, 0));
    const QVariantMap pure = mapOf(lastOrder().value("id").toString(), false);
    EXPECT_DOUBLE_EQ(pure.value("source_paid_cash").toDouble(), 0);
    EXPECT_FALSE(pure.value("source_has_return").toBool());

    save(customerSale(50, 10));
    const QVariantMap named = mapOf(lastOrder().value("id").toString(), false);
    EXPECT_FALSE(named.value("is_guest_customer").toBool());
    EXPECT_EQ(named.value("customer_id").toString(), kCustomer);
    EXPECT_TRUE(named.value("receiving_bank").isNull());

    // An order that is not found still carries its id and the flag; bank data that is no object
    // leaves the receiving bank empty.
    const QVariantMap missing = InvoiceActionQueries::returnSourceMap(std::nullopt, std::nullopt, std::nullopt, "gone", false);
    // The map sorts its keys, so the two that remain come out alphabetically, not in the order of
    // returnSourceKeys().
    EXPECT_EQ(missing.keys(), QStringList({"source_has_return", "source_order_id"}));
    // In turn: text that is no JSON, an array, a bare string, nothing at all, and an object
    // without the key. None may be taken for a bank. A number under the key does count and is
    // given as text, as the last check shows.
    for (const char *bad : {"not json", "[1, 2]", "\"text\"", "", "{\"other\": 1}"})
        EXPECT_FALSE(InvoiceActionQueries::receivingBankOf(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(InvoiceActionQueries::receivingBankOf(QStringLiteral("{\"receiving_bank\": 7}")).value_or(""), "7");
}

TEST_F(InvoiceHistoryTest, DetailLinesFallBackForTheirExpiryInFourSteps)
{
    exec("INSERT INTO products (id, name) VALUES ('prod-c', 'Cetal')");
    exec("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit, expire_date) VALUES "
         "('op-c', ?, 'prod-c', 0, '2026-12-31')",
         {kOrg});
    // C1 is earlier than the date on its product, and the expected l3 shows the product's date
    // being preferred to the batch's. A0 is the earliest batch of its product but is deleted on
    // the next line, so l4, which gets as far as the batches, must pass it over.
    exec("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES "
         "('C1', 'op-c', ?, '2026-02-02'), ('A0', ?, ?, '2025-01-01')",
         {kOrg, kOpA, kOrg});
    exec("UPDATE product_batches SET deleted_at = '2026-01-01' WHERE id = 'A0'");
    // The underscore is on purpose: in an SQL LIKE pattern it stands for any one character, so
    // "ordX1" would match too if it were not escaped. The variable hides the fixture's order()
    // within this test, and no orders row is written, as the lines are read by the order's id
    // alone.
    const QString order = QStringLiteral("ord_1");
    auto line = [&](const char *id, const QString &op, const QVariant &expiry, const char *at) {
        exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, expire_date, "
             "created_at) VALUES (?, ?, ?, ?, 1, ?, ?)",
             {id, order, kOrg, op, expiry, at});
    };
    // A movement has no column here for its order; the link is the id inside the description. That
    // is why the search through the descriptions has to be exact.
    auto movement = [&](const QString &op, const char *description, const char *expiry, const QVariant &deleted = QVariant()) {
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, quantity, "
             "type, expire_date, description, deleted_at) VALUES (uuid(), ?, ?, ?, '-1', 'out', ?, ?, ?)",
             {kOrg, op, kStorage, expiry, description, deleted});
    };
    // Written out of order, l4 first, so that the sequence l1 to l4 in the result must come from
    // the creation times and not from the order of the inserts.
    line("l4", kOpA, QVariant(), "2026-03-01T10:00:04.000");
    line("l1", kOpA, "2027-01-01", "2026-03-01T10:00:01.000");
    line("l2", kOpB, "", "2026-03-01T10:00:02.000");
    line("l3", "op-c", QVariant(), "2026-03-01T10:00:03.000");
    // Two live movements of one product for the same sale: the earlier expiry, 1 June, is taken
    // for l2. The three after them would each give a wrong date if let through, being deleted,
    // another sale's, or without an expiry.
    movement(kOpB, "Sale ord_1", "2026-07-01");
    movement(kOpB, "Sale ord_1", "2026-06-01");
    movement(kOpB, "Sale ord_1", "2026-01-01", "2026-03-02");
    movement(kOpB, "Sale ordX1", "2025-01-01"); // "_" is matched literally
    movement(kOpB, "Sale ord_1", "");

    const QList<QVariantMap> lines = awaitTask(InvoiceActionQueries::detailLines(order, kOrg));
    ASSERT_EQ(lines.size(), 4);
    QStringList ids, expiries;
    for (const QVariantMap &l : lines) {
        ids << l.value("id").toString();
        expiries << l.value("item_expire_date").toString();
    }
    EXPECT_EQ(ids, QStringList({"l1", "l2", "l3", "l4"}));
    EXPECT_EQ(expiries, QStringList({"2027-01-01", "2026-06-01", "2026-12-31", "2026-05-01"}));
    EXPECT_EQ(lines[2].value("product_name").toString(), "Cetal");
    EXPECT_TRUE(lines[0].contains("dosage_form_name"));
    // The movements are walked in their creation index, which holds the description.
    const QString plan = LocalDbQueries::queryPlan(InvoiceActionQueries::detailLinesSql(),
                                                   InvoiceActionQueries::detailLinesParams(order, kOrg));
    // Guards the speed and not the result: without the index the rows would be the same, but each
    // line would be looked up by a slower path. The plan is printed on failure to show which path
    // was chosen.
    EXPECT_TRUE(plan.contains("USING INDEX opt_op_created")) << qPrintable(plan);
}

TEST_F(InvoiceHistoryTest, OnlyANamedCustomersInvoiceCarriesTheAgeing)
{
    save(cashSale(80, {item(kOpA, 1, 80)}));
    const QVariantMap guestRow = lastOrder();
    // A walk-in sale also has a customer, the guest, so having an id is not enough: the guest's
    // must be recognised, and an empty id must give no ageing either.
    EXPECT_FALSE(awaitTask(InvoiceHistoryScreen::_customerDebtAgingFor(guestRow)).has_value());
    save(customerSale(50, 10));
    const QVariantMap namedRow = lastOrder();
    EXPECT_TRUE(awaitTask(InvoiceHistoryScreen::_customerDebtAgingFor(namedRow)).has_value());
    EXPECT_FALSE(awaitTask(InvoiceHistoryScreen::_customerDebtAgingFor(QVariantMap{{"customer_id", ""}})).has_value());
}

TEST_F(InvoiceHistoryTest, CardsOfASaleAReturnACancelledAndAnUnsentInvoice)
{
    // Three of the rows are dated today and one in January, which gives the two day headers
    // counted below. The times within today fix the order of the cards.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    order("s1", "purchase", 100, today + "T09:00:00.000");
    payment("s1", 100, "cash");
    order("r1", "return", 30, today + "T10:00:00.000", "s1");
    payment("r1", 30, "cash", "return");
    order("c1", "purchase", 40, today + "T11:00:00.000", QVariant(), kGuest, kEmployee, "cash", "cancelled");
    // Needed because order() puts its last argument in payment_status; the card takes its
    // cancelled look from the order's status.
    exec("UPDATE orders SET status = 'cancelled' WHERE id = 'c1'");
    order("d1", "purchase", 50, "2026-01-02T10:00:00.000", QVariant(), kCustomer, kEmployee, "customer", "partial");
    payment("d1", 20, "cash");
    InvoiceHistoryScreen screen;
    screen.resize(1300, 900);
    screen.show();
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 4);

    QWidget *sale = cardOf(&screen, "s1");
    EXPECT_EQ(textOf(sale, "pill_returned"), "Returned 1");
    EXPECT_NE(sale->findChild<QWidget *>("invoiceResell"), nullptr);
    EXPECT_NE(sale->findChild<QWidget *>("invoiceReturn"), nullptr);
    EXPECT_EQ(textOf(sale, "invoiceCardPaid"), "<none>"); // paid in full: no Paid/Debit line
    EXPECT_EQ(textOf(sale, "invoiceCardTotal"), "100.00"); // two decimals, as every amount
    EXPECT_EQ(textOf(sale, "invoiceCardEmployee"), "Salma");

    QWidget *ret = cardOf(&screen, "r1");
    EXPECT_EQ(textOf(ret, "pill_return"), "Return 1");
    EXPECT_EQ(ret->findChild<QWidget *>("invoiceResell"), nullptr);
    EXPECT_EQ(ret->findChild<QWidget *>("invoiceReturn"), nullptr);

    QWidget *cancelled = cardOf(&screen, "c1");
    EXPECT_EQ(textOf(cancelled, "pill_cancelled"), "Cancelled");
    EXPECT_TRUE(cancelled->findChild<QLabel *>("invoiceCardId")->font().strikeOut());
    EXPECT_EQ(cancelled->findChild<QWidget *>("invoiceReturn"), nullptr);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(cancelled->findChild<QFrame *>("invoiceCard")->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.6);

    QWidget *debt = cardOf(&screen, "d1");
    EXPECT_EQ(textOf(debt, "invoiceCardPaid"), "Paid: 20.00");
    EXPECT_EQ(textOf(debt, "invoiceCardDebit"), "Debit: 30.00");

    // One header per day; today's nets the return against the sale and leaves the cancelled one out.
    const QList<DailyDateHeader *> headers = screen.findChildren<DailyDateHeader *>("invoiceDayHeader");
    ASSERT_EQ(headers.size(), 2);
    // 100 less the return of 30 is 70, and the cancelled 40 is not counted. The expected text is
    // taken from a header built with 70, so this check does not depend on how amounts are written.
    EXPECT_EQ(headers.first()->amountText(), DailyDateHeader(QDateTime::currentDateTime(), 70).amountText());

    // Made by hand and given straight to the card builder, so no parked sales service is needed.
    // The id has 28 characters, of which the first 16 are shown. There is no customer name either,
    // to see what the card puts in its place.
    QVariantMap unsent{{"id", "pending-order-with-a-long-id"}, {"type", "purchase"}, {"total", 12.5}, {"status", "completed"},
                       {"created_at", today + "T12:00:00.000"}, {"__pending_upload__", true}};
    // The card has no parent to delete it, so the test owns it.
    std::unique_ptr<QWidget> card(screen._buildOrderCard(unsent));
    EXPECT_EQ(textOf(card.get(), "pill_unsent").endsWith("Not uploaded yet"), true);
    EXPECT_EQ(card->findChild<QWidget *>("invoiceResell"), nullptr);
    EXPECT_EQ(textOf(card.get(), "invoiceCardId"), "pending-order-wi...");
    EXPECT_EQ(textOf(card.get(), "invoiceCardCustomer"), "Pilot customer");
    EXPECT_EQ(textOf(card.get(), "invoiceCardTotal"), "12.50");

    // The filter button: grey without a badge; two methods and an employee give 3.
    auto *badge = screen.findChild<QLabel *>("invoiceHistoryFilterBadge");
    EXPECT_TRUE(badge->isHidden());
    // The badge has to follow at once: it counts the chosen filters and does not wait for the rows
    // they bring, so nothing is awaited before the checks.
    screen.controller()->applyFilters({"cash", "debt"}, std::nullopt, false, kEmployee);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "3");
}

// In right to left a card's employee stands beside its badge icon, a Latin name as an Arabic one.
TEST_F(InvoiceHistoryTest, InRightToLeftACardsEmployeeNameStandsBesideItsIcon)
{
    activeLanguageObs().set(AppLanguage::Arabic);
    // The direction is a setting of the whole application and TearDown does not restore it, so it
    // is kept here and put back at the end of the test.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    InvoiceHistoryScreen screen;
    screen.setLayoutDirection(Qt::RightToLeft);
    screen.resize(1300, 900);
    for (const QString &name : {QStringLiteral("Demo Cashier"), QStringLiteral("سلمى")}) {
        const QVariantMap row{{"id", "s1"}, {"type", "purchase"}, {"total", 23.0}, {"status", "completed"},
                              {"created_at", "2026-03-01T10:00:00.000"}, {"employee_name", name}};
        std::unique_ptr<QWidget> card(screen._buildOrderCard(row));
        card->setLayoutDirection(Qt::RightToLeft);
        // The chip is judged by its picture, so the card needs a real size and one pass of the
        // event loop for its layout before it is grabbed.
        card->resize(1300, card->sizeHint().height());
        card->show();
        QCoreApplication::processEvents();
        auto *chip = card->findChild<QWidget *>("invoiceCardEmployee");
        ASSERT_NE(chip, nullptr);
        // Lists the columns of the picture that have something drawn in them, over the full height
        // of the chip, so that position and spacing can be measured without knowing the parts
        // inside.
        const std::vector<int> inked = inkedColumns(chip->grab().toImage(), 0, chip->height() - 1);
        ASSERT_FALSE(inked.empty());
        EXPECT_GT(inked.back(), chip->width() - 20) << name.toStdString() << ": the icon stands at the right";
        // Between icon and name there may be just a small gap. A Latin name aligned to the left of
        // its label would leave a wide empty stretch in the middle, which the check on the right
        // edge alone would not notice.
        EXPECT_LT(widestInkGap(inked), 12) << name.toStdString() << ": ink from " << inked.front() << " to " << inked.back()
                                           << " of " << chip->width();
    }
    QGuiApplication::setLayoutDirection(before);
}

TEST_F(InvoiceHistoryTest, ACardAndTheDetailsNameASaleByTheShortFormOfItsId)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // An id in the usual form of five groups is shortened to its first group of eight characters,
    // not to sixteen with dots. No such order is in the database, so the row has no running number
    // and the id is what both places fall back to.
    const QString id = "8f98c424-a348-5e50-8afa-e3634408dc32";
    InvoiceHistoryScreen screen;
    const QVariantMap row{{"id", id}, {"type", "purchase"}, {"total", 12.5}, {"status", "completed"},
                          {"created_at", today + "T12:00:00.000"}};
    std::unique_ptr<QWidget> card(screen._buildOrderCard(row));
    EXPECT_EQ(textOf(card.get(), "invoiceCardId"), "8f98c424");
    InvoiceDetailSheet sheet(row, {}, [](const std::optional<QString> &) { return QString(); });
    auto *number = sheet.findChild<QWidget *>("invoiceDetail_number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->findChild<QLabel *>("value")->text(), "8f98c424");
}

// An invoice is quoted by its place in the pharmacy's invoices, oldest first: removed ones keep
// their places (so no number moves when one goes), another pharmacy's invoices count nowhere, a
// new sale takes the next number, and the card, the details and the printed invoice say the same.
TEST_F(InvoiceHistoryTest, AnInvoiceIsQuotedByThePharmacysRunningNumberTheSameOnItsCardItsDetailsAndItsPrint)
{
    const QString a = "0a000000-0000-4000-8000-000000000001", b = "0b000000-0000-4000-8000-000000000002",
                  gone = "0c000000-0000-4000-8000-000000000003", d = "0d000000-0000-4000-8000-000000000004",
                  tie = "0e000000-0000-4000-8000-000000000005";
    // Written in another order than their dates, so the numbers have to come from created_at. By
    // time they are a, b, gone, d and tie, numbered 1 to 5; d and tie share a moment and the
    // smaller id goes first.
    order(a, "purchase", 10, "2026-01-01T09:00:00.000");
    order(d, "purchase", 40, "2026-01-04T09:00:00.000");
    order(b, "return", 20, "2026-01-02T09:00:00.000", a);
    order(tie, "purchase", 25, "2026-01-04T09:00:00.000"); // the same moment as d: the id decides
    order(gone, "purchase", 30, "2026-01-03T09:00:00.000");
    exec("UPDATE orders SET deleted_at = '2026-01-05T00:00:00.000' WHERE id = ?", {gone});
    // Older than all of this pharmacy's invoices: if it were counted, every number below would be
    // one higher.
    exec("INSERT INTO orders (id, organization_id, type, total, created_at, status) "
         "VALUES ('0f000000-0000-4000-8000-000000000006', 'org-elsewhere', 'purchase', 5, '2026-01-01T08:00:00.000', 'completed')");

    // An id that belongs to no invoice is simply absent from the answer, so a caller has to be
    // ready for ids without a number.
    const QHash<QString, QString> numbers =
        awaitTask(RecordNumbers::of(RecordNumbers::Kind::Invoice, kOrg, {d, gone, a, tie, b, "not-a-row"}));
    EXPECT_EQ(numbers, (QHash<QString, QString>{{a, "1"}, {b, "2"}, {gone, "3"}, {d, "4"}, {tie, "5"}}));
    // Asked alone, a row has the number it has among all.
    EXPECT_EQ(awaitTask(RecordNumbers::of(RecordNumbers::Kind::Invoice, kOrg, {b})).value(b), "2");

    // Takes number 6 and not 5, because the removed invoice still holds its place, 3.
    save(cashSale(80, {item(kOpA, 1, 80)}));
    const QString sale = lastOrder().value("id").toString();
    InvoiceHistoryScreen screen;
    screen.resize(1300, 800);
    screen.show();
    ASSERT_EVENTUALLY(cardOf(&screen, sale) != nullptr && cardOf(&screen, d) != nullptr && cardOf(&screen, a) != nullptr);
    EXPECT_EQ(textOf(cardOf(&screen, sale), "invoiceCardId"), "6");
    EXPECT_EQ(textOf(cardOf(&screen, d), "invoiceCardId"), "4");
    EXPECT_EQ(textOf(cardOf(&screen, a), "invoiceCardId"), "1");

    // The details and the print take the row the card was built from.
    const std::optional<QVariantMap> header = awaitTask(InvoiceHistoryService::invoiceHeader(d, kOrg));
    ASSERT_TRUE(header.has_value());
    InvoiceDetailSheet sheet(*header, {}, [](const std::optional<QString> &) { return QString(); });
    EXPECT_EQ(sheet.findChild<QWidget *>("invoiceDetail_number")->findChild<QLabel *>("value")->text(), "4");
    EXPECT_EQ(PosInvoiceReport::fromOrder(*header, {}, {}, AppLanguage::English).invoiceNumber, "4");
}

// A row without a time counts before every timed one, whether it is asked for or not; the number a
// reader quotes finds the same row back.
TEST_F(InvoiceHistoryTest, ARowWithoutATimeIsNumberedFirstAndFoundByItsNumber)
{
    order("timed-a", "purchase", 10, "2026-01-01T09:00:00.000");
    order("timed-b", "purchase", 20, "2026-01-02T09:00:00.000");
    exec("INSERT INTO orders (id, organization_id, type, total, status) VALUES ('untimed', ?, 'purchase', 5, 'completed')", {kOrg});
    struct Case {
        QStringList asked;
        QHash<QString, QString> numbers;
    };
    // In the first case timed-b alone is asked for and must still be 3, so the untimed row is
    // counted even when it is not among the ids.
    for (const Case &c : {Case{{"timed-b"}, {{"timed-b", "3"}}}, Case{{"untimed", "timed-b"}, {{"untimed", "1"}, {"timed-b", "3"}}},
                          Case{{"timed-a", "untimed"}, {{"untimed", "1"}, {"timed-a", "2"}}}}) {
        EXPECT_EQ(awaitTask(RecordNumbers::of(RecordNumbers::Kind::Invoice, kOrg, c.asked)), c.numbers) << c.asked.join(",").toStdString();
        // The way back: the number with "#" in front leads to the id it was given for. Beyond the
        // last number, as with "4" below, there is no id.
        for (auto it = c.numbers.begin(); it != c.numbers.end(); ++it)
            EXPECT_EQ(awaitTask(RecordNumbers::idOf(RecordNumbers::Kind::Invoice, kOrg, "#" + it.value())), std::optional<QString>(it.key()));
    }
    EXPECT_EQ(awaitTask(RecordNumbers::idOf(RecordNumbers::Kind::Invoice, kOrg, "4")), std::nullopt);
}

// A list that already holds its rows' creation times (a report's invoices) has the run read within
// their bounds, without reading them again: the same numbers as a read of the bounds gives, for rows
// without a time (null, or "" as a report reads both), timed ones and another pharmacy's.
TEST_F(InvoiceHistoryTest, NumbersReadWithinTheRowsOwnTimesAreThoseReadByTheirIds)
{
    order("t1", "purchase", 10, "2026-01-01T09:00:00.000");
    order("t2", "purchase", 20, "2026-01-02T09:00:00.000");
    order("t3", "return", 30, "2026-01-03T09:00:00.000");
    // An empty text, where the next row has null. Both mean that there is no time, yet a database
    // sorts them differently, so the pair is asked for alone, together and mixed with timed rows.
    order("empty", "purchase", 40, "");
    exec("INSERT INTO orders (id, organization_id, type, total, status) VALUES ('null', ?, 'purchase', 5, 'completed')", {kOrg});
    exec("INSERT INTO orders (id, organization_id, type, total, created_at, status) "
         "VALUES ('elsewhere', 'org-elsewhere', 'purchase', 5, '2026-01-01T08:00:00.000', 'completed')");
    const QList<QStringList> asked{{"t2"}, {"t2", "t3"}, {"empty"}, {"null"}, {"null", "empty"}, {"t3", "empty"},
                                   {"t1", "null", "t3"}, {"t1", "t2", "t3", "empty", "null"}};
    for (const QStringList &ids : asked) {
        SCOPED_TRACE(ids.join(",").toStdString());
        const QHash<QString, QString> byIds = awaitTask(RecordNumbers::of(RecordNumbers::Kind::Invoice, kOrg, ids));
        ASSERT_EQ(byIds.size(), ids.size());
        // One placeholder per id: for two ids "?, ?, " loses its last two characters and leaves
        // "?, ?". The pharmacy comes first in the parameters, as in the statement.
        const QString marks = QStringLiteral("?, ").repeated(ids.size()).chopped(2);
        QVariantList params{kOrg};
        for (const QString &id : ids)
            params << id;
        // As a report reads them (a null as "") and as stored.
        for (const QString &time : {QStringLiteral("COALESCE(created_at, '')"), QStringLiteral("created_at")}) {
            QList<QVariant> times;
            for (const syncdb::Row &row : LocalDbQueries::rows("SELECT " + time + " AS t FROM orders WHERE organization_id = ? AND id IN (" + marks + ")", params))
                times << row.value("t");
            const std::optional<RecordNumbers::Bounds> bounds = RecordNumbers::boundsOf(times);
            ASSERT_TRUE(bounds.has_value());
            // The bounds tell which part of the run has to be read, but the numbers must still
            // count from the very first invoice, which is what the comparison with the reading by
            // ids shows.
            EXPECT_EQ(awaitTask(RecordNumbers::within(RecordNumbers::Kind::Invoice, kOrg, ids, *bounds)), byIds) << time.toStdString();
        }
    }
    // A time the database orders otherwise than this program's text comparison leaves the bounds to it.
    EXPECT_EQ(RecordNumbers::boundsOf({QVariant(QStringLiteral("2026-01-01")), QVariant(20260101)}), std::nullopt);
    EXPECT_EQ(RecordNumbers::boundsOf({QVariant(QStringLiteral("2026-01-01")), QVariant(QStringLiteral("٢٠٢٦"))}), std::nullopt);
}

// A number a reader quotes finds its invoice, beside what the search found before (a part of the id,
// of the total, the customer's name); a removed invoice's number finds nothing.
TEST_F(InvoiceHistoryTest, TheSearchFindsAnInvoiceByTheNumberItsCardShows)
{
    // By time the numbers are 1, 2 for the removed one, 3 and 4. The totals 10, 20, 70 and 88 are
    // chosen so that "3" can be found only as a number and "8" only as part of a total. "2" would
    // be the removed invoice by number and by total, and finds nothing.
    order("ord-a", "purchase", 10, "2026-01-01T09:00:00.000");
    order("ord-gone", "purchase", 20, "2026-01-02T09:00:00.000");
    exec("UPDATE orders SET deleted_at = '2026-01-03T00:00:00.000' WHERE id = 'ord-gone'");
    order("ord-b", "purchase", 70, "2026-01-03T09:00:00.000");
    order("ord-c", "purchase", 88, "2026-01-04T09:00:00.000");
    struct Case {
        const char *typed;
        QStringList found; // newest first
    };
    const QList<Case> cases{{"3", {"ord-b"}},       {"2", {}},          {"#4", {"ord-c"}}, {" #1 ", {"ord-a"}},
                            {"8", {"ord-c"}},       {"ord-b", {"ord-b"}}, {"1", {"ord-a"}}};
    for (const Case &c : cases) {
        InvoiceHistoryFilter filter;
        filter.organizationId = kOrg;
        // The service is called directly here, so the term is trimmed and lowered by the test
        // before it goes in. The screen further down gets the raw text.
        filter.term = QString::fromUtf8(c.typed).trimmed().toLower();
        QStringList read;
        for (const QVariantMap &row : awaitTask(InvoiceHistoryService::historyPage(filter, std::nullopt, 30, {})))
            read << row.value("id").toString();
        EXPECT_EQ(read, c.found) << c.typed;
    }

    InvoiceHistoryScreen screen;
    screen.resize(1300, 800);
    screen.show();
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 3);
    EXPECT_EQ(textOf(cardOf(&screen, "ord-b"), "invoiceCardId"), "3");
    // Counts just the cards that would be visible within the screen, since a card left over from
    // the previous result may still exist as a child for a while.
    const auto shown = [&screen] {
        QStringList ids;
        for (QWidget *w : screen.findChildren<QWidget *>("invoiceCardTap"))
            if (w->isVisibleTo(&screen))
                ids << w->property("orderId").toString();
        return ids;
    };
    auto *search = screen.findChild<QLineEdit *>("invoiceHistorySearch");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied first, as the keys would otherwise be added to the text of the case before.
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        ASSERT_EVENTUALLY(shown() == c.found);
    }
}

TEST_F(InvoiceHistoryTest, TheListReadsItsNextPageAndKeepsOneHeaderADay)
{
    // 15 sales today-like on 2026-03-02, then 25 on 2026-03-01: the older day runs across the page end.
    for (int k = 0; k < 40; ++k) {
        // The older day has 25 sales, of which the first page of 30 takes 15. The hours repeat
        // after 15 rows, so ten of them share their time with another sale and are placed by id.
        const QDate day = k < 15 ? QDate(2026, 3, 2) : QDate(2026, 3, 1);
        const QString at = day.toString("yyyy-MM-dd") + QStringLiteral("T%1:00:00.000").arg(23 - (k % 15), 2, 10, QLatin1Char('0'));
        order(QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0')), "purchase", 2, at);
    }
    InvoiceHistoryScreen screen;
    screen.resize(1300, 900);
    screen.show();
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 30);
    QList<DailyDateHeader *> headers = screen.findChildren<DailyDateHeader *>("invoiceDayHeader");
    ASSERT_EQ(headers.size(), 2);
    // The older day's total counts its rows not read yet.
    EXPECT_EQ(headers.last()->amountText(), DailyDateHeader(QDateTime(QDate(2026, 3, 1), QTime(12, 0)), 50).amountText());
    // Asks for the next page directly, without scrolling to it. The second page begins in the
    // middle of a day that has its header already, so 40 cards must still stand under two headers.
    screen.list()->_loadNext();
    ASSERT_EVENTUALLY(screen.findChildren<QWidget *>("invoiceCardTap").size() == 40);
    EXPECT_EQ(screen.findChildren<DailyDateHeader *>("invoiceDayHeader").size(), 2);
    EXPECT_FALSE(screen.list()->hasMore());

    // A sale arriving live shows on the new first page.
    order("live-one", "purchase", 9, "2026-03-03T09:00:00.000");
    // The list starts over at a first page, so the number of cards falls from 40 to 30 although a
    // sale was added.
    ASSERT_EVENTUALLY(cardOf(&screen, "live-one") != nullptr &&
                      screen.findChildren<QWidget *>("invoiceCardTap").size() == 30);
}

TEST_F(InvoiceHistoryTest, FromTheCashboxTheHistoryStartsOnDebt)
{
    // The methods and the badge are ready once the screen is constructed, without showing it or
    // waiting for a read. The unknown "cheque" is dropped and so is not counted in the badge
    // either.
    InvoiceHistoryScreen screen({"debt", "cheque"});
    EXPECT_EQ(screen.selectedMethods(), QStringList({"debt"}));
    EXPECT_EQ(screen._activeFilterCount(), 1);
    EXPECT_EQ(screen.findChild<QLabel *>("invoiceHistoryFilterBadge")->text(), "1");
}

TEST(InvoiceFiltersSheetTest, EveryChangeIsReportedAtOnce)
{
    QList<InvoiceFilterSelection> reports;
    InvoiceFiltersSheet::Args args;
    BankModel account;
    account.id = "bank-a";
    account.title = "Arab Bank";
    account.organizationBankId = QStringLiteral("acc-a1");
    account.label = QStringLiteral("Main");
    args.bankAccounts = {account};
    args.employeeOptions = {{"e1", "سلمى"}, {"e2", "Ali"}, {"", "No employee"}};
    // Every report carries the complete selection and not just what changed, which is why the
    // checks can look at the last one alone.
    args.onChanged = [&](InvoiceFilterSelection s) { reports << s; };
    InvoiceFiltersSheet sheet(args);
    sheet.resize(520, 700);
    sheet.show();
    auto tap = [&](const QString &name) {
        QWidget *w = sheet.findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        // A tap makes the sheet rebuild some of its parts and leaves the old ones to be deleted
        // later. Deleting them now keeps findChild() from returning a chip or row that is already
        // replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto *clear = sheet.findChild<QPushButton *>("invoiceFiltersClearAll");
    EXPECT_TRUE(clear->isHidden());

    tap("methodChip_debt");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last().methods, QStringList({"debt"}));
    EXPECT_FALSE(clear->isHidden());
    EXPECT_EQ(sheet.findChild<QWidget *>("bankFilterChips"), nullptr);

    tap("methodChip_bank");
    ASSERT_NE(sheet.findChild<QWidget *>("bankFilterChips"), nullptr);
    // The account chips exist only while Bank is chosen, so the method has to be tapped before an
    // account can be.
    tap("bankChip_acc-a1");
    EXPECT_EQ(reports.last().bankAccountId.value_or(""), "acc-a1");
    tap("methodChip_bank"); // deselecting Bank drops the account
    EXPECT_EQ(sheet.findChild<QWidget *>("bankFilterChips"), nullptr);
    EXPECT_EQ(reports.last().methods, QStringList({"debt"}));
    EXPECT_FALSE(reports.last().bankAccountId);

    tap("invoiceFiltersHideReturned");
    EXPECT_TRUE(reports.last().hideReturned);
    // "None" selects invoices without an employee and reports an empty key. It must stay distinct
    // from no key at all, which the second tap gives; the fallback "<all>" in the check makes the
    // two tell apart.
    tap("employeeRow_none");
    EXPECT_EQ(reports.last().employeeKey.value_or("<all>"), "");
    tap("employeeRow_none"); // tapped again: all employees
    EXPECT_FALSE(reports.last().employeeKey);

    // The search folds both sides: another alef form still finds the name; "All employees" stays.
    auto *search = sheet.findChild<QLineEdit *>("invoiceFiltersEmployeeSearch");
    // The text ends in another form of the last letter than the stored name. Setting it rebuilds
    // the rows, so the old ones are deleted here by hand, as no tap does it.
    search->setText(QStringLiteral("سلمي"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(sheet.findChild<QWidget *>("employeeRow_e1"), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>("employeeRow_e2"), nullptr);
    EXPECT_NE(sheet.findChild<QWidget *>("employeeRow_all"), nullptr);
    tap("employeeRow_e1");
    EXPECT_EQ(reports.last().employeeKey.value_or(""), "e1");
    // The three are the method "debt", the hiding of returned invoices and the employee e1. The
    // account was dropped together with Bank and no longer counts.
    EXPECT_EQ(InvoiceFiltersSheet::activeCount(reports.last()), 3);

    const int before = int(reports.size());
    clear->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Clearing resets several choices and the search text but must send one report, so that the
    // list is not read again for states in between. The employee e2 is back because the search was
    // emptied too.
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_EQ(reports.last(), InvoiceFilterSelection());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_NE(sheet.findChild<QWidget *>("employeeRow_e2"), nullptr);
}
