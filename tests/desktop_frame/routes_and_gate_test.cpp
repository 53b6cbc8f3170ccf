/*
 * Exercises the path from a route name to a visible page and the gate that decides whether that
 * page may show. A name is looked up in RouteTable, getScreenForRoute builds the screen and wraps
 * it in an OrgActiveGate, and NavigationRoutes puts pages on the fixture's stack and hands back a
 * task that completes when the page leaves. The gate tests then cover the decision on plain values
 * first and on built widgets after that. RouteTable keeps its factories in static state, so a
 * factory set by a test stays until it is cleared.
 */
#include "frame_fixture.h"

#include "core/routers/navigation_routes.h"
#include "views/shell/org_active_gate.h"
#include "core/routers/route_table.h"
#include "support/await_task.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

using RoutesTest = FrameTest;

TEST_F(RoutesTest, EveryRouteNameResolvesInsideTheGate)
{
    const QStringList names = RouteTable::routeNames();
    EXPECT_EQ(names.size(), 88);
    // A set drops repeats, so equal sizes prove that no name is listed twice. Two names may still
    // share one screen class, as the next two checks show.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 88);
    EXPECT_EQ(RouteTable::screenClassOf("/privacy_policy_screen"), "PrivacyPolicyScreen");
    EXPECT_EQ(RouteTable::screenClassOf("/condationa_screen"), "PrivacyPolicyScreen");
    // A screen that exists opens; the others show the unknown-route page under their own name.
    ASSERT_TRUE(RouteTable::setScreen("/ads_screen", [](const QVariantMap &) {
        auto *w = new QLabel("home feed");
        w->setObjectName("AdsScreen");
        return static_cast<QWidget *>(w);
    }));
    for (const QString &name : names) {
        // The caller owns the returned screen; the pointer deletes each gate with its page before
        // the next name is built.
        std::unique_ptr<QWidget> screen(getScreenForRoute(name));
        auto *gate = qobject_cast<OrgActiveGate *>(screen.get());
        ASSERT_NE(gate, nullptr) << name.toStdString();
        if (name == "/ads_screen") {
            EXPECT_EQ(gate->page()->objectName(), "AdsScreen");
        } else {
            auto *unknown = qobject_cast<_UnknownRouteScreen *>(gate->page());
            ASSERT_NE(unknown, nullptr) << name.toStdString();
            EXPECT_EQ(unknown->text(), "No screen is defined for this path: " + name);
        }
    }
    // An empty factory takes the label out of the static table again.
    RouteTable::setScreen("/ads_screen", {});
}

TEST_F(RoutesTest, OddNamesAreMatchedExactly)
{
    // Lookup ignores neither case nor the leading slash: some names are stored without a slash or
    // with capitals inside, so tidying a name on either side would break its match.
    struct Case {
        const char *name;
        bool known;
    } cases[] = {
        {"supplier_return_reports_screen", true},
        {"supplier_discount_reports_screen", true},
        {"/supplier_return_reports_screen", false},
        {"/customer_screen", true},
        {"/Customer_screen", false},
        {"/refund_Purchasing_Items_Screen", true},
        {"/refund_purchasing_items_screen", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RouteTable::contains(c.name), c.known) << c.name;
    // setScreen answers false for a name outside the table; it fills known routes and cannot add
    // one.
    EXPECT_FALSE(RouteTable::setScreen("/Customer_screen", [](const QVariantMap &) { return new QWidget; }));

    // _screenForRoute gives the bare page, so the cast needs no step through a gate as it does
    // with getScreenForRoute.
    std::unique_ptr<QWidget> screen(_screenForRoute("/supplier_return_reports_screen"));
    EXPECT_EQ(qobject_cast<_UnknownRouteScreen *>(screen.get())->text(),
              "No screen is defined for this path: /supplier_return_reports_screen");
    activeLanguageObs().set(AppLanguage::Arabic);
    std::unique_ptr<QWidget> arabic(_screenForRoute("/x"));
    EXPECT_EQ(qobject_cast<_UnknownRouteScreen *>(arabic.get())->text(), QString::fromUtf8("لم يتم تعريف شاشة لهذا المسار: /x"));
    activeLanguageObs().set(AppLanguage::Turkish);
    std::unique_ptr<QWidget> turkish(_screenForRoute("/x"));
    EXPECT_EQ(qobject_cast<_UnknownRouteScreen *>(turkish.get())->text(), QString::fromUtf8("Bu yol için tanımlanmış bir ekran yok: /x"));

    // Sub-pages map to the drawer entry they belong to, while a route that is itself an entry maps
    // to itself.
    EXPECT_EQ(Routes::drawerSectionRoute("/purchasing_items_payment"), "/purchasing_items_screen");
    EXPECT_EQ(Routes::drawerSectionRoute("/refund_Purchasing_Items_Screen"), "/purchasing_items_screen");
    EXPECT_EQ(Routes::drawerSectionRoute("/customer_screen"), "/customer_screen");
}

TEST_F(RoutesTest, JumpPushesPagesAndGivesTheirResult)
{
    // By name: gated, named after the route, with the arguments on the page.
    QVariantMap args{{"id", "count-7"}};
    // The page is on the stack as soon as the call returns, before the task is awaited. This task
    // stays pending while the second page is opened and popped above it.
    QCoro::Task<QVariant> byName = NavigationRoutes::jumpByRouteName("/cashbox_jard_detail_screen", args);
    ASSERT_EQ(stack->count(), 1);
    QWidget *page = stack->currentWidget();
    EXPECT_EQ(page->objectName(), "/cashbox_jard_detail_screen");
    EXPECT_NE(qobject_cast<OrgActiveGate *>(page), nullptr);
    EXPECT_EQ(page->property("routeArguments").toMap().value("id"), "count-7");

    // A ready screen: "/" and its class name, no gate; pop hands over the result.
    auto *label = new QLabel("cashbox");
    QCoro::Task<QVariant> byObject = NavigationRoutes::jump(label);
    EXPECT_EQ(stack->currentWidget(), label);
    EXPECT_EQ(label->objectName(), "/QLabel");
    EXPECT_EQ(currentRouteObs().get(), "/QLabel");
    ASSERT_TRUE(AppNavigator::pop(QVariant(42)));
    EXPECT_EQ(awaitTask(std::move(byObject)).toInt(), 42);

    // A replaced page completes empty.
    AppNavigator::replace("/other", new QWidget);
    // The pop uncovered the named page, so replace removed that one; its task ends with an invalid
    // QVariant, not with 42.
    EXPECT_FALSE(awaitTask(std::move(byName)).isValid());
}

TEST_F(RoutesTest, GateDecisionFollowsTheWatchedValueThenTheCachedFlag)
{
    // A watched value wins whenever there is one, and only 1 shows the page: cached true with
    // watched 2 is blocked, cached false with watched 1 is shown. Without it the cached flag
    // decides, and an absent flag allows the page.
    struct Case {
        std::optional<bool> cached;
        std::optional<int> watched;
        bool page;
    } cases[] = {
        {std::nullopt, std::nullopt, true}, {true, std::nullopt, true},  {false, std::nullopt, false},
        {false, 1, true},                   {true, 0, false},            {true, 2, false},
        {std::nullopt, -1, false},
    };
    // In a failure message -9 marks an absent optional, a number that no case uses.
    for (const Case &c : cases)
        EXPECT_EQ(OrgActiveGate::pageAllowed(c.cached, c.watched), c.page)
            << (c.cached ? int(*c.cached) : -9) << "/" << (c.watched ? *c.watched : -9);
    EXPECT_EQ(OrgActiveGate::watchKey("abc"), "org_active_abc");
}

TEST_F(RoutesTest, ClosedDatabaseDecidesByTheCachedFlag)
{
    role = roleOf(false);
    {
        OrgActiveGate gate(new QLabel("page"));
        EXPECT_FALSE(gate.showsPage());
        auto *inactive = gate.findChild<_OrgInactiveScreen *>();
        ASSERT_NE(inactive, nullptr);
        EXPECT_EQ(inactive->findChild<QLabel *>("org_inactive_title")->text(), "This pharmacy has been suspended");
        // A user with one role sees only "Log Out".
        EXPECT_EQ(inactive->findChild<QPushButton *>("org_inactive_switch"), nullptr);
        EXPECT_EQ(inactive->findChild<QPushButton *>("org_inactive_logout")->text(), "Log Out");
    }
    // Only an explicit false blocks: a role with no flag, and no role at all, both show the page.
    role = roleOf(std::nullopt);
    EXPECT_TRUE(OrgActiveGate(new QLabel("page")).showsPage());
    role.reset();
    EXPECT_TRUE(OrgActiveGate(new QLabel("page")).showsPage());

    // The active role is suspended again, but the user now holds two roles, which is what brings
    // up the switch button.
    role = roleOf(false);
    User u;
    u.roles = QList<Roles>{roleOf(false), roleOf(true, "org-2")};
    user = u;
    OrgActiveGate gate(new QLabel("page"));
    EXPECT_EQ(gate.findChild<QPushButton *>("org_inactive_switch")->text(), "Switch Pharmacy");
}
