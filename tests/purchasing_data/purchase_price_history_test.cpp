/*
 * Checks what the purchasing service returns as a product's purchase price history and how two
 * sheets, the price history and the invoice detail, show such data. Rows are written straight into
 * the test database through the request and line helpers, then read back through the service or
 * opened by id in a window. A request has to be written before a test reads its lines, since a
 * line carries only the request's id. The last test needs no rows of its own and checks the date
 * and status formatting directly.
 */
#include "purchasing_fixture.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/widgets/modal_layer.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/purchasing_items/widgets/purchase_price_history_sheet.h"
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Switches the app to English for the lifetime of the object and puts the earlier language back.
// The initializer reads the current language before the body replaces it.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

class PriceHistoryTest : public PurchasingDbTest {
protected:
    // As a fixture member it is built before SetUp and destroyed after TearDown, so the whole test
    // runs in English and expected texts such as "Approved" hold.
    English english;

    // Both products get one pharmacy row each in kOrg. Supplier s2 is stored already soft-deleted,
    // so a purchase from it exercises the name fallback.
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        exec("INSERT INTO products (id, name) VALUES ('P1', 'Panadol'), ('P2', 'Brufen')");
        exec("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op-1', ?, 'P1'), ('op-2', ?, 'P2')",
             {kOrg, kOrg});
        exec("INSERT INTO users (id, name) VALUES ('u-s1', 'Delta Pharma'), ('u-s2', 'Gone Supplier')");
        exec("INSERT INTO suppliers (id, user_id, organization_id, deleted_at) VALUES ('s1', 'u-s1', ?, NULL), "
             "('s2', 'u-s2', ?, '2026-01-01T00:00:00')",
             {kOrg, kOrg});
    }
    // Writes an approved request numbered "INV-" plus its id. The type is a QVariant so that a
    // test can store NULL in it.
    static void request(const QString &id, const QVariant &type, const QString &createdAt, const QVariant &invoiceDate = QVariant(),
                        const QString &supplier = "s1", const QVariant &deletedAt = QVariant(), const QString &org = kOrg)
    {
        exec("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, invoice_number, invoice_date, "
             "created_at, deleted_at) VALUES (?, ?, ?, ?, 'approved', ?, ?, ?, ?)",
             {id, org, supplier, type, "INV-" + id, invoiceDate, createdAt, deletedAt});
    }
    // Cost goes into both price columns as text. The line's organization is kOrg even when its
    // request belongs to another one, so in that case only the request's organization can keep the
    // line out.
    static void line(const QString &id, const QString &requestId, const QVariant &productId, const QVariant &orgProductId,
                     const QString &cost, double quantity = 10, int bonus = 0, const QString &discount = "0",
                     const QVariant &deletedAt = QVariant())
    {
        exec("INSERT INTO order_request_items (id, organization_id, order_request_id, product_id, organization_product_id, "
             "cost_price, unit_price, quantity, bonus, discount, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, requestId, productId, orgProductId, cost, cost, quantity, bonus, discount, deletedAt});
    }
    // Turns each row into "request:cost" in the order the service returned, so one list comparison
    // checks membership and order together.
    QStringList history(const QString &org = kOrg, const QString &product = "P1")
    {
        QStringList ids;
        for (const QVariantMap &row : awaitTask(PurchasingItemsService().getProductPurchaseHistory(org, product)))
            ids << row.value("order_request_id").toString() + ":" + row.value("cost_price").toString();
        return ids;
    }
};

TEST_F(PriceHistoryTest, CheapestFirstByNumberTiesNewestFirstReturnsAndDeletedRowsOut)
{
    // The three valid purchases differ in date, and r-tie is the newest, to settle equal prices.
    request("r-old", "purchase", "2025-01-01T10:00:00");
    request("r-new", "purchase", "2026-02-01T10:00:00");
    request("r-tie", "purchase", "2026-03-01T10:00:00");
    // From here each request breaks one condition: a return, a deleted request, a NULL type,
    // another organization. Their lines cost 1, so any that slipped through would head the list.
    request("r-ret", "return", "2026-03-02T10:00:00");
    request("r-del", "purchase", "2026-03-03T10:00:00", QVariant(), "s1", "2026-03-04T00:00:00");
    request("r-null", QVariant(), "2026-03-03T10:00:00");
    request("r-other", "purchase", "2026-03-03T10:00:00", QVariant(), "s1", QVariant(), kOtherOrg);
    line("l1", "r-old", "P1", "op-1", "3.50");
    line("l2", "r-new", "P1", "op-1", "4.00");
    line("l3", "r-tie", "P1", "op-1", "4.00");
    line("l4", "r-new", "P1", "op-1", "10"); // 10 after 4 by number, not before it as text
    line("l5", "r-ret", "P1", "op-1", "1");
    line("l6", "r-del", "P1", "op-1", "1");
    // Here the request is valid and only the line is deleted.
    line("l7", "r-new", "P1", "op-1", "1", 1, 0, "0", "2026-03-04T00:00:00");
    line("l8", "r-null", "P1", "op-1", "1");
    line("l9", "r-other", "P1", "op-1", "1");
    line("l10", "r-new", "P2", "op-2", "1");
    line("l11", "r-old", "", "op-1", "3.75"); // found through its pharmacy product row
    // NULL is the second way a line can lack its product id; op-1 still leads to P1.
    line("l12", "r-old", QVariant(), "op-1", "3.80");
    // At 4.00 the March request r-tie precedes the February request r-new, and r-new appears again
    // at 10 because rows are per line, not per request.
    EXPECT_EQ(history(), QStringList({"r-old:3.50", "r-old:3.75", "r-old:3.80", "r-tie:4.00", "r-new:4.00", "r-new:10"}));
    // l11 stores an empty product id, yet an empty argument must not match it.
    EXPECT_TRUE(history(kOrg, "").isEmpty());
    EXPECT_TRUE(history("", "P1").isEmpty());
}

TEST_F(PriceHistoryTest, TilesShowTheirFactsAndFallbacks)
{
    // The invoice date differs from the creation date, so the tile shows which one it took; r2 has
    // no invoice date and falls back to its creation day.
    request("r1", "purchase", "2026-02-01T10:00:00", "2026-01-20");
    request("r2", "purchase", "2026-02-02T10:00:00", QVariant(), "s2");
    line("l1", "r1", "P1", "op-1", "3.5", 10, 2, "7.6");
    line("l2", "r2", "P1", "op-1", "4", 10, 0, "0");
    const QList<QVariantMap> rows = awaitTask(PurchasingItemsService().getProductPurchaseHistory(kOrg, "P1"));
    ASSERT_EQ(rows.size(), 2);
    PurchasePriceHistorySheet sheet("Panadol", rows, false);
    const QList<_PriceHistoryTile *> tiles = sheet.findChildren<_PriceHistoryTile *>();
    // Fatal, because the checks below index both tiles.
    ASSERT_EQ(tiles.size(), 2);
    const auto fact = [](QWidget *tile, const char *name) {
        QLabel *l = tile->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->property("value").toString() : QStringLiteral("<none>");
    };
    // Only the tile of the cheapest row, 3.5 against 4, is marked first.
    EXPECT_TRUE(tiles[0]->property("first").toBool());
    EXPECT_FALSE(tiles[1]->property("first").toBool());
    EXPECT_EQ(fact(tiles[0], "price_history_supplier"), "Delta Pharma");
    // A bonus of 2 is added in brackets; the second tile, with bonus 0, shows the bare quantity.
    EXPECT_EQ(fact(tiles[0], "price_history_quantity"), "10 (+2)");
    // 7.6 is rounded to a whole percent. A discount of 0 creates no label at all, as the second
    // tile shows.
    EXPECT_EQ(fact(tiles[0], "price_history_discount"), "8%");
    EXPECT_EQ(fact(tiles[0], "price_history_date"), "2026-01-20");
    EXPECT_EQ(fact(tiles[0], "price_history_invoice_number"), "INV-r1");
    EXPECT_EQ(fact(tiles[1], "price_history_supplier"), "supplier"); // a deleted supplier
    EXPECT_EQ(fact(tiles[1], "price_history_quantity"), "10");
    EXPECT_EQ(fact(tiles[1], "price_history_discount"), "<none>");
    EXPECT_EQ(fact(tiles[1], "price_history_date"), "2026-02-02");
    EXPECT_TRUE(tiles[0]->findChild<QLabel *>("price_history_cost")->text().startsWith("3.50"));

    // A row without dates gives a dash, and a date text that cannot be parsed is shown as stored.
    EXPECT_EQ(PurchasePriceHistorySheet::_formatDate({}), "—");
    EXPECT_EQ(PurchasePriceHistorySheet::_formatDate({{"created_at", "last week"}}), "last week");

    // No rows brings the empty notice, and an empty product name leaves out the product label.
    PurchasePriceHistorySheet empty("", {}, false);
    EXPECT_NE(empty.findChild<QLabel *>("price_history_empty"), nullptr);
    EXPECT_EQ(empty.findChild<QLabel *>("price_history_product"), nullptr);
}

TEST_F(PriceHistoryTest, TheDetailSheetOpensByIdWithoutActions)
{
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    showPageStackWindow(window);
    // A manager is signed in, and the sheet still has to come without the print, reorder and
    // convert buttons.
    SessionState s;
    s.userId = "user-1";
    s.organizationId = kOrg;
    s.roleType = "manager";
    SessionContext::publish(s);
    request("r1", "purchase", "2026-02-01T10:00:00");
    // Set by a separate update because request() always writes an invoice number and has no tax
    // argument.
    exec("UPDATE order_requests SET invoice_number = NULL, tax_percentage = '16' WHERE id = 'r1'");
    request("r2", "return", "2026-02-05T10:00:00");
    // The padded status checks trimming, and the parent link makes r1 the source of the parent
    // date.
    exec("UPDATE order_requests SET parent_id = 'r1', status = ' Approved ' WHERE id = 'r2'");
    line("l1", "r2", "P1", "op-1", "5", 10, 0, "-5");

    QCoro::connect(showPurchasingInvoiceDetailsForOrderRequestId(&window, "missing"), &window, [] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChild<_PurchasingInvoiceDetailSheet *>(), nullptr);

    QCoro::connect(showPurchasingInvoiceDetailsForOrderRequestId(&window, "r2"), &window, [] {});
    ASSERT_EVENTUALLY(window.findChild<_PurchasingInvoiceDetailSheet *>() != nullptr);
    auto *sheet = window.findChild<_PurchasingInvoiceDetailSheet *>();
    // Captures the sheet pointer by reference, so after the reassignment below it reads the second
    // sheet.
    const auto text = [&sheet](const char *name) {
        QLabel *l = sheet->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("detailStatus"), "Approved");
    EXPECT_EQ(text("detailParentDate"), _formatPurchasingDate(QDateTime(QDate(2026, 2, 1), QTime(10, 0))));
    // A negative discount raises the amount: 10 × 5 = 50, and 5% more is 52.50.
    EXPECT_EQ(text("detailItemAmount"), "Amount: 52.50");
    EXPECT_TRUE(text("detailItemInfo").contains("-5%"));
    EXPECT_EQ(sheet->findChild<QPushButton *>("detailPrintChip"), nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton *>("detailReorderButton"), nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton *>("detailConvertButton"), nullptr);
    ModalLayer::close(sheet);
    // The first sheet must be gone before the next opens, or findChild could return the old one.
    ASSERT_EVENTUALLY(window.findChild<_PurchasingInvoiceDetailSheet *>() == nullptr);

    QCoro::connect(showPurchasingInvoiceDetailsForOrderRequestId(&window, "r1"), &window, [] {});
    ASSERT_EVENTUALLY(window.findChild<_PurchasingInvoiceDetailSheet *>() != nullptr);
    sheet = window.findChild<_PurchasingInvoiceDetailSheet *>();
    EXPECT_EQ(text("detailNumber"), "r1"); // the id stands in for a missing number
    EXPECT_EQ(text("detailParentDate"), "<none>");
    // The caption is reached as the first label beside the tax value; the stored '16' appears with
    // one decimal.
    EXPECT_TRUE(sheet->findChild<QLabel *>("detailTax")->parentWidget()->findChildren<QLabel *>().first()->text().contains("Tax (16.0%)"));
    EXPECT_NE(text("detailNoItems"), "<none>");
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(window.findChild<_PurchasingInvoiceDetailSheet *>() == nullptr);
    SessionContext::clear();
}

TEST_F(PriceHistoryTest, PurchasingDatesAndStatusesAreWrittenForTheSheet)
{
    EXPECT_EQ(_formatPurchasingDate(std::nullopt), "--");
    EXPECT_EQ(_formatPurchasingDate(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), "2024-03-05 09:07");
    // Known statuses match whatever their case or outer spaces, an unknown one passes through
    // unchanged, and empty or NULL gives "--".
    const struct {
        std::optional<QString> stored;
        QString shown;
    } cases[] = {{"pending", "Pending"}, {" Approved ", "Approved"}, {"RECEIVED", "Received"}, {"completed", "Completed"},
                 {"rejected", "Rejected"}, {"cancelled", "Cancelled"}, {"on hold", "on hold"}, {"", "--"}, {std::nullopt, "--"}};
    for (const auto &k : cases)
        EXPECT_EQ(_PurchasingInvoiceDetailSheet::_localizedOrderRequestStatus(k.stored), k.shown);
}

} // namespace
