// The purchase history against the stand-in's demo pharmacy, through the widgets: the manager opens
// the history from the purchase workspace, opens a seeded invoice, prints it, re-orders it into a
// new purchase tab and converts it into a prefilled sale.
#include "core/widgets/app_tappable.h"
#include "core/widgets/modal_layer.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

class PurchaseHistoryDemoTest : public StartFlowTest {
protected:
    QWidget *top() const { return stack ? stack->currentWidget() : nullptr; }
    template <typename T>
    T *onTop() const
    {
        QWidget *page = top();
        if (!page)
            return nullptr;
        if (auto *w = qobject_cast<T *>(page))
            return w;
        return page->findChild<T *>();
    }
    // The shown card of the invoice with that id.
    static AppTappable *cardOf(PurchasingInvoicementHistoryScreen *history, const QString &orderId)
    {
        for (AppTappable *tap : history->findChildren<AppTappable *>("purchaseOrderCardTap"))
            if (tap->property("orderId") == orderId && tap->isVisible())
                return tap;
        return nullptr;
    }
};

} // namespace

TEST_F(PurchaseHistoryDemoTest, TheManagerOpensPrintsReordersAndSellsASeededInvoice)
{
    activeLanguageObs().set(AppLanguage::English);
    ModalLayer::slideDurationMs() = 0;
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());

    PurchasingItemsScreen::push({});
    ASSERT_EVENTUALLY(onTop<PurchasingItemsScreen>() != nullptr);
    auto *historyButton = onTop<PurchasingItemsScreen>()->findChild<AppTappable *>("purchase_open_history");
    ASSERT_TRUE(historyButton);
    QTest::mouseClick(historyButton, Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(onTop<PurchasingInvoicementHistoryScreen>() && onTop<PurchasingInvoicementHistoryScreen>()->delivered(),
                             10000);
    PurchasingInvoicementHistoryScreen *history = onTop<PurchasingInvoicementHistoryScreen>();
    // At least the seeded thirty-four invoices and two returns; the returned ones carry their badge.
    EXPECT_GE(history->deliveredOrders().size(), 36);
    EXPECT_GE(history->returnCounts().size(), 2);

    history->_searchController->setText("PO/2025 17");
    ASSERT_EVENTUALLY(history->_visibleOrders.size() == 1);
    const PurchasingOrderRequestModel invoice = history->_visibleOrders.first();
    ASSERT_EVENTUALLY(cardOf(history, invoice.id.value_or("")) != nullptr);
    // On its title, outside its buttons.
    QTest::mouseClick(cardOf(history, invoice.id.value_or(""))->findChild<QLabel *>("orderCardTitle"), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(window.findChild<_PurchasingInvoiceDetailSheet *>() != nullptr, 10000);
    auto *sheet = window.findChild<_PurchasingInvoiceDetailSheet *>();
    EXPECT_EQ(sheet->findChild<QLabel *>("detailNumber")->text(), "PO/2025 17");
    EXPECT_EQ(sheet->findChild<QLabel *>("detailSupplier")->text(), QString::fromUtf8("شركة دار الدواء للتوزيع"));
    EXPECT_EQ(sheet->findChildren<QWidget *>("detailItemTile").size(), 2);
    EXPECT_TRUE(history->_detailsBusy);

    // Print: the PDF in the user's own temporary folder, with the supplier's debt ageing.
    sheet->findChild<QPushButton *>("detailPrintChip")->click();
    ASSERT_EVENTUALLY_WITHIN(!history->lastPdfPath().isEmpty(), 20000);
    EXPECT_TRUE(history->lastPdfPath().endsWith("/purchase_invoice_PO_2025_17.pdf"));
    QProcess text;
    text.start("pdftotext", {"-layout", history->lastPdfPath(), "-"});
    text.waitForFinished(20000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("Purchase invoice"));
    EXPECT_TRUE(printed.contains("Account balance by debt age"));

    // Re-order: the sheet closes and a purchase workspace opens with the lines in a tab.
    sheet->findChild<QPushButton *>("detailReorderButton")->click();
    ASSERT_EVENTUALLY_WITHIN(top() != history->parentWidget() && onTop<PurchasingItemsScreen>() != nullptr &&
                                 onTop<PurchasingItemsScreen>()->controller().isLoaded(),
                             10000);
    PurchaseWorkspaceController &reorder = onTop<PurchasingItemsScreen>()->controller();
    EXPECT_FALSE(reorder.isReturnMode);
    EXPECT_EQ(reorder.activeSlot().items.size(), 2);
    EXPECT_EQ(reorder.activeSlot().header.supplierId, invoice.supplierId);
    EXPECT_EQ(reorder.activeSlot().header.invoiceNumber, "PO/2025 17");
    ASSERT_EVENTUALLY(!history->_detailsBusy);
    AppNavigator::pop();
    ASSERT_EVENTUALLY(onTop<PurchasingInvoicementHistoryScreen>() == history);

    // Convert to sale: the point of sale opens with the invoice's lines in its cart.
    history->_searchController->setText("SI-5030");
    ASSERT_EVENTUALLY(history->_visibleOrders.size() == 1);
    const QString saleSource = history->_visibleOrders.first().id.value_or("");
    const int lines = int(awaitTask(PurchasingItemsService().getPosItemsForOrder(saleSource)).size());
    ASSERT_GT(lines, 0);
    ASSERT_EVENTUALLY(cardOf(history, saleSource) != nullptr);
    cardOf(history, saleSource)->findChild<QPushButton *>("orderCardConvert")->click();
    ASSERT_EVENTUALLY_WITHIN(onTop<PointOfSalesScreen>() != nullptr && onTop<PointOfSalesScreen>()->state().cart.size() == lines,
                             10000);
    AppNavigator::pop();
}
