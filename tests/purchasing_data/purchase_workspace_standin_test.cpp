// The demo manager opens "Item Purchase", chooses a supplier, enters two lines of one product with
// different expiries (one with bonus) through the workspace's widgets and saves; the stand-in holds
// the invoice, both batches and the "in" movements at the lines' cost per box.
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/modal_layer.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "support/page_stack_window.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"

#include <syncdb/database.h>

#include "services/purchasing_items/purchasing_items_service.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class PurchaseWorkspaceStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
};

} // namespace

TEST_F(PurchaseWorkspaceStandinTest, TheManagerEntersTwoLinesAndSavesThroughTheWidgets)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    const QString org = demoOrganizationId;
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    showPageStackWindow(window);

    // The drawer's "Item Purchase" route opens the workspace.
    ASSERT_TRUE(RouteTable::hasScreen("/purchasing_items_screen"));
    QWidget *page = _screenForRoute("/purchasing_items_screen");
    AppNavigator::push("/purchasing_items_screen", page);
    auto *screen = page->findChild<PurchasingItemsScreen *>();
    if (!screen)
        screen = qobject_cast<PurchasingItemsScreen *>(page);
    ASSERT_NE(screen, nullptr);
    PurchaseWorkspaceController &c = screen->controller();
    ASSERT_EVENTUALLY_WITHIN(c.isLoaded() && !c.supplierOptions.isEmpty(), 10000);
    // Start from an empty tab whatever the demo left in the settings store.
    c.clearActiveSlot();

    // A seeded supplier, found in the picker by part of its Arabic name.
    screen->findChild<QPushButton *>("purchase_supplier")->click();
    QListWidget *suppliers = nullptr;
    ASSERT_EVENTUALLY_WITHIN((suppliers = window.findChild<QListWidget *>("supplier_picker_list")) != nullptr, 5000);
    window.findChild<QLineEdit *>("supplier_picker_search")->setText(QStringLiteral("الحياة"));
    ASSERT_EQ(suppliers->count(), 1);
    emit suppliers->itemClicked(suppliers->item(0));
    ASSERT_EVENTUALLY(c.selectedSupplierName == QStringLiteral("مستودع الحياة الطبي"));

    const syncdb::Rows products = rowsOf(
        "SELECT p.id, p.name FROM products p JOIN organization_products op ON op.product_id = p.id "
        "AND op.organization_id = ? AND op.deleted_at IS NULL WHERE p.deleted_at IS NULL ORDER BY p.name LIMIT 1",
        {org});
    ASSERT_FALSE(products.isEmpty());
    const QString productId = products.first().value("id").toString();
    const QString name = products.first().value("name").toString();

    const auto field = [&](const char *n) { return screen->findChild<QLineEdit *>(QString::fromLatin1(n)); };
    const auto typeInto = [&](const char *n, const QString &text) {
        QLineEdit *edit = field(n);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    };
    // Line 1: found by typing, with one free box.
    QTest::keyClicks(field("purchase_search_field"), name.left(4));
    ASSERT_EVENTUALLY_WITHIN(!c.isSearching && !c.searchResults.isEmpty(), 10000);
    int row = -1;
    for (int i = 0; i < c.searchResults.size(); ++i)
        if (c.searchResults.at(i).productId == productId)
            row = i;
    ASSERT_GE(row, 0);
    QCoreApplication::processEvents();
    QWidget *result = screen->findChild<QWidget *>(QStringLiteral("purchase_result_%1").arg(row));
    ASSERT_NE(result, nullptr);
    QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(5, 5));
    // The choice is over once its results are dropped (the product is set before its expiry is read).
    ASSERT_EVENTUALLY_WITHIN(c.selectedProduct && c.selectedProduct->productId == productId && c.searchResults.isEmpty(), 5000);
    typeInto("purchase_packs", "2");
    typeInto("purchase_cost_price", "10");
    screen->findChild<QToolButton *>("purchase_reveal_bonus")->click();
    typeInto("purchase_bonus", "1");
    typeInto("purchase_expire_date", "01/06/2030");
    screen->findChild<QPushButton *>("purchase_add_item")->click();
    ASSERT_EQ(c.activeSlot().items.size(), 1) << c.errorMessage.toStdString();

    // Line 2: the same product again, as a new line with a later expiry.
    PurchaseSearchProductModel again = *awaitTask(PurchasingItemsService().getPurchaseProductById(org, productId));
    ASSERT_TRUE(awaitTask(c.selectProduct(again)));
    typeInto("purchase_packs", "3");
    typeInto("purchase_cost_price", "12");
    // Its expiry and batch come from a GS1 code typed into the scanner's manual field.
    screen->findChild<QToolButton *>("purchase_gs1_capture")->click();
    QLineEdit *manual = nullptr;
    ASSERT_EVENTUALLY_WITHIN((manual = window.findChild<QLineEdit *>("scanner_manual_field")) != nullptr, 5000);
    manual->setText("17311201" "10B-2031");
    QTest::mouseClick(window.findChild<QToolButton *>("scanner_manual_submit"), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(field("purchase_lot_number")->text() == "B-2031", 5000);
    EXPECT_EQ(field("purchase_expire_date")->text(), "01/12/2031");
    // The price history of the product opens beside its stock.
    screen->findChild<QToolButton *>("purchase_price_history")->click();
    QWidget *history = nullptr;
    ASSERT_EVENTUALLY_WITHIN((history = window.findChild<QWidget *>("purchase_price_history_sheet")) != nullptr, 5000);
    ModalLayer::close(history);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("purchase_price_history_sheet") == nullptr);
    screen->findChild<QPushButton *>("purchase_add_item")->click();
    ASSERT_EQ(c.activeSlot().items.size(), 2) << c.errorMessage.toStdString();

    awaitTask(PowerSyncManager::disconnect());
    awaitTask(PowerSyncManager::db().execute("DELETE FROM ps_crud"));
    screen->findChild<QPushButton *>("purchase_save")->click();
    ConfirmDialogBody *confirm = nullptr;
    ASSERT_EVENTUALLY_WITHIN((confirm = window.findChild<ConfirmDialogBody *>()) != nullptr, 5000);
    confirm->finish(true);
    ASSERT_EVENTUALLY_WITHIN(!c.activeSlot().hasData() && !c.isSaving, 10000);

    const std::optional<syncdb::CrudTransaction> first = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(first.has_value());
    QString orderId;
    QStringList batchIds;
    QStringList movementIds;
    for (const syncdb::CrudEntry &e : first->crud) {
        if (e.table == "order_requests")
            orderId = e.id;
        if (e.table == "product_batches")
            batchIds << e.id;
        if (e.table == "organization_product_transactions")
            movementIds << e.id;
    }
    ASSERT_FALSE(orderId.isEmpty());

    awaitTask(PowerSyncManager::resumeConnection());
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(!server->row("order_requests", orderId.toStdString()).is_null(), 10000);
    QSet<QString> expiries;
    for (const QString &id : batchIds)
        expiries << QString::fromStdString(server->row("product_batches", id.toStdString())["expire_date"].get<std::string>()).left(10);
    EXPECT_TRUE(expiries.contains("2030-06-01"));
    EXPECT_TRUE(expiries.contains("2031-12-01"));
    QSet<QString> costs;
    for (const QString &id : movementIds) {
        const auto movement = server->row("organization_product_transactions", id.toStdString());
        if (movement["type"] == "in")
            costs << QString::number(QString::fromStdString(movement["cost_price"].dump()).remove('"').toDouble(), 'f', 4);
    }
    // 2 boxes at 10 with one free: 20 / 3 a box; 3 boxes at 12: 12 a box.
    EXPECT_TRUE(costs.contains(QString::number(20.0 / 3, 'f', 4))) << QStringList(costs.values()).join(',').toStdString();
    EXPECT_TRUE(costs.contains("12.0000"));

    // The saved invoice opens by its id in the detail sheet.
    QCoro::connect(showPurchasingInvoiceDetailsForOrderRequestId(&window, orderId), &window, [] {});
    _PurchasingInvoiceDetailSheet *sheet = nullptr;
    ASSERT_EVENTUALLY_WITHIN((sheet = window.findChild<_PurchasingInvoiceDetailSheet *>()) != nullptr, 5000);
    EXPECT_EQ(sheet->findChildren<QWidget *>("detailItemTile").size(), 2);
    EXPECT_EQ(sheet->findChild<QLabel *>("detailSupplier")->text(), QStringLiteral("مستودع الحياة الطبي"));
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(window.findChild<_PurchasingInvoiceDetailSheet *>() == nullptr);
    AppNavigator::pop();
}
