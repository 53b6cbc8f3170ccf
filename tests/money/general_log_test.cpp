// The general log: its queries and running balance, the screen's filters and loads, the export texts
// and the movement detail with its source documents.

#include "support/language_switch.h"
#include "cashbox_screens_fixture.h"

#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "services/money/general_log_queries.h"
#include "views/financial_department/screens/general_log/general_log_export.h"
#include "views/financial_department/screens/general_log/general_log_screen.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/reports/widgets/report_export_busy.h"
#include "views/reports/widgets/report_export_menu_button.h"

#include <QCoroTimer>
#include <QListView>
#include <QMenu>
#include <QPushButton>

namespace {
using W = GeneralLogQueries::Wallet;

// Writes the row directly, without the ledger service, so tests can store what that service might
// refuse, such as a null time or an odd direction. The created text fills both created_at and
// updated_at, and the row is never a reversal.
void entry(const QString &id, const QString &wallet, const QString &direction, double amount, const QVariant &at,
           const QVariant &bankId = QVariant(), const QString &org = "org-1", const QString &created = "2025-01-01T00:00:00.000",
           const QVariant &sourceType = QVariant(), const QVariant &sourceId = QVariant(), const QString &kind = "sale")
{
    LocalDbQueries::exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, direction, amount, "
                         "user_id, source_type, source_id, is_reversal, created_at, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'user-1', ?, ?, 0, ?, ?)",
                         {id, org, at, kind, wallet, bankId, direction, amount, sourceType, sourceId, created, created});
}

// Callers pass the upper bound as the midnight after the last day: March is 2025-03-01 to
// 2025-04-01.
GeneralLogQueries::Filter cashFilter(std::optional<QDateTime> from = std::nullopt, std::optional<QDateTime> to = std::nullopt)
{
    return GeneralLogQueries::Filter{"org-1", W::cash, QString(), from, to};
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}
} // namespace

class GeneralLogQueriesTest : public MoneyTest {};

// Rows before the range give 1000 − 100 = 900. The listed ones then lead to 950, 970 and 940, and
// the list returns them newest first. The two tied rows need the id as last sort key, or their
// balances could swap between runs.
TEST_F(GeneralLogQueriesTest, RunningBalanceCountsRowsBeforeTheRangeAndBreaksTiesById)
{
    entry("a-open", "cash", "in", 1000, QVariant());                       // no time: sorts first, counts
    entry("b-old", "cash", "out", 100, "2025-02-10T09:00:00.000");         // before the range
    entry("c-tie", "cash", "in", 50, "2025-03-05T10:00:00.000");
    entry("d-tie", "cash", "in", 20, "2025-03-05T10:00:00.000");           // same time and created: id orders
    entry("e-odd", "cash", "hold", 30, "2025-03-06T10:00:00.000");         // neither in nor out: outgoing
    entry("f-later", "cash", "in", 999, "2025-04-02T10:00:00.000");        // after the range: not counted
    entry("g-bank", "bank", "in", 77, "2025-03-05T11:00:00.000", "bank-1"); // another wallet
    entry("h-other", "cash", "in", 5, "2025-03-05T11:00:00.000", QVariant(), "org-2");

    const syncdb::Rows rows = awaitTask(GeneralLogQueries::list(cashFilter(at(2025, 3, 1), at(2025, 4, 1))));
    QStringList ids;
    QList<double> after;
    for (const auto &r : rows) {
        ids << r.value("id").toString();
        after << r.value("balance_after").toDouble();
    }
    EXPECT_EQ(ids, (QStringList{"e-odd", "d-tie", "c-tie"}));
    ASSERT_EQ(after.size(), 3);
    EXPECT_MONEY(after[0], 940); // 1000 − 100 + 50 + 20 − 30
    EXPECT_MONEY(after[1], 970);
    EXPECT_MONEY(after[2], 950); // the oldest listed row: every earlier row plus its own

    // Totals cover the range alone: 50 + 20 in, and the 30 of the odd direction out. The opening
    // 1000 affects the balances but not these sums.
    auto totals = awaitTask(GeneralLogQueries::totals(cashFilter(at(2025, 3, 1), at(2025, 4, 1))));
    EXPECT_MONEY(totals.inSum, 70);
    EXPECT_MONEY(totals.outSum, 30);

    // Without a wallet there are no balances; every bank with a movement in the range gets a chip.
    exec("INSERT INTO banks (id, title, created_at, updated_at) VALUES ('bank-1', 'Arab Bank', '', '')");
    const syncdb::Rows all = awaitTask(GeneralLogQueries::list({"org-1", W::all, {}, at(2025, 3, 1), at(2025, 4, 1)}));
    // The three cash rows and the bank row. The row without a time falls outside a bounded range,
    // although it counts towards the cash balance.
    EXPECT_EQ(all.size(), 4);
    for (const auto &r : all)
        EXPECT_TRUE(r.value("balance_after").isNull());
    const auto banks = awaitTask(GeneralLogQueries::bankOptions({"org-1", W::all, {}, at(2025, 3, 1), at(2025, 4, 1)}));
    ASSERT_EQ(banks.size(), 1);
    EXPECT_EQ(banks[0].bankTitle, "Arab Bank");
    // Bank options come from the movements in the range, so an existing bank without any in May is
    // not offered.
    EXPECT_TRUE(awaitTask(GeneralLogQueries::bankOptions({"org-1", W::all, {}, at(2025, 5, 1), at(2025, 6, 1)})).isEmpty());
}

TEST_F(GeneralLogQueriesTest, ListStopsAtTheNewestFiveThousandWhileTotalsCoverAll)
{
    // One transaction spares a commit for each of the 5003 rows. The lambda captures nothing, so
    // its coroutine does not depend on the lambda object staying alive.
    awaitTask(PowerSyncManager::db().writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        for (int i = 0; i < 5003; ++i) {
            // Row i lies i minutes after the start of 2025, so the zero-padded ids and the times
            // sort alike and r05002 is the newest.
            const QString when = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 60).toString("yyyy-MM-ddTHH:mm:ss.zzz");
            const QVariantList params{QString::asprintf("r%05d", i), when};
            co_await tx.execute("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                                "is_reversal, created_at, updated_at) VALUES (?, 'org-1', ?, 'sale', 'cash', 'in', 1, 0, '', '')",
                                params);
        }
    }));
    const syncdb::Rows rows = awaitTask(GeneralLogQueries::list(cashFilter()));
    ASSERT_EQ(rows.size(), GeneralLogQueries::kListLimit);
    EXPECT_EQ(rows.first().value("id").toString(), "r05002");
    EXPECT_MONEY(rows.first().value("balance_after").toDouble(), 5003);
    // Every row adds 1, so a balance equals the row's position. With 5000 of 5003 rows listed, the
    // oldest shown is the fourth, and its balance must include the three that were cut off.
    EXPECT_MONEY(rows.last().value("balance_after").toDouble(), 4);
    EXPECT_MONEY(awaitTask(GeneralLogQueries::totals(cashFilter())).inSum, 5003);
}

TEST(GeneralLogRanges, ARowWithoutABalanceSaysWhereItsWalletsBalanceIsShown)
{
    LanguageSwitches languages;
    // The language is chosen before the cells are built because the tooltip is compared as English
    // text.
    switchLanguage("en");
    _LogEntry all;
    all.direction = "in";
    all.amount = 5;
    // The balance is the last cell of the row. An entry without one shows a dash and explains why.
    const TableRow without = _ledgerRowCells(all);
    EXPECT_EQ(without.last().value("value").toString(), "-");
    EXPECT_EQ(without.last().value("tooltip").toString(),
              "A balance belongs to one wallet: choose the cash box or a bank to see the balance after each movement");
    _LogEntry cash = all;
    cash.balanceAfter = 12.5;
    const TableRow with = _ledgerRowCells(cash);
    EXPECT_EQ(with.last().value("value").toString(), "12.50 ₪");
    // The tooltip key has to be absent, not merely empty, once there is a balance.
    EXPECT_FALSE(with.last().contains("tooltip"));
}

TEST(GeneralLogRanges, PresetBounds)
{
    const QDateTime now(QDate(2026, 3, 3), QTime(15, 20));
    const _DateRange week = _DateRange::week(now);
    // The week is seven days including today: 25 to 28 February and 1 to 3 March. Its upper bound
    // is the next midnight, so all of today is covered.
    EXPECT_EQ(week.from, at(2026, 2, 25));
    EXPECT_EQ(week.to, at(2026, 3, 4));
    EXPECT_EQ(_DateRange::today(now).from, at(2026, 3, 3));
    // On 31 December the next midnight lies in another year, so the bound must come from date
    // arithmetic and not from raising the day or month number.
    EXPECT_EQ(_DateRange::month(QDateTime(QDate(2026, 12, 31), QTime(23, 0))).to, at(2027, 1, 1));
    EXPECT_EQ(_DateRange::month(now).from, at(2026, 3, 1));
    // Both chosen days are included. The bound moves to the following midnight; otherwise a single
    // day would be an empty range.
    const _DateRange oneDay = _DateRange::custom(QDate(2026, 3, 3), QDate(2026, 3, 3));
    EXPECT_EQ(oneDay.to, at(2026, 3, 4));
    // This is the same text shape as the stored occurred_at values, in which text order is also
    // time order.
    EXPECT_EQ(GeneralLogQueries::isoText(week.from), "2026-02-25T00:00:00.000");
}

TEST(GeneralLogExportTexts, RowsTotalsAndTitles)
{
    GeneralLogExportRow in{QDateTime(QDate(2026, 12, 5), QTime(9, 5)), "كاش", "بيع", "Sale", true, 12.5, 100, 112.5};
    // An outgoing amount that rounds to zero, in a row with no balances. It must print as 0.00
    // without a minus, and the missing balances as dashes.
    GeneralLogExportRow tiny{QDateTime(QDate(2026, 12, 5), QTime(10, 0)), "Arab Bank", "مصروف", "", false, 0.004, std::nullopt, std::nullopt};
    const QList<QStringList> rows = GeneralLogExport::rows({in, tiny});
    EXPECT_EQ(rows[0], (QStringList{"2026-12-05 09:05", "كاش", "بيع", "Sale", "+12.50", "100.00", "112.50"}));
    EXPECT_EQ(rows[1][4], "0.00");
    EXPECT_EQ(rows[1][5], "-");
    // Exports use the plain hyphen as minus, while the screen uses the character U+2212.
    EXPECT_EQ(GeneralLogExport::_signed(-3), "-3.00");

    const QList<QStringList> zero = GeneralLogExport::withTotals(GeneralLogExport::headers(), {}, 0, 0);
    // Without data there are still four rows: a blank separator, then in, out and net. With
    // several columns the label goes into the first cell and the amount into the last.
    ASSERT_EQ(zero.size(), 4);
    EXPECT_EQ(zero[0], QStringList(7, QString()));
    EXPECT_EQ(zero[1].first(), "الداخل");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(zero[i].last(), "0.00");
    // With one column there is no separate cell for the amount, so label and amount share it. The
    // net is 10 − 25 = −15.
    const QList<QStringList> one = GeneralLogExport::withTotals({"Description"}, {{"Sale"}}, 10, 25);
    EXPECT_EQ(one, (QList<QStringList>{{"Sale"}, {""}, {"الداخل: +10.00"}, {"الخارج: -25.00"}, {"الصافي: -15.00"}}));
    // Without headers there is nowhere to put totals, and the rows come back unchanged.
    EXPECT_EQ(GeneralLogExport::withTotals({}, {{"x"}}, 1, 1), (QList<QStringList>{{"x"}}));

    EXPECT_EQ(GeneralLogExport::documentTitle(std::nullopt, std::nullopt, std::nullopt), "حركة الصندوق");
    // The title shows the last day covered, one day before the exclusive bound: 12-20 prints as
    // 12-19.
    EXPECT_EQ(GeneralLogExport::documentTitle(at(2026, 12, 1), at(2026, 12, 20), QString("كاش")),
              "حركة الصندوق — كاش — 2026-12-01 → 2026-12-19");
    // A null wallet name is left out like a missing one, separator included.
    EXPECT_EQ(GeneralLogExport::documentTitle(at(2026, 12, 1), at(2026, 12, 20), QString()), "حركة الصندوق — 2026-12-01 → 2026-12-19");
}

class GeneralLogScreenTest : public CashboxScreensTest {
protected:
    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        // With the clock on 20 March, all four entries below fall into the month shown first. The
        // 0.004 entry is there to test rounding to zero.
        setNow(QDateTime(QDate(2025, 3, 20), QTime(12, 0)));
        exec("INSERT INTO banks (id, title, created_at, updated_at) VALUES ('bank-1', 'Arab Bank', '', '')");
        entry("l1", "cash", "in", 500, "2025-03-02T08:00:00.000");
        entry("l2", "cash", "out", 120, "2025-03-10T09:00:00.000", QVariant(), "org-1", "2025-01-01T00:00:00.000", "Expense", "x1", "expense");
        entry("l3", "bank", "in", 80, "2025-03-11T09:00:00.000", "bank-1");
        entry("l4", "cash", "in", 0.004, "2025-03-12T09:00:00.000");
    }
    // The exporter hook is static and outlives the test, while the lambdas placed in it hold
    // references to test locals. It must be emptied before another test can call it.
    void TearDown() override
    {
        GeneralLogScreen::exporterForTests() = nullptr;
        CashboxScreensTest::TearDown();
    }
    // Pumps events until the first load ends, with a limit on the rounds so that a stuck load
    // fails the expectation instead of hanging.
    GeneralLogScreen *openLog()
    {
        auto *screen = open(new GeneralLogScreen);
        for (int i = 0; i < 2000 && screen->loading(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(2);
        }
        EXPECT_FALSE(screen->loading());
        return screen;
    }
};

TEST_F(GeneralLogScreenTest, LoadsTheMonthWithTotalsTilesAndWalletChips)
{
    window.resize(900, 720); // row tiles below the desktop width
    auto *screen = openLog();
    ASSERT_EQ(screen->entries().size(), 4);
    // 500 + 80 + 0.004 in and 120 out give a net of 460.004, shown as +460.00.
    EXPECT_MONEY(screen->inSum(), 580.004);
    EXPECT_MONEY(screen->outSum(), 120);
    EXPECT_EQ(labelText(&window, "generalLogNet"), "+460.00");
    EXPECT_EQ(labelText(&window, "generalLogOut"), QString(QChar(0x2212)) + "120.00");
    auto *tiles = window.findChild<QListView *>("generalLogTiles");
    ASSERT_NE(tiles, nullptr);
    // The newest entry comes first, so index 0 is the 0.004 one.
    const QModelIndex tiny = tiles->model()->index(0, 0);
    EXPECT_EQ(tiny.data(Qt::UserRole + 4).toString(), "0.00"); // 0.004: no sign
    EXPECT_TRUE(tiny.data(Qt::UserRole + 3).toString().isEmpty()); // no balances for all wallets
    EXPECT_NE(window.findChild<QPushButton *>("generalLogWalletBank_bank-1"), nullptr);
    // The employee without the export right gets no menu.
    EXPECT_EQ(window.findChild<QWidget *>("reportExportMenuButton"), nullptr);

    // A wallet chip empties the list and the totals at once, then loads the cash rows with balances.
    // (A fast reader can finish the new load inside the click; then its rows are there already.)
    window.findChild<QPushButton *>("generalLogWalletCash")->click();
    EXPECT_TRUE((screen->entries().isEmpty() && screen->inSum() == 0) || screen->entries().size() == 3);
    // A changed filter need not raise the loading flag, so the wait that follows looks at the
    // rows.
    EXPECT_FALSE(screen->loading());
    ASSERT_EVENTUALLY(screen->entries().size() == 3);
    // The cash rows alone: 500 − 120 + 0.004. The bank entry of 80 must not count.
    EXPECT_MONEY(*screen->entries().first().balanceAfter, 380.004);
    // The balance before a row is worked back from the one after it: for the oldest, 500 − 500 =
    // 0.
    EXPECT_MONEY(*screen->entries().last().balanceBefore(), 0);
    EXPECT_EQ(screen->_walletTitle(), QString("كاش"));
    const TableRows table = _ledgerTableData(screen->entries());
    // Row 0 holds the column headings, recognizable by a value equal to its label. Entries start
    // at row 1, which puts the expense of 120 at row 2 with 500 − 120 = 380.
    EXPECT_EQ(table[0][5].value("value").toString(), table[0][5].value("label").toString());
    EXPECT_EQ(table[2][4].value("value").toString(), QString(QChar(0x2212)) + "120.00 ₪");
    EXPECT_EQ(table[2][5].value("value").toString(), "380.00 ₪");
}

TEST_F(GeneralLogScreenTest, OnlyTheLatestLoadIsApplied)
{
    auto *screen = openLog();
    // The first load of the old filter is still running when the wallet changes: its result is dropped.
    startDetached(screen->_load(kOrg));
    screen->selectWallet(W::bank, "bank-1");
    ASSERT_EVENTUALLY(!screen->loading());
    ASSERT_EQ(screen->error(), std::nullopt);
    // Waits for the bank's row itself, because the loading flag may already be down while the
    // newer load is running.
    ASSERT_EVENTUALLY(screen->entries().size() == 1);
    // Gives a late result of the older load the chance to arrive. Were it applied, the four
    // entries of all wallets would replace the single one.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(screen->entries().size(), 1);
    EXPECT_EQ(screen->entries().first().id, "l3");
    EXPECT_EQ(screen->_walletTitle(), QString("Arab Bank"));
    // In a range without that bank its chip goes, the filter stays and the list is empty.
    screen->selectPreset(_DatePreset::today);
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_TRUE(screen->entries().isEmpty());
    EXPECT_EQ(screen->_walletTitle(), std::nullopt);
}

TEST_F(GeneralLogScreenTest, ExportFollowsTheRightColumnsAndFormat)
{
    // The right is granted before the screen opens, and the menu is there this time.
    signIn("employee", {"item_reports_export"});
    auto *screen = openLog();
    ASSERT_NE(window.findChild<QWidget *>("reportExportMenuButton"), nullptr);
    struct Call {
        QString format, base, title;
        QStringList headers;
        QList<QStringList> rows;
    };
    QList<Call> calls;
    // Records each call and reports failure for print only. The parameters are taken by value, so
    // the coroutine keeps its own copies.
    GeneralLogScreen::exporterForTests() = [&calls](QString format, QString base, QStringList headers, QList<QStringList> rows,
                                                    QString title) -> QCoro::Task<ExportResult> {
        calls << Call{format, base, title, headers, rows};
        co_return ExportResult{format != "print", false, std::nullopt};
    };
    // Sets the column choice directly, without the chooser panel. Index 3 is the description
    // column.
    screen->setExportColumns({GeneralLogExport::headers()[3]});
    awaitTask(screen->_handleExport("pdf"));
    awaitTask(screen->_handleExport("excel"));
    awaitTask(screen->_handleExport("print"));
    awaitTask(screen->_handleExport("csv"));
    // Four formats were asked for but three calls arrive: "csv" never reaches the exporter.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].base, "cash_box_movement");
    EXPECT_EQ(calls[0].headers, QStringList{GeneralLogExport::headers()[3]});
    // Four entries, then the blank row and the three totals rows.
    EXPECT_EQ(calls[0].rows.size(), 4 + 4);
    EXPECT_EQ(calls[0].rows.last(), QStringList{"الصافي: +460.00"});
    // The range ends on the clock's day, 20 March, so the month runs up to today and not to its
    // last day.
    EXPECT_EQ(calls[0].title, "حركة الصندوق — 2025-03-01 → 2025-03-20");
    // The spreadsheet gets no title, whereas pdf and print share one.
    EXPECT_TRUE(calls[1].title.isEmpty());
    EXPECT_EQ(calls[2].title, calls[0].title);
    // A failed print ends in the danger snack bar with the engine's fallback text.
    EXPECT_TRUE(AppSnackBar::currentKey().value_or(QString()).contains("no viewer available"));

    // The right is read again when an export starts: another operator without it exports nothing.
    signIn("employee", {});
    // The menu from the earlier sign-in proves nothing here; the handler itself has to check the
    // right.
    awaitTask(screen->_handleExport("pdf"));
    EXPECT_EQ(calls.size(), 3);
}

TEST_F(GeneralLogScreenTest, PrintAsksForColumnsThenRunsUnderTheOverlay)
{
    // A manager gets the menu with no right listed, unlike the employee above.
    signIn("manager", {});
    openLog();
    auto *button = window.findChild<ReportExportMenuButton *>("reportExportMenuButton");
    ASSERT_NE(button, nullptr);
    QStringList formats;
    QList<QStringList> headers;
    // Keeps the fake export running until the test has looked at the overlay.
    bool release = false;
    GeneralLogScreen::exporterForTests() = [&](QString format, QString, QStringList h, QList<QStringList>, QString) -> QCoro::Task<ExportResult> {
        formats << format;
        headers << h;
        // Sleeps through the event loop, so the window stays responsive. A blocking wait would
        // stop the test from ever setting the flag.
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return ExportResult{true, false, std::nullopt};
    };
    const auto entry = [button](const char *kind) {
        for (QAction *a : button->exportMenu()->actions())
            if (a->objectName() == QLatin1String("reportExport_") + QLatin1String(kind))
                return a;
        // The cast gives both returns the same type, which lambda return deduction requires. A
        // missing entry yields null, and the callers do not check for it.
        return static_cast<QAction *>(nullptr);
    };
    button->click();
    ASSERT_EVENTUALLY(button->exportMenu()->isVisible());
    entry("print")->trigger();
    ASSERT_EVENTUALLY(window.findChild<ReportColumnsPanel *>());
    auto *chooser = window.findChild<ReportColumnsPanel *>();
    const QString dropped = GeneralLogExport::headers().first();
    // The boxes start ticked, so one click removes the first column from the export.
    chooser->box(dropped)->click();
    chooser->findChild<QPushButton *>("reportColumnsConfirm")->click();
    ASSERT_EVENTUALLY(ReportExportBusy::isBusy());
    QWidget *overlay = window.findChild<QWidget *>("reportExportBusyOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // A second click meanwhile does nothing.
    entry("pdf")->trigger();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The first panel has closed and the second click has not opened another.
    EXPECT_EQ(window.findChild<ReportColumnsPanel *>(), nullptr);
    // Ends the loop in the fake exporter. Waiting until the export is no longer busy also keeps
    // that coroutine from using the test's locals after they are gone.
    release = true;
    ASSERT_EVENTUALLY(!ReportExportBusy::isBusy());
    EXPECT_EQ(formats, QStringList{"print"});
    ASSERT_EQ(headers.size(), 1);
    EXPECT_FALSE(headers.first().contains(dropped));
    EXPECT_EQ(headers.first().size(), GeneralLogExport::headers().size() - 1);
}

TEST_F(GeneralLogScreenTest, NoPharmacyNoQuery)
{
    MoneyDb::organizationForTests = [] { return std::optional<QString>(); };
    auto *screen = open(new GeneralLogScreen);
    EXPECT_EQ(labelText(&window, "generalLogNoPharmacy"), "لا توجد صيدلية محددة");
    // A generation of 0 shows that no load was even started, which an empty list alone would not
    // prove.
    EXPECT_EQ(screen->loadGeneration(), 0);
}

// Customers and employees hold only a user id here, so a resolver has to go through users to find
// "Mona" or "Omar". The account holder is set because it becomes part of the wallet label.
class MovementDetailTest : public CashboxScreensTest {
protected:
    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        exec("INSERT INTO banks (id, title, created_at, updated_at) VALUES ('bank-1', 'Arab Bank', '', '')");
        account("acc-1", "bank-1", kOrg, 1, "", 0);
        exec("UPDATE organization_banks SET account_holder = 'Sami' WHERE id = 'acc-1'");
        exec("INSERT INTO users (id, name) VALUES ('u-c', 'Mona'), ('u-e', 'Omar')");
        exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('c1', ?, 'u-c')", {kOrg});
        exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', ?, 'u-e')", {kOrg});
    }
    // Resolves an entry built in memory, with no ledger row behind it. A miss is recorded as a
    // failure, and an empty result is returned so the test can continue.
    static _SourceInfo source(const QString &type, const QString &id, double amount = 10)
    {
        LedgerEntryModel e;
        e.sourceType = type;
        e.sourceId = id;
        e.amount = amount;
        const auto info = awaitTask(_resolveSource(e));
        EXPECT_TRUE(info.has_value()) << type.toStdString();
        return info.value_or(_SourceInfo{});
    }
    // Returns a marker for an absent row, so that it cannot be mistaken for a row with an empty
    // value.
    static QString value(const _SourceInfo &info, const QString &label)
    {
        for (const auto &r : info.rows)
            if (r.label == label)
                return r.value;
        return "<none>";
    }
};

TEST_F(MovementDetailTest, EachResolverReadsItsDocument)
{
    exec("INSERT INTO payments (id, organization_id, amount, discount, payment_type, customer_id, parent_id, order_id, order_request_id, "
         "bond_number, direction, created_at, updated_at) VALUES ('p1', ?, 50, 0.004, 'BANK_TRANSFER', 'c1', 'p0', 'o1', 'r1', 'B-7', "
         "'return', '2025-03-01T10:00:00.000', '2025-03-01T10:00:00.000')",
         {kOrg});
    const _SourceInfo pay = source("Payment", "p1");
    // The direction "return" changes the title from a payment to a returned payment.
    EXPECT_EQ(pay.title, "مردود دفعة");
    // A discount of 0.004 rounds to zero, so its row is left out.
    EXPECT_EQ(value(pay, "الخصم"), "<none>");
    EXPECT_EQ(value(pay, "العميل"), "Mona");
    EXPECT_EQ(value(pay, "رقم السند"), "B-7");
    ASSERT_EQ(pay.actions.size(), 2); // the sales invoice only, though a purchase request is named too
    EXPECT_EQ(pay.actions[0].label, "عرض الدفعة");
    EXPECT_EQ(pay.actions[1].label, "عرض الفاتورة");

    exec("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, counted_by, total_variance, status, created_at, "
         "updated_at) VALUES ('cc1', ?, 1, '2025-03-02T08:30:00.000', 'u-e', -2.5, 'completed', '', '')",
         {kOrg});
    const _SourceInfo count = source("CashboxCount", "cc1");
    // The primary flag selects the title for an opening count; the sheet test below uses 0 and
    // gets the ordinary one.
    EXPECT_EQ(count.title, "الجرد الافتتاحي");
    EXPECT_EQ(value(count, "تاريخ الجرد"), "2025-03-02 08:30");
    EXPECT_EQ(value(count, "بواسطة"), "Omar");

    // A transfer is described by its two ledger legs, which share a source id: the outgoing leg
    // gives "from" and the incoming one "to".
    entry("t-out", "cash", "out", 40, "2025-03-03T10:00:00.000", QVariant(), kOrg, "", "WalletTransfer", "wt1");
    exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, organization_bank_id, direction, "
         "amount, source_type, source_id, is_reversal, created_at, updated_at) VALUES ('t-in', ?, '2025-03-03T10:00:00.000', "
         "'transfer_in', 'bank', 'bank-1', 'acc-1', 'in', 40, 'WalletTransfer', 'wt1', 0, '', '')",
         {kOrg});
    // This leg has the same source id but belongs to another organization, so it must not replace
    // the bank found for "to".
    entry("t-foreign", "bank", "in", 40, "2025-03-03T10:00:00.000", "bank-9", "org-2", "", "WalletTransfer", "wt1");
    const _SourceInfo transfer = source("WalletTransfer", "wt1", 40);
    EXPECT_EQ(value(transfer, "من"), "💵 كاش");
    EXPECT_EQ(value(transfer, "إلى"), "🏦 Arab Bank — Sami");
    // Any value in deleted_at marks a leg as deleted. With both gone, nothing is left to describe
    // the transfer.
    exec("UPDATE ledger_entries SET deleted_at = 'x' WHERE source_id = 'wt1'");
    LedgerEntryModel legs;
    legs.sourceType = "WalletTransfer";
    legs.sourceId = "wt1";
    EXPECT_FALSE(awaitTask(_resolveSource(legs)).has_value());

    exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, created_at, updated_at) "
         "VALUES ('ln1', ?, NULL, 1000, 600, 'soon', '', '')",
         {kOrg});
    // A missing lender becomes a dash, and a date that cannot be parsed is shown as stored.
    const _SourceInfo loan = source("Loan", "ln1");
    EXPECT_EQ(value(loan, "الجهة المُقرِضة"), "—");
    EXPECT_EQ(value(loan, "تاريخ القرض"), "soon");

    exec("INSERT INTO organization_partners (id, organization_id, name, created_at, updated_at) VALUES ('op1', ?, 'Hadi', '', '')", {kOrg});
    exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, occurred_at, "
         "created_at, updated_at) VALUES ('pc1', ?, 'op1', 'withdrawal', 300, '2025-03-04T12:00:00.000', '', '')",
         {kOrg});
    EXPECT_EQ(source("OrganizationPartnerContribution", "pc1").title, "سحب شريك");

    exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, transaction_type, created_at, updated_at) "
         "VALUES ('et1', ?, 'e1', '150', '0', 'debit', '2025-03-05T09:00:00.000', '')",
         {kOrg});
    // The amounts of this table are stored as text, and the type "debit" makes the transaction an
    // advance.
    const _SourceInfo advance = source("EmployeeTransaction", "et1");
    EXPECT_EQ(advance.title, "سلفة موظف");
    EXPECT_EQ(value(advance, "الموظف"), "Omar");

    // An unknown type still resolves, with its raw name as title and nothing to open. That differs
    // from the empty optional for a document that cannot be read.
    const _SourceInfo unknown = source("Mystery", "m1");
    EXPECT_EQ(unknown.title, "Mystery");
    EXPECT_TRUE(unknown.rows.isEmpty() && unknown.actions.isEmpty());

    // Documents of another pharmacy are not read, nor a row without source id.
    exec("UPDATE payments SET organization_id = 'org-2'");
    // Built by hand because source() treats an empty result as a failure.
    LedgerEntryModel foreign;
    foreign.sourceType = "Payment";
    foreign.sourceId = "p1";
    EXPECT_FALSE(awaitTask(_resolveSource(foreign)).has_value());
    foreign.sourceType = "Expense";
    foreign.sourceId = "";
    EXPECT_FALSE(awaitTask(_resolveSource(foreign)).has_value());
}

TEST_F(MovementDetailTest, SheetShowsTheRowAndOpensTheCount)
{
    DesktopPageScaffold::desktopForTests() = false;
    window.resize(900, 720);
    exec("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, total_variance, status, created_at, updated_at) "
         "VALUES ('cc1', ?, 0, '2025-03-02T08:30:00.000', 3, 'completed', '', '')",
         {kOrg});
    // The bank id "gone" matches no bank, so the label must fall back to the general word for a
    // bank. The reversal flag should appear as the note checked below.
    exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, direction, amount, user_id, "
         "source_type, source_id, is_reversal, created_at, updated_at) VALUES ('m1', ?, '2025-03-02T08:30:00.000', 'count_adjustment', "
         "'bank', 'gone', 'in', 3, ?, 'CashboxCount', 'cc1', 1, '', '')",
         {kOrg, kUser});
    entry("m2", "cash", "out", 7, "2025-03-02T09:00:00.000");
    entry("m3", "cash", "out", 7, "2025-03-02T09:00:00.000", QVariant(), "org-2");

    const auto data = awaitTask(_loadMovement("m1"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->walletLabel(), "🏦 بنك");
    EXPECT_EQ(data->userName, QString("Salma"));
    EXPECT_FALSE(awaitTask(_loadMovement("m3")).has_value()); // another pharmacy's row

    // Not awaited, since the test has to read and click the sheet while it is open.
    startDetached(showLedgerMovementDetail(&window, "m1"));
    ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() != nullptr);
    EXPECT_EQ(labelText(&window, "movementAmount"), "+3.00");
    EXPECT_EQ(labelText(&window, "movementRow_ملاحظة"), "حركة عكسية (تصحيح)");
    EXPECT_EQ(labelText(&window, "movementSourceCard_title"), "المصدر · جرد صندوق");
    QStringList jumps;
    // Records the route in place of real navigation. The handler refers to a local list, so it is
    // removed again before the test ends.
    NavigationRoutes::setJumpHandler([&jumps](const QString &route) { jumps << route; });
    window.findChild<QPushButton *>("movementAction_عرض الجرد")->click();
    ASSERT_EVENTUALLY(jumps == QStringList{"/cashbox_jard_detail_screen"});
    // Waits for the first sheet to go, or the search after the next opening could find the old
    // one.
    ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() == nullptr);
    NavigationRoutes::setJumpHandler(nullptr);

    startDetached(showLedgerMovementDetail(&window, "m2"));
    ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() != nullptr);
    // An entry without a source shows this sentence where the source card would be.
    EXPECT_EQ(labelText(&window, "movementNoSource"), "حركة مسجّلة مباشرة على الصندوق — لا يوجد مستند مصدر لعرضه.");
    EXPECT_EQ(labelText(&window, "movementAmount"), QString(QChar(0x2212)) + "7.00");
}
