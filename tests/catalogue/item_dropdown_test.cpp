/*
 * Drives the searchable dropdown with mouse and key events and checks the rows it shows, the
 * callbacks it makes and where its panel stands. The fixture puts one dropdown in a small host
 * inside a shown window and records callbacks in lists and a counter. A test changes the
 * dropdown's inputs by handing it a new set of arguments, and the refresh that follows is queued,
 * so events are processed before the rows are read. The search pause is ended by hand instead of
 * being waited out. Two plain tests cover the static narrowing and colour rules.
 */
#include "core/localization/app_language.h"
#include "core/utils/observable.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "support/eventually.h"
#include "views/categories/widgets/category_dropdown_manual.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Args = CategoryDropdownManual::Args;

class ItemDropdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto *layout = new QVBoxLayout(window.get());
        host = new QWidget(window.get());
        // The host is as large as the dropdown and the stretch below keeps it at the top, which
        // leaves room for the panel to hang under it.
        host->setFixedSize(400, 40);
        layout->addWidget(host);
        layout->addStretch();
        window->show();
    }
    void TearDown() override
    {
        // The window goes first and takes the dropdown with it, since the callbacks point into
        // this fixture. The language is global and is put back for the tests that follow.
        window.reset();
        activeLanguageObs().set(AppLanguage::Arabic);
    }
    // No search results are set here, so the dropdown narrows its own items. Setting them, even to
    // an empty list, switches it to search mode.
    Args base()
    {
        Args a;
        a.items = {"Panadol", "Paracetamol", "Brufen"};
        a.value = "Choose";
        a.hint = "Search";
        a.onChanged = [this](const QString &t) { changed << t; };
        a.onSearch = [this](const QString &t) { searched << t; };
        a.onSearchCleared = [this] { ++cleared; };
        return a;
    }
    // The host owns the dropdown, so a test need not delete it.
    CategoryDropdownManual *make(Args a)
    {
        auto *d = new CategoryDropdownManual(std::move(a), host);
        d->setGeometry(0, 0, 400, 40);
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    void openByTap(CategoryDropdownManual *d)
    {
        QTest::mouseClick(d->findChild<QWidget *>("dropdownBox"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Looks in the panel, not under the dropdown, because the panel hangs on an overlay of the
    // window. The panel must have been opened first.
    QLineEdit *field(CategoryDropdownManual *d) { return d->panel()->findChild<QLineEdit *>("dropdownSearchField"); }
    void clickRow(CategoryDropdownManual *d, int row)
    {
        auto *list = d->panel()->findChild<QListView *>("dropdownList");
        // The rectangle is in the viewport's coordinates, so the click goes there and not to the
        // list. The row counts among the rows now shown and has to be in view.
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, so it is no longer valid once the window is reset.
    QWidget *host = nullptr;
    QStringList changed, searched;
    int cleared = 0;
};

} // namespace

TEST(ItemDropdownNarrowing, FoldsTheQueryAndFallsBackInSearchMode)
{
    const QStringList items{QString::fromUtf8("أسبرين"), "Panadol", "Brufen"};
    const QHash<QString, QString> aliases{{"Brufen", "ibuprofen"}};
    // A blank query returns all items. Otherwise letter forms and case are folded, so a plain alef
    // finds the name written with a hamza, and an alias counts like the name: "ibupro" finds
    // Brufen. Without a match the list is empty, but in search mode, the last argument, the items
    // come back whole.
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, "  ", aliases, false), items);
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, QString::fromUtf8("اسبرين"), aliases, false),
              QStringList{QString::fromUtf8("أسبرين")});
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, "PANA", std::nullopt, false), QStringList{"Panadol"});
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, "ibupro", aliases, false), QStringList{"Brufen"});
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, "zzz", aliases, false), QStringList{});
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery(items, "zzz", aliases, true), items);
    EXPECT_EQ(CategoryDropdownManual::narrowByQuery({}, "zzz", aliases, true), QStringList{});
}

TEST(ItemDropdownHints, DotColourFollowsTheNumberInTheHint)
{
    // Above 5 is green, above 0 up to 5 is orange, and zero, a negative number or no number is
    // red. So "5.5" is green where "5" is still orange.
    const QColor green = QColor::fromRgba(0xFF07BD74), orange = QColor::fromRgba(0xFFF97316), red = QColor::fromRgba(0xFFF75555);
    const struct {
        const char *hint;
        QColor colour;
    } cases[] = {{"12 pieces", green}, {"5.5", green}, {"3 pieces", orange}, {"5", orange},
                 {"0", red},           {"-2 pieces", red}, {"no stock", red}};
    for (const auto &c : cases)
        EXPECT_EQ(CategoryDropdownManual::hintDotColor(QString::fromUtf8(c.hint)), c.colour) << c.hint;
}

TEST_F(ItemDropdownTest, OneCharacterNarrowsTheSecondSearchesAfterThePauseAndClearingCallsBackAtOnce)
{
    CategoryDropdownManual *d = make(base());
    openByTap(d);
    ASSERT_TRUE(d->isOpen());
    EXPECT_EQ(d->shownRows(), (QStringList{"Panadol", "Paracetamol", "Brufen"}));
    QTest::keyClicks(field(d), "p");
    EXPECT_EQ(d->shownRows(), (QStringList{"Panadol", "Paracetamol"}));
    // One character only narrows the items at hand; the second starts the timer for the caller's
    // search.
    EXPECT_FALSE(d->_debounceTimer().isActive());
    QTest::keyClicks(field(d), "ar");
    EXPECT_EQ(d->shownRows(), QStringList{"Paracetamol"});
    EXPECT_TRUE(d->_debounceTimer().isActive());
    EXPECT_EQ(d->_debounceTimer().interval(), 350);
    EXPECT_TRUE(searched.isEmpty());
    // Ends the 350 ms pause at once. The caller gets the whole text, "par", in one call.
    d->_fireDebounce();
    EXPECT_EQ(searched, QStringList{"par"});
    // Selecting everything first empties the field in one stroke, so the clearing is reported once
    // and no shorter text comes in between.
    field(d)->selectAll();
    QTest::keyClick(field(d), Qt::Key_Backspace);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(d->_debounceTimer().isActive());
}

TEST_F(ItemDropdownTest, SearchResultsShowEvenWhenTheyDoNotContainTheTextAndAnEmptyResultOffersToAdd)
{
    activeLanguageObs().set(AppLanguage::English);
    QStringList added;
    Args a = base();
    a.onAddNew = [&added](const QString &t) { added << t; };
    CategoryDropdownManual *d = make(a);
    openByTap(d);
    QTest::keyClicks(field(d), "zz");
    a.searchResults = QStringList{"Amoxil"};
    d->setArgs(a);
    // Read before the events run, because the new arguments only queue a refresh; exactly one must
    // follow.
    const int before = d->refreshCounter();
    QCoreApplication::processEvents();
    EXPECT_EQ(d->refreshCounter(), before + 1);
    EXPECT_EQ(d->shownRows(), QStringList{"Amoxil"});

    // An empty result list is an answer without rows, not the absence of a search, so the offer to
    // add appears.
    a.searchResults = QStringList{};
    d->setArgs(a);
    QCoreApplication::processEvents();
    auto *add = d->panel()->findChild<QPushButton *>("dropdownAddNew");
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isHidden());
    EXPECT_EQ(add->text(), "Add new item");
    EXPECT_EQ(d->panel()->findChild<QLabel *>("dropdownEmptyText")->text(), QString::fromUtf8("لا توجد نتائج للبحث"));
    // Hands over the typed text, not a row, and closes the panel.
    add->click();
    EXPECT_EQ(added, QStringList{"zz"});
    EXPECT_FALSE(d->isOpen());

    a.onAddNew = nullptr;
    d->setArgs(a);
    openByTap(d);
    EXPECT_TRUE(d->panel()->findChild<QPushButton *>("dropdownAddNew")->isHidden());
}

TEST_F(ItemDropdownTest, PickingOutsideSearchKeepsTheTextInSearchModeClearsIt)
{
    CategoryDropdownManual *d = make(base());
    openByTap(d);
    QTest::keyClicks(field(d), "pa");
    // The row is counted after narrowing by "pa", which leaves Panadol first and drops Brufen.
    clickRow(d, 0);
    EXPECT_EQ(changed, QStringList{"Panadol"});
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->currentValue(), "Panadol");
    EXPECT_EQ(cleared, 0);
    openByTap(d);
    EXPECT_EQ(field(d)->text(), "pa");
    EXPECT_EQ(d->shownRows(), (QStringList{"Panadol", "Paracetamol"}));

    Args a = base();
    // Results put the open panel into search mode. A pick there empties the field and reports the
    // clearing, which the pick before did not.
    a.searchResults = QStringList{"Panadol Extra"};
    d->setArgs(a);
    QCoreApplication::processEvents();
    clickRow(d, 0);
    EXPECT_EQ(changed.last(), "Panadol Extra");
    EXPECT_EQ(cleared, 1);
    openByTap(d);
    EXPECT_TRUE(field(d)->text().isEmpty());
}

TEST_F(ItemDropdownTest, PagingStartsNearTheEndOnlyWhenMoreCanCome)
{
    int loads = 0;
    Args a = base();
    a.items.clear();
    // Enough rows to make the list scroll; with a few there would be no distance to the end to
    // measure.
    for (int i = 0; i < 200; ++i)
        a.items << QStringLiteral("Item %1").arg(i);
    a.hasMore = true;
    a.onLoadMore = [&loads] { ++loads; };
    CategoryDropdownManual *d = make(a);
    openByTap(d);
    QScrollBar *bar = d->panel()->findChild<QListView *>("dropdownList")->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(loads, 0);
    // Halfway down asks for nothing, and 100 short of the end asks once. While a load is marked as
    // running, even the very end does not ask again.
    bar->setValue(bar->maximum() - 100);
    EXPECT_EQ(loads, 1);
    a.loadingMore = true;
    d->setArgs(a);
    bar->setValue(bar->maximum());
    EXPECT_EQ(loads, 1);
}

TEST_F(ItemDropdownTest, OpenAndCloseSignalsAndDisposalOfAnOpenPanel)
{
    // The arguments hold plain pointers to these signals, so they must outlive the dropdown, which
    // is deleted further down.
    Observable<int> openSignal{0}, closeSignal{0};
    Args a = base();
    a.openSignal = &openSignal;
    a.closeSignal = &closeSignal;
    CategoryDropdownManual *d = make(a);
    // A close signal to a closed dropdown does nothing, so no clearing is reported.
    closeSignal.set(1);
    EXPECT_EQ(cleared, 0);
    openSignal.set(1);
    EXPECT_TRUE(d->isOpen());
    // The guarded pointer turns null when the panel is destroyed, which can still be checked after
    // the dropdown itself is gone.
    QPointer<QWidget> panel = d->panel();
    openSignal.set(2);
    EXPECT_EQ(d->panel(), panel.data());
    closeSignal.set(2);
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(cleared, 1);

    openSignal.set(3);
    panel = d->panel();
    ASSERT_TRUE(panel);
    // Deleting the dropdown while it is open takes the panel along, without a pick or a clearing
    // being reported.
    delete d;
    EXPECT_FALSE(panel);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(ItemDropdownTest, ThePanelHangsSixtyBelowTheBoxAtItsWidth)
{
    CategoryDropdownManual *d = make(base());
    openByTap(d);
    QWidget *panel = d->panel();
    const QPoint boxAt = d->mapTo(panel->parentWidget(), QPoint(0, 0));
    // The 60 are measured from the top of the box, so under a box 40 high a gap of 20 remains.
    EXPECT_EQ(panel->geometry(), QRect(boxAt + QPoint(0, 60), QSize(400, 300)));
    // The point lies near the bottom of the 720-high window, well below the panel, so the barrier
    // gets the click. Closing this way reports a clearing even though nothing was typed.
    QTest::mouseClick(panel->parentWidget()->findChild<QWidget *>("dropdownBarrier"), Qt::LeftButton, {}, QPoint(5, 700));
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(cleared, 1);
}

// The panel and its barrier stand on the window: a page shown over the field's page (its section left,
// a page pushed) must not leave them floating above it, catching its first click.
TEST_F(ItemDropdownTest, AnOpenPanelLeavesWithItsPageAndComesBackWithTheSearchKept)
{
    CategoryDropdownManual *d = make(base());
    openByTap(d);
    QTest::keyClicks(field(d), QStringLiteral("Pa"));
    QWidget *overlay = d->panel()->parentWidget();
    auto *barrier = overlay->findChild<QWidget *>("dropdownBarrier");
    ASSERT_NE(barrier, nullptr);
    // Hiding the page hides panel and barrier without closing the dropdown: once the page is back
    // it is still open, with its text, and no clearing was reported.
    host->hide();
    EXPECT_FALSE(d->panel()->isVisible());
    EXPECT_FALSE(barrier->isVisible());
    // Resizing the window meanwhile does not bring the panel back.
    window->resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->panel()->isVisible());
    host->show();
    EXPECT_TRUE(d->isOpen());
    EXPECT_TRUE(d->panel()->isVisible());
    EXPECT_TRUE(barrier->isVisible());
    EXPECT_EQ(field(d)->text(), QStringLiteral("Pa"));
    EXPECT_EQ(cleared, 0);
}

// A person types into the open list under an application-wide scanner watch (as on the scanning
// screens) while the caller's search answers come back late and out of order: the field holds exactly
// what was typed and the list shows the rows of the whole text.
TEST_F(ItemDropdownTest, LateAndReorderedAnswersNeverTouchTheTypedText)
{
    const QStringList catalogue{"Amoxicillin 250 mg", "Amoxicillin 500 mg", "Amlodipine 5 mg", "Ampicillin 1 g", "Brufen"};
    // Plays the caller's search: the names that contain the query, whatever the case.
    const auto answer = [&catalogue](const QString &query) {
        QStringList rows;
        for (const QString &name : catalogue)
            if (name.contains(query, Qt::CaseInsensitive))
                rows << name;
        return rows;
    };
    auto *scope = new BarcodeWedgeScope(new QWidget, [](const QString &) {}, true, window.get());
    scope->setGeometry(0, 600, 10, 10);
    scope->show();
    Args a = base();
    a.items = catalogue;
    CategoryDropdownManual *d = make(a);
    QApplication::setActiveWindow(window.get());
    openByTap(d);
    // Keys sent to the window go to the widget with the focus, so typing must wait until the field
    // has it.
    ASSERT_EVENTUALLY(QApplication::focusWidget() == field(d));
    QLineEdit *input = field(d);
    const QString typed = QStringLiteral("Amoxicillin 2");
    QStringList pending; // queries asked, not yet answered
    // Starts from the dropdown's present arguments and replaces only the results, as a caller does
    // when an answer arrives.
    const auto deliver = [&](const QString &query) {
        Args next = d->args();
        next.searchResults = answer(query);
        d->setArgs(next);
    };
    for (int i = 0; i < typed.size(); ++i) {
        // Qt's codes for letter keys are those of the capitals; the text of the event keeps the
        // case as typed.
        const int k = typed[i] == ' ' ? int(Qt::Key_Space) : typed[i].toUpper().unicode();
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(typed[i]));
        // The loop sends the keys without a pause, so the time stamps, 60 ms apart, give them a
        // person's pace.
        down.setTimestamp(ulong(50'000 + i * 60));
        QApplication::sendEvent(window->windowHandle(), &down);
        d->_fireDebounce();
        // A key does not have to produce a search, as one character alone starts none.
        if (!searched.isEmpty())
            pending << searched.takeFirst();
        // Every third key the answers asked so far arrive, the newest first.
        if (i % 3 == 2)
            while (!pending.isEmpty())
                deliver(pending.takeLast());
        QCoreApplication::processEvents();
    }
    ASSERT_EVENTUALLY(input->text() == typed);
    d->_fireDebounce();
    pending << searched;
    while (!pending.isEmpty())
        deliver(pending.takeLast()); // the oldest, broadest answer comes last
    // Of the two Amoxicillin names only the 250 mg one contains "Amoxicillin 2", so rows of a
    // broader answer must not remain.
    ASSERT_EVENTUALLY(d->shownRows() == QStringList{"Amoxicillin 250 mg"});
    EXPECT_EQ(input->text(), typed);
    EXPECT_TRUE(d->isOpen());
}
