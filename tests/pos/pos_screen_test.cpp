/*
 * Drives the point-of-sale screen with keys, clicks, tab changes and session changes, then
 * compares its state, its widgets and the stored draft. A test that needs a draft stores it before
 * openPos(), because the screen picks its tab and fields from the draft while opening;
 * closeScreen() writes the draft back. Work that ends in a later event loop turn is awaited with
 * ASSERT_EVENTUALLY or processEvents(). Flows that wait for an answer run through startDetached(),
 * so that the test itself can press the dialog's buttons. Tab indexes are zero-based, while the
 * numbers shown to the user start at 1.
 */
#include "pos_fixture.h"

#include "core/forms/input_rule.h"
#include "core/utils/app_flags.h"
#include "core/utils/keyboard_hub.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_number_widget.h"
#include "core/widgets/list_view_numbers.h"
#include "support/ink_columns.h"
#include "support/language_switch.h"
#include "support/shown_texts.h"
#include "views/pos/widgets/pos_header_section.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Looks the bar up again on each call, so no test keeps a pointer to it across a close and reopen.
// The result is null when there is no such child and callers use it unchecked, so the screen must
// be open.
ListViewNumbers *tabBar(QWidget &w) { return w.findChild<ListViewNumbers *>("pos_tab_bar"); }
} // namespace

TEST_F(PosScreenTest, OpensWithoutDraftOnTabOneWithFifteenTabs)
{
    openPos();
    EXPECT_EQ(screen->state().selectedTabIndex, 0);
    EXPECT_EQ(tabBar(window)->args().count, 15);
    EXPECT_TRUE(tabBar(window)->args().canAdd);
    EXPECT_EQ(screen->state().visibleColumns.size(), 8);
    // The screen registers two handlers while open and must remove both on closing, or a closed
    // screen would stay registered for keys.
    EXPECT_EQ(KeyboardHub::handlerCount(), 2);
    closeScreen();
    EXPECT_EQ(KeyboardHub::handlerCount(), 0);
    // Closing always saves the draft.
    ASSERT_TRUE(storedDraft());
}

TEST_F(PosScreenTest, OpensTheStoredDraftOnItsTab)
{
    InvoiceTabData second = tabWith("4");
    second.invoiceItems << line("Panadol", "10.00");
    // Only this tab has an item, so a cart of one row shows that the stored tab's items became the
    // cart.
    storeDraft(false, {tabWith("1"), second, tabWith("3")}, 1);
    openPos();
    EXPECT_EQ(screen->state().selectedTabIndex, 1);
    EXPECT_EQ(field("pos_box")->text(), "4");
    EXPECT_EQ(screen->state().cart.size(), 1);
    // Three tabs were stored, so the fourth is empty. The first and third hold only a box count,
    // which is enough to count as data.
    EXPECT_EQ(tabBar(window)->args().tabsWithData.mid(0, 4), (QList<bool>{true, true, true, false}));
}

TEST_F(PosScreenTest, ResaleLandsInTheFirstEmptyTab)
{
    // The stored selection is tab 0, but with resale rows it is not followed: tabs 0 to 2 hold
    // data, so index 3 is the first empty one.
    storeDraft(false, {tabWith("1"), tabWith("2"), tabWith("3")}, 0);
    PointOfSalesScreen::Args args;
    args.state.resaleSourceRows = {QVariantMap{{"product_name", "Panadol"}}};
    openPos(args);
    EXPECT_EQ(screen->state().selectedTabIndex, 3);
    EXPECT_EQ(field("pos_box")->text(), "");
    // The stored tabs must come through untouched, with box counts 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen->state().tabs[i].boxCount, QString::number(i + 1));
}

TEST_F(PosScreenTest, ReturnWithRowsDoesNotReadTheReturnDraftAndOverwritesItOnClose)
{
    // The first argument picks the return draft, which is kept apart from the sale draft. The 7 is
    // a marker: if it appears in the open screen, the old return draft was read.
    storeDraft(true, {tabWith("7")}, 0);
    PointOfSalesScreen::Args args;
    args.primary = QColor::fromRgba(0xFF07BD74);
    args.state.screenType = PurchasingItemsScreenType::refund;
    args.state.returnSourceRows = {QVariantMap{{"product_name", "Panadol"}}};
    args.state.returnSourceInvoice = {{"source_order_date", "2026-03-01T09:30:00.000"}};
    openPos(args);
    EXPECT_NE(screen->state().tabs[0].boxCount, "7");
    EXPECT_EQ(child<QLabel>("pos_header_title")->text(), "مردود بيع");
    EXPECT_NE(child("pos_return_note"), nullptr);
    // The slot is built but hidden, so its visibility is checked. The finance and refund buttons
    // below are not built at all in a return, so for them the lookup itself must give null.
    EXPECT_FALSE(child("pos_auto_add_slot")->isVisibleTo(screen));
    EXPECT_EQ(child("pos_header_finance"), nullptr);
    EXPECT_EQ(child("pos_header_refund"), nullptr);
    EXPECT_NE(child("pos_header_back"), nullptr);
    closeScreen();
    ASSERT_TRUE(storedDraft(true));
    // The return's rows took the tab; the stored "7" is gone.
    EXPECT_NE(storedDraft(true)->tabs[0].boxCount, "7");
    // This has to be an ASSERT, because the next line reads element 0 and an empty list has none.
    ASSERT_EQ(storedDraft(true)->tabs[0].invoiceItems.size(), 1);
    EXPECT_EQ(PosCartRow::text(storedDraft(true)->tabs[0].invoiceItems[0], PosCartRow::Column::item), "Panadol");
    EXPECT_TRUE(storedDraft(false) == std::nullopt); // the sale draft is untouched
}

TEST_F(PosScreenTest, LiveSurfaceRule)
{
    const std::optional<QString> pos = PointOfSalesScreen::kRoute, other = QStringLiteral("/customer_screen");
    struct Case {
        std::optional<QString> section;
        bool shell, topmost, background, expected;
    };
    // Inside the shell the section must be the point of sale, so another section or none gives
    // false. Outside the shell the section does not count: the row with the other section and
    // shell false is live. Not being topmost, or being in the background, makes even the matching
    // section not live.
    const Case cases[] = {
        {pos, true, true, false, true},      {other, true, true, false, false}, {std::nullopt, true, true, false, false},
        {other, false, true, false, true},   {pos, true, false, false, false},  {pos, true, true, true, false},
        {std::nullopt, false, false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PointOfSalesScreen::isLivePosSurface(c.section, c.shell, c.topmost, c.background), c.expected);
    openPos();
    EXPECT_TRUE(screen->_isLivePosSurface());
    // Hiding the widget is enough to end the live state; no route has to change.
    screen->hide();
    EXPECT_FALSE(screen->_isLivePosSurface());
}

TEST_F(PosScreenTest, OpensItsItemSearchAfterTheFirstFrameOnlyWithoutSourceRows)
{
    openPos();
    ASSERT_EVENTUALLY(screen->itemSearchOpenSignal.get() == 1);
    closeScreen();
    PointOfSalesScreen::Args args;
    args.state.resaleSourceRows = {QVariantMap{{"product_name", "X"}}};
    openPos(args);
    // That something does not happen cannot be awaited, so one round of events gives the search
    // its chance to open before the counter is read. The counter belongs to the newly opened
    // screen, so the 1 from the first screen does not carry over.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->itemSearchOpenSignal.get(), 0);
}

TEST_F(PosScreenTest, OperatorChangeHidesTheDateRow)
{
    openPos();
    EXPECT_TRUE(child("pos_invoice_date_row")->isVisibleTo(screen));
    // U+2066 and U+2069 isolate the date as left-to-right text. Without them the bidirectional
    // algorithm could reorder the parts of the date inside the Arabic sentence.
    EXPECT_EQ(child<QPushButton>("pos_invoice_date_row")->text(), "تاريخ الفاتورة: \u20662026-03-05\u2069");
    // The operator changes while the screen is open, so the row has to follow the session and not
    // just the rights found at opening.
    signIn("employee", {}); // a terminal operator without "invoice_backdate"
    EXPECT_FALSE(child("pos_invoice_date_row")->isVisibleTo(screen));
}

// In right to left the invoice day's words stand beside its calendar icon, the two centred together as
// in left to right, not the words at the far end of the row from their icon.
TEST_F(PosScreenTest, InRightToLeftTheInvoiceDayStandsBesideItsCalendarIcon)
{
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    openPos();
    auto *row = child<QPushButton>("pos_invoice_date_row");
    ASSERT_TRUE(row->isVisibleTo(screen));
    // In a row this wide, words at the far end from the icon would leave a gap of hundreds of
    // pixels. In a narrow row the two layouts could look alike.
    row->resize(640, row->height());
    const std::vector<int> inked = inkedColumns(row->grab().toImage(), 8, row->height() - 9, 120);
    // The direction holds for the whole application, so it is put back for later tests, but only
    // after grab() has painted the row in right to left.
    QGuiApplication::setLayoutDirection(before);
    ASSERT_FALSE(inked.empty());
    EXPECT_LT(widestInkGap(inked), 30) << "ink " << inked.front() << ".." << inked.back() << " of " << row->width();
}

TEST_F(PosScreenTest, PickingADayBackDatesTheTabAndTodayClearsIt)
{
    LanguageScope english(AppLanguage::English);
    openPos();
    // Opens the calendar from the date row, checks its range and saves the given day. The lambda
    // returns nothing, as the ASSERT macros require, and a failed one leaves the lambda only.
    const auto pick = [&](QDate day) {
        QTest::mouseClick(child<QPushButton>("pos_invoice_date_row"), Qt::LeftButton);
        CustomCalenderWidget *calendar = nullptr;
        ASSERT_EVENTUALLY((calendar = window.findChild<CustomCalenderWidget *>()) != nullptr);
        EXPECT_EQ(calendar->_firstDay(), QDate(2000, 1, 1));
        EXPECT_EQ(calendar->_lastDay(), QDate(2026, 3, 5));
        EXPECT_FALSE(calendar->selectDay(QDate(2026, 3, 6))); // no day after today
        ASSERT_TRUE(calendar->selectDay(day));
        calendar->save();
        // Waiting until the calendar is gone makes sure that the next call of pick finds its own
        // calendar and not the one just closing.
        ASSERT_EVENTUALLY(window.findChild<CustomCalenderWidget *>() == nullptr);
    };
    pick(QDate(2026, 3, 4));
    ASSERT_EVENTUALLY(screen->state().tabs[0].invoiceDate == "2026-03-04");
    EXPECT_TRUE(screen->state()._isCurrentTabBackdated());
    EXPECT_TRUE(child("pos_invoice_date_note")->isVisibleTo(screen));
    EXPECT_EQ(child<QLabel>("pos_invoice_date_note")->text(),
              "The invoice and all its financial and stock movements will be recorded on this date");
    // Nothing was saved by hand here: picking the day writes the draft.
    EXPECT_EQ(storedDraft()->tabs[0].invoiceDate, "2026-03-04");
    pick(QDate(2026, 3, 5));
    // Today is stored as an empty date, not as 2026-03-05, so an empty invoiceDate means that the
    // tab is not back-dated.
    ASSERT_EVENTUALLY(screen->state().tabs[0].invoiceDate.isEmpty());
    EXPECT_FALSE(child("pos_invoice_date_note")->isVisibleTo(screen));
    EXPECT_EQ(PointOfSalesScreenState::_fmtInvoiceDay(QDate(2026, 3, 5)), "2026-03-05");
}

TEST_F(PosScreenTest, ShortcutsInTheEntryFields)
{
    openPos();
    QSignalSpy add(screen.data(), &PointOfSalesScreen::addItemRequested);
    QSignalSpy scan(screen.data(), &PointOfSalesScreen::cameraScanRequested);
    struct Case {
        int key;
        QString text;
        const char *target; // the field that has focus afterwards
    };
    // The Arabic letters are those on the same keys of an Arabic keyboard: ش on A, ح on P and ب on
    // F. They come with key code 0, so only their text can identify them. X is no shortcut, so its
    // row expects the focus to stay where it was.
    const Case cases[] = {
        {Qt::Key_A, "a", "pos_strip"}, {Qt::Key_A, "A", "pos_strip"}, {0, QStringLiteral("ش"), "pos_strip"},
        {Qt::Key_P, "p", "pos_pill"},  {0, QStringLiteral("ح"), "pos_pill"}, {Qt::Key_F, "f", "pos_unit_price"},
        {0, QStringLiteral("ب"), "pos_unit_price"}, {Qt::Key_X, "x", "pos_box"},
    };
    // In an entry field the letters move on with Alt held.
    for (const Case &c : cases) {
        // Each round starts again from the box field, as the round before may have moved the focus
        // away.
        field("pos_box")->setFocus();
        field("pos_box")->clear();
        key(c.key, c.text, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), field(c.target)) << c.text.toStdString();
        if (QString(c.target) != "pos_box")
            EXPECT_EQ(field("pos_box")->text(), "") << "a handled key is not typed";
    }
    field("pos_box")->setFocus();
    // With empty text the key code alone has to identify the shortcut, the reverse of the Arabic
    // rows above.
    key(Qt::Key_A, QString(), Qt::AltModifier); // a platform that gives no text with Alt
    EXPECT_EQ(QApplication::focusWidget(), field("pos_strip"));
    field("pos_box")->setFocus();
    field("pos_box")->clear();
    key(Qt::Key_X, "x");
    // Other keys reach the field, which holds a whole number: a letter stays, with its reason.
    EXPECT_EQ(field("pos_box")->text(), "x");
    EXPECT_EQ(InputRule::shownRefusal(field("pos_box")), InputRule::refusal(InputKind::count, "x").value_or(QString()));
    // The comparison above would also hold if both sides were empty, so this line makes sure that
    // a reason is really shown.
    EXPECT_FALSE(InputRule::shownRefusal(field("pos_box")).isEmpty());
    field("pos_box")->clear();
    key(Qt::Key_4, "4");
    EXPECT_EQ(field("pos_box")->text(), "4");
    field("pos_box")->clear();
    // In the pill field both Return and the keypad's Enter add the item, so the count goes to 1
    // and then 2, while Space starts a scan.
    field("pos_pill")->setFocus();
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(add.count(), 1);
    key(Qt::Key_Enter, "\r");
    EXPECT_EQ(add.count(), 2);
    key(Qt::Key_Space, " ");
    EXPECT_EQ(scan.count(), 1);
    closeModals(); // the camera scanner opened
    field("pos_line_total")->setFocus(); // another field: Space and Enter go on as usual
    key(Qt::Key_Space, " ");
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(scan.count(), 1);
    EXPECT_EQ(add.count(), 2);
}

TEST_F(PosScreenTest, ALetterTypedIntoNumberOfBoxesStaysThereWithItsReasonAndTheNextDigitStaysInBoxes)
{
    openPos();
    // These are shortcut letters of the test above, typed here without Alt, so they must act as
    // plain text. For "a" the field ends as "2a5", and neither the letter nor the 5 after it may
    // reach the strip field.
    for (const QString &letter : {QStringLiteral("a"), QStringLiteral("ش"), QStringLiteral("p"), QStringLiteral("ب")}) {
        field("pos_box")->setFocus();
        field("pos_box")->clear();
        field("pos_strip")->clear();
        key(Qt::Key_2, "2");
        key(letter == "a" ? Qt::Key_A : letter == "p" ? Qt::Key_P : 0, letter);
        key(Qt::Key_5, "5");
        EXPECT_EQ(QApplication::focusWidget(), field("pos_box")) << letter.toStdString();
        EXPECT_EQ(field("pos_box")->text(), "2" + letter + "5") << letter.toStdString();
        EXPECT_EQ(field("pos_strip")->text(), "") << letter.toStdString();
        // The expected reason is worked out from the letter alone, although the field holds digits
        // around it: the message must name what was refused, not the whole text.
        EXPECT_EQ(InputRule::shownRefusal(field("pos_box")), InputRule::refusal(InputKind::count, letter).value_or(QString()))
            << letter.toStdString();
    }
}

TEST_F(PosScreenTest, ShortcutsWithNoFieldFocused)
{
    openPos();
    QSignalSpy add(screen.data(), &PointOfSalesScreen::addItemRequested);
    QSignalSpy checkout(screen.data(), &PointOfSalesScreen::checkoutRequested);
    QSignalSpy scan(screen.data(), &PointOfSalesScreen::cameraScanRequested);
    const auto unfocus = [&] {
        // focusWidget() is null when nothing has focus, so it is checked before use.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
    };
    unfocus();
    key(Qt::Key_P, "p"); // empty cart: nothing
    EXPECT_FALSE(screen->lastLineFocusRequest.get().has_value());
    key(Qt::Key_Return, "\r"); // nothing selected, blank item, empty cart
    // Neither count can be negative, so a sum of 0 shows that both are 0.
    EXPECT_EQ(checkout.count() + add.count(), 0);
    key(Qt::Key_Space, " ");
    EXPECT_EQ(scan.count(), 1);
    closeModals(); // the camera scanner opened
    unfocus();

    // The rows go straight into the state. With a last line to go to, P now makes a focus request,
    // which it did not do on the empty cart.
    screen->state().cart = {line("A", "1"), line("B", "2"), line("C", "3")};
    key(Qt::Key_P, "p");
    ASSERT_TRUE(screen->lastLineFocusRequest.get().has_value());
    EXPECT_EQ(screen->lastLineFocusRequest.get()->field, "pill");
    key(Qt::Key_F, QStringLiteral("ب"));
    EXPECT_EQ(screen->lastLineFocusRequest.get()->field, "price");
    key(Qt::Key_F, "f");
    EXPECT_EQ(screen->lastLineFocusRequest.get()->field, "price");
    // P made request 1 and the two F presses made 2 and 3. The field name is "price" both times,
    // so only the number tells the last two apart.
    EXPECT_EQ(screen->lastLineFocusRequest.get()->nonce, 3); // the same field asked twice is seen twice
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(checkout.count(), 1);
    // While busy, Return is ignored and the checkout count stays at 1.
    screen->state().busy = true;
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(checkout.count(), 1);
    screen->state().busy = false;
    OrganizationProductModel product;
    product.id = "op-1";
    // Return now means add instead of checkout, although the cart still has rows.
    screen->state().selectedProduct = product; // a selected product adds even with a blank item text
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(add.count(), 1);
    // With the focus in the last line, Return no longer adds from the entry fields, yet the letter
    // shortcuts go on working: A still asks for the strip field.
    screen->lastLineFocusedField = QStringLiteral("strip"); // a field of the last line has focus
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(add.count(), 1);
    key(Qt::Key_A, "a");
    EXPECT_EQ(screen->lastLineFocusRequest.get()->field, "strip");
}

TEST_F(PosScreenTest, NoShortcutsBelowTheDesktopWidthOrWhileAWedgeBurstRuns)
{
    openPos();
    QSignalSpy scan(screen.data(), &PointOfSalesScreen::cameraScanRequested);
    // The step is how far the fixture's clock moves between keys. At 0 the four keys look like one
    // scanner burst, so the A at its end must not move the focus.
    clockStepMs = 0; // a scanner's burst: no time between keys
    field("pos_box")->setFocus();
    key(Qt::Key_1, "1");
    key(Qt::Key_2, "2");
    key(Qt::Key_3, "3");
    key(Qt::Key_A, "a");
    EXPECT_EQ(QApplication::focusWidget(), field("pos_box"));
    // The step is raised before Return, so that the keys after it count as typed by hand and only
    // the window's width can hold the shortcuts back.
    clockStepMs = 200;
    key(Qt::Key_Return, "\r"); // ends the burst
    // The screen has one column at 1199 pixels and two at 1280, so the limit lies between them.
    // The layout is read after processEvents(), once the resize has been handled.
    window.resize(1199, 720);
    QCoreApplication::processEvents();
    EXPECT_NE(child("pos_one_column"), nullptr);
    field("pos_box")->setFocus();
    key(Qt::Key_A, "a");
    key(Qt::Key_Space, " ");
    EXPECT_EQ(QApplication::focusWidget(), field("pos_box"));
    EXPECT_EQ(scan.count(), 0);
    window.resize(1280, 720);
    QCoreApplication::processEvents();
    EXPECT_NE(child("pos_two_columns"), nullptr);
}

TEST_F(PosScreenTest, ScanBusyOverlaySwallowsClicks)
{
    openPos();
    QSignalSpy add(screen.data(), &PointOfSalesScreen::addItemRequested);
    auto *button = child<QPushButton>("pos_add_item");
    // The point is in window coordinates because the clicks below go to the window, where Qt looks
    // for the topmost widget at that place. A click sent to the button itself would pass the
    // overlay by and prove nothing.
    const QPoint at = button->mapTo(&window, button->rect().center());
    screen->scanBusy.set(true);
    EXPECT_TRUE(child("pos_scan_busy_overlay")->isVisible());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(add.count(), 0);
    screen->scanBusy.set(false);
    // The same click at the same point now adds an item, which shows that the earlier 0 came from
    // the overlay and not from a missed button.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(add.count(), 1);
}

TEST_F(PosScreenTest, SwitchingAndAddingTabs)
{
    openPos();
    field("pos_box")->setText("2");
    // An edit index points to a row in the current tab's cart, so it has to be dropped on a
    // switch; kept, it would point into another cart.
    screen->state().editIndex = 0;
    screen->_onTabChanged(2);
    // The switch first writes the typed 2 into tab 0 and then loads tab 2, whose box field is
    // empty.
    EXPECT_EQ(screen->state().tabs[0].boxCount, "2");
    EXPECT_EQ(field("pos_box")->text(), "");
    EXPECT_FALSE(screen->state().editIndex.has_value());
    EXPECT_TRUE(child("pos_add_item")->isVisibleTo(screen));
    EXPECT_EQ(storedDraft()->selectedTabIndex, 2);
    QTest::mouseClick(tabBar(window)->addChip(), Qt::LeftButton);
    // The fifteen tabs had indexes 0 to 14, so the new one is 15. It is selected at once and the
    // count of 16 is stored.
    EXPECT_EQ(screen->state().selectedTabIndex, 15);
    EXPECT_EQ(tabBar(window)->args().count, 16);
    EXPECT_EQ(PosDraftService::loadTabCount(false, kOrg), 16);
    // Four more make 16 + 4 = 20, where canAdd turns false. The further call below changes
    // nothing, so the selection stays on index 19, the last tab.
    for (int i = 0; i < 4; ++i)
        screen->_onAddTab();
    EXPECT_EQ(tabBar(window)->args().count, 20);
    EXPECT_FALSE(tabBar(window)->args().canAdd);
    screen->_onAddTab();
    EXPECT_EQ(screen->state().selectedTabIndex, 19);
}

TEST_F(PosScreenTest, CopyingATab)
{
    LanguageScope english(AppLanguage::English);
    openPos();
    field("pos_unit_price")->setText("5"); // a typed price alone is no data
    startDetached(screen->_onCopyCurrentTabToAnother());
    EXPECT_EQ(snack(), "warning|No data to copy|");
    closeScreen();

    // All twenty tabs are stored but the saved count shows only five. Indexes 2 and 3, shown as 3
    // and 4, hold data, so the picker offers 1, 2 and 5. Tabs 6 to 20 are empty too, but they are
    // not visible and so not offered.
    QList<InvoiceTabData> tabs(20);

    for (int i : {2, 3})
        tabs[i] = tabWith("1");
    tabs[2].invoiceItems << line("Panadol", "10.00");
    tabs[2].invoiceDate = "2026-03-01";
    storeDraft(false, tabs, 2);
    PosDraftService::saveTabCount(5, false, kOrg);
    openPos();
    startDetached(screen->_onCopyCurrentTabToAnother());
    ASSERT_EVENTUALLY(child("pos_copy_picker") != nullptr);
    QStringList offered;
    for (QPushButton *b : child("pos_copy_picker")->findChildren<QPushButton *>())
        if (b->objectName().startsWith("pos_copy_tile_"))
            offered << b->text();
    EXPECT_EQ(offered, (QStringList{"1", "2", "5"}));
    QTest::mouseClick(child<QPushButton>("pos_copy_tile_5"), Qt::LeftButton);
    // The tile is labelled 5 and the index is 4. Copying also moves the user to the target tab.
    ASSERT_EVENTUALLY(screen->state().selectedTabIndex == 4);
    // The bar waits for the one before it to close, so it may come a turn or two later.
    ASSERT_EVENTUALLY(snacks.take("success|Done|Copied to tab 5"));
    EXPECT_EQ(screen->state().tabs[4].invoiceDate, "2026-03-01");
    // Emptying the copy's cart and saving would also empty the source if the two tabs shared one
    // list.
    screen->state().cart.clear();
    screen->state()._saveDraft();
    EXPECT_EQ(storedDraft()->tabs[2].invoiceItems.size(), 1); // the source keeps its cart
    EXPECT_EQ(storedDraft()->selectedTabIndex, 4);
}

TEST_F(PosScreenTest, CopyingWithNoEmptyVisibleTab)
{
    LanguageScope english(AppLanguage::English);
    QList<InvoiceTabData> tabs(20);
    // No tab count is saved, so the default of 15 is shown and all of those are filled. The five
    // empty tabs behind them are not visible and do not count as targets.
    for (int i = 0; i < 15; ++i)
        tabs[i] = tabWith("1");
    storeDraft(false, tabs, 0);
    openPos();
    startDetached(screen->_onCopyCurrentTabToAnother());
    EXPECT_EQ(snack(), "warning|No empty tab available|");
}

TEST_F(PosScreenTest, DeletingTheCurrentTab)
{
    LanguageScope turkish(AppLanguage::Turkish);
    storeDraft(false, {tabWith("1"), tabWith("2")}, 1);
    openPos();
    screen->state().editIndex = 0;
    startDetached(screen->_onClearCurrentTabDraft());
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_NE(allText(dialog()).indexOf("2. sekme verilerini silmek istiyor musunuz?"), -1);
    // Answering no must leave the tab's data alone. The flow is then started afresh for the yes.
    dialog()->finish(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->state().tabs[1].hasData());
    startDetached(screen->_onClearCurrentTabDraft());
    // The refused dialog may still be found for a moment, so the wait asks for one that is not
    // closed; otherwise the yes could go to the old dialog.
    ASSERT_EVENTUALLY(dialog() != nullptr && !dialog()->isClosed());
    dialog()->finish(true);
    ASSERT_EVENTUALLY(!screen->state().tabs[1].hasData());
    EXPECT_EQ(snack(), "success|Tamam|2. sekme verileri silindi");
    // Deleting empties the tab but does not remove it: the selection stays at index 1 and the
    // other tab keeps its data.
    EXPECT_EQ(screen->state().selectedTabIndex, 1);
    EXPECT_FALSE(screen->state().editIndex.has_value());
    EXPECT_FALSE(storedDraft()->tabs[1].hasData());
    EXPECT_TRUE(storedDraft()->tabs[0].hasData());
}

TEST_F(PosScreenTest, DeletingAllTabsFromTheHeaderMenu)
{
    LanguageScope english(AppLanguage::English);
    // The selected tab, index 2, is empty while indexes 1 and 3 hold data. The menu therefore
    // offers only the deletion of everything.
    storeDraft(false, {InvoiceTabData{}, tabWith("1"), InvoiceTabData{}, tabWith("2")}, 2);
    openPos();
    PosHeaderSection *header = screen->header();
    QStringList labels;
    for (const _PosMenuAction &a : header->menuActions())
        labels << a.label;
    EXPECT_EQ(labels, QStringList{"Delete all data"}); // only another tab holds data
    QTest::mouseClick(child<QWidget>("pos_header_actions"), Qt::LeftButton);
    ASSERT_EVENTUALLY(child("pos_menu_delete_all") != nullptr);
    QTest::mouseClick(child<QPushButton>("pos_menu_delete_all"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_NE(allText(dialog()).indexOf("Tabs with items"), -1);
    EXPECT_NE(child("pos_actions_menu"), nullptr); // the menu stays open under the confirmation
    dialog()->finish(true);
    ASSERT_EVENTUALLY(child("pos_actions_menu") == nullptr);
    EXPECT_EQ(snack(), "success|Done|All tabs data deleted");
    EXPECT_EQ(screen->state().selectedTabIndex, 2);
    // The stored entry itself must be gone; a draft made of empty tabs would still be found under
    // the key.
    EXPECT_FALSE(AppStorage::box().hasData(PosDraftService::_key(false, kOrg)));
    // With no data left in any tab the menu has nothing to offer, so its button is hidden.
    EXPECT_FALSE(child("pos_header_actions")->isVisibleTo(screen));
}

TEST_F(PosScreenTest, ClosingDuringAPharmacySwitchWritesNoDraft)
{
    openPos();
    field("pos_box")->setText("3");
    // The flag has to be set before the close, as that is when the draft would be written. It is
    // cleared afterwards so that the second half rests on the changed organization alone.
    sessionInvalidatingObs().set(true);
    closeScreen();
    sessionInvalidatingObs().set(false);
    EXPECT_FALSE(AppStorage::box().hasData(PosDraftService::_key(false, kOrg)));

    openPos();
    field("pos_box")->setText("3");
    SessionState other = SessionContext::current();
    other.organizationId = kOtherOrg; // the pharmacy changed under the open screen
    SessionContext::publish(other);
    closeScreen();
    EXPECT_FALSE(AppStorage::box().hasData(PosDraftService::_key(false, kOrg)));
    // Both keys are checked: the typed 3 may be written neither under the old organization nor
    // under the new one.
    EXPECT_FALSE(AppStorage::box().hasData(PosDraftService::_key(false, kOtherOrg)));
}

TEST_F(PosScreenTest, CartRowFromTheEntryFields)
{
    LanguageScope english(AppLanguage::English);
    openPos();
    OrganizationProductModel product;
    product.id = "op-1";
    product.productId = "p-1";
    product.quantity = 12;
    product.productStripsCount = 10;
    screen->state().selectedProduct = product;
    screen->state().entry.item = "Panadol";
    screen->state().entry.boxes = "1";
    screen->state().entry.strips = "5";
    screen->state().entry.totalQty = "1.5";
    screen->state().entry.unitPrice = "12.5";
    screen->state().entry.total = "18.75";
    screen->state().entry.costPrice = "4.0";
    screen->state().entry.averageCost = "3.5";
    const CartRow row = screen->state()._buildInvoiceRow();
    QStringList labels, values;
    for (const CartCell &c : row) {
        labels << c.label;
        values << c.value;
    }
    EXPECT_EQ(labels, (QStringList{"Item", "Current Quantity", "Number of Boxes", "Number of Strips", "Number of Pills", "Actual Total",
                                   "Price", "Amount", "__cost_price__", "__avg_cost_price__", "__cost_basis__", "__strips_per_box__",
                                   "__pills_per_box__", "__org_product_id__", "__product_id__"}));
    // Price is brought to two decimals, 12.5 to "12.50", while the quantity, amount and costs keep
    // their text. Pills were not set, so that cell is empty, and the unset pills per box give "0".
    // The cost basis is empty because there is no active cost yet.
    EXPECT_EQ(values, (QStringList{"Panadol", "12", "1", "5", "", "1.5", "12.50", "18.75", "4.0", "3.5", "", "10", "0", "op-1", "p-1"}));
    // This quote is for p-1, the selected product, so its basis and its 3.25 are used in place of
    // the average cost of 3.5.
    screen->state().activeCost = PointOfSalesScreenState::ActiveCost{"p-1", "fifo", 3.25};
    EXPECT_EQ(screen->state()._lineCostForRow(), (std::pair<QString, QString>{"fifo", "3.25"}));
    screen->state().activeCost->productId = "p-2"; // a quote of another product
    // With the product ids no longer equal, the quote is passed over: the basis is empty and the
    // cost falls back to the entry's average, 3.5.
    EXPECT_EQ(screen->state()._lineCostForRow(), (std::pair<QString, QString>{"", "3.5"}));
}

// The point of sale follows a language switch while open: nothing of the old language is left on it,
// and the tab, the cart and what was typed into the entry fields stay.
TEST_F(PosScreenTest, TheScreenFollowsALanguageSwitchAndKeepsTheTabAndWhatWasTyped)
{
    LanguageSwitches switches;
    InvoiceTabData second = tabWith("4");
    second.invoiceItems << line("Panadol", "10.00");
    storeDraft(false, {tabWith("1"), second}, 1);
    switchLanguage("ar");
    openPos();
    // Arabic has to be found before the switch, or finding none afterwards would prove nothing.
    ASSERT_FALSE(arabicTextsShown(screen).isEmpty());
    field("pos_box")->setFocus();
    // Puts the cursor at the end without selecting, so that the 7 is added to the stored 4 and
    // does not replace it or land before it.
    field("pos_box")->end(false);
    key(Qt::Key_7, "7");
    ASSERT_EQ(field("pos_box")->text(), "47");
    switchLanguage("en");
    QCoreApplication::processEvents();
    EXPECT_EQ(arabicTextsShown(screen), QStringList());
    EXPECT_EQ(screen->state().selectedTabIndex, 1);
    EXPECT_EQ(screen->state().cart.size(), 1);
    EXPECT_EQ(field("pos_box")->text(), "47");
}

// A language switch leaves the focus where the user put it: the field being typed into keeps it, so
// the next key lands in it and in no other field.
TEST_F(PosScreenTest, TheFocusedFieldKeepsTheFocusThroughALanguageSwitch)
{
    LanguageSwitches switches;
    switchLanguage("ar");
    storeDraft(false, {tabWith("4")}, 0);
    openPos();
    // The item search opens after the first frame; the user then moves to a field of the entry.
    ASSERT_EVENTUALLY(screen->itemSearchOpenSignal.get() == 1);
    QCoreApplication::processEvents();
    for (const char *name : {"pos_box", "pos_unit_price"}) {
        SCOPED_TRACE(name);
        field(name)->setFocus();
        field(name)->end(false);
        const QString before = field(name)->text();
        // The round starts in Arabic and ends in Arabic, so each step is a real change and the
        // second field begins in the same language as the first.
        for (const char *code : {"en", "tr", "ar"}) {
            SCOPED_TRACE(code);
            switchLanguage(code);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), field(name));
        }
        key(Qt::Key_7, "7");
        // The text is compared with what stood there before the switches, so a lost value, a
        // selection that was typed over or a key sent to another field would each fail here.
        EXPECT_EQ(field(name)->text(), before + "7");
    }
}
