// The demo manager's way to the money: the drawer's finance entry opens the hub, the hub's first card
// the cash box with the seeded accounts; a transfer and a profit withdrawal recorded on their screens
// show there.
#include "controllers/auth/auth_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/forms/app_text_form_field.h"
#include "core/routers/navigation_routes.h"
#include "views/shell/screen_factories.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "services/auth/auth_service.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "services/money/cashbox_service.h"
#include "start_fixture.h"
#include "views/ads/screens/drawer_items.h"
#include "views/financial_department/financial_department_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_profit_withdrawal_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/transfer/wallet_transfer_screen.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QTest>

namespace {
// Walks one signed-in session through the window: drawer entry, hub card, cash box, then a
// transfer and a profit withdrawal. Screens are opened by detached coroutines and then polled for,
// since the test body is no coroutine and the event loop must keep turning. The cash and bank
// figures read on the first visit are the baseline for both later checks, so the two movements
// must stay in this order. The same cash box screen has to come back after each save with its
// figures brought up to date.
class FinanceDemo : public StartFlowTest {};

// The route is taken by value so that the coroutine frame owns it; started detached, it may
// outlive the caller's argument.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(FinanceDemo, DrawerHubCashboxTransferAndWithdrawal)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;
    const auto partnersCount = [] {
        int n = 0;
        // The out pointer is a parameter, copied into the coroutine frame, and waitFor blocks
        // until the query is done, so n on the stack stays valid.
        QCoro::waitFor([](int *n) -> QCoro::Task<void> {
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT COUNT(*) AS n FROM organization_partners");
            *n = r.first().value("n").toInt();
        }(&n));
        return n;
    };
    // The withdrawal below needs these partners, and their rows may still be arriving after
    // sign-in.
    ASSERT_EVENTUALLY_WITHIN(partnersCount() == 3, 30'000);

    // The drawer's finance entry and the hub's first card.
    QString financeRoute;
    // The entry is found by its Arabic title; if the title changes, the route stays empty and the
    // next assertion fails.
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::Arabic))
        if (e.title == QStringLiteral("القسم المالي"))
            financeRoute = e.routeName;
    ASSERT_EQ(financeRoute, "/financial_department_screen");
    startDetached(openRoute(financeRoute));
    ASSERT_EVENTUALLY(find<FinancialDepartmentScreen>("FinancialDepartmentScreen") != nullptr);
    QWidget *cashboxCard = nullptr;
    // The hub's cards share one object name, so only the accessible name tells them apart.
    for (QWidget *card : find<FinancialDepartmentScreen>("FinancialDepartmentScreen")->findChildren<QWidget *>("department_card"))
        if (card->accessibleName() == QStringLiteral("الصندوق"))
            cashboxCard = card;
    click(cashboxCard);
    ASSERT_EVENTUALLY(find<CashboxScreen>("CashboxScreen") != nullptr);
    auto *cashbox = find<CashboxScreen>("CashboxScreen");
    ASSERT_EVENTUALLY(!cashbox->loading());
    // The demo's three accounts, and Bank of Palestine alone for the two sales whose ledger rows name
    // only the bank.
    ASSERT_EVENTUALLY(cashbox->figures().perBank.size() == 4);
    // Comparing the whole list proves both that the bank is marked legacy and that no other row
    // is.
    QStringList legacy;
    for (const DisplayedBankBalance &row : cashbox->figures().perBank)
        if (row.legacy)
            legacy << row.title;
    EXPECT_EQ(legacy, QStringList{QStringLiteral("Bank of Palestine")});
    EXPECT_TRUE(cashbox->figures().openingCountAt.has_value());
    EXPECT_GT(cashbox->figures().expectedCash, 0);
    const double cashBefore = cashbox->figures().expectedCash;
    const double bankBefore = cashbox->figures().expectedBank;

    // A transfer of 100 from the cash box to the first account.
    QPointer<CashboxScreen> keep(cashbox);
    startDetached(cashbox->_onMenu("transfers"));
    ASSERT_EVENTUALLY(find<WalletTransferScreen>("WalletTransferScreen") != nullptr);
    auto *transfer = find<WalletTransferScreen>("WalletTransferScreen");
    ASSERT_EVENTUALLY(!transfer->loading());
    ASSERT_EQ(transfer->wallets().size(), 4);
    transfer->setSourceKey("cash");
    // This has to be a bank wallet, because the check below expects the bank total to rise by the
    // amount.
    transfer->setDestKey(transfer->wallets().at(1).key);
    transfer->amountField()->setText("100");
    ASSERT_TRUE(transfer->_canSave());
    startDetached(transfer->_save());
    ASSERT_EVENTUALLY(find<ConfirmDialogBody>("") != nullptr || window.findChild<ConfirmDialogBody *>() != nullptr);
    // Answers the confirmation that the detached save is waiting on; nothing is recorded before
    // it.
    window.findChild<ConfirmDialogBody *>()->finish(true);
    // Compares with the kept pointer, so a newly built cash box in place of the first one does not
    // pass.
    ASSERT_EVENTUALLY(find<CashboxScreen>("CashboxScreen") == keep.data() && keep->isVisible());
    ASSERT_EVENTUALLY(std::fabs(keep->figures().expectedCash - (cashBefore - 100)) < 0.005);
    // Needs no polling, as cash and bank come from the same figures: once the cash is down by 100,
    // the bank must be up by 100.
    EXPECT_LT(std::fabs(keep->figures().expectedBank - (bankBefore + 100)), 0.005);

    // A withdrawal of 50 from the cash box by the first partner.
    startDetached(openRoute("/cashbox_profit_withdrawal_screen"));
    ASSERT_EVENTUALLY(find<CashboxProfitWithdrawalScreen>("CashboxProfitWithdrawalScreen") != nullptr);
    auto *withdrawal = find<CashboxProfitWithdrawalScreen>("CashboxProfitWithdrawalScreen");
    ASSERT_EVENTUALLY(!withdrawal->loading());
    ASSERT_EQ(withdrawal->partners().size(), 3);
    withdrawal->choosePartner(withdrawal->partners().first());
    // The first wallet must be the cash box, since the withdrawal is looked for in the expected
    // cash.
    withdrawal->chooseWallet(withdrawal->wallets().first());
    withdrawal->amountField()->setText("50");
    startDetached(withdrawal->_submit());
    ASSERT_EVENTUALLY(window.findChild<ConfirmDialogBody *>() != nullptr);
    window.findChild<ConfirmDialogBody *>()->finish(true);
    ASSERT_EVENTUALLY(find<CashboxScreen>("CashboxScreen") == keep.data());
    // Measured from the first baseline: 100 transferred and 50 withdrawn make 150.
    ASSERT_EVENTUALLY(std::fabs(keep->figures().expectedCash - (cashBefore - 150)) < 0.005);
    if (client)
        client->disconnect();
}
