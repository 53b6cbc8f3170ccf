// The demo manager's partners and loans, opened by route as the finance hub opens them: the seeded
// partners with the working partner's warning, capital paid into an account, the seeded loans, a
// repayment from the bank and a loan's deletion moving the bank balance back.
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "services/money/ledger_service.h"
#include "start_fixture.h"
#include "views/financial_department/screens/loans/loans_screen.h"
#include "views/financial_department/screens/partners/partners_screen.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Opens the partners and loans screens after the demo sign-in, drives their forms with clicks, and
// compares what the screens show with sums read from the ledger. A money form takes three steps:
// fill() enters the amount and a bank account, the test presses submit, and confirm() accepts the
// dialog that follows. Queued widget deletions are flushed before most lookups by name, so that a
// widget already on its way out is not found. The loans part takes its own bank baseline, because
// the capital paid in the partners part has already moved the balance.
class PartnersLoansDemo : public StartFlowTest {
protected:
    double bankBalance()
    {
        // Summed over the wallets of kind bank, so the figure does not depend on which bank
        // account a form used. The session must already have a pharmacy, since its id is
        // dereferenced here.
        LedgerService::SumFilter bank;
        bank.walletKind = QStringLiteral("bank");
        return QCoro::waitFor(LedgerService().signedSum(*SessionContext::organizationId(), bank));
    }
    // Fills the open money form: the amount and the first bank account.
    void fill(const QString &amountField, const QString &walletField, const QString &amount)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EVENTUALLY(window.findChild<QLineEdit *>(amountField) != nullptr);
        window.findChild<QLineEdit *>(amountField)->setText(amount);
        auto *picker = window.findChild<WalletPickerField *>(walletField);
        // pick() waits for an option to be chosen, and that click comes only below, so the task is
        // started here and not awaited.
        startDetached(picker->pick(), &window);
        ASSERT_EVENTUALLY(bankOption() != nullptr);
        QTest::mouseClick(bankOption(), Qt::LeftButton);
        ASSERT_EVENTUALLY(!window.findChild<QWidget *>("walletPickerSheet"));
    }
    QPushButton *bankOption()
    {
        // Takes the first wallet option that is not cash. Null means that none is on screen yet,
        // which fill() polls for.
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->objectName().startsWith("walletOption_") && b->objectName() != "walletOption_cash")
                return b;
        return nullptr;
    }
    void confirm()
    {
        ASSERT_EVENTUALLY(window.findChild<ConfirmDialogBody *>() != nullptr);
        window.findChild<ConfirmDialogBody *>()->finish(true);
    }
};

// The route is taken by value: the copy lives in the coroutine's frame and stays valid after the
// caller's expression has ended.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(PartnersLoansDemo, PartnersWithTheirWarningCapitalIntoAnAccountAndTheLoansMovingTheBank)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside a helper leaves only that helper, so the test itself has to ask
    // whether one failed.
    if (HasFatalFailure())
        return;
    startDetached(openRoute(QStringLiteral("/partners_screen")));
    ASSERT_EVENTUALLY(find<PartnersScreen>("PartnersScreen") != nullptr);
    auto *partners = find<PartnersScreen>("PartnersScreen");
    ASSERT_EVENTUALLY_WITHIN(!partners->loading() && partners->partners().size() == 3 && partners->sheet().has_value(), 30'000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChild<QWidget *>("partners_warning_b")); // the working partner has paid no capital
    const OrganizationPartnerModel first = partners->partners().first();
    // The starting figures are kept so that the checks below test a difference of 1000 and not the
    // seeded totals.
    const double contributed = partners->sheet()->contributed;
    const double capital = partners->_lineOf(first.id)->capital;
    const double bankBefore = bankBalance();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *tile = window.findChild<QWidget *>("partner_tile_" + first.id);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->findChild<QPushButton *>("partner_add_capital"), Qt::LeftButton);
    fill("movement_amount", "movement_wallet", "1000");
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    confirm();
    ASSERT_EVENTUALLY_WITHIN(!partners->loading() && std::fabs(partners->sheet()->contributed - (contributed + 1000)) < 0.005, 30'000);
    EXPECT_NEAR(partners->_lineOf(first.id)->capital, capital + 1000, 0.005);
    EXPECT_NEAR(bankBalance(), bankBefore + 1000, 0.005);

    startDetached(openRoute(QStringLiteral("/loans_screen")));
    ASSERT_EVENTUALLY(find<LoansScreen>("LoansScreen") != nullptr);
    auto *loans = find<LoansScreen>("LoansScreen");
    ASSERT_EVENTUALLY_WITHIN(loans->loans().has_value() && loans->loans()->size() == 2 && !loans->walletsLoading(), 30'000);
    LoanModel bankLoan;
    for (const LoanModel &l : *loans->loans())
        if (l.lender == QStringLiteral("بنك فلسطين"))
            bankLoan = l;
    ASSERT_NEAR(bankLoan.outstanding, 7500, 0.005);
    const double bankAfterCapital = bankBalance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tile = window.findChild<QWidget *>("loan_tile_" + bankLoan.id);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->findChild<QPushButton *>("loan_repay"), Qt::LeftButton);
    fill("repay_amount", "repay_wallet", "500");
    QTest::mouseClick(window.findChild<QPushButton *>("repay_submit"), Qt::LeftButton);
    confirm();
    ASSERT_EVENTUALLY_WITHIN(std::fabs(bankBalance() - (bankAfterCapital - 500)) < 0.005, 30'000);

    // the deletion takes the loan's take and every repayment back out of the wallets
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The tile is looked up again, since the repayment may have rebuilt the list and the earlier
    // pointer may no longer be valid.
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("loan_tile_" + bankLoan.id) != nullptr);
    tile = window.findChild<QWidget *>("loan_tile_" + bankLoan.id);
    for (QToolButton *b : tile->findChildren<QToolButton *>())
        if (b->menu())
            for (QAction *a : b->menu()->actions())
                if (a->objectName() == "loan_delete")
                    a->trigger();
    confirm();
    ASSERT_EVENTUALLY_WITHIN(loans->loans()->size() == 1, 30'000);
    // The baseline was read before the 500 repayment, which the deletion cancels: (baseline - 500)
    // - 10000 + 2500 + 500. The 2500 is what had been repaid before the test, 10000 taken less
    // 7500 outstanding.
    EXPECT_NEAR(bankBalance(), bankAfterCapital - 10000 + 2500, 0.005);
    if (client)
        client->disconnect();
}
