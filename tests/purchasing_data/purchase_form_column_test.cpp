#include "purchasing_fixture.h"

#include "core/cache/storage_box.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/storages/storages_service.h"
#include "support/eventually.h"
#include "support/snack_record.h"
#include "support/page_stack_window.h"
#include "views/organization_products/widgets/price_suggestion_row.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"

#include <QCoroTimer>
#include <QAction>
#include <QTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// Switches the interface to English for its lifetime, because the tests compare literal English
// labels. The earlier language is read in the initializer list, before the body overwrites it, and
// the destructor puts it back.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// A value the test hands to a waiting hook when it chooses.
template <typename T> struct Pending {
    // Empty means "keep waiting". The attachGtin hook polls this and returns only once a test has
    // assigned a value.
    std::optional<T> value;
    // Raised once per held call, before the wait begins, so a test can wait for 1 and know that
    // the hook has been entered.
    int calls = 0;
};

// Shared fixture: a seeded database, a fixed clock, a signed-in manager and an active window.
// Nothing is opened in SetUp, so a test can still change the role, the rows or the width before
// openScreen(). The helpers that look under `screen` need openScreen() to have run first.
class FormColumnTest : public PurchasingDbTest {
protected:
    // Declared before the window, so it is built first and destroyed last: the language stays
    // English for the window's whole life.
    English english;
    QWidget window;
    CacheController cache;
    // Points to the screen opened last. A second openScreen() replaces it, so widget pointers
    // taken from an earlier screen have to be looked up again.
    PurchasingItemsScreen *screen = nullptr;
    QList<QVariantMap> scans;          // what the camera returns, one per opening
    QList<GtinAttachOutcome> outcomes; // what linking answers
    Pending<GtinAttachOutcome> held;   // set `value` to release a held link
    bool holdLink = false;
    // One "productId|gtin" entry per link request, recorded before any waiting or answer. An empty
    // list proves that no link was asked for.
    QStringList linked;
    // What the GTIN owner lookup answers; nullopt means that no product owns the code.
    std::optional<QString> owner;
    // The whole suite counts from this day. SetUp fixes the clock to it, which is why literal
    // dates such as 2026-03-09 for yesterday stay correct.
    const QDate today{2026, 3, 10};

    // The base fixture comes first because the inserts below need its database. The clock, session
    // and cached keys are then put in a known state before any screen can read them.
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        setNow(QDateTime(today, QTime(11, 30)));
        StoragesService::invalidate(kOrg);
        // The function returns a reference, so this assignment sets the slide time itself. With
        // zero, pickers and dialogs need no animation time to appear or go.
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        showPageStackWindow(window);
        // The width matters to the tests: at 1280 the tab strip offers 15 tabs, while at 1199 it
        // offers 9. Tests for narrower layouts resize again.
        window.resize(1280, 720);
        window.activateWindow();
        // Qt gives keyboard focus only inside an active window, so the checks on hasFocus() and
        // focusWidget() depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // P1 has 10 strips per box and no pill count, so strips can be entered but pills cannot.
        // P2 has neither. P1's bar code is the EAN-13 whose 14-digit form, with a leading 0, the
        // GS1 tests scan.
        exec("INSERT INTO products (id, name, bar_code, product_strips_count, product_pills_count) VALUES "
             "('P1', 'Panadol', '4006381333931', 10, 0), ('P2', 'Brufen', 'P2-code', 0, 0)");
        exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price) VALUES "
             "('op-1', ?, 'P1', '5'), ('op-2', ?, 'P2', '7')",
             {kOrg, kOrg});
        signIn("manager", {});
        // Saved tab counts use keys such as purchaseTabCount_org-1. Removing the keys with this
        // prefix keeps a count left by another test from changing how many tabs a new screen
        // shows.
        StorageBox box = cache.box();
        for (const QString &k : box.keys())
            if (k.startsWith("purchase"))
                box.remove(k);
    }
    void TearDown() override
    {
        // The screen is popped and its pending events run while the session, clock and database
        // are still in place. Those are reset afterwards, and the base fixture is torn down last,
        // in the reverse of SetUp.
        AppNavigator::pop();
        QCoreApplication::processEvents();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        Clock::setNowForTesting({});
        StoragesService::invalidate(kOrg);
        PurchasingDbTest::TearDown();
    }
    // Publishes a session for the same user and pharmacy, varying only role and permissions. Call
    // it before openScreen() when the role decides what the form shows.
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
    void openScreen(bool isReturn = false, std::optional<PurchaseDraftSlot> initial = std::nullopt)
    {
        PurchasingItemsScreen::Args args;
        args.type = isReturn ? PurchasingItemsScreenType::refund : PurchasingItemsScreenType::payment;
        args.cache = &cache;
        args.initialDraftSlot = initial;
        // Typed searches find nothing here. Tests that need a product hand one to choose(), or let
        // a scanned code find it.
        args.searchProducts = [](QString, QString) -> QCoro::Task<QList<PurchaseSearchProductModel>> { co_return {}; };
        // Each opening of the scanner uses up one entry of `scans`, front first. With none left it
        // answers nullopt, as when the scanner is closed without a code.
        args.cameraScanner = [this]() -> QCoro::Task<std::optional<QVariantMap>> {
            if (scans.isEmpty())
                co_return std::nullopt;
            co_return scans.takeFirst();
        };
        // Answers a link request from the queue in `outcomes`, or with a default outcome when the
        // queue is empty. With holdLink set it waits for held.value instead, so a test can act
        // while the link is under way.
        args.attachGtin = [this](QString productId, QString gtin) -> QCoro::Task<GtinAttachOutcome> {
            linked << productId + "|" + gtin;
            if (holdLink) {
                ++held.calls;
                // The wait suspends on a 5 ms timer rather than blocking, so the event loop keeps
                // running and the test can choose another product before it releases the link.
                while (!held.value) {
                    QTimer timer;
                    timer.setSingleShot(true);
                    timer.start(5);
                    co_await timer;
                }
                co_return *held.value;
            }
            co_return outcomes.isEmpty() ? GtinAttachOutcome{} : outcomes.takeFirst();
        };
        args.findProductIdByGtin = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return owner; };
        screen = new PurchasingItemsScreen(args);
        AppNavigator::push(isReturn ? "/purchasing_items_refund" : "/purchasing_items_payment", screen);
        // Polls because loading ends asynchronously. Before isLoaded() the controller may not yet
        // hold the state that the tests read and change.
        ASSERT_TRUE(eventually([&] { return c().isLoaded(); }));
        QCoreApplication::processEvents();
    }
    // Looks under the current screen only and gives nullptr when no such child exists. The tests
    // tell that apart from a child that exists but is hidden.
    template <typename T = QLineEdit> T *find(const QString &name) { return screen->findChild<T *>(name); }
    QLineEdit *field(const QString &name) { return find<QLineEdit>(name); }
    // Replaces the text by key presses, not setText(), because QLineEdit emits textEdited only for
    // a user's edits. An empty `text` just clears the field. The second round of events can run
    // work that the first one queued.
    void typeInto(const QString &name, const QString &text)
    {
        QLineEdit *edit = field(name);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Builds a search result in memory; the database is not read. A strip or pill count of 0 means
    // that the count is not defined for the product, which makes the matching field read-only.
    PurchaseSearchProductModel productModel(const QString &id, const QString &name, int strips, int pills, double onHand = 0)
    {
        PurchaseSearchProductModel p;
        p.productId = id;
        p.productName = name;
        p.productStripsCount = strips;
        p.productPillsCount = pills;
        p.currentQuantity = onHand;
        p.latestOrderRequestCostPrice = 1;
        return p;
    }
    // Selects the product through the controller, as a chosen search result, and waits for that
    // task to end before the form is given two rounds to update.
    void choose(const PurchaseSearchProductModel &p)
    {
        ASSERT_TRUE(awaitTask(c().selectProduct(p)));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Runs three rounds because one update may queue the next. It waits for no condition, so work
    // that ends on a timer or a task needs ASSERT_EVENTUALLY instead.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Searched under the window, not the screen, since pickers and dialogs are laid over the page.
    // A nullptr is how the tests see that one has closed.
    CustomCalenderWidget *calendar() { return window.findChild<CustomCalenderWidget *>(); }
    ConfirmDialogBody *dialog() { return window.findChild<ConfirmDialogBody *>(); }
    // Bars of a short display time can come and go between two looks.
    SnackRecord snacks;
    ListViewNumbers *strip() { return find<ListViewNumbers>("purchase_tab_strip"); }
};

// ---- Header fields ----

TEST_F(FormColumnTest, TheInvoiceDayIsPickedUpToTodayAndBackDatingIsMarked)
{
    openScreen();
    auto *row = find<QPushButton>("purchase_invoice_date_row");
    ASSERT_TRUE(row->isVisibleTo(screen));
    EXPECT_EQ(row->text(), "Invoice Date: \u20662026-03-10\u2069"); // the day isolated left to right
    EXPECT_FALSE(find<QLabel>("purchase_backdate_notice")->isVisibleTo(screen));

    row->click();
    ASSERT_EVENTUALLY(calendar() != nullptr);
    // The range runs from 2000-01-01 to the fixed today, both ends included: the last day is
    // selectable, as the second half of the test shows.
    EXPECT_EQ(calendar()->_lastDay(), today);
    EXPECT_EQ(calendar()->_firstDay(), QDate(2000, 1, 1));
    EXPECT_FALSE(calendar()->selectDay(today.addDays(1))); // no future day
    ASSERT_TRUE(calendar()->selectDay(today.addDays(-1)));
    calendar()->save();
    // The header keeps the day as ISO text, so the tenth less one day is stored as "2026-03-09".
    ASSERT_EVENTUALLY(c().activeSlot().header.invoiceDate == "2026-03-09");
    // Written at once, without the delayed save.
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOrg).draftSlots.at(0).header.invoiceDate, "2026-03-09");
    ASSERT_EVENTUALLY(row->property("backdated").toBool());
    EXPECT_EQ(row->text(), "Invoice Date: \u20662026-03-09\u2069");
    EXPECT_TRUE(find<QLabel>("purchase_backdate_notice")->isVisibleTo(screen));

    // The first calendar has to be gone before the row is clicked again, or calendar() could
    // return the closing one and the next checks would read the wrong widget.
    ASSERT_EVENTUALLY(calendar() == nullptr);
    row->click();
    ASSERT_EVENTUALLY(calendar() != nullptr);
    EXPECT_EQ(calendar()->selectedDate(), today.addDays(-1)); // opens on the stored day
    ASSERT_TRUE(calendar()->selectDay(today));
    calendar()->save();
    // Choosing today stores an empty text instead of "2026-03-10". An empty day stands for today,
    // so both the back-dated mark and the notice go away.
    ASSERT_EVENTUALLY(c().activeSlot().header.invoiceDate.isEmpty());
    ASSERT_EVENTUALLY(!row->property("backdated").toBool());
    EXPECT_FALSE(find<QLabel>("purchase_backdate_notice")->isVisibleTo(screen));
}

TEST_F(FormColumnTest, TheInvoiceDayRowNeedsTheBackDatingPermission)
{
    // An employee with no permissions does not see the row, while the manager in the test above
    // sees it with an equally empty list. The role alone is enough for a manager.
    signIn("employee", {});
    openScreen();
    EXPECT_FALSE(find<QPushButton>("purchase_invoice_date_row")->isVisibleTo(screen));
}

TEST_F(FormColumnTest, TheReturnNoteShowsOnlyForAReturnOfAPastInvoice)
{
    // The cases vary one thing at a time from a return with a readable parent day: no parent
    // invoice, a payment instead of a return, and a day written as 15.01.2025 rather than in ISO
    // form. Only the first case shows the note.
    PurchaseDraftSlot fromInvoice = PurchaseDraftSlot::empty();
    fromInvoice.header.parentOrderRequestId = "or-9";
    fromInvoice.header.parentInvoiceDate = "2025-01-15T10:20:00";
    PurchaseDraftSlot unreadable = fromInvoice;
    unreadable.header.parentInvoiceDate = "15.01.2025";
    struct Case {
        bool isReturn;
        std::optional<PurchaseDraftSlot> slot;
        bool shown;
    } cases[] = {{true, fromInvoice, true}, {true, std::nullopt, false}, {false, fromInvoice, false}, {true, unreadable, false}};
    for (const Case &k : cases) {
        openScreen(k.isReturn);
        if (k.slot) {
            // The slot is replaced directly in the controller, so the form section has to be told
            // to redraw; nothing has been typed that would do it.
            c()._updateCurrentSlot(*k.slot);
            emit c().refresh(PurchaseSection::form);
        }
        settle();
        auto *note = find<ReturnSourceNote>("purchase_return_source_note");
        // The note is absent rather than hidden in the negative cases, hence the check on the
        // pointer and not on visibility.
        EXPECT_EQ(note != nullptr, k.shown);
        if (note) {
            EXPECT_EQ(note->text(), ReturnSourceNote::textFor(QDateTime(QDate(2025, 1, 15), QTime(10, 20))));
        }
        AppNavigator::pop();
        settle();
    }
}

TEST_F(FormColumnTest, TheSupplierPickerFiltersFoldedTextAndChoosesBackAnId)
{
    // The pharmacy's suppliers, as the picker reads them (by name): read from the database, so that no
    // read of the options that ends late can take them away.
    exec("INSERT INTO users (id, name, email) VALUES ('u1', ?, NULL), ('u2', 'Delta Pharma', 'orders@delta.jo'), "
         "('u3', 'Omega', NULL)",
         {QStringLiteral("أَحمد للأدوية")});
    exec("INSERT INTO suppliers (id, user_id, organization_id, phone_num_1) VALUES ('s1', 'u1', ?, '0791234567'), "
         "('s2', 'u2', ?, NULL), ('s3', 'u3', ?, NULL)",
         {kOrg, kOrg, kOrg});
    openScreen();
    // The picker is opened only after all three suppliers have been read; otherwise the first list
    // could be shorter than expected.
    ASSERT_TRUE(eventually([&] { return c().supplierOptions.size() == 3; }));
    auto *field = find<QPushButton>("purchase_supplier");
    EXPECT_TRUE(field->property("placeholder").toBool());
    EXPECT_EQ(field->text(), "Select Supplier");

    // Clicks the field and waits for the list, which is created on opening and is gone again after
    // closing. Pointers into the picker must therefore be fetched anew after each call.
    const auto open = [&] {
        field->click();
        EXPECT_TRUE(eventually([&] { return window.findChild<QListWidget *>("supplier_picker_list") != nullptr; }));
    };
    // Gives the ids in display order, taken from the item data and not from the visible text. A
    // hidden list counts as empty, because the picker may show its "nothing found" label in the
    // list's place.
    const auto shown = [&] {
        QStringList ids;
        auto *list = window.findChild<QListWidget *>("supplier_picker_list");
        if (!list->isVisibleTo(window.findChild<QWidget *>("supplier_picker")))
            return ids;
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->data(Qt::UserRole).toString();
        return ids;
    };
    open();
    auto *search = window.findChild<QLineEdit *>("supplier_picker_search");
    EXPECT_EQ(search->placeholderText(), "Search...");
    // Order by name: Delta Pharma, Omega, then the Arabic name, whose letters sort after the Latin
    // ones.
    EXPECT_EQ(shown(), QStringList({"s2", "s3", "s1"}));
    const struct {
        QString term;
        QStringList ids;
    } cases[] = {{QStringLiteral("احمد"), {"s1"}},  // another alef, no diacritics
                 {QStringLiteral("أَحْمد"), {"s1"}}, // diacritics
                 {"1234", {"s1"}},                   // part of the phone
                 {"delta.jo", {"s2"}},               // e-mail
                 {"zzz", {}},
                 {"", {"s2", "s3", "s1"}}};
    // The same open picker is searched again and again, so the final empty term also proves that a
    // search without hits does not lose any supplier.
    for (const auto &k : cases) {
        search->setText(k.term);
        EXPECT_EQ(shown(), k.ids) << k.term.toStdString();
    }
    search->setText("zzz");
    EXPECT_TRUE(window.findChild<QLabel *>("supplier_picker_empty")->isVisibleTo(window.findChild<QWidget *>("supplier_picker")));
    search->setText("delta");
    auto *list = window.findChild<QListWidget *>("supplier_picker_list");
    // Emits the list's signal directly, which chooses the row without working out where it is
    // drawn. With "delta" typed, row 0 is s2.
    emit list->itemClicked(list->item(0));
    ASSERT_EVENTUALLY(c().selectedSupplierId == "s2");
    EXPECT_EQ(c().selectedSupplierName, "Delta Pharma");
    ASSERT_EVENTUALLY(field->text() == "Delta Pharma");
    EXPECT_FALSE(field->property("placeholder").toBool());
    ASSERT_EVENTUALLY(window.findChild<QListWidget *>("supplier_picker_list") == nullptr);

    // Reopened: an empty search and the whole list.
    open();
    EXPECT_TRUE(window.findChild<QLineEdit *>("supplier_picker_search")->text().isEmpty());
    EXPECT_EQ(shown(), QStringList({"s2", "s3", "s1"}));
    ModalLayer::close(window.findChild<QWidget *>("supplier_picker"));
    ASSERT_EVENTUALLY(window.findChild<QListWidget *>("supplier_picker_list") == nullptr);
    EXPECT_EQ(c().selectedSupplierId, "s2"); // closing chooses nothing

    // A supplier alone makes the tab hold data once another tab is active.
    c().switchSlot(1);
    settle();
    EXPECT_TRUE(c().tabsWithData().at(0));
    EXPECT_TRUE(strip()->args().tabsWithData.at(0));
    // A stored supplier that no option carries still shows its name.
    c().switchSlot(0);
    // With the options gone, the name can come only from what was stored when the supplier was
    // chosen.
    c().supplierOptions.clear();
    emit c().refresh(PurchaseSection::form);
    settle();
    EXPECT_EQ(field->text(), "Delta Pharma");
}

TEST_F(FormColumnTest, TheStorageFieldShowsOnlyInMultiStoragePharmacies)
{
    exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
         "('st-main', ?, 'Main', 1, 1)",
         {kOrg});
    openScreen();
    // Waits until the storage has been read, so that the field is hidden because of the pharmacy's
    // setting and not because the list is still empty.
    ASSERT_EVENTUALLY(c().storages.size() == 1);
    settle();
    auto *storage = find<QPushButton>("purchase_storage_field");
    EXPECT_FALSE(storage->isVisibleTo(screen));
    AppNavigator::pop();
    settle();
    // Until this row exists the pharmacy has no multi-storage setting at all, which counts as off.
    // The screen is opened again afterwards to read the new setting.
    exec("INSERT INTO organizations (id, multi_storage_enabled) VALUES (?, 1)", {kOrg});
    openScreen();
    // The old pointer belonged to the popped screen, so the field is looked up again.
    storage = find<QPushButton>("purchase_storage_field");
    ASSERT_EVENTUALLY(storage->isVisibleTo(screen));
    ASSERT_EVENTUALLY(storage->text().endsWith("Main"));
}

// ---- The item form ----

TEST_F(FormColumnTest, WithoutAProductTheFormOffersNoProductTools)
{
    openScreen();
    // These two tools are not created at all without a product, unlike the bonus field and the
    // strips hint, which exist but stay hidden.
    EXPECT_EQ(find<QWidget>("purchase_chain_stock"), nullptr);
    EXPECT_EQ(find<QWidget>("purchase_price_history"), nullptr);
    EXPECT_TRUE(field("purchase_strips")->isReadOnly());
    EXPECT_TRUE(field("purchase_pills")->isReadOnly());
    EXPECT_FALSE(find<QLabel>("purchase_strips_hint")->isVisibleTo(screen));
    EXPECT_FALSE(field("purchase_bonus")->isVisibleTo(screen));
    // Without a product the reveal button has no visible effect; only an actual bonus text, set
    // further down, brings the field up.
    find<QToolButton>("purchase_reveal_bonus")->click();
    settle();
    EXPECT_FALSE(field("purchase_bonus")->isVisibleTo(screen));
    // A bonus text shows the field without a product.
    c().bonusField.set("2");
    emit c().refresh(PurchaseSection::editor);
    settle();
    EXPECT_TRUE(field("purchase_bonus")->isVisibleTo(screen));
    EXPECT_EQ(find<QPushButton>("purchase_add_item")->text(), "Add Item");
}

TEST_F(FormColumnTest, PerBoxHintsTotalsAndTheBonusFollowTheProduct)
{
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0, 12.3456));
    EXPECT_NE(find<QWidget>("purchase_chain_stock"), nullptr);
    EXPECT_NE(find<QWidget>("purchase_price_history"), nullptr);
    // The stock is rounded to three decimals: 12.3456 shows as 12.346. Trailing zeros are dropped,
    // as the loop further down shows with 12.5 and 12.
    EXPECT_EQ(field("purchase_current_quantity")->text(), "12.346");
    EXPECT_FALSE(field("purchase_strips")->isReadOnly());
    EXPECT_EQ(find<QLabel>("purchase_strips_hint")->text(), "(10 / Box)");
    EXPECT_TRUE(field("purchase_pills")->isReadOnly());
    EXPECT_EQ(find<QLabel>("purchase_pills_hint")->text(), "Pills per box is not defined for this item");
    // An undefined count is shown in the warning colour, in contrast to the plain "(10 / Box)"
    // beside strips.
    EXPECT_TRUE(find<QLabel>("purchase_pills_hint")->styleSheet().contains("#F75555"));

    // All zero: the displays are empty, their hint shows.
    EXPECT_TRUE(field("purchase_total_quantity")->text().isEmpty());
    EXPECT_TRUE(field("purchase_item_total")->text().isEmpty());
    EXPECT_EQ(field("purchase_total_quantity")->placeholderText(), "0");

    // The bonus field appears once revealed and takes the focus.
    find<QToolButton>("purchase_reveal_bonus")->click();
    settle();
    EXPECT_TRUE(field("purchase_bonus")->isVisibleTo(screen));
    ASSERT_EVENTUALLY(field("purchase_bonus")->hasFocus());

    find<QToolButton>("purchase_retail_toggle")->click();
    settle();
    EXPECT_TRUE(field("purchase_strips")->isVisibleTo(screen));
    EXPECT_TRUE(find<QToolButton>("purchase_retail_toggle")->property("filled").toBool());
    typeInto("purchase_packs", "2");
    typeInto("purchase_strips", "5");
    typeInto("purchase_cost_price", "100");
    typeInto("purchase_discount_percent", "10");
    typeInto("purchase_bonus", "1");
    // 2 packs and 5 of 10 strips make 2.5 boxes, and the bonus box brings the quantity to 3.5. The
    // total leaves the bonus out: 2.5 × 100 = 250, less 10% = 225.00.
    EXPECT_EQ(field("purchase_total_quantity")->text(), "3.5");
    EXPECT_EQ(field("purchase_item_total")->text(), "225.00");

    // P2 is chosen anew for each stock figure. A stock of 0 leaves the field empty instead of
    // showing "0".
    for (const auto &[onHand, text] : std::initializer_list<std::pair<double, const char *>>{{12.5, "12.5"}, {12, "12"}, {0, ""}}) {
        choose(productModel("P2", "Brufen", 0, 0, onHand));
        EXPECT_EQ(field("purchase_current_quantity")->text(), QString::fromLatin1(text));
    }
    // Another product: an emptied bonus hides again.
    EXPECT_FALSE(field("purchase_bonus")->isVisibleTo(screen));
}

// A line's number the field cannot take says why under that field while it stands, in room kept
// for it: the fields below stay where they were drawn.
TEST_F(FormColumnTest, ANumberTheLineCannotTakeSaysWhyUnderItsFieldAndMovesNothing)
{
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0));
    // The bonus field is revealed before anything is measured, so its appearance cannot be what
    // shifts the fields below.
    find<QToolButton>("purchase_reveal_bonus")->click();
    settle();
    // Positions are mapped to the screen, since the fields may have different parents and their
    // own coordinates could not be compared.
    const auto placeOf = [this](QWidget *w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
    // The rule differs by field: the reorder limit asks for a whole number, so "2,5" fails there.
    // "1e12" is refused as not a number, although it is valid exponent notation.
    const struct {
        const char *field, *typed;
        QString message;
    } rows[] = {{"purchase_packs", "2a5", QStringLiteral("Only a number can be entered here")},
                {"purchase_bonus", "-1", QStringLiteral("A negative value is not allowed here")},
                {"purchase_discount_amount", "1e12", QStringLiteral("Only a number can be entered here")},
                {"purchase_reorder_limit", "2,5", QStringLiteral("Only a whole number can be entered here")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.field);
        const QString name = QString::fromLatin1(row.field);
        // The field is emptied first, so `below` is measured with no message on show and the later
        // comparison really covers the message's appearance.
        typeInto(name, QString());
        const QRect below = placeOf(field("purchase_lot_number"));
        typeInto(name, QString::fromLatin1(row.typed));
        // The refused text stays in the field as typed. It is explained, not filtered out or
        // corrected.
        EXPECT_EQ(field(name)->text(), QString::fromLatin1(row.typed));
        auto *message = find<QLabel>(name + QStringLiteral("_message"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisibleTo(screen));
        EXPECT_EQ(message->text(), row.message);
        EXPECT_GE(placeOf(message).top(), placeOf(field(name)).bottom());
        settle();
        EXPECT_EQ(placeOf(field("purchase_lot_number")), below);
        typeInto(name, QString());
        EXPECT_FALSE(message->isVisibleTo(screen));
    }
}

TEST_F(FormColumnTest, TheSuggestedPriceFollowsTheTypedCostAndUseFillsThePublicPrice)
{
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0));
    // Sets the average and the last cost alike, so a case has a single known cost until one is
    // typed.
    const auto context = [](double avgCost, double sell, double reference) {
        OrganizationProduct p;
        p.productId = "P1";
        p.avgCostPrice = avgCost;
        p.costPrice = avgCost;
        p.sellPrice = sell;
        p.referenceSellPrice = reference;
        return p;
    };
    // Reads the suggestion only when its container is visible; an absent or hidden row both give
    // nullopt. This keeps a stale figure in a hidden row from passing as a suggestion.
    const auto shown = [&]() -> std::optional<double> {
        settle();
        auto *row = screen->findChild<PriceSuggestionRow *>();
        if (!row || !find<QWidget>("purchase_price_suggestion")->isVisibleTo(screen))
            return std::nullopt;
        return row->suggestion().suggestedSellPrice;
    };
    // 105 is exactly 5% above a cost of 100 and is offered; at 100.01 the same reference falls
    // short and is not. A typed cost of 90 takes the place of 100.01 and brings it back. A sell
    // price already set (120) or a reference of 0 gives no suggestion.
    const struct {
        double avgCost, sell, reference;
        QString typed;
        std::optional<double> expected;
    } cases[] = {{100, 0, 105, "", 105},     {100.01, 0, 105, "", std::nullopt}, {100.01, 0, 105, "90", 105},
                 {100, 120, 105, "90", std::nullopt}, {100, 0, 0, "", std::nullopt}};
    for (const auto &k : cases) {
        // Both the widget and the controller's field are emptied, so the 90 typed in one case
        // cannot serve as the cost in the next.
        field("purchase_cost_price")->clear();
        c().costPriceField.set(QString());
        c().sellPriceSuggestionContext = context(k.avgCost, k.sell, k.reference);
        emit c().refresh(PurchaseSection::editor);
        if (!k.typed.isEmpty())
            typeInto("purchase_cost_price", k.typed);
        EXPECT_EQ(shown(), k.expected) << k.avgCost << " " << k.sell << " " << k.typed.toStdString();
    }
    c().sellPriceSuggestionContext = context(100, 0, 105);
    emit c().refresh(PurchaseSection::editor);
    settle();
    // Use is clicked as a user would, and the whole amount is written without decimals: "105". The
    // direct call with 105.5 below gives two decimals, "105.50".
    screen->findChild<PriceSuggestionRow *>()->findChild<QPushButton *>()->click();
    settle();
    EXPECT_EQ(field("purchase_sell_price")->text(), "105");
    c().useSellPriceSuggestion(105.5);
    EXPECT_EQ(field("purchase_sell_price")->text(), "105.50");
    // With no context there is nothing to compare the cost with, so the row disappears.
    c().sellPriceSuggestionContext.reset();
    emit c().refresh(PurchaseSection::editor);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(FormColumnTest, TheExpiryPickerOffersTodayToTenYearsAhead)
{
    openScreen();
    // The picker opens on the typed day only if it can be read and lies in the offered range.
    // 01/01/2020 is past and "not a day" is unreadable, so both open on today.
    const struct {
        QString typed;
        QDate opensOn;
    } cases[] = {{"01/01/2020", today}, {"31/12/2030", QDate(2030, 12, 31)}, {"not a day", today}};
    for (const auto &k : cases) {
        c().expireDateField.set(k.typed);
        field("purchase_expire_date")->findChild<QAction *>("purchase_expiry_picker")->trigger();
        ASSERT_EVENTUALLY(calendar() != nullptr);
        EXPECT_EQ(calendar()->selectedDate(), k.opensOn) << k.typed.toStdString();
        EXPECT_EQ(calendar()->_firstDay(), today);
        // The upper end is the first of January ten years on, not the same day: from 2026-03-10 it
        // is 2036-01-01.
        EXPECT_EQ(calendar()->_lastDay(), QDate(2036, 1, 1));
        calendar()->cancel();
        ASSERT_EVENTUALLY(calendar() == nullptr);
        EXPECT_EQ(c().expireDateField.get(), k.typed); // cancelling changes nothing
    }
    // An error is planted so that the check at the end can show that saving a day from the picker
    // clears it.
    c().errorMessage = "Enter the expiry";
    field("purchase_expire_date")->findChild<QAction *>("purchase_expiry_picker")->trigger();
    ASSERT_EVENTUALLY(calendar() != nullptr);
    ASSERT_TRUE(calendar()->selectDay(QDate(2027, 5, 4)));
    calendar()->save();
    ASSERT_EVENTUALLY(field("purchase_expire_date")->text() == "04/05/2027");
    EXPECT_TRUE(c().errorMessage.isEmpty());
}

TEST_F(FormColumnTest, TheButtonReadsEditItemWhileALineIsEdited)
{
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0));
    typeInto("purchase_packs", "1");
    typeInto("purchase_cost_price", "5");
    typeInto("purchase_expire_date", "01062030");
    EXPECT_EQ(field("purchase_expire_date")->text(), "01/06/2030"); // digits grouped as a day
    find<QPushButton>("purchase_add_item")->click();
    // Stops the test if the line was refused, since first() below needs an item. The controller's
    // error text is printed as the reason.
    ASSERT_EQ(c().activeSlot().items.size(), 1) << c().errorMessage.toStdString();
    // Loading the line back switches the form to editing. The next click saves the edit and
    // returns the button to "Add Item".
    c().loadItemIntoEditor(c().activeSlot().items.first());
    settle();
    EXPECT_EQ(find<QPushButton>("purchase_add_item")->text(), "Edit Item");
    EXPECT_TRUE(find<QPushButton>("purchase_add_item")->property("editing").toBool());
    find<QPushButton>("purchase_add_item")->click();
    settle();
    EXPECT_EQ(find<QPushButton>("purchase_add_item")->text(), "Add Item");
}

TEST_F(FormColumnTest, EnterFollowsTheExplicitFocusLinksBelowDesktopWidth)
{
    // Narrowed before the screen opens, so the form is built for this width from the start.
    window.resize(1000, 720);
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0));
    // Focuses one field, presses Return and gives the name of the field that then holds the focus,
    // or an empty text if none does.
    const auto enterFrom = [&](const QString &name) {
        field(name)->setFocus();
        settle();
        QTest::keyClick(field(name), Qt::Key_Return);
        settle();
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    EXPECT_EQ(enterFrom("purchase_search_field"), "purchase_cost_price");
    EXPECT_EQ(enterFrom("purchase_packs"), "purchase_cost_price");
    EXPECT_EQ(enterFrom("purchase_cost_price"), "purchase_discount_percent");
    EXPECT_EQ(enterFrom("purchase_discount_percent"), "purchase_discount_amount");
    // With the retail fields hidden, packs leads straight to the cost. Once they are shown, the
    // chain passes through strips and pills, even though P1 has no pill count and its pills field
    // is read-only.
    find<QToolButton>("purchase_retail_toggle")->click();
    settle();
    EXPECT_EQ(enterFrom("purchase_packs"), "purchase_strips");
    EXPECT_EQ(enterFrom("purchase_strips"), "purchase_pills");
    EXPECT_EQ(enterFrom("purchase_pills"), "purchase_cost_price");
    // Enter only moved the focus along; it added no line to the invoice.
    EXPECT_TRUE(c().activeSlot().items.isEmpty());
}

// ---- Search field and tabs ----

TEST_F(FormColumnTest, TheTabCountFollowsTheWindowTheSavedCountAndTheTabsWithData)
{
    openScreen();
    EXPECT_EQ(strip()->args().count, 15);
    EXPECT_TRUE(strip()->args().canAdd);
    window.resize(1199, 720);
    emit c().refresh(PurchaseSection::tabs);
    settle();
    EXPECT_EQ(strip()->args().count, 9);
    window.resize(1280, 720);

    // A saved count takes the place of the window's 15, but cannot hide a tab with data. Slot 7 is
    // the eighth tab, so a saved count of 3 becomes 8.
    c().savedTabCount = 3;
    c().draftState.draftSlots[7].header.invoiceNumber = "INV-7";
    emit c().refresh(PurchaseSection::tabs);
    settle();
    EXPECT_EQ(strip()->args().count, 8);
    EXPECT_TRUE(strip()->args().tabsWithData.at(7));

    c().savedTabCount = 19;
    emit c().refresh(PurchaseSection::tabs);
    settle();
    // Calls the strip's own callback. Going from 19 to 20 tabs, the new tab has index 19 and
    // becomes active, and 20 is the most the strip allows.
    strip()->args().onAdd();
    settle();
    EXPECT_EQ(c().draftState.activeSlot, 19);
    EXPECT_EQ(c().savedTabCount, 20);
    // Reads the cache itself, not the controller, to show that the new count was really stored and
    // in which form.
    const std::optional<PurchaseDraftJson> stored =
        cache.getterRaw(PurchaseWorkspaceController::tabCountCacheKeyFor(false, kOrg), false);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->is_number_integer()); // a plain number, not JSON text
    EXPECT_EQ(stored->get<int>(), 20);
    EXPECT_EQ(strip()->args().count, 20);
    EXPECT_FALSE(strip()->args().canAdd);
    c().addTab(20); // refused
    EXPECT_EQ(c().savedTabCount, 20);

    // Per mode and pharmacy.
    EXPECT_EQ(PurchaseWorkspaceController::tabCountCacheKeyFor(false, kOrg), "purchaseTabCount_org-1");
    EXPECT_EQ(PurchaseWorkspaceController::tabCountCacheKeyFor(true, kOrg), "purchaseReturnTabCount_org-1");
    EXPECT_EQ(PurchaseWorkspaceController::tabCountCacheKeyFor(false, QString("org-2")), "purchaseTabCount_org-2");
    EXPECT_EQ(PurchaseWorkspaceController::tabCountCacheKeyFor(false, std::nullopt), "purchaseTabCount");
}

TEST_F(FormColumnTest, ATypedQuantitySurvivesASwitchOfTabs)
{
    openScreen();
    choose(productModel("P1", "Panadol", 10, 0));
    typeInto("purchase_packs", "4");
    // Leaving tab 0 keeps its unsaved product and quantity in the draft. Tab 2 starts empty, and
    // tab 0 is marked as holding data.
    strip()->args().onTabTapped(2);
    settle();
    EXPECT_EQ(c().draftState.activeSlot, 2);
    EXPECT_TRUE(field("purchase_packs")->text().isEmpty());
    EXPECT_TRUE(field("purchase_search_field")->text().isEmpty());
    EXPECT_TRUE(strip()->args().tabsWithData.at(0));
    strip()->args().onTabTapped(0);
    settle();
    EXPECT_EQ(field("purchase_packs")->text(), "4");
    EXPECT_EQ(field("purchase_search_field")->text(), "Panadol");
    // Tapping the active chip only hides a revealed, empty bonus field.
    find<QToolButton>("purchase_reveal_bonus")->click();
    settle();
    EXPECT_TRUE(field("purchase_bonus")->isVisibleTo(screen));
    strip()->args().onTabTapped(0);
    settle();
    EXPECT_FALSE(field("purchase_bonus")->isVisibleTo(screen));
    EXPECT_EQ(field("purchase_packs")->text(), "4");
}

TEST_F(FormColumnTest, TheSearchFieldClearsTheSelectionAndHidesThePanelOnTheChosenName)
{
    openScreen();
    auto *search = field("purchase_search_field");
    EXPECT_EQ(search->placeholderText(), "Search for products");
    QAction *clear = search->findChild<QAction *>("purchase_search_clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    choose(productModel("P1", "Panadol", 10, 0));
    EXPECT_EQ(search->text(), "Panadol");
    EXPECT_FALSE(find<QWidget>("purchase_search_results")->isVisibleTo(screen));
    EXPECT_TRUE(clear->isVisible());
    typeInto("purchase_packs", "3");
    // Typed without clearing first, so the field reads "Panadolx". Once the text no longer matches
    // the chosen name, the selection is dropped and the results open.
    QTest::keyClicks(search, "x");
    settle();
    EXPECT_FALSE(c().selectedProduct);
    EXPECT_TRUE(find<QWidget>("purchase_search_results")->isVisibleTo(screen));

    choose(productModel("P1", "Panadol", 10, 0));
    typeInto("purchase_packs", "3");
    // A captured GTIN belongs to the chosen product, so clearing the search has to drop it as
    // well; it must not stay for the next product.
    c().capturedGtin = "04006381333931";
    clear->trigger();
    settle();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(c().selectedProduct);
    EXPECT_TRUE(field("purchase_packs")->text().isEmpty());
    EXPECT_TRUE(c().capturedGtin.isEmpty());
    EXPECT_TRUE(c().searchResults.isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(find<QWidget>("purchase_search_results")->isVisibleTo(screen));
}

TEST_F(FormColumnTest, TheCameraButtonSearchesTheScannedCode)
{
    openScreen();
    scans = {QVariantMap{{"value", "  "}}, QVariantMap{{"value", " 4006381333931 "}}};
    auto *camera = find<QWidget>("purchase_search_camera");
    QTest::mouseClick(camera, Qt::LeftButton);
    settle();
    EXPECT_FALSE(c().selectedProduct); // an empty code changes nothing
    QTest::mouseClick(camera, Qt::LeftButton);
    ASSERT_EVENTUALLY(c().selectedProduct && c().selectedProduct->productId == "P1");
}

// ---- GS1 capture ----

class Gs1CaptureTest : public FormColumnTest {
protected:
    // GTIN-14 of the seeded EAN-13, expiry 2027-08-31, batch LOT7.
    const QString withAll = QStringLiteral("0104006381333931172708311" "0LOT7");
    // Queues one code and presses the capture button. In `withAll`, 01 introduces the 14-digit
    // GTIN, 17 the expiry as YYMMDD (270831) and 10 the batch. The batch has a variable length, so
    // standing last it needs no separator.
    void capture(const QString &code)
    {
        scans = {QVariantMap{{"value", code}}};
        find<QWidget>("purchase_gs1_capture")->findChild<QToolButton *>();
        static_cast<QToolButton *>(find<QWidget>("purchase_gs1_capture"))->click();
        settle();
    }
};

TEST_F(Gs1CaptureTest, AScanWithoutAGtinFillsExpiryAndBatchOnly)
{
    openScreen();
    choose(productModel("P2", "Brufen", 0, 0));
    // "]d2" is the prefix a scanner reports for GS1 DataMatrix and is not part of the data. What
    // follows holds an expiry and a batch but no GTIN, so there is nothing to link and no dialog
    // opens.
    capture(QStringLiteral("]d2") + "17270831" "10LOT7");
    ASSERT_EVENTUALLY(field("purchase_lot_number")->text() == "LOT7");
    EXPECT_EQ(field("purchase_expire_date")->text(), "31/08/2027");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(c().capturedGtin.isEmpty());
    EXPECT_TRUE(linked.isEmpty());
}

TEST_F(Gs1CaptureTest, UnreadableScansChangeNothing)
{
    openScreen();
    choose(productModel("P2", "Brufen", 0, 0));
    const QString expiry = field("purchase_expire_date")->text();
    // The first code has the right shape but a wrong check digit, 2 where the seeded code ends in
    // 1; the second is not GS1 at all. Both are refused with the same message.
    for (const QString &code : {QStringLiteral("0104006381333932"), QStringLiteral("hello")}) {
        capture(code);
        ASSERT_EVENTUALLY(snacks.takeContaining("No GS1 code detected"));
        EXPECT_EQ(field("purchase_expire_date")->text(), expiry);
        EXPECT_TRUE(field("purchase_lot_number")->text().isEmpty());
        EXPECT_EQ(dialog(), nullptr);
    }
    scans.clear(); // the scanner closed without a code
    static_cast<QToolButton *>(find<QWidget>("purchase_gs1_capture"))->click();
    settle();
    EXPECT_TRUE(field("purchase_lot_number")->text().isEmpty());
}

TEST_F(Gs1CaptureTest, CancellingTheLinkKeepsTheExpiryAndNothingElse)
{
    openScreen();
    choose(productModel("P2", "Brufen", 0, 0));
    capture(withAll);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // The expiry is filled as soon as the code is read, while the question is still open. The
    // batch and the GTIN wait for the answer, so declining leaves both empty.
    EXPECT_EQ(field("purchase_expire_date")->text(), "31/08/2027");
    dialog()->finish(false);
    settle();
    ASSERT_EVENTUALLY(dialog() == nullptr);
    EXPECT_TRUE(field("purchase_lot_number")->text().isEmpty());
    EXPECT_TRUE(c().capturedGtin.isEmpty());
    EXPECT_TRUE(linked.isEmpty());
}

TEST_F(Gs1CaptureTest, EachLinkOutcomeHasItsTextAndCaptureRule)
{
    openScreen();
    choose(productModel("P2", "Brufen", 0, 0));
    GtinAttachOutcome created{GtinAttachStatus::created, "04006381333931", {}, {}};
    GtinAttachOutcome already{GtinAttachStatus::alreadyLinked, "04006381333931", {}, {}};
    GtinAttachOutcome conflict{GtinAttachStatus::conflict, "04006381333931", "P9", "Aspirin"};
    GtinAttachOutcome nameless{GtinAttachStatus::conflict, "04006381333931", "P9", std::nullopt};
    // Only a created or an existing link for this item captures the GTIN. A conflict names the
    // owner, or shows a dash when no name is known.
    const struct {
        GtinAttachOutcome outcome;
        QString text;
        bool captured;
    } cases[] = {{created, "GTIN linked to this item", true},
                 {already, "GTIN already linked to this item", true},
                 {conflict, "This GTIN is already linked to Aspirin. Only a manager can re-link it.", false},
                 {nameless, "This GTIN is already linked to —. Only a manager can re-link it.", false},
                 {GtinAttachOutcome::invalid(), "Invalid GTIN (failed checksum) — re-scan", false}};
    for (const auto &k : cases) {
        // Cleared before each case, so a GTIN or batch found afterwards must come from this scan.
        c().capturedGtin.clear();
        c().lotNumberField.set(QString());
        outcomes = {k.outcome};
        capture(withAll);
        ASSERT_EVENTUALLY(dialog() != nullptr);
        dialog()->finish(true);
        ASSERT_TRUE(eventually([&] { return snacks.takeContaining(k.text); })) << k.text.toStdString() << " / " << snacks.keys().join(" | ").toStdString();
        EXPECT_EQ(c().capturedGtin, k.captured ? "04006381333931" : "") << k.text.toStdString();
        // Once the user has confirmed, the batch is filled whatever the link's outcome, including
        // a conflict or an invalid GTIN.
        EXPECT_EQ(field("purchase_lot_number")->text(), "LOT7");
        // The next round waits for dialog() to be non-null, so the old dialog has to be gone first
        // or it would be answered twice.
        ASSERT_EVENTUALLY(dialog() == nullptr);
    }
    // The request names the product on the form and the full 14-digit GTIN from the code.
    EXPECT_EQ(linked.first(), "P2|04006381333931");
}

TEST_F(Gs1CaptureTest, AProductChangedWhileLinkingGetsNoGtin)
{
    openScreen();
    choose(productModel("P2", "Brufen", 0, 0));
    holdLink = true;
    capture(withAll);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    // The link has to be under way before the product changes; otherwise the request could be made
    // for P1 and the test would show nothing.
    ASSERT_EVENTUALLY(held.calls == 1);
    choose(productModel("P1", "Panadol", 10, 0));
    // Releases the waiting link, which was asked for P2. Its success is still reported, but the
    // GTIN is not captured because the form now holds P1.
    held.value = GtinAttachOutcome{GtinAttachStatus::created, "04006381333931", {}, {}};
    ASSERT_EVENTUALLY(snacks.takeContaining("GTIN linked to this item"));
    EXPECT_TRUE(c().capturedGtin.isEmpty());
}

TEST_F(Gs1CaptureTest, WithoutAProductTheGtinFindsItsOwner)
{
    openScreen();
    // `owner` is still unset, so the GTIN leads to no product. The user is asked to select one,
    // yet the expiry and batch are kept.
    capture(withAll);
    ASSERT_EVENTUALLY(snacks.takeContaining("Select an item first, then capture"));
    EXPECT_EQ(field("purchase_expire_date")->text(), "31/08/2027");
    EXPECT_EQ(field("purchase_lot_number")->text(), "LOT7");
    EXPECT_FALSE(c().selectedProduct);

    // Emptied so that the values checked below must come from the second scan.
    c().expireDateField.set(QString());
    c().lotNumberField.set(QString());
    owner = "P1";
    capture(withAll);
    // The owner is selected first and the scan's values are there afterwards, so selecting the
    // product does not wipe them. The GTIN already belongs to P1, so it is captured without asking
    // to link.
    ASSERT_EVENTUALLY(c().selectedProduct && c().selectedProduct->productId == "P1");
    ASSERT_EVENTUALLY(field("purchase_lot_number")->text() == "LOT7");
    EXPECT_EQ(field("purchase_search_field")->text(), "Panadol");
    EXPECT_EQ(c().capturedGtin, "04006381333931");
    EXPECT_EQ(field("purchase_expire_date")->text(), "31/08/2027");
    EXPECT_EQ(dialog(), nullptr);
}

} // namespace
