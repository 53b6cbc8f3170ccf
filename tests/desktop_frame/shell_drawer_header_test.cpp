#include "frame_fixture.h"

#include "core/routers/route_table.h"
#include "core/styles/theme_manager.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/shell/crumb_trail.h"
#include "views/shell/sync_status_pill.h"
#include "views/terminal/terminal_operator_chip.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/redirect_to_dashboard_screen.h"
#include "views/shell/screen_factories.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QStringList titles(const QList<DrawerEntity> &entries)
{
    QStringList t;
    for (const DrawerEntity &e : entries)
        t << e.title;
    return t;
}

// The home feed stands in for the real one so that the shell can open section 0.
struct HomeFeedRoute {
    HomeFeedRoute()
    {
        RouteTable::setScreen("/ads_screen", [](const QVariantMap &) {
            auto *w = new QLabel("home feed");
            w->setObjectName("AdsScreen");
            return static_cast<QWidget *>(w);
        });
    }
    ~HomeFeedRoute() { RouteTable::setScreen("/ads_screen", {}); }
};
}

using DrawerTest = FrameTest;

TEST_F(DrawerTest, EntriesFollowTheRoleAndThePharmacyFlags)
{
    manager = true;
    QStringList t = titles(getDrawerItems(AppLanguage::English));
    EXPECT_TRUE(t.contains("Manual invoices"));
    EXPECT_TRUE(t.contains("Zakat calculator"));
    EXPECT_EQ(t.first(), "Home");
    EXPECT_EQ(t.last(), "Settings");
    terminal = true;
    EXPECT_FALSE(titles(getDrawerItems(AppLanguage::English)).contains("Zakat calculator"));
    manager = false;
    terminal = false;
    t = titles(getDrawerItems(AppLanguage::English));
    EXPECT_FALSE(t.contains("Manual invoices"));
    EXPECT_FALSE(t.contains("Zakat calculator"));
    EXPECT_FALSE(t.contains("Goods Transfer"));

    // Feature flags: Storages and Student requests only when the pharmacy has them.
    EXPECT_FALSE(titles(OrgFeatureDrawerFilter::apply(getDrawerItems(AppLanguage::English))).contains("Storages"));
    OrgFeatureDrawerFilter::multiStorageEnabled = true;
    OrgFeatureDrawerFilter::studentsEnabled = true;
    t = titles(OrgFeatureDrawerFilter::apply(getDrawerItems(AppLanguage::English)));
    EXPECT_EQ(t.indexOf("Storages"), t.indexOf("Items") + 1);
    EXPECT_EQ(t.indexOf("Student requests"), t.indexOf("Employees") + 1);

    for (const DrawerEntity &e : getDrawerItems(AppLanguage::Turkish))
        if (e.routeName == "/storages_screen") {
            EXPECT_EQ(e.title, "Depolar"); // the Turkish menu says it in Turkish
        }
    EXPECT_EQ(getDrawerItems(AppLanguage::Arabic).first().title, QString::fromUtf8("الرئيسية"));
    EXPECT_EQ(drawerSettingsList(AppLanguage::English).size(), 10);
    manager = true;
    EXPECT_EQ(drawerSettingsList(AppLanguage::English).size(), 12);
}

TEST_F(DrawerTest, TapWithoutPermissionIsRefusedWithAccessDenied)
{
    HomeFeedRoute home;
    permissions = {"pos"};
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    auto &controller = registry->get<DrawerScreenController>();
    QPointer<QToolButton> customers = shell->findChild<QToolButton *>("drawer_item_/customer_screen");
    ASSERT_NE(customers, nullptr);
    customers->click();
    // The refusal lists the entries again: the row tapped outlives the click it is handling, out of
    // the drawer at once, and is deleted afterwards.
    ASSERT_FALSE(customers.isNull());
    EXPECT_NE(shell->findChild<QToolButton *>("drawer_item_/customer_screen"), customers.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(customers.isNull());
    ASSERT_EVENTUALLY(AppSnackBar::isShowing());
    EXPECT_TRUE(AppSnackBar::currentKey()->contains("Access denied"));
    EXPECT_EQ(controller.index(), 0);
    EXPECT_EQ(shell->builtOrder(), QList<int>{0});

    // An allowed entry switches the section; the first one stays alive.
    shell->findChild<QToolButton *>("drawer_item_/point_of_sales_screen")->click();
    EXPECT_EQ(controller.index(), 1);
    EXPECT_EQ(shell->builtOrder(), (QList<int>{0, 1}));
    ASSERT_NE(shell->findChild<QWidget *>("shell_page_0"), nullptr);
    EXPECT_EQ(shell->content()->currentWidget(), shell->findChild<QWidget *>("shell_page_1"));
    EXPECT_EQ(controller.activeSectionRoute.get(), std::optional<QString>("/point_of_sales_screen"));
    // Back to Home: no rebuild of the kept page.
    QWidget *first = shell->findChild<QWidget *>("shell_page_0");
    controller.setIndex(0);
    EXPECT_EQ(shell->content()->currentWidget(), first);
    EXPECT_EQ(shell->builtOrder(), (QList<int>{0, 1}));
    // An index beyond the entries shows the last entry.
    controller.setIndex(99);
    EXPECT_EQ(controller.activeSectionRoute.get(), std::optional<QString>("/setting_Screen"));
    delete shell;
    EXPECT_EQ(controller.activeSectionRoute.get(), std::nullopt);
}

TEST_F(DrawerTest, RailIs260WideFoldsAfterSelectionAndSurvivesRestart)
{
    HomeFeedRoute home;
    manager = true;
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    ASSERT_EVENTUALLY(shell->rail()->isVisible());
    EXPECT_EQ(shell->rail()->width(), 260);
    EXPECT_LT(shell->rail()->geometry().left(), shell->content()->geometry().left());

    auto &controller = registry->get<DrawerScreenController>();
    shell->findChild<QToolButton *>("drawer_item_/payment_screen")->click();
    EXPECT_FALSE(controller.railVisible.get());
    EXPECT_FALSE(shell->rail()->isVisible());
    EXPECT_TRUE(settings.writes->isEmpty()); // folding is not stored

    controller.setRailVisible(true);
    controller.toggleRail();
    EXPECT_EQ(settings.values->value("desktop_rail_visible"), QVariant(false));
    // A fresh process: both controllers read the stored value.
    DrawerScreenController again(settings.access());
    SettingsDrawerController settingsController(settings.access());
    EXPECT_FALSE(again.railVisible.get());
    EXPECT_FALSE(settingsController.railVisible.get());
    settings.values->clear();
    EXPECT_TRUE(DrawerScreenController(settings.access()).railVisible.get());
}

TEST_F(DrawerTest, RightToLeftPutsTheRailOnTheRight)
{
    HomeFeedRoute home;
    qApp->setLayoutDirection(Qt::RightToLeft);
    activeLanguageObs().set(AppLanguage::Arabic);
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    ASSERT_EVENTUALLY(shell->rail()->isVisible() && shell->rail()->geometry().left() > 0);
    EXPECT_GT(shell->rail()->geometry().left(), shell->content()->geometry().left());
    EXPECT_EQ(shell->rail()->geometry().right(), window.width() - 1);
}

TEST_F(DrawerTest, RouteOfAPageOutsideTheShellSelectsItsSection)
{
    permissions = {"purchasing_items", "customers"};
    AppNavigator::push("/refund_Purchasing_Items_Screen", new QWidget);
    AppDrawer drawer(true, std::nullopt, getDrawerItems(), false);
    EXPECT_EQ(drawer.entries().at(drawer.selectedPosition()).routeName, "/purchasing_items_screen");
}

using HeaderTest = FrameTest;

TEST_F(HeaderTest, BellBadgeAndLanguageCycle)
{
    Header header;
    struct Case {
        int unread;
        bool shown;
        const char *text;
    } cases[] = {{0, false, "0"}, {1, true, "1"}, {99, true, "99"}, {100, true, "99+"}, {1500, true, "99+"}};
    for (const Case &c : cases) {
        notificationsUnreadObs().set(c.unread);
        EXPECT_EQ(header.bellBadgeShown(), c.shown) << c.unread;
        if (c.shown) {
            EXPECT_EQ(header.bellBadgeText(), c.text) << c.unread;
        }
    }
    EXPECT_EQ(Header::nextLanguage("ar"), "en");
    EXPECT_EQ(Header::nextLanguage("en"), "tr");
    EXPECT_EQ(Header::nextLanguage("tr"), "ar");
    EXPECT_EQ(Header::nextLanguage("fr"), "en");
    // The places of the operator chip and the pharmacy switcher are there.
    QWidget *chipSlot = header.findChild<QWidget *>("header_operator_chip_slot");
    ASSERT_NE(chipSlot, nullptr);
    // The operator chip sits in its place and stays hidden outside terminal mode.
    auto *chip = chipSlot->findChild<TerminalOperatorChip *>();
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(chip->isVisible());
    EXPECT_NE(header.findChild<QWidget *>("header_pharmacy_switcher_slot")->findChild<QToolButton *>("header_logo"), nullptr);
    for (const char *name : {"header_nav", "header_bell", "header_language"}) {
        QWidget *b = header.findChild<QWidget *>(name);
        EXPECT_GE(b->minimumWidth(), 44) << name;
        EXPECT_GE(b->minimumHeight(), 44) << name;
    }
}

// The crumb names the way taken: the section, each page the shown one was opened over, then the page
// itself, and each part before the last opens its page again. A page framed with a title (the cashbox
// and the finance pages) names itself after the section; the section's own page does not repeat it.
TEST_F(HeaderTest, TheCrumbNamesTheWayTakenAndEachPartOpensItsPage)
{
    DesktopPageScaffold::desktopForTests() = true;
    window.resize(1280, 720);
    registry->get<DrawerScreenController>().setIndex(4);
    AppNavigator::push("/home", new QWidget);
    // The crumb after "Home / " and the header's section.
    const auto way = [](const Header *h) { return h->breadcrumbText().mid(QString("Home / " + h->sectionName()).size()).toStdString(); };
    const auto pushPage = [](const QString &route, Header *header) {
        auto *page = new QWidget;
        header->setParent(page);
        AppNavigator::push(route, page);
        return header;
    };
    pushPage("/general_customer_report_screen", new Header(true, QString("Customer Report")));
    Header *statement = pushPage("/account_statement", new Header(true, QString("Account Statement"), QString("Customer 3")));
    EXPECT_TRUE(statement->breadcrumbText().startsWith("Home / " + statement->sectionName()));
    EXPECT_EQ(way(statement), "/ Customer Report/ Account Statement/ Customer 3");
    statement->findChild<QPushButton *>("header_crumb_way")->click();
    EXPECT_EQ(stack->count(), 2);

    // A report that builds its own header once it is framed under the shell's (the frame then hides
    // its own): the page goes by the name of the header it shows.
    auto *suppliers = new QWidget;
    QWidget *framed = framedUnderHeader(suppliers);
    ASSERT_NE(framed, suppliers);
    AppNavigator::push("/general_supplier_report_screen", framed);
    (new QVBoxLayout(suppliers))->addWidget(new Header(true, QString("Supplier Report")));
    ASSERT_EVENTUALLY(framed->findChildren<Header *>().size() == 2 && !framed->findChildren<Header *>().first()->isVisibleTo(framed));
    Header *framedStatement = pushPage("/account_statement", new Header(true, QString("Account Statement"), QString("Supplier 2")));
    EXPECT_EQ(way(framedStatement), "/ Customer Report/ Supplier Report/ Account Statement/ Supplier 2");
    AppNavigator::pop();
    AppNavigator::pop();
    ASSERT_EQ(stack->count(), 2);
    // A titled page framed under the shell's bar (the assistant) is a section of its own, reached from
    // anywhere: its crumb names it alone, never the pages under it after it.
    auto *assistant = new QWidget;
    assistant->setWindowTitle("Assistant");
    QWidget *assistantFrame = framedUnderHeader(assistant);
    AppNavigator::push("/ai_chat", assistantFrame);
    Header *assistantHeader = assistantFrame->findChild<Header *>();
    ASSERT_NE(assistantHeader, nullptr);
    ASSERT_EVENTUALLY(assistantHeader->sectionName() == "Assistant");
    EXPECT_EQ(assistantHeader->breadcrumbText().toStdString(), "Home / Assistant");
    AppNavigator::pop();
    ASSERT_EQ(stack->count(), 2);

    // A page whose first name is the page below: that part opens it, and it is named once.
    Header *hub = pushPage("/items_hub", new Header(true, QString("Item Reports")));
    Header *report = pushPage("/item_movement", new Header(true, QString("Item Reports"), QString("Item Movement")));
    EXPECT_EQ(way(report), "/ Customer Report/ Item Reports/ Item Movement");
    EXPECT_EQ(way(hub), "/ Customer Report/ Item Reports");
    report->findChild<QPushButton *>("header_crumb_page")->click();
    EXPECT_EQ(stack->count(), 3);
    hub->findChild<QPushButton *>("header_crumb_section")->click();
    EXPECT_EQ(stack->count(), 1);

    auto *cashbox = new DesktopPageScaffold(QString("Cashbox"), new QWidget);
    AppNavigator::push("/cashbox_screen", cashbox);
    EXPECT_EQ(way(cashbox->findChild<Header *>()), "/ Cashbox");
    const QString section = cashbox->findChild<Header *>()->sectionName();
    auto *root = new DesktopPageScaffold(section, new QWidget);
    root->setParent(stack->widget(0));
    EXPECT_EQ(root->findChild<Header *>()->breadcrumbText().toStdString(), ("Home / " + section).toStdString());
    DesktopPageScaffold::desktopForTests() = std::nullopt;
}

// The crumb of an employee's account statement, with a long name, fits beside the bar's controls at
// both desktop sizes and in each language: it keeps "Home" and its last part (cut in its middle when
// it must be), drops the parts between when there is no room for them, shows each part it keeps in
// full or with an ellipsis, and never runs under the sync pill or the buttons after it.
TEST_F(HeaderTest, ALongCrumbKeepsItsFirstAndLastPartsAndNeverRunsUnderTheControls)
{
    // A name of 300 characters.
    const QString name = QStringLiteral("Abdulrahman Mohammed Abdullah Saleh Al-Qahtani Al-Shammari Al-Harbi Al-Otaibi "
                                        "Al-Dosari Al-Zahrani Al-Ghamdi Al-Maliki Al-Mutairi ")
                             .repeated(3)
                             .left(297) +
                         QStringLiteral("End");
    const struct {
        int width, height;
    } sizes[] = {{1200, 720}, {1600, 1000}};
    for (AppLanguage language : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        activeLanguageObs().set(language);
        qApp->setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (const auto &size : sizes) {
            SCOPED_TRACE(QString("%1 at %2").arg(int(language)).arg(size.width).toStdString());
            window.resize(size.width, size.height);
            registry->get<DrawerScreenController>().setIndex(4);
            AppNavigator::push("/home", new QWidget);
            auto *report = new QWidget;
            new Header(true, tx(u"تقرير الموظفين العام", u"General Employees Report", u"Genel Çalışanlar Raporu"), std::nullopt,
                       false, std::nullopt, false, false, report);
            AppNavigator::push("/general_employee_report_screen", report);
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            auto *header = new Header(true, tx(u"كشف حساب موظف", u"Employee Account Statement", u"Çalışan Hesap Ekstresi"), name,
                                      false, std::nullopt, false, false, page);
            column->addWidget(header);
            column->addStretch(1);
            AppNavigator::push("/employee_account_statement", page);
            QCoreApplication::processEvents();

            auto *crumbs = header->findChild<CrumbTrail *>();
            ASSERT_NE(crumbs, nullptr);
            const QRect trail(crumbs->mapTo(header, QPoint(0, 0)), crumbs->size());
            for (const char *control : {"header_bell", "header_language", "header_pharmacy_switcher_slot", "header_assistant_slot"}) {
                QWidget *w = header->findChild<QWidget *>(control);
                ASSERT_NE(w, nullptr) << control;
                EXPECT_FALSE(trail.intersects(QRect(w->mapTo(header, QPoint(0, 0)), w->size()))) << control;
            }
            QWidget *pill = header->findChild<SyncStatusPill *>();
            ASSERT_NE(pill, nullptr);
            EXPECT_FALSE(trail.intersects(QRect(pill->mapTo(header, QPoint(0, 0)), pill->size())));
            EXPECT_GE(pill->width(), pill->sizeHint().width());

            const QList<QPushButton *> &parts = crumbs->parts();
            ASSERT_GE(parts.size(), 3);
            // Each part shown stands inside the trail and is as wide as what it shows.
            for (QPushButton *part : parts) {
                if (part->isHidden())
                    continue;
                EXPECT_TRUE(crumbs->rect().contains(part->geometry())) << CrumbTrail::wholeText(part).toStdString();
                EXPECT_GE(part->width(), part->fontMetrics().horizontalAdvance(CrumbTrail::shownText(part)))
                    << CrumbTrail::shownText(part).toStdString();
            }
            EXPECT_EQ(CrumbTrail::shownText(parts.first()), tx(u"الرئيسية", u"Home", u"Ana Sayfa") + " / ");
            const QString last = CrumbTrail::shownText(parts.last());
            EXPECT_TRUE(last.startsWith("/ " + name.left(4))) << last.toStdString();
            EXPECT_TRUE(last.endsWith(QStringLiteral("End"))) << last.toStdString();
            // Too long for either size: the parts between went, with "…" in their place, or the last was cut.
            QWidget *gap = crumbs->findChild<QWidget *>("header_crumb_gap");
            const bool dropped = std::any_of(parts.begin() + 1, parts.end() - 1, [](QPushButton *p) { return p->isHidden(); });
            EXPECT_EQ(dropped, gap && !gap->isHidden());
            EXPECT_TRUE(dropped || last.contains(QChar(0x2026))) << last.toStdString();
            // The crumb read as a whole still names the whole way.
            EXPECT_TRUE(header->breadcrumbText().endsWith("/ " + name));
            while (stack->count() > 0)
                delete stack->widget(0);
        }
    }
    activeLanguageObs().set(AppLanguage::English);
    qApp->setLayoutDirection(Qt::LeftToRight);
}

// A page without a name of its own opened over others (the point of sale of a resale, opened over the
// billing history) ends the crumb with its section's name: the crumb names the page shown, not the page below.
TEST_F(HeaderTest, ASectionsPageOpenedOverAnotherPageEndsTheCrumbWithItself)
{
    DesktopPageScaffold::desktopForTests() = true;
    window.resize(1280, 720);
    AppNavigator::push("/point_of_sales_screen", new QWidget);
    registry->get<DrawerScreenController>().setIndex(1);
    auto *history = new QWidget;
    (new Header(true, QString("Billing history")))->setParent(history);
    AppNavigator::push("/invoice_history", history);
    auto *resale = new QWidget;
    auto *header = new Header(true);
    header->setParent(resale);
    AppNavigator::push("/point_of_sales_screen", resale);
    EXPECT_EQ(header->sectionName(), "Point of Sale");
    EXPECT_EQ(header->breadcrumbText(), "Home / Point of Sale/ Billing history/ Point of Sale");
    // The page shown opens nothing; the page below opens again.
    auto *last = header->findChild<QPushButton *>("header_crumb_page");
    ASSERT_NE(last, nullptr);
    last->click();
    EXPECT_EQ(stack->count(), 3);
    header->findChild<QPushButton *>("header_crumb_way")->click();
    EXPECT_EQ(stack->count(), 2);
}

TEST_F(HeaderTest, APageOpenedOverTheHomeSectionNamesHomeOnce)
{
    AppNavigator::push("/home", new QWidget);
    auto *page = new QWidget;
    AppNavigator::push("/balance_sheet_v2_screen", page);
    registry->get<DrawerScreenController>().setIndex(0);
    Header header(true, QString("Balance sheet"), std::nullopt);
    header.setParent(page);
    window.resize(1280, 720);
    EXPECT_EQ(header.sectionName(), "Home");
    EXPECT_EQ(header.breadcrumbText(), "Home / Balance sheet");
    EXPECT_EQ(header.findChild<QPushButton *>("header_crumb_section"), nullptr);
}

TEST_F(HeaderTest, BreadcrumbAndSectionOutsideTheShell)
{
    AppNavigator::push("/home", new QWidget);
    auto *page = new QWidget;
    AppNavigator::push("/customer_screen", page);
    registry->get<DrawerScreenController>().setIndex(4);
    Header header(true, QString("Customer ledger"), std::nullopt);
    header.setParent(page);
    window.resize(1280, 720);
    EXPECT_EQ(header.sectionName(), "Customers");
    EXPECT_EQ(header.breadcrumbText(), "Home / Customers/ Customer ledger");
    EXPECT_EQ(header.navigationKind(), "back");
    // The last part is the page shown; the section's part leads back to the section.
    header.findChild<QPushButton *>("header_crumb_page")->click();
    EXPECT_EQ(stack->count(), 2);
    header.findChild<QPushButton *>("header_crumb_section")->click();
    EXPECT_EQ(stack->count(), 1);

    Header hidden(true, std::nullopt, std::nullopt, true, std::nullopt, true, false);
    EXPECT_EQ(hidden.navigationKind(), "");
    Header titled(false, std::nullopt, std::nullopt, false, QString("Cashbox"));
    EXPECT_EQ(titled.sectionName(), "Cashbox");
}

TEST_F(HeaderTest, InsideTheShellTheButtonTogglesTheRail)
{
    HomeFeedRoute home;
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    auto *header = new Header;
    auto *scope = new DesktopShellScope(header, shell->content());
    shell->content()->addWidget(scope);
    EXPECT_EQ(header->navigationKind(), "rail");
    auto *nav = header->findChild<QToolButton *>("header_nav");
    EXPECT_EQ(nav->toolTip(), QString::fromUtf8("إخفاء القائمة"));
    nav->click();
    EXPECT_FALSE(registry->get<DrawerScreenController>().railVisible.get());
    EXPECT_EQ(nav->toolTip(), QString::fromUtf8("إظهار القائمة"));
    EXPECT_EQ(header->sectionName(), "Home");
}

TEST_F(HeaderTest, ShellScreenshotsArabicLightAndEnglishDark)
{
    HomeFeedRoute home;
    manager = true;
    const QString dir = QDir(QStringLiteral(KAVELO_SOURCE_DIR "/build")).filePath("shots");
    QDir().mkpath(dir);
    struct Shot {
        AppLanguage language;
        bool dark;
        const char *file;
    } shots[] = {{AppLanguage::Arabic, false, "shell-ar-light.png"}, {AppLanguage::English, true, "shell-en-dark.png"}};
    for (const Shot &s : shots) {
        activeLanguageObs().set(s.language);
        qApp->setLayoutDirection(s.language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ThemeManager::applyToApplication(s.dark);
        auto *frame = new QWidget;
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        auto *shell = new DesktopShell;
        column->addWidget(new DesktopShellScope(new Header(true, QString("Overview"))));
        column->addWidget(shell, 1);
        stack->addWidget(frame);
        stack->setCurrentWidget(frame);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(dir).filePath(s.file)));
        stack->removeWidget(frame);
        delete frame;
    }
    ThemeManager::applyToApplication(false);
}

TEST_F(HeaderTest, RedirectLeadsHomeWithARoleAfterItsDelay)
{
    RedirectToDashboardScreen::delayMs() = 20;
    auto saved = ScreenFactories::homeEntry();
    ScreenFactories::homeEntry() = [] { return ScreenFactories::placeholder("HomeEntry"); };
    auto *redirect = new RedirectToDashboardScreen;
    AppNavigator::push("RedirectToDashboardScreen", redirect);
    EXPECT_EQ(redirect->text(), "Redirecting you to the dashboard... Please wait");
    ASSERT_EVENTUALLY(stack->count() == 1 && stack->currentWidget()->objectName() == "/ads_screen");
    EXPECT_EQ(currentRouteObs().get(), "/ads_screen");

    // Closed within its delay: its pending redirect goes with it.
    RedirectToDashboardScreen::delayMs() = 60'000;
    QPointer<RedirectToDashboardScreen> closed = new RedirectToDashboardScreen;
    AppNavigator::push("RedirectToDashboardScreen", closed);
    AppNavigator::pop();
    ASSERT_EVENTUALLY(closed.isNull());
    EXPECT_EQ(stack->currentWidget()->objectName(), "/ads_screen");
    ScreenFactories::homeEntry() = saved;
    RedirectToDashboardScreen::delayMs() = 500;
}
