/*
 * Presses the purchase screen's buttons, types into its fields and checks the dialogs, the snack
 * bars and the rows written to the local database. A ScreenTest opens the screen through
 * AppNavigator, fills the active tab through the controller, clicks, and waits with eventually(),
 * because dialogs and writes complete on the event loop. Questions are answered by calling
 * finish() on the dialog that openDialog() finds. Tests that write to draftState directly must
 * then emit a refresh or restore the active slot, or the widgets keep showing the old state. The
 * inbox sheet and the line card are also built alone, without a database.
 */
#include "purchasing_fixture.h"

#include "core/cache/storage_box.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "services/storages/storages_service.h"
#include "support/eventually.h"
#include "support/snack_record.h"
#include "support/page_stack_window.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/widgets/purchase_draft_item_card.h"
#include "views/purchasing_items/widgets/purchase_drafts_inbox_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Switches the interface to English for its own lifetime and then puts the earlier language back,
// so the tests can compare English texts without affecting others in the process.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// Builds a line without discount or bonus, so the cost equals the price. The product id doubles as
// the name and should be "A" or "B", the products SetUp inserts.
PurchaseDraftItem line(const QString &productId, double quantity, double price)
{
    PurchaseDraftItem item;
    item.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.productId = productId;
    item.productName = productId;
    item.quantity = item.packsQuantity = item.totalQuantity = quantity;
    item.unitPrice = price;
    item.lineTotal = quantity * price;
    item.costPrice = price;
    return item;
}

// Joins the text of every label below the widget, hidden ones included. Button captions and field
// contents are not labels and do not appear.
QString allText(QWidget *root)
{
    QStringList texts;
    for (QLabel *l : root->findChildren<QLabel *>())
        texts << l->text();
    return texts.join('\n');
}

// Opens the real screen in a window with a page stack. Slides take no time and snack bars are
// brief, which is why messages are looked up in the snacks record and not on the window.
class ScreenTest : public PurchasingDbTest {
protected:
    // Declared before the window, so it is destroyed after it and the widgets never outlive the
    // English setting.
    English english;
    QWidget window;
    // Bars of a short display time can come and go between two looks.
    SnackRecord snacks;
    CacheController cache;
    PurchasingItemsScreen *screen = nullptr;

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        StoragesService::invalidate(kOrg);
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        showPageStackWindow(window);
        exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
             "('st-main', ?, 'Main', 1, 1)",
             {kOrg});
        exec("INSERT INTO products (id, name) VALUES ('A', 'A'), ('B', 'B')");
        signIn("manager", {});
        StorageBox box = cache.box();
        for (const QString &k : box.keys())
            if (k.startsWith("purchase"))
                box.remove(k);
    }
    void TearDown() override
    {
        // The page goes first, while the session and the database it works with still exist. A
        // test that opens several screens pops the earlier ones itself and leaves the last to this
        // call.
        AppNavigator::pop();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        StoragesService::invalidate(kOrg);
        PurchasingDbTest::TearDown();
    }
    // Publishes the session that decides the user's rights. The tests pass no permissions, so the
    // role alone makes the difference between manager and employee.
    static void signIn(const QString &role, const QStringList &permissions)
    {
        SessionState s;
        s.userId = "user-1";
        s.organizationId = kOrg;
        s.roleType = role;
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    PurchaseWorkspaceController &c() { return screen->controller(); }
    // Pushes a new screen and waits until its drafts are loaded. The helpers work on the screen
    // opened last. A failed ASSERT here leaves only this function, not the calling test.
    void openScreen(bool isReturn = false)
    {
        PurchasingItemsScreen::Args args;
        args.type = isReturn ? PurchasingItemsScreenType::refund : PurchasingItemsScreenType::payment;
        args.cache = &cache;
        screen = new PurchasingItemsScreen(args);
        AppNavigator::push("/purchasing_items_payment", screen);
        ASSERT_TRUE(eventually([&] { return c().isLoaded(); }));
    }
    // Replaces the active tab's lines, then refreshes all sections and runs the events so the
    // widgets show them before the next click. Passing withSupplier as false leaves the supplier
    // as it was; it does not clear it.
    void fill(QList<PurchaseDraftItem> lines, bool withSupplier = true)
    {
        PurchaseDraftSlot slot = c().activeSlot();
        slot.items = std::move(lines);
        c()._updateCurrentSlot(slot);
        if (withSupplier) {
            c().selectedSupplierId = "sup-1";
            c().selectedSupplierName = "Supplier One";
        }
        emit c().refresh(PurchaseSection::all);
        QCoreApplication::processEvents();
    }
    // Runs pending events first, because a refresh may still have to build the button. It finds
    // QPushButton only; tool() below looks up the QToolButton ones.
    void click(const QString &name)
    {
        QCoreApplication::processEvents();
        auto *button = screen->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    QList<ConfirmDialogBody *> dialogs() { return window.findChildren<ConfirmDialogBody *>(); }
    // An answered dialog can remain a child of the window for a while, so closed ones are skipped.
    // Otherwise a test could answer the same question twice.
    ConfirmDialogBody *openDialog()
    {
        for (ConfirmDialogBody *d : dialogs())
            if (!d->isClosed())
                return d;
        return nullptr;
    }
    // Real key presses make the field report an edit by the user, which setText() would not.
    void type(const QString &field, const QString &text)
    {
        auto *edit = screen->findChild<QLineEdit *>(field);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(ScreenTest, DoubleSaveWritesOneInvoiceAndTheTotalHasNoSymbol)
{
    openScreen();
    fill({line("A", 2, 5)});
    click("purchase_save");
    click("purchase_save");
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(allText(openDialog()).contains("Final total: 10.00. Confirm save?")) << allText(openDialog()).toStdString();
    // The second press opened another confirmation; confirming both still writes one invoice.
    while (ConfirmDialogBody *d = openDialog()) {
        d->finish(true);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(eventually([&] { return count("order_requests") >= 1 && !c().isSaving; }));
    // Leaves time for a second write to arrive, since the wait above already ends at the first
    // invoice.
    QTest::qWait(100);
    EXPECT_EQ(count("order_requests"), 1);
    EXPECT_FALSE(c().activeSlot().hasData());
}

// Lines are looked at before the confirmation opens, the supplier only after it is confirmed. With
// both missing there is no dialog, yet the message names the supplier, because the save checks
// that first.
TEST_F(ScreenTest, MissingSupplierAndLinesAreReported)
{
    openScreen();
    click("purchase_save"); // no lines: no dialog
    ASSERT_TRUE(eventually([&] { return screen->findChild<QLabel *>("purchase_error_section")->text() == "Select Supplier"; }));
    EXPECT_EQ(openDialog(), nullptr);

    fill({line("A", 1, 1)}, false);
    click("purchase_save");
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    openDialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return c().errorMessage == "Select Supplier"; }));
    EXPECT_EQ(count("order_requests"), 0);

    // Share without lines: no dialog, the reason at once.
    c().selectedSupplierId = "sup-1";
    fill({});
    c().selectedSupplierId = "sup-1";
    click("purchase_share");
    ASSERT_TRUE(eventually([&] { return c().errorMessage == "There are no items in this invoice"; }));
    EXPECT_EQ(screen->window()->findChild<_SubmitToManagerDialog *>(), nullptr);
}

// A user with the right gets two questions for a day other than today: the total, then the date.
// Without the right there is only the first question, and the invoice is recorded today whatever
// day the tab holds.
TEST_F(ScreenTest, APastOrFutureDayAsksTwiceOnlyWithTheRight)
{
    for (const int offset : {-1, 3}) {
        openScreen();
        fill({line("A", 1, 4)});
        PurchaseDraftSlot slot = c().activeSlot();
        slot.header.invoiceDate = Clock::now().date().addDays(offset).toString(Qt::ISODate);
        c()._updateCurrentSlot(slot);
        click("purchase_save");
        ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
        openDialog()->finish(true);
        ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; })) << offset;
        EXPECT_TRUE(allText(openDialog()).contains("will be recorded on " + slot.header.invoiceDate + "."));
        openDialog()->finish(true);
        // Matches on the day alone, as the stored value may go on with a time.
        ASSERT_TRUE(eventually([&] { return count("order_requests", "invoice_date LIKE ?", {slot.header.invoiceDate + "%"}) == 1; }));
        AppNavigator::pop();
    }

    signIn("employee", {});
    openScreen();
    fill({line("A", 1, 4)});
    PurchaseDraftSlot slot = c().activeSlot();
    slot.header.invoiceDate = Clock::now().date().addDays(-1).toString(Qt::ISODate);
    c()._updateCurrentSlot(slot);
    click("purchase_save");
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    openDialog()->finish(true);
    // Two invoices come from the manager's rounds above and the third is the employee's.
    ASSERT_TRUE(eventually([&] { return count("order_requests") == 3; }));
    EXPECT_EQ(openDialog(), nullptr);
    // The manager's invoices lie one day back and three days ahead, so the single one dated today
    // is the employee's.
    EXPECT_EQ(count("order_requests", "invoice_date LIKE ?", {Clock::now().date().toString(Qt::ISODate) + "%"}), 1);
}

TEST_F(ScreenTest, APercentTypedJustBeforeSaveLands)
{
    openScreen();
    // With a minute's delay the timer cannot fire within the test's waits, so the percent can
    // reach the line only if saving flushes it. The line's 100 less 15 percent gives the 85
    // checked below.
    c().fillDelayMs = 60000;
    fill({line("A", 10, 10)});
    c().setDiscountMode("per_item");
    type("purchase_order_discount_percent", "15");
    EXPECT_TRUE(c().fillPending());
    click("purchase_save");
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    openDialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return count("order_request_items") == 1; }));
    EXPECT_DOUBLE_EQ(value("SELECT discount FROM order_request_items").toDouble(), 15);
    EXPECT_DOUBLE_EQ(value("SELECT sub_total FROM order_requests").toDouble(), 85);
}

// Runs in return mode to show that the row carries that mode too. A note of spaces is stored as
// null, not as an empty text.
TEST_F(ScreenTest, ShareSendsTheTabWithABlankNoteAsNone)
{
    openScreen(true);
    fill({line("A", 2, 3)});
    click("purchase_share");
    _SubmitToManagerDialog *dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window.findChild<_SubmitToManagerDialog *>()) != nullptr; }));
    dialog->findChild<QPlainTextEdit *>("submit_note")->setPlainText("   ");
    dialog->findChild<QPushButton *>("submit_send")->click();
    ASSERT_TRUE(eventually([&] { return count("purchase_drafts") == 1; }));
    const syncdb::Row row = rows("SELECT * FROM purchase_drafts").first();
    EXPECT_TRUE(row.value("note_to_manager").isNull());
    EXPECT_EQ(row.value("is_return_mode").toInt(), 1);
    // The tab clears once the write's answer is back, which may be after the row can be read.
    EXPECT_TRUE(eventually([&] { return !c().activeSlot().hasData(); }));
}

// The sheet gets drafts of both kinds and shows those of its own mode. This test has no fixture,
// so it sets the language itself.
TEST(PurchaseDraftsInboxSheetTest, ListsOnlyItsModeWithFallbackTexts)
{
    English english;
    SharedPurchaseDraft purchase;
    purchase.id = "d1";
    purchase.summaryItemCount = 3;
    purchase.summaryTotal = 12.5;
    // A supplier name of spaces counts as missing and reads "No supplier"; the missing creator
    // name reads "From an employee".
    purchase.summarySupplierName = "  ";
    SharedPurchaseDraft named = purchase;
    named.id = "d2";
    named.summarySupplierName = "Acme";
    named.creatorName = "Lina";
    named.noteToManager = "check prices";
    SharedPurchaseDraft ret = purchase;
    ret.id = "d3";
    ret.isReturnMode = true;

    // Declared before the sheets because onOpen holds a reference to it.
    QStringList opened;
    PurchaseDraftsInboxSheet::Args args;
    args.currencySymbol = "SAR";
    args.accent = Qt::blue;
    args.openDraftIds = {"d2"};
    args.onOpen = [&](const SharedPurchaseDraft &d) { opened << d.id; };
    PurchaseDraftsInboxSheet sheet(nullptr, args);
    EXPECT_EQ(sheet.findChild<QLabel *>("inbox_empty_text")->text(), "No submitted orders right now");
    sheet.setDrafts({purchase, named, ret});
    ASSERT_EQ(sheet.shown().size(), 2);
    QCoreApplication::processEvents();
    const QString text = allText(&sheet);
    EXPECT_TRUE(text.contains("No supplier"));
    EXPECT_TRUE(text.contains("From an employee · 3 items"));
    EXPECT_TRUE(text.contains("From Lina · 3 items"));
    EXPECT_TRUE(text.contains("12.50 SAR"));
    EXPECT_TRUE(text.contains("check prices"));
    auto already = sheet.findChildren<QToolButton *>("inbox_already_open");
    ASSERT_EQ(already.size(), 1);
    EXPECT_EQ(already.first()->toolTip(), "Already open in a tab");
    // A draft already open in a tab stays clickable: the press still calls onOpen with its id, and
    // the caller decides what to do.
    already.first()->click();
    EXPECT_EQ(opened, QStringList{"d2"});

    PurchaseDraftsInboxSheet::Args returns = args;
    returns.isReturnMode = true;
    PurchaseDraftsInboxSheet returnSheet(nullptr, returns);
    returnSheet.setDrafts({purchase, named, ret});
    ASSERT_EQ(returnSheet.shown().size(), 1);
    EXPECT_EQ(returnSheet.shown().first().id, "d3");
}

// Quantities drop needless decimals, so 12.5 stays "12.5", while money has two, so 3 becomes
// "3.00". The card shows the total it is given.
TEST(PurchaseDraftItemCardTest, ShowsQuantityCostAndTotal)
{
    PurchaseDraftItem item;
    item.productName = "Panadol";
    item.totalQuantity = 12.5;
    item.costPrice = 3;
    item.lineTotal = 37.5;
    bool removed = false;
    PurchaseDraftItemCard card(item, 4, Qt::blue, {"Total Quantity", "Total", "Cost Price"}, "SAR", {},
                               [&] { removed = true; });
    EXPECT_EQ(card.findChild<QLabel *>("line_quantity")->text(), "12.5");
    EXPECT_EQ(card.findChild<QLabel *>("line_cost")->text(), "3.00 SAR");
    EXPECT_EQ(card.findChild<QLabel *>("line_total")->text(), "37.50 SAR");
    card.findChild<QToolButton *>("line_remove")->click();
    EXPECT_TRUE(removed);
    // A blank currency symbol leaves the bare number, without a trailing space.
    EXPECT_EQ(PurchaseDraftItemCard::_price(5, " "), "5.00");
    EXPECT_EQ(PurchasingItemsScreen::_formatTaxPercent(5), "5%");
    EXPECT_EQ(PurchasingItemsScreen::_formatTaxPercent(12.5), "12.5%");
}

} // namespace

// ---- The action row, the inbox flows and the storage picker ----

namespace {

// Gives null when the button does not exist, which the tests use to check that an action is not
// offered. Events run first so that a pending rebuild is taken into account.
QToolButton *tool(QWidget *root, const QString &name)
{
    QCoreApplication::processEvents();
    return root->findChild<QToolButton *>(name);
}

// Inserts a submitted draft straight into the table, with a payload in the form a tab is stored
// in. One unit at 2 gives the summary total of 2. The organization must equal the fixture's kOrg,
// or the inbox would not list the draft.
void submitted(const QString &id, bool isReturn, const QString &createdAt = "2026-03-01T10:00:00.000")
{
    PurchaseDraftSlot slot;
    slot.items << line("A", 1, 2);
    LocalDbQueries::exec("INSERT INTO purchase_drafts (id, organization_id, is_return_mode, status, payload, "
                         "summary_item_count, summary_total, created_at) VALUES (?, ?, ?, 'submitted', ?, 1, '2', ?)",
                         {id, QStringLiteral("org-1"), isReturn ? 1 : 0, QString::fromStdString(slot.toMap().dump()), createdAt});
}

} // namespace

TEST_F(ScreenTest, ClearingButtonsFollowTheTabsDataAndCarryTheTabNumber)
{
    openScreen();
    EXPECT_EQ(tool(screen, "purchase_clear_current"), nullptr);
    EXPECT_EQ(tool(screen, "purchase_clear_all"), nullptr);
    // Data only in another tab: clearing all, not the current tab.
    c().draftState.draftSlots[5].items << line("A", 1, 2);
    // The slot was changed behind the controller's back, so the tabs section has to be told.
    emit c().refresh(PurchaseSection::tabs);
    ASSERT_TRUE(eventually([&] { return tool(screen, "purchase_clear_all") != nullptr; }));
    EXPECT_EQ(tool(screen, "purchase_clear_current"), nullptr);
    EXPECT_EQ(tool(screen, "purchase_clear_all")->toolTip(), "Delete all data");

    // Tabs are counted from 0 here but from 1 on screen, so index 2 appears as "tab 3" in the
    // question and the message. Restoring the slot makes the controller follow an index that was
    // set directly.
    c().draftState.activeSlot = 2;
    c()._restoreActiveSlot();
    fill({line("B", 2, 3)});
    ASSERT_TRUE(eventually([&] { return tool(screen, "purchase_clear_current") != nullptr; }));
    tool(screen, "purchase_clear_current")->click();
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(allText(openDialog()).contains("Do you want to delete tab 3 data?")) << allText(openDialog()).toStdString();
    openDialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return snacks.takeContaining("Tab 3 data deleted"); }));
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
    EXPECT_FALSE(c().draftState.draftSlots[5].items.isEmpty());

    // The current tab is empty now, so its button goes, while index 5 still has a line and keeps
    // the button for all tabs.
    ASSERT_TRUE(eventually([&] { return tool(screen, "purchase_clear_current") == nullptr; }));
    tool(screen, "purchase_clear_all")->click();
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(allText(openDialog()).contains("Do you want to delete all tabs data?\nThis action cannot be undone."));
    openDialog()->finish(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c().draftState.draftSlots[5].items.isEmpty()); // declined: nothing changes
    tool(screen, "purchase_clear_all")->click();
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    openDialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return !c().hasAnySlotData(); }));
    // Clearing every tab leaves the user on the tab that was active.
    EXPECT_EQ(c().draftState.activeSlot, 2);
    EXPECT_TRUE(eventually([&] { return snacks.takeContaining("All tabs data deleted"); }));
}

// The badge counts up to 99 and then shows "99+". Two purchase drafts and one return draft give
// "2" on the purchase screen and "1" on the return screen.
TEST_F(ScreenTest, TheInboxBadgeCountsTheWorkspacesOwnKind)
{
    EXPECT_EQ(PurchasingItemsScreen::badgeText(0), "");
    EXPECT_EQ(PurchasingItemsScreen::badgeText(99), "99");
    EXPECT_EQ(PurchasingItemsScreen::badgeText(100), "99+");
    submitted("d1", false);
    submitted("d2", false, "2026-03-02T10:00:00.000");
    submitted("d3", true);
    openScreen();
    // Looks the label up at each call, so after the second openScreen() it reads the new screen's
    // badge.
    auto badge = [&] { return screen->findChild<QLabel *>("purchase_inbox_badge"); };
    ASSERT_TRUE(eventually([&] { return badge()->isVisibleTo(screen) && badge()->text() == "2"; }));
    EXPECT_NE(tool(screen, "purchase_open_returns"), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>("purchase_open_history"), nullptr);
    EXPECT_EQ(tool(screen, "purchase_back"), nullptr);
    // Brings the purchase drafts to 2 + 98 = 100 while the screen is open, so the badge has to
    // follow the table without being reopened.
    for (int i = 0; i < 98; ++i)
        submitted(QStringLiteral("m%1").arg(i), false);
    ASSERT_TRUE(eventually([&] { return badge()->text() == "99+"; }));
    AppNavigator::pop();

    openScreen(true);
    ASSERT_TRUE(eventually([&] { return badge()->text() == "1"; }));
    // The return screen has a way back in place of the buttons that lead to returns and history.
    EXPECT_NE(tool(screen, "purchase_back"), nullptr);
    EXPECT_EQ(tool(screen, "purchase_open_returns"), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>("purchase_open_history"), nullptr);
}

TEST_F(ScreenTest, OpeningAndDiscardingSubmittedDrafts)
{
    submitted("d1", false);
    openScreen();
    SharedPurchaseDraft draft = SharedPurchaseDraft::fromRow(rows("SELECT * FROM purchase_drafts WHERE id = 'd1'").first());
    // Into a free tab, then again: already open, without a question.
    awaitTask(screen->_onOpenDraft(draft));
    EXPECT_EQ(c().activeSlot().sourceSharedDraftId, "d1");
    EXPECT_TRUE(eventually([&] { return snacks.takeContaining("Order opened in a tab"); }));
    // Moves to an empty tab first. Opening the draft again must then go back to tab 0, not place a
    // second copy in tab 4.
    c().draftState.activeSlot = 4;
    c()._restoreActiveSlot();
    awaitTask(screen->_onOpenDraft(draft));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(c().draftState.activeSlot, 0);
    EXPECT_TRUE(eventually([&] { return snacks.takeContaining("Already open in a tab"); }));

    // Every tab full: asked first; declining keeps the tabs, confirming replaces the active one.
    for (PurchaseDraftSlot &slot : c().draftState.draftSlots)
        slot = PurchaseDraftSlot{{}, {}, {line("B", 1, 1)}, std::nullopt};
    // Filling the tabs also removed tab 0's link to d1. With that link the draft would count as
    // open and no question would come.
    c().draftState.activeSlot = 7;
    c()._restoreActiveSlot();
    // Started without waiting, because the task ends only after the dialog is answered, and the
    // answer comes from this test further down. Awaiting it here would never get that far.
    startDetached(screen->_onOpenDraft(draft), screen);
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(allText(openDialog()).contains("All tabs are full - opening this draft will erase the current tab content."));
    openDialog()->finish(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c().draftState.draftSlots[7].sourceSharedDraftId);
    startDetached(screen->_onOpenDraft(draft), screen);
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    openDialog()->finish(true);
    ASSERT_TRUE(eventually([&] { return c().draftState.draftSlots[7].sourceSharedDraftId == "d1"; }));
    EXPECT_EQ(c().draftState.activeSlot, 7);

    startDetached(screen->_onDiscardDraft(draft), screen);
    ASSERT_TRUE(eventually([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(allText(openDialog()).contains("This order will be permanently removed from the inbox. Continue?"));
    openDialog()->finish(true);
    // Discarding keeps the row and sets deleted_at on it.
    EXPECT_TRUE(eventually([&] { return count("purchase_drafts", "id = 'd1' AND deleted_at IS NOT NULL") == 1; }));
}

TEST_F(ScreenTest, TheStoragePickerMarksTheDefaultAndTheMainStorage)
{
    exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
         "('st-fridge', ?, 'Fridge', 0, 1)",
         {kOrg});
    // The pharmacy is set to use several storages before the screen opens, and the storage field
    // is then expected to show.
    exec("INSERT INTO organizations (id, multi_storage_enabled) VALUES (?, 1)", {kOrg});
    openScreen();
    ASSERT_TRUE(eventually([&] { return c().storages.size() == 2; }));
    EXPECT_EQ(c().defaultStorageId(), "st-main"); // the main storage by default
    auto *field = screen->findChild<QPushButton *>("purchase_storage_field");
    ASSERT_TRUE(eventually([&] { return field->isVisibleTo(screen); }));
    field->click();
    ASSERT_TRUE(eventually([&] { return window.findChildren<QPushButton *>("storage_option").size() == 2; }));
    // Sorts the options by storage id: whatever is not "st-main" counts as the fridge. The wait
    // for exactly two options and the null check below make that certain.
    QPushButton *main = nullptr, *fridge = nullptr;
    for (QPushButton *b : window.findChildren<QPushButton *>("storage_option"))
        (b->property("storageId") == "st-main" ? main : fridge) = b;
    ASSERT_TRUE(main && fridge);
    EXPECT_TRUE(main->property("isDefault").toBool());
    EXPECT_TRUE(main->text().startsWith(QStringLiteral("★")));
    EXPECT_FALSE(fridge->property("isDefault").toBool());
    fridge->click();
    ASSERT_TRUE(eventually([&] { return c().defaultStorageId() == "st-fridge"; }));
    EXPECT_EQ(c().selectedStorageName, "Fridge");
    // An id that matches no storage leaves the name unset, so "Fridge" does not linger from the
    // previous choice.
    c().selectDefaultStorage("gone");
    EXPECT_FALSE(c().selectedStorageName);
}
