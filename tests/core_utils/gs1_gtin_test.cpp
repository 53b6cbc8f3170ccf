/*
 * Checks product codes and scans against tables of inputs with their expected results. GtinHelper
 * brings codes to fourteen digits and lists their equivalent spellings, Gs1Parser takes the
 * product number, expiry and batch out of a scan, and BarcodeValidator screens plain barcodes. In
 * the tables a null string or an invalid date means that no value is expected. A timing test at
 * the end bounds the cost of a parse.
 */
#include "qt_printers.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {
// The ASCII group separator, which in GS1 data ends a field of variable length such as a batch.
const QString GS = QString(QChar(0x1D));
}

TEST(GtinHelper, NormalisesToFourteenDigits)
{
    struct Case { const char *in; const char *out; };
    // The check digit weights the digits 3, 1, 3 and so on from the right: 400638133393 sums to
    // 89, so the last digit must be 1, and the same code ending in 2 is refused. Hyphens and a
    // leading (01) are dropped, but lengths of 9, 10, 11 and 15 give nothing.
    const Case cases[] = {
        {"4006381333931", "04006381333931"}, {"4006381333932", nullptr}, {"036000291452", "00036000291452"},
        {"96385074", "00000096385074"}, {"(01)09501101530003", "09501101530003"},
        {"4006-3813-3393-1", "04006381333931"}, {"123456789", nullptr}, {"1234567890", nullptr},
        {"12345678901", nullptr}, {"123456789012345", nullptr}, {"", nullptr},
        {"x(01)09501101530003(17)250131", nullptr},
    };
    for (const Case &c : cases) {
        const auto gtin = GtinHelper::normalizeGtin(QString::fromLatin1(c.in));
        // The failure message dereferences gtin, which works because googletest evaluates the
        // streamed part only when the expectation fails, and then gtin has a value.
        if (c.out)
            EXPECT_EQ(gtin, QString::fromLatin1(c.out)) << c.in;
        else
            EXPECT_FALSE(gtin) << c.in << " gave " << gtin->toStdString();
    }
    EXPECT_TRUE(GtinHelper::isValidCheckDigit(QStringLiteral("96385074")));
    EXPECT_FALSE(GtinHelper::isValidCheckDigit(QStringLiteral("0000000"))); // fewer than 8 digits
    EXPECT_FALSE(GtinHelper::isValidCheckDigit(QStringLiteral("96385075")));
}

TEST(GtinHelper, CanonicalAndEquivalentForms)
{
    // A text that is no valid GTIN is trimmed and lowercased and keeps its leading zeros; a valid
    // GTIN becomes its fourteen digits.
    EXPECT_EQ(GtinHelper::canonicalCode(QStringLiteral("  ABC-12x ")), QStringLiteral("abc-12x"));
    EXPECT_EQ(GtinHelper::canonicalCode(QStringLiteral("0042")), QStringLiteral("0042"));
    EXPECT_EQ(GtinHelper::canonicalCode(QStringLiteral("   ")), QString());
    EXPECT_EQ(GtinHelper::canonicalCode(QStringLiteral("4006381333931")), QStringLiteral("04006381333931"));
    // The expected text begins with an i and a combining dot above, so it is one character longer
    // than the input.
    EXPECT_EQ(GtinHelper::canonicalCode(QStringLiteral(u"İLAÇ-1")), QStringLiteral(u"i̇laç-1"));

    // The trimmed input comes first, then the forms of 14, 13 and 12 digits, without repeats. A
    // shorter form is listed only if the digits cut off are zeros: 09501101530003 gives
    // 9501101530003 but no twelve-digit form, which would lose the 9.
    EXPECT_EQ(GtinHelper::equivalentForms(QStringLiteral("036000291452")),
              (QStringList{"036000291452", "00036000291452", "0036000291452"}));
    EXPECT_EQ(GtinHelper::equivalentForms(QStringLiteral("96385074")),
              (QStringList{"96385074", "00000096385074", "0000096385074", "000096385074"}));
    // A code that is no GTIN keeps its case here, and its digits alone are added as a second form.
    EXPECT_EQ(GtinHelper::equivalentForms(QStringLiteral(" ABC-123 ")), (QStringList{"ABC-123", "123"}));
    EXPECT_EQ(GtinHelper::equivalentForms(QStringLiteral("09501101530003")),
              (QStringList{"09501101530003", "9501101530003"}));
    EXPECT_TRUE(GtinHelper::equivalentForms(QString()).isEmpty());
}

TEST(Gs1Parser, ReadsFnc1AndParenthesisedForms)
{
    struct Case { QString in; const char *gtin; QDate expiry; const char *batch; };
    // Identifier 01 takes 14 digits, 17 takes six as year, month and day, and 10 runs to a
    // separator or the end. Day 00 means the month's last day, so 250100 is 31 January. A day up
    // to 31 that the month lacks rolls over: 250231 is 3 March, as February 2025 has 28 days.
    // Month 13 or day 32 gives no expiry, yet the batch after day 32 is still read.
    const Case cases[] = {
        {QStringLiteral("]d20109501101530003172501311" "0ABC123"), "09501101530003", {2025, 1, 31}, "ABC123"},
        {QStringLiteral("010950110153000310ABC") + GS + QStringLiteral("17250100"), "09501101530003", {2025, 1, 31}, "ABC"},
        {QStringLiteral("(01)09501101530003(17)250131(10) LOT7 "), "09501101530003", {2025, 1, 31}, "LOT7"},
        {QStringLiteral("(01)12345"), nullptr, {}, nullptr},
        {QStringLiteral("0109501101530003172513011"), "09501101530003", {}, nullptr},
        {QStringLiteral("01095011015300031725013210X"), "09501101530003", {}, "X"},
        {QStringLiteral("010950110153000317250231"), "09501101530003", {2025, 3, 3}, nullptr},
        {QStringLiteral("17250430"), nullptr, {2025, 4, 30}, nullptr},
        {QStringLiteral("17250431"), nullptr, {2025, 5, 1}, nullptr},
        {QStringLiteral("17990615"), nullptr, {2099, 6, 15}, nullptr},
        {QStringLiteral("3103000500") + QStringLiteral("10B1"), nullptr, {}, "B1"},
        {QStringLiteral("10") + GS + QStringLiteral("17250131"), nullptr, {2025, 1, 31}, nullptr},
        {QStringLiteral("(10)A") + GS + QStringLiteral("B(17)2501"), nullptr, {}, "AB"},
        {QStringLiteral("(abc)x(10)B2(01)x"), nullptr, {}, "B2"},
        {QStringLiteral("0A17250131"), nullptr, {}, nullptr},
        {QString(), nullptr, {}, nullptr},
        {QStringLiteral("]C"), nullptr, {}, nullptr},
    };
    for (const Case &c : cases) {
        const Gs1ScanResult r = Gs1Parser::parse(c.in);
        EXPECT_EQ(r.gtin, c.gtin ? std::optional<QString>(QString::fromLatin1(c.gtin)) : std::nullopt) << c.in.toStdString();
        EXPECT_EQ(r.expiry, c.expiry.isValid() ? std::optional<QDate>(c.expiry) : std::nullopt) << c.in.toStdString();
        EXPECT_EQ(r.batch, c.batch ? std::optional<QString>(QString::fromLatin1(c.batch)) : std::nullopt) << c.in.toStdString();
    }
    // An identifier that was recognised but whose value was refused leaves the result empty.
    EXPECT_TRUE(Gs1Parser::parse(QStringLiteral("(01)12345")).isEmpty());
    EXPECT_TRUE(Gs1Parser::parse(QStringLiteral("10X")).isNotEmpty());
}

TEST(Gs1Parser, EmbeddedGtinAndPlausibleBarcodes)
{
    // Fourteen bare digits are not an embedded number, although normalizeGtin accepts them; the 01
    // identifier has to be there.
    EXPECT_EQ(Gs1Parser::embeddedGtin(QStringLiteral("04006381333931")), std::nullopt);
    EXPECT_EQ(Gs1Parser::embeddedGtin(QStringLiteral(" (01)04006381333931(10)X ")), QStringLiteral("04006381333931"));
    EXPECT_EQ(Gs1Parser::embeddedGtin(QStringLiteral("  ")), std::nullopt);

    EXPECT_TRUE(BarcodeValidator::isPlausible(QStringLiteral(" 4006381333931 ")));
    EXPECT_TRUE(BarcodeValidator::isPlausible(QStringLiteral("036000291452")));
    EXPECT_TRUE(BarcodeValidator::isPlausible(QStringLiteral("96385074")));
    // Only 8, 12 or 13 digits are plausible, so a fourteen-digit code is refused even with a
    // correct check digit. Hyphens are not dropped here, unlike in normalizeGtin.
    EXPECT_FALSE(BarcodeValidator::isPlausible(QStringLiteral("04006381333931")));
    EXPECT_FALSE(BarcodeValidator::isPlausible(QStringLiteral("40063813")));
    EXPECT_FALSE(BarcodeValidator::isPlausible(QStringLiteral("4006-381333931")));
    EXPECT_FALSE(BarcodeValidator::isPlausible(QString()));
}

TEST(Gs1Parser, ParsesSixtyCharacterScanQuickly)
{
    // 27 characters, 15 for the batch, one separator and 18 for the serial make 61.
    const QString scan = QStringLiteral("]d2010950110153000317250131") + QStringLiteral("10BATCH-2025-XY") + GS
                         + QStringLiteral("21SERIAL0123456789");
    ASSERT_GE(scan.size(), 55);
    const int rounds = 20000;
    QElapsedTimer timer;
    timer.start();
    // Counting the hits uses each result, so the parse cannot be optimised away, and shows that
    // every round found the number.
    int found = 0;
    for (int i = 0; i < rounds; ++i)
        found += Gs1Parser::parse(scan).gtin ? 1 : 0;
    // Nanoseconds to microseconds, averaged over the rounds in floating point so that fractions
    // are kept.
    const double us = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::cout << "[ bench ] GS1 parse of a " << scan.size() << "-character scan: " << us << " us\n";
    EXPECT_EQ(found, rounds);
    EXPECT_LT(us, 50.0); // generous for debug builds under load
}
