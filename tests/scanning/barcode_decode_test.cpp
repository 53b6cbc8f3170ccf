/*
 * Draws barcodes into images and reads them back with BarcodeImageDecoder, so no picture files are
 * needed. A decoded GS1 text is passed on to Gs1Parser, which shows that the two work together.
 * Images without a code must give an empty list.
 */
#include "core/utils/barcode_image_decoder.h"
#include "core/utils/gs1_parser.h"
#include "scanning_support.h"

#include <gtest/gtest.h>

TEST(BarcodeImageDecoder, ReadsGeneratedCodesOfEachKind)
{
    struct Case {
        ZXing::BarcodeFormat format;
        std::wstring contents;
        QString expected;
        QString formatName;
    };
    const Case cases[] = {
        {ZXing::BarcodeFormat::EAN13, L"6291041500213", QStringLiteral("6291041500213"), QStringLiteral("EAN-13")},
        {ZXing::BarcodeFormat::Code128, L"PH-2024-0042", QStringLiteral("PH-2024-0042"), QStringLiteral("Code128")},
        {ZXing::BarcodeFormat::DataMatrix, L"LOT42 EXP2026", QStringLiteral("LOT42 EXP2026"), QStringLiteral("DataMatrix")},
        {ZXing::BarcodeFormat::QRCode, L"https://example.org/p/17", QStringLiteral("https://example.org/p/17"),
         QStringLiteral("QRCode")},
    };
    for (const Case &c : cases) {
        const auto codes = BarcodeImageDecoder::decode(generatedBarcode(c.format, c.contents));
        // Exactly one result is required, so a code reported twice fails too, and codes[0] below
        // exists.
        ASSERT_EQ(codes.size(), 1u) << c.formatName.toStdString();
        EXPECT_EQ(codes[0].text, c.expected);
        EXPECT_EQ(codes[0].format, c.formatName);
    }
}

TEST(BarcodeImageDecoder, Gs1128KeepsItsFieldsForTheParser)
{
    // FNC1 first (GS1-128), then GTIN, expiry, and a variable-length batch.
    const auto codes = BarcodeImageDecoder::decode(
        generatedBarcode(ZXing::BarcodeFormat::Code128, L"\u00f101062910415002131726063010AB12", 800, 200));
    ASSERT_EQ(codes.size(), 1u);
    // The digits split as 01 with 06291041500213, 17 with 260630 and 10 with AB12. The batch has
    // no fixed length and therefore stands last, where the end of the text closes it.
    const Gs1ScanResult gs1 = Gs1Parser::parse(codes[0].text);
    EXPECT_EQ(gs1.gtin, QStringLiteral("06291041500213"));
    EXPECT_EQ(gs1.expiry, QDate(2026, 6, 30));
    EXPECT_EQ(gs1.batch, QStringLiteral("AB12"));
}

TEST(BarcodeImageDecoder, NothingInABlankOrNullImage)
{
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(BarcodeImageDecoder::decode(blank).empty());
    EXPECT_TRUE(BarcodeImageDecoder::decode(QImage()).empty());
    // A null image gives -1, which cannot be mistaken for the 0 of a black one.
    EXPECT_EQ(BarcodeImageDecoder::luma(QImage()), -1);
    EXPECT_NEAR(BarcodeImageDecoder::luma(blank), 255, 0.5);
    // An evenly filled image has no edges, so its sharpness is exactly 0.
    EXPECT_EQ(BarcodeImageDecoder::sharpness(blank), 0);
}
