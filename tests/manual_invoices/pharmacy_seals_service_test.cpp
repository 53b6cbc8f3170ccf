/*
 * Exercises PharmacySealsService from parsing an answer to its cache on disk. The tests built on
 * PharmacySealsServiceTest queue answers in ScriptedApi before each request and then look at the
 * recorded calls, the SealsResult and the files in the cache folder. The tests built on
 * ManualInvoicesStandinTest sign in first and run the same service as a manager or a cashier. A
 * successful answer rewrites the cache, while a failed one leaves it as it was, so several steps
 * below depend on the files left by the step before.
 */
#include "manual_invoices_fixture.h"

#include "services/manual_invoices/pharmacy_seals_service.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QImage>

namespace {

// Passing std::nullopt as the mime leaves the key out altogether, which is how the parser's
// fallback type is reached. The image travels as base64 text inside the JSON.
Json sealJson(const QByteArray &bytes, std::optional<const char *> mime = "image/png", const char *updatedAt = "t1")
{
    Json seal{{"data", bytes.toBase64().toStdString()}, {"updated_at", updatedAt}};
    if (mime)
        seal["mime"] = *mime;
    return seal;
}

// Members are built in declaration order, so api has to stay above service, which is constructed
// from it. The folder is given as a callable instead of a fixed path.
class PharmacySealsServiceTest : public TempHomeTest {
protected:
    ScriptedApi api;
    PharmacySealsService service{api, [this] { return home.appData(); }};
};

} // namespace

TEST_F(PharmacySealsServiceTest, TheCacheFolderKeepsOnlyLettersDigitsAndHyphens)
{
    // Dropping the separators turns "a/b c\d" into "abcd", so an id names a single folder and
    // cannot add path levels. Letters means ASCII letters here: "é", "_" and "." all vanish from
    // the third id, leaving "ph-1x".
    const QList<QPair<QString, QString>> cases{
        {"d7a4377e-7e8c-5f8a-a111-3adcb67f3001", "d7a4377e-7e8c-5f8a-a111-3adcb67f3001"},
        {"a/b c\\d", "abcd"},
        {QString::fromUtf8("ph-é1_x."), "ph-1x"},
    };
    for (const auto &[id, folder] : cases) {
        const QString dir = QDir::fromNativeSeparators(service._dirFor(id));
        EXPECT_EQ(dir, QDir::fromNativeSeparators(home.appData()) + "/manual_invoice_seals/" + folder) << id.toStdString();
    }
}

TEST_F(PharmacySealsServiceTest, ParseResponseReadsEachSealOrLeavesItOut)
{
    const QByteArray png = pngBytes(8, 8);
    // The signature is sent without a mime and must still come back as image/png, with its own
    // update time "t2".
    const auto both = PharmacySealsService::parseResponse(
        Json{{"data", {{"stamp", sealJson(png)}, {"signature", sealJson(png, std::nullopt, "t2")}}}});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->stamp->bytes, png);
    EXPECT_EQ(both->signature->mime, "image/png");
    EXPECT_EQ(both->signature->updatedAt, QStringLiteral("t2"));

    // Data that is not base64 or is empty drops that one seal. The answer itself still parses, so
    // the result is an empty set and not nullopt.
    const auto none = PharmacySealsService::parseResponse(Json{
        {"data", {{"stamp", {{"data", "***not base64***"}}}, {"signature", {{"data", ""}}}}}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    const auto nulls = PharmacySealsService::parseResponse(Json::parse(R"({"data": {"stamp": null}})"));
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(nulls->isEmpty());
    // The data member must be an object. Null, a list or a missing member gives nullopt, which
    // differs from the valid but empty sets above.
    for (const char *bad : {R"({"data": null})", R"({"data": []})", R"([])", R"({})"})
        EXPECT_FALSE(PharmacySealsService::parseResponse(Json::parse(bad))) << bad;

    using R = SealFailureReason;
    // No body at all means offline, and a body that is not an object, such as an HTML page held as
    // a string, means the server is unavailable. An object is judged by its reason, and a reason
    // that is not recognised becomes unknown.
    EXPECT_EQ(PharmacySealsService::failureOf(std::nullopt).reason, R::offline);
    EXPECT_EQ(PharmacySealsService::failureOf(Json("<html>")).reason, R::serverUnavailable);
    EXPECT_EQ(PharmacySealsService::failureOf(Json::parse(R"({"reason": "invalid_image", "message": "m"})")),
              (SealFailure{R::invalidImage, QStringLiteral("m")}));
    EXPECT_EQ(PharmacySealsService::failureOf(Json::parse(R"({"reason": "not_manager"})")).reason, R::notManager);
    EXPECT_EQ(PharmacySealsService::failureOf(Json::parse(R"({"reason": "other"})")).reason, R::unknown);
}

TEST_F(PharmacySealsServiceTest, AnswersReplaceTheCacheAndTheCacheSurvivesMissingOrBrokenMeta)
{
    const QByteArray png = pngBytes(8, 8);
    const QString org = "org-1";
    api.answers.push_back({Json{{"data", {{"stamp", sealJson(png, "image/webp")}, {"signature", sealJson(png)}}}}});
    ASSERT_TRUE(awaitTask(service.refresh(org)).isRight());
    EXPECT_EQ(api.calls.last().path, "v1/organizations/org-1/seals");
    const QString dir = service._dirFor(org);
    for (const char *file : {"stamp.img", "stamp.json", "signature.img", "signature.json"})
        EXPECT_TRUE(QFile::exists(QDir(dir).filePath(file))) << file;
    PharmacySeals cached = service.cached(org);
    ASSERT_TRUE(cached.stamp && cached.signature);
    // The type is the one the answer stated, although the bytes come from pngBytes, so it is read
    // from the stored meta and not detected from the image.
    EXPECT_EQ(cached.stamp->mime, "image/webp");
    EXPECT_EQ(cached.stamp->updatedAt, QStringLiteral("t1"));

    // The server has no stamp any more: its two files go, the signature's stay.
    api.answers.push_back({Json{{"data", {{"stamp", nullptr}, {"signature", sealJson(png)}}}}});
    // One answer is queued and DELETE is the last call recorded, so the cache is updated from the
    // DELETE answer itself, without a refresh afterwards.
    const SealsResult removed = awaitTask(service.remove(org, SealKind::stamp));
    ASSERT_TRUE(removed.isRight());
    EXPECT_EQ(api.calls.last().method, "DELETE");
    EXPECT_EQ(api.calls.last().path, "v1/organizations/org-1/seals/stamp");
    EXPECT_FALSE(QFile::exists(QDir(dir).filePath("stamp.img")));
    EXPECT_FALSE(QFile::exists(QDir(dir).filePath("stamp.json")));
    EXPECT_FALSE(service.cached(org).stamp);

    // Without its meta file an image reads as PNG with no update time; a broken meta file empties all.
    QFile::remove(QDir(dir).filePath("signature.json"));
    cached = service.cached(org);
    ASSERT_TRUE(cached.signature);
    EXPECT_EQ(cached.signature->mime, "image/png");
    EXPECT_EQ(cached.signature->updatedAt, std::nullopt);
    // Opening for writing creates the meta file again, this time with text that does not parse.
    QFile meta(QDir(dir).filePath("signature.json"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write("{not json");
    meta.close();
    EXPECT_TRUE(service.cached(org).isEmpty());
    EXPECT_TRUE(service.cached("").isEmpty());

    // An answer of another shape is `unknown` and leaves the cache alone.
    QFile::remove(QDir(dir).filePath("signature.json"));
    // The broken meta file has to go first. With it in place cached() would be empty anyway, and
    // the last check of this step could not show that the signature survived.
    api.answers.push_back({Json::parse(R"({"data": "nope"})")});
    EXPECT_EQ(awaitTask(service.refresh(org)).failure(), (SealFailure{SealFailureReason::unknown, {}}));
    EXPECT_TRUE(service.cached(org).signature);

    // Offline: the failure, and the cache stays.
    api.answers.push_back({Json::object(), Json(nullptr)});
    EXPECT_EQ(awaitTask(service.remove(org, SealKind::signature)).failure().reason, SealFailureReason::offline);
    EXPECT_TRUE(service.cached(org).signature);

    // No pharmacy: no request at all.
    const int before = int(api.calls.size());
    // An empty id fails inside the service. The unchanged call count shows that neither refresh
    // nor upload reached the api.
    EXPECT_EQ(awaitTask(service.refresh("")).failure().reason, SealFailureReason::unknown);
    EXPECT_EQ(awaitTask(service.upload("", SealKind::stamp, "x.png")).failure().reason, SealFailureReason::unknown);
    EXPECT_EQ(int(api.calls.size()), before);
}

TEST_F(ManualInvoicesStandinTest, SealsAreUploadedCheckedAndRemovedByTheManagerOnly)
{
    signIn(kDemoManager);
    // A fatal assertion inside signIn only leaves signIn, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    PharmacySealsService service(*api, [this] { return home.appData(); });
    const SealsResult seeded = awaitTask(service.refresh(demoOrganizationId));
    ASSERT_TRUE(seeded.isRight());
    ASSERT_TRUE(seeded.value().stamp && seeded.value().signature);
    EXPECT_FALSE(QImage::fromData(seeded.value().stamp->bytes).isNull());

    // Both the folder and the file name contain a space, so the upload must cope with such paths.
    const QString folder = QDir(home.path()).filePath("local pictures");
    QDir().mkpath(folder);
    const QString png = QDir(folder).filePath("my stamp.png");
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(16, 16));
    // Closing flushes the bytes, which matters because upload is given only the path.
    file.close();
    const SealsResult uploaded = awaitTask(service.upload(demoOrganizationId, SealKind::stamp, png));
    ASSERT_TRUE(uploaded.isRight());
    // The stamp must come back byte for byte, in the answer as well as in the cache.
    EXPECT_EQ(uploaded.value().stamp->bytes, pngBytes(16, 16));
    EXPECT_EQ(service.cached(demoOrganizationId).stamp->bytes, pngBytes(16, 16));

    // The name ends in .png but the content is text, so the refusal depends on the content and not
    // on the extension.
    const QString text = QDir(folder).filePath("notes.png");
    QFile notAnImage(text);
    ASSERT_TRUE(notAnImage.open(QIODevice::WriteOnly));
    notAnImage.write("just some text");
    notAnImage.close();
    EXPECT_EQ(awaitTask(service.upload(demoOrganizationId, SealKind::signature, text)).failure().reason,
              SealFailureReason::invalidImage);

    // Removing one kind leaves the other: the stamp uploaded above is still in the answer.
    const SealsResult removed = awaitTask(service.remove(demoOrganizationId, SealKind::signature));
    ASSERT_TRUE(removed.isRight());
    EXPECT_FALSE(removed.value().signature);
    EXPECT_TRUE(removed.value().stamp);
}

TEST_F(ManualInvoicesStandinTest, ACashierCannotTouchTheSeals)
{
    signIn(kDemoCashier);
    ASSERT_FALSE(HasFatalFailure());
    PharmacySealsService service(*api, [this] { return home.appData(); });
    // Reading is refused as well as removing, both with notManager.
    EXPECT_EQ(awaitTask(service.refresh(demoOrganizationId)).failure().reason, SealFailureReason::notManager);
    EXPECT_EQ(awaitTask(service.remove(demoOrganizationId, SealKind::stamp)).failure().reason, SealFailureReason::notManager);
}
