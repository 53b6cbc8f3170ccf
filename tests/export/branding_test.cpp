/*
 * Checks how logos and fonts are loaded for PDF reports, and how the pharmacy's branding and
 * organization id are read from the stored role. The fixture serves pictures and unusable answers
 * from a scripted HTTP server, and the tests judge the outcome by the returned bytes, the server's
 * hit counts and the captured log messages. Caches, fetch limits, asset paths and the Qt message
 * handler are shared by the whole process, so they are set or cleared before a test and put back
 * afterwards.
 */
#include "export_fixture.h"

#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/report_export_service.h"
#include "services/report_pdf_theme.h"
#include "support/eventually.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// Encodes a picture of one solid colour in memory; the format name decides whether the bytes are
// PNG or BMP, so no image files are needed on disk.
QByteArray imageBytes(int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x1B, 0x4F, 0x8C));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// QImageReader opens the buffer itself and reads the size from the picture's data, which spares
// building a full QImage. Unreadable data gives an invalid size.
QSize sizeOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).size();
}

class BrandingTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Without this, a logo cached by an earlier test could be returned without a request, and
        // the hit counts would be wrong.
        ReportPdfTheme::resetCachesForTesting();
        // A time limit a loaded machine keeps for the quick answers, and the slow answer well beyond it.
        ReportPdfTheme::setLogoFetchLimits(1000 * kaveloTimeScale(), 200000);
        warnings().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture the fixture; that
        // is why the messages go to a static list.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            warnings() << m;
        });
        // A route holds the status, the body and a delay. The delay of /slow.png is four times the
        // time limit set above, and the 300000 bytes of /huge.png exceed the size limit of 200000.
        server.routes[QStringLiteral("/small.png")] = {200, imageBytes(200, 100, "PNG"), 0};
        server.routes[QStringLiteral("/large.png")] = {200, imageBytes(1024, 512, "PNG"), 0};
        server.routes[QStringLiteral("/logo.bmp")] = {200, imageBytes(40, 20, "BMP"), 0};
        server.routes[QStringLiteral("/text")] = {200, "this is not an image", 0};
        server.routes[QStringLiteral("/empty")] = {200, QByteArray(), 0};
        server.routes[QStringLiteral("/slow.png")] = {200, imageBytes(10, 10, "PNG"), 4000 * kaveloTimeScale()};
        server.routes[QStringLiteral("/moved")] = {302, QByteArray(), 0};
        server.routes[QStringLiteral("/huge.png")] = {200, QByteArray(300000, 'x'), 0};
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        // The limits outlive the fixture, so the short ones used here must not stay in force for
        // later tests: 8000 for the time and 5 MiB for the size.
        ReportPdfTheme::setLogoFetchLimits(8000, 5 * 1024 * 1024);
        ReportPdfTheme::resetCachesForTesting();
    }
    static QStringList &warnings()
    {
        static QStringList w;
        return w;
    }
    // Completes a path such as "/small.png" to an address on the test server. A logo that cannot
    // be had does not fail the load: the result must still be a Right, and the missing picture
    // shows as an empty pharmacyLogo.
    std::optional<QByteArray> logo(const QString &path)
    {
        auto assets = await(ReportPdfTheme::loadAssets(path.startsWith(QStringLiteral("http")) ? path : server.url(path)));
        EXPECT_TRUE(assets.isRight());
        return assets.isRight() ? assets.value().pharmacyLogo : std::nullopt;
    }
    ScriptedHttpServer server;
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// A small PNG passes through byte for byte. The 1024x512 one comes back as 256x128, both sides
// divided by four, so its proportions are kept.
TEST_F(BrandingTest, LogosAreFetchedCheckedAndDownscaled)
{
    const auto small = logo(QStringLiteral("/small.png"));
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(*small, server.routes[QStringLiteral("/small.png")].body); // unchanged
    const auto large = logo(QStringLiteral("/large.png"));
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(sizeOf(*large), QSize(256, 128));
    EXPECT_TRUE(large->startsWith("\x89PNG"));
    const auto bmp = logo(QStringLiteral("/logo.bmp"));
    ASSERT_TRUE(bmp.has_value());
    EXPECT_TRUE(bmp->startsWith("\x89PNG")); // re-encoded for the writer
    EXPECT_TRUE(warnings().filter(QStringLiteral("logo rejected")).isEmpty());
}

TEST_F(BrandingTest, UnusableAnswersGiveNoLogo)
{
    // The slow answer, a valid picture, gives none: its fetch ended at the time limit.
    for (const QString &path : {QStringLiteral("/missing.png"), QStringLiteral("/empty"), QStringLiteral("/slow.png"),
                                QStringLiteral("/moved"), QStringLiteral("/huge.png")})
        EXPECT_FALSE(logo(path).has_value()) << path.toStdString();
    // Only http and https addresses are fetched.
    for (const QString &url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                               QStringLiteral("   ")})
        EXPECT_FALSE(logo(url).has_value()) << url.toStdString();
    EXPECT_FALSE(await(ReportPdfTheme::loadAssets(std::nullopt)).value().pharmacyLogo.has_value());
}

// A rejected answer is not cached: the second load asks the server again and logs its own warning,
// hence two hits and two messages.
TEST_F(BrandingTest, NotAnImageIsRejectedOncePerFetchAndFetchedAgain)
{
    EXPECT_FALSE(logo(QStringLiteral("/text")).has_value());
    EXPECT_FALSE(logo(QStringLiteral("/text")).has_value());
    EXPECT_EQ(server.hits[QStringLiteral("/text")], 2);
    const auto rejections = warnings().filter(QStringLiteral("logo rejected: not a decodable image"));
    EXPECT_EQ(rejections.size(), 2);
}

TEST_F(BrandingTest, ConcurrentDocumentsShareOneFetchAndSuccessStaysCached)
{
    const QString url = server.url(QStringLiteral("/small.png"));
    std::optional<QByteArray> a, b;
    // The closure holds the captured references, so it has to outlive the coroutine; waitFor below
    // returns only once the coroutine is done.
    auto both = [&]() -> QCoro::Task<> {
        // QCoro tasks start running when they are called, so the second load begins while the
        // first is still waiting for the server. Awaiting the first before creating the second
        // would test only the cache.
        auto first = ReportPdfTheme::loadAssets(url);
        auto second = ReportPdfTheme::loadAssets(url);
        Result<PdfAssets> ra = co_await std::move(first);
        Result<PdfAssets> rb = co_await std::move(second);
        a = ra.value().pharmacyLogo;
        b = rb.value().pharmacyLogo;
    };
    QCoro::waitFor(both());
    EXPECT_TRUE(a.has_value());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(logo(QStringLiteral("/small.png")).has_value());
    EXPECT_EQ(server.hits[QStringLiteral("/small.png")], 1);
    // Another address replaces the cached one.
    EXPECT_TRUE(logo(QStringLiteral("/large.png")).has_value());
    // The cache holds one address: loading /large.png pushed /small.png out, so this load raises
    // its hit count from one to two.
    EXPECT_TRUE(logo(QStringLiteral("/small.png")).has_value());
    EXPECT_EQ(server.hits[QStringLiteral("/small.png")], 2);
}

TEST_F(BrandingTest, MissingBoldFontUsesTheRegularOne)
{
    // The paths for the bold and fallback fonts lead nowhere, while the regular font, whose list
    // is empty, is still expected to be found.
    ReportPdfTheme::setAssetPathsForTesting({}, {QStringLiteral("/nonexistent/bold.ttf")},
                                            {QStringLiteral("/nonexistent/fallback.ttf")}, {});
    auto assets = await(ReportPdfTheme::loadAssets(std::nullopt));
    // Put back before the first ASSERT, which would leave the test early and let the changed paths
    // reach later tests.
    ReportPdfTheme::setAssetPathsForTesting({}, {}, {}, {});
    ASSERT_TRUE(assets.isRight());
    EXPECT_FALSE(assets.value().regularFont.isEmpty());
    EXPECT_EQ(assets.value().boldFont, assets.value().regularFont);
    EXPECT_EQ(assets.value().fallbackFont, assets.value().regularFont);
    const PdfFonts fonts = ReportPdfTheme::themeFromAssets(assets.value());
    EXPECT_FALSE(fonts.regular.isEmpty());
    EXPECT_EQ(fonts.bold, fonts.regular);
}

TEST_F(BrandingTest, ApplicationLogoIsLoadedOncePerProcess)
{
    const QString path = home.path() + QStringLiteral("/app_logo.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(imageBytes(64, 64, "PNG"));
    file.close();
    ReportPdfTheme::setAssetPathsForTesting({}, {}, {}, {path});
    auto first = await(ReportPdfTheme::loadAssets(std::nullopt));
    // With the file gone, the second load can get the same bytes only from memory.
    QFile::remove(path);
    auto second = await(ReportPdfTheme::loadAssets(std::nullopt));
    ReportPdfTheme::setAssetPathsForTesting({}, {}, {}, {});
    ASSERT_TRUE(first.value().appLogo.has_value());
    EXPECT_EQ(first.value().appLogo, second.value().appLogo);
    EXPECT_FALSE(first.value().withoutImages().appLogo.has_value());
}

TEST_F(BrandingTest, CurrentBrandingReadsTheSelectedPharmacy)
{
    const QString role = QStringLiteral(R"({"role":"manager","organization":{"id":" org-1 ","name":"Shifa","address":"Main St","phone_num":"555","logo":"%1"}})")
                             .arg(server.url(QStringLiteral("/small.png")));
    // The role is stored as a JSON string that contains JSON text, not as an object, so reading it
    // takes a second parse.
    CacheController().write(QStringLiteral("selectedRole"), JsonQt::Json(role.toStdString()));
    const PdfBranding branding = await(ReportExportService::currentBranding());
    EXPECT_EQ(branding.orgName.value_or(QString()), QStringLiteral("Shifa"));
    EXPECT_EQ(branding.orgAddress.value_or(QString()), QStringLiteral("Main St"));
    EXPECT_EQ(branding.orgPhone.value_or(QString()), QStringLiteral("555"));
    ASSERT_TRUE(branding.orgLogo.has_value());
    EXPECT_EQ(branding.orgLogo->size(), QSize(200, 100));

    // Clearing the entry shows that branding follows the stored role and is not kept from the
    // previous call.
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
    const PdfBranding none = await(ReportExportService::currentBranding());
    EXPECT_FALSE(none.orgName.has_value());
    EXPECT_FALSE(none.orgLogo.has_value());
}

// The id may be text or a number, 42 becoming "42". A blank id, an organization that is not an
// object or has no id, text that does not parse, and an absent role give no id.
TEST_F(BrandingTest, OrganizationIdFromTheStoredRole)
{
    const struct {
        std::optional<JsonQt::Json> stored;
        std::optional<QString> id;
    } cases[] = {
        {JsonQt::Json(R"({"organization":{"id":"abc"}})"), QStringLiteral("abc")},          // JSON text
        {JsonQt::Json::parse(R"({"organization":{"id":"abc"}})"), QStringLiteral("abc")},   // a decoded map
        {JsonQt::Json::parse(R"({"organization":{"id":42}})"), QStringLiteral("42")},
        {JsonQt::Json::parse(R"({"organization":{"id":"   "}})"), std::nullopt},
        {JsonQt::Json::parse(R"({"organization":"abc"})"), std::nullopt},
        {JsonQt::Json::parse(R"({"organization":{}})"), std::nullopt},
        {JsonQt::Json("{not json"), std::nullopt},
        {JsonQt::Json::parse("[1,2]"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        CacheController().write(QStringLiteral("selectedRole"), c.stored);
        EXPECT_EQ(currentOrganizationIdFromCache(), c.id) << (c.stored ? c.stored->dump() : std::string("none"));
    }
}

// The policy turns a Result into a plain count: a failure is logged as the label, a space and the
// message, and yields 0. The 7 that follows shows that one failure does not affect later values.
TEST_F(BrandingTest, CountStreamErrorsBecomeZero)
{
    auto policy = emitOnError(QStringLiteral("[Customers] watchCount"));
    EXPECT_EQ(policy(Result<int>(5)), 5);
    EXPECT_EQ(policy(Result<int>(DatabaseFailure(QStringLiteral("no such table")))), 0);
    EXPECT_EQ(policy(Result<int>(7)), 7);
    EXPECT_TRUE(warnings().contains(QStringLiteral("[Customers] watchCount no such table")));
}
