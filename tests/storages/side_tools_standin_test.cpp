// Against the stand-in: the chain manager at the north branch changes a quick-sale page and asks the
// south branch for stock from the sibling-branch sheet; both uploads reach the server and the south
// branch's device receives the request through the chain's bucket.
#include "start_flow/second_device.h"
#include "start_flow/start_fixture.h"

#include "core/session/session_context.h"
#include "core/widgets/modal_layer.h"
#include "crypto.h"
#include "services/quick_sale/quick_sale_pages.h"
#include "support/await_task.h"
#include "views/pos/widgets/chain_stock_btn.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both ids are computed from a text key, so the test can name the branches without asking the
// server. The sign-in is later checked against the north id.
const QString kNorth = QString::fromStdString(standin::stableUuid("organization:chain:north"));
const QString kSouth = QString::fromStdString(standin::stableUuid("organization:chain:south"));

class SideToolsStandinTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        // Open layers are finished from the top down, with events processed after each one. The
        // loop ends only when topmost() returns null.
        while (ModalLayer *layer = ModalLayer::topmost(&window)) {
            layer->finish();
            QCoreApplication::processEvents();
        }
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    // An absent row, a missing column and a value that isn't text all give an empty string, so a
    // polling condition can call this before the upload has arrived without the JSON conversion
    // throwing.
    std::string serverText(const char *table, const QString &id, const char *column)
    {
        const auto row = server->row(table, id.toStdString());
        return row.is_object() && row.contains(column) && row[column].is_string() ? row[column].get<std::string>()
                                                                                 : std::string();
    }
};

} // namespace

TEST_F(SideToolsStandinTest, QuickSalePageAndPullRequestReachTheServerAndTheSibling)
{
    const QString org = signInPublishAndSync("chain.manager@demo.kavelo.test");
    ASSERT_EQ(org, kNorth);

    // The page is saved first and the connection resumed after it. The upload runs in the
    // background, so the server's column is polled for up to 30 seconds.
    awaitTask(QuickSalePages::saveChanged(org, QuickSalePages::Pages{{3, {"Chain pick"}}}));
    awaitTask(PowerSyncManager::resumeConnection());
    ASSERT_EVENTUALLY_WITHIN(serverText("organizations", org, "fast_sailing_products").find("Chain pick") != std::string::npos,
                             30000);

    // ORDER BY makes the choice repeatable. With no snapshot row, value(0) gives a default row and
    // the id comes out empty, which the next assertion reports.
    const QString product =
        awaitTask(PowerSyncManager::db().getAll("SELECT product_id FROM chain_stock_snapshot WHERE organization_id = ? "
                                                "ORDER BY product_id LIMIT 1",
                                                {kSouth}))
            .value(0)
            .value("product_id")
            .toString();
    ASSERT_FALSE(product.isEmpty());
    auto *button = new ChainStockBtn(product, &window);
    window.layout()->addWidget(button);
    ASSERT_EVENTUALLY(button->available() && button->isVisibleTo(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    // The pointer is assigned inside the polled condition, because the request button exists only
    // some time after the click.
    QPushButton *request = nullptr;
    ASSERT_EVENTUALLY((request = window.findChild<QPushButton *>("chain_branch_request")) != nullptr);
    QTest::mouseClick(request, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QLineEdit *>("chain_request_quantity"));
    window.findChild<QLineEdit *>("chain_request_quantity")->setText("2");
    QTest::mouseClick(window.findChild<QPushButton *>("chain_request_execute"), Qt::LeftButton);
    QString transfer;
    // The stock moves from south to north, so the asking branch is the receiving one. The
    // condition holds once the local row and the server's copy both exist, and it leaves the id in
    // transfer for the second device. The extra parentheses keep the lambda's commas from
    // splitting the macro's arguments.
    ASSERT_EVENTUALLY_WITHIN(([&] {
                                 const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll(
                                     "SELECT t.id FROM chain_transfers t JOIN chain_transfer_items i ON "
                                     "i.chain_transfer_id = t.id WHERE t.from_organization_id = ? AND "
                                     "t.to_organization_id = ? AND t.status = 'requested' AND i.product_id = ?",
                                     {kSouth, org, product}));
                                 transfer = rows.isEmpty() ? QString() : rows.first().value("id").toString();
                                 return !transfer.isEmpty() && !server->row("chain_transfers", transfer.toStdString()).is_null();
                             }()),
                             30000);

    // Locals are destroyed in reverse order: the client before the database it points to, and the
    // database before the directory holding its file.
    QTemporaryDir deviceDir;
    syncdb::Database device;
    syncdb::SyncClient client(&device);
    syncSecondDevice(device, client, deviceDir.filePath("south.db"), server->syncUrl(), server->restPort(), kSouth,
                     "chain.manager@demo.kavelo.test");
    // A fatal assertion inside a helper only leaves the helper, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    const syncdb::Row seen = awaitTask(device.get("SELECT COUNT(*) AS n FROM chain_transfers WHERE id = ? AND status = 'requested'",
                                                  {transfer}));
    EXPECT_EQ(seen.value("n").toInt(), 1);
    client.disconnect();
    awaitTask(device.close());
}
