// The notification feed: the record of a row, the live feed and unread count of the session's user
// and pharmacy, the read marks, and the controller the screen and the bell follow.
#include "notifications_fixture.h"

#include "controllers/notifications/notifications_controller.h"
#include "core/api_helper/api_consumer.h"
#include "models/notifications/app_notification.h"
#include "services/notifications/notifications_service.h"
#include "support/eventually.h"

#include <QTest>

using namespace notifications_test;

namespace {

// No REST call is made by the feed.
class NoApi : public ApiConsumer {
public:
    // These overrides answer with an empty Json at once, so a call made by mistake would go
    // through quietly rather than fail the test.
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

// Builds the record through fromMap, the entry that also takes database rows, with the id fixed at
// "n1". The data may be JSON text, a QVariantMap or something unreadable; createdAt is null unless
// a test gives one.
AppNotification fromEnvelope(const QVariant &data, const QVariant &createdAt = QVariant())
{
    return AppNotification::fromMap({{"id", "n1"}, {"data", data}, {"created_at", createdAt}});
}

// The order of the members matters: service is constructed from api, so api has to be declared
// before it, and controller comes last so that it is destroyed before the service it was given.
class FeedTest : public NotificationsTest {
protected:
    // The base SetUp has to come first, as it prepares the settings and signs in u1 at org-1
    // before the database opens. The settle delay is set to 0 so that reloads need not wait.
    void SetUp() override
    {
        NotificationsTest::SetUp();
        openDatabase();
        NotificationsController::reloadSettleMs() = 0;
    }
    // The controller goes first, while the service and the database it follows are still there.
    // The delay is shared by the whole process, so 250 is put back for the tests that run next.
    void TearDown() override
    {
        controller.reset();
        NotificationsController::reloadSettleMs() = 250;
        NotificationsTest::TearDown();
    }
    // onInit is called by hand after construction. The fixture owns the controller, so the
    // returned reference holds until TearDown or another call of this method.
    NotificationsController &startController()
    {
        controller = std::make_unique<NotificationsController>(service);
        controller->onInit();
        return *controller;
    }
    NoApi api;
    NotificationsService service{api};
    std::unique_ptr<NotificationsController> controller;
};

} // namespace

TEST(AppNotificationRecord, ReadsTheEnvelopeLeniently)
{
    // A plain-text title stands for every language; a title holding only "tr" shows to everybody.
    AppNotification n = fromEnvelope(R"({"type":"low_stock","title":"Stock","body":{"tr":"Sadece","ar":null},"data":{"sender_name":"  Ali "}})");
    EXPECT_EQ(n.type, "low_stock");
    for (const char *lang : {"ar", "en", "tr"})
        EXPECT_EQ(n.localizedTitle(lang), "Stock");
    // The body has no "en", and "ar" is null. The null counts as a present empty text and is taken
    // before the filled "tr", so the result is empty and not "Sadece".
    EXPECT_EQ(n.localizedBody("en"), ""); // "ar" is present, as the empty text
    n = fromEnvelope(R"({"title":{"tr":"Sadece"},"body":{"ar":"عربي","en":"English"}})");
    // With no type in the envelope the record becomes an "announcement", and that type alone makes
    // isFromAdmin true below, with no blast id.
    EXPECT_EQ(n.type, "announcement");
    EXPECT_EQ(n.localizedTitle("ar"), "Sadece");
    // "tr" is missing while both other languages are there, so this shows that English is
    // preferred to Arabic as the fallback.
    EXPECT_EQ(n.localizedBody("tr"), "English");
    EXPECT_EQ(n.localizedBody("ar"), QString::fromUtf8("عربي"));
    EXPECT_TRUE(n.isFromAdmin()); // an announcement

    // An unreadable envelope, a map value, blast ids and senders.
    for (const QVariant &bad : {QVariant("not json"), QVariant("[1,2]"), QVariant(), QVariant(5)}) {
        // Text that is no JSON, JSON that is a list, a null and a number all give the same default
        // record; none of them throws.
        const AppNotification e = fromEnvelope(bad);
        EXPECT_EQ(e.type, "announcement");
        EXPECT_TRUE(e.title.isEmpty() && e.data.isEmpty());
    }
    // The blank blast_id has to count as none: a filled one would make isFromAdmin true, as "b-1"
    // does below. The sender's name loses its outer blanks.
    n = fromEnvelope(QVariantMap{{"type", "staff_announcement"}, {"data", QVariantMap{{"sender_name", " Demo "}, {"blast_id", "  "}}}});
    EXPECT_TRUE(n.isFromManager());
    EXPECT_FALSE(n.isFromAdmin());
    EXPECT_EQ(n.senderName(), std::optional<QString>("Demo"));
    // low_stock is no announcement, so here the blast id alone marks the row as the admin's. A
    // missing sender_name gives no value rather than an empty text.
    n = fromEnvelope(R"({"type":"low_stock","data":{"blast_id":"b-1"}})");
    EXPECT_TRUE(n.isFromAdmin());
    EXPECT_EQ(n.senderName(), std::nullopt);
}

TEST(AppNotificationRecord, TimesWithoutZoneAreUtc)
{
    // An offset is taken off: 10:00 at +03:00 is 07:00 UTC. Impossible values such as 30 February
    // or minute 61 give no date; they are not rolled over into the next month or hour.
    const struct {
        const char *text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-05-01 10:00:00", QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
        {"2024-05-01T10:00:00.250", QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC)},
        {"2024-05-01T10:00:00+03:00", QDateTime(QDate(2024, 5, 1), QTime(7, 0), Qt::UTC)},
        {"2024-05-01T10:00:00Z", QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
        {"2024-05-01T10:00:00.123Z", QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC)},
        {"2024-02-30T10:00:00Z", std::nullopt},
        {"2024-05-01T10:61:00Z", std::nullopt},
        {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0))}, // local midnight
        {"  ", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> got = AppNotification::_toDate(QString::fromLatin1(c.text));
        // This has to be an ASSERT: once both sides agree on whether there is a date, a filled got
        // means that c.expected can be dereferenced too.
        ASSERT_EQ(bool(got), bool(c.expected)) << c.text;
        if (got) {
            // Milliseconds since the epoch compare the instant whatever zone the expected value is
            // written in. The separate check of timeSpec then shows that the result is given in
            // local time, even for texts in UTC.
            EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.text;
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.text;
        }
    }
    EXPECT_EQ(AppNotification::_toDate(QVariant()), std::nullopt);
}

TEST_F(FeedTest, ListsTheUsersRowsOfThePharmacyNewestFirstCappedAt200WithTheFullUnreadCount)
{
    // The rows n000 to n249 lie one minute apart, so the highest number is the newest. With the
    // global row on top the 200 places go to "global" and n249 down to n051, while all 250 unread
    // rows are still counted.
    for (int i = 0; i < 250; ++i)
        notice(QStringLiteral("n%1").arg(i, 3, 10, QChar('0')), "low_stock", "org-1",
               QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * i).toString(Qt::ISODate));
    // This row and the two after it are unread and dated later than n249. If one slipped past the
    // filters for pharmacy, user or deletion, it would show near the top and raise the count above
    // 250.
    notice("other-org", "low_stock", "org-2", "2026-02-01T00:00:00Z");
    notice("other-user", "low_stock", "org-1", "2026-02-01T00:00:00Z", QVariant(), "u2");
    notice("deleted", "low_stock", "org-1", "2026-02-01T00:00:00Z", QVariant(), "u1", nlohmann::ordered_json::object(),
           "2026-02-02T00:00:00Z");
    // A row without a pharmacy is listed under any pharmacy of its user. It is already read, so it
    // takes a place in the list but adds nothing to the 250.
    notice("global", "product_approved", QVariant(), "2026-03-01T00:00:00Z", "2026-03-01T00:00:00Z");

    NotificationsController &c = startController();
    // onInit returns before the first list has arrived, so the controller is still loading here.
    EXPECT_TRUE(c.isLoading);
    ASSERT_EVENTUALLY(!c.isLoading && c.unreadCount == 250);
    ASSERT_EQ(c.notifications.size(), 200);
    EXPECT_EQ(c.notifications.first().id, "global");
    EXPECT_EQ(c.notifications.at(1).id, "n249");

    // Without a pharmacy only the rows without one.
    signIn("u1", std::nullopt);
    // signIn only publishes the new session; loadNotifications then reads the feed for it. The one
    // row left is already read, so the unread count falls to 0.
    awaitTask(c.loadNotifications());
    ASSERT_EVENTUALLY(c.notifications.size() == 1 && c.unreadCount == 0);
    EXPECT_EQ(c.notifications.first().id, "global");

    // Nobody signed in: one empty list, not a loading state.
    SessionContext::clear();
    awaitTask(c.loadNotifications());
    ASSERT_EVENTUALLY(c.notifications.isEmpty());
    EXPECT_FALSE(c.isLoading);
    // clear() goes back to the state before the first delivery, where isLoading is true, unlike
    // the delivered empty list just above.
    c.clear();
    EXPECT_TRUE(c.isLoading);
    EXPECT_EQ(c.unreadCount, 0);
}

TEST_F(FeedTest, ReadMarksChangeOnlyUnreadRowsOfTheUserAndTheLiveValuesFollow)
{
    notice("a", "low_stock", "org-1", "2026-01-01T10:00:00Z");
    notice("b", "low_stock", QVariant(), "2026-01-01T11:00:00Z");
    notice("read", "low_stock", "org-1", "2026-01-01T09:00:00Z", "2026-01-01T09:30:00Z");
    notice("theirs", "low_stock", "org-1", "2026-01-01T12:00:00Z", QVariant(), "u2");
    notice("elsewhere", "low_stock", "org-2", "2026-01-01T12:00:00Z");
    // Writing the rows above also fills ps_crud, the upload queue. It is emptied so that
    // pendingUploads() counts only what the read marks write.
    sql("DELETE FROM ps_crud");
    // The clock stands still, so the exact text written to read_at and updated_at can be compared
    // below.
    Clock::setNowForTesting([] { return QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC); });

    NotificationsController &c = startController();
    // The unread count and the feed are two streams: either may arrive first.
    ASSERT_EVENTUALLY(c.unreadCount == 2 && c.notifications.size() > 2);
    // The order is b at 11:00, a at 10:00, read at 09:00, so index 2 holds the row that is already
    // read. "theirs" and "elsewhere" are newer but belong to another user and another pharmacy.
    const AppNotification read = c.notifications.at(2);
    ASSERT_EQ(read.id, "read");
    awaitTask(c.markRead(read));
    awaitTask(service.markRead("theirs")); // another user's row is never marked here
    // Neither call may write: a needless update would queue an upload even if the row looked the
    // same afterwards.
    EXPECT_EQ(pendingUploads(), 0);

    // The first row is "b", which has no pharmacy; it can be marked like the others, as it belongs
    // to the user.
    awaitTask(c.markRead(c.notifications.first()));
    ASSERT_EVENTUALLY(c.unreadCount == 1);
    EXPECT_EQ(query("SELECT read_at, updated_at FROM notifications WHERE id = 'b'").first(),
              (syncdb::Row{{"read_at", "2026-01-02T08:00:00.000Z"}, {"updated_at", "2026-01-02T08:00:00.000Z"}}));

    awaitTask(c.markAllRead());
    ASSERT_EVENTUALLY(c.unreadCount == 0 && c.notifications.first().readAt.has_value());
    // One upload for b and one for a. The row read earlier is not written again, which is also why
    // it keeps its time of 09:30 below.
    EXPECT_EQ(pendingUploads(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE read_at IS NULL"), 2); // theirs and elsewhere
    EXPECT_EQ(query("SELECT read_at FROM notifications WHERE id = 'read'").first().value("read_at"), "2026-01-01T09:30:00Z");
}

// The feed delivered again gives the records of unchanged rows as they were and new ones for rows
// whose envelope, read time or creation time changed, whichever stream asks.
TEST_F(FeedTest, AFeedDeliveredAgainFollowsEveryChangedValueOfItsRows)
{
    notice("a", "low_stock", "org-1", "2026-01-01T10:00:00Z");
    notice("b", "low_stock", "org-1", "2026-01-01T11:00:00Z");
    NotificationsController &c = startController();
    ASSERT_EVENTUALLY(c.notifications.size() == 2);
    // The statements build on each other, and several checks also ask that an earlier change is
    // still there. Row a is older than b and sits at index 1 until its created_at moves to 12:00,
    // which puts it first.
    const struct {
        const char *statement;
        std::function<bool(const QList<AppNotification> &)> shows;
    } changes[] = {
        {"UPDATE notifications SET data = '{\"type\":\"purchase_recorded\",\"title\":\"New\"}' WHERE id = 'a'",
         [](const QList<AppNotification> &l) { return l.at(1).type == "purchase_recorded" && l.at(1).localizedTitle("en") == "New"; }},
        {"UPDATE notifications SET read_at = '2026-01-02T00:00:00Z' WHERE id = 'a'",
         [](const QList<AppNotification> &l) { return l.at(1).readAt.has_value() && l.at(1).type == "purchase_recorded"; }},
        {"UPDATE notifications SET created_at = '2026-01-01T12:00:00Z' WHERE id = 'a'",
         [](const QList<AppNotification> &l) { return l.first().id == "a" && l.first().readAt.has_value(); }},
        {"UPDATE notifications SET read_at = NULL WHERE id = 'a'",
         [](const QList<AppNotification> &l) { return l.first().id == "a" && !l.first().readAt; }},
    };
    for (const auto &change : changes) {
        sql(QString::fromUtf8(change.statement));
        SCOPED_TRACE(change.statement);
        ASSERT_EVENTUALLY(change.shows(c.notifications));
        EXPECT_EQ(c.notifications.size(), 2);
        // A second stream of the same service gives the same records.
        std::unique_ptr<NotificationStream> again(service.watchFeed());
        QList<AppNotification> got;
        QObject::connect(again.get(), &NotificationStream::list, [&](const QList<AppNotification> &l) { got = l; });
        ASSERT_EVENTUALLY(got.size() == 2);
        EXPECT_EQ(got, c.notifications);
        // The expected records are built afresh from the table, so a record reused with any
        // outdated value would differ. The ids come from got itself; the order is covered by the
        // comparison with the controller's list.
        EXPECT_EQ(got, (QList<AppNotification>{AppNotification::fromMap(query("SELECT * FROM notifications WHERE id = ?", {got.first().id}).first()),
                                               AppNotification::fromMap(query("SELECT * FROM notifications WHERE id = ?", {got.at(1).id}).first())}));
    }
}

TEST_F(FeedTest, BeforeTheDatabaseOpensTheFeedIsEmptyThenFollows)
{
    // SetUp has already opened the database, so it is reset here to start the controller without
    // one.
    awaitTask(PowerSyncManager::resetForTests());
    NotificationsController &c = startController();
    ASSERT_EVENTUALLY(!c.isLoading);
    EXPECT_TRUE(c.notifications.isEmpty());
    openDatabase();
    PowerSyncManager::isInitializedNotifier().set(true); // opened for the pharmacy, as at sign-in
    // The row is written after the controller started, and loadNotifications is not called: the
    // list and the count have to pick up the newly opened database by themselves.
    notice("late", "low_stock", "org-1", "2026-01-01T10:00:00Z");
    ASSERT_EVENTUALLY(c.notifications.size() == 1 && c.unreadCount == 1);
}
