// The printed purchase invoice read back with pdfinfo and pdftotext.
#include "core/localization/app_language.h"
#include "core/utils/private_temp_folder.h"
#include "services/purchasing_items/purchase_invoice_pdf.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Waits up to 30 seconds and returns what the tool wrote to standard output. The exit code is not
// looked at, so a tool that cannot start gives an empty string and shows up as failed text checks
// in the caller.
QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    // Compatibility normalization turns Arabic presentation forms, which extracted PDF text can
    // hold, back into plain letters.
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Direction marks, embeddings and isolates are invisible but would split a phrase, so that
    // contains() misses it.
    t.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return t;
}

// Price and discount go in as text and the quantities as numbers, so the row code has to read both
// forms. The cost price of 1 differs from each unit price used here, so a row that picked the
// wrong one would show it.
QVariantMap pdfLine(const QString &name, double quantity, double packs, double strips, double price, double discount,
                    int bonus = 0)
{
    return {{"product_name", name}, {"quantity", quantity}, {"packs_quantity", packs}, {"strips_quantity", strips},
            {"pills_quantity", 0.0}, {"unit_price", QString::number(price)}, {"cost_price", "1"}, {"bonus", bonus},
            {"discount", QString::number(discount)}};
}

class PurchaseInvoicePdfTest : public TempHomeTest {
protected:
    // The active language is shared by the whole process, so it is set back to Arabic for whatever
    // test runs next.
    void TearDown() override { activeLanguageObs().set(AppLanguage::Arabic); }

    // The header amounts agree with each other: 16% of (120 - 5) is 18.4, and 115 + 18.4 is 133.4.
    // The three lines come to only 36.08, so a printed 133.40 has to come from the order and not
    // from a sum over the lines.
    PurchaseInvoicePdfJob job(bool isReturn = false)
    {
        PurchaseInvoicePdfJob j;
        j.order.id = "inv-1";
        j.order.invoiceNumber = isReturn ? "RT/7" : "A/12 7";
        j.order.type = isReturn ? "return" : "purchase";
        j.order.supplierName = "MedLink Distribution";
        j.order.subTotal = 120;
        j.order.discount = 5;
        j.order.tax = 18.4;
        j.order.taxPercentage = 16;
        j.order.total = 133.4;
        // Padded on both sides, while the document is expected to read "Notes: Deliver on Monday".
        j.order.notes = "  Deliver on Monday  ";
        j.language = AppLanguage::English;
        j.branding.orgName = "Kavelo Demo Pharmacy";
        j.dateText = "2026-03-07 09:05";
        j.lines = {pdfLine("Alpha Tabs", 1.3, 1, 3, 10, 12.4), pdfLine("Beta Syrup", 2, 2, 0, 7.25, 12.5, 1),
                   pdfLine("Gamma Drops", 4, 4, 0, 3, 0)};
        return j;
    }
    // A failed write is recorded as a test failure and gives an empty path, so value() is not
    // called on a failed result.
    QString written(const QByteArray &bytes, const QString &name)
    {
        const Result<QString> path = PrivateTempFolder::write(name, bytes);
        EXPECT_TRUE(bool(path));
        return path ? path.value() : QString();
    }
};

} // namespace

TEST_F(PurchaseInvoicePdfTest, CellsTitleAndFileNames)
{
    const QList<QStringList> rows = PurchaseInvoicePdf::rowsOf(job().lines);
    ASSERT_EQ(rows.size(), 3);
    // The discount cell is rounded but the amount uses the exact rate: 1.3 × 10 × (1 - 0.124) =
    // 11.388, printed 11.39. With the shown 12% it would be 11.44.
    EXPECT_EQ(rows[0], (QStringList{"1", "Alpha Tabs", QStringLiteral(u"1.3 (1 3ش)"), "0", "10.00", "12%", "11.39"}));
    // 2 × 7.25 × 0.875 = 12.6875, printed 12.69; the bonus unit has its own cell and adds nothing
    // to the amount. Whole packs get no breakdown after the quantity.
    EXPECT_EQ(rows[1], (QStringList{"2", "Beta Syrup", "2", "1", "7.25", "13%", "12.69"}));
    EXPECT_EQ(rows[2][5], "0%");
    // Halves away from zero, as the document's own number forms do.
    EXPECT_EQ(PurchaseInvoicePdf::wholeNumber(0.5), "1");
    EXPECT_EQ(PurchaseInvoicePdf::wholeNumber(2.5), "3");
    // A negative value that rounds to zero prints without a minus sign.
    EXPECT_EQ(PurchaseInvoicePdf::wholeNumber(-0.4), "0");
    // 0.125 is exact in binary, so this is a true half and goes up.
    EXPECT_EQ(PurchaseInvoicePdf::money(0.125), "0.13");
    EXPECT_EQ(PurchaseInvoicePdf::money(2.675), "2.67"); // the binary value lies below the half
    // Without unit price the cost price; without either 0.
    EXPECT_EQ(PurchaseInvoicePdf::rowsOf({{{"quantity", 2}, {"cost_price", "4"}}})[0][4], "4.00");
    EXPECT_EQ(PurchaseInvoicePdf::rowsOf({{{"quantity", 2}}})[0], (QStringList{"1", "--", "2", "0", "0.00", "0%", "0.00"}));

    // Slash, space, hyphen, Arabic letter and Arabic digit each become one underscore, with no
    // merging: "--" gives the prefix's own underscore plus two more.
    EXPECT_EQ(PurchaseInvoicePdf::fileNameFor("A/12 7"), "purchase_invoice_A_12_7.pdf");
    EXPECT_EQ(PurchaseInvoicePdf::fileNameFor("--"), "purchase_invoice___.pdf");
    EXPECT_EQ(PurchaseInvoicePdf::fileNameFor(QStringLiteral(u"ف-١")), "purchase_invoice____.pdf");
    EXPECT_EQ(purchaseBreakdownSuffix({{"packs_quantity", 2}, {"strips_quantity", 0}}), std::nullopt);
    // A zero pack count is left out, a missing strip count is accepted, and the pill count may
    // arrive as text.
    EXPECT_EQ(purchaseBreakdownSuffix({{"packs_quantity", 0}, {"pills_quantity", "4"}}), QStringLiteral(u"4ح"));
}

TEST_F(PurchaseInvoicePdfTest, TheDocumentReadsBackAsAnA4RightToLeftInvoice)
{
    PurchaseInvoicePdfJob invoice = job();
    const QByteArray bytes = awaitTask(PurchaseInvoicePdf::build(invoice));
    const QString path = written(bytes, PurchaseInvoicePdf::fileNameFor(invoice.order.displayNumber()));
    EXPECT_TRUE(path.endsWith("/purchase_invoice_A_12_7.pdf"));
    EXPECT_TRUE(run("pdfinfo", {path}).contains("(A4)"));
    const QString text = run("pdftotext", {"-layout", path, "-"});
    for (const char *expected : {"Purchase invoice", "Invoice Number: A/12 7", "Date: 2026-03-07 09:05",
                                 "supplier: MedLink Distribution", "Notes: Deliver on Monday", "Kavelo Demo Pharmacy",
                                 "12%", "13%", "11.39", "12.69", "Total invoice", "133.40", "Tax (16.0%)", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The full cell mixes Latin digits with an Arabic letter, so only its leading number is looked
    // for.
    EXPECT_TRUE(text.contains("1.3")) << text.toStdString();
    // job() sets no ageing, so the section has to be absent; the return test below covers its
    // presence.
    EXPECT_FALSE(text.contains("Account balance by debt age"));

    // No. stands at the right edge, Amount at the left.
    const QString boxes = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
    // Gives the left edge, in points, of the first word box whose text matches exactly.
    auto xOf = [&](const QString &word) {
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = re.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2) == word)
                return m.captured(1).toDouble();
        }
        return -1.0;
    };
    // Absent words give -1. Without these checks a missing "Amount" would let the comparison below
    // pass.
    ASSERT_GT(xOf("No."), 0);
    ASSERT_GT(xOf("Amount"), 0);
    EXPECT_GT(xOf("No."), xOf("Amount"));
    // 595.28 points is the width of A4, so "No." has to start in the rightmost fifth, beyond about
    // 476.
    EXPECT_GT(xOf("No."), 595.28 * 0.8);
}

TEST_F(PurchaseInvoicePdfTest, AReturnAgeingAndLongInvoices)
{
    PurchaseInvoicePdfJob back = job(true);
    // The reference time is fixed, so the 150 credit is 65 days old whenever the test runs.
    back.aging = CustomerDebtAging::fromSupplierTransactions(
        {{{"amount", "150"}, {"transaction_type", "credit"}, {"created_at", "2026-01-01T10:00:00"}}},
        QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    const QString path = written(awaitTask(PurchaseInvoicePdf::build(back)), "r.pdf");
    const QString text = run("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains("Purchase Return"));
    EXPECT_TRUE(text.contains("Account balance by debt age")) << text.toStdString();

    PurchaseInvoicePdfJob longOne = job();
    longOne.lines.clear();
    for (int i = 0; i < 300; ++i)
        longOne.lines << pdfLine(QStringLiteral("Product %1").arg(i + 1), 1 + i % 5, 1 + i % 5, 0, 2.5, i % 3);
    const QString longPath = written(awaitTask(PurchaseInvoicePdf::build(longOne)), "long.pdf");
    const QString info = run("pdfinfo", {longPath});
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int count = pages.captured(1).toInt();
    // A lower bound only, since the exact page count depends on font metrics.
    EXPECT_GE(count, 5);
    // Pages are extracted one at a time, so a title or footer on one page cannot stand in for
    // another's. The total in the footer is checked against the count pdfinfo reports.
    for (int n = 1; n <= count; ++n) {
        const QString page = run("pdftotext", {"-layout", "-f", QString::number(n), "-l", QString::number(n), longPath, "-"});
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(n).arg(count))) << n;
        EXPECT_TRUE(page.contains("Purchase invoice")) << n;
    }
}

TEST_F(PurchaseInvoicePdfTest, ThePrivateFolderIsTheUsersOwnAndReplacesALink)
{
    const Result<QString> folder = PrivateTempFolder::path();
    ASSERT_TRUE(bool(folder));
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat looks at the entry itself; stat would follow a link and report on its target.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.value()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QString outside = QDir(home.path()).filePath("outside.txt");
    const QString target = folder.value() + "/planted.pdf";
    // Creating the link fails if a file of that name is left from an earlier run.
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(outside, target));
    const Result<QString> path = PrivateTempFolder::write("planted.pdf", "PDF");
    ASSERT_TRUE(bool(path));
    // The link's target did not exist beforehand, so a write that followed the link would have
    // created it.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo(path.value()).isSymLink());
#endif
    // A name that leads out of the folder is refused, not cut down to its last part.
    EXPECT_FALSE(bool(PrivateTempFolder::write("../x.pdf", "PDF")));
}
