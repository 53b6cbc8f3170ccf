/*
 * Checks OrderRequestsService against a local database. The tests seed rows with raw SQL, call the
 * service, then read the tables back with SQL, so both the returned result and the stored row are
 * checked. Lists come from watch objects that deliver through a signal, which the fixture helpers
 * turn into a plain return value by waiting for the first delivery. Writes are tasks whose outcome
 * is either a failure with a message or a success. The last test closes the shared database
 * manager and opens it again before it ends.
 */
#include "purchasing_fixture.h"

#include "services/order_requests_service/order_requests_service.h"

namespace {

class OrderRequestsTest : public PurchasingDbTest {
protected:
    OrderRequestsService service;

    // Binds total twice, so sub_total equals total and the discount is '0'. The total is passed as
    // text so that a malformed amount can be stored. The invoice number is built from the id: "a"
    // gives "INV-a". A default QVariant for deletedAt is stored as NULL.
    static void request(const QString &id, const QString &status, const QString &type = QStringLiteral("purchase"),
                        const QString &total = QStringLiteral("100"), const QVariant &deletedAt = QVariant(),
                        const QString &org = kOrg, const QString &created = QStringLiteral("2026-02-01T10:00:00.000"))
    {
        exec("INSERT INTO order_requests (id, organization_id, supplier_id, employee_id, type, status, sub_total, "
             "discount, total, invoice_number, created_at, deleted_at) VALUES (?, ?, 'sup-1', 'emp-1', ?, ?, ?, '0', ?, "
             "'INV-' || ?, ?, ?)",
             {id, org, type, status, total, total, id, created, deletedAt});
    }
    // The last character of the id becomes the seconds digit of created_at, so "l1" is stamped
    // 10:00:01 and "l3" 10:00:03. Ids must therefore end in a digit, and that digit decides the
    // order of the lines.
    static void line(const QString &id, const QString &requestId, const QString &orgProductId,
                     const QVariant &costPrice = QStringLiteral("12.5"), const QVariant &deletedAt = QVariant())
    {
        exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity, "
             "cost_price, unit_price, discount, created_at, deleted_at) VALUES (?, ?, ?, ?, 4, ?, '15', '0', ?, ?)",
             {id, kOrg, requestId, orgProductId, costPrice, "2026-02-01T10:00:0" + id.right(1) + ".000", deletedAt});
    }
    QList<OrderRequestModel> requests()
    {
        QList<OrderRequestModel> got;
        // A separate flag is needed because an empty list is a valid delivery and would look the
        // same as no delivery yet.
        bool arrived = false;
        OrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg);
        QObject::connect(watch, &OrderRequestsWatch::results, watch, [&](const QList<OrderRequestModel> &list) {
            got = list;
            arrived = true;
        });
        // A non-fatal check, because the fatal ASSERT macros return without a value and would not
        // compile in a function that returns a list.
        EXPECT_TRUE(eventually([&] { return arrived; }));
        // The lambda writes to locals by reference. Deleting the watch, which is both sender and
        // context of the connection, ends deliveries before those locals go out of scope.
        delete watch;
        return got;
    }
    QList<InvoiceItemViewModel> lines(const QString &requestId)
    {
        QList<InvoiceItemViewModel> got;
        bool arrived = false;
        InvoiceItemsWatch *watch = service.watchOrderRequestItems(requestId);
        QObject::connect(watch, &InvoiceItemsWatch::results, watch, [&](const QList<InvoiceItemViewModel> &list) {
            got = list;
            arrived = true;
        });
        EXPECT_TRUE(eventually([&] { return arrived; }));
        delete watch;
        return got;
    }
};

} // namespace

TEST_F(OrderRequestsTest, TheListShowsEveryLiveRowWithNamesAndLeavesMalformedOnesOut)
{
    exec("INSERT INTO users (id, name) VALUES ('u-sup', 'Nour Supplies'), ('u-emp', 'Salma')");
    exec("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup-1', 'u-sup', ?)", {kOrg});
    exec("INSERT INTO employees (id, user_id, organization_id, deleted_at) VALUES ('emp-1', 'u-emp', ?, NULL)", {kOrg});
    request("a", "pending");
    request("b", "approved", "purchase", "250", QVariant(), kOrg, "2026-02-03T10:00:00.000"); // saved by the workspace
    request("c", "pending", "purchase", "lots");                                              // malformed total
    request("d", "pending", "purchase", "1", QStringLiteral(""));                              // empty deleted_at: live
    request("e", "pending", "purchase", "1", QStringLiteral("2026-02-02"));
    request("f", "pending", "purchase", "1", QVariant(), kOtherOrg);
    QList<OrderRequestModel> list = requests();
    QStringList ids;
    for (const OrderRequestModel &r : list)
        ids << r.id.value_or(QString());
    // "b" has the latest created_at and comes first; "a" and "d" share one timestamp and are
    // expected in id order. "c" drops out for its total, "e" for its deletion date and "f" for its
    // organization.
    EXPECT_EQ(ids, (QStringList{"b", "a", "d"}));
    EXPECT_EQ(list[0].supplierName, "Nour Supplies");
    EXPECT_EQ(list[0].employeeName, "Salma");
    EXPECT_EQ(list[0].total, 250);

    // Deleting the supplier and the employee must not remove the request from the list. The row
    // stays at index 0 and just loses both names.
    exec("UPDATE suppliers SET deleted_at = '2026-02-04'");
    exec("UPDATE employees SET deleted_at = '2026-02-04'");
    list = requests();
    EXPECT_EQ(list[0].supplierName, std::nullopt);
    EXPECT_EQ(list[0].employeeName, std::nullopt);
}

TEST_F(OrderRequestsTest, TheOpenListIsDeliveredAgainAfterAWriteOfEachTableItReads)
{
    exec("INSERT INTO users (id, name) VALUES ('u-sup', 'Nour Supplies'), ('u-emp', 'Salma')");
    exec("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup-1', 'u-sup', ?)", {kOrg});
    exec("INSERT INTO employees (id, user_id, organization_id) VALUES ('emp-1', 'u-emp', ?)", {kOrg});
    request("a", "pending");
    // Declared before the watch and filled through a reference, so it has to outlive the
    // connection.
    QList<OrderRequestModel> got;
    OrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg);
    QObject::connect(watch, &OrderRequestsWatch::results, watch, [&](const QList<OrderRequestModel> &list) { got = list; });
    // Waiting for the first delivery makes sure that the writes below reach a watch that is
    // already open, so what is seen afterwards is a redelivery.
    ASSERT_TRUE(eventually([&] { return got.size() == 1; }));
    struct Case {
        const char *write;
        std::function<bool(const QList<OrderRequestModel> &)> seen;
    };
    // The cases run in order on the same rows and their effects add up. The user must be renamed
    // before the supplier is deleted, since the supplier name is empty from then on. Each
    // predicate is false before its own write; the total, for example, starts at 100 and becomes
    // 7.
    const Case cases[] = {
        {"UPDATE order_requests SET total = '7' WHERE id = 'a'", [](const auto &l) { return l.first().total == 7; }},
        {"UPDATE users SET name = 'Nour' WHERE id = 'u-sup'", [](const auto &l) { return l.first().supplierName == "Nour"; }},
        {"UPDATE suppliers SET deleted_at = '2026-02-04'", [](const auto &l) { return !l.first().supplierName; }},
        {"UPDATE employees SET deleted_at = '2026-02-04'", [](const auto &l) { return !l.first().employeeName; }},
    };
    for (const Case &c : cases) {
        exec(c.write);
        // The size test comes first because the predicates call first(), which needs a non-empty
        // list.
        EXPECT_TRUE(eventually([&] { return got.size() == 1 && c.seen(got); })) << c.write;
    }
    delete watch;
}

TEST_F(OrderRequestsTest, CancelledRequestsRefuseEditsInExactCaseOnly)
{
    request("x", "cancelled");
    request("y", "Cancelled");
    // One model serves both passes below, with just its id swapped. Since "x" is refused and "y"
    // accepted, the decision has to come from the stored row and not from the status carried in
    // the model.
    OrderRequestModel model = requests().first();
    model = model.copyWith(QStringLiteral("sup-2"), QStringLiteral("NEW-1"), std::nullopt, 5.0, 105.0, 100.0);
    struct Case {
        QString id;
        bool refused;
    };
    for (const Case &c : {Case{"x", true}, Case{"y", false}}) {
        model.id = c.id;
        const Result<Unit> updated = awaitTask(service.updateOrderRequest(model));
        EXPECT_EQ(updated.isLeft(), c.refused) << c.id.toStdString();
        if (c.refused)
            EXPECT_EQ(updated.failure().message(), OrderRequestsService::kCancelledNotModifiable);
        // A refused update must leave the row as it was, so "x" keeps "INV-x" while "y" now holds
        // "NEW-1".
        EXPECT_EQ(value("SELECT invoice_number FROM order_requests WHERE id = ?", {c.id}).toString(),
                  c.refused ? "INV-" + c.id : "NEW-1");
    }
    // Deletion follows the same exact-case rule: "x" is refused, while "y" is kept in the table
    // with deleted_at filled in.
    const Result<Unit> deleted = awaitTask(service.deleteOrderRequest("x"));
    ASSERT_TRUE(deleted.isLeft());
    EXPECT_EQ(deleted.failure().message(), OrderRequestsService::kCancelledNotDeletable);
    EXPECT_TRUE(awaitTask(service.deleteOrderRequest("y")).isRight());
    EXPECT_FALSE(value("SELECT deleted_at FROM order_requests WHERE id = 'y'").toString().isEmpty());
    // Without an id there is no row to look for, and the update has to report that as a failure.
    model.id.reset();
    EXPECT_EQ(awaitTask(service.updateOrderRequest(model)).failure().message(), "Missing order request id");
}

TEST_F(OrderRequestsTest, WritesByIdStayInTheSelectedPharmacy)
{
    request("mine", "pending");
    request("theirs", "pending", "purchase", "100", QVariant(), kOtherOrg);
    exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity) "
         "VALUES ('their-line', ?, 'theirs', 'op', 1)",
         {kOtherOrg});
    // Writes aimed at another organization's rows report success but change nothing. The tables
    // therefore have to be read afterwards; the results alone would not show whether the rows were
    // touched.
    EXPECT_TRUE(awaitTask(service.deleteOrderRequest("theirs")).isRight());
    EXPECT_TRUE(awaitTask(service.deleteOrderRequestItem("their-line")).isRight());
    EXPECT_TRUE(awaitTask(service.updateOrderRequestItem("their-line", 9, 1, 1, 0)).isRight());
    EXPECT_EQ(count("order_requests", "deleted_at IS NULL"), 2);
    EXPECT_EQ(value("SELECT quantity FROM order_request_items").toInt(), 1);
    EXPECT_TRUE(value("SELECT deleted_at FROM order_request_items").isNull());
    // With no pharmacy selected even the organization's own request cannot be deleted, and this
    // time the call fails instead of passing silently.
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(awaitTask(service.deleteOrderRequest("mine")).isLeft());
}

TEST_F(OrderRequestsTest, LinesReadOldRowsAndEditsKeepTheirTextForm)
{
    product("p1", QStringLiteral("Panadol"));
    orgProduct("op1", "p1", 3);
    orgProduct("op-old", "p1", 3, kOrg, QStringLiteral("2025-01-01"));
    request("r1", "pending");
    line("l1", "r1", "op1");
    line("l2", "r1", "op1", QStringLiteral("n/a"));
    line("l3", "r1", "op-old");
    line("l4", "r1", "op1", QStringLiteral("1"), QStringLiteral("2026-02-02"));
    const QList<InvoiceItemViewModel> list = lines("r1");
    // "l4" is deleted, which leaves three lines, newest first: index 0 is "l3", index 1 is "l2"
    // and index 2 is "l1".
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].item.costPrice, 12.5);
    EXPECT_EQ(list[2].productName, "Panadol");
    EXPECT_EQ(list[2].invoiceNumber, "INV-r1");
    // A malformed cost price reads as 0 and the line stays, unlike a request with a malformed
    // total, which is left out of its list.
    EXPECT_EQ(list[1].item.costPrice, 0); // not a number
    EXPECT_EQ(list[0].productName, std::nullopt); // retired product row
    // line() fills neither packs_quantity nor strips_quantity, as in an old row. The fallbacks
    // then give packs = quantity = 4 and strips = 0.
    const syncdb::Row raw = rows("SELECT COALESCE(packs_quantity, quantity) AS packs, "
                                 "COALESCE(NULLIF(strips_quantity, ''), 0) AS strips FROM order_request_items "
                                 "WHERE id = 'l1'")
                                .first();
    EXPECT_EQ(raw.value("packs").toDouble(), 4);
    EXPECT_EQ(raw.value("strips").toDouble(), 0);

    // There is one entry per live line, without removing repeats. The line on the retired product
    // row still counts, and the deleted "l4" does not.
    EXPECT_EQ(awaitTask(service.getProductIdsInOrderRequest("r1")), (QStringList{"p1", "p1", "p1"}));
    ASSERT_TRUE(awaitTask(service.updateOrderRequestItem("l1", 6, 12.5, 15.75, 2.5, 1,
                                                         QDateTime(QDate(2027, 5, 1), QTime(0, 0))))
                    .isRight());
    const syncdb::Row edited = rows("SELECT * FROM order_request_items WHERE id = 'l1'").first();
    // Compared as text on purpose: 12.5 has to be stored as "12.5", with no padding or rounding
    // noise.
    EXPECT_EQ(edited.value("cost_price").toString(), "12.5");
    EXPECT_EQ(edited.value("unit_price").toString(), "15.75");
    EXPECT_EQ(edited.value("discount").toString(), "2.5");
    EXPECT_EQ(edited.value("bonus").toInt(), 1);
    EXPECT_TRUE(edited.value("expire_date").toString().startsWith("2027-05-01"));
    EXPECT_TRUE(awaitTask(service.updateOrderRequestItem("l4", 9, 1, 1, 0)).isRight()); // deleted: unchanged
    EXPECT_EQ(value("SELECT quantity FROM order_request_items WHERE id = 'l4'").toInt(), 4);
}

TEST_F(OrderRequestsTest, AClosedDatabaseGivesEmptyListsAndFailures)
{
    awaitTask(PowerSyncManager::resetForTests());
    // The watch still has to deliver once, with an empty list, or the helper's wait would fail.
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(awaitTask(service.deleteOrderRequest("x")).failure().message(), PowerSyncManager::kNotInitialized);
    EXPECT_TRUE(awaitTask(service.getProductIdsInOrderRequest("x")).isEmpty());
    EXPECT_EQ(awaitTask(service.getEmployeeIdByUserAndOrganization("u", kOrg)), std::nullopt);
    // The manager is reached through static calls, so its state outlasts this test object and has
    // to be initialized again here.
    awaitTask(PowerSyncManager::initialize());
}
