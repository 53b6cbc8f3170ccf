/*
 * Drives the point-of-sale screen through its state object and its widgets, and checks invoice
 * totals, discount mirroring, tab restore, product warnings, auto-add, item movements and language
 * switching. The screen cases mostly open it with openPos(), change the cart or the entry through
 * st(), call a handler or emit refresh, and let the event loop run before they read widgets or
 * state. The data sources are reached through static calls, so the fixture stubs them before a
 * case and resets them after it. The item details case does without the fixture and shows its
 * sheet in a window of its own.
 */
#include "pos_fixture.h"

#include "core/widgets/app_sheet.h"
#include "core/widgets/app_switch.h"
#include "models/pos/cart_row.h"
#include "models/pos/pos_cost_basis.h"
#include "services/reports/item_movement_report_service.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_invoice_section.h"
#include "views/pos/widgets/pos_item_details_sheet.h"
#include "views/reports/item_movement_sheet.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

using C = PosCartRow::Column;

class PosTotalsTest : public PosScreenTest {
protected:
    void SetUp() override
    {
        // The stubs go in after the base has set up, so nothing the base does can overwrite them.
        PosScreenTest::SetUp();
        stubEntrySources();
    }
    void TearDown() override
    {
        // Puts back what AutoAddWaitsForThePendingCostLoad turns on, since
        // TheAutoAddSwitchWritesItsSetting begins by expecting the switch unchecked.
        AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), false);
        PosScreenTest::TearDown();
        // Reset last, so the stubs are still the sources in place while the base tears down.
        PointOfSalesScreenState::resetSources();
    }
    PointOfSalesScreenState &st() { return screen->state(); }
    // Both ids derive from the key but differ in prefix: "a" gives id "op-a" and productId
    // "prod-a". That lets a case tell which of the two a call was given. A quantity of nullopt is
    // passed on as no quantity, not as 0.
    static OrganizationProductModel product(const QString &key, const QString &name, std::optional<double> quantity, double price = 5)
    {
        OrganizationProductModel p;
        p.id = "op-" + key;
        p.productId = "prod-" + key;
        p.name = name;
        p.quantity = quantity;
        p.sellPrice = price;
        return p;
    }
    // Looked up on each call and not kept, so a case cannot hold a pointer to a section that has
    // since been replaced.
    InvoiceStatusSection *totals() { return child<POSInvoiceSection>("pos_invoice_section")->totals(); }
    // Replaces the whole cart with one line per amount. The amounts stay text, so a case can pass
    // one that is no number, such as "abc".
    void setCart(const QStringList &amounts)
    {
        st().cart.clear();
        for (const QString &amount : amounts)
            st().cart.append(line("x", amount));
        // The cart was changed directly, so nothing has been announced yet; without this signal
        // the widgets would go on showing the previous lines.
        emit st().refresh(PointOfSalesScreenState::Cart);
        QCoreApplication::processEvents();
    }
    // Appends to the cart and leaves the typed discount alone, so a case can see which of the two
    // discount fields holds and which moves. The events are processed three times because one pass
    // may only queue the work that a later pass runs.
    void addAmount(const QString &amount)
    {
        st().cart.append(line("y", amount));
        emit st().refresh(PointOfSalesScreenState::Cart);
        // The field the cashier did not type follows after the next frame.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Sends key events and does not call setText, because QLineEdit emits textEdited only for
    // edits made by the user. Selecting everything first makes the first key replace the old text.
    // An empty text sends no keys and leaves the field as it was.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }
};

// The discount and tax cases of the invoice arithmetic, typed into the totals section's fields.
TEST_F(PosTotalsTest, DiscountMirroringAndTotalsAsTyped)
{
    English en;
    // The shown texts and the five numbers are checked in every case. amountAfter and percentAfter
    // are compared only when added is set.
    struct Case {
        const char *name;
        QStringList amounts;
        const char *discount;  // typed into the amount field (nullptr: not typed)
        const char *percent;   // typed into the percent field
        const char *tax;
        QString amountShown, percentShown;
        double subtotal, discountValue, net, taxValue, total;
        const char *added = nullptr; // a line added afterwards
        QString amountAfter = {}, percentAfter = {};
    };
    // A discount of 150 on 100 stays 150, but the net stops at 0, so 15 percent tax on it is 0
    // too. Ten percent of 123.45 is 12.345, shown and counted as 12.35, which leaves 111.10. An
    // amount of 10 on 30 mirrors as 33.33 percent; after a line of 70 the subtotal is 100, so the
    // amount stays 10 and the percent becomes 10. Typed as 10 percent of 50, the amount is 5 and
    // moves to 10 once the subtotal is 100.
    const QList<Case> cases{
        {"amount above the subtotal", {"100"}, "150", nullptr, "15", "150", "150", 100, 150, 0, 0, 0},
        {"percent rounded half away from zero", {"123.45"}, nullptr, "10", nullptr, "12.35", "10", 123.45, 12.35, 111.1, 0, 111.1},
        {"whole percent amount without decimals", {"200"}, nullptr, "10", nullptr, "20", "10", 200, 20, 180, 0, 180},
        {"amount keeps its amount when a line is added", {"30"}, "10", nullptr, nullptr, "10", "33.33", 30, 10, 20, 0, 20, "70", "10",
         "10"},
        {"percent keeps its percent when a line is added", {"50"}, nullptr, "10", nullptr, "5", "10", 50, 5, 45, 0, 45, "50", "10",
         "10"},
        {"tax on the net", {"100"}, nullptr, nullptr, "15", "", "", 100, 0, 100, 15, 115},
        {"empty tax", {"100"}, "20", nullptr, nullptr, "20", "20", 100, 20, 80, 0, 80},
        {"an amount cell that is not a number counts 0", {"40", "abc"}, "4", nullptr, nullptr, "4", "10", 40, 4, 36, 0, 36},
    };
    openPos();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One open screen serves all cases, so the texts and the discount mode left by the
        // previous one have to go before the new cart comes in. Otherwise a case that types no
        // discount would inherit the last one.
        st()._clearCurrentTab();
        st().percentMode = false;
        setCart(c.amounts);
        // Typing needs visible fields, as a hidden widget cannot take the focus, so the case stops
        // here if the section is not shown.
        ASSERT_TRUE(totals()->isVisible());
        if (c.discount)
            type(totals()->discountField(), c.discount);
        if (c.percent)
            type(totals()->discountPercentField(), c.percent);
        if (c.tax)
            type(totals()->taxField(), c.tax);
        // Both fields are read although at most one was typed into, which checks the mirrored
        // value along with the typed one.
        EXPECT_EQ(totals()->discountField()->text(), c.amountShown);
        EXPECT_EQ(totals()->discountPercentField()->text(), c.percentShown);
        const PosInvoiceTotals t = st().currentTotals();
        EXPECT_DOUBLE_EQ(t.subtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(t.discount, c.discountValue);
        EXPECT_DOUBLE_EQ(t.net, c.net);
        EXPECT_DOUBLE_EQ(t.tax, c.taxValue);
        EXPECT_DOUBLE_EQ(t.total, c.total);
        // Only the part before the first space is compared, so whatever follows the number does
        // not matter. The number has two decimals: a total of 111.1 must read 111.10.
        EXPECT_EQ(totals()->grandTotal()->amountText().section(' ', 0, 0), QString::number(c.total, 'f', 2));
        if (c.added) {
            addAmount(c.added);
            EXPECT_EQ(totals()->discountField()->text(), c.amountAfter);
            EXPECT_EQ(totals()->discountPercentField()->text(), c.percentAfter);
            // The entry has to hold the same texts as the fields, because the handlers and the
            // saved tabs work from the entry.
            EXPECT_EQ(st().entry.discount, c.amountAfter);
            EXPECT_EQ(st().entry.discountPercent, c.percentAfter);
        }
    }
}

// Without lines there is no subtotal to convert against, so each handler only settles the mode and
// empties the other text: 10 percent leaves no amount, and the amount 5 then leaves no percent.
// The handlers are called directly after the entry is set, in place of typing.
TEST_F(PosTotalsTest, AnEmptyCartMirrorsToEmptyTextsAndARestoredTabDoesNotMirror)
{
    English en;
    openPos();
    st().entry.discountPercent = "10";
    st()._onDiscountPercentChanged();
    EXPECT_TRUE(st().percentMode);
    EXPECT_EQ(st().entry.discount, "");
    st().entry.discount = "5";
    st()._onDiscountAmountChanged();
    EXPECT_FALSE(st().percentMode);
    EXPECT_EQ(st().entry.discountPercent, "");

    // A tab stored in percent mode opens in percent mode, its texts as stored.
    InvoiceTabData tab;
    // The 8 is 10 percent of the 80 in the cart. No mode is set on the tab, so percent mode has to
    // follow from its stored percent text.
    tab.invoiceItems = {line("x", "80")};
    tab.discount = "8";
    tab.discountPercent = "10";
    st().tabs[1] = tab;
    // Created before the tab is opened, so it would catch a discount text written during the
    // switch.
    QSignalSpy written(&st(), &PointOfSalesScreenState::discountTextWritten);
    st()._onTabChanged(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(st().percentMode);
    EXPECT_EQ(st().entry.discount, "8");
    EXPECT_EQ(st().entry.discountPercent, "10");
    EXPECT_EQ(written.size(), 0);
    // The percent is the source: a new line moves the amount.
    addAmount("20");
    // The lines now make 80 + 20 = 100, and 10 percent of that is 10, up from 8.
    EXPECT_EQ(st().entry.discount, "10");
    st()._saveCurrentTabData();
    EXPECT_EQ(st().tabs[1].discountPercent, "10");
    // Entering an amount leaves percent mode, so the next save drops the percent that the previous
    // save had kept. This is what lets a stored tab tell the two modes apart when it is opened
    // again.
    st().entry.discount = "3";
    st()._onDiscountAmountChanged();
    st()._saveCurrentTabData();
    EXPECT_EQ(st().tabs[1].discountPercent, ""); // the percent is stored only in percent mode
}

// The reorder warning of a chosen product at the limit's boundary; out of stock wins over it.
TEST_F(PosTotalsTest, ReorderWarningAtItsBoundary)
{
    English en;
    openPos();
    struct Case {
        const char *name;
        std::optional<double> quantity;
        std::optional<qint64> limit;
        QString expected; // the snack's title, empty for none
    };
    // The comparison is strict: 9.5 against a limit of 10 warns, 10 against 10 does not. A
    // quantity of 0 is below the limit as well, yet a single warning is expected, the one about
    // stock.
    const QList<Case> cases{
        {"below the limit", 9.5, 10, "The request limit has been reached"},
        {"at the limit", 10, 10, ""},
        {"no limit", 1, std::nullopt, ""},
        {"out of stock wins", 0, 10, "Warning: Out of stock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts its count at 0, so a warning from the case before is not
        // counted again.
        QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
        OrganizationProductModel p = product("r", "Reorder", c.quantity);
        p.reorderLimit = c.limit;
        st()._fillFieldsFromProduct(p, false);
        QCoreApplication::processEvents();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(snacks.size(), 0);
        } else {
            ASSERT_EQ(snacks.size(), 1);
            // The signal carries the kind as argument 0 and the title as argument 1.
            EXPECT_EQ(snacks.at(0).at(1).toString(), c.expected);
            EXPECT_EQ(snacks.at(0).at(0).toString(), "warning");
        }
    }
    // Through the screen the warning is shown as a snack bar.
    OrganizationProductModel p = product("r", "Reorder", 2);
    p.reorderLimit = 5;
    st()._fillFieldsFromProduct(p, false);
    // This is not the signal spy of the loop, which ended with its scope. A quantity of 2 under a
    // limit of 5 has to reach the user as a visible message, and that may take a few passes of the
    // event loop.
    ASSERT_EVENTUALLY(snacks.takeContaining("The request limit has been reached"));
}

// The auto-add adds the line only once the selection's cost quotes have answered, so the line
// carries the quoted cost.
TEST_F(PosTotalsTest, AutoAddWaitsForThePendingCostLoad)
{
    English en;
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), true);
    PosCostBasis::write("fifo");
    // Holds the quote back: the source suspends until this timer fires, so the case decides when
    // the cost arrives. Nothing is answered before start() is called.
    auto release = std::make_shared<QTimer>();
    release->setSingleShot(true);
    PointOfSalesScreenState::sources().fifoQuote = [release](QString) -> QCoro::Task<std::optional<double>> {
        // The capture belongs to the lambda object, which can be replaced or reset while the
        // coroutine is suspended. The local copy lives in the coroutine's own frame and keeps the
        // timer alive until it resumes.
        std::shared_ptr<QTimer> timer = release;
        co_await qCoro(timer.get(), &QTimer::timeout);
        co_return 6.0;
    };
    openPos();
    OrganizationProductModel p = product("a", "Amoxil", 20, 10);
    p.productStripsCount = 1;
    // Not awaited, because the checks below have to run while the auto-add hangs on its quote. The
    // 30 ms give it time to add the line too early, if it were going to.
    QCoro::Task<void> adding = st()._autoAddScannedProduct(p);
    QTest::qWait(30);
    EXPECT_TRUE(st().cart.isEmpty());
    EXPECT_TRUE(st().costLoadPending());
    // A zero timeout fires as soon as the event loop runs again; the quote then answers 6.0 and
    // the line may be added.
    release->start(0);
    ASSERT_EVENTUALLY(st().cart.size() == 1);
    EXPECT_FALSE(st().costLoadPending());
    // The quoted 6.0 is kept as the text "6", together with the basis it was quoted on.
    EXPECT_EQ(PosCartRow::hidden(st().cart.at(0), PosCartRow::kAvgCostPrice), "6");
    EXPECT_EQ(PosCartRow::hidden(st().cart.at(0), PosCartRow::kCostBasis), "fifo");

    // Closing while it waits: nothing is added, not even once the quote comes in late.
    auto late = std::make_shared<QTimer>();
    late->setSingleShot(true);
    PointOfSalesScreenState::sources().fifoQuote = [late](QString) -> QCoro::Task<std::optional<double>> {
        std::shared_ptr<QTimer> timer = late;
        co_await qCoro(timer.get(), &QTimer::timeout);
        co_return 1.0;
    };
    // A different product from the one already in the cart, so a line added by mistake could not
    // pass for the first.
    p.id = "op-b";
    p.productId = "prod-b";
    p.name = "Brufen";
    QCoro::Task<void> second = st()._autoAddScannedProduct(p);
    QTest::qWait(20);
    st().close();
    QTest::qWait(20);
    EXPECT_EQ(st().cart.size(), 1);
    // The wait has to end with the close and not with the quote: the guard is already down
    // although the late timer has not been started.
    EXPECT_FALSE(st().autoAddGuard);
    // Waits for both the late load and the task to finish before the cart is counted again.
    // Counted any earlier, the cart would hold one line merely because nothing had run yet.
    QSignalSpy loaded(&st(), &PointOfSalesScreenState::costLoadFinished);
    late->start(0);
    ASSERT_EVENTUALLY(loaded.count() == 1 && second.isReady());
    EXPECT_EQ(st().cart.size(), 1);
}

// The mouse turns the setting on and the space key turns it off. Both times it is read back
// through autoAddOnScan(), so the case checks the stored value and not just the look of the
// switch.
TEST_F(PosTotalsTest, TheAutoAddSwitchWritesItsSetting)
{
    English en;
    openPos();
    auto *toggle = child<AppSwitch>("pos_auto_add_toggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "Auto-add on scan");
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_NEAR(toggle->scale(), 0.85, 1e-9);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(PointOfSalesScreenState::autoAddOnScan());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(PointOfSalesScreenState::autoAddOnScan());
}

TEST_F(PosTotalsTest, ItemMovementsNewestFirstOfThisPharmacyOnly)
{
    // Both rows point to the same product, prod-m, and differ in their organization. A read that
    // filtered by product alone would therefore also return the other organization's movements.
    exec("INSERT INTO organization_products (id, organization_id, product_id, created_at, updated_at) VALUES "
         "('op-m', ?, 'prod-m', '2026-01-01', '2026-01-01'), ('op-x', 'other-org', 'prod-m', '2026-01-01', '2026-01-01')",
         {kOrg});
    exec("INSERT INTO organization_storages (id, organization_id, name, is_main, created_at, updated_at) VALUES "
         "('st-1', ?, 'Main', 1, '2026-01-01', '2026-01-01')",
         {kOrg});
    // The organization follows from op, so a movement cannot end up under a pharmacy that does not
    // own the product. One time fills created_at, updated_at and, for a deleted movement,
    // deleted_at; otherwise the null QVariant binds NULL there.
    const auto move = [](const QString &id, const QString &op, const QString &type, const QString &qty, const QString &cost,
                         const QString &at, bool deleted = false) {
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
             "quantity, cost_price, created_at, updated_at, deleted_at) VALUES (?, ?, ?, 'st-1', ?, ?, ?, ?, ?, ?)",
             {id, op == "op-x" ? QString("other-org") : kOrg, op, type, qty, cost, at, at, deleted ? QVariant(at) : QVariant()});
    };
    // The rows to be left out are the newest: m3 is later than m2 and m4 later than both. If
    // either filter failed, its row would come first and not hide at the end.
    move("m1", "op-m", "in", "10", "4.5", "2026-01-02T09:00:00.000");
    move("m2", "op-m", "out", "3", "", "2026-02-01T10:30:00.000");
    move("m3", "op-m", "out", "1", "", "2026-02-02T10:30:00.000", true);
    move("m4", "op-x", "in", "99", "1", "2026-03-01T10:30:00.000");
    // The sheet's page read: newest first, neither another pharmacy's nor deleted movements.
    const auto page = [](const QString &org, int limit) {
        return awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("prod-m", org, QString(), limit, 0));
    };
    const QList<ItemMovementTransactionDetailModel> rows = page(kOrg, 30);
    // Asserted, not just expected, because rows[0] and rows[1] are read below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].transactionId, "m2");
    EXPECT_EQ(rows[0].transactionDate, QDateTime(QDate(2026, 2, 1), QTime(10, 30)));
    EXPECT_FALSE(ItemMovementSheet::_isIncoming(rows[0].transactionKind));
    // The stored quantity is a plain 3; the sign comes from the kind of movement. It is the minus
    // sign U+2212, not a hyphen.
    EXPECT_EQ(ItemMovementSheet::_signedQuantity(rows[0]), QString::fromUtf8("\u22123"));
    EXPECT_EQ(rows[0].unitPrice, 0);
    EXPECT_EQ(rows[1].transactionId, "m1");
    EXPECT_TRUE(ItemMovementSheet::_isIncoming(rows[1].transactionKind));
    EXPECT_EQ(rows[1].unitPrice, 4.5);
    // Without a pharmacy the read gives nothing, not the movements of all pharmacies.
    EXPECT_TRUE(page(QString(), 30).isEmpty());
    EXPECT_EQ(page(kOrg, 1).size(), 1);
}

TEST_F(PosTotalsTest, TheMovementButtonOpensTheProductsMovements)
{
    English en;
    signIn("employee", {"pos"});
    QStringList asked; // detail and page: product, pharmacy
    // A copy, taken before the reads are replaced. The replacements capture the local list by
    // reference, so they must be swapped out again before this case ends.
    const ItemMovementSheet::Reads before = ItemMovementSheet::reads();
    ItemMovementSheet::reads().detail = [&](QString product, QString org) -> QCoro::Task<std::optional<CurrentItemReportModel>> {
        asked << "detail" << product << org;
        co_return std::nullopt;
    };
    ItemMovementSheet::reads().page = [&](QString product, QString org, QString, int, int offset)
        -> QCoro::Task<QList<ItemMovementTransactionDetailModel>> {
        asked << "page" << product << org;
        ItemMovementTransactionDetailModel in;
        in.transactionId = "in";
        in.transactionKind = "purchase";
        in.transactionDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        in.quantity = 5;
        ItemMovementTransactionDetailModel out;
        out.transactionId = "out";
        out.transactionKind = "stocktaking_out";
        out.transactionDate = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        out.quantity = 2;
        // The later movement comes first, the order the real read gives. Any offset other than 0
        // returns an empty page, so asking for more cannot repeat the two rows.
        co_return offset == 0 ? QList<ItemMovementTransactionDetailModel>{out, in} : QList<ItemMovementTransactionDetailModel>{};
    };
    openPos();
    OrganizationProductModel p = product("1", "Panadol", 4, 3);
    st()._fillFieldsFromProduct(p, false);
    QCoreApplication::processEvents();
    auto *button = child<QPushButton>("pos_item_movement_button");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->toolTip(), "Item Movement Report");
    // One click has to lead to one detail read followed by one page read, both with "prod-1", the
    // product's id, and not with "op-1".
    button->click();
    ASSERT_EVENTUALLY(window.findChildren<QWidget *>("item_movement_row").size() == 2);
    // Opened for this pharmacy and product; without a detail the given name stands as its title.
    EXPECT_EQ(asked, (QStringList{"detail", "prod-1", kOrg, "page", "prod-1", kOrg}));
    EXPECT_EQ(labelText(child<ItemMovementSheet>("item_movement_sheet"), "item_movement_product"), "Panadol");
    const QList<QWidget *> rows = window.findChildren<QWidget *>("item_movement_row");
    EXPECT_EQ(labelText(rows[0], "item_movement_kind"), QString::fromUtf8("Stocktaking \u2014 decrease"));
    EXPECT_EQ(labelText(rows[0], "item_movement_qty"), QString::fromUtf8("\u22122"));
    EXPECT_EQ(labelText(rows[1], "item_movement_qty"), "+5");
    // Closed before the reads are put back, so no open sheet is left to call them in between.
    closeModals();
    ItemMovementSheet::reads() = before;

    // Without the "pos" right the button is not offered.
    signIn("employee", {});
    // Choosing the product again has the button judged under the new rights. It still exists and
    // is only hidden.
    st()._fillFieldsFromProduct(p, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<QPushButton>("pos_item_movement_button")->isVisible());
}

// On narrow windows the line details are a draggable sheet with its handle, opening at 55 %.
TEST(PosItemDetailsSheet, NarrowWindowsGetADraggableSheet)
{
    English en;
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    // The height of 700 is the base of the card heights below: 55 percent of it is 385 and 90
    // percent is 630.
    window.resize(800, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const CartRow row{{"Item", "Panadol"}, {"Amount", "20"}, {"__cost_price__", "3"}};
    // The first list names three columns and the second two. The listed labels follow the second,
    // so __cost_price__ does not appear among them.
    ItemDetailsSheet::show(&window, row, {"Item", "Amount", "__cost_price__"}, {"Item", "Amount"}, {});
    ASSERT_EVENTUALLY(window.findChild<DraggableSheetFrame *>());
    auto *frame = window.findChild<DraggableSheetFrame *>();
    EXPECT_DOUBLE_EQ(frame->extent(), 0.55);
    EXPECT_DOUBLE_EQ(frame->sizes().minimum, 0.35);
    EXPECT_DOUBLE_EQ(frame->sizes().maximum, 0.9);
    auto *sheet = window.findChild<ItemDetailsSheet *>("pos_item_details");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QWidget *>("dragHandle"));
    EXPECT_EQ(sheet->listedLabels(), QStringList({"Item", "Amount"}));
    ASSERT_EVENTUALLY(window.findChild<SheetCard *>() && window.findChild<SheetCard *>()->height() == 385);
    // Dragged up by its handle it stops at 90 %.
    QWidget *handle = sheet->findChild<QWidget *>("dragHandle");
    QTest::mousePress(handle, Qt::LeftButton);
    // The card has only 630 - 385 = 245 pixels left to grow, so a pull of 600 can be stopped by
    // nothing but the maximum.
    QTest::mouseMove(handle, QPoint(20, -600));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, -600));
    ASSERT_EVENTUALLY(window.findChild<SheetCard *>()->height() == 630);
    // Takes the layers down from the top until none is left, before the window on the stack goes.
    while (ModalLayer *layer = ModalLayer::topmost(&window)) {
        layer->finish();
        QCoreApplication::processEvents();
    }
}

} // namespace

// The item entry's texts follow a language switch in place, the "Select item" title among them.
TEST_F(PosTotalsTest, TheItemEntryFollowsALanguageSwitch)
{
    English en;
    PointOfSalesScreen *screen = openPos();
    auto *title = child<QLabel>("pos_select_item_title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Select item");
    // Qt sends LanguageChange by itself when a translator is installed or removed. Here only the
    // app's own language value changes, so the event is sent by hand. sendEvent returns after it
    // has been handled, so the texts can be read at once.
    activeLanguageObs().set(AppLanguage::Turkish);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen, &change);
    // Read through the pointer taken before the switch, which shows that the label was updated and
    // not built anew.
    EXPECT_EQ(title->text(), "Ürün Seç");
    EXPECT_EQ(child<QPushButton>("pos_quick_sale_button")->toolTip(), "Hızlı Satış");
    EXPECT_EQ(child<AppSwitch>("pos_auto_add_toggle")->text(), "Taramada otomatik ekle");
}
