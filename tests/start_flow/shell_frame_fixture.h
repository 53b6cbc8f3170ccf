#pragma once

// The demo manager signed in on the shell, the application's own look, and the helpers that open a
// route over the Reports section and read the frame of the page shown.

#include "controllers/drawer/drawer_screen_controller.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/ads/screens/drawer_items.h"
#include "views/shell/header.h"

#include <syncdb/sync_client.h>

#include <QAbstractButton>

class ShellFrameDemo : public StartFlowTest {
protected:
    // The application's own look (its fonts, style and style sheet), as the program starts with it:
    // what is cut depends on how wide its texts are drawn.
    void useTheAppsLook()
    {
        savedFont_ = QApplication::font();
        savedStyleSheet_ = qApp->styleSheet();
        savedPalette_ = QApplication::palette();
        ThemeManager::loadFonts();
        ThemeManager::applyToApplication(false);
    }
    void TearDown() override
    {
        qApp->setLayoutDirection(Qt::LeftToRight);
        StartFlowTest::TearDown();
        if (savedFont_) {
            qApp->setStyleSheet(savedStyleSheet_);
            QApplication::setPalette(savedPalette_);
            QApplication::setFont(*savedFont_);
        }
    }
    std::optional<QFont> savedFont_;
    QString savedStyleSheet_;
    QPalette savedPalette_;
    // Signed in, synced, on the shell's Reports section.
    void openReportsSection()
    {
        signInDemoManagerAndSync(client);
        if (HasFatalFailure())
            return;
        ASSERT_EVENTUALLY(find<QWidget>("drawer_item_/reports_dashboard_screen") != nullptr);
        settle(); // the home feed, built first, selects its section once it is in
        click(find<QWidget>("drawer_item_/reports_dashboard_screen"));
        shell = stack->currentWidget();
        settle();
        const QList<DrawerEntity> entries = OrgFeatureDrawerFilter::apply(getDrawerItems());
        const auto reports = std::find_if(entries.begin(), entries.end(),
                                          [](const DrawerEntity &e) { return e.routeName == "/reports_dashboard_screen"; });
        ASSERT_NE(reports, entries.end());
        ASSERT_EQ(registry->get<DrawerScreenController>().index(), int(reports - entries.begin()));
    }
    // A few turns of the event loop and a little time: late loads rebuild their pages now.
    void settle(int rounds = 6)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
    }
    // Opens the route over the section; the page shown (the section itself for a route the shell keeps
    // inside it).
    QWidget *open(const QString &route)
    {
        startDetached([](QString route) -> QCoro::Task<void> { co_await NavigationRoutes::jumpByRouteName(route); }(route), &window);
        settle();
        return stack->currentWidget();
    }
    void back()
    {
        if (stack->currentWidget() == shell)
            return;
        AppNavigator::pop();
        settle(2);
    }
    // The wide screens whose controls were found cut at the window's edges, each with the controls
    // that must stand whole on it: "Add New Employee", the "+" of the point of sale's and Item
    // Purchase's tabs, Item Purchase's upload, the balance sheet's calendar, the partners page's "%"
    // and "Add partner", Settings' "Delete your account".
    struct WideScreen {
        const char *route;
        QStringList controls;
    };
    static QList<WideScreen> wideScreens()
    {
        return {
            {"/employees_screen", {"employees_add"}},
            {"/point_of_sales_screen", {"tab_number_add"}},
            {"/purchasing_items_screen", {"tab_number_add", "purchase_open_returns"}},
            {"/balance_sheet_v2_screen", {"balance_pick_date"}},
            {"/partners_screen", {"partners_shares", "partners_add"}},
            {"/setting_Screen", {"drawer_item_/delete_account_screen"}},
        };
    }
    // Opens a wide screen and waits until its controls are shown (once its figures are read).
    QWidget *openWideScreen(const WideScreen &screen)
    {
        QWidget *page = pageShown(open(QString::fromLatin1(screen.route)));
        if (!page)
            return nullptr;
        for (const QString &name : screen.controls) {
            // Slower builds (the sanitizer's) wait longer, within the case's time.
            const QDeadlineTimer deadline = kaveloWaitDeadline(15'000);
            while (!(page->findChild<QWidget *>(name) && page->findChild<QWidget *>(name)->isVisible()) && !deadline.hasExpired())
                QTest::qWait(20);
            EXPECT_TRUE(page->findChild<QWidget *>(name) && page->findChild<QWidget *>(name)->isVisible()) << name.toStdString();
        }
        settle();
        return page;
    }
    // The page a route opened: the section's own page for a route the shell keeps inside it.
    QWidget *pageShown(QWidget *page) const
    {
        if (page == shell)
            if (auto *pages = shell->findChild<QStackedWidget *>())
                return pages->currentWidget();
        return page;
    }
    // Every button shown on the page lies inside the window, with a margin, and whole inside every
    // part that holds it, so that none is cut at an edge; a tab strip's "+" stays whole however many
    // tabs are open.
    void expectNoButtonCut(QWidget *page, QSize size)
    {
        const QRect inside(QPoint(0, 0), size);
        constexpr int kEdge = 4;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->width() <= 1)
                continue;
            const QRect at(b->mapTo(&window, QPoint(0, 0)), b->size());
            QRect shown = at;
            for (QWidget *p = b->parentWidget(); p && p != &window; p = p->parentWidget())
                shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
            // Passed over: a button wholly scrolled out of sight along a list or a strip.
            if (shown.isEmpty())
                continue;
            const QString what = b->objectName() + " \"" + b->text() + "\"";
            // Across: a list scrolls up and down, never sideways out of the window; a button
            // flush with the window's edge reads as cut there, so each keeps a margin.
            EXPECT_TRUE(at.left() >= inside.left() + kEdge && at.right() <= inside.right() - kEdge)
                << what.toStdString() << " " << at.left() << ".." << at.right();
            EXPECT_EQ(shown.width(), at.width()) << what.toStdString();
        }
        // However many tabs are open, the "+" of a tab strip stays whole.
        if (QWidget *add = page->findChild<QWidget *>("tab_number_add"); add && add->isVisible()) {
            QRect shown(add->mapTo(&window, QPoint(0, 0)), add->size());
            for (QWidget *p = add->parentWidget(); p && p != &window; p = p->parentWidget())
                shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
            EXPECT_EQ(shown.size(), add->size());
        }
    }
    static QList<Header *> shownHeaders(QWidget *page)
    {
        QList<Header *> shown;
        for (Header *h : page->findChildren<Header *>())
            if (h->isVisible())
                shown << h;
        return shown;
    }

    std::unique_ptr<syncdb::SyncClient> client;
    QWidget *shell = nullptr;
};
