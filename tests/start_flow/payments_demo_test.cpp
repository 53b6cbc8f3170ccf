// The demo manager's way to the payment screen: the drawer's Payment entry opens it on the supplier
// tab; a customer's cash payment saved on the customer tab shows in that customer's balance on the
// customers page; the cheque log lists the seeded cheques and refunds.
#include "controllers/customers/customers_controller.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/ads/screens/drawer_items.h"
#include "views/customers/screens/customer_screen.h"
#include "views/payment/screens/check_history_screen.h"
#include "views/payment/screens/payment_screen.h"
#include "views/payment/widgets/custom_batch_customer.h"
#include "views/payment/widgets/custom_batch_supplier.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>

#include <cmath>

namespace {
class PaymentsDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}

std::optional<double> listedBalance(const CustomersController &c, const QString &id)
{
    for (const CustomerWithUser &row : c.customers)
        if (row.customer.id == id)
            return row.calculatedBalance;
    return std::nullopt;
}
} // namespace

TEST_F(PaymentsDemo, DrawerPaymentScreenCustomerPaymentAndChequeLog)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;

    // A customer of the customers page, with the balance it lists.
    startDetached(openRoute(QStringLiteral("/customer_screen")));
    ASSERT_EVENTUALLY(registry->isControllerRegistered<CustomersController>() &&
                      !registry->get<CustomersController>().customers.isEmpty());
    CustomersController &customers = registry->get<CustomersController>();
    const CustomerWithUser first = customers.customers.first();
    const QString customerId = first.customer.id;
    const double before = first.calculatedBalance;

    QString paymentRoute;
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::Arabic))
        if (e.title == QStringLiteral("الدفع"))
            paymentRoute = e.routeName;
    ASSERT_EQ(paymentRoute, "/payment_screen");
    startDetached(openRoute(paymentRoute));
    ASSERT_EVENTUALLY(find<PaymentBaseScreen>("PaymentBaseScreen") != nullptr);
    auto *screen = find<PaymentBaseScreen>("PaymentBaseScreen");
    ASSERT_EVENTUALLY(screen->page() != nullptr);
    auto *suppliers = qobject_cast<CustomBatchSupplier *>(screen->page());
    ASSERT_NE(suppliers, nullptr);
    ASSERT_EVENTUALLY(!suppliers->options().isEmpty());

    screen->selectTab(1);
    auto *form = qobject_cast<CustomBatchCustomer *>(screen->page());
    ASSERT_NE(form, nullptr);
    ASSERT_EVENTUALLY(!form->options().isEmpty());
    QString label;
    for (const PartyOption &o : form->options())
        if (o.id == customerId)
            label = o.label;
    ASSERT_FALSE(label.isEmpty());
    QCoro::waitFor(form->_onCustomerSelected(label));
    ASSERT_EQ(form->selectedId(), customerId);
    form->_selectPaymentType(PaymentBatchForm::cashText());
    form->cashAmountController->setText("25");
    QCoro::waitFor(form->_savePayment());
    EXPECT_EQ(snackTitle(), QStringLiteral(u"تم حفظ الدفع بنجاح"));

    // The customers page follows the ledger.
    startDetached(openRoute(QStringLiteral("/customer_screen")));
    ASSERT_EVENTUALLY(listedBalance(customers, customerId) &&
                      std::fabs(*listedBalance(customers, customerId) - (before - 25)) < 0.005);

    // The cheque log of the demo pharmacy: seven cheques and the refunds of two of them, and the
    // thirty sales paid by cheque in its invoice history.
    startDetached(openRoute(paymentRoute));
    ASSERT_EVENTUALLY(find<PaymentBaseScreen>("PaymentBaseScreen") != nullptr);
    find<PaymentBaseScreen>("PaymentBaseScreen")->openCheckLog();
    // A pushed page is named after its route.
    ASSERT_EVENTUALLY(qobject_cast<CheckHistoryScreen *>(AppNavigator::topPage()) != nullptr);
    auto *log = qobject_cast<CheckHistoryScreen *>(AppNavigator::topPage());
    ASSERT_EVENTUALLY(!log->loading());
    int refunds = 0;
    for (const Payment &p : log->filteredChecks())
        refunds += CheckHistoryScreen::_isRefund(p);
    EXPECT_EQ(log->filteredChecks().size(), 39);
    EXPECT_EQ(refunds, 2);
    log->setDirectionFilter(QStringLiteral("outgoing"));
    EXPECT_EQ(log->filteredChecks().size(), 4);
}
