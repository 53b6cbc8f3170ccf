// The shell as a user meets it: every section opens inside the frame, under the header, with the rail
// within reach; sections without a screen yet say so there; back and the rail keep working.

#include "frame_fixture.h"

#include "core/routers/route_table.h"
#include "support/await_task.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/sync/pending_uploads_badge.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/screens/desktop_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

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

// Where the pending-upload badge starts it covers no text, field or button of the shell, at the
// smallest and a large window, in both directions.
TEST_F(ShellFrameTest, ThePendingUploadBadgeStartsWhereItCoversNothing)
{
    manager = true;
    PendingUploadsBadge::lastPosition().reset();
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic}) {
            SCOPED_TRACE(testing::Message() << size.width() << (language == AppLanguage::Arabic ? " rtl" : " ltr"));
            activeLanguageObs().set(language);
            qApp->setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window.resize(size);
            auto *shell = new DesktopShell;
            stack->addWidget(shell);
            stack->setCurrentWidget(shell);
            ASSERT_EVENTUALLY(visibleHeader(shell) != nullptr);
            QCoreApplication::processEvents();
            const QRect badge(PendingUploadsBadge::defaultPosition(window.size()), QSize(PendingUploadsBadge::kWidth, 32));
            for (QWidget *w : window.findChildren<QWidget *>()) {
                if (!w->isVisible() || w == shell || w->isAncestorOf(shell))
                    continue;
                QRect covered(w->mapTo(&window, QPoint(0, 0)), w->size());
                if (auto *label = qobject_cast<QLabel *>(w)) {
                    if (label->text().isEmpty() && !label->pixmap())
                        continue;
                    // A label's ink, not its stretched box.
                    const QSize text = label->sizeHint().boundedTo(label->size());
                    covered = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, covered);
                } else if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractButton *>(w)) {
                    continue;
                }
                EXPECT_FALSE(covered.intersects(badge)) << w->metaObject()->className() << " " << w->objectName().toStdString();
            }
            stack->removeWidget(shell);
            delete shell;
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
