// The zakat controller over a real local database: branches, verdict, edits, save and payment.
#include "zakat/zakat_fixture.h"

#include "bindings/init_configuration.h"
#include "bindings/settings_access.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/financial/financial_controller.h"
#include "controllers/financial/zakat_controller.h"

#include <gtest/gtest.h>


namespace {

// Builds a role without a database. The type defaults to "manager", so a test passes another type,
// such as "employee", when the branch should be left out of the controller's list.
Roles managerOf(const QString &id, const QString &name, const QString &type = "manager")
{
    Roles r;
    r.type = type;
    Organization o;
    o.id = id;
    o.name = name;
    r.organization = o;
    return r;
}

// Fixture for driving a ZakatController without any window: rows go in through the inherited SQL
// helpers, the controller reads them on load(), and awaitTask runs each asynchronous call to its
// end before the next expectation.
class ZakatControllerTest : public ZakatTest {
protected:
    // The fixed clock. The hawl and lateness expectations below are counted from 15 June 2025, so
    // changing this date shifts them.
    const QDateTime now{QDate(2025, 6, 15), QTime(10, 0)};

    void SetUp() override
    {
        // The base set-up has to run first, because organization() below already writes to the
        // database.
        ZakatTest::SetUp();
        setNow(now);
        organization(kOrg, "North", "2020-01-01T00:00:00.000");
    }

    // Gives a controller that has read nothing yet. Saving in this state fails, so tests that need
    // figures use loaded() instead.
    std::unique_ptr<ZakatController> make(const QList<Roles> &roles = {managerOf(kOrg, "North")})
    {
        auto c = ZakatController::forSession(kOrg, kUser, roles);
        // Stands in for the real availability check. When it returns false, both save() and
        // recordPayment() report failed, so the tests that write need it to be true.
        c->availability = [] { return true; };
        return c;
    }
    // The returned controller already holds its figures, because the load is awaited here. Rows
    // inserted afterwards stay unseen until the test awaits load() again.
    std::unique_ptr<ZakatController> loaded(const QList<Roles> &roles = {managerOf(kOrg, "North")})
    {
        auto c = make(roles);
        awaitTask(c->load());
        return c;
    }
    // Stores one percentage as both the profit and the loss share, so a test can only make
    // partners whose two shares agree.
    static void partner(const QString &id, const QString &name, double profitShare, const QString &created)
    {
        exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, profit_share_custom, "
             "created_at, updated_at) VALUES (?, ?, ?, 'partner', ?, ?, 1, ?, ?)",
             {id, kOrg, name, profitShare, profitShare, created, created});
    }
};

// forSession returns null when either the pharmacy or the user is missing. Otherwise the current
// pharmacy heads the branch list, whatever its place in the roles.
TEST_F(ZakatControllerTest, CreatedOnlyWithAPharmacyAndAUserWithEveryManagedBranchAfterTheCurrentOne)
{
    EXPECT_FALSE(ZakatController::forSession(std::nullopt, kUser, {}));
    EXPECT_FALSE(ZakatController::forSession(kOrg, std::nullopt, {}));
    // North is third here but must come out first. East is dropped for its employee role, and
    // South appears twice, so it must be listed once, under the later name "South branch".
    const QList<Roles> roles{managerOf("org-s", "South"), managerOf("org-e", "East", "employee"), managerOf(kOrg, "North"),
                             managerOf("org-s", "South branch")};
    auto c = ZakatController::forSession(kOrg, kUser, roles);
    ASSERT_TRUE(c);
    const ZakatController::BranchNames expected{{kOrg, "North"}, {"org-s", "South branch"}};
    EXPECT_EQ(c->branchNames(), expected);
    // a pharmacy the roles do not name keeps an empty name
    EXPECT_EQ(ZakatController::forSession("org-x", kUser, {})->branchNames(), (ZakatController::BranchNames{{"org-x", ""}}));
}

// A verdict needs a saved calculation from each managed branch. Until then it lists the ids of
// those without one, and the loaded ledger cash of this branch does not count as a calculation.
TEST_F(ZakatControllerTest, VerdictWaitsForEveryBranchAndNamesTheOneWithoutACalculation)
{
    const QList<Roles> roles{managerOf(kOrg, "North"), managerOf("org-s", "South"), managerOf("org-e", "East")};
    // The one branch with a calculation. Its price of 95 is also what goldPriceHint() returns
    // below, so the hint can come from a branch other than the current one.
    snapshotRow("org-s", 4000, "hijri", "2025-01-01", "2025-12-21", "2025-05-01T10:00:00.000", 0.0, 95.0);
    ledgerRow("cash", QVariant(), QVariant(), "in", 3000);
    auto c = loaded(roles);
    EXPECT_TRUE(c->isLoading() == false);
    c->setGoldPrice("100");
    const ZakatVerdict v = c->verdict();
    ASSERT_TRUE(std::holds_alternative<ZakatCannotJudge>(v));
    EXPECT_EQ(std::get<ZakatCannotJudge>(v).missingBranches, (QStringList{kOrg, "org-e"}));
    EXPECT_EQ(c->goldPriceHint(), 95.0);
    EXPECT_FALSE(c->latestOfThisBranch());

    // Clearing the price before saving leaves the new calculation without one, which is why
    // payableSnapshot() is empty further down.
    c->setGoldPrice("");
    ASSERT_EQ(awaitTask(c->save()), ZakatSaveOutcome::saved);
    // Fills the last gap. This row is written behind the controller's back, so load() must run
    // before the verdict can count it.
    snapshotRow("org-e", 2000, "hijri", "2025-01-01", "2025-12-21", "2025-05-02T10:00:00.000");
    awaitTask(c->load());
    c->setGoldPrice("100");
    const ZakatVerdict judged = c->verdict();
    ASSERT_TRUE(std::holds_alternative<ZakatJudged>(judged));
    // 3000 cash saved for this branch, 4000 for org-s and 2000 for org-e make 9000.
    EXPECT_MONEY(std::get<ZakatJudged>(judged).ownerTotal, 9000);
    EXPECT_TRUE(std::get<ZakatJudged>(judged).reached);
    // the calculation just saved had no price: not payable; the branch's share follows the verdict
    EXPECT_FALSE(c->payableSnapshot());
    // The branch's own part is 2.5% of its saved 3000, which is 75, and not 2.5% of the joint
    // 9000.
    EXPECT_MONEY(c->pharmacyZakat(), 75);
}

// Typed values feed branchAmount() at once, while verdict() keeps to the last saved calculation,
// so the two may differ until the next save.
TEST_F(ZakatControllerTest, EditsChangeTheBranchAmountAndTheUnsavedNoticeNotTheVerdict)
{
    ledgerRow("cash", QVariant(), QVariant(), "in", 500);
    ledgerRow("bank", "b-1", "acc-1", "in", 200);
    auto c = loaded();
    // 500 of cash plus 200 in the bank, both taken from the ledger because nothing has been typed
    // yet.
    EXPECT_MONEY(c->branchAmount(), 700);
    ASSERT_EQ(awaitTask(c->save()), ZakatSaveOutcome::saved);
    EXPECT_FALSE(c->hasUnsavedChange());
    c->setCash("800");
    // The typed 800 replaces the ledger's 500 and is not added to it: 800 + 200 = 1000.
    EXPECT_MONEY(c->branchAmount(), 1000);
    EXPECT_TRUE(c->hasUnsavedChange());
    c->setCash("");
    EXPECT_EQ(c->cash(), 0.0); // a cleared box counts 0, not the ledger's cash
    EXPECT_MONEY(c->branchAmount(), 200);
    // Text that is not a number counts as 0, and spaces around a number are ignored, so the total
    // is 0 + 200 + 12.5 = 212.5.
    c->setStagnant("abc");
    c->setReceived(" 12.5 ");
    EXPECT_MONEY(c->branchAmount(), 212.5);
    // the verdict reads the saved amount only
    c->setGoldPrice("1");
    // Still the saved 700, although the boxes now add up to 212.5. std::get would throw if the
    // verdict were not a ZakatJudged, so the save above has to come first.
    EXPECT_MONEY(std::get<ZakatJudged>(c->verdict()).ownerTotal, 700);
    // a reload keeps what was typed
    awaitTask(c->load());
    EXPECT_EQ(c->cash(), 0.0);
    EXPECT_MONEY(c->branchAmount(), 212.5);
}

// On first load the hawl date is derived from the latest calculation. If its next hawl has
// arrived, that date is taken; if not, the current hawl stays; if the dates cannot be read, today
// is used.
TEST_F(ZakatControllerTest, DueDateComesOnceFromTheLatestCalculation)
{
    struct Case {
        const char *calendar;
        QString hawl;
        QString next;
        ZakatCalendar expectedCalendar;
        QDate expected;
    };
    // With today at 2025-06-15, the first case moves on to its next hawl because the day itself
    // counts as arrived. The second falls one day short and keeps 2024-06-27.
    const QList<Case> cases{
        {"gregorian", "2024-06-15", "2025-06-15", ZakatCalendar::gregorian, QDate(2025, 6, 15)}, // next hawl is today
        {"hijri", "2024-06-27", "2025-06-16", ZakatCalendar::hijri, QDate(2024, 6, 27)},         // next hawl is tomorrow
        {"hijri", "bad", "bad", ZakatCalendar::hijri, QDate(2025, 6, 15)},
    };
    for (const Case &c : cases) {
        // Each case needs its own row to be the latest calculation, so the row of the case before
        // is removed.
        exec("DELETE FROM zakat_calculations");
        snapshotRow(kOrg, 100, c.calendar, c.hawl, c.next, "2024-06-27T10:00:00.000");
        auto controller = loaded();
        EXPECT_EQ(controller->calendar(), c.expectedCalendar) << c.calendar;
        EXPECT_EQ(controller->hawlDate(), c.expected) << c.hawl.toStdString();
        // the user's choice survives a refresh
        controller->setHawlDate(QDate(2025, 1, 2));
        controller->setCalendar(ZakatCalendar::hijri);
        // The date is derived once: a second load must not put the calculation's date back over
        // the one the user picked.
        awaitTask(controller->load());
        EXPECT_EQ(controller->hawlDate(), QDate(2025, 1, 2));
    }
    exec("DELETE FROM zakat_calculations");
    // With no calculation saved, the hawl date starts at today.
    auto fresh = loaded();
    EXPECT_EQ(fresh->hawlDate(), QDate(2025, 6, 15));
    // Seven days before today is not yet late; eight days before, on 7 June, is. The limit lies
    // between these two dates.
    fresh->setHawlDate(QDate(2025, 6, 8));
    EXPECT_FALSE(fresh->isLate());
    fresh->setHawlDate(QDate(2025, 6, 7));
    EXPECT_TRUE(fresh->isLate());
}

// Ticks decide which customer debts count as collectible. Ticking or unticking all acts on the
// customers matching the search, and the rest keep their state.
TEST_F(ZakatControllerTest, CustomerListPagesSearchesAndTicksOnlyTheMatches)
{
    for (int i = 0; i < 75; ++i) {
        // Five Arabic names and seventy Latin ones, each owing 10, so the debts come to 750 and a
        // search for the Arabic name finds exactly five.
        const QString id = customer(i < 5 ? QStringLiteral("أحمد %1").arg(i) : QStringLiteral("Customer %1").arg(i, 2, 10, QChar('0')));
        customerRow(id, "debit", "10", "2025-06-01T10:00:00.000");
    }
    auto c = loaded();
    EXPECT_EQ(c->customerLimit(), 30);
    c->showMoreCustomers();
    EXPECT_EQ(c->customerLimit(), 60);
    EXPECT_MONEY(c->collectibleDebts(), 750);
    c->setCustomerQuery(QStringLiteral("احمد")); // folded: the hamza form matches
    // A new search drops back to the first page of 30, even though 60 were allowed a moment ago.
    EXPECT_EQ(c->customerLimit(), 30);
    ASSERT_EQ(c->filteredCustomers().size(), 5);
    c->setAllTicked(false);
    EXPECT_EQ(c->untickedCustomerIds().size(), 5);
    // The five unticked matches take 5 × 10 off the 750, although the other seventy are hidden by
    // the search at that moment.
    EXPECT_MONEY(c->collectibleDebts(), 700);
    c->setCustomerQuery("");
    EXPECT_EQ(c->filteredCustomers().size(), 75);
    // This works only because the last row is one of the five unticked customers. Were it a Latin
    // name, already ticked, the count would stay at 5 and not drop to 4.
    c->setCustomerTicked(c->filteredCustomers().last().customerId, true); // an Arabic name sorts last
    EXPECT_EQ(c->untickedCustomerIds().size(), 4);
    // With the search empty the matches are the whole list, so this clears the four that are left.
    c->setAllTicked(true);
    EXPECT_TRUE(c->untickedCustomerIds().isEmpty());
}

// Partner shares must add up to 100 before a split calculation is saved, with a small tolerance
// for rounding.
TEST_F(ZakatControllerTest, SplitByPartnersBlocksAnUnbalancedSaveOnly)
{
    partner("p1", "Omar", 60, "2024-01-01T00:00:00.000");
    partner("p2", "Huda", 40, "2024-02-01T00:00:00.000");
    auto c = loaded();
    awaitTask(c->setSplitByPartners(true));
    ASSERT_TRUE(c->partners());
    ASSERT_EQ(c->partners()->size(), 2);
    // Omar comes before Huda, so the list is not in order of name.
    EXPECT_EQ(c->partners()->at(0).name, "Omar");
    EXPECT_DOUBLE_EQ(c->partners()->at(0).sharePercent, 60);
    // 60 + 30 = 90, so the save is refused with its own outcome, sharesOff, and no row is written.
    c->setPartnerShare("p2", "30");
    EXPECT_EQ(awaitTask(c->save()), ZakatSaveOutcome::sharesOff);
    EXPECT_EQ(count("zakat_calculations"), 0);
    // 60 + 40.005 = 100.005 is close enough to pass, and the share is stored as typed, not rounded
    // to 40. The stored amounts are 0 for want of any figures, and zakat is null for want of a
    // gold price.
    c->setPartnerShare("p2", "40.005");
    EXPECT_EQ(awaitTask(c->save()), ZakatSaveOutcome::saved);
    EXPECT_EQ(value("SELECT partner_split FROM zakat_calculations").toString(),
              R"([{"partner_id":"p1","share_percent":60.0,"amount":0.0,"zakat":null},)"
              R"({"partner_id":"p2","share_percent":40.005,"amount":0.0,"zakat":null}])");
    // off keeps the partners; on again does not reload them
    awaitTask(c->setSplitByPartners(false));
    // With the rows gone, a fresh read would find nobody. Two partners afterwards show that the
    // controller kept the list it had.
    exec("DELETE FROM organization_partners");
    awaitTask(c->setSplitByPartners(true));
    EXPECT_EQ(c->partners()->size(), 2);
}

// An empty partner list differs from one not loaded: partners() holds a value, but with no shares
// to balance the save goes through and partner_split stays null.
TEST_F(ZakatControllerTest, SplitWithoutPartnersSavesUnsplit)
{
    auto c = loaded();
    awaitTask(c->setSplitByPartners(true));
    ASSERT_TRUE(c->partners());
    EXPECT_TRUE(c->partners()->isEmpty());
    EXPECT_EQ(awaitTask(c->save()), ZakatSaveOutcome::saved);
    EXPECT_TRUE(value("SELECT partner_split FROM zakat_calculations").isNull());
}

// Both kinds of write check availability at the moment they run, and a refusal must clear the busy
// flag and leave the tables untouched.
TEST_F(ZakatControllerTest, WritesFailWithoutFiguresOrWhenZakatIsNoLongerAvailable)
{
    auto c = make();
    EXPECT_EQ(awaitTask(c->save()), ZakatSaveOutcome::failed); // nothing loaded yet
    awaitTask(c->load());
    bool available = false;
    // Captured by reference, so setting the flag to true later reopens writing on the same
    // controller without assigning the check again.
    c->availability = [&available] { return available; };
    EXPECT_EQ(awaitTask(c->save()), ZakatSaveOutcome::failed);
    EXPECT_FALSE(c->isSaving());
    EXPECT_EQ(count("zakat_calculations"), 0);
    // The stored zakat of 300 is not what gets paid. The payment is the branch's own 2.5% of 1000,
    // which is 25.
    const QString id = snapshotRow(kOrg, 1000, "hijri", "2025-03-01", "2026-02-18", "2025-03-01T10:00:00.000", 300.0);
    awaitTask(c->load());
    ASSERT_TRUE(c->payableSnapshot());
    EXPECT_EQ(awaitTask(c->recordPayment("Zakat expenses", *c->payableSnapshot(), "cash")), ZakatPaymentOutcome::failed);
    EXPECT_FALSE(c->isRecordingPayment());
    EXPECT_EQ(count("expenses"), 0);
    available = true;
    // The refused attempt left the calculation payable, so the same call can be repeated. Success
    // empties payableSnapshot() at once, without a reload.
    EXPECT_EQ(awaitTask(c->recordPayment("Zakat expenses", *c->payableSnapshot(), "cash")), ZakatPaymentOutcome::recorded);
    EXPECT_TRUE(c->hawlPaid());
    EXPECT_FALSE(c->payableSnapshot());
    // The link to the expense is what marks a calculation as paid, so it has to carry the id of
    // the expense just created.
    EXPECT_EQ(value("SELECT expense_id FROM zakat_calculations WHERE id = ?", {id}).toString(), value("SELECT id FROM expenses").toString());
    // the money has left the cash wallet
    awaitTask(c->load());
    // No cash was ever put in, so paying 25 takes the balance from 0 to -25.
    EXPECT_MONEY(c->figures()->cash, -25);
}

// Each refusing case breaks one condition for paying: its own expense link, an expense on another
// calculation for the same hawl, or an amount that rounds to nothing.
TEST_F(ZakatControllerTest, PayableOnlyWithoutAnExpenseAPaidHawlOrAZakatBelowACent)
{
    struct Case {
        const char *name;
        double branchAmount;
        bool linkExpense;
        bool paidSibling;
        bool payable;
    };
    // At 2.5%, a branch amount of 0.1 gives 0.0025, which rounds to 0.00, while 0.2 gives 0.005,
    // which rounds up to 0.01 and can be paid.
    const QList<Case> cases{
        {"a zakat to pay", 1000, false, false, true},
        {"linked to an expense", 1000, true, false, false},
        {"hawl paid by another calculation", 1000, false, true, false},
        {"0.0025 of zakat", 0.1, false, false, false},
        {"0.005 of zakat", 0.2, false, false, true},
    };
    for (const Case &c : cases) {
        // Both tables are emptied because each case starts from no calculations, and the expense
        // id 'e1' is used again.
        exec("DELETE FROM zakat_calculations");
        exec("DELETE FROM expenses");
        if (c.paidSibling || c.linkExpense)
            exec("INSERT INTO expenses (id, organization_id, name, total, created_at, updated_at) VALUES ('e1', ?, 'x', 1, '', '')", {kOrg});
        if (c.paidSibling) {
            // An older calculation with the same hawl date. It carries the expense while the newer
            // one stays unlinked, so the refusal can come only from the shared hawl.
            const QString old = snapshotRow(kOrg, 500, "hijri", "2025-03-01", "2026-02-18", "2025-03-01T09:00:00.000", 300.0);
            exec("UPDATE zakat_calculations SET expense_id = 'e1' WHERE id = ?", {old});
        }
        const QString id = snapshotRow(kOrg, c.branchAmount, "hijri", "2025-03-01", "2026-02-18", "2025-03-02T10:00:00.000", 300.0);
        if (c.linkExpense)
            exec("UPDATE zakat_calculations SET expense_id = 'e1' WHERE id = ?", {id});
        auto controller = loaded();
        EXPECT_EQ(controller->payableSnapshot().has_value(), c.payable) << c.name;
    }
}

// The financial controller must be listed among those AuthController clears, or its data would
// outlive the session.
TEST(FinancialControllerTest, StartsWithItsDefaultsAndLeavesWithThePharmacysData)
{
    Registry app;
    registerControllers(app, SettingsAccess::cache());
    // Getting the controller builds it, without which the hasBuilt check at the end would prove
    // nothing. The reference is not to be used after the entry has reset it.
    const FinancialController &f = app.get<FinancialController>();
    EXPECT_FALSE(f.isLoading.get());
    EXPECT_EQ(f.chartType.get(), "bar");
    EXPECT_EQ(f.grouping.get(), "monthly");
    EXPECT_EQ(f.selectedIndex.get(), 0);
    EXPECT_TRUE(f.periods.get().isEmpty());
    bool listed = false;
    for (const AuthController::DataControllerEntry &entry : AuthController::dataControllers())
        if (entry.name == "FinancialController") {
            listed = true;
            entry.tryDeleteAndReset(app);
        }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(app.hasBuilt<FinancialController>());
}

} // namespace
