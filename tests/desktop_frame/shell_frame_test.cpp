// The shell as a user meets it: every section opens inside the frame, under the header, with the rail
// within reach; sections without a screen yet say so there; back and the rail keep working.

#include "frame_fixture.h"

#include "core/routers/route_table.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/sync/pending_uploads_badge.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/chat/widgets/floating_chat_button.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The header of the shell's visible section, or null.
Header *visibleHeader(DesktopShell *shell)
{
    QWidget *page = shell->content()->currentWidget();
    if (!page)
        return nullptr;
    for (Header *h : page->findChildren<Header *>())
        if (h->isVisible())
            return h;
    return nullptr;
}

QString visibleUnknownText(QWidget *page)
{
    auto visibleIn = [](_UnknownRouteScreen *screen) { return screen->isVisible() ? screen->text() : QString(); };
    if (auto *self = qobject_cast<_UnknownRouteScreen *>(page))
        return visibleIn(self);
    for (_UnknownRouteScreen *screen : page->findChildren<_UnknownRouteScreen *>())
        if (screen->isVisible())
            return screen->text();
    return {};
}
} // namespace

using ShellFrameTest = FrameTest;

TEST_F(ShellFrameTest, EveryDrawerEntryOpensInsideTheFrameUnderTheHeader)
{
    manager = true;
    window.resize(1280, 720);
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    auto &controller = registry->get<DrawerScreenController>();

    // Home: the feed is not built yet, so its place says so, under the header (never a blank window).
    ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr);
    EXPECT_EQ(visibleUnknownText(shell->content()->currentWidget()), "No screen is defined for this path: /ads_screen");

    const QList<DrawerEntity> entries = OrgFeatureDrawerFilter::apply(getDrawerItems(AppLanguage::English));
    for (int i = 1; i < entries.size(); ++i) {
        const DrawerEntity &e = entries.at(i);
        SCOPED_TRACE(e.routeName.toStdString());
        if (!controller.railVisible.get()) {
            // The rail folded after the last choice: the header's toggle brings it back.
            Header *header = visibleHeader(shell);
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->navigationKind(), "rail");
            header->findChild<QToolButton *>("header_nav")->click();
            ASSERT_EVENTUALLY(shell->rail()->isVisible());
        }
        auto *item = shell->drawer()->findChild<QToolButton *>("drawer_item_" + e.routeName);
        ASSERT_NE(item, nullptr);
        item->click();
        QCoreApplication::processEvents();
        if (e.routeName == "/setting_Screen" || e.routeName == "/chain_transfer_hub_screen") {
            // Opened on top, outside the shell: its header's button leads back to the shell.
            ASSERT_EVENTUALLY(stack->currentWidget() != shell);
            QWidget *page = stack->currentWidget();
            EXPECT_EQ(visibleUnknownText(page), "No screen is defined for this path: " + e.routeName);
            Header *header = page->findChild<Header *>();
            ASSERT_NE(header, nullptr);
            ASSERT_EVENTUALLY(header->isVisible());
            EXPECT_EQ(header->navigationKind(), "back");
            header->findChild<QToolButton *>("header_nav")->click();
            ASSERT_EVENTUALLY(stack->currentWidget() == shell);
            continue;
        }
        EXPECT_EQ(stack->currentWidget(), shell); // the window still shows the shell
        EXPECT_EQ(controller.index(), i);
        QWidget *page = shell->content()->currentWidget();
        EXPECT_EQ(page->objectName(), "shell_page_" + QString::number(i));
        ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr);
        EXPECT_EQ(visibleHeader(shell)->sectionName(), e.title);
        EXPECT_EQ(visibleUnknownText(page), "No screen is defined for this path: " + e.routeName);
        // The section sits beside the rail's place, under the header.
        EXPECT_GE(page->mapTo(shell, QPoint(0, 0)).x(), 0);
        EXPECT_LT(visibleHeader(shell)->mapTo(page, QPoint(0, 0)).y(), 20);
    }

    // The header's Home crumb leads back to section 0 inside the shell.
    visibleHeader(shell)->findChild<QPushButton *>("header_crumb_home")->click();
    EXPECT_EQ(controller.index(), 0);
    EXPECT_EQ(shell->content()->currentWidget()->objectName(), "shell_page_0");
    EXPECT_EQ(stack->currentWidget(), shell);
}

// Screens without a header of their own (as the purchase workspace and the stocktaking list are built),
// screens on the desktop page scaffold, whose header stands in for the shell's (as the order requests
// list is built), and pages that a section pushes stand under a header: the rail comes back from it,
// back leads out of a pushed page, and a pushed page still gives its result.
TEST_F(ShellFrameTest, ScreensWithoutAHeaderAndPagesASectionPushesStandUnderTheHeader)
{
    manager = true;
    window.resize(1280, 720);
    const QStringList bare{"/purchasing_items_screen", "/inventory_screen", "/orders_requests_screen"};
    for (const QString &route : bare)
        RouteTable::setScreen(route, [route](const QVariantMap &) -> QWidget * {
            auto *screen = new QLabel("a screen without a header");
            screen->setObjectName("bare_screen");
            if (route == "/orders_requests_screen")
                return new DesktopPageScaffold(QString("Orders Items"), screen);
            return screen;
        });
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    auto &controller = registry->get<DrawerScreenController>();
    const QList<DrawerEntity> entries = OrgFeatureDrawerFilter::apply(getDrawerItems(AppLanguage::English));
    for (const QString &route : bare) {
        SCOPED_TRACE(route.toStdString());
        int index = -1;
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).routeName == route)
                index = i;
        ASSERT_GE(index, 0);
        if (!controller.railVisible.get()) {
            visibleHeader(shell)->findChild<QToolButton *>("header_nav")->click();
            ASSERT_EVENTUALLY(shell->rail()->isVisible());
        }
        shell->drawer()->findChild<QToolButton *>("drawer_item_" + route)->click();
        ASSERT_EVENTUALLY(controller.index() == index && visibleHeader(shell) != nullptr);
        Header *header = visibleHeader(shell);
        EXPECT_EQ(header->sectionName(), entries.at(index).title);
        EXPECT_EQ(header->navigationKind(), "rail");
        QWidget *page = shell->content()->currentWidget();
        auto *screen = page->findChild<QLabel *>("bare_screen");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_GE(screen->mapTo(page, QPoint(0, 0)).y(), header->mapTo(page, QPoint(0, header->height())).y() - 1);
        // The rail folded after the choice: the header brings it back.
        if (!controller.railVisible.get()) {
            header->findChild<QToolButton *>("header_nav")->click();
            ASSERT_EVENTUALLY(shell->rail()->isVisible());
        }

        // A page that the section pushes: under a header whose back returns to the section.
        AppNavigator::push("PageFromTheSection", new QLabel("pushed"));
        QWidget *top = stack->currentWidget();
        ASSERT_NE(top, shell);
        auto *pushedHeader = top->findChild<Header *>();
        ASSERT_NE(pushedHeader, nullptr);
        ASSERT_EVENTUALLY(pushedHeader->isVisible());
        EXPECT_EQ(pushedHeader->navigationKind(), "back");
        pushedHeader->findChild<QToolButton *>("header_nav")->click();
        ASSERT_EVENTUALLY(stack->currentWidget() == shell);
        EXPECT_EQ(controller.index(), index);
        EXPECT_EQ(shell->content()->currentWidget(), page);
    }

    auto *page = new QLabel("gives a result");
    QCoro::Task<QVariant> result = AppNavigator::pushForResult("ResultPage", page);
    EXPECT_TRUE(stack->currentWidget()->isAncestorOf(page));
    AppNavigator::pop(QVariant(42));
    EXPECT_EQ(awaitTask(std::move(result)).toInt(), 42);
    EXPECT_EQ(stack->currentWidget(), shell);
    for (const QString &route : bare)
        RouteTable::setScreen(route, nullptr);
}

namespace {
// Every text, field and button shown in the window that the rectangle (in window coordinates) lies
// over, a label by its ink rather than its stretched box; `skip` and the widgets holding it are passed over.
QStringList coveredControls(QWidget &window, const QRect &over, const QWidget *skip)
{
    QStringList hits;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || w == skip || w->isAncestorOf(skip))
            continue;
        QRect covered(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() && !label->pixmap())
                continue;
            const QSize text = label->sizeHint().boundedTo(label->size());
            covered = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, covered);
        } else if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractButton *>(w)) {
            continue;
        }
        if (covered.intersects(over))
            hits << QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    }
    return hits;
}

struct WindowCase {
    QSize size;
    AppLanguage language;
};
const WindowCase kWindowCases[] = {{QSize(1200, 720), AppLanguage::English},
                                   {QSize(1200, 720), AppLanguage::Arabic},
                                   {QSize(1600, 1000), AppLanguage::English},
                                   {QSize(1600, 1000), AppLanguage::Arabic}};
} // namespace

// The shell in a window of the case's size and language, its header shown.
static DesktopShell *shellFor(const WindowCase &c, QWidget &window, QStackedWidget *stack)
{
    useLanguageAndDirection(c.language);
    window.resize(c.size);
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    return shell;
}

// Where the pending-upload badge starts it covers no text, field or button of the shell, at the
// smallest and a large window, in both directions.
TEST_F(ShellFrameTest, ThePendingUploadBadgeStartsWhereItCoversNothing)
{
    manager = true;
    PendingUploadsBadge::lastPosition().reset();
    for (const WindowCase &c : kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << (c.language == AppLanguage::Arabic ? " rtl" : " ltr"));
        DesktopShell *shell = shellFor(c, window, stack);
        ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr);
        QCoreApplication::processEvents();
        const QRect badge(PendingUploadsBadge::defaultPosition(window.size()), QSize(PendingUploadsBadge::kWidth, 32));
        EXPECT_EQ(coveredControls(window, badge, shell), QStringList());
        stack->removeWidget(shell);
        delete shell;
    }
}

// The assistant button starts over the free place at the end of the header: on the shell with its
// rail, on a page pushed over it and on a page framed under the shell's header, it covers no rail
// entry, text, field or button, at the smallest and a large window, in both directions.
TEST_F(ShellFrameTest, TheAssistantButtonStartsWhereItCoversNothing)
{
    manager = true;
    FloatingChatButton::savedPosition().reset();
    for (const WindowCase &c : kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << (c.language == AppLanguage::Arabic ? " rtl" : " ltr"));
        DesktopShell *shell = shellFor(c, window, stack);
        ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr && shell->rail()->isVisible());
        auto *button = new FloatingChatButton(&window);
        button->show();
        button->raise();
        const auto circle = [button, this] {
            QCoreApplication::processEvents();
            return QRect(button->mapTo(&window, QPoint(FloatingChatButton::kRoom, FloatingChatButton::kRoom)),
                         QSize(FloatingChatButton::kSize, FloatingChatButton::kSize));
        };
        EXPECT_EQ(coveredControls(window, circle(), button), QStringList()) << "shell";
        EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(circle()));

        auto *form = new QWidget;
        auto *column = new QVBoxLayout(form);
        column->addWidget(new QLineEdit);
        column->addWidget(new QPushButton("Save"));
        AppNavigator::push("PageWithAForm", new DesktopPageScaffold(QString("A form"), form, {new QPushButton("Action")}));
        ASSERT_EVENTUALLY(stack->currentWidget() != shell && stack->currentWidget()->findChild<Header *>()->isVisible());
        EXPECT_EQ(coveredControls(window, circle(), button), QStringList()) << "scaffold";
        AppNavigator::pop();
        AppNavigator::push("BarePage", new QPushButton("a screen without a header"));
        ASSERT_EVENTUALLY(stack->currentWidget() != shell && stack->currentWidget()->findChild<Header *>()->isVisible());
        EXPECT_EQ(coveredControls(window, circle(), button), QStringList()) << "framed";
        AppNavigator::pop();
        delete button;
        stack->removeWidget(shell);
        delete shell;
        QCoreApplication::processEvents();
    }
}

// Every page pushed over a section has its way back, whatever frame it is built on: the header's
// back (or the title row's own) returns to the section.
TEST_F(ShellFrameTest, EveryPagePushedOverASectionHasItsWayBack)
{
    manager = true;
    window.resize(1280, 720);
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr);
    struct Case {
        const char *name;
        std::function<QWidget *()> page;
        const char *back;
    };
    const Case cases[] = {
        {"bare", [] { return new QLabel("bare"); }, "header_nav"},
        {"scaffold", [] { return new DesktopPageScaffold(QString("Plain"), new QLabel("body")); }, "header_nav"},
        {"scaffold with back", [] { return new DesktopPageScaffold(QString("Back"), new QLabel("body"), {}, std::nullopt, nullptr, true); },
         "header_nav"},
        {"scaffold with its own back",
         [] { return new DesktopPageScaffold(QString("Own"), new QLabel("body"), {}, std::nullopt, nullptr, true, [] { AppNavigator::pop(); }); },
         "scaffold_back"},
        // Financial Department → over and short → "+ Record Over / Short": the count page.
        {"over and short count", [] { return new CashboxJardScreen(true); }, "header_nav"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppNavigator::push(QString("/") + c.name, c.page());
        QWidget *top = stack->currentWidget();
        ASSERT_NE(top, shell);
        QAbstractButton *back = nullptr;
        ASSERT_EVENTUALLY((back = top->findChild<QAbstractButton *>(c.back)) && back->isVisible());
        if (Header *header = qobject_cast<Header *>(back->parentWidget()))
            EXPECT_EQ(header->navigationKind(), "back");
        back->click();
        ASSERT_EVENTUALLY(stack->currentWidget() == shell);
    }
}

TEST_F(ShellFrameTest, APageWithoutAScreenOutsideTheShellHasABackButton)
{
    window.resize(1280, 720);
    auto *first = new QLabel("first");
    AppNavigator::clearAndShow("first", first);
    AppNavigator::push("/support_screen", getScreenForRoute("/support_screen"));
    QWidget *page = stack->currentWidget();
    ASSERT_EQ(visibleUnknownText(page), "No screen is defined for this path: /support_screen");
    Header *header = page->findChild<Header *>();
    ASSERT_NE(header, nullptr);
    ASSERT_EVENTUALLY(header->isVisible());
    EXPECT_EQ(header->navigationKind(), "back");
    header->findChild<QToolButton *>("header_nav")->click();
    ASSERT_EVENTUALLY(stack->currentWidget() == first);
}

TEST_F(ShellFrameTest, InRightToLeftTheRailAndTheHeaderStartAtTheRight)
{
    for (AppLanguage language : {AppLanguage::Arabic, AppLanguage::English}) {
        const bool rtl = language == AppLanguage::Arabic;
        SCOPED_TRACE(rtl ? "ar" : "en");
        activeLanguageObs().set(language);
        qApp->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(1280, 720);
        auto *shell = new DesktopShell;
        stack->addWidget(shell);
        stack->setCurrentWidget(shell);
        ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr && shell->rail()->isVisible());
        auto &controller = registry->get<DrawerScreenController>();
        Header *header = visibleHeader(shell);
        auto at = [this](const QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        const QRect rail = at(shell->rail()), content = at(shell->content());
        const QRect nav = at(header->findChild<QToolButton *>("header_nav"));
        const QRect crumb = at(header->findChild<QWidget *>("header_crumb_home"));
        const QRect language_ = at(header->findChild<QToolButton *>("header_language"));
        if (rtl) {
            EXPECT_GT(rail.left(), content.left());
            EXPECT_GT(nav.left(), crumb.left());
            EXPECT_LT(language_.left(), crumb.left());
        } else {
            EXPECT_LT(rail.left(), content.left());
            EXPECT_LT(nav.left(), crumb.left());
            EXPECT_GT(language_.left(), crumb.left());
        }
        // The header spans the section from edge to edge.
        EXPECT_EQ(at(header).width(), content.width());
        // The rail's list leaves its scroll bar room beside the entries, never over them.
        QScrollBar *bar = shell->drawer()->findChild<QScrollArea *>()->verticalScrollBar();
        controller.setIndex(1);
        QCoreApplication::processEvents();
        auto *selected = shell->drawer()->findChild<QToolButton *>("drawer_item_/point_of_sales_screen");
        if (bar->isVisible())
            EXPECT_FALSE(at(bar).intersects(at(selected)));
        delete shell;
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
}

// The two statements keep their Arabic body right to left in every language, but the header around
// them follows the active language like every other page: in English back at the left, the pharmacy's
// logo (which opens the settings) at the right, and back leads back.
TEST_F(ShellFrameTest, TheStatementsHeaderFollowsTheLanguageAndBackLeadsBack)
{
    manager = true;
    window.resize(1280, 720);
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic}) {
        const bool rtl = language == AppLanguage::Arabic;
        useLanguageAndDirection(language);
        for (const bool balanceSheet : {false, true}) {
            SCOPED_TRACE(testing::Message() << (balanceSheet ? "balance sheet " : "income statement ") << (rtl ? "ar" : "en"));
            auto *below = new QLabel("below");
            AppNavigator::clearAndShow("below", below);
            QWidget *screen = balanceSheet ? static_cast<QWidget *>(new BalanceSheetV2Screen) : new IncomeStatementScreen;
            AppNavigator::push("/statement", screen);
            Header *header = nullptr;
            ASSERT_EVENTUALLY((header = screen->findChild<Header *>()) && header->isVisible());
            QWidget *nav = header->findChild<QToolButton *>("header_nav");
            QWidget *logo = header->findChild<QToolButton *>("header_logo");
            EXPECT_EQ(header->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            if (rtl)
                EXPECT_GT(nav->mapTo(&window, QPoint(0, 0)).x(), logo->mapTo(&window, QPoint(0, 0)).x());
            else
                EXPECT_LT(nav->mapTo(&window, QPoint(0, 0)).x(), logo->mapTo(&window, QPoint(0, 0)).x());
            // What holds the header follows the language too; the statement's body reads right to left.
            for (QWidget *w = header->parentWidget(); w && w != screen; w = w->parentWidget())
                EXPECT_EQ(w->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            bool rightToLeftBody = false;
            for (QWidget *w : screen->findChildren<QWidget *>())
                rightToLeftBody |= w->testAttribute(Qt::WA_SetLayoutDirection) && w->layoutDirection() == Qt::RightToLeft &&
                                   !header->isAncestorOf(w) && !w->isAncestorOf(header);
            EXPECT_TRUE(rightToLeftBody);
            EXPECT_EQ(header->navigationKind(), "back");
            static_cast<QToolButton *>(nav)->click();
            ASSERT_EVENTUALLY(stack->currentWidget() == below);
        }
    }
}
