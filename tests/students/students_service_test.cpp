// The students service: the REST calls and their failures, the record of a row, the card address,
// the decisions as local writes and the two live queries.

#include "students_fixture.h"

#include "core/api_helper/app_interceptors.h"
#include "core/utils/grid_row.h"


using namespace students_test;

namespace {

// Turns a result into one comparable text. A success becomes "<value>", so a call that should have
// failed shows up as a plain text mismatch and failure() is not read from a result that holds a
// value.
QString failureOf(const Result<QString> &r) { return r.isLeft() ? r.failure().message() : QStringLiteral("<value>"); }

} // namespace

TEST(StudentCardUrl, BuildsTheStorageAddressFromTheBase)
{
    struct Case {
        // A QVariant, because the column can be null. Null and blank both expect no address, not
        // an address without a file name.
        QVariant value;
        QString base;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("/cards/x.jpg"), QStringLiteral("http://h:8/api"), QStringLiteral("http://h:8/storage/cards/x.jpg")},
        {QStringLiteral("///x.jpg"), QStringLiteral("http://h:8/api/"), QStringLiteral("http://h:8/storage/x.jpg")},
        {QStringLiteral("cards/x.jpg"), QStringLiteral("http://h:8/api/"), QStringLiteral("http://h:8/storage/cards/x.jpg")},
        {QStringLiteral("x.jpg"), QStringLiteral("http://h:8/API"), QStringLiteral("http://h:8/API/storage/x.jpg")},
        {QStringLiteral("x.jpg"), QStringLiteral("http://h:8/api/v1/"), QStringLiteral("http://h:8/api/v1//storage/x.jpg")},
        {QStringLiteral(" https://cdn.test/c.png "), QStringLiteral("http://h:8/api"), QStringLiteral("https://cdn.test/c.png")},
        {QStringLiteral("HTTP://cdn.test/c.png"), QStringLiteral("http://h:8/api"),
         QStringLiteral("http://h:8/storage/HTTP://cdn.test/c.png")},
        {QStringLiteral("   "), QStringLiteral("http://h:8/api"), std::nullopt},
        {QVariant(), QStringLiteral("http://h:8/api"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(studentCardImageUrl(c.value, c.base), c.expected) << c.value.toString().toStdString();
}

// Two readers build the same record, one from a grid by column and one from a map by name.
// Comparing them on awkward rows keeps them from drifting apart when a rule changes in just one of
// them.
TEST(StudentEnrollmentRecord, AGridRowReadsAsTheSameRowMap)
{
    syncdb::RowGrid grid;
    grid.columns = {"id", "status", "card_image", "university", "rejection_reason", "created_at", "user_name", "user_email", "reviewer_name"};
    // The rows mix a number, a text and a null as id, a null and a capitalised status, blank and
    // padded texts, a date with and without a time, and a text that is no date.
    const QList<QVariantList> rows{
        {7, QVariant(), "  ", " Uni ", QVariant(), "2026-01-02 10:00:00", " Lina ", "l@x.test", QVariant()},
        {"s-2", "approved", "c.png", QVariant(), "blurry", "not a date", QVariant(), "", "Manager"},
        {QVariant(), "Rejected", QVariant(), "", " ", "2026-01-02", "", QVariant(), " "},
    };
    // Appending a list to the cells adds its elements, so the grid holds one flat list, row after
    // row. With nine columns, row 1 begins at cell 9, which is why each row needs a value for each
    // column, even a null one.
    for (const QVariantList &row : rows)
        grid.cells << row;
    // Each GridRow below keeps a pointer to this object, so it has to outlive them. It is built
    // once, after the columns are set, and shared by the rows.
    const GridColumns columns(grid);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QVariantMap map;
        for (int c = 0; c < grid.columns.size(); ++c)
            map.insert(grid.columns.at(c), rows.at(i).at(c));
        EXPECT_EQ(StudentEnrollment::fromGridRow(GridRow{&columns, i}), StudentEnrollment::fromMap(map)) << i;
    }
    // a column the statement does not give reads as absent in both
    syncdb::RowGrid narrow;
    narrow.columns = {"id"};
    narrow.cells = {"s-3"};
    const GridColumns few(narrow);
    EXPECT_EQ(StudentEnrollment::fromGridRow(GridRow{&few, 0}), StudentEnrollment::fromMap({{"id", "s-3"}}));
}

TEST(StudentEnrollmentRecord, ReadsARowByTheRules)
{
    // Keys left out of the map, such as "user_name", are allowed. The values given cover a numeric
    // id, a null status, blank and padded texts and an unreadable date.
    const StudentEnrollment e = StudentEnrollment::fromMap({{"id", 7},
                                                           {"status", QVariant()},
                                                           {"card_image", "   "},
                                                           {"university", " Kavelo U "},
                                                           {"rejection_reason", QVariant()},
                                                           {"created_at", "not a date"},
                                                           {"user_email", " s@x.test "}});
    EXPECT_EQ(e.id, QStringLiteral("7"));
    // A null status falls back to "pending", so a row without one still counts as waiting for a
    // decision.
    EXPECT_EQ(e.status, QStringLiteral("pending"));
    EXPECT_TRUE(e.isPending());
    // Blank text becomes an absent value, not an empty one, so callers test the optional and need
    // no check for emptiness.
    EXPECT_EQ(e.cardImage, std::nullopt);
    EXPECT_EQ(e.university, QStringLiteral("Kavelo U"));
    // An unreadable date leaves the field absent and does not spoil the rest of the record.
    EXPECT_EQ(e.createdAt, std::nullopt);
    EXPECT_EQ(StudentEnrollment::fromMap({{"created_at", "2026-01-02T08:00:00.000Z"}}).createdAt,
              QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC));
    // Status is compared exactly.
    EXPECT_FALSE(StudentEnrollment::fromMap({{"status", "Approved"}}).isApproved());

    struct Name {
        QVariant name, email;
        QString shown;
    } names[] = {
        {QStringLiteral(" Lina "), QStringLiteral("l@x.test"), QStringLiteral("Lina")},
        {QStringLiteral("  "), QStringLiteral(" l@x.test "), QStringLiteral("l@x.test")},
        {QVariant(), QVariant(), QStringLiteral("—")},
    };
    for (const Name &n : names)
        EXPECT_EQ(StudentEnrollment::fromMap({{"user_name", n.name}, {"user_email", n.email}}).displayName(), n.shown);
}

TEST(StudentsServiceRules, CardFileNameAndServerFailures)
{
    // Both separators are cut whatever the platform, so a Windows path gives "card.jpg" on Linux
    // too. A bare file name passes through unchanged.
    for (const char *path : {"C:\\x\\card.jpg", "C:/Users/u/card.jpg", "/home/u/card.jpg", "card.jpg"})
        EXPECT_EQ(StudentsService::_cardFileName(QString::fromLatin1(path)), QStringLiteral("card.jpg")) << path;

    // The first usable text under "errors" wins over "message". An empty "errors" or a blank entry
    // falls back to "message", which keeps its padding. An entry may be a plain text as well as a
    // list.
    struct Case {
        Json body;
        QString message;
    } cases[] = {
        {Json::parse(R"({"message":"The given data was invalid.","errors":{"email":["The email has already been taken."]}})"),
         QStringLiteral("The email has already been taken.")},
        {Json::parse(R"({"message":"Invalid join code.","errors":{}})"), QStringLiteral("Invalid join code.")},
        {Json::parse(R"({"message":" Padded ","errors":{"x":["  "]}})"), QStringLiteral(" Padded ")},
        {Json::parse(R"({"errors":{"x":"One text"}})"), QStringLiteral("One text")},
    };
    // The helper takes a captured exception, so the test wraps one by hand instead of throwing it.
    // The body is printed to tell which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(StudentsService::_failureFrom(std::make_exception_ptr(ServerException(c.body))), c.message) << c.body.dump();
    // An exception that is not a server answer is reported by its what() text.
    EXPECT_EQ(StudentsService::_failureFrom(std::make_exception_ptr(std::runtime_error("socket closed"))),
              QStringLiteral("socket closed"));
}

// Adds nothing to the shared fixture. The subclass gives these tests their own suite name.
class StudentsServiceTest : public StudentsTest {};

// The code is trimmed and then percent-encoded, so the slash in "AB/C" becomes %2F and cannot
// split the path into another segment. The name in the answer is returned untrimmed.
TEST_F(StudentsServiceTest, PreviewSendsTheTrimmedCodeAsOneSegmentAndNeedsAName)
{
    api.answer = [](const RecordingApi::Call &) { return Json{{"data", {{"organization_name", " North "}}}}; };
    const Result<QString> ok = awaitTask(service().previewJoinCode(QStringLiteral(" AB/C ")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value(), QStringLiteral(" North "));
    EXPECT_EQ(api.calls.last().path, QStringLiteral("auth/join-code/AB%2FC"));

    // An empty name, a null "data" and a null body must end in the same failure, so reading the
    // answer has to cope with each level being absent.
    for (const Json &body : {Json{{"data", {{"organization_name", ""}}}}, Json{{"data", nullptr}}, Json()}) {
        api.answer = [body](const RecordingApi::Call &) { return body; };
        EXPECT_EQ(failureOf(awaitTask(service().previewJoinCode(QStringLiteral("NORTH24")))), QStringLiteral("Unknown pharmacy code"));
    }
    // The return type is written out because the lambda just throws. It would otherwise be deduced
    // as void and not fit a handler that returns Json.
    api.answer = [](const RecordingApi::Call &) -> Json { throw ServerException(Json{{"message", "Invalid join code."}}); };
    EXPECT_EQ(failureOf(awaitTask(service().previewJoinCode(QStringLiteral("X")))), QStringLiteral("Invalid join code."));
}

TEST_F(StudentsServiceTest, RegistrationFormHasItsPartsAndNoBlankOptionalOnes)
{
    const QString card = cardFile();
    api.answer = [](const RecordingApi::Call &) { return Json::object(); };
    // The arguments after the card are email, join code, name, password, phone, student number and
    // university. The last three are blank, null and blank here, and none of them may reach the
    // form.
    const Result<QString> r =
        awaitTask(service().register_(card, QStringLiteral(" s@x.test "), QStringLiteral(" NORTH24 "), QStringLiteral(" Lina "),
                                      QStringLiteral(" secret "), QStringLiteral("  "), QString(), QStringLiteral(" ")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value(), QString()); // no "message": the empty text
    const RecordingApi::Call &call = api.calls.last();
    EXPECT_EQ(call.path, QStringLiteral("auth/register/student"));
    EXPECT_TRUE(call.formData);
    QStringList keys;
    for (auto it = call.data.begin(); it != call.data.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The expected order is not alphabetical, so this also relies on Json keeping its keys in
    // insertion order.
    EXPECT_EQ(keys, (QStringList{"name", "email", "password", "password_confirmation", "join_code"}));
    EXPECT_EQ(call.data["name"], "Lina");
    // The password is the one text sent untrimmed, since spaces can be part of it. The
    // confirmation is a copy of the same argument.
    EXPECT_EQ(call.data["password"], " secret ");
    EXPECT_EQ(call.data["password_confirmation"], " secret ");
    EXPECT_EQ(call.data["join_code"], "NORTH24");
    // What the request log prints of the form hides both password parts.
    const Json logged = LoggingInterceptor::redact(call.data);
    EXPECT_EQ(logged["password"], "***");
    EXPECT_EQ(logged["password_confirmation"], "***");
    EXPECT_EQ(logged["email"], "s@x.test");
    // Stops the test here if the part is absent, because value() on a key that is not there would
    // give a default entry and a less clear mismatch below.
    ASSERT_TRUE(call.files.contains(QStringLiteral("card_image")));
    EXPECT_EQ(call.files.value(QStringLiteral("card_image")).filePath, card);
    EXPECT_EQ(call.files.value(QStringLiteral("card_image")).fileName, QStringLiteral("card.png"));

    // The same call with the three optional texts filled in: each is sent, trimmed, under its own
    // key.
    awaitTask(service().register_(card, QStringLiteral("s@x.test"), QStringLiteral("N"), QStringLiteral("L"), QStringLiteral("123456"),
                                  QStringLiteral(" 0555 "), QStringLiteral(" 42 "), QStringLiteral(" U ")));
    const Json &data = api.calls.last().data;
    EXPECT_EQ(data["university"], "U");
    EXPECT_EQ(data["student_number"], "42");
    EXPECT_EQ(data["phone_num"], "0555");
}

TEST_F(StudentsServiceTest, AVanishedCardFileSendsNothing)
{
    // The file is checked before the request is made, so the failure names the file and the call
    // list stays empty. This has to run before the successful call below, which adds an entry to
    // that list.
    const Result<QString> r = awaitTask(service().resubmitCard(QDir(home.path()).filePath("gone.png"), QStringLiteral("s-1")));
    ASSERT_TRUE(r.isLeft());
    EXPECT_TRUE(r.failure().message().contains(QStringLiteral("gone.png")));
    EXPECT_TRUE(api.calls.isEmpty());

    api.answer = [](const RecordingApi::Call &) { return Json{{"message", "Sent."}}; };
    const Result<QString> ok = awaitTask(service().resubmitCard(cardFile(), QStringLiteral("s-1")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value(), QStringLiteral("Sent."));
    EXPECT_EQ(api.calls.last().path, QStringLiteral("auth/student/resubmit-card"));
    EXPECT_EQ(api.calls.last().data["student_id"], "s-1");
}

TEST_F(StudentsServiceTest, DecisionsWriteTheRowOfTheSelectedPharmacyOnly)
{
    openDatabase();
    // Fixes the clock so that the written updated_at can be compared exactly, down to the
    // milliseconds and the Z.
    Clock::setNowForTesting([] { return QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC); });
    student(QStringLiteral("s-1"), QStringLiteral("u-1"), QStringLiteral("rejected"), QStringLiteral("2026-01-01T00:00:00Z"),
            QStringLiteral("org-1"), QStringLiteral("Blurry"));
    student(QStringLiteral("s-2"), QStringLiteral("u-2"), QStringLiteral("pending"), QStringLiteral("2026-01-01T00:00:00Z"),
            QStringLiteral("org-2"));

    // A reason of spaces counts as none, and the call fails with its own message.
    EXPECT_EQ(awaitTask(service().reject(QStringLiteral("s-1"), QStringLiteral("   "))).failure().message(),
              QStringLiteral("A rejection reason is required"));
    // The row is already rejected, and rejecting it again is allowed: the trimmed reason replaces
    // "Blurry".
    ASSERT_TRUE(awaitTask(service().reject(QStringLiteral("s-1"), QStringLiteral("  Too dark  "))));
    syncdb::Rows row = query("SELECT status, rejection_reason, updated_at FROM students WHERE id = 's-1'");
    EXPECT_EQ(row.first().value("status").toString(), QStringLiteral("rejected"));
    EXPECT_EQ(row.first().value("rejection_reason").toString(), QStringLiteral("Too dark"));
    EXPECT_EQ(row.first().value("updated_at").toString(), QStringLiteral("2026-02-03T04:05:06.000Z"));

    ASSERT_TRUE(awaitTask(service().approve(QStringLiteral("s-1"))));
    row = query("SELECT status, rejection_reason FROM students WHERE id = 's-1'");
    EXPECT_EQ(row.first().value("status").toString(), QStringLiteral("approved"));
    EXPECT_TRUE(row.first().value("rejection_reason").isNull()); // approval clears the reason
    // Another pharmacy's row and an unknown id: success, nothing changes.
    ASSERT_TRUE(awaitTask(service().approve(QStringLiteral("s-2"))));
    ASSERT_TRUE(awaitTask(service().approve(QStringLiteral("nobody"))));
    EXPECT_EQ(query("SELECT status FROM students WHERE id = 's-2'").first().value("status").toString(), QStringLiteral("pending"));

    // With no organization in the session the decision fails, unlike the two calls above, which
    // succeed without touching a row.
    publishSession(QStringLiteral("u-manager"), std::nullopt);
    EXPECT_EQ(awaitTask(service().approve(QStringLiteral("s-1"))).failure().message(), QStringLiteral("No organization selected"));
}

// The sort has two keys: status exactly "pending" first, then the creation time. Rows of org-2
// stay out.
TEST_F(StudentsServiceTest, LiveListPutsPendingFirstThenOldestAndJoinsNames)
{
    openDatabase();
    user(QStringLiteral("u-1"), QStringLiteral("Lina"), QStringLiteral("l@x.test"));
    user(QStringLiteral("u-mgr"), QStringLiteral("Manager"), QStringLiteral("m@x.test"));
    student(QStringLiteral("s-old-approved"), QStringLiteral("u-1"), QStringLiteral("approved"), QStringLiteral("2026-01-01T00:00:00Z"),
            QStringLiteral("org-1"), QVariant(), QStringLiteral("c.png"), QStringLiteral("u-mgr"));
    // No user row exists for u-9 or u-8, yet both requests are expected in the list, so the join
    // for the names must not drop a request without a user.
    student(QStringLiteral("s-new-pending"), QStringLiteral("u-9"), QStringLiteral("pending"), QStringLiteral("2026-01-05T00:00:00Z"));
    student(QStringLiteral("s-old-pending"), QStringLiteral("u-8"), QVariant(), QStringLiteral("2026-01-03T00:00:00Z"));
    student(QStringLiteral("s-other"), QStringLiteral("u-7"), QStringLiteral("pending"), QStringLiteral("2026-01-02T00:00:00Z"),
            QStringLiteral("org-2"));

    StudentsStream *stream = service().watchRequests();
    QList<StudentEnrollment> last;
    // The stream is also the context object, so the connection ends when it is deleted. Each
    // delivery replaces the whole list.
    QObject::connect(stream, &StudentsStream::requests, stream, [&last](const QList<StudentEnrollment> &l) { last = l; });
    // Runs until the first full delivery arrives. It is an ASSERT because the checks below index
    // into the list.
    ASSERT_EVENTUALLY(last.size() == 3);
    QStringList ids;
    for (const StudentEnrollment &e : last)
        ids << e.id;
    // A missing status sorts after "pending" but still reads as pending.
    EXPECT_EQ(ids, (QStringList{"s-new-pending", "s-old-approved", "s-old-pending"}));
    EXPECT_TRUE(last[2].isPending());
    EXPECT_EQ(last[1].userName, QStringLiteral("Lina"));
    EXPECT_EQ(last[1].reviewerName, QStringLiteral("Manager"));

    // Once approved, the request joins the others in creation order.
    awaitTask(service().approve(QStringLiteral("s-new-pending")));
    // Reads the ids afresh on each call, so the wait below sees every new delivery and not a copy
    // taken once.
    const auto idsOf = [&last] {
        QStringList out;
        for (const StudentEnrollment &e : last)
            out << e.id;
        return out;
    };
    // The write alone must make the live query deliver again. The order is now purely by date:
    // January 1, 3 and 5.
    ASSERT_EVENTUALLY(idsOf() == (QStringList{"s-old-approved", "s-old-pending", "s-new-pending"}));
    delete stream;
}

TEST_F(StudentsServiceTest, LiveQueriesWithoutPharmacyOrDatabase)
{
    // The database is not open: the call itself fails.
    EXPECT_THROW(delete service().watchRequests(), std::runtime_error);
    EXPECT_THROW(delete service().watchMyEnrollment(QStringLiteral("u-1")), std::runtime_error);

    // The database is still closed here. Without an organization the list needs no query: it
    // delivers one empty list instead of throwing.
    publishSession(QStringLiteral("u-1"), std::nullopt);
    StudentsStream *list = service().watchRequests();
    int delivered = 0;
    // Starts as false, so the check below passes just when an empty list was really delivered.
    bool empty = false;
    QObject::connect(list, &StudentsStream::requests, list, [&](const QList<StudentEnrollment> &l) {
        ++delivered;
        empty = l.isEmpty();
    });
    ASSERT_EVENTUALLY(delivered == 1);
    EXPECT_TRUE(empty);
    delete list;

    // From here on there is a database and an organization, both set up before the stream is
    // opened.
    openDatabase();
    publishSession(QStringLiteral("u-1"), QStringLiteral("org-1"));
    student(QStringLiteral("s-1"), QStringLiteral("u-1"), QStringLiteral("pending"), QStringLiteral("2026-01-01T00:00:00Z"));
    StudentsStream *mine = service().watchMyEnrollment(QStringLiteral("u-1"));
    std::optional<StudentEnrollment> row;
    QObject::connect(mine, &StudentsStream::enrollment, mine, [&row](const std::optional<StudentEnrollment> &r) { row = r; });
    // A delivery may carry no row, so the wait is for a value and not for the first signal.
    ASSERT_EVENTUALLY(row.has_value());
    EXPECT_EQ(row->id, QStringLiteral("s-1"));
    // No user row was added for u-1, and the name is absent, not an empty text.
    EXPECT_EQ(row->userName, std::nullopt);
    delete mine;
}
