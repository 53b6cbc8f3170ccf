// Against the stand-in: the demo manager opens "Inventory" from the drawer and sees the seeded
// stocktakings; the demo cashier marks himself ready on the pending one and the server holds the
// change that the manager's next sync brings.
#include "start_flow/start_fixture.h"

#include "bindings/registry.h"
#include "controllers/network/network_controller.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/session/session_context.h"
#include "services/stocktaking/stocktaking_approval_api.h"
#include "services/stocktaking/stocktaking_service.h"
#include "crypto.h"
#include "support/await_task.h"
#include "core/routers/route_table.h"
#include "views/ads/screens/drawer_items.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/screens/transition_inventory_screen.h"
#include "core/widgets/my_text_field.h"
#include "services/storages/storages_service.h"
#include "views/inventory/widgets/inventory_card.h"
#include "views/inventory/widgets/uncounted_products_dialog.h"
#include "core/utils/detach.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/snack_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cmath>


namespace {

class InventoryStandinTest : public StartFlowTest {
protected:
    // Keeps the organization id that the sign-in yields, because later queries and service calls
    // filter by it. A test that uses org has to sign in first.
    void signInAs(const char *email) { org = signInPublishAndSync(email); }
    // The demo manager signed in, English texts, no slide animation, short snack bars, and the window
    // the screens open in.
    void managerWithWindow(QWidget &window)
    {
        signInAs(kDemoManager);
        // The language is shared state outside the fixture, so the tests that use this helper set
        // Arabic again as their last step. English matters because the snack bar checks compare
        // whole English sentences.
        activeLanguageObs().set(AppLanguage::English);
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        window.resize(1280, 720);
        window.show();
    }
    // The counting screen of a stocktaking, shown at desktop size.
    std::unique_ptr<TransitionInventoryScreen> countingScreen(const QString &id, QWidget *parent = nullptr)
    {
        // The services are passed as pointers to objects that the registry holds, so the screen
        // must be gone before the registry is.
        TransitionInventoryScreen::Services services;
        services.auth = &registry->get<AuthController>();
        services.stocktakings = &registry->get<StocktakingService>();
        services.storages = &registry->get<StoragesService>();
        // With a parent, the screen is both a Qt child and owned by the returned pointer. That
        // works as long as the pointer lets go before the parent is destroyed: deleting a child
        // takes it off its parent's list, so the parent does not delete it again.
        auto screen = std::make_unique<TransitionInventoryScreen>(InventoryViewType::all, id, std::nullopt, services, parent);
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so a timeout cap set by one test cannot shorten the
        // requests of the next one.
        stocktakingRequestTimeoutCapMs().reset();
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    // The snack bar with that text (without a second line) in that colour is on screen, or was
    // shown and is gone already (its display time is short).
    bool snackShows(AppSnackBarType type, const QString &text)
    {
        // The key is the same one the snack bar builds from type, text and second line, so a bar
        // with the right text but another colour does not match. The record catches a bar that
        // came and went between two polls, the current key one that is still up.
        const QString key = AppSnackBar::keyFor(type, text, std::nullopt);
        return snacks.take(key) || AppSnackBar::currentKey() == key;
    }
    QString org;
    SnackRecord snacks;
};

// Derived from the same seed name on each run, so the tests can address the seeded row without
// looking it up. It is a std::string for the server's calls and is converted to QString for the
// app's.
const std::string kPending = standin::stableUuid("stocktaking:demo:pending");

} // namespace

TEST_F(InventoryStandinTest, TheManagerSeesTheSeededStocktakingsFromTheDrawer)
{
    signInAs(kDemoManager);
    // The drawer's "Inventory" entry and the page its route builds.
    QStringList routes;
    // Collects each match instead of stopping at the first, so the comparison below also fails
    // when two entries carry this title.
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::English))
        if (e.title == "Inventory")
            routes << e.routeName;
    ASSERT_EQ(routes, QStringList{"/inventory_screen"});
    std::unique_ptr<QWidget> page(getScreenForRoute(routes.first()));
    auto *screen = qobject_cast<InventoryScreen *>(page.get());
    // The route may hand back the screen itself or a page that wraps it, and the test accepts
    // both.
    if (!screen)
        screen = page->findChild<InventoryScreen *>(); // behind the route's gate
    ASSERT_NE(screen, nullptr);
    // The cards arrive after the screen is built, so an immediate read could find an empty list.
    ASSERT_EVENTUALLY(screen->cards().size() >= 2);
    const InventoryCard *pending = nullptr;
    for (const InventoryCard *card : screen->cards())
        if (card->stocktaking().id == std::optional<QString>(QString::fromStdString(kPending)))
            pending = card;
    ASSERT_NE(pending, nullptr);
    // One of two is ready because the cashier's own row is still pending, which is the starting
    // point of the next test.
    EXPECT_EQ(pending->stocktaking().readyEmployeesCount, 1);
    EXPECT_EQ(pending->stocktaking().totalEmployeesCount, 2);
    EXPECT_TRUE(pending->findChild<QWidget *>("card_ready_chip"));
    EXPECT_TRUE(pending->findChild<QWidget *>("card_image")); // the seeded picture decodes
    EXPECT_TRUE(pending->findChild<QWidget *>("card_confirm"));
}

TEST_F(InventoryStandinTest, TheCashierMarksHimselfReady)
{
    signInAs("employee@demo.kavelo.test");
    const QString id = QString::fromStdString(kPending);
    StocktakingDetailsController details(&registry->get<AuthController>(), id, registry->get<StocktakingService>());
    details.onInit();
    // Waits for the lines and for the user's own employee row together, since the checks below
    // dereference that row.
    ASSERT_EVENTUALLY(details.products.size() >= 35 && details.currentUserStocktakingEmployee().has_value());
    QSet<QString> counters;
    // A line without a name goes in as an empty string and counts as a value of its own: two names
    // plus one nameless line would give 3, not 2.
    for (const StocktakingProductModel &line : details.products)
        counters.insert(line.countedByName.value_or(QString()));
    EXPECT_EQ(counters.size(), 2); // both demo people counted
    EXPECT_EQ(details.currentUserStocktakingEmployee()->status, "pending");
    // The id is copied out before the change, so the server can be asked for this exact row
    // whatever the controller reloads afterwards.
    const std::string row = details.currentUserStocktakingEmployee()->id->toStdString();

    ASSERT_TRUE(awaitTask(details.markMyselfReady()));
    // The finished task alone does not show that the change left the device, so the server's row
    // is polled until the upload has arrived.
    ASSERT_EVENTUALLY_WITHIN(server->row("stocktaking_employees", row).value("status", "") == "ready", 30000);
    // The row as the server holds it now, which the manager's next sync brings down.
    EXPECT_EQ(server->row("stocktaking_employees", row).value("stocktaking_id", ""), kPending);
    details.onClose();
}

TEST_F(InventoryStandinTest, TheCashierCountsAScannedProductOnThePendingStocktaking)
{
    signInAs("employee@demo.kavelo.test");
    const QString id = QString::fromStdString(kPending);
    // A demo product with a code that the stocktaking has no line of yet.
    const syncdb::Rows free = awaitTask(PowerSyncManager::db().getAll(
        "SELECT p.id, p.bar_code FROM products p JOIN organization_products op ON op.product_id = p.id "
        "WHERE op.organization_id = ? AND p.bar_code IS NOT NULL AND p.bar_code <> '' AND p.id NOT IN "
        "(SELECT product_id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL) ORDER BY p.id LIMIT 1",
        {org, id}));
    ASSERT_EQ(free.size(), 1);
    const QString productId = free.first().value("id").toString();
    const QString code = free.first().value("bar_code").toString();

    std::unique_ptr<QWidget> form;
    // Replaces the way the screen opens its form: the widget is handed to the test, and the task
    // ends at once, so awaiting the open call returns with the form in hand. The lambda refers to
    // the local variable form, so the hook has to be cleared before that variable goes away.
    TransitionInventoryScreen::formOpener() = [&form](TransitionInventoryScreen *, QWidget *opened) -> QCoro::Task<void> {
        form.reset(opened);
        co_return;
    };
    auto screen = countingScreen(id);
    ASSERT_EVENTUALLY(!screen->detailsController()->isLoading && screen->detailsController()->products.size() >= 35);
    // Read after loading has ended, as a count taken from a half-filled list would make the later
    // "one more" check meaningless.
    const int before = int(screen->detailsController()->products.size());

    awaitTask(screen->_openInventoryItemForm());
    auto *count = qobject_cast<AddCategoryToInventory *>(form.get());
    ASSERT_NE(count, nullptr);
    count->show();
    awaitTask(count->_handleScannedCode(code));
    // The scan may have picked the product while its context is still loading. Typing before that
    // ends could race with the values the form fills in.
    ASSERT_EVENTUALLY(count->selectedProduct() && !count->isLoadingContext());
    EXPECT_EQ(count->selectedProduct()->productId, productId);
    // A price the form already filled in is kept, and 3 is used when the field is empty.
    if (count->costPriceController->text().isEmpty())
        count->costPriceController->setText("3");
    // The same 4 is looked for as product_packs_count in the server's row below.
    count->numberBoxesController->setText("4");
    awaitTask(count->_onSave());
    EXPECT_FALSE(count->selectedProduct().has_value()); // reset for the next product

    // The live query shows the line; the stand-in holds it after upload.
    ASSERT_EVENTUALLY(int(screen->detailsController()->products.size()) == before + 1);
    QString lineId;
    // The id is taken from the live list by product. It stays empty if no line matches or the line
    // has no id yet, and the assertion below catches both.
    for (const StocktakingProductModel &l : screen->detailsController()->products)
        if (l.productId == productId)
            lineId = l.id.value_or(QString());
    ASSERT_FALSE(lineId.isEmpty());
    // The object check comes first because value() throws on JSON that is not an object, which is
    // what a row not yet uploaded may look like.
    const auto held = [this, &lineId] {
        const auto row = server->row("stocktaking_products", lineId.toStdString());
        return row.is_object() && row.value("stocktaking_id", "") == kPending && row.value("product_packs_count", 0) == 4;
    };
    ASSERT_EVENTUALLY_WITHIN(held(), 30000);
    // The hook goes first, since it still refers to form. The form is then destroyed while the
    // counting screen that opened it is alive.
    TransitionInventoryScreen::formOpener() = {};
    form.reset();
}

namespace {

// The number of changes waiting in the upload queue.
int queued()
{
    // ps_crud is the table where PowerSync keeps local writes until they are uploaded. A count
    // yields one row even for an empty table, so first() needs no check.
    const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll("SELECT count(*) AS c FROM ps_crud"));
    return rows.first().value("c").toInt();
}

// Returns the status with the case it is stored in, so callers that expect "approved" lower it
// first. A missing row gives an empty string, which equals none of the awaited states.
QString localStatus(const QString &id)
{
    const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll("SELECT status FROM stocktakings WHERE id = ?", {id}));
    return rows.isEmpty() ? QString() : rows.first().value("status").toString();
}

// Searches the widgets of the whole application, as a dialog need not be a child of the test's
// window. Hidden ones are skipped, so a dialog that was closed but not yet deleted is not taken
// for the new one.
template <typename T>
T *shown(const char *name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *t = qobject_cast<T *>(w))
                return t;
    return nullptr;
}

// Confirms the dialog that is on screen. It returns void because the fatal assertion macros need
// that. A failure inside leaves this helper, not the test that called it.
void confirmTicked()
{
    ConfirmDialogBody *dialog = nullptr;
    ASSERT_EVENTUALLY_WITHIN((dialog = shown<ConfirmDialogBody>("confirm_dialog")) != nullptr, 30000);
    // Ticks the box only when the dialog is neither acknowledged nor open for confirming. A toggle
    // on a box that is already ticked would clear it again.
    if (!dialog->isAcknowledged() && !dialog->gateOpen())
        dialog->toggleAcknowledged();
    dialog->finish(true);
}

} // namespace

// Takes one stocktaking through its whole life in order: uncounted products set to zero, approved,
// withdrawn, approved again, then one line corrected. Each stage needs the state the one before it
// left behind, both on the device and on the server, so the waits between them are part of the
// test.
TEST_F(InventoryStandinTest, TheManagerZeroesApprovesWithdrawsApprovesAgainAndAmendsALine)
{
    QWidget window;
    managerWithWindow(window);
    const QString id = QString::fromStdString(kPending);

    // The cashier finished counting on his device: the server's row says ready.
    const syncdb::Rows waiting = awaitTask(PowerSyncManager::db().getAll(
        "SELECT id FROM stocktaking_employees WHERE stocktaking_id = ? AND status = 'pending'", {id}));
    for (const syncdb::Row &row : waiting) {
        // Starts from the server's current row and changes the status alone, so the other columns
        // keep their values. The device learns of it by sync, which the areAllEmployeesReady wait
        // below confirms.
        nlohmann::ordered_json server_row = server->row("stocktaking_employees", row.value("id").toString().toStdString());
        server_row["status"] = "ready";
        server->injectRow("stocktaking_employees", server_row);
    }

    // The uncounted products of both storages counted as zero.
    StocktakingService &service = registry->get<StocktakingService>();
    const Result<QList<QVariantMap>> before = awaitTask(service.countUncountedByStorage(org, id));
    ASSERT_TRUE(before.isRight());
    ASSERT_FALSE(before.value().isEmpty());
    for (const QVariantMap &storage : before.value()) {
        UncountedProductsDialog::Inputs inputs;
        inputs.stocktakingId = id;
        inputs.organizationId = org;
        inputs.userId = SessionContext::userId().value_or(QString());
        inputs.storageId = storage.value("storage_id").toString();
        inputs.storageName = storage.value("storage_name").toString();
        inputs.showStorage = true;
        // Started detached because the test itself has to click through the dialog while the task
        // runs. Awaiting it here would leave nobody to press the buttons.
        startDetached(UncountedProductsDialog::show(&window, inputs, service), &window);
        UncountedProductsDialog *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = window.findChild<UncountedProductsDialog *>()) && !dialog->isLoading());
        // The dialog and the service count separately, so for a storage reported with 7 uncounted
        // products the dialog must list 7 rows.
        EXPECT_EQ(dialog->rows().size(), storage.value("uncounted_count").toInt());
        QTest::mouseClick(dialog->findChild<QPushButton *>("uncounted_zero_all"), Qt::LeftButton);
        confirmTicked();
        // The next pass finds its dialog by type, so the old one must be gone first or it could be
        // picked up again.
        ASSERT_EVENTUALLY(!window.findChild<UncountedProductsDialog *>());
    }
    EXPECT_TRUE(awaitTask(service.countUncountedByStorage(org, id)).value().isEmpty());
    // The queue is checked first, so the employees are asked about only once the zero counts have
    // been uploaded.
    ASSERT_EVENTUALLY_WITHIN(queued() == 0 && awaitTask(service.areAllEmployeesReady(id)), 30000);

    // Approval through the list screen; the synced row turns approved with the stock adjusted.
    StocktakingController &list = registry->get<StocktakingController>();
    auto screen = std::make_unique<InventoryScreen>(&list, &registry->get<StoragesService>(), nullptr, &window);
    screen->show();
    // Looked up afresh at each use, because the list can change as synced data arrives and an old
    // position could point at another card. Gives -1 when the card is absent, so callers test for
    // that before indexing.
    const auto index = [&screen, &id] {
        for (int i = 0; i < screen->cards().size(); ++i)
            if (screen->cards()[i]->stocktaking().id == std::optional<QString>(id))
                return i;
        return -1;
    };
    ASSERT_EVENTUALLY(index() >= 0);
    // The server holds every line the device sends.
    const auto serverHoldsLines = [this, &id] {
        const syncdb::Rows local = awaitTask(PowerSyncManager::db().getAll(
            "SELECT id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL", {id}));
        for (const syncdb::Row &r : local) {
            // A missing row and a row marked deleted both count as not held. A row without a
            // deleted_at key reads as null, the same as one that is not deleted.
            const auto row = server->row("stocktaking_products", r.value("id").toString().toStdString());
            if (!row.is_object() || !row.value("deleted_at", nlohmann::ordered_json()).is_null())
                return false;
        }
        return true;
    };
    // Opening the list may queue its own clean-up writes; the approval waits for an empty queue.
    ASSERT_EVENTUALLY_WITHIN(queued() == 0 && serverHoldsLines(), 30000);
    startDetached(screen->_onApprove(index()), screen.get());
    confirmTicked();
    ASSERT_EVENTUALLY_WITHIN(snackShows(AppSnackBarType::success, "Stocktaking approved successfully"), 60000);
    EXPECT_EQ(localStatus(id).toLower(), "approved");
    // The local table is read, so a count above zero shows that the approval's stock movements
    // have reached the device as well.
    const syncdb::Rows movements = awaitTask(PowerSyncManager::db().getAll(
        "SELECT count(*) AS c FROM organization_product_transactions WHERE stocktaking_id = ?", {id}));
    EXPECT_GT(movements.first().value("c").toInt(), 0);

    // Withdrawn after the preview, then approved again (without the uncounted check).
    ASSERT_EVENTUALLY(index() >= 0 && screen->cards()[index()]->stocktaking().status.toLower() == "approved");
    startDetached(screen->_onUnapprove(index()), screen.get());
    confirmTicked();
    // The status can turn before the handler has finished. The empty in-flight set shows that it
    // has ended, so the next approval does not overlap it.
    ASSERT_EVENTUALLY_WITHIN(localStatus(id) == "pending" && screen->withdrawalsInFlight.isEmpty(), 60000);
    // unapprovedAt on the card tells a withdrawn stocktaking from one that was never approved, as
    // both have the status pending.
    ASSERT_EVENTUALLY(index() >= 0 && screen->cards()[index()]->stocktaking().unapprovedAt.has_value());
    ASSERT_EVENTUALLY_WITHIN(queued() == 0, 30000);
    startDetached(screen->_onApprove(index()), screen.get());
    confirmTicked();
    ASSERT_EVENTUALLY_WITHIN(localStatus(id).toLower() == "approved" && screen->approvalsInFlight.isEmpty(), 60000);

    // One line amended: the form, the server's preview, "Apply correction"; the line comes back by sync.
    const syncdb::Rows lines = awaitTask(PowerSyncManager::db().getAll(
        "SELECT id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL AND products_count_in_stock > 0 "
        "ORDER BY id LIMIT 1",
        {id}));
    ASSERT_EQ(lines.size(), 1);
    const QString lineId = lines.first().value("id").toString();
    auto counting = countingScreen(id, &window);
    ASSERT_EVENTUALLY(!counting->detailsController()->isLoading && !counting->detailsController()->products.isEmpty());
    StocktakingProductModel line;
    for (const StocktakingProductModel &l : counting->detailsController()->products)
        if (l.id == std::optional<QString>(lineId))
            line = l;
    // If the loop matched nothing, line is still the default one and its id differs, so the test
    // stops before it opens the form on an empty line.
    ASSERT_EQ(line.id, std::optional<QString>(lineId));
    startDetached(counting->_openAmendLine(line), counting.get());
    MyTextField *packs = nullptr;
    ASSERT_EVENTUALLY((packs = window.findChild<MyTextField *>("amend_packs")) != nullptr);
    // The total expected in the end. A line with 12 in stock is corrected to 14, and the synced
    // row has to show 14.
    const double corrected = line.productsCountInStock + 2;
    packs->setText(QString::number(int(line.productPacksCount) + 2));
    // Strips and pills are emptied so that the packs field alone makes up the new count.
    for (const char *name : {"amend_strips", "amend_pills"})
        window.findChild<MyTextField *>(name)->clear();
    packs->setText(QString::number(corrected));
    QTest::mouseClick(window.findChild<QPushButton *>("amend_review"), Qt::LeftButton);
    QPushButton *apply = nullptr;
    // The apply button is looked for only after the review click, and the longer limit leaves time
    // for the server's preview.
    ASSERT_EVENTUALLY_WITHIN((apply = window.findChild<QPushButton *>("amend_apply")) != nullptr, 30000);
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(snackShows(AppSnackBarType::success, "The item's count was corrected."), 30000);
    // The column is read as a floating-point number, so it is compared with a small tolerance
    // instead of for equality.
    const auto synced = [&lineId, corrected] {
        const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll(
            "SELECT products_count_in_stock FROM stocktaking_products WHERE id = ?", {lineId}));
        return !rows.isEmpty() && std::fabs(rows.first().value("products_count_in_stock").toDouble() - corrected) < 1e-6;
    };
    ASSERT_EVENTUALLY_WITHIN(synced(), 30000);
    // Both screens are closed before the language changes, so neither has to redraw in Arabic, and
    // before the window that is their parent goes away.
    counting.reset();
    screen.reset();
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(InventoryStandinTest, OfflineTheApprovalAndTheWithdrawalSendNothing)
{
    QWidget window;
    managerWithWindow(window);
    StocktakingController &list = registry->get<StocktakingController>();
    auto screen = std::make_unique<InventoryScreen>(&list, &registry->get<StoragesService>(), nullptr, &window);
    screen->show();
    const std::string opening = standin::stableUuid("stocktaking:demo:opening");
    // Takes the id as an argument because this test works with two cards, the pending stocktaking
    // and the approved opening one.
    const auto index = [&screen](const std::string &id) {
        for (int i = 0; i < screen->cards().size(); ++i)
            if (screen->cards()[i]->stocktaking().id == std::optional<QString>(QString::fromStdString(id)))
                return i;
        return -1;
    };
    ASSERT_EVENTUALLY(index(kPending) >= 0 && index(opening) >= 0);
    // Writes made while the list opened are uploaded before the app is told that it is offline.
    ASSERT_EVENTUALLY_WITHIN(queued() == 0, 30000);

    registry->get<NetworkController>().isOnline.set(false);
    startDetached(screen->_onApprove(index(kPending)), screen.get());
    ASSERT_EVENTUALLY(snackShows(AppSnackBarType::warning, "Stocktaking approval requires an internet connection — it "
                                                           "must reach the server immediately."));
    // The handler must have ended before the requests are counted, or a zero could just mean that
    // it had not got that far.
    ASSERT_EVENTUALLY(screen->approvalsInFlight.isEmpty());
    startDetached(screen->_onUnapprove(index(opening)), screen.get());
    ASSERT_EVENTUALLY(snackShows(AppSnackBarType::warning, "A stocktaking cannot be unapproved offline — the request "
                                                           "must reach the server immediately"));
    ASSERT_EVENTUALLY(screen->withdrawalsInFlight.isEmpty());
    // The offline check comes before any question to the user, so neither action may leave a
    // confirmation dialog open.
    EXPECT_FALSE(shown<ConfirmDialogBody>("confirm_dialog"));
    EXPECT_EQ(server->requestCount("POST", "v1/stocktakings/" + kPending + "/approve"), 0);
    EXPECT_EQ(server->requestCount("GET", "v1/stocktakings/" + opening + "/unapprove-preview"), 0);
    EXPECT_EQ(localStatus(QString::fromStdString(opening)).toLower(), "approved");
    // Set back before the screen closes, since the network controller belongs to the registry and
    // not to this test's window.
    registry->get<NetworkController>().isOnline.set(true);
    screen.reset();
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(InventoryStandinTest, AnAmendmentWithoutAnswerIsReportedInterruptedAndNotSentAgain)
{
    QWidget window;
    managerWithWindow(window);
    const QString opening = QString::fromStdString(standin::stableUuid("stocktaking:demo:opening"));
    auto counting = countingScreen(opening, &window);
    ASSERT_EVENTUALLY(!counting->detailsController()->isLoading && !counting->detailsController()->products.isEmpty());
    const StocktakingProductModel line = counting->detailsController()->products.first();
    const std::string lineId = line.id.value_or(QString()).toStdString();
    // A copy of the server's row from before the correction, to be compared once the late answer
    // has passed.
    const nlohmann::ordered_json before = server->row("stocktaking_products", lineId);
    const std::string amendPath = "v1/stocktakings/" + opening.toStdString() + "/products/" + lineId + "/amend";
    // Answers the next POST to this exact path with success, but 1500 ms late. The body is a
    // success on purpose: the app must report an interruption although the server would have
    // agreed.
    server->scriptNext("POST", amendPath, standin::ScriptedAnswer{200, R"({"status":"success","data":{}})", 1500});

    startDetached(counting->_openAmendLine(line), counting.get());
    MyTextField *packs = nullptr;
    ASSERT_EVENTUALLY((packs = window.findChild<MyTextField *>("amend_packs")) != nullptr);
    for (const char *name : {"amend_strips", "amend_pills"})
        window.findChild<MyTextField *>(name)->clear();
    // One pack more than now, so the form holds a real change to review.
    packs->setText(QString::number(int(line.productPacksCount) + 1));
    QTest::mouseClick(window.findChild<QPushButton *>("amend_review"), Qt::LeftButton);
    QPushButton *apply = nullptr;
    ASSERT_EVENTUALLY_WITHIN((apply = window.findChild<QPushButton *>("amend_apply")) != nullptr && apply->isVisible(), 30000);
    // The acknowledgement is clicked if the preview shows one. Either way the apply button has to
    // be enabled afterwards.
    if (auto *ack = window.findChild<QAbstractButton *>("amend_ack"))
        ack->click();
    ASSERT_TRUE(apply->isEnabled());
    // The preview was answered; the correction itself waits less than the server takes.
    stocktakingRequestTimeoutCapMs() = 300;
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EVENTUALLY(snackShows(AppSnackBarType::danger, "The request was interrupted. Check the item's movements "
                                                          "before trying again — the correction may already have been "
                                                          "applied."));
    EXPECT_EQ(server->requestCount("POST", amendPath), 1);
    // The late answer changes nothing and no second request follows.
    QTest::qWait(1800);
    EXPECT_EQ(server->requestCount("POST", amendPath), 1);
    // Both sides fall back to null, so a row without the column compares equal to its earlier
    // self.
    EXPECT_EQ(server->row("stocktaking_products", lineId).value("products_count_in_stock", nlohmann::ordered_json()),
              before.value("products_count_in_stock", nlohmann::ordered_json()));
    counting.reset();
    activeLanguageObs().set(AppLanguage::Arabic);
}
