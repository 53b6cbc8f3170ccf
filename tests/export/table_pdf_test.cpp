/*
 * Checks table and account statement PDFs from the pure layout helpers up to finished files. Most
 * tests export into a temporary home, then read the PDF back through pdfinfo and pdftotext to
 * check page count, page size, wording and word positions. Two tests fill a job by hand instead,
 * to reach row colours and the rebuild after a bad logo. The active language is shared state that
 * decides labels and column direction, so tests that depend on it set it before exporting.
 * Printing and sharing end in the plugin doubles, which report what they were given.
 */
#include "export_fixture.h"

#include "core/localization/app_language.h"
#include "core/cache/cache_controller.h"
#include "services/report_export_service.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace {

// Each cell names its own place, so a search in the extracted text shows which row landed on which
// page: rowsOf(41, 6) ends with "r40c5".
QList<QStringList> rowsOf(int count, int columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        rows << row;
    }
    return rows;
}

// The plugin doubles are a member, so each test starts with fresh records and default answers.
// They are built after the temporary home of the base class and destroyed before it.
class TablePdfTest : public TempHomeTest {
protected:
    // The language outlives a test, so it goes back to Arabic here whatever the test chose, even
    // when an ASSERT left it early.
    void TearDown() override { activeLanguageObs().set(AppLanguage::Arabic); }

    QString exportTable(const QString &base, const QStringList &headers, const QList<QStringList> &rows,
                        const QString &title = QStringLiteral("Report"))
    {
        auto result = await(ReportExportService::exportPdf(base, headers, rows, title));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a path.
        EXPECT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
        // The path is worked out from the base name, not taken from the result. It is right only
        // while the plain name is free, so every test passes a base of its own.
        return home.documents() + QLatin1Char('/') + base + QStringLiteral(".pdf");
    }
    static QString info(const QString &path) { return toolOutput(QStringLiteral("pdfinfo"), {path}); }
    static QString text(const QString &path)
    {
        QString t = toolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        // Shaped Arabic can be extracted as presentation forms; NFKC maps them to the plain
        // letters the expectations are written in.
        t = t.normalized(QString::NormalizationForm_KC);
        // Drops the bidirectional embedding and override marks, which would otherwise sit between
        // characters and break contains().
        t.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
        return t;
    }
    static QList<QPointF> positionsOf(const QString &path, const QString &word) { return wordPositions(path, word); }
    FakePlugins plugins;
};

// Six columns is the widest table that still prints in portrait; a seventh turns the page.
const QStringList kSix{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                       QStringLiteral("Delta"), QStringLiteral("Eps"),  QStringLiteral("Zeta")};

} // namespace

TEST(TablePdfHelpers, TextCleanUpWidthsAndLabels)
{
    // A run of line breaks becomes one " | ", other runs of white space become one space, and the
    // ends are trimmed.
    EXPECT_EQ(ReportExportService::normalizePdfText(QStringLiteral(" a\r\n\nb \t c "), 80), QStringLiteral("a | b c"));
    // The limit includes the dots: 77 letters plus "..." make 80.
    EXPECT_EQ(ReportExportService::normalizePdfText(QString(100, QLatin1Char('x')), 80),
              QString(77, QLatin1Char('x')) + QStringLiteral("..."));
    // A limit of 3 leaves no room for text beside the dots, so the text is cut plainly. A text
    // exactly as long as the limit, as in the next case, stays whole.
    EXPECT_EQ(ReportExportService::normalizePdfText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(ReportExportService::normalizePdfText(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));

    QList<QStringList> rows(40, QStringList{QStringLiteral("1"), QString(45, QLatin1Char('n')), QStringLiteral("x")});
    // Were this row sampled, its 60 letters would widen the Note column; the expected 0.8, equal
    // to the narrow Qty column, shows that index 29 is already outside the sample.
    rows[29][2] = QString(60, QLatin1Char('w')); // beyond the sampled rows
    const auto widths = ReportExportService::_buildPdfColumnWidths(
        {QStringLiteral("Qty"), QStringLiteral("Name"), QStringLiteral("Note")}, rows);
    EXPECT_EQ(widths, (QVector<double>{0.8, 4.0, 0.8}));

    // No rows still give one group, which is what lets an empty table have a page with its
    // headers.
    EXPECT_EQ(ReportExportService::chunkRowsForPdf({}).size(), 1);
    // Groups hold 20 rows, so 41 rows split into 20, 20 and 1.
    const auto groups = ReportExportService::chunkRowsForPdf(rowsOf(41, 1));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[2].size(), 1);
    // The list has 22 flags with only index 21 set. Row 21 is the second row of the second group
    // (21 - 20 = 1), hence flags[1][1]. Row 40 has no flag and counts as not emphasised.
    const auto flags = ReportExportService::emphasisChunksForPdf(QList<bool>(21, false) << true, groups);
    EXPECT_EQ(flags[1][1], true);
    EXPECT_EQ(flags[1][0], false);
    EXPECT_EQ(flags[2][0], false); // beyond the flag list
    EXPECT_EQ(ReportExportService::resolvePdfPageFormat(6), QPageLayout::Portrait);
    EXPECT_EQ(ReportExportService::resolvePdfPageFormat(7), QPageLayout::Landscape);

    // Headers and rows must be reversed together, or values would end up under the wrong header.
    auto [h, r] = ReportExportService::applyRtlColumnOrder({QStringLiteral("a"), QStringLiteral("b")},
                                                           {{QStringLiteral("1"), QStringLiteral("2")}}, true);
    EXPECT_EQ(h, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(r[0], (QStringList{QStringLiteral("2"), QStringLiteral("1")}));

    EXPECT_EQ(ReportExportService::_two(7), QStringLiteral("07"));
    // Pads to two digits but never cuts longer numbers.
    EXPECT_EQ(ReportExportService::_two(123), QStringLiteral("123"));
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(ReportExportService::pageLabel(2, 5), QStringLiteral("Sayfa 2 / 5"));
    EXPECT_FALSE(ReportExportService::exportIsRtl());
    // Also leaves the language at Arabic for whatever runs next, since a plain TEST does not go
    // through the fixture's TearDown.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(ReportExportService::pageLabel(1, 3), QStringLiteral("صفحة 1 من 3"));
    EXPECT_EQ(ReportExportService::_chrome().pageText(1, 3), QStringLiteral("صفحة 1 من 3"));
    EXPECT_TRUE(ReportExportService::exportIsRtl());
}

TEST_F(TablePdfTest, FortyOneRowsGiveThreePortraitPages)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString path = exportTable(QStringLiteral("sales_movement_report"), kSix, rowsOf(41, 6));
    const QString i = info(path);
    EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << i.toStdString();
    // The fraction is optional in the pattern because A4 is not a whole number of points in either
    // direction.
    EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))))
        << i.toStdString();
    const QString t = text(path);
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1 of 3").arg(p))) << p;
    EXPECT_TRUE(t.contains(QStringLiteral("r40c5")));
    EXPECT_TRUE(t.contains(QStringLiteral("Issued: ")));
    EXPECT_TRUE(t.contains(QStringLiteral("Print Date: ")));
    // Each section starts on its own page: row 20 opens page 2 under a repeated header.
    const QStringList pages = t.split(QChar(0x0C));
    // pdftotext ends each page with a form feed, so three pages split into four parts with nothing
    // in the last; at least three are needed for the indexes below.
    ASSERT_GE(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("r20c0")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("r20c0")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("r40c0")));
    // Without a pharmacy the issued line sits under the title at the left edge.
    const auto issued = positionsOf(path, QStringLiteral("Issued:"));
    ASSERT_FALSE(issued.isEmpty());
    // Positions are in points, so this pins the left margin at 24 with one point of tolerance.
    EXPECT_NEAR(issued[0].x(), 24, 1);
    // In English the first header stands at the left edge.
    const auto alpha = positionsOf(path, QStringLiteral("Alpha")), zeta = positionsOf(path, QStringLiteral("Zeta"));
    ASSERT_FALSE(alpha.isEmpty());
    ASSERT_FALSE(zeta.isEmpty());
    EXPECT_LT(alpha[0].x(), zeta[0].x());
}

TEST_F(TablePdfTest, PharmacyBlockRunsFromTheRightEdge)
{
    activeLanguageObs().set(AppLanguage::English);
    // The pharmacy block takes its name, address and phone from the organization of the cached
    // role, so the role has to be written before the export.
    CacheController().write(QStringLiteral("selectedRole"),
                            nlohmann::ordered_json::parse(R"({"organization":{"id":"o1","name":"Shifa","address":"Main Street 4","phone_num":"0555"}})"));
    const QString path = exportTable(QStringLiteral("branded"), kSix, rowsOf(2, 6));
    // Cleared straight after the export and before any ASSERT can leave the test, so the role does
    // not linger in the cache.
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
    const QString t = text(path);
    for (const QString &w : {QStringLiteral("Shifa"), QStringLiteral("Main Street 4"), QStringLiteral("0555")})
        EXPECT_TRUE(t.contains(w)) << w.toStdString();
    // Positions match whole words only, so "S" finds the single letter of the tile and not the
    // start of "Shifa".
    const auto name = positionsOf(path, QStringLiteral("Shifa")), letter = positionsOf(path, QStringLiteral("S"));
    ASSERT_FALSE(name.isEmpty());
    ASSERT_FALSE(letter.isEmpty()); // the logo tile shows the first letter
    // Half of the 595 point page width is 297.5, so the name must start in the right half, with
    // the tile further right still.
    EXPECT_GT(name[0].x(), 595 / 2.0);
    EXPECT_GT(letter[0].x(), name[0].x());
}

TEST_F(TablePdfTest, SevenColumnsGiveLandscapeAndEmptyTableOnePage)
{
    activeLanguageObs().set(AppLanguage::English);
    QStringList seven = kSix;
    seven << QStringLiteral("Eta");
    const QString wide = exportTable(QStringLiteral("wide"), seven, rowsOf(3, 7));
    // Width and height swap places compared with the portrait check: 842 comes first.
    EXPECT_TRUE(info(wide).contains(QRegularExpression(QStringLiteral("Page size:\\s+842(\\.\\d+)? x 595(\\.\\d+)? pts"))))
        << info(wide).toStdString();

    // With no rows the page still carries the headers and counts itself as page 1 of 1.
    const QString empty = exportTable(QStringLiteral("empty"), kSix, {});
    EXPECT_TRUE(info(empty).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QString t = text(empty);
    EXPECT_TRUE(t.contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1")));
}

TEST_F(TablePdfTest, LongCellIsCutAndLineBreaksJoined)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString longCell = QString(100, QLatin1Char('x'));
    const QString path = exportTable(QStringLiteral("cut"), {QStringLiteral("Note")},
                                     {{longCell}, {QStringLiteral("first\nsecond")}});
    QString t = text(path);
    // The long cell wraps over several lines, so all white space goes before searching. This also
    // turns the joined "first | second" into "first|second".
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    // Cells are laid out right to left, so the trailing dots of a Latin text show at its left.
    EXPECT_TRUE(t.contains(QStringLiteral("...") + QString(77, QLatin1Char('x')))) << t.toStdString();
    // 78 letters in a row would mean the cut came later than 80 - 3 = 77.
    EXPECT_FALSE(t.contains(QString(78, QLatin1Char('x'))));
    EXPECT_TRUE(t.contains(QStringLiteral("first|second")));
}

TEST_F(TablePdfTest, ArabicTableIsShapedInLogicalOrderAndStartsAtTheRightEdge)
{
    activeLanguageObs().set(AppLanguage::Arabic);
    const QStringList headers{QStringLiteral("الصنف"), QStringLiteral("الكمية"), QStringLiteral("السعر")};
    const QList<QStringList> rows{{QStringLiteral("باراسيتامول"), QStringLiteral("12"), QStringLiteral("3.50")},
                                  {QStringLiteral("Aspirin"), QStringLiteral("7"), QStringLiteral("1.25")}};
    const QString path = exportTable(QStringLiteral("arabic"), headers, rows, QStringLiteral("تقرير المبيعات"));
    const QString t = text(path);
    // Text extraction may split a shaped word where the font's glyph advances leave a gap.
    QString compact = t;
    // The words below are therefore searched without spaces, and the two words of the title are
    // checked one at a time.
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &word : {QStringLiteral("الصنف"), QStringLiteral("الكمية"), QStringLiteral("السعر"),
                                QStringLiteral("باراسيتامول"), QStringLiteral("تقرير"), QStringLiteral("المبيعات"),
                                QStringLiteral("Aspirin"), QStringLiteral("صفحة"), QStringLiteral("صادر")})
        EXPECT_TRUE(compact.contains(word)) << word.toStdString() << "\n" << t.toStdString();
    // Shaped glyphs come out one by one: compare the letter ص of the first header with the ع of the
    // last one on the header row.
    const auto sad = positionsOf(path, QStringLiteral("ص")), ain = positionsOf(path, QStringLiteral("ع"));
    // Both letters also occur outside the header row, for example ع in the title and ص in the page
    // label, so a single match proves nothing. Only a pair at the same height counts, and the
    // smallest y wins. The pair keeps that y and the distance from ع to ص.
    std::optional<QPair<double, double>> headerRow; // the topmost row holding both letters
    for (const QPointF &s : sad)
        for (const QPointF &a : ain)
            if (qFuzzyCompare(s.y(), a.y()) && (!headerRow || s.y() < headerRow->first))
                headerRow = qMakePair(s.y(), s.x() - a.x());
    ASSERT_TRUE(headerRow.has_value());
    // A positive distance puts the first header to the right of the last, as a right-to-left table
    // needs.
    EXPECT_GT(headerRow->second, 0);
}

TEST_F(TablePdfTest, EmphasisAndTintsColourTheRows)
{
    // Built directly: the fills are read back from the page image.
    _GenericPdfJob job;
    job.assets = await(ReportPdfTheme::loadAssets(std::nullopt)).value();
    job.headers = {QStringLiteral("A"), QStringLiteral("B")};
    job.rows = rowsOf(4, 2);
    job.title = QStringLiteral("T");
    job.chrome = ReportExportService::_chrome();
    // Both lists are shorter than the four rows. Row 0 is emphasised and tinted, row 1 only
    // tinted, row 2 only emphasised, and row 3 has no entry in either list.
    job.emphasizedRows = QList<bool>{true, false, true};
    job.tintedRows = QList<bool>{true, true};
    auto built = ReportExportService::_buildGenericPdf(job, true);
    ASSERT_TRUE(built.isRight());
    ASSERT_EQ(built.value().pngPages.size(), 1);
    const QImage page = QImage::fromData(built.value().pngPages[0]);
    // Samples one vertical line at a quarter of the page width, on every second pixel row, which
    // is enough to hit any fill taller than one pixel. The mask drops the alpha byte so the values
    // compare with plain RGB. Blended edge pixels only add entries that nothing looks for.
    QSet<QRgb> colours;
    for (int y = 0; y < page.height(); y += 2)
        colours.insert(page.pixel(page.width() / 4, y) & 0xFFFFFF);
    EXPECT_TRUE(colours.contains(0xFFECEC));            // tinted rows
    EXPECT_TRUE(colours.contains(0xE8EEF7));            // emphasised, not tinted
    EXPECT_TRUE(colours.contains(0x1B4F8C));            // the header row

    // The tint list is still set here, so the absence of its colour shows that a tint needs the
    // emphasis list to take effect.
    job.emphasizedRows.reset(); // tints alone are ignored
    auto plain = ReportExportService::_buildGenericPdf(job, true);
    const QImage plainPage = QImage::fromData(plain.value().pngPages[0]);
    for (int y = 0; y < plainPage.height(); y += 2)
        EXPECT_NE(plainPage.pixel(plainPage.width() / 4, y) & 0xFFFFFF, 0xFFECECu);
}

TEST_F(TablePdfTest, BrokenLogoCostsOneReportAndOneRebuild)
{
    // Static because a message handler is a plain function pointer and its lambda cannot capture.
    // Being static, the list keeps its content when the test is repeated in one process, hence the
    // clear().
    static QStringList warnings;
    warnings.clear();
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
    _GenericPdfJob job;
    job.assets = await(ReportPdfTheme::loadAssets(std::nullopt)).value();
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // A PNG signature takes 8 bytes and the IHDR chunk 25, together 33, so 40 bytes keep the image
    // size but break off at the start of the next chunk.
    job.assets.pharmacyLogo = png.left(40); // the header reads, the pixels do not
    job.headers = {QStringLiteral("A")};
    job.title = QStringLiteral("T");
    job.pharmacyName = QStringLiteral("Pharmacy");
    job.chrome = ReportExportService::_chrome();
    auto built = await(ReportExportService::_runGenericPdfJob(job));
    // Put back before the first ASSERT, which could otherwise leave the test with this handler
    // still installed.
    qInstallMessageHandler(previous);
    // The bad logo must not fail the job: the retry drops the images and still delivers a PDF, and
    // the single warning shows that it ran once.
    ASSERT_TRUE(built.isRight());
    EXPECT_EQ(warnings.filter(QStringLiteral("retrying without logos")).size(), 1);

    job.assets = job.assets.withoutImages(); // no logo: a failure would pass unchanged, no retry
    EXPECT_TRUE(await(ReportExportService::_runGenericPdfJob(job)).isRight());
}

TEST_F(TablePdfTest, PrintTableSharesTheSamePdfWhenNothingIsPrinted)
{
    activeLanguageObs().set(AppLanguage::English);
    // The printing double counts the pages first and then answers false, so printedPages is 3
    // although nothing was printed, and the export goes on to share the PDF.
    plugins.printerPrints = false;
    auto result = await(ReportExportService::printTable(kSix, rowsOf(41, 6), QStringLiteral("Stock: all")));
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.shared);
    EXPECT_EQ(plugins.printedPages, 3);
    ASSERT_EQ(plugins.shared.size(), 1);
    // The file name comes from the title, with the colon and the space each replaced by an
    // underscore.
    EXPECT_EQ(QFileInfo(plugins.shared[0]).fileName(), QStringLiteral("Stock__all.pdf"));
    EXPECT_TRUE(plugins.sharedBytes.startsWith("%PDF"));

    plugins.printerPrints = true;
    // Now the printer accepts, so nothing is shared. The empty table sends one page, which also
    // shows that the count was renewed after the earlier 3.
    auto printed = await(ReportExportService::printTable(kSix, {}, QStringLiteral("x")));
    EXPECT_TRUE(printed.ok);
    EXPECT_FALSE(printed.shared);
    EXPECT_EQ(plugins.printedPages, 1);
}

TEST_F(TablePdfTest, MissingRegularFontGivesAFailedResult)
{
    // Fonts loaded by an earlier test could still be cached and hide the missing file, so the
    // caches are emptied before the path is replaced.
    ReportPdfTheme::resetCachesForTesting();
    ReportPdfTheme::setAssetPathsForTesting({QStringLiteral("/nonexistent/font.ttf")}, {}, {}, {});
    auto result = await(ReportExportService::exportPdf(QStringLiteral("nofont"), kSix, {}, QStringLiteral("x")));
    // The path and the caches are reset before the checks, so later tests in the same process load
    // their fonts afresh.
    ReportPdfTheme::setAssetPathsForTesting({}, {}, {}, {});
    ReportPdfTheme::resetCachesForTesting();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.shared);
    EXPECT_TRUE(result.error.value_or(QString()).contains(QStringLiteral("/nonexistent/font.ttf")));
    // A failed export must leave no file behind under the requested name.
    EXPECT_FALSE(QFileInfo::exists(home.documents() + QStringLiteral("/nofont.pdf")));
}

TEST_F(TablePdfTest, AccountStatementPdf)
{
    activeLanguageObs().set(AppLanguage::English);
    AccountStatementInputs in;
    in.entityLine = QStringLiteral("Employee: Sara");
    in.totalLabel = QStringLiteral("Closing balance");
    in.totalValue = QStringLiteral("150.00");
    in.printDate = QStringLiteral("2026-12-21");
    in.dateLabel = QStringLiteral("Date");
    in.printTime = QStringLiteral("14:00");
    in.timeLabel = QStringLiteral("Time");
    in.headers = {QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("Credit"), QStringLiteral("Debit"),
                  QStringLiteral("Balance"), QStringLiteral("Description")};
    // The opening and totals rows carry one cell per header, six each, with empty strings where a
    // column has no value.
    in.openingRow = {QStringLiteral(""), QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("Opening")};
    in.periodLine = QStringLiteral("All time");
    in.title = QStringLiteral("Account statement");
    in.totalsRow = {QStringLiteral(""), QStringLiteral(""), QStringLiteral("150"), QStringLiteral("0"),
                    QStringLiteral(""), QStringLiteral("Totals")};
    // With no movements the statement still shows the opening row, the totals and the closing
    // balance on a single page.
    auto empty = await(ReportExportService::exportAccountStatementPdf(in));
    ASSERT_TRUE(empty.ok) << empty.error.value_or(QString()).toStdString();
    const QString path = home.documents() + QStringLiteral("/account_statement.pdf");
    QString t = text(path);
    for (const QString &w : {QStringLiteral("Description"), QStringLiteral("Opening"), QStringLiteral("Totals"),
                             QStringLiteral("Closing balance"), QStringLiteral("150.00"), QStringLiteral("Employee: Sara"),
                             QStringLiteral("Page 1 of 1"), QStringLiteral("All time")})
        EXPECT_TRUE(t.contains(w)) << w.toStdString();

    for (int i = 0; i < 60; ++i)
        in.rows << QStringList{QString::number(i + 1), QStringLiteral("2026-01-01"), QStringLiteral("10"),
                               QStringLiteral("0"), QStringLiteral("10"),
                               i == 0 ? QString(90, QLatin1Char('q')) : QStringLiteral("Sale %1").arg(i)};
    // A second export while the first file cannot be written takes the numbered name.
    QFile::remove(path);
    // A directory under the file's name makes that path impossible to write. The PDF of the first
    // export has to be removed first, because mkpath cannot create a directory where a file
    // exists.
    QDir().mkpath(path);
    auto full = await(ReportExportService::exportAccountStatementPdf(in));
    ASSERT_TRUE(full.ok);
    const QString stepped = home.documents() + QStringLiteral("/account_statement (1).pdf");
    EXPECT_TRUE(QFileInfo::exists(stepped));
    const QString i = info(stepped);
    // Only "more than one page" is required for the 60 rows, so the test does not depend on how
    // many fit on a page.
    EXPECT_FALSE(i.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << i.toStdString();
    t = text(stepped);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    // The long description wraps inside its cell: count its letters.
    EXPECT_EQ(t.count(QLatin1Char('q')), 77);
    EXPECT_TRUE(t.contains(QStringLiteral("...")));
    // The last row, i = 59, must survive the page breaks; its space went with the white space
    // removed above.
    EXPECT_TRUE(t.contains(QStringLiteral("Sale59")));
}
