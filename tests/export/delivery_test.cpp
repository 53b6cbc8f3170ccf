/*
 * Checks how a finished report reaches the user: its name is cleaned, the file is written to the
 * documents folder or else the temporary one, and it is then opened, printed or handed to the
 * share sheet. Fake plugins stand in for the viewer, printer and share sheet and record what they
 * were given. The result keeps writing apart from showing: ok stays true once the file exists,
 * even if nothing could display it. Spreadsheets are checked by unpacking the written file and
 * searching its XML, so those tests need the unzip tool.
 */
#include "export_fixture.h"

#include "core/localization/app_language.h"
#include "services/report_export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

namespace {

// The language is global to the process, and some tests switch it to English; setting Arabic
// afterwards keeps that from reaching the next test.
class DeliveryTest : public TempHomeTest {
protected:
    void TearDown() override { activeLanguageObs().set(AppLanguage::Arabic); }
    FakePlugins plugins;
};

// A file that cannot be opened reads as an empty string, so callers compare with text that is not
// empty to notice it.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Forbidden characters are replaced one by one, while a run of blanks becomes a single underscore:
// in the first case the colon and the blank after it give two underscores, but the double blank
// before "report" gives one. Names with nothing usable left, such as blanks or "..", become
// "report". Device names match in either case and only as the whole stem, so "nul.txt" gets its
// suffix before the extension and "CONSOLE" is left alone.
TEST(FileNameCleanUp, ReplacesForbiddenCharactersAndBlanks)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Sales: Q1/2024  report"), QStringLiteral("Sales__Q1_2024_report")},
        {QStringLiteral("   "), QStringLiteral("report")},
        {QString(), QStringLiteral("report")},
        {QStringLiteral("../x"), QStringLiteral(".._x")},
        {QStringLiteral(".."), QStringLiteral("report")},
        {QStringLiteral("a\\b*c?d\"e<f>g|h"), QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("فاتورة 12"), QStringLiteral("فاتورة_12")},
        // Control characters go (a NUL would end the name), reserved device names get a suffix.
        {QStringLiteral("sales") + QChar(0) + QStringLiteral("\x01x"), QStringLiteral("salesx")},
        {QStringLiteral("CON"), QStringLiteral("CON_")},
        {QStringLiteral("nul.txt"), QStringLiteral("nul_.txt")},
        {QStringLiteral("com1"), QStringLiteral("com1_")},
        {QStringLiteral("CONSOLE"), QStringLiteral("CONSOLE")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportExportService::_sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(FileNameCleanUp, LongNamesAreCutKeepingTheExtension)
{
    // The limit counts UTF-8 bytes, not characters. This letter takes two bytes, so the 300
    // letters make 600 bytes and at most 100 of them fit; the lower bound of 50 catches a cut that
    // is far too short.
    const QString arabic = ReportExportService::_sanitizeFileName(QString(300, QChar(0x0641)));
    EXPECT_LE(arabic.toUtf8().size(), 200);
    EXPECT_GT(arabic.size(), 50);
    // The cut is taken from the stem: with ".pdf" kept, at most 196 of the 300 letters can remain.
    const QString named = ReportExportService::_sanitizeFileName(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"));
    EXPECT_TRUE(named.endsWith(QStringLiteral("a.pdf"))) << named.toStdString();
    EXPECT_LE(named.toUtf8().size(), 200);
    // An emoji is never split in half.
    const QString emoji = ReportExportService::_sanitizeFileName(QString::fromUtf8("\xF0\x9F\x92\x8A").repeated(80));
    // The emoji takes four bytes in UTF-8 and two units in a QString. A cut between those units
    // would leave a high surrogate as the last one.
    EXPECT_FALSE(emoji.back().isHighSurrogate());
    EXPECT_LE(emoji.toUtf8().size(), 200);
}

// writeStepped tries the given name first and then adds a counter before the extension. A name
// that merely starts with a dot counts as having no extension, so ".pdf" becomes ".pdf (1)" and
// not " (1).pdf".
TEST_F(DeliveryTest, SteppedNamesWhenEarlierNamesCannotBeWritten)
{
    const QString folder = home.path() + QStringLiteral("/out");
    QDir().mkpath(folder);
    // A folder in the way makes a name unwritable, as a file locked by a viewer would.
    const struct {
        QString name, blocked, expected;
    } cases[] = {
        {QStringLiteral("sales_movement_report.pdf"), QStringLiteral("sales_movement_report.pdf"),
         QStringLiteral("sales_movement_report (1).pdf")},
        {QStringLiteral("noext"), QStringLiteral("noext"), QStringLiteral("noext (1)")},
        {QStringLiteral(".pdf"), QStringLiteral(".pdf"), QStringLiteral(".pdf (1)")},
    };
    for (const auto &c : cases) {
        QDir(folder).mkpath(c.blocked);
        auto written = ReportExportService::writeStepped(folder, c.name, "data");
        ASSERT_TRUE(written.isRight()) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(written.value()).fileName(), c.expected);
        EXPECT_EQ(readFile(written.value()), QStringLiteral("data"));
    }
    // A writable existing file is replaced, not stepped.
    auto again = ReportExportService::writeStepped(folder, QStringLiteral("plain.txt"), "one");
    auto replaced = ReportExportService::writeStepped(folder, QStringLiteral("plain.txt"), "two");
    // Both calls return the same path, and the content is the second text alone, so the old file
    // was overwritten.
    EXPECT_EQ(again.value(), replaced.value());
    EXPECT_EQ(readFile(replaced.value()), QStringLiteral("two"));
}

TEST_F(DeliveryTest, AllTenNamesRefusedFailsWithTheLastFailure)
{
    const QString folder = home.path() + QStringLiteral("/busy");
    QDir(folder).mkpath(QStringLiteral("r.pdf"));
    // Together with "r.pdf" these nine folders block the ten names that are tried, the last being
    // "r (9).pdf".
    for (int n = 1; n <= 9; ++n)
        QDir(folder).mkpath(QStringLiteral("r (%1).pdf").arg(n));
    auto written = ReportExportService::writeStepped(folder, QStringLiteral("r.pdf"), "x");
    ASSERT_TRUE(written.isLeft());
    // The failure reported is that of the last attempt, which is why its message mentions the
    // ninth counter.
    EXPECT_TRUE(written.failure().message().contains(QStringLiteral("r (9).pdf")));
}

TEST_F(DeliveryTest, DeliveryOutcomes)
{
    // Opened in the viewer.
    auto opened = await(ReportExportService::deliverPdfBytes("%PDF-1.4", QStringLiteral("inv/1")));
    EXPECT_TRUE(opened.ok);
    EXPECT_FALSE(opened.shared);
    EXPECT_FALSE(opened.error);
    ASSERT_EQ(plugins.launched.size(), 1);
    // The viewer is given a file URL, not a bare path.
    EXPECT_EQ(plugins.launched[0], QUrl::fromLocalFile(home.documents() + QStringLiteral("/inv_1.pdf")).toString());

    // No viewer: the share sheet.
    plugins.viewerOpens = false;
    auto shared = await(ReportExportService::deliverPdfBytes("%PDF-1.4", QStringLiteral("inv")));
    EXPECT_TRUE(shared.ok);
    EXPECT_TRUE(shared.shared);
    EXPECT_FALSE(shared.error);

    // The share sheet fails too: the file is written all the same, so the export succeeded; the
    // result names the file and says why it could not be shown.
    plugins.shareError = QStringLiteral("No file manager could be opened.");
    auto unopened = await(ReportExportService::deliverPdfBytes("%PDF-1.4", QStringLiteral("inv")));
    EXPECT_TRUE(unopened.ok);
    EXPECT_FALSE(unopened.shared);
    EXPECT_FALSE(unopened.error);
    // The written file is still reported through savedPath, and the reason it could not be shown
    // goes to openError; error stays empty because the export itself worked.
    EXPECT_EQ(unopened.savedPath.value_or(QString()), home.documents() + QStringLiteral("/inv.pdf"));
    EXPECT_EQ(unopened.openError.value_or(QString()), QStringLiteral("No file manager could be opened."));
    EXPECT_TRUE(QFileInfo::exists(home.documents() + QStringLiteral("/inv.pdf")));
}

TEST_F(DeliveryTest, NothingWrittenIsAFailure)
{
    // Neither the documents nor the temporary folder takes the file.
    QDir(home.documents()).removeRecursively();
    // An empty file now sits where the folder was, so nothing can be created beneath that path.
    QFile blocker(home.documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray temporary = qgetenv("TMPDIR");
    // The guard is set up before TMPDIR is changed and runs on every way out of the test, so later
    // tests get the old value back. The value is captured by copy; an empty one means that the
    // variable is removed again.
    const auto restore = qScopeGuard([temporary] {
        if (temporary.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
    });
    const QString blocked = home.path() + QStringLiteral("/no-temp");
    QFile(blocked).open(QIODevice::WriteOnly);
    // QDir::tempPath follows TMPDIR on Unix, and here it leads to a plain file, so the fallback
    // folder fails as well.
    qputenv("TMPDIR", blocked.toUtf8());
    auto result = await(ReportExportService::deliverPdfBytes("%PDF-1.4", QStringLiteral("nowhere")));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.savedPath);
    EXPECT_TRUE(result.error);
    // Without a file there is nothing to open, so the viewer must not have been called.
    EXPECT_TRUE(plugins.launched.isEmpty());
}

TEST_F(DeliveryTest, DocumentsFolderUnavailableFallsBackToTemporaryFolder)
{
    // A file where the documents folder should be makes it unusable.
    QDir(home.documents()).removeRecursively();
    QFile blocker(home.documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto result = await(ReportExportService::deliverPdfBytes("%PDF-1.4", QStringLiteral("fallback_probe")));
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(plugins.launched.size(), 1);
    // The fake records the URL as text; it is turned back into a local path to compare it with the
    // temporary folder.
    const QString path = QUrl(plugins.launched[0]).toLocalFile();
    EXPECT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
    // The file landed in the system's temporary folder, so the test removes it itself.
    QFile::remove(path);
}

TEST_F(DeliveryTest, PrintingFallsBackToTheShareSheet)
{
    const QByteArray pdf = "%PDF-1.4 bytes";
    // Printing works from page pictures, while sharing uses the PDF. The fake printer reports the
    // number of pages, so placeholder bytes are enough here.
    const QList<QByteArray> pages{"png1", "png2"};
    plugins.printerPrints = true;
    auto printed = await(ReportExportService::printPdfBytes(pdf, QStringLiteral("Invoice 7"), pages));
    EXPECT_TRUE(printed.ok);
    EXPECT_FALSE(printed.shared);
    EXPECT_EQ(plugins.printedPages, 2);
    EXPECT_TRUE(plugins.shared.isEmpty());

    plugins.printerPrints = false; // the dialog was cancelled
    // A print that does not happen is not an error: the same PDF goes to the share sheet, under a
    // file name made from the title, "Invoice 7" becoming "Invoice_7.pdf".
    auto shared = await(ReportExportService::printPdfBytes(pdf, QStringLiteral("Invoice 7"), pages));
    EXPECT_TRUE(shared.ok);
    EXPECT_TRUE(shared.shared);
    ASSERT_EQ(plugins.shared.size(), 1);
    EXPECT_EQ(QFileInfo(plugins.shared[0]).fileName(), QStringLiteral("Invoice_7.pdf"));
    EXPECT_EQ(plugins.sharedBytes, pdf);

    // Not printed and not shown: the PDF is written, and the result says where.
    plugins.shareError = QStringLiteral("dismissed");
    auto dismissed = await(ReportExportService::printPdfBytes(pdf, QStringLiteral("Invoice 7"), pages));
    EXPECT_TRUE(dismissed.ok);
    EXPECT_FALSE(dismissed.shared);
    EXPECT_FALSE(dismissed.error);
    EXPECT_EQ(QFileInfo(dismissed.savedPath.value_or(QString())).fileName(), QStringLiteral("Invoice_7.pdf"));
    EXPECT_EQ(dismissed.openError.value_or(QString()), QStringLiteral("dismissed"));
}

// ---- spreadsheets ----

namespace {
// Three XML parts of one workbook that belong together: a cell in the sheet holds index numbers,
// which point into the styles and into the shared strings.
struct Sheet {
    QString sheetXml, stylesXml, stringsXml;
};

// An .xlsx file is a zip archive; "unzip -p" writes one member to standard output, so nothing is
// unpacked to disk.
Sheet readXlsx(const QString &path)
{
    return Sheet{toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")}),
                 toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")}),
                 toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")})};
}
} // namespace

TEST_F(DeliveryTest, SpreadsheetKeepsTextAndMarksRows)
{
    activeLanguageObs().set(AppLanguage::Arabic);
    const QStringList headers{QStringLiteral("الرمز"), QStringLiteral("الاسم"), QStringLiteral("الكمية")};
    // "007" would lose its zeros if it were stored as a number, and the second row is one cell
    // short on purpose.
    const QList<QStringList> rows{{QStringLiteral("007"), QStringLiteral("باراسيتامول"), QStringLiteral("3")},
                                  {QStringLiteral("008"), QStringLiteral("Aspirin")},
                                  {QStringLiteral("009"), QStringLiteral("x"), QStringLiteral("1")}};
    // The first flag list marks rows to emphasise, the second rows to tint. Both count data rows
    // from zero, so entry 0 is sheet row 2, below the header. They may be shorter than the rows;
    // missing entries count as false, which leaves row 4 plain.
    auto result = await(ReportExportService::exportExcel(QStringLiteral("items"), headers, rows,
                                                         QList<bool>{true, true}, QList<bool>{true}));
    ASSERT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
    const QString path = home.documents() + QStringLiteral("/items.xlsx");
    ASSERT_TRUE(QFileInfo::exists(path));
    const QString listing = toolOutput(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    const Sheet sheet = readXlsx(path);
    const QString workbook = toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/workbook.xml")});
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Sheet1\"")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("rightToLeft=\"1\"")));
    EXPECT_TRUE(sheet.stringsXml.contains(QStringLiteral("<t>007</t>")));
    // Every cell is a shared string; the header row first in column A.
    EXPECT_FALSE(sheet.sheetXml.contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+\\d+\"( s=\"\\d+\")?><v>"))));
    EXPECT_TRUE(sheet.sheetXml.contains(QRegularExpression(QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v>"))));
    // Row 2 is tinted and emphasised: bold on the pale red fill; row 3 emphasised only; row 4 plain.
    EXPECT_TRUE(sheet.stylesXml.contains(QStringLiteral("FFFFECEC")));
    EXPECT_TRUE(sheet.stylesXml.contains(QStringLiteral("<b/>")));
    // Reads the style index of a cell. A cell without a style attribute gives 0, the default
    // style, and so does a cell that is not there.
    const auto styleOf = [&](const QString &cell) {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(cell)).match(sheet.sheetXml);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    EXPECT_NE(styleOf(QStringLiteral("A2")), 0);
    EXPECT_NE(styleOf(QStringLiteral("A3")), 0);
    // Two different indexes show that the tint makes a style of its own besides the emphasis.
    EXPECT_NE(styleOf(QStringLiteral("A2")), styleOf(QStringLiteral("A3")));
    EXPECT_EQ(styleOf(QStringLiteral("A4")), 0);
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("r=\"C3\""))); // the short row leaves its cell empty
}

TEST_F(DeliveryTest, PlainSpreadsheetInEnglishAndTintsWithoutEmphasis)
{
    activeLanguageObs().set(AppLanguage::English);
    // There are no data rows, so the sheet ends after its header and cell A2 must not exist.
    auto result = await(ReportExportService::exportExcel(QStringLiteral("../plain"), {QStringLiteral("Code")}, {},
                                                         std::nullopt, QList<bool>{true}));
    ASSERT_TRUE(result.ok);
    // The base from data stays inside the documents folder.
    const QString path = home.documents() + QStringLiteral("/.._plain.xlsx");
    ASSERT_TRUE(QFileInfo::exists(path));
    const Sheet sheet = readXlsx(path);
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("rightToLeft")));
    EXPECT_FALSE(sheet.stylesXml.contains(QStringLiteral("FFFFECEC")));
    EXPECT_TRUE(sheet.stringsXml.contains(QStringLiteral("<t>Code</t>")));
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("r=\"A2\"")));
}

TEST_F(DeliveryTest, FiguresOfNumberColumnsAreNumbersAndTextStaysText)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString amount = ReportExportService::amountCellFormat;
    const QStringList headers{QStringLiteral("Entry Number"), QStringLiteral("Description"), QStringLiteral("Quantity"),
                              QStringLiteral("Debit"), QStringLiteral("Balance")};
    const QList<QStringList> rows{
        {QStringLiteral("From Date 01/03/2024"), QString(), QString(), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("Sale 1,2"), QStringLiteral("101.333"), QStringLiteral("1,234.50"),
         QStringLiteral("-70.00")},
        {QStringLiteral("2"), QStringLiteral("-"), QString(), QString(), QStringLiteral("n/a")},
    };
    // One format per column: an empty one marks a text column, any other a column whose figures
    // become real numbers. So the "1" in column A stays text, while "1,234.50" under Debit loses
    // its thousands comma and is stored as 1234.5.
    auto result = await(ReportExportService::exportNumericExcel(
        QStringLiteral("figures"), headers, rows,
        {QString(), QString(), ReportExportService::quantityCellFormat, amount, amount}));
    ASSERT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
    const Sheet sheet = readXlsx(home.documents() + QStringLiteral("/figures.xlsx"));
    // Returns the attributes and the value of a cell. The pattern needs a value element, so a cell
    // that carries only a style also counts as "absent".
    const auto cell = [&](const QString &ref) {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"([^>]*)><v>([^<]*)</v>").arg(ref)).match(sheet.sheetXml);
        return m.hasMatch() ? std::make_pair(m.captured(1), m.captured(2)) : std::make_pair(QStringLiteral("absent"), QString());
    };
    // E4 is "n/a" in a number column and has to stay text. Text cases give no expected value,
    // because such a cell holds an index into the shared strings and not the text itself.
    const struct {
        const char *ref;
        bool number;
        QString value;
    } cases[] = {
        {"C3", true, QStringLiteral("101.333")}, {"D3", true, QStringLiteral("1234.5")}, {"E3", true, QStringLiteral("-70")},
        {"A3", false, {}}, {"B3", false, {}}, {"E4", false, {}},
    };
    for (const auto &c : cases) {
        const auto [attributes, value] = cell(QString::fromLatin1(c.ref));
        ASSERT_NE(attributes, QStringLiteral("absent")) << c.ref;
        // A cell without t="s" is a number, so the negated test is compared with the expected
        // kind.
        EXPECT_EQ(!attributes.contains(QStringLiteral("t=\"s\"")), c.number) << c.ref;
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.ref;
            if (QByteArray(c.ref) != "C3") { // quantities keep the general format, the amounts their own
                EXPECT_TRUE(attributes.contains(QStringLiteral(" s=\""))) << c.ref << " carries its number format";
            }
        }
    }
    EXPECT_TRUE(sheet.stylesXml.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    // Blank figures leave their cells empty.
    EXPECT_EQ(cell(QStringLiteral("C4")).first, QStringLiteral("absent"));
    // D2 lies in the "From Date" row, whose number columns are blank; a blank must not turn into a
    // zero.
    EXPECT_EQ(cell(QStringLiteral("D2")).first, QStringLiteral("absent"));
}
