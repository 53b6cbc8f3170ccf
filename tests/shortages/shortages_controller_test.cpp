/*
 * Drives a ShortagesController against rows seeded in a test database and checks its list, search,
 * selection, adding, scan lookup, conversion to purchase draft lines and undo. The fixture helpers
 * write products and entries, awaitTask() runs a controller task to its result, and the tests then
 * read the controller's public state or query the stored row. The list refreshes on its own
 * schedule, so tests that depend on its contents poll with eventually() until it has the expected
 * size. Conversion and undo are separate steps: buildConversion() only yields lines and ids, while
 * removing the entries and remembering them for undo are calls of their own.
 */
#include "shortages_fixture.h"

#include "core/cache/cache_controller.h"

#include <QUuid>

namespace {

// Keeps the list order, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<ShortageItemModel> &items)
{
    QStringList out;
    for (const ShortageItemModel &m : items)
        out << m.id;
    return out;
}

// Gives these tests their own suite name while they use the shared fixture.
class ShortagesControllerTest : public ShortagesTest {};

} // namespace

TEST_F(ShortagesControllerTest, SearchAndSelectionFollowTheListAndTheVisibleRows)
{
    product("p1", "Panadol Extra");
    product("p2", "Brufen");
    product("p3", "Augmentin");
    // The entries are an hour apart and inserted oldest first, so the expected s3, s2, s1 shows
    // that the newest entry leads the list.
    entry("s1", "p1", QVariant(), QStringLiteral("call the rep"), "2026-03-01T09:00:00.000");
    entry("s2", "p2", 2.0, QVariant(), "2026-03-01T10:00:00.000");
    entry("s3", "p3", QVariant(), QVariant(), "2026-03-01T11:00:00.000");
    auto c = controller();
    ASSERT_TRUE(eventually([&] { return !c->loading && c->items.size() == 3; }));
    EXPECT_EQ(ids(c->items), (QStringList{"s3", "s2", "s1"}));

    struct Case {
        QString query;
        QStringList visible;
    };
    // The query is trimmed and matched without regard to case: "  PANADOL " still finds s1 through
    // its product name "Panadol Extra". An empty query shows every row.
    for (const Case &k : QList<Case>{{"", {"s3", "s2", "s1"}},
                                     {"  PANADOL ", {"s1"}},
                                     {"REP", {"s1"}},     // the note
                                     {"p2-CODE", {"s2"}}, // the bar code
                                     {"zzz", {}}}) {
        c->setQuery(k.query);
        EXPECT_EQ(ids(c->visibleItems()), k.visible) << k.query.toStdString();
        // Outside selection mode the conversion targets are simply the visible rows, so a search
        // narrows what would be converted.
        EXPECT_EQ(ids(c->conversionTargets()), k.visible);
    }

    // "Select all" takes the visible rows only; the targets in selection mode are every ticked row,
    // also those the search hides.
    c->toggleSelected("s3");
    // The first tick switches selection mode on by itself. The query is still "zzz" from the last
    // case, so s3 is ticked while no row is visible.
    EXPECT_TRUE(c->selectionMode);
    c->setQuery("bru");
    c->selectAll();
    // Selecting all replaces the earlier selection instead of adding to it: the hidden s3 is
    // dropped and only s2 remains.
    EXPECT_EQ(c->selectedIds, (QSet<QString>{"s2"}));
    c->toggleSelected("s3");
    // The targets follow the list order, not the order of ticking: s2 was selected before s3 but
    // comes after it.
    EXPECT_EQ(ids(c->conversionTargets()), (QStringList{"s3", "s2"}));
    c->toggleSelected("s3");
    c->toggleSelected("s2");
    EXPECT_TRUE(c->selectionMode); // unticking the last keeps the mode
    // With the mode on and nothing ticked there are no targets, although s2 is still visible under
    // "bru". An empty selection must not fall back to the visible rows.
    EXPECT_TRUE(c->conversionTargets().isEmpty());
    c->toggleSelected("s1");
    c->toggleSelected("s2");

    // A selected entry that leaves the list leaves the selection; the mode stays.
    awaitTask(c->removeShortages({"s1"}));
    ASSERT_TRUE(eventually([&] { return c->items.size() == 2; }));
    EXPECT_EQ(c->selectedIds, (QSet<QString>{"s2"}));
    EXPECT_TRUE(c->selectionMode);
    c->clearSelection();
    // Clearing keeps the mode on; exitSelection() is the call that ends it.
    EXPECT_TRUE(c->selectionMode);
    c->exitSelection();
    EXPECT_FALSE(c->selectionMode);
}

TEST_F(ShortagesControllerTest, WithoutAPharmacyTheListIsEmptyAndAddingIsRefused)
{
    // The pharmacy is cleared before the controller exists, so it starts with nothing to load and
    // loading can be checked at once, without polling.
    selectPharmacy(std::nullopt);
    auto c = controller();
    EXPECT_FALSE(c->loading);
    EXPECT_TRUE(c->items.isEmpty());
    const ShortagesController::AddResult r = awaitTask(c->addShortage("p1", "Panadol", std::nullopt, 1.0, std::nullopt));
    EXPECT_EQ(r.error, QStringLiteral("shortage_missing_product"));
    // Only adding reports an error code here; the two lookups answer with an empty result.
    EXPECT_TRUE(awaitTask(c->searchProducts("pan")).isEmpty());
    EXPECT_FALSE(awaitTask(c->productForScannedCode("123")).has_value());
}

TEST_F(ShortagesControllerTest, AddingWithoutAUserStoresNoCreatorAndUndoWithNothingDoesNothing)
{
    product("p1");
    auto c = controller();
    ShortagesController::AddResult r = awaitTask(c->addShortage("p1", "Panadol", std::nullopt, 2.0, QStringLiteral("x")));
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.wasNew);
    // No user id is assigned in this test. The add still succeeds and the creator column stays
    // NULL.
    EXPECT_TRUE(value("SELECT created_by_employee_id FROM shortage_items").isNull());
    // A second add for a product already on the list succeeds without an error but reports that no
    // new entry was made.
    r = awaitTask(c->addShortage("p1", "Panadol", std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(r.wasNew);

    int changes = 0;
    // Connected after the adds, so the counter sees only signals raised by the undo and dismiss
    // calls below.
    QObject::connect(c.get(), &ShortagesController::changed, c.get(), [&] { ++changes; });
    EXPECT_FALSE(awaitTask(c->undoLastConversion()).has_value());
    c->dismissUndo();
    EXPECT_EQ(changes, 0);
}

TEST_F(ShortagesControllerTest, AddingForASignedInUserStampsTheirEmployee)
{
    product("p1");
    auto c = controller();
    // Set after construction and still honoured, so the user is looked up when an entry is added
    // and not fixed at creation.
    c->currentUserId = [] { return std::optional<QString>(QStringLiteral("user-1")); };
    exec("INSERT INTO employees (id, user_id, organization_id) VALUES ('emp-9', 'user-1', ?)", {kOrg});
    ASSERT_FALSE(awaitTask(c->addShortage("p1", "Panadol", std::nullopt, 1.0, std::nullopt)).error);
    // The entry holds the id of the employee row linked to the user, emp-9, and not the user id
    // itself.
    EXPECT_EQ(value("SELECT created_by_employee_id FROM shortage_items").toString(), "emp-9");
}

TEST_F(ShortagesControllerTest, AScanIsResolvedByAnOwnerThenByASingleSearchHitButNotByTwo)
{
    product("p1", "Panadol");
    product("p2", "Profen A");
    product("p3", "Profen B");
    auto c = controller();
    QStringList owners;
    // Captures the list by reference, so each case changes the owners without replacing the
    // callback.
    c->productIdsForCode = [&owners](QString) -> QCoro::Task<QStringList> { co_return owners; };

    struct Case {
        QStringList owners;
        QString code;
        std::optional<QString> found;
    };
    // Owners are tried in order, and "gone" is passed over because no such product exists. With no
    // owners the code itself becomes a search text, accepted only when one product matches:
    // "Profen" hits both p2 and p3, so neither is picked. A blank code finds nothing.
    for (const Case &k : QList<Case>{{{"gone", "p1"}, "123", QStringLiteral("p1")}, // the first owner that resolves
                                     {{}, "Panadol", QStringLiteral("p1")},         // a single search hit
                                     {{}, "Profen", std::nullopt},                  // two hits
                                     {{}, "   ", std::nullopt}}) {
        owners = k.owners;
        const std::optional<PurchaseSearchProductModel> got = awaitTask(c->productForScannedCode(k.code));
        EXPECT_EQ(got ? std::optional<QString>(got->productId) : std::nullopt, k.found) << k.code.toStdString();
    }
}

TEST_F(ShortagesControllerTest, ConversionPricesEachLineFromThePharmacysProduct)
{
    stocked("p1", "Auto entry", 4.0, 6.0, 3);      // pharmacy cost
    stocked("p2", "Three packs", 0.0, 9.0, QVariant()); // cost 0, last purchase 7.5
    // A pharmacy cost of 0 counts as no cost, so the price of p2 comes from this earlier order
    // line instead.
    exec("INSERT INTO order_request_items (id, organization_id, organization_product_id, product_id, cost_price, created_at) "
         "VALUES ('ori-1', ?, 'op-p2', 'p2', '7.5', '2026-02-01T10:00:00.000')", {kOrg});
    stocked("p3", "Never bought", QVariant(), QVariant(), QVariant());
    product("p4", "No pharmacy row");
    product("p5", "Deleted");
    exec("UPDATE products SET deleted_at = '2026-03-01T00:00:00.000' WHERE id = 'p5'");
    product("p6", "In the tab");
    exec("UPDATE products SET product_strips_count = 3, product_pills_count = 10 WHERE id = 'p1'");

    auto c = controller();
    // The third argument is the quantity. Entries without one, such as s1 and s4, become lines of
    // one pack.
    const QList<ShortageItemModel> targets{model("s1", "p1"), model("s2", "p2", 3.0), model("s3", "p3", 2.0),
                                           model("s4", "p4"), model("s5", "p5"), model("s6", "p6")};
    bool sawBusy = false;
    // The busy flag is back to false by the time the task returns, so it has to be caught while a
    // change signal is being delivered.
    QObject::connect(c.get(), &ShortagesController::changed, c.get(), [&] { sawBusy = sawBusy || c->converting; });
    const std::optional<ShortageConversion> conv = awaitTask(c->buildConversion({"p6"}, targets));
    ASSERT_TRUE(conv);
    EXPECT_FALSE(c->converting);
    EXPECT_TRUE(sawBusy);
    // The six targets split into three groups: converted, missing because the product is deleted,
    // and already in the tab. A product without a pharmacy row still converts, with zero prices
    // and no pharmacy product id.
    EXPECT_EQ(conv->convertedIds, (QStringList{"s1", "s2", "s3", "s4"}));
    EXPECT_EQ(ids(conv->missing), QStringList{"s5"});
    EXPECT_EQ(ids(conv->alreadyInTab), QStringList{"s6"});
    ASSERT_EQ(conv->items.size(), 4);

    struct Line {
        QString productName;
        double q, cost, sell, total;
        std::optional<QString> orgProduct;
        std::optional<int> limit;
    };
    // The total is packs times cost, so "Three packs" gives 3 × 7.5 = 22.5. An unknown cost gives
    // a total of 0 and does not drop the line.
    const QList<Line> expected{{"Auto entry", 1, 4, 6, 4, QStringLiteral("op-p1"), 3},
                               {"Three packs", 3, 7.5, 9, 22.5, QStringLiteral("op-p2"), std::nullopt},
                               {"Never bought", 2, 0, 0, 0, QStringLiteral("op-p3"), std::nullopt},
                               {"No pharmacy row", 1, 0, 0, 0, std::nullopt, std::nullopt}};
    for (int i = 0; i < expected.size(); ++i) {
        const PurchaseDraftItem &l = conv->items[i];
        const Line &e = expected[i];
        EXPECT_EQ(l.productName, e.productName);
        EXPECT_EQ(l.packsQuantity, e.q);
        EXPECT_EQ(l.quantity, e.q);
        EXPECT_EQ(l.totalQuantity, e.q);
        EXPECT_EQ(l.costPrice, e.cost) << i;
        EXPECT_EQ(l.unitPrice, e.cost);
        EXPECT_EQ(l.sellPrice, e.sell);
        EXPECT_DOUBLE_EQ(l.lineTotal, e.total);
        EXPECT_EQ(l.organizationProductId, e.orgProduct);
        EXPECT_EQ(l.reorderLimit, e.limit);
        EXPECT_EQ(l.stripsQuantity + l.pillsQuantity + l.bonus + l.discountPercent + l.baseDiscountPercent, 0);
        EXPECT_TRUE(l.expireDate.isEmpty() && l.lotNumber.isEmpty() && l.gtin.isEmpty() && l.note.isEmpty());
        EXPECT_FALSE(l.storageId.has_value());
        // fromString() returns a null UUID for text it cannot parse, so this requires a
        // well-formed id on every line.
        EXPECT_FALSE(QUuid::fromString(l.localItemId).isNull());
    }
    EXPECT_EQ(conv->items[0].stripsPerBox, 3);
    EXPECT_EQ(conv->items[0].pillsPerStrip, 10);

    const PurchaseDraftSlot slot = ShortagesController::slotFor(*conv);
    EXPECT_EQ(slot.items, conv->items);
    // The slot carries the lines alone; its header stays at the defaults and so reports no data.
    EXPECT_EQ(slot.header, PurchaseDraftHeader());
    EXPECT_FALSE(slot.header.hasData());
    EXPECT_FALSE(slot.sourceSharedDraftId);

    // Everything already in the tab: an empty conversion; no targets: none at all.
    const std::optional<ShortageConversion> none = awaitTask(c->buildConversion({"p1"}, {model("s1", "p1")}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(none->alreadyInTab.size(), 1);
    EXPECT_FALSE(awaitTask(c->buildConversion({}, {})).has_value());
}

TEST_F(ShortagesControllerTest, UndoRestoresTheConvertedEntriesAndClearsTheBar)
{
    product("p1");
    entry("s1", "p1");
    auto c = controller();
    ASSERT_TRUE(eventually([&] { return c->items.size() == 1; }));
    ASSERT_FALSE(awaitTask(c->removeShortages({"s1"})));
    // The ids are handed over separately after the removal; undo works from this remembered list.
    c->rememberConversion({"s1"});
    // Wait for the list to empty first, or the final size check could pass on the old row before
    // anything was restored.
    ASSERT_TRUE(eventually([&] { return c->items.isEmpty(); }));
    // No value means success here, as the restored row below confirms.
    EXPECT_FALSE(awaitTask(c->undoLastConversion()).has_value());
    EXPECT_TRUE(c->lastConvertedIds.isEmpty());
    EXPECT_TRUE(eventually([&] { return c->items.size() == 1; }));
}
