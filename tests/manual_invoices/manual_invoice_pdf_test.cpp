/*
 * Checks the printed manual invoice by building real PDF bytes and reading them back with the
 * external program pdftotext, which must be installed. sample() supplies the base invoice and the
 * cases vary it. The fixture writes each PDF into the temporary home and returns either its text
 * or the position of a word, so order and column direction are tested on the finished page. Number
 * formats, table rows, file names and the height of the signing area are checked directly on the
 * helpers of ManualInvoicePdf.
 */
#include "manual_invoices_fixture.h"

#include "services/manual_invoices/manual_invoice_pdf.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The line with the blank name must not be printed or counted: the other two give 25.00 + 0.125,
// shown as 25.13, while its 9 × 9 would add 81. The empty title lets the default "Sales invoice"
// appear. Each line lists product id, name, quantity and price.
ManualInvoice sample()
{
    ManualInvoice invoice;
    invoice.organizationId = "org";
    invoice.invoiceNumber = "A-17";
    invoice.invoiceDate = QDate(2025, 3, 5);
    invoice.title = "";
    invoice.headerText = "Kavelo Pharmacy\n0599 000 000";
    invoice.customerName = "Ali Hassan";
    invoice.lines = {{std::nullopt, "Panadol", 2, 12.5}, {std::nullopt, "   ", 9, 9}, {std::nullopt, "Brufen", 0.5, 0.25}};
    return invoice;
}

class ManualInvoicePdfTest : public TempHomeTest {
protected:
    // Writes the PDF to a file and returns what pdftotext prints for it; extra options go before
    // the path, and "-" sends the result to standard output. When the program cannot run, the text
    // is empty and the searches for expected words fail.
    QString text(const QByteArray &pdf, const QStringList &extra = {})
    {
        const QString path = QDir(home.path()).filePath("doc.pdf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // Closing flushes the bytes to disk before the other process reads them.
        file.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), extra + QStringList{path, QStringLiteral("-")});
        p.waitForFinished(20000);
        // Shaped Arabic may come back as presentation forms and Latin pairs as ligatures. This
        // normalization turns them into plain letters, and the next step removes the invisible
        // direction marks, so that a simple contains() finds the words.
        QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        t.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        return t;
    }
    // The left edge of the first word that reads as `word` on the first page.
    double xOf(const QByteArray &pdf, const QString &word)
    {
        // With -bbox the output is markup that gives each word its own box, so `word` must be a
        // single word without spaces.
        const QString html = text(pdf, {"-bbox", "-f", "1", "-l", "1"});
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2).normalized(QString::NormalizationForm_KC) == word)
                return m.captured(1).toDouble();
        }
        // The failure is recorded but the test goes on, so a value is still needed; -1 is no
        // position on the page.
        ADD_FAILURE() << "no word " << word.toStdString();
        return -1;
    }
};

} // namespace

TEST(ManualInvoicePdfFormatTest, QuantitiesMoneyRowsAndFileNames)
{
    // At most three decimals are kept and trailing zeros go: 2.0004 becomes 2.000 and then 2, and
    // 1.2346 rounds to 1.235. A tiny negative such as -0.0001 must read 0 and not -0.
    const QList<QPair<double, QString>> quantities{{3, "3"}, {2.5, "2.5"}, {0.3333, "0.333"}, {2.0004, "2"},
                                                   {0, "0"}, {-1.5, "-1.5"}, {1.2346, "1.235"}, {-0.0001, "0"}};
    for (const auto &[value, expected] : quantities)
        EXPECT_EQ(ManualInvoicePdf::formatQuantity(value), expected) << value;
    EXPECT_EQ(ManualInvoicePdf::money(12.5), "12.50");

    // Row numbers count the printed rows, so Brufen is 2 although it is the third line of the
    // sample. Its amount of 0.5 × 0.25 = 0.125 rounds up to 0.13.
    const QList<QStringList> rows = ManualInvoicePdf::rowsOf(sample());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"1", "Panadol", "2", "12.50", "25.00"}));
    EXPECT_EQ(rows[1], (QStringList{"2", "Brufen", "0.5", "0.25", "0.13"}));

    struct Case {
        QString number, customer, name;
    };
    // Each part is trimmed, and a space or a character unfit for file names becomes one
    // underscore, so the colon and space in "Ali: Co" give two. A blank part is left out with its
    // separator, and the customer is cut to 40 characters. Dots stay, but the slash of "../x" does
    // not, so the result names no other folder.
    const QList<Case> names{
        {"A 7", "Ali: Co", "manual_invoice_A_7_Ali__Co"},
        {"", "", "manual_invoice"},
        {"  ", " a/b\\c*d?e\"f<g>h|i\tj ", "manual_invoice_a_b_c_d_e_f_g_h_i_j"},
        {"12", QString(60, QLatin1Char('x')), "manual_invoice_12_" + QString(40, QLatin1Char('x'))},
        {"../x", "", "manual_invoice_.._x"},
    };
    for (const Case &c : names) {
        ManualInvoice invoice;
        invoice.invoiceNumber = c.number;
        invoice.customerName = c.customer;
        EXPECT_EQ(ManualInvoicePdf::fileNameFor(invoice), c.name) << c.customer.toStdString();
    }
    EXPECT_EQ(ManualInvoicePdf::headers(AppLanguage::Turkish),
              (QStringList{"No.", "Ürün Adı", "Miktar", "Fiyat", "Tutar"}));
}

TEST_F(ManualInvoicePdfTest, TheEnglishDocumentPrintsItsBodyInOrder)
{
    ManualInvoice invoice = sample();
    invoice.discount = 5;
    invoice.notes = "Deliver before noon\nمع الشكر";
    invoice.footerText = "Thank you for your business";
    const QString t = text(ManualInvoicePdf::build(invoice, {}, AppLanguage::English), {"-layout"});
    // The band of title, number and date stands between the header text and the customer's line.
    const qsizetype headerAt = t.indexOf("Kavelo Pharmacy"), nameAt = t.indexOf("Name : Ali Hassan");
    for (const char *piece : {"Sales invoice", "Invoice Number: A-17", "Date : 05/03/2025"}) {
        const qsizetype at = t.indexOf(piece);
        EXPECT_TRUE(headerAt >= 0 && at > headerAt && at < nameAt) << piece << "\n" << t.toStdString();
    }
    const QStringList order{"Name : Ali Hassan", "Item Name", "Panadol", "Brufen", "Total", "25.13", "Discount", "5.00",
                            "Final Invoice", "20.13", "Notes", "Deliver before noon", "Receiver name",
                            "Receiver signature", "Signature & stamp", "Thank you for your business", "Page 1 of 1"};
    // Each search starts behind the piece found before, so a word that also stands earlier on the
    // page cannot hide a wrong order. The sums are 25.125 − 5 = 20.125, printed as 25.13 and
    // 20.13.
    qsizetype at = 0;
    for (const QString &piece : order) {
        const qsizetype next = t.indexOf(piece, at);
        ASSERT_GE(next, 0) << "missing or out of order: " << piece.toStdString() << "\n" << t.toStdString();
        at = next + piece.size();
    }
    EXPECT_FALSE(t.contains("Print date"));

    // Without a discount, notes or footer those parts are left out.
    const QString plain = text(ManualInvoicePdf::build(sample(), {}, AppLanguage::English));
    EXPECT_TRUE(plain.contains("Final Invoice"));
    for (const char *absent : {"Discount", "Notes", "Thank you"})
        EXPECT_FALSE(plain.contains(absent)) << absent;
    // Without a discount the total would equal the final amount, so its line is left out as well.
    EXPECT_FALSE(plain.contains(QRegularExpression("\\bTotal\\b")));
}

TEST_F(ManualInvoicePdfTest, TheArabicDocumentRunsRightToLeftWithReversedColumns)
{
    ManualInvoice invoice = sample();
    // The sums become 25.13, 1.00 and 24.13, so 25.00 and 12.50 stand in the Panadol row alone and
    // xOf cannot pick up a figure from below the table.
    invoice.discount = 1;
    const QByteArray pdf = ManualInvoicePdf::build(invoice, {}, AppLanguage::Arabic);
    const QString t = text(pdf);
    for (const char *piece : {"فاتورة مبيعات", "المجموع", "الخصم", "مبلغ الفاتورة", "اسم المستلم", "التوقيع والختم",
                              "صفحة"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(piece))) << piece << "\n" << t.toStdString();
    // The columns run amount, price, quantity, name, number from the left; in English the other way.
    EXPECT_LT(xOf(pdf, "25.00"), xOf(pdf, "12.50"));
    EXPECT_LT(xOf(pdf, "12.50"), xOf(pdf, "Panadol"));
    const QByteArray english = ManualInvoicePdf::build(invoice, {}, AppLanguage::English);
    EXPECT_GT(xOf(english, "25.00"), xOf(english, "12.50"));
    EXPECT_GT(xOf(english, "12.50"), xOf(english, "Panadol"));
}

TEST_F(ManualInvoicePdfTest, SigningSpacesAndSealsFollowTheFlagsAndTheImages)
{
    // All three heights are measured at one width, so they differ by the images alone.
    const double width = 543;
    const QImage signature(QImage::fromData(pngBytes(120, 40)));
    const double bare = ManualInvoicePdf::_signatures(AppLanguage::English, false, std::nullopt, std::nullopt).height(width);
    const double signed_ = ManualInvoicePdf::_signatures(AppLanguage::English, false, signature, std::nullopt).height(width);
    const double stamped = ManualInvoicePdf::_signatures(AppLanguage::English, false, std::nullopt, signature).height(width);
    // A signature picture takes 50 where the empty space took 22, a gain of 28. A stamp comes on
    // top of the empty space and adds 4 + 95 = 99.
    EXPECT_DOUBLE_EQ(signed_ - bare, 50 - 22);
    EXPECT_DOUBLE_EQ(stamped - bare, 4 + 95);

    PharmacySeals seals;
    seals.stamp = PharmacySeal{pngBytes(80, 80)};
    seals.signature = PharmacySeal{QByteArray("not an image at all")};
    ManualInvoice invoice = sample();
    // The flags are set against the images: the stamp is readable but switched off, the signature
    // is switched on but unreadable.
    invoice.showStamp = false;
    invoice.showSignature = true;
    // An unreadable signature is left out; the document is still made.
    EXPECT_FALSE(ManualInvoicePdf::_image(seals.signature));
    EXPECT_TRUE(ManualInvoicePdf::_image(seals.stamp));
    const ManualInvoiceDocument document = ManualInvoicePdf::buildDocument(invoice, seals, AppLanguage::English, false);
    EXPECT_TRUE(document.pdf.startsWith("%PDF"));
    EXPECT_FALSE(ManualInvoicePdf::_image(std::nullopt));
}

TEST_F(ManualInvoicePdfTest, ALongInvoiceRepeatsItsHeadAndCountsItsPages)
{
    ManualInvoice invoice = sample();
    invoice.lines.clear();
    // With 200 lines the table has to run over at least three pages.
    for (int i = 1; i <= 200; ++i)
        invoice.lines << ManualInvoiceLine{std::nullopt, QStringLiteral("Item %1").arg(i), 1, double(i)};
    PharmacySeals seals;
    seals.stamp = PharmacySeal{pngBytes(300, 300)};
    seals.signature = PharmacySeal{pngBytes(400, 120)};
    invoice.showStamp = invoice.showSignature = true;
    // Asking for page images gives one PNG for each page, next to the PDF itself.
    const ManualInvoiceDocument document = ManualInvoicePdf::buildDocument(invoice, seals, AppLanguage::English, true, 50);
    ASSERT_GE(document.pageCount, 3);
    EXPECT_EQ(document.pngPages.size(), document.pageCount);
    const QString t = text(document.pdf);
    const QString pages = QString::number(document.pageCount);
    // The first page already names the total, so the page count must be known before the footers
    // are printed.
    EXPECT_TRUE(t.contains("Page 1 of " + pages));
    EXPECT_TRUE(t.contains("Page " + pages + " of " + pages));
    // The header text stands once on each page, as the table's header row does.
    EXPECT_EQ(t.count("Kavelo Pharmacy"), document.pageCount);
    EXPECT_EQ(t.count("Item Name"), document.pageCount) << "the header row repeats on every page";
    EXPECT_TRUE(t.contains("Item 200"));
}
