// The money records of the financial department: advances, the bonus's net sales, fixed assets, the
// hub's cards and the range picker.
#include "money/money_fixture.h"
#include "support/eventually.h"

#include "core/session/session_context.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/modal_layer.h"
#include "services/financial_statements/employee_advances_service.h"
#include "services/financial_statements/employee_bonus_service.h"
#include "services/financial_statements/fixed_assets_service.h"
#include "views/financial_department/financial_department_screen.h"
#include "views/financial_department/screens/other_income/other_income_screen.h"
#include "views/shell/shell_session.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// Seeds rows with plain SQL instead of through the services, so a test picks its own timestamps,
// organizations and amounts, and seeding adds no ledger entry that a later count would pick up.
class FinanceRecordsTest : public MoneyTest {
protected:
    // A null userId makes an employee without a user, and org places the row in another
    // organization for the isolation checks. No users row is written here.
    static void employee(const QString &id, const QVariant &userId, double limit = 0, const QString &org = kOrg, int active = 1)
    {
        exec("INSERT INTO employees (id, organization_id, user_id, max_balance_limit, is_active, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, org, userId, limit, active});
    }
    // The amount is passed as text, so a value such as 99.995 is bound exactly as written. The id
    // is made inside the SQL, so a caller cannot refer to the movement later.
    static void movement(const QString &employeeId, const QString &type, const QString &amount, const QString &at = "2025-02-01T10:00:00.000")
    {
        exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, transaction_type, discount, created_at, "
             "updated_at) VALUES (uuid(), ?, ?, ?, ?, '0', ?, ?)",
             {kOrg, employeeId, amount, type, at, at});
    }
    // employeeId may also carry a user id, since netSales matches orders by either. Pass an id
    // only when another order must name this one as its parent; an empty id gets a fresh UUID.
    static void order(const QString &employeeId, double total, const QString &at, const QString &type = "sale",
                      const QVariant &status = QVariant(), const QVariant &parent = QVariant(), const QString &id = QString())
    {
        exec("INSERT INTO orders (id, organization_id, employee_id, total, type, status, parent_id, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id, kOrg, employeeId, total, type, status, parent, at, at});
    }
};

TEST_F(FinanceRecordsTest, BalancesAreGroupedOrderedAndOnlyPositiveOnesAreOutstanding)
{
    struct Case {
        const char *id;
        QVariant user;
        QStringList debits, credits;
        double expected;
    };
    // Balance is debits minus credits: e-d has 300 + 50 − 100 = 250. The pair 0.005 and 0.006 sits
    // on either side of the half-cent threshold for outstanding balances.
    const QList<Case> cases{{"e-a", kUser, {"100"}, {"99.995"}, 0.005},
                            {"e-b", QVariant(), {"0.006"}, {}, 0.006},
                            {"e-c", kUser, {}, {"20"}, -20},
                            {"e-d", kUser, {"300", "50"}, {"100"}, 250}};
    for (const Case &c : cases) {
        employee(c.id, c.user);
        for (const QString &d : c.debits)
            movement(c.id, "debit", d);
        for (const QString &k : c.credits)
            movement(c.id, "credit", k);
    }
    // An employee of another organization must not add a fifth line.
    employee("e-other", kUser, 0, kOtherOrg);
    movement("e-d", "opening", "1000"); // other kinds do not count
    const QList<EmployeeAdvanceBalance> lines = awaitTask(EmployeeAdvancesService().listBalances(kOrg));
    ASSERT_EQ(lines.size(), 4);
    // Lines run from the largest balance down: 250, 0.006, 0.005, −20.
    EXPECT_EQ(lines.at(0).employeeId, "e-d");
    EXPECT_MONEY(lines.at(0).balance, 250);
    EXPECT_EQ(lines.at(1).employeeId, "e-b");
    EXPECT_EQ(lines.at(1).name, "—"); // no user
    EXPECT_EQ(lines.at(3).employeeId, "e-c");
    EXPECT_MONEY(lines.at(3).balance, -20);
    // 0.005 (100 − 99.995) is not outstanding, 0.006 is, −20 lowers nothing
    EXPECT_NEAR(awaitTask(EmployeeAdvancesService().totalOutstanding(kOrg)), 250.006, 1e-9);
}

TEST_F(FinanceRecordsTest, AnAdvanceWritesBothLedgersInOneGoAndItsDeleteRemovesBoth)
{
    employee("e-1", kUser, 1000);
    EmployeeAdvancesService service;
    // 0.004 is above zero but rounds to no cents at all, so it is refused like a zero amount.
    EXPECT_THROW(awaitTask(service.grantAdvance(0.004, std::nullopt, "سلفة", "e-1", Clock::now(), std::nullopt, kOrg, kUser, "cash")),
                 std::invalid_argument);
    EXPECT_THROW(awaitTask(service.settleAdvance(5, std::nullopt, "تسوية سلفة", "e-1", Clock::now(), std::nullopt, kOrg, kUser, "")),
                 std::invalid_argument);
    const QDateTime when(QDate(2025, 3, 4), QTime(0, 0));
    const QString id = awaitTask(service.grantAdvance(150, std::nullopt, "سلفة", "e-1", when, std::nullopt, kOrg, kUser, "cash"));
    const QString settle = awaitTask(service.settleAdvance(40, std::nullopt, "تسوية سلفة", "e-1", when, std::nullopt, kOrg, kUser, "cash"));
    // The ledger row is tied to its advance by source_id. The settlement has its own id, so
    // exactly one row is expected here.
    auto ledger = rows("SELECT direction, kind, description, source_type FROM ledger_entries WHERE source_id = ? AND deleted_at IS NULL", {id});
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger.first().value("direction").toString(), "out");
    EXPECT_EQ(ledger.first().value("kind").toString(), "employee_advance");
    EXPECT_EQ(ledger.first().value("description").toString(), "سلفة");
    auto stamp = rows("SELECT last_transaction_at, last_payment_amount FROM employees WHERE id = 'e-1'");
    EXPECT_EQ(stamp.first().value("last_transaction_at").toString(), "2025-03-04T00:00:00.000");
    // 40 is the settlement's amount, not the 150 of the advance before it.
    EXPECT_MONEY(stamp.first().value("last_payment_amount").toDouble(), 40);
    // 150 granted − 40 settled = 110.
    EXPECT_MONEY(awaitTask(service.totalOutstanding(kOrg)), 110);

    // another pharmacy's id does not reach the row
    awaitTask(service.softDelete(id, kOtherOrg));
    EXPECT_EQ(rows("SELECT id FROM employee_transactions WHERE id = ? AND deleted_at IS NULL", {id}).size(), 1);
    awaitTask(service.softDelete(id, kOrg));
    EXPECT_TRUE(rows("SELECT id FROM employee_transactions WHERE id = ? AND deleted_at IS NULL", {id}).isEmpty());
    // The ledger row must go with the movement; otherwise the cash would still count as paid out
    // for an advance that no longer exists.
    EXPECT_TRUE(rows("SELECT id FROM ledger_entries WHERE source_id = ? AND deleted_at IS NULL", {id}).isEmpty());
    EXPECT_EQ(rows("SELECT last_transaction_at FROM employees WHERE id = 'e-1'").first().value("last_transaction_at").toString(),
              "2025-03-04T00:00:00.000"); // stamps kept
    // Deleting the advance leaves the settlement alone, because each movement is deleted by its
    // own id.
    const QList<EmployeeAdvanceMovement> left = awaitTask(service.movements("e-1", kOrg));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().id, settle);
}

// Each order tests one rule, and its total is distinct enough to show in the sum which rule broke.
// What counts is 100 + 50 − 30 = 120.
TEST_F(FinanceRecordsTest, NetSalesCountTheEmployeesOrdersOfThePeriodOnly)
{
    employee("e-1", kUser);
    order("e-1", 100, "2024-12-31T23:59:00.000");
    order("e-1", 999, "2025-01-01T00:00:00.000");       // the end instant is excluded
    order(kUser, 50, "2024-12-10T10:00:00.000");        // by the user id
    // A return is subtracted, not merely left out: without it the result would be 150.
    order("e-1", 30, "2024-12-11T10:00:00.000", "Return");
    order("e-1", 70, "2024-12-12T10:00:00.000", "sale", "Cancelled");
    // The parent lies before the period, so its 500 stays out by date and only the child below
    // tests the reversal rule.
    order("e-1", 500, "2024-11-30T10:00:00.000", "sale", QVariant(), QVariant(), "parent-1");
    order("e-1", 20, "2024-12-13T10:00:00.000", "sale", QVariant(), "parent-1"); // a reversal child
    order("e-2", 40, "2024-12-14T10:00:00.000");
    // Mind the argument order: the organization stands between the start and the end of the
    // period, and the user id comes last.
    EXPECT_MONEY(awaitTask(EmployeeBonusService().netSales("e-1", "2024-12-01T00:00:00.000", kOrg, "2025-01-01T00:00:00.000", kUser)), 120);
    // The rate is a percentage: 10000 × 2.5 / 100 = 250.
    EXPECT_MONEY(EmployeeBonusService::bonusFor(10000, 2.5), 250);
    // Negative net sales give a bonus of zero, not a debt of 0.125.
    EXPECT_MONEY(EmployeeBonusService::bonusFor(-5, 2.5), 0);
}

TEST_F(FinanceRecordsTest, AssetsAreCheckedOrderedLiveAndNeverTouchTheLedger)
{
    FixedAssetsService service;
    EXPECT_THROW(awaitTask(service.create(kOrg, "x", 0.004, std::nullopt, std::nullopt, std::nullopt)), std::invalid_argument);
    // A name of spaces only counts as empty.
    EXPECT_THROW(awaitTask(service.create(kOrg, "  ", 10, std::nullopt, std::nullopt, std::nullopt)), std::invalid_argument);
    QObject owner;
    FixedAssetsWatch *watch = service.watchAssets(kOrg, &owner);
    QList<FixedAssetModel> last;
    // Each emission replaces the whole list, so last holds the newest state. owner is the context
    // object, which ends the connection when it is destroyed.
    QObject::connect(watch, &FixedAssetsWatch::assets, &owner, [&last](const QList<FixedAssetModel> &l) { last = l; });
    setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    const QString old = awaitTask(service.create(kOrg, "رفوف", 3500, QDate(2024, 1, 1), 120, QString()));
    const QString recent = awaitTask(service.create(kOrg, "كمبيوتر", 1500, QDate(2026, 2, 28), std::nullopt, QStringLiteral(" note ")));
    const QString undated = awaitTask(service.create(kOrg, "يافطة", 400, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_EVENTUALLY(last.size() == 3);
    // The undated asset stands ahead of the dated ones, then the later purchase comes before the
    // earlier.
    EXPECT_EQ(last.at(0).id, undated);
    EXPECT_EQ(last.at(1).id, recent);
    EXPECT_EQ(last.at(2).id, old);
    // Notes are trimmed before they are stored.
    EXPECT_EQ(last.at(1).notes.value_or(QString()), "note");
    EXPECT_FALSE(last.at(1).usefulLifeMonths.has_value());
    EXPECT_EQ(last.at(2).usefulLifeMonths.value_or(0), 120);
    awaitTask(service.update(recent, "كمبيوتر", 1600, QDate(2026, 2, 28), 36, std::nullopt, kOtherOrg)); // not this pharmacy's id
    awaitTask(service.softDelete(old, kOrg));
    // The update was awaited before the delete, so once the list has shrunk to two, a wrongly
    // applied 1600 would already show in the value below.
    ASSERT_EVENTUALLY(last.size() == 2);
    EXPECT_MONEY(last.at(1).value, 1500);
    EXPECT_TRUE(rows("SELECT id FROM ledger_entries").isEmpty());
}

TEST_F(FinanceRecordsTest, OtherIncomeDescription)
{
    // The payer is trimmed, and the dash appears only when there is a second part. Two blank parts
    // give no description instead of an empty one.
    EXPECT_EQ(OtherIncomeScreen::descriptionOf(" X ", ""), std::optional<QString>("من: X"));
    EXPECT_EQ(OtherIncomeScreen::descriptionOf("X", "Y"), std::optional<QString>("من: X — Y"));
    EXPECT_FALSE(OtherIncomeScreen::descriptionOf(" ", " ").has_value());
}

TEST_F(FinanceRecordsTest, TheHubOffersElevenCardsToAManagerAndTenToAnEmployee)
{
    ShellSession &shell = ShellSession::instance();
    // ShellSession is shared by the whole process, so the callback is kept here and put back at
    // the end; otherwise later tests would run with this one.
    const auto wasManager = shell.isManager;
    shell.isManager = [] { return SessionContext::current().roleType == QStringLiteral("manager"); };
    SessionState s;
    s.userId = kUser;
    s.organizationId = kOrg;
    s.roleType = "manager";
    SessionContext::publish(s);
    QList<DepartmentEntity> cards = FinancialDepartmentScreen::cards();
    EXPECT_EQ(cards.size(), 11);
    EXPECT_EQ(cards.last().routeName, "/zakat_screen");
    EXPECT_FALSE(cards.at(4).isNotReady); // other income opens its screen
    s.roleType = "employee";
    // Changing s alone has no effect on the session; the new role counts once it is published
    // again.
    SessionContext::publish(s);
    cards = FinancialDepartmentScreen::cards();
    EXPECT_EQ(cards.size(), 10);
    for (const DepartmentEntity &c : cards)
        EXPECT_NE(c.routeName, "/general_log_screen");
    SessionContext::clear();
    shell.isManager = wasManager;
}

// Needs no database or session, so it runs without the fixture.
TEST(DateRangePicker, TwoTapsMakeARangeWithinTheBounds)
{
    DateRangePickerPanel panel(QDate(2020, 1, 1), QDate(2026, 3, 10), DateRange{QDate(2019, 5, 1), QDate(2021, 1, 2)});
    ASSERT_TRUE(panel.range().has_value());
    EXPECT_EQ(panel.range()->start, QDate(2020, 1, 1)); // clamped to the first day
    EXPECT_FALSE(panel.tapDay(QDate(2026, 3, 11)));      // beyond the last day
    // With a complete range in place, a tap starts a new one, so range() stays empty until the
    // second tap.
    EXPECT_TRUE(panel.tapDay(QDate(2025, 2, 10)));
    EXPECT_FALSE(panel.range().has_value());
    // An earlier second tap does not swap the two ends: 1 February replaces 10 February as the
    // start, and the range is still open.
    EXPECT_TRUE(panel.tapDay(QDate(2025, 2, 1))); // before the start: a new start
    EXPECT_TRUE(panel.tapDay(QDate(2025, 2, 28)));
    // The result is 1 to 28 February; the abandoned 10 February leaves no trace.
    EXPECT_EQ(panel.range(), (DateRange{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
}

} // namespace
