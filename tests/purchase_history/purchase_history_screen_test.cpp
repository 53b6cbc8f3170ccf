// The purchase invoice history through its widgets: the search, the item search, hiding returned
// invoices, the cards and paging.
#include "purchase_history_fixture.h"

#include "bindings/registry.h"
#include "core/utils/detach.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PurchaseHistoryScreenTest : public PurchaseHistoryDbTest {
protected:
    std::unique_ptr<PurchasingInvoicementHistoryScreen> screen;
    Registry registry;

    void SetUp() override
    {
        PurchaseHistoryDbTest::SetUp();
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        Registry::install(&registry);
    }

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
        if (!screen->list())
            return ids;
        for (AppTappable *tap : screen->list()->findChildren<AppTappable *>("purchaseOrderCardTap"))
            if (!tap->isHidden())
                ids << tap->property("orderId").toString();
        return ids;
    }
    QWidget *card(const QString &id) const
    {
        for (AppTappable *tap : screen->findChildren<AppTappable *>("purchaseOrderCardTap"))
            if (tap->property("orderId") == id)
                return tap;
        return nullptr;
    }
    void type(const QString &text) { screen->_searchController->setText(text); }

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
    struct Case {
        QString query;
        QStringList ids;
    };
    const QList<Case> cases{{"si-1", {"i1"}},        {"medlink", {"r3", "i2"}}, {"5.5", {"i2", "i1"}},
                            {"15.5", {"i2", "i1"}},  {"i3", {}},                {" RT-2 ", {"r2"}},
                            {"7.00", {"i3"}},        {"", {"r3", "r2", "r1", "i3", "i2", "i1"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        type(c.query);
        if (c.ids.isEmpty()) {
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
    order({"i4", "SI-400", "sup-2", "purchase", {}, "2026-03-07T10:00:00.000", "9"});
    order({"r4", "RT-4", "sup-2", "return", "i4", "2026-03-08T10:00:00.000", "9"});
    open();
    ASSERT_EVENTUALLY(cardIds().size() == 8);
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
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(pill->isSelected());
    // Every return goes, and every invoice with a return; a return without parent hides only itself.
    ASSERT_EVENTUALLY(cardIds() == (QStringList{"i3", "i2"}));
    EXPECT_EQ(screen->returnCounts().value("i1"), 2);

    QTest::mouseClick(screen->findChild<FilterPillChip *>("purchaseHistoryHideReturned"), Qt::LeftButton);
    ASSERT_EVENTUALLY(cardIds().size() == 8);
}

TEST_F(PurchaseHistoryScreenTest, PagesOfThirtyAndANewInvoiceReloadsFromTheFirstPage)
{
    for (int i = 0; i < 45; ++i)
        order({QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("SI-%1").arg(i), QVariant(), "purchase",
               {}, QStringLiteral("2026-02-%1T10:00:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')) + QString::number(i)});
    open();
    ASSERT_EVENTUALLY(screen->list() && screen->list()->items().size() == 30);
    EXPECT_EQ(screen->_fetchPage(30, 30).size(), 15);
    EXPECT_TRUE(screen->_fetchPage(45, 30).isEmpty());
    QScrollBar *bar = screen->list()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_EVENTUALLY(screen->list()->items().size() == 45);
    EXPECT_FALSE(screen->list()->hasMore());

    // A delivery with the same count keeps the cards; a new invoice reloads from the first page.
    const int generation = screen->list()->generation();
    exec("UPDATE order_requests SET total = '99' WHERE id = 'o00'");
    QTest::qWait(100);
    EXPECT_EQ(screen->list()->generation(), generation);
    order({"new", "SI-NEW", QVariant(), "purchase", {}, "2026-04-01T10:00:00.000"});
    ASSERT_EVENTUALLY(screen->list()->generation() != generation && screen->list()->items().size() == 30);
    EXPECT_EQ(cardIds().first(), "new");
}

TEST_F(PurchaseHistoryScreenTest, TheNewestPageComesFirstAndASearchTypedMeanwhileFindsEveryInvoiceOnceTheFeedComes)
{
    for (int i = 0; i < 45; ++i)
        order({QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("SI-%1").arg(i), QVariant(), "purchase",
               {}, QStringLiteral("2026-02-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0'))});
    screen = std::make_unique<PurchasingInvoicementHistoryScreen>(PurchasingInvoicementHistoryScreen::Args{});
    screen->resize(1280, 720);
    screen->show();
    ASSERT_EVENTUALLY(cardIds().size() == 30);
    EXPECT_EQ(cardIds().first(), "o44");
    EXPECT_EQ(cardIds().last(), "o15");
    ASSERT_EVENTUALLY(screen->delivered() && screen->list() && screen->list()->hasMore());
    EXPECT_EQ(cardIds().first(), "o44");
    EXPECT_EQ(screen->_fetchPage(30, 30).size(), 15);

    // Typed before the feed has come: the search runs over the newest page, then over every invoice.
    screen.reset();
    screen = std::make_unique<PurchasingInvoicementHistoryScreen>(PurchasingInvoicementHistoryScreen::Args{});
    screen->resize(1280, 720);
    screen->show();
    screen->_searchController->setText(QStringLiteral("SI-7"));
    ASSERT_EVENTUALLY(screen->delivered() && cardIds() == QStringList{QStringLiteral("o07")});
    EXPECT_EQ(screen->_searchController->text(), "SI-7");
}

TEST_F(PurchaseHistoryScreenTest, TheItemSearchRunsOnceAfterTypingAndDropsStaleResults)
{
    seedSmall();
    open(60);
    ASSERT_EVENTUALLY(cardIds().size() == 6);
    // One character: the item search is not started.
    type("a");
    QTest::qWait(150);
    EXPECT_EQ(screen->_itemSearchGeneration, 1); // the unsearchable term only invalidates
    type("am");
    type("amo");
    ASSERT_EVENTUALLY(screen->_itemMatchTerm == "amo");
    EXPECT_EQ(screen->_itemSearchGeneration, 2);
    EXPECT_EQ(screen->_itemMatchIds, (QSet<QString>{"i2"}));
    ASSERT_EVENTUALLY(cardIds() == QStringList{"i2"});

    // A search whose term is no longer the text is dropped; so is one overtaken while it runs.
    startDetached(screen->_runItemSearch("amox"), screen.get());
    ASSERT_EVENTUALLY(screen->_itemSearchGeneration == 3);
    QTest::qWait(100);
    EXPECT_EQ(screen->_itemMatchTerm, "amo");
    type("Amoxil");
    startDetached(screen->_runItemSearch("Amoxil"), screen.get());
    type("zz");
    QTest::qWait(200);
    EXPECT_TRUE(screen->_itemMatchTerm.isEmpty() || screen->_itemMatchTerm == "zz");
    EXPECT_TRUE(screen->_itemMatchIds.isEmpty());
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("purchaseHistoryEmpty") != nullptr);
}

TEST_F(PurchaseHistoryScreenTest, DatesAndTheEmptyList)
{
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), "2026-03-07 09:05");
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(std::nullopt), "--");
    EXPECT_EQ(PurchasingInvoicementHistoryScreen::_formatDate(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "987-01-02 00:00");
    open();
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("purchaseHistoryEmpty") != nullptr);
}

TEST_F(PurchaseHistoryScreenTest, ReorderAndReturnHandTheirTabsToTheOpenerOrWarn)
{
    seedSmall();
    std::optional<PurchaseDraftSlot> reordered, returned;
    PurchasingInvoicementHistoryScreen::Args args;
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
    card("i2")->findChild<QPushButton *>("orderCardReorder")->click();
    ASSERT_EVENTUALLY(reordered.has_value());
    EXPECT_EQ(reordered->items.size(), 1);
    EXPECT_FALSE(reordered->header.parentOrderRequestId);
    card("i2")->findChild<QPushButton *>("orderCardReturn")->click();
    ASSERT_EVENTUALLY(returned.has_value());
    EXPECT_EQ(returned->header.parentOrderRequestId, "i2");
    // An invoice without lines: the warning, nothing opened.
    reordered.reset();
    card("i1")->findChild<QPushButton *>("orderCardReorder")->click();
    ASSERT_EVENTUALLY(AppSnackBar::currentKey().value_or("").contains(QStringLiteral(u"لا توجد أصناف في هذه الفاتورة")));
    EXPECT_FALSE(reordered.has_value());
    EXPECT_EQ(ModalLayer::topmost(screen.get()), nullptr); // the loading dialog is gone
}
