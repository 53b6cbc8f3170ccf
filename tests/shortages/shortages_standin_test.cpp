// The shortage list against the stand-in with the demo pharmacy: an automatic entry made by a
// stock-out and a manual one added on the page are turned into the lines of an empty purchase tab;
// the server then holds both rows removed and a second device no longer lists them; undo brings
// them back on the server too.
#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "controllers/shortages/shortages_controller.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/widgets/modal_layer.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages/reorder_limit_shortage.h"
#include "services/shortages_service/shortages_service.h"
#include "start_flow/second_device.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "support/page_stack_window.h"
#include "views/shortages/shortages_screen.h"
#include "views/shortages/widgets/shortage_item_card.h"

#include <httplib.h>
#include <syncdb/database.h>
#include <syncdb/sync_client.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

// Adds to the sign-in fixture the means to compare both sides: rowsOf() reads the local database,
// serverRemoved() reads the server's row, and drainUploads() has to run between a local change and
// a look at the server.
class ShortagesStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
    // Removal is a filled deleted_at, not a missing row. A row the server does not have, or one
    // with a null or empty deleted_at, counts as not removed.
    bool serverRemoved(const QString &id)
    {
        const Json row = server->row("shortage_items", id.toStdString());
        return row.is_object() && row.contains("deleted_at") && row["deleted_at"].is_string() &&
               !row["deleted_at"].get<std::string>().empty();
    }
    // Waits until the local upload queue, ps_crud, is empty. A failed assertion here returns from
    // this helper only, so callers check HasFatalFailure() afterwards.
    void drainUploads()
    {
        awaitTask(PowerSyncManager::resumeConnection());
        ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    }
};

} // namespace

TEST_F(ShortagesStandinTest, ConvertedEntriesLeaveTheListOnEveryDeviceAndUndoBringsThemBack)
{
    signInDemoManagerAndSync();
    // An assertion that fails inside the sign-in helper does not end this test by itself.
    ASSERT_FALSE(HasFatalFailure());
    const QString org = demoOrganizationId;
    // Two products above a positive reorder limit and not listed.
    const syncdb::Rows candidates = rowsOf(
        "SELECT op.id, op.product_id, CAST(op.reorder_limit AS REAL) AS reorder_limit, "
        "(SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) ELSE -CAST(t.quantity AS REAL) END) "
        " FROM organization_product_transactions t WHERE t.organization_product_id = op.id AND t.deleted_at IS NULL) AS on_hand "
        "FROM organization_products op WHERE op.organization_id = ? AND op.deleted_at IS NULL "
        "AND CAST(op.reorder_limit AS REAL) > 0 AND NOT EXISTS (SELECT 1 FROM shortage_items s "
        " WHERE s.product_id = op.product_id AND s.deleted_at IS NULL) ORDER BY op.id LIMIT 20",
        {org});
    // The comparison is done here on numbers. A product without movements has a null sum, read as
    // 0, which cannot exceed a positive limit, so it drops out.
    QList<syncdb::Row> above;
    for (const syncdb::Row &r : candidates)
        if (r.value("on_hand").toDouble() > r.value("reorder_limit").toDouble())
            above << r;
    ASSERT_GE(above.size(), 2);
    const QString autoOp = above[0].value("id").toString();
    const QString autoProduct = above[0].value("product_id").toString();
    const QString manualProduct = above[1].value("product_id").toString();
    // Sells exactly down to the limit: with 12 on hand and a limit of 5 it takes 7 and leaves 5.
    // Reaching the limit is thus enough for an entry, without going below it.
    const double sold = above[0].value("on_hand").toDouble() - above[0].value("reorder_limit").toDouble();

    // The automatic entry, written by a stock-out.
    const QString sale = QStringLiteral(
        "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
        "created_at, updated_at) VALUES (uuid(), ?, ?, 'out', ?, '2026-12-01T10:00:00.000', '2026-12-01T10:00:00.000')");
    const QVariantList movement{org, autoOp, QString::number(sold)};
    const ReorderLimitShortage::QuantitiesTaken taken{{autoOp, sold}};
    QStringList added;
    // The stock-out and the check run in one transaction, in this order, so the check sees the
    // stock after the sale and both are stored together or not at all.
    awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute(sale, movement);
        added = co_await ReorderLimitShortage::addCrossed(tx, org, taken);
    }));
    // The result lists product ids, although the quantities taken are keyed by the pharmacy's row
    // id.
    ASSERT_EQ(added, QStringList{autoProduct});

    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    showPageStackWindow(window);
    // Declared after the window, so it is destroyed before it. The screen is a child of the window
    // and uses this controller, which is why the test deletes the screen itself at the end.
    ShortagesController controller(&registry->get<AuthController>(), registry->get<PurchasingItemsService>(),
                                   registry->get<ShortagesService>());
    controller.onInit();
    auto *screen = new ShortagesScreen(&controller, &window);
    window.layout()->addWidget(screen);

    // The seeded list as a new user sees it in Arabic: stock, the badge, the order counts (the dual
    // form for the product in two requests) and who added each row.
    ASSERT_EVENTUALLY(window.findChildren<ShortageItemCard *>().size() >= 10);
    QStringList orders, creators;
    int badges = 0, stocks = 0;
    // A card without the label gives a null string, so the counts below can tell "no creator" from
    // a name.
    const auto text = [](ShortageItemCard *card, const char *name) {
        const QLabel *l = card->findChild<QLabel *>(name);
        return l ? l->text() : QString();
    };
    for (ShortageItemCard *card : window.findChildren<ShortageItemCard *>()) {
        orders << text(card, "shortage_card_orders");
        creators << text(card, "shortage_card_creator");
        badges += card->findChild<ReorderLimitBadge *>() ? 1 : 0;
        stocks += text(card, "shortage_card_stock").startsWith(QString::fromUtf8("الكمية الحالية: ")) ? 1 : 0;
    }
    EXPECT_TRUE(orders.contains(QString::fromUtf8("طُلب في طلبيتي شراء"))) << orders.join(" | ").toStdString();
    EXPECT_GE(badges, 1);
    EXPECT_GE(stocks, 10);
    // Counts the cards with a creator: all of them minus those with an empty text.
    EXPECT_GE(int(creators.size() - creators.count(QString())), 9);
    // The Arabic texts are checked by now; the tab chooser below is compared with the English
    // "Empty".
    activeLanguageObs().set(AppLanguage::English);
    std::optional<int> opened;
    ShortagesScreen::platform().openPurchaseWorkspace = [&](int index) -> QCoro::Task<bool> {
        opened = index;
        co_return true;
    };
    // The manual entry, added as the page adds it.
    const std::optional<PurchaseSearchProductModel> manual =
        awaitTask(registry->get<PurchasingItemsService>().getPurchaseProductById(org, manualProduct));
    ASSERT_TRUE(manual);
    ASSERT_FALSE(awaitTask(controller.addShortage(manual->productId, manual->productName, manual->organizationProductId, 2.0,
                                                  std::nullopt)).error);
    // Both entries have to exist before their ids are read: the automatic one from the sale and
    // the manual one just added.
    ASSERT_EVENTUALLY(rowsOf("SELECT id FROM shortage_items WHERE product_id IN (?, ?) AND deleted_at IS NULL",
                             {autoProduct, manualProduct}).size() == 2);
    QStringList ids;
    for (const syncdb::Row &r : rowsOf("SELECT id FROM shortage_items WHERE product_id IN (?, ?) AND deleted_at IS NULL",
                                       {autoProduct, manualProduct}))
        ids << r.value("id").toString();
    const auto onList = [&](const QString &id) {
        for (const ShortageItemModel &m : controller.items)
            if (m.id == id)
                return true;
        return false;
    };
    // The database has both rows already, but the controller learns of them a little later, and
    // only rows on its list are ticked here.
    ASSERT_EVENTUALLY(onList(ids[0]) && onList(ids[1]));
    // With two rows ticked, the conversion takes those and leaves the seeded ones: the tab ends up
    // with two lines although the list has more than ten entries.
    for (const QString &id : ids)
        controller.toggleSelected(id);

    // Into the first tab, empty on a new device.
    window.findChild<QPushButton *>("shortages_convert")->click();
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("purchase_tab_chip_0") != nullptr);
    EXPECT_EQ(window.findChild<QPushButton *>("purchase_tab_chip_0")->property("lineCount").toString(), "Empty");
    window.findChild<QPushButton *>("purchase_tab_chip_0")->click();
    ASSERT_EVENTUALLY(opened.has_value());
    EXPECT_EQ(*opened, 0);
    const PurchaseDraftState tabs = PurchaseWorkspaceController::peekDraftState(CacheController(), org);
    ASSERT_EQ(tabs.draftSlots[0].items.size(), 2);
    // Compared as a set, because the order of the two lines does not matter here.
    QSet<QString> lineProducts;
    for (const PurchaseDraftItem &line : tabs.draftSlots[0].items)
        lineProducts << line.productId;
    EXPECT_EQ(lineProducts, (QSet<QString>{autoProduct, manualProduct}));

    drainUploads();
    ASSERT_FALSE(HasFatalFailure());
    // An empty queue says the client has sent its changes; the server's rows are still polled.
    for (const QString &id : ids)
        ASSERT_EVENTUALLY_WITHIN(serverRemoved(id), 10000);

    // A separate database file with its own client, so what it lists can only have come from the
    // server.
    QTemporaryDir deviceDir;
    syncdb::Database device;
    syncdb::SyncClient client(&device);
    syncSecondDevice(device, client, deviceDir.filePath("device.db"), server->syncUrl(), server->restPort(), org);
    ASSERT_FALSE(HasFatalFailure());
    // Counts live rows by id, so an entry that never arrived and one that arrived as removed both
    // give 0.
    const syncdb::Row listed = awaitTask(device.get("SELECT COUNT(*) AS n FROM shortage_items WHERE id IN (?, ?) AND deleted_at IS NULL",
                                                    {ids[0], ids[1]}));
    EXPECT_EQ(listed.value("n").toInt(), 0);
    // The client works on this database, so it is disconnected before the database is closed.
    client.disconnect();
    awaitTask(device.close());

    // Undo puts both back, on the server too.
    window.findChild<QPushButton *>("shortages_undo")->click();
    // Undo has to have emptied the converted ids before the queue is drained; otherwise the queue
    // could be found empty too early.
    ASSERT_EVENTUALLY(controller.lastConvertedIds.isEmpty());
    drainUploads();
    ASSERT_FALSE(HasFatalFailure());
    for (const QString &id : ids)
        ASSERT_EVENTUALLY_WITHIN(!serverRemoved(id), 10000);
    // Ends the screen's use of the controller while the controller still exists. The platform hook
    // refers to the local opened, so it is reset before the test returns.
    delete screen;
    ShortagesScreen::resetPlatform();
    activeLanguageObs().set(AppLanguage::Arabic);
}
