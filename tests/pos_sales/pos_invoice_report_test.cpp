/*
 * Checks the invoice report from the order map to the finished PDF. The data tests feed loosely
 * typed order and line maps to fromOrder and compare the resulting fields, table rows, spreadsheet
 * rows and file names with exact text. The PDF tests build documents from the same helper maps,
 * write them to a temporary home and read them back with pdftotext and pdfinfo, so both programs
 * must be on the search path. Because the amounts are fixed in order(), line() and split(), a
 * change to those helpers shifts the expected strings in many tests.
 */
#include "services/pos_invoice_report.h"

#include "support/await_task.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Switches the active language for one scope. The destructor puts the old one back even when a
// failed ASSERT leaves the test early, so the setting does not leak into the next test.
struct LanguageScope {
    // The old language is read in the initialiser list, before the body sets the new one; reading
    // it afterwards would save the wrong value.
    explicit LanguageScope(AppLanguage l) : before(activeLanguage()) { activeLanguageObs().set(l); }
    ~LanguageScope() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// The values are mixed on purpose: a name with blanks around it, null notes, a discount given as
// text and a tax that is no number. The conversions in fromOrder have to cope with each of them.
QVariantMap order(const QString &type = "sale")
{
    return {{"id", "ord-7"},           {"type", type},      {"created_at", "2026-03-05T14:07:00"},
            {"customer_name", " Mona "}, {"notes", QVariant()}, {"sub_total", 100.0},
            {"discount", "10"},        {"tax", "abc"},      {"total", 90.0}};
}

// The amounts are QVariant so that a test can pass a number, numeric text, an empty string or null
// for the same column. Unit and expiry are null unless given.
QVariantMap line(const QVariant &name, const QVariant &qty, const QVariant &price, const QVariant &total,
                 const QVariant &unit = QVariant(), const QVariant &expiry = QVariant())
{
    return {{"product_name", name}, {"total_quantity", qty}, {"unit_price", price},
            {"total", total},       {"dosage_form_name", unit}, {"item_expire_date", expiry}};
}

// Two debts, 40 that is 10 days old and 25 that is 45 days old, so the first two age ranges are
// filled and the sum is 65.
CustomerDebtAging aging()
{
    // One moment serves both as the reference and as the base of the two dates, so the ages are
    // exact.
    const QDateTime now = QDateTime::currentDateTime();
    return CustomerDebtAging::fromTransactions(
        {{{"transaction_type", "debit"}, {"amount", 40.0}, {"created_at", now.addDays(-10).toString(Qt::ISODate)}},
         {{"transaction_type", "debit"}, {"amount", 25.0}, {"created_at", now.addDays(-45).toString(Qt::ISODate)}}},
        now);
}

// Bank and cheque are given apart here, while the report shows them as one bank part.
InvoiceMoneySplit split(double cash, double bank, double check, double debt)
{
    InvoiceMoneySplit s;
    s.cash = cash;
    s.bank = bank;
    s.check = check;
    s.debt = debt;
    return s;
}

} // namespace

// Follows one order through fromOrder and rowsOf, so that both the parsed numbers and the printed
// cells are pinned.
TEST(PosInvoiceReportDataTest, FromOrderReadsLinesAmountsUnitsAndSplit)
{
    // The four lines cover, in turn: no unit with a fractional quantity, a missing name with
    // numbers given as text, a unit that is named in Arabic alone, and a map without most of its
    // keys.
    const QList<QVariantMap> lines{
        line(" Amoxil ", 2.5, "abc", QVariant(), QVariant(), "2027-01-09"),
        line(QVariant(), "3", 0.5, "1.5", R"({"ar":"أقراص","en":"Tablets","tr":"Tablet"})", "not a date"),
        line("Brufen", "", 2, 4, R"({"ar":"شراب"})"),
        // missing columns read as null
        QVariantMap{{"product_name", "Bare"}},
    };
    const PosInvoiceReportData d =
        PosInvoiceReport::fromOrder(order(), lines, split(30, 20, 15, 25), AppLanguage::English);
    EXPECT_EQ(d.title, "Bill of sale");
    EXPECT_FALSE(d.isReturn);
    EXPECT_EQ(d.invoiceNumber, "ord-7");
    EXPECT_EQ(d.date, "05/03/2026");
    EXPECT_EQ(d.time, "14:07");
    EXPECT_EQ(d.customerName, "Mona");
    EXPECT_EQ(d.notes, "");
    EXPECT_DOUBLE_EQ(d.subTotal, 100);
    EXPECT_DOUBLE_EQ(d.discount, 10);
    EXPECT_DOUBLE_EQ(d.tax, 0); // unparsable
    EXPECT_DOUBLE_EQ(d.total, 90);
    EXPECT_DOUBLE_EQ(d.cashPart, 30);
    // 20 by bank and 15 by cheque give 35.
    EXPECT_DOUBLE_EQ(d.bankPart, 35); // the cheque inside the bank part
    EXPECT_DOUBLE_EQ(d.onAccountPart, 25);
    const QList<QStringList> rows = PosInvoiceReport::rowsOf(d);
    ASSERT_EQ(rows.size(), 4);
    // The price "abc" cannot be read as a number and is printed as it came, while the null total
    // gives an empty cell and not 0.00. The missing unit becomes the general word "unit".
    EXPECT_EQ(rows[0], (QStringList{"1", "Amoxil", "09/01/2027", "unit", "2.50", "abc", ""}));
    EXPECT_EQ(rows[1], (QStringList{"2", "", "not a date", "Tablets", "3.00", "0.50", "1.50"}));
    // The unit has no English name, so the Arabic one is used. An empty quantity stays empty.
    EXPECT_EQ(rows[2], (QStringList{"3", "Brufen", "", "شراب", "", "2.00", "4.00"}));
    EXPECT_EQ(rows[3], (QStringList{"4", "Bare", "", "unit", "", "", ""}));

    // Units in the other languages, and the walk-in customer.
    QVariantMap walkIn = order("return");
    // A null name selects the walk-in label of the report language.
    walkIn["customer_name"] = QVariant();
    // Without a type the order counts as a sale, which is why the Turkish title below is the sale
    // title although the map was made as a return.
    walkIn.remove("type");
    EXPECT_EQ(PosInvoiceReport::fromOrder(walkIn, {}, {}, AppLanguage::Turkish).customerName, "Pilot müşteri");
    EXPECT_EQ(PosInvoiceReport::fromOrder(walkIn, {}, {}, AppLanguage::Turkish).title, "Satış faturası");
    EXPECT_EQ(PosInvoiceReport::fromOrder(order("return"), {}, {}, AppLanguage::Arabic).title, "مردود - فاتورة");
    // The unit name is JSON with one entry per language.
    EXPECT_EQ(PosInvoiceReport::_unitLabel(AppLanguage::Turkish, R"({"ar":"أقراص","en":"Tablets","tr":"Tablet"})"),
              "Tablet");
    // Null and blank text both lead to the general word for a unit in the language asked for.
    EXPECT_EQ(PosInvoiceReport::_unitLabel(AppLanguage::Turkish, QVariant()), "adet");
    EXPECT_EQ(PosInvoiceReport::_unitLabel(AppLanguage::Arabic, "  "), "وحدة");
    // With no Arabic entry the English name wins over the Turkish one.
    EXPECT_EQ(PosInvoiceReport::_unitLabel(AppLanguage::Arabic, R"({"en":"Syrup","tr":"Şurup"})"), "Syrup");
}

TEST(PosInvoiceReportDataTest, DatesMoneyAndPadding)
{
    // The input is optional because a missing date and an empty one are separate cases, although
    // both print nothing.
    struct Case {
        std::optional<QString> in;
        QString day, time;
    };
    // Blanks around the text are dropped, a date without a time reads as midnight, and text that
    // is no date is kept as the day with an empty time.
    const QList<Case> cases{{"2026-03-05T14:07:00", "05/03/2026", "14:07"},
                            {" 2026-12-31 09:05:59+03:00 ", "31/12/2026", "09:05"}, // wall clock, no conversion
                            {"2026-01-02", "02/01/2026", "00:00"},
                            {" soon ", "soon", ""},
                            {"", "", ""},
                            {std::nullopt, "", ""}};
    // value_or supplies a text for the failure message when the case has no input.
    for (const Case &c : cases) {
        EXPECT_EQ(PosInvoiceReport::formatDayMonthYear(c.in), c.day) << c.in.value_or("<none>").toStdString();
        EXPECT_EQ(PosInvoiceReport::formatHourMinute(c.in), c.time) << c.in.value_or("<none>").toStdString();
    }
    // Two decimals, rounded, without thousands separators: 1234567.891 becomes 1234567.89.
    EXPECT_EQ(PosInvoiceReport::_money(1234567.891), "1234567.89");
    EXPECT_EQ(PosInvoiceReport::_money(-5), "-5.00");
    // Missing cells are added at the end, so the given ones keep their columns.
    EXPECT_EQ(PosInvoiceReport::_pad({"a"}, 3), (QStringList{"a", "", ""}));
    EXPECT_DOUBLE_EQ(PosInvoiceReport::_toDouble(" 12.5 "), 12.5);
    // Null counts as 0, the same result that the unreadable tax gives in the first test.
    EXPECT_DOUBLE_EQ(PosInvoiceReport::_toDouble(QVariant()), 0);
}

TEST(PosInvoiceReportDataTest, ExcelRowsWithAndWithoutAgeing)
{
    QVariantMap o = order();
    // 100.00 less 130.00 gives -30.00; the difference is not cut off at zero. The final amount
    // stays the order's own 90.00 and is not worked out again from the changed discount.
    o["discount"] = 130; // a negative "After Discount"
    // The bank amount is 0 and the cheque 10, so the Bank row must show 10.00.
    PosInvoiceReportData d = PosInvoiceReport::fromOrder(o, {}, split(50, 0, 10, 40), AppLanguage::English);
    QList<QStringList> rows = PosInvoiceReport::excelRows(AppLanguage::English, d);
    const QStringList e = PosInvoiceReport::_pad({}, 7);
    // Label and value sit in the last two of the seven columns, under the price and amount columns
    // of the line table.
    auto label = [](const QString &l, const QString &v) { return QStringList{"", "", "", "", "", l, v}; };
    // With no lines and no ageing there are exactly ten rows: a blank one, five amounts, another
    // blank one and three payment parts.
    const QList<QStringList> expected{e,
                                      label("Amount before tax", "100.00"),
                                      label("Discount", "130.00"),
                                      label("After Discount", "-30.00"),
                                      label("Tax", "0.00"),
                                      label("Final Invoice Amount", "90.00"),
                                      e,
                                      label("cash", "50.00"),
                                      label("Bank", "10.00"),
                                      label("On account", "40.00")};
    EXPECT_EQ(rows, expected);

    d = PosInvoiceReport::fromOrder(o, {line("X", 1, 2, 2)}, {}, AppLanguage::Arabic, aging());
    rows = PosInvoiceReport::excelRows(AppLanguage::Arabic, d);
    // One line, the ten summary rows, then four for the ageing: a blank row, the title, the range
    // labels and the values.
    ASSERT_EQ(rows.size(), 1 + 10 + 4);
    // Short rows are filled up to seven cells, so the whole sheet keeps the width of its header.
    for (const QStringList &row : rows)
        EXPECT_EQ(row.size(), 7);
    EXPECT_EQ(rows[0][1], "X");
    // Row 0 is the line and rows 1 to 10 are the summary, so the ageing starts at 11.
    EXPECT_EQ(rows[11], e);
    EXPECT_EQ(rows[12], PosInvoiceReport::_pad({"رصيد الحساب حسب عمر الدين"}, 7));
    EXPECT_EQ(rows[13][0], "من 0 إلى 30");
    // Five age ranges and their sum: 40 falls into 0 to 30 days, 25 into the next range, together
    // 65.
    EXPECT_EQ(rows[14].mid(0, 6), (QStringList{"40.00", "25.00", "0.00", "0.00", "0.00", "65.00"}));
    // The last cell is the date of the newest movement, the debt of 10 days ago.
    EXPECT_EQ(rows[14][6], PosInvoiceReport::formatDayMonthYear(QDateTime::currentDateTime().addDays(-10).toString(Qt::ISODate)));
    EXPECT_EQ(PosInvoiceReport::headers(AppLanguage::Turkish),
              (QStringList{"No.", "Ürün Adı", "Son Kullanma Tarihi", "Birim", "Miktar", "Fiyat", "Tutar"}));
}

TEST(PosInvoiceReportDataTest, FileNames)
{
    struct Case {
        QString customer, number, name;
    };
    // The customer part is cut at 40 characters, a hyphen or dot becomes an underscore, and a run
    // of blanks becomes a single one. An empty part is left out with its separator, so an invoice
    // without name and number is plain "invoice".
    const QList<Case> cases{
        {"Mona Ali", "ord-7", "invoice_Mona_Ali_ord_7"},
        {QString(60, 'a'), "1", "invoice_" + QString(40, 'a') + "_1"},
        {" :*? <> ", "7", "invoice________7"}, // forbidden characters and spaces still give underscores
        {"", "AB-12-cd", "invoice_AB_12_cd"},
        {"a\tb/c", "", "invoice_a_b_c"},
        {"", "", "invoice"},
        {"زبون  طيار", "x.y", "invoice_زبون_طيار_x_y"},
    };
    for (const Case &c : cases) {
        // The other fields keep their defaults; the name must come out with just the customer and
        // the number set.
        PosInvoiceReportData d;
        d.customerName = c.customer;
        d.invoiceNumber = c.number;
        EXPECT_EQ(PosInvoiceReport::fileNameFor(d), c.name) << c.customer.toStdString();
    }
}

namespace {

// Turns PDF bytes into text or document facts by way of files in the temporary home. If a tool
// cannot start, run gives an empty string and the checks for expected text fail.
class PosInvoicePdfTest : public TempHomeTest {
protected:
    QString write(const QByteArray &pdf)
    {
        // The counter gives every call its own file, so asking for the info and the text of one
        // document does not write over the first copy.
        const QString path = QDir(home.path()).filePath(QString("doc%1.pdf").arg(++n));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // The QFile is destroyed on return, which flushes and closes it before the caller starts a
        // program on that path.
        return path;
    }
    QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // Waits at most 30 seconds, so a hanging tool cannot block the test run without end.
        // Standard output alone is read; messages on standard error are not part of the result.
        p.waitForFinished(30000);
        // PDF text can come back as Arabic presentation forms, one code per letter shape.
        // Compatibility normalisation maps them to the plain letters that the expected strings
        // use.
        QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        // Direction marks are invisible but would split a phrase and make contains() fail.
        t.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        return t;
    }
    // The text in reading order, white space runs as one space; pages apart when asked.
    QString text(const QByteArray &pdf) { return rawText(pdf).simplified(); }
    // The dash sends the text to standard output. Pages are separated by form feeds, which
    // simplified() in text() turns into spaces, so a test that looks at single pages must start
    // from here.
    QString rawText(const QByteArray &pdf) { return run("pdftotext", {write(pdf), "-"}); }
    QString info(const QByteArray &pdf) { return run("pdfinfo", {write(pdf)}); }

    // No fax number is set, yet the fax label is still expected on the page.
    static PdfBranding branding()
    {
        PdfBranding b;
        b.orgName = "Shifa Pharmacy";
        b.orgAddress = "Main street 4";
        b.orgPhone = "0599 123";
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        b.orgLogo = logo;
        return b;
    }
    // The lines do not affect the order's amounts: the total stays 90, which the split of 60 cash,
    // 20 bank and 10 on account adds up to, whatever the number of lines.
    static PosInvoiceReportData invoice(AppLanguage l, int lines, bool withAging, const QString &type = "sale")
    {
        QList<QVariantMap> rows;
        for (int i = 0; i < lines; ++i)
            rows << line(QString("Item %1").arg(i + 1), 2, 12.5, 25, QVariant(), "2027-01-09");
        // order() has null notes, so real ones are set here to make the notes box appear.
        QVariantMap o = order(type);
        o["notes"] = "Deliver before noon";
        // Both branches of the conditional need a common type, hence the explicit std::optional
        // around aging().
        return PosInvoiceReport::fromOrder(o, rows, split(60, 20, 0, 10), l,
                                           withAging ? std::optional(aging()) : std::nullopt);
    }
    // Starts at 0 in each test, as GoogleTest builds a new fixture object for every one.
    int n = 0;
};

} // namespace

TEST_F(PosInvoicePdfTest, EnglishInvoicePrintsItsHeadBoxesAndFooter)
{
    const PosInvoiceReportData d = invoice(AppLanguage::English, 3, true);
    // The print date is passed in as text, so the footer does not depend on the day of the run.
    // The fourth argument is false for the left-to-right languages and true for Arabic.
    const _BuiltPdf built = PosInvoiceReport::buildDocument(d, AppLanguage::English, branding(), false, "27/12/2026");
    ASSERT_EQ(built.pageCount, 1);
    const QString pdfInfo = info(built.pdf);
    EXPECT_TRUE(pdfInfo.contains("(A4)")) << pdfInfo.toStdString();
    const QString t = text(built.pdf);
    // The age range contains a dash outside ASCII, so the strings are decoded as UTF-8. A failure
    // prints the whole extracted text.
    for (const char *expected :
         {"Shifa Pharmacy", "Main street 4", "Phone no. : 0599 123", "Fax no. :", "Bill of sale", "Original",
          "Licensed pharmacist no.", "Date : 05/03/2026 14:07", "Invoice Number: ord-7", "Name : Mona", "Item Name",
          "Expiry Date", "Item 3", "09/01/2027", "12.50", "Payment details", "cash", "60.00", "On account",
          "Amount before tax", "100.00", "After Discount", "90.00", "Final Invoice", "Notes",
          "Deliver before noon", "Account balance by debt age", "0 – 30", "Last movement date", "65.00",
          "Receiver name", "Receiver signature", "Licensed pharmacist signature", "Print Date: 27/12/2026",
          "Page 1 of 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.toStdString();
    // The line table in its column order, left to right.
    EXPECT_TRUE(t.contains("No. Item Name Expiry Date Unit Quantity Price Amount 1 Item 1 09/01/2027 unit 2.00 12.50 25.00"));
}

TEST_F(PosInvoicePdfTest, ReturnsWalkInSalesAndTheOtherLanguages)
{
    // A walk-in return without notes or ageing: no notes box, no ageing box, the return title.
    PosInvoiceReportData d = invoice(AppLanguage::Turkish, 1, false, "return");
    // invoice() always sets notes; blanks alone must count as none and leave out the box.
    d.notes = "   ";
    // With empty branding the phone label is still printed, without a number behind it.
    QString t = text(PosInvoiceReport::buildDocument(d, AppLanguage::Turkish, PdfBranding{}, false, "01/01/2027").pdf);
    EXPECT_TRUE(t.contains("İade - fatura")) << t.toStdString();
    EXPECT_TRUE(t.contains("Sayfa 1 / 1"));
    EXPECT_TRUE(t.contains("Telefon no. :"));
    EXPECT_TRUE(t.contains("Ruhsatlı eczacı imzası"));
    EXPECT_FALSE(t.contains("Notlar"));
    EXPECT_FALSE(t.contains("Borç yaşına göre hesap bakiyesi"));

    // Arabic: right to left, the labels in logical order, "No." at the right edge.
    d = invoice(AppLanguage::Arabic, 2, true);
    t = text(PosInvoiceReport::buildDocument(d, AppLanguage::Arabic, branding(), true, "01/01/2027").pdf);
    // pdftotext breaks some shaped Arabic words at glyph joins: compare without white space.
    t.remove(QRegularExpression("\\s"));
    // The blanks are removed from the expected phrases too, since they are gone from the page
    // text.
    for (const char *expected : {"فاتورة بيع", "تفاصيل الدفع", "المبلغ قبل الضريبة", "رصيد الحساب حسب عمر الدين",
                                 "توقيع المشتغل المرخص", "صفحة", "تاريخ الطباعة"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected).remove(' '))) << expected << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QString::fromUtf8("عيبةروتاف"))); // never reversed
}

TEST_F(PosInvoicePdfTest, ALongInvoiceRepeatsTheHeadOnEveryPage)
{
    // 120 lines are enough to fill at least three pages.
    const PosInvoiceReportData d = invoice(AppLanguage::English, 120, true);
    const _BuiltPdf built = PosInvoiceReport::buildDocument(d, AppLanguage::English, branding(), false, "27/12/2026");
    ASSERT_GE(built.pageCount, 3);
    // The text ends with a form feed; skipping empty parts drops the piece after it.
    const QStringList pages = rawText(built.pdf).split(QChar('\f'), Qt::SkipEmptyParts);
    // Guards the index in the loop below.
    ASSERT_GE(pages.size(), built.pageCount);
    for (int p = 0; p < built.pageCount; ++p) {
        EXPECT_TRUE(pages[p].contains("Bill of sale")) << p;
        // The header row is repeated on every page that the line table reaches.
        if (pages[p].contains(QRegularExpression("Item \\d+")))
            EXPECT_TRUE(pages[p].contains("Item Name")) << p;
        EXPECT_TRUE(pages[p].contains(QString("Page %1 of %2").arg(p + 1).arg(built.pageCount))) << p;
    }
}

TEST_F(PosInvoicePdfTest, TwoArabicPagesAsPngAndTheWorkerPath)
{
    // The language stays Arabic through the worker path at the end as well, and is put back when
    // the test leaves.
    LanguageScope arabic(AppLanguage::Arabic);
    // The fewest lines that take a second page.
    PosInvoiceReportData d;
    int pages = 0;
    // Adds two lines at a time until a second page is needed, so the test does not depend on the
    // exact row height. d keeps the invoice that reached it; if none did, the page count check
    // below fails.
    for (int lines = 10; lines < 80 && pages < 2; lines += 2) {
        d = invoice(AppLanguage::Arabic, lines, true);
        pages = PosInvoiceReport::buildDocument(d, AppLanguage::Arabic, branding(), true, "01/01/2027").pageCount;
    }
    // The last two arguments ask for page images at 72 dots per inch.
    const _BuiltPdf built = PosInvoiceReport::buildDocument(d, AppLanguage::Arabic, branding(), true, "01/01/2027",
                                                            true, 72);
    ASSERT_EQ(built.pageCount, 2);
    ASSERT_EQ(built.pngPages.size(), 2);
    for (const QByteArray &png : built.pngPages) {
        const QImage page = QImage::fromData(png, "PNG");
        // A4 is 210 by 297 mm, which at 72 dots per inch is 595.28 by 841.89, rounded to 595 by
        // 842.
        EXPECT_EQ(page.width(), 595);
        EXPECT_EQ(page.height(), 842);
    }
    // Off the UI thread, with the export engine's branding.
    const QByteArray pdf = awaitTask(PosInvoiceReport::buildPdf(d, AppLanguage::Arabic));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString pdfInfo = info(pdf);
    // The count is read from the file, because this path uses other branding and may not break
    // pages where the document above did.
    const QRegularExpressionMatch count = QRegularExpression("Pages:\\s+(\\d+)").match(pdfInfo);
    ASSERT_TRUE(count.hasMatch()) << pdfInfo.toStdString();
    // The footer's word for "page" must occur once per page, no more and no fewer.
    EXPECT_EQ(rawText(pdf).count(QString::fromUtf8("صفحة")), count.captured(1).toInt());
}
