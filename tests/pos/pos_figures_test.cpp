/*
 * Seeds ledger entries, customer transactions and orders for 5 March 2026 and checks the daily
 * money figures built from them, first in the service and then in the header and the matrix table.
 * The fixture's insert helpers write rows straight into the database, and summary() and matrix()
 * read them back for one fixed day, either for all staff or for one user. A further test compares
 * the kept day totals with sums over the raw rows after each kind of change, downloaded batches
 * included. The widget tests insert rows before opening the screen, then add one more to see the
 * live figures move.
 */
#include "pos_fixture.h"

#include "core/helper/financial_summary_bus.h"
#include "services/pos/pos_financial_summary_service.h"
#include "views/pos/widgets/daily_financial_matrix.h"
#include "views/pos/widgets/pos_header_section.h"

#include <syncdb/database.h>

namespace {

// Ends in "T", so a test appends just the time of day and gets the same text form as the window's
// bounds.
const QString kToday = QStringLiteral("2026-03-05T");

class PosFiguresTest : public PosScreenTest {
protected:
    // Shared by ledger() and customerTx(), so ids count on across both. A test that calls only
    // ledger() gets le-1, le-2 and so on in call order, which the later updates by id depend on.
    int n = 0;
    // One time fills occurred_at, created_at and updated_at, and deleted_at too when the row is to
    // count as soft deleted; otherwise deleted_at is NULL.
    void ledger(const QString &wallet, const QString &kind, const QString &direction, double amount, const QString &at,
                const QString &user = kUser, const QString &org = kOrg, bool deleted = false)
    {
        exec("INSERT INTO ledger_entries (id, organization_id, wallet_kind, kind, direction, amount, occurred_at, user_id, "
             "deleted_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("le-%1").arg(++n), org, wallet, kind, direction, amount, at, user,
              deleted ? QVariant(at) : QVariant(), at, at});
    }
    // The amount and discount are stored unsigned. The type decides the sign when the receivables
    // are summed.
    void customerTx(const QString &type, double amount, double discount, const QString &at, const QString &employee = kUser,
                    bool deleted = false)
    {
        exec("INSERT INTO customer_transactions (id, organization_id, transaction_type, amount, discount, created_at, "
             "employee_id, deleted_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("ct-%1").arg(++n), kOrg, type, amount, discount, at, employee, deleted ? QVariant(at) : QVariant(), at});
    }
    // The caller picks the id, because other orders name it as their parent. With no parent given
    // the column is NULL.
    void order(const QString &id, const QString &type, double total, const QString &at, const QString &status = "completed",
               const QVariant &parent = QVariant(), const QString &employee = kUser)
    {
        exec("INSERT INTO orders (id, organization_id, type, status, total, parent_id, created_at, employee_id, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, type, status, total, parent, at, employee, at});
    }
    // Built from a written-out date, not from the stepping clock, so the window stays the same
    // however long a test runs.
    static PosFinancialSummaryService::Window today()
    {
        return PosFinancialSummaryService::todayWindow(QDateTime(QDate(2026, 3, 5), QTime(15, 0)));
    }
    // Builds a new service for each call, so a result cannot lean on anything an earlier service
    // object held.
    PosFinancialSummaryService::Summary summary(const OwnFiguresScope &scope = OwnFiguresScope::unrestricted())
    {
        return awaitTask(PosFinancialSummaryService().loadSummary(kOrg, scope, today()));
    }
    PosFinancialSummaryService::Matrix matrix(const OwnFiguresScope &scope = OwnFiguresScope::unrestricted())
    {
        return awaitTask(PosFinancialSummaryService().loadMatrix(kOrg, scope, today()));
    }
};

} // namespace

TEST_F(PosFiguresTest, TodaysWindowAndSignedSums)
{
    // The window runs from midnight to the next midnight, as text in the same form as the stored
    // times. The last day of the year has to roll over to 1 January of the next.
    EXPECT_EQ(today().start, "2026-03-05T00:00:00.000");
    EXPECT_EQ(today().end, "2026-03-06T00:00:00.000");
    EXPECT_EQ(PosFinancialSummaryService::todayWindow(QDateTime(QDate(2026, 12, 31), QTime(23, 59))).end, "2027-01-01T00:00:00.000");
    // Exactly at the start, so it counts. The two rows after it lie one millisecond before the
    // window and exactly at its end, and both must stay out.
    ledger("cash", "sale", "in", 100, "2026-03-05T00:00:00.000");
    ledger("cash", "sale", "in", 999, "2026-03-04T23:59:59.999"); // yesterday
    ledger("cash", "sale", "in", 999, "2026-03-06T00:00:00.000"); // tomorrow
    ledger("cash", "expense", "out", 30, kToday + "10:00:00.000");
    ledger("bank", "sale", "in", 1250, kToday + "11:00:00.000");
    ledger("bank", "sale", "in", 500, kToday + "11:00:00.000", "user-2");
    // Two rows of 777 that must add nothing: one belongs to another organization, the other is
    // soft deleted.
    ledger("bank", "sale", "in", 777, kToday + "11:00:00.000", kUser, kOtherOrg);
    ledger("cash", "sale", "in", 777, kToday + "11:00:00.000", kUser, kOrg, true);
    customerTx("debit", 100, 5, kToday + "09:00:00.000");              // +95
    customerTx("credit", 100, 5, kToday + "09:30:00.000");             // -105
    customerTx("debit", 200, 0, kToday + "09:30:00.000", "user-2");    // another user's
    customerTx("debit", 50, 0, kToday + "09:30:00.000", kUser, true);  // deleted
    // Cash is 100 - 30 = 70 and bank is 1250 + 500 = 1750. A debit adds its amount less the
    // discount (100 - 5 = 95), while a credit takes off the amount plus the discount (100 + 5 =
    // 105), so receivables are 95 - 105 + 200 = 190.
    const auto all = summary();
    EXPECT_MONEY(all.cash, 70);
    EXPECT_MONEY(all.bank, 1750);
    EXPECT_MONEY(all.receivables, 190);
    // Restricted to one user, the 500 in the bank and the debit of 200 fall away, leaving 1250 and
    // 95 - 105 = -10. A negative receivable is a valid result and is not raised to zero.
    const auto own = summary(OwnFiguresScope::current(false, kUser));
    EXPECT_MONEY(own.bank, 1250);
    EXPECT_MONEY(own.receivables, -10);
}

TEST_F(PosFiguresTest, MatrixSumsByWalletAndCredit)
{
    // Each pair of opposite movements ends in one cell: sales less returns (100 - 30 = 70),
    // collections in less out (50 - 20 = 30), supplier payments less supplier returns (40 - 15 =
    // 25).
    ledger("cash", "sale", "in", 100, kToday + "08:00:00.000");
    ledger("cash", "sale_return", "out", 30, kToday + "08:10:00.000");
    ledger("bank", "debt_collection", "in", 50, kToday + "08:20:00.000");
    ledger("bank", "debt_collection", "out", 20, kToday + "08:30:00.000");
    ledger("cash", "supplier_payment", "out", 40, kToday + "08:40:00.000");
    ledger("cash", "supplier_return", "in", 15, kToday + "08:50:00.000");
    ledger("cash", "expense", "out", 12, kToday + "09:00:00.000");
    ledger("wallet", "sale", "in", 500, kToday + "09:00:00.000"); // another wallet kind: no figure
    ledger("bank", "sale", "in", 60, kToday + "09:00:00.000", "user-2");
    order("o1", "purchase", 80, kToday + "10:00:00.000");
    order("o2", "purchase", 0.005, kToday + "10:00:00.000");                 // not above the tolerance
    order("o3", "purchase", 500, kToday + "10:00:00.000", "cancelled");
    order("o4", "purchase", 300, kToday + "10:00:00.000", "completed", "o1"); // its parent is here
    // A child order is left out only when its parent is in the database. With the parent missing,
    // the order stands for itself and its 25 counts.
    order("o5", "purchase", 25, kToday + "10:00:00.000", "completed", "gone"); // the parent is not
    // The type is in capitals here and in small letters in the table test below; both must reach
    // the return figure.
    order("o6", "RETURN", 40, kToday + "10:00:00.000");
    order("o7", "purchase", 900, "2026-03-04T10:00:00.000");
    order("o8", "purchase", 70, kToday + "10:00:00.000", "completed", QVariant(), "user-2");
    const auto m = matrix();
    EXPECT_MONEY(m.cash.sales, 70);
    EXPECT_MONEY(m.bank.collections, 30);
    EXPECT_MONEY(m.cash.supplierPayments, 25);
    EXPECT_MONEY(m.cash.expenses, 12);
    EXPECT_MONEY(m.bank.sales, 60);
    // 80 (o1) + 25 (o5) + 70 (o8) = 175. Left out are o2 for its size, o3 as cancelled, o4 for its
    // parent and o7 as yesterday's.
    EXPECT_MONEY(m.creditSale, 175);
    EXPECT_MONEY(m.creditReturn, 40);
    // Without user-2's rows the bank sale of 60 goes and credit sales drop by o8's 70, from 175 to
    // 105.
    const auto own = matrix(OwnFiguresScope::current(false, kUser));
    EXPECT_MONEY(own.bank.sales, 0);
    EXPECT_MONEY(own.creditSale, 105);
}

namespace {

// Builds one line of a downloaded batch. Each op carries checksum 1, so the checksums of a batch
// add up to its number of ops.
nlohmann::ordered_json downloadedOp(int opId, const char *op, const char *type, const QString &id, nlohmann::ordered_json data)
{
    nlohmann::ordered_json line{{"op_id", std::to_string(opId)}, {"op", op}, {"object_type", type}, {"object_id", id.toStdString()},
                                {"checksum", 1}};
    // A removal has no row to send, so its line carries no "data" key at all instead of a null
    // one.
    if (!data.is_null())
        line["data"] = std::move(data);
    return line;
}

// Stages a batch in the bucket, then applies a checkpoint over it; the order matters, since the
// checkpoint covers ops that must already be staged. The total counts all ops the bucket has
// received so far, not those of this batch: the first call below passes 3, the second brings two
// more ops and passes 5.
QCoro::Task<syncdb::ApplyResult> download(int lastOpId, std::vector<nlohmann::ordered_json> ops, int total)
{
    nlohmann::ordered_json line{{"bucket", "org"}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", ops}};
    co_await PowerSyncManager::db().stageData(line);
    syncdb::Checkpoint checkpoint;
    checkpoint.lastOpId = lastOpId;
    checkpoint.buckets.push_back({QStringLiteral("org"), 3, quint32(total), total});
    co_return co_await PowerSyncManager::db().applyCheckpoint(checkpoint);
}

} // namespace

// Today's figures read from the day totals the database keeps equal the sums over the rows, for all
// staff and for restricted staff (by user and by employee record), after inserts, edits of every
// figure's column, soft deletes and their undoing, deletes and a downloaded batch.
TEST_F(PosFiguresTest, KeptDayTotalsEqualTheSumsOverTheRows)
{
    PosFinancialSummaryService service;
    // The kept totals hold whole days, so a window maps to a day only if it runs from one midnight
    // to the next. One that starts at 01:00 or spans two days gives nothing.
    ASSERT_EQ(PosFinancialSummaryService::_keptDay(today()), std::optional<QString>("2026-03-05"));
    EXPECT_FALSE(PosFinancialSummaryService::_keptDay({"2026-03-05T01:00:00.000", "2026-03-06T00:00:00.000"}));
    EXPECT_FALSE(PosFinancialSummaryService::_keptDay({"2026-03-05T00:00:00.000", "2026-03-07T00:00:00.000"}));
    // Ties emp-1 to the cashier's user, so a transaction recorded under either id has to count as
    // that user's own.
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-1', ?, ?)", {kOrg, kUser});
    // Loads each figure twice, through the public call and through the sum over the rows, for all
    // staff and for two single users. The comparison is exact, with no money tolerance, so a kept
    // total may not drift through repeated adding and taking away. The step name tells which
    // change broke it.
    const auto check = [&](const char *step) {
        const OwnFiguresScope scopes[] = {OwnFiguresScope::unrestricted(), OwnFiguresScope::current(false, kUser),
                                          OwnFiguresScope::current(false, QStringLiteral("user-2"))};
        for (const OwnFiguresScope &scope : scopes) {
            const auto kept = awaitTask(service.loadSummary(kOrg, scope, today()));
            const auto rows = awaitTask(service._loadSummaryFromRows(kOrg, scope, today()));
            EXPECT_EQ(kept.bank, rows.bank) << step;
            EXPECT_EQ(kept.cash, rows.cash) << step;
            EXPECT_EQ(kept.receivables, rows.receivables) << step;
            const auto keptMatrix = awaitTask(service.loadMatrix(kOrg, scope, today()));
            const auto rowsMatrix = awaitTask(service._loadMatrixFromRows(kOrg, scope, today()));
            EXPECT_TRUE(keptMatrix.bank == rowsMatrix.bank) << step;
            EXPECT_TRUE(keptMatrix.cash == rowsMatrix.cash) << step;
        }
    };
    const char *kinds[] = {"sale", "sale_return", "debt_collection", "supplier_payment", "supplier_return", "expense"};
    // Times are compared as text. A space sorts before "T", so "2026-03-06 05:00:00" still lies
    // below the window's end, and a bare "2026-03-05" is shorter than the start and sorts before
    // it. The kept totals must put such rows on the same day as the row query does.
    const QString times[] = {kToday + "00:00:00.000", kToday + "10:15:00.000", kToday + "23:59:59.999",
                             "2026-03-06 05:00:00",          // before the next day's "T": still 5 March
                             "2026-03-05",                   // before today's midnight: 4 March
                             kToday + "12:00:00.000Z", "2026-03-04T23:59:59.999", "2026-03-06T00:00:00.000"};
    // The different moduli mix wallet, kind, direction, time and user. Row i gets the id le-(i+1):
    // i = 1 is le-2, a cash sale_return "in" of 11.47 at 10:15 by the cashier; i = 5 is a "wallet"
    // row.
    for (int i = 0; i < 48; ++i)
        ledger(i % 5 ? (i % 2 ? "cash" : "bank") : "wallet", kinds[i % 6], i % 3 ? "in" : "out", 10.1 + i * 1.37,
               times[i % 8], i % 4 ? kUser : QStringLiteral("user-2"));
    ledger("cash", "sale", "in", 5, kToday + "10:00:00.000", kUser, kOtherOrg);
    // The cashier by user id, the cashier by employee record, another user, and nobody; the empty
    // entry is stored as NULL.
    const QStringList employees{kUser, "emp-1", "user-2", QString()};
    // Amounts and discounts go in as text, and every fourth discount is NULL, so the totals must
    // read both forms as the row sums do. For i = 1 this is a debit of 5.35 less 0.25, by emp-1 at
    // 10:15.
    for (int i = 0; i < 24; ++i)
        exec("INSERT INTO customer_transactions (id, organization_id, transaction_type, amount, discount, created_at, employee_id) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("ctx-%1").arg(i), kOrg, i % 3 ? "debit" : "credit", QString::number(3.3 + i * 2.05, 'f', 2),
              i % 4 ? QVariant(QStringLiteral("0.25")) : QVariant(), times[i % 8],
              employees[i % 4].isEmpty() ? QVariant() : QVariant(employees[i % 4])});
    check("inserted");
    // Guards against an empty success: if no totals were kept, or all figures were zero, the
    // comparisons above would prove little.
    EXPECT_GT(count("ledger_day_totals"), 0);
    EXPECT_GT(count("customer_transaction_day_totals"), 0);
    EXPECT_NE(awaitTask(service.loadSummary(kOrg, OwnFiguresScope::unrestricted(), today())).cash, 0);

    // le-2 lies inside today and le-7 on the day before, so the change of amount has to reach two
    // different day totals.
    exec("UPDATE ledger_entries SET amount = amount * 3 WHERE id IN ('le-2', 'le-7')");
    // Moves le-3 out of today, and the next line moves le-5 from the day before into it. Each move
    // must take the amount off one day and add it to the other.
    exec("UPDATE ledger_entries SET occurred_at = '2026-03-04T10:00:00.000' WHERE id = 'le-3'");
    exec("UPDATE ledger_entries SET occurred_at = ? WHERE id = 'le-5'", {kToday + "09:00:00.000"});
    exec("UPDATE ledger_entries SET wallet_kind = 'cash', kind = 'expense', direction = 'out' WHERE id = 'le-10'");
    exec("UPDATE ledger_entries SET user_id = 'user-2' WHERE id = 'le-11'");
    // Changes a column that feeds no figure, so the totals must stay as they are.
    exec("UPDATE ledger_entries SET description = 'noted' WHERE id = 'le-12'");
    exec("UPDATE customer_transactions SET amount = '99.95', discount = NULL WHERE id = 'ctx-1'");
    exec("UPDATE customer_transactions SET transaction_type = 'credit', employee_id = 'emp-1' WHERE id = 'ctx-2'");
    check("edited");

    // A soft delete must take the amount off the totals just as a real one does. The time written
    // here is only a mark; the row's own occurred_at decides its day.
    exec("UPDATE ledger_entries SET deleted_at = ? WHERE id IN ('le-2', 'le-9', 'le-17')", {kToday + "13:00:00.000"});
    exec("UPDATE customer_transactions SET deleted_at = ? WHERE id IN ('ctx-1', 'ctx-4')", {kToday + "13:00:00.000"});
    check("soft deleted");
    // Only le-9 and ctx-4 come back; le-2, le-17 and ctx-1 stay deleted, so the totals must tell
    // the rows of one step apart.
    exec("UPDATE ledger_entries SET deleted_at = NULL WHERE id = 'le-9'");
    exec("UPDATE customer_transactions SET deleted_at = NULL WHERE id = 'ctx-4'");
    check("restored");
    exec("DELETE FROM ledger_entries WHERE id IN ('le-7', 'le-18')");
    exec("DELETE FROM customer_transactions WHERE id = 'ctx-5'");
    check("deleted");

    // ps_crud is PowerSync's queue of local writes waiting for upload, and a checkpoint is not
    // applied while writes wait there. Emptying it lets the downloads below report Applied.
    exec("DELETE FROM ps_crud");
    const auto ledgerRow = [&](double amount, const char *wallet) {
        return nlohmann::ordered_json{{"organization_id", kOrg.toStdString()}, {"occurred_at", (kToday + "14:00:00.000").toStdString()},
                                      {"kind", "sale"}, {"wallet_kind", wallet}, {"direction", "in"}, {"amount", amount},
                                      {"user_id", kUser.toStdString()}};
    };
    // A debit worth 40.10 - 1.05 = 39.05 under the employee record, so it must also show up in the
    // cashier's own receivables.
    nlohmann::ordered_json customer{{"organization_id", kOrg.toStdString()}, {"transaction_type", "debit"}, {"amount", "40.10"},
                                    {"discount", "1.05"}, {"created_at", (kToday + "14:00:00.000").toStdString()},
                                    {"employee_id", "emp-1"}};
    ASSERT_EQ(awaitTask(download(3, {downloadedOp(1, "PUT", "ledger_entries", "dl-1", ledgerRow(250.25, "cash")),
                                     downloadedOp(2, "PUT", "ledger_entries", "dl-2", ledgerRow(80.8, "bank")),
                                     downloadedOp(3, "PUT", "customer_transactions", "dl-3", customer)},
                                    3)),
              syncdb::ApplyResult::Applied);
    check("downloaded");
    // dl-1 arrives again with another wallet and amount: its 250.25 must leave cash and 12.5 enter
    // bank. dl-2 is removed, which takes 80.8 off bank. Totals that merely added each arrival
    // would count dl-1 twice.
    ASSERT_EQ(awaitTask(download(5, {downloadedOp(4, "PUT", "ledger_entries", "dl-1", ledgerRow(12.5, "bank")),
                                     downloadedOp(5, "REMOVE", "ledger_entries", "dl-2", nullptr)},
                                    5)),
              syncdb::ApplyResult::Applied);
    EXPECT_EQ(count("ledger_entries", "id = 'dl-2'"), 0);
    check("downloaded again");
}

TEST_F(PosFiguresTest, NumberFormat)
{
    // Whole numbers show no decimals, others exactly two, rounded (1000.256 gives 1,000.26). The
    // grouping must not count the minus sign: -123456 is "-123,456", with no comma after the sign.
    const std::pair<double, const char *> cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
                                                     {1000.256, "1,000.26"}, {1234.5, "1,234.50"}, {1234567, "1,234,567"},
                                                     {-1500, "-1,500"},  {-123456, "-123,456"},  {-0.5, "-0.50"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(PosHeaderSection::_formatNumber(value), text) << value;
}

TEST_F(PosFiguresTest, HeaderShowsTodaysFiguresAndFollowsTheBus)
{
    LanguageScope english(AppLanguage::English);
    // Replaces the cashier signed in by the fixture, and does so before the screen opens, since
    // the header's parts depend on the permissions.
    signIn("manager", {});
    ledger("bank", "sale", "in", 1250, kToday + "11:00:00.000");
    ledger("cash", "sale", "in", 3400.5, kToday + "11:00:00.000");
    openPos();
    PosHeaderSection *header = screen->header();
    // The figures load after the screen opens, so the first check waits. Once the bank text is
    // there, the tooltip is read at once.
    ASSERT_EVENTUALLY(header->bankText() == "1,250");
    EXPECT_EQ(header->financeTooltip(), "Financial record\nBank: 1,250 · Cash: 3,400.50 · Receivables: 0");
    EXPECT_EQ(child<QWidget>("pos_header_finance")->toolTip(), header->financeTooltip());
    EXPECT_NE(child("pos_header_variance"), nullptr); // a manager holds "cashbox_variance"
    EXPECT_EQ(child("pos_header_finance")->width(), 44);
    ledger("cash", "sale", "in", 100, kToday + "12:00:00.000");
    ASSERT_EVENTUALLY(header->cashText() == "3,500.50"); // the live count query
    // The row above has already brought cash to 3,400.50 + 100. A notice on the bus with no new
    // row must leave that text unchanged, not add to it or clear it.
    FinancialSummaryBus::notifyChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(header->cashText(), "3,500.50");
}

TEST_F(PosFiguresTest, HeaderMenuEntriesFollowTheTabs)
{
    LanguageScope english(AppLanguage::English);
    openPos();
    PosHeaderSection *header = screen->header();
    EXPECT_TRUE(header->menuActions().isEmpty());
    EXPECT_FALSE(child("pos_header_actions")->isVisibleTo(screen));
    EXPECT_EQ(child("pos_header_variance"), nullptr); // the cashier lacks "cashbox_variance"
    field("pos_box")->setText("1");
    // Setting the text alone is not relied on to update the menu; the tab change is called by
    // hand, and the entries appear once the tab holds a box count.
    screen->_onTabChanged(0);
    QStringList labels;
    for (const _PosMenuAction &a : header->menuActions())
        labels << a.label;
    EXPECT_EQ(labels, (QStringList{"Copy tab to another", "Delete current tab", "Delete all data"}));
    EXPECT_TRUE(child("pos_header_actions")->isVisibleTo(screen));
}

TEST_F(PosFiguresTest, MatrixTableForARestrictedCashier)
{
    LanguageScope english(AppLanguage::English);
    // The cashier's own 100 must show and user-2's 900 must not.
    ledger("cash", "sale", "in", 100, kToday + "08:00:00.000");
    ledger("cash", "sale", "in", 900, kToday + "08:00:00.000", "user-2");
    order("o6", "return", 40, kToday + "10:00:00.000");
    openPos();
    QTest::mouseClick(child<QWidget>("pos_header_finance"), Qt::LeftButton);
    DailyFinancialMatrix *m = nullptr;
    // The pointer is assigned inside the condition, so each try looks the dialog up again until it
    // exists and has finished loading.
    ASSERT_EVENTUALLY((m = window.findChild<DailyFinancialMatrix *>()) != nullptr && !m->loading());
    EXPECT_TRUE(child("matrix_restricted_note")->isVisibleTo(m));
    EXPECT_EQ(child<QLabel>("matrix_restricted_note")->text(), "Showing only the movements you recorded");
    EXPECT_EQ(child("matrix_bank_label"), nullptr); // not tappable for a restricted user
    // Row 0 holds the headings and column 0 the row labels; below come bank, cash, credit sales
    // and credit returns.
    EXPECT_EQ(m->cellText(0, 1), "Today's sales");
    EXPECT_EQ(m->cellText(1, 0), "Bank");
    EXPECT_EQ(m->cellText(1, 1), "0.00");
    EXPECT_EQ(m->cellText(2, 1), "100.00");
    EXPECT_EQ(m->cellText(3, 0), "New credit sale");
    // A dash marks a cell that has no figure, as against "0.00" for one whose sum is zero. The
    // return below is shown with the minus sign U+2212, not the hyphen, so a search for "-40.00"
    // would not find it.
    EXPECT_EQ(m->cellText(3, 2), "—");
    EXPECT_EQ(m->cellText(4, 1), "−40.00");
    // The open table follows the database: 100 + 5 = 105.00 without being reopened.
    ledger("cash", "sale", "in", 5, kToday + "09:00:00.000");
    ASSERT_EVENTUALLY(m->cellText(2, 1) == "105.00");
    QTest::mouseClick(child<QWidget>("matrix_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<DailyFinancialMatrix *>() == nullptr);
}

TEST_F(PosFiguresTest, MatrixBankLabelOpensTodaysBankBalancesForAManager)
{
    signIn("manager", {});
    openPos();
    // Started detached so that the test can go on and click while the dialog is open.
    startDetached(showDailyFinancialMatrix(screen));
    ASSERT_EVENTUALLY(child("matrix_bank_label") != nullptr);
    EXPECT_FALSE(child("matrix_restricted_note")->isVisibleTo(window.findChild<DailyFinancialMatrix *>()));
    // A live reload may rebuild the label under the click: tap the current one until the dialog shows.
    ASSERT_EVENTUALLY([&] {
        // Checked before the tap, so that once the dialog is open no further click lands on the
        // label behind it. The lambda runs anew on each try and fetches the label again, as an
        // earlier pointer may be gone after a rebuild.
        if (child("bank_balances_dialog") != nullptr)
            return true;
        if (QWidget *label = child<QWidget>("matrix_bank_label"); label && label->isVisible())
            QTest::mouseClick(label, Qt::LeftButton);
        return child("bank_balances_dialog") != nullptr;
    }());
}
