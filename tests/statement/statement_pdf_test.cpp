// The statement PDF as a reader gets it: page format, the frame on every page, the account boxes on
// the first, the ledger's grouping, the character limits and the delivered file.

#include "export/export_fixture.h"

#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/json_qt.h"
#include "services/report_export_service.h"
#include "services/statement/statement_pdf_builder.h"
#include "support/language_scope.h"

#include <QRegularExpression>

namespace {

// Tests the statement PDF at two levels. The layout tests call StatementPdfColumns and
// StatementPdfBuilder directly and compare widths, cuts and groups. The StatementPdfTest cases
// send a payload of ready-made strings through ReportExportService and read the written file back
// with pdfinfo and pdftotext. Each export in a test goes to the same file name, so a test that
// exports repeatedly must read one result before it makes the next. The language in force during
// the export decides the direction of the columns, so LanguageScope has to be set up first.
StatementPdfLabels englishLabels()
{
    return StatementPdfLabels{"Entry Number", "Date",     "Description", "Note",          "Debit",       "Credit",
                              "Balance",      "Invoice details", "Description", "Unit",   "Quantity",    "Price",
                              "Amount",       "Total",    "Discount",    "Net amount",    "Opening Balance",
                              "Account No.",  "Customer Name", "Currency", "No items found", "Page {current} of {total}"};
}

// The number drives the other texts: 3 gives "Movement 3" and a balance of "30.00". That makes a
// row recognisable in the extracted page text.
StatementPdfRow pdfRow(int n, QString description = {})
{
    StatementPdfRow r;
    r.number = QString::number(n);
    r.date = QStringLiteral("02/03/2024");
    r.description = description.isEmpty() ? QStringLiteral("Movement %1").arg(n) : description;
    r.debit = QStringLiteral("10.00");
    r.balance = QStringLiteral("%1.00").arg(10 * n);
    return r;
}

StatementPdfPayload payloadOf(int rows, bool detailed = false)
{
    StatementPdfPayload p;
    p.detailed = detailed;
    p.title = QStringLiteral("Account Statement - Huda");
    p.labels = englishLabels();
    p.accountName = QStringLiteral("Huda");
    p.periodLine = QStringLiteral("All time");
    p.openingBalance = QStringLiteral("0.00");
    for (int i = 1; i <= rows; ++i)
        p.rows << pdfRow(i);
    // The totals are fixed texts and don't add up the rows. The closing line therefore reads
    // "Debit balance 10.00" for each row count, and the tests can search for it unchanged.
    p.totalDebit = QStringLiteral("10.00");
    p.totalCredit = QString();
    p.closingBalance = QStringLiteral("10.00");
    p.closingSide = QStringLiteral("Debit balance");
    p.closingAmount = QStringLiteral("10.00");
    // The exported helper builds its path from this name, so the two must be changed together.
    p.fileBase = QStringLiteral("customer_statement");
    return p;
}

class StatementPdfTest : public TempHomeTest {
protected:
    QString exported(StatementPdfPayload payload)
    {
        const ExportResult result = await(ReportExportService::exportStatementPdf(std::move(payload)));
        // A failure is recorded with EXPECT because the ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
        return home.documents() + QStringLiteral("/customer_statement.pdf");
    }
    static int pages(const QString &path)
    {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(toolOutput("pdfinfo", {path}));
        // Returns 0 when the tool's output has no page count, which the callers' check for at
        // least two pages then reports.
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    static QString pageText(const QString &path, int page)
    {
        // The same first and last page limits the output to one page, and "-" sends it to standard
        // output. Compatibility normalisation turns Arabic presentation forms back into plain
        // letters, so that searches match.
        return toolOutput("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), path, "-"})
            .normalized(QString::NormalizationForm_KC);
    }
    static QList<QPointF> positionsOf(const QString &path, const QString &word) { return wordPositions(path, word); }
    FakePlugins plugins;
};

} // namespace

TEST(StatementPdfLayoutTest, ColumnsLimitsAndCuts)
{
    // The second flag reverses the columns: the narrow 34 comes last here, while the header band
    // below, without the flag, starts with its narrow 30. In that band the five item columns are
    // merged into one cell of 349.89.
    EXPECT_EQ(StatementPdfColumns::bodyWidths(false, true, false), (QVector<double>{84, 84, 84, 197.276, 64, 34}));
    EXPECT_EQ(StatementPdfColumns::headerBandWidths(true, false, false),
              (QVector<double>{30, 60, 152, 66, 66, 70, 145.89 + 44 + 48 + 56 + 56}));
    double sum = 0;
    for (double w : StatementPdfColumns::logical(true, true))
        sum += w;
    // 793.89 is the A4 landscape width of 841.89 points less 48. The portrait widths above add up
    // to 547.276, which is 595.276 less the same 48.
    EXPECT_NEAR(sum, 793.89, 1e-6);
    struct Limit {
        double width;
        int chars;
    };
    // The width of 10 shows a lower bound: at the rate of the widest column, about 3.3 points a
    // character, it would hold three characters, but four are allowed.
    for (const Limit l : {Limit{197.276, 60}, Limit{137.276, 41}, Limit{96, 28}, Limit{152, 46}, Limit{122, 36},
                          Limit{80, 23}, Limit{10, 4}})
        EXPECT_EQ(StatementPdfColumns::charLimit(l.width), l.chars) << l.width;

    const QString sixty(60, QLatin1Char('d'));
    EXPECT_EQ(StatementPdfBuilder::cut(sixty, 60), sixty);
    // The ellipsis counts towards the limit, so 61 characters become 59 plus the sign. Text of
    // exactly 60 is left as it is.
    EXPECT_EQ(StatementPdfBuilder::cut(sixty + QLatin1Char('e'), 60), QString(59, QLatin1Char('d')) + QStringLiteral("…"));
    // The card sign is two UTF-16 units: a cut never leaves half of it.
    const QString card = QStringLiteral("ab💳 cd");
    // A limit of 4 leaves three units before the ellipsis, which would split the pair, so the
    // whole sign is dropped and the result is only three units long. A limit of 5 has room for
    // both halves.
    EXPECT_EQ(StatementPdfBuilder::cut(card, 4), QStringLiteral("ab…"));
    EXPECT_EQ(StatementPdfBuilder::cut(card, 5), QStringLiteral("ab💳…"));
}

TEST(StatementPdfLayoutTest, DetailedRowsWithItemsStandAlone)
{
    StatementPdfPayload p = payloadOf(9, true);
    p.rows[2].items = {StatementPdfItem{"Panadol", "Box", "2", "4.00", "8.00"}};
    p.rows[6].items = {StatementPdfItem{"Gauze", "Unit", "1", "1.00", "1.00"}};
    QList<int> sizes;
    QList<bool> invoices;
    for (const StatementPdfGroup &g : StatementPdfBuilder::groupRows(p)) {
        sizes << int(g.rows.size());
        invoices << g.isInvoice;
    }
    // The sizes add up to ten for nine rows because the opening balance counts as a row of the
    // first group: opening plus two rows, the invoice, three rows, the invoice, two rows.
    EXPECT_EQ(sizes, (QList<int>{3, 1, 3, 1, 2}));
    EXPECT_EQ(invoices, (QList<bool>{false, true, false, true, false}));
    EXPECT_EQ(StatementPdfBuilder::groupRows(payloadOf(9, false)).size(), 1);
}

TEST_F(StatementPdfTest, HundredSimpleRowsOnPortraitPagesWithTheFrameOnEach)
{
    LanguageScope english(AppLanguage::English);
    StatementPdfPayload p = payloadOf(100);
    // One character over the limit of 60 for this column and, in the next row, exactly at it. The
    // checks below expect the first to be cut and the second to be whole.
    p.rows[4].description = QString(61, QLatin1Char('L'));
    p.rows[5].description = QString(60, QLatin1Char('K'));
    const QString path = exported(p);
    EXPECT_TRUE(toolOutput("pdfinfo", {path}).contains(
        QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))));
    const int n = pages(path);
    // Stops here if the page count could not be read or is too small, since the loops below would
    // otherwise check little or nothing.
    ASSERT_GE(n, 2);
    for (int page = 1; page <= n; ++page) {
        const QString t = pageText(path, page);
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1 of %2").arg(page).arg(n))) << page;
        EXPECT_TRUE(t.contains(QStringLiteral("Entry Number"))) << page;
        EXPECT_EQ(t.contains(QStringLiteral("Account No.")), page == 1) << page;
    }
    QString all;
    for (int page = 1; page <= n; ++page)
        all += pageText(path, page);
    EXPECT_TRUE(all.contains(QStringLiteral("Movement 100")));
    EXPECT_TRUE(all.contains(QStringLiteral("Opening Balance")));
    // The ellipsis reads as three dots once the text is normalised.
    EXPECT_TRUE(all.contains(QString(59, QLatin1Char('L')) + QStringLiteral("...")));
    EXPECT_FALSE(all.contains(QString(60, QLatin1Char('L'))));
    EXPECT_TRUE(all.contains(QString(60, QLatin1Char('K'))));
    EXPECT_TRUE(pageText(path, n).contains(QStringLiteral("Debit balance 10.00")));
}

TEST_F(StatementPdfTest, TheClosingLineStaysWithTheTotalsBandAndTheLastRows)
{
    LanguageScope english(AppLanguage::English);
    // Around a hundred rows the last page break falls between the rows, the band and the closing line.
    for (int rows = 95; rows <= 104; ++rows) {
        const QString path = exported(payloadOf(rows));
        const int n = pages(path);
        ASSERT_GE(n, 2) << rows;
        const QString last = pageText(path, n);
        EXPECT_TRUE(last.contains(QStringLiteral("Debit balance 10.00"))) << rows;
        EXPECT_TRUE(last.contains(QStringLiteral("Balance :"))) << rows << " leaves the totals band on the page before";
        // The last two rows are both looked for, so a page that carries over a single row with the
        // totals fails as well.
        EXPECT_TRUE(last.contains(QStringLiteral("Movement %1").arg(rows - 1))) << rows << " leaves the last rows behind";
        EXPECT_TRUE(last.contains(QStringLiteral("Movement %1").arg(rows))) << rows;
    }
}

TEST_F(StatementPdfTest, DetailedIsLandscapeAndAnEmptyStatementSaysSo)
{
    LanguageScope english(AppLanguage::English);
    StatementPdfPayload p = payloadOf(0, true);
    const QString path = exported(p);
    EXPECT_TRUE(toolOutput("pdfinfo", {path}).contains(
        QRegularExpression(QStringLiteral("Page size:\\s+842(\\.\\d+)? x 595(\\.\\d+)? pts"))));
    const QString t = pageText(path, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("No items found")));
    EXPECT_TRUE(t.contains(QStringLiteral("Invoice details")));
    EXPECT_TRUE(t.contains(QStringLiteral("Debit balance 10.00")));
    // Without rows the opening balance line is left out too, although the payload does contain an
    // opening balance.
    EXPECT_FALSE(t.contains(QStringLiteral("Opening Balance")));
}

TEST_F(StatementPdfTest, ArabicPutsTheEntryNumberAtTheRightAndItemsAtTheLeft)
{
    LanguageScope arabic(AppLanguage::Arabic);
    StatementPdfPayload p = payloadOf(1, true);
    // Short distinct words are used because each must be found exactly once. The default number
    // "1" could also turn up elsewhere on the page.
    p.rows[0].number = QStringLiteral("777");
    p.rows[0].description = QStringLiteral("Zeta");
    p.rows[0].items = {StatementPdfItem{"Qux", "Box", "2", "4.00", "8.00"}};
    p.rows[0].subtotal = StatementPdfSubtotal{"8.00", std::nullopt, "8.00"};
    const QString path = exported(p);
    const auto number = positionsOf(path, QStringLiteral("777"));
    const auto description = positionsOf(path, QStringLiteral("Zeta"));
    const auto item = positionsOf(path, QStringLiteral("Qux"));
    ASSERT_EQ(number.size(), 1);
    ASSERT_EQ(description.size(), 1);
    ASSERT_EQ(item.size(), 1);
    // The larger x lies further right, so the order from the right edge is entry number,
    // description, items.
    EXPECT_GT(number[0].x(), description[0].x());
    EXPECT_GT(description[0].x(), item[0].x());
    EXPECT_GT(number[0].x(), 700); // the right edge of a landscape page
}

TEST_F(StatementPdfTest, ThePharmacysPhoneKeepsItsOrderInEveryDirection)
{
    const QString role = QStringLiteral(
        R"({"role":"manager","organization":{"id":"org-1","name":"Shifa","address":"Main St","phone_num":"+966500000000"}})");
    // The organization details in the page frame come from this cached role and not from the
    // payload, so it must be written before the export.
    CacheController().write(QStringLiteral("selectedRole"), JsonQt::Json(role.toStdString()));
    for (const AppLanguage language : {AppLanguage::Arabic, AppLanguage::English}) {
        LanguageScope scope(language);
        const QString first = pageText(exported(payloadOf(3)), 1);
        EXPECT_TRUE(first.contains(QStringLiteral("+966500000000"))) << first.left(400).toStdString();
        // In right-to-left text a leading plus sign can move to the other end of the digits. This
        // looks for exactly that wrong order.
        EXPECT_FALSE(first.contains(QStringLiteral("966500000000+")));
    }
    // Takes the role out of the cache again once both languages are done.
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
}
