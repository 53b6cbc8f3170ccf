/*
 * Checks the searchable card list of a report: which items a query matches, how many of them are
 * shown, and when their widgets are made. A query narrows the items to a list of indexes, a count
 * that grows by thirty limits how many of those are shown, and the cards are then made ten a turn
 * of the event loop. More are asked for by scrolling, by the footer or by requestMore(), and come
 * after a delay, so the tests wait on loadPending() or filling() before they count. Cards may come
 * ready made or from a callback, and widgets already made are filled anew when the query changes.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/report_card_list.h"
#include "views/sync/first_sync_gate.h"

#include "services/sync/power_sync_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// The arguments go from the most used to the least, so most tests name only the first. The tap
// action, the accent colour and the builder keep their defaults; a test that needs one sets it on
// the result.
ReportCardData card(QString title, std::optional<QString> subtitle = std::nullopt, QList<ReportTextMap> fields = {},
                    QList<ReportTextMap> details = {})
{
    ReportCardData c;
    c.title = std::move(title);
    c.subtitle = std::move(subtitle);
    c.fields = std::move(fields);
    c.details = std::move(details);
    return c;
}

// The number stands both in the title and in the field's value, so a bare number finds a card
// through either, while "item 7" can match only the title. There are no subtitles, which keeps the
// expected matches easy to work out.
QList<ReportCardData> numbered(int n)
{
    QList<ReportCardData> out;
    for (int i = 0; i < n; ++i)
        out << card(QStringLiteral("Item %1").arg(i), std::nullopt, {{{"label", "Qty"}, {"value", QString::number(i)}}});
    return out;
}

// The result holds indexes into the given items in their own order, not copies of them. Detail
// rows and field labels carry words of their own here, so a match on either would show up as an
// unexpected index.
TEST(ReportCardMatchTest, MatchesTitlesSubtitlesAndFieldValuesOnly)
{
    // The last item's field has a label but no value; such a field must simply match nothing.
    const QList<ReportCardData> items{
        card("paracetamol", "Box of 20"),
        card("Ibuprofen", std::nullopt, {{{"label", "Barcode"}, {"value", "6291 AB"}}}),
        card("Vitamin C", "ab kit", {}, {{{"label", "Note"}, {"value", "xyz"}}}),
        card("Zinc", std::nullopt, {{{"label", "no value"}}}),
    };
    struct Case {
        QString query;
        QList<int> matches;
    };
    const QList<Case> cases{
        {"", {0, 1, 2, 3}},
        {"PARA", {0}},       // capitals find small letters
        {"box", {0}},        // the subtitle
        {"ab", {1, 2}},      // a field value and a subtitle
        {" ab", {1}},        // a leading blank matches only texts holding that blank
        {" para", {}},
        {"xyz", {}},         // detail rows are not searched
        {"barcode", {}},     // nor field labels
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportCardList::matching(items, c.query), c.matches) << c.query.toStdString();
}

TEST(ReportCardMatchTest, DetailRowsFollowTheColumnChoice)
{
    // The third row has no label, so no column choice can name it. It appears only when all rows
    // are shown, which the counts of 3 check.
    const ReportCardData c = card("x", std::nullopt, {}, {{{"label", "A"}, {"value", "1"}}, {{"label", "B"}, {"value", "2"}}, {{"value", "3"}}});
    EXPECT_EQ(ReportCardList::detailRows(c, {}).size(), 3);
    EXPECT_EQ(ReportCardList::detailRows(c, {"B"}), (QList<ReportTextMap>{{{"label", "B"}, {"value", "2"}}}));
    EXPECT_EQ(ReportCardList::detailRows(c, {"Z"}).size(), 3); // names none: every row
}

// Keeps the list and the scroll view around it that make() built last. A test that builds the list
// by itself sets these members too when it goes on to use the helpers.
class ReportCardListTest : public ReportKitTest {
protected:
    ReportScrollView *scroll = nullptr;
    ReportCardList *list = nullptr;
    // Builds the list inside a scroll view, places it and lets the event loop run, so the rest of
    // the first page is made by the time a test counts cards. The delay is the wait between asking
    // for a page and getting it; it is kept short here, yet long enough for several events to fall
    // inside it.
    ReportCardList *make(QList<ReportCardData> items, QStringList selected = {}, int delay = 40,
                         std::optional<ReportCardList::CardSource> source = std::nullopt)
    {
        ReportCardList::Args a;
        a.items = std::move(items);
        a.source = std::move(source);
        a.selectedColumns = std::move(selected);
        auto *header = new QLabel("Header");
        header->setObjectName("testHeader");
        a.header = header;
        list = new ReportCardList(a, delay);
        scroll = place(new ReportScrollView(list));
        turns();
        return list;
    }
    // A scroll bar reports a change only when its value really changes, so a second call at the
    // same maximum sends the list nothing.
    void scrollToEnd()
    {
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    // The text is read through the label itself, so the list must have been placed in the window
    // before this is called.
    QString countText() const { return find<QLabel>("reportCardCount")->text(); }
};

// The labels of the stock reports' cards (Current Item Report, Reorder Point) in the three languages:
// each shown whole at the desktop sizes, its colon too, never cut with room to spare.
TEST_F(ReportCardListTest, CardFieldLabelsShowWholeAtTheDesktopSizesInEveryLanguage)
{
    const QList<std::pair<AppLanguage, QStringList>> languages{
        {AppLanguage::English, {"Quantity", "Cost Price", "Public Price", "Item Value", "Reorder Point", "Current Quantity", "Status"}},
        {AppLanguage::Turkish,
         {"Miktar", QString::fromUtf8("Maliyet Fiyatı"), "Halk Fiyat", QString::fromUtf8("Ürün Değeri"),
          QString::fromUtf8("Yeniden Sipariş Noktası"), "Mevcut Miktar", "Durum"}},
        {AppLanguage::Arabic,
         {QString::fromUtf8("الكمية"), QString::fromUtf8("سعر التكلفة"), QString::fromUtf8("سعر الجمهور"),
          QString::fromUtf8("قيمة الصنف"), QString::fromUtf8("حد الطلب"), QString::fromUtf8("الكمية الحالية"),
          QString::fromUtf8("الحالة")}},
    };
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)}) {
        for (const auto &[language, labels] : languages) {
            // The language is set before the cards are built, so their texts are laid out in it,
            // and the scope lasts until the end of the round.
            LanguageScope scope{language};
            showAt(size.width(), size.height());
            QList<ReportTextMap> fields;
            QStringList whole;
            for (const QString &label : labels) {
                fields << ReportTextMap{{"label", label}, {"value", "1,250.00"}};
                // A label is shown with a colon and a blank after it. Comparing with the full text
                // shows at once when a letter or the colon was cut off.
                whole << label + ": ";
            }
            make({card("Paracetamol 500", std::nullopt, fields)});
            QWidget *shown = find("reportCardFields");
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->property("shownLabels").toStringList(), whole) << size.width() << " " << int(language);
            // The next round looks the fields up by name in the same window, so this round's
            // widgets have to be gone first. The pointers are cleared with them.
            delete scroll;
            scroll = nullptr;
            list = nullptr;
        }
    }
}

TEST_F(ReportCardListTest, PagesThirtyAtATimeAsThePageNearsItsEnd)
{
    // 75 items make two full pages and a short one: 30, then 60, then 75.
    make(numbered(75));
    EXPECT_EQ(list->followedScrollArea(), scroll);
    EXPECT_EQ(list->builtCards(), 30);
    EXPECT_TRUE(find("reportCardFooter")->isVisible());
    EXPECT_EQ(countText(), "75 Results");
    EXPECT_TRUE(find("testHeader")->isVisible());

    // Several scroll events inside the delay add one page.
    scrollToEnd();
    // The scroll event marks the load as pending at once; the cards follow only after the delay.
    EXPECT_TRUE(list->loadPending());
    // Moving 10 back from the end gives the next scrollToEnd() a real change to report. Without it
    // the bar would already stand at its maximum and no further event would reach the list.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() - 10);
    scrollToEnd();
    ASSERT_EVENTUALLY(!list->loadPending());
    EXPECT_EQ(list->shownCount(), 60);
    EXPECT_EQ(list->builtCards(), 60);
    // The new cards have to be laid out first, since only then does the bar's maximum stand for
    // the longer page.
    turns();
    scrollToEnd();
    ASSERT_EVENTUALLY(list->shownCount() == 75);
    turns();
    EXPECT_FALSE(find("reportCardFooter")->isVisible());
    // With all 75 shown there is nothing left to ask for, so reaching the end no longer starts a
    // load.
    scrollToEnd();
    EXPECT_FALSE(list->loadPending());
}

TEST_F(ReportCardListTest, CardsAreMadeTenATurnAndAPageLoadsUntilItsLastCard)
{
    ReportCardList::Args a;
    a.items = numbered(75);
    list = new ReportCardList(a, 10);
    // The first ten at once, the rest of the first page over the next turns.
    EXPECT_EQ(list->builtCards(), ReportCardList::kCardsPerTurn);
    EXPECT_TRUE(list->filling());
    // Filling the first page is not a load: the two flags are kept apart, and a load is pending
    // only after more was asked for.
    EXPECT_FALSE(list->loadPending());
    scroll = place(new ReportScrollView(list));
    ASSERT_EVENTUALLY(!list->filling());
    EXPECT_EQ(list->builtCards(), 30);
    EXPECT_EQ(window.findChildren<_ReportCard *>().size(), 30);

    // A page asked for counts as loading until its last card is made.
    list->requestMore();
    ASSERT_EVENTUALLY(list->builtCards() > 30);
    // Waiting for more than 30 may end with the page complete or in the middle of it. In the
    // second case the load must still count as pending.
    EXPECT_TRUE(list->builtCards() == 60 || list->loadPending());
    ASSERT_EVENTUALLY(!list->loadPending());
    EXPECT_EQ(list->builtCards(), 60);
    EXPECT_FALSE(list->filling());

    // A search shows its matches, the first ten at once.
    list->searchBox()->setText("item");
    EXPECT_EQ(list->builtCards(), 30); // the cards made stay, filled anew
    list->searchBox()->setText("item 7");
    // "item 7" is found in "Item 7" and in "Item 70" to "Item 74", the last title being 74. Six
    // matches are fewer than the ten made at once, so nothing is left to fill.
    EXPECT_EQ(list->matches(), (QList<int>{7, 70, 71, 72, 73, 74}));
    EXPECT_EQ(list->builtCards(), 6);
    EXPECT_FALSE(list->filling());
}

// Whether the list can be seen counts twice: when more is asked for, and again when the delay
// ends. The three parts take the list hidden in between, hidden from the start, and shown again.
TEST_F(ReportCardListTest, ALoadAskedWhileTheListIsOffScreenAddsNothing)
{
    make(numbered(75));
    // Hidden before its delay ends: only the flag is cleared.
    list->requestMore();
    EXPECT_TRUE(list->loadPending());
    scroll->hide();
    ASSERT_EVENTUALLY(!list->loadPending());
    EXPECT_EQ(list->shownCount(), 30);
    // Off screen: nothing is asked for.
    list->requestMore();
    EXPECT_FALSE(list->loadPending());
    scroll->show();
    list->requestMore();
    ASSERT_EVENTUALLY(!list->loadPending());
    EXPECT_EQ(list->shownCount(), 60);
}

TEST_F(ReportCardListTest, SearchResetsTheCountAndTheClearButtonKeepsIt)
{
    make(numbered(120));
    // Each request has to finish before the next is made, because requests inside one delay add a
    // single page. Two of them take the count from 30 to 90.
    for (int i = 0; i < 2; ++i) {
        list->requestMore();
        ASSERT_EVENTUALLY(!list->loadPending());
    }
    EXPECT_EQ(list->shownCount(), 90);
    QTest::keyClicks(list->searchBox(), "it");
    EXPECT_EQ(list->shownCount(), 30);
    // At most 30 rather than exactly 30, as the cards may still be on their way over the next
    // turns.
    EXPECT_LE(list->builtCards(), 30);
    EXPECT_EQ(countText(), "120 Results");
    list->requestMore();
    ASSERT_EVENTUALLY(!list->loadPending());
    EXPECT_EQ(list->shownCount(), 60);
    auto *clear = find<QToolButton>("reportCardSearchClear");
    ASSERT_TRUE(clear->isVisible());
    // Clearing through the button empties the query but leaves the 60 shown, while typing above
    // took the count back to 30.
    clear->click();
    EXPECT_EQ(list->query(), "");
    EXPECT_EQ(list->shownCount(), 60);
    EXPECT_FALSE(clear->isVisible());

    // New data from the screen keeps the query and the count.
    QTest::keyClicks(list->searchBox(), "item 1");
    ReportCardList::Args again;
    again.items = numbered(200);
    list->setArgs(again);
    EXPECT_EQ(list->query(), "item 1");
    EXPECT_EQ(list->matches().size(), 111); // 1, 10–19, 100–199
}

TEST_F(ReportCardListTest, TheFooterLoadsMoreWithoutAScrollView)
{
    ReportCardList::Args a;
    a.items = numbered(40);
    // Placed straight into the window, the list has no scroll area to follow, so the footer's
    // click is the only way to the last 10 cards.
    list = place(new ReportCardList(a, 10));
    EXPECT_EQ(list->followedScrollArea(), nullptr);
    auto *footer = find("reportCardFooter");
    QTest::mouseClick(footer, Qt::LeftButton, {}, footer->rect().center());
    ASSERT_EVENTUALLY(list->builtCards() == 40);
    // Moved into a scroll view, the list follows it.
    auto *view = place(new ReportScrollView(new QWidget));
    // The list looks for its scroll area again when its parent changes, not just when it is made.
    list->setParent(view->widget());
    EXPECT_EQ(list->followedScrollArea(), view);
}

TEST_F(ReportCardListTest, NoMatchShowsZeroResultsAndTheEmptyState)
{
    make(numbered(3));
    QTest::keyClicks(list->searchBox(), "zzz");
    EXPECT_EQ(countText(), "0 Results");
    EXPECT_TRUE(find("reportCardEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("reportCardEmptyText")->text(), "No items found");
    EXPECT_FALSE(find("reportCardFooter")->isVisible());
}

TEST_F(ReportCardListTest, BeforeTheFirstSyncTheSyncPanelStandsForTheEmptyState)
{
    // This notifier is shared by the whole process. It is set before the list is built and put
    // back at the end, so later tests find the plain empty state again.
    PowerSyncManager::isInitializedNotifier().set(true);
    make({});
    auto *gate = list->findChild<FirstSyncGate *>();
    ASSERT_TRUE(gate);
    EXPECT_FALSE(gate->showsChild());
    EXPECT_TRUE(gate->findChild<QWidget *>("_SyncPanel"));
    PowerSyncManager::isInitializedNotifier().set(false);
}

TEST_F(ReportCardListTest, ATapOpensTheDetailsOrTheCardsOwnAction)
{
    int tapped = 0;
    QList<ReportCardData> items{card("alpha", std::nullopt, {}, {{{"label", "A"}, {"value", "1"}}, {{"label", "B"}, {"value", "2"}}}),
                                card("beta")};
    // A card with an action of its own runs it in place of the details sheet, and the action is
    // handed a widget to work from.
    items[1].onTap = [&tapped](QWidget *context) {
        EXPECT_TRUE(context);
        ++tapped;
    };
    make(items, {"Q"});
    auto cards = window.findChildren<_ReportCard *>();
    ASSERT_EQ(cards.size(), 2);
    // The card with its own action is tapped first, while no sheet has been opened yet, so the
    // check for its absence means something.
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, cards[1]->rect().center());
    EXPECT_EQ(tapped, 1);
    // A sheet opened by mistake would need the event loop to appear, so it gets that chance before
    // its absence is checked.
    turns();
    EXPECT_FALSE(find("reportDetailSheet"));
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->rect().center());
    ASSERT_EVENTUALLY(find("reportDetailSheet"));
    EXPECT_EQ(find("reportDetailSheet")->findChildren<QWidget *>("reportDetailRow").size(), 2); // "Q" names none of them
    EXPECT_EQ(find<QLabel>("reportDetailTitle")->text(), "alpha");
    EXPECT_EQ(find("reportCardAvatar")->accessibleName(), "A");
}

TEST_F(ReportCardListTest, ACardSourceMakesTheShownCardsAndSearchesEveryCardOnce)
{
    const QList<ReportCardData> all = numbered(5000);
    QList<int> made;
    ReportCardList::CardSource source;
    source.count = int(all.size());
    // Notes each index asked for, so the tests can tell how many cards were made and not only
    // which ones are shown.
    source.card = [&](int i) {
        made << i;
        return all.at(i);
    };
    make({}, {}, 40, source);
    // Nothing but the first page is made until a search.
    EXPECT_EQ(made.size(), 30);
    EXPECT_EQ(countText(), "5000 Results");
    EXPECT_EQ(window.findChildren<_ReportCard *>().size(), 30);

    made.clear();
    find<QLineEdit>("reportCardSearch")->setText("item 4999");
    EXPECT_EQ(list->matches(), QList<int>{4999});
    EXPECT_EQ(made.size(), 5000 + 1); // every searched text once, then the one card shown
    made.clear();
    find<QLineEdit>("reportCardSearch")->setText("item 499");
    EXPECT_EQ(list->matches(), (QList<int>{499, 4990, 4991, 4992, 4993, 4994, 4995, 4996, 4997, 4998, 4999}));
    // 499 and 4990 to 4999 make eleven matches, all within the first page, so each of them is made
    // once for showing.
    EXPECT_EQ(made.size(), 11); // the texts stay; only the shown cards are made
    // matchQuery() answers for a query without typing it into the box and has to agree with the
    // plain rule. "QTY" is only a field label, so both come out empty.
    EXPECT_EQ(list->matchQuery("QTY"), ReportCardList::matching(all, "QTY"));

    // New data drop the searched texts of the old.
    made.clear();
    source.count = 3;
    ReportCardList::Args a;
    a.source = source;
    list->setArgs(a);
    // The query "item 499" outlives the new data, and none of the three remaining titles holds it.
    // Any index here would come from texts kept from the old data.
    EXPECT_EQ(list->matches(), QList<int>{});
    find<QLineEdit>("reportCardSearch")->clear();
    EXPECT_EQ(list->matches(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(countText(), "3 Results");
}

// What a card shows: its avatar, title, visible subtitle, fields, accent margin and height.
std::string shownBy(const _ReportCard *card)
{
    QStringList out;
    for (const QWidget *w : card->findChildren<QWidget *>()) {
        // isHidden() is asked and not isVisible(), because the card compared against is never put
        // on screen and its children would then all count as not visible.
        if (w->isHidden() || w->accessibleName().isEmpty())
            continue;
        out << w->objectName() + QLatin1Char('=') + w->accessibleName();
    }
    out << QStringLiteral("margin=%1").arg(card->layout()->contentsMargins().left())
        << QStringLiteral("height=%1").arg(card->sizeHint().height());
    return out.join(QStringLiteral(" | ")).toStdString();
}

// The cards of the window from the top down, as they are seen.
QList<_ReportCard *> cardsSeen(const QWidget &window)
{
    // Positions are read from the layout, so the event loop must have run since the last change;
    // otherwise cards not yet laid out would sort wrongly.
    QList<_ReportCard *> cards = window.findChildren<_ReportCard *>();
    std::sort(cards.begin(), cards.end(), [&window](const _ReportCard *a, const _ReportCard *b) {
        return a->mapTo(&window, QPoint()).y() < b->mapTo(&window, QPoint()).y();
    });
    return cards;
}

TEST_F(ReportCardListTest, AKeystrokeFillsTheCardsItHasAsNewCardsWouldShowThem)
{
    // Subtitles, accents and fields vary from card to card; item 13 draws its own content.
    QList<ReportCardData> items;
    // The periods 2, 3, 4 and 5 overlap in many ways, so a card filled anew often has to gain one
    // part and lose another. A third of the titles, 20 of 60, begin with "alpha", and the other 40
    // with "beta".
    for (int i = 0; i < 60; ++i) {
        ReportCardData c = card(QStringLiteral("%1 Item %2").arg(i % 3 == 0 ? "alpha" : "beta").arg(i),
                                i % 2 ? std::optional<QString>(QStringLiteral("code %1").arg(i)) : std::nullopt,
                                {{{"label", "Qty"}, {"value", QString::number(i)}}},
                                {{{"label", "Row"}, {"value", QString::number(i)}}});
        if (i % 4 == 0)
            c.accentColor = QColor(Qt::red);
        if (i % 5 == 0)
            c.fields.append({{"label", "Note"}, {"value", "wide"}, {"fullWidth", "true"}});
        items << c;
    }
    items[13].builder = [](QWidget *context) {
        auto *body = new QLabel("own content", context);
        body->setObjectName("builtBody");
        return body;
    };
    make(items);
    const QList<_ReportCard *> before = cardsSeen(window);
    ASSERT_EQ(before.size(), 30);
    // The guarded pointer turns null when its widget is deleted, which tells a card that was kept
    // from a new one in the same place.
    const QPointer<_ReportCard> firstMade = before.first();

    struct Step {
        QString query;
        int shown;
    };
    // Narrowing keeps the first cards and lets the others go; widening makes up the count anew.
    const QList<Step> steps{{"alpha", 20}, {"alpha item 1", 3}, {"1", 15}, {"beta", 30}, {"", 30}};
    for (const Step &step : steps) {
        list->searchBox()->setText(step.query);
        turns();
        const QList<_ReportCard *> cards = cardsSeen(window);
        ASSERT_EQ(cards.size(), step.shown) << step.query.toStdString();
        ASSERT_EQ(list->builtCards(), step.shown);
        for (int k = 0; k < step.shown; ++k) {
            const int item = list->matches().at(k);
            // The measure is a card made new for the same item and brought to the same size, so
            // whatever a refilled card still carries from its former item shows up as a
            // difference.
            _ReportCard fresh(items.at(item), {});
            fresh.resize(cards.at(k)->size());
            EXPECT_EQ(shownBy(cards.at(k)), shownBy(&fresh)) << step.query.toStdString() << " card " << k;
            // The content drawn by the builder must come with item 13 and leave again when that
            // widget is given another item.
            EXPECT_EQ(cards.at(k)->findChild<QWidget *>("builtBody") != nullptr, item == 13);
            EXPECT_TRUE(cards.at(k)->isVisible());
        }
    }
    // The first card, plain all along, is still the widget made first.
    ASSERT_TRUE(firstMade);
    EXPECT_EQ(cardsSeen(window).first(), firstMade.data());

    // A tap on a card filled anew opens its new item's details.
    list->searchBox()->setText("beta item 5");
    // The first match is item 5, "beta Item 5"; the tap goes to the topmost card, which held
    // another item before.
    turns();
    auto *first = cardsSeen(window).first();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_EVENTUALLY(find("reportDetailSheet"));
    EXPECT_EQ(find<QLabel>("reportDetailTitle")->text(), items.at(list->matches().first()).title);

    // New data with no query: the searched texts made meanwhile are the new data's.
    ReportCardList::Args again;
    again.items = numbered(100);
    // The query is cleared before the data changes, so the new search is the first to need the new
    // texts. The old 60 titles would give only 7, the new hundred give 7 and 70 to 79.
    list->searchBox()->clear();
    list->setArgs(again);
    list->searchBox()->setText("item 7");
    EXPECT_EQ(list->matches(), ReportCardList::matching(again.items, "item 7"));
}

} // namespace
