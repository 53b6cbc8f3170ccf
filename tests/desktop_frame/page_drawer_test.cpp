// The pull-out drawer of pages on windows narrower than the desktop width: every narrow frame reaches
// it, an entry closes it and opens its section, and it goes when the window becomes desktop-wide.

#include "frame_fixture.h"

#include "core/routers/route_table.h"
#include "core/widgets/modal_layer.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/reports/widgets/report_page_frame.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/shell/page_drawer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs each test with manager set to true and with slides of zero milliseconds, so that a drawer
// can be looked for right after a click. The slide duration and the screen of /customer_screen
// outlive a single test, so TearDown() puts the first back and takes the second away.
class PageDrawerTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base goes first, so that what it prepares cannot overwrite the values set below.
        FrameTest::SetUp();
        // Kept before the zero is written: slideDurationMs() hands out a reference to the one
        // shared value, and the old number would otherwise be lost to the tests that follow.
        savedSlide = ModalLayer::slideDurationMs();
        ModalLayer::slideDurationMs() = 0;
        manager = true;
        // A plain label serves as the customer screen. Its object name lets a test prove that the
        // section was built, and not only that the route changed.
        RouteTable::setScreen("/customer_screen", [](const QVariantMap &) {
            auto *w = new QLabel("customers");
            w->setObjectName("customers_body");
            return static_cast<QWidget *>(w);
        });
    }
    void TearDown() override
    {
        RouteTable::setScreen("/customer_screen", {});
        ModalLayer::slideDurationMs() = savedSlide;
        FrameTest::TearDown();
    }
    void resizeTo(int width)
    {
        // The height stays at 720, which the right-to-left test counts on for its card. The events
        // that follow the resize run before the test looks at the window.
        window.resize(width, 720);
        QCoreApplication::processEvents();
    }
    // The visible control of the page that opens its drawer: an app bar's drawer button, or the
    // header's menu button.
    QAbstractButton *opener(QWidget *page) const
    {
        // isVisibleTo() asks whether the button would show if the page did, so a button that is
        // hidden but still exists does not count.
        for (QToolButton *b : page->findChildren<QToolButton *>("page_drawer_button"))
            if (b->isVisibleTo(page))
                return b;
        // A header with another kind of navigation, such as "back", is passed over, so its button
        // is not taken for the drawer's.
        for (Header *h : page->findChildren<Header *>())
            if (h->navigationKind() == QLatin1String("grid"))
                return h->findChild<QToolButton *>("header_nav");
        return nullptr;
    }
    // Looked up anew on each call and null when no drawer is open, so a test can ask again after a
    // click without holding a pointer to a drawer that has closed.
    AppDrawer *drawer() const { return PageDrawer::opened(&window); }
    int savedSlide = 0;
};

// One frame to try, with the name it has in failure messages. It is held as a function because the
// test needs a new page for each width, built after the window has that width.
struct FrameCase {
    const char *name;
    std::function<QWidget *()> make;
};

// The report frame comes twice, with narrowAppBar as it is by default and with it false. The last
// case is a bare Header in a plain column, so that opener()'s search through headers is tried
// without a frame around it.
QList<FrameCase> frameCases()
{
    return {
        {"page scaffold", [] { return static_cast<QWidget *>(new DesktopPageScaffold(QString("Expenses"), new QWidget, {}, std::nullopt, nullptr, true)); }},
        {"report page", [] {
             ReportPageFrame::Args args;
             args.title = "Sales by hour";
             return static_cast<QWidget *>(new ReportPageFrame(args));
         }},
        {"report hub", [] {
             ReportPageFrame::Args args;
             args.title = "Reports";
             args.narrowAppBar = false;
             return static_cast<QWidget *>(new ReportPageFrame(args));
         }},
        {"settings page", [] {
             SettingsPageFrame::Args args;
             args.title = "Pharmacy Data";
             return static_cast<QWidget *>(new SettingsPageFrame(args, new QWidget));
         }},
        {"page header", [] {
             auto *page = new QWidget;
             auto *column = new QVBoxLayout(page);
             column->addWidget(new Header(true, std::nullopt, std::nullopt, false, std::nullopt, false, false, page));
             return page;
         }},
    };
}

} // namespace

// Tries each frame one pixel below the limit and exactly on it: 1199 must offer the drawer, while
// 1200 already counts as desktop.
TEST_F(PageDrawerTest, EveryNarrowFrameOpensTheMainDrawerBelowTheDesktopWidthAndNoneFrom1200)
{
    // Stays underneath for the whole test, so that the pop() at the end of each round has a page
    // to go back to.
    AppNavigator::push("/home", new QWidget);
    for (const FrameCase &c : frameCases()) {
        for (const int width : {1199, 1200}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            // The width is set before the page is made, so this checks how a frame is first built.
            // Changing the width under an existing page is left to the tests further down.
            resizeTo(width);
            QWidget *page = c.make();
            AppNavigator::push("/some_page", page);
            QCoreApplication::processEvents();
            QAbstractButton *button = opener(page);
            // A missing button alone would not show that the drawer is refused, so open() is also
            // called directly and must return null by itself.
            if (width >= 1200) {
                EXPECT_EQ(button, nullptr);
                EXPECT_EQ(PageDrawer::open(page), nullptr);
                EXPECT_EQ(drawer(), nullptr);
            } else {
                ASSERT_NE(button, nullptr);
                button->click();
                AppDrawer *open = drawer();
                ASSERT_NE(open, nullptr);
                // The main entries, sliding in at the start edge, the whole height of the window.
                ASSERT_FALSE(open->entries().isEmpty());
                EXPECT_EQ(open->entries().first().routeName, "/ads_screen");
                EXPECT_NE(open->findChild<QWidget *>("drawer_logo"), nullptr);
                ModalLayer *layer = ModalLayer::of(open);
                // Left to right, the start edge is x = 0. The height is compared with the
                // window's, so a drawer only as tall as the page's body would fail.
                EXPECT_EQ(layer->cardGeometry(), QRect(0, 0, PageDrawer::kWidth, window.height()));
                // A second press does not stack a second drawer; the barrier closes it.
                button->click();
                // drawer() returns one drawer at most and could not reveal a second, so the
                // window's children are counted. A closed drawer may still be among them until it
                // is deleted, hence the isClosed() test.
                int openDrawers = 0;
                for (AppDrawer *d : window.findChildren<AppDrawer *>())
                    if (ModalLayer *l = ModalLayer::of(d); l && !l->isClosed())
                        ++openDrawers;
                EXPECT_EQ(openDrawers, 1);
                // The click goes to the layer itself, 20 pixels in from the far edge: x = 1179 in
                // a window 1199 wide, away from the card at the left.
                QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(window.width() - 20, 300));
                EXPECT_EQ(drawer(), nullptr);
            }
            AppNavigator::pop();
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(PageDrawerTest, RightToLeftTheDrawerComesFromTheRight)
{
    // Set on the application before the page is made, so that page and drawer are both built with
    // this direction.
    qApp->setLayoutDirection(Qt::RightToLeft);
    resizeTo(1000);
    auto *page = new DesktopPageScaffold(QString("Expenses"), new QWidget);
    AppNavigator::push("/expense_screen", page);
    QCoreApplication::processEvents();
    ASSERT_NE(opener(page), nullptr);
    opener(page)->click();
    ASSERT_NE(drawer(), nullptr);
    // The card's left edge lies at 1000 less its own width, which puts its right edge on that of
    // the window.
    EXPECT_EQ(ModalLayer::of(drawer())->cardGeometry(), QRect(1000 - PageDrawer::kWidth, 0, PageDrawer::kWidth, 720));
}

// The same entry is pressed with manager false and then true, so only the right can account for
// the different outcome.
TEST_F(PageDrawerTest, AnEntryClosesTheDrawerAndOpensItsSectionUnderTheHeader)
{
    resizeTo(1199);
    AppNavigator::push("/expense_screen", new DesktopPageScaffold(QString("Expenses"), new QWidget));
    QCoreApplication::processEvents();

    // Without the right: refused, the drawer closes and the page stays.
    manager = false;
    AppDrawer *open = PageDrawer::open(AppNavigator::top());
    ASSERT_NE(open, nullptr);
    // An entry's button is named "drawer_item_" followed by its route, so the lookup does not
    // depend on the order of the entries or on their translated text.
    open->findChild<QToolButton *>("drawer_item_/customer_screen")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer(), nullptr);
    // A page on the navigator carries its route as object name, which is how the test tells which
    // page is on top.
    EXPECT_EQ(AppNavigator::top()->objectName(), "/expense_screen");

    manager = true;
    // The first drawer has closed, so its pointer must not be used again and a new one is fetched.
    open = PageDrawer::open(AppNavigator::top());
    ASSERT_NE(open, nullptr);
    open->findChild<QToolButton *>("drawer_item_/customer_screen")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer(), nullptr);
    // Kept for the last check, which compares the widget itself: a page rebuilt under the same
    // route would pass a check by name but not that one.
    QWidget *top = AppNavigator::top();
    EXPECT_EQ(top->objectName(), "/customer_screen");
    EXPECT_NE(top->findChild<QLabel *>("customers_body"), nullptr);
    // The section's header leads back to this drawer.
    Header *header = top->findChild<Header *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->navigationKind(), "grid");
    header->findChild<QToolButton *>("header_nav")->click();
    ASSERT_NE(drawer(), nullptr);
    // The entry of the page shown is the selected one; choosing it again only closes the drawer.
    EXPECT_EQ(drawer()->entries().at(drawer()->selectedPosition()).routeName, "/customer_screen");
    // selectedPosition() is an index into entries(), and tap() takes the same index.
    drawer()->tap(drawer()->selectedPosition());
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer(), nullptr);
    EXPECT_EQ(AppNavigator::top(), top);
}

// Follows one button through 1199, 1200 and 1100. The pointer is used throughout, so the button
// has to be hidden and shown again, not deleted and remade.
TEST_F(PageDrawerTest, WideningTheWindowClosesTheDrawerAndHidesItsButtonUntilItNarrowsAgain)
{
    resizeTo(1199);
    auto *page = new DesktopPageScaffold(QString("Expenses"), new QWidget, {}, std::nullopt, nullptr, true);
    AppNavigator::push("/expense_screen", page);
    QCoreApplication::processEvents();
    auto *button = page->findChild<QToolButton *>("page_drawer_button");
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_NE(drawer(), nullptr);
    resizeTo(1200);
    // Waited for, since the drawer may need more rounds of events to go than the one resizeTo()
    // runs.
    ASSERT_EVENTUALLY(drawer() == nullptr);
    ASSERT_EVENTUALLY(!button->isVisibleTo(page));
    resizeTo(1100);
    ASSERT_EVENTUALLY(button->isVisibleTo(page));
}

// Crosses the limit in both directions, because the content has to survive the move into the
// desktop arrangement and the move back out of it.
TEST_F(PageDrawerTest, ASettingsPageLaysItsFrameOutAgainAcrossTheDesktopWidthAndKeepsWhatWasTyped)
{
    resizeTo(1199);
    auto *content = new QLineEdit;
    content->setObjectName("typed");
    SettingsPageFrame::Args args;
    args.title = "Pharmacy Data";
    auto *frame = new SettingsPageFrame(args, content);
    AppNavigator::push("/pharmacy_profile_Screen", frame);
    QCoreApplication::processEvents();
    content->setText("7 Harbour Road");
    // False both for a part that does not exist and for one that is hidden, so the checks hold
    // whichever way the frame puts away what it does not use. The part is looked up on each call,
    // as a new arrangement may have replaced it.
    const auto shows = [frame](const char *name) {
        auto *w = frame->findChild<QWidget *>(name);
        return w && w->isVisibleTo(frame);
    };
    EXPECT_TRUE(shows("settings_app_bar"));
    EXPECT_FALSE(shows("settings_top_band"));
    resizeTo(1200);
    ASSERT_EVENTUALLY(frame->desktop());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows("settings_top_band"));
    EXPECT_TRUE(shows("SettingsDrawer"));
    EXPECT_FALSE(shows("settings_app_bar"));
    // Compared by pointer: a new field with the text copied over would lose its cursor and undo
    // history, and fails here.
    EXPECT_EQ(frame->findChild<QLineEdit *>("typed"), content);
    EXPECT_EQ(content->text(), "7 Harbour Road");
    // Qt hides a widget when it is given a new parent, so a frame that moves its content has to
    // show it again.
    EXPECT_TRUE(content->isVisibleTo(frame));
    resizeTo(1199);
    ASSERT_EVENTUALLY(!frame->desktop());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows("settings_app_bar"));
    EXPECT_FALSE(shows("settings_top_band"));
    EXPECT_EQ(content->text(), "7 Harbour Road");
    EXPECT_TRUE(content->isVisibleTo(frame));
}

// With drawer set to false the page must still have its back control, or the user would have no
// way out of it.
TEST_F(PageDrawerTest, AFrameWithoutADrawerShowsNoButton)
{
    resizeTo(1199);
    SettingsPageFrame::Args args;
    args.title = "Delete your account";
    args.drawer = false;
    auto *frame = new SettingsPageFrame(args, new QWidget);
    AppNavigator::push("/delete_account_screen", frame);
    QCoreApplication::processEvents();
    EXPECT_NE(frame->findChild<QWidget *>("settings_back"), nullptr);
    EXPECT_EQ(opener(frame), nullptr);
}

// A page's floating button (as the over/short record's) stands in a strip of its own under the body:
// scrolled to its end, the last row shows whole above it, at both width classes.
TEST_F(PageDrawerTest, TheFloatingButtonCoversNoRowAtTheEndOfThePage)
{
    // One width on each side of the 1200 limit.
    for (const int width : {1280, 1000}) {
        SCOPED_TRACE(width);
        resizeTo(width);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *rows = new QWidget;
        auto *column = new QVBoxLayout(rows);
        QLabel *last = nullptr;
        // Forty rows of 40 pixels make at least 1600, more than twice the window's 720, so the
        // page has to scroll at both widths. After the loop, last points to row 39.
        for (int i = 0; i < 40; ++i) {
            last = new QLabel(QStringLiteral("row %1").arg(i), rows);
            last->setFixedHeight(40);
            column->addWidget(last);
        }
        scroll->setWidget(rows);
        auto *fab = new QPushButton(QStringLiteral("+ Record Over / Short"));
        auto *page = new DesktopPageScaffold(QString("Over / Short"), scroll, {}, std::nullopt, fab, true);
        AppNavigator::push("/profit_loss", page);
        // Until the area is laid out the scroll bar's maximum is 0, and scrolling to the end would
        // move nothing.
        ASSERT_EVENTUALLY(page->isVisible() && scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        // The row's own position counts from the scrolled widget, so it is mapped to the page
        // before it is compared with the button. The point lies just under the row (y = 40 for a
        // row covering 0 to 39), so touching the button's top is allowed.
        const int lastBottom = last->mapTo(page, QPoint(0, last->height())).y();
        EXPECT_LE(lastBottom, fab->geometry().top());
        EXPECT_GE(fab->geometry().bottom(), page->height() - 20); // still at the bottom corner
        AppNavigator::pop();
        QCoreApplication::processEvents();
    }
}
