// The zakat screen through its keys: gates, the customer list, shares, saving and the payment.
#include "core/forms/input_rule.h"
#include "money/cashbox_screens_fixture.h"
#include "zakat/zakat_fixture.h"

#include "core/routers/navigation_routes.h"
#include "views/financial_department/screens/zakat/zakat_parts.h"
#include "views/financial_department/screens/zakat/zakat_screen.h"
#include "views/shell/shell_session.h"
#include "support/snack_record.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Opens the real ZakatScreen and works it through object names, key presses and clicks. Loading is
// asynchronous, so results are awaited with ASSERT_EVENTUALLY, not read straight after an action.
class ZakatScreenTest : public ZakatRows<CashboxScreensTest> {
protected:
    // The factory reads this list when a screen asks for its controller, so a test that needs more
    // branches changes it before calling shown().
    QList<Roles> roles;
    // Keeps the interface in English for the life of the fixture, since the expectations compare
    // displayed text.
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        ZakatRows::SetUp();
        setNow(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        signIn("manager", {});
        // The screen makes no controller for a non-manager or on a terminal, so both gates are
        // opened here, and the first test closes them again one at a time.
        ShellSession::instance().isManager = [] { return true; };
        ShellSession::instance().terminalMode = [] { return false; };
        roles = {role(kOrg, "North")};
        ZakatScreen::controllerFactory() = [this] { return ZakatController::forSession(kOrg, kUser, roles); };
        // Records the route a button asks for instead of leaving the screen.
        NavigationRoutes::setJumpHandler([this](const QString &route) { jumps << route; });
    }
    // The jump handler and the controller factory are global and hold a pointer to this fixture.
    // They must be replaced before it is destroyed, or a later test would call into a dead object.
    void TearDown() override
    {
        NavigationRoutes::setJumpHandler({});
        ZakatScreen::controllerFactory() = [] { return ZakatController::forCurrentSession(); };
        ShellSession::reset();
        ZakatRows::TearDown();
    }
    static Roles role(const QString &id, const QString &name)
    {
        Roles r;
        r.type = QStringLiteral("manager");
        Organization o;
        o.id = id;
        o.name = name;
        r.organization = o;
        return r;
    }
    ZakatScreen *shown()
    {
        auto *screen = open(new ZakatScreen);
        return screen;
    }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        return window.findChild<T *>(name);
    }
    // False for a widget that is missing as well as for one that is hidden, so a negative
    // expectation does not tell the two apart.
    bool visible(const QString &name)
    {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    QString lineValue(const QString &name)
    {
        auto *line = find<ZakatLine>(name);
        return line ? line->value() : QStringLiteral("<none>");
    }
    // Sends real key presses, so input rules act as they would for a user. The old text is
    // selected and the first key replaces it; an empty text therefore sends no key and clears
    // nothing.
    void type(const QString &name, const QString &text)
    {
        auto *field = find<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // click() on a disabled button does nothing, so a test that goes wrong here fails at its next
    // expectation and not at this call.
    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
    }
    // Counts one checkbox per customer row. The list widget must already exist, as the result of
    // find() is used unchecked.
    int customerRows() { return find("zakat_customer_rows")->findChildren<QCheckBox *>().size(); }
    // The numbers are padded to two digits, which decides what a search such as "Customer 1"
    // matches.
    static void customerOwing(int n)
    {
        for (int i = 0; i < n; ++i)
            customerRow(customer(QStringLiteral("Customer %1").arg(i, 2, 10, QChar('0'))), "debit", "10",
                        "2025-06-01T10:00:00.000");
    }
    QStringList jumps;
};

// Either condition alone closes the screen: a user who is no manager, or a manager at a terminal.
TEST_F(ZakatScreenTest, ANonManagerOrATerminalSeesOnlyTheFrame)
{
    const QList<std::pair<bool, bool>> cases{{false, false}, {true, true}};
    for (const auto &[manager, terminal] : cases) {
        // The values are copied into the lambdas, which stay in the session after this pass of the
        // loop is over.
        ShellSession::instance().isManager = [manager = manager] { return manager; };
        ShellSession::instance().terminalMode = [terminal = terminal] { return terminal; };
        auto *screen = shown();
        // Gives the event loop time to build a body that should not be there; checked at once, its
        // absence would prove little.
        QTest::qWait(20);
        EXPECT_FALSE(screen->controller());
        EXPECT_TRUE(screen->findChild<QWidget *>("zakat_empty_body")->isVisible());
        EXPECT_FALSE(screen->findChild<QWidget *>("zakat_branch_section"));
        // Takes the screen away so that the next case starts from a new one.
        AppNavigator::pop();
    }
}

// Without a calculation the boxes are filled from the ledger, in two decimals and with a negative
// bank balance allowed, while the verdict names the branch that has none.
TEST_F(ZakatScreenTest, FirstVisitOpensWithTheLedgerFiguresAndNoCalculation)
{
    ledgerRow("cash", QVariant(), QVariant(), "in", 120.5);
    ledgerRow("bank", "b-1", "acc-1", "out", 20);
    ZakatScreen *screen = shown();
    ASSERT_EVENTUALLY(visible("zakat_branch_section"));
    EXPECT_EQ(find<QLineEdit>("zakat_cash")->text(), "120.50");
    EXPECT_EQ(find<QLineEdit>("zakat_bank")->text(), "-20.00");
    EXPECT_EQ(lineValue("zakat_branch_row_" + kOrg), "—");
    EXPECT_EQ(find<QLabel>("zakat_last_saved")->text(), "No calculation saved yet");
    EXPECT_FALSE(visible("zakat_gold_hint"));
    EXPECT_FALSE(visible("zakat_unpriced_banner"));
    ASSERT_TRUE(visible("zakat_no_verdict"));
    EXPECT_TRUE(allText(find("zakat_no_verdict")).contains("Without one: North"));
    EXPECT_FALSE(visible("zakat_record_payment"));

    // typing follows at once in the branch total; a refresh keeps what was typed
    type("zakat_cash", "-5");
    // The cash box accepts a minus sign and leaves the text as typed, without turning it into
    // "-5.00".
    EXPECT_EQ(find<QLineEdit>("zakat_cash")->text(), "-5");
    // No minus sign in this box: what was typed stays, with its reason, until it is mended.
    type("zakat_stagnant", "-3");
    EXPECT_EQ(find<QLineEdit>("zakat_stagnant")->text(), "-3");
    EXPECT_FALSE(InputRule::shownRefusal(find<QLineEdit>("zakat_stagnant")).isEmpty());
    type("zakat_stagnant", "3");
    EXPECT_TRUE(InputRule::shownRefusal(find<QLineEdit>("zakat_stagnant")).isEmpty());
    // Stagnant stock is taken off the total: -5 of cash, -20 in the bank and 3 of stagnant goods
    // make -28.
    ASSERT_EVENTUALLY(lineValue("zakat_branch_total") == "-28.00");
    find<QToolButton>("zakat_refresh")->click();
    // Lets the refresh get under way, since the wait that follows could otherwise pass before
    // loading has begun.
    QTest::qWait(50);
    ASSERT_EVENTUALLY(!screen->controller()->isLoading());
    EXPECT_EQ(find<QLineEdit>("zakat_cash")->text(), "-5");
}

// The button names how many customers are still hidden: 75 - 30 = 45, then 75 - 60 = 15.
TEST_F(ZakatScreenTest, CustomersPageByThirtyAndTheSearchStartsAgain)
{
    customerOwing(75);
    shown();
    ASSERT_EVENTUALLY(visible("zakat_show_more"));
    EXPECT_EQ(customerRows(), 30);
    EXPECT_EQ(find<QPushButton>("zakat_show_more")->text(), "Show more (45)");
    click("zakat_show_more");
    ASSERT_EVENTUALLY(customerRows() == 60);
    EXPECT_EQ(find<QPushButton>("zakat_show_more")->text(), "Show more (15)");
    type("zakat_customer_search", "Customer 1");
    // "Customer 1" matches numbers 10 to 19 but not 01, because of the padding. Ten rows fit on
    // one page, so the button goes away.
    ASSERT_EVENTUALLY(customerRows() == 10);
    EXPECT_FALSE(visible("zakat_show_more"));
    click("zakat_untick_all");
    // Ten customers owing 10 each are unticked, so 750 - 100 = 650.
    ASSERT_EVENTUALLY(lineValue("zakat_collectible_line") == "650.00");
}

// The notice appears while typing, and the save is then refused with the same sentence in a snack
// bar.
TEST_F(ZakatScreenTest, UnbalancedSharesShowTheSumAndRefuseTheSave)
{
    exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, profit_share_custom, created_at, "
         "updated_at) VALUES ('p1', ?, 'Omar', 'partner', 50, 50, 1, '2024-01-01', '2024-01-01'), "
         "('p2', ?, 'Huda', 'partner', 50, 50, 1, '2024-02-01', '2024-02-01')",
         {kOrg, kOrg});
    shown();
    ASSERT_EVENTUALLY(visible("zakat_partners"));
    click("zakat_split_on");
    ASSERT_EVENTUALLY(find<QLineEdit>("zakat_partner_share_p2") && visible("zakat_partner_share_p2"));
    EXPECT_EQ(find<QLineEdit>("zakat_partner_share_p1")->text(), "50");
    EXPECT_FALSE(visible("zakat_shares_off"));
    // 50 + 49.9 = 99.9, which is too far from 100 for the rounding tolerance.
    type("zakat_partner_share_p2", "49.9");
    ASSERT_EVENTUALLY(visible("zakat_shares_off"));
    EXPECT_EQ(find<ZakatNotice>("zakat_shares_off")->text(), "The shares add up to 99.9% — they must add up to 100%");
    // Created before the click so that the message raised by the save is recorded.
    SnackRecord snacks;
    click("zakat_save");
    const QString refused = AppSnackBar::keyFor(AppSnackBarType::danger, "The shares add up to 99.9% — they must add up to 100%", std::nullopt);
    ASSERT_EVENTUALLY(snacks.keys().contains(refused));
    EXPECT_EQ(count("zakat_calculations"), 0);
}

// Follows a payment from start to finish: choose a wallet, confirm the dialog, then see the button
// give way to the notice and the cash fall.
TEST_F(ZakatScreenTest, APaymentReplacesTheButtonAndTheCashBoxShowsTheLowerBalance)
{
    ledgerRow("cash", QVariant(), QVariant(), "in", 100);
    snapshotRow(kOrg, 1000, "hijri", "2025-03-01", "2026-02-18", "2025-03-01T10:00:00.000", 300.0, 90.0);
    shown();
    ASSERT_EVENTUALLY(visible("zakat_record_payment"));
    EXPECT_EQ(find<QLineEdit>("zakat_cash")->text(), "100.00");
    EXPECT_EQ(find<QLabel>("zakat_gold_hint")->text(), "The last price you entered: 90.00");
    click("zakat_record_payment");
    ASSERT_EVENTUALLY(find<ZakatWalletSheet>("zakat_wallet_sheet"));
    auto *sheet = find<ZakatWalletSheet>("zakat_wallet_sheet");
    auto *proceed = sheet->findChild<QPushButton *>("zakat_wallet_continue");
    // No wallet is chosen in advance, so the payment cannot go on until choose() has picked one.
    EXPECT_FALSE(proceed->isEnabled());
    sheet->choose(WalletOption{"cash", std::nullopt, "Cash", QString()});
    EXPECT_TRUE(proceed->isEnabled());
    proceed->click();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString shown = allText(dialog());
    // 2.5% of the branch's 1000, and not the 300 stored as zakat with the calculation.
    EXPECT_TRUE(shown.contains("25.00")) << shown.toStdString();
    // The range shown ends on the day before the hawl date of 2025-03-01.
    EXPECT_TRUE(shown.contains("2025-01-01 – 2025-02-28")) << shown.toStdString();
    SnackRecord snacks;
    dialog()->finish(true);
    ASSERT_EVENTUALLY(visible("zakat_payment_recorded"));
    ASSERT_EVENTUALLY(snacks.keys().contains(AppSnackBar::keyFor(AppSnackBarType::success, "Zakat payment recorded", std::nullopt)));
    EXPECT_FALSE(visible("zakat_record_payment"));
    // The box was never typed in, so it follows the ledger after the payment: 100 - 25 = 75. A
    // typed value would have stayed.
    ASSERT_EVENTUALLY(find<QLineEdit>("zakat_cash")->text() == "75.00");
    EXPECT_EQ(value("SELECT name FROM expenses").toString(), "Zakat expenses");
}

// The verdict adds both branches together, yet the amount to record is this branch's share alone.
TEST_F(ZakatScreenTest, TwoBranchesJudgedTogetherAndEachRecordsItsOwn)
{
    roles = {role(kOrg, "North"), role("org-s", "South")};
    snapshotRow(kOrg, 6000, "gregorian", "2025-03-01", "2026-03-01", "2025-03-01T10:00:00.000", 0.0);
    snapshotRow("org-s", 4000, "hijri", "2025-03-01", "2026-02-18", "2025-03-05T10:00:00.000", 0.0);
    shown();
    ASSERT_EVENTUALLY(visible("zakat_branch_row_org-s"));
    // The date beside the name is the day the calculation was saved, 5 March, and not its hawl
    // date, 1 March.
    EXPECT_EQ(find<ZakatLine>("zakat_branch_row_org-s")->label(), "South · 2025-03-05");
    EXPECT_EQ(lineValue("zakat_branch_row_org-s"), "4000.00");
    // The calendar comes from this branch's own calculation, though South's is newer and hijri.
    EXPECT_TRUE(find<QPushButton>("zakat_calendar_gregorian")->isChecked());
    type("zakat_gold", "100");
    ASSERT_EVENTUALLY(visible("zakat_verdict"));
    EXPECT_EQ(lineValue("zakat_owner_total"), "10000.00");
    // The solar year is longer than the lunar one, so the gregorian rate is higher: 2.577% of
    // 10000 is 257.70, against 250.00 at 2.5% after the switch to hijri.
    EXPECT_EQ(lineValue("zakat_due_amount"), "257.70");
    EXPECT_TRUE(visible("zakat_each_branch_records"));
    EXPECT_FALSE(visible("zakat_outside_not_recorded"));
    click("zakat_calendar_hijri");
    ASSERT_EVENTUALLY(lineValue("zakat_due_amount") == "250.00");
    // North's 6000 at 2.5%, which leaves 100 of the 250 to South.
    EXPECT_EQ(lineValue("zakat_pharmacy_share"), "150.00");
    // Money outside the pharmacies belongs to no branch, so entering some brings up the notice
    // that it is not recorded.
    type("zakat_outside", "500");
    ASSERT_EVENTUALLY(visible("zakat_outside_not_recorded"));
    click("zakat_stagnant_report");
    EXPECT_EQ(jumps, QStringList{"/slow_moving_Items_report_screen"});
}

// Calls the two formatting helpers directly, without opening a screen.
TEST_F(ZakatScreenTest, DebtAgesNameTheOldestOpenAgeAndPercentsDropWholeDecimals)
{
    struct Case {
        QString opened;
        // Counted to 15 June 2025, the debts are 14, 106 and 531 days old, one for each of three
        // age ranges.
        QString english;
        QString arabic;
    };
    // The line names the oldest part's age as such, for the report splits the debt part by part.
    const QList<Case> cases{{"2025-06-01T10:00:00.000", "Oldest part of the debt: 0 – 30 days", "عمر أقدم جزء من الدين: من 0 إلى 30 يوم"},
                            {"2025-03-01T10:00:00.000", "Oldest part of the debt: 91 – 120 days", "عمر أقدم جزء من الدين: من 91 إلى 120 يوم"},
                            {"2024-01-01T10:00:00.000", "Oldest part of the debt: Over 120 days", "عمر أقدم جزء من الدين: أكثر من 120 يوم"}};
    const QDateTime asOf(QDate(2025, 6, 15), QTime(10, 0));
    for (const Case &c : cases) {
        const QList<QVariantMap> rows{{{"transaction_type", "debit"}, {"amount", "10"}, {"created_at", c.opened}}};
        const CustomerDebtAging aging = CustomerDebtAging::fromTransactions(rows, asOf);
        EXPECT_EQ(ZakatScreen::_debtAge(aging), c.english);
        // Ends with this pass of the loop, so the next case is read in English again.
        LanguageScope arabic(AppLanguage::Arabic);
        EXPECT_EQ(ZakatScreen::_debtAge(aging), c.arabic);
    }
    // With no transactions there is no oldest part, and the text says so instead of naming the
    // lowest range.
    EXPECT_EQ(ZakatScreen::_debtAge(CustomerDebtAging()), "Debt age unknown");
    EXPECT_EQ(ZakatScreen::_percentText(60), "60");
    EXPECT_EQ(ZakatScreen::_percentText(33.33), "33.33");
    // Decimals are dropped only when the percentage is whole; otherwise two are shown, so 12.5
    // becomes "12.50".
    EXPECT_EQ(ZakatScreen::_percentText(12.5), "12.50");
}

} // namespace
