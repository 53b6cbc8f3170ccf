// The demo manager reaches "Manual invoices" from the drawer, sees the seeded invoices and saves a
// new one against the stand-in.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/ads/screens/drawer_items.h"
#include "views/manual_invoices/screens/manual_invoice_form_screen.h"
#include "views/manual_invoices/screens/manual_invoices_screen.h"

#include <syncdb/sync_client.h>

#include <QLabel>
#include <QPushButton>

namespace {
class ManualInvoicesDemo : public StartFlowTest {};

// The route is taken by value because the coroutine is started detached: its frame needs its own
// copy, as a reference to the caller's temporary would dangle after the first suspension.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}
} // namespace

TEST_F(ManualInvoicesDemo, TheManagerOpensTheSeededInvoicesAndSavesANewOne)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;
    QStringList routes;
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::English))
        routes << e.routeName;
    // The drawer is checked by its list of entries; the page is then opened by route, without a
    // click in the drawer.
    EXPECT_TRUE(routes.contains("/manual_invoices_screen"));

    startDetached(openRoute("/manual_invoices_screen"));
    ASSERT_EVENTUALLY(find<ManualInvoicesScreen>("ManualInvoicesScreen") != nullptr);
    auto *screen = find<ManualInvoicesScreen>("ManualInvoicesScreen");
    ASSERT_EVENTUALLY(screen->invoices().size() == 10);
    EXPECT_TRUE(screen->hasMore());
    // Counting the ten loaded rows would give 11, so the next number does not come from the rows
    // on show.
    EXPECT_EQ(screen->nextNumber(), "13");

    click(screen->findChild<QPushButton *>("mi-new"));
    ASSERT_EVENTUALLY(find<ManualInvoiceFormScreen>("ManualInvoiceFormScreen") != nullptr);
    auto *form = find<ManualInvoiceFormScreen>("ManualInvoiceFormScreen");
    form->_addLine(ManualInvoiceLine{std::nullopt, "Panadol", 2, 12.5});
    click(form->findChild<QPushButton *>("mi-save"));
    // The form has no invoice id until the save has gone through, so a filled id marks its end.
    ASSERT_EVENTUALLY(!form->invoiceId().isEmpty());
    EXPECT_FALSE(form->findChild<QLabel *>("mi-title")->text().isEmpty());
}
