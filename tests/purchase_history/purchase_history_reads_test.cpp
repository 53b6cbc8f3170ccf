// The purchase history's reads on the local database: the live feed, one invoice and its lines,
// and the sale, re-order and return derived from an invoice.
#include "purchase_history_fixture.h"

#include "services/purchasing_items/purchase_order_requests_watch.h"
#include "services/purchasing_items/purchasing_items_service.h"

#include <gtest/gtest.h>

namespace {

class PurchaseHistoryReadsTest : public PurchaseHistoryDbTest {
protected:
    PurchasingItemsService service;

    // Turns the signal into a return value by waiting until the first list arrives. The connection
    // is made after the watch is created, so a list emitted inside the creating call itself would
    // be missed. On a timeout the expectation fails and the result is an empty list.
    QList<PurchasingOrderRequestModel> firstDelivery(const QString &org)
    {
        QList<PurchasingOrderRequestModel> got;
        bool arrived = false;
        PurchaseOrderRequestsWatch *watch = service.watchOrganizationOrderRequests(org);
        QObject::connect(watch, &PurchaseOrderRequestsWatch::results, watch,
                         [&](const QList<PurchasingOrderRequestModel> &list) {
                             got = list;
                             arrived = true;
                         });
        EXPECT_TRUE(eventually([&] { return arrived; }));
        // The slot writes to this function's locals by reference, so the watch has to be gone
        // before they are.
        delete watch;
        return got;
    }

    // An invoice of three lines (A, B, C entered in that order) and a return of it.
    void seedInvoice()
    {
        // Each line leaves out something different, so one invoice covers the fallbacks: Beta has
        // no product id and no unit price, Gamma has no boxes and no cost price, Alpha has
        // everything. The creation times are one second apart, which fixes the order of the lines.
        supplier("sup-1", "Dar Al Dawa");
        catalogue("p-a", "Alpha", 10, "op-a", 7.5, 6.25);
        catalogue("p-b", "Beta", 2, "op-b", 0);
        catalogue("p-c", "Gamma", 1, "op-c", QVariant());
        order({"inv-1", "SI-1", "sup-1"});
        // Quantity is in boxes: 1 box and 3 strips of a 10-strip product make 1.3. The bonus of 1
        // is kept apart from it.
        line({"l-a", "inv-1", "p-a", "op-a", 1.3, 1.0, 3.0, 0.0, "10.0", "9.0", 1, "12.4", "2026-03-07T09:05:01.000"});
        line({"l-b", "inv-1", QVariant(), "op-b", 10.0, 10.0, 0.0, 0.0, QVariant(), "4.0", 2, "0", "2026-03-07T09:05:02.000"});
        line({"l-c", "inv-1", "p-c", "op-c", 3.0, QVariant(), 0.0, 0.0, "5.0", QVariant(), 0, "5", "2026-03-07T09:05:03.000"});
        order({"ret-1", "RT-1", "sup-1", "return", "inv-1", "2026-03-09T10:00:00.000"});
    }
};

} // namespace

TEST_F(PurchaseHistoryReadsTest, FeedListsThePharmacysLiveRowsNewestFirstWithSupplierNames)
{
    supplier("sup-1", "Dar Al Dawa");
    order({"a", "SI-1", "sup-1", "purchase", {}, "2026-03-01T10:00:00.000"});
    order({"b", "SI-2", QVariant(), "purchase", {}, "2026-03-03T10:00:00.000"});
    order({"c", "RT-1", "sup-1", "return", "a", "2026-03-02T10:00:00.000"});
    // This row and the next must stay out of the feed, one for its organization and one for its
    // deletion time. Both are newer than the dated rows that belong there, so a missing filter
    // would show near the top.
    order({"other", "SI-9", "sup-1", "purchase", {}, "2026-03-04T10:00:00.000", "5", kOtherOrg});
    order({"gone", "SI-8", "sup-1", "purchase", {}, "2026-03-05T10:00:00.000", "5", kOrg, {}, "2026-03-06T00:00:00"});
    order({"bad-date", QVariant(), QVariant(), "purchase", {}, "not a date"});

    const QList<PurchasingOrderRequestModel> orders = firstDelivery(kOrg);
    QStringList ids;
    for (const auto &o : orders)
        ids << o.id.value_or("");
    // Newest first is an order of texts here: "not a date" begins with a letter, which compares
    // greater than the digit 2 of the real dates.
    EXPECT_EQ(ids, (QStringList{"bad-date", "b", "c", "a"}));
    EXPECT_EQ(orders[3].supplierName, "Dar Al Dawa");
    EXPECT_FALSE(orders[1].supplierName);
    EXPECT_TRUE(orders[2].isReturn());
    EXPECT_EQ(orders[2].parentId, "a");
    EXPECT_DOUBLE_EQ(orders[3].total, 100.0);
    EXPECT_DOUBLE_EQ(orders[3].taxPercentage, 16.0);
    // The time that cannot be parsed is read as absent instead of dropping the row, and the
    // missing invoice number makes the id the displayed number.
    EXPECT_FALSE(orders[0].createdAt);
    EXPECT_EQ(orders[0].displayNumber(), "bad-date");

    // A new invoice arriving re-runs the feed.
    QList<PurchasingOrderRequestModel> latest;
    PurchaseOrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg);
    QObject::connect(watch, &PurchaseOrderRequestsWatch::results, watch,
                     [&](const QList<PurchasingOrderRequestModel> &list) { latest = list; });
    // The first delivery has to be in before the insert; otherwise a list of five could be the
    // first result and would prove nothing about re-running.
    ASSERT_TRUE(eventually([&] { return latest.size() == 4; }));
    order({"d", "SI-3", "sup-1", "purchase", {}, "2026-03-10T10:00:00.000"});
    // An unparsable time sorts by its text, before the dates.
    EXPECT_TRUE(eventually([&] { return latest.size() == 5 && latest[1].id == "d"; }));
    delete watch;

    // Without an organization the feed still delivers, since firstDelivery() also expects a list
    // to arrive, but that list is empty.
    EXPECT_TRUE(firstDelivery(QString()).isEmpty());
}

TEST_F(PurchaseHistoryReadsTest, ModelReadsLooseNumbersAndAbsentTexts)
{
    // Values come as the database or a server may hold them: an integer id becomes the text "7",
    // "12.5" is read as a number, and an unreadable "x" or a null amount counts as 0.
    const PurchasingOrderRequestModel m = PurchasingOrderRequestModel::fromMap(
        {{"id", 7}, {"sub_total", "12.5"}, {"discount", "x"}, {"tax", QVariant()}, {"total", 3}, {"type", "return"},
         {"created_at", "2026-03-07T09:05:00"}, {"invoice_number", QVariant()}});
    EXPECT_EQ(m.id, "7");
    EXPECT_DOUBLE_EQ(m.subTotal, 12.5);
    EXPECT_DOUBLE_EQ(m.discount, 0);
    EXPECT_DOUBLE_EQ(m.tax, 0);
    EXPECT_DOUBLE_EQ(m.total, 3);
    EXPECT_TRUE(m.isReturn());
    EXPECT_FALSE(m.invoiceNumber);
    ASSERT_TRUE(m.createdAt);
    EXPECT_EQ(m.createdAt->time().minute(), 5);
    EXPECT_EQ(PurchasingOrderRequestModel::fromMap({{"invoice_number", ""}}).displayNumber(), "--");
    EXPECT_THROW(PurchasingOrderRequestModel::fromMap({}), std::invalid_argument);
}

TEST_F(PurchaseHistoryReadsTest, ByIdAndLinesStayInsideTheSelectedPharmacy)
{
    seedInvoice();
    order({"foreign", "SI-X", QVariant(), "purchase", {}, "2026-03-01T10:00:00.000", "5", kOtherOrg});
    // The foreign line points at products of the selected pharmacy, so it is the organization, not
    // a failed product lookup, that has to keep it out.
    line({"fl", "foreign", "p-a", "op-a", 1.0, {}, 0.0, 0.0, "1", "1", 0, "0", "2026-03-01T10:00:00.000", kOtherOrg});

    const auto invoice = awaitTask(service.getOrderRequestById("inv-1"));
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->supplierName, "Dar Al Dawa");
    // An invoice of another pharmacy gives the same answer as an id that does not exist.
    EXPECT_FALSE(awaitTask(service.getOrderRequestById("foreign")));
    EXPECT_FALSE(awaitTask(service.getOrderRequestById("nothing")));
    EXPECT_TRUE(awaitTask(service.getOrderRequestItems("foreign")).isEmpty());

    const QList<QVariantMap> lines = awaitTask(service.getOrderRequestItems("inv-1"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value("id"), "l-a");
    EXPECT_EQ(lines[0].value("product_name"), "Alpha");
    EXPECT_EQ(lines[0].value("product_strips_count").toInt(), 10);
    // The product id comes from the pharmacy's product row when the line has none; boxes fall back
    // to the quantity.
    EXPECT_EQ(lines[1].value("product_id"), "p-b");
    EXPECT_EQ(lines[2].value("packs_quantity").toDouble(), 3.0);

    // The same service object is used on purpose: the pharmacy is looked up at each read, so
    // clearing the selection empties the very reads that have just succeeded.
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(awaitTask(service.getOrderRequestItems("inv-1")).isEmpty());
    EXPECT_FALSE(awaitTask(service.getOrderRequestById("inv-1")));
}

TEST_F(PurchaseHistoryReadsTest, PointOfSaleRowsAddTheBonusAndTakeTheCurrentSellPrice)
{
    // Alpha traced: 1 box + 1 bonus = 2 boxes, plus 3 of 10 strips = 2.3 in total, and 2.3 * 7.5 =
    // 17.25. Beta has 10 + 2 = 12 boxes at a sell price of 0. Gamma takes its 3 boxes from the
    // quantity, and its missing sell and cost prices read as 0.
    seedInvoice();
    const QList<QVariantMap> rows = awaitTask(service.getPosItemsForOrder("inv-1"));
    ASSERT_EQ(rows.size(), 3);
    struct Expect {
        QString name;
        double packs, strips, total, price, amount, cost;
    };
    const Expect expected[] = {{"Alpha", 2, 3, 2.3, 7.5, 2.3 * 7.5, 9},
                               {"Beta", 12, 0, 12, 0, 0, 4},
                               {"Gamma", 3, 0, 3, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].value("product_name"), expected[i].name);
        EXPECT_DOUBLE_EQ(rows[i].value("packs_quantity").toDouble(), expected[i].packs);
        EXPECT_DOUBLE_EQ(rows[i].value("strips_quantity").toDouble(), expected[i].strips);
        // The total comes from dividing strips by the strips per box, so it is compared with a
        // small tolerance, as is the amount built on it.
        EXPECT_NEAR(rows[i].value("total_quantity").toDouble(), expected[i].total, 1e-9);
        EXPECT_DOUBLE_EQ(rows[i].value("unit_price").toDouble(), expected[i].price);
        EXPECT_NEAR(rows[i].value("total").toDouble(), expected[i].amount, 1e-9);
        EXPECT_DOUBLE_EQ(rows[i].value("org_cost_price").toDouble(), expected[i].cost);
    }
    EXPECT_DOUBLE_EQ(rows[0].value("org_avg_cost_price").toDouble(), 6.25);
    // A missing average cost stays null, unlike the missing sell price, which becomes 0.
    EXPECT_TRUE(rows[1].value("org_avg_cost_price").isNull());
    EXPECT_EQ(rows[0].value("organization_product_id"), "op-a");
    EXPECT_TRUE(awaitTask(service.getPosItemsForOrder("")).isEmpty());
}

TEST_F(PurchaseHistoryReadsTest, ReorderAndReturnDraftsListTheLinesLastFirstWithTheirHeaders)
{
    seedInvoice();
    const auto invoice = awaitTask(service.getOrderRequestById("inv-1"));
    ASSERT_TRUE(invoice);
    const auto reorder = awaitTask(service.getReorderDraftForOrder(*invoice));
    const auto back = awaitTask(service.getReturnDraftForOrder(*invoice));
    ASSERT_TRUE(reorder && back);
    QStringList names;
    for (const PurchaseDraftItem &item : reorder->items)
        names << item.productName;
    EXPECT_EQ(names, (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(reorder->header.supplierId, "sup-1");
    EXPECT_EQ(reorder->header.supplierName, "Dar Al Dawa");
    EXPECT_EQ(reorder->header.invoiceNumber, "SI-1");
    EXPECT_DOUBLE_EQ(reorder->header.orderDiscount, 4.0);
    EXPECT_DOUBLE_EQ(reorder->header.taxPercentage, 16.0);
    // Both drafts come from the same invoice and have the same kind of header; the link to the
    // parent invoice and its date is what marks the return.
    EXPECT_FALSE(reorder->header.parentOrderRequestId);
    EXPECT_TRUE(reorder->header.parentInvoiceDate.isEmpty());
    EXPECT_EQ(reorder->header.discountMode, "total");
    EXPECT_EQ(reorder->editor, PurchaseDraftEditor());
    EXPECT_FALSE(reorder->sourceSharedDraftId);
    EXPECT_EQ(back->header.parentOrderRequestId, "inv-1");
    // The date is passed on as the stored text, milliseconds included, not in a display format.
    EXPECT_EQ(back->header.parentInvoiceDate, "2026-03-07T09:05:00.000");

    // The list is reversed, so the line entered first is at index 2.
    const PurchaseDraftItem &alpha = reorder->items[2];
    EXPECT_EQ(alpha.productId, "p-a");
    EXPECT_DOUBLE_EQ(alpha.packsQuantity, 1);
    EXPECT_DOUBLE_EQ(alpha.stripsQuantity, 3);
    // Unlike in the point of sale rows, the bonus is not added to the boxes, which stay at 1, but
    // it does count in the total: 1 + 3/10 + 1 = 2.3.
    EXPECT_DOUBLE_EQ(alpha.totalQuantity, 2.3);
    EXPECT_DOUBLE_EQ(alpha.bonus, 1);
    EXPECT_DOUBLE_EQ(alpha.discountPercent, 12.4);
    EXPECT_DOUBLE_EQ(alpha.baseDiscountPercent, 12.4);
    // Only the paid quantity is charged, without the bonus: 1.3 * 10 = 13, less 12.4% (1.612),
    // gives 11.388.
    EXPECT_NEAR(alpha.lineTotal, 1.3 * 10 - 1.3 * 10 * 12.4 / 100, 1e-9);
    EXPECT_EQ(alpha.expireDate, "2027-01-31");
    EXPECT_TRUE(alpha.lotNumber.isEmpty() && alpha.gtin.isEmpty());
    // The draft does not take over the catalogue's sell price of 7.5.
    EXPECT_DOUBLE_EQ(alpha.sellPrice, 0);
    EXPECT_EQ(alpha.stripsPerBox, 10);
    EXPECT_FALSE(alpha.reorderLimit);
    // Without a unit price both prices are the cost price, and the other way round.
    EXPECT_DOUBLE_EQ(reorder->items[1].unitPrice, 4.0);
    EXPECT_DOUBLE_EQ(reorder->items[1].costPrice, 4.0);
    EXPECT_DOUBLE_EQ(reorder->items[0].costPrice, 5.0);
    // Local ids are made anew for each draft, so a re-order and a return of one invoice can be
    // open together without sharing item ids.
    EXPECT_NE(reorder->items[0].localItemId, back->items[0].localItemId);

    // A model without an id gives no draft, even though it is otherwise a valid object.
    PurchasingOrderRequestModel noId;
    EXPECT_FALSE(awaitTask(service.getReorderDraftForOrder(noId)));
}

TEST_F(PurchaseHistoryReadsTest, LinesWithoutProductAreDroppedAndIntegersReadTowardsZero)
{
    // Numbers are cut towards zero, so -2.9 gives -2 and not -3. Text has to be a whole integer:
    // "3" gives 3, but "3.5" gives 0 instead of 3.
    const QList<std::pair<QVariant, int>> ints{{QVariant(), 0}, {2.9, 2}, {-2.9, -2}, {"3", 3}, {"3.5", 0}, {"x", 0}, {7, 7}};
    for (const auto &[value, expected] : ints)
        EXPECT_EQ(PurchasingItemsService::_toIntValue(value), expected) << value.toString().toStdString();
    EXPECT_FALSE(PurchasingItemsService::_orderRequestItemToDraftItem({{"product_id", "  "}, {"quantity", 1}}));
    // The product id is trimmed, and it also serves as the name when the line has none.
    const auto named = PurchasingItemsService::_orderRequestItemToDraftItem({{"product_id", " p "}, {"quantity", 2}});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->productName, "p");
    EXPECT_DOUBLE_EQ(named->packsQuantity, 2); // no packs key: the quantity

    order({"empty", "SI-E", QVariant()});
    // Written with its own SQL because line() would fill the prices and box counts that are to
    // stay unset here.
    exec("INSERT INTO order_request_items (id, organization_id, order_request_id, product_id, quantity, created_at) "
         "VALUES ('x1', ?, 'empty', '', 1, '2026-01-01T00:00:00')",
         {kOrg});
    PurchasingOrderRequestModel empty;
    empty.id = "empty";
    // The invoice exists and has a line, but that line gives no draft item, and a draft without
    // items is not returned at all. The point of sale read below keeps the same line.
    EXPECT_FALSE(awaitTask(service.getReorderDraftForOrder(empty)));
    EXPECT_FALSE(awaitTask(service.getReturnDraftForOrder(empty)));
    EXPECT_EQ(awaitTask(service.getPosItemsForOrder("empty")).size(), 1);
}

TEST_F(PurchaseHistoryReadsTest, AClosedDatabaseGivesEmptyResultsAndOneEmptyList)
{
    // The manager is closed under a service that already exists, so the reads have to cope at call
    // time, not at construction.
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_TRUE(awaitTask(service.getOrderRequestItems("inv-1")).isEmpty());
    EXPECT_FALSE(awaitTask(service.getOrderRequestById("inv-1")));
    EXPECT_TRUE(awaitTask(service.getPosItemsForOrder("inv-1")).isEmpty());
    int deliveries = 0;
    PurchaseOrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg);
    // An empty list adds 1 and a filled one adds 100, so a single filled list could not be
    // mistaken for the expected empty one.
    QObject::connect(watch, &PurchaseOrderRequestsWatch::results, watch,
                     [&](const QList<PurchasingOrderRequestModel> &list) { deliveries += list.isEmpty() ? 1 : 100; });
    EXPECT_TRUE(eventually([&] { return deliveries == 1; }));
    delete watch;
    // The manager is static state shared beyond this test, so it is brought up again before the
    // fixture's tear-down runs.
    awaitTask(PowerSyncManager::initialize());
}
