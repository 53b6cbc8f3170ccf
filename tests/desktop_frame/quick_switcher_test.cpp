// The swap badge on the header's pharmacy logo and the menu of the user's pharmacies.
#include "frame_fixture.h"

#include "views/shell/header.h"
#include "views/shell/quick_pharmacy_switcher.h"
#include "services/terminal/terminal_operator_service.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

// The organization's id gets a prefix, so role "a" belongs to "org-a" and a check on the role's id
// cannot pass with the pharmacy's. With active false the pharmacy is a suspended one.
Roles pharmacyRole(const QString &id, const QString &name, bool active, const QString &logo = QString())
{
    Roles role;
    role.id = id;
    Organization org;
    org.id = QStringLiteral("org-") + id;
    org.name = name;
    org.isActive = active;
    org.logo = logo;
    role.organization = org;
    return role;
}

// The organization is left unset, so this role must not count as a pharmacy.
Roles roleWithoutPharmacy()
{
    Roles role;
    role.id = QStringLiteral("no-org");
    return role;
}

// A null widget fails the test and is not clicked. The caller still runs on, because ASSERT leaves
// only the function it stands in.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Replaces the switch flow with one that only records its arguments, so a test can see whether a
// switch was asked for, and for which role, without one taking place.
class QuickSwitcherTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // With no time for the press and the turn, scale and turns can be read right after an
        // event.
        _SwapBadge::pressDurationMs() = 0;
        _SwapBadge::turnDurationMs() = 0;
        // The flag belongs to a singleton. It is cleared here and again in TearDown(), so a test
        // that stops while it is on does not hide the badge in the next one.
        TerminalOperatorService::instance().terminalMode.set(false);
        // The co_return makes this lambda a coroutine, which its Task return type needs. It
        // finishes without waiting for anything.
        ShellSession::instance().runSwitchPharmacyFlow = [this](QWidget *context, std::optional<Roles> target) -> QCoro::Task<void> {
            switchContexts << context;
            switchTargets << target;
            co_return;
        };
    }
    void TearDown() override
    {
        TerminalOperatorService::instance().terminalMode.set(false);
        _SwapBadge::pressDurationMs() = 120;
        _SwapBadge::turnDurationMs() = 300;
        FrameTest::TearDown();
    }

    // A page with a header for a user of these roles, current role "a".
    Header *showHeader(std::optional<QList<Roles>> roles)
    {
        User u;
        u.id = QStringLiteral("user-1");
        u.roles = roles;
        user = u;
        // The first role becomes the current one. With a missing or empty list there is no current
        // role at all.
        role = roles && !roles->isEmpty() ? std::optional<Roles>(roles->first()) : std::nullopt;
        auto *page = new QWidget;
        page->setObjectName("Page");
        auto *column = new QVBoxLayout(page);
        auto *header = new Header(false);
        column->addWidget(header);
        column->addStretch();
        AppNavigator::clearAndShow("Page", page);
        QCoreApplication::processEvents();
        return header;
    }

    // Clicks the badge and returns the menu, or null when none opened. The menu is searched for by
    // name under the switcher, so a previous one has to be gone before this is called again.
    _PharmacyMenu *openMenu(QuickPharmacySwitcher *switcher)
    {
        click(switcher->badge());
        return switcher->findChild<_PharmacyMenu *>("quick-pharmacy-switcher-menu");
    }

    // Entries at the same index in the two lists belong to one request. Both stay empty as long as
    // no switch was asked for.
    QList<QWidget *> switchContexts;
    QList<std::optional<Roles>> switchTargets;
};

} // namespace

TEST_F(QuickSwitcherTest, BadgeOnlyForTwoPharmaciesAndNeverOnATerminal)
{
    struct Case {
        const char *what;
        std::optional<QList<Roles>> roles;
        bool badge;
    };
    // What counts is the number of roles with a pharmacy, not the number of roles. In the last
    // case b is suspended and still counts, so its badge shows.
    const std::vector<Case> cases{
        {"roles not loaded", std::nullopt, false},
        {"no roles", QList<Roles>{}, false},
        {"one pharmacy", QList<Roles>{pharmacyRole("a", "A", true)}, false},
        {"one pharmacy among roles", QList<Roles>{roleWithoutPharmacy(), pharmacyRole("a", "A", true)}, false},
        {"two pharmacies", QList<Roles>{pharmacyRole("a", "A", true), roleWithoutPharmacy(), pharmacyRole("b", "B", false)}, true},
    };
    for (const Case &c : cases) {
        Header *header = showHeader(c.roles);
        QuickPharmacySwitcher *switcher = header->pharmacySwitcher();
        ASSERT_NE(switcher, nullptr) << c.what;
        // The logo is there with or without the badge.
        EXPECT_EQ(switcher->child()->objectName(), "header_logo") << c.what;
        EXPECT_EQ(switcher->badgeShown(), c.badge) << c.what;
        // Two where a badge is expected, otherwise one for a list with entries and none for an
        // empty or missing list. "One pharmacy among roles" holds two roles and gives 1.
        EXPECT_EQ(QuickPharmacySwitcher::pharmaciesOf(c.roles).size(), c.badge ? 2 : (c.roles && !c.roles->isEmpty() ? 1 : 0))
            << c.what;
    }

    // The terminal flag hides the badge and it comes back as soon as the flag clears.
    Header *header = showHeader(QList<Roles>{pharmacyRole("a", "A", true), pharmacyRole("b", "B", true)});
    QuickPharmacySwitcher *switcher = header->pharmacySwitcher();
    _SwapBadge *badge = switcher->findChild<_SwapBadge *>("quick-pharmacy-switcher-badge");
    ASSERT_EQ(badge, switcher->badge());
    EXPECT_EQ(badge->toolTip(), "Switch Pharmacy");
    EXPECT_EQ(badge->size(), QSize(26, 26));
    // Nothing is rebuilt between these steps: the switcher has to follow the flag by itself.
    TerminalOperatorService::instance().terminalMode.set(true);
    EXPECT_FALSE(switcher->badgeShown());
    TerminalOperatorService::instance().terminalMode.set(false);
    EXPECT_TRUE(switcher->badgeShown());

    // A refreshed profile with a single pharmacy drops the badge when the header rebuilds.
    User single = *user;
    // A copy is changed and then assigned as a whole, as a newly loaded profile would be.
    single.roles = QList<Roles>{pharmacyRole("a", "A", true)};
    user = single;
    // The language change is what makes the header rebuild here. The same switcher pointer is
    // asked afterwards, so the header has to keep its switcher.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(header, &change);
    EXPECT_FALSE(switcher->badgeShown());
}

TEST_F(QuickSwitcherTest, OnlyAnotherActivePharmacyStartsTheSwitch)
{
    // The logo of the first pharmacy is two blanks. It must be treated as no logo, which the
    // placeholder check below confirms.
    const QList<Roles> roles{pharmacyRole("a", "Pharmacy A", true, "  "), pharmacyRole("b", "Pharmacy B", false),
                             pharmacyRole("c", "Pharmacy C", true)};
    QuickPharmacySwitcher *switcher = showHeader(roles)->pharmacySwitcher();
    ASSERT_TRUE(switcher->badgeShown());

    // The rows: current one bold with the check, the suspended one greyed with its caption.
    _PharmacyMenu *menu = openMenu(switcher);
    ASSERT_NE(menu, nullptr);
    ASSERT_EVENTUALLY(menu->isVisible());
    QWidget *current = menu->findChild<QWidget *>("quick-pharmacy-switcher-item-a");
    QWidget *suspended = menu->findChild<QWidget *>("quick-pharmacy-switcher-item-b");
    QWidget *other = menu->findChild<QWidget *>("quick-pharmacy-switcher-item-c");
    ASSERT_TRUE(current && suspended && other);
    EXPECT_EQ(current->height(), 48);
    // The rows keep the order of the roles; the suspended one is not moved to the end.
    EXPECT_LT(current->y(), suspended->y());
    EXPECT_LT(suspended->y(), other->y());
    EXPECT_TRUE(current->findChild<QLabel *>("quick-pharmacy-switcher-name")->font().bold());
    EXPECT_NE(current->findChild<QWidget *>("quick-pharmacy-switcher-current"), nullptr);
    EXPECT_TRUE(current->findChild<QWidget *>("quick-pharmacy-switcher-logo")->property("placeholder").toBool());
    EXPECT_EQ(suspended->findChild<QLabel *>("quick-pharmacy-switcher-suspended")->text(), "Suspended");
    // The logo is a picture and cannot be greyed through a text colour, so the test looks for a
    // graphics effect on it.
    EXPECT_NE(suspended->findChild<QWidget *>("quick-pharmacy-switcher-logo")->graphicsEffect(), nullptr);
    EXPECT_FALSE(other->findChild<QLabel *>("quick-pharmacy-switcher-name")->font().bold());
    EXPECT_EQ(other->findChild<QWidget *>("quick-pharmacy-switcher-current"), nullptr);
    EXPECT_EQ(other->findChild<QLabel *>("quick-pharmacy-switcher-suspended"), nullptr);

    // Picking the current pharmacy and dismissing the menu start nothing.
    click(current);
    // The menu must be gone before the next one is opened, or the search by name could find the
    // old one.
    ASSERT_EVENTUALLY(switcher->findChild<_PharmacyMenu *>("quick-pharmacy-switcher-menu") == nullptr);
    menu = openMenu(switcher);
    ASSERT_NE(menu, nullptr);
    // Sent straight to the menu, so the test does not depend on which widget has the keyboard
    // focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(menu, &escape);
    ASSERT_EVENTUALLY(switcher->findChild<_PharmacyMenu *>("quick-pharmacy-switcher-menu") == nullptr);
    // Covers both the click on the current row and the Escape key, since either would have left an
    // entry.
    EXPECT_TRUE(switchTargets.isEmpty());
    EXPECT_FALSE(AppSnackBar::isShowing());

    // A suspended pharmacy: the warning, no switch.
    click(openMenu(switcher)->findChild<QWidget *>("quick-pharmacy-switcher-item-b"));
    // The key is built from type and text, so this one comparison checks that the message is a
    // warning and that its wording is right.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::warning, "This pharmacy is suspended — it cannot be opened.",
                                          std::nullopt));
    EXPECT_TRUE(switchTargets.isEmpty());

    // Another active pharmacy: the switch with that role, from the header.
    const double turnsBefore = switcher->badge()->turns();
    click(openMenu(switcher)->findChild<QWidget *>("quick-pharmacy-switcher-item-c"));
    ASSERT_EVENTUALLY(switchTargets.size() == 1);
    ASSERT_TRUE(switchTargets.first().has_value());
    EXPECT_EQ(switchTargets.first()->id, "c");
    // The flow gets the switcher as its context, not the menu, which closes once a row is chosen.
    EXPECT_EQ(switchContexts.first(), switcher);
    EXPECT_DOUBLE_EQ(switcher->badge()->turns(), turnsBefore + 0.5);
}

TEST_F(QuickSwitcherTest, BadgeSitsOnTheLowerStartRim)
{
    // A box of 56 by 40 has its centre at (28, 20), and the largest circle in it has radius 20. At
    // 45 degrees that is 20 × 0.7071 = 14.142 along each axis, so the point is about (13.86,
    // 34.14). Right to left only x is mirrored, to about 42.14.
    const QPointF ltr = QuickPharmacySwitcher::_rimPoint(QSizeF(56, 40), Qt::LeftToRight);
    EXPECT_NEAR(ltr.x(), 28 - 14.142, 0.01);
    EXPECT_NEAR(ltr.y(), 20 + 14.142, 0.01);
    EXPECT_NEAR(QuickPharmacySwitcher::_rimPoint(QSizeF(56, 40), Qt::RightToLeft).x(), 28 + 14.142, 0.01);

    const QList<Roles> roles{pharmacyRole("a", "A", true), pharmacyRole("b", "B", true)};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set before showHeader(), so that the header is built in this direction.
        qApp->setLayoutDirection(direction);
        QuickPharmacySwitcher *switcher = showHeader(roles)->pharmacySwitcher();
        QCoreApplication::processEvents();
        const QRect logo = switcher->child()->geometry();
        const QRect badge = switcher->badge()->geometry();
        const bool rtl = direction == Qt::RightToLeft;
        // One check serves both directions: the badge's centre must lie right of the logo's in
        // right-to-left and must not in left-to-right.
        EXPECT_EQ(badge.center().x() > logo.center().x(), rtl) << (rtl ? "rtl" : "ltr");
        EXPECT_GT(badge.center().y(), logo.center().y());
        // Nothing of the badge is cut off by the switcher's own box.
        EXPECT_TRUE(switcher->rect().contains(badge)) << (rtl ? "rtl" : "ltr");
    }

    // A press shrinks the badge; a press released outside restores it without opening anything.
    qApp->setLayoutDirection(Qt::LeftToRight);
    _SwapBadge *badge = showHeader(roles)->pharmacySwitcher()->badge();
    // The point (13, 13) is the middle of the 26-pixel badge. Press and release are sent
    // separately, as a whole click would leave no moment to see the pressed state.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(13, 13), badge->mapToGlobal(QPointF(13, 13)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(badge, &press);
    EXPECT_TRUE(badge->isPressed());
    EXPECT_DOUBLE_EQ(badge->scale(), 0.82);
    // The point (60, 60) is well outside the badge, yet the event goes to the badge: Qt sends the
    // release to the widget that took the press, wherever the pointer is by then.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(60, 60), badge->mapToGlobal(QPointF(60, 60)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(badge, &away);
    EXPECT_FALSE(badge->isPressed());
    EXPECT_DOUBLE_EQ(badge->scale(), 1.0);
    // The turn goes with a completed click, so 0.0 shows that this press did not count as one.
    EXPECT_DOUBLE_EQ(badge->turns(), 0.0);
    EXPECT_EQ(badge->parentWidget()->findChild<_PharmacyMenu *>("quick-pharmacy-switcher-menu"), nullptr);
}
