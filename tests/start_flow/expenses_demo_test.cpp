// The demo manager's expenses: the drawer's Expenses entry lists the seeded expenses, the search finds
// them, and an expense paid from an account through the form shows on the cash box.
#include "controllers/money/expenses_controller.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/utils/label_tables.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/my_text_field.h"
#include "start_fixture.h"
#include "views/ads/screens/drawer_items.h"
#include "views/expenses/add_expense_screen.h"
#include "views/expenses/expense_widgets.h"
#include "views/expenses/expenses_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QPushButton>

namespace {
// Follows one expense from the form to the cash box. The list and its search come first, then the
// cash box is opened and its figures are noted, and the form is shown over it, so the same cash
// box screen has to pick up the new payment. Amounts are compared with the noted figures, not with
// fixed totals.
class ExpensesDemo : public StartFlowTest {};

// The by-value parameter lives in the coroutine frame, which a detached task needs once its caller
// has moved on.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(ExpensesDemo, DrawerListSearchAndAnAccountExpenseOnTheCashbox)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    QString route;
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::Arabic))
        if (e.title == QStringLiteral("المصروفات"))
            route = e.routeName;
    ASSERT_EQ(route, "/expense_screen");
    startDetached(openRoute(route));
    ASSERT_EVENTUALLY(find<ExpensesScreen>("ExpensesScreen") != nullptr);
    auto *screen = find<ExpensesScreen>("ExpensesScreen");
    ASSERT_EVENTUALLY_WITHIN(screen->cards().size() == 43, 30'000); // forty paid, two owed, one with its receipt on the server
    ExpensesController *controller = ExpenseViews::controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_GT(controller->totalOutstandingAmount(), 0); // the two owed next month

    // The localized name serves twice: as the name expected on the cards found and as the form's
    // choice later.
    const QString rent = expenseName(ExpenseViews::l10n()).at(0);
    screen->searchField()->setText(QStringLiteral("إيجارات"));
    ASSERT_EVENTUALLY(controller->searchQuery() == QStringLiteral("إيجارات"));
    // The query can change before the cards do, so a shorter list is awaited as well. Requiring at
    // least one card keeps the loop below from passing without checking anything.
    ASSERT_EVENTUALLY(!screen->cards().isEmpty() && screen->cards().size() < 43);
    for (ExpenseCard *card : screen->cards())
        EXPECT_EQ(card->expense().name, rent);

    // The cash box before and after an expense paid from the first account.
    startDetached(openRoute("/cashbox_screen"));
    ASSERT_EVENTUALLY(find<CashboxScreen>("CashboxScreen") != nullptr);
    // A QPointer turns null if the screen is destroyed, where a raw pointer would dangle.
    QPointer<CashboxScreen> cashbox = find<CashboxScreen>("CashboxScreen");
    ASSERT_EVENTUALLY(!cashbox->loading() && cashbox->figures().perBank.size() == 4); // three accounts and a bank named alone
    // Both figures are read only after loading has ended; earlier values would spoil the
    // comparison at the end.
    const double bankBefore = cashbox->figures().expectedBank;
    const double cashBefore = cashbox->figures().expectedCash;

    auto *form = new AddExpenseScreen(std::nullopt, true);
    // The lambda captures nothing and receives its pointers as parameters, because captures would
    // die with the temporary lambda while the coroutine is still running.
    startDetached([](QWidget *ctx, QWidget *f) -> QCoro::Task<void> { co_await CustomAlertMixin::showAlert(ctx, f, 0.4); }(cashbox, form));
    ASSERT_EVENTUALLY(!form->walletsLoading());
    ASSERT_EQ(form->walletOptions().size(), 4);
    form->setNameChoice(rent);
    form->amountField()->setText("75");
    form->setPaymentMethod(QStringLiteral("بنكي"));
    // Choosing the bank method does not select an account by itself, so the picker has to be used.
    EXPECT_FALSE(form->walletId().has_value());
    startDetached(form->_openWalletPicker());
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("walletOption_" + form->walletOptions().at(1).id) != nullptr);
    click(window.findChild<QPushButton *>("walletOption_" + form->walletOptions().at(1).id));
    ASSERT_EVENTUALLY(form->walletId() == form->walletOptions().at(1).id);
    // Set before saving, since the form is destroyed when the save succeeds. From then on this
    // pointer, not form, is the one to ask.
    QPointer<AddExpenseScreen> keep(form);
    startDetached(form->_saveExpense());
    ASSERT_EVENTUALLY_WITHIN(keep.isNull(), 10'000);
    // An expected bank figure of 1000 would have to become 925, within half a hundredth to absorb
    // rounding.
    ASSERT_EVENTUALLY_WITHIN(std::fabs(cashbox->figures().expectedBank - (bankBefore - 75)) < 0.005, 10'000);
    // The cash figure must not move, which shows that the expense was charged to the bank side
    // alone.
    EXPECT_LT(std::fabs(cashbox->figures().expectedCash - cashBefore), 0.005);
    if (client)
        client->disconnect();
}
