// A sale and a return are quoted by the number the billing history shows for them on the product's
// movement sheet, the customer's movement report and the profit sheets.

#include "stock_reports_fixture.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/display_number.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/modal_layer.h"
#include "services/pos/invoice_history_service.h"
#include "services/reports/customer_movement_report_service.h"
#include "views/reports/item_movement_sheet.h"
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_sheets.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both ids are long and uuid-like, so a sheet that printed the id, or a piece of it, could not be
// mistaken for the short counted number the tests expect.
const QString kSale = QStringLiteral("5a1e0000-0000-4000-8000-00000000000a");
const QString kBack = QStringLiteral("7e70aaaa-0000-4000-8000-00000000000b");

QString labelOf(const QWidget *w, const QString &name)
{
    auto *l = w ? w->findChild<QLabel *>(name) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// SetUp() writes one small order history, and historyNumber() reads from it the number that each
// sheet is compared with. The first test pins those numbers to literals, so the later ones cannot
// pass by sharing a wrong number with the history.
class RunningNumberSheetsTest : public StockReportsTest {
protected:
    // Set as a member, so it is in place before SetUp() runs; the tests look for English captions
    // such as "Invoice Number".
    LanguageScope english{AppLanguage::English};

    // Two sales before the one looked at (one of them removed since, which keeps its place), the sale,
    // a sale of another pharmacy, and the sale's return.
    void SetUp() override
    {
        // The base has to run first, because the rows below need the database and the published
        // session.
        StockReportsTest::SetUp();
        record("a", "Amoxil");
        customer("c1", "Huda");
        // The count by creation time runs early 1, removed 2, the sale 3, the return 4. Changing
        // the rows or their dates shifts the literals in the first test.
        order("early", "purchase", 5, "2024-03-01T09:00:00.000");
        order("removed", "purchase", 6, "2024-03-02T09:00:00.000", {{"deleted_at", "2024-03-03T09:00:00.000"}});
        order(kSale, "purchase", 30, "2024-03-05T10:00:00.000", {{"customer_id", "c1"}});
        // order() keeps an organization_id given in the extra columns, so this sale belongs to the
        // other pharmacy. If it were counted, the return would become 5.
        order("theirs", "purchase", 7, "2024-03-05T11:00:00.000", {{"organization_id", kOtherOrg}});
        order(kBack, "return", 10, "2024-03-06T10:00:00.000", {{"customer_id", "c1"}, {"source_order_id", kSale}});
        insert("order_items", {{"id", "l1"}, {"order_id", kSale}, {"organization_product_id", "a"}, {"total_quantity", 3},
                               {"unit_price", 10}, {"total", 30}, {"discount", "0"}});
        // Both descriptions carry the sale's id, also the one for the return, so both movement
        // rows are expected to quote number 3 and not 4.
        move("m1", "a", "out", 3, "2024-03-05T10:00:01.000", {{"description", "Sale - invoice " + kSale}});
        move("m2", "a", "in", 1, "2024-03-06T10:00:01.000", {{"description", "Return - invoice " + kSale}});
    }

    // What the billing history's card shows for the invoice.
    static QString historyNumber(const QString &id)
    {
        // Looks the invoice up by id among the rows of a history page and formats it with
        // DisplayNumber::ofRow().
        InvoiceHistoryFilter filter;
        filter.organizationId = kOrg;
        for (const QVariantMap &row : awaitTask(InvoiceHistoryService::historyPage(filter, std::nullopt, 50, {})))
            if (row.value(QStringLiteral("id")).toString() == id)
                return DisplayNumber::ofRow(row);
        // A marker that is no number, so an invoice absent from the page shows up as such in the
        // failure text.
        return QStringLiteral("<not listed>");
    }
};

TEST_F(RunningNumberSheetsTest, TheHistoryNumbersTheInvoicesByThePharmacysCount)
{
    // The removed order still takes place 2 and the other pharmacy's sale takes none, which leaves
    // 3 and 4.
    EXPECT_EQ(historyNumber(kSale), "3");
    EXPECT_EQ(historyNumber(kBack), "4");
}

TEST_F(RunningNumberSheetsTest, TheItemMovementSheetQuotesASaleAndItsReturnAsTheHistoryDoes)
{
    ItemMovementSheet sheet(kOrg, "p-a", "Amoxil", true);
    sheet.resize(600, 700);
    // The qualified name calls QWidget's own show(), whatever show() the sheet class may declare
    // itself.
    sheet.QWidget::show();
    // The rows arrive asynchronously, so the wait covers both the finished load and the two row
    // widgets the loop goes through.
    ASSERT_EVENTUALLY(sheet.list() && sheet.list()->loadedOnce() && !sheet.list()->isLoading() &&
                      sheet.findChildren<QWidget *>(QStringLiteral("item_movement_row")).size() == 2);
    // The return's line names the sale it brought back, as its movement does.
    for (QWidget *tile : sheet.findChildren<QWidget *>(QStringLiteral("item_movement_row"))) {
        const std::string which = tile->property("transactionId").toString().toStdString();
        EXPECT_EQ(labelOf(tile, "item_movement_document"), "#" + historyNumber(kSale)) << which;
        // The detail labels are read after the click on the row. Each value label holds its
        // caption in the "label" property, which is how the invoice number is picked out.
        QTest::mouseClick(tile, Qt::LeftButton);
        QString shown = QStringLiteral("<none>");
        for (QLabel *v : tile->findChildren<QLabel *>(QStringLiteral("item_movement_detail_value")))
            if (v->property("label").toString() == "Invoice Number")
                shown = v->text();
        // The detail shows the bare number, while the row's document label above puts "#" before
        // it.
        EXPECT_EQ(shown, historyNumber(kSale)) << which;
    }
}

TEST_F(RunningNumberSheetsTest, TheCustomerMovementReportQuotesTheInvoicesAsTheHistoryDoes)
{
    using S = CustomerMovementReportsScreen;
    const CustomerMovementReportData data = awaitTask(_CustomerMovementReportService::getCustomerMovementReport("c1"));
    ASSERT_EQ(data.orders.size(), 2);
    const TableRowSource table = S::_buildDesktopTableData(data.orders, AppLanguage::English);
    const QList<ReportCardData> cards = S::cards(data.orders, AppLanguage::English);
    for (int i = 0; i < data.orders.size(); ++i) {
        // historyNumber() searches by order id, so invoiceNumber has to hold the id here and not
        // the displayed number.
        const QString number = historyNumber(data.orders.at(i).invoiceNumber);
        // Order i stands at table row i + 1, since row 0 is not an order.
        EXPECT_EQ(table.row(i + 1).at(0).value("value").toString(), number);
        EXPECT_EQ(cards.at(i).title, "Invoice Number: " + number);
        EXPECT_EQ(S::_buildOrderRowData(data.orders.at(i), true).at(0), number) << "the export";
    }
}

TEST_F(RunningNumberSheetsTest, TheProfitSheetsQuoteTheInvoicesAsTheHistoryDoes)
{
    QWidget window;
    window.resize(1280, 800);
    // Set before the sheet opens, so that neither opening nor closing spends time on the slide.
    ModalLayer::slideDurationMs() = 0;
    window.show();
    // The rows are built by hand with an id and a price but no display number, so the sheet has to
    // find it from the orders written in SetUp().
    InvoiceProfitRow sale, back;
    sale.id = kSale;
    sale.salePrice = 30;
    back.id = kBack;
    back.isReturn = true;
    back.salePrice = -10;
    DailyProfitRow day;
    day.key = "2024-03-05";
    day.invoiceCount = 1;
    // Started without waiting for its result, because the test still has to inspect the open sheet
    // and close it itself.
    startDetached(DayProfitSheet::show(&window, day, {sale, back}), &window);
    ProfitSheetShell *sheet = nullptr;
    // The condition also assigns sheet on each poll, so the pointer is set once the wait succeeds.
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) &&
                      (sheet = ModalLayer::topmost(&window)->findChild<ProfitSheetShell *>(QStringLiteral("dayProfitSheet"))));
    QStringList tiles;
    for (auto *tile : sheet->findChildren<InvoiceProfitTile *>(QStringLiteral("invoiceProfitTile")))
        tiles << labelOf(tile, "invoiceNumber");
    EXPECT_EQ(tiles, (QStringList{"#" + historyNumber(kSale), "#" + historyNumber(kBack)}));
    // The invoice's own sheet, opened from its tile, carries the same number.
    auto *first = sheet->findChild<InvoiceProfitTile *>(QStringLiteral("invoiceProfitTile"));
    ASSERT_NE(first, nullptr);
    // The built sheet has no other owner here, so the unique_ptr deletes it.
    const std::unique_ptr<QWidget> own(InvoiceProfitSheet::build(first->row(), true));
    EXPECT_EQ(labelOf(own.get(), "profitSheetTitle"), "Invoice #" + historyNumber(kSale));
    // Closes the sheet and waits until its layer is gone, before the window goes out of scope.
    ModalLayer::topmost(&window)->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);
}

} // namespace
