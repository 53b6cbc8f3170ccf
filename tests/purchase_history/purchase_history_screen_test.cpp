// The purchase invoice history through its widgets: the search, the item search, hiding returned
// invoices, the cards and paging.
#include "purchase_history_fixture.h"

#include "bindings/registry.h"
#include "core/styles/colors_manager.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/language_scope.h"
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "views/shell/desktop_layout.h"

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class PurchaseHistoryScreenTest : public PurchaseHistoryDbTest {
protected:
    // Members are destroyed in reverse order, the registry before the screen. TearDown() therefore
    // drops the screen itself while the registry is still installed.
    std::unique_ptr<PurchasingInvoicementHistoryScreen> screen;
    Registry registry;

    void SetUp() override
    {
        PurchaseHistoryDbTest::SetUp();
        // A static override that outlives the test; TearDown() clears it again.
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        Registry::install(&registry);
    }

    // Shows the screen and waits for the feed's first delivery. Rows a test expects at once must
    // be seeded before this call. A failed assertion leaves only this helper and not the calling
    // test, so the tests wait for their cards as well.
    void open(int itemSearchDelayMs = 30)
    {
        PurchasingInvoicementHistoryScreen::Args args;
        args.itemSearchDelayMs = itemSearchDelayMs;
        screen = std::make_unique<PurchasingInvoicementHistoryScreen>(args);
        screen->resize(1280, 720);
        screen->show();
        ASSERT_EVENTUALLY(screen->delivered());
    }
    void TearDown() override
    {
        // The order matters: the screen goes first, then the events it left queued run while the
        // registry and the database are still there, and only then are those taken away.
        screen.reset();
        QCoreApplication::processEvents();
        Registry::install(nullptr);
        DesktopPageScaffold::desktopForTests().reset();
        PurchaseHistoryDbTest::TearDown();
    }
    // The ids of the cards on screen, in order.
    QStringList cardIds() const
    {
        QStringList ids;
        // The screen may have no list at all, for instance while it shows its empty state; that
        // reads as no cards.
        if (!screen->list())
            return ids;
        for (AppTappable *tap : screen->list()->findChildren<AppTappable *>("purchaseOrderCardTap"))
            if (!tap->isHidden())
                ids << tap->property("orderId").toString();
        return ids;
    }
    // Searches the whole screen and includes hidden cards, unlike cardIds(). It gives null for an
    // unknown id, and the tests use the result directly, so they first wait until the card exists.
    QWidget *card(const QString &id) const
    {
        for (AppTappable *tap : screen->findChildren<AppTappable *>("purchaseOrderCardTap"))
            if (tap->property("orderId") == id)
                return tap;
        return nullptr;
    }
    // Goes through the field's text, so the screen reacts to the change as it does to typing.
    void type(const QString &text) { screen->_searchController->setText(text); }

    // Six records, one per day, so newest first is r3, r2, r1, i3, i2, i1. Invoice i1 has two
    // returns, r3 has no parent, i3 has neither number nor supplier, and only i2 has a line. The
    // totals 15.5 and 115.55 share digits for the amount search.
    void seedSmall()
    {
        supplier("sup-1", "Dar Al Dawa");
        supplier("sup-2", "MedLink");
        catalogue("p-a", "Amoxil 500", 10, "op-a", 5);
        order({"i1", "SI-100", "sup-1", "purchase", {}, "2026-03-01T10:00:00.000", "15.5"});
        order({"i2", "SI-200", "sup-2", "purchase", {}, "2026-03-02T10:00:00.000", "115.55"});
        order({"i3", QVariant(), QVariant(), "purchase", {}, "2026-03-03T10:00:00.000", "7"});
        order({"r1", "RT-1", "sup-1", "return", "i1", "2026-03-04T10:00:00.000", "3"});
        order({"r2", "RT-2", "sup-1", "return", "i1", "2026-03-05T10:00:00.000", "2"});
        order({"r3", "RT-3", "sup-2", "return", QVariant(), "2026-03-06T10:00:00.000", "1"});
        line({"l1", "i2", "p-a", "op-a"});
    }
};

} // namespace

TEST_F(PurchaseHistoryScreenTest, SearchesByNumberSupplierAndAmountText)
{
    seedSmall();
    open();
    ASSERT_EVENTUALLY(cardIds().size() == 6);
    EXPECT_EQ(cardIds(), (QStringList{"r3", "r2", "r1", "i3", "i2", "i1"}));
    // The field's magnifier is drawn: an action of the field shows its icon, never its text.
    ASSERT_FALSE(screen->_searchController->actions().isEmpty());
    EXPECT_FALSE(screen->_searchController->actions().first()->icon().isNull());
    struct Case {
        QString query;
        QStringList ids;
    };
    // Case and outer spaces do not count. Amounts are matched as part of their two-decimal text:
    // "5.5" is found in both "15.50" and "115.55", and "7.00" finds the total stored as "7". A
    // supplier's name finds its returns as well, so "medlink" gives r3 and i2.
    const QList<Case> cases{{"si-1", {"i1"}},        {"medlink", {"r3", "i2"}}, {"5.5", {"i2", "i1"}},
                            {"15.5", {"i2", "i1"}},  {"i3", {}},                {" RT-2 ", {"r2"}},
                            {"7.00", {"i3"}},        {"", {"r3", "r2", "r1", "i3", "i2", "i1"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        type(c.query);
        if (c.ids.isEmpty()) {
            // The wait is for the empty state's own widget, since cardIds() is also empty when
            // there simply is no list yet.
            ASSERT_EVENTUALLY(screen->findChild<QWidget *>("purchaseHistoryEmpty") != nullptr);
            EXPECT_TRUE(screen->_visibleOrders.isEmpty());
            continue;
        }
        ASSERT_EVENTUALLY(cardIds() == c.ids);
    }
    // An invoice without number is titled by its id (which the search never looks at).
    QLabel *title = card("i3")->findChild<QLabel *>("orderCardTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "i3");
    EXPECT_EQ(card("i3")->findChild<QLabel *>("orderCardTotal")->text(), "7.00");
}

TEST_F(PurchaseHistoryScreenTest, HidingReturnedInvoicesKeepsTheBadgesCountedOverAllReturns)
{
    seedSmall();
    // A second returned invoice, from another supplier, so the filter has to handle more than one
    // parent.
    order({"i4", "SI-400", "sup-2", "purchase", {}, "2026-03-07T10:00:00.000", "9"});
    order({"r4", "RT-4", "sup-2", "return", "i4", "2026-03-08T10:00:00.000", "9"});
    open();
    ASSERT_EVENTUALLY(cardIds().size() == 8);
    // Two returns name i1 as their parent, r1 and r2. The badge shows this number.
    EXPECT_EQ(screen->returnCounts().value("i1"), 2);
    QLabel *badge = card("i1")->findChild<QLabel *>("orderCardReturnedBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "مُرتجعة 2");
    EXPECT_FALSE(card("i2")->findChild<QLabel *>("orderCardReturnedBadge"));
    // A return's card: no actions, no badge, its own pill.
    QWidget *ret = card("r1");
    EXPECT_FALSE(ret->findChild<QPushButton *>("orderCardReorder"));
    EXPECT_FALSE(ret->findChild<QPushButton *>("orderCardReturn"));
    EXPECT_FALSE(ret->findChild<QPushButton *>("orderCardConvert"));
    EXPECT_FALSE(ret->findChild<QLabel *>("orderCardReturnedBadge"));
    EXPECT_EQ(ret->findChild<QLabel *>("orderCardKind")->text(), "مردود شراء");
    EXPECT_TRUE(card("i2")->findChild<QPushButton *>("orderCardConvert"));

    auto *pill = screen->findChild<FilterPillChip *>("purchaseHistoryHideReturned");
    ASSERT_TRUE(pill);
    // Of the eight records, the returns r1 to r4 go, and with them their parents i1 and i4. That
    // leaves i3 and i2, which no return names.
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(pill->isSelected());
    // Every return goes, and every invoice with a return; a return without parent hides only itself.
    ASSERT_EVENTUALLY(cardIds() == (QStringList{"i3", "i2"}));
    // The counts come from all the records delivered, not from those shown; counted over the
    // visible ones, i1 would drop to 0 once its returns are hidden.
    EXPECT_EQ(screen->returnCounts().value("i1"), 2);

    // The pill is looked up again by name, so the second click does not depend on the first widget
    // still being there.
    QTest::mouseClick(screen->findChild<FilterPillChip *>("purchaseHistoryHideReturned"), Qt::LeftButton);
    ASSERT_EVENTUALLY(cardIds().size() == 8);
}

TEST_F(PurchaseHistoryScreenTest, PagesOfThirtyAndANewInvoiceReloadsFromTheFirstPage)
{
    // Days run from 1 to 28 and then start over, so o00 and o28 fall on the same day. The index
    // appended to the fraction keeps their times different and the order definite.
    for (int i = 0; i < 45; ++i)
        order({QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("SI-%1").arg(i), QVariant(), "purchase",
               {}, QStringLiteral("2026-02-%1T10:00:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')) + QString::number(i)});
    open();
    QTest::qWait(20); // the reset of the pages the feed's delivery queued over the newest page has run
    ASSERT_EVENTUALLY(screen->list() && screen->list()->items().size() == 30);
    // The arguments are an offset and a page size: of 45 records, 15 are left after the first 30,
    // and an offset of 45 gives an empty page.
    EXPECT_EQ(screen->_fetchPage(30, 30).size(), 15);
    EXPECT_TRUE(screen->_fetchPage(45, 30).isEmpty());
    QScrollBar *bar = screen->list()->scrollArea()->verticalScrollBar();
    // Reaching the bottom is what makes the list ask for its next page.
    bar->setValue(bar->maximum());
    ASSERT_EVENTUALLY(screen->list()->items().size() == 45);
    EXPECT_FALSE(screen->list()->hasMore());

    // A delivery with the same count keeps the cards; a new invoice reloads from the first page.
    const int generation = screen->list()->generation();
    // Changes a record but not the number of records, so the feed delivers again with 45.
    exec("UPDATE order_requests SET total = '99' WHERE id = 'o00'");
    // There is nothing to wait for when nothing should happen, so a fixed time is given in which a
    // reload would show.
    QTest::qWait(100);
    EXPECT_EQ(screen->list()->generation(), generation);
    order({"new", "SI-NEW", QVariant(), "purchase", {}, "2026-04-01T10:00:00.000"});
    // A changed generation means the list was restarted; it is back at 30 items although all 45
    // had been loaded before.
    ASSERT_EVENTUALLY(screen->list()->generation() != generation && screen->list()->items().size() == 30);
    EXPECT_EQ(cardIds().first(), "new");
}

TEST_F(PurchaseHistoryScreenTest, TheNewestPageComesFirstAndASearchTypedMeanwhileFindsEveryInvoiceOnceTheFeedComes)
{
    // The minute is the index, so o44 is the newest record and the first page runs from o44 down
    // to o15.
    for (int i = 0; i < 45; ++i)
        order({QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("SI-%1").arg(i), QVariant(), "purchase",
               {}, QStringLiteral("2026-02-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0'))});
    // Built without open(), which returns only after the feed has delivered; the first page has to
    // be seen on its own here.
    screen = std::make_unique<PurchasingInvoicementHistoryScreen>(PurchasingInvoicementHistoryScreen::Args{});
    screen->resize(1280, 720);
    screen->show();
    ASSERT_EVENTUALLY(cardIds().size() == 30);
    EXPECT_EQ(cardIds().first(), "o44");
    EXPECT_EQ(cardIds().last(), "o15");
    // The full delivery must not disturb the cards on screen, but it has to make the list know
    // that more records follow.
    ASSERT_EVENTUALLY(screen->delivered() && screen->list() && screen->list()->hasMore());
    EXPECT_EQ(cardIds().first(), "o44");
    EXPECT_EQ(screen->_fetchPage(30, 30).size(), 15);

    // Typed before the feed has come: the search runs over the newest page, then over every invoice.
    screen.reset();
    screen = std::make_unique<PurchasingInvoicementHistoryScreen>(PurchasingInvoicementHistoryScreen::Args{});
    screen->resize(1280, 720);
    screen->show();
    // The text goes in straight after show(), with no wait for the feed. Invoice SI-7 is o07,
    // which lies outside the newest page of o44 to o15, so it can only turn up once every invoice
    // is searched.
    screen->_searchController->setText(QStringLiteral("SI-7"));
    ASSERT_EVENTUALLY(screen->delivered() && cardIds() == QStringList{QStringLiteral("o07")});
    // The delivery must leave what the user has typed in the field.
    EXPECT_EQ(screen->_searchController->text(), "SI-7");
}

TEST_F(PurchaseHistoryScreenTest, AListThatStartsWithTheCardsShownKeepsThemAndLoadsTheRestOnScroll)
{
    for (int i = 0; i < 45; ++i)
        order({QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("SI-%1").arg(i), QVariant(), "purchase",
               {}, QStringLiteral("2026-02-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0'))});
    open();
    QTest::qWait(20);
    ASSERT_EVENTUALLY(screen->list() && screen->list()->items().size() == 30);
    // A copy of the real feed, handed back to the screen below in altered forms, which lets the
    // test choose each delivery exactly.
    const QList<PurchasingOrderRequestModel> feed = screen->deliveredOrders();
    const int generation = screen->list()->generation();
    // A QPointer turns null when its widget is deleted, so it can tell a kept card from a new one
    // with the same id.
    QPointer<QWidget> first = card("o44");
    ASSERT_TRUE(first);

    // The whole feed over its newest page: the same records first, more after them.
    screen->_onDelivered(feed.mid(0, 30));
    QTest::qWait(20);
    EXPECT_EQ(screen->list()->generation(), generation);
    // The count grows from 30 to 45, yet the generation stays the same, because the records
    // already shown are an unchanged start of the new list.
    screen->_onDelivered(feed);
    QTest::qWait(20);
    EXPECT_EQ(screen->list()->generation(), generation);
    EXPECT_TRUE(first);
    // The extra 15 records are known but get no cards until the list is scrolled.
    EXPECT_EQ(cardIds().size(), 30);
    QScrollBar *bar = screen->list()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_EVENTUALLY(screen->list()->items().size() == 45 && cardIds().size() == 45);
    EXPECT_EQ(cardIds().last(), "o00");

    // A first card that changed is made again, from the first page.
    QList<PurchasingOrderRequestModel> changed = feed;
    // Index 0 is o44, the newest record and so the first card. The oldest record is removed too,
    // which leaves 44, a different count from the delivery before.
    changed[0].total = 1;
    changed.removeLast();
    screen->_onDelivered(changed);
    ASSERT_EVENTUALLY(screen->list()->generation() != generation && screen->list()->items().size() == 30);
    EXPECT_EQ(card("o44")->findChild<QLabel *>("orderCardTotal")->text(), "1.00");
}

TEST_F(PurchaseHistoryScreenTest, TheItemSearchRunsOnceAfterTypingAndDropsStaleResults)
{
    seedSmall();
    // The longer delay leaves room for several keystrokes to fall within one waiting period.
    open(60);
    ASSERT_EVENTUALLY(cardIds().size() == 6);
    // One character: the item search is not started.
    type("a");
    // Well over the delay of 60 ms, so a search wrongly started for one character would have shown
    // by now.
    QTest::qWait(150);
    EXPECT_EQ(screen->_itemSearchGeneration, 1); // the unsearchable term only invalidates
    type("am");
    // Follows "am" within the delay and replaces it, so the two changes raise the generation by
    // just one, from 1 to 2.
    type("amo");
    ASSERT_EVENTUALLY(screen->_itemMatchTerm == "amo");
    EXPECT_EQ(screen->_itemSearchGeneration, 2);
    // The term matches the product "Amoxil 500", which is on the single line of i2; no invoice
    // number or supplier contains it.
    EXPECT_EQ(screen->_itemMatchIds, (QSet<QString>{"i2"}));
    ASSERT_EVENTUALLY(cardIds() == QStringList{"i2"});

    // A search whose term is no longer the text is dropped; so is one overtaken while it runs.
    startDetached(screen->_runItemSearch("amox"), screen.get());
    // The generation goes up when a search starts, so this shows that it did run. Its result is
    // still thrown away, because the field says "amo" and not "amox".
    ASSERT_EVENTUALLY(screen->_itemSearchGeneration == 3);
    QTest::qWait(100);
    EXPECT_EQ(screen->_itemMatchTerm, "amo");
    type("Amoxil");
    // This search starts with a term that equals the text, so it is valid at first; the next
    // change makes it stale while it may still be running.
    startDetached(screen->_runItemSearch("Amoxil"), screen.get());
    type("zz");
    QTest::qWait(200);
    // Two end states are fine, the old match cleared or the new search finished without hits. What
    // must not appear is "Amoxil" with i2.
    EXPECT_TRUE(screen->_itemMatchTerm.isEmpty() || screen->_itemMatchTerm == "zz");
    EXPECT_TRUE(screen->_itemMatchIds.isEmpty());
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("purchaseHistoryEmpty") != nullptr);
}

TEST_F(PurchaseHistoryScreenTest, DatesAndTheEmptyList)
{
    // Month, day, hour and minute are padded to two digits, but the year is not padded to four:
    // 987 stays "987". A missing date gives "--".
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), "2026-03-07 09:05");
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(std::nullopt), "--");
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "987-01-02 00:00");
    // Nothing was seeded, so the feed delivers an empty list, and that alone has to bring up the
    // empty state.
    open();
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("purchaseHistoryEmpty") != nullptr);
}

TEST_F(PurchaseHistoryScreenTest, ReorderAndReturnHandTheirTabsToTheOpenerOrWarn)
{
    seedSmall();
    std::optional<PurchaseDraftSlot> reordered, returned;
    PurchasingInvoicementHistoryScreen::Args args;
    // The screen only awaits the callback with the finished draft; these just keep a copy, so no
    // tab or editor is needed.
    args.onOpenReorderDraft = [&](PurchaseDraftSlot slot) -> QCoro::Task<void> {
        reordered = slot;
        co_return;
    };
    args.onOpenReturnDraft = [&](PurchaseDraftSlot slot) -> QCoro::Task<void> {
        returned = slot;
        co_return;
    };
    AppSnackBar::setDefaultHost(nullptr);
    screen = std::make_unique<PurchasingInvoicementHistoryScreen>(args);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_EVENTUALLY(cardIds().size() == 6);
    // Invoice i2 is the one with a line, so it gives a draft with a single item. The same invoice
    // is then used for the return, where the parent id is the difference.
    card("i2")->findChild<QPushButton *>("orderCardReorder")->click();
    ASSERT_EVENTUALLY(reordered.has_value());
    EXPECT_EQ(reordered->items.size(), 1);
    EXPECT_FALSE(reordered->header.parentOrderRequestId);
    card("i2")->findChild<QPushButton *>("orderCardReturn")->click();
    ASSERT_EVENTUALLY(returned.has_value());
    EXPECT_EQ(returned->header.parentOrderRequestId, "i2");
    // An invoice without lines: the warning, nothing opened.
    reordered.reset();
    // The earlier draft is cleared first, so an empty value afterwards belongs to this click.
    // Since i1 has no lines, there is no draft to hand over.
    card("i1")->findChild<QPushButton *>("orderCardReorder")->click();
    ASSERT_EVENTUALLY(AppSnackBar::currentKey().value_or("").contains(QStringLiteral(u"لا توجد أصناف في هذه الفاتورة")));
    EXPECT_FALSE(reordered.has_value());
    EXPECT_EQ(ModalLayer::topmost(screen.get()), nullptr); // the loading dialog is gone
}

namespace {
// The colour seen when ink is painted over an opaque ground at the given opacity, worked out per
// channel. Ground 255 and ink 7 at 0.06 give 255 - 14.88, rounded to 240.
QColor over(const QColor &ground, const QColor &ink, double alpha)
{
    const auto mix = [alpha](int g, int i) { return int(std::lround(g + (i - g) * alpha)); };
    return QColor(mix(ground.red(), ink.red()), mix(ground.green(), ink.green()), mix(ground.blue(), ink.blue()));
}
// Sum of the channel differences, from 0 for equal colours to 765 for black against white. The
// small limits below leave room for rounding in the painting.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
} // namespace

// The cards carry no style sheet of their own (each would be parsed and polished as the card is
// made): their look comes from the screen by their names and kind, and paints as it did, in every
// language and both directions.
TEST_F(PurchaseHistoryScreenTest, CardsPaintTheirKindsColoursWithoutAStyleSheetOfTheirOwn)
{
    seedSmall();
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const AppLanguage language = activeLanguage();
    // A scope guard, because a failed assertion returns from the middle of the loop and the
    // language and direction are global to the process. It has to be a named variable; a temporary
    // would restore them at once.
    const auto restore = qScopeGuard([&] {
        activeLanguageObs().set(language);
        QGuiApplication::setLayoutDirection(direction);
    });
    const QColor green = QColor::fromRgba(0xFF07BD74), blue = QColor::fromRgba(0xFF0277BF), orange = QColor::fromRgba(0xFFF97316);
    const QColor primary = ThemeManager::currentPrimary();
    for (const AppLanguage l : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        SCOPED_TRACE(int(l));
        // Set before the screen is built, so the cards are made in this language and direction
        // from the start.
        useLanguageAndDirection(l);
        open();
        screen->resize(1280, 1800); // every card in view
        ASSERT_EVENTUALLY(cardIds().size() == 6);
        QTest::qWait(20);
        // All pixels are read from this one picture, so the colours compared belong to the same
        // moment.
        const QImage shot = screen->grab().toImage();
        // Maps a point of the widget to the screen's coordinates and uses it unscaled as an image
        // position, which takes one image pixel per widget unit.
        const auto pixel = [&](QWidget *w, QPoint p) { return QColor(shot.pixel(w->mapTo(screen.get(), p))); };
        const auto frameOf = [&](const QString &id) { return card(id)->findChild<QFrame *>("purchaseOrderCard"); };
        for (const QString &id : {QStringLiteral("i1"), QStringLiteral("r1")}) {
            QWidget *frame = frameOf(id);
            ASSERT_TRUE(frame);
            EXPECT_TRUE(frame->styleSheet().isEmpty());
            // The children are checked too, since a label or button with its own sheet would be
            // parsed per card just the same.
            for (QWidget *part : frame->findChildren<QWidget *>())
                EXPECT_TRUE(part->styleSheet().isEmpty()) << part->objectName().toStdString();
        }
        // The fills, in the card's top margin: a purchase white, a return tinted green over the list.
        QFrame *purchase = frameOf("i1"), *ret = frameOf("r1");
        QWidget *entry = card("r1")->parentWidget(); // the card and the gap below it
        // Two pixels above the entry's bottom edge lies the gap and not the card, so this is the
        // list's own background.
        const QColor list = pixel(entry, QPoint(entry->width() / 2, entry->height() - 2));
        // Four pixels down is inside the border but still above the card's contents.
        const QColor purchaseFill = pixel(purchase, QPoint(purchase->width() / 2, 4));
        const QColor returnFill = pixel(ret, QPoint(ret->width() / 2, 4));
        EXPECT_LT(distance(purchaseFill, ColorsManager::white()), 4) << purchaseFill.name().toStdString();
        // The expected tint is mixed from the background measured above, so the check does not
        // depend on a fixed list colour.
        EXPECT_LT(distance(returnFill, over(list, green, 0.06)), 6) << returnFill.name().toStdString();
        // Row 0 of the frame is its border line, not its fill.
        EXPECT_LT(distance(pixel(purchase, QPoint(purchase->width() / 2, 0)), ColorsManager::grayLight300()), 6);
        // The kind's pill on each, the returned badge, the outlined actions by their colours.
        const auto padding = [&](QWidget *w) { return pixel(w, QPoint(4, w->height() / 2)); };
        // Four pixels in from the left at half height is padding, clear of the text. The pills are
        // translucent, so their expected colour is mixed over the fill of the card they sit on.
        EXPECT_LT(distance(padding(purchase->findChild<QLabel *>("orderCardKind")), over(purchaseFill, primary, 0.12)), 6);
        EXPECT_LT(distance(padding(ret->findChild<QLabel *>("orderCardKind")), over(returnFill, green, 0.12)), 6);
        // The badge is there because i1 has two returns in the seeded data.
        EXPECT_LT(distance(padding(purchase->findChild<QLabel *>("orderCardReturnedBadge")), over(purchaseFill, orange, 0.15)), 6);
        const auto border = [&](const char *name) {
            auto *button = purchase->findChild<QPushButton *>(name);
            // The middle of the top row lies on the outline and away from the rounded corners. The
            // limit for these is wider, 40, as a thin line may be blended with what is next to it.
            return pixel(button, QPoint(button->width() / 2, 0));
        };
        EXPECT_LT(distance(border("orderCardReorder"), primary), 40) << border("orderCardReorder").name().toStdString();
        EXPECT_LT(distance(border("orderCardReturn"), green), 40);
        EXPECT_LT(distance(border("orderCardConvert"), blue), 40);
        // This screen goes before the next language is set, so each round starts with no cards
        // left from the one before.
        screen.reset();
        QCoreApplication::processEvents();
    }
}
