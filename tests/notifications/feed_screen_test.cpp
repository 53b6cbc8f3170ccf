// Tap routing and the notifications screen, driven through their widgets.
#include "notifications_fixture.h"

#include "bindings/registry.h"
#include "controllers/notifications/notifications_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/helper/notification_router.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/app_flags.h"
#include "services/notifications/notifications_service.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/notifications/screens/notifications_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace notifications_test;

namespace {

// Answers every request at once with an empty Json, so the notifications service can be built and
// used without a network.
class NoApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

// One recorded navigation: the route and the arguments that the jump handler received.
struct Jump {
    QString route;
    QVariantMap arguments;
    bool operator==(const Jump &) const = default;
};

// Puts a real page stack, registry, service and controller together, and records jumps instead of
// opening their pages. Much of this is global state, so what SetUp installs has to be undone in
// TearDown or it would leak into later tests.
class FeedScreenTest : public NotificationsTest {
protected:
    void SetUp() override
    {
        NotificationsTest::SetUp();
        // The tests compare English labels, while TearDown puts the language back to Arabic.
        activeLanguageObs().set(AppLanguage::English);
        NotificationsController::reloadSettleMs() = 0;
        stack = showPageStackWindow(window);
        registry.lazy<NotificationsService>([this](Registry &) { return std::make_unique<NotificationsService>(api); });
        registry.lazy<NotificationsController>(
            [](Registry &r) { return std::make_unique<NotificationsController>(r.get<NotificationsService>()); });
        registry.putRecreatable<NotificationsController>();
        Registry::install(&registry);
        // The cast gives the lambda the return type QWidget * instead of a pointer to the screen
        // class.
        NotificationRouter::feedFactory() = [] { return static_cast<QWidget *>(new NotificationsScreen()); };
        // The handler captures the fixture, so TearDown must clear it before the fixture is
        // destroyed.
        NavigationRoutes::setArgumentsJumpHandler([this](const QString &r, const QVariantMap &a) { jumps.append({r, a}); });
        // Starts on a route other than the feed's, so a later check for kFeedRouteName shows that
        // opening the feed really changed it.
        currentRouteObs().set(QStringLiteral("/ads_screen"));
    }
    void TearDown() override
    {
        NavigationRoutes::setArgumentsJumpHandler(nullptr);
        NotificationRouter::feedFactory() = nullptr;
        // Deleting a page takes it out of the stack, so index 0 is the next one each time round.
        // The pages go first, while the controller and the registry they were built on still
        // exist.
        while (stack->count())
            delete stack->widget(0);
        registry.deleteAndReset<NotificationsController>();
        Registry::install(nullptr);
        AppNavigator::setStack(nullptr);
        NotificationsController::reloadSettleMs() = 250;
        activeLanguageObs().set(AppLanguage::Arabic);
        NotificationsTest::TearDown();
    }
    // Opens the feed the way the router does and returns the page on top, or null if that is not a
    // notifications screen. Callers assert on the result before using it.
    NotificationsScreen *openFeed()
    {
        NotificationRouter::_openFeed();
        auto *screen = qobject_cast<NotificationsScreen *>(AppNavigator::top());
        return screen;
    }
    int feedsOpen() const { return window.findChildren<NotificationsScreen *>().size(); }
    // Collects the texts of the labels with this object name, leaving out those hidden within
    // root. The order is that of the widget tree, not of positions on the screen.
    QStringList visibleTexts(QWidget *root, const QString &name)
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>(name))
            if (l->isVisibleTo(root))
                out << l->text();
        return out;
    }

    // Members are destroyed in reverse order, so the registry, with the service built from api,
    // goes before api itself.
    NoApi api;
    Registry registry;
    QWidget window;
    QStackedWidget *stack = nullptr;
    QList<Jump> jumps;
};

} // namespace

TEST_F(FeedScreenTest, TapsResolveByTypeThenDeepLinkElseTheFeedOpensOnce)
{
    using V = QVariantMap;
    // A type with a route of its own decides first, then the deep link, whose path is matched
    // without regard to case. cashbox_shortage has no route: with a link it follows the link,
    // without one it ends in the feed. A type passed separately replaces the one in the data
    // completely, so purchase_recorded in the data does not help when cashbox_shortage is passed.
    const struct {
        V data;
        std::optional<QString> type;
        std::optional<Jump> jump; // none: the feed
    } cases[] = {
        {{{"type", "low_stock"}}, {}, Jump{"/reorder_point_items_report", {{"argument", "reorder:below_point"}}}},
        {{{"type", "stock_digest"}}, {}, Jump{"/reorder_point_items_report", {{"argument", "reorder:below_point"}}}},
        {{{"type", "negative_stock"}}, {}, Jump{"/reorder_point_items_report", {{"argument", "reorder:negative"}}}},
        {{{"type", "expiring_stock"}}, {}, Jump{"/reports_expired_items_screen", {{"argument", "expiry:all"}}}},
        {{{"type", "purchase_draft_finalized"}}, {}, Jump{"/purchasing_items_screen", {}}},
        {{{"type", "zakat_hawl_due"}}, {}, Jump{"/zakat_screen", {}}},
        {{{"type", "chain_transfer_request_cancelled"}}, {}, Jump{"/chain_transfer_hub_screen", {}}},
        {{{"type", "student_registration_submitted"}}, {}, Jump{"/student_requests_screen", {}}},
        {{{"type", "cashbox_shortage"}, {"deeplink", "/reports/reorder?filter=negative"}}, {},
         Jump{"/reorder_point_items_report", {{"argument", "reorder:negative"}}}},
        {{{"deeplink", "/Chain-Transfer/42"}}, {}, Jump{"/chain_transfer_hub_screen", {}}},
        {{{"deeplink", "/REPORTS/expiring"}}, {}, Jump{"/reports_expired_items_screen", {{"argument", "expiry:all"}}}},
        {{{"deeplink", "/inventory"}}, QStringLiteral("stocktaking_unapproved"), Jump{"/inventory_screen", {}}},
        {{{"type", "LOW_STOCK"}}, QStringLiteral("purchase_recorded"), Jump{"/purchasing_items_screen", {}}}, // a passed type wins
        {{{"type", "purchase_recorded"}}, QStringLiteral("cashbox_shortage"), std::nullopt},
        {{{"type", "cashbox_shortage"}}, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        jumps.clear();
        // The cases share one window. Comparing with the count before the tap shows that a jump
        // opens no feed beside it, and the two feed cases at the end must leave one screen between
        // them.
        const int before = feedsOpen();
        NotificationRouter::route(c.data, c.type);
        QCoreApplication::processEvents();
        if (c.jump) {
            ASSERT_EQ(jumps.size(), 1) << c.data.value("type").toString().toStdString();
            EXPECT_EQ(jumps.first().route, c.jump->route);
            EXPECT_EQ(jumps.first().arguments, c.jump->arguments) << c.jump->route.toStdString();
            EXPECT_EQ(feedsOpen(), before);
        } else {
            EXPECT_TRUE(jumps.isEmpty());
            EXPECT_EQ(feedsOpen(), 1); // opened once, never a second time on top of itself
            EXPECT_EQ(currentRouteObs().get(), NotificationRouter::kFeedRouteName);
        }
    }

    // The launch tap is routed once; a tap while running waits its delay.
    FirebaseConfig::pendingTap() = {{"type", "low_stock"}};
    jumps.clear();
    // The first call uses the pending tap up, so the second finds nothing and there is still one
    // jump.
    NotificationRouter::consumePending();
    NotificationRouter::consumePending();
    QCoreApplication::processEvents();
    EXPECT_EQ(jumps.size(), 1);
    FirebaseConfig::tapRoutingDelayMs() = 30;
    PushMessage tap;
    tap.data = {{"type", "zakat_hawl_due"}};
    FirebaseConfig::_handleNotificationTap(tap);
    // Checked straight after the tap, before the 30 ms are over: nothing has been routed yet.
    EXPECT_EQ(jumps.size(), 1);
    ASSERT_EVENTUALLY(jumps.size() == 2);
    EXPECT_EQ(jumps.last().route, "/zakat_screen");

    // A tap whose session ends within its delay opens nothing in the next session; the next
    // session's own tap, due after it, still routes.
    FirebaseConfig::_handleNotificationTap(tap);
    // Signing in as another user ends the session in which the zakat tap was made, while that tap
    // is still waiting.
    notifications_test::signIn(QStringLiteral("u2"), QStringLiteral("org-2"));
    PushMessage next;
    next.data = {{"type", "low_stock"}};
    FirebaseConfig::_handleNotificationTap(next);
    // The new session's tap was made after the stale one with the same delay, so once it has
    // arrived the stale one would have arrived too. A count of exactly 3, with the third jump not
    // going to the zakat screen, shows it was dropped.
    ASSERT_EVENTUALLY(jumps.size() >= 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(jumps.size(), 3);
    EXPECT_NE(jumps.at(2).route, "/zakat_screen");
}

// Needs no fixture: the functions under test are static and depend only on the times passed in and
// the active language.
TEST(NotificationsScreenText, DayLabelsAndAges)
{
    activeLanguageObs().set(AppLanguage::English);
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));
    // Labels follow the calendar date, not the hours passed. From 9:30, nine hours back is 00:30
    // of the same day, while ten hours back is 23:30 of the day before. An hour ahead is still
    // "Today".
    EXPECT_EQ(NotificationsScreen::_dayLabel(now.addSecs(-3600 * 9), now), "Today");
    EXPECT_EQ(NotificationsScreen::_dayLabel(now.addSecs(3600), now), "Today");
    EXPECT_EQ(NotificationsScreen::_dayLabel(now.addSecs(-3600 * 10), now), "Yesterday");
    EXPECT_EQ(NotificationsScreen::_dayLabel(now.addDays(-3), now), "2026-03-07");
    EXPECT_EQ(NotificationsScreen::_dayLabel(std::nullopt, now), std::nullopt);
    // Ages are rounded down, so 23 h 59 min reads as 23h and 6 days 23 hours as 6d. A time in the
    // future (-60) reads as just now, and from seven days on the plain date stands in both
    // languages.
    const struct {
        qint64 secondsAgo;
        const char *en, *tr;
    } ages[] = {{30, "Just now", "Az once"},         {-60, "Just now", "Az once"},       {59 * 60, "59m ago", "59 dk once"},
                {60 * 60, "1h ago", "1 sa once"},    {23 * 3600 + 59 * 60, "23h ago", "23 sa once"},
                {24 * 3600, "1d ago", "1 g once"},   {6 * 86400 + 23 * 3600, "6d ago", "6 g once"},
                {7 * 86400, "2026-03-03", "2026-03-03"}};
    for (const auto &a : ages) {
        // The text is made from the language active at the time of the call, so it has to be set
        // before each of the two checks.
        activeLanguageObs().set(AppLanguage::English);
        EXPECT_EQ(_NotificationTile::_relativeTime(now.addSecs(-a.secondsAgo), now), a.en);
        activeLanguageObs().set(AppLanguage::Turkish);
        EXPECT_EQ(_NotificationTile::_relativeTime(now.addSecs(-a.secondsAgo), now), a.tr);
    }
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(_NotificationTile::_relativeTime(now.addSecs(-3 * 3600), now), QString::fromUtf8("قبل 3 ساعة"));
    // An unknown type falls back to a default icon and colour instead of failing.
    EXPECT_EQ(_NotificationTile::_typeIcon("mystery"), "ntf_campaign");
    EXPECT_EQ(_NotificationTile::_typeColor("mystery"), QColor(0x02, 0x77, 0xBF));
    EXPECT_EQ(_NotificationTile::_typeColor("negative_stock"), QColor(0xF7, 0x55, 0x55));
}

// Follows one feed from loading through expanding, reading and routing to marking everything read.
// The steps build on each other: the unread count goes down from 3 as they run.
TEST_F(FeedScreenTest, TheFeedGroupsByDayMarksReadAndRoutesOrExpandsOnTap)
{
    openDatabase();
    const QDateTime now = QDateTime::currentDateTime();
    // Goes back by whole days and then by minutes in local time, and only then converts to UTC,
    // the form in which the notices are stored.
    const auto ago = [&](int days, int minutes) { return now.addDays(-days).addSecs(-60 * minutes).toUTC().toString(Qt::ISODate); };
    // Six lines, long enough that the collapsed tile cannot show the whole body.
    const std::string longText = "One line of the notice that goes on.\nTwo\nThree\nFour\nFive\nSix";
    notice("p", "purchase_recorded", "org-1", ago(0, 1));
    notice("s", "staff_announcement", "org-1", ago(0, 2), QVariant(), "u1", {{"sender_name", "Demo Manager"}});
    notice("y", "stocktaking_unapproved", "org-1", ago(1, 0), QVariant(), "u1", {{"deeplink", "/inventory"}});
    // This one already has a read time, so three of the four notices are unread.
    notice("b", "low_stock", "org-1", ago(5, 0), "2026-01-01T00:00:00Z", "u1", {{"blast_id", "b1"}});
    // Replaces the whole data of 's' to give it a title and the long body. The sender's name has
    // to be repeated in the nested data because the sender label is checked below.
    sql("UPDATE notifications SET data = ? WHERE id = 's'",
        {QString::fromStdString(nlohmann::ordered_json{{"type", "staff_announcement"}, {"title", "Meeting"},
                                                        {"body", longText}, {"data", {{"sender_name", "Demo Manager"}}}}
                                    .dump())});

    NotificationsScreen *screen = openFeed();
    ASSERT_TRUE(screen);
    // Waits for the newest and the oldest notice, so the checks below do not run on a half-filled
    // list.
    ASSERT_EVENTUALLY(screen->tileFor("b") && screen->tileFor("p"));
    const QStringList days{"Today", "Yesterday", now.addDays(-5).date().toString("yyyy-MM-dd")};
    ASSERT_EVENTUALLY(visibleTexts(screen, "notification_day_header") == days);
    // No divider beside a header: three tiles under "Today"... one divider between the two of today.
    EXPECT_EQ(screen->findChildren<QWidget *>("notification_divider").size(), 1);
    auto *pill = screen->findChild<QLabel *>("notifications_unread_pill");
    ASSERT_EVENTUALLY(pill->isVisibleTo(screen) && pill->text() == "3 unread");

    // The blast id makes an administration notice whatever its type.
    _NotificationTile *blast = screen->tileFor("b");
    EXPECT_TRUE(blast->findChild<QLabel *>("notification_admin_pill")->isVisibleTo(blast));
    EXPECT_FALSE(blast->findChild<QWidget *>("notification_dot")->isVisibleTo(blast));
    _NotificationTile *staff = screen->tileFor("s");
    EXPECT_EQ(staff->findChild<QLabel *>("notification_sender")->toolTip(), "From Demo Manager");

    // A long staff announcement opens in place and is marked read; another tap closes it.
    ASSERT_EVENTUALLY(staff->bodyOverflows());
    // Taken before the tap on 's', so that a needless redraw of its neighbour shows up as a higher
    // count.
    const int renders = screen->tileFor("p")->renderCount();
    QTest::mouseClick(staff, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(staff->expanded());
    EXPECT_TRUE(jumps.isEmpty());
    ASSERT_EVENTUALLY(pill->text() == "2 unread");
    // The count and the feed are two streams: the tile follows once the feed has come too.
    ASSERT_EVENTUALLY(!staff->findChild<QWidget *>("notification_dot")->isVisibleTo(staff));
    EXPECT_EQ(screen->tileFor("s"), staff); // the same tile, keyed by id
    EXPECT_EQ(screen->tileFor("p")->renderCount(), renders); // one read mark re-renders one tile
    QTest::mouseClick(staff, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_FALSE(staff->expanded());

    // The stocktaking notice opens the sessions list by its deep link.
    QTest::mouseClick(screen->tileFor("y"), Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_EVENTUALLY(jumps.size() == 1);
    EXPECT_EQ(jumps.first().route, "/inventory_screen");

    // "Mark all read" clears the pill and hides itself.
    auto *markAll = screen->findChild<QPushButton *>("notifications_mark_all");
    // 'p' was never tapped and is still unread, so the button has a reason to be on show.
    ASSERT_EVENTUALLY(markAll->isVisibleTo(screen));
    QTest::mouseClick(markAll, Qt::LeftButton);
    ASSERT_EVENTUALLY(!pill->isVisibleTo(screen) && !markAll->isVisibleTo(screen));
}

// A long feed stands in order, newest first, every tile under its day; a read mark re-renders its own
// tile and lays out nothing again; a new notice comes on top with every other tile and line kept.
TEST_F(FeedScreenTest, ALongFeedStandsInOrderAndAReadMarkLaysOutNothingAgain)
{
    openDatabase();
    const QDateTime now = QDateTime::currentDateTime();
    // 120 notices half an hour apart reach back 60 hours and so fall on several days. The
    // zero-padded number in the id also gives the expected order, n000 being the newest.
    const int n = 120;
    for (int i = 0; i < n; ++i)
        notice(QStringLiteral("n%1").arg(i, 3, 10, QChar('0')), "low_stock", "org-1",
               now.addSecs(-1800LL * (i + 1)).toUTC().toString(Qt::ISODate));
    NotificationsScreen *screen = openFeed();
    ASSERT_TRUE(screen);
    // Lists the ids of the visible tiles from top to bottom. Sorting by y is needed because
    // findChildren follows the widget tree, which need not match the positions on the screen.
    const auto tilesInOrder = [&] {
        QList<_NotificationTile *> tiles;
        for (_NotificationTile *t : screen->findChildren<_NotificationTile *>())
            if (t->isVisibleTo(screen))
                tiles << t;
        std::sort(tiles.begin(), tiles.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        QStringList ids;
        for (_NotificationTile *t : tiles)
            ids << t->notification().id;
        return ids;
    };
    QStringList expected;
    for (int i = 0; i < n; ++i)
        expected << QStringLiteral("n%1").arg(i, 3, 10, QChar('0'));
    ASSERT_EVENTUALLY(tilesInOrder() == expected);
    auto *pill = screen->findChild<QLabel *>("notifications_unread_pill");
    ASSERT_EVENTUALLY(pill->text() == QStringLiteral("%1 unread").arg(n));
    // Each day's header stands above its own tiles: no tile above a header is later than it.
    const QList<QLabel *> headers = screen->findChildren<QLabel *>("notification_day_header");
    ASSERT_GE(headers.size(), 2);
    for (QLabel *h : headers)
        for (_NotificationTile *t : screen->findChildren<_NotificationTile *>()) {
            // Works out the day of the tile in the same way as the screen does and compares it
            // with the header's text. A notice without a day equals no header and is passed over.
            const std::optional<QString> day = NotificationsScreen::_dayLabel(t->notification().createdAt, QDateTime::currentDateTime());
            if (day == h->text()) {
                EXPECT_GT(t->y(), h->y()) << t->notification().id.toStdString();
            }
        }

    // A QPointer turns null when its widget is deleted, so rebuilt lines can be told from kept
    // ones even if their number is the same.
    QList<QPointer<QWidget>> lines;
    for (QWidget *w : screen->findChildren<QWidget *>("notification_divider"))
        lines << w;
    // The first tile of a day has its header above it and no line, so there are 120 lines less one
    // for each header.
    EXPECT_EQ(lines.size(), n - headers.size());
    QHash<QString, int> renders;
    for (_NotificationTile *t : screen->findChildren<_NotificationTile *>())
        renders.insert(t->notification().id, t->renderCount());
    _NotificationTile *marked = screen->tileFor("n007");
    // Marks the notice through the controller instead of by a click, because a tap on a low_stock
    // notice would also route.
    awaitTask(Registry::instance().controller<NotificationsController>().markRead(marked->notification()));
    ASSERT_EVENTUALLY(pill->text() == QStringLiteral("%1 unread").arg(n - 1));
    // The unread count can change before the feed arrives, so the tile's own read time is waited
    // for separately before the render counts are compared.
    ASSERT_EVENTUALLY(marked->notification().readAt.has_value());
    EXPECT_FALSE(marked->findChild<QWidget *>("notification_dot")->isVisibleTo(marked));
    // The marked tile must have been rendered exactly once more, and the others not at all.
    for (_NotificationTile *t : screen->findChildren<_NotificationTile *>())
        EXPECT_EQ(t->renderCount(), renders.value(t->notification().id) + (t == marked ? 1 : 0)) << t->notification().id.toStdString();
    for (const QPointer<QWidget> &line : lines)
        EXPECT_TRUE(line); // the same lines: nothing laid out again

    // Dated now, half an hour after n000, so it belongs above all the others.
    notice("top", "purchase_recorded", "org-1", now.toUTC().toString(Qt::ISODate));
    expected.prepend("top");
    ASSERT_EVENTUALLY(tilesInOrder() == expected);
    // The same widget still stands for n007 after the insertion, and its render count has not
    // moved beyond the one read mark.
    EXPECT_EQ(screen->tileFor("n007"), marked);
    EXPECT_EQ(marked->renderCount(), renders.value("n007") + 1);
}

// No notice is added here, so the screen has to settle on its empty page.
TEST_F(FeedScreenTest, AnEmptyFeedShowsTheEmptyViewBehindTheFirstSyncGate)
{
    NotificationsScreen *screen = openFeed();
    ASSERT_TRUE(screen);
    auto *pages = screen->findChild<QStackedWidget *>();
    ASSERT_EVENTUALLY(pages->currentWidget()->objectName() == "notifications_empty");
    // A picture that could not be loaded would leave a null pixmap, so this also proves that the
    // image is found.
    EXPECT_FALSE(screen->findChild<QLabel *>("notifications_empty_picture")->pixmap().isNull());
}
